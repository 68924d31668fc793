/*
 * Collects document, pointer and paint settings into one TOverlayInput and passes it to the
 * drawing function for the current rubber band. MakeOverlayInput fills the general part, and
 * MakePointerOverlayInput builds on it with the pointer tool's snapped state. DrawPointerOverlays
 * makes a fresh input for each draw, so overlays follow the latest pointer position and settings.
 */
#include "brush/base/paint_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "tools/base/snap.h"

bool CToolController::IsCurrentLayerUsable() const
{
    const CDocument* doc = GetDocument();
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return false;
    const TToolState* tool = doc->GetToolState();
    // These tools are refused on a vector layer while the view is turned or mirrored; on other
    // layers the view does not matter.
    if (layer->IsVector() && m_view->GetTransform().IsRotatedOrMirrored() && tool &&
        (tool->IsFillRectTool() || tool->IsFillEllipseTool() || tool->IsFillRectFrameTool()))
        return false;
    return true;
}

TOverlayInput CToolController::MakeOverlayInput() const
{
    TOverlayInput in;
    CDocument* doc = GetDocument();
    // Without a document the input keeps its defaults and its callbacks stay unset.
    if (!doc)
        return in;
    CCanvasView* view = m_view;
    // The callbacks hold the bare view pointer, so the input must not outlive the view.
    in.canvasToWindow = [view](const TPointD& p) { return view->CanvasToWindow(p); };
    in.windowToCanvas = [view](const TPointD& p) { return view->WindowToCanvas(p); };
    in.markDirtyAll = [view] { view->AddDirtyAll(); };
    in.canvasWidth = doc->GetWidth();
    in.canvasHeight = doc->GetHeight();
    if (const TToolState* tool = doc->GetToolState())
        in.tool = *tool;

    // Snapped positions start out equal to the raw ones; MakePointerOverlayInput replaces them.
    in.pressCanvas = in.pressSnapped = m_objectTool.GetPressPos();
    in.pointerCanvas = in.pointerSnapped = m_objectTool.GetPointerPos();
    in.documentShift = doc->IsShiftAtPress();
    in.layerUsable = IsCurrentLayerUsable();
    if (const CSnapRuler* ruler = doc->GetSnapRuler())
        in.snapRulerSetup = ruler->editing;

    if (const CPaintContext* paint = m_paintContext) {
        const CLayer* layer = doc->GetCurrentLayer();
        in.symmetry = ChooseOverlaySymmetry(in.tool, layer && layer->IsPen(), paint->brushSymmetry,
                                            paint->shapeSymmetry);
        // A pointer into the paint context, not a copy: it is valid only as long as that context.
        // Without a context these fields keep their defaults.
        in.brushSymmetry = &paint->brushSymmetry;
        in.shapeMode = paint->brushShapeMode;
        in.shapeConstrain = paint->brushShapeVariant;
        in.fillConstrain = paint->fillKeepRatio;
        in.fillFromCentre = paint->fillFromCenter;
        in.fillRoundCorner = paint->fillRoundCorner;
        in.fillRoundness = paint->fillCornerRatio;
        in.selectConstrain = paint->selectKeepRatio;
        in.selectFromCentre = paint->selectFromCenter;
        in.selectRoundCorner = paint->selectRoundCorner;
        in.selectRoundness = paint->selectCornerRatio;
    }
    return in;
}

TOverlayInput CToolController::MakePointerOverlayInput() const
{
    TOverlayInput in = MakeOverlayInput();
    // Has to follow MakeOverlayInput, which would otherwise overwrite the snapped points with raw
    // ones.
    in.pointerSnapped = m_objectTool.pointerSnapped;
    in.pressSnapped = m_objectTool.pressSnapped;
    in.lineAnchor = m_objectTool.lineAnchor;
    in.movingSelection = m_objectTool.movingSelection != 0;
    in.clickedPoints = m_clickedPoints;
    in.shiftHeld = IsOnlyShift(m_keyHistory);
    return in;
}

void CToolController::DrawPointerOverlays()
{
    const CDocument* doc = GetDocument();
    if (!doc || !doc->GetToolState() || !m_paintContext || !m_view)
        return;
    // The rubber band the pointer tool chose.
    switch (m_objectTool.GetRubberBand()) {
    case CPointerTool::kBandPolyline:
        // Lasso and polygon share this band, so the drag kind tells them apart.
        if (m_objectTool.GetDragKind() == CPointerTool::kDragLasso)
            DrawLassoOverlay(MakePointerOverlayInput());
        else
            DrawPolygonOverlay(MakePointerOverlayInput(), false);
        break;
    case CPointerTool::kBandClosedPolyline:
        DrawPolygonOverlay(MakePointerOverlayInput(), false);
        break;
    case CPointerTool::kBandLine:
        DrawLineOverlay(MakePointerOverlayInput());
        break;
    case CPointerTool::kBandRect:
        DrawRectOverlay(MakePointerOverlayInput());
        break;
    case CPointerTool::kBandEllipse:
        DrawEllipseOverlay(MakePointerOverlayInput());
        break;
    case CPointerTool::kBandShiftLine:
        DrawShiftLineOverlay(MakePointerOverlayInput());
        break;
    // Other bands draw nothing.
    default:
        break;
    }
}
