#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/blend/blend_kernels.h"
#include "core/blend/gamma.h"
#include "core/blend/kernel_table.h"
#include "core/image/pixel_helpers.h"
#include "core/span/span64.h"
#include "core/span/span_shared.h"

namespace {

constexpr uint64_t kRgb64 = 0x0000ffffffffffffull;

uint64_t A64(uint64_t p) { return p >> 48; }
uint32_t A32(uint32_t p) { return p >> 24; }
uint64_t Alpha64(uint64_t p, uint64_t a) { return (p & kRgb64) | (a << 48); }
uint32_t Alpha32(uint32_t p, uint32_t a) { return (p & 0x00ffffffu) | (a << 24); }
uint64_t Chan64(uint64_t p, int i) { return (p >> (16 * i)) & 0xffffu; }
uint32_t Chan(uint32_t p, int i) { return (p >> (8 * i)) & 0xffu; }
uint32_t Hi(uint64_t p) { return koru::Pixel64To32(&p); }
uint64_t Px(uint64_t a, uint64_t r, uint64_t g, uint64_t b) { return a << 48 | r << 32 | g << 16 | b; }

// Source pixels over every alpha class, including the zero word, alpha 0 with colour, alphas just below
// the narrowing steps (255, 65279) and the full one.
const std::vector<uint64_t> kSources = {
    0,
    Px(0, 1, 2, 3),
    Px(1, 65535, 65535, 65535),
    Px(255, 1000, 2000, 3000),
    Px(256, 40000, 20000, 10000),
    Px(32768, 65535, 32896, 255),
    Px(32896, 16448, 49344, 65535),
    Px(65279, 1234, 5678, 9012),
    Px(65534, 65535, 0, 65280),
    Px(65535, 65535, 32768, 0),
    Px(65535, 0, 0, 0),
    Px(65535, 65535, 65535, 65535),
    Px(50000, 51400, 25700, 12850),
};
const std::vector<uint64_t> kDests64 = {0,
                                        Px(0, 51400, 25700, 12850),
                                        Px(1, 65535, 65535, 65535),
                                        Px(24672, 51400, 25700, 12850),
                                        Px(50000, 51400, 25700, 12850),
                                        Px(65534, 0, 32896, 65535),
                                        Px(65535, 51400, 25700, 12850),
                                        Px(65535, 0, 0, 0)};
const std::vector<uint32_t> kDests32 = {0x00000000, 0x00c86432, 0x01ffffff, 0x60c86432, 0xc8102030,
                                        0xfe0080ff, 0xffc86432, 0xff000000, 0xffffffff};
const uint16_t kOpacities16[] = {0, 1, 257, 32768, 65534, 65535};
const uint8_t kOpacities8[] = {0, 1, 128, 254, 255};

template <class D>
struct TPairs {
    std::vector<uint64_t> src;
    std::vector<D> dst;
};
template <class D>
TPairs<D> AllPairs(const std::vector<D>& dests)
{
    TPairs<D> p;
    for (uint64_t s : kSources)
        for (D d : dests) {
            p.src.push_back(s);
            p.dst.push_back(d);
        }
    return p;
}

template <class T>
std::string Hex(T v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
    return buf;
}

// Runs span over slices of the rows (lengths 1, 3, 7, 17 and the whole row, at two offsets) inside guard
// pixels and compares every pixel with ref(dst, src).
template <class Ctx, class D, class S>
void ExpectRuns(const Ctx& ctx, void (*span)(const Ctx*, D*, const S*, int), const std::vector<S>& src,
                const std::vector<D>& dst, const std::function<D(D, S)>& ref, const std::string& what)
{
    constexpr int kGuard = 2;
    const D guard = D(0xa5a5a5a5a5a5a5a5ull);
    const int n = int(src.size());
    const int lengths[] = {1, 3, 7, 17, n};
    for (int len : lengths) {
        for (int off : {0, 5}) {
            if (off + len > n)
                continue;
            std::vector<D> buf(size_t(len) + 2 * kGuard, guard);
            std::copy(dst.begin() + off, dst.begin() + off + len, buf.begin() + kGuard);
            span(&ctx, buf.data() + kGuard, src.data() + off, len);
            for (int g = 0; g < kGuard; ++g) {
                ASSERT_EQ(buf[g], guard) << what << ": wrote before the run";
                ASSERT_EQ(buf[kGuard + len + g], guard) << what << ": wrote after the run";
            }
            for (int i = 0; i < len; ++i)
                ASSERT_EQ(buf[kGuard + i], ref(dst[off + i], src[off + i]))
                    << what << ": dst " << Hex(dst[off + i]) << " src " << Hex(src[off + i]);
        }
    }
}

template <class Ctx, class D>
void ExpectNothingForEmptyCounts(const Ctx& ctx, void (*span)(const Ctx*, D*, const uint64_t*, int),
                                 const std::string& what)
{
    const uint64_t src[3] = {~0ull, Px(32768, 1, 2, 3), 0};
    for (int count : {0, -1, -9, INT_MIN}) {
        D dst[3] = {D(0x1111111111111111ull), D(0x6060606060606060ull), 0};
        span(&ctx, dst + 1, src + 1, count);
        ASSERT_EQ(dst[0], D(0x1111111111111111ull)) << what;
        ASSERT_EQ(dst[1], D(0x6060606060606060ull)) << what;
        ASSERT_EQ(dst[2], D(0)) << what;
    }
}

TBlendContext64 Context64(int op, uint16_t opacity = 65535)
{
    TBlendContext64 c;
    c.op = op;
    c.opacity = opacity;
    return c;
}

TBlendContext32 Context32(int op, uint8_t opacity = 255)
{
    TBlendContext32 c = InitBlendParams32(op);
    c.opacity = opacity;
    return c;
}

TBlendContext16 Context16(int op, uint16_t opacity = 65535)
{
    TBlendContext16 c;
    c.op = op;
    c.opacity = opacity;
    return c;
}

uint64_t Over64Gamma(uint64_t d, uint64_t s, uint64_t o)
{
    const TGammaTables& g = GetGammaTables();
    const uint64_t sa = A64(s), da = A64(d);
    const uint64_t w = R16(o * sa);
    const uint64_t a = R16(65535 * da + sa * o - w * da);
    if (a == 0)
        return d;
    const uint64_t wd = R16((65535 - w) * da);
    uint64_t r = a << 48;
    for (int i = 0; i < 3; ++i) {
        const uint64_t dc = Chan64(d, i), sc = Chan64(s, i);
        r |= (dc == sc ? dc : g.encode16[(g.decode16[sc] * w + g.decode16[dc] * wd) / a]) << (16 * i);
    }
    return r;
}

uint64_t Locked64Gamma(uint64_t d, uint64_t s, uint64_t o)
{
    const TGammaTables& g = GetGammaTables();
    const uint64_t w = R16(o * A64(s));
    uint64_t r = d & ~kRgb64;
    for (int i = 0; i < 3; ++i)
        r |= g.encode16[R16(g.decode16[Chan64(d, i)] * (65535 - w) + g.decode16[Chan64(s, i)] * w)] << (16 * i);
    return r;
}

uint32_t OpaqueLerp32(uint32_t d, uint32_t s, uint32_t w, bool gamma)
{
    const TGammaTables& g = GetGammaTables();
    uint32_t r = d & 0xff000000u;
    for (int i = 0; i < 3; ++i) {
        const uint32_t dc = Chan(d, i), sc = Chan(s, i);
        const uint32_t v =
            gamma ? g.encode8[R8(g.decode8[dc] * (255 - w) + g.decode8[sc] * w)] : R8(dc * (255 - w) + sc * w);
        r |= v << (8 * i);
    }
    return r;
}

#define LOCKED_64(I) &ModeSpanLocked64To64<I>,
#define PAIR_64(I) &ModeSpanKernelPair64To64<I>,
#define LOCKED_32(I) &ModeSpanLocked64To32<I>,
#define PAIR_32(I) &ModeSpanKernelPair64To32<I>,
const TSpanFunc64To64 kLockedShapes64[] = {nullptr, INKTHISTLE_MODE_ROWS_1_21(LOCKED_64)};
const TSpanFunc64To64 kPairShapes64[] = {nullptr, INKTHISTLE_MODE_ROWS_1_21(PAIR_64)};
const TSpanFunc64To32 kLockedShapes32[] = {nullptr, INKTHISTLE_MODE_ROWS_1_21(LOCKED_32)};
const TSpanFunc64To32 kPairShapes32[] = {nullptr, INKTHISTLE_MODE_ROWS_1_22(PAIR_32)};
#undef LOCKED_64
#undef PAIR_64
#undef LOCKED_32
#undef PAIR_32

std::vector<int> OpsToProbe()
{
    std::vector<int> ops = {INT_MIN, -100, -1, 69, 70, 100, 255, INT_MAX};
    for (int op = 0; op < 69; ++op)
        ops.push_back(op);
    return ops;
}

}  // namespace

