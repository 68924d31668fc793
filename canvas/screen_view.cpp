/*
 * Turns the document into the screen image of one canvas window and reports the changed
 * rectangles. Render is the centre: it fixes the scales, lists the tiles, has the cache bring them
 * up to date and hands over to PaintTiles, which ends in ComposeScreen. A whole render sizes and
 * clears the work image; a partial one paints into what the last whole render left, so a change of
 * zoom or angle needs a whole render first. The screen image is written under the screen mutex,
 * and the dirty region is added after its release.
 */
#include "canvas/screen_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "canvas/base/app_services.h"
#include "canvas/base/perf_counters.h"
#include "canvas/base/view_options.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/util/display_scale.h"
#include "core/util/numeric.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "fileio/base/color_manager.h"
#include "tools/base/selection.h"

using koru::CImage32;

namespace {

// Profiling slots of the view's phases.
enum : int {
    kPerfWorkResize = 1,
    kPerfTileRender = 2,
    kPerfTilePaint = 4,
    kPerfWorkOverlays = 5,
    kPerfRotatedDraw = 6,
    kPerfScreenCompose = 7,
};

// A rotated partial draw goes parallel from this many 16,384-pixel blocks on.
constexpr int kParallelRotateBlocks = 16;


// The source rectangle (sx, sy, sw, sh) of src enlarged q times with nearest-neighbour sampling to (dx, dy)
// of dst, clipped to dst: each source row is widened once and the copies below it are row copies.
void EnlargeNearest(CImage32& dst, int dx, int dy, const CImage32& src, int sx, int sy, int sw, int sh, int q)
{
    if (q < 1 || sw <= 0 || sh <= 0)
        return;
    const int64_t right = std::min<int64_t>(int64_t(dx) + int64_t(sw) * q, dst.Width());
    const int64_t bottom = std::min<int64_t>(int64_t(dy) + int64_t(sh) * q, dst.Height());
    const int x0 = std::max(dx, 0), y0 = std::max(dy, 0);
    if (x0 >= right || y0 >= bottom)
        return;
    const int x1 = int(right), y1 = int(bottom);
    const size_t bytes = size_t(x1 - x0) * sizeof(uint32_t);
    const uint32_t* previous = nullptr;
    for (int y = y0; y < y1; ++y) {
        uint32_t* d = dst.PixelAddress(x0, y);
        // Rows that repeat the source row above are copied. With q = 4 and dy = -2 the first
        // visible row lies 2 rows into source row 0 and is widened because previous is still null;
        // y = 1 is copied and y = 2 starts source row 1.
        if (previous && (y - dy) % q != 0) {
            std::memcpy(d, previous, bytes);
            previous = d;
            continue;
        }
        const uint32_t* s = src.PixelAddress(sx, sy + (y - dy) / q);
        if (!d || !s)
            return;
        // Starts inside a source pixel when the left edge is clipped: dx = -5 and q = 4 give
        // column 1 with 3 copies left.
        int column = (x0 - dx) / q;
        int left = q - (x0 - dx) % q;
        for (int x = 0; x < x1 - x0; ++x) {
            d[x] = s[column];
            if (--left == 0) {
                ++column;
                left = q;
            }
        }
        previous = d;
    }
}

const CViewOptions& DefaultOptions()
{
    static const CViewOptions options;
    return options;
}

}  // namespace

// ---- Tile composer ----

void CCompositorTileComposer::ComposeTile(CImage32& target, const TRect& rect, int level, double scale,
                                          int jobSlot)
{
    if (target.Width() == CViewRenderCache::kTileSide && target.Height() == CViewRenderCache::kTileSide)
        m_compositor.RenderTile(target, rect, level, scale, jobSlot);
    else
        m_compositor.ComposeViewTile(target, rect, level, scale, jobSlot);
}

void CCompositorTileComposer::PaintOutsideCanvas(CImage32& target, const TRect& rect, double scale)
{
    m_compositor.PaintOutsideCanvas(target, rect, scale);
}

// ---- Construction ----

CScreenView::CScreenView(CDocument* document) : CDocumentView(document), m_tileComposer(GetCompositor())
{
    GetCompositor().SetTransformSource(&m_transformSource);
    GetCompositor().SetFilterPreview(&GetFilterPreview());
    m_renderCache.SetComposer(&m_tileComposer);
    SetViewportSize(1, 1);
    SetPointerInside(true);
}

