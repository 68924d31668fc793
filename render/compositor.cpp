#include "render/compositor.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/image/image.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_blit.h"
#include "core/util/parallel_for.h"
#include "document/animation.h"
#include "document/document.h"
#include "fileio/base/color_manager.h"
#include "objects/base/material.h"
#include "render/warp_quad.h"
#include "render/base/overlay_list.h"
#include "render/band_composition.h"
#include "render/pass_through_clip.h"

namespace {

using TLayerPlan = TCompositeLayerPlan;

// The group rules of CLayer::IsGroupMember; the solo folder of a folder composite is never a member.
struct TGroupRules {
    int soloId;

    bool IsMember(const CLayer& l) const { return l.GetId() != soloId && l.IsGroupMember(); }
    bool IsStart(const CLayer& l) const { return !IsMember(l); }
};

struct TWalk : TGroupRules {
    CDocument& doc;
    const TCompositeOptions& options;

    TWalk(CDocument& d, const TCompositeOptions& o, int solo) : TGroupRules{solo}, doc(d), options(o) {}
};

}  // namespace

void PlanCompositeLayers(const CDocument& doc, int soloId, std::vector<TCompositeLayerPlan>& plans, bool soloOpaque)
{
    const TGroupRules walk{soloId};
    const int count = doc.GetLayerCount();
    plans.assign(size_t(count), TLayerPlan());
    std::unordered_map<int, int> indexOfId;
    for (int i = count - 1; i >= 0; --i)
        indexOfId[doc.GetLayer(i)->GetId()] = i;  // the first layer of an id wins

    struct TRun {
        int lastNonMember = -1;
        int lastStart = -1;
        bool hasAbove = false;
        bool aboveIsStart = false;
    };
    std::unordered_map<int, TRun> runs;
    std::vector<int> memberBase(size_t(count), -1);
    int topLevel = 0;
    // Group starts and member bases, bottom up.
    for (int i = 0; i < count; ++i) {
        const CLayer& l = *doc.GetLayer(i);
        TLayerPlan& p = plans[size_t(i)];
        p.frame = topLevel;
        topLevel += l.IsTopLevel() ? 1 : 0;
        TRun& run = runs[l.GetParentId()];
        if (walk.IsMember(l))
            p.groupBase = run.lastStart;
        if (walk.IsStart(l)) {
            p.groupBase = i;
            run.lastStart = i;
        }
        if (walk.IsMember(l))
            memberBase[size_t(i)] = run.lastNonMember;
        else
            run.lastNonMember = i;
    }
    // Group bases and ends, top down.
    for (int i = count - 1; i >= 0; --i) {
        const CLayer& l = *doc.GetLayer(i);
        TLayerPlan& p = plans[size_t(i)];
        TRun& run = runs[l.GetParentId()];
        if (!walk.IsMember(l))
            p.isBase = run.hasAbove && !run.aboveIsStart;
        else
            p.groupEnd = !run.hasAbove || run.aboveIsStart ? memberBase[size_t(i)] : -1;
        run.hasAbove = true;
        run.aboveIsStart = walk.IsStart(l);
    }
    // Up the parent chain, at most count steps.
    for (int i = 0; i < count; ++i) {
        const CLayer& l = *doc.GetLayer(i);
        TLayerPlan& p = plans[size_t(i)];
        p.isPassThroughBase = p.isBase && l.IsFolder() && l.IsPassThrough() && l.GetId() != walk.soloId;
        p.visible = l.IsVisible();
        p.opacity = soloOpaque && l.GetId() == walk.soloId ? 255 : l.GetOpacity();
        p.draft = l.IsDraft() && l.GetId() != walk.soloId;
        p.inSolo = walk.soloId == -1 || l.GetId() == walk.soloId;
        bool folding = l.GetId() != walk.soloId;
        bool draftFolding = l.GetId() != walk.soloId;
        int parentId = l.GetParentId();
        for (int step = 0; parentId != -1; ++step) {
            const auto it = indexOfId.find(parentId);
            if (step >= count || it == indexOfId.end()) {
                p.skip = true;
                break;
            }
            const CLayer& folder = *doc.GetLayer(it->second);
            if (folding) {
                if (!folder.IsPassThrough()) {
                    p.composeFolder = it->second;
                    folding = false;
                } else {
                    if (p.passThroughBase == -1 && plans[size_t(it->second)].isBase && folder.GetId() != walk.soloId)
                        p.passThroughBase = it->second;
                    p.visible = p.visible && folder.IsVisible();
                    if (!(soloOpaque && folder.GetId() == walk.soloId))
                        p.opacity = folder.GetOpacity() * p.opacity / 255;
                    if (folder.IsMaskEnabled() && (walk.soloId == -1 || step == 0))
                        p.maskFolders.push_back(&folder);
                }
            }
            if (folder.GetId() == walk.soloId) {
                p.inSolo = true;
                draftFolding = false;
                folding = false;
            }
            if (draftFolding && folder.IsDraft())
                p.draft = true;
            parentId = folder.GetParentId();
        }
    }
}

