// The coverage dab kinds: pen, air, eraser, dot pen, edge, edge2, blur, clone and pattern. Each writes
// a disc (the dot pen a pixel square) of strength into one of the engine's plane buffers, which the merge
// turns into colour, erasing, an edge ring, a blur, a pattern or a clone. A routine that does not draw
// on the target format leaves drew false.

#include <algorithm>
#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/dab_steps.h"
#include "brush/disc_dab_tiles.h"
#include "brush/pixel_disc_dabs.h"
#include "canvas/base/perf_counters.h"
#include "core/blend/channel_math.h"

using namespace koru;

namespace {

// These formats keep their strength in the 8-bit coverage buffer; PenDab uses the 16-bit plane for
// the 16- and 64-bit targets.
bool IsCoverage8Format(int f) { return f == kTargetBits1 || f == kTargetBits8 || f == kTargetBits32; }

// The rasteriser calls, each counted in its profiling slot.
bool CoverageDabsTiles16(const TDiscPainter16& p, CImageTile16& t, const TDisc& d, const TDabMaskTexture& m)
{
    CPerfScope perf(kPerfRasterCall);
    return DrawDiscDabTiles16(p, t, d, m, nullptr);
}
bool Tiles8(const TDiscPainter8& p, CImageTile8& t, const TDisc& d, const TDabMaskTexture& m)
{
    CPerfScope perf(kPerfRasterCall);
    return DrawDiscDabTiles8(p, t, d, m, nullptr);
}
bool Rows8(const TDiscPainter8& p, CImageTile8& t, const TDisc& d, const TDabMaskTexture& m)
{
    CPerfScope perf(kPerfRasterCall);
    return DrawDiscTiledAuto8(p, t, d, m);
}

// Builds a full-strength painter: the value is the maximum 255 and the opacity scales it.
// Sub-sampling comes from the sample unless SetGrid replaces it afterwards.
TDiscPainter8 Painter8(double opacity, bool aa, const TDabSample& s)
{
    return MakeDiscPainter<TDiscPainter8>(255, opacity, 255.0, aa, s.subSamples, s.subSamplesX, s.subSamplesY);
}
TDiscPainter16 Painter16(double opacity, bool aa, const TDabSample& s)
{
    return MakeDiscPainter<TDiscPainter16>(65535, opacity, 65535.0, aa, s.subSamples, s.subSamplesX,
                                           s.subSamplesY);
}

// Sub-sampling fixed by the routine.
template <class TPainter>
void SetGrid(TPainter& p, int n, int sx, int sy)
{
    // Must run after Painter8 or Painter16, since those fill the same fields from the sample.
    p.gridSize = n;
    p.stepX = sx;
    p.stepY = sy;
}

}  // namespace

// Takes its strength from pressureOpacity, where the other disc routines here use opacity. The
// buffer depth follows the target format, and drew stays as the caller set it when the format has
// no branch or the buffer is absent.
void PenDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    CPerfScope perf(kPerfDiscDab);
    SetDabRectFromRadius(sample);
    const TDisc disc = BufferDisc(engine, sample);
    const TDabMaskTexture mask = DabMaskTexture(engine, sample, true);
    // A 1-bit target gets hard edges whatever the sample asks for.
    const bool aa = DabAntialias(sample) && engine.targetFormat != kTargetBits1;
    if (IsCoverage8Format(engine.targetFormat)) {
        if (CImageTile8* coverage = engine.coverage8) {
            TDiscPainter8 p = Painter8(sample.pressureOpacity, aa, sample);
            p.maxMode = 1;
            drew = Tiles8(p, *coverage, disc, mask);
        }
    } else if (engine.targetFormat == kTargetBits16 || engine.targetFormat == kTargetBits64) {
        if (CImageTile16* coverage = engine.coverage16[0]) {
            TDiscPainter16 p = Painter16(sample.pressureOpacity, aa, sample);
            p.maxMode = 1;
            drew = CoverageDabsTiles16(p, *coverage, disc, mask);
        }
    }
}

void AirDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    CPerfScope perf(kPerfDiscDab);
    SetDabRectFromRadius(sample);
    if (engine.targetFormat == kTargetBits1) {
        // Straight into the layer, dithered: the dark bit, or 0 when erasing or painting a light colour.
        CImageTile1* layer = engine.layerImage1;
        if (!layer)
            return;
        // Without a style the colour is opaque black.
        const uint32_t colour = sample.style ? sample.style->color : 0xFF000000u;
        const uint8_t bit = !engine.eraseMode && IsDarkColor(colour) ? 1 : 0;
        TDiscPainter8 p = MakeDiscPainter<TDiscPainter8>(bit, sample.opacity, 255.0, true, 5, 1, 1);
        p.useProfile = 1;
        p.noiseDither = 1;
        TDabMaskRef mask;
        mask.mask = engine.selectionMask;
        // The layer is drawn in canvas coordinates, so the offset leads from there to the mask's
        // buffer pixels.
        mask.dx = engine.layerOffsetX;
        mask.dy = engine.layerOffsetY;
        CPerfScope call(kPerfRasterCall);
        drew = DrawDiscTiledAuto1(p, *layer, CanvasDisc(sample), mask);
        return;
    }
    // The 1-bit case has returned by now. This range test relies on the numeric order of the
    // format constants, so a new format has to be placed with that in mind.
    if (engine.targetFormat < kTargetBits8 || engine.targetFormat > kTargetBits64)
        return;
    CImageTile16* coverage = engine.coverage16[0];
    if (!coverage)
        return;
    TDiscPainter16 p = Painter16(sample.opacity, DabAntialias(sample), sample);
    // Replaces the sample's sub-sampling with the same grid the 1-bit branch uses.
    SetGrid(p, 5, 1, 1);
    p.useProfile = 1;
    drew = CoverageDabsTiles16(p, *coverage, BufferDisc(engine, sample), DabMaskTexture(engine, sample, true));
}

// Eraser strength goes into the 16-bit plane for every accepted format, including the 1-, 8- and
// 32-bit targets for which PenDab uses the 8-bit buffer.
void EraseDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    CPerfScope perf(kPerfDiscDab);
    SetDabRectFromRadius(sample);
    if (engine.targetFormat < kTargetBits1 || engine.targetFormat > kTargetBits64)
        return;
    CImageTile16* coverage = engine.coverage16[0];
    if (!coverage)
        return;
    const bool soft = FirstTipSoftEdge(sample);
    TDiscPainter16 p = Painter16(sample.opacity, DabAntialias(sample) && engine.targetFormat != kTargetBits1, sample);
    // A soft tip uses the falloff profile without maxMode, and a hard tip uses maxMode without the
    // profile; the two are never set together here.
    p.useProfile = soft ? 1 : 0;
    p.maxMode = soft ? 0 : 1;
    drew = CoverageDabsTiles16(p, *coverage, BufferDisc(engine, sample), DabMaskTexture(engine, sample, true));
}

// Only strength is written here; the pixels themselves are not blurred until the merge. The
// falloff profile is used whatever the tip's edge setting, and the grid is fixed at 3.
void BlurDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    CPerfScope perf(kPerfDiscDab);
    SetDabRectFromRadius(sample);
    if (engine.targetFormat != kTargetBits8 && engine.targetFormat != kTargetBits32)
        return;
    CImageTile8* coverage = engine.coverage8;
    if (!coverage)
        return;
    TDiscPainter8 p = Painter8(sample.opacity, DabAntialias(sample), sample);
    SetGrid(p, 3, 1, 1);
    p.useProfile = 1;
    drew = Tiles8(p, *coverage, BufferDisc(engine, sample), DabMaskTexture(engine, sample, false));
}

