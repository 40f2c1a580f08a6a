// The in-place rewrite's journal: written and synced before the rewrite, replayed when whole.
#include "platform/ini/profile_journal.h"

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace qxbar {

namespace {

// Keeps a full copy of the new text beside a file while that file is overwritten in place, so a
// rewrite cut short can be finished later. WriteProfileJournal must return success before the
// first byte of the target changes, and RemoveProfileJournal comes once the target is synced or
// was left untouched. ReplayProfileJournal reads the copy back, checks it through parse, and
// writes it only into the inode named in the header. The functions take no lock: their callers
// hold the file's writer lock.
constexpr std::string_view kMagic = "QXBAR journal 1\n";
// The rewrite starts right after the journal is durable; a file changed later than this after it
// was changed by someone else.
constexpr auto kRewriteSpan = std::chrono::seconds(5);
constexpr std::size_t kMaxJournalBytes = std::size_t(64) << 20;

// The cast matters: a negative char would be sign-extended and change the upper bits of the hash.
std::uint64_t checksum(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// Four fields on one line: device, inode, text size, checksum. For the text "a=1\n" the size field
// is 4. The line takes at most 80 characters, so it fits the buffer and stays under the 100 that
// parse accepts.
std::string header(const struct stat& target, std::string_view text) {
    char line[128];
    std::snprintf(line, sizeof line, "%" PRIu64 " %" PRIu64 " %zu %016" PRIx64 "\n",
                  std::uint64_t(target.st_dev), std::uint64_t(target.st_ino), text.size(),
                  checksum(text));
    return std::string(kMagic) + line;
}

bool writeAll(int fd, std::string_view text, off_t offset) {
    while (!text.empty()) {
        const ssize_t n = ::pwrite(fd, text.data(), text.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, or a write making no progress would loop forever.
        if (n <= 0)
            return false;
        text.remove_prefix(std::size_t(n));
        offset += n;
    }
    return true;
}

std::optional<std::string> readAll(int fd) {
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(chunk, std::size_t(n));
        // The extra 4096 bytes leave room for the header above a text of the largest size.
        if (bytes.size() > kMaxJournalBytes + 4096)
            return std::nullopt;
    }
}

// Syncing a file does not make its directory entry durable; after a power cut a new journal could
// be missing or a removed one back.
void syncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

struct Journal {
    std::uint64_t device = 0, inode = 0;
    std::string text;
};

// The journal's content when it is whole: header, size and checksum agree.
std::optional<Journal> parse(std::string_view bytes) {
    if (bytes.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    bytes.remove_prefix(kMagic.size());
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos || end > 100)
        return std::nullopt;
    // Copied because sscanf needs a terminating NUL, which a view does not have.
    const std::string line(bytes.substr(0, end));
    Journal journal;
    std::size_t size = 0;
    std::uint64_t sum = 0;
    if (std::sscanf(line.c_str(), "%" SCNu64 " %" SCNu64 " %zu %" SCNx64, &journal.device,
                    &journal.inode, &size, &sum) != 4)
        return std::nullopt;
    bytes.remove_prefix(end + 1);
    // A journal cut off while being written fails on size; one of full length with wrong bytes
    // fails on the checksum.
    if (bytes.size() != size || checksum(bytes) != sum)
        return std::nullopt;
    journal.text.assign(bytes);
    return journal;
}

std::chrono::nanoseconds stamp(const timespec& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

} // namespace

// The directory must end in a slash: "/home/u/" and "a.ini" give "/home/u/.a.ini.journal".
std::string ProfileJournalPath(const std::string& directory, const std::string& name) {
    return directory + "." + name + ".journal";
}

std::optional<std::string> WriteProfileJournal(const std::string& journal,
                                               const std::string& directory,
                                               const struct stat& target, std::string_view text) {
    ::unlink(journal.c_str());
    const int fd =
        ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return std::string(std::strerror(errno));
    const std::string head = header(target, text);
    const bool written = writeAll(fd, head, 0) && writeAll(fd, text, off_t(head.size()));
    // Saved at once, since fsync, close and unlink may each overwrite errno.
    const int error = errno;
    const bool synced = written && ::fsync(fd) == 0;
    const int syncError = errno;
    ::close(fd);
    if (!synced) {
        ::unlink(journal.c_str());
        return std::string(std::strerror(written ? syncError : error ? error : EIO));
    }
    syncDirectory(directory);
    return std::nullopt;
}

void RemoveProfileJournal(const std::string& journal, const std::string& directory) {
    if (::unlink(journal.c_str()) == 0)
        syncDirectory(directory);
}

// True only when the text was written back and synced. A torn journal, or one for another inode,
// is deleted without touching the target.
bool ReplayProfileJournal(const std::string& journal, const std::string& directory,
                          const std::string& targetPath) {
    const int jfd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (jfd < 0)
        return false;
    struct stat journalStatus {};
    std::optional<Journal> whole;
    if (::fstat(jfd, &journalStatus) == 0 && S_ISREG(journalStatus.st_mode))
        if (std::optional<std::string> bytes = readAll(jfd))
            whole = parse(*bytes);
    ::close(jfd);
    bool replayed = false, failed = false;
    const int fd =
        whole ? ::open(targetPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK) : -1;
    struct stat st {};
    // With a journal stamped at 100 s, a target modified at 103 s is replayed, while one modified
    // at 106 s holds someone's later save and is kept.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        std::uint64_t(st.st_dev) == whole->device && std::uint64_t(st.st_ino) == whole->inode &&
        stamp(st.st_mtim) <= stamp(journalStatus.st_mtim) + kRewriteSpan) {
        // Cutting comes after writing: a 4-byte text over a 10-byte file leaves 6 old bytes to
        // drop. Repeating the whole replay gives the same result.
        replayed = writeAll(fd, whole->text, 0) &&
                   ::ftruncate(fd, off_t(whole->text.size())) == 0 && ::fsync(fd) == 0;
        failed = !replayed;
    }
    if (fd >= 0)
        ::close(fd);
    // A replay that failed (a full disk) is tried again later: the journal is the whole text.
    if (!failed)
        RemoveProfileJournal(journal, directory);
    return replayed;
}

} // namespace qxbar
