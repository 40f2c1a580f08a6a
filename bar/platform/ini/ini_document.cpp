// Single-pass INI parser with case-folding hash indexes, the byte-preserving edits, and the
// editor that makes runs of them one section at a time.
#include "platform/ini/ini_document.h"

#include <algorithm>
#include <cstring>

namespace qxbar {

namespace {

// Reads INI text into tables of byte offsets and produces edited text that leaves the untouched
// bytes as they were. IniDocument parses its own copy of the bytes once, answers lookups through
// two hash tables, and returns each edit as a new string without changing itself. IniEditor cuts a
// file into parts at its header lines and holds one IniDocument per part, so an ordinary edit
// parses only the part it touches again. It keeps running totals of size and line endings over all
// parts, and an index from folded section name to parts that must be rebuilt or adjusted whenever
// parts come or go. Names or values containing line breaks take a slower path through the whole
// text.
constexpr uint32_t kNone = UINT32_MAX;

// NUL and 0x1A count as blank, so a line holding nothing else is empty and both are trimmed from
// the ends of names and values. CR and LF are left out because forEachLine() has already cut them
// off.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\0' || c == '\x1a';
}

// Folds ASCII letters only, whatever the locale; bytes above 0x7F stay as they are, so accented
// letters match only in the same case. Hashing and comparing must both use this fold, or equal
// names would land in different slots.
unsigned char fold(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// Returns a view into the caller's bytes. Lookups trim their arguments with it because the parser
// stores names without outer blanks.
std::string_view trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Lengths can be compared first because folding maps each byte to exactly one byte.
bool foldedEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// 32-bit FNV-1a over the four seed bytes and then the folded text. Sections use seed 0 and entries
// their section's index plus 1, which spreads a key that occurs in many sections over different
// slots.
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
    // The mask works only for a table size that is a power of two and not zero, which
    // reserveSlot() ensures by starting at 16 and doubling. With 16 slots, a hash ending in 0xF
    // starts at slot 15 and goes on at 0.
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        // A slot holds the item's index plus one, so 0 can mean free.
        const uint32_t slot = slots[i];
        if (slot == 0 || matches(slot - 1))
            return i;
    }
}

// Makes room for one more item while keeping the table at most half full: 16 slots take 8 items,
// and the ninth gives (8 + 1) * 2 = 18 > 16 and doubles it to 32. Call it before probe(), since
// growing moves the items to other slots.
template <class Item>
void reserveSlot(std::vector<uint32_t>& slots, const std::vector<Item>& items) {
    if ((items.size() + 1) * 2 <= slots.size())
        return;
    std::vector<uint32_t> bigger(std::max<std::size_t>(16, slots.size() * 2), 0);
    // The stored hashes are enough to refill the table. The items are known to differ, so the
    // matcher always says no and each probe stops at a free slot.
    for (std::size_t i = 0; i < items.size(); ++i)
        bigger[probe(bigger, items[i].hash, [](uint32_t) { return false; })] = uint32_t(i + 1);
    slots.swap(bigger);
}

// Bare is a line with text but no '='. It defines no key, yet counts as content of its section
// when a place for a new key is chosen.
enum class LineKind { Blank, Comment, Header, Key, Bare };

// Offsets into the whole text, each end exclusive. A header fills only the name pair, a key line
// both pairs, and the other kinds leave them at 0.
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
    // Only ';' after leading blanks starts a comment; a line that starts with '#' is an ordinary
    // key or bare line.
    if (d[s] == ';') {
        line.kind = LineKind::Comment;
        return line;
    }
    // In "[a]b] x" the name is "a]b" and the rest is ignored. Without any ']' the line falls
    // through, so "[x=1" is a key named "[x".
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
    // The first '=' divides the line: "a=b=c" is key "a" with value "b=c". A line such as "=5" is
    // still a key line, with an empty name.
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
    // Stops at e, which already excludes trailing blanks, so "k =" gives an empty value whose
    // start and end coincide.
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
        // CRLF counts as one ending, and a lone CR or LF also ends a line. For "a\r\nb" the visits
        // are (0, 1, 3) and (3, 4, 4); equal last numbers mark a line without an ending.
        if (end < to)
            next = (d[end] == '\r' && end + 1 < to && d[end + 1] == '\n') ? end + 2 : end + 1;
        visit(pos, end, next);
        pos = next;
    }
}

