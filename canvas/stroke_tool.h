#pragma once
// The freehand stroke tool of a canvas, owned by its tool controller: the checks before a stroke, the
// intake of pointer samples through the paint context's stroke list, the drawing of each new segment and
// its repaint (stroke_tool.cpp); pen up, cancel and the one undo step per stroke (stroke_pen_up.cpp); the
// snapping of points to the straight-line rulers and the lock of the ruler direction (stroke_snap.cpp).
// Points are in layer coordinates; the projections work in canvas coordinates through the coordinate
// offset (the layer's, or the edited mask's; none in selection-pen mode). The tool runs on the thread that
// delivers the pointer event and takes no lock.

#include <cstdint>
#include <vector>

#include <QString>

#include "brush/base/stroke_list.h"
#include "brush/base/stroke_style.h"
#include "core/image/dirty_grid.h"
#include "core/image/point.h"
#include "core/image/rect.h"

class CBrush;
class CBrushInfo;
class CDocument;
class CLayer;
class CMaterial;
class CPaintContext;
class CSnapRuler;
class CToolController;
struct TGridSettings;

// Target codes of IsBrushUsableOnTarget: the layer's depth, 16 for an edited mask, 8 in selection-pen mode.
int StrokeTargetCode(const CLayer* layer, bool selectionPen);
// The held-key text that blocks a stroke: "[Space]", "[Alt]", "[無変換]", "[A]", "[Shift]" in that order,
// Shift only while shapeMode is 0; empty when nothing blocks.
QString HeldKeyBlockText(int shapeMode);

class CStrokeTool {
public:
    explicit CStrokeTool(CToolController* owner = nullptr) : m_owner(owner) {}
    CStrokeTool(const CStrokeTool&) = delete;
    CStrokeTool& operator=(const CStrokeTool&) = delete;

    // ---- Before a stroke ----
    // False while the curve ruler is not ready (Ctrl held, ready flag off, within 300 ms of its last
    // edit) or while a held key blocks; the held keys' text then becomes the status text.
    bool CanStartStroke();
    // A brush shape may be stroked: not within 300 ms of the curve ruler's last edit.
    bool MayDrawShape() const;
    // CanStartStroke, a drawing tool or the selection pen, freehand shape mode, an object-tool mode that
    // draws, and the controller's own readiness test.
    bool CanAcceptInput();
    // 1 not visible through its folders, 2 locked through them, 3 a pen layer still re-rendering, 5 a
    // folder that the brush cannot paint (no mask edited, no erase-through or liquify brush; not in
    // selection-pen mode), 4 the brush cannot paint the target, else 0.
    int BlockReason() const;
    // Samples may come straight from the tablet path or the input thread: the checks before a stroke pass.
    bool AllowsThreadedInput() { return CanAcceptInput(); }
    bool IsReady() const { return BlockReason() == 0; }
    // False only with a brush that the brush tool cannot use on the target format; false without a brush.
    bool IsBrushUsableOnTarget() const;

    // ---- Pen down and move ----
    // One pointer sample in canvas pixels; force is set by pen up only.
    void AddPoint(const TStrokePoint& point, bool force, bool draw);
    // Draws the points AddPoint derived from one sample.
    void ProcessMove(std::vector<TStrokePoint>& points, bool draw);
    void ConfigureStabiliser();
    void ChooseDabKind(CBrush& engine, bool eraserInput);
    void FillStrokeStyle(TStrokeStyle& out, const CBrushInfo& brush, const CPaintContext& paint,
                         const CBrush& engine) const;

    // ---- Pen up, cancel and undo ----
    void PenUp(const TStrokePoint& point);
    void Cancel();
    void EndStroke();
    void PushMultiLayerUndo(CLayer* layer, const TRect& rect);
    void PushLiquifyUndo(CLayer* layer, const TRect& rect);
    // The layer's image of its kind compacted over the rectangle (layer pixels) and those tiles copied into
    // the document's backup of that format.
    void UpdateLayerImages(CLayer* layer, const TRect& rect);
    void SyncBackupRect(CLayer* layer, const TRect& rect) { UpdateLayerImages(layer, rect); }

    // ---- Ruler lock ----
    // Chooses the direction, moves every accepted point onto the line and draws the stroke again.
    void LockRuler();
    // The curve ruler's point under its live pointer (within 100 x the display scale, window pixels), else -1.
    int CurvePointUnderPointer() const;

