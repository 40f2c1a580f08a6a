// Applying a launch's run mode and placement to the started program's first window (X11).
#pragma once

#include <QByteArray>
#include <QRect>
#include <QtGlobal>

namespace qxbar {

struct LaunchedWindowRequest {
    qint64 pid = -1;
    QByteArray startupId; // the DESKTOP_STARTUP_ID the program was given
    int windowStyle = 1;  // 1 normal, 2 minimised, 3 maximised
    bool place = false;   // move and size the window to rect (its outer frame, pixels)
    QRect rect;
};

// Waits for the first top-level window that the program maps (matched by _NET_WM_PID,
// _NET_STARTUP_ID, or the X-Resource client pid for programs that set neither) and applies
// the style and placement to it. On X11 the window never exists yet when the spawn
// returns, so this only registers the wait: the events come through the bar's xcb
// connection, and a wait gives up after about 10 s. A request for a pid that is already
// waited for adds to that wait. Does nothing off X11.
void WatchLaunchedWindow(const LaunchedWindowRequest& request);

// Waits not yet satisfied or expired; while there are none nothing is listened to.
int PendingWindowWaits();

// How long a wait lasts (milliseconds); for tests.
void SetWindowWaitTimeout(int milliseconds);

} // namespace qxbar
