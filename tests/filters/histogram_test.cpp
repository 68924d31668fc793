#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <numeric>

#include "filters/base/histogram.h"

using namespace koru;

namespace {

uint64_t Total(const THistogram& t) { return std::accumulate(t.begin(), t.end(), uint64_t(0)); }

}  // namespace

TEST(Histogram, TiledColourImagesCountPixelsWithAlpha)
{
    // 200 x 130: a partial edge tile, an uniform opaque tile, a transparent tile of colour and pixels.
    CImageTile32 img;
    ASSERT_TRUE(img.Resize(200, 130));
    img.SetTileValue(1, 0, 0xFF102030);   // 72 x 128 pixels inside the image
    img.SetTileValue(0, 1, 0x00FFFFFF);   // transparent: not counted
    img.SetPixel(3, 4, 0x01405060);
    img.SetPixel(5, 6, 0x00405060);       // alpha 0
    img.SetPixel(150, 129, 0x80FF0000);   // inside tile (1, 1), unallocated before

    THistogram r, g, b, all;
    AccumulateHistogramRgbTile32(img, r, g, b);
    AccumulateHistogramTile32(img, all);
    ASSERT_EQ(r.size(), 256u);
    const uint64_t opaque = 72 * 128;
    EXPECT_EQ(r[0x10], opaque);
    EXPECT_EQ(g[0x20], opaque);
    EXPECT_EQ(b[0x30], opaque);
    EXPECT_EQ(r[0x40], 1u);
    EXPECT_EQ(g[0x50], 1u);
    EXPECT_EQ(b[0x60], 1u);
    EXPECT_EQ(r[0xFF], 1u);
    EXPECT_EQ(g[0x00], 1u);
    EXPECT_EQ(Total(r), opaque + 2);
    EXPECT_EQ(Total(all), 3 * (opaque + 2));
    EXPECT_EQ(all[0x10], opaque);
    EXPECT_EQ(all[0x00], 2u) << "green and blue of the red pixel";

    // Counts add up across calls.
    AccumulateHistogramRgbTile32(img, r, g, b);
    EXPECT_EQ(r[0x10], 2 * opaque);

    CImageTile64 deep;
    ASSERT_TRUE(deep.Resize(3, 1));
    deep.SetPixel(0, 0, 0x0001123456789ABCull);
    deep.SetPixel(1, 0, 0x0000FFFFFFFFFFFFull);  // alpha 0
    THistogram r64, g64, b64, all64;
    AccumulateHistogramRgbTile64(deep, r64, g64, b64);
    AccumulateHistogramTile64(deep, all64);
    EXPECT_EQ(r64[0x12], 1u);
    EXPECT_EQ(g64[0x56], 1u);
    EXPECT_EQ(b64[0x9A], 1u);
    EXPECT_EQ(Total(r64), 1u);
    EXPECT_EQ(Total(all64), 3u);
}

TEST(Histogram, EightBitImagesCountEveryPixel)
{
    CImageTile8 img;
    ASSERT_TRUE(img.Resize(200, 100));
    THistogram t;
    AccumulateHistogramTile8(img, t);
    EXPECT_EQ(t[0], 20000u);
    img.SetPixel(7, 7, 9);
    img.SetTileValue(1, 0, 200);
    t.assign(256, 0);
    AccumulateHistogramTile8(img, t);
    EXPECT_EQ(t[9], 1u);
    EXPECT_EQ(t[200], 72u * 100);
    EXPECT_EQ(t[0], 128u * 100 - 1);

    CImage8 plain(128, 128);
    plain.Fill(5);
    THistogram p(10, 1);  // a short table grows with zero bins
    AccumulateHistogramImage8(plain, p);
    ASSERT_EQ(p.size(), 256u);
    EXPECT_EQ(p[5], 16384u + 1);
    EXPECT_EQ(p[200], 0u);
}

TEST(Histogram, PlainColourImagesAndTheSet)
{
    CImage32 img(4, 2);
    img.Fill(0);
    img.SetPixel(0, 0, 0xFF0A0B0C);
    img.SetPixel(1, 1, 0x01FF00FF);
    THistogram r, g, b, all;
    AccumulateHistogramRgbImage32(img, r, g, b);
    AccumulateHistogramImage32(img, all);
    EXPECT_EQ(r[0x0A], 1u);
    EXPECT_EQ(b[0xFF], 1u);
    EXPECT_EQ(Total(g), 2u);
    EXPECT_EQ(all[0xFF], 2u);
    EXPECT_EQ(Total(all), 6u);

    CImage64 deep(2, 1);
    deep.Fill(0);
    deep.SetPixel(1, 0, 0xFFFF123400FFABCDull);
    THistogram r64, g64, b64, all64;
    AccumulateHistogramRgbImage64(deep, r64, g64, b64);
    AccumulateHistogramImage64(deep, all64);
    EXPECT_EQ(r64[0x12], 1u);
    EXPECT_EQ(g64[0x00], 1u);
    EXPECT_EQ(b64[0xAB], 1u);
    EXPECT_EQ(Total(all64), 3u);

    THistogramSet set;
    set.all[3] = 7;
    set.Clear();
    EXPECT_EQ(Total(set.all), 0u);
    EXPECT_EQ(set.blue.size(), 256u);
}

