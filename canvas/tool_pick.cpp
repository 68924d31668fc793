// The tool controller's questions and the operations several tools share: the eyedropper, the layer pick,
// the selection combine mode, the commit of clicked points, drag deltas and the zoom steps of drags.

#include <algorithm>
#include <cmath>

#include "brush/base/paint_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "objects/base/material_list.h"
#include "core/util/progress.h"
#include "tools/base/selection.h"
#include "tools/base/snap.h"
#include "tools/transform_tool.h"

// The transform can be running in the tool or in the view, and either one is enough. Most of the
// picking and editing tests below refuse while this holds.
bool CToolController::IsTransformActive() const
{
    return (m_transformTool && m_transformTool->IsActive()) || (m_view && m_view->IsTransformActive());
}

// A free transform counts as pending only once its offset has left exactly zero on one of the
// axes; merely starting it does not count.
bool CToolController::HasPendingEdit() const
{
    const CDocument* doc = GetDocument();
    if (doc && doc->IsLiquifyPending())
        return true;
    return m_transformTool && m_transformTool->IsActive() && m_transformTool->IsFree() &&
           (m_transformTool->GetOffsetX() != 0.0 || m_transformTool->GetOffsetY() != 0.0);
}

// Button 4 refuses whether or not it is still down. Button 2 refuses only while it is held and the
// option has given it to the eyedropper.
bool CToolController::CanEditNow() const
{
    const CDocument* doc = GetDocument();
    if (!doc || m_mode != kModeNormal || IsTransformActive() || m_objectTool.GetButton() == 4)
        return false;
    const CViewOptions* options = doc->GetViewOptions();
    return !(options && options->rightButtonEyedropper && m_objectTool.IsMouseDown() &&
             m_objectTool.GetButton() == 2);
}

// One matching condition is enough. Without a document the option and ruler tests are passed over,
// but without a paint context the answer is false before the brush is looked at.
bool CToolController::PrefersMouseEvents() const
{
    if (m_snapPanelPress)
        return true;
    const CDocument* doc = GetDocument();
    const CViewOptions* options = doc ? doc->GetViewOptions() : nullptr;
    if (options && options->threadedInput)
        return true;
    const CSnapRuler* ruler = doc ? doc->GetSnapRuler() : nullptr;
    if (ruler && ruler->kind != CSnapRuler::kOff)
        return true;
    if (!m_paintContext)
        return false;
    if (m_paintContext->mouseDrawing || m_paintContext->brushSymmetry.mode != CSymmetry::kOff)
        return true;
    const CBrushInfo& brush = m_paintContext->CurrentBrush();
    return brush.IsScript() || brush.kind == 7 || brush.curR > 100.0;
}

bool CToolController::IsHighResPen() const
{
    return m_paintContext && m_paintContext->subpixelInput && m_fractionalPen;
}

bool CToolController::IsPointerInCanvas() const
{
    const CDocument* doc = GetDocument();
    if (!doc)
        return false;
    const TPointD& p = m_objectTool.GetPointerPos();
    // The upper bounds are exclusive: on a canvas 10 wide, 9.99 is inside and 10 is outside.
    return p.x >= 0 && p.y >= 0 && p.x < doc->GetWidth() && p.y < doc->GetHeight();
}

int CToolController::GetSelectCombineMode() const
{
    // One snapshot serves all three tests, so a key that changes meanwhile cannot make them
    // disagree. Held keys win over the stored mode, and intersect is asked first, so it wins where
    // key combinations overlap.
    const CKeyStateHistory keys = m_keyHistory.Snapshot();
    if (IsSelectIntersectKeys(keys))
        return 3;
    if (IsSelectAddKeys(keys))
        return 1;
    if (IsSelectSubtractKeys(keys))
        return 2;
    const int mode = m_paintContext ? m_paintContext->selectMode : 0;
    // A stored mode outside 0 to 3 falls back to 0.
    return mode >= 0 && mode <= 3 ? mode : 0;
}

// ---- Eyedropper ----

