// Single-pass INI parser with case-folding hash indexes, and the byte-preserving edits.
#include "platform/ini_document.h"

#include <algorithm>
#include <cstring>

namespace qxbar {

namespace {

// Holds a private copy of an INI file's bytes, parses it once into sections and entries recorded
// as offsets into that copy, and answers lookups through two hash tables over them. The
// constructor runs the parse, and closeSection must finish each section before the next opens,
// because removal relies on the end offsets it sets. Edits never touch the document: they return
// the complete new text, or nullopt for no change, and leave untouched bytes as they were. The
// name listings rescan the text with the same line classifier, so they also report repeated names
// that the tables leave out.
constexpr uint32_t kNone = UINT32_MAX;

// NUL and the 0x1a byte count as blank, so padding at the end of a line never becomes part of a
// name or value. Line breaks are absent because forEachLine has already cut them off.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\0' || c == '\x1a';
}

// Folds ASCII letters only, independent of locale; bytes above 0x7f must match exactly. The cast
// keeps such bytes from turning negative where char is signed.
unsigned char fold(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

std::string_view trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool foldedEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// Mixes the seed's four bytes in before the folded text. Sections use seed 0 and entries their
// section index plus 1, so the same key in two sections starts from different hashes. Names that
// foldedEqual accepts must hash alike, so both go through fold.
uint32_t foldedHash(std::string_view s, uint32_t seed) {
    uint32_t h = 2166136261u;
    for (int shift = 0; shift < 32; shift += 8)
        h = (h ^ ((seed >> shift) & 0xff)) * 16777619u;
    for (char c : s)
        h = (h ^ fold(c)) * 16777619u;
    return h;
}

// Slot of the item that matches, or of the free slot where it belongs. The
// table is at most half full, so the probe always ends.
template <class Matches>
std::size_t probe(const std::vector<uint32_t>& slots, uint32_t hash, Matches matches) {
    // Needs a non-empty table whose size is a power of two, which reserveSlot provides; lookups
    // test for an empty table first. With 16 slots, hash 0x2f starts at slot 15 and wraps to 0.
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint32_t slot = slots[i];
        // A slot holds the item index plus 1, which leaves 0 to mean free.
        if (slot == 0 || matches(slot - 1))
            return i;
    }
}

// Makes room for one more item and must run before the probe whose slot will be filled, since
// growing moves items to other slots. The first call makes 16 slots; with 8 items, (8 + 1) * 2 =
// 18 exceeds 16 and the table doubles to 32.
template <class Item>
void reserveSlot(std::vector<uint32_t>& slots, const std::vector<Item>& items) {
    if ((items.size() + 1) * 2 <= slots.size())
        return;
    std::vector<uint32_t> bigger(std::max<std::size_t>(16, slots.size() * 2), 0);
    // The items are already distinct, so no comparison is needed and each one takes the first free
    // slot from its stored hash.
    for (std::size_t i = 0; i < items.size(); ++i)
        bigger[probe(bigger, items[i].hash, [](uint32_t) { return false; })] = uint32_t(i + 1);
    slots.swap(bigger);
}

enum class LineKind { Blank, Comment, Header, Key, Bare };

// Offsets count from the start of the document, not of the line. They stay 0 for blank, comment
// and bare lines, and a header sets only the name range.
struct LineParts {
    LineKind kind = LineKind::Blank;
    uint32_t nameStart = 0, nameEnd = 0, valueStart = 0, valueEnd = 0;
};

// Splits the line [start, end) of d (no line ending in it).
LineParts classify(const char* d, uint32_t start, uint32_t end) {
    uint32_t s = start, e = end;
    while (s < e && isBlank(d[s]))
        ++s;
    while (e > s && isBlank(d[e - 1]))
        --e;
    LineParts line;
    if (s == e)
        return line;
    if (d[s] == ';') {
        line.kind = LineKind::Comment;
        return line;
    }
    // A '[' with no ']' after it falls through to the key test, so "[a=b" is the key "[a" with
    // value "b". With the closing bracket found from the right, "[a]b]" names the section "a]b".
    if (d[s] == '[') {
        // The last ']' closes the name, so any name a write produces reads back.
        if (const void* close = memrchr(d + s + 1, ']', e - s - 1)) {
            line.kind = LineKind::Header;
            line.nameStart = s + 1;
            line.nameEnd = uint32_t(static_cast<const char*>(close) - d);
            while (line.nameStart < line.nameEnd && isBlank(d[line.nameStart]))
                ++line.nameStart;
            while (line.nameEnd > line.nameStart && isBlank(d[line.nameEnd - 1]))
                --line.nameEnd;
            return line;
        }
    }
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". A ';' after the
    // value starts no comment: it stays in the value. "=x" is a key with an empty name.
    const void* equals = std::memchr(d + s, '=', e - s);
    if (!equals) {
        line.kind = LineKind::Bare;
        return line;
    }
    const uint32_t eq = uint32_t(static_cast<const char*>(equals) - d);
    line.kind = LineKind::Key;
    line.nameStart = s;
    line.nameEnd = eq;
    while (line.nameEnd > s && isBlank(d[line.nameEnd - 1]))
        --line.nameEnd;
    line.valueStart = eq + 1;
    while (line.valueStart < e && isBlank(d[line.valueStart]))
        ++line.valueStart;
    line.valueEnd = e;
    return line;
}

// Calls visit(start, contentEnd, lineEnd) for each line of d[from, to).
template <class Visit> void forEachLine(const char* d, uint32_t from, uint32_t to, Visit visit) {
    uint32_t pos = from;
    while (pos < to) {
        uint32_t end = pos;
        while (end < to && d[end] != '\n' && d[end] != '\r')
            ++end;
        uint32_t next = end;
        // CR LF is one ending, and a lone CR or LF is one too. A last line without an ending gets
        // next equal to end, which insertedLine relies on. "a\r\nb" yields (0, 1, 3) and (3, 4,
        // 4).
        if (end < to)
            next = (d[end] == '\r' && end + 1 < to && d[end + 1] == '\n') ? end + 2 : end + 1;
        visit(pos, end, next);
        pos = next;
    }
}

} // namespace

