/*
 * Keeps a small picture of the document in step with it and turns drags on that picture into view
 * moves. The data passes through two stages: the document is flattened into a source image, which
 * is then reduced to the thumbnail. Update and RefreshDirty run these stages, while painting
 * copies the result, marks the visible area and converts the colours. Source and thumbnail are
 * reached through the document; the widget image and the drag state are held here. Update has to
 * size the widget image before points can be mapped.
 */
#include "ui/panels/navi_view.h"

#include <algorithm>
#include <cmath>

#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_navigator.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/image/line_clipped.h"
#include "core/image/rect.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/undo/undo_manager.h"
#include "fileio/base/color_manager.h"
#include "render/base/composite_cache.h"
#include "render/flatten.h"
#include "ui/panels/panel_drawing.h"

namespace {

// Gives 0 without a tool controller or an undo manager, so edits alone do not make Update flatten
// again then.
int64_t HistoryState(CCanvasController* controller)
{
    CToolController* tools = controller->GetToolController();
    const CUndoManager* undo = tools ? tools->GetUndoManager() : nullptr;
    return undo ? undo->GetState() : 0;
}

// The whole document at the flatten scale into the flatten source, onto the background (transparent under
// a transparent background).
void FlattenSource(CCanvasView& view, CDocument& doc)
{
    // With a checker background, 0 keeps empty areas transparent, and DrawOutline puts the checker
    // behind them later at panel size.
    FlattenDocumentParallel(view, doc.GetPreviewSource(), doc.GetPreviewScale(),
                            doc.IsCheckerBg() ? 0u : doc.GetBgColor(), false);
}

// The flatten source area-averaged into the thumbnail.
void ReduceIntoThumbnail(CDocument& doc)
{
    koru::CImage32& thumbnail = doc.GetPreviewImage();
    thumbnail.StretchFrom(doc.GetPreviewSource(), 0, 0, thumbnail.Width(), thumbnail.Height(), 3, nullptr);
}

void ClearNavigatorDirty(CDocument& doc)
{
    if (CCompositeCache* cache = doc.GetCompositeCache())
        cache->Dirty().SetEmpty();
}

}  // namespace

CNaviView::CNaviView() { m_image.Resize(0, 0); }

void CNaviView::Update(CCanvasController* controller, int width, int height, bool force)
{
    m_image.Resize(width, height);
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    CCanvasView* view = controller ? controller->GetView() : nullptr;
    if (!doc || !view)
        return;
    // The size has to be set before the scale is read below, so that the comparison sees the scale
    // belonging to this panel size.
    const TRect fit = GetFitRect(m_image.Width(), m_image.Height(), doc->GetWidth(), doc->GetHeight());
    doc->SetNavigatorSize(std::max(0, fit.w), std::max(0, fit.h));
    const int64_t state = HistoryState(controller);
    const double scale = doc->GetPreviewScale();
    // m_cachedView starts null and view is not null here, so the first call flattens even when the
    // state is still 0.
    if (force || state != m_cachedState || scale != m_cachedScale || view != m_cachedView) {
        FlattenSource(*view, *doc);
        ++m_fullRenders;
        m_cachedView = view;
        m_cachedState = state;
        m_cachedScale = scale;
    }
    // Runs even when the flatten was skipped, since the panel size may have changed while the
    // source is still current.
    ReduceIntoThumbnail(*doc);
    ClearNavigatorDirty(*doc);
}

// The dirty rectangle is only a signal: the whole document is flattened, not just that area. The
// cached state is left alone, so the next Update still flattens after an edit that changed the
// history state.
bool CNaviView::RefreshDirty(CCanvasController* controller)
{
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    CCanvasView* view = controller ? controller->GetView() : nullptr;
    if (!doc || !view || doc->IsBusy())
        return false;
    CCompositeCache* cache = doc->GetCompositeCache();
    if (!cache || cache->Dirty().w <= 0 || cache->Dirty().h <= 0)
        return false;
    FlattenSource(*view, *doc);
    ReduceIntoThumbnail(*doc);
    cache->Dirty().SetEmpty();
    return true;
}