CScreenView::~CScreenView() = default;

const CViewOptions& CScreenView::Options() const
{
    const CViewOptions* options = GetViewOptions();
    return options ? *options : DefaultOptions();
}

// Negative sizes count as 0. The work image is left alone here: its size depends on zoom and angle
// too, and a whole Render sets it. The saved screen follows the new size only while keepScreenCopy
// is on.
void CScreenView::Resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool keep = Options().keepScreenCopy;
    {
        std::lock_guard<std::mutex> lock(GetScreenMutex());
        m_screen.Resize(width, height);
        if (keep)
            m_savedScreen.Resize(width, height);
    }
    m_rotated.Resize(width, height);
    m_overlay.Resize(width, height);
    m_overlay.Fill(0);
    if (m_overlays)
        m_overlays->ResizeRulers(*this, width, height);
    m_renderCache.Resize(width, height);
    SetViewportSize(width, height);
}

// ---- Refresh hooks of the document side ----

void CScreenView::RepaintCanvasRect(const TRect& r)
{
    // An empty rectangle stands for the whole canvas. The partial path goes straight to Render and
    // so skips the busy check, the colour transforms and the outline refresh of Update.
    if (r.IsEmpty())
        UpdateAll();
    else
        Render(r.x, r.y, r.w, r.h, TRenderRequest());
}

void CScreenView::InvalidateRenderRect(const TRect& r)
{
    m_renderCache.InvalidateRect(r, GetTransform().GetPyramidLevel().scale);
}

// ---- Updating ----

void CScreenView::Update(const TRenderRequest& request)
{
    CDocument* document = GetDocument();
    if (!document)
        return;
    // A busy document is not rendered; the whole window is marked dirty and the screen image stays
    // as last composed.
    if (document->IsBusy()) {
        AddDirtyAll();
        return;
    }
    if (CColorManager* cm = document->GetColorManager())
        if (cm->IsEnabled())
            cm->CreateAllTransforms();
    RefreshObjectOutlines(-1);
    Render(0, 0, 0, 0, request);
}

void CScreenView::InvalidateAndUpdateAll()
{
    InvalidateCaches();
    UpdateAll();
}

void CScreenView::RefreshAll(bool flag)
{
    (void)flag;
    InvalidateCaches();
    UpdateAll();
}

// Renders once with interpolation mode 0 and puts the old mode back. The caches are invalidated
// before but not after, so a picture in the restored mode needs them invalidated again.
void CScreenView::UpdateFastTransformPreview()
{
    InvalidateCaches();
    CViewCompositor& compositor = GetCompositor();
    const uint32_t filter = compositor.interpolationMode;
    compositor.interpolationMode = 0;
    Update(TRenderRequest());
    compositor.interpolationMode = filter;
}

// Four zeros ask for the whole canvas. The scales must be set first, because the work image size,
// the tile list and the window bounds are computed from them, and the tiles must be up to date
// before PaintTiles copies them.
void CScreenView::Render(int x, int y, int w, int h, const TRenderRequest& request)
{
    const CDocument* document = GetDocument();
    if (!document)
        return;
    const int W = document->GetWidth(), H = document->GetHeight();
    const bool whole = x == 0 && y == 0 && w == 0 && h == 0;
    TRect R(0, 0, W, H);
    if (whole) {
        m_rotated.Fill(Options().surroundColor);
    } else {
        R = TRect(x, y, w, h);
        TSize size;
        size.width = W;
        size.height = H;
        // A rectangle wholly outside the canvas ends here, with nothing drawn and nothing marked
        // dirty.
        if (!ClipRectToSize(size, R) || R.w <= 0 || R.h <= 0)
            return;
    }
    const TPyramidLevel pl = GetTransform().GetPyramidLevel();
    SetRenderScales(pl.scale, pl.residual, GetTransform().GetZoom());
    // Above 100 % the tiles are enlarged by m while they are copied into the work image. Otherwise
    // they already have the level's scale, so m is 1 and the level's own residual applies.
    const bool magnified = m_workScale > 1.0;
    const double m = magnified ? m_workScale : 1.0;
    const double rr = magnified ? m_residualScale : pl.residual;
    if (whole) {
        {
            CPerfScope scope(kPerfWorkResize);
            ResizeWorkImage(m_screen, m_residualScale);
        }
        if (m_overlays)
            m_overlays->DrawRulers(*this);
    }
    if (pl.level < 0) {
        // Beyond the deepest pyramid level there are no tiles to show: the surround only.
        TRect win(0, 0, GetViewWidth(), GetViewHeight());
        ComposeScreen(win, request);
        return;
    }
    // Also sets m_workX and m_workY, the canvas origin in the work image, which PaintTiles needs
    // to clip the overlays.
    m_renderCache.BuildTileList(m_work.Width(), m_work.Height(), R, pl.scale, m, rr, m_workX, m_workY);
    if (whole)
        GetCompositor().PrepareMeshQuads(pl.level);
    {
        CPerfScope scope(kPerfTileRender);
        if (!whole)
            RenderStaleParts(pl.scale, pl.level);
        m_renderCache.RenderTiles(pl.scale, pl.level);
    }
    PaintTiles(R, whole, m, request);
}

