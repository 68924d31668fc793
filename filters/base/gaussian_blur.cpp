#include "filters/base/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <atomic>
#include <new>
#include <type_traits>

#include <emmintrin.h>

#include "core/blend/channel_math.h"
#include "core/util/memory.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"
#include "filters/base/channel_format.h"
#include "filters/base/tiled_rows.h"

using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

std::vector<int> MakeGaussKernel(double sigma)
{
    std::vector<int> w;
    if (!(sigma > 0.0) || sigma > 100.0)
        return w;
    const int n = int(sigma * 3.0);
    w.resize(size_t(n) + 1);
    for (int i = 0; i <= n; ++i)
        w[size_t(i)] = int(std::exp(-double(i * i) / ((sigma * 2.0) * sigma)) * 64.0);
    return w;
}

namespace {

// ---- Pixel formats ----

using TBlurColour32 = filters::TFormat32;
using TBlurColour64 = filters::TFormat64;
using TBlurPlain8 = filters::TFormat8;
using TBlurPlain16 = filters::TFormat16;

template <class TPx>
inline uint32_t BlurChannel(typename TPx::Value p, int c)
{
    return TPx::Channel(p, c);
}

template <class TPx>
inline typename TPx::Value BlurPack(uint64_t b, uint64_t g, uint64_t r, uint64_t a)
{
    return TPx::Pack(b, g, r, a);
}

template <class T>
std::unique_ptr<T[]> BlurTryAlloc(size_t n)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

// num / den truncated, for 0 <= num <= 255 den and 0 < den < 2^39, from r = 1.0 / den (rounded): the
// product lies within 2^-44 of the quotient (at most 255), the bias of 2^-40 lifts a whole quotient that
// came out just below it, and a quotient that is not whole lies at least 1 / den > 2^-39 below the next
// integer, so the truncation is exact without a correction step. For 16-bit values (quotients up to
// 65535, within 2^-36) the bias is 2^-32 and den stays below 2^31.
constexpr double kBlurQuotientBias = 0x1p-40;
constexpr double kBlurQuotientBias16 = 0x1p-32;

inline int BlurQuotient(int64_t num, double reciprocal)
{
    return int(double(num) * reciprocal + kBlurQuotientBias);
}

template <class TPx>
inline int BlurQuotientOf(int64_t num, double reciprocal)
{
    return int(double(num) * reciprocal + (TPx::kBits == 8 ? kBlurQuotientBias : kBlurQuotientBias16));
}

// num / den truncated for 0 <= num < 2^53 and a quotient up to 65535: the division is rounded once, by
// less than 2^-36, and a quotient that is not whole lies at least 1 / den > 2^-36 below the next integer
// for den < 2^36.
inline uint64_t BlurExactQuotient(int64_t num, int64_t den)
{
    return uint64_t(double(num) / double(den));
}

template <class V>
bool BlurAllZero(const V* p, int n)
{
    V any = 0;
    for (int i = 0; i < n; ++i)
        any |= p[i];
    return any == 0;
}

// ---- Line steps ----
// A line is a buffer of values at positions lo .. hi of one row or column; [a, b) is the range the blur
// reads and writes, inside [lo, hi].

struct TBlurKernel {
    std::vector<int> w;       // w[0..n]
    std::vector<int> cumul;   // cumul[j + n] = sum of the weights of taps -n .. j
    std::vector<int> taps;    // offsets of the taps whose weight is not 0
    int n = 0;
    int total = 0;

    explicit TBlurKernel(double sigma) : w(MakeGaussKernel(sigma))
    {
        n = w.empty() ? 0 : int(w.size()) - 1;
        cumul.resize(size_t(2 * n + 1));
        int sum = 0;
        for (int k = -n; k <= n; ++k) {
            const int wk = w.empty() ? 0 : w[size_t(std::abs(k))];
            sum += wk;
            cumul[size_t(k + n)] = sum;
            if (wk != 0)
                taps.push_back(k);
        }
        total = sum;
    }
    // The weight of the taps of output s that fall inside a line of len positions.
    int WeightAt(int s, int len) const
    {
        const int kmin = std::max(-n, -s);
        const int kmax = std::min(n, len - 1 - s);
        return cumul[size_t(kmax + n)] - (kmin > -n ? cumul[size_t(kmin - 1 + n)] : 0);
    }
};

// Scratch of one task for the kernel line step: planes of alpha and alpha x channel (16-bit; 255 x 255
// fits), zero-padded by n before and n + 8 after the line.
// The 64-bit form keeps planes of 32 bits (65535 x 65535 fits) in wide.
struct TBlurKernelScratch {
    std::unique_ptr<uint16_t[]> planes;
    std::unique_ptr<uint32_t[]> wide;
    int capacity = 0;
    int stride = 0;
    bool failed = false;

    template <class TPlane>
    bool Ensure(int len, int n)
    {
        if (len <= capacity)
            return true;
        stride = len + 2 * n + 8;
        bool ok;
        if constexpr (sizeof(TPlane) == 2) {
            planes = BlurTryAlloc<uint16_t>(size_t(4) * size_t(stride));
            ok = bool(planes);
        } else {
            wide = BlurTryAlloc<uint32_t>(size_t(4) * size_t(stride));
            ok = bool(wide);
        }
        capacity = ok ? len : 0;
        failed |= !ok;
        return ok;
    }
};

// Sums of weight x plane value of 8 outputs from s on, for kPlanes planes. The planes hold v - 32768
// as signed 16-bit values, so two taps go through one _mm_madd_epi16 (a x w1 + b x w2 in 32 bits); the
// caller adds back 32768 x the kernel's weight sum. pairs[i] holds the two weights of taps 2i and 2i + 1
// (the second 0 for an odd tap count). The accumulators stay in registers.
inline void BlurMadd8(const int16_t* p, int t1, int t2, __m128i wt, __m128i& lo, __m128i& hi)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + t1));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + t2));
    lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), wt));
    hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), wt));
}

template <int kPlanes>
inline void BlurKernelSums8(const int16_t* const* plane, const int* pairTaps, const __m128i* pairs, size_t pairCount,
                            int s, int32_t (*out)[8])
{
    __m128i lo0 = _mm_setzero_si128(), hi0 = lo0, lo1 = lo0, hi1 = lo0, lo2 = lo0, hi2 = lo0, lo3 = lo0, hi3 = lo0;
    const int16_t* p0 = plane[0] + s;
    const int16_t* p1 = kPlanes > 1 ? plane[1] + s : nullptr;
    const int16_t* p2 = kPlanes > 1 ? plane[2] + s : nullptr;
    const int16_t* p3 = kPlanes > 1 ? plane[3] + s : nullptr;
    for (size_t i = 0; i < pairCount; ++i) {
        const int t1 = pairTaps[2 * i], t2 = pairTaps[2 * i + 1];
        const __m128i wt = pairs[i];
        BlurMadd8(p0, t1, t2, wt, lo0, hi0);
        if constexpr (kPlanes > 1) {
            BlurMadd8(p1, t1, t2, wt, lo1, hi1);
            BlurMadd8(p2, t1, t2, wt, lo2, hi2);
            BlurMadd8(p3, t1, t2, wt, lo3, hi3);
        }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[0]), lo0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[0] + 4), hi0);
    if constexpr (kPlanes > 1) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[1]), lo1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[1] + 4), hi1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2]), lo2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2] + 4), hi2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[3]), lo3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[3] + 4), hi3);
    }
}

// Eight colour outputs of the kernel step from their sums (alpha, then alpha x B, G, R), all with the
// weight sum whose reciprocal is swReciprocal: the scalar quotients two by two in doubles.
inline void BlurColourQuotients8(const int32_t (*sums)[8], double swReciprocal, uint32_t* out)
{
    const __m128d one = _mm_set1_pd(1.0), bias = _mm_set1_pd(kBlurQuotientBias), swr = _mm_set1_pd(swReciprocal);
    const __m128i zero = _mm_setzero_si128();
    for (int j = 0; j < 8; j += 4) {
        const __m128i sa = _mm_load_si128(reinterpret_cast<const __m128i*>(sums[0] + j));
        const __m128d saLo = _mm_cvtepi32_pd(sa), saHi = _mm_cvtepi32_pd(_mm_shuffle_epi32(sa, 0xEE));
        const __m128d raLo = _mm_div_pd(one, saLo), raHi = _mm_div_pd(one, saHi);
        const auto quotients = [&](__m128i v, __m128d rLo, __m128d rHi) {
            const __m128i lo = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(v), rLo), bias));
            const __m128i hi =
                _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(v, 0xEE)), rHi), bias));
            return _mm_unpacklo_epi64(lo, hi);
        };
        const auto channel = [&](int c) {
            return quotients(_mm_load_si128(reinterpret_cast<const __m128i*>(sums[c] + j)), raLo, raHi);
        };
        __m128i px = _mm_slli_epi32(quotients(sa, swr, swr), 24);
        px = _mm_or_si128(px, channel(1));
        px = _mm_or_si128(px, _mm_slli_epi32(channel(2), 8));
        px = _mm_or_si128(px, _mm_slli_epi32(channel(3), 16));
        px = _mm_andnot_si128(_mm_cmpeq_epi32(sa, zero), px);  // no alpha: 0
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), px);
    }
}

