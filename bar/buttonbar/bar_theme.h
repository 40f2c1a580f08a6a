// Light and dark: the palette of the dialogs and the colours of the bar's frame and handle,
// chosen by the "Theme" setting.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

namespace qxbar {

enum class ThemeShade { Light, Dark };

// The shade a palette shows: dark when its window colour is darker than its text.
ThemeShade PaletteShade(const QPalette& palette);
// "light" and "dark" as they say; "system" (and anything else) the shade of the palette the
// desktop gives (its platform theme, QT_QPA_PLATFORMTHEME, or Qt's own).
ThemeShade ChosenShade(const QString& theme, const QPalette& desktop);

// The palette the dialogs take: the desktop's own when it has the chosen shade (so "light" on
// a light desktop changes nothing), else a palette of that shade.
QPalette ThemePalette(ThemeShade shade, const QPalette& desktop, const QPalette& standardLight);
// A dark palette with the roles every control draws with.
QPalette DarkPalette();

struct BarColours {
    QColor Frame;      // the bar's background around and between the buttons
    QColor Handle;     // the move handle of a floating bar
    QColor HandleText; // drawn on the handle
    bool operator==(const BarColours&) const = default;
};
// The bar's colours for a shade: the light ones are the bar's classic black frame and blue
// handle; the dark ones come from the dark palette.
BarColours BarColoursFor(ThemeShade shade, const QPalette& palette);

// Applies theme to the application (the palette every dialog takes) and remembers the bar's
// colours for it. The desktop's palette is taken the first time, before anything changed it.
void ApplyTheme(const QString& theme);
// The colours ApplyTheme chose last; the light ones before any theme was applied.
BarColours CurrentBarColours();

} // namespace qxbar
