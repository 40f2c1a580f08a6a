// The chevron's pop-up: the buttons that did not fit on the bar, each with picture and name.
#pragma once

#include "platform/forms/form_support.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <vector>

class QScrollArea;

namespace qxbar {

class OverflowEntry;

// A pop-up window (it closes on a click outside it) listing buttons. A press and a release on
// an entry are reported with the entry's button, as the bar's buttons report theirs, so every
// mouse button and modifier means there what it means on the bar. The keys: the arrows move
// the selection, Enter (with Shift, Ctrl or Alt as a click would have them) clicks the
// selected entry with the left button, Escape closes.
class OverflowPopup : public QWidget {
    Q_OBJECT
  public:
    struct Entry {
        int Button = 0;
        QString Name;
        QImage Picture;
        QString ToolTip;
    };
    OverflowPopup(const std::vector<Entry>& entries, int pictureSide, QWidget* parent);

    // The face of button b in the list, null when it has none.
    ImageControl* EntryFace(int b) const;
    // The button of the selected entry, -1 for none.
    int SelectedButton() const;
    void Select(int row);
    // The size that shows every entry, or as many as maxHeight holds (the list then scrolls).
    QSize FitSize(int maxHeight) const;
    // Shown at place, the first entry selected. A press on avoid (the chevron, on the virtual
    // desktop) closes the pop-up without reaching the chevron again, which would open it once
    // more.
    void Open(const QRect& place, const QRect& avoid);

  signals:
    void entryMouseDown(int button, int mouse, int shift, int x, int y);
    void entryMouseUp(int button, int mouse, int shift, int x, int y);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void clickSelected(int shift);

    std::vector<OverflowEntry*> m_entries;
    QScrollArea* m_scroll = nullptr;
    int m_selected = -1;
    QRect m_avoid;
    QPoint m_pointer; // where the pointer was last seen over the list
};

} // namespace qxbar
