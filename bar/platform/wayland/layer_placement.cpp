// Layer-surface placement for the bar's locations: pure functions.
#include "layer_placement.h"

#include <algorithm>

namespace qxbar::wayland {

namespace {

int location(const LayerPlacementRequest& r) {
    return r.Location < 1 || r.Location > 8 ? 1 : r.Location;
}

int justification(const LayerPlacementRequest& r) {
    return r.Justification < 1 || r.Justification > 3 ? 1 : r.Justification;
}

// Along the edge: start, end, or centred. Centred rounds down, as the X11 layout comes out
// in whole pixels: its half-twip rounding never reaches the next pixel.
int32_t alongEdge(int justify, int32_t room, int32_t length) {
    if (justify == 1)
        return 0;
    if (justify == 2)
        return room - length;
    return std::max(room - length, 0) / 2;
}

} // namespace

LayerPlacement PlaceLayerSurface(const LayerPlacementRequest& r) {
    LayerPlacement p;
    const int loc = location(r);
    const int32_t thickness = loc == 1 || loc == 3 ? r.Height : r.Width;
    switch (loc) {
    case 1:
    case 3:
        // A corner anchor would void the exclusive zone, so a docked bar holds the whole
        // edge and sits at its end inside the strip (BarOffsetInSurface).
        p.Anchor = (loc == 1 ? AnchorTop : AnchorBottom) | AnchorLeft | AnchorRight;
        p.Height = r.Height;
        p.ExclusiveZone = r.ReserveEdge ? thickness : 0;
        break;
    case 2:
    case 4:
        p.Anchor = (loc == 2 ? AnchorRight : AnchorLeft) | AnchorTop | AnchorBottom;
        p.Width = r.Width;
        p.ExclusiveZone = r.ReserveEdge ? thickness : 0;
        break;
    default:
        // Floating and fixed bars stand where they were put on the output, over other
        // panels as on X11: margins from the top-left corner, no zone of their own.
        p.Anchor = AnchorTop | AnchorLeft;
        p.Width = r.Width;
        p.Height = r.Height;
        p.MarginLeft = std::max<int32_t>(r.X, 0);
        p.MarginTop = std::max<int32_t>(r.Y, 0);
        p.ExclusiveZone = -1;
        break;
    }
    return p;
}

BarOffset BarOffsetInSurface(const LayerPlacementRequest& r, int32_t surfaceWidth,
                             int32_t surfaceHeight) {
    const int loc = location(r);
    const int just = justification(r);
    if (loc == 1 || loc == 3)
        return {std::max<int32_t>(alongEdge(just, surfaceWidth, r.Width), 0), 0};
    if (loc == 2 || loc == 4)
        return {0, std::max<int32_t>(alongEdge(just, surfaceHeight, r.Height), 0)};
    return {0, 0};
}

} // namespace qxbar::wayland
