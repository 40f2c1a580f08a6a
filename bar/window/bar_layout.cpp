// The bar's geometry in twips for each location and justification: pure functions.
#include "window/bar_layout.h"

#include <cmath>

namespace qxbar {

// Turns a location, justification and button size into positions, without keeping any state.
// ButtonsThatFit counts in whole pixels how many buttons a screen side can take, while
// ComputeBarLayout places a given number of them in twips: the window on the screen, the handle
// and buttons within the window. Locations 5 to 8 start from a stored position; 1 to 4 sit against
// a screen edge. FloatPositionPixels turns twips back into pixels, the unit in which stored
// positions are read.
int16_t ButtonsThatFit(int location, int buttonSize, const ScreenTwips& s) {
    const int32_t widthPx = s.Width / s.TwipsPerPixelX;
    const int32_t heightPx = s.Height / s.TwipsPerPixelY;
    const int32_t size = buttonSize > 0 ? buttonSize : 1;
    int32_t fit;
    switch (location) {
    case 1:
    case 3:
    case 7:
        fit = widthPx / size;
        break;
    case 5:
        fit = (widthPx - size / 2) / size;
        break;
    case 6:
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

BarGeometry ComputeBarLayout(int location, int justification, int buttonSize, int buttonsShown,
                             const ScreenTwips& s, const FloatReader& readFloat) {
    BarGeometry g;
    const int32_t tx = s.TwipsPerPixelX, ty = s.TwipsPerPixelY;
    const int32_t SW = s.Width, SH = s.Height, N = buttonsShown;
    // The margin is 2 pixels from button size 24 up, else 1. At 15 twips a pixel, a 32-pixel
    // button gives MX 30 and BW 480.
    const int32_t m = buttonSize >= 24 ? 2 : 1;
    const int32_t MX = m * tx, MY = m * ty, BW = buttonSize * tx, BH = buttonSize * ty;

    g.Location = int16_t(location < 1 || location > 8 ? 1 : location);
    g.Justification = int16_t(justification < 1 || justification > 3 ? 1 : justification);

    int32_t Left = 0, Top = 0, W = 0, H = 0, X0 = 0, Y0 = 0;
    const int loc = g.Location, just = g.Justification;
    if (loc >= 5) {
        // The defaults are the button size in twips, taken as pixels, as the bar always did.
        int32_t FX = readFloat("FloatX", BW) * tx;
        int32_t FY = readFloat("FloatY", BH) * ty;
        // A stored position off the screen falls back to one button size in twips, 480 in that
        // example. A missing key gives 480 * 15 = 7200 instead, because the default is multiplied
        // too.
        if (FX < 0 || FX > SW)
            FX = BW;
        if (FY < 0 || FY > SH)
            FY = BH;
        Left = FX;
        Top = FY;
    }
    switch (loc) {
    case 8:
        W = BW + 2 * MX;
        H = N * BH + 2 * MY;
        X0 = MX;
        Y0 = MY;
        break;
    case 7:
        W = N * BW + 2 * MX;
        H = BH + 2 * MY;
        X0 = MX;
        Y0 = MY;
        break;
    case 6:
        W = BW + 2 * MX;
        // Half a button is added above the first one for the handle: with BH 480 and MY 30 the
        // handle runs from 30 to 270, where Y0 starts.
        H = roundHalf(N * BH + 2 * MY + BH / 2.0);
        X0 = MX;
        Y0 = roundHalf(MY + BH / 2.0);
        g.HandleVisible = true;
        g.Handle = {MX, MY, BW, roundHalf(BH / 2.0)};
        break;
    case 5:
        W = roundHalf(N * BW + 2 * MX + BW / 2.0);
        H = BH + 2 * MY;
        X0 = roundHalf(MX + BW / 2.0);
        Y0 = MY;
        g.HandleVisible = true;
        g.Handle = {MX, MY, roundHalf(BW / 2.0), BH};
        break;
    case 2:
    case 4:
        // Only the side facing into the screen gets a margin; the one on the screen edge has none.
        W = BW + MX;
        H = N * BH + MY;
        if (loc == 2) {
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
            H = H + MY;
            Top = roundHalf((SH - H) / 2.0);
            Y0 = MY;
        }
        break;
    default: // 1 Top, 3 Bottom
        H = BH + MY;
        W = N * BW + MX;
        if (loc == 3) {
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
            // A centred bar has two free ends, so the second margin must be added before Left is
            // worked out: ten 480-twip buttons give W 4860, and a 9600-twip screen gives Left
            // 2370.
            W = W + MX;
            Left = roundHalf((SW - W) / 2.0);
            X0 = MX;
        }
        break;
    }
    g.Window = {Left, Top, W, H};
    const bool horizontal = loc == 1 || loc == 3 || loc == 5 || loc == 7;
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

int32_t FloatPositionPixels(int32_t windowTwips, int32_t screenTwips, int32_t twipsPerPixel) {
    const int32_t px = windowTwips / twipsPerPixel;
    // The far edge itself still counts as on the screen: with 9600 twips at 15 a pixel, 640 is
    // kept and 641 becomes 0.
    return px < 0 || px > screenTwips / twipsPerPixel ? 0 : px;
}

} // namespace qxbar
