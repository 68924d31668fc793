// The freehand stroke tool through its controller: the checks before a stroke, the point intake, pen up
// with its one undo step, cancel, and the straight-line ruler lock.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "brush/base/paint_context.h"
#include "brush/brush_engine.h"
#include "brush/noise_table.h"
#include "brush/paint_engine.h"
#include "brush/pen_replay.h"
#include "canvas/base/refresh_bits.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/view_options.h"
#include "canvas/stroke_tool.h"
#include "stroke_fixture.h"
#include "core/util/progress.h"
#include "doc_compare.h"
#include "document/undo/undo_record.h"
#include "objects/base/material.h"
#include "tools/base/snap.h"

namespace {

// Runs whole strokes through a controller, a document and an undo list, then judges them by state:
// a captured document before the stroke, after it, and after undo, redo or cancel. Complete
// strokes go through the fixture's Stroke helper, which leaves the pen down when its last argument
// is false; tests of a single sample call AddPoint, PenUp and Cancel themselves. Pixels filled
// straight into a layer, mask or selection are followed by the matching backup or reload before
// the stroke, so that undo and cancel have the right pixels to return to. Held keys come from this
// set.
std::set<int32_t> g_keys;

struct StrokeToolTest : StrokeFixture {
    void SetUp() override
    {
        StrokeFixture::SetUp();
        g_keys.clear();
        // The lambda captures nothing, so it can read the keys only because the set has static
        // storage; as a fixture member it would be out of reach. A test presses or releases keys
        // by assigning to the set, with nothing to reinstall.
        SetKeyStateProvider([](int32_t key) { return g_keys.count(key) != 0; });
        brush.SetSimple(5.0, false, false, 0.0);
        brush.curR = 5.0;
    }
    void TearDown() override
    {
        // The key provider and the dirty mode are set through free functions and not on a fixture
        // member, so they are put back here even when a test stops early at a failed ASSERT.
        SetKeyStateProvider(nullptr);
        SetBrushDirtyMode(false);
    }

    // The undo position lies one past the last applied step, hence the minus one. At least one
    // step must be applied; after an Undo this gives the step before the undone one, so tests read
    // it before they undo.
    const TUndoRecord& LastStep() { return undo.UndoSide(undo.GetPosition() - 1); }
};

}  // namespace

// One text serves both expectations of a row: an empty one means that the stroke may start, any
// other that it is refused with exactly this status text.
TEST_F(StrokeToolTest, HeldKeysBlockTheStrokeWithTheirNames)
{
    struct Case {
        // A std::set sorts its members, so the order in the braces has no effect. The order in the
        // expected text, such as [Space] before [Alt], comes from the tool.
        std::set<int32_t> keys;
        int shapeMode;
        const char* text;
    };
    const Case cases[] = {
        {{}, 0, ""},
        {{kKeySpace}, 0, "[Space]"},
        {{kKeyAlt, kKeySpace}, 0, "[Space][Alt]"},
        {{kKeyNonConvert}, 0, "[無変換]"},
        {{kKeyA, kKeyShift}, 0, "[A][Shift]"},
        {{kKeyShift}, 1, ""},  // Shift blocks only freehand strokes
        {{kKeyControl}, 0, ""},
    };
    Build({{kLayer32bpp}}, 0);
    for (const Case& c : cases) {
        g_keys = c.keys;
        paint.brushShapeMode = c.shapeMode;
        // Cleared before each row, so a text left by the row before cannot pass for this one's.
        // The Shift row with shape mode 1 expects an empty text right after a row that shows
        // [A][Shift].
        controller.SetStatusText(0, QString());
        EXPECT_EQ(tool.CanStartStroke(), *c.text == 0) << c.text;
        EXPECT_EQ(controller.GetStatusText(0), QString::fromUtf8(c.text));
    }
    paint.brushShapeMode = 0;
    // The curve ruler waits for its ready flag and for 300 ms after its last edit; Ctrl holds it too.
    g_keys.clear();
    context.snapRuler.kind = CSnapRuler::kCurve;
    context.snapRuler.curveReady = false;
    EXPECT_FALSE(tool.CanStartStroke());
    context.snapRuler.curveReady = true;
    // An edit time one second ahead of the clock cannot be 300 ms old yet, however slowly the test
    // runs.
    context.snapRuler.editTime = uint64_t(GetElapsedMs()) + 1000;
    EXPECT_FALSE(tool.CanStartStroke());
    context.snapRuler.editTime = 0;
    // With the clock fixed at 5000 and the edit time at 0, the last edit is 5000 ms old, well over
    // the 300 ms wait. The result then doesn't depend on how long the program has been running.
    SetClockSourceForTest([] { return int64_t(5000); });
    EXPECT_TRUE(tool.CanStartStroke());
    SetClockSourceForTest(nullptr);
    g_keys = {kKeyControl};
    EXPECT_FALSE(tool.CanStartStroke());
}

