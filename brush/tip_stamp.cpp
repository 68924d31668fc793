/*
 * Composites a prepared tip onto the image that the engine's target format selects, with the
 * colour taken from the stroke style, carried from earlier, or picked up under the dab. Each stamp
 * rejects an empty tip, finds its destination, fills a blend context with operation, colour,
 * opacity and, except for 1-bit targets, texture, and then runs one blit. 32-bit targets are
 * painted in a 64-bit work buffer shifted by the layer offset. ClipTipToSelection edits the tip's
 * own pixels, so it affects only stamps made after it.
 */
#include "brush/tip_stamp.h"

#include <algorithm>

#include "brush/base/brush_info.h"
#include "brush/brush_engine.h"
#include "brush/dab_merge.h"
#include "brush/dab_steps.h"
#include "brush/disc_pickup.h"
#include "brush/pickup_color.h"
#include "brush/prepared_tip.h"
#include "canvas/base/perf_counters.h"
#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_blit.h"
#include "core/util/color_convert.h"
#include "core/util/random.h"

using namespace koru;

namespace {

// An out-of-range block falls back to slot 0, which keeps the per-slot arrays in bounds.
int SlotOf(const TDabSample& sample) { return sample.block >= 0 && sample.block < CBrush::kBlocks ? sample.block : 0; }

// Truncates, so 0.5 gives 32767 here and 127 in the 8-bit form. NaN fails the first comparison and
// gives 0.
int Opacity16(double o) { return o > 0.0 ? (o < 1.0 ? int(o * 65535.0) : 65535) : 0; }
int Opacity8(double o) { return o > 0.0 ? (o < 1.0 ? int(o * 255.0) : 255) : 0; }

bool HasPixels(const TPreparedTip& tip) { return tip.width > 0 && tip.height > 0; }

template <class TContext>
void Texture(TContext& ctx, const CBrush& engine, const TDabSample& sample)
{
    // A sample without a brush leaves the context's texture fields as they were.
    if (const CBrushInfo* brush = DabBrush(sample))
        SetTipTextureFields(ctx, *brush, SlotOf(sample), engine);
}

// Tests presence and size, not only format: an image smaller than the tip's stated size counts as
// absent, so the blits stay inside it.
bool Is8Bit(const CImage8* p, const TPreparedTip& tip)
{
    return p && p->Width() >= tip.width && p->Height() >= tip.height;
}
bool Is32Bit(const CImage32* p, const TPreparedTip& tip)
{
    return p && p->Width() >= tip.width && p->Height() >= tip.height;
}

}  // namespace

template <class TContext>
void SetTipTextureFields(TContext& ctx, const CBrushInfo& brush, int slot, const CBrush& engine)
{
    // Cleared first, so each early return means no texture; the other texture fields are written
    // only when there is one.
    ctx.texture = nullptr;
    if (slot < 0 || slot >= CBrush::kBlocks)
        return;
    const TUnifiedBrushParams& block = brush.blocks[slot];
    if (!block.texturePrepared || block.texturePrepared->Width() <= 0 || block.texturePrepared->Height() <= 0)
        return;
    ctx.texture = block.texturePrepared;
    ctx.textureMode = block.uTextureOp;
    ctx.textureStrength = std::min(std::max(block.TextureStrength(), 0), 255);
    ctx.textureOffsetX = engine.texOffset[slot].x;
    ctx.textureOffsetY = engine.texOffset[slot].y;
}

// The template body lives in this source file, so each context type used from elsewhere needs an
// instantiation here.
template void SetTipTextureFields(TBlendContext8&, const CBrushInfo&, int, const CBrush&);
template void SetTipTextureFields(TBlendContext16&, const CBrushInfo&, int, const CBrush&);
template void SetTipTextureFields(TBlendContext64&, const CBrushInfo&, int, const CBrush&);

// Shifts the hue by a random amount within a band of amount percent of the full circle, centred on
// the old hue. If either conversion fails, the colour stays unchanged.
void JitterHue(uint32_t& colour, int amount)
{
    if (amount <= 0)
        return;
    float h = 0, s = 0, v = 0;
    if (!RgbToHsv(colour, h, s, v))
        return;
    // An amount of 10 gives a span of 36 and whole-degree shifts starting at -18; a draw of 0.5
    // gives 18 - 18 = 0.
    const int span = amount * 360 / 100;
    h += float(int(Random01() * span) - amount * 360 / 200);
    // For amounts up to 100 the shift is at most 180 degrees, so one wrap is enough.
    if (h < 0.0f)
        h += 360.0f;
    else if (h >= 360.0f)
        h -= 360.0f;
    uint8_t bgr[4] = {0, 0, 0, 0};
    if (!HsvToRgb(h, s, v, bgr))
        return;
    // The alpha byte is kept; the converted bytes come in blue, green, red order.
    colour = (colour & 0xFF000000u) | (uint32_t(bgr[2]) << 16) | (uint32_t(bgr[1]) << 8) | bgr[0];
}

