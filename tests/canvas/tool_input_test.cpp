// The tool controller's input side: one stroke from press to release through the pointer tool, the
// tablet path, mouse samples beside a pen, the eyedropper's averaging, key taps and the selection
// combine mode.

#include <gtest/gtest.h>

#include <set>

#include "brush/base/paint_context.h"
#include "brush/paint_engine.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/view_options.h"
#include "canvas/base/window_under_point.h"
#include "canvas_fixture.h"
#include "core/util/progress.h"
#include "doc_compare.h"
#include "document/undo/undo_record.h"
#include "render/compositor.h"
#include "tools/base/snap.h"

namespace {

// Keys that the key state provider reports as physically down. Pressing a key through the
// controller does not add it here, so a test can let the recorded and the physical state disagree.
std::set<int32_t> g_toolInputKeys;
// The time in milliseconds that the controller reads instead of the real clock. It stands still
// until a test moves it, so hold times and sample times are exact.
int64_t g_toolInputNow = 1000;

// Ties one pen brush of radius 5 to a controller in the draw state, with snapping off and with
// faked keys and clock. The paint context is handed the address of the member brush, so a test
// that changes the brush changes what the controller sees at once.
struct ToolInputTest : CanvasFixture {
    CBrushInfo brush;
    CPaintContext& paint = context.paintContext;
    CObjectTool& pointer = controller.GetObjectTool();

    // The base fixture comes first, since the steps below work on its context and view. Key set
    // and clock are globals, so they are put back here; otherwise a value left by one test would
    // reach the next. The two lambdas capture nothing and can read them just because they are
    // globals.
    void SetUp() override
    {
        CanvasFixture::SetUp();
        g_toolInputKeys.clear();
        g_toolInputNow = 1000;
        SetKeyStateProvider([](int32_t key) { return g_toolInputKeys.count(key) != 0; });
        SetClockSourceForTest([] { return g_toolInputNow; });
        AttachPaintEngine(paint);
        brush.SetKindPen();
        brush.SetSimple(5.0, false, false, 0.0);
        brush.curR = 5.0;
        paint.SetCurrentBrush(&brush);
        context.toolState.kind = TToolState::kDraw;
        context.toolState.drawSubKind = 0;
        context.snapRuler.kind = CSnapRuler::kOff;
        SetBrushDirtyMode(false);
        view.SetViewportSize(kWidth, kHeight);
    }
    // These hooks are set through free functions and outlive the fixture. The window provider is
    // installed by a single test but is removed here, so that a failed ASSERT in that test cannot
    // leave it behind.
    void TearDown() override
    {
        SetKeyStateProvider(nullptr);
        SetClockSourceForTest(nullptr);
        SetWindowUnderPointProvider(nullptr);
    }
    // The window point showing the canvas point.
    TPointD W(double cx, double cy) const { return view.CanvasToWindow(TPointD(cx, cy)); }
};

}  // namespace

