/*
 * Builds one screen tile of the document view at a given pyramid level and scale. RenderTile has
 * ComposeViewTile lay down the background, onion skins, layers, colour management, checker and
 * selection tint, then paints the surround past the canvas edges. ComposeLayersAtLevel walks the
 * layers from index 0 up, sending their pixels to the tile, a folder's buffer or a clipping
 * group's buffer, and flushes a folder at its own index and a group at its topmost member. Those
 * buffers live in the layers and are picked by jobSlot, so tiles rendered at the same time need
 * different slots. PrepareMeshQuads has to run first for the level, as the transform previews read
 * the lists it fills.
 */
#include "render/view_compositor.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"
#include "core/blend/blend_mode.h"
#include "core/span/span8.h"
#include "core/tile/tiled_blit.h"
#include "core/util/parallel_for.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "filters/base/filter_preview.h"
#include "fileio/base/color_manager.h"
#include "render/compositor.h"
#include "render/pass_through_clip.h"
#include "render/view_transform_source.h"
#include "tools/base/selection.h"

using koru::CImage16;
using koru::CImage32;
using koru::CImageTile16;
using koru::CImageTile32;
using koru::TMaskList;

namespace {

// The tile pixel of canvas coordinate o.
int Place(double o, int origin, double scale)
{
    // Floor rather than a plain cast, so positions left of or above the tile round the same way as
    // those inside it: o = 10, origin = 13, scale = 0.5 gives -1.5 and so -2, where a cast would
    // give -1.
    return int(std::floor((o - origin) * scale));
}

// The walk's source of a layer's pixels.
enum ESource { kSourceNone = 0, kSourceBits = 1, kSource8 = 2, kSource32 = 4, kSource64 = 5 };

// Picks which image DrawLayerSource reads. The order of the tests matters: invisibility wins over
// everything, and an edge effect forces the 32-bit image whatever the layer's kind.
ESource SourceOf(const CLayer& l, bool visible, bool keepHalftone)
{
    if (!visible)
        return kSourceNone;
    if (l.HasEdgeEffect())
        return kSource32;
    switch (l.GetKind()) {
    case kLayer32bpp:
    case kLayerVector:
    case kLayerText:
    case kLayerPen: return kSource32;
    case kLayer64bpp: return kSource64;
    // A halftoned 8-bit layer is drawn from its bits, except when keepHalftone is false (a filter
    // or transform preview is active); then its 8-bit pixels are used.
    case kLayer8bpp: return l.GetHalftoneType() != 0 && keepHalftone ? kSourceBits : kSource8;
    case kLayer1bpp: return kSourceBits;
    // Other kinds add nothing at this step; folder buffers and comic frames are drawn by later
    // steps of the walk.
    default: return kSourceNone;
    }
}

// The target's pixels outside covered through the context as a coverage of 0 (outside a moved selection).
void PaintUncovered(const TBlendContext32& ctx, CImage32& target, const TRect& covered)
{
    const int w = target.Width(), h = target.Height();
    const TRect in = TRect::Intersected(covered, TRect(0, 0, w, h));
    // False when covered misses the target entirely; every row is then painted over its full
    // width.
    const bool any = in.w > 0 && in.h > 0;
    const TSpanFunc8To32 span = GetSpanFunc8To32(&ctx);
    if (!span || w <= 0)
        return;
    // One row of zero coverage serves each span, as no span is longer than the target's width.
    const std::vector<uint8_t> zeros(size_t(w), 0);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = target.PixelAddress(0, y);
        if (!row)
            return;
        if (!any || y < in.y || y >= in.y + in.h) {
            span(&ctx, row, zeros.data(), w);
            continue;
        }
        // The strips left and right of the covered part: with w = 128 and in spanning x = 20, w =
        // 50, these are pixels 0 to 19 and 70 to 127.
        if (in.x > 0)
            span(&ctx, row, zeros.data(), in.x);
        if (in.x + in.w < w)
            span(&ctx, row + in.x + in.w, zeros.data(), w - in.x - in.w);
    }
}

// A mask's level image, or the filter preview's copy while the owner edits its mask.
const CImageTile16* ViewCompositorMaskLevel(const CLayer& owner, int level, const TFilterPreviewEntry* entry)
{
    bool pixels = false, mask = false;
    owner.GetEditTargets(pixels, mask);
    // The preview's copy counts only while the mask is one of the owner's edit targets. Otherwise
    // the pyramid's level is used, and the result is null for an owner without a mask, which
    // callers have to test.
    if (entry && mask && entry->mask16)
        return entry->mask16.get();
    const CLayerMask* m = owner.GetMask();
    return m ? m->GetPyramid().GetLevel(level) : nullptr;
}

