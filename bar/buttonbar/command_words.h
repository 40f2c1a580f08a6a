// Running one action: the command words, the "/I" reload, the moves, or a launch.
#pragma once

#include "model/command_table.h" // CommandWords, IsCommandWord: the names these run
#include "model/settings.h"

#include <QString>
#include <QStringList>

namespace qxbar {

// True when the action's name is a command word, or begins with "/I" or "MOVE QXBAR ": the
// bar carries it out itself and no program starts. Anything else is launched.
bool RunsInsideBar(const ButtonAction& action);

// Runs the action, inside the bar or as a launch, as RunsInsideBar tells: "" when it ran (or
// there was nothing to report), else why it did not run.
QString RunButtonAction(const ButtonAction& action);

} // namespace qxbar
