// Reading PNG pictures with libpng alone: no image plugin, no file object, usable on any
// thread.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

namespace qxbar {

// The picture as Qt's own PNG reader gives it, as 32-bit pixels: RGB32 when the file has
// no transparency, else ARGB32. Null when the bytes are no readable PNG.
QImage ReadPng(const QByteArray& bytes);
QImage ReadPngFile(const QString& path);

} // namespace qxbar