// Follows a stroke through the public input calls and compares full document states around it. The
// second half repeats the same gesture on a hidden layer, where nothing may change.
TEST_F(ToolInputTest, OneStrokeFromPressToReleaseRecordsOneStepThatUndoes)
{
    Build({{kLayer32bpp}}, 0);
    view.SetViewportSize(kWidth, kHeight);
    doc.BackupCurrentLayer();
    // Taken before the press, so that the undo at the end can be checked against the whole
    // document and not just against the step count.
    const TDocState before = Capture(doc);
    const int steps = undo.GetStepCount();

    TPointD p = W(20, 20);
    controller.OnPress(1, p.x, p.y, 1.0);
    EXPECT_TRUE(pointer.IsMouseDown());
    EXPECT_EQ(pointer.GetDragKind(), CObjectTool::kDragStroke);
    EXPECT_TRUE(controller.GetStrokeTool().inProgress);
    // The variable p keeps the last point after the loop, so the release below happens at canvas
    // (200, 150), where the last drag ended.
    for (const TPointD& c : {TPointD(60, 30), TPointD(140, 60), TPointD(200, 150)}) {
        p = W(c.x, c.y);
        controller.OnDrag(1, p.x, p.y, 1.0);
    }
    // The delta counts from the press: 200 - 20 = 180. Counted from the previous sample it would
    // be 200 - 140 = 60.
    EXPECT_NEAR(controller.DragDeltaX(), 180.0, 1e-9);
    controller.OnRelease(1, p.x, p.y, 1.0);

    EXPECT_FALSE(pointer.IsMouseDown());
    EXPECT_FALSE(controller.GetStrokeTool().inProgress);
    EXPECT_TRUE(paint.strokeList.IsEmpty());
    // The release leaves the end of the stroke as the line anchor, here x = 200.
    EXPECT_NEAR(pointer.lineAnchor.x, 200.0, 1e-9);
    // An ASSERT, because the next line indexes the step just below the current position and needs
    // it to exist.
    ASSERT_EQ(undo.GetStepCount(), steps + 1);
    EXPECT_EQ(undo.UndoSide(undo.GetPosition() - 1).caption, "Brush");
    const TDocState after = Capture(doc);
    EXPECT_FALSE(SameDocument(before, after));
    controller.Undo();
    EXPECT_TRUE(SameDocument(before, Capture(doc)));

    // A refused press (hidden layer) draws nothing and records nothing.
    Layer(0)->SetVisible(false);
    const TDocState hidden = Capture(doc);
    const int stepsNow = undo.GetStepCount();
    // Checks the precondition first: if drawing were still allowed, the unchanged document below
    // would say nothing about refused presses.
    ASSERT_FALSE(controller.CanDrawNow());
    controller.OnPress(1, p.x, p.y, 1.0);
    controller.OnDrag(1, p.x + 10, p.y, 1.0);
    controller.OnRelease(1, p.x + 10, p.y, 1.0);
    EXPECT_EQ(undo.GetStepCount(), stepsNow);
    EXPECT_TRUE(SameDocument(hidden, Capture(doc)));
    EXPECT_FALSE(controller.GetStrokeTool().inProgress);
}

// Puts the pointer down by hand instead of through a press, so that the input trail holds just
// what the two samples add.
TEST_F(ToolInputTest, ButtonTwoMarksEraserInputAndOtherButtonsAreRefused)
{
    Build({{kLayer32bpp}}, 0);
    view.SetViewportSize(kWidth, kHeight);
    pointer.SetMouseDown(true);
    pointer.SetMode(1);
    const TPointD p = W(50, 50);
    // Button 4 is dropped without a trace. The count of 1 after the next sample depends on this
    // one having added nothing.
    controller.OnMouseSample(4, p.x, p.y, 1.0);
    EXPECT_TRUE(view.GetInputTrail().IsEmpty());
    controller.OnMouseSample(2, p.x, p.y, 0.5);
    ASSERT_EQ(view.GetInputTrail().Count(), 1);
    const TStrokePoint& s = view.GetInputTrail().PointAt(0);
    // An altitude of -1 is how a sample from button 2 carries its eraser mark along the trail. The
    // position is back in canvas units and the time comes from the faked clock.
    EXPECT_EQ(s.altitude, -1.0);
    EXPECT_NEAR(s.x, 50.0, 1e-9);
    EXPECT_EQ(s.time, 1000u);
    // Ends the gesture without a release, and has to clear both the pointer's down flag and the
    // stroke in progress.
    controller.CancelPointer();
    EXPECT_FALSE(pointer.IsMouseDown());
    EXPECT_FALSE(controller.GetStrokeTool().inProgress);
}

