// A tiny X client for the session tests: maps one top-level window that takes
// WM_DELETE_WINDOW and ignores it, or closes on it with --close.
//
//   stubborn_client [--close] [--dock] [--no-protocols] [--title TEXT] [--ready FILE]
//                   [--log FILE]
//
// --ready FILE: the window id (decimal) is written there once the window is mapped.
// --log FILE:   a line "delete" is appended for every close request received.
// --dock:       the window says it is a dock (_NET_WM_WINDOW_TYPE_DOCK).
// --no-protocols: the window does not say it takes WM_DELETE_WINDOW.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Waits for the server's reply, so each call is a round trip. The 0 asks the server to create the
// atom if the name is new; a missing reply gives XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

// An empty path means the option was not given, and nothing is written. The mode goes to fopen:
// "w" replaces the file, "a" adds to it.
void writeText(const std::string& path, const std::string& text, const char* mode) {
    if (path.empty())
        return;
    if (FILE* f = std::fopen(path.c_str(), mode)) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv) {
    bool closeOnRequest = false, dock = false, protocolsSet = true;
    std::string title = "stubborn client", ready, log;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches no branch below and ends as an
        // unknown argument with status 2.
        const bool hasValue = i + 1 < argc;
        if (arg == "--close") {
            closeOnRequest = true;
        } else if (arg == "--dock") {
            dock = true;
        } else if (arg == "--no-protocols") {
            protocolsSet = false;
        } else if (arg == "--title" && hasValue) {
            title = argv[++i];
        } else if (arg == "--ready" && hasValue) {
            ready = argv[++i];
        } else if (arg == "--log" && hasValue) {
            log = argv[++i];
        } else {
            std::fprintf(stderr, "stubborn_client: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns a connection object even when it fails, so the error state is what has
    // to be tested.
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "stubborn_client: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The display string picks the screen: ":0.1" gives screenNumber 1, so the iterator takes one
    // step.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    const xcb_window_t w = xcb_generate_id(c);
    // The values must stand in the order of their mask bits, back pixel before event mask.
    // Structure events bring the map notice that triggers the ready file; client messages need no
    // mask.
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 10, 10, 160, 90, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS");
    // Looked up even with --no-protocols, since the event loop still recognises a close request
    // sent regardless.
    const xcb_atom_t deleteWindow = intern(c, "WM_DELETE_WINDOW");
    if (protocolsSet)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1,
                            &deleteWindow);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(title.size()), title.data());
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, intern(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
    if (dock) {
        const xcb_atom_t type = intern(c, "_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, intern(c, "_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &type);
    }
    xcb_map_window(c, w);
    // XCB buffers requests, and waiting for events does not send them; without the flush the
    // window might never be mapped.
    xcb_flush(c);

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        // The top bit marks events sent by another client, as close requests are: a client message
        // then arrives as 161, and the mask brings it back to 33.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY && !ready.empty()) {
            // Written under another name and then renamed, so whoever waits for the ready file
            // never finds it empty or half written.
            writeText(ready + ".part", std::to_string(w) + "\n", "w");
            std::rename((ready + ".part").c_str(), ready.c_str());
        } else if (type == XCB_CLIENT_MESSAGE) {
            auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // WM_PROTOCOLS messages carry the protocol's atom in their first data word, so other
            // protocols sharing the type are passed over.
            if (message->type == protocols && message->data.data32[0] == deleteWindow) {
                writeText(log, "delete\n", "a");
                if (closeOnRequest) {
                    // This return skips the free at the end of the loop, so the event is released
                    // here. The flush sends the destroy request before the connection closes.
                    std::free(event);
                    xcb_destroy_window(c, w);
                    xcb_flush(c);
                    xcb_disconnect(c);
                    return 0;
                }
            }
        }
        std::free(event);
    }
    xcb_disconnect(c); // the server went away
    return 0;
}