// Blits the full extent of src with its top left at (x, y), which may be negative or past dst. An
// empty mask list is passed on as null, the same as having no masks.
template <class TTiled>
void BlitWhole(TBlendContext32& ctx, CImage32& dst, int x, int y, const TTiled& src, const TMaskList* masks)
{
    if (src.Width() <= 0 || src.Height() <= 0)
        return;
    koru::BltRectTileToImage(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height(),
                             masks && !masks->empty() ? masks : nullptr);
}

// The layer's image of the source kind at the level (or the filter preview's copy) at (x, y) through masks.
void DrawLayerSource(const CLayer& l, ESource source, const TFilterPreviewEntry* sub, int level, TBlendContext32& ctx,
                     CImage32& dst, int x, int y, const TMaskList& masks)
{
    switch (source) {
    case kSource32:
        // A preview copy replaces the pyramid level when there is one. If neither exists nothing
        // is drawn; the other kinds below follow the same rule.
        if (const CImageTile32* img = sub && sub->image32 ? sub->image32.get() : l.GetImage32Level(level))
            BlitWhole(ctx, dst, x, y, *img, &masks);
        break;
    case kSource64:
        if (const koru::CImageTile64* img = sub && sub->image64 ? sub->image64.get() : l.GetImage64Level(level))
            BlitWhole(ctx, dst, x, y, *img, &masks);
        break;
    case kSource8:
        if (const koru::CImageTile8* img = sub && sub->image8 ? sub->image8.get() : l.GetPyramid8().GetLevel(level))
            BlitWhole(ctx, dst, x, y, *img, &masks);
        break;
    case kSourceBits:
        // Level 0 the bits; above, their 8-bit reduction as coverage.
        if (level == 0) {
            BlitWhole(ctx, dst, x, y, sub && sub->image1 ? *sub->image1 : l.GetTiles1(), &masks);
        } else if (const koru::CImageTile8* img =
                       sub && sub->image8 ? sub->image8.get() : l.GetPyramid1().GetLevel(level)) {
            BlitWhole(ctx, dst, x, y, *img, &masks);
        }
        break;
    default: break;
    }
}

// The four contexts of a layer, by class: plain, clip, mask, base.
struct TViewContexts {
    TBlendContext32 ctx[4];

    // Array positions match the class numbers the walk assigns: 0 plain, 1 clipped member, 2
    // masking member, 3 group base.
    TViewContexts(const CLayer& l, int opacity, bool stencilPaints, int jobSlot)
    {
        // A masking layer of type 1 keeps what lies inside it by erasing outside, other types
        // erase where they have pixels. While a transform is active the current type 1 layer is
        // painted normally instead, so it shows as pixels.
        const int maskOp = l.GetMaskingType() == 1 ? (stencilPaints ? kOpNormal : kOpEraseOutside) : kOpErase;
        // A base goes into its group buffer with the normal op, because its real blend op is
        // applied once to the whole group at the flush. Using it here as well would apply it
        // twice.
        const int ops[4] = {l.GetBlendOp(), l.GetBlendOpAlphaLocked(), maskOp, kOpNormal};
        for (int c = 0; c < 4; ++c) {
            ctx[c].InitOpForSlot(ops[c], jobSlot);
            // Clamped before narrowing to a byte; 300 would otherwise wrap to 44.
            ctx[c].opacity = uint8_t(std::clamp(opacity, 0, 255));
            ctx[c].colour = c == 2 ? 0xFF000000u : l.GetColor();
        }
    }
};

// Where a layer of a class draws, and the group rectangle it grows.
struct TDraw {
    CImage32* dest = nullptr;   // the tile or the compose folder's buffer
    CImage32* group = nullptr;  // the group base's buffer
    TRect* groupRect = nullptr;
    // The group buffer of the pass-through base whose coverage the layer's class-0 pixels also go into.
    CImage32* cover = nullptr;
    TRect* coverRect = nullptr;

