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

class CObjectTool {
public:
    explicit CObjectTool(CToolController* controller = nullptr) : m_controller(controller) {}
    ~CObjectTool() { ReleaseBuffers(); }
    CObjectTool(const CObjectTool&) = delete;
    CObjectTool& operator=(const CObjectTool&) = delete;

    CToolController* GetController() const { return m_controller; }
    // Frees the index vector, the copied strokes and the work image's tiles.
    void ReleaseBuffers();

    // ---- Pointer handlers (objects/object_tool_input.cpp); window pixels, each returns refresh bits ----
    int OnPress(int button, double x, double y, double pressure);
    int OnDrag(int button, double x, double y, double pressure);
    int OnRelease(int button, double x, double y, double pressure);
    int OnHover(double x, double y, bool flag);
    int OnDoubleClick();
    // The hover mode is 0: the pointer tool takes plain hover events.
    bool AcceptsHover() const;
    // An enabled on-canvas button under the window point is pressed (the view shows none yet).
    bool PressCanvasButton(double x, double y, double pressure);
    // Records (x, y) as the pointer's window position and its canvas position.
    void SetPosition(double x, double y, double pressure);
    // A tablet sample close to the last one (window pixels) pulled halfway towards it.
    void SmoothSample(double& x, double& y, double& pressure) const;
    // Back to idle: pointer up, no drag under way.
    void ResetIdle();
    void ResetDrag();
    // The long-hold step of the 100 ms timer: non-zero when a held press turned into a long hold.
    int OnTimerStep();

    // ---- State the status texts, overlays and cursor read ----
    // True between press and release on the canvas.
    bool IsMouseDown() const { return m_mouseDown; }
    void SetMouseDown(bool down) { m_mouseDown = down; }
    bool IsMovePending() const { return m_movePending; }
    void SetMovePending(bool pending) { m_movePending = pending; }
    // The button of the last press (1 primary, 2 secondary, 4 third).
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
    // The temporary pan and rotate the held keys call up (Space; NonConvert or Space with Shift or Alt).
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

    enum : int {
        kDragNone = 0, kDragStroke = 1, kDragPan = 2, kDragRotate = 3, kDragZoom = 4, kDragPick = 5,
        kDragPoints = 6, kDragLasso = 7, kDragScriptBase = 8,
    };

    // ---- Positions (written by the handlers) ----
    TPointD pressWindow;
    double pressPressure = 0.0;
    TPointD lastWindow;
    double lastPressure = 0.0;
    TPointD windowDelta;
    TPointD lineAnchor;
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
    TPointD autoScroll;
    uint8_t movingLayers = 0;
    uint8_t movingSelection = 0;

private:
    // The press of the drawing tools and the quick-mask pen.
    int PressDrawing(int button, double x, double y, double pressure);
    // What a drag does for the drag kind of the press.
    int DragStep(int button, double x, double y, double pressure);
    // The release of a point-list drag: a polygon closes on its first point.
    int ReleasePoints();

    CToolController* m_controller = nullptr;  // not owned
    TPointD m_zoomAnchor;
    int m_mode = 0;
    int m_button = 0;
    int m_drag = kDragNone;
    int64_t m_pressTime = 0;
    bool m_longHoldSent = false;
    bool m_tempPan = false;
    bool m_tempRotate = false;
    bool m_mouseDown = false;
    bool m_movePending = false;
    bool m_multiTouch = false;
};

// The name the layer commands and the stroke tool know the pointer tool by.
using CMoveTool = CObjectTool;
