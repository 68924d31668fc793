// The selection commands of the tool controller: all, clear, inverse, grow and shrink, foreground colour,
// pixels of a layer, move, rectangle, ellipse, polygon, lasso and the magic wand. Each records one
// selection step before it changes the current selection's mask, and tells the view what changed.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/tool_controller.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/raster/poly_fill.h"
#include "core/tile/tiled_blit.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "document/undo/undo_manager.h"
#include "objects/base/material_raster.h"
#include "render/band_composition.h"
#include "render/base/composite_options.h"
#include "tools/base/bezier_path.h"
#include "tools/base/drag_rect.h"
#include "tools/base/polygon_geometry.h"
#include "tools/base/selection.h"
#include "tools/document_flood.h"
#include "tools/select_pixels.h"

namespace {

// 0 replace, 1 add, 2 subtract, 3 intersect; any other value replaces.
int CombineMode(int mode)
{
    return mode >= 1 && mode <= 3 ? mode : 0;
}

// Builds the undo caption from the mode and the shape's word: mode 2 with "Rect" gives "Select
// (-Rect)", and an unknown mode 7 gives "Select (Rect)". CombineMode keeps the index within the
// four marks.
std::string ModeCaption(const char* word, int mode)
{
    static const char* const kMarks[4] = {"", "+", "-", "&"};
    return std::string("Select (") + kMarks[CombineMode(mode)] + word + ")";
}

// The op that merges a shape (or the wand's region) into the mask.
int MergeOp(int mode, bool wand)
{
    // For a shape the default case is not reached from SelectShape, which draws a replacement
    // straight into the mask. The wand does use it, after clearing the mask, so adding to the
    // empty mask leaves just its region.
    switch (CombineMode(mode)) {
    case 1: return wand ? kOpAddLocked : kOpNormalLocked;
    case 2: return kOpSubLocked;
    case 3: return kOpMulLocked;
    default: return wand ? kOpAddLocked : kOpOr;
    }
}

// The rectangle is given in source pixels and lands shifted by (dx, dy): a from at (10, 10) with a
// shift of (3, 0) is written at (13, 10).
void Merge(koru::CImageTile8& mask, int op, const koru::CImageTile8& src, const TRect& from, int dx, int dy)
{
    const TBlendContext8 ctx = InitBlendParams8(op);
    mask.BltRectNoMask(&ctx, from.x + dx, from.y + dy, src, from.x, from.y, from.w, from.h);
}

TRect CanvasRect(const CDocument& doc)
{
    return TRect(0, 0, doc.GetWidth(), doc.GetHeight());
}

// The first rectangle is taken by value, so the union does not alter the caller's copy.
TRect United(TRect a, const TRect& b)
{
    a.Unite(b);
    return a;
}

// The polygon filler of the selection shapes: antialiased, or with coverage cut at 128.
CPolyFill ShapeFiller(bool antialias, bool nonZero)
{
    CPolyFill f;
    f.Init(true);
    f.threshold = !antialias;
    if (nonZero)
        f.SetNonZeroWinding();
    return f;
}

// The part of a selection dragged on a possibly rotated view that the caller turned into a shape.
struct TDragShape {
    double x, y, w, h;  // normalised box
    double cx, cy;      // its centre
    double angle;       // the view's rotation; 0 unrotated
};

// The square of side 2 sqrt(2) |(rw/2, rh/2)| + 10 about the centre that a rotated shape can touch.
TRect RotatedShapeArea(const TDragShape& s, double rw, double rh)
{
    // With rw 60 and rh 80 the half diagonal is 50 and t is about 151.4. About a centre of (200,
    // 200) that gives a square of side 151 starting at (124, 124), which holds the shape at
    // whatever angle it is turned.
    const double t = 2.0 * std::sqrt(2.0) * std::sqrt((rw / 2) * (rw / 2) + (rh / 2) * (rh / 2)) + 10.0;
    return TRect(int(s.cx - t / 2), int(s.cy - t / 2), int(t), int(t));
}

// The selection pixel under (x, y), 0 outside.
uint8_t MaskAt(const koru::CImageTile8& mask, int x, int y)
{
    // The value is preset to 0 so that a lookup that writes nothing reads as unselected.
    uint8_t v = 0;
    mask.GetPixel(&v, x, y);
    return v;
}

}  // namespace

