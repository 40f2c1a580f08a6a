// Locating the INI file and loading every setting, button and picture into the bar.
#include "buttonbar/configuration.h"

#include "buttonbar/bar_theme.h"
#include "buttonbar/button_input.h"
#include "buttonbar/button_pictures.h"
#include "buttonbar/dialog_hooks.h"
#include "buttonbar/frm_bar.h"
#include "buttonbar/frm_splash.h"
#include "buttonbar/running_buttons.h"
#include "model/settings.h"
#include "model/shared_routines.h"
#include "platform/desktop/messagebox.h"
#include "platform/forms/form_support.h"
#include "platform/ini/profile.h"
#include "platform/system/program.h"
#include "platform/system/safe_file.h"
#include "platform/system/startup_trace.h"
#include "platform/x11/screens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace qxbar {

static QString absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

// "PATH: reason" of the last first run whose copy of the shipped default failed; empty when none
// failed.
static QString g_copyFailure;

// Copies the shipped default whole or not at all: a copy cut short by a full disk would be taken
// for the user's file at the next start.
static bool copyDefault(const QString& shipped, const QString& path) {
    QByteArray text;
    QString reason;
    if (!ReadRegularFile(shipped, text, qint64(64) << 20))
        reason = QStringLiteral("Cannot read ") + shipped;
    else if (CreateWholeFile(path, text, 0644, reason))
        return true;
    g_copyFailure = path + ": " + reason;
    return false;
}

// The per-user copy of the shipped default, made on the first run.
static QString userIniFile() {
    g_copyFailure.clear();
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = QDir::homePath() + "/.config";
    const QString path = configHome + "/qxbar/qxbar.ini";
    if (FileExists(path))
        return path;
    const QString shipped = SharedDataDirectory() + "/qxbar.ini";
    if (!FileExists(shipped))
        return QString();
    if (!QDir().mkpath(configHome + "/qxbar")) {
        g_copyFailure = path + ": " + QStringLiteral("Cannot make its directory");
        return QString();
    }
    return copyDefault(shipped, path) ? path : QString();
}

// The name after "/I" and one separator: the rest of that argument, or the next argument
// whole when "/I" ends its own (the separator was the break between them).
static QString iniNameArgument(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const qsizetype p = arguments[i].indexOf(QLatin1String("/I"), 0, Qt::CaseInsensitive);
        if (p < 0)
            continue;
        if (p + 2 == arguments[i].size())
            return arguments.value(i + 1);
        return arguments[i].mid(p + 3);
    }
    return QString();
}

QString FindIniFile(const QStringList& arguments) {
    const QString name = iniNameArgument(arguments);
    if (!name.isEmpty()) {
        // Kept absolute: launching changes the current directory later.
        if (FileExists(name))
            return absolute(name);
        const QString beside = AddBackslash(ProgramDirectory()) + name;
        if (FileExists(beside))
            return beside;
    }
    QString base = ProgramExeName();
    if (const qsizetype dot = base.indexOf('.'); dot >= 0)
        base.truncate(dot);
    const QString defaultFile = AddBackslash(ProgramDirectory()) + base + ".ini";
    if (FileExists(defaultFile))
        return defaultFile;
    return userIniFile();
}

QStringList CommandTextArguments(const QString& commandText) {
    return commandText.split(u' ');
}

QString FindIniFile(const QString& commandText) {
    return FindIniFile(CommandTextArguments(commandText));
}

QString LocateIniFile(const QString& commandText) {
    return LocateIniFile(CommandTextArguments(commandText));
}

// Every place FindIniFile tries, in its order, for the message that none held the file.
static QStringList iniPlacesLookedAt(const QStringList& arguments) {
    QStringList places;
    const QString name = iniNameArgument(arguments);
    if (!name.isEmpty())
        places << absolute(name) << AddBackslash(ProgramDirectory()) + name;
    QString base = ProgramExeName();
    if (const qsizetype dot = base.indexOf('.'); dot >= 0)
        base.truncate(dot);
    places << AddBackslash(ProgramDirectory()) + base + ".ini";
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = QDir::homePath() + "/.config";
    places << configHome + "/qxbar/qxbar.ini"
           << SharedDataDirectory() + "/qxbar.ini (the shipped default, copied to the one above)";
    places.removeDuplicates();
    return places;
}