TEST(Span64Getters, EveryOp)
{
    for (int op : OpsToProbe()) {
        const TBlendContext64 c64 = Context64(op);
        TSpanFunc64To64 e64 = Span64To64Copy;
        if (op >= 5 && op <= 25)
            e64 = kLockedShapes64[op - 4];
        if (op >= 28 && op <= 48)
            e64 = kPairShapes64[op - 27];
        switch (op) {
        case 2: e64 = Span64To64Or; break;
        case 4: e64 = Span64To64NormalLocked; break;
        case 27: e64 = Span64To64Normal; break;
        case 26: case 49: e64 = Span64To64NoOp; break;
        case 50: e64 = Span64To64Erase; break;
        case 51: e64 = Span64To64EraseOutside; break;
        case 52: e64 = Span64To64EraseProportional; break;
        case 53: e64 = Span64To64EraseOutsideProportional; break;
        case 54: e64 = Span64To64NormalLerpAlpha; break;
        default: break;
        }
        EXPECT_EQ(GetSpanFunc64To64(&c64), e64) << "op " << op;

        const TBlendContext32 c32 = Context32(op);
        TSpanFunc64To32 e32 = Span64To32Narrow;
        if (op >= 5 && op <= 25)
            e32 = kLockedShapes32[op - 4];
        if (op >= 28 && op <= 49)
            e32 = kPairShapes32[op - 27];
        switch (op) {
        case 4: e32 = Span64To32NormalLocked; break;
        case 27: e32 = Span64To32Normal; break;
        case 26: e32 = Span64To32NoOp; break;
        case 50: e32 = Span64To32Erase; break;
        case 51: e32 = Span64To32EraseOutside; break;
        case 52: e32 = Span64To32EraseProportional; break;
        case 53: e32 = Span64To32EraseOutsideProportional; break;
        default: break;
        }
        EXPECT_EQ(GetSpanFunc64To32(&c32), e32) << "op " << op;

        const TBlendContext16 c16 = Context16(op);
        EXPECT_EQ(GetSpanFunc64To16(&c16), op == 27 ? Span64To16InkBlend : Span64To16Ink) << "op " << op;
    }
}

