#pragma once
// The application's current-tool record; every document keeps a pointer to it. A fresh record is the
// brush tool with the stroke-buffer hold off. Beside it: the predicates over the held keys of a canvas's
// key ring and the key mode (the temporary tool the held keys call up).

#include <cstdint>

class CKeyStateHistory;

struct TToolState {
    // Tool families.
    enum : int32_t {
        kDraw = 0, kFill = 1, kPath = 3, kDivide = 4, kSelect = 5, kMove = 6, kView = 7, kText = 8, kGradation = 9,
    };

    // Set at the start of a stroke when Ctrl is held and the brush allows it: an edge stroke keeps its
    // buffers for the next one.
    bool strokeBufferHold = false;
    int32_t kind = 0;
    int32_t drawSubKind = 0;    // 0 brush, 1 eraser, 2 dot pen, 3 pattern pen, 4 liquify
    int32_t fillSubKind = 0;    // 0 rect, 1 ellipse, 2 polygon, 3 line, 4 bucket, 5 frame, 6 rect frame, 7 lasso
    int32_t selectSubKind = 0;  // 0 rect, 1 ellipse, 2 polygon, 3 lasso, 4 magic wand, 5 selection pen or eraser
    int32_t pathSubKind = 0;    // 0..3
    int32_t moveSubKind = 0;    // 0, 1
    int32_t viewSubKind = 0;    // 0 hand, 1 rotate, 2 eyedropper, 3 zoom in, 4 zoom out, 5 line measure

    // ---- Simple predicates ----
    bool IsDrawKind() const { return kind == kDraw; }
    bool IsBrushTool() const { return Draw(0); }
    bool IsEraserTool() const { return Draw(1); }
    bool IsDotTool() const { return Draw(2); }
    bool IsDrawSubKind3() const { return Draw(3); }
    bool IsLiquifyTool() const { return Draw(4); }
    bool IsFillKind() const { return kind == kFill; }
    bool IsFillRectTool() const { return Fill(0); }
    bool IsFillEllipseTool() const { return Fill(1); }
    bool IsFillPolygonTool() const { return Fill(2); }
    bool IsFillLineTool() const { return Fill(3); }
    bool IsBucketTool() const { return Fill(4); }
    bool IsFillFrameTool() const { return Fill(5); }
    bool IsFillRectFrameTool() const { return Fill(6); }
    bool IsFillLassoTool() const { return Fill(7); }
    // The move tools.
    bool IsMoveKind() const { return kind == kMove; }
    bool IsPathTool() const { return kind == kPath; }
    bool IsPathSubKind0() const { return Path(0); }
    bool IsPathSubKind1() const { return Path(1); }
    bool IsPathSubKind2() const { return Path(2); }
    bool IsPathSubKind3() const { return Path(3); }
    bool IsDivTool() const { return kind == kDivide; }
    bool IsSelectKind() const { return kind == kSelect; }
    bool IsSelectRectTool() const { return Select(0); }
    bool IsSelectEllipseTool() const { return Select(1); }
    bool IsSelectPolygonTool() const { return Select(2); }
    bool IsLassoTool() const { return Select(3); }
    bool IsWandTool() const { return Select(4); }
    bool IsSelectPenTool() const { return Select(5); }
    bool IsMoveTool() const { return kind == kMove && moveSubKind == 0; }
    bool IsMoveSubKind1() const { return kind == kMove && moveSubKind == 1; }
    bool IsHandTool() const { return View(0); }
    bool IsRotateViewTool() const { return View(1); }
    bool IsSpoitTool() const { return View(2); }
    bool IsZoomInTool() const { return View(3); }
    bool IsZoomOutTool() const { return View(4); }
    bool IsLineMeasureTool() const { return View(5); }
    bool IsTextTool() const { return kind == kText; }
    bool IsGradTool() const { return kind == kGradation; }
    bool IsDrawOrSelectPen() const { return IsDrawKind() || IsSelectPenTool(); }

    // ---- Compound predicates ----
    // Tools that stroke with the brush engine (the dot pen is not one).
    bool IsBrushStrokeTool() const { return Draw(0) || Draw(1) || Draw(3) || Draw(4) || Select(5); }
    bool IsBrushOrSelectPen() const { return Draw(0) || Select(5); }
    bool IsFreehandTool() const { return IsBrushStrokeTool() || Fill(7) || Select(3); }
    bool IsRectOrEllipseShape() const { return Fill(0) || Fill(1) || Select(0) || Select(1); }
    bool IsRectOrPolygonShape() const { return Fill(0) || Fill(2) || Select(0) || Select(2); }
    bool IsDragRectTool() const { return Select(0) || Select(1) || Fill(0) || Fill(1) || Fill(6); }
    bool IsShapeFillTool() const { return Fill(0) || Fill(1) || Fill(2) || Fill(3) || Fill(5) || Fill(6); }
    // shapeMode: the paint context's brush shape mode (0 freehand, 1 line, 2 polyline, 3 polygon, 6 list).
    bool IsPointListTool(int shapeMode) const
    {
        return Fill(2) || Fill(3) || Fill(5) || Select(2) || (IsDrawKind() && (shapeMode == 2 || shapeMode == 3));
    }
    bool IsShapeMode6(int shapeMode) const { return IsDrawKind() && shapeMode == 6; }
    bool IsLineDragTool(int shapeMode) const
    {
        return (IsDrawKind() && shapeMode == 1) || kind == kGradation || View(5) || kind == kDivide;
    }
    bool IsLayerEditTool() const
    {
        return kind == kDraw || kind == kFill || kind == kPath || kind == kMove || kind == kText ||
               kind == kGradation;
    }
    bool IsDrawKindOr(bool flag) const { return IsDrawKind() || (flag && (kind == kMove || kind == kPath)); }
    bool IsNotDrawSubKind3() const { return !Draw(3); }

