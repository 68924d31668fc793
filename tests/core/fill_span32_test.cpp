/*
 * Compares the span fill functions with the single-pixel blend kernels, which serve as the
 * reference. A context holds the op, colour and opacity; the op decides which fill runs, and each
 * test builds the expected row pixel by pixel from the matching kernel. The plain fills take a
 * start and a count and are run inside padded buffers. The antialiased ones take two fractional
 * ends, so their tests first work out a weight for each touched pixel. Both parts run over the
 * same 32-bit and 64-bit rows.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/blend/blend_kernels.h"
#include "core/blend/kernel_table.h"
#include "core/span/span_fast.h"
#include "core/span/fill_span32.h"
#include "tests/core/span_test_util.h"

using namespace span_test;

namespace {

// The alphas, in the top byte, include 0, 1, 254 and 255, the values on either side of the points
// where the fills change method. The second pixel has alpha 0 but a colour, which must not leak
// into the result.
const std::vector<uint32_t> kRow32 = {0x00000000, 0x00c86432, 0x01ffffff, 0x60c86432, 0xc8102030,
                                      0xfe0080ff, 0xffc86432, 0xff000000, 0xffffffff, 0x80336699};
const std::vector<uint64_t> kRow64 = {0,
                                      Px64(0, 51400, 25700, 12850),
                                      Px64(1, 65535, 65535, 65535),
                                      Px64(24672, 51400, 25700, 12850),
                                      Px64(65534, 0, 32896, 65535),
                                      Px64(65535, 51400, 25700, 12850),
                                      Px64(65535, 0, 0, 0),
                                      Px64(40000, 13107, 26214, 39321)};
// An opaque, a half transparent and a fully transparent form of one colour, then a second opaque
// colour that also occurs in the row.
const uint32_t kColours32[] = {0xff336699, 0x80336699, 0x00336699, 0xffc86432};
const uint64_t kColours64[] = {Px64(65535, 13107, 26214, 39321), Px64(32768, 13107, 26214, 39321),
                               Px64(0, 1, 2, 3), Px64(65535, 51400, 25700, 12850)};

constexpr int kFillSpan32Guard = 2;

// Runs fill over every (x, count) slice of length 1, 3 and the whole row inside a padded buffer and
// compares with ref applied pixel by pixel; pixels outside the slice must stay.
template <class P, class Ctx, class Fill, class Ref>
void ExpectFill(const Ctx& ctx, Fill fill, const std::vector<P>& row, Ref ref, const std::string& what)
{
    const int n = int(row.size());
    for (int count : {1, 3, n}) {
        for (int x : {0, 1, n - count}) {
            // For the 10-pixel row and count 10 the starts are 0, 1 and 0, and the start at 1
            // would run past the end, so it is skipped. Count 3 gives 0, 1 and 7, which covers
            // both edges.
            if (x < 0 || x + count > n)
                continue;
            // The filler is cut to 0xa5a5a5a5 for 32-bit pixels. Two such pixels on each side
            // catch writes before or after the row.
            std::vector<P> buf(size_t(n) + 2 * kFillSpan32Guard, P(0xa5a5a5a5a5a5a5a5ull));
            std::copy(row.begin(), row.end(), buf.begin() + kFillSpan32Guard);
            const std::vector<P> before = buf;
            fill(&ctx, buf.data() + kFillSpan32Guard, x, count);
            for (int i = 0; i < int(buf.size()); ++i) {
                const int px = i - kFillSpan32Guard;
                // px counts from the row's first pixel, so guard pixels get a negative px or one
                // of at least n and must keep their value. The reference sees the old pixel, not
                // the filled one.
                const P want = (px >= x && px < x + count) ? ref(before[i]) : before[i];
                ASSERT_EQ(buf[i], want) << what << " x " << x << " count " << count << " pixel " << px;
            }
        }
    }
}

TBlendContext64 Context64(int op, uint64_t colour, uint16_t opacity)
{
    TBlendContext64 c;
    c.op = op;
    c.colour = colour;
    c.opacity = opacity;
    return c;
}

}  // namespace

TEST(FillSpan32, Getter)
{
    // Ops without a fill of their own, negative and extreme values included, fall back to the
    // plain store. For 4 and 27 the expected pointer comes from GetFastSpans, so the test holds
    // for whichever versions that table contains.
    for (int op : {INT_MIN, -1, 0, 1, 3, 4, 5, 7, 26, 27, 28, 29, 30, 31, 32, 50, 68, 69, 100, INT_MAX}) {
        const TBlendContext32 ctx = InitBlendParams32(op);
        TFillSpanFunc<uint32_t> want = FillSpan32Set;
        switch (op) {
        case 4: want = GetFastSpans().fillLocked32; break;
        case 27: want = GetFastSpans().fillNormal32; break;
        case 28: want = FillSpan32Add; break;
        case 30: want = FillSpan32Subtract; break;
        case 31: want = FillSpan32Multiply; break;
        default: break;
        }
        EXPECT_EQ(GetFillFunc32(&ctx), want) << "op " << op;
    }
}

TEST(FillSpan32, EveryOpAgainstItsKernels)
{
    struct TOp {
        int op;
        TBlendKernel32 opaque, translucent;
    } pairs[] = {{28, BlendAddOpaque32, BlendAddTranslucent32},
                 {30, BlendSubOpaque32, BlendSubTranslucent32},
                 {31, BlendMulOpaque32, BlendMulTranslucent32}};
    for (uint32_t c : kColours32) {
        for (uint8_t o : {uint8_t(0), uint8_t(1), uint8_t(128), uint8_t(255)}) {
            TBlendContext32 ctx = InitBlendParams32(0);
            ctx.colour = c;
            ctx.opacity = o;
            const std::string what = "colour " + std::to_string(c) + " o " + std::to_string(o);
            // What a blend leaves on a pixel of alpha 0: the colour itself, with its alpha scaled
            // by the opacity. 0xff336699 at opacity 128 gives 0x80336699. At 255 the colour is
            // taken as it is.
            const uint32_t empty = o == 255 ? c : WithA32(c, R8(A32(c) * o));
            // The store ignores both opacity and destination, so even opacity 0 writes the colour
            // unchanged.
            for (int op : {0, 7, 100}) {
                ctx.op = op;
                ExpectFill(ctx, FillSpan32, kRow32, [&](uint32_t) { return c; }, "store " + what);
            }
            ctx.op = 4;
            ExpectFill(ctx, FillSpan32, kRow32,
                       [&](uint32_t d) {
                           BlendPixelAlphaLocked32(&d, &c, o);
                           return d;
                       },
                       "locked " + what);
            ctx.op = 27;
            ExpectFill(ctx, FillSpan32, kRow32,
                       [&](uint32_t d) {
                           // The order of cases matters. An opaque colour at full opacity replaces
                           // any pixel, an empty pixel then takes the scaled colour, and only the
                           // rest is blended, in the locked form where the pixel is already
                           // opaque.
                           if (A32(c) == 255 && o == 255)
                               return c;
                           if (A32(d) == 0)
                               return empty;
                           (A32(d) == 255 ? BlendPixelAlphaLocked32 : BlendPixelOver32)(&d, &c, o);
                           return d;
                       },
                       "normal " + what);
            for (const TOp& k : pairs) {
                ctx.op = k.op;
                ExpectFill(ctx, FillSpan32, kRow32,
                           [&](uint32_t d) {
                               // These ops have no shortcut for an opaque colour at full opacity,
                               // because their result still depends on the destination's colour.
                               if (A32(d) == 0)
                                   return empty;
                               (A32(d) == 255 ? k.opaque : k.translucent)(&d, &c, o);
                               return d;
                           },
                           "op " + std::to_string(k.op) + " " + what);
            }
        }
    }
    // Opaque colour at full opacity fills whole; at opacity 128 a transparent row gets alpha 128.
    TBlendContext32 ctx = InitBlendParams32(27);
    ctx.colour = 0xff336699;
    uint32_t row[3] = {0x00000000, 0x80ffffff, 0xff000000};
    FillSpan32(&ctx, row, 0, 3);
    for (uint32_t p : row)
        EXPECT_EQ(p, 0xff336699u);
    ctx.opacity = 128;
    uint32_t clear[2] = {0, 0};
    FillSpan32(&ctx, clear, 0, 2);
    EXPECT_EQ(clear[0], 0x80336699u);
    EXPECT_EQ(clear[1], 0x80336699u);
}

TEST(FillSpan64, EveryOpAgainstItsKernels)
{
    for (uint64_t c : kColours64) {
        for (uint16_t o : {uint16_t(0), uint16_t(1), uint16_t(32768), uint16_t(65535)}) {
            const std::string what = "o " + std::to_string(o);
            for (int op : {0, 7, 28, 31, 100, -1}) {  // only 4 and 27 blend
                const TBlendContext64 ctx = Context64(op, c, o);
                ExpectFill(ctx, FillSpan64, kRow64, [&](uint64_t) { return c; }, "store " + what);
            }
            const TBlendContext64 locked = Context64(4, c, o);
            ExpectFill(locked, FillSpan64, kRow64,
                       [&](uint64_t d) {
                           BlendPixelAlphaLocked64(&d, &c, o);
                           return d;
                       },
                       "locked " + what);
            const TBlendContext64 normal = Context64(27, c, o);
            // Unlike the 32-bit fill, the reference here is one kernel for every destination
            // alpha, with no separate case for empty or opaque pixels.
            ExpectFill(normal, FillSpan64, kRow64,
                       [&](uint64_t d) {
                           BlendPixelOver64(&d, &c, o);
                           return d;
                       },
                       "normal " + what);
        }
    }
}

TEST(FillSpan32, NullRowsAndEmptyCounts)
{
    // With a null row there is nothing to compare; getting through the calls is the test.
    for (int op : {0, 4, 27, 28, 30, 31}) {
        TBlendContext32 c32 = InitBlendParams32(op);
        c32.colour = 0x80336699;
        const TBlendContext64 c64 = Context64(op, Px64(32768, 1, 2, 3), 40000);
        FillSpan32(&c32, nullptr, 0, 10);
        FillSpan64(&c64, nullptr, 0, 10);
        FillSpanAA32(&c32, nullptr, 10, 0.5, 8.5);
        FillSpanAA64(&c64, nullptr, 10, 0.5, 8.5);
        // The start 1 is a valid pixel, so a loop that ran once despite the count would change the
        // 2. INT_MIN also covers arithmetic on the count that could wrap.
        for (int count : {0, -1, INT_MIN}) {
            uint32_t r32[3] = {1, 2, 3};
            uint64_t r64[3] = {1, 2, 3};
            FillSpan32(&c32, r32, 1, count);
            FillSpan64(&c64, r64, 1, count);
            EXPECT_EQ(r32[1], 2u);
            EXPECT_EQ(r64[1], 2u);
        }
    }
}

// ---- Antialiased runs ----

namespace {

// The row after blending colour at the given per-pixel weights (locked form over full alpha).
std::vector<uint32_t> Expected32(const std::vector<uint32_t>& row, uint32_t c, const std::map<int, uint32_t>& w,
                                 bool anyAlpha = false)
{
    // Pixels without an entry in the map stay as they are, while one with weight 0 still goes
    // through the kernel. anyAlpha forces the source-over form on opaque pixels too.
    std::vector<uint32_t> out = row;
    for (const auto& [i, weight] : w) {
        if (!anyAlpha && A32(out[i]) == 255)
            BlendPixelAlphaLocked32(&out[i], &c, uint8_t(weight));
        else
            BlendPixelOver32(&out[i], &c, uint8_t(weight));
    }
    return out;
}

// Works on a copy, so every case starts from the same untouched row.
std::vector<uint32_t> RunAA32(const TBlendContext32& ctx, const std::vector<uint32_t>& row, double x0, double x1)
{
    std::vector<uint32_t> out = row;
    FillSpanAA32(&ctx, out.data(), int(out.size()), x0, x1);
    return out;
}

}  // namespace

TEST(FillSpanAA32, EndWeights)
{
    TBlendContext32 ctx = InitBlendParams32(31);  // op is not read
    ctx.colour = 0xc0336699;
    // The start pixel gets 255 less the truncated part before it: at 2.5 that is 255 - 127 = 128.
    // The end pixel gets the truncated part itself: 255 x 0.25 = 63.75 gives 63. Two runs that
    // meet inside a pixel therefore share exactly 255.
    const std::vector<uint32_t>& row = kRow32;
    // 2.5 .. 5.25 at full opacity: 128, 255, 255, 63.
    EXPECT_EQ(RunAA32(ctx, row, 2.5, 5.25), Expected32(row, ctx.colour, {{2, 128}, {3, 255}, {4, 255}, {5, 63}}));
    // The ends may come in either order.
    EXPECT_EQ(RunAA32(ctx, row, 5.25, 2.5), RunAA32(ctx, row, 2.5, 5.25));
    for (uint8_t o : {uint8_t(0), uint8_t(77), uint8_t(200), uint8_t(255)}) {
        ctx.opacity = o;
        // One pixel: weight R8(trunc(255 x 0.75) x o), blended source-over whatever the alpha.
        EXPECT_EQ(RunAA32(ctx, row, 5.0, 5.75), Expected32(row, ctx.colour, {{5, R8(191 * o)}}, true));
        // Pixel 6 is opaque, so this case shows that a run within one pixel uses source-over where
        // a longer run would use the locked form. The width 0.5 gives trunc(127.5) = 127.
        EXPECT_EQ(RunAA32(ctx, row, 6.125, 6.625), Expected32(row, ctx.colour, {{6, R8(127 * o)}}, true));
        // An end beyond the row gets no partial weight: the last pixel is drawn at full weight.
        const int n = int(row.size());
        // The row has 10 pixels and the run ends at 13.7, so pixels 8 and 9 get the plain opacity
        // and the fraction 0.7 plays no part.
        EXPECT_EQ(RunAA32(ctx, row, 7.5, n + 3.7),
                  Expected32(row, ctx.colour, {{7, R8(128 * o)}, {8, o}, {9, o}}));
        // A start between -1 and 0 falls into pixel 0 at full weight; one far left clamps the same way.
        const std::vector<uint32_t> left = Expected32(row, ctx.colour, {{0, o}, {1, o}, {2, R8(127 * o)}});
        EXPECT_EQ(RunAA32(ctx, row, -0.5, 2.5), left);
        // Such a value does not fit an int, so the clamp has to come before the conversion.
        EXPECT_EQ(RunAA32(ctx, row, -1e300, 2.5), left);
        // Whole row.
        std::map<int, uint32_t> all;
        for (int i = 0; i < n; ++i)
            all[i] = o;
        EXPECT_EQ(RunAA32(ctx, row, -4.0, 1e300), Expected32(row, ctx.colour, all));
    }
    // Nothing when the run lies wholly outside, for a NaN end or an empty row.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An end at -0.01 is still outside, although a start between -1 and 0 is drawn from pixel 0. A
    // start of 10.0 is the first position past the 10-pixel row.
    for (auto [x0, x1] : {std::pair{-3.0, -0.01}, std::pair{10.0, 12.5}, std::pair{1e300, 2e300},
                          std::pair{nan, 3.0}, std::pair{-std::numeric_limits<double>::infinity(), -1.0}}) {
        EXPECT_EQ(RunAA32(ctx, row, x0, x1), row) << x0 << " " << x1;
    }
    // The run would cover part of pixel 0, but the row length 0 must win.
    uint32_t guard = 0x12345678;
    FillSpanAA32(&ctx, &guard, 0, -0.5, 0.5);
    EXPECT_EQ(guard, 0x12345678u);
}

TEST(FillSpanAA64, SixteenBitWeights)
{
    for (uint16_t o : {uint16_t(0), uint16_t(1000), uint16_t(65535)}) {
        TBlendContext64 ctx = Context64(0, Px64(50000, 13107, 26214, 39321), o);
        std::vector<uint64_t> got = kRow64;
        FillSpanAA64(&ctx, got.data(), int(got.size()), 1.5, 4.25);
        std::vector<uint64_t> want = kRow64;
        // Coverage stays an 8-bit share, 128 and 63 here, while the opacity has 16 bits. The
        // product reaches 128 x 65535 = 8388480 before R8 scales it back to a 16-bit weight.
        const std::map<int, uint32_t> weights = {{1, R8(128u * o)}, {2, o}, {3, o}, {4, R8(63u * o)}};
        for (const auto& [i, w] : weights) {
            // Alpha sits in the top 16 bits, and full alpha selects the locked kernel, as in the
            // 32-bit case.
            if ((want[i] >> 48) == 65535)
                BlendPixelAlphaLocked64(&want[i], &ctx.colour, uint16_t(w));
            else
                BlendPixelOver64(&want[i], &ctx.colour, uint16_t(w));
        }
        EXPECT_EQ(got, want) << "o " << o;

        got = kRow64;
        // Swapped ends and a single pixel at once: trunc(255 x 0.75) = 191. Pixel 5 of this row is
        // opaque, yet source-over is expected.
        FillSpanAA64(&ctx, got.data(), int(got.size()), 5.75, 5.0);
        want = kRow64;
        BlendPixelOver64(&want[5], &ctx.colour, uint16_t(R8(191u * o)));
        EXPECT_EQ(got, want) << "single pixel o " << o;
    }
}
