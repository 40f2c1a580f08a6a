// The "Theme" setting: the shade it chooses on light and dark desktops, the palette the
// dialogs take (the desktop's own wherever it fits), and the bar's colours.
#include "buttonbar/bar_theme.h"

#include <QApplication>
#include <QStyle>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {
// QPalette works out the other colours from the one button colour. WindowText is set by hand so
// that the contrast between window and text is fixed here.
QPalette lightDesktop() {
    QPalette p(QColor(240, 240, 240));
    p.setColor(QPalette::WindowText, Qt::black);
    return p;
}
QPalette darkDesktop() {
    QPalette p(QColor(40, 44, 52));
    p.setColor(QPalette::WindowText, QColor(220, 220, 220));
    return p;
}
} // namespace

TEST(BarTheme, TheSettingOrTheDesktopChoosesTheShade) {
    struct Case {
        const char* theme;
        bool darkDesktop;
        ThemeShade shade;
    };
    // An unknown or empty setting behaves like "system": "purple" gives Light on the light desktop
    // and Dark on the dark one.
    const Case cases[] = {
        {"light", false, ThemeShade::Light},  {"light", true, ThemeShade::Light},
        {"dark", false, ThemeShade::Dark},    {"dark", true, ThemeShade::Dark},
        {"DARK", false, ThemeShade::Dark},    {"system", false, ThemeShade::Light},
        {"system", true, ThemeShade::Dark},   {"", true, ThemeShade::Dark},
        {"purple", false, ThemeShade::Light}, {"purple", true, ThemeShade::Dark},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChosenShade(c.theme, c.darkDesktop ? darkDesktop() : lightDesktop()), c.shade)
            << c.theme << (c.darkDesktop ? " on a dark desktop" : " on a light desktop");
}

TEST(BarTheme, TheDesktopPaletteStandsWhereItHasTheShade) {
    const QPalette standard = QApplication::style()->standardPalette();
    EXPECT_EQ(ThemePalette(ThemeShade::Light, lightDesktop(), standard), lightDesktop());
    EXPECT_EQ(ThemePalette(ThemeShade::Dark, darkDesktop(), standard), darkDesktop());
    // Where the desktop has the wrong shade the replacement differs: Light takes the style's
    // standard palette, Dark takes DarkPalette().
    EXPECT_EQ(ThemePalette(ThemeShade::Light, darkDesktop(), standard), standard);
    const QPalette dark = ThemePalette(ThemeShade::Dark, lightDesktop(), standard);
    EXPECT_EQ(dark, DarkPalette());
    EXPECT_EQ(PaletteShade(dark), ThemeShade::Dark);
    // Text stays readable on every surface a control draws.
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::Window, QPalette::WindowText},
        {QPalette::Base, QPalette::Text},
        {QPalette::Button, QPalette::ButtonText},
        {QPalette::Highlight, QPalette::HighlightedText},
        {QPalette::ToolTipBase, QPalette::ToolTipText}};
    // Lightness runs from 0 to 255, so a gap above 100 keeps text and background well apart.
    for (const auto& [back, front] : pairs)
        EXPECT_GT(std::abs(dark.color(back).lightness() - dark.color(front).lightness()), 100)
            << back << " / " << front;
}

TEST(BarTheme, LightKeepsTheClassicBarColours) {
    // A dark palette goes in and the fixed light colours still come out, so the shade decides here
    // and not the palette.
    const BarColours light = BarColoursFor(ThemeShade::Light, darkDesktop());
    EXPECT_EQ(light, (BarColours{Qt::black, QColor(0, 0, 192), Qt::white}));
    const BarColours dark = BarColoursFor(ThemeShade::Dark, DarkPalette());
    EXPECT_NE(dark.Handle, light.Handle);
    EXPECT_LT(dark.Frame.lightness(), 60);
    EXPECT_GT(std::abs(dark.Handle.lightness() - dark.HandleText.lightness()), 100);
}

TEST(BarTheme, ApplyingSetsTheApplicationAndGoesBackToTheDesktop) {
    // Taken before the first ApplyTheme, which replaces the application's palette. Later there
    // would be nothing to compare with.
    const QPalette desktop = QApplication::palette();
    // The checks after "system" need a light desktop: on a dark one "system" would choose Dark and
    // the frame would not be black.
    ASSERT_EQ(PaletteShade(desktop), ThemeShade::Light) << "the test platform's palette";
    ApplyTheme("dark");
    EXPECT_EQ(PaletteShade(QApplication::palette()), ThemeShade::Dark);
    EXPECT_EQ(CurrentBarColours(), BarColoursFor(ThemeShade::Dark, DarkPalette()));
    ApplyTheme("system");
    EXPECT_EQ(QApplication::palette(), desktop) << "the desktop's palette, not a copy of it";
    EXPECT_EQ(CurrentBarColours().Frame, QColor(Qt::black));
    // Dark goes first so that "light" has something to undo; the desktop's palette is already in
    // place after "system". Ending on "light" also leaves the process-wide palette as it was
    // found.
    ApplyTheme("dark");
    ApplyTheme("light");
    EXPECT_EQ(QApplication::palette(), desktop);
}
