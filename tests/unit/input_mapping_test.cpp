// The meaning of clicks, keys, drops and menu choices on the bar, without a window.
#include "model/input_mapping.h"

#include "platform/system/process.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace qxbar;

namespace {

ButtonAction named(const QString& name, const QString& commandLine = QStringLiteral("prog")) {
    ButtonAction a;
    a.Name = name;
    a.CommandLine = commandLine;
    return a;
}

std::string describe(int b, int k) {
    return "B=" + std::to_string(b) + " K=" + std::to_string(k);
}

} // namespace

TEST(InputMapping, PressIndexesForEveryButtonAndShiftValue) {
    const int mouseOf[] = {0, 1, 2, 3, 3, 3, 3, 3}; // by button value 0 .. 7
    const int shiftOf[] = {0, 1, 2, 3, 2, 2, 2, 2}; // by shift value 0 .. 7
    for (int b = 0; b <= 7; ++b)
        EXPECT_EQ(MouseIndex(b), mouseOf[b]) << b;
    EXPECT_EQ(MouseIndex(12), 3);
    for (int k = 0; k <= 7; ++k)
        EXPECT_EQ(PressShiftIndex(k), shiftOf[k]) << k;
}

TEST(InputMapping, ReleaseDecisionForEveryButtonAndShiftValue) {
    using R = ReleaseDecision;
    const R nothing{};
    auto run = [](int m, int s) { return R{R::Run, m, s}; };
    struct Case {
        int b, k;
        R expected;
    } cases[] = {
        {1, 0, run(1, 0)},
        {1, 1, run(1, 1)},
        {1, 2, {R::ButtonSetup}},
        {1, 3, nothing},
        {1, 4, run(1, 2)},
        {1, 5, nothing},
        {1, 6, nothing},
        {1, 7, nothing},
        {2, 0, run(2, 0)},
        {2, 1, run(2, 1)},
        {2, 2, run(2, 2)},
        {2, 3, nothing},
        {2, 4, run(2, 2)},
        {2, 5, nothing},
        {2, 6, nothing},
        {2, 7, nothing},
        {4, 0, run(3, 0)},
        {4, 1, run(3, 1)},
        {4, 2, run(3, 2)},
        {4, 3, nothing},
        {4, 4, run(3, 2)},
        {4, 5, nothing},
        {4, 6, nothing},
        {4, 7, nothing},
        // Two buttons at once count as the middle one; Ctrl is then no setup click.
        {3, 0, run(3, 0)},
        {3, 2, run(3, 2)},
        {0, 0, nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideRelease(c.b, c.k, 3), c.expected) << describe(c.b, c.k);
    EXPECT_EQ(DecideRelease(1, 2, 0), R{R::BarSetup});
    EXPECT_EQ(DecideRelease(1, 0, 0), run(1, 0));
}

TEST(InputMapping, PressOpensTheMenuForCtrlRightTheSettingOrAMenuAction) {
    ActionTable t;
    t.resize(3);
    t(1, 2, 1) = named("Menu", "MENU"); // Alt + left of button 1
    t(3, 0, 2) = named("m", "menu");    // the command word in any case
    t(1, 0, 2) = named("Editor", "xed");
    struct Case {
        int b, k;
        bool setting;
        int button;
        bool expected;
    } cases[] = {
        {2, 2, false, 2, true}, // Ctrl + right, always
        {2, 2, true, 2, true},
        {2, 0, false, 2, false}, // right without the setting presses the button
        {2, 0, true, 2, true},
        {2, 1, true, 2, false}, // the setting takes only the plain right button
        {2, 4, true, 2, false},
        {1, 4, false, 1, true}, // Alt + left "MENU"
        {1, 5, false, 1, true}, // Alt + Shift press maps to the Alt entry
        {1, 6, false, 1, true},
        {1, 0, false, 1, false},
        {1, 3, false, 1, false}, // Shift+Ctrl: no entry to test
        {4, 0, false, 2, true},
        {1, 0, false, 2, false},
        {2, 2, false, 9, true},  // Ctrl + right needs no table entry
        {4, 0, false, 9, false}, // beyond the table: no entry, no menu
    };
    for (const Case& c : cases)
        EXPECT_EQ(PressOpensMenu(c.b, c.k, c.setting, t, c.button), c.expected)
            << describe(c.b, c.k) << " setting=" << c.setting << " button=" << c.button;
}

TEST(InputMapping, ReleaseAndCursorEdges) {
    // A release on the far edge still counts; the cursor test treats the near edges as off.
    EXPECT_TRUE(ReleaseOnButton(0, 0, 32, 32));
    EXPECT_TRUE(ReleaseOnButton(32, 32, 32, 32));
    EXPECT_FALSE(ReleaseOnButton(-1, 10, 32, 32));
    EXPECT_FALSE(ReleaseOnButton(10, 33, 32, 32));
    EXPECT_FALSE(ReleaseOnButton(33, 10, 32, 32));
    const QRect button(34, 1, 32, 32);
    EXPECT_FALSE(CursorOutsideButton({50, 10}, button));
    EXPECT_FALSE(CursorOutsideButton({66, 33}, button));
    EXPECT_TRUE(CursorOutsideButton({34, 10}, button));
    EXPECT_TRUE(CursorOutsideButton({50, 1}, button));
    EXPECT_TRUE(CursorOutsideButton({67, 10}, button));
    EXPECT_TRUE(CursorOutsideButton({50, 34}, button));
}

TEST(InputMapping, MenuPointByLocation) {
    ScreenTwips s;
    s.TwipsPerPixelX = 15;
    s.TwipsPerPixelY = 12;
    // Bar at (100, 50) px, button at (34, 1) px, 32 x 32 px.
    const TwipRect button{34 * 15, 1 * 12, 32 * 15, 32 * 12};
    const QPoint lowerLeft(134, 83), lowerRight(166, 83), aboveBar(166, 50);
    const QPoint expected[] = {lowerLeft, lowerLeft,  aboveBar,  lowerRight,
                               lowerLeft, lowerRight, lowerLeft, lowerLeft};
    for (int location = 1; location <= 8; ++location)
        EXPECT_EQ(MenuPoint(location, 100 * 15, 50 * 12, button, s), expected[location - 1])
            << location;
    // Twips that are no whole pixel are cut, not rounded.
    EXPECT_EQ(MenuPoint(1, 29, 23, TwipRect{0, 0, 0, 0}, s), QPoint(1, 1));
}

TEST(InputMapping, DropTargetFindsTheFirstButtonHitButNeverButtonZero) {
    const std::vector<QRect> buttons = {QRect(2, 1, 32, 32), QRect(34, 1, 32, 32),
                                        QRect(66, 1, 32, 32), QRect(98, 1, 32, 32)};
    struct Case {
        QPoint point;
        int shown, expected;
    } cases[] = {
        {{10, 10}, 4, -1},                   // button 0 takes no drops
        {{40, 10}, 4, 1},   {{34, 1}, 4, 1}, // edges included
        {{66, 33}, 4, 1},                    // the shared edge goes to the first button
        {{67, 10}, 4, 2},   {{100, 10}, 4, 3}, {{100, 10}, 3, -1}, // not shown
        {{100, 10}, 9, 3}, // more shown than there are rectangles
        {{40, 34}, 4, -1}, // the margin below the buttons
        {{200, 10}, 4, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropTarget(c.point, buttons, c.shown), c.expected)
            << c.point.x() << "," << c.point.y() << " shown " << c.shown;
    EXPECT_EQ(DropTarget({40, 10}, {}, 4), -1);
}

TEST(InputMapping, DroppedFilesStayOneArgumentEach) {
    ButtonAction editor = named("Editor", "xed --new-window");
    editor.StartDir = "/srv";
    const QStringList files = {"/tmp/plain.txt", "/tmp/with blank.txt", "/tmp/it's \"q\".txt",
                               "/tmp/$HOME;ls"};
    const std::vector<ButtonAction> runs = DropActions(editor, files);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Name, "Editor");
    EXPECT_EQ(runs[0].StartDir, "/srv");
    EXPECT_TRUE(runs[0].CommandLine.startsWith("xed --new-window /tmp/plain.txt "));
    const CommandSplit split = SplitCommandLine(runs[0].CommandLine);
    ASSERT_TRUE(split.ok()) << split.error.toStdString();
    EXPECT_EQ(split.arguments, QStringList({"xed", "--new-window"}) + files);
}

TEST(InputMapping, DropOnAProgramPickerStartsEveryFileByItself) {
    for (const char* word : {"ENTER PROGRAM", "select program"}) {
        ButtonAction picker = named(word, word);
        picker.RunMode = RunMaximized;
        const std::vector<ButtonAction> runs =
            DropActions(picker, {"/opt/tools/run me", "/usr/bin/xed", "/top"});
        ASSERT_EQ(runs.size(), 3u) << word;
        EXPECT_EQ(runs[0].StartDir, "/opt/tools");
        EXPECT_EQ(SplitCommandLine(runs[0].CommandLine).arguments,
                  QStringList{"/opt/tools/run me"});
        EXPECT_EQ(runs[1].StartDir, "/usr/bin");
        EXPECT_EQ(runs[1].CommandLine, "/usr/bin/xed");
        EXPECT_EQ(runs[2].StartDir, "/");
        for (const ButtonAction& run : runs) {
            EXPECT_EQ(run.RunMode, RunNormal);
            EXPECT_TRUE(run.Name.isEmpty()); // a name would be taken for a command word
        }
    }
}

TEST(InputMapping, DropRunsNothingWithoutFilesOrAnAction) {
    EXPECT_TRUE(DropActions(named("Editor", "xed"), {}).empty());
    EXPECT_TRUE(DropActions(ButtonAction{}, {"/usr/bin/xterm"}).empty());
    EXPECT_TRUE(DropActions(named("Blank", "  "), {"/usr/bin/xterm"}).empty());
    EXPECT_TRUE(DropActions(named("Editor", "xed"), {QString(), QString()}).empty());
    const std::vector<ButtonAction> one = DropActions(named("Editor", "xed"), {"", "/tmp/a", ""});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].CommandLine, "xed /tmp/a");
    // Hundreds of files still make one run.
    QStringList many;
    for (int i = 0; i < 500; ++i)
        many << QStringLiteral("/tmp/file %1").arg(i);
    const std::vector<ButtonAction> runs = DropActions(named("Editor", "xed"), many);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(SplitCommandLine(runs[0].CommandLine).arguments.size(), 501);
}