void CScreenView::RenderStaleParts(double scale, int level)
{
    const std::vector<TRect>& squares = m_renderCache.GetTileSquares();
    if (squares.empty())
        return;
    if (CDocument* document = GetDocument())
        document->RefreshPassThroughChains(false);
    // A partial render touches few tiles: their stale parts only, spread over the threads, so that the
    // cache's own pass finds them up to date.
    std::vector<TRenderTask> tasks;
    tasks.reserve(squares.size());
    for (const TRect& square : squares) {
        const int slot = m_renderCache.FindOrAssignSlot(square.x, square.y, scale);
        if (slot == -1)
            continue;
        GetPerfCounters().Count(kPerfViewTiles);
        TRenderTask task;
        task.x = square.x;
        task.y = square.y;
        task.level = level;
        task.scale = scale;
        task.slot = slot;
        task.cache = &m_renderCache;
        task.composer = &m_tileComposer;
        tasks.push_back(task);
    }
    // The tasks fill their slots at the same time, so the parallel way is taken just when there
    // are fewer squares than slots. Otherwise, and for a single task, the tiles are rendered one
    // by one on this thread.
    if (tasks.size() > 1 && IsMultiThreadEnabled() && int(squares.size()) < m_renderCache.GetSlotCount()) {
        CViewRenderCache::DispatchRenderTasks(tasks, 0);
        return;
    }
    for (const TRenderTask& task : tasks)
        m_renderCache.RenderSlot(task.composer, task.slot, task.x, task.y, task.level, task.scale, -1);
}

