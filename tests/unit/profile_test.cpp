// Tests of the profile functions: Windows read rules, counts and lists, byte-keeping writes,
// atomicity, cache, bad files.
#include "platform/ini/profile.h"
#include "profile_fixture.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace qxbar;
using qxtest::statOf;
using namespace std::string_view_literals;

namespace {

// Fills a buffer before the call. It is neither NUL nor a byte of an expected result, so a write
// past the result, even a stray terminator, shows up in holds().
constexpr char kSentinel = '\xA5';

// Sanitizer builds spend most of a read in their allocator: timings there say nothing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
// Clang reports the sanitizer through __has_feature. The call sits in its own branch because a
// compiler without it could not compile the line.
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// Keeps printable ASCII and turns other bytes into \xNN. The backslash is escaped as well, so text
// that contains the four characters \x0A cannot be mistaken for a line feed.
std::string escaped(std::string_view bytes) {
    std::string out;
    for (const char byte : bytes) {
        // Where plain char is signed, 0xEF would be negative: it would fail the range test rightly
        // but print as FFFFFFEF.
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out.push_back(byte);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// The read cases spell each line end as '\n'; this puts eol in its place, so "[s]\nk=v\n" becomes
// "[s]\r\nk=v\r\n" for CRLF. Other bytes, NULs included, are copied.
std::string withLineEnding(std::string_view text, std::string_view eol) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out.append(eol);
        else
            out.push_back(c);
    }
    return out;
}

// What one read left behind: bytes is the whole allocation with its slack, count the function's
// return value.
struct Buffer {
    std::vector<char> bytes;
    int count = 0;
};

// Reads into a buffer of size bytes followed by slack, all pre-filled with the sentinel.
Buffer readA(const char* section, const char* key, const char* def, int size,
             const std::string& file) {
    Buffer b;
    // A negative size is clamped for the allocation only: for -5 the vector has 16 bytes, while
    // the call still receives -5 and must leave them all alone.
    b.bytes.assign(std::size_t(std::max(size, 0)) + 16, kSentinel);
    b.count = GetPrivateProfileStringA(section, key, def, b.bytes.data(), size, file.c_str());
    return b;
}

// The buffer starts with written and every later byte still holds the sentinel.
::testing::AssertionResult holds(const Buffer& b, std::string_view written) {
    // The min keeps the view inside the vector when more is expected than it holds; the lengths
    // then differ and the comparison fails.
    const std::string_view start(b.bytes.data(), std::min(written.size(), b.bytes.size()));
    if (start != written)
        return ::testing::AssertionFailure()
               << "buffer \"" << escaped(start) << "\", expected \"" << escaped(written) << "\"";
    // Runs to the end of the slack, so it catches a write beyond size as well as one between the
    // result and size.
    for (std::size_t i = written.size(); i < b.bytes.size(); ++i)
        if (b.bytes[i] != kSentinel)
            return ::testing::AssertionFailure() << "byte " << i << " written past the result";
    return ::testing::AssertionSuccess();
}

using ProfileTest = qxtest::ProfileFixture;

// One read and its result. text is a string_view so that it can contain a NUL, and def may be
// null, which reads as an empty default.
struct ReadCase {
    std::string_view text;
    const char* section;
    const char* key;
    const char* def;
    std::string_view expected;
};

// Rules that are easy to miss: the first matching section alone is searched, so b in a second [S]
// gives the default. One pair of equal quotes is stripped, so ""x"" reads as "x" with quotes,
// while 'a" keeps both marks. A default loses its trailing blanks but not its leading ones, and a
// line without '=' is no key.
const ReadCase kReads[] = {
    {"[section1]\nname1=val1\n", "SECTION1", "NaMe1", "dflt", "val1"},
    {"[s]\nk=v", "s", "k", "dflt", "v"},
    {"[s]\nk=v\n\0"sv, "s", "k", "dflt", "v"},
    {"[s]\nk=v\0"sv, "s", "k", "dflt", "v"},
    {"[s]\nk=v\x1a", "s", "k", "dflt", "v"},
    {"\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "dflt", "v"},
    {"[ section1 ]\nk=v\n", "section1", "k", "dflt", "v"},
    {"[s]\n  k  =  v  \n", " s ", "  k ", "dflt", "v"},
    {"[s]\n\tk\t=\tv w\t\n", "s", "k", "dflt", "v w"},
    {"[s]\nk=a=b\n", "s", "k", "dflt", "a=b"},
    {"[s]\nk=diet   ;gag\n", "s", "k", "dflt", "diet   ;gag"},
    {"[s]\n;c=1\n", "s", ";c", "dflt", "dflt"},
    {"[s]\n  ;c=1\n", "s", ";c", "dflt", "dflt"},
    {"[s]\n#c=1\n", "s", "#c", "dflt", "1"},
    {"[s]\nk=1\nK=2\n", "s", "k", "dflt", "1"},
    {"[s]\na=1\n[t]\n[S]\nb=2\n", "s", "b", "dflt", "dflt"},
    {"[s]\na=1\n[t]\n[S]\nb=2\n", "S", "a", "dflt", "1"},
    {"[s]\nname3\n", "s", "name3", "dflt", "dflt"},
    {"[s]\nk=\n", "s", "k", "dflt", ""},
    {"[s]\n=v\n", "s", "", "dflt", "v"},
    {"[s]\n[abc\nk=v\n", "s", "k", "dflt", "v"},
    {"[s]\n[abc\nk=v\n", "abc", "k", "dflt", "dflt"},
    {"[s]\n[abc=1\n", "s", "[abc", "dflt", "1"},
    {"k=v\n[s]\n", "", "k", "dflt", "dflt"},
    {"[]\nk=v\n", "", "k", "dflt", "v"},
    {"[a]b]\nk=v\n", "a]b", "k", "dflt", "v"},
    {"[sec] junk\nk=v\n", "sec", "k", "dflt", "v"},
    {"[s]\n\xC3\x84=1\n", "s", "\xC3\xA4", "dflt", "dflt"}, // only ASCII letters fold
    {"[s]\nk=v\n", "x", "k", "default  ", "default"},
    {"[s]\n", "s", "k", "  dflt \t", "  dflt"},
    {"[s]\n", "s", "k", nullptr, ""},
    {"[s]\nk=\"val2\"\n", "s", "k", "dflt", "val2"},
    {"[s]\nk=\" string\"\n", "s", "k", "dflt", " string"},
    {"[s]\nk=\"\"x\"\"\n", "s", "k", "dflt", "\"x\""},
    {"[s]\nk='a'\n", "s", "k", "dflt", "a"},
    {"[s]\nk=\"\"\n", "s", "k", "dflt", ""},
    {"[s]\nk=  \"  q  \"  \n", "s", "k", "dflt", "  q  "},
    {"[s]\nk=\"abc\n", "s", "k", "dflt", "\"abc"},
    {"[s]\nk=a\"b\"\n", "s", "k", "dflt", "a\"b\""},
    {"[s]\nk=\"\n", "s", "k", "dflt", "\""},
    {"[s]\nk='a\"\n", "s", "k", "dflt", "'a\""},
};

TEST_F(ProfileTest, ReadsFollowWindowsRulesWithEveryLineEnding) {
    for (std::string_view eol : {"\r\n"sv, "\n"sv, "\r"sv}) {
        for (const ReadCase& c : kReads) {
            const std::string text = withLineEnding(c.text, eol);
            SCOPED_TRACE("file \"" + escaped(text) + "\" section \"" + c.section + "\" key \"" +
                         c.key + "\"");
            // Each case overwrites the same file, so a read that trusted a stale cached text would
            // give the previous case's value.
            const std::string file = put("read.ini", text);
            const Buffer b = readA(c.section, c.key, c.def, 64, file);
            EXPECT_EQ(b.count, int(c.expected.size()));
            // The count leaves out the terminator, but the buffer must hold it, hence the added
            // NUL.
            EXPECT_TRUE(holds(b, std::string(c.expected) + '\0'));
        }
    }
}

// A file that cannot be found is no error for a reader: strings, lists and numbers all fall back
// to the caller's default.
TEST_F(ProfileTest, MissingFileOrDirectoryGivesDefault) {
    for (const std::string& file : {path("none.ini"), path("no/such/dir/x.ini"), std::string()}) {
        SCOPED_TRACE(file);
        const Buffer b = readA("s", "k", "default  ", 64, file);
        // The default has nine characters; its two trailing blanks are cut before it is counted.
        EXPECT_EQ(b.count, 7);
        EXPECT_TRUE(holds(b, "default\0"sv));
        // A list request that falls back to the default ends with a single NUL, not with the two
        // that close a list.
        EXPECT_TRUE(holds(readA("s", nullptr, "d", 64, file), "d\0"sv));
        EXPECT_EQ(GetPrivateProfileIntA("s", "k", 42, file.c_str()), 42);
    }
}

// One read with a given buffer size. A null key asks for the key list of the section, a null
// section for the list of sections.
struct SizeCase {
    const char* section;
    const char* key;
    const char* def;
    int size;
    std::string_view written; // every byte the call may touch
    int count;
};

// A value gets size - 1 bytes and a NUL: size 10 returns 9. A list keeps two bytes for its closing
// NULs. The full one for section1 takes 19 bytes and returns 18, counting each name's own NUL;
// size 18 cuts name4 to name and returns 16. Nameless keys, comments and lines without '=' are not
// listed, keys that differ in case are both listed, and a null section ignores the key.
const SizeCase kSizes[] = {
    {"s", "k", "d", 11, "0123456789\0"sv, 10},
    {"s", "k", "d", 10, "012345678\0"sv, 9},
    {"s", "k", "d", 2, "0\0"sv, 1},
    {"s", "k", "d", 1, "\0"sv, 0},
    {"s", "k", "d", 0, ""sv, 0},
    {"s", "k", "d", -5, ""sv, 0},
    {"s", "missing", "abcdef", 4, "abc\0"sv, 3},
    {"section1", nullptr, "d", 64, "name1\0name2\0name4\0\0"sv, 18},
    {"section1", nullptr, "d", 19, "name1\0name2\0name4\0\0"sv, 18},
    {"section1", nullptr, "d", 18, "name1\0name2\0name\0\0"sv, 16},
    {"section1", nullptr, "d", 16, "name1\0name2\0na\0\0"sv, 14},
    {"section1", nullptr, "d", 14, "name1\0name2\0\0\0"sv, 12},
    {"section1", nullptr, "d", 2, "\0\0"sv, 0},
    {"section1", nullptr, "d", 1, "\0"sv, 0},
    {"section1", nullptr, "d", 0, ""sv, 0},
    {"dup", nullptr, "d", 64, "k\0K\0\0"sv, 4},
    {"empty", nullptr, "d", 64, "\0"sv, 0},
    {"nosuch", nullptr, "dflt ", 64, "dflt\0"sv, 4},
    {nullptr, nullptr, "d", 64, "s\0section1\0dup\0empty\0\0"sv, 21},
    {nullptr, "k", "d", 64, "s\0section1\0dup\0empty\0\0"sv, 21},
};

TEST_F(ProfileTest, CountsTruncationAndListsStayInsideTheBuffer) {
    const std::string file =
        put("sizes.ini", "[s]\nk=0123456789\n"
                         "[section1]\nname1=val1\nname2=\n;c=1\nname3\nname4=x\n"
                         "[dup]\nk=1\n=2\nK=3\n"
                         "[empty]\n; nothing\n");
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(std::string("section ") + (c.section ? c.section : "(null)") + " key " +
                     (c.key ? c.key : "(null)") + " size " + std::to_string(c.size));
        const Buffer b = readA(c.section, c.key, c.def, c.size, file);
        EXPECT_EQ(b.count, c.count);
        EXPECT_TRUE(holds(b, c.written));
    }
    // With no buffer the size is not believed: nothing is written and the count is 0.
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "d", nullptr, 10, file.c_str()), 0);
}