TEST_F(ToolInputTest, MouseSamplesBesideAPenInProximity)
{
    // With the pointer pressure allowed and a pen in range, mouse samples are dropped unless mouse events
    // are preferred.
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture the fixture and receive it as an
        // argument instead.
        void (*set)(ToolInputTest&);
        bool taken;
    };
    // Each row changes one setting from the common start, so a wrong result points at that
    // setting. The radius rows fix the limit: 100 still leaves the samples to the pen, 101 is past
    // it.
    const Case cases[] = {
        {"plain", [](ToolInputTest&) {}, false},
        {"threaded input", [](ToolInputTest& t) { t.context.viewOptions.threadedInput = true; }, true},
        {"snap ruler", [](ToolInputTest& t) { t.context.snapRuler.kind = CSnapRuler::kCircle; }, true},
        {"symmetry", [](ToolInputTest& t) { t.paint.brushSymmetry.mode = CSymmetry::kMirror; }, true},
        {"script brush", [](ToolInputTest& t) { t.brush.MakeScript(); }, true},
        {"kind 7", [](ToolInputTest& t) { t.brush.kind = 7; }, true},
        {"radius 101", [](ToolInputTest& t) { t.brush.curR = 101.0; }, true},
        {"radius 100", [](ToolInputTest& t) { t.brush.curR = 100.0; }, false},
        {"mouse drawing", [](ToolInputTest& t) { t.paint.mouseDrawing = true; }, true},
        {"snap panel press", [](ToolInputTest& t) { t.controller.SetSnapPanelPress(true); }, true},
    };
    // The controller keeps a pointer to this local object, so it is detached again at the end of
    // the test, before the object goes out of scope.
    CTabletState tablet;
    tablet.EnterProximity();
    controller.SetTabletState(&tablet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the previous row changed. Setting the pen kind also takes back the script
        // brush and kind 7; without these resets one row that prefers mouse events would make the
        // later ones pass or fail wrongly.
        brush.SetKindPen();
        brush.curR = 5.0;
        context.viewOptions.threadedInput = false;
        context.snapRuler.kind = CSnapRuler::kOff;
        paint.brushSymmetry.mode = CSymmetry::kOff;
        paint.mouseDrawing = false;
        controller.SetSnapPanelPress(false);
        c.set(*this);
        EXPECT_EQ(controller.PrefersMouseEvents(), c.taken);
    }
    // Without the pointer pressure option the pen does not matter.
    brush.SetKindPen();
    brush.curR = 5.0;
    // The last row left the panel press on, which alone would make the controller take mouse
    // samples.
    controller.SetSnapPanelPress(false);
    Build({{kLayer32bpp}}, 0);
    pointer.SetMouseDown(true);
    pointer.SetMode(1);
    const TPointD p = W(40, 40);
    controller.OnMouseSample(1, p.x, p.y, 1.0);
    // Holds for either setting of the option. If pointer pressure is allowed, the pen in range
    // wins and the trail stays empty; if not, the mouse sample is taken although the pen is still
    // in range.
    EXPECT_EQ(view.GetInputTrail().IsEmpty(), context.viewOptions.AllowsPointerPressure());
    controller.CancelPointer();
    controller.SetTabletState(nullptr);
}

namespace {
// Made-up handle values that are passed around and compared, not pointers to real windows.
TWindowHandle g_canvasWindow = reinterpret_cast<TWindowHandle>(0x1000);
TWindowHandle g_underPen = nullptr;
// Counts the lookups, so the test can tell a stroke that remembers its window from one that asks
// again for every sample.
int g_windowQueries = 0;
// Ignores the position and answers with whatever window the test has put under the pen.
TWindowHandle FakeWindowUnderPoint(TWindowHandle, double, double)
{
    ++g_windowQueries;
    return g_underPen;
}
}  // namespace

