// The windows these open arrive with their own dialogs; until then opening one does nothing.
#include "dialogs/dialog_openers.h"

namespace qxbar {

void OpenSelector() {}
void OpenTypeProgram() {}
void OpenAbout() {}
void OpenBarSetup() {}
void OpenButtonSetup() {}

} // namespace qxbar
