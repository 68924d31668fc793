#include "render/compositor.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/blend/blend_mode.h"
#include "core/image/image.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_blit.h"
#include "document/animation.h"
#include "document/document.h"
#include "render/base/overlay_list.h"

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

void PlanCompositeLayers(const CDocument& doc, int soloId, std::vector<TCompositeLayerPlan>& plans)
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
    for (int i = 0; i < count; ++i) {
        const CLayer& l = *doc.GetLayer(i);
        TLayerPlan& p = plans[size_t(i)];
        p.frame = topLevel;
        topLevel += l.IsTopLevel() ? 1 : 0;

        // Up the parent chain, at most count steps.
        p.visible = l.IsVisible();
        p.opacity = l.GetOpacity();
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
                    p.visible = p.visible && folder.IsVisible();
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

        // Group starts and member bases, bottom up.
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

// One depth of the walk: the target, and where each class of a layer draws.
template <class TImage>
struct TDepth {
    using Types = TTargetTypes<TImage>;
    TImage* target = nullptr;
    TImage* dest = nullptr;   // the target or the compose folder's buffer
    TImage* group = nullptr;  // the group base's buffer

    TImage* ClassDest(int cls) const { return cls == 0 ? dest : group; }
};

template <class TImage>
void DrawLayerPixels(CLayer& l, typename TTargetTypes<TImage>::Ctx& ctx, TImage& dst, int x, int y,
                     const koru::TMaskList& masks, const TCompositeOptions& options)
{
    const koru::TMaskList* m = masks.empty() ? nullptr : &masks;
    if (l.HasEdgeEffect() || l.UsesImage32() || l.IsVector()) {
        if (l.IsText() && options.excludeText)
            return;
        const koru::CImageTile32& image = *l.GetImage32Level(0);
        koru::BltRectTileToImage(&ctx, dst, x, y, image, 0, 0, image.Width(), image.Height(), m);
        return;
    }
    switch (l.GetKind()) {
    case kLayer64bpp: {
        const koru::CImageTile64& image = l.GetTiles64();
        koru::BltRectTileToImage(&ctx, dst, x, y, image, 0, 0, image.Width(), image.Height(), m);
        break;
    }
    case kLayer8bpp:
        if (l.GetHalftoneType() != 0 && !options.ignoreHalftone) {
            const koru::CImageTile1& image = l.GetTiles1();
            koru::BltRectTileToImage(&ctx, dst, x, y, image, 0, 0, image.Width(), image.Height(), m);
        } else {
            const koru::CImageTile8& image = l.GetTiles8();
            koru::BltRectTileToImage(&ctx, dst, x, y, image, 0, 0, image.Width(), image.Height(), m);
        }
        break;
    case kLayer1bpp: {
        const koru::CImageTile1& image = l.GetTiles1();
        koru::BltRectTileToImage(&ctx, dst, x, y, image, 0, 0, image.Width(), image.Height(), m);
        break;
    }
    default:
        break;
    }
}

// A folder's buffer onto its class destination; its own mask lowers the buffer first.
template <class TImage>
void FlushFolder(CLayer& folder, TImage& buffer, typename TTargetTypes<TImage>::Ctx& ctx, TImage& dst, int xOffset,
                 int yOffset)
{
    if (folder.IsMaskEnabled()) {
        const CLayerMask& mask = *folder.GetMask();
        const koru::TMaskList list{{&mask.GetImage(), -xOffset - mask.GetOffsetX(), -yOffset - mask.GetOffsetY()}};
        for (int y = 0; y < buffer.Height(); ++y)
            koru::blit_rows::ApplyMasks<typename TTargetTypes<TImage>::MaskKind>(list, buffer.RowAddress(y), 0, y,
                                                                              buffer.Width());
    }
    dst.Blt(&ctx, 0, 0, buffer);
}

template <class TImage>
void FillImage(TImage& image, uint32_t colour)
{
    if constexpr (sizeof(*image.RowAddress(0)) == 8)
        image.Fill(koru::Pixel32To64(&colour));
    else
        image.Fill(colour);
}

// One layer at one depth: steps of the walk that draw.
template <class TImage>
void DrawAtDepth(TDepth<TImage>& depth, CLayer& l, const TLayerPlan& plan, int opacity, int cls, bool drawPixels,
                 bool drawn, int x, int y, const koru::TMaskList& masks, CDocument& doc, const TWalk& walk,
                 int xOffset, int yOffset, int jobSlot)
{
    using Types = TTargetTypes<TImage>;
    TLayerContexts<TImage> contexts(l, opacity, walk.options, jobSlot);
    auto& ctx = contexts.ctx[cls];
    TImage* dst = depth.ClassDest(cls);
    if (dst) {
        if (drawPixels)
            DrawLayerPixels<TImage>(l, ctx, *dst, x, y, masks, walk.options);
        if (drawPixels && l.GetFrameList().HasFrames()) {
            const koru::CImageTile32& frames = l.GetFrameList().GetImage();
            koru::BltRectTileToImage(&ctx, *dst, xOffset, yOffset, frames, 0, 0, frames.Width(), frames.Height());
        }
        if (l.IsFolder() && drawn && !l.IsFolderBufferStale(jobSlot)) {
            if (TImage* buffer = Types::FolderBuffer(l, jobSlot))
                FlushFolder(l, *buffer, ctx, *dst, xOffset, yOffset);
        }
    }
    if (plan.groupEnd != -1 && depth.group && depth.dest) {
        typename Types::Ctx flush;
        flush.Init(doc.GetLayer(plan.groupEnd)->GetBlendOp());
        flush.slot = jobSlot;
        uint32_t black = 0xFF000000u;
        if constexpr (sizeof(typename Types::Ctx::Pixel) == 8)
            flush.colour = koru::Pixel32To64(&black);
        else
            flush.colour = black;
        depth.dest->Blt(&flush, 0, 0, *depth.group);
    }
}

bool CompositeLayersSerialHook(const TCompositorFront& front, koru::CImage32* target32, koru::CImage64* target64,
                               const TCompositeOptions& options, int band, int xOffset)
{
    return CompositeLayers(front, target32, target64, options, band, xOffset, -1);
}

}  // namespace

