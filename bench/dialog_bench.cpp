// "Configure QXBar" from open to mapped beside a bare Qt dialog of the same controls, each shown
// in turn on a real X server; with --shots DIR it saves a picture of each setup window instead.
// Run: QXBAR_CONTROL_PATH=build/spinner xvfb-run -a build/bench/dialog_bench [runs]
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

// The bar setup's controls, plain: nine checks, two combos, a list, a text box, four options,
// four small boxes, the labels and eight buttons, in the same kind of layouts.
QDialog* bareDialog() {
    auto* d = new QDialog;
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(d);
    auto* frame = new QGroupBox(" Confirm When... ", d);
    auto* checks = new QVBoxLayout(frame);
    for (int i = 0; i < 9; ++i)
        checks->addWidget(new QCheckBox(QString("Check %1").arg(i), d));
    layout->addWidget(frame);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        auto* combo = new QComboBox(d);
        combo->addItems({"Top", "Right", "Bottom", "Left", "Float Horizontal", "Float Vertical",
                         "Fixed Horizontal", "Fixed Vertical"});
        grid->addWidget(new QLabel("&Location", d), i, 0);
        grid->addWidget(combo, i, 1);
    }
    auto* list = new QListWidget(d);
    list->addItems({"None", "QX Bar"});
    grid->addWidget(list, 0, 2, 2, 1);
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Comman&d Line:", d));
    row->addWidget(new QLineEdit(d));
    for (int i = 0; i < 4; ++i)
        row->addWidget(new QRadioButton("&Normal", d));
    layout->addLayout(row);
    auto* boxes = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        boxes->addWidget(new QLabel("&X", d));
        boxes->addWidget(new QLineEdit(d));
    }
    layout->addLayout(boxes);
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 8; ++i)
        buttons->addWidget(new QPushButton(QString("Button %1").arg(i), d));
    layout->addLayout(buttons);
    return d;
}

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

void shot(QWidget* w, const QString& file) {
    w->show();
    QTest::qWaitForWindowExposed(w, 5000);
    QTest::qWait(200);
    w->grab().save(file);
    std::printf("%s\n", qPrintable(file));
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
        shot(setup, out + "/bar_setup.png");
        setup->hide();
        auto* editor = new frmStartUpGroup;
        editor->Load();
        shot(editor, out + "/startup_group.png");
        editor->Unload();
        frmPMImport* import = frmPMImport::Open("");
        shot(import, out + "/pm_import.png");
        import->Unload();
        setup->Unload();
        return 0;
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