    // ---- Setters: the kind and the family's sub-kind; other families keep theirs ----
    void SetBrush() { SetDraw(0); }
    void SetEraser() { SetDraw(1); }
    void SetDot() { SetDraw(2); }
    void SetLiquify() { SetDraw(4); }
    void SetFillRect() { SetFill(0); }
    void SetFillEllipse() { SetFill(1); }
    void SetFillPolygon() { SetFill(2); }
    void SetBucket() { SetFill(4); }
    void SetFillLasso() { SetFill(7); }
    void SetPath() { kind = kPath; }
    void SetDiv() { kind = kDivide; }
    void SetSelectRect() { SetSelect(0); }
    void SetSelectEllipse() { SetSelect(1); }
    void SetSelectPolygon() { SetSelect(2); }
    void SetLasso() { SetSelect(3); }
    void SetWand() { SetSelect(4); }
    void SetSelectPen() { SetSelect(5); }
    void SetMove()
    {
        kind = kMove;
        moveSubKind = 0;
    }
    void SetHand() { SetView(0); }
    void SetSpoit() { SetView(2); }
    void SetText() { kind = kText; }
    void SetGrad() { kind = kGradation; }

private:
    bool Draw(int s) const { return kind == kDraw && drawSubKind == s; }
    bool Fill(int s) const { return kind == kFill && fillSubKind == s; }
    bool Select(int s) const { return kind == kSelect && selectSubKind == s; }
    bool Path(int s) const { return kind == kPath && pathSubKind == s; }
    bool View(int s) const { return kind == kView && viewSubKind == s; }
    void SetDraw(int s)
    {
        kind = kDraw;
        drawSubKind = s;
    }
    void SetFill(int s)
    {
        kind = kFill;
        fillSubKind = s;
    }
    void SetSelect(int s)
    {
        kind = kSelect;
        selectSubKind = s;
    }
    void SetView(int s)
    {
        kind = kView;
        viewSubKind = s;
    }
};

// ---- Held-key predicates over the latest held set of a key ring ("only": exactly these keys) ----
// The Escape key is down now (the live key state, not the ring).
bool IsEscapeDown();
bool IsNoKeyOrShift(const CKeyStateHistory& keys);
bool IsOnlyShift(const CKeyStateHistory& keys);
bool IsOnlyCtrl(const CKeyStateHistory& keys);
bool IsOnlyAlt(const CKeyStateHistory& keys);
bool IsOnlySpace(const CKeyStateHistory& keys);
bool IsOnlyKeyA(const CKeyStateHistory& keys);
bool IsOnlyKeyZ(const CKeyStateHistory& keys);
// Only NonConvert, or Space with Shift, or Space with Alt.
bool IsRotateKeys(const CKeyStateHistory& keys);
bool IsSpaceCtrl(const CKeyStateHistory& keys);
bool IsSpaceCtrlAlt(const CKeyStateHistory& keys);
bool IsCtrlAlt(const CKeyStateHistory& keys);
bool IsAltShift(const CKeyStateHistory& keys);
bool IsSelectAddKeys(const CKeyStateHistory& keys);        // only Shift
bool IsSelectSubtractKeys(const CKeyStateHistory& keys);   // only Ctrl
bool IsSelectIntersectKeys(const CKeyStateHistory& keys);  // Shift and Ctrl
bool IsSelectReplaceKeys(const CKeyStateHistory& keys);    // none of the three sets above
bool IsPlainOrSelectModifier(const CKeyStateHistory& keys);

// ---- Key modes ----
enum : int32_t {
    kKeyModeNone = 0,
    kKeyModePan = 1,
    kKeyModeRotate = 2,
    kKeyModeSpoit = 3,
    kKeyModeSpoit2 = 4,
    kKeyModePatternOrigin = 5,
    kKeyModeZoomIn = 6,
    kKeyModeZoomOut = 7,
    kKeyModeShiftLine = 8,
    kKeyModeBrushSize = 10,
    kKeyModePickLayer = 12,
    kKeyModeCtrl = 13,
};
// The key mode of the held set for the tool (later tests win); pointerInside: the pointer is over the
// canvas widget (only then does Shift alone give the straight line).
int ComputeKeyMode(const CKeyStateHistory& keys, const TToolState& tool, bool pointerInside);
