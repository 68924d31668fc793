#include "tools/transform_tool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <optional>

#include "document/document.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/perf_counters.h"
#include "canvas/base/view_options.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"
#include "core/util/memory.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "render/band_composition.h"
#include "objects/base/object_tool.h"
#include "tools/base/polygon_geometry.h"
#include "tools/base/selection.h"
#include "tools/transform_pixels.h"

namespace {

using namespace transform_pixels;

// Profiling slots of the capture.
constexpr int kCaptureSlotRect = 50, kCaptureSlotCopy = 51, kCaptureSlotMask = 52, kCaptureSlotPyramid = 53,
              kCaptureSlotCut = 54, kCaptureSlotRefresh = 55, kCaptureSlotFolder = 56;

template <class TPyramid>
void BuildPyramid(TPyramid& pyramid, typename TPyramid::Source* image)
{
    pyramid.SetSourceAndResize(image);
    if constexpr (std::is_same_v<TPyramid, CMipmap1>)
        pyramid.ResizeAndRebuild();
    else if (IsMultiThreadEnabled() && GetMaxThreadCount() > 1)
        pyramid.RebuildAllParallel();  // the same pixels, level by level on the parallel-for
    else
        pyramid.Rebuild();
}

// For a 32-bit moving copy: whether its tile (col, row) is one that KeepSelected with the selection at
// (selX, selY) empties whole, so that copying it can be skipped. Without values (the selection's tile
// values) no tile is skipped.
template <class TTiled>
auto UnselectedTiles(const TTiled& moving, const koru::CImageTile8* sel, CSelectionTileValues* values, int selX,
                     int selY)
{
    return [values, &moving, sel, selX, selY](int col, int row) {
        constexpr int kSide = TTiled::kSide;
        const int x0 = col * kSide - selX, y0 = row * kSide - selY;
        return values && int64_t(col + 1) * kSide <= moving.Width() && int64_t(row + 1) * kSide <= moving.Height() &&
               x0 >= 0 && y0 >= 0 && int64_t(x0) + kSide <= sel->Width() && int64_t(y0) + kSide <= sel->Height() &&
               values->Over(x0, y0, x0 + kSide, y0 + kSide) == 0;
    };
}

// For the saved copy of image's part r: whether its tile (col, row) can be left out, none of the image
// tiles under it being flagged in restored (TilesRestoredFromCopy). Without flags no tile is left out.
template <class TTiled>
auto UnrestoredTiles(const TTiled& image, const TRect& r, const std::vector<uint8_t>* restored)
{
    return [&image, r, restored](int col, int row) {
        constexpr int kSide = TTiled::kSide, kShift = TTiled::kShift;
        if (!restored)
            return false;
        const int64_t x0 = std::max<int64_t>(int64_t(r.x) + int64_t(col) * kSide, 0);
        const int64_t y0 = std::max<int64_t>(int64_t(r.y) + int64_t(row) * kSide, 0);
        const int64_t x1 = std::min<int64_t>({int64_t(r.x) + int64_t(col + 1) * kSide, int64_t(r.x) + r.w, image.Width()});
        const int64_t y1 = std::min<int64_t>({int64_t(r.y) + int64_t(row + 1) * kSide, int64_t(r.y) + r.h, image.Height()});
        if (x1 <= x0 || y1 <= y0)
            return true;
        for (int64_t ty = y0 >> kShift; ty <= (y1 - 1) >> kShift; ++ty)
            for (int64_t tx = x0 >> kShift; tx <= (x1 - 1) >> kShift; ++tx)
                if ((*restored)[size_t(tx) + size_t(ty) * size_t(image.TilesX())])
                    return false;
        return true;
    };
}

// The copies of image's part r (image pixels) into out; sel, when set, lies at (selX, selY) relative to
// the copy and limits the moving part. An empty r gives empty copies. With restored, the saved copy holds
// only what the restore after the cut reads (UnrestoredTiles). False when memory ran out.
template <class TOut, class TTiled>
bool CaptureImage(TOut out, const TTiled& image, const TRect& r, const koru::CImageTile8* sel, int selX, int selY,
                  const std::vector<uint8_t>* restored = nullptr)
{
    using TPyramid = typename TOut::Pyramid;
    koru::COutOfMemoryWatch watch;
    {
        CPerfScope perf(kCaptureSlotCopy);
        out.saved.reset(new (std::nothrow) TTiled());
        out.moving.reset(new (std::nothrow) TTiled());
        out.pyramid.reset(new (std::nothrow) TPyramid());
        if (!out.saved || !out.moving || !out.pyramid)
            return false;
        // An empty rectangle leaves both copies empty.
        if (r.w > 0 && r.h > 0) {
            if (!out.saved->Resize(r.w, r.h) || !out.moving->Resize(r.w, r.h))
                return false;
            // Both copies in one pass.
            std::optional<CSelectionTileValues> values;
            if (sel && std::is_same_v<TTiled, koru::CImageTile32>)
                values.emplace(*sel);
            CopyRectByTilesWith(*out.saved, 0, 0, image, r.x, r.y, r.w, r.h, UnrestoredTiles(image, r, restored),
                                out.moving.get(),
                                UnselectedTiles(*out.moving, sel, values ? &*values : nullptr, selX, selY));
        }
    }
    if (sel) {
        CPerfScope perf(kCaptureSlotMask);
        KeepSelected(*out.moving, *sel, selX, selY);
    }
    {
        CPerfScope perf(kCaptureSlotPyramid);
        BuildPyramid(*out.pyramid, out.moving.get());
    }
    return !watch.Failed();
}

// The cut: the selected part erased, or without a selection the whole image cleared. A 32-bit layer's
// cut leaves its record the tiles it cleared whole and the flags of the tiles it touched (without a
// selection: every tile, handed over at once).
template <class TTiled>
void TransformToolCutImage(TTiled& image, const koru::CImageTile8* sel, int selX, int selY, TTransformLayer* entry)
{
    if constexpr (std::is_same_v<TTiled, koru::CImageTile32>) {
        if (entry) {
            // The capture may have made the aside already (see PrepareCutAside).
            koru::CImageTile32* aside = entry->cutTiles32.get();
            if (!aside || aside->Width() != image.Width() || aside->Height() != image.Height()) {
                entry->cutTiles32.reset(new (std::nothrow) koru::CImageTile32());
                aside = entry->cutTiles32.get();
                if (aside && !aside->Resize(image.Width(), image.Height()))
                    aside = nullptr;
            }
            if (aside) {
                if (sel) {
                    EraseSelected(image, *sel, selX, selY, aside, &entry->cutTouched);
                    return;
                }
                if (aside->SwapContentTiles(image)) {
                    entry->cutTouched.assign(size_t(image.TileCount()), 1);
                    return;
                }
            }
            entry->cutTiles32.reset();
        }
    }
    if (sel)
        EraseSelected(image, *sel, selX, selY);
    else
        image.Clear();
}

// The aside of a 32-bit layer's cut made at the capture, its tables its own, so that the cut moves every
// tile it clears whole into it; then the flags of the tiles the restore copies (TilesRestoredFromCopy),
// which are all the saved copy needs. Empty flags (and no aside) when memory ran out.
std::vector<uint8_t> PrepareCutAside(TTransformLayer& entry, const koru::CImageTile32& image,
                                     const koru::CImageTile8* sel, int selX, int selY)
{
    entry.cutTiles32.reset(new (std::nothrow) koru::CImageTile32());
    if (!entry.cutTiles32 || !entry.cutTiles32->Resize(image.Width(), image.Height()) ||
        !entry.cutTiles32->ReserveTables()) {
        entry.cutTiles32.reset();
        return {};
    }
    return TilesRestoredFromCopy(image, sel, selX, selY);
}

// The saved copy back at (x, y). After a cut that left its tiles and flags in entry, the tiles it cleared
// whole go back in place (copied, should the layer hold a tile there by now) and only the other tiles it
// touched are copied; entry's tiles and flags are used up.
template <class TIn, class TTiled>
void RestoreImage(const TIn& in, TTiled& image, int x, int y, TTransformLayer& entry)
{
    if (!in.saved)
        return;
    const int w = in.saved->Width(), h = in.saved->Height();
    if constexpr (std::is_same_v<TTiled, koru::CImageTile32>) {
        std::unique_ptr<koru::CImageTile32> aside = std::move(entry.cutTiles32);
        std::vector<uint8_t> copy = std::move(entry.cutTouched);
        entry.cutTouched.clear();
        if (aside && aside->Width() == image.Width() && aside->Height() == image.Height() &&
            copy.size() == size_t(image.TileCount())) {
            for (int row = 0; row < image.TilesY(); ++row)
                for (int col = 0; col < image.TilesX(); ++col) {
                    uint8_t& c = copy[size_t(col + row * image.TilesX())];
                    if (!c || !aside->GetTile(col, row))
                        continue;
                    if (image.GetTile(col, row) || image.UniformValue(col, row) != 0 || !image.SwapTile(col, row, *aside)) {
                        constexpr int kSide = koru::CImageTile32::kSide;
                        CopyRectByTiles(image, col * kSide, row * kSide, *aside, col * kSide, row * kSide, kSide, kSide);
                    }
                    c = 0;
                }
            CopyRectByTilesExcept(image, x, y, *in.saved, 0, 0, w, h,
                                  [&](int col, int row) { return !copy[size_t(col + row * image.TilesX())]; });
            return;
        }
        if (entry.savedPartial)
            return;
    }
    CopyRectByTiles(image, x, y, *in.saved, 0, 0, w, h);
}

// f(the layer's own pyramid, its slot in kept) for the kinds with a pixel image; false for other kinds.
template <class F>
bool ForLayerPyramid(CLayer& layer, TKeptLevels& kept, const F& f)
{
    switch (layer.GetKind()) {
    case kLayer64bpp: f(layer.GetPyramid64(), kept.p64); return true;
    case kLayer32bpp:
    case kLayerPen: f(layer.GetPyramid32(), kept.p32); return true;
    case kLayer16bpp: f(layer.GetPyramid16(), kept.p16); return true;
    case kLayer8bpp: f(layer.GetPyramid8(), kept.p8); return true;
    case kLayer1bpp: f(layer.GetPyramid1(), kept.p1); return true;
    default: return false;
    }
}

// slot a new pyramid, which like pyramid has all its levels; false when memory ran out or pyramid lacks one.
template <class TPyramid>
bool NewLevelsSlot(const TPyramid& pyramid, std::unique_ptr<TPyramid>& slot)
{
    slot.reset(new (std::nothrow) TPyramid());
    if (!slot)
        return false;
    for (int i = 1; i <= TPyramid::kLevelCount; ++i)
        if (!slot->GetLevel(i) || !pyramid.GetLevel(i))
            return false;
    return true;
}

// A copy of the pyramid's levels into slot; false when memory ran out.
template <class TPyramid>
bool KeepLevels(const TPyramid& pyramid, std::unique_ptr<TPyramid>& slot)
{
    koru::COutOfMemoryWatch watch;
    if (!NewLevelsSlot(pyramid, slot))
        return false;
    slot->CopyLevels(pyramid);
    return !watch.Failed();
}

// The layer pyramid's levels moved into slot, the pyramid left with empty levels of its sizes; false, the
// pyramid as it was, when memory ran out.
template <class TPyramid>
bool TakeLevels(TPyramid& pyramid, std::unique_ptr<TPyramid>& slot)
{
    if (!NewLevelsSlot(pyramid, slot))
        return false;
    pyramid.SwapLevels(*slot);
    if (pyramid.Resize())
        return true;
    pyramid.SwapLevels(*slot);
    slot.reset();
    return false;
}

// True when the part r (layer pixels) holds the whole of the layer's image.
bool CoversLayerImage(const CLayer& layer, const TRect& r)
{
    bool covers = false;
    ForLayerImage(layer, [&](const auto& image) {
        covers = r.x <= 0 && r.y <= 0 && int64_t(r.x) + r.w >= image.Width() && int64_t(r.y) + r.h >= image.Height();
    });
    return covers;
}

// The kept levels back in the layer's pyramid (the slot then emptied); false when there are none or they
// no longer fit the layer's levels.
bool GiveLevelsBack(CLayer& layer, TKeptLevels& kept)
{
    bool back = false;
    ForLayerPyramid(layer, kept, [&](auto& pyramid, auto& slot) {
        const auto* now = pyramid.GetLevel(1);
        const auto* was = slot ? slot->GetLevel(1) : nullptr;
        if (!now || !was || now->Width() != was->Width() || now->Height() != was->Height())
            return;
        pyramid.SwapLevels(*slot);
        slot.reset();
        back = true;
    });
    return back;
}

// Pixel layers (16-bit ones with their pixels), folders and pen layers.
bool TakesPart(const CLayer& layer)
{
    return layer.IsTransformable();
}

// A copy of a folder member for putting the folder back: its properties and the images of its kind (a pen
// layer's 32-bit image), and its mask. False when memory ran out.
bool CopyFolderMember(CLayer& copy, const CLayer& member, CDocument* document)
{
    koru::COutOfMemoryWatch watch;
    copy.CopyPropertiesFrom(member, document);
    bool ok = true;
    ForLayerImage(member, [&](const auto& image) {
        ok = LayerTilesOf<std::remove_const_t<std::remove_reference_t<decltype(image)>>>(copy).CopyFrom(image);
    });
    if (ok && member.GetMask()) {
        CLayerMask* mask = copy.GetOrCreateMask(0);
        ok = mask && mask->GetImage().CopyFrom(member.GetMask()->GetImage());
        if (ok)
            mask->SetOffset(member.GetMask()->GetOffsetX(), member.GetMask()->GetOffsetY());
    }
    return ok && !watch.Failed();
}

void TransformToolTranslate(TPolygon& points, double dx, double dy)
{
    for (TPointD& p : points) {
        p.x += dx;
        p.y += dy;
    }
}

}  // namespace