struct IntCase {
    const char* value; // nullptr: no such key
    int def;
    int expected;
};

// Digits are read up to the first other character and wrap at 32 bits: 4294967297 is 2^32 + 1 and
// gives 1, 2147483648 gives INT_MIN. A value that starts with no digit, such as B12, gives 0; the
// default is for a missing key or an empty value.
const IntCase kInts[] = {
    {"102abc", 5, 102},     {"42A9", 5, 42},
    {"-1", 5, -1},          {"4294967297", 5, 1},
    {"B12", 5, 0},          {"", 5, 5},
    {nullptr, 5, 5},        {"+7", 5, 7},
    {"\"12\"", 5, 12},      {"2147483648", 5, INT_MIN},
    {"-4294967297", 5, -1}, {"  9  ", 5, 9},
    {"0x1F", 5, 0},         {"-", 5, 0},
    {"007", 5, 7},          {"4294967295", 5, -1},
};

TEST_F(ProfileTest, IntTakesLeadingDigitsAndWraps) {
    for (const IntCase& c : kInts) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        // A null value leaves the key line out altogether, which is a different case from k= with
        // nothing after it.
        const std::string file =
            put("int.ini", c.value ? "[s]\r\nk=" + std::string(c.value) + "\r\n" : "[s]\r\n");
        EXPECT_EQ(GetPrivateProfileIntA("s", "k", c.def, file.c_str()), c.expected);
        // The same number through the QString variant, with section and key in the other letter
        // case.
        EXPECT_EQ(GetPrivateProfileInt("S", "K", c.def, q(file)), c.expected);
    }
    const std::string file = put("int.ini", "[s]\r\nk=3\r\n");
    // Three ways to find no key: no file, no such section, and a null section, which for strings
    // would mean a list.
    EXPECT_EQ(GetPrivateProfileIntA("s", "k", 9, path("none.ini").c_str()), 9);
    EXPECT_EQ(GetPrivateProfileIntA("t", "k", 9, file.c_str()), 9);
    EXPECT_EQ(GetPrivateProfileIntA(nullptr, "k", 9, file.c_str()), 9);
}