TEST(Span64Contract, EmptyCountsTouchNothing)
{
    for (int op = -1; op <= 69; ++op) {
        const TBlendContext64 c64 = Context64(op);
        ExpectNothingForEmptyCounts(c64, GetSpanFunc64To64(&c64), "64 op " + std::to_string(op));
        const TBlendContext32 c32 = Context32(op);
        ExpectNothingForEmptyCounts(c32, GetSpanFunc64To32(&c32), "32 op " + std::to_string(op));
        const TBlendContext16 c16 = Context16(op);
        ExpectNothingForEmptyCounts(c16, GetSpanFunc64To16(&c16), "16 op " + std::to_string(op));
    }
}

TEST(Span64Wrappers, ApplyAndSpanPixel)
{
    const TBlendContext64 ctx = Context64(0);
    const uint64_t src[2] = {Px(1, 2, 3, 4), Px(5, 6, 7, 8)};
    uint64_t dst[3] = {9, 9, 9};
    ApplySpan64To64(&ctx, src, 1, dst, 1, 1);
    EXPECT_EQ(dst[0], 9u);
    EXPECT_EQ(dst[1], src[1]);
    EXPECT_EQ(dst[2], 9u);
    ApplySpan64To64(&ctx, nullptr, 0, dst, 0, 3);
    ApplySpan64To64(&ctx, src, 0, nullptr, 0, 3);
    EXPECT_EQ(dst[0], 9u);

    EXPECT_EQ(SpanPixel64To64(&ctx, Px(1, 1, 1, 1), src[0]), src[0]);
    const TBlendContext32 c32 = Context32(0);
    EXPECT_EQ(SpanPixel64To32(&c32, 0x12345678, Px(65535, 65535, 32896, 255)), 0xffff8000u);
    const TBlendContext32 n32 = Context32(27, 254);
    EXPECT_EQ(SpanPixel64To32(&n32, 0, Px(65535, 65535, 32896, 255)), 0xfdff8000u);  // (254 x 65535) >> 16
}

