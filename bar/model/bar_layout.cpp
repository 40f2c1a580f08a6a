// The bar's geometry in twips for each location and justification: pure functions.
#include "model/bar_layout.h"

#include "model/settings.h"

#include <algorithm>
#include <cmath>

namespace qxbar {

// Turns a screen, a location and a button size into rectangles. ButtonsThatFit counts in pixels,
// and a floating bar first gives up half a button for its handle: 1920 pixels at size 32 hold 60
// buttons along the top but 59 floating horizontally. ComputeBarLayout works in twips: it settles
// location and justification, places the window relative to the screen and adds the screen's
// origin last. FloatPositionPixels goes back from twips to pixels. No state is kept between calls.
int16_t ButtonsThatFit(int location, int buttonSize, const ScreenTwips& s) {
    const int32_t widthPx = s.Width / s.TwipsPerPixelX;
    const int32_t heightPx = s.Height / s.TwipsPerPixelY;
    const int32_t size = buttonSize > 0 ? buttonSize : 1;
    int32_t fit;
    switch (location) {
    case LocTop:
    case LocBottom:
    case LocFixedHorizontal:
        fit = widthPx / size;
        break;
    case LocFloatHorizontal:
        fit = (widthPx - size / 2) / size;
        break;
    case LocFloatVertical:
        fit = (heightPx - size / 2) / size;
        break;
    default:
        fit = heightPx / size;
        break;
    }
    return int16_t(std::clamp<int32_t>(fit, 0, INT16_MAX));
}

static int32_t roundHalf(double value) {
    return int32_t(std::lround(value));
}

// buttonsShown is not checked against ButtonsThatFit: a larger count simply gives a window longer
// than the screen.
BarGeometry ComputeBarLayout(int location, int justification, int buttonSize, int buttonsShown,
                             const ScreenTwips& s, const FloatReader& readFloat,
                             const MonitorTest& onMonitor) {
    BarGeometry g;
    const int32_t tx = s.TwipsPerPixelX, ty = s.TwipsPerPixelY;
    const int32_t SW = s.Width, SH = s.Height, N = buttonsShown;
    const int32_t m = buttonSize >= 24 ? 2 : 1;
    const int32_t MX = m * tx, MY = m * ty, BW = buttonSize * tx, BH = buttonSize * ty;

    // From here on only the corrected values in g are used, so the result reports the location
    // that was really laid out.
    g.Location = int16_t(location < 1 || location > 8 ? 1 : location);
    g.Justification = int16_t(justification < 1 || justification > 3 ? 1 : justification);

    int32_t Left = 0, Top = 0, W = 0, H = 0, X0 = 0, Y0 = 0;
    const int loc = g.Location, just = g.Justification;
    // readFloat is called without a test, so it must be set for these locations; an empty
    // std::function would throw.
    if (loc >= 5) {
        // The defaults are the button size in twips, taken as pixels, as the bar always did.
        // Clamped first: a garbage number in the INI file must not overflow the twips.
        const int32_t px = std::clamp<int32_t>(readFloat("FloatX", BW), -1000000, 1000000);
        const int32_t py = std::clamp<int32_t>(readFloat("FloatY", BH), -1000000, 1000000);
        int32_t FX = px * tx, FY = py * ty;
        // Without a monitor test the point counts as being on no monitor, and the screen check
        // applies. A coordinate that fails it lands one button in from the screen's origin.
        if (!onMonitor || !onMonitor(px, py)) {
            if (FX < s.Left || FX > s.Left + SW)
                FX = s.Left + BW;
            if (FY < s.Top || FY > s.Top + SH)
                FY = s.Top + BH;
        }
        // Made relative here: the origin is added to every location below.
        Left = FX - s.Left;
        Top = FY - s.Top;
    }
    switch (loc) {
    case LocFixedVertical:
        W = BW + 2 * MX;
        H = N * BH + 2 * MY;
        X0 = MX;
        Y0 = MY;
        break;
    case LocFixedHorizontal:
        W = N * BW + 2 * MX;
        H = BH + 2 * MY;
        X0 = MX;
        Y0 = MY;
        break;
    case LocFloatVertical:
        W = BW + 2 * MX;
        // Half a button may be half a twip: 33 pixels at 15 twips give 495, and 247.5 rounds to
        // 248 for the handle.
        H = roundHalf(N * BH + 2 * MY + BH / 2.0);
        X0 = MX;
        Y0 = roundHalf(MY + BH / 2.0);
        g.HandleVisible = true;
        g.Handle = {MX, MY, BW, roundHalf(BH / 2.0)};
        break;
    case LocFloatHorizontal:
        W = roundHalf(N * BW + 2 * MX + BW / 2.0);
        H = BH + 2 * MY;
        X0 = roundHalf(MX + BW / 2.0);
        Y0 = MY;
        g.HandleVisible = true;
        g.Handle = {MX, MY, roundHalf(BW / 2.0), BH};
        break;
    // A docked bar has a margin only on sides facing the desktop; sides on the screen's edge have
    // none, so the buttons touch it.
    case LocRight:
    case LocLeft:
        W = BW + MX;
        H = N * BH + MY;
        if (loc == LocRight) {
            Left = SW - W;
            X0 = MX;
        } else {
            Left = 0;
            X0 = 0;
        }
        if (just == 1) {
            Top = 0;
            Y0 = 0;
        } else if (just == 2) {
            Top = SH - H;
            Y0 = MY;
        } else {
            // Centred, both ends face the desktop and need a second margin, added before Top is
            // derived from H.
            H = H + MY;
            Top = roundHalf((SH - H) / 2.0);
            Y0 = MY;
        }
        break;
    default: // 1 Top, 3 Bottom
        H = BH + MY;
        W = N * BW + MX;
        if (loc == LocBottom) {
            Top = SH - H;
            Y0 = MY;
        } else {
            Top = 0;
            Y0 = 0;
        }
        if (just == 1) {
            Left = 0;
            X0 = 0;
        } else if (just == 2) {
            Left = SW - W;
            X0 = MX;
        } else {
            W = W + MX;
            Left = roundHalf((SW - W) / 2.0);
            X0 = MX;
        }
        break;
    }
    g.Window = {s.Left + Left, s.Top + Top, W, H};
    const bool horizontal =
        loc == LocTop || loc == LocBottom || loc == LocFloatHorizontal || loc == LocFixedHorizontal;
    // X0 and Y0 already hold the first button's corner, so stepping starts with the second.
    for (int32_t i = 0; i < N; ++i) {
        if (i > 0) {
            if (horizontal)
                X0 += BW;
            else
                Y0 += BH;
        }
        g.Buttons.push_back({X0, Y0, BW, BH});
    }
    return g;
}

// A position equal to the screen's size is still kept: with 28800 twips at 15 per pixel, 1920
// stays and 1921 becomes 0.
int32_t FloatPositionPixels(int32_t windowTwips, int32_t screenTwips, int32_t twipsPerPixel) {
    const int32_t px = windowTwips / twipsPerPixel;
    return px < 0 || px > screenTwips / twipsPerPixel ? 0 : px;
}

} // namespace qxbar
