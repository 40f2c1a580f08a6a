// A tiny X client for tests: maps 100x100 top-level windows and waits.
//
// Usage: xclient_window [--title TEXT] [--no-pid] [--fork] [--class INSTANCE] [--app-id ID]
//                       [--count N]
//   --title   WM_NAME and _NET_WM_NAME (default "xclient_window")
//   --no-pid  does not set _NET_WM_PID (the window is then known by _NET_STARTUP_ID only,
//             which comes from $DESKTOP_STARTUP_ID when set)
//   --fork    the window belongs to a forked child; the started process exits at once
//   --class   WM_CLASS's instance name (default "xclient_window"; the class is "XClient")
//   --app-id  sets _GTK_APPLICATION_ID
//   --count   maps N windows alike (default 1)
// It exits when the window manager's close button (WM_DELETE_WINDOW) is used on one of its
// windows, or when one is destroyed or the display goes away.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

void setText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, uint32_t(text.size()),
                        text.data());
}

} // namespace

int main(int argc, char** argv) {
    std::string title = "xclient_window", instance = "xclient_window", appId;
    bool setPid = true, fork = false;
    int count = 1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--title") && i + 1 < argc)
            title = argv[++i];
        else if (!std::strcmp(argv[i], "--no-pid"))
            setPid = false;
        else if (!std::strcmp(argv[i], "--fork"))
            fork = true;
        else if (!std::strcmp(argv[i], "--class") && i + 1 < argc)
            instance = argv[++i];
        else if (!std::strcmp(argv[i], "--app-id") && i + 1 < argc)
            appId = argv[++i];
        else if (!std::strcmp(argv[i], "--count") && i + 1 < argc)
            count = std::max(1, std::atoi(argv[++i]));
    }
    if (fork && ::fork() != 0)
        return 0;

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "xclient_window: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS"),
                     deleteWindow = atom(c, "WM_DELETE_WINDOW");
    std::string wmClass = instance;
    wmClass.push_back('\0');
    wmClass += "XClient";
    wmClass.push_back('\0');
    for (int n = 0; n < count; ++n) {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        setText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
        setText(c, w, atom(c, "_NET_WM_NAME"), utf8, title);
        setText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
        if (!appId.empty())
            setText(c, w, atom(c, "_GTK_APPLICATION_ID"), utf8, appId);
        if (const char* id = std::getenv("DESKTOP_STARTUP_ID"))
            setText(c, w, atom(c, "_NET_STARTUP_ID"), utf8, id);
        if (setPid) {
            const uint32_t pid = uint32_t(::getpid());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"),
                                XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1,
                            &deleteWindow);
        xcb_map_window(c, w);
    }
    xcb_flush(c);

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const uint8_t type = event->response_type & 0x7f;
        bool done = type == XCB_DESTROY_NOTIFY;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
            done = m->type == protocols && m->data.data32[0] == deleteWindow;
        }
        std::free(event);
        if (done)
            break;
    }
    xcb_disconnect(c);
    return 0;
}
