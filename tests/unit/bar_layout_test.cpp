// Bar geometry for every location and justification, in twips.
#include "model/bar_layout.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace qxbar;

namespace {

ScreenTwips screen(int widthPx, int heightPx, int tpp = 15) {
    return ScreenTwips{tpp, tpp, widthPx * tpp, heightPx * tpp};
}

FloatReader floats(std::map<std::string, int32_t> values) {
    return [values](const char* key, int32_t def) {
        auto it = values.find(key);
        return it == values.end() ? def : it->second;
    };
}

const FloatReader noFloats = floats({});

} // namespace

struct ExactCase {
    int location, justification, size, buttons;
    ScreenTwips screen;
    std::map<std::string, int32_t> floats;
    TwipRect window;
    TwipRect firstButton;
};

TEST(BarLayout, ExactGeometry) {
    const ExactCase cases[] = {
        // Top, start: buttons touch the edge, one margin below.
        {1, 1, 32, 3, screen(640, 480), {}, {0, 0, 1470, 510}, {0, 0, 480, 480}},
        // Bottom, centred: margins at both ends and above.
        {3, 3, 32, 3, screen(640, 480), {}, {4050, 6690, 1500, 510}, {30, 30, 480, 480}},
        // Float vertical from the saved pixel position, handle above the first button.
        {6,
         1,
         32,
         4,
         screen(640, 480),
         {{"FloatX", 100}, {"FloatY", 50}},
         {1500, 750, 540, 2220},
         {30, 270, 480, 480}},
        // Float horizontal: handle half a button wide before the first button.
        {5,
         1,
         32,
         2,
         screen(640, 480),
         {{"FloatX", 10}, {"FloatY", 20}},
         {150, 300, 2 * 480 + 60 + 240, 540},
         {270, 30, 480, 480}},
        // Right, end justified: one margin on the inner side and one at the far end.
        {2, 2, 32, 2, screen(640, 480), {}, {9600 - 510, 7200 - 990, 510, 990}, {30, 30, 480, 480}},
        // Left, centred.
        {4, 3, 32, 2, screen(640, 480), {}, {0, (7200 - 1020) / 2, 510, 1020}, {0, 30, 480, 480}},
        // Fixed vertical: margins all round, no handle.
        {8,
         1,
         16,
         3,
         screen(640, 480),
         {{"FloatX", 40}, {"FloatY", 60}},
         {600, 900, 240 + 30, 3 * 240 + 30},
         {15, 15, 240, 240}},
        // Fixed horizontal with the default position: one button size in twips, used as pixels.
        {7, 1, 32, 1, screen(1920, 1080), {}, {480 * 15, 480 * 15, 540, 540}, {30, 30, 480, 480}},
        // Out-of-range codes lay the bar out as Top, start.
        {0, 9, 32, 3, screen(640, 480), {}, {0, 0, 1470, 510}, {0, 0, 480, 480}},
        // A 3840-pixel screen: end-justified Top bar at the right edge, past 16-bit twips.
        {1, 2, 64, 2, screen(3840, 2160), {}, {57600 - 1950, 0, 1950, 990}, {30, 0, 960, 960}},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "location " << c.location << " justification "
                                        << c.justification << " size " << c.size);
        const BarGeometry g = ComputeBarLayout(c.location, c.justification, c.size, c.buttons,
                                               c.screen, floats(c.floats));
        EXPECT_EQ(g.Window, c.window);
        ASSERT_EQ(g.Buttons.size(), std::size_t(c.buttons));
        EXPECT_EQ(g.Buttons[0], c.firstButton);
    }
}

TEST(BarLayout, FloatingHandleSitsOneMarginIn) {
    const BarGeometry v =
        ComputeBarLayout(6, 1, 32, 4, screen(640, 480), floats({{"FloatX", 100}, {"FloatY", 50}}));
    EXPECT_TRUE(v.HandleVisible);
    EXPECT_EQ(v.Handle, (TwipRect{30, 30, 480, 240}));
    const BarGeometry h = ComputeBarLayout(5, 1, 32, 4, screen(640, 480), noFloats);
    EXPECT_EQ(h.Handle, (TwipRect{30, 30, 240, 480}));
    for (int loc : {1, 2, 3, 4, 7, 8})
        EXPECT_FALSE(ComputeBarLayout(loc, 1, 32, 4, screen(640, 480), noFloats).HandleVisible)
            << loc;
}