    // Null for classes 1 to 3 when there is no group buffer, and Draw then skips that blit.
    CImage32* For(int cls) const { return cls == 0 ? dest : group; }
    void Drew(int cls, const TBlendContext32& ctx) const
    {
        // Grows the group rectangle by the area the blit recorded in ctx.dirty, so it must be
        // given the context the blit used. The flush copies no more than this rectangle.
        if (cls != 0 && groupRect)
            groupRect->Unite(ctx.dirty);
    }
    // A blit of a class onto its destination, then of class 0 again into the cover buffer.
    template <class F>
    void Draw(int cls, const TBlendContext32& ctx, F&& blit) const
    {
        // Works on copies because the caller's context is reused for the layer's pixels, preview,
        // frames and folder buffer. Each blit thus starts from the same state, and the dirty area
        // of one target doesn't leak into the other's rectangle.
        TBlendContext32 c = ctx;
        if (CImage32* d = For(cls)) {
            blit(*d, c);
            Drew(cls, c);
        }
        if (cls == 0 && cover) {
            TBlendContext32 again = ctx;
            blit(*cover, again);
            if (coverRect)
                coverRect->Unite(again.dirty);
        }
    }
};

// A group buffer on its first use in a walk: the tile's size, empty.
void PrepareGroupBuffer(CLayer& base, int width, int height, int jobSlot)
{
    // Clearing the stale flag is what stops the group from being emptied again by later layers of
    // the same walk. The rectangle is reset with the pixels, since it describes what has been
    // drawn into them.
    if (CImage32* group = base.GetGroupBuffer(jobSlot)) {
        group->Resize(width, height);
        group->Fill(0u);
        base.SetGroupBufferStale(false, jobSlot);
    }
    if (TRect* r = base.GetGroupRect(jobSlot))
        *r = TRect();
}

// The pass-through steps of a tile's walk: a base's group buffer emptied at the tile's size, its own buffer a
// copy of dest, which its members draw over.
struct TViewPassThrough {
    // A reference, so the object must not outlive the buffer it was made from; the walk builds one
    // right before each use.
    const CImage32& dest;
    int width;
    int height;
    int jobSlot;

    // The same object is handed over as both callbacks of the chain and folder starters, and the
    // number of arguments selects the step: two empties the group buffer, one copies the backdrop.
    void operator()(CLayer& folder, int) const { PrepareGroupBuffer(folder, width, height, jobSlot); }
    void operator()(CLayer& folder) const
    {
        // The copy has to be taken before the member draws, as it records what lay beneath the
        // folder. ResolvePassThroughFolder later needs that to tell the folder's own contribution
        // from the backdrop.
        if (CImage32* backdrop = folder.GetFolderBuffer(jobSlot))
            KeepPassThroughBackdrop(*backdrop, dest);
    }
};

// A plain 16-bit image as a tiled one (the warped mask of a preview).
void CopyPlainToTiled(const CImage16& src, CImageTile16& dst)
{
    if (!dst.Resize(src.Width(), src.Height()))
        return;
    for (int y = 0; y < src.Height(); ++y)
        if (const uint16_t* row = src.RowAddress(y))
            dst.SetRow(row, 0, y, src.Width());
}

const CViewOptions& DefaultOptions()
{
    // A function static, so the returned reference stays valid for callers, and its first
    // construction is thread-safe when several tiles ask at once.
    static const CViewOptions options;
    return options;
}

}  // namespace

CDocument* CViewCompositor::Document() const
{
    // Null without a view, so callers test the result before use.
    return m_view ? m_view->GetDocument() : nullptr;
}

const CViewOptions& CViewCompositor::GetOptions() const
{
    // The view's own options win, then the document's, then the shared defaults. The result is a
    // reference that is valid even with no view at all.
    if (m_view) {
        if (const CViewOptions* o = m_view->GetViewOptions())
            return *o;
        if (const CDocument* d = m_view->GetDocument())
            if (const CViewOptions* o = d->GetViewOptions())
                return *o;
    }
    return DefaultOptions();
}

void CViewCompositor::PrepareMeshQuads(int level)
{
    // Fills m_quads for one level, or empties it so that no lists of an earlier transform remain.
    // The tile jobs share this member, so it must not be refilled while tiles are being rendered.
    const CDocument* doc = Document();
    if (m_transform && doc)
        m_transform->Prepare(*doc, level, m_quads);
    else
        m_quads = TPreviewQuadLists();
}

void CViewCompositor::RenderTile(CImage32& target, const TRect& rect, int level, double scale, int jobSlot)
{
    // The surround goes on last, so it covers layer pixels and selection tint that spill past the
    // canvas, and it isn't run through the colour manager.
    ComposeViewTile(target, rect, level, scale, jobSlot);
    PaintOutsideCanvas(target, rect, scale);
}

