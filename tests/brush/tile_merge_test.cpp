/*
 * Checks merging of one tiled image into another at a displacement, for several pixel formats and
 * ops. Images are filled with chosen or pseudo-random tiles, merged through the serial kernel
 * BlendTileRect or the driver BlendTileRectParallel, and read back pixel by pixel. The one-pixel
 * ApplySpanToPixel serves as the reference where blended results are not plain constants, and
 * TTileMergeStats tells which route the driver took. Thread count, multithreading and forced
 * allocation failure are global switches, so a test that changes one sets it back before the next
 * test runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brush/tile_merge.h"
#include "core/blend/blend_mode.h"
#include "core/util/numeric.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

// A 64-bit linear congruential generator that relies on unsigned wrap-around. The low bits of such
// a generator repeat after short periods, so the lowest 11 are dropped and 53 bits remain. The
// state belongs to the caller.
uint64_t NextRandom(uint64_t& s)
{
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return s >> 11;
}

template <class TTiled>
typename TTiled::Value RandomValue(uint64_t& s)
{
    using V = typename TTiled::Value;
    // A mask takes one bit. A 64-bit pixel needs two draws, because one draw has only 53 bits and
    // would leave the top 11 bits at zero.
    if constexpr (TTiled::Format::kBits == 1)
        return V(NextRandom(s) & 1);
    else if constexpr (sizeof(V) == 8)
        return V(NextRandom(s) ^ (NextRandom(s) << 32));
    else
        return V(NextRandom(s));
}

// Tiles by position: allocated noise, uniform non-zero, uniform zero, allocated with sparse noise.
template <class TTiled>
void TileMergeFillPattern(TTiled& img, int w, int h, uint64_t seed, int shift)
{
    using V = typename TTiled::Value;
    // ASSERT_ macros leave the enclosing function with a plain return, which is why this helper
    // must return void.
    ASSERT_TRUE(img.Resize(w, h));
    uint64_t s = seed;
    for (int r = 0; r < img.TilesY(); ++r) {
        for (int c = 0; c < img.TilesX(); ++c) {
            // Row 0 with shift 0 gives kinds 0, 1, 2, 3 and row 1 gives 2, 3, 0, 1. Different
            // shifts for source and destination make unlike kinds of tile meet.
            const int kind = (c + 2 * r + shift) % 4;
            if (kind == 1) {
                V v = RandomValue<TTiled>(s);
                // A random 0 would turn this tile into the uniform zero kind, so it becomes 1. On
                // a 1-bit image the value is therefore 1 each time.
                if (v == 0)
                    v = 1;
                img.SetTileValue(c, r, v);
            } else if (kind == 2) {
                img.SetTileValue(c, r, 0);
            } else {
                // Kinds 0 and 3 write single pixels. The bounds are cut at the image size, which
                // matters only when a side is not a multiple of 128.
                for (int y = r * 128; y < std::min(h, r * 128 + 128); ++y)
                    for (int x = c * 128; x < std::min(w, c * 128 + 128); ++x) {
                        V v = RandomValue<TTiled>(s);
                        // Kind 3 clears about three pixels in four, so zero and non-zero pixels
                        // mix inside one allocated tile. Kind 0 makes no extra draw here.
                        if (kind == 3 && NextRandom(s) % 4)
                            v = 0;
                        img.SetPixel(x, y, v);
                    }
                // Asks for the tile outright, so that being allocated does not depend on which
                // values were drawn.
                img.TileAllocChecked(c, r);
            }
        }
    }
}

template <class TTiled>
typename TTiled::Value Pixel(const TTiled& img, int x, int y)
{
    // Starts at 0, so the result is defined even if GetPixel writes nothing.
    typename TTiled::Value v = 0;
    img.GetPixel(&v, x, y);
    return v;
}

template <class TTiled>
void CopyImage(TTiled& dst, const TTiled& src)
{
    ASSERT_TRUE(dst.CopyFrom(src));
}

// Packs two image types and an op into one type, because a typed test receives a single type
// parameter.
template <class TSrc, class TDst, int kOp>
struct TCase {
    using Src = TSrc;
    using Dst = TDst;
    static constexpr int kOpCode = kOp;
};

template <class TC>
class TileMergePairs : public ::testing::Test {};

using Pairs = ::testing::Types<
    TCase<CImageTile16, CImageTile16, kOpNormal>, TCase<CImageTile8, CImageTile16, kOpNormal>,
    TCase<CImageTile16, CImageTile1, kOpOr>, TCase<CImageTile8, CImageTile1, kOpSubLocked>,
    TCase<CImageTile32, CImageTile32, kOpNormal>, TCase<CImageTile16, CImageTile32, kOpNormal>,
    TCase<CImageTile16, CImageTile32, kOpEraseProportional>, TCase<CImageTile64, CImageTile32, kOpNormal>,
    TCase<CImageTile8, CImageTile32, kOpNormal>, TCase<CImageTile64, CImageTile64, kOpNormal>,
    TCase<CImageTile16, CImageTile64, kOpNormal>, TCase<CImageTile8, CImageTile64, kOpNormal>,
    TCase<CImageTile8, CImageTile8, kOpNormalLocked>, TCase<CImageTile16, CImageTile8, kOpEraseValuesProportional>,
    TCase<CImageTile16, CImageTile32, kOpCopy>>;
TYPED_TEST_SUITE(TileMergePairs, Pairs);

// Every pair, on each path (serial kernel, driver with and without threads, row path), gives per pixel the
// one-pixel apply of the pair inside the source rectangle and leaves everything else alone.
TYPED_TEST(TileMergePairs, EveryPathMatchesTheOnePixelApply)
{
    using Src = typename TypeParam::Src;
    using Dst = typename TypeParam::Dst;
    using M = TTileMerge<Src, Dst>;
    typename M::Ctx ctx;
    ctx.Init(TypeParam::kOpCode);
    // Two thirds of full strength, for example 170 when full is 255. A path that dropped the
    // opacity would then differ from the reference wherever the op uses it.
    ctx.opacity = typename M::Ctx::Opacity(ctx.kFullOpacity / 3 * 2);
    // The colour must have the width of the destination's pixel. Byte-sized formats are told apart
    // by kBits, and a 1-bit destination keeps the colour that Init left.
    if constexpr (sizeof(typename Dst::Value) == 4)
        ctx.colour = 0xFF3080C0u;
    else if constexpr (sizeof(typename Dst::Value) == 8)
        ctx.colour = 0xFFFF300080C0C000ull;
    else if constexpr (sizeof(typename Dst::Value) == 2)
        ctx.colour = 0xC000;
    else if constexpr (Dst::Format::kBits == 8)
        ctx.colour = 0xC0;

    Src src;
    // The source has 5 x 4 tiles and the destination 6 x 5, so the rectangle still fits when moved
    // by one tile in both directions.
    TileMergeFillPattern(src, 640, 512, 7, 0);
    Dst before;
    TileMergeFillPattern(before, 768, 640, 11, 1);
    const TRect rect(10, 20, 600, 470);  // 5 x 4 cells, ragged on every side

    struct TRun {
        int dx, dy;
        int mode;  // 0 serial, 1 driver threaded, 2 driver serial, 3 driver without enough cells
    };
    // With pattern shifts 0 and 1, a source tile of kind k meets kind k + 2 in the first run, k in
    // the second and k + 1 in the third, modulo 4. The last two displacements are not multiples of
    // 128. The last also starts at x = 10 - 37 = -27, so 27 columns must be clipped.
    const TRun runs[] = {{128, 0, 0}, {128, 128, 1}, {0, 0, 2}, {64, -3, 0}, {-37, 5, 1}};
    for (const TRun& run : runs) {
        Dst dst;
        CopyImage(dst, before);
        TTileMergeStats st;
        bool ok;
        if (run.mode == 0) {
            ok = BlendTileRect(&ctx, dst, run.dx, run.dy, src, rect);
        } else {
            SetMultiThreadEnabled(run.mode == 1);
            ok = BlendTileRectParallel(&ctx, dst, run.dx, run.dy, src, rect, &st);
            SetMultiThreadEnabled(true);
            // The row path is expected as soon as either displacement is off the tile grid: (128,
            // 128) and (0, 0) go by tiles, (-37, 5) goes by rows.
            EXPECT_EQ(st.rowPath, !IsTileAligned(run.dx, run.dy));
            if (!st.rowPath) {
                // Holds with threads switched off too: this flag reports the choice made for small
                // merges, not whether workers ran.
                EXPECT_FALSE(st.serial);
                EXPECT_EQ(st.cells, 20);
            }
        }
        EXPECT_TRUE(ok);
        // Stops after five mismatches, so a broken path does not flood the log.
        int wrong = 0;
        for (int y = 0; y < dst.Height() && wrong < 5; ++y) {
            for (int x = 0; x < dst.Width() && wrong < 5; ++x) {
                // Maps the destination pixel back to its source. With displacement (128, 128),
                // pixel (138, 148) comes from (10, 20), the first one in the rectangle, while
                // (137, 148) must keep its old value.
                const int sx = x - run.dx, sy = y - run.dy;
                auto expect = Pixel(before, x, y);
                if (rect.Contains(sx, sy))
                    expect = M::ApplySpanToPixel(&ctx, expect, Pixel(src, sx, sy));
                if (Pixel(dst, x, y) != expect) {
                    ++wrong;
                    ADD_FAILURE() << "run " << run.dx << "," << run.dy << " mode " << run.mode << " at " << x << ","
                                  << y << ": " << uint64_t(Pixel(dst, x, y)) << " != " << uint64_t(expect);
                }
            }
        }
    }
}

using M16To32 = TTileMerge<CImageTile16, CImageTile32>;

// The marked pixel lies in tile (1, 3) at (5, 6). Moving by (128, -256) is one column right and
// two rows up, so it lands in tile (2, 1) at the same inner position. Its old position would need
// source row 390 + 256 = 646, beyond the image, and stays 0.
TEST(TileMerge, WholeTilesMoveByTheTileDisplacement)
{
    CImageTile16 src;
    ASSERT_TRUE(src.Resize(512, 512));
    src.SetPixel(128 + 5, 3 * 128 + 6, 1234);
    CImageTile16 dst;
    ASSERT_TRUE(dst.Resize(512, 512));
    TBlendContext16 ctx;
    ctx.Init(kOpCopy);
    EXPECT_TRUE(BlendTileRect(&ctx, dst, 128, -256, src, TRect(0, 0, 512, 512)));
    EXPECT_EQ(Pixel(dst, 256 + 5, 128 + 6), 1234);
    EXPECT_NE(dst.GetTile(2, 1), nullptr);
    EXPECT_EQ(Pixel(dst, 128 + 5, 3 * 128 + 6), 0);
}

TEST(TileMerge, DriverSwitchesBetweenSerialOneGroupAndSeveralGroups)
{
    SetThreadCountOverride(8);
    TBlendContext32 ctx;
    ctx.Init(kOpNormal);
    struct Case {
        int cols, rows;
        bool serial;
        int64_t jobs;
        int groups;
    };
    // With eight threads set, 15 cells stay serial and 16 do not, while 63 cells form one group
    // and 64 form two. The counts depend on the override above.
    const Case cases[] = {
        {3, 5, true, 0, 0}, {4, 4, false, 16, 1}, {9, 7, false, 63, 1}, {8, 8, false, 64, 2}, {16, 16, false, 256, 8},
    };
    for (const Case& c : cases) {
        CImageTile16 src;
        ASSERT_TRUE(src.Resize(c.cols * 128, c.rows * 128));
        // One covered pixel per tile makes each cell real work: it can be neither skipped as empty
        // nor stored as a uniform value, so jobs equals the number of cells.
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.cols; ++col)
                src.SetPixel(col * 128 + 1, r * 128 + 1, 0xFFFF);
        CImageTile32 dst;
        ASSERT_TRUE(dst.Resize(c.cols * 128, c.rows * 128));
        TTileMergeStats st;
        EXPECT_TRUE(BlendTileRectParallel(&ctx, dst, 0, 0, src, TRect(0, 0, c.cols * 128, c.rows * 128), &st));
        EXPECT_EQ(st.serial, c.serial) << c.cols << "x" << c.rows;
        EXPECT_EQ(st.jobs, c.jobs) << c.cols << "x" << c.rows;
        EXPECT_EQ(st.groups, c.groups) << c.cols << "x" << c.rows;
        uint32_t v = 0;
        // Reads the marked pixel of the last cell: for 4 columns, 4 x 128 - 127 = 385 = 3 x 128 +
        // 1.
        dst.GetPixel(&v, c.cols * 128 - 127, c.rows * 128 - 127);
        EXPECT_EQ(v, 0xFF000000u);
    }
    SetThreadCountOverride(0);
}

// Several groups on the workers, the same call without threads and the serial kernel give the same pixels.
TEST(TileMerge, ThreadsChangeNoPixel)
{
    SetThreadCountOverride(8);
    CImageTile16 src;
    TileMergeFillPattern(src, 16 * 128, 12 * 128, 3, 0);
    CImageTile32 before;
    TileMergeFillPattern(before, 16 * 128, 12 * 128, 5, 2);
    TBlendContext32 ctx;
    ctx.Init(kOpNormal);
    ctx.opacity = 200;
    ctx.colour = 0xFF102030u;
    const TRect rect(0, 0, 16 * 128, 12 * 128);
    CImageTile32 threaded, serialRunner, serialKernel;
    ASSERT_TRUE(threaded.CopyFrom(before));
    ASSERT_TRUE(serialRunner.CopyFrom(before));
    ASSERT_TRUE(serialKernel.CopyFrom(before));
    TTileMergeStats st;
    EXPECT_TRUE(BlendTileRectParallel(&ctx, threaded, 0, 0, src, rect, &st));
    // Without this check the comparison could pass although the work had never been split.
    EXPECT_GT(st.groups, 1);
    SetMultiThreadEnabled(false);
    EXPECT_TRUE(BlendTileRectParallel(&ctx, serialRunner, 0, 0, src, rect));
    SetMultiThreadEnabled(true);
    EXPECT_TRUE(BlendTileRect(&ctx, serialKernel, 0, 0, src, rect));
    int differ = 0;
    for (int y = 0; y < rect.h; ++y)
        for (int x = 0; x < rect.w; ++x) {
            const uint32_t v = Pixel(threaded, x, y);
            // A pixel that differs from both other images still counts once, since the two tests
            // are joined before the addition.
            differ += v != Pixel(serialRunner, x, y) || v != Pixel(serialKernel, x, y);
        }
    EXPECT_EQ(differ, 0);
    SetThreadCountOverride(0);
}

// With 1000 jobs and 8 groups each group gets 125. Group 3, for instance, holds 3, 11, 19 and so
// on up to 3 + 8 x 124 = 995.
TEST(TileMerge, JobsAreDealtToGroupsInTurn)
{
    std::vector<M16To32::TTileJob> jobs(1000);
    const auto groups = M16To32::BuildTileJobGroups(jobs, 8);
    ASSERT_EQ(groups.size(), 8u);
    for (size_t i = 0; i < groups.size(); ++i) {
        ASSERT_EQ(groups[i].indices.size(), 125u);
        // Groups point at the caller's job list and do not copy it, so the list must outlive them.
        EXPECT_EQ(groups[i].jobs, &jobs);
        for (size_t k = 0; k < groups[i].indices.size(); ++k)
            EXPECT_EQ(groups[i].indices[k], int64_t(i + 8 * k));
    }
}

// An op that skips empty sources leaves whole empty cells unallocated; a partial cell is visited.
TEST(TileMerge, EmptySourceCellsAllocateNothingWhenWhole)
{
    CImageTile16 src;
    ASSERT_TRUE(src.Resize(512, 512));
    TBlendContext32 ctx;
    ctx.Init(kOpNormal);
    // The premise of the test: for an op that acts on empty sources, the checks below would mean
    // nothing.
    ASSERT_TRUE(OpSkipsEmptySource(ctx.op));
    CImageTile32 dst;
    ASSERT_TRUE(dst.Resize(512, 512));
    EXPECT_TRUE(BlendTileRectParallel(&ctx, dst, 0, 0, src, TRect(0, 0, 512, 512)));
    EXPECT_TRUE(BlendTileRect(&ctx, dst, 0, 0, src, TRect(0, 0, 512, 512)));
    EXPECT_FALSE(dst.HasTiles());
    // Only 100 of the cell's 128 columns are covered, so the shortcut for whole cells does not
    // apply and tile (0, 0) gets allocated. This must follow the HasTiles check.
    EXPECT_TRUE(BlendTileRect(&ctx, dst, 0, 0, src, TRect(0, 0, 100, 128)));
    EXPECT_NE(dst.GetTile(0, 0), nullptr);
    EXPECT_EQ(dst.GetTile(1, 0), nullptr);
}

// A uniform source over a whole cell onto an unallocated destination: the driver stores a uniform value,
// the serial kernel a tile; both read the same.
TEST(TileMerge, UniformOntoUniformStaysUniformInTheDriver)
{
    CImageTile16 src;
    ASSERT_TRUE(src.Resize(512, 512));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            src.SetTileValue(c, r, 0x8000);
    TBlendContext32 ctx;
    ctx.Init(kOpNormal);
    ctx.colour = 0xFF204060u;
    CImageTile32 viaDriver, viaSerial;
    ASSERT_TRUE(viaDriver.Resize(512, 512));
    ASSERT_TRUE(viaSerial.Resize(512, 512));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // A half-transparent white start, not zero, shows that the uniform store blends with
            // the old value and does not just overwrite it.
            viaDriver.SetTileValue(c, r, 0x80FFFFFFu);
            viaSerial.SetTileValue(c, r, 0x80FFFFFFu);
        }
    TTileMergeStats st;
    EXPECT_TRUE(BlendTileRectParallel(&ctx, viaDriver, 0, 0, src, TRect(0, 0, 512, 512), &st));
    EXPECT_TRUE(BlendTileRect(&ctx, viaSerial, 0, 0, src, TRect(0, 0, 512, 512)));
    EXPECT_EQ(st.uniformStores, 16);
    EXPECT_EQ(st.jobs, 0);
    EXPECT_FALSE(viaDriver.HasTiles());
    EXPECT_NE(viaSerial.GetTile(3, 3), nullptr);
    const uint32_t expect = M16To32::ApplySpanToPixel(&ctx, 0x80FFFFFFu, 0x8000);
    // Guards against a merge that changes nothing, which would satisfy the equalities below as
    // well.
    EXPECT_NE(expect, 0x80FFFFFFu);
    EXPECT_EQ(viaDriver.UniformValue(2, 1), expect);
    // Pixel (300, 200) lies in tile (2, 1), the cell whose uniform value was just read.
    EXPECT_EQ(Pixel(viaSerial, 300, 200), expect);
    EXPECT_EQ(Pixel(viaDriver, 300, 200), expect);
}

TEST(TileMerge, UniformBitsStoreTheBit)
{
    CImageTile8 src;
    ASSERT_TRUE(src.Resize(512, 512));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            src.SetTileValue(c, r, 200);
    TBlendContextBits ctx;
    ctx.Init(kOpOr);
    CImageTile1 dst;
    ASSERT_TRUE(dst.Resize(512, 512));
    EXPECT_TRUE(BlendTileRectParallel(&ctx, dst, 0, 0, src, TRect(0, 0, 512, 512)));
    EXPECT_FALSE(dst.HasTiles());
    // The stored value is the destination's bit, not the source's 200. Pixel (200, 300) below lies
    // in this same tile (1, 2).
    EXPECT_EQ(dst.UniformValue(1, 2), 1);
    EXPECT_EQ(Pixel(dst, 200, 300), 1);
}

// A destination tile that cannot be created leaves its cell out; the others are merged.
TEST(TileMerge, FailedTileIsLeftOut)
{
    CImageTile16 src;
    ASSERT_TRUE(src.Resize(512, 512));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            src.SetPixel(c * 128, r * 128, 0xFFFF);
    CImageTile32 dst;
    ASSERT_TRUE(dst.Resize(512, 512));
    TBlendContext32 ctx;
    ctx.Init(kOpNormal);
    // Set only after the source tiles exist, or one of them would use up the failure. One failing
    // allocation leaves 16 - 1 = 15 merged cells, and the merge still returns true.
    FailTileAllocationsForTest(1);
    EXPECT_TRUE(BlendTileRectParallel(&ctx, dst, 0, 0, src, TRect(0, 0, 512, 512)));
    FailTileAllocationsForTest(0);
    int merged = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            merged += Pixel(dst, c * 128, r * 128) == 0xFF000000u;
    EXPECT_EQ(merged, 15);
    // Relies on cell (0, 0) being the first to ask for its tile.
    EXPECT_EQ(dst.GetTile(0, 0), nullptr);
}

// Full coverage at full opacity reaches full strength: alpha 65535 on a 64-bit layer, 0xFFFF on a mask.
TEST(TileMerge, FullCoverageEndsAtFullStrength)
{
    CImageTile16 cov;
    ASSERT_TRUE(cov.Resize(256, 256));
    cov.FillRect(10, 10, 50, 50, 0xFFFF);
    CImageTile64 layer;
    ASSERT_TRUE(layer.Resize(256, 256));
    TBlendContext64 c64;
    c64.Init(kOpNormal);
    // Uneven channel values, compared exactly, would reveal any rounding loss at full coverage.
    // Opacity stays as Init set it.
    c64.colour = 0xFFFF204060801234ull;
    EXPECT_TRUE(BlendTileRect(&c64, layer, 0, 0, cov, TRect(0, 0, 256, 256)));
    EXPECT_EQ(Pixel(layer, 30, 30), 0xFFFF204060801234ull);
    CImageTile16 mask;
    ASSERT_TRUE(mask.Resize(256, 256));
    mask.FillRect(0, 0, 256, 256, 0x1234);
    TBlendContext16 c16;
    c16.Init(kOpNormalLocked);
    c16.colour = 0xFFFF;
    EXPECT_TRUE(BlendTileRect(&c16, mask, 0, 0, cov, TRect(0, 0, 256, 256)));
    EXPECT_EQ(Pixel(mask, 30, 30), 0xFFFF);
    EXPECT_EQ(Pixel(mask, 5, 5), 0x1234);
}

TEST(TileMerge, EmptyRectangleMergesNothing)
{
    CImageTile16 src;
    ASSERT_TRUE(src.Resize(256, 256));
    // A filled tile together with the copy op would leave a visible trace if anything were merged.
    src.SetTileValue(0, 0, 0xFFFF);
    CImageTile32 dst;
    ASSERT_TRUE(dst.Resize(256, 256));
    TBlendContext32 ctx;
    ctx.Init(kOpCopy);
    EXPECT_TRUE(BlendTileRectParallel(&ctx, dst, 0, 0, src, TRect()));
    EXPECT_TRUE(BlendTileRect(&ctx, dst, 0, 0, src, TRect(0, 0, -5, 10)));
    // The displacement is a multiple of 128, so it counts as tile-aligned, yet it lands far
    // outside the destination. The next call does the same on the negative side with a rectangle
    // larger than the source.
    EXPECT_TRUE(BlendTileRect(&ctx, dst, 1 << 30, 0, src, TRect(0, 0, 256, 256)));
    EXPECT_TRUE(BlendTileRectParallel(&ctx, dst, -(1 << 30), -(1 << 30), src, TRect(0, 0, 256 * 64, 256 * 64)));
    EXPECT_FALSE(dst.IsNotEmpty());
}

}  // namespace
