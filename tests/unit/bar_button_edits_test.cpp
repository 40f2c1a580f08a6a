// Launchers dropped on the bar and buttons moved along it, as tables over real files.
#include "dialogs/bar_button_edits.h"
#include "model/shared_routines.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace qxbar;

namespace {

// Buttons 0 .. count-1 whose Left action is named after the button ("B3").
Settings numbered(int count) {
    Settings s;
    s.NumButtons = int16_t(count);
    // The actions table must be sized before the loop, because the loop writes into it by button
    // index. ButtonIcons is filled to the same count, so the two stay parallel.
    s.ButtonActions.resize(count);
    s.ButtonIcons.assign(std::size_t(count), ButtonIcon{});
    for (int b = 0; b < count; ++b) {
        // The same digit goes into the name, the command and the icon file. The move test relies
        // on this to work out the picture from the name: "B3" gives "i3.ico".
        ButtonAction& a = s.ButtonActions(1, 0, b);
        a.Name = "B" + QString::number(b);
        a.CommandLine = "prog" + QString::number(b);
        s.ButtonIcons[std::size_t(b)] = {"i" + QString::number(b) + ".ico", 0};
    }
    return s;
}

// Lists the names in button order, which makes a move or an addition visible as one list to
// compare. Highest() is the last index and not a count, hence the <= in the loop.
QStringList names(const ButtonSetupCopy& copy) {
    QStringList list;
    for (int b = 0; b <= copy.Highest(); ++b)
        list << copy.EditActions(1, 0, b).Name;
    return list;
}

// Returns the raw lines of one section in file order, so a test sees key order and unknown keys
// exactly as saved. The name must match in full, case included. A section that is absent gives an
// empty list, the same as one without keys.
QStringList sectionLines(const QByteArray& text, const QString& section) {
    QStringList lines;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(text).split("\r\n", Qt::SkipEmptyParts)) {
        // A header line switches collecting on or off and is not itself collected. The next header
        // therefore ends the section, whatever its name.
        if (line.startsWith('['))
            inside = line == "[" + section + "]";
        else if (inside)
            lines << line;
    }
    return lines;
}

// Puts the group header and the application type before the body. Rows that need another type or a
// missing or misplaced group write their text out in full instead.
QByteArray entry(const QByteArray& body) {
    return "[Desktop Entry]\nType=Application\n" + body;
}

} // namespace

