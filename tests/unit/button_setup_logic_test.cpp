// The button setup's working copy and save plan as tables, without widgets.
#include "dialogs/button_setup_logic.h"
#include "model/shared_routines.h"
#include "platform/desktop/file_dialog.h"
#include "test_support.h"

#include <QFile>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <thread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qxbar;

namespace {

// Buttons 0 .. count-1 whose Left action is named after the button ("B3") and whose icon is
// "iN.ico".
Settings numbered(int count) {
    Settings s;
    // The count and the tables are separate fields, so both are set here: NumButtons says how many
    // buttons exist, while the tables must have a row for each of them before the loop writes
    // there.
    s.NumButtons = int16_t(count);
    s.ButtonActions.resize(count);
    s.ButtonIcons.assign(std::size_t(count), ButtonIcon{});
    for (int b = 0; b < count; ++b) {
        // The indices are mouse button, shift state and button number. Mouse button 1 with shift
        // state 0 is the action stored under the key "Left".
        ButtonAction& a = s.ButtonActions(1, 0, b);
        a.Name = "B" + QString::number(b);
        a.CommandLine = "prog" + QString::number(b);
        s.ButtonIcons[std::size_t(b)] = {"i" + QString::number(b) + ".ico", 0};
    }
    return s;
}

// The sections the copy moves, as a file written from settings holds them.
MovedSections sectionsOf(const Settings& s, const ButtonSetupCopy& copy) {
    MovedSections sections;
    // The numbers are asked of the copy, but the contents come from the settings, because a moved
    // section must carry what the file holds and not what the dialog edited.
    for (const int b : MovedSectionNumbers(copy)) {
        // After an Add the copy can reach past the settings' last button. Such a number has no row
        // in the tables and no section in the file, so it is passed over.
        if (b >= s.NumButtons)
            continue;
        ButtonAction left = s.ButtonActions(1, 0, b);
        const ButtonIcon& icon = s.ButtonIcons[std::size_t(b)];
        // Left and Icon are what numbered() fills in. An action that a test puts in another slot
        // of the settings is therefore not in these sections.
        sections[b] = {{"Left", FormatButtonAction(left)},
                       {"Icon", icon.IconFile + "," + QString::number(icon.IconIndex)}};
    }
    return sections;
}

// One "name/icon file" entry for each button from 0 to the highest, so a single comparison shows
// the count, the order and that action and icon moved together. A blank button reads "/".
QStringList names(const ButtonSetupCopy& copy) {
    QStringList list;
    for (int b = 0; b <= copy.Highest(); ++b)
        list << copy.EditActions(1, 0, b).Name + "/" + copy.EditIcons[std::size_t(b)].IconFile;
    return list;
}

} // namespace

TEST(ButtonSetupLogic, AddStopsAtMaxButtonsAndInsertsAfterTheCurrentButton) {
    ButtonSetupCopy copy = CopyOfButtons(numbered(9)); // H = 8
    int16_t current = 8;
    // The limit counts buttons, and numbers start at 0: with a limit of 10 the highest number is
    // 9. Nine buttons therefore leave room for exactly one more.
    EXPECT_TRUE(AddButton(copy, current, 10));
    EXPECT_EQ(copy.Highest(), 9);
    EXPECT_EQ(current, 9);
    EXPECT_EQ(names(copy).last(), "/");
    // A refused Add must leave both the copy and the current button as they were, or the dialog
    // would show a button that does not exist.
    EXPECT_FALSE(AddButton(copy, current, 10));
    EXPECT_EQ(copy.Highest(), 9);
    EXPECT_EQ(current, 9);

    // Starting in the middle shows the shift: the blank button goes in at 0 + 1, the old 1 and 2
    // become 2 and 3, and the current button is the new one.
    copy = CopyOfButtons(numbered(3));
    current = 0;
    ASSERT_TRUE(AddButton(copy, current, 10));
    EXPECT_EQ(current, 1);
    EXPECT_EQ(names(copy), QStringList({"B0/i0.ico", "/", "B1/i1.ico", "B2/i2.ico"}));
}

TEST(ButtonSetupLogic, RemoveMovesTheHigherButtonsDownAndStepsBack) {
    ButtonSetupCopy copy = CopyOfButtons(numbered(6));
    int16_t current = 3;
    // Taking out 3 of 0 to 5 brings 4 and 5 down to 3 and 4, with their icons. The current button
    // becomes 2, the one before the gap.
    ASSERT_EQ(RemoveButton(copy, current), RemoveResult::Removed);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(names(copy),
              QStringList({"B0/i0.ico", "B1/i1.ico", "B2/i2.ico", "B4/i4.ico", "B5/i5.ico"}));
    // Button 0 has an answer of its own and is never taken out, even with four others beside it.
    // The highest number stays 4.
    current = 0;
    EXPECT_EQ(RemoveButton(copy, current), RemoveResult::ButtonZero);
    EXPECT_EQ(copy.Highest(), 4);
}