// The kernel step of a line of len positions, outputs s0 .. s1 - 1 into out[0 .. s1 - s0) from the positions
// c0 .. c1 - 1 in in[0 .. c1 - c0), which hold every tap of those outputs inside the line
// (c0 <= max(0, s0 - n), c1 >= min(len, s1 + n)); false, out untouched, when every value read is 0.
template <class TPx>
bool BlurKernelSpan(const typename TPx::Value* in, typename TPx::Value* out, int c0, int c1, int s0, int s1, int len,
                    const TBlurKernel& k, TBlurKernelScratch& scratch)
{
    constexpr size_t kMaxTaps = 64;  // radius 8.99 takes 53; the 32-bit sums hold 64 taps of 64 x 65025
    const int inLen = c1 - c0;
    if (k.taps.size() > kMaxTaps || BlurAllZero(in, inLen) || !scratch.Ensure<uint16_t>(inLen, k.n))
        return false;
    const int n = k.n;
    constexpr int kPlanes = TPx::kColour ? 4 : 1;
    constexpr int16_t kZero = -32768;  // a value of 0
    int16_t* base[4];
    const int16_t* plane[4];  // plane[c][s] is position s less 32768; n zeros before, n + 8 after
    for (int c = 0; c < kPlanes; ++c) {
        base[c] = reinterpret_cast<int16_t*>(scratch.planes.get()) + size_t(c) * size_t(scratch.stride);
        std::fill(base[c], base[c] + n, kZero);
        std::fill(base[c] + n + inLen, base[c] + 2 * n + inLen + 8, kZero);
        plane[c] = base[c] + n;
    }
    const auto biased = [](uint32_t v) { return int16_t(int32_t(v) - 32768); };
    if constexpr (TPx::kColour) {
        int16_t* pa = base[0] + n;
        int16_t* pb = base[1] + n;
        int16_t* pg = base[2] + n;
        int16_t* pr = base[3] + n;
        for (int i = 0; i < inLen; ++i) {
            const uint32_t p = in[i];
            const uint32_t al = p >> 24;
            pa[i] = biased(al);
            pb[i] = biased(al * (p & 0xFF));
            pg[i] = biased(al * ((p >> 8) & 0xFF));
            pr[i] = biased(al * ((p >> 16) & 0xFF));
        }
    } else {
        int16_t* pv = base[0] + n;
        for (int i = 0; i < inLen; ++i)
            pv[i] = biased(in[i]);
    }
    __m128i pairs[kMaxTaps / 2];
    int pairTaps[kMaxTaps];
    const size_t tapCount = k.taps.size();
    const size_t pairCount = (tapCount + 1) / 2;
    for (size_t i = 0; i < pairCount; ++i) {
        const int t1 = k.taps[2 * i];
        const bool lone = 2 * i + 1 == tapCount;
        const int t2 = lone ? t1 : k.taps[2 * i + 1];
        const uint32_t w1 = uint32_t(k.w[size_t(std::abs(t1))]), w2 = lone ? 0u : uint32_t(k.w[size_t(std::abs(t2))]);
        pairTaps[2 * i] = t1;
        pairTaps[2 * i + 1] = t2;
        pairs[i] = _mm_set1_epi32(int32_t(w2 << 16 | w1));
    }
    const __m128i unbias = _mm_set1_epi32(32768 * k.total);
    const double interiorReciprocal = 1.0 / k.total;
    alignas(16) int32_t sums[kPlanes][8];
    for (int q = s0; q < s1; q += 8) {
        BlurKernelSums8<kPlanes>(plane, pairTaps, pairs, pairCount, q - c0, sums);
        for (int c = 0; c < kPlanes; ++c) {
            __m128i* row = reinterpret_cast<__m128i*>(sums[c]);
            _mm_store_si128(row, _mm_add_epi32(_mm_load_si128(row), unbias));
            _mm_store_si128(row + 1, _mm_add_epi32(_mm_load_si128(row + 1), unbias));
        }
        const int count = std::min(8, s1 - q);
        if constexpr (std::is_same_v<TPx, TBlurColour32>) {
            if (count == 8 && q >= n && q + 8 <= len - n) {
                BlurColourQuotients8(sums, interiorReciprocal, out + (q - s0));
                continue;
            }
        }
        for (int j = 0; j < count; ++j) {
            const int s = q + j;
            const bool interior = s >= n && s < len - n;
            const int sw = interior ? k.total : k.WeightAt(s, len);
            const double swReciprocal = interior ? interiorReciprocal : 1.0 / sw;
            if constexpr (TPx::kColour) {
                const int32_t sa = sums[0][j];
                if (sa == 0) {
                    out[s - s0] = 0;
                    continue;
                }
                const double ra = 1.0 / sa;
                const uint32_t alpha = uint32_t(BlurQuotient(sa, swReciprocal));
                const uint32_t bl = uint32_t(BlurQuotient(sums[1][j], ra));
                const uint32_t gr = uint32_t(BlurQuotient(sums[2][j], ra));
                const uint32_t rd = uint32_t(BlurQuotient(sums[3][j], ra));
                out[s - s0] = alpha << 24 | rd << 16 | gr << 8 | bl;
            } else {
                const int32_t sv = sums[0][j];
                out[s - s0] = sv == 0 ? 0 : typename TPx::Value(BlurQuotientOf<TPx>(sv, swReciprocal));
            }
        }
    }
    return true;
}

// The kernel step of the 64-bit format: planes of alpha and alpha x channel in 32 bits, sums in 64 bits
// tap by tap over the line, quotients by exact division. Positions as BlurKernelSpan's.
bool BlurKernelSpanWide(const uint64_t* in, uint64_t* out, int c0, int c1, int s0, int s1, int len,
                        const TBlurKernel& k, TBlurKernelScratch& scratch)
{
    const int inLen = c1 - c0;
    if (BlurAllZero(in, inLen) || !scratch.Ensure<uint32_t>(inLen, k.n))
        return false;
    const int n = k.n;
    uint32_t* plane[4];
    for (int c = 0; c < 4; ++c) {
        uint32_t* base = scratch.wide.get() + size_t(c) * size_t(scratch.stride);
        std::memset(base, 0, sizeof(uint32_t) * size_t(n));
        std::memset(base + n + inLen, 0, sizeof(uint32_t) * size_t(n + 8));
        plane[c] = base + n;
    }
    for (int i = 0; i < inLen; ++i) {
        const uint64_t p = in[i];
        const uint32_t al = uint32_t(p >> 48);
        plane[0][i] = al;
        for (int c = 0; c < 3; ++c)
            plane[c + 1][i] = al * BlurChannel<TBlurColour64>(p, c);
    }
    constexpr int kChunk = 256;
    uint64_t sums[4][kChunk];
    for (int q = s0; q < s1; q += kChunk) {
        const int count = std::min(kChunk, s1 - q);
        for (int c = 0; c < 4; ++c) {
            uint64_t* acc = sums[c];
            std::fill(acc, acc + count, uint64_t(0));
            for (int t : k.taps) {
                const uint64_t wt = uint64_t(k.w[size_t(std::abs(t))]);
                const uint32_t* p = plane[c] + (q - c0) + t;
                for (int j = 0; j < count; ++j)
                    acc[j] += wt * p[j];
            }
        }
        for (int j = 0; j < count; ++j) {
            const int s = q + j;
            const int64_t sa = int64_t(sums[0][j]);
            if (sa == 0) {
                out[s - s0] = 0;
                continue;
            }
            const int sw = s >= n && s < len - n ? k.total : k.WeightAt(s, len);
            out[s - s0] = BlurPack<TBlurColour64>(BlurExactQuotient(int64_t(sums[1][j]), sa),
                                                  BlurExactQuotient(int64_t(sums[2][j]), sa),
                                                  BlurExactQuotient(int64_t(sums[3][j]), sa),
                                                  BlurExactQuotient(sa, sw));
        }
    }
    return true;
}

