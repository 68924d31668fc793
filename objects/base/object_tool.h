#pragma once
// The pointer (object) tool of a canvas, owned by its tool controller: where the pointer was pressed and
// is now (window and canvas pixels, raw and snapped), the state its press, hover, drag and release handlers
// keep between events, and the two hit records the tool controller keeps beside it for the path and
// transform handles. The handlers themselves work on the document and the view and are built above the
// document (objects/object_tool_input.cpp).

#include <cstdint>
#include <vector>

#include "core/image/point.h"
#include "core/tile/tiled_image.h"
#include "objects/base/comic_frame_list.h"
#include "objects/base/vector_strokes.h"

class CToolController;

// Handle numbering of frames and transforms: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right,
// 5 bottom, 6 bottom-left, 7 left (clockwise from the top-left corner).
inline bool IsCornerHandle(int index) { return index == 0 || index == 2 || index == 4 || index == 6; }
inline bool IsHorizontalEdgeHandle(int index) { return index == 3 || index == 7; }
inline bool IsVerticalEdgeHandle(int index) { return index == 1 || index == 5; }

class CMaterialList;

// What the path tool's pointer is over (the hover hit tests fill it) and what its press grabbed.
struct TPathHit {
    int32_t layer = -1;
    int32_t object = -1;
    int32_t anchor = 0;
    int32_t frameHandle = -1;             // handle of the current frame item, -1 none
    std::vector<TPointD> savedOutline;    // a stroke's or line's points at press (canvas)
    const CMaterialList* list = nullptr;  // the object list that was tested
    uint8_t anchorHit = 0;
    uint8_t insertHit = 0;
    uint8_t bodyHitOnSelected = 0;
    uint8_t edgeMidpointHit = 0;
    uint8_t anchorMoving = 0;
    uint8_t outlineTransforming = 0;
    uint8_t objectsMoving = 0;
    uint8_t frameStretching = 0;
    uint8_t undoPushed = 0;
    int32_t insertSegment = -1;
    double insertX = 0.0;  // canvas
    double insertY = 0.0;
    double anchorRect[4] = {};  // x0, y0, x1, y1 at press
    int32_t grabbed[4] = {};    // the grabbed anchors' coordinates at press (two points)

    // Everything back to a fresh record.
    void Reset() { *this = TPathHit(); }
    void ResetDrag() { Reset(); }
    // The press moves or edits something.
    bool IsAnyDrag() const { return anchorMoving || outlineTransforming || objectsMoving || frameStretching; }
    bool IsCorner() const { return anchorHit && IsCornerHandle(anchor); }
    bool IsHorizontalEdge() const { return anchorHit && IsHorizontalEdgeHandle(anchor); }
    bool IsVerticalEdge() const { return anchorHit && IsVerticalEdgeHandle(anchor); }
};
using THandleHit = TPathHit;

// What the transform's pointer is over and what its press grabbed.
struct TTransformGrab {
    int32_t handle = -1;
    int32_t pressX = 0;  // window
    int32_t pressY = 0;
    uint8_t handleDrag = 0;
    uint8_t bodyMove = 0;
    uint8_t rotate = 0;
    int32_t lastResult = -1;  // -1 nothing, 0 handle, 1 inside, 2 outside

    void Reset() { *this = TTransformGrab(); }
    void ClearFlags() { handleDrag = bodyMove = rotate = 0; }
    bool IsHorizontalEdge() const { return IsHorizontalEdgeHandle(handle); }
    bool IsVerticalEdge() const { return IsVerticalEdgeHandle(handle); }
    bool IsAnyFlag() const { return handleDrag || bodyMove || rotate; }
};
using TTransformHit = TTransformGrab;

// Frees what one copied stroke holds: its points, dirty cells and brush options.
void DestroyVectorStroke(TVectorStroke& stroke);

// The pointer tool of one canvas: every press, drag and release that is not the brush stroke itself. It
// keeps where the pointer was pressed and is now (window and canvas pixels, raw and snapped), the input
// smoothing history and the state its steps keep between events; it owns no document data.
class CPointerTool {
public:
    explicit CPointerTool(CToolController* controller = nullptr) : m_controller(controller)
    {
        ResetState();
        ResetFlags();
    }
    ~CPointerTool() { ReleaseBuffers(); }
    CPointerTool(const CPointerTool&) = delete;
    CPointerTool& operator=(const CPointerTool&) = delete;