// ---- Onto 64-bit rows ----

TEST(Span64To64, NormalAndLockedNormal)
{
    const TPairs<uint64_t> p = AllPairs(kDests64);
    for (uint16_t o : kOpacities16) {
        for (bool gamma : {false, true}) {
            TBlendContext64 ctx = Context64(27, o);
            ctx.gamma = gamma;
            const std::string what = " o " + std::to_string(o) + (gamma ? " gamma" : "");
            ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
                ctx, GetSpanFunc64To64(&ctx), p.src, p.dst,
                [&](uint64_t d, uint64_t s) {
                    const uint64_t sa = A64(s), da = A64(d);
                    if (sa == 0)
                        return d;
                    if (da == 0)
                        return o == 65535 ? s : Alpha64(s, R16(sa * o));
                    if (sa == 65535 && o == 65535)
                        return s;
                    if (gamma)
                        return da == 65535 ? Locked64Gamma(d, s, o) : Over64Gamma(d, s, o);
                    (da == 65535 ? BlendPixelAlphaLocked64 : BlendPixelOver64)(&d, &s, o);
                    return d;
                },
                "normal" + what);
            ctx.op = 4;
            ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
                ctx, GetSpanFunc64To64(&ctx), p.src, p.dst,
                [&](uint64_t d, uint64_t s) {
                    if (A64(s) == 0 || A64(d) == 0)
                        return d;
                    if (A64(s) == 65535 && o == 65535)
                        return (d & ~kRgb64) | (s & kRgb64);
                    if (gamma)
                        return Locked64Gamma(d, s, o);
                    BlendPixelAlphaLocked64(&d, &s, o);
                    return d;
                },
                "locked" + what);
        }
    }
}

TEST(Span64To64, ModeShapesUseTheirKernels)
{
    const TPairs<uint64_t> p = AllPairs(kDests64);
    for (uint16_t o : {uint16_t(0), uint16_t(30000), uint16_t(65535)}) {
        for (int op = 5; op <= 49; ++op) {
            if (op == 27)
                continue;
            const TModeKernels& k = kModeKernels[ModeOpIndex(op)];
            const bool inverse = op == 26 || op == 49, locked = op <= 26;
            const TBlendContext64 ctx = Context64(op, o);
            ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
                ctx, GetSpanFunc64To64(&ctx), p.src, p.dst,
                [&](uint64_t d, uint64_t s) {
                    if (inverse)
                        return d;
                    if (locked) {
                        if (s != 0)
                            k.opaque64(&d, &s, o);
                    } else if (A64(s) != 0) {
                        if (A64(d) == 0)
                            d = o == 65535 ? s : Alpha64(s, R16(A64(s) * o));
                        else
                            (A64(d) == 65535 ? k.opaque64 : k.translucent64)(&d, &s, o);
                    }
                    return d;
                },
                "op " + std::to_string(op) + " o " + std::to_string(o));
        }
    }
}