bool CToolController::RunSelectionCommand(const std::string& caption, bool busy, bool ignoreBusy,
                                          const TSelectionRect& undoRect, const TSelectionChange& change)
{
    // Both variables are filled by the first callback below and read by the later ones, so they
    // have to outlive each single call.
    CSelection* selection = nullptr;
    TRect rect;
    return RunLayerCommand(
        ignoreBusy ? int(kLayerCmdIgnoreBusy) : 0,
        [&](TLayerCommand& cmd) {
            selection = cmd.document->GetCurrentSelection();
            // The change functions use m_view without testing it, and they rely on this check.
            // Returning false here ends the command before an undo step is pushed.
            if (!selection || !m_view)
                return false;
            const TRect canvas = CanvasRect(*cmd.document);
            // The undo rectangle is worked out while the mask still has its old content and is
            // then cut to the canvas. A command that passes no function saves the whole canvas.
            rect = undoRect ? TRect::Intersected(undoRect(*cmd.document, *selection), canvas) : canvas;
            return true;
        },
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            // The old mask and the old state are saved together, because the change may replace
            // both.
            undo.PushSelection(selection->GetMask(), rect, cmd.document->GetCurrentSelectionIndex(),
                               selection->GetState(), caption);
        },
        [&](TLayerCommand& cmd) {
            if (busy)
                m_busy = true;
            change(*cmd.document, *selection);
            // The cached outline belongs to the mask as it was before the change, so it is dropped
            // once the new mask is complete.
            selection->ResetOutlineCache();
            if (busy)
                m_busy = false;
            return true;
        });
}

// ---- Whole-mask commands ----

void CToolController::SelectAll()
{
    RunSelectionCommand("Select (All)", false, false, nullptr, [&](CDocument&, CSelection& sel) {
        sel.GetMask().FillUniform8(255);
        // The state describes the mask and must be set along with it: a mask filled with 255 is
        // All, while edited masks are marked Shape.
        sel.SetState(CSelection::All);
        m_view->SelectionFilled();
    });
}

void CToolController::SelectClear()
{
    RunSelectionCommand("Select (Clear)", false, false, nullptr, [&](CDocument&, CSelection& sel) {
        sel.Clear();
        m_view->SelectionCleared();
    });
}

void CToolController::SelectInverse()
{
    RunSelectionCommand("Select (Inverse)", false, false, nullptr, [&](CDocument& doc, CSelection& sel) {
        koru::CImageTile8& mask = sel.GetMask();
        for (int row = 0; row < mask.TilesY(); ++row)
            for (int col = 0; col < mask.TilesX(); ++col) {
                // A tile that is not allocated stands for one uniform value, so flipping that
                // value is enough and no pixels need to be created: 0 becomes 255. Allocated tiles
                // are flipped pixel by pixel, where a soft edge value of 200 becomes 55.
                if (koru::CImage8* tile = mask.GetTile(col, row)) {
                    for (int y = 0; y < tile->Height(); ++y) {
                        uint8_t* p = tile->Pixels() + ptrdiff_t(y) * tile->Stride();
                        for (int x = 0; x < tile->Width(); ++x)
                            p[x] = uint8_t(255 - p[x]);
                    }
                } else {
                    mask.SetTileValue(col, row, uint8_t(255 - mask.UniformValue(col, row)));
                }
            }
        sel.SetState(CSelection::Shape);
        // Inverting changes the pixels outside the old selection as well, so the whole canvas is
        // reported.
        m_view->UpdateSelectionRect(CanvasRect(doc));
    });
}

