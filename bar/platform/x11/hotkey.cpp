// The system-wide hot key Shift+Scroll Lock: a passive key grab on the root window.
#include "platform/x11/hotkey.h"

#include "platform/x11/keyboard_map.h"
#include "platform/x11/windows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <vector>
#include <xcb/xcb.h>

namespace qxbar {

namespace {

// The keysym of Scroll Lock (keysymdef.h: XK_Scroll_Lock).
constexpr xcb_keysym_t kScrollLock = 0xff14;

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

    const KeyboardMapping mapping = ReadKeyboardMapping(c);
    const std::vector<xcb_keycode_t> keys = KeycodesOf(mapping, kScrollLock);
    if (keys.empty())
        return false;
    const std::vector<uint16_t> masks =
        WithEveryLock(XCB_MOD_MASK_SHIFT, LockModifiers(c, mapping));

    std::vector<std::pair<Grab, xcb_void_cookie_t>> requests;
    for (xcb_keycode_t key : keys) {
        for (uint16_t modifiers : masks) {
            // Not owner events: the key comes to the root even while the bar has the focus.
            requests.push_back({{key, modifiers},
                                xcb_grab_key_checked(c, 0, m_root, modifiers, key,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
        }
    }
    bool refused = false;
    for (auto& [grab, cookie] : requests) {
        XcbPtr<xcb_generic_error_t> error(xcb_request_check(c, cookie));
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
