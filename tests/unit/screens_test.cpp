// The screen area from a monitor list and other panels' reservations.
#include "platform/x11/screens.h"

#include <gtest/gtest.h>

using namespace qxbar;

namespace {

// Two monitors side by side: a 1280x1024 one on the left, the primary 1920x1080 right of it.
const QSize kRoot(3200, 1080);
const std::vector<MonitorInfo> kTwo = {
    {"DP-1", QRect(0, 0, 1280, 1024), false},
    {"HDMI-1", QRect(1280, 0, 1920, 1080), true},
};

Strut top(int32_t height, int32_t startX, int32_t endX) {
    Strut s;
    s.Top = height;
    s.TopStartX = startX;
    s.TopEndX = endX;
    return s;
}

} // namespace

TEST(Screens, ChooseMonitorByNameElsePrimary) {
    struct {
        const char* name;
        const char* chosen;
    } cases[] = {
        {"", "HDMI-1"},       // empty: the primary
        {"DP-1", "DP-1"},     // named
        {"HDMI-2", "HDMI-1"}, // names a missing output
        {"\x01garbage", "HDMI-1"},
        {"dp-1", "HDMI-1"}, // output names are compared exactly
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseMonitor(kTwo, c.name)->Name, c.chosen) << c.name;
    const std::vector<MonitorInfo> noPrimary = {{"A", QRect(0, 0, 10, 10), false},
                                                {"B", QRect(10, 0, 10, 10), false}};
    EXPECT_EQ(ChooseMonitor(noPrimary, "")->Name, "A");
    EXPECT_EQ(ChooseMonitor({}, "A"), nullptr);
}

struct AreaCase {
    const char* what;
    QRect monitor;
    std::vector<Strut> struts;
    QRect area;
};

TEST(Screens, AreaLessOtherPanels) {
    const QRect right = kTwo[1].Geometry, left = kTwo[0].Geometry;
    Strut bottomRight; // a task bar along the bottom of the right monitor only
    bottomRight.Bottom = 30;
    bottomRight.BottomStartX = 1280;
    bottomRight.BottomEndX = 3199;
    Strut rightEdge; // a dock on the root's right edge, the right monitor's right side
    rightEdge.Right = 48;
    rightEdge.RightStartY = 100;
    rightEdge.RightEndY = 700;
    Strut leftEdge; // on the root's left edge: the left monitor only
    leftEdge.Left = 40;
    leftEdge.LeftStartY = 0;
    leftEdge.LeftEndY = 1023;
    // The bottom strut of a root 1080 high reaches y 1050..1079: below the left monitor.
    const AreaCase cases[] = {
        {"no panels: the monitor, origin included", right, {}, right},
        {"a top panel across both", right, {top(24, 0, 3199)}, QRect(1280, 24, 1920, 1056)},
        {"a top panel over the left monitor only", right, {top(24, 0, 1279)}, right},
        {"two panels on one edge: the larger",
         right,
         {top(24, 1280, 3199), top(40, 2000, 2100)},
         QRect(1280, 40, 1920, 1040)},
        {"bottom and right", right, {bottomRight, rightEdge}, QRect(1280, 0, 1872, 1050)},
        {"the left edge on the left monitor", left, {leftEdge}, QRect(40, 0, 1240, 1024)},
        {"the right monitor's task bar misses the left one", left, {bottomRight}, left},
        {"a strut over the whole screen is ignored", right, {top(1080, 0, 3199)}, right},
        {"one that leaves too little is ignored, others count",
         right,
         {WholeEdgeStrut(0, 0, 0, 1070, kRoot), top(24, 0, 3199)},
         QRect(1280, 24, 1920, 1056)},
    };
    for (const AreaCase& c : cases)
        EXPECT_EQ(ScreenArea(c.monitor, kRoot, c.struts), c.area) << c.what;
}

