/*
 * Draws small patterned images through the rotated draws of plain and tiled images and compares
 * the result pixel by pixel with a formula, a second draw or the samplers themselves. The plain
 * half runs the serial and the parallel draw against the same expectations, and the tiled half
 * repeats its typed tests for five pixel formats. Expected colours come from position hashes, so a
 * pixel taken from the wrong place shows up as a wrong colour. Thread settings, the clock source
 * and the progress counter are shared by the whole process, so the tests that touch them set them
 * first and put the settings and the clock back afterwards.
 */
#include <gtest/gtest.h>
#include "core/util/numeric.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/image/display_image.h"
#include "core/image/image.h"
#include "core/raster/rotate.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

// Alpha 0x5A keeps this apart from the pattern's colours, which have alpha 0xFF, and from the 0
// that a bilinear draw writes off the source.
constexpr uint32_t kBackground = 0x5A3C1E0Fu;

// Distinct opaque colours.
uint32_t PatternColour(int x, int y)
{
    // The y + 1 keeps the second product from vanishing in row 0, so that row is hashed like the
    // others.
    const uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y + 1) * 40503u * 97u;
    return 0xFF000000u | (h & 0xFFFFFFu);
}

void RotateFillPattern(CImage32& img)
{
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.SetPixel(x, y, PatternColour(x, y));
}

uint32_t RotateAt(const CImage32& img, int x, int y)
{
    uint32_t v;
    img.GetPixel(&v, x, y);
    return v;
}

// Every pixel of dst against expected(x, y).
void ExpectPixels(const CImage32& dst, const std::function<uint32_t(int, int)>& expected, const char* what)
{
    // A failed ASSERT returns from this helper only. The calling test records the failure and runs
    // on.
    for (int y = 0; y < dst.Height(); ++y)
        for (int x = 0; x < dst.Width(); ++x)
            ASSERT_EQ(RotateAt(dst, x, y), expected(x, y)) << what << " at " << x << "," << y;
}

// Restores the thread settings that a test changes.
struct TThreadSettings {
    // Done in the destructor because a failed ASSERT returns from the test body early, and later
    // tests in the process would otherwise run with the changed settings.
    ~TThreadSettings()
    {
        SetThreadCountOverride(0);
        SetMultiThreadEnabled(true);
    }
};

}  // namespace

// The centre (3, 2) of the 6 x 4 source lands on the centre of the destination, whose sides are
// swapped for odd quarters. Samples then fall on pixel centres, half a pixel from the next pixel,
// so the tiny error of cos and sin at multiples of kPi / 2 cannot select a neighbour.
TEST(RotatedDraw, NearestQuarterTurnsAreExactTransposesAndFlips)
{
    constexpr int W = 6, H = 4;
    CImage32 src(W, H);
    RotateFillPattern(src);
    struct Case {
        int quarter;
        int dstW, dstH;
        std::function<uint32_t(int, int)> expected;
    };
    // For one quarter, destination pixel (0, 0) has its centre 1.5 left of and 2.5 above the
    // middle. Turned, that is source point (3 + 2.5, 2 - 1.5) = (5.5, 0.5), pixel (5, 0), which is
    // (W - 1 - y, x).
    const Case cases[] = {
        {0, W, H, [&](int x, int y) { return RotateAt(src, x, y); }},
        {1, H, W, [&](int x, int y) { return RotateAt(src, W - 1 - y, x); }},
        {2, W, H, [&](int x, int y) { return RotateAt(src, W - 1 - x, H - 1 - y); }},
        {3, H, W, [&](int x, int y) { return RotateAt(src, y, H - 1 - x); }},
    };
    for (const Case& c : cases) {
        // Both draws get the same expected function, so neither serves as the reference for the
        // other here.
        for (bool parallel : {false, true}) {
            CImage32 dst(c.dstW, c.dstH);
            dst.Fill(kBackground);
            const double angle = c.quarter * kPi / 2;
            if (parallel)
                dst.DrawRotatedParallel(src, angle, 1.0, false, nullptr, W / 2, H / 2);
            else
                dst.DrawRotated(src, angle, 1.0, false, nullptr, W / 2, H / 2);
            ExpectPixels(dst, c.expected, parallel ? "parallel" : "serial");
        }
    }
}

TEST(RotatedDraw, IdentityReproducesTheSourceNearestAndBilinear)
{
    // Bilinear at identity puts every pixel centre on a source centre; the edge row and column too.
    CImage32 src(10, 8);
    RotateFillPattern(src);
    src.SetPixel(3, 3, 0x80402010u);  // alpha is forced opaque unless all four neighbours agree
    for (bool bilinear : {false, true}) {
        CImage32 dst(10, 8);
        dst.Fill(kBackground);
        dst.DrawRotated(src, 0.0, 1.0, bilinear, nullptr, 5, 4);
        ExpectPixels(
            dst,
            [&](int x, int y) {
                const uint32_t s = RotateAt(src, x, y);
                // Only pixel (3, 3) is changed by this: 0x80402010 becomes 0xFF402010, because its
                // neighbours differ from it. The pattern's own pixels have alpha 0xFF already.
                return bilinear ? (s | 0xFF000000u) : s;
            },
            bilinear ? "bilinear" : "nearest");
    }
}

