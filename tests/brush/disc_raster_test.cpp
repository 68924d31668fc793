/*
 * Checks the disc rasterisers, the plain-image ones and the tiled ones, against geometry, against
 * exact compose arithmetic and against each other. Many tests draw the same disc twice, by two
 * routes or with one flag changed, and need equal pixels; others compare painted area with pi r
 * squared or pin single pixels. Drawing composes with what the image already holds, so images are
 * cleared or made anew wherever an earlier dab would disturb the result. The thread count override
 * and the noise table are global state that outlasts a single draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brush/disc_dab_tiles.h"
#include "core/raster/disc_plain.h"
#include "brush/disc_tiled.h"
#include "brush/noise_table.h"
#include "brush/tip_profile.h"
#include "core/util/parallel_for.h"
#include "core/util/random.h"

using namespace koru;

namespace {

template <class TImage>
using TDiscRasterTiled = CImageTile<TImage, 128>;

// Reads through GetPixel, so a pixel of an unallocated tile returns the tile's uniform value.
template <class TImage>
typename TDiscRasterTiled<TImage>::Value At(const TDiscRasterTiled<TImage>& img, int x, int y)
{
    typename TDiscRasterTiled<TImage>::Value v = 0;
    img.GetPixel(&v, x, y);
    return v;
}

// Compares by value, whether tiles are allocated or not, and stops at the first difference. b has
// to be at least as large as a.
template <class TImage>
bool SameTiled(const TDiscRasterTiled<TImage>& a, const TDiscRasterTiled<TImage>& b)
{
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (At(a, x, y) != At(b, x, y))
                return false;
    return true;
}

const TDabMaskRef kNoMask;

}  // namespace

// Antialias on with colour and opacity 255 writes each pixel's coverage; off writes 255 from 128 up.
TEST(DiscPlain, CoverageAndAntialiasOff)
{
    const TDisc discs[] = {{10.5, 10.5, 6.0}, {10.3, 9.8, 3.0}, {10.0, 10.0, 0.3}, {11.1, 10.7, 8.4}};
    for (const TDisc& d : discs) {
        TDabParams8 p;
        // Opacity is left at its default. The next draw reuses p with only antialias changed, so
        // both images show the same disc.
        p.colour = 255;
        CImage8 on(24, 24), off(24, 24);
        on.Fill(0);
        off.Fill(0);
        ASSERT_TRUE(DrawDiscAA8(p, on, d));
        p.antialias = 0;
        ASSERT_TRUE(DrawDiscAA8(p, off, d));
        double area = 0;
        int edge = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                uint8_t a, b;
                on.GetPixel(&a, x, y);
                off.GetPixel(&b, x, y);
                area += a / 255.0;
                // Counts partly covered pixels. Without any, the threshold check on the next line
                // could pass with antialiasing doing nothing.
                edge += a > 0 && a < 255;
                EXPECT_EQ(b, a >= 128 ? 255 : 0) << x << "," << y << " r " << d.radius;
            }
        // The margin grows with the rim's length, 0.15 pixel for each unit of it. At radius 6 the
        // area is 113.1 and the margin 0.15 * 37.7 + 0.05 = 5.7.
        EXPECT_NEAR(area, M_PI * d.radius * d.radius, 0.15 * M_PI * d.radius * 2 + 0.05) << d.radius;
        EXPECT_GT(edge, 0);
    }
    // A tiny disc centred in a pixel paints it partly.
    TDabParams8 p;
    p.colour = 255;
    CImage8 img(4, 4);
    img.Fill(0);
    // Pixel centres lie at + 0.5, so (1.5, 1.5) is the middle of pixel (1, 1). The disc covers
    // about 0.28 of it, which has to give neither 0 nor 255.
    ASSERT_TRUE(DrawDiscAA8(p, img, {1.5, 1.5, 0.3}));
    uint8_t v;
    img.GetPixel(&v, 1, 1);
    EXPECT_GT(v, 0);
    EXPECT_LT(v, 255);
}

TEST(DiscPlain, ComposeRulesAndRefusals)
{
    TDabParams16 p16;
    p16.colour = 40000;
    p16.opacity = 50000;
    p16.maxMode = 1;
    CImage16 a(32, 32), b(32, 32);
    a.Fill(0);
    ASSERT_TRUE(DrawDiscAA16(p16, a, {16, 16, 9.3}));
    b.Copy(a);
    ASSERT_TRUE(DrawDiscAA16(p16, a, {16, 16, 9.3}));
    EXPECT_EQ(std::memcmp(a.Data(), b.Data(), 32 * 32 * 2), 0) << "max mode is idempotent";
    uint16_t centre;
    a.GetPixel(&centre, 16, 16);
    // The shifts stand for a division by 65535: 40000 * 50000 / 65535 is 30518. Here the plain
    // rasteriser stores colour times opacity, unlike the tiled 16-bit max mode, which stores the
    // opacity alone.
    EXPECT_EQ(centre, uint16_t((40000ull * 50000 + 1 + ((40000ull * 50000 + 1) >> 16)) >> 16));

    TDabParams32 p32;
    p32.colour = 0xFF00FF00u;
    p32.opacity = 128;
    CImage32 c(16, 16);
    c.Fill(0);
    // One half-transparent red pixel in an empty image lets the same dab show both sides of the
    // alpha lock.
    c.SetPixel(8, 8, 0x80FF0000u);
    p32.composeOver = 0;
    ASSERT_TRUE(DrawDiscAA32(p32, c, {8.5, 8.5, 5}));
    uint32_t px;
    c.GetPixel(&px, 7, 8);
    EXPECT_EQ(px, 0u) << "alpha-locked leaves empty pixels";
    c.GetPixel(&px, 8, 8);
    // The lock keeps the alpha of 0x80, while green is mixed into the colour.
    EXPECT_EQ(px >> 24, 0x80u);
    EXPECT_NE(px & 0xFF00u, 0u);
    p32.composeOver = 1;
    ASSERT_TRUE(DrawDiscAA32(p32, c, {8.5, 8.5, 5}));
    c.GetPixel(&px, 7, 8);
    // The opacity of 128 becomes the alpha, and the colour stays at full 0x00FF00, not multiplied
    // by it.
    EXPECT_EQ(px, 0x8000FF00u) << "source-over onto an empty pixel";

    CImage8 g(8, 8);
    // The refusals cover a zero, a negative and a NaN radius, and a disc 40 pixels along an
    // 8-pixel-wide image. Only the return value is looked at.
    EXPECT_FALSE(DrawDiscAA8(TDabParams8(), g, {4, 4, 0}));
    EXPECT_FALSE(DrawDiscAA8(TDabParams8(), g, {4, 4, -1}));
    EXPECT_FALSE(DrawDiscAA8(TDabParams8(), g, {4, 4, std::nan("")}));
    EXPECT_FALSE(DrawDiscAA8(TDabParams8(), g, {40, 4, 3}));
}

// Radii where 32-bit products overflowed: the plain corner test above 1,450, the profile index above 1,300.
TEST(DiscLarge, NoOverflowAtLargeRadii)
{
    const double r = 1600.0;
    TDabParams8 p;
    p.colour = 255;
    // The 40 rows are a strip across the disc's top rim, which lies at y = 1620.5 - 1600 = 20.5.
    // That allows a radius of 1600 without a full-sized image.
    CImage8 img(3300, 40);
    img.Fill(0);
    ASSERT_TRUE(DrawDiscAA8(p, img, {1650.5, 1620.5, r}));
    uint8_t v;
    img.GetPixel(&v, 1650, 10);  // 1,610 from the centre
    EXPECT_EQ(v, 0);
    img.GetPixel(&v, 1650, 30);  // 1,590
    EXPECT_EQ(v, 255);
    img.GetPixel(&v, 1500, 39);  // 1,588
    EXPECT_EQ(v, 255);
    CImage8 wide(3300, 4);
    wide.Fill(0);
    // The strip now runs through the centre, so the painted run is nearly the diameter of 3200.
    // The bounds allow 2 pixels either way because the count takes full pixels only.
    ASSERT_TRUE(DrawDiscAA8(p, wide, {1650.5, 2.5, r}));
    int painted = 0;
    for (int x = 0; x < 3300; ++x) {
        wide.GetPixel(&v, x, 2);
        painted += v == 255;
    }
    EXPECT_GE(painted, 3198);
    EXPECT_LE(painted, 3202);

    TDabParams16 p16;
    p16.colour = 65535;
    p16.opacity = 65535;
    p16.useProfile = 1;
    TDiscRasterTiled<CImage16> t;
    ASSERT_TRUE(t.Resize(3300, 3));
    ASSERT_TRUE(DrawDiscTiled16(p16, t, {1650.0, 1.0, r}, kNoMask));
    // Starting at the maximum lets the first comparison pass; from there each pixel may not exceed
    // the one before it.
    uint16_t last = 65535;
    for (int x = 1650; x < 3300; ++x) {
        const uint16_t w = At(t, x, 1);
        EXPECT_LE(w, last) << x;
        last = w;
        const double u = (x + 0.5 - 1650.0) / r;
        // The exact shape is compared up to u = 0.85; nearer the rim only the falling order is
        // checked.
        if (u < 0.85) {
            EXPECT_NEAR(w, 65535 * SoftTipValue(u, 1.0), 65535 * 0.01 + 1) << x;
        }
    }
    // Here u is about 1400 / 1600 = 0.875, where the profile is small but not yet zero.
    EXPECT_GT(At(t, 1650 + 1400, 1), 0) << "well inside the rim";
}

TEST(DiscTiled, MaskGatingAndScaling)
{
    TDabParams16 p;
    p.colour = 65535;
    p.opacity = 65535;
    TDiscRasterTiled<CImage16> plain, masked;
    ASSERT_TRUE(plain.Resize(256, 256));
    ASSERT_TRUE(masked.Resize(256, 256));
    TDiscRasterTiled<CImage8> mask;
    ASSERT_TRUE(mask.Resize(300, 300));
    TDabMaskRef ref;
    ref.mask = &mask;
    // The offset is added to a target position to find its mask pixel: target x = 100 reads mask x
    // = 110.
    ref.dx = 10;
    ref.dy = 0;
    const TDisc d{100, 100, 40};

    ASSERT_TRUE(DrawDiscTiled16(p, masked, d, ref));
    EXPECT_FALSE(masked.HasTiles()) << "an absent mask tile of value 0 draws nothing and allocates nothing";

    // Opens mask columns 0 to 127, which with dx = 10 are target columns up to 117. Rows have no
    // offset, so they stay open up to 127.
    mask.SetTileValue(0, 0, 255);
    ASSERT_TRUE(DrawDiscTiled16(p, plain, d, kNoMask));
    ASSERT_TRUE(DrawDiscTiled16(p, masked, d, ref));
    // Mask columns 128 and up still read 0: target columns 118 and up stay clear.
    for (int y = 60; y < 140; ++y)
        for (int x = 60; x < 140; ++x)
            EXPECT_EQ(At(masked, x, y), x < 118 && y < 128 ? At(plain, x, y) : 0) << x << "," << y;

    // The dabs before this are removed first, or the pixel under the closed mask point would still
    // show the old value.
    masked.Clear();
    mask.SetTileValue(0, 0, 128);
    mask.SetPixel(100 + 10, 100, 0);
    ASSERT_TRUE(DrawDiscTiled16(p, masked, d, ref));
    EXPECT_EQ(At(masked, 100, 100), 0);
    // 65535 * 128 + 1 = 8388481, and its top part after >> 8 is 32767. The sum 8421248 >> 8 is
    // 32895, one less than the exact quotient 32896, so this pins the shift arithmetic and not a
    // true division.
    EXPECT_EQ(At(masked, 101, 100), uint16_t((65535u * 128 + 1 + ((65535u * 128 + 1) >> 8)) >> 8));
}

TEST(DiscTiled, ComposeModes)
{
    TDiscRasterTiled<CImage16> t;
    ASSERT_TRUE(t.Resize(64, 64));
    TDabParams16 p;
    p.colour = 30000;
    p.opacity = 40000;
    p.maxMode = 1;
    ASSERT_TRUE(DrawDiscTiled16(p, t, {32, 32, 10.4}, kNoMask));
    TDiscRasterTiled<CImage16> once;
    // The copy is taken after one dab, so it holds the state that the second dab must not change.
    ASSERT_TRUE(once.CopyFrom(t));
    ASSERT_TRUE(DrawDiscTiled16(p, t, {32, 32, 10.4}, kNoMask));
    EXPECT_TRUE(SameTiled<CImage16>(t, once)) << "max mode is idempotent";
    EXPECT_EQ(At(t, 32, 32), 40000) << "16-bit max stores the value, not the colour";

    // Interpolating o = 65535 by v = 1 toward 65535 keeps 65535; union adds up.
    t.Clear();
    t.SetTileValue(0, 0, 65535);
    // Fresh parameters drop max mode, so the next dab interpolates instead.
    p = TDabParams16();
    p.colour = 65535;
    p.opacity = 1;
    ASSERT_TRUE(DrawDiscTiled16(p, t, {32, 32, 10}, kNoMask));
    EXPECT_EQ(At(t, 32, 32), 65535);
    t.Clear();
    p.opacity = 32768;
    p.unionMode = 1;
    ASSERT_TRUE(DrawDiscTiled16(p, t, {32, 32, 10}, kNoMask));
    const uint16_t first = At(t, 32, 32);
    ASSERT_TRUE(DrawDiscTiled16(p, t, {32, 32, 10}, kNoMask));
    EXPECT_GT(At(t, 32, 32), first);
    // Union adds a share of what is still missing: half first, then half of the remaining half,
    // which makes 0.75.
    EXPECT_NEAR(At(t, 32, 32), 65535 * 0.75, 2);

    // 8-bit max mode: values scaled by colour x opacity / 255, never raising a pixel at that level.
    TDiscRasterTiled<CImage8> e;
    ASSERT_TRUE(e.Resize(64, 64));
    TDabParams8 p8;
    p8.colour = 200;
    p8.opacity = 128;
    p8.maxMode = 1;
    // The level of this dab is 200 * 128 / 255 = 100. The pixel beside the centre starts above it,
    // at 150, and has to stay there.
    e.SetPixel(33, 32, 150);
    ASSERT_TRUE(DrawDiscTiled8(p8, e, {32, 32, 10}, kNoMask));
    EXPECT_EQ(At(e, 32, 32), 200 * 128 / 255);
    EXPECT_EQ(At(e, 33, 32), 150);

    // 1 bit: colour 0 clears the bits inside; antialias does not matter.
    TDiscRasterTiled<CImage1> bits;
    ASSERT_TRUE(bits.Resize(64, 64));
    // All bits start as 1, so clearing can be seen. (32, 20) is more than 11 above the centre,
    // outside the radius of 10.
    bits.SetTileValue(0, 0, 1);
    TDabParams8 p1;
    p1.colour = 0;
    p1.antialias = 0;
    ASSERT_TRUE(DrawDiscTiled1(p1, bits, {32, 32, 10}, kNoMask));
    EXPECT_EQ(At(bits, 32, 32), 0);
    EXPECT_EQ(At(bits, 32, 20), 1);
    EXPECT_EQ(At(bits, 5, 5), 1);

    // 32 bits: source-over onto empty pixels, alpha-locked keeps the pixel's alpha.
    TDiscRasterTiled<CImage32> c;
    ASSERT_TRUE(c.Resize(64, 64));
    TDabParams32 p32;
    p32.colour = 0xFF2040FFu;
    p32.opacity = 255;
    ASSERT_TRUE(DrawDiscTiled32(p32, c, {32, 32, 10}, kNoMask));
    EXPECT_EQ(At(c, 32, 32), 0xFF2040FFu);
    p32.colour = 0xFF000000u;
    p32.composeOver = 0;
    p32.opacity = 255;
    // A white pixel with alpha 0x40 under an opaque black dab: the lock replaces the whole colour
    // and leaves the alpha alone.
    c.SetPixel(32, 33, 0x40FFFFFFu);
    ASSERT_TRUE(DrawDiscTiled32(p32, c, {32, 32, 10}, kNoMask));
    EXPECT_EQ(At(c, 32, 33), 0x40000000u);
}

TEST(DiscTiled, EdgesProfileAndNoise)
{
    // The tiled edge coverage agrees with the antialias-off rule.
    for (double r : {2.2, 3.0, 7.7, 20.25}) {
        TDabParams8 p;
        p.colour = 255;
        TDiscRasterTiled<CImage8> on, off;
        ASSERT_TRUE(on.Resize(64, 64));
        ASSERT_TRUE(off.Resize(64, 64));
        ASSERT_TRUE(DrawDiscTiled8(p, on, {30.3, 31.6, r}, kNoMask));
        p.antialias = 0;
        ASSERT_TRUE(DrawDiscTiled8(p, off, {30.3, 31.6, r}, kNoMask));
        double area = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                area += At(on, x, y) / 255.0;
                EXPECT_EQ(At(off, x, y), At(on, x, y) >= 128 ? 255 : 0) << x << "," << y;
            }
        // The margin is 0.3 pixel for each unit of rim length, twice that of the plain test. At
        // radius 3 this is about 5.7 on an area of 28.3.
        EXPECT_NEAR(area, M_PI * r * r, 0.3 * M_PI * r * 2) << r;
    }

    // Profile: the centre has the opacity, the values fall outward, a pixel at distance r is skipped.
    TDabParams16 p;
    p.colour = 65535;
    p.opacity = 60000;
    p.useProfile = 1;
    TDiscRasterTiled<CImage16> t;
    ASSERT_TRUE(t.Resize(128, 128));
    // The disc is centred on the middle of pixel (64, 64), so that pixel has distance 0 and gets
    // the whole opacity.
    ASSERT_TRUE(DrawDiscTiled16(p, t, {64.5, 64.5, 20}, kNoMask));
    EXPECT_EQ(At(t, 64, 64), 60000);
    for (int x = 65; x < 90; ++x)
        EXPECT_LE(At(t, x, 64), At(t, x - 1, 64));
    // Its centre is at 84.5, exactly the radius away, which pins the comparison at the rim:
    // distance r counts as outside.
    EXPECT_EQ(At(t, 84, 64), 0) << "pixel centre at distance 20";

    // Noise: full value draws every covered pixel, value 0 only where the threshold is 0.
    TDabParams16 n;
    n.colour = 65535;
    n.opacity = 65535;
    n.noiseDither = 1;
    n.maxMode = 1;
    TDiscRasterTiled<CImage16> full, plain;
    ASSERT_TRUE(full.Resize(128, 128));
    ASSERT_TRUE(plain.Resize(128, 128));
    // Without antialiasing, coverage is all or nothing and cannot pull a rim pixel's value below
    // its noise threshold.
    n.antialias = 0;
    ASSERT_TRUE(DrawDiscTiled16(n, full, {64, 64, 30}, kNoMask));
    // The same dab without noise gives the disc's shape; it serves as the inside test further
    // down.
    TDabParams16 q = n;
    q.noiseDither = 0;
    ASSERT_TRUE(DrawDiscTiled16(q, plain, {64, 64, 30}, kNoMask));
    EXPECT_TRUE(SameTiled<CImage16>(full, plain));
    // Max mode never lowers a pixel, so the full-value dab has to go before the weak one is drawn.
    full.Clear();
    n.opacity = 200;  // v >> 8 = 0
    ASSERT_TRUE(DrawDiscTiled16(n, full, {64, 64, 30}, kNoMask));
    int drawn = 0;
    // The square's corners are about 34 from the centre, outside the radius of 30, so the check
    // meets pixels on both sides of the rim.
    for (int y = 40; y < 88; ++y)
        for (int x = 40; x < 88; ++x) {
            const bool inside = At(plain, x, y) != 0;
            const bool on = At(full, x, y) != 0;
            EXPECT_EQ(on, inside && NoiseThreshold(x, y) == 0) << x << "," << y;
            drawn += on;
        }
    // Guards against an empty pass: if nothing were drawn and no threshold in the square were 0,
    // every comparison above would hold.
    EXPECT_GT(drawn, 0);
}

TEST(DiscTiled, ParallelBandsEqualSerial)
{
    // The override stays in force for later draws as well, so it is set back to 0 after the last
    // pair.
    SetThreadCountOverride(3);  // 3 bands; the height 601 does not divide by 3
    TDiscRasterTiled<CImage8> mask;
    ASSERT_TRUE(mask.Resize(900, 900));
    for (int y = 0; y < 900; y += 3)
        for (int x = 0; x < 900; x += 7)
            mask.SetPixel(x, y, uint8_t(x + y));
    // This has to follow the loop, which also writes into tile (2, 2); afterwards the whole tile
    // is closed. With the offsets it lies over target columns 251 to 378 and rows 259 to 386.
    mask.SetTileValue(2, 2, 0);
    TDabMaskRef ref;
    ref.mask = &mask;
    ref.dx = 5;
    ref.dy = -3;
    CImage8 texture(7, 5);
    // Values run from 100 to 100 + 4 * 34 = 236 without wrapping and all differ, so a texture
    // shifted in one band would show.
    for (int i = 0; i < 35; ++i)
        texture.Data()[i] = uint8_t(100 + 4 * i);
    ref.texture = &texture;
    const TDisc d{400.5, 380.5, 300.0};

    TDabParams16 p16;
    p16.colour = 50000;
    p16.opacity = 40000;
    p16.useProfile = 1;
    TDiscRasterTiled<CImage16> s16, m16;
    ASSERT_TRUE(s16.Resize(800, 700));
    ASSERT_TRUE(m16.Resize(800, 700));
    // The serial draw is the reference; the parallel one gets the same parameters, mask and
    // offsets.
    ASSERT_TRUE(DrawDiscTiled16(p16, s16, d, ref));
    ASSERT_TRUE(DrawDiscTiledParallel16(p16, m16, d, ref));
    EXPECT_TRUE(SameTiled<CImage16>(s16, m16));

    TDabParams8 p8;
    p8.colour = 255;
    p8.opacity = 200;
    p8.noiseDither = 1;
    TDiscRasterTiled<CImage8> s8, m8;
    ASSERT_TRUE(s8.Resize(800, 700));
    ASSERT_TRUE(m8.Resize(800, 700));
    ASSERT_TRUE(DrawDiscTiled8(p8, s8, d, ref));
    ASSERT_TRUE(DrawDiscTiledAuto8(p8, m8, d, ref));
    EXPECT_TRUE(SameTiled<CImage8>(s8, m8));

    TDabParams8 p1;
    p1.colour = 1;
    // The 1-bit pair turns on profile and noise together, so the bands also have to agree on each
    // pixel's threshold.
    p1.useProfile = 1;
    p1.noiseDither = 1;
    TDiscRasterTiled<CImage1> s1, m1;
    ASSERT_TRUE(s1.Resize(800, 700));
    ASSERT_TRUE(m1.Resize(800, 700));
    ASSERT_TRUE(DrawDiscTiled1(p1, s1, d, ref));
    ASSERT_TRUE(DrawDiscTiledAuto1(p1, m1, d, ref));
    EXPECT_TRUE(SameTiled<CImage1>(s1, m1));
    SetThreadCountOverride(0);

    // The parallel and automatic entries refuse the same discs as the serial ones: no radius, or
    // wholly right of the image, from x = 4700 on a width of 800.
    EXPECT_FALSE(DrawDiscTiledParallel8(p8, s8, {400, 400, 0}, ref));
    EXPECT_FALSE(DrawDiscTiledAuto16(p16, s16, {5000, 400, 300}, ref));
}

// Interior runs over no mask take a shorter path than pixels under an allocated mask of 255: same pixels.
TEST(DiscTiled, InteriorRunsEqualThePixelPath)
{
    TDiscRasterTiled<CImage8> full;
    ASSERT_TRUE(full.Resize(300, 300));
    // Allocation comes first because GetTile returns null for a uniform tile. SetTileValue would
    // give the same 255 without real tiles, and the comparison needs real ones.
    full.AllocTilesInRect(0, 0, 300, 300);
    for (int col = 0; col < full.TilesX(); ++col)
        for (int row = 0; row < full.TilesY(); ++row)
            full.GetTile(col, row)->Fill(255);
    TDabMaskRef ref;
    ref.mask = &full;
    struct Case {
        uint8_t maxMode, unionMode;
        uint16_t opacity;
    };
    // The first three cases are interpolation, union and max at partial opacity; the last is
    // interpolation at full opacity.
    for (const Case& c : {Case{0, 0, 30000}, Case{0, 1, 30000}, Case{1, 0, 30000}, Case{0, 0, 65535}}) {
        TDabParams16 p16;
        p16.colour = 50000;
        p16.opacity = c.opacity;
        p16.maxMode = c.maxMode;
        p16.unionMode = c.unionMode;
        TDiscRasterTiled<CImage16> a, b;
        ASSERT_TRUE(a.Resize(300, 300));
        ASSERT_TRUE(b.Resize(300, 300));
        // One uniform tile starts non-zero in both images, so runs meet empty and uniform
        // destinations within the same dab.
        a.SetTileValue(1, 1, 20000);
        b.SetTileValue(1, 1, 20000);
        // The second pass composes over the result of the first, so each mode is also tried on
        // pixels already painted.
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(DrawDiscTiled16(p16, a, {150.3, 140.8, 100}, kNoMask));
            ASSERT_TRUE(DrawDiscTiled16(p16, b, {150.3, 140.8, 100}, ref));
        }
        EXPECT_TRUE(SameTiled<CImage16>(a, b)) << int(c.maxMode) << int(c.unionMode) << " " << c.opacity;

        TDabParams8 p8;
        p8.colour = 200;
        // Keeps the high byte: 30000 becomes 117 and 65535 becomes 255, so the full-opacity case
        // stays full in 8 bits.
        p8.opacity = uint8_t(c.opacity >> 8);
        p8.maxMode = c.maxMode;
        p8.unionMode = c.unionMode;
        TDiscRasterTiled<CImage8> e, f;
        ASSERT_TRUE(e.Resize(300, 300));
        ASSERT_TRUE(f.Resize(300, 300));
        e.SetTileValue(0, 1, 90);
        f.SetTileValue(0, 1, 90);
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(DrawDiscTiled8(p8, e, {150.3, 140.8, 100}, kNoMask));
            ASSERT_TRUE(DrawDiscTiled8(p8, f, {150.3, 140.8, 100}, ref));
        }
        EXPECT_TRUE(SameTiled<CImage8>(e, f)) << int(c.maxMode) << int(c.unionMode) << " " << c.opacity;
    }
    TDabParams32 p32;
    // Both the colour's alpha and the opacity are partial, so neither source can simply be stored
    // over the destination.
    p32.colour = 0xC0336699u;
    p32.opacity = 150;
    TDiscRasterTiled<CImage32> g, h;
    ASSERT_TRUE(g.Resize(300, 300));
    ASSERT_TRUE(h.Resize(300, 300));
    g.SetTileValue(1, 0, 0xFF102030u);
    h.SetTileValue(1, 0, 0xFF102030u);
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(DrawDiscTiled32(p32, g, {150.3, 140.8, 100}, kNoMask));
        ASSERT_TRUE(DrawDiscTiled32(p32, h, {150.3, 140.8, 100}, ref));
    }
    EXPECT_TRUE(SameTiled<CImage32>(g, h));
}

TEST(NoiseTable, FilledAtStartAndRefilledFromTheThreadsSequence)
{
    const uint8_t* t = NoiseTableData();
    // The first values have to match a sequence started from 1. This holds only if nothing has
    // refilled the table earlier in the process, so the check comes before the refill below.
    uint32_t state = 1;
    EXPECT_EQ(t[0], uint8_t(RandomIntFrom(state)));
    EXPECT_EQ(t[1], uint8_t(RandomIntFrom(state)));
    // The table repeats every 512 pixels: 513 wraps to column 1 and 1026 to row 2.
    EXPECT_EQ(NoiseThreshold(513, 1026), t[2 * 512 + 1]);
    // Seeding has to come before the refill, which takes its values from the thread's sequence.
    // The pointer t is not fetched again, so the refill has to write into the same storage.
    SeedRandom(77);
    InitNoiseTable();
    state = 77;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(t[i], uint8_t(RandomIntFrom(state))) << i;
}

// Small discs take the sub-sampled path on every pixel: a fully covered centre keeps full strength.
TEST(DiscTiled, SmallDiscCentreReachesFullStrength)
{
    for (const double r : {1.0, 2.0, 3.0, 8.0}) {
        TDabParams16 p;
        p.colour = 65535;
        p.opacity = 65535;
        TDiscRasterTiled<CImage16> img;
        ASSERT_TRUE(img.Resize(64, 64));
        // The disc is centred on pixel (20, 20), whose corners are about 0.71 away. Even radius 1
        // covers it wholly.
        ASSERT_TRUE(DrawDiscTiled16(p, img, TDisc{20.5, 20.5, r}, kNoMask));
        EXPECT_EQ(At(img, 20, 20), 65535) << "radius " << r;
    }
}

// Every rasteriser that can cover a pixel wholly keeps the full value there, at radii 1 to 10, on a pixel
// centre and on a pixel corner, antialiased or not: a 16-bit value times full coverage 255 must not lose
// one. Each path gives its strongest pixel.
TEST(DiscFullStrength, FullCoverageKeepsTheFullValueOnEveryPath)
{
    // draw is a plain function pointer, so the lambdas in the table may not capture anything.
    struct Path {
        const char* name;
        uint64_t full;
        uint64_t (*draw)(const TDisc& disc, bool aa);
    };
    // Being static, it can be used by the table's lambdas without a capture. The flag rows chooses
    // the row rasteriser; otherwise the classified tile dabs are drawn.
    static const auto tiled16 = [](const TDisc& disc, bool aa, bool rows) {
        TDabParams16 p;
        p.colour = 65535;
        p.opacity = 65535;
        p.antialias = aa ? 1 : 0;
        // Max mode stores the value itself, so any loss in value times coverage stays visible in
        // the result.
        p.maxMode = 1;
        TDiscRasterTiled<CImage16> t;
        t.Resize(256, 256);
        if (rows)
            DrawDiscTiledAuto16(p, t, disc, TDabMaskRef());
        else
            DrawDiscDabTiles16(p, t, disc, TDabMaskRef(), nullptr);
        uint64_t m = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                m = std::max<uint64_t>(m, At(t, x, y));
        return m;
    };
    const Path paths[] = {
        {"tile dabs 16", 65535, [](const TDisc& d, bool aa) { return tiled16(d, aa, false); }},
        {"rows 16", 65535, [](const TDisc& d, bool aa) { return tiled16(d, aa, true); }},
        {"tile dabs 64", 65535,
         [](const TDisc& d, bool aa) {
             TDiscPainter64 p;
             p.colour = 0xFFFF123456789ABCull;
             p.opacity = 65535;
             p.antialias = aa ? 1 : 0;
             TDiscRasterTiled<CImage64> t;
             t.Resize(256, 256);
             DrawDiscDabTiles64(p, t, d, TDabMaskRef(), nullptr);
             // Only the top 16 bits are compared, since the lower words of the colour are not at
             // full value.
             uint64_t m = 0;
             for (int y = 0; y < 256; ++y)
                 for (int x = 0; x < 256; ++x)
                     m = std::max<uint64_t>(m, At(t, x, y) >> 48);
             return m;
         }},
        {"tile dabs 8", 255,
         [](const TDisc& d, bool aa) {
             TDiscPainter8 p;
             p.colour = 255;
             p.opacity = 255;
             p.antialias = aa ? 1 : 0;
             p.maxMode = 1;
             TDiscRasterTiled<CImage8> t;
             t.Resize(256, 256);
             DrawDiscDabTiles8(p, t, d, TDabMaskRef(), nullptr);
             uint64_t m = 0;
             for (int y = 0; y < 256; ++y)
                 for (int x = 0; x < 256; ++x)
                     m = std::max<uint64_t>(m, At(t, x, y));
             return m;
         }},
        {"plain 16", 65535,
         [](const TDisc& d, bool aa) {
             TDabParams16 p;
             p.colour = 65535;
             p.opacity = 65535;
             p.antialias = aa ? 1 : 0;
             CImage16 img(256, 256);
             img.Fill(0);
             DrawDiscAA16(p, img, d);
             uint64_t m = 0;
             for (int y = 0; y < 256; ++y)
                 for (int x = 0; x < 256; ++x) {
                     uint16_t v = 0;
                     img.GetPixel(&v, x, y);
                     m = std::max<uint64_t>(m, v);
                 }
             return m;
         }},
    };
    // The five paths, ten radii, two centres and two antialias settings, less the unit disc about
    // a corner, make 5 * 19 * 2 = 190 draws. The shift arithmetic pinned in the mask test would
    // give 65534 for 65535 * 255, so full coverage needs a result that does not lose that one.
    for (const Path& path : paths) {
        for (int radius = 1; radius <= 10; ++radius) {
            for (double centre : {100.5, 100.0}) {
                // The four pixels around a corner reach about 1.41 from it, more than radius 1 but
                // less than radius 2.
                if (centre == 100.0 && radius < 2)
                    continue;  // no pixel lies wholly inside a unit disc about a corner
                for (bool aa : {true, false}) {
                    EXPECT_EQ(path.draw(TDisc{centre, centre, double(radius)}, aa), path.full)
                        << path.name << " radius " << radius << " centre " << centre << (aa ? " aa" : " aliased");
                }
            }
        }
    }
}