TEST(Screens, WorkAreaCountsOnlyWhatTheBarDoesNotExplain) {
    const QSize root(1024, 768);
    const QRect desk(QPoint(0, 0), root);
    const Strut none;
    // fluxbox's toolbar: 20 pixels at the bottom that no strut tells of.
    const Strut toolbar = UnexplainedReservation(QRect(0, 0, 1024, 748), desk, root, none, none);
    EXPECT_EQ(toolbar.Bottom, 20);
    EXPECT_EQ(ScreenArea(QRect(0, 0, 1024, 768), root, {toolbar}), QRect(0, 0, 1024, 748));
    // The bar docked above it reserves 54 at the bottom: the work area says 54, which the
    // bar's own strut explains, so the toolbar's 20 learnt before stands.
    Strut own;
    own.Bottom = 54;
    EXPECT_EQ(UnexplainedReservation(QRect(0, 0, 1024, 714), desk, root, own, toolbar).Bottom, 20);
    // Never more than the work area: with the bar gone from the bottom and no toolbar left.
    EXPECT_EQ(UnexplainedReservation(QRect(0, 0, 1024, 768), desk, root, own, toolbar).Bottom, 0);
    // More than the bar reserves is someone else's.
    EXPECT_EQ(UnexplainedReservation(QRect(0, 30, 1024, 738), desk, root, none, none).Top, 30);
    // No work area at all: what was learnt.
    EXPECT_EQ(UnexplainedReservation(QRect(), desk, root, none, toolbar), toolbar);
    // Monitors that cover less than the root: the work area ends where they end, which is
    // no panel's reservation; a toolbar at their bottom still counts, in root pixels.
    const QRect small(0, 0, 800, 600);
    const Strut beyond = UnexplainedReservation(QRect(0, 0, 800, 600), small, root, none, none);
    EXPECT_TRUE(beyond.empty());
    EXPECT_EQ(UnexplainedReservation(QRect(0, 0, 800, 580), small, root, none, none).Bottom,
              168 + 20);
}

namespace {

// A strut with one edge set: its thickness and the span it covers along the edge.
Strut edgeStrut(int location, int32_t thickness, int32_t start, int32_t end) {
    Strut s;
    switch (location) {
    case 1:
        s.Top = thickness, s.TopStartX = start, s.TopEndX = end;
        break;
    case 2:
        s.Right = thickness, s.RightStartY = start, s.RightEndY = end;
        break;
    case 3:
        s.Bottom = thickness, s.BottomStartX = start, s.BottomEndX = end;
        break;
    case 4:
        s.Left = thickness, s.LeftStartY = start, s.LeftEndY = end;
        break;
    }
    return s;
}

} // namespace

TEST(Screens, DockStrutOnlyAtTheRootsEdges) {
    const QRect right = kTwo[1].Geometry, left = kTwo[0].Geometry;
    const struct {
        const char* what;
        int location;
        QRect window, monitor;
        Strut strut;
    } cases[] = {
        {"top of the right monitor", 1, QRect(1280, 0, 130, 34), right,
         edgeStrut(1, 34, 1280, 1409)},
        {"right edge of the root", 2, QRect(3166, 40, 34, 130), right, edgeStrut(2, 34, 40, 169)},
        {"bottom of the root", 3, QRect(1500, 1046, 130, 34), right, edgeStrut(3, 34, 1500, 1629)},
        {"left edge of the root", 4, QRect(0, 20, 34, 130), left, edgeStrut(4, 34, 20, 149)},
        {"a thicker top bar", 1, QRect(0, 0, 260, 66), left, edgeStrut(1, 66, 0, 259)},
        // Edges between monitors or above the root's own edge reserve nothing.
        {"left on the right monitor", 4, QRect(1280, 0, 34, 130), right, Strut()},
        {"right on the left monitor", 2, QRect(1246, 0, 34, 130), left, Strut()},
        {"bottom of the shorter left monitor", 3, QRect(0, 990, 130, 34), left, Strut()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DockStrut(c.location, c.window, c.monitor, kRoot), c.strut) << c.what;
    for (int floating : {0, 5, 6, 7, 8})
        EXPECT_TRUE(DockStrut(floating, QRect(1280, 0, 130, 34), right, kRoot).empty()) << floating;
}

TEST(Screens, OnSomeMonitor) {
    EXPECT_TRUE(OnSomeMonitor(kTwo, QPoint(1300, 10)));
    EXPECT_TRUE(OnSomeMonitor(kTwo, QPoint(10, 1000)));
    EXPECT_FALSE(OnSomeMonitor(kTwo, QPoint(10, 1050))); // below the shorter left monitor
    EXPECT_FALSE(OnSomeMonitor(kTwo, QPoint(3300, 10)));
}
