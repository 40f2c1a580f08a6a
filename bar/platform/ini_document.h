// One INI file's bytes, indexed once for Windows-style lookups and edited without touching other
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qxbar {

// An immutable parse of a profile file. Lookups fold ASCII letter case only;
// names given to any member are trimmed of blanks first, as Windows does.
// Edits never change this object: they return the whole new file text, equal
// to the old one except for the lines the edit is about.
//
// Blanks are space, tab, vertical tab, form feed, NUL and Ctrl-Z (the DOS
// end-of-file mark), so a trailing NUL or Ctrl-Z adds nothing to a value.
// A UTF-8 byte order mark at the start is skipped.
class IniDocument {
  public:
    // Larger inputs are not parsed: the document is empty and isComplete() is false.
    static constexpr std::size_t kMaxBytes = std::size_t(64) << 20;

    explicit IniDocument(std::span<const char> bytes);
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    const std::string& bytes() const { return m_bytes; }
    bool isComplete() const { return m_complete; }

    // Only the first section of a name counts; later ones are unreachable (as on Windows).
    bool hasSection(std::string_view section) const;

    // The value as Windows reads it: trimmed, then one pair of enclosing matching
    // quotes (" or ') removed. nullopt when the section or key is missing.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

    // Keys of the section in file order, duplicates included. Lines without '='
    // and empty names are left out: an empty name would end a NUL-separated list.
    std::vector<std::string_view> keyNames(std::string_view section) const;
    // Every header's name in file order, duplicates included, empty names left out.
    std::vector<std::string_view> sectionNames() const;

    // key=value in the section: the first matching key's value is replaced in place,
    // a new key goes after the section's last entry, a new section at the end.
    // nullopt when the file already holds exactly that value.
    std::optional<std::string> withValue(std::string_view section, std::string_view key,
                                         std::string_view value) const;
    // Removes the first matching key's line. nullopt when there is no such key.
    std::optional<std::string> withoutKey(std::string_view section, std::string_view key) const;
    // Removes the header and the section's lines up to its last entry, plus the blank
    // lines after it; comments that follow the last entry stay with the next section.
    // nullopt when there is no such section.
    std::optional<std::string> withoutSection(std::string_view section) const;

    // The line ending used most in the file; CRLF when it has none, or on a tie.
    std::string_view lineEnding() const;

  private:
    struct Section {
        uint32_t nameStart, nameLength, hash;
        uint32_t headerStart;                 // first byte of the header line
        uint32_t lastContentEnd, lastLineEnd; // last entry's line (the header's when none)
        uint32_t bodyEnd;                     // next header line or end of file
        uint32_t removalEnd;                  // where withoutSection stops
    };
    struct Entry {
        uint32_t keyStart, keyLength, valueStart, valueLength;
        uint32_t lineStart, lineEnd, section, hash;
    };

    void parse();
    void closeSection(uint32_t bodyEnd, uint32_t pendingComment);
    int findSection(std::string_view name) const;
    int findEntry(int section, std::string_view key) const;
    std::string_view text(uint32_t start, uint32_t length) const;
    std::string replaced(std::size_t start, std::size_t length, std::string_view with) const;
    std::string insertedLine(uint32_t contentEnd, uint32_t lineEnd, std::string_view line) const;

    std::string m_bytes;
    bool m_complete = true;
    uint32_t m_textStart = 0;        // past a byte order mark
    std::vector<Section> m_sections; // first section of each name only
    std::vector<Entry> m_entries;    // first key of each name in those sections only
    std::vector<uint32_t> m_sectionSlots, m_entrySlots; // open addressing: index + 1, 0 = free
    int m_openSection = -1;
    std::size_t m_crlf = 0, m_lf = 0, m_cr = 0;
};

} // namespace qxbar