TEST(RotatedDraw, BilinearMixesRoundedAndClampsAtTheSourceEdge)
{
    // A black and a white column drawn twice as large: samples at 0.25, 0.75, 1.25 and 1.75 pixels.
    CImage32 src(2, 2);
    for (int y = 0; y < 2; ++y) {
        src.SetPixel(0, y, 0xFF000000u);
        src.SetPixel(1, y, 0xFFFFFFFFu);
    }
    CImage32 dst(4, 4);
    dst.DrawRotated(src, 0.0, 2.0, true, nullptr, 1, 1);
    // The source centres lie at 0.5 and 1.5. Samples 0.25 and 1.75 are beyond them and clamp to
    // pure black and white, while 0.75 is a quarter of the way across: 255 / 4 = 63.75, rounded to
    // 64 = 0x40.
    const uint32_t row[4] = {0xFF000000u, 0xFF404040u, 0xFFC0C0C0u, 0xFFFFFFFFu};
    ExpectPixels(dst, [&](int x, int) { return row[x]; }, "mix");

    // A 1 x 1 source covers its square with its colour.
    CImage32 one(1, 1);
    // With a single pixel all four neighbours clamp to it and agree, so alpha 0x7F has to survive
    // the bilinear draw instead of being forced opaque.
    one.SetPixel(0, 0, 0x7F123456u);
    CImage32 big(4, 4);
    big.DrawRotated(one, 0.3, 4.0, true, nullptr, 0, 0);
    EXPECT_EQ(RotateAt(big, 2, 2), 0x7F123456u);
}

TEST(RotatedDraw, OffTheSourceBilinearWritesZeroNearestLeavesThePixel)
{
    CImage32 src(4, 4);
    RotateFillPattern(src);
    for (bool bilinear : {false, true}) {
        CImage32 dst(8, 8);
        dst.Fill(kBackground);
        // Source centre (2, 2) on destination centre (4, 4): the source covers [2, 6) x [2, 6).
        dst.DrawRotated(src, 0.0, 1.0, bilinear, nullptr, 2, 2);
        ExpectPixels(
            dst,
            [&](int x, int y) {
                // Destination column 2 has its centre at 2.5, which maps to 2.5 - 4 + 2 = 0.5,
                // source column 0. Column 6 maps to 4.5, just off the source.
                if (x >= 2 && x < 6 && y >= 2 && y < 6)
                    return RotateAt(src, x - 2, y - 2);
                // This difference matters to callers: a bilinear draw clears what lay under the
                // rectangle, a nearest draw lets it show through.
                return bilinear ? 0u : kBackground;
            },
            bilinear ? "bilinear" : "nearest");
    }
}

TEST(RotatedDraw, AxisFactorsMirror)
{
    constexpr int W = 6, H = 4;
    CImage32 src(W, H);
    RotateFillPattern(src);
    struct Case {
        double factors[2];
        std::function<uint32_t(int, int)> expected;
    };
    // Factor -1 in x sends destination column 0, 2.5 left of the centre 3, to 3 + 2.5 = 5.5,
    // source column 5. No pixel leaves the source, which is why dst needs no background fill.
    const Case cases[] = {
        {{-1, 1}, [&](int x, int y) { return RotateAt(src, W - 1 - x, y); }},
        {{1, -1}, [&](int x, int y) { return RotateAt(src, x, H - 1 - y); }},
        {{-1, -1}, [&](int x, int y) { return RotateAt(src, W - 1 - x, H - 1 - y); }},
    };
    for (const Case& c : cases) {
        CImage32 dst(W, H);
        dst.DrawRotated(src, 0.0, 1.0, false, c.factors, W / 2, H / 2);
        ExpectPixels(dst, c.expected, "mirror");
        // A half turn undoes the double mirror.
        if (c.factors[0] < 0 && c.factors[1] < 0) {
            // Drawn over the mirrored result without clearing it. Every pixel is covered by an
            // opaque colour, so nothing of the first draw may remain.
            dst.DrawRotated(src, kPi, 1.0, false, c.factors, W / 2, H / 2);
            ExpectPixels(dst, [&](int x, int y) { return RotateAt(src, x, y); }, "half turn of double mirror");
        }
    }
}

