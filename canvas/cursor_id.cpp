#include "canvas/cursor_id.h"

#include "document/layer_props.h"

namespace {

constexpr int kBrushErase = 3, kBrush16 = 16, kBrush17 = 17, kBrush20 = 20;
constexpr int kKeyModeStraight = 8;

bool IsPixelKind(int kind) { return kind >= kLayer1bpp && kind <= kLayer64bpp; }

}  // namespace

int GetCursorId(const TCursorInputs& in)
{
    if (!in.hasLayer)
        return kCursorArrow;
    const TToolState& t = in.tool;
    const bool vector = in.layerKind == kLayerVector;
    int f = kCursorArrow;

    // Drawing tools.
    if (t.IsDrawKind()) {
        if (in.brushKind == kBrush16)
            f = in.onlyAlt ? kCursorBrush16Alt : kCursorBrush16;
        else if (in.brushKind == kBrush17)
            f = kCursorBrush17;
        else
            f = in.brushKind == kBrushErase ? kCursorEraser : kCursorBrush;
        if (in.tabletEraser)
            f = kCursorEraser;
    }
    if (in.quickMask)
        f = in.selectionEraser ? kCursorEraser : kCursorBrush;
    const bool drawing = t.IsDrawKind() || in.quickMask;
    if (drawing) {
        if (in.onlyZ)
            f = kCursorBrushStraight;
        const bool toLayer = !in.layerHasMask || !in.maskIsEditTarget;
        if (toLayer && !(IsPixelKind(in.layerKind) || in.eraseThrough || in.brushKind == kBrush20 || in.quickMask))
            f = kCursorForbidden;
    }
    if (drawing && !in.snapEditing) {
        if (in.pointerButton == 2 && f != kCursorForbidden)
            f = kCursorEraser;
        if (in.layerKind == kLayerPen && in.penRerendering)
            f = kCursorForbidden;
        else if (in.snapOn && f != kCursorForbidden)
            f = kCursorBrushSnap;
        if (!in.quickMask) {
            if (in.keyMode == kKeyModeStraight || in.shapeMode != 0)
                f = vector ? kCursorForbidden : kCursorBrushStraight;
            if (!in.pointerInSelectionMask)
                f = kCursorBrushDisabled;
            if (in.layerKind == kLayer32bpp && in.protectAlphaOverClear)
                f = kCursorBrushDisabled;
        }
        if (in.strokeRefused)
            f = kCursorForbidden;
    }

    // View tools and their temporary keys.
    if (t.IsHandTool() || in.tempPan)
        f = kCursorHandOpen;
    if (t.IsRotateViewTool() || in.tempRotate)
        f = kCursorHandClosed;
    if (t.IsSpoitTool())
        f = in.canPick ? kCursorSpoit : kCursorForbidden;
    if (t.IsLineMeasureTool())
        f = kCursorMeasure;
    if (t.IsZoomOutTool())
        f = kCursorZoomOut;
    if (t.IsZoomInTool())
        f = kCursorZoomIn;

    // Move tools.
    if (t.IsMoveTool()) {
        f = kCursorForbidden;
        if (in.layerCanMove)
            f = in.folderOrSeveral ? kCursorMoveGroup : kCursorMove;
        if (IsPixelKind(in.layerKind) && in.overSelection)
            f = in.ctrl ? kCursorMoveSelectionCtrl : kCursorMoveSelection;
    }
    if (t.IsMoveSubKind1())
        f = in.moveRotateAllowed ? kCursorRotate : kCursorForbidden;

    // Fill tools.
    if (t.IsFillKind()) {
        f = kCursorCross;
        if (t.IsBucketTool()) {
            f = kCursorBucket;
            if (in.bucketReference && !in.ctrl && in.referencePixelBlack)
                f = kCursorForbidden;
            if (vector)
                f = kCursorForbidden;
        }
        if (!in.layerFillable)
            f = kCursorForbidden;
    }
    if (t.IsGradTool())
        f = in.gradationNeedsPixelLayer && !IsPixelKind(in.layerKind) ? kCursorForbidden : kCursorGradation;
    if (t.IsTextTool())
        f = in.textHit ? kCursorMove : kCursorIBeam;
    if (t.IsPathTool()) {
        // The object tools' hit gives the finer states; without one the layer's default holds.
        if (in.pathHit >= 0)
            f = in.pathHit;
        else if (vector)
            f = kCursorPath;
        else if (in.hasComicFrames)
            f = kCursorArrow;
        else
            f = kCursorForbidden;
    }
    if (t.IsDivTool())
        f = (vector && in.vectorFrameObject) || in.hasComicFrames ? kCursorDivide : kCursorForbidden;

    // Selection tools.
    if (t.IsSelectKind() && !t.IsSelectPenTool()) {
        const int m = in.combineMode >= 0 && in.combineMode <= 3 ? in.combineMode : 0;
        if (t.IsSelectRectTool())
            f = m == 0 ? kCursorSelect : kCursorSelect + 1 + m;
        else if (t.IsSelectEllipseTool())
            f = kCursorEllipse + m;
        else if (t.IsSelectPolygonTool())
            f = kCursorPolygon + m;
        else if (t.IsWandTool())
            f = in.pointerInCanvas ? kCursorWand + m : kCursorForbidden;
        else if (t.IsLassoTool())
            f = kCursorLasso + m;
        if (!in.quickMask && !in.anyCombineKey && in.overSelection)
            f = kCursorSelectMove;
    }

    if (t.IsLayerEditTool()) {
        const bool can = t.IsTextTool() && in.textHit ? in.canEditTextNow : in.canDrawNow;
        if (!can)
            f = kCursorForbidden;
    }

    if (in.transformActive) {
        switch (in.transformHit) {
        case 2: f = in.transformLocked ? kCursorForbidden : kCursorRotate; break;
        case 1: f = in.transformLocked ? kCursorForbidden : kCursorMove; break;
        case 0: f = in.transformSide == 1 ? kCursorSizeHor : in.transformSide == 2 ? kCursorSizeVer : kCursorSizeAll; break;
        default: f = kCursorForbidden; break;
        }
    }

    if (in.ctrlAlt && !t.IsPathTool())
        f = kCursorCross;
    if (in.onlyA)
        f = kCursorLayerPick;
    if ((in.onlyAlt || in.altShift) && !t.IsDrawSubKind3())
        f = in.canPick ? kCursorSpoit : kCursorForbidden;

    if (in.curveSnapShown) {
        if (in.curvePanelPart >= 0)
            f = in.curvePanelPart == 1 ? kCursorMove : in.curvePanelPart == 2 ? kCursorRotate : kCursorArrow;
        else if (in.curveNearPoint)
            f = kCursorSizeByHandle;
        else if (t.IsDrawKind() && !in.strokeHasSnapPoint)
            f = kCursorBrushDisabled;
    }

    if (in.onCanvasButton)
        f = kCursorArrow;
    else if (in.spaceCtrlAlt)
        f = kCursorZoomOut;
    else if (in.spaceCtrl)
        f = kCursorZoomIn;
    else if (in.rotateKeys)
        f = kCursorHandClosed;
    else if (in.space)
        f = kCursorHandOpen;

    if (in.pointerButton == 2 && in.rightSpoit && in.noClickedPoints)
        f = in.canPick ? kCursorSpoit : kCursorForbidden;

    if (in.filterMode && f != kCursorHandOpen)
        f = kCursorForbidden;
    if (in.busy)
        f = kCursorBusy;
    return f;
}