TEST(BarLayout, FloatPositionOffScreenFallsBackToOneButton) {
    for (auto [fx, fy] :
         {std::pair{-5, 10}, std::pair{641, 10}, std::pair{10, -1}, std::pair{10, 100000}}) {
        const BarGeometry g = ComputeBarLayout(5, 1, 32, 2, screen(640, 480),
                                               floats({{"FloatX", fx}, {"FloatY", fy}}));
        const int32_t expectX = fx < 0 || fx > 640 ? 480 : fx * 15;
        const int32_t expectY = fy < 0 || fy > 480 ? 480 : fy * 15;
        EXPECT_EQ(g.Window.Left, expectX) << fx << "," << fy;
        EXPECT_EQ(g.Window.Top, expectY) << fx << "," << fy;
    }
}

// Every location and justification: buttons touch each other, stay inside the window,
// and docked bars touch their screen edge with the buttons.
TEST(BarLayout, AllLocationsAndJustifications) {
    const ScreenTwips s = screen(1024, 768);
    for (int size : {16, 32, 64}) {
        const int32_t margin = (size >= 24 ? 2 : 1) * 15, B = size * 15;
        for (int loc = 1; loc <= 8; ++loc) {
            for (int just = 1; just <= 3; ++just) {
                SCOPED_TRACE(testing::Message()
                             << "loc " << loc << " just " << just << " size " << size);
                const BarGeometry g = ComputeBarLayout(loc, just, size, 5, s, noFloats);
                const bool horizontal = loc == 1 || loc == 3 || loc == 5 || loc == 7;
                for (std::size_t i = 0; i < g.Buttons.size(); ++i) {
                    const TwipRect& b = g.Buttons[i];
                    EXPECT_EQ(b.Width, B);
                    EXPECT_EQ(b.Height, B);
                    EXPECT_GE(b.Left, 0);
                    EXPECT_GE(b.Top, 0);
                    EXPECT_LE(b.Left + b.Width, g.Window.Width);
                    EXPECT_LE(b.Top + b.Height, g.Window.Height);
                    if (i > 0) {
                        const TwipRect& p = g.Buttons[i - 1];
                        EXPECT_EQ(horizontal ? b.Left - p.Left : b.Top - p.Top, B);
                    }
                }
                const TwipRect& w = g.Window;
                switch (loc) {
                case 1:
                    EXPECT_EQ(w.Top, 0);
                    EXPECT_EQ(g.Buttons[0].Top, 0);
                    break;
                case 3:
                    EXPECT_EQ(w.Top + w.Height, s.Height);
                    EXPECT_EQ(g.Buttons[0].Top + B, w.Height);
                    break;
                case 4:
                    EXPECT_EQ(w.Left, 0);
                    EXPECT_EQ(g.Buttons[0].Left, 0);
                    break;
                case 2:
                    EXPECT_EQ(w.Left + w.Width, s.Width);
                    EXPECT_EQ(g.Buttons[0].Left + B, w.Width);
                    break;
                default: {
                    // Floating and fixed bars keep a margin all round.
                    const TwipRect& last = g.Buttons.back();
                    EXPECT_EQ(horizontal ? last.Left + B + margin : last.Top + B + margin,
                              horizontal ? w.Width : w.Height);
                    EXPECT_EQ(horizontal ? g.Buttons[0].Top : g.Buttons[0].Left, margin);
                    break;
                }
                }
                if (loc <= 4) {
                    const int32_t along = horizontal ? w.Left : w.Top;
                    const int32_t length = horizontal ? w.Width : w.Height;
                    const int32_t screenLength = horizontal ? s.Width : s.Height;
                    if (just == 1) {
                        EXPECT_EQ(along, 0);
                    } else if (just == 2) {
                        EXPECT_EQ(along + length, screenLength);
                    } else {
                        EXPECT_NEAR(along, screenLength - along - length, 1);
                    }
                    EXPECT_EQ(length, 5 * B + (just == 3 ? 2 * margin : margin));
                }
            }
        }
    }
}

