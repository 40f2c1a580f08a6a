// The dialogs the bar opens, reached through hooks that the dialogs' layer sets at start.
#pragma once

#include <QString>
#include <QStringList>

namespace qxbar {

// What opens each dialog; set once by the program's start (and a test's), before the bar shows.
struct DialogHooks {
    void (*selector)() = nullptr;
    void (*typeProgram)() = nullptr;
    void (*about)() = nullptr;
    void (*barSetup)() = nullptr;
    void (*buttonSetup)(int button) = nullptr;
    void (*configurationReloaded)() = nullptr;
    QString (*addLaunchers)(const QStringList& files) = nullptr;
    QString (*moveButton)(int from, int to) = nullptr;
    bool (*settleUnsavedEdits)(const QString& ending, bool mayAsk) = nullptr;
};
void SetDialogHooks(const DialogHooks& hooks);

// "SELECT PROGRAM": the program file selector.
void OpenSelector();
// "ENTER PROGRAM": the type-in program window.
void OpenTypeProgram();
// "ABOUT QXBAR": the About window, modal.
void OpenAbout();
// "CONFIGURE QXBAR": the bar setup, shown without blocking the bar.
void OpenBarSetup();
// The button setup for that button. Open already, it comes forward and shows that button, the
// edits made so far kept.
void OpenButtonSetup(int button);
// The configuration load has replaced the settings: an open setup dialog takes the reloaded
// ones under the user's edits, or keeps to its own file when another one was loaded.
void ConfigurationReloaded();
// Launchers dropped on the bar (not on a button) become buttons after the last, saved as the
// button setup saves. "" when added, else why nothing was (no hooks: nothing is added, silently).
QString AddDroppedLaunchers(const QStringList& files);
// A button dragged to another place of the bar moves there with its section. "" or why not.
QString MoveButtonOnBar(int from, int to);
// Before the bar ends (ending: "QXBar quits", "QXBar restarts", "the session ends"): each open
// setup dialog holding edits that OK would save comes forward and asks Save, Discard or Cancel,
// as an editor asks at quit. True when the bar may go on ending: nothing held edits, or each was
// saved or discarded. False when the user chose Cancel or a save did not happen (that dialog
// stays open and has said why). Without mayAsk (a session manager that allows no questions)
// nothing waits for a person: the edits that go are said on stderr and the result is true.
bool SettleUnsavedEdits(const QString& ending, bool mayAsk = true);

} // namespace qxbar