// The reasons seen here are 0 for none, 1 hidden, 2 locked, 4 a brush that the target does not
// take, and 5 a folder with nothing to paint. IsReady has to agree with them: true for 0 and false
// for the rest.
TEST_F(StrokeToolTest, BlockReasonOverKindsDepthsAndFolders)
{
    struct Case {
        int layerKind;
        // The letters set up the layer: h hides it, l locks it and M gives it a mask. The mask is
        // not edited until SetMaskEditTarget(1) is called.
        const char* layerFlags;
        const char* folderFlags;
        int brushKind;
        int drawSubKind;  // 0 brush, 1 eraser
        bool editMask;
        int reason;
    };
    const Case cases[] = {
        {kLayer32bpp, "", "", kBrushPen, 0, false, 0},
        {kLayer32bpp, "h", "", kBrushPen, 0, false, 1},
        {kLayer32bpp, "", "h", kBrushPen, 0, false, 1},  // hidden through its folder
        {kLayer32bpp, "l", "", kBrushPen, 0, false, 2},
        {kLayer32bpp, "", "l", kBrushPen, 0, false, 2},
        {kLayer1bpp, "", "", kBrushWatercolour, 0, false, 4},
        {kLayer1bpp, "", "", kBrushWatercolour, 1, false, 0},  // the eraser tool is not refused
        {kLayer1bpp, "", "", kBrushAir, 0, false, 0},
        {kLayer8bpp, "", "", kBrushWatercolour, 0, false, 0},
        {kLayer64bpp, "", "", kBrushDot, 0, false, 4},
        {kLayer64bpp, "", "", kBrushPen, 0, false, 0},
        {kLayer32bpp, "M", "", kBrushWatercolour, 0, true, 4},  // a mask takes only a few kinds
        {kLayer32bpp, "M", "", kBrushEdge, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layerKind << c.layerFlags << "|" << c.folderFlags << " kind "
                                        << c.brushKind << " tool " << c.drawSubKind);
        // The painted layer has id 1 and names the folder, id 2, as its parent; -1 stands for no
        // parent. The last argument makes index 0 current, so folder flags reach the check only
        // through the parent.
        Build({{c.layerKind, 1, 2, c.layerFlags}, {kLayerFolder, 2, -1, c.folderFlags}}, 0);
        if (c.editMask)
            Layer(0)->SetMaskEditTarget(1);
        brush.SetKind(c.brushKind);
        context.toolState.drawSubKind = c.drawSubKind;
        EXPECT_EQ(tool.BlockReason(), c.reason);
        EXPECT_EQ(tool.IsReady(), c.reason == 0);
    }
    // The folder itself current: nothing to paint unless its mask is edited or the selection pen draws;
    // hidden still comes first.
    brush.SetKind(kBrushEdge);
    context.toolState.drawSubKind = 0;
    Build({{kLayer32bpp, 1, 2, ""}, {kLayerFolder, 2, -1, "M"}}, 1);
    EXPECT_EQ(tool.BlockReason(), 5);
    Layer(1)->SetMaskEditTarget(1);
    EXPECT_EQ(tool.BlockReason(), 0);
    Layer(1)->SetMaskEditTarget(0);
    context.viewOptions.selectionPen = true;
    EXPECT_EQ(tool.BlockReason(), 0);
    context.viewOptions.selectionPen = false;
    Build({{kLayer32bpp, 1, 2, ""}, {kLayerFolder, 2, -1, "h"}}, 1);
    EXPECT_EQ(tool.BlockReason(), 1);
    // Having no brush at all gives the same reason, 4, as a brush kind that the target refuses.
    paint.SetCurrentBrush(nullptr);
    Build({{kLayer32bpp}}, 0);
    EXPECT_FALSE(tool.IsBrushUsableOnTarget());
    EXPECT_EQ(tool.BlockReason(), 4);
}

// Each pixel format must record its own kind of undo step, and the 32- and 64-bit formats do so
// with the dirty mode off and on. Comparing the whole document after undo and redo also catches
// pixels changed outside the area that the step stored.
TEST_F(StrokeToolTest, StrokeOnEachFormatRecordsOneBrushStepThatUndoesExactly)
{
    const struct {
        int kind;
        bool tiles;
        TUndoKind recorded;
    } cases[] = {
        {kLayer64bpp, false, kUndoPixels64}, {kLayer32bpp, false, kUndoPixels32}, {kLayer8bpp, false, kUndoPixels8},
        {kLayer1bpp, false, kUndoPixels1},   {kLayer32bpp, true, kUndoPixels32},  {kLayer64bpp, true, kUndoPixels64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << (c.tiles ? " tiles" : " rect"));
        undo.Clear();
        Build({{c.kind}}, 0);
        SetBrushDirtyMode(c.tiles);
        // The pattern ends at x = 150 while the stroke runs from x = 20 to 200, so one step has to
        // restore both patterned and blank pixels.
        FillPattern(*Layer(0), 3, TRect(0, 0, 150, 200));
        doc.BackupCurrentLayer();
        const TDocState before = Capture(doc);
        const int steps = undo.GetStepCount();
        Stroke({{20, 20}, {60, 30}, {140, 60}, {200, 150}});
        EXPECT_FALSE(tool.inProgress);
        EXPECT_TRUE(paint.strokeList.IsEmpty());
        // An ASSERT and not an EXPECT, because LastStep below reads the step at position - 1 and
        // must not run without one.
        ASSERT_EQ(undo.GetStepCount(), steps + 1);
        EXPECT_EQ(LastStep().caption, "Brush");
        EXPECT_EQ(LastStep().kind, c.recorded);
        const TDocState after = Capture(doc);
        EXPECT_FALSE(SameDocument(before, after));
        EXPECT_FALSE(view.repaints.empty());
        controller.Undo();
        EXPECT_TRUE(SameDocument(before, Capture(doc))) << "after undo";
        controller.Redo();
        EXPECT_TRUE(SameDocument(after, Capture(doc))) << "after redo";
        // The next stroke starts from the pixels as they are now.
        Stroke({{30, 180}, {120, 190}});
        // No backup call stands between the redo and the second stroke. Its undo must give the
        // state after the first stroke; old pixels taken from a stale backup would bring back
        // something else.
        controller.Undo();
        EXPECT_TRUE(SameDocument(after, Capture(doc))) << "second stroke undone";
    }
}

TEST_F(StrokeToolTest, SamplesWithoutThePointerDownOrWithAHeldScriptBaseAreIgnored)
{
    Build({{kLayer32bpp}}, 0);
    tool.AddPoint(TStrokePoint(10, 10, 1.0), false, true);
    EXPECT_FALSE(tool.inProgress);
    EXPECT_TRUE(paint.strokeList.IsEmpty());
    // A force from pen up passes without the pointer.
    tool.AddPoint(TStrokePoint(10, 10, 1.0), true, true);
    EXPECT_TRUE(tool.inProgress);
    tool.Cancel();
    // A locked layer takes nothing.
    Build({{kLayer32bpp, 0, -1, "l"}}, 0);
    // With the pointer down, the lock is what is left to refuse the sample. Without this line the
    // test would pass for the reason already covered above.
    controller.GetMoveTool().SetMouseDown(true);
    tool.AddPoint(TStrokePoint(10, 10, 1.0), false, true);
    EXPECT_FALSE(tool.inProgress);
}