TEST(Span64To64, CopyOrAndLerpAlpha)
{
    const TPairs<uint64_t> p = AllPairs(kDests64);
    const TBlendContext64 copy = Context64(0);
    ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
        copy, GetSpanFunc64To64(&copy), p.src, p.dst, [](uint64_t, uint64_t s) { return s; }, "copy");
    const TBlendContext64 bitOr = Context64(2);
    ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
        bitOr, GetSpanFunc64To64(&bitOr), p.src, p.dst, [](uint64_t d, uint64_t s) { return d | s; }, "or");
    for (uint16_t o : kOpacities16) {
        const TBlendContext64 ctx = Context64(54, o);
        ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
            ctx, GetSpanFunc64To64(&ctx), p.src, p.dst,
            [&](uint64_t d, uint64_t s) {
                BlendPixelOverLerpAlpha64(&d, &s, o);
                return d;
            },
            "lerp alpha o " + std::to_string(o));
    }
    // A transparent source at full opacity takes the alpha away and keeps the colour; opacity 0 keeps all.
    const uint64_t d0 = Px(65535, 100, 200, 300), clear = Px(0, 9, 9, 9);
    uint64_t d = d0;
    Span64To64NormalLerpAlpha(&copy, &d, &clear, 1);
    EXPECT_EQ(d, Px(0, 100, 200, 300));
    const TBlendContext64 none = Context64(54, 0);
    d = d0;
    Span64To64NormalLerpAlpha(&none, &d, &clear, 1);
    EXPECT_EQ(d, d0);
}

// Every erase onto 64-bit rows lowers the 16-bit alpha; none of them copies the eraser's pixels in.
TEST(Span64To64, EraseOnSixteenBitAlpha)
{
    const TPairs<uint64_t> p = AllPairs(kDests64);
    for (uint16_t o : kOpacities16) {
        for (int op : {50, 51, 52, 53}) {
            const bool outside = op == 51 || op == 53, proportional = op >= 52;
            const TBlendContext64 ctx = Context64(op, o);
            ExpectRuns<TBlendContext64, uint64_t, uint64_t>(
                ctx, GetSpanFunc64To64(&ctx), p.src, p.dst,
                [&](uint64_t d, uint64_t s) {
                    const uint64_t sa = A64(s), da = A64(d);
                    if (outside ? sa == 65535 : sa == 0)
                        return d;
                    uint64_t b = outside ? 65535 - sa : sa;
                    if (o != 65535)
                        b = R16(o * b);
                    uint64_t a = 0;
                    if (b != 65535)
                        a = proportional ? da - R16(b * da) : (da > b ? da - b : 0);
                    return Alpha64(d, a);
                },
                "erase op " + std::to_string(op) + " o " + std::to_string(o));
        }
    }
    const uint64_t d0 = Px(65535, 40000, 30000, 20000);
    struct Case {
        int op;
        uint64_t src;
        uint64_t expected;
    } cases[] = {
        {50, Px(65535, 1, 2, 3), Px(0, 40000, 30000, 20000)},
        {50, Px(1000, 1, 2, 3), Px(64535, 40000, 30000, 20000)},
        {51, Px(0, 1, 2, 3), Px(0, 40000, 30000, 20000)},
        {51, Px(65535, 1, 2, 3), d0},
        {52, Px(65535, 1, 2, 3), Px(0, 40000, 30000, 20000)},
        {52, Px(32768, 1, 2, 3), Px(32767, 40000, 30000, 20000)},
        {53, Px(65535, 1, 2, 3), d0},
        {53, Px(32768, 1, 2, 3), Px(32768, 40000, 30000, 20000)},
    };
    for (const Case& c : cases) {
        const TBlendContext64 ctx = Context64(c.op);
        uint64_t d = d0;
        GetSpanFunc64To64(&ctx)(&ctx, &d, &c.src, 1);
        EXPECT_EQ(d, c.expected) << "op " << c.op << " src " << Hex(c.src);
    }
}

// ---- Onto 32-bit rows ----

