// The profile functions: file access without blocking, the per-thread parse cache, locked atomic
// writes.
#include "platform/ini/profile.h"

#include "platform/ini/ini_document.h"
#include "platform/ini/profile_journal.h"
#include "platform/system/byte_text.h"
#include "platform/system/safe_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qxbar {

namespace {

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

std::atomic<WriterCheck> g_writerCheck{WriterCheck::Lease};
std::atomic<std::int64_t> g_pendingBoundMs{5000};

std::atomic<int> g_parseCount{0};

std::shared_ptr<const IniDocument> parseText(std::string_view text) {
    g_parseCount.fetch_add(1, std::memory_order_relaxed);
    return std::make_shared<const IniDocument>(std::span<const char>(text.data(), text.size()));
}

std::chrono::nanoseconds sinceEpoch(const timespec& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

std::chrono::nanoseconds realNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return sinceEpoch(now);
}

// How far apart two changes may be and still get the same timestamps: a clock tick where the file
// system keeps nanoseconds, two seconds where it keeps whole seconds (FAT keeps even ones).
std::chrono::nanoseconds stampStep(const struct stat& st) {
    return st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0 ? std::chrono::nanoseconds(2s)
                                                              : std::chrono::nanoseconds(20ms);
}

// A later change could still leave every timestamp as it is (a clock set back counts as recent).
bool withinStampStep(const struct stat& st) {
    return realNow() - sinceEpoch(st.st_ctim) < stampStep(st);
}

bool changedWithin(const struct stat& st, std::chrono::nanoseconds span) {
    return realNow() - sinceEpoch(st.st_ctim) < span;
}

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
thread_local ParseCache t_cache;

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

bool isUsable(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes;
}

// Reads a regular file of at most the size cap from offset 0; nullopt for anything else.
std::optional<std::string> readAll(int fd, std::size_t expected) {
    std::string bytes;
    if (!ReadWholeDescriptor(fd, expected, std::size_t(kMaxFileBytes), bytes))
        return std::nullopt;
    return bytes;
}

int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

// The bytes of a regular file now, or nullopt when it is not one or cannot be read.
std::optional<std::string> currentBytes(const std::string& path) {
    FileDescriptor fd(openForReading(path));
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !isUsable(st))
        return std::nullopt;
    return readAll(fd.get(), std::size_t(st.st_size));
}

LoadedFile loadFile(const std::string& path) {
    LoadedFile file;
    struct stat st;
    // stat first: a FIFO or device is never even opened.
    if (::stat(path.c_str(), &st) != 0) {
        file.state = errno == ENOENT ? FileState::Missing : FileState::Unusable;
        return file;
    }
    file.state = FileState::Unusable;
    if (!isUsable(st))
        return file;
    ParseCache::Entry* cached = t_cache.find(path, FileIdentity::of(st));
    if (cached && cached->verified)
        return {FileState::Readable, cached->document, st};
    FileDescriptor fd(openForReading(path));
    if (fd.get() < 0) {
        file.state = errno == ENOENT ? FileState::Missing : FileState::Unusable;
        return file;
    }
    if (::fstat(fd.get(), &st) != 0 || !isUsable(st))
        return file;
    const std::optional<std::string> bytes = readAll(fd.get(), std::size_t(st.st_size));
    if (!bytes)
        return file;
    struct stat after;
    const bool unchanged =
        ::fstat(fd.get(), &after) == 0 && FileIdentity::of(after) == FileIdentity::of(st);
    // Same timestamps within one step prove nothing: the bytes decide.
    cached = t_cache.find(path, FileIdentity::of(st));
    if (cached && unchanged && cached->document->bytes() == *bytes) {
        cached->verified = !withinStampStep(st);
        return {FileState::Readable, cached->document, st};
    }
    file = {FileState::Readable, parseText(*bytes), st};
    if (unchanged)
        t_cache.store(path, st, file.document, false);
    else
        t_cache.forget(path);
    return file;
}

// What reads of this thread found in each file while a ProfileReadScope is open.
struct HeldReads {
    int depth = 0;
    std::vector<std::pair<std::string, LoadedFile>> files;
};
thread_local HeldReads t_held;

// The file as loadFile finds it, checked once per file while a read scope is open.
const LoadedFile& heldLoad(const std::string& path, LoadedFile& unheld) {
    if (t_held.depth == 0)
        return unheld = loadFile(path);
    for (const auto& [heldPath, file] : t_held.files)
        if (heldPath == path)
            return file;
    t_held.files.emplace_back(path, loadFile(path));
    return t_held.files.back().second;
}

// Any write may reach a held file, also under another spelling of its path.
void dropHeldReads() {
    t_held.files.clear();
}

std::string encodedPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A bare file name lives in the Windows directory, as on Windows; null means WIN.INI.
std::string resolveName(const char* file) {
    if (!file)
        return encodedPath(WindowsIniPath(QStringLiteral("win.ini")));
    const std::string_view name(file);
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::string(name);
    return encodedPath(WindowsIniPath(QFile::decodeName(file)));
}

std::string errnoText(int error) {
    return std::strerror(error);
}

using Failure = std::optional<std::string>; // the reason, or nullopt when the step went through

