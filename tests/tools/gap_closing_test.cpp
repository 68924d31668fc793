#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/tile/tiled_flood.h"
#include "core/tile/tiled_image.h"
#include "tests/core/tile_pixels.h"
#include "tools/gap_closing.h"

using namespace koru;

namespace {

// Line art as a barrier: a ring of 2-pixel lines from (40, 40) to (219, 179), its top side (rows 40 and
// 41) broken by a gap of the given width from column 126 on, across the tile edge at 128.
struct TRing {
    static constexpr int W = 300, H = 220;
    static constexpr int kGapX = 126;
    int gap = 0;
    CImageTile8 barrier;

    explicit TRing(int gapWidth) : gap(gapWidth) { Build(); }
    void Build()
    {
        EXPECT_TRUE(barrier.Resize(W, H));
        for (int y = 40; y < 180; ++y)
            for (int x = 40; x < 220; ++x) {
                const bool line = y < 42 || y >= 178 || x < 42 || x >= 218;
                const bool inGap = y < 42 && x >= kGapX && x < kGapX + gap;
                if (line && !inGap)
                    barrier.SetPixel(x, y, 255);
            }
    }
    bool IsLine(int x, int y) const
    {
        uint8_t v = 0;
        barrier.GetPixel(&v, x, y);
        return v != 0;
    }
};

uint8_t At(const CImageTile8& m, int x, int y)
{
    uint8_t v = 0;
    m.GetPixel(&v, x, y);
    return v;
}

TEST(GapClosing, ClosesGapsUpToTwiceTheWidth)
{
    enum EOutcome { kPlugged, kLevel, kLeaks };
    struct Case {
        int g, gap;
        EOutcome outcome;
    };
    // Up to 4 pixels the bank plugs the gap; from 5 to 2 g the fill stops in the gap, level with the line;
    // wider gaps are not closed.
    const Case cases[] = {
        {2, 1, kPlugged}, {2, 3, kPlugged}, {2, 4, kPlugged}, {2, 5, kLeaks},  {4, 4, kPlugged},
        {4, 6, kLevel},   {4, 8, kLevel},   {4, 9, kLeaks},   {15, 30, kLevel}, {15, 31, kLeaks},
    };
    for (const Case& c : cases) {
        TRing ring(c.gap);
        const std::vector<uint8_t> lines = TilePixels8(ring.barrier);
        CImageTile8 region;
        ASSERT_TRUE(region.Resize(TRing::W, TRing::H));
        ASSERT_TRUE(FloodWithGapClosing(100, 100, nullptr, ring.barrier, region, c.g)) << c.g << " " << c.gap;
        EXPECT_FALSE(ring.barrier.HasTiles());
        EXPECT_FALSE(ring.barrier.IsNotEmpty());
        const std::vector<uint8_t> filled = TilePixels8(region);
        // Never a line pixel, always the inside.
        for (size_t i = 0; i < filled.size(); ++i)
            ASSERT_FALSE(filled[i] && lines[i]) << "line pixel filled, case " << c.g << " " << c.gap;
        EXPECT_EQ(At(region, 100, 100), 255);
        EXPECT_EQ(At(region, 217, 177), 255);
        const int mid = TRing::kGapX + c.gap / 2;
        switch (c.outcome) {
        case kPlugged:
            for (int x = TRing::kGapX; x < TRing::kGapX + c.gap; ++x) {
                EXPECT_EQ(At(region, x, 40), 255) << c.g << " " << c.gap << " x " << x;
                EXPECT_EQ(At(region, x, 41), 255) << c.g << " " << c.gap << " x " << x;
            }
            EXPECT_EQ(At(region, mid, 39), 0);
            EXPECT_EQ(At(region, 10, 10), 0);
            break;
        case kLevel:
            EXPECT_EQ(At(region, mid, 41), 255) << c.g << " " << c.gap;
            EXPECT_EQ(At(region, mid, 39), 0) << c.g << " " << c.gap;
            EXPECT_EQ(At(region, 10, 10), 0) << c.g << " " << c.gap;
            break;
        case kLeaks:
            EXPECT_EQ(At(region, mid, 30), 255) << c.g << " " << c.gap;
            EXPECT_EQ(At(region, 10, 10), 255) << c.g << " " << c.gap;
            break;
        }
    }
}

TEST(GapClosing, RefusesWithoutGapWidthOrSeedAndKeepsToTheClip)
{
    CImageTile8 region;
    ASSERT_TRUE(region.Resize(TRing::W, TRing::H));
    for (int g : {0, -3}) {
        TRing ring(1);
        EXPECT_FALSE(FloodWithGapClosing(100, 100, nullptr, ring.barrier, region, g));
        EXPECT_FALSE(region.HasTiles());
        EXPECT_TRUE(ring.barrier.HasTiles());  // a refused flood leaves the barrier as it was
    }
    const int outside[][2] = {{-1, 100}, {100, TRing::H}, {TRing::W, 0}};
    for (const auto& s : outside) {
        TRing ring(1);
        EXPECT_FALSE(FloodWithGapClosing(s[0], s[1], nullptr, ring.barrier, region, 2));
        EXPECT_FALSE(region.HasTiles());
        EXPECT_FALSE(ring.barrier.HasTiles());
    }
    TRing ring(1);
    const TRect clip(90, 30, 60, 50);
    ASSERT_TRUE(FloodWithGapClosing(100, 60, &clip, ring.barrier, region, 2));
    EXPECT_EQ(region.GetContentRect(), TRect(90, 40, 60, 40));
}

// Short of memory at any stage (tiles that cannot be had, a work list that cannot grow), the flood fills
// nothing and reports false; with memory back the same barrier fills as before.
TEST(GapClosing, ShortOfMemoryFillsNothing)
{
    CImageTile8 region, want;
    ASSERT_TRUE(region.Resize(TRing::W, TRing::H));
    ASSERT_TRUE(want.Resize(TRing::W, TRing::H));
    {
        TRing ring(3);
        ASSERT_TRUE(FloodWithGapClosing(100, 100, nullptr, ring.barrier, want, 2));
    }
    for (int failures : {1, 2, 6, 40, 100000}) {
        TRing ring(3);
        FailTileAllocationsForTest(failures);
        const bool filled = FloodWithGapClosing(100, 100, nullptr, ring.barrier, region, 2);
        FailTileAllocationsForTest(0);
        EXPECT_FALSE(filled) << failures;
        EXPECT_FALSE(region.IsNotEmpty()) << failures;
    }
    for (size_t limit : {size_t(1), size_t(64)}) {
        TRing ring(3);
        SetFloodListLimitForTest(limit);
        const bool filled = FloodWithGapClosing(100, 100, nullptr, ring.barrier, region, 2);
        SetFloodListLimitForTest(0);
        EXPECT_FALSE(filled) << limit;
        EXPECT_FALSE(region.IsNotEmpty()) << limit;
    }
    TRing ring(3);
    ASSERT_TRUE(FloodWithGapClosing(100, 100, nullptr, ring.barrier, region, 2));
    EXPECT_EQ(TilePixels8(region), TilePixels8(want));
}

// The bank holds only the plugs near the reachable area: walls more than a tile away add nothing.
TEST(GapClosing, BankKeepsToTheReachableArea)
{
    CImageTile8 barrier, reachable, bank;
    ASSERT_TRUE(barrier.Resize(700, 200));
    ASSERT_TRUE(reachable.Resize(700, 200));
    // Two pairs of wall ends 3 pixels apart: one beside the reachable area, one four tiles away.
    for (int x0 : {20, 600})
        for (int y = 50; y < 60; ++y) {
            barrier.SetPixel(x0, y, 255);
            barrier.SetPixel(x0 + 4, y, 255);
        }
    reachable.FillRect(0, 0, 100, 100, 255);
    ASSERT_TRUE(BuildGapBank(barrier, reachable, bank, 2));
    EXPECT_FALSE(reachable.IsNotEmpty());
    for (int x = 21; x < 24; ++x)
        EXPECT_EQ(At(bank, x, 55), 255) << x;
    EXPECT_EQ(At(bank, 20, 55), 0);  // the wall itself is not bank
    EXPECT_EQ(At(bank, 602, 55), 0);
    EXPECT_EQ(bank.GetContentRect(), TRect(21, 50, 3, 10));
}

}  // namespace