// Three coordinate systems meet here: R is in canvas pixels, U collects the painted area in work
// image pixels, and win is R's area in the window. The work image has to be complete, overlays
// included, before it is turned into the rotated image.
void CScreenView::PaintTiles(const TRect& R, bool whole, double magnification, const TRenderRequest& request)
{
    const TPyramidLevel pl = GetTransform().GetPyramidLevel();
    const double s = pl.scale;
    TRect U;
    bool any = false;
    // The first rectangle replaces U instead of joining it, so the default rectangle does not
    // stretch the union.
    auto unite = [&](const TRect& r) {
        if (any) {
            U.Unite(r);
        } else {
            U = r;
            any = true;
        }
    };
    const int q = std::max(1, TruncToInt(magnification));
    {
        CPerfScope scope(kPerfTilePaint);
        const std::vector<TRect>& squares = m_renderCache.GetTileSquares();
        const std::vector<TRect>& places = m_renderCache.GetTilePlaces();
        for (size_t i = 0; i < squares.size(); ++i) {
            bool hit = false;
            CImage32* image =
                m_renderCache.GetTile(&m_tileComposer, squares[i].x, squares[i].y, pl.level, s, hit);
            if (!image)
                continue;
            const TRect& sq = squares[i];
            const TRect& P = places[i];
            // At scale 1 a tile pixel is a canvas pixel, so the part inside R can be cut out of
            // the tile directly; at other scales whole tiles are copied. A part starting 8 pixels
            // into its tile lands at P.x + 32 when q is 4.
            if (s == 1.0) {
                TRect part = TRect::Intersected(sq, R);
                if (part.w <= 0 || part.h <= 0)
                    continue;
                part.x -= sq.x;
                part.y -= sq.y;
                if (part.w < CViewRenderCache::kTileSide || part.h < CViewRenderCache::kTileSide) {
                    if (magnification <= 1.0) {
                        m_work.CopyRectTo(P.x + part.x, P.y + part.y, *image, part.x, part.y, part.w, part.h);
                        unite(TRect(P.x + part.x, P.y + part.y, part.w, part.h));
                    } else {
                        EnlargeNearest(m_work, P.x + part.x * q, P.y + part.y * q, *image, part.x, part.y, part.w,
                                       part.h, q);
                        unite(TRect(P.x + part.x * q, P.y + part.y * q, part.w * q, part.h * q));
                    }
                    continue;
                }
            }
            if (magnification <= 1.0)
                m_work.CopyImage(P.x, P.y, *image);
            else
                EnlargeNearest(m_work, P.x, P.y, *image, 0, 0, image->Width(), image->Height(), q);
            unite(P);
        }
    }
    if (!request.quick && any && m_overlays) {
        CPerfScope scope(kPerfWorkOverlays);
        const int W = GetCanvasWidth(), H = GetCanvasHeight();
        // The canvas in work image pixels: a width of 1000 at scale 1 and magnification 4 covers
        // 4000. Clipping to it keeps the overlays off the surround.
        TRect canvas(m_workX, m_workY, TruncToInt(W * s * magnification), TruncToInt(H * s * magnification));
        TRect clip = TRect::Intersected(U, canvas);
        clip = TRect::Intersected(clip, TRect(0, 0, m_work.Width(), m_work.Height()));
        if (clip.w > 0 && clip.h > 0)
            m_overlays->DrawWorkOverlays(*this, m_work, clip);
    }
    TRect win;
    CanvasRectToWindowBounds(R.x, R.y, R.w, R.h, win);
    {
        CPerfScope scope(kPerfRotatedDraw);
        const CViewTransform& t = GetTransform();
        const double factors[2] = {t.GetXFactor(), t.GetYFactor()};
        const bool smooth = UseSmoothScaling(m_residualScale, t.GetAngle(), request);
        const int cx = TruncToInt(m_work.Width() * 0.5), cy = TruncToInt(m_work.Height() * 0.5);
        const bool threads = IsMultiThreadEnabled();
        if (whole) {
            if (threads)
                m_rotated.DrawRotatedParallel(m_work, t.GetAngle(), m_residualScale, smooth, factors, cx, cy);
            else
                m_rotated.DrawRotated(m_work, t.GetAngle(), m_residualScale, smooth, factors, cx, cy);
        } else if (threads && TruncToInt(double(win.w) * double(win.h) / 16384.0) >= kParallelRotateBlocks) {
            // A window area of 512 x 512 is exactly 16 blocks and goes parallel; 512 x 511
            // truncates to 15 and does not.
            m_rotated.DrawRotatedRectParallel(m_work, t.GetAngle(), m_residualScale, smooth, factors, win.x, win.y,
                                              win.w, win.h, cx, cy);
        } else {
            m_rotated.DrawRotatedRect(m_work, t.GetAngle(), m_residualScale, smooth, factors, win.x, win.y, win.w,
                                      win.h, cx, cy);
        }
    }
    CPerfScope scope(kPerfScreenCompose);
    const TRect target = whole ? TRect(0, 0, GetViewWidth(), GetViewHeight()) : win;
    DrawOverlays(target, request);
    ComposeScreen(target, request);
}

void CScreenView::DrawOverlays(const TRect& rect, const TRenderRequest& request)
{
    if (!request.overlays || Options().hideOverlays)
        return;
    const TRect r = TRect::Intersected(rect, TRect(0, 0, m_overlay.Width(), m_overlay.Height()));
    if (r.w <= 0 || r.h <= 0)
        return;
    m_overlay.FillRect(r, 0u);
    // The overlay renderer draws here.
    if (m_overlays)
        m_overlays->DrawWindowOverlays(*this, m_overlay, r, request);
}

void CScreenView::CopyRulersLocked(const TRect& rect)
{
    const CViewOptions& options = Options();
    if (m_overlays && options.rulersShown && options.liveDragPreview)
        m_overlays->CopyRulers(*this, m_screen, rect);
}

