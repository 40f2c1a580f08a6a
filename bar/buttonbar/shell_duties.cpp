// The duties of the session's shell at start: system.ini's "load=" and "run=", the start-up group.
#include "buttonbar/shell_duties.h"

#include "buttonbar/command_words.h"
#include "buttonbar/frm_bar.h"
#include "launching/launching.h"
#include "model/shared_routines.h"
#include "platform/ini/profile.h"
#include "platform/system/instance.h"
#include "platform/system/process.h"
#include "platform/system/program.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <limits>

namespace qxbar {

QString OwnCommandLine() {
    if (const frmBar* w = BarWindow())
        return w->CommandLine();
    return QCoreApplication::arguments().mid(1).join(u' ');
}

static bool namesThisProgram(const QString& shell) {
    QString dir, file;
    SplitPath(shell, dir, file);
    const QString base = file.section(u'.', 0, 0);
    const QString exeBase = QFileInfo(ProgramExeName()).completeBaseName();
    // Windows compared the directory ignoring case; a Linux path names one file only.
    return (dir.isEmpty() || dir == ProgramDirectory()) && !base.isEmpty() &&
           base.compare(exeBase, Qt::CaseInsensitive) == 0;
}

bool IsShellEntry(const QString& shell) {
    if (namesThisProgram(shell))
        return true;
    // The program as its first word, followed by "/I" and the INI file.
    const CommandSplit split = SplitCommandLine(shell);
    return split.ok() && split.arguments.size() > 1 && namesThisProgram(split.arguments.first());
}

bool StartAsShell() {
    const QString shell =
        GetPrivateProfileString("boot", "shell", QString(""), 250, WindowsIniPath("system.ini"));
    if (!IsShellEntry(shell) || AnotherInstanceRunning())
        return false;
    // "/I name" is the bar's own option, never a program; anything else is started.
    const QString own = OwnCommandLine().trimmed();
    if (!own.isEmpty() && !own.startsWith(QLatin1String("/I"), Qt::CaseInsensitive))
        StartProgram(own, RunNormal);
    RunWinIniList("load", RunMinimized);
    RunWinIniList("run", RunNormal);
    RunStartupGroup();
    return true;
}

void RunWinIniList(const QString& key, int windowStyle) {
    const QString value = GetProfileString("windows", key, QString(""), 250);
    if (value.isEmpty())
        return;
    QStringList pieces;
    SplitString(value, " ", 0, pieces);
    for (const QString& piece : std::as_const(pieces))
        if (!StartProgram(piece, windowStyle).ok())
            break; // the first piece that cannot start ends its list
}

void RunStartupGroup() {
    const QString group = GetIniString("Options", "StartupGroup");
    if (group.isEmpty() || group.toUpper() == QLatin1String("NONE"))
        return;
    // The whole key list: a cut one would lose items or run a key that only looks alike.
    const QString keys = GetPrivateProfileString("Startup", QString(), QString(""),
                                                 std::numeric_limits<int>::max(), config().IniPath);
    if (keys.isEmpty())
        return;
    QStringList names;
    SplitString(keys, QString(QChar(0)), 0, names);
    for (const QString& name : std::as_const(names)) {
        ButtonAction action; // the empty last piece stays the empty action, which runs nothing
        if (!name.isEmpty())
            ParseButtonAction(GetIniAction("Startup", name), action);
        RunButtonAction(action); // the messages are not shown
    }
}

} // namespace qxbar
