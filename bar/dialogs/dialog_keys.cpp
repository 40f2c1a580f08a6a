// Default and cancel buttons for forms, which are plain windows rather than Qt dialogs.
#include "dialogs/dialog_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace qxbar {

namespace {

class DialogKeys : public QObject {
  public:
    DialogKeys(QWidget* form, QPushButton* ok, QPushButton* cancel)
        : QObject(form), m_form(form), m_ok(ok), m_cancel(cancel) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || watched != m_form)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Escape && m_cancel) {
            m_cancel->click();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QPushButton* target = qobject_cast<QPushButton*>(QApplication::focusWidget());
            if (!target || target->window() != m_form)
                target = m_ok;
            if (target && target->isEnabled())
                target->click();
            return true;
        }
        return false;
    }

  private:
    QWidget* m_form;
    QPointer<QPushButton> m_ok;
    QPointer<QPushButton> m_cancel;
};

} // namespace

void SetDefaultAndCancel(QWidget* form, QPushButton* defaultButton, QPushButton* cancelButton) {
    if (defaultButton)
        defaultButton->setDefault(true);
    // Keys the focused child does not take come up to the form itself.
    form->installEventFilter(new DialogKeys(form, defaultButton, cancelButton));
}

} // namespace qxbar
