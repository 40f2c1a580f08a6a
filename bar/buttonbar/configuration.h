// Finding the INI file and loading the whole configuration into the bar.
#pragma once

#include <QString>
#include <QStringList>

namespace qxbar {

// The INI file to use for the program's arguments: the file named after "/I" (found in any
// letter case, anywhere in an argument; the name is the rest of that argument after one
// separator character, or the whole next argument when "/I" stands alone), the same name
// in the program's directory, the default file beside the executable, or
// $XDG_CONFIG_HOME/qxbar/qxbar.ini (created from the shipped default on first run).
// "" when all fail; the caller then shows MissingIniMessage and ends.
QString FindIniFile(const QStringList& arguments);
// As above, but on failure shows why: "Could not copy the default settings to PATH: reason" when
// the first run's copy failed, else "Could not find my initialization file.".
QString LocateIniFile(const QStringList& arguments);

// A command text ("/I name" as an action's name) as arguments: cut at every blank, so that
// the name runs up to the next blank, as it always did in a text.
QStringList CommandTextArguments(const QString& commandText);
QString FindIniFile(const QString& commandText);
QString LocateIniFile(const QString& commandText);

// Reads every setting and both tables, rebuilds and shows the bar, under the splash window.
// oldButtonCount: 0 at start-up, ButtonsShown when reloading. False when no INI file was
// found (the program then ends).
bool LoadConfiguration(const QStringList& arguments, int oldButtonCount);
bool LoadConfiguration(const QString& commandText, int oldButtonCount);

// Fills ButtonActions for buttons 0 .. count-1 from their sections.
void LoadButtonActions(int count);
// Fills ButtonKeys for buttons 0 .. count-1 from the "Key" of their sections.
void LoadButtonKeys(int count);
// Fills ButtonIcons and shows the buttons afresh with their pictures; one message lists
// the pictures that could not be read.
void LoadButtonIcons(int count);

} // namespace qxbar
