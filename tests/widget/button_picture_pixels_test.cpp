// The buttons' pictures as the screen shows them: drawn 1:1 on device pixels at every button
// size and scale factor (run once as it is and once with QT_SCALE_FACTOR=2).
#include "buttonbar/button_pictures.h"
#include "buttonbar/configuration.h"
#include "buttonbar/frm_bar.h"
#include "model/settings.h"
#include "platform/desktop/messagebox.h"
#include "platform/forms/form_support.h"
#include "platform/system/program.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

QString fixture(const QString& name) {
    return qxtest::fixturePath("icons/" + name);
}

// The ratio the run was started for: QT_SCALE_FACTOR's, else 1.
qreal askedRatio() {
    bool ok = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && factor > 0 ? factor : 1.0;
}

// The grab is in device pixels, so a 48 control at ratio 2 gives 96x96. The fixed format matters
// because QImage's == treats images of different formats as unequal.
QImage onScreen(QWidget& control) {
    return control.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

const QRgb kBlue = qRgb(0, 0, 255);

// shape.svg on the blank face: blue from a quarter across, the face's own colours left of
// it, nothing in between. Antialiasing of an axis-aligned edge on a whole device pixel adds no
// colour, so any other colour is a resampled picture.
::testing::AssertionResult hasHardEdge(const QImage& shot, int side) {
    // The side is in device pixels. Checking it first also keeps the pixel reads below inside the
    // image.
    if (shot.size() != QSize(side, side))
        return ::testing::AssertionFailure()
               << "shot of " << shot.width() << "x" << shot.height() << ", want " << side;
    const QSet<QRgb> face = {qRgb(192, 192, 192), qRgb(255, 255, 255), qRgb(128, 128, 128),
                             qRgb(0, 0, 0)};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QRgb got = shot.pixel(x, y);
            // With side 48 the edge is at 12: columns 0 to 11 must hold face colours and 12 to 47
            // pure blue, in every row.
            const bool ok = x >= side / 4 ? got == kBlue : face.contains(got);
            if (!ok)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") is #"
                       << QString::number(got, 16).toStdString() << " at side " << side;
        }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ButtonPicturePixels, TheRunHasTheScaleFactorItWasStartedFor) {
    ImageControl control;
    // The other tests work out their expected sizes from askedRatio(), so they only mean something
    // if the widgets really have that ratio.
    EXPECT_DOUBLE_EQ(control.devicePixelRatioF(), askedRatio());
}

TEST(ButtonPicturePixels, AnSvgKeepsItsHardEdgeAtEveryButtonSize) {
    for (const int size : {32, 48, 64}) {
        SCOPED_TRACE(size);
        ImageControl control;
        control.resize(size, size);
        const PictureScale scale = ButtonPictureScale(size, &control);
        QImage picture;
        ASSERT_EQ(LoadButtonPicture(picture, fixture("shape.svg"), 0, scale), 0);
        control.setPicture(picture);
        const QImage shot = onScreen(control);
        EXPECT_TRUE(hasHardEdge(shot, qRound(size * askedRatio())));
        // A hard edge alone would not show a changed face pixel; comparing the whole image with
        // the loaded picture does.
        EXPECT_EQ(shot, picture.convertToFormat(QImage::Format_ARGB32)) << "not drawn 1:1";
    }
}

TEST(ButtonPicturePixels, AtThirtyTwoAndRatioOneTheScreenShowsTheDesignsPicture) {
    // The stored pictures are compared with a 32x32 control, whose grab would be 64x64 at ratio 2.
    if (askedRatio() != 1.0)
        GTEST_SKIP() << "only at scale factor 1";
    // What LoadButtonPicture gave before pictures followed the button's size.
    for (const char* name : {"multi.ico", "three.exe-2", "shape.svg"}) {
        SCOPED_TRACE(name);
        const QImage before =
            QImage(fixture(QStringLiteral("at32/%1.png").arg(QLatin1String(name))))
                .convertToFormat(QImage::Format_ARGB32);
        ImageControl control;
        control.resize(32, 32);
        control.setPicture(before);
        EXPECT_EQ(onScreen(control), before);
    }
}

namespace {

// Gives each test a program directory inside its own temporary home, where the settings file it
// writes is the one LoadConfiguration reads.
class BarPicturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_programDir = m_home.file("opt/tools");
        QDir().mkpath(m_programDir);
        OverrideProgramPath(m_programDir + "/qxbar");
        // Answers every message at once, so a load that reports something does not wait for a
        // click.
        SetMessageHandler([](const QString&, int, const QString&) { return IDOK; });
    }
    // Both overrides live outside the fixture object and would otherwise carry over into the next
    // test.
    void TearDown() override {
        SetMessageHandler({});
        OverrideProgramPath(QString());
    }
    // Button 1 gets the picture with the known edge, and button 2 an empty Icon= so that it shows
    // the blank face.
    void writeIni(int buttonSize) {
        qxtest::writeFile(m_programDir + "/qxbar.ini",
                          "[Options]\r\nNum_Buttons=3\r\nLocation=1\r\nButton_Size=" +
                              QByteArray::number(buttonSize) + "\r\n[Button_01]\r\nIcon=" +
                              fixture("shape.svg").toUtf8() + ",0\r\n[Button_02]\r\nIcon=\r\n");
    }

    qxtest::TempHome m_home;
    QString m_programDir;
};

} // namespace

