/*
 * Draws tool overlays into one shared list and compares the recorded window segments with
 * coordinates worked out by hand. A test fills a TOverlayInput with the tool, the press and
 * pointer points and the canvas-to-window mapping, calls a draw function and reads a snapshot of
 * the list. The list outlives a test, so the fixture empties it before and after, and tests that
 * loop over cases clear it in between. A line is stored as a black segment followed by a white
 * one. Polylines and shape outlines are drawn as a shifted pass and then a plain pass, which is
 * why several checks look at half of the list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <ostream>
#include <thread>
#include <vector>

#include "canvas/base/overlay_draw_list.h"
#include "canvas/tool_overlays.h"
#include "tools/base/symmetry.h"

namespace {

using TLines = std::vector<TOverlayLine>;

// Returns a copy and leaves the list as it is, so a second drawing adds to the first unless the
// test clears it. Ellipses and points are left out.
TLines ToolOverlaysLines() { return GetOverlayDrawList().Snapshot().lines; }

// The direction counts: a segment with its ends swapped is a different one, so the tests also fix
// the drawing order.
bool Same(const TOverlayLine& a, const TOverlayLine& b)
{
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.colour == b.colour;
}

constexpr uint32_t B = TOverlayDrawList::kBlack;
constexpr uint32_t W = TOverlayDrawList::kWhite;

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override { ClearOverlayDrawList(); }
    void TearDown() override { ClearOverlayDrawList(); }

    // A 200 x 100 canvas shown at zoom 2 with the window origin 5 pixels in.
    static TOverlayInput Input()
    {
        // The two mappings have to stay exact inverses. Canvas (10, 10) becomes window (25, 25),
        // and (25 - 5) / 2 gives 10 again.
        TOverlayInput in;
        in.canvasToWindow = [](const TPointD& p) { return TPointD(p.x * 2 + 5, p.y * 2 + 5); };
        in.windowToCanvas = [](const TPointD& p) { return TPointD((p.x - 5) / 2, (p.y - 5) / 2); };
        in.canvasWidth = 200;
        in.canvasHeight = 100;
        return in;
    }
    // Unrotated at zoom 1, no offset.
    static TOverlayInput PlainInput()
    {
        // The mappings keep their defaults, so canvas coordinates show up unchanged as window
        // coordinates and the expected values can be read directly.
        TOverlayInput in;
        in.canvasWidth = 200;
        in.canvasHeight = 100;
        return in;
    }
};

// Left, top, right and bottom, all inclusive.
struct TBox {
    int l, t, r, b;
    bool operator==(const TBox& o) const { return l == o.l && t == o.t && r == o.r && b == o.b; }
};
// Lets the test framework print the box as corners when a comparison fails.
std::ostream& operator<<(std::ostream& os, const TBox& v)
{
    return os << "(" << v.l << "," << v.t << ")-(" << v.r << "," << v.b << ")";
}

// Bounds of the black segments in [from, to).
TBox BlackBounds(const TLines& lines, size_t from, size_t to)
{
    // Starts inside out, so that the first black segment sets all four sides. A range without
    // black segments keeps these extremes and matches no real box.
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
    for (size_t i = from; i < to; ++i) {
        const TOverlayLine& s = lines[i];
        // White companions lie one pixel lower or further right and would widen the box.
        if (s.colour != B)
            continue;
        l = std::min({l, s.x1, s.x2});
        t = std::min({t, s.y1, s.y2});
        r = std::max({r, s.x1, s.x2});
        b = std::max({b, s.y1, s.y2});
    }
    return TBox{l, t, r, b};
}

TEST_F(OverlayTest, LineGetsWhiteCompanionBelowOrRight)
{
    // The white line goes below if the line is wider than high, otherwise to the right. The
    // comparison ignores direction: from 50 to 10 is still 40 wide. At 45 degrees and for a single
    // point the two extents are equal, so both go right.
    struct Case {
        int x1, y1, x2, y2;
        TOverlayLine white;
    } cases[] = {
        {10, 20, 50, 20, {10, 21, 50, 21, W}},  // horizontal: one lower
        {10, 20, 50, 30, {10, 21, 50, 31, W}},  // mostly horizontal
        {10, 20, 40, 50, {11, 20, 41, 50, W}},  // 45 degrees: one to the right
        {10, 20, 10, 60, {11, 20, 11, 60, W}},  // vertical
        {50, 20, 10, 22, {50, 21, 10, 23, W}},  // right to left
        {0, 0, 0, 0, {1, 0, 1, 0, W}},          // a point
    };
    for (const Case& c : cases) {
        ClearOverlayDrawList();
        AddOverlayLine(c.x1, c.y1, c.x2, c.y2);
        const TLines lines = ToolOverlaysLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(Same(lines[0], {c.x1, c.y1, c.x2, c.y2, B})) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_TRUE(Same(lines[1], c.white)) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(OverlayTest, PolylineDrawsShiftedPassThenPlainPass)
{
    // One point makes no segment, so nothing is added.
    AddOverlayPolyline({TPointD(3.9, 4.2)});
    EXPECT_EQ(GetOverlayItemCount(), 0u);

    AddOverlayPolyline({TPointD(10.7, 20.2), TPointD(50.9, 20.8), TPointD(-3.5, 40.6)});
    const TLines lines = ToolOverlaysLines();
    // The first four are the pass shifted by (1, 1), the last four the plain pass, which is drawn
    // later and so lies on top. Fractions are cut towards zero: -3.5 becomes -3 in the plain pass
    // and -2 in the shifted one.
    const TLines expected = {
        {11, 21, 51, 21, B}, {11, 22, 51, 22, W}, {51, 21, -2, 41, B}, {51, 22, -2, 42, W},
        {10, 20, 50, 20, B}, {10, 21, 50, 21, W}, {50, 20, -3, 40, B}, {50, 21, -3, 41, W},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(Same(lines[i], expected[i])) << i;
}

TEST_F(OverlayTest, TruncationHoldsFarAndInvalidCoordinates)
{
    EXPECT_EQ(TruncateOverlayCoord(-7.9), -7);
    EXPECT_EQ(TruncateOverlayCoord(7.9), 7);
    // Converting NaN or a value too large for int is undefined in C++, so such values are caught
    // first: NaN becomes 0 and the rest is held at 2^28 either way. That limit also leaves room to
    // add the pixel for the companion line.
    EXPECT_EQ(TruncateOverlayCoord(std::nan("")), 0);
    EXPECT_EQ(TruncateOverlayCoord(1e300), 1 << 28);
    EXPECT_EQ(TruncateOverlayCoord(-HUGE_VAL), -(1 << 28));
}

TEST_F(OverlayTest, CommitClearAndTakeKeepTheCopyAsPainted)
{
    TOverlayDrawList& list = GetOverlayDrawList();
    AddOverlayLine(1, 2, 30, 2);
    list.AddEllipse({0, 0, 10, 10, B});
    list.AddPoint({4, 5, W});
    // The line counts as two items, black and white, and the ellipse and the point add one each.
    EXPECT_EQ(GetOverlayItemCount(), 4u);

    CommitOverlayDrawList();
    // Clearing empties the live list alone. The committed copy still has what was there at the
    // commit, so the last painted state can be read later.
    ClearOverlayDrawList();
    EXPECT_EQ(GetOverlayItemCount(), 0u);
    TOverlayItems kept = list.GetCommitted();
    EXPECT_EQ(kept.lines.size(), 2u);
    EXPECT_EQ(kept.ellipses.size(), 1u);
    EXPECT_EQ(kept.points.size(), 1u);

    AddOverlayLine(0, 0, 0, 9);
    // Does three things in one call: hands over the live items, empties the list and makes them
    // the new committed copy. The ellipse committed before is therefore gone, and the kept lines
    // are the new ones.
    const TOverlayItems taken = list.TakeForPaint();
    EXPECT_EQ(taken.lines.size(), 2u);
    EXPECT_TRUE(taken.ellipses.empty());
    EXPECT_EQ(GetOverlayItemCount(), 0u);
    kept = list.GetCommitted();
    ASSERT_EQ(kept.lines.size(), 2u);
    EXPECT_TRUE(Same(kept.lines[0], {0, 0, 0, 9, B}));
}

// Items added on another thread while the painter takes them are either painted or still listed.
TEST_F(OverlayTest, ConcurrentFillAndPaintLoseNothing)
{
    // Each line becomes two segments, so 4,000 must be counted in the end.
    constexpr int kLines = 2000;
    // Set after the last line is added. The painter may see it as true with lines still waiting in
    // the list, as these can arrive after its last take.
    std::atomic<bool> done{false};
    std::thread filler([&] {
        for (int i = 0; i < kLines; ++i)
            AddOverlayLine(i, 0, i, 10);
        done.store(true);
    });
    size_t painted = 0;
    while (!done.load())
        painted += GetOverlayDrawList().TakeForPaint().lines.size();
    filler.join();
    // Collects what was added after the loop's last take. It has to come after the join, when
    // nothing more can be added. A take that copied and emptied the list in two separate steps
    // would lose lines and fail the count.
    painted += GetOverlayDrawList().TakeForPaint().lines.size();
    EXPECT_EQ(painted, 2u * kLines);
}

TEST_F(OverlayTest, SymmetryFollowsTheTool)
{
    // The result is compared by address: the function returns a pointer to one of these two
    // objects or null, so they have to outlive its use.
    CSymmetry brush, shape;
    TToolState tool;
    tool.SetBrush();
    EXPECT_EQ(ChooseOverlaySymmetry(tool, false, brush, shape), &brush);
    tool.SetFillRect();
    EXPECT_EQ(ChooseOverlaySymmetry(tool, false, brush, shape), &shape);
    tool.SetFillLasso();
    EXPECT_EQ(ChooseOverlaySymmetry(tool, false, brush, shape), nullptr);
    tool.SetBucket();
    EXPECT_EQ(ChooseOverlaySymmetry(tool, false, brush, shape), nullptr);
    tool.SetSelectRect();
    // The second argument does not give the selection rectangle a symmetry. For the path tool it
    // decides: null without it, the brush's symmetry with it.
    EXPECT_EQ(ChooseOverlaySymmetry(tool, true, brush, shape), nullptr);
    tool.SetPath();
    EXPECT_EQ(ChooseOverlaySymmetry(tool, false, brush, shape), nullptr);
    EXPECT_EQ(ChooseOverlaySymmetry(tool, true, brush, shape), &brush);
    tool.SetMove();
    EXPECT_EQ(ChooseOverlaySymmetry(tool, true, brush, shape), &brush);
}

// Every overlay but the rubber band adds its segments once per symmetry copy.
TEST_F(OverlayTest, SegmentsPerSymmetryCopy)
{
    struct Overlay {
        const char* name;
        // The draw functions share one signature and go in directly. The polygon overlay takes a
        // further flag and so needs a small wrapper.
        void (*draw)(const TOverlayInput&);
        bool symmetric;
    } overlays[] = {
        {"shift line", DrawShiftLineOverlay, true},
        {"line", DrawLineOverlay, true},
        {"rect", DrawRectOverlay, true},
        {"ellipse", DrawEllipseOverlay, true},
        {"polygon", [](const TOverlayInput& in) { DrawPolygonOverlay(in, true); }, true},
        {"lasso", DrawLassoOverlay, true},
        {"rubber band", DrawRubberBandOverlay, false},
    };
    CSymmetry mirror;
    mirror.mode = CSymmetry::kMirror;
    CSymmetry rotation;
    rotation.mode = CSymmetry::kRotation;
    rotation.count = 3;
    // Copied after the count is set, so that it has three copies as well and differs in the
    // alternate flag alone.
    CSymmetry alternate = rotation;
    alternate.alternate = true;
    CSymmetry grid;
    grid.mode = CSymmetry::kGrid;
    const CSymmetry* symmetries[] = {&mirror, &rotation, &alternate, &grid};

    for (const Overlay& o : overlays) {
        TOverlayInput in = Input();
        // Snapped and raw points are set to the same values, because some overlays read the first
        // and some the second.
        in.pressSnapped = in.pressCanvas = TPointD(20, 30);
        in.pointerSnapped = in.pointerCanvas = TPointD(60, 45);
        in.lineAnchor = TPointD(5, 5);
        in.clickedPoints = {TPointD(10, 10), TPointD(40, 12), TPointD(30, 40)};
        ClearOverlayDrawList();
        o.draw(in);
        // The item count without symmetry is the base for the comparison. It must not be 0, as 0
        // times the number of copies would match an overlay that draws nothing.
        const size_t single = GetOverlayItemCount();
        ASSERT_GT(single, 0u) << o.name;
        for (const CSymmetry* s : symmetries) {
            // Both fields get the symmetry, so the test need not know which of them an overlay
            // reads. The rubber band ignores both and keeps its single count.
            in.symmetry = in.brushSymmetry = s;
            ClearOverlayDrawList();
            o.draw(in);
            EXPECT_EQ(GetOverlayItemCount(), o.symmetric ? single * s->GetCopyCount() : single)
                << o.name << " mode " << s->mode;
        }
    }
}

// Copies are mapped on the canvas and only then converted to the window.
TEST_F(OverlayTest, CopiesAreMappedInCanvasSpace)
{
    CSymmetry mirror;
    mirror.mode = CSymmetry::kMirror;
    TOverlayInput in = Input();
    in.symmetry = &mirror;
    in.pressSnapped = TPointD(10.2, 20.9);
    in.pointerSnapped = TPointD(50.7, 20.1);
    DrawLineOverlay(in);
    // Pixel centres (10.5, 20.5) and (50.5, 20.5); mirrored x 189.5 and 149.5; window 2x + 5.
    const TLines expected = {
        {26, 46, 106, 46, B}, {26, 47, 106, 47, W}, {384, 46, 304, 46, B}, {384, 47, 304, 47, W}};
    const TLines lines = ToolOverlaysLines();
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(Same(lines[i], expected[i])) << i;

    ClearOverlayDrawList();
    in.tool.SetFillRect();
    in.pressSnapped = TPointD(10, 10);
    in.pointerSnapped = TPointD(20, 30);
    DrawRectOverlay(in);
    const TLines rect = ToolOverlaysLines();
    // Four sides, two colours and two passes make 16 segments per copy.
    ASSERT_EQ(rect.size(), 32u);
    // Window (25, 25)-(45, 65); the mirror copy covers canvas x 180..190.
    EXPECT_EQ(BlackBounds(rect, 0, 16), (TBox{25, 25, 46, 66}));
    // Canvas 180 and 190 become window 365 and 385. The range holds both passes, so the shifted
    // one moves the right and bottom sides one further, to 386 and 66.
    EXPECT_EQ(BlackBounds(rect, 16, 32), (TBox{365, 25, 386, 66}));
}

TEST_F(OverlayTest, RectangleCornersConstraintAndCentre)
{
    struct Case {
        const char* name;
        bool select, fromCentre, constrain;
        TPointD press, pointer;
        TBox outline;  // window, right and bottom inclusive
    } cases[] = {
        {"dragged up and left", false, false, false, {100, 100}, {60, 80}, TBox{60, 80, 100, 100}},
        {"fill from centre", false, true, false, {100, 100}, {60, 80}, TBox{60, 80, 140, 120}},
        {"select from centre", true, true, false, {100, 100}, {60, 80}, TBox{60, 80, 140, 120}},
        {"select constrain", true, false, true, {100, 100}, {130, 90}, TBox{100, 70, 130, 100}},
        {"horizontal drag squared above", true, false, true, {100, 100}, {130, 100}, TBox{100, 70, 130, 100}},
        {"fractions truncated", false, false, false, {10.9, 10.9}, {-20.5, 30.5}, TBox{-20, 10, 10, 30}},
    };
    for (const Case& c : cases) {
        TOverlayInput in = PlainInput();
        // Selection and fill tools have their own flags. Setting just the pair of the current tool
        // shows that the overlay reads the right one.
        if (c.select) {
            in.tool.SetSelectRect();
            in.selectFromCentre = c.fromCentre;
            in.selectConstrain = c.constrain;
        } else {
            in.tool.SetFillRect();
            in.fillFromCentre = c.fromCentre;
            in.fillConstrain = c.constrain;
        }
        in.pressSnapped = c.press;
        in.pointerSnapped = c.pointer;
        ClearOverlayDrawList();
        DrawRectOverlay(in);
        const TLines lines = ToolOverlaysLines();
        // Both halves are checked by index, so the count has to be exact: 8 segments for the
        // shifted pass, then 8 for the plain one.
        ASSERT_EQ(lines.size(), 16u) << c.name;
        const TBox& o = c.outline;
        EXPECT_EQ(BlackBounds(lines, 8, 16), o) << c.name;                                          // plain pass
        EXPECT_EQ(BlackBounds(lines, 0, 8), (TBox{o.l + 1, o.t + 1, o.r + 1, o.b + 1})) << c.name;
    }
}

TEST_F(OverlayTest, RoundedRectangleAndEllipseStayInTheBox)
{
    TOverlayInput in = PlainInput();
    in.tool.SetSelectRect();
    in.selectRoundCorner = true;
    in.selectRoundness = 0.5;
    in.pressSnapped = TPointD(10, 20);
    in.pointerSnapped = TPointD(110, 80);
    DrawRectOverlay(in);
    TLines lines = ToolOverlaysLines();
    // Rounded corners add segments beyond the 16 of a plain rectangle. The straight parts between
    // them still reach the edges, so the bounds are exactly the box.
    EXPECT_GT(lines.size(), 16u);
    EXPECT_EQ(BlackBounds(lines, lines.size() / 2, lines.size()), (TBox{10, 20, 110, 80}));

    ClearOverlayDrawList();
    in.tool.SetFillEllipse();
    in.pressSnapped = TPointD(10.5, 20.5);
    DrawEllipseOverlay(in);
    lines = ToolOverlaysLines();
    EXPECT_GT(lines.size(), 16u);
    const TBox box = BlackBounds(lines, lines.size() / 2, lines.size());
    // The ellipse is made of short segments with truncated ends, so its left edge may be one pixel
    // off: 9 to 11 for a start at 10.5. At the top and bottom the test checks just that it does
    // not stick out.
    EXPECT_GE(box.l, 9);
    EXPECT_LE(box.r, 110);
    EXPECT_GE(box.t, 19);
    EXPECT_LE(box.b, 80);
    EXPECT_LE(box.l, 11);
    EXPECT_GE(box.r, 109);
}

TEST_F(OverlayTest, RefusalsAndDirtyMarks)
{
    int dirty = 0;
    TOverlayInput in = PlainInput();
    // Counts the requests to repaint, which tell a refusal that leaves the screen alone from one
    // that still has to wipe an old overlay.
    in.markDirtyAll = [&] { ++dirty; };
    in.tool.SetFillRect();
    in.pressSnapped = TPointD(1, 1);
    in.pointerSnapped = TPointD(30, 30);

    in.layerUsable = false;
    DrawRectOverlay(in);
    DrawEllipseOverlay(in);
    // An unusable layer ends the call before the repaint request. While a selection is being moved
    // the request is still made, once per call, but nothing is drawn.
    EXPECT_EQ(dirty, 0);
    in.layerUsable = true;
    in.movingSelection = true;
    DrawRectOverlay(in);
    DrawEllipseOverlay(in);
    DrawPolygonOverlay(in, true);
    EXPECT_EQ(dirty, 3);
    in.movingSelection = false;
    DrawPolygonOverlay(in, false);  // no clicked points
    DrawLassoOverlay(in);
    in.snapRulerSetup = true;
    DrawShiftLineOverlay(in);
    // Three more requests, from the polygon and the lasso without points and the shift line during
    // the ruler setup. The list is not cleared on the way, so the final 0 covers all the calls
    // above.
    EXPECT_EQ(dirty, 6);
    EXPECT_EQ(GetOverlayItemCount(), 0u);
}

TEST_F(OverlayTest, PolygonSidesRubberAndClosing)
{
    TOverlayInput in = PlainInput();
    in.tool.SetFillPolygon();
    in.clickedPoints = {TPointD(10, 10), TPointD(50, 10), TPointD(50, 50)};
    in.pointerSnapped = TPointD(10, 50);
    in.pointerCanvas = TPointD(99, 99);  // read only by the draw-kind tools
    DrawPolygonOverlay(in, false);
    TLines lines = ToolOverlaysLines();
    // Two sides between the three points and one to the pointer, each as a black and white pair.
    // Index 4 is the black half of the side to the pointer.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(Same(lines[4], {50, 50, 10, 50, B}));
    DrawPolygonOverlay(in, true);
    lines = ToolOverlaysLines();
    // The list was not cleared: 6 segments from before and 8 with the closing side. Index 12 is
    // the black half of that side, from the pointer back to the first point.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_TRUE(Same(lines[12], {10, 50, 10, 10, B}));

    ClearOverlayDrawList();
    in.tool.SetBrush();
    DrawPolygonOverlay(in, false);
    lines = ToolOverlaysLines();
    ASSERT_EQ(lines.size(), 6u);
    // A draw-kind tool follows the raw pointer at (99, 99), where the fill polygon used the
    // snapped point.
    EXPECT_TRUE(Same(lines[4], {50, 50, 99, 99, B}));
}

TEST_F(OverlayTest, LineSnapsTo45DegreesWhenAsked)
{
    struct Case {
        bool divideTool, shift;
        bool snapped;
    } cases[] = {
        {false, true, true}, {false, false, false}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        TOverlayInput in = PlainInput();
        if (c.divideTool)
            in.tool.SetDiv();
        else
            in.tool.SetGrad();
        in.documentShift = c.shift;
        in.pressSnapped = TPointD(0, 0);
        in.pointerSnapped = TPointD(100, 4);  // about 2.3 degrees off the horizontal
        ClearOverlayDrawList();
        DrawLineOverlay(in);
        const TLines lines = ToolOverlaysLines();
        ASSERT_EQ(lines.size(), 2u);
        // A snapped line is level and ends at y = 0, an unsnapped one keeps the pointer's 4.
        EXPECT_EQ(lines[0].y2, c.snapped ? 0 : 4) << c.divideTool << c.shift;
    }
    // A line-drag test decides too: the rectangle tool's line overlay never snaps.
    TOverlayInput in = PlainInput();
    in.tool.SetFillRect();
    in.documentShift = true;
    in.pointerSnapped = TPointD(100, 4);
    ClearOverlayDrawList();
    DrawLineOverlay(in);
    EXPECT_EQ(ToolOverlaysLines()[0].y2, 4);

    // The line turns about its start and keeps its length: 100² + 90² = 18,100, so both parts
    // become about 95.1.
    double ex = 100, ey = 90;  // 42 degrees: to 45
    SnapOverlayAngleTo45(0, 0, ex, ey);
    EXPECT_NEAR(ex, ey, 1e-9);
    EXPECT_NEAR(ex * ex + ey * ey, 100.0 * 100 + 90 * 90, 1e-6);
    // Snapping has a tolerance and is no rounding to the nearest step. 31 degrees is 14 away from
    // 45 and stays, while 42 is 3 away and snaps.
    ex = 100, ey = 60;  // 31 degrees: kept
    SnapOverlayAngleTo45(0, 0, ex, ey);
    EXPECT_EQ(ey, 60);
}

TEST_F(OverlayTest, RubberBandIsFourWindowSides)
{
    TOverlayInput in = Input();
    // The rubber band works from the raw canvas points, not the snapped ones. They map to window
    // (25, 25) and (45, 85).
    in.pressCanvas = TPointD(10, 10);
    in.pointerCanvas = TPointD(20, 40);
    DrawRubberBandOverlay(in);
    const TLines lines = ToolOverlaysLines();
    // Four sides in a single pass with two colours, so there is no shifted half here and the even
    // indices are the black segments. They run around the box from the press corner back to it.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_TRUE(Same(lines[0], {25, 25, 45, 25, B}));
    EXPECT_TRUE(Same(lines[2], {45, 25, 45, 85, B}));
    EXPECT_TRUE(Same(lines[4], {45, 85, 25, 85, B}));
    EXPECT_TRUE(Same(lines[6], {25, 85, 25, 25, B}));
}

}  // namespace