TEST(RotatedDraw, ParallelEqualsSerialForAnyThreadCount)
{
    // Declared before any setting changes, so that its destructor covers every way out of the
    // test.
    TThreadSettings restore;
    CImage32 src(53, 41);
    RotateFillPattern(src);
    for (int y = 10; y < 20; ++y)
        for (int x = 5; x < 30; ++x)
            src.SetPixel(x, y, 0xFF336699u);  // flat area: the four-equal shortcut
    const double factors[2] = {-1.0, 0.8};
    struct Rect {
        int x, y, w, h;
    };
    // Heights that are no multiple of the thread counts; a rectangle reaching outside; a negative height.
    const Rect rects[] = {{0, 0, 64, 37}, {-7, 5, 40, 29}, {3, 36, 50, -31}, {60, 30, 20, 20}};
    // The last rectangle is clipped to columns 60 .. 63 and rows 30 .. 36, so with 16 threads
    // there are fewer rows than threads. The one with height -31 covers rows 5 .. 35.
    for (bool bilinear : {false, true}) {
        for (const Rect& r : rects) {
            CImage32 serial(64, 37);
            serial.Fill(kBackground);
            // One serial drawing per rectangle is the reference for all thread counts. It starts
            // from the same background, so pixels outside the rectangle are compared too.
            serial.DrawRotatedRect(src, 0.7, 1.3, bilinear, factors, r.x, r.y, r.w, r.h, 26, 20);
            for (int n : {1, 2, 3, 5, 16}) {
                SetThreadCountOverride(n);
                CImage32 parallel(64, 37);
                parallel.Fill(kBackground);
                parallel.DrawRotatedRectParallel(src, 0.7, 1.3, bilinear, factors, r.x, r.y, r.w, r.h, 26, 20);
                ASSERT_TRUE(parallel.Equals(serial)) << "threads " << n << " rect " << r.x << "," << r.y << " bilinear "
                                                     << bilinear;
            }
        }
    }
    // The serial path of the runner gives the same pixels.
    SetMultiThreadEnabled(false);
    CImage32 serial(64, 37), parallel(64, 37);
    // Bilinear writes every pixel of the image, 0 where it is off the source, so the comparison
    // does not depend on what the unfilled images held before.
    serial.DrawRotated(src, -2.1, 0.6, true, nullptr, 26, 20);
    parallel.DrawRotatedParallel(src, -2.1, 0.6, true, nullptr, 26, 20);
    EXPECT_TRUE(parallel.Equals(serial));
}

TEST(RotatedDraw, NegativeSizesDrawTheTurnedRectangle)
{
    CImage32 src(16, 16);
    RotateFillPattern(src);
    CImage32 plain(16, 16), turned(16, 16), turnedParallel(16, 16);
    for (CImage32* img : {&plain, &turned, &turnedParallel})
        img->Fill(kBackground);
    plain.DrawRotatedRect(src, 0.4, 1.1, true, nullptr, 3, 4, 7, 9, 8, 8);
    // The corner (10, 13) with size (-7, -9) turns into (10 - 7, 13 - 9) = (3, 4) with size (7,
    // 9), the rectangle of the plain call.
    turned.DrawRotatedRect(src, 0.4, 1.1, true, nullptr, 10, 13, -7, -9, 8, 8);
    turnedParallel.DrawRotatedRectParallel(src, 0.4, 1.1, true, nullptr, 10, 13, -7, -9, 8, 8);
    EXPECT_TRUE(turned.Equals(plain));
    EXPECT_TRUE(turnedParallel.Equals(plain));
    // Without this, three images left at the background would compare equal and the test would
    // pass with nothing drawn.
    EXPECT_FALSE(plain.IsAll(kBackground));

    // A side of INT_MIN ending at x = 5 covers columns 0 .. 4.
    CImage32 full(16, 16), corner(16, 16);
    full.Fill(kBackground);
    corner.Fill(kBackground);
    full.DrawRotatedRect(src, 0.4, 1.1, false, nullptr, 0, 0, 5, 5, 8, 8);
    // The magnitude of INT_MIN, 2147483648, does not fit in an int, so this size cannot be turned
    // around by negating it as an int. The far corner lies well outside and clipping leaves the 5
    // x 5 square.
    corner.DrawRotatedRect(src, 0.4, 1.1, false, nullptr, 5, 5, INT_MIN, INT_MIN, 8, 8);
    EXPECT_TRUE(corner.Equals(full));
}

