// What a click, a key, a drop or a menu choice on the bar means: pure functions, no window.
#pragma once

#include "model/bar_layout.h"
#include "model/settings.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

namespace qxbar {

// First index of ButtonActions from an event's button value (1 left, 2 right, 4 middle,
// summed when several are down): 1 and 2 as they are, 3 or more the middle button (3).
// 0 (no button the bar knows) stays 0, which names no entry.
int MouseIndex(int buttonValue);

// Second index of ButtonActions for the menu test on press, from the shift value
// (1 Shift, 2 Ctrl, 4 Alt): Shift 1, Ctrl 2, Shift+Ctrl 3, any value holding Alt 2.
int PressShiftIndex(int shiftValue);

// True when the press opens the button's menu instead of pressing it: Ctrl + right, a
// plain right press with "RightButtonForMenus", or an action "MENU" at the press indexes.
bool PressOpensMenu(int buttonValue, int shiftValue, bool rightButtonForMenus,
                    const ActionTable& actions, int button);

// What a release over the button does.
struct ReleaseDecision {
    enum Kind { Nothing, Run, BarSetup, ButtonSetup };
    Kind kind = Nothing;
    int mouse = 0; // Run: the action ButtonActions(mouse, shift, button)
    int shift = 0;
    bool operator==(const ReleaseDecision&) const = default;
};
// Ctrl + left opens a setup (the bar's on button 0); Alt and Ctrl select the Alt entry;
// Alt with Shift or Ctrl, and Shift+Ctrl, run nothing.
ReleaseDecision DecideRelease(int buttonValue, int shiftValue, int button);

// True when a release at (x, y) in the button's pixels lies on the button; the edges
// x == width and y == height still count, as the twip test this follows did.
bool ReleaseOnButton(int x, int y, int width, int height);

// True when the cursor at (x, y) in the bar's client pixels counts as outside the
// button (the pressed look is taken back): the left and top edges are outside.
bool CursorOutsideButton(QPoint cursor, const QRect& button);

// Where the button's menu pops up, in screen pixels: below a button on the left edge or
// on a vertical floating bar (its lower right corner), above the bar at the bottom edge
// (the button's right edge, the bar's top), else the button's lower left corner.
// barLeft, barTop and the button's rectangle are twips; the result is pixels.
QPoint MenuPoint(int location, int32_t barLeft, int32_t barTop, const TwipRect& button,
                 const ScreenTwips& screen);

// The button a drop at point (bar client coordinates) lands on: the first of
// 1 .. buttonsShown - 1 whose rectangle holds it, edges included; -1 for none.
// Button 0 takes no drops.
int DropTarget(QPoint point, const std::vector<QRect>& buttons, int buttonsShown);

// Where a drop on the bar goes: onto a button (its files go to that button's program), or,
// on button 0, the handle or the bar's free space, to new buttons made of the dropped launchers.
struct DropPlace {
    enum Kind { OnButton, AddButtons };
    Kind kind = AddButtons;
    int button = -1; // OnButton
    bool operator==(const DropPlace&) const = default;
};
DropPlace DecideDrop(QPoint point, const std::vector<QRect>& buttons, int buttonsShown);

// The place 1 .. buttonsShown - 1 a button dragged along the bar to point goes to: the button
// whose centre lies nearest, so that a bar of any direction needs no axis of its own.
// -1 when the bar shows no button but 0.
int ReorderTarget(QPoint point, const std::vector<QRect>& buttons, int buttonsShown);

// The actions a drop of files onto a button with action target runs, in order. A button
// whose action is "ENTER PROGRAM" or "SELECT PROGRAM" starts every file by itself in its
// own directory; any other runs once with every file appended as one quoted argument.
// A button without an action runs nothing: the first dropped file would become the
// program. Empty names are left out.
std::vector<ButtonAction> DropActions(const ButtonAction& target, const QStringList& files);

// One item of the pop-up menu: its index (0 Cancel, 1 setup, 2 separator, 3 .. 10 the
// locations, 10*m + s the actions, kFirstButtonItem the button setup of a bar without
// buttons), the caption as the menu shows it, and its check.
struct MenuItem {
    int index = 0;
    QString caption;
    bool checked = false;
    bool operator==(const MenuItem&) const = default;
};
inline constexpr int kFirstButtonItem = 40;
// The items of the menu for currentButton (-666: the location menu), in menu order. While the
// bar has button 0 alone, its menus offer "Configure &Button..." as well: the button setup,
// whose Add makes button 1, could not be reached otherwise.
// A name's '&' shows literally (doubled) and a tab in it becomes a blank, so that only
// the key name stands right-aligned.
std::vector<MenuItem> MenuItems(int currentButton, int barLocation, const ActionTable& actions);

// What choosing item index of the menu for currentButton does.
struct MenuChoice {
    enum Kind { Nothing, BarSetup, ButtonSetup, MoveBar, Run };
    Kind kind = Nothing;
    int location = 0; // MoveBar
    int mouse = 0;    // Run
    int shift = 0;
    bool operator==(const MenuChoice&) const = default;
};
MenuChoice DecideMenuChoice(int index, int currentButton, int barLocation);

// What a key-down on the bar does (key code as the Windows virtual key, shift value).
// The table is tested in order; the first match acts.
enum class KeyCommand {
    None,
    CloseBar,
    MinimizeBar,
    BarSetup,
    ToggleOnTop,
    ReleaseButton,
    NextLocation,
    PreviousLocation,
    LocationMenu
};
KeyCommand DecideKey(int keyCode, int shiftValue);

// The location after a Ctrl+P step: forward from 8 to 1, back from 1 to 8.
int SteppedLocation(int location, bool back);

} // namespace qxbar