// The side lock of a file; closing the descriptor releases it, also when the process dies.
class WriterLock {
  public:
    explicit WriterLock(const std::string& path)
        : m_fd(::open(path.c_str(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644)),
          m_openError(errno) {}
    Failure acquire() const {
        struct stat st;
        if (m_fd.get() < 0)
            return errnoText(m_openError);
        if (::fstat(m_fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            return std::string("Its lock file is not a regular file");
        const auto deadline = std::chrono::steady_clock::now() + kLockTimeout;
        for (;;) {
            if (::flock(m_fd.get(), LOCK_EX | LOCK_NB) == 0)
                return std::nullopt;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return errnoText(errno);
            if (std::chrono::steady_clock::now() >= deadline)
                return std::string("The file is locked by another program");
            std::this_thread::sleep_for(kLockRetry);
        }
    }

  private:
    FileDescriptor m_fd;
    int m_openError;
};

Failure writeAll(int fd, std::string_view text, off_t offset) {
    while (!text.empty()) {
        const ssize_t n = offset < 0 ? ::write(fd, text.data(), text.size())
                                     : ::pwrite(fd, text.data(), text.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errnoText(errno);
        if (n == 0)
            return errnoText(EIO);
        text.remove_prefix(std::size_t(n));
        if (offset >= 0)
            offset += off_t(n);
    }
    return std::nullopt;
}

std::mutex g_hookMutex;
ProfileStepHook g_stepHook;
ProfileWriteHook g_writeHook;

void stepReached(ProfileWriteStep step, const std::string& path) {
    ProfileStepHook hook;
    {
        std::lock_guard guard(g_hookMutex);
        hook = g_stepHook;
    }
    if (hook)
        hook(step, path);
}

// The edit of a write: the new text for the document, or nullopt for no change. exists says
// whether the file is there at all.
using Edit = std::function<std::optional<std::string>(const IniDocument&, bool exists)>;

// What a round of a write starts from, and what the file must still be at the rename.
struct Base {
    bool exists = false;
    std::string bytes;     // the text the edit starts from
    FileDescriptor source; // the file those bytes came from
    struct stat sourceStatus {};
    bool targetExists = false; // the target as it must still be
    struct stat targetStatus {};
    std::string targetBytes;
};

// The target's directory and name, a symbolic link followed.
struct Target {
    std::string path, directory, name;
};

std::variant<Target, std::string> resolveTarget(const std::string& path) {
    Target target{path, {}, {}};
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real)
            return errnoText(errno);
        target.path = real;
        std::free(real);
    }
    const std::size_t slash = target.path.rfind('/');
    target.directory = slash == std::string::npos ? "./" : target.path.substr(0, slash + 1);
    target.name = slash == std::string::npos ? target.path : target.path.substr(slash + 1);
    if (target.name.empty())
        return errnoText(EISDIR);
    return target;
}

Failure unusableReason(const struct stat& st) {
    if (S_ISDIR(st.st_mode))
        return errnoText(EISDIR);
    if (!S_ISREG(st.st_mode))
        return std::string("It is not a regular file");
    if (st.st_size > kMaxFileBytes)
        return std::string("The file is larger than 64 MiB");
    return std::nullopt;
}

// Reads the target under the lock; a missing file is an empty base.
Failure readBase(const Target& target, Base& base) {
    base = Base{};
    struct stat st;
    if (::stat(target.path.c_str(), &st) != 0)
        return errno == ENOENT ? Failure() : errnoText(errno);
    if (Failure bad = unusableReason(st))
        return bad;
    base.source = FileDescriptor(openForReading(target.path));
    if (base.source.get() < 0)
        return errno == ENOENT ? Failure() : errnoText(errno);
    if (::fstat(base.source.get(), &base.sourceStatus) != 0)
        return errnoText(errno);
    if (Failure bad = unusableReason(base.sourceStatus))
        return bad;
    std::optional<std::string> bytes =
        readAll(base.source.get(), std::size_t(base.sourceStatus.st_size));
    if (!bytes)
        return errnoText(errno ? errno : EIO);
    base.exists = base.targetExists = true;
    base.bytes = std::move(*bytes);
    base.targetStatus = base.sourceStatus;
    base.targetBytes = base.bytes;
    return std::nullopt;
}

bool sameStamps(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The target is still what the base says it is: identity, size, times, and its bytes while
// the times could not have shown a change.
bool targetUnchanged(const Target& target, const Base& base) {
    struct stat now;
    if (::stat(target.path.c_str(), &now) != 0)
        return errno == ENOENT && !base.targetExists;
    if (!base.targetExists || !(FileIdentity::of(now) == FileIdentity::of(base.targetStatus)))
        return false;
    if (!withinStampStep(now))
        return true;
    const std::optional<std::string> bytes = currentBytes(target.path);
    return bytes && *bytes == base.targetBytes;
}

// An in-place save between the final check and the rename went into the file the rename
// replaced; its text is the user's and must not vanish with that file.
bool sourceChangedAfterRename(const Base& base) {
    struct stat now;
    if (!base.exists || base.source.get() < 0 || ::fstat(base.source.get(), &now) != 0)
        return false;
    if (!sameStamps(now, base.sourceStatus))
        return true;
    if (!withinStampStep(now))
        return false;
    const std::optional<std::string> bytes = readAll(base.source.get(), std::size_t(now.st_size));
    return bytes && *bytes != base.bytes;
}

// Busy: another process has the file open for writing. InPlace: the new file could not get the
// old one's owner or group.
enum class Round { Written, Changed, Failed, Busy, InPlace };

struct RoundResult {
    Round round;
    std::string reason;
    struct stat written {};
    bool verified = false; // the exchange showed the file replaced was the one read, untouched
};

std::string tempPath(const Target& target) {
    return target.directory + "." + target.name + ".tmp";
}

bool isFile(const std::string& path, const struct stat& file) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// After the exchange the file that was the target sits at the temporary path. It must be the one
// read, unwritten since, with no writer come in while the lease was held; else it goes back.
RoundResult afterExchange(const Target& target, const Base& base, const std::string& temp,
                          const WriterWatch& watch, RoundResult written) {
    const bool busy = watch.broken();
    if (!busy && isFile(temp, base.sourceStatus) && !sourceChangedAfterRename(base)) {
        ::unlink(temp.c_str());
        written.verified = true;
        return written;
    }
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.path.c_str(), RENAME_EXCHANGE) != 0 &&
        ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.path.c_str(), RENAME_NOREPLACE) != 0)
        return {Round::Failed, errnoText(errno)};
    if (isFile(temp, written.written))
        ::unlink(temp.c_str());
    return {busy ? Round::Busy : Round::Changed, {}};
}

