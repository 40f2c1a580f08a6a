// Ending the desktop session in one of four ways, with an optional confirmation.
#pragma once

#include "platform/desktop/session.h" // the mode codes, EW_*

#include <QString>

namespace qxbar {

// Asks (when confirm is true; a reboot always asks), then ends the session by mode, or
// tells the user that an application refused to close. A second call while one waits for
// the applications to close does nothing.
void LeaveWindows(int mode, bool confirm);

// The file dialog of "EXIT AND RUN": the shared file dialog with an "Executables" filter,
// preselected, that shows only the files that may be run. "" when cancelled.
QString AskProgramFileName(const QString& title);

// Program and parameters of a file answer: split at the first blank, unless the whole
// answer names an existing file (paths may hold blanks here).
void SplitRunAnswer(const QString& answer, QString& program, QString& parameters);

} // namespace qxbar