TEST(ButtonSetupLogic, TheLastButtonBesideButtonZeroStays) {
    ButtonSetupCopy copy = CopyOfButtons(numbered(3));
    int16_t current = 2;
    // This first Remove is allowed, since button 1 remains beside button 0. The second one would
    // leave button 0 alone, so it is refused with LastButton and changes nothing.
    ASSERT_EQ(RemoveButton(copy, current), RemoveResult::Removed);
    ASSERT_EQ(current, 1);
    EXPECT_EQ(RemoveButton(copy, current), RemoveResult::LastButton);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(names(copy), QStringList({"B0/i0.ico", "B1/i1.ico"}));
}

TEST(ButtonSetupLogic, SwapAnswers) {
    // The highest button is 5 in these cases. An answer counts when it is exactly two different
    // whole numbers from 1 to 5, so 0 and 6 both fall outside. Extra blanks do not matter, and the
    // pair keeps the order typed.
    const std::optional<SwapPair> none;
    const struct {
        const char* answer;
        std::optional<SwapPair> pair;
    } cases[] = {
        {"2 5", SwapPair{2, 5}},
        {"  2   5  ", SwapPair{2, 5}},
        {"5 2", SwapPair{5, 2}},
        {"2", none},
        {"", none},
        {"0 3", none},
        {"3 3", none},
        {"2 a", none},
        {"2 3 4", none},
        {"2 6", none},
        {"6 2", none},
        {"-1 2", none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSwapAnswer(c.answer, 5), c.pair) << c.answer;
    // The prompt is compared whole, line break included, and must name the same range that
    // ParseSwapAnswer accepts for the same highest number.
    EXPECT_EQ(SwapPrompt(5), "Enter the numbers of the two buttons you wish to swap seperated by "
                             "a space.\r\nThey must be between 1 and 5");
}

TEST(ButtonSetupLogic, SixteenBitNumbers) {
    // Both ends of the 16-bit range are accepted, and blanks around the number are ignored.
    EXPECT_EQ(SixteenBitNumber("32767"), int16_t(32767));
    EXPECT_EQ(SixteenBitNumber(" -32768 "), int16_t(-32768));
    // One past the top must give no value. A plain cast to int16_t would turn 32768 into -32768
    // and let it through.
    EXPECT_EQ(SixteenBitNumber("32768"), std::nullopt);
    // The text must be a number to its end: "12px" is not read as 12, and an empty field is not
    // read as 0.
    EXPECT_EQ(SixteenBitNumber("12px"), std::nullopt);
    EXPECT_EQ(SixteenBitNumber(""), std::nullopt);
}

TEST(ButtonSetupLogic, AFieldThatWouldNotReadBackIsFoundAndNamed) {
    const Settings s = numbered(3);
    // Field 0 is the name, 1 the command line and 2 the startup directory. An action is stored as
    // one line with commas between its fields, so a comma inside a field would shift those after
    // it, and a line break would cut the line short.
    const struct {
        int field;
        QString text;
        bool refused;
        const char* says;
    } cases[] = {
        {0, "a,b", true, "The Name of button 2 (Right Button, Shift) holds a comma"},
        {1, "ed a,b", true, "The Command Line of button 2 (Right Button, Shift) holds a comma"},
        {2, "/tmp/x,y", true, "The Startup Dir of button 2 (Right Button, Shift) holds a comma"},
        {1, "ed\nx", true, "The Command Line of button 2 (Right Button, Shift) holds a line break"},
        {2, "/tmp\r", true, "The Startup Dir of button 2 (Right Button, Shift) holds a line break"},
        {0, QString("a") + QChar(0) + "b", true,
         "The Name of button 2 (Right Button, Shift) holds "
         "a character"},
        // Not trimmed by the dialog: the blank would be lost, and the blame is the field's own.
        {0, "Red ", true, "The Name of button 2 (Right Button, Shift) begins or ends with a blank"},
        {2, " /tmp", true, "The Startup Dir of button 2 (Right Button, Shift) begins or ends"},
        {0, "plain", false, ""},
        {1, "ed \"a b\"", false, ""},
        {1, "ed\ta  b", false, ""},
        {0, "\"quoted\"", false, ""},
        {2, "/Tmp/Mixed", false, ""},
        {1, QString(10000, u'x'), false, ""},
    };
    for (const auto& c : cases) {
        ButtonSetupCopy copy = CopyOfButtons(s);
        // Mouse button 2, shift state 1, button 2: the messages call this place "button 2 (Right
        // Button, Shift)".
        ButtonAction& a = copy.EditActions(2, 1, 2);
        // The other fields get harmless values so that the field under test is the sole cause of a
        // refusal. The command line must not be empty, because an action without one counts as
        // empty and its name is not looked at.
        a.Name = "N";
        a.CommandLine = "cmd";
        (c.field == 0 ? a.Name : c.field == 1 ? a.CommandLine : a.StartDir) = c.text;
        const auto bad = FindUnstorableField(s, copy);
        // This must stop the case when it fails, as the lines below read the problem. The text is
        // cut to 40 characters because one case is 10000 long.
        ASSERT_EQ(bad.has_value(), c.refused) << c.text.left(40).toStdString();
        if (!bad)
            continue;
        EXPECT_EQ(bad->Place, (ActionPlace{2, 1, 2}));
        EXPECT_EQ(bad->Problem.Field, c.field);
        // Only the start of the message is compared, so the wording after the named place and
        // cause is free to differ.
        EXPECT_TRUE(UnstorableFieldMessage(*bad).startsWith(c.says))
            << UnstorableFieldMessage(*bad).toStdString();
    }
    // A comma in a name without a command line is the empty action: nothing to refuse.
    ButtonSetupCopy copy = CopyOfButtons(s);
    copy.EditActions(1, 1, 1).Name = "a,b";
    EXPECT_FALSE(FindUnstorableField(s, copy));
}

TEST(ButtonSetupLogic, ACustomWindowWithoutSizeAndAPictureWithACommaAreRefused) {
    const Settings s = numbered(3);
    // The refused field is counted from kPlaceFields in the order x, y, width, height, so width is
    // + 2 and height + 3. Position may be zero or negative, but a size must be at least 1 both
    // ways.
    const struct {
        int x, y, width, height;
        int field; // -1: accepted
    } cases[] = {
        {5, 6, 400, 300, -1},
        {0, 0, 1, 1, -1},
        {-20, -30, 10, 10, -1},
        {5, 6, 0, 300, kPlaceFields + 2},
        {5, 6, 400, 0, kPlaceFields + 3},
        {5, 6, -4, 300, kPlaceFields + 2},
    };
    for (const auto& c : cases) {
        ButtonSetupCopy copy = CopyOfButtons(s);
        ButtonAction& a = copy.EditActions(1, 0, 1);
        // The four place numbers are part of the stored action in this run mode, which is why
        // their values matter here.
        a.RunMode = RunCustom;
        a.X = int16_t(c.x);
        a.Y = int16_t(c.y);
        a.Width = int16_t(c.width);
        a.Height = int16_t(c.height);
        const auto bad = FindUnstorableField(s, copy);
        // A field of -1 stands for an accepted window, so a refusal is expected exactly when the
        // field is 0 or more.
        ASSERT_EQ(bad.has_value(), c.field >= 0) << c.width << "x" << c.height;
        if (bad) {
            EXPECT_EQ(bad->Problem.Field, c.field);
            EXPECT_TRUE(UnstorableFieldMessage(*bad).contains("is below 1"));
        }
    }
    // A command word keeps no size: nothing to refuse.
    ButtonSetupCopy word = CopyOfButtons(s);
    // The same custom mode with a size of 0 by 0 passes when the command line is a command word,
    // unlike the program commands above.
    word.EditActions(1, 0, 1) = ButtonAction{"", "EXIT QXBAR", "", RunCustom, 0, 0, 0, 0};
    EXPECT_FALSE(FindUnstorableField(s, word));

    ButtonSetupCopy picture = CopyOfButtons(s);
    // An icon is stored as file, comma, index, so a comma in the file name would make the index
    // unreadable. kPictureField marks the problem as the icon's and not an action's.
    picture.EditIcons[2] = ButtonIcon{"/pics/a,b.png", 0};
    const auto bad = FindUnstorableField(s, picture);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->Problem.Field, kPictureField);
    EXPECT_TRUE(
        UnstorableFieldMessage(*bad).startsWith("The picture file of button 2 holds a comma"))
        << UnstorableFieldMessage(*bad).toStdString();
}