int CToolController::EffectiveSpoitSource(bool shift) const
{
    // Source 0 reads the merged picture and 1 the current layer; any stored value other than 1
    // counts as 0. Shift swaps the two for this pick.
    const int source = m_paintContext && m_paintContext->spoitReference == 1 ? 1 : 0;
    return shift ? 1 - source : source;
}

bool CToolController::LayerColorAt(int x, int y, uint32_t& colour) const
{
    const CDocument* doc = GetDocument();
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return false;
    const bool transparentBase = m_paintContext && m_paintContext->spoitTransparent;
    return layer->PickColor(x, y, colour, 0, transparentBase);
}

bool CToolController::CanPickColorAt(double x, double y, bool shift) const
{
    CDocument* doc = GetDocument();
    if (!doc || IsTransformActive())
        return false;
    const int px = PixelOfCoord(x), py = PixelOfCoord(y);
    const bool inside = px >= 0 && py >= 0 && px < doc->GetWidth() && py < doc->GetHeight();
    // Points off the canvas pass only if the outside option is set.
    if (!inside && !(m_paintContext && m_paintContext->spoitOutside))
        return false;
    if (EffectiveSpoitSource(shift) == 0)
        return true;
    // The layer source is tested by a trial pick whose colour is thrown away. It uses the same
    // radius and transparency setting as PickColor, so both ask the layer the same question.
    const CLayer* layer = doc->GetCurrentLayer();
    uint32_t colour = 0;
    const int r = m_paintContext ? std::max(0, m_paintContext->spoitAveraging) : 0;
    const bool transparentBase = m_paintContext && m_paintContext->spoitTransparent;
    return layer && layer->PickColor(px, py, colour, r, transparentBase);
}

bool CToolController::CanPickColorAtPointer(bool shift) const
{
    const TPointD& p = m_objectTool.GetPointerPos();
    return CanPickColorAt(p.x, p.y, shift);
}

uint32_t CToolController::AverageCanvasColor(double x, double y, bool shift)
{
    CDocument* doc = GetDocument();
    if (!doc)
        return 0;
    const int px = PixelOfCoord(x), py = PixelOfCoord(y);
    // The radius is held to 0 to 256, so one pick reads at most a square of 513 by 513 pixels.
    const int r = m_paintContext ? std::max(0, std::min(m_paintContext->spoitAveraging, 256)) : 0;
    // The merged tiles are kept until freed, and strokes since the last pick do not free them: each pick
    // composites afresh what it reads.
    doc->FreeCompositeCache();
    // A single pixel is returned without the canvas and transform tests of the loop below;
    // PickColor has already made them through CanPickColorAt.
    if (r == 0)
        return doc->GetMergedPixel(px, py);
    const bool outside = m_paintContext && m_paintContext->spoitOutside;
    const bool layerSource = EffectiveSpoitSource(shift) == 1;
    const bool transform = IsTransformActive();
    uint64_t sum[4] = {0, 0, 0, 0};
    uint64_t n = 0;
    for (int sy = py - r; sy <= py + r; ++sy) {
        for (int sx = px - r; sx <= px + r; ++sx) {
            if (transform)
                continue;
            const bool inside = sx >= 0 && sy >= 0 && sx < doc->GetWidth() && sy < doc->GetHeight();
            if (!inside && !outside)
                continue;
            uint32_t layerColour = 0;
            // For the layer source the layer only decides which pixels count; the colour summed is
            // still the merged one.
            if (layerSource && !LayerColorAt(sx, sy, layerColour))
                continue;
            const uint32_t c = doc->GetMergedPixel(sx, sy);
            for (int k = 0; k < 4; ++k)
                sum[k] += (c >> (8 * k)) & 0xFF;
            ++n;
        }
    }
    // Nothing was counted, for instance because a transform is active. The exit also prevents a
    // division by zero.
    if (n == 0)
        return 0;
    uint32_t mean = 0;
    // Each byte is averaged separately, and adding n / 2 rounds to nearest: a sum of 10 over 4
    // pixels gives (10 + 2) / 4 = 3. A mean cannot exceed 255, so it never spills into the next
    // byte.
    for (int k = 0; k < 4; ++k)
        mean |= uint32_t((sum[k] + n / 2) / n) << (8 * k);
    return mean;
}

