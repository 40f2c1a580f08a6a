// Listing a directory off the user-interface thread.
#include "dialogs/directory_lister.h"

#include "platform/system/byte_text.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace qxbar {

// Reads one directory into a sorted list of entries, and wraps that blocking read so that a window
// can ask for it without waiting. List runs the read on a detached thread, which works on its own
// copies of the path and the list function, and posts the result back to the application's thread.
// There the generation number decides whether the listing still counts before Listed is raised.
DirectoryListing ListDirectory(const QString& path) {
    DirectoryListing listing;
    listing.path = path;
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir) {
        listing.error = errno;
        return listing;
    }
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st;
        // Flags 0 follow a link, so a link to a directory counts as a directory. A dangling link
        // fails there and is described as the link itself, neither directory nor executable.
        if (::fstatat(fd, entry->d_name, &st, 0) != 0 &&
            ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        DirectoryEntry item;
        item.name = name;
        item.shown = TextFromBytes(name); // a name that is not UTF-8 cannot be run by it
        item.directory = S_ISDIR(st.st_mode);
        item.executable = S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
        listing.entries.append(std::move(item));
    }
    ::closedir(dir);
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) {
                  const int order = a.shown.compare(b.shown, Qt::CaseInsensitive);
                  // Names that differ only in case are ordered by their bytes, so "Make" comes
                  // before "make".
                  return order != 0 ? order < 0 : a.name < b.name;
              });
    return listing;
}

DirectoryLister::DirectoryLister(QObject* parent, ListFunction list)
    : QObject(parent), m_list(std::move(list)) {}

// A thread still in a file system finds its lister gone when it delivers.
DirectoryLister::~DirectoryLister() = default;

void DirectoryLister::List(const QString& path) {
    const int generation = ++m_generation;
    m_busy = true;
    QPointer<DirectoryLister> self(this);
    std::thread([list = m_list, path, generation, self] {
        DirectoryListing listing = list(path);
        // The call goes to the application object because the lister may be deleted while the
        // thread reads; self is looked at only inside the queued call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [listing = std::move(listing), generation, self] {
                // Two calls, for /a and then /b, have generations 1 and 2: the result for /a finds
                // 2 and is dropped, and m_busy stays true until /b arrives.
                if (!self || self->m_generation != generation)
                    return;
                self->m_busy = false;
                emit self->Listed(listing);
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace qxbar