namespace {

template <class TImage>
struct TTargetTypes;
template <>
struct TTargetTypes<koru::CImage32> {
    using Ctx = TBlendContext32;
    using Tiles = koru::CImageTile32;
    using MaskKind = koru::blit_rows::TMaskAlpha;
    static koru::CImage32* FolderBuffer(CLayer& l, int slot) { return l.GetFolderBuffer(slot); }
    static koru::CImage32* GroupBuffer(CLayer& l, int slot) { return l.GetGroupBuffer(slot); }
};
template <>
struct TTargetTypes<koru::CImage64> {
    using Ctx = TBlendContext64;
    using Tiles = koru::CImageTile64;
    using MaskKind = koru::blit_rows::TMaskAlpha16;
    static koru::CImage64* FolderBuffer(CLayer& l, int slot) { return l.GetFolderBuffer64(slot); }
    static koru::CImage64* GroupBuffer(CLayer& l, int slot) { return l.GetGroupBuffer64(slot); }
};

// The four contexts of one layer at one depth, indexed by class: plain, clip, mask, base.
template <class TImage>
struct TLayerContexts {
    using Ctx = typename TTargetTypes<TImage>::Ctx;
    Ctx ctx[4];

    TLayerContexts(const CLayer& l, int opacity, const TCompositeOptions& options, int jobSlot)
    {
        uint32_t colour = l.GetColor();
        const int ops[4] = {l.GetBlendOp(), l.GetBlendOpAlphaLocked(),
                            l.GetMaskingType() == 1 ? kOpEraseOutside : kOpErase, kOpNormal};
        for (int c = 0; c < 4; ++c) {
            Ctx& x = ctx[c];
            x.Init(ops[c]);
            x.slot = jobSlot;
            if constexpr (sizeof(typename Ctx::Pixel) == 8) {
                x.opacity = uint16_t(opacity * 257);
                uint64_t c64 = koru::Pixel32To64(&colour);
                if (options.forceBlackOrWhite)
                    c64 = BinarizeColor64(c64);
                if (options.forceBlack)
                    c64 = 0xFFFF000000000000ull;
                x.colour = c == 2 ? 0xFFFF000000000000ull : c64;
            } else {
                x.opacity = uint8_t(opacity);
                uint32_t c32 = colour;
                if (options.forceBlackOrWhite)
                    c32 = BinarizeColor32(c32);
                if (options.forceBlack)
                    c32 = 0xFF000000u;
                x.colour = c == 2 ? 0xFF000000u : c32;
            }
        }
    }
};

// A folder or group buffer within one call. Its pixels are made 0 only where a blit may touch them
// (cleared) before it does; drawn is what blits changed. Outside cleared its pixels are left from earlier
// calls and never read.
struct TBufferState {
    TRect cleared;
    TRect drawn;
};

template <class TImage>
void ZeroRect(TImage& image, int x, int y, int w, int h)
{
    for (int j = y; j < y + h; ++j)
        std::memset(static_cast<void*>(image.RowAddress(j) + x), 0, size_t(w) * sizeof(*image.RowAddress(j)));
}

// Makes the buffer 0 over r (cut to the buffer) where it is not yet.
template <class TImage>
void EnsureCleared(TImage& image, TBufferState& state, TRect r)
{
    r = TRect::Intersected(r, TRect(0, 0, image.Width(), image.Height()));
    if (r.IsEmpty())
        return;
    const TRect old = state.cleared;
    if (!old.IsEmpty() && old.x <= r.x && old.y <= r.y && old.x + old.w >= r.x + r.w && old.y + old.h >= r.y + r.h)
        return;
    TRect u = old;
    u.Unite(r);
    if (old.IsEmpty()) {
        ZeroRect(image, u.x, u.y, u.w, u.h);
    } else {
        ZeroRect(image, u.x, u.y, u.w, old.y - u.y);
        ZeroRect(image, u.x, old.y + old.h, u.w, u.y + u.h - old.y - old.h);
        ZeroRect(image, u.x, old.y, old.x - u.x, old.h);
        ZeroRect(image, old.x + old.w, old.y, u.x + u.w - old.x - old.w, old.h);
    }
    state.cleared = u;
}

// One depth of the walk: the target, and where each class of a layer draws.
template <class TImage>
struct TDepth {
    using Types = TTargetTypes<TImage>;
    TImage* target = nullptr;
    TImage* dest = nullptr;   // the target or the compose folder's buffer
    TImage* group = nullptr;  // the group base's buffer
    TBufferState* destState = nullptr;  // null for the target
    TBufferState* groupState = nullptr;
    // The group buffer of the pass-through base the layer's class-0 pixels also go into, as its coverage.
    TImage* cover = nullptr;
    TBufferState* coverState = nullptr;
    TPassThroughBases<TImage>* passBases = nullptr;

