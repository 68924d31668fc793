// Cutting comic panels by a line or into a grid, on frame items of raster layers and frame materials of
// vector layers, with their undo steps.

#include <gtest/gtest.h>

#include <cmath>

#include "canvas_fixture.h"
#include "objects/base/frame_divide.h"

namespace {

struct FrameDivideTest : CanvasFixture {
    const TUndoRecord& Last() const { return undo.UndoSide(undo.GetPosition() - 1); }
    // The steps that can be undone.
    int Steps() const { return undo.GetStepCount() + undo.GetPending(); }

    void SetUp() override
    {
        Build({{kLayer32bpp}, {kLayerVector}}, 0, 800, 800);
        doc.SetDpi(600);
    }
    CComicFrameList& Frames() { return Layer(0)->GetFrameList(); }
    void AddRect(double x0, double y0, double x1, double y1)
    {
        TComicFrameDesc d;
        d.SetRect(x0, y0, x1, y1, 3);
        d.colour = 0xFF336699u;
        ASSERT_TRUE(Frames().AddFrame(d, true, true));
    }
    void Gaps(int x, int unitX, int y, int unitY)
    {
        CPaintContext& pc = context.paintContext;
        pc.divideX = x, pc.divideUnitX = unitX, pc.divideY = y, pc.divideUnitY = unitY;
    }
    static TRect RectOf(const TComicFrame& f) { return f.desc.GetRect(); }
    // Distance of q to the infinite line through a and b.
    static double LineDistance(const TPointD& a, const TPointD& b, const TPointD& q)
    {
        return std::fabs((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
    }
};

TEST_F(FrameDivideTest, LineCutsOfFrameItems)
{
    struct TLineCase {
        const char* name;
        int gx, unit;
        int x0, y0, x1, y1;
        int pieces;       // items afterwards; 1: unchanged and no step
        TRect a, b;       // straight cuts
    };
    // 2 mm at 600 dpi is 47 pixels: half 24, parity 1.
    const TLineCase cases[] = {
        {"straight mm", 2, 1, 300, 50, 300, 750, 2, TRect(100, 100, 176, 600), TRect(323, 100, 177, 600)},
        {"straight px", 4, 0, 300, 750, 300, 50, 2, TRect(100, 100, 198, 600), TRect(302, 100, 198, 600)},
        {"ends inside", 2, 1, 300, 50, 300, 400, 1, {}, {}},
        {"through a corner", 2, 1, 0, 0, 600, 600, 1, {}, {}},
        {"misses", 2, 1, 600, 50, 600, 750, 1, {}, {}},
    };
    for (const TLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        AddRect(100, 100, 500, 700);
        Gaps(c.gx, c.unit, 6, 1);
        const int steps = Steps();
        controller.DivideFrames(c.x0, c.y0, c.x1, c.y1, false);
        ASSERT_EQ(Frames().GetCount(), c.pieces);
        if (c.pieces == 1) {
            EXPECT_EQ(Steps(), steps);
            EXPECT_EQ(RectOf(*Frames().GetAt(0)), TRect(100, 100, 400, 600));
            continue;
        }
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(Last().caption, "Div Frame (Material)");
        EXPECT_EQ(RectOf(*Frames().GetAt(0)), c.a);
        EXPECT_EQ(RectOf(*Frames().GetAt(1)), c.b);
        EXPECT_EQ(Frames().GetAt(1)->desc.fw, 3);
        EXPECT_EQ(Frames().GetAt(1)->desc.colour, 0xFF336699u);
        EXPECT_EQ(Frames().GetCurrentIndex(), 1);
        controller.Undo();
        ASSERT_EQ(Frames().GetCount(), 1);
        EXPECT_EQ(RectOf(*Frames().GetAt(0)), TRect(100, 100, 400, 600));
    }
}

TEST_F(FrameDivideTest, SlantedCutFromEitherEnd)
{
    Gaps(2, 1, 6, 1);
    // 60 degrees to the horizontal through (300, 400): steep, so the X gap (half 24).
    const double t = std::tan(M_PI / 3);
    const int x0 = int(300 - 350 / t), x1 = int(300 + 350 / t);
    std::vector<std::vector<TPointD>> first;
    for (bool reversed : {false, true}) {
        SetUp();
        AddRect(50, 100, 550, 700);
        if (reversed)
            controller.DivideFrames(x1, 750, x0, 50, false);
        else
            controller.DivideFrames(x0, 50, x1, 750, false);
        ASSERT_EQ(Frames().GetCount(), 2);
        std::vector<std::vector<TPointD>> pieces;
        for (int i = 0; i < 2; ++i) {
            const TComicFrame& f = *Frames().GetAt(i);
            EXPECT_EQ(f.kind, 2);
            for (const TPointD& p : f.desc.points) {
                EXPECT_EQ(p.x, std::round(p.x));
                EXPECT_EQ(p.y, std::round(p.y));
                const double d = LineDistance(TPointD(x0, 50), TPointD(x1, 750), p);
                // Corners of the panel lie far off; the cut ends lie 24 pixels off, to within rounding.
                if (d < 60)
                    EXPECT_NEAR(d, 24, 1.0);
            }
            pieces.push_back(f.desc.points);
        }
        if (reversed)
            EXPECT_EQ(pieces, first);
        else
            first = pieces;
    }
}

TEST_F(FrameDivideTest, FullListAndGrid)
{
    // A full list leaves the panel whole: no half without its partner.
    AddRect(100, 100, 500, 700);
    TComicFrameDesc small;
    small.SetRect(0, 0, 5, 5, 1);
    while (Frames().GetCount() < CComicFrameList::kCapacity)
        ASSERT_TRUE(Frames().AddFrame(small, true, false));
    Gaps(4, 0, 8, 0);
    const int steps = Steps();
    controller.DivideFrames(300, 50, 300, 750, false);
    EXPECT_EQ(RectOf(*Frames().GetAt(0)), TRect(100, 100, 400, 600));
    Frames().SetCurrentIndex(0);
    controller.DivideFrameGrid(0, 0, 3, 2, 1, 1, false);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(RectOf(*Frames().GetAt(0)), TRect(100, 100, 400, 600));

    // Grid of 3 rows and 2 columns with gaps 4 and 8: cells of 198 x 194, the last cell first in the list.
    SetUp();
    AddRect(0, 0, 400, 600);
    Gaps(4, 0, 8, 0);
    controller.DivideFrameGrid(0, 0, 3, 2, 1, 1, false);
    ASSERT_EQ(Frames().GetCount(), 6);
    EXPECT_EQ(Last().caption, "Div Frame (Vector)");
    const TRect expected[6] = {TRect(202, 404, 198, 194), TRect(0, 404, 198, 194), TRect(202, 202, 198, 194),
                               TRect(0, 202, 198, 194),   TRect(202, 0, 198, 194), TRect(0, 0, 198, 194)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(RectOf(*Frames().GetAt(i)), expected[i]) << i;
    // A gap larger than the panel cuts nothing.
    const int gridSteps = Steps();
    Gaps(100, 1, 8, 0);
    controller.DivideFrameGrid(0, 0, 1, 2, 1, 1, false);
    EXPECT_EQ(Steps(), gridSteps);
    controller.Undo();
    EXPECT_EQ(Frames().GetCount(), 1);
}

TEST_F(FrameDivideTest, FrameMaterialsOnAVectorLayer)
{
    doc.SetCurrentLayer(1);
    CMaterialList& objects = Layer(1)->GetObjectList();
    CMaterial* rect = doc.AddMaterialToLayer(Layer(1), 0);
    rect->SetFrameRect(100, 100, 400, 600, 3);
    rect->SetName(QStringLiteral("1 Frame"));

    // With Ctrl there is no gap: the two rectangles meet at the line.
    controller.DivideFrames(300, 50, 300, 750, true);
    ASSERT_EQ(objects.GetCount(), 2);
    EXPECT_EQ(Last().caption, "Div Frame");
    EXPECT_EQ(objects.GetAt(0)->GetRect(), TRect(100, 100, 200, 600));
    EXPECT_EQ(objects.GetAt(1)->GetRect(), TRect(300, 100, 200, 600));
    EXPECT_EQ(objects.GetAt(1)->GetKind(), CMaterial::kKindFrameRect);
    EXPECT_EQ(objects.GetAt(1)->Params().name, QStringLiteral("1 Frame"));
    EXPECT_EQ(objects.GetCurrentIndex(), 1);
    controller.Undo();
    ASSERT_EQ(objects.GetCount(), 1);

    // A polygon of either winding is cut with the same gap (2 mm: half 24) on both sides.
    const std::vector<TPointD> clockwise = {TPointD(100, 100), TPointD(500, 100), TPointD(500, 700),
                                            TPointD(100, 700)};
    for (const auto& points : {clockwise, std::vector<TPointD>(clockwise.rbegin(), clockwise.rend())}) {
        objects.GetAt(0)->SetFrame(points, 2);
        while (objects.GetCount() > 1)
            objects.RemoveAndReselect(1);
        controller.DivideFrames(200, 50, 400, 750, false);
        ASSERT_EQ(objects.GetCount(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(objects.GetAt(i)->GetKind(), CMaterial::kKindFrame);
            int near = 0;
            for (const TPointD& p : objects.GetAt(i)->GetPoints()) {
                const double d = LineDistance(TPointD(200, 50), TPointD(400, 750), p);
                if (d < 60) {
                    EXPECT_NEAR(d, 24, 1e-6);
                    ++near;
                }
            }
            EXPECT_EQ(near, 2);
        }
    }

    // The dialog's grid: the frect under (0, 0), 1 mm gaps (23 pixels at 600 dpi), two rows.
    while (objects.GetCount() > 0)
        objects.RemoveAndReselect(0);
    CMaterial* page = doc.AddMaterialToLayer(Layer(1), 0);
    page->SetFrameRect(0, 0, 400, 600, 2);
    int index = -1;
    EXPECT_TRUE(controller.FindFrameRectMaterialAt(0, 0, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(controller.FindFrameRectMaterialAt(400, 0, index));
    controller.DivideFrameGrid(0, 0, 2, 1, 1, 1, false);
    ASSERT_EQ(objects.GetCount(), 2);
    EXPECT_EQ(Last().caption, "Div Frame (Vector)");
    EXPECT_EQ(objects.GetAt(0)->GetRect(), TRect(0, 311, 400, 288));
    EXPECT_EQ(objects.GetAt(1)->GetRect(), TRect(0, 0, 400, 288));
}

TEST(FrameDivideGeometry, GapsAndLines)
{
    EXPECT_EQ(DivideGapToPixels(2, false, 600), 47);
    EXPECT_EQ(DivideGapToPixels(6, true, 600), 6);
    const TDivideGap g = DivideGapFromPixels(47);
    EXPECT_EQ(g.half, 24);
    EXPECT_EQ(g.parity, 1);
    EXPECT_TRUE(IsSteepDivideLine(0, 0, 1, 2));
    EXPECT_FALSE(IsSteepDivideLine(0, 0, 2, 2));
    // A line of zero length cuts nothing.
    TDivideCut cut;
    const TRect r(0, 0, 10, 10);
    EXPECT_FALSE(CutFrameItemOutline(DivideRectOutline(r), &r, TDivideLine{5, 5, 5, 5}, g, cut));
    EXPECT_FALSE(CutFrameMaterialOutline(DivideRectOutline(r), &r, TDivideLine{5, 5, 5, 5}, g, cut));
}

}  // namespace
