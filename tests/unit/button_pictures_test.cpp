// Tests of the button pictures: the blank face, LoadButtonPicture's cases, button 0's icon.
#include "startup/button_pictures.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

QString icon(const QString& name) {
    return qxtest::fixturePath("icons/" + name);
}

const QRgb kFace = qRgb(192, 192, 192);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kDark = qRgb(128, 128, 128);
const QRgb kBlack = qRgb(0, 0, 0);

QRgb rgb(const QImage& img, int x, int y) {
    return img.pixel(x, y) | 0xFF000000u;
}

bool sameImage(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(BlankButtonFace, IsARaisedGreySquareWithATwoPixelBevel) {
    const QImage face = BlankButtonFace();
    ASSERT_EQ(face.size(), QSize(32, 32));
    struct Pixel {
        int x, y;
        QRgb colour;
    };
    const Pixel pixels[] = {
        {0, 0, kWhite},  {15, 0, kWhite},  {0, 15, kWhite},  {1, 1, kWhite},   {15, 1, kWhite},
        {1, 15, kWhite}, {31, 15, kBlack}, {15, 31, kBlack}, {31, 31, kBlack}, {31, 0, kBlack},
        {0, 31, kBlack}, {30, 15, kDark},  {15, 30, kDark},  {30, 30, kDark},  {2, 2, kFace},
        {16, 16, kFace}, {29, 29, kFace},  {29, 2, kFace},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(face.pixel(p.x, p.y), p.colour) << "(" << p.x << "," << p.y << ")";
    EXPECT_EQ(qAlpha(face.pixel(16, 16)), 255);
}

// Every case names a copy of the fixtures in a temporary folder.
class LoadButtonPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name :
             {"PICTURE2.BMP", "picture8.rle", "rect.wmf", "multi.ico", "readme.txt", "three.exe",
              "three16.exe", "green.png", "shape.svg"}) {
            ASSERT_TRUE(QFile::copy(icon(name), path(name)));
        }
        ASSERT_TRUE(QFile::copy(icon("picture.bmp"), path("really_a_bitmap.ico")));
        ASSERT_TRUE(QFile::copy(icon("broken/truncated.ico"), path("broken.ico")));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(LoadButtonPictureTest, PictureFilesAreShownUnchanged) {
    struct Case {
        const char* file;
        QSize size;
        QPoint red;
    };
    // The ending decides, in any case; the icon number does not matter.
    const Case cases[] = {
        {"PICTURE2.BMP", {8, 8}, {1, 1}},
        {"picture8.rle", {16, 16}, {1, 1}},
        {"rect.wmf", {64, 64}, {32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QImage target;
        EXPECT_EQ(LoadButtonPicture(target, path(c.file), 3), 0);
        ASSERT_EQ(target.size(), c.size);
        EXPECT_EQ(rgb(target, c.red.x(), c.red.y()), qRgb(255, 0, 0));
    }
}

TEST_F(LoadButtonPictureTest, MissingOrBrokenPictureFilesGiveTheBlankFaceAndOne) {
    for (const char* name : {"logo.BMP", "missing.wmf", "missing.rle", "readme.txt.bmp"}) {
        SCOPED_TRACE(name);
        if (QString(name) == "readme.txt.bmp") {
            ASSERT_TRUE(QFile::copy(path("readme.txt"), path(name)));
        }
        QImage target(5, 5, QImage::Format_ARGB32);
        EXPECT_EQ(LoadButtonPicture(target, path(name), 0), 1);
        EXPECT_TRUE(sameImage(target, BlankButtonFace()));
    }
}

TEST_F(LoadButtonPictureTest, IconsAreDrawnOnTheBlankFace) {
    struct Case {
        const char* file;
        int index;
        QPoint iconPixel;
        QRgb iconColour;
        QPoint facePixel; // where the icon is transparent
    };
    const Case cases[] = {
        // .ico always takes icon 0; its blue 32x32 image is clear left of x=8.
        {"multi.ico", 7, {20, 16}, qRgb(0, 0, 255), {4, 16}},
        // The third icon of a program: blue, its right half clear.
        {"three.exe", 2, {8, 16}, qRgb(0, 0, 255), {20, 16}},
        {"three16.exe", 1, {8, 16}, qRgb(0, 255, 0), {20, 16}},
        // An SVG drawn at 32x32: blue from x=8 on.
        {"shape.svg", 0, {20, 16}, qRgb(0, 0, 255), {4, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QImage target;
        EXPECT_EQ(LoadButtonPicture(target, path(c.file), c.index), 0);
        ASSERT_EQ(target.size(), QSize(32, 32));
        EXPECT_EQ(rgb(target, c.iconPixel.x(), c.iconPixel.y()), c.iconColour);
        EXPECT_EQ(rgb(target, c.facePixel.x(), c.facePixel.y()), kFace);
        // The face's bevel shows wherever the icon is clear.
        if (c.facePixel.x() > 16) {
            EXPECT_EQ(rgb(target, 31, c.facePixel.y()), kBlack);
            EXPECT_EQ(rgb(target, 30, c.facePixel.y()), kDark);
        } else {
            EXPECT_EQ(rgb(target, 0, c.facePixel.y()), kWhite);
        }
    }
}

TEST_F(LoadButtonPictureTest, AnIconNotOf32x32IsScaledToIt) {
    QImage target;
    EXPECT_EQ(LoadButtonPicture(target, path("green.png"), 0), 0);
    ASSERT_EQ(target.size(), QSize(32, 32));
    // 16x16 green grown to cover the whole face, bevel included.
    for (const QPoint p : {QPoint(1, 1), QPoint(16, 16), QPoint(30, 30)})
        EXPECT_EQ(rgb(target, p.x(), p.y()), qRgb(0, 255, 0)) << p.x() << "," << p.y();
}

TEST_F(LoadButtonPictureTest, NoSuchIconIsNoFailure) {
    struct Case {
        const char* file;
        int index;
    };
    const Case cases[] = {
        {"readme.txt", 0}, {"missing.exe", 0}, {"three.exe", 3}, {"three.exe", -2}, {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QImage target;
        const QString file = *c.file ? path(c.file) : QString();
        EXPECT_EQ(LoadButtonPicture(target, file, c.index), 0);
        EXPECT_TRUE(sameImage(target, BlankButtonFace()));
    }
}

TEST_F(LoadButtonPictureTest, AnIcoThatIsNoIconIsTriedAsAPicture) {
    QImage target;
    EXPECT_EQ(LoadButtonPicture(target, path("really_a_bitmap.ico"), 0), 0);
    ASSERT_EQ(target.size(), QSize(16, 16));
    EXPECT_EQ(rgb(target, 13, 13), qRgb(255, 255, 0));

    // Neither an icon nor a picture: a failure, like a missing .ico.
    for (const char* name : {"broken.ico", "missing.ico"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadButtonPicture(target, path(name), 0), 1);
        EXPECT_TRUE(sameImage(target, BlankButtonFace()));
    }
}

TEST(LoadButtonPicture, BareNamesAreLookedForBesideTheProgramFirst) {
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString name = "qxtest-beside-program.bmp";
    QTemporaryDir workDir;
    ASSERT_TRUE(workDir.isValid());
    const QString previous = QDir::currentPath();
    const auto restore = qScopeGuard([&] {
        QFile::remove(programDir.filePath(name));
        QDir::setCurrent(previous);
    });
    ASSERT_TRUE(QDir::setCurrent(workDir.path()));
    ASSERT_TRUE(QFile::copy(icon("picture.bmp"), workDir.filePath(name)));     // 16x16
    ASSERT_TRUE(QFile::copy(icon("PICTURE2.BMP"), programDir.filePath(name))); // 8x8

    QImage target;
    EXPECT_EQ(LoadButtonPicture(target, name, 0), 0);
    EXPECT_EQ(target.size(), QSize(8, 8));
    EXPECT_EQ(QDir::currentPath(), workDir.path());

    QFile::remove(programDir.filePath(name));
    EXPECT_EQ(LoadButtonPicture(target, name, 0), 0);
    EXPECT_EQ(target.size(), QSize(16, 16));
}

TEST(LoadButtonPicture, ThemeNamesAndDesktopEntriesGiveIcons) {
    qxtest::TempHome home;
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    const QString themed = home.file("data/icons/hicolor/32x32/apps/qxtest-fixture-icon.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(themed).path()));
    ASSERT_TRUE(red.save(themed, "PNG"));

    for (const QString& file : {QStringLiteral("qxtest-fixture-icon"), icon("fixture.desktop")}) {
        SCOPED_TRACE(file.toStdString());
        QImage target;
        EXPECT_EQ(LoadButtonPicture(target, file, 0), 0);
        ASSERT_EQ(target.size(), QSize(32, 32));
        EXPECT_EQ(rgb(target, 16, 16), qRgb(255, 0, 0));
    }
}

TEST(ButtonZeroPicture, IsTheProgramIconAtTheButtonSize) {
    for (const int size : {32, 16}) {
        SCOPED_TRACE(size);
        const QImage picture = ButtonZeroPicture(size);
        ASSERT_EQ(picture.size(), QSize(size, size));
        // The left of the three coloured boxes, at a quarter across and half down.
        const QRgb box = picture.pixel(size / 4, size / 2);
        EXPECT_EQ(qAlpha(box), 255);
        EXPECT_LT(qRed(box), 0x50);
        EXPECT_GT(qBlue(box), 0xB0);
        EXPECT_FALSE(sameImage(picture, BlankButtonFace().scaled(size, size)));
    }
}
