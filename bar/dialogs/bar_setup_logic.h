// The bar setup's rules that need no window: the size steps, the justification list, the
// viewer's INI text, the start-up group choice, and installing or restoring the shell.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qxbar {

// The button size one step down or up: steps of 4, kept within 16..64.
int SpinDownSize(int size);
int SpinUpSize(int size);

// The justifications offered for a location code: Left/Right/Center for a horizontal bar
// (1, 3, 5, 7), Top/Bottom/Center for a vertical one; the list is disabled from 5 on.
QStringList JustificationItems(int location);
bool JustificationEnabled(int location);

// The "Viewer" value: "," + command line + ",," + NORMAL, MIN, MAX or CUSTOM,x,y,w,h.
QString ViewerValue(const QString& commandLine, int runMode, int x, int y, int width, int height);

// The start-up group list entry for a "StartupGroup" value: 1 "QX Bar", 0 "None".
int StartupGroupIndex(const QString& value);
QString StartupGroupValue(int listIndex);

// The "Theme" list: System, Light, Dark; a value the bar does not know shows as System, as
// the bar reads it.
QStringList ThemeItems();
int ThemeIndex(const QString& value);
QString ThemeValue(int listIndex);

// The "Monitor" list: the primary monitor first (the empty value), then each monitor's output
// name, then the value the INI file holds when no monitor has that name now (a monitor that is
// unplugged stays chosen until another is picked).
QStringList MonitorItems(const QStringList& monitorNames, const QString& value);
int MonitorIndex(const QStringList& items, const QString& value);
QString MonitorValue(const QStringList& items, int listIndex);

// "Auto_Hide_Delay" as typed: whole milliseconds from 0 to kMaxAutoHideDelay, blanks around
// it allowed; nothing for anything else.
inline constexpr int kMaxAutoHideDelay = 10000;
std::optional<int> AutoHideDelayValue(const QString& text);

// The shell installation's outcome: what to tell the user and whether the shell changed.
struct ShellOutcome {
    bool changed = false;
    QString message;
    int style = 0;
};
// The session's system.ini in the Windows directory.
QString SystemIniPath();
// The INI file the bar finds when started without "/I": qxbar.ini beside the program when it
// exists, else the user's copy (which this does not create).
QString DefaultIniPath();
// What shell= holds for the bar: the program, and "/I" with iniPath when the bar started
// without it would read another file (defaultIni); then a blank, quote or backslash in either
// word is escaped with a backslash, as the session splits the value.
QString ShellCommand(const QString& program, const QString& iniPath, const QString& defaultIni);
// Writes shellCommand as shell= of [boot], then remembers the earlier shell= (progman.exe when
// there was none) as Old_Shell in [System_Ini] of iniPath. A failure of either write leaves
// both files as they were and is told in the outcome's one message, not beside it.
ShellOutcome InstallShell(const QString& iniPath, const QString& shellCommand);
// Writes Old_Shell back as shell= and then deletes [System_Ini]. Old_Shell progman.exe, the
// stand-in for "no shell named", takes shell= out, so the session runs its own default shell.
ShellOutcome RestoreShell(const QString& iniPath);

} // namespace qxbar
