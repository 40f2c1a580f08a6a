// Making a button's picture: picture files as they are, icons drawn on the blank face.
#include "buttonbar/button_pictures.h"

#include "buttonbar/frm_bar.h"
#include "model/settings.h"
#include "platform/pictures/icons.h"
#include "platform/pictures/png_reader.h"
#include "platform/system/program.h"
#include "platform/system/safe_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QResource>
#include <QScreen>

#include <algorithm>
#include <utility>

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

thread_local ButtonPictureMemo* t_memo = nullptr;

} // namespace

int PictureScale::DeviceSide() const {
    return std::clamp(qRound(ButtonSize * DevicePixelRatio), 1, kMaxIconSide);
}

PictureScale ButtonPictureScale(int buttonSize, const QWidget* widget) {
    qreal ratio = 1.0;
    if (widget)
        ratio = widget->devicePixelRatioF();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        ratio = screen->devicePixelRatio();
    return {buttonSize, ratio > 0 ? ratio : 1.0};
}

bool IsMadeFor(const QImage& picture, const PictureScale& scale) {
    const int side = scale.DeviceSide();
    return picture.size() == QSize(side, side) &&
           qFuzzyCompare(picture.devicePixelRatio(), scale.DevicePixelRatio);
}

QImage BlankButtonFace(const PictureScale& scale) {
    const int s = scale.DeviceSide();
    // Where the outer and the inner ring end, counted from either edge: the
    // stretched 32-pixel face, rounded to whole pixels, each ring at least one.
    const int outer = std::max(1, qRound(s / 32.0));
    const int inner = std::max(outer + 1, qRound(s * 2 / 32.0));
    QImage face(s, s, QImage::Format_ARGB32);
    face.setDevicePixelRatio(scale.DevicePixelRatio);
    face.fill(QColor(192, 192, 192));
    const QRgb white = qRgb(255, 255, 255), dark = qRgb(128, 128, 128), black = qRgb(0, 0, 0);
    auto fill = [&face](int left, int top, int right, int bottom, QRgb colour) {
        for (int y = std::max(top, 0); y < std::min(bottom, face.height()); ++y)
            for (int x = std::max(left, 0); x < std::min(right, face.width()); ++x)
                face.setPixel(x, y, colour);
    };
    // Each ring: light top and left first, then the shadow's bottom and right over
    // them, so the corners where light meets shadow belong to the shadow.
    const struct {
        int from, to;
        QRgb shadow;
    } rings[] = {{0, outer, black}, {outer, inner, dark}};
    for (const auto& ring : rings) {
        const int first = ring.from, last = s - ring.from; // the ring's square
        fill(first, ring.from, last, ring.to, white);
        fill(ring.from, first, ring.to, last, white);
        fill(first, s - ring.to, last, s - ring.from, ring.shadow);
        fill(s - ring.to, first, s - ring.from, last, ring.shadow);
    }
    return face;
}

std::int16_t LoadButtonPicture(QImage& target, const QString& file, int index,
                               const PictureScale& scale) {
    const QString ending = file.right(4).toLower();
    const QString path = resolvePictureFile(file);
    const int side = scale.DeviceSide();

    if (ending == ".bmp" || ending == ".wmf" || ending == ".rle") {
        // A metafile is drawn at the button's device size, but at a 32-pixel
        // button at its own size, as the Windows bar showed it.
        const bool drawnToFit = ending == ".wmf" && side != kButtonPictureSize;
        QImage picture = LoadPictureFile(path, drawnToFit ? QSize(side, side) : QSize());
        if (picture.isNull()) {
            target = BlankButtonFace(scale);
            return 1;
        }
        if (drawnToFit)
            picture.setDevicePixelRatio(scale.DevicePixelRatio);
        target = picture;
        return 0;
    }
    if (ending == ".ico")
        index = 0;

    QImage surface = BlankButtonFace(scale);
    QImage icon = ExtractIcon(path, index, side);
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
        if (icon.size() != QSize(side, side))
            icon = icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        icon.setDevicePixelRatio(scale.DevicePixelRatio);
        QPainter painter(&surface);
        painter.drawImage(0, 0, icon);
    }
    target = surface;
    return 0;
}

std::int16_t ButtonIconPicture(QImage& target, const ButtonIcon& icon, const PictureScale& scale) {
    if (icon.IconFile.isEmpty()) {
        target = BlankButtonFace(scale);
        return 0;
    }
    return LoadButtonPicture(target, icon.IconFile, icon.IconIndex, scale);
}

QImage ShippedPng(const QString& path) {
    const QResource resource(path);
    return resource.isValid() ? ReadPng(resource.uncompressedData()) : ReadPngFile(path);
}