// Writes text to a temporary file and puts it in the target's place, unless the target changed.
RoundResult replaceByRename(const Target& target, const Base& base, const std::string& text,
                            WriterWatch& watch) {
    const std::string temp = tempPath(target);
    // Any file of this name was left by a writer that died: the lock is ours.
    ::unlink(temp.c_str());
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                             base.targetExists ? 0600 : 0666));
    if (fd.get() < 0)
        return {Round::Failed, errnoText(errno)};
    const auto fail = [&](std::string reason) {
        ::unlink(temp.c_str());
        return RoundResult{Round::Failed, std::move(reason)};
    };
    if (base.targetExists) {
        const struct stat& old = base.targetStatus;
        // Others of the file's group keep their access only through its group: without the
        // right to keep owner and group, the file is written in place.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
            ::unlink(temp.c_str());
            return {Round::InPlace, {}};
        }
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0)
            return fail(errnoText(errno));
    }
    if (Failure failed = writeAll(fd.get(), text, -1))
        return fail(*failed);
    if (::fsync(fd.get()) != 0)
        return fail(errnoText(errno));
    // Held through the check and the exchange, and only then: a writer coming in meanwhile
    // waits for it (never for our fsync) and is seen.
    if (base.source.get() >= 0 &&
        watch.writersPresent(base.source.get(), WriterWatch::Lease::Read, g_writerCheck.load())) {
        ::unlink(temp.c_str());
        return {Round::Busy, {}};
    }
    if (!targetUnchanged(target, base)) {
        ::unlink(temp.c_str());
        return {Round::Changed, {}};
    }
    stepReached(ProfileWriteStep::Checked, target.path);
    // Stated after the rename, which changes the file's ctime: the cache knows the file by it.
    RoundResult written{Round::Written, {}};
    const auto stated = [&] {
        if (::fstat(fd.get(), &written.written) != 0)
            written.written = {};
        return written;
    };
    if (base.targetExists) {
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.path.c_str(), RENAME_EXCHANGE) ==
            0)
            return afterExchange(target, base, temp, watch, stated());
        if (errno == ENOENT) {
            ::unlink(temp.c_str());
            return {Round::Changed, {}};
        }
        if (errno != EINVAL && errno != ENOSYS)
            return fail(errnoText(errno));
    }
    // A file that appeared since the read is never replaced unseen; a file system without
    // exchange gets a plain rename, checked afterwards.
    const unsigned flags = base.targetExists ? 0 : RENAME_NOREPLACE;
    int renamed = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.path.c_str(), flags);
    if (renamed != 0 && flags && errno == EINVAL)
        renamed = ::rename(temp.c_str(), target.path.c_str());
    if (renamed != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        if (error == EEXIST)
            return {Round::Changed, {}};
        return {Round::Failed, errnoText(error)};
    }
    written.verified = !base.targetExists;
    return stated();
}

// Rewrites the file in place (a hard-linked file, so its other names see the change; a file whose
// owner or group a new file could not get), under a write lease: nobody opens the file while it is
// half written. A crash meanwhile is undone by the journal.
RoundResult rewriteInPlace(const Target& target, Base& base, const std::string& text,
                           WriterWatch& watch) {
    watch.release();
    // A write lease is granted only to the file's one opener.
    base.source.reset();
    FileDescriptor fd(
        ::open(target.path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return {errno == EWOULDBLOCK ? Round::Busy : Round::Failed, errnoText(errno)};
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || st.st_ino != base.targetStatus.st_ino ||
        st.st_dev != base.targetStatus.st_dev)
        return {Round::Changed, {}};
    if (watch.writersPresent(fd.get(), WriterWatch::Lease::Write, g_writerCheck.load()))
        return {Round::Busy, {}};
    const std::optional<std::string> now = readAll(fd.get(), std::size_t(st.st_size));
    if (!now || *now != base.targetBytes || !targetUnchanged(target, base))
        return {Round::Changed, {}};
    const std::string journal = ProfileJournalPath(target.directory, target.name);
    if (Failure failed = WriteProfileJournal(journal, target.directory, st, text))
        return {Round::Failed, *failed};
    // Room first: a full disk then fails before a byte of the file changed. The size stays: a
    // kill before the journal was whole would leave the old text with a tail of NULs.
    if (text.size() > std::size_t(st.st_size) &&
        ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(text.size())) != 0 &&
        errno != EOPNOTSUPP) {
        const int error = errno;
        RemoveProfileJournal(journal, target.directory);
        return {Round::Failed, errnoText(error)};
    }
    stepReached(ProfileWriteStep::Checked, target.path);
    Failure failed = writeAll(fd.get(), text, 0);
    if (!failed && (::ftruncate(fd.get(), off_t(text.size())) != 0 || ::fsync(fd.get()) != 0))
        failed = errnoText(errno);
    if (failed) {
        // The journal puts the whole text there; the file is never left torn.
        ReplayProfileJournal(journal, target.directory, target.path);
        return {Round::Failed, *failed};
    }
    RemoveProfileJournal(journal, target.directory);
    RoundResult result{Round::Written, {}};
    ::fstat(fd.get(), &result.written);
    result.verified = true;
    // A writer waiting on the lease saves after us and may take the bar's key with it: the edit
    // is made again once it is done.
    if (watch.broken())
        return {Round::Busy, {}};
    return result;
}