TEST_F(StrokeToolTest, StabiliserWindowAndFirstPressure)
{
    struct Case {
        // A brush correction of -1 takes the context's value, while 0 or more replaces it. A pen
        // in proximity adds one: -1 with context 2 gives 2 for the mouse and 3 for the pen, and 0
        // gives 0 and 1. An active ruler makes the window 0 whatever the rest says.
        int brushCorrection, contextCorrection;
        bool pen;
        int rulerKind;
        int window;
    };
    const Case cases[] = {
        {-1, 2, false, CSnapRuler::kOff, 2}, {-1, 2, true, CSnapRuler::kOff, 3},
        {0, 2, false, CSnapRuler::kOff, 0},  {0, 2, true, CSnapRuler::kOff, 1},
        {-1, 5, true, CSnapRuler::kXY, 0},   // ruler strokes are not stabilised
    };
    CTabletState tablet;
    controller.SetTabletState(&tablet);
    Build({{kLayer32bpp}}, 0);
    for (const Case& c : cases) {
        brush.correction = c.brushCorrection;
        paint.brushCorrection = c.contextCorrection;
        tablet.SetInProximity(c.pen);
        if (c.pen)
            tablet.SetPenSeen();
        context.snapRuler.kind = c.rulerKind;
        tool.ConfigureStabiliser();
        EXPECT_EQ(paint.strokeList.windowLength, c.window) << c.brushCorrection << c.pen << c.rulerKind;
    }
    // The controller was given the address of a local object, so it is detached before that object
    // goes out of scope. The pressure checks below then run without a tablet state.
    controller.SetTabletState(nullptr);
    context.snapRuler.kind = CSnapRuler::kOff;

    const struct {
        bool pointerPen, bothZero;
        double pressure;
    } firsts[] = {{false, false, 0.8}, {true, false, 0.8 * 0.35}, {true, true, 0.0}};
    brush.correction = 0;
    for (const auto& f : firsts) {
        paint.pointerPenInput = f.pointerPen;
        paint.brushBothZero = f.bothZero;
        controller.GetMoveTool().SetMouseDown(true);
        tool.AddPoint(TStrokePoint(40, 40, 0.8), false, true);
        tool.AddPoint(TStrokePoint(50, 40, 0.8), false, true);
        ASSERT_EQ(tool.accepted.size(), 2u);
        // The first sample alone is changed: pen input scales 0.8 by 0.35 to 0.28, and the
        // both-zero switch makes it 0 even for a pen. The second sample keeps its 0.8 in all three
        // rows.
        EXPECT_NEAR(tool.accepted[0].pressure, f.pressure, 1e-12);
        EXPECT_NEAR(tool.accepted[1].pressure, f.bothZero ? 0.8 : 0.8, 1e-12);
        tool.Cancel();
    }
}

// The divisor that follows from the numbers is 30 window pixels: a move of 15 gives 0.5, and a
// move of 45 would give 1.5 but is held at 1. The first sample has no predecessor, so its speed is
// 0.
TEST_F(StrokeToolTest, SpeedIsTheWindowDistanceOverTheDivisor)
{
    Build({{kLayer32bpp}}, 0);
    brush.correction = 0;
    controller.GetMoveTool().SetMouseDown(true);
    tool.AddPoint(TStrokePoint(40, 40, 1.0), false, true);
    tool.AddPoint(TStrokePoint(55, 40, 1.0), false, true);   // 15 window pixels
    tool.AddPoint(TStrokePoint(100, 40, 1.0), false, true);  // 45
    ASSERT_EQ(tool.accepted.size(), 3u);
    EXPECT_EQ(tool.accepted[0].speed, 0.0);
    EXPECT_NEAR(tool.accepted[1].speed, 0.5, 1e-12);
    EXPECT_EQ(tool.accepted[2].speed, 1.0);
    tool.Cancel();
}

TEST_F(StrokeToolTest, TailForATapAndForADrag)
{
    Build({{kLayer32bpp}}, 0);
    paint.brushCorrection = 2;
    brush.correction = -1;
    Stroke({{50, 50}});
    EXPECT_EQ(view.GetLastStroke().Count(), 1);  // a tap gets no tail
    EXPECT_EQ(LastStep().caption, "Brush");
    Stroke({{50, 50}, {60, 55}, {80, 60}});
    // Window 2: the release is fed 2 + 3 times.
    EXPECT_EQ(view.GetLastStroke().Count(), 3 + 5);
    const TStrokePoint end = view.GetLastStroke().Points().back();
    // Feeding the release several times lets the smoothed stroke catch up, so that it ends on the
    // release point and not short of it.
    EXPECT_NEAR(end.x, 80, 1e-9);
    EXPECT_NEAR(end.y, 60, 1e-9);

    // Tail pressures: 1 only for a release at full pressure or with pressure off; 0 with both-zero.
    const struct {
        double release;
        bool usePressure, bothZero;
        double tail;
    } cases[] = {{1.0, true, false, 1.0}, {0.7, true, false, 0.0}, {0.7, false, false, 1.0}, {1.0, false, true, 0.0}};
    // The brush still has correction -1 from above, so this sets the window to 0 and the tail to 0
    // + 3 points.
    paint.brushCorrection = 0;
    for (const auto& c : cases) {
        paint.usePressure = c.usePressure;
        paint.brushBothZero = c.bothZero;
        controller.GetMoveTool().SetMouseDown(true);
        tool.AddPoint(TStrokePoint(20, 20, 1.0), false, true);
        tool.AddPoint(TStrokePoint(40, 20, 1.0), false, true);
        controller.GetMoveTool().SetMouseDown(false);
        tool.PenUp(TStrokePoint(60, 20, c.release));
        // Two samples were added before the release. The release at x = 60 is not counted apart
        // from the tail: its three tail points make up the rest, five in all.
        ASSERT_EQ(view.GetLastStroke().Count(), 2 + 3);
        EXPECT_EQ(view.GetLastStroke().Points().back().pressure, c.tail) << c.release << c.usePressure << c.bothZero;
    }
}

