// The direct PNG reader against Qt's own, over the kinds of PNG a user's pictures come in.
#include "platform/pictures/png_reader.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

QString fixture(const char* name) {
    return QStringLiteral(QXBAR_FIXTURES "/png/") + QLatin1String(name);
}

QImage qtReads(const QString& path) {
    QImageReader reader(path, "png");
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(PngReader, GivesQtsPixels) {
    // 1- and 4-bit grey, grey with alpha, a palette with transparency, 16-bit colour with
    // and without alpha, Adam7 interlacing, a colour key; and the program's own icon.
    for (const char* name :
         {"gray1.png", "gray8.png", "graya.png", "palette_trns.png", "rgb8.png", "rgb16.png",
          "rgba.png", "interlaced.png", "rgb_trns.png", "../../../share/qxbar/qxbar-32.png"}) {
        SCOPED_TRACE(name);
        const QImage want = qtReads(fixture(name));
        ASSERT_FALSE(want.isNull());
        const QImage got = ReadPngFile(fixture(name));
        ASSERT_EQ(got.size(), want.size());
        const QImage qt = QImageReader(fixture(name)).read();
        EXPECT_EQ(got.hasAlphaChannel(), qt.hasAlphaChannel());
        EXPECT_EQ(got.colorSpace(), qt.colorSpace()) << "the gamma, primaries or profile it names";
        const QImage g = got.convertToFormat(QImage::Format_ARGB32);
        int differ = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                differ += g.pixel(x, y) != want.pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}

TEST(PngReader, RefusesWhatIsNoPng) {
    QFile png(fixture("rgb8.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray whole = png.readAll();
    for (const QByteArray& bytes :
         {QByteArray(), whole.left(8), whole.left(40), QByteArray("GIF89a not a png at all")}) {
        EXPECT_TRUE(ReadPng(bytes).isNull()) << bytes.size() << " bytes";
    }
    EXPECT_TRUE(ReadPngFile(QStringLiteral("/nonexistent/x.png")).isNull());
    EXPECT_TRUE(ReadPngFile(QStringLiteral(QXBAR_FIXTURES "/png")).isNull()) << "a directory";
    EXPECT_FALSE(ReadPng(whole).isNull());
}
