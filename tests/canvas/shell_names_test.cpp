// The names the application shell and the main window call, where they reach the canvas, document,
// brush and snap code.

#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas_fixture.h"
#include "core/util/progress.h"
#include "tools/base/snap.h"

namespace {

// Each value starts as the opposite of what applyStartValues has to leave, so no check can pass on
// a value that was already there. The brush is handed over by address and checked through pen
// itself, so the change must reach the caller's brush.
TEST(ShellNames, StartValuesMakeTheCurrentBrushUnifiedAndTurnTheOutlineAndRegionRepaintOn)
{
    CAppCore core;
    CBrushInfo pen;
    pen.SetKindWatercolour();
    ASSERT_GT(pen.options.count, 0);
    core.GetPaintContext().SetCurrentBrush(&pen);
    core.GetViewOptions().brushSizeCursor = false;
    // The dirty mode is set through a free function and not through core, so it can carry over
    // from another test; setting it here fixes the starting point.
    SetBrushDirtyMode(false);

    AppContext().applyStartValues(core);
    EXPECT_EQ(pen.kind, kBrushUnified);
    EXPECT_EQ(pen.options.count, 0);
    EXPECT_TRUE(core.GetViewOptions().brushSizeCursor);
    EXPECT_TRUE(IsBrushDirtyMode());
}

// The count follows the canvases that are alive: 1 after the first, 2 while the second shares its
// document, and 1 again when the inner block destroys the second. A null document counts as 0.
TEST(ShellNames, ViewCountIsTheNumberOfCanvasesOnTheDocument)
{
    CAppCore core;
    auto first = CCanvasController::Create(&core);
    ASSERT_TRUE(first);
    CDocument* doc = first->GetDocument();
    EXPECT_EQ(core.GetViewCount(doc), 1);
    {
        // Passing the first canvas's holder puts the second on the same document; the count for
        // doc could not reach 2 otherwise.
        auto second = CCanvasController::Create(&core, first->GetHolder());
        ASSERT_TRUE(second);
        EXPECT_EQ(core.GetViewCount(doc), 2);
    }
    EXPECT_EQ(core.GetViewCount(doc), 1);
    EXPECT_EQ(core.GetViewCount(nullptr), 0);
}

TEST(ShellNames, DeactivationDropsHeldKeysAndPenPressKeepsItsTime)
{
    CAppCore core;
    auto canvas = CCanvasController::Create(&core);
    ASSERT_TRUE(canvas);
    CToolController& tools = *canvas->GetToolController();
    tools.KeyDown(kKeyControl);
    EXPECT_FALSE(tools.GetKeyHistory().isNoKeyHeld());
    canvas->OnDeactivated();
    EXPECT_TRUE(tools.GetKeyHistory().isNoKeyHeld());

    // Static, so the clock lambda can read it without a capture.
    static int64_t now;
    now = 1000;
    SetClockSourceForTest([] { return now; });
    tools.setPenPressed(true);
    // A repeated press 500 later must not restart the press, so the time read below is 1000 and
    // not 1500.
    now = 1500;
    tools.setPenPressed(true);  // still down: the press time stays
    EXPECT_TRUE(tools.IsPenPressed());
    EXPECT_EQ(tools.GetPenPressTime(), 1000);
    tools.setPenPressed(false);
    EXPECT_FALSE(tools.IsPenPressed());
    // Takes the test clock out again, so that later tests in this process do not read a time
    // frozen at 1500.
    SetClockSourceForTest(nullptr);
    EXPECT_FALSE(canvas->BackgroundStep());
}

struct DocumentNames : CanvasFixture {};

TEST_F(DocumentNames, ConvertTargetsAreTheVisibleUnlockedPixelLayersOfAnotherKind)
{
    // The "h" layer is left out of the 8 bit targets and the "l" layer out of the 32 bit and 1 bit
    // ones, although their kinds differ from the target. A layer already of the target kind is
    // left out too.
    Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer1bpp, 0, -1, "h"}, {kLayer8bpp, 0, -1, "l"}, {kLayerText}}, 0);
    // With all five selected, a missing index can only come from the layer's own kind or state.
    doc.SelectLayers({0, 1, 2, 3, 4});
    struct Case {
        int target;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {kLayer8bpp, {0}},
        {kLayer32bpp, {1, 4}},  // text layers convert to 32 bit only
        {kLayer1bpp, {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc.GetConvertTargets(c.target), c.expected) << c.target;
}

TEST_F(DocumentNames, AnimationFrameSelectionWrapsBothWays)
{
    Build({{kLayer32bpp}, {kLayer32bpp}, {kLayer32bpp}}, 0);
    struct Step {
        bool up;
        int current;
    };
    // Up raises the index and goes from 2 back to 0; down lowers it and goes from 0 to 2. Each
    // step starts where the last one ended.
    const Step steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}};
    for (const Step& s : steps) {
        doc.SelectAnimationFrame(s.up);
        EXPECT_EQ(doc.GetCurrentLayerIndex(), s.current) << s.up;
    }
}

