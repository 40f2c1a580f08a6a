// Moving a button along the bar with Ctrl+Shift held: its picture follows the pointer, the
// others make room, and the release puts it there for good.
#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

namespace qxbar {

class frmBar;

class ButtonReorder {
  public:
    explicit ButtonReorder(frmBar* bar) : m_bar(bar) {}

    // A left press with Ctrl+Shift (and nothing else) held on button index, the pointer at
    // screen pixels (as every pointer below). Nothing shows yet: a press and release stays the
    // click it always was.
    void Arm(int index, QPoint pointer);
    // The pointer moved while the button is held. The drag starts once it has gone the
    // system's drag distance from the press on a button still shown pressed; leaving the bar
    // cancels it. True while the drag runs (the move is the drag's).
    bool Move(QPoint pointer);
    // The release: the button goes to the place under the pointer. True when the release was
    // the drag's (it is no click then).
    bool Release(QPoint pointer);
    // Escape or the bar's state changing under the drag: every button back in its place.
    void Cancel();
    bool Active() const { return m_active; }

  private:
    void start();
    void showOrder(int target, QPoint pointer);
    void restore();
    QPoint onBar(QPoint pointer) const { return pointer - m_barOrigin; }

    frmBar* m_bar;
    bool m_armed = false;
    bool m_active = false;
    int m_from = -1;
    QPoint m_press;              // on the bar
    QPoint m_barOrigin;          // where the bar stood on the screen at the press
    std::vector<QRect> m_places; // every button's place when the drag started; 0 stays
};

} // namespace qxbar