    TImage* ClassDest(int cls) const { return cls == 0 ? dest : group; }
    TBufferState* ClassState(int cls) const { return cls == 0 ? destState : groupState; }
};

// Slot buffers on their first use in a call: sized to the targets and empty (made 0 where they are drawn into).
void PrepareBuffers(koru::CImage32* b32, TBufferState* s32, const koru::CImage32* t32, koru::CImage64* b64,
                    TBufferState* s64, const koru::CImage64* t64)
{
    if (b32)
        b32->Resize(t32->Width(), t32->Height());
    if (b64)
        b64->Resize(t64->Width(), t64->Height());
    if (s32)
        *s32 = TBufferState();
    if (s64)
        *s64 = TBufferState();
}

// The tiles of a tiled image that are not empty within source rows [y0, y1), as a pixel rectangle.
template <class TTiled>
TRect UsedRectInRows(const TTiled& image, int y0, int y1)
{
    y0 = std::max(y0, 0);
    y1 = std::min(y1, image.Height());
    TRect used;
    if (y0 >= y1)
        return used;
    const int side = TTiled::kSide;
    const int r1 = (y1 - 1) / side;
    for (int r = y0 / side; r <= r1; ++r) {
        int first = -1, last = -1;
        for (int c = 0; c < image.TilesX(); ++c) {
            if (image.GetTile(c, r) || image.UniformValue(c, r) != image.DefaultValue()) {
                if (first < 0)
                    first = c;
                last = c;
            }
        }
        if (first >= 0)
            used.Unite(TRect(first * side, r * side, (last - first + 1) * side, side));
    }
    return TRect::Intersected(used, TRect(0, 0, image.Width(), image.Height()));
}

// A blit of a whole tiled source at (x, y) onto dst; into a buffer its target area is cleared first. An op that
// leaves the destination alone on an empty source blits only the source's used tiles over dst's rows, which
// changes no pixel.
template <class TCtx, class TImage, class TTiled>
void BlitSource(TCtx& ctx, TImage& dst, TBufferState* state, int x, int y, const TTiled& src,
                const koru::TMaskList* masks)
{
    TRect r(0, 0, src.Width(), src.Height());
    if (OpSkipsEmptySource(ctx.op))
        r = UsedRectInRows(src, -y, dst.Height() - y);
    if (r.IsEmpty())
        return;
    if (state)
        EnsureCleared(dst, *state, TRect(x + r.x, y + r.y, r.w, r.h));
    koru::BltRectTileToImage(&ctx, dst, x + r.x, y + r.y, src, r.x, r.y, r.w, r.h, masks);
}

// The buffer onto dst through ctx: over what was drawn into it for an op that leaves the destination alone on
// an empty source (the rest is 0), else the whole buffer, cleared first.
template <class TImage, class TCtx>
void BlendBuffer(TImage& dst, TBufferState* dstState, TCtx& ctx, TImage& buffer, TBufferState& state)
{
    TRect r(0, 0, buffer.Width(), buffer.Height());
    if (OpSkipsEmptySource(ctx.op))
        r = TRect::Intersected(state.drawn, state.cleared);
    else
        EnsureCleared(buffer, state, r);
    if (r.IsEmpty())
        return;
    if (dstState)
        EnsureCleared(dst, *dstState, r);
    dst.BltRect(&ctx, r.x, r.y, buffer, r.x, r.y, r.w, r.h);
}

// The draw kinds: which image of a layer is its source.
enum EDrawKind { kDrawNone, kDrawBits, kDraw8, kDraw32, kDraw64, kDrawMaterials };

EDrawKind DrawKindOf(const CLayer& l, const TCompositeOptions& options)
{
    if (l.HasEdgeEffect() || l.UsesImage32())
        return kDraw32;
    switch (l.GetKind()) {
    case kLayer64bpp:
        return kDraw64;
    case kLayer8bpp:
        return l.GetHalftoneType() != 0 && !options.ignoreHalftone ? kDrawBits : kDraw8;
    case kLayer1bpp:
        return kDrawBits;
    case kLayerVector:
        return kDrawMaterials;
    default:
        return kDrawNone;
    }
}

// Whether a vector layer has a visible material of a kind that draws.
bool HasMaterialsToRender(const CLayer& l)
{
    const CSelectableList<CMaterial>& objects = l.GetObjectList();
    for (int k = 0; k < objects.GetCount(); ++k) {
        const CMaterial* m = objects.GetAt(k);
        if (m && m->Params().visible && m->GetKind() != CMaterial::kKindNone && m->GetKind() != CMaterial::kKindTriples)
            return true;
    }
    return false;
}

// A vector layer's visible materials rendered into the band-sized scratch, each with its own outline and
// the band's job slot; false, the scratch empty, when the layer has none to render.
bool RenderMaterials(const CLayer& l, koru::CImageTile32& scratch, int width, int height,
                     const TCompositeOptions& options, int xOffset, int yOffset, int jobSlot)
{
    scratch.Clear();
    if (!HasMaterialsToRender(l) || !scratch.Resize(width, height))
        return false;
    TMaterialRenderParams params;
    params.transform.ox = xOffset;
    params.transform.oy = yOffset;
    params.aaMode = l.GetAntialias();
    params.hideGuides = !options.screenRendering;
    params.hideText = options.excludeText;
    params.selectedVertex = -1;
    const CSelectableList<CMaterial>& objects = l.GetObjectList();
    TMaterialOutline outline;
    for (int k = 0; k < objects.GetCount(); ++k) {
        const CMaterial* m = objects.GetAt(k);
        if (!m || !m->Params().visible)
            continue;
        m->BuildOutline(outline, params.transform);
        m->Render(scratch, params, outline, 0, jobSlot);
    }
    return true;
}

// What one layer draws, worked out once for both depths.
struct TLayerSource {
    EDrawKind kind = kDrawNone;
    const koru::CImageTile32* scratch = nullptr;  // the rendered materials of a vector layer
    const koru::TMaskList* masks = nullptr;       // relative to the source's origin
};

template <class TImage>
void DrawLayerPixels(CLayer& l, typename TTargetTypes<TImage>::Ctx& ctx, TImage& dst, TBufferState* state, int x,
                     int y, const TLayerSource& source, const TCompositeOptions& options)
{
    const koru::TMaskList* m = source.masks && !source.masks->empty() ? source.masks : nullptr;
    switch (source.kind) {
    case kDraw32:
        if (l.IsText() && options.excludeText)
            return;
        if (const koru::CImageTile32* image = l.GetImage32Level(0))
            BlitSource(ctx, dst, state, x, y, *image, m);
        break;
    case kDraw64:
        BlitSource(ctx, dst, state, x, y, l.GetTiles64(), m);
        break;
    case kDraw8:
        BlitSource(ctx, dst, state, x, y, l.GetTiles8(), m);
        break;
    case kDrawBits:
        BlitSource(ctx, dst, state, x, y, l.GetTiles1(), m);
        break;
    case kDrawMaterials:
        BlitSource(ctx, dst, state, 0, 0, *source.scratch, m);
        break;
    default:
        break;
    }
}

// A folder's own mask lowers its buffer before the flush (in place: the buffer is prepared again before its
// next use), which gives the pixels of a blit through a tiled copy of the buffer.
template <class TImage>
void MaskFolderBuffer(CLayer& folder, TImage& buffer, TBufferState& state, int xOffset, int yOffset)
{
    if (!folder.IsMaskEnabled())
        return;
    const CLayerMask& mask = *folder.GetMask();
    const koru::TMaskList list{{&mask.GetImage(), -xOffset - mask.GetOffsetX(), -yOffset - mask.GetOffsetY()}};
    const TRect r = TRect::Intersected(state.drawn, state.cleared);
    for (int y = r.y; y < r.y + r.h; ++y)
        koru::blit_rows::ApplyMasks<typename TTargetTypes<TImage>::MaskKind>(list, buffer.RowAddress(y), r.x, y, r.w);
}

// A pass-through base's group buffer on its first use in a call: empty, and the destination its members draw
// over made 0 where a buffer was not yet.
template <class TImage>
void EmptyPassThroughGroup(CLayer& folder, const TDepth<TImage>& depth, TBufferState& groupState, int jobSlot)
{
    using Types = TTargetTypes<TImage>;
    TImage* group = Types::GroupBuffer(folder, jobSlot);
    if (!depth.dest || !group || !Types::FolderBuffer(folder, jobSlot))
        return;
    group->Resize(depth.dest->Width(), depth.dest->Height());
    groupState = TBufferState();
    if (depth.destState)
        EnsureCleared(*depth.dest, *depth.destState, TRect(0, 0, depth.dest->Width(), depth.dest->Height()));
}

// Then the folder's own buffer keeps that destination as the backdrop.
template <class TImage>
void KeepPassThroughBackdropAtDepth(CLayer& folder, const TDepth<TImage>& depth, int jobSlot)
{
    using Types = TTargetTypes<TImage>;
    TImage* backdrop = Types::FolderBuffer(folder, jobSlot);
    if (depth.dest && Types::GroupBuffer(folder, jobSlot) && backdrop)
        KeepPassThroughBackdrop(*backdrop, *depth.dest);
}

// Pass-through base l before its clipped layers: its group buffer takes what the folder adds over the backdrop.
template <class TImage>
void ResolvePassThroughAtDepth(CLayer& l, int i, TDepth<TImage>& depth, int jobSlot)
{
    const TRect drawn =
        depth.groupState ? TRect::Intersected(depth.groupState->drawn, depth.groupState->cleared) : TRect();
    ResolvePassThroughFolder(*depth.passBases, i, depth.group, TTargetTypes<TImage>::FolderBuffer(l, jobSlot),
                             depth.dest, drawn);
}

// One layer at one depth: the steps of the walk that draw. Its class-0 drawing goes onto the destination and,
// the same, into the cover buffer.
template <class TImage>
void DrawAtDepth(TDepth<TImage>& depth, CLayer& l, const TLayerPlan& plan, int cls, bool drawPixels, bool drawn,
                 int x, int y, const TLayerSource& source, TBufferState& folderState, CDocument& doc,
                 const TWalk& walk, int xOffset, int yOffset, int jobSlot)
{
    using Types = TTargetTypes<TImage>;
    TLayerContexts<TImage> contexts(l, plan.opacity, walk.options, jobSlot);
    TImage* const dsts[2] = {depth.ClassDest(cls), cls == 0 ? depth.cover : nullptr};
    TBufferState* const states[2] = {depth.ClassState(cls), cls == 0 ? depth.coverState : nullptr};
    TImage* folderBuffer = nullptr;
    if ((dsts[0] || dsts[1]) && l.IsFolder() && drawn && !l.IsFolderBufferStale(jobSlot)) {
        folderBuffer = Types::FolderBuffer(l, jobSlot);
        if (folderBuffer)
            MaskFolderBuffer(l, *folderBuffer, folderState, xOffset, yOffset);
    }
    for (int k = 0; k < 2; ++k) {
        TImage* dst = dsts[k];
        if (!dst)
            continue;
        TBufferState* state = states[k];
        auto ctx = contexts.ctx[cls];
        if (drawPixels)
            DrawLayerPixels<TImage>(l, ctx, *dst, state, x, y, source, walk.options);
        if (drawPixels && l.GetFrameList().HasFrames())
            BlitSource(ctx, *dst, state, xOffset, yOffset, l.GetFrameList().GetImage(), nullptr);
        if (folderBuffer)
            BlendBuffer(*dst, state, ctx, *folderBuffer, folderState);
        if (state)
            state->drawn.Unite(ctx.dirty);
    }
    if (plan.groupEnd != -1 && depth.group && depth.dest) {
        CLayer& base = *doc.GetLayer(plan.groupEnd);
        typename Types::Ctx flush;
        flush.InitOpForSlot(base.GetBlendOp(), jobSlot);
        TRect changed;
        if (FlushPassThroughFolder(*depth.passBases, plan.groupEnd, *depth.dest, Types::FolderBuffer(base, jobSlot),
                                   *depth.group, flush, changed)) {
            if (depth.destState)
                depth.destState->drawn.Unite(changed);
        } else {
            BlendBuffer(*depth.dest, depth.destState, flush, *depth.group, *depth.groupState);
            if (depth.destState)
                depth.destState->drawn.Unite(flush.dirty);
        }
        if (depth.cover) {
            typename Types::Ctx cover;
            cover.InitOpForSlot(base.GetBlendOp(), jobSlot);
            BlendBuffer(*depth.cover, depth.coverState, cover, *depth.group, *depth.groupState);
            if (depth.coverState)
                depth.coverState->drawn.Unite(cover.dirty);
        }
    }
}

template <class TImage>
void DrawOverlays(const TOverlayList& overlays, TImage& target, int xOffset, int yOffset, int jobSlot)
{
    for (int k = 0; k < overlays.GetCount(); ++k) {
        const TOverlayItem* item = overlays.GetItem(k);
        if (!item)
            continue;
        typename TTargetTypes<TImage>::Ctx ctx;
        ctx.InitOpForSlot(kOpNormal, jobSlot);
        koru::BltRectTileToImage(&ctx, target, item->x + xOffset, item->y + yOffset, item->image, 0, 0,
                                 item->image.Width(), item->image.Height());
    }
}

// The mask entries of a layer whose source pixel (0, 0) lies at canvas (originX, originY).
void PushMask(koru::TMaskList& masks, const CLayer& owner, int originX, int originY)
{
    const CLayerMask& m = *owner.GetMask();
    masks.push_back({&m.GetImage(), originX - m.GetOffsetX(), originY - m.GetOffsetY()});
}

bool CompositeLayersSerialHook(const TCompositorFront& front, koru::CImage32* target32, koru::CImage64* target64,
                               const TCompositeOptions& options, int band, int xOffset)
{
    return CompositeLayers(front, target32, target64, options, band, xOffset, -1);
}

}  // namespace

