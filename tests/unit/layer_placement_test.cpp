// Layer-shell anchors, margins, exclusive zone and the bar's place in its surface for every
// location and justification.
#include "platform/wayland/layer_placement.h"

#include <gtest/gtest.h>

using namespace qxbar::wayland;

namespace {

constexpr uint32_t T = AnchorTop, B = AnchorBottom, L = AnchorLeft, R = AnchorRight;

// A horizontal bar of 101 x 34 and a vertical one of 34 x 101, so that centring meets an odd
// spare room; floating and fixed bars stand at (40, 60).
LayerPlacementRequest request(int location, int justification, bool reserve = true) {
    const bool vertical = location == 2 || location == 4 || location == 6 || location == 8;
    LayerPlacementRequest r;
    r.Location = location;
    r.Justification = justification;
    r.Width = vertical ? 34 : 101;
    r.Height = vertical ? 101 : 34;
    r.X = 40;
    r.Y = 60;
    r.ReserveEdge = reserve;
    return r;
}

struct Case {
    int location, justification;
    LayerPlacement placement;
    BarOffset offset; // in the surface the compositor gives: 1000 x 34, 34 x 700, or the bar's
};

// Anchor, width, height, margins top/right/bottom/left, zone.
const Case kCases[] = {
    // Top: the whole edge, the bar at its left, right or middle ((1000 - 101) / 2 down).
    {1, 1, {T | L | R, 0, 34, 0, 0, 0, 0, 34}, {0, 0}},
    {1, 2, {T | L | R, 0, 34, 0, 0, 0, 0, 34}, {899, 0}},
    {1, 3, {T | L | R, 0, 34, 0, 0, 0, 0, 34}, {449, 0}},
    // Right: the whole edge, the bar at its top, bottom or middle ((700 - 101) / 2 down).
    {2, 1, {R | T | B, 34, 0, 0, 0, 0, 0, 34}, {0, 0}},
    {2, 2, {R | T | B, 34, 0, 0, 0, 0, 0, 34}, {0, 599}},
    {2, 3, {R | T | B, 34, 0, 0, 0, 0, 0, 34}, {0, 299}},
    {3, 1, {B | L | R, 0, 34, 0, 0, 0, 0, 34}, {0, 0}},
    {3, 2, {B | L | R, 0, 34, 0, 0, 0, 0, 34}, {899, 0}},
    {3, 3, {B | L | R, 0, 34, 0, 0, 0, 0, 34}, {449, 0}},
    {4, 1, {L | T | B, 34, 0, 0, 0, 0, 0, 34}, {0, 0}},
    {4, 2, {L | T | B, 34, 0, 0, 0, 0, 0, 34}, {0, 599}},
    {4, 3, {L | T | B, 34, 0, 0, 0, 0, 0, 34}, {0, 299}},
    // Floating and fixed: margins from the top-left, over other panels, whatever the
    // justification.
    {5, 1, {T | L, 101, 34, 60, 0, 0, 40, -1}, {0, 0}},
    {5, 2, {T | L, 101, 34, 60, 0, 0, 40, -1}, {0, 0}},
    {5, 3, {T | L, 101, 34, 60, 0, 0, 40, -1}, {0, 0}},
    {6, 1, {T | L, 34, 101, 60, 0, 0, 40, -1}, {0, 0}},
    {6, 2, {T | L, 34, 101, 60, 0, 0, 40, -1}, {0, 0}},
    {6, 3, {T | L, 34, 101, 60, 0, 0, 40, -1}, {0, 0}},
    {7, 1, {T | L, 101, 34, 60, 0, 0, 40, -1}, {0, 0}},
    {7, 2, {T | L, 101, 34, 60, 0, 0, 40, -1}, {0, 0}},
    {7, 3, {T | L, 101, 34, 60, 0, 0, 40, -1}, {0, 0}},
    {8, 1, {T | L, 34, 101, 60, 0, 0, 40, -1}, {0, 0}},
    {8, 2, {T | L, 34, 101, 60, 0, 0, 40, -1}, {0, 0}},
    {8, 3, {T | L, 34, 101, 60, 0, 0, 40, -1}, {0, 0}},
};

BarOffset offsetIn(const Case& c, const LayerPlacement& p) {
    const LayerPlacementRequest r = request(c.location, c.justification);
    const int32_t width = p.Width ? p.Width : 1000;
    const int32_t height = p.Height ? p.Height : 700;
    return BarOffsetInSurface(r, width, height);
}

// Whether the layer shell honours a positive zone with these anchors: one edge alone, or one
// edge with both edges across it.
bool zoneCounts(uint32_t anchor) {
    auto one = [](uint32_t a) { return a == T || a == B || a == L || a == R; };
    return one(anchor) || anchor == (T | L | R) || anchor == (B | L | R) || anchor == (L | T | B) ||
           anchor == (R | T | B);
}

} // namespace

