// PNG decoding straight through libpng.
#include "platform/pictures/png_reader.h"

#include <QColorSpace>
#include <QPointF>

#include <csetjmp>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qxbar {

namespace {

// Turns PNG data into a 32-bit QImage, either from bytes in memory or from a regular file read
// whole first. ReadPngFile passes its bytes to ReadPng, which owns the libpng structs, the image
// and the row table and lends them to decode. While decoding, libpng pulls its input through
// readBytes, which advances the offset in Source. A libpng error jumps back to the setjmp in
// decode, so ReadPng frees the structs in one place on success and failure alike.
struct Source {
    const png_byte* data;
    std::size_t size, offset = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    // The offset never passes size, so the subtraction cannot wrap: at offset 90 of 100, a request
    // for 12 exceeds the 10 left and png_error leaves without returning.
    if (length > s->size - s->offset)
        png_error(png, "truncated");
    std::memcpy(out, s->data + s->offset, length);
    s->offset += length;
}

void ignoreWarning(png_structp, png_const_charp) {}

// The file's colour space as Qt's reader names it: an ICC profile first, then the sRGB mark,
// then a gamma (with the file's primaries when it gives valid ones).
QColorSpace colorSpaceOf(png_structp png, png_infop info) {
    if (png_get_valid(png, info, PNG_INFO_iCCP)) {
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        png_get_iCCP(png, info, &name, &compression, &profile, &length);
        const QColorSpace icc = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length)));
        // A profile Qt cannot use falls through to the sRGB and gamma marks.
        if (icc.isValid())
            return icc;
    }
    int intent = -1;
    if (png_get_valid(png, info, PNG_INFO_sRGB) && png_get_sRGB(png, info, &intent) &&
        intent >= 0 && intent <= 3)
        return QColorSpace::SRgb;
    double fileGamma = 0;
    if (!png_get_valid(png, info, PNG_INFO_gAMA) || !png_get_gAMA(png, info, &fileGamma) ||
        fileGamma <= 0)
        return {};
    // A stored 0.45455 becomes a gamma of about 2.2.
    const double gamma = 1.0 / fileGamma; // the file stores the encoding exponent
    if (png_get_valid(png, info, PNG_INFO_cHRM)) {
        double wx, wy, rx, ry, gx, gy, bx, by;
        png_get_cHRM(png, info, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by);
        const QColorSpace given(QPointF(wx, wy), QPointF(rx, ry), QPointF(gx, gy), QPointF(bx, by),
                                QColorSpace::TransferFunction::Gamma, float(gamma));
        if (given.isValid())
            return given;
    }
    return QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma,
                       float(gamma));
}

// No gamma or colour conversion: Qt's reader keeps the stored values too.
// Everything that outlives a longjmp belongs to the caller.
bool decode(png_structp png, png_infop info, QImage& image, std::vector<png_bytep>& rows) {
    // Returns 0 when first called; a later libpng error lands here again with a nonzero value.
    if (setjmp(png_jmpbuf(png)))
        return false;
#ifdef PNG_MAXIMUM_INFLATE_WINDOW
    // Files with a too-far-back distance in their data stream read as in other programs.
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    // Type and depth must be read before png_read_update_info, which rewrites info to describe the
    // converted rows.
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool transparent =
        (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (depth == 16)
        png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    // Palette images carry the colour bit too, so only gray and gray with alpha enter here.
    if ((type & PNG_COLOR_MASK_COLOR) == 0) {
        if (depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    // Whichever way is taken, a pixel ends up as four bytes: alpha from tRNS, the file's own
    // alpha, or an opaque filler.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    else if ((type & PNG_COLOR_MASK_ALPHA) == 0)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png); // little-endian 0xAARRGGBB
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // libpng writes a full row into each scan line, so the row size must match exactly: 400 bytes
    // for a width of 100.
    if (width == 0 || height == 0 || width > 32767 || height > 32767 ||
        png_get_rowbytes(png, info) != width * 4)
        return false;
    image =
        QImage(int(width), int(height), transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return false;
    rows.resize(height);
    // The rows point into the image's own memory, so it must not be copied or reallocated until
    // reading ends.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.scanLine(int(y));
    png_read_image(png, rows.data());
    // An error after the last pixel row still fails the whole decode.
    png_read_end(png, nullptr);
    image.setColorSpace(colorSpaceOf(png, info));
    return true;
}

} // namespace

QImage ReadPng(const QByteArray& bytes) {
    // The length test comes first because the signature check reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8))
        return {};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    Source source{reinterpret_cast<const png_byte*>(bytes.constData()), std::size_t(bytes.size())};
    QImage image;
    std::vector<png_bytep> rows;
    bool ok = false;
    if (info) {
        png_set_read_fn(png, &source, readBytes);
        ok = decode(png, info, image, rows);
    }
    // info is null when its creation failed, yet png must still be freed.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return ok ? image : QImage();
}

QImage ReadPngFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat st;
    // Anything refused here leaves bytes empty, which ReadPng turns into a null image.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        st.st_size < (qint64(1) << 30)) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
            if (n <= 0)
                break;
            got += n;
        }
        // Drops the unfilled tail if the file shrank or a read failed.
        bytes.truncate(got);
    }
    ::close(fd);
    return ReadPng(bytes);
}

} // namespace qxbar
