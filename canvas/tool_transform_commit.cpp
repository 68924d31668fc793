// The transform commit: the layers get their pixels from before the transform back, the step is recorded,
// and each layer's source area is erased and the moving content drawn with the final geometry.

#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "canvas/base/canvas_view.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/perf_counters.h"
#include "canvas/tool_controller.h"
#include "core/blend/blend_context.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "render/base/mipmap.h"
#include "tools/base/selection.h"
#include "tools/tile_job_set.h"
#include "tools/transform_kernels.h"
#include "tools/transform_pixels.h"
#include "tools/transform_tool.h"

namespace {

constexpr int kCommitRefresh = 291;
constexpr int kSlotRestore = 57, kSlotUndo = 58, kSlotErase = 59, kSlotTransform = 60, kSlotRefit = 61,
              kSlotRefresh = 62;

const char* CaptionForKind(int kind)
{
    switch (kind) {
    case kLayer1bpp: return "Transform 1";
    case kLayer8bpp: return "Transform 8";
    case kLayer16bpp: return "Transform 16";
    case kLayer32bpp: return "Transform 32";
    default: return "Transform 64";
    }
}

// The pyramid level a shrink by mean scale s reads: the smallest k in 0..9 with s > 0.5^(k+1) when s is
// at most 0.5, else (or when there is none) 0, the full image.
int SourceLevel(double s)
{
    if (!(s <= 0.5))
        return 0;
    double bound = 0.5;  // 0.5^(k + 1)
    for (int k = 0; k <= 9; ++k, bound *= 0.5) {
        if (s > bound)
            return k;
    }
    return 0;
}

// Where and how the moving content lands in one image: centre in that image's pixels, angle, scales and
// flip of the tool, and the mean scale that picks the source level.
struct TPlacement {
    double cx = 0.0, cy = 0.0;
    double angle = 0.0, scaleX = 1.0, scaleY = 1.0;
    bool flip = false;
    double meanScale = 1.0;
};

TPlacement PlacementIn(const CTransformTool& tool, int originX, int originY)
{
    const TRect& r = tool.GetSourceRect();
    TPlacement p;
    p.cx = tool.GetOffsetXSnapped() + r.x + r.w / 2.0 - originX;
    p.cy = tool.GetOffsetYSnapped() + r.y + r.h / 2.0 - originY;
    p.angle = tool.GetAngle();
    p.scaleX = tool.GetScaleX();
    p.scaleY = tool.GetScaleY();
    p.flip = tool.IsFlipped();
    p.meanScale = (std::fabs(p.scaleX) + std::fabs(p.scaleY)) / 2.0;
    return p;
}

// The source area of an image whose pixel (0, 0) lies at canvas (originX, originY): the selected part, or
// without a selection the source rectangle, set to 0.
template <class TTiled>
void EraseSource(TTiled& image, const koru::CImageTile8* sel, const TRect& source, int originX, int originY)
{
    CPerfScope perf(kSlotErase);
    if (sel)
        transform_pixels::EraseSelected(image, *sel, -originX, -originY);
    else
        transform_pixels::ClearRect(image, source.x - originX, source.y - originY, source.w, source.h);
}

// The pyramid type over a tiled format (1-bit pyramids have 8-bit levels, which the commit never reads).
template <class TTiled>
using TCommitPyramidOf = std::conditional_t<std::is_same_v<TTiled, koru::CImageTile1>, CMipmap1,
                                            CMipmap<typename TTiled::Image>>;

// Level 1 of a pixel layer's pyramid, reduced by the apply engine's tasks from the tiles they draw while
// those are in the cache (TTileFinish), for the layer to adopt after its refit. Not for 1-bit layers, whose
// levels are of another format.
template <class TTiled>
struct TLevel1Work {
    using Pyramid = CMipmap<typename TTiled::Image>;
    const TTiled* image = nullptr;
    typename Pyramid::Level level;

