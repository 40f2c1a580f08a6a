// The system-wide hot key Shift+Scroll Lock: a passive key grab on the root window.
#pragma once

#include "platform/x11/global_keys.h"

#include <QObject>

namespace qxbar {

// Event driven: the X server reports the key, nothing polls. Off X11 nothing is grabbed.
// One chord of the grabs the buttons' keys use.
class HotKey : public QObject {
    Q_OBJECT
  public:
    explicit HotKey(QObject* parent = nullptr);

    // Grabs Shift+Scroll Lock with every combination of the lock modifiers (Caps Lock,
    // Num Lock, and Scroll Lock itself where the keymap makes it one), so a lit lock
    // does not hide the key. False off X11, or when another client holds the key.
    bool grab();
    void release() { m_keys.Release(); }
    bool grabbed() const { return m_keys.GrabCount() > 0; }

  signals:
    void pressed();

  private:
    GlobalKeys m_keys;
};

} // namespace qxbar
