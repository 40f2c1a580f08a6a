// This machine's figures as the About window reads them.
#include "platform/system/system_figures.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

using namespace qxbar;

TEST(LinuxSystemFigures, ThisMachine) {
    struct utsname name;
    ASSERT_EQ(::uname(&name), 0);
    const SystemFigures figures = LinuxSystemFigures()->Read();
    EXPECT_EQ(figures.kernelRelease, QString::fromLocal8Bit(name.release));
    EXPECT_EQ(figures.machine, QString::fromLocal8Bit(name.machine));
    EXPECT_EQ(figures.windowSystem, "offscreen"); // the tests' platform, no X server
    EXPECT_EQ(figures.xResourcesFree, 0);         // nothing to ask without one
    EXPECT_GT(figures.memoryAvailable, 0);
    EXPECT_GT(figures.memoryHeadroom, 0);
    EXPECT_LE(figures.memoryHeadroom, 100);
}