IniDocument::IniDocument(std::span<const char> bytes) {
    // Too large an input is neither copied nor parsed, so every lookup finds nothing; m_complete
    // tells this apart from a file that is really empty.
    if (bytes.size() > kMaxBytes) {
        m_complete = false;
        return;
    }
    m_bytes.assign(bytes.data(), bytes.size());
    // The UTF-8 byte order mark stays in m_bytes so that edits preserve it, but parsing starts
    // after it; otherwise a header on the first line would not begin with '['.
    if (m_bytes.size() >= 3 && std::memcmp(m_bytes.data(), "\xEF\xBB\xBF", 3) == 0)
        m_textStart = 3;
    parse();
}

void IniDocument::parse() {
    const char* d = m_bytes.data();
    uint32_t pendingComment = kNone; // first comment after the open section's last entry
    forEachLine(
        d, m_textStart, uint32_t(m_bytes.size()), [&](uint32_t start, uint32_t end, uint32_t next) {
            // Counts each kind of line ending for lineEnding to choose from. Only CR LF is two
            // bytes long, and an unterminated last line counts for none.
            if (next - end == 2)
                ++m_crlf;
            else if (next > end)
                ++(d[end] == '\n' ? m_lf : m_cr);

            const LineParts line = classify(d, start, end);
            switch (line.kind) {
            case LineKind::Blank:
                break;
            case LineKind::Comment:
                // Remembers only the first comment of a run. If an entry follows, the mark is
                // cleared and the comments belong to this section; if not, they are taken to
                // introduce what comes next and survive this section's removal.
                if (m_openSection >= 0 && pendingComment == kNone)
                    pendingComment = start;
                break;
            case LineKind::Header: {
                // Closes the previous section even when this header repeats a known name. No
                // section is open after such a repeat, so its keys are skipped instead of joining
                // the section before it.
                closeSection(start, pendingComment);
                pendingComment = kNone;
                const std::string_view name(d + line.nameStart, line.nameEnd - line.nameStart);
                const uint32_t hash = foldedHash(name, 0);
                reserveSlot(m_sectionSlots, m_sections);
                const std::size_t slot = probe(m_sectionSlots, hash, [&](uint32_t i) {
                    return m_sections[i].hash == hash &&
                           foldedEqual(text(m_sections[i].nameStart, m_sections[i].nameLength),
                                       name);
                });
                if (m_sectionSlots[slot] != 0)
                    break; // a later section of a known name: unreachable
                // At first the header counts as the last content, so a key added to an empty
                // section lands right below it. The two zeros are end offsets that closeSection
                // fills in.
                m_sections.push_back(
                    {line.nameStart, uint32_t(name.size()), hash, start, end, next, 0, 0});
                m_sectionSlots[slot] = uint32_t(m_sections.size());
                m_openSection = int(m_sections.size() - 1);
                break;
            }
            case LineKind::Key:
            case LineKind::Bare: {
                if (m_openSection < 0)
                    break;
                Section& section = m_sections[std::size_t(m_openSection)];
                // Moved before the checks below, so bare lines and repeated keys also count as
                // content and a new key goes after them. Blank lines and trailing comments do not
                // move it.
                section.lastContentEnd = end;
                section.lastLineEnd = next;
                pendingComment = kNone;
                if (line.kind == LineKind::Bare)
                    break;
                const std::string_view key(d + line.nameStart, line.nameEnd - line.nameStart);
                const uint32_t hash = foldedHash(key, uint32_t(m_openSection) + 1);
                reserveSlot(m_entrySlots, m_entries);
                const std::size_t slot = probe(m_entrySlots, hash, [&](uint32_t i) {
                    const Entry& e = m_entries[i];
                    return e.hash == hash && e.section == uint32_t(m_openSection) &&
                           foldedEqual(text(e.keyStart, e.keyLength), key);
                });
                if (m_entrySlots[slot] != 0)
                    break; // the first occurrence wins, as on Windows
                m_entries.push_back({line.nameStart, uint32_t(key.size()), line.valueStart,
                                     line.valueEnd - line.valueStart, start, next,
                                     uint32_t(m_openSection), hash});
                m_entrySlots[slot] = uint32_t(m_entries.size());
                break;
            }
            }
        });
    // No header follows the last section, so the end of the file closes it.
    closeSection(uint32_t(m_bytes.size()), pendingComment);
}

