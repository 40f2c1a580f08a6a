// The bar setup's rules that need no window.
#include "dialogs/bar_setup_logic.h"

#include "model/settings.h"
#include "model/shared_routines.h"
#include "platform/desktop/save_failure_report.h"
#include "platform/ini/profile.h"
#include "platform/system/program.h"

#include <QDir>
#include <QFileInfo>

namespace qxbar {

namespace {
const QString kNextTime = QStringLiteral(" Change will take place next time you restart windows");

const QString kNoShell = QStringLiteral("progman.exe");

// With an empty key argument the read yields the section's key names, separated by NUL characters,
// and key is looked for among them in any letter case. Reading the value alone could not tell a
// missing key from one that holds the default.
bool hasKey(const QString& section, const QString& key, const QString& file) {
    const QStringList keys =
        GetPrivateProfileString(section, QString(), "", 32767, file).split(QChar(0));
    return keys.contains(key, Qt::CaseInsensitive);
}

// The outcome of a failed write: changed is false, and the message gives the file, the reason and,
// on a line of its own, what this means for the shell.
ShellOutcome failed(const ProfileWriteResult& write, const QString& what) {
    return {false, "Could not write " + write.file + ": " + write.reason + "." + LineBreak + what,
            16};
}
} // namespace

// 18 steps to 14 and is raised to 16; 10 takes no step and is raised to 16 as well.
int SpinDownSize(int size) {
    if (size > 16)
        size -= 4;
    return size < 16 ? 16 : size;
}

// 62 steps to 66 and is cut to 64; 80 takes no step and is cut to 64 as well.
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
    // A run mode outside RunNormal..RunCustom is saved as RunNormal. The four numbers below are
    // narrowed to 16 bits, so the caller has to pass numbers that fit.
    viewer.RunMode = int16_t(runMode >= RunNormal && runMode <= RunCustom ? runMode : RunNormal);
    viewer.X = int16_t(x);
    viewer.Y = int16_t(y);
    viewer.Width = int16_t(width);
    viewer.Height = int16_t(height);
    // The action text with an empty name and start directory.
    const QString text = FormatButtonAction(viewer);
    // An action that formats to nothing still gets a full value: three commas for the empty name,
    // command and start directory, then the run mode.
    return text.isEmpty() ? QStringLiteral(",,,NORMAL") : text;
}

int StartupGroupIndex(const QString& value) {
    const QString upper = value.toUpper();
    // PROGRAM_MANAGER runs the [Startup] lines at start just as QXBAR does; showing it as
    // "None" would make the next OK turn the group off.
    return upper == "QXBAR" || upper == "PROGRAM_MANAGER" ? 1 : 0;
}

// PROGRAM_MANAGER, which StartupGroupIndex shows as entry 1, comes back from here as QXBAR.
QString StartupGroupValue(int listIndex) {
    return listIndex == 1 ? QStringLiteral("QXBAR") : QStringLiteral("NONE");
}

QStringList ThemeItems() {
    return {"System", "Light", "Dark"};
}

int ThemeIndex(const QString& value) {
    const QString theme = value.trimmed().toLower();
    return theme == u"light" ? 1 : theme == u"dark" ? 2 : 0;
}

QString ThemeValue(int listIndex) {
    // The order must match ThemeItems and the numbers ThemeIndex returns. An index outside 1..2,
    // such as -1 for no selection, gives "system".
    static const char* const values[] = {"system", "light", "dark"};
    return QString::fromLatin1(values[listIndex >= 1 && listIndex <= 2 ? listIndex : 0]);
}

// Entry 0 stands for the empty value, and mid(1) keeps it out of the comparisons, so an output
// that is itself called "Primary Monitor" still gets an entry. With the outputs DP-1 and HDMI-1
// and the value DP-2 the list is Primary Monitor, DP-1, HDMI-1, DP-2.
QStringList MonitorItems(const QStringList& monitorNames, const QString& value) {
    QStringList items{QStringLiteral("Primary Monitor")};
    for (const QString& name : monitorNames)
        if (!name.isEmpty() && !items.mid(1).contains(name))
            items << name;
    const QString kept = value.trimmed();
    if (!kept.isEmpty() && !items.mid(1).contains(kept))
        items << kept;
    return items;
}

int MonitorIndex(const QStringList& items, const QString& value) {
    const QString name = value.trimmed();
    if (name.isEmpty())
        return 0;
    // The search starts at 1, past the caption of the primary monitor. A name that is not in the
    // list gives -1 and so falls back to entry 0.
    const qsizetype found = items.indexOf(name, 1);
    return found > 0 ? int(found) : 0;
}

QString MonitorValue(const QStringList& items, int listIndex) {
    return listIndex >= 1 && listIndex < items.size() ? items[listIndex] : QString();
}

