#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/image/display_image.h"
#include "core/image/image_sample.h"
#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"

using namespace koru;

namespace {

constexpr int kSize = 129;  // 2 x 2 tiles; the right column and bottom row are tiles of their own

constexpr int TiledSampleFx(int pixel, int fraction) { return int(unsigned(pixel) << 16) + fraction; }

// The 129 x 129 fixture: tiles (0, 0) and (0, 1) allocated and filled by pixel(x, y); tile (1, 0), which
// holds column 128 of rows 0..127, unallocated with the non-zero uniform value u; tile (1, 1) empty.
template <class TT>
void TiledSampleMakeFixture(TT& img, typename TT::Value u, const std::function<typename TT::Value(int, int)>& pixel)
{
    ASSERT_TRUE(img.Resize(kSize, kSize));
    ASSERT_NE(img.TileAlloc(0, 0), nullptr);
    ASSERT_NE(img.TileAlloc(0, 1), nullptr);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < 128; ++x)
            img.SetPixel(x, y, pixel(x, y));
    img.SetTileValue(1, 0, u);
}

template <class TT>
typename TT::Value Pixel(const TT& img, int x, int y)
{
    typename TT::Value v;
    img.GetPixel(&v, x, y);
    return v;
}

template <class TT>
typename TT::Value Bilinear(const TT& img, int fx, int fy, bool* ok = nullptr)
{
    typename TT::Value v = typename TT::Value(-1);
    const bool r = img.SampleBilinear(fx, fy, &v);
    if (ok)
        *ok = r;
    return v;
}

template <class TT>
typename TT::Value Wrapped(const TT& img, int fx, int fy)
{
    typename TT::Value v = typename TT::Value(-1);
    img.SampleBilinearWrap(fx, fy, &v);
    return v;
}

uint32_t Hash32(int x, int y)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y + 7) * 0x85EBCA77u;
    h ^= h >> 15;
    return h * 0x2C1B3C6Du;
}

}  // namespace

// ---- Weights ----

TEST(BilinearWeights, KnownCornersAndAlwaysSumTo255)
{
    struct Case {
        int fx, fy;
        uint32_t tl, tr, bl, br;
    };
    const Case cases[] = {
        {0, 0, 255, 0, 0, 0},
        {0xFF00, 0xFF00, 0, 0, 0, 255},
        {-32768, 0, 127, 128, 0, 0},  // pixel -1, fraction 128
        {-65536, 0, 255, 0, 0, 0},
        {0x8000, 0x8000, 63, 63, 64, 65},
        {0x00FF, 0x00FF, 255, 0, 0, 0},  // bits below the fraction byte do not count
    };
    for (const Case& c : cases) {
        const TBilinearWeights w = BilinearWeights(c.fx, c.fy);
        EXPECT_EQ(w.tl, c.tl) << c.fx << "," << c.fy;
        EXPECT_EQ(w.tr, c.tr) << c.fx << "," << c.fy;
        EXPECT_EQ(w.bl, c.bl) << c.fx << "," << c.fy;
        EXPECT_EQ(w.br, c.br) << c.fx << "," << c.fy;
    }
    for (int ay = 0; ay < 256; ++ay)
        for (int ax = 0; ax < 256; ++ax) {
            const TBilinearWeights w = BilinearWeights(ax << 8, ay << 8);
            ASSERT_LE(w.tl + w.tr + w.bl, 255u) << ax << "," << ay;
            ASSERT_EQ(w.tl + w.tr + w.bl + w.br, 255u);
        }
}

// ---- Neighbourhoods ----

