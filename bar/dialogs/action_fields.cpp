// The size and position boxes every action editor has.
#include "dialogs/action_fields.h"

#include "dialogs/button_setup_logic.h"

namespace qxbar {

void ShowSizeBoxesFor(int runMode, ControlArray<Label>& labels, ControlArray<TextBox>& boxes) {
    const bool custom = runMode == RunCustom;
    for (int i = 0; i < 4; ++i) {
        if (Label* label = labels(i)) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText,
                             custom ? QColor(0, 0, 0) : QColor(128, 128, 128));
            label->setPalette(palette);
        }
        if (TextBox* box = boxes(i))
            box->setEnabled(custom);
    }
}

void ReadSizeBoxes(const ControlArray<TextBox>& boxes, ButtonAction& action) {
    int16_t* fields[] = {&action.X, &action.Y, &action.Width, &action.Height};
    for (int i = 0; i < 4; ++i)
        if (TextBox* box = boxes(i))
            if (const auto value = SixteenBitNumber(box->Text()))
                *fields[i] = *value;
}

} // namespace qxbar