    CToolController* GetController() const { return m_controller; }
    // Frees the index vector, the copied strokes and the work images' tiles.
    void ReleaseBuffers();
    // The floating move, key latches, object-move origin, frame and pen-stroke flags and brush-size drag
    // cleared; pen-stroke indices -1.
    void ResetState();
    // The pressed, pen-contact, long-press, selection-move, after-double-click and clone flags cleared,
    // button 1.
    void ResetFlags();

    // ---- Entry points (objects/object_tool_input.cpp); window pixels, each returns refresh bits ----
    int Press(int button, double x, double y, double pressure);
    // The current point (and the previous one and the delta); 0.
    int Move(double x, double y);
    int Drag(int button, double x, double y, double pressure);
    int Release(int button, double x, double y, double pressure);
    int DoubleClick();
    // The 500 ms long press: the double click's operations once per press while a polygon is collected.
    int LongPressTick();
    // A press found the pointer still down (its release was lost).
    void CancelPending();
    // The pending move offsets of every layer dropped: 0x2A0 when a floating move was under way, else 0.
    int CancelMoveOffsets();
    // The floating move committed, then a move-started transform; the union of their masks.
    int CommitMove();
    void SetPointerDown(bool down) { m_mouseDown = down; }
    // A value for the view overlay control under the pointer; no such control exists yet: false.
    bool OverlayZoneInput(int x, int y, int value);
    // The native pen touched (also stamps the last event time) or left the surface.
    void SetPenContact(bool on);
    bool IsPenContact() const { return m_penContact; }

    // The older names of the entry points.
    int OnPress(int button, double x, double y, double pressure) { return Press(button, x, y, pressure); }
    int OnDrag(int button, double x, double y, double pressure);
    int OnRelease(int button, double x, double y, double pressure) { return Release(button, x, y, pressure); }
    // flag: the move of the first pointer down, which a drag follows.
    int OnHover(double x, double y, bool flag);
    int OnDoubleClick() { return DoubleClick(); }
    int OnTimerStep() { return LongPressTick(); }
    // The hover mode is 0: the pointer tool takes plain hover events.
    bool AcceptsHover() const;
    // The visible on-canvas button of the view under the window point is pressed: true; false for none.
    bool PressCanvasButton(double x, double y, double pressure);

    // ---- Points and smoothing ----
    // The press point in window and canvas pixels, and its snapped form through the active snap ruler.
    void SetPressPoint(double x, double y);
    // Records (x, y) as the pointer's window position and its canvas position (raw and snapped).
    void SetPosition(double x, double y, double pressure);
    // The window distance of (x, y) to the latest smoothing sample.
    double DistanceToLast(double x, double y) const;
    // x, y and pressure replaced by their mean with the two kept samples.
    void SmoothPoint3(double& x, double& y, double& pressure) const;
    // Previous sample <- latest, latest <- the given one.
    void PushHistory(double x, double y, double pressure);
    // A tablet sample close to the last one (window pixels) pulled halfway towards it.
    void SmoothSample(double& x, double& y, double& pressure) const;
    // Back to idle: pointer up, no drag under way.
    void ResetIdle();
    void ResetDrag();

    // ---- Geometry ----
    // The fill and selection shape box (canvas pixels) from the snapped press and current points.
    void ShapeBoxFill(bool square, bool fromCentre, double& x, double& y, double& w, double& h) const;
    // The brush shape box, positive extents.
    void ShapeBoxBrush(bool square, double& x, double& y, double& w, double& h) const;