void CViewCompositor::PaintOutsideCanvas(CImage32& target, const TRect& rect, double scale) const
{
    const CDocument* doc = Document();
    if (!doc)
        return;
    const uint32_t surround = GetOptions().surroundColor;
    // The first tile pixel past the edge, counted from the tile that holds rect's left or top edge.
    auto first = [scale](int size, int origin) {
        // Both values are in scaled view pixels: e is the canvas edge, t the start of the
        // 128-pixel tile holding origin. Size 1000, scale 0.5, origin 768 gives e = 500 and t =
        // 384, so the surround starts at pixel 116. The clamp turns an edge beyond the tile into
        // 128, which leaves nothing to fill, and an edge before it into 0.
        const int64_t e = int64_t(size * scale);
        const int64_t t = 128 * int64_t(std::floor(std::floor(origin * scale) / 128.0));
        return int(std::clamp<int64_t>(e - t, 0, 128));
    };
    if (rect.x + rect.w > doc->GetWidth()) {
        const int x0 = first(doc->GetWidth(), rect.x);
        target.FillRect(x0, 0, 128, 128, surround);
    }
    if (rect.y + rect.h > doc->GetHeight()) {
        const int y0 = first(doc->GetHeight(), rect.y);
        target.FillRect(0, y0, 128, 128, surround);
    }
}

void CViewCompositor::ComposeViewTile(CImage32& target, const TRect& rect, int level, double scale, int jobSlot)
{
    CDocument* doc = Document();
    if (!doc)
        return;
    const CViewOptions& options = GetOptions();
    // With a checker background the layers are composed on transparent pixels, and the checker is
    // put beneath them afterwards by FlattenOnChecker.
    target.Fill(doc->IsCheckerBg() ? 0u : doc->GetBgColor());
    ComposeLayersAtLevel(target, rect, level, scale, jobSlot);
    // Runs before the checker and the selection tint, so neither of them is colour converted.
    if (CColorManager* cm = doc->GetColorManager())
        cm->ApplyToImage(target);

    // The canvas origin in tile pixels, which lets the checker pattern continue from tile to tile:
    // rect.x = 256 at scale 0.5 gives -128.
    const int ox = int(std::floor(-rect.x * scale)), oy = int(std::floor(-rect.y * scale));
    if (doc->IsCheckerBg())
        options.FlattenOnChecker(target, TRect(0, 0, target.Width(), target.Height()), doc->IsCheckerDark(), ox, oy);

    const CSelection* selection = doc->GetCurrentSelection();
    if (!selection || !selection->GetMask().IsNotEmpty())
        return;
    // The pen display takes precedence: tinting outside the selection needs display mode 2 or 3
    // and the pen off. With neither, the selection leaves the tile unchanged.
    const bool pen = options.selectionPen;
    const bool tintOutside = (options.selectionDisplayMode == 2 || options.selectionDisplayMode == 3) && !pen;
    if (!pen && !tintOutside)
        return;
    const koru::CImageTile8* levelImage = selection->GetPyramid().GetLevel(level);
    if (!levelImage)
        return;
    // A transform keeps the tint, where the selection will be when it ends.
    const TPointD shift = m_transform && m_transform->IsActive() ? m_transform->SelectionOffset() : TPointD();
    TBlendContext32 ctx;
    options.SetupSelectionTint(ctx, tintOutside, pen);
    ctx.slot = jobSlot;
    // Where the whole level image lands in the tile, with the transform's shift added in canvas
    // units before scaling.
    const TRect placed(int(std::floor((shift.x - rect.x) * scale)), int(std::floor((shift.y - rect.y) * scale)),
                       levelImage->Width(), levelImage->Height());
    BlitWhole(ctx, target, placed.x, placed.y, *levelImage, nullptr);
    // A shifted image no longer lies over the canvas as before, so the tile pixels it leaves bare
    // are run through the same context with coverage 0. Without this the tint would stop at the
    // image's edge.
    if (shift.x != 0.0 || shift.y != 0.0)
        PaintUncovered(ctx, target, placed);
}

