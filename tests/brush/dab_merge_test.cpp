#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "brush/dab_merge.h"
#include "core/blend/blend_mode.h"
#include "core/util/memory.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

template <class TTiled>
typename TTiled::Value DabMergePx(const TTiled& img, int x, int y)
{
    typename TTiled::Value v = 0;
    img.GetPixel(&v, x, y);
    return v;
}

uint32_t Hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    return x ^ (x >> 16);
}

void Fill(CImage8& img, int w, int h)
{
    img.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *img.PixelAtUnchecked(x, y) = uint8_t(Hash(uint32_t(y * 7919 + x)));
}

void Fill(CImage32& img, int w, int h)
{
    img.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = Hash(uint32_t(y * 7919 + x));
            *img.PixelAtUnchecked(x, y) = (v & 3) == 0 ? 0 : v;
        }
}

// A destination with a uniform tile, an allocated tile and empty ones.
template <class TTiled>
void Prepare(TTiled& dst, int w, int h)
{
    dst.Resize(w, h);
    dst.SetTileUniform(1, 0, typename TTiled::Value(~typename TTiled::Value(0)) / 3);
    dst.FillRect(5, 130, 40, 40, typename TTiled::Value(0x5555555555555555ull));
}

template <class TTiled>
bool SameImage(const TTiled& a, const TTiled& b)
{
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (DabMergePx(a, x, y) != DabMergePx(b, x, y))
                return false;
    return true;
}

template <class TPair>
void SerialEqualsParallel(int op, const char* name)
{
    using Merge = TDabMerge<TPair>;
    const struct {
        int w, h, dx, dy;
    } cases[] = {{300, 127, 10, 20}, {300, 128, 10, 20}, {300, 300, 100, 100}, {700, 700, -30, -40}};
    for (const auto& c : cases) {
        typename TPair::Src src;
        Fill(src, c.w, c.h);
        typename TPair::DstTiled serial, parallel;
        Prepare(serial, 900, 800);
        Prepare(parallel, 900, 800);
        typename TPair::Ctx ctx;
        ctx.op = op;
        ctx.opacity = TPair::Ctx::kFullOpacity / 5 * 4;
        ctx.colour = typename TPair::Ctx::Pixel(0x8899AABBCCDDEEFFull);
        typename TPair::Ctx serialCtx = ctx;
        ASSERT_TRUE(Merge::Serial(&serialCtx, serial, c.dx, c.dy, src, 0, 0, c.w, c.h)) << name;
        TDabMergeStats stats;
        ASSERT_TRUE(Merge::Parallel(&ctx, parallel, c.dx, c.dy, src, 0, 0, c.w, c.h, &stats)) << name;
        EXPECT_TRUE(SameImage(serial, parallel)) << name << " " << c.w << "x" << c.h;
        EXPECT_EQ(stats.workers == 0, c.h < 128) << name << " " << c.h;  // below 128 rows: serial
        EXPECT_EQ(ctx.curY, 0) << name;  // the caller's context is left alone
    }
}

}  // namespace

TEST(DabMerge, SerialEqualsParallelOnEveryPair)
{
    SerialEqualsParallel<TDabPair8To16>(kOpNormalLocked, "8 to 16");
    SerialEqualsParallel<TDabPair8To64>(kOpNormal, "8 to 64");
    SerialEqualsParallel<TDabPair32To64>(kOpNormal, "32 to 64");
    SerialEqualsParallel<TDabPair8To8>(kOpNormalLocked, "8 to 8");
    SerialEqualsParallel<TDabPair32To8>(kOpNormalLocked, "32 to 8");
}

TEST(DabMerge, JobsAndWorkersFollowTheTileCount)
{
    CImage8 src;
    Fill(src, 1000, 1000);
    CImageTile64 dst;
    dst.Resize(1200, 1200);
    TBlendContext64 ctx;
    ctx.op = kOpNormal;
    TDabMergeStats stats;
    // 300 x 300 at (100, 100): tile columns and rows 0 to 3, 16 jobs, one worker.
    ASSERT_TRUE(ParallelBltRectImage8ToTile64(&ctx, dst, 100, 100, src, 0, 0, 300, 300, &stats));
    EXPECT_EQ(stats.jobs, 16);
    EXPECT_EQ(stats.workers, 1);
    // 1000 x 1000 at (0, 0): 64 jobs, four workers at most.
    ASSERT_TRUE(ParallelBltRectImage8ToTile64(&ctx, dst, 0, 0, src, 0, 0, 1000, 1000, &stats));
    EXPECT_EQ(stats.jobs, 64);
    EXPECT_EQ(stats.workers, std::min(4, int(GetMaxThreadCount())));
}

