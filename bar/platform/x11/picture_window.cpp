// Showing a picture in a window of its own straight through the X connection.
#include "platform/x11/picture_window.h"

#include "platform/x11/windows.h"

#include <algorithm>
#include <cstdlib>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace qxbar {

namespace {

// The one format written: 24-bit TrueColor stored as 32-bit little-endian pixels, red in
// the high byte, which is what QImage::Format_RGB32 holds on this host.
bool serverTakesRgb32(xcb_connection_t* c, const xcb_screen_t* screen) {
    if (screen->root_depth != 24 || xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool bits32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24)
            bits32 = f.data->bits_per_pixel == 32;
    if (!bits32)
        return false;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                       v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                       v.data->blue_mask == 0xff;
    return false;
}

// A pixmap holding pixels (RGB32), sent in bands of rows, each within the server's
// request size.
uint32_t pixmapOf(xcb_connection_t* c, const xcb_screen_t* screen, const QImage& pixels) {
    const uint32_t pixmap = xcb_generate_id(c), gc = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, pixmap, screen->root, uint16_t(pixels.width()),
                      uint16_t(pixels.height()));
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    const uint32_t rowBytes = uint32_t(pixels.bytesPerLine());
    const uint32_t maxBytes = xcb_get_maximum_request_length(c) * 4 - 64;
    const int rowsPerRequest = std::max(1, int(maxBytes / rowBytes));
    for (int y = 0; y < pixels.height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, pixels.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(pixels.width()),
                      uint16_t(rows), 0, int16_t(y), 0, 24, rowBytes * uint32_t(rows),
                      pixels.constScanLine(y));
    }
    xcb_free_gc(c, gc);
    return pixmap;
}

void setText(xcb_connection_t* c, uint32_t window, uint32_t property, uint32_t type,
             const QByteArray& text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 8, uint32_t(text.size()),
                        text.constData());
}

} // namespace

std::unique_ptr<PictureWindow> PictureWindow::Show(const QRect& geometry, const QImage& picture,
                                                   const QString& title) {
    xcb_connection_t* c = XConnection();
    if (!c || geometry.isEmpty() || picture.isNull())
        return nullptr;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!serverTakesRgb32(c, screen))
        return nullptr;
    const QImage pixels =
        picture.convertToFormat(QImage::Format_RGB32)
            .scaled(geometry.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::unique_ptr<PictureWindow> w(new PictureWindow);
    w->m_pixmap = pixmapOf(c, screen, pixels);

    w->m_window = xcb_generate_id(c);
    const uint32_t values[] = {w->m_pixmap, 1 /* override redirect */};
    xcb_create_window(c, 24, w->m_window, screen->root, int16_t(geometry.x()),
                      int16_t(geometry.y()), uint16_t(geometry.width()),
                      uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    if (!title.isEmpty()) {
        setText(c, w->m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title.toLatin1());
        setText(c, w->m_window, XAtom(c, "_NET_WM_NAME"), XAtom(c, "UTF8_STRING"), title.toUtf8());
        setText(c, w->m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                QByteArray("qxbar\0qxbar\0", 12));
        const uint32_t type = XAtom(c, "_NET_WM_WINDOW_TYPE_SPLASH");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w->m_window, XAtom(c, "_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &type);
    }
    // Known from the toolkit's own question at connection time: no round trip.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (shape && shape->present) {
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                             w->m_window, 0, 0, 0, nullptr);
        w->m_passesInput = true;
    }
    xcb_map_window(c, w->m_window);
    xcb_flush(c);
    return w;
}

bool SetBackgroundPicture(uint32_t window, const QImage& picture) {
    xcb_connection_t* c = XConnection();
    if (!c || picture.isNull())
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!serverTakesRgb32(c, screen))
        return false;
    const uint32_t pixmap = pixmapOf(c, screen, picture.convertToFormat(QImage::Format_RGB32));
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_free_pixmap(c, pixmap); // the window keeps its own reference
    xcb_flush(c);
    return true;
}

void ClearBackgroundPicture(uint32_t window) {
    if (xcb_connection_t* c = XConnection()) {
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &none);
        xcb_flush(c);
    }
}

PictureWindow::~PictureWindow() {
    xcb_connection_t* c = XConnection();
    if (!c)
        return;
    xcb_destroy_window(c, m_window);
    xcb_free_pixmap(c, m_pixmap);
    xcb_flush(c);
}

} // namespace qxbar