void ClipTipToSelection(const CBrush& engine, TPreparedTip& tip)
{
    const CImageTile8* mask = engine.selectionMask;
    if (!mask || !HasPixels(tip))
        return;
    // Tip pixel (x, y) is paired with mask pixel (x - targetX, y - targetY), so a targetX of -300
    // reads from mask column 300.
    const int mx = -tip.targetX, my = -tip.targetY;
    if (Is8Bit(tip.tip8.get(), tip)) {
        TBlendContext8 ctx = InitBlendParams8(kOpSubtractOutside);
        ctx.colour = 255;
        ctx.opacity = 255;
        BltRectTile8ToImage8(&ctx, *tip.tip8, 0, 0, *mask, mx, my, tip.width, tip.height, nullptr);
    }
    // Not an else: a tip holding both images has both clipped, whichever one is stamped later.
    if (Is32Bit(tip.tip32.get(), tip)) {
        TBlendContext32 ctx = InitBlendParams32(kOpEraseOutside);
        BltRectTile8ToImage32(&ctx, *tip.tip32, 0, 0, *mask, mx, my, tip.width, tip.height, nullptr);
    }
}

// Stamps with the style's colour after optional jitter. Colour jitter applies to 64-, 32- and
// 8-bit targets and hue jitter to the first two, so the random draws used depend on the format.
void StampTip(CBrush& engine, const TDabSample& sample, const TPreparedTip& tip, int colourJitter, int hueJitter)
{
    CPerfScope perf(kPerfTipStamp);
    if (!HasPixels(tip))
        return;
    // Stands in for a sample that carries no style.
    const TStrokeStyle defaults;
    const TStrokeStyle& style = sample.style ? *sample.style : defaults;
    // The 8-bit image wins when both are usable; it supplies coverage for a single colour, while
    // the 32-bit one is blitted through its own kernel.
    const bool tip8 = Is8Bit(tip.tip8.get(), tip);
    const bool tip32 = !tip8 && Is32Bit(tip.tip32.get(), tip);
    if (!tip8 && !tip32)
        return;
    const int format = engine.targetFormat;
    uint32_t colour = style.color;
    if ((format == kTargetBits32 || format == kTargetBits64 || format == kTargetBits8) && colourJitter > 0) {
        // A colourJitter of 50 with a draw of 0.5 gives strength 63 of 255 towards the back
        // colour.
        const int strength = int(Random01() * colourJitter * 255 / 100);
        const uint32_t toward = style.backColor;
        BlendPixelAlphaLocked32(&colour, &toward, uint8_t(std::min(std::max(strength, 0), 255)));
    }
    if (format == kTargetBits32 || format == kTargetBits64) {
        // Comes before the work buffer check, so its draw is taken even when there is nothing to
        // paint on.
        JitterHue(colour, hueJitter);
        CImageTile64* work = engine.colorWork[0];
        if (!work)
            return;
        TBlendContext64 ctx;
        ctx.op = kOpNormal;
        ctx.colour = Pixel32To64(&colour);
        ctx.opacity = uint16_t(Opacity16(sample.opacity));
        Texture(ctx, engine, sample);
        const int x = tip.left + engine.layerOffsetX, y = tip.top + engine.layerOffsetY;
        if (tip8)
            ParallelBltRectImage8ToTile64(&ctx, *work, x, y, *tip.tip8, 0, 0, tip.width, tip.height);
        else
            ParallelBltRectImage32ToTile64(&ctx, *work, x, y, *tip.tip32, 0, 0, tip.width, tip.height);
    } else if (format == kTargetBits8) {
        CImageTile8* layer = engine.layerImage8;
        if (!layer)
            return;
        TBlendContext8 ctx = InitBlendParams8(engine.eraseMode ? kOpSubLocked : kOpNormalLocked);
        // Dark colours become high values: luma 0 gives 255 and luma 255 gives 0. A 32-bit tip
        // gets a constant 255 instead.
        ctx.colour = tip8 ? uint8_t(255u - GetLuma32(&colour)) : 255;
        ctx.opacity = uint8_t(Opacity8(sample.opacity));
        Texture(ctx, engine, sample);
        if (tip8)
            ParallelBltRectImage8ToTile8(&ctx, *layer, tip.left, tip.top, *tip.tip8, 0, 0, tip.width, tip.height);
        else
            ParallelBltRectImage32ToTile8(&ctx, *layer, tip.left, tip.top, *tip.tip32, 0, 0, tip.width, tip.height);
    } else if (format == kTargetBits1) {
        CImageTile1* layer = engine.layerImage1;
        if (!layer)
            return;
        // One bit cannot hold a shade, so an 8-bit tip sets bits when the colour's luma is below
        // 128 and clears them otherwise. Erase mode overrides either choice.
        int op = tip8 ? (GetLuma32(&colour) < 128 ? kOpOr : kOpSubLocked) : kOpNormalLocked;
        if (engine.eraseMode)
            op = kOpSubLocked;
        TBlendContextBits ctx;
        ctx.Init(op);
        ctx.colour = 1;
        ctx.opacity = uint8_t(Opacity8(sample.opacity));
        if (tip8)
            TDabMergeKernels::BltRectImage8ToTile1(&ctx, *layer, tip.left, tip.top, *tip.tip8, 0, 0, tip.width,
                                                   tip.height);
        else
            TDabMergeKernels::BltRectImage32ToTile1(&ctx, *layer, tip.left, tip.top, *tip.tip32, 0, 0, tip.width,
                                                    tip.height);
    }
}