void CViewCompositor::DrawOnionSkins(CImage32& target, const TRect& rect, int level, double scale, int jobSlot)
{
    // Called before any layer is drawn, so both onion skins end up beneath the artwork. They are
    // placed from the canvas origin and take their colour from the options, the next frame's over
    // the previous one's.
    const CDocument* doc = Document();
    const CAnimation* animation = doc ? doc->GetAnimation() : nullptr;
    if (!animation || !animation->IsEnabled() || !animation->IsShowNextPrev())
        return;
    const CViewOptions& options = GetOptions();
    TBlendContext32 ctx;
    ctx.InitOpForSlot(kOpNormal, jobSlot);
    ctx.opacity = uint8_t(std::clamp(options.onionOpacity, 0, 255));
    const int cur = doc->GetCurrentLayerIndex();
    const int x = int(std::floor(-rect.x * scale)), y = int(std::floor(-rect.y * scale));
    ctx.colour = options.onionPreviousColor;
    if (animation->ShowsPreviousOnion(cur))
        if (const koru::CImageTile8* image = animation->GetPrevOnion().GetLevel(level))
            BlitWhole(ctx, target, x, y, *image, nullptr);
    ctx.colour = options.onionNextColor;
    if (animation->ShowsNextOnion(cur))
        if (const koru::CImageTile8* image = animation->GetNextOnion().GetLevel(level))
            BlitWhole(ctx, target, x, y, *image, nullptr);
}