    // ---- State the status texts, overlays and cursor read ----
    // True between press and release on the canvas.
    bool IsMouseDown() const { return m_mouseDown; }
    void SetMouseDown(bool down) { m_mouseDown = down; }
    // The floating move of the move tool is under way.
    bool IsMovePending() const { return m_movePending; }
    void SetMovePending(bool pending) { m_movePending = pending; }
    // The button of the last press (1 primary, 2 secondary, 4 a source that never draws).
    int GetButton() const { return m_button; }
    void SetButton(int button) { m_button = button; }
    // The current pointer position (the stroke tool writes it while it draws), canvas pixels.
    const TPointD& GetPointerPos() const { return pointerCanvas; }
    void SetPointerPos(const TPointD& p) { pointerCanvas = p; }
    // Where the pointer was pressed, canvas pixels.
    const TPointD& GetPressPos() const { return pressCanvas; }
    void SetPressPos(const TPointD& p) { pressCanvas = p; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    // The pan and rotate key latches the controller sets when key mode 1 or 2 begins.
    bool IsTempPan() const { return m_tempPan; }
    void SetTempPan(bool on) { m_tempPan = on; }
    bool IsTempRotate() const { return m_tempRotate; }
    void SetTempRotate(bool on) { m_tempRotate = on; }
    // The anchor of a key zoom: the pointer position when the zoom keys went down.
    const TPointD& GetZoomAnchor() const { return m_zoomAnchor; }
    void SetZoomAnchorFromPointer() { m_zoomAnchor = pointerCanvas; }
    // Set while a second pointer is down; the press path that depends on it is ignored then.
    bool IsMultiTouch() const { return m_multiTouch; }
    void SetMultiTouch(bool on) { m_multiTouch = on; }
    // The scrolled amount the edge-scroll timer reports during a drag.
    void AddScrollOffset(double dx, double dy)
    {
        autoScroll.x += dx;
        autoScroll.y += dy;
    }
    // The drag the current press started (kDrag...).
    int GetDragKind() const { return m_drag; }
    bool IsAfterDoubleClick() const { return m_afterDoubleClick; }
    bool IsLongPressFired() const { return m_longPressFired; }
    bool IsBrushSizeDrag() const { return m_brushSizeDrag; }
    bool IsBucketDragFill() const { return m_bucketDragFill; }
    // The rubber band UpdateOverlays chose (kBand...).
    int GetRubberBand() const { return m_band; }

    enum : int {
        kDragNone = 0, kDragStroke = 1, kDragPan = 2, kDragRotate = 3, kDragZoom = 4, kDragPick = 5,
        kDragPoints = 6, kDragLasso = 7, kDragScriptBase = 8,
    };
    enum : int {
        kBandNone = 0, kBandLine = 1, kBandRect = 2, kBandEllipse = 3, kBandPolyline = 4, kBandClosedPolyline = 5,
        kBandShiftLine = 6,
    };

    // ---- View navigation ----
    // 0 none, 1 pan, 2 rotate: what a drag does to the view now.
    int ViewDragMode() const;
    // The current window point becomes the zoom reference (key modes 6 and 7 begin).
    void SaveZoomAnchor() { zoomReference = lastWindow; }

    // ---- Path, frame and pen-stroke editing ----
    // The grabbed anchor of the current object follows the snapped pointer (rectangle handles, vertices,
    // edge midpoints, the Shift axis, stroke points).
    void AnchorDrag();
    // The frame item being moved, turned or stretched, and the pen strokes being moved.
    bool IsFrameMoving() const { return m_frameMoving; }
    bool IsFrameRotating() const { return m_frameRotating; }
    bool IsPenStrokesMoving() const { return m_penStrokesMoving; }
    // The pen stroke under the pointer (-1 none).
    int GetHoveredStroke() const { return m_hoveredStroke; }

    // ---- Release operations (each returns refresh bits) ----
    int RectRelease();
    int DivideRelease();
    int EllipseRelease();
    int BrushLineRelease();
    int BrushRectRelease();
    int BrushEllipseRelease();
    int WandRelease();
    int SelectMoveRelease();
    int GradientRelease();
    // phase 0 press, 1 drag, 2 release.
    int BucketStep(int button, int phase);
    int MoveToolRelease();
    int CommitMaterialMove();
    int CommitMaterialStretch();
    int ZoomRelease();
    int PickRelease();
    int PickColourOnPress();
    // Chooses the rubber band the controller draws and draws it, then refreshes the status texts.
    void UpdateOverlays(int button);
    // The status texts of a press, drag or move: the pixel values under the pointer for the eyedropper
    // (also with Alt or Alt+Shift), else the hint; then the move offset, the dragged shape's size or no
    // position at all, by what is being dragged. Nothing while a stroke runs.
    void UpdateStatusTexts();

    // ---- Positions (written by the handlers) ----
    TPointD pressWindow;
    double pressPressure = 0.0;
    TPointD lastWindow;
    double lastPressure = 0.0;
    TPointD previousWindow;
    TPointD windowDelta;
    TPointD lineAnchor;  // the end of the last Shift line (canvas)
    std::vector<TVectorStroke> copiedStrokes;
    TComicFrameDesc frameDesc;
    koru::CImageTile32 workImage;
    std::vector<int> indices;
    TPointD pointerCanvas;
    TPointD pointerSnapped;
    TPointD pointerSnappedWindow;
    TPointD pressCanvas;
    TPointD pressSnapped;
    TPointD pressSnappedWindow;
    TPointD panReference;
    TPointD zoomReference;
    TPointD autoScroll;
    TPointD objectMoveOrigin;
    uint8_t movingLayers = 0;
    uint8_t movingSelection = 0;  // a drag moves the selection outline
    // Clone source and destination (canvas pixels).
    int cloneSource[2] = {};
    int cloneDestination[2] = {};
    bool cloneSourceSet = false;
    bool awaitingDestination = false;

private:
    struct TSample {
        double x = 0.0, y = 0.0, pressure = 0.0;
    };
    // The steps of Press that start a drag of piece 04's navigation and drawing handlers.
    int PressDrawing(int button, double x, double y, double pressure);
    // What a drag does for the navigation, pick and lasso kinds of the press.
    int DragStep(int button, double x, double y, double pressure);
    // The release of a point-list drag: a polygon closes on its first point.
    int ReleasePoints();
    // Input smoothing of one drag sample.
    void SmoothDrag(double& x, double& y, double& pressure);
    // The script base point and the snap ruler's edit presses, control box and grips; true when the press
    // was used (the mask collects the refresh bits).
    bool SnapRulerPress(int button, double x, double y, int& mask);
    // The ruler's part of a move; true when the move ends there.
    bool SnapRulerMove();
    // The 3D ruler in edit mode: the 3D object under the pointer becomes its stage's current object.
    void Pick3DObjectForRuler();
    int SnapRulerRelease();
    // The path tool's press on the hovered anchor or insert point of the current vector object.
    void PathToolPress(bool addMode);
    // The frame items' button bar, moves and handles, or the pen strokes' box; the refresh bits.
    int FrameOrPenPress();
    bool TransformPress();
    // The outline transform, the anchor-move refresh and the objects' move of a path-tool drag.
    int PathDrag();
    // The anchor edit and the objects' move end; the refresh bits.
    int PathRelease();
    // The frame item and pen-stroke steps of a drag and the pen strokes' release.
    int FrameDrag();
    int PenStrokesDrag();
    int PenStrokesRelease();
    // The pen strokes' hover: a new stroke under the pointer repaints the view.
    void PenStrokesHover();
    // The canvas delta of the last pointer step.
    TPointD CanvasStep() const;
    // The transform's geometry dragged by the grabbed handle, body or outside, by the last pointer step.
    void TransformDrag();
    // The pan or rotate drag step and the zoom drag step.
    int ViewDrag(double x, double y);
    int ZoomDrag(double x, double y);
    // Polygon tools collect points at presses (brush shape 6 joins them for the double click).
    bool IsPolygonTool() const;
    // Selection modifiers allowed: no key, or only the add, subtract or intersect keys.
    bool ModifiersAllowed() const;
    // The snapped line end, to the nearest multiple of 45 degrees within 5 (window space) unless skip.
    void SnapEnd45(bool skip, double sx, double sy, double& ex, double& ey) const;

    CToolController* m_controller = nullptr;  // not owned
    TSample m_history[2];                      // latest, previous
    TPointD m_zoomAnchor;
    int m_mode = 0;
    int m_button = 1;
    int m_drag = kDragNone;
    int m_band = kBandNone;
    int64_t m_pressTime = 0;
    int64_t m_lastEventTime = 0;
    int64_t m_rotationResetTime = 0;
    bool m_afterDoubleClick = false;
    bool m_pressedByPointer = false;
    bool m_penContact = false;
    bool m_polygonPending = false;
    bool m_spaceAtPress = false;
    bool m_longPressFired = false;
    bool m_zoomStepped = false;
    bool m_tempPan = false;
    bool m_tempRotate = false;
    bool m_mouseDown = false;
    bool m_movePending = false;
    bool m_multiTouch = false;
    bool m_bucketDragFill = false;
    bool m_bucketArmed = false;
    bool m_brushSizeDrag = false;
    bool m_sizeChanged = false;
    double m_sizeBefore = 0.0;
    int m_lastDragX = 0;
    bool m_strokeRan = false;
    int m_hoveredStroke = -1;
    int m_grabbedCorner = -1;
    bool m_frameMoving = false;
    bool m_frameRotating = false;
    bool m_penStrokesMoving = false;
    TPointD m_penMoveTotal;   // canvas
    TRect m_penBoxAtPress;    // the selected strokes' box at press
    std::vector<TPointD> m_rulerPointsAtPress;  // the curve's points when its Ctrl ellipse drag began
    bool m_rulerVertexMoving = false;  // the release ends a curve point's move: no shape is drawn
};

// The names the layer commands, the stroke tool and the older handlers know the pointer tool by.
using CObjectTool = CPointerTool;
using CMoveTool = CPointerTool;
