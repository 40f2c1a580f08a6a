// Tells whether another X client holds a passive grab of Shift+Scroll Lock on the root.
//   hotkey_probe [MODIFIERS]   MODIFIERS: extra modifier mask in decimal (2 Caps Lock,
//                              16 Num Lock on a usual keymap), added to Shift.
// Exit status: 0 the key is free (our own trial grab succeeded and is undone at once),
// 1 another client holds it, 2 no display or no Scroll Lock key.
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

int main(int argc, char** argv) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        std::fprintf(stderr, "hotkey_probe: no display\n");
        return 2;
    }
    const uint16_t modifiers = uint16_t(XCB_MOD_MASK_SHIFT | (argc > 1 ? std::atoi(argv[1]) : 0));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0xff14); // Scroll_Lock
    if (!codes || codes[0] == XCB_NO_SYMBOL) {
        std::fprintf(stderr, "hotkey_probe: no Scroll Lock key\n");
        return 2;
    }
    const xcb_keycode_t key = codes[0];
    std::free(codes);
    xcb_key_symbols_free(symbols);
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_grab_key_checked(c, 1, root, modifiers, key, XCB_GRAB_MODE_ASYNC,
                                                  XCB_GRAB_MODE_ASYNC));
    const bool taken = error != nullptr;
    std::free(error);
    if (!taken)
        xcb_ungrab_key(c, key, root, modifiers);
    xcb_disconnect(c);
    std::printf("%s\n", taken ? "taken" : "free");
    return taken ? 1 : 0;
}