// The layer walk. Each layer gets its plan, a class from 0 to 3 and a destination, then draws its
// pixels, transform preview, comic frames and folder buffer in that order, before any pass-through
// resolve and group flush.
void CViewCompositor::ComposeLayersAtLevel(CImage32& target, const TRect& rect, int level, double scale,
                                           int jobSlot)
{
    CDocument* doc = Document();
    if (!doc)
        return;
    DrawOnionSkins(target, rect, level, scale, jobSlot);
    // -1 is a valid slot here. For slots out of range the onion skins are still drawn but the
    // layers are not.
    if (jobSlot < -1 || jobSlot >= kMaxParallelThreads)
        return;
    // Must come before the walk: the stale flags are how the first layer to use a folder or group
    // buffer knows to empty it. Otherwise pixels of the previous tile would show through.
    doc->MarkLayerBuffersStale(jobSlot);

    const int count = doc->GetLayerCount();
    std::vector<TCompositeLayerPlan> plans;
    PlanCompositeLayers(*doc, -1, plans);
    // The plans name mask folders by pointer, while the filter preview and the selection tests
    // work by index.
    std::unordered_map<const CLayer*, int> indexOf;
    for (int i = 0; i < count; ++i)
        indexOf[doc->GetLayer(i)] = i;

    const int current = doc->GetCurrentLayerIndex();
    const CLayer* currentLayer = doc->GetCurrentLayer();
    const CAnimation* animation = doc->GetAnimation();
    const bool frames = animation && animation->IsEnabled();
    const bool showActiveOnly = doc->IsShowActiveOnly();
    const bool transformActive = m_transform && m_transform->IsActive();
    const bool filterActive = m_filterPreview && m_filterPreview->IsActive();
    const bool keepHalftone = !filterActive && !transformActive;
    const int width = target.Width(), height = target.Height();
    auto filterEntry = [&](int index) -> const TFilterPreviewEntry* {
        return filterActive ? m_filterPreview->EntryAt(m_filterPreview->FindLayer(index)) : nullptr;
    };
    // A layer inside a selected folder is left out even when it is selected itself.
    auto isTransformed = [&](int index) {
        return transformActive && doc->GetLayers().IsSelected(index) && !doc->IsInSelectedFolder(index);
    };
    // The current layer's pending move, for the masks of the folders it moves along.
    bool currentPixels = false, currentMask = false;
    if (currentLayer)
        currentLayer->GetEditTargets(currentPixels, currentMask);

    TMaskList listA, listB;
    // Carries the result of ResolvePassThroughFolder from the base's index to the group's last
    // member, where FlushPassThroughFolder uses it.
    TPassThroughBases<CImage32> passBases;  // resolved, until their group's end
    for (int i = 0; i < count; ++i) {
        CLayer& l = *doc->GetLayer(i);
        const TCompositeLayerPlan& plan = plans[size_t(i)];
        if (plan.skip)
            continue;
        bool P = false, M = false;
        l.GetEditTargets(P, M);
        const bool maskOnly = M && !P;
        const bool isCurrent = i == current;

        // Group base, destination.
        TDraw draw;
        draw.dest = &target;
        CLayer* base = plan.groupBase >= 0 ? doc->GetLayer(plan.groupBase) : nullptr;
        if (base) {
            draw.group = base->GetGroupBuffer(jobSlot);
            draw.groupRect = base->GetGroupRect(jobSlot);
        }
        // A group member without a group buffer has nowhere to draw and is dropped.
        if (l.IsGroupMember() && !draw.group)
            continue;
        if (plan.composeFolder >= 0) {
            CLayer& folder = *doc->GetLayer(plan.composeFolder);
            draw.dest = folder.GetFolderBuffer(jobSlot);
            // The first child to reach the folder's buffer sizes and clears it; later children
            // draw over what is there.
            if (draw.dest && folder.IsFolderBufferStale(jobSlot)) {
                draw.dest->Resize(width, height);
                draw.dest->Fill(0u);
                folder.SetFolderBufferStale(false, jobSlot);
            }
        }
        // Hidden layers stay in the walk rather than being skipped, because one may still have to
        // prepare buffers or flush its group as the topmost member.
        bool visible = plan.visible;
        if (frames && !animation->IsFrameShown(plan.frame))
            visible = false;
        // The pass-through bases this layer adds to, from the nearest out, started on their first member; the
        // nearest one's group buffer takes its class-0 pixels as coverage.
        const int passBase = showActiveOnly || !draw.dest ? -1 : plan.passThroughBase;
        if (passBase >= 0) {
            const TViewPassThrough steps{*draw.dest, width, height, jobSlot};
            StartPassThroughChain(*doc, plans, passBase, jobSlot, steps, steps);
        }
        if (passBase >= 0) {
            CLayer& folder = *doc->GetLayer(passBase);
            draw.cover = folder.GetGroupBuffer(jobSlot);
            draw.coverRect = folder.GetGroupRect(jobSlot);
        }
        // A pass-through base draws what it draws itself (the preview of its transform) as its members do.
        const bool passResolve = plan.isBase && plan.isPassThroughBase && !showActiveOnly && draw.dest;
        if (passResolve) {
            const TViewPassThrough steps{*draw.dest, width, height, jobSlot};
            StartPassThroughFolder(l, i, jobSlot, steps, steps);
            // Class 0 is forced for this folder further down, so its own pixels go to dest and,
            // through cover, into its own group buffer as well.
            draw.cover = draw.group;
            draw.coverRect = draw.groupRect;
        } else if (plan.isBase && l.IsGroupBufferStale(jobSlot)) {
            PrepareGroupBuffer(l, width, height, jobSlot);
        }
        TViewContexts contexts(l, plan.opacity, transformActive && isCurrent, jobSlot);

        // Positions and placements.
        int ox = l.GetOffsetX(), oy = l.GetOffsetY();
        if (l.IsText()) {
            ox += l.GetText().GetTextOffsetX();
            oy += l.GetText().GetTextOffsetY();
        }
        // A pending move shifts the pixels only if they are an edit target, and the mask below
        // only if it is one. Moving just one of them therefore leaves the other in place.
        if (P && !l.IsVector()) {
            ox += l.GetMoveDeltaX();
            oy += l.GetMoveDeltaY();
        }
        int mx = 0, my = 0;
        if (l.IsMaskEnabled()) {
            mx = l.GetMask()->GetOffsetX();
            my = l.GetMask()->GetOffsetY();
            if (M && !l.IsVector()) {
                mx += l.GetMoveDeltaX();
                my += l.GetMoveDeltaY();
            }
        }
        // Each position is floored on its own, and mask offsets are then differences of these
        // whole numbers, so masks and pixels stay aligned on the tile's pixel grid.
        const int dx = Place(ox, rect.x, scale), dy = Place(oy, rect.y, scale);
        const int mdx = Place(mx, rect.x, scale), mdy = Place(my, rect.y, scale);

        // A masking layer counts as class 2 only inside a group; outside one it is class 0 and
        // draws as plain pixels.
        int cls = plan.isBase ? 3 : (l.IsMasking() && l.IsGroupMember()) ? 2 : l.IsGroupMember() ? 1 : 0;
        // Showing just the active layer bypasses the groups, so a clipped layer appears unclipped
        // on dest.
        if (showActiveOnly || passResolve)
            cls = 0;
        const bool drawFlag = showActiveOnly ? isCurrent : true;
        const TFilterPreviewEntry* entry = filterEntry(i);
        const bool transformed = isTransformed(i);
        const bool maskOnlyTransformed = maskOnly && transformed;

        // List A: the pass-through folders' masks, then the layer's own.
        listA.clear();
        listB.clear();
        for (const CLayer* folder : plan.maskFolders) {
            const auto it = indexOf.find(folder);
            const int fi = it == indexOf.end() ? -1 : it->second;
            const CImageTile16* image = ViewCompositorMaskLevel(*folder, level, filterEntry(fi));
            if (!image)
                continue;
            bool fp = false, fm = false;
            folder->GetEditTargets(fp, fm);
            int fx = folder->GetMask()->GetOffsetX(), fy = folder->GetMask()->GetOffsetY();
            // Moves a folder's mask along with the current folder's pending move. If the current
            // folder's own mask is an edit target, just that mask takes the shift and those of
            // other selected folders stay.
            if (currentLayer && currentLayer->IsFolder() && fm && fi >= 0 && doc->IsSelectedOrInSelectedFolder(fi) &&
                (!currentMask || folder == currentLayer)) {
                fx += currentLayer->GetMoveDeltaX();
                fy += currentLayer->GetMoveDeltaY();
            }
            const int fdx = Place(fx, rect.x, scale), fdy = Place(fy, rect.y, scale);
            // List A counts from the layer image's top left, list B from the tile's. With the
            // layer at 30 and the mask at 10, image pixel 0 is tile pixel 30 and reads mask pixel
            // 20, so A holds 20; B holds -10.
            listA.push_back({image, dx - fdx, dy - fdy});
            listB.push_back({image, -fdx, -fdy});
        }
        const CImageTile16* ownMask = l.IsMaskEnabled() ? ViewCompositorMaskLevel(l, level, entry) : nullptr;
        // A folder's own mask is left out because the folder flush applies it to the buffer. A
        // mask being transformed alone is left out too, and is shown in grey after the walk.
        if (ownMask && !maskOnlyTransformed && !l.IsFolder())
            listA.push_back({ownMask, dx - mdx, dy - mdy});

        // The layer's pixels.
        CImage32* dst = draw.For(cls);
        const ESource source = SourceOf(l, visible, keepHalftone);
        if (drawFlag && dst && source != kSourceNone) {
            // The preview entry is passed only if the pixels are an edit target; a filter working
            // on the mask alone leaves the layer's own image in use.
            draw.Draw(cls, contexts.ctx[cls], [&](CImage32& into, TBlendContext32& ctx) {
                DrawLayerSource(l, source, P ? entry : nullptr, level, ctx, into, dx, dy, listA);
            });
        }

        // The transform preview, whatever the flags say.
        if (transformed && m_transform) {
            // listB keeps a pointer to this image, so it has to live until the preview is drawn
            // below. The list is cleared for the next layer before it is read again.
            koru::CImageTile16 warpedMask;
            if (l.IsMaskEnabled()) {
                if (P && M) {
                    CImage16 plain;
                    if (plain.Resize(width, height)) {
                        plain.Fill(0);
                        if (m_transform->RenderMask(i, level, int(interpolationMode), rect, m_quads, plain)) {
                            CopyPlainToTiled(plain, warpedMask);
                            listB.push_back({&warpedMask, dx - mdx, dy - mdy});
                        }
                    }
                } else if (ownMask) {
                    // The mask isn't transformed along with the pixels, so it stays at its own
                    // place on the tile.
                    listB.push_back({ownMask, -mdx, -mdy});
                }
            }
            if (P && dst) {
                // RenderPixels fills a tile-sized image, so it is drawn at (0, 0) with list B's
                // tile-based offsets instead of the layer's position.
                CImageTile32 scratch;
                if (scratch.Resize(width, height) &&
                    m_transform->RenderPixels(l, i, level, int(interpolationMode), rect, m_quads, scratch)) {
                    draw.Draw(cls, contexts.ctx[cls], [&](CImage32& into, TBlendContext32& ctx) {
                        BlitWhole(ctx, into, 0, 0, scratch, &listB);
                    });
                    // For a group base the rectangle is widened to the whole tile, so the flush
                    // covers the full preview area.
                    if (cls == 3 && draw.groupRect)
                        *draw.groupRect = TRect(0, 0, width, height);
                }
            }
        }

        // Comic frames.
        if (dst && visible && drawFlag && l.GetFrameList().HasFrames()) {
            // Frames are placed from the canvas origin, not the layer's offset, and are drawn over
            // the layer's pixels without its masks.
            if (const CImageTile32* frame = l.GetFrameList().GetPyramid().GetLevel(level)) {
                draw.Draw(cls, contexts.ctx[cls], [&](CImage32& into, TBlendContext32& ctx) {
                    BlitWhole(ctx, into, Place(0, rect.x, scale), Place(0, rect.y, scale), *frame, nullptr);
                });
            }
        }

        // Folder flush.
        if (dst && l.IsFolder() && visible && !l.IsFolderBufferStale(jobSlot)) {
            if (CImage32* buffer = l.GetFolderBuffer(jobSlot)) {
                // The folder's own mask lowers the buffer in place: it is cleared again before its next use.
                if (ownMask && !maskOnlyTransformed) {
                    // The buffer is tile-sized, so the mask offset is tile-based: a mask placed at
                    // 10 is read from -10 at the buffer's first pixel.
                    const TMaskList folderMask{{ownMask, -mdx, -mdy}};
                    for (int y = 0; y < buffer->Height(); ++y)
                        koru::blit_rows::ApplyMasks<koru::blit_rows::TMaskAlpha>(folderMask, buffer->RowAddress(y), 0,
                                                                                y, buffer->Width());
                }
                draw.Draw(cls, contexts.ctx[cls], [&](CImage32& into, TBlendContext32& ctx) {
                    into.BltRect(&ctx, 0, 0, *buffer, 0, 0, buffer->Width(), buffer->Height());
                });
                if (cls == 3 && draw.groupRect)
                    *draw.groupRect = TRect(0, 0, width, height);
            }
        }

        // Before the clipped layers: a pass-through base's group buffer takes what the folder adds over its
        // backdrop.
        if (passResolve)
            ResolvePassThroughFolder(passBases, i, draw.groupRect ? draw.group : nullptr,
                                     static_cast<const CImage32*>(l.GetFolderBuffer(jobSlot)), draw.dest,
                                     draw.groupRect ? *draw.groupRect : TRect());

        // Group flush at the topmost member.
        if (plan.groupEnd >= 0 && draw.dest) {
            CLayer& groupBase = *doc->GetLayer(plan.groupEnd);
            CImage32* group = groupBase.GetGroupBuffer(jobSlot);
            const TRect* gr = groupBase.GetGroupRect(jobSlot);
            if (group && gr) {
                // Limits the flush to what was drawn into the group and lies inside its buffer; an
                // empty result skips the plain blit.
                const TRect r = TRect::Intersected(*gr, TRect(0, 0, group->Width(), group->Height()));
                TBlendContext32 flush;
                // The base's blend op takes effect here, once for the base and its clipped layers
                // together. Opacity was already applied as each layer was drawn into the group.
                flush.InitOpForSlot(groupBase.GetBlendOp(), jobSlot);
                TRect changed;
                const bool resolved =
                    FlushPassThroughFolder(passBases, plan.groupEnd, *draw.dest,
                                           static_cast<const CImage32*>(groupBase.GetFolderBuffer(jobSlot)), *group,
                                           flush, changed);
                // A group that FlushPassThroughFolder has handled must not be blitted again, or it
                // would be blended onto dest twice.
                if (!resolved && !r.IsEmpty()) {
                    draw.dest->BltRect(&flush, r.x, r.y, *group, r.x, r.y, r.w, r.h);
                }
                // A group inside a pass-through folder also adds to that folder's coverage. The
                // separate context keeps coverage.dirty to this blit alone.
                if (draw.cover && !r.IsEmpty()) {
                    TBlendContext32 coverage;
                    coverage.InitOpForSlot(groupBase.GetBlendOp(), jobSlot);
                    draw.cover->BltRect(&coverage, r.x, r.y, *group, r.x, r.y, r.w, r.h);
                    if (draw.coverRect)
                        draw.coverRect->Unite(coverage.dirty);
                }
            }
        }
    }

    // Masks transformed alone: grey over the whole composite.
    if (!transformActive)
        return;
    // A second pass after the walk, so the grey lies above all layers. It goes straight to the
    // tile regardless of the layer's group, folder or visibility.
    for (int i = 0; i < count; ++i) {
        const CLayer& l = *doc->GetLayer(i);
        bool P = false, M = false;
        l.GetEditTargets(P, M);
        // Keeps just the enabled masks that are transformed without their pixels; a mask moving
        // with its pixels was already applied to the preview in the walk.
        if (!l.IsMaskEnabled() || !M || P || !isTransformed(i))
            continue;
        CImageTile32 grey;
        if (!grey.Resize(width, height) ||
            !m_transform->RenderMaskGrey(i, level, int(interpolationMode), rect, m_quads, grey))
            continue;
        TBlendContext32 ctx;
        ctx.InitOpForSlot(kOpNormal, jobSlot);
        BlitWhole(ctx, target, 0, 0, grey, nullptr);
    }
}