// The line ending used most; CRLF when there is none, or on a tie.
std::string_view mostUsedEnding(std::size_t crlf, std::size_t lf, std::size_t cr) {
    // LF beats CR on a tie between them, but must strictly outnumber CRLF: counts of 3 CRLF and 3
    // LF give CRLF, while 1 CRLF, 2 LF and 2 CR give LF.
    if (lf > crlf && lf >= cr)
        return "\n";
    if (cr > crlf && cr > lf)
        return "\r";
    return "\r\n";
}

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Gives the key form of IniEditor's name index, so it must agree with foldedEqual() about which
// names are the same.
std::string folded(std::string_view s) {
    std::string out(s.size(), '\0');
    std::transform(s.begin(), s.end(), out.begin(), [](char c) { return char(fold(c)); });
    return out;
}

} // namespace

IniDocument::IniDocument(std::span<const char> bytes) {
    // Offsets are 32 bits wide, so the size is bounded before anything is stored. Oversized input
    // leaves the text empty and clears m_complete.
    if (bytes.size() > kMaxBytes) {
        m_complete = false;
        return;
    }
    m_bytes.assign(bytes.data(), bytes.size());
    // Parsing starts after a UTF-8 byte order mark, or the first header would not begin with '['.
    // The mark stays in m_bytes and so survives every edit.
    if (m_bytes.size() >= 3 && std::memcmp(m_bytes.data(), "\xEF\xBB\xBF", 3) == 0)
        m_textStart = 3;
    parse();
}

