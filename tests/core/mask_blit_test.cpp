/*
 * Checks rectangle blits between 8-bit tiled masks against a plain per-pixel model. The first test
 * reads both masks out into flat arrays, applies the expected formula to the pixels that lie
 * inside both images, then runs the blit and compares the whole destination, so stray writes show
 * too. The second covers areas clipped to nothing, sources without tiles and a mask blitted onto
 * itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_image.h"
#include "tests/core/tile_pixels.h"

using namespace koru;

namespace {

// x y / 255 rounded as the masks round it.
uint32_t MaskR8(uint32_t x, uint32_t y)
{
    // The added 1 keeps 255 neutral: 170 and 255 give t = 43351, then (169 + 43351) >> 8 = 170.
    // Without it 255 by 255 would come out as 254. Fractions are dropped, so 1 by 254 gives 0.
    const uint32_t t = x * y + 1;
    return ((t >> 8) + t) >> 8;
}

std::vector<uint8_t> Pixels(const CImageTile8& m) { return TilePixels8(m); }

// Random values over part of the image, a uniform tile and empty tiles.
void Fill(CImageTile8& m, int w, int h, uint32_t seed, int uniformCol)
{
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(m.Resize(w, h));
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (y >= 100 && x >= 50 && rng() % 2)
                m.SetPixel(x, y, uint8_t(rng()));
    // Set last, so that it replaces the random values already written to this tile.
    m.SetTileValue(uniformCol, 0, 170);
}

TEST(MaskBlit, OpsOfTheMaskAlgebraOverAClippedRectangle)
{
    struct Case {
        int op;
        int opacity;
        std::function<uint8_t(uint32_t d, uint32_t s, uint32_t o)> f;
    };
    // The normal op moves d towards 255 and can't pass it: d = 100 and s = 128 give 100 + 77 =
    // 177. The subtractions compare first because the unsigned difference would wrap below 0.
    const Case cases[] = {
        {kOpOr, 255, [](uint32_t d, uint32_t s, uint32_t) { return uint8_t(d | s); }},
        {kOpNormalLocked, 255, [](uint32_t d, uint32_t s, uint32_t) { return uint8_t(d + MaskR8(255 - d, s)); }},
        {kOpAddLocked, 128, [](uint32_t d, uint32_t s, uint32_t o) { return uint8_t(std::min(255u, d + MaskR8(s, o))); }},
        {kOpSubLocked, 255, [](uint32_t d, uint32_t s, uint32_t o) { return uint8_t(d > MaskR8(s, o) ? d - MaskR8(s, o) : 0); }},
        {kOpSubLocked, 128, [](uint32_t d, uint32_t s, uint32_t o) { return uint8_t(d > MaskR8(s, o) ? d - MaskR8(s, o) : 0); }},
        {kOpMulLocked, 255, [](uint32_t d, uint32_t s, uint32_t) { return uint8_t(MaskR8(d, s)); }},
    };
    struct Area {
        int srcX, srcY, w, h, dstX, dstY;
    };
    // In the second area the source starts 10 rows above its image and the destination 5 columns
    // left of its own, so source pixel (25, 0) is the first to land, at (0, 50).
    const Area areas[] = {
        {0, 0, 300, 200, 0, 0},
        {20, -10, 250, 300, -5, 40},   // sticks out of both images
        {130, 120, 100, 60, 200, 190},  // across tile edges, cut by the destination
    };
    CImageTile8 src;
    Fill(src, 300, 200, 1, 1);
    for (const Case& c : cases)
        for (const Area& a : areas) {
            CImageTile8 dst;
            Fill(dst, 260, 250, 2, 0);
            const std::vector<uint8_t> before = Pixels(dst), s = Pixels(src);
            std::vector<uint8_t> want = before;
            for (int j = 0; j < a.h; ++j)
                for (int i = 0; i < a.w; ++i) {
                    const int sx = a.srcX + i, sy = a.srcY + j, dx = a.dstX + i, dy = a.dstY + j;
                    if (sx < 0 || sy < 0 || sx >= 300 || sy >= 200 || dx < 0 || dy < 0 || dx >= 260 || dy >= 250)
                        continue;
                    // The model visits a destination pixel once per blit, so d still holds its
                    // value from before.
                    uint8_t& d = want[size_t(dy) * 260 + dx];
                    d = c.f(d, s[size_t(sy) * 300 + sx], uint32_t(c.opacity));
                }
            TBlendContext8 ctx = InitBlendParams8(c.op);
            ctx.opacity = uint8_t(c.opacity);
            EXPECT_TRUE(dst.BltRectNoMask(&ctx, a.dstX, a.dstY, src, a.srcX, a.srcY, a.w, a.h));
            ASSERT_EQ(Pixels(dst), want) << "op " << c.op << " opacity " << c.opacity << " from " << a.srcX << ","
                                         << a.srcY;
        }
}

TEST(MaskBlit, EmptyAreasAndEmptySources)
{
    CImageTile8 src, dst;
    Fill(src, 300, 200, 3, 1);
    Fill(dst, 260, 250, 4, 0);
    const auto before = Pixels(dst);
    TBlendContext8 orCtx = InitBlendParams8(kOpOr);
    // Nothing left after clipping: false, nothing changes.
    EXPECT_FALSE(dst.BltRectNoMask(&orCtx, 0, 0, src, 300, 0, 50, 50));
    // Columns -60..-11 all lie left of the image.
    EXPECT_FALSE(dst.BltRectNoMask(&orCtx, -60, 0, src, 0, 0, 50, 50));
    EXPECT_FALSE(dst.BltRectNoMask(&orCtx, 0, 250, src, 0, 0, 50, 50));
    EXPECT_FALSE(dst.BltRectNoMask(&orCtx, 0, 0, src, 0, 0, 0, 50));
    EXPECT_EQ(Pixels(dst), before);

    // OR of an empty source creates no tile; a multiply by it clears the rectangle.
    CImageTile8 empty, target;
    ASSERT_TRUE(empty.Resize(300, 200));
    ASSERT_TRUE(target.Resize(300, 200));
    EXPECT_TRUE(target.BltRectNoMask(&orCtx, 0, 0, empty, 0, 0, 300, 200));
    EXPECT_FALSE(target.HasTiles());
    TBlendContext8 mul = InitBlendParams8(kOpMulLocked);
    // Multiplying by a missing tile has to write zeros. Skipping it, as OR may, would leave 170 in
    // rows 110..127, which lie in the uniform tile.
    EXPECT_TRUE(dst.BltRectNoMask(&mul, 10, 110, empty, 0, 0, 100, 30));
    for (int y = 110; y < 140; ++y)
        for (int x = 10; x < 110; ++x) {
            uint8_t v;
            dst.GetPixel(&v, x, y);
            ASSERT_EQ(v, 0) << x << "," << y;
        }

    // A mask minus itself is empty.
    TBlendContext8 minus = InitBlendParams8(kOpSubLocked);
    // Source and destination are the same pixels here. The result is empty only at full opacity,
    // which InitBlendParams8 has to supply: at 128, a value of 170 would keep 85.
    EXPECT_TRUE(src.BltRectNoMask(&minus, 0, 0, src, 0, 0, 300, 200));
    EXPECT_TRUE(src.GetContentRect().IsEmpty());
}

}  // namespace
