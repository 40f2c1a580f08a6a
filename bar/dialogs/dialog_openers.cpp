// The windows these open arrive with their own dialogs; until then opening one does nothing.
#include "dialogs/dialog_openers.h"

#include "dialogs/frm_bar_setup.h"

namespace qxbar {

void OpenSelector() {}
void OpenTypeProgram() {}
void OpenAbout() {}
void OpenBarSetup() {
    frmBarSetup::Open();
}
void OpenButtonSetup() {}

} // namespace qxbar
