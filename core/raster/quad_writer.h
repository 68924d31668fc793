#pragma once
// The pixel writers of the textured-quad rasteriser: how one texture sample lands in a stroke buffer.
//
// Each writer takes the sample at canvas pixel (x, y) and the mask value m there (255 without a mask) and
// goes through the tiled single-pixel writes, so positions outside the target are ignored and no tile is
// created where the written value leaves the tile's uniform value unchanged.

#include <cstdint>

#include "core/blend/channel_math.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_image.h"

// The record the rasteriser and its writers take.
struct TQuadPixelWriter {
    // ARGB; the four writers below do not read it.
    uint32_t colour = 0xFF000000u;
    // 0 nearest, 1 bilinear, 2 bicubic.
    int32_t sampleMode = 0;
    // The texture repeats in both directions (nearest and bilinear only).
    uint8_t wrap = 0;
    // 16-bit writer: keep the larger value instead of blending.
    uint8_t maxMode = 0;
    // 0..255, multiplied with the mask value.
    int32_t opacity = 255;
};

namespace quad_detail {

inline uint32_t Opacity8(int32_t opacity)
{
    return opacity < 0 ? 0u : opacity > 255 ? 255u : uint32_t(opacity);
}

// o x m on the 0..65535 scale, full strength (255 x 255) raised to 65535.
inline int Alpha16(int32_t opacity, int m)
{
    const uint32_t a = Opacity8(opacity) * uint32_t(m);
    return a == 65025u ? 65535 : int(a);
}

}  // namespace quad_detail

// maxMode: the larger of the pixel and s x m; else a lerp toward s x 256 by o x m.
inline void WritePixelLerp16(const TQuadPixelWriter& w, koru::CImageTile16& dst, int x, int y, uint8_t s, int m)
{
    if (w.maxMode)
        dst.MaxPixel(x, y, uint16_t(uint32_t(s) * uint32_t(m)));
    else
        dst.LerpPixel(x, y, uint16_t(uint32_t(s) << 8), quad_detail::Alpha16(w.opacity, m));
}

// Value 255 painted at strength s, times o unless o is 255, times m unless m is 255 (rounded products).
inline void WritePixelCoverage8(const TQuadPixelWriter& w, koru::CImageTile8& dst, int x, int y, uint8_t s, int m)
{
    const uint32_t o = quad_detail::Opacity8(w.opacity);
    uint32_t c = s;
    if (o != 255u)
        c = R8(c * o);
    if (m != 255)
        c = R8(c * uint32_t(m));
    dst.BlendPixel(x, y, 255, int(c));
}

// Source-over of the sample at round(o x m / 255).
inline void WritePixelBlend32(const TQuadPixelWriter& w, koru::CImageTile32& dst, int x, int y, uint32_t c, int m)
{
    dst.BlendPixel(x, y, c, int(R8(quad_detail::Opacity8(w.opacity) * uint32_t(m))));
}

// The sample widened to 16 bits per channel, source-over at o x m on the 0..65535 scale.
inline void WritePixelBlend64(const TQuadPixelWriter& w, koru::CImageTile64& dst, int x, int y, uint32_t c, int m)
{
    dst.BlendPixel(x, y, koru::Pixel32To64(&c), quad_detail::Alpha16(w.opacity, m));
}
