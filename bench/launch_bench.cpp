// Launch cost: RunButtonAction up to the child's exec, beside a bare posix_spawn of the
// same program in the same run; then the idle process's context switches once all
// children have ended.
//
// launch_bench [--recorder PATH] [--launches N] [--idle-seconds S]
// The recorder helper (tests/helpers/recorder.cpp) stamps CLOCK_MONOTONIC first thing in
// its main; the time from the call to that stamp is one sample. Run it offscreen (the
// default) or with QT_QPA_PLATFORM=xcb on a display to include the window machinery.
#include "buttonbar/command_words.h"
#include "model/settings.h"
#include "platform/system/process.h"
#include "platform/x11/launched_windows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <unordered_map>
#include <vector>

extern char** environ;

using namespace qxbar;

namespace {

qint64 monotonicNs() {
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Context switches of every thread of this process.
qint64 contextSwitches() {
    qint64 total = 0;
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status("/proc/self/task/" + task + "/status");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

qint64 idleSwitches(int seconds) {
    const qint64 before = contextSwitches();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return contextSwitches() - before;
}

struct Stats {
    double median, p10, p90, mean;
};

Stats stats(std::vector<qint64> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return double(samples[size_t(q * double(samples.size() - 1))]) / 1000.0;
    };
    double sum = 0;
    for (qint64 s : samples)
        sum += double(s);
    return {at(0.5), at(0.1), at(0.9), sum / double(samples.size()) / 1000.0};
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QString recorder;
#ifdef QXBAR_RECORDER
    recorder = QStringLiteral(QXBAR_RECORDER);
#endif
    int launches = 1000, idleSeconds = 10;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--recorder")
            recorder = args[++i];
        else if (args[i] == "--launches")
            launches = std::max(1, args[++i].toInt());
        else if (args[i] == "--idle-seconds")
            idleSeconds = std::max(1, args[++i].toInt());
    }
    if (!QFileInfo(recorder).isExecutable()) {
        std::fprintf(stderr, "launch_bench: no recorder (use --recorder PATH)\n");
        return 2;
    }
    recorder = QFileInfo(recorder).absoluteFilePath();
    QTemporaryDir dir;
    const QString record = dir.filePath("records.jsonl");
    qputenv("QXBAR_RECORD", record.toUtf8());
    // The bar finds the program by name on PATH, as a user's action names it.
    qputenv("PATH", QFileInfo(recorder).path().toUtf8() + ":" + qgetenv("PATH"));
    const QString name = QFileInfo(recorder).fileName();
    const QByteArray recorderPath = QFile::encodeName(recorder);

    std::printf("platform %s, %d launches each, interleaved\n",
                qPrintable(QGuiApplication::platformName()), launches);
    const qint64 idleBefore = idleSeconds ? idleSwitches(idleSeconds) : 0;

    std::unordered_map<qint64, qint64> barStart, bareStart;
    for (int i = 0; i < launches; ++i) {
        ButtonAction action;
        action.Name = "Bench";
        action.CommandLine = name + " bar " + QString::number(i);
        action.StartDir = dir.path();
        const qint64 t0 = monotonicNs();
        const QString message = RunButtonAction(action);
        if (!message.isEmpty()) {
            std::fprintf(stderr, "launch failed: %s\n", qPrintable(message));
            return 1;
        }
        // The bar's own reaping runs before the next launch, as it would between clicks.
        barStart.emplace(i, t0);
        QEventLoop settle;
        while (UnreapedChildren() > 0)
            settle.processEvents(QEventLoop::WaitForMoreEvents);

        const QByteArray index = QByteArray::number(i);
        char* bareArgv[] = {const_cast<char*>(recorderPath.constData()), const_cast<char*>("bare"),
                            const_cast<char*>(index.constData()), nullptr};
        pid_t pid = -1;
        const qint64 t1 = monotonicNs();
        if (::posix_spawn(&pid, recorderPath.constData(), nullptr, nullptr, bareArgv, environ) != 0)
            return 1;
        bareStart.emplace(i, t1);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    std::vector<qint64> bar, bare;
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject r = QJsonDocument::fromJson(line).object();
        const QJsonArray argvArray = r["argv"].toArray();
        const qint64 index = argvArray.at(2).toString().toLongLong();
        const qint64 exec = r["time_ns"].toInteger();
        if (argvArray.at(1).toString() == "bar")
            bar.push_back(exec - barStart.at(index));
        else
            bare.push_back(exec - bareStart.at(index));
    }
    const Stats b = stats(bar), p = stats(bare);
    std::printf("%-28s %9s %9s %9s %9s  (microseconds)\n", "", "median", "p10", "p90", "mean");
    std::printf("%-28s %9.1f %9.1f %9.1f %9.1f\n", "RunButtonAction -> exec", b.median, b.p10,
                b.p90, b.mean);
    std::printf("%-28s %9.1f %9.1f %9.1f %9.1f\n", "bare posix_spawn -> exec", p.median, p.p10,
                p.p90, p.mean);
    std::printf("ratio of medians %.2f (goal: at most 1.5)\n", b.median / p.median);

    // Waits for windows that never come (the recorder maps none) end after their timeout;
    // once they did, the launching machinery must not wake the process.
    for (int16_t mode : {RunMinimized, RunMaximized, RunCustom}) {
        ButtonAction action;
        action.CommandLine = name + " idle";
        action.RunMode = mode;
        RunButtonAction(action);
    }
    QElapsedTimer settled;
    settled.start();
    QEventLoop settle;
    while (UnreapedChildren() > 0 || PendingWindowWaits() > 0)
        settle.processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("children reaped and window waits ended after %lld ms\n",
                static_cast<long long>(settled.elapsed()));
    if (idleSeconds) {
        const qint64 idleAfter = idleSwitches(idleSeconds);
        std::printf("context switches while idle for %d s: %lld before any launch, %lld after "
                    "%d launches\n",
                    idleSeconds, static_cast<long long>(idleBefore),
                    static_cast<long long>(idleAfter), launches * 2 + 3);
    }
    return 0;
}
