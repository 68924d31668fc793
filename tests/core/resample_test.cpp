/*
 * Checks image stretching and single-point sampling by drawing the same content along several
 * routes and demanding equal pixels. A fixture holds one picture as a plain and as a tiled image,
 * so the plain, tiled and parallel stretches can be compared with each other, with the samplers,
 * and with an integer-only model of the area average. Other tests pin small results worked out by
 * hand, clipping, empty sources, progress reports and 1-bit sources. The threading switch,
 * thread-count override and test clock are process-wide, so tests that change them set them back
 * before the next test runs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/raster/resample_rows.h"
#include "core/tile/tiled_image.h"
#include "core/tile/tiled_pixels.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"

using namespace koru;

namespace {

constexpr int kFixture = 129;  // 2 x 2 tiles; column 128 and row 128 are tiles of their own

// Depends on the position alone, so a plain image and its tiled twin filled in separate calls get
// identical pixels. The offset on y matters at the origin: with x and y both 0 the hash would
// otherwise be 0, and the later shifts and multiplication would keep it 0.
uint32_t Hash(int x, int y)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y + 11) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 13);
}

// Per format: the tiled twin and a pixel made from a hash, colours with alphas of 0, full and between.
template <class TImage>
struct Fmt;
template <>
struct Fmt<CImage8> {
    using Tiled = CImageTile8;
    static uint8_t Make(uint32_t h) { return uint8_t(h); }
};
template <>
struct Fmt<CImage16> {
    using Tiled = CImageTile16;
    static uint16_t Make(uint32_t h) { return uint16_t(h); }
};
template <>
struct Fmt<CImage32> {
    using Tiled = CImageTile32;
    static uint32_t Make(uint32_t h)
    {
        // The top two bits choose the alpha: 0 gives transparent, 1 gives opaque, 2 and 3 take
        // bits 22 to 29. The colour bits stay even under alpha 0, so a transparent pixel whose
        // colour leaks into an average shows up as a mismatch. For example 0xC0FFEE11 has top bits
        // 3 and becomes 0x03FFEE11.
        const uint32_t a = (h >> 30) == 0 ? 0 : (h >> 30) == 1 ? 255 : (h >> 22) & 255;
        return a << 24 | (h & 0xFFFFFF);
    }
};
template <>
struct Fmt<CImage64> {
    using Tiled = CImageTile64;
    static uint64_t Make(uint32_t h)
    {
        // Same choice by the top two bits as for 32-bit pixels. The three colours come from
        // different shifts and multiples of the hash, so swapped channels do not compare equal by
        // accident. The products may wrap at 32 bits, which is harmless because just their low 16
        // bits are kept.
        const uint64_t a = (h >> 30) == 0 ? 0 : (h >> 30) == 1 ? 65535 : (h * 7u) & 0xFFFF;
        return a << 48 | uint64_t(h & 0xFFFF) << 32 | uint64_t((h >> 7) & 0xFFFF) << 16 | ((h * 13u) & 0xFFFF);
    }
};

template <class TImage>
typename TImage::Pixel PlainAt(const TImage& img, int x, int y)
{
    typename TImage::Pixel v;
    img.GetPixel(&v, x, y);
    return v;
}

template <class TTiled>
typename TTiled::Value TiledAt(const TTiled& img, int x, int y)
{
    typename TTiled::Value v;
    img.GetPixel(&v, x, y);
    return v;
}

// The 129 x 129 fixture, plain and tiled with the same content: tiles (0, 0) and (0, 1) allocated with
// hashed pixels, tile (1, 0) (column 128 of rows 0..127) unallocated with the non-zero uniform value u,
// tile (1, 1) unallocated and 0.
template <class TImage>
struct TFixture {
    using Tiled = typename Fmt<TImage>::Tiled;
    using Value = typename TImage::Pixel;

    TImage plain{kFixture, kFixture};
    Tiled tiled;
    // Has to be non-zero in each format, or tile (1, 0) could not be told from the empty tile (1,
    // 1). The seed gives 0x11 for 8 bits, 0xEE11 for 16 bits and an alpha of 3 for 32 bits.
    Value u = Fmt<TImage>::Make(0xC0FFEE11u);

    TFixture()
    {
        // EXPECT and not ASSERT, because the fatal macros contain a return statement with a value,
        // which a constructor does not accept.
        EXPECT_TRUE(tiled.Resize(kFixture, kFixture));
        for (int y = 0; y < kFixture; ++y)
            for (int x = 0; x < kFixture; ++x) {
                Value v = 0;
                if (x < 128)
                    v = Fmt<TImage>::Make(Hash(x, y));
                else if (y < 128)
                    v = u;
                plain.SetPixel(x, y, v);
                // Column 128 is written to the plain image alone. Setting it pixel by pixel in the
                // tiled one would defeat the purpose of the fixture, which needs tiles (1, 0) and
                // (1, 1) to stay unallocated so that readers take their uniform-value path.
                if (x < 128)
                    tiled.SetPixel(x, y, v);
            }
        tiled.SetTileValue(1, 0, u);
    }
};

// The order of the two conditions matters: first is uninitialised and may be read only after
// IsUniform has reported success.
template <class TImage>
bool IsAll(const TImage& img, typename TImage::Pixel v)
{
    typename TImage::Pixel first;
    return img.IsUniform(&first) && first == v;
}

// The sizes are asserted first because the loops run over a's size and read b at the same
// positions. A failing ASSERT leaves this helper only; the calling test carries on with its next
// statement.
template <class TImage>
void ExpectSame(const TImage& a, const TImage& b, const char* what)
{
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            ASSERT_EQ(PlainAt(a, x, y), PlainAt(b, x, y)) << what << " at " << x << "," << y;
}

template <class TImage, class TTiled>
void ExpectSameAsTiled(const TImage& a, const TTiled& b, const char* what)
{
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            ASSERT_EQ(PlainAt(a, x, y), TiledAt(b, x, y)) << what << " at " << x << "," << y;
}

// Progress against a hand-driven clock that moves past the throttle at every read.
int64_t g_resampleNow = 0;
// Each read moves the time on by 1000, so two reads never return the same time and the throttle
// does not swallow reports. That lets tests expect one report per row.
int64_t ResampleSteppingClock() { return g_resampleNow += 1000; }
std::vector<double> g_resampleReports;
bool g_resampleAnswer = true;
// Appends to a plain vector without a lock, so it relies on reports arriving from one thread at a
// time. The answer it returns is set by the test, which lets a test ask for a stop.
bool ResampleRecord(TProgressInfo* info)
{
    g_resampleReports.push_back(info->percent);
    return g_resampleAnswer;
}

// Installs the stepping clock around each test and empties the report list. The clock value itself
// is never set back, only moved forward, so time does not run backwards from one test to the next.
class ResampleProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetClockSourceForTest(ResampleSteppingClock);
        g_resampleNow += int64_t(1) << 40;  // far past the last report of any earlier test
        g_resampleReports.clear();
        g_resampleAnswer = true;
    }
    void TearDown() override
    {
        SetClockSourceForTest(nullptr);
        // Done here and not at the end of the tests, since a failing ASSERT returns from a test
        // early and would leave its thread count in force for later ones.
        SetThreadCountOverride(0);
    }
};

}  // namespace

// ---- Every driver and sampler: plain and tiled agree on the same content ----

template <class TImage>
class ResampleFormats : public ::testing::Test {};
using FormatTypes = ::testing::Types<CImage8, CImage16, CImage32, CImage64>;
TYPED_TEST_SUITE(ResampleFormats, FormatTypes);

TYPED_TEST(ResampleFormats, PlainAndTiledSamplersAgree)
{
    TFixture<TypeParam> f;
    using Value = typename TypeParam::Pixel;
    // Positions are 16.16 fixed point. In a 129-pixel image they cover pixel -2, pixel -1 at
    // fraction 0, half a pixel before the start, a spot inside tile 0, 127.25 with neighbours on
    // both sides of the tile edge, 128.5 whose right neighbour lies outside, the last fraction of
    // the last pixel, the width itself, and far beyond it.
    const int positions[] = {-65537, -65536, -32768, 0, 5 << 16 | 0x80FF, 127 << 16 | 0x4000, 128 << 16 | 0x8000,
                             (128 << 16) + 65535, 129 << 16, 200 << 16};
    for (int fx : positions)
        for (int fy : positions) {
            // The two start values differ on purpose: if neither sampler wrote its output, for
            // instance on a refused position, 1 and 2 would fail the comparison. This demands that
            // a refusal also stores the same value in both.
            Value a = 1, b = 2;
            const bool ra = f.plain.SampleBilinear(fx, fy, &a);
            EXPECT_EQ(ra, f.tiled.SampleBilinear(fx, fy, &b)) << fx << "," << fy;
            EXPECT_EQ(a, b) << "bilinear " << fx << "," << fy;
            for (bool wrap : {false, true}) {
                f.plain.SampleBicubic(fx, fy, &a, wrap);
                f.tiled.SampleBicubic(fx, fy, &b, wrap);
                EXPECT_EQ(a, b) << "bicubic " << fx << "," << fy << " wrap " << wrap;
            }
        }
    // Box sizes as 16.16 steps: several pixels, less than one pixel wide, larger than the whole
    // image, the smallest possible step, and a zero width. With a step of 3, column 42 covers
    // source columns 126 to 129, so its box crosses the tile edge at 128 and ends at the image
    // edge; column 64 starts at 192, outside the image.
    const int steps[][2] = {{3 << 16, 2 << 16}, {49152, 98304}, {200 << 16, 200 << 16}, {1, 1}, {0, 70000}};
    for (const auto& s : steps)
        for (int col : {0, 1, 21, 42, 63, 64, 200})
            for (int row : {0, 1, 42, 64, 127}) {
                Value a = 1, b = 2;
                f.plain.SampleArea(s[0], s[1], col, row, &a);
                f.tiled.SampleArea(s[0], s[1], col, row, &b);
                EXPECT_EQ(a, b) << "area " << s[0] << "x" << s[1] << " at " << col << "," << row;
            }
}

TYPED_TEST(ResampleFormats, EveryDriverGivesTheSamePixels)
{
    TFixture<TypeParam> f;
    using Tiled = typename Fmt<TypeParam>::Tiled;
    // An enlargement, a reduction, an unchanged width with a reduced height, a single pixel, and
    // whole factors of 2 and 3 (258 x 387 from 129 x 129), which take the nearest-copy route for
    // each kind.
    const int sizes[][2] = {{300, 200}, {50, 41}, {129, 7}, {1, 1}, {258, 387}};
    // Kind 0 is nearest, 1 bilinear, 2 bicubic and 3 the area average. The plain-to-plain result
    // is the reference for the other routes.
    for (const auto& size : sizes)
        for (int kind = 0; kind <= 3; ++kind) {
            SCOPED_TRACE(::testing::Message() << size[0] << "x" << size[1] << " kind " << kind);
            TypeParam fromPlain(size[0], size[1]), fromTiled(size[0], size[1]);
            fromPlain.Fill(0);
            fromTiled.Fill(0);
            EXPECT_TRUE(fromPlain.StretchFrom(f.plain, 0, 0, size[0], size[1], kind, nullptr));
            EXPECT_TRUE(fromTiled.StretchFromTiled(f.tiled, 0, 0, size[0], size[1], kind, nullptr));
            ExpectSame(fromPlain, fromTiled, "plain from tiled");
            Tiled tiled, parallel;
            ASSERT_TRUE(tiled.Resize(size[0], size[1]));
            ASSERT_TRUE(parallel.Resize(size[0], size[1]));
            EXPECT_TRUE(tiled.StretchFrom(f.tiled, 0, 0, size[0], size[1], kind, nullptr));
            ExpectSameAsTiled(fromPlain, tiled, "tiled from tiled");
            // The parallel form draws kinds 1 and 2 as nearest, so only kinds 0 and 3 can match
            // the plain result.
            if (kind == 3 || kind == 0) {
                EXPECT_TRUE(parallel.StretchFromParallel(f.tiled, 0, 0, size[0], size[1], kind, nullptr));
                ExpectSameAsTiled(fromPlain, parallel, "parallel");
            }
        }
}

// Every driver's bicubic pixels against the sampler, pixel by pixel at the positions the steps give, on
// rectangles that cross tile edges and the bands of the parallel form; the pixels around the rectangle
// keep the destination's fill.
TYPED_TEST(ResampleFormats, BicubicMatchesTheSamplerAtEveryPixel)
{
    using Tiled = typename Fmt<TypeParam>::Tiled;
    using Value = typename TypeParam::Pixel;
    TFixture<TypeParam> f;
    // A larger source of hashed pixels, every tile allocated but for a uniform one at (1, 1).
    TypeParam bigPlain(601, 457);
    Tiled bigTiled;
    ASSERT_TRUE(bigTiled.Resize(601, 457));
    const Value u = Fmt<TypeParam>::Make(0x5A5A1234u);
    for (int y = 0; y < 457; ++y)
        for (int x = 0; x < 601; ++x) {
            // Tile (1, 1) spans columns and rows 128 to 255. Its pixels are not set one by one in
            // the tiled image, so that it remains a uniform tile surrounded by allocated ones and
            // bicubic neighbourhoods mix both sorts.
            const bool uniform = x >> 7 == 1 && y >> 7 == 1;
            const Value v = uniform ? u : Fmt<TypeParam>::Make(Hash(x, y));
            bigPlain.SetPixel(x, y, v);
            if (!uniform)
                bigTiled.SetPixel(x, y, v);
        }
    bigTiled.SetTileValue(1, 1, u);
    struct Case {
        bool big;
        int dw, dh;
        TRect r;
    };
    // None of the sizes is a whole multiple of its source on both axes, since that would turn
    // bicubic into nearest copies; 1203 is one more than twice 601. The rectangles starting at
    // (37, 61) and (3, 130) begin inside a tile and cross tile edges, so a wrong offset within a
    // tile or band would shift pixels.
    const Case cases[] = {
        {false, 300, 260, TRect(0, 0, 300, 260)},  {false, 300, 260, TRect(37, 61, 200, 190)},
        {false, 64, 65, TRect(0, 0, 64, 65)},      {false, 1, 5, TRect(0, 0, 1, 5)},
        {false, 7, 1, TRect(0, 0, 7, 1)},          {true, 301, 229, TRect(0, 0, 301, 229)},
        {true, 255, 301, TRect(3, 130, 251, 170)}, {true, 1203, 61, TRect(0, 0, 1203, 61)},
    };
    const Value fill = Fmt<TypeParam>::Make(0xDEADBEEFu);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.big ? "601x457" : "129x129") << " to " << c.dw << "x" << c.dh
                                          << " rect " << c.r.x << "," << c.r.y << " " << c.r.w << "x" << c.r.h);
        const TypeParam& src = c.big ? bigPlain : f.plain;
        const Tiled& srcTiled = c.big ? bigTiled : f.tiled;
        const resample_detail::TStretchSteps s =
            resample_detail::StretchSteps(src.Width(), src.Height(), c.dw, c.dh, 2);
        // If the sizes had made the steps fall back to another kind, the comparison with the
        // bicubic sampler below would test the wrong rule.
        ASSERT_EQ(s.kind, 2);
        TypeParam fromPlain(c.dw, c.dh), fromTiled(c.dw, c.dh);
        fromPlain.Fill(fill);
        fromTiled.Fill(fill);
        Tiled tiled;
        ASSERT_TRUE(tiled.Resize(c.dw, c.dh));
        // Gives the tiled destination the same background as the plain ones, as uniform tile
        // values. A tile that the stretch touches in part must therefore carry this value over to
        // its undrawn pixels.
        for (int row = 0; row < tiled.TilesY(); ++row)
            for (int col = 0; col < tiled.TilesX(); ++col)
                tiled.SetTileValue(col, row, fill);
        EXPECT_TRUE(fromPlain.StretchFrom(src, c.r.x, c.r.y, c.r.w, c.r.h, 2, nullptr));
        EXPECT_TRUE(fromTiled.StretchFromTiled(srcTiled, c.r.x, c.r.y, c.r.w, c.r.h, 2, nullptr));
        EXPECT_TRUE(tiled.StretchFrom(srcTiled, c.r.x, c.r.y, c.r.w, c.r.h, 2, nullptr));
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                Value expect = fill;
                if (c.r.Contains(x, y)) {
                    // The position is counted from the destination's origin, not from the
                    // rectangle's corner: the rectangle selects which pixels are drawn and does
                    // not change the scale. For rectangle (37, 61, 200, 190) the first drawn
                    // column samples at 37 x stepX.
                    ASSERT_TRUE(src.SampleBicubic(x * s.stepX, y * s.stepY, &expect, false));
                }
                ASSERT_EQ(PlainAt(fromPlain, x, y), expect) << "plain at " << x << "," << y;
                ASSERT_EQ(PlainAt(fromTiled, x, y), expect) << "from tiled at " << x << "," << y;
                ASSERT_EQ(TiledAt(tiled, x, y), expect) << "tiled at " << x << "," << y;
            }
    }
}

// Reading a source of uniform tiles into a destination that already holds the same value must
// leave the destination without allocated tiles. The plain pass then checks the arithmetic: full
// value in must give exactly full value out, with no loss of one from rounding at box borders or
// image edges.
TYPED_TEST(ResampleFormats, UniformSourceMakesNoTilesAndUniformBoxesStayExact)
{
    using Tiled = typename Fmt<TypeParam>::Tiled;
    using Value = typename TypeParam::Pixel;
    // Full value, or opaque white.
    const Value full = Value(~Value(0));
    Tiled src, dst;
    ASSERT_TRUE(src.Resize(300, 260));
    ASSERT_TRUE(dst.Resize(170, 90));
    for (int row = 0; row < src.TilesY(); ++row)
        for (int col = 0; col < src.TilesX(); ++col)
            src.SetTileValue(col, row, full);
    TypeParam plainSrc(300, 260), plainDst(170, 90);
    plainSrc.Fill(full);
    // Bicubic is left out: its float sums are not exact for 16-bit channels next to the 0 outside.
    for (int kind : {0, 1, 3}) {
        dst.Clear();
        for (int row = 0; row < dst.TilesY(); ++row)
            for (int col = 0; col < dst.TilesX(); ++col)
                dst.SetTileValue(col, row, full);
        dst.StretchFrom(src, 0, 0, 170, 90, kind, nullptr);
        EXPECT_FALSE(dst.HasTiles()) << "kind " << kind;
        // Starting from 0 proves the pixels were really drawn; the tiled destination above starts
        // at the expected value and by itself could not show that.
        plainDst.Fill(0);
        plainDst.StretchFrom(plainSrc, 0, 0, 170, 90, kind, nullptr);
        EXPECT_TRUE(IsAll(plainDst, full)) << "kind " << kind;
    }
}

// ---- Whole multiples, bilinear and its refusals ----

TEST(Resample, WholeMultiplesAreNearestCopiesForEveryKind)
{
    CImage32 src(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            src.SetPixel(x, y, Fmt<CImage32>::Make(Hash(x, y)));
    // With whole factors of 3 and 2 each kind must give source pixel (x / 3, y / 2), so
    // destination (299, 199) is source (99, 99) with no mixing. The unchanged size is the same
    // rule with a factor of 1.
    for (int kind = 0; kind <= 3; ++kind) {
        CImage32 big(300, 200), same(100, 100);
        big.StretchFrom(src, 0, 0, 300, 200, kind, nullptr);
        same.StretchFrom(src, 0, 0, 100, 100, kind, nullptr);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                ASSERT_EQ(PlainAt(big, x, y), PlainAt(src, x / 3, y / 2)) << kind << ": " << x << "," << y;
        ExpectSame(same, src, "same size");
    }
}

TEST(Resample, BilinearThreeToFiveKeepsTheEndsAndMixesBetween)
{
    // Bilinear aligns the end pixels of both images, so the step is (3 - 1) / (5 - 1) = 0.5 and
    // the five columns sample at 0, 0.5, 1, 1.5 and 2. Columns 0, 2 and 4 hit source pixels
    // exactly.
    CImage8 src8(3, 1);
    CImage16 src16(3, 1);
    CImage32 src32(3, 1);
    const uint8_t v[3] = {10, 200, 50};
    for (int x = 0; x < 3; ++x) {
        src8.SetPixel(x, 0, v[x]);
        src16.SetPixel(x, 0, uint16_t(v[x] * 257));
        src32.SetPixel(x, 0, 0xFF000000u | v[x] * 0x010101u);
    }
    CImage8 d8(5, 1);
    CImage16 d16(5, 1);
    CImage32 d32(5, 1);
    d8.StretchFrom(src8, 0, 0, 5, 1, 1, nullptr);
    d16.StretchFrom(src16, 0, 0, 5, 1, 1, nullptr);
    d32.StretchFrom(src32, 0, 0, 5, 1, 1, nullptr);
    // Columns 1 and 3 sample at fraction byte 128: weights 127 and 128.
    const uint8_t expect8[5] = {10, 105, 200, 124, 50};
    // The 16-bit mixes are rounded by the added 127, while the 8-bit ones above are cut: (127 x
    // 200 + 128 x 50) / 255 is 124.7 and gives 124. Both roundings are pinned here, so changing
    // one of them fails this test.
    const uint16_t expect16[5] = {2570, (127 * 2570 + 128 * 51400 + 127) / 255, 51400,
                                  (127 * 51400 + 128 * 12850 + 127) / 255, 12850};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(PlainAt(d8, x, 0), expect8[x]) << x;
        EXPECT_EQ(PlainAt(d16, x, 0), expect16[x]) << x;
        EXPECT_EQ(PlainAt(d32, x, 0) >> 24, 255u) << x;
    }
}

TEST(Resample, BilinearEdgesOfThePlainSamplers)
{
    CImage8 img8(4, 4);
    CImage16 img16(4, 4);
    CImage32 img32(4, 4);
    CImage64 img64(4, 4);
    img8.Fill(200);
    img16.Fill(65535);
    img32.Fill(0xFF336699u);
    img64.Fill(0xFFFF111122223333ull);
    struct Case {
        int fx;
        bool ok;
        uint8_t v8;
        uint16_t v16;
        uint32_t v32;
        uint64_t v64;
    };
    // The row is sampled at exactly 1, so only the horizontal weights act. At half a pixel left,
    // 200 x 128 / 255 gives 100 and 65535 x 128 / 255 gives 32896. With alpha formats the alpha
    // alone shrinks, 255 to 0x80, and the colour stays, because the outside has alpha 0 and adds
    // no colour.
    const Case cases[] = {
        {-65537, false, 0, 0, 0, 0},  // pixel -2: refused
        {-65536, true, 0, 0, 0, 0},   // pixel -1 at fraction 0: column 0 weighs 0
        // Half a pixel left: the outside 0 and column 0 at fraction byte 128 (weight 128 of 255).
        {-32768, true, 100, 32896, 0x80336699u, 0x8080111122223333ull},
        {2 << 16 | 0x8000, true, 200, 65535, 0xFF336699u, 0xFFFF111122223333ull},
        {4 << 16, false, 0, 0, 0, 0},  // at the width: refused
    };
    for (const Case& c : cases) {
        // Outputs start at 1 so that a refused position is seen to store 0 and not merely to
        // return false.
        uint8_t v8 = 1;
        uint16_t v16 = 1;
        uint32_t v32 = 1;
        uint64_t v64 = 1;
        EXPECT_EQ(img8.SampleBilinear(c.fx, 1 << 16, &v8), c.ok) << c.fx;
        EXPECT_EQ(img16.SampleBilinear(c.fx, 1 << 16, &v16), c.ok) << c.fx;
        EXPECT_EQ(img32.SampleBilinear(c.fx, 1 << 16, &v32), c.ok) << c.fx;
        EXPECT_EQ(img64.SampleBilinear(c.fx, 1 << 16, &v64), c.ok) << c.fx;
        EXPECT_EQ(v8, c.v8) << c.fx;
        EXPECT_EQ(v16, c.v16) << c.fx;
        EXPECT_EQ(v32, c.v32) << c.fx;
        EXPECT_EQ(v64, c.v64) << c.fx;
    }
    // Four transparent neighbours of different colours give 0.
    CImage32 clear(2, 2);
    clear.SetPixel(0, 0, 0x00FF0000u);
    clear.SetPixel(1, 0, 0x0000FF00u);
    clear.SetPixel(0, 1, 0x000000FFu);
    clear.SetPixel(1, 1, 0x00FFFFFFu);
    uint32_t out = 1;
    // Half a pixel on both axes gives each of the four neighbours a share. Their alphas sum to 0,
    // the case where dividing the colours by the alpha has to be avoided.
    EXPECT_TRUE(clear.SampleBilinear(0x8000, 0x8000, &out));
    EXPECT_EQ(out, 0u);
    // Four opaque 64-bit pixels of different colours stay opaque.
    CImage64 opaque(2, 2);
    opaque.SetPixel(0, 0, 0xFFFF000000000000ull);
    opaque.SetPixel(1, 0, 0xFFFFFFFF00000000ull);
    opaque.SetPixel(0, 1, 0xFFFF0000FFFF0000ull);
    opaque.SetPixel(1, 1, 0xFFFF00000000FFFFull);
    uint64_t o64 = 0;
    EXPECT_TRUE(opaque.SampleBilinear(0x8000, 0x8000, &o64));
    // The four weights are rounded separately, so they must still add up to exactly full weight,
    // or an opaque picture would come out slightly transparent.
    EXPECT_EQ(o64 >> 48, 65535u);
}

// ---- Area averages ----

TEST(Resample, AreaWeightsOfSmallBoxes)
{
    struct Case {
        std::vector<uint8_t> src;
        int dw;
        std::vector<uint8_t> out;
    };
    // Quotients are cut, not rounded: pixel 1 of 3 -> 4 is (40 x 63 + 200 x 128) / 191 = 147.2.
    // The 184 where a plain mean of 120 and 250 gives 185 comes from the border rounding that
    // TAreaSumByHand spells out: 120 at weight 65025 counts as 30599 instead of 30600, and the
    // mean lands just below 185.
    const Case cases[] = {
        // 3 -> 4 (step 49152): pixel 0 is source 0, pixel 3 source 2 (its box ends on the image edge), pixel 1
        // mixes sources 0 and 1 at 63 x 255 and 128 x 255.
        {{40, 200, 90}, 4, {40, 147, 163, 90}},
        // 4 -> 2: pixel 1 is the mean of sources 2 and 3; pixel 0 that of 0 and 1 with source 2 at weight 255.
        {{10, 60, 120, 250}, 2, {35, 184}},
    };
    for (const Case& c : cases) {
        const int sw = int(c.src.size());
        CImage8 src(sw, 1), dst(c.dw, 1);
        for (int x = 0; x < sw; ++x)
            src.SetPixel(x, 0, c.src[x]);
        dst.StretchFrom(src, 0, 0, c.dw, 1, 3, nullptr);
        for (int x = 0; x < c.dw; ++x)
            EXPECT_EQ(PlainAt(dst, x, 0), c.out[x]) << sw << "->" << c.dw << " at " << x;
    }
    // Source 2 in the 4 -> 2 box of pixel 0 covers nothing but counts at weight 255: a bright source 2
    // lifts the mean by less than one step per 255.
    CImage8 src(4, 1), dst(2, 1);
    src.Fill(0);
    src.SetPixel(2, 0, 255);
    dst.StretchFrom(src, 0, 0, 2, 1, 3, nullptr);
    // In units of 255 the weights are 255, 255 and 1, so the mean is 255 / 511, below 1, and is
    // cut to 0.
    EXPECT_EQ(PlainAt(dst, 0, 0), 0);
}

// Each colour is summed times its pixel's alpha and divided by the alpha sum, so a transparent
// pixel lowers the alpha but does not tint the result. The alphas 255 and 0 average to 127.5, cut
// to 0x7F, and 65535 and 0 to 32767, while the colour of the opaque pixel comes back exactly.
TEST(Resample, AreaColourIsWeightedByAlpha)
{
    CImage32 src(2, 1), dst(1, 1);
    src.SetPixel(0, 0, 0xFF123456u);
    src.SetPixel(1, 0, 0x00ABCDEFu);
    dst.StretchFrom(src, 0, 0, 1, 1, 3, nullptr);
    EXPECT_EQ(PlainAt(dst, 0, 0), 0x7F123456u);
    CImage64 src64(2, 1), dst64(1, 1);
    src64.SetPixel(0, 0, 0xFFFF123456789ABCull);
    src64.SetPixel(1, 0, 0x0000FFFFFFFFFFFFull);
    dst64.StretchFrom(src64, 0, 0, 1, 1, 3, nullptr);
    EXPECT_EQ(PlainAt(dst64, 0, 0) & 0xFFFFFFFFFFFFull, 0x123456789ABCull);
    EXPECT_EQ(PlainAt(dst64, 0, 0) >> 48, 32767u);
}

TEST(Resample, AreaSumsOfLargeBoxesDoNotWrap)
{
    // One box of 5000 x 5000 opaque pixels of 16-bit channels near full: the channel sums pass 2^64.
    CImageTile64 src;
    // The sum for one channel is about 25,000,000 x 65535 x 65535 x 255, near 2.7e19, while 64
    // bits end at about 1.8e19. Uniform tile values provide that many pixels without the 200 MB a
    // pixel-by-pixel source would take.
    ASSERT_TRUE(src.Resize(5000, 5000));
    const uint64_t colour = 0xFFFFFFF0FFF1FFF2ull;
    for (int row = 0; row < src.TilesY(); ++row)
        for (int col = 0; col < src.TilesX(); ++col)
            src.SetTileValue(col, row, colour);
    CImage64 dst(1, 1);
    dst.StretchFromTiled(src, 0, 0, 1, 1, 3, nullptr);
    EXPECT_EQ(PlainAt(dst, 0, 0), colour);
}

namespace {

// The sums of a box with integer arithmetic only, the area average's formulas written out.
template <class V>
struct TAreaSumByHand {
    // Pixels of 4 and 8 bytes have alpha in the top channel and three colours below it; smaller
    // ones are a single value.
    static constexpr bool kColour = sizeof(V) >= 4;
    static constexpr int kBits = sizeof(V) == 8 ? 16 : 8;
    static constexpr uint64_t kMax = (uint64_t(1) << kBits) - 1;
    // Wider than 64 bits because each term multiplies a 16-bit colour by a weighted alpha, and
    // large boxes overflow 64 bits.
    unsigned __int128 c[3] = {0, 0, 0};
    uint64_t a = 0, w = 0, v = 0, first = 0;
    bool any = false, uniform = true;

    // Division by 255 through shifts. It is exact for 65025, which gives 255, but can fall one
    // short for larger products: 120 x 65025 gives 30599, not 30600. The tested code must show the
    // same shortfall, so this must not be replaced by a true division.
    static uint64_t R8(uint64_t x) { return (((x + 1) >> 8) + x + 1) >> 8; }
    // Remembers the first value of the box and whether the later ones equal it. For colour formats
    // the value is the alpha, so a box of equal alphas counts as uniform even when its colours
    // differ.
    void Note(uint64_t t)
    {
        uniform &= !any || t == first;
        first = any ? first : t;
        any = true;
    }
    void Add(V p, uint64_t weight, bool inner)
    {
        w += weight;
        const uint64_t value = kColour ? uint64_t(p) >> (3 * kBits) : uint64_t(p);
        Note(value);
        // Pixels wholly inside the box have the full weight 255 x 255 = 65025, for which dividing
        // by 255 leaves exactly value x 255. Border pixels go through R8 and may lose one. Both
        // sorts of part are thus on the same scale, value x weight / 255.
        const uint64_t part = inner ? value * 255u : R8(value * weight);
        if (!kColour) {
            v += part;
            return;
        }
        a += part;
        // Multiplying by the pixel's weighted alpha, not by the plain weight, is what lets Result
        // divide by the alpha sum to get the colour back.
        for (int i = 0; i < 3; ++i)
            c[i] += (unsigned __int128)((uint64_t(p) >> (i * kBits)) & kMax) * part;
    }
    // WalkAreaBox is handed this object; border pixels come with a weight and inner ones without,
    // since theirs is the fixed full weight.
    void Border(V p, uint32_t weight) { Add(p, weight, false); }
    void Inner(V p) { Add(p, 65025u, true); }
    V Result() const
    {
        const uint64_t sum = kColour ? a : v;
        // Covers an empty box and a box of zero values or zero alphas. It must come before the
        // divisions, because a zero w or a zero alpha sum ends up here.
        if (sum == 0)
            return 0;
        // The parts were already divided by 255, so the sum is scaled back by 255 before dividing
        // by the weights. A uniform box bypasses this to stay exact: two border pixels of 120 at
        // full weight would sum to 61198 and give 119.
        const uint64_t mean = uniform ? first : uint64_t((unsigned __int128)sum * 255u / w);
        if (!kColour)
            return V(mean);
        uint64_t out = mean << (3 * kBits);
        for (int i = 0; i < 3; ++i)
            out |= uint64_t(c[i] / a) << (i * kBits);
        return V(out);
    }
};

// Every pixel of the tiled source stretched into dst (plain or tiled) against the box walk with sums by
// hand; dst holds the stretch of (x, y, w, h), 0 elsewhere.
template <class TTiled, class TDst>
void ExpectAreaByHand(const TTiled& src, const TDst& dst, const TRect& r)
{
    using V = typename TTiled::Value;
    // The steps follow from the full image sizes and not from r. The kind is checked as in the
    // bicubic test: a fallback to nearest would make the box sums meaningless as a reference.
    const resample_detail::TStretchSteps s =
        resample_detail::StretchSteps(src.Width(), src.Height(), dst.Width(), dst.Height(), 3);
    ASSERT_EQ(s.kind, 3);
    const TTiledPixels<TTiled> reader(src);
    for (int y = 0; y < dst.Height(); ++y)
        for (int x = 0; x < dst.Width(); ++x) {
            V want = 0;
            if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) {
                TAreaSumByHand<V> sum;
                WalkAreaBox(reader, s.stepX, s.stepY, x, y, sum);
                want = sum.Result();
            }
            V got = 0;
            dst.GetPixel(&got, x, y);
            ASSERT_EQ(uint64_t(got), uint64_t(want)) << dst.Width() << "x" << dst.Height() << " at " << x << "," << y;
        }
}

}  // namespace

// The area average a row of boxes at a time, on one thread and on the pool, against the box walk summed
// by hand: shrinking by 2, by 3 and by ratios between, stretching up, one box over everything, a part of
// the destination; boxes that cross tile edges and uniform tiles, every format.
TYPED_TEST(ResampleFormats, AreaRowsMatchTheBoxSumsByHand)
{
    TFixture<TypeParam> f;
    using Tiled = typename Fmt<TypeParam>::Tiled;
    struct Case {
        int w, h;
        TRect rect;
    };
    const Case cases[] = {{64, 64, TRect(0, 0, 64, 64)},   {43, 50, TRect(0, 0, 43, 50)},
                          {100, 77, TRect(0, 0, 100, 77)}, {200, 140, TRect(0, 0, 200, 140)},
                          {1, 1, TRect(0, 0, 1, 1)},       {90, 90, TRect(5, 3, 60, 70)}};
    // The parallel form is run with threading off as well, since it has to give the same pixels
    // when no pool takes part.
    for (bool threads : {false, true}) {
        SetMultiThreadEnabled(threads);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " threads " << threads);
            Tiled serial, parallel;
            ASSERT_TRUE(serial.Resize(c.w, c.h));
            ASSERT_TRUE(parallel.Resize(c.w, c.h));
            serial.StretchFrom(f.tiled, c.rect.x, c.rect.y, c.rect.w, c.rect.h, 3, nullptr);
            parallel.StretchFromParallel(f.tiled, c.rect.x, c.rect.y, c.rect.w, c.rect.h, 3, nullptr);
            ExpectAreaByHand(f.tiled, serial, c.rect);
            ExpectAreaByHand(f.tiled, parallel, c.rect);
            TypeParam plain(c.w, c.h);
            // ExpectAreaByHand expects 0 outside the rectangle, and in the 90 x 90 case the
            // rectangle leaves a margin.
            plain.Fill(0);
            plain.StretchFromTiled(f.tiled, c.rect.x, c.rect.y, c.rect.w, c.rect.h, 3, nullptr);
            ExpectAreaByHand(f.tiled, plain, c.rect);
        }
    }
    SetMultiThreadEnabled(true);
}

// Boxes of about a million pixels (8-bit colour) and a few thousand (16-bit colour), the largest whose
// quotients go through doubles, against the sums by hand.
TEST(Resample, AreaQuotientsOfLargeBoxesAreExact)
{
    CImageTile32 src32;
    ASSERT_TRUE(src32.Resize(1030, 1021));
    for (int y = 0; y < 1021; ++y)
        for (int x = 0; x < 1030; ++x)
            src32.SetPixel(x, y, Fmt<CImage32>::Make(Hash(x, y)));
    CImageTile64 src64;
    ASSERT_TRUE(src64.Resize(130, 67));
    for (int y = 0; y < 67; ++y)
        for (int x = 0; x < 130; ++x)
            src64.SetPixel(x, y, Fmt<CImage64>::Make(Hash(x, y)));
    // At 1 x 1 the single box holds 1030 x 1021 = 1,051,630 pixels of 32 bits or 130 x 67 = 8710
    // pixels of 64 bits. At 3 x 2 each box has about a sixth of that and also has fractional
    // borders.
    for (const TRect& size : {TRect(0, 0, 1, 1), TRect(0, 0, 3, 2)}) {
        CImage32 dst32(size.w, size.h);
        dst32.StretchFromTiled(src32, 0, 0, size.w, size.h, 3, nullptr);
        ExpectAreaByHand(src32, dst32, size);
        CImage64 dst64(size.w, size.h);
        dst64.StretchFromTiled(src64, 0, 0, size.w, size.h, 3, nullptr);
        ExpectAreaByHand(src64, dst64, size);
    }
}

// ---- Sources past 32767 pixels ----

TEST(Resample, PositionsOfWideSourcesDoNotOverflow)
{
    // Positions past 32767 source pixels do not fit 16.16 in 32 bits.
    CImage8 src(70000, 1);
    src.Fill(10);
    for (int x = 35000; x < 70000; ++x)
        src.SetPixel(x, 0, 200);
    src.SetPixel(69999, 0, 77);
    CImage8 area(3, 1), nearest(3, 1), bilinear(5, 1);
    // The area and nearest steps are 70000 / 3 = 23333.3, so column 2 begins at source pixel
    // 46666. In 16.16 that is over 3 billion, past a signed 32-bit integer, and a wrapped position
    // would miss the half filled with 200. The bilinear step is 69999 / 4, which puts column 4
    // exactly on pixel 69999.
    area.StretchFrom(src, 0, 0, 3, 1, 3, nullptr);
    nearest.StretchFrom(src, 0, 0, 3, 1, 0, nullptr);
    bilinear.StretchFrom(src, 0, 0, 5, 1, 1, nullptr);
    EXPECT_EQ(PlainAt(area, 0, 0), 10);
    EXPECT_EQ(PlainAt(area, 2, 0), 199);  // one pixel of 77 among 23334 of 200
    EXPECT_EQ(PlainAt(nearest, 2, 0), 200);
    EXPECT_EQ(PlainAt(bilinear, 0, 0), 10);
    EXPECT_EQ(PlainAt(bilinear, 4, 0), 77);  // the last column samples the last source pixel
}

// ---- Rectangles, bad input, unknown kinds ----

TEST(Resample, RectanglesClipAndSourcesWithoutPixelsDrawNothing)
{
    CImage8 src(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            src.SetPixel(x, y, uint8_t(Hash(x, y)));
    CImage8 whole(11, 9);
    whole.StretchFrom(src, 0, 0, 11, 9, 1, nullptr);
    struct Case {
        int x, y, w, h;
        TRect drawn;
    };
    // The extreme values test that the right and bottom edges are found without overflow: 3 +
    // INT_MAX does not fit an int, yet the rectangle must clip to 8 columns. INT_MIN + INT_MAX is
    // -1, so that rectangle ends before the image begins. Zero and negative widths draw nothing.
    const Case cases[] = {
        {-5, -3, INT_MAX, INT_MAX, TRect(0, 0, 11, 9)},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, TRect()},
        {3, 2, INT_MAX, 4, TRect(3, 2, 8, 4)},
        {INT_MAX - 1, 0, INT_MAX, 9, TRect()},
        {4, 4, 0, 3, TRect()},
        {4, 4, -3, 3, TRect()},
    };
    for (const Case& c : cases) {
        CImage8 dst(11, 9);
        dst.Fill(1);
        EXPECT_TRUE(dst.StretchFrom(src, c.x, c.y, c.w, c.h, 1, nullptr));
        // Inside the clipped rectangle the pixels must equal those of the full stretch, which
        // shows that clipping moves no sampling position and that w and h do not set the scale.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 11; ++x)
                ASSERT_EQ(PlainAt(dst, x, y), c.drawn.Contains(x, y) ? PlainAt(whole, x, y) : 1)
                    << c.x << "," << c.y << " " << c.w << "x" << c.h << " at " << x << "," << y;
    }
    // A tiled source that was never sized has no pixels.
    CImageTile8 none;
    CImageTile8 tiledDst;
    ASSERT_TRUE(tiledDst.Resize(10, 10));
    CImage8 dst(10, 10);
    dst.Fill(3);
    // A source without pixels is no failure: the calls return true, leave the destination's pixels
    // alone and allocate no tiles.
    for (int kind = 0; kind <= 3; ++kind) {
        EXPECT_TRUE(dst.StretchFromTiled(none, 0, 0, 10, 10, kind, nullptr));
        EXPECT_TRUE(tiledDst.StretchFrom(none, 0, 0, 10, 10, kind, nullptr));
        EXPECT_TRUE(tiledDst.StretchFromParallel(none, 0, 0, 10, 10, kind, nullptr));
    }
    CImageTile1 noBits;
    CImageTile1 bitsDst;
    ASSERT_TRUE(bitsDst.Resize(10, 10));
    EXPECT_TRUE(bitsDst.StretchFrom(noBits, 0, 0, 10, 10, nullptr));
    EXPECT_TRUE(dst.StretchFromTile1(noBits, 0, 0, 10, 10, 3, nullptr));
    EXPECT_TRUE(dst.IsAll(3));
    EXPECT_FALSE(tiledDst.HasTiles());
    EXPECT_FALSE(bitsDst.HasTiles());
}

TEST_F(ResampleProgress, UnknownKindDrawsNothingButReportsEveryRow)
{
    CImage8 src(3, 3), dst(5, 4);
    src.Fill(9);
    dst.Fill(77);
    EXPECT_TRUE(dst.StretchFrom(src, 0, 0, 5, 4, 5, ResampleRecord));
    EXPECT_TRUE(dst.IsAll(77));
    // One report comes per destination row with the share of rows before it, row x 100 / 4, so the
    // first is 0 and 100 is not reported.
    EXPECT_EQ(g_resampleReports, (std::vector<double>{0.0, 25.0, 50.0, 75.0}));
    // A stop answer does not stop a stretch.
    g_resampleReports.clear();
    // The four reports and the fully drawn image show that all rows are processed although the
    // callback answers false.
    g_resampleAnswer = false;
    dst.StretchFrom(src, 0, 0, 5, 4, 0, ResampleRecord);
    EXPECT_EQ(g_resampleReports.size(), 4u);
    EXPECT_TRUE(dst.IsAll(9));
}

// ---- The parallel form ----

TEST(ResampleParallel, OtherKindsAreNearestAtTheStepsOfTheSizes)
{
    // 5 -> 3 columns: with the corner-aligned step of 2 the last column would fall past the source.
    CImageTile8 src, dst, nearest;
    ASSERT_TRUE(src.Resize(5, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            src.SetPixel(x, y, uint8_t(10 + x + 10 * y));
    ASSERT_TRUE(nearest.Resize(3, 3));
    nearest.StretchFrom(src, 0, 0, 3, 3, 0, nullptr);
    for (int kind : {1, 2, 4}) {
        ASSERT_TRUE(dst.Resize(3, 3));
        EXPECT_TRUE(dst.StretchFromParallel(src, 0, 0, 3, 3, kind, nullptr));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(TiledAt(dst, x, y), TiledAt(nearest, x, y)) << kind << ": " << x << "," << y;
                // The source values run from 10 to 54, so a 0 can only mean a pixel that was not
                // drawn or was read from outside the source.
                EXPECT_NE(TiledAt(dst, x, y), 0) << kind << ": " << x << "," << y;
            }
    }
}

TEST(ResampleParallel, PartialTileWritesOnlyTheRectangle)
{
    TFixture<CImage16> f;
    CImageTile16 serial, parallel;
    ASSERT_TRUE(serial.Resize(300, 300));
    ASSERT_TRUE(parallel.Resize(300, 300));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            serial.SetTileValue(col, row, 7);
            parallel.SetTileValue(col, row, 7);
        }
    // Columns 100 to 159 and rows 120 to 169 cross both tile edges at 128 and fill no tile
    // completely. Each tile created for the drawing must therefore be filled with the 7 first, or
    // the rest of it would lose the background.
    const TRect r(100, 120, 60, 50);
    serial.StretchFrom(f.tiled, r.x, r.y, r.w, r.h, 3, nullptr);
    EXPECT_TRUE(parallel.StretchFromParallel(f.tiled, r.x, r.y, r.w, r.h, 3, nullptr));
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            const uint16_t v = TiledAt(parallel, x, y);
            ASSERT_EQ(v, TiledAt(serial, x, y)) << x << "," << y;
            if (!r.Contains(x, y)) {
                ASSERT_EQ(v, 7) << x << "," << y;
            }
        }
    // The rectangle touches tiles (0, 0), (1, 0), (0, 1) and (1, 1): all created, none other.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(parallel.GetTile(col, row) != nullptr, col < 2 && row < 2) << col << "," << row;
}

TEST_F(ResampleProgress, ParallelAreaRunsToTheEndWhateverProgressAnswers)
{
    TFixture<CImage32> f;
    SetThreadCountOverride(2);
    g_resampleAnswer = false;
    CImageTile32 serial, parallel;
    ASSERT_TRUE(serial.Resize(700, 600));
    ASSERT_TRUE(parallel.Resize(700, 600));
    serial.StretchFrom(f.tiled, 0, 0, 700, 600, 3, nullptr);
    EXPECT_TRUE(parallel.StretchFromParallel(f.tiled, 0, 0, 700, 600, 3, ResampleRecord));
    // Only the presence of reports is checked, not their number, unlike the one-thread case where
    // the count equals the rows.
    EXPECT_FALSE(g_resampleReports.empty());
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 700; ++x)
            ASSERT_EQ(TiledAt(parallel, x, y), TiledAt(serial, x, y)) << x << "," << y;
}

TEST_F(ResampleProgress, BicubicOnThePoolReportsAndRunsToTheEnd)
{
    TFixture<CImage32> f;
    SetThreadCountOverride(2);
    g_resampleAnswer = false;
    CImage32 serial(700, 600), parallel(700, 600);
    // The switch overrides the thread count of 2 set above, so the reference is drawn on one
    // thread. It has to be on again before the second stretch, or both images would take the same
    // route.
    SetMultiThreadEnabled(false);
    serial.StretchFrom(f.plain, 0, 0, 700, 600, 2, nullptr);
    SetMultiThreadEnabled(true);
    EXPECT_TRUE(parallel.StretchFrom(f.plain, 0, 0, 700, 600, 2, ResampleRecord));
    EXPECT_FALSE(g_resampleReports.empty());
    ExpectSame(parallel, serial, "bicubic on the pool");
    // On one thread every row reports.
    g_resampleReports.clear();
    SetMultiThreadEnabled(false);
    CImage32 small(40, 30);
    small.StretchFrom(f.plain, 0, 0, 40, 30, 2, ResampleRecord);
    SetMultiThreadEnabled(true);
    EXPECT_EQ(g_resampleReports.size(), 30u);
}

TEST(ResampleParallel, StretchRectDrawsTheScaledRectangle)
{
    TFixture<CImage16> f;
    CImageTile16 whole, part, partParallel;
    for (CImageTile16* img : {&whole, &part, &partParallel}) {
        ASSERT_TRUE(img->Resize(250, 250));
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                img->SetTileValue(col, row, 5);
    }
    whole.StretchFrom(f.tiled, 0, 0, 250, 250, 3, nullptr);
    // Factors 250 / 129: source (10, 20, 30, 40) is destination (19, 38, 58 + 1, 77 + 1).
    EXPECT_TRUE(part.StretchRect(f.tiled, TRect(10, 20, 30, 40), 3, nullptr));
    EXPECT_TRUE(partParallel.StretchRectParallel(f.tiled, TRect(10, 20, 30, 40), 3, nullptr));
    // The factor is 250 / 129 = 1.938. The corner 10, 20 becomes 19.4, 38.8 and is cut to 19, 38;
    // the size 30 x 40 becomes 58.1 x 77.5, is cut to 58 x 77 and grows by one pixel each way to
    // make up for the cut fractions.
    const TRect drawn(19, 38, 59, 78);
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 250; ++x) {
            // Drawn pixels are compared with the stretch of the whole image, so the partial draw
            // must use the scale of the full images and not one derived from its rounded
            // rectangle.
            const uint16_t expect = drawn.Contains(x, y) ? TiledAt(whole, x, y) : 5;
            ASSERT_EQ(TiledAt(part, x, y), expect) << x << "," << y;
            ASSERT_EQ(TiledAt(partParallel, x, y), expect) << x << "," << y;
        }
}

// ---- 1-bit sources ----

TEST(ResampleBits, AllSetGivesFullCoverageForEveryKind)
{
    CImage1 bits(7, 5);
    bits.Fill(1);
    CImageTile1 tiled;
    ASSERT_TRUE(tiled.Resize(7, 5));
    // A 7 x 5 image fits in one tile, so this single uniform value sets all its bits without
    // allocating the tile.
    tiled.SetTileValue(0, 0, 1);
    for (int kind = 0; kind <= 3; ++kind) {
        CImage8 a(10, 3), b(10, 3);
        a.Fill(0);
        b.Fill(0);
        a.StretchFromImage1(bits, 0, 0, 10, 3, kind, nullptr);
        b.StretchFromTile1(tiled, 0, 0, 10, 3, kind, nullptr);
        EXPECT_TRUE(a.IsAll(255)) << kind;
        EXPECT_TRUE(b.IsAll(255)) << kind;
    }
}

TEST(ResampleBits, PlainAndTiledBitsAgree)
{
    // Bits of the 8-bit fixture's low bit; tile (1, 0) uniformly set.
    TFixture<CImage8> f;
    CImage1 plain(kFixture, kFixture);
    CImageTile1 tiled;
    ASSERT_TRUE(tiled.Resize(kFixture, kFixture));
    for (int y = 0; y < kFixture; ++y)
        for (int x = 0; x < kFixture; ++x) {
            // In column 128 the comparison itself is the bit: 1 for rows 0 to 127, matching the
            // uniform tile (1, 0) set below, and 0 for row 128, matching the untouched tile (1,
            // 1).
            const uint8_t bit = x < 128 ? PlainAt(f.plain, x, y) & 1 : y < 128;
            plain.SetPixel(x, y, bit);
            if (x < 128)
                tiled.SetPixel(x, y, bit);
        }
    tiled.SetTileValue(1, 0, 1);
    // The steps are 3 and about 5.07 source pixels. Column 42 covers source columns 126 to 129 and
    // row 25 starts at about 126.8, so boxes cross the tile edge on both axes; column 49 starts at
    // 147, wholly outside the image.
    for (int col = 0; col < 50; col += 7)
        for (int row = 0; row < 50; row += 5) {
            uint8_t a = 1, b = 2;
            plain.SampleAreaCoverage(3 << 16, 5 << 16 | 0x1234, col, row, &a);
            tiled.SampleAreaCoverage(3 << 16, 5 << 16 | 0x1234, col, row, &b);
            ASSERT_EQ(a, b) << col << "," << row;
        }
    const int sizes[][2] = {{300, 200}, {50, 41}, {5, 3}};
    for (const auto& size : sizes) {
        for (int kind = 0; kind <= 3; ++kind) {
            CImage8 a(size[0], size[1]), b(size[0], size[1]);
            a.StretchFromImage1(plain, 0, 0, size[0], size[1], kind, nullptr);
            b.StretchFromTile1(tiled, 0, 0, size[0], size[1], kind, nullptr);
            ExpectSame(a, b, "coverage");
        }
        // The 1-bit tiled stretch is the nearest rule of the coverage form, as bits.
        CImage8 nearest(size[0], size[1]);
        // Nearest coverage is either 0 or 255, so multiplying the stretched bit by 255 makes the
        // two results directly comparable.
        nearest.StretchFromTile1(tiled, 0, 0, size[0], size[1], 0, nullptr);
        CImageTile1 bits;
        ASSERT_TRUE(bits.Resize(size[0], size[1]));
        EXPECT_TRUE(bits.StretchFrom(tiled, 0, 0, size[0], size[1], nullptr));
        for (int y = 0; y < size[1]; ++y)
            for (int x = 0; x < size[0]; ++x)
                ASSERT_EQ(TiledAt(bits, x, y) * 255, PlainAt(nearest, x, y)) << x << "," << y;
    }
}