TEST(Span64To32, NarrowingAndNormal)
{
    const TPairs<uint32_t> p = AllPairs(kDests32);
    const TBlendContext32 narrow = Context32(0);
    ExpectRuns<TBlendContext32, uint32_t, uint64_t>(
        narrow, GetSpanFunc64To32(&narrow), p.src, p.dst, [](uint32_t, uint64_t s) { return Hi(s); }, "narrow");
    uint32_t d = 0;
    const uint64_t s = Px(0, 65535, 32896, 255);
    Span64To32Narrow(&narrow, &d, &s, 1);
    EXPECT_EQ(d, 0x00ff8000u);  // 65535, 32896, 255, 0 -> 255, 128, 0, 0

    for (uint8_t o : kOpacities8) {
        for (bool gamma : {false, true}) {
            TBlendContext32 ctx = Context32(27, o);
            ctx.gamma = gamma;
            const std::string what = " o " + std::to_string(o) + (gamma ? " gamma" : "");
            ExpectRuns<TBlendContext32, uint32_t, uint64_t>(
                ctx, GetSpanFunc64To32(&ctx), p.src, p.dst,
                [&](uint32_t d, uint64_t s64) {
                    const uint64_t sa = A64(s64);
                    const uint32_t s = Hi(s64), da = A32(d);
                    if (sa == 0)
                        return d;
                    if (da == 0)
                        return Alpha32(s, o == 255 ? uint32_t(sa >> 8) : uint32_t((o * sa) >> 16));
                    if (sa == 65535 && o == 255)
                        return s;
                    if (da == 255)
                        return OpaqueLerp32(d, s, R8(A32(s) * o), gamma);
                    if (gamma)
                        BlendPixelOver32Gamma(&d, &s, o, GetGammaTables().decode8, GetGammaTables().encode8);
                    else
                        BlendPixelOver32(&d, &s, o);
                    return d;
                },
                "normal" + what);
            ctx.op = 4;
            ExpectRuns<TBlendContext32, uint32_t, uint64_t>(
                ctx, GetSpanFunc64To32(&ctx), p.src, p.dst,
                [&](uint32_t d, uint64_t s64) {
                    const uint32_t s = Hi(s64);
                    if (A64(s64) == 0)
                        return d;
                    if (A64(s64) == 65535 && o == 255)
                        return (d & 0xff000000u) | (s & 0x00ffffffu);
                    return OpaqueLerp32(d, s, R8(A32(s) * o), gamma);
                },
                "locked" + what);
        }
    }
    // Op 4 recolours a pixel of alpha 0 (a 32-bit source would skip it).
    const TBlendContext32 locked = Context32(4);
    d = 0x00102030;
    const uint64_t red = Px(65535, 65535, 0, 0);
    GetSpanFunc64To32(&locked)(&locked, &d, &red, 1);
    EXPECT_EQ(d, 0x00ff0000u);
}

TEST(Span64To32, ModeShapesAndErase)
{
    const TPairs<uint32_t> p = AllPairs(kDests32);
    for (uint8_t o : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
        for (int op = 5; op <= 49; ++op) {
            if (op == 27)
                continue;
            const TModeKernels& k = kModeKernels[ModeOpIndex(op)];
            const TBlendContext32 ctx = Context32(op, o);
            ExpectRuns<TBlendContext32, uint32_t, uint64_t>(
                ctx, GetSpanFunc64To32(&ctx), p.src, p.dst,
                [&](uint32_t d, uint64_t s64) {
                    const uint32_t s = Hi(s64);
                    if (op == 26)
                        return d;
                    if (op < 26) {
                        k.opaque32(&d, &s, o);
                    } else if (A64(s64) != 0) {
                        if (A32(d) == 0)
                            d = Alpha32(s, o == 255 ? A32(s) : uint32_t((o * A64(s64)) >> 16));
                        else
                            (A32(d) == 255 ? k.opaque32 : k.translucent32)(&d, &s, o);
                    }
                    return d;
                },
                "op " + std::to_string(op) + " o " + std::to_string(o));
        }
        for (int op : {50, 51, 52, 53}) {
            const bool outside = op == 51 || op == 53, proportional = op >= 52;
            const TBlendContext32 ctx = Context32(op, o);
            ExpectRuns<TBlendContext32, uint32_t, uint64_t>(
                ctx, GetSpanFunc64To32(&ctx), p.src, p.dst,
                [&](uint32_t d, uint64_t s) {
                    const uint32_t a = uint32_t(A64(s) >> 8), da = A32(d);
                    if (outside ? a == 255 : a == 0)
                        return d;
                    uint32_t b = outside ? 255 - a : a;
                    if (o != 255)
                        b = R8(o * b);
                    uint32_t na = 0;
                    if (b != 255)
                        na = proportional ? da - R8(b * da) : (da > b ? da - b : 0);
                    return Alpha32(d, na);
                },
                "erase op " + std::to_string(op) + " o " + std::to_string(o));
        }
    }
    // Op 5 over a row of zeros changes nothing (the kernel's weight is 0).
    const TBlendContext32 add = Context32(5);
    uint32_t row[3] = {0xff102030, 0x80405060, 0x00000000};
    const uint64_t zeros[3] = {};
    GetSpanFunc64To32(&add)(&add, row, zeros, 3);
    EXPECT_EQ(row[0], 0xff102030u);
    EXPECT_EQ(row[1], 0x80405060u);
    EXPECT_EQ(row[2], 0u);
}