// The adapter counts sizes in code points where the byte functions count bytes, and passes a null
// QString on as a null pointer, so that lists and deletes work through it too.
TEST_F(ProfileTest, QStringAdapterCountsCodePointsAndMapsNull) {
    // The literals are split after \xA4 and \xB6 because a hex escape takes in all hex digits that
    // follow: a 1 or 2 written next to it would become part of the byte.
    const std::string file =
        put("u.ini", "[s]\r\nk=\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80x\r\n"
                     "[section1]\r\nname1=a\r\nname2=b\r\nname4=c\r\n"
                     "[u]\r\n\xC3\xA4"
                     "1=x\r\n\xC3\xB6"
                     "2=y\r\n");
    const QString all = QStringLiteral(u"äöü€😀x");
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", 250, q(file)), all);
    // The value is six code points, but 14 bytes of UTF-8 and seven UTF-16 units, as the emoji
    // takes two. Size 7 holds it whole with the terminator; a count in units would already lose
    // the x.
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", 7, q(file)), all);
    // Five code points fit beside the terminator, so the x goes and the emoji stays in one piece.
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", 6, q(file)), QStringLiteral(u"äöü€😀"));
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", 5, q(file)), QStringLiteral(u"äöü€"));
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", 0, q(file)), QString());

    // The QString keeps the NULs, the one after the last name included; the extra NUL that closes
    // the list is left out, hence 18.
    EXPECT_EQ(GetPrivateProfileString("section1", QString(), "", 250, q(file)),
              QString::fromLatin1("name1\0name2\0name4\0", 18));
    EXPECT_EQ(GetPrivateProfileString("section1", QString(), "", 16, q(file)),
              QString::fromLatin1("name1\0name2\0na", 14));
    // Seven code points with the extra NUL, but ten bytes: the cut counts code points.
    EXPECT_EQ(GetPrivateProfileString("u", QString(), "", 7, q(file)),
              QString::fromUtf8("\xC3\xA4"
                                "1\0\xC3\xB6"
                                "2\0",
                                8));
    // Size 6 leaves four code points beside the two closing NULs: ä, 1, NUL and ö. The 6 passed to
    // fromUtf8 is their length in bytes.
    EXPECT_EQ(GetPrivateProfileString("u", QString(), "", 6, q(file)),
              QString::fromUtf8("\xC3\xA4"
                                "1\0\xC3\xB6",
                                6));

    // A null default reads as an empty one; Qt's == treats a null and an empty QString as equal.
    EXPECT_EQ(GetPrivateProfileString("s", "none", QString(), 250, q(file)), QString(""));
    EXPECT_EQ(GetPrivateProfileString("s", "none", "x  ", 250, q(file)), QString("x"));

    EXPECT_TRUE(WritePrivateProfileString("s", "new", QStringLiteral(u"värde"), q(file)));
    EXPECT_NE(contents(file).find("new=v\xC3\xA4rde\r\n"), std::string::npos);
    EXPECT_EQ(GetPrivateProfileString("s", "NEW", "", 250, q(file)), QStringLiteral(u"värde"));
    // A null value deletes the key and a null key the section, as in the byte functions; a null
    // section is refused.
    EXPECT_TRUE(WritePrivateProfileString("s", "new", QString(), q(file)));
    EXPECT_EQ(contents(file).find("new="), std::string::npos);
    EXPECT_TRUE(WritePrivateProfileString("section1", QString(), QString(), q(file)));
    EXPECT_EQ(contents(file).find("name1"), std::string::npos);
    EXPECT_FALSE(WritePrivateProfileString(QString(), "k", "v", q(file)));
}