void CToolController::SelectExtend(int radius, bool round, TProgressFunc progress)
{
    RunSelectionCommand("Select (Extend)", true, false, nullptr, [&](CDocument&, CSelection& sel) {
        koru::CImageTile8& mask = sel.GetMask();
        if (round)
            ExpandSelectionMask2(mask, radius, progress);
        else
            ExpandSelectionMask(mask, radius, progress);
        sel.SetState(CSelection::Shape);
        // The used rectangle is read after the growth, so that the newly selected rim is inside
        // the area reported to the view.
        m_view->UpdateSelectionRect(mask.GetUsedRect());
    });
}

void CToolController::SelectShrink(int radius, bool round, TProgressFunc progress)
{
    RunSelectionCommand("Select (Shrink)", true, false, nullptr, [&](CDocument&, CSelection& sel) {
        koru::CImageTile8& mask = sel.GetMask();
        // Shrinking takes pixels away at the rim, which the new used rectangle would no longer
        // cover. The extent from before is kept so that the view also refreshes where the
        // selection has gone.
        const TRect before = mask.GetUsedRect();
        if (round)
            ShrinkSelectionMask2(mask, radius, progress);
        else
            ShrinkSelectionMask(mask, radius, progress);
        sel.SetState(CSelection::Shape);
        m_view->UpdateSelectionRect(before);
    });
}

void CToolController::SelectForeColor()
{
    // The colour is read once, before the command starts; without a paint context it is opaque
    // black.
    const uint32_t colour = m_paintContext ? m_paintContext->ForeColor() : 0xFF000000u;
    RunSelectionCommand("Select (ForeColor)", true, false, nullptr, [&](CDocument& doc, CSelection& sel) {
        koru::CImageTile8& mask = sel.GetMask();
        mask.Clear();
        // The merged canvas without background (as the merged-pixel lookup sees it), one band of 128 rows
        // at a time, each band's tiles freed once its rows are read.
        const int w = doc.GetWidth(), h = doc.GetHeight();
        koru::CImageTile32 merged;
        if (!merged.Resize(w, h))
            return;
        const TCompositeOptions options = MergedPixelCompositeOptions(doc.IsShowActiveOnly());
        // The row buffers are as wide as the mask's tiles together, not as the canvas: with 3
        // tiles across they hold 384 entries even if the canvas is 300 pixels wide.
        std::vector<uint32_t> row(size_t(mask.TilesX()) * 128);
        std::vector<uint8_t> hits(row.size());
        // The last band may be partial. For a height of 300 the bands start at rows 0, 128 and
        // 256, and the row loop stops the last one at 299.
        for (int band = 0; band * 128 < h; ++band) {
            if (!CompositeDocumentRowsToTiles(doc, merged, options, band * 128 + 1, 1, nullptr))
                continue;
            // The mask was cleared above, so rows without a match, and bands that could not be
            // composited, can be skipped and stay unselected.
            for (int y = band * 128; y < std::min(h, band * 128 + 128); ++y)
                if (merged.GetRow(row.data(), 0, y, w) && MatchColourRow(row.data(), w, colour, hits.data()))
                    mask.SetRow(hits.data(), 0, y, w);
            for (int col = 0; col < merged.TilesX(); ++col)
                merged.FreeTile(col, band);
        }
        doc.FreeCompositeCache();
        sel.SetState(CSelection::Shape);
        m_view->SelectionReplaced(CanvasRect(doc));
    });
}

