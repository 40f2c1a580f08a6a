// Ending the desktop session: the other applications are asked to close first, then the
// session ends through qxbar-session or through the desktop's own commands.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qxbar {

// The ways of ending the session: ExitWindows' codes, and the program's own code for
// exit-and-run (never passed to ExitWindows).
enum LeaveModes {
    EW_EXITWINDOWS = 0,
    EW_EXITANDRUN = 0x41,
    EW_RESTARTWINDOWS = 0x42,
    EW_REBOOTSYSTEM = 0x43
};

// What ending the session needs of the program above this layer; the bar hands it over
// when it is created and takes it back when it goes.
struct SessionProgram {
    // The program and arguments of a new bar that takes this one's place (the restart
    // outside qxbar-session); unset or empty: there is no such restart.
    std::function<QStringList()> restartCommand;
    // Unloads the program as a close does (floating position saved, topmost band left).
    std::function<void()> endProgram;
    // Before anything is closed for the way code: false when the program's own windows hold
    // work the user chose to keep (then nothing is closed). Unset: nothing to keep.
    std::function<bool(int code)> settleUnsavedWork;
};
void SetSessionProgram(SessionProgram program);

// Exit statuses of the bar under qxbar-session (QXBAR_SESSION=1), read by the script:
// end the session, start the shell again, reboot, or run the program named in the file
// $QXBAR_SESSION_RUNFILE (program and parameters, each followed by a zero byte) and then
// start the shell again.
enum SessionStatus {
    SessionEnd = 0,
    SessionRestart = 10,
    SessionReboot = 11,
    SessionExitAndRun = 12
};

// Asks every other top-level client window to close (WM_DELETE_WINDOW, as a window
// manager's close button does) and waits until they have gone, at most
// $QXBAR_CLOSE_TIMEOUT_MS (default 5000 ms) while the bar keeps handling its events.
// First the bar's own windows settle their unsaved work (settleUnsavedWork); when the user
// keeps it, nothing is closed and the result is 1. Returns 0 when a window stayed. Otherwise the
// session ends by code (0 exit, EW_RESTARTWINDOWS, EW_REBOOTSYSTEM; any other code exits) and the
// result is 1.
//
// Outside qxbar-session the command for each way comes from QXBAR_EXIT_COMMAND,
// QXBAR_RESTART_COMMAND or QXBAR_REBOOT_COMMAND, split like a command line and started
// without a shell; set but empty, that way is off and nothing is closed. The defaults are
// used only on an X display or as a Wayland panel: exit "swaymsg exit" for a panel under
// sway ($SWAYSOCK), else "loginctl terminate-session $XDG_SESSION_ID" ("loginctl
// terminate-user $USER" without a session id), reboot "systemctl reboot", restart: a new
// bar with the same INI file replaces this one. A command that cannot start is reported
// by a message.
int ExitWindows(int code);

// The same for exit-and-run: once the others closed, the program runs with its parameters
// (split like a command line) in a terminal. Outside qxbar-session QXBAR_EXITRUN_COMMAND
// gets the program and the parameters as its last arguments; by default they run in
// x-terminal-emulator (or xterm) and the bar stays.
int ExitWindowsExec(const QString& program, const QString& parameters);

// True once the bar has ended itself with the session (under qxbar-session, or for the
// restart that hands over to a new bar): it has unloaded and its event loop is ending.
bool SessionEnding();

// X window ids of the top-level client windows of other programs on the bar's display
// (docks and the desktop excluded); empty when the bar is not on X11.
QList<quint32> OtherClientWindows();

} // namespace qxbar
