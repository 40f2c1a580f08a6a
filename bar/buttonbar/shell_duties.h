// The duties of the session's shell at start: system.ini's "load=" and "run=", the start-up group.
#pragma once

#include <QString>

namespace qxbar {

// The shell start-up duties; true when this instance is the session's shell.
bool StartAsShell();
void RunWinIniList(const QString& key, int windowStyle);
void RunStartupGroup();
// The bar's own command line after the program name ("/I other.ini" ...).
QString OwnCommandLine();
// True when a system.ini shell= value names this program: its directory empty or the
// program's, and the name up to its first '.' the program's name, ignoring case.
bool IsShellEntry(const QString& shell);

} // namespace qxbar