const koru::CImageTile8* GetSelectionContent(const CDocument& document)
{
    return document.HasSelectionContent() ? &document.GetCurrentSelection()->GetMask() : nullptr;
}

bool CTransformTool::BeginFree(CDocument* document)
{
    if (!Capture(document, true))
        return false;
    m_active = true;
    return true;
}

bool CTransformTool::BeginDistort(CDocument* document)
{
    if (!Capture(document, true))
        return false;
    m_active = true;
    m_mode = 1;
    ComputeCorners();
    return true;
}

bool CTransformTool::BeginMesh(CDocument* document)
{
    if (!Capture(document, true))
        return false;
    m_active = true;
    m_mode = 2;
    ResetMesh();
    return true;
}

bool CTransformTool::BeginMove(CDocument* document, bool cut)
{
    if (!Capture(document, cut))
        return false;
    m_active = true;
    m_moveStarted = true;
    return true;
}

const koru::CImageTile8* CTransformTool::SelectionFor(const CLayer& layer, const koru::CImageTile8* sel, bool& failed)
{
    if (!sel || !layer.IsPen())
        return sel;
    if (!m_penMaskBuilt) {
        koru::COutOfMemoryWatch watch;
        const TRect& s = m_sourceRect;
        m_penMaskBuilt = m_penMask.Resize(sel->Width(), sel->Height()) &&
                         (s.w <= 0 || s.h <= 0 || m_penMask.FillRect(s.x, s.y, s.w, s.h, 255)) && !watch.Failed();
        if (!m_penMaskBuilt) {
            failed = true;
            return nullptr;
        }
    }
    return &m_penMask;
}

