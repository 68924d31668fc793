// Small operations of the engine that several dab routines and the replay of vector strokes share.

#include <type_traits>

#include "brush/base/stroke_style.h"
#include "brush/brush_engine.h"
#include "brush/tile_merge.h"
#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"

using namespace koru;

namespace {

// The four corner points of the pick-up, in their order.
void CornerPoints(const TDabSample& s, double d, int xs[4], int ys[4])
{
    // Corners of a square with half side d, going round from (-d, -d): at s.x = 10.6 and d = 3 the
    // x values are 7, 13, 13, 7.
    const double px[4] = {s.x - d, s.x + d, s.x + d, s.x - d};
    const double py[4] = {s.y - d, s.y - d, s.y + d, s.y + d};
    for (int k = 0; k < 4; ++k) {
        // Positions beyond any canvas read as outside.
        xs[k] = std::fabs(px[k]) < 1e9 ? int(px[k]) : -1;
        // Converting a double beyond the int range is undefined, so the size is tested first; NaN
        // fails the test as well and gives -1.
        ys[k] = std::fabs(py[k]) < 1e9 ? int(py[k]) : -1;
    }
}

uint32_t Narrow32(uint64_t c)
{
    // Keeps the high byte of each 16-bit channel, cutting rather than rounding: 0x80FF becomes
    // 0x80.
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k)
        out |= uint32_t((c >> (16 * k + 8)) & 0xFFu) << (8 * k);
    return out;
}

}  // namespace

void CBrush::PickCornerColors32(const TDabSample& sample, TPickupColor& carried, double d, double mix,
                                double refill, double use) const
{
    // Each corner is sampled as the layer pixel with the stroke's work colour laid over it, so the
    // carried colour also picks up paint that is still in the work buffer.
    int xs[4], ys[4];
    CornerPoints(sample, d, xs, ys);
    uint32_t colours[4];
    for (int k = 0; k < 4; ++k) {
        // Both start at zero so that an absent image counts as transparent.
        uint32_t layer = 0;
        uint64_t work = 0;
        if (layerImage32)
            layerImage32->GetPixel(&layer, xs[k], ys[k]);
        // The work buffer is addressed with the layer offset added, the layer image without it.
        if (colorWork[0])
            colorWork[0]->GetPixel(&work, xs[k] + layerOffsetX, ys[k] + layerOffsetY);
        const uint32_t w = Narrow32(work);
        BlendPixelOver32(&layer, &w, 255);
        colours[k] = layer;
    }
    carried.Mix32(colours, mix, refill, use);
}

void CBrush::PickCornerColors64(const TDabSample& sample, TPickupColor& carried, double d, double mix,
                                double refill, double use) const
{
    int xs[4], ys[4];
    CornerPoints(sample, d, xs, ys);
    uint64_t colours[4];
    for (int k = 0; k < 4; ++k) {
        uint64_t layer = 0, work = 0;
        if (layerImage64)
            layerImage64->GetPixel(&layer, xs[k], ys[k]);
        if (colorWork[0])
            colorWork[0]->GetPixel(&work, xs[k] + layerOffsetX, ys[k] + layerOffsetY);
        // Layer and work pixels have the same depth here, so nothing is narrowed and full opacity
        // is 65535 instead of 255.
        BlendPixelOver64(&layer, &work, 65535);
        colours[k] = layer;
    }
    carried.Mix64(colours, mix, refill, use);
}

void CBrush::PickCornerColors8(const TDabSample& sample, TPickupColor& carried, double d, double mix,
                               double refill, double use) const
{
    int xs[4], ys[4];
    CornerPoints(sample, d, xs, ys);
    // The 8-bit pick-up reads the layer image alone; colorWork takes no part, and without a layer
    // image all four values are 0.
    uint8_t values[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
        if (layerImage8)
            layerImage8->GetPixel(&values[k], xs[k], ys[k]);
    carried.Mix8(values, mix, refill, use);
}

void CBrush::MergeCoverageTileToLayer32(const TDabSample& sample, const TRect& cell)
{
    CImageTile16* coverage = coverage16[0];
    if (!coverage || !layerImage32 || cell.x < 0 || cell.y < 0)
        return;
    const int col = cell.x / 128, row = cell.y / 128;
    // An untouched coverage tile has nothing to merge, so leaving here avoids allocating a layer
    // tile for it.
    if (!coverage->GetTile(col, row))
        return;
    if (!layerImage32->TileAllocChecked(col, row))
        return;
    TBlendContext32 ctx;
    ctx.Init(kOpNormal);
    ctx.opacity = 255;
    // Without a style the coverage is painted in opaque black.
    ctx.colour = sample.style ? sample.style->color : 0xFF000000u;
    BlendTileRect(&ctx, *layerImage32, 0, 0, *coverage, TRect(col * 128, row * 128, 128, 128));
    // Cleared only after the blend, so the same coverage is not merged twice; if the layer tile
    // could not be allocated, the coverage is kept.
    coverage->ResetTile(col, row);
}
