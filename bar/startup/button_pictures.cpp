// Making a button's picture: picture files as they are, icons drawn on the blank face.
#include "startup/button_pictures.h"

#include "platform/icons.h"
#include "platform/safe_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

// The icon is compiled into the core library; a static library needs its
// resources pulled in by name, outside any namespace.
static void initPictureResources() {
    Q_INIT_RESOURCE(qxbar);
}

namespace qxbar {

namespace {

// A bare file name is looked for beside the program first, then as given;
// the current directory is never changed for it.
QString resolvePictureFile(const QString& file) {
    if (file.isEmpty() || file.contains(QLatin1Char('/')))
        return file;
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(file);
    return QFileInfo::exists(besideProgram) ? besideProgram : file;
}

} // namespace

QImage BlankButtonFace() {
    const int s = kButtonPictureSize;
    QImage face(s, s, QImage::Format_ARGB32);
    face.fill(QColor(192, 192, 192));
    const QRgb white = qRgb(255, 255, 255), dark = qRgb(128, 128, 128), black = qRgb(0, 0, 0);
    for (int i = 0; i < s; ++i) {
        // Outer ring: white top and left, black bottom and right.
        face.setPixel(i, 0, white);
        face.setPixel(0, i, white);
        face.setPixel(i, s - 1, black);
        face.setPixel(s - 1, i, black);
    }
    for (int i = 1; i < s - 1; ++i) {
        // Inner ring: white top and left, dark grey bottom and right.
        face.setPixel(i, 1, white);
        face.setPixel(1, i, white);
        face.setPixel(i, s - 2, dark);
        face.setPixel(s - 2, i, dark);
    }
    // The corners where light meets shadow belong to the shadow.
    face.setPixel(s - 1, 0, black);
    face.setPixel(0, s - 1, black);
    face.setPixel(s - 2, 1, dark);
    face.setPixel(1, s - 2, dark);
    return face;
}

std::int16_t LoadButtonPicture(QImage& target, const QString& file, int index) {
    const QString ending = file.right(4).toLower();
    const QString path = resolvePictureFile(file);

    if (ending == ".bmp" || ending == ".wmf" || ending == ".rle") {
        const QImage picture = LoadPictureFile(path);
        if (picture.isNull()) {
            target = BlankButtonFace();
            return 1;
        }
        target = picture;
        return 0;
    }
    if (ending == ".ico")
        index = 0;

    QImage surface = BlankButtonFace();
    QImage icon = ExtractIcon(path, index);
    if (icon.isNull() && ending == ".ico") {
        // An .ico that holds no icon may still be a picture.
        const QImage picture = LoadPictureFile(path);
        if (!picture.isNull()) {
            target = picture;
            return 0;
        }
        target = surface;
        return 1;
    }
    if (!icon.isNull()) {
        if (icon.size() != QSize(kButtonPictureSize, kButtonPictureSize))
            icon = icon.scaled(kButtonPictureSize, kButtonPictureSize, Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
        QPainter painter(&surface);
        painter.drawImage(0, 0, icon);
    }
    target = surface;
    return 0;
}

QImage ButtonZeroPicture(int buttonSize) {
    static const bool resourcesReady = (initPictureResources(), true);
    Q_UNUSED(resourcesReady);
    const int side = buttonSize == 16 ? 16 : kButtonPictureSize;
    // Pre-rendered copies spare start-up the vector renderer.
    static const QImage small(QStringLiteral(":/qxbar/qxbar-16.png"), "PNG");
    static const QImage large(QStringLiteral(":/qxbar/qxbar-32.png"), "PNG");
    if (const QImage& ready = side == 16 ? small : large; ready.width() == side)
        return ready;
    QByteArray svg;
    QFile resource(QStringLiteral(":/qxbar/qxbar.svg"));
    if (resource.open(QIODevice::ReadOnly))
        svg = resource.readAll();
    // Without the compiled-in copy: the installed one, then the one in the source tree.
    if (svg.isEmpty())
        ReadRegularFile(QStringLiteral(QXBAR_DATADIR "/qxbar.svg"), svg);
    if (svg.isEmpty())
        ReadRegularFile(QStringLiteral(QXBAR_SOURCE_SHARE "/qxbar.svg"), svg);
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return BlankButtonFace().scaled(side, side);
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return picture;
}

} // namespace qxbar
