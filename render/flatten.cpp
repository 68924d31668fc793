#include "render/flatten.h"

#include <algorithm>
#include <cmath>

#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"
#include "core/blend/blend_mode.h"
#include "core/image/image.h"
#include "core/tile/tiled_blit.h"
#include "core/util/parallel_for.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer_mask.h"
#include "render/compositor.h"
#include "render/pass_through_clip.h"
#include "tools/base/selection.h"

TPreviewLevel PreviewLevelForScale(double scale)
{
    TPreviewLevel out;
    if (scale > 0.5) {
        out.level = 0;
        out.residual = scale;
        return out;
    }
    double half = 0.5;  // 0.5^k
    for (int k = 1; k <= 9; ++k) {
        if (scale > half * 0.5) {
            out.level = k;
            out.residual = scale / half;
            return out;
        }
        half *= 0.5;
    }
    return out;
}

namespace {

int ScaledFloor(double v, double scale) { return int(std::floor(v * scale)); }

// The image of a layer's own kind at the level, drawn at (x, y) through ctx.
void DrawLayerAtLevel(const CLayer& l, TBlendContext32& ctx, koru::CImage32& dst, int x, int y, int level,
                      const koru::TMaskList* masks)
{
    if (masks && masks->empty())
        masks = nullptr;
    auto blit = [&](const auto* src) {
        if (src)
            koru::BltRectTileToImage(&ctx, dst, x, y, *src, 0, 0, src->Width(), src->Height(), masks);
    };
    if (l.HasEdgeEffect() || l.UsesImage32() || l.GetKind() == kLayerVector) {
        blit(l.GetImage32Level(level));
        return;
    }
    switch (l.GetKind()) {
    case kLayer64bpp:
        blit(l.GetImage64Level(level));
        break;
    case kLayer8bpp:
        blit(level == 0 ? &l.GetTiles8() : l.GetPyramid8().GetLevel(level));
        break;
    case kLayer1bpp:
        if (level == 0)
            blit(&l.GetTiles1());
        else
            blit(l.GetPyramid1().GetLevel(level));
        break;
    default:
        break;
    }
}

void DrawFramesAtLevel(const CLayer& l, TBlendContext32& ctx, koru::CImage32& dst, int y, int level)
{
    const CComicFrameList& frames = l.GetFrameList();
    if (!frames.HasFrames())
        return;
    const koru::CImageTile32* image = level == 0 ? &frames.GetImage() : frames.GetPyramid().GetLevel(level);
    if (image)
        koru::BltRectTileToImage(&ctx, dst, 0, y, *image, 0, 0, image->Width(), image->Height());
}

const koru::CImageTile16* MaskLevel(const CLayerMask& mask, int level)
{
    return level == 0 ? &mask.GetImage() : mask.GetPyramid().GetLevel(level);
}

// The entry of a mask for a source whose pixel (0, 0) lies at (originX, originY) of the level.
void PushMaskAtLevel(koru::TMaskList& masks, const CLayer& owner, int originX, int originY, int level,
                     double scale)
{
    const CLayerMask& m = *owner.GetMask();
    if (const koru::CImageTile16* image = MaskLevel(m, level))
        masks.push_back(
            {image, originX - ScaledFloor(m.GetOffsetX(), scale), originY - ScaledFloor(m.GetOffsetY(), scale)});
}

// Plain, clipped, mask and base contexts of a layer: class c draws through ctx[c].
struct TContexts {
    TBlendContext32 ctx[4];

    TContexts(const CLayer& l, int opacity, int jobSlot)
    {
        const int ops[4] = {l.GetBlendOp(), l.GetBlendOpAlphaLocked(),
                            l.GetMaskingType() == 1 ? kOpEraseOutside : kOpErase, kOpNormal};
        for (int c = 0; c < 4; ++c) {
            ctx[c].Init(ops[c]);
            ctx[c].slot = jobSlot;
            ctx[c].opacity = uint8_t(opacity);
            ctx[c].colour = c == 2 ? 0xFF000000u : l.GetColor();
        }
    }
};

// A folder or group buffer made ready for a walk: the destination's size, all 0.
void PrepareBuffer(koru::CImage32& buffer, const koru::CImage32& like)
{
    buffer.Resize(like.Width(), like.Height());
    buffer.Fill(0);
}

// What the blits of one walk drew into the buffers, by layer index: each folder's own buffer and each group
// base's buffer (outside it a prepared buffer is 0).
struct TDrawnRects {
    std::vector<TRect> folder, group;

