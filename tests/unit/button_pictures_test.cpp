// Tests of the button pictures: the blank face, LoadButtonPicture's cases, button 0's icon.
#include "buttonbar/button_pictures.h"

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

// Sets the alpha byte to 255, as qRgb does, so that a pixel compares equal by colour alone
// whatever alpha the picture stores.
QRgb rgb(const QImage& img, int x, int y) {
    return img.pixel(x, y) | 0xFF000000u;
}

// QImage's comparison also looks at the format, so both sides are brought to ARGB32 first. An
// Indexed8 picture can then equal an ARGB32 one; a test that cares about the format must check it
// separately.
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
    // On the light sides both bevel pixels are white. On the shadow sides the outer one, at 31, is
    // black and the inner one, at 30, is dark grey. The corners (31,0) and (0,31), where the two
    // meet, are black.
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
    // A failed ASSERT here ends SetUp, and GoogleTest then skips the test body, so no test runs on
    // half a set of files.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name :
             {"PICTURE2.BMP", "picture8.rle", "rect.wmf", "multi.ico", "readme.txt", "three.exe",
              "three16.exe", "green.png", "shape.svg"}) {
            ASSERT_TRUE(QFile::copy(icon(name), path(name)));
        }
        // These two carry a name that does not fit their content: a sound bitmap and a cut-off
        // icon, both ending in .ico.
        ASSERT_TRUE(QFile::copy(icon("picture.bmp"), path("really_a_bitmap.ico")));
        ASSERT_TRUE(QFile::copy(icon("broken/truncated.ico"), path("broken.ico")));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // GoogleTest builds a new fixture object for each test, so the folder is new each time and is
    // deleted with the object. Files that one test adds do not reach the next.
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
        // The size is asserted before the pixel is read, because pixel() is not valid outside the
        // image.
        ASSERT_EQ(target.size(), c.size);
        EXPECT_EQ(rgb(target, c.red.x(), c.red.y()), qRgb(255, 0, 0));
    }
}

TEST_F(LoadButtonPictureTest, MissingOrBrokenPictureFilesGiveTheBlankFaceAndOne) {
    // The first three have no file in the folder. The last one exists but holds plain text, so an
    // unreadable picture and a missing one must end the same way.
    for (const char* name : {"logo.BMP", "missing.wmf", "missing.rle", "readme.txt.bmp"}) {
        SCOPED_TRACE(name);
        if (QString(name) == "readme.txt.bmp") {
            ASSERT_TRUE(QFile::copy(path("readme.txt"), path(name)));
        }
        // The target starts as a 5x5 image, which shows that a failure replaces the old content
        // with the blank face and does not leave it standing.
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
    // The two points lie on either side of the icon's clear edge. For three.exe x=8 is icon and
    // x=20 is face; for multi.ico x=20 is icon and x=4 is face.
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
            // The clear part reaches the right edge here, so the shadow side is checked: black at
            // 31, dark grey at 30.
            EXPECT_EQ(rgb(target, 31, c.facePixel.y()), kBlack);
            EXPECT_EQ(rgb(target, 30, c.facePixel.y()), kDark);
        } else {
            // Here the clear part is on the left, where the bevel is white.
            EXPECT_EQ(rgb(target, 0, c.facePixel.y()), kWhite);
        }
    }
}

TEST_F(LoadButtonPictureTest, AnIconNotOf32x32IsScaledToIt) {
    QImage target;
    // A PNG is treated as an icon and grown to the button, unlike a .BMP or .rle file, which keeps
    // its own size.
    EXPECT_EQ(LoadButtonPicture(target, path("green.png"), 0), 0);
    ASSERT_EQ(target.size(), QSize(32, 32));
    // 16x16 green grown to cover the whole face, bevel included.
    for (const QPoint p : {QPoint(1, 1), QPoint(16, 16), QPoint(30, 30)})
        EXPECT_EQ(rgb(target, p.x(), p.y()), qRgb(0, 255, 0)) << p.x() << "," << p.y();
}

