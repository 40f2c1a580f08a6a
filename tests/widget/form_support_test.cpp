// The image control's mark: at the edge it is asked for, light and dark in it so that it
// reads on any picture, and gone when taken away.
#include "platform/forms/form_support.h"

#include "test_support.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace qxbar;

namespace {

QImage onScreen(ImageControl& control) {
    return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels of the rectangle are light (gray above 200) and dark (below 60).
std::pair<int, int> lightAndDark(const QImage& image, const QRect& area) {
    int light = 0, dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int gray = qGray(image.pixel(x, y));
            light += gray > 200;
            dark += gray < 60;
        }
    return {light, dark};
}

} // namespace

TEST(ImageControlMark, ReadsOnLightAndDarkPicturesAtEveryEdge) {
    struct Case {
        MarkEdge edge;
        QRect where; // the band of a 48-pixel button the mark lies in
    } cases[] = {
        {MarkEdge::Top, QRect(12, 0, 24, 8)},
        {MarkEdge::Bottom, QRect(12, 40, 24, 8)},
        {MarkEdge::Left, QRect(0, 12, 8, 24)},
        {MarkEdge::Right, QRect(40, 12, 8, 24)},
    };
    for (const QColor picture : {QColor(Qt::black), QColor(Qt::white), QColor(128, 128, 128)}) {
        QImage face(48, 48, QImage::Format_RGB32);
        face.fill(picture);
        for (const Case& c : cases) {
            ImageControl control;
            control.resize(48, 48);
            control.setPicture(face);
            const QImage plain = onScreen(control);
            control.setMark(c.edge);
            const QImage marked = onScreen(control);
            // Whatever the picture, the mark has light and dark pixels side by side.
            int changed = 0;
            for (int y = c.where.top(); y <= c.where.bottom(); ++y)
                for (int x = c.where.left(); x <= c.where.right(); ++x)
                    changed += marked.pixel(x, y) != plain.pixel(x, y);
            EXPECT_GT(changed, 20) << picture.name().toStdString();
            const auto [light, dark] = lightAndDark(marked, c.where);
            EXPECT_GE(light, 10) << picture.name().toStdString();
            EXPECT_GE(dark, 10) << picture.name().toStdString();
            // Nothing of it outside its band.
            QImage outside = marked, plainOutside = plain;
            for (QImage* image : {&outside, &plainOutside})
                for (int y = c.where.top(); y <= c.where.bottom(); ++y)
                    for (int x = c.where.left(); x <= c.where.right(); ++x)
                        image->setPixel(x, y, 0);
            EXPECT_EQ(outside, plainOutside);
            control.setMark(MarkEdge::None);
            EXPECT_EQ(onScreen(control), plain);
        }
    }
}
