// Tests of the icon and picture readers against the fixtures in tests/fixtures/icons.
#include "platform/pictures/icons.h"

#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qxbar;

namespace {

// Turns a bare fixture name into its full path. Names of files that do not exist pass through as
// well, for the tests of missing files.
QString icon(const QString& name) {
    return qxtest::fixturePath("icons/" + name);
}

::testing::AssertionResult hasColor(const QImage& img, int x, int y, QRgb want, int alpha = 255) {
    // A null image and a point outside are reported as failures of their own, so that no pixel is
    // read where there is none.
    if (img.isNull())
        return ::testing::AssertionFailure() << "null image";
    if (!img.rect().contains(x, y))
        return ::testing::AssertionFailure()
               << "(" << x << "," << y << ") outside " << img.width() << "x" << img.height();
    const QRgb got = img.pixel(x, y);
    // The alpha must match exactly. For a wanted alpha of 0 the colour is not compared, because a
    // fully transparent pixel may carry any colour.
    if (qAlpha(got) != alpha || (alpha != 0 && (got & 0xFFFFFF) != (want & 0xFFFFFF)))
        return ::testing::AssertionFailure()
               << "pixel (" << x << "," << y << ") is #" << std::hex << got << ", want #" << want
               << " alpha " << std::dec << alpha;
    return ::testing::AssertionSuccess();
}

// Does not check the position, so the size of the image has to be established before this is
// called.
bool isTransparent(const QImage& img, int x, int y) {
    return qAlpha(img.pixel(x, y)) == 0;
}

QByteArray bytesOf(const QString& path) {
    return qxtest::readFile(path);
}

// Hands the bytes on as unsigned values with an explicit length. Callers keep the byte array in a
// variable of its own for as long as the result is in use.
Bytes span(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

} // namespace

TEST(IcoFile, PicksTheDeepest32x32ImageAndKeepsItsAlpha) {
    // multi.ico: 16x16x32 yellow, 32x32x4 green, 32x32x32 blue (alpha 0 left of x=8), 48x48
    // magenta.
    EXPECT_EQ(ExtractIconCount(icon("multi.ico")), 1);
    // An .ico file counts as one icon however many images it holds; index 0 means that icon, not
    // its first image.
    const QImage img = ExtractIcon(icon("multi.ico"), 0);
    ASSERT_EQ(img.size(), QSize(32, 32));
    // Blue tells the 32-bit image from the 4-bit one of the same size, which would be green here.
    EXPECT_TRUE(hasColor(img, 20, 16, qRgb(0, 0, 255)));
    EXPECT_TRUE(isTransparent(img, 2, 16));
    EXPECT_TRUE(ExtractIcon(icon("multi.ico"), 1).isNull());
}

TEST(IcoFile, Without32x32TakesTheClosestSizeEvenAsPng) {
    // sizes.ico: 16x16 yellow, 40x40 cyan (PNG-compressed), 64x64 magenta.
    const QImage img = ExtractIcon(icon("sizes.ico"), 0);
    // Measured from 32, the sides 16, 40 and 64 are 16, 8 and 32 away, so 40 wins. The image comes
    // back at its stored size and is not scaled to 32.
    ASSERT_EQ(img.size(), QSize(40, 40));
    EXPECT_TRUE(hasColor(img, 20, 20, qRgb(0, 255, 255)));
}

TEST(IcoFile, ACutImageGivesWayToTheNextBest) {
    // cut_best.ico: multi.ico cut inside its blue 32x32 image; the green 32x32 one is next.
    const QImage img = ExtractIcon(icon("cut_best.ico"), 0);
    // When the best image cannot be decoded the next in rank is tried, so one damaged image does
    // not cost the file its icon.
    ASSERT_EQ(img.size(), QSize(32, 32));
    EXPECT_TRUE(hasColor(img, 20, 16, qRgb(0, 255, 0)));
}

TEST(IcoFile, AndMaskMakesPixelsTransparent) {
    // mono.ico: a 1-bit white/black checkerboard whose top left quarter is masked out.
    const QImage img = ExtractIcon(icon("mono.ico"), 0);
    ASSERT_EQ(img.size(), QSize(32, 32));
    // The masked quarter covers 0 to 15 in both directions, and (15, 15) is its last pixel.
    EXPECT_TRUE(isTransparent(img, 4, 4));
    EXPECT_TRUE(isTransparent(img, 15, 15));
    // Neighbouring pixels alternate: (20, 20) is white and (21, 20) black. The point (4, 20) lies
    // below the masked quarter and shows that the mask ends there.
    EXPECT_TRUE(hasColor(img, 20, 20, qRgb(255, 255, 255)));
    EXPECT_TRUE(hasColor(img, 21, 20, qRgb(0, 0, 0)));
    EXPECT_TRUE(hasColor(img, 4, 20, qRgb(255, 255, 255)));
}

// The parameter is the name of a fixture. Each of the modules holds the same icons, so a single
// set of expectations serves the different executable formats.
class ModuleIconsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ModuleIconsTest, ThreeGroupsInResourceOrderEachAtItsBest32x32) {
    // Each group: 16x16 yellow, 32x32 8-bit in the group's colour, 32x32 4-bit grey;
    // the right half of the 32x32 images is masked out.
    const QString file = icon(GetParam());
    EXPECT_EQ(ExtractIconCount(file), 3);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // The colour identifies the group, so a wrong order of the groups shows up as a wrong colour.
    // It also shows that the 8-bit image was preferred, as the 4-bit one would be grey.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QImage img = ExtractIcon(file, i);
        ASSERT_EQ(img.size(), QSize(32, 32));
        EXPECT_TRUE(hasColor(img, 8, 16, colours[i]));
        EXPECT_TRUE(isTransparent(img, 20, 16));
    }
    // Valid indices are 0 to 2. One past the end and a negative one both give a null image;
    // neither is brought back into range.
    EXPECT_TRUE(ExtractIcon(file, 3).isNull());
    EXPECT_TRUE(ExtractIcon(file, -1).isNull());
}

