#include <gtest/gtest.h>

#include <cstdint>

#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"

using namespace koru;

namespace {

constexpr int kMaskedSide = 257;  // 3 x 3 tiles, the last ones one pixel wide

// Coverage only in tile row 1 (rows 128..255): a ramp on row 130 and a dot on row 255.
void BuildMaskedCoverage(CImageTile8& cover)
{
    ASSERT_TRUE(cover.Resize(kMaskedSide, kMaskedSide));
    for (int x = 0; x < kMaskedSide; ++x)
        cover.SetPixel(x, 130, uint8_t(x));
    cover.SetPixel(256, 255, 255);
}

template <class TTiled>
bool AnyTileInRow(const TTiled& img, int row)
{
    for (int col = 0; col < img.TilesX(); ++col)
        if (img.GetTile(col, row))
            return true;
    return false;
}

}  // namespace

// Skipping ops leave the rows without coverage alone (their tiles stay unallocated and the dirty rectangle
// spans the covered tile row only); ops 0, 51, 53 and 57 visit every row of the area.
TEST(MaskedPaint, RowsSkippedOrVisitedByOpClass)
{
    CImageTile8 cover;
    BuildMaskedCoverage(cover);
    struct Case {
        int bits;
        int op;
        bool visitsAll;
    };
    const Case cases[] = {
        {32, kOpNormal, false}, {32, kOpNormalLocked, false}, {32, kOpErase, false},
        {32, kOpCopy, true},    {32, kOpEraseOutside, true},  {64, kOpNormal, false},
        {64, kOpEraseProportionalOutside, true},              {16, kOpNormalLocked, false},
        {16, kOpSubtractOutside, true},                       {1, kOpOr, false},
        {1, kOpSubtractOutside, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << "-bit op " << c.op);
        TRect dirty;
        bool row0 = false, row2 = false, ok = false;
        const auto run = [&](auto& dst, auto ctx, auto paint, auto uniform) {
            ASSERT_TRUE(dst.Resize(kMaskedSide, kMaskedSide));
            dst.FillUniform(uniform);
            ctx.Init(c.op);
            ok = paint(&ctx, dst, 0, 0, cover, 0, 0, kMaskedSide, kMaskedSide, nullptr);
            dirty = ctx.dirty;
            row0 = AnyTileInRow(dst, 0);
            row2 = AnyTileInRow(dst, 2);
        };
        CImageTile32 d32;
        CImageTile64 d64;
        CImageTile16 d16;
        CImageTile1 d1;
        switch (c.bits) {
        case 32: run(d32, TBlendContext32(), PaintMasked32, uint32_t(0xFF112233u)); break;
        case 64: run(d64, TBlendContext64(), PaintMasked64, ~uint64_t(0)); break;
        case 16: run(d16, TBlendContext16(), PaintMasked16, uint16_t(0x8000)); break;
        default: run(d1, TBlendContextBits(), PaintMasked1, uint8_t(1)); break;
        }
        EXPECT_TRUE(ok);
        // x from dstX to dstX + w + 1; y over the rows visited.
        EXPECT_EQ(dirty, c.visitsAll ? TRect(0, 0, kMaskedSide + 2, kMaskedSide) : TRect(0, 128, kMaskedSide + 2, 128));
        EXPECT_EQ(row0 || row2, c.visitsAll);
    }
}