// Stamps with a colour the caller carries between dabs. It takes 8-bit tips only and paints 32-
// and 8-bit targets; other formats are left untouched.
void StampTipCarriedColor(CBrush& engine, const TDabSample& sample, const TPreparedTip& tip,
                          const TPickupColor& carried)
{
    CPerfScope perf(kPerfTipStamp);
    if (!HasPixels(tip) || !Is8Bit(tip.tip8.get(), tip))
        return;
    if (engine.targetFormat == kTargetBits32) {
        CImageTile64* work = engine.colorWork[0];
        if (!work)
            return;
        const uint32_t argb = carried.ToPixel32();
        TBlendContext64 ctx;
        ctx.op = kOpNormal;
        ctx.colour = Pixel32To64(&argb);
        ctx.opacity = uint16_t(Opacity16(sample.opacity));
        Texture(ctx, engine, sample);
        // Uses the serial kernel, where StampTip uses the parallel one for the same pair of
        // formats.
        TDabMerge<TDabPair8To64>::Serial(&ctx, *work, tip.left + engine.layerOffsetX, tip.top + engine.layerOffsetY,
                                         *tip.tip8, 0, 0, tip.width, tip.height);
    } else if (engine.targetFormat == kTargetBits8) {
        CImageTile8* layer = engine.layerImage8;
        if (!layer)
            return;
        TBlendContext8 ctx = InitBlendParams8(engine.eraseMode ? kOpSubLocked : kOpNormalLocked);
        ctx.colour = carried.ToPixel8();
        ctx.opacity = uint8_t(Opacity8(sample.opacity));
        Texture(ctx, engine, sample);
        TDabMerge<TDabPair8To8>::Serial(&ctx, *layer, tip.left, tip.top, *tip.tip8, 0, 0, tip.width, tip.height);
    }
}

// Paints the tip with the average colour found under its centre. It accepts the same tips and
// formats as the carried-colour stamp, but reads and writes the same work buffer.
void StampTipPickedColor(CBrush& engine, const TDabSample& sample, const TPreparedTip& tip)
{
    CPerfScope perf(kPerfTipStamp);
    if (!HasPixels(tip) || !Is8Bit(tip.tip8.get(), tip))
        return;
    const int a = tip.left + engine.layerOffsetX, b = tip.top + engine.layerOffsetY;
    // Half the mean side, and at least 1: a 40 x 20 tip averages over a radius of 15.
    const int k = std::max(1, (tip.width + tip.height) / 4);
    const int cx = a + tip.width / 2, cy = b + tip.height / 2;
    const TRect rect(a, b, tip.width, tip.height);
    if (engine.targetFormat == kTargetBits32) {
        CImageTile64* work = engine.colorWork[0];
        if (!work)
            return;
        // Covers exactly the rectangle the blit will change, and has to run before that blit.
        engine.SnapshotLayer32(rect);
        const uint64_t average = AverageInDisc64(*work, cx, cy, k);
        // When the top 16 bits of the average are zero, the dab is left out after the snapshot;
        // the 8-bit branch has no such test.
        if ((average >> 48) == 0)
            return;
        TBlendContext64 ctx;
        ctx.op = engine.protectAlpha ? kOpPaintUnlessEqualKeepAlpha : kOpPaintUnlessEqual;
        ctx.colour = average;
        ctx.opacity = uint16_t(Opacity16(sample.opacity));
        Texture(ctx, engine, sample);
        ParallelBltRectImage8ToTile64(&ctx, *work, a, b, *tip.tip8, 0, 0, tip.width, tip.height);
    } else if (engine.targetFormat == kTargetBits8) {
        // An 8-bit target is painted here in the 16-bit coverage buffer, with the layer offset
        // applied, not directly in the layer as in the other two stamps.
        CImageTile16* work = engine.coverage16[0];
        if (!work)
            return;
        engine.SnapshotLayer8(rect);
        TBlendContext16 ctx;
        ctx.op = kOpPaintUnlessEqual;
        ctx.colour = AverageInDisc16(*work, cx, cy, k);
        ctx.opacity = uint16_t(Opacity16(sample.opacity));
        Texture(ctx, engine, sample);
        ParallelBltRectImage8ToTile16(&ctx, *work, a, b, *tip.tip8, 0, 0, tip.width, tip.height);
    }
}