// In "[a]\nx=1\n; b\n[b]\n" section a gets bodyEnd 12, where "[b]" starts, and removalEnd 8, where
// the comment starts. Without a trailing comment both are equal.
void IniDocument::closeSection(uint32_t bodyEnd, uint32_t pendingComment) {
    if (m_openSection < 0)
        return;
    Section& section = m_sections[std::size_t(m_openSection)];
    section.bodyEnd = bodyEnd;
    section.removalEnd = pendingComment != kNone ? pendingComment : bodyEnd;
    m_openSection = -1;
}

std::string_view IniDocument::text(uint32_t start, uint32_t length) const {
    return std::string_view(m_bytes).substr(start, length);
}

int IniDocument::findSection(std::string_view name) const {
    if (m_sectionSlots.empty())
        return -1;
    // Stored names are already trimmed, so the caller's name must be trimmed too before it is
    // hashed.
    name = trimmed(name);
    const uint32_t hash = foldedHash(name, 0);
    const std::size_t slot = probe(m_sectionSlots, hash, [&](uint32_t i) {
        return m_sections[i].hash == hash &&
               foldedEqual(text(m_sections[i].nameStart, m_sections[i].nameLength), name);
    });
    // A free slot holds 0, which becomes -1 for not found.
    return int(m_sectionSlots[slot]) - 1;
}

// Accepts the -1 of a failed findSection, so the two calls can be nested without a check between
// them.
int IniDocument::findEntry(int section, std::string_view key) const {
    if (section < 0 || m_entrySlots.empty())
        return -1;
    key = trimmed(key);
    const uint32_t hash = foldedHash(key, uint32_t(section) + 1);
    const std::size_t slot = probe(m_entrySlots, hash, [&](uint32_t i) {
        const Entry& e = m_entries[i];
        return e.hash == hash && e.section == uint32_t(section) &&
               foldedEqual(text(e.keyStart, e.keyLength), key);
    });
    return int(m_entrySlots[slot]) - 1;
}

bool IniDocument::hasSection(std::string_view section) const {
    return findSection(section) >= 0;
}

