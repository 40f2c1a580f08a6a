// OK of "Configure Button" on a 100-button INI with 300 changed keys: the time of the click and
// the file's rewrites, beside the same edits as single WritePrivateProfileString calls.
//   button_save_bench DIR   (offscreen; writes DIR/opt/qxbar.ini; prints medians in ms)
#include "bench_files.h"
#include "buttonbar/configuration.h"
#include "buttonbar/frm_bar.h"
#include "dialogs/button_setup_logic.h"
#include "dialogs/dialog_openers.h"
#include "dialogs/frm_button_setup.h"
#include "model/settings.h"
#include "model/shared_routines.h"
#include "platform/desktop/messagebox.h"
#include "platform/forms/form_support.h"
#include "platform/ini/profile.h"
#include "platform/system/program.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace qxbar;

namespace {

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Opens the dialog on a fresh load of text and changes the command line of three actions of
// each of the 100 buttons (Right, Middle, Shift-Left: button 0's Left is fixed) through its
// controls; a change of the hidden box (a new text each time) commits them as the import does.
frmButtonSetup* openAndEdit(const QString& ini, const QByteArray& text, int round) {
    bench::PutFile(ini, text);
    bench::SettleFile(ini);
    LoadConfiguration("", bar().ButtonsShown);
    OpenButtonSetup(0);
    auto* form = qobject_cast<frmButtonSetup*>(FindOpenForm("Configure Button"));
    if (!form)
        return nullptr;
    const int places[3][2] = {{1, 0}, {2, 0}, {0, 1}}; // (mouse list index, shift list index)
    for (int b = 0; b < 100; ++b) {
        for (const auto& p : places) {
            form->lstMouseShift(0)->SetListIndex(p[0]);
            form->lstMouseShift(1)->SetListIndex(p[1]);
            form->txtPrgmInfo(1)->SetText(QString("new --round %1 --b %2").arg(round).arg(b));
            form->txtPrgmInfo(3)->SetText(QString("%1 %2").arg(b).arg(p[0] * 2 + p[1]));
        }
        form->spnButtonNumber_SpinUp();
    }
    return form;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallDialogOpeners();
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(dir + "/opt");
    OverrideProgramPath(dir + "/opt/qxbar");
    const QString ini = dir + "/opt/qxbar.ini";
    SetMessageHandler([](const QString& text, int, const QString&) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return int(IDOK);
    });
    int rewrites = 0;
    SetProfileWriteHook([&](const ProfileWriteResult& r) { rewrites += r.ok ? 1 : 0; });
    const QByteArray text = bench::HundredButtonIni(false);
    bench::PutFile(ini, text);
    frmBar window{QStringList{}};
    LoadConfiguration("", 0);

    constexpr int kRuns = 9;
    std::vector<double> okTimes, singleTimes;
    int okRewrites = 0, okRenames = 0, singleRewrites = 0, singleRenames = 0, edits = 0;
    for (int run = 0; run < kRuns; ++run) {
        frmButtonSetup* form = openAndEdit(ini, text, run);
        if (!form)
            return 1;
        const ButtonSavePlan plan = PlanButtonSave(config(), form->WorkingCopy(), {});
        edits = int(plan.Edits.size());
        rewrites = 0;
        const ino_t before = inodeOf(ini);
        QElapsedTimer t;
        t.start();
        form->btnOK_Can_Sav(3)->click();
        okTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        okRewrites = rewrites;
        okRenames = inodeOf(ini) != before;
        const QByteArray saved = [&] {
            QFile f(ini);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QApplication::processEvents();

        // The same edits, one WritePrivateProfileString each, on the old bytes.
        bench::PutFile(ini, text);
        bench::SettleFile(ini);
        rewrites = 0;
        singleRenames = 0;
        ino_t last = inodeOf(ini);
        t.restart();
        for (const ProfileEdit& e : plan.Edits) {
            WritePrivateProfileString(e.Section, e.Key, e.Value, ini);
            if (const ino_t now = inodeOf(ini); now != last)
                last = now, ++singleRenames;
        }
        singleTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        singleRewrites = rewrites;
        QFile f(ini);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != saved)
            std::fprintf(stderr, "the single writes left other bytes than the OK\n");
    }
    std::printf("OK on a %lld-byte 100-button INI, %d keys changed: median %.2f ms (min %.2f) "
                "over %d runs, %d rewrite(s), %d rename(s)\n",
                static_cast<long long>(text.size()), edits, median(okTimes),
                *std::min_element(okTimes.begin(), okTimes.end()), kRuns, okRewrites, okRenames);
    std::printf("the same %d edits as single WritePrivateProfileString calls: median %.2f ms "
                "(min %.2f), %d rewrites, %d renames\n",
                edits, median(singleTimes),
                *std::min_element(singleTimes.begin(), singleTimes.end()), singleRewrites,
                singleRenames);
    return 0;
}
