// The stroke merge: every flush restores the merged rectangle from the layer's pre-stroke copy and
// composites the work buffers onto it again, so flushing twice gives the same pixels and a stroke never
// builds up over itself. One merge per target format, each a table of rows by dab kind.

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_style.h"
#include "brush/brush_engine.h"
#include "brush/masked_move.h"
#include "brush/script_globals.h"
#include "brush/tile_merge.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/perf_counters.h"
#include "core/blend/blend_mode.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/filter_area.h"
#include "core/tile/tiled_blit.h"
#include "document/document.h"
#include "filters/base/gaussian_blur.h"

using koru::CImageTile1;
using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

namespace {

// Profiling slots of the merge ("mb_blt ", "mb_blt_blur ").
constexpr int kPerfMerge = 20;
constexpr int kPerfMergeBlur = 21;

// Opacity is on the context's own scale, so the caller picks it: full is 255 for the 32-, 8- and
// 1-bit contexts here and 65535 for the 64- and 16-bit ones. Both fields are assigned after Init,
// so the values passed in are the ones that stand. Merges whose source buffer carries its own
// colours leave colour at the default.
template <class TCtx>
TCtx MakeContext(int op, int opacity, typename TCtx::Pixel colour = TCtx::DefaultColour())
{
    TCtx ctx;
    ctx.Init(op);
    ctx.opacity = typename TCtx::Opacity(opacity);
    ctx.colour = colour;
    return ctx;
}

uint64_t Colour64(uint32_t c)
{
    return koru::Pixel32To64(&c);
}

// Used by the 1-bit merge, where a pixel is either set or clear: a light colour clears bits and a
// dark one sets them.
bool IsLight(uint32_t c)
{
    return !IsDarkColor(c);
}

// The colour a unified block paints with.
uint32_t BlockColour(const TUnifiedBrushParams& block, const TStrokeStyle& style)
{
    // Any selector other than the two tested here falls back to the stroke's main colour.
    if (block.uStrokeColor == kColorBack)
        return style.backColor;
    if (block.uStrokeColor == kColorSpec)
        return block.uStrokeColorSpec;
    return style.color;
}

// The rows a kind merges by: the script kind in merge mode 1 is the pen, or the eraser while erasing.
enum StrokeMergeERow { kRowNone, kRowPen, kRowEraser, kRowScriptColour, kRowKind };

// scriptMode counts for the script kind alone; other kinds ignore it. kRowKind tells the caller to
// go on to its own switch over dabKind. A script in mode 1 with erasing on gives kRowEraser, in
// mode 0 kRowScriptColour whether erasing or not, and in any other mode kRowNone, which merges
// nothing.
StrokeMergeERow RowOf(int kind, bool erasing, int scriptMode)
{
    if (kind != kBrushScript)
        return kind == kBrushPen ? kRowPen : kind == kBrushEraser ? kRowEraser : kRowKind;
    switch (scriptMode) {
    case 1: return erasing ? kRowEraser : kRowPen;
    case 0: return kRowScriptColour;
    default: return kRowNone;
    }
}

// mix(p, q) by coverage c: t = p (255 - c) + q c + 1, ((t >> 8) + t) >> 8.
inline uint32_t Mix8(uint32_t p, uint32_t q, uint32_t c)
{
    // This is a division by 255 rounded down, without a divide. For p = 200, q = 100, c = 128, t
    // is 38201 and the result 149 (38200 / 255 = 149.8). The + 1 keeps the ends exact: p = 100 at
    // c = 0 gives 25501, then 25600 >> 8 = 100, while without it 25599 >> 8 would give 99 and
    // darken untouched pixels.
    const uint32_t t = p * (255u - c) + q * c + 1u;
    return ((t >> 8) + t) >> 8;
}

}  // namespace

// ---- The flush ----

bool CBrush::FlushStroke(const CBrushInfo& brush, const TStrokeStyle& style, TRect& out, CDirtyGrid& pass)
{
    // Emptied first, so a false return hands the caller an empty rectangle.
    out = TRect();
    const bool script = dabKind == kBrushScript;
    // Script dabs are recorded in the grid of the slot that drew them, so they have to join pass
    // before its bounds are taken; otherwise a pass with script dabs alone would look empty.
    if (script)
        for (TScriptSlot& slot : scriptSlots)
            pass.Merge(slot.dirtyGrid);
    TRect rect = pass.GetBounds();
    if (rect.w <= 0 || rect.h <= 0)
        return false;
    // The border widens what is reported in out and added to dirtyRect. The merge itself works
    // from the cells of pass, since a script stroke takes the branch by parts below. The size test
    // comes after the inflation and so includes the border; the flag is kept on the first slot for
    // all copies.
    if (script) {
        rect.Inflate(2, 2);
        if ((rect.w >= 256 || rect.h >= 256) && !scriptSlots.empty())
            scriptSlots[0].large = true;
    }
    {
        CPerfScope perf(kPerfMerge);
        const int copies = symmetry.GetCopyCount();
        // Script strokes are split without asking SplitMergeByParts. Splitting is possible because
        // MergeStroke treats each rectangle on its own, restoring and compositing inside it. A
        // single copy is cut into row runs, several symmetry copies into cells, so that the empty
        // space between distant copies need not be merged.
        if (script || SplitMergeByParts(pass, copies == 1)) {
            std::vector<TRect> parts;
            if (copies == 1)
                pass.GetRowRuns(parts);
            else
                pass.GetCellRects(parts);
            for (const TRect& part : parts)
                MergeStroke(brush, style, part);
        } else {
            MergeStroke(brush, style, rect);
        }
    }
    // dirtyRect and dirtyGrid gather the area over successive flushes, while out reports this
    // flush alone.
    dirtyRect.Unite(rect);
    dirtyGrid.Merge(pass);
    // Cleared only after pass has been merged into dirtyGrid. Left filled, the slots would feed
    // the same cells into the next flush again.
    for (TScriptSlot& slot : scriptSlots)
        slot.dirtyGrid.Clear();
    out = rect;
    return true;
}