TEST_F(StrokeToolTest, CancelRestoresTheLayerAndRecordsNothing)
{
    Build({{kLayer32bpp}}, 0);
    FillPattern(*Layer(0), 5);
    doc.BackupCurrentLayer();
    const TDocState before = Capture(doc);
    const int steps = undo.GetStepCount();
    Stroke({{20, 20}, {120, 80}, {250, 150}}, false);
    // Shows that the stroke did change the layer; without it, the equality after Cancel would also
    // hold for a stroke that drew nothing.
    EXPECT_FALSE(SameDocument(before, Capture(doc)));
    tool.Cancel();
    EXPECT_FALSE(tool.inProgress);
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
    EXPECT_EQ(undo.GetStepCount(), steps);
    tool.PenUp(TStrokePoint(250, 150, 1.0));  // nothing left to end
    EXPECT_EQ(undo.GetStepCount(), steps);
}

TEST_F(StrokeToolTest, EraseThroughCancelRestoresEveryLayerAndPenUpRecordsThemAll)
{
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "pen up");
        undo.Clear();
        // Three pixel formats are stacked with the top index, 2, current. The stroke thus has to
        // reach layers that are not current and whose pixels are stored differently.
        Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer64bpp}}, 2);
        for (int i = 0; i < 3; ++i) {
            FillPattern(*Layer(i), i + 1);
            // The pattern was written straight into the pixels, so the cached bounds are brought
            // up to date before the stroke works on these layers.
            Layer(i)->UpdateBoundsCache();
        }
        doc.BackupCurrentLayer();
        brush.SetKindEraser();
        brush.options.value[0] = 1;  // erase through
        ASSERT_TRUE(brush.IsEraseThrough());
        context.toolState.drawSubKind = 1;
        const TDocState before = Capture(doc);
        uint32_t under = 0;
        // (100, 100) lies on the path, between the samples at x = 90 and 120, and belongs to a
        // layer that is not current. Its alpha, the top 8 bits, has to drop.
        Layer(0)->GetTiles32().GetPixel(&under, 100, 100);
        Stroke({{30, 100}, {60, 100}, {90, 100}, {120, 100}, {150, 100}, {180, 100}, {210, 100}, {240, 100}}, !cancel);
        uint32_t erased = 0;
        Layer(0)->GetTiles32().GetPixel(&erased, 100, 100);
        EXPECT_LT(erased >> 24, under >> 24);  // a layer under the current one is erased too
        if (cancel) {
            EXPECT_FALSE(SameDocument(before, Capture(doc)));
            tool.Cancel();
            EXPECT_TRUE(SameDocument(before, Capture(doc)));
            EXPECT_EQ(undo.GetStepCount(), 0);
        } else {
            ASSERT_EQ(undo.GetStepCount(), 1);
            // The plural caption marks a step that covers several layers; a stroke on one layer is
            // called Brush. A single Undo must bring back all three.
            EXPECT_EQ(LastStep().caption, "Brushes");
            const TDocState after = Capture(doc);
            EXPECT_FALSE(SameDocument(before, after));
            controller.Undo();
            EXPECT_TRUE(SameDocument(before, Capture(doc)));
            controller.Redo();
            EXPECT_TRUE(SameDocument(after, Capture(doc)));
        }
    }
}

// Hiding or locking the layer would stop a new stroke with reason 1 or 2, but a stroke already
// begun has pixels on the layer. Pen up must still close it and record them, or they would stay
// without an undo step.
TEST_F(StrokeToolTest, TargetHiddenMidStrokeStillEndsTheStrokeWithItsStep)
{
    for (const char* change : {"hide", "lock"}) {
        SCOPED_TRACE(change);
        undo.Clear();
        Build({{kLayer32bpp}}, 0);
        FillPattern(*Layer(0), 4, TRect(0, 0, 100, 100));
        doc.BackupCurrentLayer();
        const TDocState before = Capture(doc);
        Stroke({{20, 20}, {120, 80}, {200, 120}}, false);
        if (std::string(change) == "hide")
            Layer(0)->SetVisible(false);
        else
            Layer(0)->SetLocked(true);
        tool.PenUp(TStrokePoint(200, 120, 1.0));
        EXPECT_FALSE(tool.inProgress);
        EXPECT_TRUE(paint.strokeList.IsEmpty());
        ASSERT_EQ(undo.GetStepCount(), 1);
        EXPECT_EQ(LastStep().caption, "Brush");
        // The flags were changed directly and the one recorded step is the brush's, so Undo does
        // not put them back. Both are reset by hand, which leaves the pixels as what the
        // comparison tests.
        Layer(0)->SetVisible(true);
        Layer(0)->SetLocked(false);
        controller.Undo();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
    }
}

TEST_F(StrokeToolTest, SelectionPenCaptions)
{
    for (int mode : {0, 1}) {
        undo.Clear();
        Build({{kLayer32bpp}}, 0);
        // The starting selection is the opposite of what the mode produces: mode 1 erases from 255
        // down to 0, mode 0 paints from 0 up to 255. Either way the stroke has something to
        // change.
        FillSelection(TRect(0, 0, 300, 200), mode == 1 ? 255 : 0);
        doc.ReloadCurrentSelection();
        context.viewOptions.selectionPen = true;
        context.viewOptions.selectionPenMode = mode;
        context.toolState.kind = TToolState::kSelect;
        context.toolState.selectSubKind = 5;
        const TDocState before = Capture(doc);
        Stroke({{40, 90}, {120, 90}, {200, 90}});
        ASSERT_EQ(undo.GetStepCount(), 1);
        EXPECT_EQ(LastStep().caption, mode == 1 ? "SelectErase" : "SelectPen");
        // 7 is neither of the expected results, so a read that left the variable untouched would
        // fail in both modes.
        uint8_t v = 7;
        doc.GetCurrentSelection()->GetMask().GetPixel(&v, 120, 90);
        EXPECT_EQ(v, mode == 1 ? 0 : 255);
        controller.Undo();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
        context.viewOptions.selectionPen = false;
        context.toolState.kind = TToolState::kDraw;
    }
}

