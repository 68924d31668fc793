// Tile-wise redraw helpers of the vector-layer replay and the stroke-target reset.

#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/brush_engine.h"
#include "brush/dab_steps.h"
#include "brush/disc_dab_tiles.h"
#include "core/raster/disc_plain.h"

using namespace koru;

// Draws one recorded dab again, only into the coverage tile that holds the corner of cell; the
// coverage stays there until MergeCoverageTileToLayer32 paints it onto the layer.
void CBrush::RedrawDabInTile16(const TDabSample& sample, const TRect& cell)
{
    CImageTile16* coverage = coverage16[0];
    if (!coverage || cell.x < 0 || cell.y < 0)
        return;
    const int col = cell.x / 128, row = cell.y / 128;
    if (col >= coverage->TilesX() || row >= coverage->TilesY())
        return;
    const CBrushInfo* brush = DabBrush(sample);
    const bool scatters = brush && brush->blocks[0].IsScatterEnabled();
    // Scattered dabs take half of size as their radius and lose opacity by random3: at random3 =
    // 0.25 an opacity of 0.8 becomes 0.6.
    const double radius = scatters ? sample.size * 0.5 : sample.radius;
    double opacity = sample.opacity;
    if (scatters)
        opacity *= 1.0 - sample.random3;
    // The radius tests are negated so that a NaN radius is refused along with zero and oversized
    // ones.
    if (!(radius > 0.0) || !(radius < 1e6) || !std::isfinite(sample.x) || !std::isfinite(sample.y))
        return;
    CImage16* tile = coverage->TileAllocChecked(col, row);
    if (!tile)
        return;
    TDiscPainter16 p = MakeDiscPainter<TDiscPainter16>(65535, opacity, 65535.0, DabAntialias(sample),
                                                       sample.subSamples, sample.subSamplesX, sample.subSamplesY);
    p.lerp = 1;
    p.composeOver = 1;
    // The layer offset leads into buffer coordinates, then the tile's corner is subtracted: x =
    // 300 with offset 0 lies in column 2, at 44 inside the tile.
    const TDisc disc{sample.x + layerOffsetX - col * 128.0, sample.y + layerOffsetY - row * 128.0, radius};
    DrawDiscAA16(p, *tile, disc);
}

void CBrush::ResetLayerTile32(const TRect& cell)
{
    // Negative corners must be refused before the division, because -5 / 128 is 0 and would free
    // tile 0.
    if (!layerImage32 || cell.x < 0 || cell.y < 0)
        return;
    layerImage32->FreeTile(cell.x / 128, cell.y / 128);
}

void CBrush::ClearStrokeTarget()
{
    targetFormat = kTargetNone;
    document = nullptr;
    layer64 = nullptr;
    layer32 = nullptr;
    layer16 = nullptr;
    layer8 = nullptr;
    layer1 = nullptr;
    backup64 = nullptr;
    backup32 = nullptr;
    backup16 = nullptr;
    backup8 = nullptr;
    backup1 = nullptr;
    selection = nullptr;
    buffers = TBufferRefs();
}
