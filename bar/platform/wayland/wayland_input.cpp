// Evdev buttons, xkb keysyms and modifiers turned into Qt's values.
#include "wayland_input.h"

#include <QChar>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

namespace qxbar::wayland {

// Translates evdev button codes, xkb keysyms and xkb modifier state into Qt's values through three
// functions that keep nothing between calls. Input with no counterpart comes back as NoButton,
// Key_unknown or an empty modifier set, so callers need no error path. Key lookup alone has
// several stages: two contiguous ranges, then a table, then the keysym's Unicode character.
Qt::MouseButton ButtonFromEvdev(uint32_t code) {
    switch (code) {
    case BTN_LEFT:
        return Qt::LeftButton;
    case BTN_RIGHT:
        return Qt::RightButton;
    case BTN_MIDDLE:
        return Qt::MiddleButton;
    case BTN_SIDE:
        return Qt::BackButton;
    case BTN_EXTRA:
        return Qt::ForwardButton;
    case BTN_FORWARD:
        return Qt::ExtraButton3;
    case BTN_BACK:
        return Qt::ExtraButton4;
    case BTN_TASK:
        return Qt::TaskButton;
    default:
        return Qt::NoButton;
    }
}

namespace {

// One row of the lookup table. The first row whose sym matches wins, while several keysyms may
// share one Qt key, as both Shift keys do.
struct NamedKey {
    uint32_t sym;
    Qt::Key key;
};

// Keys that are no character, and keypad keys that Qt names like the main block's.
constexpr NamedKey kNamedKeys[] = {
    {XKB_KEY_Escape, Qt::Key_Escape},
    {XKB_KEY_Tab, Qt::Key_Tab},
    {XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab},
    {XKB_KEY_BackSpace, Qt::Key_Backspace},
    {XKB_KEY_Return, Qt::Key_Return},
    {XKB_KEY_KP_Enter, Qt::Key_Enter},
    {XKB_KEY_Insert, Qt::Key_Insert},
    {XKB_KEY_Delete, Qt::Key_Delete},
    {XKB_KEY_Pause, Qt::Key_Pause},
    {XKB_KEY_Print, Qt::Key_Print},
    {XKB_KEY_Sys_Req, Qt::Key_SysReq},
    {XKB_KEY_Clear, Qt::Key_Clear},
    {XKB_KEY_Home, Qt::Key_Home},
    {XKB_KEY_End, Qt::Key_End},
    {XKB_KEY_Left, Qt::Key_Left},
    {XKB_KEY_Up, Qt::Key_Up},
    {XKB_KEY_Right, Qt::Key_Right},
    {XKB_KEY_Down, Qt::Key_Down},
    {XKB_KEY_Prior, Qt::Key_PageUp},
    {XKB_KEY_Next, Qt::Key_PageDown},
    {XKB_KEY_Shift_L, Qt::Key_Shift},
    {XKB_KEY_Shift_R, Qt::Key_Shift},
    {XKB_KEY_Control_L, Qt::Key_Control},
    {XKB_KEY_Control_R, Qt::Key_Control},
    {XKB_KEY_Alt_L, Qt::Key_Alt},
    {XKB_KEY_Alt_R, Qt::Key_Alt},
    {XKB_KEY_Meta_L, Qt::Key_Meta},
    {XKB_KEY_Meta_R, Qt::Key_Meta},
    {XKB_KEY_Super_L, Qt::Key_Super_L},
    {XKB_KEY_Super_R, Qt::Key_Super_R},
    {XKB_KEY_ISO_Level3_Shift, Qt::Key_AltGr},
    {XKB_KEY_Caps_Lock, Qt::Key_CapsLock},
    {XKB_KEY_Num_Lock, Qt::Key_NumLock},
    {XKB_KEY_Scroll_Lock, Qt::Key_ScrollLock},
    {XKB_KEY_Menu, Qt::Key_Menu},
    {XKB_KEY_Help, Qt::Key_Help},
    {XKB_KEY_KP_Home, Qt::Key_Home},
    {XKB_KEY_KP_End, Qt::Key_End},
    {XKB_KEY_KP_Left, Qt::Key_Left},
    {XKB_KEY_KP_Up, Qt::Key_Up},
    {XKB_KEY_KP_Right, Qt::Key_Right},
    {XKB_KEY_KP_Down, Qt::Key_Down},
    {XKB_KEY_KP_Prior, Qt::Key_PageUp},
    {XKB_KEY_KP_Next, Qt::Key_PageDown},
    {XKB_KEY_KP_Insert, Qt::Key_Insert},
    {XKB_KEY_KP_Delete, Qt::Key_Delete},
    {XKB_KEY_KP_Begin, Qt::Key_Clear},
    {XKB_KEY_KP_Space, Qt::Key_Space},
    {XKB_KEY_KP_Tab, Qt::Key_Tab},
    {XKB_KEY_KP_Multiply, Qt::Key_Asterisk},
    {XKB_KEY_KP_Add, Qt::Key_Plus},
    {XKB_KEY_KP_Subtract, Qt::Key_Minus},
    {XKB_KEY_KP_Decimal, Qt::Key_Period},
    {XKB_KEY_KP_Separator, Qt::Key_Comma},
    {XKB_KEY_KP_Divide, Qt::Key_Slash},
    {XKB_KEY_KP_Equal, Qt::Key_Equal},
};

} // namespace

// The table has to come before the character step: Return, for instance, converts to the control
// character 0x0d and would end as Key_unknown.
Qt::Key KeyFromKeysym(uint32_t sym) {
    // Both sides number these keys consecutively, so the offset carries over: F5 is F1 + 4 and
    // becomes Key_F1 + 4, Key_F5.
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F35)
        return Qt::Key(Qt::Key_F1 + int(sym - XKB_KEY_F1));
    // Keypad 7 becomes Key_0 + 7, the same Key_7 as in the main block; the result doesn't tell the
    // two apart.
    if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9)
        return Qt::Key(Qt::Key_0 + int(sym - XKB_KEY_KP_0));
    for (const NamedKey& k : kNamedKeys) {
        if (k.sym == sym)
            return k.key;
    }
    // A character: Qt's key is its upper-case code point (Key_A for a and A).
    const uint32_t ucs = xkb_keysym_to_utf32(sym);
    // The conversion gives 0 for a keysym without a character, which this test drops along with
    // control characters and DEL. For é, 0xe9 passes and is upper-cased to 0xc9.
    if (ucs >= 0x20 && ucs != 0x7f)
        return Qt::Key(QChar::toUpper(char32_t(ucs)));
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers ModifiersFromXkb(xkb_state* state) {
    Qt::KeyboardModifiers mods;
    // A null state counts as no modifiers held.
    if (!state)
        return mods;
    auto active = [state](const char* name) {
        // The call returns -1 when the keymap has no modifier of that name, so the result must be
        // compared with 0 and not used as a bool. Effective covers held, latched and locked
        // modifiers alike.
        return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    if (active(XKB_MOD_NAME_SHIFT))
        mods |= Qt::ShiftModifier;
    if (active(XKB_MOD_NAME_CTRL))
        mods |= Qt::ControlModifier;
    if (active(XKB_MOD_NAME_ALT))
        mods |= Qt::AltModifier;
    // Super held down is reported as Meta, although the key itself maps to Key_Super_L or
    // Key_Super_R.
    if (active(XKB_MOD_NAME_LOGO))
        mods |= Qt::MetaModifier;
    return mods;
}

} // namespace qxbar::wayland
