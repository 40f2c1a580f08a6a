// The program file selector's rules: shortened directories, patterns, the run record.
#include "dialogs/selector_logic.h"

#include "model/shared_routines.h"
#include "platform/system/process.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qxbar;

TEST(ShortenPath, Table) {
    const QString long12 = "/averyverylongdirectoryname"; // one component only
    struct {
        QString path;
        QString shown;
    } cases[] = {
        {"/windows/system/viewers", "/windows/.../viewers"},
        {"/windows/system1", "/windows/system1"},   // 16
        {"/windows/system12", "/windows/system12"}, // exactly 17: whole
        // The tail would repeat the first component: no shorter, so whole.
        {"/windows/system123", "/windows/system123"},
        {"/windows/system/viewers12", "/windows/.../viewers12"},
        // No separator among the last 12 characters: the first component and "..." alone.
        {"/usr/share/averyverylongname", "/usr/..."},
        // The short form would not be shorter: shown whole.
        {long12, long12},
        {"/", "/"},
        // Multi-byte and astral characters are counted once each and never cut.
        {"/home/\u00fc\u00f1\u00ef/c\u00f6d\u00e9", "/home/\u00fc\u00f1\u00ef/c\u00f6d\u00e9"},
        {"/home/\u65e5\u672c\u8a9e/\u30c7\u30a3\u30ec\u30af\u30c8\u30ea/\u6587\u66f8/"
         "\u8cc7\u6599",
         "/home/.../\u6587\u66f8/\u8cc7\u6599"},
        {QString::fromUtf8("/home/\xF0\x9F\x98\x80\xF0\x9F\x98\x80/abcdefgh/\xF0\x9F\x98\x80z"),
         QString::fromUtf8("/home/\xF0\x9F\x98\x80\xF0\x9F\x98\x80/abcdefgh/\xF0\x9F\x98\x80z")},
        {QString::fromUtf8("/home/\xF0\x9F\x98\x80\xF0\x9F\x98\x80/abcdefghij/\xF0\x9F\x98\x80z"),
         QString::fromUtf8("/home/.../\xF0\x9F\x98\x80z")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortenPath(c.path), c.shown) << c.path.toStdString();
        EXPECT_TRUE(ShortenPath(c.path).isValidUtf16()) << c.path.toStdString();
    }
}

TEST(FilePattern, MatchesAsTheListShows) {
    struct {
        QString pattern;
        QByteArray name;
        bool executable;
        bool listed;
    } cases[] = {
        {kProgramFilesPattern, "setup.exe", false, true},
        {kProgramFilesPattern, "SETUP.EXE", false, true}, // extensions in any case
        {kProgramFilesPattern, "Run.Bat", false, true},
        {kProgramFilesPattern, "readme.txt", false, false},
        {kProgramFilesPattern, "xterm", true, true}, // executable permission
        {kProgramFilesPattern, ".hidden", true, false},
        {"*.EXE;*.COM;*.PIF;*.BAT", "tool", true, true}, // the program pattern in any case
        {kAllFilesPattern, "Makefile", false, true},     // "*.*" lists names without a dot
        {kAllFilesPattern, ".profile", false, false},
        {"*.txt", "notes.txt", false, true},
        {"*.txt", "NOTES.TXT", false, false}, // a typed pattern keeps its case
        {"*.txt;*.md", "README.md", false, true},
        {".*", ".profile", false, true},
        {"a?c", "abc", false, true},
        {"a?c", "abbc", false, false},
        {"*", "-rf", false, true},
        {"*.txt", "bad\xff\xfe.txt", false, true}, // invalid UTF-8 matched as bytes
    };
    for (const auto& c : cases) {
        const FilePattern pattern = ParseFilePattern(c.pattern);
        EXPECT_TRUE(pattern.valid) << c.pattern.toStdString();
        EXPECT_EQ(MatchesPattern(pattern, c.name, c.executable), c.listed)
            << c.pattern.toStdString() << " " << c.name.toStdString();
    }
    for (const QString refused : {"", ";", " ; ", "/etc/*", "sub/*.txt"})
        EXPECT_FALSE(ParseFilePattern(refused).valid) << refused.toStdString();
}