void CToolController::SelectPixels(int layerIndex, bool brightness, bool add)
{
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetLayer(layerIndex) : nullptr;
    if (!layer)
        return;
    RunSelectionCommand("Select Pixels", false, true, nullptr, [&](CDocument& d, CSelection& sel) {
        koru::CImageTile8& mask = sel.GetMask();
        // The old extent is taken before the mask is cleared, since the refresh at the end has to
        // cover pixels that lose their selection too.
        const TRect before = mask.GetUsedRect();
        if (!add)
            mask.Clear();
        if (layer->IsEditingPixels()) {
            // The helpers take the layer's offset in whole tiles, so 256 pixels become 2. The
            // division is exact only for multiples of 128.
            const int ox = layer->GetOffsetX() / 128, oy = layer->GetOffsetY() / 128;
            switch (layer->GetKind()) {
            case kLayer64bpp: SelectPixelsFrom64(mask, layer->GetTiles64(), ox, oy, brightness, add); break;
            case kLayer32bpp: SelectPixelsFrom32(mask, layer->GetTiles32(), ox, oy, brightness, add); break;
            case kLayer8bpp: SelectPixelsFrom8(mask, layer->GetTiles8(), ox, oy, add); break;
            case kLayer1bpp: SelectPixelsFrom1(mask, layer->GetTiles1(), ox, oy, add); break;
            case kLayerFolder:
            case kLayerVector: {
                // Folders and vector layers are first turned into a 32-bit image, which is then
                // read like a pixel layer. It is passed with offset 0 because it is built in
                // canvas coordinates.
                koru::CImageTile32 image;
                bool ok = false;
                if (layer->IsFolder()) {
                    ok = CompositeSingleLayer(d, image, *layer);
                } else if (image.Resize(d.GetWidth(), d.GetHeight())) {
                    RasterizeMaterials(layer->GetObjectList(), d.GetWidth(), d.GetHeight(), image,
                                       layer->GetAntialias());
                    ok = true;
                }
                if (ok)
                    SelectPixelsFrom32(mask, image, 0, 0, brightness, add);
                break;
            }
            default: break;
            }
        } else if (const CLayerMask* layerMask = layer->GetMask()) {
            // A layer whose pixels are not being edited gives its mask instead, placed by the
            // mask's own offset rather than the layer's.
            SelectPixelsFrom16(mask, layerMask->GetImage(), layerMask->GetOffsetX() / 128,
                               layerMask->GetOffsetY() / 128, add);
        }
        sel.SetState(CSelection::Shape);
        m_view->UpdateSelectionRect(United(mask.GetUsedRect(), before));
    });
}

void CToolController::SelectMove(int dx, int dy)
{
    RunSelectionCommand("Select (Move)", false, false, nullptr, [&](CDocument&, CSelection& sel) {
        BeginBusyCursor(true);
        koru::CImageTile8& mask = sel.GetMask();
        koru::CImageTile8 copy;
        // The mask is cleared and then receives its own pixels at a new place, so they must come
        // from a copy. If the copy fails the mask is left as it was.
        if (copy.CopyFrom(mask)) {
            mask.Clear();
            Merge(mask, kOpOr, copy, TRect(0, 0, copy.Width(), copy.Height()), dx, dy);
        }
        mask.Optimize();
        sel.SetState(CSelection::Shape);
        m_view->SelectionReplaced(mask.GetUsedRect());
        EndBusyCursor();
    });
}

// ---- Shapes ----