void CScreenView::ComposeScreen(const TRect& rect, const TRenderRequest& request)
{
    TRect r;
    {
        std::lock_guard<std::mutex> lock(GetScreenMutex());
        r = TRect::Intersected(rect, TRect(0, 0, m_screen.Width(), m_screen.Height()));
        if (r.w <= 0 || r.h <= 0)
            return;
        // The rotated image must come first, as it replaces the previous content of r; overlays,
        // rulers, tint and buttons then stack in this order.
        m_screen.CopyRectTo(r.x, r.y, m_rotated, r.x, r.y, r.w, r.h);
        TBlendContext32 ctx;
        ctx.Init(kOpNormal);
        m_screen.BltRect(&ctx, r.x, r.y, m_overlay, r.x, r.y, r.w, r.h);
        CopyRulersLocked(r);
        if (Options().debugUpdateTint) {
            const uint32_t tint = 0xFF000000u | uint32_t(std::rand() & 255) << 16 |
                                  uint32_t(std::rand() & 255) << 8 | uint32_t(std::rand() & 255);
            m_screen.BlendRect(r, tint, 64);
        }
        DrawButtons(m_screen);
        // DrawFloatingImage takes its background from this copy, so it is made once the rectangle
        // is finished, buttons included.
        m_savedScreen.CopyRectTo(r.x, r.y, m_screen, r.x, r.y, r.w, r.h);
    }
    if (request.recordDirty)
        AddDirtyRegion(&m_screen, r.x, r.y, r.w, r.h);
}

// Puts the saved background back at the new position and blends the image over it. The place where
// the image was before is not restored here; the caller has to have that area composed again.
void CScreenView::DrawFloatingImage(int x, int y, const CImage32& image)
{
    const int w = image.Width(), h = image.Height();
    {
        std::lock_guard<std::mutex> lock(GetScreenMutex());
        m_screen.CopyRectTo(x, y, m_savedScreen, x, y, w, h);
        TBlendContext32 ctx;
        ctx.Init(kOpNormalLocked);
        m_screen.Blt(&ctx, x, y, image);
    }
    AddDirtyRegion(&m_screen, x, y, w, h);
}

void CScreenView::RestoreScreenOverlays()
{
    {
        std::lock_guard<std::mutex> lock(GetScreenMutex());
        CopyRulersLocked(TRect(0, 0, m_screen.Width(), m_screen.Height()));
    }
    AddDirtyAll();
}

// Rebuilds the screen straight from the rotated image, so the window overlays held in m_overlay
// are missing from it. The saved screen is left as it was.
void CScreenView::ShowToolOverlay()
{
    {
        std::lock_guard<std::mutex> lock(GetScreenMutex());
        m_screen.Resize(m_rotated.Width(), m_rotated.Height());
        m_screen.CopyImage(0, 0, m_rotated);
        if (m_overlays)
            m_overlays->DrawToolOverlayOnScreen(*this, m_screen);
        CopyRulersLocked(TRect(0, 0, m_screen.Width(), m_screen.Height()));
        DrawButtons(m_screen);
    }
    AddDirtyAll();
}

void CScreenView::KeepScreenCopy()
{
    if (!Options().keepScreenCopy)
        return;
    std::lock_guard<std::mutex> lock(GetScreenMutex());
    m_savedScreen.CopyImage(0, 0, m_screen);
}

