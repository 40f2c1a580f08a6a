// The profile functions, writing: locked atomic writes, in place under a lease when they must be,
// the writes kept pending while another program writes the file, and the batch of one save.
#include "platform/ini/profile.h"

#include "platform/ini/ini_document.h"
#include "platform/ini/profile_internal.h"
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
#include <limits>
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

} // namespace profile_detail

using namespace profile_detail;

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

namespace profile_detail {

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

} // namespace profile_detail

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

namespace {

// The ops of planned edits; nullopt with why when one could not be written as asked.
std::optional<std::vector<WriteOp>> opsOf(const std::vector<ProfileEdit>& edits, std::string& why) {
    std::vector<WriteOp> ops;
    ops.reserve(edits.size());
    for (const ProfileEdit& e : edits) {
        const CString section(e.Section), key(e.Key), value(e.Value);
        if (!section.get()) {
            why = "No section was named";
            return std::nullopt;
        }
        // A line break would inject lines of its own into the file.
        if (hasLineBreak(section.get()) || hasLineBreak(key.get()) || hasLineBreak(value.get())) {
            why = "The text holds a line break";
            return std::nullopt;
        }
        ops.push_back({section.get(),
                       key.get() ? std::optional<std::string>(key.get()) : std::nullopt,
                       value.get() ? std::optional<std::string>(value.get()) : std::nullopt});
    }
    return ops;
}

QString decoded(std::string_view bytes) {
    return TextFromBytes(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// A section of a document as a read gives it.
ProfileSectionEntries sectionOf(const IniDocument& document, const QString& section) {
    const CString name(section);
    ProfileSectionEntries entries;
    if (!name.get())
        return entries;
    for (std::string_view key : document.keyNames(name.get())) {
        const std::optional<std::string_view> value = document.value(name.get(), key);
        entries.push_back({decoded(key), value ? decoded(*value) : QString("")});
    }
    return entries;
}

} // namespace

ProfileWriteResult CommitPlannedEdits(const QString& file, const ProfileEditPlanner& plan) {
    const std::string path = resolveName(CPath(file).get());
    // The first plan, on what a read sees now: the edits of a write that has to wait.
    const ProfileSectionReader current = [&file](const QString& section) {
        constexpr int kWhole = std::numeric_limits<int>::max();
        ProfileSectionEntries entries;
        const QString keys = GetPrivateProfileString(section, QString(), "", kWhole, file);
        for (const QString& key : keys.split(QChar(0), Qt::SkipEmptyParts))
            entries.push_back({key, GetPrivateProfileString(section, key, "", kWhole, file)});
        return entries;
    };
    std::string why;
    const std::optional<std::vector<WriteOp>> first = opsOf(plan(current), why);
    if (!first)
        return report(path, why, true);
    if (path.empty())
        return report(path, errnoText(ENOENT), true);
    if (ProfileBatch::State* outer = openBatch(path)) {
        outer->ops.insert(outer->ops.end(), first->begin(), first->end());
        return {true, QFile::decodeName(QByteArray::fromStdString(path)), {}};
    }
    return submit(path, *first, true, [&](const IniDocument& d, bool exists) {
        const ProfileSectionReader locked = [&d](const QString& section) {
            return sectionOf(d, section);
        };
        std::string lockedWhy;
        const std::optional<std::vector<WriteOp>> ops = opsOf(plan(locked), lockedWhy);
        // The first plan passed the same checks; a second that does not keeps to the first.
        return replay(ops ? *ops : *first, d, exists);
    });
}

void SetProfileWriteHook(ProfileWriteHook hook) {
    std::lock_guard guard(g_hookMutex);
    g_writeHook = std::move(hook);
}

void SetProfileStepHook(ProfileStepHook hook) {
    std::lock_guard guard(g_hookMutex);
    g_stepHook = std::move(hook);
}

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* file) {
    return writeEntry(section, key, value, file).ok;
}

ProfileWriteResult WriteProfileEntry(const QString& section, const QString& key,
                                     const QString& value, const QString& file) {
    return writeEntry(CString(section).get(), CString(key).get(), CString(value).get(),
                      CPath(file).get());
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file) {
    return WriteProfileEntry(section, key, value, file).ok;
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
