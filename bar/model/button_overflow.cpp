// The places of a bar whose buttons do not all fit: the window of shown buttons, the wheel.
#include "model/button_overflow.h"

#include <algorithm>

namespace qxbar {

namespace {

// Places between button 0 and the chevron, when the buttons do not all fit.
int windowSize(int fit) {
    return std::max(fit, 2) - 2;
}

bool overflows(int numButtons, int fit) {
    return fit >= 2 && numButtons > fit;
}

int lastFirst(int numButtons, int fit) {
    return std::max(1, numButtons - windowSize(fit));
}

} // namespace

BarPlaces PlanBarPlaces(int numButtons, int fit, int first) {
    numButtons = std::max(numButtons, 1);
    fit = std::max(fit, 1);
    BarPlaces plan;
    if (!overflows(numButtons, fit)) {
        for (int b = 0; b < std::min(numButtons, fit); ++b)
            plan.Shown.push_back(b);
        return plan;
    }
    const int size = windowSize(fit);
    plan.First = size == 0 ? 1 : std::clamp(first, 1, lastFirst(numButtons, fit));
    plan.Chevron = true;
    plan.Shown.push_back(0);
    for (int b = 1; b < numButtons; ++b) {
        if (b >= plan.First && b < plan.First + size)
            plan.Shown.push_back(b);
        else
            plan.Hidden.push_back(b);
    }
    return plan;
}

int ScrolledFirst(int numButtons, int fit, int first, int steps) {
    if (!overflows(std::max(numButtons, 1), std::max(fit, 1)) || windowSize(fit) == 0)
        return 1;
    const long long moved = static_cast<long long>(first) + steps;
    return int(std::clamp<long long>(moved, 1, lastFirst(numButtons, fit)));
}

int WheelSteps(int angle, int& remainder) {
    constexpr int kNotch = 120;
    const long long total = static_cast<long long>(remainder) - angle;
    const long long steps = total / kNotch; // towards zero: the rest keeps its sign
    remainder = int(total - steps * kNotch);
    return int(std::clamp<long long>(steps, -1000000, 1000000));
}

QString OverflowEntryName(const ActionTable& actions, int b) {
    if (actions.has(1, 0, b)) {
        const ButtonAction& left = actions(1, 0, b);
        const QString name = left.Name.trimmed().isEmpty() ? left.CommandLine : left.Name;
        if (!name.trimmed().isEmpty())
            return name.simplified();
    }
    return QStringLiteral("Button %1").arg(b);
}

QPoint OverflowPopupPlace(int location, const QRect& opener, const QSize& size,
                          const QRect& screen) {
    QPoint at;
    switch (location) {
    case LocBottom:
        at = {opener.left(), opener.top() - size.height()};
        break;
    case LocRight:
        at = {opener.left() - size.width(), opener.top()};
        break;
    case LocLeft:
    case LocFloatVertical:
    case LocFixedVertical:
        at = {opener.right() + 1, opener.top()};
        break;
    default:
        at = {opener.left(), opener.bottom() + 1};
        break;
    }
    // Right and bottom first: a pop-up larger than the screen keeps its top-left corner on it.
    at.setX(std::max(std::min(at.x(), screen.right() + 1 - size.width()), screen.left()));
    at.setY(std::max(std::min(at.y(), screen.bottom() + 1 - size.height()), screen.top()));
    return at;
}

} // namespace qxbar