    explicit TDrawnRects(int count) : folder(size_t(count)), group(size_t(count)) {}
    // Where a layer of class cls draws: its compose folder's buffer (none for the destination) or its group's.
    TRect* For(int cls, int composeFolder, int groupBase)
    {
        if (cls != 0)
            return groupBase >= 0 ? &group[size_t(groupBase)] : nullptr;
        return composeFolder >= 0 ? &folder[size_t(composeFolder)] : nullptr;
    }
};

void Grow(TRect* rect, const TRect& by)
{
    if (rect)
        rect->Unite(by);
}

// The part of a buffer a flush reads: what was drawn when the op leaves the destination alone on an empty
// source, else all of it.
TRect FlushRect(const koru::CImage32& buffer, int op, const TRect& drawn)
{
    const TRect whole(0, 0, buffer.Width(), buffer.Height());
    return OpSkipsEmptySource(op) ? TRect::Intersected(drawn, whole) : whole;
}

void FlattenBlendBuffer(koru::CImage32& dst, TBlendContext32& ctx, const koru::CImage32& buffer, const TRect& drawn)
{
    const TRect r = FlushRect(buffer, ctx.op, drawn);
    if (!r.IsEmpty())
        dst.BltRect(&ctx, r.x, r.y, buffer, r.x, r.y, r.w, r.h);
}

// Where layer l's pixel (0, 0) lies at scale: its offset, its text's offset and, when asked, its pending move.
void LayerOrigin(const CLayer& l, double scale, bool withMove, int& x, int& y)
{
    double ox = double(l.GetOffsetX()), oy = double(l.GetOffsetY());
    if (withMove) {
        ox += l.GetMoveDeltaX();
        oy += l.GetMoveDeltaY();
    }
    if (l.IsText()) {
        ox += l.GetText().GetTextOffsetX();
        oy += l.GetText().GetTextOffsetY();
    }
    x = ScaledFloor(ox, scale);
    y = ScaledFloor(oy, scale);
}

// The group buffer of base layer i made ready for its members.
void PrepareGroup(CLayer& base, int i, koru::CImage32& group, const koru::CImage32& destination, TDrawnRects& drawn,
                  int jobSlot)
{
    PrepareBuffer(group, destination);
    drawn.group[size_t(i)] = TRect();
    base.SetGroupBufferStale(false, jobSlot);
}

// The buffer a layer of compose folder composeFolder draws into (the destination for -1), prepared on its first
// use in the walk; null when the folder has none.
koru::CImage32* ComposeDestination(CDocument& doc, int composeFolder, koru::CImage32& destination, TDrawnRects& drawn,
                                   int jobSlot)
{
    if (composeFolder < 0)
        return &destination;
    CLayer& folder = *doc.GetLayer(composeFolder);
    koru::CImage32* dest = folder.GetFolderBuffer(jobSlot);
    if (dest && folder.IsFolderBufferStale(jobSlot)) {
        PrepareBuffer(*dest, destination);
        drawn.folder[size_t(composeFolder)] = TRect();
        folder.SetFolderBufferStale(false, jobSlot);
    }
    return dest;
}

// The pass-through steps of the walk into dest: a base's group buffer emptied, its own buffer a copy of dest.
struct TFlattenPassThrough {
    const koru::CImage32& dest;
    const koru::CImage32& destination;
    TDrawnRects& drawn;
    int jobSlot;

