/*
 * Paints one dab of one stroke layer. Size, position and opacity are settled first, then the
 * bounds, then whether the dab goes into the 16-bit coverage plane or the 64-bit colour image, and
 * last the ribbon, disc, path or bitmap drawing. On the layer destination the pixels around the
 * dab are loaded into the colour image first, because water colour and smudge read them there.
 * Water colour keeps its picked colour and remaining carry on the brush block between dabs, so a
 * stroke must begin with a dab flagged firstDab. Smudge draws its coverage, uses it and clears it
 * within the dab.
 */
#include "brush/unified_dab.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/dab_steps.h"
#include "brush/dab_support.h"
#include "brush/disc_dab_tiles.h"
#include "brush/disc_pickup.h"
#include "brush/unified_ribbon.h"
#include "brush/unified_tips.h"
#include "canvas/base/perf_counters.h"
#include "core/blend/blend_kernels.h"
#include "core/image/pixel_helpers.h"
#include "core/raster/poly_fill.h"
#include "core/raster/quad.h"
#include "core/util/random.h"

using namespace koru;

namespace {

uint64_t Widen(uint32_t argb) { return Pixel32To64(&argb); }

uint32_t Alpha(uint64_t c) { return uint32_t(c >> 48); }

// The 16.16 rounding of a product t of two 16-bit values divided by 65535.
uint64_t Div65535(uint64_t t)
{
    // The added 1 makes exact multiples come out whole: 65535 x 65535 gives 65535, where the
    // shifts alone would give 65534. Other values round down.
    t += 1;
    return ((t >> 16) + t) >> 16;
}

// NaN fails the comparison as well as infinity. The limit of 1e9 lies below the range of int, so
// values that pass can be cast and shifted by a layer offset.
bool UnifiedDabFinite(double v) { return std::fabs(v) < 1e9; }

// The tip's polygon: its path fitted to height 2 radius, turned by angle and centred on (cx, cy).
bool PathTipPolylines(const TBrushTip& tip, double radius, double angle, double cx, double cy, TPolygonList& out)
{
    const TTipPath& path = tip.path;
    if (!path.parsed)
        return false;
    const TRectD b = path.outline.GetBounds();
    // A flat outline is refused here because the width below is divided by the outline's height.
    if (!(b.w > 0.0) || !(b.h > 0.0))
        return false;
    // The height fixes the scale and the width follows the outline's proportions: radius 10 with
    // an outline of 30 x 15 gives h = 20 and w = 40.
    const double h = 2.0 * radius, w = h * b.w / b.h;
    // Written as a negated test so that a NaN size is refused too, along with tips under one pixel
    // in either direction.
    if (!(w >= 1.0 && h >= 1.0 && w < 1e6))
        return false;
    // The work is done on a copy, so the tip's own outline stays unscaled for the next dab.
    // Fitting about the origin comes before the turn and the move comes last; moving first would
    // swing the tip away from its centre.
    CBezierPath fitted = path.outline;
    fitted.FitCentred(0.0, 0.0, w, h);
    fitted.Rotate(angle);
    fitted.Translate(cx, cy);
    fitted.ToPolylines(out);
    return !out.empty();
}

// Builds the filler for a path tip. The winding rule is changed only for non-zero paths, others
// keep what Init set, and the dab's selection mask and texture are handed over field by field.
CPolyFill PathFiller(const TBrushTip& tip, bool antialias, const TDabMaskTexture& mask)
{
    CPolyFill fill;
    fill.Init(antialias);
    if (tip.path.rule == kPathRuleNonZero)
        fill.SetNonZeroWinding();
    fill.mask = mask.mask;
    fill.texture = mask.texture;
    fill.textureMode = int(mask.textureOp);
    fill.textureStrength = int(mask.textureStrength);
    fill.textureOffsetX = int(mask.textureX);
    fill.textureOffsetY = int(mask.textureY);
    return fill;
}

// The canvas bounds of polylines in buffer pixels, grown by 2.
TRect PolylineBounds(const TPolygonList& polys, int offsetX, int offsetY)
{
    // The inverted start values survive when there are no points, so x0 <= x1 fails below and an
    // empty polygon list gives a default rectangle instead of a huge one.
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const TPolygon& p : polys)
        for (const TPointD& q : p) {
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
    if (!(x0 <= x1 && y0 <= y1) || !UnifiedDabFinite(x0) || !UnifiedDabFinite(x1) || !UnifiedDabFinite(y0) || !UnifiedDabFinite(y1))
        return TRect();
    // Both edge pixels are counted: x from 2.3 to 7.6 starts at 2 and is 8 - 2 + 1 = 7 wide.
    // Subtracting the offset turns buffer into canvas pixels; a caller that wants buffer pixels
    // passes the offset negated.
    TRect r(int(std::floor(x0)) - offsetX, int(std::floor(y0)) - offsetY, int(std::ceil(x1) - std::floor(x0)) + 1,
            int(std::ceil(y1) - std::floor(y0)) + 1);
    r.Inflate(2, 2);
    return r;
}

// The alpha of every pixel of the rectangle (clipped to the image), and its restoration.
void ReadAlphas(const CImageTile64& work, const TRect& area, std::vector<uint16_t>& out)
{
    const TRect r = TRect::Intersected(area, TRect(0, 0, work.Width(), work.Height()));
    out.assign(r.w > 0 && r.h > 0 ? size_t(r.Area()) : 0, 0);
    size_t k = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            uint64_t p = 0;
            work.GetPixel(&p, x, y);
            out[k++] = uint16_t(p >> 48);
        }
}