// The result is a view into this document's bytes and must not outlive it.
std::optional<std::string_view> IniDocument::value(std::string_view section,
                                                   std::string_view key) const {
    const int entry = findEntry(findSection(section), key);
    if (entry < 0)
        return std::nullopt;
    const Entry& e = m_entries[std::size_t(entry)];
    std::string_view v = text(e.valueStart, e.valueLength);
    // Windows drops one pair of enclosing quotes: the way to keep leading blanks.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// Walks the text instead of the entry table, so keys come in file order and a repeated key is
// listed each time. Keys with empty names are left out.
std::vector<std::string_view> IniDocument::keyNames(std::string_view section) const {
    std::vector<std::string_view> names;
    const int index = findSection(section);
    if (index < 0)
        return names;
    const Section& s = m_sections[std::size_t(index)];
    const char* d = m_bytes.data();
    // The range starts at the section's own header, so its first line is skipped.
    bool header = true;
    forEachLine(d, s.headerStart, s.bodyEnd, [&](uint32_t start, uint32_t end, uint32_t) {
        const LineParts line = classify(d, start, end);
        if (!header && line.kind == LineKind::Key && line.nameEnd > line.nameStart)
            names.push_back(text(line.nameStart, line.nameEnd - line.nameStart));
        header = false;
    });
    return names;
}

std::vector<std::string_view> IniDocument::sectionNames() const {
    std::vector<std::string_view> names;
    const char* d = m_bytes.data();
    forEachLine(d, m_textStart, uint32_t(m_bytes.size()),
                [&](uint32_t start, uint32_t end, uint32_t) {
                    const LineParts line = classify(d, start, end);
                    if (line.kind == LineKind::Header && line.nameEnd > line.nameStart)
                        names.push_back(text(line.nameStart, line.nameEnd - line.nameStart));
                });
    return names;
}

// The commonest ending wins. CR LF wins its ties and is used when there are no line endings; LF
// wins a tie with CR. With 3 LF, 3 CR and 1 CR LF the answer is LF.
std::string_view IniDocument::lineEnding() const {
    if (m_lf > m_crlf && m_lf >= m_cr)
        return "\n";
    if (m_cr > m_crlf && m_cr > m_lf)
        return "\r";
    return "\r\n";
}

// The range must lie within m_bytes; a length of 0 inserts. The result is built in a new string,
// so with may itself be a view into this document.
std::string IniDocument::replaced(std::size_t start, std::size_t length,
                                  std::string_view with) const {
    std::string out;
    out.reserve(m_bytes.size() - length + with.size());
    out.append(m_bytes, 0, start).append(with).append(m_bytes, start + length);
    return out;
}

// A new line always ends with a line ending; a last line that had none gets one first.
std::string IniDocument::insertedLine(uint32_t contentEnd, uint32_t lineEnd,
                                      std::string_view line) const {
    std::string inserted;
    // True only for an unterminated last line. Adding "y=2" after "[a]\nx=1" inserts "\ny=2\n";
    // without the first ending the text would read "x=1y=2".
    if (lineEnd == contentEnd)
        inserted.append(lineEnding());
    inserted.append(line).append(lineEnding());
    return replaced(lineEnd, 0, inserted);
}

std::optional<std::string> IniDocument::withValue(std::string_view section, std::string_view key,
                                                  std::string_view value) const {
    section = trimmed(section);
    key = trimmed(key);
    const std::string_view eol = lineEnding();
    const int index = findSection(section);
    if (index < 0) {
        std::string out = m_bytes;
        // Ends an unterminated last line so the header starts on its own. Comparing with
        // m_textStart keeps a file holding just a byte order mark from gaining an empty first
        // line.
        if (out.size() > m_textStart && out.back() != '\n' && out.back() != '\r')
            out.append(eol);
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
        return out;
    }
    const int entry = findEntry(index, key);
    if (entry >= 0) {
        const Entry& e = m_entries[std::size_t(entry)];
        // Compares the raw text, quotes included, so writing a over "a" in quotes is a change even
        // though value() returns the same for both.
        if (text(e.valueStart, e.valueLength) == value)
            return std::nullopt;
        // Only the value bytes change; the key's spelling and the spacing around '=' stay as they
        // are in the file.
        return replaced(e.valueStart, e.valueLength, value);
    }
    const Section& s = m_sections[std::size_t(index)];
    std::string line;
    line.append(key).append("=").append(value);
    return insertedLine(s.lastContentEnd, s.lastLineEnd, line);
}

std::optional<std::string> IniDocument::withoutKey(std::string_view section,
                                                   std::string_view key) const {
    const int entry = findEntry(findSection(section), key);
    if (entry < 0)
        return std::nullopt;
    const Entry& e = m_entries[std::size_t(entry)];
    // Cuts the whole line with its ending, so no empty line is left behind.
    return replaced(e.lineStart, e.lineEnd - e.lineStart, {});
}

std::optional<std::string> IniDocument::withoutSection(std::string_view section) const {
    const int index = findSection(section);
    if (index < 0)
        return std::nullopt;
    const Section& s = m_sections[std::size_t(index)];
    // Stops at removalEnd, not bodyEnd, so comments standing just above the next header remain.
    return replaced(s.headerStart, s.removalEnd - s.headerStart, {});
}

} // namespace qxbar