// These names give the blank face as well, but with the result 0. A missing .bmp, .wmf, .rle or
// .ico gives 1, so the ending decides whether a missing file counts as a failure.
TEST_F(LoadButtonPictureTest, NoSuchIconIsNoFailure) {
    struct Case {
        const char* file;
        int index;
    };
    // The icon number counts from 0: three.exe has an icon at 2, so 3 is just past the end, and -2
    // lies before the start.
    const Case cases[] = {
        {"readme.txt", 0}, {"missing.exe", 0}, {"three.exe", 3}, {"three.exe", -2}, {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QImage target;
        // The empty name must stay empty. Passed through path() it would name the temporary folder
        // instead.
        const QString file = *c.file ? path(c.file) : QString();
        EXPECT_EQ(LoadButtonPicture(target, file, c.index), 0);
        EXPECT_TRUE(sameImage(target, BlankButtonFace()));
    }
}

TEST_F(LoadButtonPictureTest, AnIcoThatIsNoIconIsTriedAsAPicture) {
    QImage target;
    EXPECT_EQ(LoadButtonPicture(target, path("really_a_bitmap.ico"), 0), 0);
    // The bitmap keeps its 16x16, which shows that it was taken as a picture; as an icon it would
    // have been scaled to 32x32.
    ASSERT_EQ(target.size(), QSize(16, 16));
    EXPECT_EQ(rgb(target, 13, 13), qRgb(255, 255, 0));

    // Neither an icon nor a picture: a failure, like a missing .ico.
    for (const char* name : {"broken.ico", "missing.ico"}) {
        SCOPED_TRACE(name);
        // The target still holds the picture from the step before, so the blank face has to
        // replace it.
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
    // Set up before anything is changed, so that it also runs when an ASSERT returns early. It is
    // destroyed before workDir, so the process has left that folder by the time it is deleted.
    const auto restore = qScopeGuard([&] {
        QFile::remove(programDir.filePath(name));
        QDir::setCurrent(previous);
    });
    ASSERT_TRUE(QDir::setCurrent(workDir.path()));
    // The two files share a name but differ in size, and the size of the result tells which one
    // was found. QFile::copy does not overwrite, so a file of that name already beside the program
    // fails the test here.
    ASSERT_TRUE(QFile::copy(icon("picture.bmp"), workDir.filePath(name)));     // 16x16
    ASSERT_TRUE(QFile::copy(icon("PICTURE2.BMP"), programDir.filePath(name))); // 8x8

    QImage target;
    EXPECT_EQ(LoadButtonPicture(target, name, 0), 0);
    EXPECT_EQ(target.size(), QSize(8, 8));
    // Looking beside the program must not change the working folder of the process.
    EXPECT_EQ(QDir::currentPath(), workDir.path());

    // With the program's copy gone, the same name must lead to the 16x16 file in the working
    // folder.
    QFile::remove(programDir.filePath(name));
    EXPECT_EQ(LoadButtonPicture(target, name, 0), 0);
    EXPECT_EQ(target.size(), QSize(16, 16));
}

TEST(LoadButtonPicture, ThemeNamesAndDesktopEntriesGiveIcons) {
    qxtest::TempHome home;
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    // hicolor is the fallback theme of the freedesktop icon lookup, so the icon does not have to
    // belong to the theme in use.
    const QString themed = home.file("data/icons/hicolor/32x32/apps/qxtest-fixture-icon.png");
    // QImage::save does not create folders, so the path has to exist first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(themed).path()));
    ASSERT_TRUE(red.save(themed, "PNG"));

    // One is a bare theme name, the other the path of a desktop entry. Both must end at the red
    // icon saved above, which its colour shows.
    for (const QString& file : {QStringLiteral("qxtest-fixture-icon"), icon("fixture.desktop")}) {
        SCOPED_TRACE(file.toStdString());
        QImage target;
        EXPECT_EQ(LoadButtonPicture(target, file, 0), 0);
        ASSERT_EQ(target.size(), QSize(32, 32));
        EXPECT_EQ(rgb(target, 16, 16), qRgb(255, 0, 0));
    }
}

TEST(ButtonZeroPicture, IsTheProgramIconAtTheButtonsDeviceSize) {
    const PictureScale scales[] = {{32, 1.0}, {16, 1.0}, {48, 1.0}, {64, 1.0}, {32, 2.0}};
    for (const PictureScale& scale : scales) {
        // Size and ratio go into one number: {32, 2.0} gives 322 and {64, 1.0} gives 641, although
        // both have a device side of 64.
        SCOPED_TRACE(scale.ButtonSize * 10 + int(scale.DevicePixelRatio));
        const QImage picture = ButtonZeroPicture(scale);
        const int side = scale.DeviceSide();
        ASSERT_TRUE(IsMadeFor(picture, scale));
        // The left of the three coloured boxes, at a quarter across and half down.
        const QRgb box = picture.pixel(side / 4, side / 2);
        EXPECT_EQ(qAlpha(box), 255);
        // The box must be clearly blue. The grey face, with 192 in each channel, would fail both
        // this limit of 80 and the next one of 176.
        EXPECT_LT(qRed(box), 0x50);
        EXPECT_GT(qBlue(box), 0xB0);
        EXPECT_FALSE(sameImage(picture, BlankButtonFace(scale)));
    }
}

namespace {

// The picture LoadButtonPicture gave each fixture before pictures followed the
// button's size, kept in tests/fixtures/icons/at32.
QImage before(const QString& name) {
    // A reference that cannot be read comes back as a null image, so a caller has to check for
    // that before comparing.
    return QImage(icon("at32/" + name + ".png")).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(LoadButtonPictureTest, AtThirtyTwoPixelsAndRatioOneEveryPictureIsAsBefore) {
    struct Case {
        const char* file;
        int index;
        const char* name;
        QImage::Format format;
    };
    // The format column is what the loader must return, not what the reference file holds: the
    // .rle pictures stay Indexed8, the .bmp ones are RGB32 and the rest ARGB32.
    const Case cases[] = {
        {"multi.ico", 0, "multi.ico", QImage::Format_ARGB32},
        {"sizes.ico", 0, "sizes.ico", QImage::Format_ARGB32},
        {"mono.ico", 0, "mono.ico", QImage::Format_ARGB32},
        {"cut_best.ico", 0, "cut_best.ico", QImage::Format_ARGB32},
        {"steps.ico", 0, "steps.ico", QImage::Format_ARGB32},
        {"three.exe", 0, "three.exe-0", QImage::Format_ARGB32},
        {"three.exe", 2, "three.exe-2", QImage::Format_ARGB32},
        {"three64.dll", 1, "three64.dll-1", QImage::Format_ARGB32},
        {"three16.exe", 2, "three16.exe-2", QImage::Format_ARGB32},
        {"picture.bmp", 0, "picture.bmp", QImage::Format_RGB32},
        {"PICTURE2.BMP", 0, "PICTURE2.BMP", QImage::Format_RGB32},
        {"picture8.rle", 0, "picture8.rle", QImage::Format_Indexed8},
        {"picture4.rle", 0, "picture4.rle", QImage::Format_Indexed8},
        {"rect.wmf", 0, "rect.wmf", QImage::Format_ARGB32},
        {"green.png", 0, "green.png", QImage::Format_ARGB32},
        {"shape.svg", 0, "shape.svg", QImage::Format_ARGB32},
        {"small.xpm", 0, "small.xpm", QImage::Format_ARGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = before(c.name);
        ASSERT_FALSE(expected.isNull());
        // A default PictureScale must mean 32 pixels at ratio 1, so both spellings are held to the
        // same reference.
        for (const PictureScale& scale : {PictureScale{}, PictureScale{32, 1.0}}) {
            QImage target;
            // Read straight from the fixtures, since several of these files, such as sizes.ico and
            // mono.ico, are not among SetUp's copies.
            EXPECT_EQ(LoadButtonPicture(target, icon(c.file), c.index, scale), 0);
            // Checked on its own because sameImage converts both pictures and would hide a changed
            // format.
            EXPECT_EQ(target.format(), c.format);
            EXPECT_EQ(target.devicePixelRatio(), 1.0);
            EXPECT_TRUE(sameImage(target, expected));
        }
    }
    EXPECT_TRUE(sameImage(BlankButtonFace(), before("blank-face")));
    EXPECT_TRUE(sameImage(ButtonZeroPicture({32, 1.0}), before("button-zero-32")));
    EXPECT_TRUE(sameImage(ButtonZeroPicture({16, 1.0}), before("button-zero-16")));
}

TEST(BlankButtonFace, ItsBevelGrowsWithTheDeviceSideInWholePixels) {
    struct Case {
        PictureScale scale;
        int outer, inner; // where the white and the dark ring end, from the edge
    };
    // In these rows inner is a sixteenth of the device side but at least 2, and outer is half of
    // inner, rounded up. For 48 that is 3 and 2, which leaves a dark ring one pixel wide.
    const Case cases[] = {
        {{16, 1.0}, 1, 2}, {{32, 1.0}, 1, 2}, {{48, 1.0}, 2, 3},
        {{64, 1.0}, 2, 4}, {{32, 2.0}, 2, 4}, {{64, 2.0}, 4, 8},
    };
    for (const Case& c : cases) {
        const int s = c.scale.DeviceSide();
        SCOPED_TRACE(s);
        const QImage face = BlankButtonFace(c.scale);
        ASSERT_TRUE(IsMadeFor(face, c.scale));
        const int mid = s / 2;
        // Walks from the middle of each edge towards the centre, with d as the distance from that
        // edge.
        for (int d = 0; d < s / 2; ++d) {
            SCOPED_TRACE(d);
            const QRgb light = d < c.inner ? kWhite : kFace;
            // For the 48 face d = 0 and 1 are black, 2 is dark grey and the face starts at 3. The
            // light sides have no second tone and stay white up to inner.
            const QRgb shadow = d < c.outer ? kBlack : d < c.inner ? kDark : kFace;
            EXPECT_EQ(face.pixel(d, mid), light);
            EXPECT_EQ(face.pixel(mid, d), light);
            EXPECT_EQ(face.pixel(s - 1 - d, mid), shadow);
            EXPECT_EQ(face.pixel(mid, s - 1 - d), shadow);
        }
        // Where light meets shadow, the shadow's.
        EXPECT_EQ(face.pixel(s - 1, 0), kBlack);
        EXPECT_EQ(face.pixel(0, s - 1), kBlack);
        // This pixel lies in both bands. On the 64 face it is (60, 2): row 2 is within the white
        // top band of 4, column 60 within the right one, and the dark grey wins.
        EXPECT_EQ(face.pixel(s - c.inner, c.outer), kDark);
        EXPECT_EQ(face.pixel(c.outer, s - c.inner), kDark);
    }
}

namespace {

// steps.ico's images: a one-pixel checkerboard of white and yellow (16), blue (32), magenta (48).
QRgb checker(int x, int y, QRgb colour) {
    // Neighbouring pixels differ everywhere, so a shift by one pixel or any smoothing shows at
    // once.
    return (x + y) % 2 == 0 ? colour : kWhite;
}

const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kMagenta = qRgb(255, 0, 255);

} // namespace

TEST_F(LoadButtonPictureTest, IconFilesTakeTheImageAtOrAboveTheDeviceSize) {
    ASSERT_TRUE(QFile::copy(icon("steps.ico"), path("steps.ico")));
    struct Case {
        PictureScale scale;
        int image;  // side of the image that must show
        bool exact; // shown pixel for pixel (else scaled smoothly)
    };
    // A device side of 24 takes the 32 image, not the 16 one, and shrinks it. 32 at ratio 1.5 is
    // 48 and fits exactly. 64 is above the largest image, so the 48 one is enlarged.
    const Case cases[] = {
        {{32, 1.0}, 32, true},  {{48, 1.0}, 48, true},  {{32, 1.5}, 48, true},
        {{64, 1.0}, 48, false}, {{32, 2.0}, 48, false}, {{24, 1.0}, 32, false},
    };
    for (const Case& c : cases) {
        const int side = c.scale.DeviceSide();
        SCOPED_TRACE(side);
        QImage target;
        ASSERT_EQ(LoadButtonPicture(target, path("steps.ico"), 0, c.scale), 0);
        ASSERT_TRUE(IsMadeFor(target, c.scale));
        const QRgb colour = c.image == 48 ? kMagenta : kBlue;
        bool blended = false;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // The channels tell the images apart. White mixed with magenta keeps red and blue
                // at 255; white mixed with blue keeps blue at 255 and red equal to green. Magenta
                // would break that equality, and yellow would lower the blue.
                const QRgb got = rgb(target, x, y);
                if (c.exact) {
                    ASSERT_EQ(got, checker(x, y, colour)) << x << "," << y;
                    continue;
                }
                // Every pixel a mix of the chosen image's two colours, none of another image's.
                if (colour == kMagenta)
                    ASSERT_TRUE(qRed(got) == 255 && qBlue(got) == 255) << x << "," << y;
                else
                    ASSERT_TRUE(qBlue(got) == 255 && qRed(got) == qGreen(got)) << x << "," << y;
                // The unscaled colours have green at 0 or 255, so a value in between can only come
                // from smoothing. Exact cases leave the loop body earlier and keep this false, as
                // the check below expects.
                blended = blended || (qGreen(got) > 0 && qGreen(got) < 255);
            }
        EXPECT_EQ(blended, !c.exact) << "scaled smoothly";
    }
}

TEST_F(LoadButtonPictureTest, VectorPicturesAreDrawnAtTheDeviceSizeWithHardEdges) {
    // shape.svg: blue from a quarter across; rect.wmf: white, a red square over the middle half.
    for (const PictureScale& scale :
         {PictureScale{48, 1.0}, PictureScale{64, 1.0}, PictureScale{32, 2.0}}) {
        const int side = scale.DeviceSide();
        SCOPED_TRACE(side);
        QImage svg, wmf;
        ASSERT_EQ(LoadButtonPicture(svg, path("shape.svg"), 0, scale), 0);
        ASSERT_EQ(LoadButtonPicture(wmf, path("rect.wmf"), 0, scale), 0);
        ASSERT_TRUE(IsMadeFor(svg, scale));
        ASSERT_TRUE(IsMadeFor(wmf, scale));
        const QRgb red = qRgb(255, 0, 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // The sides used are 48 and 64, so a quarter is a whole 12 or 16 pixels. The edge
                // falls between two pixels, and a softened one would fail here.
                if (x >= side / 4)
                    ASSERT_EQ(rgb(svg, x, y), kBlue) << x << "," << y;
                else
                    ASSERT_NE(rgb(svg, x, y), kBlue) << x << "," << y;
                // Half-open on both axes: at a side of 48 the square covers 12 to 35, and pixel 36
                // is white again.
                const bool inSquare =
                    x >= side / 4 && x < side * 3 / 4 && y >= side / 4 && y < side * 3 / 4;
                ASSERT_EQ(rgb(wmf, x, y), inSquare ? red : kWhite) << x << "," << y;
            }
        // Left of the edge, the blank face of this size.
        EXPECT_TRUE(sameImage(svg.copy(0, 0, side / 4, side),
                              BlankButtonFace(scale).copy(0, 0, side / 4, side)));
    }
}

TEST_F(LoadButtonPictureTest, BitmapsKeepTheirOwnSizeAtEveryScale) {
    // Both scales have a device side of 64, yet the picture stays 16x16 and must equal the
    // reference used for 32 pixels: bitmaps are not fitted to the button.
    for (const PictureScale& scale : {PictureScale{64, 1.0}, PictureScale{32, 2.0}}) {
        QImage target;
        EXPECT_EQ(LoadButtonPicture(target, path("picture8.rle"), 0, scale), 0);
        EXPECT_EQ(target.size(), QSize(16, 16));
        EXPECT_TRUE(sameImage(target, before("picture8.rle")));
    }
}
