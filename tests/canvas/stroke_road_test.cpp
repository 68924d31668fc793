// What the stroke road reads of the canvas: drawing permission, the pen's proximity, the held-key ring,
// the view transform's pyramid level, the split merge rule and the view's invalidation requests.

#include <gtest/gtest.h>

#include "canvas/base/brush_display.h"
#include "canvas/base/view_transform.h"
#include "canvas_fixture.h"
#include "core/image/dirty_grid.h"
#include "render/base/composite_cache.h"

namespace {
struct StrokeRoadTest : CanvasFixture {};
}  // namespace

// The layer lies in the folder through the shared value 2, so a flag on the folder alone must
// already stop drawing on the layer. The last row sets hidden, locked and pending together to show
// that the view option overrides all three.
TEST_F(StrokeRoadTest, CanDrawNowFollowsTheCurrentLayerAndItsFolders)
{
    struct Case {
        const char* folderFlags;
        const char* layerFlags;
        bool pending, anywhere;
        bool can;
    };
    const Case cases[] = {
        {"", "", false, false, true},
        {"h", "", false, false, false},  // a hidden folder
        {"l", "", false, false, false},  // a locked folder
        {"", "l", false, false, false},
        {"", "", true, false, false},    // a stroke pending
        {"h", "l", true, true, true},    // the view option allows drawing anywhere
    };
    for (const Case& c : cases) {
        Build({{kLayer32bpp, 1, 2, c.layerFlags}, {kLayerFolder, 2, -1, c.folderFlags}}, 0);
        controller.SetStrokePending(c.pending);
        context.viewOptions.allowDrawAnywhere = c.anywhere;
        EXPECT_EQ(controller.CanDrawNow(), c.can) << c.folderFlags << "|" << c.layerFlags << c.pending << c.anywhere;
    }
    // The last row leaves the view option and the pending stroke set. Both are reset so that the
    // missing layer is the only reason left for the refusal.
    context.viewOptions.allowDrawAnywhere = false;
    doc.Reset(kWidth, kHeight);
    controller.SetStrokePending(false);
    EXPECT_FALSE(controller.CanDrawNow());  // no layer
}

TEST_F(StrokeRoadTest, PenProximityAndStatusTexts)
{
    // Proximity needs a tablet state, a pen in range and a pen seen before; the steps add these
    // one at a time. The state is attached by pointer, so later changes to tablet show through the
    // controller without a second SetTabletState.
    EXPECT_FALSE(controller.IsPenInProximity());
    CTabletState tablet;
    controller.SetTabletState(&tablet);
    tablet.SetInProximity(true);
    EXPECT_FALSE(controller.IsPenInProximity());  // never seen
    tablet.SetPenSeen();
    EXPECT_TRUE(controller.IsPenInProximity());
    tablet.SetInProximity(false);
    EXPECT_FALSE(controller.IsPenInProximity());

    // A text set at 1 is kept, while one set at 2 is dropped and reads back empty.
    controller.SetStatusText(1, QStringLiteral("R 10"));
    controller.SetStatusText(2, QStringLiteral("lost"));
    EXPECT_EQ(controller.GetStatusText(1), QStringLiteral("R 10"));
    EXPECT_TRUE(controller.GetStatusText(2).isEmpty());
}

