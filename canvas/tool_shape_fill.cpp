// The fill tool's shapes (ellipse, rectangle, rectangle frame, frame, line, polygon) and the fill lasso,
// with its closed-area form: each shape becomes polygons, scanned into a coverage of the canvas size once
// per symmetry copy and painted through the region fills as one undo step.

#include <algorithm>
#include <cmath>

#include "brush/base/paint_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/perf_counters.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/tool_controller.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/raster/poly_fill.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "filters/base/pattern_stamp.h"
#include "i18n/status_texts.h"
#include "render/band_composition.h"
#include "render/base/halftone_patterns.h"
#include "render/composite_option_sets.h"
#include "tools/base/bezier_path.h"
#include "tools/base/drag_rect.h"
#include "tools/base/polygon_geometry.h"
#include "tools/base/selection.h"
#include "tools/region_fill.h"

namespace {

// Serves as both the pixel caption and the mask caption, so a closed-area fill has the same step
// name whichever target it lands in.
const char* const kCaptionLassoClosed = "FillLasso (Closed)";

// The points without a last point that repeats the first.
void DropClosingPoint(TPolygon& points)
{
    // The size test keeps a lone point, which would otherwise equal itself and vanish. One repeat
    // at most is removed: A B C A becomes A B C, while A B A A becomes A B A.
    if (points.size() > 1 && points.back() == points.front())
        points.pop_back();
}

// Lays the layer's tiles into out, which is first sized to width by height. The offset is cut to a
// multiple of 128 toward zero: 300 gives 256, and -100 gives 0. False means that the sizing or the
// placing failed.
template <class TTiled>
bool PlaceReference(const TTiled& image, const CLayer& layer, int width, int height, TTiled& out)
{
    return out.Resize(width, height) &&
           out.PlaceTiles(layer.GetOffsetX() / 128 * 128, layer.GetOffsetY() / 128 * 128, image);
}

}  // namespace

// The result tells whether the call was dealt with, not whether anything was painted. False comes
// only from the first test, before any work, when the layer or the set-up refuses the fill; an
// empty shape or a failed allocation still gives true. FillFrame, FillLine and FillPolygon rely on
// this: they drop their points on true and keep them on false. Exactly one of build and direct is
// used, and direct wins when it is set.
bool CToolController::FillShape(const char* caption, const char* maskCaption, bool nonZero, bool antialias,
                                bool symmetric, uint32_t colour, uint8_t value, const TShapeBuild& build,
                                const std::function<void(koru::CImageTile8&)>& direct)
{
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !m_undo || !m_paintContext || layer->IsHiddenOrLocked() ||
        !(layer->IsFolder() || layer->IsPixelLayer()))
        return false;
    // From here on the call counts as dealt with, so a layer without a paintable target still
    // makes the caller drop its points.
    if (!layer->HasPaintableTarget())
        return true;
    const int w = doc->GetWidth(), h = doc->GetHeight();
    koru::CImageTile8 coverage;
    if (!coverage.Resize(w, h))
        return true;
    // The direct route draws into the coverage itself and skips the symmetry copies, so a caller
    // may pass it only when one copy is wanted.
    if (direct) {
        direct(coverage);
    } else {
        CPolyFill filler;
        filler.Init(true);
        filler.threshold = !antialias;
        if (nonZero)
            filler.SetNonZeroWinding();
        TPolygonList shape;
        build(shape);
        // The first point of the first polygon is read just below, so a shape without one has to
        // end here.
        if (shape.empty() || shape.front().empty())
            return true;
        // Taken from the shape before any copy is transformed, so each copy is made with the same
        // reference point.
        const TPointD reference = shape.front().front();
        const CSymmetry& symmetry = m_paintContext->shapeSymmetry;
        const int copies = symmetric ? symmetry.GetCopyCount() : 1;
        // Each round starts again from the untouched shape, because ApplyToPolylines changes its
        // argument; reusing one list would pile transform k on top of the earlier ones. The copies
        // collect in one coverage, so the colour is applied once and one step is recorded however
        // many copies there are.
        for (int k = 0; k < copies; ++k) {
            TPolygonList copy = shape;
            if (symmetric)
                symmetry.ApplyToPolylines(copy, k, w, h, reference);
            filler.FillPolygonsTile8(coverage, copy, value, 255);
        }
    }
    PaintCoverage(layer, coverage, colour, caption, maskCaption);
    return true;
}

