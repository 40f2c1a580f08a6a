// The running program: its directory and executable name, as the bar's code asks for them.
#pragma once

#include <QString>
#include <QStringList>

namespace qxbar {

// Directory of the running executable (/proc/self/exe), without a trailing slash.
QString ProgramDirectory();
// File name of the running executable ("qxbar").
QString ProgramExeName();
// Full path of the running executable.
QString ProgramPath();
// The command that starts this program again with an INI file: the program, "/I" and the
// path as one argument of its own, whatever blanks or quotes the path holds.
QStringList RestartCommand(const QString& iniPath);
// Tests run the bar's logic inside a test binary; this makes it look like an installed program.
void OverrideProgramPath(const QString& fullPath);

// Where the shipped files (default INI, help pages, pictures) are, found from the program's
// own place: share/qxbar beside it (the build tree), else the install layout's
// <exe>/../share/qxbar. The first that holds qxbar.ini; the install layout's when none does.
QString SharedDataDirectory();
// The directories SharedDataDirectory looks in, in order.
QStringList SharedDataCandidates();
// Tests point the shipped files at the source tree's; an empty path ends that.
void OverrideSharedDataDirectory(const QString& directory);

} // namespace qxbar
