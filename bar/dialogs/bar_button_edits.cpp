// Edits of the bar's buttons made on the bar itself: dropped launchers, a button moved by a drag.
#include "dialogs/bar_button_edits.h"

#include "buttonbar/button_input.h"
#include "buttonbar/dialog_hooks.h"
#include "buttonbar/frm_bar.h"
#include "buttonbar/running_buttons.h"
#include "dialogs/frm_button_setup.h"
#include "dialogs/pm_import_reply.h"
#include "platform/desktop/progman.h"
#include "platform/desktop/save_failure_report.h"
#include "platform/system/safe_file.h"

#include <QFileInfo>
#include <algorithm>

namespace qxbar {

namespace {

// A desktop entry is a few kilobytes; anything far bigger is no launcher.
constexpr qint64 kMaxEntryBytes = 1024 * 1024;

// Icon= as the button keeps it: a file that is there, or a theme name, which the picture reader
// looks up in the icon theme each time (so the button follows a change of theme).
QString launcherIcon(const QString& icon) {
    if (icon.startsWith(QLatin1Char('/')))
        return QFileInfo(icon).isFile() ? icon : QString();
    return icon;
}

// The outcome of a save the user asked for on the bar, as the text the bar shows.
QString saveOutcome(const Settings& settings, const ButtonSetupCopy& copy) {
    if (!QFileInfo(settings.IniPath).isFile())
        return "The initialization file " + settings.IniPath + " is gone: the buttons were not " +
               "changed";
    ProfileWriteResult result;
    ButtonSavePlan plan;
    {
        const SaveFailureToldByCaller toldHere;
        plan = SaveButtons(settings, copy, settings.IniPath, result);
    }
    if (!result.ok)
        return SaveFailureText(result.file, result.reason);
    ApplyButtonSave(plan, ButtonsThatFit());
    // An open setup dialog lays its edits over the buttons as they are now.
    ConfigurationReloaded();
    return QString();
}

} // namespace

std::optional<DroppedLauncher> ReadDroppedLauncher(const QString& file, QString& why) {
    const QFileInfo info(file);
    if (info.isDir()) {
        why = QStringLiteral("it is a folder, not a launcher (.desktop file)");
        return std::nullopt;
    }
    if (!file.endsWith(QLatin1String(".desktop"))) {
        why = QStringLiteral("it is no launcher (.desktop file)");
        return std::nullopt;
    }
    QByteArray data;
    if (!ReadRegularFile(file, data, kMaxEntryBytes)) {
        why = info.exists() ? QStringLiteral("it cannot be read as a launcher")
                            : QStringLiteral("it does not exist");
        return std::nullopt;
    }
    const auto item = ParseLauncherEntry(data, why);
    if (!item)
        return std::nullopt;
    DroppedLauncher launcher;
    ParseImportLine(ProgmanItemLine(*item, launcherIcon(item->Icon)), launcher.Action,
                    launcher.Icon);
    return launcher;
}

std::optional<ButtonSetupCopy> PlanLauncherDrop(const Settings& settings, const QStringList& files,
                                                int room, QString& why) {
    ButtonSetupCopy copy = CopyOfButtons(settings);
    const int free = std::max(0, room - (copy.Highest() + 1));
    if (files.isEmpty()) {
        why = QStringLiteral("Nothing was dropped that names a file");
        return std::nullopt;
    }
    // Said before anything is read: a drop of a thousand files reads none of them.
    if (int(files.size()) > free) {
        why = free == 0
                  ? QStringLiteral("The bar has no room for another button (it holds %1)").arg(room)
                  : QStringLiteral("%1 files were dropped, but the bar has room for %2 more "
                                   "buttons: none was added")
                        .arg(files.size())
                        .arg(free);
        return std::nullopt;
    }
    for (const QString& file : files) {
        const auto launcher = ReadDroppedLauncher(file, why);
        if (!launcher) {
            why = "Could not add " + file + ": " + why;
            return std::nullopt;
        }
        int16_t current = int16_t(copy.Highest());
        AddButton(copy, current, room);
        copy.EditActions(1, 0, current) = launcher->Action;
        copy.EditIcons[std::size_t(current)] = launcher->Icon;
        if (const auto bad = FindUnstorableField(settings, copy)) {
            why = "Could not add " + file + ": " + UnstorableFieldMessage(*bad);
            return std::nullopt;
        }
    }
    return copy;
}

QString AddLaunchersToBar(const QStringList& files) {
    const Settings& c = config();
    QString why;
    const auto copy = PlanLauncherDrop(c, files, ButtonsThatFit(), why);
    return copy ? saveOutcome(c, *copy) : why;
}

QString MoveBarButton(int from, int to) {
    if (from == to)
        return QString();
    // Its working copy holds the buttons by number: moved under it, its edits would land on
    // other buttons.
    if (FindOpenForm(frmButtonSetup::kCaption))
        return QStringLiteral("Configure Button is open: press OK or Cancel there first, then "
                              "drag the button again");
    const Settings& c = config();
    ButtonSetupCopy copy = CopyOfButtons(c);
    if (!MoveButton(copy, from, to))
        return QString();
    return saveOutcome(c, copy);
}

void ApplyButtonSave(const ButtonSavePlan& plan, int maxButtons) {
    Settings& c = config();
    c.NumButtons = plan.NumButtons;
    c.ButtonActions = plan.ButtonActions;
    c.ButtonIcons = plan.ButtonIcons;
    c.ButtonKeys = plan.ButtonKeys;
    frmBar* w = BarWindow();
    if (!w)
        return;
    w->Input()->ApplyButtonKeys();
    const int shown = w->PlacesShown();
    const bool chevron = w->Chevron() != nullptr;
    const int target =
        plan.CountChanged ? std::max(1, std::min<int>(c.NumButtons, maxButtons)) : shown;
    w->ShowButtons(target, frmBar::ButtonRefresh::NewButtons, plan.ChangedIcons);
    w->Running()->Refresh();
    if (target != shown || chevron != (w->Chevron() != nullptr))
        LayoutBar(c.BarLocation);
}

} // namespace qxbar
