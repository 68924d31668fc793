#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "ui/panels/curve_view.h"
#include "ui/panels/tone_curve_set.h"

namespace {

using Points = std::vector<CEditCurve::TPoint>;

const Points kIdentity = {{0, 0}, {1, 1}};
const Points kThree = {{0, 0}, {0.5, 0.5}, {1, 1}};

CEditCurve MakeCurve(const Points& points)
{
    CEditCurve curve;
    curve.SetPoints(points);
    return curve;
}

// The mouse row that presses and drags read as curve y on an editor of height h.
int RowOf(double y, int h) { return int(h - y * h - 1); }

uint32_t Pixel(const koru::CImage32& image, int x, int y)
{
    uint32_t p = 0;
    image.GetPixel(&p, x, y);
    return p;
}

}  // namespace

TEST(CurveView, PressGrabsInsertsOrLeavesTheCurve)
{
    struct Case {
        const char* what;
        Points start;
        int size;
        int px, py, kind;
        Points expected;
        bool dragging;
        int dragIndex;
    };
    const Case cases[] = {
        {"on the curve between two points: a point is inserted there", kIdentity, 256, 128, RowOf(0.5, 256), 1,
         {{0, 0}, {0.5, 0.5}, {1, 1}}, true, 1},
        {"inserted before the nearest point when left of it", {{0, 0}, {0.75, 0.75}, {1, 1}}, 256, 160,
         RowOf(0.625, 256), 1, {{0, 0}, {0.625, 0.625}, {0.75, 0.75}, {1, 1}}, true, 1},
        {"near a point: it is grabbed and follows", kThree, 256, 130, RowOf(0.5, 256), 1,
         {{0, 0}, {130 / 256.0, 0.5}, {1, 1}}, true, 1},
        {"near an end point: it is grabbed", kThree, 256, 2, RowOf(0, 256), 1,
         {{2 / 256.0, 0}, {0.5, 0.5}, {1, 1}}, true, 0},
        {"farther than 7 pixels from the curve: nothing", kIdentity, 256, 20, RowOf(0.9, 256), 1, kIdentity,
         false, 0},
        {"outside the polyline's ends: measured to its first point, nothing", {{0.3, 0.2}, {1, 1}}, 256, 12,
         RowOf(0, 256), 1, {{0.3, 0.2}, {1, 1}}, false, 0},
        {"another button: nothing", kIdentity, 256, 128, RowOf(0.5, 256), 0, kIdentity, false, 0},
        {"a 200-pixel editor grabs within 7/200", kThree, 200, 106, RowOf(0.5, 200), 1,
         {{0, 0}, {0.53, 0.5}, {1, 1}}, true, 1},
        {"no room between the neighbours: nothing is inserted", {{0, 0}, {0.5, 0.2}, {0.50015, 0.9}, {1, 1}}, 256,
         133, RowOf(0.5, 256), 1, {{0, 0}, {0.5, 0.2}, {0.50015, 0.9}, {1, 1}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEditCurve curve = MakeCurve(c.start);
        CCurveView view;
        view.setSize(c.size, c.size);
        view.OnPress(curve, c.px, c.py, c.kind);
        EXPECT_TRUE(view.isPressed());
        EXPECT_EQ(view.isDragging(), c.dragging);
        if (c.dragging) {
            EXPECT_EQ(view.dragIndex(), c.dragIndex);
        }
        ASSERT_EQ(curve.Points().size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_DOUBLE_EQ(curve.Points()[i].first, c.expected[i].first) << i;
            EXPECT_DOUBLE_EQ(curve.Points()[i].second, c.expected[i].second) << i;
        }
        view.OnRelease();
        EXPECT_FALSE(view.isPressed());
        EXPECT_FALSE(view.isDragging());
    }
}

TEST(CurveView, DragKeepsTheOrderClampsTheEndsAndRemovesInnerPointsDraggedOut)
{
    struct Case {
        const char* what;
        int grabX, grabY;  // the press, on a 256 x 256 editor over kThree
        int px, py;        // the drag
        Points expected;
        bool dragging;
    };
    const Case cases[] = {
        {"into the right neighbour: stops short of it", 128, RowOf(0.5, 256), 256, RowOf(0.75, 256),
         {{0, 0}, {1 - 0.0001, 0.75}, {1, 1}}, true},
        {"into the left neighbour: stops short of it", 128, RowOf(0.5, 256), 0, RowOf(0.25, 256),
         {{0, 0}, {0.0001, 0.25}, {1, 1}}, true},
        {"an inner point dragged out to the left is removed", 128, RowOf(0.5, 256), -1, RowOf(0.5, 256), kIdentity,
         false},
        {"an inner point dragged below the square is removed", 128, RowOf(0.5, 256), 128, 256, kIdentity, false},
        {"the first point dragged out is clamped to the border", 0, RowOf(0, 256), -40, 300,
         {{0, 0}, {0.5, 0.5}, {1, 1}}, true},
        {"the last point dragged out is clamped and kept right of its neighbour", 255, RowOf(1, 256), -40, -40,
         {{0, 0}, {0.5, 0.5}, {0.5001, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEditCurve curve = MakeCurve(kThree);
        CCurveView view;
        view.OnPress(curve, c.grabX, c.grabY, CCurveView::kPressEdit);
        ASSERT_TRUE(view.isDragging());
        view.OnMove(curve, c.px, c.py);
        EXPECT_EQ(view.isDragging(), c.dragging);
        ASSERT_EQ(curve.Points().size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(curve.Points()[i].first, c.expected[i].first, 1e-12) << i;
            EXPECT_NEAR(curve.Points()[i].second, c.expected[i].second, 1e-12) << i;
        }
    }

    // After the release, or once the point is gone, moves edit nothing.
    CEditCurve curve = MakeCurve(kThree);
    CCurveView view;
    view.OnPress(curve, 128, RowOf(0.5, 256), CCurveView::kPressEdit);
    view.OnMove(curve, 128, 300);
    ASSERT_EQ(curve.Points(), kIdentity);
    view.OnMove(curve, 64, RowOf(0.8, 256));
    EXPECT_EQ(curve.Points(), kIdentity);
    view.OnPress(curve, 64, RowOf(0.25, 256), CCurveView::kPressEdit);
    view.OnRelease();
    const Points held = curve.Points();
    view.OnMove(curve, 30, 30);
    EXPECT_EQ(curve.Points(), held);
}

TEST(CurveView, HitTestsUseAFixedRadiusOf7Over256)
{
    CEditCurve curve = MakeCurve(kThree);
    CCurveView view;
    view.setSize(200, 200);
    // (106, 100) reads as (0.53, 0.5): 0.03 from the middle point, inside 7/200 but not 7/256.
    EXPECT_FALSE(view.HitPoint(curve, 106, 100));
    EXPECT_TRUE(view.HitPoint(curve, 104, 100));
    EXPECT_TRUE(view.HitCurve(curve, 106, 100));
    EXPECT_FALSE(view.HitCurve(curve, 100, 50));
    // Beyond the polyline's end by more than the radius: no foot on any segment, and still far.
    CEditCurve late = MakeCurve({{0.3, 0.2}, {1, 1}});
    view.setSize(256, 256);
    EXPECT_FALSE(view.HitCurve(late, 12, 256));
    EXPECT_TRUE(view.HitCurve(late, 76, 256 - 51));
}

TEST(ToneCurveSet, EditingTheCompositeCurveCopiesItIntoTheChannels)
{
    CToneCurveSet set;
    set.Curve(1).SetPoints({{0, 0.2}, {1, 0.9}});
    set.setCurrentIndex(0);
    set.OnPress(128, RowOf(0.5, 256), CCurveView::kPressEdit);
    EXPECT_EQ(set.Curve(0).Points().size(), 3u);
    EXPECT_EQ(set.Curve(1).Points(), (Points{{0, 0.2}, {1, 0.9}}));  // nothing copied by the press
    // A move copies the composite as it was, then drags it on.
    set.OnMove(128, RowOf(0.75, 256));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(set.Curve(i).Points(), (Points{{0, 0}, {0.5, 0.5}, {1, 1}})) << i;
    EXPECT_EQ(set.Curve(0).Points(), (Points{{0, 0}, {0.5, 0.75}, {1, 1}}));
    set.OnRelease();
    // Also without a drag; the samples go with the points.
    set.OnMove(10, 10);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(set.Curve(i), set.Curve(0)) << i;
        EXPECT_EQ(set.Curve(i).Polyline(), set.Curve(0).Polyline()) << i;
        EXPECT_FALSE(set.Curve(i).IsIdentity());
    }
    // A channel curve edits alone.
    set.setCurrentIndex(2);
    set.setCurrentIndex(7);
    EXPECT_EQ(set.currentIndex(), 2);
    set.OnPress(128, RowOf(0.75, 256), CCurveView::kPressEdit);
    set.OnMove(128, RowOf(0.625, 256));
    EXPECT_DOUBLE_EQ(set.Curve(2).Points()[1].second, 0.625);
    EXPECT_DOUBLE_EQ(set.Curve(0).Points()[1].second, 0.75);
    EXPECT_EQ(set.Curve(1), set.Curve(0));
    set.Reset();
    EXPECT_EQ(set.currentIndex(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(set.Curve(i).IsIdentity()) << i;
}

TEST(CurvePainters, GridCurveAndPoints)
{
    // The grid: white, the middle lines black at opacity 32, twice where they cross.
    koru::CImage32 grid;
    ASSERT_TRUE(grid.Resize(8, 8));
    DrawCurveGrid(grid);
    const uint32_t white = 0xFFFFFFFF;
    EXPECT_EQ(Pixel(grid, 0, 0), white);
    EXPECT_NEAR(int(Pixel(grid, 4, 0) & 0xFF), 223, 1);
    EXPECT_NEAR(int(Pixel(grid, 0, 4) & 0xFF), 223, 1);
    EXPECT_LT(Pixel(grid, 4, 4) & 0xFF, 223u);
    EXPECT_EQ(Pixel(grid, 3, 3), white);

    // The identity on 8 x 8: one pixel a column on the diagonal; column 0's row is 8, below the image.
    koru::CImage32 image;
    ASSERT_TRUE(image.Resize(8, 8));
    image.Fill(white);
    DrawCurve(image, CEditCurve(), 0xFF000000, 255);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(Pixel(image, x, y), x > 0 && y == 8 - x ? 0xFF000000 : white) << x << "," << y;

    // Two columns: the second lies 4 rows above the first and is filled down to it.
    koru::CImage32 steep;
    ASSERT_TRUE(steep.Resize(2, 8));
    steep.Fill(white);
    DrawCurve(steep, CEditCurve(), 0xFF000000, 255);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(Pixel(steep, 0, y), white) << y;
        EXPECT_EQ(Pixel(steep, 1, y), y >= 4 ? 0xFF000000 : white) << y;
    }

    // Alpha locked: a transparent image stays transparent.
    koru::CImage32 clear;
    ASSERT_TRUE(clear.Resize(8, 8));
    clear.Fill(0x00FFFFFF);
    DrawCurve(clear, CEditCurve(), 0xFF000000, 255);
    EXPECT_EQ(Pixel(clear, 4, 4) >> 24, 0u);

    // Points: 6 x 6 black squares, white 2 x 2 centres on the ends only.
    koru::CImage32 points;
    ASSERT_TRUE(points.Resize(16, 16));
    points.Fill(white);
    DrawCurvePoints(points, MakeCurve(kThree));
    struct Probe {
        int x, y;
        uint32_t expected;
    };
    const Probe probes[] = {
        {0, 15, white}, {0, 14, 0xFF000000}, {2, 13, 0xFF000000}, {3, 15, white}, {0, 12, white},
        {15, 0, white}, {14, 0, 0xFF000000}, {13, 2, 0xFF000000}, {12, 0, white},
        {5, 5, 0xFF000000}, {10, 10, 0xFF000000}, {7, 7, 0xFF000000}, {8, 8, 0xFF000000}, {11, 8, white},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Pixel(points, p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST(ToneCurveSet, PaintsTheCurrentCurveOpaqueAndTheOthersFaint)
{
    CToneCurveSet set;
    set.Curve(1).SetPoints({{0, 1}, {1, 1}});  // red along the top row
    set.Curve(2).SetPoints({{0, 0.75}, {1, 0.75}});
    set.Curve(3).SetPoints({{0, 0.25}, {1, 0.25}});
    koru::CImage32 image;
    ASSERT_TRUE(image.Resize(64, 64));
    set.Paint(image);
    // The composite is current: its diagonal is black (column 10 at row 54), red only tints the white.
    EXPECT_EQ(Pixel(image, 10, 54), 0xFF000000);
    const uint32_t red = Pixel(image, 20, 0);
    EXPECT_EQ((red >> 16) & 0xFF, 0xFFu);
    EXPECT_NEAR(int(red & 0xFF), 223, 1);
    // The composite's points: the white centre of the first one is off the image, the last one's is not.
    EXPECT_EQ(Pixel(image, 63, 0), 0xFFFFFFFF);
    EXPECT_EQ(Pixel(image, 62, 0), 0xFF000000);
    set.setCurrentIndex(1);
    set.Paint(image);
    EXPECT_EQ(Pixel(image, 20, 0), 0xFFFF0000);
    EXPECT_NE(Pixel(image, 10, 54), 0xFF000000);
}