QImage ButtonZeroPicture(const PictureScale& scale) {
    static const bool resourcesReady = (initPictureResources(), true);
    Q_UNUSED(resourcesReady);
    const int side = scale.DeviceSide();
    // Pre-rendered copies spare start-up the vector renderer.
    static const QImage ready[] = {ShippedPng(QStringLiteral(":/qxbar/qxbar-16.png")),
                                   ShippedPng(QStringLiteral(":/qxbar/qxbar-32.png")),
                                   ShippedPng(QStringLiteral(":/qxbar/qxbar-48.png"))};
    for (QImage picture : ready)
        if (picture.width() == side && picture.height() == side) {
            picture.setDevicePixelRatio(scale.DevicePixelRatio);
            return picture;
        }
    QByteArray svg;
    QFile resource(QStringLiteral(":/qxbar/qxbar.svg"));
    if (resource.open(QIODevice::ReadOnly))
        svg = resource.readAll();
    // Without the compiled-in copy: the shipped one beside the program.
    if (svg.isEmpty())
        ReadRegularFile(SharedDataDirectory() + QStringLiteral("/qxbar.svg"), svg);
    // Through the image plugin: the vector renderer's library loads only when a size needs it.
    QBuffer buffer(&svg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    reader.setAutoDetectImageFormat(false);
    reader.setScaledSize(QSize(side, side));
    QImage picture = reader.read();
    if (picture.isNull())
        return BlankButtonFace(scale);
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    picture.setDevicePixelRatio(scale.DevicePixelRatio);
    return picture;
}

std::int16_t MakeButtonPicture(int b, const PictureScale& scale, QImage& picture) {
    const Settings& c = config();
    const ButtonIcon icon =
        b >= 0 && b < int(c.ButtonIcons.size()) ? c.ButtonIcons[std::size_t(b)] : ButtonIcon{};
    ButtonPictureMemo* memo = t_memo;
    const QString key = memo ? icon.IconFile + QChar(0) + QString::number(icon.IconIndex) +
                                   QChar(0) + QString::number(scale.ButtonSize) + QChar(0) +
                                   QString::number(scale.DevicePixelRatio)
                             : QString();
    if (const ButtonPictureMemo::Made* made = memo ? memo->find(key) : nullptr) {
        picture = made->picture;
        return made->result;
    }
    const std::int16_t result = ButtonIconPicture(picture, icon, scale);
    if (memo)
        memo->keep(key, {picture, result});
    return result;
}

std::int16_t ShowButtonPicture(int b) {
    frmBar* w = BarWindow();
    ImageControl* face = w && b >= 1 ? w->ShownFace(b) : nullptr;
    if (!face)
        return 0;
    QImage picture;
    const std::int16_t result =
        MakeButtonPicture(b, ButtonPictureScale(config().ButtonSize, w), picture);
    face->setPicture(picture);
    return result;
}

QImage ChevronPicture(const PictureScale& scale, bool vertical) {
    QImage picture = BlankButtonFace(scale);
    // The painter counts in the picture's logical pixels, not its device pixels.
    const qreal side = picture.width() / picture.devicePixelRatio();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Two arrowheads across the middle third, pointing right, with room for the rim between
    // them even on the smallest button.
    const qreal stroke = std::max<qreal>(1.5, side / 12);
    const qreal rim = std::max<qreal>(1.5, side / 24);
    const qreal arm = side * 0.15, mid = side / 2;
    const qreal gap = std::max(side * 0.22, stroke + 2 * rim + 1);
    QPainterPath path;
    for (const qreal tip : {mid - gap / 2 + arm / 2, mid + gap / 2 + arm / 2}) {
        path.moveTo(tip - arm, mid - arm * 1.6);
        path.lineTo(tip, mid);
        path.lineTo(tip - arm, mid + arm * 1.6);
    }
    if (vertical) {
        QTransform down;
        down.translate(side, 0);
        down.rotate(90);
        path = down.map(path);
    }
    p.setPen(QPen(Qt::white, stroke + 2 * rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    return picture;
}

ButtonPictureMemo::ButtonPictureMemo() : m_outer(std::exchange(t_memo, this)) {}

ButtonPictureMemo::~ButtonPictureMemo() {
    t_memo = m_outer;
}

const ButtonPictureMemo::Made* ButtonPictureMemo::find(const QString& key) const {
    const auto it = m_made.constFind(key);
    return it == m_made.constEnd() ? nullptr : &*it;
}

void ButtonPictureMemo::keep(const QString& key, Made made) {
    m_made.insert(key, std::move(made));
}

} // namespace qxbar