// Runs the tablet path through its states in order: no stroke, first sample, further samples,
// lift. Then it tries a foreign window and the switch to mouse input. The steps build on each
// other, so their order matters.
TEST_F(ToolInputTest, TabletSamplesFromTheFirstPressureToPressureZero)
{
    Build({{kLayer32bpp}}, 0);
    view.SetViewportSize(kWidth, kHeight);
    pointer.SetMode(1);
    context.viewOptions.wintabSensitivity = true;
    controller.SetCanvasWindow(g_canvasWindow);
    SetWindowUnderPointProvider(FakeWindowUnderPoint);
    g_underPen = g_canvasWindow;
    g_windowQueries = 0;
    // Starts as true so that the first call can be seen to clear it.
    bool penUp = true;

    // Pressure 0 with no stroke: nothing, only the flags cleared.
    TStrokePoint lift;
    lift.x = 10.5;
    lift.y = 10;
    // The x of 10.5 has a fraction, yet the fractional flag stays off, because a sample without
    // pressure starts no stroke. The window lookup is skipped for the same reason.
    EXPECT_EQ(controller.OnTabletSample(lift, penUp), 0);
    EXPECT_FALSE(penUp);
    EXPECT_FALSE(controller.IsFractionalPen());
    EXPECT_EQ(controller.GetWindowUnderPen(), nullptr);
    EXPECT_EQ(g_windowQueries, 0);

    // The first sample finds the canvas under the pen, puts the pointer down and carries pressure 0.
    const TPointD a = W(30.25, 40);
    TStrokePoint s;
    s.x = a.x;
    s.y = a.y;
    s.pressure = 0.8;
    // The sample is changed in place: the window position becomes a canvas position and the
    // pressure of 0.8 becomes 0. A sample must therefore not be sent twice, and the loop below
    // builds a new one each time.
    controller.OnTabletSample(s, penUp);
    EXPECT_EQ(g_windowQueries, 1);
    EXPECT_EQ(controller.GetWindowUnderPen(), g_canvasWindow);
    EXPECT_TRUE(pointer.IsMouseDown());
    EXPECT_TRUE(controller.IsFractionalPen());
    EXPECT_EQ(s.pressure, 0.0);
    EXPECT_NEAR(s.x, 30.25, 1e-9);
    ASSERT_EQ(view.GetInputTrail().Count(), 1);
    EXPECT_EQ(view.GetInputTrail().PointAt(0).pressure, 0.0);

    for (double cx : {60.0, 90.0, 120.0}) {
        const TPointD w = W(cx, 60);
        TStrokePoint m;
        m.x = w.x;
        m.y = w.y;
        m.pressure = 0.8;
        controller.OnTabletSample(m, penUp);
        EXPECT_FALSE(penUp);
    }
    EXPECT_EQ(g_windowQueries, 1);  // asked once per stroke
    // Just the first point of the stroke has its pressure forced to 0; the second one already
    // carries some.
    EXPECT_GT(view.GetInputTrail().PointAt(1).pressure, 0.0);

    const int steps = undo.GetStepCount();
    // Its pressure is left at the default of 0, which is what ends the stroke. Position and last
    // drag point are the same.
    TStrokePoint end;
    const TPointD e = W(120, 60);
    end.x = e.x;
    end.y = e.y;
    controller.OnTabletSample(end, penUp);
    // The pen-up flag is raised by this one call, together with the undo step, and the window
    // found for the stroke is forgotten so that the next stroke looks it up again.
    EXPECT_TRUE(penUp);
    EXPECT_EQ(undo.GetStepCount(), steps + 1);
    EXPECT_FALSE(controller.IsFractionalPen());
    EXPECT_EQ(controller.GetWindowUnderPen(), nullptr);
    EXPECT_FALSE(controller.GetStrokeTool().inProgress);

    // A pen over another window does not put the pointer down: the sample is not taken.
    pointer.SetMouseDown(false);
    g_underPen = reinterpret_cast<TWindowHandle>(0x2000);
    TStrokePoint other;
    other.x = a.x;
    other.y = a.y;
    other.pressure = 0.5;
    controller.OnTabletSample(other, penUp);
    EXPECT_FALSE(pointer.IsMouseDown());
    EXPECT_TRUE(paint.strokeList.IsEmpty());

    // Samples go the mouse way while mouse events are preferred.
    context.viewOptions.threadedInput = true;
    g_windowQueries = 0;
    // With threaded input the controller prefers mouse events, so it leaves before the window
    // lookup and the count stays 0.
    controller.OnTabletSample(other, penUp);
    EXPECT_EQ(g_windowQueries, 0);
}

