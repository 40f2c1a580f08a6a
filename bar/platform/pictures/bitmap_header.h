// The one reader of a device-independent bitmap's header (core or info header), for every
// parser of icons, bitmap files and control resources.
#pragma once

#include "platform/pictures/byte_reader.h"

#include <cstdint>
#include <optional>

namespace qxbar {

struct BitmapHeader {
    std::uint32_t headerSize = 0; // 12 for the old core header, 40 or more for an info header
    std::int64_t width = 0;
    std::int64_t height = 0; // as stored: negative for a top-down info header
    int bitCount = 0;
    std::uint32_t compression = 0; // 0 in a core header
    std::uint32_t colorsUsed = 0;  // 0 in a core header
    int paletteEntrySize = 4;      // RGBQUAD, or 3 for the core header's RGBTRIPLE
    bool core() const { return headerSize == 12; }
};

// The header at offset; nullopt when its size is neither 12 nor at least 40, or its fields are
// not all there. The values are as stored: each caller checks the ranges it accepts.
std::optional<BitmapHeader> ReadBitmapHeader(const ByteReader& reader, std::uint64_t offset = 0);

} // namespace qxbar
