// Moving a button along the bar with Ctrl+Shift held.
#include "buttonbar/button_reorder.h"

#include "buttonbar/button_input.h"
#include "buttonbar/dialog_hooks.h"
#include "buttonbar/frm_bar.h"
#include "model/input_mapping.h"

#include <QApplication>
#include <QTimer>

namespace qxbar {

void ButtonReorder::Arm(int index, QPoint pointer) {
    Cancel();
    m_armed = index >= 1 && index < bar().ButtonsShown;
    m_from = index;
    // Asked of the server once: Qt's idea of the bar's place can be stale (see ScreenPosition).
    m_barOrigin = m_bar->ScreenPosition();
    m_press = onBar(pointer);
}

bool ButtonReorder::Move(QPoint screenPointer) {
    const QPoint pointer = onBar(screenPointer);
    if (!m_active) {
        if (!m_armed || (pointer - m_press).manhattanLength() < QApplication::startDragDistance())
            return false;
        m_armed = false;
        // The press may have opened the menu instead, or another button may be held: no drag
        // then. A bar of button 0 and one more has nothing to reorder.
        if (bar().PressedButton != m_bar->ButtonAtPlace(m_from) || bar().ButtonsShown < 3)
            return false;
        start();
    }
    if (!m_bar->rect().contains(pointer))
        Cancel();
    else
        showOrder(ReorderTarget(pointer, m_places, int(m_places.size())), pointer);
    return true;
}

void ButtonReorder::start() {
    m_active = true;
    // The held button is no longer a click in the making.
    bar().PressedButton = -1;
    m_bar->Timer1()->stop();
    m_places.clear();
    for (int i = 0; i < bar().ButtonsShown; ++i)
        if (ImageControl* img = m_bar->imgButton(i)) {
            img->setBorder(false);
            m_places.push_back(img->geometry());
        }
    if (ImageControl* img = m_bar->imgButton(m_from))
        img->raise();
}

// The buttons in the order a release now would leave them; the dragged one under the pointer,
// kept within the bar's buttons.
void ButtonReorder::showOrder(int target, QPoint pointer) {
    if (target < 1)
        return;
    const int count = int(m_places.size());
    for (int i = 1; i < count; ++i) {
        if (i == m_from)
            continue;
        int place = i;
        if (m_from < target && i > m_from && i <= target)
            place = i - 1;
        else if (m_from > target && i >= target && i < m_from)
            place = i + 1;
        if (ImageControl* img = m_bar->imgButton(i))
            img->move(m_places[std::size_t(place)].topLeft());
    }
    ImageControl* dragged = m_bar->imgButton(m_from);
    if (!dragged)
        return;
    const QRect first = m_places[1], last = m_places.back();
    QPoint at = m_places[std::size_t(m_from)].topLeft() + (pointer - m_press);
    at.setX(std::clamp(at.x(), std::min(first.x(), last.x()), std::max(first.x(), last.x())));
    at.setY(std::clamp(at.y(), std::min(first.y(), last.y()), std::max(first.y(), last.y())));
    dragged->move(at);
}

void ButtonReorder::restore() {
    for (std::size_t i = 1; i < m_places.size(); ++i)
        if (ImageControl* img = m_bar->imgButton(int(i)))
            img->move(m_places[i].topLeft());
}

bool ButtonReorder::Release(QPoint screenPointer) {
    const QPoint pointer = onBar(screenPointer);
    m_armed = false;
    if (!m_active)
        return false;
    const int target = ReorderTarget(pointer, m_places, int(m_places.size()));
    const int from = m_from;
    restore();
    m_active = false;
    m_places.clear();
    if (target < 1 || target == from)
        return true;
    // Places, not buttons: the wheel may show a later run of buttons.
    const int button = m_bar->ButtonAtPlace(from);
    if (const QString why = MoveButtonOnBar(button, m_bar->ButtonAtPlace(target)); !why.isEmpty())
        m_bar->Input()->ReportProblem(QStringLiteral("moving button %1").arg(button), why,
                                      m_bar->NoticeAnchor(button));
    return true;
}

void ButtonReorder::Cancel() {
    m_armed = false;
    if (!m_active)
        return;
    restore();
    m_active = false;
    m_places.clear();
}

} // namespace qxbar