// Takes rect in layer coordinates and picks the merge by kind first, then by target format. The
// order matters: the 16-, 32- and 64-bit merges have no case for the unified or liquify kinds and
// would draw nothing for them.
void CBrush::MergeStroke(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect)
{
    // The liquify stroke moves the layer through the document on every format; the unified brush merges its
    // stroke layers on the 16-, 32- and 64-bit targets (8- and 1-bit targets take it in their own merge).
    if (dabKind == kBrushLiquify) {
        // Without a document a liquify stroke does nothing, and the return still keeps it out of
        // the merges by format.
        if (document)
            document->ApplyStrokeBuffer(document->GetPaintContext(), rect, true);
        return;
    }
    if (dabKind == kBrushUnified &&
        (targetFormat == kTargetBits16 || targetFormat == kTargetBits32 || targetFormat == kTargetBits64)) {
        MergeUnified(brush, style, rect, targetFormat);
        return;
    }
    switch (targetFormat) {
    case kTargetBits1: MergeStroke1(brush, style, rect); break;
    case kTargetBits8: MergeStroke8(brush, style, rect); break;
    case kTargetBits16: MergeStroke16(brush, style, rect); break;
    case kTargetBits32: MergeStroke32(brush, style, rect); break;
    case kTargetBits64: MergeStroke64(brush, style, rect); break;
    default: break;
    }
}

// ---- 32 bits ----

