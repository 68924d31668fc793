// Pen-layer replay: a recorded stroke is sampled by the stroke walker of a private engine; a tile is drawn
// from scratch, each stroke laying its dabs into a coverage tile by maximum and then merging it once in the
// stroke's colour (an eraser stroke erases), strokes in list order.

#include "brush/pen_replay.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "brush/base/brush_info.h"
#include "brush/base/tip_image.h"
#include "brush/brush_engine.h"
#include "core/raster/disc_plain.h"
#include "brush/prepared_tip.h"
#include "brush/tip_prepare.h"
#include "core/blend/blend_mode.h"
#include "core/span/span16.h"
#include "core/util/random.h"
#include "objects/base/pen_strokes.h"

using namespace koru;

namespace {

bool PenRectsMeet(const TRect& a, const TRect& b)
{
    const TRect c = TRect::Intersected(a, b);
    return c.w > 0 && c.h > 0;
}

struct TPenReplayEngine {
    CBrush engine;
};

// Whether the sample is drawn with a tip of the first parameter block (any tip of the unified kind, or the
// image set of the bitmap and scatter kinds); share is then what the tip keeps of the sample's opacity,
// one minus its fade.
bool PenReplayDrawsTip(const TDabSample& s, double& share)
{
    share = 1.0;
    const CBrushInfo* brush = s.strokeList ? s.strokeList->brush : nullptr;
    if (!brush || s.block != 0)
        return false;
    if (brush->IsUnified()) {
        const TUnifiedBrushParams& block = brush->blocks[0];
        if (s.tipIndex < 0 || s.tipIndex >= block.TipCount())
            return false;
        share = std::clamp(block.TipAt(s.tipIndex).tipOpacity / 100.0, 0.0, 1.0);
        return true;
    }
    return (brush->IsBitmapKind() || brush->IsScatterKind()) && LoadedCount(brush->blocks[0].tipImages) > 0;
}

// A tip sample is replayed as a disc of half its tip size, its opacity lowered by the tip's fade.
void PenReplayTipDisc(TDabSample& s)
{
    double share = 1.0;
    if (!PenReplayDrawsTip(s, share) || !(s.size >= 0.0))
        return;
    s.radius = s.size / 2.0;
    s.opacity *= share;
}

void ResamplePenStroke(CPenStrokes& strokes, TPenStroke& stroke)
{
    std::shared_ptr<void>& holder = strokes.ReplayState();
    if (!holder)
        holder = std::make_shared<TPenReplayEngine>();
    CBrush& engine = static_cast<TPenReplayEngine*>(holder.get())->engine;
    CImageTile32& image = strokes.Image();
    engine.SetStrokeTarget32(nullptr, &image, &image, nullptr, &strokes.Buffers());
    engine.SetCanvasInfo(image.Width(), image.Height(), strokes.GetDpi(), 0.0, 1.0);
    engine.SetSymmetry(stroke.symmetry);
    SeedRandom(uint32_t(uint64_t(stroke.seed)));
    stroke.colour.radius = stroke.brushInfo.curR;
    stroke.colour.opacity = stroke.brushInfo.alpha;
    engine.SetErase(false);
    engine.SetDabKind(stroke.brushInfo.kind);
    stroke.points.brush = &stroke.brushInfo;
    CDirtyGrid grid(image.Width(), image.Height(), 128);
    engine.SampleStroke(stroke.samples, stroke.points, stroke.colour, grid, 0);
    for (TDabSample& sample : stroke.samples)
        PenReplayTipDisc(sample);
}

thread_local CImage16 t_penCoverage;

void RenderPenTile(CPenStrokes& strokes, const TRect& tile)
{
    CImageTile32& image = strokes.Image();
    const int col = tile.x / 128, row = tile.y / 128;
    CBrush::ClearTargetTile(image, col, row);
    if (t_penCoverage.Width() != 128 && !t_penCoverage.Resize(128, 128))
        return;
    for (const TPenStroke& stroke : strokes.Strokes()) {
        if (!PenRectsMeet(stroke.bounds, tile))
            continue;
        bool drawn = false;
        for (const TDabSample& s : stroke.samples) {
            if (!PenRectsMeet(CBrush::GetDabRect(s), tile))
                continue;
            if (!drawn)
                t_penCoverage.Fill(0);
            drawn = true;
            CBrush::DrawReplayDab(t_penCoverage, tile.x, tile.y, s, stroke.colour.antialias != 0);
        }
        if (drawn)
            CBrush::MergeReplayCoverage(image, col, row, t_penCoverage, stroke.colour.color, stroke.colour.erase != 0);
    }
}

const TPenReplayStep g_penReplay{&ResamplePenStroke, &RenderPenTile};

}  // namespace

