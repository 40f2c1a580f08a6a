// Running one action: the table of the command words, the "/I" reload, or a launch.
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

void moveBar(int location) {
    Settings& c = config();
    const int old = c.BarLocation;
    c.BarLocation = int16_t(location);
    if (c.BarLocation != old)
        ArrangeBar(old);
}

void reload(const ButtonAction& action) {
    // The name goes on as written: upper-casing a Linux path would name another file.
    if (action.Name.toUpper().size() > 3)
        LoadConfiguration(action.Name, bar().ButtonsShown);
}

// What each command runs; the switch names every command, so none can be left without.
void run(Command command, const ButtonAction& action) {
    const Settings& c = config();
    switch (command) {
    case Command::Menu: // the menu opens when the button goes down: nothing is left to do
    case Command::MoveWord:
        break;
    case Command::ExitAndRun:
        LeaveWindows(EW_EXITANDRUN, c.ConfirmWinExit);
        break;
    case Command::ExitWindows:
        LeaveWindows(EW_EXITWINDOWS, c.ConfirmWinExit);
        break;
    case Command::ExitBar:
        closeBar(false);
        break;
    case Command::RestartWindows:
        LeaveWindows(EW_RESTARTWINDOWS, c.ConfirmWinRestart);
        break;
    case Command::RestartBar:
        closeBar(true);
        break;
    case Command::RebootSystem:
        LeaveWindows(EW_REBOOTSYSTEM, true);
        break;
    case Command::EditIniFile:
        editIniFile();
        break;
    case Command::About:
        OpenAbout();
        break;
    case Command::ConfigureBar:
        OpenBarSetup();
        break;
    case Command::SelectProgram:
        OpenSelector();
        break;
    case Command::EnterProgram:
        OpenTypeProgram();
        break;
    case Command::Minimize:
        minimizeBar();
        break;
    case Command::Help:
        showHelpOfActiveWindow();
        break;
    case Command::Tutorial:
        ShowTutorial();
        break;
    case Command::MoveTop:
        moveBar(LocTop);
        break;
    case Command::MoveBottom:
        moveBar(LocBottom);
        break;
    case Command::MoveLeft:
        moveBar(LocLeft);
        break;
    case Command::MoveRight:
        moveBar(LocRight);
        break;
    case Command::MoveFloatHorizontal:
        moveBar(LocFloatHorizontal);
        break;
    case Command::MoveFloatVertical:
        moveBar(LocFloatVertical);
        break;
    case Command::MoveFixedHorizontal:
        moveBar(LocFixedHorizontal);
        break;
    case Command::MoveFixedVertical:
        moveBar(LocFixedVertical);
        break;
    case Command::Reload:
        reload(action);
        break;
    }
}

} // namespace

bool RunsInsideBar(const ButtonAction& action) {
    return FindCommandWord(action.Name) != nullptr;
}

QString RunButtonAction(const ButtonAction& action) {
    if (const CommandWordRow* row = FindCommandWord(action.Name)) {
        run(row->command, action);
        return QString();
    }
    return LaunchAction(action);
}

} // namespace qxbar