void CBrush::MergeStroke32(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect)
{
    // Both tiles are required: the target is rebuilt from the backup before most kinds composite,
    // so with no backup there is nothing to start from and the layer is left as it is.
    CImageTile32* target = layer32;
    CImageTile32* backup = backup32;
    if (!target || !backup || rect.w <= 0 || rect.h <= 0)
        return;
    // Work buffers are addressed in canvas coordinates, the layer and its backup in layer
    // coordinates. With layerOffsetX = 10, layer x = 5 reads buffer x = 15, and dx = -10 leads
    // from 15 back to 5. Mixing up the two rectangles shifts the stroke by the layer's offset.
    const TRect canvasRect = rect.Translated(layerOffsetX, layerOffsetY);
    const int dx = -layerOffsetX, dy = -layerOffsetY;
    const bool erasing = erase != 0;
    const int modeOp = BlendModeToOpCode(brush.blend, protectAlpha);
    // Block 0 can choose the background colour here; any other selector, kColorSpec included,
    // paints with the main colour.
    const uint32_t colour = brush.blocks[0].uStrokeColor == kColorBack ? style.backColor : style.color;
    // Truncated, not rounded: an opacity of 0.5 gives 127.
    const int opacity8 = int(style.opacity * 255.0);
    auto restore = [&] { CopyTilesRect32(*target, *backup, rect); };

    // The first switch handles the rows that script and built-in brushes share. Those cases
    // return, and kRowKind alone reaches the switch over dabKind below.
    switch (RowOf(dabKind, erasing, scriptEngine.mergeMode)) {
    case kRowNone:
        return;
    case kRowPen: {
        // Restoring comes before the buffer test, so a stroke with no coverage buffer shows the
        // layer as it was before the stroke. The opacity is then applied to the accumulated
        // coverage on clean pixels, which is why a second flush does not apply it twice.
        restore();
        if (!buffers.coverage8)
            return;
        const auto ctx = MakeContext<TBlendContext32>(erasing ? kOpErase : modeOp, opacity8, colour);
        BlendTileRect(&ctx, *target, dx, dy, *buffers.coverage8, canvasRect);
        return;
    }
    case kRowEraser: {
        // Erasing through hands the coverage to EraseThroughLayers and returns before restore(),
        // so this function itself does not touch the target in that case.
        if (brush.IsEraseThrough()) {
            if (buffers.blockCoverage16[0])
                EraseThroughLayers(brush, canvasRect, *buffers.blockCoverage16[0]);
            return;
        }
        restore();
        const auto ctx = MakeContext<TBlendContext32>(kOpEraseProportional, 255, colour);
        // The two users of this row keep their coverage in different buffers: the eraser kind in
        // block 0's 16-bit one, a script that erases in merge mode 1 in the 8-bit one.
        if (dabKind == kBrushEraser) {
            if (buffers.blockCoverage16[0])
                BlendTileRectParallel(&ctx, *target, dx, dy, *buffers.blockCoverage16[0], canvasRect);
        } else if (buffers.coverage8) {
            BlendTileRectParallel(&ctx, *target, dx, dy, *buffers.coverage8, canvasRect);
        }
        return;
    }
    case kRowScriptColour: {
        restore();
        // The buffer holds the script's own colours, so no colour is passed. Erasing replaces the
        // blend mode altogether.
        const auto ctx = MakeContext<TBlendContext32>(erasing ? kOpEraseProportional : modeOp, 255);
        if (buffers.color32)
            BlendTileRectParallel(&ctx, *target, dx, dy, *buffers.color32, canvasRect);
        return;
    }
    case kRowKind:
        break;
    }

    switch (dabKind) {
    case kBrushDot: {
        restore();
        int op;
        // With antialiasing the op follows the blend mode, and modeOp already accounts for
        // protectAlpha. The threshold ops bypass modeOp, so the blend mode has no effect there and
        // protectAlpha has to be tested again to pick the locked variant.
        if (style.antialias)
            op = erasing ? kOpEraseProportional : modeOp;
        else
            op = erasing ? kOpThresholdFade : protectAlpha ? kOpThresholdPaintLocked : kOpThresholdPaint;
        auto ctx = MakeContext<TBlendContext32>(op, opacity8, colour);
        // Takes two start corners instead of an offset: the target's in layer coordinates, the
        // coverage's in canvas coordinates.
        if (buffers.coverage8)
            koru::PaintMasked32(&ctx, *target, rect.x, rect.y, *buffers.coverage8, canvasRect.x, canvasRect.y, rect.w,
                                rect.h, nullptr);
        return;
    }
    case kBrushEdge:
    case kBrushEdge2: {
        restore();
        if (!buffers.edgeFore8 || !buffers.edgeBack8 || !buffers.color32)
            return;
        // color32 is scratch space here. Both coverages are painted into it first, the second over
        // the first, and the finished picture is then blended onto the layer, so the blend mode
        // acts once on the combined colour and not separately for each edge.
        uint32_t first = style.color, second = style.backColor;
        if (brush.options.value[1] == 1)
            std::swap(first, second);
        const auto fore = MakeContext<TBlendContext32>(kOpNormal, 255, first);
        // The offset is 0, 0 because source and destination are both work buffers in canvas
        // coordinates; dx and dy come in only for the step onto the layer.
        BlendTileRectParallel(&fore, *buffers.color32, 0, 0, *buffers.edgeFore8, canvasRect);
        const auto back = MakeContext<TBlendContext32>(kOpNormal, 255, second);
        BlendTileRectParallel(&back, *buffers.color32, 0, 0, *buffers.edgeBack8, canvasRect);
        const auto onto = MakeContext<TBlendContext32>(erasing ? kOpErase : modeOp, 255);
        BlendTileRectParallel(&onto, *target, dx, dy, *buffers.color32, canvasRect);
        // The scratch picture has to be emptied for the next part or flush. It is painted with
        // kOpNormal, so leftovers would show through partial coverage and build up. Nothing is
        // lost, since the edge coverages remain and the picture is made from them again.
        buffers.color32->Clear();
        return;
    }
    case kBrushAir: {
        restore();
        // The context runs at full strength; style.opacity is not applied in this merge.
        const auto ctx = MakeContext<TBlendContext32>(erasing ? kOpEraseProportional : modeOp, 255, colour);
        if (buffers.blockCoverage16[0])
            BlendTileRectParallel(&ctx, *target, dx, dy, *buffers.blockCoverage16[0], canvasRect);
        return;
    }
    case kBrushWatercolour:
    case kBrushBitmap:
    case kBrushBitmapWc:
    case kBrushScatter:
    case kBrushScatterWc: {
        restore();
        // The 64-bit block buffer carries the colours as well as the coverage, so the context
        // keeps its default colour.
        const auto ctx = MakeContext<TBlendContext32>(erasing ? kOpEraseProportional : modeOp, 255);
        if (buffers.blockColor64[0])
            BlendTileRectParallel(&ctx, *target, dx, dy, *buffers.blockColor64[0], canvasRect);
        return;
    }
    case kBrushClone:
        restore();
        if (buffers.coverage8)
            MoveMaskedPixels32(*this, *target, *backup, rect, *buffers.coverage8, brush.blocks[0].cloneOffsetX,
                               brush.blocks[0].cloneOffsetY, layerOffsetX, layerOffsetY);
        return;
    case kBrushFinger:
    case kBrushMix:
    case kBrushScatterMix: {
        // The working copy is rebuilt from the layer on first touch; no restore.
        SnapshotLayer32(canvasRect);
        // kOpCopy puts the working copy in place of the layer's pixels, so neither the blend mode
        // nor the erase flag plays a part. The snapshot has to come first, because this copy
        // overwrites the pixels it is taken from.
        const auto ctx = MakeContext<TBlendContext32>(kOpCopy, 255);
        if (buffers.blockColor64[0])
            BlendTileRectParallel(&ctx, *target, dx, dy, *buffers.blockColor64[0], canvasRect);
        return;
    }
    case kBrushBlur:
        // No restore() is needed: MergeBlur32 computes each pixel of rect from the backup and the
        // blurred copy and never reads the target.
        MergeBlurred(brush, rect);
        return;
    case kBrushPattern:
        restore();
        PatternMerge32(brush, style, rect);
        return;
    case kBrushRoller: {
        restore();
        // Unlike the other kinds that read a colour buffer, the roller has the stroke's opacity
        // applied here, at the merge.
        const auto ctx = MakeContext<TBlendContext32>(erasing ? kOpErase : modeOp, opacity8);
        if (buffers.color32)
            target->BltRect(&ctx, rect.x, rect.y, *buffers.color32, canvasRect.x, canvasRect.y, rect.w, rect.h);
        return;
    }
    default:
        return;
    }
}