TEST(ButtonSetupLogic, SaveWritesEveryButtonBelowTheCountAndDeletesTheRemovedSections) {
    const Settings s = numbered(40);
    ButtonSetupCopy copy = CopyOfButtons(s);
    // The edit is made before the Remove on purpose: it must travel with its button from 30 to 29
    // and be saved under the new number.
    copy.EditActions(1, 0, 30).CommandLine = "changed";
    int16_t current = 3;
    ASSERT_EQ(RemoveButton(copy, current), RemoveResult::Removed);
    // The moved sections are handed in as the file holds them. The plan lays the dialog's edits
    // over them, which is how 29 gets the old 30 with the changed command line.
    const ButtonSavePlan plan = PlanButtonSave(s, copy, sectionsOf(s, copy));
    EXPECT_TRUE(plan.CountChanged);
    EXPECT_EQ(plan.NumButtons, 39);
    // The next two checks index the list, so the test must stop here if it is shorter.
    ASSERT_GE(plan.Edits.size(), 2u);
    // Forty buttons less one gives 39, numbered 0 to 38. The new count comes first.
    EXPECT_EQ(plan.Edits[0], (ProfileEdit{"Options", "Num_Buttons", "39"}));
    // Button_39 is the one section past the new end. An edit with neither key nor value deletes a
    // whole section.
    EXPECT_EQ(plan.Edits[1], (ProfileEdit{"Button_39", QString(), QString()}));
    // Button 29 now holds what was 30, edited; 38 holds what was 39.
    const auto has = [&](const ProfileEdit& e) {
        return std::find(plan.Edits.begin(), plan.Edits.end(), e) != plan.Edits.end();
    };
    EXPECT_TRUE(has({"Button_29", "Left", "B30,changed,,NORMAL"}));
    EXPECT_TRUE(has({"Button_38", "Left", "B39,prog39,,NORMAL"}));
    EXPECT_TRUE(has({"Button_38", "Icon", "i39.ico,0"}));
    EXPECT_TRUE(has({"Button_03", "Left", "B4,prog4,,NORMAL"}));
    // A moved section keeps its place in the file: no section is deleted below the new count.
    for (int b = 0; b < 39; ++b)
        EXPECT_FALSE(has({ButtonSection(b), QString(), QString()})) << b;
    // Buttons 0 to 2 lie below the removed one, so they keep their numbers and nothing is written
    // for them.
    EXPECT_FALSE(has({"Button_02", "Left", "B2,prog2,,NORMAL"})); // unchanged
    EXPECT_EQ(plan.ButtonActions(1, 0, 29).CommandLine, "changed");
    // From 3 upward each button shows the icon of its old upper neighbour: 3 now has i4.ico and 38
    // has i39.ico. Those two are the first and last icons to be loaded anew.
    EXPECT_EQ(plan.ChangedIcons.front(), 3);
    EXPECT_EQ(plan.ChangedIcons.back(), 38);
}