// Vector layers take the shape as an object instead of pixels. True tells the caller to stop, and
// that includes an invalid shape or an object that could not be made; false sends it on to
// FillShape. The shape callback sets the geometry first, then colour, antialiasing and name are
// filled in here for all kinds.
bool CToolController::AddShapeObject(const char* caption, int textId, uint32_t colour, bool valid,
                                     const std::function<void(CMaterial&)>& shape)
{
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // A hidden or locked vector layer goes on to the fill, which refuses it as it refuses such pixel layers.
    if (!layer || !layer->IsVector() || !m_undo || layer->IsHiddenOrLocked())
        return false;
    if (!valid)
        return true;
    CMaterialList& objects = layer->GetObjectList();
    // Read before the object is added and used again for the undo step, so the step names the
    // position at which the object really went in.
    const int at = objects.GetInsertPosition();
    CMaterial* object = doc->AddMaterialToLayer(layer, at);
    if (!object)
        return true;
    shape(*object);
    // The top byte is forced to full: 0x00336699 is stored as 0xFF336699.
    object->Params().colour = colour | 0xFF000000u;
    object->Params().aa = m_paintContext && m_paintContext->fillAA;
    object->SetName(QString::number(objects.NextMaterialNumber()) + QLatin1Char(' ') + textStatusW(textId));
    // The step is pushed once geometry, colour and name are all set, and before the layer is
    // refreshed.
    m_undo->PushShape(doc->GetCurrentLayerIndex(), at, caption);
    RefreshMaterialLayer(layer, object);
    return true;
}

// Sends the finished coverage to the layer's edit target. Pixels come first, the mask is tried
// only when pixels are not being edited, and with neither as target nothing happens. The region
// fills receive the undo manager and the caption and report the changed area, which is refreshed
// only when they return true, so a fill without effect causes no update.
void CToolController::PaintCoverage(CLayer* layer, koru::CImageTile8& coverage, uint32_t colour, const char* caption,
                                    const char* maskCaption)
{
    CDocument* doc = GetDocument();
    TRect changed;
    if (layer->IsEditingPixels()) {
        bool filled = false;
        switch (layer->GetKind()) {
        case kLayer64bpp: filled = FillRegion64(changed, colour, coverage, *doc, *m_undo, caption); break;
        case kLayer32bpp: filled = FillRegion32(changed, colour, coverage, *doc, *m_undo, caption); break;
        case kLayer8bpp: filled = FillRegion8(changed, colour, coverage, *doc, *m_undo, caption); break;
        case kLayer1bpp: filled = FillRegion1(changed, colour, coverage, *doc, *m_undo, caption); break;
        default: break;  // folders and 16-bit layers take no fill of their pixels
        }
        if (filled && m_view)
            m_view->UpdateLayerRect(layer, changed);
    } else if (layer->IsEditingMask() && FillRegionMask(changed, colour, coverage, *doc, *m_undo, maskCaption) &&
               m_view) {
        m_view->UpdateLayerMaskRect(layer, changed);
    }
}

// The rectangle x, y, w, h gives the centre, and also the size while the view is not rotated. In a
// rotated view the size comes from ew and eh, and the ellipse is turned by the view's angle about
// that centre.
void CToolController::FillEllipse(double x, double y, double w, double h, double ew, double eh, uint32_t colour,
                                  uint8_t value)
{
    FinishLiquify();
    if (m_busy || !m_paintContext)
        return;
    NormalizeDragRect(x, y, w, h);
    // A vector layer ends the method here even when the drag has no area: no object is added and
    // no pixel fill is tried.
    if (AddShapeObject("Add (Ellipse)", kStatusKindEllipse, colour, w > 0 && h > 0,
                       [&](CMaterial& m) { m.SetEllipse(x, y, w, h); }))
        return;
    const double angle = m_view ? m_view->GetTransform().GetAngle() : 0.0;
    // Must follow NormalizeDragRect, which may change all four values.
    const double cx = x + w / 2, cy = y + h / 2;
    FillShape("Fill (Ellipse)", "Fill Mask (Ellipse)", false, m_paintContext->fillAA, true, colour, value,
              [&](TPolygonList& shape) {
                  shape.emplace_back();
                  if (angle != 0.0)
                      MakeEllipsePolygon(shape.back(), cx, cy, ew, eh, angle);
                  else
                      MakeEllipsePolygon(shape.back(), cx, cy, w, h, 0.0);
              });
}