bool CTransformTool::Capture(CDocument* document, bool cut)
{
    ReleaseSources();
    m_penMask.Clear();
    m_penMaskBuilt = false;
    const bool captured = CaptureAndCut(document, cut);
    // The pen layers' mask is needed by the capture alone.
    m_penMask.Clear();
    m_penMaskBuilt = false;
    return captured;
}

bool CTransformTool::CaptureAndCut(CDocument* document, bool cut)
{
    if (!document)
        return false;
    m_document = document;
    m_cutSource = cut;
    m_mode = 0;
    m_flipped = false;
    m_offsetX = m_offsetY = m_angle = 0.0;
    m_scaleX = m_scaleY = 1.0;
    m_baseOffsetX = m_baseOffsetY = 0.0;
    m_symmetricX = m_symmetricY = false;

    const std::vector<int> roots = document->GetSelectionRoots();
    const koru::CImageTile8* sel = GetSelectionContent(*document);
    {
        CPerfScope perf(kCaptureSlotRect);
        document->GetEditBounds(m_sourceRect, true);
    }

    // Every copy first, then the cut: a layer is changed only once all copies exist.
    for (int i : roots) {
        CLayer* layer = document->GetLayer(i);
        if (layer && TakesPart(*layer) && !CaptureLayer(*layer, i, sel)) {
            m_layers.clear();
            return false;
        }
    }
    if (!m_cutSource)
        return true;
    bool cutOk = true;
    for (const auto& e : m_layers) {
        CLayer& layer = *document->GetLayer(e->layerIndex);
        bool failed = false;
        const koru::CImageTile8* limit = SelectionFor(layer, sel, failed);
        if (failed || !CutLayer(*e, layer, limit)) {
            cutOk = false;
            break;
        }
    }
    if (!cutOk) {
        RestoreSaved();
        m_layers.clear();
        return false;
    }
    return true;
}

