/*
 * Checks brush engine helpers against values worked out by hand or by a second route: corner
 * pickup, coverage merging, dirty-cell marking, rectangle unions, direction sampling and paint
 * parameter conversions. The pickup test runs the engine and a plain mix from the same starting
 * colour and wants equal results. Where an engine is used, it is bound to a layer and stroke
 * buffers first, because the pickup and merge calls name neither.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/dab_steps.h"
#include "core/image/dirty_grid.h"

using namespace koru;

namespace {

bool SameCarried(const TPickupColor& a, const TPickupColor& b)
{
    return a.amount == b.amount && a.c0 == b.c0 && a.c1 == b.c1 && a.c2 == b.c2;
}

// Hands got and want the same nonzero starting state; the mix changes it in place, so each
// comparison begins with fresh copies.
TPickupColor Carried()
{
    TPickupColor c;
    c.SetFromAverage32(0xFF808080u, 0xFF0000FFu, 0.5, 0.8);
    return c;
}

}  // namespace

TEST(EngineUtils, CornerPickupReadsTheLayerUnderTheWorkImage)
{
    TStrokeBuffers set;
    set.Resize(64, 64);
    CImageTile32 layer;
    layer.Resize(64, 64);
    CBrush engine;
    engine.SetStrokeTarget32(nullptr, &layer, nullptr, nullptr, &set);
    engine.SetLayerOffset(3, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            layer.SetPixel(x, y, 0xFFFF0000u);
    // The work image (buffer pixels) is opaque blue under the corner (14, 6) of the layer.
    set.blockColor64[0].SetPixel(17, 6, 0xFFFF000000000000ull | 0xFFFFull);

    TDabSample s;
    s.x = 10.5;
    s.y = 10.5;
    TPickupColor got = Carried(), want = Carried();
    // Reach 4 around (10.5, 10.5) gives 6.5 and 14.5, cut to 6 and 14. The corners run (6, 6),
    // (14, 6), (14, 14), (6, 14), so the blue one is second; its buffer column is 14 + 3 = 17.
    engine.PickCornerColors32(s, got, 4.0, 0.6, 0.3, 0.1);
    const uint32_t corners[4] = {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFFFF0000u};
    want.Mix32(corners, 0.6, 0.3, 0.1);
    EXPECT_TRUE(SameCarried(got, want));

    // Every corner outside the layer: four transparent colours.
    s.x = -100.0;
    got = Carried();
    want = Carried();
    engine.PickCornerColors32(s, got, 4.0, 0.6, 0.3, 0.1);
    const uint32_t none[4] = {0, 0, 0, 0};
    want.Mix32(none, 0.6, 0.3, 0.1);
    EXPECT_TRUE(SameCarried(got, want));

    // 8 bits read the layer values alone.
    CImageTile8 grey;
    grey.Resize(64, 64);
    grey.SetPixel(6, 6, 200);
    grey.SetPixel(14, 14, 100);
    engine.SetStrokeTarget8(nullptr, &grey, nullptr, nullptr, &set);
    s.x = s.y = 10.5;
    got = Carried();
    want = Carried();
    engine.PickCornerColors8(s, got, 4.0, 1.0, 0.0, 0.0);
    const uint8_t values[4] = {200, 0, 100, 0};
    want.Mix8(values, 1.0, 0.0, 0.0);
    EXPECT_TRUE(SameCarried(got, want));
}

TEST(EngineUtils, CoverageTileMergesIntoTheLayerTileAndIsFreed)
{
    TStrokeBuffers set;
    set.Resize(300, 300);
    CImageTile32 layer;
    layer.Resize(300, 300);
    CBrush engine;
    engine.SetStrokeTarget32(nullptr, &layer, nullptr, nullptr, &set);
    TPaintParams params;
    params.color = 0xFF204080u;
    TDabSample s;
    s.style = &params;

    // An unallocated coverage tile changes nothing, whatever its uniform value.
    set.blockCoverage16[0].SetTileValue(1, 1, 40000);
    engine.MergeCoverageTileToLayer32(s, TRect(130, 140, 5, 5));
    EXPECT_FALSE(layer.HasTiles());
    EXPECT_EQ(set.blockCoverage16[0].UniformValue(1, 1), 40000);
    // Outside the grid: nothing.
    engine.MergeCoverageTileToLayer32(s, TRect(1000, 0, 1, 1));
    engine.MergeCoverageTileToLayer32(s, TRect(-5, 0, 1, 1));
    EXPECT_FALSE(layer.HasTiles());

    // Writing one pixel allocates tile (0, 0). Full coverage yields exactly the stroke colour
    // there and leaves the neighbour transparent; the tile is then dropped, so a second merge
    // would find nothing to add.
    set.blockCoverage16[0].SetPixel(10, 20, 65535);
    engine.MergeCoverageTileToLayer32(s, TRect(0, 0, 128, 128));
    uint32_t v = 0;
    layer.GetPixel(&v, 10, 20);
    EXPECT_EQ(v, 0xFF204080u);
    layer.GetPixel(&v, 11, 20);
    EXPECT_EQ(v >> 24, 0u);
    EXPECT_EQ(set.blockCoverage16[0].GetTile(0, 0), nullptr);
    EXPECT_EQ(set.blockCoverage16[0].UniformValue(0, 0), set.blockCoverage16[0].DefaultValue());
}

TEST(EngineUtils, MarkingSamplesStartsFromAnEmptyGrid)
{
    CDirtyGrid grid(1000, 1000, 128);
    // Marks cell (7, 7), as 900 / 128 is 7, and rect starts nonempty, so the call has to reset
    // both.
    grid.MarkRect(TRect(900, 900, 10, 10));
    TRect rect(1, 2, 3, 4);
    std::vector<TDabSample> samples(2);
    samples[0].x = 10.7;
    samples[0].y = 20.2;
    samples[0].radius = 3.9;
    samples[1].x = 300.0;
    samples[1].y = 20.0;
    samples[1].radius = 0.5;
    // Cells are marked per sample, not from the joint rectangle: cell (1, 0) lies between the two
    // dabs and stays unmarked. The rectangle runs from column 5 to 302 inclusive, 302 - 5 + 1 =
    // 298 wide.
    MarkDabSamplesDirty(samples, grid, rect);
    // (10, 20) grown by 3 + 2 and (300, 20) grown by 0 + 2.
    EXPECT_EQ(rect, TRect(5, 15, 298, 11));
    EXPECT_TRUE(grid.CellAt(0, 0)->dirty);
    EXPECT_TRUE(grid.CellAt(2, 0)->dirty);
    EXPECT_FALSE(grid.CellAt(1, 0)->dirty);
    EXPECT_FALSE(grid.CellAt(7, 7)->dirty);
    MarkDabSamplesDirty({}, grid, rect);
    EXPECT_TRUE(rect.IsEmpty());
}

TEST(EngineUtils, RectUnionOfPoints)
{
    TRect r(100, 100, 1, 1);
    r.UnionPoints({}, 5, 5);
    EXPECT_EQ(r, TRect(100, 100, 1, 1));
    TRect p;
    // -3.5 with offset 1 ends at -2, where rounding down would give -3. With the margin x spans 4
    // to 17, 14 columns, and y spans -4 to 5, 10 rows.
    p.UnionPoints({TPointD(1.7, 2.2), TPointD(10.9, -3.5), TPointD(std::nan(""), 1e9)}, 5, 1);
    // (6, 3) and (15, -2), grown by 2; the NaN point is left out.
    EXPECT_EQ(p, TRect(4, -4, 14, 10));
    TRect q;
    q.UnionPolylines({{TPointD(0, 0)}, {}, {TPointD(20, 30), TPointD(25, 31)}}, 0, 0);
    EXPECT_EQ(q, TRect(-2, -2, 30, 36));
}

TEST(EngineUtils, DirectionPairCrossesIntoTheNextSegment)
{
    CStrokeList list;
    list.Add(TStrokePoint(0, 0, 0.5));
    list.Add(TStrokePoint(100, 0, 0.5));
    list.Add(TStrokePoint(100, 100, 0.5));
    TStrokePoint a, b, wantA, wantB;
    list.SampleDirectionPair(0, 0.995, a, b);
    list.SampleAt(0, 0.995, wantA);
    // 0.995 plus the step of 0.01 passes the end of segment 0, so the second point lies at 0.005
    // of segment 1, where y has begun to grow.
    list.SampleAt(1, 0.995 + 0.01 - 1.0, wantB);
    EXPECT_DOUBLE_EQ(a.x, wantA.x);
    EXPECT_DOUBLE_EQ(b.x, wantB.x);
    EXPECT_DOUBLE_EQ(b.y, wantB.y);
    EXPECT_GT(b.y, 0.0);
    list.SampleDirectionPair(0, 0.5, a, b);
    EXPECT_GT(b.x, a.x);  // a hundredth of the segment further on
    EXPECT_LT(b.x - a.x, 2.0);
    EXPECT_GE(a.pressure, 0.0);
    EXPECT_LE(b.pressure, 1.0);
}

TEST(EngineUtils, PaintParamsConversions)
{
    TPaintParams p;
    p.color = 0xFF000000u;
    p.backColor = 0x80FFFFFFu;
    p.opacity = 0.5;
    // Fractions are cut, not rounded: 0.5 * 65535 = 32767.5 gives 32767 and 0.5 * 255 = 127.5
    // gives 127.
    EXPECT_EQ(p.Alpha16(), 32767);
    EXPECT_EQ(p.Alpha8(), 127);
    EXPECT_EQ(p.ColorAsInvGrey16(), 65535u);  // black: inverted grey 255, widened
    EXPECT_EQ(p.Color2AsInvGrey16(), 0u);
    EXPECT_EQ(p.ColorAs64(), 0xFFFF000000000000ull);
    EXPECT_EQ(p.Color2As64(), 0x8080FFFFFFFFFFFFull);
    p.color = 0xFF102030u;
    EXPECT_EQ(p.ColorAs64(), 0xFFFF101020203030ull);

    CBrushInfo brush;
    brush.SetRadius(12.5, true);
    brush.alpha = 0.25;
    TPaintParams q;
    q.color = 0x12345678u;
    // The brush supplies radius and opacity, but the earlier colour does not survive: it becomes
    // opaque black, so a caller sets its colour afterwards.
    InitPaintParamsFromBrush(q, brush);
    EXPECT_EQ(q.color, 0xFF000000u);
    EXPECT_EQ(q.radius, 12.5);
    EXPECT_EQ(q.opacity, 0.25);
}
