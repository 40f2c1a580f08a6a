// Ctrl + left click (XTEST) to a dialog's window mapped, for several targets by turns; each
// dialog is closed again by WM_DELETE_WINDOW before the next click.
//   dialog_click_bench RUNS NAME:X:Y:[plain:]TITLE ...
// "plain:" clicks without Ctrl. Per target it prints the first open, then the median and the
// 10th and 90th percentile of the others (all of them when there is one), in milliseconds.
#include "x_watch.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using bench::nowMs;
using bench::windowName;

namespace {

// A missed run adds nothing to times, so times.front() is the first open that mapped, which need
// not be the first click. The values are milliseconds in click order, and the report relies on
// that order to tell the first open from the later ones.
struct Target {
    std::string name, title;
    int x = 0, y = 0;
    bool ctrl = true;
    std::vector<double> times;
    int missed = 0;
};

// The server answers a client's requests in order, so a reply to this cheap query means the fake
// input sent before it has been processed. The reply is only freed.
void sync(xcb_connection_t* c) {
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// For motion, detail 0 makes x and y absolute and XCB_NONE picks the screen the pointer is on.
// Buttons and keys carry their number in detail and leave x and y unused. The request is only
// queued until a flush or a round trip.
void fake(xcb_connection_t* c, uint8_t type, uint8_t detail, int x = 0, int y = 0) {
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, XCB_NONE, int16_t(x), int16_t(y), 0);
}

// The 0 for only_if_exists makes the server create a name it doesn't know yet, so XCB_NONE comes
// back only when the request itself fails.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    free(r);
    return a;
}

// The server returns one flat table with keysyms_per_keycode entries for each keycode, so dividing
// the index gives the key. With min_keycode 8 and 7 entries per key, a match at index 203 is
// keycode 8 + 203 / 7 = 37. Real keycodes start at 8, which leaves 0 free to mean not found.
xcb_keycode_t keycodeOf(xcb_connection_t* c, xcb_keysym_t sym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* r = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    xcb_keycode_t code = 0;
    if (r) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        for (int i = 0; i < count * r->keysyms_per_keycode && !code; ++i)
            if (syms[i] == sym)
                code = xcb_keycode_t(setup->min_keycode + i / r->keysyms_per_keycode);
        free(r);
    }
    return code;
}