// ---- 64 bits ----

void CBrush::MergeStroke64(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect)
{
    CImageTile64* target = layer64;
    CImageTile64* backup = backup64;
    if (!target || !backup || rect.w <= 0 || rect.h <= 0)
        return;
    const TRect canvasRect = rect.Translated(layerOffsetX, layerOffsetY);
    const int dx = -layerOffsetX, dy = -layerOffsetY;
    const bool erasing = erase != 0;
    const int modeOp = BlendModeToOpCode(brush.blend, protectAlpha);
    // The colour is widened once up front, since the 64-bit contexts take a 64-bit pixel.
    const uint64_t colour =
        Colour64(brush.blocks[0].uStrokeColor == kColorBack ? style.backColor : style.color);
    // On the 16-bit scale, truncated: 0.5 gives 32767.
    const int opacity16 = int(style.opacity * 65535.0);
    auto restore = [&] { CopyTilesRect64(*target, *backup, rect); };
    CImageTile16* coverage16 = buffers.blockCoverage16[0];
    CImageTile64* colour64 = buffers.blockColor64[0];

    switch (RowOf(dabKind, erasing, scriptEngine.mergeMode)) {
    // A script's colour buffer is not merged into 64-bit layers. The return comes before
    // restore(), so the layer stays untouched.
    case kRowNone:
    case kRowScriptColour:
        return;
    case kRowPen: {
        restore();
        const auto ctx = MakeContext<TBlendContext64>(erasing ? kOpErase : modeOp, opacity16, colour);
        // Coverage comes from block 0's 16-bit buffer for the pen and the eraser row alike;
        // coverage8 is not read for this format.
        if (coverage16)
            BlendTileRect(&ctx, *target, dx, dy, *coverage16, canvasRect);
        return;
    }
    case kRowEraser: {
        if (brush.IsEraseThrough()) {
            if (coverage16)
                EraseThroughLayers(brush, canvasRect, *coverage16);
            return;
        }
        restore();
        const auto ctx = MakeContext<TBlendContext64>(kOpEraseProportional, 65535, colour);
        if (coverage16)
            BlendTileRectParallel(&ctx, *target, dx, dy, *coverage16, canvasRect);
        return;
    }
    case kRowKind:
        break;
    }

    switch (dabKind) {
    case kBrushEdge:
    case kBrushEdge2: {
        restore();
        if (!buffers.edgeFore8 || !buffers.edgeBack8 || !colour64)
            return;
        // The same two stages as in the 32-bit merge, with block 0's colour buffer as the scratch
        // picture: fore, then back over it, then the result onto the layer in the blend mode.
        const auto fore = MakeContext<TBlendContext64>(kOpNormal, 65535, Colour64(style.color));
        BlendTileRectParallel(&fore, *colour64, 0, 0, *buffers.edgeFore8, canvasRect);
        const auto back = MakeContext<TBlendContext64>(kOpNormal, 65535, Colour64(style.backColor));
        BlendTileRectParallel(&back, *colour64, 0, 0, *buffers.edgeBack8, canvasRect);
        const auto onto = MakeContext<TBlendContext64>(erasing ? kOpErase : modeOp, 65535);
        BlendTileRectParallel(&onto, *target, dx, dy, *colour64, canvasRect);
        // Emptied for the next part or flush, because the edges are painted over whatever the
        // buffer still holds.
        colour64->Clear();
        return;
    }
    case kBrushAir: {
        restore();
        const auto ctx = MakeContext<TBlendContext64>(erasing ? kOpEraseProportional : modeOp, 65535, colour);
        if (coverage16)
            BlendTileRectParallel(&ctx, *target, dx, dy, *coverage16, canvasRect);
        return;
    }
    case kBrushWatercolour:
    case kBrushBitmapWc:
    case kBrushScatterWc: {
        restore();
        const auto ctx = MakeContext<TBlendContext64>(erasing ? kOpEraseProportional : modeOp, 65535);
        if (colour64)
            BlendTileRectParallel(&ctx, *target, dx, dy, *colour64, canvasRect);
        return;
    }
    case kBrushFinger:
    case kBrushMix:
    case kBrushScatterMix: {
        // Has to run before the kOpCopy below, which replaces the layer's pixels with the working
        // copy.
        SnapshotLayer64(canvasRect);
        const auto ctx = MakeContext<TBlendContext64>(kOpCopy, 65535);
        if (colour64)
            BlendTileRectParallel(&ctx, *target, dx, dy, *colour64, canvasRect);
        return;
    }
    default:  // kinds 4, 7, 11, 13, 16, 17 and 18 cannot paint here (BrushKindAllowsDepth)
        return;
    }
}