// The alpha-weighted channels of in[0 .. len) as [a b, a g, a r, a] per position, 16 bits each (255 x 255
// fits).
void BlurPremultiply(const uint32_t* in, uint16_t* out, int len)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i one = _mm_set_epi16(1, 0, 0, 0, 1, 0, 0, 0);
    int i = 0;
    for (; i + 4 <= len; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i lo = _mm_unpacklo_epi8(px, zero);
        const __m128i hi = _mm_unpackhi_epi8(px, zero);
        const __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF);
        const __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(i) * 4),
                         _mm_mullo_epi16(_mm_or_si128(_mm_and_si128(lo, keep), one), alo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(i) * 4 + 8),
                         _mm_mullo_epi16(_mm_or_si128(_mm_and_si128(hi, keep), one), ahi));
    }
    for (; i < len; ++i) {
        const uint32_t p = in[i], al = p >> 24;
        uint16_t* o = out + size_t(i) * 4;
        o[0] = uint16_t(al * (p & 0xFF));
        o[1] = uint16_t(al * ((p >> 8) & 0xFF));
        o[2] = uint16_t(al * ((p >> 16) & 0xFF));
        o[3] = uint16_t(al);
    }
}

// Windows of at most this many positions keep their sums of a x channel (up to 65,025 each) in 32 bits.
constexpr int kBlurBoxMaxCount32 = 33025;

// One box pass of half-width r: src and dst hold positions lo .. hi (index 0 = lo); output s averages the
// window [s - r, s + r] within [a, b). False, dst untouched, when every value of src is 0.
// reciprocal[i] is 1 / i for every window count i up to the line length; premul holds 4 (b - a) values.
template <class TPx>
bool BlurBoxLine(const typename TPx::Value* src, typename TPx::Value* dst, int lo, int hi, int a, int b, int r,
             const double* reciprocal, uint16_t* premul)
{
    if (BlurAllZero(src, hi - lo + 1))
        return false;
    const typename TPx::Value* s = src + (a - lo);
    typename TPx::Value* d = dst + (a - lo);
    const int len = b - a;
    const int64_t rr = std::min<int64_t>(r, len);
    int64_t count = 0;
    if constexpr (TPx::kColour) {
        if constexpr (std::is_same_v<TPx, TBlurColour32>) {
            if (std::min<int64_t>(2 * int64_t(r) + 1, len) <= kBlurBoxMaxCount32) {
                // The four sums side by side in one vector; the four quotients two by two in doubles.
                BlurPremultiply(s, premul, len);
                const __m128i zero = _mm_setzero_si128();
                const __m128d bias = _mm_set1_pd(kBlurQuotientBias);
                auto at = [&](int64_t p) {
                    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(premul + size_t(p) * 4)),
                                              zero);
                };
                __m128i sums = zero;
                for (int64_t p = 0; p < rr; ++p)
                    sums = _mm_add_epi32(sums, at(p));
                count = rr;
                for (int64_t i = 0; i < len; ++i) {
                    if (i + r < len) {
                        sums = _mm_add_epi32(sums, at(i + r));
                        ++count;
                    }
                    const int32_t sa = _mm_cvtsi128_si32(_mm_shuffle_epi32(sums, 0xFF));
                    if (sa == 0) {
                        d[i] = 0;
                    } else {
                        const double ra = 1.0 / double(sa);
                        const __m128d bg = _mm_cvtepi32_pd(sums);
                        const __m128d ralpha = _mm_cvtepi32_pd(_mm_unpackhi_epi64(sums, sums));
                        const __m128i q0 = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(bg, _mm_set1_pd(ra)), bias));
                        const __m128i q1 =
                            _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(ralpha, _mm_set_pd(reciprocal[count], ra)), bias));
                        const __m128i q = _mm_packs_epi32(_mm_unpacklo_epi64(q0, q1), zero);
                        d[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(q, zero)));
                    }
                    if (i - r >= 0) {
                        sums = _mm_sub_epi32(sums, at(i - r));
                        --count;
                    }
                }
                return true;
            }
        }
        int64_t sa = 0, sb = 0, sg = 0, sr = 0;
        auto join = [&](typename TPx::Value p, int64_t sign) {
            count += sign;
            const int64_t al = int64_t(BlurChannel<TPx>(p, 3));
            if (al != 0) {
                sa += sign * al;
                sb += sign * al * int64_t(BlurChannel<TPx>(p, 0));
                sg += sign * al * int64_t(BlurChannel<TPx>(p, 1));
                sr += sign * al * int64_t(BlurChannel<TPx>(p, 2));
            }
        };
        for (int64_t p = 0; p < rr; ++p)
            join(s[p], 1);
        for (int64_t i = 0; i < len; ++i) {
            if (i + r < len)
                join(s[i + r], 1);
            if (count == 0 || sa == 0) {
                d[i] = 0;
            } else if constexpr (TPx::kBits == 8) {
                const double ra = 1.0 / double(sa);
                d[i] = BlurPack<TPx>(BlurQuotient(sb, ra), BlurQuotient(sg, ra), BlurQuotient(sr, ra),
                                     BlurQuotient(sa, reciprocal[count]));
            } else {
                d[i] = BlurPack<TPx>(BlurExactQuotient(sb, sa), BlurExactQuotient(sg, sa), BlurExactQuotient(sr, sa),
                                     BlurExactQuotient(sa, count));
            }
            if (i - r >= 0)
                join(s[i - r], -1);
        }
    } else {
        (void)premul;
        int64_t sum = 0;
        for (int64_t p = 0; p < rr; ++p) {
            ++count;
            sum += s[p];
        }
        for (int64_t i = 0; i < len; ++i) {
            if (i + r < len) {
                ++count;
                sum += s[i + r];
            }
            d[i] = count == 0 ? 0 : typename TPx::Value(BlurQuotientOf<TPx>(sum, reciprocal[count]));
            if (i - r >= 0) {
                --count;
                sum -= s[i - r];
            }
        }
    }
    return true;
}

// ---- Reading and writing lines of tiled images ----

template <class TTiled, class V>
void BlurReadRow(const TTiled& img, int y, int lo, int hi, V* out)
{
    filters::ReadTiledRow(img, y, lo, hi, out);
}

template <class TTiled, class V>
void BlurWriteRow(TTiled& img, int y, int lo, int a, int b, const V* line)
{
    filters::WriteTiledRow(img, y, lo, a, b, line);
}

// Columns cx .. cx + count - 1 (inside one tile column) over rows lo .. hi; column c's line starts at
// out + c x stride.
// Rows lo .. hi of count (at most 16) columns into count lines, line c at out + c x stride:
// rowAt(y, fill) gives row y's values, fill being room for a row of one value. 32-bit strips of 16
// columns go four rows at a time through 4 x 4 transposes.
template <class V, class TRowAt>
void BlurGatherColumns(int count, int lo, int hi, V* out, size_t stride, const TRowAt& rowAt)
{
    int y = lo;
    if constexpr (sizeof(V) == 4) {
        if (count == 16) {
            alignas(16) V fill[4][16];
            for (; y + 3 <= hi; y += 4) {
                const V* rows[4];
                for (int k = 0; k < 4; ++k)
                    rows[k] = rowAt(y + k, fill[k]);
                V* o = out + (y - lo);
                for (int c = 0; c < 16; c += 4) {
                    const auto load = [&](int k) {
                        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + c));
                    };
                    const __m128i r0 = load(0), r1 = load(1), r2 = load(2), r3 = load(3);
                    const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
                    const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
                    const auto store = [&](int line, __m128i v) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + size_t(line) * stride), v);
                    };
                    store(c, _mm_unpacklo_epi64(t0, t1));
                    store(c + 1, _mm_unpackhi_epi64(t0, t1));
                    store(c + 2, _mm_unpacklo_epi64(t2, t3));
                    store(c + 3, _mm_unpackhi_epi64(t2, t3));
                }
            }
        }
    }
    for (; y <= hi; ++y) {
        V fill[16];
        const V* p = rowAt(y, fill);
        V* o = out + (y - lo);
        for (int c = 0; c < count; ++c)
            o[size_t(c) * stride] = p[c];
    }
}

template <class TTiled, class V>
void BlurReadColumns(const TTiled& img, int cx, int count, int lo, int hi, V* out, size_t stride)
{
    const int col = cx >> 7;
    const int lx = cx & 127;
    BlurGatherColumns(count, lo, hi, out, stride, [&](int y, V* fill) -> const V* {
        if (const auto* tile = img.GetTile(col, y >> 7))
            return reinterpret_cast<const V*>(tile->Pixels()) + (y & 127) * 128 + lx;
        std::fill(fill, fill + count, V(img.UniformValue(col, y >> 7)));
        return fill;
    });
}

