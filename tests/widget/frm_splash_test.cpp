// The splash window as drawn: size, panel, etched frames, caption and icon.
#include "buttonbar/frm_splash.h"

#include "model/shared_routines.h"
#include "platform/forms/form_support.h"
#include "platform/x11/picture_window.h"
#include "platform/x11/windows.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <xcb/shape.h>
#include <xcb/xcb.h>

using namespace qxbar;

namespace {
// Checks the splash in two ways: as Qt grabs it, at chosen pixels of a 96 dpi screen, and as an X
// server shows it, comparing pixels read from the root window with the splash's own picture. A
// further test puts up a bare picture window and reads its properties and shapes back. The tests
// that need an X server skip themselves without one and open a connection of their own, so what
// they read is the server's view. The icon is plain blue so that its pixels cannot pass for the
// grey, white or red of the design.
QIcon blueIcon() {
    QPixmap blue(32, 32);
    blue.fill(QColor(0, 0, 255));
    return QIcon(blue);
}
} // namespace

TEST(frmSplash, DrawsTheDesign) {
    const ScreenTwips s = Screen();
    // The pixel positions below are twips divided by 15, so at another resolution they would all
    // miss; the test stops here instead.
    ASSERT_EQ(s.TwipsPerPixelX, 15) << "the offscreen screen is expected at 96 dpi";
    frmSplash splash(blueIcon());
    // 392 by 68 pixels.
    EXPECT_EQ(splash.size(), QSize(5880 / 15, 1020 / 15));
    EXPECT_EQ(splash.windowTitle(), "Loading QX's Button Bar");
    const QImage image = splash.grab().toImage();

    const QColor grey(128, 128, 128), white(255, 255, 255), panel(192, 192, 192);
    // The frames lie 60 / 15 = 4 and 180 / 15 = 12 pixels in, so their far sides are near 392 - 4
    // = 388 and 392 - 12 = 380. Their colours are reversed: grey then white outside, white then
    // grey inside. The icon starts at 270 / 15 = 18 and is 32 wide, so 34 is its middle.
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
            // Strong red only: a glyph edge half pure red and half panel is about (223, 96, 96)
            // and is not counted.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                ++(label1.contains(x, y) ? red : redOutside);
                // A null rectangle united with another gives the other, so the first red pixel
                // starts the box.
                ink |= QRect(x, y, 1, 1);
            }
        }
    // Without this, a missing caption would pass the check for red outside the label.
    EXPECT_GT(red, 100);
    EXPECT_EQ(redOutside, 0);
    EXPECT_GE(ink.left(), label1.left());
    EXPECT_LE(ink.left(), label1.left() + 4);
    EXPECT_GE(ink.top(), label1.top());
    EXPECT_LE(ink.top(), label1.top() + 6);
}

// Run on an X server by e2e.splash_test. Nothing of Qt paints here: its event loop never runs,
// so what the screen shows is what the server drew from the window's picture as it mapped.
TEST(frmSplash, TheServerPaintsItAsItMaps) {
    if (!OnX11())
        GTEST_SKIP() << "needs an X server";
    frmSplash splash(blueIcon());
    PlaceForm(&splash, 3);
    splash.ShowNow();
    const xcb_window_t id = splash.NativeWindow();
    ASSERT_NE(id, 0u);
    // Qt sets this attribute when a widget gets its native window, so the id above must come from
    // elsewhere.
    EXPECT_FALSE(splash.testAttribute(Qt::WA_WState_Created)) << "a Qt window was made";

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto mapState = [&]() -> int {
        // A window that does not exist gives a null reply, which becomes -1.
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
        const int state = a ? a->map_state : -1;
        std::free(a);
        return state;
    };
    // Polls because the server may not have handled the splash's requests when this second
    // connection asks. After at most about 5 seconds the state is read once more, and that reading
    // decides.
    auto waitFor = [&](int state) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (mapState() != state && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return mapState() == state;
    };
    ASSERT_TRUE(waitFor(XCB_MAP_STATE_VIEWABLE));

    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(QRect(g->x, g->y, g->width, g->height), splash.geometry());
    std::free(g);

    const QImage want = splash.Picture(1.0);
    const QRect r = splash.geometry();
    // Reading the root includes the windows visible on it, so this is what the screen shows. The
    // rectangle must lie wholly on the screen, or the request fails and the reply is null.
    xcb_get_image_reply_t* got = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(r.x()), int16_t(r.y()),
                      uint16_t(r.width()), uint16_t(r.height()), ~0u),
        nullptr);
    ASSERT_NE(got, nullptr);
    // Four bytes a pixel and no padding between rows: the cast and the row arithmetic below depend
    // on it.
    ASSERT_EQ(xcb_get_image_data_length(got), r.width() * r.height() * 4);
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(got));
    // The mask drops the top byte, which is alpha in the picture and carries no colour in the
    // server's image.
    int wrong = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            wrong += (pixels[y * r.width() + x] & 0xffffff) != (want.pixel(x, y) & 0xffffff);
    std::free(got);
    EXPECT_EQ(wrong, 0) << "pixels unlike the splash's picture";

    splash.HideNow();
    // An unmapped window would still answer with a map state, so -1 proves it was destroyed and
    // not just hidden.
    EXPECT_TRUE(waitFor(-1)) << "the window is still there";
    xcb_disconnect(c);
}

// Run on an X server by e2e.splash_test. The bar's stand-in: no name or class for anything
// looking for the program's windows, and an empty input shape, so clicks reach what is below.
TEST(PictureWindow, AStandInCarriesNoNameAndTakesNoClicks) {
    if (!OnX11())
        GTEST_SKIP() << "needs an X server";
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 255));
    const auto window = PictureWindow::Show(QRect(10, 10, 40, 20), picture, QString());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->PassesInput());
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    // For a property that is not set the server answers successfully with type None, so the reply
    // itself must not be null.
    for (xcb_atom_t property : {xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_WM_CLASS)}) {
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window->Id(), property, XCB_ATOM_ANY, 0, 64), nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->type, xcb_atom_t(XCB_ATOM_NONE)) << "property " << property << " is set";
        std::free(p);
    }
    // A window whose shape was never set reports one rectangle, so a count of zero means an empty
    // input shape was really applied.
    xcb_shape_get_rectangles_reply_t* input = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, window->Id(), XCB_SHAPE_SK_INPUT), nullptr);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->rectangles_len, 0u) << "the window takes input somewhere";
    std::free(input);
    xcb_shape_get_rectangles_reply_t* bounding = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, window->Id(), XCB_SHAPE_SK_BOUNDING), nullptr);
    ASSERT_NE(bounding, nullptr);
    EXPECT_EQ(bounding->rectangles_len, 1u) << "the picture must still show whole";
    std::free(bounding);
    xcb_disconnect(c);
}
