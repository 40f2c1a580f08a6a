// The action text format, string and path splitting, key names, INI flags.
#include "model/shared_routines.h"

#include "platform/ini/profile.h"
#include "test_support.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {
ButtonAction action(QString name, QString command, QString dir, int16_t mode, int16_t x = 0,
                    int16_t y = 0, int16_t w = 0, int16_t h = 0) {
    return ButtonAction{name, command, dir, mode, x, y, w, h};
}
} // namespace

TEST(FormatButtonAction, NormalisesAndWrites) {
    struct {
        ButtonAction in;
        QString text;
        ButtonAction after;
    } cases[] = {
        {action("Editor", "notepad.exe", "/work", 4, 10, 20, 300, 200),
         "Editor,notepad.exe,/work,CUSTOM,10,20,300,200",
         action("Editor", "notepad.exe", "/work", 4, 10, 20, 300, 200)},
        {action("Editor", "notepad.exe", "/work", 2, 10, 20, 300, 200),
         "Editor,notepad.exe,/work,MIN", action("Editor", "notepad.exe", "/work", 2)},
        {action("Ed", "ed", "", 3), "Ed,ed,,MAX", action("Ed", "ed", "", 3)},
        {action("Ed", "ed", "", 9), "Ed,ed,,NORMAL", action("Ed", "ed", "", 9)},
        // A command word in the name wins over whatever else the record holds.
        {action("exit windows", "xyz", "/tmp", 3, 1, 2, 3, 4), "exit windows",
         action("exit windows", "exit windows", "", 1)},
        // A command word in the command line keeps its own letter case.
        {action("Bye", "Exit Windows", "/tmp", 2), "Exit Windows",
         action("Exit Windows", "Exit Windows", "", 1)},
        // A reload keeps its name in both fields, so reading it back finds the same record.
        {action("/I other.ini", "", "/x", 2), "/I other.ini,/I other.ini,,NORMAL",
         action("/I other.ini", "/I other.ini", "", 1)},
        {action("Label only", "", "/x", 4, 5, 5, 5, 5), "", action("", "", "", 1)},
    };
    for (auto& c : cases) {
        ButtonAction a = c.in;
        EXPECT_EQ(FormatButtonAction(a), c.text) << c.text.toStdString();
        EXPECT_EQ(a, c.after) << c.text.toStdString();
    }
}

TEST(ParseButtonAction, ReadsEveryField) {
    struct {
        QString text;
        ButtonAction expected;
    } cases[] = {
        {"Notepad,notepad readme.txt,/home/u/Docs,NORMAL",
         action("Notepad", "notepad readme.txt", "/home/u/Docs", 1)},
        // Directories keep their case: on Linux it names another directory.
        {"Editor,ed,/WORK,MAX", action("Editor", "ed", "/WORK", 3)},
        {"Clock,xclock,,CUSTOM,0,0,120,120", action("Clock", "xclock", "", 4, 0, 0, 120, 120)},
        // Mode words are compared exactly.
        {"A,b,/dir,max", action("A", "b", "/dir", 1)},
        {"A,b.exe,,CUSTOM,x,20", action("A", "b.exe", "", 4, 0, 20, 0, 0)},
        {"A,b,,CUSTOM,99999,-5,1.5,", action("A", "b", "", 4, 0, -5, 0, 0)},
        {"Menu", action("Menu", "Menu", "", 1)},
        {"exit windows", action("exit windows", "exit windows", "", 1)},
        // A label in front of a command word is a program named like the word.
        {"Bye,EXIT WINDOWS,,NORMAL", action("Bye", "EXIT WINDOWS", "", 1)},
        {"/I other.ini", action("/I other.ini", "/I other.ini", "", 1)},
        {"", action("", "", "", 1)},
        // Blanks around the fields are no part of them.
        {"Term, xterm, /tmp, MAX", action("Term", "xterm", "/tmp", 3)},
        {" Clock ,\txclock -d , ,  CUSTOM , 1 , 2 ,3, 4 ",
         action("Clock", "xclock -d", "", 4, 1, 2, 3, 4)},
        {"  exit windows  ", action("exit windows", "exit windows", "", 1)},
        {" /I other.ini ,x", action("/I other.ini", "/I other.ini", "", 1)},
    };
    for (auto& c : cases) {
        ButtonAction a;
        ParseButtonAction(c.text, a);
        EXPECT_EQ(a, c.expected) << c.text.toStdString();
    }
}

