// What the benchmarks that watch windows on the X server read: the clock and a window's name.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace bench {

inline double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

inline std::string windowName(xcb_connection_t* c, xcb_window_t w) {
    auto cookie = xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr);
    std::string name;
    if (r) {
        name.assign(static_cast<const char*>(xcb_get_property_value(r)),
                    size_t(xcb_get_property_value_length(r)));
        free(r);
    }
    return name;
}

} // namespace bench