TEST(SelectorAction, RecordOfAChoice) {
    qxtest::TempHome home;
    const QString dir = home.file("progs");
    QDir().mkpath(dir);
    for (const char* name : {"plain", "with blank", "it's", "-rf"})
        qxtest::writeFile(dir + "/" + name, "x");

    const QStringList boxes{"10", "20", "50", "100"}; // X, Y, Height row, Width row
    ButtonAction custom = SelectorAction("plain", dir, RunCustom, boxes);
    EXPECT_EQ(custom.CommandLine, dir + "/plain");
    EXPECT_EQ(custom.StartDir, dir);
    EXPECT_EQ(custom.RunMode, RunCustom);
    EXPECT_EQ(custom.X, 10);
    EXPECT_EQ(custom.Y, 20);
    EXPECT_EQ(custom.Width, 100);
    EXPECT_EQ(custom.Height, 50);
    EXPECT_TRUE(custom.Name.isEmpty());

    const ButtonAction normal = SelectorAction("plain", dir, RunMinimized, boxes);
    EXPECT_EQ(normal.RunMode, RunMinimized);
    EXPECT_EQ(normal.X, 0);
    EXPECT_EQ(normal.Width, 0);

    // Names that a split would break or take for an option stay one full path argument.
    for (const char* name : {"with blank", "it's", "-rf"}) {
        const QString line = SelectorAction(name, dir, RunNormal, boxes).CommandLine;
        const CommandSplit split = SplitCommandLine(line);
        ASSERT_TRUE(split.ok()) << line.toStdString();
        EXPECT_EQ(split.arguments, QStringList{dir + "/" + name}) << line.toStdString();
    }
    // Text that names no file of the directory is a command line as typed.
    EXPECT_EQ(SelectorAction("xterm -e top", dir, RunNormal, boxes).CommandLine, "xterm -e top");
}

TEST(SizeBoxes, ConvertOrGiveZero) {
    struct {
        QString text;
        int value;
    } cases[] = {{"100", 100}, {" 50 ", 50},     {"-20", -20}, {"", 0},       {"abc", 0},
                 {"12px", 0},  {"32767", 32767}, {"32768", 0}, {"-32769", 0}, {"1e3", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(FieldNumber(c.text), c.value) << c.text.toStdString();
}

TEST(QuoteProgramWithBlanks, TheLongestLeadingPathThatIsAProgram) {
    qxtest::TempHome home;
    const auto program = [&](const QString& relative, QFile::Permissions mode) {
        const QString path = qxtest::writeFile(home.file(relative), "#!/bin/sh\n");
        QFile::setPermissions(path, mode);
        return path;
    };
    const QFile::Permissions run = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString rec = program("dir with blanks/my rec", run);
    program("dir with blanks/my rec two", run);
    const QString runMe = program("apps with blanks/run me", run);
    program("dir with blanks/notes", QFile::ReadOwner | QFile::WriteOwner);
    const struct {
        QString typed, commandLine;
    } cases[] = {
        {"~/dir with blanks/my rec", QuoteArgument(rec)},
        {" ~/dir with blanks/my rec  -x  y ", QuoteArgument(rec) + "  -x  y"},
        {home.file("dir with blanks/my rec two"), QuoteArgument(rec + " two")},
        {"apps with blanks/run me", QuoteArgument(runMe)},    // relative to the directory
        {"dir with blanks/my rec", "dir with blanks/my rec"}, // "dir" is a program
        // Not an executable file, or already a program or quoted: as typed.
        {"~/dir with blanks/notes", "~/dir with blanks/notes"},
        {"~/dir with blanks/nothing", "~/dir with blanks/nothing"},
        {"sh -c 'x y'", "sh -c 'x y'"},
        {"'~/dir with blanks/my rec'", "'~/dir with blanks/my rec'"},
        {"~/dir\\ with\\ blanks/my\\ rec", "~/dir\\ with\\ blanks/my\\ rec"},
        {"~/plain", "~/plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteProgramWithBlanks(c.typed, home.file("")), c.commandLine)
            << c.typed.toStdString();
}