namespace {

// The outer disc into edgeFore8 and, when its radius is above 0, the inner disc into edgeBack8.
void DrawEdgeDiscs(CBrush& engine, TDabSample& sample, bool& drew, double innerRadius, bool alwaysInner)
{
    CPerfScope perf(kPerfDiscDab);
    SetDabRectFromRadius(sample);
    if (engine.targetFormat < kTargetBits1 || engine.targetFormat > kTargetBits64)
        return;
    CImageTile8* outer = engine.edgeOuter8;
    CImageTile8* inner = engine.edgeInner8;
    // Both buffers are required before either is drawn, so an outer disc is never left without its
    // inner counterpart for lack of a buffer.
    if (!outer || !inner)
        return;
    TDiscPainter8 p = Painter8(sample.opacity, DabAntialias(sample), sample);
    p.maxMode = 1;
    const TDisc disc = BufferDisc(engine, sample);
    const TDabMaskTexture mask = DabMaskTexture(engine, sample, false);
    drew = Tiles8(p, *outer, disc, mask);
    // EdgeDab always asks for the inner disc; Edge2Dab lets a zero radius skip it. The Tiles8 call
    // stands before "|| drew" on purpose: the other way round, short-circuiting would skip the
    // inner disc whenever the outer one had drawn.
    if (alwaysInner || innerRadius > 0.0)
        drew = Tiles8(p, *inner, TDisc{disc.x, disc.y, innerRadius}, mask) || drew;
}

}  // namespace

// The edge width is a percentage of the radius, so the ring scales with the dab. At radius 20 the
// fallback of 25 gives an inner radius of 15. The clamp to 5..80 keeps the inner disc between 20
// and 95 percent of the outer.
void EdgeDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    const CBrushInfo* brush = DabBrush(sample);
    const double w = brush ? std::clamp(brush->options.value[0], 5, 80) : 25;
    DrawEdgeDiscs(engine, sample, drew, sample.radius * (1.0 - w / 100.0), true);
}

// The edge width is an absolute distance, independent of the dab size. With a width of 2, radius
// 20 gives an inner radius of 18, while radius 1.5 gives 0 and only the outer disc is drawn.
void Edge2Dab(CBrush& engine, TDabSample& sample, bool& drew)
{
    const CBrushInfo* brush = DabBrush(sample);
    const double w = brush ? std::clamp(brush->options.value[0], 1, 100) : 2;
    DrawEdgeDiscs(engine, sample, drew, std::max(0.0, sample.radius - w), false);
}

void PatternDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    CPerfScope perf(kPerfDiscDab);
    SetDabRectFromRadius(sample);
    if (!IsCoverage8Format(engine.targetFormat))
        return;
    CImageTile8* coverage = engine.coverage8;
    if (!coverage)
        return;
    TDiscPainter8 p = Painter8(sample.opacity, DabAntialias(sample), sample);
    p.useProfile = FirstTipSoftEdge(sample) ? 1 : 0;
    // Set for soft and hard tips alike, unlike in EraseDab.
    p.maxMode = 1;
    drew = Rows8(p, *coverage, BufferDisc(engine, sample), DabMaskTexture(engine, sample, false));
}

// Works in two ways. On 32-bit targets it only records strength in the coverage buffer and leaves
// the copying to the merge. On 8- and 1-bit targets it copies pixels within the layer at once,
// displaced by the clone offset of the brush's block 0.
void CloneDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    CPerfScope perf(kPerfDiscDab);
    SetDabRectFromRadius(sample);
    const bool soft = FirstTipSoftEdge(sample);
    if (engine.targetFormat == kTargetBits32) {
        CImageTile8* coverage = engine.coverage8;
        if (!coverage)
            return;
        TDiscPainter8 p = Painter8(sample.opacity, DabAntialias(sample), sample);
        p.useProfile = soft ? 1 : 0;
        drew = Rows8(p, *coverage, BufferDisc(engine, sample), DabMaskTexture(engine, sample, false));
        return;
    }
    if (engine.targetFormat != kTargetBits8 && engine.targetFormat != kTargetBits1)
        return;
    const CBrushInfo* brush = DabBrush(sample);
    const int dx = brush ? brush->blocks[0].cloneOffsetX : 0, dy = brush ? brush->blocks[0].cloneOffsetY : 0;
    TDiscPainter8 p = Painter8(sample.opacity, DabAntialias(sample), sample);
    SetGrid(p, 4, 1, 1);
    p.useProfile = soft ? 1 : 0;
    // The direct copy uses canvas coordinates, so the selection mask is given the layer offset, as
    // in the 1-bit branch of AirDab.
    TDabMaskTexture mask;
    mask.mask = engine.selectionMask;
    mask.dx = engine.layerOffsetX;
    mask.dy = engine.layerOffsetY;
    CPerfScope call(kPerfRasterCall);
    // A missing layer image leaves drew unchanged.
    if (engine.targetFormat == kTargetBits8 && engine.layerImage8)
        drew = DrawOffsetCopyDab8(p, *engine.layerImage8, CanvasDisc(sample), &mask, dx, dy);
    else if (engine.targetFormat == kTargetBits1 && engine.layerImage1)
        drew = DrawOffsetCopyDab1(p, *engine.layerImage1, CanvasDisc(sample), &mask, dx, dy);
}

