// Finding and reading the icon resources of NE (16-bit Windows) executables.
#include "platform/pictures/ne_reader.h"

#include "platform/pictures/pe_reader.h"

namespace qxbar {

namespace {

constexpr int kMaxResourceTypes = 256;
constexpr unsigned kMaxAlignShift = 16;

} // namespace

bool LooksLikeNe(Bytes file) {
    const std::uint32_t header = NewHeaderOffset(file);
    return header != 0 && ByteReader(file).startsWith(header, "NE");
}

bool ReadNeIcons(Bytes file, ModuleIcons& out) {
    out = {};
    if (!LooksLikeNe(file))
        return false;
    const ByteReader r(file);
    const std::uint64_t header = NewHeaderOffset(file);
    const auto tableOffset = r.u16(header + 0x24);
    if (!tableOffset)
        return true;
    const std::uint64_t table = header + *tableOffset;
    const auto shift = r.u16(table);
    if (!shift || *shift > kMaxAlignShift)
        return true;

    // The table is a list of types, each followed by its resources, ended by type 0.
    std::uint64_t at = table + 2;
    for (int t = 0; t < kMaxResourceTypes; ++t) {
        const auto typeId = r.u16(at);
        if (!typeId || *typeId == 0)
            break;
        const auto count = r.u16(at + 2);
        if (!count)
            break;
        at += 8;
        // A type without the high bit is named; icons always have the numbered types.
        const bool numbered = (*typeId & 0x8000) != 0;
        const std::uint16_t type = *typeId & 0x7FFF;
        for (unsigned i = 0; i < *count; ++i, at += 12) {
            const auto offset = r.u16(at), length = r.u16(at + 2), id = r.u16(at + 6);
            if (!offset || !length || !id)
                return true;
            if (!numbered || (type != kRtIcon && type != kRtGroupIcon))
                continue;
            // Sizes are in alignment units; the last block may run past the end
            // of the file, which only ever holds padding, so it is cut there.
            const std::uint64_t start = std::uint64_t(*offset) << *shift;
            std::uint64_t size = std::uint64_t(*length) << *shift;
            if (start < r.size() && size > r.size() - start)
                size = r.size() - start;
            const Bytes data = r.sub(start, size);
            if (type == kRtGroupIcon && out.groups.size() < kMaxModuleIcons)
                out.groups.push_back(data);
            else if (type == kRtIcon && (*id & 0x8000) && !data.empty() &&
                     out.icons.size() < kMaxModuleIcons)
                out.icons.emplace_back(std::uint16_t(*id & 0x7FFF), data);
        }
    }
    return true;
}

} // namespace qxbar
