// Holds a passive grab of one key chord on the root window, as another program's shortcut
// would, until it is killed.
//   key_holder KEYSYM MODIFIERS   KEYSYM in hex (0x33 for "3"), MODIFIERS the X mask in
//                                 decimal (4 Control, 8 Mod1: 12 is Ctrl+Alt on a usual map)
// Prints "held" once the server has granted the grab; exit status 1 when another client holds
// the chord already, 2 without a display or a key for the keysym.
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: key_holder KEYSYM MODIFIERS\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        std::fprintf(stderr, "key_holder: no display\n");
        return 2;
    }
    const auto keysym = xcb_keysym_t(std::strtoul(argv[1], nullptr, 16));
    const auto modifiers = uint16_t(std::atoi(argv[2]));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    if (!codes || codes[0] == XCB_NO_SYMBOL) {
        std::fprintf(stderr, "key_holder: no key for keysym %s\n", argv[1]);
        return 2;
    }
    const xcb_keycode_t key = codes[0];
    std::free(codes);
    xcb_key_symbols_free(symbols);
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_grab_key_checked(c, 1, root, modifiers, key, XCB_GRAB_MODE_ASYNC,
                                                  XCB_GRAB_MODE_ASYNC));
    if (error) {
        std::free(error);
        std::printf("taken\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    // Events are read and dropped so the connection never backs up; the grab lasts as long as
    // the connection.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c))
        std::free(event);
    xcb_disconnect(c);
    return 0;
}