void IniDocument::parse() {
    const char* d = m_bytes.data();
    uint32_t pendingComment = kNone; // first comment after the open section's last entry
    forEachLine(
        d, m_textStart, uint32_t(m_bytes.size()), [&](uint32_t start, uint32_t end, uint32_t next) {
            // Only CRLF is two bytes long. A last line without an ending has next equal to end and
            // is not counted.
            if (next - end == 2)
                ++m_crlf;
            else if (next > end)
                ++(d[end] == '\n' ? m_lf : m_cr);

            const LineParts line = classify(d, start, end);
            switch (line.kind) {
            case LineKind::Blank:
                break;
            case LineKind::Comment:
                // Remembers where the trailing comments begin. A later key or bare line resets
                // this, because the comment then lies inside the section.
                if (m_openSection >= 0 && pendingComment == kNone)
                    pendingComment = start;
                break;
            case LineKind::Header: {
                ++m_headers;
                // The previous section ends where this header starts, and m_openSection becomes
                // -1. For a repeated name it stays -1, so the keys below that header are passed
                // over.
                closeSection(start, pendingComment);
                pendingComment = kNone;
                const std::string_view name(d + line.nameStart, line.nameEnd - line.nameStart);
                const uint32_t hash = foldedHash(name, 0);
                // Must come before probe(): growing the table afterwards would make the slot
                // number stale.
                reserveSlot(m_sectionSlots, m_sections);
                const std::size_t slot = probe(m_sectionSlots, hash, [&](uint32_t i) {
                    return m_sections[i].hash == hash &&
                           foldedEqual(text(m_sections[i].nameStart, m_sections[i].nameLength),
                                       name);
                });
                if (m_sectionSlots[slot] != 0)
                    break; // a later section of a known name: unreachable
                // Until a key turns up, the header itself counts as the last content, so the first
                // key added to an empty section goes right below it.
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
                // Repeated keys and bare lines move the insertion point too; comments and blank
                // lines do not. A new key therefore lands after the last real line and above any
                // trailing comment.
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
    // No header follows the last section, so the end of the text closes it.
    closeSection(uint32_t(m_bytes.size()), pendingComment);
}

void IniDocument::closeSection(uint32_t bodyEnd, uint32_t pendingComment) {
    if (m_openSection < 0)
        return;
    Section& section = m_sections[std::size_t(m_openSection)];
    section.bodyEnd = bodyEnd;
    // Removing a section stops at its first trailing comment, which may belong to the next one. In
    // "[a]\nx=1\n; about b\n[b]" the comment starts at 8, so bytes 0 to 7 go and the comment stays
    // above [b].
    section.removalEnd = pendingComment != kNone ? pendingComment : bodyEnd;
    m_openSection = -1;
}

// The view points into m_bytes and is valid only as long as this document lives; the same holds
// for the names and values handed out.
std::string_view IniDocument::text(uint32_t start, uint32_t length) const {
    return std::string_view(m_bytes).substr(start, length);
}

int IniDocument::findSection(std::string_view name) const {
    // With no section parsed the table has no slots, and probe() needs at least one.
    if (m_sectionSlots.empty())
        return -1;
    name = trimmed(name);
    const uint32_t hash = foldedHash(name, 0);
    const std::size_t slot = probe(m_sectionSlots, hash, [&](uint32_t i) {
        return m_sections[i].hash == hash &&
               foldedEqual(text(m_sections[i].nameStart, m_sections[i].nameLength), name);
    });
    // A free slot holds 0, so a missing name comes out as -1 without a separate test.
    return int(m_sectionSlots[slot]) - 1;
}

int IniDocument::findEntry(int section, std::string_view key) const {
    // Accepts the -1 of a failed findSection(), which lets callers pass one result straight into
    // the other.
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

std::optional<std::string_view> IniDocument::value(std::string_view section,
                                                   std::string_view key) const {
    const int entry = findEntry(findSection(section), key);
    if (entry < 0)
        return std::nullopt;
    const Entry& e = m_entries[std::size_t(entry)];
    // Only a matching pair is dropped, and only one: "\" a \"" reads as " a ", while a single
    // quote character stays. An empty value is still a value; nullopt means there is no such key.
    std::string_view v = text(e.valueStart, e.valueLength);
    // Windows drops one pair of enclosing quotes: the way to keep leading blanks.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// Walks the lines instead of the entry table, so the names come in file order and a key written
// twice is listed twice. Keys with an empty name are left out.
std::vector<std::string_view> IniDocument::keyNames(std::string_view section) const {
    std::vector<std::string_view> names;
    const int index = findSection(section);
    if (index < 0)
        return names;
    const Section& s = m_sections[std::size_t(index)];
    const char* d = m_bytes.data();
    bool header = true;
    forEachLine(d, s.headerStart, s.bodyEnd, [&](uint32_t start, uint32_t end, uint32_t) {
        const LineParts line = classify(d, start, end);
        if (!header && line.kind == LineKind::Key && line.nameEnd > line.nameStart)
            names.push_back(text(line.nameStart, line.nameEnd - line.nameStart));
        header = false;
    });
    return names;
}

// Walks the whole text, so a repeated section is listed again although lookups reach only its
// first occurrence.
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

std::string_view IniDocument::lineEnding() const {
    return mostUsedEnding(m_crlf, m_lf, m_cr);
}

// Builds the new text around the range; this document and its offsets stay valid for the old text.
std::string IniDocument::replaced(std::size_t start, std::size_t length,
                                  std::string_view with) const {
    std::string out;
    out.reserve(m_bytes.size() - length + with.size());
    out.append(m_bytes, 0, start).append(with).append(m_bytes, start + length);
    return out;
}

// A new line always ends with a line ending; a last line that had none gets one first.
std::string IniDocument::insertedLine(uint32_t contentEnd, uint32_t lineEnd, std::string_view line,
                                      std::string_view eol) const {
    std::string inserted;
    // Equal offsets mean the line has no ending. Adding "b=2" after a final "a=1" with LF inserts
    // "\nb=2\n".
    if (lineEnd == contentEnd)
        inserted.append(eol);
    inserted.append(line).append(eol);
    return replaced(lineEnd, 0, inserted);
}

std::optional<std::string> IniDocument::withValue(std::string_view section, std::string_view key,
                                                  std::string_view value) const {
    return withValue(section, key, value, lineEnding());
}

// eol: the line ending of the whole file, of which this document may be one section.
std::optional<std::string> IniDocument::withValue(std::string_view section, std::string_view key,
                                                  std::string_view value,
                                                  std::string_view eol) const {
    // Trimmed before writing, so the name written is the one a later lookup compares with.
    section = trimmed(section);
    key = trimmed(key);
    const int index = findSection(section);
    if (index < 0) {
        std::string out = m_bytes;
        // A line ending is added only after text that lacks one; an empty file, or one with just a
        // byte order mark, gets none.
        if (out.size() > m_textStart && out.back() != '\n' && out.back() != '\r')
            out.append(eol);
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
        return out;
    }
    const int entry = findEntry(index, key);
    if (entry >= 0) {
        const Entry& e = m_entries[std::size_t(entry)];
        // Compares the raw text, quotes included: a stored "\"x\"" differs from "x" and is
        // rewritten. Equal text returns nullopt, meaning nothing needs to be written.
        if (text(e.valueStart, e.valueLength) == value)
            return std::nullopt;
        // Only the value's bytes change, so "k = 1 " set to 2 becomes "k = 2 ", with the blanks
        // and the line ending kept.
        return replaced(e.valueStart, e.valueLength, value);
    }
    const Section& s = m_sections[std::size_t(index)];
    std::string line;
    line.append(key).append("=").append(value);
    return insertedLine(s.lastContentEnd, s.lastLineEnd, line, eol);
}

std::optional<std::string> IniDocument::withoutKey(std::string_view section,
                                                   std::string_view key) const {
    const int entry = findEntry(findSection(section), key);
    if (entry < 0)
        return std::nullopt;
    const Entry& e = m_entries[std::size_t(entry)];
    // Takes the line ending along, so no blank line is left. If the key occurs again further down,
    // that occurrence is the one found in the new text.
    return replaced(e.lineStart, e.lineEnd - e.lineStart, {});
}

std::optional<std::string> IniDocument::withoutSection(std::string_view section) const {
    const int index = findSection(section);
    if (index < 0)
        return std::nullopt;
    const Section& s = m_sections[std::size_t(index)];
    return replaced(s.headerStart, s.removalEnd - s.headerStart, {});
}

// Parts begin at header lines, which never start with a line break: no edit of one part can
// join its line ending with a neighbour's, so the parts' counts add up to the file's.
IniEditor::IniEditor(const IniDocument& document) {
    load(document.bytes());
}

IniEditor::~IniEditor() = default;

// bytes cut before each header line; first: the text starts the file (a byte order mark, and
// a first part without header, possibly empty).
IniEditor::Parts IniEditor::split(std::string_view bytes, bool first) const {
    // Each piece gets its own document with its own copy of the bytes, so its offsets count from
    // the start of the piece.
    const auto parsed = [](std::string_view piece) {
        return std::make_unique<const IniDocument>(
            std::span<const char>(piece.data(), piece.size()));
    };
    const auto named = [](std::unique_ptr<const IniDocument> document, bool header) {
        auto part = std::make_unique<Part>();
        if (header && !document->m_sections.empty()) {
            const IniDocument::Section& s = document->m_sections.front();
            part->name = folded(document->text(s.nameStart, s.nameLength));
        }
        part->document = std::move(document);
        return part;
    };
    Parts parts;
    // Most edits leave the part's one header (or none) as it was: one parse.
    std::unique_ptr<const IniDocument> whole = parsed(bytes);
    // A first part must have no header, and another part exactly one at offset 0. Then there is
    // nothing to cut, and the parse just done is kept as the result.
    if (first ? whole->m_headers == 0
              : whole->m_headers == 1 && whole->m_sections.front().headerStart == 0) {
        parts.push_back(named(std::move(whole), !first));
        return parts;
    }
    std::vector<uint32_t> cuts;
    uint32_t from = 0;
    // Skips the mark as the parser does, so a header right after it is recognised.
    if (first && bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        from = 3;
    const char* d = bytes.data();
    forEachLine(d, from, uint32_t(bytes.size()), [&](uint32_t start, uint32_t end, uint32_t) {
        if (classify(d, start, end).kind == LineKind::Header)
            cuts.push_back(start);
    });
    // Guarantees a cut at 0. "[a]\n[b]\n" as a whole file has cuts 0 and 4 and gets another 0,
    // giving an empty first part, then "[a]\n" and "[b]\n". Part 0 thus always exists and never
    // holds a section.
    if (first || cuts.empty() || cuts.front() != 0)
        cuts.insert(cuts.begin(), 0);
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const std::size_t end = i + 1 < cuts.size() ? cuts[i + 1] : bytes.size();
        parts.push_back(named(parsed(bytes.substr(cuts[i], end - cuts[i])), i > 0 || !first));
    }
    return parts;
}

// Replaces every part, so views and part pointers taken earlier are no longer valid.
void IniEditor::load(std::string_view bytes) {
    m_size = m_crlf = m_lf = m_cr = 0;
    m_parts = split(bytes, true);
    for (const auto& part : m_parts)
        count(*part->document, 1);
    reindex();
}

// Starts at 1 because part 0 has no section. Parts are added in file order, so the front of each
// list is the occurrence that lookups use.
void IniEditor::reindex() {
    m_byName.clear();
    for (std::size_t i = 1; i < m_parts.size(); ++i)
        m_byName[m_parts[i]->name].push_back(m_parts[i].get());
}

// Adds a document's totals or takes them off again. The totals are unsigned, so a document must be
// subtracted with the same content it was added with, before it is changed or destroyed.
void IniEditor::count(const IniDocument& document, int sign) {
    const auto add = [sign](std::size_t& total, std::size_t n) {
        total = sign > 0 ? total + n : total - n;
    };
    add(m_size, document.bytes().size());
    add(m_crlf, document.m_crlf);
    add(m_lf, document.m_lf);
    add(m_cr, document.m_cr);
}

IniEditor::Part* IniEditor::find(std::string_view section) const {
    const auto it = m_byName.find(folded(trimmed(section)));
    return it == m_byName.end() ? nullptr : it->second.front();
}

// 0 stands for not found; it is also the index of the headerless first part, which find() never
// returns.
std::size_t IniEditor::indexOf(const Part* part) const {
    for (std::size_t i = 1; i < m_parts.size(); ++i)
        if (m_parts[i].get() == part)
            return i;
    return 0;
}

// The part's new text; a line an edit turned into a header starts a part of its own.
void IniEditor::replace(std::size_t index, std::string_view bytes) {
    Parts pieces = split(bytes, index == 0);
    count(*m_parts[index]->document, -1);
    for (const auto& piece : pieces)
        count(*piece->document, 1);
    // Only the document is exchanged: the Part keeps its address and name, so the pointers in
    // m_byName stay good.
    if (pieces.size() == 1) {
        m_parts[index]->document = std::move(pieces.front()->document);
        return;
    }
    // Key "[x" with value "y]" writes the line "[x=y]", which reads as a header, so one part
    // becomes two. The old Part is destroyed here, hence the full reindex after the insertion.
    m_parts.erase(m_parts.begin() + std::ptrdiff_t(index));
    m_parts.insert(m_parts.begin() + std::ptrdiff_t(index), std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
    reindex();
}

// A name or value with a line break changes lines anywhere: the whole text is edited.
template <class Edit> bool IniEditor::editWhole(Edit edit) {
    // Parses the joined text as one document, applies the edit, and loads the result only if
    // something changed.
    const std::string current = text();
    const IniDocument whole(std::span<const char>(current.data(), current.size()));
    const std::optional<std::string> changed = edit(whole);
    if (changed)
        load(*changed);
    return changed.has_value();
}

bool IniEditor::hasSection(std::string_view section) const {
    return find(section) != nullptr;
}

// The returned view belongs to the part's document, so it ends with the next edit that replaces
// that part.
std::optional<std::string_view> IniEditor::value(std::string_view section,
                                                 std::string_view key) const {
    const Part* part = find(section);
    return part ? part->document->value(section, key) : std::nullopt;
}

std::vector<std::string_view> IniEditor::keyNames(std::string_view section) const {
    const Part* part = find(section);
    return part ? part->document->keyNames(section) : std::vector<std::string_view>();
}

std::vector<std::string_view> IniEditor::sectionNames() const {
    std::vector<std::string_view> names;
    // Each part after the first starts at its own header, so its front section gives the name;
    // repeated sections are listed again.
    for (std::size_t i = 1; i < m_parts.size(); ++i) {
        const IniDocument& d = *m_parts[i]->document;
        if (d.m_sections.empty())
            continue;
        const IniDocument::Section& s = d.m_sections.front();
        if (s.nameLength > 0)
            names.push_back(d.text(s.nameStart, s.nameLength));
    }
    return names;
}

std::string_view IniEditor::lineEnding() const {
    return mostUsedEnding(m_crlf, m_lf, m_cr);
}

bool IniEditor::setValue(std::string_view section, std::string_view key, std::string_view value) {
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return editWhole([&](const IniDocument& d) { return d.withValue(section, key, value); });
    section = trimmed(section);
    key = trimmed(key);
    // Taken from the totals of all parts, so a section that uses another ending inside still gets
    // the file's usual one.
    const std::string_view eol = lineEnding();
    if (Part* part = find(section)) {
        const std::optional<std::string> changed =
            part->document->withValue(section, key, value, eol);
        if (changed)
            replace(indexOf(part), *changed);
        return changed.has_value();
    }
    // A new section goes at the end, after a line ending for a last line that had none.
    std::size_t last = m_parts.size() - 1;
    // Looks for the last part that has text, since the first part is often empty; it ends at part
    // 0 at the latest.
    while (last > 0 && m_parts[last]->document->bytes().empty())
        --last;
    const std::string& tail = m_parts[last]->document->bytes();
    // The size test comes first: it lets an empty file, or one with only a byte order mark, go
    // without a line ending, and keeps back() from being called on an empty string.
    if (m_size > m_parts.front()->document->m_textStart && tail.back() != '\n' &&
        tail.back() != '\r')
        replace(last, tail + std::string(eol));
    std::string added;
    added.append("[").append(section).append("]").append(eol);
    added.append(key).append("=").append(value).append(eol);
    // Usually one piece, but a key and value that together read as a header give two. Appending to
    // the index keeps file order, as the new parts are the last, and moving the pointer into
    // m_parts does not move the Part itself.
    for (auto& piece : split(added, false)) {
        count(*piece->document, 1);
        m_byName[piece->name].push_back(piece.get());
        m_parts.push_back(std::move(piece));
    }
    return true;
}

bool IniEditor::removeKey(std::string_view section, std::string_view key) {
    if (hasLineBreak(section) || hasLineBreak(key))
        return editWhole([&](const IniDocument& d) { return d.withoutKey(section, key); });
    Part* part = find(section);
    if (!part)
        return false;
    // Lines below the first header of this name are the only ones considered; a repeated section
    // further down is a part of its own.
    const std::optional<std::string> changed = part->document->withoutKey(section, key);
    if (changed)
        replace(indexOf(part), *changed);
    return changed.has_value();
}

// The comments and blank lines that withoutSection leaves join the part before.
bool IniEditor::removeSection(std::string_view section) {
    if (hasLineBreak(section))
        return editWhole([&](const IniDocument& d) { return d.withoutSection(section); });
    Part* part = find(section);
    if (!part)
        return false;
    // Without its header this text cannot remain a part, since every part after the first begins
    // with one.
    const std::string rest = part->document->withoutSection(section).value_or(std::string());
    // find() returned the front of this list, so erasing the front removes this part; the next
    // section of the same name then becomes the one found. An emptied list is dropped because
    // find() calls front() unchecked.
    std::vector<Part*>& named = m_byName[part->name];
    named.erase(named.begin());
    if (named.empty())
        m_byName.erase(part->name);
    // The index, the name and the counts are all taken while the part still exists; the erase
    // below destroys it.
    const std::size_t index = indexOf(part);
    count(*part->document, -1);
    m_parts.erase(m_parts.begin() + std::ptrdiff_t(index));
    // A named part's index is at least 1, so a part before it always exists. Going through
    // replace() updates the totals for the added text.
    if (!rest.empty())
        replace(index - 1, m_parts[index - 1]->document->bytes() + rest);
    return true;
}

// The parts in order are the file, byte for byte, and m_size is their exact total, so one
// allocation is enough.
std::string IniEditor::text() const {
    std::string out;
    out.reserve(m_size);
    for (const auto& part : m_parts)
        out.append(part->document->bytes());
    return out;
}

} // namespace qxbar
