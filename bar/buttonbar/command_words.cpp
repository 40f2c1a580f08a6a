// Running one action: the "/I" reload, the move words, the command words, or a launch.
#include "buttonbar/command_words.h"

#include "buttonbar/configuration.h"
#include "buttonbar/dialog_hooks.h"
#include "buttonbar/frm_bar.h"
#include "launching/launching.h"
#include "launching/leave_windows.h"
#include "platform/desktop/association.h"
#include "platform/desktop/help.h"
#include "platform/forms/form_support.h"
#include "platform/system/program.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

namespace qxbar {

namespace {

void minimizeBar() {
    if (frmBar* w = BarWindow())
        w->showMinimized();
}

void closeBar(bool restart) {
    frmBar* w = BarWindow();
    if (!w)
        return;
    if (restart)
        SetTag(w, QStringLiteral("Restart"));
    w->close();
}

// Windows sent F1 to the active window, whose help context chose the page.
void showHelpOfActiveWindow() {
    ShowHelp(HelpContext(QApplication::activeWindow()));
}

// The outcome is not reported, as with the ShellExecute this replaces.
void editIniFile() {
    OpenWithDefaultApplication(config().IniPath, ProgramDirectory());
}

struct CommandWord {
    const char* word;
    void (*run)();
};

const CommandWord kCommands[] = {
    {"MINIMIZE", minimizeBar},
    {"SELECT PROGRAM", OpenSelector},
    {"ENTER PROGRAM", OpenTypeProgram},
    {"ABOUT QXBAR", OpenAbout},
    {"CONFIGURE QXBAR", OpenBarSetup},
    {"EDIT INI FILE", editIniFile},
    {"EXIT WINDOWS", [] { LeaveWindows(EW_EXITWINDOWS, config().ConfirmWinExit); }},
    {"RESTART WINDOWS", [] { LeaveWindows(EW_RESTARTWINDOWS, config().ConfirmWinRestart); }},
    {"REBOOT SYSTEM", [] { LeaveWindows(EW_REBOOTSYSTEM, true); }},
    {"EXIT AND RUN", [] { LeaveWindows(EW_EXITANDRUN, config().ConfirmWinExit); }},
    {"EXIT QXBAR", [] { closeBar(false); }},
    {"RESTART QXBAR", [] { closeBar(true); }},
    {"QXBAR HELP", showHelpOfActiveWindow},
    {"QXBAR TUTORIAL", ShowTutorial},
    // The menu opens when the button goes down; releasing it has nothing left to do.
    {"MENU", [] {}},
};

} // namespace

bool RunsInsideBar(const ButtonAction& action) {
    const QString W = action.Name.toUpper();
    if (W.startsWith(QLatin1String("/I")) || W.startsWith(QLatin1String("MOVE QXBAR ")))
        return true;
    return std::any_of(
        std::begin(kCommands), std::end(kCommands),
        [&W](const CommandWord& command) { return W == QLatin1String(command.word); });
}

QString RunButtonAction(const ButtonAction& action) {
    const QString W = action.Name.toUpper();

    if (W.startsWith(QLatin1String("/I"))) {
        // The name goes on as written: upper-casing a Linux path would name another file.
        if (W.size() > 3)
            LoadConfiguration(action.Name, bar().ButtonsShown);
        return QString();
    }

    if (W.startsWith(QLatin1String("MOVE QXBAR "))) {
        Settings& c = config();
        const int old = c.BarLocation;
        if (const int location = LocationFromWord(W.mid(11)); location != 0)
            c.BarLocation = int16_t(location);
        if (c.BarLocation != old)
            ArrangeBar(old);
        return QString();
    }

    for (const CommandWord& command : kCommands) {
        if (W == QLatin1String(command.word)) {
            command.run();
            return QString();
        }
    }

    return LaunchAction(action);
}

int LocationFromWord(const QString& rest) {
    static const char* const names[] = {"TOP",
                                        "RIGHT",
                                        "BOTTOM",
                                        "LEFT",
                                        "FLOAT HORIZONTAL",
                                        "FLOAT VERTICAL",
                                        "FIXED HORIZONTAL",
                                        "FIXED VERTICAL"};
    for (int i = 0; i < 8; ++i)
        if (rest == QLatin1String(names[i]))
            return i + 1;
    return 0;
}

} // namespace qxbar
