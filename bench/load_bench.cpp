// Configuration load of 100 buttons with all nine actions and an icon each.
//   load_bench DIR  (writes DIR/qxbar.ini and icons; prints median ms and parses per load)
#include "buttonbar/configuration.h"
#include "buttonbar/frm_bar.h"
#include "model/shared_routines.h"
#include "platform/desktop/messagebox.h"
#include "platform/ini/profile.h"
#include "platform/system/program.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

// This thread's CPU time: on a busy machine the wall time also counts the waits for a CPU.
static double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(dir);
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(QColor(0, 128, 255));
    icon.save(dir + "/icon.png");
    QByteArray text = "[Options]\r\nNum_Buttons=100\r\nUse_HotKey=NO\r\n";
    for (int b = 0; b < 100; ++b) {
        text += "[" + qxbar::ButtonSection(b).toUtf8() +
                "]\r\nIcon=" + (dir + "/icon.png").toUtf8() + ",0\r\n";
        for (const char* key : {"Left", "Right", "Middle", "Shift-Left", "Shift-Right",
                                "Shift-Middle", "Alt-Left", "Alt-Right", "Alt-Middle"})
            text += QByteArray(key) + "=Prog " + QByteArray::number(b) + ",prog --n " +
                    QByteArray::number(b) + ",/tmp,NORMAL\r\n";
    }
    QFile f(dir + "/qxbar.ini");
    f.open(QIODevice::WriteOnly);
    f.write(text);
    f.close();
    qxbar::OverrideProgramPath(dir + "/qxbar");
    qxbar::SetMessageHandler([](const QString&, int, const QString&) { return 1; });
    qxbar::frmBar window({});
    // A file as a start meets it (settled), and one written just before the load (as after a
    // setup dialog saved it), which the profile layer re-reads on every call.
    for (const bool settled : {true, false}) {
        std::vector<double> times, cpuTimes;
        int parses = 0;
        for (int i = 0; i < 15; ++i) {
            // Touch the file so every load starts from a cold cache, as a real start does.
            f.open(QIODevice::Append);
            f.write(" ");
            f.close();
            if (settled)
                QThread::msleep(50);
            const int before = qxbar::ProfileParseCount();
            QElapsedTimer t;
            const double cpuStart = threadCpuMs();
            t.start();
            qxbar::LoadConfiguration("", qxbar::bar().ButtonsShown);
            times.push_back(double(t.nsecsElapsed()) / 1e6);
            cpuTimes.push_back(threadCpuMs() - cpuStart);
            parses = qxbar::ProfileParseCount() - before;
        }
        std::sort(times.begin(), times.end());
        std::sort(cpuTimes.begin(), cpuTimes.end());
        printf("LoadConfiguration 100 buttons x 9 actions + icon, %s file: median %.2f ms "
               "(min %.2f, max %.2f; CPU median %.2f ms), %d parse(s) per load, %d buttons shown\n",
               settled ? "settled" : "just written", times[times.size() / 2], times.front(),
               times.back(), cpuTimes[cpuTimes.size() / 2], parses, int(qxbar::bar().ButtonsShown));
    }
    return 0;
}
