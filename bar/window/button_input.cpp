// Placeholder until button input lands.
#include "window/button_input.h"

namespace qxbar {

// Stores the bar pointer and does nothing more: the mouse, key, drop and hot-key handlers have
// empty bodies and return without effect.
ButtonInput::ButtonInput(frmBar* bar) : m_bar(bar) {}
ButtonInput::~ButtonInput() = default;
void ButtonInput::imgButton_MouseDown(int, int, int, int, int) {}
void ButtonInput::imgButton_MouseUp(int, int, int, int, int) {}
void ButtonInput::Form_KeyDown(int, int) {}
void ButtonInput::fmdDragDrop_DragDrop(const QStringList&, QPoint, bool) {}
void ButtonInput::EnableHotKey(bool) {}

} // namespace qxbar
