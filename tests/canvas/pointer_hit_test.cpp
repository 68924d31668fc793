// The tool controller's handle hit tests in window pixels (frame items, transforms, vector objects) and the
// rectangle selection of vector objects.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "canvas/base/view_options.h"
#include "objects/base/material_list.h"
#include "objects/base/material_render.h"
#include "pointer_fixture.h"
#include "tools/transform_tool.h"

namespace {

// Checks what the tool controller finds under a window point or inside a canvas rectangle, with no
// button pressed. A test builds a one-layer document, puts frames, a transform box or vector
// objects on it, converts canvas points to window points with W and compares the controller's
// answer with a table row. Which item answers depends on the current index, the selection, the
// held keys and the handle radius in the view options, so a row sets what it needs before it asks.
struct PointerHitTest : PointerFixture {
    void SetUp() override
    {
        PointerFixture::SetUp();
        // The display scale pinned to 1: offscreen platforms report their own.
        doc.GetViewOptions()->handleRadius = 7.0;
    }

    CMaterialList& Objects() { return Layer(0)->GetObjectList(); }
    // Appends a rectangle to layer 0 and builds its outline in place with a default transform.
    // AppendNew reports the new index through its argument; it is dropped here because the tests
    // count the objects in the order they add them, from 0.
    CMaterial* AddRect(double x, double y, double w, double h)
    {
        int index = -1;
        CMaterial* m = Objects().AppendNew(index);
        m->SetRect(x, y, w, h);
        m->BuildOutline(m->GetOutline(), TMaterialTransform());
        return m;
    }
    // Appends either a frame or a plain polygon from the same points. The difference matters to
    // the anchor test: edge midpoints are expected as anchors on the frame, while the polygon
    // offers an insert point on its edge.
    CMaterial* AddPolygon(const std::vector<TPointD>& points, bool frame)
    {
        int index = -1;
        CMaterial* m = Objects().AppendNew(index);
        if (frame)
            m->SetFrame(points, 1);
        else
            m->SetPolygon(points, false, 1.0);
        // The shape has to be set first, since the outline is made from it.
        m->BuildOutline(m->GetOutline(), TMaterialTransform());
        return m;
    }
};

}  // namespace

TEST_F(PointerHitTest, FrameHandlesFirstWithinStrictRadius)
{
    Build({{kLayer32bpp}}, 0);
    CComicFrameList& frames = Layer(0)->GetFrameList();
    frames.Resize(kWidth, kHeight);
    TComicFrameDesc rect;
    // The four numbers are two corners, not a corner and a size: x runs from 10 to 20, which puts
    // the top handles 5 apart. That is less than the radius of 7, so one point can reach several
    // handles.
    rect.SetRect(10, 20, 20, 30, 1);  // handles 0 (10,20), 1 (15,20), 2 (20,20) are 5 apart
    ASSERT_TRUE(frames.AddFrame(rect, true, false));
    TComicFrameDesc poly;
    poly.SetPoints({TPointD(100, 100), TPointD(160, 100), TPointD(160, 160), TPointD(100, 160)}, 1);
    ASSERT_TRUE(frames.AddFrame(poly, false, false));

    // At zoom 1 a canvas distance equals a window distance, so the offsets in the table can be
    // compared directly with the radius in window pixels.
    ASSERT_EQ(view.GetTransform().GetZoom(), 1.0);
    struct Case {
        int item;
        double cx, cy;
        int want;
    };
    // For frame items the lowest index in reach wins, not the nearest. At (13, 20) handle 1 is
    // nearer, yet 0 is expected. At (21, 27) handle 2 at (20, 20) is about 7.07 away and just
    // misses, which leaves 3 as the first. On the four-point polygon, indices 0 to 3 are vertices
    // and 4 to 7 are the midpoints of the edges that start at them.
    const Case cases[] = {
        {0, 13, 20, 0},    // handles 0 (3 away) and 1 (2 away) within reach: the first found
        {0, 21, 27, 3},    // handles 3 and 4 within reach: the first found
        {0, 30, 45, -1},   // none
        {1, 100, 100, 0},  // a vertex
        {1, 130, 100, 4},  // midpoint of vertices 0 and 1: n + 0
        {1, 100, 130, 7},  // midpoint of the last and the first: 2n - 1
        {1, 130, 130, -1}, // inside, no handle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " " << c.cx << "," << c.cy);
        frames.SetCurrentIndex(c.item);
        const TPointD w = W(c.cx, c.cy);
        EXPECT_EQ(controller.HitTestFrameHandle(int(w.x), int(w.y)), c.want);
    }
    // The radius is strict: a handle 7 window pixels away is not hit, 6 away is.
    frames.SetCurrentIndex(1);
    const TPointD v = W(100, 100);
    EXPECT_EQ(controller.HitTestFrameHandle(int(v.x) - 7, int(v.y)), -1);
    EXPECT_EQ(controller.HitTestFrameHandle(int(v.x) - 6, int(v.y)), 0);
    // A fractional radius counts in full: cut down to 6 it would miss the handle 6 pixels away, as
    // the last check with exactly 6.0 does.
    doc.GetViewOptions()->handleRadius = 6.99;
    EXPECT_EQ(controller.HitTestFrameHandle(int(v.x) - 6, int(v.y)), 0);
    doc.GetViewOptions()->handleRadius = 6.0;
    EXPECT_EQ(controller.HitTestFrameHandle(int(v.x) - 6, int(v.y)), -1);
}

