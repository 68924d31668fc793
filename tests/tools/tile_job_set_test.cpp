#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <type_traits>

#include "core/tile/tiled_image.h"
#include "core/util/memory.h"
#include "core/util/parallel_for.h"
#include "tools/tile_job_set.h"
#include "tools/transform_kernels.h"

namespace {

using namespace koru;

template <class TTiled>
typename TTiled::Value TileJobAt(const TTiled& image, int x, int y)
{
    typename TTiled::Value v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

template <class TTiled>
void TileJobFillRandom(TTiled& image, int w, int h, unsigned seed)
{
    using V = typename TTiled::Value;
    std::mt19937 rng(seed);
    ASSERT_TRUE(image.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t r = rng();
            if constexpr (std::is_same_v<TTiled, CImageTile1>)
                image.SetPixel(x, y, V(r & 1u));
            else if constexpr (std::is_same_v<TTiled, CImageTile64>)
                image.SetPixel(x, y, V((uint64_t(r) << 16 | rng()) | 0xffff000000000000ull));
            else if constexpr (std::is_same_v<TTiled, CImageTile32>)
                image.SetPixel(x, y, V(r | 0xff000000u));
            else
                image.SetPixel(x, y, V(r));
        }
}

// The quad of the source rectangle (u0, v0) + (w, h) placed at destination (x0, y0) + (dw, dh).
TQuad TileJobRectQuad(double x0, double y0, double dw, double dh, double u0, double v0, double w, double h)
{
    TQuad q;
    q.AddVertex(x0, y0, u0, v0);
    q.AddVertex(x0 + dw, y0, u0 + w, v0);
    q.AddVertex(x0 + dw, y0 + dh, u0 + w, v0 + h);
    q.AddVertex(x0, y0 + dh, u0, v0 + h);
    return q;
}

// Quads drawn with multithreading on (the tile jobs) or off (the whole-image renderer).
template <class TTiled>
void TileJobDraw(bool tiles, const TWarpParams& params, TTiled& dst, const TTiled& src, const TQuadList& quads)
{
    const bool was = IsMultiThreadEnabled();
    SetMultiThreadEnabled(tiles);
    DrawQuadList(params, dst, src, quads, nullptr);
    SetMultiThreadEnabled(was);
}

}  // namespace

TEST(TileJobSet, BinsByTruncatedBoundsGrownByOnePixel)
{
    struct Case {
        double x0, y0, x1, y1;  // two opposite vertices of an axis-aligned quad
        TRect cells;
    };
    const Case cases[] = {
        {130.0, 140.0, 250.0, 250.0, TRect(1, 1, 1, 1)},
        {129.0, 129.0, 254.9, 254.9, TRect(1, 1, 1, 1)},
        {128.5, 10.0, 200.0, 20.0, TRect(0, 0, 2, 1)},   // trunc 128, grown to 127
        {10.0, 10.0, 126.9, 20.0, TRect(0, 0, 1, 1)},    // trunc 126, one past it 127, grown to 128 exclusive
        {10.0, 10.0, 127.0, 20.0, TRect(0, 0, 2, 1)},    // 128 plus one reaches the next tile
        {-0.5, -0.5, 5.0, 5.0, TRect(-1, -1, 2, 2)},     // trunc toward zero gives 0, grown to -1
        {-200.0, 300.0, -150.0, 310.0, TRect(-2, 2, 1, 1)},
    };
    for (const Case& c : cases) {
        const TRect r = CTileJobSet::GetQuadCells(TileJobRectQuad(c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0, 0, 0, 1, 1));
        EXPECT_EQ(r.x, c.cells.x) << c.x0 << ", " << c.y0;
        EXPECT_EQ(r.y, c.cells.y) << c.x0 << ", " << c.y0;
        EXPECT_EQ(r.w, c.cells.w) << c.x0 << ", " << c.y0;
        EXPECT_EQ(r.h, c.cells.h) << c.x0 << ", " << c.y0;
    }
    TQuad bad = TileJobRectQuad(0, 0, 10, 10, 0, 0, 1, 1);
    bad.vertices[2].x = std::numeric_limits<double>::infinity();
    EXPECT_EQ(CTileJobSet::GetQuadCells(bad).w, 0);
    EXPECT_EQ(CTileJobSet::GetQuadCells(TQuad()).w, 0);

    // Tiles outside the grid are skipped; entries are numbered in binning order.
    CImageTile8 dst, src;
    ASSERT_TRUE(dst.Resize(300, 200));
    ASSERT_TRUE(src.Resize(10, 10));
    CTileJobSet set(dst);
    EXPECT_EQ(set.GetTilesX(), 3);
    EXPECT_EQ(set.GetTilesY(), 2);
    TWarpItem* a = set.NewItem();
    a->SetWarp8(TWarpParams(), TileJobRectQuad(-50, 100, 200, 50, 0, 0, 10, 10), &src);
    set.BinItem(a);
    TWarpItem* empty = set.NewItem();
    set.BinItem(empty);
    CImageTile32 other;
    TWarpItem* wrongFormat = set.NewItem();
    wrongFormat->SetWarp32(TWarpParams(), TileJobRectQuad(0, 0, 50, 50, 0, 0, 10, 10), &other);
    set.BinItem(wrongFormat);
    TWarpItem* b = set.NewItem();
    b->SetWarp8(TWarpParams(), TileJobRectQuad(100, 130, 10, 10, 0, 0, 10, 10), &src);
    set.BinItem(b);
    EXPECT_EQ(a->kind, TWarpItem::kWarp8);
    EXPECT_EQ(wrongFormat->kind, TWarpItem::kWarp32);
    const size_t sizes[2][3] = {{1, 1, 0}, {2, 1, 0}};  // rows of tiles, columns
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(set.GetTileList(c, r).size(), sizes[r][c]) << c << ", " << r;
    EXPECT_EQ(set.GetTileList(0, 1)[0].sequence, 2);
    EXPECT_EQ(set.GetTileList(0, 1)[1].data, &*b->data);
    EXPECT_EQ(set.GetTileList(0, 1)[1].sequence, 4);
    set.Run(nullptr);
    EXPECT_EQ(set.GetJobCount(), 4u);
    EXPECT_TRUE(set.GetTileList(0, 1).empty()) << "lists are emptied after the run";
    EXPECT_EQ(set.GetItemCount(), 4u);
    EXPECT_FALSE(dst.GetTile(2, 0)) << "an untouched tile is not allocated";
}

// Half-open rules on pixel centres, across tile borders, each pixel drawn by exactly one tile: a source of
// value 128 drawn twice would give 191.
TEST(TileJobSet, HalfOpenRowsAndColumnsEachPixelOnce)
{
    struct Case {
        double x0, y0, x1, y1;
        int px0, py0, px1, py1;  // the pixels drawn, [px0, px1) x [py0, py1)
    };
    const Case cases[] = {
        {10.0, 10.0, 138.5, 140.5, 10, 10, 138, 140},   // right and bottom edges on centres: not drawn
        {9.5, 120.5, 130.0, 129.5, 9, 120, 130, 129},   // left and top edges on centres: drawn
        {100.6, 100.4, 200.4, 200.6, 101, 100, 200, 201},
        {127.5, 127.5, 129.5, 129.5, 127, 127, 129, 129},
        {-20.0, -30.0, 130.0, 131.0, 0, 0, 130, 131},   // clipped to the image
    };
    CImageTile8 src;
    ASSERT_TRUE(src.Resize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            src.SetPixel(x, y, 128);
    for (const Case& c : cases) {
        for (bool tiles : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.x0 << ", " << c.y0 << " tiles " << tiles);
            CImageTile8 dst;
            ASSERT_TRUE(dst.Resize(260, 260));
            TileJobDraw(tiles, TWarpParams(), dst, src, {TileJobRectQuad(c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0, 0, 0, 16, 16)});
            int wrong = 0;
            for (int y = 0; y < 260; ++y)
                for (int x = 0; x < 260; ++x) {
                    const bool in = x >= c.px0 && x < c.px1 && y >= c.py0 && y < c.py1;
                    wrong += TileJobAt(dst, x, y) != (in ? 128 : 0);
                }
            EXPECT_EQ(wrong, 0);
        }
    }

    // A rotated quad over a tile corner: every pixel 0 or 128.
    for (bool tiles : {true, false}) {
        CImageTile8 dst;
        ASSERT_TRUE(dst.Resize(260, 260));
        TileJobDraw(tiles, TWarpParams(), dst, src, {MakeFreeQuad(128.3, 127.9, 0.7, 9.0, 7.0, false, 16, 16)});
        int drawn = 0, wrong = 0;
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 260; ++x) {
                const uint8_t v = TileJobAt(dst, x, y);
                drawn += v == 128;
                wrong += v != 0 && v != 128;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(drawn, 16 * 16 * 9 * 7 * 9 / 10);
    }
}

// Nearest sampling outside the source gives 0 without repeat; with repeat (modes 0 and 1, every format, the
// 64-bit bilinear wrapping its four neighbours) a source shifted by its whole size draws what the unshifted
// source draws.
template <class TTiled>
void CheckOutsideAndRepeat(int filter)
{
    SCOPED_TRACE(testing::Message() << "bits " << int(TTiled::Format::kBits) << " filter " << filter);
    TTiled src;
    TileJobFillRandom(src, 40, 30, 9);
    const TQuad plain = TileJobRectQuad(10.25, 20.5, 130.0, 120.0, -17.5, -11.0, 80.0, 60.0);
    // Positive positions in both (16.16 positions truncate toward zero), reaching past the right and bottom.
    const TQuad wrapped = TileJobRectQuad(10.25, 20.5, 130.0, 120.0, 3.5, 2.0, 80.0, 60.0);
    const TQuad shifted = TileJobRectQuad(10.25, 20.5, 130.0, 120.0, 3.5 + 40.0, 2.0 + 30.0, 80.0, 60.0);
    for (bool tiles : {true, false}) {
        TWarpParams params;
        params.filter = filter;
        TTiled a, b;
        ASSERT_TRUE(a.Resize(200, 200));
        ASSERT_TRUE(b.Resize(200, 200));
        if (filter == 0) {
            TileJobDraw(tiles, params, a, src, {plain});
            // Destination pixels whose source position lies left of or above the source stay 0.
            int wrong = 0;
            for (int y = 21; y < 140; ++y)
                for (int x = 11; x < 140; ++x) {
                    const double u = -17.5 + (x + 0.5 - 10.25) * 80.0 / 130.0, v = -11.0 + (y + 0.5 - 20.5) * 0.5;
                    if ((u < -0.01 || v < -0.01 || u > 40.01 || v > 30.01) && TileJobAt(a, x, y) != 0)
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0);
        }
        params.wrap = true;
        TTiled c, d;
        ASSERT_TRUE(c.Resize(200, 200));
        ASSERT_TRUE(d.Resize(200, 200));
        TileJobDraw(tiles, params, c, src, {wrapped});
        TileJobDraw(tiles, params, d, src, {shifted});
        int differ = 0, zero = 0;
        for (int y = 21; y < 140; ++y)
            for (int x = 11; x < 140; ++x) {
                differ += TileJobAt(c, x, y) != TileJobAt(d, x, y);
                zero += TileJobAt(c, x, y) == 0;
            }
        EXPECT_EQ(differ, 0);
        if constexpr (!std::is_same_v<TTiled, CImageTile1>) {
            EXPECT_LT(zero, 200) << "the repeat fills the whole quad";
        }
    }
}

TEST(TileJobSet, NearestOutsideTheSourceIsTransparentAndRepeatWraps)
{
    for (int filter : {0, 1}) {
        CheckOutsideAndRepeat<CImageTile1>(filter);
        CheckOutsideAndRepeat<CImageTile8>(filter);
        CheckOutsideAndRepeat<CImageTile16>(filter);
        CheckOutsideAndRepeat<CImageTile32>(filter);
        CheckOutsideAndRepeat<CImageTile64>(filter);
    }
}

// 1-bit warps only set bits and 8-bit warps only raise values, over what the destination held.
TEST(TileJobSet, OneAndEightBitWritesOnlyAdd)
{
    CImageTile1 src1, before1;
    CImageTile8 src8, before8;
    TileJobFillRandom(src1, 100, 100, 1);
    TileJobFillRandom(src8, 100, 100, 2);
    TileJobFillRandom(before1, 180, 180, 3);
    TileJobFillRandom(before8, 180, 180, 4);
    const TQuadList quads{MakeFreeQuad(90, 88, 0.6, 1.4, 1.2, false, 100, 100)};
    for (bool tiles : {true, false}) {
        for (int filter : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "tiles " << tiles << " filter " << filter);
            CImageTile1 dst1;
            CImageTile8 dst8;
            ASSERT_TRUE(dst1.CopyFrom(before1));
            ASSERT_TRUE(dst8.CopyFrom(before8));
            TWarpParams params;
            params.filter = filter;
            TileJobDraw(tiles, params, dst1, src1, quads);
            TileJobDraw(tiles, params, dst8, src8, quads);
            int lowered = 0, raised = 0;
            for (int y = 0; y < 180; ++y)
                for (int x = 0; x < 180; ++x) {
                    lowered += TileJobAt(dst1, x, y) < TileJobAt(before1, x, y);
                    lowered += TileJobAt(dst8, x, y) < TileJobAt(before8, x, y);
                    raised += TileJobAt(dst8, x, y) > TileJobAt(before8, x, y);
                }
            EXPECT_EQ(lowered, 0);
            EXPECT_GT(raised, 5000);
        }
    }
}