enum class Settling { Settled, Waiting, StillEmptied };

// Whether the file of the base has not changed for a moment, to be waited for a bounded time.
Settling settling(const Base& base, const std::string& path,
                  std::chrono::steady_clock::time_point started) {
    const bool empty = base.bytes.empty();
    if (!base.exists || !changedWithin(base.sourceStatus, empty ? kSettleQuietEmpty : kSettleQuiet))
        return Settling::Settled;
    const ParseCache::Entry* own = t_cache.find(path, FileIdentity::of(base.sourceStatus));
    if (own && own->ownWrite)
        return Settling::Settled;
    if (std::chrono::steady_clock::now() < started + (empty ? kSettleBudgetEmpty : kSettleBudget))
        return Settling::Waiting;
    // The bar's key alone in a file whose saver is still at work would take the whole save's
    // place.
    return empty ? Settling::StillEmptied : Settling::Settled;
}

// A journal left by an in-place rewrite cut short: the file gets its whole text back.
void replayJournal(const Target& target) {
    const std::string journal = ProfileJournalPath(target.directory, target.name);
    if (::access(journal.c_str(), F_OK) == 0)
        ReplayProfileJournal(journal, target.directory, target.path);
}

// Applies edit to the file under its writer lock. busy is set when another process had the file
// open for writing: nothing was written.
Failure changeFile(const std::string& path, const Edit& edit, bool* busy = nullptr) {
    dropHeldReads();
    if (path.empty())
        return errnoText(ENOENT);
    auto resolved = resolveTarget(path);
    if (auto* reason = std::get_if<std::string>(&resolved))
        return *reason;
    Target target = std::get<Target>(resolved);

    WriterLock lock(target.directory + "." + target.name + ".lock");
    if (Failure failed = lock.acquire())
        return failed;
    replayJournal(target);
    const auto started = std::chrono::steady_clock::now();
    const auto settleEnd = started + kSettleBudget;
    Base base;
    WriterWatch watch; // after base: the lease goes before the descriptor it is on
    const auto writerBusy = [&] {
        t_cache.forget(path);
        if (busy)
            *busy = true;
        return Failure(kBusyReason);
    };
    bool carried = false; // the base is a save rescued from a replaced file
    for (int round = 0; round < kWriteRounds;) {
        if (!carried) {
            watch.release();
            if (Failure failed = readBase(target, base))
                return failed;
            // A writer holding the file open is waited for by the event loop, not here.
            if (base.source.get() >= 0 &&
                watch.writersPresent(base.source.get(), WriterWatch::Lease::Read,
                                     g_writerCheck.load()))
                return writerBusy();
            // Taken again for the check and the exchange: the step hook runs without it.
            watch.release();
            const Settling settled = settling(base, path, started);
            if (settled == Settling::Waiting) {
                std::this_thread::sleep_for(kSettlePoll);
                continue;
            }
            if (settled == Settling::StillEmptied)
                break;
        }
        carried = false;
        ++round;
        stepReached(ProfileWriteStep::Read, target.path);
        if (base.targetExists) {
            // Root may write anything: the mode bits say what the user wants.
            if ((base.targetStatus.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
                return std::string("The file is read-only");
            if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
                return errnoText(errno);
        }
        const std::shared_ptr<const IniDocument> document = parseText(base.bytes);
        const std::optional<std::string> text = edit(*document, base.exists);
        // A rescued save needs writing even when the edit is already in it.
        if (!text && (!base.exists || base.bytes == base.targetBytes))
            return std::nullopt;
        const std::string& newText = text ? *text : base.bytes;
        bool inPlace = base.targetExists && base.targetStatus.st_nlink > 1;
        RoundResult result{Round::InPlace, {}};
        if (!inPlace) {
            result = replaceByRename(target, base, newText, watch);
            inPlace = result.round == Round::InPlace;
        }
        if (inPlace)
            result = rewriteInPlace(target, base, newText, watch);
        watch.release();
        if (result.round == Round::Failed) {
            t_cache.forget(path);
            return result.reason;
        }
        if (result.round == Round::Busy)
            return writerBusy();
        if (result.round == Round::Changed)
            continue;
        if (!result.verified && sourceChangedAfterRename(base)) {
            // The rescued text becomes the base; the target must still be what we wrote.
            Base rescued;
            rescued.source = std::move(base.source);
            const auto quietSince = [&] {
                return ::fstat(rescued.source.get(), &rescued.sourceStatus) == 0 &&
                       !changedWithin(rescued.sourceStatus, kSettleQuiet);
            };
            while (!quietSince() && std::chrono::steady_clock::now() < settleEnd)
                std::this_thread::sleep_for(kSettlePoll);
            std::optional<std::string> bytes =
                readAll(rescued.source.get(), std::size_t(rescued.sourceStatus.st_size));
            if (bytes) {
                rescued.exists = rescued.targetExists = true;
                rescued.bytes = std::move(*bytes);
                rescued.targetStatus = result.written;
                rescued.targetBytes = newText;
                base = std::move(rescued);
                carried = true;
                continue;
            }
        }
        struct stat now;
        if (::stat(path.c_str(), &now) == 0 &&
            FileIdentity::of(now) == FileIdentity::of(result.written))
            t_cache.store(path, now, parseText(newText), true);
        else
            t_cache.forget(path);
        return std::nullopt;
    }
    t_cache.forget(path);
    return std::string("The file kept changing while it was saved");
}

// One WritePrivateProfileString call: key and value null mean delete.
struct WriteOp {
    std::string section;
    std::optional<std::string> key, value;

    bool isDelete() const { return !key || !value; }
    std::optional<std::string> apply(const IniDocument& d) const {
        if (!key)
            return d.withoutSection(section);
        if (!value)
            return d.withoutKey(section, *key);
        return d.withValue(section, *key, *value);
    }
    bool applyTo(IniEditor& e) const {
        if (!key)
            return e.removeSection(section);
        if (!value)
            return e.removeKey(section, *key);
        return e.setValue(section, *key, *value);
    }
};

// Makes ops[from, end) in editor; exists: whether the file is there, which a change makes true.
// A delete on a missing file creates nothing, as a single write does.
bool applyOps(const std::vector<WriteOp>& ops, std::size_t from, IniEditor& editor, bool& exists) {
    bool changed = false;
    for (std::size_t i = from; i < ops.size(); ++i) {
        if (!exists && ops[i].isDelete())
            continue;
        if (ops[i].applyTo(editor))
            changed = exists = true;
    }
    return changed;
}

// The text the ops leave, starting from document; nullopt when they leave it as it is. A missing
// file that an op created is written even when its text ends up empty, as by single writes.
std::optional<std::string> replay(const std::vector<WriteOp>& ops, const IniDocument& document,
                                  bool exists) {
    const bool existed = exists;
    IniEditor editor(document);
    if (!applyOps(ops, 0, editor, exists))
        return std::nullopt;
    std::string text = editor.text();
    if (existed && text == document.bytes())
        return std::nullopt;
    return text;
}

ProfileWriteResult report(const std::string& path, const Failure& failure, bool batch = false) {
    ProfileWriteResult result;
    result.ok = !failure;
    result.batch = batch;
    result.file = QFile::decodeName(QByteArray::fromStdString(path));
    if (failure)
        result.reason = QString::fromLocal8Bit(QByteArray::fromStdString(*failure));
    ProfileWriteHook hook;
    {
        std::lock_guard guard(g_hookMutex);
        hook = g_writeHook;
    }
    if (hook)
        hook(result);
    return result;
}

} // namespace

struct ProfileBatch::State {
    std::string path;
    std::vector<WriteOp> ops;
    bool open = true;
    // The view for reads: the file's document it was made from (null: missing), the first
    // viewOps ops made in it, and whether the file is there with them.
    std::shared_ptr<const IniDocument> viewBase;
    std::unique_ptr<IniEditor> view;
    std::size_t viewOps = 0;
    bool viewExists = false;
};

namespace {

thread_local std::vector<ProfileBatch::State*> t_batches; // innermost last

ProfileBatch::State* openBatch(const std::string& path) {
    for (auto it = t_batches.rbegin(); it != t_batches.rend(); ++it)
        if ((*it)->path == path)
            return *it;
    return nullptr;
}

// What a read inside a batch sees: the file with the batch's edits made; null for a missing file
// they did not create, or an unusable one. Each edit is made once, however often reads come.
const IniEditor* withBatch(const LoadedFile& file, ProfileBatch::State& batch) {
    if (file.state == FileState::Unusable)
        return nullptr;
    if (!batch.view || batch.viewBase != file.document) {
        const IniDocument missing(std::span<const char>{});
        batch.view = std::make_unique<IniEditor>(file.document ? *file.document : missing);
        batch.viewBase = file.document;
        batch.viewOps = 0;
        batch.viewExists = file.state == FileState::Readable;
    }
    applyOps(batch.ops, batch.viewOps, *batch.view, batch.viewExists);
    batch.viewOps = batch.ops.size();
    return batch.viewExists ? batch.view.get() : nullptr;
}

// A write that found another program writing the file: its edits, kept in order, and the view
// that reads of the file see meanwhile.
struct Pending {
    ProfileBatch::State edits;
    bool batch = false; // a save the user asked for is among them
    std::chrono::steady_clock::time_point deadline;
};

thread_local std::vector<std::unique_ptr<Pending>> t_pending;

Pending* pendingFor(const std::string& path) {
    for (const std::unique_ptr<Pending>& p : t_pending)
        if (p->edits.path == path)
            return p.get();
    return nullptr;
}

QString fileName(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

ProfileWriteResult pendingResult(const std::string& path, bool batch) {
    ProfileWriteResult result{true, fileName(path), {}, batch};
    result.pending = true;
    return result;
}

// Wakes the event loop's thread when a file closes after writing in a directory that a pending
// write waits on, and at least every kPendingPoll. Its objects belong to the application and go
// with it.
class PendingRetry {
  public:
    // The retry of the thread that runs the application's event loop, null on any other thread.
    static PendingRetry* here() {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return nullptr;
        static PendingRetry* retry = nullptr;
        if (!retry) {
            retry = new PendingRetry(app);
            QObject::connect(app, &QObject::destroyed, [] {
                if (retry && retry->m_inotify >= 0)
                    ::close(retry->m_inotify);
                delete retry;
                retry = nullptr;
            });
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { FlushProfileWrites(); });
        }
        return retry;
    }
    void watch(const std::string& directory) {
        if (m_inotify >= 0) {
            const int wd = ::inotify_add_watch(m_inotify, directory.c_str(),
                                               IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
            if (wd >= 0 && std::find(m_watches.begin(), m_watches.end(), wd) == m_watches.end())
                m_watches.push_back(wd);
        }
        m_timer->start();
    }
    void idle() {
        for (int wd : m_watches)
            ::inotify_rm_watch(m_inotify, wd);
        m_watches.clear();
        m_timer->stop();
    }
    // Waits at most timeout for a close in a watched directory.
    void wait(std::chrono::milliseconds timeout) {
        if (m_inotify < 0) {
            std::this_thread::sleep_for(timeout);
            return;
        }
        pollfd p{m_inotify, POLLIN, 0};
        if (::poll(&p, 1, int(timeout.count())) > 0)
            drain();
    }

  private:
    explicit PendingRetry(QCoreApplication* app)
        : m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_timer(new QTimer(app)) {
        m_timer->setInterval(kPendingPoll);
        QObject::connect(m_timer, &QTimer::timeout, [] { retryPendingWrites(); });
        if (m_inotify >= 0) {
            auto* notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, app);
            QObject::connect(notifier, &QSocketNotifier::activated, [this] {
                drain();
                retryPendingWrites();
            });
        }
    }
    void drain() {
        alignas(inotify_event) char events[4096];
        while (::read(m_inotify, events, sizeof events) > 0) {
        }
    }
    static void retryPendingWrites();

    int m_inotify;
    QTimer* m_timer;
    std::vector<int> m_watches;
};

std::string directoryOf(const std::string& path) {
    auto resolved = resolveTarget(path);
    if (const Target* target = std::get_if<Target>(&resolved))
        return target->directory;
    return {};
}

// Tries the pending writes of path once more; a write still finding a writer waits on until its
// deadline. The outcome of one that ends goes to the hook.
ProfileWriteResult retryPending(const std::string& path) {
    Pending* pending = pendingFor(path);
    if (!pending)
        return {true, fileName(path), {}};
    const std::vector<WriteOp>& ops = pending->edits.ops;
    bool busy = false;
    const Failure failed = changeFile(
        path, [&](const IniDocument& d, bool exists) { return replay(ops, d, exists); }, &busy);
    if (busy && std::chrono::steady_clock::now() < pending->deadline)
        return pendingResult(path, pending->batch);
    const bool batch = pending->batch;
    std::erase_if(t_pending, [&](const std::unique_ptr<Pending>& p) { return p.get() == pending; });
    if (t_pending.empty())
        if (PendingRetry* retry = PendingRetry::here())
            retry->idle();
    return report(path, failed, batch);
}

void PendingRetry::retryPendingWrites() {
    std::vector<std::string> paths;
    for (const std::unique_ptr<Pending>& p : t_pending)
        paths.push_back(p->edits.path);
    for (const std::string& path : paths)
        retryPending(path);
}

// Writes ops to path, or, when another program is writing the file, keeps them pending. edit is
// what the ops do to the file, given to spare single writes the batch replay.
ProfileWriteResult submit(const std::string& path, std::vector<WriteOp> ops, bool batch,
                          const Edit& edit) {
    if (Pending* pending = pendingFor(path)) {
        // After the pending ones, never before them.
        pending->edits.ops.insert(pending->edits.ops.end(), std::make_move_iterator(ops.begin()),
                                  std::make_move_iterator(ops.end()));
        pending->batch = pending->batch || batch;
        return retryPending(path);
    }
    bool busy = false;
    const Failure failed = changeFile(path, edit, &busy);
    if (!busy)
        return report(path, failed, batch);
    auto pending = std::make_unique<Pending>();
    pending->edits.path = path;
    pending->edits.ops = std::move(ops);
    pending->batch = batch;
    pending->deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(g_pendingBoundMs.load());
    t_pending.push_back(std::move(pending));
    if (PendingRetry* retry = PendingRetry::here()) {
        retry->watch(directoryOf(path));
        return pendingResult(path, batch);
    }
    // No event loop to wait in: this thread waits, bounded by the deadline.
    for (;;) {
        ProfileWriteResult result = retryPending(path);
        if (!result.pending)
            return result;
        std::this_thread::sleep_for(kPendingPoll / 10);
    }
}

// What a read of a file with pending writes sees: those writes made, then an open batch's.
const IniEditor* withPending(const LoadedFile& file, Pending& pending, ProfileBatch::State* batch,
                             std::unique_ptr<IniEditor>& combined) {
    if (!batch)
        return withBatch(file, pending.edits);
    if (file.state == FileState::Unusable)
        return nullptr;
    const IniDocument missing(std::span<const char>{});
    combined = std::make_unique<IniEditor>(file.document ? *file.document : missing);
    bool exists = file.state == FileState::Readable;
    applyOps(pending.edits.ops, 0, *combined, exists);
    applyOps(batch->ops, 0, *combined, exists);
    return exists ? combined.get() : nullptr;
}

} // namespace

ProfileBatch::ProfileBatch(const QString& file) : m_state(std::make_unique<State>()) {
    const QByteArray name = QFile::encodeName(file);
    m_state->path = resolveName(file.isNull() ? nullptr : name.constData());
    t_batches.push_back(m_state.get());
}

ProfileBatch::~ProfileBatch() {
    commit();
}

ProfileWriteResult ProfileBatch::commit() {
    if (!m_state->open)
        return {true, QFile::decodeName(QByteArray::fromStdString(m_state->path)), {}};
    m_state->open = false;
    std::erase(t_batches, m_state.get());
    if (State* outer = openBatch(m_state->path)) {
        outer->ops.insert(outer->ops.end(), m_state->ops.begin(), m_state->ops.end());
        return {true, QFile::decodeName(QByteArray::fromStdString(m_state->path)), {}};
    }
    if (m_state->ops.empty())
        return {true, QFile::decodeName(QByteArray::fromStdString(m_state->path)), {}};
    const std::vector<WriteOp> ops = std::move(m_state->ops);
    return submit(m_state->path, ops, true,
                  [&](const IniDocument& d, bool exists) { return replay(ops, d, exists); });
}

ProfileReadScope::ProfileReadScope() {
    ++t_held.depth;
}

ProfileReadScope::~ProfileReadScope() {
    if (--t_held.depth == 0)
        dropHeldReads();
}

void SetProfileWriteHook(ProfileWriteHook hook) {
    std::lock_guard guard(g_hookMutex);
    g_writeHook = std::move(hook);
}

void SetProfileStepHook(ProfileStepHook hook) {
    std::lock_guard guard(g_hookMutex);
    g_stepHook = std::move(hook);
}

namespace {

struct ProfileText {
    std::string text;
    bool isList = false; // names, each followed by NUL
};

bool isDefaultBlank(char c) {
    return c == ' ' || c == '\t';
}

// The value or list the text holds; false when the default answers. Document: an IniDocument
// or an IniEditor.
template <class Document>
bool readFrom(const Document& document, const char* section, const char* key, ProfileText& result) {
    if ((!section || !key) && (!section || document.hasSection(section))) {
        for (std::string_view name : section ? document.keyNames(section) : document.sectionNames())
            result.text.append(name).push_back('\0');
        result.isList = true;
        return true;
    }
    if (section && key) {
        if (const std::optional<std::string_view> value = document.value(section, key)) {
            result.text.assign(*value);
            return true;
        }
    }
    return false;
}

ProfileText readProfile(const char* section, const char* key, const char* def, const char* file) {
    ProfileText result;
    const std::string path = resolveName(file);
    LoadedFile unheld{FileState::Unusable, nullptr, {}};
    const LoadedFile& loaded = path.empty() ? unheld : heldLoad(path, unheld);
    std::unique_ptr<IniEditor> combined;
    ProfileBatch::State* batch = path.empty() ? nullptr : openBatch(path);
    if (Pending* pending = path.empty() ? nullptr : pendingFor(path)) {
        if (const IniEditor* view = withPending(loaded, *pending, batch, combined)) {
            if (readFrom(*view, section, key, result))
                return result;
        }
    } else if (batch) {
        if (const IniEditor* view = withBatch(loaded, *batch)) {
            if (readFrom(*view, section, key, result))
                return result;
        }
    } else if (loaded.document && readFrom(*loaded.document, section, key, result)) {
        return result;
    }
    // Windows trims the default's trailing blanks and keeps its leading ones.
    std::string_view fallback = def ? def : "";
    while (!fallback.empty() && isDefaultBlank(fallback.back()))
        fallback.remove_suffix(1);
    result.text.assign(fallback);
    return result;
}

int copyToBuffer(const ProfileText& result, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    const std::size_t capacity = std::size_t(size);
    const std::size_t length = result.text.size();
    if (!result.isList) {
        const std::size_t n = std::min(length, capacity - 1);
        std::memcpy(buffer, result.text.data(), n);
        buffer[n] = '\0';
        return int(n);
    }
    if (length + 1 <= capacity) {
        std::memcpy(buffer, result.text.data(), length);
        buffer[length] = '\0';
        return int(length);
    }
    // A list that does not fit is cut so that it still ends with two NULs (Windows behaviour).
    if (capacity < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, result.text.data(), capacity - 2);
    buffer[capacity - 2] = '\0';
    buffer[capacity - 1] = '\0';
    return int(capacity - 2);
}

bool hasLineBreak(const char* text) {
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

// The first count code points of text (a surrogate pair is one).
QString leadingCodePoints(const QString& text, qsizetype count) {
    if (text.size() <= count)
        return text;
    qsizetype i = 0;
    for (qsizetype seen = 0; i < text.size() && seen < count; ++seen)
        i +=
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
    return text.left(i);
}

qsizetype codePointCount(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++n)
        i +=
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
    return n;
}

} // namespace

int GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buffer,
                             int size, const char* file) {
    if (!buffer || size <= 0)
        return 0;
    return copyToBuffer(readProfile(section, key, def, file), buffer, size);
}

int GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file) {
    if (!section || !key)
        return def;
    const std::string text = readProfile(section, key, "", file).text;
    if (text.empty())
        return def;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    uint32_t number = 0; // wraps at 32 bits, as on Windows
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10u + uint32_t(text[i] - '0');
    if (negative)
        number = 0u - number;
    return int(int32_t(number));
}

namespace {

ProfileWriteResult writeEntry(const char* section, const char* key, const char* value,
                              const char* file) {
    const std::string path = resolveName(file);
    if (!section)
        return report(path, std::string("No section was named"));
    // A line break would inject lines of its own into the file.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return report(path, std::string("The text holds a line break"));
    WriteOp op{section, key ? std::optional<std::string>(key) : std::nullopt,
               value ? std::optional<std::string>(value) : std::nullopt};
    if (ProfileBatch::State* batch = path.empty() ? nullptr : openBatch(path)) {
        batch->ops.push_back(std::move(op));
        return {true, QFile::decodeName(QByteArray::fromStdString(path)), {}};
    }
    return submit(path, {op}, false, [&](const IniDocument& d, bool exists) {
        return exists || !op.isDelete() ? op.apply(d) : std::nullopt;
    });
}

} // namespace

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* file) {
    return writeEntry(section, key, value, file).ok;
}

ProfileWriteResult WriteProfileEntry(const QString& section, const QString& key,
                                     const QString& value, const QString& file) {
    return writeEntry(CString(section).get(), CString(key).get(), CString(value).get(),
                      CPath(file).get());
}

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& def,
                                int size, const QString& file) {
    if (size <= 0)
        return QString();
    const ProfileText result = readProfile(CString(section).get(), CString(key).get(),
                                           CString(def).get(), CPath(file).get());
    const QString text =
        TextFromBytes(QByteArrayView(result.text.data(), qsizetype(result.text.size())));
    if (!result.isList)
        return leadingCodePoints(text, size - 1);
    if (codePointCount(text) + 1 <= size)
        return text;
    return leadingCodePoints(text, std::max(0, size - 2));
}