template <class TTiled, class V>
void BlurWriteColumns(TTiled& img, int cx, int count, int lo, int a, int b, const V* lines, size_t stride)
{
    const int col = cx >> 7;
    const int lx = cx & 127;
    for (int y = a; y < b; ++y) {
        const V* src = lines + (y - lo);
        auto* tile = img.GetTile(col, y >> 7);
        if (!tile) {
            const V u = V(img.UniformValue(col, y >> 7));
            bool same = true;
            for (int c = 0; c < count && same; ++c)
                same = src[size_t(c) * stride] == u;
            if (same)
                continue;
            tile = img.TileAllocChecked(col, y >> 7);
            if (!tile)
                continue;
        }
        V* p = reinterpret_cast<V*>(tile->Pixels()) + (y & 127) * 128 + lx;
        for (int c = 0; c < count; ++c)
            p[c] = src[size_t(c) * stride];
    }
}

// ---- Plain temporaries ----

// A temporary plane over the working rectangle (x0, y0, w, h) of an image of imageW x imageH: one block
// of fresh zero pages, backed by huge pages where the system has them. Positions outside the rectangle
// read 0, as the unwritten pixels of a fresh tiled image would.
template <class V>
struct TBlurPlane {
    V* px = nullptr;
    int x0 = 0, y0 = 0, w = 0, h = 0;
    int imageW = 0, imageH = 0;

    TBlurPlane() = default;
    TBlurPlane(const TBlurPlane&) = delete;
    TBlurPlane& operator=(const TBlurPlane&) = delete;
    ~TBlurPlane() { std::free(px); }

    bool Allocate(int rx0, int ry0, int rw, int rh, int iw, int ih)
    {
        const size_t bytes = size_t(rw) * size_t(rh) * sizeof(V);
        px = static_cast<V*>(std::calloc(size_t(rw) * size_t(rh), sizeof(V)));
        if (!px) {
            koru::SetOutOfMemory(true);
            return false;
        }
        koru::AdviseHugePages(px, bytes);
        x0 = rx0, y0 = ry0, w = rw, h = rh, imageW = iw, imageH = ih;
        return true;
    }
    int Width() const { return imageW; }
    int Height() const { return imageH; }
    V* Row(int y) const { return px + size_t(y - y0) * size_t(w); }
    bool HasRow(int y) const { return y >= y0 && y < y0 + h; }
};

template <class V>
void BlurReadRow(const TBlurPlane<V>& img, int y, int lo, int hi, V* out)
{
    const int from = img.HasRow(y) ? std::max(lo, img.x0) : hi + 1;
    const int to = img.HasRow(y) ? std::max(from, std::min(hi + 1, img.x0 + img.w)) : hi + 1;
    std::fill(out, out + (from - lo), V(0));
    if (from < to)
        std::memcpy(out + (from - lo), img.Row(y) + (from - img.x0), sizeof(V) * size_t(to - from));
    std::fill(out + (to - lo), out + (hi + 1 - lo), V(0));
}

template <class V>
void BlurWriteRow(TBlurPlane<V>& img, int y, int lo, int a, int b, const V* line)
{
    std::memcpy(img.Row(y) + (a - img.x0), line + (a - lo), sizeof(V) * size_t(b - a));
}

template <class V>
void BlurReadColumns(const TBlurPlane<V>& img, int cx, int count, int lo, int hi, V* out, size_t stride)
{
    BlurGatherColumns(count, lo, hi, out, stride, [&](int y, V* fill) -> const V* {
        if (img.HasRow(y))
            return img.Row(y) + (cx - img.x0);
        std::fill(fill, fill + count, V(0));
        return fill;
    });
}

template <class V>
void BlurWriteColumns(TBlurPlane<V>& img, int cx, int count, int lo, int a, int b, const V* lines, size_t stride)
{
    for (int y = a; y < b; ++y) {
        const V* src = lines + (y - lo);
        V* p = img.Row(y) + (cx - img.x0);
        for (int c = 0; c < count; ++c)
            p[c] = src[size_t(c) * stride];
    }
}

// The callback a pass only reports to, never obeyed.
thread_local TProgressFunc t_blurHeard = nullptr;
bool BlurHeard(TProgressInfo* info)
{
    if (t_blurHeard)
        t_blurHeard(info);
    return true;
}

// Each of count tasks f(i, slot) over the parallel-for, claimed one by one; serial for a small rectangle.
// progress is asked between batches; false when it stopped the run.
template <class F>
bool BlurRunBandTasks(int count, bool serial, TProgressFunc progress, const F& f)
{
    struct TTask {
        const F* f;
        int index;
    };
    if (serial || count < 2 || !IsMultiThreadEnabled()) {
        for (int i = 0; i < count; ++i) {
            f(i, 0);
            if (progress && i + 1 < count && !ReportProgressStep(progress, i, count))
                return false;
        }
        return true;
    }
    std::vector<TTask> tasks(static_cast<size_t>(count));
    std::vector<void*> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        tasks[size_t(i)] = {&f, i};
        list[size_t(i)] = &tasks[size_t(i)];
    }
    return RunTasksClaimed(
        list,
        [](void* param) {
            const auto* p = static_cast<koru::TParallelFuncParam*>(param);
            const auto* task = static_cast<const TTask*>(p->task);
            (*task->f)(task->index, p->slot);
        },
        progress, 1, progress ? 8 : 1, 1);
}

// ---- Running a line step over every row or column of the working rectangle ----

struct TBlurWorkRect {
    int x0, x1, y0, y1;
    bool IsEmpty() const { return x0 >= x1 || y0 >= y1; }
};

enum class EBlurDirection { kRows, kColumns };

// Columns per strip read at once: a strip's lines stay in cache while the step runs on them.
constexpr int kBlurStripColumns = 16;  // BlurGatherColumns transposes strips of this width

// The step F runs on line buffers s (from src) and d (from dst) of one row or column (its y or x given)
// holding positions lo .. hi and sets which of the two it changed; both are written back over [a, b).
// Tasks own whole tile rows (rows) or tile columns (columns), so no two write one tile.
template <class TPx, class F, class TSrc, class TDst>
struct TBlurLineRun {
    using Value = typename TPx::Value;

    // The line buffers and the step's scratch of one worker slot, kept from tile to tile.
    struct TSlot {
        std::unique_ptr<Value[]> s, d;
        typename F::TScratch scratch;
        bool ready = false;
    };

    EBlurDirection direction;
    TBlurWorkRect rect;
    int marginLow;   // positions read before a, for the skip test
    int marginHigh;  // positions read after b - 1
    TSrc* src;
    TDst* dst;
    const F* step;
    mutable std::atomic<bool> failed{false};  // a buffer of some task could not be had
    mutable TSlot slots[kMaxParallelThreads];

    TBlurLineRun(EBlurDirection d, const TBlurWorkRect& r, int low, int high, TSrc* from, TDst* to, const F* f)
        : direction(d), rect(r), marginLow(low), marginHigh(high), src(from), dst(to), step(f)
    {
    }

    bool Failed() const
    {
        bool any = failed;
        for (const TSlot& slot : slots)
            any |= slot.scratch.failed;
        return any;
    }

    // The lines of tile row or tile column tile.
    void RunTile(int tile, int slotIndex) const
    {
        const bool rows = direction == EBlurDirection::kRows;
        const int a = rows ? rect.x0 : rect.y0;
        const int b = rows ? rect.x1 : rect.y1;
        const int length = rows ? src->Width() : src->Height();
        const int lo = std::max(0, a - marginLow);
        const int hi = int(std::min<int64_t>(length - 1, int64_t(b) - 1 + marginHigh));
        const size_t span = size_t(hi - lo + 1);
        const int lines = rows ? 1 : kBlurStripColumns;
        TSlot& slot = slots[slotIndex];
        if (!slot.ready) {
            slot.ready = true;
            slot.s = BlurTryAlloc<Value>(span * size_t(lines));
            slot.d = BlurTryAlloc<Value>(span * size_t(lines));
        }
        if (!slot.s || !slot.d) {
            failed = true;  // this task's lines stay as they were
            return;
        }
        Value* sBuf = slot.s.get();
        Value* dBuf = slot.d.get();
        auto& scratch = slot.scratch;
        const int first = rows ? rect.y0 : rect.x0;
        const int last = rows ? rect.y1 : rect.x1;
        const int from = std::max(first, tile << 7);
        const int to = std::min(last, (tile + 1) << 7);
        if (rows) {
            for (int y = from; y < to; ++y) {
                BlurReadRow(*src, y, lo, hi, sBuf);
                BlurReadRow(*dst, y, lo, hi, dBuf);
                bool sChanged = false, dChanged = false;
                (*step)(scratch, y, sBuf, dBuf, lo, hi, a, b, sChanged, dChanged);
                if (sChanged)
                    BlurWriteRow(*src, y, lo, a, b, sBuf);
                if (dChanged)
                    BlurWriteRow(*dst, y, lo, a, b, dBuf);
            }
        } else {
            for (int cx = from; cx < to; cx += kBlurStripColumns) {
                const int count = std::min(kBlurStripColumns, to - cx);
                BlurReadColumns(*src, cx, count, lo, hi, sBuf, span);
                BlurReadColumns(*dst, cx, count, lo, hi, dBuf, span);
                bool sAny = false, dAny = false;
                for (int c = 0; c < count; ++c) {
                    bool sChanged = false, dChanged = false;
                    (*step)(scratch, cx + c, sBuf + size_t(c) * span, dBuf + size_t(c) * span, lo, hi, a, b, sChanged,
                            dChanged);
                    sAny |= sChanged;
                    dAny |= dChanged;
                }
                if (sAny)
                    BlurWriteColumns(*src, cx, count, lo, a, b, sBuf, span);
                if (dAny)
                    BlurWriteColumns(*dst, cx, count, lo, a, b, dBuf, span);
            }
        }
    }
};

