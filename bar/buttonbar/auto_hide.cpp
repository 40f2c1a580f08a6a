// Auto-hide of a docked bar: the strip it leaves, and when it hides and comes back.
#include "buttonbar/auto_hide.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace qxbar {

int HiddenStripPixels(double devicePixelRatio) {
    if (!(devicePixelRatio > 0))
        devicePixelRatio = 1;
    return std::max(1, int(std::floor(kHiddenStripDevicePixels / devicePixelRatio)));
}

bool LocationHides(int location) {
    return location >= 1 && location <= 4;
}

QRect HiddenStrip(int location, const QRect& shown, int strip) {
    const int side = std::max(1, strip);
    switch (location) {
    case 1: // Top
        return {shown.left(), shown.top(), shown.width(), std::min(side, shown.height())};
    case 2: { // Right
        const int width = std::min(side, shown.width());
        return {shown.right() + 1 - width, shown.top(), width, shown.height()};
    }
    case 3: { // Bottom
        const int height = std::min(side, shown.height());
        return {shown.left(), shown.bottom() + 1 - height, shown.width(), height};
    }
    case 4: // Left
        return {shown.left(), shown.top(), std::min(side, shown.width()), shown.height()};
    default:
        return shown;
    }
}

AutoHide::AutoHide(QWidget* bar) : QObject(bar), m_bar(bar) {
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &AutoHide::timeUp);
    bar->installEventFilter(this);
}

void AutoHide::Configure(bool enabled, int delayMilliseconds) {
    m_enabled = enabled;
    m_timer->setInterval(std::max(0, delayMilliseconds));
    if (!enabled) {
        m_timer->stop();
        setHidden(false);
        return;
    }
    hideLater();
}

void AutoHide::SetShownGeometry(int location, const QRect& shown) {
    m_shown = shown;
    m_location = location;
    if (!LocationHides(location))
        m_hidden = false; // moved off the edges: the next placement shows it whole
}

QRect AutoHide::Placement() const {
    if (!m_hidden)
        return m_shown;
    return HiddenStrip(m_location, m_shown, HiddenStripPixels(m_bar->devicePixelRatioF()));
}

void AutoHide::Reveal() {
    if (!m_enabled)
        return;
    m_keyReveal = true;
    setHidden(false);
    hideLater();
}

void AutoHide::hideLater() {
    if (m_enabled && LocationHides(m_location))
        m_timer->start();
}

// Checked when the delay is over rather than tracked, so that a leave the bar never saw
// (a pointer grab, a window mapped over it) cannot keep it hidden or shown.
void AutoHide::timeUp() {
    if (!m_enabled || !LocationHides(m_location) || m_hidden || !m_bar->isVisible())
        return;
    // A menu of the bar or a held button has the pointer: asked again when the delay is over.
    if (QApplication::activePopupWidget() || QApplication::mouseButtons() != Qt::NoButton) {
        m_timer->start();
        return;
    }
    // Still on the bar, or typed into after a key brought it: the leave or the loss of the
    // keyboard starts the delay again.
    if (m_dragOver || m_shown.contains(QCursor::pos()) || (m_keyReveal && m_bar->isActiveWindow()))
        return;
    m_keyReveal = false;
    setHidden(true);
}

void AutoHide::setHidden(bool hidden) {
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    emit placementChanged();
}

bool AutoHide::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_bar || !m_enabled)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        m_timer->stop();
        m_keyReveal = false;
        setHidden(false);
        break;
    case QEvent::DragEnter:
        // Files can still be dropped on a hidden bar: the drag over its strip brings it back.
        m_timer->stop();
        m_dragOver = true;
        setHidden(false);
        break;
    case QEvent::DragLeave:
    case QEvent::Drop:
        m_dragOver = false;
        hideLater();
        break;
    case QEvent::Leave:
    case QEvent::Show:
    case QEvent::WindowDeactivate:
        hideLater();
        break;
    default:
        break;
    }
    return false;
}

} // namespace qxbar
