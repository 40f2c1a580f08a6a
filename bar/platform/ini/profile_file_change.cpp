// One write of an INI file: under its writer lock, an atomic replace by rename or an in-place
// rewrite under a lease, and a rewrite cut short undone from its journal.
#include "platform/ini/profile_writing.h"

#include "platform/ini/profile_journal.h"
#include "platform/system/safe_file.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qxbar {

namespace profile_detail {

std::atomic<WriterCheck> g_writerCheck{WriterCheck::Lease};
std::atomic<std::int64_t> g_pendingBoundMs{5000};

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

Failure changeFile(const std::string& path, const Edit& edit, bool* busy) {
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

} // namespace profile_detail

using namespace profile_detail;

void SetProfileStepHook(ProfileStepHook hook) {
    std::lock_guard guard(g_hookMutex);
    g_stepHook = std::move(hook);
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

} // namespace qxbar
