/*
 * Collects what the overlay renderer and the rulers need from a canvas view, its document and its
 * options, and hands it over as plain structures. The work stage fills a grid view and a snap
 * view; the window stage fills one scene, largely with pointers into the document, draws it and
 * gives the resulting toolbar rectangle back to the view. Both stages first sync the renderer with
 * the view's mapping, and both draw nothing without a document or options. The rulers work
 * separately: they are resized, drawn for a transform, then copied to the screen in parts.
 */
#include "canvas/view_overlays.h"

#include <utility>

#include "canvas/base/shown_symmetry.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/comic_guide_overlay.h"
#include "canvas/grid_overlay.h"
#include "canvas/overlay_images.h"
#include "canvas/screen_view.h"
#include "document/document.h"
#include "document/layer.h"
#include "tools/base/snap.h"
#include "tools/base/symmetry.h"

namespace {

// The frame and handles of the transform tool: the free box of a Transform command (a move of the
// selection's contents shows none), the distort corners, or the mesh points row by row.
TTransformHandles TransformHandles(const CTransformTool& tool)
{
    TTransformHandles handles;
    if (tool.IsFree()) {
        // Returning here leaves kind at its default and points empty, so a started move yields no
        // handles.
        if (tool.IsMoveStarted())
            return handles;
        handles.kind = TTransformHandles::kFree;
        tool.GetFreeOutline(handles.points);
    } else if (tool.IsDistort()) {
        handles.kind = TTransformHandles::kDistort;
        for (int i = 0; i < 4; ++i)
            handles.points.push_back(*tool.GetCorner(i));
    } else if (tool.IsMesh()) {
        handles.kind = TTransformHandles::kMesh;
        handles.meshColumns = tool.GetMeshColumns();
        // Row by row means the point at column c, row r lands at index r * meshColumns + c: with 4
        // columns, column 1 of row 2 is index 9. A reader of points needs meshColumns to find the
        // rows.
        for (int r = 0; r < tool.GetMeshRows(); ++r)
            for (int c = 0; c < tool.GetMeshColumns(); ++c)
                handles.points.push_back(*tool.GetMeshPoint(c, r));
    }
    return handles;
}

}  // namespace

CViewOverlays::CViewOverlays() { LoadToolbarIcons(m_renderer); }

void CViewOverlays::SyncView(const CScreenView& view)
{
    TOverlayView v;
    // The lambda holds the view by reference, so it may be called only while that view lives. Each
    // drawing stage syncs again before using the renderer, which also picks up changes in canvas
    // size or handle radius.
    v.canvasToWindow = [&view](const TPointD& p) { return view.CanvasToWindow(p); };
    v.canvasWidth = view.GetCanvasWidth();
    v.canvasHeight = view.GetCanvasHeight();
    if (const CViewOptions* options = view.GetViewOptions())
        v.handleSize = options->handleRadius;
    m_renderer.SetView(v);
}

void CViewOverlays::DrawWorkOverlays(CScreenView& view, koru::CImage32& work, const TRect& clip)
{
    CDocument* doc = view.GetDocument();
    const CViewOptions* options = view.GetViewOptions();
    if (!doc || !options)
        return;
    SyncView(view);
    TGridView grid;
    grid.scale = view.GetWorkScale();
    grid.originX = view.GetWorkOriginX();
    grid.originY = view.GetWorkOriginY();
    grid.zoom = view.GetTransform().GetZoom();
    grid.width = view.GetCanvasWidth();
    grid.height = view.GetCanvasHeight();
    grid.dpi = doc->GetDpi();

    // Scale, origin, zoom and dpi are copied from the grid view so that the snap lines and the
    // grid share one mapping onto the work image.
    TSnapOverlayView snap;
    snap.scale = grid.scale;
    snap.originX = grid.originX;
    snap.originY = grid.originY;
    snap.zoom = grid.zoom;
    snap.residual = view.GetResidualScale();
    snap.screenWidth = view.GetViewWidth();
    snap.screenHeight = view.GetViewHeight();
    // The canvas point now at the middle of the window: for an 800 by 600 view, window point (400,
    // 300) mapped back to the canvas.
    snap.viewCentre = view.WindowToCanvas(TPointD(view.GetViewWidth() * 0.5, view.GetViewHeight() * 0.5));
    snap.dpi = grid.dpi;
    if (const TToolState* tool = doc->GetToolState())
        snap.tool = *tool;
    snap.grid = &options->grid;
    if (CSnapRuler* ruler = doc->GetSnapRuler()) {
        m_renderer.DrawWorkOverlays(work, clip, false, options->grid, grid, *ruler, snap);
    } else {
        // The renderer takes the ruler by reference, so a document without one gets a
        // default-constructed ruler; the call is still made and the grid is not lost.
        CSnapRuler none;
        m_renderer.DrawWorkOverlays(work, clip, false, options->grid, grid, none, snap);
    }
}

