// Opening the bar's own windows; each lives once, and opening it again brings it forward.
#include "dialogs/dialog_openers.h"

#include "dialogs/frm_about.h"
#include "dialogs/frm_bar_setup.h"
#include "dialogs/frm_button_setup.h"
#include "dialogs/frm_selector.h"
#include "dialogs/frm_type_program.h"

#include <QPointer>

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

} // namespace

// The program's own window, not a modal one: the bar keeps answering while it is open.
void OpenSelector() {
    openOnce(g_selector, ShowMode::Modeless);
}

void OpenTypeProgram() {
    openOnce(g_typeProgram, ShowMode::Modeless);
}

void OpenAbout() {
    openOnce(g_about, ShowMode::Modal);
}

void OpenBarSetup() {
    frmBarSetup::Open();
}
// One button setup at a time: opening it again brings the open one forward.
void OpenButtonSetup(int button) {
    if (auto* open = qobject_cast<frmButtonSetup*>(FindOpenForm(frmButtonSetup::kCaption))) {
        open->ShowBarButton(button);
        return;
    }
    (new frmButtonSetup(button))->Show();
}

void ConfigurationReloaded() {
    if (auto* open = qobject_cast<frmButtonSetup*>(FindOpenForm(frmButtonSetup::kCaption)))
        open->ConfigurationReloaded();
    if (frmBarSetup* open = frmBarSetup::Current())
        open->ConfigurationReloaded();
}

} // namespace qxbar
