// Where a layer-shell panel goes for each bar location and justification: anchors,
// margins, exclusive zone and the bar's place inside its surface. Pure: no Wayland.
#pragma once

#include <cstdint>

namespace qxbar::wayland {

// The anchor bits of the layer shell, with the protocol's values.
enum LayerAnchor : uint32_t {
    AnchorTop = 1,
    AnchorBottom = 2,
    AnchorLeft = 4,
    AnchorRight = 8,
};

// What the bar knows of itself, in logical pixels of its output.
struct LayerPlacementRequest {
    int Location = 1;      // 1..8 as the bar's locations; any other value counts as 1
    int Justification = 1; // 1 start, 2 end, 3 centre; any other value counts as 1
    int32_t Width = 0;     // the bar window's size as laid out
    int32_t Height = 0;
    int32_t X = 0; // floating and fixed bars: the window's corner from the output's top-left
    int32_t Y = 0;
    bool ReserveEdge = true;
};

// What the layer surface is asked for.
struct LayerPlacement {
    uint32_t Anchor = 0;
    // The surface's size; 0 along a docked edge, which the compositor fills.
    int32_t Width = 0, Height = 0;
    int32_t MarginTop = 0, MarginRight = 0, MarginBottom = 0, MarginLeft = 0;
    // > 0 reserves that thickness; 0 keeps clear of other panels; -1 ignores them.
    int32_t ExclusiveZone = 0;
    bool operator==(const LayerPlacement&) const = default;
};

struct BarOffset {
    int32_t X = 0, Y = 0;
    bool operator==(const BarOffset&) const = default;
};

LayerPlacement PlaceLayerSurface(const LayerPlacementRequest& request);

// Where the bar's picture goes inside the surface once the compositor gave its size: a
// docked bar is a strip along the whole edge, with the bar at its justified end.
BarOffset BarOffsetInSurface(const LayerPlacementRequest& request, int32_t surfaceWidth,
                             int32_t surfaceHeight);

} // namespace qxbar::wayland
