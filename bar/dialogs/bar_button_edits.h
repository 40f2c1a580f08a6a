// Edits of the bar's buttons made on the bar itself, a dropped launcher and a button dragged to
// another place, saved in one write as Configure Button saves them.
#pragma once

#include "dialogs/button_setup_logic.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qxbar {

// A launcher read from a dropped desktop entry: the plain left action and the picture of a button.
struct DroppedLauncher {
    ButtonAction Action;
    ButtonIcon Icon;
};
// The entry in file as the import window takes a menu entry (name, command, start directory,
// icon); nullopt and why, for the user, when file is no launcher: no ".desktop" name, a folder,
// no regular file, too big, or an entry that is broken or no application. Nothing is started.
std::optional<DroppedLauncher> ReadDroppedLauncher(const QString& file, QString& why);

// The copy of settings' buttons with one button per launcher in files appended after the last,
// in order; nullopt and why when any of them cannot be added, and then none is: room is the
// number of buttons the bar may hold, as for Configure Button's Add.
std::optional<ButtonSetupCopy> PlanLauncherDrop(const Settings& settings, const QStringList& files,
                                                int room, QString& why);

// Adds the launchers dropped on the bar's free space, button 0 or its handle: saved in one write,
// then shown. "" when added, else why nothing was.
QString AddLaunchersToBar(const QStringList& files);
// Moves the bar's button from to place to, the sections with it: saved in one write, then shown.
// "" when moved (or when nothing was to move), else why not.
QString MoveBarButton(int from, int to);

// A saved plan taken into the program-wide tables and onto the bar: the buttons shown (at most
// maxButtons), the pictures that changed, the layout when the count changed.
void ApplyButtonSave(const ButtonSavePlan& plan, int maxButtons);

} // namespace qxbar
