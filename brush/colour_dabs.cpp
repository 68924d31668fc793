/*
 * Paints dabs whose colour comes from pixels already on the canvas. Each routine sets the dab
 * rectangle, gives up with drew untouched when the format, radius or a needed image rules the dab
 * out, gathers colour, and then rasterises a disc. The finger and mix dabs first load the layer
 * around the dab into the work image or 16-bit plane, because they both read and write that
 * buffer. State that outlives a dab sits in the engine: one carried colour per symmetry copy and
 * the record of loaded cells.
 */
#include "brush/colour_dabs.h"

#include <algorithm>
#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/brush_engine.h"
#include "brush/dab_steps.h"
#include "brush/disc_dab_tiles.h"
#include "brush/disc_pickup.h"
#include "brush/pixel_disc_dabs.h"
#include "canvas/base/perf_counters.h"
#include "core/image/pixel_helpers.h"

using namespace koru;

namespace {

// The fallback serves samples without a brush. The index is used unchecked, so it must lie inside
// the option array.
int BrushOption(const TDabSample& sample, int index, int fallback)
{
    const CBrushInfo* brush = DabBrush(sample);
    return brush ? brush->options.value[index] : fallback;
}

// The 1 x 1 rectangle at (int(x), int(y)) grown by int(radius + 2), in buffer pixels; false when the
// centre or radius is not usable.
bool BufferRectAround(const CBrush& engine, double x, double y, double radius, TRect& out)
{
    // Written as a negated conjunction so that NaN, which fails every comparison, is rejected too.
    // The bounds also keep the int conversions below in range.
    if (!(std::fabs(x) < 1e9 && std::fabs(y) < 1e9 && radius >= 0.0 && radius < 1e7))
        return false;
    out = TRect(int(x), int(y), 1, 1);
    // The sum is truncated, so a radius of 3.5 grows the rectangle by 5.
    const int g = int(radius + 2.0);
    out.Inflate(g, g);
    out.Offset(engine.layerOffsetX, engine.layerOffsetY);
    return true;
}

template <class TPainter>
void SetSoft(TPainter& p, bool soft, double power)
{
    p.useProfile = soft ? 1 : 0;
    p.profilePower = power;
}

bool Tiles64(const TDiscPainter64& p, CImageTile64& t, const TDisc& d, const TDabMaskTexture& m)
{
    CPerfScope perf(kPerfRasterCall);
    return DrawDiscDabTiles64(p, t, d, m, nullptr);
}

bool Tiles16(const TDiscPainter16& p, CImageTile16& t, const TDisc& d, const TDabMaskTexture& m)
{
    CPerfScope perf(kPerfRasterCall);
    return DrawDiscDabTiles16(p, t, d, m, nullptr);
}

}  // namespace

void WaterColorDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    CPerfScope perf(kPerfDiscDab);
    SetDabRectFromRadius(sample);
    const int format = engine.targetFormat;
    if (format != kTargetBits8 && format != kTargetBits32 && format != kTargetBits64)
        return;
    if (sample.copy < 0 || sample.copy >= engine.PickupCount() || !(sample.radius > 0.0))
        return;
    TPickupColor& carried = engine.PickupAt(sample.copy);
    // Pickup distance is measured from the unscaled radius.
    const double d = sample.radius / engine.radiusScale;
    // Option values are percentages of a small ceiling: the fallbacks 70 and 30 give a mix of 0.14
    // and a refill of 0.045.
    const double mix = BrushOption(sample, 0, 70) / 100.0 * 0.2;
    const double refill = BrushOption(sample, 1, 30) / 100.0 * 0.15;
    {
        CPerfScope pickup(kPerfColourPickup);
        if (format == kTargetBits32)
            engine.PickCornerColors32(sample, carried, d, mix, refill, 0.0);
        else if (format == kTargetBits64)
            engine.PickCornerColors64(sample, carried, d, mix, refill, 0.0);
        else
            engine.PickCornerColors8(sample, carried, d, mix, refill, 0.0);
    }
    const bool soft = FirstTipSoftEdge(sample);
    const bool aa = DabAntialias(sample);
    if (format == kTargetBits8) {
        CImageTile8* layer = engine.layerImage8;
        if (!layer)
            return;
        // Erasing paints 0, although the carried colour has still been updated by the pickup
        // above.
        const uint8_t value = engine.eraseMode ? 0 : carried.ToPixel8();
        TDiscPainter8 p = MakeDiscPainter<TDiscPainter8>(value, sample.opacity, 255.0, aa, 5, 1, 1);
        SetSoft(p, soft, 1.0);
        TDabMaskTexture mask = DabMaskTexture(engine, sample, true);
        // This branch draws on the layer in canvas coordinates, while the selection mask is
        // addressed in buffer pixels, so the mask needs the layer offset. The branch below draws a
        // buffer disc and needs none.
        mask.dx = engine.layerOffsetX;
        mask.dy = engine.layerOffsetY;
        CPerfScope call(kPerfRasterCall);
        drew = DrawDiscTiledAuto8(p, *layer, CanvasDisc(sample), mask);
        return;
    }
    CImageTile64* work = engine.colorWork[0];
    if (!work)
        return;
    uint64_t colour;
    if (format == kTargetBits32) {
        const uint32_t argb = carried.ToPixel32();
        // The work image holds 64-bit pixels, so a 32-bit colour is widened before painting.
        colour = Pixel32To64(&argb);
    } else {
        colour = carried.ToPixel64();
    }
    TDiscPainter64 p = MakeDiscPainter<TDiscPainter64>(colour, sample.opacity, 65535.0, aa, 5, 1, 1);
    SetSoft(p, soft, 1.0);
    drew = Tiles64(p, *work, BufferDisc(engine, sample), DabMaskTexture(engine, sample, true));
}

void FingerDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    CPerfScope perf(kPerfDiscDab);
    SetDabRectFromRadius(sample);
    const int format = engine.targetFormat;
    if (format != kTargetBits8 && format != kTargetBits32)
        return;
    // The format selects exactly one destination: work for 32-bit targets, plane for 8-bit ones.
    // The later tests on work therefore also tell the two formats apart.
    CImageTile64* work = format == kTargetBits32 ? engine.colorWork[0] : nullptr;
    CImageTile16* plane = format == kTargetBits8 ? engine.coverage16[0] : nullptr;
    if (!work && !plane)
        return;
    if ((work && !engine.layerImage32) || (plane && !engine.layerImage8))
        return;
    // The source area lies around the previous centre; the destination around the current centre
    // is added to the load separately.
    TRect r;
    if (!(sample.radius > 0.0) || !BufferRectAround(engine, sample.lastX, sample.lastY, sample.radius, r))
        return;
    const int bw = work ? work->Width() : plane->Width(), bh = work ? work->Height() : plane->Height();
    // Only the first dab of copy 0 clears the record. The other symmetry copies share the buffer
    // and must keep the cells that are already loaded.
    if (sample.firstDab && engine.CurrentCopy() == 0)
        engine.loadedCells.Reset(bw, bh, 128, true);
    // The cells under the dab itself are loaded too: a cell first loaded by the merge after this dab
    // would overwrite what the dab smudged into it.
    TRect load = r, here;
    if (BufferRectAround(engine, sample.x, sample.y, sample.radius, here))
        load.Unite(here);
    if (work)
        engine.SnapshotLayer32(load);
    else
        engine.SnapshotLayer8(load);

    const double softness = std::clamp(BrushOption(sample, 0, 50), 0, 100);
    // Opacity is quantised to 255 steps, capped at 250 and scaled by 256. Full opacity gives
    // 64000, short of 65535, and 0.5 gives 127 * 256 = 32512.
    const double opacity = std::min(std::trunc(std::clamp(sample.opacity, 0.0, 1.0) * 255.0), 250.0) * 256.0;
    // Truncated in the same way as in BufferRectAround, which makes the anchor the centre pixel of
    // r.
    const int anchorX = int(sample.lastX) + engine.layerOffsetX, anchorY = int(sample.lastY) + engine.layerOffsetY;
    TDabMaskTexture mask;
    mask.mask = engine.selectionMask;
    const TDisc disc = BufferDisc(engine, sample);
    CPerfScope call(kPerfRasterCall);
    if (work) {
        // The dab reads from a separate copy because source and destination usually overlap;
        // reading the buffer being painted would pick up pixels this dab has already changed. The
        // copy has the full buffer size, so coordinates match, but only the tiles touching r are
        // filled.
        CImageTile64 snapshot;
        if (!snapshot.Resize(bw, bh))
            return;
        snapshot.CopyTilesInRect(*work, r);
        TDiscPainter64 p = MakeDiscPainter<TDiscPainter64>(0, 1.0, 65535.0, DabAntialias(sample), 3, 1, 1);
        // Replaces the opacity of 1.0 given to MakeDiscPainter with the capped value.
        p.opacity = uint16_t(opacity);
        // Softness 0, 50 and 100 gives a profile power of 1, 2 and 3.
        SetSoft(p, true, 1.0 + 2.0 * softness / 100.0);
        p.colourSource = &snapshot;
        p.sourceX = anchorX;
        p.sourceY = anchorY;
        p.keepSourceAlpha = engine.protectAlpha;
        // Covered tiles take pixels from the snapshot; none may become a uniform fill of the painter's colour.
        p.fillBlock = 1;
        drew = DrawDiscDabTiles64(p, *work, disc, mask, nullptr);
    } else {
        CImageTile16 snapshot;
        if (!snapshot.Resize(bw, bh))
            return;
        snapshot.CopyTilesInRect(*plane, r);
        TDiscPainter16 p = MakeDiscPainter<TDiscPainter16>(0, 1.0, 65535.0, DabAntialias(sample), 3, 1, 1);
        p.opacity = uint16_t(opacity);
        SetSoft(p, true, 1.0 + 2.0 * softness / 100.0);
        // The 16-bit path passes the snapshot and anchor as arguments, where the 64-bit path
        // stores them in the painter.
        drew = DrawSmudgeDab16(p, *plane, disc, &mask, snapshot, anchorX, anchorY);
    }
}

