// The system-wide hot key Shift+Scroll Lock: a passive key grab on the root window.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <vector>

namespace qxbar {

// Event driven: the X server reports the key, nothing polls. Off X11 nothing is grabbed.
class HotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    explicit HotKey(QObject* parent = nullptr);
    ~HotKey() override; // releases the grab

    // Grabs Shift+Scroll Lock with every combination of the lock modifiers (Caps Lock,
    // Num Lock, and Scroll Lock itself where the keymap makes it one), so a lit lock
    // does not hide the key. False off X11, or when another client holds the key.
    bool grab();
    void release();
    bool grabbed() const { return !m_grabs.empty(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  signals:
    void pressed();

  private:
    struct Grab {
        uint8_t keycode;
        uint16_t modifiers;
    };
    bool ownKey(uint8_t keycode) const;

    std::vector<Grab> m_grabs;
    uint32_t m_root = 0;
    bool m_filtering = false;
};

} // namespace qxbar