// Must be given the same area and an image of the same size as ReadAlphas, since the values are
// matched purely by their order, row by row from the top left. Only the top 16 bits of a pixel
// change, and a pixel whose alpha is already right is not written.
void WriteAlphas(CImageTile64& work, const TRect& area, const std::vector<uint16_t>& alphas)
{
    const TRect r = TRect::Intersected(area, TRect(0, 0, work.Width(), work.Height()));
    size_t k = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            uint64_t p = 0;
            work.GetPixel(&p, x, y);
            const uint64_t q = (p & 0x0000FFFFFFFFFFFFull) | (uint64_t(alphas[k++]) << 48);
            if (q != p)
                work.SetPixel(x, y, q);
        }
}

// The painter switches of a unified circle dab.
template <class TPainter>
void SetUnifiedSwitches(TPainter& p, const TUnifiedBrushParams& block, const TBrushTip& tip)
{
    p.maxMode = block.uPrioritizeAA ? 1 : 0;
    p.edgeWidth = block.uAASoftness;
    // Without a soft edge the profile fields keep the values the painter was made with.
    if (tip.uSoftEdge) {
        p.useProfile = 1;
        p.profileKind = uint32_t(tip.softProfile);
        p.profilePower = tip.uSoftEdgeHardness;
    }
}

// Row buffers of a tiled image cover whole tile columns.
size_t RowSpan(int width) { return size_t((width + 127) / 128) * 128; }