TEST(LayerPlacement, EveryLocationAndJustification) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << "location " << c.location << " justification " << c.justification);
        const LayerPlacement p = PlaceLayerSurface(request(c.location, c.justification));
        EXPECT_EQ(p.Anchor, c.placement.Anchor);
        EXPECT_EQ(p.Width, c.placement.Width);
        EXPECT_EQ(p.Height, c.placement.Height);
        EXPECT_EQ(p.MarginTop, c.placement.MarginTop);
        EXPECT_EQ(p.MarginRight, c.placement.MarginRight);
        EXPECT_EQ(p.MarginBottom, c.placement.MarginBottom);
        EXPECT_EQ(p.MarginLeft, c.placement.MarginLeft);
        EXPECT_EQ(p.ExclusiveZone, c.placement.ExclusiveZone);
        EXPECT_EQ(offsetIn(c, p), c.offset);
        // A reserved edge must be one the compositor honours.
        if (p.ExclusiveZone > 0) {
            EXPECT_TRUE(zoneCounts(p.Anchor));
        }
        // A size left to the compositor needs anchors on both of its sides.
        if (p.Width == 0) {
            EXPECT_EQ(p.Anchor & (L | R), L | R);
        }
        if (p.Height == 0) {
            EXPECT_EQ(p.Anchor & (T | B), T | B);
        }
    }
}

TEST(LayerPlacement, NoReservedEdgeKeepsThePlaceWithoutAZone) {
    for (int location = 1; location <= 4; ++location) {
        for (int justification = 1; justification <= 3; ++justification) {
            SCOPED_TRACE(testing::Message() << location << "/" << justification);
            LayerPlacement reserved = PlaceLayerSurface(request(location, justification));
            const LayerPlacement p = PlaceLayerSurface(request(location, justification, false));
            EXPECT_EQ(p.ExclusiveZone, 0);
            reserved.ExclusiveZone = 0;
            EXPECT_EQ(p, reserved);
        }
    }
    // Floating bars never had a zone.
    EXPECT_EQ(PlaceLayerSurface(request(5, 1, false)).ExclusiveZone, -1);
}

TEST(LayerPlacement, OutOfRangeCodesCountAsTopAndStart) {
    const LayerPlacement top = PlaceLayerSurface(request(1, 1));
    for (int location : {0, 9, -3}) {
        LayerPlacementRequest r = request(1, 1);
        r.Location = location;
        EXPECT_EQ(PlaceLayerSurface(r), top) << location;
    }
    LayerPlacementRequest r = request(1, 7);
    EXPECT_EQ(BarOffsetInSurface(r, 1000, 34), (BarOffset{0, 0}));
}

TEST(LayerPlacement, EdgesAndPlacesThatDoNotFit) {
    // A strip shorter than the bar: the bar starts at the strip's start, never before it.
    for (int justification = 1; justification <= 3; ++justification)
        EXPECT_EQ(BarOffsetInSurface(request(1, justification), 80, 34), (BarOffset{0, 0}));
    // A floating bar above or left of the output stays on it.
    LayerPlacementRequest r = request(5, 1);
    r.X = -20;
    r.Y = -1;
    const LayerPlacement p = PlaceLayerSurface(r);
    EXPECT_EQ(p.MarginLeft, 0);
    EXPECT_EQ(p.MarginTop, 0);
    // Even room: the middle exactly.
    EXPECT_EQ(BarOffsetInSurface(request(3, 3), 1001, 34), (BarOffset{450, 0}));
}