TEST(RotatedDraw, BadArgumentsDrawNothingOrADefinedResult)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CImage32 src(8, 8);
    RotateFillPattern(src);
    struct Case {
        double angle, scale, fx, fy;
        int x, y, w, h, cx, cy;
    };
    // Each entry breaks one rule and leaves the rest ordinary: a zero or non-finite number, a
    // rectangle that is empty or misses the image even where x + w exceeds an int, or a source
    // that no destination pixel reaches.
    const Case nothing[] = {
        {0.5, 0.0, 1, 1, 0, 0, 8, 8, 4, 4},          // scale 0
        {0.5, -0.0, 1, 1, 0, 0, 8, 8, 4, 4},
        {nan, 1.0, 1, 1, 0, 0, 8, 8, 4, 4},
        {inf, 1.0, 1, 1, 0, 0, 8, 8, 4, 4},
        {0.5, nan, 1, 1, 0, 0, 8, 8, 4, 4},
        {0.5, inf, 1, 1, 0, 0, 8, 8, 4, 4},
        {0.5, 1e-320, 1, 1, 0, 0, 8, 8, 4, 4},       // 1 / scale is infinite
        {0.5, 1.0, nan, 1, 0, 0, 8, 8, 4, 4},
        {0.5, 1.0, 1, -inf, 0, 0, 8, 8, 4, 4},
        {0.5, 1.0, 1, 1, INT_MAX, 0, INT_MAX, 8, 4, 4},   // rectangles outside
        {0.5, 1.0, 1, 1, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 4, 4},
        {0.5, 1.0, 1, 1, -2, 0, INT_MIN, 8, 4, 4},
        {0.5, 1.0, 1, 1, 0, 0, 8, 0, 4, 4},
        {0.0, 1.0, 1, 1, 0, 0, 8, 8, INT_MAX, INT_MIN},  // the source far away
        {0.0, 1e-9, 1e300, 1e300, 0, 0, 8, 8, INT_MAX, INT_MIN},
    };
    // Only nearest is used here. A bilinear draw writes 0 off the source, so the background would
    // not survive the cases where just the source is out of reach.
    for (const Case& c : nothing) {
        const double factors[2] = {c.fx, c.fy};
        for (bool parallel : {false, true}) {
            CImage32 dst(8, 8);
            dst.Fill(kBackground);
            if (parallel)
                dst.DrawRotatedRectParallel(src, c.angle, c.scale, false, factors, c.x, c.y, c.w, c.h, c.cx, c.cy);
            else
                dst.DrawRotatedRect(src, c.angle, c.scale, false, factors, c.x, c.y, c.w, c.h, c.cx, c.cy);
            EXPECT_TRUE(dst.IsAll(kBackground)) << "scale " << c.scale << " rect " << c.x << "," << c.w;
        }
    }

    // A huge scale maps every destination pixel onto the source point (cx, cy).
    CImage32 dst(8, 8);
    // Offsets of a few pixels divided by 1e300 disappear when added to the centre: in double, 5 -
    // 4e-300 is still 5. So pixels left of the centre do not slip to source column 4.
    dst.DrawRotated(src, 0.3, 1e300, false, nullptr, 5, 2);
    EXPECT_TRUE(dst.IsAll(RotateAt(src, 5, 2)));
    // Tiny scales and huge factors run into the step limits: a defined drawing, no overflow.
    for (double scale : {1e-12, 1e-300, -1e-300}) {
        // 1 / 1e-300 is finite and passes as a scale, but 1e200 / 1e-300 is past the largest
        // double, about 1.8e308. No pixels are compared, as the calls only have to return.
        const double factors[2] = {1e200, -1e200};
        dst.DrawRotated(src, 1.0, scale, true, factors, 4, 4);
        dst.DrawRotatedParallel(src, 1.0, scale, false, factors, 4, 4);
    }
    // At scale 1e-9 each column moves the sample about 1e9 source pixels. The ends of the row,
    // 16384 columns from the centre, are then some 1.6e13 away, far past 32 bits.
    CImage32 wide(1 << 15, 2);
    wide.DrawRotated(src, 1e-3, 1e-9, false, nullptr, 4, 4);
}

