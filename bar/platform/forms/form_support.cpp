// Form run-time habits over Qt widgets: tags, DoEvents, the screen in twips, the image control.
#include "platform/forms/form_support.h"

#include "platform/forms/key_codes.h"
#include "platform/x11/screens.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVariant>
#include <algorithm>

namespace qxbar {

// Keeps tags in a dynamic Qt property, pumps the event queue on request, converts the bar's screen
// area from pixels to twips, and paints a picture control. Both tag functions use the same
// property name, so any QObject can carry a tag; a null object reads as an empty tag and ignores a
// write. The control's setters store state and schedule a repaint, and paintEvent() layers
// picture, border and mark in that order. Mouse events leave it as signals carrying Windows button
// and shift values.
QString Tag(const QObject* object) {
    return object ? object->property("qxbarTag").toString() : QString();
}

void SetTag(QObject* object, const QString& tag) {
    if (object)
        object->setProperty("qxbarTag", tag);
}

// User input and timers run too, so the calling handler can be entered again before this returns.
void DoEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

ScreenTwips Screen() {
    ScreenTwips s;
    const BarScreen bar = CurrentBarScreen();
    // Without a screen the defaults stand: 15 twips per pixel and an empty area.
    if (!bar.Screen)
        return s;
    // Rounded to whole twips and never below 1: 120 dpi gives 12, 144 gives 10, and 100 gives 14
    // from 14.4.
    auto perPixel = [](qreal dpi) { return dpi > 0 ? std::max(1, int(1440.0 / dpi + 0.5)) : 15; };
    s.TwipsPerPixelX = perPixel(bar.Screen->logicalDotsPerInchX());
    s.TwipsPerPixelY = perPixel(bar.Screen->logicalDotsPerInchY());
    // Multiplied by the rounded factor, so dividing by it returns the exact pixels: 1920 * 15 =
    // 28800.
    s.Width = bar.Area.width() * s.TwipsPerPixelX;
    s.Height = bar.Area.height() * s.TwipsPerPixelY;
    s.Left = bar.Area.x() * s.TwipsPerPixelX;
    s.Top = bar.Area.y() * s.TwipsPerPixelY;
    return s;
}

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageControl::setPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

void ImageControl::setBorder(bool single) {
    if (m_border == single)
        return;
    m_border = single;
    update();
}

void ImageControl::setMark(MarkEdge edge) {
    if (m_mark == edge)
        return;
    m_mark = edge;
    update();
}

// A third of the edge long, an eighth of the button thick (at least 4 pixels, so the light
// middle shows between the dark rims), one pixel in from the edge.
static QRectF markRect(MarkEdge edge, const QRect& r) {
    // On a 48 by 48 button the mark is 16 long and 6 thick, and a bottom mark starts at y = 48 - 1
    // - 6 = 41.
    const qreal side = qMin(r.width(), r.height());
    const qreal length = qMax<qreal>(6, side / 3), thick = qMax<qreal>(4, side / 8);
    const qreal cx = r.width() / 2.0, cy = r.height() / 2.0;
    switch (edge) {
    case MarkEdge::Top:
        return QRectF(cx - length / 2, 1, length, thick);
    case MarkEdge::Bottom:
        return QRectF(cx - length / 2, r.height() - 1 - thick, length, thick);
    case MarkEdge::Left:
        return QRectF(1, cy - length / 2, thick, length);
    case MarkEdge::Right:
        return QRectF(r.width() - 1 - thick, cy - length / 2, thick, length);
    case MarkEdge::None:
        break;
    }
    return QRectF();
}

void ImageControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal ratio = devicePixelRatioF();
    if (m_picture.isNull()) {
        p.fillRect(rect(), QColor(192, 192, 192));
    } else if (m_picture.size() == (QSizeF(size()) * ratio).toSize()) {
        if (qFuzzyCompare(m_picture.devicePixelRatio(), ratio)) {
            p.drawImage(QPointF(0, 0), m_picture);
        } else {
            // Drawn at a point, an image takes its size from its own pixel ratio: 48 pixels at 1.5
            // cover 32 units. The ratio is set on a copy, leaving m_picture as it was given.
            QImage exact = m_picture;
            exact.setDevicePixelRatio(ratio);
            p.drawImage(QPointF(0, 0), exact);
        }
    } else {
        p.drawImage(rect(), m_picture);
    }
    if (m_border) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (m_mark != MarkEdge::None) {
        // Half a pixel inwards, so the one-pixel antialiased rim falls on whole pixels.
        const QRectF mark = markRect(m_mark, rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(16, 16, 16), 1));
        p.setBrush(QColor(250, 250, 250));
        const qreal radius = qMin(mark.width(), mark.height()) / 2;
        p.drawRoundedRect(mark, radius, radius);
    }
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
    emit mouseDown(MouseButtonValue(event->button()), ShiftValue(event->modifiers()),
                   event->position().toPoint().x(), event->position().toPoint().y());
}

// Qt sends the release to the control that took the press, so x and y may lie outside it.
void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseUp(MouseButtonValue(event->button()), ShiftValue(event->modifiers()),
                 event->position().toPoint().x(), event->position().toPoint().y());
}

// A double click's second press is no MouseDown: the control sees one press.
void ImageControl::mouseDoubleClickEvent(QMouseEvent*) {}

} // namespace qxbar
