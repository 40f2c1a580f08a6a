// A control library's resource section: "CCRS", a count, entries of (type, id, offset, size),
// name tables, and bitmaps as DIBs without their file header.
#include "platform/controls/ccontrol_resources.h"

#include "ccontrol_interface.h"
#include "platform/pictures/bitmap_header.h"
#include "platform/pictures/byte_reader.h"

#include <QByteArray>
#include <QLatin1String>
#include <algorithm>

namespace qxbar::ccontrol {

namespace {

// The four-byte tag, a two-byte count at offset 4 and two more bytes; the entries follow.
constexpr uint64_t kSectionHeader = 8;
// Two bytes each for type and id, then four each for offset and size.
constexpr uint64_t kEntrySize = 12;
// A name table entry: length, type, id, flags byte, then the name up to its NUL.
constexpr uint64_t kNameEntryHeader = 7;
constexpr int64_t kMaxBitmapSide = 4096;

// The number of entries of a well-formed section, 0 otherwise.
uint64_t entryCount(const ByteReader& r) {
    // The size test must come first: the subtraction below is unsigned and would wrap for a
    // section shorter than its header.
    if (r.size() < kSectionHeader || !r.startsWith(0, "CCRS"))
        return 0;
    // The count is held against the space there is: a 32-byte section has room for (32 - 8) / 12 =
    // 2 entries, so a count of 3 makes the whole section invalid. Callers can then read any entry
    // below the count without leaving the section.
    const auto count = r.u16(4);
    if (!count || *count > (r.size() - kSectionHeader) / kEntrySize)
        return 0;
    return *count;
}

} // namespace

std::span<const uint8_t> findResource(std::span<const uint8_t> section, uint16_t type,
                                      uint16_t id) {
    const ByteReader r(section);
    const uint64_t count = entryCount(r);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = kSectionHeader + i * kEntrySize;
        if (r.u16(at) != type || r.u16(at + 2) != id)
            continue;
        const auto offset = r.u32(at + 4), size = r.u32(at + 8);
        // The test asks whether both fields could be read, not whether they are nonzero. The first
        // entry with this type and id decides, even if its range turns out to be bad.
        return offset && size ? r.sub(*offset, *size) : Bytes{};
    }
    return {};
}

// Walks every name table in the section and returns the first match. A damaged table ends only its
// own walk; the next one is still searched.
uint16_t findNamedResource(std::span<const uint8_t> section, uint16_t type, std::string_view name) {
    const ByteReader r(section);
    const uint64_t count = entryCount(r);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = kSectionHeader + i * kEntrySize;
        const auto tableId = r.u16(at + 2);
        if (r.u16(at) != CC_RT_NAMETABLE || !tableId)
            continue;
        const ByteReader table(findResource(section, CC_RT_NAMETABLE, *tableId));
        uint64_t pos = 0;
        while (const auto length = table.u16(pos)) {
            // A record needs its 7-byte header and at least one byte of name. This minimum also
            // makes pos grow on each pass, so a zero length ends the loop instead of repeating it
            // forever.
            if (*length < kNameEntryHeader + 1 || !table.has(pos, *length))
                break;
            const ByteReader entry(table.sub(pos, *length));
            pos += *length;
            const auto entryType = entry.u16(2), entryId = entry.u16(4);
            const auto flags = entry.u8(6);
            // The top bit of the stored type is masked off before comparing, so 0x8002 matches
            // type 2; the id returned below is treated the same way.
            if (!entryType || !entryId || !flags || (*entryType & 0x7FFF) != type || *flags != 0)
                continue;
            const Bytes text = entry.from(kNameEntryHeader);
            // The name must end inside its own record; without a NUL there it is skipped, so the
            // comparison cannot run into the next record.
            const auto end = std::find(text.begin(), text.end(), uint8_t{0});
            if (end == text.end())
                continue;
            const QLatin1String entryName(reinterpret_cast<const char*>(text.data()),
                                          static_cast<qsizetype>(end - text.begin()));
            if (entryName.compare(QLatin1String(name.data(), static_cast<qsizetype>(name.size())),
                                  Qt::CaseInsensitive) == 0)
                return *entryId & 0x7FFF;
        }
    }
    return 0;
}

QImage decodeBitmap(std::span<const uint8_t> dib) {
    const ByteReader r(dib);
    const auto header = ReadBitmapHeader(r);
    // Bounds the image before anything is computed from the header. A negative height marks a
    // top-down bitmap, so it is allowed down to the same limit; zero is not.
    if (!header || header->core() || header->headerSize > r.size() || header->width <= 0 ||
        header->width > kMaxBitmapSide || header->height == 0 || header->height < -kMaxBitmapSide ||
        header->height > kMaxBitmapSide)
        return {};
    const int bitCount = header->bitCount;
    const uint64_t colorsUsed = header->colorsUsed;
    // Zero colours used means a full palette: 256 entries at 8 bits, 16 at 4 bits. Deeper bitmaps
    // are taken to have none.
    const uint64_t paletteEntries =
        bitCount <= 8 ? (colorsUsed ? colorsUsed : (1u << bitCount)) : 0;
    if (bitCount <= 8 && paletteEntries > (1u << bitCount))
        return {};
    // BI_BITFIELDS masks follow a plain info header.
    const uint64_t masks = header->compression == 3 && header->headerSize == 40 ? 12 : 0;
    // The pixels start after header, palette and masks: an 8-bit bitmap with a 40-byte header and
    // a full palette gives 40 + 256 * 4 + 0 = 1064, which becomes 1078 once the file header is in
    // front.
    const uint64_t bitsOffset = header->headerSize + paletteEntries * 4 + masks;
    if (bitsOffset > r.size())
        return {};
    // Qt's BMP reader wants the file header a resource goes without.
    constexpr uint32_t kFileHeader = 14;
    QByteArray file;
    file.reserve(static_cast<qsizetype>(dib.size() + kFileHeader));
    // Writes the low byte first, the order BMP files use, whatever the byte order of the machine.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    file.append("BM", 2);
    put32(static_cast<uint32_t>(dib.size() + kFileHeader));
    // The two reserved 16-bit fields of the file header.
    put32(0);
    put32(static_cast<uint32_t>(bitsOffset + kFileHeader));
    file.append(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size()));
    QImage image;
    if (!image.loadFromData(file, "BMP"))
        return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage loadBitmapResource(std::span<const uint8_t> section, const char* name) {
    if (!name)
        return {};
    uint16_t id = 0;
    const auto raw = reinterpret_cast<uintptr_t>(name);
    // This test has to come before name[0] is read: a value below 65536 is an id dressed as a
    // pointer, not an address to follow.
    if ((raw >> 16) == 0) {
        id = static_cast<uint16_t>(raw);
    } else if (name[0] == '#') {
        bool ok = false;
        // "#12" gives id 12. Text that is not a number, or one above 65535, fails the conversion
        // and yields a null image.
        id = QByteArray(name + 1).toUShort(&ok);
        if (!ok)
            return {};
    } else {
        id = findNamedResource(section, CC_RT_BITMAP, name);
    }
    // Id 0 stands for "not found", so a name no table knows ends here, as does "#0".
    return id ? decodeBitmap(findResource(section, CC_RT_BITMAP, id)) : QImage();
}

} // namespace qxbar::ccontrol
