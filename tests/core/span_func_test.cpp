#include <gtest/gtest.h>

#include "core/span/span_func.h"

namespace {

// Adds the source to the destination, to see what the wrappers hand on.
void AddSpan(const TBlendContext32*, uint32_t* dst, const uint32_t* src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] += src[i];
}

}  // namespace

TEST(SpanFunc, WrappersAdvanceAndRefuseNullRows)
{
    const TBlendContext32 ctx = InitBlendParams32(0);
    uint32_t src[4] = {1, 2, 3, 4};
    uint32_t dst[4] = {10, 20, 30, 40};
    // Starts at source 1 and destination 2: 30 + 2 = 32 and 40 + 3 = 43, with the first two pixels
    // untouched.
    CallSpan32To32(&ctx, AddSpan, src, 1, dst, 2, 2);
    EXPECT_EQ(dst[0], 10u);
    EXPECT_EQ(dst[1], 20u);
    EXPECT_EQ(dst[2], 32u);
    EXPECT_EQ(dst[3], 43u);
    // AddSpan would dereference the null row, so the wrapper must return before it calls the span.
    CallSpan32To32(&ctx, AddSpan, nullptr, 0, dst, 0, 4);
    CallSpan32To32(&ctx, AddSpan, src, 0, nullptr, 0, 4);
    EXPECT_EQ(dst[0], 10u);

    const uint32_t before = dst[0];
    // The pixel goes in by value and the sum comes back, so dst[0] stays 10.
    const uint32_t once = SpanPixel<uint32_t, uint32_t>(&ctx, AddSpan, before, 5u);
    EXPECT_EQ(once, before + 5);
    EXPECT_EQ(dst[0], before);
}

TEST(SpanFunc, TextureModulation)
{
    koru::CImage8 tex(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            *tex.PixelAddress(x, y) = uint8_t(x * 85);  // 0, 85, 170, 255 across
    TBlendContext32 ctx = InitBlendParams32(27);
    EXPECT_EQ(ModulateByTexture(&ctx, 0, 200), 200u);  // no texture
    ctx.texture = &tex;
    ctx.curX = 4;  // wraps to column 0
    ctx.textureMode = 1;
    ctx.textureStrength = 255;
    EXPECT_EQ(ModulateByTexture(&ctx, 0, 200), 0u);    // texel 0 removes everything
    EXPECT_EQ(ModulateByTexture(&ctx, 3, 200), 200u);  // texel 255 keeps it
    EXPECT_EQ(ModulateByTexture(&ctx, -1, 200), 200u);  // column -1 wraps to 3
    ctx.textureStrength = 128;  // k = R8(128 x 255) = 128
    // Mode 1 takes away up to k where the texel is 0: 200 - 128 = 72.
    EXPECT_EQ(ModulateByTexture(&ctx, 0, 200), 72u);
    ctx.textureMode = 2;
    ctx.textureStrength = 255;
    EXPECT_EQ(ModulateByTexture(&ctx, 1, 200), R8(85 * 200));
    ctx.textureMode = 0;
    ctx.textureStrength = 0;
    EXPECT_EQ(ModulateByTexture(&ctx, 1, 200), 200u);
    ctx.textureMode = 9;
    EXPECT_EQ(ModulateByTexture(&ctx, 0, 17), 17u);

    koru::CImage8 odd(3, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            *odd.PixelAddress(x, y) = uint8_t(y * 3 + x);
    uint8_t v = 0;
    odd.GetPixelWrap(&v, -1, -1);
    // Column -1 wraps to 2 and row -1 to 4, so the texel is 4 x 3 + 2 = 14.
    EXPECT_EQ(v, 14);
    odd.GetPixelWrap(&v, 7, 11);
    EXPECT_EQ(v, 1 * 3 + 1);
}

TEST(SpanFunc, FalloffModulation)
{
    const uint64_t table[4] = {255, 128, 64, 0};
    TFalloff f;
    f.centreX = 10;
    f.centreY = 10;
    f.divisor = 4;
    f.bound = 4;
    f.table = table;
    TBlendContext32 ctx = InitBlendParams32(27);
    ctx.falloff = &f;
    ctx.curX = 10;
    ctx.curY = 10;
    EXPECT_EQ(ModulateByFalloff(&ctx, 0, 200), 200u);        // centre: weight 255
    EXPECT_EQ(ModulateByFalloff(&ctx, 1, 200), R8(128 * 200));  // d = 1
    // The distance is squared: an offset of 2 gives 4, which already counts as outside.
    EXPECT_EQ(ModulateByFalloff(&ctx, 2, 200), 0u);          // d = 4 = bound
    // 99990 squared is 9998000100, more than 32 bits hold, and must still land beyond the bound.
    ctx.curY = 100000;                                         // far away, no wrap
    EXPECT_EQ(ModulateByFalloff(&ctx, 0, 200), 0u);
}