TEST(ParseButtonAction, NonCustomModesKeepNumbers) {
    ButtonAction a = action("x", "y", "", 4, 7, 8, 9, 10);
    ParseButtonAction("A,b,,MIN,1,2,3,4", a);
    EXPECT_EQ(a.RunMode, 2);
    EXPECT_EQ(a.X, 7);
    EXPECT_EQ(a.Height, 10);
}

TEST(ParseButtonAction, RoundTripThroughFormat) {
    const QString texts[] = {"Editor,ed,/work,MAX", "Clock,xclock,/tmp,CUSTOM,1,2,3,4",
                             "MOVE QXBAR TOP", "Files,xdg-open .,~,NORMAL"};
    for (const QString& text : texts) {
        ButtonAction a;
        ParseButtonAction(text, a);
        EXPECT_EQ(FormatButtonAction(a), text);
    }
    // Blanks read away stay away: what is written back reads as the same record.
    ButtonAction spaced;
    ParseButtonAction("Term, xterm -e 'a b' , ~/x , MAX", spaced);
    const QString written = FormatButtonAction(spaced);
    EXPECT_EQ(written, "Term,xterm -e 'a b',~/x,MAX");
    ButtonAction again;
    ParseButtonAction(written, again);
    EXPECT_EQ(again, spaced);
    // The label in front of a command word is dropped on the way back: then it runs as the word.
    ButtonAction bye;
    ParseButtonAction("Bye,EXIT WINDOWS,,NORMAL", bye);
    EXPECT_EQ(FormatButtonAction(bye), "EXIT WINDOWS");
}

TEST(SplitString, Cases) {
    struct {
        QString text, sep;
        int minUpper, upper;
        QStringList parts;
    } cases[] = {
        {"a,,b,", ",", 0, 3, {"a", "", "b", ""}},
        {"a,b", ",", 4, 4, {"a", "b", "", "", ""}},
        {"", ",", 0, 0, {""}},
        {"abc", "", 2, 2, {"abc", "", ""}},
        {"abc", "", 0, 0, {"abc"}},
        {"aXXbXXc", "XX", 0, 2, {"a", "b", "c"}},
        {"aXb", "x", 0, 0, {"aXb"}}, // case-sensitive
    };
    for (auto& c : cases) {
        QStringList parts{"stale"};
        EXPECT_EQ(SplitString(c.text, c.sep, c.minUpper, parts), c.upper) << c.text.toStdString();
        EXPECT_EQ(parts, c.parts) << c.text.toStdString();
    }
}