// Follows the directory through its sources: QXBAR_WINDOWS_DIR first, then qxbar/windows below
// XDG_CONFIG_HOME, then the same below .config in the home directory. The second half resolves
// file names inside it.
TEST_F(ProfileTest, WindowsDirectoryAndWinIni) {
    const QString windows = m_home.file("config/qxbar/windows");
    EXPECT_EQ(GetWindowsDirectory(), windows);
    // The two trailing slashes must not come back in the result, or paths joined to it would hold
    // double ones.
    qputenv("QXBAR_WINDOWS_DIR", (m_home.file("other") + "//").toUtf8());
    EXPECT_EQ(GetWindowsDirectory(), m_home.file("other"));
    qunsetenv("QXBAR_WINDOWS_DIR");
    qputenv("XDG_CONFIG_HOME", m_home.file("xdg").toUtf8());
    EXPECT_EQ(GetWindowsDirectory(), m_home.file("xdg/qxbar/windows"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetWindowsDirectory(), m_home.path() + "/.config/qxbar/windows");

    // Set again for the rest of the test, since the checks above removed both variables and the
    // bare names below have to resolve here.
    qputenv("QXBAR_WINDOWS_DIR", windows.toUtf8());
    // No such file exists yet, so the name comes back as it was asked for. Once WIN.INI is there,
    // the same call returns the spelling on disk.
    EXPECT_EQ(WindowsIniPath("win.ini"), windows + "/win.ini");
    EXPECT_EQ(GetProfileString("windows", "load", "none", 250), QString("none"));
    qxtest::writeFile(windows + "/WIN.INI", "[windows]\r\nload=clock.exe calc.exe\r\n");
    qxtest::writeFile(windows + "/System.Ini", "[boot]\r\nshell=progman.exe\r\n");
    EXPECT_EQ(WindowsIniPath("win.ini"), windows + "/WIN.INI");
    EXPECT_EQ(WindowsIniPath("SYSTEM.INI"), windows + "/System.Ini");
    EXPECT_EQ(GetProfileString("Windows", "LOAD", "", 250), QString("clock.exe calc.exe"));
    EXPECT_EQ(GetProfileString("windows", "load", "", 6), QString("clock"));
    // A bare file name means a file of the Windows directory; a null one, WIN.INI.
    EXPECT_TRUE(holds(readA("boot", "shell", "", 64, "system.ini"), "progman.exe\0"sv));
    EXPECT_TRUE(holds(readA("windows", "load", "", 64, std::string()), "\0"sv));
    char buffer[64];
    // A null file name reads WIN.INI, and the 18 is the length of "clock.exe calc.exe".
    EXPECT_EQ(GetPrivateProfileStringA("windows", "load", "", buffer, 64, nullptr), 18);
    // The write has to find System.Ini in spite of the letter case and change it, not put a second
    // file beside it.
    EXPECT_TRUE(WritePrivateProfileStringA("boot", "shell", "qxbar", "SYSTEM.INI"));
    EXPECT_EQ(qxtest::readFile(windows + "/System.Ini"), QByteArray("[boot]\r\nshell=qxbar\r\n"));
}

// One write with the file's bytes before and after. result stays true for a write that finds
// nothing to change; the refused ones at the end of the table set it to false.
struct WriteCase {
    std::string_view before;
    const char* section;
    const char* key;
    const char* value;
    std::string_view after;
    bool result = true;
};

// The dominant ending is found by counting: the file with three LF and one CRLF gets LF, and one
// with no line ending gets CRLF. Deleting a section takes its blank lines along, but a comment
// right above the next header belongs to that header and stays. Replacing a value takes all text
// after the '=' up to the trailing blanks, so "1 ; x" becomes "2".
const WriteCase kWrites[] = {
    // New keys go after the section's last entry, in the file's dominant line ending.
    {"[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n\r\n[b]\r\ny=2\r\n"},
    {"[a]\r\nx=1\r\n; about b\r\n[b]\r\n", "a", "k", "v",
     "[a]\r\nx=1\r\nk=v\r\n; about b\r\n[b]\r\n"},
    {"[a]\r\n[b]\r\n", "A", "k", "v", "[a]\r\nk=v\r\n[b]\r\n"},
    {"[a]\nx=1\n[b]\r\ny=1\n", "b", "k", "v", "[a]\nx=1\n[b]\r\ny=1\nk=v\n"},
    {"[a]\rx=1\r", "b", "k", "v", "[a]\rx=1\r[b]\rk=v\r"},
    {"[a]\nx=1", "a", "k", "v", "[a]\nx=1\nk=v\n"},
    {"[a]", "a", "k", "v", "[a]\r\nk=v\r\n"},
    // New sections at the end, no blank line added.
    {"; top\r\n[a]\r\nx=1\r\n", "c", "k", "v", "; top\r\n[a]\r\nx=1\r\n[c]\r\nk=v\r\n"},
    {"[a]\nx=1", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n"},
    {"", "s", "k", "v", "[s]\r\nk=v\r\n"},
    {"[s]\n", "  t ", " k ", " v", "[s]\n[t]\nk= v\n"},
    // Only the value of the first matching key changes, spelling and spacing stay.
    {"[A]\n  Key  =  old   \nkey=2\n", "a", "KEY", "new", "[A]\n  Key  =  new   \nkey=2\n"},
    {"[s]\nk=\"a b\"\n", "s", "k", "c", "[s]\nk=c\n"},
    {"[s]\nk =   \n", "s", "k", "v", "[s]\nk =v   \n"},
    {"[s]\nk=1\n", "s", "k", "", "[s]\nk=\n"},
    {"[s]\na=1\n[s]\nb=2\n", "s", "b", "3", "[s]\na=1\nb=3\n[s]\nb=2\n"},
    {"[s]\nname3\n", "s", "name3", "v", "[s]\nname3\nname3=v\n"},
    {"\xFF\xFE junk\0\n[s]\n;c\n\n  k=1 ; x\n\n"sv, "s", "k", "2",
     "\xFF\xFE junk\0\n[s]\n;c\n\n  k=2\n\n"sv},
    {"[s]\nk=same\n", "s", "k", "same", "[s]\nk=same\n"},
    // Deleting keys and sections.
    {"[s]\r\n; c\r\nk=1\r\nj=2\r\n", "s", "K", nullptr, "[s]\r\n; c\r\nj=2\r\n"},
    {"[s]\nj=2\nk=1", "s", "k", nullptr, "[s]\nj=2\n"},
    {"[s]\nk=1\nk=2\n", "s", "k", nullptr, "[s]\nk=2\n"},
    {"[s]\nj=2\n", "s", "k", nullptr, "[s]\nj=2\n"},
    {"[s]\nj=2\n", "t", "k", nullptr, "[s]\nj=2\n"},
    {"[a]\nx=1\n\n[b]\ny=2\n", "A", nullptr, nullptr, "[b]\ny=2\n"},
    {"[a]\nx=1\n\n; about b\n[b]\ny=2\n", "a", nullptr, nullptr, "; about b\n[b]\ny=2\n"},
    {"[a]\nx=1\n[b]\n; in b\ny=2\nname\n[c]\nz=3\n", "b", nullptr, "ignored",
     "[a]\nx=1\n[c]\nz=3\n"},
    {"[s]\na=1\n[t]\n[s]\nb=2\n", "s", nullptr, nullptr, "[t]\n[s]\nb=2\n"},
    {"[s]\na=1\n", "t", nullptr, nullptr, "[s]\na=1\n"},
    // Refused: the file stays as it was.
    {"[s]\na=1\n", nullptr, "a", "2", "[s]\na=1\n", false},
    {"[s]\na=1\n", "s", "a", "2\r\n[x]", "[s]\na=1\n", false},
    {"[s]\na=1\n", "s", "a\nb", "2", "[s]\na=1\n", false},
    {"[s]\na=1\n", "s\n", "a", "2", "[s]\na=1\n", false},
};

TEST_F(ProfileTest, WritesChangeOnlyTheirLines) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE("file \"" + escaped(c.before) + "\" section " +
                     (c.section ? c.section : "(null)") + " key " + (c.key ? c.key : "(null)") +
                     " value " + (c.value ? escaped(c.value) : "(null)"));
        const std::string file = put("write.ini", c.before);
        // A save puts a new file in place of the old one, which changes the inode. An equal inode
        // therefore shows that no save took place, where equal bytes alone would not.
        const ino_t inode = statOf(file).st_ino;
        EXPECT_EQ(WritePrivateProfileStringA(c.section, c.key, c.value, file.c_str()), c.result);
        EXPECT_EQ(escaped(contents(file)), escaped(c.after));
        // Covers the refused writes and the ones that have nothing to change, such as setting the
        // value a key already has.
        if (c.before == c.after) {
            EXPECT_EQ(statOf(file).st_ino, inode) << "an unchanged file must not be rewritten";
        }
    }
}

