// "Change Icon": picks one icon of a program, library or icon file, five cells at a time.
#pragma once

#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/form_controls.h"
#include "platform/forms/form_support.h"

#include <QByteArray>
#include <QFrame>
#include <QPointer>
#include <QScrollBar>
#include <optional>

namespace qxbar {

class frmChangeIcon : public Form {
    Q_OBJECT
  public:
    // answerTo is the window whose tag receives the answer (the button setup).
    explicit frmChangeIcon(QObject* answerTo, QWidget* parent = nullptr);

    // Icon number of each cell that is shown: scroll value + cell.
    int SelectedIcon() const { return m_selectedIcon; }
    QScrollBar* HScroll1() const { return m_scroll; }
    ImageControl* imgPreview(int index) const { return m_preview(index); }
    QFrame* shpHLite(int index) const { return m_highlight(index); }
    CommandButton* btnIconBtns(int index) const { return m_buttons(index); }
    Label* lblAll(int index) const { return m_labels(index); }
    // Icons decoded for the cells since the chooser was made: only the cells in view are.
    int DecodedIcons() const { return m_decoded; }
    // True when the highlight of cell index is blue.
    bool IsHighlighted(int index) const;

    // Cell k clicked.
    void imgPreview_Click(int index);
    // Selects icon (kept inside the file), scrolls it into view and gives its cell the focus:
    // what the keys of a focused cell do.
    void SelectIcon(int icon);

  protected:
    void Form_Load() override;
    void Form_Activate() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void HScroll1_Change();
    void btnIconBtns_Click(int index);
    void drawCell(int cell, int icon);
    void setHighlight(int cell, bool blue);
    void answer(const QString& tag);
    // The icon a navigation key on a cell leads to, unclamped; none for other keys.
    std::optional<int> iconForKey(int key) const;

    QPointer<QObject> m_answerTo;
    QString m_iconSourceFile;
    QByteArray m_iconData; // the file, read once for every cell drawn
    int m_selectedIcon = 0;
    int m_iconCount = 0;
    int m_decoded = 0;
    bool m_activated = false;
    bool m_scrollingByKey = false; // the focus stays on the cells
    ControlArray<Label> m_labels;
    ControlArray<ImageControl> m_preview;
    ControlArray<QFrame> m_highlight;
    ControlArray<CommandButton> m_buttons;
    QScrollBar* m_scroll = nullptr;
};

} // namespace qxbar