bool CTransformTool::CaptureLayer(CLayer& layer, int index, const koru::CImageTile8* sel)
{
    auto entry = std::make_unique<TTransformLayer>();
    entry->layerIndex = index;
    bool pixels = false, mask = false;
    layer.GetEditTargets(pixels, mask);
    const int ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
    const TRect& s = m_sourceRect;
    bool failed = false;
    const koru::CImageTile8* limit = SelectionFor(layer, sel, failed);
    bool ok = !failed;
    if (ok && pixels && layer.IsFolder())
        ok = CaptureFolder(*entry, layer, index, sel);
    else if (ok && pixels)
        ForKindImage(layer, *entry, [&](const auto& image, auto slot) {
            using TTiled = std::decay_t<decltype(image)>;
            std::vector<uint8_t> restored;
            if constexpr (std::is_same_v<TTiled, koru::CImageTile32>) {
                // A 32-bit layer's cut moves what it clears whole aside, for its restore: those tiles
                // need no copy.
                if (m_cutSource && layer.IsPixelLayer())
                    restored = PrepareCutAside(*entry, image, limit, -ox, -oy);
            }
            entry->savedPartial = !restored.empty();
            ok = CaptureImage(slot, image, s.Translated(-ox, -oy), limit, -s.x, -s.y,
                              restored.empty() ? nullptr : &restored);
        });
    // A pixel layer cut in part keeps a copy of its pyramid's levels, which its restore gives back (one cut
    // whole hands them over at the cut).
    if (ok && pixels && m_cutSource && layer.IsPixelLayer() && !CoversLayerImage(layer, s.Translated(-ox, -oy))) {
        CPerfScope perf(kCaptureSlotPyramid);
        ForLayerPyramid(layer, entry->layerLevels,
                        [&](const auto& pyramid, auto& slot) { ok = KeepLevels(pyramid, slot); });
    }
    if (ok && mask && layer.GetMask()) {
        const CLayerMask& m = *layer.GetMask();
        ok = CaptureImage(entry->Mask(), m.GetImage(), s.Translated(-m.GetOffsetX(), -m.GetOffsetY()), sel, -s.x,
                          -s.y);
    }
    if (ok)
        m_layers.push_back(std::move(entry));
    return ok;
}