void CToolController::SelectShape(const char* word, int mode, const TRect& area, int replaceState,
                                  const std::function<void(koru::CImageTile8&)>& draw)
{
    // A replacement is drawn straight into the cleared mask. The other modes draw into a blank
    // mask of canvas size and merge that, so draw works the same way for both and need not know
    // the mode.
    mode = CombineMode(mode);
    RunSelectionCommand(
        ModeCaption(word, mode), false, false,
        [&](CDocument& doc, CSelection& sel) {
            // The undo area must hold each pixel that can change. Replacing clears the whole mask;
            // adding and subtracting stay within the shape; intersecting also removes old
            // selection outside it. A selection at (0, 0, 50, 50) intersected with a shape at
            // (100, 100, 20, 20) saves (0, 0, 120, 120).
            return mode == 0 ? CanvasRect(doc) : mode == 3 ? United(area, sel.GetMask().GetUsedRect()) : area;
        },
        [&](CDocument& doc, CSelection& sel) {
            koru::CImageTile8& mask = sel.GetMask();
            const TRect before = mask.GetUsedRect();
            if (mode == 0) {
                mask.Clear();
                draw(mask);
                // replaceState applies to this mode alone: a plain rectangle replacing the
                // selection is still a rectangle, but merged with an older mask it may be
                // anything.
                sel.SetState(replaceState);
                m_view->SelectionReplaced(United(area, before));
                return;
            }
            koru::CImageTile8 shape;
            if (shape.Resize(doc.GetWidth(), doc.GetHeight())) {
                draw(shape);
                // The merge runs over the full canvas rather than the shape's area, because an
                // intersection has to multiply by the zeros around the shape to remove the old
                // selection there.
                Merge(mask, MergeOp(mode, false), shape, TRect(0, 0, shape.Width(), shape.Height()), 0, 0);
            }
            sel.SetState(CSelection::Shape);
            m_view->UpdateSelectionRect(United(area, before));
        });
}

void CToolController::SelectRect(double x, double y, double w, double h, double rw, double rh, int mode)
{
    CDocument* doc = GetDocument();
    if (!doc)
        return;
    NormalizeDragRect(x, y, w, h);
    const double angle = m_view ? m_view->GetTransform().GetAngle() : 0.0;
    const bool rotated = angle != 0.0;
    const bool round = m_paintContext && m_paintContext->selectRoundCorner;
    const double ratio = m_paintContext ? m_paintContext->selectCornerRatio : 1.0;
    const bool aa = !m_paintContext || m_paintContext->selectAA;
    // Just the plain rectangle is clipped. For a rotated or rounded one the short circuit skips
    // the clip and keeps the full box, since cutting it would shift the centre and the corners the
    // polygon is made from.
    const bool clipped = rotated || round || ClipRectToCanvas(doc->GetWidth(), doc->GetHeight(), x, y, w, h);
    // An empty drag, or a rectangle with nothing left after the clip, deselects whatever the mode
    // is. Both sizes must be empty for a drag to count as such: a zero w with rw 30 and rh 20
    // still selects on a rotated view. If nothing was selected, no undo step is made.
    if ((w * h == 0 && rw * rh == 0) || !clipped) {
        const CSelection* sel = doc->GetCurrentSelection();
        if (sel && sel->IsNotEmpty())
            SelectClear();
        return;
    }
    const TDragShape s{x, y, w, h, x + w / 2, y + h / 2, angle};
    const TRect area = rotated ? RotatedShapeArea(s, rw, rh) : TRect(int(x), int(y), int(w), int(h));
    SelectShape("Rect", mode, area, rotated || round ? CSelection::Shape : CSelection::Rect,
                [&](koru::CImageTile8& target) {
                    if (!rotated && !round) {
                        // A plain rectangle is filled on whole pixels with full coverage, so the
                        // antialias setting has no effect on it.
                        target.FillRect(int(s.x), int(s.y), int(s.w), int(s.h), 255);
                        return;
                    }
                    TPolygon polygon;
                    // On a rotated view w and h measure the box along the canvas axes, so the
                    // shape's own side lengths come from rw and rh.
                    const double pw = rotated ? rw : s.w, ph = rotated ? rh : s.h;
                    if (round)
                        MakeRotatedRoundRectPolygon(polygon, s.cx, s.cy, pw, ph, angle, ratio);
                    else
                        MakeRotatedRectPolygon(polygon, s.cx, s.cy, pw, ph, angle);
                    ShapeFiller(aa, false).FillTile8(target, polygon, 255, 255);
                });
}

