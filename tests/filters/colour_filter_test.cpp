#include <gtest/gtest.h>

#include <vector>

#include "colour_fixture.h"
#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"
#include "filters/colour_filter.h"
#include "filters/tone.h"

using colour_fixture::AllocatedTiles;
using colour_fixture::FillRandom;
using colour_fixture::MaskArea;
using colour_fixture::Pixels;
using colour_fixture::WholeArea;
using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

TEST(ColourTableFrame, UniformColourTilesAreCreatedAndMapped)
{
    CImageTile32 image;
    ASSERT_TRUE(image.Resize(300, 200));
    image.FillUniform(0xFF102030u);
    Negative32(WholeArea(300, 200), image);
    EXPECT_EQ(AllocatedTiles(image), image.TileCount());
    uint32_t p = 0;
    image.GetPixel(&p, 299, 199);
    EXPECT_EQ(p, 0xFFEFDFCFu);
}

TEST(ColourTableFrame, AlphaUnderASelection)
{
    // Without a selection every pixel is mapped, transparent ones too; under full coverage the mapped
    // colour goes in alpha-locked: transparent pixels keep theirs, half-transparent ones move half-way.
    CImageTile8 full;
    ASSERT_TRUE(full.Resize(64, 64));
    full.FillUniform(255);
    struct Case {
        uint32_t pixel;
        bool selected;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x00102030u, false, 0x00EFDFCFu},
        {0x80000000u, false, 0x80FFFFFFu},
        {0x00102030u, true, 0x00102030u},
        {0x80000000u, true, 0x80808080u},
        {0xFF102030u, true, 0xFFEFDFCFu},
    };
    for (const Case& c : cases) {
        CImageTile32 image;
        ASSERT_TRUE(image.Resize(64, 64));
        image.SetPixel(7, 9, c.pixel);
        Negative32(c.selected ? MaskArea(64, 64, full) : WholeArea(64, 64), image);
        uint32_t p = 0;
        image.GetPixel(&p, 7, 9);
        EXPECT_EQ(p, c.expected) << std::hex << c.pixel << " selected " << c.selected;
    }
}

TEST(ColourTableFrame, MaskTileMixIsTheAlphaLockedBlend)
{
    // Random pixels under random coverage, against the single-pixel alpha-locked blends.
    uint32_t seed = 99;
    koru::CImage8 maskTile(128, 128);
    koru::CImage32 tile32(128, 128);
    koru::CImage64 tile64(128, 128);
    uint8_t neg8[256];
    MakeNegativeLut8(neg8);
    std::vector<uint16_t> neg16(65536);
    MakeNegativeLut16(neg16.data());
    std::vector<uint32_t> want32(128 * 128);
    std::vector<uint64_t> want64(128 * 128);
    for (int i = 0; i < 128 * 128; ++i) {
        const uint32_t r = colour_fixture::NextRandom(seed), q = colour_fixture::NextRandom(seed);
        const uint8_t m = (i % 5 == 0) ? 255 : (i % 7 == 0) ? 0 : uint8_t(r);
        uint32_t p = q | (i % 3 == 0 ? 0xFF000000u : uint32_t(r >> 8) << 24);
        const uint64_t p64 = uint64_t(q) << 32 | r | (uint64_t(i % 3 == 0 ? 0xFFFF : r >> 4 & 0xFFFF) << 48);
        maskTile.Data()[i] = m;
        tile32.Data()[i] = p;
        tile64.Data()[i] = p64;
        const uint32_t mapped = p ^ 0x00FFFFFFu;
        BlendPixelAlphaLocked32(&p, &mapped, m);
        want32[size_t(i)] = p;
        uint64_t w = p64;
        const uint64_t mapped64 = p64 ^ 0x0000FFFFFFFFFFFFull;
        BlendPixelAlphaLocked64(&w, &mapped64, uint16_t(m * 257));
        want64[size_t(i)] = w;
    }
    ApplyLutsMaskTile(tile32, &maskTile, 0, neg8, neg8, neg8);
    ApplyLutsMaskTile(tile64, &maskTile, 0, neg16.data(), neg16.data(), neg16.data());
    for (int i = 0; i < 128 * 128; ++i) {
        ASSERT_EQ(tile32.Data()[i], want32[size_t(i)]) << i;
        ASSERT_EQ(tile64.Data()[i], want64[size_t(i)]) << i;
    }
}