TEST(RotatedDraw, NonContiguousSourceGivesTheSamePixels)
{
    CImage32 plain(12, 9);
    RotateFillPattern(plain);
    CImageView view(12, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            view.SetPixel(x, y, RotateAt(plain, x, y));
    // Guards the premise: if the view became contiguous, the comparison below would no longer
    // exercise the other memory layout.
    ASSERT_FALSE(view.IsContiguous());
    for (bool bilinear : {false, true}) {
        CImage32 a(20, 20), b(20, 20);
        a.Fill(kBackground);
        b.Fill(kBackground);
        // The plain image is drawn serially and the view in parallel, so a mismatch can come from
        // the source layout or from the parallel path.
        a.DrawRotatedRect(plain, 1.1, 1.4, bilinear, nullptr, 1, 2, 17, 15, 6, 4);
        b.DrawRotatedRectParallel(view, 1.1, 1.4, bilinear, nullptr, 1, 2, 17, 15, 6, 4);
        EXPECT_TRUE(a.Equals(b)) << bilinear;
        EXPECT_FALSE(a.IsAll(kBackground));
    }
}

TEST(RotatedDraw, DrawingAnImageOntoItselfReadsTheUntouchedImage)
{
    CImage32 src(10, 6);
    RotateFillPattern(src);
    CImage32 expected(10, 6);
    expected.Copy(src);
    // Reads from src, a separate image, so this result is free of any overlap between source and
    // target.
    expected.DrawRotated(src, kPi, 1.0, false, nullptr, 5, 3);
    // Turned in place, pixel (9, 5) needs the colour of (0, 0), which a draw from the top has
    // already replaced by that of (9, 5). Both draws must therefore read the image as it was
    // before the call.
    for (bool parallel : {false, true}) {
        CImage32 self(10, 6);
        self.Copy(src);
        if (parallel)
            self.DrawRotatedParallel(self, kPi, 1.0, false, nullptr, 5, 3);
        else
            self.DrawRotated(self, kPi, 1.0, false, nullptr, 5, 3);
        EXPECT_TRUE(self.Equals(expected)) << parallel;
    }
}

// ---- Tiled images ----

namespace {

template <class TT>
using V = typename TT::Value;

// Picks out the 1-bit format, which the helpers and tests below treat apart from the others.
template <class TT>
constexpr bool kBits = std::is_same_v<typename TT::Image, CImage1>;

template <class TT>
V<TT> TileAt(const TT& img, int x, int y)
{
    V<TT> v;
    img.GetPixel(&v, x, y);
    return v;
}

// Non-zero, opaque colours for the colour formats; bits of both values for 1 bit.
template <class TT>
V<TT> TilePattern(int x, int y)
{
    // For 32 bits, h >> 40 leaves 24 bits and cannot touch the alpha byte; for 64 bits, h >> 16
    // leaves 48 and spares the alpha word. The | 1 of the last branch keeps the value non-zero
    // after narrowing, which matters because a 0 sample is not drawn.
    const uint64_t h = (uint64_t(x) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(y + 1) * 0xC2B2AE3D27D4EB4Full);
    using Image = typename TT::Image;
    if constexpr (kBits<TT>)
        return V<TT>((h >> 29) & 1);
    else if constexpr (std::is_same_v<Image, CImage32>)
        return V<TT>(0xFF000000u | uint32_t(h >> 40));
    else if constexpr (std::is_same_v<Image, CImage64>)
        return V<TT>(0xFFFF000000000000ull | (h >> 16));
    else
        return V<TT>((h >> 40) | 1);
}

// A non-zero value for each format, so that a tile read through its uniform value differs from a
// blank one. In 8 bits the cast keeps 0x77 of 0x7777.
template <class TT>
V<TT> Uniform()
{
    using Image = typename TT::Image;
    if constexpr (kBits<TT>)
        return 1;
    else if constexpr (std::is_same_v<Image, CImage32>)
        return V<TT>(0xFF336699u);
    else if constexpr (std::is_same_v<Image, CImage64>)
        return V<TT>(0xFFFF333366669999ull);
    else
        return V<TT>(0x7777);
}

// 129 x 129: four tiles, of which tile (1, 0) - column 128 above row 128 - stays unallocated with a non-zero
// uniform value.
template <class TT>
void MakeSource(TT& src)
{
    // Tiles are 128 pixels wide, so 129 gives a second row and column of tiles just one pixel
    // deep, and any turn has to cross a tile edge.
    ASSERT_TRUE(src.Resize(129, 129));
    for (int y = 0; y < 129; ++y)
        for (int x = 0; x < 129; ++x)
            if (x < 128 || y == 128)
                src.SetPixel(x, y, TilePattern<TT>(x, y));
    // The loop skips this tile's pixels so that nothing is written into it. Draws must then take
    // its colour from the uniform value, and the next line checks that no tile memory exists.
    src.SetTileValue(1, 0, Uniform<TT>());
    ASSERT_EQ(src.GetTile(1, 0), nullptr);
}

template <class TT>
void ExpectTiled(const TT& dst, const std::function<V<TT>(int, int)>& expected, const char* what)
{
    // Both sides are widened to 64 bits so that one comparison serves every format and 8-bit
    // values are printed as numbers rather than characters.
    for (int y = 0; y < dst.Height(); ++y)
        for (int x = 0; x < dst.Width(); ++x)
            ASSERT_EQ(uint64_t(TileAt(dst, x, y)), uint64_t(expected(x, y))) << what << " at " << x << "," << y;
}

template <class TT>
bool IsBlank(const TT& img)
{
    // Asks about the tiles as well as the used rectangle, so a refused draw has to leave the image
    // without any tiles.
    return !img.HasTiles() && img.GetUsedRect().IsEmpty();
}

int64_t g_fakeClock = 0;
// Each reading moves the time on by 1000, so two readings never return the same time.
int64_t RotateFakeClock() { return g_fakeClock += 1000; }
int g_progressCalls = 0;
// Returns false on every call, which is the request to stop, and counts how often it was asked.
bool StopAsking(TProgressInfo*)
{
    ++g_progressCalls;
    return false;
}

}  // namespace

template <class TT>
class TiledRotatedDraw : public ::testing::Test {};

using TiledFormats = ::testing::Types<CImageTile1, CImageTile8, CImageTile16, CImageTile32, CImageTile64>;
// Every TYPED_TEST below is compiled and run once per format in this list, with TypeParam as the
// image type.
TYPED_TEST_SUITE(TiledRotatedDraw, TiledFormats);

TYPED_TEST(TiledRotatedDraw, NearestQuarterTurnsAndMirrorsCrossTileEdges)
{
    using TT = TypeParam;
    TT src;
    MakeSource(src);
    const double mirror[2] = {-1.0, 1.0};
    struct Case {
        int quarter;
        const double* factors;
        std::function<V<TT>(int, int)> expected;
    };
    // With one quarter, destination pixel (0, 0) reads source (128, 0), which lies in the
    // unallocated tile. Pixel (64, 64) stays in place in every case, since 128 - 64 = 64.
    const Case cases[] = {
        {0, nullptr, [&](int x, int y) { return TileAt(src, x, y); }},
        {1, nullptr, [&](int x, int y) { return TileAt(src, 128 - y, x); }},
        {2, nullptr, [&](int x, int y) { return TileAt(src, 128 - x, 128 - y); }},
        {3, nullptr, [&](int x, int y) { return TileAt(src, y, 128 - x); }},
        {0, mirror, [&](int x, int y) { return TileAt(src, 128 - x, y); }},
    };
    for (const Case& c : cases) {
        TT dst;
        ASSERT_TRUE(dst.Resize(129, 129));
        // Source point (64, 64) + 0.5 is the centre of pixel 64, which lands on destination pixel 64.
        dst.DrawRotatedFrom(src, c.quarter * kPi / 2, 1.0, 0, c.factors, 0, 0, 129, 129, 64, 64, 0, 0, nullptr);
        ExpectTiled<TT>(dst, c.expected, "quarter turn");
    }

    // A sub-rectangle with its source offset: (ox, oy) = (10, -3) moves the sample point.
    TT dst;
    ASSERT_TRUE(dst.Resize(129, 129));
    // The rectangle covers columns 100 .. 127 and rows -5 .. 14. Destination (100, 3) reads source
    // (110, 0), and (118, 3) reads (128, 0) from the uniform tile.
    dst.DrawRotatedFrom(src, 0.0, 1.0, 0, nullptr, 100, -5, 28, 20, 64, 64, 10, -3, nullptr);
    ExpectTiled<TT>(
        dst,
        [&](int x, int y) -> V<TT> {
            if (x < 100 || y >= 15)
                return 0;
            // Columns past 118 and rows above 3 ask for positions off the source. The check counts
            // on GetPixel giving 0 there, which is what the untouched destination holds.
            return TileAt(src, x + 10, y - 3);
        },
        "rectangle with offset");
}

TYPED_TEST(TiledRotatedDraw, ZeroSamplesLeaveTheDestinationAndBadArgumentsDrawNothing)
{
    using TT = TypeParam;
    TT src;
    MakeSource(src);
    src.SetPixel(5, 6, 0);
    TT dst;
    ASSERT_TRUE(dst.Resize(129, 129));
    const V<TT> mark = Uniform<TT>();
    // The marked pixel lies under the one source pixel set to 0, so it survives only if a 0 sample
    // is skipped rather than written.
    dst.SetPixel(5, 6, mark);
    dst.DrawRotatedFrom(src, 0.0, 1.0, 0, nullptr, 0, 0, 129, 129, 64, 64, 0, 0, nullptr);
    EXPECT_EQ(TileAt(dst, 5, 6), mark);
    EXPECT_EQ(TileAt(dst, 7, 6), TileAt(src, 7, 6));

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double angle, scale;
        int kind;
        int x, y, w, h;
        double cx, ox;
    };
    // The last two entries have valid numbers but an unreachable source: at scale 1e-9 the 64
    // pixels to the edge span about 6.4e10 source pixels, nowhere near the offset of 1e18.
    const Case nothing[] = {
        {0.2, 0.0, 0, 0, 0, 129, 129, 64, 0},   {0.2, 1.0, 3, 0, 0, 129, 129, 64, 0},
        {0.2, 1.0, -1, 0, 0, 129, 129, 64, 0},  {nan, 1.0, 0, 0, 0, 129, 129, 64, 0},
        {0.2, inf, 0, 0, 0, 129, 129, 64, 0},   {0.2, 1e-320, 0, 0, 0, 129, 129, 64, 0},
        {0.2, 1.0, 0, 0, 0, 129, 129, nan, 0},  {0.2, 1.0, 0, 0, 0, 129, 129, 64, -inf},
        {0.2, 1.0, 0, INT_MAX, 0, INT_MAX, 9, 64, 0}, {0.2, 1.0, 0, 0, 0, INT_MIN, 129, 64, 0},
        {0.0, 1.0, 0, 0, 0, 129, 129, 1e300, 0}, {0.0, 1e-9, 0, 0, 0, 129, 129, 64, 1e18},
    };
    for (const Case& c : nothing) {
        TT blank;
        ASSERT_TRUE(blank.Resize(129, 129));
        blank.DrawRotatedFrom(src, c.angle, c.scale, c.kind, nullptr, c.x, c.y, c.w, c.h, c.cx, 64, c.ox, 0,
                              nullptr);
        EXPECT_TRUE(IsBlank(blank)) << "scale " << c.scale << " kind " << c.kind << " x " << c.x;
    }

    // Tiny scales meet the step limit, huge ones sample one point; a 1 x 1 source covers its square.
    TT one;
    ASSERT_TRUE(one.Resize(1, 1));
    one.SetPixel(0, 0, Uniform<TT>());
    for (int kind : {0, 1, 2}) {
        TT tiny, out;
        ASSERT_TRUE(tiny.Resize(129, 129));
        ASSERT_TRUE(out.Resize(129, 129));
        tiny.DrawRotatedFrom(src, 1.0, 1e-12, kind, nullptr, 0, 0, 129, 129, 64, 64, 0, 0, nullptr);
        out.DrawRotatedFrom(src, 1.0, 1e300, kind, nullptr, 0, 0, 129, 129, 3, 4, 0, 0, nullptr);
        // Centre 3 means source point 3.5, the middle of pixel 3 for nearest. The kernels mix
        // neighbouring pixels there, so only kind 0 has to return the pixel itself. The tiny-scale
        // drawing is not compared at all.
        if (kind == 0) {
            EXPECT_EQ(TileAt(out, 100, 2), TileAt(src, 3, 4));
        }
        TT dot;
        ASSERT_TRUE(dot.Resize(16, 16));
        dot.DrawRotatedFrom(one, 0.5, 5.0, kind, nullptr, 0, 0, 16, 16, 0, 0, 0, 0, nullptr);
        // On colour formats the kernels also take in the surroundings of the lone pixel, so its
        // exact colour is required only where the nearest pixel is taken.
        if (kind == 0 || kBits<TT>) {
            EXPECT_EQ(TileAt(dot, 8, 8), Uniform<TT>());
        }
    }
}

