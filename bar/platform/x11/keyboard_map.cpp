// The X server's keyboard and modifier maps, read with plain xcb for the key grabs.
#include "platform/x11/keyboard_map.h"

#include <algorithm>

namespace qxbar {

namespace {

// Keysyms of the X protocol's keyboard encoding (keysymdef.h).
constexpr xcb_keysym_t kScrollLock = 0xff14;
constexpr xcb_keysym_t kNumLock = 0xff7f;

} // namespace

KeyboardMapping ReadKeyboardMapping(xcb_connection_t* c) {
    KeyboardMapping mapping;
    const xcb_setup_t* setup = xcb_get_setup(c);
    mapping.firstKeycode = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    XcbPtr<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr));
    if (!reply)
        return mapping;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    mapping.keysymsPerKeycode = reply->keysyms_per_keycode;
    mapping.keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
    return mapping;
}

// The raw columns say what a keysym lookup with its case rules would for the keysyms asked
// about here: those without case, and letters by their lower case, which the map lists.
std::vector<KeyWithKeysym> KeysWithKeysym(const KeyboardMapping& mapping, xcb_keysym_t keysym) {
    std::vector<KeyWithKeysym> keys;
    const std::size_t per = std::size_t(mapping.keysymsPerKeycode);
    for (std::size_t row = 0; per > 0 && (row + 1) * per <= mapping.keysyms.size(); ++row) {
        const auto first = mapping.keysyms.begin() + std::ptrdiff_t(row * per);
        const auto found = std::find(first, first + std::ptrdiff_t(per), keysym);
        if (found != first + std::ptrdiff_t(per))
            keys.push_back({xcb_keycode_t(mapping.firstKeycode + row), (found - first) % 2 == 1});
    }
    return keys;
}

std::vector<xcb_keycode_t> KeycodesOf(const KeyboardMapping& mapping, xcb_keysym_t keysym) {
    std::vector<xcb_keycode_t> codes;
    for (const KeyWithKeysym& key : KeysWithKeysym(mapping, keysym))
        codes.push_back(key.keycode);
    return codes;
}

uint16_t ModifierOf(xcb_connection_t* c, const std::vector<xcb_keycode_t>& keycodes) {
    if (keycodes.empty())
        return 0;
    XcbPtr<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!map)
        return 0;
    const int perModifier = map->keycodes_per_modifier;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int length = xcb_get_modifier_mapping_keycodes_length(map.get());
    // Rows 0 .. 2 are Shift, Lock and Control; only Mod1 .. Mod5 are of interest here.
    for (int row = 3; row < 8; ++row)
        for (int i = 0; i < perModifier && row * perModifier + i < length; ++i)
            for (xcb_keycode_t k : keycodes)
                if (k != 0 && codes[row * perModifier + i] == k)
                    return uint16_t(1u << row);
    return 0;
}

std::vector<uint16_t> LockModifiers(xcb_connection_t* c, const KeyboardMapping& mapping) {
    const uint16_t numLock = ModifierOf(c, KeycodesOf(mapping, kNumLock));
    const uint16_t scrollLock = ModifierOf(c, KeycodesOf(mapping, kScrollLock));
    std::vector<uint16_t> locks = {XCB_MOD_MASK_LOCK};
    if (numLock)
        locks.push_back(numLock);
    if (scrollLock && scrollLock != numLock)
        locks.push_back(scrollLock);
    return locks;
}

std::vector<uint16_t> WithEveryLock(uint16_t base, const std::vector<uint16_t>& locks) {
    std::vector<uint16_t> masks;
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        uint16_t modifiers = base;
        for (std::size_t bit = 0; bit < locks.size(); ++bit)
            if (subset & (1u << bit))
                modifiers |= locks[bit];
        masks.push_back(modifiers);
    }
    return masks;
}

} // namespace qxbar
