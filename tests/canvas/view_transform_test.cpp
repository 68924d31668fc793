// The view transform: zoom steps, angle normalisation, pyramid levels, the window and canvas conversions,
// placing a point, the visible rectangle and the scroll-bar mapping.

#include <gtest/gtest.h>
#include "core/util/numeric.h"

#include <cmath>

#include "canvas/base/view_transform.h"
#include "canvas_fixture.h"

namespace {


// Records what the view sends to a scroll bar. Values are stored as given, with no clamping to the
// range, so a check sees the very numbers the view worked out. sets counts SetValue calls only; a
// test that writes value directly plays the user moving the bar and leaves the count alone.
struct TFakeScrollBar : CScrollBar {
    int minimum = 0, maximum = 0, page = 0, value = 0, sets = 0;
    int GetMaximum() const override { return maximum; }
    int GetValue() const override { return value; }
    void SetRange(int lo, int hi) override
    {
        minimum = lo;
        maximum = hi;
    }
    void SetPageStep(int step) override { page = step; }
    void SetValue(int v) override
    {
        value = v;
        ++sets;
    }
};

// A 1000 x 600 canvas in an 800 x 400 viewport.
struct ViewTransformTest : CanvasFixture {
    void SetUp() override
    {
        // Even sizes put the canvas centre at (500, 300) and the viewport centre at (400, 200),
        // whole numbers, so the tests at zoom 1 without rotation can compare doubles exactly.
        doc.Reset(1000, 600);
        view.SetViewportSize(800, 400);
    }
    CViewTransform& T() { return view.GetTransform(); }
};

}  // namespace

TEST_F(ViewTransformTest, ZoomSteps)
{
    struct Case {
        double from;
        double in, out;
    };
    // A start between two steps goes to the nearest step on the side asked for: 0.7 goes in to 1.0
    // and out to 0.665. A start on a step moves to its neighbour, so 0.665 goes out to 0.5. At 64
    // and 0.015625 there is no further step and the zoom stays.
    const Case cases[] = {
        {64.0, 64.0, 48.0},
        {0.015625, 0.02078125, 0.015625},
        {0.7, 1.0, 0.665},
        {0.665, 1.0, 0.5},
        {1.0, 1.5, 0.665},
        {5.0, 6.0, 4.0},
    };
    for (const Case& c : cases) {
        T().SetZoom(c.from);
        T().ZoomIn();
        EXPECT_EQ(T().GetZoom(), c.in) << c.from;
        // ZoomIn has moved the zoom, so the start is set again before the other direction.
        T().SetZoom(c.from);
        T().ZoomOut();
        EXPECT_EQ(T().GetZoom(), c.out) << c.from;
    }
    T().SetZoom(100);
    EXPECT_EQ(T().GetZoom(), 64.0);
    T().SetZoom(0.001);
    EXPECT_EQ(T().GetZoom(), 0.015625);
    // NaN compares false with both limits, so a plain clamp could let it through. The zoom must
    // end at 0.015625, which is both the lower limit and the value in force before the call.
    T().SetZoom(NAN);
    EXPECT_EQ(T().GetZoom(), 0.015625);
    // Without an owner the default steps serve.
    CViewTransform alone;
    alone.SetZoom(0.9);
    alone.ZoomOut();
    EXPECT_EQ(alone.GetZoom(), 0.665);
}

TEST_F(ViewTransformTest, SetAngleAndPyramidLevels)
{
    const double twoPi = CViewTransform::kTwoPi;
    // Whole turns are added or taken away, but a full turn is kept as twoPi, and -twoPi becomes
    // twoPi, not 0. 20.0 loses three turns, about 18.85, and ends near 1.15.
    const double angles[][2] = {
        {-kPi / 2, 3 * kPi / 2}, {twoPi, twoPi}, {7.0, 7.0 - twoPi}, {-1.0, twoPi - 1.0}, {-twoPi, twoPi},
        {0.5, 0.5}, {20.0, 20.0 - 3 * twoPi},
    };
    for (const auto& a : angles) {
        T().SetAngle(a[0]);
        EXPECT_NEAR(T().GetAngle(), a[1], 1e-12) << a[0];
    }
    T().SetAngle(0.3);
    // Rotate normalises its sum as SetAngle does: 0.3 - 0.5 is -0.2, which becomes twoPi - 0.2.
    T().Rotate(-0.5);
    EXPECT_NEAR(T().GetAngle(), twoPi - 0.2, 1e-12);

    struct Level {
        double zoom;
        int level;
        double scale, residual;
    };
    // The scale is 1 / 2^level and the residual is zoom / scale, so their product is the zoom
    // again: 0.3325 takes level 1 and leaves 0.3325 / 0.5 = 0.665. A zoom of exactly 0.5 already
    // belongs to level 1 with residual 1, while 0.6 and zooms above 1 stay at level 0.
    const Level levels[] = {
        {0.6, 0, 1.0, 0.6}, {0.5, 1, 0.5, 1.0}, {0.3325, 1, 0.5, 0.665}, {0.015625, 6, 0.015625, 1.0},
        {2.0, 0, 1.0, 2.0},
    };
    for (const Level& l : levels) {
        T().SetZoom(l.zoom);
        const TPyramidLevel p = T().GetPyramidLevel();
        EXPECT_EQ(p.level, l.level) << l.zoom;
        EXPECT_EQ(p.scale, l.scale) << l.zoom;
        EXPECT_DOUBLE_EQ(p.residual, l.residual) << l.zoom;
    }
}

