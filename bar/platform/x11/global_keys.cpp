// Passive grabs of the buttons' key chords on the root window, and their key events.
#include "platform/x11/global_keys.h"

#include "platform/x11/keyboard_map.h"
#include "platform/x11/windows.h"

#include <QCoreApplication>
#include <xcb/xcb.h>

namespace qxbar {

namespace {

// Keysyms of the modifier keys (keysymdef.h): Alt_L, Alt_R, Super_L, Super_R.
constexpr xcb_keysym_t kAltKeys[] = {0xffe9, 0xffea};
constexpr xcb_keysym_t kSuperKeys[] = {0xffeb, 0xffec};

// The modifier bit the keymap gives the first of keysyms that is a modifier, else fallback.
uint16_t modifierBit(xcb_connection_t* c, const KeyboardMapping& mapping,
                     const xcb_keysym_t (&keysyms)[2], uint16_t fallback) {
    std::vector<xcb_keycode_t> codes;
    for (xcb_keysym_t keysym : keysyms)
        for (xcb_keycode_t code : KeycodesOf(mapping, keysym))
            codes.push_back(code);
    const uint16_t bit = ModifierOf(c, codes);
    return bit ? bit : fallback;
}

} // namespace

GlobalKeys::GlobalKeys(QObject* parent) : QObject(parent) {}

GlobalKeys::~GlobalKeys() {
    Release();
}

std::vector<GlobalKeys::Outcome> GlobalKeys::Grab(const std::vector<GlobalKey>& keys) {
    Release();
    m_keys = keys;
    // A bar without keys asks the server nothing: its start costs what it did before keys.
    if (keys.empty())
        return {};
    xcb_connection_t* c = XConnection();
    if (!c)
        return std::vector<Outcome>(keys.size(), Outcome::NoX11);
    m_root = XRootWindow(c);
    const KeyboardMapping mapping = ReadKeyboardMapping(c);
    const std::vector<uint16_t> locks = LockModifiers(c, mapping);
    m_lockMask = 0;
    for (uint16_t lock : locks)
        m_lockMask |= lock;
    // Meta is the Super key, as the toolkit reads it.
    const uint16_t alt = modifierBit(c, mapping, kAltKeys, XCB_MOD_MASK_1);
    const uint16_t meta = modifierBit(c, mapping, kSuperKeys, XCB_MOD_MASK_4);

    std::vector<Outcome> outcomes(keys.size(), Outcome::NotOnKeyboard);
    // Every request first, then every check: one round trip for all of them.
    std::vector<std::pair<Taken, xcb_void_cookie_t>> requests;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const GlobalKey& key = keys[i];
        uint16_t base = 0;
        base |= (key.modifiers & GlobalKey::Shift) ? XCB_MOD_MASK_SHIFT : 0;
        base |= (key.modifiers & GlobalKey::Ctrl) ? XCB_MOD_MASK_CONTROL : 0;
        base |= (key.modifiers & GlobalKey::Alt) ? alt : 0;
        base |= (key.modifiers & GlobalKey::Meta) ? meta : 0;
        for (const KeyWithKeysym& place : KeysWithKeysym(mapping, key.keysym)) {
            const uint16_t modifiers = uint16_t(base | (place.shifted ? XCB_MOD_MASK_SHIFT : 0));
            for (uint16_t withLocks : WithEveryLock(modifiers, locks))
                requests.push_back(
                    {{place.keycode, modifiers, withLocks, int(i)},
                     xcb_grab_key_checked(c, 0, m_root, withLocks, place.keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
        }
    }
    for (auto& [grab, cookie] : requests) {
        XcbPtr<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        Outcome& outcome = outcomes[std::size_t(grab.index)];
        if (error)
            outcome = Outcome::HeldByOther; // BadAccess: another client holds this combination
        else if (outcome == Outcome::NotOnKeyboard)
            outcome = Outcome::Grabbed;
        if (!error)
            m_grabs.push_back(grab);
    }
    // A chord refused in one combination gives up the rest of it.
    std::vector<Taken> kept;
    for (const Taken& grab : m_grabs) {
        if (outcomes[std::size_t(grab.index)] == Outcome::Grabbed)
            kept.push_back(grab);
        else
            xcb_ungrab_key(c, grab.keycode, m_root, grab.withLocks);
    }
    m_grabs = std::move(kept);
    xcb_flush(c);
    if (!m_grabs.empty() && !m_filtering) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
    return outcomes;
}

void GlobalKeys::Release() {
    if (m_filtering) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
        m_filtering = false;
    }
    if (m_grabs.empty())
        return;
    if (xcb_connection_t* c = XConnection()) {
        for (const Taken& grab : m_grabs)
            xcb_ungrab_key(c, grab.keycode, m_root, grab.withLocks);
        xcb_flush(c);
    }
    m_grabs.clear();
}

int GlobalKeys::indexOf(uint8_t keycode, uint16_t state) const {
    // The state of a key event holds the locks that were lit and the mouse buttons held.
    const uint16_t modifiers = uint16_t(state & 0xff & ~m_lockMask);
    for (const Taken& grab : m_grabs)
        if (grab.keycode == keycode && grab.modifiers == modifiers)
            return grab.index;
    return -1;
}

bool GlobalKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS: {
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        const int index = key->event == m_root ? indexOf(key->detail, key->state) : -1;
        if (index < 0)
            return false;
        // Queued: the action runs once the event handling that brought the key is done.
        QMetaObject::invokeMethod(
            this, [this, index] { emit pressed(index); }, Qt::QueuedConnection);
        return true;
    }
    case XCB_KEY_RELEASE: {
        auto* key = reinterpret_cast<xcb_key_release_event_t*>(event);
        return key->event == m_root && indexOf(key->detail, key->state) >= 0;
    }
    case XCB_MAPPING_NOTIFY: {
        // A new keymap may move a key or a modifier: grab the chords where they now are.
        auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
        if (mapping->request != XCB_MAPPING_POINTER && !m_grabs.empty())
            QMetaObject::invokeMethod(
                this, [this] { Grab(std::vector<GlobalKey>(m_keys)); }, Qt::QueuedConnection);
        return false;
    }
    default:
        return false;
    }
}

} // namespace qxbar