// The one reading of a 16-bit field: the CUSTOM place of an action and a button's icon number.
TEST(FieldNumber, Cases) {
    struct {
        QString field;
        int16_t value;
    } cases[] = {
        {"0", 0},         {"12", 12},         {" -5\t", -5}, {"+7", 7},
        {"32767", 32767}, {"-32768", -32768}, {"32768", 0},  {"-32769", 0},
        {"99999", 0},     {"4294967296", 0},  {"", 0},       {"  ", 0},
        {"12abc", 0},     {"1.5", 0},         {"0x10", 0},   {"1 2", 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(FieldNumber(c.field), c.value) << '"' << c.field.toStdString() << '"';
}

TEST(SplitPath, Cases) {
    struct {
        QString path, dir, file;
    } cases[] = {
        {"/NOTEPAD", "/", "NOTEPAD"},
        {"/usr/bin/Editor", "/usr/bin", "Editor"},
        {"editor", "", "editor"},
        {"dir/sub/", "dir/sub", ""},
    };
    for (auto& c : cases) {
        QString dir = "x", file = "y";
        SplitPath(c.path, dir, file);
        EXPECT_EQ(dir, c.dir) << c.path.toStdString();
        EXPECT_EQ(file, c.file) << c.path.toStdString();
    }
}

TEST(SharedRoutines, AddBackslashAndKeyNames) {
    EXPECT_EQ(AddBackslash("/Work"), "/Work/");
    EXPECT_EQ(AddBackslash("/Work/"), "/Work/");
    EXPECT_EQ(AddBackslash(""), "/");
    EXPECT_EQ(ActionKeyName(0, 3), "Middle");
    EXPECT_EQ(ActionKeyName(0, 7), "Middle");
    EXPECT_EQ(ActionKeyName(1, 2), "Shift-Right");
    EXPECT_EQ(ActionKeyName(2, 1), "Alt-Left");
    EXPECT_EQ(ActionKeyName(3, 1), "");
    EXPECT_EQ(ActionKeyName(-1, 1), "");
    EXPECT_EQ(ButtonSection(5), "Button_05");
    EXPECT_EQ(ButtonSection(100), "Button_100");
}

TEST(SharedRoutines, FileExists) {
    qxtest::TempHome home;
    const QString file = qxtest::writeFile(home.file("a/readme.txt"), "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(home.file("a")));       // a directory is no normal file
    EXPECT_FALSE(FileExists(home.file("a") + "/")); // nor a path ending in a separator
    EXPECT_FALSE(FileExists(home.file("a/missing")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(FileExists(home.file("a/*.txt")));
    EXPECT_FALSE(FileExists(home.file("a/*.bmp")));
}

TEST(SharedRoutines, IniFlagsAndStrings) {
    qxtest::TempHome home;
    config().IniPath = qxtest::writeFile(
        home.file("q.ini"), "[Options]\r\nConfirm_Bar_Exit=yes\r\nAlways_On_Top=Y\r\n"
                            "Long=" +
                                QByteArray(300, 'v') + "\r\n[Button_01]\r\nLeft=a,b\r\n");
    EXPECT_TRUE(IniFlag("Confirm_Bar_Exit", "NO"));
    EXPECT_FALSE(IniFlag("Always_On_Top", "YES"));
    EXPECT_FALSE(IniFlag("Missing", "NO"));
    EXPECT_TRUE(IniFlag("Missing", "YES"));
    // Read whole: a dialog writes values longer than the 249 characters the Windows bar read.
    EXPECT_EQ(GetIniString("Options", "Long"), QString(300, u'v'));
    EXPECT_EQ(GetIniString("Button_01", "Left"), "a,b");
    EXPECT_EQ(GetIniString("Button_01", "Right"), "");
    // Action values are read whole.
    EXPECT_EQ(GetIniAction("Options", "Long"), QString(300, u'v'));
    EXPECT_EQ(GetIniAction("Button_01", "Left"), "a,b");
    EXPECT_EQ(GetIniAction("Button_01", "Right"), "");
    WriteIniFlag("Always_On_Top", true);
    EXPECT_TRUE(IniFlag("Always_On_Top", "NO"));
    EXPECT_TRUE(qxtest::readFile(config().IniPath).contains("Always_On_Top=YES\r\n"));
    WriteIniNumber("Location", -3);
    EXPECT_EQ(GetIniString("Options", "Location"), "-3");
}

TEST(SharedRoutines, FieldsAreTrimmedAsTheyAreReadBack) {
    EXPECT_EQ(TrimActionField(" Red "), "Red");
    EXPECT_EQ(TrimActionField(QString("\t\x1a") + QChar(0) + "a  b \r\n"), "a  b");
    EXPECT_EQ(TrimActionField("a  b"), "a  b");
    // What a trimmed field becomes in the file is what ParseButtonAction gives back.
    ButtonAction typed{TrimActionField("\x1a Two  blanks "), TrimActionField(" ed\t"),
                       TrimActionField(" /Tmp ")};
    const QString text = FormatButtonAction(typed);
    EXPECT_EQ(text, "Two  blanks,ed,/Tmp,NORMAL");
    EXPECT_FALSE(FieldThatDoesNotReadBack(typed));
    ButtonAction read;
    ParseButtonAction(" \x1a" + text, read);
    EXPECT_EQ(read, typed);
    // The blame falls on the field at fault, not on the last one.
    const auto fault = FieldThatDoesNotReadBack(ButtonAction{"Red ", "x", QString()});
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Field, 0);
    EXPECT_EQ(fault->Fault, FieldFault::Blank);
}
