// Starting what an action names: programs, documents, the file viewer.
#pragma once

#include "model/settings.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace qxbar {

// Starts the action; "" on success, else the message text that says why it did not run,
// followed by the file or program it is about ("Could Not Find File: /nowhere/tool").
QString LaunchAction(const ButtonAction& action);
// Moves and sizes the first top-level window of the started program (pixels). On X11 the
// window does not exist yet when the spawn returns, so this waits for it without blocking.
void PlaceLaunchedWindow(qint64 instance, int x, int y, int width, int height);

// The outcome of starting a command line as a program.
struct ProgramStart {
    qint64 pid = -1;
    int error = 0;            // errno of the failure
    bool notAProgram = false; // missing, or a file that is no program: a document may be meant
    bool refused = false;     // the failure stands: nothing else may be tried in its place
    QString message;          // why it failed, for the user, naming the program
    QString program;          // the program the command line names (its first word)
    bool ok() const { return pid > 0; }
};

// Starts commandLine as a program (never a document) in ChildDirectory(startDir), with its
// window minimised (2), maximised (3) or normal (anything else) once it maps. A relative
// program name with a "/" is taken in that directory; a first word naming a desktop entry
// file there starts the entry's application with the other words as its files.
// Readies the next StartProgram of the same command line and start directory, when it comes
// within a few seconds: a button's press does this for its release. Nothing starts here.
void ReadyProgramStart(const QString& commandLine, const QString& startDir);
ProgramStart StartProgram(const QString& commandLine, int windowStyle,
                          const QString& startDir = QString());
// Told of every program the bar starts: the command line it was started for, its process and
// its startup id (empty when it has none). One hook at a time; an empty one tells nobody.
using ProgramStartedHook =
    std::function<void(const QString& commandLine, qint64 pid, const QByteArray& startupId)>;
void SetProgramStartedHook(ProgramStartedHook hook);

// Window style of a run mode: Minimized and Maximized keep theirs, all else is Normal.
int WindowStyleFor(int runMode);

} // namespace qxbar
