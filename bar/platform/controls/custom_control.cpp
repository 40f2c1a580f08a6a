// The control window a form places: Qt events turned into the messages a control library expects.
#include "platform/controls/ccontrol_host_state.h"

#include "platform/controls/ccontrol_resources.h"
#include "platform/forms/key_codes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace qxbar {

static const CCPropertyInfo* valueProperty(const CCControl* control);

CustomControl::CustomControl(const QString& className, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    CustomControlHost& host = CustomControlHost::instance();
    const CCModel* model = host.loadClass(className);
    if (!model)
        return;
    m_control = host.createControl(this, model);
    if (!m_control)
        return;
    setFocusPolicy(model->flags & CC_MODEL_FOCUS ? Qt::StrongFocus : Qt::NoFocus);
    if (const CCPropertyInfo* info = valueProperty(m_control))
        setValue(static_cast<int16_t>(info->defaultValue));
    sendMessage(WM_CREATE, 0, 0);
}

CustomControl::~CustomControl() {
    if (!m_control)
        return;
    sendMessage(WM_DESTROY, 0, 0);
    CustomControlHost::instance().destroyControl(m_control);
}

bool CustomControl::isLoaded() const {
    return m_control && m_control->model;
}

const CCModel* CustomControl::model() const {
    return m_control ? m_control->model : nullptr;
}

// The property the model describes as "Value", kept as an integer in the private data.
static const CCPropertyInfo* valueProperty(const CCControl* control) {
    if (!control || !control->model || !control->model->properties)
        return nullptr;
    for (const CCPropertyEntry* entry = control->model->properties; entry->standard || entry->info;
         ++entry) {
        const CCPropertyInfo* info = entry->info;
        if (info && info->name && qstricmp(info->name, "Value") == 0 &&
            (info->flags & CC_PROP_TYPE_MASK) == CC_PROP_TYPE_INTEGER &&
            size_t{info->dataOffset} + sizeof(int16_t) <= control->data.size())
            return info;
    }
    return nullptr;
}

int16_t CustomControl::value() const {
    const CCPropertyInfo* info = valueProperty(m_control);
    if (!info)
        return 0;
    int16_t value = 0;
    std::memcpy(&value, m_control->data.data() + info->dataOffset, sizeof value);
    return value;
}

void CustomControl::setValue(int16_t value) {
    if (const CCPropertyInfo* info = valueProperty(m_control))
        std::memcpy(m_control->data.data() + info->dataOffset, &value, sizeof value);
}

int32_t CustomControl::sendMessage(uint16_t message, uint16_t wordParam, int32_t longParam) {
    return CustomControlHost::instance().send(m_control, message, wordParam, longParam);
}

void CustomControl::paintInto(QPainter& painter) {
    if (!isLoaded())
        return;
    CustomControlHost& host = CustomControlHost::instance();
    const CCHDC dc = host.createPainterContext(&painter);
    sendMessage(WM_PAINT, dc, 0);
    host.releaseContextsOf(&painter);
}

void CustomControl::eventFired(int, const QString&) {}

void CustomControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!isLoaded()) {
        painter.fillRect(rect(), palette().button());
        return;
    }
    m_paintPainter = &painter;
    sendMessage(WM_PAINT, 0, 0);
    m_paintPainter = nullptr;
    // A context the control did not end must not outlive this painter.
    CustomControlHost::instance().releaseContextsOf(&painter);
    if (hasFocus())
        paintFocusMark(painter);
}

// The control paints its whole face and knows nothing of the focus, so the host marks it: a
// dotted rectangle inside the edge, in black and white dashes so it shows on any face.
void CustomControl::paintFocusMark(QPainter& painter) {
    const QRect mark = rect().adjusted(2, 2, -3, -3);
    if (mark.width() < 2 || mark.height() < 2)
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(mark);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(mark);
}

void CustomControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sendMessage(WM_SIZE, 0, makeLong(width(), height()));
    const CCModel* m = model();
    if (m && (m->classStyle & (CC_CS_HREDRAW | CC_CS_VREDRAW)))
        update();
}

void CustomControl::sendMouse(uint16_t message, QMouseEvent* event) {
    uint16_t keys = 0;
    if (event->buttons() & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        keys |= MK_CONTROL;
    const QPoint at = event->position().toPoint();
    sendMessage(message, keys, makeLong(clamp16(at.x()), clamp16(at.y())));
}

void CustomControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_leftDown = true;
        sendMouse(WM_LBUTTONDOWN, event);
    } else if (event->button() == Qt::RightButton) {
        sendMouse(WM_RBUTTONDOWN, event);
    }
}

void CustomControl::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers the second press of a double click as a press and then this event, Windows
    // as one message; when the press already went out it stands for the double click.
    if (event->button() != Qt::LeftButton || m_leftDown)
        return;
    // Windows sends a double click only to classes that ask for it, else a second press.
    const CCModel* m = model();
    m_leftDown = true;
    sendMouse(m && (m->classStyle & CC_CS_DBLCLKS) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, event);
}

void CustomControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_leftDown = false;
        sendMouse(WM_LBUTTONUP, event);
    } else if (event->button() == Qt::RightButton) {
        sendMouse(WM_RBUTTONUP, event);
    }
}

void CustomControl::mouseMoveEvent(QMouseEvent* event) {
    sendMouse(WM_MOUSEMOVE, event);
}

// A control that vanishes under a held button never sees the release; end the press so
// its auto-repeat stops.
void CustomControl::releaseLeftButton() {
    if (!m_leftDown)
        return;
    m_leftDown = false;
    sendMessage(WM_LBUTTONUP, 0, 0);
}

void CustomControl::hideEvent(QHideEvent* event) {
    releaseLeftButton();
    QWidget::hideEvent(event);
}

void CustomControl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        releaseLeftButton();
    QWidget::changeEvent(event);
}

bool CustomControl::sendKey(uint16_t message, QKeyEvent* event, uint32_t flags) {
    const auto key = static_cast<uint16_t>(VirtualKeyCode(event->key()));
    if (!key || !isLoaded())
        return false;
    // X key codes are the PC scan codes plus 8 for the keys a control cares about.
    const uint32_t scan = (event->nativeScanCode() >= 8 ? event->nativeScanCode() - 8 : 0) & 0xFF;
    event->accept();
    m_keyEvent = event;
    sendMessage(message, key, static_cast<int32_t>(1u | (scan << 16) | flags));
    m_keyEvent = nullptr;
    return true;
}

void CustomControl::keyPressEvent(QKeyEvent* event) {
    if (!sendKey(WM_KEYDOWN, event, event->isAutoRepeat() ? CC_KEY_WAS_DOWN : 0))
        QWidget::keyPressEvent(event);
}

void CustomControl::keyReleaseEvent(QKeyEvent* event) {
    // Windows sends no key up between typematic repeats.
    if (event->isAutoRepeat())
        return;
    if (!sendKey(WM_KEYUP, event, CC_KEY_WAS_DOWN | CC_KEY_RELEASING))
        QWidget::keyReleaseEvent(event);
}

void CustomControl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    sendMessage(WM_SETFOCUS, 0, 0);
    update(); // the focus mark
}

void CustomControl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    sendMessage(WM_KILLFOCUS, 0, 0);
    update();
}

} // namespace qxbar
