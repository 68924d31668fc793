#pragma once
// The vector-path tip images the unified ribbon draws from: the tip's outline fitted to an image of
// height 2 + floor(2 radius) and the width its aspect gives, filled with the tip's rule.

#include <cstdint>

#include "core/image/image.h"

struct TTipPath;

// The outline filled in the colour at full opacity. False, image left alone, for a path that is not
// parsed, has no width or no height, or a radius that gives no image.
bool MakePathTip32(koru::CImage32& image, const TTipPath& path, double radius, uint32_t colour, bool antialias);
bool MakePathTip8(koru::CImage8& image, const TTipPath& path, double radius, uint8_t value, bool antialias);
