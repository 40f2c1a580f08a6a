// Randomized comparisons of batched edits with single ones: the editor against whole-text
// reparses, and ProfileBatch files against files written one call at a time.
#include "platform/ini/ini_document.h"
#include "platform/ini/profile.h"
#include "test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace qxbar;

namespace {

// Lines that make the parser's cases meet: duplicate sections and keys, names in other letter
// case, a key that starts with '[' (a value with ']' makes it a header), comments, bare lines.
const char* const kLines[] = {
    "[a]",     "[ A ]", "[b]", "[]",   "[a", "[x]y", "k=1",  " K = v ", "j=", "=v",  "k=2",
    "q=\"x\"", "bare",  ";c",  ";k=1", "",   "  ",   "[k=v", "#h=1",    "\t", "[c]", "j = 'y'"};
const char* const kEndings[] = {"\r\n", "\n", "\r"};
// Some names match a header of kLines only after folding case or trimming blanks; "new" is opened
// by no line there, so setting a key in it has to append a section.
const char* const kSections[] = {"a", "A", " a ", "b", "c", "new", "", "[k", "a]b", "x]y"};
// A line written for ";c" or "x=y" does not read back under that name: the first becomes a
// comment, the second splits at its first '=' into key x.
const char* const kKeys[] = {"k", "K", "j", "", "[k", "q", ";c", "x=y", "new", " j "};
const char* const kValues[] = {"1", "v", "", "x]", "\"q\"", "  sp  ", "a=b", "]", "2"};

// The array comes by reference so that N is deduced; the distribution includes both ends, hence N
// - 1. The result refers into the array and lives as long as it does.
template <class T, std::size_t N> const T& pick(std::mt19937& random, const T (&items)[N]) {
    return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Draws 0 to 99, so percent 0 is never true and 100 always is.
bool chance(std::mt19937& random, int percent) {
    return std::uniform_int_distribution<int>(0, 99)(random) < percent;
}

// A small INI text: mixed line endings, sometimes a byte order mark, a trailing NUL, a last line
// without ending.
std::string randomText(std::mt19937& random) {
    std::string text = chance(random, 10) ? "\xEF\xBB\xBF" : "";
    const int lines = std::uniform_int_distribution<int>(0, 9)(random);
    const char* usual = pick(random, kEndings);
    for (int i = 0; i < lines; ++i) {
        text += pick(random, kLines);
        // The first draw is made for the last line alone; the others need an ending, or two picks
        // would run together into one line.
        if (i + 1 < lines || chance(random, 70))
            text += chance(random, 70) ? usual : pick(random, kEndings);
    }
    // push_back, since appending the literal "\0" would stop at its NUL and add nothing.
    if (chance(random, 5))
        text.push_back('\0');
    return text;
}

// One WritePrivateProfileString call: a null key deletes the section, a null value the key.
struct Op {
    std::string section;
    std::optional<std::string> key, value;
};

// Of ten kinds one deletes a section, two delete a key and seven set a value. A section delete
// keeps its random value, which the call has to ignore.
Op randomOp(std::mt19937& random) {
    Op op{pick(random, kSections), std::string(pick(random, kKeys)),
          std::string(pick(random, kValues))};
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    if (kind == 0)
        op.key.reset();
    else if (kind <= 2)
        op.value.reset();
    return op;
}

std::string shown(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\0')
            out += "\\0";
        else
            out.push_back(c);
    }
    return out;
}

// (null) stands without quotes, so a missing key or value differs in the message from an empty
// one.
std::string describe(const std::string& before, const std::vector<Op>& ops) {
    std::ostringstream out;
    out << "text \"" << shown(before) << "\"";
    for (const Op& op : ops)
        out << "\n  [" << shown(op.section) << "] "
            << (op.key ? "\"" + shown(*op.key) + "\"" : "(null)") << " = "
            << (op.value ? "\"" + shown(*op.value) + "\"" : "(null)");
    return out.str();
}

// What a reader sees of a text: every lookup the profile functions make.
std::string readings(const auto& document) {
    // The auto parameter lets the editor and a fresh document go through the same lookups, so
    // their results compare as plain strings.
    std::ostringstream out;
    out << "eol " << shown(document.lineEnding()) << "; sections";
    for (std::string_view name : document.sectionNames())
        out << " [" << name << "]";
    for (const char* section : kSections) {
        out << "\n" << section << (document.hasSection(section) ? ":" : " (none):");
        for (std::string_view key : document.keyNames(section))
            out << " " << key;
        // A key with an empty value prints as {k=} and an absent one as nothing, so the two stay
        // apart.
        for (const char* key : kKeys)
            if (const std::optional<std::string_view> value = document.value(section, key))
                out << " {" << key << "=" << *value << "}";
    }
    return out.str();
}

// Runs each edit twice: on one editor that lives through the whole round, and as a whole-text edit
// of a document parsed anew from the running text. State the editor carries wrongly from one edit
// to the next then shows up as a difference in return value, text or lookups.
TEST(IniEditorTest, EditsLeaveTheTextAndLookupsOfWholeTextEdits) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 4000; ++round) {
        const std::string before = randomText(random);
        std::vector<Op> ops;
        std::string text = before;
        IniEditor editor{IniDocument(before)};
        const int count = std::uniform_int_distribution<int>(1, 12)(random);
        for (int i = 0; i < count; ++i) {
            Op op = randomOp(random);
            // A line break in a name or value takes the editor's whole-text way.
            if (op.value && chance(random, 2))
                op.value = "v\r\n[z]";
            ops.push_back(op);
            const IniDocument reference(text);
            // The key is tested before the value because a null key means the section, whatever
            // the value. No result means nothing changed, and the editor must then return false.
            const std::optional<std::string> expected =
                !op.key     ? reference.withoutSection(op.section)
                : !op.value ? reference.withoutKey(op.section, *op.key)
                            : reference.withValue(op.section, *op.key, *op.value);
            const bool changed = !op.key     ? editor.removeSection(op.section)
                                 : !op.value ? editor.removeKey(op.section, *op.key)
                                             : editor.setValue(op.section, *op.key, *op.value);
            if (expected)
                text = *expected;
            ASSERT_EQ(changed, expected.has_value()) << describe(before, ops);
            ASSERT_EQ(shown(editor.text()), shown(text)) << describe(before, ops);
            ASSERT_EQ(readings(editor), readings(IniDocument(text))) << describe(before, ops);
        }
    }
}

class ProfileBatchTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const {
        return m_home.file(QString::fromStdString(name)).toStdString();
    }

    qxtest::TempHome m_home;
};

// What the program reads back after a write: the key, the section's keys, all sections.
std::vector<std::string> readBack(const Op& op, const std::string& file) {
    std::vector<std::string> seen;
    char buffer[512];
    // A section delete has no key; asking for k reads a value, where a null key would only repeat
    // the list read below.
    const char* key = op.key ? op.key->c_str() : "k";
    int n = GetPrivateProfileStringA(op.section.c_str(), key, "(none)", buffer, 512, file.c_str());
    // Built from the count, not as a C string: the lists hold NULs between names, and the first
    // would end the string.
    seen.emplace_back(buffer, std::size_t(n));
    n = GetPrivateProfileStringA(op.section.c_str(), nullptr, "(none)", buffer, 512, file.c_str());
    seen.emplace_back(buffer, std::size_t(n));
    n = GetPrivateProfileStringA(nullptr, nullptr, "(none)", buffer, 512, file.c_str());
    seen.emplace_back(buffer, std::size_t(n));
    return seen;
}

// Tells a missing file from an empty one, which the hand-written cases below depend on.
std::optional<std::string> fileBytes(const std::string& file) {
    if (!QFile::exists(QString::fromStdString(file)))
        return std::nullopt;
    return qxtest::readFile(QString::fromStdString(file)).toStdString();
}

TEST_F(ProfileBatchTest, ABatchLeavesTheFileAndReadsOfSingleWrites) {
    struct Case {
        std::optional<std::string> before; // nullopt: no file
        std::vector<Op> ops;
        std::string single, batched;
    };
    // A file the writes create and then empty again stays, empty.
    std::vector<Case> cases = {
        {std::nullopt, {{"s", "k", "v"}, {"s", std::nullopt, std::nullopt}}, {}, {}},
        {std::nullopt,
         {{"s", "k", "v"}, {"s", "k", std::nullopt}, {"s", std::nullopt, "x"}},
         {},
         {}},
    };
    const std::size_t fixed = cases.size();
    // Resizing adds 250 cases with no text and no ops; the index tests below let only these be
    // filled at random, while the hand-written ones keep their ops and start without a file.
    cases.resize(fixed + 250);
    std::mt19937 random(77031);
    // All files first: a write waits for a file changed a moment ago to settle.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        if (i >= fixed && !chance(random, 15))
            c.before = randomText(random);
        const int count = std::uniform_int_distribution<int>(1, 8)(random);
        for (int n = 0; i >= fixed && n < count; ++n)
            c.ops.push_back(randomOp(random));
        c.single = path("single" + std::to_string(i) + ".ini");
        c.batched = path("batched" + std::to_string(i) + ".ini");
        if (c.before) {
            // The size is passed along so that a NUL in the text reaches the file.
            const QByteArray bytes(c.before->data(), qsizetype(c.before->size()));
            qxtest::writeFile(QString::fromStdString(c.single), bytes);
            qxtest::writeFile(QString::fromStdString(c.batched), bytes);
        }
    }
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> singleReads, batchReads;
        for (const Op& op : c.ops) {
            ASSERT_TRUE(WritePrivateProfileStringA(
                op.section.c_str(), op.key ? op.key->c_str() : nullptr,
                op.value ? op.value->c_str() : nullptr, c.single.c_str()));
            singleReads.push_back(readBack(op, c.single));
        }
        {
            // The writes below are the same calls as above; the batch takes them because it is
            // alive and names the same path.
            ProfileBatch batch(QString::fromStdString(c.batched));
            for (const Op& op : c.ops) {
                ASSERT_TRUE(WritePrivateProfileStringA(
                    op.section.c_str(), op.key ? op.key->c_str() : nullptr,
                    op.value ? op.value->c_str() : nullptr, c.batched.c_str()));
                // Read before the commit: the batch's pending edits have to be visible already.
                batchReads.push_back(readBack(op, c.batched));
            }
            ASSERT_TRUE(batch.commit().ok);
        }
        const std::string what = describe(c.before.value_or("(no file)"), c.ops);
        ASSERT_EQ(batchReads, singleReads) << what;
        const std::optional<std::string> single = fileBytes(c.single);
        const std::optional<std::string> batched = fileBytes(c.batched);
        // Existence first, so that batched holds a value when it is dereferenced below.
        ASSERT_EQ(batched.has_value(), single.has_value()) << what;
        if (single) {
            ASSERT_EQ(shown(*batched), shown(*single)) << what;
        }
    }
}

} // namespace