int CToolController::PickColor(double x, double y, bool shift)
{
    // A result of 0 means the foreground colour was left alone; 0x1000 is returned after it has
    // been set.
    if (!m_paintContext || !CanPickColorAt(x, y, shift))
        return 0;
    CDocument* doc = GetDocument();
    if (EffectiveSpoitSource(shift) == 0) {
        // The top byte is forced to 255 whatever the average holds there, so the foreground colour
        // is stored fully opaque.
        m_paintContext->SetForeColor(AverageCanvasColor(x, y, shift) | 0xFF000000u);
        return 0x1000;
    }
    const CLayer* layer = doc->GetCurrentLayer();
    uint32_t colour = 0;
    const int r = std::max(0, m_paintContext->spoitAveraging);
    if (!layer || !layer->PickColor(PixelOfCoord(x), PixelOfCoord(y), colour, r, m_paintContext->spoitTransparent))
        return 0;
    m_paintContext->SetForeColor(colour | 0xFF000000u);
    return 0x1000;
}

// ---- Layer pick ----

int CToolController::PickLayerAt(double x, double y)
{
    CDocument* doc = GetDocument();
    if (!doc)
        return 0;
    const int px = PixelOfCoord(x), py = PixelOfCoord(y);
    std::vector<int> hits;
    // Returns the first usable hit in the order the document lists them. Invisible layers, layers
    // at zero opacity, folders and masking layers are passed over.
    auto first = [&](bool skipDraft) {
        hits.clear();
        doc->GetLayersAtPoint(px, py, skipDraft, hits);
        for (int index : hits) {
            const CLayer* layer = doc->GetLayer(index);
            if (!layer || layer->GetOpacity() == 0 || !layer->IsVisible() || layer->IsFolder() || layer->IsMasking())
                continue;
            if (skipDraft && layer->IsDraft())
                continue;
            return index;
        }
        return -1;
    };
    // Draft layers are left out at first and accepted only if nothing else lies under the point.
    int found = first(true);
    if (found < 0)
        found = first(false);
    // 0 means no layer was found. Hitting the layer that is already current still returns the
    // mask, so callers can tell a hit from a miss.
    if (found < 0)
        return 0;
    int mask = 0x20202;
    BeginBusyCursor(true);
    if (found != doc->GetCurrentLayerIndex()) {
        // A pending move belongs to the layer it started on.
        if (m_objectTool.IsMovePending())
            mask |= m_objectTool.CommitMove();
        // The switch has to follow the commit, which would otherwise run with the new layer
        // already current.
        doc->SetCurrentLayer(found);
    }
    EndBusyCursor();
    return mask;
}

int CToolController::AutoSelectLayer(double x, double y)
{
    const int mask = PickLayerAt(x, y);
    CDocument* doc = GetDocument();
    // A mask of 0 leaves the layer null, so a miss does not alter the selection inside the layer
    // that was current before.
    CLayer* layer = doc && mask ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return mask;
    // The frame item, or the vector object, under the point.
    CComicFrameList& frames = layer->GetFrameList();
    if (frames.GetCount() > 0) {
        const int item = frames.HitTest(x, y);
        if (item >= 0)
            frames.SetCurrentIndex(item);
    }
    if (layer->IsVector()) {
        CMaterialList& list = layer->GetObjectList();
        // The search runs from the last object down and stops at the first hit, so the highest
        // index wins where objects overlap. If nothing is hit, the earlier selection stays.
        for (int i = list.GetCount() - 1; i >= 0; --i) {
            const CMaterial* m = list.GetAt(i);
            if (m && m->Params().visible && MaterialBodyContains(*m, x, y)) {
                list.SelectOnly(i);
                break;
            }
        }
    }
    return mask;
}