// Step 14: the colours around the previous centre dragged over the pixels the coverage plane covers, then
// the plane cleared over the rectangle (buffer pixels). Row by row through full-width row buffers.
void SmudgeWork(CImageTile64& work, CImageTile16& coverage, const TRect& area, double motionX, double motionY,
                bool keepAlpha)
{
    // Limited to the part both images have, as each row is read from the coverage plane and the
    // colour image at the same position.
    const int width = std::min(work.Width(), coverage.Width()), height = std::min(work.Height(), coverage.Height());
    const TRect r = TRect::Intersected(area, TRect(0, 0, width, height));
    if (r.w <= 0 || r.h <= 0 || work.Width() <= 0 || work.Height() <= 0)
        return;
    // Floor, not truncation, keeps the fraction from going negative: a motion of -2.25 splits into
    // -3 and 0.75, and the fraction becomes the weight 49151.
    const double fx = std::floor(motionX), fy = std::floor(motionY);
    // Tested before the casts to int; a NaN motion fails here as well.
    if (!(std::fabs(fx) < 1e8 && std::fabs(fy) < 1e8))
        return;
    const int ix = int(fx), iy = int(fy);
    const uint64_t ux = uint64_t((motionX - fx) * 65535.0), uy = uint64_t((motionY - fy) * 65535.0);
    const int ww = work.Width(), wh = work.Height();
    // The snapshot: rows of the work image displaced by the integer motion, one extra column and row for the
    // bilinear neighbours; positions outside the image read the nearest edge pixel.
    const int sw = r.w + 1, sh = r.h + 1;
    // The source is copied out before any pixel is written. Reading the image directly would pick
    // up pixels this same dab had already smudged.
    std::vector<uint64_t> snap(size_t(sw) * size_t(sh)), row(RowSpan(ww));
    // The clamps leave at least one column even when the displaced rectangle lies wholly outside
    // the image, so there is an edge pixel to repeat.
    const int sx0 = std::clamp(r.x + ix, 0, ww - 1), sx1 = std::clamp(r.x + ix + sw, 1, ww);
    for (int j = 0; j < sh; ++j) {
        const int y = std::clamp(r.y + j + iy, 0, wh - 1);
        work.GetRow(row.data(), sx0, y, sx1 - sx0);
        uint64_t* out = &snap[size_t(j) * sw];
        // Row buffers are indexed by absolute x, not from the start of the rectangle. With the
        // last centre at 90 and this one at 100, ix is -10 and pixel 100 takes its colour from 90.
        for (int i = 0; i < sw; ++i)
            out[i] = row[size_t(std::clamp(r.x + i + ix, sx0, sx1 - 1))];
    }
    std::vector<uint16_t> cov(RowSpan(coverage.Width()));
    for (int j = 0; j < r.h; ++j) {
        const int y = r.y + j;
        if (!coverage.GetRow(cov.data(), r.x, y, r.w))
            continue;
        // Finds the covered span of the row. A row without coverage is neither read from nor
        // written to the colour image.
        int first = -1, last = -1;
        for (int i = 0; i < r.w; ++i)
            if (cov[size_t(r.x + i)]) {
                first = first < 0 ? i : first;
                last = i;
            }
        if (first < 0)
            continue;
        work.GetRow(row.data(), r.x, y, r.w);
        const uint64_t* s0row = &snap[size_t(j) * sw];
        for (int i = first; i <= last; ++i) {
            const uint16_t c = cov[size_t(r.x + i)];
            if (c == 0)
                continue;
            uint64_t& pixel = row[size_t(r.x + i)];
            const uint64_t* s0 = s0row + i;
            const uint64_t* s1 = s0 + sw;
            uint64_t sample = 0;
            // Each 16-bit channel is interpolated by itself, first across and then down. The two
            // weights add up to 65536, which the shift by 16 divides out again.
            for (int k = 0; k < 64; k += 16) {
                const uint64_t a = (s0[0] >> k) & 0xFFFF, b = (s0[1] >> k) & 0xFFFF;
                const uint64_t d = (s1[0] >> k) & 0xFFFF, e = (s1[1] >> k) & 0xFFFF;
                const uint64_t top = (a * (65536 - ux) + b * ux) >> 16, bottom = (d * (65536 - ux) + e * ux) >> 16;
                sample |= std::min<uint64_t>((top * (65536 - uy) + bottom * uy) >> 16, 65535) << k;
            }
            // Taken before the blend, which may change the alpha, and put back afterwards when the
            // layer's alpha is protected.
            const uint64_t alpha = pixel >> 48;
            BlendPixelOver64(&pixel, &sample, c);
            if (keepAlpha)
                pixel = (pixel & 0x0000FFFFFFFFFFFFull) | (alpha << 48);
        }
        work.SetRow(row.data(), r.x, y, r.w);
    }
    // Coverage left behind here would be smudged a second time by the next overlapping dab.
    coverage.FillRect(r.x, r.y, r.w, r.h, 0);
}

}  // namespace