// Whatever is drawn while the pen moves and again at pen up must end as one step: a single Undo
// has to lead back to the blank layer, with no trace of the earlier drawing.
TEST_F(StrokeToolTest, PressurePresetRedrawsTheStrokeIntoOneStep)
{
    Build({{kLayer32bpp}}, 0);
    doc.BackupCurrentLayer();
    brush.SetSimple(6.0, true, false, 0.0);
    brush.pressurePreset.enabled = true;
    const TDocState before = Capture(doc);
    Stroke({{20, 100}, {80, 100}, {150, 100}, {260, 100}});
    ASSERT_EQ(undo.GetStepCount(), 1);
    EXPECT_EQ(LastStep().caption, "Brush");
    const TDocState after = Capture(doc);
    EXPECT_FALSE(SameDocument(before, after));
    controller.Undo();
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
    controller.Redo();
    EXPECT_TRUE(SameDocument(after, Capture(doc)));
}

TEST_F(StrokeToolTest, StraightRulersLockTheDirectionOfTheFirstMovement)
{
    struct Case {
        int kind;
        double angle;
        std::vector<TPointD> points;
        bool horizontal;  // the stroke ends on the press row, else on the press column
    };
    // The points turn away late on purpose. The first row is about 10 pixels from the press at its
    // second sample and 20 at its third, so it has passed the 15-pixel mark before the last sample
    // drops to y = 120; the stroke must still end at y = 50.
    const Case cases[] = {
        {CSnapRuler::kXY, 0, {{50, 50}, {60, 52}, {70, 53}, {90, 55}, {100, 120}}, true},
        {CSnapRuler::kXY, 0, {{50, 50}, {52, 60}, {53, 75}, {56, 90}, {120, 100}}, false},
        // Angle 0 with a mainly vertical movement locks across the angle.
        {CSnapRuler::kParallel, 0, {{100, 40}, {102, 50}, {103, 60}, {105, 80}, {110, 120}}, false},
        {CSnapRuler::kParallel, 0, {{40, 100}, {50, 102}, {60, 103}, {80, 106}, {120, 110}}, true},
        // A stroke shorter than 15 pixels locks at pen up.
        {CSnapRuler::kXY, 0, {{50, 50}, {53, 51}, {56, 52}}, true},
    };
    paint.brushCorrection = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " to " << c.points.back().x << ","
                                        << c.points.back().y);
        Build({{kLayer32bpp}}, 0);
        context.snapRuler.kind = c.kind;
        context.snapRuler.angle = c.angle;
        Stroke(c.points);
        const TPointD press = c.points.front();
        ASSERT_GT(view.GetLastStroke().Count(), 2);
        // The loop covers the samples taken before the lock as well, so choosing the direction has
        // to move the points already stored onto the line, not just the later ones.
        for (const TStrokePoint& p : view.GetLastStroke().Points()) {
            if (c.horizontal)
                EXPECT_NEAR(p.y, press.y, 1e-9);
            else
                EXPECT_NEAR(p.x, press.x, 1e-9);
        }
        // Nothing is drawn off the line.
        uint32_t off = 0;
        // A pixel 30 away from the line, level with the last raw sample: (100, 80) for the first
        // row. A brush 5 wide on the line cannot reach it, so paint there would come from an
        // unsnapped point.
        const TPointD side = c.horizontal ? TPointD(c.points.back().x, press.y + 30) : TPointD(press.x + 30, c.points.back().y);
        Layer(0)->GetTiles32().GetPixel(&off, int(side.x), int(side.y));
        EXPECT_EQ(off >> 24, 0u);
        uint32_t on = 0;
        Layer(0)->GetTiles32().GetPixel(&on, int(press.x), int(press.y));
        EXPECT_GT(on >> 24, 0u);
    }
    context.snapRuler.kind = CSnapRuler::kOff;
}

TEST_F(StrokeToolTest, RadialRulerSnapsFromTheFirstSample)
{
    Build({{kLayer32bpp}}, 0);
    paint.brushCorrection = 0;
    context.snapRuler.kind = CSnapRuler::kRadial;
    context.snapRuler.centreX = 150;
    context.snapRuler.centreY = 100;
    Stroke({{100, 100}, {90, 110}, {70, 80}, {40, 120}});
    // The press at (100, 100) lies level with the centre (150, 100), so the ray is horizontal. A
    // point keeps its distance from the centre: (70, 80) is about 82.5 away and lands near (67.5,
    // 100).
    for (const TStrokePoint& p : view.GetLastStroke().Points())
        EXPECT_NEAR(p.y, 100.0, 1e-9);  // the ray from the centre through the press point
    context.snapRuler.kind = CSnapRuler::kOff;
}

TEST_F(StrokeToolTest, CurvePointUnderThePointer)
{
    Build({{kLayer32bpp}}, 0);
    CSnapRuler& r = context.snapRuler;
    r.kind = CSnapRuler::kCurve;
    EXPECT_EQ(tool.CurvePointUnderPointer(), -1);  // no points
    // The points are not in order of distance, and the result is an index into this list: the
    // pointer at (65, 42) is about 5 pixels from (60, 40), which gives 2. -1 stands for no hit.
    r.points = {{10, 10}, {200, 150}, {60, 40}};
    r.pointer = TPointD(65, 42);
    EXPECT_EQ(tool.CurvePointUnderPointer(), 2);
    r.pointer = TPointD(250, 10);  // 140 window pixels from the nearest
    EXPECT_EQ(tool.CurvePointUnderPointer(), -1);
    r.pointer = TPointD(65, 42);
    r.editing = true;
    EXPECT_EQ(tool.CurvePointUnderPointer(), -1);
    r.editing = false;
    r.kind = CSnapRuler::kCircle;
    EXPECT_EQ(tool.CurvePointUnderPointer(), -1);
    r.kind = CSnapRuler::kOff;
}