namespace {

// The bar height of column x of a graph, counted from the bottom as the pixels that differ from ground.
uint32_t Px(const koru::CImage32& image, int x, int y)
{
    uint32_t v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

int ColumnHeight(const koru::CImage32& graph, int x, uint32_t ground)
{
    int n = 0;
    for (int y = graph.Height() - 1; y >= 0 && Px(graph, x, y) != ground; --y)
        ++n;
    return n;
}

}  // namespace

TEST(HistogramGraph, ColumnsShowTheirBinsScaledToTheLargest)
{
    // Bin b holds b + 1, so the bar of bin b is trunc((b + 1) / 256 x 64) pixels of a 64-pixel graph.
    THistogram table(256);
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = uint64_t(b + 1);
    struct Case {
        int width;
        int binOfColumn[3][2];  // {column, bin}
    };
    const Case cases[] = {
        {64, {{0, 0}, {1, 4}, {63, 252}}},    // every fourth bin
        {512, {{0, 0}, {1, 0}, {511, 255}}},  // every bin in two columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        koru::CImage32 graph;
        ASSERT_TRUE(graph.Resize(c.width, 64));
        DrawHistogram(table, graph, 1.0, 0xFFA0A0A0u, 0xFF404040u, 0, 255);
        for (const auto& cb : c.binOfColumn) {
            // From the bottom row up to row 63 - n: n + 1 pixels, at most the graph's height.
            const int want = std::min(64, (cb[1] + 1) * 64 / 256 + 1);
            EXPECT_EQ(ColumnHeight(graph, cb[0], 0xFF404040u), want) << "column " << cb[0];
        }
        // The tallest bin reaches the top row.
        EXPECT_EQ(Px(graph, c.width - 1, 0), 0xFFA0A0A0u);
    }
}

TEST(HistogramGraph, ColourBarsAddUpAndColumnsOutsideTheRangeAreVeiled)
{
    THistogram red(256), green(256), blue(256), empty(256);
    red[0] = 100;  // bin 0: red full height, green half
    green[0] = 50;
    blue[200] = 25;
    koru::CImage32 graph;
    ASSERT_TRUE(graph.Resize(256, 40));
    DrawHistogramRgb(red, green, blue, graph, 1.0, 10, 240);
    // Bin 0 is veiled (below 10); bin 200 is not.
    koru::CImage32 expect;
    ASSERT_TRUE(expect.Resize(1, 1));
    const auto at = [&](std::initializer_list<uint32_t> colours, bool veiled) {
        expect.SetPixel(0, 0, 0xFF404040u);
        for (uint32_t c : colours)
            expect.BlendPixelAdd(0, 0, c, 162);
        if (veiled)
            expect.DrawVLine(0, 0, 0, 0xFFA0A0A0u, 64);
        return Px(expect, 0, 0);
    };
    EXPECT_EQ(Px(graph, 0, 39), at({0xFFFF0000u, 0xFF00FF00u}, true));
    EXPECT_EQ(Px(graph, 0, 20), at({0xFFFF0000u, 0xFF00FF00u}, true));
    EXPECT_EQ(Px(graph, 0, 19), at({0xFFFF0000u}, true));
    EXPECT_EQ(Px(graph, 0, 0), at({0xFFFF0000u}, true));
    EXPECT_EQ(Px(graph, 200, 39), at({0xFF0000FFu}, false));
    EXPECT_EQ(Px(graph, 200, 30), at({0xFF0000FFu}, false));
    EXPECT_EQ(Px(graph, 200, 29), 0xFF404040u);
    EXPECT_EQ(Px(graph, 241, 39), at({}, true));
    EXPECT_EQ(Px(graph, 240, 39), 0xFF404040u);
    // Empty tables draw only the ground and the veils.
    DrawHistogramRgb(empty, empty, empty, graph, 1.0, 10, 240);
    EXPECT_EQ(Px(graph, 0, 39), at({}, true));
    EXPECT_EQ(Px(graph, 100, 39), 0xFF404040u);
}