// ---- Onto 16-bit rows ----

TEST(Span64To16, InkAmounts)
{
    std::vector<uint16_t> dst;
    for (size_t i = 0; i < kSources.size(); ++i)
        dst.push_back(uint16_t(i * 5003 + 17));
    auto ink = [](uint64_t s) { return uint64_t(65535 - koru::GetLuma64(&s)); };
    const TBlendContext16 plain = Context16(0, 1234);  // opacity not used
    ExpectRuns<TBlendContext16, uint16_t, uint64_t>(
        plain, GetSpanFunc64To16(&plain), kSources, dst,
        [&](uint16_t, uint64_t s) { return uint16_t(A64(s) == 65535 ? ink(s) : R16(A64(s) * ink(s))); }, "ink");
    for (uint16_t o : kOpacities16) {
        const TBlendContext16 ctx = Context16(27, o);
        ExpectRuns<TBlendContext16, uint16_t, uint64_t>(
            ctx, GetSpanFunc64To16(&ctx), kSources, dst,
            [&](uint16_t d, uint64_t s) {
                const uint64_t w = A64(s) == 65535 ? o : R16(o * A64(s));
                return uint16_t(R16(w * ink(s) + (65535 - w) * d));
            },
            "ink blend o " + std::to_string(o));
    }
    const TBlendContext16 ctx = Context16(27);
    uint16_t v = 1000;
    const uint64_t black = Px(65535, 0, 0, 0), white = Px(65535, 65535, 65535, 65535);
    Span64To16InkBlend(&ctx, &v, &black, 1);
    EXPECT_EQ(v, 65535);
    Span64To16InkBlend(&ctx, &v, &white, 1);
    EXPECT_EQ(v, 0);
}

// ---- Gamma kernels ----

TEST(GammaKernels64, MixInDecodedSpace)
{
    const TGammaTables& g = GetGammaTables();
    const TPairs<uint64_t> p = AllPairs(kDests64);
    for (uint16_t o : kOpacities16) {
        for (size_t i = 0; i < p.src.size(); ++i) {
            uint64_t d = p.dst[i];
            BlendPixelAlphaLocked64Gamma(&d, &p.src[i], o, g.decode16, g.encode16);
            EXPECT_EQ(d, Locked64Gamma(p.dst[i], p.src[i], o));
            d = p.dst[i];
            BlendPixelOver64Gamma(&d, &p.src[i], o, g.decode16, g.encode16);
            EXPECT_EQ(d, Over64Gamma(p.dst[i], p.src[i], o));
        }
    }
    // Over an empty pixel with a zero-weight source nothing changes.
    uint64_t d = Px(0, 1, 2, 3);
    const uint64_t s = Px(0, 7, 8, 9);
    BlendPixelOver64Gamma(&d, &s, 65535, g.decode16, g.encode16);
    EXPECT_EQ(d, Px(0, 1, 2, 3));
}
