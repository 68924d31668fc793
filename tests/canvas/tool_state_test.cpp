// The tool state's families and predicates, the held-key predicates and the key modes.

#include <gtest/gtest.h>

#include <vector>

#include "canvas/base/key_history.h"
#include "canvas/base/tool_state.h"
#include "canvas_fixture.h"
#include "core/util/progress.h"

// Runs tables of expected answers through the tool state and the key predicates, then repeats part
// of the key table on a live controller. A row becomes either a tool set by setter or by raw
// fields, or a list of keys pressed into a history, from which the mode is computed together with
// the tool and the pointer's place. The live-key test works through a global provider instead of a
// history, so it has to take the provider out and clear its flags at the end.
TEST(ToolState, SettersAndPredicates)
{
    TToolState t;
    EXPECT_TRUE(t.IsBrushTool());
    EXPECT_FALSE(t.strokeBufferHold);

    struct Case {
        void (TToolState::*set)();
        int kind;
        bool (TToolState::*is)() const;
    };
    const Case cases[] = {
        {&TToolState::SetBrush, 0, &TToolState::IsBrushTool},
        {&TToolState::SetEraser, 0, &TToolState::IsEraserTool},
        {&TToolState::SetDot, 0, &TToolState::IsDotTool},
        {&TToolState::SetLiquify, 0, &TToolState::IsLiquifyTool},
        {&TToolState::SetFillRect, 1, &TToolState::IsFillRectTool},
        {&TToolState::SetFillEllipse, 1, &TToolState::IsFillEllipseTool},
        {&TToolState::SetFillPolygon, 1, &TToolState::IsFillPolygonTool},
        {&TToolState::SetBucket, 1, &TToolState::IsBucketTool},
        {&TToolState::SetFillLasso, 1, &TToolState::IsFillLassoTool},
        {&TToolState::SetPath, 3, &TToolState::IsPathTool},
        {&TToolState::SetDiv, 4, &TToolState::IsDivTool},
        {&TToolState::SetSelectRect, 5, &TToolState::IsSelectRectTool},
        {&TToolState::SetSelectEllipse, 5, &TToolState::IsSelectEllipseTool},
        {&TToolState::SetSelectPolygon, 5, &TToolState::IsSelectPolygonTool},
        {&TToolState::SetLasso, 5, &TToolState::IsLassoTool},
        {&TToolState::SetWand, 5, &TToolState::IsWandTool},
        {&TToolState::SetSelectPen, 5, &TToolState::IsSelectPenTool},
        {&TToolState::SetMove, 6, &TToolState::IsMoveTool},
        {&TToolState::SetHand, 7, &TToolState::IsHandTool},
        {&TToolState::SetSpoit, 7, &TToolState::IsSpoitTool},
        {&TToolState::SetText, 8, &TToolState::IsTextTool},
        {&TToolState::SetGrad, 9, &TToolState::IsGradTool},
    };
    // One state passes through all rows, so each setter also has to switch off the tool the
    // previous row left behind.
    for (const Case& c : cases) {
        (t.*c.set)();
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_TRUE((t.*c.is)());
        int hits = 0;
        // The row's own predicate is counted too, so a sum of 1 means that no other predicate in
        // the table answers for this tool.
        for (const Case& other : cases)
            hits += (t.*other.is)() ? 1 : 0;
        EXPECT_EQ(hits, 1) << "kind " << c.kind;  // exactly one tool at a time
    }

    // The path tool keeps its sub-kind; other families keep theirs.
    t.pathSubKind = 2;
    // Leaving the path family and coming back must not touch pathSubKind: the 2 written above has
    // to survive both setters.
    t.SetBrush();
    t.SetPath();
    EXPECT_TRUE(t.IsPathSubKind2());
    // The wand stores 4 as the selection sub-kind; the fill setter then changes kind from 5 to 1
    // and has to leave that 4 alone.
    t.SetWand();
    t.SetFillEllipse();
    EXPECT_EQ(t.selectSubKind, 4);
}