TEST_F(ToolInputTest, EyedropperAveragesTheMergedSquare)
{
    InstallCompositor();
    Build({{kLayer32bpp}}, 0);
    // A 3 x 3 block: the centre pixel black, its neighbours of two greys.
    koru::CImageTile32& img = Layer(0)->GetTiles32();
    // Even x + y gives 0x80 and odd gives 0x40, so the four corners are 0x80 and the four direct
    // neighbours 0x40. The centre is even too and is overwritten with black afterwards.
    for (int y = 9; y <= 11; ++y)
        for (int x = 9; x <= 11; ++x)
            img.SetPixel(x, y, (x + y) % 2 ? 0xFF404040u : 0xFF808080u);
    img.SetPixel(10, 10, 0xFF000000u);
    img.SetPixel(0, 0, 0xFF000000u);
    // The pixels were written straight into the layer's tiles, so a merged image cached earlier
    // must go before the eyedropper reads it.
    doc.FreeCompositeCache();

    struct Case {
        double x, y;
        int radius;
        bool outside;
        uint32_t mean;
    };
    // In the corner the colour stays black and the alpha is averaged. One opaque pixel in 4 gives
    // 255 / 4 = 63.75, so 0x40; one in 9 gives 28.33, so 0x1C.
    const Case cases[] = {
        {10, 10, 0, false, 0xFF000000u},
        // 4 x 0x40 + 4 x 0x80 + 0 over 9 = 0x55 (rounded).
        {10, 10, 1, false, 0xFF555555u},
        // The corner: the 4 pixels on the canvas (one black, three transparent), not the 5 outside.
        {0, 0, 1, false, 0x40000000u},
        // Outside picks take the pixels beyond the canvas as transparent too.
        {0, 0, 1, true, 0x1C000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.radius);
        paint.spoitAveraging = c.radius;
        paint.spoitOutside = c.outside;
        EXPECT_EQ(controller.AverageCanvasColor(c.x, c.y), c.mean);
        // A successful pick returns 0x1000 and sets the foreground colour, a refused one returns
        // 0. The foreground is made opaque, so a mean of 0x40000000 is stored as 0xFF000000.
        EXPECT_EQ(controller.PickColor(c.x, c.y, false), 0x1000);
        EXPECT_EQ(paint.ForeColor(), c.mean | 0xFF000000u);
    }
    paint.spoitOutside = false;
    paint.spoitAveraging = 0;
    EXPECT_FALSE(controller.CanPickColorAt(-1, 5, false));
    EXPECT_EQ(controller.PickColor(-1, 5, false), 0);

    // The layer source (Shift swaps it) skips pixels the layer does not yield.
    paint.spoitAveraging = 1;
    paint.spoitReference = 0;
    // Only column 11 is on the layer: 0x80, 0x40, 0x80.
    EXPECT_EQ(controller.AverageCanvasColor(12, 10, true), 0xFF6B6B6Bu);
    EXPECT_FALSE(controller.CanPickColorAt(200, 150, true));              // nothing on the layer there
    EXPECT_TRUE(controller.CanPickColorAt(200, 150, false));
}

// Uses the faked clock to separate a tap from a hold, then checks that the recorded keys recover
// when they no longer match the physical ones.
TEST_F(ToolInputTest, KeyTapsAutoRepeatAndTheRotationReset)
{
    Build({{kLayer32bpp}}, 0);
    struct Case {
        int64_t heldMs;
        int flags;
    };
    // The limit is 200 ms and is exclusive: 199 ms is still a tap, which returns 16 and resets the
    // rotation, while 200 ms is a hold and changes nothing.
    const Case cases[] = {{0, 16}, {199, 16}, {200, 0}, {1000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heldMs);
        view.GetTransform().SetAngle(0.5);
        EXPECT_EQ(controller.OnKeyPress(kKeyNonConvert), 0);
        EXPECT_EQ(controller.OnKeyPress(kKeyNonConvert), 0);  // auto-repeat: nothing recorded
        g_toolInputNow += c.heldMs;
        controller.SetKeyText(QStringLiteral("[NonConvert]"));
        EXPECT_EQ(controller.OnKeyRelease(kKeyNonConvert), c.flags);
        EXPECT_TRUE(controller.GetKeyText().isEmpty());
        // The angle starts at 0.5 in every round, so a 0 here can come from this round's tap
        // alone.
        EXPECT_EQ(view.GetTransform().GetAngle(), c.flags ? 0.0 : 0.5);
    }
    // A release the ring never saw changes nothing.
    controller.SetKeyText(QStringLiteral("kept"));
    EXPECT_EQ(controller.OnKeyRelease(kKeyShift), 0);
    EXPECT_EQ(controller.GetKeyText(), QStringLiteral("kept"));

    // A release lost while the key is physically up is repaired at the next release.
    g_toolInputKeys = {kKeyShift, kKeyControl};
    controller.OnKeyPress(kKeyShift);
    controller.OnKeyPress(kKeyControl);
    g_toolInputKeys.clear();
    controller.OnKeyRelease(kKeyControl);  // Shift's release was lost
    EXPECT_TRUE(controller.NoKeyHeld());

    // Releasing Ctrl ends a held edge stroke buffer.
    context.toolState.strokeBufferHold = true;
    controller.OnKeyPress(kKeyControl);
    // True although the provider reports no key as down, so the answer comes from the recorded
    // presses.
    EXPECT_TRUE(controller.IsOnlyCtrlHeld());
    controller.OnKeyRelease(kKeyControl);
    EXPECT_FALSE(context.toolState.strokeBufferHold);
}

