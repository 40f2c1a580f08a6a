// Window manager requests for the bar's own window (EWMH over xcb).
#pragma once

class QWidget;

namespace qxbar {

// Puts the window into (true) or out of (false) the topmost band, keeping its place and size.
void SetWindowAbove(QWidget* window, bool above);
// Puts the window at the bottom of the window order.
void LowerWindow(QWidget* window);
// Brings the window to the top and restores it when minimised.
void RaiseAndRestore(QWidget* window);
// True when the program runs on an X11 display.
bool OnX11();

} // namespace qxbar