// Later items draw over earlier ones in a tile; a tile that cannot be allocated is left out with the
// out-of-memory flag raised, the others drawn.
TEST(TileJobSet, BinningOrderAndATileThatCannotBeAllocated)
{
    CImageTile32 red, blue, dst;
    ASSERT_TRUE(red.Resize(4, 4));
    ASSERT_TRUE(blue.Resize(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            red.SetPixel(x, y, 0xffff0000u);
            blue.SetPixel(x, y, 0xff0000ffu);
        }
    ASSERT_TRUE(dst.Resize(256, 256));
    {
        CTileJobSet set(dst);
        for (const CImageTile32* s : {&red, &blue, &red}) {
            TWarpItem* item = set.NewItem();
            item->SetWarp32(TWarpParams(), TileJobRectQuad(s == &blue ? 20 : 100, 20, 150, 150, 0, 0, 4, 4), s);
            set.BinItem(item);
        }
        const bool flag = IsOutOfMemory();
        SetOutOfMemory(false);
        FailTileAllocationsForTest(1);
        set.Run(nullptr);
        EXPECT_TRUE(IsOutOfMemory());
        SetOutOfMemory(flag);
        EXPECT_EQ(set.GetJobCount(), 3u) << "four tiles touched, the first could not be had";
    }
    EXPECT_FALSE(dst.GetTile(0, 0));
    EXPECT_EQ(TileJobAt(dst, 50, 50), 0u);
    EXPECT_EQ(TileJobAt(dst, 50, 150), 0xff0000ffu);   // blue alone
    EXPECT_EQ(TileJobAt(dst, 120, 150), 0xffff0000u);  // the last red over blue
    EXPECT_EQ(TileJobAt(dst, 200, 160), 0xffff0000u);
    EXPECT_EQ(TileJobAt(dst, 150, 50), 0xffff0000u);
}
