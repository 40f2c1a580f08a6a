// Loading a picture from whatever a button's Icon= names: icon files, programs, images, themes.
#include "platform/pictures/icons.h"

#include "platform/pictures/png_reader.h"

#include <glib.h>

#include "platform/pictures/bitmap_header.h"
#include "platform/pictures/ico_reader.h"
#include "platform/pictures/ne_reader.h"
#include "platform/pictures/pe_reader.h"
#include "platform/pictures/wmf_reader.h"
#include "platform/system/safe_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace qxbar {

namespace {

// A desktop entry may name another; stop before a loop of them recurses.
constexpr int kMaxIconHops = 4;

Bytes asBytes(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

QString lowerSuffix(const QString& file) {
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? file.mid(dot + 1).toLower() : QString();
}

// Endings that name a file, never an icon theme name.
bool isFileKindEnding(const QString& suffix) {
    static const QStringList kinds = {"exe", "dll",     "ico", "icl", "cur",  "bmp", "dib", "rle",
                                      "wmf", "emf",     "png", "svg", "svgz", "xpm", "jpg", "jpeg",
                                      "gif", "desktop", "txt", "ini", "com",  "bat", "pif", "cpl",
                                      "drv", "scr",     "ocx", "vbx", "fon",  "mod", "sh"};
    return kinds.contains(suffix);
}

bool isBareIconName(const QString& file) {
    if (file.isEmpty() || file.contains(QLatin1Char('/')) || file == "." || file == "..")
        return false;
    if (isFileKindEnding(lowerSuffix(file)))
        return false;
    return !QFileInfo::exists(file);
}

struct ImageRequest {
    QByteArray forcedFormat;          // empty: decided by the content
    QList<QByteArray> allowedFormats; // empty: any Qt reads
    int maxSide = kMaxPictureSide;    // larger raster images are refused
    QSize vectorSize; // vector images are drawn to fit this; invalid: their own size
    int shrinkTo = 0; // raster images larger than this are scaled down to fit
};

// The format of the common kinds by their first bytes. Left to Qt, a guess from the content
// loads and asks every image plugin in turn, which costs a start milliseconds.
QByteArray sniffFormat(const QByteArray& data) {
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (data.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (data.startsWith("BM"))
        return "bmp";
    if (data.startsWith("/* XPM */"))
        return "xpm";
    return {};
}

// PNG, the common case, straight through libpng; the checks are those below.
QImage decodePng(const QByteArray& data, const ImageRequest& request) {
    QImage img = ReadPng(data);
    if (img.isNull() || img.width() > request.maxSide || img.height() > request.maxSide)
        return {};
    if (request.shrinkTo > 0 && (img.width() > request.shrinkTo || img.height() > request.shrinkTo))
        img = img.scaled(img.size()
                             .scaled(request.shrinkTo, request.shrinkTo, Qt::KeepAspectRatio)
                             .expandedTo(QSize(1, 1)),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}

QImage decodeImage(const QByteArray& data, const ImageRequest& request) {
    if ((request.forcedFormat.isEmpty() || request.forcedFormat == "png") &&
        (request.allowedFormats.isEmpty() || request.allowedFormats.contains("png")) &&
        sniffFormat(data) == "png")
        return decodePng(data, request);
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    const QByteArray format =
        request.forcedFormat.isEmpty() ? sniffFormat(data) : request.forcedFormat;
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    // A format known from the first bytes needs no plugin asked whether it reads it: that
    // question loads every image plugin (and their libraries) before the built-in reader.
    reader.setAutoDetectImageFormat(!request.forcedFormat.isEmpty() || format.isEmpty());
    const QByteArray readFormat = reader.format().toLower();
    if (readFormat.isEmpty() ||
        (!request.allowedFormats.isEmpty() && !request.allowedFormats.contains(readFormat)))
        return {};
    const bool vector = readFormat == "svg" || readFormat == "svgz";
    const QSize size = reader.size();
    if (vector) {
        QSize target =
            size.isValid() && !size.isEmpty() ? size : QSize(kDesignIconSide, kDesignIconSide);
        if (request.vectorSize.isValid())
            target = target.scaled(request.vectorSize, Qt::KeepAspectRatio);
        else if (target.width() > request.maxSide || target.height() > request.maxSide)
            target = target.scaled(request.maxSide, request.maxSide, Qt::KeepAspectRatio);
        reader.setScaledSize(target.expandedTo(QSize(1, 1)));
    } else if (size.isValid()) {
        if (size.width() > request.maxSide || size.height() > request.maxSide)
            return {};
        if (request.shrinkTo > 0 &&
            (size.width() > request.shrinkTo || size.height() > request.shrinkTo))
            reader.setScaledSize(
                size.scaled(request.shrinkTo, request.shrinkTo, Qt::KeepAspectRatio)
                    .expandedTo(QSize(1, 1)));
    }
    QImage img = reader.read();
    if (img.isNull() || img.width() > request.maxSide || img.height() > request.maxSide)
        return {};
    return img;
}

// An image file taken as a file holding one icon; a vector one is drawn to fit side.
QImage imageAsIcon(const QByteArray& data, int side) {
    ImageRequest request;
    request.allowedFormats = {"png", "svg", "svgz", "xpm", "jpeg", "jpg"};
    request.vectorSize = QSize(side, side);
    request.shrinkTo = kMaxIconSide;
    return decodeImage(data, request);
}

QImage imageFileAsIcon(const QString& path, int side) {
    QByteArray data;
    return ReadRegularFile(path, data) ? imageAsIcon(data, side) : QImage();
}

QStringList dataDirs() {
    QStringList dirs;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + "/.local/share";
    dirs << home;
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = "/usr/local/share:/usr/share";
    for (const QString& d : system.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << d;
    dirs.removeDuplicates();
    return dirs;
}

// How well a theme size directory ("32x32", "scalable", "48x48@2") suits side: lower is better.
int sizeDirRank(const QString& dir, int side) {
    if (dir == "scalable")
        return 1;
    const qsizetype x = dir.indexOf(QLatin1Char('x'));
    bool ok = false;
    const int dirSide = dir.left(x).toInt(&ok);
    if (x <= 0 || !ok)
        return 100000;
    if (dir.contains(QLatin1Char('@')))
        return 50000 + std::abs(dirSide - side);
    if (dirSide == side)
        return 0;
    // Larger sizes scale down better than smaller ones scale up.
    return dirSide > side ? 2 + (dirSide - side) : 1000 + (side - dirSide);
}

// The icon folders of one theme folder ("32x32/apps", ...), best size for side
// first. Listing them costs far more than looking for a file in them, so the
// list is kept until the theme folder itself changes.
QStringList themeIconDirs(const QString& themePath, int side) {
    struct Entry {
        QDateTime modified;
        QStringList dirs;
    };
    static std::mutex lock;
    static QHash<QString, Entry> cache;
    const QFileInfo info(themePath);
    if (!info.isDir())
        return {};
    const QDateTime modified = info.lastModified();
    std::lock_guard guard(lock);
    const QString key = themePath + QLatin1Char('\n') + QString::number(side);
    auto it = cache.constFind(key);
    if (it != cache.constEnd() && it->modified == modified)
        return it->dirs;
    const QDir themeDir(themePath);
    QStringList sizes = themeDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::stable_sort(sizes.begin(), sizes.end(), [side](const QString& a, const QString& b) {
        return sizeDirRank(a, side) < sizeDirRank(b, side);
    });
    QStringList dirs;
    for (const QString& size : sizes) {
        const QDir sizeDir(themeDir.filePath(size));
        for (const QString& context : sizeDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            dirs << sizeDir.filePath(context);
    }
    cache.insert(key, {modified, dirs});
    return dirs;
}

// Finds a theme icon file by hand, for when Qt's theme lookup finds nothing
// (no platform theme, or a theme Qt does not know).
QString findThemeIconFile(const QString& name, int side) {
    static const QStringList extensions = {".png", ".svg", ".xpm"};
    for (const QString& dir : IconThemeSearchDirs(side))
        for (const QString& ext : extensions) {
            const QString path = dir + "/" + name + ext;
            if (QFileInfo(path).isFile())
                return path;
        }
    return {};
}

QImage themeIcon(const QString& name, int side) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) {
            const QPixmap pixmap = icon.pixmap(QSize(side, side), 1.0);
            if (!pixmap.isNull())
                return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        }
    }
    const QString path = findThemeIconFile(name, side);
    return path.isEmpty() ? QImage() : imageFileAsIcon(path, side);
}

QString desktopEntryIcon(const QByteArray& data) {
    QString value;
    GKeyFile* keys = g_key_file_new();
    if (g_key_file_load_from_data(keys, data.constData(), gsize(data.size()), G_KEY_FILE_NONE,
                                  nullptr)) {
        gchar* icon = g_key_file_get_locale_string(keys, G_KEY_FILE_DESKTOP_GROUP,
                                                   G_KEY_FILE_DESKTOP_KEY_ICON, nullptr, nullptr);
        if (icon) {
            value = QString::fromUtf8(icon).trimmed();
            g_free(icon);
        }
    }
    g_key_file_free(keys);
    return value;
}

QImage extract(const QString& file, int index, int side, int hops, int* count);

// Icon= of a desktop entry: an absolute path, or a theme name (with or
// without an image ending, as some entries write it).
QImage desktopIcon(const QByteArray& data, int side, int hops) {
    const QString value = desktopEntryIcon(data);
    if (value.isEmpty())
        return {};
    if (QDir::isAbsolutePath(value)) {
        int count = 0;
        return extract(value, 0, side, hops + 1, &count);
    }
    if (value.contains(QLatin1Char('/')))
        return {};
    QString name = value;
    const QString suffix = lowerSuffix(value);
    if (suffix == "png" || suffix == "svg" || suffix == "xpm")
        name.chop(suffix.size() + 1);
    QImage img = themeIcon(name, side);
    if (img.isNull() && name != value)
        for (const QString& d : dataDirs())
            if (QFileInfo(d + "/pixmaps/" + value).isFile()) {
                img = imageFileAsIcon(d + "/pixmaps/" + value, side);
                break;
            }
    return img;
}

// The single reader behind ExtractIcon and ExtractIconCount: sets *count to
// the number of icons in file and returns icon number index at its best for
// side (null when out of range).
QImage extract(const QString& file, int index, int side, int hops, int* count) {
    *count = 0;
    if (file.isEmpty() || hops > kMaxIconHops)
        return {};
    QImage single;
    if (isBareIconName(file)) {
        single = themeIcon(file, side);
    } else {
        QByteArray data;
        if (!ReadRegularFile(file, data))
            return {};
        const Bytes bytes = asBytes(data);
        if (LooksLikeIcoFile(bytes)) {
            single = ReadIcoFile(bytes, side);
        } else if (LooksLikePe(bytes) || LooksLikeNe(bytes)) {
            ModuleIcons module;
            if (!ReadPeIcons(bytes, module))
                ReadNeIcons(bytes, module);
            *count = int(module.groups.size());
            return module.groupImage(index, side);
        } else if (lowerSuffix(file) == "desktop") {
            single = desktopIcon(data, side, hops);
        } else {
            single = imageAsIcon(data, side);
        }
    }
    if (single.isNull())
        return {};
    *count = 1;
    return index == 0 ? single : QImage();
}

// Qt shows an uncompressed bitmap that is cut short with its missing rows
// blank; a cut file is a broken picture, so it is refused.
bool bitmapIsWhole(Bytes bytes) {
    const ByteReader r(bytes);
    if (!r.startsWith(0, "BM"))
        return true; // not ours to judge
    const auto pixels = r.u32(10);
    const auto header = ReadBitmapHeader(r, 14);
    if (!pixels || !header)
        return false;
    const std::int64_t width = header->width, height = std::abs(header->height);
    const std::uint32_t bpp = std::uint32_t(header->bitCount), compression = header->compression;
    if (compression != 0 && compression != 3)
        return true; // run-length data has no fixed size; Qt checks it as it decodes
    if (width <= 0 || width > kMaxPictureSide || height > kMaxPictureSide || bpp == 0 || bpp > 32)
        return false;
    const std::uint64_t stride = ((std::uint64_t(width) * bpp + 31) / 32) * 4;
    return r.has(*pixels, stride * std::uint64_t(height));
}

} // namespace

QStringList XdgDataDirs() {
    return dataDirs();
}

QStringList IconThemeSearchDirs(int side) {
    QStringList bases;
    bases << QDir::homePath() + "/.icons";
    for (const QString& d : dataDirs())
        bases << d + "/icons";
    QStringList themes;
    if (!QIcon::themeName().isEmpty())
        themes << QIcon::themeName();
    themes << "hicolor"
           << "Adwaita";
    themes.removeDuplicates();
    QStringList dirs;
    for (const QString& theme : themes)
        for (const QString& base : bases)
            dirs << themeIconDirs(base + "/" + theme, side);
    for (const QString& d : dataDirs())
        dirs << d + "/pixmaps";
    return dirs;
}

int IconCountInBytes(Bytes bytes) {
    if (LooksLikeIcoFile(bytes))
        return ReadIcoFile(bytes).isNull() ? 0 : 1;
    ModuleIcons module;
    if (ReadPeIcons(bytes, module) || ReadNeIcons(bytes, module))
        return int(module.groups.size());
    return 0;
}

QImage IconFromBytes(Bytes bytes, int index, int side) {
    if (index < 0)
        return {};
    side = std::clamp(side, 1, kMaxIconSide);
    if (LooksLikeIcoFile(bytes))
        return index == 0 ? ReadIcoFile(bytes, side) : QImage();
    ModuleIcons module;
    if (ReadPeIcons(bytes, module) || ReadNeIcons(bytes, module))
        return module.groupImage(index, side);
    return {};
}

int ExtractIconCount(const QString& file) {
    int count = 0;
    extract(file, -1, kDesignIconSide, 0,
            &count); // -1: count only, decode nothing that need not be
    return count;
}

QImage ExtractIcon(const QString& file, int index, int side) {
    int count = 0;
    return extract(file, index, std::clamp(side, 1, kMaxIconSide), 0, &count);
}

QImage LoadPictureFile(const QString& file, QSize metafileSize) {
    QByteArray data;
    if (!ReadRegularFile(file, data))
        return {};
    const Bytes bytes = asBytes(data);
    if (LooksLikeWmf(bytes))
        return RenderWmf(bytes, metafileSize);
    if (!bitmapIsWhole(bytes))
        return {};
    ImageRequest request;
    // .rle is a bitmap with run-length compression; Qt's BMP reader takes it once told.
    if (lowerSuffix(file) == "rle")
        request.forcedFormat = "bmp";
    return decodeImage(data, request);
}

} // namespace qxbar
