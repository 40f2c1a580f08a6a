// Starting what an action names: programs, documents, the file viewer; the shell duties.
#pragma once

#include "startup/settings.h"

#include <QString>

namespace qxbar {

// Starts the action; "" on success, else the message text that says why it did not run.
QString LaunchAction(const ButtonAction& action);
// Moves and sizes the first top-level window of the started program (pixels). On X11 the
// window does not exist yet when the spawn returns, so this waits for it without blocking.
void PlaceLaunchedWindow(qint64 instance, int x, int y, int width, int height);
// The shell start-up duties; true when this instance is the session's shell.
bool StartAsShell();
void RunWinIniList(const QString& key, int windowStyle);
void RunStartupGroup();

} // namespace qxbar