    void operator()(CLayer& folder, int b) const
    {
        if (koru::CImage32* group = folder.GetGroupBuffer(jobSlot))
            PrepareGroup(folder, b, *group, destination, drawn, jobSlot);
    }
    void operator()(CLayer& folder) const
    {
        if (koru::CImage32* backdrop = folder.GetFolderBuffer(jobSlot))
            KeepPassThroughBackdrop(*backdrop, dest);
    }
};

// The group buffer of the pass-through base a layer's class-0 pixels also go into (its coverage), the bases
// from there out started; null for none.
koru::CImage32* FlattenPassThroughCover(CDocument& doc, const std::vector<TCompositeLayerPlan>& plans, int passBase,
                                 const koru::CImage32& dest, const koru::CImage32& destination, TDrawnRects& drawn,
                                 int jobSlot)
{
    const TFlattenPassThrough steps{dest, destination, drawn, jobSlot};
    const int nearest = StartPassThroughChain(doc, plans, passBase, jobSlot, steps, steps);
    return nearest >= 0 ? doc.GetLayer(nearest)->GetGroupBuffer(jobSlot) : nullptr;
}

// Pass-through base i before its clipped layers: its group buffer takes what the folder adds over dest's backdrop.
void ResolveFlattenPassThrough(CLayer& l, int i, koru::CImage32& group, const koru::CImage32& dest,
                               const koru::CImage32& destination, TDrawnRects& drawn,
                               TPassThroughBases<koru::CImage32>& bases, int jobSlot)
{
    const TFlattenPassThrough steps{dest, destination, drawn, jobSlot};
    StartPassThroughFolder(l, i, jobSlot, steps, steps);
    ResolvePassThroughFolder(bases, i, &group, static_cast<const koru::CImage32*>(l.GetFolderBuffer(jobSlot)), &dest,
                             drawn.group[size_t(i)]);
}

// The group ending at a layer with this plan blended once into dest with its base's op (a resolved pass-through
// base over its backdrop), and into cover when the layer adds to a pass-through base's coverage.
void FlushGroup(CDocument& doc, const TCompositeLayerPlan& plan, int composeFolder, koru::CImage32& group,
                koru::CImage32& dest, koru::CImage32* cover, TDrawnRects& drawn,
                TPassThroughBases<koru::CImage32>& bases, int jobSlot)
{
    CLayer& base = *doc.GetLayer(plan.groupEnd);
    TBlendContext32 flush;
    flush.InitOpForSlot(base.GetBlendOp(), jobSlot);
    TRect changed;
    if (FlushPassThroughFolder(bases, plan.groupEnd, dest, static_cast<const koru::CImage32*>(base.GetFolderBuffer(jobSlot)),
                               group, flush, changed)) {
        Grow(drawn.For(0, composeFolder, -1), changed);
    } else {
        FlattenBlendBuffer(dest, flush, group, drawn.group[size_t(plan.groupBase)]);
        Grow(drawn.For(0, composeFolder, -1), flush.dirty);
    }
    if (cover) {
        TBlendContext32 coverage;
        coverage.InitOpForSlot(base.GetBlendOp(), jobSlot);
        FlattenBlendBuffer(*cover, coverage, group, drawn.group[size_t(plan.groupBase)]);
        Grow(&drawn.group[size_t(plan.passThroughBase)], coverage.dirty);
    }
}

// A folder's own mask lowers its buffer before the flush, in place: the buffer is prepared again before its
// next use.
void MaskFlattenedFolder(const CLayer& l, koru::CImage32& buffer, int op, const TRect& own, int level, double scale,
                      int yOffset)
{
    if (!l.IsMaskEnabled())
        return;
    const CLayerMask& m = *l.GetMask();
    const TRect r = FlushRect(buffer, op, own);
    if (const koru::CImageTile16* image = MaskLevel(m, level)) {
        const koru::TMaskList list{
            {image, -ScaledFloor(m.GetOffsetX(), scale), -(yOffset + ScaledFloor(m.GetOffsetY(), scale))}};
        for (int y = r.y; y < r.y + r.h; ++y)
            koru::blit_rows::ApplyMasks<koru::blit_rows::TMaskAlpha>(list, buffer.RowAddress(y), r.x, y, r.w);
    }
}

void DrawSelectionTint(CCanvasView& view, CDocument& doc, koru::CImage32& dst, int level, int yOffset, int jobSlot)
{
    const CSelection* selection = doc.GetCurrentSelection();
    const CViewOptions* options = view.GetViewOptions();
    if (!selection || !options || level < 0 || !selection->GetMask().IsNotEmpty())
        return;
    const bool pen = options->selectionPen;
    const bool highlight = (options->selectionDisplayMode == 2 || options->selectionDisplayMode == 3) && !pen;
    if (!highlight && !pen)
        return;
    TBlendContext32 ctx;
    ctx.InitOpForSlot(kOpNormal, jobSlot);  // the mask's row buffer of this task's slot
    options->SetupSelectionTint(ctx, highlight, pen);
    const koru::CImageTile8* mask = level == 0 ? &selection->GetMask() : selection->GetPyramid().GetLevel(level);
    if (mask)
        koru::BltRectTile8ToImage32(&ctx, dst, 0, yOffset, *mask, 0, 0, mask->Width(), mask->Height(), nullptr);
}

bool IsTransparent(const CDocument& doc) { return doc.IsCheckerBg(); }

// A transparent document's picture flattened onto the background; a background without alpha keeps the
// picture's straight alpha, for a caller that shows it over the checkerboard itself.
void FlattenTransparentOnto(koru::CImage32& destination, bool transparent, uint32_t background)
{
    if (transparent && (background >> 24) != 0)
        destination.FlattenOntoColor(background);
}

}  // namespace