// A rectangle takes one of three routes: an object on a vector layer, a polygon, or a direct fill
// of whole pixels. The polygon is built from the centre with ew and eh, the direct fill from x, y,
// w and h.
void CToolController::FillRect(double x, double y, double w, double h, double ew, double eh, uint32_t colour,
                               uint8_t value)
{
    FinishLiquify();
    if (m_busy || !m_paintContext)
        return;
    NormalizeDragRect(x, y, w, h);
    const CPaintContext& pc = *m_paintContext;
    const bool round = pc.fillRoundCorner;
    // The round-corner ratio is a typed percentage: only 0..1 of the corner is meaningful.
    const double ratio = std::min(1.0, std::max(0.0, pc.fillCornerRatio));
    if (AddShapeObject("Add (Rect)", kStatusKindRect, colour, w > 0 && h > 0, [&](CMaterial& m) {
            m.SetRect(x, y, w, h);
            m.Params().round = round;
            m.Params().roundRate = ratio;
        }))
        return;
    const double angle = m_view ? m_view->GetTransform().GetAngle() : 0.0;
    const double cx = x + w / 2, cy = y + h / 2;
    // The direct fill can neither turn, round nor copy, so any of these three conditions asks for
    // the polygon. FillShape then gets an empty function, which tests as false and selects its
    // build route. Leaving out the copy count here would lose the symmetry copies, since the
    // direct route ignores them.
    const bool polygon = pc.shapeSymmetry.GetCopyCount() > 1 || angle != 0.0 || round;
    FillShape(
        "Fill (Rect)", "Fill Mask (Rect)", false, pc.fillAA, true, colour, value,
        [&](TPolygonList& shape) {
            shape.emplace_back();
            if (round)
                MakeRotatedRoundRectPolygon(shape.back(), cx, cy, ew, eh, angle, ratio);
            else
                MakeRotatedRectPolygon(shape.back(), cx, cy, ew, eh, angle);
        },
        polygon ? std::function<void(koru::CImageTile8&)>()
                : [&](koru::CImageTile8& coverage) {
                      // The conversions cut off fractions, so this route has hard pixel edges: a
                      // rectangle at 10.7 with width 20.9 is filled from column 10 over 20
                      // columns.
                      coverage.FillRectOpacity(int(x), int(y), int(w), int(h), value, 255);
                  });
}

// The drag rectangle is not normalised here, so w and h may be negative, and the validity test
// asks for non-zero where FillRect asks for positive. The corners still describe the same
// rectangle when x + w lies left of x; only their direction of travel changes.
void CToolController::FillRectFrame(double x, double y, double w, double h, double ew, double eh, uint32_t colour,
                                    uint8_t value)
{
    FinishLiquify();
    if (m_busy || !m_paintContext)
        return;
    if (AddShapeObject("Add (RectFrame)", kStatusKindRectFrame, colour, w != 0 && h != 0,
                       [&](CMaterial& m) { m.SetFrameRect(x, y, w, h, m_paintContext->shapeValueA); }))
        return;
    const double angle = m_view ? m_view->GetTransform().GetAngle() : 0.0;
    const double cx = x + w / 2, cy = y + h / 2;
    TPolygon corners;
    if (angle != 0.0) {
        // Each corner is turned about the centre. With a quarter turn (c = 0, s = 1), ew = 20 and
        // eh = 10, the corner (-10, -5) lands at (cx + 5, cy - 10).
        const double c = std::cos(angle), s = std::sin(angle);
        for (const TPointD& d : {TPointD(-ew / 2, -eh / 2), TPointD(ew / 2, -eh / 2), TPointD(ew / 2, eh / 2),
                                 TPointD(-ew / 2, eh / 2)})
            corners.emplace_back(cx + d.x * c - d.y * s, cy + d.x * s + d.y * c);
    } else {
        corners = {TPointD(x, y), TPointD(x + w, y), TPointD(x + w, y + h), TPointD(x, y + h)};
    }
    FillShape("Fill (RectFrame)", "Fill Mask (RectFrame)", false, m_paintContext->fillAA, true, colour, value,
              [&](TPolygonList& shape) {
                  OutlineClosedPolygon(shape, corners, m_paintContext->shapeValueA, true);
              });
}