// ---- 16 bits: the layer mask ----

void CBrush::MergeStroke16(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect)
{
    CImageTile16* target = layer16;
    CImageTile16* backup = backup16;
    if (!target || !backup || rect.w <= 0 || rect.h <= 0)
        return;
    const TRect canvasRect = rect.Translated(layerOffsetX, layerOffsetY);
    const int dx = -layerOffsetX, dy = -layerOffsetY;
    const bool erasing = erase != 0;
    // A mask has a single channel, so the stroke colour is reduced to one inverted grey value. The
    // brush's blend mode and block 0's colour selector are not consulted in this merge.
    const uint16_t value = uint16_t(InvertedGrey16(style.color));
    auto restore = [&] { CopyTilesRect16(*target, *backup, rect); };
    CImageTile16* coverage16 = buffers.blockCoverage16[0];

    switch (RowOf(dabKind, erasing, scriptEngine.mergeMode)) {
    case kRowNone:
    case kRowScriptColour:
        return;
    case kRowPen: {
        restore();
        const auto ctx = MakeContext<TBlendContext16>(erasing ? kOpSubLocked : kOpNormalLocked,
                                                      int(style.opacity * 65535.0), value);
        if (coverage16)
            BlendTileRect(&ctx, *target, dx, dy, *coverage16, canvasRect);
        return;
    }
    case kRowEraser: {
        if (brush.IsEraseThrough()) {
            if (coverage16)
                EraseThroughLayers(brush, canvasRect, *coverage16);
            return;
        }
        restore();
        const auto ctx = MakeContext<TBlendContext16>(kOpSubLocked, 65535, value);
        // The eraser kind left 16-bit coverage in block 0, a script in merge mode 1 left 8-bit
        // coverage. Reading the wrong one would erase nothing or use a buffer this stroke did not
        // fill.
        if (dabKind == kBrushEraser) {
            if (coverage16)
                BlendTileRectParallel(&ctx, *target, dx, dy, *coverage16, canvasRect);
        } else if (buffers.coverage8) {
            BlendTileRectParallel(&ctx, *target, dx, dy, *buffers.coverage8, canvasRect);
        }
        return;
    }
    case kRowKind:
        break;
    }

    switch (dabKind) {
    case kBrushEdge:
    case kBrushEdge2: {
        restore();
        // No scratch picture is needed with one channel: both coverages go straight onto the
        // restored mask, the back one second, so it lies on top where they overlap. Each is
        // optional, and one missing does not stop the other.
        const int op = erasing ? kOpSubLocked : kOpNormalLocked;
        const auto fore = MakeContext<TBlendContext16>(op, 65535, value);
        const auto back = MakeContext<TBlendContext16>(op, 65535, uint16_t(InvertedGrey16(style.backColor)));
        if (buffers.edgeFore8)
            BlendTileRectParallel(&fore, *target, dx, dy, *buffers.edgeFore8, canvasRect);
        if (buffers.edgeBack8)
            BlendTileRectParallel(&back, *target, dx, dy, *buffers.edgeBack8, canvasRect);
        return;
    }
    case kBrushAir: {
        restore();
        // Erasing with the airbrush is painting towards 0 with the same op, not subtracting.
        const auto ctx = MakeContext<TBlendContext16>(kOpNormal, 65535, erasing ? uint16_t(0) : value);
        if (coverage16)
            BlendTileRectParallel(&ctx, *target, dx, dy, *coverage16, canvasRect);
        return;
    }
    default:
        return;
    }
}

// ---- 8 bits ----

