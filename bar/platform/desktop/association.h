// Opening a document with the default application of its MIME type (GIO), our own spawn.
#pragma once

#include "platform/system/process.h"

#include <QByteArray>
#include <QString>

namespace qxbar {

struct OpenResult {
    enum Status {
        Started,       // the application was spawned
        NotFound,      // the document does not exist
        NoAssociation, // no application is the default for its type
        Failed,        // the default application could not be started (error says why)
    };
    Status status = Failed;
    pid_t pid = -1;
    QByteArray startupId;
    int error = 0;
    QString contentType;
    QString message; // why a desktop entry did not start, for the user
};

// Opens document (relative names are taken in directory, or the current directory when
// that is empty) with the default application for its content type, started in directory.
// The application's command line comes from its desktop entry's Exec with the field codes
// expanded; it is spawned by SpawnDetached, so it is reaped and inherits no descriptor.
OpenResult OpenWithDefaultApplication(const QString& document, const QString& directory);

// What a desktop entry's Exec value gives for one local file (an absolute path). A field
// code standing alone as an argument is replaced by its values, each an argument of its
// own: %f %F %u %U the file (its path or file:// URI), %i "--icon" and the icon when there
// is one, %c the name, %k the desktop file, %% a percent sign; the deprecated and unknown
// ones give no argument. Inside a longer argument the values join its text, single-quoted
// for the shell that will read it when the argument was written with quotes or
// backslashes (sh -c "cat %f"). When no file code stands in Exec the file is appended, so
// the document always arrives.
CommandSplit ExpandDesktopExec(QStringView exec, const QString& path, const QString& name,
                               const QString& icon, const QString& desktopFile);

// What becomes of files when Exec has no file code: a document is appended all the same,
// files dropped on an entry that takes none are left out.
enum class UnusedFiles { Append, Drop };
// The same for any number of files (none included): %F and %U standing alone give every
// file, the other file codes the first one, and a file code alone with no file vanishes.
// Inside a quoted argument %F and %U give every file, each quoted, blank-separated.
CommandSplit ExpandDesktopExec(QStringView exec, const QStringList& files, const QString& name,
                               const QString& icon, const QString& desktopFile, UnusedFiles unused);
// True when the Exec line takes every file in one start: a %F or %U standing as an argument
// of its own, or inside a quoted shell script. Read from the field codes as expansion reads
// them, so "%%F" is text and "--files=%F", which can hold one file, takes one at a time.
bool ExecTakesEveryFile(QStringView exec);

// The terminal for Terminal=true entries: $TERMINAL when it names a program, else
// x-terminal-emulator, else xterm. The command follows it after "-e".
QStringList TerminalCommand();

// Starts the application of a desktop entry file with files as its arguments (dropped
// files, none for a plain click; a relative name is taken in ChildDirectory(startDir) and
// passed as an absolute path), through our own spawn, never a shell. It starts in
// startDir, or the entry's Path when startDir is empty, or the home directory when that
// cannot be entered (ChildDirectory); Terminal=true runs it in TerminalCommand. A program
// that takes one file (%f, %u) is started once per file. On failure message says why.
OpenResult StartDesktopEntry(const QString& desktopFile, const QStringList& files,
                             const QString& startDir);

} // namespace qxbar
