// The pointer tool from press to release: a scripted press-move-release per tool with the command it ran
// (by its undo caption) and the mask it returned; the shape boxes; the double click and long press that
// close a polygon; the cancel of a lost release; a stroke ended after a tool switch; the blocked state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "brush/base/paint_context.h"
#include "brush/paint_engine.h"
#include "doc_compare.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/view_options.h"
#include "pointer_fixture.h"
#include "render/compositor.h"
#include "tools/base/snap.h"
#include "tools/transform_tool.h"

namespace {

// Plays whole pointer gestures through the tool controller and checks what they leave behind. A
// test chooses a tool in the shared tool state, sends presses, drags and releases in window
// points, and then reads the returned mask, the caption of the last undo step, or the view, brush,
// ruler or transform that the gesture changed. Keys come from the fixture's held set and time from
// its test clock, so long presses and waits run without sleeping. Paint settings live in the
// context and carry over from one table row to the next unless they are reset.
struct PointerToolTest : PointerFixture {
    CBrushInfo brush;
    // These references bind to members of the base fixture, which is fully constructed before the
    // initializers here run.
    CPaintContext& paint = context.paintContext;
    TToolState& tool = context.toolState;
    CPointerTool& pointer = controller.GetPointerTool();

    void SetUp() override
    {
        PointerFixture::SetUp();
        InstallCompositor();
        AttachPaintEngine(paint);
        brush.SetKindPen();
        brush.SetSimple(3.0, false, false, 0.0);
        // The size drag test counts on this starting radius of 3.
        brush.curR = 3.0;
        // The context works on this very object and not on a copy, which is why the size drag test
        // can read the new radius from brush.curR.
        paint.SetCurrentBrush(&brush);
        paint.SetForeColor(0xFF204060u);
        // With the ruler off, the points of a gesture are not pulled anywhere, so the results
        // follow from the input alone.
        context.snapRuler.kind = CSnapRuler::kOff;
        SetBrushDirtyMode(false);
    }
};

}  // namespace

