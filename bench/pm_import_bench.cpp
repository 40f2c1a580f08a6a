// "Import From Program Manager" on a generated desktop of 1,000 desktop entries (200 of them in
// one group) and 1,000 theme icons: time to the group list filled, and to the 200-item group
// listed with its first item's icon shown (only that icon is decoded).
// Run: QT_QPA_PLATFORM=offscreen build/bench/pm_import_bench [runs]
#include "dialogs/frm_pm_import.h"
#include "model/settings.h"
#include "platform/desktop/messagebox.h"
#include "platform/desktop/progman.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qxbar;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// 200 games, the other 800 entries spread over eleven more categories.
void makeDesktop(const QString& root) {
    const char* others[] = {"Utility",     "Education",  "Graphics", "Network",
                            "Office",      "Science",    "Settings", "System",
                            "Development", "AudioVideo", "Other"};
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(Qt::darkCyan);
    icon.save(root + "/icon.png");
    const QByteArray png = [&] {
        QFile f(root + "/icon.png");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    write(root + "/bin/bench-app", "#!/bin/sh\n");
    QFile::setPermissions(root + "/bin/bench-app", QFile::ReadOwner | QFile::ExeOwner);
    for (int i = 0; i < 1000; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray category = i < 200 ? "Game" : others[i % 11];
        write(root + "/sys/applications/bench-" + n + ".desktop",
              "[Desktop Entry]\nType=Application\nName=Program " + n + "\nExec=bench-app --n " + n +
                  " %U\nIcon=bench-icon-" + n + "\nCategories=" + category + ";\n");
        write(root + "/sys/icons/hicolor/48x48/apps/bench-icon-" + n + ".png", png);
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    makeDesktop(dir.path());
    qputenv("XDG_DATA_DIRS", (dir.path() + "/sys").toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + "/home").toUtf8());
    qputenv("PATH", (dir.path() + "/bin:").toUtf8() + qgetenv("PATH"));
    config().IniPath = dir.filePath("qxbar.ini");
    SetMessageHandler([](const QString& text, int, const QString&) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return IDOK;
    });
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 11;
    std::vector<double> groupsFilled, bigGroupShown;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        frmPMImport* import = frmPMImport::Open("");
        groupsFilled.push_back(double(timer.nsecsElapsed()) / 1e6);
        const int games = import->cboDDE(1)->findText("Games");
        timer.restart();
        import->cboDDE(1)->SetListIndex(games);
        bigGroupShown.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (import->cboDDE(0)->ListCount() != 200 || import->imgIcon->picture().isNull())
            std::fprintf(stderr, "expected 200 items and an icon, got %d\n",
                         import->cboDDE(0)->ListCount());
        import->Unload();
        QCoreApplication::processEvents();
    }
    std::printf("1000 entries, median of %d: group list filled %.1f ms; 200-item group with its "
                "icon shown %.1f ms\n",
                runs, median(groupsFilled), median(bigGroupShown));
    return 0;
}
