// Opening the bar's own windows that the command words and the bar's clicks ask for.
#pragma once

#include "buttonbar/dialog_hooks.h" // OpenSelector ... OpenButtonSetup, which these serve

namespace qxbar {

// Sets the bar's dialog hooks to the dialogs of this folder: each lives once, and opening
// it again brings it forward.
void InstallDialogOpeners();

} // namespace qxbar