std::optional<int> AutoHideDelayValue(const QString& text) {
    const QString digits = text.trimmed();
    // Five characters are enough for 10000 and keep toInt far from overflow. "00500" is read as
    // 500, while "000500" is refused for its length.
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    // toInt would take a sign, so "+500" and "-5" have to be refused here.
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int value = digits.toInt();
    if (value > kMaxAutoHideDelay)
        return std::nullopt;
    return value;
}

QString SystemIniPath() {
    return WindowsIniPath(QStringLiteral("system.ini"));
}

QString DefaultIniPath() {
    QString base = ProgramExeName();
    // Cut at the first dot, not the last: a program called qxbar.bin.exe looks for qxbar.ini.
    if (const qsizetype dot = base.indexOf(u'.'); dot >= 0)
        base.truncate(dot);
    const QString beside = AddBackslash(ProgramDirectory()) + base + ".ini";
    if (FileExists(beside))
        return beside;
    // An unset and an empty XDG_CONFIG_HOME both lead to .config in the home directory. The name
    // of this copy is fixed, whatever the program is called.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = QDir::homePath() + "/.config";
    return configHome + "/qxbar/qxbar.ini";
}

QString ShellCommand(const QString& program, const QString& iniPath, const QString& defaultIni) {
    // Canonical paths let two spellings of one file, or a link to it, count as the same. The path
    // is empty for a file that does not exist; without the isEmpty test two different missing
    // files would match.
    const auto same = [](const QString& a, const QString& b) {
        const QString canonical = QFileInfo(a).canonicalFilePath();
        return a == b || (!canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath());
    };
    if (iniPath.isEmpty() || same(iniPath, defaultIni))
        return program; // the session takes a whole value that names a program as it stands
    // Backslashes rather than quotes: a value both opening and closing with a quote loses
    // that pair when it is read.
    const auto escaped = [](const QString& word) {
        QString out;
        for (QChar c : word) {
            if (c == u' ' || c == u'\t' || c == u'"' || c == u'\'' || c == u'\\')
                out += u'\\';
            out += c;
        }
        return out;
    };
    return escaped(program) + " /I " + escaped(iniPath);
}

ShellOutcome InstallShell(const QString& iniPath, const QString& shellCommand) {
    const SaveFailureToldByCaller toldHere;
    const QString systemIni = SystemIniPath();
    // Both reads must come before the write that replaces shell=. earlier is progman.exe for a
    // missing key as well as for a key that says so; named keeps the two apart, so that the undo
    // below takes out a key that was not there before.
    const QString earlier = GetPrivateProfileString("boot", "shell", kNoShell, 250, systemIni);
    const bool named = hasKey("boot", "shell", systemIni);
    QDir().mkpath(QFileInfo(systemIni).absolutePath());
    const ProfileWriteResult installed =
        WriteProfileEntry("boot", "shell", shellCommand, systemIni);
    if (!installed.ok)
        return failed(installed, "QXBar was not installed as shell.");
    const ProfileWriteResult remembered =
        WriteProfileEntry("System_Ini", "Old_Shell", earlier, iniPath);
    if (!remembered.ok) {
        // Without Old_Shell the change could not be undone from here: take it back.
        WriteProfileEntry("boot", "shell", named ? earlier : QString(), systemIni);
        return failed(remembered, "QXBar was not installed as shell.");
    }
    return {true, "QXBar installed as shell." + kNextTime, 64};
}

ShellOutcome RestoreShell(const QString& iniPath) {
    const SaveFailureToldByCaller toldHere;
    const QString oldShell = GetPrivateProfileString("System_Ini", "Old_Shell", "", 250, iniPath);
    // With no Old_Shell there is nothing to go back to: system.ini stays untouched and the user is
    // sent to edit it.
    if (oldShell.isEmpty())
        return {false,
                "Error Restoring Old Shell. QXBar kept as current shell." + LineBreak +
                    "Please edit your system.ini file in " + GetWindowsDirectory() + " manually.",
                16};
    // progman.exe names no program here: the session's default is what ran before.
    const bool sessionDefault = oldShell.compare(kNoShell, Qt::CaseInsensitive) == 0;
    // The null QString takes the key out of [boot]; any other old shell is written back as it was
    // read.
    const ProfileWriteResult restored =
        WriteProfileEntry("boot", "shell", sessionDefault ? QString() : oldShell, SystemIniPath());
    if (!restored.ok)
        return failed(restored, "QXBar kept as current shell.");
    // This has to come last: if the section went before shell= was written, a failed write would
    // lose the only record of the earlier shell.
    WriteProfileEntry("System_Ini", QString(), QString(), iniPath);
    if (sessionDefault)
        return {true,
                "The session's own shell restored: system.ini names none, so the session starts "
                "its default shell (qxbar)." +
                    kNextTime,
                64};
    return {true, "Old shell " + oldShell + " restored." + kNextTime, 64};
}

} // namespace qxbar
