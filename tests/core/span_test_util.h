#pragma once
// Shared helpers of the span and kernel tests: pixel getters and references written from the per-pixel
// rules (not from the code under test), guarded-run harnesses, getter-table checks and kernel cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/blend/channel_math.h"
#include "core/blend/gamma.h"
#include "core/blend/kernel_table.h"
#include "core/image/image.h"
#include "core/span/falloff.h"
#include "core/span/span_func.h"

namespace span_test {

// ---- Pixels ----

constexpr uint32_t kRgb32 = 0x00ffffffu;
constexpr uint64_t kRgb64 = 0x0000ffffffffffffull;

inline uint32_t A32(uint32_t p) { return p >> 24; }
inline uint64_t A64(uint64_t p) { return p >> 48; }
inline uint32_t WithA32(uint32_t p, uint32_t a) { return (p & kRgb32) | (a << 24); }
inline uint64_t WithA64(uint64_t p, uint64_t a) { return (p & kRgb64) | (a << 48); }
inline uint32_t Ch32(uint32_t p, int i) { return (p >> (8 * i)) & 0xffu; }
inline uint64_t Ch64(uint64_t p, int i) { return (p >> (16 * i)) & 0xffffu; }
inline uint64_t Px64(uint64_t a, uint64_t r, uint64_t g, uint64_t b) { return a << 48 | r << 32 | g << 16 | b; }

template <class T>
std::string Hex(T v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
    return buf;
}

// A context of the layout of D with the op and opacity, the rest default.
template <class D>
TBlendContext<D> MakeContext(int op, typename TBlendContext<D>::Opacity opacity = TBlendContext<D>::kFullOpacity)
{
    TBlendContext<D> c;
    c.op = op;
    c.opacity = opacity;
    return c;
}

// Every source with every destination, side by side.
template <class S, class D>
struct TPairs {
    std::vector<S> src;
    std::vector<D> dst;
};
template <class S, class D>
TPairs<S, D> AllPairs(const std::vector<S>& sources, const std::vector<D>& dests)
{
    TPairs<S, D> p;
    for (S s : sources)
        for (D d : dests) {
            p.src.push_back(s);
            p.dst.push_back(d);
        }
    return p;
}

// ---- Per-pixel references ----

// R8(s w + d (255 - w)) per colour channel, through the gamma tables with gamma; alpha of d.
inline uint32_t RefMix32(uint32_t d, uint32_t s, uint32_t w, bool gamma)
{
    const TGammaTables& g = GetGammaTables();
    uint32_t r = d & 0xff000000u;
    for (int i = 0; i < 3; ++i) {
        const uint32_t dc = Ch32(d, i), sc = Ch32(s, i);
        const uint32_t v =
            gamma ? g.encode8[R8(g.decode8[dc] * (255 - w) + g.decode8[sc] * w)] : R8(dc * (255 - w) + sc * w);
        r |= v << (8 * i);
    }
    return r;
}

// R16(s w + d (65535 - w)) per colour channel, through the gamma tables with gamma; alpha of d.
inline uint64_t RefMix64(uint64_t d, uint64_t s, uint64_t w, bool gamma)
{
    const TGammaTables& g = GetGammaTables();
    uint64_t r = d & ~kRgb64;
    for (int i = 0; i < 3; ++i) {
        const uint64_t dc = Ch64(d, i), sc = Ch64(s, i);
        const uint64_t v = gamma ? g.encode16[R16(g.decode16[dc] * (65535 - w) + g.decode16[sc] * w)]
                                 : R16(dc * (65535 - w) + sc * w);
        r |= v << (16 * i);
    }
    return r;
}

// Gamma source-over: e = sa x o, N = 255 da + e - R8(e) da, W = (255 - R8(e)) da; d itself when N = 0.
inline uint32_t RefOverGamma32(uint32_t d, uint32_t s, uint32_t o)
{
    const TGammaTables& g = GetGammaTables();
    const uint32_t sa = A32(s), da = A32(d);
    const uint32_t e = sa * o, w = R8(e);
    const uint32_t n = e + 255 * da - w * da, wd = (255 - w) * da;
    if (n == 0)
        return d;
    uint32_t r = R8(n) << 24;
    for (int i = 0; i < 3; ++i) {
        const uint32_t dc = Ch32(d, i), sc = Ch32(s, i);
        r |= (dc == sc ? dc : uint32_t(g.encode8[(g.decode8[dc] * wd + g.decode8[sc] * e) / n])) << (8 * i);
    }
    return r;
}

// The 16-bit-channel form: w = R16(o sa), A = R16(65535 da + sa o - w da), W = R16((65535 - w) da).
inline uint64_t RefOverGamma64(uint64_t d, uint64_t s, uint64_t o)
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
        const uint64_t dc = Ch64(d, i), sc = Ch64(s, i);
        r |= (dc == sc ? dc : g.encode16[(g.decode16[sc] * w + g.decode16[dc] * wd) / a]) << (16 * i);
    }
    return r;
}