// The points belong to the caller and double as a signal: they are emptied when the frame is done
// or discarded, and kept when the tools are busy or the layer refuses the fill.
void CToolController::FillFrame(std::vector<TPointD>& points, uint32_t colour, uint8_t value)
{
    FinishLiquify();
    if (m_busy || !m_paintContext)
        return;
    if (points.size() < 3) {
        points.clear();
        return;
    }
    // Works on a copy, so that a refused fill leaves the caller's points as they were, closing
    // point included.
    TPolygon ring = points;
    DropClosingPoint(ring);
    // The count is tested again because dropping the closing point can shorten the ring: A B A
    // passes the test above with three points but leaves two, and then no object is added.
    if (AddShapeObject("Add (Frame)", kStatusKindFrame, colour, ring.size() >= 3,
                       [&](CMaterial& m) { m.SetFrame(ring, m_paintContext->shapeValueA); })) {
        points.clear();
        return;
    }
    if (FillShape("Fill (Frame)", "Fill Mask (Frame)", false, m_paintContext->fillAA, true, colour, value,
                  [&](TPolygonList& shape) {
                      OutlineClosedPolygon(shape, ring, m_paintContext->shapeValueA, true);
                  }))
        points.clear();
}

// Two points are enough here, and a closing point is kept because the line stays open. The outline
// is filled by the non-zero rule, since the outline of a bent or crossing line can overlap itself
// and an even-odd rule would turn the doubled parts into holes.
void CToolController::FillLine(std::vector<TPointD>& points, uint32_t colour, uint8_t value)
{
    FinishLiquify();
    if (m_busy || !m_paintContext)
        return;
    if (points.size() < 2) {
        points.clear();
        return;
    }
    const CPaintContext& pc = *m_paintContext;
    if (AddShapeObject("Add (Line)", kStatusKindLine, colour, true, [&](CMaterial& m) {
            m.SetLine(points, pc.fillRoundCorner, pc.fillCornerRatio, pc.shapeValueA);
        })) {
        points.clear();
        return;
    }
    if (FillShape("Fill (Line)", "Fill Mask (Line)", true, m_paintContext->fillAA, true, colour, value,
                  [&](TPolygonList& shape) {
                      shape.emplace_back();
                      OutlineOpenPolyline(shape.back(), points, m_paintContext->shapeValueA);
                  }))
        points.clear();
}

// Shared by the polygon tool and the plain lasso, which differ in the antialias setting they pass.
// The points are emptied when the polygon is done or too small, and kept while busy or when the
// layer refuses.
void CToolController::FillPolygon(std::vector<TPointD>& points, uint32_t colour, uint8_t value, bool antialias)
{
    FinishLiquify();
    if (m_busy || !m_paintContext)
        return;
    TPolygon polygon = points;
    DropClosingPoint(polygon);
    // Counted after the closing point is gone: A B C A leaves three corners and is filled, A B A
    // leaves two and is discarded.
    if (polygon.size() < 3) {
        points.clear();
        return;
    }
    const CPaintContext& pc = *m_paintContext;
    // The object keeps its corners and rounds them itself.
    if (AddShapeObject("Add (Polygon)", kStatusKindPolygon, colour, true,
                       [&](CMaterial& m) { m.SetPolygon(polygon, pc.fillRoundCorner, pc.fillCornerRatio); })) {
        points.clear();
        return;
    }
    // Comes after the object branch, so that a vector layer receives the plain corners. The path
    // takes the corners before the polygon is emptied and reused for the flattened result.
    if (pc.fillRoundCorner) {
        CBezierPath path;
        path.SetRoundedPolygon(polygon, pc.fillCornerRatio);
        polygon.clear();
        path.ToPolygon(polygon);
    }
    const CDocument* doc = GetDocument();
    // Copies are made only while the current tool answers IsFillPolygonTool; without a document or
    // tool state the polygon is filled once.
    const bool symmetric = doc && doc->GetToolState() && doc->GetToolState()->IsFillPolygonTool();
    if (FillShape("Fill (Polygon)", "Fill Mask (Polygon)", true, antialias, symmetric, colour, value,
                  [&](TPolygonList& shape) { shape.push_back(polygon); }))
        points.clear();
}

void CToolController::FillPolygonTool(std::vector<TPointD>& points, uint32_t colour, uint8_t value)
{
    FillPolygon(points, colour, value, m_paintContext && m_paintContext->fillAA);
}