    static bool Prepare(void* context, const std::vector<uint8_t>& tiles)
    {
        auto& w = *static_cast<TLevel1Work*>(context);
        const TSize size = Pyramid::LevelSize(w.image->Width(), w.image->Height(), 1);
        return w.level.Resize(size.width, size.height) && Pyramid::PrepareLevel1(w.level, *w.image, tiles);
    }
    static void AfterDraw(void* context, int col, int row)
    {
        auto& w = *static_cast<TLevel1Work*>(context);
        Pyramid::ReduceIntoLevel1(w.level, *w.image, col, row);
    }
};

// The moving content drawn into image by the tool's mode, from the pyramid level the mode's mean scale
// picks (free: the mean of the scales, widened to the level; distort: the corner quadrangle's; mesh: the
// full image). The tool's points are in image pixels.
template <class TTiled, class TCopy>
void DrawMoving(TTiled& image, const TCopy& copy, const CTransformTool& tool, const TPlacement& p,
                const TWarpParams& params, TProgressFunc progress, TTileFinish* finish = nullptr)
{
    if (!copy.moving)
        return;
    CPerfScope perf(kSlotTransform);
    const TTiled* source = copy.moving.get();
    double factor = 1.0;
    if constexpr (std::is_same_v<typename TCopy::Pyramid::Level, TTiled>) {
        const double s = tool.IsMesh() ? tool.GetMeshScale() : tool.GetMode() == 1 ? tool.GetDistortScale()
                                                                                   : p.meanScale;
        const int k = SourceLevel(s);
        const TTiled* level = k > 0 && copy.pyramid ? copy.pyramid->GetLevel(k) : nullptr;
        if (level && level->Width() > 0 && level->Height() > 0) {
            source = level;
            factor = double(1 << k);
        }
    }
    if (tool.IsMesh())
        TransformMesh(params, image, *source, tool, kMeshCommitSubdivisions, progress, finish);
    else if (tool.GetMode() == 1)
        TransformDistort(params, image, *source, tool, progress, finish);
    else
        TransformFree(params, image, *source, p.cx, p.cy, p.angle, p.scaleX * factor, p.scaleY * factor, p.flip,
                      progress, finish);
}

// One image of a folder member: the part of its saved copy under the source rectangle is what moves; the
// member (already holding its saved pixels) is erased as the rule says, then drawn into. The member's
// pixel (0, 0) lies at canvas (originX, originY).
template <class TTiled>
bool CommitMemberImage(TTiled& image, const TTiled& saved, CTransformTool& tool, bool erase,
                       const koru::CImageTile8* sel, int originX, int originY, const TWarpParams& params,
                       TProgressFunc progress)
{
    using TPyramid = TCommitPyramidOf<TTiled>;
    const TRect& s = tool.GetSourceRect();
    std::unique_ptr<TTiled> moving(new (std::nothrow) TTiled());
    std::unique_ptr<TPyramid> pyramid;
    if (!moving || s.w <= 0 || s.h <= 0 || !moving->Resize(s.w, s.h))
        return false;
    transform_pixels::CopyRect(*moving, 0, 0, saved, s.x - originX, s.y - originY, s.w, s.h);
    if (erase) {
        CPerfScope perf(kSlotErase);
        if (sel) {
            transform_pixels::EraseSelected(image, *sel, -originX, -originY);
            transform_pixels::KeepSelected(*moving, *sel, -s.x, -s.y);
        } else {
            image.Clear();
        }
    }
    if constexpr (!std::is_same_v<TTiled, koru::CImageTile1>) {
        pyramid.reset(new (std::nothrow) TPyramid());
        if (pyramid && pyramid->SetSourceAndResize(moving.get()))
            pyramid->Rebuild();
    }
    const TPlacement placement = PlacementIn(tool, originX, originY);
    tool.TranslateShape(-originX, -originY);
    DrawMoving(image, MakeTransformImage(moving, moving, pyramid), tool, placement, params, progress);
    tool.TranslateShape(originX, originY);
    return true;
}

// A pen layer follows the transform by its strokes, the selected ones when the path tool is current and
// some are selected: the free mode maps them affinely (the x scale negated when flipped), the four-corner
// mode onto the corners; a mesh leaves them. Then the layer is drawn again from its strokes.
void TransformPenLayer(const CDocument& doc, CLayer& layer, const CTransformTool& tool)
{
    CPenStrokes& strokes = layer.GetPenStrokes();
    const TToolState* state = doc.GetToolState();
    const bool all = !(state && state->IsPathTool()) || strokes.GetSelectedCount() == 0;
    const TRect& r = tool.GetSourceRect();
    const int ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
    if (tool.IsFree()) {
        TStrokeTransform t;
        t.cx = r.x + r.w / 2.0 - ox;
        t.cy = r.y + r.h / 2.0 - oy;
        t.sx = tool.IsFlipped() ? -tool.GetScaleX() : tool.GetScaleX();
        t.sy = tool.GetScaleY();
        t.angle = tool.GetAngle();
        t.tx = tool.GetOffsetXSnapped();
        t.ty = tool.GetOffsetYSnapped();
        strokes.TransformAffine(t, all);
    } else if (tool.IsDistort()) {
        TPointD corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = TPointD(tool.GetCorner(i)->x - ox, tool.GetCorner(i)->y - oy);
        strokes.MapToQuad(TRect(r.x - ox, r.y - oy, r.w, r.h), corners, all);
    }
    layer.RedrawAllPenStrokes();
}

// The members of a transformed folder, one by one, from the record's saved copies.
void CommitFolderMembers(CDocument& doc, const TTransformLayer& entry, int folderIndex, CTransformTool& tool,
                         bool erase, const koru::CImageTile8* sel, bool includeHidden, int interpolation,
                         TProgressFunc progress)
{
    int first = 0, last = -1;
    if (!doc.GetFolderRange(folderIndex, first, last))
        return;
    for (int j = first; j < last; ++j) {
        ReportProgressCount(progress, j - first, last - first);
        CLayer* member = doc.GetLayer(j);
        if (!member || (!includeHidden && !doc.IsLayerVisible(j)) || doc.IsLayerLocked(j))
            continue;
        const CLayer* saved = entry.FindChild(member->GetId());
        if (saved && member->IsPen()) {
            TransformPenLayer(doc, *member, tool);
            member->RefreshAll();
            member->Touch();
            continue;
        }
        if (!saved || member->GetKind() != saved->GetKind())
            continue;
        bool pixels = false, mask = false;
        member->GetEditTargets(pixels, mask);
        TWarpParams params;
        bool drawn = false;
        if (pixels && member->IsPixelLayer()) {
            params.filter = member->Is1bpp() ? 0 : interpolation;
            const int ox = member->GetOffsetX(), oy = member->GetOffsetY();
            ForLayerImage(*member, [&](auto& image) {
                drawn = CommitMemberImage(image, LayerTilesOf<std::remove_reference_t<decltype(image)>>(*saved),
                                          tool, erase, sel, ox, oy, params, nullptr);
            });
        }
        if (mask && member->GetMask() && saved->GetMask()) {
            CLayerMask& m = *member->GetMask();
            params.filter = interpolation;
            drawn |= CommitMemberImage(m.GetImage(), saved->GetMask()->GetImage(), tool, erase, sel, m.GetOffsetX(),
                                       m.GetOffsetY(), params, nullptr);
        }
        if (drawn) {
            {
                CPerfScope perf(kSlotRefit);
                member->Refit();
            }
            CPerfScope perf(kSlotRefresh);
            member->RefreshAll();
            member->Touch();
        }
    }
}

// The selection follows a floating move by the snapped offset alone.
void FollowSelection(CDocument& doc, const CTransformTool& tool, CCanvasView* view)
{
    CSelection* selection = doc.GetCurrentSelection();
    if (!selection)
        return;
    koru::CImageTile8& mask = selection->GetMask();
    koru::CImageTile8 copy;
    if (copy.CopyFrom(mask)) {
        mask.Clear();
        const TBlendContext8 ctx = InitBlendParams8(kOpAddLocked);
        mask.BltRectNoMask(&ctx, int(tool.GetOffsetXSnapped()), int(tool.GetOffsetYSnapped()), copy, 0, 0,
                           copy.Width(), copy.Height());
        mask.Optimize();
        selection->RebuildPyramid();
    }
    if (view)
        view->UpdateSelection();
}

}  // namespace

