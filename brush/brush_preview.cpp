/*
 * Shows what a brush looks like by running CBrush over a made-up S curve in a temporary document.
 * RenderBrushPreviewStroke is the core: it sizes the result, seeds the random generator, builds
 * the points, has DrawPreviewStroke draw them and puts curR back. PreviewStrokeToImage and
 * PreviewToCleanImage bring the resulting tiles into a target image, and PreviewBrushIcon and
 * PreviewStrokeLayer call them with an altered copy of the brush. PreviewBrushIcon loads tip
 * images itself; the other entries draw with whatever images the brush already points at.
 * PaintTipList stands apart and draws a single tip without a stroke.
 */
#include "brush/brush_preview.h"
#include "core/util/numeric.h"

#include <algorithm>
#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/base/stroke_list.h"
#include "brush/base/stroke_style.h"
#include "brush/base/tip_image.h"
#include "brush/brush_engine.h"
#include "brush/brush_images.h"
#include "brush/dab_support.h"
#include "core/raster/disc_plain.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/image.h"
#include "core/image/dirty_grid.h"
#include "core/tile/tiled_blit.h"
#include "core/util/display_scale.h"
#include "core/util/random.h"
#include "canvas/base/style_colors.h"
#include "document/document.h"
#include "document/layer.h"
#include "tools/base/bezier_path.h"

namespace {


}  // namespace

// For a 200 x 100 target the swing is min(50, 25) = 25 and x runs from 10 to 190. The curve starts
// at y 50, reaches 25 at point 16 and 75 at point 48. Pressure is 0 at both ends, about 0.71 at
// point 16 and 1 at point 32.
void BuildPreviewStrokePoints(int width, int height, CBrushInfo& brush, CStrokeList& list)
{
    list.brush = &brush;
    // This changes the caller's brush, so a caller that needs the old radius has to save it first,
    // as RenderBrushPreviewStroke does.
    brush.curR = std::min(brush.curR, height * 0.5);
    const double swing = std::min(width / 4, height / 4);
    for (int i = 0; i <= 64; ++i) {
        const double t = i / 64.0;
        TStrokePoint p((0.05 + 0.9 * t) * width, (height / 2) - std::sin(2.0 * kPi * t) * swing,
                       std::sin((1.0 - std::abs(i - 32) / 32.0) * kPi / 2.0));
        // Speed climbs evenly from 0 to 1 along the curve, so a brush controlled by speed shows
        // its whole range in one stroke.
        p.speed = t;
        list.Add(p);
    }
    if (brush.pressurePreset.enabled)
        list.Correct(brush.pressurePreset);
}

// Each later step paints over the earlier ones: the checkerboards replace the grey of an erasing
// brush, and the stripes replace both. Brushes that move or mix existing colour need such
// contrast, since on an empty layer their stroke would hardly show.
void PreviewBackground(const CBrushInfo& brush, koru::CImage32& image)
{
    image.Fill(0);
    if (BrushErases(brush))
        image.Fill(0xFFB0B0B0u);
    switch (brush.kind) {
    case kBrushBlur:
    case kBrushFinger:
    case kBrushMix:
    case kBrushScatterMix:
        image.FillCheckerboard(0xFFFFFFFFu, 0xFF404040u, 2 * ScaleByDpiStep(4));  // period: two cells
        break;
    case kBrushLiquify:
        image.FillCheckerboard(0xFFFFFFFFu, 0xFFA0A0A0u, 2 * ScaleByDpiStep(4) * 8);
        break;
    default:
        break;
    }
    const int mix = brush.BlockAt(0).uStrokeMix;
    if (brush.IsUnified() && brush.uDest == kDestLayer && (mix == kMixWatercolour || mix == kMixSmudge)) {
        for (int y = 0; y < image.Height(); ++y) {
            uint32_t* row = image.RowAddress(y);
            // Bit 1 of x gives stripes two pixels wide: columns 0 and 1 are grey, 2 and 3 white, 4
            // and 5 grey again.
            for (int x = 0; x < image.Width(); ++x)
                row[x] = (x & 2) ? 0xFFFFFFFFu : 0xFF808080u;
        }
    }
}

