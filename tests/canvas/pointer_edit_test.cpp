// Editing by pointer: the path tool's anchor drags per edit mode against the expected geometry and their
// one undo step, the removal limits, anchors added on the outline, moved objects; frame items by their
// button bar, moved and stretched and undone to the press placement; pen strokes moved and selected; the
// snap ruler's edit presses, angle snap, Ctrl ellipse, control box and grips.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "brush/base/paint_context.h"
#include "canvas/base/view_options.h"
#include "objects/base/material_list.h"
#include "objects/base/material_render.h"
#include "objects/base/object3d_list.h"
#include "pointer_fixture.h"
#include "tools/base/snap.h"

namespace {

// Adds canvas-point versions of press, drag, release and hover to the pointer fixture, along with
// builders for the objects being edited. The references are shortcuts into the context and
// controller that the base fixture owns, so a change made through them is seen by the controller.
struct PointerEditTest : PointerFixture {
    CPaintContext& paint = context.paintContext;
    TToolState& tool = context.toolState;
    CPointerTool& pointer = controller.GetPointerTool();
    CSnapRuler& ruler = context.snapRuler;

    void SetUp() override
    {
        PointerFixture::SetUp();
        // The ruler would otherwise take or bend presses meant for the path tool; tests that need
        // it switch it on themselves.
        ruler.kind = CSnapRuler::kOff;
        doc.GetViewOptions()->handleRadius = 7.0;
    }
    void TearDown() override
    {
        // Keys are let go while the base fixture is still set up, because the releases are sent to
        // the controller.
        Keys({});
        PointerFixture::TearDown();
        ruler.kind = CSnapRuler::kOff;
        ruler.editing = false;
    }
    // The held keys, fed to the controller's key history as well.
    void Keys(std::set<int32_t> keys)
    {
        // Releases are sent while heldKeys still has the old set, and presses after it has the new
        // one. A key in both sets sends nothing.
        for (int32_t k : heldKeys)
            if (!keys.count(k))
                controller.OnKeyRelease(k);
        // The copy is needed because the next line overwrites heldKeys, and only newly held keys
        // may be sent as presses.
        const std::set<int32_t> before = heldKeys;
        heldKeys = keys;
        for (int32_t k : keys)
            if (!before.count(k))
                controller.OnKeyPress(k);
    }
    // Takes canvas coordinates and converts them to the window coordinates the controller expects.
    // The result is the controller's mask, whose bits the tests check.
    int Press(TPointD a, int button = 1)
    {
        const TPointD w = W(a.x, a.y);
        return controller.OnPress(button, w.x, w.y, 1.0);
    }
    int Release(TPointD b, int button = 1)
    {
        const TPointD w = W(b.x, b.y);
        return controller.OnRelease(button, w.x, w.y, 1.0);
    }
    // Sends evenly spaced moves, the last exactly at b, and advances the clock by 10 before each
    // so that no two share a time. The start point itself is not sent.
    void DragTo(TPointD a, TPointD b, int steps, int button = 1)
    {
        for (int i = 1; i <= steps; ++i) {
            now += 10;
            const TPointD w = W(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps);
            controller.OnDrag(button, w.x, w.y, 1.0);
        }
    }
    // Press at a, moves to b, release at b itself (canvas points); the release's mask.
    int Drag(TPointD a, TPointD b, int steps = 4, int button = 1)
    {
        Press(a, button);
        DragTo(a, b, steps, button);
        return Release(b, button);
    }
    void Hover(TPointD a)
    {
        const TPointD w = W(a.x, a.y);
        controller.OnHover(w.x, w.y, false);
    }

    CMaterialList& Objects() { return Layer(0)->GetObjectList(); }
    // Appends an object to the first layer, lets the caller shape it and then builds its outline.
    // The outline has to come after the setter, since it is derived from the geometry just set.
    // The list keeps the object; the pointer is for looking at it later.
    CMaterial* Add(const std::function<void(CMaterial&)>& set)
    {
        int index = -1;
        CMaterial* m = Objects().AppendNew(index);
        set(*m);
        m->BuildOutline(m->GetOutline(), TMaterialTransform());
        return m;
    }
    // Corners in the order top-left, top-right, bottom-right, bottom-left, with the closing edge
    // left implicit.
    static std::vector<TPointD> Square() { return {{100, 100}, {160, 100}, {160, 160}, {100, 160}}; }
    // Points on the line y = 100 starting at x = 20: Row(3, 20) gives x = 20, 40, 60.
    static std::vector<TPointD> Row(int n, double step)
    {
        std::vector<TPointD> points;
        for (int i = 0; i < n; ++i)
            points.emplace_back(20 + step * i, 100);
        return points;
    }
    // Stroke points with a value that grows by 10, so a lost or swapped value shows. Triples(3)
    // gives (20, 50, 0), (60, 50, 10) and (100, 50, 20).
    static std::vector<TMaterialTriple> Triples(int n)
    {
        std::vector<TMaterialTriple> t;
        for (int i = 0; i < n; ++i)
            t.push_back({20.0 + 40 * i, 50.0, 10.0 * i});
        return t;
    }
    // Drops the values, so that ExpectPoints can compare strokes as it does polygons.
    static std::vector<TPointD> TriplePoints(const CMaterial& m)
    {
        std::vector<TPointD> p;
        for (const TMaterialTriple& t : m.GetTriples())
            p.emplace_back(t.x, t.y);
        return p;
    }
};

void ExpectPoints(const std::vector<TPointD>& got, const std::vector<TPointD>& want)
{
    // A size mismatch leaves this helper before the loop could read past the shorter list; the
    // calling test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << "point " << i;
    }
}

}  // namespace

