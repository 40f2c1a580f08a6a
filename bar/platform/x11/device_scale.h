// The X server's pixels of a rectangle that the toolkit scales for the screen's pixel ratio.
#pragma once

#include <QRect>

class QScreen;

namespace qxbar {

// rect, in the toolkit's device-independent pixels on screen, in the X server's pixels (the
// same when no scale factor is set). The one place outside the X window helpers that needs
// Qt's private scaling: the splash and the bar's stand-in are X windows of their own.
QRect NativePixels(const QRect& rect, const QScreen* screen);

} // namespace qxbar