TEST_F(StrokeRoadTest, KeyHistoryHeldSetsAndTaps)
{
    // keyDown and keyUp return true only when they change the held set, so a repeated press or a
    // second release gives false. The order in the list given to isOnlyKeysHeld does not matter:
    // Control went down first here but is listed second.
    CKeyStateHistory& keys = controller.GetKeyHistory();
    EXPECT_TRUE(keys.isNoKeyHeld());
    EXPECT_TRUE(keys.keyDown(kKeyControl));
    EXPECT_FALSE(keys.keyDown(kKeyControl));  // auto-repeat
    EXPECT_TRUE(keys.isOnlyKeyHeld(kKeyControl));
    EXPECT_TRUE(keys.keyDown(kKeySpace));
    EXPECT_FALSE(keys.isOnlyKeyHeld(kKeyControl));
    EXPECT_TRUE(keys.isOnlyKeysHeld({kKeySpace, kKeyControl}));
    EXPECT_TRUE(keys.keyUp(kKeyControl));
    EXPECT_FALSE(keys.keyUp(kKeyControl));
    // Starts at -1 so that the later check for at least 0 fails if tapDuration returns true
    // without writing a duration.
    int64_t ms = -1;
    EXPECT_FALSE(keys.tapDuration(kKeyControl, ms));  // pressed long before, Space in between
    EXPECT_TRUE(keys.keyDown(kKeyShift));
    EXPECT_TRUE(keys.keyUp(kKeyShift));
    EXPECT_TRUE(keys.tapDuration(kKeyShift, ms));
    EXPECT_GE(ms, 0);
    // More than 64 events wrap the ring.
    for (int i = 0; i < 70; ++i) {
        keys.keyDown(kKeyAlt);
        keys.keyUp(kKeyAlt);
    }
    // The loop adds 140 events, enough to pass over the ring more than twice, and Space went down
    // before it. Space must still count as held, so being held may not depend on its press still
    // being in the ring.
    EXPECT_TRUE(keys.isOnlyKeyHeld(kKeySpace));
    keys.clear();
    EXPECT_TRUE(keys.isNoKeyHeld());
}

TEST_F(StrokeRoadTest, PyramidLevelOfTheZoom)
{
    struct Case {
        double zoom;
        int level;
        double scale;
    };
    // Each level halves the scale, and a zoom takes the smallest scale that is not below it. 0.26
    // lies between 0.25 and 0.5, so it takes level 1 at scale 0.5 with the residual 0.26 / 0.5 =
    // 0.52. A zoom equal to a scale, such as 0.5, takes that level with residual 1.
    const Case cases[] = {
        {1.0, 0, 1.0}, {0.51, 0, 1.0}, {0.5, 1, 0.5}, {0.26, 1, 0.5}, {0.25, 2, 0.25}, {0.015625, 6, 0.015625},
    };
    CViewTransform& t = view.GetTransform();
    for (const Case& c : cases) {
        t.SetZoom(c.zoom);
        const TPyramidLevel l = t.GetLevel();
        EXPECT_EQ(l.level, c.level) << c.zoom;
        // Exact comparison works because the scales are powers of two, which a double holds
        // without rounding.
        EXPECT_EQ(l.scale, c.scale) << c.zoom;
        EXPECT_DOUBLE_EQ(l.residual, c.zoom / c.scale) << c.zoom;
    }
    t.SetZoom(0.001);
    EXPECT_EQ(t.GetZoom(), CViewTransform::kMinZoom);
    t.SetZoom(100);
    EXPECT_EQ(t.GetZoom(), CViewTransform::kMaxZoom);
    // A negative angle is wrapped by one full turn, so -1 reads back as about 5.283.
    t.SetAngle(-1.0);
    EXPECT_DOUBLE_EQ(t.GetAngle(), 6.283185307179586 - 1.0);
    t.SetMirror(true);
    EXPECT_TRUE(t.IsMirroredX());
    EXPECT_TRUE(t.IsRotatedOrMirrored());
    // The tile's origin is in canvas pixels and is subtracted before scaling: (300 - 256) * 0.25 =
    // 11 and (140 - 128) * 0.25 = 3.
    const TPointD p = CanvasToTile(300, 140, 0.25, TRect(256, 128, 128, 128));
    EXPECT_EQ(p.x, 11.0);
    EXPECT_EQ(p.y, 3.0);
}

TEST_F(StrokeRoadTest, SplitMergeByParts)
{
    // Two far corners: large bounds, low coverage; a full 256-pixel square; one small rectangle.
    CDirtyGrid sparse(1024, 1024), full(1024, 1024), small(1024, 1024);
    sparse.MarkRect(TRect(0, 0, 10, 10));
    sparse.MarkRect(TRect(900, 900, 10, 10));
    full.MarkRect(TRect(0, 0, 256, 256));
    small.MarkRect(TRect(0, 0, 10, 10));
    struct Case {
        bool dirtyMode;
        const CDirtyGrid* grid;
        bool oneCopy, split;
    };
    // With dirty mode off even the sparse grid is merged whole. With it on, the sparse grid splits
    // for either value of oneCopy: its bounds span 910 by 910 pixels, while the two marked
    // rectangles cover 200 pixels. The full square fills its own bounds and the small one has
    // little to save, so neither splits.
    const Case cases[] = {
        {false, &sparse, false, false}, {true, &sparse, false, true}, {true, &sparse, true, true},
        {true, &full, true, false},     {true, &small, true, false},
    };
    for (const Case& c : cases) {
        SetBrushDirtyMode(c.dirtyMode);
        EXPECT_EQ(SplitMergeByParts(*c.grid, c.oneCopy), c.split) << c.dirtyMode << c.oneCopy;
    }
    // The mode is global and not part of the fixture, and the last row leaves it on; without this
    // reset it would carry over into later tests.
    SetBrushDirtyMode(false);
}