// A kernel on one pixel.
template <class P, class O>
P RefKernel(void (*kernel)(P*, const P*, O), P d, P s, O o)
{
    kernel(&d, &s, o);
    return d;
}

// A mode row's kernels by the destination alpha: empty pixels become onEmpty, opaque ones take the opaque
// kernel, the others the translucent one.
inline uint32_t RefKernelPair32(const TModeKernels& k, uint32_t d, uint32_t s, uint8_t o, uint32_t onEmpty)
{
    if (A32(d) == 0)
        return onEmpty;
    return RefKernel(A32(d) == 255 ? k.opaque32 : k.translucent32, d, s, o);
}

inline uint64_t RefKernelPair64(const TModeKernels& k, uint64_t d, uint64_t s, uint16_t o, uint64_t onEmpty)
{
    if (A64(d) == 0)
        return onEmpty;
    return RefKernel(A64(d) == 65535 ? k.opaque64 : k.translucent64, d, s, o);
}

// ---- Runs from colour rows ----

// Runs span over slices of the rows (lengths 1, 3, 7, 17 and the whole row, at two offsets) inside guard
// pixels and compares every pixel with ref(dst, src, index in the run); reports the first mismatch.
template <class Ctx, class D, class S>
void ExpectRuns(const Ctx& ctx, void (*span)(const Ctx*, D*, const S*, int), const std::vector<S>& src,
                const std::vector<D>& dst, const std::function<D(D, S, int)>& ref, const std::string& what)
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
            for (int i = 0; i < len; ++i) {
                const D expected = ref(dst[off + i], src[off + i], i);
                ASSERT_EQ(buf[kGuard + i], expected)
                    << what << ": dst " << Hex(dst[off + i]) << " src " << Hex(src[off + i]) << " at " << i
                    << " of " << len;
            }
        }
    }
}

// A span given a count of 0 or less touches nothing.
template <class Ctx, class D, class S>
void ExpectNothingForEmptyCounts(const Ctx& ctx, void (*span)(const Ctx*, D*, const S*, int), const std::string& what)
{
    const S src[4] = {S(0xffffffffffffffffull), S(0x8040c0ff80408020ull), 0, S(0x1234)};
    for (int count : {0, -1, -7, -9, INT_MIN}) {
        D dst[4] = {D(0x1111111111111111ull), D(0x6060606060606060ull), D(0xffffffffffffffffull), 0};
        const D before[4] = {dst[0], dst[1], dst[2], dst[3]};
        span(&ctx, dst + 1, src + 1, count);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(dst[i], before[i]) << what << " count " << count;
    }
}

// ---- Runs from 8-bit coverage rows ----

// Coverage values cycle with period 17 and destinations with period 7, so a 64-pixel run meets most
// pairs; 0 and 255 are frequent since both have fast paths.
constexpr uint8_t kCoverageCycle[17] = {0, 255, 1, 128, 254, 64, 200, 127, 255, 0, 33, 250, 255, 2, 180, 99, 255};
constexpr int kCoverageLengths[] = {1, 3, 7, 17, 64};

// Destination pixel i of the coverage runs, of every alpha class.
template <typename D>
D CoverageDst(int i)
{
    if constexpr (sizeof(D) == 1) {
        static const uint8_t v[7] = {0, 255, 128, 1, 254, 200, 77};
        return v[i % 7];
    } else if constexpr (sizeof(D) == 2) {
        static const uint16_t v[7] = {0, 0xffff, 0x8000, 1, 0xfffe, 40000, 777};
        return v[i % 7];
    } else if constexpr (sizeof(D) == 4) {
        static const uint32_t alphas[7] = {0, 255, 128, 1, 254, 255, 77};
        const uint32_t rgb = (uint32_t(i) * 0x3b5f1du + 0x102030u) & 0xffffffu;
        return rgb | (alphas[i % 7] << 24);
    } else {
        static const uint64_t alphas[7] = {0, 0xffff, 0x8000, 1, 0xfffe, 0xffff, 0x1234};
        const uint64_t rgb = (uint64_t(i) * 0x3b5f1d2c4e6bull + 0x100020003000ull) & kRgb64;
        return rgb | (alphas[i % 7] << 48);
    }
}

template <typename D>
using TCoverageRef = std::function<D(const TBlendContext<D>& ctx, int i, D dst, uint32_t c)>;

