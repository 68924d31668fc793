// Cutting comic panels: by a line drawn with the divide tool or into a grid, for the frame items of raster
// layers and the frame materials of vector layers. Each command records one layer step, only when it cuts.

#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "objects/base/frame_divide.h"

namespace {

// One planned cut of the panel at index.
struct TFrameDividePlan {
    // Position in the layer's list when the cut was planned. The vector command appends its pieces
    // at the end, so the positions of later plans still hold.
    int index = 0;
    // A straight cut fills the rectangles first and second; any other cut fills the outlines
    // pieceA and pieceB.
    TDivideCut cut;
};

// The current layer unless the controller is busy.
const CLayer* FrameDivideLayer(const CToolController& controller, bool busy)
{
    const CDocument* doc = controller.GetDocument();
    return busy || !doc ? nullptr : doc->GetCurrentLayer();
}

}  // namespace

void CToolController::DivideFrames(int x0, int y0, int x1, int y1, bool noGap)
{
    // Only a line of no length is refused here. Equal x alone is a vertical line and equal y alone
    // a horizontal one, and both may cut.
    const CLayer* layer = x0 == x1 && y0 == y1 ? nullptr : FrameDivideLayer(*this, m_busy);
    if (!layer)
        return;
    if (layer->IsVector())
        DivideFrameMaterials(x0, y0, x1, y1, noGap);
    else
        DivideComicFrames(x0, y0, x1, y1);
}

// Cuts in two passes: the first only plans, the second changes the list. The number of cuts is
// therefore known before the undo step is recorded, and pieces added on the way are not cut again
// by the same line.
void CToolController::DivideComicFrames(int x0, int y0, int x1, int y1)
{
    FinishLiquify();
    if (x0 == x1 && y0 == y1)
        return;
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || layer->IsVector() || !m_undo)
        return;
    const bool steep = IsSteepDivideLine(x0, y0, x1, y1);
    int gap = 0;
    // A steep line parts left from right, so its gap is the X setting; a flatter line parts top
    // from bottom and takes the Y setting. Without a paint context the gap stays 0.
    if (m_paintContext)
        gap = steep ? DivideGapToPixels(m_paintContext->divideX, m_paintContext->divideUnitX == 0, doc->GetDpi())
                    : DivideGapToPixels(m_paintContext->divideY, m_paintContext->divideUnitY == 0, doc->GetDpi());
    const TDivideGap g = DivideGapFromPixels(gap);
    const TDivideLine line{double(x0), double(y0), double(x1), double(y1)};

    CComicFrameList& frames = layer->GetFrameList();
    std::vector<TFrameDividePlan> plans;
    for (int i = 0; i < frames.GetCount(); ++i) {
        const TComicFrame* item = frames.GetAt(i);
        if (!item || (item->kind != TComicFrame::kKindRect && item->kind != TComicFrame::kKindPolygon))
            continue;
        TFrameDividePlan plan;
        plan.index = i;
        bool cut = false;
        if (item->kind == TComicFrame::kKindRect) {
            const TRect r = item->desc.GetRect();
            // A rectangle goes in both as an outline and as itself, while a polygon passes null
            // for the rectangle.
            cut = CutFrameItemOutline(DivideRectOutline(r), &r, line, g, plan.cut);
        } else {
            cut = CutFrameItemOutline(item->desc.points, nullptr, line, g, plan.cut);
        }
        if (cut)
            plans.push_back(std::move(plan));
    }
    // Each cut needs room for its new piece; a panel without it stays whole.
    const int room = CComicFrameList::kCapacity - frames.GetCount();
    // With room for 2 more frames and 5 planned cuts, the first 2 in list order are made and the
    // other 3 panels stay whole. A negative room counts as 0, because the cast to size_t would
    // otherwise turn it into a huge size.
    if (int(plans.size()) > room)
        plans.resize(size_t(room < 0 ? 0 : room));
    if (!plans.empty()) {
        // Recorded before the first frame changes, so one undo brings back every panel this line
        // cuts.
        m_undo->PushLayer(layer, doc->GetCurrentLayerIndex(), "Div Frame (Material)");
        doc->SetModified();
        for (const TFrameDividePlan& plan : plans) {
            TComicFrame* item = frames.GetAt(plan.index);
            const int fw = item->desc.fw;
            TComicFrameDesc piece;
            piece.colour = item->desc.colour;
            if (plan.cut.straight) {
                const TRect& a = plan.cut.first;
                const TRect& b = plan.cut.second;
                // SetRect takes corners, not a size: x 10 with width 90 gives a right edge of 100.
                // The sum is made in double so that it can't overflow an int.
                item->SetRect(a.x, a.y, double(a.x) + a.w, double(a.y) + a.h, fw);
                piece.SetRect(b.x, b.y, double(b.x) + b.w, double(b.y) + b.h, fw);
                frames.InsertFrame(-1, piece, true, false);
            } else {
                // The panel may have been a rectangle, and a cut that isn't straight leaves a
                // shape only a polygon can hold.
                item->kind = TComicFrame::kKindPolygon;
                item->SetPoints(plan.cut.pieceA, fw);
                item->Normalize();
                piece.SetPoints(plan.cut.pieceB, fw);
                // After a successful insert the current index is taken to be the new piece. If the
                // insert fails, the current index belongs to some other frame, which must not be
                // touched.
                if (frames.InsertFrame(-1, piece, false, false))
                    frames.GetAt(frames.GetCurrentIndex())->Normalize();
            }
        }
    }
    frames.Redraw();
    if (!plans.empty())
        RefreshMaterialLayer(layer, nullptr);
}

