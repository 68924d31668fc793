/*
 * Checks brush strokes drawn along a path of canvas points. The conversion of a path into stroke
 * samples is tested first on its own, without a canvas. The fixture then attaches a pen brush to
 * the paint engine and makes the draw tool current, so that the controller can stroke paths on
 * layers of several depths. Results are read back as ink in the layer's pixels and as steps in the
 * undo history, and a refused stroke shows as an unchanged step count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brush/base/paint_context.h"
#include "brush/brush_engine.h"
#include "brush/paint_engine.h"
#include "canvas/base/tool_state.h"
#include "canvas_fixture.h"
#include "command_round_trip.h"

namespace {

struct StrokeShapeTest : CanvasFixture {
    CBrushInfo brush;
    CPaintContext& paint = context.paintContext;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        AttachPaintEngine(paint);
        brush.SetKindPen();
        brush.SetSimple(5.0, false, false, 0.0);
        brush.curR = 5.0;
        paint.SetCurrentBrush(&brush);
        context.toolState.kind = TToolState::kDraw;
    }
    int Steps() const { return undo.GetStepCount(); }
    // The record just before the current undo position. At least one step must be done, since
    // position 0 would ask for index -1.
    const TUndoRecord& Last() const { return undo.UndoSide(undo.GetPosition() - 1); }
    // Whether the layer's pixel (layer coordinates) holds ink.
    bool Inked(int x, int y) const
    {
        const CLayer& layer = *Layer(0);
        switch (layer.GetKind()) {
        case kLayer8bpp: {
            uint8_t v = 0;
            layer.GetTiles8().GetPixel(&v, x, y);
            return v != 0;
        }
        case kLayer1bpp: {
            uint8_t v = 0;
            layer.GetTiles1().GetPixel(&v, x, y);
            return v != 0;
        }
        // Any other kind is read as 32-bit tiles with the alpha in the top byte, so call this only
        // for the three depths tested below.
        default: {
            uint32_t v = 0;
            layer.GetTiles32().GetPixel(&v, x, y);
            return (v >> 24) != 0;
        }
        }
    }
};

}  // namespace

TEST(ShapeStrokePoints, PressuresEndsAndOffset)
{
    std::vector<TPointD> ten;
    for (int i = 0; i < 10; ++i)
        ten.emplace_back(10.0 * i, 0.0);
    // The two ends differ: pressure rises by 0.25 a point and reaches 1 at the fifth, while at the
    // end it falls from 1 straight to 0.5, then 0.25 and 0.
    const double tapered[10] = {0, 0.25, 0.5, 0.75, 1, 1, 1, 0.5, 0.25, 0};
    const std::vector<TStrokePoint> t = ShapeStrokePoints(ten, true, false, 0, 0);
    ASSERT_EQ(t.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(t[size_t(i)].pressure, tapered[i]) << i;
    for (const TStrokePoint& p : ShapeStrokePoints(ten, false, false, 0, 0))
        EXPECT_EQ(p.pressure, 1.0);

    struct Case {
        std::vector<TPointD> points;
        bool taper;
        size_t count;
    };
    // Smoothing is on in these cases, yet two points stay two. A single point gives no sample,
    // while the same point given twice gives one, so a lone dab needs its point doubled.
    const Case cases[] = {
        {{{5, 5}, {5, 5}}, true, 1},    // coinciding: one point
        {{{5, 5}, {30, 8}}, true, 2},   // two ends, pressure 1 with taper too
        {{{5, 5}}, false, 0},
    };
    for (const Case& c : cases) {
        const std::vector<TStrokePoint> out = ShapeStrokePoints(c.points, c.taper, true, 0, 0);
        ASSERT_EQ(out.size(), c.count);
        for (const TStrokePoint& p : out)
            EXPECT_EQ(p.pressure, 1.0);
    }
    // A layer offset by (5, -3) receives the point (100, 100) at (95, 103).
    const std::vector<TStrokePoint> moved = ShapeStrokePoints({{100, 100}, {120, 100}}, false, false, 5, -3);
    EXPECT_EQ(moved[0].x, 95.0);
    EXPECT_EQ(moved[0].y, 103.0);
    // A closed polygon smoothed returns to its start.
    const std::vector<TStrokePoint> closed =
        ShapeStrokePoints({{50, 50}, {150, 50}, {150, 150}, {50, 150}, {50, 50}}, false, true, 0, 0);
    // More samples than the five corners given shows that smoothing added points in between.
    ASSERT_GT(closed.size(), 5u);
    EXPECT_NEAR(closed.back().x, 50.0, 1e-9);
    EXPECT_NEAR(closed.back().y, 50.0, 1e-9);
}

TEST_F(StrokeShapeTest, OneStepAfterDrawingOnEveryPaintableDepth)
{
    for (int kind : {kLayer32bpp, kLayer8bpp, kLayer1bpp}) {
        SCOPED_TRACE(kind);
        Build({{kind}}, 0);
        ExpectUndoRedoRoundTrip(controller, doc,
                                [&] { controller.StrokeShapeWithBrush({{20, 50}, {120, 50}, {200, 50}}, false, false); });
        EXPECT_EQ(Last().caption, "Brush (Shape)");
        EXPECT_TRUE(Inked(100, 50));
        EXPECT_TRUE(Inked(199, 50)) << "the end of the path";
        // This pixel is 30 below the path, far outside a brush of size 5.
        EXPECT_FALSE(Inked(100, 80));
        // The call must leave no samples behind, because the next depth draws through the same
        // paint context.
        EXPECT_TRUE(paint.strokeList.IsEmpty());
    }
    // Two coinciding points draw one dab there; an offset layer takes the path at its canvas position.
    Build({{kLayer32bpp}}, 0);
    controller.StrokeShapeWithBrush({{60, 60}, {60, 60}}, false, false);
    EXPECT_TRUE(Inked(60, 60));
    EXPECT_FALSE(Inked(80, 60));
    Build({{kLayer32bpp}}, 0);
    Layer(0)->SetOffset(5, -3);
    controller.StrokeShapeWithBrush({{100, 100}, {140, 100}}, false, false);
    EXPECT_TRUE(Inked(95, 103));
    // Inked takes layer coordinates. The path's end at canvas x 140 is 140 - 5 = 135 in the layer,
    // so 134 lies just inside it.
    EXPECT_TRUE(Inked(134, 103));
    EXPECT_FALSE(Inked(95, 93)) << "not at the canvas position in layer pixels";
    EXPECT_FALSE(Inked(100, 90));
}

TEST_F(StrokeShapeTest, RefusalsRecordNothing)
{
    struct Case {
        const char* name;
        TCanvasLayerSpec layer;
        size_t points;
        bool brush;
    };
    // Each row breaks one condition and keeps the others valid, so a recorded step points to the
    // check that let it through.
    const Case cases[] = {
        {"64-bit", {kLayer64bpp}, 3, true},      {"16-bit", {kLayer16bpp}, 3, true},
        {"vector", {kLayerVector}, 3, true},     {"hidden", {kLayer32bpp, 0, -1, "h"}, 3, true},
        {"locked", {kLayer32bpp, 0, -1, "l"}, 3, true}, {"one point", {kLayer32bpp}, 1, true},
        {"no brush", {kLayer32bpp}, 3, false},
    };
    const std::vector<TPointD> path = {{20, 50}, {120, 50}, {200, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({c.layer}, 0);
        paint.SetCurrentBrush(c.brush ? &brush : nullptr);
        // Read after Build, so that only the stroke itself can change the count.
        const int steps = Steps();
        // The row with one point passes only the start of the path, a length for which
        // ShapeStrokePoints returns no samples either.
        controller.StrokeShapeWithBrush(std::vector<TPointD>(path.begin(), path.begin() + long(c.points)), true, true);
        EXPECT_EQ(Steps(), steps);
    }
}
