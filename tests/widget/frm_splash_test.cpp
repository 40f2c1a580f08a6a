// The splash window as drawn: size, panel, etched frames, caption and icon.
#include "window/frm_splash.h"

#include "platform/forms.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {
QIcon blueIcon() {
    QPixmap blue(32, 32);
    blue.fill(QColor(0, 0, 255));
    return QIcon(blue);
}
} // namespace

TEST(frmSplash, DrawsTheDesign) {
    const ScreenTwips s = Screen();
    ASSERT_EQ(s.TwipsPerPixelX, 15) << "the offscreen screen is expected at 96 dpi";
    frmSplash splash(blueIcon());
    EXPECT_EQ(splash.size(), QSize(5880 / 15, 1020 / 15));
    EXPECT_EQ(splash.windowTitle(), "Loading QX's Button Bar");
    const QImage image = splash.grab().toImage();

    const QColor grey(128, 128, 128), white(255, 255, 255), panel(192, 192, 192);
    struct {
        int x, y;
        QColor colour;
        const char* what;
    } points[] = {
        {1, 1, panel, "panel outside the frames"},
        {4, 30, grey, "outer frame, left (60 twips in)"},
        {200, 4, grey, "outer frame, top"},
        {200, 64, white, "outer frame, bottom"},
        {388, 30, white, "outer frame, right"},
        {12, 30, white, "inner frame, left (180 twips in)"},
        {200, 12, white, "inner frame, top"},
        {200, 56, grey, "inner frame, bottom"},
        {380, 30, grey, "inner frame, right"},
        {34, 34, QColor(0, 0, 255), "icon at 270, 270 twips"},
    };
    for (auto& p : points)
        EXPECT_EQ(image.pixelColor(p.x, p.y), p.colour) << p.what;

    // The caption is red text in its label's place (990, 270, 4605 x 465 twips) and nowhere
    // else, starting at the place's top left corner (the glyphs keep a few pixels off it).
    const QRect label1(66, 18, 307, 31);
    int red = 0, redOutside = 0;
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                ++(label1.contains(x, y) ? red : redOutside);
                ink |= QRect(x, y, 1, 1);
            }
        }
    EXPECT_GT(red, 100);
    EXPECT_EQ(redOutside, 0);
    EXPECT_GE(ink.left(), label1.left());
    EXPECT_LE(ink.left(), label1.left() + 4);
    EXPECT_GE(ink.top(), label1.top());
    EXPECT_LE(ink.top(), label1.top() + 6);
}
