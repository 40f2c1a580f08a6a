// The bar setup's rules that need no window.
#include "dialogs/bar_setup_logic.h"

#include "platform/profile.h"
#include "startup/settings.h"
#include "window/shared_routines.h"

#include <QDir>
#include <QFileInfo>

namespace qxbar {

namespace {
const QString kNextTime = QStringLiteral(" Change will take place next time you restart windows");

ShellOutcome failed(const ProfileWriteResult& write, const QString& what) {
    return {false, "Could not write " + write.file + ": " + write.reason + "." + LineBreak + what,
            16};
}
} // namespace

int SpinDownSize(int size) {
    if (size > 16)
        size -= 4;
    return size < 16 ? 16 : size;
}

int SpinUpSize(int size) {
    if (size < 64)
        size += 4;
    return size > 64 ? 64 : size;
}

QStringList JustificationItems(int location) {
    if (location % 2 == 1)
        return {"Left", "Right", "Center"};
    return {"Top", "Bottom", "Center"};
}

bool JustificationEnabled(int location) {
    return location < 5;
}

QString ViewerValue(const QString& commandLine, int runMode, int x, int y, int width, int height) {
    ButtonAction viewer;
    viewer.CommandLine = commandLine;
    viewer.RunMode = int16_t(runMode >= RunNormal && runMode <= RunCustom ? runMode : RunNormal);
    viewer.X = int16_t(x);
    viewer.Y = int16_t(y);
    viewer.Width = int16_t(width);
    viewer.Height = int16_t(height);
    // The action text with an empty name and start directory.
    const QString text = FormatButtonAction(viewer);
    return text.isEmpty() ? QStringLiteral(",,,NORMAL") : text;
}

int StartupGroupIndex(const QString& value) {
    const QString upper = value.toUpper();
    // PROGRAM_MANAGER runs the [Startup] lines at start just as QXBAR does; showing it as
    // "None" would make the next OK turn the group off.
    return upper == "QXBAR" || upper == "PROGRAM_MANAGER" ? 1 : 0;
}

QString StartupGroupValue(int listIndex) {
    return listIndex == 1 ? QStringLiteral("QXBAR") : QStringLiteral("NONE");
}

QString SystemIniPath() {
    return WindowsIniPath(QStringLiteral("system.ini"));
}

ShellOutcome InstallShell(const QString& iniPath, const QString& program) {
    const QString systemIni = SystemIniPath();
    const QString oldShell =
        GetPrivateProfileString("boot", "shell", "progman.exe", 250, systemIni);
    const ProfileWriteResult remembered =
        WriteProfileEntry("System_Ini", "Old_Shell", oldShell, iniPath);
    if (!remembered.ok)
        return failed(remembered, "QXBar was not installed as shell.");
    QDir().mkpath(QFileInfo(systemIni).absolutePath());
    const ProfileWriteResult installed = WriteProfileEntry("boot", "shell", program, systemIni);
    if (!installed.ok)
        return failed(installed, "QXBar was not installed as shell.");
    return {true, "QXBar installed as shell." + kNextTime, 64};
}

ShellOutcome RestoreShell(const QString& iniPath) {
    const QString oldShell = GetPrivateProfileString("System_Ini", "Old_Shell", "", 250, iniPath);
    if (oldShell.isEmpty())
        return {false,
                "Error Restoring Old Shell. QXBar kept as current shell." + LineBreak +
                    "Please edit your system.ini file in the Windows directory manually.",
                16};
    const ProfileWriteResult restored =
        WriteProfileEntry("boot", "shell", oldShell, SystemIniPath());
    if (!restored.ok)
        return failed(restored, "QXBar kept as current shell.");
    WriteProfileEntry("System_Ini", QString(), QString(), iniPath);
    return {true, "Old shell " + oldShell + " restored." + kNextTime, 64};
}

} // namespace qxbar