TEST_F(ViewTransformTest, FlatConversions)
{
    double x = 0, y = 0;
    view.CanvasToWindow(500, 300, x, y);
    EXPECT_EQ(x, 400.0);
    EXPECT_EQ(y, 200.0);
    // The window corner lies 400 left of and 200 above the viewport centre, so at zoom 1 it shows
    // canvas point (500 - 400, 300 - 200).
    view.WindowToCanvas(0, 0, x, y);
    EXPECT_EQ(x, 100.0);
    EXPECT_EQ(y, 100.0);
    view.GetViewCenterOnCanvas(x, y);
    EXPECT_EQ(x, 500.0);
    EXPECT_EQ(y, 300.0);
    view.CenterOn(300, 200);
    view.CanvasToWindow(300, 200, x, y);
    EXPECT_EQ(x, 400.0);
    EXPECT_EQ(y, 200.0);
    // The qualified name calls CCanvasView's own version even if the view's class overrides it. It
    // takes back the pan that CenterOn left.
    view.CCanvasView::CenterCanvas();
    EXPECT_EQ(T().GetPanX(), 0.0);
    EXPECT_EQ(T().GetPanY(), 0.0);
}

TEST_F(ViewTransformTest, ConversionsRoundTripAtEveryAngleMirroredOrNot)
{
    const double angles[] = {0.0, 0.25, kPi / 2, 2.0, kPi, 4.5, CViewTransform::kTwoPi};
    const double zooms[] = {0.0415625, 1.0, 3.0};
    const double points[][2] = {{0, 0}, {123.25, -40.5}, {999, 599}, {-500, 2000}};
    for (bool mirror : {false, true}) {
        for (double a : angles) {
            for (double z : zooms) {
                T().SetMirror(mirror);
                T().SetAngle(a);
                T().SetZoom(z);
                // The PlaceCanvasPoint call at the end of a pass moves the view, so the pan has to
                // be set afresh here.
                T().SetPan(37.5, -12.25);
                for (const auto& p : points) {
                    double wx = 0, wy = 0, cx = 0, cy = 0;
                    view.CanvasToWindow(p[0], p[1], wx, wy);
                    view.WindowToCanvas(wx, wy, cx, cy);
                    EXPECT_NEAR(cx, p[0], 1e-9) << a << " " << mirror << " " << z;
                    EXPECT_NEAR(cy, p[1], 1e-9) << a << " " << mirror << " " << z;
                    // The same number pairs now serve as window points, which checks the inverse
                    // in the other order.
                    view.WindowToCanvas(p[0], p[1], cx, cy);
                    view.CanvasToWindow(cx, cy, wx, wy);
                    EXPECT_NEAR(wx, p[0], 1e-9) << a << " " << mirror << " " << z;
                    EXPECT_NEAR(wy, p[1], 1e-9) << a << " " << mirror << " " << z;
                }
                // PlaceCanvasPoint puts the canvas point under the window point.
                view.PlaceCanvasPoint(250.5, 100.25, 600, 50);
                double wx = 0, wy = 0;
                view.CanvasToWindow(250.5, 100.25, wx, wy);
                EXPECT_NEAR(wx, 600.0, 1e-9) << a << " " << mirror;
                EXPECT_NEAR(wy, 50.0, 1e-9) << a << " " << mirror;
            }
        }
    }
}

TEST_F(ViewTransformTest, MirrorIsSymmetricAboutTheViewCentre)
{
    T().SetMirror(true);
    T().SetPan(20, 0);
    double cx = 0, cy = 0, lx = 0, rx = 0, y = 0;
    view.GetViewCenterOnCanvas(cx, cy);
    // Two window points 75 pixels either side of the centre column 400 must average to the view
    // centre on the canvas. The sum checks the centre; the order of lx and rx checks the flip.
    view.WindowToCanvas(400 + 75, 120, lx, y);
    view.WindowToCanvas(400 - 75, 120, rx, y);
    EXPECT_NEAR(lx + rx, 2 * cx, 1e-9);
    EXPECT_LT(lx, rx);  // mirrored: right on screen is left on the canvas
}

