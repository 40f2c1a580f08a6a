// The form's controls: which Qt signal raises which event.
#include "platform/forms/form_controls.h"

#include <QFocusEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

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
    // The signal textChanged also fires for setText(), unlike textEdited, so text set by code
    // raises Change just as typing does.
    connect(this, &QLineEdit::textChanged, this, &TextBox::Change);
}

// Qt gives -1 as the selection start when nothing is selected, so the cursor position stands in
// for it.
int TextBox::SelStart() const {
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

// The line edit handles the focus first and selects its text on Tab, so a GotFocus handler that
// sets another selection has the last word.
QXBAR_FOCUS_EVENTS(TextBox, QLineEdit)

Label::Label(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

// While eliding, text() holds only the shortened string, so the whole caption has to come from
// m_caption.
QString Label::Caption() const {
    return m_elide == Qt::ElideNone ? text() : m_caption;
}

void Label::SetCaption(const QString& caption) {
    if (caption == Caption())
        return;
    if (m_elide == Qt::ElideNone) {
        setText(caption);
    } else {
        // Stored before showElided() reads it. The layout is told as well, because sizeHint() is
        // measured from the stored caption.
        m_caption = caption;
        showElided();
        updateGeometry();
    }
    emit Change();
}

void Label::SetElideMode(Qt::TextElideMode mode) {
    if (mode == m_elide)
        return;
    // Only when leaving ElideNone is text() still the whole caption; between two eliding modes it
    // is already shortened, and copying it would lose the rest.
    if (m_elide == Qt::ElideNone)
        m_caption = text();
    m_elide = mode;
    setWordWrap(false);
    if (mode == Qt::ElideNone) {
        setText(m_caption);
        setToolTip(QString());
    } else {
        showElided();
    }
    updateGeometry();
}

void Label::showElided() {
    // contentsRect() already leaves out the frame. A negative indent is Qt's mark for an automatic
    // one and counts as 0 here.
    const int room = contentsRect().width() - 2 * margin() - 2 * std::max(indent(), 0);
    const QString shown = fontMetrics().elidedText(m_caption, m_elide, std::max(room, 0));
    setText(shown);
    setToolTip(shown == m_caption ? QString() : m_caption);
}

// Measures m_caption, not the shown text, so the hint does not shrink along with the label. With
// an average character 7 pixels wide the cap is 420; a caption of 300.2 pixels asks for 302 plus
// margins, indent and frame.
QSize Label::sizeHint() const {
    QSize hint = QLabel::sizeHint();
    if (m_elide != Qt::ElideNone)
        // Rounded up, and a pixel over: the eliding measures in fractions of a pixel.
        hint.setWidth(
            std::min(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_caption))) + 1,
                     fontMetrics().averageCharWidth() * kElidedHintChars) +
            2 * margin() + 2 * std::max(indent(), 0) + 2 * frameWidth());
    return hint;
}

// Room for an ellipsis between two slashes is enough, so a layout may squeeze the label far below
// its caption's width.
QSize Label::minimumSizeHint() const {
    QSize hint = QLabel::minimumSizeHint();
    if (m_elide != Qt::ElideNone)
        hint.setWidth(fontMetrics().horizontalAdvance(QStringLiteral("/\u2026/")) + 2 * margin() +
                      2 * frameWidth());
    return hint;
}

void Label::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (m_elide != Qt::ElideNone)
        showElided();
}

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::currentRowChanged, this, &ListBox::Click);
    connect(this, &QListWidget::itemDoubleClicked, this, &ListBox::DblClick);
}

QString ListBox::List(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void ListBox::SetListIndex(int index) {
    // Any index outside the list becomes -1: with three items, 3 clears the current row.
    setCurrentRow(index >= 0 && index < count() ? index : -1);
}

void ListBox::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    viewport()->update(); // the focus mark
    emit GotFocus();
}

void ListBox::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    viewport()->update();
    emit LostFocus();
}

// The style draws the current item's focus frame only after a Tab and in the selection's own
// colour, where it cannot be seen: the list draws its own dotted mark whenever it has the focus,
// round the current item, or inside the frame when no item is current.
void ListBox::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!hasFocus())
        return;
    const QListWidgetItem* current = currentItem();
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
    // reduced by one to keep the right and bottom edges visible.
    const QRect mark =
        (current ? visualItemRect(current) : viewport()->rect()).adjusted(0, 0, -1, -1);
    QPainter painter(viewport());
    const bool selected = current && current->isSelected();
    painter.setPen(QPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text), 1,
                        Qt::DotLine));
    painter.drawRect(mark);
}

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
    // Choosing one button also toggles the previous one off; only the button that turns on raises
    // Click.
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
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
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted around
    // setChecked(false). The saved setting is put back afterwards, not simply true.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(exclusive);
}

// Getting the focus selects an option button; coming back to its window does not.
void OptionButton::focusInEvent(QFocusEvent* event) {
    QRadioButton::focusInEvent(event);
    // Checking comes before GotFocus, so a button that was off raises Click first.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        setChecked(true);
    emit GotFocus();
}

void OptionButton::focusOutEvent(QFocusEvent* event) {
    QRadioButton::focusOutEvent(event);
    emit LostFocus();
}

CheckBox::CheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
    // Uses toggled, not clicked, so SetValue() raises Click too, but only when the value really
    // changes.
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