TEST(InputMapping, LocationMenuChecksThePresentLocation) {
    const ActionTable none;
    const std::vector<MenuItem> items = MenuItems(-666, 6, none);
    const std::vector<MenuItem> expected = {
        {0, "&Cancel", false},
        {1, "Configure QX&Bar...", false},
        {2, "-", false},
        {3, "Top", false},
        {4, "Right", false},
        {5, "Bottom", false},
        {6, "Left", false},
        {7, "Float Horizontal", false},
        {8, "Float Vertical", true},
        {9, "Fixed Horizontal", false},
        {10, "Fixed Vertical", false},
    };
    EXPECT_EQ(items, expected);
    // A location outside the eight checks nothing.
    for (const MenuItem& item : MenuItems(-666, 0, none))
        EXPECT_FALSE(item.checked) << item.caption.toStdString();
}

TEST(InputMapping, ButtonMenuListsNamedActionsInMouseOrder) {
    ActionTable t;
    t.resize(4);
    t(3, 2, 2) = named("Calc");                 // Alt + middle
    t(1, 0, 2) = named("Editor");               // left
    t(2, 1, 2) = named("Files");                // Shift + right
    t(2, 0, 2) = named("", "/usr/bin/unnamed"); // a command line without a name is not listed
    t(1, 0, 0) = named("ABOUT QXBAR", "ABOUT QXBAR");
    t(1, 1, 3) = named("R&D \"tools\"\tnow");

    const std::vector<MenuItem> button2 = MenuItems(2, 1, t);
    const std::vector<MenuItem> expected2 = {
        {0, "&Cancel", false},
        {1, "Configure &Button...", false},
        {2, "-", false},
        {10, "Editor\t(Left)", false},
        {21, "Files\t(Shift-Right)", false},
        {32, "Calc\t(Alt-Middle)", false},
    };
    EXPECT_EQ(button2, expected2);

    const std::vector<MenuItem> button0 = MenuItems(0, 1, t);
    ASSERT_EQ(button0.size(), 4u);
    EXPECT_EQ(button0[1].caption, "Configure QX&Bar...");
    EXPECT_EQ(button0[3], (MenuItem{10, "ABOUT QXBAR\t(Left)", false}));

    // The user's '&' shows as itself and a tab in the name does not move the key name.
    const std::vector<MenuItem> button3 = MenuItems(3, 1, t);
    ASSERT_EQ(button3.size(), 4u);
    EXPECT_EQ(button3[3], (MenuItem{11, "R&&D \"tools\" now\t(Shift-Left)", false}));

    // No named action, or no entry at all: Cancel, the setup item and the separator.
    EXPECT_EQ(MenuItems(1, 1, t).size(), 3u);
    EXPECT_EQ(MenuItems(40, 1, t).size(), 3u);
}