TEST_F(PointerToolTest, EachToolOnceRunsItsCommandAndReturnsItsMask)
{
    // One row is one gesture: setUp picks the tool and its options, then the drag runs from a to b
    // in canvas points. A mask of -1 means the mask is not checked.
    struct Case {
        const char* name;
        std::function<void(PointerToolTest&)> setUp;
        TPointD a, b;
        const char* caption;  // "" : nothing recorded
        int mask;
    };
    const Case cases[] = {
        {"fill rectangle", [](PointerToolTest& t) { t.tool.SetFillRect(); }, {20, 20}, {60, 50}, "Fill (Rect)", 0x81},
        {"fill ellipse", [](PointerToolTest& t) { t.tool.SetFillEllipse(); }, {20, 20}, {60, 50}, "Fill (Ellipse)", 0x81},
        {"fill rectangle frame",
         [](PointerToolTest& t) {
             // The kind and sub-kind are written directly here, where the rows above go through a
             // setter.
             t.tool.kind = TToolState::kFill;
             t.tool.fillSubKind = 6;
         },
         {20, 20}, {60, 50}, "Fill (RectFrame)", 0x81},
        {"fill rectangle of zero width draws nothing", [](PointerToolTest& t) { t.tool.SetFillRect(); }, {20, 20},
         {20, 50}, "", 0},
        {"selection rectangle", [](PointerToolTest& t) { t.tool.SetSelectRect(); }, {20, 20}, {60, 50}, "Select (Rect)", 0},
        {"selection rectangle click: an empty box clears the selection",
         [](PointerToolTest& t) {
             // The row needs a selection to begin with, so that the empty box of a click has
             // something to clear.
             t.tool.SetSelectRect();
             t.FillSelection(TRect(100, 100, 20, 20), 255);
         },
         {20, 20}, {20, 20}, "Select (Clear)", 0},
        {"selection ellipse", [](PointerToolTest& t) { t.tool.SetSelectEllipse(); }, {20, 20}, {60, 50},
         "Select (Ellipse)", 0},
        {"magic wand", [](PointerToolTest& t) { t.tool.SetWand(); }, {30, 30}, {30, 30}, "Select (Auto)", 0},
        {"bucket", [](PointerToolTest& t) { t.tool.SetBucket(); }, {30, 30}, {32, 30}, "Fill (Bucket)", 0x23},
        {"gradient", [](PointerToolTest& t) { t.tool.SetGrad(); }, {10, 10}, {200, 10}, "Gradation", 0x291},
        {"brush line",
         [](PointerToolTest& t) {
             t.tool.SetBrush();
             t.paint.brushShapeMode = 1;
         },
         {20, 20}, {120, 60}, "Brush (Shape)", 0},
        {"brush rectangle",
         [](PointerToolTest& t) {
             t.tool.SetBrush();
             t.paint.brushShapeMode = 4;
         },
         {20, 20}, {120, 60}, "Brush (Shape)", 0},
        {"selection move",
         [](PointerToolTest& t) {
             // The press at (30, 30) falls inside this selection, so the same tool that would draw
             // a new box moves the existing one.
             t.tool.SetSelectRect();
             t.FillSelection(TRect(10, 10, 50, 50), 255);
         },
         {30, 30}, {50, 40}, "Select (Move)", 0},
        {"move tool, commit on release",
         [](PointerToolTest& t) {
             t.tool.SetMove();
             t.paint.moveCommitOnRelease = true;
         },
         {30, 30}, {50, 40}, "Move Layer", -1},
        {"colour pick", [](PointerToolTest& t) { t.tool.SetSpoit(); }, {30, 30}, {30, 30}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({{kLayer32bpp}}, 0);
        FillValue(*Layer(0), 0xFFFFFFFFu, TRect(0, 0, 100, 100));
        doc.BackupCurrentLayer();
        // Emptied after the layer is painted: LastCaption then gives an empty string unless the
        // gesture itself records a step, which the rows with an empty caption rely on.
        undo.Clear();
        // Earlier rows may have changed these two settings, and the paint context outlives the
        // document that Build replaces. They go back to their defaults before setUp so that a row
        // can still override them.
        paint.brushShapeMode = 0;
        paint.moveCommitOnRelease = false;
        c.setUp(*this);
        const int mask = Drag(c.a, c.b);
        EXPECT_EQ(LastCaption(), c.caption);
        if (c.mask >= 0) {
            EXPECT_EQ(mask, c.mask);
        }
        // The release clears the pressed state but leaves the last button readable.
        EXPECT_FALSE(pointer.IsMouseDown());
        EXPECT_EQ(pointer.GetButton(), 1);
    }
}

TEST_F(PointerToolTest, ColourPickAndDivisionLine)
{
    Build({{kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0xFF00FF00u);
    tool.SetSpoit();
    paint.SetForeColor(0xFF123456u);
    const TPointD w = W(30, 30);
    // The pick reports itself on the press. The table above shows 0 for the same tool because Drag
    // returns only the release's mask.
    EXPECT_EQ(controller.OnPress(1, w.x, w.y, 1.0), 0x1000);
    controller.OnRelease(1, w.x, w.y, 1.0);
    EXPECT_EQ(paint.ForeColor(), 0xFF00FF00u);

    // The division line returns its mask whether or not a frame was cut.
    tool.SetDiv();
    EXPECT_EQ(Drag({10, 10}, {200, 12}), 0xA1);
}

// Feeds the press point and the current position straight into the pointer tool, so the box
// arithmetic is tested without a tool or a drag. From the centre, (50, 50) to (60, 70) gives
// extents 10 and 20, which are doubled to 20 by 40 around the press point, so the corner is (40,
// 30). A square takes the larger extent for both sides: 10 by 40 becomes 40 by 40.
TEST_F(PointerToolTest, ShapeBoxesSquareFromCentreAndRotated)
{
    Build({{kLayer32bpp}}, 0);
    struct Case {
        const char* name;
        TPointD press, now;
        bool square, fromCentre;
        double angle;
        double x, y, w, h;
    };
    const Case cases[] = {
        {"plain", {20, 30}, {60, 50}, false, false, 0, 20, 30, 40, 20},
        {"square: a zero extent takes the other's magnitude, negative", {50, 30}, {50, 70}, true, false, 0, 50, 30,
         -40, 40},
        {"square: the smaller keeps its sign", {50, 30}, {60, 70}, true, false, 0, 50, 30, 40, 40},
        {"from centre", {50, 50}, {60, 70}, false, true, 0, 40, 30, 20, 40},
        {"rotated view: axis-aligned in the window", {100, 100}, {140, 100}, false, false, M_PI / 2, 120, 100, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.GetTransform().SetAngle(c.angle);
        const TPointD p = W(c.press.x, c.press.y), q = W(c.now.x, c.now.y);
        pointer.SetPressPoint(p.x, p.y);
        pointer.SetPosition(q.x, q.y, 1.0);
        double x, y, w, h;
        pointer.ShapeBoxFill(c.square, c.fromCentre, x, y, w, h);
        // In the rotated row x and y hold the centre of the box, not its corner: (120, 100) is
        // halfway between the press and the current point. After the quarter turn, 40 canvas units
        // across appear as 40 units down in the window, hence width 0 and height 40.
        if (c.angle != 0) {
            // The box's sides follow the window: its width is the window extent.
            EXPECT_NEAR(w, 0, 1e-6);
            EXPECT_NEAR(h, 40, 1e-6);
            EXPECT_NEAR(x + w / 2, c.x, 1e-6);
            EXPECT_NEAR(y + h / 2, c.y, 1e-6);
            continue;
        }
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
        EXPECT_NEAR(w, c.w, 1e-9);
        EXPECT_NEAR(h, c.h, 1e-9);
    }
    view.GetTransform().SetAngle(0);
}

// Three clicks collect the corners of a polygon and the double click fills it and empties the
// list. One further press is then ignored, so the tail of a double click does not start a new
// polygon.
TEST_F(PointerToolTest, DoubleClickClosesThePolygonAndSwallowsTheNextPress)
{
    Build({{kLayer32bpp}}, 0);
    doc.BackupCurrentLayer();
    tool.SetFillPolygon();
    for (const TPointD& c : {TPointD(10, 10), TPointD(100, 10), TPointD(100, 80)}) {
        const TPointD w = W(c.x, c.y);
        controller.OnPress(1, w.x, w.y, 1.0);
        controller.OnRelease(1, w.x, w.y, 1.0);
    }
    ASSERT_EQ(controller.GetClickedPoints().size(), 3u);
    EXPECT_EQ(controller.GetObjectTool().OnDoubleClick(), 19);
    EXPECT_EQ(LastCaption(), "Fill (Polygon)");
    EXPECT_TRUE(controller.GetClickedPoints().empty());
    // The press after the double click adds no point.
    const TPointD w = W(40, 40);
    controller.OnPress(1, w.x, w.y, 1.0);
    controller.OnRelease(1, w.x, w.y, 1.0);
    EXPECT_TRUE(controller.GetClickedPoints().empty());
    // The same press again now counts, which shows that only one press is swallowed.
    controller.OnPress(1, w.x, w.y, 1.0);
    controller.OnRelease(1, w.x, w.y, 1.0);
    EXPECT_EQ(controller.GetClickedPoints().size(), 1u);
}

TEST_F(PointerToolTest, LongPressClosesThePolygonOncePerPress)
{
    Build({{kLayer32bpp}}, 0);
    doc.BackupCurrentLayer();
    tool.SetFillPolygon();
    // Only two corners are clicked in full. The third is pressed below and stays down, because the
    // long press is measured while the button is held.
    for (const TPointD& c : {TPointD(10, 10), TPointD(100, 10)}) {
        const TPointD w = W(c.x, c.y);
        controller.OnPress(1, w.x, w.y, 1.0);
        controller.OnRelease(1, w.x, w.y, 1.0);
    }
    const TPointD w = W(100, 80);
    controller.OnPress(1, w.x, w.y, 1.0);
    ASSERT_EQ(controller.GetClickedPoints().size(), 3u);
    bool longHold = false, rendered = false;
    // The threshold is 500 on the test clock and is inclusive: at 499 the timer reports nothing,
    // and one unit later it closes the polygon.
    now += 499;
    EXPECT_EQ(controller.OnTimer(longHold, rendered), 0);
    EXPECT_FALSE(longHold);
    now += 1;
    // The mask is the double click's 19 with 0x100 added.
    EXPECT_EQ(controller.OnTimer(longHold, rendered), 19 | 0x100);
    EXPECT_TRUE(longHold);
    EXPECT_EQ(LastCaption(), "Fill (Polygon)");
    now += 600;
    EXPECT_EQ(controller.OnTimer(longHold, rendered), 0);  // once per press
    // The release that ends the long press must not add a corner to the list just emptied.
    controller.OnRelease(1, w.x, w.y, 1.0);
    EXPECT_TRUE(controller.GetClickedPoints().empty());
}

TEST_F(PointerToolTest, LostReleaseCancelsTheMoveAndAStrokeEndsAfterAToolSwitch)
{
    Build({{kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0xFFFFFFFFu, TRect(0, 0, 100, 100));
    doc.BackupCurrentLayer();
    // A move whose release was lost: the next press drops its offset.
    tool.SetMove();
    TPointD w = W(30, 30);
    controller.OnPress(1, w.x, w.y, 1.0);
    w = W(50, 30);
    // No release follows, so the layer is left with a pending offset when the next press arrives.
    controller.OnDrag(1, w.x, w.y, 1.0);
    EXPECT_TRUE(pointer.IsMovePending());
    EXPECT_NE(Layer(0)->GetMoveX(), 0.0);
    paint.moveCommitOnRelease = true;  // so the cancel does not commit
    controller.OnPress(1, w.x, w.y, 1.0);
    EXPECT_EQ(Layer(0)->GetMoveX(), 0.0);
    // Ends the second press, so that the stroke below starts with no button down.
    controller.OnRelease(1, w.x, w.y, 1.0);

    // A stroke whose tool changed before the release still ends with its step.
    undo.Clear();
    tool.SetBrush();
    paint.moveCommitOnRelease = false;
    w = W(20, 20);
    controller.OnPress(1, w.x, w.y, 1.0);
    ASSERT_TRUE(controller.GetStrokeTool().inProgress);
    w = W(80, 40);
    controller.OnDrag(1, w.x, w.y, 1.0);
    // The tool changes while the stroke is running. The release must go by the stroke in progress
    // and not by the current tool, otherwise the stroke would stay open and leave no undo step.
    tool.SetHand();
    controller.OnRelease(1, w.x, w.y, 1.0);
    EXPECT_FALSE(controller.GetStrokeTool().inProgress);
    EXPECT_EQ(LastCaption(), "Brush");
}

TEST_F(PointerToolTest, BlockedStateAndPressesOutsideTheViewport)
{
    Build({{kLayer32bpp}}, 0);
    tool.SetFillRect();
    controller.SetMode(CToolController::kModeBlocked);
    // Both points lie inside the viewport, so it is the blocked mode alone that turns the press
    // away.
    const TPointD a = W(20, 20), b = W(60, 50);
    EXPECT_EQ(controller.OnPress(1, a.x, a.y, 1.0), 0);
    EXPECT_FALSE(pointer.IsMouseDown());
    EXPECT_EQ(controller.OnRelease(1, b.x, b.y, 1.0), 0);
    EXPECT_EQ(pointer.OnDoubleClick(), 0);
    controller.SetMode(CToolController::kModeNormal);
    // Outside the viewport a press only moves.
    controller.OnPress(1, -5, 10, 1.0);
    EXPECT_FALSE(pointer.IsMouseDown());
    // The right edge is exclusive: the viewport is kWidth wide, so kWidth is the first x outside
    // it.
    controller.OnPress(1, kWidth, 10, 1.0);
    EXPECT_FALSE(pointer.IsMouseDown());
    EXPECT_EQ(undo.GetStepCount(), 0);
}

// At zoom 1 a drag from 10 to 40 gives the lasso (10 + 10 + 40) / 3 = 20, as both kept samples
// still hold the press position. At zoom 2 the point goes in unchanged as 40. The averaging is
// done in window pixels, so the expected value is converted to canvas coordinates before it is
// compared.
TEST_F(PointerToolTest, DragsAreSmoothedOnlyBelowZoomTwo)
{
    Build({{kLayer32bpp}}, 0);
    tool.SetLasso();
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        view.GetTransform().SetZoom(zoom);
        // The lasso keeps its points in the same list as the polygon clicks, and the size check
        // below expects only the two points of this pass.
        controller.GetClickedPoints().clear();
        controller.OnPress(1, 10, 10, 1.0);
        controller.OnDrag(1, 40, 10, 1.0);
        ASSERT_EQ(controller.GetClickedPoints().size(), 2u);
        // The lasso takes the mean of the new and the two kept samples below zoom 2.
        const TPointD expected = view.WindowToCanvas(TPointD(zoom < 2.0 ? 20.0 : 40.0, 10));
        EXPECT_NEAR(controller.GetClickedPoints()[1].x, expected.x, 1e-9);
        controller.OnRelease(1, 40, 10, 1.0);
    }
    view.GetTransform().SetZoom(1.0);
}

TEST_F(PointerToolTest, ZoomDragThresholdsInBothStyles)
{
    Build({{kLayer32bpp}}, 0);
    tool.SetBrush();
    heldKeys = {kKeySpace, kKeyControl};
    // The keys are both held in the set and sent as key events, so a polled read and the event
    // handling agree. The assertion below makes sure the zoom mode is on before any drag is tried.
    controller.OnKeyPress(kKeySpace);
    controller.OnKeyPress(kKeyControl);
    ASSERT_EQ(controller.GetKeyMode(), kKeyModeZoomIn);
    CViewTransform& t = view.GetTransform();
    struct Case {
        const char* name;
        int style, direction, axis;
        std::vector<TPointD> moves;  // window offsets from the press
        double zoom;                 // expected zoom after the release, relative steps or factor
        int steps;                   // step style: zoom steps in (+) or out (-); -99: continuous
    };
    // In step style 61 pixels are enough for a step during the drag and 59 are not; a second step
    // has come by 92. A release adds the click's own step only if the drag did not zoom. In
    // continuous style 15 pixels still count as a click, while 25 give a factor of 1 + 25 / 125 =
    // 1.2.
    const Case cases[] = {
        {"click zooms in once at release", 0, 0, 0, {}, 0, 1},
        {"61 down zooms in during the drag, not again at release", 0, 0, 0, {{0, 61}}, 0, 1},
        {"61 then 31 more zooms twice", 0, 0, 0, {{0, 61}, {0, 92}}, 0, 2},
        {"59 down zooms in at release only", 0, 0, 0, {{0, 59}}, 0, 1},
        {"61 up zooms out", 0, 0, 0, {{0, -61}}, 0, -1},
        {"inverted: up zooms in", 0, 1, 0, {{0, -61}}, 0, 1},
        {"horizontal axis ignores the invert flag", 0, 1, 1, {{61, 0}}, 0, 1},
        {"continuous: 15 does nothing, then the click step", 1, 0, 0, {{0, 15}}, 0, 1},
        {"continuous: 25 scales by 1 + f / 125", 1, 0, 0, {{0, 25}}, 1.2, -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.viewOptions.zoomType = c.style;
        context.viewOptions.zoomDirection = c.direction;
        context.viewOptions.zoomDragAxis = c.axis;
        t.SetZoom(1.0);
        const double start = t.GetZoom();
        // The expected zoom comes from stepping a second transform with ZoomIn and ZoomOut, so the
        // test does not depend on the size of a step.
        CViewTransform reference;
        reference.SetZoom(start);
        // The -99 marker has to be excluded, as its absolute value would otherwise run 99 steps.
        for (int i = 0; i < std::abs(c.steps) && c.steps != -99; ++i) {
            if (c.steps > 0)
                reference.ZoomIn();
            else
                reference.ZoomOut();
        }
        const TPointD p(150, 100);
        controller.OnPress(1, p.x, p.y, 1.0);
        TPointD last = p;
        for (const TPointD& m : c.moves) {
            // Offsets count from the press and not from the previous move, so {0, 61} followed by
            // {0, 92} is 31 further.
            last = TPointD(p.x + m.x, p.y + m.y);
            controller.OnDrag(1, last.x, last.y, 1.0);
        }
        controller.OnRelease(1, last.x, last.y, 1.0);
        if (c.steps == -99) {
            EXPECT_NEAR(t.GetZoom(), start * c.zoom, 1e-9);
        } else {
            EXPECT_NEAR(t.GetZoom(), reference.GetZoom(), 1e-9);
        }
    }
    t.SetZoom(1.0);
    heldKeys.clear();
    // Clearing the held set does not touch the key mode in the controller, so that is reset as
    // well.
    controller.ResetKeys();
}

TEST_F(PointerToolTest, HandPansRotatesWithShiftAndTheResetGuardHoldsHalfASecond)
{
    Build({{kLayer32bpp}}, 0);
    tool.SetHand();
    CViewTransform& t = view.GetTransform();
    // Pan: the canvas point under the press follows the pointer.
    const TPointD anchor = view.WindowToCanvas(TPointD(100, 100));
    controller.OnPress(1, 100, 100, 1.0);
    controller.OnDrag(1, 130, 90, 1.0);
    controller.OnRelease(1, 130, 90, 1.0);
    const TPointD moved = view.CanvasToWindow(anchor);
    EXPECT_NEAR(moved.x, 130, 1e-6);
    EXPECT_NEAR(moved.y, 90, 1e-6);
    // With Ctrl held it neither pans nor rotates.
    heldKeys = {kKeyControl};
    controller.OnPress(1, 100, 100, 1.0);
    controller.OnDrag(1, 140, 140, 1.0);
    controller.OnRelease(1, 140, 140, 1.0);
    EXPECT_NEAR(view.CanvasToWindow(anchor).x, 130, 1e-6);
    // With Shift it rotates; right after a double-click reset it waits half a second.
    heldKeys = {kKeyShift};
    // Any angle other than zero will do; it lets the check after the double click tell a reset
    // from a view that was never turned.
    t.SetAngle(0.3);
    EXPECT_EQ(pointer.OnDoubleClick() & 0x10, 0x10);
    EXPECT_EQ(t.GetAngle(), 0.0);
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    // A quarter turn around the centre of the view: the pointer goes from 50 to the right of it to
    // 50 below it.
    auto rotateDrag = [&] {
        controller.OnPress(1, cx + 50, cy, 1.0);
        controller.OnDrag(1, cx, cy + 50, 1.0);
        controller.OnRelease(1, cx, cy + 50, 1.0);
    };
    // The guard counts from the double click. The first drag comes 400 after it and is ignored;
    // the second comes 600 after it and turns the view.
    now += 400;
    rotateDrag();
    EXPECT_EQ(t.GetAngle(), 0.0);
    now += 200;
    rotateDrag();
    EXPECT_NE(t.GetAngle(), 0.0);
    t.SetAngle(0.0);
    heldKeys.clear();
}

TEST_F(PointerToolTest, BrushSizeDragByAltCtrl)
{
    Build({{kLayer32bpp}}, 0);
    tool.SetBrush();
    heldKeys = {kKeyAlt, kKeyControl};
    controller.OnKeyPress(kKeyAlt);
    controller.OnKeyPress(kKeyControl);
    ASSERT_EQ(controller.GetKeyMode(), kKeyModeBrushSize);
    const int steps = undo.GetStepCount();
    controller.OnPress(1, 100, 100, 1.0);
    EXPECT_TRUE(pointer.IsBrushSizeDrag());
    EXPECT_EQ(controller.OnDrag(1, 140, 100, 1.0) & 0x4, 0x4);
    // Each window pixel to the right adds a quarter to the radius: 40 pixels add 10, which takes 3
    // to 13.
    EXPECT_NEAR(brush.curR, 3.0 + 40 * 0.25, 1e-9);
    // Both bits, 0x400 and 0x4, must be present; other bits are not checked.
    EXPECT_EQ(controller.OnRelease(1, 140, 100, 1.0) & 0x404, 0x404);
    EXPECT_FALSE(pointer.IsBrushSizeDrag());
    EXPECT_NEAR(brush.curR, 13.0, 1e-9);
    EXPECT_EQ(undo.GetStepCount(), steps);  // no stroke
    heldKeys.clear();
    controller.ResetKeys();
}

TEST_F(PointerToolTest, TransformHandleDragsPerMode)
{
    Build({{kLayer32bpp}}, 0);
    FillPattern(*Layer(0), 1);
    CTransformTool transform(&view);
    controller.SetTransformTool(&transform);
    auto begin = [&](bool move) {
        FillSelection(TRect(100, 60, 40, 40), 255);
        ASSERT_TRUE(move ? transform.BeginMove(&doc, true) : transform.BeginFree(&doc));
    };
    // Drops the transform instead of committing it, so the next part begins on the original layer.
    // The sources are released only after the restore.
    auto end = [&] {
        transform.RestoreSaved();
        transform.ReleaseSources();
    };
    // Makes a single move instead of the fixture's stepped Drag. Modifier keys are read from
    // heldKeys, so a part that needs one sets it before calling and clears it afterwards.
    auto drag = [&](TPointD a, TPointD b) {
        TPointD w = W(a.x, a.y);
        controller.OnPress(1, w.x, w.y, 1.0);
        w = W(b.x, b.y);
        controller.OnDrag(1, w.x, w.y, 1.0);
        controller.OnRelease(1, w.x, w.y, 1.0);
    };
    begin(false);
    // A copy, because the numbers derived from it are used again after the transform has ended and
    // restarted.
    const TRect r = transform.GetSourceRect();
    const double x1 = r.x + r.w, ym = r.y + r.h / 2.0, xm = r.x + r.w / 2.0;

    // Fix centre: the right handle dragged across the centre mirrors the box.
    transform.SetFixCenter(true);
    // The handle starts half a width right of the centre and ends a quarter width left of it, so
    // the scale is (-w / 4) / (w / 2) = -0.5. The centre does not move, hence the zero offset.
    drag({x1, ym}, {xm - r.w / 4.0, ym});
    EXPECT_NEAR(transform.GetScaleX(), -0.5, 1e-9);
    EXPECT_NEAR(transform.GetScaleY(), 1.0, 1e-9);
    EXPECT_NEAR(transform.GetOffsetX(), 0.0, 1e-9);
    end();

    // The opposite side fixed: the right handle 10 further out widens the box and moves its centre by 5.
    begin(false);
    transform.SetFixCenter(false);
    drag({x1, ym}, {x1 + 10, ym});
    EXPECT_NEAR(transform.GetScaleX(), (r.w + 10.0) / r.w, 1e-9);
    EXPECT_NEAR(transform.GetOffsetX(), 5.0, 1e-9);
    EXPECT_NEAR(transform.GetOffsetY(), 0.0, 1e-9);
    // The body moves by the canvas delta.
    drag({xm, ym}, {xm + 7, ym - 3});
    EXPECT_NEAR(transform.GetOffsetX(), 12.0, 1e-9);
    EXPECT_NEAR(transform.GetOffsetY(), -3.0, 1e-9);
    // Ctrl on a handle switches to four-corner editing; a corner then moves alone.
    heldKeys = {kKeyControl};
    // The corners must be computed again after the scaling and moving above, or corner 2 would be
    // read at an outdated place and the press would miss it.
    transform.ComputeCorners();
    const TPointD c2 = *transform.GetCorner(2);
    drag(c2, {c2.x + 4, c2.y + 6});
    heldKeys.clear();
    EXPECT_TRUE(transform.IsDistort());
    end();

    // A move-started transform with Shift moves along the larger axis from its base offsets.
    transform.SetMode(0);
    begin(true);
    transform.SetBaseOffsetX(0);
    transform.SetBaseOffsetY(0);
    heldKeys = {kKeyShift};
    // 30 across is larger than 10 down, so Shift keeps the x part and drops the y part.
    drag({xm, ym}, {xm + 30, ym + 10});
    heldKeys.clear();
    EXPECT_NEAR(transform.GetOffsetX(), 30.0, 1e-9);
    EXPECT_NEAR(transform.GetOffsetY(), 0.0, 1e-9);
    EXPECT_NEAR(transform.GetBaseOffsetX(), 30.0, 1e-9);  // the release keeps them as the base
    end();

    // Mesh with left-right symmetry: a point and its mirrored partner; the middle column has none.
    begin(false);
    transform.SetMeshSize(5, 5);
    transform.SetSymmetricX(true);
    // The points are copied, since the drag changes the mesh they are read from. Moving one of 25
    // points by 2 shifts the centroid by 0.08, and a mirror image shifts by twice that. The
    // partner therefore ends 2 - 0.16 = 1.84 to the left, not a full 2.
    const TPointD p = *transform.GetMeshPoint(0, 1), partner = *transform.GetMeshPoint(4, 1);
    drag(p, {p.x + 2, p.y});
    EXPECT_NEAR(transform.GetMeshPoint(0, 1)->x, p.x + 2, 1e-9);
    // The partner mirrors about the mesh centroid taken after the move (moved by 2 / 25).
    EXPECT_NEAR(transform.GetMeshPoint(4, 1)->x, partner.x - 2 + 2 * (2.0 / 25), 1e-6);
    // Column 2 is the middle one of columns 0 to 4 and would mirror onto itself, so only the
    // dragged point may move.
    const TPointD mid = *transform.GetMeshPoint(2, 3), beside = *transform.GetMeshPoint(1, 3);
    drag(mid, {mid.x, mid.y + 3});
    EXPECT_NEAR(transform.GetMeshPoint(2, 3)->y, mid.y + 3, 1e-9);
    EXPECT_EQ(*transform.GetMeshPoint(1, 3), beside);
    end();
    controller.SetTransformTool(nullptr);
}

// A body drag inside a running transform with a shape tool current only moves the box: the release neither
// selects (the commit would erase through the new selection) nor fills.
TEST_F(PointerToolTest, ShapeReleasesRefuseWhileATransformRuns)
{
    CTransformTool transform(&view);
    controller.SetTransformTool(&transform);
    const std::pair<const char*, std::function<void()>> tools[] = {
        {"selection rectangle", [&] { tool.SetSelectRect(); }},
        {"selection ellipse", [&] { tool.SetSelectEllipse(); }},
        {"fill rectangle", [&] { tool.SetFillRect(); }},
        {"fill ellipse", [&] { tool.SetFillEllipse(); }},
    };
    for (const auto& [name, setTool] : tools) {
        SCOPED_TRACE(name);
        Build({{kLayer32bpp}}, 0);
        FillPattern(*Layer(0), 1);
        undo.Clear();
        setTool();
        FillSelection(TRect(100, 60, 40, 40), 255);
        // Taken once the selection is set and before the transform begins, so it is the state that
        // the restore has to bring back.
        const TDocState before = Capture(doc);
        ASSERT_TRUE(transform.BeginFree(&doc));
        // The press lies inside the box and well away from its handles, so the drag moves the body
        // by (10, 10).
        Drag({115, 75}, {125, 85});
        EXPECT_NEAR(transform.GetOffsetX(), 10.0, 1e-9);
        EXPECT_NEAR(transform.GetOffsetY(), 10.0, 1e-9);
        EXPECT_EQ(LastCaption(), "");
        transform.RestoreSaved();
        transform.ReleaseSources();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));  // the selection and the layer as they were
    }
    controller.SetTransformTool(nullptr);
}

TEST_F(PointerToolTest, DoubleClickEndsTheCurveRulerEdit)
{
    Build({{kLayer32bpp}}, 0);
    tool.SetBrush();
    CSnapRuler& ruler = context.snapRuler;
    struct Case {
        std::vector<TPointD> points;
        bool kept;
    };
    const std::vector<TPointD> saved = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // Two points are too few for a curve: the edit ends and the saved points come back. Three are
    // enough: they stay, also become the saved points, and the edit time is set to the current
    // clock.
    for (const Case& c : {Case{{{10, 10}, {20, 20}}, false}, Case{{{10, 10}, {20, 20}, {30, 10}}, true}}) {
        SCOPED_TRACE(c.points.size());
        ruler.kind = CSnapRuler::kCurve;
        ruler.editing = true;
        ruler.savedPoints = saved;
        ruler.points = c.points;
        // Moves the clock off its starting value, so the edit time compared below must have been
        // stamped by this double click.
        now += 1000;
        EXPECT_EQ(pointer.OnDoubleClick() & 0x40, 0x40);
        EXPECT_FALSE(ruler.editing);
        EXPECT_EQ(ruler.points, c.kept ? c.points : saved);
        EXPECT_EQ(ruler.savedPoints, c.kept ? c.points : saved);
        if (c.kept) {
            EXPECT_EQ(ruler.editTime, uint64_t(now));
        }
    }
    ruler.kind = CSnapRuler::kOff;
}

TEST_F(PointerToolTest, BucketDragFillsEachNewlyTouchedRegionOnce)
{
    struct Case {
        const char* name;
        bool dragFill;
        TPointD to;
        int fills;
    };
    const Case cases[] = {
        {"under 10 window pixels: one fill at release", true, {25, 30}, 1},
        {"a long drag fills the press region and the one it reaches", true, {80, 30}, 2},
        {"without the option a long drag fills once", false, {80, 30}, 1},
    };
    // The drag takes 12 steps, so the 60 pixel drags advance 5 at a time and touch the first
    // region in several moves. A total of 2 therefore also shows that a region already filled is
    // not filled again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({{kLayer32bpp}}, 0);
        FillValue(*Layer(0), 0xFFFFFFFFu);
        FillValue(*Layer(0), 0xFF000000u, TRect(50, 0, 2, kHeight));  // a wall between two white regions
        doc.BackupCurrentLayer();
        undo.Clear();
        tool.SetBucket();
        paint.bucketDragFill = c.dragFill;
        Drag({20, 30}, c.to, 12);
        EXPECT_EQ(undo.GetStepCount(), c.fills);
        EXPECT_EQ(LastCaption(), "Fill (Bucket)");
        EXPECT_FALSE(pointer.IsBucketDragFill());
    }
}

// The brush ellipse is stroked closed: its ring has no gap where the polygon's last point meets its first.
TEST_F(PointerToolTest, BrushEllipseIsStrokedAsAClosedRing)
{
    Build({{kLayer32bpp}}, 0);
    doc.BackupCurrentLayer();
    // A thin stroke is used on purpose, since a wide one could cover a gap where the ring closes.
    brush.SetSimple(1.0, false, false, 0.0);
    brush.curR = 1.0;
    tool.SetBrush();
    paint.brushShapeMode = 5;
    Drag({20, 20}, {120, 80});
    paint.brushShapeMode = 0;
    ASSERT_EQ(LastCaption(), "Brush (Shape)");
    const koru::CImageTile32& image = Layer(0)->GetTiles32();
    // Accepts ink anywhere in the 3 by 3 block around a pixel, so rounding of the sampled curve by
    // one pixel does not count as a gap.
    const auto inked = [&image](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                uint32_t p = 0;
                image.GetPixel(&p, x + dx, y + dy);
                if (p >> 24)
                    return true;
            }
        return false;
    };
    // The starting values are chosen so that an empty image gives a negative width and stops at
    // the assertions below.
    int left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            uint32_t p = 0;
            image.GetPixel(&p, x, y);
            if (p >> 24)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
        }
    ASSERT_GT(right - left, 80);
    ASSERT_GT(bottom - top, 40);
    // The ellipse is measured from its ink, not from the drag. The + 1 counts the last pixel in
    // full, and 1 is taken off each half extent to get from the outer edge to the middle of the
    // stroke. Ink from 19 to 120, for example, gives centre 70 and half width 50.
    const double cx = (left + right + 1) / 2.0, cy = (top + bottom + 1) / 2.0;
    const double a = (right - left + 1) / 2.0 - 1.0, b = (bottom - top + 1) / 2.0 - 1.0;
    int gaps = 0;
    for (int i = 0; i < 720; ++i) {
        // Half-degree steps, so 720 of them make a full turn. With a half width near 50 a step is
        // shorter than a pixel, and no part of the ring is skipped.
        const double t = i * M_PI / 360.0;
        gaps += !inked(int(std::floor(cx + a * std::cos(t))), int(std::floor(cy + b * std::sin(t))));
    }
    EXPECT_EQ(gaps, 0);
}
