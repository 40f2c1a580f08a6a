// Icon directories and icon images decoded to QImage, shared by the .ico, PE and NE readers.
#include "platform/pictures/ico_reader.h"

#include "platform/pictures/bitmap_header.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace qxbar {

namespace {

// Turns an icon directory into the one picture that suits a wanted side. ReadIcoFile and
// ReadIconGroup walk their tables into IconDirEntry lists and differ only in the entry length and
// in how an entry leads to its image bytes. DecodeBestIcon then ranks the list and decodes in that
// order until an image succeeds, choosing PNG or DIB by the signature. Entries hold spans, not
// copies, so the input bytes must stay alive until the call returns; the resulting QImage has its
// own pixels.
constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

bool isPng(const ByteReader& r) {
    return r.startsWith(0, kPngSignature);
}

QImage decodePng(const ByteReader& r) {
    // Check the stated size before handing the bytes to the decoder, so a
    // tiny file claiming a huge image is never inflated.
    if (!r.startsWith(12, "IHDR"))
        return {};
    // The signature takes 8 bytes and the first chunk's length 4, so the chunk's name is at 12,
    // its big-endian width at 16 and height at 20.
    const auto w = r.u32be(16), h = r.u32be(20);
    if (!w || !h || *w < 1 || *h < 1 || *w > kMaxIconSide || *h > kMaxIconSide)
        return {};
    // The length is passed to Qt as an int, and a larger size would be changed by the cast.
    if (r.size() > std::uint64_t(std::numeric_limits<int>::max()))
        return {};
    QImage img = QImage::fromData(r.bytes().data(), int(r.size()), "PNG");
    // The limit was checked on the header's numbers, so it holds for the picture only if the
    // decoder reports the same size.
    if (img.isNull() || img.width() != int(*w) || img.height() != int(*h))
        return {};
    // Gives PNG images the same pixel format that decodeDib produces.
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Unsigned throughout: every size and offset is checked against the file's bytes.
struct DibLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0; // of the image, half the stored height
    std::uint32_t bpp = 0;
    std::uint64_t paletteOffset = 0;
    std::uint32_t paletteCount = 0;
    std::uint32_t paletteEntry = 4; // RGBQUAD, or 3 for the old core header's RGBTRIPLE
    std::uint64_t pixelOffset = 0;
};

// Works out where palette and pixels start. It may fill part of out before it fails, so out counts
// only when the result is true.
bool dibLayout(const ByteReader& r, DibLayout& out) {
    const auto header = ReadBitmapHeader(r);
    if (!header || header->headerSize > 4096)
        return false;
    const std::int64_t width = header->width, storedHeight = header->height;
    const std::uint32_t compression = header->compression, colorsUsed = header->colorsUsed;
    // The stored height covers the colour image and the AND mask below it.
    const std::int64_t height = storedHeight / 2;
    // A stored height of 64 means a 32-pixel image. A negative, top-down height fails here as
    // well, which lets decodeDib assume bottom-up rows.
    if (width < 1 || width > kMaxIconSide || height < 1 || height > kMaxIconSide)
        return false;
    if (compression != 0)
        return false;
    out.paletteEntry = std::uint32_t(header->paletteEntrySize);
    switch (header->bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    out.bpp = std::uint32_t(header->bitCount);
    if (out.bpp <= 8)
        out.paletteCount = colorsUsed ? colorsUsed : (1u << out.bpp);
    else
        out.paletteCount = colorsUsed; // skipped, as Windows does
    // The limit also holds for 16, 24 and 32 bits, where the palette only moves the pixels further
    // back.
    if (out.paletteCount > 256)
        return false;
    out.width = std::uint32_t(width);
    out.height = std::uint32_t(height);
    out.paletteOffset = header->headerSize;
    // With a 40-byte header, 4 bits and no stated colour count, 16 entries of 4 bytes put the
    // pixels at 40 + 64 = 104.
    out.pixelOffset = out.paletteOffset + std::uint64_t(out.paletteCount) * out.paletteEntry;
    return true;
}

QImage decodeDib(const ByteReader& r) {
    DibLayout d;
    if (!dibLayout(r, d))
        return {};
    // Rows are padded to whole 4-byte units: 17 pixels of 24 bits are 408 bits, or 51 bytes, and
    // take 52. The mask has one bit a pixel, so its row takes 4.
    const std::uint64_t xorStride = ((std::uint64_t(d.width) * d.bpp + 31) / 32) * 4;
    const std::uint64_t xorSize = xorStride * d.height;
    const std::uint64_t andStride = ((std::uint64_t(d.width) + 31) / 32) * 4;
    const std::uint64_t andSize = andStride * d.height;
    const std::uint64_t maskOffset = d.pixelOffset + xorSize;
    // The loops below index the bytes directly and rely on this check. It covers the palette too,
    // which lies before the pixels.
    if (!r.has(d.pixelOffset, xorSize))
        return {};
    const bool hasMask = r.has(maskOffset, andSize);
    const Bytes b = r.bytes();

    auto paletteColor = [&](std::uint32_t index) -> QRgb {
        // A palette may be shorter than the depth allows, so a pixel can name an entry that does
        // not exist; it becomes black.
        if (index >= d.paletteCount)
            return qRgb(0, 0, 0);
        const std::uint64_t at = d.paletteOffset + std::uint64_t(index) * d.paletteEntry;
        return qRgb(b[at + 2], b[at + 1], b[at]);
    };

    // One non-zero alpha byte is enough to use the alpha channel. When all are zero the channel is
    // taken as unused, since the picture would otherwise be invisible, and the mask decides.
    bool useAlpha = false;
    if (d.bpp == 32) {
        for (std::uint64_t y = 0; y < d.height && !useAlpha; ++y)
            for (std::uint64_t x = 0; x < d.width; ++x)
                if (b[d.pixelOffset + y * xorStride + std::uint64_t(x) * 4 + 3] != 0) {
                    useAlpha = true;
                    break;
                }
    }
    // Without alpha the mask is read for each pixel with no further check, so it must be complete.
    // An image that uses its alpha may lack it.
    if (!hasMask && !useAlpha)
        return {};

    // Both sides are at most kMaxIconSide, so they fit an int.
    QImage img(int(d.width), int(d.height), QImage::Format_ARGB32);
    if (img.isNull())
        return {};
    for (std::uint32_t y = 0; y < d.height; ++y) {
        // DIB rows are stored bottom-up.
        const std::uint64_t row = d.pixelOffset + std::uint64_t(d.height - 1 - y) * xorStride;
        const std::uint64_t maskRow = maskOffset + std::uint64_t(d.height - 1 - y) * andStride;
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        for (std::uint64_t x = 0; x < d.width; ++x) {
            QRgb c = 0;
            switch (d.bpp) {
            case 1:
                // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by
                // 5.
                c = paletteColor((b[row + x / 8] >> (7 - x % 8)) & 1);
                break;
            case 4:
                // An even x is the high half of its byte, an odd x the low half.
                c = paletteColor((b[row + x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
                break;
            case 8:
                c = paletteColor(b[row + x]);
                break;
            case 16: {
                const std::uint32_t v =
                    std::uint32_t{b[row + 2 * x]} | std::uint32_t{b[row + 2 * x + 1]} << 8;
                // Five bits a colour, the top bit ignored. Scaling by 255 / 31 maps 31 to 255 and
                // 16 to 131.
                const int r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
                c = qRgb(r5 * 255 / 31, g5 * 255 / 31, b5 * 255 / 31);
                break;
            }
            case 24: {
                const std::uint64_t p = row + std::uint64_t(x) * 3;
                c = qRgb(b[p + 2], b[p + 1], b[p]);
                break;
            }
            case 32: {
                const std::uint64_t p = row + std::uint64_t(x) * 4;
                c = qRgba(b[p + 2], b[p + 1], b[p], useAlpha ? b[p + 3] : 255);
                break;
            }
            }
            if (!useAlpha) {
                // A set mask bit leaves the background showing. Windows would XOR a
                // non-black colour there (an inverting pixel); that cannot be a
                // picture of its own, so such pixels are transparent too.
                const bool transparent = (b[maskRow + x / 8] >> (7 - x % 8)) & 1;
                c = transparent ? qRgba(0, 0, 0, 0) : (c | 0xFF000000u);
            }
            line[x] = c;
        }
    }
    return img;
}

// The last resort for a depth. Counts with no clear meaning here, such as 0 or 8, give 0 for
// unknown.
int depthFromColorCount(int colors) {
    switch (colors) {
    case 2:
        return 1;
    case 16:
        return 4;
    default:
        return colors > 16 ? 8 : 0;
    }
}

// Header shared by .ico files and icon groups: reserved 0, type 1 (icon), count.
int iconDirCount(const ByteReader& r) {
    const auto reserved = r.u16(0), type = r.u16(2), count = r.u16(4);
    // Zero stands for every kind of bad header, so the callers' loops simply do not run.
    if (!reserved || !type || !count || *reserved != 0 || *type != 1 || *count == 0)
        return 0;
    return std::min<int>(*count, kMaxIconDirEntries);
}

// Reads the first 8 bytes of an entry, which .ico files and icon groups lay out alike. The reads
// are dereferenced unchecked: callers must first have read a field further on in the same entry,
// as both do.
IconDirEntry entryAt(const ByteReader& r, std::uint64_t at, Bytes image) {
    IconDirEntry e;
    const int w = *r.u8(at), h = *r.u8(at + 1), colors = *r.u8(at + 2);
    const int bits = *r.u16(at + 6);
    e.width = w ? w : 256;
    e.height = h ? h : 256;
    e.image = image;
    // The entry's own depth comes first, then the image header's, then a guess from the colour
    // count.
    e.bitCount = bits ? bits : IconImageDepth(image);
    if (!e.bitCount)
        e.bitCount = depthFromColorCount(colors);
    return e;
}

} // namespace

QImage DecodeIconImage(Bytes image) {
    const ByteReader r(image);
    return isPng(r) ? decodePng(r) : decodeDib(r);
}

int IconImageDepth(Bytes image) {
    const ByteReader r(image);
    if (isPng(r))
        return 32;
    const auto header = ReadBitmapHeader(r);
    return header ? header->bitCount : 0;
}

std::vector<std::size_t> RankIconEntries(const std::vector<IconDirEntry>& entries, int side) {
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto exact = [side](const IconDirEntry& e) { return e.width == side && e.height == side; };
    auto distance = [side](const IconDirEntry& e) {
        return std::abs(e.width - side) + std::abs(e.height - side);
    };
    auto covers = [side](const IconDirEntry& e) { return e.width >= side && e.height >= side; };
    auto area = [](const IconDirEntry& e) { return e.width * e.height; };
    // Before the size it decides on, how two images of different sizes compare.
    auto bySize = [&](const IconDirEntry& x, const IconDirEntry& y) -> int {
        if (exact(x) != exact(y))
            return exact(x) ? -1 : 1;
        if (exact(x))
            return 0;
        if (side == kDesignIconSide) {
            if (distance(x) != distance(y))
                return distance(x) < distance(y) ? -1 : 1;
            // Of two equally close sizes the larger one scales down more cleanly.
            return area(x) == area(y) ? 0 : (area(x) > area(y) ? -1 : 1);
        }
        if (covers(x) != covers(y))
            return covers(x) ? -1 : 1;
        if (area(x) == area(y))
            return 0;
        // Here both images cover the side or neither does. If both do, the smaller area wins; if
        // neither, the larger. For side 48 that gives 64, 256, 32, 16.
        return (area(x) < area(y)) == covers(x) ? -1 : 1;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const IconDirEntry& x = entries[a];
        const IconDirEntry& y = entries[b];
        if (const int size = bySize(x, y); size != 0)
            return size < 0;
        // Reached also by different shapes that tie in bySize, such as 16x64 and 32x32 for side
        // 64.
        return x.bitCount > y.bitCount;
    });
    return order;
}

QImage DecodeBestIcon(const std::vector<IconDirEntry>& entries, int side) {
    // Ranking trusts the directory's sizes, and the decoded picture is not compared with them, so
    // its real size can differ.
    for (std::size_t i : RankIconEntries(entries, side)) {
        QImage img = DecodeIconImage(entries[i].image);
        if (!img.isNull())
            return img;
    }
    return {};
}

bool LooksLikeIcoFile(Bytes bytes) {
    const ByteReader r(bytes);
    // The header's 6 bytes must be followed by at least one whole 16-byte entry; the image it
    // points to is not looked at.
    return iconDirCount(r) > 0 && r.has(6, 16);
}

QImage ReadIcoFile(Bytes bytes, int side) {
    const ByteReader r(bytes);
    const int count = iconDirCount(r);
    std::vector<IconDirEntry> entries;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t at = 6 + std::uint64_t(i) * 16;
        const auto size = r.u32(at + 8), offset = r.u32(at + 12);
        // The table ends early, and later entries would lie even further out. Those already
        // collected are still used.
        if (!size || !offset)
            break;
        const Bytes image = r.sub(*offset, *size);
        // An image that is empty or reaches past the file costs only its own entry.
        if (image.empty())
            continue;
        entries.push_back(entryAt(r, at, image));
    }
    return DecodeBestIcon(entries, side);
}

QImage ReadIconGroup(Bytes group, const std::function<Bytes(std::uint16_t)>& iconById, int side) {
    const ByteReader r(group);
    const int count = iconDirCount(r);
    std::vector<IconDirEntry> entries;
    for (int i = 0; i < count; ++i) {
        // Entries are 14 bytes because a 2-byte resource number replaces the 4-byte file offset:
        // entry 2 starts at 34.
        const std::uint64_t at = 6 + std::uint64_t(i) * 14;
        const auto id = r.u16(at + 12);
        if (!id)
            break;
        const Bytes image = iconById(*id);
        if (image.empty())
            continue;
        entries.push_back(entryAt(r, at, image));
    }
    return DecodeBestIcon(entries, side);
}

Bytes ModuleIcons::icon(std::uint16_t id) const {
    // If a number occurs twice, the first one wins.
    for (const auto& [number, bytes] : icons)
        if (number == id)
            return bytes;
    return {};
}

QImage ModuleIcons::groupImage(int index, int side) const {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || std::size_t(index) >= groups.size())
        return {};
    return ReadIconGroup(
        groups[std::size_t(index)], [this](std::uint16_t id) { return icon(id); }, side);
}

} // namespace qxbar