int GetPrivateProfileInt(const QString& section, const QString& key, int def, const QString& file) {
    return GetPrivateProfileIntA(CString(section).get(), CString(key).get(), def,
                                 CPath(file).get());
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file) {
    return WriteProfileEntry(section, key, value, file).ok;
}

QString GetProfileString(const QString& section, const QString& key, const QString& def, int size) {
    return GetPrivateProfileString(section, key, def, size,
                                   WindowsIniPath(QStringLiteral("win.ini")));
}

QString GetWindowsDirectory() {
    QString dir = qEnvironmentVariable("QXBAR_WINDOWS_DIR");
    if (dir.isEmpty()) {
        QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (config.isEmpty() || !QDir::isAbsolutePath(config))
            config = QDir::homePath() + QStringLiteral("/.config");
        dir = config + QStringLiteral("/qxbar/windows");
    }
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir;
}

QString WindowsIniPath(const QString& name) {
    const QString dir = GetWindowsDirectory();
    const QString lower = dir + u'/' + name.toLower();
    if (QFileInfo::exists(lower))
        return lower;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir + u'/' + entry;
    return lower;
}

void FlushProfileWrites() {
    PendingRetry* retry = PendingRetry::here();
    while (!t_pending.empty()) {
        std::vector<std::string> paths;
        for (const std::unique_ptr<Pending>& p : t_pending)
            paths.push_back(p->edits.path);
        for (const std::string& path : paths)
            retryPending(path);
        if (t_pending.empty())
            break;
        if (retry)
            retry->wait(kPendingPoll);
        else
            std::this_thread::sleep_for(kPendingPoll / 10);
    }
}

