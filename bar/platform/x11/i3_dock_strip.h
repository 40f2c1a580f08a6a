// Under i3, a dock window of the bar's own along the edge it reserves, so tiled windows keep off.
#pragma once

#include <QColor>
#include <QRect>
#include <cstdint>

namespace qxbar {

struct Strut;

// i3 keeps tiled windows off dock windows only, and only on the top and bottom edges; it reads
// no strut of any other window and stretches a dock across its output. So the bar, a floating
// window there, holds an empty dock of its own thickness beside it: i3 lays it out as it lays out
// i3bar, outermost on its edge, and the bar floats over it. window is the bar's place in root
// pixels, strut its reservation; a strut of neither the top nor the bottom edge takes the strip
// away. The strip is made again only when its edge, place or colour changes.
void SetI3DockStrip(const QRect& window, const Strut& strut, QColor colour);
// The strip's X window; 0 when there is none. Never another panel's reservation.
uint32_t I3DockStripWindow();

} // namespace qxbar