INSTANTIATE_TEST_SUITE_P(PeAndNe, ModuleIconsTest,
                         ::testing::Values("three.exe", "three64.dll", "three16.exe"));

TEST(ExtractIcon, AResourceDirectoryClaimingTooManyEntriesIsReadToItsEnd) {
    // many_entries.exe: three.exe whose root directory claims 131070 entries.
    const QString file = icon("many_entries.exe");
    // 131070 is twice 65535, the most that the two 16-bit entry counts of a resource directory can
    // state. The reader has to stop at the end of the data and still find the three groups that
    // are really there.
    EXPECT_EQ(ExtractIconCount(file), 3);
    EXPECT_TRUE(hasColor(ExtractIcon(file, 2), 8, 16, qRgb(0, 0, 255)));
}

TEST(ExtractIcon, FilesWithoutIconsHaveNone) {
    // The list mixes a program without icons, text, pictures that are not icons, and names with no
    // file behind them. All of them give a count of 0 and a null image, not an error.
    for (const char* name :
         {"noicons.exe", "readme.txt", "picture.bmp", "rect.wmf", "no-such.exe", "no-such.ico"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ExtractIconCount(icon(name)), 0);
        EXPECT_TRUE(ExtractIcon(icon(name), 0).isNull());
    }
    EXPECT_EQ(ExtractIconCount(QString()), 0);
}

