// Reading outside files whole without ever blocking: regular files only, size capped; creating a
// file whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace qxbar {

// Largest file the picture and icon readers take in. Icon files, programs and
// pictures of a button are far smaller; anything bigger is refused unread so a
// stray multi-gigabyte file never stalls the bar.
inline constexpr qint64 kMaxPictureFileBytes = 16 * 1024 * 1024;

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