// The lasso path is resampled first, then either filled as a plain polygon or, in the closed-area
// form, turned into a mask, limited by the selection and handed to FillLassoClosed. The
// closed-area form empties the points before the fill, so here they do not survive a layer that
// refuses.
void CToolController::FillLasso(std::vector<TPointD>& points, uint32_t colour, uint8_t value)
{
    if (!m_paintContext)
        return;
    TPolygon lasso;
    CatmullRomResample(points, lasso, 0.0);
    // The caller's points are replaced by the resampled ones, and those are what remain if
    // FillPolygon is refused.
    points = lasso;
    if (!m_paintContext->fillLassoClosedArea) {
        FillPolygon(points, colour, value, m_paintContext->fillLassoAA);
        return;
    }
    CDocument* doc = GetDocument();
    koru::CImageTile8 mask;
    if (!doc || !mask.Resize(doc->GetWidth(), doc->GetHeight())) {
        points.clear();
        return;
    }
    {
        const CPerfScope perf(kPerfFillLassoPolygon);
        CPolyFill filler;
        filler.Init(false);
        filler.SetNonZeroWinding();
        filler.FillTile8(mask, points, value, 255);
    }
    // The mask now holds all that is needed of the path.
    points.clear();
    if (!mask.IsNotEmpty())
        return;
    if (const CSelection* selection = doc->GetCurrentSelection()) {
        // An empty selection counts as no limit. Multiplying by its blank mask would wipe out the
        // whole lasso.
        if (selection->IsNotEmpty()) {
            const CPerfScope perf(kPerfFillLassoSelection);
            const koru::CImageTile8& sel = selection->GetMask();
            const TBlendContext8 ctx = InitBlendParams8(kOpMulLocked);
            mask.BltRectNoMask(&ctx, 0, 0, sel, 0, 0, sel.Width(), sel.Height());
        }
    }
    const CPerfScope perf(kPerfFillLassoClosed);
    FillLassoClosed(mask, colour, value);
}

// Finds the closed areas inside the lasso mask, grows or shrinks them, smooths the edge and paints
// the result. Only pixel layers are accepted, so a folder whose mask could be filled by FillShape
// is turned away here. Each step that fails returns before PaintCoverage, so no half-made result
// reaches the layer.
void CToolController::FillLassoClosed(koru::CImageTile8& lasso, uint32_t colour, uint8_t value)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !m_undo || !m_paintContext || layer->IsHiddenOrLocked() || !layer->IsPixelLayer())
        return;
    const CPaintContext& pc = *m_paintContext;
    const int mode = pc.fillLassoClosedMode, t = pc.fillLassoThre, g = pc.fillLassoLeak;
    const bool narrow = pc.fillLassoNarrow;
    const int lw = lasso.Width(), lh = lasso.Height();
    koru::CImageTile8 result;
    // With 1 the search looks at the current layer's own pixels, with 0 at the merged document;
    // other values do nothing.
    if (pc.fillLassoReference == 1) {
        // One body serves the four pixel formats: placed has the tile type of the layer, and
        // member is the finder for that type. A failure returns from the lambda alone and leaves
        // result without areas, so nothing is painted further down.
        const auto find = [&](const auto& image, auto& placed, auto member) {
            if (!PlaceReference(image, *layer, lw, lh, placed) || !result.Resize(placed.Width(), placed.Height()))
                return;
            (result.*member)(placed, lasso, mode, value, t, narrow, g);
        };
        switch (layer->GetKind()) {
        case kLayer64bpp: {
            koru::CImageTile64 placed;
            find(layer->GetTiles64(), placed, &koru::CImageTile8::FindClosedAreas64);
            break;
        }
        case kLayer32bpp: {
            koru::CImageTile32 placed;
            find(layer->GetTiles32(), placed, &koru::CImageTile8::FindClosedAreas32);
            break;
        }
        case kLayer8bpp: {
            koru::CImageTile8 placed;
            find(layer->GetTiles8(), placed, &koru::CImageTile8::FindClosedAreas8);
            break;
        }
        case kLayer1bpp: {
            koru::CImageTile1 placed;
            find(layer->GetTiles1(), placed, &koru::CImageTile8::FindClosedAreas1);
            break;
        }
        default: return;  // a 16-bit layer finds nothing
        }
    } else if (pc.fillLassoReference == 0) {
        koru::CImageTile32 merged;
        TCompositeOptions options;
        options.background = DocumentBackground(*doc);
        // Only the rows the lasso touches are composited, which saves work on a tall canvas: a
        // lasso on rows 200 to 299 asks for 100 rows. An empty lasso has no rows and ends the
        // method.
        const TRect rows = lasso.GetUsedRect();
        if (!merged.Resize(doc->GetWidth(), doc->GetHeight()) || rows.h <= 0 ||
            !CompositeDocumentRowsToTiles(*doc, merged, options, rows.y, rows.h, nullptr) ||
            !result.Resize(merged.Width(), merged.Height()))
            return;
        result.FindClosedAreas32(merged, lasso, mode, value, t, narrow, g);
    } else {
        return;
    }
    // The sign picks the direction: 3 grows the areas by 3, -3 shrinks them by 3, and 0 leaves
    // them. This has to come before the antialiasing, so that the smoothing works on the final
    // outline.
    if (pc.fillLassoExtend > 0 && !result.ExtendSquare(pc.fillLassoExtend, nullptr))
        return;
    if (pc.fillLassoExtend < 0 && !result.ShrinkSquare(-pc.fillLassoExtend, nullptr))
        return;
    if (pc.fillLassoAA && !result.AntialiasEdge(result.GetUsedRect()))
        return;
    // Shrinking can use up narrow areas completely, so the test belongs after all the steps that
    // change the result.
    if (!result.IsNotEmpty())
        return;
    // The closed areas go into the layer's mask while the mask is the edit target.
    PaintCoverage(layer, result, colour, kCaptionLassoClosed, kCaptionLassoClosed);
}

