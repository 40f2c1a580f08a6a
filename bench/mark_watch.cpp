// How long from a window's map until the bar's running mark shows on the screen, and from
// its destruction until the mark is gone: maps a window of class CLASS, reads one pixel of
// the root (where the mark shows) every half millisecond until it changes, destroys the
// window and waits for the pixel to come back. RUNS times; prints each run's two figures in
// ms, then the median and the largest.
//   mark_watch X Y CLASS [RUNS]
#include "x_watch.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using bench::nowMs;

namespace {

uint32_t pixelAt(xcb_connection_t* c, xcb_window_t root, int x, int y) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), 1, 1, ~0u),
        nullptr);
    uint32_t value = 0;
    if (image) {
        const int length = xcb_get_image_data_length(image);
        std::memcpy(&value, xcb_get_image_data(image), size_t(std::min(length, 4)));
        std::free(image);
    }
    return value;
}

// Milliseconds until the pixel's value is (or is no more) `value`; -1 after two seconds.
double waitPixel(xcb_connection_t* c, xcb_window_t root, int x, int y, uint32_t value,
                 bool untilDifferent, double from) {
    while (nowMs() - from < 2000) {
        if ((pixelAt(c, root, x, y) != value) == untilDifferent)
            return nowMs() - from;
        ::usleep(500);
    }
    return -1;
}

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.1f ms, largest %.1f ms over %zu runs\n", what, ms[ms.size() / 2],
                ms.back(), ms.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: mark_watch X Y CLASS [RUNS]\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const std::string wmClass = std::string(argv[3]) + '\0' + "Bench" + '\0';
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 20;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t plain = pixelAt(c, screen->root, x, y);
    std::vector<double> shown, gone;
    for (int run = 0; run < runs; ++run) {
        const xcb_window_t w = xcb_generate_id(c);
        // Away from the bar, so only the mark changes the pixel.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 300, 300, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(wmClass.size()), wmClass.data());
        const double mapped = nowMs();
        xcb_map_window(c, w);
        xcb_flush(c);
        const double on = waitPixel(c, screen->root, x, y, plain, true, mapped);
        const double destroyed = nowMs();
        xcb_destroy_window(c, w);
        xcb_flush(c);
        const double off = waitPixel(c, screen->root, x, y, plain, false, destroyed);
        std::printf("run %2d: mark after %.1f ms, gone after %.1f ms\n", run + 1, on, off);
        if (on < 0 || off < 0)
            return 1;
        shown.push_back(on);
        gone.push_back(off);
        ::usleep(100000);
    }
    report("map to mark on screen", shown);
    report("destroy to mark gone", gone);
    xcb_disconnect(c);
    return 0;
}
