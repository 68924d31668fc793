#pragma once
// The round tip images the unified ribbon draws from: a disc of the radius, centred in an image of side
// 2 + floor(2 radius), on a cleared background.

#include <cstdint>

#include "core/image/image.h"

// The disc in the colour at the opacity (0..255). False, image left alone, for a radius that is not
// finite, not above 0 or beyond the disc rasteriser's range.
bool MakeRoundTip32(koru::CImage32& image, double radius, uint32_t colour, int opacity, bool antialias);
// The disc of the value at full opacity.
bool MakeRoundTip8(koru::CImage8& image, double radius, uint8_t value, bool antialias);
