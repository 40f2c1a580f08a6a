// The bar's own dock strip under i3: an empty dock window that i3 keeps tiled windows off.
#include "platform/x11/i3_dock_strip.h"

#include "platform/x11/screens.h"
#include "platform/x11/windows.h"

#include <cstring>
#include <xcb/xcb.h>

namespace qxbar {

namespace {

struct StripState {
    uint32_t window = 0;
    QRect place;
    QRgb colour = 0;
};

StripState& strip() {
    static StripState state;
    return state;
}

void setCardinals(xcb_connection_t* c, uint32_t window, const char* name, const uint32_t* values,
                  uint32_t count) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XAtom(c, name), XCB_ATOM_CARDINAL, 32,
                        count, values);
}

void setText(xcb_connection_t* c, uint32_t window, uint32_t property, const char* text,
             std::size_t length) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, 8,
                        uint32_t(length), text);
}

uint32_t makeStrip(xcb_connection_t* c, const QRect& place, const uint32_t (&partial)[12],
                   QRgb colour) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t id = xcb_generate_id(c);
    // A plain fill of the bar's colour: i3 shows the strip across the whole output.
    const uint32_t values[] = {uint32_t(colour & 0xFFFFFF)};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, XRootWindow(c), int16_t(place.x()),
                      int16_t(place.y()), uint16_t(place.width()), uint16_t(place.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    const xcb_atom_t dock = XAtom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XAtom(c, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    // i3 puts a dock at the top or the bottom by its strut.
    setCardinals(c, id, "_NET_WM_STRUT_PARTIAL", partial, 12);
    setCardinals(c, id, "_NET_WM_STRUT", partial, 4);
    static constexpr char kName[] = "QXBar edge";
    static constexpr char kClass[] = "qxbar-edge\0QXBar"; // instance and class, each ended
    setText(c, id, XCB_ATOM_WM_NAME, kName, std::strlen(kName));
    setText(c, id, XCB_ATOM_WM_CLASS, kClass, sizeof kClass);
    // Never given the keyboard: flags InputHint, input false.
    const uint32_t hints[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        hints);
    xcb_map_window(c, id);
    return id;
}

} // namespace

void SetI3DockStrip(const QRect& window, const Strut& s, QColor colour) {
    xcb_connection_t* c = XConnection();
    if (!c)
        return;
    const bool top = s.Top > 0, bottom = !top && s.Bottom > 0;
    const QRect place = top || bottom ? window : QRect();
    StripState& now = strip();
    if (place == now.place && colour.rgb() == now.colour && (now.window != 0) == !place.isNull())
        return;
    if (now.window != 0)
        xcb_destroy_window(c, now.window);
    now = StripState{};
    if (!place.isNull() && place.isValid()) {
        // Only the reserved edge: i3 reads no other, and a side strut would mean nothing to it.
        const uint32_t partial[12] = {0,
                                      0,
                                      top ? uint32_t(s.Top) : 0,
                                      bottom ? uint32_t(s.Bottom) : 0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      top ? uint32_t(s.TopStartX) : 0,
                                      top ? uint32_t(s.TopEndX) : 0,
                                      bottom ? uint32_t(s.BottomStartX) : 0,
                                      bottom ? uint32_t(s.BottomEndX) : 0};
        now.window = makeStrip(c, place, partial, colour.rgb());
        now.place = place;
        now.colour = colour.rgb();
    }
    xcb_flush(c);
}

uint32_t I3DockStripWindow() {
    return strip().window;
}

} // namespace qxbar
