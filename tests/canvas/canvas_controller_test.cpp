// The canvas controller: which pointers reach the tool, the two-finger gesture, the wheel, the repaints
// of the dirty regions, the painting of the view and the overlays, and the eyedropper after a stroke.

#include <gtest/gtest.h>
#include "core/util/numeric.h"

#include <cmath>
#include <vector>

#include <QImage>
#include <QPainter>

#include "canvas/base/overlay_draw_list.h"
#include "canvas/repaint_target.h"
#include "canvas/screen_view.h"
#include "canvas_controller_fixture.h"
#include "render/compositor.h"

namespace {

// Milliseconds seen by the controller. The tests set this before sending events, so hold-off times
// are exact and no test sleeps.
int64_t g_now = 0;
int64_t TestClock() { return g_now; }


// Stores the rectangle before running the callback, so a callback that adds new dirty regions
// cannot disturb the record of the repaint that triggered it.
struct TRecordingTarget : CRepaintTarget {
    std::vector<QRect> rects;
    std::function<void()> onRepaint;
    void Repaint(const QRect& rect) override
    {
        rects.push_back(rect);
        if (onRepaint)
            onRepaint();
    }
};

// The base SetUp has already built the canvas when the test clock goes in. The base TearDown takes
// the clock out again, so it does not outlive the test.
struct CanvasControllerTest : CanvasControllerFixture {
    void SetUp() override
    {
        CanvasControllerFixture::SetUp();
        g_now = 10000;
        SetClockSourceForTest(TestClock);
    }
};

// One step of a pointer script: press, move or release at time t.
struct TStep {
    // 'P' presses and 'M' moves; RunStep treats other letters as a release.
    char op;
    int64_t t;
    int32_t id;
    // The tables use 0 for a finger, 1 for the native pen, 3 for the mouse's primary button and 5
    // for its right button.
    int32_t source;
    double x = 50, y = 50;
};

// Sets the clock before the call, because the handler must see the time of its own event. Pressure
// is 1.0 even for a release.
int RunStep(CCanvasController& c, const TStep& s)
{
    g_now = s.t;
    switch (s.op) {
    case 'P':
        return c.OnPointerPress(s.x, s.y, 1.0, s.id, s.source);
    case 'M':
        return c.OnPointerMove(s.x, s.y, 1.0, s.id, s.source);
    default:
        return c.OnPointerRelease(s.x, s.y, 1.0, s.id, s.source);
    }
}

}  // namespace