void FlattenDocument(CCanvasView& view, koru::CImage32& destination, double scale, uint32_t background,
                     bool selectionTint, int jobSlot, int yOffset)
{
    CDocument* docPtr = view.GetDocument();
    const TPreviewLevel lv = PreviewLevelForScale(scale);
    if (!docPtr) {
        destination.Fill(background);
        return;
    }
    CDocument& doc = *docPtr;
    const bool transparent = IsTransparent(doc);
    destination.Fill(transparent ? 0u : background);
    if (jobSlot < -1 || jobSlot >= kMaxParallelThreads)
        return;
    doc.MarkLayerBuffersStale(jobSlot);

    if (lv.level >= 0 && lv.residual == 1.0) {
        std::vector<TCompositeLayerPlan> plans;
        PlanCompositeLayers(doc, -1, plans);
        const CAnimation* animation = doc.GetAnimation();
        const bool frames = animation && animation->IsEnabled();
        koru::TMaskList masks;
        const int count = doc.GetLayerCount();
        TDrawnRects drawn(count);
        TPassThroughBases<koru::CImage32> passBases;
        for (int i = 0; i < count; ++i) {
            CLayer& l = *doc.GetLayer(i);
            const TCompositeLayerPlan& plan = plans[size_t(i)];
            if (plan.skip)
                continue;
            CLayer* base = plan.groupBase >= 0 ? doc.GetLayer(plan.groupBase) : nullptr;
            koru::CImage32* group = base ? base->GetGroupBuffer(jobSlot) : nullptr;
            const bool member = l.IsGroupMember();
            if (member && !group)
                continue;
            koru::CImage32* dest = ComposeDestination(doc, plan.composeFolder, destination, drawn, jobSlot);
            if (!dest)
                continue;
            koru::CImage32* cover =
                FlattenPassThroughCover(doc, plans, plan.passThroughBase, *dest, destination, drawn, jobSlot);
            if (!member && plan.isBase && group) {
                if (plan.isPassThroughBase)
                    ResolveFlattenPassThrough(l, i, *group, *dest, destination, drawn, passBases, jobSlot);
                else if (l.IsGroupBufferStale(jobSlot))
                    PrepareGroup(l, i, *group, destination, drawn, jobSlot);
            }
            bool shown = plan.visible;
            if (frames)
                shown = shown && animation->IsFrameShown(plan.frame);
            const int cls = plan.isBase ? 3 : (l.IsMasking() && member) ? 2 : member ? 1 : 0;
            int lx = 0, ly = 0;
            LayerOrigin(l, scale, false, lx, ly);
            TContexts contexts(l, plan.opacity, jobSlot);
            koru::CImage32* classDest = cls == 0 ? dest : group;
            if (classDest && shown) {
                masks.clear();
                for (const CLayer* folder : plan.maskFolders)
                    PushMaskAtLevel(masks, *folder, lx, ly, lv.level, scale);
                if (l.IsMaskEnabled() && !l.IsFolder())
                    PushMaskAtLevel(masks, l, lx, ly, lv.level, scale);
                koru::CImage32* buffer =
                    l.IsFolder() && !l.IsFolderBufferStale(jobSlot) ? l.GetFolderBuffer(jobSlot) : nullptr;
                const TRect& own = drawn.folder[size_t(i)];
                if (buffer)
                    MaskFlattenedFolder(l, *buffer, contexts.ctx[cls].op, own, lv.level, scale, yOffset);
                // Class-0 pixels also go into the pass-through base's coverage.
                koru::CImage32* const dsts[2] = {classDest, cls == 0 ? cover : nullptr};
                for (int k = 0; k < 2; ++k) {
                    if (!dsts[k])
                        continue;
                    TBlendContext32 ctx = contexts.ctx[cls];
                    DrawLayerAtLevel(l, ctx, *dsts[k], lx, ly + yOffset, lv.level, &masks);
                    DrawFramesAtLevel(l, ctx, *dsts[k], yOffset, lv.level);
                    if (buffer)
                        FlattenBlendBuffer(*dsts[k], ctx, *buffer, own);
                    Grow(k == 0 ? drawn.For(cls, plan.composeFolder, plan.groupBase)
                                : &drawn.group[size_t(plan.passThroughBase)],
                         ctx.dirty);
                }
            }
            if (plan.groupEnd != -1 && group)
                FlushGroup(doc, plan, plan.composeFolder, *group, *dest, cover, drawn, passBases, jobSlot);
        }
    }

    FlattenTransparentOnto(destination, transparent, background);
    if (selectionTint)
        DrawSelectionTint(view, doc, destination, lv.level, yOffset, jobSlot);
}

