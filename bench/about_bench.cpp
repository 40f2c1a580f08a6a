// The About window's cost: wake-ups per second of this process while it is open (one per
// 150 ms tick of the animation, about 6.7 a second) and after it closed (none).
//
// about_bench [--seconds S] [--steady]   (on a real X display: DISPLAY set, QT_QPA_PLATFORM=xcb)
// Wake-ups are the voluntary and involuntary context switches of all the process's threads
// (/proc/self/task/*/status), counted over S seconds of the event loop; the one timer that
// ends each span adds one.
#include "dialogs/frm_about.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <cstdio>

using namespace qxbar;

namespace {

long long switches() {
    long long total = 0;
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status("/proc/self/task/" + task + "/status");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches"))
                total += line.split(':').value(1).trimmed().toLongLong();
    }
    return total;
}

class Steady : public SystemFiguresSource {
  public:
    SystemFigures Read() override { return {"6.1", "x86_64", "X11", 99, 50, 1 << 30}; }
};

double wakeupsPerSecond(int seconds) {
    QEventLoop loop;
    const long long before = switches();
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return double(switches() - before) / seconds;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int seconds = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--seconds")
            seconds = args[i + 1].toInt();

    std::printf("idle, no window: %.1f wake-ups/s\n", wakeupsPerSecond(seconds));
    // --steady: figures that never change and need no X round trip, to tell the ticks'
    // own cost from that of reading and redrawing the figures.
    QPointer<frmAbout> about =
        args.contains("--steady") ? new frmAbout(std::make_unique<Steady>()) : new frmAbout;
    about->Show();
    wakeupsPerSecond(1); // let the window map and settle
    std::printf("About open: %.1f wake-ups/s (%d s; one tick per 150 ms is 6.7)\n",
                wakeupsPerSecond(seconds), seconds);
    about->btnAbout(0)->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::printf("window released: %s\n", about ? "no" : "yes");
    wakeupsPerSecond(1);
    std::printf("after close: %.1f wake-ups/s (%d s)\n", wakeupsPerSecond(seconds), seconds);
    return 0;
}
