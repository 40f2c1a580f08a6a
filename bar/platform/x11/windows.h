// Window manager requests for the bar's own window (EWMH over xcb), and the few X
// helpers the other platform services share.
#pragma once

#include <cstdint>

class QPoint;
class QRect;
class QWidget;
struct xcb_connection_t;

namespace qxbar {

struct Strut;

// Window managers that need their own handling of a panel.
enum class WindowManagerKind { None, I3, Openbox, Other };
// The window manager running now, by its _NET_SUPPORTING_WM_CHECK window's name.
WindowManagerKind RunningWindowManager();

// Makes the window a panel to the window manager, before it is mapped: the dock type, out of
// task bars and pagers, on every desktop. Under i3 a floating utility window (i3 stretches a
// dock across its output); under openbox a normal one, which openbox lets reserve its edge
// too, while a dock there can be neither minimised nor covered by other windows. Qt keeps the type;
// the states are written again before every map because window managers drop them when a window is
// withdrawn.
void PreparePanelWindow(QWidget* window);
// _NET_WM_STRUT_PARTIAL and _NET_WM_STRUT; an empty strut reserves nothing. Under i3, which
// reads neither from a floating window, also the bar's own dock strip (SetI3DockStrip).
void SetWindowStrut(QWidget* window, const Strut& strut);
// Moves and resizes the window in place (logical pixels on the virtual desktop), by a
// request of its own: Qt sends none when its stale idea of the geometry equals the new one.
void RequestWindowGeometry(QWidget* window, const QRect& geometry);
// The window's place and size as the X server has them (logical pixels).
QRect WindowServerGeometry(QWidget* window);
// True when the window is mapped and viewable on the X server (or off X11: shown).
bool WindowViewable(QWidget* window);
// Gives the window the keyboard focus itself: a window manager may not focus a dock.
void TakeInputFocus(QWidget* window);

// Puts the window into (true) or out of (false) the topmost band, keeping its place and size.
void SetWindowAbove(QWidget* window, bool above);
// After a window was shown (mapped): the window manager drops the topmost state when a
// window is withdrawn, so it is asked again. The request follows the map on the same
// connection, so the manager handles it once the window is managed.
void RestoreWindowAbove(QWidget* window);
// Where the window's top-left corner is on the screen, as the X server has it. Qt's own
// idea goes stale once a window manager has re-parented a window that was shown again.
QPoint WindowScreenPosition(QWidget* window);
// Puts the window at the bottom of the window order.
void LowerWindow(QWidget* window);
// Brings the window to the top and restores it when minimised.
void RaiseAndRestore(QWidget* window);
// True when the program runs on an X11 display.
bool OnX11();

// Qt's own X connection; null off X11 (the offscreen platform of the tests).
xcb_connection_t* XConnection();
uint32_t XRootWindow(xcb_connection_t* connection);
// The atom of name, interned once per connection.
uint32_t XAtom(xcb_connection_t* connection, const char* name);
// A client message about window to the window manager (sent to the root, as EWMH asks).
void SendToWindowManager(xcb_connection_t* connection, uint32_t window, uint32_t type,
                         const uint32_t (&data)[5]);

} // namespace qxbar
