// The one-chord key field of the forms.
#include "platform/forms/key_chord_box.h"

#include <QKeyEvent>

namespace qxbar {

namespace {

bool plain(const QKeyEvent* key) {
    return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool isModifierKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_Super_L ||
           key == Qt::Key_Super_R || key == Qt::Key_Hyper_L || key == Qt::Key_Hyper_R;
}

} // namespace

KeyChordBox::KeyChordBox(QWidget* parent) : QKeySequenceEdit(parent) {
    setClearButtonEnabled(true);
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this] { changed(); });
}

QString KeyChordBox::ChordText() const {
    return keySequence().toString(QKeySequence::PortableText);
}

void KeyChordBox::SetChordText(const QString& text) {
    m_shown = text;
    const QSignalBlocker quiet(this);
    setKeySequence(QKeySequence::fromString(text, QKeySequence::PortableText));
    m_shown = ChordText();
}

void KeyChordBox::changed() {
    if (ChordText() == m_shown)
        return;
    m_shown = ChordText();
    emit Change();
}

bool KeyChordBox::event(QEvent* event) {
    // The field would record Tab as a key; a keyboard user could then never leave it.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && plain(key))
            return QWidget::event(event);
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Escape and Enter are the form's; everything else may be a chord to record.
        auto* key = static_cast<QKeyEvent*>(event);
        if (plain(key) && (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
                           key->key() == Qt::Key_Enter)) {
            event->ignore();
            return false;
        }
    }
    return QKeySequenceEdit::event(event);
}

void KeyChordBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (plain(event) && !(event->modifiers() & Qt::ShiftModifier)) {
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->ignore(); // up to the form: Cancel, OK
            return;
        }
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            clear();
            changed();
            return;
        }
    }
    if (isModifierKey(key)) {
        QKeySequenceEdit::keyPressEvent(event);
        return;
    }
    // One chord: the one typed now replaces what was there, and the field stops waiting for
    // a second one (it would show "Ctrl+Alt+5, ..." for a second).
    {
        const QSignalBlocker quiet(this);
        clear();
    }
    QKeySequenceEdit::keyPressEvent(event);
    setKeySequence(keySequence());
    changed();
}

void KeyChordBox::focusInEvent(QFocusEvent* event) {
    QKeySequenceEdit::focusInEvent(event);
    emit GotFocus();
}

void KeyChordBox::focusOutEvent(QFocusEvent* event) {
    QKeySequenceEdit::focusOutEvent(event);
    emit LostFocus();
}

} // namespace qxbar
