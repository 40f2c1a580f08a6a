// The system figures the About window shows: kernel, machine, window system, free memory
// and two free-capacity percentages, read through an interface a test can feed.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace qxbar {

struct SystemFigures {
    QString kernelRelease; // uname release, "6.1.0-18-amd64"
    QString machine;       // uname machine, "x86_64"
    QString windowSystem;  // "X11" on the xcb platform, else Qt's platform name
    // Percent of the X resource ids this client may still allocate: the largest free range
    // the server reports (XC-MISC GetXIDRange) against the client's whole id space.
    int xResourcesFree = 0;
    // Percent of the memory available for new programs: MemAvailable of MemTotal.
    int memoryHeadroom = 0;
    int64_t memoryAvailable = 0; // bytes, MemAvailable
};

class SystemFiguresSource {
  public:
    virtual ~SystemFiguresSource() = default;
    virtual SystemFigures Read() = 0;
};

// The figures of this machine and X display.
std::unique_ptr<SystemFiguresSource> LinuxSystemFigures();

// The free-capacity figures of a /proc/meminfo text: MemAvailable (bytes) and its share of
// MemTotal in percent; both 0 when the text lacks them.
void ParseMemInfo(const QByteArray& text, int64_t& available, int& headroomPercent);

} // namespace qxbar
