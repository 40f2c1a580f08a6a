// The size and position boxes every action editor has: shown for Custom, read back as numbers.
#pragma once

#include "platform/control_array.h"
#include "platform/form_controls.h"
#include "startup/settings.h"

class QBoxLayout;

namespace qxbar {

// The run-mode options 1..4 ("&Normal" .. "Cu&stom") inside sizeBox, which keeps them exclusive
// among themselves, and the four place boxes 0..3 with their labels "&X" "&Y" "&Width"
// "&Height". Object names (optionsName(i), "txtSizePosition"(i)) let a hand-over find them.
void CreateSizeControls(QWidget* form, QWidget* sizeBox, const QString& optionsName,
                        ControlArray<OptionButton>& options, ControlArray<Label>& labels,
                        ControlArray<TextBox>& boxes);
// Adds the two rows to layout: caption with the options, then the labelled place boxes.
void AddSizeRows(QBoxLayout* layout, QWidget* caption, QWidget* sizeBox,
                 ControlArray<OptionButton>& options, ControlArray<Label>& labels,
                 ControlArray<TextBox>& boxes);

// Custom enables the four boxes and paints their labels black; any other mode disables them and
// paints the labels grey (128, 128, 128).
void ShowSizeBoxesFor(int runMode, ControlArray<Label>& labels, ControlArray<TextBox>& boxes);
// X, Y, Width and Height from the four boxes; a box that is no 16-bit number leaves its field.
void ReadSizeBoxes(const ControlArray<TextBox>& boxes, ButtonAction& action);

} // namespace qxbar