TEST_F(PointerEditTest, AnchorDragsPerEditModeAreOneUndoStep)
{
    // Weights for the two inner points of the bent line: those points follow only part of the
    // middle point's move.
    const double s4 = std::sin(M_PI / 4), s3 = std::sin(M_PI / 3);
    // The press happens at press, the moves and the release lead to release, and check then looks
    // at the finished object. The sub-kind chooses the edit mode: 0 moves a single anchor, 3
    // transforms the whole line or stroke.
    struct Case {
        const char* name;
        int subKind;
        std::function<void(CMaterial&)> make;
        TPointD press, release;
        bool shiftDuringDrag;
        const char* caption;
        std::function<void(const CMaterial&)> check;
    };
    // The rectangle spans 20 to 60, so its top-left corner dragged to (80, 70) crosses the
    // opposite corner, and the result is turned round to start at (60, 60) with size 20 by 10. The
    // ellipse's right handle ignores the vertical move: the width becomes 75 - 20 = 55. With Shift
    // the move of (12, 5) keeps its 12 and drops its 5. The line dragged by its end from x = 60 to
    // 100 doubles in length, so its middle point goes from 40 to 60.
    const Case cases[] = {
        {"rectangle top-left past the bottom-right corner", 0, [](CMaterial& m) { m.SetRect(20, 20, 40, 40); },
         {20, 20}, {80, 70}, false, "Anchor (Rect)",
         [](const CMaterial& m) { EXPECT_EQ(m.GetRect(), TRect(60, 60, 20, 10)); }},
        {"ellipse right edge", 0, [](CMaterial& m) { m.SetEllipse(20, 20, 40, 40); }, {60, 40}, {75, 50}, false,
         "Anchor (Rect)", [](const CMaterial& m) { EXPECT_EQ(m.GetRect(), TRect(20, 20, 55, 40)); }},
        {"polygon vertex follows the pointer", 0, [](CMaterial& m) { m.SetPolygon(Square(), false, 1.0); },
         {160, 100}, {172, 105}, false, "Anchor (Move)",
         [](const CMaterial& m) { ExpectPoints(m.GetPoints(), {{100, 100}, {172, 105}, {160, 160}, {100, 160}}); }},
        {"Shift keeps the larger axis", 0, [](CMaterial& m) { m.SetPolygon(Square(), false, 1.0); }, {160, 100},
         {172, 105}, true, "Anchor (Move)",
         [](const CMaterial& m) { ExpectPoints(m.GetPoints(), {{100, 100}, {172, 100}, {160, 160}, {100, 160}}); }},
        {"frame edge midpoint moves both ends", 0, [](CMaterial& m) { m.SetFrame(Square(), 1); }, {130, 100},
         {130, 90}, false, "Anchor (Move)",
         [](const CMaterial& m) { ExpectPoints(m.GetPoints(), {{100, 90}, {160, 90}, {160, 160}, {100, 160}}); }},
        {"stroke point", 0, [](CMaterial& m) { m.SetPointTriples(Triples(3), 1, 1); }, {60, 50}, {65, 58}, false,
         "Anchor (Move)",
         [](const CMaterial& m) {
             // Only the pressed point moves; its neighbours keep their places and its own value
             // stays 10.
             ExpectPoints(TriplePoints(m), {{20, 50}, {65, 58}, {100, 50}});
             EXPECT_EQ(m.GetTriples()[1].value, 10.0);
         }},
        {"line bent by its middle point", 3, [](CMaterial& m) { m.SetLine(Row(5, 20), false, 1.0, 1); },
         {60, 100}, {70, 100}, false, "Transform (Line)",
         [&](const CMaterial& m) {
             // The middle point moves by 10 in x. Its neighbours follow by 10 * sin 45 = 7.07 and
             // 10 * sin 60 = 8.66 degrees-weighted steps, and the two ends stay put.
             ExpectPoints(m.GetPoints(), {{20, 100}, {40 + 10 * s4, 100}, {70, 100}, {80 + 10 * s3, 100}, {100, 100}});
         }},
        {"line stretched by its end keeps straight", 3, [](CMaterial& m) { m.SetLine(Row(3, 20), false, 1.0, 1); },
         {60, 100}, {100, 100}, false, "Transform (Line)",
         [](const CMaterial& m) { ExpectPoints(m.GetPoints(), {{20, 100}, {60, 100}, {100, 100}}); }},
        {"line turned about its first point", 3, [](CMaterial& m) { m.SetLine(Row(3, 20), false, 1.0, 1); },
         {60, 100}, {20, 140}, false, "Transform (Line)",
         [](const CMaterial& m) { ExpectPoints(m.GetPoints(), {{20, 100}, {20, 120}, {20, 140}}); }},
        {"stroke bent keeps its values", 3, [](CMaterial& m) { m.SetPointTriples(Triples(3), 1, 1); }, {60, 50},
         {60, 70}, false, "Transform (Stroke)",
         [](const CMaterial& m) {
             // The ends hold still while the middle goes down by 20, and the values stay with
             // their points.
             ExpectPoints(TriplePoints(m), {{20, 50}, {60, 70}, {100, 50}});
             EXPECT_EQ(m.GetTriples()[2].value, 20.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each case, so objects of the previous one cannot be hit.
        Build({{kLayerVector}}, 0);
        tool.SetPath();
        tool.pathSubKind = c.subKind;
        CMaterial* m = Add(c.make);
        // A separate copy of the press geometry, because m itself is changed by the drag and
        // serves as the result.
        CMaterial before;
        before.CopyFrom(*m, &doc);
        // From here the step count and the last caption come from the drag alone.
        undo.Clear();
        Press(c.press);
        // Shift goes down after the press, so it affects the drag and not how the press is taken.
        if (c.shiftDuringDrag)
            Keys({kKeyShift});
        DragTo(c.press, c.release, 4);
        // All three bits of 0x13 must be set; other bits are left open.
        EXPECT_EQ(Release(c.release) & 0x13, 0x13);
        Keys({});
        EXPECT_EQ(undo.GetStepCount(), 1);
        EXPECT_EQ(LastCaption(), c.caption);
        c.check(*m);
        EXPECT_FALSE(doc.IsObjectEditActive());
        // Undone to the press geometry.
        controller.Undo();
        // Kinds keep their geometry in different places, so the rectangle, the points and the
        // triples are each compared.
        EXPECT_EQ(m->GetRect(), before.GetRect());
        ExpectPoints(m->GetPoints(), before.GetPoints());
        EXPECT_EQ(m->GetTriples(), before.GetTriples());
    }
}

TEST_F(PointerEditTest, VertexRemovalKeepsEachKindsMinimum)
{
    // The minimum is three vertices for a polygon and two points for a line or stroke. At the
    // minimum the click must change nothing and record nothing.
    struct Case {
        const char* name;
        std::function<void(CMaterial&)> make;
        TPointD at;
        bool ctrlInMoveMode;
        size_t after;  // points left; unchanged when refused
    };
    const Case cases[] = {
        {"a triangle keeps its three vertices",
         [](CMaterial& m) { m.SetPolygon({{100, 100}, {160, 100}, {160, 160}}, false, 1.0); }, {100, 100}, false, 3},
        {"a square loses one", [](CMaterial& m) { m.SetPolygon(Square(), false, 1.0); }, {100, 100}, false, 3},
        {"a frame of four loses one", [](CMaterial& m) { m.SetFrame(Square(), 1); }, {160, 160}, false, 3},
        {"a line of three keeps two", [](CMaterial& m) { m.SetLine(Row(3, 20), false, 1.0, 1); }, {40, 100}, false, 2},
        {"a line of two is kept", [](CMaterial& m) { m.SetLine(Row(2, 20), false, 1.0, 1); }, {20, 100}, false, 2},
        {"a stroke of three keeps two", [](CMaterial& m) { m.SetPointTriples(Triples(3), 1, 1); }, {60, 50}, false, 2},
        {"a stroke of two is kept", [](CMaterial& m) { m.SetPointTriples(Triples(2), 1, 1); }, {20, 50}, false, 2},
        {"Ctrl removes in move mode", [](CMaterial& m) { m.SetPolygon(Square(), false, 1.0); }, {100, 100}, true, 3},
        {"a rectangle has no vertices to remove", [](CMaterial& m) { m.SetRect(20, 20, 40, 40); }, {20, 20}, false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({{kLayerVector}}, 0);
        tool.SetPath();
        // Mode 2 removes on a plain click; mode 0 normally moves anchors and removes only with
        // Ctrl held.
        tool.pathSubKind = c.ctrlInMoveMode ? 0 : 2;
        CMaterial* m = Add(c.make);
        // Vertices are in the points for some kinds and in the triples for strokes, so the larger
        // size is the count. A rectangle has neither and gives 0.
        const size_t before = std::max(m->GetPoints().size(), m->GetTriples().size());
        undo.Clear();
        if (c.ctrlInMoveMode)
            Keys({kKeyControl});
        // Press and release at the same spot make a click, with one move in between that goes
        // nowhere.
        Drag(c.at, c.at, 1);
        Keys({});
        const size_t now = std::max(m->GetPoints().size(), m->GetTriples().size());
        EXPECT_EQ(now, c.after);
        EXPECT_EQ(LastCaption(), now < before ? "Remove Vertex" : "");
        EXPECT_EQ(undo.GetStepCount(), now < before ? 1 : 0) << "no rubber band after a removal either";
    }
}

TEST_F(PointerEditTest, AnchorsAddedOnTheOutline)
{
    Build({{kLayerVector}}, 0);
    tool.SetPath();
    // Mode 1 adds an anchor where the outline is clicked.
    tool.pathSubKind = 1;
    // The closing segment of a polygon appends the point at the end.
    CMaterial* polygon = Add([](CMaterial& m) { m.SetPolygon(Square(), false, 1.0); });
    // The point lies halfway along the implicit edge from (100, 160) back to (100, 100), so it
    // belongs after the last vertex and not between two stored ones.
    Drag({100, 130}, {100, 130}, 1);
    EXPECT_EQ(LastCaption(), "Anchor (Add)");
    ExpectPoints(polygon->GetPoints(), {{100, 100}, {160, 100}, {160, 160}, {100, 160}, {100, 130}});
    // A stroke point takes the mean value of its neighbours.
    CMaterial* stroke = Add([](CMaterial& m) { m.SetPointTriples(Triples(3), 1, 1); });
    Drag({40, 50}, {40, 50}, 1);
    ASSERT_EQ(stroke->GetTriples().size(), 4u);
    // Halfway between the points with values 0 and 10, so the new value is 5.
    EXPECT_EQ(stroke->GetTriples()[1], (TMaterialTriple{40, 50, 5}));
    // Away from the outline nothing is added.
    const int steps = undo.GetStepCount();
    Drag({250, 190}, {250, 190}, 1);
    EXPECT_EQ(undo.GetStepCount(), steps);
    // Takes back the stroke's new point, which is the last recorded step because the miss added
    // none.
    controller.Undo();
    EXPECT_EQ(stroke->GetTriples().size(), 3u);
}

TEST_F(PointerEditTest, SelectedObjectsMoveAsOneStepAndAStillClickRecordsNothing)
{
    Build({{kLayerVector}}, 0);
    tool.SetPath();
    CMaterial* m = Add([](CMaterial& o) { o.SetRect(20, 20, 60, 60); });
    undo.Clear();
    // A click inside the rectangle, away from its edges, must leave both the geometry and the undo
    // list alone.
    Drag({50, 50}, {50, 50}, 1);
    EXPECT_EQ(undo.GetStepCount(), 0);
    EXPECT_EQ(m->GetRect(), TRect(20, 20, 60, 60));
    Drag({50, 50}, {65, 60});
    EXPECT_EQ(LastCaption(), "Move Vector");
    // The drag of (15, 10) shifts the corner from (20, 20) to (35, 30), and the size stays the
    // same.
    EXPECT_EQ(m->GetRect(), TRect(35, 30, 60, 60));
    // The move ends up in the object's own geometry; none of it may remain as an offset of the
    // layer.
    EXPECT_EQ(Layer(0)->GetMoveX(), 0.0);
    controller.Undo();
    EXPECT_EQ(m->GetRect(), TRect(20, 20, 60, 60));
}

namespace {

// Puts frames on a raster layer of the canvas size and edits them with the path tool. Build is
// called after the base SetUp and replaces the document, so the frame list is sized after that.
struct FrameEditTest : PointerEditTest {
    CComicFrameList& Frames() { return Layer(0)->GetFrameList(); }
    void SetUp() override
    {
        PointerEditTest::SetUp();
        Build({{kLayer32bpp}}, 0);
        Frames().Resize(kWidth, kHeight);
        tool.SetPath();
    }
    // A failed assertion returns from this helper alone; the test goes on without the frame.
    void AddRectFrame(double x0, double y0, double x1, double y1)
    {
        TComicFrameDesc d;
        d.SetRect(x0, y0, x1, y1, 1);
        ASSERT_TRUE(Frames().AddFrame(d, true, false));
    }
};

// At file scope so that the callback can count without capturing anything.
int g_propertiesRuns = 0;

}  // namespace

TEST_F(FrameEditTest, ButtonBarRotatesReordersDeletesAndOpensProperties)
{
    // In window pixels: five square buttons of side 30 fill the width of 150.
    const TRect bar(100, 160, 150, 30);
    // The mask is compared on the low 12 bits of the press result; currentAfter is the index of
    // the current frame once the button has acted.
    struct Case {
        const char* name;
        int button;
        int current;
        const char* caption;
        int mask;
        int currentAfter;
    };
    // Two frames are present in each case. Lowering takes the current one from 1 to 0, raising
    // from 0 to 1, and deleting frame 1 leaves 0 current. Rotate has no effect here because
    // rectangle frames are not bitmaps, and properties runs the callback without touching the undo
    // list.
    const Case cases[] = {
        {"the third square lowers the item", 2, 1, "Lower", 0x221, 0},
        {"the second square raises it", 1, 0, "Upper", 0x221, 1},
        {"delete", 3, 1, "Delete Material", 0x221, 0},
        {"rotate needs a placed bitmap", 0, 1, "", 0, 1},
        {"properties", 4, 1, "", 0, 1},
    };
    controller.SetMaterialPropertiesCallback([](CToolController*) { ++g_propertiesRuns; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the same two frames, since the earlier ones reorder or
        // delete them.
        Frames().Clear();
        AddRectFrame(10, 10, 40, 40);
        AddRectFrame(50, 10, 90, 40);
        Frames().SetCurrentIndex(c.current);
        undo.Clear();
        view.SetMaterialBarRect(bar);
        g_propertiesRuns = 0;
        // Two pixels into the square and halfway down: button 3 is pressed at window point (192,
        // 175). The bar is in window pixels while Press takes canvas points, hence the conversion.
        const TPointD at = view.WindowToCanvas(TPointD(bar.x + c.button * bar.h + 2, bar.y + 15));
        EXPECT_EQ(Press(at) & 0xFFF, c.mask);
        Release(at);
        EXPECT_EQ(LastCaption(), c.caption);
        EXPECT_EQ(Frames().GetCurrentIndex(), c.currentAfter);
        EXPECT_EQ(g_propertiesRuns, c.button == 4 ? 1 : 0);
    }
    // Outside the bar and every item nothing happens.
    undo.Clear();
    Drag({280, 100}, {290, 110});
    EXPECT_EQ(undo.GetStepCount(), 0);
    // The controller must not keep the test's callback after the test.
    controller.SetMaterialPropertiesCallback(nullptr);
}

TEST_F(FrameEditTest, MovesAndStretchesAreUndoneToThePressPlacement)
{
    struct Case {
        const char* name;
        TPointD press, release;
        const char* caption;
        TComicFrameDesc after;
    };
    // A move by (20, 10) shifts both corners, from (20, 20) and (80, 60) to (40, 30) and (100,
    // 70). The stretch takes the bottom-right corner to the pointer at (90, 75) and leaves the
    // top-left one in place.
    TComicFrameDesc moved, stretched;
    moved.SetRect(40, 30, 100, 70, 1);
    stretched.SetRect(20, 20, 90, 75, 1);
    const Case cases[] = {
        {"move inside the item", {50, 40}, {70, 50}, "Move Material", moved},
        {"bottom-right handle", {80, 60}, {90, 75}, "Stretch Material", stretched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frames().Clear();
        AddRectFrame(20, 20, 80, 60);
        undo.Clear();
        EXPECT_EQ(Drag(c.press, c.release) & 0x20, 0x20);
        const TComicFrameDesc& d = Frames().GetAt(0)->desc;
        EXPECT_EQ(LastCaption(), c.caption);
        EXPECT_EQ(undo.GetStepCount(), 1);
        // The rectangles only serve to compare four numbers at once: they hold two corners, not a
        // corner and a size.
        EXPECT_EQ(TRect(int(d.x0), int(d.y0), int(d.x1), int(d.y1)),
                  TRect(int(c.after.x0), int(c.after.y0), int(c.after.x1), int(c.after.y1)));
        controller.Undo();
        const TComicFrameDesc& u = Frames().GetAt(0)->desc;
        // Undo has to return to the placement at the press, not to one of the four intermediate
        // moves.
        EXPECT_EQ(TRect(int(u.x0), int(u.y0), int(u.x1), int(u.y1)), TRect(20, 20, 80, 60));
    }
    // A press back where it started records nothing.
    undo.Clear();
    Drag({50, 40}, {50, 40}, 1);
    EXPECT_EQ(undo.GetStepCount(), 0);
}

TEST_F(FrameEditTest, PolygonEdgesBitmapCornersAndCancel)
{
    TComicFrameDesc poly;
    poly.SetPoints(Square(), 1);
    ASSERT_TRUE(Frames().AddFrame(poly, false, false));
    // The edge handle moves both ends of its edge.
    Drag({130, 100}, {130, 90});
    ExpectPoints(Frames().GetAt(0)->desc.points, {{100, 90}, {160, 90}, {160, 160}, {100, 160}});

    // A placed bitmap's corner keeps the aspect: both scales the mean of the two ratios.
    Frames().Clear();
    koru::CImage32 image;
    ASSERT_TRUE(image.Resize(40, 20));
    TComicFrameDesc placed;
    // The 40 by 20 bitmap is placed by its centre, so it covers x from 130 to 170 and y from 90 to
    // 110.
    placed.SetPlacement(150, 100, 1.0, 1.0, 0.0);
    ASSERT_TRUE(Frames().AddBitmap(image, placed, false));
    // From the centre, the half width grows from 20 to 40, a ratio of 2, and the half height stays
    // 10, a ratio of 1. The mean of 1.5 is used for both scales.
    Drag({130, 90}, {110, 90});
    EXPECT_NEAR(Frames().GetAt(0)->desc.mulx, 1.5, 1e-9);
    EXPECT_NEAR(Frames().GetAt(0)->desc.muly, 1.5, 1e-9);

    // A press while the pointer is still down puts the press placement back.
    Press({150, 100});
    DragTo({150, 100}, {170, 120}, 2);
    EXPECT_TRUE(pointer.IsFrameMoving());
    EXPECT_NEAR(Frames().GetAt(0)->desc.x, 170, 1e-9);
    // No release came before this press, so the move in progress is given up and x goes from 170
    // back to 150.
    Press({250, 190});
    EXPECT_FALSE(pointer.IsFrameMoving());
    EXPECT_NEAR(Frames().GetAt(0)->desc.x, 150, 1e-9);
    Release({250, 190});
}

TEST_F(FrameEditTest, ABitmapTurnsFromTheBarAndRecordsOnceAtPress)
{
    koru::CImage32 image;
    ASSERT_TRUE(image.Resize(40, 20));
    TComicFrameDesc placed;
    // Rotation starts at 0, so the final value equals the angle turned.
    placed.SetPlacement(150, 60, 1.0, 1.0, 0.0);
    ASSERT_TRUE(Frames().AddBitmap(image, placed, false));
    const TRect bar(100, 160, 150, 30);
    view.SetMaterialBarRect(bar);
    undo.Clear();
    // Round the left of the centre, where the direction's angle jumps by a full turn.
    const TPointD start = view.WindowToCanvas(TPointD(bar.x + 2, bar.y + 15)), end(100, 20);
    Press(start);
    // The step is recorded at the press, before any rotation has happened.
    EXPECT_EQ(LastCaption(), "Rot Material");
    EXPECT_TRUE(pointer.IsFrameRotating());
    // The path goes by way of (60, 80) so that it passes left of the centre, where atan2 jumps
    // between pi and -pi.
    DragTo(start, {60, 80}, 6);
    DragTo({60, 80}, end, 6);
    Release(end);
    // The remainder folds the difference into half a turn either way. For the second leg alone the
    // directions are about 167 and -141 degrees: the plain difference is -309, the real turn 51.
    const double expected = std::remainder(std::atan2(end.y - 60, end.x - 150) - std::atan2(start.y - 60, start.x - 150),
                                           2 * M_PI);
    EXPECT_NEAR(Frames().GetAt(0)->desc.rot, expected, 1e-9);
    EXPECT_EQ(undo.GetStepCount(), 1) << "the release records no second step";
    controller.Undo();
    EXPECT_EQ(Frames().GetAt(0)->desc.rot, 0.0);
}

TEST_F(PointerEditTest, PenStrokesMoveSelectAndDeselect)
{
    Build({{kLayerPen}}, 0);
    tool.SetPath();
    // Two strokes far apart, the first selected, so each edit can be checked for leaving the other
    // one alone.
    CPenStrokes& strokes = Layer(0)->GetPenStrokes();
    strokes.Strokes().push_back(TPenStroke::FromPoints({{20, 20}, {80, 80}}, 2.0));
    strokes.Strokes().push_back(TPenStroke::FromPoints({{200, 40}, {260, 60}}, 2.0));
    strokes.SetSelected(0, true);
    undo.Clear();
    // Inside the selected strokes' box: a move of one step by its total.
    Drag({50, 50}, {60, 55});
    EXPECT_EQ(undo.GetStepCount(), 1);
    // A stroke move has no caption, so the step count is what shows that it was recorded.
    EXPECT_EQ(LastCaption(), "");
    ExpectPoints(strokes.At(0).Positions(), {{30, 25}, {90, 85}});
    ExpectPoints(strokes.At(1).Positions(), {{200, 40}, {260, 60}});
    controller.Undo();
    ExpectPoints(strokes.At(0).Positions(), {{20, 20}, {80, 80}});
    // A move that comes back to its start records nothing.
    undo.Clear();
    Press({50, 50});
    DragTo({50, 50}, {60, 60}, 2);
    EXPECT_EQ(pointer.GetRubberBand(), CPointerTool::kBandNone) << "no band while strokes move";
    DragTo({60, 60}, {50, 50}, 2);
    Release({50, 50});
    // What counts is the total offset at the release, not whether the pointer moved in between.
    EXPECT_EQ(undo.GetStepCount(), 0);
    // A handle of the box scales the selected strokes from their press copy, recorded at press.
    const TPointD corner = CPenStrokes::SelectionHandle(strokes.GetSelectionBox(), 4);
    undo.Clear();
    Drag(corner, {corner.x + 30, corner.y + 30});
    EXPECT_EQ(LastCaption(), "Move Corner");
    // Just a lower bound, to show that the stroke grew from 80; the exact scale depends on the box
    // around the stroke.
    EXPECT_GT(strokes.At(0).Positions()[1].x, 90);
    ExpectPoints(strokes.At(1).Positions(), {{200, 40}, {260, 60}});
    controller.Undo();
    ExpectPoints(strokes.At(0).Positions(), {{20, 20}, {80, 80}});
    undo.Clear();
    // A band outside the box selects what it catches.
    Press({190, 30});
    DragTo({190, 30}, {270, 70}, 2);
    EXPECT_EQ(pointer.GetRubberBand(), CPointerTool::kBandRect);
    Release({270, 70});
    // The band from (190, 30) to (270, 70) encloses the second stroke alone, and its selection
    // replaces the earlier one.
    EXPECT_FALSE(strokes.At(0).selected);
    EXPECT_TRUE(strokes.At(1).selected);
    // The hovered stroke is followed.
    Hover({230, 50});
    // The point is the middle of the second stroke, which runs from (200, 40) to (260, 60).
    EXPECT_EQ(pointer.GetHoveredStroke(), 1);
    EXPECT_EQ(view.GetHighlightedPenStroke(), 1) << "the view highlights it";
    // A double click clears the selection; the press after it is ignored.
    pointer.OnDoubleClick();
    EXPECT_EQ(strokes.GetSelectedCount(), 0);
    // Selecting by band and clearing the selection are not undoable edits.
    EXPECT_EQ(undo.GetStepCount(), 0);
}

TEST_F(PointerEditTest, ParallelRulerAngleSnapsToFifteenDegreesWithCtrl)
{
    Build({{kLayer32bpp}}, 0);
    tool.SetFillRect();
    ruler.kind = CSnapRuler::kParallel;
    // In edit mode the ruler's angle follows the hovering pointer, with no button pressed.
    ruler.editing = true;
    // The angle is measured from this point, and the hover positions below are laid out around it.
    ruler.viewCentreX = 150;
    ruler.viewCentreY = 100;
    // With Ctrl the angle goes to the nearest multiple of 15: 37 becomes 30 and 38 becomes 45. A
    // parallel ruler has no direction, so angles half a turn apart are the same: 100 becomes -80,
    // and -100 snaps to -105 and becomes 75.
    struct Case {
        double degrees;
        bool ctrl;
        double expected;
    };
    const Case cases[] = {
        {37, true, 30}, {38, true, 45}, {-38, true, -45}, {37, false, 37}, {100, false, -80}, {-100, true, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        Keys(c.ctrl ? std::set<int32_t>{kKeyControl} : std::set<int32_t>{});
        const double a = c.degrees * M_PI / 180;
        // A point 80 away from the centre in the wanted direction.
        Hover({150 + 80 * std::cos(a), 100 + 80 * std::sin(a)});
        EXPECT_NEAR(ruler.angle * 180 / M_PI, c.expected, 1.0);
        // A snapped angle has to be an exact multiple, so the tolerance tightens from one degree
        // to rounding error.
        if (c.ctrl) {
            EXPECT_NEAR(ruler.angle * 180 / M_PI, c.expected, 1e-9);
        }
    }
    // The next press ends edit mode and never reaches the tool.
    Keys({});
    // Drag returns the release's mask; the press has already ended edit mode by then.
    EXPECT_EQ(Drag({20, 20}, {60, 50}) & 0x40, 0);
    EXPECT_FALSE(ruler.editing);
    EXPECT_EQ(undo.GetStepCount(), 0);
}

TEST_F(PointerEditTest, VanishingPointsAndCurvePointsByClick)
{
    Build({{kLayer32bpp}}, 0);
    tool.SetFillRect();
    ruler.kind = CSnapRuler::kVanish;
    ruler.editing = true;
    ruler.vanishCount = 7;  // out of range: starts again
    // Presses and releases at one point and returns the press mask, because the ruler takes its
    // points at the press.
    auto click = [&](TPointD p, int button) {
        const int mask = Press(p, button);
        Release(p, button);
        return mask;
    };
    EXPECT_EQ(click({10, 10}, 1) & 0x40, 0x40);
    click({50, 10}, 1);
    click({90, 10}, 1);
    click({0, 0}, 2);  // the secondary button takes the last one back
    // Three points were set and one was taken back, so two more clicks are needed to reach four.
    EXPECT_EQ(ruler.vanishCount, 2);
    click({10, 90}, 1);
    EXPECT_TRUE(ruler.editing);
    click({50, 90}, 1);
    EXPECT_EQ(ruler.vanishCount, 4);
    // The fourth point completes the set and ends edit mode by itself.
    EXPECT_FALSE(ruler.editing);
    EXPECT_EQ(ruler.vanishPoints[3], TPointD(50, 90));

    // A curve collects distinct points; Escape cancels the edit back to the saved curve.
    ruler.kind = CSnapRuler::kCurve;
    ruler.editing = true;
    ruler.points.clear();
    // The curve that Escape has to bring back, chosen to differ from the points clicked below.
    ruler.savedPoints = {{1, 1}, {2, 2}, {3, 3}};
    click({10, 10}, 1);
    click({10, 10}, 1);
    click({40, 20}, 1);
    // The second click on (10, 10) repeats the last point and is dropped.
    ExpectPoints(ruler.points, {{10, 10}, {40, 20}});
    click({0, 0}, 2);
    ExpectPoints(ruler.points, {{10, 10}});
    // Set directly and not through Keys, which would send the press itself and lose the mask
    // checked on the next line.
    heldKeys = {kKeyEscape};
    EXPECT_EQ(controller.OnKeyPress(kKeyEscape) & 0x40, 0x40);
    Keys({});
    EXPECT_FALSE(ruler.editing);
    ExpectPoints(ruler.points, {{1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(undo.GetStepCount(), 0) << "no press reached the fill tool";
}

TEST_F(PointerEditTest, CtrlEllipseEndsTheCurveEditOnlyAboveNine)
{
    Build({{kLayer32bpp}}, 0);
    tool.SetFillRect();
    // The end point of a Ctrl drag from (100, 100), and whether the ellipse it spans is accepted.
    struct Case {
        TPointD to;
        bool ends;
    };
    // The first drag of (4, 8) is 8.94 long and falls short of nine; the second, (10, 10), is
    // 14.14 long and makes an ellipse.
    for (const Case& c : {Case{{104, 108}, false}, Case{{110, 110}, true}}) {
        SCOPED_TRACE(c.ends);
        ruler.kind = CSnapRuler::kCurve;
        ruler.editing = true;
        ruler.ellipse = false;
        // Points that stand for a curve already being edited; a drag that is too short must leave
        // them as they are.
        ruler.points = {{5, 5}, {9, 9}};
        Keys({kKeyControl});
        Press({100, 100});
        DragTo({100, 100}, c.to, 3);
        EXPECT_EQ(Release(c.to) & 0x40, c.ends ? 0x40 : 0);
        Keys({});
        EXPECT_EQ(ruler.editing, !c.ends);
        if (c.ends) {
            ASSERT_EQ(ruler.points.size(), 65u);
            EXPECT_TRUE(ruler.ellipse);
            // The accepted ellipse also becomes the saved curve, which is what a later cancel
            // returns to.
            EXPECT_EQ(ruler.savedPoints, ruler.points);
            // The drag from (100, 100) to (110, 110) is the bounding box, so the centre is (105,
            // 105), both radii are 5 and the first point is (105, 110).
            EXPECT_NEAR(ruler.points[0].x, 105, 1e-9);  // t = 0: (cx, cy + ry)
            EXPECT_NEAR(ruler.points[0].y, 110, 1e-9);
        } else {
            ExpectPoints(ruler.points, {{5, 5}, {9, 9}});
        }
    }
    EXPECT_EQ(undo.GetStepCount(), 0);
}

TEST_F(PointerEditTest, CurveControlBoxAndGripsTakeThePress)
{
    Build({{kLayer32bpp}}, 0);
    tool.SetFillRect();
    ruler.kind = CSnapRuler::kCurve;
    ruler.editing = false;
    // Centred on (120, 120), the point that the rotations, stretches and flips below refer to.
    const std::vector<TPointD> square = {{100, 100}, {140, 100}, {140, 140}, {100, 140}};
    // The control box as the overlay stores it, in window pixels.
    const TPointD o = W(0, 0);
    auto box = [&](int x, int y, int w, int h) { return TRect(int(o.x) + x, int(o.y) + y, w, h); };
    // The buttons lie inside the title bar, so a press has to be tested against them first. The
    // move case presses x = 190, in the gap between the buttons that end at 176 and start at 218.
    ruler.curveTitleBar = box(80, 48, 160, 24);
    ruler.panelButtons[0] = box(218, 50, 20, 20);  // off
    ruler.panelButtons[1] = box(134, 50, 20, 20);  // flip vertically
    ruler.panelButtons[2] = box(156, 50, 20, 20);  // flip horizontally
    ruler.panelButtons[3] = box(110, 50, 20, 20);  // rotate, centred 60 above the curve's centre
    ruler.scaleButtons[0] = box(180, 112, 16, 16);
    ruler.scaleButtons[1] = box(120, 160, 16, 16);
    ruler.scaleButtons[2] = box(180, 160, 16, 16);
    // Distances from the curve's centre, which reveal a change of size whatever the rotation.
    auto distances = [&] {
        std::vector<double> d;
        for (const TPointD& p : ruler.points)
            d.push_back(std::hypot(p.x - 120, p.y - 120));
        return d;
    };
    struct Case {
        const char* name;
        TPointD press, release;
        bool ctrl;
        std::function<void()> check;
    };
    // The rotate button starts 60 above the centre and is dragged to 120 right of it. That is a
    // quarter turn, taking (100, 100) to (140, 100), and without Ctrl also a doubling. The right
    // grip goes from 68 to 136 away from the centre, so x is stretched by 2 and the half width
    // grows from 20 to 40. The vertical flip mirrors y about 120 and keeps the order of the
    // points.
    const Case cases[] = {
        {"title bar right of the buttons: the whole curve moves", {190, 60}, {200, 70}, false,
         [&] { ExpectPoints(ruler.points, {{110, 110}, {150, 110}, {150, 150}, {110, 150}}); }},
        {"rotate with Ctrl keeps the size: a quarter turn", {120, 60}, {240, 120}, true,
         [&] { ExpectPoints(ruler.points, {{140, 100}, {140, 140}, {100, 140}, {100, 100}}); }},
        {"rotate without Ctrl scales by the distance", {120, 60}, {240, 120}, false,
         [&] {
             // The corners start 20 * sqrt(2) from the centre, and the drag from distance 60 to
             // 120 doubles that.
             for (double d : distances())
                 EXPECT_NEAR(d, 40 * std::sqrt(2.0), 1e-6);
         }},
        {"the right grip stretches x only", {188, 120}, {256, 120}, false,
         [&] { ExpectPoints(ruler.points, {{80, 100}, {160, 100}, {160, 140}, {80, 140}}); }},
        {"flip vertically", {144, 60}, {144, 60}, false,
         [&] { ExpectPoints(ruler.points, {{100, 140}, {140, 140}, {140, 100}, {100, 100}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ruler.kind = CSnapRuler::kCurve;
        // The saved points are reset too, so no case starts from the result of the one before.
        ruler.points = ruler.savedPoints = square;
        if (c.ctrl)
            Keys({kKeyControl});
        Drag(c.press, c.release, 8);
        Keys({});
        c.check();
        // The release has to end the drag, or the next press would begin with one still running.
        EXPECT_FALSE(ruler.moveAllDrag || ruler.rotateDrag || ruler.scaleDrags[0] || ruler.scaleDrags[2]);
        // A finished edit is stored as the saved curve as well.
        EXPECT_EQ(ruler.savedPoints, ruler.points);
    }
    // The close button turns the ruler off.
    EXPECT_EQ(Press({228, 60}) & 0x140, 0x140);
    Release({228, 60});
    EXPECT_EQ(ruler.kind, CSnapRuler::kOff);
    EXPECT_EQ(undo.GetStepCount(), 0) << "a control-box press never reaches the tool";
}

TEST_F(PointerEditTest, The3DRulerInEditModeMakesThePickedObjectCurrent)
{
    Build({{kLayer32bpp}, {kLayerVector}}, 0);
    tool.SetFillRect();
    int index = -1;
    CMaterial* stage = Layer(1)->GetObjectList().AppendNew(index);
    // The order of the appends gives the indices used below: the box is object 0 and the plane
    // object 1.
    stage->MakeStage3D();
    stage->AppendBox(100, 100, 100);
    stage->AppendPlane(4000, 4000, 4, 4);
    stage->GetRect() = TRect(0, 0, kWidth, kHeight);
    C3DObjectList& objects = stage->Get3DObjects();
    // Starts with the plane as current, so that picking the box is a visible change.
    objects.SetCurrentIndex(1);
    const TPointD centre(kWidth / 2, kHeight / 2);
    // Checks the scene before the ruler is involved: the pick at the centre must hit the box and
    // not the plane, or the hover below would prove nothing.
    ASSERT_EQ(stage->Get3DRenderer().PickObject(TRect(0, 0, kWidth, kHeight), int(centre.x), int(centre.y)), 0)
        << "the box in the middle of the stage";
    ruler.kind = CSnapRuler::k3D;
    ruler.editing = true;
    Hover(centre);
    EXPECT_EQ(objects.GetCurrentIndex(), 0);
    EXPECT_TRUE(objects.IsSelected(0));
    EXPECT_FALSE(objects.IsSelected(1));
    // Outside edit mode the pointer picks nothing.
    objects.SetCurrentIndex(1);
    ruler.editing = false;
    // One pixel to the side, so that the hover is a real move and not a repeat of the last
    // position.
    Hover({centre.x + 1, centre.y});
    EXPECT_EQ(objects.GetCurrentIndex(), 1);
}

TEST_F(PointerEditTest, RulerCentresFollowInEditModeAndCtrlMovesOneCurvePoint)
{
    Build({{kLayer32bpp}}, 0);
    tool.SetFillRect();
    // Both kinds have a single centre that follows the pointer in the same way.
    for (int kind : {int(CSnapRuler::kRadial), int(CSnapRuler::kCircle)}) {
        SCOPED_TRACE(kind);
        ruler.kind = kind;
        ruler.editing = true;
        Hover({120.7, 80.2});
        // The fraction is cut off and not rounded: 120.7 gives 120.
        EXPECT_EQ(ruler.centreX, 120);
        EXPECT_EQ(ruler.centreY, 80);
    }
    // Outside edit mode, Ctrl on a curve point within 8 window pixels moves that point alone.
    ruler.kind = CSnapRuler::kCurve;
    ruler.editing = false;
    ruler.points = ruler.savedPoints = {{50, 50}, {100, 50}, {150, 60}};
    Keys({kKeyControl});
    // The press is (4, 3) away from the point at (100, 50), a distance of 5 and so within reach.
    Press({104, 53});
    EXPECT_TRUE(ruler.pointDrag);
    EXPECT_EQ(ruler.pointDragIndex, 1);
    DragTo({104, 53}, {114, 73}, 2);
    Release({114, 73});
    Keys({});
    // The point moves by the drag's offset of (10, 20) to (110, 70). It does not jump to the
    // pointer at (114, 73), so the small miss at the press is kept.
    ExpectPoints(ruler.points, {{50, 50}, {110, 70}, {150, 60}});
    EXPECT_FALSE(ruler.pointDrag);
    EXPECT_EQ(ruler.savedPoints, ruler.points);
    EXPECT_EQ(undo.GetStepCount(), 0) << "the rectangle fill stays out of a vertex move";
}
