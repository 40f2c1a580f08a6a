// Which buttons the places of a bar show, the chevron's place, the wheel and the pop-up's place.
#include "model/button_overflow.h"

#include "model/bar_layout.h"

#include <gtest/gtest.h>
#include <numeric>

using namespace qxbar;

namespace {

std::vector<int> range(int from, int to) { // from .. to - 1
    std::vector<int> v(std::size_t(std::max(0, to - from)));
    std::iota(v.begin(), v.end(), from);
    return v;
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(ButtonOverflow, PlacesShownAndListed) {
    struct {
        int buttons, fit, first;
        std::vector<int> shown;
        bool chevron;
        std::vector<int> hidden;
        int firstAfter;
    } cases[] = {
        {1, 25, 1, {0}, false, {}, 1},
        {25, 25, 7, range(0, 25), false, {}, 1},      // all fit: the wheel's place is forgotten
        {26, 25, 1, range(0, 24), true, {24, 25}, 1}, // one too many: two in the pop-up
        {40, 16, 1, range(0, 15), true, range(15, 40), 1},
        {40, 16, 17, join({0}, range(17, 31)), true, join(range(1, 17), range(31, 40)), 17},
        {40, 16, 26, join({0}, range(26, 40)), true, range(1, 26), 26}, // the last button shows
        {40, 16, 99, join({0}, range(26, 40)), true, range(1, 26), 26}, // clamped to the end
        {40, 16, -3, range(0, 15), true, range(15, 40), 1},
        {5, 2, 3, {0}, true, range(1, 5), 1}, // button 0 and the chevron alone
        {5, 3, 3, {0, 3}, true, {1, 2, 4}, 3},
        {5, 1, 1, {0}, false, {}, 1}, // no room for a chevron: button 0 as before
        {5, 0, 1, {0}, false, {}, 1},
        {0, 10, 1, {0}, false, {}, 1}, // a bar always has button 0
    };
    for (const auto& c : cases) {
        const BarPlaces plan = PlanBarPlaces(c.buttons, c.fit, c.first);
        const std::string what = std::to_string(c.buttons) + " buttons, " + std::to_string(c.fit) +
                                 " fit, from " + std::to_string(c.first);
        EXPECT_EQ(plan.Shown, c.shown) << what;
        EXPECT_EQ(plan.Chevron, c.chevron) << what;
        EXPECT_EQ(plan.Hidden, c.hidden) << what;
        EXPECT_EQ(plan.First, c.firstAfter) << what;
        EXPECT_EQ(plan.Places(), std::min(std::max(c.fit, 1), std::max(c.buttons, 1))) << what;
    }
}

// Each docked location at the sizes where the last button just fits and where it just does
// not: the places, and the chevron in the last one (window twips, as the bar lays it out).
TEST(ButtonOverflow, DockedLocationsAtTheEdgeOfFitting) {
    const ScreenTwips s{15, 15, 800 * 15, 600 * 15};
    const auto noFloats = [](const char*, int32_t def) { return def; };
    struct {
        int location, size, buttons;
        int places;
        bool chevron;
        TwipRect last; // the last place: the chevron when there is one
    } cases[] = {
        {LocTop, 32, 25, 25, false, {24 * 480, 0, 480, 480}},
        {LocTop, 32, 26, 25, true, {24 * 480, 0, 480, 480}},
        {LocBottom, 32, 25, 25, false, {24 * 480, 30, 480, 480}},
        {LocBottom, 32, 26, 25, true, {24 * 480, 30, 480, 480}},
        {LocLeft, 40, 15, 15, false, {0, 14 * 600, 600, 600}},
        {LocLeft, 40, 16, 15, true, {0, 14 * 600, 600, 600}},
        {LocRight, 48, 12, 12, false, {30, 11 * 720, 720, 720}},
        {LocRight, 48, 13, 12, true, {30, 11 * 720, 720, 720}},
        {LocLeft, 64, 40, 9, true, {0, 8 * 960, 960, 960}},
    };
    for (const auto& c : cases) {
        const int fit = ButtonsThatFit(c.location, c.size, s);
        const BarPlaces plan = PlanBarPlaces(c.buttons, fit, 1);
        const std::string what = "location " + std::to_string(c.location) + ", size " +
                                 std::to_string(c.size) + ", " + std::to_string(c.buttons) +
                                 " buttons";
        EXPECT_EQ(plan.Places(), c.places) << what;
        EXPECT_EQ(plan.Chevron, c.chevron) << what;
        EXPECT_EQ(int(plan.Shown.size() + plan.Hidden.size()), c.buttons) << what;
        const BarGeometry g = ComputeBarLayout(c.location, 1, c.size, plan.Places(), s, noFloats);
        ASSERT_EQ(int(g.Buttons.size()), c.places) << what;
        EXPECT_EQ(g.Buttons.back(), c.last) << what;
    }
}

TEST(ButtonOverflow, WheelStepsMoveTheWindowWithinTheButtons) {
    struct {
        int buttons, fit, first, steps, expected;
    } cases[] = {
        {40, 16, 1, 1, 2},   {40, 16, 1, 16, 17},         {40, 16, 17, -16, 1},
        {40, 16, 1, -1, 1},  {40, 16, 25, 5, 26}, // stops where the last button shows
        {40, 16, 26, 1, 26}, {40, 16, 1, 2000000000, 26}, {40, 16, 26, -2000000000, 1},
        {16, 16, 1, 3, 1}, // all fit: nothing moves
        {17, 16, 1, 3, 3}, // one too many: two steps to the end
        {5, 2, 1, 1, 1},   // no window between button 0 and the chevron
        {5, 1, 1, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrolledFirst(c.buttons, c.fit, c.first, c.steps), c.expected)
            << c.buttons << " buttons, " << c.fit << " fit, from " << c.first << " by " << c.steps;
}

TEST(ButtonOverflow, WheelTurnsBecomeWholeSteps) {
    struct {
        std::vector<int> angles;
        std::vector<int> steps;
    } cases[] = {
        {{-120}, {1}},                  // a notch towards the user: forward
        {{120}, {-1}},                  // away: back
        {{-360}, {3}},                  // a fast turn of three notches
        {{-40, -40, -40}, {0, 0, 1}},   // a touchpad's small turns add up
        {{-100, 100, -100}, {0, 0, 0}}, // back and forth: nothing
        {{-200, -40}, {1, 1}},          // the rest carries over
        {{60, -180}, {0, 1}},
        {{0}, {0}},
    };
    for (const auto& c : cases) {
        int remainder = 0;
        std::vector<int> got;
        for (const int angle : c.angles)
            got.push_back(WheelSteps(angle, remainder));
        EXPECT_EQ(got, c.steps) << ::testing::PrintToString(c.angles);
        EXPECT_LT(std::abs(remainder), 120);
    }
}

TEST(ButtonOverflow, PopupOpensBesideTheChevronAndOnTheScreen) {
    const QRect screen(0, 0, 800, 600);
    const QSize size(200, 300);
    struct {
        int location;
        QRect opener;
        QPoint expected;
    } cases[] = {
        {LocTop, {768, 0, 32, 34}, {600, 34}},       // below, moved in from the right edge
        {LocBottom, {400, 566, 32, 34}, {400, 266}}, // above
        {LocLeft, {0, 566, 34, 32}, {34, 300}},      // right of it, moved up into the screen
        {LocRight, {766, 0, 34, 32}, {566, 0}},      // left of it
        {LocFloatHorizontal, {100, 100, 36, 36}, {100, 136}},
        {LocFloatVertical, {100, 100, 36, 36}, {136, 100}},
        {LocFixedVertical, {790, 100, 36, 36}, {600, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverflowPopupPlace(c.location, c.opener, size, screen), c.expected)
            << "location " << c.location;
    // Taller than the screen: its top stays on it. A screen with an origin is kept.
    EXPECT_EQ(OverflowPopupPlace(LocLeft, {0, 500, 34, 32}, {200, 900}, screen), QPoint(34, 0));
    EXPECT_EQ(OverflowPopupPlace(LocTop, {1800, 0, 32, 34}, size, {1024, 0, 800, 600}),
              QPoint(1624, 34));
}

TEST(ButtonOverflow, EntryNames) {
    ActionTable actions;
    actions.resize(4);
    actions(1, 0, 1).Name = "Terminal";
    actions(1, 0, 1).CommandLine = "xterm";
    actions(1, 0, 2).CommandLine = "  gimp   photo.png ";
    actions(1, 0, 3).Name = "   ";
    actions(2, 0, 3).Name = "Right only"; // only the plain left action names the entry
    EXPECT_EQ(OverflowEntryName(actions, 1), "Terminal");
    EXPECT_EQ(OverflowEntryName(actions, 2), "gimp photo.png");
    EXPECT_EQ(OverflowEntryName(actions, 3), "Button 3");
    EXPECT_EQ(OverflowEntryName(actions, 9), "Button 9"); // beyond the tables
    actions(1, 0, 1).Name = "Two\nlines\ttabbed";
    EXPECT_EQ(OverflowEntryName(actions, 1), "Two lines tabbed");
}
