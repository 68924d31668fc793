/*
 * Makes round tip images by drawing one hard-edged disc into a freshly cleared square. Both makers
 * take the side from the radius first and refuse before touching the image, then share the same
 * disc settings and differ only in pixel depth and opacity.
 */
#include "brush/round_tip.h"

#include <algorithm>
#include <cmath>

#include "core/raster/disc_plain.h"

namespace {

// Side 2 + floor(2r) (as 2 - int(-2r)); 0 for a radius the disc rasteriser does not draw.
int RoundTipSide(double radius)
{
    if (!(radius > 0.0) || !(radius <= kMaxDiscRadius))
        return 0;
    // Radius 2.5 gives side 7 and centre 3.5, which leaves one clear pixel on each side for the
    // soft rim.
    return 2 - int(-2.0 * radius);
}

template <class TParams>
void SetDiscSwitches(TParams& params, bool antialias)
{
    params.antialias = antialias ? 1 : 0;
    params.gridSize = 5;
    params.stepX = 1;
    params.stepY = 1;
    params.edgeWidth = 0;  // hard edge
    params.profilePower = 1.0;
}

}  // namespace

bool MakeRoundTip32(koru::CImage32& image, double radius, uint32_t colour, int opacity, bool antialias)
{
    const int side = RoundTipSide(radius);
    if (side <= 0)
        return false;
    image.Resize(side, side);
    image.Fill(0);
    TDabParams32 params;
    SetDiscSwitches(params, antialias);
    params.colour = colour;
    // Clamped before narrowing; otherwise 300 would wrap to 44.
    params.opacity = uint8_t(std::min(std::max(opacity, 0), 255));
    DrawDiscAA32(params, image, TDisc{side / 2.0, side / 2.0, radius});
    return true;
}

bool MakeRoundTip8(koru::CImage8& image, double radius, uint8_t value, bool antialias)
{
    const int side = RoundTipSide(radius);
    if (side <= 0)
        return false;
    image.Resize(side, side);
    image.Fill(0);
    TDabParams8 params;
    SetDiscSwitches(params, antialias);
    params.colour = value;
    params.opacity = 255;
    DrawDiscAA8(params, image, TDisc{side / 2.0, side / 2.0, radius});
    return true;
}
