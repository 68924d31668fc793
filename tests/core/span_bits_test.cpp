/*
 * Checks the spans that draw a row of 1-bit source pixels onto 32-bit, 64-bit and 1-bit rows, and
 * the spans that draw 16-bit values onto 1-bit rows. A test puts an op, and where needed a colour
 * and opacity, in a blend context, asks a getter for the span of that op, and runs it over a small
 * row. The result is compared with fixed values, with the per-pixel blend kernels, or with a plain
 * bit-by-bit model. Pixels or bits around the run are often compared too, so a write outside it
 * shows up. Source bytes come from a seeded generator, which makes each run repeatable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/blend/kernel_table.h"
#include "core/span/span_bits.h"
#include "tests/core/span_test_util.h"

using namespace span_test;

namespace {

constexpr int kSpanBitsGuard = 3;  // guard pixels (or bytes) on each side of every destination run

// Bits are numbered from the least significant end of each byte: b = 13 reads byte 1 and shifts it
// right by 5. The tests take this order as the definition of pixel order in both source and
// destination bit rows.
bool SpanBitsGetBit(const uint8_t* row, int b) { return (row[b >> 3] >> (b & 7)) & 1; }

// Linear congruential generator whose unsigned arithmetic wraps at 32 bits by definition. Equal
// arguments give equal bytes on every platform, so a failing combination of offsets and count can
// be run again exactly. Each byte is taken from bits 16 to 23 of the state, because the low bits
// of such a generator repeat with short periods.
std::vector<uint8_t> SpanBitsPattern(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    return v;
}

// Destination pixels of varied alpha (0, 1, translucent, 254, 255) and colour.
const uint32_t kSpanBitsDst32[] = {0x00000000, 0x00123456, 0x01FF8040, 0x60C86432, 0x80102030, 0xFEFFFFFF,
                           0xFF0080FF, 0xFFC86432, 0xFF000000, 0x3377AA11, 0xFFFFFFFF};
// Must have at least as many entries as the 32-bit table, since kRowLen is computed from that one
// and bounds the loops over both. At present each has 11.
const uint64_t kSpanBitsDst64[] = {0x0000000000000000ull, 0x0000123456789ABCull, 0x0001FFFF80004000ull,
                           0x6000C80064003200ull, 0x8000100020003000ull, 0xFFFEFFFFFFFFFFFFull,
                           0xFFFF00008000FFFFull, 0xFFFFC80064003200ull, 0xFFFF000000000000ull,
                           0x3333777788881111ull, 0xFFFFFFFFFFFFFFFFull};
constexpr int kRowLen = int(sizeof(kSpanBitsDst32) / sizeof(kSpanBitsDst32[0]));

// Runs span over a row made of kDst starting at dstX (with guard pixels) from a source pattern read
// from srcBit; returns the row, guards included.
template <typename P, typename Span, typename Ctx>
std::vector<P> SpanBitsRunRow(Span span, const Ctx& ctx, const P* pixels, int n, const std::vector<uint8_t>& src,
                      int srcBit, P guard)
{
    // For n = 11 the row has 17 elements: the pixels occupy 3 to 13, and the guard value stays in
    // 0 to 2 and 14 to 16 unless the span writes out of bounds.
    std::vector<P> row(size_t(n + 2 * kSpanBitsGuard), guard);
    for (int i = 0; i < n; ++i)
        row[size_t(kSpanBitsGuard + i)] = pixels[i];
    // The span gets the start of the whole row and kSpanBitsGuard as its x offset, not a pointer
    // to the first pixel. A span that ignored the offset would overwrite the leading guards.
    span(&ctx, row.data(), kSpanBitsGuard, src.data(), srcBit, n);
    return row;
}

// Pins the op numbers to concrete span functions by comparing function pointers. Each table pairs
// an op with its span; the span passed after the table is the fallback expected for the ops in the
// list that follows, which includes negative and too large values. Changing an op number or a
// getter's choice means changing these tables as well.
TEST(SpanBits, GettersMapOpsToSpans)
{
    const TGetterCase<TSpanFuncBitsTo32> cases32[] = {
        {2, SpanBitsTo32Paint},
        {3, SpanBitsTo32Invert},
        {4, SpanBitsTo32NormalLocked},
        {5, MaskSpanLocked32<BlendAddOpaque32>},
        {17, MaskSpanLocked32<BlendBurnOpaque32>},
        {25, MaskSpanLocked32<BlendLuminosityOpaque32>},
        {26, SpanBitsTo32InverseLocked},
        {27, SpanBitsTo32Normal},
        {28, MaskSpanKernelPair32<BlendAddTranslucent32, BlendAddOpaque32>},
        {29, MaskSpanKernelPair32<BlendAddLumiTranslucent32, BlendAddLumiOpaque32>},
        {31, MaskSpanKernelPair32<BlendMulTranslucent32, BlendMulOpaque32>},
        {48, MaskSpanKernelPair32<BlendLuminosityTranslucent32, BlendLuminosityOpaque32>},
        {49, MaskSpanKernelPair32<BlendInverseTranslucent32, BlendInverseOpaque32>},
        {50, SpanBitsTo32Erase},
        {51, SpanBitsTo32EraseOutside},
    };
    ExpectGetter(GetSpanFuncBitsTo32, cases32, TSpanFuncBitsTo32(&SpanBitsTo32Set),
                 {-1, 0, 1, 54, 56, 60, 68, 69, 100}, "BitsTo32");

    // The 64-bit getter differs from the 32-bit one: ops 2 and 3 have no paint or invert span here
    // and fall back to SpanBitsTo64Normal, op 26 is a mask span around BlendNone64, and ops 52 and
    // 53 map to a span that does nothing.
    const TGetterCase<TSpanFuncBitsTo64> cases64[] = {
        {4, SpanBitsTo64NormalLocked},
        {6, MaskSpanLocked64<BlendAddLumiOpaque64>},
        {25, MaskSpanLocked64<BlendLuminosityOpaque64>},
        {26, MaskSpanLocked64<BlendNone64>},
        {30, MaskSpanKernelPair64<BlendSubTranslucent64, BlendSubOpaque64>},
        {48, MaskSpanKernelPair64<BlendLuminosityTranslucent64, BlendLuminosityOpaque64>},
        {49, MaskSpanKernelPair64<BlendNone64, BlendNone64>},
        {50, SpanBitsTo64Erase},
        {51, SpanBitsTo64EraseOutside},
        {52, SpanBitsTo64NoOp},
        {53, SpanBitsTo64NoOp},
    };
    ExpectGetter(GetSpanFuncBitsTo64, cases64, TSpanFuncBitsTo64(&SpanBitsTo64Normal),
                 {-1, 0, 1, 2, 3, 27, 54, 56, 68, 69, 100}, "BitsTo64");

    // Ops 2 and 56 share the OR span. Op 50, an erase on the wider rows, is in the fallback list
    // here and so replaces bits like op 0.
    const TGetterCase<TSpanFuncBitsToBits> casesBits[] = {
        {0, SpanBitsToBits<koru::kBitRunSet>},    {1, SpanBitsToBits<koru::kBitRunAnd>},
        {2, SpanBitsToBits<koru::kBitRunOr>},     {56, SpanBitsToBits<koru::kBitRunOr>},
        {3, SpanBitsToBits<koru::kBitRunXor>},    {7, SpanBitsToBits<koru::kBitRunAndNot>},
    };
    ExpectGetter(GetSpanFuncBitsToBits, casesBits, TSpanFuncBitsToBits(&SpanBitsToBits<koru::kBitRunSet>),
                 {-1, 4, 27, 50, 57, 68, 69, 100}, "BitsToBits");
    const TGetterCase<TSpanFunc16ToBits> cases16[] = {
        {7, Span16ToBitsClear}, {50, Span16ToBitsClear}, {68, Span16ToBitsClear},
        {57, Span16ToBitsKeep},  {2, Span16ToBitsSet},    {66, Span16ToBitsSet},
    };
    ExpectGetter(GetSpanFunc16ToBits, cases16, TSpanFunc16ToBits(&Span16ToBitsSet), {-1, 0, 1, 4, 51, 69, 100},
                 "16ToBits");
}

// Every mode op, through the getter, against its kernels called per pixel: set bits only, the
// opaque kernel for locked ops and opaque pixels, the colour with alpha R8(colour alpha x o) on empty
// pixels, the translucent kernel otherwise.
TEST(SpanBits, ModeSpansFollowTheirKernels)
{
    // Set before any span or reference kernel runs, so both sides of each comparison work under
    // the same add mode.
    SetAddMode(0);
    const std::vector<uint8_t> src = SpanBitsPattern(4, 7);
    // Starting at bit 5, the 11 pixels read source bits 5 to 15, so the run begins in the middle
    // of a byte and crosses into the next one at pixel 3.
    const int srcBit = 5;
    // One opaque and one translucent colour, each with opacity at both ends and in between,
    // because the alpha given to an empty pixel depends on the product of the two.
    for (uint32_t colour : {0xFFFF8000u, 0x8040C0FFu}) {
        for (int o : {0, 100, 255}) {
            for (int op = 5; op <= 49; ++op) {
                // These two ops have 32-bit spans of their own, SpanBitsTo32InverseLocked and
                // SpanBitsTo32Normal, instead of a mask span built from kernels, so the kernel
                // model below does not describe them. Their results are covered by the case table
                // in SpansOnto32BitRows.
                if (op == kOpInverseLocked || op == kOpNormal)
                    continue;
                TBlendContext32 ctx;
                ctx.op = op;
                ctx.colour = colour;
                ctx.opacity = uint8_t(o);
                const std::vector<uint32_t> row =
                    SpanBitsRunRow<uint32_t>(GetSpanFuncBitsTo32(&ctx), ctx, kSpanBitsDst32, kRowLen, src, srcBit, 0xA5A5A5A5u);
                const TModeKernels& k = kModeKernels[ModeOpIndex(op)];
                for (int i = 0; i < kRowLen; ++i) {
                    // Starts as the untouched destination, so a pixel under a clear source bit is
                    // expected to come back unchanged.
                    uint32_t want = kSpanBitsDst32[i];
                    if (SpanBitsGetBit(src.data(), srcBit + i)) {
                        // Worked example: colour 0x8040C0FF at opacity 100 gives R8(128 x 100) =
                        // 50, so an empty pixel should become 0x3240C0FF. The colour channels are
                        // stored as they are; only the alpha is scaled.
                        const uint32_t onEmpty = WithA32(colour, R8((colour >> 24) * uint32_t(o)));
                        // A locked op uses the opaque kernel whatever the pixel's alpha, and so
                        // has no use for onEmpty. The other ops choose by destination alpha, which
                        // is why the destination table holds 0, 1, 254 and 255.
                        want = IsLockedModeOp(op) ? RefKernel(k.opaque32, want, colour, uint8_t(o))
                                                  : RefKernelPair32(k, want, colour, uint8_t(o), onEmpty);
                    }
                    EXPECT_EQ(row[size_t(kSpanBitsGuard + i)], want) << "op " << op << " o " << o << " i " << i;
                }
                // Walks inwards from both ends at once: with 17 elements, g = 0, 1, 2 checks
                // indexes 0, 1, 2 and 16, 15, 14.
                for (int g = 0; g < kSpanBitsGuard; ++g) {
                    EXPECT_EQ(row[size_t(g)], 0xA5A5A5A5u);
                    EXPECT_EQ(row[row.size() - 1 - size_t(g)], 0xA5A5A5A5u);
                }
            }
        }
    }
    for (uint64_t colour : {0xFFFFFFFF80000000ull, 0x80004000C000FFFFull}) {
        for (int o : {0, 0x6000, 0xFFFF}) {
            for (int op = 5; op <= 49; ++op) {
                // Only the normal op is left out this time. Op 26 stays in, because its 64-bit
                // span is a mask span like the others and can be held against the kernel table.
                if (op == kOpNormal)
                    continue;
                TBlendContext64 ctx;
                ctx.op = op;
                ctx.colour = colour;
                ctx.opacity = uint16_t(o);
                const std::vector<uint64_t> row =
                    SpanBitsRunRow<uint64_t>(GetSpanFuncBitsTo64(&ctx), ctx, kSpanBitsDst64, kRowLen, src, srcBit, 0x5A5Aull);
                const TModeKernels& k = kModeKernels[ModeOpIndex(op)];
                for (int i = 0; i < kRowLen; ++i) {
                    uint64_t want = kSpanBitsDst64[i];
                    if (SpanBitsGetBit(src.data(), srcBit + i)) {
                        // Same rule with 16-bit channels: alpha 0x8000 at opacity 0x6000 gives
                        // R16(32768 x 24576) = 12288, that is 0x3000.
                        const uint64_t onEmpty = WithA64(colour, R16((colour >> 48) * uint64_t(o)));
                        want = IsLockedModeOp(op) ? RefKernel(k.opaque64, want, colour, uint16_t(o))
                                                  : RefKernelPair64(k, want, colour, uint16_t(o), onEmpty);
                    }
                    EXPECT_EQ(row[size_t(kSpanBitsGuard + i)], want) << "op " << op << " o " << o << " i " << i;
                }
                EXPECT_EQ(row[0], 0x5A5Aull);
                EXPECT_EQ(row.back(), 0x5A5Aull);
            }
        }
    }
}

// A translucent colour painted onto empty pixels keeps its own alpha (scaled by the opacity), as it
// does on every other pixel.
TEST(SpanBits, PlainModesOntoEmptyPixelsKeepTheColourAlpha)
{
    const uint8_t on = 1;
    TBlendContext32 c32;
    c32.op = kOpMul;
    c32.colour = 0x80FF0000;
    uint32_t p = 0;
    // The context still has its initial opacity, and the expected alpha of 0x80 shows that this
    // counts as full opacity.
    GetSpanFuncBitsTo32(&c32)(&c32, &p, 0, &on, 0, 1);
    EXPECT_EQ(p, 0x80FF0000u);
    c32.opacity = 100;
    // Zero alpha but non-zero colour channels: the pixel still counts as empty, and none of
    // 0x123456 may show in the result.
    p = 0x00123456;
    GetSpanFuncBitsTo32(&c32)(&c32, &p, 0, &on, 0, 1);
    EXPECT_EQ(p, 0x32FF0000u);  // R8(128 x 100) = 50
    c32.colour = 0xFFFF0000;  // opaque colours: the alpha is the opacity
    p = 0;
    GetSpanFuncBitsTo32(&c32)(&c32, &p, 0, &on, 0, 1);
    EXPECT_EQ(p, 0x64FF0000u);

    TBlendContext64 c64;
    c64.op = kOpScreen;
    c64.colour = 0x8000FFFF00000000ull;
    uint64_t q = 0;
    GetSpanFuncBitsTo64(&c64)(&c64, &q, 0, &on, 0, 1);
    EXPECT_EQ(q, 0x8000FFFF00000000ull);
    c64.opacity = 0x8000;
    q = 0;
    GetSpanFuncBitsTo64(&c64)(&c64, &q, 0, &on, 0, 1);
    EXPECT_EQ(q, 0x4000FFFF00000000ull);  // R16(0x8000 x 0x8000)
}

// Source and destination offsets that differ, runs inside one byte and across several, and guard
// pixels; the source buffer holds exactly the bytes of the run, so a read past it is caught by ASan.
TEST(SpanBits, SourceBitAddressing)
{
    const uint32_t colour = 0xC0112233;
    for (int srcBit = 0; srcBit < 16; ++srcBit) {
        for (int dstX : {0, 1, 5}) {
            for (int count : {1, 3, 7, 8, 9, 17, 40}) {
                // Rounds the last bit used up to whole bytes. With srcBit 15 and count 40 the last
                // bit is 54, in byte 6, and (15 + 40 + 7) / 8 gives 7 bytes.
                const size_t bytes = size_t((srcBit + count + 7) / 8);
                const std::vector<uint8_t> src = SpanBitsPattern(bytes, uint32_t(srcBit * 97 + count));
                std::vector<uint32_t> base(size_t(dstX + count + kSpanBitsGuard));
                // Every pixel gets a different value, so a result shifted by one pixel cannot
                // pass. With at most 48 pixels no channel carries into the next, and the alpha
                // runs from 0x10 to 0x3F, never zero, so an erase always has something to remove.
                for (size_t i = 0; i < base.size(); ++i)
                    base[i] = 0x10203040u + uint32_t(i) * 0x01010101u;
                // Makes the first pixel of the run opaque, so fully opaque and translucent
                // destinations both occur once the run is longer than one pixel.
                base[size_t(dstX)] |= 0xFF000000u;

                TBlendContext32 ctx;
                ctx.colour = colour;
                // Three different treatments of a clear bit: copy writes 0, or leaves the pixel
                // alone, and erase-outside drops its alpha while keeping the colour channels.
                for (int op : {kOpCopy, kOpOr, kOpEraseOutside}) {
                    ctx.op = op;
                    std::vector<uint32_t> row = base;
                    ApplySpanBitsTo32(&ctx, src.data(), srcBit, row.data(), dstX, count);
                    for (int x = 0; x < int(row.size()); ++x) {
                        // Pixels before dstX and the guards after the run keep this value, so the
                        // loop over the whole row also checks that nothing outside the run is
                        // written.
                        uint32_t want = base[size_t(x)];
                        const int i = x - dstX;
                        if (i >= 0 && i < count) {
                            const bool set = SpanBitsGetBit(src.data(), srcBit + i);
                            if (op == kOpCopy)
                                want = set ? colour : 0;
                            else if (op == kOpOr && set)
                                want = colour;
                            else if (op == kOpEraseOutside && !set)
                                want &= 0x00FFFFFFu;
                        }
                        ASSERT_EQ(row[size_t(x)], want)
                            << "op " << op << " srcBit " << srcBit << " dstX " << dstX << " count " << count
                            << " x " << x;
                    }
                }
            }
        }
    }

    // Bit offset 13 reads the first pixel from bit 5 of byte 1.
    const uint8_t src[2] = {0xFF, 0x20};
    // Bits 13 and 14 are 1 and 0. Reducing the offset to bit 5 without moving on to byte 1 would
    // read two set bits from 0xFF and colour both pixels. Both start as 1, so the 0 expected in
    // the second proves that a clear bit is written and not skipped.
    uint32_t row[2] = {1, 1};
    TBlendContext32 ctx;
    ctx.colour = colour;
    SpanBitsTo32Set(&ctx, row, 0, src, 13, 2);
    EXPECT_EQ(row[0], colour);
    EXPECT_EQ(row[1], 0u);

    // Null rows: nothing is called.
    uint32_t keep = 7;
    ApplySpanBitsTo32(&ctx, nullptr, 0, &keep, 0, 1);
    ApplySpanBitsTo32(&ctx, src, 0, nullptr, 0, 1);
    EXPECT_EQ(keep, 7u);
}

// Works through a table of hand-computed results first, then through translucent cases whose
// expected values come from the per-pixel blend functions.
TEST(SpanBits, SpansOnto32BitRows)
{
    struct Case {
        int op;
        uint32_t colour;
        uint8_t opacity;
        uint32_t dst;
        uint32_t expected;  // under a set bit
    };
    // Copy and or store the colour as given; the opacity of 10 in the second row has no effect.
    // Invert at full opacity complements all four bytes, alpha included, so an opaque pixel turns
    // transparent and 0x00000000 becomes opaque white. Erase subtracts the opacity from the alpha
    // and stops at 0: 200 - 100 = 100 (0x64), but 50 - 100 gives 0. The colour channels survive an
    // erase.
    const Case cases[] = {
        {kOpCopy, 0x80112233, 255, 0xFFFFFFFF, 0x80112233},
        {kOpOr, 0x80112233, 10, 0xFFFFFFFF, 0x80112233},
        {kOpInvert, 0, 255, 0xFF102030, 0x00EFDFCF},
        {kOpInvert, 0, 255, 0x00000000, 0xFFFFFFFF},
        // e = (256 x 128) >> 8 = 128: channels (c x 128 + d x 128) >> 8, alpha kept.
        {kOpNormalLocked, 0x80FF0000, 255, 0xFF0000FF, 0xFF7F007F},
        {kOpNormalLocked, 0x80FF0000, 255, 0x00123456, 0x00123456},
        {kOpNormalLocked, 0xFFFF0000, 255, 0x40000000, 0x40FF0000},
        {kOpNormalLocked, 0xFFFF0000, 0, 0x40102030, 0x40102030},
        // k = 0 for white; black at full opacity gives 255 - d.
        {kOpInverseLocked, 0xFFFFFFFF, 255, 0x80102030, 0x80102030},
        {kOpInverseLocked, 0xFF000000, 255, 0x80102030, 0x80EFDFCF},
        // k = 128: 16 + (223 x 128) / 255 = 127; 240 + (-225 x 128) / 255 = 240 - 112 (toward zero).
        {kOpInverseLocked, 0xFF000000, 128, 0x801010F0, 0x807F7F80},
        {kOpNormal, 0x80FF0000, 255, 0x00123456, 0x80FF0000},
        {kOpNormal, 0x80FF0000, 100, 0x00123456, 0x32FF0000},  // (101 x 128) >> 8 = 50
        {kOpNormal, 0xFF0000FF, 255, 0x40FFFFFF, 0xFF0000FF},
        // e = (129 x 255) >> 8 = 128
        {kOpNormal, 0xFFFF0000, 128, 0xFF0000FF, 0xFF7F007F},
        {kOpErase, 0, 255, 0xC8123456, 0x00123456},
        {kOpErase, 0, 100, 0xC8123456, 0x64123456},
        {kOpErase, 0, 100, 0x32123456, 0x00123456},
        // The proportional erases never paint the colour: a set bit erases fully.
        {kOpEraseProportional, 0xFF00FF00, 255, 0xC8123456, 0x00123456},
    };
    for (const Case& c : cases) {
        TBlendContext32 ctx;
        ctx.op = c.op;
        ctx.colour = c.colour;
        ctx.opacity = c.opacity;
        const uint8_t bits = 0x02;  // pixel 0 clear, pixel 1 set
        uint32_t row[2] = {c.dst, c.dst};
        GetSpanFuncBitsTo32(&ctx)(&ctx, row, 0, &bits, 0, 2);
        EXPECT_EQ(row[1], c.expected) << "op " << c.op << " dst " << std::hex << c.dst;
        // Of the ops in the table only copy writes under a clear bit, where it stores 0.
        EXPECT_EQ(row[0], c.op == kOpCopy ? 0u : c.dst) << "op " << c.op;
    }

    // Translucent cases go through the kernels.
    TBlendContext32 ctx;
    ctx.op = kOpInvert;
    // Below full opacity invert keeps the destination alpha, unlike the full complement in the
    // table above. That is why the alpha-locked blend supplies the expected value and opaque black
    // stays opaque.
    ctx.opacity = 128;
    const uint8_t on = 1;
    uint32_t p = 0x40102030;
    uint32_t want = p;
    const uint32_t inv = ~p | 0xFF000000u;  // the complement's colour, weighed by the opacity alone
    BlendPixelAlphaLocked32(&want, &inv, 128);
    SpanBitsTo32Invert(&ctx, &p, 0, &on, 0, 1);
    EXPECT_EQ(p, want);
    uint32_t opaque = 0xFF000000u;  // half-way invert of opaque black is mid grey
    SpanBitsTo32Invert(&ctx, &opaque, 0, &on, 0, 1);
    EXPECT_EQ(opaque, 0xFF808080u);

    ctx.op = kOpNormal;
    ctx.colour = 0xC0FF8000;
    ctx.opacity = 200;
    // Colour and destination are both translucent here, a mix that the table rows for the normal
    // op do not contain.
    p = 0x60C86432;
    want = p;
    BlendPixelOver32(&want, &ctx.colour, 200);
    SpanBitsTo32Normal(&ctx, &p, 0, &on, 0, 1);
    EXPECT_EQ(p, want);

    // Erase outside acts where the bit is clear.
    ctx.op = kOpEraseOutside;
    ctx.opacity = 100;
    const uint8_t bits = 0x02;
    uint32_t row[2] = {0xC8123456, 0xC8123456};
    GetSpanFuncBitsTo32(&ctx)(&ctx, row, 0, &bits, 0, 2);
    EXPECT_EQ(row[0], 0x64123456u);
    EXPECT_EQ(row[1], 0xC8123456u);
}

// With no copy or invert of their own on 64-bit rows, those ops and the out-of-table op 60 must
// give the same result as the normal op. A clear bit leaves the pixel alone even under copy,
// whereas the 32-bit copy writes 0 there.
TEST(SpanBits, SpansOnto64BitRows)
{
    const uint8_t bits = 0x02;  // pixel 0 clear, pixel 1 set
    const uint64_t colour = 0xC000FFFF80000000ull;
    for (uint64_t d : {0x0000000000000000ull, 0x6000C80064003200ull, 0xFFFF100020003000ull}) {
        for (int o : {0x4000, 0xFFFF}) {
            TBlendContext64 ctx;
            ctx.colour = colour;
            ctx.opacity = uint16_t(o);
            for (int op : {int(kOpNormalLocked), int(kOpNormal), int(kOpCopy), int(kOpInvert), 60}) {
                ctx.op = op;
                uint64_t row[2] = {d, d};
                GetSpanFuncBitsTo64(&ctx)(&ctx, row, 0, &bits, 0, 2);
                uint64_t want = d;
                if (op == kOpNormalLocked)
                    BlendPixelAlphaLocked64(&want, &colour, uint16_t(o));
                else
                    BlendPixelOver64(&want, &colour, uint16_t(o));
                EXPECT_EQ(row[1], want) << "op " << op;
                EXPECT_EQ(row[0], d) << "op " << op;
            }
        }
    }

    // The erase ops never paint the colour: 50 and 51 lower the alpha by the opacity, 52 and 53 keep.
    struct Case {
        int op;
        uint16_t opacity;
        uint64_t clearBit, setBit;  // results for a pixel 0xC8001234_56789ABC
    };
    // The alpha 0xC800 lies between the tested opacities: subtracting 0x1000 leaves 0xB800, while
    // subtracting 0xD000 or 0xFFFF would go below zero and must stop at 0 without wrapping. The
    // three colour channels stay as they are in every case.
    const uint64_t d = 0xC800123456789ABCull;
    const Case cases[] = {
        {kOpErase, 0xFFFF, d, 0x0000123456789ABCull},
        {kOpErase, 0x1000, d, 0xB800123456789ABCull},
        {kOpErase, 0xD000, d, 0x0000123456789ABCull},
        {kOpEraseOutside, 0x1000, 0xB800123456789ABCull, d},
        {kOpEraseProportional, 0xFFFF, d, d},
        {kOpEraseProportionalOutside, 0xFFFF, d, d},
    };
    for (const Case& c : cases) {
        TBlendContext64 ctx;
        ctx.op = c.op;
        ctx.colour = colour;
        ctx.opacity = c.opacity;
        uint64_t row[2] = {d, d};
        GetSpanFuncBitsTo64(&ctx)(&ctx, row, 0, &bits, 0, 2);
        EXPECT_EQ(row[0], c.clearBit) << "op " << c.op;
        EXPECT_EQ(row[1], c.setBit) << "op " << c.op;
    }

    // Inverse has no 16-bit-channel kernel: only transparent pixels under op 49 change.
    for (int op : {kOpInverseLocked, kOpInverse}) {
        TBlendContext64 ctx;
        ctx.op = op;
        ctx.colour = colour;
        // A translucent pixel and an empty one, both under set bits. The first goes to a kernel
        // that changes nothing. The second takes the colour under op 49, at the context's initial
        // full opacity, but stays 0 under the alpha-locked op 26.
        uint64_t row[2] = {0x6000C80064003200ull, 0};
        const uint8_t both = 0x03;
        GetSpanFuncBitsTo64(&ctx)(&ctx, row, 0, &both, 0, 2);
        EXPECT_EQ(row[0], 0x6000C80064003200ull);
        EXPECT_EQ(row[1], op == kOpInverse ? colour : 0u);
    }
}

// 1-bit onto 1-bit: every op's combination bit by bit, at source and destination offsets 0..7 that
// differ, inside one byte and across several, with the bits around the run unchanged.
TEST(SpanBits, BitsOntoBits)
{
    struct Op {
        int op;
        int kind;  // 0 replace, 1 AND, 2 OR, 3 AND-NOT, 4 XOR
    };
    // Ops 27 and 69 have no bit operation of their own and are expected to replace, as op 0 does.
    const Op ops[] = {{0, 0}, {1, 1}, {2, 2}, {56, 2}, {3, 4}, {7, 3}, {27, 0}, {69, 0}};
    for (const Op& o : ops) {
        TBlendContextBits ctx;
        ctx.op = o.op;
        const TSpanFuncBitsToBits span = GetSpanFuncBitsToBits(&ctx);
        for (int srcBit = 0; srcBit < 8; ++srcBit) {
            for (int dstBit = 0; dstBit < 8; ++dstBit) {
                for (int count : {1, 5, 8, 13, 30}) {
                    const std::vector<uint8_t> src = SpanBitsPattern(size_t((srcBit + count + 7) / 8), uint32_t(count));
                    // Five bytes between the guards are enough for the longest run: offset 7 plus
                    // 30 bits is 37 of 40. The seed changes with both offsets, so the surrounding
                    // bits differ between combinations.
                    const std::vector<uint8_t> base = SpanBitsPattern(size_t(kSpanBitsGuard * 2 + 5), uint32_t(srcBit + 31 * dstBit));
                    std::vector<uint8_t> dst = base;
                    // Index of the run's first bit counted from the start of the buffer, guards
                    // included: dstBit 5 gives 3 x 8 + 5 = 29. The span itself gets a pointer past
                    // the guard bytes and only the offset within the byte.
                    const int first = kSpanBitsGuard * 8 + dstBit;
                    span(&ctx, dst.data() + kSpanBitsGuard, dstBit, src.data(), srcBit, count);
                    // Covers the guard bytes and also the bits sharing the first and last byte
                    // with the run, which a span working in whole bytes has to preserve.
                    for (int b = 0; b < int(dst.size()) * 8; ++b) {
                        bool want = SpanBitsGetBit(base.data(), b);
                        if (b >= first && b < first + count) {
                            const bool s = SpanBitsGetBit(src.data(), srcBit + b - first);
                            switch (o.kind) {
                            case 0: want = s; break;
                            case 1: want = want && s; break;
                            case 2: want = want || s; break;
                            case 3: want = want && !s; break;
                            default: want = want != s; break;
                            }
                        }
                        ASSERT_EQ(SpanBitsGetBit(dst.data(), b), want) << "op " << o.op << " srcBit " << srcBit << " dstBit "
                                                               << dstBit << " count " << count << " bit " << b;
                    }
                }
            }
        }
    }
}

// 16-bit values onto 1-bit rows by their top bit, at destination offsets 0..7 and across bytes.
TEST(SpanBits, SixteenBitValuesOntoBits)
{
    // 0x7FFF and 0x8000 sit on either side of the threshold, and 0x00FF-like low bits as in 0x7FFF
    // must not count. There have to be at least 20 values, the longest count used below.
    const uint16_t values[] = {0x0000, 0x7FFF, 0x8000, 0xFFFF, 0x0001, 0x8001, 0x7F00, 0xC000,
                               0x8000, 0x0000, 0xFFFF, 0x7FFF, 0x1234, 0x9ABC, 0x8000, 0x7FFF,
                               0xFFFF, 0x0000, 0x8000, 0x4000};
    // Each op picks a different span: copy sets the bit where the value is high, erase clears it
    // where the value is high, and the third clears it where the value is low. Otherwise the bit
    // is kept, so copy does not clear under low values, unlike the 1-bit onto 1-bit replace.
    for (int op : {kOpCopy, kOpErase, kOpSubtractOutside}) {
        TBlendContextBits ctx;
        ctx.op = op;
        const TSpanFunc16ToBits span = GetSpanFunc16ToBits(&ctx);
        for (int dstBit = 0; dstBit < 8; ++dstBit) {
            for (int count : {1, 3, 9, 20}) {
                const std::vector<uint8_t> base = SpanBitsPattern(size_t(kSpanBitsGuard * 2 + 4), uint32_t(dstBit * 13 + count));
                std::vector<uint8_t> dst = base;
                CallSpan16ToBits(&ctx, span, values, 0, dst.data() + kSpanBitsGuard, dstBit, count);
                const int first = kSpanBitsGuard * 8 + dstBit;
                for (int b = 0; b < int(dst.size()) * 8; ++b) {
                    bool want = SpanBitsGetBit(base.data(), b);
                    if (b >= first && b < first + count) {
                        const bool high = values[b - first] >= 0x8000;
                        if (op == kOpCopy && high)
                            want = true;
                        else if (op == kOpErase && high)
                            want = false;
                        else if (op == kOpSubtractOutside && !high)
                            want = false;
                    }
                    ASSERT_EQ(SpanBitsGetBit(dst.data(), b), want)
                        << "op " << op << " dstBit " << dstBit << " count " << count << " bit " << b;
                }
            }
        }
    }
}

// Counts of 0 and below leave every destination alone, under every op of every getter here.
TEST(SpanBits, EmptyCountsTouchNothing)
{
    const uint8_t src[2] = {0xFF, 0x00};
    const uint16_t src16[2] = {0xFFFF, 0};
    // Goes past both ends of the op numbers, so the fallback spans meet empty and negative counts
    // as well as the spans chosen by op.
    for (int op = -1; op <= 70; ++op) {
        for (int count : {0, -1, -9}) {
            TBlendContext32 c32;
            c32.op = op;
            // One translucent and one empty pixel, since several spans treat these two kinds
            // differently.
            uint32_t p32[2] = {0x40102030, 0};
            GetSpanFuncBitsTo32(&c32)(&c32, p32, 0, src, 0, count);
            EXPECT_EQ(p32[0], 0x40102030u);
            EXPECT_EQ(p32[1], 0u);

            TBlendContext64 c64;
            c64.op = op;
            uint64_t p64[2] = {0x4000100020003000ull, 0};
            GetSpanFuncBitsTo64(&c64)(&c64, p64, 0, src, 0, count);
            EXPECT_EQ(p64[0], 0x4000100020003000ull);
            EXPECT_EQ(p64[1], 0u);

            TBlendContextBits cb;
            cb.op = op;
            // The same two bytes pass through both 1-bit destination spans before they are
            // checked, at bit offset 1 so that the start is not byte-aligned.
            uint8_t bits[2] = {0x5A, 0x0F};
            GetSpanFuncBitsToBits(&cb)(&cb, bits, 1, src, 0, count);
            GetSpanFunc16ToBits(&cb)(&cb, bits, 1, src16, count);
            EXPECT_EQ(bits[0], 0x5A);
            EXPECT_EQ(bits[1], 0x0F);
        }
    }
}

}  // namespace