bool CompositeLayers(const TCompositorFront& front, koru::CImage32* target32, koru::CImage64* target64,
                     const TCompositeOptions& options, int band, int xOffset, int jobSlot)
{
    if (!front.document || (!target32 && !target64))
        return false;
    CDocument& doc = *front.document;
    if (target32)
        target32->Fill(options.background);
    if (target64)
        target64->Fill(koru::Pixel32To64(&options.background));
    const int bandHeight = target32 ? target32->Height() : target64->Height();
    const int yOffset = -band * bandHeight;
    const int count = doc.GetLayerCount();
    doc.MarkLayerBuffersStale(jobSlot);

    const TWalk walk(doc, options, options.soloFolderId);
    std::vector<TLayerPlan> plans;
    PlanCompositeLayers(doc, walk.soloId, plans);
    const int current = doc.GetCurrentLayerIndex();
    const CLayer* currentLayer = doc.GetCurrentLayer();
    const CAnimation* animation = doc.GetAnimation();
    const bool frames = walk.soloId == -1 && animation && animation->IsEnabled();
    koru::TMaskList masks;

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
        }
        if (!walk.IsStart(l) && ((target32 && !d32.group) || (target64 && !d64.group)))
            continue;
        if (plan.composeFolder >= 0) {
            CLayer& folder = *doc.GetLayer(plan.composeFolder);
            d32.dest = target32 ? folder.GetFolderBuffer(jobSlot) : nullptr;
            d64.dest = target64 ? folder.GetFolderBuffer64(jobSlot) : nullptr;
            if (folder.IsFolderBufferStale(jobSlot)) {
                if (d32.dest && d32.dest->Resize(target32->Width(), target32->Height()))
                    d32.dest->Fill(0u);
                if (d64.dest && d64.dest->Resize(target64->Width(), target64->Height()))
                    d64.dest->Fill(uint64_t(0));
                folder.SetFolderBufferStale(false, jobSlot);
            }
        }
        if (walk.IsStart(l) && plan.isBase) {
            if (d32.group && d32.group->Resize(target32->Width(), target32->Height()))
                d32.group->Fill(0u);
            if (d64.group && d64.group->Resize(target64->Width(), target64->Height()))
                d64.group->Fill(uint64_t(0));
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
        masks.clear();
        const bool currentIsPixelFolder = currentLayer && currentLayer->IsFolder();
        bool folderPixelsOnly = false;
        if (options.forTransform && currentIsPixelFolder && currentLayer->IsPassThrough()) {
            bool pixels = false, mask = false;
            currentLayer->GetEditTargets(pixels, mask);
            folderPixelsOnly = pixels && !mask;
        }
        if (!folderPixelsOnly) {
            for (const CLayer* folder : plan.maskFolders) {
                const CLayerMask& m = *folder->GetMask();
                masks.push_back({&m.GetImage(), x - xOffset - m.GetOffsetX(), y - yOffset - m.GetOffsetY()});
            }
        }
        if (l.IsMaskEnabled() && !l.IsFolder()
            && !(options.forTransform && currentIsPixelFolder && !currentLayer->IsPassThrough()
                 && currentLayer->GetId() == l.GetId())) {
            const CLayerMask& m = *l.GetMask();
            masks.push_back({&m.GetImage(), x - xOffset - m.GetOffsetX(), y - yOffset - m.GetOffsetY()});
        }

        bool sel = options.showActiveOnly ? i == current : true;
        if (options.selectedOnly)
            sel = sel && doc.IsSelectedOrInSelectedFolder(i);
        const bool drawPixels = drawn && sel;
        if (target32)
            DrawAtDepth(d32, l, plan, plan.opacity, cls, drawPixels, drawn, x, y, masks, doc, walk, xOffset, yOffset,
                        jobSlot);
        if (target64)
            DrawAtDepth(d64, l, plan, plan.opacity, cls, drawPixels, drawn, x, y, masks, doc, walk, xOffset, yOffset,
                        jobSlot);
    }

    if (const TOverlayList* overlays = doc.GetOverlays()) {
        for (int k = 0; k < overlays->GetCount(); ++k) {
            const TOverlayItem* item = overlays->GetItem(k);
            if (!item)
                continue;
            if (target32) {
                TBlendContext32 ctx;
                ctx.Init(kOpNormal);
                ctx.slot = jobSlot;
                koru::BltRectTileToImage(&ctx, *target32, item->x + xOffset, item->y + yOffset, item->image, 0, 0,
                                         item->image.Width(), item->image.Height());
            }
            if (target64) {
                TBlendContext64 ctx;
                ctx.Init(kOpNormal);
                ctx.slot = jobSlot;
                koru::BltRectTileToImage(&ctx, *target64, item->x + xOffset, item->y + yOffset, item->image, 0, 0,
                                         item->image.Width(), item->image.Height());
            }
        }
    }
    return true;
}