TEST_F(StrokeToolTest, MaskAndPenLayerStrokesRecordTheirOwnSteps)
{
    // An edited mask: the step records the mask.
    Build({{kLayer32bpp, 0, -1, "M"}}, 0);
    Layer(0)->SetMaskEditTarget(1);
    ASSERT_TRUE(Layer(0)->IsEditingMask());
    doc.BackupCurrentLayer();
    // The mask has a backup of its own, apart from the layer's, and the stroke changes the mask.
    doc.BackupCurrentMask();
    const TDocState before = Capture(doc);
    Stroke({{30, 50}, {90, 50}, {150, 50}, {210, 50}});
    ASSERT_EQ(undo.GetStepCount(), 1);
    EXPECT_EQ(LastStep().caption, "Brush");
    EXPECT_EQ(LastStep().kind, kUndoMaskPixels);
    uint16_t m = 0;
    Layer(0)->GetMask()->GetImage().GetPixel(&m, 120, 50);
    EXPECT_GT(m, 0);
    controller.Undo();
    EXPECT_TRUE(SameDocument(before, Capture(doc)));

    // A pen layer keeps a copy of the stroke and records a pen-stroke step.
    undo.Clear();
    Build({{kLayerPen}}, 0);
    doc.BackupCurrentLayer();
    Stroke({{30, 50}, {90, 50}, {150, 50}, {210, 50}});
    ASSERT_EQ(undo.GetStepCount(), 1);
    EXPECT_EQ(LastStep().kind, kUndoPenStroke);
    ASSERT_EQ(Layer(0)->GetPenStrokes().Strokes().size(), 1u);
    const TPenStroke& recorded = Layer(0)->GetPenStrokes().Strokes()[0];
    EXPECT_EQ(recorded.points.Count(), view.GetLastStroke().Count());
    EXPECT_TRUE(recorded.dirty);
    // A plain copy of the points would keep the pointer to the brush they were drawn with. It must
    // point into the record itself, or later changes to that brush would alter a finished stroke.
    EXPECT_EQ(recorded.points.brush, &recorded.brushInfo);
    EXPECT_FALSE(recorded.bounds.IsEmpty());
    EXPECT_FALSE(recorded.tiles.IsClean());
    EXPECT_EQ(recorded.seed, int64_t(tool.strokeSeed));
    EXPECT_EQ(recorded.colour.color, tool.style.color);
    // Copied by value, because the Undo below empties the stroke list and leaves the reference
    // above dangling. After Redo the stroke is looked up afresh for the same reason.
    const TRect recordedBounds = recorded.bounds;
    controller.Undo();
    EXPECT_TRUE(Layer(0)->GetPenStrokes().Strokes().empty());
    controller.Redo();
    ASSERT_EQ(Layer(0)->GetPenStrokes().Strokes().size(), 1u);
    EXPECT_EQ(Layer(0)->GetPenStrokes().Strokes()[0].bounds, recordedBounds);

    // The canvas timer re-renders the layer from its strokes; the finishing tick asks for the layer and
    // navigator refresh.
    InstallPenStrokeReplay();
    Layer(0)->RedrawAllPenStrokes();
    EXPECT_TRUE(Layer(0)->IsPenRendering());
    int flags = 0, ticks = 0;
    bool longHold = false, rendered = false;
    // The limit of 1000 ticks turns a rendering that does not finish into a failed check instead
    // of a hang. The flags are overwritten on each pass, so the check after the loop sees those of
    // the last tick.
    while (Layer(0)->IsPenRendering() && ticks < 1000) {
        flags = controller.OnTimer(longHold, rendered);
        EXPECT_TRUE(rendered);
        ++ticks;
    }
    EXPECT_EQ(unsigned(flags), refresh_bits::NAVI_R | refresh_bits::LAYER_R);
    // Pins the numeric value of the two combined bits, so renumbering them would fail here even
    // though the named comparison above still held.
    EXPECT_EQ(flags, 0x820);
    uint32_t px = 0;
    Layer(0)->GetTiles32().GetPixel(&px, 120, 50);
    EXPECT_NE(px >> 24, 0u);
    Layer(0)->GetTiles32().GetPixel(&px, 120, 150);
    EXPECT_EQ(px, 0u);
    // The replay was installed through a free function, outside the fixture, so it is removed by
    // hand for the tests that follow.
    SetPenReplayStep(nullptr);
}

TEST_F(StrokeToolTest, SoftDabsAreRedrawnAtTheRulerLock)
{
    // The start drawn before the lock stays drawn for an airbrush as for a pen.
    for (int kind : {kBrushPen, kBrushAir}) {
        SCOPED_TRACE(kind);
        Build({{kLayer64bpp}}, 0);
        brush.SetKind(kind);
        paint.brushCorrection = 0;
        context.snapRuler.kind = CSnapRuler::kXY;
        Stroke({{50, 50}, {55, 51}, {60, 52}, {70, 53}, {90, 54}, {130, 56}});
        uint64_t start = 0, end = 0;
        // x = 52 lies in the part drawn before the stroke is 15 pixels long, x = 128 near its end.
        // Both are read on row 50, the press height, where the lock moves the stroke; the top 16
        // bits are the alpha.
        Layer(0)->GetTiles64().GetPixel(&start, 52, 50);
        Layer(0)->GetTiles64().GetPixel(&end, 128, 50);
        EXPECT_GT(start >> 48, 0u);
        EXPECT_GT(end >> 48, 0u);
    }
    context.snapRuler.kind = CSnapRuler::kOff;
}

TEST_F(StrokeToolTest, CircleRulerStrokesFollowTheCircle)
{
    Build({{kLayer32bpp}}, 0);
    paint.brushCorrection = 0;
    CSnapRuler& r = context.snapRuler;
    r.kind = CSnapRuler::kCircle;
    r.centreX = 150;
    r.centreY = 100;
    Stroke({{190, 100}, {185, 125}, {160, 145}, {140, 140}});
    ASSERT_GT(view.GetLastStroke().Count(), 4);  // several path points per move
    // The radius is the distance of the press from the centre, 190 - 150 = 40. Later samples give
    // way to it: (185, 125) is about 43 from the centre, yet the points made from it must lie at
    // 40.
    for (const TStrokePoint& p : view.GetLastStroke().Points())
        EXPECT_NEAR(std::hypot(p.x - 150, p.y - 100), 40.0, 1e-6);
    r.kind = CSnapRuler::kOff;
}