TEST(ColourTableFrame, AlignedMaskTilesMatchPerPixelCoverage)
{
    // Mask b is mask a moved one pixel right, at offset 129 instead of 128: every image pixel has the
    // same coverage, read tile by tile in one case and pixel by pixel in the other.
    uint32_t seed = 7;
    CImageTile8 a, b;
    ASSERT_TRUE(a.Resize(428, 300));
    ASSERT_TRUE(b.Resize(429, 300));
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 428; ++x) {
            const uint32_t r = colour_fixture::NextRandom(seed);
            const uint8_t m = (r & 3) == 0 ? 0 : (r & 3) == 1 ? 255 : uint8_t(r >> 8);
            // A band of uniform tiles as rectangle selections leave them.
            const uint8_t v = x >= 256 && y < 128 ? 200 : m;
            a.SetPixel(x, y, v);
            b.SetPixel(x + 1, y, v);
        }
    a.CompactAllTiles();
    b.CompactAllTiles();
    TLevelParams red, green, blue;
    red.gamma = 2.0;
    green.inputLow = 0.2;
    blue.outputHigh = 0.5;

    CImageTile32 i32a, i32b;
    FillRandom(i32a, 300, 300, 11, false);
    FillRandom(i32b, 300, 300, 11, false);
    Levels32(MaskArea(300, 300, a, 128, 0), i32a, red, green, blue);
    Levels32(MaskArea(300, 300, b, 129, 0), i32b, red, green, blue);
    EXPECT_EQ(Pixels(i32a), Pixels(i32b));

    CImageTile64 i64a, i64b;
    FillRandom(i64a, 300, 300, 12, false);
    FillRandom(i64b, 300, 300, 12, false);
    Levels64(MaskArea(300, 300, a, 128, 0), i64a, red, green, blue);
    Levels64(MaskArea(300, 300, b, 129, 0), i64b, red, green, blue);
    EXPECT_EQ(Pixels(i64a), Pixels(i64b));

    CImageTile16 i16a, i16b;
    FillRandom(i16a, 300, 300, 13, false);
    FillRandom(i16b, 300, 300, 13, false);
    Levels16(MaskArea(300, 300, a, 128, 0), i16a, green);
    Levels16(MaskArea(300, 300, b, 129, 0), i16b, green);
    EXPECT_EQ(Pixels(i16a), Pixels(i16b));
}

TEST(ColourTableFrame, OneChannelImagesAreMixedAndCompacted)
{
    // An unallocated layer mask under the negative becomes uniform 65535 without a tile.
    CImageTile16 mask16;
    ASSERT_TRUE(mask16.Resize(300, 300));
    Negative16(WholeArea(300, 300), mask16);
    EXPECT_EQ(AllocatedTiles(mask16), 0);
    uint16_t v = 0;
    mask16.GetPixel(&v, 299, 299);
    EXPECT_EQ(v, 65535);

    // Under coverage 128 the 16-bit mix is the exact rounded one: a full value that maps to itself stays
    // full, and 0 under the negative lands on the rounded middle.
    CImageTile8 half;
    ASSERT_TRUE(half.Resize(300, 300));
    half.FillRect(0, 0, 300, 300, 128);
    half.SetPixel(0, 0, 0);
    CImageTile16 values;
    ASSERT_TRUE(values.Resize(300, 300));
    values.FillUniform(65535);
    values.SetPixel(1, 0, 0);
    Levels16(MaskArea(300, 300, half), values, TLevelParams());
    values.GetPixel(&v, 5, 5);
    EXPECT_EQ(v, 65535);
    Negative16(MaskArea(300, 300, half), values);
    values.GetPixel(&v, 1, 0);
    EXPECT_EQ(v, MixCoverage16(0, 65535, 128));
    values.GetPixel(&v, 0, 0);
    EXPECT_EQ(v, 65535) << "coverage 0 keeps the value";

    // 8 bits: the truncating mix, and uniform tiles under one coverage stay uniform.
    CImageTile8 grey;
    ASSERT_TRUE(grey.Resize(300, 300));
    grey.FillUniform(100);
    CImageTile8 sel;
    ASSERT_TRUE(sel.Resize(300, 300));
    sel.FillUniform(100);
    Negative8(MaskArea(300, 300, sel), grey);
    EXPECT_EQ(AllocatedTiles(grey), 0);
    uint8_t g = 0;
    grey.GetPixel(&g, 150, 150);
    EXPECT_EQ(g, (155 * 100 + 100 * 155) / 255);
}

TEST(ColourTableFrame, OnlyPixelsInsideTheBoundsChange)
{
    CImageTile32 image;
    FillRandom(image, 300, 300, 3, true);
    const auto before = Pixels(image);
    TFilterArea area = WholeArea(300, 300);
    area.bounds = TRect(10, 20, 150, 40);
    Negative32(area, image);
    const auto after = Pixels(image);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            const size_t i = size_t(y) * 300 + size_t(x);
            const bool inside = area.bounds.Contains(x, y);
            ASSERT_EQ(after[i], inside ? (before[i] ^ 0x00FFFFFFu) : before[i]) << x << "," << y;
        }
    // Empty bounds change nothing.
    area.bounds = TRect();
    Negative32(area, image);
    EXPECT_EQ(Pixels(image), after);
}

TEST(ColourTableFrame, PixelsBeyondTheMaskAreUnselected)
{
    // The mask covers image columns 0..99 only; with any offsets, pixels mapped beyond it stay.
    for (int offset : {0, 128, 5}) {
        CImageTile8 mask;
        ASSERT_TRUE(mask.Resize(100 + offset, 300));
        mask.FillUniform(255);
        CImageTile32 image;
        FillRandom(image, 300, 300, 4, true);
        const auto before = Pixels(image);
        Negative32(MaskArea(300, 300, mask, offset, 0), image);
        const auto after = Pixels(image);
        for (int x : {0, 99, 100, 127, 128, 299})
            EXPECT_EQ(after[size_t(x)], x < 100 ? (before[size_t(x)] ^ 0x00FFFFFFu) : before[size_t(x)])
                << "offset " << offset << " x " << x;
    }
}
