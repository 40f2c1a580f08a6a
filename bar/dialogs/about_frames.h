// The About window's four animation frames: 32 x 32 pictures in the 16 colours of the
// classic palette, drawn here so the program ships no picture it did not make.
#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

namespace qxbar {

// The 16 colours (black, the dark and the bright primaries, greys, white).
QList<QRgb> SixteenColours();

// Frame 0..3: the bar's little button face waking up, from a resting face to a wide grin
// and a wink. An 8-bit indexed image with the 16 colours as its table.
QImage AboutFrame(int index);

} // namespace qxbar
