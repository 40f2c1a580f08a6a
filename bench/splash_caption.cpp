// Not a benchmark: renders the splash caption pictures the program ships, at 96 and 192 dpi.
//   QT_QPA_PLATFORM=offscreen splash_caption share/qxbar
#include "buttonbar/frm_splash.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

// Paints the splash caption twice, at pixel ratios 1 and 2, on a transparent ground and saves each
// as a PNG in the directory given. QImage creates no directories, so it must exist already. The
// exit status is 2 for wrong arguments and 1 at the first failed save.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: splash_caption DIRECTORY\n");
        return 2;
    }
    const QRect label = qxbar::frmSplash::Label1Rect();
    for (int ratio : {1, 2}) {
        QImage image(label.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        // Keeps the painter in label units, so one rectangle fits both sizes.
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        qxbar::frmSplash::PaintCaption(p, QRect(QPoint(0, 0), label.size()));
        p.end();
        const QString name = QStringLiteral("%1/splash-caption%2.png")
                                 .arg(QString::fromLocal8Bit(argv[1]),
                                      ratio == 1 ? QString() : QStringLiteral("@2x"));
        if (!image.save(name)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
