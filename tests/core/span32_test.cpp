/*
 * Runs the functions that blend rows of 32-bit pixels into 32-, 64-, 8- and 1-bit rows and
 * compares their output with slower per-pixel rules. A test typically fills a context with an op,
 * opacity and options, asks the getter for that op's function, and hands it with source and
 * destination lists to ExpectRuns, whose lambda gives the wanted value for one pixel. Many lambdas
 * call the library's own kernels, so those runs check choice of kernel, skipping and weights,
 * while literal cases pin the arithmetic. Contexts are local to each test, and the file-level
 * lists are constant.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/blend/blend_kernels.h"
#include "core/blend/gamma.h"
#include "core/blend/kernel_table.h"
#include "core/image/image.h"
#include "core/image/pixel_helpers.h"
#include "core/span/span_fast.h"
#include "core/span/span32.h"
#include "core/span/span_shared.h"
#include "tests/core/span_test_util.h"

using namespace span_test;

namespace {

// Gives a full byte a full word: 0xff becomes 0xffff and 0x33 becomes 0x3333. The mode, locked and
// erase references rely on this so that alpha 255 passes their tests against 65535.
uint64_t Widen257(uint32_t p) { return koru::Pixel32To64(&p); }
// Puts each byte in the high half of its 16-bit word, so 0xff becomes 0xff00 and not 0xffff. The
// references that need a full alpha of 65535 therefore take only the colour words from here and
// build the alpha separately.
uint64_t WidenShift(uint32_t p)
{
    uint64_t r = 0;
    // The cast has to come before the shift, because channel 3 moves up by 56 bits, which a 32-bit
    // value cannot hold.
    for (int i = 0; i < 4; ++i)
        r |= uint64_t(Ch32(p, i)) << (16 * i + 8);
    return r;
}

// Source pixels: every alpha class (0, low, mid, high, full), the zero word, alpha 0 with a colour.
const std::vector<uint32_t> kSources = {0x00000000, 0x00000001, 0x00ff8040, 0x01ffffff, 0x02102030, 0x4d80c0ff,
                                        0x80ff8000, 0x8040c0ff, 0xfe123456, 0xffff8000, 0xff000000, 0xffffffff,
                                        0xff996633, 0xc8c86432};
// Destination pixels: empty, translucent (one equal in colour to a source) and opaque.
const std::vector<uint32_t> kDests = {0x00000000, 0x00c86432, 0x01ffffff, 0x60c86432, 0x64ff8000,
                                      0xc8102030, 0xfe0080ff, 0xffc86432, 0xff000000, 0xffffffff};
// Both ends, their nearest neighbours and the middle. 255 takes shortcuts that skip the scaling by
// opacity, and 254 is the closest value that must not take them.
const uint8_t kOpacities8[] = {0, 1, 128, 254, 255};
// The same idea for 16 bits; 257 is the 8-bit opacity 1 widened.
const uint16_t kOpacities16[] = {0, 1, 257, 32768, 65534, 65535};

// ---- References from the per-pixel rules, with the kernels where the rules name them ----

uint32_t RefNormal32(uint32_t d, uint32_t s, uint8_t o, bool gamma)
{
    // The order of the tests below is part of the rule: a transparent source is ruled out before
    // the empty destination is looked at, so two empty pixels leave the destination word as it
    // was, hidden colour included.
    const uint32_t sa = A32(s), da = A32(d);
    if (sa == 0)
        return d;
    // An empty destination has no colour worth mixing, so the source colour is taken as it is and
    // only its alpha is scaled. This holds at opacity 0 too: 0xff996633 onto 0 gives 0x00996633, a
    // changed word that is still transparent.
    if (da == 0)
        return o == 255 ? s : WithA32(s, R8(sa * o));
    if (sa == 255 && o == 255)
        return s;
    // Source alpha and opacity are joined into one weight for the mix onto an opaque pixel. The
    // two "over" helpers further down get the bare opacity instead, since they also receive the
    // source with its alpha; passing w there would count the alpha twice.
    const uint32_t w = R8(sa * o);
    if (da == 255)
        return RefMix32(d, s, w, gamma);
    if (gamma)
        return RefOverGamma32(d, s, o);
    uint32_t r = d;
    // The kernel writes through its first pointer, so it works on the copy r.
    BlendPixelOver32(&r, &s, o);
    return r;
}

uint32_t RefNormalLocked32(uint32_t d, uint32_t s, uint8_t o, bool gamma)
{
    // Unlike the plain rule, an empty destination stays empty here, and the destination alpha
    // survives in each branch.
    const uint32_t sa = A32(s);
    if (sa == 0 || A32(d) == 0)
        return d;
    // A full-strength source replaces the three colour bytes but not the alpha: 0xff996633 onto
    // 0x60c86432 gives 0x60996633.
    if (sa == 255 && o == 255)
        return (d & 0xff000000u) | (s & kRgb32);
    return RefMix32(d, s, R8(sa * o), gamma);
}

// ---- Getters ----

#define LOCKED_32(I) &ModeSpanLocked32To32<I>,
// These macros each yield the address of one template instance followed by a comma, so that the
// row macro can expand them straight into an array initialiser.
#define PAIR_32(I) &ModeSpanKernelPair32To32<I>,
#define LOCKED_64(I) &ModeSpanLocked32To64<I>,
#define PAIR_64(I) &ModeSpanKernelPair32To64<I>,
// The leading nullptr shifts the instances to start at index 1. Locked ops then sit at op - 4 (op
// 5 at 1, op 26 at 22) and plain ops at op - 27 (op 28 at 1, op 49 at 22).
const TSpanFunc32To32 kLockedShapes32[] = {nullptr, INKTHISTLE_MODE_ROWS_1_22(LOCKED_32)};
const TSpanFunc32To32 kPairShapes32[] = {nullptr, INKTHISTLE_MODE_ROWS_1_22(PAIR_32)};
// One row shorter than the 32-bit tables, so the last ops found here are 25 for the locked shape
// and 48 for the plain one.
const TSpanFunc32To64 kLockedShapes64[] = {nullptr, INKTHISTLE_MODE_ROWS_1_21(LOCKED_64)};
const TSpanFunc32To64 kPairShapes64[] = {nullptr, INKTHISTLE_MODE_ROWS_1_21(PAIR_64)};
#undef LOCKED_32
#undef PAIR_32
#undef LOCKED_64
#undef PAIR_64

}  // namespace

// Pins which function each op number selects. The numbers are a contract between callers and the
// getter, so renumbering an op or reordering the template rows has to show up here.
TEST(Span32Getters, Onto32BitRows)
{
    // Ops 4 and 27 are compared with the entries of GetFastSpans() and not with a named function,
    // because the getter is expected to hand out whatever that table holds.
    std::vector<TGetterCase<TSpanFunc32To32>> listed = {{1, Span32To32And},
                                                        {2, Span32To32Or},
                                                        {4, GetFastSpans().normalLocked32},
                                                        {27, GetFastSpans().normal32},
                                                        {50, Span32To32Erase},
                                                        {51, Span32To32EraseOutside},
                                                        {52, Span32To32EraseProportional},
                                                        {53, Span32To32EraseProportionalOutside},
                                                        {61, Span32To32ColourKey},
                                                        {62, Span32To32PaintByAlpha}};
    // The mode ops form two blocks of 22 with op 27 between them: 5 to 26 keep the destination
    // alpha, 28 to 49 do not.
    for (int op = 5; op <= 26; ++op)
        listed.push_back({op, kLockedShapes32[op - 4]});
    for (int op = 28; op <= 49; ++op)
        listed.push_back({op, kPairShapes32[op - 27]});
    // The copy is passed apart from the list. Op 0, which is not listed, is run as a plain copy in
    // a later test.
    ExpectGetter(GetSpanFunc32To32, listed, TSpanFunc32To32(Span32To32Copy), ProbeOps(), "32To32");
    // Each mode has its own instance, and the locked and plain shapes differ.
    EXPECT_NE(kLockedShapes32[4], kLockedShapes32[5]);
    EXPECT_NE(kLockedShapes32[4], kPairShapes32[4]);
}

TEST(Span32Getters, OntoOtherRows)
{
    // Ops 26 and 49 are listed by hand as no-ops, which is why both loops below stop one op
    // earlier than their 32-bit counterparts.
    std::vector<TGetterCase<TSpanFunc32To64>> to64 = {{4, Span32To64NormalLocked},
                                                      {27, Span32To64Normal},
                                                      {26, Span32To64NoOp},
                                                      {49, Span32To64NoOp},
                                                      {50, Span32To64Erase},
                                                      {51, Span32To64EraseOutside},
                                                      {52, Span32To64EraseProportional},
                                                      {53, Span32To64EraseOutsideProportional},
                                                      {56, Span32To64AlphaMax}};
    for (int op = 5; op <= 25; ++op)
        to64.push_back({op, kLockedShapes64[op - 4]});
    for (int op = 28; op <= 48; ++op)
        to64.push_back({op, kPairShapes64[op - 27]});
    ExpectGetter(GetSpanFunc32To64, to64, TSpanFunc32To64(Span32To64Widen), ProbeOps(), "32To64");

    // Ops 4 and 27 share one function here, so the locked and plain forms of normal are the same
    // thing on an 8-bit row.
    const TGetterCase<TSpanFunc32To8> to8[] = {{4, Span32To8InkBlend},
                                               {27, Span32To8InkBlend},
                                               {7, Span32To8InkSubtract},
                                               {63, Span32To8KeyDifference},
                                               {65, Span32To8Alpha}};
    ExpectGetter(GetSpanFunc32To8, to8, TSpanFunc32To8(Span32To8Ink), ProbeOps(), "32To8");
    // Op 7 is the sole listed exception for 1-bit rows; the threshold test further down runs ops 0
    // and 27 with the ordinary ink rule.
    const TGetterCase<TSpanFunc32ToBits> toBits[] = {{7, Span32ToBitsInkClear}};
    ExpectGetter(GetSpanFunc32ToBits, toBits, TSpanFunc32ToBits(Span32ToBitsInk), ProbeOps(), "32ToBits");
}

TEST(Span32Contract, EmptyCountsTouchNothing)
{
    // The range runs past the op numbers used elsewhere at both ends, -1 below and 69 above, so
    // the getters must return something callable for unknown ops as well.
    for (int op = -1; op <= 69; ++op) {
        const TBlendContext32 c32 = InitBlendParams32(op);
        ExpectNothingForEmptyCounts(c32, GetSpanFunc32To32(&c32), "32 op " + std::to_string(op));
        const TBlendContext64 c64 = MakeContext<uint64_t>(op);
        ExpectNothingForEmptyCounts(c64, GetSpanFunc32To64(&c64), "64 op " + std::to_string(op));
        const TBlendContext8 c8 = MakeContext<uint8_t>(op);
        ExpectNothingForEmptyCounts(c8, GetSpanFunc32To8(&c8), "8 op " + std::to_string(op));
        // The middle byte is the one handed to the span and its neighbours are guards. Their mixed
        // set and clear bits make a stray write of a whole 0x00 or 0xff byte visible.
        uint8_t bits[3] = {0x5a, 0xa5, 0x0f};
        const uint32_t src[2] = {0xff000000, 0xffffffff};
        // A negative count must behave like zero; taken as unsigned, -3 would become a huge
        // length.
        for (int count : {0, -3})
            GetSpanFunc32ToBits(&c8)(&c8, bits + 1, 3, src, count);
        EXPECT_EQ(bits[0], 0x5a);
        EXPECT_EQ(bits[1], 0xa5);
        EXPECT_EQ(bits[2], 0x0f);
    }
}

TEST(Span32Wrappers, ApplyAndSpanPixel)
{
    // Checks the two convenience wrappers: one takes start indices and tolerates null rows, the
    // other blends a single pixel and returns the result.
    TBlendContext32 ctx = InitBlendParams32(0);
    const uint32_t src[3] = {0x11223344, 0x80ff0000, 0x00000000};
    uint32_t dst[4] = {1, 2, 3, 4};
    // Source index 1, destination index 2, two pixels: dst[2] receives src[1] and dst[3] receives
    // src[2], while dst[1] keeps its 2.
    ApplySpan32To32(&ctx, src, 1, dst, 2, 2);
    EXPECT_EQ(dst[1], 2u);
    EXPECT_EQ(dst[2], 0x80ff0000u);
    EXPECT_EQ(dst[3], 0u);
    // A null source or destination makes the call do nothing, even with a count of 4, so dst[0]
    // still holds 1 afterwards.
    ApplySpan32To32(&ctx, nullptr, 0, dst, 0, 4);
    ApplySpan32To32(&ctx, src, 0, nullptr, 0, 4);
    EXPECT_EQ(dst[0], 1u);

    const uint32_t d = 0x60c86432;
    EXPECT_EQ(SpanPixel32To32(&ctx, d, 0x11223344), 0x11223344u);
    // Changing op in the existing context is enough, because the wrapper acts on the op it finds
    // at the time of the call. The transparent source below proves the switch: a copy would return
    // 0x00996633, while op 27 returns d.
    ctx.op = 27;
    EXPECT_EQ(SpanPixel32To32(&ctx, d, 0xff996633), 0xff996633u);
    EXPECT_EQ(SpanPixel32To32(&ctx, d, 0x00996633), d);
    ctx.opacity = 128;
    // An empty destination takes the source colour, with alpha R8(255 x 128) = 128 = 0x80.
    EXPECT_EQ(SpanPixel32To32(&ctx, 0x00000000, 0xff996633), 0x80996633u);
    EXPECT_EQ(d, 0x60c86432u);
}

// ---- Onto 32-bit rows ----

TEST(Span32To32, NormalAndLockedNormal)
{
    // The lists p.src and p.dst run in parallel: entry i of one is blended with entry i of the
    // other.
    const TPairs<uint32_t, uint32_t> p = AllPairs(kSources, kDests);
    for (uint8_t o : kOpacities8) {
        for (bool gamma : {false, true}) {
            TBlendContext32 ctx = InitBlendParams32(27);
            ctx.opacity = o;
            ctx.gamma = gamma;
            const std::string what = "o " + std::to_string(o) + (gamma ? " gamma" : "");
            ExpectRuns<TBlendContext32, uint32_t, uint32_t>(
                ctx, GetSpanFunc32To32(&ctx), p.src, p.dst,
                [&](uint32_t d, uint32_t s, int) { return RefNormal32(d, s, o, gamma); }, "normal " + what);
            // Opacity and gamma carry over from the plain run; the getter is asked again because
            // the function depends on the op.
            ctx.op = 4;
            ExpectRuns<TBlendContext32, uint32_t, uint32_t>(
                ctx, GetSpanFunc32To32(&ctx), p.src, p.dst,
                [&](uint32_t d, uint32_t s, int) { return RefNormalLocked32(d, s, o, gamma); }, "locked " + what);
        }
    }
}

// Every pair of source and destination alphas at several opacities, in long rows (the span works four
// pixels at a time there) and with colours that vary from pixel to pixel.
TEST(Span32To32, NormalOverEveryAlphaPair)
{
    std::vector<uint32_t> src, dst;
    // A fixed seed gives the same pixels on each run, so a reported mismatch can be reproduced.
    // The shift by 8 drops the low bits, which repeat after short periods in this kind of
    // generator.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 214013u + 2531011u;
        return seed >> 8;
    };
    // This makes 65536 pixels. With the source alpha in the inner loop, neighbouring pixels share
    // a destination alpha but differ in source alpha, so a group such as 0, 1, 2, 3 or 252, 253,
    // 254, 255 mixes a shortcut case with ordinary ones.
    for (uint32_t da = 0; da <= 255; ++da)
        for (uint32_t sa = 0; sa <= 255; ++sa) {
            const uint32_t colour = next() & kRgb32;
            src.push_back(colour | sa << 24);
            // Every fourth destination shares the source colour.
            dst.push_back(((sa & 3) == 0 ? colour : next() & kRgb32) | da << 24);
        }
    for (uint8_t o : {uint8_t(1), uint8_t(77), uint8_t(200), uint8_t(254), uint8_t(255)}) {
        TBlendContext32 ctx = InitBlendParams32(27);
        ctx.opacity = o;
        // The span blends in place, so it gets a copy; the untouched dst is needed afterwards to
        // work out the wanted values.
        std::vector<uint32_t> got = dst;
        Span32To32Normal(&ctx, got.data(), src.data(), int(got.size()));
        int mismatches = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            // Gamma is passed as false because the context is left with its initial setting, which
            // this comparison relies on being off.
            const uint32_t want = RefNormal32(dst[i], src[i], o, false);
            // The counter moves only on a mismatch, since && stops earlier otherwise. Three
            // details are printed per opacity, and the check after the loop still reports the full
            // number.
            if (got[i] != want && mismatches++ < 3)
                ADD_FAILURE() << "o " << int(o) << " dst " << Hex(dst[i]) << " src " << Hex(src[i]) << ": "
                              << Hex(got[i]) << " instead of " << Hex(want);
        }
        EXPECT_EQ(mismatches, 0) << "o " << int(o);
    }
}

// Literal results for the branches of the normal blend, independent of the reference functions
// above.
TEST(Span32To32, NormalFixedCases)
{
    struct Case {
        uint32_t dst, src;
        uint8_t o;
        uint32_t expected;
    } cases[] = {
        {0x60c86432, 0xff996633, 255, 0xff996633},  // opaque source replaces whole
        {0xffc86432, 0x00996633, 255, 0xffc86432},  // transparent source, any colour, changes nothing
        {0x00123456, 0xff996633, 128, 0x80996633},  // empty destination: source colour, alpha R8(255 x 128)
        {0x40996633, 0x80996633, 255, 0x9f996633},  // equal colour: only the alpha grows
    };
    for (const Case& c : cases) {
        TBlendContext32 ctx = InitBlendParams32(27);
        ctx.opacity = c.o;
        uint32_t d = c.dst;
        Span32To32Normal(&ctx, &d, &c.src, 1);
        EXPECT_EQ(d, c.expected) << Hex(c.dst) << " " << Hex(c.src);
    }
    // Op 4 leaves an empty pixel empty; op 28 writes the source there instead of adding.
    TBlendContext32 ctx = InitBlendParams32(4);
    uint32_t d = 0x00102030;
    const uint32_t s = 0xff405060;
    GetSpanFunc32To32(&ctx)(&ctx, &d, &s, 1);
    EXPECT_EQ(d, 0x00102030u);
    // The pixel d is reused on purpose: op 4 has just left it empty, which is the starting state
    // that op 28 needs here.
    ctx.op = 28;
    GetSpanFunc32To32(&ctx)(&ctx, &d, &s, 1);
    EXPECT_EQ(d, s);
}

TEST(Span32To32, ModeShapesUseTheirKernels)
{
    const TPairs<uint32_t, uint32_t> p = AllPairs(kSources, kDests);
    for (int op = 5; op <= 49; ++op) {
        // Op 27 is the normal blend, which has its own tests and does not follow the kernel shapes
        // checked here.
        if (op == 27)
            continue;
        const TModeKernels& k = kModeKernels[ModeOpIndex(op)];
        const bool locked = op <= 26;
        for (uint8_t o : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
            TBlendContext32 ctx = InitBlendParams32(op);
            ctx.opacity = o;
            ExpectRuns<TBlendContext32, uint32_t, uint32_t>(
                ctx, GetSpanFunc32To32(&ctx), p.src, p.dst,
                [&](uint32_t d, uint32_t s, int) {
                    uint32_t r = d;
                    if (locked) {
                        // The locked shape tests the whole word and the plain shape tests only the
                        // alpha. A source of 0x00000001 therefore reaches the kernel in the first
                        // and is skipped in the second.
                        if (s != 0)
                            k.opaque32(&r, &s, o);
                    } else if (A32(s) != 0) {
                        // The last argument is the source with its alpha already scaled: alpha 200
                        // at opacity 128 becomes R8(25600) = 100. At 255 the source is passed
                        // unchanged.
                        r = RefKernelPair32(k, d, s, o, o == 255 ? s : WithA32(s, R8(A32(s) * o)));
                    }
                    return r;
                },
                "op " + std::to_string(op) + " o " + std::to_string(o));
        }
    }
    // A source word of 0 is skipped by the locked shape; alpha 0 with colour 1 reaches the kernel, which
    // changes nothing at weight 0.
    TBlendContext32 ctx = InitBlendParams32(5);
    uint32_t d[2] = {0xff102030, 0xff102030};
    const uint32_t s[2] = {0x00000000, 0x00000001};
    GetSpanFunc32To32(&ctx)(&ctx, d, s, 2);
    EXPECT_EQ(d[0], 0xff102030u);
    EXPECT_EQ(d[1], 0xff102030u);
}

TEST(Span32To32, BitwiseCopyKeyAndPaintByAlpha)
{
    const TPairs<uint32_t, uint32_t> p = AllPairs(kSources, kDests);
    TBlendContext32 ctx = InitBlendParams32(0);
    ExpectRuns<TBlendContext32, uint32_t, uint32_t>(
        ctx, GetSpanFunc32To32(&ctx), p.src, p.dst, [](uint32_t, uint32_t s, int) { return s; }, "copy");
    // One context serves the whole test. Each block changes the op and then asks the getter again,
    // so fields set by an earlier block stay in place.
    ctx.op = 1;
    ExpectRuns<TBlendContext32, uint32_t, uint32_t>(
        ctx, GetSpanFunc32To32(&ctx), p.src, p.dst, [](uint32_t d, uint32_t s, int) { return d & s; }, "and");
    ctx.op = 2;
    ExpectRuns<TBlendContext32, uint32_t, uint32_t>(
        ctx, GetSpanFunc32To32(&ctx), p.src, p.dst, [](uint32_t d, uint32_t s, int) { return d | s; }, "or");

    ctx.op = 61;
    // The key is compared as a whole word, alpha included. It equals one entry of kSources, which
    // must be skipped, while 0x80ff8000 has the same colour with another alpha and is still
    // painted.
    ctx.key = 0xffff8000;
    ctx.opacity = 200;
    ExpectRuns<TBlendContext32, uint32_t, uint32_t>(
        ctx, GetSpanFunc32To32(&ctx), p.src, p.dst,
        [&](uint32_t d, uint32_t s, int) {
            if (s != ctx.key)
                BlendPixelAlphaLocked32(&d, &s, 200);
            return d;
        },
        "colour key");

    ctx.op = 62;
    // The painted colour comes from the context; a source pixel contributes nothing but its alpha.
    ctx.colour = 0xc0336699;
    ctx.opacity = 0;  // not used: the source alpha is the opacity
    ExpectRuns<TBlendContext32, uint32_t, uint32_t>(
        ctx, GetSpanFunc32To32(&ctx), p.src, p.dst,
        [&](uint32_t d, uint32_t s, int) {
            if (A32(s) != 0)
                BlendPixelOver32(&d, &ctx.colour, uint8_t(A32(s)));
            return d;
        },
        "paint by alpha");
}

// Runs the erasing ops against one formula: find the strength b from the source alpha, scale it by
// opacity, then lower the destination alpha and keep its colour bytes.
TEST(Span32To32, EraseWritesAlphaOnly)
{
    const TPairs<uint32_t, uint32_t> p = AllPairs(kSources, kDests);
    for (uint8_t o : kOpacities8) {
        for (int op : {50, 51, 52}) {
            TBlendContext32 ctx = InitBlendParams32(op);
            ctx.opacity = o;
            ExpectRuns<TBlendContext32, uint32_t, uint32_t>(
                ctx, GetSpanFunc32To32(&ctx), p.src, p.dst,
                [&](uint32_t d, uint32_t s, int) {
                    const uint32_t sa = A32(s), da = A32(d);
                    // Op 51 erases where the source is absent, so the pixel it leaves alone is the
                    // fully opaque one, not the transparent one.
                    if (op == 51 ? sa == 255 : sa == 0)
                        return d;
                    // A source alpha of 128 gives strength 128 inside and 127 outside.
                    uint32_t b = op == 51 ? 255 - sa : sa;
                    if (o != 255)
                        b = R8(b * o);
                    // Subtracting and scaling differ clearly below full strength. With da = 200
                    // and b = 128, op 52 leaves 200 - R8(25600) = 100, while op 50 leaves 200 -
                    // 128 = 72 and stops at 0 if b is larger.
                    uint32_t a;
                    if (b == 255)
                        a = 0;
                    else if (op == 52)
                        a = da - R8(da * b);
                    else
                        a = da > b ? da - b : 0;
                    return WithA32(d, a);
                },
                "erase op " + std::to_string(op) + " o " + std::to_string(o));
        }
    }
    TBlendContext32 ctx = InitBlendParams32(50);
    uint32_t d = 0xff996633;
    const uint32_t s = 0xff000000;
    Span32To32Erase(&ctx, &d, &s, 1);
    EXPECT_EQ(d, 0x00996633u);  // alpha 0, colour bytes kept
}

// ---- Onto 64-bit rows ----

TEST(Span32To64, WideningRules)
{
    // The copy shifts every byte by 8, the mode spans multiply it by 257.
    const TBlendContext64 copy = MakeContext<uint64_t>(0);
    const uint32_t s = 0xff336699;  // A 255, R 51, G 102, B 153
    // Starts with leftover bits, so a copy that merged with the destination and did not overwrite
    // it would fail.
    uint64_t d = 0x1234;
    GetSpanFunc32To64(&copy)(&copy, &d, &s, 1);
    EXPECT_EQ(d, 0xff00330066009900ull);
    const TBlendContext64 mode = MakeContext<uint64_t>(31);
    d = 0;
    GetSpanFunc32To64(&mode)(&mode, &d, &s, 1);
    EXPECT_EQ(d, 0xffff333366669999ull);  // 65535, 13107, 26214, 39321

    const TPairs<uint32_t, uint32_t> p = AllPairs(kSources, kDests);
    // The XOR puts values into the colour words that no widened byte can have, and the alpha stays
    // as it was. Destinations made of widened bytes alone could not reveal a loss of the low
    // halves.
    std::vector<uint64_t> dst64;
    for (uint32_t x : p.dst)
        dst64.push_back(Widen257(x) ^ 0x0000001200340056ull);
    ExpectRuns<TBlendContext64, uint64_t, uint32_t>(
        copy, Span32To64Widen, p.src, dst64, [](uint64_t, uint32_t s, int) { return WidenShift(s); }, "widen");
}

TEST(Span32To64, ModeShapesAndLockedNormal)
{
    const TPairs<uint32_t, uint32_t> p = AllPairs(kSources, kDests);
    std::vector<uint64_t> dst64;
    // Only destinations whose lowest bit is set are nudged, so the list holds both exact widened
    // bytes and true 16-bit colours.
    for (uint32_t x : p.dst)
        dst64.push_back(Widen257(x) ^ (0x0000000100020003ull * (x & 1)));
    for (uint16_t o : {uint16_t(0), uint16_t(257), uint16_t(40000), uint16_t(65535)}) {
        for (int op = 5; op <= 48; ++op) {
            if (op == 26 || op == 27)
                continue;
            const TModeKernels& k = kModeKernels[ModeOpIndex(op)];
            const bool locked = op <= 25;
            const TBlendContext64 ctx = MakeContext<uint64_t>(op, o);
            ExpectRuns<TBlendContext64, uint64_t, uint32_t>(
                ctx, GetSpanFunc32To64(&ctx), p.src, dst64,
                [&](uint64_t d, uint32_t s32, int) {
                    // The source is widened first and the kernel then works in 16 bits throughout.
                    // The skip tests below still look at the 32-bit source.
                    const uint64_t s = Widen257(s32);
                    if (locked) {
                        if (s32 != 0)
                            k.opaque64(&d, &s, o);
                    } else if (A32(s32) != 0) {
                        // Opacity is 16-bit here, so full is 65535. The alpha is read from the
                        // 64-bit word, which keeps the product with o in 64 bits.
                        d = RefKernelPair64(k, d, s, o, o == 65535 ? s : WithA64(s, R16((s >> 48) * o)));
                    }
                    return d;
                },
                "op " + std::to_string(op) + " o " + std::to_string(o));
        }
        for (bool gamma : {false, true}) {
            TBlendContext64 ctx = MakeContext<uint64_t>(4, o);
            ctx.gamma = gamma;
            ExpectRuns<TBlendContext64, uint64_t, uint32_t>(
                ctx, GetSpanFunc32To64(&ctx), p.src, dst64,
                [&](uint64_t d, uint32_t s32, int) {
                    const uint64_t s = Widen257(s32);
                    const uint64_t sa = s >> 48;
                    if (sa == 0 || (d >> 48) == 0)
                        return d;
                    // Full strength copies the three colour words and keeps the destination alpha,
                    // without passing through the gamma tables even when gamma is on.
                    if (sa == 65535 && o == 65535)
                        return (d & ~kRgb64) | (s & kRgb64);
                    return RefMix64(d, s, R16(sa * o), gamma);
                },
                std::string("locked normal") + (gamma ? " gamma" : "") + " o " + std::to_string(o));
        }
    }
    // Inverse has no 16-bit kernel: ops 26 and 49 change nothing.
    for (int op : {26, 49}) {
        const TBlendContext64 ctx = MakeContext<uint64_t>(op);
        ExpectRuns<TBlendContext64, uint64_t, uint32_t>(
            ctx, GetSpanFunc32To64(&ctx), p.src, dst64, [](uint64_t d, uint32_t, int) { return d; }, "inverse");
    }
}

// Erasing onto 64-bit rows works on the 16-bit alpha and never copies the eraser's pixels in.
TEST(Span32To64, EraseOnSixteenBitAlpha)
{
    const TPairs<uint32_t, uint32_t> p = AllPairs(kSources, kDests);
    std::vector<uint64_t> dst64;
    // Where the alpha byte is odd, the widened alpha is lowered by one, such as 65535 to 65534 or
    // 257 to 256. These alphas have no exact 8-bit form, so erasing through 8 bits would be
    // noticed. An odd byte widens to at least 257, so the subtraction cannot borrow.
    for (uint32_t x : p.dst)
        dst64.push_back(Widen257(x) - (x & 0x01000000u ? 0x0001000000000000ull : 0));
    for (uint16_t o : kOpacities16) {
        for (int op : {50, 51, 52, 53}) {
            // The four ops are two independent choices: 51 and 53 erase outside the source, 52 and
            // 53 scale the alpha down instead of subtracting.
            const bool outside = op == 51 || op == 53, proportional = op >= 52;
            const TBlendContext64 ctx = MakeContext<uint64_t>(op, o);
            ExpectRuns<TBlendContext64, uint64_t, uint32_t>(
                ctx, GetSpanFunc32To64(&ctx), p.src, dst64,
                [&](uint64_t d, uint32_t s, int) {
                    // Multiplying by 257 makes an opaque source exactly 65535, which the
                    // full-strength tests below depend on.
                    const uint64_t sa = uint64_t(A32(s)) * 257, da = d >> 48;
                    if (outside ? sa == 65535 : sa == 0)
                        return d;
                    uint64_t b = outside ? 65535 - sa : sa;
                    if (o != 65535)
                        b = R16(b * o);
                    uint64_t a = 0;
                    // Full strength always ends at 0. Otherwise the plain ops stop at 0, because
                    // da - b in unsigned arithmetic would wrap to a huge alpha.
                    if (b != 65535)
                        a = proportional ? da - R16(da * b) : (da > b ? da - b : 0);
                    return WithA64(d, a);
                },
                "erase op " + std::to_string(op) + " o " + std::to_string(o));
        }
    }
    struct Case {
        int op;
        uint32_t src;
        uint64_t expected;
    } cases[] = {
        {50, 0xff000000, 0x0000999966663333ull},  // full erase keeps the colour words
        {50, 0x80ffffff, 0x7f7f999966663333ull},  // 65535 - 32896
        {51, 0x00ffffff, 0x0000999966663333ull},  // outside: an empty source erases whole
        {51, 0xff000000, 0xffff999966663333ull},
        {52, 0x80ffffff, 0x7f7f999966663333ull},  // 65535 - R16(65535 x 32896)
        {53, 0x00000000, 0x0000999966663333ull},
        {53, 0xff000000, 0xffff999966663333ull},
    };
    for (const Case& c : cases) {
        const TBlendContext64 ctx = MakeContext<uint64_t>(c.op);
        // The three colour words and the alpha all differ, so a swapped or overwritten word shows.
        // Opacity is not given, and the whole-erase cases rely on the default being full.
        uint64_t d = 0xffff999966663333ull;
        GetSpanFunc32To64(&ctx)(&ctx, &d, &c.src, 1);
        EXPECT_EQ(d, c.expected) << "op " << c.op << " src " << Hex(c.src);
    }
}

TEST(Span32To64, TexturedPaint)
{
    // Each of the eight texels gets its own value, 255, 195, 135, 75 in row 0 and one less in row
    // 1, so reading the wrong row or column changes the result.
    koru::CImage8 tex(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            *tex.PixelAddress(x, y) = uint8_t(255 - 60 * x - y);
    // The falloff holds a bare pointer to this array, and the context holds pointers to the
    // texture and falloff, so all three are declared outside the loops that use them.
    const uint64_t table[8] = {255, 230, 200, 160, 120, 80, 40, 0};
    TFalloff f;
    f.centreX = 3;
    f.centreY = 1;
    f.divisor = 8;
    // The bound keeps the lookup inside the table: the largest squared distance let through is 15,
    // and 4 x 15 / 8 gives index 7, the last entry.
    f.bound = 16;
    f.table = table;

    const TPairs<uint32_t, uint32_t> p = AllPairs(kSources, kDests);
    std::vector<uint64_t> dst64;
    for (uint32_t x : p.dst)
        dst64.push_back(Widen257(x));
    for (uint16_t o : {uint16_t(0), uint16_t(30000), uint16_t(65535)}) {
        // Variant 0 has neither extra, variant 1 adds the texture, and variant 2 adds the falloff
        // on top. A fresh context each time keeps one variant's pointers out of the next.
        for (int variant = 0; variant < 3; ++variant) {
            TBlendContext64 ctx = MakeContext<uint64_t>(27, o);
            ctx.curX = 1;
            ctx.curY = 2;
            if (variant >= 1) {
                ctx.texture = &tex;
                ctx.textureMode = 0;
                ctx.textureStrength = 200;
                ctx.textureOffsetY = 1;
            }
            if (variant == 2)
                ctx.falloff = &f;
            ctx.gamma = 1;  // not used by this span
            ExpectRuns<TBlendContext64, uint64_t, uint32_t>(
                ctx, GetSpanFunc32To64(&ctx), p.src, dst64,
                [&](uint64_t d, uint32_t s, int i) {
                    if (A32(s) == 0)
                        return d;
                    // c is the coverage of the source pixel. Texture first and falloff second each
                    // reduce it; the order matters because both steps round.
                    uint32_t c = A32(s);
                    if (ctx.texture) {
                        uint8_t v = 0;
                        // The row asked for is curY 2 plus offset 1, so 3, which lies outside the
                        // two-row texture and needs the wrap.
                        tex.GetPixelWrap(&v, ctx.curX + i, ctx.curY + 1);
                        // Strength 200 mixes 55 parts of the bare coverage with 200 parts of the
                        // textured one. A texel of 194 turns c = 255 into R8(55 x 255 + 200 x 194)
                        // = 207.
                        c = R8((255 - 200) * c + 200 * R8(v * c));
                    }
                    if (ctx.falloff) {
                        // Distance is squared and measured from centre (3, 1), with curY giving dy
                        // = 1. Pixel 2 has dd = 1 and reads entry 0 (255), pixel 5 has dd = 10 and
                        // reads entry 5 (80), and pixel 6 has dd = 17 and gets nothing.
                        const int64_t dx = ctx.curX + i - 3, dy = ctx.curY - 1, dd = dx * dx + dy * dy;
                        c = dd >= 16 ? 0 : uint32_t(R8(uint32_t(table[4 * dd / 8] * c)));
                    }
                    // Colour is widened by shifting but alpha by 257, unlike the mode spans. That
                    // keeps full coverage at 65535 while a colour byte 0x99 becomes 0x9900.
                    const uint64_t rgb = WidenShift(s) & kRgb64;
                    // As in the 32-bit rule, an empty pixel takes the colour outright, even if
                    // coverage or opacity has brought the new alpha to 0.
                    if ((d >> 48) == 0)
                        return rgb | R16(uint64_t(o) * c * 257u) << 48;
                    const uint64_t sp = rgb | uint64_t(c) * 257u << 48;
                    BlendPixelOver64(&d, &sp, o);
                    return d;
                },
                "textured o " + std::to_string(o) + " variant " + std::to_string(variant));
        }
    }
    // Full strength onto an empty pixel is fully opaque.
    TBlendContext64 ctx = MakeContext<uint64_t>(27);
    uint64_t d = 0;
    const uint32_t s = 0xff996633;
    Span32To64Normal(&ctx, &d, &s, 1);
    EXPECT_EQ(d, 0xffff990066003300ull);
    // And over a translucent pixel too.
    d = 0x0001000000000000ull;
    // The smallest non-zero alpha leads to the blending branch, not the one for empty pixels.
    Span32To64Normal(&ctx, &d, &s, 1);
    EXPECT_EQ(d >> 48, 0xffffu);
    // A coverage that the texture removes still sets the colour of an empty pixel, with alpha 0.
    koru::CImage8 black(1, 1);
    *black.PixelAddress(0, 0) = 0;
    ctx.texture = &black;
    d = 0;
    Span32To64Normal(&ctx, &d, &s, 1);
    EXPECT_EQ(d, 0x0000990066003300ull);
}

TEST(Span32To64, AlphaMaxOnlyRaises)
{
    TBlendContext64 ctx = MakeContext<uint64_t>(56);
    uint64_t d = 0x0000111122223333ull;
    const uint32_t full = 0xff996633, weaker = 0x80102030;
    GetSpanFunc32To64(&ctx)(&ctx, &d, &full, 1);
    EXPECT_EQ(d, 0xfffe990066003300ull);  // R8(65535 x 255) = 65534
    // The weaker pixel arrives second and must change neither alpha nor colour; a span that raised
    // only the alpha but always copied the colour would fail.
    GetSpanFunc32To64(&ctx)(&ctx, &d, &weaker, 1);
    EXPECT_EQ(d, 0xfffe990066003300ull);

    koru::CImage8 tex(2, 1);
    *tex.PixelAddress(0, 0) = 255;
    *tex.PixelAddress(1, 0) = 100;
    ctx.texture = &tex;
    ctx.textureMode = 2;
    ctx.opacity = 40000;
    const TPairs<uint32_t, uint32_t> p = AllPairs(kSources, kDests);
    std::vector<uint64_t> dst64;
    // The shift halves the alpha, so an opaque destination drops to 32767. A full source reaches
    // about 40000 here, which means even those destinations can be raised.
    for (uint32_t x : p.dst)
        dst64.push_back(Widen257(x) >> 1);
    ExpectRuns<TBlendContext64, uint64_t, uint32_t>(
        ctx, Span32To64AlphaMax, p.src, dst64,
        [&](uint64_t d, uint32_t s, int i) {
            if (A32(s) == 0)
                return d;
            // The texture is two pixels wide, so its values alternate along the row: even pixels
            // see 255 and odd ones 100.
            const uint32_t v = (i & 1) ? 100 : 255;
            const uint32_t a = R8(40000 * R8(v * A32(s)));
            // The comparison is strict: at equal alpha the destination keeps its own colour.
            return (d >> 48) < a ? (WidenShift(s) & kRgb64) | uint64_t(a) << 48 : d;
        },
        "max alpha");
}

// ---- Onto 8-bit rows ----

TEST(Span32To8, InkAlphaAndKeyDifference)
{
    const std::vector<uint32_t> src = kSources;
    std::vector<uint8_t> dst;
    // The cast wraps larger values around, which spreads the start values over the byte range
    // without a pattern tied to the sources.
    for (size_t i = 0; i < src.size(); ++i)
        dst.push_back(uint8_t(i * 37 + 3));
    // Ink is the reverse of brightness: black gives 255, white gives 0.
    auto ink = [](uint32_t s) { return 255 - koru::GetLuma32(&s); };
    for (uint8_t o : kOpacities8) {
        // The context carries an opacity, but the reference leaves it out: plain ink depends on
        // alpha and brightness alone. The same holds for op 65 at the end of this loop.
        const TBlendContext8 ctx = MakeContext<uint8_t>(0, o);
        ExpectRuns<TBlendContext8, uint8_t, uint32_t>(
            ctx, GetSpanFunc32To8(&ctx), src, dst,
            [&](uint8_t, uint32_t s, int) { return uint8_t(R8(A32(s) * ink(s))); }, "ink");
        for (int op : {4, 27, 7}) {
            const TBlendContext8 c = MakeContext<uint8_t>(op, o);
            ExpectRuns<TBlendContext8, uint8_t, uint32_t>(
                c, GetSpanFunc32To8(&c), src, dst,
                [&](uint8_t d, uint32_t s, int) {
                    const uint32_t w = o == 255 ? A32(s) : R8(o * A32(s));
                    if (op == 7) {
                        // Op 7 takes ink away and stops at 0: with full ink, w = 128 and d = 200,
                        // the result is 200 - 128 = 72.
                        const uint32_t t = R8(ink(s) * w);
                        return uint8_t(d > t ? d - t : 0);
                    }
                    // The other ops move d towards the ink value by weight w. With full ink, w =
                    // 128 and d = 17 this is R8(255 x 128 + 127 x 17) = 136.
                    return uint8_t(R8(ink(s) * w + (255 - w) * d));
                },
                "ink op " + std::to_string(op) + " o " + std::to_string(o));
        }
        const TBlendContext8 a = MakeContext<uint8_t>(65, o);
        ExpectRuns<TBlendContext8, uint8_t, uint32_t>(
            a, GetSpanFunc32To8(&a), src, dst, [](uint8_t, uint32_t s, int) { return uint8_t(A32(s)); }, "alpha");
    }
    // An opaque black source is full ink, an opaque white one none.
    const TBlendContext8 c = MakeContext<uint8_t>(27);
    uint8_t v = 17;
    const uint32_t black = 0xff000000, white = 0xffffffff;
    Span32To8InkBlend(&c, &v, &black, 1);
    EXPECT_EQ(v, 255);
    Span32To8InkBlend(&c, &v, &white, 1);
    EXPECT_EQ(v, 0);

    // Output 0 means the pixel matches the reference and 255 that it does not. A match needs an
    // alpha difference within the tolerance and a channel sum within three times the tolerance.
    // The small tolerances are stricter: at 1, an alpha that is off by 1 still counts as
    // different, though at 10 an alpha off by 10 passes.
    struct Case {
        int tolerance;
        uint32_t pixel;
        uint8_t expected;
    } cases[] = {
        {0, 0x80404040, 0},   {0, 0x80404041, 255}, {1, 0x81404040, 255}, {1, 0x80404040, 0},
        // Flattened onto white the reference is 159 in every channel.
        {10, 0x8a404040, 0},    // alpha difference 10; flattened 151: sum 24 <= 30
        {10, 0x8b404040, 255},  // alpha difference 11
        {10, 0x80484848, 0},    // flattened 163: sum 12
        {10, 0x80606060, 255},  // flattened 175: sum 48 > 30
        {10, 0x00ffffff, 255},  // alpha difference 128
        {200, 0x00ffffff, 0},   // flattened white: sum 288 <= 600
    };
    for (const Case& k : cases) {
        TBlendContext8 ctx = MakeContext<uint8_t>(63);
        ctx.refColour = 0x80404040;
        ctx.tolerance = k.tolerance;
        // 77 is neither possible answer, so a span that writes nothing cannot pass by luck.
        uint8_t out = 77;
        Span32To8KeyDifference(&ctx, &out, &k.pixel, 1);
        EXPECT_EQ(out, k.expected) << "tolerance " << k.tolerance << " pixel " << Hex(k.pixel);
    }
    // A huge tolerance does not overflow.
    TBlendContext8 ctx = MakeContext<uint8_t>(63);
    ctx.refColour = 0xff000000;
    // The channel sum between black and white is 3 x 255 = 765. It is held against three times the
    // tolerance, a product that does not fit in an int at this value.
    ctx.tolerance = INT_MAX;
    uint8_t out = 77;
    Span32To8KeyDifference(&ctx, &out, &white, 1);
    EXPECT_EQ(out, 0);
}

// ---- Onto 1-bit rows ----

TEST(Span32ToBits, ThresholdsAcrossBytes)
{
    // Opaque dark, opaque light, translucent dark (kept), and alpha at the 128 boundary.
    const std::vector<uint32_t> pool = {0xff000000, 0xffffffff, 0x7f000000, 0x80000000, 0x80808080,
                                        0xff7f7f7f, 0xff7f8080, 0x00000000, 0xc0202020};
    for (int op : {0, 7, 27}) {
        const TBlendContextBits ctx = MakeContext<uint8_t>(op);
        const TSpanFunc32ToBits span = GetSpanFunc32ToBits(&ctx);
        // Start bits 0 to 7 with up to 17 pixels cover runs inside one byte, runs that end on a
        // byte boundary and runs that touch three bytes.
        for (int bit = 0; bit < 8; ++bit) {
            for (int count : {1, 3, 7, 9, 17}) {
                std::vector<uint32_t> src;
                for (int i = 0; i < count; ++i)
                    src.push_back(pool[(i * 5 + bit) % pool.size()]);
                // Three backgrounds are needed because a bit that is wrongly set is invisible on
                // 0xff and one that is wrongly cleared is invisible on 0x00.
                for (uint8_t fill : {uint8_t(0x00), uint8_t(0xff), uint8_t(0x5a)}) {
                    // Byte 0 is a guard in front. The longest run ends at bit 7 + 17 = 24 after
                    // the start of byte 1, so bytes 4 and 5 must stay as filled.
                    uint8_t row[6];
                    for (uint8_t& b : row)
                        b = fill;
                    uint8_t want[6];
                    std::copy(row, row + 6, want);
                    for (int i = 0; i < count; ++i) {
                        const uint32_t s = src[i];
                        const int b = 8 + bit + i;  // the run starts in byte 1
                        // Pixels fill a byte from its lowest bit upwards.
                        const uint8_t mask = uint8_t(1 << (b % 8));
                        if (A32(s) < 128)
                            continue;
                        // The mean is cut, not rounded: 0x7f8080 gives 383 / 3 = 127, which still
                        // counts as dark.
                        const uint32_t grey = (Ch32(s, 0) + Ch32(s, 1) + Ch32(s, 2)) / 3;
                        // Op 7 can only clear bits, and does so under dark pixels. The other ops
                        // write both ways: light clears, dark sets.
                        if (op == 7) {
                            if (grey < 128)
                                want[b / 8] &= uint8_t(~mask);
                        } else if (grey >= 128) {
                            want[b / 8] &= uint8_t(~mask);
                        } else {
                            want[b / 8] |= mask;
                        }
                    }
                    span(&ctx, row + 1, bit, src.data(), count);
                    // ASSERT leaves the test at the first wrong byte, which keeps one fault from
                    // being reported for hundreds of combinations.
                    for (int j = 0; j < 6; ++j)
                        ASSERT_EQ(row[j], want[j]) << "op " << op << " bit " << bit << " count " << count
                                                   << " byte " << j;
                }
            }
        }
    }
}

// ---- Scaled span ----

TEST(ScaledSpan32, StepsOpsAndWideSources)
{
    const uint32_t src[4] = {0xff102030, 0x80405060, 0x00708090, 0x02a0b0c0};
    TBlendContext32 ctx = InitBlendParams32(0);
    uint32_t dst[10];
    std::fill(dst, dst + 10, 0xdeadbeefu);
    // The last argument is the step in 16.16 fixed point. 0x8000 is half a source pixel, so each
    // source pixel is used twice: dst[1] and dst[2] both get src[0]. The entries at 0 and 9 are
    // guards.
    ScaledSpan32To32(&ctx, src, dst, 1, 8, 0, 0, 0x8000);
    EXPECT_EQ(dst[0], 0xdeadbeefu);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(dst[1 + i], src[i / 2]) << i;
    EXPECT_EQ(dst[9], 0xdeadbeefu);

    ctx.op = 3;  // writes nothing
    ScaledSpan32To32(&ctx, src, dst, 0, 10, 0, 0, 0x10000);
    EXPECT_EQ(dst[0], 0xdeadbeefu);
    ctx.op = 0;
    ScaledSpan32To32(&ctx, nullptr, dst, 0, 10, 0, 0, 0x10000);
    ScaledSpan32To32(&ctx, src, nullptr, 0, 10, 0, 0, 0x10000);
    EXPECT_EQ(dst[0], 0xdeadbeefu);

    // Op 27 onto empty pixels scales alpha by ((o + 1) x a) >> 8; op 4 keeps alpha and does not skip
    // empty destinations.
    ctx.op = 27;
    // Opacity 127 with alpha 2 separates the two ways of scaling: (128 x 2) >> 8 = 1.
    ctx.opacity = 127;
    uint32_t d = 0x00000000;
    ScaledSpan32To32(&ctx, src + 3, &d, 0, 1, 0, 0, 0);
    EXPECT_EQ(d, 0x01a0b0c0u);  // R8 would give alpha 0
    const std::vector<uint32_t> dests = {0x00000000, 0x00c86432, 0x60c86432, 0xffc86432, 0xff000000, 0xfe0080ff};
    for (uint8_t o : {uint8_t(0), uint8_t(100), uint8_t(255)}) {
        for (int op : {4, 27}) {
            ctx.op = op;
            ctx.opacity = o;
            for (uint32_t dv : dests) {
                // Four copies of one destination, so a single call at a step of one whole pixel
                // meets it with each of the four sources.
                uint32_t row[4] = {dv, dv, dv, dv};
                ScaledSpan32To32(&ctx, src, row, 0, 4, 0, 0, 0x10000);
                for (int i = 0; i < 4; ++i) {
                    const uint32_t p = src[i];
                    uint32_t want = dv;
                    if (A32(p) != 0) {
                        if (op == 4) {
                            // Done before the test for an empty destination, because op 4 blends
                            // the hidden colour there too.
                            BlendPixelAlphaLocked32(&want, &p, o);
                        } else if (A32(dv) == 0) {
                            want = o == 255 ? p : WithA32(p, ((o + 1) * A32(p)) >> 8);
                        } else if (A32(p) == 255 && o == 255) {
                            want = p;
                        } else if (A32(dv) == 255) {
                            // On an opaque destination the alpha stays 255 whatever the source, so
                            // the alpha-locked kernel serves for op 27 as well.
                            BlendPixelAlphaLocked32(&want, &p, o);
                        } else {
                            BlendPixelOver32(&want, &p, o);
                        }
                    }
                    EXPECT_EQ(row[i], want) << "op " << op << " o " << int(o) << " dst " << Hex(dv) << " i " << i;
                }
            }
        }
    }

    // Positions past 32767 pixels: 16.16 values that no longer fit in 32 bits.
    std::vector<uint32_t> wide(70000);
    // Each pixel stores its own index in the colour bytes, so the output directly shows which
    // position was read.
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = 0xff000000u | uint32_t(i);
    ctx.op = 0;
    uint32_t out[3] = {};
    // Start and step are cast to 64 bits before the shift: 40000 << 16 is 2621440000, more than a
    // signed 32-bit value holds. The reads land on 40000, 50000 and 60000.
    ScaledSpan32To32(&ctx, wide.data(), out, 0, 3, int64_t(40000) << 16, 0, int64_t(10000) << 16);
    EXPECT_EQ(out[0], 0xff000000u | 40000u);
    EXPECT_EQ(out[1], 0xff000000u | 50000u);
    EXPECT_EQ(out[2], 0xff000000u | 60000u);
}

// ---- Gamma kernels ----

TEST(GammaKernels32, MixInDecodedSpace)
{
    // Calls the gamma kernels directly, handing them the decode and encode tables, so a fault here
    // can be told apart from one in the spans that use them.
    const TGammaTables& g = GetGammaTables();
    const TPairs<uint32_t, uint32_t> p = AllPairs(kSources, kDests);
    for (uint8_t o : kOpacities8) {
        for (size_t i = 0; i < p.src.size(); ++i) {
            uint32_t d = p.dst[i];
            BlendPixelAlphaLocked32Gamma(&d, &p.src[i], o, g.decode8, g.encode8);
            EXPECT_EQ(d, RefMix32(p.dst[i], p.src[i], R8(A32(p.src[i]) * o), true));
            // The first kernel has overwritten d, so it is reset before the second one runs. The
            // wanted values differ in input as well: the mix takes alpha and opacity joined into
            // one weight, the "over" blend takes the opacity alone.
            d = p.dst[i];
            BlendPixelOver32Gamma(&d, &p.src[i], o, g.decode8, g.encode8);
            EXPECT_EQ(d, RefOverGamma32(p.dst[i], p.src[i], o));
        }
    }
    // No shortcut at weight 0: channels still go through the tables (5 decodes to 0).
    uint32_t d = 0xff050505;
    const uint32_t s = 0xff000000;
    BlendPixelAlphaLocked32Gamma(&d, &s, 0, g.decode8, g.encode8);
    EXPECT_EQ(d, 0xff000000u);
    // Over an empty pixel with an empty source nothing changes.
    d = 0x00123456;
    // The source has a white colour but alpha 0, and the combined alpha is 0 as well. The hidden
    // destination colour must survive, so white leaking in would show.
    const uint32_t empty = 0x00ffffff;
    BlendPixelOver32Gamma(&d, &empty, 255, g.decode8, g.encode8);
    EXPECT_EQ(d, 0x00123456u);
}