    // ---- State ----
    bool addTail = true;
    TStrokeStyle style;
    // The generator's seed at the stroke's start, recorded with pen-layer strokes.
    uint32_t strokeSeed = 0;
    bool inProgress = false;
    uint32_t drawnCount = 0;
    uint64_t lastDrawTime = 0;
    bool slow = false;
    // Set while pen up feeds the tail: every tail point is drawn, however slow the drawing was.
    bool finishing = false;
    TStrokePoint lastPoint;
    std::vector<TStrokePoint> accepted;

    // ---- What the snapping reads ----
    void SetRuler(CSnapRuler* ruler) { m_ruler = ruler; }
    CSnapRuler* GetRuler() const { return m_ruler; }
    // The press position of the stroke, canvas coordinates.
    void SetStartPosition(const TPointD& start) { m_start = start; }
    void SetCoordinateOffset(double dx, double dy) { m_offset = TPointD(dx, dy); }
    void SetGridContext(const TGridSettings* grid, double zoom, int canvasWidth, int canvasHeight, int dpi);

    // ---- Per stroke ----
    bool rulerLocked = false;
    TPointD strokeDirection;

    // The new point projected onto the active ruler: radial and vanishing-point rulers always, parallel,
    // XY and grid rulers once locked; other kinds leave it.
    TPointD SnapPoint(const TPointD& p) const;
    TPointD ProjectParallel(double x, double y) const;
    TPointD ProjectGrid(double x, double y) const;
    // Normalises (dx, dy); turns angle by pi when it points the same way.
    static void FlipTowards(double dx, double dy, double& angle);
    TPointD Project3D(double x, double y) const;
    // Every accepted point of the list moved onto the locked line, in place.
    void Reproject3D(CStrokeList& list) const;
    void ReprojectXY(CStrokeList& list) const;
    void ReprojectGrid(CStrokeList& list) const;
    void ReprojectParallel(CStrokeList& list) const;
    // The direction part of the lock: strokeDirection from the first to the last accepted point, the
    // axis (XY, grid) or the perpendicular flag (parallel) chosen from it, every accepted point projected
    // and rulerLocked set. False for an empty list or a ruler without a direction choice.
    bool ChooseRulerDirection(CStrokeList& list);

private:
    // The 3D ruler's object: the visible 3D stage of a visible vector layer containing the view centre, or
    // else the nearest by its box centre; then its vanishing point or parallel direction best aligned with
    // strokeDirection (canvas coordinates).
    void Choose3DGuide(const TPointD& viewCentre, const TPointD& lastPoint);
    const CMaterial* Chosen3DObject() const;
    // The snapping context of the current document, layer and view.
    void SyncSnapContext();
    CDocument* Document() const;
    CPaintContext* Paint() const;
    bool SelectionPenMode() const;
    // Pushes the changed area of a drawing step to the screen: cell by cell or as one rectangle.
    void PushToScreen(CLayer* layer, int format, const TRect& rect, const CDirtyGrid& grid, bool eraseThrough);
    // The layer-pixel redraw of the whole stroke over the backup; false when nothing drew.
    bool RedrawLayer(CLayer* layer, TRect& rect, CDirtyGrid& grid);
    // Binds the layer's image of its kind with the document's backup, the selection clip and the buffers.
    int BindLayerTarget(CLayer* layer);
    // The undo step of a stroke drawn on layer pixels (without correction).
    void PushLayerUndo(CLayer* layer, int index, const TRect& rect, const CDirtyGrid& grid);
    // Records the finished stroke on a pen layer with the engine's rectangle and grid.
    void AppendPenStroke(CLayer* layer, const TRect& rect, const CDirtyGrid& grid);

    CToolController* m_owner = nullptr;  // not owned
    TPointD ToCanvas(const TPointD& p) const { return TPointD(p.x + m_offset.x, p.y + m_offset.y); }
    TPointD ToLayer(const TPointD& p) const { return TPointD(p.x - m_offset.x, p.y - m_offset.y); }
    TPointD ProjectOntoRay(const TPointD& canvasPoint, const TPointD& centre) const;
    double ParallelAngle() const;

    CSnapRuler* m_ruler = nullptr;  // not owned
    TPointD m_start;
    TPointD m_offset;
    const TGridSettings* m_grid = nullptr;
    double m_zoom = 1.0;
    int m_canvasWidth = 1;
    int m_canvasHeight = 1;
    int m_dpi = 350;
};
