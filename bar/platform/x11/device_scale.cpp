// The X server's pixels of a rectangle that the toolkit scales for the screen's pixel ratio.
#include "platform/x11/device_scale.h"

#include <QScreen>
#include <QtGui/private/qhighdpiscaling_p.h>

namespace qxbar {

QRect NativePixels(const QRect& rect, const QScreen* screen) {
    return QHighDpi::toNativePixels(rect, screen);
}

} // namespace qxbar