void CBrush::MergeStroke8(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect)
{
    CImageTile8* target = layer8;
    CImageTile8* backup = backup8;
    if (!target || !backup || rect.w <= 0 || rect.h <= 0)
        return;
    const TRect canvasRect = rect.Translated(layerOffsetX, layerOffsetY);
    const int dx = -layerOffsetX, dy = -layerOffsetY;
    const bool erasing = erase != 0;
    // The colour as a single inverted grey level, used as the paint value by the kinds below. The
    // unified brush works out its own level for each block.
    const uint8_t density = uint8_t(InvertedGrey(style.color));
    const int opacity8 = int(style.opacity * 255.0);
    auto restore = [&] { CopyTilesRect8(*target, *backup, rect); };
    CImageTile16* coverage16 = buffers.blockCoverage16[0];
    CImageTile8* coverage8 = buffers.coverage8;

    // Handled ahead of the rows: RowOf would answer kRowKind for this kind, and the switch over
    // dabKind has no case for it.
    if (dabKind == kBrushUnified) {
        // The blocks as coverage, one after another (no merge modes on single-channel targets).
        restore();
        // Without a document there are no other layers to reach, so the stroke goes on to the loop
        // and erases from this layer alone.
        if (erasing && brush.uEraseThrough && document) {
            if (coverage16)
                EraseThroughLayers(brush, canvasRect, *coverage16);
            return;
        }
        // Later blocks are composited over the result of earlier ones, so the index sets the
        // stacking order. The restore has to stay outside the loop; inside it, each block would
        // wipe out the one before.
        for (int i = 0; i < CBrushInfo::kBlockCount; ++i) {
            const TUnifiedBrushParams& block = brush.blocks[i];
            if (!block.uEnabled || !buffers.blockCoverage16[i])
                continue;
            const auto ctx = MakeContext<TBlendContext8>(erasing ? kOpSubLocked : kOpNormalLocked,
                                                         brush.OpacityLevel8(),
                                                         uint8_t(InvertedGrey(BlockColour(block, style))));
            BlendTileRectParallel(&ctx, *target, dx, dy, *buffers.blockCoverage16[i], canvasRect);
        }
        return;
    }

    switch (RowOf(dabKind, erasing, scriptEngine.mergeMode)) {
    case kRowNone:
    case kRowScriptColour:
        return;
    case kRowPen: {
        restore();
        const auto ctx = MakeContext<TBlendContext8>(erasing ? kOpSubLocked : kOpNormalLocked, opacity8, density);
        if (coverage8)
            BlendTileRect(&ctx, *target, dx, dy, *coverage8, canvasRect);
        return;
    }
    case kRowEraser: {
        if (brush.IsEraseThrough()) {
            if (coverage16)
                EraseThroughLayers(brush, canvasRect, *coverage16);
            return;
        }
        restore();
        const auto ctx = MakeContext<TBlendContext8>(kOpEraseValuesProportional, 255, density);
        // As on the other formats, the buffer depends on who erases: 16-bit coverage for the
        // eraser kind, 8-bit for a script in merge mode 1.
        if (dabKind == kBrushEraser) {
            if (coverage16)
                BlendTileRectParallel(&ctx, *target, dx, dy, *coverage16, canvasRect);
        } else if (coverage8) {
            BlendTileRectParallel(&ctx, *target, dx, dy, *coverage8, canvasRect);
        }
        return;
    }
    case kRowKind:
        break;
    }

    switch (dabKind) {
    case kBrushDot: {
        restore();
        int op;
        // Antialiasing chooses between graded and threshold ops. protectAlpha is not tested for
        // this format.
        if (style.antialias)
            op = erasing ? kOpSubLocked : kOpNormalLocked;
        else
            op = erasing ? kOpThresholdFade : kOpThresholdPaintLocked;
        const auto ctx = MakeContext<TBlendContext8>(op, opacity8, density);
        if (coverage8)
            BlendTileRectParallel(&ctx, *target, dx, dy, *coverage8, canvasRect);
        return;
    }
    case kBrushEdge:
    case kBrushEdge2: {
        restore();
        const int op = erasing ? kOpSubLocked : kOpNormalLocked;
        const auto fore = MakeContext<TBlendContext8>(op, 255, density);
        const auto back = MakeContext<TBlendContext8>(op, 255, uint8_t(InvertedGrey(style.backColor)));
        if (buffers.edgeFore8)
            BlendTileRectParallel(&fore, *target, dx, dy, *buffers.edgeFore8, canvasRect);
        if (buffers.edgeBack8)
            BlendTileRectParallel(&back, *target, dx, dy, *buffers.edgeBack8, canvasRect);
        return;
    }
    case kBrushAir: {
        restore();
        // Erasing keeps the op and paints density 0 instead.
        const auto ctx = MakeContext<TBlendContext8>(kOpNormalLocked, 255, erasing ? uint8_t(0) : density);
        if (coverage16)
            BlendTileRectParallel(&ctx, *target, dx, dy, *coverage16, canvasRect);
        return;
    }
    case kBrushFinger:
    case kBrushMix:
    case kBrushScatterMix: {
        SnapshotLayer8(canvasRect);
        // For these kinds block 0's 16-bit buffer is the source copied over the layer, in the
        // place the 64-bit colour buffer has on colour layers. The snapshot must precede the copy.
        const auto ctx = MakeContext<TBlendContext8>(kOpCopy, 255);
        if (coverage16)
            BlendTileRectParallel(&ctx, *target, dx, dy, *coverage16, canvasRect);
        return;
    }
    case kBrushBlur:
        // MergeBlur8 writes the whole rectangle from the backup and the blurred copy, so a restore
        // would be wasted work.
        MergeBlurred(brush, rect);
        return;
    case kBrushPattern:
        restore();
        PatternMerge8(brush, rect);
        return;
    case kBrushRoller: {
        restore();
        auto ctx = MakeContext<TBlendContext8>(erasing ? kOpSubLocked : kOpNormalLocked, 255, density);
        if (coverage8)
            target->BltRect(&ctx, rect.x, rect.y, *coverage8, canvasRect.x, canvasRect.y, rect.w, rect.h, nullptr);
        return;
    }
    default:
        return;
    }
}