// The target is the index the button ends up at, not a gap between buttons. Moving 1 to 4 gives B0
// B2 B3 B4 B1: buttons 2 to 4 each step down by one and B1 lands at 4. A refused move must leave
// the order as it was.
TEST(BarButtonEdits, MoveButtonClosesUpBehindTheMovedButton) {
    struct Case {
        int from, to;
        bool moved;
        QStringList order;
    } cases[] = {
        {3, 1, true, {"B0", "B3", "B1", "B2", "B4"}},
        {1, 4, true, {"B0", "B2", "B3", "B4", "B1"}},
        {2, 3, true, {"B0", "B1", "B3", "B2", "B4"}},
        {2, 2, true, {"B0", "B1", "B2", "B3", "B4"}},
        {0, 2, false, {"B0", "B1", "B2", "B3", "B4"}}, // button 0 never moves
        {2, 0, false, {"B0", "B1", "B2", "B3", "B4"}},
        {5, 1, false, {"B0", "B1", "B2", "B3", "B4"}},
        {1, 5, false, {"B0", "B1", "B2", "B3", "B4"}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, so one move cannot affect the next.
        ButtonSetupCopy copy = CopyOfButtons(numbered(5));
        EXPECT_EQ(MoveButton(copy, c.from, c.to), c.moved) << c.from << " to " << c.to;
        EXPECT_EQ(names(copy), c.order) << c.from << " to " << c.to;
        // The picture and the origin travel with the actions.
        for (int b = 0; b <= copy.Highest(); ++b)
            EXPECT_EQ("i" + copy.EditActions(1, 0, b).Name.mid(1) + ".ico",
                      copy.EditIcons[std::size_t(b)].IconFile);
    }
}

// Every key of a moved section goes with it, those the bar does not know included, and the
// sections that stay keep their text.
TEST(BarButtonEdits, AMovedButtonTakesItsWholeSection) {
    qxtest::TempHome home;
    const QString file = home.file("moved.ini");
    // The index is the button number. Entry 0 stays empty because the loop below writes sections
    // from button 1 on.
    const QStringList sections[] = {
        {},
        {"Left=B1,prog1,,NORMAL", "Icon=i1.ico,0"},
        {"Left=B2,prog2,,NORMAL", "Icon=i2.ico,0", "Key=Ctrl+Alt+2"},
        {"Left=B3,prog3,,NORMAL", "Icon=i3.ico,0", "Key=Meta+T", "Note=kept"},
        {"Left=B4,prog4,,NORMAL", "Icon=i4.ico,0"},
    };
    // Lines end in CRLF, which is also what sectionLines splits on. The text has to agree with
    // numbered(5), since the save is given those settings as the state before the edit.
    QByteArray text = "[Options]\r\nNum_Buttons=5\r\n";
    for (int b = 1; b <= 4; ++b)
        text +=
            "[" + ButtonSection(b).toUtf8() + "]\r\n" + sections[b].join("\r\n").toUtf8() + "\r\n";
    qxtest::writeFile(file, text);
    const Settings opened = numbered(5);
    ButtonSetupCopy copy = CopyOfButtons(opened);
    // After this the order is B0 B3 B1 B2 B4, so sections 1, 2 and 3 must hold what stood in 3, 1
    // and 2, and section 4 is unchanged.
    ASSERT_TRUE(MoveButton(copy, 3, 1));
    ProfileWriteResult result;
    const ButtonSavePlan plan = SaveButtons(opened, copy, file, result);
    ASSERT_TRUE(result.ok) << result.reason.toStdString();
    // The file is read back as bytes, so that the Key and Note lines are compared as well as the
    // values a Settings object holds.
    const QByteArray saved = qxtest::readFile(file);
    EXPECT_EQ(sectionLines(saved, "Button_01"), sections[3]);
    EXPECT_EQ(sectionLines(saved, "Button_02"), sections[1]);
    EXPECT_EQ(sectionLines(saved, "Button_03"), sections[2]);
    EXPECT_EQ(sectionLines(saved, "Button_04"), sections[4]);
    EXPECT_EQ(GetPrivateProfileInt("Options", "Num_Buttons", 0, file), 5);
    EXPECT_FALSE(plan.CountChanged);
    // These are positions after the move, not the buttons' old numbers: 1 now shows i3.ico, 2
    // shows i1.ico and 3 shows i2.ico. Buttons 0 and 4 kept their pictures and must not be listed.
    EXPECT_EQ(plan.ChangedIcons, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(plan.ButtonActions(1, 0, 1).Name, "B3");
}

TEST(BarButtonEdits, ADroppedEntryBecomesTheButtonTheImportWouldMake) {
    qxtest::TempHome home;
    const QString picture = qxtest::writeFile(home.file("pics/tool.png"), "not read here");
    struct Case {
        const char* what;
        QByteArray body;
        ButtonAction action;
        ButtonIcon icon;
    } cases[] = {
        {"field codes go, Path is the start directory, a theme icon stays a name",
         "Name=Tool\nExec=/bin/sh -c true %U\nPath=/srv/work\nIcon=utilities-terminal\n",
         {"Tool", "/bin/sh -c true", "/srv/work", RunNormal, 0, 0, 0, 0},
         {"utilities-terminal", 0}},
        {"an icon file that is there",
         "Name=Tool\nExec=/bin/sh\nIcon=" + picture.toUtf8() + "\n",
         {"Tool", "/bin/sh", "", RunNormal, 0, 0, 0, 0},
         {picture, 0}},
        {"an icon file that is not there, and no menu rule keeps a dropped entry out",
         "Name=Tool\nExec=/bin/sh\nIcon=/nowhere/tool.png\nNoDisplay=true\nOnlyShowIn=None;\n",
         {"Tool", "/bin/sh", "", RunNormal, 0, 0, 0, 0},
         {"", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row overwrites the same tool.desktop, so the result must come from the file's
        // present text.
        const QString file = qxtest::writeFile(home.file("tool.desktop"), entry(c.body));
        QString why;
        const auto launcher = ReadDroppedLauncher(file, why);
        // The result is dereferenced below, so an empty one has to end the test here, with the
        // reason printed.
        ASSERT_TRUE(launcher) << why.toStdString();
        EXPECT_EQ(launcher->Action, c.action);
        EXPECT_EQ(launcher->Icon, c.icon);
    }
}

TEST(BarButtonEdits, WhatIsNoLauncherSaysWhy) {
    qxtest::TempHome home;
    // The folder's name ends in .desktop, so the suffix alone cannot make it pass as a launcher.
    // Writing a file inside it is what brings the folder into being.
    const QString folder = home.file("apps.desktop");
    qxtest::writeFile(folder + "/inside", "x");
    // The entry at the front is valid by itself, so the refusal comes from the 2 MiB of filler
    // after it.
    const QString big =
        qxtest::writeFile(home.file("big.desktop"),
                          entry("Name=Big\nExec=/bin/sh\n") + QByteArray(2 * 1024 * 1024, '#'));
    // The garbage row states its length, 4 + 3 + 3 = 10 bytes, because a plain C string would end
    // at the first zero byte. Its literal is split after \x7f because the E that follows would be
    // taken as another hex digit.
    struct Case {
        QString file;
        QByteArray text; // written to file when not empty
        const char* why;
    } cases[] = {
        {folder, {}, "it is a folder, not a launcher (.desktop file)"},
        {home.file("notes.txt"), "Name=x", "it is no launcher (.desktop file)"},
        {home.file("gone.desktop"), {}, "it does not exist"},
        {big, {}, "it cannot be read as a launcher"},
        {home.file("link.desktop"), "[Desktop Entry]\nType=Link\nName=L\nURL=http://x/\n",
         "it is no application (Type=Application)"},
        {home.file("hidden.desktop"), entry("Name=H\nExec=/bin/sh\nHidden=true\n"),
         "it is marked as deleted (Hidden=true)"},
        {home.file("missing.desktop"), entry("Name=M\nExec=/nowhere/frob --now\n"),
         "its program /nowhere/frob is not installed"},
        {home.file("tryexec.desktop"), entry("Name=T\nTryExec=/nowhere/t\nExec=/bin/sh\n"),
         "its program /nowhere/t is not installed"},
        {home.file("noexec.desktop"), entry("Name=N\n"), "it has no Exec line"},
        {home.file("quote.desktop"), entry("Name=Q\nExec=\"/bin/sh\n"),
         "its Exec line cannot be read"},
        {home.file("codes.desktop"), entry("Name=C\nExec=%U %f\n"),
         "its program %U is not installed"},
        {home.file("noname.desktop"), "[Desktop Entry]\nType=Application\nExec=/bin/sh\n",
         "it has no Name in a [Desktop Entry] group"},
        {home.file("group.desktop"), "[Other]\nName=x\n[Desktop Entry]\nName=G\nExec=/bin/sh\n",
         "it does not begin with a [Desktop Entry] group"},
        {home.file("garbage.desktop"),
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\0\0\0",
                    10),
         "it is no desktop entry (its text cannot be read)"},
    };
    for (const Case& c : cases) {
        // Rows with empty text use a path as it stands: the folder and the big file already exist,
        // and gone.desktop must stay absent.
        if (!c.text.isEmpty())
            qxtest::writeFile(c.file, c.text);
        QString why;
        EXPECT_FALSE(ReadDroppedLauncher(c.file, why)) << c.file.toStdString();
        EXPECT_EQ(why, c.why) << c.file.toStdString();
    }
}

// A drop is all or nothing: a single bad file or too little room yields no copy at all, even when
// other files are good.
TEST(BarButtonEdits, ADropAddsEveryLauncherAfterTheLastButtonOrNone) {
    qxtest::TempHome home;
    const QString one = qxtest::writeFile(home.file("one.desktop"),
                                          entry("Name=One\nExec=/bin/sh -c one\nPath=/tmp\n"));
    const QString two =
        qxtest::writeFile(home.file("two.desktop"), entry("Name=Two\nExec=/bin/sh -c two\n"));
    const QString broken =
        qxtest::writeFile(home.file("broken.desktop"), entry("Name=B\nExec=/nowhere/x\n"));
    // The program is valid, so what is left to refuse is the name. Its comma would clash with the
    // commas that separate the fields of an action line such as "Left=B1,prog1,,NORMAL".
    const QString comma =
        qxtest::writeFile(home.file("comma.desktop"), entry("Name=Tea, Earl Grey\nExec=/bin/sh\n"));
    // These files are never created. The expected reason speaks of room and not of a missing file,
    // so the count must be checked before any file is opened.
    QStringList thousand;
    for (int i = 0; i < 1000; ++i)
        thousand << home.file(QString("never-read-%1.desktop").arg(i));
    const Settings settings = numbered(3);
    // The room is the total the bar can hold, not the free places. With three buttons, a room of 4
    // leaves 1 and a room of 64 leaves 61.
    struct Case {
        const char* what;
        QStringList files;
        int room;
        QStringList order; // empty: refused
        QString why;
    } cases[] = {
        {"two launchers", {one, two}, 10, {"B0", "B1", "B2", "One", "Two"}, ""},
        {"exactly the room left", {one}, 4, {"B0", "B1", "B2", "One"}, ""},
        {"one too many",
         {one, two},
         4,
         {},
         "2 files were dropped, but the bar has room for 1 "
         "more buttons: none was added"},
        {"a full bar", {one}, 3, {}, "The bar has no room for another button (it holds 3)"},
        {"a thousand files",
         thousand,
         64,
         {},
         "1000 files were dropped, but the bar has room for 61 more buttons: none was added"},
        {"a broken one among good ones",
         {one, broken, two},
         10,
         {},
         "Could not add " + broken + ": its program /nowhere/x is not installed"},
        {"nothing that names a file", {}, 10, {}, "Nothing was dropped that names a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        const auto copy = PlanLauncherDrop(settings, c.files, c.room, why);
        // The reason is compared for refused rows alone; an accepted row is judged by its buttons.
        if (c.order.isEmpty()) {
            EXPECT_FALSE(copy);
            EXPECT_EQ(why, c.why);
            continue;
        }
        ASSERT_TRUE(copy) << why.toStdString();
        EXPECT_EQ(names(*copy), c.order);
        // Both accepted rows drop one.desktop first, so it must be button 3, the first index after
        // B0 to B2.
        EXPECT_EQ(copy->EditActions(1, 0, 3).CommandLine, "/bin/sh -c one");
        EXPECT_EQ(copy->EditActions(1, 0, 3).StartDir, "/tmp");
        // An origin of -1 marks a button that has no counterpart among the settings' own buttons.
        EXPECT_EQ(copy->Origins[3], -1);
        EXPECT_EQ(copy->EditActions(1, 0, 1).Name, "B1"); // the buttons there stay
    }
    // A name the file cannot hold is said, not cut or changed.
    QString why;
    EXPECT_FALSE(PlanLauncherDrop(settings, {comma}, 10, why));
    // The button number in the message is the index the new button would have had, counted from 0.
    // Only the start of the text is pinned, so the wording after it may change.
    EXPECT_TRUE(why.startsWith("Could not add " + comma + ": The Name of button 3"))
        << why.toStdString();
}