// The canvas size is taken from result, so the caller has to size it beforehand. The early returns
// leave its pixels as they were; otherwise they are replaced by the whole layer, background
// included.
std::string DrawPreviewStroke(CBrushInfo& brush, const CStrokeList& list, koru::CImageTile32& result,
                              std::vector<std::string>* log)
{
    if (log)
        log->clear();
    const int w = result.Width(), h = result.Height();
    if (w <= 0 || h <= 0 || list.Count() == 0)
        return std::string();
    // The private environment: tool record, paint context, ruler and view options, a one-layer document and
    // an engine bound to its buffers.
    TDocumentContext context;
    // The order of these locals matters: the document refers to the context and the engine to
    // both, and C++ destroys them in reverse, so the engine goes first.
    CDocument doc(context);
    doc.InitSingleLayer(w, h, kLayer32bpp);
    CLayer* layer = doc.GetLayer(0);
    if (!layer)
        return std::string();
    koru::CImage32 picture(w, h);
    PreviewBackground(brush, picture);
    layer->GetTiles32().CopyFromImage32(picture);
    // The backup starts equal to the layer, so the engine has the picture as it was before the
    // stroke.
    doc.GetBackup32().CopyFromImage32(picture);
    context.paintContext.SetCurrentBrush(&brush);

    CBrush engine;
    engine.SetStrokeTarget32(&doc, &layer->GetTiles32(), &doc.GetBackup32(), nullptr, &doc.GetStrokeBuffers());
    engine.SetCanvasInfo(w, h, 150, 0.0, 1.0);
    engine.SetRuler(&context.snapRuler);
    engine.SetDabKind(brush.kind);
    engine.MarkStrokeStart();
    // Set before the first dab and cleared after the last script call, so the script sees the flag
    // during the whole stroke.
    engine.ScriptEngineState().preview = true;

    TStrokeStyle style;
    style.color = PreviewForeColor();
    style.backColor = PreviewBackColor();
    style.antialias = 1;
    style.pressureGamma = 1.0;
    style.radius = brush.curR;
    style.opacity = brush.alpha;
    if (brush.IsEdgeKind()) {  // edge brushes preview in the light colours in either style
        style.color = 0xFF000000u;
        style.backColor = 0xFFFFFFFFu;
    }
    // Here block 0's colour source is turned into the style. A unified brush needs none of this,
    // because CBrush::BeginStroke picks a colour for each block. Coming after the edge branch, a
    // fixed colour also wins over the black set there.
    if (!brush.IsUnified()) {
        const TUnifiedBrushParams& block = brush.BlockAt(0);
        if (block.uStrokeColor == kColorTransparent) {
            style.erase = 1;
            engine.SetErase(true);
        } else if (block.uStrokeColor == kColorSpec) {
            style.color = block.uStrokeColorSpec;
        }
    }

    TRect rect;
    CDirtyGrid grid(w, h, 128);
    engine.DrawStroke(list, style, 0, list.Count() - 1, rect, grid);
    std::string error;
    // The closing script call comes after the stroke and gets its last point. Error text and debug
    // lines are fetched after that call, so they cover it too, and before CloseScripts ends the
    // scripts.
    if (brush.IsScript()) {
        const TStrokePoint last = list.LastPoint();
        engine.CallScriptLast(list, style, last.x, last.y, last.pressure);
        error = engine.LastScriptError();
        if (log && engine.ScriptSlotCount() > 0)
            *log = engine.GetScriptSlot(0).debugLines;
    }
    engine.ScriptEngineState().preview = false;
    engine.CloseScripts();
    result.CopyFrom(layer->GetTiles32());
    return error;
}

std::string RenderBrushPreviewStroke(CBrushInfo* brush, const koru::CImage32& target, koru::CImageTile32& result,
                                     uint32_t seed, std::vector<std::string>* log)
{
    if (log)
        log->clear();
    const int w = target.Width(), h = target.Height();
    if (!brush || w <= 0 || h <= 0)
        return std::string();
    if (result.Width() != w || result.Height() != h) {
        if (!result.Resize(w, h))
            return std::string();
    } else {
        result.Clear();
    }
    // Seeding right before the stroke makes the jitter and texture offsets drawn in
    // CBrush::BeginStroke repeat for the same seed, so a redraw does not change the picture.
    SeedRandom(seed);
    const double savedRadius = brush->curR;
    CStrokeList list;
    BuildPreviewStrokePoints(w, h, *brush, list);
    std::string error = DrawPreviewStroke(*brush, list, result, log);
    brush->curR = savedRadius;
    return error;
}

std::string PreviewStrokeToImage(CBrushInfo& brush, koru::CImage32& target, uint32_t seed,
                                 std::vector<std::string>* log)
{
    koru::CImageTile32 result;
    std::string error = RenderBrushPreviewStroke(&brush, target, result, seed, log);
    // When the render could not size its result, the widths differ and the backdrop is drawn
    // without a stroke.
    if (target.Width() > 0 && target.Height() > 0)
        PreviewBackdrop(brush, target, result.Width() == target.Width() ? &result : nullptr);
    return error;
}

std::string PreviewToCleanImage(CBrushInfo& brush, koru::CImage32& target, uint32_t seed)
{
    koru::CImageTile32 result;
    std::string error = RenderBrushPreviewStroke(&brush, target, result, seed);
    // Until here the target has served for its size alone. It is cleared even when the render
    // failed, so no old picture remains.
    target.Fill(0);
    if (result.Width() == target.Width() && result.Height() == target.Height() && target.Width() > 0) {
        TBlendContext32 ctx;
        ctx.Init(28);
        koru::BltRectTileToImage(&ctx, target, 0, 0, result, 0, 0, result.Width(), result.Height());
    }
    return error;
}