int CToolController::CommitTransform(int interpolation, bool includeHidden, TProgressFunc progress)
{
    CTransformTool* tool = m_transformTool;
    if (!tool)
        return 0;
    bool restored = false;
    bool single = true;
    const auto takesPart = [&](const TLayerCommand& cmd, int index) {
        return cmd.document->GetLayer(index) && (includeHidden || cmd.document->IsLayerVisible(index)) &&
               !cmd.document->IsLayerLocked(index);
    };
    const bool floating = tool->IsActive() && tool->IsMoveStarted() && tool->IsCut();

    const auto check = [&](TLayerCommand&) {
        CPerfScope perf(kSlotRestore);
        tool->RestoreSaved();
        restored = true;
        // Without records (nothing was captured) the commit changes nothing and records no step.
        return tool->GetLayerCount() > 0 && tool->IsChanged();
    };
    const auto push = [&](CUndoManager& undo, TLayerCommand& cmd) {
        CPerfScope perf(kSlotUndo);
        if (tool->GetLayerCount() > 1 || (cmd.layer && cmd.layer->HasMask()) || floating) {
            undo.PushLayers(cmd.document, cmd.document->GetMoveTargets(true), floating, "Transform M");
            single = false;
            return;
        }
        // One entry: its own step, when its pixels change.
        for (int i = 0; i < tool->GetLayerCount(); ++i) {
            const int index = tool->GetEntryLayerIndex(i);
            CLayer* layer = cmd.document->GetLayer(index);
            bool pixels = false, mask = false;
            if (layer)
                layer->GetEditTargets(pixels, mask);
            if (!takesPart(cmd, index) || !pixels)
                continue;
            int first = 0, last = -1;
            if (layer->IsPen())
                undo.PushLayer(layer, index, "Transform Pen");
            else if (layer->IsPixelLayer())
                undo.PushLayer(layer, index, CaptionForKind(layer->GetKind()));
            else if (layer->IsFolder() && cmd.document->GetFolderRange(index, first, last))
                undo.PushFolder(cmd.document, first, last, "Transform F");
        }
    };
    const auto change = [&](TLayerCommand& cmd) {
        CDocument* doc = cmd.document;
        TWarpParams params;
        const bool erase = tool->IsActive() && tool->IsMoveStarted() ? tool->IsCut() : true;
        const koru::CImageTile8* sel = GetSelectionContent(*doc);
        const TRect source = tool->GetSourceRect();
        for (int i = 0; i < tool->GetLayerCount(); ++i) {
            TTransformLayer& entry = tool->GetEntry(i);
            const int index = entry.layerIndex;
            if (!takesPart(cmd, index))
                continue;
            CLayer* layer = doc->GetLayer(index);
            bool pixels = false, mask = false;
            layer->GetEditTargets(pixels, mask);
            const int ox = layer->GetOffsetX(), oy = layer->GetOffsetY();
            bool drawn = false;
            // The apply engine's tasks compact the tiles they draw, which the refit then leaves, and reduce
            // them into level 1 of the pyramid, which the layer adopts once refitted in place.
            TTileFinish finish;
            finish.compact = true;
            std::function<void()> adoptLevel1;
            if (pixels && layer->IsPen()) {
                TransformPenLayer(*doc, *layer, *tool);
            } else if (pixels && layer->IsFolder()) {
                CommitFolderMembers(*doc, entry, index, *tool, erase, sel, includeHidden, interpolation, progress);
            } else if (pixels && layer->IsPixelLayer()) {
                // 1-bit images are always drawn nearest; every other entry gets the chosen filter.
                params.filter = layer->Is1bpp() ? 0 : interpolation;
                const TPlacement placement = PlacementIn(*tool, ox, oy);
                tool->TranslateShape(-ox, -oy);
                drawn = ForKindImage(*layer, entry, [&](auto& image, auto copy) {
                    if (erase)
                        EraseSource(image, sel, source, ox, oy);
                    using TTiled = std::decay_t<decltype(image)>;
                    if constexpr (std::is_same_v<TTiled, koru::CImageTile1>) {
                        DrawMoving(image, copy, *tool, placement, params, progress, &finish);
                    } else {
                        auto work = std::make_shared<TLevel1Work<TTiled>>();
                        work->image = &image;
                        finish.context = work.get();
                        finish.prepare = &TLevel1Work<TTiled>::Prepare;
                        finish.afterDraw = &TLevel1Work<TTiled>::AfterDraw;
                        DrawMoving(image, copy, *tool, placement, params, progress, &finish);
                        if (finish.finished)
                            adoptLevel1 = [work, layer, &finish] { layer->AdoptPyramidLevel1(work->level, finish.drawn); };
                    }
                });
                tool->TranslateShape(ox, oy);
            }
            if (mask && layer->GetMask()) {
                CLayerMask& m = *layer->GetMask();
                const int mx = m.GetOffsetX(), my = m.GetOffsetY();
                params.filter = interpolation;
                const TPlacement placement = PlacementIn(*tool, mx, my);
                tool->TranslateShape(-mx, -my);
                if (erase)
                    EraseSource(m.GetImage(), sel, source, mx, my);
                DrawMoving(m.GetImage(), entry.Mask(), *tool, placement, params, progress);
                tool->TranslateShape(mx, my);
                drawn = true;
            }
            if (drawn) {
                CPerfScope perf(kSlotRefit);
                if (layer->Refit(finish.drawn.empty() ? nullptr : &finish.drawn) && adoptLevel1)
                    adoptLevel1();
            }
            CPerfScope perf(kSlotRefresh);
            if (pixels)
                cmd.updateLayers.push_back(layer);
            if (mask && layer->GetMask() && m_view)
                m_view->UpdateLayerMask(layer);
        }
        if (floating)
            FollowSelection(*doc, *tool, m_view);
        cmd.modified = true;
        return true;
    };

    const bool done = RunLayerCommand(0, check, push, change);
    // Adopted levels are for the command's own refresh only.
    if (CDocument* doc = GetDocument())
        for (int i = 0; i < tool->GetLayerCount(); ++i)
            if (CLayer* layer = doc->GetLayer(tool->GetEntryLayerIndex(i)))
                layer->DropAdoptedLevel1();
    if (!restored)
        tool->RestoreSaved();
    tool->End();
    return done ? kCommitRefresh : 0;
}