// obeyed: a callback asked between batches, whose false answer stops the pass there (false then). The
// tile rows or columns are claimed one by one by the workers, so a slow worker holds up nobody for long;
// a small rectangle (the blur brush's) runs on the calling thread.
template <class TPx, class F, class TSrc, class TDst>
bool BlurRunLines(EBlurDirection direction, const TBlurWorkRect& rect, int marginLow, int marginHigh, TSrc& src,
                  TDst& dst, const F& step, TProgressFunc obeyed = nullptr)
{
    using Run = TBlurLineRun<TPx, F, TSrc, TDst>;
    const bool rows = direction == EBlurDirection::kRows;
    const int first = (rows ? rect.y0 : rect.x0) >> 7;
    const int last = ((rows ? rect.y1 : rect.x1) - 1) >> 7;
    const int lines = rows ? rect.y1 - rect.y0 : rect.x1 - rect.x0;
    const Run run(direction, rect, marginLow, marginHigh, &src, &dst, &step);
    const bool finished = BlurRunBandTasks(last - first + 1, ClampThreadCount(lines / 256) <= 1, obeyed,
                                           [&](int i, int slot) { run.RunTile(first + i, slot); });
    return finished && !run.Failed();
}

// ---- Steps ----

// The reciprocals of the window counts of one task, built on its first line, and the line's weighted
// channels.
struct TBlurBoxScratch {
    std::unique_ptr<double[]> reciprocal;
    std::unique_ptr<uint16_t[]> premul;
    int size = 0;
    bool failed = false;

    const double* Get(int len)
    {
        if (len + 1 > size) {
            reciprocal = BlurTryAlloc<double>(size_t(len) + 1);
            premul = BlurTryAlloc<uint16_t>(size_t(len) * 4 + 8);
            size = reciprocal && premul ? len + 1 : 0;
            failed |= size == 0;
            for (int i = 1; i < size; ++i)
                reciprocal[size_t(i)] = 1.0 / i;
        }
        return size ? reciprocal.get() : nullptr;
    }
};

// One box pass from s into d.
template <class TPx>
struct TBlurBoxStep {
    using TScratch = TBlurBoxScratch;
    int r;
    void operator()(TScratch& scratch, int, const typename TPx::Value* s, typename TPx::Value* d, int lo, int hi,
                    int a, int b, bool& sChanged, bool& dChanged) const
    {
        (void)sChanged;
        const double* reciprocal = scratch.Get(b - a);
        dChanged = reciprocal && BlurBoxLine<TPx>(s, d, lo, hi, a, b, r, reciprocal, scratch.premul.get());
    }
};

// Three box passes: s into d, d into s, s into d.
template <class TPx>
struct TBlurBox3Step {
    using TScratch = TBlurBoxScratch;
    int r;
    void operator()(TScratch& scratch, int, typename TPx::Value* s, typename TPx::Value* d, int lo, int hi, int a,
                    int b, bool& sChanged, bool& dChanged) const
    {
        const double* reciprocal = scratch.Get(b - a);
        if (!reciprocal)
            return;
        dChanged |= BlurBoxLine<TPx>(s, d, lo, hi, a, b, r, reciprocal, scratch.premul.get());
        sChanged |= BlurBoxLine<TPx>(d, s, lo, hi, a, b, r, reciprocal, scratch.premul.get());
        dChanged |= BlurBoxLine<TPx>(s, d, lo, hi, a, b, r, reciprocal, scratch.premul.get());
    }
};

// ---- Combining the last pass with the image ----

// The scratch of a step that keeps whole lines of its own besides its base's.
template <class V, class TBase>
struct TBlurLinesScratch : TBase {
    std::unique_ptr<V[]> t, u;
    size_t lines = 0;

    bool Lines(size_t span)
    {
        if (span > lines) {
            t = BlurTryAlloc<V>(span);
            u = BlurTryAlloc<V>(span);
            lines = t && u ? span : 0;
            this->failed |= lines == 0;
        }
        return lines != 0;
    }
};

// The window reciprocals of a box step and its own lines of span values; null when either cannot be had.
template <class V>
const double* BlurBoxLinesScratch(TBlurLinesScratch<V, TBlurBoxScratch>& scratch, size_t span, int len)
{
    const double* reciprocal = scratch.Get(len);
    return reciprocal && scratch.Lines(span) ? reciprocal : nullptr;
}

// The three box passes along a row as TBlurBox3Step runs them, the second one into a line of its own
// instead of back into the image's row; written[y - y0] records whether it ran.
template <class TPx>
struct TBlurBox3RowsKeep {
    using V = typename TPx::Value;
    using TScratch = TBlurLinesScratch<V, TBlurBoxScratch>;
    int r;
    int y0;
    uint8_t* written;
    void operator()(TScratch& scratch, int y, const V* s, V* d, int lo, int hi, int a, int b, bool& sChanged,
                    bool& dChanged) const
    {
        (void)sChanged;
        const size_t span = size_t(hi - lo + 1);
        const double* reciprocal = BlurBoxLinesScratch(scratch, span, b - a);
        if (!reciprocal)
            return;
        V* u = scratch.t.get();
        std::copy(s, s + span, u);
        dChanged |= BlurBoxLine<TPx>(u, d, lo, hi, a, b, r, reciprocal, scratch.premul.get());
        const bool second = BlurBoxLine<TPx>(d, u, lo, hi, a, b, r, reciprocal, scratch.premul.get());
        written[y - y0] = second;
        dChanged |= BlurBoxLine<TPx>(u, d, lo, hi, a, b, r, reciprocal, scratch.premul.get());
    }
};

// The three box passes along a column from the row passes' result s, the blurred line combined into the
// image's column d. The in-place form runs them on the image's column as the row passes left it, whose
// pixels matter only when s is all 0 (the first pass then leaves them): there the row passes left a 0
// wherever their second pass ran (a row blurred to 0 at this column had its second pass give 0 there) and
// the image's own pixel elsewhere.
template <class TPx>
struct TBlurBox3ColumnsCombine {
    using V = typename TPx::Value;
    using TScratch = TBlurLinesScratch<V, TBlurBoxScratch>;
    int r;
    int y0;
    const uint8_t* written;
    const TBlurCombine<V>* combine;
    void operator()(TScratch& scratch, int, const V* s, V* d, int lo, int hi, int a, int b, bool& sChanged,
                    bool& dChanged) const
    {
        (void)sChanged;
        const size_t span = size_t(hi - lo + 1);
        const double* reciprocal = BlurBoxLinesScratch(scratch, span, b - a);
        if (!reciprocal)
            return;
        V* t = scratch.t.get();
        V* u = scratch.u.get();
        std::copy(d, d + span, t);
        for (int y = a; y < b; ++y)
            if (written[y - y0])
                t[y - lo] = V(0);
        std::copy(s, s + span, u);
        BlurBoxLine<TPx>(u, t, lo, hi, a, b, r, reciprocal, scratch.premul.get());
        BlurBoxLine<TPx>(t, u, lo, hi, a, b, r, reciprocal, scratch.premul.get());
        BlurBoxLine<TPx>(u, t, lo, hi, a, b, r, reciprocal, scratch.premul.get());
        combine->combine(combine->context, d + (a - lo), t + (a - lo), b - a);
        dChanged = true;
    }
};

// ---- Merge through the selection mask ----

