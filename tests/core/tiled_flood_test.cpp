/*
 * Floods tiled images from a seed point and compares the filled mask, the pixel count and the edge
 * flags with a reference flood or with shapes whose size can be worked out by hand. The colour
 * difference rules come first, then the scanline, row-cache, closed-area and gap-closing floods. A
 * flood test builds an image and an output mask of the same size, runs the flood into the mask and
 * reads it back as plain pixels or as a bounding rectangle. The work list limit and the tile
 * allocation failures are global switches, so a test that sets one puts it back to 0 afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <random>
#include <type_traits>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/image/colour_difference.h"
#include "core/span/span32.h"
#include "core/tile/tiled_flood.h"
#include "core/tile/tiled_image.h"
#include "tests/core/flood_formats.h"
#include "tests/core/tile_pixels.h"

using namespace koru;
using namespace flood_formats;

namespace {

// ---- Colour tests ----

TEST(ColourTests, FollowTheToleranceRules)
{
    struct Case {
        uint32_t a, s;
        int t;
        bool differs;
    };
    const Case cases[] = {
        {0xFF102030u, 0xFF102030u, 0, false},   // identical at any tolerance
        {0xFF102031u, 0xFF102030u, 1, true},    // 0 and 1 ask for identity
        {0xFF102031u, 0xFF102030u, 0, true},
        {0x00123456u, 0x00ABCDEFu, 2, false},   // alpha 0 flattens to white
        {0x00123456u, 0x00ABCDEFu, 1, true},
        {0x00000000u, 0x00FFFFFFu, 2, false},
        {0xFF000000u, 0xFF0A0A0Au, 10, false},  // channel sum 30 = 3 t
        {0xFF000000u, 0xFF0A0A0Bu, 10, true},   // 31
        {0xF5000000u, 0xFF000000u, 10, false},  // alpha 10 apart; black at 245 flattens to 10, 10, 10
        {0xF4000000u, 0xFF000000u, 10, true},   // alpha 11 apart: a wall
        {0x80000000u, 0xFF7F7F7Fu, 127, false}, // half-alpha black flattens to 127
        {0x80000000u, 0xFF7F7F7Fu, 126, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsColorDifferent(c.a, c.s, c.t), c.differs) << std::hex << c.a << " " << c.s << std::dec << " t " << c.t;
        EXPECT_EQ(IsColorDifferent(c.s, c.a, c.t), c.differs) << "symmetric";
    }

    // 16-bit channels with the tolerance times 256: half-alpha black flattens to 0x7FFF; the alpha distance
    // 0x7FFF is beyond 127 x 256 but within 128 x 256.
    EXPECT_TRUE(IsColorDifferent64(0x8000000000000000ull, 0xFFFF7FFF7FFF7FFFull, 127));
    // The flattened colours are equal here, so the alpha distance alone decides: 0xFFFF - 0x8000 =
    // 32767, which is over 127 x 256 = 32512 and under 128 x 256 = 32768.
    EXPECT_FALSE(IsColorDifferent64(0x8000000000000000ull, 0xFFFF7FFF7FFF7FFFull, 128));
    EXPECT_FALSE(IsColorDifferent64(0x0000123400005678ull, 0x0000ABCD0000EF01ull, 2));
    EXPECT_TRUE(IsColorDifferent64(0x0000123400005678ull, 0x0000ABCD0000EF01ull, 1));
    // The channels are 0x0A00 = 2560 apart, so their sum 7680 equals 3 x 10 x 256 and still
    // passes; one more in the lowest channel makes 7681.
    EXPECT_FALSE(IsColorDifferent64(0xFFFF000000000000ull, 0xFFFF0A000A000A00ull, 10));
    EXPECT_TRUE(IsColorDifferent64(0xFFFF000000000000ull, 0xFFFF0A000A000A01ull, 10));

    EXPECT_FALSE(IsValueDifferent8(10, 11, 1));
    EXPECT_TRUE(IsValueDifferent8(10, 12, 1));
    EXPECT_TRUE(IsValueDifferent8(10, 11, 0));
    // The tolerance counts in steps of 256 for 16-bit values: a distance of 256 passes at 1, and
    // 257 does not.
    EXPECT_FALSE(IsValueDifferent16(1000, 1256, 1));
    EXPECT_TRUE(IsValueDifferent16(1000, 1257, 1));
}

TEST(ColourTests, DifferenceMaskOpAgrees)
{
    std::mt19937 rng(7);
    const int tolerances[] = {0, 1, 2, 10, 60, 254};
    std::vector<uint32_t> src(4096);
    // Random 32-bit colours are mostly far from a given key, so the loop also plants transparent
    // pixels and pixels with alpha 240 to 255 and channels 0 to 15, where the small tolerances can
    // go either way.
    for (auto& p : src) {
        p = rng();
        if (rng() % 4 == 0)
            p &= 0x00FFFFFFu;  // transparent
        if (rng() % 4 == 0)
            p = (p & 0x0F0F0F0Fu) | 0xF0000000u;  // near the key
    }
    for (int t : tolerances) {
        TBlendContext8 ctx = InitBlendParams8(kOpDifferenceMask);
        ctx.refColour = 0xF4030201u;
        ctx.tolerance = t;
        // The start value 7 is nonzero, so a pixel the span function leaves unwritten reads as
        // different and fails wherever the colours match.
        std::vector<uint8_t> dst(src.size(), 7);
        GetSpanFunc32To8(&ctx)(&ctx, dst.data(), src.data(), int(src.size()));
        for (size_t i = 0; i < src.size(); ++i)
            ASSERT_EQ(dst[i] != 0, IsColorDifferent(src[i], ctx.refColour, t)) << std::hex << src[i] << " t " << t;
    }
}

// ---- Scanline floods against a plain breadth-first flood ----

std::vector<uint8_t> TiledFloodPixels(const CImageTile8& m) { return TilePixels8(m); }

// Runs the same tests for the formats F1 to F64. The format brings its image type, tolerances and
// palette, and TFixture pairs a test image with its reference flood.
template <class F>
class ScanlineFloods : public testing::Test {};
using TTiledFloodFormats = testing::Types<F1, F8, F16, F32, F64>;
TYPED_TEST_SUITE(ScanlineFloods, TTiledFloodFormats);

// The whole output is compared, so a pixel filled by mistake fails just as a missed one does. A
// seed may lie outside the clip, as (0, 0) does for the first one, and the flood still has to
// return true.
TYPED_TEST(ScanlineFloods, FillTheConnectedAreaOfTheReference)
{
    using F = TypeParam;
    using Fix = TFixture<F>;
    // The first clip lies inside the image, the second ends one column past the 128-pixel tile
    // edge, and the third starts left of the image.
    const TRect clips[] = {TRect(100, 60, 150, 100), TRect(0, 0, 129, 200), TRect(-20, 120, 400, 500)};
    for (uint32_t seed : {1u, 2u}) {
        const Fix fix(seed);
        for (int t : F::Tolerances()) {
            const int seeds[][2] = {{0, 0}, {150, 10}, {127, 127}, {129, 128}, {299, 199}, {200, 150}};
            for (int c = -1; c < 3; ++c) {
                const TRect* clip = c < 0 ? nullptr : &clips[c];
                for (const auto& sd : seeds) {
                    CImageTile8 out;
                    ASSERT_TRUE(out.Resize(Fix::W, Fix::H));
                    TFloodResult r;
                    const bool ran = fix.img.ScanlineFlood(out, sd[0], sd[1], 255, t, clip, &r);
                    ASSERT_TRUE(ran);
                    bool leaked;
                    int count;
                    const auto want = fix.Reference(sd[0], sd[1], t, clip, leaked, count);
                    ASSERT_EQ(TiledFloodPixels(out), want) << "seed " << sd[0] << "," << sd[1] << " t " << t << " clip " << c;
                    EXPECT_EQ(r.count, count);
                    EXPECT_EQ(r.leaked != 0, leaked) << "seed " << sd[0] << "," << sd[1] << " clip " << c;
                }
            }
        }
    }
}

// 260 x 130 leaves 4 columns and 2 rows in the last tiles, so a fill that ran over whole tiles
// would show in the count and the rectangle.
TYPED_TEST(ScanlineFloods, RefuseASeedOutsideAndFillAUniformImage)
{
    typename TypeParam::Tiled img;
    ASSERT_TRUE(img.Resize(260, 130));
    img.FillUniform(TypeParam::Palette()[1]);
    CImageTile8 out;
    ASSERT_TRUE(out.Resize(260, 130));
    TFloodResult r;
    // A marker: a refused seed has to leave count as the caller had it.
    r.count = 77;
    for (const auto& s : {std::pair<int, int>{-1, 0}, {260, 0}, {0, -1}, {0, 130}}) {
        EXPECT_FALSE(img.ScanlineFlood(out, s.first, s.second, 255, 10, nullptr, &r));
        EXPECT_EQ(r.count, 77);
        EXPECT_EQ(r.leaked, 0);
        EXPECT_FALSE(out.HasTiles());
    }
    r.count = 0;
    ASSERT_TRUE(img.ScanlineFlood(out, 200, 100, 255, 10, nullptr, &r));
    EXPECT_EQ(r.count, 260 * 130);
    EXPECT_EQ(r.leaked, 1);
    EXPECT_EQ(out.GetContentRect(), TRect(0, 0, 260, 130));

    // Within a clip the edges of the clip do not leak.
    const TRect clip(10, 20, 30, 40);
    CImageTile8 clipped;
    ASSERT_TRUE(clipped.Resize(260, 130));
    TFloodResult rc;
    ASSERT_TRUE(img.ScanlineFlood(clipped, 15, 25, 255, 10, &clip, &rc));
    EXPECT_EQ(rc.count, 30 * 40);
    EXPECT_EQ(rc.leaked, 0);
    EXPECT_EQ(clipped.GetContentRect(), clip);
}

TEST(ScanlineFlood, OutlinesTouchingAtCornersHold)
{
    // A diamond of single pixels that meet only at their corners; the flood never moves diagonally.
    CImageTile8 ref;
    ASSERT_TRUE(ref.Resize(40, 40));
    for (int i = 0; i <= 10; ++i) {
        ref.SetPixel(20 + i, 10 + i, 9);
        ref.SetPixel(20 - i, 10 + i, 9);
        ref.SetPixel(20 + i, 30 - i, 9);
        ref.SetPixel(20 - i, 30 - i, 9);
    }
    CImageTile8 out;
    ASSERT_TRUE(out.Resize(40, 40));
    TFloodResult r;
    ASSERT_TRUE(ref.ScanlineFlood(out, 20, 20, 255, 0, nullptr, &r));
    EXPECT_EQ(r.leaked, 0);
    // The outline is the points with |x - 20| + |y - 20| = 10. Inside it the sum is at most 9, so
    // columns and rows run from 11 to 29, 19 of each.
    EXPECT_EQ(out.GetContentRect(), TRect(11, 11, 19, 19));
    uint8_t v;
    out.GetPixel(&v, 20, 10);
    EXPECT_EQ(v, 0);
}

// The flood must judge by the reference image and not by what the output holds: pixels already at
// 7 are filled, counted and end at 200.
TEST(ScanlineFlood, WritesOverEarlierOutputOnItsRuns)
{
    CImageTile8 ref;
    ASSERT_TRUE(ref.Resize(50, 3));
    CImageTile8 out;
    ASSERT_TRUE(out.Resize(50, 3));
    out.SetPixel(25, 1, 7);
    out.SetPixel(49, 0, 7);
    TFloodResult r;
    ASSERT_TRUE(ref.ScanlineFlood(out, 0, 1, 200, 0, nullptr, &r));
    EXPECT_EQ(r.count, 150);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 50; ++x) {
            uint8_t v;
            out.GetPixel(&v, x, y);
            ASSERT_EQ(v, 200) << x << "," << y;
        }
}

// ---- Short of memory: false, and the output as it was ----

TEST(ScanlineFlood, ShortOfMemoryLeavesTheOutputUnchanged)
{
    // Ten open rows, then a comb of 1,200 one-pixel corridors: the work list outgrows one block only after
    // the first rows are written. The output already holds two tiles.
    const int W = 2400, H = 300;
    // Unset pixels form the open rows and corridors, opaque black the walls. At tolerance 1 the
    // flood asks for identical colours, so the walls at odd x stop it and a corridor can be
    // entered only from the rows above.
    CImageTile32 ref;
    ASSERT_TRUE(ref.Resize(W, H));
    for (int x = 1; x < W; x += 2)
        for (int y = 10; y < H; ++y)
            ref.SetPixel(x, y, 0xFF000000u);
    CImageTile8 out;
    ASSERT_TRUE(out.Resize(W, H));
    out.FillRect(100, 0, 130, 5, 9);  // clear of the listed points, under the first runs
    const auto before = TiledFloodPixels(out);
    // The used rectangle is kept as well as the pixels, because a leftover tile of zeros would not
    // show in a pixel comparison.
    const TRect usedBefore = out.GetUsedRect();

    // The limit stays until it is set back. The flood is checked with EXPECT_FALSE, since a
    // failing ASSERT would leave the test before the reset and starve the floods that follow.
    SetFloodListLimitForTest(16 * 1024);
    TFloodResult r;
    EXPECT_FALSE(ref.ScanlineFlood(out, 0, 0, 255, 1, nullptr, &r));
    SetFloodListLimitForTest(0);
    EXPECT_EQ(TiledFloodPixels(out), before);
    EXPECT_EQ(out.GetUsedRect(), usedBefore) << "tiles made by the flood are gone again";
    EXPECT_EQ(r.count, 0);

    FailTileAllocationsForTest(1);
    EXPECT_FALSE(ref.ScanlineFlood(out, 0, 0, 255, 1, nullptr, &r));
    FailTileAllocationsForTest(0);
    EXPECT_EQ(TiledFloodPixels(out), before);

    // With both switches off the same call on the same output succeeds. It counts 1,200 corridors
    // of 290 pixels and 10 open rows of 2,400: 348,000 + 24,000 = 372,000.
    ASSERT_TRUE(ref.ScanlineFlood(out, 0, 0, 255, 1, nullptr, &r));
    EXPECT_EQ(r.count, (W / 2) * (H - 10) + 10 * W);
    // Even one byte for each of the 372,000 filled pixels would break this bound, so the list
    // cannot keep points that are done.
    EXPECT_LT(GetLastFloodListPeakBytes(), size_t(64 * 1024)) << "the list holds only the points still to come";
}

// ---- The row-cache flood ----

TEST(RowCacheFlood, MatchesTheTiledFloodAndStopsAtTheAreaCap)
{
    const TFixture<F8> fix(3);
    for (int t : {0, 10}) {
        TRowCache8 cache(&fix.img);
        CImageTile8 a, b;
        ASSERT_TRUE(a.Resize(fix.W, fix.H));
        ASSERT_TRUE(b.Resize(fix.W, fix.H));
        TFloodResult r;
        ASSERT_TRUE(fix.img.ScanlineFlood(a, 150, 10, 255, t, nullptr, &r));
        // The last argument is the area cap; null lets the flood run to its end.
        ASSERT_TRUE(FloodRowCache8(cache, b, 150, 10, 255, t, nullptr, nullptr));
        EXPECT_EQ(TiledFloodPixels(a), TiledFloodPixels(b));
    }
    TRowCache8 cache(&fix.img);
    CImageTile8 out;
    ASSERT_TRUE(out.Resize(fix.W, fix.H));
    EXPECT_FALSE(FloodRowCache8(cache, out, fix.W, 0, 255, 0, nullptr, nullptr));
    EXPECT_FALSE(out.HasTiles());
    // Reaching the cap makes the flood return false, but unlike a memory failure in ScanlineFlood
    // it does not roll back. The bounding rectangle of the written runs has to cover at least
    // 5,000 pixels and less than the whole image, which shows that the flood started and stopped
    // early.
    const int32_t cap = 5000;
    EXPECT_FALSE(FloodRowCache8(cache, out, 150, 10, 255, 0, nullptr, &cap));
    const TRect written = out.GetContentRect();
    EXPECT_GE(written.Area(), cap) << "the written runs stay";
    EXPECT_LT(written.Area(), int64_t(fix.W) * fix.H);

    EXPECT_EQ(cache.GetRow(-1), nullptr);
    EXPECT_EQ(cache.GetRow(fix.H), nullptr);
    const uint8_t* row = cache.GetRow(130);
    ASSERT_NE(row, nullptr);
    for (int x = 0; x < fix.W; ++x)
        ASSERT_EQ(row[x], fix.px[size_t(130) * fix.W + x]);
    cache.FreeRows();
    EXPECT_EQ(cache.rows[130], nullptr);
}

// ---- Closed areas of a line image ----

// Lines: a box outline from (10, 10) to (40, 30) and the area mask over (5, 5, 60, 40); the stop lines
// plug a gap in the right wall at (40, 18..21).
struct TLasso {
    CImageTile1 lines, stop;
    CImageTile8 area, out;
    TLasso()
    {
        EXPECT_TRUE(lines.Resize(200, 150));
        EXPECT_TRUE(stop.Resize(200, 150));
        EXPECT_TRUE(area.Resize(200, 150));
        EXPECT_TRUE(out.Resize(200, 150));
        for (int x = 10; x <= 40; ++x) {
            lines.SetPixel(x, 10, 1);
            lines.SetPixel(x, 30, 1);
        }
        for (int y = 10; y <= 30; ++y) {
            lines.SetPixel(10, y, 1);
            if (y < 18 || y > 21)
                lines.SetPixel(40, y, 1);
            else
                stop.SetPixel(40, y, 1);
        }
        // The mask covers columns 5 to 64 and rows 5 to 44, so its edge lies well inside the image
        // border and reaching one can be told from reaching the other.
        area.FillRect(5, 5, 60, 40, 255);
    }
};

TEST(ClosedAreaFlood, FlagsTheAreaEdgeAndTheImageBorder)
{
    {
        TLasso l;
        l.lines.SetPixel(40, 19, 1);  // closed without plugs
        l.lines.SetPixel(40, 18, 1);
        l.lines.SetPixel(40, 20, 1);
        l.lines.SetPixel(40, 21, 1);
        TClosedFloodResult r;
        ASSERT_TRUE(FloodClosedArea(20, 20, l.lines, l.out, l.area, 255, 0, &r));
        EXPECT_EQ(r.leaked, 0);
        EXPECT_EQ(r.touchedArea, 0);
        // The walls are at columns 10 and 40 and rows 10 and 30, which leaves 29 x 19 = 551
        // pixels; the lines themselves are not counted.
        EXPECT_EQ(r.count, 29 * 19);
        EXPECT_EQ(l.out.GetContentRect(), TRect(11, 11, 29, 19));
    }
    {
        TLasso l;  // the gap lets the area out to the edge of the area mask
        TClosedFloodResult r;
        ASSERT_TRUE(FloodClosedArea(20, 20, l.lines, l.out, l.area, 255, 0, &r));
        EXPECT_EQ(r.touchedArea, 1);
        EXPECT_EQ(r.leaked, 0);
        EXPECT_EQ(l.out.GetContentRect().x, 5);
    }
    {
        TLasso l;
        // With the mask everywhere there is no mask edge inside the image, so the same way out
        // through the gap now ends at the border: leaked is set and touchedArea is not.
        l.area.FillUniform(255);
        TClosedFloodResult r;
        ASSERT_TRUE(FloodClosedArea(20, 20, l.lines, l.out, l.area, 255, 0, &r));
        EXPECT_EQ(r.leaked, 1);
        EXPECT_EQ(r.touchedArea, 0);
        EXPECT_FALSE(FloodClosedArea(200, 0, l.lines, l.out, l.area, 255, 0, &r));
    }
}

// The stop lines first hold the flood like walls. Their pixels are filled and counted in lineCount
// if the area proves closed, and stay empty if it reaches the mask's edge.
TEST(ClosedAreaFlood, UnderLinesTakesThePlugsOfAClosedArea)
{
    {
        TLasso l;
        TClosedFloodResult r;
        ASSERT_TRUE(FloodClosedAreaUnderLines(20, 20, l.lines, l.out, l.area, l.stop, 255, 0, &r));
        EXPECT_EQ(r.touchedArea, 0);
        // The 551 inner pixels are counted without the plugs; the 4 plug pixels, rows 18 to 21,
        // are in lineCount. They widen the rectangle by one column, to 11 to 40.
        EXPECT_EQ(r.count, 29 * 19);
        EXPECT_EQ(r.lineCount, 4);
        EXPECT_EQ(l.out.GetContentRect(), TRect(11, 11, 30, 19));
        uint8_t v;
        l.out.GetPixel(&v, 40, 19);
        EXPECT_EQ(v, 255);
    }
    {
        // A second gap, in the top wall, reaches the area's edge: the plugs are left alone.
        TLasso l;
        l.lines.SetPixel(20, 10, 0);
        TClosedFloodResult r;
        ASSERT_TRUE(FloodClosedAreaUnderLines(20, 20, l.lines, l.out, l.area, l.stop, 255, 0, &r));
        EXPECT_EQ(r.touchedArea, 1);
        EXPECT_EQ(r.lineCount, 0);
        uint8_t v;
        l.out.GetPixel(&v, 40, 19);
        EXPECT_EQ(v, 0);
    }
    {
        TLasso l;
        SetFloodListLimitForTest(1);
        TClosedFloodResult r;
        EXPECT_FALSE(FloodClosedAreaUnderLines(20, 20, l.lines, l.out, l.area, l.stop, 255, 0, &r));
        SetFloodListLimitForTest(0);
        EXPECT_FALSE(l.out.HasTiles());
    }
}

// ---- The gap-closing flood ----

struct TGapMasks {
    // The flood runs over barrier pixels that match the seed pixel. A gate of 0 blocks it and 255
    // lets it pass. Bank values of 128 and 255 both stop the first phase, and the second phase
    // fills those at 255 that the area touches.
    CImageTile8 barrier, bank, gate, out;
    explicit TGapMasks(int w, int h)
    {
        EXPECT_TRUE(barrier.Resize(w, h));
        EXPECT_TRUE(bank.Resize(w, h));
        EXPECT_TRUE(gate.Resize(w, h));
        EXPECT_TRUE(out.Resize(w, h));
        gate.FillUniform(255);
    }
};

TEST(GapFlood, FillsTheSeedAreaThatTheGateAllows)
{
    // The barrier of the 8-bit fixture, the gate open everywhere and no bank: one 4-connected area.
    const TFixture<F8> fix(5);
    TGapMasks m(fix.W, fix.H);
    ASSERT_TRUE(m.barrier.CopyFrom(fix.img));
    const TRect limit(60, 30, 200, 140);
    for (const TRect* l : {static_cast<const TRect*>(nullptr), &limit}) {
        // (150, 10) and (0, 0) lie outside the limit, which covers columns 60 to 259 and rows 30
        // to 169; the call still returns true and must match the reference.
        for (const auto& sd : {std::pair<int, int>{150, 10}, {0, 0}, {200, 150}}) {
            m.out.Clear();
            ASSERT_TRUE(m.barrier.GapFloodFill(m.out, m.bank, m.gate, sd.first, sd.second, 255, l));
            bool leaked;
            int count;
            ASSERT_EQ(TiledFloodPixels(m.out), fix.Reference(sd.first, sd.second, 0, l, leaked, count))
                << sd.first << "," << sd.second << (l ? " limited" : "");
        }
    }
    const auto before = TiledFloodPixels(m.out);
    EXPECT_FALSE(m.barrier.GapFloodFill(m.out, m.bank, m.gate, -1, 0, 255, nullptr));
    EXPECT_FALSE(m.barrier.GapFloodFill(m.out, m.bank, m.gate, 0, fix.H, 255, nullptr));
    EXPECT_EQ(TiledFloodPixels(m.out), before);
}

TEST(GapFlood, StopsAtAClosedGateAndTakesTheFullBankInASecondPhase)
{
    // Two rooms joined by a corridor (rows 40..42) of an empty barrier: walls of 9 elsewhere.
    TGapMasks m(300, 100);
    m.barrier.FillRect(0, 0, 300, 100, 9);
    m.barrier.FillRect(10, 10, 100, 80, 0);
    m.barrier.FillRect(190, 10, 100, 80, 0);
    m.barrier.FillRect(110, 40, 80, 3, 0);
    // Column 150 is shut over the full height, so the flood from the left room ends at column 149:
    // 10 to 149 is 140 columns.
    m.gate.FillRect(150, 0, 1, 100, 0);  // closes the corridor
    ASSERT_TRUE(m.barrier.GapFloodFill(m.out, m.bank, m.gate, 50, 50, 255, nullptr));
    EXPECT_EQ(m.out.GetContentRect(), TRect(10, 10, 140, 80));

    // A bank plug across the corridor at columns 130..131 and a line of full bank over the wall above it
    // (where the barrier differs): both filled in the second phase; a plug of 128 fills nothing.
    m.gate.FillUniform(255);
    m.bank.FillRect(130, 40, 2, 3, 255);
    m.bank.FillRect(131, 20, 1, 20, 255);
    m.bank.FillRect(170, 40, 1, 3, 128);
    m.out.Clear();
    // The first phase stops at column 129, before the plug. The second adds columns 130 and 131
    // and climbs column 131 to row 20 through the wall: 10 to 131 is 122 columns.
    ASSERT_TRUE(m.barrier.GapFloodFill(m.out, m.bank, m.gate, 50, 50, 255, nullptr));
    EXPECT_EQ(m.out.GetContentRect(), TRect(10, 10, 122, 80));
    uint8_t v;
    m.out.GetPixel(&v, 131, 20);
    EXPECT_EQ(v, 255);
    // Past the plug the barrier and the gate are free, but the second phase takes bank pixels only
    // and does not go on into the corridor.
    m.out.GetPixel(&v, 132, 41);
    EXPECT_EQ(v, 0);
    m.out.Clear();
    // From the right room the flood runs along the corridor to column 171 and stops at the 128 in
    // column 170: a partial bank value blocks, yet is not filled.
    ASSERT_TRUE(m.barrier.GapFloodFill(m.out, m.bank, m.gate, 250, 50, 255, nullptr));
    m.out.GetPixel(&v, 170, 41);
    EXPECT_EQ(v, 0) << "a bank value below 255";
    m.out.GetPixel(&v, 171, 41);
    EXPECT_EQ(v, 255);

    // Cleared first, so a tile found after the failed call would be one it left behind.
    m.out.Clear();
    SetFloodListLimitForTest(1);
    EXPECT_FALSE(m.barrier.GapFloodFill(m.out, m.bank, m.gate, 50, 50, 255, nullptr));
    SetFloodListLimitForTest(0);
    EXPECT_FALSE(m.out.HasTiles());
}

}  // namespace
