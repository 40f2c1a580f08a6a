// Wayland input in Qt's values: evdev buttons, keysyms and xkb modifiers.
#include "platform/wayland/wayland_input.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

using namespace qxbar::wayland;

// Checks the translation of raw input codes to Qt's values: evdev button codes, xkb keysyms and
// the modifiers held in an xkb state. Buttons and keys are compared pair by pair, and codes
// without an equivalent must give Qt::NoButton or Qt::Key_unknown. The modifier test needs a real
// keymap and a live state, since there the answer depends on the keys pressed before.
TEST(WaylandInput, Buttons) {
    const std::pair<uint32_t, Qt::MouseButton> cases[] = {
        {BTN_LEFT, Qt::LeftButton}, {BTN_RIGHT, Qt::RightButton},   {BTN_MIDDLE, Qt::MiddleButton},
        {BTN_SIDE, Qt::BackButton}, {BTN_EXTRA, Qt::ForwardButton}, {BTN_TOUCH, Qt::NoButton},
        {KEY_A, Qt::NoButton},
    };
    for (const auto& [code, button] : cases)
        EXPECT_EQ(ButtonFromEvdev(code), button) << code;
}

TEST(WaylandInput, Keys) {
    // Qt numbers a letter key by the Unicode value of its upper case, so XKB_KEY_Cyrillic_ya, the
    // small letter U+044F, must come out as 0x42F.
    const std::pair<uint32_t, Qt::Key> cases[] = {
        // Letters by their upper case, whichever was typed.
        {XKB_KEY_p, Qt::Key_P},
        {XKB_KEY_P, Qt::Key_P},
        {XKB_KEY_t, Qt::Key_T},
        {XKB_KEY_1, Qt::Key_1},
        {XKB_KEY_exclam, Qt::Key_Exclam},
        {XKB_KEY_space, Qt::Key_Space},
        {XKB_KEY_adiaeresis, Qt::Key_Adiaeresis},
        {XKB_KEY_Cyrillic_ya, Qt::Key(0x42F)},
        // The keys the bar acts on.
        {XKB_KEY_F1, Qt::Key_F1},
        {XKB_KEY_F12, Qt::Key_F12},
        {XKB_KEY_F35, Qt::Key_F35},
        {XKB_KEY_Escape, Qt::Key_Escape},
        {XKB_KEY_Return, Qt::Key_Return},
        {XKB_KEY_KP_Enter, Qt::Key_Enter},
        {XKB_KEY_Up, Qt::Key_Up},
        {XKB_KEY_Down, Qt::Key_Down},
        {XKB_KEY_Scroll_Lock, Qt::Key_ScrollLock},
        {XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab},
        {XKB_KEY_Shift_L, Qt::Key_Shift},
        {XKB_KEY_Control_R, Qt::Key_Control},
        {XKB_KEY_Alt_L, Qt::Key_Alt},
        {XKB_KEY_Super_L, Qt::Key_Super_L},
        // Keypad digits and operators as the main block's.
        {XKB_KEY_KP_7, Qt::Key_7},
        {XKB_KEY_KP_Add, Qt::Key_Plus},
        {XKB_KEY_KP_Home, Qt::Key_Home},
        // Nothing to name.
        {XKB_KEY_NoSymbol, Qt::Key_unknown},
        {XKB_KEY_XF86Switch_VT_1, Qt::Key_unknown},
    };
    for (const auto& [sym, key] : cases)
        EXPECT_EQ(KeyFromKeysym(sym), key) << std::hex << sym;
}

// A real keymap (the evdev rules every compositor uses), pressed through xkb's own state.
TEST(WaylandInput, ModifiersOfAState) {
    // The flag keeps the XKB_DEFAULT_ environment variables out, so the keymap follows the names
    // given below.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    ASSERT_TRUE(context);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        // GTEST_SKIP returns at once, so the context is released first.
        xkb_context_unref(context);
        GTEST_SKIP() << "no xkb keymaps installed";
    }
    xkb_state* state = xkb_state_new(keymap);
    EXPECT_EQ(ModifiersFromXkb(state), Qt::NoModifier);
    // xkb numbers a key 8 above its evdev code: KEY_LEFTSHIFT is 42, so shift is 50.
    const uint32_t shift = KEY_LEFTSHIFT + 8, ctrl = KEY_LEFTCTRL + 8, alt = KEY_LEFTALT + 8,
                   super = KEY_LEFTMETA + 8, caps = KEY_CAPSLOCK + 8;
    // The state remembers keys between calls, so the checks build on one another: ctrl and alt
    // join shift, and all three must be let go before super can be seen alone.
    xkb_state_update_key(state, shift, XKB_KEY_DOWN);
    EXPECT_EQ(ModifiersFromXkb(state), Qt::ShiftModifier);
    xkb_state_update_key(state, ctrl, XKB_KEY_DOWN);
    xkb_state_update_key(state, alt, XKB_KEY_DOWN);
    EXPECT_EQ(ModifiersFromXkb(state), Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    xkb_state_update_key(state, shift, XKB_KEY_UP);
    xkb_state_update_key(state, ctrl, XKB_KEY_UP);
    xkb_state_update_key(state, alt, XKB_KEY_UP);
    xkb_state_update_key(state, super, XKB_KEY_DOWN);
    EXPECT_EQ(ModifiersFromXkb(state), Qt::MetaModifier);
    xkb_state_update_key(state, super, XKB_KEY_UP);
    // Caps Lock is no modifier to the bar's clicks.
    xkb_state_update_key(state, caps, XKB_KEY_DOWN);
    // Letting go of Caps Lock leaves the lock on in the state, so the next check runs with it
    // active.
    xkb_state_update_key(state, caps, XKB_KEY_UP);
    EXPECT_EQ(ModifiersFromXkb(state), Qt::NoModifier);
    EXPECT_EQ(ModifiersFromXkb(nullptr), Qt::NoModifier);
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
}