void CToolController::DivideFrameMaterials(int x0, int y0, int x1, int y1, bool noGap)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !layer->IsVector() || !m_undo || (x0 == x1 && y0 == y1))
        return;
    // Stands in when there is no view or the view has no options. It lives as long as the method,
    // so the pointer below stays valid.
    CViewOptions defaults;
    const CViewOptions* options = m_view && m_view->GetViewOptions() ? m_view->GetViewOptions() : &defaults;
    const bool inPixels = options->frameGapUnit == 1;
    const TDivideGap gx = DivideGapFromPixels(DivideGapToPixels(options->frameGapX, inPixels, doc->GetDpi()));
    const TDivideGap gy = DivideGapFromPixels(DivideGapToPixels(options->frameGapY, inPixels, doc->GetDpi()));
    // noGap wins over both settings and leaves a default gap. Otherwise a steep line takes the X
    // gap and a flatter one the Y gap.
    const TDivideGap g = noGap ? TDivideGap() : IsSteepDivideLine(x0, y0, x1, y1) ? gx : gy;
    const TDivideLine line{double(x0), double(y0), double(x1), double(y1)};

    CMaterialList& objects = layer->GetObjectList();
    std::vector<TFrameDividePlan> plans;
    for (int i = 0; i < objects.GetCount(); ++i) {
        const CMaterial* m = objects.GetAt(i);
        if (!m || (m->GetKind() != CMaterial::kKindFrame && m->GetKind() != CMaterial::kKindFrameRect))
            continue;
        TFrameDividePlan plan;
        plan.index = i;
        bool cut = false;
        if (m->GetKind() == CMaterial::kKindFrameRect) {
            const TRect r = m->GetRect();
            cut = CutFrameMaterialOutline(DivideRectOutline(r), &r, line, g, plan.cut);
        } else {
            cut = CutFrameMaterialOutline(m->GetPoints(), nullptr, line, g, plan.cut);
        }
        if (cut)
            plans.push_back(std::move(plan));
    }
    const int room = CMaterialList::TFlagList::kCapacity - objects.GetCount();
    if (int(plans.size()) > room)
        plans.resize(size_t(room < 0 ? 0 : room));
    // Leaves before the undo step, so a line that misses every panel records nothing.
    if (plans.empty())
        return;
    m_undo->PushLayer(layer, doc->GetCurrentLayerIndex(), "Div Frame");
    for (const TFrameDividePlan& plan : plans) {
        CMaterial* m = objects.GetAt(plan.index);
        CMaterial* piece = objects.InsertNewMaterial(objects.GetCount());
        // The piece is made before the panel is changed, so a failed insert leaves this panel
        // whole. The cuts already made stay, under the same undo step.
        if (!piece)
            break;
        piece->SetOwner(doc);
        const int width = m->Params().width;
        if (plan.cut.straight) {
            const TRect& a = plan.cut.first;
            const TRect& b = plan.cut.second;
            m->SetFrameRect(a.x, a.y, a.w, a.h, width);
            piece->SetFrameRect(b.x, b.y, b.w, b.h, width);
        } else {
            m->SetFrame(plan.cut.pieceA, width);
            piece->SetFrame(plan.cut.pieceB, width);
        }
        // Done after both outlines are set, so the new piece carries the same parameters as the
        // panel it was cut from.
        piece->Params().Assign(m->Params());
        for (CMaterial* changed : {m, piece}) {
            changed->UpdatePreview();
            changed->DrawPreview();
        }
    }
    RefreshMaterialLayer(layer, nullptr);
}

void CToolController::DivideFrameGrid(int x, int y, int rows, int columns, int gapX, int gapY, bool gapInPixels)
{
    const CLayer* layer = FrameDivideLayer(*this, m_busy);
    if (!layer)
        return;
    // The vector grid looks for the panel under the point and uses the gaps passed in. The raster
    // grid works on the current frame with the paint context's gaps, so there the point and the
    // gap arguments play no part.
    if (layer->IsVector())
        DivideFrameRectMaterialGrid(x, y, rows, columns, gapX, gapY, gapInPixels);
    else
        DivideComicFrameGrid(rows, columns);
}