// After loading, the copy's blocks point into images, so that object must stay alive until the
// stroke is drawn. A script's error text is dropped.
void PreviewBrushIcon(const CBrushInfo& brush, koru::CImage32& target, uint32_t seed)
{
    CBrushInfo copy(brush);
    TBrushImages images;
    LoadBrushTextures(images, copy);
    PreviewToCleanImage(copy, target, seed);
}

std::string PreviewStrokeLayer(const CBrushInfo& brush, int blockIndex, koru::CImage32& target, uint32_t seed)
{
    if (blockIndex < 0 || blockIndex >= CBrushInfo::kBlockCount)
        return std::string();
    CBrushInfo copy(brush);
    // The chosen block keeps its own uEnabled, so a layer that is switched off is not switched on
    // for its preview. Its merge mode is reset because there is no other layer left to merge with.
    for (int b = 0; b < CBrushInfo::kBlockCount; ++b) {
        copy.BlockAt(b).uMerge = kMergeNormal;
        if (b != blockIndex)
            copy.BlockAt(b).uEnabled = false;
    }
    copy.alpha = 1.0;
    return PreviewStrokeToImage(copy, target, seed);
}

void PreviewColourSwatch(const CBrushInfo& brush, koru::CImage32& image, int block)
{
    if (brush.IsUnified() || block < 0 || block >= CBrushInfo::kBlockCount)
        return;
    const TUnifiedBrushParams& b = brush.BlockAt(block);
    // At a display scale of 1 the swatch is a 14 pixel square at (4, 4). Colour sources other than
    // the two below leave the image unchanged.
    const int c = ScaleByDpiCeil(4.0), side = ScaleByDpiCeil(14.0);
    if (b.uStrokeColor == kColorTransparent)
        image.FillCheckerboardRect(c, c, side, side, 0xFFFFFFFFu, 0xFFC0C0C0u, std::max(2, side / 2), c, c);
    else if (b.uStrokeColor == kColorSpec)
        image.BlendRect(c, c, side, side, b.uStrokeColorSpec, 255);
}

// The cell is not cleared, so the tip is drawn over whatever the target holds.
void PaintTipList(const CBrushInfo& brush, koru::CImage32& target, int block, int tipIndex, uint32_t colour)
{
    if (block < 0 || block >= CBrushInfo::kBlockCount || target.Width() <= 0 || target.Height() <= 0)
        return;
    const TUnifiedBrushParams& b = brush.BlockAt(block);
    if (tipIndex < 0 || tipIndex >= int(b.tips.size()))
        return;
    const TBrushTip& tip = b.tips[size_t(tipIndex)];
    const int cellW = target.Width(), cellH = target.Height();
    // The size is limited by the cell's width and then halved. In a 64 pixel cell a FullRadius of
    // 30 gives r 15 and a disc of radius 12; a FullRadius of 200 gives r 32 and a disc of radius
    // 25.6.
    const double r = std::min(brush.FullRadius(block), double(cellW)) * 0.5;
    const double cx = cellW / 2.0, cy = cellH / 2.0;
    switch (tip.uType) {
    case kTipCircle: {
        TDabParams32 params;
        params.colour = colour;
        params.opacity = 255;
        TDisc disc;
        disc.x = cx;
        disc.y = cy;
        disc.radius = 0.8 * r;
        DrawDiscAA32(params, target, disc);
        break;
    }
    case kTipBmp: {
        const TTipImage* image = b.tipImages ? b.tipImages->Slot(tipIndex) : nullptr;
        if (!image || image->Width() <= 0)
            return;
        int level = 0;
        // Takes the first level that fits the cell both ways, starting at level 0. kLevelCount is
        // itself a valid index, so only a level beyond it means that none fits, and then nothing
        // is drawn.
        while (level <= TTipImage::kLevelCount &&
               (image->maskLevels[level]->Width() > cellW || image->maskLevels[level]->Height() > cellH))
            ++level;
        if (level > TTipImage::kLevelCount)
            return;
        const koru::CImage8& mask = *image->maskLevels[level];
        koru::CImageTile8 tiled;
        if (!tiled.CopyFromImage(mask))
            return;
        TBlendContext32 ctx;
        ctx.Init(kOpNormal);
        ctx.colour = colour;
        koru::BltRectTileToImage(&ctx, target, (cellW - mask.Width()) / 2, (cellH - mask.Height()) / 2, tiled, 0, 0,
                                 mask.Width(), mask.Height());
        break;
    }
    case kTipPath: {
        if (!tip.path.parsed)
            return;
        // The fitting changes the path, so it is done on a copy and the tip keeps its own outline.
        CBezierPath path = tip.path.outline;
        path.FitCentred(cx, cy, 2.0 * r, 2.0 * r);
        FillBezierPath32(target, path, tip.path.rule, colour, 255, true);
        break;
    }
    default:
        break;
    }
}