// The transform box follows the opposite rule to the frames: among the handles in reach the last
// one wins. The answer is 0 for a handle, 1 for inside and 2 for outside, and the handle index is
// -1 unless a handle was hit.
TEST_F(PointerHitTest, TransformHandlesLastWithinReachAndInsideOutside)
{
    Build({{kLayer32bpp}}, 0);
    FillPattern(*Layer(0), 1);
    FillSelection(TRect(100, 50, 10, 60), 255);
    CTransformTool tool(&view);
    controller.SetTransformTool(&tool);
    ASSERT_TRUE(tool.BeginFree(&doc));
    const TRect& r = tool.GetSourceRect();
    // The box must be this narrow so that neighbouring handles along its top and bottom overlap in
    // reach, and tall enough that the inside points stay clear of all handles.
    ASSERT_LT(r.w, 14);  // box handles 7 or fewer window pixels apart
    ASSERT_GT(r.h, 40);
    // Taken once as plain numbers, so the table keeps its points while the loop releases the
    // sources and begins again.
    const double x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h, xm = r.x + r.w / 2.0;

    struct Case {
        const char* name;
        int mode;  // 0 free, 1 four-corner, 2 mesh; 3 free with Ctrl
        bool moveStarted;
        double cx, cy;
        int want, handle;
    };
    // Corner numbers depend on the mode: in free mode 0, 1 and 2 run along the top, while in
    // four-corner mode 2 and 3 are the bottom right and bottom left and 4 to 7 are edge midpoints.
    // Points 3 pixels outside a bottom corner keep midpoint 6 out of reach, so the corner itself
    // answers. In the 5 by 5 mesh the last point is 24, and an eighth of the height lies halfway
    // between two rows, as far as possible from both.
    const Case cases[] = {
        {"free: between 0 and 1, the later", 0, false, x0 + 3, y0, 0, 1},
        {"free: between 1 and 2, the later", 0, false, xm + 2, y0, 0, 2},
        {"free: inside", 0, false, xm, y0 + 15, 1, -1},
        {"free: outside", 0, false, x1 + 40, y0 + 30, 2, -1},
        {"free with Ctrl: corner 2 and midpoint 6 in reach, the later", 3, false, x1, y1, 0, 6},
        {"free with Ctrl: a corner", 3, false, x1 + 3, y1, 0, 2},
        {"free with Ctrl: no corner, the free result stays", 3, false, x1 + 40, y0 + 30, 2, -1},
        {"move-started: inside everywhere", 0, true, x1 + 40, y0 + 30, 1, -1},
        {"move-started: even on a handle", 0, true, x0, y0, 1, -1},
        {"four-corner: a corner", 1, false, x0 - 3, y1, 0, 3},
        {"four-corner: an edge midpoint", 1, false, xm, y1, 0, 6},
        {"four-corner: inside", 1, false, xm, y0 + 20, 1, -1},
        {"four-corner: outside", 1, false, x1 + 40, y0 + 20, 2, -1},
        {"mesh: a point", 2, false, x1, y1, 0, 24},
        {"mesh: inside a cell", 2, false, x0 + 1.5, y0 + r.h / 8.0, 1, -1},
        {"mesh: outside", 2, false, x1 + 40, y0 + 22, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heldKeys.clear();
        if (c.mode == 3)
            heldKeys.insert(kKeyControl);
        // Mode 3 exists only in this table: it is the tool's mode 0 with Ctrl held.
        tool.SetMode(c.mode == 3 ? 0 : c.mode);
        tool.ComputeCorners();
        if (c.mode == 2)
            tool.SetMeshSize(5, 5);
        // The move flag is the capture's; a copy of its effect: BeginMove sets it.
        if (c.moveStarted) {
            // The free transform begun earlier is still running, so its sources are released
            // before the move begins.
            tool.ReleaseSources();
            ASSERT_TRUE(tool.BeginMove(&doc, false));
        }
        const TPointD w = W(c.cx, c.cy);
        TTransformGrab grab;
        // A flag is planted on purpose: IsAnyFlag below can be false only if the hit test cleared
        // it.
        grab.bodyMove = 1;
        EXPECT_EQ(controller.HitTestTransformHandle(int(std::lround(w.x)), int(std::lround(w.y)), grab, true),
                  c.want);
        EXPECT_EQ(grab.handle, c.handle);
        EXPECT_EQ(grab.lastResult, c.want);
        EXPECT_FALSE(grab.IsAnyFlag());
        // Goes back to a free transform, because the next row expects to start from one.
        if (c.moveStarted) {
            tool.RestoreSaved();
            tool.ReleaseSources();
            ASSERT_TRUE(tool.BeginFree(&doc));
        }
    }
    tool.RestoreSaved();
    tool.ReleaseSources();
    // The tool is a local object, so the controller must let go of it before the test returns.
    controller.SetTransformTool(nullptr);
}

TEST_F(PointerHitTest, PathAnchorsNearestHigherObjectBodiesAndInsertPoints)
{
    Build({{kLayerVector}}, 0);
    CMaterial* low = AddRect(20, 20, 40, 40);                                     // index 0
    CMaterial* high = AddRect(60, 20, 40, 40);                                    // index 1: shares corner x 60
    AddPolygon({TPointD(150, 20), TPointD(200, 20), TPointD(200, 80)}, false);    // index 2
    AddPolygon({TPointD(150, 110), TPointD(210, 110), TPointD(210, 170)}, true);  // index 3, a frame
    AddRect(240, 20, 10, 10);                                                     // index 4: handles 5 apart
    (void)low;
    (void)high;
    CMaterialList& list = Objects();

    struct Case {
        const char* name;
        std::vector<int> selected;
        int current;
        double cx, cy;
        bool result, anchorHit, body, insert, midpoint;
        int object, anchor;
    };
    // Anchors go by distance: at (244, 20) handle 0 is 4 away and handle 1 is 1 away, so 1 wins.
    // With two objects selected, the tie row expects the body flag instead of anchorHit, though
    // object and anchor are still filled in. An insert point does not count as a hit: the call
    // returns false and only insertHit is set. The frame has three vertices, so its midpoints are
    // 3 to 5, and 5 joins the last vertex to the first.
    const Case cases[] = {
        // Both rectangles have a handle at (60, 20): equal distance, the higher object (met first) stays.
        {"tie: the higher object", {0, 1}, 1, 60, 20, true, false, true, false, false, 1, 0},
        {"one selected: its anchor", {0}, 0, 60, 21, true, true, false, false, false, 0, 2},
        {"strictly nearer wins", {4}, 4, 244, 20, true, true, false, false, false, 4, 1},
        {"body of the selected", {1}, 1, 80, 40, true, false, true, false, false, 1, -1},
        {"body of an unselected top object", {0}, 0, 80, 40, false, false, false, false, false, -1, -1},
        {"insert point on the current polygon", {2}, 2, 175, 17, false, false, false, true, false, -1, -1},
        {"an anchor cancels the insert", {2}, 2, 151, 20, true, true, false, false, false, 2, 0},
        {"frame midpoint", {3}, 3, 180, 110, true, true, false, false, true, 3, 3},
        {"frame: last to first midpoint", {3}, 3, 180, 140, true, true, false, false, true, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.SelectIndices(c.selected);
        list.SetCurrentIndex(c.current);
        const TPointD w = W(c.cx, c.cy);
        TPathHit hit;
        EXPECT_EQ(controller.HitTestPathAnchor(int(w.x), int(w.y), hit), c.result);
        EXPECT_EQ(hit.anchorHit != 0, c.anchorHit);
        EXPECT_EQ(hit.bodyHitOnSelected != 0, c.body);
        EXPECT_EQ(hit.insertHit != 0, c.insert);
        EXPECT_EQ(hit.edgeMidpointHit != 0, c.midpoint);
        EXPECT_EQ(hit.object, c.object);
        // A -1 in the table leaves the anchor unchecked; it does not claim that the field holds
        // -1.
        if (c.anchor >= 0) {
            EXPECT_EQ(hit.anchor, c.anchor);
        }
        if (c.insert) {
            EXPECT_EQ(hit.insertSegment, 0);
            EXPECT_NEAR(hit.insertX, 175, 1e-9);
            EXPECT_NEAR(hit.insertY, 20, 1e-9);
        }
    }
    // The insert point is searched only on the current object.
    list.SelectIndices({2, 3});
    // The point that gave an insert on object 2 above is tried again with object 2 still selected
    // but no longer current.
    list.SetCurrentIndex(3);
    const TPointD w = W(175, 17);
    TPathHit hit;
    EXPECT_FALSE(controller.HitTestPathAnchor(int(w.x), int(w.y), hit));
    EXPECT_FALSE(hit.insertHit);
    // Not a vector layer: nothing.
    Build({{kLayer32bpp}}, 0);
    EXPECT_FALSE(controller.HitTestPathAnchor(int(w.x), int(w.y), hit));
    EXPECT_EQ(hit.layer, -1);
}

TEST_F(PointerHitTest, SelectMaterialsInRectByMode)
{
    // The mode is 0 to replace, 1 to add and 2 to toggle. When one rectangle catches both objects,
    // object 0 ends up current. The 2 by 2 rectangle at (30, 30) meets no outline of object 0, but
    // its first corner lies inside it, which is enough to add it. The polygon point (10.9, 150.5)
    // belongs to pixel (10, 150); rounding x to 11 would put it outside the 1 by 1 rectangle.
    struct Case {
        const char* name;
        std::vector<int> before;
        int x, y, w, h, mode;
        bool hideAll;
        std::vector<int> after;
        int current;
    };
    // Objects: 0 rect (20, 20, 30, 30); 1 rect (100, 20, 30, 30); 2 a polygon from (10.9, 150.5).
    const Case cases[] = {
        {"replace: catches 0", {1}, 15, 15, 10, 10, 0, false, {0}, 0},
        {"replace: drawn backwards", {1}, 25, 25, -10, -10, 0, false, {0}, 0},
        {"replace: catches both, the last caught is current", {}, 10, 10, 130, 20, 0, false, {0, 1}, 0},
        {"replace over empty canvas: the nearest to the centre", {0}, 150, 100, 2, 2, 0, false, {1}, 1},
        {"replace: every object hidden leaves the selection", {1}, 15, 15, 10, 10, 0, true, {1}, 1},
        {"add: keeps and adds the catch", {1}, 15, 15, 10, 10, 1, false, {0, 1}, 0},
        {"add: the object under the first corner", {1}, 30, 30, 2, 2, 1, false, {0, 1}, 0},
        {"toggle: flips a caught unselected one", {0}, 95, 15, 10, 10, 2, false, {0, 1}, 1},
        {"a fractional outline point is caught by its pixel", {}, 10, 150, 1, 1, 0, false, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each row, so neither the hidden flags nor the selection of one row
        // reaches the next.
        Build({{kLayerVector}}, 0);
        AddRect(20, 20, 30, 30);
        AddRect(100, 20, 30, 30);
        AddPolygon({TPointD(10.9, 150.5), TPointD(60, 150), TPointD(60, 190)}, false);
        CMaterialList& list = Objects();
        list.SelectIndices(c.before);
        if (c.hideAll)
            for (int i = 0; i < list.GetCount(); ++i)
                list.GetAt(i)->Params().visible = false;
        controller.SelectMaterialsInRect(c.x, c.y, c.w, c.h, c.mode);
        EXPECT_EQ(list.GetSelectedIndices(), c.after);
        EXPECT_EQ(list.GetCurrentIndex(), c.current);
    }
}