TYPED_TEST(TiledRotatedDraw, ProgressHearsEveryRowAndCannotStopTheDrawing)
{
    using TT = TypeParam;
    TT src;
    MakeSource(src);
    TT dst;
    ASSERT_TRUE(dst.Resize(129, 129));
    // A clock far past any earlier report, a second per reading: every report is delivered.
    g_fakeClock = int64_t(1) << 50;
    SetClockSourceForTest(RotateFakeClock);
    // The counter is a global and this test runs once per format, so it has to start from 0 each
    // time.
    g_progressCalls = 0;
    dst.DrawRotatedFrom(src, kPi, 1.0, 0, nullptr, 0, 0, 129, 129, 64, 64, 0, 0, StopAsking);
    // Reset before the checks, so that a failing one cannot leave the fake clock in place for
    // later tests.
    SetClockSourceForTest(nullptr);
    // One call for each of the 129 rows: the first false did not end the drawing.
    EXPECT_EQ(g_progressCalls, 129);
    ExpectTiled<TT>(dst, [&](int x, int y) { return TileAt(src, 128 - x, 128 - y); }, "after stop requests");
}

TYPED_TEST(TiledRotatedDraw, DrawingAnImageOntoItselfReadsTheUntouchedImage)
{
    using TT = TypeParam;
    TT self, expected, original;
    MakeSource(self);
    // The expected image starts with the same pattern because pixels whose sample misses the
    // source keep their old content, in both draws.
    MakeSource(expected);
    MakeSource(original);
    expected.DrawRotatedFrom(original, 0.7, 1.2, 0, nullptr, 0, 0, 129, 129, 60, 70, 0, 0, nullptr);
    self.DrawRotatedFrom(self, 0.7, 1.2, 0, nullptr, 0, 0, 129, 129, 60, 70, 0, 0, nullptr);
    ExpectTiled<TT>(self, [&](int x, int y) { return TileAt(expected, x, y); }, "self");
}

