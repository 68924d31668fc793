#pragma once
// What a canvas view draws over the painted canvas but not into the document: handles and outlines of
// materials, comic frames, pen strokes and the transform tool, guides, symmetry guides and the snap-ruler
// lines. The renderer is given the images to draw into and what it reads of the view as arguments, so the
// view's render calls it in two stages: DrawWorkOverlays into the zoomed, unrotated work image, then
// DrawOverlays into the window-sized overlay image.

#include <cstdint>
#include <functional>
#include <vector>

#include "canvas/base/tool_state.h"
#include "canvas/comic_guide_overlay.h"
#include "canvas/grid_overlay.h"
#include "core/image/dirty_grid.h"
#include "core/image/image.h"
#include "core/image/point.h"
#include "core/image/rect.h"
#include "document/document.h"

class CComicFrameList;
class CSnapRuler;
class CSymmetry;
struct TGridSettings;

// What every overlay reads of the view.
struct TOverlayView {
    std::function<TPointD(const TPointD&)> canvasToWindow;  // identity when empty
    int canvasWidth = 0;
    int canvasHeight = 0;
    double handleSize = 7.0;  // the handle radius of the view options (already scaled for the display)
};

// A material as its outline shows: kind (1 rect, 2 poly, 5 frame, 6 frect, ...), the polygon's round flag
// and the outline points in canvas pixels.
struct TMaterialOverlay {
    int kind = 0;
    bool round = false;
    TPolygon points;
};

// A stroke of a pen layer as its overlay shows.
struct TPenOverlayStroke {
    TPolygon points;  // canvas pixels
    uint32_t colour = 0xFF000000u;
    bool selected = false;
};

class CPenStrokes;
// A pen layer's strokes as the overlay draws them: points, colour and selected flag.
std::vector<TPenOverlayStroke> PenOverlayStrokes(const CPenStrokes& strokes);

// The transform tool's handles: the eight box points, the four distort corners, or the mesh rows.
struct TTransformHandles {
    enum : int { kNone = 0, kFree = 1, kDistort = 2, kMesh = 3 };
    int kind = kNone;
    TPolygon points;  // free: eight points around the box; distort: four corners; mesh: row by row
    int meshColumns = 0;
};

// One line as the line log records it: the first (dark) line of a shadowed pair, after clipping.
struct TOverlayLogLine {
    double x0, y0, x1, y1;
    uint32_t colour;
    uint8_t opacity;
};

// Where the canvas lies in the work image, and what the snap-ruler lines read of the view.
struct TSnapOverlayView {
    double scale = 1.0;     // work pixels per canvas pixel (k)
    double originX = 0.0;   // the canvas origin in the work image
    double originY = 0.0;
    double zoom = 1.0;      // the view zoom (z)
    double residual = 1.0;  // screen pixels per work pixel left after the pyramid level (r)
    int screenWidth = 0;
    int screenHeight = 0;
    TPointD viewCentre;     // the viewport centre on the canvas
    int dpi = 0;
    TToolState tool;
    // A script brush that uses a base point shows it; (-1, -1) is no base point.
    bool basePointBrush = false;
    TPointD basePoint{-1.0, -1.0};
    const TGridSettings* grid = nullptr;  // the grid snap ruler draws these grid settings
};

// Everything the window-space stage draws, in the order DrawOverlays keeps.
struct TOverlayScene {
    bool quick = false;          // a quick render draws only the frame borders and the symmetry guides
    bool toolOverlays = true;    // the request asks for the curve ruler and the guides
    // Selected materials of the current layer; the layer visible and a current material set.
    bool materialsShown = false;
    std::vector<TMaterialOverlay> selectedMaterials;
    TTransformHandles transform;
    // Comic frames of the current layer, drawn with the path tool.
    const CComicFrameList* frames = nullptr;
    bool pathTool = false;
    // The document's page guide, when it is visible.
    const TComicGuide* comicGuide = nullptr;
    TGuideView guideView;
    // A pen layer with the path tool, the transform tool not active.
    bool penLayer = false;
    bool showPenStrokes = false;
    int highlightedStroke = -1;
    const std::vector<TPenOverlayStroke>* penStrokes = nullptr;
    const CDirtyGrid* penDirtyCells = nullptr;
    // Debug markers, each shown while its view option is on.
    const std::vector<TPointD>* dabPositions = nullptr;
    const std::vector<TPointD>* inputPoints = nullptr;
    // The shown symmetry when the tool uses one and there is a current layer; null otherwise.
    const CSymmetry* symmetry = nullptr;
    // The curve snap ruler.
    CSnapRuler* ruler = nullptr;
    bool showCurveRuler = true;
    bool ctrlFlag = false;       // the document's Ctrl flag: no rubber point while it is set
    // The document's guides and the view option that shows them.
    const std::vector<TGuide>* guides = nullptr;
    bool guidesShown = true;
};

constexpr uint32_t kHandleLight = 0xFFF0F0F0u;
constexpr uint32_t kHandleDark = 0xFF000000u;
constexpr uint32_t kGuideLineColour = 0xFF4080FFu;
constexpr uint32_t kSymmetryColour = 0xFF00B000u;
constexpr uint32_t kSnapRulerColour = 0xFFFF0000u;

class COverlayRenderer {
public:
    explicit COverlayRenderer(const TOverlayView& view = TOverlayView());

    void SetView(const TOverlayView& view) { m_view = view; }
    const TOverlayView& View() const { return m_view; }
    TPointD ToWindow(double x, double y) const;