TEST_F(ToolInputTest, SelectCombineModeFromThePanelAndTheKeys)
{
    struct Case {
        int panel;
        std::vector<int> keys;
        int mode;
    };
    // Keys win over the panel: Shift gives 1, Ctrl gives 2 even with the panel at 3, and both give
    // 3. Alt leaves the panel's value alone, and a panel value of 7 falls back to 0.
    const Case cases[] = {
        {0, {}, 0},  {2, {}, 2},  {3, {}, 3},  {0, {kKeyShift}, 1}, {3, {kKeyControl}, 2},
        {0, {kKeyShift, kKeyControl}, 3}, {1, {kKeyAlt}, 1}, {7, {}, 0},
    };
    for (const Case& c : cases) {
        // Held keys stay recorded from one row to the next unless they are reset. The keys are
        // then entered straight into the history, without the side effects of a key press.
        controller.ResetKeys();
        paint.selectMode = c.panel;
        for (int k : c.keys)
            controller.GetKeyHistory().keyDown(uint64_t(k));
        EXPECT_EQ(controller.GetSelectCombineMode(), c.mode) << c.panel << " keys " << c.keys.size();
    }
}

TEST_F(ToolInputTest, ClickedPointsAndModesAndTheRefusals)
{
    Build({{kLayer32bpp}}, 0);
    view.SetViewportSize(kWidth, kHeight);
    EXPECT_EQ(controller.CommitClickedPoints(), 0);
    // A polygon selection: clicks add points, a click on the first point closes it.
    context.toolState.SetSelectPolygon();
    // The last click at (11, 11) is one pixel off the first point in both directions and still
    // closes the polygon, so closing works within a tolerance. That release returns 19, the
    // earlier ones 0.
    for (const TPointD& c : {TPointD(10, 10), TPointD(100, 10), TPointD(100, 80), TPointD(11, 11)}) {
        const TPointD w = W(c.x, c.y);
        controller.OnPress(1, w.x, w.y, 1.0);
        const int flags = controller.OnRelease(1, w.x, w.y, 1.0);
        EXPECT_EQ(flags, c.x == 11 ? 19 : 0);
    }
    EXPECT_TRUE(controller.GetClickedPoints().empty());
    EXPECT_TRUE(doc.HasSelectionContent());

    // The filter mode, a third button and an active transform refuse drawing.
    context.toolState.SetBrush();
    EXPECT_TRUE(controller.CanDrawNow());
    int calls = 0;
    // The callback lambda has no captures, so it reaches the local counter through a static
    // pointer. The counter is on the stack, so the callback must not run once the test has
    // returned.
    static int* s_calls = nullptr;
    s_calls = &calls;
    controller.SetMode(CToolController::kModeFilter);
    controller.SetModeCallback([](CToolController*) { ++*s_calls; });
    EXPECT_FALSE(controller.CanDrawNow());
    EXPECT_FALSE(controller.CanEditNow());
    controller.AfterRelease();
    EXPECT_EQ(calls, 1);
    controller.SetMode(CToolController::kModeNormal);
    controller.AfterRelease();
    EXPECT_EQ(calls, 1);  // the callback went with the mode
    pointer.SetButton(4);
    EXPECT_FALSE(controller.CanDrawNow());
    // Button 2 is not refused in itself here: the pointer is down and the option turns that button
    // into the eyedropper, so drawing and editing are both off until the reset.
    pointer.SetButton(2);
    pointer.SetMouseDown(true);
    context.viewOptions.rightButtonEyedropper = true;
    EXPECT_FALSE(controller.CanDrawNow());
    EXPECT_FALSE(controller.CanEditNow());
    controller.Reset(true);
    EXPECT_FALSE(pointer.IsMouseDown());
    EXPECT_TRUE(controller.CanDrawNow());
}