bool CScreenView::DrawSelectionOutline(int phase, double x, double y, bool force)
{
    CDocument* document = GetDocument();
    CSelection* selection = document ? document->GetCurrentSelection() : nullptr;
    const CViewOptions& options = Options();
    if (!selection || !options.selectionOutlineShown || !IsTiledMaskNonEmpty(selection->GetOutlines()))
        return false;
    // With the transform tool active the outline stays hidden until a move has started; the
    // selection pen hides it in either case.
    if ((m_transformTool.IsActive() && !m_transformTool.IsMoveStarted()) || options.selectionPen)
        return false;
    if (!force && options.selectionDisplayMode != 1 && options.selectionDisplayMode != 3)
        return false;
    double wx = 0, wy = 0;
    CanvasToWindow(x, y, wx, wy);
    TRect clip(0, 0, GetViewWidth(), GetViewHeight());
    if (options.rulersShown) {
        const int d = ScaleByDpiCeil(20);
        clip = TRect(d, d, std::max(0, clip.w - d), std::max(0, clip.h - d));
    }
    const CViewTransform& t = GetTransform();
    const double zoom = t.GetZoom();
    // Tracing a large mask takes a while: under the wait cursor.
    const bool trace = selection->NeedsTrace(zoom);
    if (trace)
        BeginWaitCursor();
    selection->Prepare(0, 0, -t.GetAngle(), zoom, t.GetXFactor() != 1.0);
    if (trace)
        EndWaitCursor();
    selection->SetClipRect(clip.x, clip.y, clip.w, clip.h);
    // The overlays are redrawn first so that the outline of the previous phase does not remain
    // under the new one. The result reaches the screen image through ComposeScreenAll, so these
    // steps have to keep their order.
    DrawOverlaysAll();
    selection->GetOutlines().Draw(m_overlay, phase, 0xFFFFFFFFu, 0xFF000000u, int(std::floor(wx)),
                                  int(std::floor(wy)));
    ComposeScreenAll();
    return true;
}

// ---- Geometry ----

void CScreenView::SetRenderScales(double levelScale, double residual, double zoom)
{
    // Above 100 % the work scale is the next power of two, at most 128, and the residual brings it
    // to the zoom: zoom 3 gives 4 and 0.75. Past 128 the residual enlarges instead, so zoom 200
    // gives 128 and 1.5625.
    if (zoom > 1.0) {
        double m = 2.0;
        while (m < zoom && m < 128.0)
            m *= 2.0;
        m_workScale = m;
        m_residualScale = zoom / m;
    } else {
        m_workScale = levelScale;
        m_residualScale = residual;
    }
}

// Finds a work image that still fills the viewport after being turned and scaled by the residual,
// hence the division. 800 x 600 at angle 0 and residual 0.75 gives 802 / 0.75 + 1, cut to 1070,
// and 602 / 0.75 + 1, cut to 803 and raised to 804.
void CScreenView::ComputeWorkImageSize(int screenW, int screenH, double residual, int& outW, int& outH) const
{
    screenW = std::max(screenW, 0);
    screenH = std::max(screenH, 0);
    const double angle = GetTransform().GetAngle();
    if (residual == 1.0 && angle == 0.0) {
        outW = screenW;
        outH = screenH;
        return;
    }
    // Zero, negative, infinite and NaN residuals count as 1, which keeps the divisions below
    // finite.
    if (!(residual > 0.0) || !std::isfinite(residual))
        residual = 1.0;
    double bw = 0, bh = 0;
    TRect(0, 0, screenW + 2, screenH + 2).GetRotatedBoundsSize(angle, bw, bh);
    outW = TruncToInt(bw / residual + 1.0);
    outH = TruncToInt(bh / residual + 1.0);
    // Even sizes put the centre, the pivot of the rotation, on a whole pixel.
    outW += outW & 1;
    outH += outH & 1;
}

void CScreenView::ResizeWorkImage(const CImage32& screen, double residual)
{
    int w = 0, h = 0;
    ComputeWorkImageSize(screen.Width(), screen.Height(), residual, w, h);
    m_work.Resize(w, h);
    m_work.Fill(Options().surroundColor);
}

// Needs SetRenderScales to have run for the current zoom, since the size comes from the work
// scale. At zoom 3 that scale is 4, so 10 canvas pixels get 42 window pixels although they show as
// 30.
void CScreenView::CanvasRectToWindowBounds(int x, int y, int w, int h, TRect& out) const
{
    const double k = m_workScale;
    double cx = 0, cy = 0;
    CanvasToWindow(x + w / 2.0, y + h / 2.0, cx, cy);
    if (GetTransform().IsRotatedOrMirrored()) {
        // A square with this side holds the rectangle at any angle: 10 x 4 at work scale 4 gives
        // 1.414 * 40 + 2, cut to 58.
        const int side = TruncToInt(std::sqrt(2.0) * std::max(w, h) * k + 2.0);
        out = TRect(TruncToInt(cx - side / 2), TruncToInt(cy - side / 2), side, side);
        return;
    }
    out = TRect(TruncToInt(cx - TruncToInt(w * k * 0.5) - 1), TruncToInt(cy - TruncToInt(h * k * 0.5) - 1), TruncToInt(w * k) + 2,
                TruncToInt(h * k) + 2);
}