void CToolController::DivideComicFrameGrid(int rows, int columns)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || layer->IsVector() || !m_undo || rows < 1 || columns < 1)
        return;
    CComicFrameList& frames = layer->GetFrameList();
    const int start = frames.GetCurrentIndex();
    // Only the current frame is divided, and only if it is a rectangle; a polygon has no even
    // cells to split into.
    TComicFrame* item = frames.GetAt(start);
    if (!item || item->kind != TComicFrame::kKindRect)
        return;
    int gx = 0, gy = 0;
    if (m_paintContext) {
        gx = DivideGapToPixels(m_paintContext->divideX, m_paintContext->divideUnitX == 0, doc->GetDpi());
        gy = DivideGapToPixels(m_paintContext->divideY, m_paintContext->divideUnitY == 0, doc->GetDpi());
    }
    const TRect r = item->desc.GetRect();
    int cw = 0, ch = 0;
    if (!DivideGridCells(r, rows, columns, gx, gy, cw, ch))
        return;
    // All the extra cells fit, or the panel stays whole.
    if (int64_t(rows) * columns - 1 > CComicFrameList::kCapacity - frames.GetCount())
        return;
    m_undo->PushLayer(layer, doc->GetCurrentLayerIndex(), "Div Frame (Vector)");
    const int fw = item->desc.fw;
    TComicFrameDesc cell;
    cell.colour = item->desc.colour;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            // Each cell starts one cell and one gap after the last: with the panel at x 20, cells
            // 100 wide and a gap of 10, column 2 starts at 240.
            const double cx = double(r.x) + double(j) * (cw + gx), cy = double(r.y) + double(i) * (ch + gy);
            // The first pass turns the panel into the top left cell. It comes before any insert,
            // so the item pointer isn't used once the list has begun to change.
            if (i == 0 && j == 0) {
                item->SetRect(cx, cy, cx + cw, cy + ch, fw);
                continue;
            }
            cell.SetRect(cx, cy, cx + cw, cy + ch, fw);
            frames.InsertFrame(start, cell, true, false);
        }
    frames.Redraw();
    RefreshMaterialLayer(layer, nullptr);
}

bool CToolController::FindFrameRectMaterialAt(int x, int y, int& index) const
{
    // Set first, so a caller gets -1 on each path that returns false.
    index = -1;
    const CDocument* doc = GetDocument();
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !layer->IsVector())
        return false;
    const CMaterialList& objects = layer->GetObjectList();
    for (int i = 0; i < objects.GetCount(); ++i) {
        const CMaterial* m = objects.GetAt(i);
        if (!m || m->GetKind() != CMaterial::kKindFrameRect)
            continue;
        const TRect& r = m->GetRect();
        // The right and bottom edges lie outside: x 10 with width 5 takes 10 to 14. The sums are
        // in 64 bits so that a panel near the int limit can't wrap. Where panels overlap, the
        // lowest index wins.
        if (x >= r.x && y >= r.y && int64_t(x) < int64_t(r.x) + r.w && int64_t(y) < int64_t(r.y) + r.h) {
            index = i;
            return true;
        }
    }
    return false;
}

void CToolController::DivideFrameRectMaterialGrid(int x, int y, int rows, int columns, int gapX, int gapY,
                                                  bool gapInPixels)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    int index = -1;
    // A hit also proves that the document and a vector layer exist, so neither is tested again
    // below.
    if (!layer || !m_undo || !FindFrameRectMaterialAt(x, y, index))
        return;
    const int gx = DivideGapToPixels(gapX, gapInPixels, doc->GetDpi());
    const int gy = DivideGapToPixels(gapY, gapInPixels, doc->GetDpi());
    CMaterialList& objects = layer->GetObjectList();
    CMaterial* m = objects.GetAt(index);
    // A copy, not a reference, because the first pass of the loop resizes this material while the
    // later cells are still placed from the undivided rectangle.
    const TRect r = m->GetRect();
    int cw = 0, ch = 0;
    if (!DivideGridCells(r, rows, columns, gx, gy, cw, ch))
        return;
    if (int64_t(rows) * columns - 1 > CMaterialList::TFlagList::kCapacity - objects.GetCount())
        return;
    m_undo->PushLayer(layer, doc->GetCurrentLayerIndex(), "Div Frame (Vector)");
    const int width = m->Params().width;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const int cx = r.x + j * (cw + gx), cy = r.y + i * (ch + gy);
            CMaterial* cell = m;
            if (i != 0 || j != 0) {
                cell = objects.InsertNewMaterial(index);
                if (!cell)
                    continue;
                // The copy also brings the rectangle of the first cell, so the cell's own
                // rectangle has to be set after it.
                cell->CopyFrom(*m, doc);
            }
            cell->SetFrameRect(cx, cy, cw, ch, width);
            cell->UpdatePreview();
            cell->DrawPreview();
        }
    RefreshMaterialLayer(layer, nullptr);
}