// The image pixel o under coverage t (1..254) mixed toward the blurred b: colour formats take b's colour
// over a transparent o, else mix each channel that differs; the alpha is always mixed.
template <class TPx>
inline typename TPx::Value BlurMixPixel(typename TPx::Value o, typename TPx::Value b, uint32_t t)
{
    if constexpr (TPx::kColour) {
        const uint32_t oa = BlurChannel<TPx>(o, 3);
        uint32_t c[3];
        for (int k = 0; k < 3; ++k) {
            const uint32_t oc = BlurChannel<TPx>(o, k), bc = BlurChannel<TPx>(b, k);
            c[k] = oa == 0 ? bc : (oc == bc ? oc : TPx::Mix(oc, bc, t));
        }
        return BlurPack<TPx>(c[0], c[1], c[2], TPx::Mix(oa, BlurChannel<TPx>(b, 3), t));
    } else {
        return typename TPx::Value(TPx::Mix(o, b, t));
    }
}

template <class TPx>
bool BlurMergeMasked(const TFilterArea& area, typename TPx::Tiled& image, const typename TPx::Tiled& blurred,
                     const TBlurWorkRect& rect)
{
    using V = typename TPx::Value;
    const int w = rect.x1 - rect.x0;
    auto orig = BlurTryAlloc<V>(size_t(w));
    auto blur = BlurTryAlloc<V>(size_t(w));
    auto cover = BlurTryAlloc<uint8_t>(size_t(w));
    if (!orig || !blur || !cover)
        return false;
    const CImageTile8& mask = *area.mask;
    for (int y = rect.y0; y < rect.y1; ++y) {
        const int my = y + area.offsetY;
        if (unsigned(my) >= unsigned(mask.Height()))
            continue;
        // Mask coverage of the row, 0 outside the mask image.
        std::fill(cover.get(), cover.get() + w, uint8_t(0));
        const int mlo = std::max(0, rect.x0 + area.offsetX);
        const int mhi = std::min(mask.Width() - 1, rect.x1 - 1 + area.offsetX);
        if (mlo > mhi)
            continue;
        BlurReadRow(mask, my, mlo, mhi, cover.get() + (mlo - (rect.x0 + area.offsetX)));
        BlurReadRow(image, y, rect.x0, rect.x1 - 1, orig.get());
        BlurReadRow(blurred, y, rect.x0, rect.x1 - 1, blur.get());
        bool changed = false;
        for (int i = 0; i < w; ++i) {
            const uint32_t t = cover[size_t(i)];
            if (t == 0)
                continue;
            const V o = orig[size_t(i)], bl = blur[size_t(i)];
            const V out = t == 255 ? bl : BlurMixPixel<TPx>(o, bl, t);
            changed |= out != o;
            orig[size_t(i)] = out;
        }
        if (changed)
            BlurWriteRow(image, y, rect.x0, rect.x0, rect.x1, orig.get());
    }
    return true;
}

// ---- Both kernel passes on one band of tile rows ----
// Each band (the rect's part of one tile row) runs its row pass and then the column pass of its rows on one
// worker, the row-pass values still in cache. The rows within n of a band's edge are read by the neighbour
// band as well, after either band may have written its output over them, so their row pass runs first,
// once, into rows kept for both. The whole-column pass leaves a column whose row-pass values are all 0 as
// it is; a band sees only its rows and n rows of context, so a column all 0 there is left (deferred) and
// put right at the end once every band has told whether the column holds anything.

// The kernel step of a line segment, 32-bit and narrower or 64-bit.
template <class TPx>
bool BlurKernelSpanOf(const typename TPx::Value* in, typename TPx::Value* out, int c0, int c1, int s0, int s1, int len,
                      const TBlurKernel& k, TBlurKernelScratch& scratch)
{
    if constexpr (std::is_same_v<TPx, TBlurColour64>)
        return BlurKernelSpanWide(in, out, c0, c1, s0, s1, len, k, scratch);
    else
        return BlurKernelSpan<TPx>(in, out, c0, c1, s0, s1, len, k, scratch);
}

template <class TPx>
struct TBlurKernelBands {
    using V = typename TPx::Value;
    using Tiled = typename TPx::Tiled;
    static constexpr int kBandRows = 128;

    // Buffers of one worker slot, reused from task to task.
    struct TSlot {
        std::unique_ptr<V[]> rows;    // the task's own row-pass rows, one chunk wide each
        std::unique_ptr<V[]> line;    // one image row with its context
        std::unique_ptr<V[]> gather;  // kBlurStripColumns column segments of span values
        std::unique_ptr<V[]> out;     // kBlurStripColumns output segments of kBandRows values
        std::unique_ptr<V[]> orig;    // the destination's pixels of those
        TBlurKernelScratch scratch;
        bool ready = false;
        bool failed = false;
    };

    const Tiled& src;
    Tiled& dst;
    TBlurWorkRect rect;
    const TBlurKernel& kernel;
    const TBlurCombine<V>* combine;
    int width = 0, n = 0, firstTile = 0, bands = 0, chunks = 1, chunkWidth = 0;
    std::vector<int> chunkX;         // chunk k: columns chunkX[k] .. chunkX[k + 1] - 1, whole tile columns
    std::unique_ptr<V[]> sharedBlock;
    std::vector<V*> shared;          // per rect row: its kept row-pass values, or null
    std::unique_ptr<V[]> edgeBlock;  // per band and inner chunk edge: the image's pixels within n of it
    std::vector<uint8_t> deferred;   // bands x width: the task left the column as it was
    std::vector<uint8_t> ran;        // bands x chunks
    std::atomic<bool> failed{false};
    std::atomic<bool> anyDeferred{false};
    TSlot slots[kMaxParallelThreads];

    TBlurKernelBands(const Tiled& from, Tiled& to, const TBlurWorkRect& r, const TBlurKernel& k,
                     const TBlurCombine<V>* c)
        : src(from), dst(to), rect(r), kernel(k), combine(c)
    {
        width = rect.x1 - rect.x0;
        n = kernel.n;
        firstTile = rect.y0 >> 7;
        bands = ((rect.y1 - 1) >> 7) - firstTile + 1;
    }

    int BandTop(int b) const { return std::max(rect.y0, (firstTile + b) << 7); }
    int BandBottom(int b) const { return std::min(rect.y1, (firstTile + b + 1) << 7); }
    // Rows of band b that band b - 1 or b + 1 reads too.
    bool IsShared(int b, int y) const
    {
        return (b > 0 && y < BandTop(b) + n) || (b + 1 < bands && y >= BandBottom(b) - n);
    }
    // The image's pixels of row y of band b at columns edge - n .. edge + n - 1 of inner edge k.
    V* EdgeRow(int b, int k, int y) const
    {
        const size_t at = (size_t(b) * size_t(chunks - 1) + size_t(k - 1)) * kBandRows + size_t(y - BandTop(b));
        return edgeBlock.get() + at * size_t(2 * n);
    }

    // The rows kept for two bands and the columns split into wanted chunks; false when memory fails.
    bool Prepare(int wanted)
    {
        const int firstCol = rect.x0 >> 7, cols = ((rect.x1 - 1) >> 7) - firstCol + 1;
        chunks = std::max(1, std::min(wanted, cols));
        chunkX.resize(size_t(chunks) + 1);
        for (int k = 0; k < chunks; ++k)
            chunkX[size_t(k)] = std::max(rect.x0, (firstCol + cols * k / chunks) << 7);
        chunkX[size_t(chunks)] = rect.x1;
        for (int k = 0; k < chunks; ++k)
            chunkWidth = std::max(chunkWidth, chunkX[size_t(k) + 1] - chunkX[size_t(k)]);
        const int h = rect.y1 - rect.y0;
        shared.assign(size_t(h), nullptr);
        size_t count = 0;
        for (int b = 0; b < bands; ++b)
            for (int y = BandTop(b); y < BandBottom(b); ++y)
                count += IsShared(b, y);
        if (count) {
            sharedBlock = BlurTryAlloc<V>(count * size_t(width));
            if (!sharedBlock)
                return false;
        }
        if (chunks > 1 && n > 0) {
            edgeBlock = BlurTryAlloc<V>(size_t(bands) * size_t(chunks - 1) * kBandRows * size_t(2 * n));
            if (!edgeBlock)
                return false;
        }
        size_t next = 0;
        for (int b = 0; b < bands; ++b)
            for (int y = BandTop(b); y < BandBottom(b); ++y)
                if (IsShared(b, y))
                    shared[size_t(y - rect.y0)] = sharedBlock.get() + (next++) * size_t(width);
        deferred.assign(size_t(bands) * size_t(width), 0);
        ran.assign(size_t(bands) * size_t(chunks), 0);
        return true;
    }

