// Whether another process has a file open for writing: a lease where the kernel grants one, else
// a look through the open descriptors of the processes this user may see.
#pragma once

#include <sys/stat.h>

namespace qxbar {

// How writers of a file are looked for. Lease falls back to ProcessScan where the kernel grants
// no lease (a file of another owner without CAP_LEASE, a file system without leases); None looks
// for nothing (benchmarks compare against it).
enum class WriterCheck { Lease, ProcessScan, None };

// Looks for processes holding a file open for writing, and, while a lease is held, notices one
// that opens it later: such an open waits until the lease is given up.
class WriterWatch {
  public:
    enum class Lease { Read, Write };

    WriterWatch() = default;
    ~WriterWatch() { release(); }
    WriterWatch(const WriterWatch&) = delete;
    WriterWatch& operator=(const WriterWatch&) = delete;

    // Whether a process (this one too, through another descriptor) has the file of fd open for
    // writing. fd must be open read-only for a read lease and for writing for a write lease; a
    // write lease is refused while anyone has the file open at all, so then the descriptors are
    // looked through to tell readers (harmless) from writers.
    bool writersPresent(int fd, Lease lease, WriterCheck how);
    // Whether, since writersPresent found none, a process began to open the file for writing.
    // Only a lease can tell: without one this is false.
    bool broken() const;
    bool leased() const { return m_fd >= 0; }
    // Gives the lease up: an open that waits on it goes on.
    void release();

  private:
    int m_fd = -1;
    int m_type = 0;
};

// Whether any process whose descriptors this one may read has (device, inode) open for writing.
// It cannot see processes of other users (unless run by root), of other PID namespaces, nor
// writers on other machines of a network file system.
// ownFd, a descriptor of this process, is left out.
bool ProcessHasOpenForWriting(dev_t device, ino_t inode, int ownFd = -1);

} // namespace qxbar