int CToolController::PickLayerAtPointer()
{
    const TPointD& p = m_objectTool.GetPointerPos();
    return PickLayerAt(p.x, p.y);
}

// ---- Clicked points ----

int CToolController::CommitClickedPoints()
{
    CDocument* doc = GetDocument();
    // Leaving here keeps any clicked points for a later call; past this line they are cleared
    // whichever branch runs.
    if (m_clickedPoints.empty() || !doc || !m_paintContext)
        return 0;
    const TToolState tool = doc->GetToolState() ? *doc->GetToolState() : TToolState();
    const int mode = GetSelectCombineMode();
    const uint32_t colour = m_paintContext->DrawColor();
    // The clamp comes before the narrowing, since a value such as 300 would wrap to 44 in eight
    // bits.
    const uint8_t value = uint8_t(std::max(0, std::min(255, int(m_paintContext->fillOpacity))));
    // Work is done on a copy, because the brush branch may append a closing point.
    std::vector<TPointD> points = m_clickedPoints;
    BeginBusyCursor(true);
    // The first matching test decides. While a selection is being moved the two selecting branches
    // are skipped, so no new selection is made from the points.
    if (tool.IsFillPolygonTool()) {
        FillPolygonTool(points, colour, value);
    } else if (tool.IsFillLineTool()) {
        FillLine(points, colour, value);
    } else if (tool.IsFillFrameTool()) {
        FillFrame(points, colour, value);
    } else if (tool.IsFillLassoTool()) {
        FillLasso(points, colour, value);
    } else if (tool.IsSelectPolygonTool() && !m_objectTool.movingSelection) {
        SelectPolygon(points, mode, true);
    } else if (tool.IsLassoTool() && !m_objectTool.movingSelection) {
        SelectLasso(points, mode);
    } else if (tool.IsDrawKind()) {
        const int shape = m_paintContext->brushShapeMode;
        // Shape mode 3 closes the stroke by repeating the first point, while mode 2 leaves it
        // open. Modes other than 2, 3 and 6 draw nothing here.
        if (shape == 3 && !points.empty())
            points.push_back(points.front());
        if (shape == 2 || shape == 3)
            StrokeShapeWithBrush(points, false, false);
        else if (shape == 6)
            StrokeShapeWithBrush(points, false, true);
    }
    EndBusyCursor();
    m_clickedPoints.clear();
    if (m_view)
        m_view->UpdateAll();
    return 19;
}

// ---- Drags and view steps ----

double CToolController::DragDeltaX() const
{
    // The distance runs from press to pointer in canvas pixels. It is zero with the mouse up, so a
    // finished drag has no leftover effect.
    return m_objectTool.IsMouseDown() ? m_objectTool.GetPointerPos().x - m_objectTool.GetPressPos().x : 0.0;
}

double CToolController::DragDeltaY() const
{
    return m_objectTool.IsMouseDown() ? m_objectTool.GetPointerPos().y - m_objectTool.GetPressPos().y : 0.0;
}

void CToolController::ZoomByDrag(double x, double y, double wx, double wy, double amount)
{
    if (!m_view)
        return;
    CViewTransform& t = m_view->GetTransform();
    // A positive amount shrinks the view and a negative one enlarges it: 25 multiplies the zoom by
    // 0.8, -25 by 1.2.
    t.SetZoom(t.GetZoom() * (1.0 - amount / 125.0));
    // Once the new zoom is set, the canvas point (x, y) is put back at window position (wx, wy),
    // so the picture scales about that spot. Placing it before the zoom would let it drift away.
    m_view->PlaceCanvasPoint(x, y, int(std::lround(wx)), int(std::lround(wy)));
    m_view->UpdateAll();
}

void CToolController::ZoomByPercent(double x, double y, double amount)
{
    if (!m_view)
        return;
    CViewTransform& t = m_view->GetTransform();
    // Here the amount is a percentage taken off the zoom: 20 leaves 0.8 of it. The given point
    // then goes to the centre of the view instead of being held in place as in ZoomByDrag.
    t.SetZoom(t.GetZoom() * (1.0 - amount / 100.0));
    m_view->CenterOn(x, y);
    m_view->UpdateAll();
}

