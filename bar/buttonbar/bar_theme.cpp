// Light and dark: the dialogs' palette and the bar's colours for the "Theme" setting.
#include "buttonbar/bar_theme.h"

#include <QApplication>
#include <QStyle>
#include <optional>

namespace qxbar {

namespace {
// Turns the theme setting into a shade, the shade into a palette for the whole application, and
// both into the bar's colours. ApplyTheme runs these steps in that order and keeps the results in
// one shared state, which CurrentBarColours reads. The desktop palette stays empty there until the
// first ApplyTheme, while the colours start out as the light set.
struct ThemeState {
    std::optional<QPalette> desktop;
    BarColours colours = BarColoursFor(ThemeShade::Light, QPalette());
};
ThemeState& state() {
    // Built on the first call, not during static initialization.
    static ThemeState s;
    return s;
}
} // namespace

ThemeShade PaletteShade(const QPalette& palette) {
    const int window = palette.color(QPalette::Active, QPalette::Window).lightness();
    const int text = palette.color(QPalette::Active, QPalette::WindowText).lightness();
    // Equal lightness counts as light.
    return window < text ? ThemeShade::Dark : ThemeShade::Light;
}

ThemeShade ChosenShade(const QString& theme, const QPalette& desktop) {
    if (theme.compare(u"light", Qt::CaseInsensitive) == 0)
        return ThemeShade::Light;
    if (theme.compare(u"dark", Qt::CaseInsensitive) == 0)
        return ThemeShade::Dark;
    return PaletteShade(desktop);
}

QPalette ThemePalette(ThemeShade shade, const QPalette& desktop, const QPalette& standardLight) {
    if (PaletteShade(desktop) == shade)
        return desktop;
    return shade == ThemeShade::Dark ? DarkPalette() : standardLight;
}

QPalette DarkPalette() {
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230);
    const QColor disabled(127, 127, 127), highlight(42, 130, 218);
    QPalette p;
    // Without a colour group, setColor fills the active, inactive and disabled groups alike, so
    // the disabled overrides have to come last.
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    // The bevel shades scale the window's brightness of 53: 150 gives about 79, while darker(200)
    // halves it to about 26.
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(125));
    p.setColor(QPalette::Dark, window.darker(200));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, highlight);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, window.lighter(130));
    return p;
}

BarColours BarColoursFor(ThemeShade shade, const QPalette& palette) {
    // The light colours are fixed and ignore the palette.
    if (shade == ThemeShade::Light)
        return {Qt::black, QColor(0, 0, 192), Qt::white};
    // With DarkPalette the frame's brightness drops from 53 to about 33, so it stays darker than
    // the dialogs' windows.
    return {palette.color(QPalette::Window).darker(160),
            palette.color(QPalette::Highlight).darker(170),
            palette.color(QPalette::HighlightedText)};
}

void ApplyTheme(const QString& theme) {
    ThemeState& s = state();
    // Later calls may find a palette set here: after "dark" on a light desktop, "system" would
    // read that one back and stay dark.
    if (!s.desktop)
        s.desktop = QApplication::palette();
    const ThemeShade shade = ChosenShade(theme, *s.desktop);
    const QPalette palette =
        ThemePalette(shade, *s.desktop, QApplication::style()->standardPalette());
    // Set only when it differs: every widget of the program repaints on a palette change.
    if (QApplication::palette() != palette)
        QApplication::setPalette(palette);
    // Updated even when the application's palette was left alone.
    s.colours = BarColoursFor(shade, palette);
}

BarColours CurrentBarColours() {
    return state().colours;
}

} // namespace qxbar
