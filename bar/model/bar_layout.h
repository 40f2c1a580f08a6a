// The bar's geometry, computed in twips (32-bit: a 16-bit twip overflows on screens wider
// than 2184 pixels). Pure functions: no window, no INI file.
#pragma once

#include "platform/forms/form_support.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qxbar {

struct TwipRect {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TwipRect&) const = default;
};

struct BarGeometry {
    int16_t Location = 1; // after out-of-range values were replaced by 1
    int16_t Justification = 1;
    TwipRect Window;
    bool HandleVisible = false;
    TwipRect Handle;
    std::vector<TwipRect> Buttons; // imgButton(0 .. N-1), in the window's client twips
};

// How many buttons of size pixels fit at location on the screen.
int16_t ButtonsThatFit(int location, int buttonSize, const ScreenTwips& screen);

// Reads FloatX/FloatY (pixels) with the given defaults; only called for locations 5..8.
using FloatReader = std::function<int32_t(const char* key, int32_t defaultValue)>;

// Tells whether a point (pixels on the virtual desktop) lies on some monitor.
using MonitorTest = std::function<bool(int32_t x, int32_t y)>;

// The window comes out on the virtual desktop: the screen's origin is added. A floating or
// fixed position on some monitor is kept; one on none is checked against the screen as the
// bar always did, each coordinate alone.
BarGeometry ComputeBarLayout(int location, int justification, int buttonSize, int buttonsShown,
                             const ScreenTwips& screen, const FloatReader& readFloat,
                             const MonitorTest& onMonitor = {});

// The floating position to remember, in pixels: 0 when it lies off the screen.
int32_t FloatPositionPixels(int32_t windowTwips, int32_t screenTwips, int32_t twipsPerPixel);

} // namespace qxbar