// Clipping, allocation and the return value, on the serial kernel of each pair.
TEST(DabMerge, ClipsAllocatesAndReports)
{
    CImage8 src;
    Fill(src, 40, 10);
    CImageTile8 dst;
    dst.Resize(300, 300);
    TBlendContext8 ctx;
    ctx.op = kOpMax;
    // Wholly outside: false, nothing allocated.
    EXPECT_FALSE(TDabMergeKernels::BltRectImage8ToTile8(&ctx, dst, 400, 10, src, 0, 0, 40, 10));
    EXPECT_FALSE(dst.HasTiles());
    // A negative position is clipped: canvas x 0 takes source pixel 5.
    ASSERT_TRUE(TDabMergeKernels::BltRectImage8ToTile8(&ctx, dst, -5, 0, src, 0, 0, 40, 10));
    EXPECT_EQ(DabMergePx(dst, 0, 0), *src.PixelAtUnchecked(5, 0));
    // Across a tile border: the second tile starts at its x 0 with the source pixel at that position.
    ASSERT_TRUE(TDabMergeKernels::BltRectImage8ToTile8(&ctx, dst, 110, 50, src, 0, 0, 40, 10));
    EXPECT_EQ(DabMergePx(dst, 128, 50), std::max(DabMergePx(dst, 128, 50), *src.PixelAtUnchecked(18, 0)));
    EXPECT_EQ(DabMergePx(dst, 128, 50), *src.PixelAtUnchecked(18, 0));
    EXPECT_NE(dst.GetTile(1, 0), nullptr);
    // A merge that changes nothing still allocates the tile it touches.
    CImage8 zero(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            *zero.PixelAtUnchecked(x, y) = 0;
    ASSERT_TRUE(TDabMergeKernels::BltRectImage8ToTile8(&ctx, dst, 10, 200, zero, 0, 0, 10, 10));
    EXPECT_NE(dst.GetTile(0, 1), nullptr);
    // A tile that cannot be allocated is skipped, the rest is merged, the result is true and the flag set.
    CImageTile8 other;
    other.Resize(300, 300);
    COutOfMemoryWatch watch;
    FailTileAllocationsForTest(1);
    ASSERT_TRUE(TDabMergeKernels::BltRectImage8ToTile8(&ctx, other, 110, 50, src, 0, 0, 40, 10));
    FailTileAllocationsForTest(0);
    EXPECT_TRUE(watch.Failed());
    EXPECT_EQ(other.GetTile(0, 0), nullptr);
    EXPECT_EQ(DabMergePx(other, 128, 50), *src.PixelAtUnchecked(18, 0));

    // The 1-bit pairs: op 2 sets the bits where coverage reaches 128, op 7 clears them.
    CImageTile1 bits;
    bits.Resize(200, 50);
    TBlendContextBits b;
    b.op = kOpOr;
    CImage8 cover(2, 1);
    *cover.PixelAtUnchecked(0, 0) = 127;
    *cover.PixelAtUnchecked(1, 0) = 128;
    ASSERT_TRUE(TDabMergeKernels::BltRectImage8ToTile1(&b, bits, 130, 3, cover, 0, 0, 2, 1));
    EXPECT_EQ(DabMergePx(bits, 130, 3), 0);
    EXPECT_EQ(DabMergePx(bits, 131, 3), 1);
    CImage32 opaque(1, 1);
    *opaque.PixelAtUnchecked(0, 0) = 0xFF000000u;
    b.op = kOpSubLocked;
    ASSERT_TRUE(TDabMergeKernels::BltRectImage32ToTile1(&b, bits, 131, 3, opaque, 0, 0, 1, 1));
    EXPECT_EQ(DabMergePx(bits, 131, 3), 0);
}

// A full-strength opaque dab merged onto a 64-bit layer ends fully opaque, on empty and translucent pixels.
TEST(DabMerge, OpaqueDabOnSixtyFourBitsIsFullyOpaque)
{
    CImage32 dab;
    dab.Resize(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            *dab.PixelAtUnchecked(x, y) = 0xFF336699u;
    CImageTile64 layer;
    layer.Resize(256, 256);
    layer.FillRect(0, 0, 50, 256, 0x4000123412341234ull);
    TBlendContext64 ctx;
    ctx.op = kOpNormal;
    ctx.opacity = 65535;
    ASSERT_TRUE(ParallelBltRectImage32ToTile64(&ctx, layer, 0, 0, dab, 0, 0, 200, 200));
    for (int x : {0, 49, 50, 199})
        EXPECT_EQ(DabMergePx(layer, x, 100) >> 48, 0xFFFFu) << x;
    // Coverage at 255 with the colour does the same.
    CImage8 cover;
    cover.Resize(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            *cover.PixelAtUnchecked(x, y) = 255;
    CImageTile64 other;
    other.Resize(64, 64);
    ctx.colour = 0xFFFF000000000000ull;
    ASSERT_TRUE(TDabMergeKernels::BltRectImage8ToTile64(&ctx, other, 0, 0, cover, 0, 0, 10, 10));
    EXPECT_EQ(DabMergePx(other, 5, 5) >> 48, 0xFFFFu);
}