    TSlot* SlotOf(int index)
    {
        TSlot& slot = slots[index];
        if (!slot.ready) {
            slot.ready = true;
            const int span = kBandRows + 2 * n;
            const size_t strip = size_t(kBlurStripColumns);
            slot.rows = BlurTryAlloc<V>(size_t(kBandRows) * size_t(chunkWidth));
            slot.line = BlurTryAlloc<V>(size_t(width));
            slot.gather = BlurTryAlloc<V>(strip * size_t(span));
            slot.out = BlurTryAlloc<V>(strip * size_t(kBandRows));
            slot.orig = BlurTryAlloc<V>(strip * size_t(kBandRows));
            slot.failed = !slot.rows || !slot.line || !slot.gather || !slot.out || !slot.orig;
        }
        if (slot.failed || slot.scratch.failed) {
            failed = true;
            return nullptr;
        }
        return &slot;
    }

    // The row pass of columns a .. b - 1 of row y into to (b - a values) from line, which holds the row's
    // columns from max(x0, a - n) to min(x1, b + n).
    void RowPass(TSlot& slot, const V* line, int a, int b, V* to)
    {
        const int c0 = std::max(rect.x0, a - n), c1 = std::min(rect.x1, b + n);
        if (!BlurKernelSpanOf<TPx>(line, to, c0 - rect.x0, c1 - rect.x0, a - rect.x0, b - rect.x0, width, kernel,
                                   slot.scratch))
            std::fill(to, to + (b - a), V(0));
    }

    // Phase one, task t: the kept rows of the boundary above band t + 1, or (t >= bands - 1) the image's
    // pixels at the chunk edges of band t - (bands - 1), both before any task writes the image.
    void RunFirst(int t, int slotIndex)
    {
        TSlot* slot = SlotOf(slotIndex);
        if (!slot)
            return;
        if (t < bands - 1) {
            const int edge = BandBottom(t);
            for (int y = std::max(rect.y0, edge - n); y < std::min(rect.y1, edge + n); ++y)
                if (V* to = shared[size_t(y - rect.y0)]) {
                    BlurReadRow(src, y, rect.x0, rect.x1 - 1, slot->line.get());
                    RowPass(*slot, slot->line.get(), rect.x0, rect.x1, to);
                }
            return;
        }
        const int b = t - (bands - 1);
        for (int y = BandTop(b); y < BandBottom(b); ++y)
            if (!shared[size_t(y - rect.y0)])
                for (int k = 1; k < chunks; ++k) {
                    const int edge = chunkX[size_t(k)];
                    const int lo = std::max(rect.x0, edge - n), hi = std::min(rect.x1, edge + n);
                    BlurReadRow(src, y, lo, hi - 1, EdgeRow(b, k, y) + (lo - (edge - n)));
                }
    }

    // Both passes of chunk k of band b.
    void RunChunk(int b, int k, int slotIndex)
    {
        TSlot* slot = SlotOf(slotIndex);
        if (!slot)
            return;
        const int top = BandTop(b), bottom = BandBottom(b), rows = bottom - top;
        const int cx0 = chunkX[size_t(k)], cx1 = chunkX[size_t(k) + 1], cw = cx1 - cx0;
        const int c0 = std::max(rect.x0, cx0 - n), c1 = std::min(rect.x1, cx1 + n);
        V* line = slot->line.get();
        for (int y = top; y < bottom; ++y) {
            if (shared[size_t(y - rect.y0)])
                continue;
            // The chunk's own pixels from the image, its context from the edges kept before any write.
            if (c0 < cx0)
                std::copy_n(EdgeRow(b, k, y) + (c0 - (cx0 - n)), cx0 - c0, line);
            BlurReadRow(src, y, cx0, cx1 - 1, line + (cx0 - c0));
            if (cx1 < c1)
                std::copy_n(EdgeRow(b, k + 1, y) + n, c1 - cx1, line + (cx1 - c0));
            RowPass(*slot, line, cx0, cx1, slot->rows.get() + size_t(y - top) * size_t(cw));
        }
        const int lo = std::max(rect.y0, top - n), hi = std::min(rect.y1, bottom + n);
        const int len = rect.y1 - rect.y0;
        const size_t span = size_t(hi - lo);
        uint8_t* flags = deferred.data() + size_t(b) * size_t(width);
        bool anyLeft = false;
        for (int cx = cx0; cx < cx1;) {
            const int count = std::min({kBlurStripColumns, cx1 - cx, 128 - (cx & 127)});
            const size_t at = size_t(cx - rect.x0);
            BlurGatherColumns(count, lo, hi - 1, slot->gather.get(), span, [&](int y, V*) -> const V* {
                if (const V* row = shared[size_t(y - rect.y0)])
                    return row + at;
                return slot->rows.get() + size_t(y - top) * size_t(cw) + (cx - cx0);
            });
            bool any = false, left = false;
            for (int c = 0; c < count; ++c) {
                const bool blurred = BlurKernelSpanOf<TPx>(slot->gather.get() + size_t(c) * span,
                                                           slot->out.get() + size_t(c) * size_t(rows), lo - rect.y0,
                                                           hi - rect.y0, top - rect.y0, bottom - rect.y0, len, kernel,
                                                           slot->scratch);
                flags[at + size_t(c)] = !blurred;
                any |= blurred;
                left |= !blurred;
            }
            anyLeft |= left;
            if (any) {
                // The pixels written: the blurred ones, or the image's combined with them; a column left
                // keeps the image's.
                V* o = slot->orig.get();
                V* out = slot->out.get();
                if (combine || left)
                    BlurReadColumns(dst, cx, count, top, bottom - 1, o, size_t(rows));
                for (int c = 0; c < count; ++c) {
                    V* oc = o + size_t(c) * size_t(rows);
                    V* bc = out + size_t(c) * size_t(rows);
                    if (combine && !flags[at + size_t(c)])
                        combine->combine(combine->context, oc, bc, rows);
                    else if (!combine && flags[at + size_t(c)])
                        std::copy(oc, oc + rows, bc);
                }
                BlurWriteColumns(dst, cx, count, top, top, bottom, combine ? o : out, size_t(rows));
            }
            cx += count;
        }
        if (anyLeft)
            anyDeferred = true;
        ran[size_t(b) * size_t(chunks) + size_t(k)] = 1;
    }

    // Whether column x of the rect holds values: some task that ran blurred it.
    std::vector<uint8_t> Holds() const
    {
        std::vector<uint8_t> holds(size_t(width), 0);
        for (int b = 0; b < bands; ++b)
            for (int k = 0; k < chunks; ++k)
                if (ran[size_t(b) * size_t(chunks) + size_t(k)])
                    for (int x = chunkX[size_t(k)] - rect.x0; x < chunkX[size_t(k) + 1] - rect.x0; ++x)
                        holds[size_t(x)] |= !deferred[size_t(b) * size_t(width) + size_t(x)];
        return holds;
    }

    // The columns band b left: 0 where the column holds values in another band, else (combine) the image
    // combined with itself.
    void RunDeferred(int b, const std::vector<uint8_t>& holds, int slotIndex)
    {
        TSlot* slot = SlotOf(slotIndex);
        if (!slot)
            return;
        const int top = BandTop(b), bottom = BandBottom(b), rows = bottom - top;
        const uint8_t* flags = deferred.data() + size_t(b) * size_t(width);
        for (int k = 0; k < chunks; ++k) {
            if (!ran[size_t(b) * size_t(chunks) + size_t(k)])
                continue;
            for (int cx = chunkX[size_t(k)]; cx < chunkX[size_t(k) + 1];) {
                const int count = std::min({kBlurStripColumns, chunkX[size_t(k) + 1] - cx, 128 - (cx & 127)});
                const size_t at = size_t(cx - rect.x0);
                bool any = false;
                for (int c = 0; c < count; ++c)
                    any |= flags[at + size_t(c)] && (combine || holds[at + size_t(c)]);
                if (any) {
                    V* o = slot->orig.get();
                    V* t = slot->out.get();
                    BlurReadColumns(dst, cx, count, top, bottom - 1, o, size_t(rows));
                    for (int c = 0; c < count; ++c) {
                        if (!flags[at + size_t(c)])
                            continue;
                        V* oc = o + size_t(c) * size_t(rows);
                        if (holds[at + size_t(c)])
                            std::fill(t, t + rows, V(0));
                        else
                            std::copy(oc, oc + rows, t);
                        if (combine)
                            combine->combine(combine->context, oc, t, rows);
                        else
                            std::copy(t, t + rows, oc);
                    }
                    BlurWriteColumns(dst, cx, count, top, top, bottom, o, size_t(rows));
                }
                cx += count;
            }
        }
    }
};