TEST(MaskedPaint, ClipsBothImagesAndKeepsTheNoBufferContract)
{
    CImageTile8 cover;
    BuildMaskedCoverage(cover);
    CImageTile32 dst;
    ASSERT_TRUE(dst.Resize(200, 140));
    // Hanging over the left and top edges: the source moves with the destination point.
    TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    ctx.colour = 0xFF0000FFu;
    EXPECT_TRUE(PaintMasked32(&ctx, dst, -10, -2, cover, 0, 128, 300, 300, nullptr));
    uint32_t v = 0;
    dst.GetPixel(&v, 190, 0);  // coverage (200, 130) = 200
    EXPECT_EQ(v >> 24, 200u);
    dst.GetPixel(&v, 0, 0);
    EXPECT_EQ(v >> 24, 10u);
    EXPECT_EQ(ctx.dirty, TRect(0, 0, 202, 126)) << "rows 0..125: the coverage rows 128..255 that land";
    ctx.dirty = TRect();
    EXPECT_FALSE(PaintMasked32(&ctx, dst, 200, 0, cover, 0, 0, 10, 10, nullptr));
    EXPECT_FALSE(PaintMasked32(&ctx, dst, 0, 0, cover, kMaskedSide, 0, 10, 10, nullptr));
    EXPECT_FALSE(PaintMasked32(&ctx, dst, -20, 0, cover, 0, 0, 20, 10, nullptr));
    EXPECT_TRUE(ctx.dirty.IsEmpty());

    // An index inside the sixteen whose buffer is missing paints nothing and succeeds.
    CImageTile32 fresh;
    ASSERT_TRUE(fresh.Resize(200, 140));
    ASSERT_TRUE(fresh.AllocRowBuffers(2));
    ctx.slot = 5;
    EXPECT_TRUE(PaintMasked32(&ctx, fresh, 0, 0, cover, 0, 128, 200, 10, nullptr));
    EXPECT_FALSE(fresh.HasTiles());
    EXPECT_TRUE(ctx.dirty.IsEmpty());
    // One outside them is a caller's error: an assertion in debug builds, the same contract otherwise.
    ctx.slot = 16;
    EXPECT_DEBUG_DEATH(EXPECT_TRUE(PaintMasked32(&ctx, fresh, 0, 0, cover, 0, 128, 200, 10, nullptr)), "");
    EXPECT_FALSE(fresh.HasTiles());
}

// The colour-key and subtract-outside pairs the fills and materials use: op 57 from 8-bit coverage onto 8-bit
// and 1-bit rows, op 61 between 32-bit images.
TEST(MaskedPaint, SubtractOutsideAndColourKeyPairs)
{
    CImageTile8 limit, values;
    ASSERT_TRUE(limit.Resize(4, 1));
    ASSERT_TRUE(values.Resize(4, 1));
    const uint8_t sel[4] = {0, 128, 255, 127};
    const uint8_t cov[4] = {200, 128, 90, 255};
    for (int x = 0; x < 4; ++x) {
        limit.SetPixel(x, 0, sel[x]);
        values.SetPixel(x, 0, cov[x]);
    }
    TBlendContext8 c8 = InitBlendParams8(kOpSubtractOutside);
    EXPECT_TRUE(values.BltRect(&c8, 0, 0, limit, 0, 0, 4, 1, nullptr));
    const uint8_t expected[4] = {0, 1, 90, 127};  // max(0, v - (255 - s))
    for (int x = 0; x < 4; ++x) {
        uint8_t v = 0;
        values.GetPixel(&v, x, 0);
        EXPECT_EQ(v, expected[x]) << x;
    }

    CImageTile1 bits;
    ASSERT_TRUE(bits.Resize(4, 1));
    bits.FillUniform(1);
    TBlendContextBits cb;
    cb.Init(kOpSubtractOutside);
    EXPECT_TRUE(PaintMasked1(&cb, bits, 0, 0, limit, 0, 0, 4, 1));
    const uint8_t keep[4] = {0, 1, 1, 0};  // kept where the coverage is at least 128
    for (int x = 0; x < 4; ++x) {
        uint8_t v = 0;
        bits.GetPixel(&v, x, 0);
        EXPECT_EQ(v & 1, keep[x]) << x;
    }

    CImageTile32 src, dst;
    ASSERT_TRUE(src.Resize(2, 1));
    ASSERT_TRUE(dst.Resize(2, 1));
    src.SetPixel(0, 0, 0xFF00FF00u);  // the key
    src.SetPixel(1, 0, 0xFFFF0000u);
    dst.FillUniform(0x80000000u);
    TBlendContext32 c32 = InitBlendParams32(kOpColourKey);
    c32.key = 0xFF00FF00u;
    EXPECT_TRUE(BltRectTile32ToTile32(&c32, dst, 0, 0, src, 0, 0, 2, 1, nullptr));
    uint32_t a = 0, b = 0;
    dst.GetPixel(&a, 0, 0);
    dst.GetPixel(&b, 1, 0);
    EXPECT_EQ(a, 0x80000000u) << "the key leaves the pixel";
    EXPECT_EQ(b, 0x80FF0000u) << "others blend keeping the destination's alpha";
}
