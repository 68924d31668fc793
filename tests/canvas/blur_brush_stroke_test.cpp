// A blur-brush stroke through the stroke tool: one undo step, the pixels under the stroke blurred, a
// uniform colour and everything away from the stroke unchanged.

#include <gtest/gtest.h>

#include "doc_compare.h"
#include "document/undo/undo_record.h"
#include "stroke_fixture.h"

namespace {

struct BlurBrushStroke : StrokeFixture {};

uint32_t BlurStrokePx(const CLayer& layer, int x, int y)
{
    uint32_t p = 0;
    layer.GetTiles32().GetPixel(&p, x, y);
    return p;
}

}  // namespace

TEST_F(BlurBrushStroke, OneBrushStepThatBlursAcrossTheEdgeOnly)
{
    Build({{kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0xFFFF0000u, TRect(0, 0, 150, kHeight));
    FillValue(*Layer(0), 0xFF0000FFu, TRect(150, 0, kWidth - 150, kHeight));
    doc.BackupCurrentLayer();
    brush.SetKind(kBrushBlur);
    brush.SetSimple(12.0, false, false, 0.0);
    brush.curR = 12.0;
    const TDocState before = Capture(doc);
    const int steps = undo.GetStepCount();
    Stroke({{150, 40}, {150, 70}, {150, 100}, {150, 130}});
    ASSERT_EQ(undo.GetStepCount(), steps + 1);
    const TUndoRecord& step = undo.UndoSide(undo.GetPosition() - 1);
    EXPECT_EQ(step.caption, "Brush");
    EXPECT_EQ(step.kind, kUndoPixels32);
    // Across the edge under the stroke both colours meet; opaque throughout.
    const uint32_t edge = BlurStrokePx(*Layer(0), 149, 85);
    EXPECT_EQ(edge >> 24, 0xFFu);
    EXPECT_GT((edge >> 16) & 0xFF, 0u);
    EXPECT_GT(edge & 0xFF, 0u);
    // Away from the stroke the colours stay exact.
    EXPECT_EQ(BlurStrokePx(*Layer(0), 60, 85), 0xFFFF0000u);
    EXPECT_EQ(BlurStrokePx(*Layer(0), 150, 190), 0xFF0000FFu);
    EXPECT_EQ(BlurStrokePx(*Layer(0), 250, 85), 0xFF0000FFu);
    const TDocState after = Capture(doc);

    // Over a uniform colour the blur changes nothing.
    Stroke({{60, 40}, {60, 80}, {60, 120}});
    for (int y = 20; y < 140; y += 3)
        for (int x = 30; x < 90; x += 3)
            ASSERT_EQ(BlurStrokePx(*Layer(0), x, y), 0xFFFF0000u) << x << " " << y;
    controller.Undo();
    EXPECT_TRUE(SameDocument(after, Capture(doc)));
    controller.Undo();
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
}
