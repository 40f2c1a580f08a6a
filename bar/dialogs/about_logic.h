// The About window's rules that need no window: the animation's frame for a tick, the
// figures' text, the system line.
#pragma once

#include <QString>
#include <cstdint>

namespace qxbar {

inline const QString kAboutTitle = QStringLiteral("About QX's Button Bar");

// Ticks of one animation cycle (150 ms each: 3 s).
constexpr int kAboutTicks = 20;
constexpr int kAboutTickMs = 150;

// The frame (0..3) the corner picture shows once nTick has become tick, or -1 when the
// picture stays as it is.
int FrameForTick(int tick);

// What the figures label shows, for free-capacity percentages and free memory in bytes.
struct ResourceFigures {
    int xResourcesFree = 0;      // percent of this client's X resource-id space still free
    int memoryHeadroom = 0;      // percent of the memory that is available
    int64_t memoryAvailable = 0; // bytes
    bool operator==(const ResourceFigures&) const = default;
};
QString ResourceText(const ResourceFigures& figures);

// A number with "," between groups of three digits ("###,###,###": 4096 gives "4,096").
QString GroupThousands(int64_t value);

// "Linux 6.1, x86_64, X11 Mode": the kernel release cut to its first two numbers.
QString SystemLine(const QString& kernelRelease, const QString& machine,
                   const QString& windowSystem);

} // namespace qxbar