TEST_F(StrokeRoadTest, BrushScriptFolderAndViewRequests)
{
    // The data folder is global too. This check relies on earlier tests leaving it empty, and the
    // test empties it again after showing that a trailing slash is added only when it is missing.
    EXPECT_TRUE(GetBrushScriptFolder().isEmpty());
    SetDataFolder(QStringLiteral("/data/ink"));
    EXPECT_EQ(GetBrushScriptFolder(), QStringLiteral("/data/ink/brush_script/"));
    SetDataFolder(QStringLiteral("/data/ink/"));
    EXPECT_EQ(GetBrushScriptFolder(), QStringLiteral("/data/ink/brush_script/"));
    SetDataFolder(QString());

    Build({{kLayer32bpp}}, 0);
    CCompositeCache* cache = doc.GetCompositeCache();
    ASSERT_NE(cache, nullptr);
    view.InvalidateCanvasRect(TRect(10, 20, 30, 40));
    view.RepaintRect(TRect(1, 2, 3, 4), true);
    // Invalidations and repaints are recorded in separate lists, so one call of each kind must
    // leave one entry in each list, with its rectangle unchanged.
    ASSERT_EQ(view.invalidations.size(), 1u);
    EXPECT_EQ(view.invalidations[0], TRect(10, 20, 30, 40));
    ASSERT_EQ(view.repaints.size(), 1u);
    EXPECT_EQ(view.repaints[0], TRect(1, 2, 3, 4));
    EXPECT_EQ(view.GetInputTrail().Count(), 0);
    // The point is added to the view's own stroke and not to a copy, which is why the next call
    // counts it.
    view.GetLastStroke().Add(TStrokePoint(1, 2, 0.5));
    EXPECT_EQ(view.GetLastStroke().Count(), 1);
}

TEST(ToolState, FamiliesAndMembers)
{
    TToolState t;
    EXPECT_TRUE(t.IsBrushTool());
    EXPECT_FALSE(t.strokeBufferHold);
    struct Case {
        void (TToolState::*set)();
        bool draw, brush, eraser, dot, liquify, selectPen;
    };
    const Case cases[] = {
        {&TToolState::SetEraser, true, false, true, false, false, false},
        {&TToolState::SetDot, true, false, false, true, false, false},
        {&TToolState::SetLiquify, true, false, false, false, true, false},
        {&TToolState::SetSelectPen, false, false, false, false, false, true},
        {&TToolState::SetBrush, true, true, false, false, false, false},
    };
    // One state passes through all rows, so each setter must also undo the answers of the row
    // before. SetBrush comes last to show the way back from the select pen to the draw family.
    for (const Case& c : cases) {
        (t.*c.set)();
        EXPECT_EQ(t.IsDrawKind(), c.draw);
        EXPECT_EQ(t.IsBrushTool(), c.brush);
        EXPECT_EQ(t.IsEraserTool(), c.eraser);
        EXPECT_EQ(t.IsDotTool(), c.dot);
        EXPECT_EQ(t.IsLiquifyTool(), c.liquify);
        EXPECT_EQ(t.IsSelectPenTool(), c.selectPen);
        EXPECT_EQ(t.IsDrawOrSelectPen(), c.draw || c.selectPen);
    }
    // Setting another family keeps the draw member.
    t.SetDot();
    t.SetSelectPen();
    // Writing kind directly brings the dot tool back, because SetSelectPen left drawSubKind as
    // SetDot had set it.
    t.kind = 0;
    EXPECT_TRUE(t.IsDotTool());
    t.drawSubKind = 3;
    EXPECT_TRUE(t.IsDrawSubKind3());
}