TEST(TiledRotatedDraw32, TransparentColourIsBlendedOnlyWhenNotZero)
{
    CImageTile32 src, dst, ref;
    for (CImageTile32* img : {&src, &dst, &ref})
        ASSERT_TRUE(img->Resize(4, 4));
    // The whole value decides whether a sample is skipped, not its alpha: 0x00FF0000 has alpha 0
    // but is blended, while the 0 above pixel (2, 2) leaves that pixel alone.
    src.SetPixel(1, 1, 0x00FF0000u);  // transparent, colour bits set
    for (CImageTile32* img : {&dst, &ref}) {
        img->SetPixel(1, 1, 0x80102030u);
        img->SetPixel(2, 2, 0x80102030u);  // under a 0 sample
    }
    dst.DrawRotatedFrom(src, 0.0, 1.0, 0, nullptr, 0, 0, 4, 4, 2, 2, 0, 0, nullptr);
    // The reference goes through BlendPixel at full strength, so the test holds the draw to the
    // same blending without fixing a resulting colour.
    ref.BlendPixel(1, 1, 0x00FF0000u, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(TileAt(dst, x, y), TileAt(ref, x, y)) << x << "," << y;
}

namespace {

template <class TT>
constexpr bool HasKernels()
{
    // Has to stay a constant expression, since it is also the condition of an if constexpr below.
    return !kBits<TT>;
}

// Exact source position, in pixels, of destination pixel (x, y) for scale 1 and centre (c, c) on 129 x 129.
void SamplePoint(double angle, double c, int x, int y, double& px, double& py)
{
    // For a quarter turn cos is 0 and sin is 1, so with c = 64 px becomes 64.5 - (y - 64) = 128.5
    // - y, the middle of pixel 128 - y, as in the tables of quarter turns.
    const double co = std::cos(angle), si = std::sin(angle);
    px = c + 0.5 + co * (x - 64) - si * (y - 64);
    py = c + 0.5 + si * (x - 64) + co * (y - 64);
}

}  // namespace

TYPED_TEST(TiledRotatedDraw, KernelsSampleAtTheRowPositions)
{
    using TT = TypeParam;
    TT src;
    MakeSource(src);
    if (!HasKernels<TT>()) {
        // 1-bit images take the nearest pixel for every kind.
        TT nearest;
        ASSERT_TRUE(nearest.Resize(129, 129));
        // Centre and scale put the samples at uneven positions, where mixing neighbours would
        // show. All kinds get the same arguments, so only the kind could make a difference.
        nearest.DrawRotatedFrom(src, 0.4, 0.9, 0, nullptr, 0, 0, 129, 129, 63.5, 63.5, 0, 0, nullptr);
        for (int kind : {1, 2}) {
            TT dst;
            ASSERT_TRUE(dst.Resize(129, 129));
            dst.DrawRotatedFrom(src, 0.4, 0.9, kind, nullptr, 0, 0, 129, 129, 63.5, 63.5, 0, 0, nullptr);
            ExpectTiled<TT>(dst, [&](int x, int y) { return TileAt(nearest, x, y); }, "1-bit kernel");
        }
        return;
    }
    struct Case {
        int quarter;
        std::function<V<TT>(int, int)> expected;
    };
    const Case cases[] = {
        {0, [&](int x, int y) { return TileAt(src, x, y); }},
        {1, [&](int x, int y) { return TileAt(src, 128 - y, x); }},
        {2, [&](int x, int y) { return TileAt(src, 128 - x, 128 - y); }},
        {3, [&](int x, int y) { return TileAt(src, y, 128 - x); }},
    };
    for (int kind : {1, 2}) {
        for (const Case& c : cases) {
            TT dst;
            ASSERT_TRUE(dst.Resize(129, 129));
            // Centre 63.5: the half-pixel bias puts every sample on a pixel corner, where the kernels give the
            // pixel itself.
            dst.DrawRotatedFrom(src, c.quarter * kPi / 2, 1.0, kind, nullptr, 0, 0, 129, 129, 63.5, 63.5, 0, 0,
                                nullptr);
            // Bicubic is checked where its whole block lies inside the source.
            const int lo = kind == 2 ? 2 : 0, hi = kind == 2 ? 126 : 128;
            // Bounds 2 and 126 map onto each other under 128 - v, so the bicubic range stays the
            // same set of source pixels in all four turns.
            for (int y = lo; y <= hi; ++y)
                for (int x = lo; x <= hi; ++x)
                    ASSERT_EQ(uint64_t(TileAt(dst, x, y)), uint64_t(c.expected(x, y)))
                        << "kind " << kind << " quarter " << c.quarter << " at " << x << "," << y;
        }
        // Centre 64 at identity: destination pixel j samples at j + 0.5, through the kind's own sampler.
        TT dst;
        ASSERT_TRUE(dst.Resize(129, 129));
        dst.DrawRotatedFrom(src, 0.0, 1.0, kind, nullptr, 0, 0, 129, 129, 64, 64, 0, 0, nullptr);
        // Stops at 127 because the sample at 127.5 still has pixel 128 as its right or lower
        // neighbour, while 128.5 would reach past the source.
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                // Stays 0 if a sampler stores nothing, which matches the blank destination.
                V<TT> want = 0;
                // 1-bit tiles have no samplers to link, even in code that never runs for them.
                if constexpr (HasKernels<TT>()) {
                    // The samplers take positions in 1/65536 pixel: x = 3 gives 3 * 65536 + 32768
                    // = 229376, which is 3.5.
                    if (kind == 1)
                        src.SampleBilinear(x * 65536 + 32768, y * 65536 + 32768, &want);
                    else
                        src.SampleBicubic(x * 65536 + 32768, y * 65536 + 32768, &want, false);
                }
                ASSERT_EQ(uint64_t(TileAt(dst, x, y)), uint64_t(want)) << "kind " << kind << " " << x << "," << y;
            }
        }
    }
}