TEST_F(StrokeToolTest, ThreadedInputSkipsDrawingAfterASlowStep)
{
    // Static, so that the capture-free lambda can read it and the test can move time forward by
    // adding to it.
    static int64_t clock = 10000;
    SetClockSourceForTest([] { return clock; });
    Build({{kLayer32bpp}}, 0);
    paint.brushCorrection = 0;
    context.viewOptions.threadedInput = true;
    controller.GetMoveTool().SetMouseDown(true);
    tool.AddPoint(TStrokePoint(20, 20, 1.0), false, true);
    tool.AddPoint(TStrokePoint(40, 20, 1.0), false, true);
    // Set by hand, so the test does not depend on a drawing step that really takes long.
    tool.slow = true;
    const uint32_t drawn = tool.drawnCount;
    clock += 50;  // within 100 ms of the last drawing step: accepted, not drawn
    tool.AddPoint(TStrokePoint(60, 20, 1.0), false, true);
    EXPECT_EQ(tool.drawnCount, drawn);
    EXPECT_EQ(tool.accepted.size(), 3u);
    // The clock is now 110 ms past the last drawing step, over the limit of 100. Drawing catches
    // up: the count goes to 4, which includes the sample that was accepted but left undrawn.
    clock += 60;
    tool.AddPoint(TStrokePoint(80, 20, 1.0), false, true);
    EXPECT_EQ(tool.drawnCount, 4u);
    tool.Cancel();
    context.viewOptions.threadedInput = false;
    SetClockSourceForTest(nullptr);
}

TEST_F(StrokeToolTest, CanAcceptInputNeedsADrawingToolAFreehandShapeAndAnObjectModeThatDraws)
{
    struct Case {
        int toolKind;
        bool selectionPen;
        int shapeMode;
        // Mode 1 draws, 0 and 4 do not, and 2 depends on the object-tool switch. The rows test 2
        // with the switch on; the check after the loop turns it off and expects input to be
        // accepted.
        int objectMode;
        bool pending;
        bool accepts;
    };
    const Case cases[] = {
        {TToolState::kDraw, false, 0, 1, false, true},
        {TToolState::kFill, false, 0, 1, false, false},
        {TToolState::kFill, true, 0, 1, false, true},  // the selection pen draws whatever the tool
        {TToolState::kDraw, false, 1, 1, false, false},
        {TToolState::kDraw, false, 0, 0, false, false},
        {TToolState::kDraw, false, 0, 4, false, false},
        {TToolState::kDraw, false, 0, 2, false, false},  // mode 2 while the object-tool switch is on
        {TToolState::kDraw, false, 0, 1, true, false},   // the controller is not ready
    };
    Build({{kLayer32bpp}}, 0);
    for (const Case& c : cases) {
        context.toolState.kind = c.toolKind;
        context.viewOptions.selectionPen = c.selectionPen;
        paint.brushShapeMode = c.shapeMode;
        controller.GetMoveTool().SetMode(c.objectMode);
        controller.SetStrokePending(c.pending);
        EXPECT_EQ(tool.CanAcceptInput(), c.accepts)
            << c.toolKind << c.selectionPen << c.shapeMode << c.objectMode << c.pending;
    }
    context.viewOptions.pointerToolSwitch = false;
    controller.GetMoveTool().SetMode(2);
    context.toolState.kind = TToolState::kDraw;
    context.viewOptions.selectionPen = false;
    paint.brushShapeMode = 0;
    // The last row left the controller pending, so this and the other settings go back to values
    // that accept input. Mode 2 with the switch off is then what the check tests.
    controller.SetStrokePending(false);
    EXPECT_TRUE(tool.CanAcceptInput());
    g_keys = {kKeySpace};
    EXPECT_FALSE(tool.CanAcceptInput());
}

TEST_F(StrokeToolTest, RepaintGoesCellByCellOnlyInDirtyModeForScatteredCells)
{
    paint.brushSymmetry.mode = CSymmetry::kMirror;  // copies at both sides of the canvas
    paint.brushCorrection = 0;
    for (bool dirtyMode : {false, true}) {
        SCOPED_TRACE(dirtyMode);
        // The canvas is 1000 wide, so the stroke at x = 20 to 80 has its mirror copy near 920 to
        // 980. One rectangle around both is over 900 wide, well past the 500 tested below, while
        // the dirty mode must keep each repaint within 128.
        Build({{kLayer32bpp}}, 0, 1000, 200);
        SetBrushDirtyMode(dirtyMode);
        Stroke({{20, 60}, {40, 60}, {60, 60}, {80, 60}}, false);
        ASSERT_FALSE(view.repaints.empty());
        bool wide = false;
        for (const TRect& r : view.repaints) {
            EXPECT_LE(r.w, dirtyMode ? 128 : 1000);
            wide = wide || r.w > 500;
        }
        EXPECT_EQ(wide, !dirtyMode);  // one rectangle spans both copies
        tool.Cancel();
    }
    paint.brushSymmetry.mode = CSymmetry::kOff;
}

TEST_F(StrokeToolTest, NoiseTableIsRefilledAfterADitheredStroke)
{
    const struct {
        int layerKind, brushKind;
        // A refill is expected for the airbrush on a 1-bit layer. The pen on that layer and the
        // airbrush on a 32-bit layer leave the table alone, so neither the format nor the brush is
        // enough by itself.
        bool refill;
    } cases[] = {{kLayer1bpp, kBrushAir, true}, {kLayer1bpp, kBrushPen, false}, {kLayer32bpp, kBrushAir, false}};
    for (const auto& c : cases) {
        Build({{c.layerKind}}, 0);
        brush.SetKind(c.brushKind);
        // Copied into a vector because the table is refilled in place; two pointers to it would
        // compare equal whatever happened.
        const std::vector<uint8_t> before(NoiseTableData(), NoiseTableData() + kNoiseTableSide * 4);
        Stroke({{30, 50}, {90, 50}, {150, 50}});
        const std::vector<uint8_t> after(NoiseTableData(), NoiseTableData() + kNoiseTableSide * 4);
        EXPECT_EQ(before != after, c.refill) << c.layerKind << " " << c.brushKind;
    }
}

