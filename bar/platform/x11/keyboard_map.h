// The X server's keyboard map as the key grabs need it: which keys carry a keysym, and
// which modifier bit a key is.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace qxbar {

// A reply or error of xcb, which the caller frees.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbPtr = std::unique_ptr<T, XcbFree>;

// The server's keymap: for each keycode from the first, its row of keysyms.
struct KeyboardMapping {
    xcb_keycode_t firstKeycode = 0;
    int keysymsPerKeycode = 0;
    std::vector<xcb_keysym_t> keysyms;
};

KeyboardMapping ReadKeyboardMapping(xcb_connection_t* c);

// A key that carries a keysym, and whether that keysym is on its shifted level (column 1,
// or 3 of the second group): such a key sends it only with Shift held.
struct KeyWithKeysym {
    xcb_keycode_t keycode = 0;
    bool shifted = false;
};
// Every key that carries keysym in any column (a keymap may give one keysym several keys,
// and a grab needs them all), the unshifted place first when a key has both.
std::vector<KeyWithKeysym> KeysWithKeysym(const KeyboardMapping& mapping, xcb_keysym_t keysym);
// Their keycodes alone.
std::vector<xcb_keycode_t> KeycodesOf(const KeyboardMapping& mapping, xcb_keysym_t keysym);

// The modifier mask (Mod1 .. Mod5) that one of keycodes is mapped to, 0 when none.
uint16_t ModifierOf(xcb_connection_t* c, const std::vector<xcb_keycode_t>& keycodes);

// The lock modifiers a grab must also be taken with so a lit lock does not hide the key:
// Caps Lock, Num Lock, and Scroll Lock where the keymap makes it a modifier.
std::vector<uint16_t> LockModifiers(xcb_connection_t* c, const KeyboardMapping& mapping);
// The modifier masks of every subset of locks added to base.
std::vector<uint16_t> WithEveryLock(uint16_t base, const std::vector<uint16_t>& locks);

} // namespace qxbar