// ---- 1 bit ----

void CBrush::MergeStroke1(const CBrushInfo& brush, const TStrokeStyle& style, const TRect& rect)
{
    // Script brushes draw into 1-bit layers themselves.
    if (dabKind == kBrushScript)
        return;
    CImageTile1* target = layer1;
    CImageTile1* backup = backup1;
    if (!target || !backup || rect.w <= 0 || rect.h <= 0)
        return;
    const TRect canvasRect = rect.Translated(layerOffsetX, layerOffsetY);
    const int dx = -layerOffsetX, dy = -layerOffsetY;
    const bool erasing = erase != 0;
    // A light main colour acts like the eraser, since a bit can show it only by being cleared. A
    // dark colour sets bits unless the stroke erases.
    const bool clears = erasing || IsLight(style.color);
    auto restore = [&] { CopyTilesRect1(*target, *backup, rect); };
    CImageTile8* coverage8 = buffers.coverage8;
    // Shared by the kinds with 8-bit coverage that need corner positions. A null source paints
    // nothing, which leaves the restored pixels in place.
    auto paint = [&](int op, const CImageTile8* src) {
        auto ctx = MakeContext<TBlendContextBits>(op, 255);
        if (src)
            koru::PaintMasked1(&ctx, *target, rect.x, rect.y, *src, canvasRect.x, canvasRect.y, rect.w, rect.h,
                               nullptr);
    };

    // Switches on dabKind directly: the script kind has already returned, so there is no merge
    // mode to translate into a row.
    switch (dabKind) {
    case kBrushPen: {
        restore();
        // Full opacity throughout this merge; style.opacity is not used for single bits.
        const auto ctx = MakeContext<TBlendContextBits>(clears ? kOpSubLocked : kOpOr, 255);
        if (coverage8)
            BlendTileRect(&ctx, *target, dx, dy, *coverage8, canvasRect);
        return;
    }
    case kBrushEraser: {
        if (brush.IsEraseThrough()) {
            if (buffers.blockCoverage16[0])
                EraseThroughLayers(brush, canvasRect, *buffers.blockCoverage16[0]);
            return;
        }
        restore();
        const auto ctx = MakeContext<TBlendContextBits>(kOpSubLocked, 255);
        if (buffers.blockCoverage16[0])
            BlendTileRectParallel(&ctx, *target, dx, dy, *buffers.blockCoverage16[0], canvasRect);
        return;
    }
    case kBrushDot:
        restore();
        paint(clears ? kOpThresholdFade : kOpThresholdPaintLocked, coverage8);
        return;
    case kBrushEdge:
    case kBrushEdge2:
        restore();
        // Each edge is judged by its own colour, so with a dark main and a light background colour
        // the first call sets bits and the second clears them. The second wins where the two
        // overlap, and for that reason the order matters.
        paint(erasing || IsLight(style.color) ? kOpSubLocked : kOpOr, buffers.edgeFore8);
        paint(erasing || IsLight(style.backColor) ? kOpSubLocked : kOpOr, buffers.edgeBack8);
        return;
    case kBrushPattern:
        restore();
        PatternMerge1(brush, rect);
        return;
    case kBrushRoller:
        restore();
        paint(clears ? kOpSubLocked : kOpOr, coverage8);
        return;
    case kBrushUnified: {
        // The blocks as coverage, one after another; bits set or cleared where coverage reaches half.
        restore();
        if (erasing && brush.uEraseThrough && document) {
            if (buffers.blockCoverage16[0])
                EraseThroughLayers(brush, canvasRect, *buffers.blockCoverage16[0]);
            return;
        }
        for (int i = 0; i < CBrushInfo::kBlockCount; ++i) {
            const TUnifiedBrushParams& block = brush.blocks[i];
            if (!block.uEnabled || !buffers.blockCoverage16[i])
                continue;
            // Decided for each block, so in one stroke a light block can clear bits that an
            // earlier dark block has set.
            const bool clear = erasing || IsLight(BlockColour(block, style));
            const auto ctx = MakeContext<TBlendContextBits>(clear ? kOpSubLocked : kOpOr, 255);
            BlendTileRectParallel(&ctx, *target, dx, dy, *buffers.blockCoverage16[i], canvasRect);
        }
        return;
    }
    default:
        return;
    }
}

// ---- Blur ----