void CToolController::RefreshViewWithWaitCursor()
{
    if (!m_view)
        return;
    BeginBusyCursor(true);
    // The pan is rounded before the update, so the repaint already uses the rounded position.
    m_view->GetTransform().RoundPanIfZoomedOut();
    m_view->UpdateAll();
    EndBusyCursor();
}

void CToolController::FinishViewChange()
{
    // The view is brought up to date first, so the callback of the filter mode finds the final
    // transform.
    RefreshViewWithWaitCursor();
    if (m_mode == kModeFilter && m_modeCallback)
        m_modeCallback(this);
}

int CToolController::ZoomInAtPointer()
{
    if (m_view) {
        const TPointD& w = m_objectTool.lastWindow;
        m_view->GetNavigator().ZoomInAt(int(std::lround(w.x)), int(std::lround(w.y)));
    }
    // The same mask is returned even when there is no view and nothing was zoomed.
    return 0x40014;
}

int CToolController::ZoomOutAtPointer()
{
    if (m_view) {
        const TPointD& w = m_objectTool.lastWindow;
        m_view->GetNavigator().ZoomOutAt(int(std::lround(w.x)), int(std::lround(w.y)));
    }
    return 0x40014;
}

void CToolController::CenterOn(double x, double y)
{
    if (!m_view)
        return;
    m_view->CenterOn(x, y);
    // In filter mode the caches are dropped before the update, so the repaint cannot reuse what
    // they held for the old position.
    if (m_mode == kModeFilter)
        m_view->InvalidateCaches();
    m_view->UpdateAll();
}

int CToolController::RotateViewStep(int direction, int step)
{
    // A step of zero would divide by zero in the remainder below.
    if (!m_view || step <= 0)
        return 16;
    BeginBusyCursor(true);
    CViewTransform& t = m_view->GetTransform();
    // The angle is rounded to whole degrees before stepping, so 20.4 is treated as 20.
    int g = int(std::lround(t.GetAngle() * 180.0 / 3.14159265358979323846)) % 360;
    // Horizontal mirroring reverses the direction of the step.
    const bool up = (direction > 0) != t.IsMirroredX();
    const int rest = g % step;
    // With a step of 15, an angle of 20 has a remainder of 5 and goes up to 30 or down to 15. An
    // angle of exactly 30 moves a full step, to 45 or 15, which is why the way down treats a zero
    // remainder separately.
    if (up)
        g = g + step - rest;
    else
        g = rest == 0 ? g - step : g - rest;
    t.SetAngle(g * 3.14159265358979323846 / 180.0);
    m_view->SyncScrollBars();
    m_view->UpdateAll();
    EndBusyCursor();
    return 16;
}

bool CToolController::CanEditObjectNow(bool useCurrent, int layerIndex) const
{
    const CDocument* doc = GetDocument();
    if (!doc || IsTransformActive() || m_objectTool.GetButton() == 4)
        return false;
    const CViewOptions* options = doc->GetViewOptions();
    // The selection pen is accepted before the layer tests, so it works even if the layer is
    // hidden or locked.
    if (options && options->selectionPen)
        return true;
    // With useCurrent set, layerIndex is ignored.
    const int index = useCurrent ? doc->GetCurrentLayerIndex() : layerIndex;
    if (!doc->GetLayer(index) || !doc->IsLayerVisible(index) || doc->IsLayerLocked(index))
        return false;
    return !(options && options->rightButtonEyedropper && m_objectTool.IsMouseDown() &&
             m_objectTool.GetButton() == 2);
}

int CToolController::HitFrameAtPointer() const
{
    const CDocument* doc = GetDocument();
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return -1;
    const TPointD& p = m_objectTool.GetPointerPos();
    return layer->GetFrameList().HitTest(p.x, p.y);
}