// Quotes are written as given and stripped by the read, which is how a value keeps its outer
// blanks. The name b]c works because a header ends at the last ']' of its line.
TEST_F(ProfileTest, WrittenValuesReadBack) {
    const std::string file = put("rb.ini", "[a]\nx=1\n");
    ASSERT_TRUE(WritePrivateProfileStringA("a", "x", "\" padded \"", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Button_07", "Icon", "", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("b]c", "k", "v", file.c_str()));
    EXPECT_TRUE(holds(readA("a", "x", "d", 64, file), " padded \0"sv));
    EXPECT_TRUE(holds(readA("button_07", "icon", "d", 64, file), "\0"sv));
    EXPECT_TRUE(holds(readA("b]c", "k", "d", 64, file), "v\0"sv));
    EXPECT_EQ(contents(file), "[a]\nx=\" padded \"\n[Button_07]\nIcon=\n[b]c]\nk=v\n");
}

TEST_F(ProfileTest, NewFileIsCreatedWithCrlfAndUmaskPermissions) {
    // The mask belongs to the whole process. The checks up to its return are EXPECTs because a
    // failed ASSERT would leave the test and let later ones run with 0027.
    const mode_t mask = ::umask(0027);
    const std::string file = path("new.ini");
    // Deleting from a file that does not exist succeeds, since there is nothing left to remove,
    // but it must not leave an empty file.
    EXPECT_TRUE(WritePrivateProfileStringA("s", "k", nullptr, file.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("s", nullptr, nullptr, file.c_str()));
    EXPECT_FALSE(QFileInfo::exists(q(file))) << "a delete must not create the file";
    EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "v", file.c_str()));
    ::umask(mask);
    EXPECT_EQ(contents(file), "[s]\r\nk=v\r\n");
    // 0640 is what 0666 leaves after the mask 0027: the new file takes the usual mode, not the
    // tighter one some temporary file functions set.
    EXPECT_EQ(statOf(file).st_mode & 07777, mode_t(0640));
    // A missing directory is not created for the file; the write fails and leaves nothing behind.
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", path("no/dir/x.ini").c_str()));
    EXPECT_FALSE(QFileInfo::exists(m_home.file("no")));
}

TEST_F(ProfileTest, WriteKeepsPermissionsLinksAndLeavesNoTemporaryFile) {
    const std::string file = put("perm.ini", "[s]\nk=1\n");
    ::chmod(file.c_str(), 0604);
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "2", file.c_str()));
    // As the save makes a new file, the old mode has to be carried over; 0604 is one that the
    // usual masks would not produce by chance.
    EXPECT_EQ(statOf(file).st_mode & 07777, mode_t(0604));

    // The target lies in another directory than its link, so the listings at the end show where
    // the write did its work: the lock is beside the target.
    const std::string target = put("real/target.ini", "[s]\nk=1\n");
    const std::string link = path("link.ini");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "3", link.c_str()));
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report a regular file even if the
    // link were still there.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(contents(target), "[s]\nk=3\n");

    // A planted temporary name is replaced, never followed.
    const std::string victim = put("victim", "keep");
    ASSERT_EQ(::symlink(victim.c_str(), path(".perm.ini.tmp").c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "4", file.c_str()));
    EXPECT_EQ(contents(victim), "keep");
    EXPECT_EQ(contents(file), "[s]\nk=4\n");

    // The flags matter: the lock and temporary names start with a dot, and QDir lists broken links
    // only with QDir::System. Lock files are expected to remain, temporary ones are not.
    QStringList names = QDir(m_home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    EXPECT_EQ(names, QStringList({".perm.ini.lock", "link.ini", "perm.ini", "victim"}));
    EXPECT_EQ(QDir(m_home.file("real")).entryList(QDir::Files | QDir::Hidden),
              QStringList({".target.ini.lock", "target.ini"}));
}

// Root can open a file without write permission, and a rename asks only for rights on the
// directory. The refusal must therefore come from looking at the mode, not from a failing system
// call.
TEST_F(ProfileTest, ReadOnlyFileIsNotWrittenEvenByRoot) {
    const std::string file = put("ro.ini", "[s]\nk=1\n");
    ::chmod(file.c_str(), 0444);
    // This variant returns the reason and the file along with the outcome, while the Windows-style
    // call below has just true or false.
    const ProfileWriteResult result = WriteProfileEntry("s", "k", "2", q(file));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "The file is read-only");
    EXPECT_EQ(result.file, q(file));
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "2", file.c_str()));
    EXPECT_EQ(contents(file), "[s]\nk=1\n");
    EXPECT_EQ(statOf(file).st_mode & 07777, mode_t(0444));
}

// Kills a process that keeps writing and checks that the file then holds one of three complete
// texts: the start, the A version or the B version.
TEST_F(ProfileTest, KilledWriterLeavesOldOrNewFile) {
    // The padding makes each write long enough for a kill to fall inside it.
    const std::string padding(200000, 'p');
    // The value sits between the padding and a last section, so a text that was cut short or only
    // partly replaced equals none of the expected ones.
    const auto fileWith = [&](std::string_view value) {
        return "[a]\r\nbefore=" + padding + "\r\n[s]\r\nk=" + std::string(value) +
               "\r\n[z]\r\nafter=1\r\n";
    };
    // Different letters and lengths, so that a mixture of two writes matches neither.
    const std::string first(100000, 'A'), second(150000, 'B');
    const std::string file = put("atomic.ini", fileWith("start"));
    const int changed = qxtest::KillWriterAtRandom(
        q(file), 40, std::chrono::microseconds(15000), 20240607,
        [&](int i) {
            WritePrivateProfileStringA("s", "k", (i % 2 ? first : second).c_str(), file.c_str());
        },
        {QByteArray::fromStdString(fileWith("start")), QByteArray::fromStdString(fileWith(first)),
         QByteArray::fromStdString(fileWith(second))});
    // Without this check the test would also pass if each writer died before its first save, with
    // the file untouched.
    EXPECT_GT(changed, 0) << "the writer never got a write through";
    // The dead writers' lock is gone and their leftover temporary file does no harm.
    EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "end", file.c_str()));
    EXPECT_EQ(contents(file), fileWith("end"));
}

