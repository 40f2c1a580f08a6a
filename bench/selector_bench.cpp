// Opening "Select File To Run" on a directory of many files, beside a plain Qt list of the
// same names, in one run; and how the window answers while a mount does not.
//
// selector_bench [--files N] [--rounds R]
// For each round, alternately: (a) a plain QListWidget filled from QDir::entryList and
// shown, (b) frmSelector opened on the directory until its file list holds every name.
// Each time runs from the start of the step to the window shown with its list filled
// (pending events run). Then a stand-in mount whose listing blocks for 3 s is browsed:
// the largest gap between 10 ms ticks of the event loop meanwhile says whether the window
// froze, and a second directory chosen during the stall must fill its list.
#include "dialogs/frm_selector.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace qxbar;

namespace {

void waitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double plainList(const QString& dir) {
    QElapsedTimer clock;
    clock.start();
    auto* list = new QListWidget;
    list->setUniformItemSizes(true);
    list->addItems(QDir(dir).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
    list->show();
    QCoreApplication::processEvents();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    delete list;
    return ms;
}

double selector(const QString& dir, int files) {
    QDir::setCurrent(dir);
    QElapsedTimer clock;
    clock.start();
    auto* form = new frmSelector([](const ButtonAction&) { return QString(); });
    form->Show();
    waitUntil([&] { return form->File1->ListCount() == files && !form->Reading(); });
    QCoreApplication::processEvents();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    delete form;
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int files = 10000, rounds = 7;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--files")
            files = args[i + 1].toInt();
        if (args[i] == "--rounds")
            rounds = args[i + 1].toInt();
    }
    QTemporaryDir temp;
    const QString dir = temp.filePath("many");
    QDir().mkpath(dir);
    for (int i = 0; i < files; ++i) {
        QFile f(QStringLiteral("%1/file-%2.txt").arg(dir).arg(i, 6, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
    }
    std::vector<double> plain, form;
    selector(dir, files); // warm the caches and the first-show costs of both
    plainList(dir);
    for (int r = 0; r < rounds; ++r) {
        plain.push_back(plainList(dir));
        form.push_back(selector(dir, files));
    }
    std::printf("files %d, rounds %d (medians)\n", files, rounds);
    std::printf("plain QListWidget shown and filled: %.1f ms\n", median(plain));
    std::printf("Select File To Run shown and filled: %.1f ms (%.2fx)\n", median(form),
                median(form) / median(plain));

    // A mount that does not answer for 3 s.
    // Shared with the stuck thread, which may outlive the window.
    auto stuck = std::make_shared<QSemaphore>();
    auto* stalled = new frmSelector([](const ButtonAction&) { return QString(); },
                                    [stuck](const QString& path) {
                                        if (path == QLatin1String("/stalled"))
                                            stuck->tryAcquire(1, 3000);
                                        return ListDirectory(path);
                                    });
    stalled->Show();
    waitUntil([&] { return !stalled->Reading(); });
    QElapsedTimer clock, gap;
    qint64 largestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { largestGap = std::max(largestGap, gap.restart()); });
    clock.start();
    gap.start();
    ticker.start();
    stalled->Dir1->SetPath("/stalled");
    waitUntil([] { return false; }, 500);
    QElapsedTimer chosen;
    chosen.start();
    stalled->Dir1->SetPath(dir); // chosen while the other still hangs
    waitUntil([&] { return stalled->File1->ListCount() == files; });
    const qint64 filledAfter = chosen.elapsed();
    waitUntil([] { return false; }, 1000);
    ticker.stop();
    std::printf("stalled mount: largest event-loop gap %lld ms over %lld ms; another "
                "directory chosen meanwhile filled in %lld ms\n",
                static_cast<long long>(largestGap), static_cast<long long>(clock.elapsed()),
                static_cast<long long>(filledAfter));
    delete stalled;
    stuck->release();
    return 0;
}