TEST(ButtonSetupLogic, SaveOfEmptiedActionsCustomModesAndClearedIcons) {
    const Settings s = numbered(3);
    ButtonSetupCopy copy = CopyOfButtons(s);
    // The one action button 1 had is its Left, so clearing the button gives a single edit with a
    // null value, which removes the key.
    ClearButtonActions(copy, 1);
    // Mouse button 3 with shift state 2 is stored under "Alt-Middle". In custom mode the position
    // and size follow the mode word, giving eight fields instead of four.
    ButtonAction& custom = copy.EditActions(3, 2, 2);
    custom = {"Clock", "xclock", "/Tmp", RunCustom, 10, 20, 300, 200};
    copy.EditIcons[2] = ButtonIcon{};
    // No button was moved, so there are no sections to hand over.
    const ButtonSavePlan plan = PlanButtonSave(s, copy, {});
    EXPECT_FALSE(plan.CountChanged);
    EXPECT_EQ(plan.Edits, (std::vector<ProfileEdit>{
                              {"Button_01", "Left", QString()},
                              {"Button_02", "Alt-Middle", "Clock,xclock,/Tmp,CUSTOM,10,20,300,200"},
                              {"Button_02", "Icon", ""},
                          }));
    // QString's comparison takes null and empty as equal, so the list above cannot tell them
    // apart. The difference matters: a null value would delete the Icon key.
    EXPECT_FALSE(plan.Edits[2].Value.isNull()); // the key stays, empty
}