bool CTransformTool::CaptureFolder(TTransformLayer& entry, CLayer& folder, int index, const koru::CImageTile8* sel)
{
    const TRect& s = m_sourceRect;
    {
        koru::CImageTile32 composite;
        koru::COutOfMemoryWatch watch;
        {
            CPerfScope perf(kCaptureSlotFolder);
            CompositeFolderToTiles(index, composite, nullptr, *m_document, nullptr);
        }
        if (watch.Failed() ||
            !CaptureImage(entry.Image32(), composite, s.Translated(-folder.GetOffsetX(), -folder.GetOffsetY()), sel,
                          -s.x, -s.y))
            return false;
    }
    // What the folder holds is saved as member copies, not as pixels.
    entry.saved32.reset(new (std::nothrow) koru::CImageTile32());
    if (!entry.saved32)
        return false;
    int first = 0, last = -1;
    if (!m_document->GetFolderRange(index, first, last))
        first = last = index;
    CPerfScope perf(kCaptureSlotCopy);
    for (int j = first; j <= last; ++j) {
        const CLayer* member = m_document->GetLayer(j);
        if (!member)
            continue;
        std::unique_ptr<CLayer> copy(new (std::nothrow) CLayer());
        if (!copy || !CopyFolderMember(*copy, *member, m_document))
            return false;
        entry.children.push_back(std::move(copy));
    }
    return true;
}

bool CTransformTool::CutLayer(TTransformLayer& entry, CLayer& layer, const koru::CImageTile8* sel)
{
    bool pixels = false, mask = false;
    layer.GetEditTargets(pixels, mask);
    if (!pixels)
        return true;
    koru::COutOfMemoryWatch watch;
    const TRect& s = m_sourceRect;
    if (!layer.IsFolder()) {
        const int ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
        if (layer.IsPixelLayer() && CoversLayerImage(layer, s.Translated(-ox, -oy))) {
            // Without memory for the hand-over the levels stay and the restore rebuilds them.
            CPerfScope perf(kCaptureSlotRefresh);
            ForLayerPyramid(layer, entry.layerLevels, [](auto& pyramid, auto& slot) { TakeLevels(pyramid, slot); });
        }
        {
            CPerfScope perf(kCaptureSlotCut);
            TTransformLayer* record = layer.IsPixelLayer() ? &entry : nullptr;
            ForLayerImage(layer, [&](auto& image) { TransformToolCutImage(image, sel, -ox, -oy, record); });
        }
        CPerfScope perf(kCaptureSlotRefresh);
        layer.RefreshRect(s.Translated(-ox, -oy), !layer.Has32bppImage());
        return !watch.Failed();
    }
    // A folder: its members' pixels (masks and pen images stay).
    for (const auto& child : entry.children) {
        CLayer* member = m_document->FindLayerById(child->GetId());
        if (!member || member->IsFolder() || member->IsPen())
            continue;
        const int ox = member->GetOffsetX(), oy = member->GetOffsetY();
        {
            CPerfScope perf(kCaptureSlotCut);
            ForLayerImage(*member, [&](auto& image) { TransformToolCutImage(image, sel, -ox, -oy, nullptr); });
        }
        CPerfScope perf(kCaptureSlotRefresh);
        member->RefreshRect(s.Translated(-ox, -oy), false);
    }
    return !watch.Failed();
}

