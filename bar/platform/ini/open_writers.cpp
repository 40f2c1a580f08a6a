// Writers of a file found by lease or by /proc; a lease's break signal never ends the bar.
#include "platform/ini/open_writers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace qxbar {

namespace {

void ignoreSignal(int) {}

// A lease's break is told by SIGIO, whose default action ends the process. A handler (unlike
// SIG_IGN) is not inherited by the programs the bar starts.
void keepLeaseBreaksHarmless() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction old {};
        if (::sigaction(SIGIO, nullptr, &old) != 0 || old.sa_handler != SIG_DFL ||
            (old.sa_flags & SA_SIGINFO))
            return;
        struct sigaction quiet {};
        quiet.sa_handler = ignoreSignal;
        quiet.sa_flags = SA_RESTART;
        sigemptyset(&quiet.sa_mask);
        ::sigaction(SIGIO, &quiet, nullptr);
    });
}

bool isNumber(const char* name) {
    if (!*name)
        return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}

// The access mode of descriptor fd of the process whose /proc directory is processDir.
bool openForWriting(int processDir, const char* fd) {
    char path[300];
    std::snprintf(path, sizeof path, "fdinfo/%s", fd);
    const int info = ::openat(processDir, path, O_RDONLY | O_CLOEXEC);
    if (info < 0)
        return false;
    char text[512];
    const ssize_t n = ::read(info, text, sizeof text - 1);
    ::close(info);
    if (n <= 0)
        return false;
    text[n] = '\0';
    const char* flags = std::strstr(text, "flags:");
    if (!flags)
        return false;
    const long mode = std::strtol(flags + 6, nullptr, 8);
    return (mode & O_ACCMODE) != O_RDONLY;
}

bool processHasOpen(int processDir, dev_t device, ino_t inode, int ownFd) {
    const int fds = ::openat(processDir, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fds < 0)
        return false;
    DIR* dir = ::fdopendir(fds);
    if (!dir) {
        ::close(fds);
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isNumber(entry->d_name) || std::atoi(entry->d_name) == ownFd)
            continue;
        struct stat st;
        // Following the descriptor's link names the open file itself, wherever it was moved.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0 || st.st_ino != inode ||
            st.st_dev != device)
            continue;
        if (openForWriting(processDir, entry->d_name)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

bool ProcessHasOpenForWriting(dev_t device, ino_t inode, int ownFd) {
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(proc)) {
        if (!isNumber(entry->d_name))
            continue;
        const int processDir =
            ::openat(::dirfd(proc), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (processDir < 0)
            continue;
        found = processHasOpen(processDir, device, inode,
                               std::atoi(entry->d_name) == self ? ownFd : -1);
        ::close(processDir);
        if (found)
            break;
    }
    ::closedir(proc);
    return found;
}

bool WriterWatch::writersPresent(int fd, Lease lease, WriterCheck how) {
    release();
    if (how == WriterCheck::None)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    if (how == WriterCheck::Lease) {
        keepLeaseBreaksHarmless();
        const int type = lease == Lease::Read ? F_RDLCK : F_WRLCK;
        if (::fcntl(fd, F_SETLEASE, type) == 0) {
            m_fd = fd;
            m_type = type;
            return false;
        }
        // A refused read lease means a writer; a refused write lease may mean only a reader.
        if (errno == EAGAIN && lease == Lease::Read)
            return true;
    }
    return ProcessHasOpenForWriting(st.st_dev, st.st_ino, lease == Lease::Write ? fd : -1);
}

bool WriterWatch::broken() const {
    // A break by a reader only downgrades a write lease; one by a writer ends it.
    return m_fd >= 0 && ::fcntl(m_fd, F_GETLEASE) == F_UNLCK;
}

void WriterWatch::release() {
    if (m_fd >= 0)
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
    m_fd = -1;
}

} // namespace qxbar
