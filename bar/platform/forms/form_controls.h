// The form's controls over Qt widgets: Change and Click raised from code as the handlers expect,
// GotFocus and LostFocus, option buttons selected by the focus. Each works inside a Qt layout.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace qxbar {

// A text box: Change whenever the text becomes different, typed or set by code.
class TextBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit TextBox(QWidget* parent = nullptr);
    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }
    int SelStart() const;
    int SelLength() const { return selectionLength(); }
    void SetSelection(int start, int length) { setSelection(start, length); }

  signals:
    void Change();
    void GotFocus();
    void LostFocus();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A label: Change when code sets a different caption.
class Label : public QLabel {
    Q_OBJECT
  public:
    explicit Label(const QString& caption = QString(), QWidget* parent = nullptr);
    // The whole caption, also while only a shortened one is shown.
    QString Caption() const;
    void SetCaption(const QString& caption);
    // A caption wider than the label is shown shortened (a path: in the middle) on one line,
    // the whole of it in the tool tip, so a long one never pushes its window's layout about.
    void SetElideMode(Qt::TextElideMode mode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void Change();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    static constexpr int kElidedHintChars = 60;
    void showElided();

    QString m_caption; // while eliding
    Qt::TextElideMode m_elide = Qt::ElideNone;
};

// A list box: Click whenever the list index changes, by the user or by code.
class ListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit ListBox(QWidget* parent = nullptr);
    void AddItem(const QString& item) { addItem(item); }
    void Clear() { clear(); }
    int ListCount() const { return count(); }
    QString List(int index) const;
    int ListIndex() const { return currentRow(); }
    // -1 leaves no item selected.
    void SetListIndex(int index);

  signals:
    void Click();
    void DblClick();
    void GotFocus();
    void LostFocus();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A combo box (editable or a drop-down list): Click whenever the list index changes, by the
// user or by code; Change when the text of an editable one is edited.
class ComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit ComboBox(QWidget* parent = nullptr);
    void AddItem(const QString& item) { addItem(item); }
    void Clear() { clear(); }
    int ListCount() const { return count(); }
    int ListIndex() const { return currentIndex(); }
    void SetListIndex(int index) { setCurrentIndex(index); }
    QString Text() const { return currentText(); }

  signals:
    void Click();
    void Change();
    void GotFocus();
    void LostFocus();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// An option button: Click when it becomes selected, by a click, by code or by getting the
// focus (which selects it). The buttons with the same parent exclude each other.
class OptionButton : public QRadioButton {
    Q_OBJECT
  public:
    explicit OptionButton(const QString& caption = QString(), QWidget* parent = nullptr);
    bool Value() const { return isChecked(); }
    // True selects the button (and clears the others); false clears it alone.
    void SetValue(bool selected);

  signals:
    void Click();
    void GotFocus();
    void LostFocus();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A check box with the value 0 or 1: Click whenever the value changes, by the user or by code.
class CheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit CheckBox(const QString& caption = QString(), QWidget* parent = nullptr);
    int Value() const { return isChecked() ? 1 : 0; }
    void SetValue(int value) { setChecked(value != 0); }

  signals:
    void Click();
    void GotFocus();
    void LostFocus();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A command button: Click when pressed, or when code calls click().
class CommandButton : public QPushButton {
    Q_OBJECT
  public:
    explicit CommandButton(const QString& caption = QString(), QWidget* parent = nullptr);

  signals:
    void Click();
    void GotFocus();
    void LostFocus();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace qxbar