void CTransformTool::RestoreSaved()
{
    if (!m_document)
        return;
    const TRect& s = m_sourceRect;
    for (const auto& e : m_layers) {
        CLayer* layer = m_document->GetLayer(e->layerIndex);
        if (!layer)
            continue;
        bool pixels = false, mask = false;
        layer->GetEditTargets(pixels, mask);
        if (pixels && layer->IsFolder()) {
            // The members whole, tile for tile.
            for (const auto& child : e->children) {
                CLayer* member = m_document->FindLayerById(child->GetId());
                if (!member || member->IsFolder() || member->IsPen() || member->GetKind() != child->GetKind())
                    continue;
                const CLayer& from = *child;
                ForLayerImage(*member, [&](auto& image) {
                    image.CopyFrom(LayerTilesOf<std::remove_reference_t<decltype(image)>>(from));
                });
                member->RefreshAll();
            }
        } else if (pixels) {
            const int x = s.x - layer->GetOffsetX(), y = s.y - layer->GetOffsetY();
            if (ForKindImage(*layer, *e, [&](auto& image, auto slot) { RestoreImage(slot, image, x, y, *e); })) {
                // The pyramid as it was before the cut, else rebuilt. The thumbnail waits for its next read:
                // a commit draws the layer again at once.
                if (GiveLevelsBack(*layer, e->layerLevels))
                    layer->RefreshDerivedRect(x, y, s.w, s.h, false);
                else
                    layer->RefreshRect(TRect(x, y, s.w, s.h), false);
                layer->InvalidateThumbnail();
            }
        }
        if (mask && layer->GetMask() && e->savedMask) {
            CLayerMask& m = *layer->GetMask();
            const int x = s.x - m.GetOffsetX(), y = s.y - m.GetOffsetY();
            RestoreImage(e->Mask(), m.GetImage(), x, y, *e);
            m.RebuildMipmapsRect(x, y, s.w, s.h);
        }
    }
}

void CTransformTool::ReleaseSources()
{
    m_layers.clear();
    m_active = false;
    m_moveStarted = false;
}

namespace {
// The last point within the radius of (x, y) in window pixels (and nearer than 99,999,999), or -1.
int LastWithinReach(const CCanvasView& view, const TPolygon& points, int x, int y, double radius)
{
    int found = -1;
    for (size_t i = 0; i < points.size(); ++i) {
        const TPointD w = view.CanvasToWindow(points[i]);
        const double d = std::hypot(w.x - x, w.y - y);
        if (d < radius && d < 99999999.0)
            found = int(i);
    }
    return found;
}
}  // namespace

