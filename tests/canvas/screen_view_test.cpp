// The canvas view's render: scales, work-image size, smoothing, partial against whole renders, the screen's
// bookkeeping (dirty regions, overlays, buttons, floating images) and bad geometry.

#include <gtest/gtest.h>
#include "core/util/numeric.h"

#include <atomic>
#include <memory>
#include <cmath>
#include <thread>
#include <vector>

#include "canvas/base/view_options.h"
#include "canvas/screen_view.h"
#include "canvas_fixture.h"
#include "core/tile/filter_area.h"
#include "core/util/display_scale.h"
#include "core/util/parallel_for.h"
#include "render/compositor.h"

using koru::CImage32;

namespace {


struct ScreenViewTest : CanvasFixture {
    CScreenView screen{&doc};

    void SetUp() override
    {
        CanvasFixture::SetUp();
        SetDisplayScale(1.0);
        InstallCompositor();
    }

    // One 32-bit patterned layer on a w x h canvas, shown in a vw x vh viewport.
    void Canvas(int w, int h, int vw, int vh)
    {
        Build({{kLayer32bpp}}, 0, w, h);
        FillPattern(*Layer(0), 1);
        screen.Resize(vw, vh);
        screen.UpdateLayer(Layer(0));
    }

    CImage32 Snapshot() const
    {
        CImage32 copy(screen.GetScreen().Width(), screen.GetScreen().Height());
        copy.CopyImage(0, 0, screen.GetScreen());
        return copy;
    }
};

TEST_F(ScreenViewTest, RenderScalesFromZoom)
{
    struct Case {
        double zoom, k, r;
    } cases[] = {
        {1.0, 1.0, 1.0},     {1.5, 2.0, 0.75},      {2.0, 2.0, 1.0},   {3.0, 4.0, 0.75},
        {0.75, 1.0, 0.75},   {0.3325, 0.5, 0.665},  {64.0, 64.0, 1.0}, {0.015625, 0.015625, 1.0},
    };
    for (const Case& c : cases) {
        screen.GetTransform().SetZoom(c.zoom);
        const TPyramidLevel pl = screen.GetTransform().GetPyramidLevel();
        screen.SetRenderScales(pl.scale, pl.residual, c.zoom);
        EXPECT_DOUBLE_EQ(screen.GetWorkScale(), c.k) << c.zoom;
        EXPECT_NEAR(screen.GetResidualScale(), c.r, 1e-12) << c.zoom;
        EXPECT_NEAR(screen.GetWorkScale() * screen.GetResidualScale(), c.zoom, 1e-12);
    }
    // Above the last power of two the magnification stays 128.
    screen.SetRenderScales(1.0, 100.0, 100.0);
    EXPECT_EQ(screen.GetWorkScale(), 128.0);
    EXPECT_DOUBLE_EQ(screen.GetResidualScale(), 100.0 / 128.0);
}

TEST_F(ScreenViewTest, WorkImageSize)
{
    struct Case {
        int w, h;
        double r, degrees;
        int outW, outH;
    } cases[] = {
        {1000, 800, 1.0, 0, 1000, 800},   // the screen itself
        {1000, 800, 0.75, 0, 1338, 1070}, // 1336.0 + 1 -> 1337 -> even
        {1000, 800, 1.0, 90, 804, 1004},  // turned: the box of 1002 x 802
        {0, 0, 1.0, 0, 0, 0},             // empty viewport
        {0, 0, 0.6, 30, 6, 6},            // empty viewport turned: the margin only (2.73 / 0.6 + 1)
    };
    for (const Case& c : cases) {
        screen.GetTransform().SetAngle(c.degrees * kPi / 180.0);
        int w = -1, h = -1;
        screen.ComputeWorkImageSize(c.w, c.h, c.r, w, h);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h << " r " << c.r << " a " << c.degrees;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h << " r " << c.r << " a " << c.degrees;
    }
}

TEST_F(ScreenViewTest, SmoothScalingRules)
{
    CViewOptions& options = *doc.GetViewOptions();
    TRenderRequest plain, quick = TRenderRequest::Quick(), rotating = TRenderRequest::Rotating(), forbid;
    forbid.smoothingAllowed = false;
    struct Case {
        double r, degrees;
        const TRenderRequest* request;
        bool never, force, smooth;
    } cases[] = {
        {1.0, 0, &plain, false, false, false},     // nothing to resample
        {1.0, 90, &plain, false, false, false},    // right angle at residual 1
        {1.0, 90.05, &plain, false, false, false}, // within 0.1 of a right angle
        {1.0, 45, &plain, false, false, true},
        {0.75, 0, &plain, false, false, true},
        {1.0, 45, &quick, false, false, false},    // quick, off the right angles
        {0.75, 0, &quick, false, false, true},     // quick at a right angle still filters a residual
        {0.75, 0, &rotating, false, false, false},
        {0.75, 0, &forbid, false, false, false},
        {0.75, 0, &plain, true, false, false},     // never-smooth option
        {1.0, 45, &quick, false, true, true},      // forced preview smoothing
        {0.75, 0, &rotating, true, true, true},
        {0.75, 0, &forbid, false, true, false},    // forcing covers quick and no-smoothing only
    };
    for (const Case& c : cases) {
        options.neverSmooth = c.never;
        options.forceSmoothPreview = c.force;
        EXPECT_EQ(screen.UseSmoothScaling(c.r, c.degrees * kPi / 180.0, *c.request), c.smooth)
            << "r " << c.r << " a " << c.degrees << " never " << c.never << " force " << c.force;
    }
    options.neverSmooth = options.forceSmoothPreview = false;
}

// A change that crosses the tile edge at 128, rendered partly, gives the pixels of a whole render.
TEST_F(ScreenViewTest, PartialRenderMatchesWholeRender)
{
    struct Case {
        double zoom, degrees;
        bool mirror;
    } cases[] = {
        {1.0, 0, false}, {1.0, 0, true},   {2.0, 0, false},  {3.0, 30, false}, {1.5, 90, true},
        {0.75, 0, false}, {0.5, 30, true}, {0.3, 0, false}, {1.0, 30, false}, {8.0, 0, false},
    };
    for (bool threads : {false, true}) {
        SetMultiThreadEnabled(threads);
        for (const Case& c : cases) {
            Canvas(129, 129, 200, 160);
            CViewTransform& t = screen.GetTransform();
            t.SetZoom(c.zoom);
            t.SetAngle(c.degrees * kPi / 180.0);
            t.SetMirror(c.mirror);
            t.SetPan(7.0, -5.0);
            screen.InvalidateAndUpdateAll();
            const TRect change(120, 118, 9, 11);
            FillPattern(*Layer(0), 2, change);
            screen.UpdateLayerRect(Layer(0), change);
            const CImage32 partial = Snapshot();
            screen.InvalidateAndUpdateAll();
            const CImage32 whole = Snapshot();
            EXPECT_EQ(partial.GetDiffRect(whole), TRect())
                << "zoom " << c.zoom << " angle " << c.degrees << " mirror " << c.mirror << " threads " << threads;
            EXPECT_FALSE(screen.GetScreen().Equals(CImage32(200, 160)));
        }
    }
    SetMultiThreadEnabled(true);
}

TEST_F(ScreenViewTest, RenderShowsCanvasAndSurround)
{
    Canvas(129, 129, 300, 200);
    doc.SetCheckerBg(false);
    screen.InvalidateAndUpdateAll();
    const uint32_t surround = doc.GetViewOptions()->surroundColor;
    uint32_t p = 0;
    screen.GetScreen().GetPixel(&p, 0, 0);
    EXPECT_EQ(p | 0xFF000000u, surround);
    // At 100 % the canvas centre sits at the viewport centre: canvas (0, 0) at (150 - 64.5, 100 - 64.5).
    double wx = 0, wy = 0;
    screen.CanvasToWindow(10, 20, wx, wy);
    uint32_t shown = 0, stored = 0;
    screen.GetScreen().GetPixel(&shown, int(std::floor(wx)), int(std::floor(wy)));
    Layer(0)->GetTiles32().GetPixel(&stored, 10, 20);
    EXPECT_EQ(shown & 0xFFFFFFu, stored & 0xFFFFFFu);
}

TEST_F(ScreenViewTest, RequestFlagsAndBusyDocument)
{
    Canvas(129, 129, 160, 120);
    CDirtyRegionList& dirty = screen.GetDirtyRegions();
    dirty.Clear();
    screen.UpdateFlat();  // records nothing
    EXPECT_EQ(dirty.Count(), 0);
    screen.UpdateAll();
    ASSERT_EQ(dirty.Count(), 1);
    EXPECT_EQ(dirty.FirstSource(), screen.GetScreenImage());
    EXPECT_EQ(dirty.GetBounds(), TRect(0, 0, 160, 120));

    // Overlays off: the overlay image keeps what it holds.
    screen.GetOverlayImage()->Fill(0x80FF0000u);
    TRenderRequest noOverlays;
    noOverlays.overlays = false;
    screen.Update(noOverlays);
    EXPECT_TRUE(screen.GetOverlayImage()->IsAll(0x80FF0000u));
    screen.UpdateAll();
    EXPECT_TRUE(screen.GetOverlayImage()->IsAll(0u));

    // Busy: the last screen again, nothing rendered.
    dirty.Clear();
    const CImage32 before = Snapshot();
    FillPattern(*Layer(0), 5);
    screen.InvalidateCaches();
    doc.SetBusy(true);
    screen.UpdateAll();
    doc.SetBusy(false);
    EXPECT_TRUE(Snapshot().Equals(before));
    ASSERT_EQ(dirty.Count(), 1);
    EXPECT_EQ(dirty.GetBounds(), TRect(0, 0, 160, 120));

    // A rectangle wholly outside the canvas renders nothing.
    dirty.Clear();
    screen.UpdateRect(TRect(200, 10, 20, 20));
    EXPECT_EQ(dirty.Count(), 0);
}

TEST_F(ScreenViewTest, ButtonsAndFloatingImage)
{
    Canvas(129, 129, 100, 80);
    std::vector<TCanvasButton>& buttons = screen.GetButtons();
    buttons.resize(2);
    buttons[0].rect = TRect(10, 10, 8, 8);
    buttons[1].rect = TRect(10, 10, 20, 20);
    buttons[1].visible = true;
    buttons[1].image.Resize(20, 20);
    buttons[1].image.Fill(0xFF00FF00u);
    int calls = 0;
    buttons[1].plainCallback = [&](void* data, int, int, int value) {
        calls += value;
        return data == nullptr ? 7 : 0;
    };
    EXPECT_EQ(screen.HitTestButton(12, 12), &buttons[1]);  // the hidden one is skipped
    EXPECT_EQ(screen.HitTestButton(30, 15), nullptr);      // right edge excluded
    EXPECT_EQ(screen.HitTestButton(15, 30), nullptr);      // bottom edge excluded
    EXPECT_FALSE(buttons[0].HasCallback());
    EXPECT_EQ(buttons[0].Invoke(0, 0, 1), 0);
    EXPECT_EQ(buttons[1].Invoke(0, 0, 3), 7);
    EXPECT_EQ(calls, 3);

    screen.UpdateAll();
    uint32_t p = 0;
    screen.GetScreen().GetPixel(&p, 15, 15);
    EXPECT_EQ(p & 0xFFFFFFu, 0x00FF00u);

    // A floating picture over the saved screen; drawn again clear, the saved pixels come back.
    CImage32 picture(6, 6);
    picture.Fill(0xFFFF0000u);
    screen.GetDirtyRegions().Clear();
    uint32_t under = 0;
    screen.GetScreen().GetPixel(&under, 52, 52);
    screen.DrawFloatingImage(50, 50, picture);
    screen.GetScreen().GetPixel(&p, 52, 52);
    EXPECT_EQ(p & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(screen.GetDirtyRegions().GetBounds(), TRect(50, 50, 6, 6));
    CImage32 clear(6, 6);
    clear.Fill(0);
    screen.DrawFloatingImage(50, 50, clear);
    screen.GetScreen().GetPixel(&p, 52, 52);
    EXPECT_EQ(p, under);
}

// The window bounds of a canvas rectangle cover where its corners show, at any zoom, angle and mirror (to the
// pixel centre: the turned form truncates its half side).
TEST_F(ScreenViewTest, WindowBoundsCoverTheRectangle)
{
    Canvas(129, 129, 300, 200);
    struct Case {
        double zoom, degrees;
        bool mirror;
        TRect r;
    } cases[] = {
        {1.0, 0, false, TRect(10, 20, 5, 5)},  {3.0, 0, false, TRect(0, 0, 129, 1)},
        {0.3, 0, false, TRect(120, 118, 9, 11)}, {1.5, 30, false, TRect(10, 20, 40, 3)},
        {1.0, 90, true, TRect(1, 2, 3, 100)},  {0.5, 200, true, TRect(64, 64, 1, 1)},
    };
    for (const Case& c : cases) {
        CViewTransform& t = screen.GetTransform();
        t.SetZoom(c.zoom);
        t.SetAngle(c.degrees * kPi / 180.0);
        t.SetMirror(c.mirror);
        t.SetPan(3.0, -4.0);
        const TPyramidLevel pl = t.GetPyramidLevel();
        screen.SetRenderScales(pl.scale, pl.residual, c.zoom);
        TRect b;
        screen.CanvasRectToWindowBounds(c.r.x, c.r.y, c.r.w, c.r.h, b);
        for (int corner = 0; corner < 4; ++corner) {
            double wx = 0, wy = 0;
            screen.CanvasToWindow(c.r.x + (corner & 1 ? c.r.w : 0), c.r.y + (corner & 2 ? c.r.h : 0), wx, wy);
            EXPECT_GE(wx, b.x - 0.5) << c.zoom << " " << c.degrees << " corner " << corner;
            EXPECT_LE(wx, b.Right() + 0.5) << c.zoom << " " << c.degrees << " corner " << corner;
            EXPECT_GE(wy, b.y - 0.5) << c.zoom << " " << c.degrees << " corner " << corner;
            EXPECT_LE(wy, b.Bottom() + 0.5) << c.zoom << " " << c.degrees << " corner " << corner;
        }
    }
    // The plain case by the formula: centre (98, 58) at 100 %.
    screen.GetTransform().SetAngle(0);
    screen.GetTransform().SetMirror(false);
    screen.GetTransform().SetZoom(1.0);
    screen.GetTransform().SetPan(0, 0);
    screen.SetRenderScales(1.0, 1.0, 1.0);
    TRect b;
    screen.CanvasRectToWindowBounds(10, 20, 5, 5, b);
    EXPECT_EQ(b, TRect(95, 55, 7, 7));
}

TEST_F(ScreenViewTest, SnapToMultiplesOf45OnScreen)
{
    struct Case {
        double px, py, ex, ey;
    } cases[] = {
        {10, 0.5, std::hypot(10, 0.5), 0},       // 2.9 degrees: onto the axis
        {10, 3, 10, 3},                          // 16.7 degrees: left alone
        {-10, 0.3, -std::hypot(10, 0.3), 0},     // near 180
        {0.2, -7, 0, -std::hypot(0.2, 7)},       // near -90
        {0, 0, 0, 0},                            // no length
    };
    for (const Case& c : cases) {
        double x = c.px, y = c.py;
        CScreenView::SnapAngleTo45(0, 0, x, y);
        EXPECT_NEAR(x, c.ex, 1e-9) << c.px << "," << c.py;
        EXPECT_NEAR(y, c.ey, 1e-9) << c.px << "," << c.py;
    }
    // In a turned, mirrored view the snapped line is horizontal on screen, not on the canvas.
    Canvas(129, 129, 300, 200);
    screen.GetTransform().SetAngle(30.0 * kPi / 180.0);
    screen.GetTransform().SetMirror(true);
    double sx = 40, sy = 50, wsx = 0, wsy = 0;
    screen.CanvasToWindow(sx, sy, wsx, wsy);
    double ex = 0, ey = 0;
    screen.WindowToCanvas(wsx + 30, wsy + 1.0, ex, ey);
    screen.SnapLineToAngles(sx, sy, ex, ey);
    double wex = 0, wey = 0;
    screen.CanvasToWindow(ex, ey, wex, wey);
    EXPECT_NEAR(wey, wsy, 1e-9);
    EXPECT_NEAR(wex - wsx, std::hypot(30.0, 1.0), 1e-9);
    int ix = int(ex) + 3, iy = int(ey);
    screen.SnapLineUnlessFlag(true, 40, 50, ix, iy);  // the flag keeps the end
    EXPECT_EQ(ix, int(ex) + 3);
}

// A filter dialog's view of the selection: the level of the zoom, the layer's offset and the visible canvas
// in level pixels.
TEST_F(ScreenViewTest, SelectionOutlineInfo)
{
    Canvas(300, 200, 100, 80);
    Layer(0)->SetOffset(16, -8);
    screen.GetTransform().SetZoom(0.4);  // level 1, scale 0.5
    TRect visible;
    screen.GetVisibleCanvasRect(visible);
    TFilterArea info;
    info.Init();
    info.mask = reinterpret_cast<const koru::CImageTile8*>(&info);
    screen.GetSelectionOutlineInfo(Layer(0), info);
    EXPECT_EQ(info.mask, nullptr);  // no selection mask
    EXPECT_EQ(info.offsetX, 8);
    EXPECT_EQ(info.offsetY, -4);
    EXPECT_EQ(info.bounds, TRect(int((visible.x - 16) * 0.5), int((visible.y + 8) * 0.5),
                                 int((visible.w + 128) * 0.5), int((visible.h + 128) * 0.5)));
    CFilterPreview& preview = screen.GetFilterPreview();
    EXPECT_EQ(preview.GetScale(), 0.5);
    Layer(0)->GetOrCreateMask(0)->SetOffset(-6, 10);
    TRect r;
    int ox = 0, oy = 0;
    preview.GetLevelRect(r, Layer(0), CFilterPreview::kOffsetMask);
    preview.GetOffsets(ox, oy);
    EXPECT_EQ(ox, -3);
    EXPECT_EQ(oy, 5);
    preview.GetLevelRect(r, Layer(0), CFilterPreview::kOffsetLayer);
    preview.GetOffsets(ox, oy);
    EXPECT_EQ(ox, 8);
    preview.CaptureCurrentLayer(32);
    EXPECT_TRUE(preview.IsActive());
    ASSERT_EQ(preview.GetCount(), 1);
    EXPECT_TRUE(preview.EntryAt(0)->image32);
}

// The marching ants reach the overlay image as white and black dashes along the selection's edges in
// highlight modes 1 and 3 (or when forced), never over the rulers' bands.
TEST_F(ScreenViewTest, SelectionOutlineDashesAndRulerClip)
{
    CViewOptions& options = *doc.GetViewOptions();
    Canvas(300, 200, 200, 160);
    const TPointD corner = screen.WindowToCanvas(TPointD(10, 10));
    FillSelection(TRect(int(std::ceil(corner.x)), int(std::ceil(corner.y)), 150, 120), 255);
    doc.GetCurrentSelection()->RebuildPyramid();
    const int band = ScaleByDpiCeil(20);
    struct Case {
        int mode;
        bool force, rulers, drawn;
    } cases[] = {
        {1, false, false, true}, {3, false, true, true}, {2, false, false, false}, {2, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << c.force << c.rulers);
        options.selectionDisplayMode = c.mode;
        options.rulersShown = c.rulers;
        screen.UpdateAll();
        EXPECT_EQ(screen.DrawSelectionOutline(3, 0, 0, c.force), c.drawn);
        int inBand = 0, outside = 0;
        const CImage32& overlay = *screen.GetOverlayImage();
        for (int y = 0; y < overlay.Height(); ++y)
            for (int x = 0; x < overlay.Width(); ++x) {
                const uint32_t p = *overlay.PixelAddress(x, y);
                if (p != 0xFFFFFFFFu && p != 0xFF000000u)
                    continue;
                (x < band || y < band ? inBand : outside)++;
            }
        EXPECT_EQ(outside > 200, c.drawn);
        EXPECT_EQ(inBand > 0, c.drawn && !c.rulers);
    }
    options.rulersShown = false;
    options.selectionDisplayMode = 1;
}

// The overlay renderer's call points: what each render asks of it, and its pixels on the screen.
class CRecordingOverlays : public CViewOverlayHook {
public:
    int rulersResized = 0, rulersDrawn = 0, workDrawn = 0, windowDrawn = 0, rulersCopied = 0, toolDrawn = 0;
    TRect lastClip, lastWindow;
    void ResizeRulers(CScreenView&, int, int) override { ++rulersResized; }
    void DrawRulers(CScreenView&) override { ++rulersDrawn; }
    void DrawWorkOverlays(CScreenView&, CImage32& work, const TRect& clip) override
    {
        ++workDrawn;
        lastClip = clip;
        EXPECT_EQ(TRect::Intersected(clip, TRect(0, 0, work.Width(), work.Height())), clip);
    }
    void DrawWindowOverlays(CScreenView&, CImage32& overlay, const TRect& rect, const TRenderRequest&) override
    {
        ++windowDrawn;
        lastWindow = rect;
        overlay.SetPixel(5, 5, 0xFF0000FFu);
    }
    void CopyRulers(CScreenView&, CImage32& screen, const TRect&) override
    {
        ++rulersCopied;
        screen.SetPixel(0, 0, 0xFFFFFF00u);
    }
    void DrawToolOverlayOnScreen(CScreenView&, CImage32& screen) override
    {
        ++toolDrawn;
        screen.SetPixel(1, 1, 0xFF00FFFFu);
    }
};

TEST_F(ScreenViewTest, OverlayCallPoints)
{
    auto owned = std::make_unique<CRecordingOverlays>();
    CRecordingOverlays& hook = *owned;
    screen.SetOverlayHook(std::move(owned));
    CViewOptions& options = *doc.GetViewOptions();
    options.rulersShown = options.liveDragPreview = true;
    Canvas(129, 129, 200, 160);
    EXPECT_EQ(hook.rulersResized, 1);
    hook = CRecordingOverlays();

    screen.UpdateAll();
    EXPECT_EQ(hook.rulersDrawn, 1);
    EXPECT_EQ(hook.workDrawn, 1);
    EXPECT_EQ(hook.lastClip, TRect(screen.GetWorkOriginX(), screen.GetWorkOriginY(), 129, 129));
    EXPECT_EQ(hook.windowDrawn, 1);
    EXPECT_EQ(hook.lastWindow, TRect(0, 0, 200, 160));
    EXPECT_EQ(hook.rulersCopied, 1);
    uint32_t p = 0;
    screen.GetScreen().GetPixel(&p, 5, 5);
    EXPECT_EQ(p & 0xFFFFFFu, 0x0000FFu);
    screen.GetScreen().GetPixel(&p, 0, 0);
    EXPECT_EQ(p & 0xFFFFFFu, 0xFFFF00u);

    // A partial render: the window overlays of its window bounds only, no rulers.
    screen.UpdateRect(TRect(10, 10, 4, 4));
    EXPECT_EQ(hook.rulersDrawn, 1);
    EXPECT_EQ(hook.workDrawn, 2);
    TRect bounds;
    screen.CanvasRectToWindowBounds(10, 10, 4, 4, bounds);
    EXPECT_EQ(hook.lastWindow, bounds);

    // Quick: no work-image overlays. Hidden overlays, or the flag off: no window overlays. Live preview off:
    // no ruler copy.
    screen.Update(TRenderRequest::Quick());
    EXPECT_EQ(hook.workDrawn, 2);
    options.hideOverlays = true;
    options.liveDragPreview = false;
    screen.UpdateAll();
    EXPECT_EQ(hook.windowDrawn, 3);
    EXPECT_EQ(hook.rulersCopied, 3);
    options.hideOverlays = false;
    options.liveDragPreview = true;

    // Hover feedback straight onto a copy of the rotated image.
    screen.GetDirtyRegions().Clear();
    screen.ShowToolOverlay();
    EXPECT_EQ(hook.toolDrawn, 1);
    screen.GetScreen().GetPixel(&p, 1, 1);
    EXPECT_EQ(p & 0xFFFFFFu, 0x00FFFFu);
    screen.GetScreen().GetPixel(&p, 5, 5);
    EXPECT_NE(p & 0xFFFFFFu, 0x0000FFu);  // the overlay image is not shown
    EXPECT_EQ(screen.GetDirtyRegions().GetBounds(), TRect(0, 0, 200, 160));
}

// Bad geometry renders nothing wrong: an empty viewport, a one-pixel canvas, the zoom limits and beyond.
TEST_F(ScreenViewTest, DegenerateGeometry)
{
    struct Case {
        int canvasW, canvasH, viewW, viewH;
        double zoom, degrees;
    } cases[] = {
        {129, 129, 0, 0, 1.0, 0},    {129, 129, 0, 50, 2.0, 30}, {1, 1, 64, 48, 1.0, 0},
        {1, 1, 64, 48, 64.0, 45},    {1, 1, 64, 48, 0.015625, 0}, {300, 200, 1, 1, 64.0, 30},
        {300, 200, 64, 48, 1e-9, 0}, {300, 200, 64, 48, 1e9, 90}, {1, 1, 1, 1, 3.0, 180},
    };
    for (const Case& c : cases) {
        Canvas(c.canvasW, c.canvasH, c.viewW, c.viewH);
        screen.GetTransform().SetZoom(c.zoom);
        screen.GetTransform().SetAngle(c.degrees * kPi / 180.0);
        screen.InvalidateAndUpdateAll();
        screen.UpdateRect(TRect(0, 0, 1, 1));
        EXPECT_EQ(screen.GetScreen().Width(), c.viewW);
        EXPECT_EQ(screen.GetScreen().Height(), c.viewH);
        EXPECT_TRUE(std::isfinite(screen.GetResidualScale()));
        EXPECT_GT(screen.GetResidualScale(), 0.0);
    }
    // A one-pixel canvas at 64 x shows its pixel at the viewport centre.
    Canvas(1, 1, 64, 48);
    doc.SetCheckerBg(false);
    screen.GetTransform().SetZoom(64.0);
    screen.InvalidateAndUpdateAll();
    uint32_t shown = 0, stored = 0;
    screen.GetScreen().GetPixel(&shown, 32, 24);
    Layer(0)->GetTiles32().GetPixel(&stored, 0, 0);
    EXPECT_EQ(shown & 0xFFFFFFu, stored & 0xFFFFFFu);
}

// The UI thread reads the screen under its mutex and drains the dirty list while another thread renders.
TEST_F(ScreenViewTest, ScreenReadWhileRendering)
{
    Canvas(129, 129, 160, 120);
    std::atomic<bool> done{false};
    std::thread painter([&] {
        std::vector<TDirtyRegion> taken;
        uint64_t sum = 0;
        while (!done.load()) {
            screen.GetDirtyRegions().TakeAll(taken);
            std::lock_guard<std::mutex> lock(screen.GetScreenMutex());
            const koru::CImage32& s = screen.GetScreen();
            for (int y = 0; y < s.Height(); y += 7)
                sum += *s.PixelAddress(y % s.Width(), y);
        }
        EXPECT_NE(sum, 1u);
    });
    for (int i = 0; i < 40; ++i) {
        FillPattern(*Layer(0), i, TRect(i, i, 20, 20));
        screen.UpdateLayerRect(Layer(0), TRect(i, i, 20, 20));
    }
    done = true;
    painter.join();
}

}  // namespace