// The average is read from the same buffer the disc is then painted into, so the layer has to be
// loaded before the average is taken, and the average has to be complete before the disc is drawn.
void MixDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    CPerfScope perf(kPerfDiscDab);
    SetDabRectFromRadius(sample);
    const int format = engine.targetFormat;
    if (format != kTargetBits8 && format != kTargetBits32 && format != kTargetBits64)
        return;
    CImageTile64* work = format != kTargetBits8 ? engine.colorWork[0] : nullptr;
    CImageTile16* plane = format == kTargetBits8 ? engine.coverage16[0] : nullptr;
    if (!work && !plane)
        return;
    TRect r;
    if (!(sample.radius > 0.0) || !BufferRectAround(engine, sample.x, sample.y, sample.radius, r))
        return;
    const int bw = work ? work->Width() : plane->Width(), bh = work ? work->Height() : plane->Height();
    if (sample.firstDab)
        engine.loadedCells.Reset(bw, bh, 128, true);
    if (format == kTargetBits32)
        engine.SnapshotLayer32(r);
    else if (format == kTargetBits64)
        engine.SnapshotLayer64(r);
    else
        engine.SnapshotLayer8(r);

    // The averaging radius is the unscaled radius rounded to whole pixels, and at least 1. A
    // radius of 10 at scale 4 gives 3; a radius of 1 at scale 4 would round to 0 and becomes 1.
    const int k = std::max(1, int(sample.radius / engine.radiusScale + 0.5));
    const TDisc disc = BufferDisc(engine, sample);
    const int cx = int(disc.x), cy = int(disc.y);
    const bool soft = FirstTipSoftEdge(sample), aa = DabAntialias(sample);
    TDabMaskTexture mask;
    mask.mask = engine.selectionMask;
    if (work) {
        uint64_t picked;
        {
            CPerfScope pickup(kPerfColourPickup);
            picked = AverageInDisc64(*work, cx, cy, k);
        }
        // The top 16 bits are the alpha of the average; with no alpha there is no colour to paint.
        if (picked >> 48) {
            TDiscPainter64 p = MakeDiscPainter<TDiscPainter64>(picked, sample.opacity, 65535.0, aa, 3, 1, 1);
            SetSoft(p, soft, 1.0);
            p.partial = 1;
            // Here the uniform fill of covered tiles is held back only while alpha is protected,
            // whereas FingerDab blocks it in every case.
            p.fillBlock = engine.protectAlpha;
            Tiles64(p, *work, disc, mask);
        }
    } else {
        uint16_t picked;
        {
            CPerfScope pickup(kPerfColourPickup);
            picked = AverageInDisc16(*plane, cx, cy, k);
        }
        if (picked) {
            TDiscPainter16 p = MakeDiscPainter<TDiscPainter16>(picked, sample.opacity, 65535.0, aa, 3, 1, 1);
            SetSoft(p, soft, 1.0);
            Tiles16(p, *plane, disc, mask);
        }
    }
    drew = true;
}
