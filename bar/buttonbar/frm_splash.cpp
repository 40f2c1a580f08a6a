// Painting the splash window shown while the configuration loads.
#include "buttonbar/frm_splash.h"

#include "buttonbar/button_pictures.h"
#include "platform/forms/form_support.h"
#include "platform/x11/device_scale.h"
#include "platform/x11/picture_window.h"
#include "platform/x11/screens.h"

#include <QPainter>
#include <QScreen>

namespace qxbar {

namespace {

// Shared by both ways the splash reaches the screen, the widget's palette and the fill in Picture,
// so they show the same background.
const QColor kPanel(192, 192, 192);

// Drawn at 96 and 192 dpi from PaintCaption (bench/splash_caption.cpp): a picture needs no
// font, and fonts would cost the start more than the whole splash.
QImage shippedCaption(qreal devicePixelRatio) {
    // A ratio of exactly 1.5 still takes the small picture; only above that is the @2x one read.
    return ShippedPng(devicePixelRatio > 1.5 ? QStringLiteral(":/qxbar/splash-caption@2x.png")
                                             : QStringLiteral(":/qxbar/splash-caption.png"));
}

} // namespace

frmSplash::frmSplash(const QIcon& icon)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_icon(icon) {
    const ScreenTwips s = Screen();
    const int tx = s.TwipsPerPixelX, ty = s.TwipsPerPixelY;
    setWindowTitle(Caption());
    setWindowIcon(icon);
    // The design is measured in twips and divided down to pixels: at 15 twips per pixel, x = 5820
    // becomes 388.
    setFixedSize(DesignWidth / tx, DesignHeight / ty);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPanel);
    setPalette(pal);
}

frmSplash::~frmSplash() = default;

// At 15 twips per pixel this gives x 66, y 18, width 307 and height 31. The caption picture is
// scaled to fill it.
QRect frmSplash::Label1Rect() {
    const ScreenTwips s = Screen();
    return QRect(990 / s.TwipsPerPixelX, 270 / s.TwipsPerPixelY, 4605 / s.TwipsPerPixelX,
                 465 / s.TwipsPerPixelY);
}

// paintDesign draws the shipped pictures instead of calling this, so a new font, colour or text
// here shows only once those pictures are drawn again.
void frmSplash::PaintCaption(QPainter& p, const QRect& rect) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(18);
    p.setFont(font);
    p.setPen(QColor(255, 0, 0));
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop, Caption());
}

// Paints everything but the background, which each caller must have filled before.
void frmSplash::paintDesign(QPainter& p) const {
    const ScreenTwips s = Screen();
    const int tx = s.TwipsPerPixelX, ty = s.TwipsPerPixelY;
    m_icon.paint(&p, QRect(270 / tx, 270 / ty, 480 / tx, 480 / ty));
    // The caption picture may not match the device's pixels, as at a ratio of 1.25, and is then
    // resampled smoothly.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(Label1Rect(), shippedCaption(p.device()->devicePixelRatioF()));
    // Takes twips, like the rest of the design; the division drops any fraction of a pixel.
    auto line = [&](QColor color, int x1, int y1, int x2, int y2) {
        p.setPen(color);
        p.drawLine(x1 / tx, y1 / ty, x2 / tx, y2 / ty);
    };
    // Grey on the top and left with white opposite looks sunken; the inner frame swaps them to
    // look raised. Where lines meet, the later one colours the corner.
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

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintDesign(p);
}

QImage frmSplash::Picture(qreal devicePixelRatio) const {
    QImage image(size() * devicePixelRatio, QImage::Format_RGB32);
    // Set before the painter opens, so that paintDesign keeps its logical coordinates and picks
    // the caption for this ratio. At 2 the image has twice the pixels each way.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(kPanel);
    QPainter p(&image);
    paintDesign(p);
    return image;
}

// Tries a native window holding a finished picture first, which needs no paint event. Without a
// screen, or when that window can't be made, the widget itself is shown and paintEvent draws it.
void frmSplash::ShowNow() {
    QScreen* screen = CurrentBarScreen().Screen;
    if (!isVisible() && !m_native && screen) {
        const QRect native = NativePixels(geometry(), screen);
        m_native = PictureWindow::Show(native, Picture(screen->devicePixelRatio()), Caption());
        if (m_native)
            return;
    }
    show();
}

// Undoes either way of showing; the one not in use is left unchanged.
void frmSplash::HideNow() {
    m_native.reset();
    hide();
}

// Also 0 while the splash shows as the plain widget.
uint32_t frmSplash::NativeWindow() const {
    return m_native ? m_native->Id() : 0;
}

} // namespace qxbar
