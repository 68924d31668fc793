/*
 * Converts pixel rows in two stages: a vector loop, used when the processor has SSSE3, moves four
 * pixels a step and returns the index it reached, and a scalar loop finishes from there. With n =
 * 10 the vector loop runs at x = 0 and 4 and returns 8, leaving pixels 8 and 9. Rows under 6
 * pixels are wholly scalar, with the same result.
 */
#include "core/image/rgb_rows.h"

#include <immintrin.h>

namespace koru {

namespace {

bool RgbRowsHaveSsse3()
{
    // The comma operator runs the CPU detection before its result is asked for; the static keeps
    // the answer for later rows.
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3") != 0);
    return has;
}

// Four pixels a step. A step's 16-byte load or store of triplets covers 4 bytes past its 4 pixels: it stays
// inside the row while 2 more pixels follow, which the next steps or the scalar tail then write.
__attribute__((target("ssse3"))) int PackRgbRowSsse3(const uint32_t* src, uint8_t* rgb, int n)
{
    // A pixel lies in memory as B, G, R, A, so indices 2, 1, 0 pick R, G, B; -1 writes a zero
    // byte.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; x + 6 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 3 * x), _mm_shuffle_epi8(p, order));
    }
    return x;
}

template <bool kKeepAlpha>
__attribute__((target("ssse3"))) int UnpackRgbRowSsse3(const uint8_t* rgb, uint32_t* dst, int n)
{
    // The -1 in every fourth place leaves the alpha byte zero, ready for the OR below.
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
    int x = 0;
    for (; x + 6 <= n; x += 4) {
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * x)), order);
        __m128i* to = reinterpret_cast<__m128i*>(dst + x);
        // Only the keep-alpha form reads dst, and it must do so before the store.
        const __m128i a = kKeepAlpha ? _mm_and_si128(_mm_loadu_si128(to), alpha) : alpha;
        _mm_storeu_si128(to, _mm_or_si128(c, a));
    }
    return x;
}

inline uint32_t RgbRowTriplet(const uint8_t* t)
{
    return uint32_t(t[0]) << 16 | uint32_t(t[1]) << 8 | uint32_t(t[2]);
}

}  // namespace

void PackRgbRow(const uint32_t* src, uint8_t* rgb, int n)
{
    int x = RgbRowsHaveSsse3() ? PackRgbRowSsse3(src, rgb, n) : 0;
    for (; x < n; ++x) {
        const uint32_t p = src[x];
        rgb[3 * x] = uint8_t(p >> 16);
        rgb[3 * x + 1] = uint8_t(p >> 8);
        rgb[3 * x + 2] = uint8_t(p);
    }
}

void UnpackRgbRowOpaque(const uint8_t* rgb, uint32_t* dst, int n)
{
    int x = RgbRowsHaveSsse3() ? UnpackRgbRowSsse3<false>(rgb, dst, n) : 0;
    for (; x < n; ++x)
        dst[x] = 0xFF000000u | RgbRowTriplet(rgb + 3 * x);
}

void UnpackRgbRowKeepAlpha(const uint8_t* rgb, uint32_t* dst, int n)
{
    int x = RgbRowsHaveSsse3() ? UnpackRgbRowSsse3<true>(rgb, dst, n) : 0;
    for (; x < n; ++x)
        dst[x] = (dst[x] & 0xFF000000u) | RgbRowTriplet(rgb + 3 * x);
}

}  // namespace koru
