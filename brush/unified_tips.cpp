/*
 * Computes the turn of a tip and stamps bitmap tips onto a stroke layer. Both stamping functions
 * prepare the tip for the sample, clip it to the selection, widen the sample's bounds and then
 * walk the tip with ForTipPixels, passing a lambda that blends one pixel. They differ in the
 * target: 16-bit coverage alone, or 64-bit colour with alpha in the top 16 bits.
 */
#include "brush/unified_tips.h"
#include "core/util/numeric.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/brush_engine.h"
#include "brush/prepared_tip.h"
#include "brush/tip_prepare.h"
#include "brush/tip_stamp.h"
#include "core/blend/blend_kernels.h"
#include "core/image/pixel_helpers.h"
#include "core/util/random.h"

using namespace koru;

namespace {


// Calls put(x, y, tipValue, tipPixel32) for every tip pixel inside the target, at the tip's place plus the
// layer offset.
template <class TTarget, class TPut>
bool ForTipPixels(const CBrush& engine, const TPreparedTip& tip, const TTarget& target, bool colourTip, TPut put)
{
    const int x0 = tip.left + engine.layerOffsetX, y0 = tip.top + engine.layerOffsetY;
    for (int j = 0; j < tip.height; ++j) {
        const int y = y0 + j;
        if (y < 0 || y >= target.Height())
            continue;
        for (int i = 0; i < tip.width; ++i) {
            const int x = x0 + i;
            if (x < 0 || x >= target.Width())
                continue;
            uint32_t argb = 0;
            uint32_t v;
            // A colour tip uses its alpha byte as the tip value, so both kinds go through the same
            // zero test.
            if (colourTip) {
                const uint32_t* p = tip.tip32->PixelAt(i, j);
                argb = p ? *p : 0;
                v = argb >> 24;
            } else {
                const uint8_t* p = tip.tip8->PixelAt(i, j);
                v = p ? *p : 0;
            }
            // Zero pixels are dropped before put runs, so the blending lambdas neither read nor
            // write the target there.
            if (v == 0)
                continue;
            put(x, y, v, argb);
        }
    }
    return true;
}

}  // namespace

double UnifiedTipAngle(const TBrushTip& tip, const TDabSample& sample)
{
    double angle = 0.0;
    if (tip.uRotAlong) {
        // Without movement there is no direction, and the angle starts from 0 instead of a
        // leftover one.
        const double dx = sample.x - sample.lastX, dy = sample.y - sample.lastY;
        angle = dx == 0.0 && dy == 0.0 ? 0.0 : std::atan2(dy, dx);
    }
    angle += tip.uRotDeg * kPi / 180.0;
    if (tip.uRotRandomPer != 0.0) {
        // The percentage scales half a turn: a draw of 0.5 with uRotRandomPer 50 gives pi / 4,
        // which the next draw's lowest bit adds or subtracts.
        const double share = Random01() * tip.uRotRandomPer / 100.0 * kPi;
        angle += (RandomInt() & 1) ? -share : share;
    }
    return std::isfinite(angle) ? angle : 0.0;
}

bool StampUnifiedBitmapTip16(const CBrushInfo& brush, const CBrush& engine, TDabSample& sample, bool antialias,
                             int opacity16, bool prioritizeAA, CImageTile16& plane)
{
    TPreparedTip tip;
    if (!PrepareTip(brush, sample, engine, antialias, true, tip, false, true) || !tip.tip8)
        return false;
    ClipTipToSelection(engine, tip);
    // Two pixels of margin on each side: left 10 and width 20 give 8 to 32. The layer offset is
    // not included, although ForTipPixels adds it when placing pixels.
    sample.bounds.Unite(TRect(tip.left - 2, tip.top - 2, tip.width + 4, tip.height + 4));
    const uint32_t o = uint32_t(std::clamp(opacity16, 0, 65535));
    return ForTipPixels(engine, tip, plane, false, [&](int x, int y, uint32_t v, uint32_t) {
        uint16_t d = 0;
        plane.GetPixel(&d, x, y);
        uint32_t out;
        if (prioritizeAA) {
            // Taking the larger value keeps overlapping dabs from building up. At opacity 65535 a
            // tip value of 128 gives 32896, whatever lower coverage was there.
            out = std::max<uint32_t>(d, uint32_t((uint64_t(o) * v + 127) / 255));
        } else {
            // The factor 257 widens 8 bits to 16, taking 255 to 65535. The next line lays s over
            // d: two layers of 32768 give 49152, so coverage approaches 65535 without passing it.
            const uint64_t s = (uint64_t(v) * 257 * o + 32767) / 65535;
            out = uint32_t(d + s - (uint64_t(d) * s + 32767) / 65535);
        }
        if (out != d)
            plane.SetPixel(x, y, uint16_t(std::min<uint32_t>(out, 65535)));
    });
}

bool StampUnifiedBitmapTip64(const CBrushInfo& brush, const CBrush& engine, TDabSample& sample, bool antialias,
                             int opacity16, uint64_t colour, bool waterColour, bool prioritizeAA, CImageTile64& work)
{
    const TUnifiedBrushParams& block = brush.blocks[std::clamp(sample.block, 0, CBrushInfo::kBlockCount - 1)];
    // Water colour needs the paint colour, so it uses the 8-bit tip even when the block keeps the
    // material colour.
    const bool colourTip = !waterColour && block.uStrokeColor == kColorMaterial;
    TPreparedTip tip;
    if (!PrepareTip(brush, sample, engine, antialias, !colourTip, tip, false, true) ||
        (colourTip ? !tip.tip32 : !tip.tip8))
        return false;
    ClipTipToSelection(engine, tip);
    sample.bounds.Unite(TRect(tip.left - 2, tip.top - 2, tip.width + 4, tip.height + 4));
    const uint16_t o = uint16_t(std::clamp(opacity16, 0, 65535));
    const bool keepAlpha = waterColour && engine.protectAlpha;
    return ForTipPixels(engine, tip, work, colourTip, [&](int x, int y, uint32_t v, uint32_t argb) {
        uint64_t pixel = 0;
        work.GetPixel(&pixel, x, y);
        const uint64_t before = pixel;
        uint64_t src;
        if (colourTip) {
            src = Pixel32To64(&argb);
        } else {
            // The tip value scales only the colour's alpha; opacity is passed separately to the
            // blend. Full alpha with tip value 128 gives 32896.
            const uint64_t a = ((colour >> 48) * v * 257 + 32767) / 65535;
            src = (colour & 0x0000FFFFFFFFFFFFull) | (a << 48);
        }
        // Water colour takes the over branch even when prioritizeAA is set, because the alpha is
        // restored there.
        if (prioritizeAA && !waterColour) {
            BlendPixelMaxAlpha64(&pixel, src, o);
        } else {
            BlendPixelOver64(&pixel, &src, o);
            if (keepAlpha)
                pixel = (pixel & 0x0000FFFFFFFFFFFFull) | (before & 0xFFFF000000000000ull);
        }
        if (pixel != before)
            work.SetPixel(x, y, pixel);
    });
}