QString LocateIniFile(const QStringList& arguments) {
    g_copyFailure.clear();
    const QString path = FindIniFile(arguments);
    if (path.isEmpty() && !g_copyFailure.isEmpty())
        ShowMessage("Could not copy the default settings to " + g_copyFailure + LineBreak +
                        "This application will now end.",
                    16, "Error");
    else if (path.isEmpty())
        ShowMessage("Could not find my initialization file." + LineBreak +
                        "It should be in the same directory as the executable." + LineBreak +
                        "This application will now end." + LineBreak + LineBreak +
                        "Looked for:" + LineBreak + iniPlacesLookedAt(arguments).join(LineBreak),
                    16, "Error");
    return path;
}

// A file that cannot be read gives a bar of defaults: said once per file and reason, without
// stopping the bar, as a failed save is.
static void tellUnusableIni(const QString& path) {
    static QSet<QString> told;
    const QString problem = ProfileFileProblem(path);
    if (problem.isEmpty() || told.contains(path + u'\n' + problem))
        return;
    told.insert(path + u'\n' + problem);
    const QString text = QStringLiteral("Could not read the settings in %1: %2").arg(path, problem);
    std::fprintf(stderr, "qxbar: %s\n", text.toLocal8Bit().constData());
    ShowMessageNonModal(text, MB_ICONEXCLAMATION, kProgramTitle);
}

// A number that does not fit 16 bits is an overflow: that step is skipped.
static void readNumber16(const char* key, int defaultValue, int16_t& target) {
    const int value = GetPrivateProfileInt("Options", key, defaultValue, config().IniPath);
    if (value >= INT16_MIN && value <= INT16_MAX)
        target = int16_t(value);
}

static int16_t buttonSizeFromIni() {
    int size = GetPrivateProfileInt("Options", "Button_Size", 32, config().IniPath);
    if (size > 64)
        size = 64;
    if (size < 16)
        size = 16;
    else
        size -= size % 4;
    return int16_t(size);
}

bool LoadConfiguration(const QString& commandText, int oldButtonCount) {
    return LoadConfiguration(CommandTextArguments(commandText), oldButtonCount);
}

