// Reading a bitmap header from untrusted bytes.
#include "platform/pictures/bitmap_header.h"

namespace qxbar {

// Reads the fixed fields of a bitmap header at an offset into one common struct. The size in the
// first four bytes picks the layout: 12 means 16-bit fields, 40 or more means 32-bit ones. Each
// read is bounds-checked, and one that fails gives nullopt instead of a half-filled header.
std::optional<BitmapHeader> ReadBitmapHeader(const ByteReader& r, std::uint64_t at) {
    const auto size = r.u32(at);
    if (!size)
        return std::nullopt;
    BitmapHeader h;
    h.headerSize = *size;
    if (h.core()) {
        const auto w = r.u16(at + 4), height = r.u16(at + 6), bits = r.u16(at + 10);
        if (!w || !height || !bits)
            return std::nullopt;
        h.width = *w;
        h.height = *height;
        h.bitCount = *bits;
        h.paletteEntrySize = 3;
        return h;
    }
    if (h.headerSize < 40)
        return std::nullopt;
    // Width and height are signed here, so a top-down bitmap's negative height reaches the caller
    // as it is.
    const auto w = r.i32(at + 4), height = r.i32(at + 8);
    const auto bits = r.u16(at + 14);
    const auto compression = r.u32(at + 16), used = r.u32(at + 32);
    if (!w || !height || !bits || !compression || !used)
        return std::nullopt;
    h.width = *w;
    h.height = *height;
    h.bitCount = *bits;
    h.compression = *compression;
    h.colorsUsed = *used;
    return h;
}

} // namespace qxbar
