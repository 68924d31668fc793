#include <gtest/gtest.h>

#include <cstdint>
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
