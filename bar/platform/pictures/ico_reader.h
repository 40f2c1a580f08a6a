// Icon images and icon directories: the shared core of the .ico, PE and NE icon readers.
#pragma once

#include "platform/pictures/byte_reader.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qxbar {

// Largest icon image side taken; Windows icons stop at 256.
inline constexpr int kMaxIconSide = 256;
// Entries of one icon directory looked at; real icons have a handful.
inline constexpr int kMaxIconDirEntries = 512;

// One image of an icon as its directory describes it.
struct IconDirEntry {
    int width = 0; // 1..256 (a stored 0 means 256)
    int height = 0;
    int bitCount = 0; // colour depth; 0 when neither the entry nor the image says
    Bytes image;      // the image bytes (a DIB with its AND mask, or a PNG)
};

// Decodes one icon image: a DIB (BITMAPINFOHEADER or BITMAPCOREHEADER, height
// doubled for the AND mask, 1/4/8/16/24/32 bits) or a PNG. The AND mask makes
// pixels transparent; a 32-bit image with any alpha uses its alpha instead.
// Null when the bytes are not a well-formed image or a side exceeds 256.
QImage DecodeIconImage(Bytes image);

// The colour depth an image's own header states (PNG counts as 32); 0 when unknown.
int IconImageDepth(Bytes image);

// The side in device pixels an icon is drawn at when none is asked for: a
// 32x32 button at scale 1.
inline constexpr int kDesignIconSide = 32;

// Entry indices best first for a picture of side x side device pixels: exactly
// that size first, deeper colour before shallower. At 32 the rest follow by
// closeness to 32 (the larger of two equally close first), as Windows chooses
// for its 32-pixel icons. At any other side the smallest image above it comes
// next, so a picture is only scaled down, then the smaller ones, largest first.
// Deeper before shallower within a size; directory order breaks ties.
std::vector<std::size_t> RankIconEntries(const std::vector<IconDirEntry>& entries,
                                         int side = kDesignIconSide);

// Decodes the best-ranked entry for side that decodes; null when none does.
QImage DecodeBestIcon(const std::vector<IconDirEntry>& entries, int side = kDesignIconSide);

// True when bytes start like an icon file (reserved 0, type 1, at least one image).
bool LooksLikeIcoFile(Bytes bytes);

// The image of an .ico file best for side (see RankIconEntries); null when broken.
QImage ReadIcoFile(Bytes bytes, int side = kDesignIconSide);

// An icon group resource (the directory of an icon in a program or library):
// the same header as an .ico file with 14-byte entries naming icon resources by
// number. iconById returns the bytes of one icon resource (empty when absent).
// The image is the one best for side, as for an .ico file.
QImage ReadIconGroup(Bytes group, const std::function<Bytes(std::uint16_t)>& iconById,
                     int side = kDesignIconSide);

// Resource type numbers of icon images and icon groups in programs and libraries.
inline constexpr std::uint16_t kRtIcon = 3;
inline constexpr std::uint16_t kRtGroupIcon = 14;
// Icon groups of one module looked at: as many as an icon number of the INI (16 bits, signed)
// can name.
inline constexpr std::size_t kMaxModuleIcons = 32768;

// The icon resources of a program or library, as spans into its bytes.
struct ModuleIcons {
    std::vector<Bytes> groups; // in resource order: group N is icon number N
    std::vector<std::pair<std::uint16_t, Bytes>> icons; // icon images by resource number

    Bytes icon(std::uint16_t id) const;
    // Icon number index, its image best for side; null when there is no such icon.
    QImage groupImage(int index, int side = kDesignIconSide) const;
};

} // namespace qxbar
