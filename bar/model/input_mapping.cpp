// What a click, a key, a drop or a menu choice on the bar means: pure functions, no window.
#include "model/input_mapping.h"

#include "model/shared_routines.h"
#include "platform/system/process.h"

namespace qxbar {

namespace {

// Translates raw input on the bar into decisions that the caller carries out. Presses, releases
// and menu choices are reduced to a mouse index 1 to 3 and a shift index 0 to 2, which select an
// entry in the action table. MenuItems numbers the menu's entries and DecideMenuChoice decodes
// those numbers, so the two must change together. Drops and reordering are matched against the
// buttons' rectangles, leaving out button 0. Nothing is remembered between calls.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;
constexpr int kLeft = 1, kRight = 2;
// Stands in for a button index to ask for the menu of locations; being negative, it cannot collide
// with a real button.
constexpr int kLocationMenu = -666;

// Indexed by location minus 1, so the order must follow the location numbers 1 to 8.
const char* const kLocationCaptions[] = {"Top",
                                         "Right",
                                         "Bottom",
                                         "Left",
                                         "Float Horizontal",
                                         "Float Vertical",
                                         "Fixed Horizontal",
                                         "Fixed Vertical"};

QString upper(const QString& text) {
    return text.toUpper();
}

// A name is the user's text: an '&' in it is no mnemonic and a tab would split the caption.
QString menuText(const QString& name) {
    QString text = name;
    // Doubling makes the menu show one '&': "R&D" becomes "R&&D".
    text.replace(u'&', QStringLiteral("&&"));
    text.replace(u'\t', u' ');
    return text;
}

} // namespace

// Button values are bits, so the middle button arrives as 4 and becomes 3, the table's third mouse
// column. Zero or less gives 0, which is no button.
int MouseIndex(int buttonValue) {
    if (buttonValue <= 0)
        return 0;
    return buttonValue >= 3 ? 3 : buttonValue;
}

// Alt wins over the other modifiers. Ctrl alone is already 2 and so shares the Alt entries, while
// Shift with Ctrl gives 3, which is beyond the shift indexes 0 to 2.
int PressShiftIndex(int shiftValue) {
    if (shiftValue & kAlt)
        return 2;
    return shiftValue & (kShift | kCtrl);
}

// The two fixed right clicks are tested before the table, so they open the menu whatever action
// the button holds. The modifiers must match exactly there: Shift+Ctrl+right falls through to the
// table.
bool PressOpensMenu(int buttonValue, int shiftValue, bool rightButtonForMenus,
                    const ActionTable& actions, int button) {
    if (shiftValue == kCtrl && buttonValue == kRight)
        return true;
    if (rightButtonForMenus && buttonValue == kRight && shiftValue == 0)
        return true;
    const int m = MouseIndex(buttonValue), s = PressShiftIndex(shiftValue);
    // The entry is read only after has() confirms it. The command is compared without trimming, so
    // blanks around the word prevent a match.
    return actions.has(m, s, button) &&
           upper(actions(m, s, button).CommandLine) == QLatin1String("MENU");
}

// Ctrl+left is taken first, otherwise it would run the entry it shares with Alt. Alt together with
// another modifier exceeds 4 and decides nothing, although PressShiftIndex maps it to 2.
ReleaseDecision DecideRelease(int buttonValue, int shiftValue, int button) {
    if (shiftValue == kCtrl && buttonValue == kLeft)
        return {button == 0 ? ReleaseDecision::BarSetup : ReleaseDecision::ButtonSetup};
    const int m = MouseIndex(buttonValue);
    if (m == 0 || shiftValue < 0 || shiftValue > kAlt)
        return {};
    // Shift+Ctrl has no entry in the table: the bar leaves that combination alone.
    if (shiftValue == (kShift | kCtrl))
        return {};
    const int s = shiftValue == kAlt ? 2 : shiftValue;
    return {ReleaseDecision::Run, m, s};
}

// Coordinates are relative to the button and both edges count: a width of 32 accepts x from 0 to
// 32.
bool ReleaseOnButton(int x, int y, int width, int height) {
    return x >= 0 && x <= width && y >= 0 && y <= height;
}

// The left and top edges count as outside here, the far ones as inside: a button at x 10, 32 wide,
// holds the cursor from 11 to 42.
bool CursorOutsideButton(QPoint cursor, const QRect& button) {
    return cursor.x() <= button.x() || cursor.x() > button.x() + button.width() ||
           cursor.y() <= button.y() || cursor.y() > button.y() + button.height();
}

// Everything is summed in twips and divided once at the end. The corner is chosen by location:
// beside the button for a left or floating vertical bar, at the bar's top edge for a bottom bar,
// below the button otherwise.
QPoint MenuPoint(int location, int32_t barLeft, int32_t barTop, const TwipRect& button,
                 const ScreenTwips& screen) {
    // A zero or negative scale would break the division below, so 15 replaces it.
    const int32_t tx = screen.TwipsPerPixelX > 0 ? screen.TwipsPerPixelX : 15;
    const int32_t ty = screen.TwipsPerPixelY > 0 ? screen.TwipsPerPixelY : 15;
    int32_t x, y;
    if (location == LocLeft || location == LocFloatVertical) {
        x = barLeft + button.Left + button.Width;
        y = barTop + button.Top + button.Height;
    } else if (location == LocBottom) {
        x = barLeft + button.Left + button.Width;
        y = barTop;
    } else {
        x = barLeft + button.Left;
        y = barTop + button.Top + button.Height;
    }
    return QPoint(int(x / tx), int(y / ty));
}

// Returns -1 when no button is hit. Far edges are included, so neighbours share a line of pixels:
// with buttons at x 32 and 64, each 32 wide, x 64 goes to the first.
int DropTarget(QPoint point, const std::vector<QRect>& buttons, int buttonsShown) {
    const int count = std::min<int>(buttonsShown, int(buttons.size()));
    for (int i = 1; i < count; ++i) {
        const QRect& r = buttons[std::size_t(i)];
        if (point.x() >= r.x() && point.x() <= r.x() + r.width() && point.y() >= r.y() &&
            point.y() <= r.y() + r.height())
            return i;
    }
    return -1;
}

DropPlace DecideDrop(QPoint point, const std::vector<QRect>& buttons, int buttonsShown) {
    const int target = DropTarget(point, buttons, buttonsShown);
    return target >= 1 ? DropPlace{DropPlace::OnButton, target} : DropPlace{};
}

// Unlike DropTarget, a point outside every button still finds the nearest centre; -1 comes back
// only when no button besides button 0 is available.
int ReorderTarget(QPoint point, const std::vector<QRect>& buttons, int buttonsShown) {
    const int count = std::min<int>(buttonsShown, int(buttons.size()));
    int best = -1;
    int bestDistance = 0;
    for (int i = 1; i < count; ++i) {
        const QPoint centre = buttons[std::size_t(i)].center();
        const int distance = (point - centre).manhattanLength();
        // A point halfway between two buttons goes to the first of them, never by chance.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::vector<ButtonAction> DropActions(const ButtonAction& target, const QStringList& dropped) {
    std::vector<ButtonAction> actions;
    // A "file://" without a path arrives as an empty name, which names no file.
    QStringList files = dropped;
    files.removeAll(QString());
    // No files or a blank command give an empty list, so the caller has nothing to run or store.
    if (files.isEmpty() || target.CommandLine.trimmed().isEmpty())
        return actions;
    const QString word = upper(target.CommandLine);
    if (word == QLatin1String("ENTER PROGRAM") || word == QLatin1String("SELECT PROGRAM")) {
        for (const QString& file : files) {
            ButtonAction each;
            QString name;
            // Only the folder is kept, as the start directory; the name part is discarded because
            // the command uses the full path.
            SplitPath(file, each.StartDir, name);
            // Quoted so that a program whose name holds blanks is still started as itself.
            each.CommandLine = QuoteArgument(file);
            each.RunMode = RunNormal;
            actions.push_back(each);
        }
        return actions;
    }
    // Any other command yields one action for all files: a copy keeps the target's remaining
    // settings and the quoted names are appended in the order dropped.
    ButtonAction all = target;
    for (const QString& file : files)
        all.CommandLine += u' ' + QuoteArgument(file);
    actions.push_back(all);
    return actions;
}

std::vector<MenuItem> MenuItems(int currentButton, int barLocation, const ActionTable& actions) {
    std::vector<MenuItem> items;
    const bool barItem = currentButton == kLocationMenu || currentButton == 0;
    items.push_back({0, QStringLiteral("&Cancel"), false});
    items.push_back(
        {1,
         barItem ? QStringLiteral("Configure QX&Bar...") : QStringLiteral("Configure &Button..."),
         false});
    // With a single button, button 0 is the only one, and its own item configures the bar; this
    // extra entry keeps its button setup reachable.
    if (barItem && actions.buttons() == 1)
        items.push_back({kFirstButtonItem, QStringLiteral("Configure &Button..."), false});
    items.push_back({2, QStringLiteral("-"), false});
    if (currentButton == kLocationMenu) {
        // Locations take numbers 3 to 10. Number 10 is also the plain left action below, so the
        // early return must keep the two kinds of entry out of one menu.
        for (int location = 1; location <= 8; ++location)
            items.push_back({2 + location, QString::fromLatin1(kLocationCaptions[location - 1]),
                             location == barLocation});
        return items;
    }
    for (int m = 1; m <= 3; ++m) {
        for (int s = 0; s <= 2; ++s) {
            if (!actions.has(m, s, currentButton))
                continue;
            const QString& name = actions(m, s, currentButton).Name;
            if (name.isEmpty())
                continue;
            // The number packs mouse and shift index: 21 is the right button with Shift. The tab
            // is added after menuText has removed those in the name, so it alone separates the
            // key.
            items.push_back(
                {10 * m + s, menuText(name) + u'\t' + u'(' + ActionKeyName(s, m) + u')', false});
        }
    }
    return items;
}

MenuChoice DecideMenuChoice(int index, int currentButton, int barLocation) {
    if (index == 1)
        return {currentButton == 0 || currentButton == kLocationMenu ? MenuChoice::BarSetup
                                                                     : MenuChoice::ButtonSetup};
    // Tested before the number is decoded, since this item does not stand for a mouse and shift
    // pair.
    if (index == kFirstButtonItem && (currentButton == 0 || currentButton == kLocationMenu))
        return {MenuChoice::ButtonSetup};
    if (currentButton == kLocationMenu) {
        // Choosing the location the bar already has does nothing.
        if (index >= 3 && index <= 10 && index - 2 != barLocation)
            return {MenuChoice::MoveBar, index - 2};
        return {};
    }
    // Cancel and the separator, 0 and 2, give m 0 and so no choice; a number such as 13 fails on
    // its shift digit.
    const int m = index / 10, s = index % 10;
    if (m >= 1 && m <= 3 && s <= 2)
        return {MenuChoice::Run, 0, m, s};
    return {};
}

KeyCommand DecideKey(int keyCode, int shiftValue) {
    const int K = shiftValue;
    if (K == (kShift | kCtrl | kAlt) && keyCode == 123)
        return KeyCommand::CloseBar;
    if (K == kAlt && keyCode == 'M')
        return KeyCommand::MinimizeBar;
    if (K == kAlt && keyCode == 'C')
        return KeyCommand::BarSetup;
    if (K == kAlt && keyCode == 'T')
        return KeyCommand::ToggleOnTop;
    if (K == kAlt && keyCode == 'U')
        return KeyCommand::ReleaseButton;
    // Only the Ctrl bit is tested, so Ctrl+Alt+P also steps forward, and adding Shift steps back.
    // The Alt tests need Alt alone.
    if ((K & kCtrl) && keyCode == 'P')
        return K & kShift ? KeyCommand::PreviousLocation : KeyCommand::NextLocation;
    if (K == kAlt && keyCode == 'P')
        return KeyCommand::LocationMenu;
    return KeyCommand::None;
}

// Wraps at both ends: forward from 8 gives 1, back from 1 gives 8.
int SteppedLocation(int location, bool back) {
    if (back)
        return location - 1 < 1 ? 8 : location - 1;
    return location + 1 > 8 ? 1 : location + 1;
}

} // namespace qxbar