TYPED_TEST(TiledRotatedDraw, EveryKindKeepsAFlatSourceAcrossTilesAndLeaveTheOutside)
{
    using TT = TypeParam;
    // Three tiles filled with U, tile (1, 0) unallocated with uniform U.
    TT src;
    ASSERT_TRUE(src.Resize(129, 129));
    // Any weighted mix of equal colours is that colour again, so a wrong pixel points to a bad
    // weight sum or to a tile edge read wrongly.
    const V<TT> u = Uniform<TT>();
    for (int y = 0; y < 129; ++y)
        for (int x = 0; x < 129; ++x)
            if (x < 128 || y == 128)
                src.SetPixel(x, y, u);
    src.SetTileValue(1, 0, u);
    const double angle = 0.4;
    for (int kind : {1, 2}) {
        TT dst;
        ASSERT_TRUE(dst.Resize(129, 129));
        dst.DrawRotatedFrom(src, angle, 1.0, kind, nullptr, 0, 0, 129, 129, 64, 64, 0, 0, nullptr);
        int inside = 0;
        for (int y = 0; y < 129; ++y) {
            for (int x = 0; x < 129; ++x) {
                double px, py;
                SamplePoint(angle, 64, x, y, px, py);
                // Samples near the border may mix in the outside, so the band between the two
                // conditions is left unchecked. Destination (0, 0) samples about (30.5, -19.4) and
                // must stay 0, while (64, 64) samples (64.5, 64.5) and must be the flat colour.
                if (px >= 1.01 && px <= 126.99 && py >= 1.01 && py <= 126.99) {
                    ASSERT_EQ(uint64_t(TileAt(dst, x, y)), uint64_t(u)) << "kind " << kind << " " << x << "," << y;
                    ++inside;
                } else if (px < -5 || px > 134 || py < -5 || py > 134) {
                    ASSERT_EQ(uint64_t(TileAt(dst, x, y)), 0u) << "kind " << kind << " " << x << "," << y;
                }
            }
        }
        // Shows that the strict branch really ran, for about half of the 16641 pixels at least.
        EXPECT_GT(inside, 8000);
    }
}
