// The bar setup's rules that need no window: the size steps, the justification list, the
// viewer's INI text, the start-up group choice, and installing or restoring the shell.
#pragma once

#include <QString>
#include <QStringList>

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

// The shell installation's outcome: what to tell the user and whether the shell changed.
struct ShellOutcome {
    bool changed = false;
    QString message;
    int style = 0;
};
// The session's system.ini in the Windows directory.
QString SystemIniPath();
// Remembers shell= of [boot] as Old_Shell in [System_Ini] of iniPath, then writes program as
// shell=; each file is written atomically, system.ini last. Nothing changes on a failure.
ShellOutcome InstallShell(const QString& iniPath, const QString& program);
// Writes Old_Shell back as shell= and then deletes [System_Ini].
ShellOutcome RestoreShell(const QString& iniPath);

} // namespace qxbar
