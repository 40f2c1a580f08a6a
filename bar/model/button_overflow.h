// Which buttons the bar's places show when not all of them fit, and how the wheel moves them.
#pragma once

#include "model/settings.h"

#include <QRect>
#include <QString>
#include <vector>

namespace qxbar {

// The bar's places for numButtons buttons where places fit. When all fit, place i shows
// button i. When not, and at least two places fit, place 0 keeps button 0, the last place is
// the chevron, and the places between show a window of buttons starting at First; the
// chevron's pop-up lists every button left out, in order. With one place, button 0 alone.
struct BarPlaces {
    int First = 1;           // the button place 1 shows
    bool Chevron = false;    // the last place is the chevron
    std::vector<int> Shown;  // the button of each place but the chevron: Shown[0] is 0
    std::vector<int> Hidden; // the buttons the chevron's pop-up lists

    int Places() const { return int(Shown.size()) + (Chevron ? 1 : 0); }
    bool operator==(const BarPlaces&) const = default;
};

// first is clamped to what the window can start at (1 when the buttons all fit).
BarPlaces PlanBarPlaces(int numButtons, int fit, int first);

// The First after steps of the wheel (positive: towards the last button), clamped.
int ScrolledFirst(int numButtons, int fit, int first, int steps);

// Whole steps of a wheel turned by angle eighths of a degree (a notch is 120), the rest kept
// in remainder for the next turn: a touchpad sends many small turns. Turning towards the
// user (negative angle) steps forward.
int WheelSteps(int angle, int& remainder);

// What the pop-up calls button b: the name of its plain left action, else its command line,
// else "Button b".
QString OverflowEntryName(const ActionTable& actions, int b);

// Where a pop-up of size opens from the chevron at opener (both on the virtual desktop) on a
// bar at location: below or above a horizontal bar, beside a vertical one, away from the edge
// the bar is docked at, and moved into screen where it would leave it.
QPoint OverflowPopupPlace(int location, const QRect& opener, const QSize& size,
                          const QRect& screen);

} // namespace qxbar
