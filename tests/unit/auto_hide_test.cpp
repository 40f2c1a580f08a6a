// The strip a hidden bar leaves: its place for each location, its side at each device pixel
// ratio, and the locations that hide at all.
#include "buttonbar/auto_hide.h"

#include <gtest/gtest.h>
#include <limits>

using namespace qxbar;

TEST(HiddenStrip, KeepsTheEdgeOfEachDockedLocation) {
    struct Case {
        int location;
        QRect shown;
        int strip;
        QRect hidden;
    };
    const Case cases[] = {
        {1, {0, 0, 130, 34}, 3, {0, 0, 130, 3}},       // Top: its top rows
        {2, {990, 0, 34, 130}, 3, {1021, 0, 3, 130}},  // Right: its right columns
        {3, {0, 734, 130, 34}, 3, {0, 765, 130, 3}},   // Bottom: its bottom rows
        {4, {0, 0, 34, 130}, 3, {0, 0, 3, 130}},       // Left: its left columns
        {1, {1920, 0, 200, 40}, 1, {1920, 0, 200, 1}}, // a second monitor's origin kept
        {3, {1920, 1040, 200, 40}, 2, {1920, 1078, 200, 2}},
        {2, {-40, 100, 40, 300}, 3, {-3, 100, 3, 300}}, // a monitor left of the primary
        {1, {0, 0, 130, 2}, 3, {0, 0, 130, 2}},         // never more than the bar
        {4, {0, 0, 34, 130}, 0, {0, 0, 1, 130}},        // never less than a pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(HiddenStrip(c.location, c.shown, c.strip), c.hidden)
            << "location " << c.location << " strip " << c.strip;
}

TEST(HiddenStrip, FloatingFixedAndUnknownLocationsStayWhole) {
    const QRect shown(480, 480, 148, 36);
    for (int location : {0, 5, 6, 7, 8, 9, -1}) {
        EXPECT_FALSE(LocationHides(location)) << location;
        EXPECT_EQ(HiddenStrip(location, shown, 3), shown) << location;
    }
    for (int location : {1, 2, 3, 4})
        EXPECT_TRUE(LocationHides(location)) << location;
}

TEST(HiddenStrip, NeverMoreThanThreeDevicePixels) {
    struct Case {
        double ratio;
        int logical;
    };
    const Case cases[] = {{1.0, 3}, {1.25, 2}, {1.5, 2},
                          {2.0, 1}, {3.0, 1},  {4.0, 1},
                          {0.0, 3}, {-2.0, 3}, {std::numeric_limits<double>::quiet_NaN(), 3}};
    for (const Case& c : cases) {
        const int side = HiddenStripPixels(c.ratio);
        EXPECT_EQ(side, c.logical) << "ratio " << c.ratio;
        if (c.ratio > 0 && c.ratio <= 3) {
            EXPECT_LE(side * c.ratio, kHiddenStripDevicePixels) << "ratio " << c.ratio;
        }
    }
}