double UnifiedOpacityFactor(double g, bool byInterval, bool prioritizeAA, bool roller, double interval)
{
    if (!byInterval || prioritizeAA || roller || !(interval < 1.0))
        return g;
    // At exactly 1 the power would be 0 and each dab fully opaque however close the dabs are, so
    // 0.999 stands in.
    const double u = g >= 1.0 ? 0.999 : g;
    return 1.0 - std::pow(1.0 - u, interval);
}

// Weighting by alpha keeps a transparent side from tinting the result. Two opaque colours at m =
// 0.25 weigh 16383.75 and 49151.25; the alpha is half their sum, 32767, and UnifiedDab replaces it
// through WaterAlpha whenever water is above 0.
uint64_t MixWaterColour(uint64_t picked, uint64_t colour, double m)
{
    const double pa = double(Alpha(picked)) * m, ca = double(Alpha(colour)) * (1.0 - m), sum = pa + ca;
    if (!(sum > 0.0))
        return 0;
    uint64_t out = uint64_t(std::clamp(sum / 2.0, 0.0, 65535.0)) << 48;
    for (int k = 0; k < 48; k += 16) {
        const double v = (double((picked >> k) & 0xFFFF) * pa + double((colour >> k) & 0xFFFF) * ca) / sum;
        out |= uint64_t(std::clamp(v, 0.0, 65535.0)) << k;
    }
    return out;
}

// Water 50 at control 1 gives v = 32767: over an empty canvas the alpha is 32767, over an opaque
// one it stays 65535. Water 100 at control 1 gives v = 0, which leaves just the picked alpha.
uint32_t WaterAlpha(double water, double control, uint32_t pickedAlpha)
{
    const double f = std::clamp(1.0 - water / 100.0 * control, 0.0, 1.0);
    const uint64_t v = uint64_t(f * 65535.0);
    return uint32_t(Div65535(65535 * v + (65535 - v) * pickedAlpha));
}