bool LoadConfiguration(const QStringList& arguments, int oldButtonCount) {
    frmBar* w = BarWindow();
    Settings& c = config();
    if (w)
        w->hide();
    QDir::setCurrent(ProgramDirectory());
    c.IniPath = LocateIniFile(arguments);
    if (c.IniPath.isEmpty()) {
        if (w && oldButtonCount != 0)
            w->EndProgram();
        return false;
    }
    RecoverProfileFile(c.IniPath);
    tellUnusableIni(c.IniPath);
    // Read once for the splash and the bar; a changed "Monitor" reads it again.
    InvalidateBarScreen();
    auto splash = std::make_unique<frmSplash>(w ? w->windowIcon() : QIcon());
    PlaceForm(splash.get(), 3);
    splash->ShowNow();
    StartupMark("splash shown");
    DoEvents();
    // One check of the file for the whole load, and one version of it throughout.
    const ProfileReadScope profileReads;

    c.ButtonSize = buttonSizeFromIni();
    if (w)
        w->SetButtonZeroPicture();
    c.ConfirmWinExit = IniFlag("Confirm_Win_Exit", "YES");
    c.ConfirmBarExit = IniFlag("Confirm_Bar_Exit", "NO");
    c.ConfirmWinRestart = IniFlag("Confirm_Win_Restart", "YES");
    c.ConfirmBarRestart = IniFlag("Confirm_Bar_Restart", "YES");
    c.AlwaysOnTop = IniFlag("Always_On_Top", "NO");
    c.RightButtonForMenus = IniFlag("RightButtonForMenus", "NO");
    c.UseHotKey = IniFlag("Use_HotKey", "YES");
    if (c.AlwaysOnTop)
        SetAlwaysOnTop(true);
    c.UseViewer = IniFlag("Use_Viewer", "YES");
    c.ViewerAction = ButtonAction{};
    ParseButtonAction(GetIniAction("Options", "Viewer"), c.ViewerAction);

    c.Monitor = GetIniString("Options", "Monitor").trimmed();
    c.ReserveEdge = IniFlag("Reserve_Edge", "YES");
    c.AutoHide = IniFlag("Auto_Hide", "NO");
    c.AutoHideDelay =
        std::clamp(GetPrivateProfileInt("Options", "Auto_Hide_Delay", 700, c.IniPath), 0, 10000);
    c.ShowRunning = IniFlag("Show_Running", "YES");
    c.RaiseRunning = IniFlag("Raise_Running", "NO");
    c.Theme = GetIniString("Options", "Theme").trimmed().toLower();
    if (c.Theme != u"light" && c.Theme != u"dark")
        c.Theme = QStringLiteral("system");
    ApplyTheme(c.Theme);
    if (w)
        w->ApplyThemeColours();
    SetBarMonitorName(c.Monitor);
    readNumber16("Location", 1, c.BarLocation);
    readNumber16("Justification", 1, c.BarJustification);
    readNumber16("Num_Buttons", 1, c.NumButtons);
    // Without a button 0 the tables would be empty.
    if (c.NumButtons < 1)
        c.NumButtons = 1;

    bar().ButtonsShown = int16_t(std::clamp<int>(ButtonsThatFit(), 1, c.NumButtons));
    c.ButtonActions.resize(c.NumButtons);
    c.ButtonIcons.assign(std::size_t(c.NumButtons), ButtonIcon{});
    LoadButtonIcons(c.NumButtons);
    StartupMark("pictures loaded");
    LoadButtonActions(c.NumButtons);
    LoadButtonKeys(c.NumButtons);
    StartupMark("actions loaded");
    if (w)
        w->Running()->Refresh();
    LayoutBar(0);
    if (w)
        w->ConfigureAutoHide();

    splash->HideNow();
    if (w)
        w->show();
    splash.reset();
    StartupMark("bar shown");
    ConfigurationReloaded();
    // Taken once the bar is on screen: the grab's round trips need not hold up its first paint.
    if (c.UseHotKey && w)
        QTimer::singleShot(0, w, [w] { w->Input()->EnableHotKey(true); });
    // The keys of the buttons as they are now: those that went are released, new ones grabbed.
    if (w)
        QTimer::singleShot(0, w, [w] { w->Input()->ApplyButtonKeys(); });
    return true;
}

void LoadButtonActions(int count) {
    Settings& c = config();
    for (int b = 0; b < count; ++b) {
        const QString section = ButtonSection(b);
        for (int shift = 0; shift <= 2; ++shift) {
            for (int mouse = 1; mouse <= 3; ++mouse) {
                const QString key = ActionKeyName(shift, mouse);
                ParseButtonAction(key.isEmpty() ? QString() : GetIniAction(section, key),
                                  c.ButtonActions(mouse, shift, b));
            }
        }
    }
    if (count > 0) {
        ButtonAction& about = c.ButtonActions(1, 0, 0);
        about.Name = about.CommandLine = QStringLiteral("ABOUT QXBAR");
    }
}

void LoadButtonKeys(int count) {
    Settings& c = config();
    c.ButtonKeys.assign(std::size_t(std::max(count, 0)), QString());
    for (int b = 0; b < count; ++b)
        c.ButtonKeys[std::size_t(b)] = GetIniString(ButtonSection(b), "Key").trimmed();
}

void LoadButtonIcons(int count) {
    Settings& c = config();
    for (int b = 1; b < count; ++b) {
        QStringList parts;
        SplitString(GetIniString(ButtonSection(b), "Icon"), ",", 2, parts);
        ButtonIcon& icon = c.ButtonIcons[std::size_t(b)];
        icon.IconFile = parts[0];
        icon.IconIndex = FieldNumber(parts[1]);
    }
    frmBar* w = BarWindow();
    if (!w)
        return;
    QString failures;
    for (const int b : w->ShowButtons(bar().ButtonsShown, frmBar::ButtonRefresh::AllElements))
        failures +=
            LineBreak + ButtonSection(b) + " - Icon=" + c.ButtonIcons[std::size_t(b)].IconFile;
    if (!failures.isEmpty())
        ShowMessage("Could not load some images" + LineBreak +
                        "Please edit the following lines in " + c.IniPath + LineBreak + LineBreak +
                        failures,
                    0, QString());
}

} // namespace qxbar