void CViewOverlays::DrawWindowOverlays(CScreenView& view, koru::CImage32& overlay, const TRect& rect,
                                       const TRenderRequest& request)
{
    CDocument* doc = view.GetDocument();
    const CViewOptions* options = view.GetViewOptions();
    if (!doc || !options)
        return;
    SyncView(view);
    TOverlayScene scene;
    scene.quick = request.quick;
    scene.toolOverlays = request.toolOverlays;
    // The selected materials of a visible current vector layer with a current material, by their cached
    // handle polylines.
    if (const CLayer* layer = doc->GetCurrentLayer();
        layer && layer->IsVector() && doc->IsLayerVisible(doc->GetCurrentLayerIndex())) {
        const CSelectableList<CMaterial>& objects = layer->GetObjectList();
        // Without a current material no outline is collected, even if some entries are selected.
        if (objects.GetCurrent()) {
            scene.materialsShown = true;
            for (int k = 0; k < objects.GetCount(); ++k) {
                const CMaterial* m = objects.GetAt(k);
                if (!m || !objects.IsSelected(k))
                    continue;
                TMaterialOverlay outline;
                outline.kind = m->GetKind();
                outline.round = m->IsRound();
                outline.points = m->GetOutline().handles;
                scene.selectedMaterials.push_back(std::move(outline));
            }
        }
    }
    if (view.IsTransformActive() && options->transformHandlesShown)
        scene.transform = TransformHandles(view.GetTransformTool());
    // With the path tool: the frame items of a current pixel layer, with the current item's button bar, or
    // the strokes of a current pen layer with the one under the pointer highlighted.
    const TToolState* tool = doc->GetToolState();
    scene.pathTool = tool && tool->IsPathTool();
    if (const CLayer* layer = doc->GetCurrentLayer(); layer && layer->IsVisible()) {
        if (layer->IsPixelLayer()) {
            // Set whatever tool is active; pathTool travels in the scene beside it. Pen strokes,
            // by contrast, are gathered only with the path tool and no active transform.
            scene.frames = &layer->GetFrameList();
        } else if (layer->IsPen() && scene.pathTool && !view.IsTransformActive()) {
            // Kept in a member because the scene stores only a pointer to the list; it must stay
            // unchanged until DrawOverlays returns.
            m_penStrokes = PenOverlayStrokes(layer->GetPenStrokes());
            scene.penLayer = true;
            scene.penStrokes = &m_penStrokes;
            const int highlighted = view.GetHighlightedPenStroke();
            // The view's index may not fit the current layer's strokes, so anything out of range
            // becomes -1: with 3 strokes, 0 to 2 pass and 3 gives -1.
            scene.highlightedStroke = highlighted >= 0 && size_t(highlighted) < m_penStrokes.size() ? highlighted : -1;
        }
    }
    const TComicGuide& guide = doc->GetComicGuide();
    if (guide.visible) {
        scene.comicGuide = &guide;
        const CViewTransform& t = view.GetTransform();
        // The guide is placed by the window position of the canvas centre; zoom, angle and
        // mirroring are passed separately.
        scene.guideView.centre = view.CanvasToWindow(TPointD(view.GetCanvasWidth() * 0.5, view.GetCanvasHeight() * 0.5));
        scene.guideView.zoom = t.GetZoom();
        scene.guideView.angle = t.GetAngle();
        scene.guideView.mirror = t.IsMirroredX();
        scene.guideView.width = view.GetCanvasWidth();
        scene.guideView.height = view.GetCanvasHeight();
        scene.guideView.dpi = doc->GetDpi();
    }
    if (doc->GetCurrentLayer() && ShownSymmetry().mode != CSymmetry::kOff)
        scene.symmetry = &ShownSymmetry();
    // May be null, as the test in DrawWorkOverlays shows; here the pointer is passed on as it is.
    scene.ruler = doc->GetSnapRuler();
    scene.showCurveRuler = options->curveRulerOverlay;
    scene.guides = &doc->GetGuides();
    scene.guidesShown = options->guidesShown;
    m_renderer.DrawOverlays(overlay, rect, scene);
    // Read after DrawOverlays, so the view gets the rectangle as this draw left it. An early
    // return above leaves the view's earlier rectangle in place.
    view.SetMaterialBarRect(m_renderer.toolbarRect);
}

void CViewOverlays::ResizeRulers(CScreenView& view, int width, int height)
{
    (void)view;
    m_rulers.ResizeRulers(width, height);
}

void CViewOverlays::DrawRulers(CScreenView& view)
{
    const CDocument* doc = view.GetDocument();
    const CViewOptions* options = view.GetViewOptions();
    if (!doc || !options || !options->rulersShown)
        return;
    const CViewTransform& t = view.GetTransform();
    TRulerView v;
    v.origin = view.CanvasToWindow(TPointD(0.0, 0.0));
    v.zoom = t.GetZoom();
    v.mirror = t.IsMirroredX();
    v.rotatedOrMirrored = t.IsRotatedOrMirrored();
    v.width = doc->GetWidth();
    v.height = doc->GetHeight();
    v.dpi = doc->GetDpi();
    m_rulers.DrawRulers(v);
}

void CViewOverlays::CopyRulers(CScreenView& view, koru::CImage32& screen, const TRect& rect)
{
    (void)view;
    // The horizontal ruler along the top edge, then the vertical one along the left edge over it.
    for (const koru::CImage32* ruler : {&m_rulers.Horizontal(), &m_rulers.Vertical()}) {
        // The ruler images lie at the screen's origin, so the same x and y serve as source and
        // target. For a ruler 800 wide and 20 high, a rect at (10, 5) sized 100 by 50 is cut to
        // 100 by 15. A rect clear of the ruler is skipped by the size test.
        const TRect part = TRect::Intersected(rect, TRect(0, 0, ruler->Width(), ruler->Height()));
        if (part.w > 0 && part.h > 0)
            screen.CopyRectTo(part.x, part.y, *ruler, part.x, part.y, part.w, part.h);
    }
}