TEST_F(ProfileTest, WritersWaitForTheLock) {
    const std::string file = put("locked.ini", "[s]\nk=1\n");
    // flock belongs to the open file description, not to the process. A second open of the lock
    // file conflicts with this one even here, so the test can play the other program itself.
    const int lock = ::open(path(".locked.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    // Closing the only descriptor gives up the lock. The file is opened with O_CLOEXEC so that no
    // child process started meanwhile keeps it.
    std::thread release([lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        ::close(lock);
    });
    QElapsedTimer timer;
    timer.start();
    // An EXPECT, because a failed ASSERT would return with the thread still joinable, and its
    // destructor would then end the process.
    EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "2", file.c_str()));
    // Less than the 60 ms of the sleep, as the thread may have started before the timer did.
    EXPECT_GE(timer.elapsed(), 50);
    release.join();
    EXPECT_EQ(contents(file), "[s]\nk=2\n");
}

// The lock is held for the whole call, so the write has to give up by itself, name the reason and
// leave the file as it was.
TEST_F(ProfileTest, StuckLockHolderMakesTheWriteFailInTime) {
    const std::string file = put("stuck.ini", "[s]\nk=1\n");
    const int lock = ::open(path(".stuck.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    QElapsedTimer timer;
    timer.start();
    const ProfileWriteResult result = WriteProfileEntry("s", "k", "2", q(file));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "The file is locked by another program");
    // A bounded wait: the bar never freezes behind another program's lock.
    EXPECT_GE(timer.elapsed(), 190);
    EXPECT_LT(timer.elapsed(), 1000);
    ::close(lock);
    EXPECT_EQ(contents(file), "[s]\nk=1\n");
    EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), "1\0"sv)) << "reads take no lock";
}

// Reads 1000 values the way a start-up does and checks two things apart: that the file is not
// parsed again, and that the reads stay within a time limit.
TEST_F(ProfileTest, ConfigurationLoadParsesOnceAndIsFast) {
    std::string text;
    for (int b = 0; b < 100; ++b) {
        text += "[Button_" + std::to_string(b) + "]\r\n";
        for (int k = 0; k < 10; ++k)
            text += "Key" + std::to_string(k) + "=C:\\programs\\tool" + std::to_string(b * 10 + k) +
                    ".exe,1,2\r\n";
    }
    const QString file = q(put("load.ini", text));
    // A file changed within a timestamp step is checked byte for byte on every read; a load at
    // start-up meets a file that settled long ago, so let this one settle first.
    const auto settled = [&] {
        struct stat st;
        struct timespec now;
        ::stat(QFile::encodeName(file).constData(), &st);
        ::clock_gettime(CLOCK_REALTIME, &now);
        // Milliseconds since the last change. The nanosecond part may be negative: from 10.90 s to
        // 11.05 s it is 1000 - 850 = 150. ctime is used since it moves with each change, while
        // mtime can be set to any value.
        return (now.tv_sec - st.st_ctim.tv_sec) * 1000 +
                   (now.tv_nsec - st.st_ctim.tv_nsec) / 1000000 >
               100;
    };
    while (!settled())
        QThread::msleep(5);
    GetPrivateProfileString("Button_0", "Key0", "", 250, file); // the one parse, now verified
    // One less than the count, so that the difference checked below is 1 when the loop adds no
    // parse to the one just made.
    const int parses = ProfileParseCount() - 1;
    QElapsedTimer timer;
    timer.start();
    int found = 0;
    for (int b = 0; b < 100; ++b) {
        // Section and key are asked for in other letter cases than the file has, so the time
        // includes the folding.
        const QString section = "BUTTON_" + QString::number(b);
        for (int k = 0; k < 10; ++k)
            found += GetPrivateProfileString(section, "key" + QString::number(k), "", 250, file) ==
                     "C:\\programs\\tool" + QString::number(b * 10 + k) + ".exe,1,2";
    }
    const qint64 micros = timer.nsecsElapsed() / 1000;
    EXPECT_EQ(found, 1000);
    EXPECT_EQ(ProfileParseCount() - parses, 1);
    if (!kSanitized) {
        EXPECT_LT(micros, 20000) << "1000 reads took " << micros << " us";
    }
    std::printf("[ measure  ] 100 buttons x 10 keys: %lld us after the parse\n",
                static_cast<long long>(micros));
}

// Changes the file in ways that leave most of its status alike, and uses the parse count to see
// whether a read used the cache or the file.
TEST_F(ProfileTest, CacheSeesEveryChangeOfTheFile) {
    const std::string file = put("cache.ini", "[s]\nk=1\n");
    EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), "1\0"sv));
    const int parses = ProfileParseCount();
    for (int i = 0; i < 100; ++i)
        readA("s", "k", "d", 64, file);
    EXPECT_EQ(ProfileParseCount(), parses);

    // Same inode, same size, a later mtime.
    struct stat before = statOf(file);
    {
        QFile f(q(file));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // "[s]\nk=" is six bytes, so this overwrites the 1 and keeps the size.
        f.seek(6);
        f.write("2");
    }
    timespec times[2] = {before.st_atim, before.st_mtim};
    // The later mtime differs by one nanosecond, so a comparison in whole seconds would miss it.
    // The remainder turns 1000000000, which utimensat refuses, into 0.
    times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), "2\0"sv));
    EXPECT_EQ(ProfileParseCount(), parses + 1);

    // Replaced by another file of the same size and mtime: a new inode.
    before = statOf(file);
    // Both files exist until the rename, so their inodes are sure to differ. With size and mtime
    // made equal, the inode is what sets them apart.
    const std::string other = put("other.ini", "[s]\nk=3\n");
    const timespec same[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), same, 0), 0);
    ASSERT_EQ(::rename(other.c_str(), file.c_str()), 0);
    EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), "3\0"sv));

    // Our own write refreshes the cache: the reads after it parse nothing.
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "4", file.c_str()));
    // Taken after the write, so a parse the write itself needs does not count; the reads alone
    // must add none.
    const int afterWrite = ProfileParseCount();
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), "4\0"sv));
    EXPECT_EQ(ProfileParseCount(), afterWrite);

    // A cached text must not outlive its file: once that is gone, the default comes back.
    ASSERT_TRUE(QFile::remove(q(file)));
    EXPECT_TRUE(holds(readA("s", "k", "gone", 64, file), "gone\0"sv));
}