TEST(TiledSample, Get2x2ReadsTilesUniformValuesAndZeroOutside)
{
    CImageTile8 img8;
    TiledSampleMakeFixture<CImageTile8>(img8, 200, [](int x, int y) { return uint8_t(Hash32(x, y) | 1); });
    CImageTile32 img32;
    TiledSampleMakeFixture<CImageTile32>(img32, 0xFF102030u, [](int x, int y) { return Hash32(x, y) | 0x01000000u; });
    const int coords[] = {INT_MIN, -2, -1, 0, 1, 5, 126, 127, 128, 129, INT_MAX};
    for (int y : coords)
        for (int x : coords) {
            uint8_t p8[4];
            img8.Get2x2(x, y, &p8[0], &p8[1], &p8[2], &p8[3]);
            uint32_t p32[4];
            img32.Get2x2(x, y, &p32[0], &p32[1], &p32[2], &p32[3]);
            const bool right = x < INT_MAX, down = y < INT_MAX;
            const uint8_t e8[4] = {Pixel(img8, x, y), right ? Pixel(img8, x + 1, y) : uint8_t(0),
                                   down ? Pixel(img8, x, y + 1) : uint8_t(0),
                                   right && down ? Pixel(img8, x + 1, y + 1) : uint8_t(0)};
            const uint32_t e32[4] = {Pixel(img32, x, y), right ? Pixel(img32, x + 1, y) : 0u,
                                     down ? Pixel(img32, x, y + 1) : 0u,
                                     right && down ? Pixel(img32, x + 1, y + 1) : 0u};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(p8[i], e8[i]) << x << "," << y << " #" << i;
                EXPECT_EQ(p32[i], e32[i]) << x << "," << y << " #" << i;
            }
        }
    // Column 128 reads the uniform value of tile (1, 0).
    uint32_t tl, tr, bl, br;
    img32.Get2x2(127, 10, &tl, &tr, &bl, &br);
    EXPECT_EQ(tr, 0xFF102030u);
    EXPECT_EQ(br, 0xFF102030u);
}

// ---- Clamped bilinear ----

TEST(TiledSample, Bilinear32Cases)
{
    const uint32_t kColumn0 = 0xFF336699u, kUniform = 0xFF804020u;
    CImageTile32 img;
    TiledSampleMakeFixture<CImageTile32>(img, kUniform, [&](int x, int y) -> uint32_t {
        if (x == 0)
            return kColumn0;
        if (x == 10 && y == 10)
            return 0xFFFF0000u;  // opaque red
        if (x == 11 && y == 10)
            return 0x0000FF00u;  // transparent, with a green that must not bleed in
        if (x >= 20 && x < 30 && y >= 20 && y < 30)
            return 0x00123456u;  // transparent block of one value
        if (x >= 40 && x < 50 && y >= 40 && y < 50)
            return uint32_t(x);  // transparent, of different colours
        return 0xFF000000u | (Hash32(x, y) & 0xFFFFFFu);
    });
    struct Case {
        int fx, fy;
        bool ok;
        uint32_t out;
    };
    const Case cases[] = {
        // Half a pixel left of the image: the first column's colour at alpha 128.
        {-32768, 0, true, 0x80336699u},
        // All weight on the pixels outside.
        {-65536, 0, true, 0u},
        // Red beside transparent: pure red at reduced alpha.
        {TiledSampleFx(10, 0x8000), TiledSampleFx(10, 0), true, 0x7FFF0000u},
        // Four equal neighbours come back as they are, alpha 0 included.
        {TiledSampleFx(24, 0x8000), TiledSampleFx(24, 0x4000), true, 0x00123456u},
        // Only transparent neighbours: 0.
        {TiledSampleFx(42, 0x8000), TiledSampleFx(42, 0x8000), true, 0u},
        // Across the edge of tile (1, 0): the last allocated column and the uniform value.
        {TiledSampleFx(127, 0xFF00), TiledSampleFx(5, 0), true, kUniform},
        // Half a pixel past the last column: the uniform value blended with 0.
        {TiledSampleFx(128, 0x8000), TiledSampleFx(5, 0), true, 0x7F804020u},
        // Refusals.
        {TiledSampleFx(kSize, 0), 0, false, 0u},
        {TiledSampleFx(-2, 0xFFFF), 0, false, 0u},
        {0, TiledSampleFx(kSize, 0), false, 0u},
        {0, TiledSampleFx(-2, 0xFFFF), false, 0u},
        {INT_MIN, INT_MIN, false, 0u},
        {INT_MAX, 0, false, 0u},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(Bilinear(img, c.fx, c.fy, &ok), c.out) << c.fx << "," << c.fy;
        EXPECT_EQ(ok, c.ok) << c.fx << "," << c.fy;
    }
}