const char* CursorImageName(int id)
{
    static const char* const kSelect[] = {"cursor_select", "cursor_select_move", "cursor_select_plus",
                                          "cursor_select_minus", "cursor_select_and"};
    static const char* const kWand[] = {"cursor_wand", "cursor_wand_plus", "cursor_wand_minus", "cursor_wand_and"};
    static const char* const kLasso[] = {"cursor_srope", "cursor_srope_plus", "cursor_srope_minus",
                                         "cursor_srope_and"};
    static const char* const kPolygon[] = {"cursor_spolygon", "cursor_spolygon_plus", "cursor_spolygon_minus",
                                           "cursor_spolygon_and"};
    static const char* const kEllipse[] = {"cursor_sellipse", "cursor_sellipse_plus", "cursor_sellipse_minus",
                                           "cursor_sellipse_and"};
    switch (id) {
    case 3: return "cursor_eraser";
    case 4: case 45: return "cursor_move";
    case 5: return "cursor_rot";
    case 7: return "cursor_div";
    case 8: return "cursor_bucket";
    case 9: return "cursor_spoit";
    case 11: return "cursor_grad";
    case 12: return "cursor_cross";
    case 13: return "cursor_brush";
    case 14: case 15: return "cursor_brush_str";
    case 16: return "cursor_brush_dis";
    case 19: return "cursor_zoomin";
    case 20: return "cursor_zoomout";
    case 46: return "cursor_moveselect";
    case 58: return "cursor_layer";
    default: break;
    }
    if (id >= 21 && id <= 25) return kSelect[id - 21];
    if (id >= 26 && id <= 29) return kWand[id - 26];
    if (id >= 30 && id <= 33) return kLasso[id - 30];
    if (id >= 34 && id <= 37) return kPolygon[id - 34];
    if (id >= 38 && id <= 41) return kEllipse[id - 38];
    return "";
}
