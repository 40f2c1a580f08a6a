// The system-wide hot key Shift+Scroll Lock: a passive key grab on the root window.
#include "platform/x11/hotkey.h"

namespace qxbar {

namespace {

// The keysym of Scroll Lock (keysymdef.h: XK_Scroll_Lock).
constexpr uint32_t kScrollLock = 0xff14;

} // namespace

HotKey::HotKey(QObject* parent) : QObject(parent) {
    connect(&m_keys, &GlobalKeys::pressed, this, &HotKey::pressed);
}

bool HotKey::grab() {
    if (grabbed())
        return true;
    // All or nothing: half a hot key would work with Caps Lock off and not with it on.
    const std::vector<GlobalKeys::Outcome> outcomes =
        m_keys.Grab({GlobalKey{kScrollLock, GlobalKey::Shift}});
    return outcomes.size() == 1 && outcomes[0] == GlobalKeys::Outcome::Grabbed;
}

} // namespace qxbar