namespace {

bool CompositeRowsImpl(const TCompositorFront& front, koru::CImageTile32& dst, const TCompositeOptions& options,
                           int firstRow, int rowCount)
{
    if (!front.document || dst.Width() <= 0)
        return false;
    koru::CImage32 band(dst.Width(), 128);
    if (band.Width() != dst.Width())
        return false;
    const int last = front.document->GetHeight() / 128;
    for (int b = 0; b <= last; ++b) {
        if (128 * b + 128 < firstRow || 128 * b >= firstRow + rowCount)
            continue;
        CompositeLayers(front, &band, nullptr, options, b, 0, -1);
        TBlendContext32 ctx;
        ctx.Init(kOpOr);
        koru::BltRectImage32ToTile32(&ctx, dst, 0, 128 * b, band, 0, 0, band.Width(), 128);
        dst.CompactTiles(0, 128 * b, band.Width(), 128);
    }
    return true;
}

bool CompositeTiles64Impl(const TCompositorFront& front, koru::CImageTile64& dst, const TCompositeOptions& options)
{
    if (!front.document || dst.Width() <= 0)
        return false;
    koru::CImage64 band(dst.Width(), 128);
    uint64_t* row = dst.RowBuffer(0);
    if (band.Width() != dst.Width() || !row)
        return false;
    const int last = front.document->GetHeight() / 128;
    for (int b = 0; b <= last; ++b) {
        CompositeLayers(front, nullptr, &band, options, b, 0, -1);
        for (int j = 0; j < 128 && 128 * b + j < dst.Height(); ++j) {
            dst.GetRow(row, 0, 128 * b + j, band.Width());
            const uint64_t* src = band.RowAddress(j);
            for (int k = 0; k < band.Width(); ++k)
                row[k] |= src[k];
            dst.SetRow(row, 0, 128 * b + j, band.Width());
        }
        dst.CompactTiles(0, 128 * b, band.Width(), 128);
    }
    return true;
}

bool CompositeSingleLayerImpl(const TCompositorFront& front, koru::CImageTile32& dst, CLayer& layer)
{
    if (!front.document)
        return false;
    const CDocument& doc = *front.document;
    if (!dst.Resize(doc.GetWidth(), doc.GetHeight()))
        return false;
    dst.Clear();
    if (layer.IsFolder()) {
        TCompositeOptions options;
        options.background = 0;
        options.soloFolderId = layer.GetId();
        return CompositeRowsImpl(front, dst, options, 0, doc.GetHeight());
    }
    std::vector<TTilePos> used;
    TBlendContext32 ctx;
    ctx.opacity = 255;
    const int x = layer.GetOffsetX(), y = layer.GetOffsetY();
    switch (layer.GetKind()) {
    case kLayer1bpp:
        if (layer.GetTiles1().ListContentTiles(used).empty())
            break;
        ctx.Init(kOpOr);
        ctx.colour = 0xFF000000u;
        koru::BltRectTile1ToTile32(&ctx, dst, x, y, layer.GetTiles1(), 0, 0, layer.GetTiles1().Width(),
                                   layer.GetTiles1().Height(), nullptr);
        break;
    case kLayer8bpp:
        if (layer.GetTiles8().ListContentTiles(used).empty())
            break;
        ctx.Init(kOpNormal);
        ctx.colour = 0xFF000000u;
        koru::PaintMasked32(&ctx, dst, x, y, layer.GetTiles8(), 0, 0, layer.GetTiles8().Width(),
                            layer.GetTiles8().Height(), nullptr);
        break;
    case kLayer32bpp:
        if (layer.GetTiles32().ListContentTiles(used).empty())
            break;
        ctx.Init(kOpOr);
        koru::BltRectTile32ToTile32(&ctx, dst, x, y, layer.GetTiles32(), 0, 0, layer.GetTiles32().Width(),
                                    layer.GetTiles32().Height(), nullptr);
        break;
    case kLayer64bpp:
        if (layer.GetTiles64().ListContentTiles(used).empty())
            break;
        ctx.Init(kOpNormal);
        koru::BltRectTile64ToTile32(&ctx, dst, x, y, layer.GetTiles64(), 0, 0, layer.GetTiles64().Width(),
                                    layer.GetTiles64().Height(), nullptr);
        break;
    default:
        break;
    }
    return true;
}

}  // namespace

void InstallCompositor()
{
    TCompositeHooks& hooks = GetCompositeHooks();
    hooks.compositeLayersSerial.store(&CompositeLayersSerialHook, std::memory_order_relaxed);
    hooks.compositeDocumentRows.store(&CompositeRowsImpl, std::memory_order_relaxed);
    hooks.compositeDocumentToTiles64.store(&CompositeTiles64Impl, std::memory_order_relaxed);
    hooks.compositeSingleLayer.store(&CompositeSingleLayerImpl, std::memory_order_relaxed);
}
