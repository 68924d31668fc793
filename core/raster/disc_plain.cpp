/*
 * Draws discs into plain images through one shared pixel walk that leaves the writing to a lambda.
 * ForEachDiscPixel clips the disc, builds the grid and the fixed-point values, and hands put each
 * pixel with its opacity scaled by coverage. The drawing functions choose the lambda from the
 * record's switches before the walk starts and return the walk's result.
 */
#include "core/raster/disc_plain.h"

#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"

using koru::CImage16;
using koru::CImage32;
using koru::CImage8;

namespace {

// The start of row y. 32-bit images go through their virtual row address, so display images (whose rows
// live in a window-system image) take discs too.
template <class TImage>
typename TImage::Pixel* DiscRow(TImage& image, int y)
{
    return image.PixelAtUnchecked(0, y);
}
// Overload resolution prefers this plain function to the template, so the walk needs no special
// case for 32-bit images.
uint32_t* DiscRow(CImage32& image, int y) { return image.PixelAddressUnchecked(0, y); }

// Calls put (pixel, value) for every pixel the disc reaches, value = opacity x coverage.
template <class TImage, class TParams, class TPut>
bool ForEachDiscPixel(const TParams& p, TImage& image, const TDisc& disc, TPut put)
{
    TRect rect;
    if (!ClipDiscBounds(disc, image.Width(), image.Height(), &rect))
        return false;
    const TDiscGrid g(p.gridSize, p.stepX, p.stepY);
    // Takes the clamped g.n, not p.gridSize, so that the centre and radius are in the same units
    // as the sample positions.
    const TDiscFixed f(disc, g.n);
    const uint32_t opacity = p.opacity;
    for (int j = rect.y; j < rect.y + rect.h; ++j) {
        typename TImage::Pixel* row = DiscRow(image, j);
        const int64_t top = 32 * int64_t(j) - f.y32;
        const int64_t sy0 = int64_t(g.n) * j - f.yn;
        for (int i = rect.x; i < rect.x + rect.w; ++i) {
            // Staying at 1 sends every pixel of a small disc to the sub-sampling. A disc of radius
            // 0.4 in the middle of a pixel holds none of its corners, which are about 0.71 away,
            // and the corner test would drop it.
            int k = 1;
            if (!f.small) {
                k = DiscCornersInside(32 * int64_t(i) - f.x32, top, 32, f.r32sq);
                if (k == 0)
                    continue;
            }
            uint32_t a = opacity;
            if (k < 4) {
                uint32_t cov = uint32_t(DiscSubCoverage(g, int64_t(g.n) * i - f.xn, sy0, f.rnSq));
                if (!p.antialias) {
                    // With 25 samples, 13 hits give 13 x 255 / 25 = 132 and the pixel is drawn in
                    // full; 12 hits give 122 and it is skipped.
                    if (cov < 128)
                        continue;
                    cov = 255;
                }
                if (cov < 255)
                    a = R8(a * cov);  // full coverage keeps a: R8 of a 16-bit value by 255 loses one
            }
            put(row + i, a);
        }
    }
    // True says that the clipped bounds were not empty, even if no pixel reached put.
    return true;
}

}  // namespace

bool DrawDiscAA8(const TDabParams8& params, CImage8& image, const TDisc& disc)
{
    const uint8_t colour = params.colour;
    return ForEachDiscPixel(params, image, disc, [&](uint8_t* p, uint32_t a) { LerpPixel8(p, &colour, uint8_t(a)); });
}

bool DrawDiscAA16(const TDabParams16& params, CImage16& image, const TDisc& disc)
{
    const uint64_t colour = params.colour;
    if (params.maxMode)
        return ForEachDiscPixel(params, image, disc, [&](uint16_t* p, uint32_t a) {
            const uint64_t v = R16(colour * a);
            if (v > *p)
                *p = uint16_t(v);
        });
    // The two weights add up to 65535, so the sum never exceeds 65535 x 65535.
    return ForEachDiscPixel(params, image, disc, [&](uint16_t* p, uint32_t a) {
        *p = uint16_t(R16((65535u - a) * uint64_t(*p) + colour * a));
    });
}

bool DrawDiscAA32(const TDabParams32& params, CImage32& image, const TDisc& disc)
{
    uint32_t colour = params.colour;
    if (params.composeOver)
        return ForEachDiscPixel(params, image, disc,
                                [&](uint32_t* p, uint32_t a) { *p = BlendPixelPaint32(*p, colour, uint8_t(a)); });
    return ForEachDiscPixel(params, image, disc, [&](uint32_t* p, uint32_t a) {
        if (*p >> 24)
            BlendPixelAlphaLocked32(p, &colour, uint8_t(a));
    });
}