// The kernel blur from the image into dst (the image, or the temporary merged through a mask), or with
// combine into the image. obeyed: asked between batches of bands, its false answer stops there (the bands
// done stay done, false then); otherwise the area's callback only hears of them.
template <class TPx>
bool BlurKernelByBands(const TFilterArea& area, typename TPx::Tiled& image, typename TPx::Tiled& dst,
                       const TBlurWorkRect& rect, const TBlurKernel& kernel,
                       const TBlurCombine<typename TPx::Value>* combine, TProgressFunc obeyed)
{
    TBlurKernelBands<TPx> run(image, dst, rect, kernel, combine);
    // A small rectangle (the blur brush's) is not worth waking workers. With fewer bands than twice the
    // workers, the bands are split into chunks of tile columns.
    const bool serial = ClampThreadCount((rect.y1 - rect.y0) / 256) <= 1 || !IsMultiThreadEnabled();
    const int workers = GetThreadCount(0);
    if (!run.Prepare(serial ? 1 : (2 * workers + run.bands - 1) / run.bands))
        return false;
    BlurRunBandTasks(run.bands - 1 + (run.chunks > 1 ? run.bands : 0), serial, nullptr,
                     [&](int t, int slot) { run.RunFirst(t, slot); });
    ReportProgressPercent(area.callback, 10.0);
    t_blurHeard = area.callback;
    const bool finished =
        BlurRunBandTasks(run.bands * run.chunks, serial, obeyed ? obeyed : (area.callback ? &BlurHeard : nullptr),
                         [&](int i, int slot) { run.RunChunk(i / run.chunks, i % run.chunks, slot); });
    t_blurHeard = nullptr;
    for (const auto& slot : run.slots)
        if (slot.scratch.failed)
            run.failed = true;
    if (run.anyDeferred) {
        const std::vector<uint8_t> holds = run.Holds();
        BlurRunBandTasks(run.bands, serial, nullptr, [&](int b, int slot) { run.RunDeferred(b, holds, slot); });
    }
    return finished && !run.failed;
}

// ---- The two methods ----

template <class V, class TTiled>
bool BlurPlaneOf(TBlurPlane<V>& plane, const TBlurWorkRect& rect, const TTiled& image)
{
    return plane.Allocate(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0, image.Width(), image.Height());
}

// The row and column passes band by band into the image (or, with a mask, into a temporary merged through
// the mask). With combine (no mask), the column pass combines into the image instead.
template <class TPx>
bool BlurWithKernel(const TFilterArea& area, typename TPx::Tiled& image, const TBlurWorkRect& rect, double sigma,
                    const TBlurCombine<typename TPx::Value>* combine)
{
    using Tiled = typename TPx::Tiled;
    const TBlurKernel kernel(sigma);
    if (kernel.w.empty())
        return false;
    Tiled masked;
    if (area.mask && !masked.Resize(image.Width(), image.Height()))
        return false;
    if (combine)
        return BlurKernelByBands<TPx>(area, image, image, rect, kernel, combine, area.callback);
    bool ok = BlurKernelByBands<TPx>(area, image, area.mask ? masked : image, rect, kernel, nullptr, nullptr);
    ReportProgressPercent(area.callback, 100.0);
    if (area.mask)
        ok &= BlurMergeMasked<TPx>(area, image, masked, rect);
    return ok;
}

// Colour formats: three passes per line, rows from the image (or its copy) into a temporary and back, then
// columns likewise.
// With combine (no mask), the image's rows are left as they are and the column passes combine into it.
template <class TPx>
bool BlurWithBoxesColour(const TFilterArea& area, typename TPx::Tiled& image, const TBlurWorkRect& rect, int r,
                         const TBlurCombine<typename TPx::Value>* combine)
{
    TBlurPlane<typename TPx::Value> pass;
    if (!BlurPlaneOf(pass, rect, image))
        return false;
    if (combine) {
        std::vector<uint8_t> written(size_t(rect.y1 - rect.y0), 0);
        bool ok = BlurRunLines<TPx>(EBlurDirection::kRows, rect, r, r + 1, image, pass,
                                    TBlurBox3RowsKeep<TPx>{r, rect.y0, written.data()});
        ReportProgressCount(area.callback, 1, 2);
        return ok && BlurRunLines<TPx>(EBlurDirection::kColumns, rect, r, r + 1, pass, image,
                                       TBlurBox3ColumnsCombine<TPx>{r, rect.y0, written.data(), combine},
                                       area.callback);
    }
    typename TPx::Tiled copy;
    if (area.mask && !copy.CopyFrom(image))
        return false;
    typename TPx::Tiled& result = area.mask ? copy : image;
    const TBlurBox3Step<TPx> step{r};
    bool ok = BlurRunLines<TPx>(EBlurDirection::kRows, rect, r, r + 1, result, pass, step);
    ReportProgressCount(area.callback, 1, 2);
    ok &= BlurRunLines<TPx>(EBlurDirection::kColumns, rect, r, r + 1, pass, result, step);
    ReportProgressCount(area.callback, 2, 2);
    if (area.mask)
        ok &= BlurMergeMasked<TPx>(area, image, copy, rect);
    return ok;
}

// Plain formats: six single passes with alternating directions: image -> P, P -> Q, Q -> P, P -> Q, Q -> P,
// P -> Q, Q being the image, or a temporary with a mask.
template <class TPx>
bool BlurWithBoxesPlain(const TFilterArea& area, typename TPx::Tiled& image, const TBlurWorkRect& rect, int r)
{
    TBlurPlane<typename TPx::Value> p;
    if (!BlurPlaneOf(p, rect, image))
        return false;
    typename TPx::Tiled temp;
    if (area.mask && !temp.Resize(image.Width(), image.Height()))
        return false;
    typename TPx::Tiled& q = area.mask ? temp : image;
    const TBlurBoxStep<TPx> step{r};
    bool ok = true;
    for (int pass = 0; pass < 6; ++pass) {
        if (pass % 2 == 0)
            ok &= BlurRunLines<TPx>(EBlurDirection::kRows, rect, r, r + 1, pass == 0 ? image : q, p, step);
        else
            ok &= BlurRunLines<TPx>(EBlurDirection::kColumns, rect, r, r + 1, p, q, step);
        ReportProgressPercent(area.callback, (pass + 1) * 100.0 / 6.0);
    }
    if (area.mask)
        ok &= BlurMergeMasked<TPx>(area, image, temp, rect);
    return ok;
}

template <class TTiled>
bool BlurWorkRectOf(const TFilterArea& area, const TTiled& image, TBlurWorkRect& rect)
{
    const int w = image.Width(), h = image.Height();
    auto clampTo = [](int64_t v, int hiV) { return int(std::min<int64_t>(hiV, std::max<int64_t>(0, v))); };
    rect.x0 = clampTo(area.bounds.x, w);
    rect.x1 = clampTo(int64_t(area.bounds.x) + area.bounds.w, w);
    rect.y0 = clampTo(area.bounds.y, h);
    rect.y1 = clampTo(int64_t(area.bounds.y) + area.bounds.h, h);
    return !rect.IsEmpty();
}

// The box half-width; a window wider than the image averages the same pixels as one just as wide.
int BlurBoxRadius(double radius, int w, int h) { return int(std::min<double>(radius, double(std::max(w, h)) + 1.0)); }

template <class TPx>
bool BlurEntry(const TFilterArea& area, typename TPx::Tiled& image, double radius,
               const TBlurCombine<typename TPx::Value>* combine = nullptr)
{
    TBlurWorkRect rect;
    if (!(radius > 0.0) || !std::isfinite(radius) || !BlurWorkRectOf(area, image, rect))
        return true;
    if (radius < 9.0)
        return BlurWithKernel<TPx>(area, image, rect, radius, combine);
    const int r = BlurBoxRadius(radius, image.Width(), image.Height());
    if constexpr (TPx::kColour)
        return BlurWithBoxesColour<TPx>(area, image, rect, r, combine);
    else
        return BlurWithBoxesPlain<TPx>(area, image, rect, r);
}

}  // namespace

bool GaussBlur32(const TFilterArea& area, CImageTile32& image, double radius)
{
    return BlurEntry<TBlurColour32>(area, image, radius);
}

bool GaussBlur64(const TFilterArea& area, CImageTile64& image, double radius)
{
    return BlurEntry<TBlurColour64>(area, image, radius);
}

bool GaussBlur16(const TFilterArea& area, CImageTile16& image, double radius)
{
    return BlurEntry<TBlurPlain16>(area, image, radius);
}

bool GaussBlur8(const TFilterArea& area, CImageTile8& image, double radius)
{
    return BlurEntry<TBlurPlain8>(area, image, radius);
}

bool GaussBlurCombine32(const TFilterArea& area, CImageTile32& image, double radius,
                        const TBlurCombine<uint32_t>& combine)
{
    return !area.mask && BlurEntry<TBlurColour32>(area, image, radius, &combine);
}

bool GaussBlurCombine64(const TFilterArea& area, CImageTile64& image, double radius,
                        const TBlurCombine<uint64_t>& combine)
{
    return !area.mask && BlurEntry<TBlurColour64>(area, image, radius, &combine);
}