void CToolController::SelectEllipse(double x, double y, double w, double h, double rw, double rh, int mode)
{
    CDocument* doc = GetDocument();
    if (!doc)
        return;
    NormalizeDragRect(x, y, w, h);
    const double angle = m_view ? m_view->GetTransform().GetAngle() : 0.0;
    const bool rotated = angle != 0.0;
    const bool aa = !m_paintContext || m_paintContext->selectAA;
    // Unlike SelectRect, there is no clip to the canvas here: a cut box would give an ellipse with
    // another centre and other axes.
    if (w * h == 0 && rw * rh == 0) {
        const CSelection* sel = doc->GetCurrentSelection();
        if (sel && sel->IsNotEmpty())
            SelectClear();
        return;
    }
    const TDragShape s{x, y, w, h, x + w / 2, y + h / 2, angle};
    // The unrotated box gets a margin of 2 pixels on each side, which leaves room for soft edge
    // pixels: (10, 20, 30, 40) becomes (8, 18, 34, 44).
    const TRect area =
        rotated ? RotatedShapeArea(s, rw, rh) : TRect(int(x) - 2, int(y) - 2, int(w) + 4, int(h) + 4);
    SelectShape("Ellipse", mode, area, CSelection::Shape, [&](koru::CImageTile8& target) {
        TPolygon polygon;
        if (rotated)
            MakeEllipsePolygon(polygon, s.cx, s.cy, rw, rh, angle);
        else
            MakeEllipsePolygon(polygon, s.cx, s.cy, s.w, s.h, 0.0);
        ShapeFiller(aa, false).FillTile8(target, polygon, 255, 255);
    });
}

void CToolController::SelectPolygon(const std::vector<TPointD>& points, int mode, bool allowCurve)
{
    const bool round = m_paintContext && m_paintContext->selectRoundCorner;
    const double ratio = m_paintContext ? m_paintContext->selectCornerRatio : 1.0;
    const bool aa = !m_paintContext || m_paintContext->selectAA;
    TPolygon polygon;
    // Rounding needs at least three corners. SelectLasso passes allowCurve as false, so its
    // resampled line is used as it is.
    if (round && allowCurve && points.size() >= 3) {
        CBezierPath path;
        path.SetRoundedPolygon(points, ratio);
        path.ToPolygon(polygon);
    } else {
        polygon = points;
    }
    TRect box;
    // The box is taken from the points given, not from the rounded outline. Points that are not
    // finite or reach 1e9 are left out, because converting a double beyond the range of int is
    // undefined.
    for (const TPointD& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e9 && std::fabs(p.y) < 1e9)
            box.UnionPoint(int(p.x), int(p.y));
    // The conversion to int cuts off fractions, so the box is widened by one pixel on each side: x
    // 10 with width 5 becomes x 9 with width 7.
    if (!box.IsEmpty())
        box = TRect(box.x - 1, box.y - 1, box.w + 2, box.h + 2);
    SelectShape("Polygon", mode, box, CSelection::Shape, [&](koru::CImageTile8& target) {
        // Fewer than three points draw nothing, so in replace mode the selection ends up empty.
        // Nonzero winding keeps the overlap filled where an outline loops over itself in the same
        // direction; even-odd filling would leave a hole there.
        if (polygon.size() >= 3)
            ShapeFiller(aa, true).FillTile8(target, polygon, 255, 255);
    });
}

void CToolController::SelectLasso(const std::vector<TPointD>& points, int mode)
{
    TPolygon resampled;
    CatmullRomResample(points, resampled, 0.0);
    SelectPolygon(resampled, mode, false);
}

// ---- Magic wand ----

