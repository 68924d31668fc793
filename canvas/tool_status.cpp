/*
 * Gathers the state of the document, layer, tools and keys into plain input structures, from which
 * the status texts are made and the cursor can be chosen. The two Make methods only read, and they
 * leave defaults in place for whatever is absent, so callers need no null tests of their own. The
 * Show methods turn such a snapshot into the position and info texts. RefreshStatusTexts takes one
 * snapshot and picks between move offset and hint, while UpdateStatusTexts renews the info text
 * alone.
 */
#include "brush/base/paint_context.h"
#include "canvas/base/view_options.h"
#include "canvas/cursor_id.h"
#include "canvas/status_text.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "tools/base/snap.h"
#include "tools/transform_tool.h"

void CToolController::ShowPixelInfo(const TStatusInputs& in)
{
    SetStatusText(kStatusPositionText, PositionText(in));
    SetStatusText(kStatusInfoText, PixelInfoText(in));
}

void CToolController::ShowHint(const TStatusInputs& in, bool strokeInProgress)
{
    // Both texts stay as they are during a stroke, so a hint does not replace what is shown while
    // drawing.
    if (strokeInProgress)
        return;
    SetStatusText(kStatusPositionText, PositionText(in));
    SetStatusText(kStatusInfoText, HintText(in));
}

void CToolController::ShowMoveOffset(const TStatusInputs& in)
{
    const QString text = MoveOffsetText(in);
    // An empty text means there is no offset to show, and the previous position text is then left
    // standing.
    if (!text.isEmpty())
        SetStatusText(kStatusPositionText, text);
}

void CToolController::ShowDragSize(const TStatusInputs& in)
{
    SetStatusText(kStatusPositionText, DragSizeText(in));
}

void CToolController::ClearPositionText() { SetStatusText(kStatusPositionText, EmptyText()); }

// Takes the snapshot for the status texts. The result holds pointers to the current layer and to a
// buffer of the document, so it should be used at once and not kept across changes to either.
TStatusInputs CToolController::MakeStatusInputs() const
{
    TStatusInputs in;
    const CDocument* doc = GetDocument();
    if (!doc)
        return in;
    if (const TToolState* tool = doc->GetToolState())
        in.tool = *tool;
    const CPointerTool& p = m_objectTool;
    in.pointerCanvas = p.pointerCanvas;
    in.pointerSnapped = p.pointerSnapped;
    in.pressCanvas = p.pressCanvas;
    in.pressSnapped = p.pressSnapped;
    in.movingLayers = p.IsMovePending();
    in.movingSelection = p.movingSelection != 0;
    in.layer = doc->GetCurrentLayer();
    // The pending move belongs to the layer, so without one both deltas keep their defaults.
    if (in.layer) {
        in.pendingMoveX = in.layer->GetMoveDeltaX();
        in.pendingMoveY = in.layer->GetMoveDeltaY();
    }
    in.dpi = doc->GetDpi();
    if (const CPaintContext* paint = m_paintContext) {
        in.spoitSource = paint->spoitReference;
        in.spoitRadius = paint->spoitAveraging;
        in.fillFromCentre = paint->fillFromCenter;
        in.fillConstrain = paint->fillKeepRatio;
        in.selectFromCentre = paint->selectFromCenter;
        in.selectConstrain = paint->selectKeepRatio;
        const CBrushInfo& brush = paint->CurrentBrush();
        in.brushKind = brush.kind;
        in.brushAlpha = brush.alpha;
        in.brushPressTrans = brush.blocks[0].uOpacityControl.enabled[kInputPressure];
        in.scriptBasePoint = brush.UsesScriptBase(brush.kind);
    }
    in.strokeReadiness = m_strokeTool.BlockReason();
    // The tool object can exist without a transform running, so both are tested before its offsets
    // are taken.
    if (m_transformTool && m_transformTool->IsActive()) {
        in.transformActive = true;
        in.transformOffsetX = m_transformTool->GetOffsetX();
        in.transformOffsetY = m_transformTool->GetOffsetY();
    }
    if (const CSnapRuler* ruler = doc->GetSnapRuler()) {
        in.snapKind = ruler->kind;
        in.snapSetup = ruler->editing;
        in.snapVerticesFixed = ruler->verticesFixed;
        in.snapPointCount = int(ruler->points.size());
    }
    if (const CViewOptions* options = doc->GetViewOptions())
        in.zoomDir = options->zoomDirection;
    in.liquifyMap = &GetDocument()->GetStrokeBuffers().work64a;
    in.spaceCtrl = IsSpaceCtrl(m_keyHistory);
    in.spaceCtrlAlt = IsSpaceCtrlAlt(m_keyHistory);
    return in;
}