namespace {

// One axis of the dot: the first pixel and the weight of the first and last of its n + 1 pixels.
struct TDotAxis {
    int first = 0;
    double f = 0.0;  // weight of the last pixel; the first has 1 - f

    // Snaps the centre p to steps of 1/17 pixel, moves to the middle of the step, and goes back
    // half the width to find the left edge. For p = 10.3 and n = 2, q is about 9.324, so first is
    // 9 and f is 5/17. Pixels 9, 10 and 11 then weigh 12/17, 1 and 5/17.
    TDotAxis(double p, int n)
    {
        const double q = std::trunc(p * 17.0) / 17.0 + 1.0 / 34.0 - n * 0.5;
        const double fl = std::floor(q);
        first = int(fl);
        f = std::trunc((q - fl) * 17.0) / 17.0;
    }
    // For n of 1 or more the weights add up to n, so moving the dot by a fraction of a pixel
    // shifts strength between its two ends without changing the total.
    double Weight(int i, int n) const { return i == n ? f : i == 0 ? 1.0 - f : 1.0; }
};

}  // namespace

// Builds its square by hand instead of calling the disc rasteriser. Strength comes from how far
// each pixel is covered and from the selection mask.
void DotDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    CPerfScope perf(kPerfDiscDab);
    SetDabRectFromRadius(sample);
    if (!IsCoverage8Format(engine.targetFormat))
        return;
    CImageTile8* coverage = engine.coverage8;
    if (!coverage)
        return;
    // The offset turns the centre into buffer pixels, which address both the coverage buffer and
    // the mask.
    const double px = engine.layerOffsetX + sample.x, py = engine.layerOffsetY + sample.y;
    const double size = sample.style ? sample.style->radius : 1.0;
    // NaN fails these tests as well. The size limit bounds the loops below to 4096 pixels a side.
    if (!(std::fabs(px) < 1e9 && std::fabs(py) < 1e9 && size >= 0.0 && size < 4096.0))
        return;
    // The fraction of the size is dropped: 3.7 gives n = 3, a square touching up to 4 pixels a
    // side.
    const int n = int(size);
    const TDotAxis ax(px, n), ay(py, n);
    const CImageTile8* mask = engine.selectionMask;
    const int w = coverage->Width(), h = coverage->Height();
    {
        CPerfScope call(kPerfRasterCall);
        for (int j = 0; j <= n; ++j) {
            const int y = ay.first + j;
            if (y < 0 || y >= h)
                continue;
            const double wy = ay.Weight(j, n);
            for (int i = 0; i <= n; ++i) {
                const int x = ax.first + i;
                if (x < 0 || x >= w)
                    continue;
                // Weights of 12/17 and 5/17 give 53. Two full weights give 256, one more than a
                // byte holds, which is why the cap further down is needed before the value is
                // stored.
                uint32_t s = uint32_t(wy * ax.Weight(i, n) * 256.0);
                if (mask) {
                    uint8_t m = 0;
                    mask->GetPixel(&m, x, y);
                    s = R8(s * m);
                }
                s = std::min(s, 255u);
                // Written by maximum; SetPixel creates a tile only where the value differs from its uniform value.
                uint8_t old = 0;
                coverage->GetPixel(&old, x, y);
                if (s > old)
                    coverage->SetPixel(x, y, uint8_t(s));
            }
        }
    }
    // Reported even if the dot was clipped away or changed no pixel.
    drew = true;
}