void CToolController::SelectAuto(int x, int y, int mode, int extend, TProgressFunc progress)
{
    // The wand does not use RunSelectionCommand, because its region must be known before the undo
    // step is recorded. The flood runs in the first callback, so a click that finds nothing leaves
    // no step, and the saved area can follow the region's size.
    mode = CombineMode(mode);
    CSelection* sel = nullptr;
    koru::CImageTile8 region;
    // The region may be in layer coordinates: its pixel (px, py) lies at (px + ox, py + oy) on the
    // canvas.
    int ox = 0, oy = 0;
    TRect used, undoRect;
    bool cursor = false;
    // Runs on the failed path and at the end of the change. The cursor flag keeps EndBusyCursor
    // paired with the BeginBusyCursor below.
    const auto finish = [&] {
        if (cursor)
            EndBusyCursor();
        cursor = false;
        m_busy = false;
    };
    const std::string caption = ModeCaption("Auto", mode);
    RunLayerCommand(
        0,
        [&](TLayerCommand& cmd) {
            CDocument& doc = *cmd.document;
            sel = doc.GetCurrentSelection();
            if (!sel || !m_view || !m_paintContext)
                return false;
            m_busy = true;
            BeginBusyCursor(true);
            cursor = true;
            const bool found = WandRegion(doc, cmd.layer, x, y, region, ox, oy);
            // The sign of extend picks the direction: 5 grows the region by 5, -5 shrinks it by 5,
            // 0 leaves it. Edge antialiasing comes last so that it softens the final edge; a
            // failure in one step skips the rest.
            bool ok = found;
            if (ok && extend > 0)
                ok = region.ExtendSquare(extend, progress);
            else if (ok && extend < 0)
                ok = region.ShrinkSquare(-extend, progress);
            if (ok && m_paintContext->wandAA)
                ok = region.AntialiasEdge(region.GetUsedRect());
            if (!ok) {
                finish();
                return false;
            }
            used = region.GetUsedRect();
            const TRect canvas = CanvasRect(doc);
            undoRect = canvas;
            // Adding and subtracting can change just the pixels under the region, so the undo area
            // is its extent moved to the canvas. With ox 128, an extent of (10, 10, 20, 20) is
            // saved as (138, 10, 20, 20).
            if (mode == 1 || mode == 2)
                undoRect = TRect::Intersected(used.Translated(ox, oy), canvas);
            // Intersecting has to cover the region's empty pixels too, since they are what removes
            // the old selection around the part that was found.
            if (mode == 3)
                used = TRect(0, 0, region.Width(), region.Height());
            return true;
        },
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            undo.PushSelection(sel->GetMask(), undoRect, cmd.document->GetCurrentSelectionIndex(), sel->GetState(),
                               caption);
        },
        [&](TLayerCommand&) {
            koru::CImageTile8& mask = sel->GetMask();
            sel->SetState(CSelection::Shape);
            if (mode == 0)
                mask.Clear();
            Merge(mask, MergeOp(mode, true), region, used, ox, oy);
            if (mode == 0)
                m_view->SelectionReplaced(used.Translated(ox, oy));
            else
                m_view->UpdateSelectionRect(used.Translated(ox, oy));
            sel->ResetOutlineCache();
            finish();
            return true;
        });
}