// Runs span on every length with guard pixels around the run and compares each pixel with ref; counts
// 0 and -1 must leave the row as it is. The context's position is (5, 3).
template <typename D>
void ExpectCoverageRows(TBlendContext<D> ctx, TRowSpanFunc<D, uint8_t> span, const TCoverageRef<D>& ref,
                        const char* what)
{
    const D guard = D(0xA5A5A5A5A5A5A5A5ull);
    ctx.curX = 5;
    ctx.curY = 3;
    for (int n : kCoverageLengths) {
        std::vector<D> row(size_t(n) + 2, guard);
        std::vector<uint8_t> src(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            row[size_t(i) + 1] = CoverageDst<D>(i);
            src[size_t(i)] = kCoverageCycle[i % 17];
        }
        span(&ctx, row.data() + 1, src.data(), n);
        EXPECT_EQ(row[0], guard) << what;
        EXPECT_EQ(row[size_t(n) + 1], guard) << what;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(row[size_t(i) + 1], ref(ctx, i, CoverageDst<D>(i), src[size_t(i)]))
                << what << ": n " << n << " pixel " << i << " dst 0x" << std::hex << uint64_t(CoverageDst<D>(i))
                << " coverage " << std::dec << int(src[size_t(i)]) << " opacity " << int(ctx.opacity);
        const std::vector<D> before = row;
        span(&ctx, row.data() + 1, src.data(), 0);
        span(&ctx, row.data() + 1, src.data(), -1);
        EXPECT_EQ(row, before) << what;
    }
}

// A 5 x 3 texture of distinct texels.
inline koru::CImage8 MakeTexture()
{
    koru::CImage8 tex(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            *tex.PixelAddress(x, y) = uint8_t(40 + 50 * x + 7 * y);
    return tex;
}

// A falloff around (12, 3): weights fall with the squared distance, bound 40.
struct TFalloffFixture {
    uint64_t table[160];
    TFalloff falloff;
    TFalloffFixture()
    {
        for (int i = 0; i < 160; ++i)
            table[i] = uint64_t(255 - i * 255 / 160);
        falloff.centreX = 12;
        falloff.centreY = 3;
        falloff.divisor = 1;
        falloff.bound = 40;
        falloff.table = table;
    }
};

// ---- Getters ----

template <typename F>
struct TGetterCase {
    int op;
    F span;
};

// The getter gives every listed op its span, and every probed op its listed span or else the fallback.
template <typename Ctx, typename F, typename List>
void ExpectGetter(F (*getter)(const Ctx*), const List& listed, F fallback, const std::vector<int>& probes,
                  const std::string& what)
{
    auto expected = [&](int op) {
        for (const TGetterCase<F>& c : listed)
            if (c.op == op)
                return c.span;
        return fallback;
    };
    for (const TGetterCase<F>& c : listed) {
        Ctx ctx;
        ctx.op = c.op;
        EXPECT_EQ(getter(&ctx), c.span) << what << " op " << c.op;
    }
    for (int op : probes) {
        Ctx ctx;
        ctx.op = op;
        EXPECT_EQ(getter(&ctx), expected(op)) << what << " op " << op;
    }
}

// Every op code and a few beyond the range on both sides.
inline std::vector<int> ProbeOps()
{
    std::vector<int> ops = {INT_MIN, -100, -1, 69, 70, 100, 255, 256, INT_MAX};
    for (int op = 0; op < 69; ++op)
        ops.push_back(op);
    return ops;
}

// Ops from first to last.
inline std::vector<int> OpRange(int first, int last)
{
    std::vector<int> ops;
    for (int op = first; op <= last; ++op)
        ops.push_back(op);
    return ops;
}

// ---- Kernel cases ----

enum EForm { kOpaque, kTranslucent };

template <class P, class O>
struct TKernelCase {
    int op;
    EForm form;
    P dst, src;
    O opacity;
    P expected;
};
using TKernelCase32 = TKernelCase<uint32_t, uint8_t>;
using TKernelCase64 = TKernelCase<uint64_t, uint16_t>;

// The kernel of a mode code's form on one pixel.
inline uint32_t RunKernel(int op, EForm form, uint32_t dst, uint32_t src, uint8_t o)
{
    const TModeKernels* k = GetModeKernels(op);
    return RefKernel(form == kOpaque ? k->opaque32 : k->translucent32, dst, src, o);
}

inline uint64_t RunKernel(int op, EForm form, uint64_t dst, uint64_t src, uint16_t o)
{
    const TModeKernels* k = GetModeKernels(op);
    return RefKernel(form == kOpaque ? k->opaque64 : k->translucent64, dst, src, o);
}

// Every case's kernel gives its expected pixel.
template <class P, class O, size_t N>
void ExpectKernelCases(const TKernelCase<P, O> (&cases)[N])
{
    for (const TKernelCase<P, O>& c : cases) {
        EXPECT_EQ(RunKernel(c.op, c.form, c.dst, c.src, c.opacity), c.expected)
            << "op " << c.op << (c.form == kOpaque ? " opaque" : " translucent") << std::hex << " dst " << c.dst
            << " src " << c.src << std::dec << " o " << int(c.opacity);
    }
}

}  // namespace span_test