int CToolController::FindSnapPointNearPointer() const
{
    const CDocument* doc = GetDocument();
    const CSnapRuler* ruler = doc ? doc->GetSnapRuler() : nullptr;
    if (!ruler || !m_view || !IsKeyDown(kKeyControl) || ruler->kind != CSnapRuler::kCurve || ruler->editing)
        return -1;
    // Distances are measured in the window, so the reach of 8 pixels is the same on screen at any
    // zoom.
    const TPointD w = m_view->CanvasToWindow(ruler->pointer);
    int best = -1;
    double bestDistance = 8.0;
    for (size_t i = 0; i < ruler->points.size(); ++i) {
        const TPointD q = m_view->CanvasToWindow(ruler->points[i]);
        const double d = std::hypot(q.x - w.x, q.y - w.y);
        // The strict comparison excludes a point exactly 8 pixels away and keeps the earlier of
        // two equally near points.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

bool CToolController::GetMaskAtPointer(uint8_t& value) const
{
    // The value starts at 255 and keeps it on failure, so callers must look at the return value
    // before using it.
    value = 255;
    const CDocument* doc = GetDocument();
    if (!doc)
        return false;
    const TPointD& p = m_objectTool.GetPointerPos();
    const int x = PixelOfCoord(p.x), y = PixelOfCoord(p.y);
    if (x < 0 || y < 0 || x >= doc->GetWidth() || y >= doc->GetHeight())
        return false;
    const CSelection* selection = doc->GetCurrentSelection();
    // Without a selection the whole canvas counts as selected: the result is true with a value of
    // 255.
    if (!selection || !doc->HasSelectionContent())
        return true;
    const koru::CImageTile8& mask = selection->GetMask();
    // The mask can be smaller than the canvas; pixels beyond its edge count as unselected.
    if (x >= mask.Width() || y >= mask.Height()) {
        value = 0;
        return true;
    }
    mask.GetPixel(&value, x, y);
    return true;
}

bool CToolController::IsPointerOnSelection() const
{
    const CDocument* doc = GetDocument();
    uint8_t value = 0;
    // The content test cannot be left to GetMaskAtPointer, which reports 255 when there is no
    // selection at all.
    return doc && doc->HasSelectionContent() && GetMaskAtPointer(value) && value != 0;
}

bool CToolController::SetSnapCentreFromDrag(bool check)
{
    CDocument* doc = GetDocument();
    CSnapRuler* ruler = doc ? doc->GetSnapRuler() : nullptr;
    if (!ruler)
        return false;
    const TPointD& a = m_objectTool.GetPressPos();
    const TPointD& b = m_objectTool.GetPointerPos();
    const double halfW = std::fabs(b.x - a.x) * 0.5, halfH = std::fabs(b.y - a.y) * 0.5;
    // The product of the half sizes is compared, so a 6 by 6 drag (3 * 3 = 9) is refused and an 8
    // by 6 drag (4 * 3 = 12) passes. A long drag with no height is refused too. The ruler is not
    // touched in that case.
    if (check && halfW * halfH <= 9.0)
        return false;
    // The centre is brought to a pixel position, while the radii keep their fractions.
    ruler->centreX = PixelOfCoord((a.x + b.x) * 0.5);
    ruler->centreY = PixelOfCoord((a.y + b.y) * 0.5);
    ruler->radiusX = halfW;
    ruler->radiusY = halfH;
    return true;
}

bool CToolController::TextPickRefused() const
{
    const CDocument* doc = GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    // A missing document or tool also counts as refused, so callers that get past this test can
    // use the document without checking it again.
    return !tool || !tool->IsTextTool() || IsTransformActive() || IsKeyDown(kKeySpace) || IsKeyDown(kKeyNonConvert);
}

bool CToolController::HitTextLayer(int& index) const { return HitTextLayerAt(m_objectTool.GetPressPos(), index); }

bool CToolController::HitTextLayerAt(const TPointD& p, int& index) const
{
    // The index is reset first, so it is -1 whenever the function returns false.
    index = -1;
    if (TextPickRefused())
        return false;
    const CDocument* doc = GetDocument();
    const int x = PixelOfCoord(p.x), y = PixelOfCoord(p.y);
    auto holds = [&](int i) {
        const CLayer* layer = doc->GetLayer(i);
        return layer && layer->IsText() && doc->IsLayerVisible(i) && !doc->IsLayerLocked(i) &&
               layer->GetText().GetTextRect(layer->GetTiles32()).Contains(x, y);
    };
    // The current layer is asked first and wins where text layers overlap. Among the others, the
    // lowest index wins.
    const int current = doc->GetCurrentLayerIndex();
    if (holds(current)) {
        index = current;
        return true;
    }
    for (int i = 0; i < doc->GetLayerCount(); ++i)
        if (holds(i)) {
            index = i;
            return true;
        }
    return false;
}

bool CToolController::HitVectorText(int& layerIndex, int& object, bool makeCurrent)
{
    if (!FindVectorTextAt(m_objectTool.GetPressPos(), layerIndex, object))
        return false;
    // A successful search guarantees that the document and the layer exist, so neither is checked
    // again here.
    if (makeCurrent) {
        CDocument* doc = GetDocument();
        doc->SetCurrentLayer(layerIndex);
        doc->GetLayer(layerIndex)->GetObjectList().SelectOnly(object);
    }
    return true;
}

bool CToolController::FindVectorTextAt(const TPointD& p, int& layerIndex, int& object) const
{
    layerIndex = -1;
    object = -1;
    if (TextPickRefused())
        return false;
    const CDocument* doc = GetDocument();
    // Layers are searched from the highest index down, but the objects inside a layer from index 0
    // up, and the first hit ends both loops.
    for (int i = doc->GetLayerCount() - 1; i >= 0; --i) {
        const CLayer* layer = doc->GetLayer(i);
        if (!layer || !layer->IsVector() || !doc->IsLayerVisible(i) || doc->IsLayerLocked(i))
            continue;
        const CMaterialList& list = layer->GetObjectList();
        for (int k = 0; k < list.GetCount(); ++k) {
            const CMaterial* m = list.GetAt(k);
            // A hit is judged by the display rectangle of the text, so a click between its letters
            // counts as well.
            if (!m || m->GetKind() != CMaterial::kKindText || !m->Params().visible ||
                !m->GetDisplayRect().Contains(PixelOfCoord(p.x), PixelOfCoord(p.y)))
                continue;
            layerIndex = i;
            object = k;
            return true;
        }
    }
    return false;
}

bool CToolController::IsPlainTextClick(double /*x*/, double /*y*/) const
{
    const CDocument* doc = GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    int index = -1;
    // The position used is the press point that HitTextLayer reads, not the arguments. The key and
    // transform tests are needed beside it, because HitTextLayer also returns false when picking
    // is refused, which would otherwise look like a click on an empty place.
    return tool && tool->IsTextTool() && NoKeyHeld() && !IsTransformActive() && !HitTextLayer(index);
}

bool CToolController::IsNewTextPlace(double x, double y) const
{
    const CDocument* doc = GetDocument();
    const TToolState* tool = doc ? doc->GetToolState() : nullptr;
    // A current layer is required here, which IsPlainTextClick does not ask for.
    if (!tool || !tool->IsTextTool() || !NoKeyHeld() || IsTransformActive() || !doc->GetCurrentLayer())
        return false;
    const int px = PixelOfCoord(x), py = PixelOfCoord(y);
    for (int i = 0; i < doc->GetLayerCount(); ++i) {
        const CLayer* layer = doc->GetLayer(i);
        // Hidden and locked text layers do not block the place, so new text can start on top of
        // them.
        if (layer && layer->IsText() && doc->IsLayerVisible(i) && !doc->IsLayerLocked(i) &&
            layer->GetText().GetTextRect(layer->GetTiles32()).Contains(px, py))
            return false;
    }
    return true;
}
