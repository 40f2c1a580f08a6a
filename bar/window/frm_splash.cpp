// Painting the splash window shown while the configuration loads.
#include "window/frm_splash.h"

#include "platform/forms.h"

#include <QPainter>

namespace qxbar {

// Shows an icon and a red caption inside two bevelled frames on a grey window. Measures are
// written in twips and divided by the screen's twips per pixel where they are used. The
// constructor fixes the size and background once; paintEvent reads the scale again and draws the
// rest on each repaint.
frmSplash::frmSplash(const QIcon& icon)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_icon(icon) {
    const ScreenTwips s = Screen();
    const int tx = s.TwipsPerPixelX, ty = s.TwipsPerPixelY;
    setWindowTitle(QStringLiteral("Loading QX's Button Bar"));
    setWindowIcon(icon);
    setFixedSize(DesignWidth / tx, DesignHeight / ty);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
}

// Static, so the caption's place can be had without a window; at 15 twips a pixel it is (66, 18),
// 307 by 31.
QRect frmSplash::Label1Rect() {
    const ScreenTwips s = Screen();
    return QRect(990 / s.TwipsPerPixelX, 270 / s.TwipsPerPixelY, 4605 / s.TwipsPerPixelX,
                 465 / s.TwipsPerPixelY);
}

void frmSplash::paintEvent(QPaintEvent*) {
    const ScreenTwips s = Screen();
    const int tx = s.TwipsPerPixelX, ty = s.TwipsPerPixelY;
    QPainter p(this);
    m_icon.paint(&p, QRect(270 / tx, 270 / ty, 480 / tx, 480 / ty));
    // Label1: drawn here rather than by a label widget, so fonts load only when it paints.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(18);
    p.setFont(font);
    p.setPen(QColor(255, 0, 0));
    p.drawText(Label1Rect(), Qt::AlignLeft | Qt::AlignTop, Caption());
    // Takes twips and draws in pixels. The frames lie 60 and 180 twips in from each edge of the
    // 5880 by 1020 design, hence 5820 and 960, then 5700 and 840.
    auto line = [&](QColor color, int x1, int y1, int x2, int y2) {
        p.setPen(color);
        p.drawLine(x1 / tx, y1 / ty, x2 / tx, y2 / ty);
    };
    const QColor grey(128, 128, 128), white(255, 255, 255);
    // Outer sunken frame, then inner raised frame.
    line(grey, 60, 60, 60, 960);
    line(grey, 5820, 60, 60, 60);
    line(white, 5820, 960, 60, 960);
    line(white, 5820, 60, 5820, 960);
    line(white, 180, 180, 180, 840);
    line(white, 5700, 180, 180, 180);
    line(grey, 5700, 840, 180, 840);
    line(grey, 5700, 180, 5700, 840);
}

} // namespace qxbar