// Runs the event loop until pred(event) says done or the deadline passes. New windows get
// their structure events selected so their maps and unmaps are seen.
template <typename Pred> bool waitFor(xcb_connection_t* c, double deadline, Pred pred) {
    while (nowMs() < deadline) {
        // The queue is emptied before poll, because events xcb has already read no longer make the
        // descriptor readable. The 50 ms limit on poll brings the loop back to the deadline test
        // when nothing arrives.
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            // The mask drops the top bit, which marks events sent by another client.
            if ((ev->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
                auto* cn = reinterpret_cast<xcb_create_notify_event_t*>(ev);
                const uint32_t m = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, cn->window, XCB_CW_EVENT_MASK, &m);
                xcb_flush(c);
            }
            // The event is freed right after this call, so pred must copy out what it needs.
            const bool done = pred(ev);
            free(ev);
            if (done)
                return true;
        }
        pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&pfd, 1, 50);
    }
    return false;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: dialog_click_bench RUNS NAME:X:Y:TITLE ...\n");
        return 2;
    }
    const int runs = atoi(argv[1]);
    std::vector<Target> targets;
    for (int i = 2; i < argc; ++i) {
        Target t;
        char name[64];
        int used = 0;
        // %n stores the characters read so far and isn't counted in the result, hence 3. For
        // "bar:10:20:Configure Button" used is 10, and the title is taken from there whole, spaces
        // and colons included.
        if (sscanf(argv[i], "%63[^:]:%d:%d:%n", name, &t.x, &t.y, &used) != 3)
            return 2;
        t.name = name;
        t.title = argv[i] + used;
        if (t.title.rfind("plain:", 0) == 0) {
            t.ctrl = false;
            t.title.erase(0, 6);
        }
        targets.push_back(t);
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Reports windows created directly under the root, which is how waitFor learns of a new
    // dialog. It is selected before the first click so that no creation is missed.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS"),
                     deleteWindow = atom(c, "WM_DELETE_WINDOW");
    const xcb_keycode_t ctrl = keycodeOf(c, 0xffe3); // Control_L
    if (!ctrl)
        return 2;

    for (int run = 0; run < runs; ++run) {
        for (Target& t : targets) {
            // The pointer is moved and given 50 ms to settle before the clock starts, so the move
            // isn't part of the measured time.
            fake(c, XCB_MOTION_NOTIFY, 0, t.x, t.y);
            sync(c);
            usleep(50000);
            const double start = nowMs();
            if (t.ctrl)
                fake(c, XCB_KEY_PRESS, ctrl);
            // Ctrl goes down before the button and up after it, so both button events carry the
            // Control state.
            fake(c, XCB_BUTTON_PRESS, 1);
            fake(c, XCB_BUTTON_RELEASE, 1);
            if (t.ctrl)
                fake(c, XCB_KEY_RELEASE, ctrl);
            xcb_flush(c);
            xcb_window_t dialog = XCB_NONE;
            double mapped = -1;
            waitFor(c, start + 10000, [&](xcb_generic_event_t* ev) {
                if ((ev->response_type & 0x7f) != XCB_MAP_NOTIFY)
                    return false;
                auto* mn = reinterpret_cast<xcb_map_notify_event_t*>(ev);
                // Other windows may map in the meantime; only an exact title match ends the wait.
                // The clock is read after this lookup, so its cost is part of the sample.
                if (windowName(c, mn->window) != t.title)
                    return false;
                mapped = nowMs() - start;
                dialog = mn->window;
                return true;
            });
            if (mapped < 0) {
                ++t.missed;
                continue;
            }
            t.times.push_back(mapped);
            // The ICCCM close request: type WM_PROTOCOLS, with the protocol atom and a timestamp
            // as 32-bit data. The program closes the dialog itself and keeps running, which lets
            // later runs measure a warm open.
            xcb_client_message_event_t msg{};
            msg.response_type = XCB_CLIENT_MESSAGE;
            msg.format = 32;
            msg.window = dialog;
            msg.type = protocols;
            msg.data.data32[0] = deleteWindow;
            msg.data.data32[1] = XCB_CURRENT_TIME;
            // With an empty event mask the server delivers the event to the client that created
            // the window.
            xcb_send_event(c, 0, dialog, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char*>(&msg));
            xcb_flush(c);
            // A program may hide its dialog or destroy it, so either event counts as closed. A
            // timeout is only reported, and the runs go on.
            if (!waitFor(c, nowMs() + 10000, [&](xcb_generic_event_t* ev) {
                    const uint8_t type = ev->response_type & 0x7f;
                    if (type == XCB_UNMAP_NOTIFY)
                        return reinterpret_cast<xcb_unmap_notify_event_t*>(ev)->window == dialog;
                    if (type == XCB_DESTROY_NOTIFY)
                        return reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window == dialog;
                    return false;
                }))
                fprintf(stderr, "%s: the dialog did not close\n", t.name.c_str());
            usleep(150000);
        }
    }
    for (const Target& t : targets) {
        if (t.times.empty()) {
            printf("  %-14s no dialog mapped (%d missed)\n", t.name.c_str(), t.missed);
            continue;
        }
        // The first open is left out of the percentiles since it may include one-time loading; a
        // lone sample is kept so that percentile has a value to work on.
        const std::vector<double> warm =
            t.times.size() > 1 ? std::vector<double>(t.times.begin() + 1, t.times.end()) : t.times;
        printf("  %-14s first %7.2f ms   then median %7.2f   p10 %7.2f   p90 %7.2f   (%zu runs, "
               "%d missed)\n",
               t.name.c_str(), t.times.front(), percentile(warm, 0.5), percentile(warm, 0.1),
               percentile(warm, 0.9), t.times.size(), t.missed);
    }
    xcb_disconnect(c);
    return 0;
}
