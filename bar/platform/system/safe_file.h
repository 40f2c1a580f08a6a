// Reading outside files whole without ever blocking: regular files only, size capped; creating a
// file whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace qxbar {

// Largest file the picture and icon readers take in. Icon files, programs and
// pictures of a button are far smaller; anything bigger is refused unread so a
// stray multi-gigabyte file never stalls the bar.
inline constexpr qint64 kMaxPictureFileBytes = 16 * 1024 * 1024;

// Reads the whole regular file open on fd, from offset 0, into out (a QByteArray or a
// std::string): the expected size (what fstat said) first, then on to the end, so a file that
// grew meanwhile is read whole and one that shrank ends where it ends. False, out cleared, on a
// read error or when the file holds more than cap bytes.
template <class Bytes>
bool ReadWholeDescriptor(int fd, std::size_t expected, std::size_t cap, Bytes& out) {
    out.clear();
    if (expected > cap)
        return false;
    out.resize(decltype(out.size())(expected));
    std::size_t got = 0;
    for (;;) {
        if (got == std::size_t(out.size())) {
            if (got > cap)
                break;
            // One read past the expected end finds the end, or a file that grew.
            out.resize(decltype(out.size())(std::min(got + 65536, cap + 1)));
        }
        const ssize_t n = ::pread(fd, out.data() + got, std::size_t(out.size()) - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (n == 0) {
            out.resize(decltype(out.size())(got));
            return true;
        }
        got += std::size_t(n);
    }
    out.clear();
    return false;
}

// Reads the whole of path into out. Fails at once (false, out empty) for
// anything that is not a regular file (FIFO, device, socket, directory), for
// a file larger than cap, and on any read error. The open never blocks: it
// uses O_NONBLOCK, and the type is checked on the open descriptor.
bool ReadRegularFile(const QString& path, QByteArray& out, qint64 cap = kMaxPictureFileBytes);

// Creates path holding data, whole or not at all (a temporary file beside it, synced, then
// renamed into place; never over a file already there). On failure false, with the reason
// (errno text) in reason and nothing left behind.
bool CreateWholeFile(const QString& path, const QByteArray& data, int mode, QString& reason);

} // namespace qxbar