TEST(InputMapping, MenuChoices) {
    using C = MenuChoice;
    struct Case {
        int index, button, location;
        C expected;
    } cases[] = {
        {0, 2, 1, {}},
        {1, 2, 1, {C::ButtonSetup}},
        {1, 0, 1, {C::BarSetup}},
        {1, -666, 1, {C::BarSetup}},
        {8, -666, 6, {}}, // the present location again: nothing
        {3, -666, 6, {C::MoveBar, 1}},
        {10, -666, 1, {C::MoveBar, 8}},
        {10, 2, 1, {C::Run, 0, 1, 0}}, // in a button menu 10 is the left action
        {21, 2, 1, {C::Run, 0, 2, 1}},
        {32, 0, 1, {C::Run, 0, 3, 2}},
        {5, 2, 1, {}},
        {33, 2, 1, {}},
        {42, 2, 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideMenuChoice(c.index, c.button, c.location), c.expected)
            << c.index << " on " << c.button;
}

// A bar of button 0 alone (an INI edited to Num_Buttons=1): its menus, by mouse on button 0 or
// by Alt+P, lead into the button setup too, whose Add makes button 1. With any other button
// they stay as they were.
TEST(InputMapping, ABarOfButtonZeroAloneOffersTheButtonSetup) {
    using C = MenuChoice;
    ActionTable alone;
    alone.resize(1);
    alone(1, 0, 0) = named("ABOUT QXBAR", "ABOUT QXBAR");
    ActionTable two;
    two.resize(2);
    const MenuItem item{kFirstButtonItem, "Configure &Button...", false};
    for (const int menu : {0, -666}) {
        SCOPED_TRACE(menu);
        const std::vector<MenuItem> items = MenuItems(menu, 1, alone);
        ASSERT_GE(items.size(), 4u);
        EXPECT_EQ(items[1].caption, "Configure QX&Bar...");
        EXPECT_EQ(items[2], item);
        EXPECT_EQ(items[3].index, 2); // then the separator
        EXPECT_EQ(DecideMenuChoice(kFirstButtonItem, menu, 1), C{C::ButtonSetup});
        EXPECT_EQ(DecideMenuChoice(1, menu, 1), C{C::BarSetup});
        const std::vector<MenuItem> more = MenuItems(menu, 1, two);
        EXPECT_EQ(std::count(more.begin(), more.end(), item), 0);
    }
    EXPECT_EQ(DecideMenuChoice(kFirstButtonItem, 2, 1), C{});
}

TEST(InputMapping, KeysInTableOrder) {
    using K = KeyCommand;
    const int F5 = 116, F12 = 123;
    struct Case {
        int key, shift;
        K expected;
    } cases[] = {
        {F12, 7, K::CloseBar},     {F12, 6, K::None},
        {F12, 0, K::None},         {'M', 4, K::MinimizeBar},
        {'M', 5, K::None},         {'C', 4, K::BarSetup},
        {'C', 2, K::None},         {'T', 4, K::ToggleOnTop},
        {'T', 6, K::None},         {'U', 4, K::ReleaseButton},
        {'P', 2, K::NextLocation}, {'P', 3, K::PreviousLocation},
        {'P', 6, K::NextLocation}, {'P', 7, K::PreviousLocation}, // Ctrl wins over Alt
        {'P', 4, K::LocationMenu}, {'P', 5, K::None},
        {'P', 0, K::None},         {F5, 4, K::None},
        {'X', 4, K::None},         {0, 4, K::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideKey(c.key, c.shift), c.expected) << c.key << " K=" << c.shift;
}

TEST(InputMapping, LocationSteps) {
    EXPECT_EQ(SteppedLocation(8, false), 1);
    EXPECT_EQ(SteppedLocation(1, true), 8);
    EXPECT_EQ(SteppedLocation(4, false), 5);
    EXPECT_EQ(SteppedLocation(4, true), 3);
}

TEST(InputMapping, ADropOnButtonZeroTheHandleOrFreeSpaceAddsButtons) {
    const std::vector<QRect> buttons = {QRect(2, 1, 32, 32), QRect(34, 1, 32, 32),
                                        QRect(66, 1, 32, 32)};
    const DropPlace add{DropPlace::AddButtons, -1};
    struct Case {
        QPoint point;
        int shown;
        DropPlace expected;
    } cases[] = {
        {{10, 10}, 3, add},                      // button 0
        {{1, 10}, 3, add},                       // the handle or the frame before it
        {{40, 10}, 3, {DropPlace::OnButton, 1}}, // keeps going to the button's program
        {{98, 33}, 3, {DropPlace::OnButton, 2}}, // edges included
        {{200, 10}, 3, add},                     // the free space after the buttons
        {{70, 10}, 2, add},                      // a button not shown is free space
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideDrop(c.point, buttons, c.shown), c.expected)
            << c.point.x() << "," << c.point.y() << " shown " << c.shown;
}

TEST(InputMapping, AButtonDraggedAlongTheBarGoesToTheNearestPlace) {
    const std::vector<QRect> across = {QRect(2, 1, 32, 32), QRect(34, 1, 32, 32),
                                       QRect(66, 1, 32, 32), QRect(98, 1, 32, 32)};
    const std::vector<QRect> down = {QRect(1, 2, 32, 32), QRect(1, 34, 32, 32),
                                     QRect(1, 66, 32, 32), QRect(1, 98, 32, 32)};
    struct Case {
        const std::vector<QRect>* bar;
        QPoint point;
        int shown, expected;
    } cases[] = {
        {&across, {10, 10}, 4, 1}, // over button 0: the first place a button can take
        {&across, {40, 30}, 4, 1},  {&across, {82, 2}, 4, 2},
        {&across, {120, 16}, 4, 3}, {&across, {500, 16}, 4, 3}, // beyond the last: the last place
        {&across, {120, 16}, 3, 2},                             // a button not shown is no place
        {&down, {16, 70}, 4, 2},    {&down, {30, 130}, 4, 3},
        {&down, {16, 0}, 4, 1},     {&across, {40, 10}, 1, -1}, // button 0 alone: nowhere to go
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReorderTarget(c.point, *c.bar, c.shown), c.expected)
            << c.point.x() << "," << c.point.y() << " shown " << c.shown;
}
