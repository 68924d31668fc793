// The merge of the unified brush: up to three blocks combined by their merge modes, then laid above or
// below the layer's pixels; or, for the destination "layer", the working copy of the layer itself.

#include <type_traits>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_style.h"
#include "brush/brush_engine.h"
#include "brush/tile_merge.h"
#include "core/blend/blend_mode.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_blit.h"

namespace {

using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile64;

// What the merge needs of one target format.
template <class TTiled>
struct TUnifiedTarget;

// The 16-bit layer is a mask, so a colour becomes a paint amount here. This version has no
// snapshot or copy functions, which is why the layer-copy path must stay behind if constexpr.
template <>
struct TUnifiedTarget<CImageTile16> {
    using Ctx = TBlendContext16;
    static constexpr bool kMask = true;
    static CImageTile16* Layer(CBrush& e) { return e.layer16; }
    static CImageTile16* Backup(CBrush& e) { return e.backup16; }
    static CImageTile16* Compose(CBrush& e) { return e.buffers.compose16; }
    static int Alpha(const CBrushInfo& b) { return b.OpacityLevel16(); }
    static void Restore(CImageTile16& d, const CImageTile16& s, const TRect& r) { CopyTilesRect16(d, s, r); }
    // The mask value of a block colour: dark paints much; the specific colour paints fully.
    static uint16_t Colour(uint32_t c, bool fixedColour)
    {
        // Black has luma 0 and gives 255 x 257 = 65535; white gives 0. The factor 257 stretches 8
        // bits to exactly the full 16-bit range.
        return fixedColour ? 0xFFFF : uint16_t((255u - koru::GetLuma32(&c)) * 257u);
    }
    static constexpr int kMaskOp = kOpSubLocked;
    static constexpr int kStencilOp = kOpSubtractOutside;
    static constexpr int kEraseOp = kOpSubLocked;
};

// The working copy stays 64-bit for this format too, so the backup is widened on the way in and
// the result narrowed on the way out.
template <>
struct TUnifiedTarget<CImageTile32> {
    using Ctx = TBlendContext32;
    static constexpr bool kMask = false;
    static CImageTile32* Layer(CBrush& e) { return e.layer32; }
    static CImageTile32* Backup(CBrush& e) { return e.backup32; }
    static CImageTile32* Compose(CBrush& e) { return e.buffers.compose32; }
    static int Alpha(const CBrushInfo& b) { return b.OpacityLevel8(); }
    static void Restore(CImageTile32& d, const CImageTile32& s, const TRect& r) { CopyTilesRect32(d, s, r); }
    static uint32_t Colour(uint32_t c, bool) { return c; }
    static constexpr int kMaskOp = kOpEraseProportional;
    static constexpr int kStencilOp = kOpEraseProportionalOutside;
    static constexpr int kEraseOp = kOpEraseProportional;
    // Slot 0 is fixed because the layer destination is drawn by block 0 only.
    static void Snapshot(CBrush& e, const TRect& canvasRect) { e.SnapshotLayer32Block(canvasRect, 0); }
    static void CopyBackup(CImageTile64& d, const TRect& canvasRect, const CImageTile32& backup, const TRect& r)
    {
        koru::CopyRectTile32ToTile64(d, canvasRect.x, canvasRect.y, backup, r, nullptr);
    }
    static bool CopyResult(CImageTile32& target, const TRect& r, const CImageTile64& result, const TRect& canvasRect)
    {
        return koru::CopyRectTile64ToTile32(target, r.x, r.y, result, canvasRect, nullptr);
    }
};

template <>
struct TUnifiedTarget<CImageTile64> {
    using Ctx = TBlendContext64;
    static constexpr bool kMask = false;
    static CImageTile64* Layer(CBrush& e) { return e.layer64; }
    static CImageTile64* Backup(CBrush& e) { return e.backup64; }
    static CImageTile64* Compose(CBrush& e) { return e.buffers.compose64; }
    static int Alpha(const CBrushInfo& b) { return b.OpacityLevel16(); }
    static void Restore(CImageTile64& d, const CImageTile64& s, const TRect& r) { CopyTilesRect64(d, s, r); }
    static uint64_t Colour(uint32_t c, bool) { return koru::Pixel32To64(&c); }
    static constexpr int kMaskOp = kOpEraseProportional;
    static constexpr int kStencilOp = kOpEraseProportionalOutside;
    static constexpr int kEraseOp = kOpEraseProportional;
    static void Snapshot(CBrush& e, const TRect& canvasRect) { e.SnapshotLayer64Block(canvasRect, 0); }
    static void CopyBackup(CImageTile64& d, const TRect& canvasRect, const CImageTile64& backup, const TRect& r)
    {
        koru::CopyRectTile64ToTile64(d, canvasRect.x, canvasRect.y, backup, r, nullptr);
    }
    static bool CopyResult(CImageTile64& target, const TRect& r, const CImageTile64& result, const TRect& canvasRect)
    {
        return koru::CopyRectTile64ToTile64(target, r.x, r.y, result, canvasRect, nullptr);
    }
};

// The opacity must already be in the context's own scale: callers pass an 8-bit level for 32-bit
// targets and a 16-bit level for the others, and the cast only changes the type.
template <class TCtx>
TCtx UnifiedMergeMakeContext(int op, int opacity)
{
    TCtx ctx;
    ctx.Init(op);
    ctx.opacity = typename TCtx::Opacity(opacity);
    return ctx;
}

// Destination "layer": the 64-bit working copy of block 0 replaces the target, mixed with the pre-stroke
// pixels by the brush's alpha unless the block smudges.
template <class TTiled>
bool MergeLayerCopy(CBrush& e, const CBrushInfo& brush, const TRect& rect, const TRect& canvasRect, TTiled& target,
                    const TTiled& backup)
{
    using T = TUnifiedTarget<TTiled>;
    CImageTile64* work = e.buffers.blockColor64[0];
    // Block 1's colour image serves as scratch space and is overwritten. That is possible because
    // UnifiedDab draws nothing for slots other than 0 on this destination.
    CImageTile64* mix = e.buffers.blockColor64[1];
    if (!work || !mix)
        return false;
    // The dabs loaded only the surroundings they touched, so the whole rectangle is requested
    // again before it is copied out.
    T::Snapshot(e, canvasRect);
    const CImageTile64* result = work;
    // At full alpha the working copy is the result as it stands. Otherwise the pre-stroke pixels
    // are laid down first and the working copy is painted over them at the brush's alpha.
    if (brush.alpha != 1.0 && brush.blocks[0].uStrokeMix != kMixSmudge) {
        T::CopyBackup(*mix, canvasRect, backup, rect);
        const TBlendContext64 ctx = UnifiedMergeMakeContext<TBlendContext64>(kOpPaintUnlessEqual, brush.OpacityLevel16());
        BlendTileRectParallel(&ctx, *mix, 0, 0, *work, canvasRect);
        result = mix;
    }
    return T::CopyResult(target, rect, *result, canvasRect);
}

// There are three routes: the layer copy, erase-through, and the ordinary merge of the blocks. The
// ordinary merge starts again from the backup each time, so it can be repeated during a stroke
// without adding up. It returns false even when it has drawn, so false doesn't mean failure.
template <class TTiled>
bool MergeUnifiedTo(CBrush& e, const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect)
{
    using T = TUnifiedTarget<TTiled>;
    using Ctx = typename T::Ctx;
    TTiled* target = T::Layer(e);
    TTiled* backup = T::Backup(e);
    if (!target || !backup || rect.w <= 0 || rect.h <= 0)
        return false;
    // The rectangle is in layer pixels and the stroke buffers are shifted by the offset: with an
    // offset of 64, x = 10 lies at 74 in the buffers, and dx = -64 leads back to 10.
    const TRect canvasRect = rect.Translated(e.layerOffsetX, e.layerOffsetY);
    const int dx = -e.layerOffsetX, dy = -e.layerOffsetY;

    const bool erasing = e.erase || brush.uEraser;
    const bool eraseThrough = erasing && brush.uEraseThrough && e.document;
    const bool above = brush.uOrder == kOrderAbove || brush.uEraser;
    int enabled = 0;
    for (const TUnifiedBrushParams& b : brush.blocks)
        enabled += b.uEnabled ? 1 : 0;
    // One enabled block laid above needs no compose image. It is blended straight into the target,
    // so its context must carry the brush's own blend mode, alpha and alpha lock.
    const bool single = enabled == 1 && above;
    int dest = brush.uDest;
    if (brush.uEraser || T::kMask)
        dest = kDestMono;

    if constexpr (!T::kMask) {
        if (dest == kDestLayer)
            return MergeLayerCopy(e, brush, rect, canvasRect, *target, *backup);
    }

    // Erase-through: every eligible layer, the target among them, is restored and erased by block 0's
    // coverage, whatever the block count and order; the target is never cleared.
    if (eraseThrough) {
        // Restoring first keeps a repeated merge from erasing pixels that were already erased.
        // Without a coverage plane the target is left restored and the result is still true.
        T::Restore(*target, *backup, rect);
        if (e.buffers.blockCoverage16[0])
            e.EraseThroughLayers(brush, canvasRect, *e.buffers.blockCoverage16[0]);
        return true;
    }

    TTiled* draw = target;
    int drawDx = dx, drawDy = dy;
    if (!single) {
        draw = T::Compose(e);
        if (!draw)
            return false;
        // The compose image still holds the previous merge, so the rectangle is emptied. It uses
        // buffer coordinates like the block images, hence the zero displacement.
        draw->FillRect(canvasRect.x, canvasRect.y, canvasRect.w, canvasRect.h, 0);
        drawDx = drawDy = 0;
    }
    const int alpha = T::Alpha(brush);
    // For a stroke above, the old pixels form the base. For one below, the target starts empty,
    // takes the stroke, and gets the old pixels over it at the end.
    if (above)
        T::Restore(*target, *backup, rect);
    else
        target->FillRect(rect.x, rect.y, rect.w, rect.h, 0);

    // This follows the first enabled block, not index 0. With block 0 disabled, block 1 becomes
    // the base and its clipping, mask or stencil mode is ignored, as there is nothing beneath it
    // to act on.
    bool first = true;
    for (int i = 0; i < CBrushInfo::kBlockCount; ++i) {
        const TUnifiedBrushParams& block = brush.blocks[i];
        if (!block.uEnabled)
            continue;
        const bool later = !first;
        first = false;
        const bool lock = single ? e.protectAlpha != 0 : (later && block.uMerge == kMergeClipping);
        const int mode = single ? brush.blend : block.blockBlend;
        // Later choices replace earlier ones: the blend mode gives the op, a mask or stencil merge
        // overrides it, and erasing with a single block has the last word.
        int op = BlendModeToOpCode(mode, lock ? 1 : 0);
        if (later && block.uMerge == kMergeMask)
            op = T::kMaskOp;
        else if (later && block.uMerge == kMergeStencil)
            op = T::kStencilOp;
        if (single && erasing)
            op = T::kEraseOp;
        // When several blocks are combined, each goes in at full opacity and the brush's alpha is
        // applied once, on laying the result down. Applying it in both places would turn 0.5 into
        // 0.25.
        Ctx ctx = UnifiedMergeMakeContext<Ctx>(op, single ? alpha : Ctx::kFullOpacity);
        // Mono strokes have only coverage, so the colour is chosen here, at merge time. Otherwise
        // the block's image already contains its colours. A block whose image is null is skipped.
        if (dest == kDestMono || T::kMask) {
            const uint32_t c = block.uStrokeColor == kColorBack   ? style.backColor
                               : block.uStrokeColor == kColorSpec ? block.uStrokeColorSpec
                                                                  : style.color;
            ctx.colour = T::Colour(c, block.uStrokeColor == kColorSpec);
            if (const CImageTile16* cov = e.buffers.blockCoverage16[i])
                BlendTileRectParallel(&ctx, *draw, drawDx, drawDy, *cov, canvasRect);
        } else if constexpr (!T::kMask) {
            if (const CImageTile64* colour = e.buffers.blockColor64[i])
                BlendTileRectParallel(&ctx, *draw, drawDx, drawDy, *colour, canvasRect);
        }
    }

    // The single block already went into the target with the brush's alpha; there is no compose
    // image to lay.
    if (single)
        return false;
    const int layOp = erasing && above ? T::kEraseOp : BlendModeToOpCode(brush.blend, e.protectAlpha);
    const Ctx lay = UnifiedMergeMakeContext<Ctx>(layOp, alpha);
    BlendTileRectParallel(&lay, *target, dx, dy, *draw, canvasRect);
    if (!above) {
        // The former pixels over the stroke.
        const Ctx over = UnifiedMergeMakeContext<Ctx>(kOpNormal, Ctx::kFullOpacity);
        // The backup shares the target's coordinates, so layer pixels and no displacement are used
        // here, unlike the blend before it.
        BlendTileRectParallel(&over, *target, 0, 0, *backup, rect);
    }
    return false;
}

}  // namespace

// Picks the merge by pixel format. Formats not listed, the 1- and 8-bit targets among them, return
// false with nothing touched.
bool CBrush::MergeUnified(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect, int format)
{
    switch (format) {
    case kTargetBits16:
        return MergeUnifiedTo<CImageTile16>(*this, brush, style, rect);
    case kTargetBits32:
        return MergeUnifiedTo<CImageTile32>(*this, brush, style, rect);
    case kTargetBits64:
        return MergeUnifiedTo<CImageTile64>(*this, brush, style, rect);
    default:
        return false;
    }
}
