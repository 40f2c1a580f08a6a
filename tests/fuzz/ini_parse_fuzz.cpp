// libFuzzer target for the INI parser: arbitrary bytes, then lookups and edits whose results must
// hold up, and a run of edits made by the editor and by whole-text reparses alike.
//
// The parser's source is compiled into this file so that it carries the fuzzer's
// coverage instrumentation (the core library is built without it); nothing else
// of the library defines these symbols, so the library's copy is never linked.
#include "platform/ini/ini_document.cpp"

#include <cstdint>
#include <string>

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// Letters only, so that a written name or value reads back unchanged.
std::string letters(const uint8_t* data, std::size_t size, std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t i = from; i < from + count && i < size; ++i)
        out.push_back(char('a' + data[i] % 26));
    return out.empty() ? std::string("x") : out;
}

std::size_t commonPrefix(std::string_view a, std::string_view b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

std::size_t commonSuffix(std::string_view a, std::string_view b, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

// Names and values that turn lines into headers, comments or keys of other names.
const char* const kNames[] = {"a", "A", " a ", "", "[k", "a]b", "k", ";c", "x=y", "]", "v"};

// The bytes from `from` on, three a call, drive edits; the editor must leave the text and answer
// the lookups that reparsing the whole text after each edit gives.
void checkEditor(const qxbar::IniDocument& document, const uint8_t* data, std::size_t size,
                 std::size_t from) {
    qxbar::IniEditor editor(document);
    std::string text = document.bytes();
    const std::size_t names = sizeof kNames / sizeof *kNames;
    for (std::size_t i = from; i + 2 < size && i < from + 48; i += 3) {
        const std::string_view section = kNames[data[i] % names];
        const std::string_view key = kNames[data[i + 1] % names];
        const std::string_view value = kNames[data[i + 2] % names];
        const qxbar::IniDocument reference(std::span<const char>(text.data(), text.size()));
        std::optional<std::string> expected;
        bool changed;
        switch (data[i] / names % 4) {
        case 0:
            expected = reference.withoutSection(section);
            changed = editor.removeSection(section);
            break;
        case 1:
            expected = reference.withoutKey(section, key);
            changed = editor.removeKey(section, key);
            break;
        default:
            expected = reference.withValue(section, key, value);
            changed = editor.setValue(section, key, value);
        }
        check(changed == expected.has_value());
        if (expected)
            text = *expected;
        check(editor.text() == text);
        const qxbar::IniDocument after(std::span<const char>(text.data(), text.size()));
        check(editor.lineEnding() == after.lineEnding());
        check(editor.sectionNames() == after.sectionNames());
        check(editor.hasSection(section) == after.hasSection(section));
        check(editor.keyNames(section) == after.keyNames(section));
        check(editor.value(section, key) == after.value(section, key));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    const qxbar::IniDocument document(bytes);
    check(document.bytes().size() == size);

    // Every listed name is found again.
    const std::vector<std::string_view> sections = document.sectionNames();
    for (std::string_view section : sections) {
        check(document.hasSection(section));
        for (std::string_view key : document.keyNames(section))
            check(document.value(section, key).has_value());
    }
    const std::string_view eol = document.lineEnding();
    check(eol == "\r\n" || eol == "\n" || eol == "\r");

    // Edit an existing section or key when the input picks one, else a new one.
    const uint8_t choice = size > 0 ? data[0] : 0;
    std::string section = letters(data, size, 1, 3);
    if ((choice & 1) && !sections.empty())
        section = std::string(sections[choice % sections.size()]);
    std::string key = letters(data, size, 4, 3);
    const std::vector<std::string_view> keys = document.keyNames(section);
    if ((choice & 2) && !keys.empty())
        key = std::string(keys[(choice >> 2) % keys.size()]);
    const std::string value = letters(data, size, 7, 4);

    const std::optional<std::string_view> old = document.value(section, key);
    const bool existed = old.has_value();
    if (const std::optional<std::string> written = document.withValue(section, key, value)) {
        const qxbar::IniDocument after(std::span<const char>(written->data(), written->size()));
        check(after.value(section, key) == std::optional<std::string_view>(value));
        if (!existed) {
            // A new line was inserted: every old byte is still there, around it.
            check(written->size() > size);
            const std::size_t prefix = commonPrefix(document.bytes(), *written);
            check(prefix + commonSuffix(document.bytes(), *written, size - prefix) == size);
        } else {
            // Replaced in place: the new value stands where the old one stood (with its
            // enclosing quotes), every other byte as it was.
            check(old->data() >= document.bytes().data() &&
                  old->data() + old->size() <= document.bytes().data() + size);
            std::size_t start = std::size_t(old->data() - document.bytes().data());
            std::size_t length = old->size();
            if (start > 0 && (bytes[start - 1] == '"' || bytes[start - 1] == '\'')) {
                --start;
                length += 2;
            }
            check(*written == document.bytes().substr(0, start) + value +
                                  document.bytes().substr(start + length));
        }
    } else {
        check(document.value(section, key) == std::optional<std::string_view>(value));
    }
    if (const std::optional<std::string> removed = document.withoutKey(section, key))
        check(existed && removed->size() < size);
    if (const std::optional<std::string> removed = document.withoutSection(section)) {
        check(removed->size() < size);
        const qxbar::IniDocument after(std::span<const char>(removed->data(), removed->size()));
        (void)after.sectionNames();
    }
    checkEditor(document, data, size, 11);
    return 0;
}