// Another program's save: the same file rewritten in place.
void rewriteInPlace(const std::string& file, std::string_view text) {
    // Truncating keeps the inode, unlike a save by rename. A failed ASSERT here returns from this
    // helper only, and the calling test goes on.
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(text.data(), qint64(text.size())), qint64(text.size()));
}

// Inside a scope reads keep to the version first seen, even if another program saves meanwhile.
// The process's own writes are the exception and must show at once, also through another spelling
// of the path, from a batch and for a file that did not exist.
TEST_F(ProfileTest, ReadScopeHoldsOneVersionAndSeesItsOwnWrites) {
    const std::string file = put("scope.ini", "[s]\nk=1\n");
    const std::string spelled = path("./scope.ini"); // the same file under another path
    const std::string missing = path("new.ini");
    {
        ProfileReadScope reads;
        EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), "1\0"sv));
        rewriteInPlace(file, "[s]\nk=2\n");
        EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), "1\0"sv)) << "a save mid-load mixed in";

        // The write goes by another spelling of the path, so the held version has to be found by
        // the file, not by the string.
        ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "3", spelled.c_str()));
        EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), "3\0"sv));
        {
            // An inner scope with a batch of its own: when both end, the outer scope must still
            // hold the file, now with the value 4.
            ProfileReadScope inner;
            ProfileBatch batch(q(file));
            ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "4", file.c_str()));
            EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), "4\0"sv));
            ASSERT_TRUE(batch.commit().ok);
        }
        EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), "4\0"sv));

        // The scope has seen that this file is missing. The write that creates it has to replace
        // that finding too.
        EXPECT_TRUE(holds(readA("s", "k", "d", 64, missing), "d\0"sv));
        ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "v", missing.c_str()));
        EXPECT_TRUE(holds(readA("s", "k", "d", 64, missing), "v\0"sv));
    }
    EXPECT_EQ(contents(file), "[s]\nk=4\n");
    // A foreign save after the scope's end: the next read has to look at the file again.
    rewriteInPlace(file, "[s]\nk=5\n");
    EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), "5\0"sv)) << "the scope's hold outlived it";
}

// Each row reads the file in one scope, changes it and reads it in a second one. A new scope must
// check the file anew, but must not parse it again if nothing changed.
TEST_F(ProfileTest, EachReadScopeSeesChangesMadeSinceTheLastOne) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> change;
        std::string_view value;
    } cases[] = {
        {"in place, same size, mtime put back",
         [](const std::string& f) {
             const struct stat before = statOf(f);
             rewriteInPlace(f, "[s]\nk=2\n");
             // With inode, size and mtime as before, what is left to give the change away is the
             // ctime, which utimensat cannot set, and the bytes themselves.
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
         },
         "2\0"sv},
        {"replaced by rename, same size and mtime",
         [this](const std::string& f) {
             const struct stat before = statOf(f);
             const std::string other = put("other.ini", "[s]\nk=3\n");
             const timespec times[2] = {before.st_atim, before.st_mtim};
             // Here size and mtime are made equal and the inode is new, the opposite of the row
             // above.
             ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
             ASSERT_EQ(::rename(other.c_str(), f.c_str()), 0);
         },
         "3\0"sv},
        {"removed", [](const std::string& f) { ASSERT_EQ(::unlink(f.c_str()), 0); }, "d\0"sv},
        {"unchanged", [](const std::string&) {}, "1\0"sv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = put("loads.ini", "[s]\nk=1\n");
        {
            ProfileReadScope reads;
            EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), "1\0"sv));
        }
        c.change(file);
        // Counted after the change and before the second scope, so only the parses of that scope
        // can add to it.
        const int parses = ProfileParseCount();
        {
            ProfileReadScope reads;
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), c.value));
        }
        // The value 1 marks the row that changes nothing; the other rows expect another value.
        if (c.value == "1\0"sv) {
            EXPECT_EQ(ProfileParseCount(), parses) << "an unchanged file was parsed again";
        }
    }
}

// Opening a FIFO for reading can block for good, and /dev/zero has no end, so the kind of file has
// to be checked before its content is read.
TEST_F(ProfileTest, FilesThatAreNotRegularReadAsDefaultsAndAreNeverWritten) {
    const std::string fifo = path("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string dir = path("dir.ini");
    ASSERT_TRUE(QDir().mkpath(q(dir)));
    // Should a call block in open() on the FIFO, opening its other end frees it and the test fails.
    std::atomic<bool> done{false}, blocked{false};
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (std::chrono::steady_clock::now() < deadline)
                continue;
            // A non-blocking open for writing succeeds only if a reader has the FIFO open, and
            // fails with ENXIO otherwise. Success past the deadline thus means a call is stuck in
            // there, and this open sets it free.
            const int end = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (end >= 0) {
                blocked = true;
                ::close(end);
            }
        }
    });
    for (const std::string& file : {fifo, dir, std::string("/dev/zero")}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(holds(readA("s", "k", "d", 64, file), "d\0"sv));
        EXPECT_TRUE(holds(readA("s", nullptr, "d", 64, file), "d\0"sv));
        EXPECT_EQ(GetPrivateProfileIntA("s", "k", 7, file.c_str()), 7);
    }
    // The device is left out here: a write to it would reach beyond the temporary home.
    for (const std::string& file : {fifo, dir}) {
        EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", file.c_str()));
        EXPECT_FALSE(WritePrivateProfileStringA("s", nullptr, nullptr, file.c_str()));
    }
    // Set before the join, as the watchdog's loop ends on nothing else.
    done = true;
    watchdog.join();
    EXPECT_FALSE(blocked) << "a call blocked opening the FIFO";
    // A save by rename would have put a regular file in place of the FIFO, so its type is checked
    // and not just the return values.
    EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
    EXPECT_TRUE(S_ISDIR(statOf(dir).st_mode));
    EXPECT_TRUE(QDir(q(dir)).isEmpty());
}