int CTransformTool::HitTestTransformHandle(int x, int y, TTransformGrab& grab, bool keepOutline,
                                           const CCanvasView* view)
{
    if (!view)
        view = m_owner;
    grab.ClearFlags();
    if (!view) {
        grab.handle = -1;
        return -1;
    }
    const CViewOptions* options = view->GetViewOptions();
    if (!options && view->GetDocument())
        options = view->GetDocument()->GetViewOptions();
    const double radius = options ? options->handleRadius : 7.0;
    grab.lastResult = 0;
    int result = -1;
    if (m_mode == 0) {
        // The outline with the unrounded offsets.
        const TRect& r = m_sourceRect;
        const double cx = r.x + r.w / 2.0 + m_offsetX, cy = r.y + r.h / 2.0 + m_offsetY;
        const double hw = r.w * m_scaleX / 2.0, hh = r.h * m_scaleY / 2.0;
        TPolygon outline = {{cx - hw, cy - hh}, {cx, cy - hh}, {cx + hw, cy - hh}, {cx + hw, cy},
                            {cx + hw, cy + hh}, {cx, cy + hh}, {cx - hw, cy + hh}, {cx - hw, cy}};
        RotatePoints(outline, cx, cy, m_angle);
        grab.handle = -1;
        result = 2;
        const int hit = m_moveStarted ? -1 : LastWithinReach(*view, outline, x, y, radius);
        if (hit >= 0) {
            grab.handle = hit;
            grab.pressX = x;
            grab.pressY = y;
            result = 0;
            if (keepOutline)
                m_pressOutline = outline;
        } else if (m_moveStarted) {
            result = 1;
        } else {
            // The pointer in the box's own frame, in units of its half sides.
            const TPointD c = view->WindowToCanvas(TPointD(x, y));
            const double dx = c.x - cx, dy = c.y - cy;
            const double ca = std::cos(-m_angle), sa = std::sin(-m_angle);
            const double u = (dx * ca - dy * sa) / (r.w / 2.0 * m_scaleX);
            const double v = (dx * sa + dy * ca) / (r.h / 2.0 * m_scaleY);
            result = std::fabs(u) <= 1.0 && std::fabs(v) <= 1.0 ? 1 : 2;
        }
    }
    if (m_mode == 1 || (m_mode == 0 && IsKeyDown(kKeyControl))) {
        TPolygon handles(m_corners.begin(), m_corners.end());
        for (size_t j = 0; j < 4 && m_corners.size() >= 4; ++j) {
            const TPointD& a = m_corners[j];
            const TPointD& b = m_corners[(j + 1) % 4];
            handles.emplace_back((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
        }
        grab.handle = -1;
        const int hit = LastWithinReach(*view, handles, x, y, radius);
        if (hit >= 0) {
            grab.handle = hit;
            result = 0;
        } else if (m_mode == 1 && m_corners.size() >= 3) {
            const TPointD c = view->WindowToCanvas(TPointD(x, y));
            result = PointInConvexPolygon(m_corners, c.x, c.y) == 1 ? 1 : 2;
        }
    } else if (m_mode == 2) {
        grab.handle = -1;
        const int hit = LastWithinReach(*view, m_meshPoints, x, y, radius);
        if (hit >= 0) {
            // The points are stored row by row: the index is column + row x columns.
            grab.handle = hit;
            result = 0;
        } else {
            result = 2;
            const TPointD c = view->WindowToCanvas(TPointD(x, y));
            for (int row = 0; row + 1 < m_meshRows && result == 2; ++row)
                for (int col = 0; col + 1 < m_meshColumns; ++col) {
                    const TPolygon cell = {*GetMeshPoint(col, row), *GetMeshPoint(col + 1, row),
                                           *GetMeshPoint(col + 1, row + 1), *GetMeshPoint(col, row + 1)};
                    if (PointInConvexPolygon(cell, c.x, c.y) == 1) {
                        result = 1;
                        break;
                    }
                }
        }
    }
    grab.lastResult = result;
    return result;
}

bool CTransformTool::IsChanged() const
{
    return !(m_mode == 0 && m_offsetX == 0.0 && m_offsetY == 0.0 && m_angle == 0.0 && m_scaleX == 1.0 &&
             m_scaleY == 1.0 && !m_flipped);
}

// ---- Free state ----

double CTransformTool::GetOffsetXSnapped() const
{
    return (m_scaleX == 1.0 && m_scaleY == 1.0) || m_fixCenter ? std::floor(m_offsetX + 0.5) : m_offsetX;
}

double CTransformTool::GetOffsetYSnapped() const
{
    return (m_scaleX == 1.0 && m_scaleY == 1.0) || m_fixCenter ? std::floor(m_offsetY + 0.5) : m_offsetY;
}

void CTransformTool::SetAngle(double radians)
{
    constexpr double kTwoPi = 6.283185307179586;
    double a = std::isfinite(radians) ? radians : 0.0;
    if (a < 0.0)
        a += (1.0 - std::trunc(a / kTwoPi)) * kTwoPi;
    if (a > kTwoPi)
        a -= (1.0 - std::trunc((a - kTwoPi) / -kTwoPi)) * kTwoPi;
    m_angle = a;
}

void CTransformTool::GetFreeOutline(std::vector<TPointD>& out) const
{
    const TRect& r = m_sourceRect;
    const double cx = r.x + r.w / 2.0 + GetOffsetXSnapped(), cy = r.y + r.h / 2.0 + GetOffsetYSnapped();
    const double hw = r.w * m_scaleX / 2.0, hh = r.h * m_scaleY / 2.0;
    out = {{cx - hw, cy - hh}, {cx, cy - hh}, {cx + hw, cy - hh}, {cx + hw, cy},
           {cx + hw, cy + hh}, {cx, cy + hh}, {cx - hw, cy + hh}, {cx - hw, cy}};
    RotatePoints(out, cx, cy, m_angle);
}

// ---- Corners ----

void CTransformTool::ComputeCorners()
{
    const double hw = m_sourceRect.w / 2.0, hh = m_sourceRect.h / 2.0;
    m_corners = {{-hw * m_scaleX, -hh * m_scaleY},
                 {hw * m_scaleX, -hh * m_scaleY},
                 {hw * m_scaleX, hh * m_scaleY},
                 {-hw * m_scaleX, hh * m_scaleY}};
    RotatePoints(m_corners, 0.0, 0.0, m_angle);
    const double cx = m_sourceRect.x + hw + m_offsetX, cy = m_sourceRect.y + hh + m_offsetY;
    for (TPointD& p : m_corners) {
        p.x += cx;
        p.y += cy;
    }
}

TPointD CTransformTool::GetCornerCentroid() const
{
    TPointD c;
    PolygonCentroid(m_corners, c.x, c.y);
    return c;
}

void CTransformTool::RotateCorners(double cx, double cy, double a) { RotatePoints(m_corners, cx, cy, a); }

void CTransformTool::TranslateShape(double dx, double dy)
{
    TransformToolTranslate(m_corners, dx, dy);
    TransformToolTranslate(m_meshPoints, dx, dy);
}

TPointD CTransformTool::GetFramePoint(int i) const
{
    const int k = ClampIndex(i, 8);
    const TPointD& a = m_corners[size_t(k / 2)];
    if (k % 2 == 0)
        return a;
    const TPointD& b = m_corners[size_t((k / 2 + 1) % 4)];
    return TPointD((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
}

double CTransformTool::GetDistortScale() const
{
    const int64_t w = m_sourceRect.w, h = m_sourceRect.h;
    const int64_t diagonal = int64_t(std::sqrt(double(w * w + h * h)));
    const double d02 = std::hypot(m_corners[2].x - m_corners[0].x, m_corners[2].y - m_corners[0].y);
    const double d13 = std::hypot(m_corners[3].x - m_corners[1].x, m_corners[3].y - m_corners[1].y);
    const double mean = (d02 + d13) / 2.0;
    if (diagonal == 0 || mean == 0.0)
        return 1.0;
    return mean / double(diagonal);
}

// ---- Mesh ----

void CTransformTool::SetMeshSize(int columns, int rows)
{
    assert(columns >= kMinMeshSide && columns <= kMaxMeshSide && rows >= kMinMeshSide && rows <= kMaxMeshSide);
    m_meshColumns = std::clamp(columns, kMinMeshSide, kMaxMeshSide);
    m_meshRows = std::clamp(rows, kMinMeshSide, kMaxMeshSide);
    m_meshPoints.assign(size_t(m_meshColumns * m_meshRows), TPointD());
    m_mode = 2;
    ResetMesh();
}

void CTransformTool::ResetMesh()
{
    ComputeCorners();
    const int C = m_meshColumns, R = m_meshRows;
    const TPointD &k0 = m_corners[0], &k1 = m_corners[1], &k2 = m_corners[2], &k3 = m_corners[3];
    const auto at = [&](int c, int r) -> TPointD& { return m_meshPoints[size_t(r * C + c)]; };
    const auto lerp = [](const TPointD& a, const TPointD& b, double t) {
        return TPointD(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    };
    at(0, 0) = k0;
    at(C - 1, 0) = k1;
    at(0, R - 1) = k3;
    at(C - 1, R - 1) = k2;
    const double fc = 1.0 / (C - 1), fr = 1.0 / (R - 1);
    for (int c = 1; c <= C - 2; ++c) {
        at(c, 0) = lerp(k0, k1, fc * c);
        at(c, R - 1) = lerp(k3, k2, fc * c);
    }
    for (int r = 1; r <= R - 2; ++r) {
        at(0, r) = lerp(k0, k3, fr * r);
        at(C - 1, r) = lerp(k1, k2, fr * r);
    }
    for (int r = 1; r <= R - 2; ++r)
        for (int c = 1; c <= C - 2; ++c)
            at(c, r) = lerp(at(0, r), at(C - 1, r), fc * c);
}

void CTransformTool::TranslateMesh(double dx, double dy) { TransformToolTranslate(m_meshPoints, dx, dy); }

void CTransformTool::RotateMesh(double cx, double cy, double a) { RotatePoints(m_meshPoints, cx, cy, a); }

TPointD CTransformTool::GetMeshCentroid() const
{
    TPointD c;
    PolygonCentroid(m_meshPoints, c.x, c.y);
    return c;
}

// ---- Records ----

int CTransformTool::FindLayerEntry(int layerIndex) const
{
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i]->layerIndex == layerIndex)
            return int(i);
    return -1;
}
