// The cursor inputs that depend on what lies under the pointer: the eyedropper's reach, the text, frames,
// selection and pixels there, the curve ruler's panel and points, the canvas buttons, and the layer and
// transform states the move, fill and gradient tools are refused by.

#include "brush/base/paint_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"
#include "canvas/cursor_id.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "objects/base/material_list.h"
#include "tools/base/snap.h"
#include "tools/transform_tool.h"

#include <cmath>

namespace {

// The curve ruler's control box under the window point: 1 its move area, 2 its rotate button, 0 its other
// buttons, -1 outside.
int CurvePanelPart(const CSnapRuler& ruler, int x, int y)
{
    if (ruler.curveTitleBar.w <= 0 || !ruler.curveTitleBar.Contains(x, y))
        return -1;
    const TRect* b = ruler.panelButtons;  // off, flip vertically, flip horizontally, rotate
    if (b[3].Contains(x, y))
        return 2;
    if (b[0].Contains(x, y) || b[1].Contains(x, y) || b[2].Contains(x, y))
        return 0;
    return x >= b[1].Right() ? 1 : 0;
}

// A 32-bit layer's pixel at a canvas point is transparent (outside its image counts as transparent).
bool IsClearPixel(const CLayer& layer, int x, int y)
{
    const koru::CImageTile32& image = layer.GetTiles32();
    x -= layer.GetOffsetX();
    y -= layer.GetOffsetY();
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height())
        return true;
    uint32_t v = 0;
    image.GetPixel(&v, x, y);
    return (v >> 24) == 0;
}

}  // namespace

void CToolController::FillPointerCursorInputs(TCursorInputs& in) const
{
    const CDocument* doc = GetDocument();
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !doc->GetToolState())
        return;
    const TToolState& tool = *doc->GetToolState();
    const CViewOptions* options = doc->GetViewOptions();
    const TPointD& p = m_objectTool.GetPointerPos();
    const TPointD& w = m_objectTool.lastWindow;
    const int px = PixelOfCoord(p.x), py = PixelOfCoord(p.y);
    const CKeyStateHistory keys = m_keyHistory.Snapshot();

    if (options) {
        in.quickMask = options->selectionPen;
        in.selectionEraser = options->selectionPenMode != 0;
        in.rightSpoit = options->rightButtonEyedropper;
    }
    // The eyedropper (the tool, the Alt keys, the right button) and the wand. The layer source averages
    // over the sample radius: asked only when a pick is what a press would do.
    if (tool.IsSpoitTool() || in.onlyAlt || in.altShift || (in.rightSpoit && m_objectTool.IsMouseDown()))
        in.canPick = CanPickColorAtPointer(IsKeyDown(kKeyShift) || m_keyMode == kKeyModeSpoit2);
    in.pointerInCanvas = IsPointerInCanvas();

    // Quick mask and the brush.
    if (m_paintContext) {
        const CBrushInfo& brush = m_paintContext->CurrentBrush();
        in.eraseThrough = brush.IsEraseThrough();
        in.bucketReference = m_paintContext->bucketDocumentFirst;
    }
    if (tool.IsDrawKind() || in.quickMask) {
        uint8_t mask = 255;
        in.pointerInSelectionMask = !GetMaskAtPointer(mask) || mask != 0;
        in.protectAlphaOverClear = layer->GetKind() == kLayer32bpp && layer->IsProtectAlpha() &&
                                   in.pointerInCanvas && IsClearPixel(*layer, px, py);
        in.strokeRefused = m_strokeTool.BlockReason() != 0;
    }

    // Move tools: a layer without movable content (a locked or empty one) takes no move.
    if (tool.IsMoveKind()) {
        in.layerCanMove = layer->HasMovableContent();
        in.moveRotateAllowed = in.layerCanMove;
        in.folderOrSeveral = layer->IsFolder() || doc->GetLayers().CountSelected() > 1;
    }

    // Fill tools and gradation.
    if (tool.IsFillKind())
        in.layerFillable = IsCurrentLayerUsable() && doc->IsCurrentLayerToolTarget();
    in.gradationNeedsPixelLayer = !layer->IsEditingMask();
    if (tool.IsBucketTool() && in.bucketReference && in.pointerInCanvas) {
        const uint32_t c = const_cast<CDocument*>(doc)->GetMergedPixel(px, py);
        in.referencePixelBlack = (c & 0xFFFFFFu) == 0;
    }

    // The text under the pointer, and whether it may be edited.
    if (tool.IsTextTool()) {
        int textLayer = -1, object = -1;
        if (FindVectorTextAt(p, textLayer, object) || HitTextLayerAt(p, textLayer)) {
            in.textHit = true;
            in.canEditTextNow = CanEditObjectNow(false, textLayer);
        }
    }

    // The path tool's hover over objects and comic frames.
    if (tool.IsPathTool()) {
        const TPathHit& hit = m_handleHit;
        if (layer->IsVector() && hit.anchorHit) {
            // A vertex of a selected shape object; refused on a layer whose shapes cannot be edited.
            const CMaterial* object = layer->GetObjectList().GetAt(hit.object);
            const bool vertex = object && object->Params().IsPointBased();
            in.pathHit = vertex && !layer->HasSelectedShapeObject() ? kCursorForbidden
                         : tool.IsPathSubKind0()                    ? kCursorPath
                                                                    : 56;
        } else if (!layer->IsVector() && layer->GetFrameList().GetCount() > 0) {
            const int handle = HitTestFrameHandle(int(std::lround(w.x)), int(std::lround(w.y)));
            if (handle >= 0)
                in.pathHit = IsHorizontalEdgeHandle(handle) ? kCursorSizeHor
                             : IsVerticalEdgeHandle(handle) ? kCursorSizeVer
                                                            : kCursorSizeAll;
            else if (HitFrameAtPointer() >= 0)
                in.pathHit = kCursorMove;
        }
    }
    if (layer->IsVector()) {
        const CMaterial* current = layer->GetObjectList().GetCurrent();
        in.vectorFrameObject = current && (current->GetKind() == CMaterial::kKindFrame ||
                                           current->GetKind() == CMaterial::kKindFrameRect);
    }

    // Selection tools: a combine key held keeps the tool's own cursor over the selection.
    in.anyCombineKey = IsSelectAddKeys(keys) || IsSelectSubtractKeys(keys) || IsSelectIntersectKeys(keys);

    // A mesh transform locked to its points neither moves nor turns as a whole.
    if (m_transformTool && m_transformTool->IsActive())
        in.transformLocked = m_transformTool->IsMesh() && m_transformTool->IsLockMesh();

    // The curve ruler set up and not being edited: its control box, its points near the pointer, and
    // whether a stroke here would follow it.
    if (const CSnapRuler* ruler = doc->GetSnapRuler(); ruler && ruler->kind == CSnapRuler::kCurve && !ruler->editing) {
        in.curveSnapShown = true;
        in.curvePanelPart = CurvePanelPart(*ruler, PixelOfCoord(w.x), PixelOfCoord(w.y));
        in.curveNearPoint = FindSnapPointNearPointer() >= 0;
        in.strokeHasSnapPoint = m_strokeTool.CurvePointUnderPointer() >= 0;
    }

    // The canvas window's own buttons.
    in.onCanvasButton = m_view && m_view->HitOverlayButton(w.x, w.y) >= 0;
}