TEST_F(ProfileTest, SizeCapIs64MiB) {
    const std::string head = "[s]\nk=v\n";
    const std::string atCap = put("cap.ini", head);
    // truncate lengthens the file with NULs, mostly without using disk space. At exactly 64 << 20
    // bytes it is still read, and the NULs after the last line do no harm.
    ASSERT_EQ(::truncate(atCap.c_str(), off_t(64) << 20), 0);
    EXPECT_TRUE(holds(readA("s", "k", "d", 64, atCap), "v\0"sv));

    const std::string over = put("over.ini", head);
    // One byte over the limit: reads give the default and writes are refused, so the file is not
    // replaced by a shorter one.
    ASSERT_EQ(::truncate(over.c_str(), (off_t(64) << 20) + 1), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(holds(readA("s", "k", "d", 64, over), "d\0"sv));
    EXPECT_LT(timer.elapsed(), 100) << "an oversized file must not even be read";
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "w", over.c_str()));
    EXPECT_EQ(statOf(over).st_size, (off_t(64) << 20) + 1);
}

TEST_F(ProfileTest, HugeFilesLongLinesAndBinaryDoNotHang) {
    // Tens of MB with the looked-up key at the very end.
    std::string big;
    big.reserve(24u << 20);
    // 2000 sections with 200 keys each are 400000 lines to index, with one more section at the
    // end.
    for (int s = 0; s < 2000; ++s) {
        big += "[section" + std::to_string(s) + "]\n";
        for (int k = 0; k < 200; ++k)
            big += "key" + std::to_string(k) + "=value of key " + std::to_string(k) +
                   " in section " + std::to_string(s) + "\n";
    }
    big += "[last]\nneedle=found\n";
    const std::string bigFile = put("big.ini", big);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(holds(readA("LAST", "Needle", "d", 64, bigFile), "found\0"sv));
    EXPECT_TRUE(holds(readA("section1999", "key199", "d", 64, bigFile),
                      "value of key 199 in section 1999\0"sv));
    // The edit is in the first section and the new value is shorter than the old one, so nearly
    // the whole text has to move.
    ASSERT_TRUE(WritePrivateProfileStringA("section0", "key0", "changed", bigFile.c_str()));
    EXPECT_TRUE(holds(readA("section0", "key0", "d", 64, bigFile), "changed\0"sv));
    // A hang detector: a pass that went quadratic would take minutes even unsanitized.
    EXPECT_LT(timer.elapsed(), kSanitized ? 30000 : 10000) << big.size() << " bytes";
    std::printf("[ measure  ] %zu MB file: read, write, read in %lld ms\n", big.size() >> 20,
                static_cast<long long>(timer.elapsed()));

    const std::string longValue(100000, 'x');
    // One key of 100000 characters, one value of the same length, a line of '[' that is neither
    // header nor key, and 100000 lone CRs, which count as empty lines.
    const std::string longFile =
        put("long.ini", "[s]\n" + longValue + "=1\nk=" + longValue + "\n" +
                            std::string(100000, '[') + "\n" + std::string(100000, '\r'));
    const Buffer cut = readA("s", "k", "d", 250, longFile);
    EXPECT_EQ(cut.count, 249);
    EXPECT_TRUE(holds(cut, std::string(249, 'x') + '\0'));
    // 100000 bytes of value and the terminator fit exactly.
    EXPECT_EQ(readA("s", "k", "d", 100001, longFile).count, 100000);
    // The list holds the long name with its NUL, 100001 bytes, and k with its own, 2 more.
    EXPECT_EQ(readA("s", nullptr, "d", 200000, longFile).count, 100003);

    std::mt19937 random(7);
    std::string binary(4u << 20, '\0');
    // About three bytes in four are NUL and the rest are random, from a fixed seed. Line ends,
    // brackets and '=' thus turn up among long runs of NULs.
    for (char& c : binary)
        c = char(random() % 4 == 0 ? random() : 0);
    const std::string binaryFile = put("binary.ini", binary);
    // What these two return is not checked, as random bytes have no meaningful answer; they have
    // to come back without crashing or hanging.
    readA("s", "k", "d", 250, binaryFile);
    readA(nullptr, nullptr, "d", 250, binaryFile);
    ASSERT_TRUE(WritePrivateProfileStringA("probe", "k", "v", binaryFile.c_str()));
    EXPECT_TRUE(holds(readA("probe", "k", "d", 64, binaryFile), "v\0"sv));
    // The new section goes to the end, so the original bytes must still be there as an unbroken
    // start.
    EXPECT_EQ(contents(binaryFile).substr(0, binary.size()), binary);
}

// Walks through all names that each fixture lists, looks them up again, then adds a section and
// removes it. The work is done on a copy, so the fixtures stay as they are.
TEST_F(ProfileTest, MalformedFixturesReadAndTakeWrites) {
    const QDir fixtures(qxtest::fixturePath("ini"));
    const QStringList names = fixtures.entryList(QDir::Files);
    // Without this a wrong fixture path would leave the loop with nothing to do and the test would
    // pass.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const std::string original = qxtest::readFile(fixtures.filePath(name)).toStdString();
        const std::string file = put("fixture.ini", original);
        std::vector<char> sections(70000);
        const int length = GetPrivateProfileStringA(nullptr, nullptr, "", sections.data(),
                                                    int(sections.size()), file.c_str());
        ASSERT_LT(length, int(sections.size()));
        // Each step skips a name and its NUL. The second closing NUL reads as an empty name and
        // ends the loop; an empty list starts with it.
        for (const char* s = sections.data(); *s; s += std::strlen(s) + 1) {
            std::vector<char> keys(70000);
            GetPrivateProfileStringA(s, nullptr, "", keys.data(), int(keys.size()), file.c_str());
            for (const char* k = keys.data(); *k; k += std::strlen(k) + 1) {
                // The default starts with the byte 1 so that it can be told from a value; if it
                // comes back, a key from the list was not found.
                const Buffer value = readA(s, k, "\x01missing", 300, file);
                // A name with a NUL inside cannot come back whole through a NUL-separated list.
                if (original.find('\0') == std::string::npos) {
                    EXPECT_NE(value.bytes[0], '\x01') << "listed key " << k << " not found";
                }
                GetPrivateProfileIntA(s, k, 0, file.c_str());
            }
        }
        ASSERT_TRUE(WritePrivateProfileStringA("qxbar probe", "k", "v", file.c_str()));
        EXPECT_TRUE(holds(readA("qxbar probe", "k", "d", 64, file), "v\0"sv));
        ASSERT_TRUE(WritePrivateProfileStringA("qxbar probe", nullptr, nullptr, file.c_str()));
        const std::string after = contents(file);
        EXPECT_EQ(after.substr(0, original.size()), original) << "bytes of the file were lost";
        // If the last line had no ending, the added section needs one before it, and the delete
        // leaves that in place: at most the two bytes of a CRLF.
        EXPECT_LE(after.size(), original.size() + 2);
    }
}

} // namespace
