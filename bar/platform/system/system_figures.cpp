// The system figures of this machine and X display.
#include "platform/system/system_figures.h"

#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <sys/utsname.h>
#include <xcb/xc_misc.h>
#include <xcb/xcb.h>

namespace qxbar {

namespace {

// Gathers kernel, window system, memory and X resource figures afresh on each Read. Each source
// fails on its own: a figure that cannot be had stays empty or 0 while the others are still filled
// in. The X connection is borrowed from Qt, so nothing here may close it.
xcb_connection_t* xConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// One round trip, only while the About window is open (every 1.5 s).
int xResourcesFree() {
    xcb_connection_t* connection = xConnection();
    if (!connection)
        return 0;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // The mask has one bit for each usable id bit, so mask + 1 is the number of ids: 0x1fffff
    // gives 2097152, and a free range of 1048576 is then 50 percent.
    const double space = double(setup->resource_id_mask) + 1.0;
    xcb_xc_misc_get_xid_range_reply_t* reply =
        xcb_xc_misc_get_xid_range_reply(connection, xcb_xc_misc_get_xid_range(connection), nullptr);
    if (!reply)
        return 0;
    const int percent = int(100.0 * double(reply->count) / space);
    // xcb hands over replies allocated with malloc, and the caller must free them.
    free(reply);
    return std::clamp(percent, 0, 100);
}

QString windowSystem() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") ? QStringLiteral("X11") : platform;
}

class Linux : public SystemFiguresSource {
  public:
    SystemFigures Read() override {
        SystemFigures figures;
        struct utsname name;
        if (::uname(&name) == 0) {
            figures.kernelRelease = QString::fromLocal8Bit(name.release);
            figures.machine = QString::fromLocal8Bit(name.machine);
        }
        figures.windowSystem = windowSystem();
        QFile meminfo(QStringLiteral("/proc/meminfo"));
        if (meminfo.open(QIODevice::ReadOnly))
            ParseMemInfo(meminfo.readAll(), figures.memoryAvailable, figures.memoryHeadroom);
        figures.xResourcesFree = xResourcesFree();
        return figures;
    }
};

int64_t kilobytesOf(const QByteArray& text, const QByteArray& key) {
    for (const QByteArray& line : text.split('\n')) {
        // The colon is part of the match, so a longer key that merely begins with this one is
        // passed over.
        if (!line.startsWith(key + ':'))
            continue;
        // "MemTotal:   8000000 kB" is reduced to the words "8000000" and "kB", and the first is
        // parsed.
        const QList<QByteArray> words = line.mid(key.size() + 1).simplified().split(' ');
        bool ok = false;
        const int64_t value = words.value(0).toLongLong(&ok);
        return ok && value >= 0 ? value : 0;
    }
    return 0;
}

} // namespace

void ParseMemInfo(const QByteArray& text, int64_t& available, int& headroomPercent) {
    const int64_t availableKb = kilobytesOf(text, "MemAvailable");
    const int64_t totalKb = kilobytesOf(text, "MemTotal");
    available = availableKb * 1024;
    // Multiplying before dividing keeps the integer percentage: 2000000 of 8000000 kB gives 25. A
    // missing total gives 0 rather than a division by zero.
    headroomPercent = totalKb > 0 ? int(std::min<int64_t>(100, availableKb * 100 / totalKb)) : 0;
}

std::unique_ptr<SystemFiguresSource> LinuxSystemFigures() {
    return std::make_unique<Linux>();
}

} // namespace qxbar