    // ---- The two stages ----
    // Stage 1, skipped by a quick render: the grid (left to the snap-ruler lines while a drawing tool has the
    // grid ruler), then the snap-ruler lines.
    void DrawWorkOverlays(koru::CImage32& work, const TRect& clip, bool quick, const TGridSettings& grid,
                          const TGridView& gridView, CSnapRuler& ruler, const TSnapOverlayView& snapView);
    // Stage 2, in the fixed order.
    void DrawOverlays(koru::CImage32& image, const TRect& clip, const TOverlayScene& scene);

    // ---- Primitives (canvas points converted to the window) ----
    void DrawSquareHandle(koru::CImage32& image, double x, double y, bool highlighted);
    void DrawRoundHandle(koru::CImage32& image, double x, double y, uint32_t outer, uint32_t inner, double k);
    void DrawShadowLineAlpha(koru::CImage32& image, double x0, double y0, double x1, double y1, uint8_t opacity);
    void DrawShadowLine(koru::CImage32& image, double x0, double y0, double x1, double y1)
    {
        DrawShadowLineAlpha(image, x0, y0, x1, y1, 128);
    }
    void DrawShadowCurve(koru::CImage32& image, const TPolygon& points, uint8_t opacity);
    void DrawShadowPolyline(koru::CImage32& image, const TPolygon& points) { DrawShadowCurve(image, points, 128); }
    void FillCellRects(koru::CImage32& image, const std::vector<TRect>& rects, uint32_t colour);

    // ---- Objects ----
    void DrawMaterialOutlines(koru::CImage32& image, const std::vector<TMaterialOverlay>& selected);
    void DrawMaterialOutline(koru::CImage32& image, const TMaterialOverlay& material, bool highlighted);
    void DrawTransformHandles(koru::CImage32& image, const TTransformHandles& handles);
    // Borders, handles and the toolbar of the current frame; nothing unless there are frames and pathTool.
    void DrawFrameBorders(koru::CImage32& image, const CComicFrameList* frames, bool pathTool);
    void DrawGuides(koru::CImage32& image, const TRect& clip, bool quick, const std::vector<TGuide>* guides,
                    bool shown);
    void DrawSymmetryGuides(koru::CImage32& image, const TRect& clip, const CSymmetry* symmetry);
    void DrawSymmetryLine(koru::CImage32& image, double x0, double y0, double x1, double y1);

    // ---- Pen layers (points through copy 0 of the symmetry, the stroke's first point as reference) ----
    void DrawPenStrokes(koru::CImage32& image, const std::vector<TPenOverlayStroke>& strokes, const CSymmetry* symmetry);
    void DrawPenStrokeHighlight(koru::CImage32& image, const std::vector<TPenOverlayStroke>& strokes,
                                const CSymmetry* symmetry, int index);
    void DrawPenSelectionBox(koru::CImage32& image, const std::vector<TPenOverlayStroke>& strokes,
                             const CSymmetry* symmetry);
    void DrawSelectedStrokePoints(koru::CImage32& image, const std::vector<TPenOverlayStroke>& strokes,
                                  const CSymmetry* symmetry);
    void DrawStrokePoints(koru::CImage32& image, const std::vector<TPenOverlayStroke>& strokes,
                          const CSymmetry* symmetry, int index);
    void DrawPenDirtyCells(koru::CImage32& image, const CDirtyGrid& cells);

    // ---- Debug markers ----
    void DrawDabPositions(koru::CImage32& image, const std::vector<TPointD>& dabs);
    void DrawInputPoints(koru::CImage32& image, const std::vector<TPointD>& points);

    // ---- Snap rulers (snap_ruler_overlay.cpp) ----
    // Into the work image: the base-point cross, then the lines of the ruler's kind.
    void DrawSnapRulerOverlay(koru::CImage32& work, const TRect& clip, CSnapRuler& ruler,
                              const TSnapOverlayView& view);
    // Into the overlay image in window pixels: the curve ruler, its editing box, buttons and handles, whose
    // rectangles are stored in the ruler.
    void DrawCurveRulerOverlay(koru::CImage32& image, const TRect& clip, bool quick, CSnapRuler& ruler,
                               bool shown, bool ctrlFlag);

    // ---- Toolbar icons: 0 rotate, 1 up, 2 down, 3 delete, 4 properties ----
    void SetToolbarIcon(int slot, const koru::CImage32& image);
    const koru::CImage32& ToolbarIcon(int slot) const { return m_toolbarIcons[slot < 0 || slot > 4 ? 0 : slot]; }

    // Every shadowed line drawn while a log is set is appended to it (tests and diagnostics).
    void SetLineLog(std::vector<TOverlayLogLine>* log) { m_lineLog = log; }

    TRect toolbarRect;             // the comic-frame toolbar last drawn, window pixels; empty until then
    int32_t materialOutlines = 1;  // material outlines are drawn while not 0
    int32_t rulerMarkX = 0;
    int32_t rulerMarkY = 0;
    TRect clipRect;                // window rectangle guide lines are clipped to

private:
    // The red line and its white companion of the snap rulers, clipped to clip unless it is empty.
    void RulerLine(koru::CImage32& image, const TRect* clip, double x0, double y0, double x1, double y1,
                   uint8_t opacity);
    void RulerCross(koru::CImage32& image, double x, double y, double half, uint8_t opacity);
    void Log(double x0, double y0, double x1, double y1, uint32_t colour, uint8_t opacity);
    TPointD PenPoint(const TPenOverlayStroke& stroke, size_t i, const CSymmetry* symmetry) const;

    TOverlayView m_view;
    koru::CImage32 m_toolbarIcons[5] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    std::vector<TOverlayLogLine>* m_lineLog = nullptr;
};

// The segment cut to the pixels of the rectangle (x, y, w, h), each reaching half a pixel around its centre;
// false when nothing of it is inside or an end is not finite.
bool ClipSegmentToRect(const TRect& rect, double& x0, double& y0, double& x1, double& y1);