TEST(ExtractIcon, ImageFilesHoldOneIcon) {
    struct Case {
        const char* file;
        QSize size;
        // A point that must show the colour, fully opaque.
        QPoint opaque;
        QRgb colour;
        QPoint clear; // (-1, -1): none to check
    };
    const Case cases[] = {
        {"green.png", {16, 16}, {8, 8}, qRgb(0, 255, 0), {-1, -1}},
        // 64x64 drawn at 32x32: blue from x=16 of 64 on, clear left of it.
        {"shape.svg", {32, 32}, {20, 16}, qRgb(0, 0, 255), {4, 16}},
        {"small.xpm", {8, 8}, {6, 1}, qRgb(0, 255, 0), {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // An image file counts as a single icon, so index 1 is already out of range. Pixel images
        // keep their own size, 16x16 and 8x8 here, while the SVG is drawn at the default side of
        // 32.
        EXPECT_EQ(ExtractIconCount(icon(c.file)), 1);
        const QImage img = ExtractIcon(icon(c.file), 0);
        ASSERT_EQ(img.size(), c.size);
        EXPECT_TRUE(hasColor(img, c.opaque.x(), c.opaque.y(), c.colour));
        // Fixtures without a transparent part carry -1 here and skip the check.
        if (c.clear.x() >= 0) {
            EXPECT_TRUE(isTransparent(img, c.clear.x(), c.clear.y()));
        }
        EXPECT_TRUE(ExtractIcon(icon(c.file), 1).isNull());
    }
}

TEST(LoadPictureFile, BitmapsAndRunLengthBitmapsKeepTheirPixels) {
    // Each is 16x16: top red | green, bottom blue | yellow.
    for (const char* name : {"picture.bmp", "picture8.rle", "picture4.rle"}) {
        SCOPED_TRACE(name);
        const QImage img = LoadPictureFile(icon(name));
        ASSERT_EQ(img.size(), QSize(16, 16));
        // The points 2 and 13 lie well inside the quarters, which meet between 7 and 8. Rows read
        // in the wrong order would swap red with blue, and mirrored columns red with green.
        EXPECT_TRUE(hasColor(img, 2, 2, qRgb(255, 0, 0)));
        EXPECT_TRUE(hasColor(img, 13, 2, qRgb(0, 255, 0)));
        EXPECT_TRUE(hasColor(img, 2, 13, qRgb(0, 0, 255)));
        EXPECT_TRUE(hasColor(img, 13, 13, qRgb(255, 255, 0)));
    }
}

TEST(LoadPictureFile, MetafileIsDrawnAtItsOwnSize) {
    // 64x64 units at 96 per inch: white ground, red square from 16 to 48.
    const QImage img = LoadPictureFile(icon("rect.wmf"));
    ASSERT_EQ(img.size(), QSize(64, 64));
    // Two points inside the square and two on the ground around it fix both its place and its
    // extent: (20, 44) is near its lower left corner, (60, 32) to the right of it.
    EXPECT_TRUE(hasColor(img, 32, 32, qRgb(255, 0, 0)));
    EXPECT_TRUE(hasColor(img, 20, 44, qRgb(255, 0, 0)));
    EXPECT_TRUE(hasColor(img, 4, 4, qRgb(255, 255, 255)));
    EXPECT_TRUE(hasColor(img, 60, 32, qRgb(255, 255, 255)));
}

TEST(LoadPictureFile, MetafileIsDrawnStretchedToTheSizeAskedFor) {
    const QImage img = LoadPictureFile(icon("rect.wmf"), QSize(128, 64));
    ASSERT_EQ(img.size(), QSize(128, 64));
    // The width is doubled and the height kept, so the square from 16 to 48 becomes 32 to 96
    // across and stays 16 to 48 down. Its outermost red pixels are 32 and 95 across, 16 and 47
    // down; the points in the next loop lie just outside.
    for (const QPoint p : {QPoint(32, 16), QPoint(95, 47), QPoint(64, 32)})
        EXPECT_TRUE(hasColor(img, p.x(), p.y(), qRgb(255, 0, 0)));
    for (const QPoint p : {QPoint(31, 16), QPoint(96, 47), QPoint(64, 15), QPoint(64, 48)})
        EXPECT_TRUE(hasColor(img, p.x(), p.y(), qRgb(255, 255, 255)));
    // A bitmap is what it is, whatever size a metafile would be drawn at.
    EXPECT_EQ(LoadPictureFile(icon("picture.bmp"), QSize(64, 64)).size(), QSize(16, 16));
}

TEST(LoadPictureFile, OtherImagesAndNonImages) {
    EXPECT_EQ(LoadPictureFile(icon("green.png")).size(), QSize(16, 16));
    // As a picture the SVG has its natural 64x64, whereas the same file read as an icon is drawn
    // to the side asked for.
    EXPECT_EQ(LoadPictureFile(icon("shape.svg")).size(), QSize(64, 64));
    EXPECT_TRUE(LoadPictureFile(icon("readme.txt")).isNull());
    EXPECT_TRUE(LoadPictureFile(icon("no-such.bmp")).isNull());
}

TEST(BrokenFiles, GiveNoIconAndNoPicture) {
    const QDir dir(icon("broken"));
    const QStringList files = dir.entryList(QDir::Files);
    // Guards against a missing or emptied directory, with which the loop below would check nothing
    // and still pass.
    ASSERT_GE(files.size(), 20);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        // Runs from one below the valid indices up to one above the three icons that the good
        // program fixtures hold.
        for (int i = -1; i <= 3; ++i)
            EXPECT_TRUE(ExtractIcon(path, i).isNull()) << "icon " << i;
        // The count may be above 0, since a directory can be readable while its images are not. It
        // just must not be negative.
        EXPECT_GE(ExtractIconCount(path), 0);
        const QString suffix = QFileInfo(name).suffix();
        // Only the endings of picture formats are tried as pictures; the other broken files are
        // checked as icons alone.
        if (suffix == "bmp" || suffix == "rle" || suffix == "wmf" || suffix == "png") {
            EXPECT_TRUE(LoadPictureFile(path).isNull());
        }
    }
}

TEST(BrokenFiles, EveryPrefixOfAGoodFileIsReadSafely) {
    // Cut at every length: no read past the end (the sanitizer build checks), and
    // a cut file yields either nothing or a whole, sane icon.
    for (const char* name : {"multi.ico", "sizes.ico", "three.exe", "three64.dll", "three16.exe"}) {
        SCOPED_TRACE(name);
        const QByteArray whole = bytesOf(icon(name));
        ASSERT_FALSE(whole.isEmpty());
        // Every length is tried in the first 1024 bytes and every seventh after that, which keeps
        // the number of rounds down for larger files. The full length is not part of the loop and
        // is checked after it.
        for (qsizetype n = 0; n < whole.size(); n += (n < 1024 ? 1 : 7)) {
            // The cut is a copy in a buffer of its own. A read past its end therefore leaves the
            // buffer, where a sanitizer can see it, and does not land in the rest of the whole
            // file.
            const QByteArray cut = whole.left(n);
            const int count = IconCountInBytes(span(cut));
            ASSERT_GE(count, 0);
            // No fixture in this list has more than three icons, so a higher count could only come
            // from misread data.
            ASSERT_LE(count, 3);
            for (int i = 0; i < count; ++i) {
                const QImage img = IconFromBytes(span(cut), i);
                // The largest image in these fixtures is 64x64. A null image is fine, as the cut
                // may have taken the pixels, but a larger one would mean that a wrong size was
                // believed.
                ASSERT_TRUE(img.isNull() || (img.width() <= 64 && img.height() <= 64)) << n;
            }
        }
        // The uncut file must still give an icon; a reader that refused everything would pass the
        // loop above.
        EXPECT_FALSE(IconFromBytes(span(whole), 0).isNull());
    }
}

TEST(NonRegularFiles, AreRefusedAtOnce) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString fifo = tmp.filePath("fifo.ico");
    // Nobody writes to this pipe, so a plain blocking open for reading would wait forever. It has
    // an icon's ending and its twin a bitmap's, so that both readers are tried.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fifoBmp = tmp.filePath("fifo.bmp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoBmp).constData(), 0600), 0);
    const QString sparse = tmp.filePath("sparse.exe");
    {
        const int fd = ::open(QFile::encodeName(sparse).constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // A 20 MiB file that starts like a program: only its size can refuse it.
        ASSERT_EQ(::write(fd, "MZ", 2), 2);
        // Extends the file without writing the rest, which reads back as zeros.
        ASSERT_EQ(::ftruncate(fd, 20 * 1024 * 1024), 0);
        ::close(fd);
    }
    const QString sparseBmp = tmp.filePath("sparse.bmp");
    // The same content under a picture's ending, for LoadPictureFile.
    ASSERT_TRUE(QFile::copy(sparse, sparseBmp));

    // Besides the pipes and the large files the list has a directory and /dev/zero, which never
    // comes to an end when read.
    for (const QString& path :
         {fifo, fifoBmp, tmp.path(), QStringLiteral("/dev/zero"), sparse, sparseBmp}) {
        SCOPED_TRACE(path.toStdString());
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(ExtractIcon(path, 0).isNull());
        EXPECT_EQ(ExtractIconCount(path), 0);
        EXPECT_TRUE(LoadPictureFile(path).isNull());
        // All three calls together must take less than a second, which leaves no room for reading
        // such a source at length before giving up.
        EXPECT_LT(timer.elapsed(), 1000);
    }
}

TEST(ThemeNames, BareNamesAndDesktopEntriesFindTheThemeIcon) {
    qxtest::TempHome home;
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    // The icon goes into hicolor, the theme that icon lookup falls back to, below the data
    // directory of the temporary home. It is thus found whatever theme the desktop uses.
    const QString themed = home.file("data/icons/hicolor/32x32/apps/qxtest-fixture-icon.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(themed).path()));
    ASSERT_TRUE(red.save(themed, "PNG"));

    // A bare name is looked up in the icon theme and counts as a single icon, so index 1 gives
    // nothing. An unknown name gives a count of 0.
    EXPECT_EQ(ExtractIconCount("qxtest-fixture-icon"), 1);
    EXPECT_TRUE(hasColor(ExtractIcon("qxtest-fixture-icon", 0), 16, 16, qRgb(255, 0, 0)));
    EXPECT_TRUE(ExtractIcon("qxtest-fixture-icon", 1).isNull());
    EXPECT_EQ(ExtractIconCount("qxtest-no-such-icon"), 0);
    EXPECT_TRUE(ExtractIcon("qxtest-no-such-icon", 0).isNull());
    // An ending of a file kind is a file name, never a theme name.
    EXPECT_TRUE(ExtractIcon("qxtest-fixture-icon.exe", 0).isNull());

    // fixture.desktop says Icon=qxtest-fixture-icon.
    EXPECT_TRUE(hasColor(ExtractIcon(icon("fixture.desktop"), 0), 16, 16, qRgb(255, 0, 0)));
    EXPECT_EQ(ExtractIconCount(icon("fixture.desktop")), 1);

    // Icon= may also hold a path, even to a program with several icons. Red is the colour of its
    // group 0, so the first one is taken.
    const QString byPath = qxtest::writeFile(
        home.file("apps/bypath.desktop"),
        "[Desktop Entry]\nType=Application\nName=P\nIcon=" + icon("three.exe").toUtf8() + "\n");
    EXPECT_TRUE(hasColor(ExtractIcon(byPath, 0), 8, 16, qRgb(255, 0, 0)));

    // An entry that names itself as its icon: the lookup has to end with no icon and not follow
    // the path round forever.
    const QString selfLoop = home.file("apps/loop.desktop");
    qxtest::writeFile(selfLoop, "[Desktop Entry]\nName=L\nIcon=" + selfLoop.toUtf8() + "\n");
    EXPECT_TRUE(ExtractIcon(selfLoop, 0).isNull());
    const QString noIcon =
        qxtest::writeFile(home.file("apps/none.desktop"), "[Desktop Entry]\nName=N\n");
    EXPECT_EQ(ExtractIconCount(noIcon), 0);
    // Bytes that form no valid entry give a null image, like an entry without an Icon line.
    const QString garbage = qxtest::writeFile(home.file("apps/bad.desktop"), "\x01\x02[[[=\n");
    EXPECT_TRUE(ExtractIcon(garbage, 0).isNull());
}

TEST(RankIconEntries, TheExactSizeThenTheClosestAt32ElseTheSmallestAtOrAbove) {
    struct Case {
        int side;
        std::vector<std::pair<int, int>> entries; // side and colour depth of each image
        // Indices into entries, best first; every entry appears in it, so that a caller can go on
        // to the next when an image fails.
        std::vector<std::size_t> order;
    };
    // In the second row both 32s come first, the deeper one ahead; 24 and 40 are equally far and
    // the larger wins, giving 3, 2, 1, 0. At 48 the sides 64 and 256 precede 32 and 16, although
    // 32 is as near as 64. At 64 nothing is large enough, so the deeper 48 leads.
    const Case cases[] = {
        // At 32 the closest wins, the larger of two equally close, as Windows picks.
        {32, {{16, 32}, {64, 32}}, {0, 1}},
        {32, {{24, 8}, {40, 8}, {32, 4}, {32, 8}}, {3, 2, 1, 0}},
        // Elsewhere the smallest at or above the side, then the largest below it.
        {48, {{16, 32}, {32, 32}, {64, 32}, {256, 32}}, {2, 3, 1, 0}},
        {64, {{16, 32}, {48, 8}, {32, 32}, {48, 32}}, {3, 1, 2, 0}},
        {24, {{16, 32}, {48, 32}, {32, 32}}, {2, 1, 0}},
        {128, {{48, 32}, {64, 4}, {64, 32}, {16, 32}}, {2, 1, 0, 3}},
        {16, {{32, 32}, {16, 4}, {16, 8}}, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        std::vector<IconDirEntry> entries;
        // The images are square, so the side serves as width and height. The last member stays
        // empty: the expected order follows from side and depth alone.
        for (const auto& [side, depth] : c.entries)
            entries.push_back({side, side, depth, {}});
        EXPECT_EQ(RankIconEntries(entries, c.side), c.order);
    }
}

TEST(ExtractIcon, TakesTheImageBestForTheSideAskedFor) {
    struct Case {
        const char* file;
        int index;
        int side;
        QSize size;
        // The size of the image as returned, which for stored images need not be the side asked
        // for.
        QPoint at;
        QRgb colour;
    };
    const Case cases[] = {
        // sizes.ico: 16x16 yellow, 40x40 cyan, 64x64 magenta.
        {"sizes.ico", 0, 32, {40, 40}, {20, 20}, qRgb(0, 255, 255)},
        {"sizes.ico", 0, 48, {64, 64}, {20, 20}, qRgb(255, 0, 255)},
        {"sizes.ico", 0, 128, {64, 64}, {20, 20}, qRgb(255, 0, 255)},
        {"sizes.ico", 0, 16, {16, 16}, {8, 8}, qRgb(255, 255, 0)},
        // Programs: 16x16 yellow and the 32x32 images; above 32 the deep 32x32 one.
        {"three.exe", 1, 64, {32, 32}, {8, 16}, qRgb(0, 255, 0)},
        {"three16.exe", 2, 64, {32, 32}, {8, 16}, qRgb(0, 0, 255)},
        {"three64.dll", 0, 16, {16, 16}, {8, 8}, qRgb(255, 255, 0)},
        // Vector images drawn to fit the side.
        {"shape.svg", 0, 64, {64, 64}, {17, 10}, qRgb(0, 0, 255)},
        {"shape.svg", 0, 128, {128, 128}, {33, 10}, qRgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.side));
        // Stored images are chosen, not scaled: asked for 48, sizes.ico gives its 64x64 image, and
        // for 128 the same one, as the largest below. Only the SVG comes out at exactly the side
        // asked for.
        const QImage img = ExtractIcon(icon(c.file), c.index, c.side);
        ASSERT_EQ(img.size(), c.size);
        EXPECT_TRUE(hasColor(img, c.at.x(), c.at.y(), c.colour));
    }
    const QImage svg = ExtractIcon(icon("shape.svg"), 0, 128);
    // The blue part starts at a quarter of the width, so at 128 the edge is at x=32: 31 is still
    // clear, and 33 in the table above is blue. An edge this sharp shows that the SVG was drawn at
    // 128 and not enlarged from a smaller image.
    EXPECT_TRUE(isTransparent(svg, 31, 10));
}

TEST(ThemeNames, TheThemeSizeBestForTheSideAskedFor) {
    qxtest::TempHome home;
    // Each size has its own colour, so the colour tells which file was used. A scaled copy of
    // another size would have the right dimensions but the wrong colour.
    const struct {
        int side;
        QRgb colour;
    } sizes[] = {{32, qRgb(255, 0, 0)}, {64, qRgb(0, 255, 0)}, {128, qRgb(0, 0, 255)}};
    for (const auto& s : sizes) {
        QImage img(s.side, s.side, QImage::Format_ARGB32);
        img.fill(s.colour);
        const QString file =
            home.file(QStringLiteral("data/icons/hicolor/%1x%1/apps/qxtest-sized.png").arg(s.side));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(img.save(file, "PNG"));
    }
    // A second loop, because all three files must be in place before the first lookup; only then
    // does each lookup have a choice to make.
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.side);
        const QImage img = ExtractIcon("qxtest-sized", 0, s.side);
        ASSERT_EQ(img.size(), QSize(s.side, s.side));
        EXPECT_TRUE(hasColor(img, 4, 4, s.colour));
    }
}