TEST_F(ToolInputTest, RotateViewStepsToTheNextMultiple)
{
    struct Case {
        int degrees;
        int direction;
        bool mirrored;
        int expected;
    };
    // A view between two multiples goes to the nearer end in its direction, and one already on a
    // multiple takes a full step. Mirroring reverses the direction: 45 with +1 goes to 30. Going
    // below 0 wraps to 330, but 350 goes to 360 and not to 0.
    const Case cases[] = {
        {45, 1, false, 60}, {45, -1, false, 30}, {60, -1, false, 30}, {60, 1, false, 90},
        {0, -1, false, -30 + 360}, {45, 1, true, 30}, {350, 1, false, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " dir " << c.direction << " mirrored " << c.mirrored);
        CViewTransform& t = view.GetTransform();
        t.SetMirror(c.mirrored);
        t.SetAngle(c.degrees * M_PI / 180.0);
        EXPECT_EQ(controller.RotateViewStep(c.direction, 30), 16);
        EXPECT_NEAR(t.GetAngle() * 180.0 / M_PI, c.expected, 1e-9);
    }
}

TEST_F(ToolInputTest, PointerQueriesOfSelectionFramesAndSnapCentre)
{
    Build({{kLayer32bpp}}, 0);
    CObjectTool& p = pointer;
    uint8_t mask = 0;
    p.SetPointerPos(TPointD(20, 20));
    EXPECT_TRUE(controller.GetMaskAtPointer(mask));
    // Without a selection the mask is fully open, yet the pointer does not count as being on a
    // selection. Callers that need to tell the two apart cannot use the mask alone.
    EXPECT_EQ(mask, 255);  // no selection
    EXPECT_FALSE(controller.IsPointerOnSelection());
    controller.SelectRect(10, 10, 20, 20, 0, 0, 0);
    ASSERT_TRUE(doc.HasSelectionContent());
    EXPECT_TRUE(controller.IsPointerOnSelection());
    p.SetPointerPos(TPointD(100, 100));
    EXPECT_TRUE(controller.GetMaskAtPointer(mask));
    EXPECT_EQ(mask, 0);
    EXPECT_FALSE(controller.IsPointerOnSelection());
    p.SetPointerPos(TPointD(-1, 5));
    // Off the canvas the call itself fails, which differs from success with a mask of 0 for an
    // unselected pixel.
    EXPECT_FALSE(controller.GetMaskAtPointer(mask));

    TComicFrameDesc frame;
    frame.x0 = 50, frame.y0 = 50, frame.x1 = 90, frame.y1 = 80;
    // The list gets the canvas size before the frame is added, as the hit test works on canvas
    // positions.
    Layer(0)->GetFrameList().Resize(kWidth, kHeight);
    ASSERT_TRUE(Layer(0)->GetFrameList().AddFrame(frame, true, false));
    p.SetPointerPos(TPointD(60, 60));
    // The result is the index of the frame hit, so 0 is a hit and -1 means none. The frame ends at
    // x = 90, which leaves 95 outside.
    EXPECT_EQ(controller.HitFrameAtPointer(), 0);
    p.SetPointerPos(TPointD(95, 60));
    EXPECT_EQ(controller.HitFrameAtPointer(), -1);

    // A 6 x 6 box (half sizes 3 and 3) is refused with the check, a 6 x 8 one is taken.
    p.SetPressPos(TPointD(100, 100));
    p.SetPointerPos(TPointD(106, 106));
    EXPECT_FALSE(controller.SetSnapCentreFromDrag(true));
    // The same small box is accepted once the check is off, and the centre is the middle of the
    // drag: (100 + 106) / 2 = 103.
    EXPECT_TRUE(controller.SetSnapCentreFromDrag(false));
    EXPECT_EQ(context.snapRuler.centreX, 103);
    p.SetPointerPos(TPointD(106, 108));
    // One half size above 3 is enough: the box has half sizes 3 and 4 and passes the check.
    EXPECT_TRUE(controller.SetSnapCentreFromDrag(true));
    EXPECT_EQ(context.snapRuler.centreY, 104);
    EXPECT_EQ(context.snapRuler.radiusX, 3.0);
    EXPECT_EQ(context.snapRuler.radiusY, 4.0);
}
