// Running one action: the command words, the "/I" reload, the moves, or a launch.
#pragma once

#include "model/settings.h"

#include <QString>

namespace qxbar {

// True when the action is a command word the bar carries out itself (no program starts).
bool RunsInsideBar(const ButtonAction& action);

// "" when the action ran (or there was nothing to report), else why it did not run.
QString RunButtonAction(const ButtonAction& action);

// Location code of a "MOVE QXBAR " rest ("TOP" 1 ... "FIXED VERTICAL" 8), 0 for any other text.
int LocationFromWord(const QString& rest);

} // namespace qxbar