void CBrush::MergeBlurred(const CBrushInfo& brush, const TRect& rect)
{
    // Option 0 is a percentage that moves the blur radius from curR / 600 at 0 to curR / 6 at 100,
    // with a floor of 0.5. For curR = 60 and a value of 50, base is 0.1 and the radius (10 - 0.1)
    // * 0.5 + 0.1 = 5.05. At a value of 0 the 0.1 is raised to 0.5.
    const double r = brush.curR;
    const double s = brush.options.value[0];
    const double base = r * 0.5 / 300.0;
    const double radius = std::max(0.5, (r * 0.5 / 3.0 - base) * s / 100.0 + base);
    if (!buffers.coverage8)
        return;
    CPerfScope perf(kPerfMergeBlur);
    TRect grown = rect;
    // The blur needs pixels from outside rect, or seams would show where separately merged parts
    // meet. The margin is three radii plus two pixels, cut to a whole number: 17 for a radius of
    // 5.05.
    const int margin = int(radius * 3.0 + 2.0);
    grown.Inflate(margin, margin);
    // One body for both formats: the tile type is taken from the backup, and the matching blur
    // function is passed in. It returns false when the blurred copy could not be made, and the
    // caller then skips the merge and leaves the layer as it is.
    auto blurInto = [&](auto& backup, auto& blurred, auto blur) {
        using TTiled = std::remove_reference_t<decltype(backup)>;
        TTiled temp;
        if (!temp.Resize(backup.Width(), backup.Height()))
            return false;
        // Clipped to the layer, since the margin can reach past its edges.
        const TRect area = TRect::Intersected(grown, TRect(0, 0, backup.Width(), backup.Height()));
        temp.CopyTilesInRect(backup, area);
        TFilterArea filter;
        filter.Init();
        filter.bounds = area;
        // The source is the pre-stroke copy, not the layer, so repeated flushes do not blur pixels
        // that are already blurred. It runs on temp because the backup must stay intact for later
        // flushes and for the mix below.
        blur(filter, temp, radius);
        // The blurred copy is read at the same coordinates as the backup, so the two must agree in
        // size.
        if (blurred.Width() != backup.Width() || blurred.Height() != backup.Height())
            return false;
        // The margin has served as input to the blur; the mix reads nothing beyond rect.
        blurred.CopyTilesInRect(temp, rect);
        return true;
    };
    // Blur exists for the 32- and 8-bit targets; with another format, or a missing layer, backup
    // or blur buffer, nothing is drawn.
    if (targetFormat == kTargetBits32 && layer32 && backup32 && buffers.blur32) {
        if (blurInto(*backup32, *buffers.blur32, GaussBlur32))
            MergeBlur32(rect, *layer32, *buffers.blur32, *backup32, *buffers.coverage8);
    } else if (targetFormat == kTargetBits8 && layer8 && backup8 && buffers.blur8) {
        if (blurInto(*backup8, *buffers.blur8, GaussBlur8))
            MergeBlur8(rect, *layer8, *buffers.blur8, *backup8, *buffers.coverage8);
    }
}

// Mixes the pre-stroke pixel with its blurred version by the stroke's coverage and writes the
// result for each pixel of rect. At coverage 0 an opaque or partly transparent pixel comes out as
// it was, so this also undoes the previous flush. rect must lie in layer coordinates; only the
// coverage is read with the layer's offset added.
void CBrush::MergeBlur32(const TRect& rect, CImageTile32& target, const CImageTile32& blurred,
                         const CImageTile32& backup, const CImageTile8& coverage)
{
    for (int y = rect.y; y < rect.Bottom(); ++y) {
        for (int x = rect.x; x < rect.Right(); ++x) {
            uint8_t c = 0;
            coverage.GetPixel(&c, x + layerOffsetX, y + layerOffsetY);
            uint32_t d = 0, e = 0;
            backup.GetPixel(&d, x, y);
            blurred.GetPixel(&e, x, y);
            const uint32_t da = d >> 24;
            uint32_t out;
            // A fully transparent pixel has no colour worth mixing, so the blurred colour is taken
            // whole and the alpha alone carries the coverage. With backup 0, blurred 0x80FF0000
            // and coverage 128, the result is full red at alpha 64, where mixing the colour too
            // would have darkened it.
            if (da == 0) {
                out = e & 0x00FFFFFFu;
            } else {
                out = 0;
                // The shifts 0, 8 and 16 cover the three colour bytes; the alpha in the top byte
                // is worked out separately below.
                for (int sh = 0; sh < 24; sh += 8)
                    out |= Mix8((d >> sh) & 0xFF, (e >> sh) & 0xFF, c) << sh;
            }
            // With protectAlpha the blur may change colours but not the layer's shape, so a
            // transparent pixel stays at alpha 0 whatever colour it was given above.
            const uint32_t a = protectAlpha ? da : Mix8(da, e >> 24, c);
            target.SetPixel(x, y, out | (a << 24));
        }
    }
}

// The single-channel form of the same mix, with no alpha to treat apart. Coverage 0 gives back the
// pre-stroke value and 255 the blurred one, so the previous contents of target do not matter.
void CBrush::MergeBlur8(const TRect& rect, CImageTile8& target, const CImageTile8& blurred, const CImageTile8& backup,
                        const CImageTile8& coverage)
{
    for (int y = rect.y; y < rect.Bottom(); ++y) {
        for (int x = rect.x; x < rect.Right(); ++x) {
            uint8_t c = 0, d = 0, e = 0;
            coverage.GetPixel(&c, x + layerOffsetX, y + layerOffsetY);
            backup.GetPixel(&d, x, y);
            blurred.GetPixel(&e, x, y);
            target.SetPixel(x, y, uint8_t(Mix8(d, e, c)));
        }
    }
}
