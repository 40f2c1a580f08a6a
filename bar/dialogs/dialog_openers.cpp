// The windows these open arrive with their own dialogs; until then opening one does nothing.
#include "dialogs/dialog_openers.h"

#include "dialogs/frm_button_setup.h"

namespace qxbar {

void OpenSelector() {}
void OpenTypeProgram() {}
void OpenAbout() {}
void OpenBarSetup() {}
// One button setup at a time: opening it again brings the open one forward.
void OpenButtonSetup() {
    if (Form* open = FindOpenForm(frmButtonSetup::kCaption)) {
        open->Show();
        return;
    }
    (new frmButtonSetup)->Show();
}

} // namespace qxbar