TEST(ToolState, CompoundPredicates)
{
    struct Case {
        // A row fills in the sub-kind that belongs to its kind and leaves the others 0, so {5, 0,
        // 0, 3, 0} is selection family, sub-kind 3.
        int kind, draw, fill, select, view;
        bool brushStroke, freehand, dragRect, shapeFill, layerEdit, brushOrPen;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, true, true, false, false, true, true},      // brush
        {0, 2, 0, 0, 0, false, false, false, false, true, false},   // dot pen
        {0, 3, 0, 0, 0, true, true, false, false, true, false},     // pattern pen
        {1, 0, 6, 0, 0, false, false, true, true, true, false},     // rectangle frame
        {1, 0, 7, 0, 0, false, true, false, false, true, false},    // fill lasso
        {1, 0, 4, 0, 0, false, false, false, false, true, false},   // bucket
        {5, 0, 0, 3, 0, false, true, false, false, false, false},   // lasso
        {5, 0, 0, 1, 0, false, false, true, false, false, false},   // ellipse selection
        {5, 0, 0, 5, 0, true, true, false, false, false, true},     // selection pen
        {7, 0, 0, 0, 2, false, false, false, false, false, false},  // eyedropper
        {9, 0, 0, 0, 0, false, false, false, false, true, false},   // gradation
    };
    for (const Case& c : cases) {
        // A fresh state per row keeps sub-kinds of earlier rows out, and writing the fields
        // directly tests the predicates apart from the setters.
        TToolState t;
        t.kind = c.kind;
        t.drawSubKind = c.draw;
        t.fillSubKind = c.fill;
        t.selectSubKind = c.select;
        t.viewSubKind = c.view;
        const std::string at = "kind " + std::to_string(c.kind);
        EXPECT_EQ(t.IsBrushStrokeTool(), c.brushStroke) << at;
        EXPECT_EQ(t.IsFreehandTool(), c.freehand) << at;
        EXPECT_EQ(t.IsDragRectTool(), c.dragRect) << at;
        EXPECT_EQ(t.IsShapeFillTool(), c.shapeFill) << at;
        EXPECT_EQ(t.IsLayerEditTool(), c.layerEdit) << at;
        EXPECT_EQ(t.IsBrushOrSelectPen(), c.brushOrPen) << at;
    }

    // Still the default brush: with the tool unchanged, the argument alone turns the point-list
    // answer from true for 2 to false for 1.
    TToolState t;
    EXPECT_TRUE(t.IsPointListTool(2));
    EXPECT_FALSE(t.IsPointListTool(1));
    EXPECT_TRUE(t.IsLineDragTool(1));
    EXPECT_TRUE(t.IsShapeMode6(6));
    // Move is kind 6, outside the draw family, so the result is whatever the argument supplies.
    t.SetMove();
    EXPECT_FALSE(t.IsDrawKindOr(false));
    EXPECT_TRUE(t.IsDrawKindOr(true));
    t.kind = 7;
    t.viewSubKind = 5;
    EXPECT_TRUE(t.IsLineDragTool(0));
}

namespace {

// Presses the keys in list order and releases none, so they all count as held; an empty list gives
// an empty history.
CKeyStateHistory Held(const std::vector<uint64_t>& keys)
{
    CKeyStateHistory h;
    for (uint64_t k : keys)
        h.keyDown(k);
    return h;
}

}  // namespace

TEST(KeyModes, PredicatesAndModesOverHeldSets)
{
    const uint64_t S = kKeyShift, C = kKeyControl, A = kKeyAlt, Sp = kKeySpace, N = kKeyNonConvert;
    struct Case {
        std::vector<uint64_t> held;
        bool pattern;  // the pattern pen is the tool
        bool inside;   // the pointer is over the canvas widget
        int mode;
        int combine;   // 0 replace, 1 add, 2 subtract, 3 intersect
    };
    // The mode follows the whole held set, not a single key: Ctrl alone gives 13, with Space 6,
    // with Alt 10, with both 7. Shift gives 8 and kKeyA gives 12, yet together they give 0. The
    // combine column depends on the keys alone, which is why the two Shift rows share 1 while
    // their modes differ.
    const Case cases[] = {
        {{}, false, true, 0, 0},
        {{Sp}, false, true, 1, 0},
        {{N}, false, true, 2, 0},
        {{Sp, S}, false, true, 2, 0},
        {{A, Sp}, false, true, 2, 0},
        {{A}, false, true, 3, 0},
        {{A, S}, false, true, 4, 0},
        {{A}, true, true, 5, 0},
        {{A, S}, true, true, 0, 0},
        {{Sp, C}, false, true, 6, 0},
        {{C, A, Sp}, false, true, 7, 0},
        {{S}, false, true, 8, 1},
        {{S}, false, false, 0, 1},  // Shift outside the canvas: no line, the selection still adds
        {{C, A}, false, true, 10, 0},
        {{kKeyA}, false, true, 12, 0},
        {{C}, false, true, 13, 2},
        {{S, C}, false, true, 0, 3},
        {{S, kKeyA}, false, true, 0, 0},  // two unrelated keys
    };
    for (const Case& c : cases) {
        const CKeyStateHistory keys = Held(c.held);
        // Rows without the pattern flag run with the default brush; sub-kind 3 of the draw family
        // turns Alt from mode 3 into mode 5.
        TToolState tool;
        if (c.pattern)
            tool.drawSubKind = 3;
        // The first predicate that holds decides, so Shift with Ctrl reaches 3 only if both the
        // add and the subtract predicate reject the pair.
        const int combine = IsSelectAddKeys(keys) ? 1 : IsSelectSubtractKeys(keys) ? 2 : IsSelectIntersectKeys(keys) ? 3 : 0;
        std::string at;
        for (uint64_t k : c.held)
            at += std::to_string(k) + " ";
        EXPECT_EQ(ComputeKeyMode(keys, tool, c.inside), c.mode) << at;
        EXPECT_EQ(combine, c.combine) << at;
        EXPECT_EQ(IsSelectReplaceKeys(keys), c.combine == 0) << at;
        // Space alone shows the difference from the line above: it still replaces the selection,
        // but it is neither an empty set nor a selection modifier, so this predicate must be
        // false.
        EXPECT_EQ(IsPlainOrSelectModifier(keys), c.held.empty() || c.combine != 0) << at;
    }
    EXPECT_TRUE(IsNoKeyOrShift(Held({})));
    EXPECT_TRUE(IsNoKeyOrShift(Held({S})));
    EXPECT_FALSE(IsNoKeyOrShift(Held({S, C})));
    EXPECT_TRUE(IsOnlyKeyZ(Held({kKeyZ})));
}