void CNaviView::DrawOutline(CCanvasController* controller)
{
    CDocument* doc = controller->GetDocument();
    const CCanvasView* view = controller->GetView();
    const koru::CImage32& thumbnail = doc->GetPreviewImage();
    const int tw = thumbnail.Width(), th = thumbnail.Height();
    // The halves are cut separately: a 200 pixel panel and a 151 pixel thumbnail give 100 - 75 =
    // 25. WidgetToCanvas uses the same formula, and the two must stay equal or clicks land beside
    // the point shown.
    const int cx0 = m_image.Width() / 2 - tw / 2, cy0 = m_image.Height() / 2 - th / 2;
    if (tw > 0 && th > 0) {
        m_image.CopyImage(cx0, cy0, thumbnail);
        // A transparent background shows as the canvas shows it.
        const CViewOptions* options = view->GetViewOptions() ? view->GetViewOptions() : doc->GetViewOptions();
        if (doc->IsCheckerBg() && options)
            options->FlattenOnChecker(m_image, TRect(cx0, cy0, tw, th), doc->IsCheckerDark(), cx0, cy0);
    }
    const double W = doc->GetWidth(), H = doc->GetHeight();
    if (!(W > 0) || !(H > 0))
        return;
    const CViewTransform& t = view->GetTransform();
    const double z = t.GetZoom(), a = t.GetAngle();
    const double vw = view->GetViewWidth(), vh = view->GetViewHeight();
    double px = 0, py = 0;
    view->WindowToCanvas(vw * 0.5, vh * 0.5, px, py);
    // The visible area in canvas pixels: a window 800 wide at zoom 2 shows 400, which at sx = 0.1
    // makes a frame 40 wide.
    const double A = vw / z, B = vh / z;
    const double sx = tw / W, sy = th / H;
    // A frame larger than the panel is kept inside it, so some frame always shows.
    const double iw = m_image.Width(), ih = m_image.Height();
    // Without rotation the frame is a plain rectangle. With px = 500 in the example above, its
    // left edge lies (500 - 200) x 0.1 = 30 pixels from the thumbnail's. It is clipped before
    // drawing, so a side that falls outside is drawn along the panel's border instead.
    if (a == 0.0) {
        const double fromX = cx0 + std::trunc((px - vw * 0.5 / z) * sx);
        const double fromY = cy0 + std::trunc((py - vh * 0.5 / z) * sy);
        const double x0 = std::max(0.0, fromX), y0 = std::max(0.0, fromY);
        const double x1 = std::min(iw, fromX + std::trunc(A * sx)), y1 = std::min(ih, fromY + std::trunc(B * sy));
        if (!(x0 < x1) || !(y0 < y1))
            return;
        const int left = int(x0), top = int(y0), width = int(x1 - x0), height = int(y1 - y0);
        DrawRectOutline(m_image, left, top, width, height, 0xFFFF0000u, 255);
        DrawRectOutline(m_image, left + 1, top + 1, width - 2, height - 2, 0xFFFF0000u, 255);
        DrawRectOutline(m_image, left + 2, top + 2, width - 4, height - 4, 0xFFFFFFFFu, 96);
        return;
    }
    const double corners[4][2] = {{-A / 2, -B / 2}, {A / 2, -B / 2}, {A / 2, B / 2}, {-A / 2, B / 2}};
    double X[4], Y[4];
    const double c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i][0], y = corners[i][1];
        // Each corner is held inside on its own, so a large rotated frame is bent rather than cut.
        // The limit iw - 2 leaves a pixel for the white copy shifted by 1, and the max with 0
        // keeps the clamp's bounds in order on a tiny panel.
        X[i] = std::clamp((c * x - s * y + px) * sx + cx0, 0.0, std::max(0.0, iw - 2.0));
        Y[i] = std::clamp((c * y + s * x + py) * sy + cy0, 0.0, std::max(0.0, ih - 2.0));
    }
    // White goes first, one pixel right and down, so that the red lines lie over it.
    for (int shift = 1; shift >= 0; --shift) {
        const uint32_t colour = shift ? 0xFFFFFFFFu : 0xFFFF0000u;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            m_image.DrawLineAAWide(X[i] + shift, Y[i] + shift, X[j] + shift, Y[j] + shift, colour, 255);
        }
    }
}

