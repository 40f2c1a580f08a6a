// The bar setup's desktop panel choices: the theme list, the monitor list and the delay text.
#include "dialogs/bar_setup_logic.h"

#include <gtest/gtest.h>
#include <optional>

using namespace qxbar;

// The index is a place in the list and the value is the text behind it. System at 0 also serves as
// the fallback for whatever matches nothing.
TEST(BarSetupLogic, ThemeListAndValues) {
    EXPECT_EQ(ThemeItems(), (QStringList{"System", "Light", "Dark"}));
    struct Case {
        const char* value;
        int index;
    };
    // Case and surrounding blanks do not matter, so " Dark " gives 2. The rest must match whole:
    // "dark;rm -rf" begins with a known value and still gives 0.
    const Case cases[] = {{"system", 0}, {"light", 1}, {"dark", 2}, {" Dark ", 2},
                          {"LIGHT", 1},  {"", 0},      {"grey", 0}, {"dark;rm -rf", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ThemeIndex(c.value), c.index) << c.value;
    for (int i : {0, 1, 2})
        EXPECT_EQ(ThemeIndex(ThemeValue(i)), i);
    // An index outside the list, on either side, gives "system".
    EXPECT_EQ(ThemeValue(-1), "system");
    EXPECT_EQ(ThemeValue(7), "system");
}

TEST(BarSetupLogic, MonitorListKeepsAnUnpluggedChoice) {
    struct Case {
        QStringList names;
        QString value;
        QStringList items;
        int index;
    };
    const QString primary = QStringLiteral("Primary Monitor");
    const Case cases[] = {
        {{"HDMI-1", "DP-2"}, "", {primary, "HDMI-1", "DP-2"}, 0},
        {{"HDMI-1", "DP-2"}, "DP-2", {primary, "HDMI-1", "DP-2"}, 2},
        {{"HDMI-1"}, " DP-2 ", {primary, "HDMI-1", "DP-2"}, 2}, // unplugged: kept
        {{"HDMI-1", "HDMI-1", ""}, "", {primary, "HDMI-1"}, 0}, // duplicates and blanks
        {{}, "", {primary}, 0},
        {{"Primary Monitor"}, "Primary Monitor", {primary, "Primary Monitor"}, 1},
    };
    for (const Case& c : cases) {
        // The index is looked up in the list just built, because an unplugged choice has a place
        // only there: with HDMI-1 connected, " DP-2 " is trimmed, appended and found at 2.
        const QStringList items = MonitorItems(c.names, c.value);
        EXPECT_EQ(items, c.items) << c.value.toStdString();
        const int index = MonitorIndex(items, c.value);
        EXPECT_EQ(index, c.index) << c.value.toStdString();
        // The way back goes by place, not by text: index 0 gives "", while a monitor really named
        // "Primary Monitor" sits at 1 and gives its name.
        EXPECT_EQ(MonitorValue(items, index), c.value.trimmed()) << c.value.toStdString();
    }
    EXPECT_EQ(MonitorValue({primary, "HDMI-1"}, 5), "");
    EXPECT_EQ(MonitorValue({primary, "HDMI-1"}, -1), "");
}

TEST(BarSetupLogic, DelayIsWholeMillisecondsWithinTheRange) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Plain ASCII digits from 0 to 10000 count, with blanks around them and leading zeros allowed.
    // A sign, an exponent, a fraction, an inner blank or a number too big for int gives no value.
    const Case cases[] = {
        {"700", 700}, {" 0 ", 0},          {"10000", 10000}, {"00250", 250}, {"10001", {}},
        {"-1", {}},   {"7e2", {}},         {"", {}},         {"  ", {}},     {"1.5", {}},
        {"+5", {}},   {"99999999999", {}}, {"\u0663", {}},   {"70 0", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoHideDelayValue(QString::fromUtf8(c.text)), c.value) << c.text;
}