TEST(BarLayout, ButtonsThatFit) {
    const ScreenTwips s = screen(640, 480);
    struct {
        int location, size, expected;
    } cases[] = {
        {1, 32, 20}, {3, 32, 20}, {7, 32, 20},               // 640 / 32
        {5, 32, 19},                                         // (640 - 16) / 32: room for the handle
        {6, 32, 14},                                         // (480 - 16) / 32
        {2, 32, 15}, {4, 32, 15}, {8, 32, 15}, {42, 32, 15}, // 480 / 32
        {1, 64, 10}, {1, 16, 40},
    };
    for (auto c : cases)
        EXPECT_EQ(ButtonsThatFit(c.location, c.size, s), c.expected) << c.location << "/" << c.size;
    // A wide screen: the count comes out right where 16-bit twips would have overflowed.
    EXPECT_EQ(ButtonsThatFit(1, 16, screen(7680, 1080)), 480);
}

TEST(BarLayout, FloatPositionPixels) {
    EXPECT_EQ(FloatPositionPixels(1500, 9600, 15), 100);
    EXPECT_EQ(FloatPositionPixels(-15, 9600, 15), 0);
    EXPECT_EQ(FloatPositionPixels(9615, 9600, 15), 0);
    EXPECT_EQ(FloatPositionPixels(9600, 9600, 15), 640);
}

// A screen area that does not start at 0,0: the primary right of another monitor, under a
// 24-pixel panel. Docked bars come out on it; floating positions are virtual-desktop pixels.
TEST(BarLayout, ScreenOriginIsAdded) {
    ScreenTwips s = screen(1920, 1056);
    s.Left = 1280 * 15;
    s.Top = 24 * 15;
    struct {
        int location, justification;
        std::map<std::string, int32_t> floats;
        MonitorTest onMonitor;
        TwipRect window; // pixels * 15
    } cases[] = {
        {1, 1, {}, {}, {1280 * 15, 24 * 15, 130 * 15, 34 * 15}},
        {3, 2, {}, {}, {(1280 + 1920 - 130) * 15, (24 + 1056 - 34) * 15, 130 * 15, 34 * 15}},
        {2, 3, {}, {}, {(1280 + 1920 - 34) * 15, (24 + (1056 - 132) / 2) * 15, 34 * 15, 132 * 15}},
        // On the left monitor: kept there.
        {5,
         1,
         {{"FloatX", 100}, {"FloatY", 50}},
         [](int32_t x, int32_t) { return x < 1280 + 1920; },
         {100 * 15, 50 * 15, 148 * 15, 36 * 15}},
        // On no monitor: back to one button from the area's corner, each coordinate alone.
        {6,
         1,
         {{"FloatX", 5000}, {"FloatY", 50}},
         [](int32_t x, int32_t) { return x < 1280 + 1920; },
         {(1280 + 32) * 15, 50 * 15, 36 * 15, 148 * 15}},
        {7,
         1,
         {{"FloatX", 1300}, {"FloatY", 5000}},
         [](int32_t, int32_t y) { return y < 1080; },
         {1300 * 15, (24 + 32) * 15, 132 * 15, 36 * 15}},
        // Garbage beyond any twip range does not overflow.
        {8,
         1,
         {{"FloatX", INT32_MAX}, {"FloatY", INT32_MIN}},
         [](int32_t, int32_t) { return false; },
         {(1280 + 32) * 15, (24 + 32) * 15, 36 * 15, 132 * 15}},
    };
    for (const auto& c : cases) {
        const BarGeometry g =
            ComputeBarLayout(c.location, c.justification, 32, 4, s, floats(c.floats), c.onMonitor);
        EXPECT_EQ(g.Window, c.window) << "location " << c.location;
    }
}
