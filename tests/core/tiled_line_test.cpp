/*
 * Checks line drawing on a tiled 32-bit image by comparing pixel sets rather than counting calls.
 * Each test fills the tiles with a uniform value, which allocates none, draws with DrawLine or
 * DrawLineDouble, and gathers the pixels that no longer equal that value. The expected sets come
 * from integer formulas over a range of columns or rows. The tests also look at which tiles became
 * allocated, because a line must not create tiles it leaves unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "core/tile/tiled_image.h"

using namespace koru;

namespace {

// 3 x 2 tiles; tile edges at x = 128 and 256 and at y = 128.
constexpr int kW = 300, kH = 200;

using TPixels = std::set<std::pair<int, int>>;

// The pixels that differ from the background.
TPixels Drawn(const CImageTile32& img, uint32_t background)
{
    TPixels out;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            uint32_t v;
            img.GetPixel(&v, x, y);
            if (v != background)
                out.insert({x, y});
        }
    return out;
}

// Maps pixels to tiles by integer division, so (255, 128) gives tile (1, 1). Division truncates
// toward zero, which makes this right for non-negative coordinates only.
std::set<std::pair<int, int>> TilesOf(const TPixels& pixels)
{
    std::set<std::pair<int, int>> out;
    for (const auto& p : pixels)
        out.insert({p.first / 128, p.second / 128});
    return out;
}

// A tile that holds just a uniform value has a null GetTile and is left out, so the set shows what
// the drawing itself created.
std::set<std::pair<int, int>> AllocatedTiles(const CImageTile32& img)
{
    std::set<std::pair<int, int>> out;
    for (int r = 0; r < img.TilesY(); ++r)
        for (int c = 0; c < img.TilesX(); ++c)
            if (img.GetTile(c, r))
                out.insert({c, r});
    return out;
}

// Pixels (x, y(x)) for x in [from, to], and (x(y), y) for y in [from, to].
template <class F>
TPixels Columns(int from, int to, F y)
{
    TPixels out;
    for (int x = from; x <= to; ++x)
        out.insert({x, y(x)});
    return out;
}

// Both ends are included: Rows(10, 150, x) holds 141 pixels.
template <class F>
TPixels Rows(int from, int to, F x)
{
    TPixels out;
    for (int y = from; y <= to; ++y)
        out.insert({x(y), y});
    return out;
}

TPixels Unite(TPixels a, const TPixels& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// ASSERT_TRUE returns from this helper alone, so a failed Resize is recorded but the calling test
// runs on.
void TiledLineMakeImage(CImageTile32& img, uint32_t uniform)
{
    ASSERT_TRUE(img.Resize(kW, kH));
    for (int r = 0; r < img.TilesY(); ++r)
        for (int c = 0; c < img.TilesX(); ++c)
            img.SetTileValue(c, r, uniform);
}

}  // namespace

TEST(TiledLine, DrawsTheClippedRun)
{
    // A false result goes with an empty pixel set: the line missed the image.
    struct Case {
        const char* what;
        double x0, y0, x1, y1;
        bool result;
        TPixels pixels;
    };
    // Slope 1/2 from a whole start: the minor coordinate i / 2 rounds up at the halves.
    const auto half = [](int i) { return (i + 1) / 2; };
    // The start is rounded but the count uses the truncated ends: 0.6 to 3.4 starts at column 1
    // and has 3 - 0 + 1 = 4 pixels, so it ends at 4. The x-major case touches tile (1, 1) with a
    // single pixel: at x = 255, i is 155, half gives 78 and y is 128. The far-outside cases must
    // give the same pixels as an unclipped line would inside the image, so clipping may not shift
    // the minor coordinate.
    const Case cases[] = {
        {"left of the image", -50, -10, -5, -40, false, {}},
        {"right of the image", 310, 50, 400, 60, false, {}},
        {"below the image", 10, 250, 200, 201, false, {}},
        {"a single point", 10.2, 20.7, 10.2, 20.7, true, {{10, 21}}},
        {"rounded start, truncated count", 0.6, 2.2, 3.4, 2.2, true, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {"reversed ends", 3.4, 2.2, 0.6, 2.2, true, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {"x-major across four tiles", 100, 50, 280, 140, true,
         Columns(100, 280, [&](int x) { return 50 + half(x - 100); })},
        {"y-major across three tiles", 100, 100, 160, 220, true,
         Rows(100, 199, [&](int y) { return 100 + half(y - 100); })},
        {"clipped at both sides", -50, 100.2, 350, 100.2, true, Columns(0, kW - 1, [](int) { return 100; })},
        {"clipped at the bottom", 150.25, 150, 150.25, 500, true, Rows(150, kH - 1, [](int) { return 150; })},
        {"from far outside through the image", -100000, -50000, 100000, 50000, true,
         Columns(0, kW - 1, half)},
        {"steep from far above to far below", 150.25, -1e9, 150.25, 1e9, true,
         Rows(0, kH - 1, [](int) { return 150; })},
        {"huge but finite", -1e15, 100, 1e15, 100, true, Columns(0, kW - 1, [](int) { return 100; })},
    };
    // Opaque at full opacity, so a drawn pixel holds exactly this value.
    const uint32_t colour = 0xFF204080u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImageTile32 img;
        TiledLineMakeImage(img, 0);
        EXPECT_EQ(img.DrawLine(c.x0, c.y0, c.x1, c.y1, colour, 255), c.result);
        EXPECT_EQ(Drawn(img, 0), c.pixels);
        // Catches a tile allocated for a part of the line that then draws no pixel in it.
        EXPECT_EQ(AllocatedTiles(img), TilesOf(c.pixels));
        // An empty set has no begin() to read, so v stays 0 for the lines that miss.
        uint32_t v = 0;
        if (!c.pixels.empty())
            img.GetPixel(&v, c.pixels.begin()->first, c.pixels.begin()->second);
        EXPECT_EQ(v, c.pixels.empty() ? 0u : colour);
    }
}

TEST(TiledLine, NonFiniteAndRunawayCoordinatesDrawNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x0, y0, x1, y1;
        bool pinned;  // the result is false
    };
    // In the 1e19 case x is the major axis, since 2.1e19 exceeds 2e19, and over columns 0 to 299 y
    // falls by only about 285, so it stays beyond the signed 64-bit range. In the 1e308 case a
    // difference is 2e308, more than a double holds, and becomes infinite. The last line follows x
    // + y = -50 and so passes outside the corner (0, 0).
    const Case cases[] = {
        {nan, 5, 10, 5, true},
        {5, 5, 10, nan, true},
        {nan, nan, nan, nan, true},
        {0, 100, inf, 100, true},
        {-inf, -inf, inf, inf, true},
        // The major-axis clip leaves the minor coordinate near 1e19 over the whole run.
        {0, 1e19, 2.1e19, -1e19, false},
        // The differences overflow: the clipped minor coordinate turns NaN.
        {-1e308, -1e308, 1e308, 1e308, false},
        // Misses the top-left corner, though no side of the image has both ends beyond it.
        {-100, 50, 50, -100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << ", " << c.y0 << " to " << c.x1 << ", " << c.y1);
        CImageTile32 img;
        TiledLineMakeImage(img, 0);
        // The result is checked for the pinned cases alone; for the others just the absence of
        // pixels is required.
        const bool result = img.DrawLine(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFFu, 255);
        if (c.pinned) {
            EXPECT_FALSE(result);
        }
        img.DrawLineDouble(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFFu, 255);
        // Covers both calls above: opaque white on a zero background would have needed a tile for
        // its first pixel.
        EXPECT_FALSE(img.HasTiles());
    }
}

TEST(TiledLine, OpaqueLinesOfTheUniformColourCreateNoTile)
{
    // An opaque colour blended over itself gives itself at full and at partial opacity alike.
    // DrawLine still returns true, so the result doesn't tell whether a pixel changed.
    for (int opacity : {255, 90}) {
        CImageTile32 img;
        TiledLineMakeImage(img, 0xFF112233u);
        EXPECT_TRUE(img.DrawLine(-10, 5, 310, 195, 0xFF112233u, uint8_t(opacity)));
        img.DrawLineDouble(290, 3, 5, 190, 0xFF112233u, uint8_t(opacity));
        EXPECT_FALSE(img.HasTiles()) << opacity;
    }

    // A translucent colour over itself raises the alpha, so it does create tiles.
    CImageTile32 img;
    TiledLineMakeImage(img, 0x80112233u);
    EXPECT_TRUE(img.DrawLine(10, 10, 200, 10, 0x80112233u, 255));
    // The run from x = 10 to 200 crosses the tile edge at 128, so both tiles must exist.
    EXPECT_TRUE(img.GetTile(0, 0) && img.GetTile(1, 0));
    uint32_t v;
    img.GetPixel(&v, 150, 10);
    EXPECT_GT(v >> 24, 0x80u);
}

TEST(TiledLine, DoubleLinesAreTwoAdjacentRunsBlendedOnce)
{
    struct Case {
        const char* what;
        double x0, y0, x1, y1;
        TPixels pixels;
    };
    // The copy is one row lower for an x-major line and one column to the right for a y-major one;
    // equal differences count as y-major. In the last case the copy would be on row 200, outside
    // the image, and the columns stop at 299.
    const Case cases[] = {
        {"horizontal: the copy below", 10, 20.2, 200, 20.2,
         Unite(Columns(10, 200, [](int) { return 20; }), Columns(10, 200, [](int) { return 21; }))},
        {"vertical: the copy to the right", 50.3, 10, 50.3, 150,
         Unite(Rows(10, 150, [](int) { return 50; }), Rows(10, 150, [](int) { return 51; }))},
        {"diagonal: the copy to the right", 10, 10, 140, 140,
         Unite(Rows(10, 140, [](int y) { return y; }), Rows(10, 140, [](int y) { return y + 1; }))},
        {"on the last row: the copy falls outside", 250, 199.2, 400, 199.2,
         Columns(250, kW - 1, [](int) { return 199; })},
    };
    // Black at opacity 128 over opaque white, blended once: 255 x 127 / 255.
    const uint32_t once = 0xFF7F7F7Fu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImageTile32 img;
        TiledLineMakeImage(img, 0xFFFFFFFFu);
        img.DrawLineDouble(c.x0, c.y0, c.x1, c.y1, 0xFF000000u, 128);
        EXPECT_EQ(Drawn(img, 0xFFFFFFFFu), c.pixels);
        for (const auto& p : c.pixels) {
            uint32_t v;
            img.GetPixel(&v, p.first, p.second);
            ASSERT_EQ(v, once) << p.first << ", " << p.second;
        }
    }

    // The single line blends each of its pixels once too.
    CImageTile32 img;
    TiledLineMakeImage(img, 0xFFFFFFFFu);
    EXPECT_TRUE(img.DrawLine(3.7, 190.1, 296.2, 8.9, 0xFF000000u, 128));
    const TPixels drawn = Drawn(img, 0xFFFFFFFFu);
    // One pixel for each column, counted from the truncated ends of 3.7 and 296.2: 294.
    EXPECT_EQ(drawn.size(), 296u - 3u + 1u);
    for (const auto& p : drawn) {
        uint32_t v;
        img.GetPixel(&v, p.first, p.second);
        ASSERT_EQ(v, once) << p.first << ", " << p.second;
    }
}
