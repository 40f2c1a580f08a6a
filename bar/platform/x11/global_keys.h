// Key chords that work from anywhere on the desktop: passive key grabs on the root window.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <vector>

namespace qxbar {

// A chord by its keysym and its modifiers.
struct GlobalKey {
    enum Modifier : uint8_t { Shift = 1, Ctrl = 2, Alt = 4, Meta = 8 };
    uint32_t keysym = 0;
    uint8_t modifiers = 0;
};

// Event driven, as the hot key: the X server reports a chord, nothing polls. Off X11 nothing
// is grabbed.
class GlobalKeys : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    enum class Outcome { Grabbed, HeldByOther, NotOnKeyboard, NoX11 };

    explicit GlobalKeys(QObject* parent = nullptr);
    ~GlobalKeys() override; // releases every grab

    // Replaces the grabs by those of keys and tells, in their order, how each went. Each key
    // is grabbed with every combination of the lock modifiers and on every key that carries
    // its keysym, and all of that or none: a key another client holds in one combination
    // (BadAccess) is not half taken. A keysym only on a key's shifted level adds Shift.
    std::vector<Outcome> Grab(const std::vector<GlobalKey>& keys);
    void Release();
    int GrabCount() const { return int(m_grabs.size()); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  signals:
    // The chord at this index of the last Grab was pressed.
    void pressed(int index);

  private:
    struct Taken {
        uint8_t keycode;
        uint16_t modifiers; // without the locks
        uint16_t withLocks;
        int index;
    };
    int indexOf(uint8_t keycode, uint16_t state) const;

    std::vector<GlobalKey> m_keys;
    std::vector<Taken> m_grabs;
    uint16_t m_lockMask = 0;
    uint32_t m_root = 0;
    bool m_filtering = false;
};

} // namespace qxbar
