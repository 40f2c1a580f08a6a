// The About window's four animation frames, drawn in code.
#include "dialogs/about_frames.h"

#include <QPainter>
#include <QPainterPath>

namespace qxbar {

QList<QRgb> SixteenColours() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

namespace {

// A raised grey button (the bar's own look) with a yellow face on it.
void drawFace(QPainter& p, int frame) {
    p.fillRect(0, 0, 32, 32, QColor(192, 192, 192));
    p.setPen(Qt::white);
    p.drawLine(0, 0, 31, 0);
    p.drawLine(0, 0, 0, 31);
    p.setPen(QColor(128, 128, 128));
    p.drawLine(1, 31, 31, 31);
    p.drawLine(31, 1, 31, 31);

    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 0));
    p.drawEllipse(4, 4, 23, 23);

    // Eyes: both open; in the last frame the right one winks.
    p.setBrush(Qt::black);
    p.drawRect(11, 11, 2, 3 - (frame == 0 ? 1 : 0));
    if (frame == 3)
        p.drawLine(18, 13, 21, 13);
    else
        p.drawRect(18, 11, 2, 3 - (frame == 0 ? 1 : 0));

    // Mouth: flat, a smile, a broad smile, an open grin.
    p.setBrush(Qt::NoBrush);
    switch (frame) {
    case 0:
        p.drawLine(12, 21, 19, 21);
        break;
    case 1:
        p.drawArc(11, 15, 10, 7, 200 * 16, 140 * 16);
        break;
    case 2:
        p.drawArc(9, 12, 14, 10, 190 * 16, 160 * 16);
        break;
    default: {
        QPainterPath grin;
        grin.moveTo(9, 18);
        grin.quadTo(16, 28, 23, 18);
        grin.closeSubpath();
        p.setBrush(QColor(128, 0, 0));
        p.drawPath(grin);
        p.fillRect(12, 19, 8, 2, Qt::white);
        break;
    }
    }
}

} // namespace

QImage AboutFrame(int index) {
    QImage canvas(32, 32, QImage::Format_RGB32);
    QPainter painter(&canvas);
    drawFace(painter, std::clamp(index, 0, 3));
    painter.end();
    // No dithering: every pixel takes the nearest of the 16 colours.
    return canvas.convertToFormat(QImage::Format_Indexed8, SixteenColours(),
                                  Qt::ThresholdDither | Qt::AvoidDither);
}

} // namespace qxbar