// The second number of an entry is the layer's id and the third the id of its folder, with -1 for
// the top level. The layers b and c name 5, the id of the folder at index 3. The calls to
// SetLastActiveId take such ids, while the expected values are indices.
TEST_F(DocumentNames, AnimationFrameStepsEnterFolderFramesAsTheFrameStepDoes)
{
    // Frames: 0 A; 1 b, 2 c in F (3); 4 G an empty folder.
    Build({{kLayer32bpp, 1, -1, ""},
           {kLayer32bpp, 2, 5, ""},
           {kLayer32bpp, 3, 5, ""},
           {kLayerFolder, 5, -1, ""},
           {kLayerFolder, 6, -1, ""}},
          0);
    CLayer* folder = doc.GetLayer(3);
    folder->SetLastActiveId(-1);
    struct Step {
        bool up;
        int current;
    };
    const auto walk = [this](std::initializer_list<Step> steps) {
        for (const Step& s : steps) {
            doc.SelectAnimationFrame(s.up);
            EXPECT_EQ(doc.GetCurrentLayerIndex(), s.current) << s.up;
        }
    };
    walk({{true, 1}});  // nothing remembered: the first member
    // From c, up reaches G, which has no member to enter. Down then returns to c at 2 and not to b
    // at 1, though the test never stores c's id itself.
    doc.SetCurrentLayer(2);
    walk({{true, 4}, {false, 2}, {false, 0}, {false, 4}});  // the empty folder stays; c is remembered
    folder->SetLastActiveId(77);  // the remembered layer is gone
    walk({{false, 1}});
    // Id 1 is A, which lies outside F, so stepping back into F must land on b at index 1 and not
    // on A at index 0.
    folder->SetLastActiveId(1);  // the remembered layer is in another frame
    walk({{true, 4}, {false, 1}});
}

TEST_F(DocumentNames, FramesBecomeLayersEachInAFolderOrA320By240Canvas)
{
    TImageFrameList none;
    // An empty list still has to leave a usable document: one layer at the fallback size, even
    // when folders are asked for.
    doc.SetFromFrames(none, true);
    EXPECT_EQ(doc.GetWidth(), 320);
    EXPECT_EQ(doc.GetHeight(), 240);
    EXPECT_EQ(doc.GetLayerCount(), 1);

    struct Case {
        bool folders;
        int layers;
    };
    for (const Case& c : {Case{false, 3}, Case{true, 6}}) {
        // Built anew for each case, so the second does not depend on what SetFromFrames did to the
        // first list.
        TImageFrameList frames;
        for (uint32_t colour : {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u}) {
            koru::CImage32* frame = frames.AppendNew();
            ASSERT_NE(frame, nullptr);
            ASSERT_TRUE(frame->Resize(16, 8));
            frame->Fill(colour);
        }
        doc.SetFromFrames(frames, c.folders);
        EXPECT_EQ(doc.GetWidth(), 16);
        EXPECT_EQ(doc.GetHeight(), 8);
        EXPECT_EQ(doc.GetLayerCount(), c.layers) << c.folders;
        // Counts the folders and the pixel layers inside one. Three frames give 3 + 3 = 6 layers
        // with folders; without them both counts are 0, so all three layers are at the top level.
        int folders = 0, framed = 0;
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            folders += doc.GetLayer(i)->IsFolder();
            framed += !doc.GetLayer(i)->IsFolder() && !doc.GetLayer(i)->IsTopLevel();
        }
        EXPECT_EQ(folders, c.folders ? 3 : 0);
        EXPECT_EQ(framed, c.folders ? 3 : 0);
    }
}

TEST(ShellNames, SnapFromRulerKeepsWhatLoadFromSnapGives)
{
    CSnapRuler ruler;
    ruler.kind = CSnapRuler::kCircle;
    ruler.centreX = 12;
    ruler.centreY = 34;
    TSnap snap;
    snap.FromRuler(ruler);
    EXPECT_EQ(snap.type, TSnap::kCircle);
    EXPECT_EQ(snap.x, 12);
    EXPECT_EQ(snap.y, 34);

    // Kinds that are never saved leave the record as constructed.
    ruler.kind = CSnapRuler::kGrid;
    // A fresh record, because the first one already holds the circle's values and would hide
    // whether FromRuler wrote anything.
    TSnap untouched;
    untouched.FromRuler(ruler);
    EXPECT_EQ(untouched.type, TSnap::kParallel);
    EXPECT_EQ(untouched.rad, 0.0);
    EXPECT_EQ(ruler.gridSnapShapes, 0);
}

}  // namespace
