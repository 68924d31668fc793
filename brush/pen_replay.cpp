// Pen-layer replay: a recorded stroke is sampled by the stroke walker of a private engine; a tile is drawn
// from scratch, each stroke laying its dabs into a coverage tile by maximum and then merging it once in the
// stroke's colour (an eraser stroke erases), strokes in list order.

#include "brush/pen_replay.h"

#include <cmath>
#include <memory>

#include "brush/brush_engine.h"
#include "brush/disc_plain.h"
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
    const int d = int(std::ceil(2.0 * s.radius));
    TRect r(int(s.x) - d / 2, int(s.y) - d / 2, d, d);
    r.Inflate(2, 2);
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