TRect CBrush::GetDabRect(const TDabSample& s)
{
    TRect r = DabSquareBounds(s);
    // A unified bitmap tip: its prepared rectangle too, so that neither the tip's place nor the disc is cut.
    double share = 1.0;
    const CBrushInfo* brush = s.strokeList ? s.strokeList->brush : nullptr;
    if (brush && brush->IsUnified() && PenReplayDrawsTip(s, share) &&
        brush->blocks[0].TipAt(s.tipIndex).uType == kTipBmp) {
        double q = 1.0;
        const TTipImage* tip = PickLoaded(brush->blocks[0].tipImages, std::max(s.tipIndex, 0), &q);
        TPreparedTip placed;
        if (tip && PrepareTipImage(tip, q, s, 0, 0, true, true, placed, true, true))
            r.Unite(TRect(placed.left - 2, placed.top - 2, placed.width + 4, placed.height + 4));
    }
    return r;
}

void CBrush::ClearTargetTile(CImageTile32& image, int col, int row)
{
    image.SetTileValue(col, row, image.DefaultValue());
}

bool CBrush::DrawReplayDab(CImage16& coverage, int originX, int originY, const TDabSample& s, bool antialias)
{
    TDabParams16 p;
    p.colour = 65535;
    const double opacity = s.opacity < 0.0 ? 0.0 : (s.opacity > 1.0 ? 1.0 : s.opacity);
    p.opacity = uint16_t(65535.0 * opacity);
    p.antialias = antialias ? 1 : 0;
    p.gridSize = s.subSamples;
    p.stepX = s.subSamplesX;
    p.stepY = s.subSamplesY;
    p.maxMode = 1;
    return DrawDiscAA16(p, coverage, TDisc{s.x - originX, s.y - originY, s.radius});
}

void CBrush::MergeReplayCoverage(CImageTile32& image, int col, int row, const CImage16& coverage, uint32_t colour,
                                 bool erase)
{
    CImage32* tile = image.TileAllocChecked(col, row);
    if (!tile)
        return;
    TBlendContext32 ctx = InitBlendParams32(erase ? kOpErase : kOpNormal);
    ctx.colour = colour;
    ctx.opacity = 255;
    const TSpanFunc16To32 span = GetSpanFunc16To32(&ctx);
    if (!span)
        return;
    for (int y = 0; y < 128; ++y) {
        ctx.curY = y;
        span(&ctx, tile->PixelAtUnchecked(0, y), coverage.PixelAtUnchecked(0, y), 128);
    }
}

void InstallPenStrokeReplay() { SetPenReplayStep(&g_penReplay); }

void AddPenStroke(CPenStrokes& strokes, const CStrokeList& stroke, const CBrush& engine, const TStrokeStyle& colour,
                  const TRect& rect, const CDirtyGrid& grid, int64_t seed)
{
    CSymmetry symmetry;
    engine.GetSymmetry(symmetry);
    TStrokeStyle recorded = colour;
    recorded.erase = engine.erase;
    strokes.AddStroke(stroke, engine.DabKind(), symmetry, recorded, rect, grid, seed);
}
