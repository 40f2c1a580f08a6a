// Whole-file reads that never block: regular files only, opened non-blocking, size capped; whole
// new files.
#include "platform/system/safe_file.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qxbar {

// Reads a regular file whole within a cap, and creates a new file whose name appears only once its
// data is complete. The reader judges type and size on the open descriptor before
// ReadWholeDescriptor takes over. The writer fills a temporary sibling, syncs it, then renames it.
bool ReadRegularFile(const QString& path, QByteArray& out, qint64 cap) {
    out.clear();
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;

    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
                    st.st_size <= cap &&
                    ReadWholeDescriptor(fd, std::size_t(st.st_size), std::size_t(cap), out);
    ::close(fd);
    return ok;
}

bool CreateWholeFile(const QString& path, const QByteArray& data, int mode, QString& reason) {
    const QByteArray native = QFile::encodeName(path);
    // Without a slash the index is -1, so "a.ini" becomes ".a.ini.new" and "/d/a.ini" becomes
    // "/d/.a.ini.new". Staying in the same directory lets the rename work, as it cannot cross file
    // systems.
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray temp = native.left(slash + 1) + "." + native.mid(slash + 1) + ".new";
    const auto failed = [&](int error) {
        reason = QString::fromLocal8Bit(std::strerror(error));
        ::unlink(temp.constData());
        return false;
    };
    ::unlink(temp.constData());
    const int fd =
        ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, std::size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so EIO stands in; the value is saved before close
            // can overwrite it.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return failed(error);
        }
        done += n;
    }
    // Syncing before the rename keeps the final name from pointing at data that never reached the
    // disk.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(error);
    }
    ::close(fd);
    // An existing target makes this fail with EEXIST, and the temporary file is removed.
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, native.constData(), RENAME_NOREPLACE) !=
        0)
        return failed(errno);
    return true;
}

} // namespace qxbar
