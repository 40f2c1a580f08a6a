// One INI file's bytes, indexed once for Windows-style lookups and edited without touching other
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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
    friend class IniEditor;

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
    std::string insertedLine(uint32_t contentEnd, uint32_t lineEnd, std::string_view line,
                             std::string_view eol) const;
    std::optional<std::string> withValue(std::string_view section, std::string_view key,
                                         std::string_view value, std::string_view eol) const;

    std::string m_bytes;
    bool m_complete = true;
    uint32_t m_textStart = 0;        // past a byte order mark
    std::vector<Section> m_sections; // first section of each name only
    std::vector<Entry> m_entries;    // first key of each name in those sections only
    std::vector<uint32_t> m_sectionSlots, m_entrySlots; // open addressing: index + 1, 0 = free
    int m_openSection = -1;
    std::size_t m_crlf = 0, m_lf = 0, m_cr = 0;
    std::size_t m_headers = 0; // header lines, unreachable ones included
};

// A profile file under a run of edits, kept as one IniDocument per header line's section (plus
// one for the lines before the first header), so that an edit reparses only the section it
// touches. Every edit leaves exactly the text that the same IniDocument edit leaves on the whole
// file's text, and lookups answer as an IniDocument of the current text would.
class IniEditor {
  public:
    explicit IniEditor(const IniDocument& document);
    ~IniEditor();
    IniEditor(const IniEditor&) = delete;
    IniEditor& operator=(const IniEditor&) = delete;

    bool hasSection(std::string_view section) const;
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;
    std::vector<std::string_view> keyNames(std::string_view section) const;
    std::vector<std::string_view> sectionNames() const;
    std::string_view lineEnding() const;

    // IniDocument::withValue, withoutKey and withoutSection made on the text; false where those
    // give nullopt, and the text stays as it is.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

    std::string text() const;

  private:
    struct Part {
        std::unique_ptr<const IniDocument> document;
        std::string name; // folded; empty for the lines before the first header
    };
    using Parts = std::vector<std::unique_ptr<Part>>;

    Parts split(std::string_view bytes, bool first) const;
    void load(std::string_view bytes);
    void reindex();
    void count(const IniDocument& document, int sign);
    Part* find(std::string_view section) const;
    std::size_t indexOf(const Part* part) const;
    void replace(std::size_t index, std::string_view bytes);
    template <class Edit> bool editWhole(Edit edit);

    Parts m_parts; // file order; the first holds the lines before the first header
    std::unordered_map<std::string, std::vector<Part*>> m_byName; // in file order
    std::size_t m_size = 0, m_crlf = 0, m_lf = 0, m_cr = 0;
};

} // namespace qxbar