TEST_F(BarPicturesTest, TheBarMakesItsPicturesForItsButtonSizeAndRemakesThemOnAChange) {
    // The window has to exist before the load, which puts the pictures into its controls.
    frmBar window({});
    writeIni(64);
    ASSERT_TRUE(LoadConfiguration("", 0));
    ASSERT_GE(bar().ButtonsShown, 3);
    const int big = qRound(64 * askedRatio());
    EXPECT_TRUE(hasHardEdge(onScreen(*window.imgButton(1)), big));
    EXPECT_EQ(onScreen(*window.imgButton(2)),
              BlankButtonFace({64, askedRatio()}).convertToFormat(QImage::Format_ARGB32));

    // The button size changed by a reload, then by a re-arrange alone.
    writeIni(48);
    ASSERT_TRUE(LoadConfiguration("", bar().ButtonsShown));
    EXPECT_TRUE(hasHardEdge(onScreen(*window.imgButton(1)), qRound(48 * askedRatio())));

    // Only the setting in memory changes here and no file is read, so ArrangeBar itself has to
    // notice that the 48 pictures no longer fit.
    config().ButtonSize = 32;
    ArrangeBar(config().BarLocation);
    const PictureScale scale = ButtonPictureScale(32, &window);
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        EXPECT_TRUE(IsMadeFor(window.imgButton(b)->picture(), scale));
    }
    EXPECT_TRUE(hasHardEdge(onScreen(*window.imgButton(1)), qRound(32 * askedRatio())));
    EXPECT_EQ(window.imgButton(2)->picture(), window.imgTemplate(0));
}

// Buttons naming the same icon share one picture within a load; each button still shows what
// its icon gives alone, failures are listed in button order, and the next load reads anew.
TEST_F(BarPicturesTest, ButtonsSharingAnIconShowItsPictureAndTheNextLoadReadsItAnew) {
    frmBar window({});
    // A copy in the temporary home can be replaced later under the same path without touching the
    // fixture.
    const QString picture = m_home.file("pic.png");
    QFile::copy(fixture("green.png"), picture);
    const QString missing = m_home.file("missing.ico");
    // Entry b - 1 belongs to button b. Buttons 1 and 4, 2 and 7, and 3 and 6 name the same icon,
    // while button 5 shares only the file with button 2, not the index.
    const QStringList icons = {picture + ",0",
                               fixture("three.exe") + ",1",
                               missing + ",0",
                               picture + ",0",
                               fixture("three.exe") + ",2",
                               missing + ",0",
                               fixture("three.exe") + ",1"};
    // Button 0 takes no icon from the list, so seven icons need Num_Buttons=8.
    QByteArray ini =
        "[Options]\r\nLocation=1\r\nNum_Buttons=" + QByteArray::number(icons.size() + 1) + "\r\n";
    // The section name has a fixed zero before the number, so this holds for up to nine icons.
    for (int b = 1; b <= icons.size(); ++b)
        ini += "[Button_0" + QByteArray::number(b) + "]\r\nIcon=" + icons[b - 1].toUtf8() + "\r\n";
    qxtest::writeFile(m_programDir + "/qxbar.ini", ini);
    QStringList messages;
    SetMessageHandler([&](const QString& text, int, const QString&) {
        messages << text;
        return IDOK;
    });
    // Loads each icon directly, apart from the configuration load, and expects the button to hold
    // the same image. The result code is not checked because the missing icons fail here too;
    // their buttons must match whatever that call leaves.
    const auto expectAlone = [&] {
        for (int b = 1; b <= icons.size(); ++b) {
            SCOPED_TRACE(icons[b - 1].toStdString());
            const QStringList parts = icons[b - 1].split(',');
            QImage alone;
            LoadButtonPicture(alone, parts[0], parts[1].toInt(),
                              ButtonPictureScale(config().ButtonSize, &window));
            EXPECT_EQ(window.imgButton(b)->picture(), alone);
        }
    };
    ASSERT_TRUE(LoadConfiguration("", 0));
    ASSERT_GT(bar().ButtonsShown, icons.size());
    expectAlone();
    // Pictures shared by file name alone, without the index, would make these two equal.
    EXPECT_NE(window.imgButton(2)->picture(), window.imgButton(5)->picture());
    // Both missing icons have to come in a single message, button 3 before button 6.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages[0].endsWith("Button_03 - Icon=" + missing + "\r\nButton_06 - Icon=" + missing))
        << messages[0].toStdString();

    const QImage before = window.imgButton(1)->picture();
    // QFile::copy does not overwrite an existing file, so the old picture has to go first.
    QFile::remove(picture);
    QFile::copy(fixture("small.xpm"), picture);
    ASSERT_TRUE(LoadConfiguration("", bar().ButtonsShown));
    expectAlone();
    // Shows that the replacement really looks different; otherwise a picture kept from the first
    // load could pass the check above.
    EXPECT_NE(window.imgButton(1)->picture(), before);
}
