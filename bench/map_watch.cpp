// Starts a program and reports how long until its window maps and until a pixel of it
// shows an expected colour: "map_ms icon_ms pid". Used by the start-up benchmark.
// MAP_WATCH_TRACE=1 hands the program the start moment (QXBAR_STARTUP_TRACE).
// MAP_WATCH_CLICK=RECORD clicks (XTEST) at X Y as soon as the pixel shows, again every 5 ms
// (6 px to either side by turns) until the recorder the click starts writes RECORD, and adds
// "click_ms clicks start_ms": when the click that started it was sent, how many were sent, and
// when the started program's main() ran, all from exec.
//   map_watch TITLE X Y RRGGBB -- program args...
#include "x_watch.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using bench::nowMs;
using bench::windowName;

// The recorder's time_ns (CLOCK_MONOTONIC, as nowMs) in ms, or -1 while there is no record.
static double recordStamp(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f)
        return -1;
    char line[512] = {};
    const size_t n = fread(line, 1, sizeof line - 1, f);
    fclose(f);
    const char* at = n ? strstr(line, "\"time_ns\":") : nullptr;
    return at && strchr(line, '\n') ? double(atoll(at + 10)) / 1e6 : -1;
}

static uint32_t rootPixel(xcb_connection_t* c, xcb_window_t root, int x, int y) {
    auto cookie =
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), 1, 1, ~0u);
    xcb_get_image_reply_t* r = xcb_get_image_reply(c, cookie, nullptr);
    uint32_t pixel = 0xffffffff;
    if (r && xcb_get_image_data_length(r) >= 4)
        memcpy(&pixel, xcb_get_image_data(r), 4);
    free(r);
    return pixel & 0xffffff;
}

int main(int argc, char** argv) {
    if (argc < 7 || strcmp(argv[5], "--") != 0) {
        fprintf(stderr, "usage: map_watch TITLE X Y RRGGBB -- program args...\n");
        return 2;
    }
    const std::string title = argv[1];
    const int px = atoi(argv[2]), py = atoi(argv[3]);
    const uint32_t colour = uint32_t(strtoul(argv[4], nullptr, 16));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    pid_t pid;
    const double start = nowMs();
    // MAP_WATCH_TRACE=1: the program reports its start-up steps against this moment.
    if (getenv("MAP_WATCH_TRACE")) {
        char ns[32];
        snprintf(ns, sizeof ns, "%lld", static_cast<long long>(start * 1e6));
        setenv("QXBAR_STARTUP_TRACE", ns, 1);
    }
    // The program's own output would mix with the figures on stdout.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid, argv[6], &actions, nullptr, argv + 6, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return 2;
    const char* clickRecord = getenv("MAP_WATCH_CLICK");
    if (clickRecord)
        unlink(clickRecord);
    double mapped = -1, visible = -1, lastClick = -1, clickTaken = -1, childMain = -1;
    int clicks = 0;
    auto clicking = [&] { return clickRecord && visible >= 0 && childMain < 0; };
    std::set<xcb_window_t> watched;
    // The pixel is watched from the start: a program may show its picture before its own
    // window maps (the bar shows a stand-in). More often once the window is mapped.
    while (nowMs() - start < 20000 && (visible < 0 || mapped < 0 || clicking())) {
        if (visible < 0 && rootPixel(c, root, px, py) == colour)
            visible = nowMs() - start;
        if (clicking()) {
            const double stamp = recordStamp(clickRecord);
            if (stamp >= 0) {
                childMain = stamp - start;
                clickTaken = lastClick;
                continue;
            }
            const int x = px + (clicks % 2 ? 6 : -6);
            xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(x),
                                int16_t(py), 0);
            xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_flush(c);
            lastClick = nowMs() - start;
            ++clicks;
            usleep(5000);
        } else if (visible >= 0 && mapped < 0) {
            pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&pfd, 1, 100);
        } else {
            usleep(mapped >= 0 ? 200 : 500);
        }
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            const uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                auto* cn = reinterpret_cast<xcb_create_notify_event_t*>(ev);
                const uint32_t m = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, cn->window, XCB_CW_EVENT_MASK, &m);
                watched.insert(cn->window);
                xcb_flush(c);
            } else if (type == XCB_MAP_NOTIFY) {
                auto* mn = reinterpret_cast<xcb_map_notify_event_t*>(ev);
                if (mapped < 0 && watched.count(mn->window) && windowName(c, mn->window) == title)
                    mapped = nowMs() - start;
            }
            free(ev);
        }
    }
    if (clickRecord)
        printf("%.2f %.2f %d %.2f %d %.2f\n", mapped, visible, int(pid), clickTaken, clicks,
               childMain);
    else
        printf("%.2f %.2f %d\n", mapped, visible, int(pid));
    fflush(stdout);
    if (getenv("MAP_WATCH_KEEP") == nullptr) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    xcb_disconnect(c);
    return mapped >= 0 && visible >= 0 ? 0 : 1;
}
