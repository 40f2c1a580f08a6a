// The Windows values of Qt input events that forms and custom controls see: key codes, shift, mouse
// button.
#pragma once

#include <Qt>

namespace qxbar {

// Button value of a mouse event: 1 left, 2 right, 4 middle.
int MouseButtonValue(Qt::MouseButton button);
// Windows virtual key code of a Qt key: letters and digits as themselves, F1 = 112 ...;
// 0 for a key that has none.
int VirtualKeyCode(int qtKey);
// Shift value of a key or mouse event: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftValue(Qt::KeyboardModifiers modifiers);

} // namespace qxbar
