// The profile functions' shared pieces: the reading side's file access and cache, the writing
// side's pending writes and batches that reads must see. For the files of the profile
// functions only (profile.cpp and the writing side's, see profile_writing.h).
#pragma once

#include "platform/ini/ini_document.h"
#include "platform/ini/profile.h"
#include "platform/system/byte_text.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qxbar {

namespace profile_detail {

using namespace std::chrono_literals;

constexpr auto kLockTimeout = 200ms;
constexpr auto kLockRetry = 2ms;
// An in-place save truncates, then writes: a file changed this recently may be half written.
constexpr auto kSettleQuiet = 25ms;
constexpr auto kSettleBudget = 300ms;
// An emptied file is most often one whose saver was truncating it when the machine got busy:
// writing the bar's key into it would lose the whole save, so it gets longer to fill.
constexpr auto kSettleQuietEmpty = 750ms;
constexpr auto kSettleBudgetEmpty = 1000ms;
constexpr auto kSettlePoll = 5ms;
constexpr int kWriteRounds = 8;
constexpr std::size_t kCachedFiles = 8;
constexpr off_t kMaxFileBytes = off_t(IniDocument::kMaxBytes);
// A write waiting for another program to close the file is tried again this often even without
// word from inotify (a writer on another machine of a network file system).
constexpr auto kPendingPoll = 250ms;
constexpr char kBusyReason[] = "another program is writing it";

using Failure = std::optional<std::string>; // the reason, or nullopt when the step went through

// Reading (profile.cpp).
std::shared_ptr<const IniDocument> parseText(std::string_view text);
std::chrono::nanoseconds sinceEpoch(const timespec& t);
std::chrono::nanoseconds realNow();
std::chrono::nanoseconds stampStep(const struct stat& st);
bool withinStampStep(const struct stat& st);
bool changedWithin(const struct stat& st, std::chrono::nanoseconds span);

// What a file looked like when it was parsed; any difference means parse again.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileIdentity of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

class ParseCache {
  public:
    struct Entry {
        std::string path;
        FileIdentity identity;
        std::shared_ptr<const IniDocument> document;
        bool verified; // stored when its timestamps were already older than a step
        bool ownWrite; // the text this thread wrote
    };
    Entry* find(const std::string& path, const FileIdentity& identity) {
        for (Entry& e : m_entries)
            if (e.path == path && e.identity == identity)
                return &e;
        return nullptr;
    }
    void store(const std::string& path, const struct stat& st,
               std::shared_ptr<const IniDocument> document, bool ownWrite) {
        forget(path);
        if (m_entries.size() >= kCachedFiles)
            m_entries.erase(m_entries.begin());
        m_entries.push_back(
            {path, FileIdentity::of(st), std::move(document), !withinStampStep(st), ownWrite});
    }
    void forget(const std::string& path) {
        std::erase_if(m_entries, [&](const Entry& e) { return e.path == path; });
    }

  private:
    std::vector<Entry> m_entries; // oldest first
};

// Per thread, so it needs no lock; the bar itself uses one thread.
extern thread_local ParseCache t_cache;

class FileDescriptor {
  public:
    FileDescriptor() : m_fd(-1) {}
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& o) noexcept {
        if (this != &o) {
            reset();
            m_fd = std::exchange(o.m_fd, -1);
        }
        return *this;
    }
    int get() const { return m_fd; }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

  private:
    int m_fd;
};

enum class FileState { Missing, Unusable, Readable };

struct LoadedFile {
    FileState state = FileState::Missing;
    std::shared_ptr<const IniDocument> document;
    struct stat status {};
};

bool isUsable(const struct stat& st);
std::optional<std::string> readAll(int fd, std::size_t expected);
int openForReading(const std::string& path);
std::optional<std::string> currentBytes(const std::string& path);
LoadedFile loadFile(const std::string& path);
void dropHeldReads();
std::string encodedPath(const QString& path);
std::string resolveName(const char* file);
std::string errnoText(int error);
Failure unusableReason(const struct stat& st);

inline bool hasLineBreak(const char* text) {
    return text && std::strpbrk(text, "\r\n");
}

// A QString argument as a C string; a null QString becomes the null pointer. Short ASCII text,
// what section and key names are, is its own UTF-8 and needs no allocation.
class CString {
  public:
    explicit CString(const QString& text) : m_null(text.isNull()) {
        if (m_null)
            return;
        if (text.size() < qsizetype(sizeof m_ascii) &&
            std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
            std::transform(text.begin(), text.end(), m_ascii,
                           [](QChar c) { return char(c.unicode()); });
            m_ascii[text.size()] = '\0';
            m_short = true;
        } else {
            m_bytes = BytesFromText(text); // the bytes a read could not decode, as they were
        }
    }
    const char* get() const { return m_null ? nullptr : m_short ? m_ascii : m_bytes.constData(); }

  private:
    bool m_null;
    bool m_short = false;
    char m_ascii[64];
    QByteArray m_bytes;
};

class CPath {
  public:
    explicit CPath(const QString& path) : m_null(path.isNull()), m_bytes(encoded(path)) {}
    const char* get() const { return m_null ? nullptr : m_bytes.constData(); }

  private:
    // A load names the same file a thousand times over.
    static QByteArray encoded(const QString& path) {
        thread_local QString lastPath;
        thread_local QByteArray lastBytes;
        if (path.isNull())
            return {};
        if (path != lastPath || lastPath.isNull()) {
            lastBytes = QFile::encodeName(path);
            lastPath = path;
        }
        return lastBytes;
    }

    bool m_null;
    QByteArray m_bytes;
};

// Writing (profile_batch.cpp, profile_pending.cpp): what reads of a file see of writes not yet
// in it.
struct Pending;
ProfileBatch::State* openBatch(const std::string& path);
const IniEditor* withBatch(const LoadedFile& file, ProfileBatch::State& batch);
Pending* pendingFor(const std::string& path);
const IniEditor* withPending(const LoadedFile& file, Pending& pending, ProfileBatch::State* batch,
                             std::unique_ptr<IniEditor>& combined);

} // namespace profile_detail

} // namespace qxbar
