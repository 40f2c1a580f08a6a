// Wayland input in Qt's terms: evdev button codes, xkb keysyms and modifiers as the values
// the bar's widgets get on X11.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>
#include <Qt>
#include <cstdint>

struct xkb_state;

namespace qxbar::wayland {

struct PointerEvent {
    enum class Kind { Enter, Leave, Motion, Press, Release, Wheel };
    Kind Type = Kind::Motion;
    QPointF Position;                        // logical pixels, in the bar's own coordinates
    Qt::MouseButton Button = Qt::NoButton;   // Press and Release: the button that changed
    Qt::MouseButtons Buttons = Qt::NoButton; // held after the event
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    QPoint AngleDelta; // Wheel: eighths of a degree, 120 a notch, positive away from the user
    uint32_t Time = 0; // milliseconds, the compositor's clock
};

struct KeyEvent {
    bool Pressed = true;
    Qt::Key Key = Qt::Key_unknown;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier; // as they were before this key
    QString Text;
    uint32_t Keysym = 0;
    uint32_t Keycode = 0; // xkb keycode (evdev + 8)
    uint32_t Time = 0;
};

// BTN_LEFT and friends; NoButton for codes Qt has no name for.
Qt::MouseButton ButtonFromEvdev(uint32_t code);

// The Qt key of a keysym: letters upper-cased as Qt names them, the function and editing
// keys by name, any other character by its upper-case code point.
Qt::Key KeyFromKeysym(uint32_t keysym);

// Shift, Control, Alt and Meta (Super) as they are active in the state.
Qt::KeyboardModifiers ModifiersFromXkb(xkb_state* state);

} // namespace qxbar::wayland