TEST(TiledSample, Bilinear8Cases)
{
    CImageTile8 img;
    TiledSampleMakeFixture<CImageTile8>(img, 200, [](int x, int y) -> uint8_t { return x == 0 ? 100 : (x & 1) ? 255 : 0; });
    struct Case {
        int fx, fy;
        bool ok;
        uint8_t out;
    };
    const Case cases[] = {
        {TiledSampleFx(3, 0), TiledSampleFx(3, 0), true, 255},
        {TiledSampleFx(4, 0x8000), TiledSampleFx(3, 0), true, 128},     // 0 and 255: R8(255 x 128)
        {TiledSampleFx(127, 0xFF00), TiledSampleFx(7, 0), true, 200},  // over the uniform tile
        {TiledSampleFx(128, 0), TiledSampleFx(127, 0x8000), true, 99},  // uniform 200 above, empty tile (1, 1) below
        {TiledSampleFx(101, 0), TiledSampleFx(128, 0x8000), true, 127},  // the bottom row blends with 0 below
        {-32768, TiledSampleFx(40, 0), true, 50},
        {TiledSampleFx(kSize, 0), 0, false, 0},
        {0, TiledSampleFx(-2, 0), false, 0},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(int(Bilinear(img, c.fx, c.fy, &ok)), int(c.out)) << c.fx << "," << c.fy;
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(TiledSample, Bilinear16And64KeepFullValues)
{
    // A uniform 65535 and opaque neighbours of different colours stay at full value and alpha.
    CImageTile16 img16;
    TiledSampleMakeFixture<CImageTile16>(img16, 65535, [](int x, int y) { return uint16_t(x < 64 ? 65535 : 1000 * (x & 3)); });
    for (int fx : {TiledSampleFx(10, 0x8000), TiledSampleFx(128, 0)})
        EXPECT_EQ(Bilinear(img16, fx, TiledSampleFx(3, 0x5500)), 65535);
    // 1000 and 2000 at half weight each.
    EXPECT_EQ(Bilinear(img16, TiledSampleFx(65, 0x8000), TiledSampleFx(3, 0)), 1502);  // (1000 x 127 + 2000 x 128 + 127) / 255
    bool ok = true;
    EXPECT_EQ(Bilinear(img16, TiledSampleFx(kSize, 0), 0, &ok), 0);
    EXPECT_FALSE(ok);

    CImageTile64 img64;
    const uint64_t kOpaque = 0xFFFF000000000000ull;
    TiledSampleMakeFixture<CImageTile64>(img64, kOpaque | 0x1111222233330000ull >> 16, [&](int x, int y) -> uint64_t {
        if (x == 20)
            return 0x0000FFFFFFFFFFFFull;  // transparent white
        return kOpaque | (uint64_t(Hash32(x, y)) << 16) | (Hash32(y, x) & 0xFFFF);
    });
    for (int x : {3, 60, 127})
        for (int y : {0, 50, 126}) {
            const uint64_t s = Bilinear(img64, TiledSampleFx(x, 0x6000), TiledSampleFx(y, 0xA000));
            EXPECT_EQ(s >> 48, 0xFFFFu) << x << "," << y;
        }
    // Opaque beside transparent white: the opaque colour, unchanged, at about half alpha.
    const uint64_t left = Pixel(img64, 19, 8);
    const uint64_t mixed = Bilinear(img64, TiledSampleFx(19, 0x8000), TiledSampleFx(8, 0));
    EXPECT_EQ(mixed & 0xFFFFFFFFFFFFull, left & 0xFFFFFFFFFFFFull);
    EXPECT_EQ(mixed >> 48, (65535u * 127u + 127u) / 255u);
    // All transparent: 0.
    EXPECT_EQ(Bilinear(img64, TiledSampleFx(20, 0), TiledSampleFx(8, 0x8000)), 0u);
}

// ---- Wrapped bilinear ----

TEST(TiledSample, WrapBlendsAcrossBothEdges)
{
    // Column 128 holds 200 (the uniform tile) in rows 0..127, column 0 holds 100, row 128 holds 50.
    CImageTile8 img8;
    TiledSampleMakeFixture<CImageTile8>(img8, 200, [](int x, int y) -> uint8_t { return y == 128 ? 50 : x == 0 ? 100 : 10; });
    const uint8_t kEdge = 149;  // R8(200 x 127 + 100 x 128)
    EXPECT_EQ(Wrapped(img8, TiledSampleFx(128, 0x8000), TiledSampleFx(5, 0)), kEdge);
    EXPECT_EQ(Wrapped(img8, -32768, TiledSampleFx(5, 0)), kEdge);
    EXPECT_EQ(Wrapped(img8, TiledSampleFx(-1 - kSize, 0x8000), TiledSampleFx(5 + 3 * kSize, 0)), kEdge);
    // Without wrap the outside neighbour is 0.
    EXPECT_EQ(Bilinear(img8, TiledSampleFx(128, 0x8000), TiledSampleFx(5, 0)), 99);
    // Vertically: row 128 (50) and row 0 (10).
    EXPECT_EQ(Wrapped(img8, TiledSampleFx(5, 0), TiledSampleFx(128, 0x8000)), 29);  // R8(50 x 127 + 10 x 128)
    EXPECT_EQ(Wrapped(img8, TiledSampleFx(5, 0), -32768), 29);

    // 32 bits, tiled and plain (also a display image reached through its own addressing) agree everywhere,
    // at the far ends of the int range too.
    CImageTile32 tiled;
    TiledSampleMakeFixture<CImageTile32>(tiled, 0xFF804020u, [](int x, int y) {
        return (x + y) % 7 == 0 ? 0x00FFFFFFu : 0xFF000000u | Hash32(x, y);
    });
    CImage32 plain(kSize, kSize);
    CImageView view(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            plain.SetPixel(x, y, Pixel(tiled, x, y));
            view.SetPixel(x, y, Pixel(tiled, x, y));
        }
    const int positions[] = {INT_MIN, TiledSampleFx(-kSize - 1, 0x1234), -32768, 0, TiledSampleFx(5, 0xC000), TiledSampleFx(127, 0x8000),
                             TiledSampleFx(128, 0x8000), TiledSampleFx(128, 0xFFFF), TiledSampleFx(3 * kSize + 2, 0x4000), INT_MAX};
    for (int fy : positions)
        for (int fx : positions) {
            uint32_t p = 1, v = 2;
            plain.SampleBilinearWrap(fx, fy, &p);
            view.SampleBilinearWrap(fx, fy, &v);
            const uint32_t t = Wrapped(tiled, fx, fy);
            EXPECT_EQ(p, t) << fx << "," << fy;
            EXPECT_EQ(v, t) << fx << "," << fy;
        }
    // INT_MAX is pixel 32767 (= 1 after wrapping) with fraction 255.
    EXPECT_EQ(Wrapped(tiled, INT_MAX, INT_MAX), Wrapped(tiled, TiledSampleFx(1, 0xFF00), TiledSampleFx(1, 0xFF00)));
    // Transparent neighbours add no colour: (128, 0) beside the transparent white at (0, 0).
    ASSERT_EQ(Pixel(tiled, 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(Wrapped(tiled, TiledSampleFx(128, 0x8000), 0), 0x7F804020u);

    // No pixels: 0, no fault.
    CImageTile32 none;
    EXPECT_EQ(Wrapped(none, TiledSampleFx(3, 0), TiledSampleFx(3, 0)), 0u);
    CImageTile8 none8;
    EXPECT_EQ(Wrapped(none8, INT_MIN, INT_MAX), 0u);
    CImageView empty(kSize, kSize);
    empty.Resize(0, 0);
    ASSERT_EQ(empty.Width() * empty.Height(), 0);
    uint32_t e = 1;
    empty.SampleBilinearWrap(TiledSampleFx(1, 0), TiledSampleFx(1, 0), &e);
    EXPECT_EQ(e, 0u);
}

// ---- Bicubic ----

TEST(TiledSample, BicubicConstantRampAndWrap)
{
    // Constant images: every tile, allocated or uniform, holds the same value.
    CImageTile16 c16;
    TiledSampleMakeFixture<CImageTile16>(c16, 40000, [](int, int) { return uint16_t(40000); });
    c16.SetTileValue(1, 1, 40000);
    CImageTile32 c32;
    TiledSampleMakeFixture<CImageTile32>(c32, 0x80A0B0C0u, [](int, int) { return 0x80A0B0C0u; });
    c32.SetTileValue(1, 1, 0x80A0B0C0u);
    CImageTile64 c64;
    const uint64_t k64 = 0xFFFF123456789ABCull;
    TiledSampleMakeFixture<CImageTile64>(c64, k64, [&](int, int) { return k64; });
    c64.SetTileValue(1, 1, k64);
    // Blocks inside the image, up to the one over columns and rows 125..128 (four tiles).
    const int inner[] = {TiledSampleFx(1, 0), TiledSampleFx(5, 0x3300), TiledSampleFx(126, 0x8000), TiledSampleFx(126, 0xFF00)};
    const int any[] = {TiledSampleFx(-1, 0), 0, TiledSampleFx(64, 0x7F00), TiledSampleFx(128, 0xFF00)};
    for (int fy : inner)
        for (int fx : inner) {
            uint16_t v16 = 0;
            uint32_t v32 = 0;
            uint64_t v64 = 0;
            EXPECT_TRUE(c16.SampleBicubic(fx, fy, &v16, false));
            EXPECT_TRUE(c32.SampleBicubic(fx, fy, &v32, false));
            EXPECT_TRUE(c64.SampleBicubic(fx, fy, &v64, false));
            EXPECT_EQ(v16, 40000);
            EXPECT_EQ(v32, 0x80A0B0C0u);
            EXPECT_EQ(v64, k64);
        }
    for (int fy : any)
        for (int fx : any) {
            uint32_t v = 0;
            c32.SampleBicubic(fx, fy, &v, true);
            EXPECT_EQ(v, 0x80A0B0C0u) << fx << "," << fy;
        }
    // Without wrap the block at the corner reads 0 outside.
    uint32_t corner = 0;
    c32.SampleBicubic(TiledSampleFx(0, 0x8000), TiledSampleFx(0, 0x8000), &corner, false);
    EXPECT_NE(corner, 0x80A0B0C0u);

    // A horizontal ramp of 16-bit values: the samples rise with the position and stay between the two
    // pixels they lie between, across the uniform column too.
    CImageTile16 ramp;
    TiledSampleMakeFixture<CImageTile16>(ramp, 128 * 500, [](int x, int) { return uint16_t(x * 500); });
    for (int x = 1; x < 127; ++x) {
        uint16_t last = 0;
        for (int f = 0; f < 256; ++f) {
            uint16_t v = 0;
            ramp.SampleBicubic(TiledSampleFx(x, f << 8), TiledSampleFx(10, 0), &v, false);
            ASSERT_GE(v, x * 500) << x << "." << f;
            ASSERT_LE(v, (x + 1) * 500) << x << "." << f;
            ASSERT_GE(v, last);
            last = v;
        }
    }
}

// ---- Area coverage of 1-bit images ----

TEST(TiledSample, AreaCoverageOfBits)
{
    // Column 0 set; tile (1, 0) (column 128 of rows 0..127) uniformly set; everything else clear.
    CImageTile1 img;
    TiledSampleMakeFixture<CImageTile1>(img, 1, [](int x, int) { return uint8_t(x == 0); });
    struct Case {
        int stepX, stepY, col, row;
        uint8_t out;
    };
    const Case cases[] = {
        // 2 x 2 box at the origin; it also touches column 2 and row 2 at the minimum weight 255:
        // W = 4 x 65025 + 5 x 255, V = 2 x 65025 + 255, V x 255 / W = 127.
        {2 << 16, 2 << 16, 0, 0, 127},
        {2 << 16, 2 << 16, 1, 0, 0},  // nothing set
        // Cut at the right edge: only column 128, counted to its far edge, all set.
        {2 << 16, 2 << 16, 64, 3, 255},
        // Column 128 of rows 128..: tile (1, 1) is clear.
        {2 << 16, 2 << 16, 64, 64, 0},
        // A box of one whole pixel on column 0; its right and lower neighbours count at 255 each.
        {1 << 16, 1 << 16, 0, 9, 253},
        // A box past the image.
        {2 << 16, 2 << 16, 65, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t out = 77;
        img.SampleAreaCoverage(c.stepX, c.stepY, c.col, c.row, &out);
        EXPECT_EQ(int(out), int(c.out)) << c.col << "," << c.row;
    }
    // A 3 x 3 box over columns 126, 127 (clear) and 128 (set, in the uniform tile, cut at the edge), rows
    // 3..5 and row 6 at the minimum weight: V = 3 x 65025 + 255, W = 9 x 65025 + 3 x 255, a third exactly.
    uint8_t out = 0;
    img.SampleAreaCoverage(3 << 16, 3 << 16, 42, 1, &out);
    EXPECT_EQ(int(out), 85);
}

// ---- Filter areas, tile spans, lengths ----

TEST(FilterArea, InitAndSetup)
{
    TFilterArea area;
    area.Init();
    EXPECT_EQ(area.callback, nullptr);
    EXPECT_EQ(area.mask, nullptr);
    EXPECT_EQ(area.offsetX, 0);
    EXPECT_EQ(area.offsetY, 0);
    EXPECT_TRUE(area.bounds.IsEmpty());

    const TProgressFunc progress = [](TProgressInfo*) { return true; };
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(kSize + 200, kSize + 200));

    // Nothing selected: the whole image.
    area.Init();
    area.Setup(TSize{kSize, kSize}, 10, 20, mask, progress);
    EXPECT_EQ(area.mask, nullptr);
    EXPECT_EQ(area.bounds, TRect(0, 0, kSize, kSize));
    EXPECT_EQ(area.callback, progress);
    EXPECT_EQ(area.offsetX, 10);
    EXPECT_EQ(area.offsetY, 20);

    // An allocated tile: its square, moved into image coordinates.
    mask.SetPixel(130, 5, 255);
    area.Init();
    area.Setup(TSize{kSize, kSize}, 10, 20, mask, nullptr);
    EXPECT_EQ(area.mask, &mask);
    EXPECT_EQ(area.bounds, TRect(128 - 10, 0 - 20, 128, 128));
    EXPECT_EQ(area.callback, nullptr);

    // A tile-aligned selection left as uniform values only still limits the filter.
    mask.Clear();
    mask.SetTileValue(0, 1, 255);
    mask.SetTileValue(2, 1, 255);
    ASSERT_FALSE(mask.HasTiles());
    area.Init();
    area.Setup(TSize{kSize, kSize}, -5, 0, mask, nullptr);
    EXPECT_EQ(area.mask, &mask);
    EXPECT_EQ(area.bounds, TRect(5, 128, kSize + 200, 128));
}

TEST(RectTileSpan, Cases)
{
    struct Case {
        TRect r;
        int col, row, cols, rows;
    };
    const Case cases[] = {
        {TRect(130, 0, 10, 10), 1, 0, 3, 3},
        {TRect(0, 0, 128, 128), 0, 0, 3, 3},
        {TRect(0, 0, 129, 1), 0, 0, 4, 3},
        {TRect(256, 383, 0, 0), 2, 2, 2, 2},
        {TRect(-10, -130, 5, 5), 0, -1, 3, 3},
        {TRect(0, 0, INT_MAX, INT_MAX), 0, 0, 16777218, 16777218},
    };
    for (const Case& c : cases) {
        int col = -9, row = -9, cols = -9, rows = -9;
        c.r.ToTileSpan(col, row, cols, rows);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(cols, c.cols);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(PointLength, Cases)
{
    EXPECT_EQ(TPointD(3, 4).Length(), 5.0);
    EXPECT_EQ(TPointD(-3, -4).Length(), 5.0);
    EXPECT_EQ(TPointD(0, 0).Length(), 0.0);
    EXPECT_EQ(TPointD(-0.0, 0.0).Length(), 0.0);
    EXPECT_DOUBLE_EQ(TPointD(1e-3, 0).Length(), 1e-3);
}

// The 8-bit tiled bicubic sampler reads as the plain one over the same pixels.
TEST(TiledBicubic, EightBitMatchesPlainImage)
{
    koru::CImage8 plain;
    ASSERT_TRUE(plain.Resize(140, 9));
    koru::CImageTile8 tiled;
    ASSERT_TRUE(tiled.Resize(140, 9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 140; ++x) {
            const uint8_t v = uint8_t((x * 37 + y * 91) & 255);
            plain.SetPixel(x, y, v);
            tiled.SetPixel(x, y, v);
        }
    for (int fx : {0, 0x8000, (126 << 16) + 0x4000, (127 << 16) + 0xc000, (139 << 16) + 0x1234})
        for (int fy : {0, 0x10000 + 0x80ff, 7 << 16})
            for (bool wrap : {false, true}) {
                uint8_t a = 1, b = 2;
                EXPECT_TRUE(plain.SampleBicubic(fx, fy, &a, wrap));
                EXPECT_TRUE(tiled.SampleBicubic(fx, fy, &b, wrap));
                EXPECT_EQ(a, b) << fx << "," << fy << "," << wrap;
            }
}
