// Enter and Escape in a form as a dialog has them: the default and the cancel button.
#pragma once

class QPushButton;
class QWidget;

namespace qxbar {

// Enter presses the focused command button, or defaultButton when the focus is elsewhere;
// Escape presses cancelButton. Either may be null.
void SetDefaultAndCancel(QWidget* form, QPushButton* defaultButton, QPushButton* cancelButton);

} // namespace qxbar
