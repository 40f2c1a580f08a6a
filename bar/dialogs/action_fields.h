// The size and position boxes every action editor has: shown for Custom, read back as numbers.
#pragma once

#include "platform/control_array.h"
#include "platform/form_controls.h"
#include "startup/settings.h"

namespace qxbar {

// Custom enables the four boxes and paints their labels black; any other mode disables them and
// paints the labels grey (128, 128, 128).
void ShowSizeBoxesFor(int runMode, ControlArray<Label>& labels, ControlArray<TextBox>& boxes);
// X, Y, Width and Height from the four boxes; a box that is no 16-bit number leaves its field.
void ReadSizeBoxes(const ControlArray<TextBox>& boxes, ButtonAction& action);

} // namespace qxbar