// A reload of the file while the dialog is open: the user's edits are laid over what the file
// now holds, and the save planned against it writes only those edits.
TEST(ButtonSetupLogic, AReloadKeepsTheEditsOverWhatTheFileNowHolds) {
    // The numbers for removed and edited are those the buttons had when the dialog opened, while
    // the shown ones are positions in the copy. An origin is the button's number in the file as it
    // now stands, or -1 when the file no longer has it.
    struct Case {
        const char* what;
        int baseCount, currentCount;
        int removed;     // button removed in the dialog, 0 for none
        int edited;      // button whose Left command line the user typed
        int shownBefore; // the dialog's button before the reload
        QStringList names;
        std::vector<int> origins;
        int shownAfter;
    };
    // In "the file lost two" the file keeps 0 to 2. Button 3 held no edit and is dropped, while
    // button 4 does and is put after the last one, at 3 with origin -1. The dialog showed 4, so it
    // now shows 3.
    const Case cases[] = {
        {"same count", 4, 4, 0, 2, 2, {"B0", "Out1", "B2", "B3"}, {0, 1, 2, 3}, 2},
        {"the file gained two",
         3,
         5,
         0,
         1,
         1,
         {"B0", "B1", "Out2", "B3", "B4"},
         {0, 1, 2, 3, 4},
         1},
        // Button 3 went from the file and was not touched; button 4 went but holds an edit.
        {"the file lost two", 5, 3, 0, 4, 4, {"B0", "Out1", "Out2", "B4"}, {0, 1, 2, -1}, 3},
        {"after a Remove", 4, 4, 1, 3, 2, {"B0", "Out2", "B3"}, {0, 2, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three states meet here: base is what the dialog opened with, current is what the file
        // now holds, and copy is base with the user's edits. An edit is recognised as a difference
        // between copy and base.
        const Settings base = numbered(c.baseCount);
        Settings current = numbered(c.currentCount);
        // Another program changed the Left names of buttons 1 and 2 and the Middle of 3.
        for (int b = 1; b <= 2 && b < c.currentCount; ++b)
            current.ButtonActions(1, 0, b).Name = "Out" + QString::number(b);
        if (c.currentCount > 3)
            current.ButtonActions(3, 0, 3) = {"Mid", "mid", "", RunNormal, 0, 0, 0, 0};
        ButtonSetupCopy copy = CopyOfButtons(base);
        // RemoveButton takes the button from this variable and steps it back, so a variable of its
        // own keeps the case's number intact.
        int16_t at = int16_t(c.removed);
        if (c.removed > 0) {
            ASSERT_EQ(RemoveButton(copy, at), RemoveResult::Removed);
        }
        // Removing 1 moves the later buttons down, so the button opened as 3 is now at 2. The edit
        // must go to the present position.
        const int edited = EditedButtonOf(copy, c.edited);
        ASSERT_GE(edited, 0);
        // Changing the command line makes the whole action the user's, name included. That is why
        // the edited button keeps its "B" name in the expected lists even where the file now says
        // "Out".
        copy.EditActions(1, 0, edited).CommandLine = "mine";
        // The rebase moves this along with the button it points to, so it is read again
        // afterwards.
        int16_t shown = int16_t(c.shownBefore);
        const ButtonSetupCopy rebased = RebaseButtonCopy(base, current, copy, shown);
        QStringList got;
        for (int b = 0; b <= rebased.Highest(); ++b)
            got << rebased.EditActions(1, 0, b).Name;
        EXPECT_EQ(got, c.names);
        EXPECT_EQ(rebased.Origins, c.origins);
        EXPECT_EQ(shown, c.shownAfter);
        const int mine =
            int(std::find(c.origins.begin(), c.origins.end(), c.edited) - c.origins.begin());
        // The edited button is found by its origin. When the file lost it, its origin is -1 and
        // the search finds nothing, but it was then put last, so the highest number is used.
        const int at2 = mine < int(c.origins.size()) ? mine : rebased.Highest();
        EXPECT_EQ(rebased.EditActions(1, 0, at2).CommandLine, "mine");
        // The plan is made against current and not base. Planned against base, the other program's
        // changes would look like edits to be written.
        const ButtonSavePlan plan = PlanButtonSave(current, rebased, sectionsOf(current, rebased));
        // Nothing another program wrote is written back over, but for the one action the user
        // edited: an action is one key, and the user's is the newer word on it.
        for (const ProfileEdit& e : plan.Edits)
            EXPECT_FALSE((e.Value.startsWith("B1,") || e.Value.startsWith("B2,")) &&
                         !e.Value.contains("mine"))
                << qPrintable(e.Section + " " + e.Key + "=" + e.Value);
        // After a Remove the old button 3 stands at 2, so this place is checked only where the
        // numbers have not moved.
        if (c.currentCount > 3 && c.removed == 0) {
            EXPECT_EQ(plan.ButtonActions(3, 0, 3).Name, "Mid");
        }
        EXPECT_EQ(plan.ButtonActions(1, 0, at2).CommandLine, "mine");
        EXPECT_EQ(plan.NumButtons, rebased.Highest() + 1);
    }
}

// The lines of a section of an INI text, without line ends; empty when there is none.
QStringList sectionLines(const QByteArray& text, const QString& section) {
    QStringList lines;
    bool inside = false;
    // Empty parts are dropped, so neither the final line break nor blank lines between sections
    // show up as lines.
    for (const QString& line : QString::fromUtf8(text).split("\r\n", Qt::SkipEmptyParts)) {
        if (line.startsWith('['))
            inside = line == "[" + section + "]";
        else if (inside)
            lines << line;
    }
    // A section without lines gives the same empty list as one that is not there. An expected {}
    // therefore fits both a deleted section and a blank button's.
    return lines;
}

// Another program changes button 3 while the dialog is open; the dialog moves it (and edits
// its Right action): what reaches the file at OK is the other program's button 3, with the edit.
// Also when the change lands after the bar's last read before the write (played by a held read
// of the older file): the moved sections are read under the writer's lock.
TEST(ButtonSetupSave, MovedSectionsAreTakenFromTheFileAsItIsAtOK) {
    // The other program changes the Left action and adds two more keys. The value in quotes shows
    // that the line is moved as it stands, since reading and rewriting it could lose the blanks.
    const QStringList outside = {"Left=Outside,prog3 --new,,MAX", "Icon=i3.ico,0", "Key=F3",
                                 "Note=\"  spaced  \""};
    // The dialog's own edit adds a key the section did not have, and it is expected after the
    // lines already there.
    const QStringList outsideEdited = outside + QStringList{"Right=Mine,mine,,NORMAL"};
    const auto plain = [](int b) {
        const QString n = QString::number(b);
        return QStringList{"Left=B" + n + ",prog" + n + ",,NORMAL", "Icon=i" + n + ".ico,0"};
    };
    enum Op { Remove1, Swap1And3, AddAfter2 };
    struct Case {
        const char* what;
        Op op;
        int count;                           // buttons after the save
        std::map<int, QStringList> sections; // by number after the save
    };
    // Button 3, the one changed from outside, ends up at 2 after the Remove, at 1 after the Swap
    // and at 4 after the Add. The Remove leaves no section 4, and the Add leaves section 3 blank.
    const Case cases[] = {
        {"Remove of 1", Remove1, 4, {{1, plain(2)}, {2, outsideEdited}, {3, plain(4)}, {4, {}}}},
        {"Swap of 1 and 3", Swap1And3, 5, {{1, outsideEdited}, {2, plain(2)}, {3, plain(1)}}},
        {"Add after 2", AddAfter2, 6, {{2, plain(2)}, {3, {}}, {4, outsideEdited}, {5, plain(4)}}},
    };
    for (const bool late : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (late ? ", saved after the last read" : ""));
            qxtest::TempHome home;
            const QString file = home.file("moved.ini");
            QByteArray text = "[Options]\r\nNum_Buttons=5\r\n";
            for (int b = 1; b <= 4; ++b)
                text += "[" + ButtonSection(b).toUtf8() + "]\r\n" + plain(b).join("\r\n").toUtf8() +
                        "\r\n";
            qxtest::writeFile(file, text);
            // This matches the text just written and stays as it is when the file changes below,
            // so anything new in the saved sections must have come from the file.
            const Settings opened = numbered(5); // what the bar read before the outside change
            ButtonSetupCopy copy = CopyOfButtons(opened);
            std::optional<ProfileReadScope> held;
            if (late) {
                // The scope must be open and have read the file before the outside change is
                // written. That way it holds the older text while the save runs.
                held.emplace();
                ASSERT_EQ(GetPrivateProfileString("Button_03", "Left", "", 99, file),
                          "B3,prog3,,NORMAL");
            }
            text.replace("Left=B3,prog3,,NORMAL\r\nIcon=i3.ico,0\r\n",
                         outside.join("\r\n").toUtf8() + "\r\n");
            qxtest::writeFile(file, text);

            int16_t current = 1;
            switch (c.op) {
            case Remove1:
                ASSERT_EQ(RemoveButton(copy, current), RemoveResult::Removed);
                break;
            case Swap1And3:
                SwapButtons(copy, 1, 3);
                break;
            case AddAfter2:
                // An added button goes in after the current one, so 2 makes the new button 3 and
                // moves the old 3 to 4.
                current = 2;
                ASSERT_TRUE(AddButton(copy, current, 10));
                break;
            }
            // This is asked after the operation, since it gives where the button opened as 3
            // stands now.
            const int three = EditedButtonOf(copy, 3);
            ASSERT_GE(three, 1);
            copy.EditActions(2, 0, three) = {"Mine", "mine", "", RunNormal, 0, 0, 0, 0};

            ProfileWriteResult result;
            // The settings passed in still hold the old button 3. The plan that comes back must
            // nevertheless describe the file as it was found at the save.
            const ButtonSavePlan plan = SaveButtons(opened, copy, file, result);
            ASSERT_TRUE(result.ok) << result.reason.toStdString();
            // The raw bytes are compared as well as the values read back, because the order of
            // lines and the quotes are visible only there.
            const QByteArray saved = qxtest::readFile(file);
            EXPECT_EQ(GetPrivateProfileInt("Options", "Num_Buttons", 0, file), c.count);
            for (const auto& [b, lines] : c.sections)
                EXPECT_EQ(sectionLines(saved, ButtonSection(b)), lines)
                    << ButtonSection(b).toStdString();
            // The quoted value reads back with its blanks, and the bar's tables are the file's.
            EXPECT_EQ(GetPrivateProfileString(ButtonSection(three), "Note", "", 99, file),
                      "  spaced  ");
            // "prog3 --new" and MAX were never in the settings or the copy, so seeing them here
            // shows that the plan's tables were filled from the moved section.
            EXPECT_EQ(plan.ButtonActions(1, 0, three).CommandLine, "prog3 --new");
            EXPECT_EQ(plan.ButtonActions(1, 0, three).RunMode, RunMaximized);
            EXPECT_EQ(plan.ButtonActions(2, 0, three).Name, "Mine");
        }
}

TEST(FileDialogFilter, PatternsIgnoreCaseAndProgramsAreFoundByPermission) {
    qxtest::TempHome home;
    const QString tool = qxtest::writeFile(home.file("tool.ico"), "x");
    const QString upper = qxtest::writeFile(home.file("RUN.EXE"), "x");
    const QString script = qxtest::writeFile(home.file("launch"), "#!/bin/sh\n");
    // The script has no extension, so its permission to be run is the one thing by which it can be
    // taken for a program.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString text = qxtest::writeFile(home.file("notes.txt"), "x");
    // Names and patterns alternate between the bars, so four parts make two filters, and a
    // semicolon separates the patterns of one filter.
    const QList<FileFilter> filters = ParseFileFilters("Program Files|*.bat;*.exe|Icons|*.ICO");
    ASSERT_EQ(filters.size(), 2);
    // A copy is changed so that filters[0] stays without the flag. The same script is then
    // accepted by one and refused by the other, which shows that the flag decides.
    FileFilter programs = filters[0];
    programs.Executables = true;
    EXPECT_TRUE(FileFilterAccepts(filters[1], QFileInfo(tool)));
    EXPECT_FALSE(FileFilterAccepts(filters[1], QFileInfo(text)));
    EXPECT_TRUE(FileFilterAccepts(programs, QFileInfo(upper)));
    EXPECT_TRUE(FileFilterAccepts(programs, QFileInfo(script)));
    EXPECT_FALSE(FileFilterAccepts(filters[0], QFileInfo(script)));
    EXPECT_FALSE(FileFilterAccepts(programs, QFileInfo(text)));
    EXPECT_TRUE(FileFilterAccepts(programs, QFileInfo(home.path())));
}

TEST(FileDialogFilter, AskFileNamePutsAllFilesFirstAndAnswersThroughTheHook) {
    QString seen;
    int index = 0;
    // The hook answers in place of a dialog and notes what it was given. It refers to local
    // variables, so it must not outlive this test.
    SetFileDialogHook([&](const QString& filter, int i, const QString& title, const QString&) {
        seen = filter + "|" + title;
        index = i;
        return QString("/Some/Path/Tool.EXE");
    });
    EXPECT_EQ(AskFileName("Program Files|*.exe", 1, "SELECT PROGRAM", "exe"),
              "/Some/Path/Tool.EXE");
    // The hook gets the caller's filter and index unchanged, with nothing put in front of them.
    EXPECT_EQ(seen, "Program Files|*.exe|SELECT PROGRAM");
    EXPECT_EQ(index, 1);
    // An empty hook takes the earlier one out before the variables it refers to go out of scope.
    SetFileDialogHook({});
}

TEST(ButtonSetupSave, AKilledSaveOfEveryButtonLeavesTheOldOrTheNewFile) {
    qxtest::TempHome home;
    const QString file = home.file("kill.ini");
    const Settings before = numbered(100);
    // Three long actions of every button change, and back again.
    ButtonSetupCopy edited = CopyOfButtons(before);
    // The three slots, Right, Middle and Shift with Left, are empty in the settings. Going forward
    // thus adds 3 keys to each of 100 buttons, 300 edits in all, and going back removes the same
    // 300.
    for (int b = 0; b < 100; ++b)
        for (const auto& [mouse, shift] : {std::pair{2, 0}, {3, 0}, {1, 1}})
            edited.EditActions(mouse, shift, b).CommandLine =
                QString("edited %1 ").arg(b) + QString(200, QChar('x'));
    const ButtonSavePlan forward = PlanButtonSave(before, edited, {});
    ASSERT_EQ(forward.Edits.size(), 300u);
    // These are the settings as they stand after the forward save, the starting point from which
    // the way back must be planned.
    Settings after = before;
    after.ButtonActions = forward.ButtonActions;
    const ButtonSavePlan back = PlanButtonSave(after, CopyOfButtons(before), {});
    ASSERT_EQ(back.Edits.size(), 300u);

    // The whole states the file may be in: as written, saved forward, saved back.
    QByteArray text = "[Options]\r\nNum_Buttons=100\r\n";
    for (int b = 0; b < 100; ++b)
        text += "[" + ButtonSection(b).toUtf8() + "]\r\nLeft=B" + QByteArray::number(b) + ",prog" +
                QByteArray::number(b) + ",,NORMAL\r\n";
    // Each save goes the dialog's own way, planned on the file under the writer's lock.
    const ButtonSetupCopy original = CopyOfButtons(before);
    // Settings and copy must be paired by direction: from before to edited, or from after to the
    // original. With the wrong pair there would be no difference to save.
    const auto save = [&](bool forwards) {
        ProfileWriteResult result;
        SaveButtons(forwards ? before : after, forwards ? edited : original, file, result);
        return result.ok;
    };
    qxtest::writeFile(file, text);
    ASSERT_TRUE(save(true));
    const QByteArray saved = qxtest::readFile(file);
    ASSERT_TRUE(save(false));
    // The way back is kept as a state of its own and not assumed to match the first text byte for
    // byte.
    const QByteArray restored = qxtest::readFile(file);
    // Saving forward again must give the same bytes as the first time. This shows that alternating
    // saves move between known states, so the list of allowed contents is complete.
    ASSERT_TRUE(save(true));
    ASSERT_EQ(qxtest::readFile(file), saved);
    // The file starts over from the first text, so that the first save in the run has something to
    // change.
    qxtest::writeFile(file, text);

    // Even rounds save forward and odd ones back. Whatever moment the writer is killed at, the
    // file must be one of the three whole states and never a mixture.
    const int changed =
        qxtest::KillWriterAtRandom(file, 30, std::chrono::microseconds(60000), 20240612,
                                   [&](int i) { save(i % 2 == 0); }, {text, saved, restored});
    // If the file had never changed, finding it whole would prove nothing about an interrupted
    // save.
    EXPECT_GT(changed, 0) << "no save ever went through";
}

namespace {

Settings withKeys(int count, const std::vector<QString>& keys) {
    Settings s = numbered(count);
    s.ButtonKeys = keys;
    // Shorter lists are filled up with empty keys, so there is one entry for each button, as the
    // tests index this list by button number.
    s.ButtonKeys.resize(std::size_t(count));
    return s;
}

} // namespace

// A button's key moves with it on Add, Remove and Swap, and reaches the file in its section:
// in place as a changed "Key" (deleted when emptied), moved with the rest of the section.
TEST(ButtonSetupSave, KeysMoveWithTheirButtonsAndAreSavedInTheirSections) {
    enum Op { None, Remove1, Swap1And3, AddAfter1 };
    struct Case {
        const char* what;
        Op op;
        QString editOfThree;       // the key button 3 (wherever it went) gets; null: unchanged
        std::vector<QString> keys; // by number after the save
    };
    // The keys start at buttons 1 and 3. Remove of 1 takes its key away and brings the other down
    // to 2. Add after 1 moves button 3 to 4, so the edit made to it is expected there.
    const Case cases[] = {
        {"an edit in place", None, "Meta+T", {"", "Ctrl+Alt+1", "", "Meta+T"}},
        {"a key emptied", None, "", {"", "Ctrl+Alt+1", "", ""}},
        {"Remove of 1", Remove1, QString(), {"", "", "Ctrl+Alt+3"}},
        {"Swap of 1 and 3", Swap1And3, QString(), {"", "Ctrl+Alt+3", "", "Ctrl+Alt+1"}},
        {"Add after 1", AddAfter1, "Alt+F2", {"", "Ctrl+Alt+1", "", "", "Alt+F2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qxtest::TempHome home;
        const QString file = home.file("keys.ini");
        const Settings opened = withKeys(4, {"", "Ctrl+Alt+1", "", "Ctrl+Alt+3"});
        QByteArray text = "[Options]\r\nNum_Buttons=4\r\n";
        for (int b = 1; b <= 3; ++b) {
            const QString n = QString::number(b);
            text += "[" + ButtonSection(b).toUtf8() + "]\r\nLeft=B" + n.toUtf8() + ",prog" +
                    n.toUtf8() + ",,NORMAL\r\nIcon=i" + n.toUtf8() + ".ico,0\r\n";
            // A button without a key has no Key line, which is also how an emptied key must look
            // after the save.
            if (!opened.ButtonKeys[std::size_t(b)].isEmpty())
                text += "Key=" + opened.ButtonKeys[std::size_t(b)].toUtf8() + "\r\n";
        }
        qxtest::writeFile(file, text);
        ButtonSetupCopy copy = CopyOfButtons(opened);
        int16_t current = 1;
        switch (c.op) {
        case None:
            break;
        case Remove1:
            ASSERT_EQ(RemoveButton(copy, current), RemoveResult::Removed);
            break;
        case Swap1And3:
            SwapButtons(copy, 1, 3);
            break;
        case AddAfter1:
            ASSERT_TRUE(AddButton(copy, current, 10));
            EXPECT_EQ(copy.EditKeys[std::size_t(current)], "") << "an added button has no key";
            break;
        }
        // A null text means no edit, whereas an empty one is an edit that clears the key, so the
        // test is for null and not for empty.
        if (!c.editOfThree.isNull())
            copy.EditKeys[std::size_t(EditedButtonOf(copy, 3))] = c.editOfThree;
        ProfileWriteResult result;
        const ButtonSavePlan plan = SaveButtons(opened, copy, file, result);
        ASSERT_TRUE(result.ok) << result.reason.toStdString();
        // Comparing the whole list also checks its length, which must follow the new number of
        // buttons.
        EXPECT_EQ(plan.ButtonKeys, c.keys);
        // The default "(none)" tells a missing key from one that is present but empty. Button 0
        // has no key in any case, so the loop starts at 1.
        for (std::size_t b = 1; b < c.keys.size(); ++b)
            EXPECT_EQ(GetPrivateProfileString(ButtonSection(int(b)), "Key", "(none)", 99, file),
                      c.keys[b].isEmpty() ? QString("(none)") : c.keys[b])
                << b;
    }
}

TEST(ButtonSetupLogic, AKeyThatNamesNoChordOrIsAnotherButtonsIsRefused) {
    // Button 2 holds a key that names no chord. Other buttons' edits are still accepted below, so
    // a bad value that was already there does not block them.
    const Settings s = withKeys(4, {"", "Ctrl+Alt+1", "Ctrl+Banana", ""});
    struct Case {
        int button;
        QString key;
        std::optional<int> refused; // the button named, when refused
        const char* says;
    } cases[] = {
        {3, "Meta+T", std::nullopt, ""},
        {3, "", std::nullopt, ""},
        {3, "Ctrl+Alt+1", 3, "already the key of button 1"},
        {3, "alt+ctrl+1", 3, "already the key of button 1"},
        {3, "Shift+A", 3, "needs Ctrl, Alt or Meta"},
        {0, "Ctrl+Alt+Shift+Meta+F5", std::nullopt, ""},
        // A value the file held is the user's to keep: it was said when the bar loaded it.
        {1, "Ctrl+Alt+1", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        ButtonSetupCopy copy = CopyOfButtons(s);
        copy.EditKeys[std::size_t(c.button)] = c.key;
        // Keys are compared as chords and not as text: "alt+ctrl+1" clashes with "Ctrl+Alt+1"
        // despite its order and case. Shift alone is not enough of a modifier.
        const auto bad = FindUnusableKey(s, copy);
        SCOPED_TRACE(c.key.toStdString());
        ASSERT_EQ(bad.has_value(), c.refused.has_value());
        if (bad) {
            // The button reported is the one the user edited, and the one that already has the key
            // appears in the message.
            EXPECT_EQ(bad->Button, *c.refused);
            EXPECT_TRUE(bad->Message.contains(c.says)) << bad->Message.toStdString();
        }
    }
}

TEST(ButtonSetupLogic, AReloadKeepsAnEditedKeyAndTakesTheOthersFromTheFile) {
    // Both keys change in the file, but the user edits only that of button 2. Button 1 must take
    // the file's new Ctrl+Alt+8, and button 2 must keep Meta+2 over the file's Ctrl+Alt+9.
    const Settings base = withKeys(3, {"", "Ctrl+Alt+1", "Ctrl+Alt+2"});
    const Settings current = withKeys(3, {"", "Ctrl+Alt+8", "Ctrl+Alt+9"});
    ButtonSetupCopy copy = CopyOfButtons(base);
    copy.EditKeys[2] = "Meta+2";
    int16_t shown = 2;
    const ButtonSetupCopy rebased = RebaseButtonCopy(base, current, copy, shown);
    EXPECT_EQ(rebased.EditKeys, (std::vector<QString>{"", "Ctrl+Alt+8", "Meta+2"}));
}
