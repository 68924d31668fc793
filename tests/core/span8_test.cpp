/*
 * Pins the spans that read a row of 8-bit coverage or values and write 32-, 64-, 16-, 8- or 1-bit
 * pixels. The getter test fixes which function an op number selects, the wrapper tests cover
 * offsets, null rows and single pixels, and the remaining tests compare results with reference
 * formulas. The sweeps fill a context, vary opacity and, where it matters, colour, texture,
 * falloff or gamma, and pass it with a lambda to ExpectCoverageRows. The references differ between
 * depths in scaling, full-coverage shortcuts and alpha rules, so a formula for one width cannot be
 * copied to another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/blend/gamma.h"
#include "core/span/span_fast.h"
#include "core/span/span8.h"
#include "core/span/span8_dab.h"
#include "tests/core/span_test_util.h"

using namespace span_test;

namespace {

// One opaque, one half-transparent and one fully transparent colour, so a formula that forgets the
// colour's alpha shows up as a difference.
const uint32_t kSpan8Colours32[] = {0xff3c78b4u, 0x8020d0f0u, 0x00ffffffu};
const uint8_t kSpan8Opacities8[] = {0, 128, 255};
// The top 16 bits are the alpha, here 0xffff and 0x8000; this list has no fully transparent
// colour.
const uint64_t kSpan8Colours64[] = {0xffff3c3c7878b4b4ull, 0x8000202ad0d0f0f0ull};
const uint16_t kSpan8Opacities16[] = {0, 32768, 0xffff};

// ---- Getters ----

#define LOCKED_32(Mode, op) {op, &CoverageSpanLocked32<Blend##Mode##Opaque32>}
// The pair form needs an opaque and a translucent kernel for a mode, where the locked form is
// built on the opaque one alone.
#define PAIR_32(Mode, op) {op, &CoverageSpanKernelPair32<Blend##Mode##Opaque32, Blend##Mode##Translucent32>}
#define LOCKED_64(Mode, op) {op, &CoverageSpanLocked64<Blend##Mode##Opaque64>}
#define PAIR_64(Mode, op) {op, &CoverageSpanKernelPair64<Blend##Mode##Opaque64, Blend##Mode##Translucent64>}
// X is one of the four macros above, and base is the op just before the first mode: base 4 covers
// ops 5 to 25 and base 27 covers 28 to 48. The mode names are pasted into kernel names, so they
// must match the Blend functions exactly. Inverse stays outside the list: the 32-bit table adds
// its kernels at 26 and 49, while the 64-bit table maps those ops to Span8To64Keep.
#define MODES_5_25(X, base)                                                                             \
    X(Add, base + 1), X(AddLumi, base + 2), X(Sub, base + 3), X(Mul, base + 4), X(Div, base + 5),        \
        X(Overlay, base + 6), X(Screen, base + 7), X(Light, base + 8), X(Dark, base + 9),                \
        X(Diff, base + 10), X(Exclusion, base + 11), X(Dodge, base + 12), X(Burn, base + 13),            \
        X(LinearDodge, base + 14), X(LinearBurn, base + 15), X(SoftLight, base + 16),                    \
        X(HardLight, base + 17), X(Hue, base + 18), X(Saturation, base + 19), X(Color, base + 20),       \
        X(Luminosity, base + 21)

}  // namespace

TEST(Span8Getters, EveryOpMapsToItsSpan)
{
    // Ops missing from a table must select the span given as the third argument of ExpectGetter,
    // and the range from -1 to 100 includes numbers that no table lists. Ops 4 and 27 are read
    // from GetFastSpans() instead of being named, so the expectation follows whatever that table
    // holds at run time.
    const TGetterCase<TSpanFunc8To32> to32[] = {
        {0, Span8To32SetAlpha},
        {4, GetFastSpans().coverageLocked32},
        MODES_5_25(LOCKED_32, 4),
        LOCKED_32(Inverse, 26),
        {27, GetFastSpans().coverage32},
        MODES_5_25(PAIR_32, 27),
        PAIR_32(Inverse, 49),
        {50, Span8To32Erase},
        {51, Span8To32EraseOutside},
        {52, Span8To32EraseProportional},
        {59, Span8To32InvertedLocked},
        {60, Span8To32TowardGrey},
        {66, Span8To32ThresholdLocked},
        {67, Span8To32ThresholdOver},
        {68, Span8To32ThresholdFade},
    };
    ExpectGetter(GetSpanFunc8To32, to32, GetFastSpans().coverageLocked32, OpRange(-1, 100), "8To32");

    // Op 27 has no entry because the fallback, Span8To64Normal, is already the span expected for
    // it.
    const TGetterCase<TSpanFunc8To64> to64[] = {
        {4, Span8To64NormalLocked},
        MODES_5_25(LOCKED_64, 4),
        MODES_5_25(PAIR_64, 27),
        {26, Span8To64Keep},
        {49, Span8To64Keep},
        {50, Span8To64Erase},
        {51, Span8To64EraseOutside},
        {52, Span8To64EraseProportional},
        {54, Span8To64NormalUnlessEqual},
        {55, Span8To64NormalUnlessEqualLocked},
        {56, GetFastSpans().alphaMax64},
        {64, Span8To64AlphaMin},
    };
    // The cast turns the function name into a pointer of the type that the table entries hold, so
    // both arguments agree.
    ExpectGetter(GetSpanFunc8To64, to64, TSpanFunc8To64(Span8To64Normal), OpRange(-1, 100), "8To64");

    // Ops 4 and 27 share one span at this depth: a pixel is a single value, with no separate alpha
    // to lock. The fallback widens the source, so an op without an entry overwrites the row.
    const TGetterCase<TSpanFunc8To16> to16[] = {
        {4, Span8To16Normal},          {27, Span8To16Normal},
        {7, Span8To16Subtract},        {54, Span8To16NormalUnlessEqual},
        {56, Span8To16Max},            {57, Span8To16SubtractInverted},
        {58, Span8To16EraseProportional},
    };
    ExpectGetter(GetSpanFunc8To16, to16, TSpanFunc8To16(Span8To16Widen), OpRange(-1, 100), "8To16");

    // Here the source byte is a value for ops such as 1, 2, 5 and 8, but a coverage for others
    // such as 4 and 7. Ops without an entry copy it.
    const TGetterCase<TSpanFunc8To8> to8[] = {
        {1, Span8To8And},       {2, Span8To8Or},
        {4, Span8To8Normal},    {27, Span8To8Normal},
        {5, Span8To8Add},       {56, Span8To8Max},
        {7, Span8To8Subtract},  {8, Span8To8Multiply},
        {57, Span8To8SubtractInverted},
        {58, Span8To8EraseProportional},
        {61, Span8To8ColourKey}, {66, Span8To8Threshold},
        {68, Span8To8ThresholdFade},
    };
    ExpectGetter(GetSpanFunc8To8, to8, TSpanFunc8To8(Span8To8Copy), OpRange(-1, 100), "8To8");

    // Setting bits is the fallback, so only the ops that clear need entries. Ops 7 and 68 clear
    // where the source is high, and op 57 clears where it is low.
    const TGetterCase<TSpanFunc8ToBits> toBits[] = {
        {7, Span8ToBitsClear},
        {68, Span8ToBitsClear},
        {57, Span8ToBitsKeep},
    };
    ExpectGetter(GetSpanFunc8ToBits, toBits, TSpanFunc8ToBits(Span8ToBitsSet), OpRange(-1, 100), "8ToBits");
}

// ---- Wrappers and one-pixel forms ----

TEST(Span8Wrappers, ApplyLooksUpAndRefusesNullRows)
{
    TBlendContext32 ctx = InitBlendParams32(kOpCopy);
    ctx.colour = 0xff112233u;
    const uint8_t src[4] = {9, 10, 11, 12};
    uint32_t dst[4] = {1, 2, 3, 4};
    // Starts at source index 1 and destination index 2 for two pixels, so coverages 10 and 11
    // become the alphas of dst[2] and dst[3].
    ApplySpan8To32(&ctx, src, 1, dst, 2, 2);
    const uint32_t expected[4] = {1, 2, 0x0a112233u, 0x0b112233u};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dst[i], expected[i]);
    // Either null row makes the call do nothing. dst[0] was outside the first run, so it must
    // still hold its initial 1.
    ApplySpan8To32(&ctx, nullptr, 0, dst, 0, 4);
    ApplySpan8To32(&ctx, src, 0, nullptr, 0, 4);
    EXPECT_EQ(dst[0], 1u);

    TBlendContext8 ctx8 = InitBlendParams8(kOpOr);
    uint8_t d8[4] = {0x10, 0x10, 0x10, 0x10};
    // The wrapper takes the op from the context and now ORs: source bytes 11 and 12 land on d8[1]
    // and d8[2], and the bytes on both sides stay.
    ApplySpan8To8(&ctx8, src, 2, d8, 1, 2);
    EXPECT_EQ(d8[0], 0x10);
    EXPECT_EQ(d8[1], 0x10 | 11);
    EXPECT_EQ(d8[2], 0x10 | 12);
    EXPECT_EQ(d8[3], 0x10);
    ApplySpan8To8(&ctx8, nullptr, 0, d8, 0, 4);
    ApplySpan8To8(&ctx8, src, 0, nullptr, 0, 4);
    EXPECT_EQ(d8[0], 0x10);
}

TEST(Span8Wrappers, OnePixelFormsLeaveTheCallersPixel)
{
    const uint8_t c = 128;
    TBlendContext32 c32 = InitBlendParams32(kOpNormal);
    c32.colour = 0xff204060u;
    const uint32_t p32 = 0;
    // The result comes back as the return value. Onto an empty pixel the alpha is 255 x 128 / 255
    // = 128, and the colour bytes are taken over as they are.
    EXPECT_EQ(SpanPixel8To32(&c32, &p32, &c), 0x80204060u);
    EXPECT_EQ(p32, 0u);

    TBlendContext64 c64;
    c64.op = kOpErase;
    const uint64_t p64 = 0xffff000100020003ull;
    // Erasing takes 128 x 256 = 0x8000 off the alpha 0xffff and leaves 0x7fff.
    EXPECT_EQ(SpanPixel8To64(&c64, &p64, &c), 0x7fff000100020003ull);
    EXPECT_EQ(p64, 0xffff000100020003ull);

    TBlendContext16 c16;
    c16.op = kOpCopy;
    const uint16_t p16 = 7;
    // Copy shifts the coverage up by 8 bits and ignores the old value 7.
    EXPECT_EQ(SpanPixel8To16(&c16, &p16, &c), 0x8000);
    EXPECT_EQ(p16, 7);

    TBlendContext8 c8 = InitBlendParams8(kOpMulLocked);
    const uint8_t p8 = 255;
    EXPECT_EQ(SpanPixel8To8(&c8, &p8, &c), 128);
    EXPECT_EQ(p8, 255);

    TBlendContextBits cb;
    cb.Init(kOpCopy);
    const uint8_t bits = 0xf0;
    // The one-pixel form works on bit 0 of the byte. Coverage 128 is just high enough to set it,
    // and the other seven bits come back unchanged.
    EXPECT_EQ(SpanPixel8ToBits(&cb, &bits, &c), 0xf1);
    cb.op = kOpSubLocked;
    const uint8_t set = 0x0f;
    EXPECT_EQ(SpanPixel8ToBits(&cb, &set, &c), 0x0e);
    EXPECT_EQ(bits, 0xf0);
    EXPECT_EQ(set, 0x0f);
}

// ---- Onto 32-bit rows ----

TEST(Span8To32, CoverageZeroLeavesTheRowExceptForThreeOps)
{
    // Runs the ops below kOpCount on coverage that is zero throughout. Copy writes the colour with
    // alpha 0, and the two outside ops treat coverage 0 as their strongest input, so these three
    // must change the row. A new op has to skip zero coverage or join the list.
    for (int op = 0; op < kOpCount; ++op) {
        TBlendContext32 ctx = InitBlendParams32(op);
        ctx.colour = 0x80406080u;
        // The opacity must not be 0 here, or painting outside would have weight 0 and leave the
        // row equal.
        ctx.opacity = 200;
        std::vector<uint32_t> row(9), before(9);
        for (int i = 0; i < 9; ++i)
            row[size_t(i)] = before[size_t(i)] = CoverageDst<uint32_t>(i);
        const std::vector<uint8_t> zeros(9, 0);
        GetSpanFunc8To32(&ctx)(&ctx, row.data(), zeros.data(), 9);
        if (op == kOpCopy || op == kOpEraseOutside || op == kOpPaintOutsideLocked)
            EXPECT_NE(row, before) << "op " << op;
        else
            EXPECT_EQ(row, before) << "op " << op;
    }
}

TEST(Span8To32, NormalLocked)
{
    const koru::CImage8 tex = MakeTexture();
    for (uint32_t colour : kSpan8Colours32)
        for (uint8_t o : kSpan8Opacities8)
            for (int variant = 0; variant < 3; ++variant) {
                // Variant 0 is plain, variant 1 turns on gamma and variant 2 adds a texture, so
                // gamma and texture are not combined here.
                TBlendContext32 ctx = InitBlendParams32(kOpNormalLocked);
                ctx.colour = colour;
                ctx.opacity = o;
                ctx.gamma = variant == 1;
                if (variant == 2)
                    ctx.texture = &tex;
                ExpectCoverageRows<uint32_t>(
                    ctx, Span8To32NormalLocked,
                    [](const TBlendContext32& x, int i, uint32_t d, uint32_t c) {
                        if (c == 0)
                            return d;
                        c = ModulateByTexture(&x, i, c);
                        if (x.opacity != 255)
                            c = R8(x.opacity * c);
                        // Full strength copies the colour bytes and keeps the pixel's alpha,
                        // without counting the colour's own alpha. Below 255 that alpha scales the
                        // weight: alpha 128 at strength 254 gives 127. The test must follow the
                        // texture and opacity steps, as they can bring c below 255.
                        if (c == 255)
                            return (d & 0xff000000u) | (x.colour & 0xffffffu);
                        return RefMix32(d, x.colour, R8(A32(x.colour) * c), x.gamma);
                    },
                    "Span8To32NormalLocked");
            }
}

// The colour's alpha counts onto empty and opaque pixels too (identical for opaque colours).
TEST(Span8To32, NormalIncludesTheColourAlphaEverywhere)
{
    const koru::CImage8 tex = MakeTexture();
    for (uint32_t colour : kSpan8Colours32)
        for (uint8_t o : kSpan8Opacities8)
            for (int variant = 0; variant < 3; ++variant) {
                TBlendContext32 ctx = InitBlendParams32(kOpNormal);
                ctx.colour = colour;
                ctx.opacity = o;
                ctx.gamma = variant == 1;
                if (variant == 2)
                    ctx.texture = &tex;
                ExpectCoverageRows<uint32_t>(
                    ctx, Span8To32Normal,
                    [](const TBlendContext32& x, int i, uint32_t d, uint32_t c) {
                        if (c == 0)
                            return d;
                        c = ModulateByTexture(&x, i, c);
                        // Here a is opacity times coverage, without ca. The empty and opaque
                        // branches multiply by ca themselves, while the two over-blends at the end
                        // receive plain a together with the colour, so the two weights must not be
                        // exchanged.
                        const uint32_t a = R8(x.opacity * c), ca = A32(x.colour);
                        // An empty pixel takes the paint's colour directly with the combined
                        // alpha. Mixing instead would let its leftover colour bytes tint the
                        // result.
                        if (A32(d) == 0)
                            return WithA32(x.colour, R8(ca * a));
                        // The pixel becomes the colour outright only when colour alpha, opacity
                        // and coverage are all 255.
                        if (ca == 255 && x.opacity == 255 && c == 255)
                            return x.colour;
                        if (A32(d) == 255)
                            return RefMix32(d, x.colour, R8(ca * a), x.gamma);
                        if (x.gamma)
                            return RefOverGamma32(d, x.colour, a);
                        uint32_t out = d;
                        BlendPixelOver32(&out, &x.colour, uint8_t(a));
                        return out;
                    },
                    "Span8To32Normal");
            }

    // Worked values: coverage 128 onto an empty pixel.
    TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    const uint8_t c = 128;
    const uint32_t empty = 0x00abcdefu;
    ctx.colour = 0xff102030u;
    EXPECT_EQ(SpanPixel8To32(&ctx, &empty, &c), 0x80102030u);
    ctx.colour = 0x80102030u;  // half-transparent paint stays half as strong
    EXPECT_EQ(SpanPixel8To32(&ctx, &empty, &c), 0x40102030u);
    // Full coverage of the half-transparent paint on opaque black mixes at 128/255, so 0x10, 0x20
    // and 0x30 become 0x08, 0x10 and 0x18 while the alpha stays 0xff.
    const uint8_t full = 255;
    const uint32_t opaque = 0xff000000u;
    EXPECT_EQ(SpanPixel8To32(&ctx, &opaque, &full), 0xff081018u);
}

TEST(Span8To32, ModeShapesUseTheModeKernels)
{
    for (uint32_t colour : kSpan8Colours32)
        for (uint8_t o : kSpan8Opacities8) {
            TBlendContext32 ctx = InitBlendParams32(0);
            ctx.colour = colour;
            ctx.opacity = o;
            // For the 32-bit modes opacity is folded into the colour's alpha by a truncating
            // division, and the kernel gets the coverage as its strength. Alpha 128 at opacity 128
            // becomes 16384 / 255 = 64.
            const uint32_t local = WithA32(colour, A32(colour) * o / 255);
            // A sample of modes is enough here, since the getter test already ties the ops to the
            // spans built on their kernels.
            for (int op : {kOpAddLocked, kOpMulLocked, kOpScreenLocked, kOpHueLocked, kOpInverseLocked}) {
                ctx.op = op;
                const TModeKernels& k = *GetModeKernels(op);
                ExpectCoverageRows<uint32_t>(
                    ctx, GetSpanFunc8To32(&ctx),
                    [&](const TBlendContext32&, int, uint32_t d, uint32_t c) {
                        // The parameter d is the lambda's own copy, so the kernel can write its
                        // result into it before it is returned.
                        if (c != 0)
                            k.opaque32(&d, &local, uint8_t(c));
                        return d;
                    },
                    "CoverageSpanLocked32");
            }
            for (int op : {kOpAdd, kOpAddLumi, kOpMul, kOpDodge, kOpLuminosity, kOpInverse}) {
                ctx.op = op;
                const TModeKernels& k = *GetModeKernels(op);
                ExpectCoverageRows<uint32_t>(
                    ctx, GetSpanFunc8To32(&ctx),
                    [&](const TBlendContext32&, int, uint32_t d, uint32_t c) {
                        if (c == 0)
                            return d;
                        // The helper gets the coverage in two forms: as a separate strength beside
                        // local, and folded into the alpha of a second colour. At 255 the alpha is
                        // passed as it is; local alpha 64 at coverage 128 becomes 32.
                        return RefKernelPair32(k, d, local, uint8_t(c),
                                               WithA32(local, c == 255 ? A32(local) : R8(A32(local) * c)));
                    },
                    "CoverageSpanKernelPair32");
            }
        }
}

TEST(Span8To32, EraseSpans)
{
    const koru::CImage8 tex = MakeTexture();
    for (uint8_t o : kSpan8Opacities8)
        for (bool textured : {false, true}) {
            TBlendContext32 ctx = InitBlendParams32(kOpErase);
            ctx.opacity = o;
            ctx.texture = textured ? &tex : nullptr;
            ExpectCoverageRows<uint32_t>(
                ctx, Span8To32Erase,
                [](const TBlendContext32& x, int i, uint32_t d, uint32_t c) {
                    if (c == 0)
                        return d;
                    c = R8(x.opacity * ModulateByTexture(&x, i, c));
                    // Opacity is applied after the zero test, so c can be 0 here. A pixel of alpha
                    // 0 then fails A32(d) > c and becomes 0 in all four bytes, while one with some
                    // alpha is unchanged. Whenever the alpha runs out, the colour goes with it.
                    return c != 255 && A32(d) > c ? WithA32(d, A32(d) - c) : 0u;
                },
                "Span8To32Erase");
            ExpectCoverageRows<uint32_t>(
                ctx, Span8To32EraseOutside,
                [](const TBlendContext32& x, int, uint32_t d, uint32_t c) {
                    // Inverted coverage drives the same subtraction: 255 keeps the pixel and 0
                    // erases as strongly as the opacity allows. The context may still carry a
                    // texture, which this span must ignore.
                    uint32_t e = 255 - c;  // no texture step
                    if (e == 0)
                        return d;
                    e = R8(x.opacity * e);
                    return e != 255 && A32(d) > e ? WithA32(d, A32(d) - e) : 0u;
                },
                "Span8To32EraseOutside");
            ExpectCoverageRows<uint32_t>(
                ctx, Span8To32EraseProportional,
                [](const TBlendContext32& x, int, uint32_t d, uint32_t c) {
                    if (c == 0)
                        return d;
                    c = R8(x.opacity * c);
                    // The amount removed is a share of the pixel's own alpha, so no clamp is
                    // needed. Strength 255 clears the colour as well.
                    return c == 255 ? 0u : WithA32(d, A32(d) - R8(A32(d) * c));
                },
                "Span8To32EraseProportional");
        }
    // Full coverage zeroes the whole pixel; partial erase keeps the colour even at alpha 0.
    TBlendContext32 ctx = InitBlendParams32(kOpErase);
    const uint8_t full = 255, half = 128;
    const uint32_t p = 0xff112233u, faint = 0x40112233u;
    EXPECT_EQ(SpanPixel8To32(&ctx, &p, &full), 0u);
    // Alpha 0x40 is 64, less than the 128 taken off, so the plain erase empties the pixel; the
    // proportional erase below halves it to 0x20.
    EXPECT_EQ(SpanPixel8To32(&ctx, &faint, &half), 0u);
    EXPECT_EQ(SpanPixel8To32(&ctx, &p, &half), 0x7f112233u);
    ctx.op = kOpEraseProportional;
    EXPECT_EQ(SpanPixel8To32(&ctx, &p, &half), 0x7f112233u);
    EXPECT_EQ(SpanPixel8To32(&ctx, &faint, &half), 0x20112233u);
}

TEST(Span8To32, OtherSpans)
{
    const koru::CImage8 tex = MakeTexture();
    for (uint32_t colour : kSpan8Colours32)
        for (uint8_t o : kSpan8Opacities8) {
            TBlendContext32 ctx = InitBlendParams32(0);
            ctx.colour = colour;
            ctx.opacity = o;
            // Neither opacity nor the old pixel enters this result: the colour is written with the
            // coverage as its alpha.
            ExpectCoverageRows<uint32_t>(
                ctx, Span8To32SetAlpha,
                [](const TBlendContext32& x, int, uint32_t, uint32_t c) { return WithA32(x.colour, c); },
                "Span8To32SetAlpha");
            for (bool textured : {false, true}) {
                ctx.texture = textured ? &tex : nullptr;
                ExpectCoverageRows<uint32_t>(
                    ctx, Span8To32InvertedLocked,
                    [](const TBlendContext32& x, int i, uint32_t d, uint32_t c) {
                        uint32_t e = 255 - c;
                        if (e == 0)
                            return d;
                        // Inversion comes first, so texture and opacity act on the strength
                        // outside the shape, not on the coverage. If e is still 255 afterwards,
                        // the pixel becomes x.colour whole, alpha included.
                        e = R8(x.opacity * ModulateByTexture(&x, i, e));
                        if (e == 255)
                            return x.colour;
                        return RefMix32(d, x.colour, R8(A32(x.colour) * e), false);
                    },
                    "Span8To32InvertedLocked");
            }
            // The references from here on have no texture step, so the pointer left by the loop is
            // cleared.
            ctx.texture = nullptr;
            ExpectCoverageRows<uint32_t>(
                ctx, Span8To32TowardGrey,
                [](const TBlendContext32& x, int, uint32_t d, uint32_t c) {
                    if (c == 0)
                        return d;
                    // Coverage and opacity scale a step of at most 127. Bytes below 128 go up by
                    // it and the others go down, alpha included. The results stay within 0 to 255,
                    // so putting one byte in place cannot carry into its neighbour. At full
                    // strength 0 becomes 127 and 255 becomes 128.
                    const uint32_t m = R8(R8(c * x.opacity) * 127);
                    uint32_t out = 0;
                    for (int k = 0; k < 4; ++k) {
                        const uint32_t b = Ch32(d, k);
                        out |= (b < 128 ? b + m : b - m) << (8 * k);
                    }
                    return out;
                },
                "Span8To32TowardGrey");
            ExpectCoverageRows<uint32_t>(
                ctx, Span8To32ThresholdLocked,
                [](const TBlendContext32& x, int, uint32_t d, uint32_t c) {
                    // Coverage is only a switch: 127 leaves the pixel alone, while 128 and 255
                    // blend with the same strength, x.opacity.
                    if (c >= 128)
                        BlendPixelAlphaLocked32(&d, &x.colour, x.opacity);
                    return d;
                },
                "Span8To32ThresholdLocked");
            ExpectCoverageRows<uint32_t>(
                ctx, Span8To32ThresholdOver,
                [](const TBlendContext32& x, int, uint32_t d, uint32_t c) {
                    if (c >= 128)
                        BlendPixelOver32(&d, &x.colour, x.opacity);
                    return d;
                },
                "Span8To32ThresholdOver");
            ExpectCoverageRows<uint32_t>(
                ctx, Span8To32ThresholdFade,
                [](const TBlendContext32& x, int, uint32_t d, uint32_t c) {
                    if (c < 128)
                        return d;
                    // The opacity is the amount taken off, stopping at 0. The colour bytes survive
                    // at alpha 0, unlike in Span8To32Erase.
                    return WithA32(d, A32(d) > x.opacity ? A32(d) - x.opacity : 0);
                },
                "Span8To32ThresholdFade");
        }
}

// ---- Onto 64-bit rows ----

TEST(Span8To64, NormalLocked)
{
    for (uint64_t colour : kSpan8Colours64)
        for (uint16_t o : kSpan8Opacities16)
            for (bool gamma : {false, true}) {
                TBlendContext64 ctx;
                ctx.op = kOpNormalLocked;
                ctx.colour = colour;
                ctx.opacity = o;
                ctx.gamma = gamma;
                ExpectCoverageRows<uint64_t>(
                    ctx, Span8To64NormalLocked,
                    [&](const TBlendContext64& x, int, uint64_t d, uint32_t c) {
                        // Widening by 257 turns 128 into 32896 and 255 into exactly 65535, which
                        // the full-coverage test below relies on.
                        const uint64_t c16 = c * 257;
                        // Pixels of alpha 0 are returned as well, so their colour words stay as
                        // they were. The 32-bit reference has no such test.
                        if (c16 == 0 || A64(d) == 0)
                            return d;
                        if (c16 == 0xffff && x.opacity == 0xffff)
                            return (d & ~kRgb64) | (x.colour & kRgb64);
                        // The weight is coverage times opacity alone. Unlike in the 32-bit
                        // reference the colour's alpha does not enter it, so the 0x8000 colour
                        // paints as strongly as the opaque one.
                        return RefMix64(d, x.colour, R16(c16 * x.opacity), x.gamma);
                    },
                    "Span8To64NormalLocked");
            }
}

// Texture before falloff; the colour's alpha counts onto empty pixels too.
TEST(Span8To64, Normal)
{
    const koru::CImage8 tex = MakeTexture();
    const TFalloffFixture fall;
    for (uint64_t colour : kSpan8Colours64)
        for (uint16_t o : kSpan8Opacities16)
            for (int variant = 0; variant < 2; ++variant) {
                TBlendContext64 ctx;
                ctx.op = kOpNormal;
                ctx.colour = colour;
                ctx.opacity = o;
                if (variant == 1) {
                    ctx.texture = &tex;
                    ctx.falloff = &fall.falloff;
                }
                ExpectCoverageRows<uint64_t>(
                    ctx, Span8To64Normal,
                    [](const TBlendContext64& x, int i, uint64_t d, uint32_t c) {
                        if (c == 0)
                            return d;
                        c = ModulateByFalloff(&x, i, ModulateByTexture(&x, i, c));
                        const uint64_t o = x.opacity, ca = A64(x.colour);
                        // Coverage 255 uses the opacity directly on an empty pixel. R8(255 x
                        // 65535) is 65534, so without this case a full dab of opaque colour would
                        // end one step short of opaque.
                        if (A64(d) == 0)
                            return WithA64(x.colour, R16(ca * (c == 255 ? o : R8(c * o))));
                        if (c == 255 && o == 0xffff)
                            return x.colour;
                        // The product is at most 255 x 65535 = 16711425, so the cast to 32 bits
                        // loses nothing.
                        const uint64_t a = R8(uint32_t(c * o));
                        // On an opaque pixel the colour's alpha is multiplied in here. The
                        // over-blend below gets a without it, along with the colour itself.
                        if (A64(d) == 0xffff)
                            return RefMix64(d, x.colour, R16(ca * a), false);
                        BlendPixelOver64(&d, &x.colour, uint16_t(a));
                        return d;
                    },
                    "Span8To64Normal");
            }

    // Coverage 128 onto an empty pixel: R8(128 x 65535), one below the exact quotient; a translucent
    // colour of alpha 0x8000 gives R16(0x8000 x 32895) = 0x403f.
    TBlendContext64 ctx;
    ctx.op = kOpNormal;
    ctx.colour = 0xffff000011112222ull;
    const uint8_t c = 128;
    const uint64_t empty = 0;
    EXPECT_EQ(SpanPixel8To64(&ctx, &empty, &c) >> 48, 32895u);
    ctx.colour = 0x8000000011112222ull;
    EXPECT_EQ(SpanPixel8To64(&ctx, &empty, &c), 0x403f000011112222ull);
}

TEST(Span8To64, ModeShapesUseTheModeKernels)
{
    for (uint64_t colour : kSpan8Colours64)
        for (uint16_t o : kSpan8Opacities16) {
            TBlendContext64 ctx;
            ctx.colour = colour;
            ctx.opacity = o;
            for (int op : {kOpAddLocked, kOpAddLumiLocked, kOpSubLocked, kOpSoftLightLocked, kOpColorLocked}) {
                ctx.op = op;
                const TModeKernels& k = *GetModeKernels(op);
                ExpectCoverageRows<uint64_t>(
                    ctx, GetSpanFunc8To64(&ctx),
                    [&](const TBlendContext64& x, int, uint64_t d, uint32_t c) {
                        // The widened coverage replaces the colour's alpha, so the original alpha
                        // has no effect on these modes, and opacity becomes the kernel's strength.
                        // The 32-bit modes split the two the other way round: opacity in the
                        // alpha, coverage as the strength.
                        const uint64_t local = WithA64(x.colour, c * 257);
                        if (c != 0)
                            k.opaque64(&d, &local, x.opacity);
                        return d;
                    },
                    "CoverageSpanLocked64");
            }
            for (int op : {kOpAdd, kOpAddLumi, kOpMul, kOpOverlay, kOpSaturation}) {
                ctx.op = op;
                const TModeKernels& k = *GetModeKernels(op);
                ExpectCoverageRows<uint64_t>(
                    ctx, GetSpanFunc8To64(&ctx),
                    [&](const TBlendContext64& x, int, uint64_t d, uint32_t c) {
                        const uint64_t local = WithA64(x.colour, c * 257);
                        if (c == 0)
                            return d;
                        // The product c x 257 x opacity is at most 65535 x 65535, which still fits
                        // in 32 unsigned bits. At full opacity local is passed again unchanged;
                        // otherwise the second colour carries the product as its alpha.
                        return RefKernelPair64(k, d, local, x.opacity,
                                               x.opacity == 0xffff ? local : WithA64(local, R16(c * 257 * x.opacity)));
                    },
                    "CoverageSpanKernelPair64");
            }
            for (int op : {kOpInverseLocked, kOpInverse}) {
                ctx.op = op;
                // Both inverse ops select Span8To64Keep, so the old row is expected for any
                // coverage and opacity.
                ExpectCoverageRows<uint64_t>(
                    ctx, GetSpanFunc8To64(&ctx), [](const TBlendContext64&, int, uint64_t d, uint32_t) { return d; },
                    "inverse onto 64-bit rows");
            }
        }
}

// Op 52 erases in proportion to the 16-bit alpha instead of painting.
TEST(Span8To64, EraseAndAlphaSpans)
{
    for (uint16_t o : kSpan8Opacities16) {
        TBlendContext64 ctx;
        // The opacity varies although the next three references ignore it, so a span that began to
        // apply it would fail here.
        ctx.opacity = o;
        ExpectCoverageRows<uint64_t>(
            ctx, Span8To64Erase,
            [](const TBlendContext64&, int, uint64_t d, uint32_t c) {
                if (c == 0)
                    return d;
                const uint64_t a = A64(d);
                // Coverage is scaled by 256, not 257, so 255 would take off only 65280 and leave
                // 255 on an opaque pixel. The test for 255 clears the alpha instead.
                return WithA64(d, c == 255 || a <= c * 256 ? 0 : a - c * 256);
            },
            "Span8To64Erase");
        ExpectCoverageRows<uint64_t>(
            ctx, Span8To64EraseOutside,
            [](const TBlendContext64&, int, uint64_t d, uint32_t c) {
                if (c == 255)
                    return d;
                // The same scale applies to inverted coverage, so coverage 0 needs its own case to
                // clear the alpha fully.
                const uint64_t a = A64(d), e = (255 - c) * 256;
                return WithA64(d, c == 0 || a <= e ? 0 : a - e);
            },
            "Span8To64EraseOutside");
        ExpectCoverageRows<uint64_t>(
            ctx, Span8To64AlphaMin,
            [](const TBlendContext64&, int, uint64_t d, uint32_t c) {
                // Coverage is an upper limit for the alpha: 128 caps it at 0x8000 and 0 forces it
                // to 0. 255 means no limit, since 65280 would cut into an opaque pixel.
                if (c == 255 || c * 256 >= A64(d))
                    return d;
                return WithA64(d, c * 256);
            },
            "Span8To64AlphaMin");
        ctx.op = kOpEraseProportional;
        ExpectCoverageRows<uint64_t>(
            ctx, GetSpanFunc8To64(&ctx),
            [](const TBlendContext64& x, int, uint64_t d, uint32_t c) {
                if (c == 0)
                    return d;
                // This op does apply opacity, and it scales coverage by 257 so that full coverage
                // at full opacity reaches 0xffff. That case zeroes the colour words too, while
                // weaker strengths keep them.
                const uint64_t w = R16(uint64_t(x.opacity) * c * 257);
                if (w == 0xffff)
                    return uint64_t(0);
                return WithA64(d, A64(d) - R16(A64(d) * w));
            },
            "op 52 onto 64-bit rows");
    }
    // Coverage 255 clears only the alpha word.
    TBlendContext64 ctx;
    ctx.op = kOpErase;
    const uint8_t full = 255, half = 128;
    const uint64_t p = 0xffff111122223333ull;
    EXPECT_EQ(SpanPixel8To64(&ctx, &p, &full), 0x0000111122223333ull);
    ctx.op = kOpEraseProportional;
    ctx.colour = 0xffffffffffffffffull;  // never painted
    // The share is 128 x 257 = 32896, and 65535 - 32896 leaves 32639, which is 0x7f7f. The plain
    // erase, with its factor of 256, would leave 0x7fff.
    EXPECT_EQ(SpanPixel8To64(&ctx, &p, &half), 0x7f7f111122223333ull);
    EXPECT_EQ(SpanPixel8To64(&ctx, &p, &full), 0u);
}

TEST(Span8To64, PaintUnlessEqual)
{
    const koru::CImage8 tex = MakeTexture();
    const TFalloffFixture fall;
    // The third colour comes from CoverageDst, the function that supplies destination pixels,
    // which gives the equality test a pixel to match.
    for (uint64_t colour : {kSpan8Colours64[0], kSpan8Colours64[1], CoverageDst<uint64_t>(1)})
        for (uint16_t o : kSpan8Opacities16)
            for (bool modulated : {false, true})
                for (bool keepAlpha : {false, true}) {
                    TBlendContext64 ctx;
                    ctx.colour = colour;
                    ctx.opacity = o;
                    ctx.texture = modulated ? &tex : nullptr;
                    ctx.falloff = modulated ? &fall.falloff : nullptr;
                    ExpectCoverageRows<uint64_t>(
                        ctx, keepAlpha ? Span8To64NormalUnlessEqualLocked : Span8To64NormalUnlessEqual,
                        [keepAlpha](const TBlendContext64& x, int i, uint64_t d, uint32_t c) {
                            // The comparison covers all 64 bits, so a pixel with the same colour
                            // words but another alpha is still painted.
                            if (c == 0 || d == x.colour)
                                return d;
                            c = ModulateByFalloff(&x, i, ModulateByTexture(&x, i, c));
                            const uint64_t a = x.opacity == 0xffff ? c * 257 : R16(uint64_t(c) * x.opacity * 257);
                            uint64_t out = d;
                            BlendPixelOverLerpAlpha64(&out, &x.colour, uint16_t(a));
                            // Both forms run the same blend, and the locked one puts the old alpha
                            // back afterwards. The colour words therefore come out the same with
                            // and without the lock.
                            return keepAlpha ? WithA64(out, A64(d)) : out;
                        },
                        keepAlpha ? "Span8To64NormalUnlessEqualLocked" : "Span8To64NormalUnlessEqual");
                }
}

// ---- Onto 16-bit rows ----

TEST(Span8To16, Spans)
{
    const koru::CImage8 tex = MakeTexture();
    const TFalloffFixture fall;
    for (uint16_t v : {uint16_t(0), uint16_t(0x8000), uint16_t(0xffff)})
        for (uint16_t o : kSpan8Opacities16)
            for (bool modulated : {false, true}) {
                TBlendContext16 ctx;
                ctx.colour = v;
                ctx.opacity = o;
                ctx.texture = modulated ? &tex : nullptr;
                ctx.falloff = modulated ? &fall.falloff : nullptr;
                // Shared by the two painting references. The weights of d and the colour add up to
                // 0xffff, so the result stays within 16 bits, and weight 0 gives d back exactly.
                auto lerp = [](const TBlendContext16& x, uint64_t d, uint64_t c) {
                    uint64_t c16 = c * 257;
                    if (x.opacity != 0xffff)
                        c16 = R16(x.opacity * c16);
                    return uint16_t(R16((0xffff - c16) * d + x.colour * c16));
                };
                ExpectCoverageRows<uint16_t>(
                    ctx, Span8To16Widen,
                    [](const TBlendContext16&, int, uint16_t, uint32_t c) {
                        // 255 is a special case so that it reaches 0xffff instead of 0xff00.
                        // Colour, opacity, texture and falloff have no effect, although the
                        // context sets them.
                        return uint16_t(c == 255 ? 0xffff : c << 8);
                    },
                    "Span8To16Widen");
                ExpectCoverageRows<uint16_t>(
                    ctx, Span8To16Normal,
                    [&](const TBlendContext16& x, int i, uint16_t d, uint32_t c) {
                        if (c == 0)
                            return d;
                        // Falloff goes first and texture second, the reverse of the 64-bit spans.
                        // Both steps return whole numbers, so swapping them can change the last
                        // digit.
                        return lerp(x, d, ModulateByTexture(&x, i, ModulateByFalloff(&x, i, c)));
                    },
                    "Span8To16Normal");
                ExpectCoverageRows<uint16_t>(
                    ctx, Span8To16NormalUnlessEqual,
                    [&](const TBlendContext16& x, int i, uint16_t d, uint32_t c) {
                        // Only pixels equal to the colour are skipped up front.
                        if (d == x.colour)
                            return d;
                        return lerp(x, d, ModulateByTexture(&x, i, c));  // no falloff
                    },
                    "Span8To16NormalUnlessEqual");
                ExpectCoverageRows<uint16_t>(
                    ctx, Span8To16Subtract,
                    [](const TBlendContext16& x, int i, uint16_t d, uint32_t c) {
                        if (c == 0)
                            return d;
                        // The amount is the textured coverage on the 16-bit scale; neither colour
                        // nor opacity is read. Without the comparison below, d - w would wrap
                        // around in unsigned arithmetic.
                        const uint32_t w = ModulateByTexture(&x, i, c) * 257;
                        return uint16_t(d > w ? d - w : 0);
                    },
                    "Span8To16Subtract");
                ExpectCoverageRows<uint16_t>(
                    ctx, Span8To16SubtractInverted,
                    [](const TBlendContext16& x, int i, uint16_t d, uint32_t c) {
                        if (c == 255)
                            return d;
                        // The texture acts on the inverted coverage.
                        const uint32_t w = ModulateByTexture(&x, i, 255 - c) * 257;
                        return uint16_t(d > w ? d - w : 0);
                    },
                    "Span8To16SubtractInverted");
                ExpectCoverageRows<uint16_t>(
                    ctx, Span8To16EraseProportional,
                    [](const TBlendContext16& x, int i, uint16_t d, uint32_t c) {
                        if (c == 0)
                            return d;
                        c = ModulateByTexture(&x, i, c);
                        // The loss is a share of d itself, so it cannot go below 0. Opacity is not
                        // applied.
                        return uint16_t(c == 255 ? 0 : d - R16(uint64_t(c) * d * 257));
                    },
                    "Span8To16EraseProportional");
            }
    TBlendContext16 ctx;
    const uint8_t c254 = 254;
    const uint16_t zero = 0;
    // 254 x 256 is 0xfe00, where a factor of 257 would give 0xfefe.
    EXPECT_EQ(SpanPixel8To16(&ctx, &zero, &c254), 0xfe00);
}

// ---- Onto 8-bit rows ----

TEST(Span8To8, Spans)
{
    const koru::CImage8 tex = MakeTexture();
    for (uint8_t v : {uint8_t(0), uint8_t(128), uint8_t(255)})
        for (uint8_t o : kSpan8Opacities8)
            for (bool textured : {false, true}) {
                TBlendContext8 ctx = InitBlendParams8(0);
                ctx.colour = v;
                ctx.opacity = o;
                // Only the ColourKey reference reads the key.
                ctx.key = 128;
                ctx.texture = textured ? &tex : nullptr;
                using R = TCoverageRef<uint8_t>;
                // The same context runs through a table of span, name and formula, so a further
                // 8-bit span needs just one more entry.
                const struct {
                    TSpanFunc8To8 span;
                    const char* name;
                    R ref;
                } cases[] = {
                    {Span8To8Copy, "Copy", [](const TBlendContext8&, int, uint8_t, uint32_t s) { return uint8_t(s); }},
                    {Span8To8And, "And", [](const TBlendContext8&, int, uint8_t d, uint32_t s) { return uint8_t(d & s); }},
                    {Span8To8Or, "Or", [](const TBlendContext8&, int, uint8_t d, uint32_t s) { return uint8_t(d | s); }},
                    {Span8To8Multiply, "Multiply",
                     [](const TBlendContext8&, int, uint8_t d, uint32_t s) { return uint8_t(R8(d * s)); }},
                    {Span8To8Normal, "Normal",
                     [](const TBlendContext8& x, int i, uint8_t d, uint32_t c) {
                         if (c == 0)
                             return d;
                         c = ModulateByTexture(&x, i, c);
                         // This is a shortcut and not a separate rule: with c 255 the mix below is
                         // R8(x.colour x 255), which is x.colour as well.
                         if (c == 255 && x.opacity == 255)
                             return x.colour;
                         c = R8(x.opacity * c);
                         return uint8_t(R8((255 - c) * d + x.colour * c));
                     }},
                    {Span8To8Subtract, "Subtract",
                     [](const TBlendContext8& x, int i, uint8_t d, uint32_t c) {
                         if (c == 0)
                             return d;
                         c = R8(x.opacity * ModulateByTexture(&x, i, c));
                         return uint8_t(d > c ? d - c : 0);
                     }},
                    {Span8To8SubtractInverted, "SubtractInverted",
                     [](const TBlendContext8& x, int, uint8_t d, uint32_t s) {
                         // Source 255 needs no early return, since its weight is 0. The texture is
                         // ignored here, although Span8To8Subtract applies it.
                         const uint32_t w = R8((255 - s) * x.opacity);
                         return uint8_t(d > w ? d - w : 0);
                     }},
                    {Span8To8EraseProportional, "EraseProportional",
                     [](const TBlendContext8& x, int, uint8_t d, uint32_t c) {
                         if (c == 0)
                             return d;
                         c = R8(x.opacity * c);  // no texture
                         return uint8_t(c == 255 ? 0 : d - R8(d * c));
                     }},
                    {Span8To8ColourKey, "ColourKey",
                     [](const TBlendContext8& x, int, uint8_t d, uint32_t s) {
                         // The source byte is the value to paint, and x.colour is not used. A byte
                         // equal to the key leaves d alone; other bytes are mixed in at x.opacity.
                         const uint8_t b = uint8_t(s);
                         if (b != x.key)
                             LerpPixel8(&d, &b, x.opacity);
                         return d;
                     }},
                    {Span8To8Threshold, "Threshold",
                     [](const TBlendContext8& x, int, uint8_t d, uint32_t s) {
                         if (s >= 128)
                             LerpPixel8(&d, &x.colour, x.opacity);
                         return d;
                     }},
                    {Span8To8ThresholdFade, "ThresholdFade",
                     [](const TBlendContext8& x, int, uint8_t d, uint32_t s) {
                         // A high source takes a fixed amount off, stopping at 0: opacity 128
                         // turns 200 into 72 and 100 into 0.
                         if (s >= 128)
                             return uint8_t(d > x.opacity ? d - x.opacity : 0);
                         return d;
                     }},
                };
                for (const auto& c : cases)
                    ExpectCoverageRows<uint8_t>(ctx, c.span, c.ref, c.name);
            }
}

// ---- Onto 1-bit rows ----

TEST(Span8ToBits, RunsFromEveryBitOffset)
{
    // The values 127, 128 and 129 lie around the threshold. The list is as long as the largest
    // count used below.
    const uint8_t src[13] = {255, 127, 128, 0, 200, 1, 128, 255, 90, 130, 255, 0, 129};
    const struct {
        TSpanFunc8ToBits span;
        uint8_t background;
        // Works out one bit from the source byte and the old bit. Set and Clear act on bytes from
        // 128 up; Keep clears where the byte is lower, so it never turns a bit on.
        int expected(uint8_t s, int old) const
        {
            if (span == Span8ToBitsSet)
                return s >= 128 ? 1 : old;
            if (span == Span8ToBitsClear)
                return s >= 128 ? 0 : old;
            return s < 128 ? 0 : old;
        }
    } cases[] = {{Span8ToBitsSet, 0x00}, {Span8ToBitsSet, 0x5a}, {Span8ToBitsClear, 0xff},
                 {Span8ToBitsClear, 0xa5}, {Span8ToBitsKeep, 0xff}, {Span8ToBitsKeep, 0x3c}};
    TBlendContextBits ctx;
    ctx.Init(kOpCopy);
    for (const auto& c : cases)
        for (int offset = 0; offset < 8; ++offset)
            for (int n : {0, -1, 1, 3, 7, 13}) {
                // The span gets row + 1, so row[0] and row[4] are guards. The furthest run covers
                // bits 7 to 19, within the three bytes between them.
                uint8_t row[5];
                for (uint8_t& b : row)
                    b = c.background;
                c.span(&ctx, row + 1, offset, src, n);
                EXPECT_EQ(row[0], c.background);
                EXPECT_EQ(row[4], c.background);
                for (int p = 0; p < 24; ++p) {
                    // Pixels count from the lowest bit of a byte upwards. Mixed backgrounds such
                    // as 0x5a show whether a bit that should stay was overwritten.
                    const int old = (c.background >> (p & 7)) & 1;
                    const int i = p - offset;
                    // For counts 0 and -1 no i qualifies, so all 24 bits must keep the background.
                    const int want = i >= 0 && i < n ? c.expected(src[i], old) : old;
                    EXPECT_EQ((row[1 + p / 8] >> (p & 7)) & 1, want) << "offset " << offset << " n " << n << " bit " << p;
                }
            }
    // Bit offset 5 with three covered pixels sets bits 5, 6 and 7 only.
    uint8_t row[2] = {0, 0};
    const uint8_t three[3] = {255, 255, 255};
    Span8ToBitsSet(&ctx, row, 5, three, 3);
    // The run ends exactly on the byte boundary, so the next byte must not be touched.
    EXPECT_EQ(row[0], 0xe0);
    EXPECT_EQ(row[1], 0);
}