void CToolController::RefreshStatusTexts()
{
    const TStatusInputs in = MakeStatusInputs();
    // A pending move of layers or of a selection takes precedence over the hint, and then the info
    // text is not touched.
    if (m_objectTool.IsMovePending() || m_objectTool.movingSelection)
        ShowMoveOffset(in);
    else
        ShowHint(in, m_strokeTool.inProgress);
}

// Takes the snapshot for the cursor choice. The key flags are all derived from the same key
// history, so they describe one moment.
TCursorInputs CToolController::MakeCursorInputs() const
{
    TCursorInputs in;
    const CDocument* doc = GetDocument();
    if (!doc)
        return in;
    if (const TToolState* tool = doc->GetToolState())
        in.tool = *tool;
    const CLayer* layer = doc->GetCurrentLayer();
    in.hasLayer = layer != nullptr;
    if (layer) {
        in.layerKind = layer->GetKind();
        in.layerHasMask = layer->HasMask();
        in.maskIsEditTarget = layer->IsEditingMask();
        in.hasComicFrames = layer->GetFrameList().GetCount() > 0;
        in.penRerendering = layer->IsPenRendering();
    }
    in.keyMode = m_keyMode;
    in.onlyA = IsOnlyKeyA(m_keyHistory);
    in.onlyZ = IsOnlyKeyZ(m_keyHistory);
    in.onlyAlt = IsOnlyAlt(m_keyHistory);
    in.altShift = IsAltShift(m_keyHistory);
    in.ctrlAlt = IsCtrlAlt(m_keyHistory);
    in.ctrl = IsOnlyCtrl(m_keyHistory);
    in.space = IsOnlySpace(m_keyHistory);
    in.spaceCtrl = IsSpaceCtrl(m_keyHistory);
    in.spaceCtrlAlt = IsSpaceCtrlAlt(m_keyHistory);
    in.rotateKeys = IsRotateKeys(m_keyHistory);
    const CPointerTool& p = m_objectTool;
    // 0 stands for no button held; GetButton is asked only while the mouse is down.
    in.pointerButton = p.IsMouseDown() ? p.GetButton() : 0;
    in.tempPan = p.IsTempPan();
    in.tempRotate = p.IsTempRotate();
    if (m_paintContext) {
        in.brushKind = m_paintContext->CurrentBrush().kind;
        in.shapeMode = m_paintContext->brushShapeMode;
    }
    if (const CSnapRuler* ruler = doc->GetSnapRuler()) {
        in.snapEditing = ruler->editing;
        // Editing and being switched on are reported separately, as a ruler can be in one state
        // without the other.
        in.snapOn = ruler->kind != CSnapRuler::kOff;
    }
    in.overSelection = IsPointerOnSelection();
    in.combineMode = GetSelectCombineMode();
    in.canDrawNow = CanDrawNow();
    in.noClickedPoints = m_clickedPoints.empty();
    in.filterMode = m_mode == kModeFilter;
    in.busy = m_busy;
    if (m_transformTool && m_transformTool->IsActive()) {
        in.transformActive = true;
        in.transformHit = m_transformHit.lastResult;
        // 1 for a horizontal edge, 2 for a vertical one and 0 for anything else; the horizontal
        // test comes first and wins.
        in.transformSide = m_transformHit.IsHorizontalEdge() ? 1 : m_transformHit.IsVerticalEdge() ? 2 : 0;
    }
    // Runs last, on inputs that already hold the values set above.
    FillPointerCursorInputs(in);
    return in;
}

// Renews the info text only and leaves the position text alone. While busy it does nothing, so a
// text shown during a long operation is not overwritten.
void CToolController::UpdateStatusTexts()
{
    const CDocument* doc = GetDocument();
    if (IsBusy() || !doc)
        return;
    SetStatusText(kStatusInfoText, HintText(MakeStatusInputs()));
}