void FlattenDocumentSerial(CCanvasView& view, koru::CImage32& destination, double scale, uint32_t background)
{
    FlattenDocument(view, destination, scale, background, false, -1, 0);
}

void FlattenStripTask(void* param)
{
    auto* p = static_cast<koru::TParallelFuncParam*>(param);
    auto* strip = static_cast<TFlattenStrip*>(p->task);
    FlattenDocument(*strip->view, *strip->image, strip->scale, strip->background, strip->selectionTint, p->slot,
                    strip->yOffset);
}

void RunFlattenTasks(std::vector<TFlattenStrip*>& strips)
{
    std::vector<void*> list(strips.begin(), strips.end());
    CParallelRunner runner(&FlattenStripTask);
    runner.Run(list);
}

void FlattenDocumentParallel(CCanvasView& view, koru::CImage32& destination, double scale, uint32_t background,
                             bool selectionTint)
{
    const int width = destination.Width(), height = destination.Height();
    if (width <= 0 || height <= 0)
        return;
    const int n = std::max(1, GetMaxThreadCount());
    const int hs = (height + n - 1) / n;
    std::vector<koru::CImage32> images(static_cast<size_t>(n));
    std::vector<TFlattenStrip> records(static_cast<size_t>(n));
    std::vector<TFlattenStrip*> strips;
    for (int i = 0; i < n && i * hs < height; ++i) {
        if (!images[size_t(i)].Resize(width, hs))
            return;
        TFlattenStrip& r = records[size_t(i)];
        r.view = &view;
        r.image = &images[size_t(i)];
        r.scale = scale;
        r.background = background;
        r.selectionTint = selectionTint;
        r.yOffset = -i * hs;
        strips.push_back(&r);
    }
    RunFlattenTasks(strips);
    for (size_t i = 0; i < strips.size(); ++i)
        destination.CopyImage(0, int(i) * hs, images[i]);
}

double ChoosePreviewScale(const CCanvasView& view, int w, int h)
{
    const double W = view.GetCanvasWidth(), H = view.GetCanvasHeight();
    double e = 1.0;
    // At most 0.5^30: a canvas never needs more halvings than that to fit one pixel.
    for (int k = 0; k < 30 && (W * e > w || H * e > h); ++k)
        e *= 0.5;
    return std::min(1.0, 2.0 * e);
}

namespace {

// Up from layer i to the target folder (folder mode): the nearest folder that is not pass-through at or below
// the target, or -1 for the preview itself; the pass-through folders passed on the way, the target excepted,
// hide and fade. Folders above the target play no part.
int ComposeFolderWithin(const CDocument& doc, int i, int targetIndex, bool& shown, int& opacity)
{
    const CLayer* target = doc.GetLayer(targetIndex);
    const int count = doc.GetLayerCount();
    int parentId = doc.GetLayer(i)->GetParentId();
    for (int step = 0; parentId != -1 && step < count; ++step) {
        int index = -1;
        for (int k = 0; k < count; ++k) {
            if (doc.GetLayer(k)->GetId() == parentId) {
                index = k;
                break;
            }
        }
        if (index < 0)
            return -1;
        const CLayer& folder = *doc.GetLayer(index);
        if (!folder.IsPassThrough())
            return index;
        if (&folder == target)
            return -1;
        if (!folder.IsVisible())
            shown = false;
        opacity = folder.GetOpacity() * opacity / 255;
        parentId = folder.GetParentId();
    }
    return -1;
}

}  // namespace