// Right angles count with a tolerance of 0.1 degree: 89.95 is one, 89.8 is not.
bool CScreenView::IsOffRightAngle(double angle)
{
    if (angle == 0.0)
        return false;
    const double degrees = RadToDeg(angle);
    for (double right : {90.0, 180.0, 270.0, 360.0})
        if (std::fabs(degrees - right) <= 0.1)
            return false;
    return true;
}

// Later tests win over earlier ones. A residual or an oblique angle asks for smoothing, a quick
// request drops it for oblique angles, the no-smoothing switches drop it altogether, and
// forceSmoothPreview turns it back on for quick or noSmoothing requests, even against neverSmooth.
bool CScreenView::UseSmoothScaling(double residual, double angle, const TRenderRequest& request) const
{
    const CViewOptions& options = Options();
    const bool off = IsOffRightAngle(angle);
    bool smooth = residual != 1.0 || off;
    if (request.quick && off)
        smooth = false;
    if (request.noSmoothing || !request.smoothingAllowed || options.neverSmooth)
        smooth = false;
    if (options.forceSmoothPreview && (request.quick || request.noSmoothing))
        smooth = true;
    return smooth;
}

void CScreenView::CanvasToTilePixel(double x, double y, double scale, const TRect& tile, double& outX,
                                    double& outY)
{
    const TPointD p = CanvasToTile(x, y, scale, tile);
    outX = p.x;
    outY = p.y;
}

// Turns the point about the anchor onto a multiple of 45 degrees if it is less than 5 degrees off,
// keeping the distance. Seen from (0, 0), (100, 5) lies at 2.9 degrees and becomes about (100.1,
// 0); (100, 20) at 11.3 degrees stays as it is.
void CScreenView::SnapAngleTo45(double ax, double ay, double& px, double& py)
{
    const double dx = px - ax, dy = py - ay;
    const double theta = RadToDeg(Atan2Safe(dy, dx));
    const double squared = dx * dx + dy * dy;
    const double dist = squared > 0.0 ? std::sqrt(squared) : 0.0;
    for (int o = -360; o <= 360; o += 45) {
        if (std::fabs(theta - o) < 5.0) {
            const double a = o * (3.14159265358979323846 / 180.0);
            px = ax + dist * std::cos(a);
            py = ay + dist * std::sin(a);
            return;
        }
    }
}

// Snaps in window pixels, so the line takes a multiple of 45 degrees as seen on the screen even in
// a turned view, and then brings the end back to canvas coordinates.
void CScreenView::SnapLineToAngles(double sx, double sy, double& ex, double& ey) const
{
    double wsx = 0, wsy = 0, wex = 0, wey = 0;
    CanvasToWindow(sx, sy, wsx, wsy);
    CanvasToWindow(ex, ey, wex, wey);
    SnapAngleTo45(wsx, wsy, wex, wey);
    WindowToCanvas(wex, wey, ex, ey);
}

// Works the other way round from SnapLineIfShift: a set flag leaves the end alone.
void CScreenView::SnapLineUnlessFlag(bool flag, int sx, int sy, int& ex, int& ey) const
{
    if (flag)
        return;
    double x = ex, y = ey;
    SnapLineToAngles(sx, sy, x, y);
    ex = TruncToInt(x);
    ey = TruncToInt(y);
}

// The returned pointer leads into m_buttons, so it holds until that list is changed.
TCanvasButton* CScreenView::HitTestButton(int x, int y)
{
    for (TCanvasButton& button : m_buttons)
        if (button.visible && button.rect.Contains(x, y))
            return &button;
    return nullptr;
}

// Takes no lock itself; ComposeScreen and ShowToolOverlay call it on the screen image with the
// screen mutex held.
void CScreenView::DrawButtons(CImage32& image)
{
    for (const TCanvasButton& button : m_buttons) {
        if (!button.visible)
            continue;
        TBlendContext32 ctx;
        ctx.Init(kOpNormalLocked);
        image.Blt(&ctx, button.rect.x, button.rect.y, button.image);
    }
}
