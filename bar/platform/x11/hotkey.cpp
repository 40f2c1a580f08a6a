// The system-wide hot key Shift+Scroll Lock: a passive key grab on the root window.
#include "platform/x11/hotkey.h"

#include "platform/x11/windows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace qxbar {

namespace {

// Keysyms of the X protocol's keyboard encoding (keysymdef.h: XK_Scroll_Lock, kNumLock).
constexpr xcb_keysym_t kScrollLock = 0xff14;
constexpr xcb_keysym_t kNumLock = 0xff7f;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using CPtr = std::unique_ptr<T, FreeDeleter>;

// The server's keymap: for each keycode from the first, its row of keysyms.
struct KeyboardMapping {
    xcb_keycode_t firstKeycode = 0;
    int keysymsPerKeycode = 0;
    std::vector<xcb_keysym_t> keysyms;
};

KeyboardMapping keyboardMapping(xcb_connection_t* c) {
    KeyboardMapping mapping;
    const xcb_setup_t* setup = xcb_get_setup(c);
    mapping.firstKeycode = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    CPtr<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr));
    if (!reply)
        return mapping;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    mapping.keysymsPerKeycode = reply->keysyms_per_keycode;
    mapping.keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
    return mapping;
}

// Every keycode that carries keysym in any column (a keymap may give one keysym several
// keys, and a grab needs them all). The keysyms here have no case, so the raw columns say
// what a keysym lookup with its case rules would.
std::vector<xcb_keycode_t> keycodesOf(const KeyboardMapping& mapping, xcb_keysym_t keysym) {
    std::vector<xcb_keycode_t> codes;
    const std::size_t per = std::size_t(mapping.keysymsPerKeycode);
    for (std::size_t row = 0; per > 0 && (row + 1) * per <= mapping.keysyms.size(); ++row) {
        const auto first = mapping.keysyms.begin() + std::ptrdiff_t(row * per);
        if (std::find(first, first + std::ptrdiff_t(per), keysym) != first + std::ptrdiff_t(per))
            codes.push_back(xcb_keycode_t(mapping.firstKeycode + row));
    }
    return codes;
}

// The modifier mask (Mod1 .. Mod5) that one of keycodes is mapped to, 0 when none.
uint16_t modifierOf(xcb_connection_t* c, const std::vector<xcb_keycode_t>& keycodes) {
    if (keycodes.empty())
        return 0;
    CPtr<xcb_get_modifier_mapping_reply_t> map(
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

} // namespace

HotKey::HotKey(QObject* parent) : QObject(parent) {}

HotKey::~HotKey() {
    release();
}

bool HotKey::grab() {
    if (grabbed())
        return true;
    xcb_connection_t* c = XConnection();
    if (!c)
        return false;
    m_root = XRootWindow(c);

    const KeyboardMapping mapping = keyboardMapping(c);
    const std::vector<xcb_keycode_t> keys = keycodesOf(mapping, kScrollLock);
    const uint16_t numLock = modifierOf(c, keycodesOf(mapping, kNumLock));
    const uint16_t scrollLock = modifierOf(c, keys);
    if (keys.empty())
        return false;

    std::vector<uint16_t> locks = {XCB_MOD_MASK_LOCK};
    if (numLock)
        locks.push_back(numLock);
    if (scrollLock && scrollLock != numLock)
        locks.push_back(scrollLock);

    std::vector<std::pair<Grab, xcb_void_cookie_t>> requests;
    for (xcb_keycode_t key : keys) {
        for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
            uint16_t modifiers = XCB_MOD_MASK_SHIFT;
            for (std::size_t bit = 0; bit < locks.size(); ++bit)
                if (subset & (1u << bit))
                    modifiers |= locks[bit];
            // Not owner events: the key comes to the root even while the bar has the focus.
            requests.push_back({{key, modifiers},
                                xcb_grab_key_checked(c, 0, m_root, modifiers, key,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
        }
    }
    bool refused = false;
    for (auto& [grab, cookie] : requests) {
        CPtr<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (error)
            refused = true; // BadAccess: another client holds this combination
        else
            m_grabs.push_back(grab);
    }
    // Half a hot key would work with Caps Lock off and not with it on: all or nothing.
    if (refused || m_grabs.empty()) {
        release();
        return false;
    }
    if (!m_filtering) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
    return true;
}

void HotKey::release() {
    if (m_filtering) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
        m_filtering = false;
    }
    if (m_grabs.empty())
        return;
    if (xcb_connection_t* c = XConnection()) {
        for (const Grab& grab : m_grabs)
            xcb_ungrab_key(c, grab.keycode, m_root, grab.modifiers);
        xcb_flush(c);
    }
    m_grabs.clear();
}

bool HotKey::ownKey(uint8_t keycode) const {
    for (const Grab& grab : m_grabs)
        if (grab.keycode == keycode)
            return true;
    return false;
}

bool HotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS: {
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (key->event != m_root || !ownKey(key->detail))
            return false;
        // Queued: the bar is raised once the event handling that brought the key is done.
        QMetaObject::invokeMethod(this, &HotKey::pressed, Qt::QueuedConnection);
        return true;
    }
    case XCB_KEY_RELEASE: {
        auto* key = reinterpret_cast<xcb_key_release_event_t*>(event);
        return key->event == m_root && ownKey(key->detail);
    }
    case XCB_MAPPING_NOTIFY: {
        // A new keymap may move Scroll Lock or Num Lock: grab the key where it now is.
        auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
        if (mapping->request != XCB_MAPPING_POINTER && grabbed()) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    release();
                    grab();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace qxbar