void CNaviView::Render(CCanvasController* controller)
{
    // Refilled on each call, so the colour conversion at the end does not work on pixels it has
    // already converted.
    m_image.Fill(isDarkStyle() ? kBackgroundDark : kBackgroundLight);
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    if (!doc || !controller->GetView())
        return;
    DrawOutline(controller);
    if (CColorManager* colours = doc->GetColorManager())
        colours->ApplyToImage(m_image);
}

// The busy test comes before Render, so the widget image keeps its last contents. Without a
// document the plain background is painted and the result is still true; with a null painter the
// image is rendered but not shown.
bool CNaviView::Paint(QPainter* painter, CCanvasController* controller)
{
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    if (doc && doc->IsBusy())
        return false;
    Render(controller);
    if (painter)
        m_image.Draw(painter);
    return true;
}

bool CNaviView::WidgetToCanvas(const CCanvasController* controller, int x, int y, int& cx, int& cy) const
{
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    if (!doc)
        return false;
    const koru::CImage32& thumbnail = doc->GetPreviewImage();
    const int tw = thumbnail.Width(), th = thumbnail.Height();
    // An empty thumbnail (a view without size) has no scale to map by.
    if (tw <= 0 || th <= 0 || m_image.Width() <= 0 || m_image.Height() <= 0)
        return false;
    // With a panel 200 wide, a thumbnail 100 wide and a document 1000 wide, x = 75 gives (75 - 50)
    // x 10 = 250. Points beside the thumbnail are not clamped: x = 40 gives -100.
    cx = int((x - (m_image.Width() / 2 - tw / 2)) * (double(doc->GetWidth()) / tw));
    cy = int((y - (m_image.Height() / 2 - th / 2)) * (double(doc->GetHeight()) / th));
    return true;
}

void CNaviView::OnPress(CCanvasController* controller, int x, int y, int mode)
{
    if (!controller || !controller->GetView())
        return;
    // Must be set before the OnMove call below, which otherwise returns early.
    m_pressed = true;
    double cx = 0, cy = 0;
    CCanvasView* view = controller->GetView();
    view->GetViewCenterOnCanvas(cx, cy);
    m_pressCx = int(cx);
    m_pressCy = int(cy);
    // Starting at the press point makes the first zoom step 0, while a left press moves the view
    // at once.
    m_lastX = x;
    m_lastY = y;
    OnMove(nullptr, controller, x, y, mode);
}

void CNaviView::OnMove(QPainter* painter, CCanvasController* controller, int x, int y, int mode)
{
    m_currentX = x;
    m_currentY = y;
    if (!m_pressed || !controller || !controller->GetView())
        return;
    CCanvasView* view = controller->GetView();
    const bool zoomChord = IsKeyDown(kKeyControl) && IsKeyDown(kKeySpace);
    if (mode != kModeLeft || zoomChord) {
        const CViewOptions* options = view->GetViewOptions();
        // Moving 10 pixels down multiplies the zoom by 1.1 and 10 up by 0.9; with zoomDirection 1,
        // right enlarges and left reduces. The last position is renewed after each step, so the
        // factors multiply along the drag.
        const int delta = options && options->zoomDirection == 1 ? m_lastX - x : m_lastY - y;
        const double zoom = view->GetTransform().GetZoom() * (1.0 - delta / 100.0);
        view->GetNavigator().ZoomDrag(zoom, m_pressCx, m_pressCy);
        m_lastX = x;
        m_lastY = y;
    } else {
        int cx = 0, cy = 0;
        if (!WidgetToCanvas(controller, x, y, cx, cy))
            return;
        view->GetNavigator().ScrollTo(cx, cy);
    }
    // The ranges too: a zoom step changes them, and a value outside the old range would pull the pan back.
    view->UpdateScrollBars();
    Paint(painter, controller);
}

void CNaviView::OnRelease(CCanvasController* controller)
{
    // Cleared even without a controller, so the drag also ends when the canvas has gone.
    m_pressed = false;
    if (controller && controller->GetView())
        controller->GetView()->GetNavigator().EndViewDrag();
}