bool HasPendingProfileWrite(const QString& file) {
    return pendingFor(resolveName(CPath(file).get())) != nullptr;
}

QString ProfileFileProblem(const QString& file) {
    const std::string path = resolveName(CPath(file).get());
    struct stat st;
    Failure problem;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        problem = path.empty() || errno == ENOENT ? Failure() : errnoText(errno);
    else if (!(problem = unusableReason(st))) {
        FileDescriptor fd(openForReading(path));
        if (fd.get() < 0)
            problem = errnoText(errno);
    }
    return problem ? QString::fromLocal8Bit(QByteArray::fromStdString(*problem)) : QString();
}

void RecoverProfileFile(const QString& file) {
    const std::string path = resolveName(CPath(file).get());
    if (path.empty())
        return;
    auto resolved = resolveTarget(path);
    const Target* target = std::get_if<Target>(&resolved);
    if (!target)
        return;
    WriterLock lock(target->directory + "." + target->name + ".lock");
    if (lock.acquire())
        return;
    replayJournal(*target);
    struct stat st;
    const std::string temp = tempPath(*target);
    // Only a writer of ours makes this name, and none is at work while the lock is ours.
    if (::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::unlink(temp.c_str());
    t_cache.forget(path);
}

void SetProfileWriterCheck(WriterCheck check, std::chrono::milliseconds pendingBound) {
    g_writerCheck = check;
    g_pendingBoundMs = pendingBound.count();
}

int ProfileParseCount() {
    return g_parseCount.load(std::memory_order_relaxed);
}

} // namespace qxbar
