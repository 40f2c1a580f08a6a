// Finding and reading the icon resources of PE32 and PE32+ executables.
#include "platform/pictures/pe_reader.h"

namespace qxbar {

namespace {

constexpr int kMaxSections = 96; // the loader's own limit

struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawPointer = 0;
};

class PeImage {
  public:
    PeImage(const ByteReader& file, std::vector<Section> sections)
        : m_file(file), m_sections(std::move(sections)) {}

    // The file bytes behind [rva, rva + size); empty when they are not all in one section.
    Bytes at(std::uint32_t rva, std::uint64_t size) const {
        for (const Section& s : m_sections) {
            if (rva < s.virtualAddress)
                continue;
            const std::uint64_t into = std::uint64_t(rva) - s.virtualAddress;
            if (into >= s.rawSize || size > s.rawSize - into)
                continue;
            return m_file.sub(std::uint64_t(s.rawPointer) + into, size);
        }
        return {};
    }
    // The file bytes from rva to the end of its section.
    Bytes rest(std::uint32_t rva) const {
        for (const Section& s : m_sections) {
            if (rva < s.virtualAddress)
                continue;
            const std::uint64_t into = std::uint64_t(rva) - s.virtualAddress;
            if (into >= s.rawSize)
                continue;
            return m_file.sub(std::uint64_t(s.rawPointer) + into, s.rawSize - into);
        }
        return {};
    }

  private:
    ByteReader m_file;
    std::vector<Section> m_sections;
};

// One entry of a resource directory: a number (names are kept only as "not a number").
struct DirEntry {
    bool named = false;
    std::uint16_t id = 0;
    bool subdirectory = false;
    std::uint32_t offset = 0; // within the resource section
};

std::vector<DirEntry> readDirectory(const ByteReader& res, std::uint32_t offset) {
    std::vector<DirEntry> out;
    const auto named = res.u16(std::uint64_t(offset) + 12),
               ids = res.u16(std::uint64_t(offset) + 14);
    if (!named || !ids)
        return out;
    const std::uint32_t total = std::uint32_t(*named) + *ids;
    for (std::uint32_t i = 0; i < total && out.size() < kMaxModuleIcons; ++i) {
        const std::uint64_t at = std::uint64_t(offset) + 16 + std::uint64_t(i) * 8;
        const auto name = res.u32(at), data = res.u32(at + 4);
        if (!name || !data)
            break;
        DirEntry e;
        e.named = (*name & 0x80000000u) != 0;
        e.id = std::uint16_t(*name & 0xFFFF);
        e.subdirectory = (*data & 0x80000000u) != 0;
        e.offset = *data & 0x7FFFFFFFu;
        out.push_back(e);
    }
    return out;
}

// The data of one resource: its name entry's first language.
Bytes resourceData(const ByteReader& res, const PeImage& image, const DirEntry& nameEntry) {
    if (!nameEntry.subdirectory)
        return {};
    const std::vector<DirEntry> languages = readDirectory(res, nameEntry.offset);
    if (languages.empty() || languages.front().subdirectory)
        return {};
    const std::uint64_t at = languages.front().offset;
    const auto rva = res.u32(at), size = res.u32(at + 4);
    if (!rva || !size || *size == 0)
        return {};
    return image.at(*rva, *size);
}

} // namespace

std::uint32_t NewHeaderOffset(Bytes file) {
    const ByteReader r(file);
    if (!r.startsWith(0, "MZ"))
        return 0;
    const auto offset = r.u32(0x3C);
    return offset ? *offset : 0;
}

bool LooksLikePe(Bytes file) {
    const std::uint32_t header = NewHeaderOffset(file);
    return header != 0 && ByteReader(file).startsWith(header, std::string_view("PE\0\0", 4));
}

bool ReadPeIcons(Bytes file, ModuleIcons& out) {
    out = {};
    if (!LooksLikePe(file))
        return false;
    const ByteReader r(file);
    const std::uint64_t coff = std::uint64_t(NewHeaderOffset(file)) + 4;
    const auto sectionCount = r.u16(coff + 2), optionalSize = r.u16(coff + 16);
    const std::uint64_t optional = coff + 20;
    const auto magic = r.u16(optional);
    if (!sectionCount || !optionalSize || !magic)
        return true;
    std::uint64_t countAt = 0;
    if (*magic == 0x10B)
        countAt = 92; // PE32
    else if (*magic == 0x20B)
        countAt = 108; // PE32+
    else
        return true;
    const auto dirCount = r.u32(optional + countAt);
    const std::uint64_t resourceDir = optional + countAt + 4 + 2 * 8;
    if (!dirCount || *dirCount < 3 || resourceDir + 8 > optional + *optionalSize)
        return true;
    const auto resourceRva = r.u32(resourceDir);
    if (!resourceRva || *resourceRva == 0)
        return true;

    std::vector<Section> sections;
    const std::uint64_t table = optional + *optionalSize;
    for (int i = 0; i < std::min<int>(*sectionCount, kMaxSections); ++i) {
        const std::uint64_t at = table + std::uint64_t(i) * 40;
        const auto va = r.u32(at + 12), rawSize = r.u32(at + 16), rawPointer = r.u32(at + 20);
        if (!va || !rawSize || !rawPointer)
            break;
        sections.push_back({*va, *rawSize, *rawPointer});
    }
    const PeImage image(r, std::move(sections));
    const ByteReader res(image.rest(*resourceRva));

    // The tree is type -> name -> language; a fixed depth, so a directory that
    // points back at itself cannot make us loop.
    for (const DirEntry& type : readDirectory(res, 0)) {
        if (type.named || !type.subdirectory || (type.id != kRtIcon && type.id != kRtGroupIcon))
            continue;
        for (const DirEntry& name : readDirectory(res, type.offset)) {
            const Bytes data = resourceData(res, image, name);
            // A group whose data is broken still holds its number, so the
            // icons after it keep theirs.
            if (type.id == kRtGroupIcon && out.groups.size() < kMaxModuleIcons)
                out.groups.push_back(data);
            else if (type.id == kRtIcon && !name.named && !data.empty() &&
                     out.icons.size() < kMaxModuleIcons)
                out.icons.emplace_back(name.id, data);
        }
    }
    return true;
}

} // namespace qxbar
