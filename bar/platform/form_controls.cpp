// The form's controls: which Qt signal raises which event.
#include "platform/form_controls.h"

#include <QFocusEvent>

namespace qxbar {

// Every control raises GotFocus and LostFocus the same way.
#define QXBAR_FOCUS_EVENTS(Control, Base)                                                          \
    void Control::focusInEvent(QFocusEvent* event) {                                               \
        Base::focusInEvent(event);                                                                 \
        emit GotFocus();                                                                           \
    }                                                                                              \
    void Control::focusOutEvent(QFocusEvent* event) {                                              \
        Base::focusOutEvent(event);                                                                \
        emit LostFocus();                                                                          \
    }

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
    // textChanged also follows a setText from code, so Change is raised for typed and assigned
    // text alike.
    connect(this, &QLineEdit::textChanged, this, &TextBox::Change);
}

// With a selection the cursor may stand at either end of it, so the selection's own start is used:
// characters 1 to 3 selected give 1 whichever way they were marked. Without a selection
// selectionStart() is -1 and the cursor position takes its place.
int TextBox::SelStart() const {
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

QXBAR_FOCUS_EVENTS(TextBox, QLineEdit)

Label::Label(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

void Label::SetCaption(const QString& caption) {
    // Change is raised here and not by setText, so a caption set directly on the QLabel goes
    // unnoticed, and setting the same caption again raises nothing.
    if (caption == text())
        return;
    setText(caption);
    emit Change();
}

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    // Follows the current row however it moves, so SetListIndex raises Click too, even when it
    // clears the row.
    connect(this, &QListWidget::currentRowChanged, this, &ListBox::Click);
    connect(this, &QListWidget::itemDoubleClicked, this, &ListBox::DblClick);
}

QString ListBox::List(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void ListBox::SetListIndex(int index) {
    // With three entries, 2 picks the last one, while 3 or -5 becomes -1, which leaves no current
    // row.
    setCurrentRow(index >= 0 && index < count() ? index : -1);
}

QXBAR_FOCUS_EVENTS(ListBox, QListWidget)

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentIndexChanged, this, &ComboBox::Click);
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (isEditable())
            emit Change();
    });
}

QXBAR_FOCUS_EVENTS(ComboBox, QComboBox)

OptionButton::OptionButton(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent) {
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        // toggled also comes from the button that loses the mark. When B takes over from A, only B
        // raises Click.
        if (on)
            emit Click();
    });
}

void OptionButton::SetValue(bool selected) {
    if (selected) {
        setChecked(true);
        return;
    }
    // Qt keeps one button of an exclusive set checked; the form's option buttons may all be off.
    const bool exclusive = autoExclusive();
    // While the button is auto-exclusive, Qt ignores the unchecking of the one that is checked, so
    // this is lifted for the call and then put back. Turning off raises no Click.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(exclusive);
}

// Getting the focus selects an option button; coming back to its window does not.
void OptionButton::focusInEvent(QFocusEvent* event) {
    QRadioButton::focusInEvent(event);
    // A button that was off raises Click here, before GotFocus.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        setChecked(true);
    emit GotFocus();
}

void OptionButton::focusOutEvent(QFocusEvent* event) {
    QRadioButton::focusOutEvent(event);
    emit LostFocus();
}

CheckBox::CheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
    // toggled makes a change of state from code raise Click as well; a command button's clicked
    // signal needs a press or a call to click().
    connect(this, &QCheckBox::toggled, this, &CheckBox::Click);
}

QXBAR_FOCUS_EVENTS(CheckBox, QCheckBox)

CommandButton::CommandButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    connect(this, &QPushButton::clicked, this, &CommandButton::Click);
}

QXBAR_FOCUS_EVENTS(CommandButton, QPushButton)

#undef QXBAR_FOCUS_EVENTS

} // namespace qxbar
