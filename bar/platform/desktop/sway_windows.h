// A started program's first window placed through sway's IPC ($SWAYSOCK) when the bar runs on
// Wayland, where no program may move or hide another program's window itself.
#pragma once

#include "platform/x11/launched_windows.h"

namespace qxbar {

// Waits (about 10 s) for sway to map the program's first window, matched by its pid, and
// asks sway to place it (CUSTOM: floating at the rectangle; maximised: floating over the
// workspace's area left free of panels) or to hide it in the scratchpad (minimised).
// A second request for the same pid adds to the wait. Does nothing on X11 or for a normal
// window; off sway says once on stderr what cannot be done.
void WatchSwayWindow(const LaunchedWindowRequest& request);

} // namespace qxbar
