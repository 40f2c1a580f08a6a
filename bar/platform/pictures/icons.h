// Icons and pictures from files: icon files, programs and libraries, images, theme names, desktop
// entries.
#pragma once

#include "platform/pictures/byte_reader.h"
#include "platform/pictures/ico_reader.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace qxbar {

// Largest side of a picture file taken in (bitmaps, PNG, JPEG ...); a larger
// one is refused before it is decoded.
inline constexpr int kMaxPictureSide = 4096;

// The number of icons in file, what ExtractIcon answers for icon number -1:
// 1 for an .ico file, an image file (PNG, SVG, XPM, JPEG), an icon theme name
// or a desktop entry whose Icon= resolves; the number of icon groups of a
// program or library; 0 for anything else, a missing file included.
int ExtractIconCount(const QString& file);

// Icon number index (from 0) of file at its best for side x side device pixels:
// the image of an icon file or program that RankIconEntries puts first, an SVG
// or theme icon rendered to fit side (other images at their own size). file is
// a path, or a bare icon name ("utilities-terminal": no "/", no ending of a
// known file kind, no such file) looked up in the icon theme. Null when the
// file holds no icon with that number or is no icon container. Never blocks:
// FIFOs, devices and directories give null at once, as do files over 16 MiB.
QImage ExtractIcon(const QString& file, int index, int side = kDesignIconSide);

// A picture file as it is: a bitmap (.rle is a bitmap with RLE compression),
// a metafile, or a PNG, SVG, XPM, JPEG or other image Qt reads. A metafile is
// drawn at metafileSize when that is valid, else at its own size. Null on
// failure, with the same guards as ExtractIcon.
QImage LoadPictureFile(const QString& file, QSize metafileSize = {});

// $XDG_DATA_HOME, then each of $XDG_DATA_DIRS (their defaults when unset), without duplicates.
QStringList XdgDataDirs();
// The folders a bare icon name is looked for in, in order: the icon themes' folders (the current
// theme, hicolor, Adwaita; size folders best for side first), then the pixmaps folders.
QStringList IconThemeSearchDirs(int side);

// The icon readers over bytes already in memory (.ico, PE and NE), for callers
// that hold the data and for the fuzzers: the count and icon number index at
// its best for side.
int IconCountInBytes(Bytes bytes);
QImage IconFromBytes(Bytes bytes, int index, int side = kDesignIconSide);

} // namespace qxbar
