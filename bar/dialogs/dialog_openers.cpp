// Opening the bar's own windows; each lives once, and opening it again brings it forward.
#include "dialogs/dialog_openers.h"

#include "dialogs/bar_button_edits.h"
#include "dialogs/frm_about.h"
#include "dialogs/frm_bar_setup.h"
#include "dialogs/frm_button_setup.h"
#include "dialogs/frm_selector.h"
#include "dialogs/frm_type_program.h"

#include "platform/desktop/messagebox.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <cstdio>

namespace qxbar {

namespace {

template <class F> void openOnce(QPointer<F>& form, ShowMode mode) {
    if (form && form->IsLoaded()) {
        form->show();
        form->raise();
        form->activateWindow();
        return;
    }
    form = new F;
    form->Show(mode);
}

QPointer<frmSelector> g_selector;
QPointer<frmTypeProgram> g_typeProgram;
QPointer<frmAbout> g_about;

// The program's own window, not a modal one: the bar keeps answering while it is open.
void openSelector() {
    openOnce(g_selector, ShowMode::Modeless);
}

void openTypeProgram() {
    openOnce(g_typeProgram, ShowMode::Modeless);
}

void openAbout() {
    openOnce(g_about, ShowMode::Modal);
}

void openBarSetup() {
    frmBarSetup::Open();
}
// One button setup at a time: opening it again brings the open one forward.
void openButtonSetup(int button) {
    if (auto* open = qobject_cast<frmButtonSetup*>(FindOpenForm(frmButtonSetup::kCaption))) {
        open->ShowBarButton(button);
        return;
    }
    (new frmButtonSetup(button))->Show();
}

// The configuration load replaced the settings: an open setup dialog takes the reloaded ones
// under the user's edits, or keeps to its own file when another one was loaded.
void configurationReloaded() {
    if (auto* open = qobject_cast<frmButtonSetup*>(FindOpenForm(frmButtonSetup::kCaption)))
        open->ConfigurationReloaded();
    if (frmBarSetup* open = frmBarSetup::Current())
        open->ConfigurationReloaded();
}

// One dialog's edits before the bar ends: true when they were saved or discarded.
template <class F>
bool settle(F* form, const QString& caption, const QString& ending, bool mayAsk) {
    if (!form || !form->HasUnsavedEdits())
        return true;
    if (!mayAsk) {
        std::fprintf(stderr, "qxbar: %s: the changes were not saved, as %s\n", qPrintable(caption),
                     qPrintable(ending));
        return true;
    }
    form->show();
    form->raise();
    form->activateWindow();
    const int answer = AskSaveChanges(
        "Save the changes made in " + caption + " before " + ending + "?", caption, form);
    if (answer == IDCANCEL)
        return false;
    const QPointer<F> guard(form); // an unloaded form deletes itself
    if (answer == IDNO)
        form->Unload();
    else
        form->SaveEdits();
    return !guard || !guard->IsLoaded();
}

bool settleUnsavedEdits(const QString& ending, bool mayAsk) {
    // A second end while the question is open (a button's key reaches the bar through any
    // modal box) waits for that answer rather than asking over it.
    static bool asking = false;
    if (asking)
        return false;
    const QScopedValueRollback<bool> inQuestion(asking, mayAsk);
    auto* buttonSetup = qobject_cast<frmButtonSetup*>(FindOpenForm(frmButtonSetup::kCaption));
    return settle(buttonSetup, frmButtonSetup::kCaption, ending, mayAsk) &&
           settle(frmBarSetup::Current(), QStringLiteral("Configure QXBar"), ending, mayAsk);
}

} // namespace

void InstallDialogOpeners() {
    DialogHooks hooks;
    hooks.selector = openSelector;
    hooks.typeProgram = openTypeProgram;
    hooks.about = openAbout;
    hooks.barSetup = openBarSetup;
    hooks.buttonSetup = openButtonSetup;
    hooks.configurationReloaded = configurationReloaded;
    hooks.addLaunchers = AddLaunchersToBar;
    hooks.moveButton = MoveBarButton;
    hooks.settleUnsavedEdits = settleUnsavedEdits;
    SetDialogHooks(hooks);
}

} // namespace qxbar
