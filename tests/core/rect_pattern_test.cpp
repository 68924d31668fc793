// Checkerboards, flattening onto a checkerboard or a colour, and the vertical gradient.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "core/image/image.h"

using namespace koru;

namespace {

constexpr uint32_t kA = 0xFFFFFFFFu;
constexpr uint32_t kB = 0xFFC0C0C0u;

int64_t Mod(int64_t a, int64_t n)
{
    const int64_t r = a % n;
    return r < 0 ? r + n : r;
}

// colourA where the row and column halves of the cell agree.
uint32_t CheckerAt(int px, int py, int n, int offsetX, int offsetY)
{
    const int64_t half = n / 2;
    const bool rowBit = Mod(py - Mod(offsetY, n), n) < half;
    const bool colBit = Mod(px - Mod(offsetX, n), n) < half;
    return rowBit == colBit ? kA : kB;
}

TEST(RectPattern, CheckerboardCells)
{
    CImage32 img(16, 16);
    ASSERT_TRUE(img.FillCheckerboard(kA, kB, 8));
    EXPECT_EQ(*img.PixelAt(0, 0), kA);
    EXPECT_EQ(*img.PixelAt(3, 3), kA);
    EXPECT_EQ(*img.PixelAt(4, 0), kB);
    EXPECT_EQ(*img.PixelAt(0, 4), kB);
    EXPECT_EQ(*img.PixelAt(4, 4), kA);
    ASSERT_TRUE(img.FillCheckerboardOffset(kA, kB, 8, 4, 0));
    EXPECT_EQ(*img.PixelAt(0, 0), kB);

    struct Case {
        int n, offsetX, offsetY;
    };
    // Powers of two, a cell that is not one, and offsets of every sign and size.
    const Case cases[] = {{8, 0, 0},  {8, -4, 0},  {8, -3, 5},   {2, 1, 1},
                          {1, 0, 0},  {16, 7, -9}, {6, 2, -1},   {8, INT_MIN, INT_MAX},
                          {INT_MAX, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cell " << c.n << " offset " << c.offsetX << "," << c.offsetY);
        img.Fill(0);
        ASSERT_TRUE(img.FillCheckerboardOffset(kA, kB, c.n, c.offsetX, c.offsetY));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(*img.PixelAt(x, y), CheckerAt(x, y, c.n, c.offsetX, c.offsetY)) << x << "," << y;
    }
}

TEST(RectPattern, CheckerboardRectKeepsImagePositions)
{
    CImage32 img(12, 10);
    img.Fill(0);
    ASSERT_TRUE(img.FillCheckerboardRect(3, 2, 20, 5, kA, kB, 8, 1, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool in = x >= 3 && y >= 2 && y < 7;
            EXPECT_EQ(*img.PixelAt(x, y), in ? CheckerAt(x, y, 8, 1, 0) : 0u) << x << "," << y;
        }
    EXPECT_FALSE(img.FillCheckerboardRect(12, 0, 5, 5, kA, kB, 8, 0, 0));
    EXPECT_FALSE(img.FillCheckerboardRect(0, 0, -5, 5, kA, kB, 8, 0, 0));
    // A cell size below 1 has no pattern: refused, nothing drawn.
    img.Fill(0);
    EXPECT_FALSE(img.FillCheckerboard(kA, kB, 0));
    EXPECT_FALSE(img.FillCheckerboard(kA, kB, -8));
    EXPECT_TRUE(img.IsAll(0));
}

TEST(RectPattern, FlattenOnColor)
{
    CImage32 img(4, 1);
    *img.PixelAt(0, 0) = 0x00123456u;
    *img.PixelAt(1, 0) = 0x80000000u;
    *img.PixelAt(2, 0) = 0xFF102030u;
    *img.PixelAt(3, 0) = 0x01FFFFFFu;
    ASSERT_TRUE(img.FlattenOnColor(0xFFFFFFFFu));
    EXPECT_EQ(*img.PixelAt(0, 0), 0xFFFFFFFFu);
    // R8(255 x 127) = 127, opaque.
    EXPECT_EQ(*img.PixelAt(1, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(*img.PixelAt(2, 0), 0xFF102030u);
    EXPECT_EQ(*img.PixelAt(3, 0), 0xFFFFFFFFu);

    // A translucent backdrop: transparent pixels take it whole, the others become opaque.
    *img.PixelAt(0, 0) = 0;
    *img.PixelAt(1, 0) = 0x80000000u;
    ASSERT_TRUE(img.FlattenOnColorRect(-3, -3, 5, 4, 0x40FF0000u));
    EXPECT_EQ(*img.PixelAt(0, 0), 0x40FF0000u);
    EXPECT_EQ(*img.PixelAt(1, 0), 0xFF7F0000u);
    EXPECT_FALSE(img.FlattenOnColorRect(4, 0, 1, 1, 0xFF000000u));
    EXPECT_FALSE(img.FlattenOnColorRect(0, 0, 0, 1, 0xFF000000u));
}

TEST(RectPattern, FlattenOnCheckerboard)
{
    CImage32 img(8, 8);
    img.Fill(0);
    *img.PixelAt(1, 1) = 0xFFFF0000u;
    *img.PixelAt(5, 0) = 0x80000000u;
    ASSERT_TRUE(img.FlattenOnCheckerboard(kA, kB, 8));
    EXPECT_EQ(*img.PixelAt(0, 0), kA);
    EXPECT_EQ(*img.PixelAt(4, 0), kB);
    EXPECT_EQ(*img.PixelAt(4, 4), kA);
    EXPECT_EQ(*img.PixelAt(1, 1), 0xFFFF0000u);
    // Black at alpha 128 over 0xC0: R8(192 x 127) = 95.
    EXPECT_EQ(*img.PixelAt(5, 0), 0xFF5F5F5Fu);

    img.Fill(0);
    ASSERT_TRUE(img.FlattenOnCheckerboardOffset(kA, kB, 8, 4, 0));
    EXPECT_EQ(*img.PixelAt(0, 0), kB);
    img.Fill(0);
    ASSERT_TRUE(img.FlattenOnCheckerboardRect(2, 2, 2, 2, kA, kB, 8, 0, 0));
    EXPECT_EQ(*img.PixelAt(2, 2), kA);
    EXPECT_EQ(*img.PixelAt(1, 2), 0u);
    EXPECT_EQ(*img.PixelAt(4, 3), 0u);
}

TEST(RectPattern, VerticalGradient)
{
    // Row i mixes in the bottom colour at trunc(i x 255 / height): 0, 63, 127, 191.
    CImage32 img(3, 4);
    img.FillVerticalGradient(0xFF000000u, 0xFFFFFFFFu);
    const uint32_t grey[4] = {0, 63, 127, 191};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(*img.PixelAt(x, y), 0xFF000000u | grey[y] * 0x010101u) << x << "," << y;

    // The mix is alpha-locked: the top colour's alpha stays.
    img.FillVerticalGradient(0x40000000u, 0xFFFFFFFFu);
    EXPECT_EQ(*img.PixelAt(0, 3), 0x40BFBFBFu);

    CImage32 one(5, 1);
    one.FillVerticalGradient(0xFF123456u, 0xFFFFFFFFu);
    EXPECT_TRUE(one.IsAll(0xFF123456u));
    CImage32 none(0, 0);
    none.FillVerticalGradient(0xFF123456u, 0xFFFFFFFFu);
    EXPECT_EQ(none.Height(), 0);
}

}  // namespace

// The brush previews' names: every pixel below full alpha goes over the checker colour of its position
// (colourB where the row and column halves differ), mixed by its alpha with the rounded product.
TEST(RectPattern, DrawCheckerUnderAndFlattenOntoColor)
{
    const uint32_t a = 0xFFFFFFFFu, b = 0xFF808080u;
    CImage32 img(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img.SetPixel(x, y, (x + y) % 3 == 0 ? 0u : ((x + y) % 3 == 1 ? 0x80FF2000u : 0xFF102030u));
    CImage32 flat = img;
    ASSERT_TRUE(img.DrawCheckerUnder(0, 0, 8, 8, a, b, 4, -3, 1));
    ASSERT_TRUE(flat.FlattenOntoColor(0xFF336699u));
    auto mix = [](uint32_t c, uint32_t k, uint32_t al) {
        const uint32_t t = c * al + k * (255 - al) + 1;
        return ((t >> 8) + t) >> 8;
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint32_t src = (x + y) % 3 == 0 ? 0u : ((x + y) % 3 == 1 ? 0x80FF2000u : 0xFF102030u);
            const int ox = 1, oy = 1;  // -3 and 1 folded into 0..3
            const bool rowHalf = ((y - oy) & 3) < 2, colHalf = ((x - ox) & 3) < 2;
            for (const auto& [under, image] : {std::pair<uint32_t, const CImage32*>{rowHalf != colHalf ? b : a, &img},
                                               std::pair<uint32_t, const CImage32*>{0xFF336699u, &flat}}) {
                uint32_t want = src;
                const uint32_t al = src >> 24;
                if (al == 0)
                    want = under;
                else if (al < 255)
                    want = 0xFF000000u | mix((src >> 16) & 255, (under >> 16) & 255, al) << 16 |
                           mix((src >> 8) & 255, (under >> 8) & 255, al) << 8 | mix(src & 255, under & 255, al);
                uint32_t got = 0;
                image->GetPixel(&got, x, y);
                ASSERT_EQ(got, want) << x << "," << y;
            }
        }
}