// Stamps a pattern over the selected part of the layer, or over the whole canvas, as one undo
// step. At least one of the three patterns must be given. This writes to the layer's pixels
// directly and does not go through the coverage or the region fills.
void CToolController::FillTexture(const koru::CImageTile32* pattern32, const koru::CImageTile8* pattern8,
                                  const koru::CImageTile1* pattern1, TTextureFillParams& params)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (m_busy || !layer || !m_undo || layer->IsHiddenOrLocked() || (!pattern32 && !pattern8 && !pattern1))
        return;
    const CSelection* selection = doc->GetCurrentSelection();
    const koru::CImageTile8* limit = selection ? selection->GetLimitMask() : nullptr;
    TRect rect = limit ? limit->GetUsedRect() : TRect();
    // No limit mask and an empty one are treated alike: the area becomes the whole canvas and the
    // mask is dropped, as it would otherwise block every pixel.
    if (rect.w <= 0 || rect.h <= 0) {
        rect = TRect(0, 0, doc->GetWidth(), doc->GetHeight());
        limit = nullptr;
    }
    // From canvas to layer coordinates: with a layer offset of 128, canvas column 200 becomes
    // layer column 72. The limit mask stays in canvas coordinates, so the same offset travels in
    // params.
    rect.Offset(-layer->GetOffsetX(), -layer->GetOffsetY());
    params.maskOffsetX = layer->GetOffsetX();
    params.maskOffsetY = layer->GetOffsetY();
    // Used when the document has no view options, so that tone always points to something.
    static const CTonePattern noTone;
    const CViewOptions* options = doc->GetViewOptions();
    const CScreentone* tone = options ? &options->GetScreentones() : &noTone;
    const int index = doc->GetCurrentLayerIndex();
    const char* const caption = "Fill (Texture)";
    koru::CImageTile32* t32 = nullptr;
    koru::CImageTile8* t8 = nullptr;
    koru::CImageTile1* t1 = nullptr;
    // The undo step has to save the area before anything is stamped. Exactly one of t32, t8 and t1
    // is set, and it tells the stamp functions which format to write.
    switch (layer->GetKind()) {
    case kLayer32bpp:
        m_undo->PushRect32bpp(layer->GetTiles32(), rect, index, caption);
        t32 = &layer->GetTiles32();
        break;
    case kLayer8bpp:
        m_undo->PushRect8bpp(layer->GetTiles8(), rect, index, caption);
        t8 = &layer->GetTiles8();
        break;
    case kLayer1bpp:
        m_undo->PushRect1bpp(layer->GetTiles1(), rect, index, caption);
        t1 = &layer->GetTiles1();
        break;
    default:
        return;  // 64-bit layers, masks and other kinds take no texture
    }
    if (pattern32)
        StampTexture32(t32, t8, t1, rect, limit, pattern32, &params, tone);
    if (pattern8)
        StampTexture8(t32, t8, t1, rect, limit, pattern8, &params, tone);
    if (pattern1)
        StampTexture1(t32, t8, t1, rect, limit, pattern1, &params, tone);
    // The area can reach past the layer when the canvas is larger, so the refresh is cut to the
    // layer's own size.
    if (m_view)
        m_view->UpdateLayerRect(layer, TRect::Intersected(rect, TRect(0, 0, layer->GetWidth(), layer->GetHeight())));
}
