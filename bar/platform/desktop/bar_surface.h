// The surface the bar window shows on: the toolkit's own window on X11; on a Wayland
// compositor with the layer shell, a panel surface of the bar's own that shows what the bar's
// widgets paint and hands their pointer and keys back to them as the toolkit's events.
#pragma once

#include <QString>

class QWidget;

namespace qxbar {

struct BarPlatformChoice {
    bool Usable = true; // false: there is no display the bar can run on
    QString Message;    // to say once on stderr; empty when there is nothing to say
};

// Before the toolkit starts: with WAYLAND_DISPLAY set (and no other platform asked for by
// QT_QPA_PLATFORM) the compositor is asked once whether it offers the layer shell; the
// toolkit is then set to load its Wayland platform for the dialogs, or the X11 one when
// the bar must run through XWayland. Without WAYLAND_DISPLAY nothing is connected to.
BarPlatformChoice ChooseBarPlatform();

// The bar window is a layer-shell panel (set by ChooseBarPlatform).
bool BarOnWaylandPanel();

// Gives the bar window its panel surface when it is one; nothing on X11. The window is
// then never shown by the toolkit itself: each update is rendered into the panel.
void AttachBarSurface(QWidget* bar);

// Where the bar stands, in its own terms: location 1..8, justification 1..3, whether a
// docked bar reserves its edge. On X11 the window manager requests say this instead.
void SetBarSurfacePlace(int location, int justification, bool reserveEdge);
// In the topmost band (the top layer) or not (the bottom layer).
void SetBarSurfaceAbove(bool above);
// A program was started from the bar: its window is to get the keyboard when it maps, as a
// window manager gives it on X11, rather than the panel keeping it.
void LetStartedWindowHaveKeys();
// The XDG_ACTIVATION_TOKEN for a program the bar is about to start, so that the compositor
// lets its first window come to the front; empty off the panel or when the compositor gives
// none (within a fraction of a second).
QByteArray NewActivationToken();

} // namespace qxbar