TEST_F(StrokeToolTest, ThreeDRulerFollowsTheBestAlignedGuideOfTheStageUnderTheViewCentre)
{
    // The stroke runs mostly right: the vanishing point to the far left lines up with it better than the
    // one straight below, and a parallel direction only when it is better still.
    struct Case {
        std::vector<TPointD> vanish;
        std::vector<double> angles;
        // -1 means that no guide of that sort was chosen. A stage without guides gives -1 for
        // both, yet its layer and object are still recorded.
        int vanishChosen, angleChosen;
    };
    const Case cases[] = {
        {{{-700, 60}, {150, 900}}, {}, 0, -1},
        {{{150, 900}}, {0.05}, -1, 0},
        {{}, {}, -1, -1},
    };
    paint.brushCorrection = 0;
    for (const Case& c : cases) {
        Build({{kLayer32bpp}, {kLayerVector}}, 0);
        int index = -1;
        CMaterial* far = Layer(1)->GetObjectList().AppendNewMaterial(index);
        far->MakeStage3D();
        // This stage comes first in the list but lies outside the view centre, so the expected
        // object index of 1 shows that the choice goes by position and not by list order.
        far->GetRect() = TRect(900, 900, 50, 50);  // away from the view centre
        CMaterial* stage = Layer(1)->GetObjectList().AppendNewMaterial(index);
        stage->MakeStage3D();
        stage->GetRect() = TRect(-100, -100, 600, 500);
        stage->Get3DRenderer().vanishPoints = c.vanish;
        stage->Get3DRenderer().parallelAngles = c.angles;
        // The stage's guides are in its own pixels: shifted by its box origin onto the canvas.
        for (TPointD& v : stage->Get3DRenderer().vanishPoints) {
            // The table gives canvas positions and the stage's box starts at (-100, -100). The
            // point (-700, 60) is therefore stored as (-600, 160), and adding the box origin leads
            // back to it.
            v.x += 100;
            v.y += 100;
        }
        context.snapRuler.kind = CSnapRuler::k3D;
        const std::vector<TPointD> points = {{100, 60}, {110, 62}, {125, 63}, {140, 66}, {170, 75}};
        Stroke(points);
        EXPECT_EQ(context.snapRuler.choiceLayer, 1);
        EXPECT_EQ(context.snapRuler.choiceObject, 1);
        EXPECT_EQ(context.snapRuler.choiceVanish, c.vanishChosen);
        EXPECT_EQ(context.snapRuler.choiceAxisAngle, c.angleChosen);
        for (const TStrokePoint& p : view.GetLastStroke().Points()) {
            if (c.vanishChosen == 0) {
                // On the line from (-700, 60) through the press point (100, 60).
                EXPECT_NEAR(p.y, 60.0, 1e-6);
            } else if (c.angleChosen == 0) {
                // The distance of the point from the line through the press (100, 60) at 0.05
                // radians; it is zero for a point on that line.
                EXPECT_NEAR((p.y - 60.0) * std::cos(0.05) - (p.x - 100.0) * std::sin(0.05), 0.0, 1e-6);
            }
        }
    }
    context.snapRuler.kind = CSnapRuler::kOff;
}

TEST_F(StrokeToolTest, CancelRestoresTheMaskAndTheSelectionToo)
{
    for (const char* mode : {"mask", "selection"}) {
        SCOPED_TRACE(mode);
        undo.Clear();
        const bool mask = std::string(mode) == "mask";
        Build({{kLayer32bpp, 0, -1, mask ? "M" : ""}}, 0);
        if (mask) {
            FillMaskPattern(*Layer(0), 2);
            Layer(0)->SetMaskEditTarget(1);
            doc.BackupCurrentMask();
        } else {
            // The selection is full up to x = 150 and the pen is set to erase, so the stroke from
            // x = 30 removes something that Cancel has to bring back.
            FillSelection(TRect(0, 0, 150, 200), 255);
            doc.ReloadCurrentSelection();
            context.viewOptions.selectionPen = true;
            context.viewOptions.selectionPenMode = 1;
            context.toolState.kind = TToolState::kSelect;
            context.toolState.selectSubKind = 5;
        }
        doc.BackupCurrentLayer();
        const TDocState before = Capture(doc);
        Stroke({{30, 50}, {60, 50}, {90, 50}, {120, 50}, {150, 50}, {180, 50}}, false);
        EXPECT_FALSE(SameDocument(before, Capture(doc)));
        tool.Cancel();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
        EXPECT_EQ(undo.GetStepCount(), 0);
        context.viewOptions.selectionPen = false;
        context.toolState.kind = TToolState::kDraw;
    }
}

TEST_F(StrokeToolTest, LiquifyStrokesRecordByTheMultiLayerOption)
{
    for (bool several : {false, true}) {
        SCOPED_TRACE(several);
        undo.Clear();
        Build({{kLayer32bpp}, {kLayer32bpp}}, 0);
        for (int i = 0; i < 2; ++i) {
            FillPattern(*Layer(i), i + 1);
            Layer(i)->UpdateBoundsCache();
        }
        doc.BackupCurrentLayer();
        // Cleared first, so that the flag checked at the end is the work of this stroke.
        doc.SetLiquifyPending(false);
        brush.SetKind20();
        brush.options.kind20Flag = several;
        context.toolState.drawSubKind = 4;
        Stroke({{30, 50}, {60, 50}, {90, 50}, {120, 50}});
        ASSERT_EQ(undo.GetStepCount(), 1);
        EXPECT_EQ(LastStep().caption, several ? "Brushes" : "Liquify");
        EXPECT_EQ(LastStep().kind, several ? kUndoLayersTiles : kUndoLiquify);
        // The single-layer stroke leaves a liquify pending and has a step kind of its own; the
        // stroke over several layers is recorded like other strokes of that sort and leaves
        // nothing pending.
        EXPECT_EQ(doc.IsLiquifyPending(), !several);
    }
}