TEST_F(CanvasControllerTest, DebounceAndRefusedPressesNeverReachTheTool)
{
    // One row: the script, the press under test, and the three counters expected right after it.
    struct Case {
        const char* name;
        bool singleTouch;
        std::vector<TStep> before;  // run first
        TStep press;                // then this press is tested
        int activeStrokes;          // after the press
        // Counts presses refused because another pointer is held. A press dropped by the hold-off
        // after a finger or pen is expected to leave it at 0.
        int ignored;
        int touchCount;
    };
    // The hold-off limit is 500 ms and is measured here from a finger that went up at 1000: a
    // mouse press at 1499 is 499 ms later and is dropped, one at 1500 starts a stroke. The
    // hold-off stops mouse presses only, since a finger 200 ms after the pen still paints.
    const Case cases[] = {
        {"mouse 499 ms after a finger", true, {{'P', 1000, 7, 0}, {'R', 1000, 7, 0}}, {'P', 1499, -1, 3}, 0, 0, 0},
        {"mouse 500 ms after a finger", true, {{'P', 1000, 7, 0}, {'R', 1000, 7, 0}}, {'P', 1500, -1, 3}, 1, 0, 1},
        {"right button soon after a pen", false, {{'P', 1000, 2, 1}, {'R', 1100, 2, 1}}, {'P', 1300, -1, 5}, 0, 0, 0},
        {"a finger soon after a pen", true, {{'P', 1000, 2, 1}, {'R', 1100, 2, 1}}, {'P', 1300, 9, 0}, 1, 0, 1},
        {"mouse while a finger is held", false, {{'P', 1000, 7, 0}}, {'P', 2000, -1, 3}, 0, 1, 1},
        {"mouse while the native pen is held", false, {{'P', 1000, 2, 1}}, {'P', 2000, -1, 3}, 1, 0, 1},
        {"finger while the native pen is held", true, {{'P', 1000, 2, 1}}, {'P', 2000, 7, 0}, 1, 0, 1},
        {"finger without single-touch painting", false, {}, {'P', 2000, 7, 0}, 0, 0, 1},
        {"finger with single-touch painting", true, {}, {'P', 2000, 7, 0}, 1, 0, 1},
        {"second finger starts a gesture", false, {{'P', 1000, 7, 0}}, {'P', 1000, 8, 0}, 0, 0, 2},
        {"release of an unknown pointer", true, {{'R', 1000, 42, 0}}, {'P', 1100, -1, 3}, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters must start from zero in each row, hence a new controller. Create runs
        // before the assignment destroys the old one, so the core briefly serves two. The core
        // itself is shared, which is why the single-touch setting is written again for each row.
        canvas = CCanvasController::Create(core.get());
        ASSERT_NE(canvas, nullptr);
        canvas->ResetCanvas(kWidth, kHeight, kLayer32bpp, 350);
        core->SetSingleTouchPaint(c.singleTouch);
        for (const TStep& s : c.before)
            RunStep(*canvas, s);
        RunStep(*canvas, c.press);
        EXPECT_EQ(canvas->GetActiveStrokeCount(), c.activeStrokes);
        EXPECT_EQ(canvas->GetIgnoredPressCount(), c.ignored);
        EXPECT_EQ(canvas->GetTouchCount(), c.touchCount);
        // A refused pointer has no record: its release is harmless.
        EXPECT_EQ(canvas->OnPointerRelease(1, 1, 0, 12345, 3), 0);
        // Lets go of whatever the row left held, newest first. The record is copied because the
        // release shrinks the list it came from; the loop ends only if each release removes its
        // record.
        while (canvas->GetTouchCount() > 0) {
            const TTouchPoint p = canvas->GetTouchPoints().back();
            canvas->OnPointerRelease(p.x, p.y, p.pressure, p.pointerId, p.source);
        }
        EXPECT_EQ(canvas->GetActiveStrokeCount(), 0);
        EXPECT_FALSE(canvas->IsStroking());
    }
    // Deactivation drops held records without tool calls.
    canvas->OnPointerPress(10, 10, 0, 7, 0);
    canvas->OnPointerPress(20, 10, 0, 8, 0);
    // Both fingers are still down and no release follows, so the count can reach zero only through
    // the deactivation.
    canvas->OnWindowDeactivated();
    EXPECT_EQ(canvas->GetTouchCount(), 0);
    EXPECT_FALSE(canvas->IsToolPointerDown());
}

TEST_F(CanvasControllerTest, MouseStrokeDrawsOneStepAndAFingerCancelsItLeavingTheLayer)
{
    // The reference for both halves of the test: the cancelled stroke and the undone stroke must
    // each lead back to this state.
    const TDocState blank = Capture(Doc());
    canvas->OnPointerPress(40, 40, 1.0, -1, 3);
    canvas->OnPointerMove(80, 60, 1.0, -1, 3);
    EXPECT_TRUE(canvas->IsStroking());
    // The button is looked up by pointer id; the mouse is id -1 in these tests.
    EXPECT_EQ(canvas->GetPointerButton(-1), 1);
    // The finger cancels the stroke and is counted; the layer is as it was and nothing is recorded.
    EXPECT_EQ(canvas->OnPointerPress(120, 60, 1.0, 5, 0), 0);
    EXPECT_FALSE(canvas->IsStroking());
    EXPECT_EQ(canvas->GetBrushCancelCount(), 1);
    EXPECT_TRUE(SameDocument(blank, Capture(Doc())));
    // A cancelled stroke must not leave a step behind, or the whole stroke further down would end
    // at position 2 instead of 1.
    EXPECT_EQ(Undo().GetPosition(), 0);
    // Both pointers still have to go up after the cancel; a record left behind would make the next
    // press look like a second pointer.
    canvas->OnPointerRelease(120, 60, 1.0, 5, 0);
    canvas->OnPointerRelease(80, 60, 1.0, -1, 3);
    EXPECT_EQ(canvas->GetTouchCount(), 0);

    // A whole stroke: one step, and its undo restores the blank layer.
    g_now += 1000;
    // The clock has just moved 1000 ms past the finger's release. Without that, this mouse press
    // would fall inside the 500 ms hold-off and no stroke would start.
    canvas->OnPointerPress(40, 40, 1.0, -1, 3);
    canvas->OnPointerMove(80, 60, 1.0, -1, 3);
    canvas->OnPointerRelease(80, 60, 1.0, -1, 3);
    EXPECT_EQ(canvas->GetActiveStrokeCount(), 0);
    EXPECT_EQ(Undo().GetPosition(), 1);
    EXPECT_FALSE(SameDocument(blank, Capture(Doc())));
    canvas->GetToolController()->Undo();
    EXPECT_TRUE(SameDocument(blank, Capture(Doc())));
}

TEST_F(CanvasControllerTest, TwoFingerGestureAppliesOnReleaseAboutTheStartCentroid)
{
    // One two-finger movement and the view transform it should leave. The zoom follows endGap /
    // startGap, so 40 to 80 gives 2 and 80 to 40 gives 0.5.
    struct Case {
        const char* name;
        bool rotate, snap;
        double startGap, endGap;  // horizontal finger distance, centred on (cx, 75)
        double turnDegrees;       // the pair turned by this much
        double shiftX;            // the end centroid moved right by this much
        double zoom;              // expected zoom afterwards
        // The view angle runs against the turn of the fingers: a turn of 30 degrees is stored as
        // 360 - 30 = 330, and one of 2 degrees as 358 unless snapping pulls it to 0.
        double angleDegrees;      // expected view angle in [0, 360)
    };
    const Case cases[] = {
        {"pinch apart doubles the zoom", false, true, 40, 80, 0, 0, 2.0, 0},
        {"pinch together halves it", false, true, 80, 40, 0, 0, 0.5, 0},
        {"pan only", false, true, 40, 40, 0, 30, 1.0, 0},
        {"beyond the last zoom step clamps", false, true, 1, 1000, 0, 0, CViewTransform::kMaxZoom, 0},
        {"2 degrees snap to 0", true, true, 60, 60, 2, 0, 1.0, 0},
        {"2 degrees without snap", true, false, 60, 60, 2, 0, 1.0, 358},
        {"rotation off ignores the turn", false, false, 60, 60, 20, 0, 1.0, 0},
        {"30 degrees with snap", true, true, 60, 60, 30, 0, 1.0, 330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one canvas, so the transform left by the previous row is reset first; the
        // expected zoom and angle count from 1 and 0.
        Transform().SetPan(0, 0);
        Transform().SetZoom(1.0);
        Transform().SetAngle(0);
        core->SetMultiTouchRotate(c.rotate);
        core->GetViewOptions().rotationSnap = c.snap;
        const double cx = 100, cy = 75;
        // Taken before the fingers go down, while the start transform still holds. It is compared
        // with the end centroid after the gesture.
        const TPointD anchor = canvas->GetView()->WindowToCanvas(TPointD(cx, cy));
        canvas->OnPointerPress(cx - c.startGap / 2, cy, 1, 1, 0);
        canvas->OnPointerPress(cx + c.startGap / 2, cy, 1, 2, 0);
        // The fingers end at opposite ends of a segment of length 2h around (ex, cy), so the
        // centroid moves by shiftX alone. For a gap of 60 and 30 degrees, h is 30 and the second
        // finger ends near (125.98, 90).
        const double a = c.turnDegrees * kPi / 180, h = c.endGap / 2;
        const double ex = cx + c.shiftX;
        canvas->OnPointerMove(ex - h * std::cos(a), cy - h * std::sin(a), 1, 1, 0);
        canvas->OnPointerMove(ex + h * std::cos(a), cy + h * std::sin(a), 1, 2, 0);
        EXPECT_TRUE(canvas->IsGestureActive());
        // The move previews the gesture but the stored transform waits for the release.
        EXPECT_DOUBLE_EQ(Transform().GetZoom(), 1.0);
        // The first finger to go up ends the gesture. Its release is sent at (0, 0), far from its
        // last move, so the results below hold only if the transform comes from the moves and not
        // from the release point.
        canvas->OnPointerRelease(0, 0, 0, 2, 0);
        EXPECT_FALSE(canvas->IsGestureActive());
        EXPECT_EQ(canvas->GetGestureScale(), 1.0);
        canvas->OnPointerRelease(0, 0, 0, 1, 0);
        EXPECT_NEAR(Transform().GetZoom(), c.zoom, 1e-9);
        // fmod keeps the sign of its argument, so this also demands a stored angle that is not
        // negative: -30 would stay -30 and miss 330.
        EXPECT_NEAR(std::fmod(Transform().GetAngle() * 180 / kPi, 360.0), c.angleDegrees, 1e-6);
        // The canvas point under the start centroid is under the end centroid (to the rounding of the
        // window point).
        const TPointD end = canvas->GetView()->CanvasToWindow(anchor);
        // Rounding to a whole pixel shifts a coordinate by at most 0.5; the extra 0.01 absorbs
        // floating-point error.
        EXPECT_NEAR(end.x, ex, 0.51);
        EXPECT_NEAR(end.y, cy, 0.51);
        EXPECT_EQ(canvas->GetTouchCount(), 0);
    }
}

TEST_F(CanvasControllerTest, WheelAccumulatesToWholeNotches)
{
    struct Case {
        std::vector<int> deltas;
        double zoom;  // after all of them, from 1
        int left;     // accumulator afterwards
    };
    // A step is due once the sum reaches 120 in either direction, and the accumulator then
    // restarts at 0. In the fourth row the sum runs -60, -10, -120 and steps once. In the last row
    // 200 steps once and the 80 left over is dropped.
    const Case cases[] = {
        {{60}, 1.0, 60},
        {{60, 60}, 0.0, 0},       // one step out at the second
        {{-120}, 0.0, 0},         // one step in
        {{-60, 50, -110}, 0.0, 0}, // in at -120
        {{200}, 0.0, 0},          // one step, whatever the overshoot
    };
    for (const Case& c : cases) {
        canvas = CCanvasController::Create(core.get());
        ASSERT_NE(canvas, nullptr);
        for (int d : c.deltas)
            canvas->OnWheel(d);
        // A second transform stepped by hand gives the expected zoom, so the test does not depend
        // on the values of the zoom steps.
        CViewTransform reference;
        reference.SetZoom(1.0);
        int sum = 0;
        for (int d : c.deltas)
            sum += d;
        // An empty accumulator means that the row took its one step, and the sign of the sum gives
        // the direction: negative zooms in, positive zooms out. A remainder means no step, so the
        // reference stays at 1.
        if (c.left == 0) {
            if (sum < 0)
                reference.ZoomIn();
            else
                reference.ZoomOut();
        }
        EXPECT_DOUBLE_EQ(Transform().GetZoom(), reference.GetZoom()) << c.deltas.size();
        EXPECT_EQ(canvas->GetWheelAccumulator(), c.left);
    }
}

TEST_F(CanvasControllerTest, RepaintDirtyDrainsUnderTheLockAndRepaintsAfterIt)
{
    CCanvasView& view = *canvas->GetView();
    const koru::CImage32* screen = view.GetScreenImage();
    ASSERT_NE(screen, nullptr);
    TRecordingTarget target;
    canvas->RepaintDirty(target);  // what the viewport's resize left
    target.rects.clear();
    // With nothing pending the call reports false; the checks below rely on this to tell a drained
    // list from a repainted one.
    EXPECT_FALSE(canvas->RepaintDirty(target));

    // Outside a stroke: one rectangle over everything.
    view.AddDirtyRegion(screen, 10, 10, 5, 5);
    view.AddDirtyRegion(screen, 150, 100, 10, 10);
    // A repaint paints at once and may add regions itself: the list is not locked then.
    target.onRepaint = [&] { view.AddDirtyRegion(screen, 1, 1, 1, 1); };
    // The callback adds a region while this repaint is running. It must neither block on the
    // list's lock nor join the current pass.
    EXPECT_TRUE(canvas->RepaintDirty(target));
    ASSERT_EQ(target.rects.size(), 1u);
    // The union of both regions: it runs from (10, 10) to the far corner (150 + 10, 100 + 10),
    // hence 150 x 100.
    EXPECT_EQ(target.rects[0], QRect(10, 10, 150, 100));
    target.onRepaint = nullptr;
    target.rects.clear();
    // The region added from within the previous repaint comes out here, one pass later. The
    // callback was removed first, otherwise the list would never run empty.
    EXPECT_TRUE(canvas->RepaintDirty(target));
    ASSERT_EQ(target.rects.size(), 1u);
    EXPECT_EQ(target.rects[0], QRect(1, 1, 1, 1));
    EXPECT_FALSE(canvas->RepaintDirty(target));

    // During a stroke with the per-region switch: cell by cell below 262,144 pixels of bounds.
    SetBrushDirtyMode(true);
    canvas->OnPointerPress(20, 20, 1.0, -1, 3);
    ASSERT_TRUE(canvas->IsStroking());
    // The press may have marked regions of its own; they are dropped so that only the two known
    // ones are compared.
    view.GetDirtyRegions().Clear();
    view.AddDirtyRegion(screen, 10, 10, 5, 5);
    view.AddDirtyRegion(screen, 150, 100, 10, 10);
    target.rects.clear();
    EXPECT_TRUE(canvas->RepaintDirty(target));
    // The bounds are again 150 x 100, or 15,000 pixels, well below the limit, so the two regions
    // stay apart and keep the order in which they were added.
    EXPECT_EQ(target.rects, (std::vector<QRect>{QRect(10, 10, 5, 5), QRect(150, 100, 10, 10)}));
    canvas->OnPointerRelease(20, 20, 1.0, -1, 3);
}

TEST_F(CanvasControllerTest, PaintsTheScreenRectAndTheOverlaysThenEmptiesThem)
{
    const koru::CImage32* screen = canvas->GetView()->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    // The screen image is as wide as the window, so one pair of coordinates can be used for both
    // in the comparisons below.
    ASSERT_EQ(screen->Width(), kWidth);
    const uint32_t outside = 0xff123456u;
    QImage window(kWidth, kHeight, QImage::Format_RGB32);
    window.fill(outside);
    {
        // The painter lives in its own block because it must have finished with the image before
        // the pixels are read.
        QPainter painter(&window);
        canvas->PaintViewRect(painter, QRect(10, 20, 30, 40));
    }
    // Window pixels of an RGB32 image read back with alpha 255, so the same alpha is forced on the
    // screen's value before comparing.
    const auto screenPixel = [&](int x, int y) { return *screen->PixelAddress(x, y) | 0xff000000u; };
    EXPECT_EQ(window.pixel(10, 20), screenPixel(10, 20));
    // The rectangle starts at (10, 20) and is 30 x 40, so (39, 59) is its last pixel; x = 40 and x
    // = 9 are the first columns outside.
    EXPECT_EQ(window.pixel(39, 59), screenPixel(39, 59));
    EXPECT_EQ(window.pixel(40, 59), outside);
    EXPECT_EQ(window.pixel(9, 20), outside);

    // The list is shared by the whole process, so leftovers from earlier drawing would spoil the
    // count of 3.
    ClearOverlayDrawList();
    window.fill(0xff000000u);
    GetOverlayDrawList().AddLine({5, 5, 50, 5, 0x00ff0000u});  // alpha ignored
    GetOverlayDrawList().AddEllipse({100, 100, 121, 121, 0xff00ff00u});
    GetOverlayDrawList().AddPoint({150, 10, 0xff0000ffu});
    {
        QPainter painter(&window);
        EXPECT_EQ(canvas->PaintOverlayLists(painter), 3);
    }
    EXPECT_EQ(window.pixel(30, 5), 0xffff0000u);
    EXPECT_EQ(window.pixel(150, 10), 0xff0000ffu);
    EXPECT_EQ(window.pixel(100, 110), 0xff00ff00u);  // left edge of the ellipse
    EXPECT_EQ(GetOverlayItemCount(), 0u);
    // Painting empties the pending items but keeps the painted ones as the committed set; the
    // second paint still finds nothing to draw.
    EXPECT_EQ(GetOverlayDrawList().GetCommitted().lines.size(), 1u);
    QPainter painter(&window);
    EXPECT_EQ(canvas->PaintOverlayLists(painter), 0);
}

TEST_F(CanvasControllerTest, SlotsHoldersOverviewAndCacheRelief)
{
    // A second window shares the holder; the document lives until both are gone.
    TDocumentHolder* holder = canvas->GetHolder();
    auto second = CCanvasController::Create(core.get(), holder);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetDocument(), canvas->GetDocument());
    EXPECT_EQ(core->GetHolderUseCount(holder), 2);
    second.reset();
    EXPECT_EQ(core->GetHolderUseCount(holder), 1);
    // This holder was not handed out by the core, so Create refuses it, as it refuses a null core.
    TDocumentHolder stray;
    EXPECT_EQ(CCanvasController::Create(core.get(), &stray), nullptr);
    EXPECT_EQ(CCanvasController::Create(nullptr), nullptr);
    {
        CAppCore full;
        std::vector<std::unique_ptr<CCanvasController>> all;
        // The controllers are kept in the vector because one that is destroyed frees its slot, and
        // the loop would then never end. The vector is declared after the core, so the controllers
        // are destroyed before it.
        while (full.HasFreeSlot())
            all.push_back(CCanvasController::Create(&full));
        EXPECT_EQ(all.size(), size_t(CAppCore::kSlotCount));
        EXPECT_EQ(CCanvasController::Create(&full), nullptr);
    }

    // The overview: half size fits 100 x 100; cached until the document changes.
    const koru::CImage32& overview = canvas->RenderOverview(100, 100, false, true);
    // 200 x 150 into 100 x 100 allows 0.5 across and about 0.67 down; the smaller factor wins.
    EXPECT_EQ(canvas->GetOverviewScale(), 0.5);
    EXPECT_EQ(overview.Width(), 100);
    canvas->RenderOverview(300, 300, false, true);
    EXPECT_EQ(canvas->GetOverviewScale(), 0.5);  // cached
    canvas->RenderOverview(300, 300, false, false);
    // The last argument turns the cache off, so the new size counts. 300 x 300 would allow 1.5,
    // but the overview is not enlarged beyond 1.
    EXPECT_EQ(canvas->GetOverviewScale(), 1.0);

    // A stroke, then relief: the history is emptied.
    canvas->OnPointerPress(40, 40, 1.0, -1, 3);
    canvas->OnPointerRelease(60, 40, 1.0, -1, 3);
    EXPECT_EQ(Undo().GetPosition(), 1);
    canvas->ReleaseCaches();
    EXPECT_EQ(Undo().GetPosition(), 0);
    canvas->ResetCanvas(64, 32, kLayer64bpp, 0);
    EXPECT_EQ(Doc().GetWidth(), 64);
    // A resolution of 0 passed to ResetCanvas ends up as 600.
    EXPECT_EQ(Doc().GetDpi(), 600);
}

TEST_F(CanvasControllerTest, ButtonsFilterModeAndTheSelectionAnimation)
{
    auto* view = dynamic_cast<CScreenView*>(canvas->GetView());
    ASSERT_NE(view, nullptr);
    TCanvasButton button;
    button.rect = TRect(10, 10, 20, 20);
    button.visible = true;
    int presses = 0;
    button.callback = [&presses](TCanvasButton*, int, int, int) { return ++presses; };
    // The list holds a copy, so the button is later hidden through back(); changing the local
    // variable would have no effect.
    view->GetButtons().push_back(button);
    EXPECT_TRUE(canvas->HitTestPress(15, 15, 1.0));
    EXPECT_EQ(presses, 1);
    // The button covers x from 10 to 29, so 40 misses it and the callback is not run.
    EXPECT_FALSE(canvas->HitTestPress(40, 15, 1.0));
    view->GetButtons().back().visible = false;
    EXPECT_FALSE(canvas->HitTestPress(15, 15, 1.0));

    canvas->StartFilterTool([](CToolController*) {});
    EXPECT_EQ(canvas->GetToolController()->GetMode(), CToolController::kModeFilter);
    EXPECT_NE(canvas->GetToolController()->GetModeCallback(), nullptr);
    EXPECT_TRUE(view->GetFilterPreview().IsActive());
    EXPECT_EQ(view->GetFilterPreview().GetLayerIndex(0), Doc().GetCurrentLayerIndex());
    // Clearing the preview also takes the tool controller back to its normal mode and drops the
    // callback, so the two cannot get out of step.
    canvas->ClearFilterPreview();
    EXPECT_EQ(canvas->GetToolController()->GetMode(), CToolController::kModeNormal);
    EXPECT_EQ(canvas->GetToolController()->GetModeCallback(), nullptr);
    EXPECT_FALSE(view->GetFilterPreview().IsActive());

    // The animation step empties the overlay points (lines stay); a held pointer holds it back.
    ClearOverlayDrawList();
    GetOverlayDrawList().AddPoint({1, 1, 0});
    GetOverlayDrawList().AddLine({0, 0, 5, 5, 0});
    canvas->OnPointerPress(50, 50, 1.0, -1, 3);
    canvas->AnimateSelectionOutline();
    // The point survives the animation step because the pointer is still down.
    EXPECT_EQ(GetOverlayDrawList().Snapshot().points.size(), 1u);
    canvas->OnPointerRelease(50, 50, 1.0, -1, 3);
    // The lists are filled anew after the release, so the second half does not depend on what the
    // stroke left in them.
    GetOverlayDrawList().AddPoint({1, 1, 0});
    GetOverlayDrawList().AddLine({0, 0, 5, 5, 0});
    canvas->AnimateSelectionOutline();
    EXPECT_EQ(GetOverlayDrawList().Snapshot().points.size(), 0u);
    EXPECT_EQ(GetOverlayDrawList().Snapshot().lines.size(), 1u);
    ClearOverlayDrawList();
}

TEST_F(CanvasControllerTest, EyedropperPicksWhatAStrokePaintedOverASpotPickedBefore)
{
    InstallCompositor();
    struct Case {
        // At 1/4 the view is halved twice, hence level 2. A level not refreshed after a stroke
        // would show up as an old colour at that zoom.
        double zoom;  // 1: the view shows pyramid level 0; 1/4: level 2
        bool tool;    // through the eyedropper tool's press, or PickColor itself
    };
    const Case cases[] = {{1.0, true}, {1.0, false}, {0.25, true}, {0.25, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << (c.tool ? " tool" : " PickColor"));
        // Builds a new canvas for each row, so the undo position of 2 at the end counts this row's
        // strokes alone.
        Init();
        Transform().SetZoom(c.zoom);
        CPaintContext& paint = core->GetPaintContext();
        const auto stroke = [&](uint32_t colour) {
            paint.SetForeColor(colour);
            // The previous pick may have left the eyedropper selected, so the brush is chosen
            // again before pressing.
            core->GetToolState().SetBrush();
            g_now += 1000;
            // The ends are fixed on the canvas and converted to the window, so the stroke covers
            // the same pixels at both zooms and passes over (80, 60), where the colour is picked.
            const TPointD a = canvas->GetView()->CanvasToWindow(TPointD(40, 60));
            const TPointD b = canvas->GetView()->CanvasToWindow(TPointD(120, 60));
            canvas->OnPointerPress(a.x, a.y, 1.0, -1, 3);
            canvas->OnPointerMove(b.x, b.y, 1.0, -1, 3);
            canvas->OnPointerRelease(b.x, b.y, 1.0, -1, 3);
        };
        const auto pick = [&] {
            // A colour that neither stroke uses, so a pick that changes nothing cannot pass for a
            // correct one.
            paint.SetForeColor(0xFF123456u);
            if (c.tool) {
                core->GetToolState().SetSpoit();
                g_now += 1000;
                const TPointD p = canvas->GetView()->CanvasToWindow(TPointD(80, 60));
                canvas->OnPointerPress(p.x, p.y, 1.0, -1, 3);
                canvas->OnPointerRelease(p.x, p.y, 1.0, -1, 3);
            } else {
                EXPECT_EQ(canvas->GetToolController()->PickColor(80, 60, false), 0x1000);
            }
            return paint.ForeColor();
        };
        stroke(0xFF000000u);
        EXPECT_EQ(pick(), 0xFF000000u);
        stroke(0xFFFF0000u);
        // The same spot was picked before this second stroke, so a colour remembered from that
        // pick would come back as black here.
        EXPECT_EQ(pick(), 0xFFFF0000u);
        EXPECT_EQ(Undo().GetPosition(), 2);
    }
}