void RenderLayerPreviewAtScale(CCanvasView& view, koru::CImage32& destination, int index, double scale,
                               uint32_t background)
{
    CDocument* docPtr = view.GetDocument();
    if (!docPtr) {
        destination.Fill(background);
        return;
    }
    CDocument& doc = *docPtr;
    const TPreviewLevel lv = PreviewLevelForScale(scale);
    const bool transparent = IsTransparent(doc);
    destination.Fill(transparent ? 0u : background);
    doc.MarkLayerBuffersStale(-1);

    CLayer* target = doc.GetLayer(index);
    const bool drawLayers = target && lv.level >= 0 && lv.residual == 1.0;
    const CAnimation* animation = doc.GetAnimation();
    const bool frames = animation && animation->IsEnabled();

    if (drawLayers && !target->IsFolder()) {
        // Single mode: the layer alone, at class 0, faded by the pass-through folders around it.
        bool shown = true;
        int opacity = target->GetOpacity();
        doc.FindComposeFolder(index, shown, opacity, index);
        shown = true;  // a hidden folder around the layer does not hide its preview
        if (frames)
            shown = animation->IsLayerInShownFrame(index);
        if (shown) {
            TContexts contexts(*target, opacity, -1);
            int x = 0, y = 0;
            LayerOrigin(*target, scale, true, x, y);
            DrawLayerAtLevel(*target, contexts.ctx[0], destination, x, y, lv.level, nullptr);
            DrawFramesAtLevel(*target, contexts.ctx[0], destination, 0, lv.level);
        }
    } else if (drawLayers) {
        // Folder mode: the folder's contents into its buffer (or straight onto the preview when it is
        // pass-through), then the folder onto the preview.
        std::vector<TCompositeLayerPlan> plans;
        PlanCompositeLayers(doc, target->GetId(), plans);
        const int targetId = target->GetId();
        TDrawnRects drawn(doc.GetLayerCount());
        TPassThroughBases<koru::CImage32> passBases;
        for (int i = 0; i <= index; ++i) {
            CLayer& l = *doc.GetLayer(i);
            const TCompositeLayerPlan& plan = plans[size_t(i)];
            const bool isTarget = i == index;
            if (plan.skip || (!isTarget && !doc.IsInFolder(i, targetId)))
                continue;
            bool shown = isTarget || l.IsVisible();
            int opacity = l.GetOpacity();
            const int composeFolder = isTarget ? -1 : ComposeFolderWithin(doc, i, index, shown, opacity);
            const bool member = !isTarget && l.IsGroupMember();
            CLayer* base = !isTarget && plan.groupBase >= 0 ? doc.GetLayer(plan.groupBase) : nullptr;
            koru::CImage32* group = base ? base->GetGroupBuffer(-1) : nullptr;
            if (member && !group)
                continue;
            koru::CImage32* dest = ComposeDestination(doc, composeFolder, destination, drawn, -1);
            if (!dest)
                continue;
            const int passBase = isTarget ? -1 : plan.passThroughBase;
            koru::CImage32* cover = FlattenPassThroughCover(doc, plans, passBase, *dest, destination, drawn, -1);
            const bool isBase = !isTarget && !member && plan.isBase && group;
            if (isBase && plan.isPassThroughBase)
                ResolveFlattenPassThrough(l, i, *group, *dest, destination, drawn, passBases, -1);
            else if (isBase && l.IsGroupBufferStale(-1))
                PrepareGroup(l, i, *group, destination, drawn, -1);
            if (frames)
                shown = shown && animation->IsLayerInShownFrame(i);
            const int cls = isTarget ? 0 : isBase ? 3 : (l.IsMasking() && member) ? 2 : member ? 1 : 0;
            TContexts contexts(l, opacity, -1);
            koru::CImage32* classDest = cls == 0 ? dest : group;
            if (classDest && shown) {
                int x = 0, y = 0;
                LayerOrigin(l, scale, true, x, y);
                koru::CImage32* buffer = l.IsFolder() && !l.IsFolderBufferStale(-1) ? l.GetFolderBuffer(-1) : nullptr;
                // Class-0 pixels also go into the pass-through base's coverage.
                koru::CImage32* const dsts[2] = {classDest, cls == 0 ? cover : nullptr};
                for (int k = 0; k < 2; ++k) {
                    if (!dsts[k])
                        continue;
                    TBlendContext32 ctx = contexts.ctx[cls];
                    DrawLayerAtLevel(l, ctx, *dsts[k], x, y, lv.level, nullptr);
                    DrawFramesAtLevel(l, ctx, *dsts[k], 0, lv.level);
                    if (buffer)
                        FlattenBlendBuffer(*dsts[k], ctx, *buffer, drawn.folder[size_t(i)]);
                    Grow(k == 0 ? drawn.For(cls, composeFolder, plan.groupBase) : &drawn.group[size_t(passBase)],
                         ctx.dirty);
                }
            }
            if (!isTarget && plan.groupEnd != -1 && group)
                FlushGroup(doc, plan, composeFolder, *group, *dest, isTarget ? nullptr : cover, drawn, passBases, -1);
        }
    }
    FlattenTransparentOnto(destination, transparent, background);
}