namespace {
// Kept at namespace scope because the provider lambda captures nothing; the values outlive the
// test, hence the reset at its end.
bool g_escape = false;
bool g_space = false;
}  // namespace

TEST(KeyModes, LiveKeys)
{
    // Answers at the moment of the query, so flipping a flag changes the next result without any
    // key event. Keys other than Escape and Space read as up.
    SetKeyStateProvider([](int32_t key) { return (key == kKeyEscape && g_escape) || (key == kKeySpace && g_space); });
    EXPECT_FALSE(IsEscapeDown());
    EXPECT_TRUE(noKeyHeld());
    g_escape = true;
    EXPECT_TRUE(IsEscapeDown());
    EXPECT_FALSE(noKeyHeld());
    // Escape goes up before Space goes down, so the next check fails to find a free keyboard
    // because of Space alone.
    g_escape = false;
    g_space = true;
    EXPECT_FALSE(noKeyHeld());
    SetKeyStateProvider(nullptr);
    g_escape = g_space = false;
}

namespace {
// Adds nothing to the fixture; the derived name gives these tests a suite of their own.
struct KeyModeTest : CanvasFixture {};
}  // namespace

TEST_F(KeyModeTest, UpdateKeyModeFollowsTheRingAndTheTemporaryFlags)
{
    Build({{kLayer32bpp}}, 0);
    // Has to be a reference: the presses below must land in the history the controller reads.
    CKeyStateHistory& keys = controller.GetKeyHistory();
    CMoveTool& mover = controller.GetMoveTool();
    view.SetPointerInside(true);

    keys.keyDown(kKeySpace);
    controller.UpdateKeyMode();
    EXPECT_EQ(controller.GetKeyMode(), kKeyModePan);
    EXPECT_TRUE(mover.IsTempPan());

    // Space, then Ctrl: pan becomes zoom in, the pan flag is cleared and the pointer becomes the anchor.
    mover.SetMouseDown(true);
    mover.SetPointerPos(TPointD(12, 34));
    // Empties the recorded repaints so that the count of 1 below belongs to this one mode change.
    view.Reset();
    keys.keyDown(kKeyControl);
    controller.UpdateKeyMode();
    EXPECT_EQ(controller.GetKeyMode(), kKeyModeZoomIn);
    EXPECT_FALSE(mover.IsTempPan());
    EXPECT_EQ(mover.GetZoomAnchor().x, 12.0);
    EXPECT_EQ(view.repaints.size(), 1u);  // leaving pan with the pointer down repaints the view
    mover.SetMouseDown(false);

    // Space has stayed down since the start, so Shift now makes the pair Space and Shift, which is
    // rotate.
    keys.keyUp(kKeyControl);
    keys.keyDown(kKeyShift);
    controller.UpdateKeyMode();
    EXPECT_EQ(controller.GetKeyMode(), kKeyModeRotate);
    EXPECT_TRUE(mover.IsTempRotate());
    keys.clear();
    controller.UpdateKeyMode();
    EXPECT_EQ(controller.GetKeyMode(), kKeyModeNone);
    EXPECT_FALSE(mover.IsTempRotate());

    // Shift stays held through both updates and only the pointer's place changes, so the mode must
    // be worked out anew at each call, even without a new key event.
    keys.keyDown(kKeyShift);
    view.SetPointerInside(false);
    controller.UpdateKeyMode();
    EXPECT_EQ(controller.GetKeyMode(), kKeyModeNone);
    view.SetPointerInside(true);
    controller.UpdateKeyMode();
    EXPECT_EQ(controller.GetKeyMode(), kKeyModeShiftLine);
}
