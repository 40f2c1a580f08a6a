// "Configure QXBar" from open to mapped beside a bare Qt dialog of the same controls, each shown
// in turn on a real X server; with --shots DIR it saves a picture of each setup window instead.
// Run: QXBAR_CONTROL_PATH=build/spinner xvfb-run -a build/bench/dialog_bench [runs]
#include "bare_bar_setup.h"
#include "dialogs/frm_bar_setup.h"
#include "dialogs/frm_pm_import.h"
#include "dialogs/frm_start_up_group.h"
#include "model/settings.h"
#include "platform/desktop/messagebox.h"
#include "platform/desktop/progman.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qxbar;

namespace {

double openToMapped(const std::function<QWidget*()>& open) {
    QElapsedTimer timer;
    timer.start();
    QWidget* w = open();
    w->show();
    if (!QTest::qWaitForWindowExposed(w, 5000))
        std::fprintf(stderr, "window not exposed\n");
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    w->close();
    QTest::qWait(20);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// False, with no file written, when the window never showed: a grab of it would be blank.
bool shot(QWidget* w, const QString& file) {
    w->show();
    if (!QTest::qWaitForWindowExposed(w, 5000)) {
        std::fprintf(stderr, "window not exposed: %s\n", qPrintable(file));
        return false;
    }
    QTest::qWait(200);
    w->grab().save(file);
    std::printf("%s\n", qPrintable(file));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    config().IniPath = dir.filePath("qxbar.ini");
    QFile ini(config().IniPath);
    ini.open(QIODevice::WriteOnly);
    ini.write("[Options]\r\nViewer=,less,,NORMAL\r\nStartupGroup=QXBAR\r\n[Startup]\r\n"
              "00=Terminal,xterm,~,NORMAL\r\n");
    ini.close();
    SetMessageHandler([](const QString&, int, const QString&) { return IDOK; });

    const QStringList args = app.arguments();
    if (args.size() > 2 && args[1] == "--shots") {
        const QString out = args[2];
        frmBarSetup* setup = frmBarSetup::Open();
        bool shown = shot(setup, out + "/bar_setup.png");
        setup->hide();
        auto* editor = new frmStartUpGroup;
        editor->Load();
        shown = shot(editor, out + "/startup_group.png") && shown;
        editor->Unload();
        frmPMImport* import = frmPMImport::Open("");
        shown = shot(import, out + "/pm_import.png") && shown;
        import->Unload();
        setup->Unload();
        return shown ? 0 : 1;
    }

    const int runs = args.size() > 1 ? std::max(3, args[1].toInt()) : 21;
    std::vector<double> setupTimes, bareTimes;
    // One of each first, so neither pays for the first font and style loads.
    openToMapped([] { return frmBarSetup::Open(); });
    openToMapped(bareDialog);
    for (int i = 0; i < runs; ++i) {
        setupTimes.push_back(openToMapped([] { return frmBarSetup::Open(); }));
        bareTimes.push_back(openToMapped(bareDialog));
    }
    const double s = median(setupTimes), b = median(bareTimes);
    std::printf("open to mapped, median of %d: Configure QXBar %.2f ms, bare dialog %.2f ms, "
                "ratio %.2f\n",
                runs, s, b, s / b);
    return 0;
}
