// The About window's frames, figures text and system line.
#include "dialogs/about_logic.h"

#include "platform/system/system_figures.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qxbar;

// Feeds fixed numbers and text to the functions behind the About window and compares the results,
// without opening a window. Only the first test carries state from step to step: it keeps the last
// frame, because a negative result means that the tick brings no new one. The others check
// separate calls.
TEST(FrameForTick, FortyTicks) {
    // Each tick advances nTick first, then picks the frame by the new value.
    std::vector<int> shown;
    int frame = 0, tick = 0;
    for (int i = 0; i < 40; ++i) {
        tick = (tick + 1) % kAboutTicks;
        if (const int next = FrameForTick(tick); next >= 0)
            frame = next;
        shown.push_back(frame);
    }
    const std::vector<int> cycle{0, 1, 2, 3, 3, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<int> two = cycle;
    two.insert(two.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(shown, two);
}

TEST(ResourceText, Shape) {
    // The third figure is in bytes and shown in whole KB: 4194304 / 1024 is 4,096, while 1023
    // bytes round down to 0.
    EXPECT_EQ(ResourceText({99, 42, 4194304}), "99 %  Free\n42 %  Free\n\n4,096 KB Free");
    EXPECT_EQ(ResourceText({0, 0, 0}), "0 %  Free\n0 %  Free\n\n0 KB Free");
    EXPECT_EQ(ResourceText({100, 100, 1023}), "100 %  Free\n100 %  Free\n\n0 KB Free");
}

TEST(GroupThousands, Table) {
    struct {
        int64_t value;
        QString text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {999, "999"},
                 {1000, "1,000"},
                 {4096, "4,096"},
                 {123456789, "123,456,789"},
                 {1234567890, "1,234,567,890"},
                 {-5, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(GroupThousands(c.value), c.text) << c.value;
}

TEST(SystemLine, KernelCutToTwoNumbers) {
    EXPECT_EQ(SystemLine("6.1.0-18-amd64", "x86_64", "X11"), "Linux 6.1, x86_64, X11 Mode");
    EXPECT_EQ(SystemLine("5.15.153.1-microsoft", "aarch64", "X11"),
              "Linux 5.15, aarch64, X11 Mode");
    // A release with a single number stays as it is, and empty parts keep their separators.
    EXPECT_EQ(SystemLine("6", "riscv64", "offscreen"), "Linux 6, riscv64, offscreen Mode");
    EXPECT_EQ(SystemLine("", "", ""), "Linux , ,  Mode");
}

TEST(ParseMemInfo, AvailableAndHeadroom) {
    struct {
        QByteArray text;
        int64_t available;
        int headroom;
    } cases[] = {
        {"MemTotal:       16000000 kB\nMemFree:  1 kB\nMemAvailable:    4000000 kB\n",
         int64_t(4000000) * 1024, 25},
        {"MemAvailable: 4096 kB\nMemTotal: 8192 kB\n", 4194304, 50},
        {"MemTotal: 0 kB\nMemAvailable: 10 kB\n", 10240, 0},
        {"MemTotal: 100 kB\n", 0, 0}, // an old kernel without MemAvailable
        {"garbage", 0, 0},
        {"MemAvailable: -5 kB\nMemTotal: 100 kB\n", 0, 0},
    };
    for (const auto& c : cases) {
        // Both start at -1, so an expected 0 proves that the parser wrote it. Headroom is a
        // percentage: 4000000 of 16000000 gives 25, and a total of 0 gives 0 instead of a
        // division.
        int64_t available = -1;
        int headroom = -1;
        ParseMemInfo(c.text, available, headroom);
        EXPECT_EQ(available, c.available) << c.text.toStdString();
        EXPECT_EQ(headroom, c.headroom) << c.text.toStdString();
    }
}