// Fills region with the area around the clicked canvas point and sets ox and oy to its place on
// the canvas. Reference 0 floods the merged document, 1 the current layer or its mask, and other
// values find nothing. The caller must have checked m_paintContext.
bool CToolController::WandRegion(CDocument& doc, CLayer* layer, int x, int y, koru::CImageTile8& region, int& ox,
                                 int& oy)
{
    const CPaintContext& pc = *m_paintContext;
    const int tol = pc.GetWandTolerance();
    const bool gap = pc.GetWandGapWidth() > 0;
    ox = oy = 0;
    if (pc.wandReference == 0) {
        if (!region.Resize(doc.GetWidth(), doc.GetHeight()))
            return false;
        if (gap) {
            const CSelection* sel = doc.GetCurrentSelection();
            // Without a current selection the clicked pixel counts as unselected, so the gap flood
            // is then called with true.
            const bool clickedSelected = sel && MaskAt(sel->GetMask(), x, y) != 0;
            return WandFloodCanvasGap(x, y, region, !clickedSelected);
        }
        const bool found = FloodDocumentComposite(doc, region, x, y, 255, tol, true, nullptr, nullptr);
        doc.FreeCompositeCache();
        return found;
    }
    if (pc.wandReference != 1 || !layer)
        return false;
    // A mask being edited comes before the layer's kind and has its own offset. Vector layers keep
    // offset 0, as they are rasterized at canvas size below.
    const bool mask = layer->IsEditingMask();
    if (mask) {
        ox = layer->GetMask()->GetOffsetX();
        oy = layer->GetMask()->GetOffsetY();
    } else if (!layer->IsVector()) {
        ox = layer->GetOffsetX();
        oy = layer->GetOffsetY();
    }
    // The floods work in the image's own pixels: a click at (200, 50) on a layer offset by (128,
    // 0) starts at (72, 50).
    const int lx = x - ox, ly = y - oy;
    // One generic lambda serves the different pixel formats. The region gets the size of the
    // flooded image, not of the document, which is why the caller needs ox and oy.
    const auto flood = [&](const auto& image) {
        return region.Resize(image.Width(), image.Height()) &&
               image.ScanlineFlood(region, lx, ly, 255, tol, nullptr, nullptr);
    };
    if (mask) {
        const koru::CImageTile16& image = layer->GetMask()->GetImage();
        if (gap)
            return region.Resize(image.Width(), image.Height()) && WandFloodLayerGap(lx, ly, layer, nullptr, region);
        return flood(image);
    }
    const int kind = layer->GetKind();
    if (gap) {
        int w = 0, h = 0;
        switch (kind) {
        case kLayer64bpp: w = layer->GetTiles64().Width(), h = layer->GetTiles64().Height(); break;
        case kLayer32bpp: w = layer->GetTiles32().Width(), h = layer->GetTiles32().Height(); break;
        case kLayer8bpp: w = layer->GetTiles8().Width(), h = layer->GetTiles8().Height(); break;
        case kLayer1bpp: w = layer->GetTiles1().Width(), h = layer->GetTiles1().Height(); break;
        default: return false;  // folders, vector and 16-bit layers have no barrier
        }
        return region.Resize(w, h) && WandFloodLayerGap(lx, ly, layer, nullptr, region);
    }
    switch (kind) {
    case kLayer64bpp: return flood(layer->GetTiles64());
    case kLayer8bpp: return flood(layer->GetTiles8());
    case kLayer1bpp: return flood(layer->GetTiles1());
    case kLayer32bpp: {
        if (!layer->GetFrameList().HasFrames())
            return flood(layer->GetTiles32());
        // The frames are drawn over a copy, so that they bound the flood without being written
        // into the layer's own tiles.
        koru::CImageTile32 copy;
        if (!copy.CopyFrom(layer->GetTiles32()))
            return false;
        const koru::CImageTile32& frames = layer->GetFrameList().GetImage();
        TBlendContext32 ctx = InitBlendParams32(kOpNormal);
        // The frame image is placed at minus the layer's offset to bring it from canvas to layer
        // pixels: with ox 128, canvas column 128 meets column 0 of the copy.
        koru::BltRectTile32ToTile32(&ctx, copy, -ox, -oy, frames, 0, 0, frames.Width(), frames.Height(), nullptr);
        return flood(copy);
    }
    case kLayerVector: {
        koru::CImageTile32 image;
        if (!image.Resize(doc.GetWidth(), doc.GetHeight()))
            return false;
        RasterizeMaterials(layer->GetObjectList(), doc.GetWidth(), doc.GetHeight(), image, layer->GetAntialias());
        return flood(image);
    }
    // Folders and the remaining kinds have no pixels to flood here, and SelectAuto then stops
    // without changing the selection.
    default: return false;
    }
}
