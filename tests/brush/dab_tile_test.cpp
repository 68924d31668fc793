/*
 * Checks the drawing of one dab into a 128 x 128 tile at 8, 16 and 64 bits per pixel, and the
 * small helpers for blending, displacement and opacity. The tests set the paint values in a params
 * object and the position, mask and texture in a TDabTile, draw, then read pixels back. Drawing
 * blends onto what the tile already holds, so a tile is refilled before it is reused. The last
 * test compares a whole tile with a plain step-by-step formula written out beside it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brush/dab_tile.h"
#include "brush/tip_profile.h"

using namespace koru;

namespace {

// The clip covers the whole tile; the fields not set here keep their defaults, and tests switch on
// mask, texture or fill afterwards.
TDabTile Dab(double x, double y, double r)
{
    TDabTile d;
    d.x = x;
    d.y = y;
    d.radius = r;
    d.clip = TRect(0, 0, 128, 128);
    return d;
}

// The row length 128 is fixed here, so this reads correctly only from images 128 pixels wide.
template <class TImage>
typename TImage::Pixel At(const TImage& img, int x, int y)
{
    return img.Data()[y * 128 + x];
}

}  // namespace

TEST(DabTile, LargeAndSmallPaths)
{
    TDabParams16 p;
    p.colour = 65535;
    p.opacity = 40000;
    p.antialias = 0;
    CImage16 large(128, 128), small(128, 128);
    large.Fill(0);
    small.Fill(0);
    // Radius 50 takes the large path, and 49.9 below takes the small one. The large path floors
    // the centre, so 64.7 becomes 64 rather than 65.
    DrawDabTile16(p, large, Dab(64.7, 64.2, 50.0));
    int count = 0, expected = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const uint16_t v = At(large, x, y);
            EXPECT_TRUE(v == 0 || v == 40000);
            count += v != 0;
            expected += (x - 64) * (x - 64) + (y - 64) * (y - 64) < 2500;
        }
    EXPECT_EQ(count, expected) << "a hard edge on the centre snapped to whole pixels";

    p.antialias = 1;
    DrawDabTile16(p, small, Dab(64.7, 64.2, 49.9));
    int partial = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            partial += At(small, x, y) != 0 && At(small, x, y) != 40000;
    EXPECT_GT(partial, 100) << "the small path sub-samples its edge";

    // Antialias with edge width 0: one ring fades, d2 = R^2 - 1 gets 1 / band of the value.
    large.Fill(0);
    DrawDabTile16(p, large, Dab(64.0, 64.0, 50.0));
    EXPECT_EQ(At(large, 64, 64), 40000);
    // The band is 2500 - 2401 = 99. Pixel (113, 71) has d2 = 2401 + 49 = 2450, so it gets 40000 x
    // 50 / 99 = 20202. At d2 = 2401 the remainder 99 is not below the band and the value stays
    // full; at d2 = 2500 nothing is drawn.
    const int band = 2500 - 49 * 49;
    EXPECT_EQ(At(large, 64 + 49, 64 + 7), 40000 * (2500 - 2450) / band);
    EXPECT_EQ(At(large, 64 + 49, 64), 40000) << "d2 = 2401 is just inside the band's start";
    EXPECT_EQ(At(large, 64 + 50, 64), 0);
}

TEST(DabTile, AliasedSmallMaskAndTexture)
{
    TDabParams8 p;
    p.colour = 255;
    p.opacity = 200;
    p.antialias = 0;
    CImage8 t(128, 128);
    t.Fill(0);
    DrawDabTile8(p, t, Dab(10.3, 10.6, 2.0));
    int drawn = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Without antialiasing a pixel is either untouched or gets the full opacity, on the
            // small path too.
            EXPECT_TRUE(At(t, x, y) == 0 || At(t, x, y) == 200) << x << "," << y;
            drawn += At(t, x, y) != 0;
        }
    EXPECT_GT(drawn, 8);

    // Mask: a 0 pixel skips, a uniform 128 halves.
    TDabParams16 q;
    q.colour = 65535;
    q.opacity = 65535;
    CImage16 m(128, 128);
    m.Fill(0);
    CImage8 mask(128, 128);
    mask.Fill(255);
    mask.SetPixel(60, 60, 0);
    TDabTile d = Dab(60, 60, 70);
    d.maskTile = &mask;
    DrawDabTile16(q, m, d);
    EXPECT_EQ(At(m, 60, 60), 0);
    EXPECT_EQ(At(m, 61, 60), 65535);
    m.Fill(0);
    d.maskTile = nullptr;
    d.maskValue = 128;
    DrawDabTile16(q, m, d);
    // With no mask tile, maskValue applies to every pixel. Here 65535 x 128 comes to 32895, which
    // is 128 / 255 of full and so slightly more than half.
    EXPECT_EQ(At(m, 61, 60), (65535u * 128 + 1 + ((65535u * 128 + 1) >> 8)) >> 8);

    // Texture mode 1 at full strength: texel 0 removes everything, 255 nothing.
    CImage8 tex(2, 1);
    tex.SetPixel(0, 0, 0);
    tex.SetPixel(1, 0, 255);
    // The mask goes back to full so that only the texture can lower the result. The two texels
    // repeat across the tile: column 60 meets texel 0 and column 61 meets texel 255.
    d.maskValue = 255;
    d.texture = &tex;
    d.textureMode = 1;
    d.textureStrength = 255;
    m.Fill(0);
    DrawDabTile16(q, m, d);
    EXPECT_EQ(At(m, 60, 60), 0);
    EXPECT_EQ(At(m, 61, 60), 65535);

    // Whole tile: one fill through op 4 (lerp by the opacity).
    CImage16 whole(128, 128);
    whole.Fill(1000);
    // A dab of radius 1 at the corner could not reach (5, 100), so a change there shows that
    // fillWhole ignores the shape.
    TDabTile w = Dab(0, 0, 1);
    w.fillWhole = 1;
    q.opacity = 32768;
    DrawDabTile16(q, whole, w);
    EXPECT_NEAR(At(whole, 5, 100), 1000 + (65535 - 1000) / 2, 2);
}

TEST(DabTile, SixtyFourBitComposeAndPickup)
{
    TDabParams64 p;
    p.colour = 0xFFFF123456789ABCull;
    p.opacity = 65535;
    CImage64 t(128, 128);
    t.Fill(0);
    // Alpha sits in the top 16 bits. This one half-transparent pixel shows that keepAlpha
    // preserves an existing alpha as well as an empty one.
    t.Data()[64 * 128 + 65] = 0x8000000000000000ull;
    p.keepAlpha = 1;
    DrawDabTile64(p, t, Dab(64, 64, 10));
    EXPECT_EQ(At(t, 64, 64) >> 48, 0u) << "keepAlpha restores the empty alpha";
    EXPECT_EQ(At(t, 65, 64) >> 48, 0x8000u);
    p.keepAlpha = 0;
    t.Fill(0);
    DrawDabTile64(p, t, Dab(64, 64, 10));
    EXPECT_EQ(At(t, 64, 64), p.colour);

    // A transparent picked colour over an empty pixel changes nothing.
    uint64_t px = 0;
    BlendPickedColour64(&px, 0, 65535, false);
    EXPECT_EQ(px, 0u);
    px = 0;
    BlendPickedColour64(&px, 0xFFFF00000000FFFFull, 65535, false);
    EXPECT_EQ(px, 0xFFFF00000000FFFFull);
    px = 0x4000000000000000ull;
    BlendPickedColour64(&px, 0xFFFF00000000FFFFull, 65535, true);
    EXPECT_EQ(px >> 48, 0x4000u) << "keepSourceAlpha";

    // The colour source is read at the offset position, clamped into the source.
    CImageTile<CImage64, 128> src;
    ASSERT_TRUE(src.Resize(16, 16));
    src.SetTileValue(0, 0, 0xFFFF0000FFFF0000ull);
    TDabParams64 pick;
    pick.colourSource = &src;
    // Column 64 + 500 lies far outside the 16-pixel source, so the read is clamped to its edge and
    // still finds the tile's colour.
    pick.sourceX = 500;
    CImage64 u(128, 128);
    u.Fill(0);
    DrawDabTile64(pick, u, Dab(64, 64, 5));
    EXPECT_EQ(At(u, 64, 64), 0xFFFF0000FFFF0000ull);
}

TEST(DabTile, DisplacementKinds)
{
    CImageTile<CImage64, 128> map;
    ASSERT_TRUE(map.Resize(64, 64));
    // A map pixel packs two signed 16.16 numbers, x in the low half and y in the high half: here
    // (3, -2). Casting through uint32_t keeps a sign from spreading beyond its own 32 bits.
    const uint64_t s = uint64_t(uint32_t(3 << 16)) | (uint64_t(uint32_t(-(2 << 16))) << 32);
    map.SetPixel(10, 10, s);

    // Kind 2 with no direction samples the pixel itself and moves toward its pair.
    uint64_t p = 0;
    DisplaceDabPixel(map, &p, 2, 10, 10, 20, 20, 5, 65535, 100, 0.0, 0.0);
    const int32_t px = int32_t(uint32_t(p)), py = int32_t(uint32_t(p >> 32));
    const int64_t b = std::max<int64_t>(5 * 128000 / 5, 65535);
    // Here b is 128000, so x becomes 196608 x 65535 / 128000 = 100661, about 1.54 pixels. The
    // product exceeds 32 bits, hence int64_t. Division truncates toward zero, which makes y
    // -67107.
    EXPECT_EQ(px, int32_t((int64_t(3) << 16) * 65535 / b));
    EXPECT_EQ(py, int32_t((-(int64_t(2) << 16)) * 65535 / b));

    // A radius below 1 counts as 1 (no division by zero).
    uint64_t q = 0, r = 0;
    DisplaceDabPixel(map, &q, 2, 10, 10, 20, 20, 0, 65535, 50, 0.0, 0.0);
    DisplaceDabPixel(map, &r, 2, 10, 10, 20, 20, 1, 65535, 50, 0.0, 0.0);
    EXPECT_EQ(q, r);

    // Other kinds leave the pixel.
    uint64_t z = 77;
    DisplaceDabPixel(map, &z, 9, 10, 10, 20, 20, 5, 65535, 50, 0.0, 0.0);
    EXPECT_EQ(z, 77u);

    TPointD v(3, 4);
    // The length before scaling is returned and the vector is changed in place. A zero vector
    // returns 0 and needs no division.
    EXPECT_DOUBLE_EQ(Normalize2D(v), 5.0);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    TPointD zero;
    EXPECT_DOUBLE_EQ(Normalize2D(zero), 0.0);
    TDabParams64 o;
    o.opacity = 32768;
    // Only the alpha word is scaled; the low colour bits pass through unchanged.
    EXPECT_EQ(ScaleByDabOpacity64(0xFFFF000000000001ull, o), 0x8000000000000001ull);
    EXPECT_TRUE(IsSmallRadius(3.0));
    EXPECT_FALSE(IsSmallRadius(3.01));
}

namespace {

// Approximates x * y / 255 without dividing. It is exact for 8-bit operands at full (255 x 255
// gives 255), but a 16-bit x can lose one: 65535 x 255 gives 65534.
uint64_t FormulaMul8(uint64_t x, uint64_t y)
{
    const uint64_t t = x * y + 1;
    return (t + (t >> 8)) >> 8;
}

uint64_t FormulaMul16(uint64_t x, uint64_t y)
{
    const uint64_t t = x * y + 1;
    return (t + (t >> 16)) >> 16;
}

// The large path of a 16-bit tile at the tile origin, step by step as its formula goes: the fade ring, the
// texture at (i, j) (the texture as big as the tile), the lerp onto the old pixel.
uint16_t LargeDabFormula16(const TDabParams16& p, const TDabTile& d, int i, int j, uint16_t old)
{
    const int64_t cx = int64_t(std::floor(d.x)), cy = int64_t(std::floor(d.y)), r = int64_t(d.radius);
    const int64_t rsq = r * r, d2 = (i - cx) * (i - cx) + (j - cy) * (j - cy);
    // The band is the difference of two squared radii, 2r - 1, widened by the edge width. Radius
    // 90 with edge width 1 gives 179 x 2 = 358; at distance 89 the remainder is 179, so 65535
    // fades to 32767.
    int64_t band = rsq - (r - 1) * (r - 1);
    if (p.antialias)
        band *= int64_t(p.edgeWidth) + 1;
    if (d2 >= rsq)
        return old;
    uint64_t v = p.opacity;
    if (p.antialias && rsq - d2 < band)
        v = v * uint64_t(rsq - d2) / uint64_t(band);
    const uint64_t t = d.texture->PixelAtUnchecked(i, j)[0], s = uint64_t(d.textureStrength);
    if (d.textureMode == 0) {
        // Mode 0 mixes the plain and the textured value by strength. The rounding keeps even a
        // full texel just short of full: v = 65535, t = 255, s = 200 gives 65533, so such a pixel
        // goes through the lerp below.
        const uint64_t u = (255 - s) * v + s * FormulaMul8(v, t) + 1;
        v = (u + (u >> 8)) >> 8;
    } else if (d.textureMode == 1) {
        uint64_t k = 255 - t;
        if (s < 255)
            k = FormulaMul8(s, k);
        // Multiplying by 257 widens 0..255 to 0..65535. With t = 55 and s = 200, k is 156 x 257 =
        // 40092, leaving 25443 of a full v. The comparison comes first because the unsigned
        // subtraction would wrap.
        k *= 257;
        v = k >= v ? 0 : v - k;
    } else if (d.textureMode == 2) {
        v = FormulaMul8(v, t);
        if (s < 255)
            v = FormulaMul8(s, v);
    }
    if (v == 65535)
        return uint16_t(p.colour);
    const uint64_t w = (65535 - v) * old + uint64_t(p.colour) * v + 1;
    return uint16_t((w + (w >> 16)) >> 16);
}

}  // namespace

// Large 16-bit dabs through a texture give the formula's value at every pixel: each texture mode at several
// strengths, on a tile whose texture holds every texel value (full ones included) and whose rim fades.
TEST(DabTile, LargeTexturedDabsFollowTheFormula)
{
    // Every third row is full; in the others the odd factor 7 gives 128 different texels across a
    // row.
    CImage8 texture(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            texture.SetPixel(x, y, uint8_t(y % 3 == 0 ? 255 : (x * 7 + y * 13) & 0xFF));
    TDabParams16 p;
    p.colour = 65535;
    p.opacity = 65535;
    p.antialias = 1;
    p.edgeWidth = 1;
    struct Case {
        int mode, strength;
        uint16_t colour, opacity, old;
    };
    const Case cases[] = {
        {0, 200, 65535, 65535, 0},  // radius 90, edge width 1: the case the texture's full texels broke
        {0, 255, 65535, 65535, 0},  {0, 128, 40000, 50000, 1234}, {0, 0, 65535, 65535, 0},
        {1, 200, 65535, 65535, 0},  {1, 255, 40000, 50000, 1234}, {2, 200, 65535, 65535, 0},
        {2, 255, 40000, 50000, 1234}, {2, 128, 65535, 65535, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " strength " << c.strength << " opacity "
                                        << c.opacity);
        p.colour = c.colour;
        p.opacity = c.opacity;
        // The centre floors to (100, 40). The dab runs off the top and right, while its fading rim
        // and some untouched pixels remain on the left.
        TDabTile d = Dab(100.3, 40.7, 90.0);
        d.texture = &texture;
        d.textureMode = c.mode;
        d.textureStrength = c.strength;
        CImage16 tile(128, 128);
        tile.Fill(c.old);
        DrawDabTile16(p, tile, d);
        int wrong = 0, faded = 0;
        for (int j = 0; j < 128; ++j)
            for (int i = 0; i < 128; ++i) {
                const uint16_t want = LargeDabFormula16(p, d, i, j, c.old);
                // Counts pixels whose expected value is neither the old one nor the full colour,
                // so a match over flat areas alone can't pass.
                faded += want != c.old && want != c.colour;
                // The counter advances only on a mismatch, because && stops early. All mismatches
                // are counted but just the first three are printed.
                if (At(tile, i, j) != want && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << i << "," << j << ": " << At(tile, i, j) << ", the formula "
                                  << want;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(faded, 1000);
    }
}
