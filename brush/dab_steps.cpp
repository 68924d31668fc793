/*
 * Turns a sample into what the dab routines and the dirty grid take: bounds, discs, and the mask
 * and texture record. The brush is reached through the sample's stroke list, so the helpers fall
 * back to defaults when either is missing. Bounds only grow by union, so a reused sample must pass
 * through InitDabSample before it describes a new dab.
 */
#include "brush/dab_steps.h"

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "core/image/dirty_grid.h"

void SetDabRectFromRadius(TDabSample& sample)
{
    // For x 10.6 and radius 3, left is 5 and side is 10, which covers pixels 5 to 14.
    const double left = std::trunc(sample.x - sample.radius - 2.0);
    const double top = std::trunc(sample.y - sample.radius - 2.0);
    const double side = std::trunc(2.0 * sample.radius + 4.0);
    // Written as a negated test so that NaN fails too. The 1e9 limits keep the casts, and left
    // plus side, within int.
    if (!(std::fabs(left) < 1e9 && std::fabs(top) < 1e9 && side > 0.0 && side < 1e9))
        return;
    sample.bounds.Unite(TRect(int(left), int(top), int(side), int(side)));
}

void MarkDabDirty(const TDabSample& sample, CDirtyGrid& grid) { grid.MarkRect(sample.bounds); }

void InitDabSample(TDabSample& sample, const CStrokeList* stroke, const TPaintParams* params)
{
    sample = TDabSample();
    sample.strokeList = stroke;
    sample.style = params;
}

const CBrushInfo* DabBrush(const TDabSample& sample) { return sample.strokeList ? sample.strokeList->brush : nullptr; }

bool FirstTipSoftEdge(const TDabSample& sample)
{
    const CBrushInfo* brush = DabBrush(sample);
    if (!brush || brush->blocks[0].TipCount() == 0)
        return false;
    return brush->blocks[0].TipAt(0).uSoftEdge;
}

bool DabAntialias(const TDabSample& sample) { return sample.style ? sample.style->antialias != 0 : true; }

TDisc BufferDisc(const CBrush& engine, const TDabSample& sample)
{
    return TDisc{sample.x + engine.layerOffsetX, sample.y + engine.layerOffsetY, sample.radius};
}

TDisc CanvasDisc(const TDabSample& sample) { return TDisc{sample.x, sample.y, sample.radius}; }

TDabMaskTexture DabMaskTexture(const CBrush& engine, const TDabSample& sample, bool withTexture)
{
    TDabMaskTexture m;
    // The mask is set before the early returns, so a dab without texture is still held to the
    // selection.
    m.mask = engine.selectionMask;
    const CBrushInfo* brush = DabBrush(sample);
    if (!withTexture || !brush)
        return m;
    // An out-of-range block falls back to 0, and the same slot picks both the texture and its
    // offset.
    const int slot = sample.block >= 0 && sample.block < CBrush::kBlocks ? sample.block : 0;
    const TUnifiedBrushParams& block = brush->blocks[slot];
    if (!block.texturePrepared || block.texturePrepared->Width() <= 0)
        return m;
    m.texture = block.texturePrepared;
    m.textureOp = uint32_t(block.uTextureOp);
    const int strength = block.TextureStrength();
    // Clamped while still signed; a negative strength cast first would become huge.
    m.textureStrength = uint32_t(strength < 0 ? 0 : strength > 255 ? 255 : strength);
    m.textureX = uint32_t(engine.texOffset[slot].x);
    m.textureY = uint32_t(engine.texOffset[slot].y);
    return m;
}

void MarkDabSamplesDirty(const std::vector<TDabSample>& samples, CDirtyGrid& grid, TRect& rect)
{
    grid.Clear();
    rect.SetEmpty();
    for (const TDabSample& s : samples) {
        // Skips samples whose casts below would overflow, NaN included.
        if (!(std::fabs(s.x) < 1e9 && std::fabs(s.y) < 1e9 && s.radius >= 0.0 && s.radius < 1e9))
            continue;
        // Radius 3.5 at x 10.6 gives g = 5, so pixels 5 to 15 are marked.
        const int g = int(s.radius) + 2;
        const TRect r(int(s.x) - g, int(s.y) - g, 1 + 2 * g, 1 + 2 * g);
        grid.MarkRect(r);
        rect.Unite(r);
    }
}