// The drew flag is set only on the last line, so a dab that returns early leaves the caller's
// value alone. The sample's bounds are grown earlier, in step 6, and may therefore include a dab
// that ended up drawing nothing.
void UnifiedDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    CBrushInfo* brush = sample.strokeList ? sample.strokeList->brush : nullptr;
    const int slot = sample.block;
    if (!brush || slot < 0 || slot >= CBrush::kBlocks)
        return;
    static const TStrokeStyle kDefaultStyle;
    const TStrokeStyle& style = sample.style ? *sample.style : kDefaultStyle;
    TUnifiedBrushParams& block = brush->blocks[slot];

    // 1. The input every control of the block is read at.
    block.SetCurrentInput(sample.pressure, sample.speed);
    if (sample.tipIndex < 0 || sample.tipIndex >= block.TipCount())
        return;
    const TBrushTip& tip = static_cast<const TUnifiedBrushParams&>(block).TipAt(sample.tipIndex);
    const bool roller = block.DrawsRoller();
    const bool scatter = block.IsScatterEnabled();

    // 2. Size.
    double o = scatter ? sample.size / 2.0 : sample.radius;
    // The tip's size is a percentage: a scatter size of 40 is a radius of 20, and uMul 50 makes it
    // 10. A roller takes its width from the sample's radius and skips this.
    if (!roller)
        o = o * tip.uMul / 100.0;
    if (!(o > 0.0 && o < kMaxDiscRadius))
        return;

    // 3. Position.
    double s = style.radius;
    // This s only scales the position offset, not the painted size. With style radius 20, minR
    // 0.25 and a control of 0.5 it runs from base 5 to 5 + 0.5 x 15 = 12.5.
    if (block.uSizeControl.AnyEnabled()) {
        const double base = brush->minR * s;
        s = base + EvaluateControl(block.uSizeControl, 1.0, 0.5) * (s - base);
    }
    if (block.uOfsPressure)
        s *= sample.pressure;
    const double cx = sample.x + s * block.uOfsXPer / 100.0, cy = sample.y + s * block.uOfsYPer / 100.0;
    if (!UnifiedDabFinite(cx) || !UnifiedDabFinite(cy))
        return;
    // From here two coordinate systems are in use: cx, cy in canvas pixels for the bounds, and bx,
    // by in buffer pixels for whatever is drawn into or read from the work images.
    const int offX = engine.layerOffsetX, offY = engine.layerOffsetY;
    const double bx = cx + offX, by = cy + offY;

    // 4. Antialias and opacity.
    const bool aa = block.AntialiasFor(DabAntialias(sample));
    const double g = UnifiedOpacityFactor(tip.tipOpacity * block.uOpacity / 100.0, block.uOpacityByInterval,
                                          block.uPrioritizeAA, roller, block.uInterval);
    const double base16 = std::trunc(std::clamp(sample.opacity, 0.0, 1.0) * 65535.0);
    // An opacity of 0.5 gives base16 = 32767, and a factor of 0.5 makes that 16383. The tip's
    // jitter is applied before the block's, and the clamp after both keeps the later casts to
    // uint16_t in range.
    int opacity16 = int(std::clamp(base16 * g, 0.0, 65535.0));
    opacity16 = ApplyAlphaJitter(tip.uColorJitterAlpha, opacity16, sample.random3);
    opacity16 = std::clamp(ApplyAlphaJitter(block.uColorJitterAlpha, opacity16, engine.slotRandom[slot]), 0, 65535);
    const int opacity8 = opacity16 >> 8;

    // 5. Ribbon points.
    TQuad quad;
    double segment = 0.0;
    if (roller) {
        if (sample.copy < 0 || sample.copy >= engine.PerCopyCount(slot))
            return;
        TPerCopyState& state = engine.PerCopyState(slot, sample.copy);
        // The points go in as buffer pixels, so the quad comes back in them too and step 6 has to
        // subtract the layer offset.
        if (!RollerQuad(state.recent, bx, by, sample.radius, quad, segment))
            return;
    }

    // 6. Bounds (canvas pixels); L the load rectangle.
    TRect load;
    if (!roller) {
        // The load rectangle grows twice as far as the bounds because the water pickup reads
        // beyond the dab: at o = 100 the bounds reach 102 pixels out, the pickup disc 110 and the
        // load rectangle 204.
        const int grow = int(o + 2.0);
        TRect r(int(cx), int(cy), 1, 1);
        r.Inflate(grow, grow);
        sample.bounds.Unite(r);
        load = r;
        load.Inflate(grow, grow);
    } else {
        double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
        for (int i = 0; i < quad.count; ++i) {
            x0 = std::min(x0, quad.vertices[i].x);
            y0 = std::min(y0, quad.vertices[i].y);
            x1 = std::max(x1, quad.vertices[i].x);
            y1 = std::max(y1, quad.vertices[i].y);
        }
        // Also catches a quad without vertices, whose start values of 1e18 are still in place.
        if (!UnifiedDabFinite(x0) || !UnifiedDabFinite(x1) || !UnifiedDabFinite(y0) || !UnifiedDabFinite(y1))
            return;
        load = TRect(int(std::floor(x0)) - offX, int(std::floor(y0)) - offY, int(std::ceil(x1) - std::floor(x0)) + 1,
                     int(std::ceil(y1) - std::floor(y0)) + 1);
        load.Inflate(2, 2);
        sample.bounds.Unite(load);
    }

    // 7. Mode.
    const int format = engine.targetFormat;
    if (format < kTargetBits1 || format > kTargetBits64)
        return;
    // Erasers, mono strokes and targets of 16 bits or less record only how much is painted; the
    // colour is applied later, in the merge. The other dabs put their colour into the work image
    // directly.
    const bool coverageMode = brush->uEraser || format == kTargetBits1 || format == kTargetBits8 ||
                              format == kTargetBits16 || brush->uDest == kDestMono;
    const bool onLayer = !coverageMode && brush->uDest == kDestLayer;
    // The merge for this destination takes its result from block 0 alone, so the other slots draw
    // nothing.
    if (onLayer && slot != 0)
        return;
    const int mix = onLayer ? block.uStrokeMix : kMixNone;
    const bool smudge = mix == kMixSmudge, wc = mix == kMixWatercolour;
    // Smudge needs both images: the plane receives the dab's shape, which then decides how
    // strongly the work image is dragged.
    const bool drawCoverage = coverageMode || smudge;
    CImageTile16* plane = engine.coverage16[slot];
    CImageTile64* work = engine.colorWork[slot];
    if ((drawCoverage && !plane) || ((!drawCoverage || smudge) && !work))
        return;

    // 8. Loading of the layer into the work image.
    TRect loadBuffer = load;
    loadBuffer.Offset(offX, offY);
    if (onLayer) {
        if (sample.firstDab)
            engine.loadedCellsBySlot[slot].Reset(work->Width(), work->Height(), 128, true);
        // A smudge reads around the previous centre as well: that part is loaded too, so it never reads
        // cells the layer was not copied into.
        TRect need = loadBuffer;
        // The same rectangle moved back by the motion is loaded too. The extra pixel on each side
        // leaves room for the neighbouring column and row that the bilinear sampling reads.
        if (smudge && UnifiedDabFinite(sample.lastX - sample.x) && UnifiedDabFinite(sample.lastY - sample.y)) {
            TRect from = loadBuffer;
            from.Offset(int(std::floor(sample.lastX - sample.x)), int(std::floor(sample.lastY - sample.y)));
            from.Inflate(1, 1);
            need.Unite(from);
        }
        // The smaller formats are already in coverage mode, so the other case can only be a 64-bit
        // layer.
        if (format == kTargetBits32)
            engine.SnapshotLayer32Block(need, slot);
        else
            engine.SnapshotLayer64Block(need, slot);
    }

    // 9. Colour.
    uint64_t colour = engine.slotColor[slot];
    // A tip that doesn't follow the stroke colour may name its own; a uColor other than these
    // three keeps the slot's colour.
    if (!tip.uStrokeColor) {
        if (tip.uColor == kColorFore)
            colour = style.ColorAs64();
        else if (tip.uColor == kColorBack)
            colour = style.Color2As64();
        else if (tip.uColor == kColorSpec)
            colour = Widen(tip.uColorSpec);
    }

    // 10. Water colour.
    const bool wcSwitches = wc && !block.uPrioritizeAA;
    if (wc) {
        CPerfScope perf(kPerfUnifiedPickup);
        // A water setting of 0 counts as 1, so the step that replaces the halved alpha of the mix
        // still runs. Only uPrioritizeAA turns water off altogether.
        const double water = block.uPrioritizeAA ? 0.0 : (block.uWcWater == 0 ? 1.0 : double(block.uWcWater));
        const int k = std::max(1, int(std::min(1.1 * o, 65536.0)));
        // Read before this dab is drawn, but the image already holds the stroke's earlier dabs, so
        // the brush picks up its own wet paint as well.
        const uint64_t picked = AverageInDisc64(*work, int(bx), int(by), k);
        if (sample.firstDab) {
            block.wcPicked = picked;
            block.wcCarried = block.uWcExt == 0 ? 0.0 : 1.0;
        }
        if (block.uWcExt > 0) {
            // With uWcExt 10 and a control of 1, each dab loses 1 / 10 / 5 = 0.02 of the carry, so
            // the colour picked at the start is used up after about 50 dabs.
            const double drop = 1.0 / block.uWcExt / 5.0 *
                                EvaluateControl(block.uWcExtControl, sample.pressure, sample.speed);
            block.wcCarried = std::clamp(block.wcCarried - drop, 0.0, 1.0);
        }
        // A full mix is held at 99 percent unless water is also 100, which leaves the stroke's
        // colour a small share.
        const double m100 = block.uWcMix == 100 && water != 100.0 ? 99.0 : double(block.uWcMix);
        const float m = float(m100 / 100.0 * EvaluateControl(block.uWcMixControl, sample.pressure, sample.speed));
        colour = MixWaterColour(picked, colour, double(m));
        if (water > 0.0) {
            const double control = EvaluateControl(block.uWcWaterControl, sample.pressure, sample.speed);
            colour = (colour & 0x0000FFFFFFFFFFFFull) | (uint64_t(WaterAlpha(water, control, Alpha(picked))) << 48);
        }
        // The colour from the first dab goes over the finished mix, weighted by what is left of
        // the carry. Done before the water step, its effect on the alpha would be overwritten.
        if (block.wcCarried > 0.0) {
            const uint64_t carried = block.wcPicked;
            BlendPixelOverLerpAlpha64(&colour, &carried, uint16_t(block.wcCarried * 65535.0));
        }
        if (Alpha(colour) == 0)
            return;
    }

    // 11. Colour jitter of the tip.
    colour = ApplyHueLightJitter(tip.uColorJitterHue, tip.uColorJitterLight, colour, sample.random1, sample.random2);

    // 12. Drawing.
    const TDabMaskTexture mask = DabMaskTexture(engine, sample, true);
    if (roller) {
        TUnifiedRibbon ribbon;
        ribbon.block = &block;
        ribbon.style = &style;
        ribbon.state = &engine.PerCopyState(slot, sample.copy);
        ribbon.quad = quad;
        ribbon.segment = segment;
        ribbon.radius = sample.radius;
        ribbon.pressure = sample.pressure;
        ribbon.speed = sample.speed;
        ribbon.seed = uint32_t(engine.StrokeStartTime());
        ribbon.opacity8 = opacity8;
        ribbon.antialias = aa;
        ribbon.mask = engine.selectionMask;
        CPerfScope perf(kPerfRibbon);
        if (!(drawCoverage ? DrawUnifiedRibbon8(ribbon, *plane) : DrawUnifiedRibbon32(ribbon, *work)))
            return;
    } else if (drawCoverage) {
        int op = opacity16;
        // The plane has no colour, so lightness becomes opacity: black keeps op whole, white gives
        // 0, and a luma of 55 turns 51000 into 200 x 51000 / 255 = 40000.
        if (tip.uColor == kColorBack || tip.uColor == kColorSpec) {
            uint32_t c = tip.uColor == kColorBack ? style.backColor : tip.uColorSpec;
            op = int((255 - GetLuma32(&c)) * uint32_t(op) / 255);
        }
        // Keeps scattered points apart: with o = 20 and a density of 50 percent, the dab is
        // dropped if the plane already has paint within 10 pixels of its centre.
        if (scatter && block.uScatterPoint) {
            const int r = int(std::clamp(block.uScatterPointDensityPer * o / 100.0, 0.0, 65536.0));
            if (AnyInDisc16(*plane, int(bx), int(by), r))
                return;
        }
        if (tip.uType == kTipCircle) {
            CPerfScope perf(kPerfDiscDab);
            TDiscPainter16 p = MakeDiscPainter<TDiscPainter16>(65535, 1.0, 65535.0, aa, sample.subSamples,
                                                               sample.subSamplesX, sample.subSamplesY);
            p.opacity = uint16_t(op);
            SetUnifiedSwitches(p, block, tip);
            CPerfScope call(kPerfRasterCall);
            // A smudge carries on even when this returns false, so that step 14 still clears the
            // plane.
            if (!DrawDiscDabTiles16(p, *plane, TDisc{bx, by, o}, mask, nullptr) && !smudge)
                return;
        } else if (tip.uType == kTipPath) {
            CPerfScope perf(kPerfPathTip);
            TPolygonList polys;
            const double angle = UnifiedTipAngle(tip, sample);
            if (!PathTipPolylines(tip, o, angle, bx, by, polys))
                return;
            // A path tip can be wider than its radius suggests. At o = 10 an outline of 3 to 1
            // reaches 30 pixels to each side, well past the 12 allowed for in step 6.
            sample.bounds.Unite(PolylineBounds(polys, offX, offY));
            CPerfScope call(kPerfRasterCall);
            PathFiller(tip, aa, mask).FillPolylinesTile16(*plane, polys, 65535, op);
        } else {
            CPerfScope perf(kPerfTipStamp);
            if (!StampUnifiedBitmapTip16(*brush, engine, sample, aa, op, block.uPrioritizeAA, *plane))
                return;
        }
    } else {
        if (format != kTargetBits32 && format != kTargetBits64)
            return;
        if (scatter && block.uScatterPoint) {
            const int r = int(std::clamp(block.uScatterPointDensityPer * o / 100.0, 0.0, 65536.0));
            if (AnyInDisc64(*work, int(bx), int(by), r))
                return;
        }
        if (tip.uType == kTipCircle) {
            CPerfScope perf(kPerfDiscDab);
            TDiscPainter64 p = MakeDiscPainter<TDiscPainter64>(colour, 1.0, 65535.0, aa, sample.subSamples,
                                                               sample.subSamplesX, sample.subSamplesY);
            p.opacity = uint16_t(opacity16);
            SetUnifiedSwitches(p, block, tip);
            if (wcSwitches) {
                p.partial = 1;
                p.fillBlock = engine.protectAlpha;
            }
            CPerfScope call(kPerfRasterCall);
            if (!DrawDiscDabTiles64(p, *work, TDisc{bx, by, o}, mask, nullptr))
                return;
        } else if (tip.uType == kTipPath) {
            CPerfScope perf(kPerfPathTip);
            TPolygonList polys;
            if (!PathTipPolylines(tip, o, UnifiedTipAngle(tip, sample), bx, by, polys))
                return;
            sample.bounds.Unite(PolylineBounds(polys, offX, offY));
            // The negated offsets cancel the shift to canvas pixels, because the alphas are read
            // from the work image in buffer pixels.
            const TRect area = PolylineBounds(polys, -offX, -offY);
            std::vector<uint16_t> alphas;
            // The limit of 2^26 pixels bounds the saved alphas to 128 MiB.
            const bool keepAlpha = wcSwitches && engine.protectAlpha && area.Area() < (int64_t(1) << 26);
            if (keepAlpha)
                ReadAlphas(*work, area, alphas);
            CPerfScope call(kPerfRasterCall);
            PathFiller(tip, aa, mask).FillPolylinesTile64(*work, polys, colour, opacity16);
            if (keepAlpha)
                WriteAlphas(*work, area, alphas);
        } else {
            CPerfScope perf(kPerfTipStamp);
            if (!StampUnifiedBitmapTip64(*brush, engine, sample, aa, opacity16, colour, wcSwitches,
                                         block.uPrioritizeAA, *work))
                return;
        }
    }

    // 14. Smudge after the coverage.
    if (smudge)
        SmudgeWork(*work, *plane, loadBuffer, sample.lastX - sample.x, sample.lastY - sample.y, engine.protectAlpha != 0);
    drew = true;
}
