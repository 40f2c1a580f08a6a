// Which of the session's windows belong to which button: the bar started the window's
// program from it, or the window's class or desktop entry names the button's program.
#pragma once

#include "platform/x11/client_windows.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace qxbar {

// The program a button's plain left action starts, as windows are matched against it.
struct ButtonProgram {
    QString commandLine; // the whole, blanks at its ends aside
    QString word;        // the command line's first word, as split (a path, a name, an entry)
    QString name;        // its file name, lower case; for a desktop entry its id's last part
    QString desktopId;   // lower case, without ".desktop", when the word names a desktop entry
    bool empty() const { return word.isEmpty(); }
};

// The program of a command line; empty when it names none (empty, unbalanced quotes).
// A command word must be left out by the caller: it starts nothing. A desktop entry's id
// comes from the entry the command names, else from the button's icon file when that is
// named like one (reverse-DNS: the picture of an imported menu entry).
ButtonProgram ButtonProgramOf(const QString& commandLine, const QString& iconFile = QString());

// A program the bar started: the command line it was started for (blanks at its ends
// aside), its process (-1 once it ended: the id may be another's then) and its startup id.
struct StartedProgram {
    QString commandLine;
    qint64 pid = -1;
    QByteArray startupId;
};

// True when the window counts for the button's program: the bar started it for that command
// line (the window's pid or startup id is the start's; "xterm -e top" is not "xterm"), or the
// window's WM_CLASS or desktop-entry id names the program (case aside; a reverse-DNS id
// "org.gnome.Nautilus" by its last part too). Nothing empty ever matches.
bool WindowCountsFor(const WindowIdentity& window, const ButtonProgram& program,
                     const std::vector<StartedProgram>& started);

} // namespace qxbar
