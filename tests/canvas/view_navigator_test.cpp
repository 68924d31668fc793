// The view navigation commands: zoom about a point or the centre, fit, rotate, mirror, and which update each
// asks the view for.

#include <gtest/gtest.h>
#include "core/util/numeric.h"

#include <cmath>
#include <vector>

#include "canvas/base/view_options.h"
#include "canvas/screen_view.h"
#include "canvas_fixture.h"
#include "core/util/display_scale.h"

namespace {


// Records the updates the commands ask for instead of rendering.
class CUpdateRecordingView : public CScreenView {
public:
    using CScreenView::CScreenView;
    // Requests are kept in call order, so a test can check how many updates a command asked for
    // and which flags each one carried.
    std::vector<TRenderRequest> updates;
    void Update(const TRenderRequest& request) override { updates.push_back(request); }
};

// The two references point into screen, so screen must stay declared above them: members are
// initialised in declaration order.
struct ViewNavigatorTest : CanvasFixture {
    CUpdateRecordingView screen{&doc};
    CViewNavigator& nav = screen.GetNavigator();
    CViewTransform& t = screen.GetTransform();

    void SetUp() override
    {
        CanvasFixture::SetUp();
        // A display scale of 1 with hidden rulers lets the tests state positions in plain window
        // pixels; the fit test turns the rulers on again for one case.
        SetDisplayScale(1.0);
        doc.GetViewOptions()->rulersShown = false;
        doc.GetViewOptions()->zoomAtViewCenter = false;
    }
    // Builds a one-layer document of w by h and sizes the view to vw by vh. The record is cleared
    // last, so updates from the set-up are not counted against the command under test.
    void Canvas(int w, int h, int vw, int vh)
    {
        Build({{kLayer32bpp}}, 0, w, h);
        screen.Resize(vw, vh);
        screen.updates.clear();
    }
    TPointD CanvasAt(double wx, double wy) const { return screen.WindowToCanvas(TPointD(wx, wy)); }
};

TEST_F(ViewNavigatorTest, ZoomCentreWalksTheSteps)
{
    Canvas(300, 200, 200, 100);
    // The zoom starts at 1.0, so the first step is already 1.5.
    const double expected[] = {1.5, 2, 3, 4, 6, 8};
    for (double z : expected) {
        nav.ZoomInCentre();
        EXPECT_DOUBLE_EQ(t.GetZoom(), z);
    }
    for (int i = 0; i < 40; ++i)
        nav.ZoomInCentre();
    EXPECT_EQ(t.GetZoom(), 64.0);
    // 6 + 40 calls give 46 requests: a call still asks for an update once the zoom has stopped at
    // 64.
    EXPECT_EQ(screen.updates.size(), 46u);
    // The view centre stays on its canvas point.
    const TPointD c = CanvasAt(100, 50);
    // The view is 200 x 100, so window (100, 50) is its centre; it still shows (150, 100), the
    // middle of the 300 x 200 canvas.
    EXPECT_NEAR(c.x, 150.0, 1e-9);
    EXPECT_NEAR(c.y, 100.0, 1e-9);
    nav.ZoomOutCentre();
    EXPECT_EQ(t.GetZoom(), 48.0);
}

TEST_F(ViewNavigatorTest, ZoomAtPointKeepsItOrClampsToTheBorder)
{
    Canvas(300, 200, 400, 300);
    // Inside the canvas: the canvas point under the pointer stays under it.
    const TPointD before = CanvasAt(230, 170);
    // At zoom 1 the canvas is centred, with its corner at window (50, 50), so the pointer is over
    // canvas (180, 120), inside the borders.
    nav.ZoomInAt(230, 170);
    EXPECT_EQ(t.GetZoom(), 1.5);
    TPointD after = CanvasAt(230, 170);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    // Beyond the canvas: the nearest border point comes under the pointer.
    t.SetZoom(1.0);
    // Zoom and pan are reset through the transform because the zoom above moved the pan to hold
    // its point.
    t.SetPan(0, 0);
    nav.ZoomInAt(5, 290);  // canvas (-45, 240)
    after = CanvasAt(5, 290);
    // Each coordinate is clamped separately: x from -45 to 0, y from 240 to the canvas height 200.
    EXPECT_NEAR(after.x, 0.0, 1e-9);
    EXPECT_NEAR(after.y, 200.0, 1e-9);
    nav.ZoomOutAt(5, 290);
    EXPECT_EQ(t.GetZoom(), 1.0);
    // The zoom-at-centre option keeps the view centre whatever the point.
    doc.GetViewOptions()->zoomAtViewCenter = true;
    const TPointD centre = CanvasAt(200, 150);
    // The pointer is far from the centre, so following it would shift the centre's canvas point.
    nav.ZoomInAt(10, 10);
    after = CanvasAt(200, 150);
    EXPECT_NEAR(after.x, centre.x, 1e-9);
    EXPECT_NEAR(after.y, centre.y, 1e-9);
}

TEST_F(ViewNavigatorTest, ZoomToKeepCentreClampsNotRounds)
{
    Canvas(300, 200, 200, 100);
    // 2.5 lies between the steps 2 and 3 and is taken exactly; the upper limit of 64 still
    // applies.
    nav.ZoomToKeepCentre(2.5);
    EXPECT_EQ(t.GetZoom(), 2.5);
    nav.ZoomToKeepCentre(1000.0);
    EXPECT_EQ(t.GetZoom(), 64.0);
    // NaN must not reach the transform, where it would spoil each later coordinate conversion.
    nav.ZoomToKeepCentre(std::nan(""));
    EXPECT_EQ(t.GetZoom(), 64.0);
}

// The expected zoom is 0.99 times the smaller of width and height ratios. In the first case
// 1000/3000 = 0.333 beats 800/2000 = 0.4, giving 0.33. Rulers take 20 pixels from the viewport,
// and the pan of 10 is half of that, which centres the canvas in what remains. Turned, the height
// decides: 800/3001 = 0.2666, giving about 0.2639.
TEST_F(ViewNavigatorTest, FitToWindow)
{
    struct Case {
        int w, h, vw, vh;
        double degrees;
        bool rulers;
        double zoom, panX, panY;
    } cases[] = {
        {3000, 2000, 1000, 800, 0, false, 0.99 * 1000.0 / 3000.0, 0, 0},
        {3000, 2000, 1000, 800, 0, true, 0.99 * 980.0 / 3000.0, 10, 10},  // d = 20 beside the rulers
        // Turned by 90 degrees the box is 2001 x 3001.
        {3000, 2000, 1000, 800, 90, false, 0.99 * std::min(1000.0 / 2001.0, 800.0 / 3001.0), 0, 0},
    };
    for (const Case& c : cases) {
        Canvas(c.w, c.h, c.vw, c.vh);
        doc.GetViewOptions()->rulersShown = c.rulers;
        t.SetAngle(c.degrees * kTwoPi / 360.0);
        // An arbitrary pan shows that fitting replaces the old pan and does not add to it.
        t.SetPan(33, 44);
        nav.FitToWindow();
        EXPECT_NEAR(t.GetZoom(), c.zoom, 1e-12) << c.degrees << c.rulers;
        EXPECT_EQ(t.GetPanX(), c.panX);
        EXPECT_EQ(t.GetPanY(), c.panY);
        // Fitting only changes the transform; the caller has to ask for the redraw.
        EXPECT_TRUE(screen.updates.empty());
    }
    // Too small a viewport changes nothing.
    Canvas(3000, 2000, 9, 800);
    // Fitting to a width of 9 would give about 0.003, so an unchanged 2.0 shows that the call did
    // nothing.
    t.SetZoom(2.0);
    nav.FitToWindow();
    EXPECT_EQ(t.GetZoom(), 2.0);
}

TEST_F(ViewNavigatorTest, RotationAndMirror)
{
    Canvas(300, 200, 200, 100);
    // Angles are wrapped into one turn: -0.5 becomes about 5.783 and 7.0 about 0.717.
    nav.SetRotation(-0.5, false);
    EXPECT_NEAR(t.GetAngle(), kTwoPi - 0.5, 1e-12);
    nav.SetRotation(7.0, false);
    EXPECT_NEAR(t.GetAngle(), 7.0 - kTwoPi, 1e-12);

    // From 0 at full quality, then a drag with the rotating request, then full again.
    nav.ResetRotation();
    // Dropping earlier requests makes index 0 below belong to the first turn away from angle 0.
    screen.updates.clear();
    nav.SetRotation(0.3, false);
    nav.SetRotation(0.4, false);
    nav.SetRotation(0.5, true);
    ASSERT_EQ(screen.updates.size(), 3u);
    EXPECT_FALSE(screen.updates[0].quick);
    EXPECT_TRUE(screen.updates[1].quick);
    EXPECT_TRUE(screen.updates[1].noSmoothing);
    EXPECT_FALSE(screen.updates[2].quick);

    nav.ToggleMirror();
    EXPECT_TRUE(t.IsMirroredX());
    nav.ToggleMirror();
    EXPECT_FALSE(t.IsMirroredX());
    // This leaves the view mirrored and still turned by 0.5, so the reset has both states to undo.
    nav.ToggleMirror();
    nav.ResetRotation();
    EXPECT_EQ(t.GetAngle(), 0.0);
    EXPECT_FALSE(t.IsMirroredX());
    // NaN leaves the angle at 0 even with the flag that ends a drag.
    nav.SetRotation(std::nan(""), true);
    EXPECT_EQ(t.GetAngle(), 0.0);
}

TEST_F(ViewNavigatorTest, HandDragAndViewport)
{
    Canvas(300, 200, 200, 100);
    screen.updates.clear();
    // The canvas point (30, 40) is brought under window position (10, 20), with one quick request
    // for the move.
    nav.PlaceCanvasPointQuick(30.0, 40.0, 10, 20);
    const TPointD p = CanvasAt(10, 20);
    EXPECT_NEAR(p.x, 30.0, 1e-9);
    EXPECT_NEAR(p.y, 40.0, 1e-9);
    ASSERT_EQ(screen.updates.size(), 1u);
    EXPECT_TRUE(screen.updates[0].quick);

    // The arguments are a canvas point. It goes to the view's centre, which in a 200 x 100 view
    // happens to be window (100, 50) too.
    nav.CenterOnAndUpdate(100, 50);
    const TPointD c = CanvasAt(100, 50);
    EXPECT_NEAR(c.x, 100.0, 1e-9);
    EXPECT_NEAR(c.y, 50.0, 1e-9);

    nav.ResizeViewport(320, 240);
    EXPECT_EQ(screen.GetViewWidth(), 320);
    // The screen image must follow the viewport size, not just the stored width.
    EXPECT_EQ(screen.GetScreen().Width(), 320);
    // One request came from the quick move, so centring and resizing together add exactly one.
    EXPECT_EQ(screen.updates.size(), 2u);
}

}  // namespace
