/*
 * Checks the ramps that soften stair-stepped mask edges, from single ramp calls up to the whole
 * in-place pass. The first test pins ramp values along a row and a column. The next hands a
 * staircase to AntialiasEdgeRows to see where ramps land, then lets AntialiasEdge blend them into
 * the mask itself. The last shows that rectangles with nothing to smooth, and a failed tile
 * allocation, leave the mask unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/tile/edge_antialias.h"
#include "core/tile/tiled_image.h"

using namespace koru;

namespace {

uint8_t At(const CImageTile8& m, int x, int y)
{
    uint8_t v;
    m.GetPixel(&v, x, y);
    return v;
}

TEST(EdgeRamps, KindsAndLengths)
{
    struct Case {
        int kind, n;
        std::vector<int> want;
    };
    // Kind 0 follows 255 * (i + 1) / (n + 2), rounded down: for n = 6 it runs from 255 / 8 = 31 to
    // 1530 / 8 = 191, and for n = 1 it is 255 / 3 = 85. The kind 2 row is 255 minus a rising ramp:
    // 255 - 63 = 192, 255 - 127 = 128.
    const Case cases[] = {
        {0, 6, {31, 63, 95, 127, 159, 191}},
        {1, 4, {84, 170, 171, 85}},
        {2, 2, {192, 128}},
        {3, 3, {153, 102, 204}},
        {0, 1, {85}},
    };
    for (const Case& c : cases) {
        CImageTile8 ramps;
        ASSERT_TRUE(ramps.Resize(300, 20));
        int x = 125;  // across a tile edge
        // The call moves x on by n, so another ramp can follow directly; the column call does the
        // same with y.
        ASSERT_TRUE(ramps.EdgeRampRow(c.kind, x, 3, c.n));
        EXPECT_EQ(x, 125 + c.n);
        int y = 0;
        ASSERT_TRUE(ramps.EdgeRampColumn(c.kind, 250, y, c.n));
        EXPECT_EQ(y, c.n);
        for (int i = 0; i < c.n; ++i) {
            EXPECT_EQ(At(ramps, 125 + i, 3), c.want[size_t(i)]) << "kind " << c.kind << " i " << i;
            EXPECT_EQ(At(ramps, 250, i), c.want[size_t(i)]) << "kind " << c.kind << " i " << i;
        }
        // Over what a pixel holds the ramp blends toward 255; a full tile is left as it is.
        x = 125;
        ASSERT_TRUE(ramps.EdgeRampRow(c.kind, x, 3, c.n));
        // With o = 31 the second pass gives (31 * 224 + 255 * 31) / 255 = 58.
        const int o = c.want[0];
        EXPECT_EQ(At(ramps, 125, 3), (o * (255 - o) + 255 * o) / 255);
    }
    CImageTile8 ramps;
    ASSERT_TRUE(ramps.Resize(300, 20));
    ramps.SetTileValue(0, 0, 255);
    int x = 10;
    ASSERT_TRUE(ramps.EdgeRampRow(0, x, 3, 5));
    // The tile is still held as one value: the ramp succeeded without giving it pixel storage.
    EXPECT_FALSE(ramps.HasTiles());
    x = 10;
    ASSERT_TRUE(ramps.EdgeRampRow(4, x, 3, 5));
    EXPECT_EQ(x, 10) << "no such kind";
}

// A staircase rising to the right: step s covers columns 6s .. 6s + 5 from row 30 - s down, under an
// empty tile row; plus a full uniform tile to the right.
struct TStairs {
    CImageTile8 mask;
    TStairs()
    {
        EXPECT_TRUE(mask.Resize(300, 60));
        // The height 30 + s makes up for the higher start, so the columns all end at row 59.
        for (int s = 0; s < 5; ++s)
            mask.FillRect(6 * s, 30 - s, 6, 30 + s, 255);
        mask.SetTileValue(2, 0, 255);
    }
};

TEST(EdgeAntialias, StairStepsGetRampsOnTheirOuterSide)
{
    TStairs st;
    CImageTile8 ramps;
    ASSERT_TRUE(ramps.Resize(300, 60));
    ASSERT_TRUE(AntialiasEdgeRows(TRect(0, 0, 300, 60), st.mask, ramps));
    const int rising[] = {31, 63, 95, 127, 159, 191};
    // The fifth step is left out because no higher step follows on its right.
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(At(ramps, 6 * s + i, 29 - s), rising[i]) << "step " << s << " pixel " << i;
    EXPECT_FALSE(ramps.GetTile(2, 0)) << "the passes skip the full tile";

    const TRect used = st.mask.GetUsedRect();
    ASSERT_TRUE(st.mask.AntialiasEdge(used));
    // Here just the row ramp applies, so its first value arrives unchanged over the empty pixel.
    EXPECT_EQ(At(st.mask, 0, 29), 31);
    // The last pixel of a step also takes the column pass's one-pixel ramp of 85.
    EXPECT_EQ(At(st.mask, 5, 29), (191 * (255 - 85) + 255 * 85) / 255);
    for (int s = 0; s < 5; ++s)
        for (int x = 6 * s; x < 6 * s + 6; ++x)
            ASSERT_EQ(At(st.mask, x, 30 - s), 255) << "inside pixels stay";
    EXPECT_EQ(At(st.mask, 3, 20), 0);
    EXPECT_EQ(At(st.mask, 280, 10), 255);
}

TEST(EdgeAntialias, ARectangleWithoutZerosGetsNoRamp)
{
    TStairs st;
    std::vector<uint8_t> before;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x)
            before.push_back(At(st.mask, x, y));
    // The first rectangle lies wholly inside the stairs and the second wholly in the full tile, so
    // neither holds an edge.
    ASSERT_TRUE(st.mask.AntialiasEdge(TRect(0, 40, 30, 20)));
    ASSERT_TRUE(st.mask.AntialiasEdge(TRect(256, 0, 44, 60)));
    size_t i = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(At(st.mask, x, y), before[i++]) << x << "," << y;

    // A failed allocation must not leave the mask half blended. The switch is shared state, so it
    // is turned off again straight after the call.
    FailTileAllocationsForTest(1);
    EXPECT_FALSE(st.mask.AntialiasEdge(TRect(0, 0, 300, 60)));
    FailTileAllocationsForTest(0);
    i = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(At(st.mask, x, y), before[i++]) << x << "," << y;
}

}  // namespace