void CompositeLayers(CDocument& doc, koru::CImage32* target32, koru::CImage64* target64,
                     const TCompositeOptions& options, int band, int xOffset, int jobSlot)
{
    if (!target32 && !target64)
        return;
    if (target32)
        target32->Fill(options.background);
    if (target64)
        target64->Fill(koru::Pixel32To64(&options.background));
    // Layers hold buffers for slots 0..15 only; targets of two sizes cannot share them.
    if (jobSlot < -1 || jobSlot >= kMaxParallelThreads)
        return;
    if (target32 && target64 && (target32->Width() != target64->Width() || target32->Height() != target64->Height()))
        return;
    const int bandWidth = target32 ? target32->Width() : target64->Width();
    const int bandHeight = target32 ? target32->Height() : target64->Height();
    const int yOffset = -band * bandHeight;
    const int count = doc.GetLayerCount();
    doc.MarkLayerBuffersStale(jobSlot);

    const TWalk walk(doc, options, options.soloFolderId);
    std::vector<TLayerPlan> plans;
    PlanCompositeLayers(doc, walk.soloId, plans, walk.soloId != -1 && options.forTransform);
    const int current = doc.GetCurrentLayerIndex();
    const CLayer* currentLayer = doc.GetCurrentLayer();
    const CAnimation* animation = doc.GetAnimation();
    const bool frames = walk.soloId == -1 && animation && animation->IsEnabled();
    // The current layer is a folder being transformed: which of its masks the walk leaves out.
    bool skipAncestorMasks = false, skipOwnFolderMask = false;
    if (options.forTransform && currentLayer && currentLayer->IsFolder()) {
        if (currentLayer->IsPassThrough()) {
            bool pixels = false, mask = false;
            currentLayer->GetEditTargets(pixels, mask);
            skipAncestorMasks = pixels && !mask;
        } else {
            skipOwnFolderMask = true;
        }
    }
    koru::TMaskList masks, scratchMasks;
    koru::CImageTile32 scratch;
    // Per layer and depth: the state of its folder buffer (2 i) and of its group buffer (2 i + 1).
    std::vector<TBufferState> states32(target32 ? size_t(2 * count) : 0), states64(target64 ? size_t(2 * count) : 0);
    TPassThroughBases<koru::CImage32> passBases32;
    TPassThroughBases<koru::CImage64> passBases64;

    for (int i = 0; i < count; ++i) {
        CLayer& l = *doc.GetLayer(i);
        const TLayerPlan& plan = plans[size_t(i)];
        if (plan.skip)
            continue;
        TDepth<koru::CImage32> d32;
        TDepth<koru::CImage64> d64;
        d32.target = d32.dest = target32;
        d64.target = d64.dest = target64;
        CLayer* base = plan.groupBase >= 0 ? doc.GetLayer(plan.groupBase) : nullptr;
        if (base) {
            d32.group = target32 ? base->GetGroupBuffer(jobSlot) : nullptr;
            d64.group = target64 ? base->GetGroupBuffer64(jobSlot) : nullptr;
            d32.groupState = target32 ? &states32[size_t(2 * plan.groupBase + 1)] : nullptr;
            d64.groupState = target64 ? &states64[size_t(2 * plan.groupBase + 1)] : nullptr;
        }
        if (!walk.IsStart(l) && ((target32 && !d32.group) || (target64 && !d64.group)))
            continue;
        d32.passBases = &passBases32;
        d64.passBases = &passBases64;
        if (plan.composeFolder >= 0) {
            CLayer& folder = *doc.GetLayer(plan.composeFolder);
            d32.dest = target32 ? folder.GetFolderBuffer(jobSlot) : nullptr;
            d64.dest = target64 ? folder.GetFolderBuffer64(jobSlot) : nullptr;
            d32.destState = target32 ? &states32[size_t(2 * plan.composeFolder)] : nullptr;
            d64.destState = target64 ? &states64[size_t(2 * plan.composeFolder)] : nullptr;
            if (folder.IsFolderBufferStale(jobSlot)) {
                PrepareBuffers(d32.dest, d32.destState, target32, d64.dest, d64.destState, target64);
                folder.SetFolderBufferStale(false, jobSlot);
            }
        }
        // The pass-through bases this layer adds to, from the nearest out, started on their first member; the
        // nearest one's group buffer takes its class-0 pixels as coverage.
        const bool passClip = !options.showActiveOnly;
        const auto emptyGroup = [&](CLayer& folder, int b) {
            if (target32)
                EmptyPassThroughGroup(folder, d32, states32[size_t(2 * b + 1)], jobSlot);
            if (target64)
                EmptyPassThroughGroup(folder, d64, states64[size_t(2 * b + 1)], jobSlot);
        };
        const auto keepBackdrop = [&](CLayer& folder) {
            if (target32)
                KeepPassThroughBackdropAtDepth(folder, d32, jobSlot);
            if (target64)
                KeepPassThroughBackdropAtDepth(folder, d64, jobSlot);
        };
        const int passBase = StartPassThroughChain(doc, plans, passClip ? plan.passThroughBase : -1, jobSlot,
                                                   emptyGroup, keepBackdrop);
        if (passBase >= 0) {
            CLayer& folder = *doc.GetLayer(passBase);
            d32.cover = target32 ? folder.GetGroupBuffer(jobSlot) : nullptr;
            d64.cover = target64 ? folder.GetGroupBuffer64(jobSlot) : nullptr;
            d32.coverState = target32 ? &states32[size_t(2 * passBase + 1)] : nullptr;
            d64.coverState = target64 ? &states64[size_t(2 * passBase + 1)] : nullptr;
        }
        if (walk.IsStart(l) && plan.isBase) {
            if (passClip && plan.isPassThroughBase) {
                StartPassThroughFolder(l, i, jobSlot, emptyGroup, keepBackdrop);
                if (target32)
                    ResolvePassThroughAtDepth(l, i, d32, jobSlot);
                if (target64)
                    ResolvePassThroughAtDepth(l, i, d64, jobSlot);
            } else if (l.IsGroupBufferStale(jobSlot)) {
                PrepareBuffers(d32.group, d32.groupState, target32, d64.group, d64.groupState, target64);
                l.SetGroupBufferStale(false, jobSlot);
            }
        }

        bool shown = plan.visible && plan.inSolo;
        bool draftAllowed = options.includeDraft || !plan.draft;
        if (frames)
            shown = shown && animation->IsFrameShown(plan.frame);
        if (walk.soloId != -1 && options.forTransform) {
            if (!l.IsPixelOrFolder())
                shown = false;
            draftAllowed = true;
        }
        const bool drawn = shown && draftAllowed;
        int cls = plan.isBase ? 3 : (l.IsMasking() && walk.IsMember(l)) ? 2 : walk.IsMember(l) ? 1 : 0;
        if (options.showActiveOnly)
            cls = 0;

        int x = xOffset + l.GetOffsetX(), y = yOffset + l.GetOffsetY();
        if (l.IsText()) {
            x += l.GetText().GetTextOffsetX();
            y += l.GetText().GetTextOffsetY();
        }
        bool sel = options.showActiveOnly ? i == current : true;
        if (options.selectedOnly)
            sel = sel && doc.IsSelectedOrInSelectedFolder(i);
        const bool drawPixels = drawn && sel;

        TLayerSource source;
        source.kind = drawPixels ? DrawKindOf(l, options) : kDrawNone;
        masks.clear();
        if (source.kind != kDrawNone) {
            // The masks as canvas positions of the source's pixel (0, 0): the layer's image origin, or the
            // band's for the material scratch.
            const bool scratchSource = source.kind == kDrawMaterials;
            const int ox = scratchSource ? -xOffset : x - xOffset;
            const int oy = scratchSource ? -yOffset : y - yOffset;
            if (!skipAncestorMasks) {
                for (const CLayer* folder : plan.maskFolders)
                    PushMask(masks, *folder, ox, oy);
            }
            if (l.IsMaskEnabled() && !l.IsFolder() && !(skipOwnFolderMask && currentLayer->GetId() == l.GetId()))
                PushMask(masks, l, ox, oy);
            source.masks = &masks;
            if (scratchSource) {
                source.scratch = &scratch;
                if (!RenderMaterials(l, scratch, bandWidth, bandHeight, options, xOffset, yOffset, jobSlot)) {
                    // A vector layer with no material to render shows its rasterised image.
                    source.kind = kDraw32;
                    scratchMasks.clear();
                    for (koru::TMaskRef e : masks) {
                        e.offsetX += x;
                        e.offsetY += y;
                        scratchMasks.push_back(e);
                    }
                    source.masks = &scratchMasks;
                }
            }
        }
        if (target32)
            DrawAtDepth(d32, l, plan, cls, drawPixels, drawn, x, y, source, states32[size_t(2 * i)], doc, walk,
                        xOffset, yOffset, jobSlot);
        if (target64)
            DrawAtDepth(d64, l, plan, cls, drawPixels, drawn, x, y, source, states64[size_t(2 * i)], doc, walk,
                        xOffset, yOffset, jobSlot);
    }

    if (const TOverlayList* overlays = doc.GetOverlays()) {
        if (target32)
            DrawOverlays(*overlays, *target32, xOffset, yOffset, jobSlot);
        if (target64)
            DrawOverlays(*overlays, *target64, xOffset, yOffset, jobSlot);
    }
    if (options.applyColorManagement && target32) {
        if (CColorManager* cm = doc.GetColorManager())
            cm->ApplyToImage(*target32);
    }
}

bool CompositeLayers(const TCompositorFront& front, koru::CImage32* target32, koru::CImage64* target64,
                     const TCompositeOptions& options, int band, int xOffset, int jobSlot)
{
    if (!front.document || (!target32 && !target64))
        return false;
    CompositeLayers(*front.document, target32, target64, options, band, xOffset, jobSlot);
    return true;
}

void CompositeLayersSerial(CDocument& document, koru::CImage32* target32, koru::CImage64* target64,
                           const TCompositeOptions& options, int band, int xOffset)
{
    CompositeLayers(document, target32, target64, options, band, xOffset, -1);
}

void InstallCompositor()
{
    static const TMaterialQuadRenderers kMaterialQuads{&WarpQuad32To32, &WarpQuad8To32, &WarpQuad1To32,
                                                       &WarpQuad32To32InSlot};
    SetMaterialQuadRenderers(&kMaterialQuads);
    GetCompositeHooks().compositeLayersSerial.store(&CompositeLayersSerialHook, std::memory_order_relaxed);
    InstallBandComposers();
}
