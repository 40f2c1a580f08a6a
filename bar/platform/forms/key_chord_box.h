// A field that records one key chord, for the controls of a form.
#pragma once

#include <QKeySequenceEdit>
#include <QString>

namespace qxbar {

// A key-sequence field that keeps to one chord and leaves the form's keys alone: Tab and
// Shift+Tab move on, Escape and Enter reach the form (Cancel, OK), Backspace and Delete
// empty it. Any other chord replaces the one shown.
class KeyChordBox : public QKeySequenceEdit {
    Q_OBJECT
  public:
    explicit KeyChordBox(QWidget* parent = nullptr);

    // The chord in the portable text form ("Ctrl+Alt+1"), empty for none.
    QString ChordText() const;
    // Shows a chord given in that form (empty: none); raises no Change.
    void SetChordText(const QString& text);

  signals:
    // The user recorded another chord or emptied the field.
    void Change();
    void GotFocus();
    void LostFocus();

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void changed();
    QString m_shown;
};

} // namespace qxbar
