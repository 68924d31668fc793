// The transform commit: the layers get their pixels from before the transform back, the step is recorded,
// and each layer's source area is erased and the moving content drawn with the final geometry.

#include <cmath>
#include <string>
#include <type_traits>

#include "canvas/base/canvas_view.h"
#include "canvas/base/perf_counters.h"
#include "canvas/tool_controller.h"
#include "core/blend/blend_context.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "tools/base/selection.h"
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

// The moving content drawn into image from the level the mean scale picks, with the scales widened to it.
template <class TTiled, class TPyramid>
void DrawMoving(TTiled& image, const TTransformImage<TTiled, TPyramid>& copy, const TPlacement& p,
                const TWarpParams& params, TProgressFunc progress)
{
    if (!copy.moving)
        return;
    CPerfScope perf(kSlotTransform);
    const TTiled* source = copy.moving.get();
    double factor = 1.0;
    if constexpr (std::is_same_v<typename TPyramid::Level, TTiled>) {
        const int k = SourceLevel(p.meanScale);
        const TTiled* level = k > 0 && copy.pyramid ? copy.pyramid->GetLevel(k) : nullptr;
        if (level && level->Width() > 0 && level->Height() > 0) {
            source = level;
            factor = double(1 << k);
        }
    }
    TransformFree(params, image, *source, p.cx, p.cy, p.angle, p.scaleX * factor, p.scaleY * factor, p.flip,
                  progress);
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
        return tool->GetLayerCount() > 0 && tool->IsChanged() && tool->IsFree();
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
            if (takesPart(cmd, index) && pixels && layer->IsPixelLayer())
                undo.PushLayer(layer, index, CaptionForKind(layer->GetKind()));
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
            if (pixels && layer->IsPixelLayer()) {
                // 1-bit images are always drawn nearest; every other entry gets the chosen filter.
                params.filter = layer->Is1bpp() ? 0 : interpolation;
                const TPlacement placement = PlacementIn(*tool, ox, oy);
                tool->TranslateShape(-ox, -oy);
                drawn = ForKindImage(*layer, entry, [&](auto& image, auto& copy) {
                    if (erase)
                        EraseSource(image, sel, source, ox, oy);
                    DrawMoving(image, copy, placement, params, progress);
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
                DrawMoving(m.GetImage(), entry.mask, placement, params, progress);
                tool->TranslateShape(mx, my);
                drawn = true;
            }
            if (drawn) {
                CPerfScope perf(kSlotRefit);
                layer->MoveBy(0, 0);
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
    if (!restored)
        tool->RestoreSaved();
    tool->End();
    return done ? kCommitRefresh : 0;
}