TEST_F(ViewTransformTest, PanOperations)
{
    T().SetAngle(kPi / 2);
    // A step of (10, 0) turned by a quarter is (0, 10). The return value is the new vertical pan,
    // and the tolerance allows for cos(kPi / 2) not being exactly 0.
    const double newY = T().PanByRotated(10, 0);
    EXPECT_NEAR(T().GetPanX(), 0.0, 1e-12);
    EXPECT_NEAR(newY, 10.0, 1e-12);
    T().SetPan(10.7, -3.6);
    T().SetZoom(2.0);
    T().RoundPanIfZoomedOut();
    EXPECT_EQ(T().GetPanX(), 10.7);
    T().SetZoom(0.5);
    // Fractions are cut toward zero, not rounded: 10.7 gives 10 and -3.6 gives -3. At zoom 2
    // above, the pan kept its fraction.
    T().RoundPanIfZoomedOut();
    EXPECT_EQ(T().GetPanX(), 10.0);
    EXPECT_EQ(T().GetPanY(), -3.0);

    double w = 0, h = 0;
    // At zoom 0.5 the 100 x 60 extent measures 50 x 30. The offset -10 takes 10 off the width,
    // while the positive offset 4 leaves the height alone.
    T().ScaledExtent(-10, 4, 100, 60, w, h);
    EXPECT_EQ(w, 40.0);
    EXPECT_EQ(h, 30.0);

    CViewTransform copy;
    T().SetMirror(true);
    copy.CopyFrom(T());
    EXPECT_EQ(copy.GetZoom(), 0.5);
    EXPECT_TRUE(copy.IsMirroredX());
    EXPECT_EQ(copy.GetAngle(), T().GetAngle());
}

TEST_F(ViewTransformTest, VisibleCanvasRect)
{
    TRect r;
    view.GetVisibleCanvasRect(r);
    EXPECT_EQ(r, TRect(100, 100, 800, 400));
    T().SetZoom(0.5);  // the whole canvas fits: clipped at the top and left, cut to the canvas size
    view.GetVisibleCanvasRect(r);
    // At zoom 0.5 the viewport spans 1600 x 800 canvas pixels, from (-300, -100), before the cut.
    EXPECT_EQ(r, TRect(0, 0, 1000, 600));
    T().SetZoom(1.0);
    T().SetAngle(kPi / 2);  // the rotated view's box: 400 x 800 about the same centre
    view.GetVisibleCanvasRect(r);
    // Before the cut the box runs from 300 to 700 across and from -100 to 700 down.
    EXPECT_EQ(r, TRect(300, 0, 400, 600));
}

TEST_F(ViewTransformTest, ScrollBars)
{
    TFakeScrollBar h, v;
    view.UpdateScrollBars();  // no bars: nothing happens
    view.SetScrollBars(&h, &v);
    view.UpdateScrollBars();
    // The range is the canvas plus one viewport on each side, so h reaches 2600 and its middle,
    // 1300, stands for pan 0.
    EXPECT_EQ(h.maximum, 1000 + 2 * 800);
    EXPECT_EQ(h.page, 800);
    EXPECT_EQ(v.maximum, 600 + 2 * 400);
    EXPECT_EQ(h.value, h.maximum / 2);  // centred canvas: the middle of the range
    EXPECT_EQ(v.value, v.maximum / 2);
    const int sets = h.sets;
    view.SyncScrollBars();
    EXPECT_EQ(h.sets, sets);  // unchanged values are not set again

    // The bar moved right: the canvas moves left on screen.
    h.value += 100;
    view.ScrollBarsToPan();
    EXPECT_EQ(T().GetPanX(), -100.0);
    double x = 0, y = 0;
    view.CanvasToWindow(500, 300, x, y);
    EXPECT_EQ(x, 300.0);

    // Pan and bars map back and forth at an angle, mirrored or not.
    for (bool mirror : {false, true}) {
        T().SetMirror(mirror);
        T().SetAngle(0.7);
        T().SetPan(-64, 30);
        // The bars must take the new pan first, because ScrollBarsToPan reads it back from their
        // values.
        view.UpdateScrollBars();
        view.ScrollBarsToPan();
        EXPECT_NEAR(T().GetPanX(), -64.0, 2.5) << mirror;  // whole bar values, an odd range
        EXPECT_NEAR(T().GetPanY(), 30.0, 2.5) << mirror;
    }
}

TEST_F(ViewTransformTest, ZeroSizesDoNotDivide)
{
    // An empty viewport over a one-pixel canvas gives the scroll range and the rectangle nothing
    // to divide by; the results must stay finite.
    view.SetViewportSize(0, 0);
    doc.Reset(1, 1);
    TFakeScrollBar h, v;
    view.SetScrollBars(&h, &v);
    view.UpdateScrollBars();
    view.ScrollBarsToPan();
    TRect r;
    view.GetVisibleCanvasRect(r);
    EXPECT_EQ(r.w, 0);
    double x = 0, y = 0;
    view.WindowToCanvas(0, 0, x, y);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    // A negative size is taken as 0.
    view.SetViewportSize(-5, 10);
    EXPECT_EQ(view.GetViewWidth(), 0);
}
