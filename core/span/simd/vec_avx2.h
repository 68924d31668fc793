/*
 * Wraps AVX2 intrinsics as static functions of a type without state, under the same names and
 * signatures as the SSE2 twin, so a kernel template can take either type as its parameter. Pixels
 * are loaded unaligned, widened by the unpacks or the widening loaders, worked on in 16, 32 or
 * 64-bit lanes or as floats, and packed back. The unpacks and packs each stay within a 128-bit
 * half, so a low and high unpack followed by the matching pack restores the order. The widening
 * loaders and Narrow64To32 cross the halves and give lanes in memory order.
 */
#pragma once
// The AVX2 vector of the span kernels: 256 bits, eight 32-bit or four 64-bit pixels, with the operations
// of TVecSse2 working within each 128-bit half. Only for files compiled with -mavx2; local to the file
// that includes it.

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#ifndef INKTHISTLE_VEC_INLINE
#define INKTHISTLE_VEC_INLINE inline __attribute__((always_inline))
#endif

namespace {

struct TVecAvx2 {
    using R = __m256i;
    using F = __m256;
    static constexpr int kBytes = 32;
    // Movemask8 gives one bit per byte, here 32 ones, which as an int is -1. The twin's value is
    // 0xffff, so generic code must compare with kAllBits.
    static constexpr int kAllBits = -1;

    INKTHISTLE_VEC_INLINE static R Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    INKTHISTLE_VEC_INLINE static void Store(void* p, R v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    INKTHISTLE_VEC_INLINE static R Zero() { return _mm256_setzero_si256(); }
    // Copies the low 16 bits into both halves of a 32-bit lane: 0x12 gives 0x00120012, and -1
    // gives 0xffffffff. The multiplication is unsigned because that last product would overflow an
    // int.
    INKTHISTLE_VEC_INLINE static R Set16(int v) { return _mm256_set1_epi32(int((uint32_t(v) & 0xffff) * 0x10001u)); }
    INKTHISTLE_VEC_INLINE static R Set32(uint32_t v) { return _mm256_set1_epi32(int(v)); }
    INKTHISTLE_VEC_INLINE static R Set64(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }

    INKTHISTLE_VEC_INLINE static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
    INKTHISTLE_VEC_INLINE static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
    INKTHISTLE_VEC_INLINE static R SubsU16(R a, R b) { return _mm256_subs_epu16(a, b); }
    INKTHISTLE_VEC_INLINE static R Add32(R a, R b) { return _mm256_add_epi32(a, b); }
    INKTHISTLE_VEC_INLINE static R Sub32(R a, R b) { return _mm256_sub_epi32(a, b); }
    INKTHISTLE_VEC_INLINE static R Add64(R a, R b) { return _mm256_add_epi64(a, b); }
    INKTHISTLE_VEC_INLINE static R Sub64(R a, R b) { return _mm256_sub_epi64(a, b); }
    INKTHISTLE_VEC_INLINE static R Mullo16(R a, R b) { return _mm256_mullo_epi16(a, b); }
    INKTHISTLE_VEC_INLINE static R Mulhi16(R a, R b) { return _mm256_mulhi_epu16(a, b); }
    // Multiplies just the low 32 bits of each 64-bit lane; the upper halves are ignored and need a
    // Srli64 by 32 first.
    INKTHISTLE_VEC_INLINE static R MulU32(R a, R b) { return _mm256_mul_epu32(a, b); }

    INKTHISTLE_VEC_INLINE static R Srli16(R a, int n) { return _mm256_srli_epi16(a, n); }
    INKTHISTLE_VEC_INLINE static R Slli16(R a, int n) { return _mm256_slli_epi16(a, n); }
    INKTHISTLE_VEC_INLINE static R Srli32(R a, int n) { return _mm256_srli_epi32(a, n); }
    INKTHISTLE_VEC_INLINE static R Slli32(R a, int n) { return _mm256_slli_epi32(a, n); }
    INKTHISTLE_VEC_INLINE static R Srli64(R a, int n) { return _mm256_srli_epi64(a, n); }
    INKTHISTLE_VEC_INLINE static R Slli64(R a, int n) { return _mm256_slli_epi64(a, n); }

    INKTHISTLE_VEC_INLINE static R And(R a, R b) { return _mm256_and_si256(a, b); }
    INKTHISTLE_VEC_INLINE static R Or(R a, R b) { return _mm256_or_si256(a, b); }
    INKTHISTLE_VEC_INLINE static R Xor(R a, R b) { return _mm256_xor_si256(a, b); }
    INKTHISTLE_VEC_INLINE static R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }
    // The blend tests only the top bit of each byte, while the twin selects bit by bit. The two
    // agree only if every mask byte is 0 or 0xff, as the compares produce.
    INKTHISTLE_VEC_INLINE static R Select(R mask, R a, R b) { return _mm256_blendv_epi8(b, a, mask); }
    INKTHISTLE_VEC_INLINE static R Cmpeq16(R a, R b) { return _mm256_cmpeq_epi16(a, b); }
    INKTHISTLE_VEC_INLINE static R Cmpeq32(R a, R b) { return _mm256_cmpeq_epi32(a, b); }
    INKTHISTLE_VEC_INLINE static int Movemask8(R a) { return _mm256_movemask_epi8(a); }
    INKTHISTLE_VEC_INLINE static bool AllClear(R a, R mask) { return _mm256_testz_si256(a, mask); }
    INKTHISTLE_VEC_INLINE static bool AllSet(R a, R mask) { return _mm256_testc_si256(a, mask); }
    // Unsigned bytes of a times signed bytes of b, adjacent products summed into 16-bit lanes.
    static constexpr bool kHasMaddUbs = true;
    // Sums saturate as signed values: 255 * 127 twice is 64770 and gives 32767. Kernels must test
    // kHasMaddUbs first, since the twin's version just returns a.
    INKTHISTLE_VEC_INLINE static R MaddUbs(R a, R b) { return _mm256_maddubs_epi16(a, b); }
    INKTHISTLE_VEC_INLINE static R Unpacklo8(R a, R b) { return _mm256_unpacklo_epi8(a, b); }
    INKTHISTLE_VEC_INLINE static R Unpackhi8(R a, R b) { return _mm256_unpackhi_epi8(a, b); }
    INKTHISTLE_VEC_INLINE static R Unpacklo32(R a, R b) { return _mm256_unpacklo_epi32(a, b); }
    INKTHISTLE_VEC_INLINE static R Unpackhi32(R a, R b) { return _mm256_unpackhi_epi32(a, b); }
    // Lanes are read as signed: 256 to 32767 become 255, but 0x8000 and above become 0.
    INKTHISTLE_VEC_INLINE static R PackU16To8(R a, R b) { return _mm256_packus_epi16(a, b); }

    // The four channels of one pixel in the lanes of a double vector.
    INKTHISTLE_VEC_INLINE static void Quotients64(uint64_t dp, uint64_t sp, uint64_t f, uint64_t dstW, uint64_t g,
                                                  uint64_t q[3])
    {
        const __m128i d = _mm_cvtepu16_epi32(_mm_cvtsi64_si128(static_cast<long long>(dp)));
        const __m128i s = _mm_cvtepu16_epi32(_mm_cvtsi64_si128(static_cast<long long>(sp)));
        // Both products and their sum must stay below 2^53 to be exact, as in the twin's integer
        // numerator.
        const __m256d num = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(s), _mm256_set1_pd(double(f))),
                                          _mm256_mul_pd(_mm256_cvtepi32_pd(d), _mm256_set1_pd(double(dstW))));
        // Truncates, so s = 300, f = 2, d = 100, dstW = 1, g = 3 gives 700 / 3 = 233. A quotient
        // must fit a signed 32-bit int.
        __m128i qi = _mm256_cvttpd_epi32(_mm256_div_pd(num, _mm256_set1_pd(double(g))));
        // Equal channels keep d whatever the weights: d = s = 5 with f = dstW = 1 and g = 3 would
        // otherwise become 3.
        qi = _mm_blendv_epi8(qi, d, _mm_cmpeq_epi32(d, s));
        q[0] = uint32_t(_mm_cvtsi128_si32(qi));
        q[1] = uint32_t(_mm_extract_epi32(qi, 1));
        q[2] = uint32_t(_mm_extract_epi32(qi, 2));
    }

    INKTHISTLE_VEC_INLINE static R Unpacklo16(R a, R b) { return _mm256_unpacklo_epi16(a, b); }
    INKTHISTLE_VEC_INLINE static R Unpackhi16(R a, R b) { return _mm256_unpackhi_epi16(a, b); }
    // Agrees with the twin only for lanes from 0 to 65535: 70000 saturates to 65535 here but wraps
    // to 4464 there.
    INKTHISTLE_VEC_INLINE static R PackU32To16(R a, R b) { return _mm256_packus_epi32(a, b); }
    INKTHISTLE_VEC_INLINE static R BcastAlpha16(R a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xff), 0xff); }
    INKTHISTLE_VEC_INLINE static R BcastLow16(R a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0x00), 0x00); }

    INKTHISTLE_VEC_INLINE static R LoadBytes32(const uint8_t* p)
    {
        // Eight bytes are read, twice as many as in the twin, so p must have kBytes / 4 readable
        // bytes.
        long long v;
        std::memcpy(&v, p, 8);
        return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(v));
    }
    INKTHISTLE_VEC_INLINE static R LoadWords32(const uint16_t* p)
    {
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    INKTHISTLE_VEC_INLINE static R LoadWords64(const uint16_t* p)
    {
        return _mm256_cvtepu16_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    INKTHISTLE_VEC_INLINE static R IsZero64(R a) { return _mm256_cmpeq_epi64(a, _mm256_setzero_si256()); }
    // The packs work within halves: the pixels come out as 0 1 4 5 2 3 6 7 and are put back in order.
    INKTHISTLE_VEC_INLINE static void Narrow64To32(const uint64_t* p, R* hi, R* lo)
    {
        // Reads eight pixels, 64 bytes. Shift and mask leave each lane at most 255, so the pack
        // never saturates: 0x1234 gives 0x12 in hi and 0x34 in lo. The selector 0xd8 takes
        // quadwords 0, 2, 1, 3.
        const R a = Load(p), b = Load(p + 4), m = _mm256_set1_epi16(0xff);
        *hi = _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8)), 0xd8);
        *lo = _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_and_si256(a, m), _mm256_and_si256(b, m)), 0xd8);
    }
    INKTHISTLE_VEC_INLINE static R LoadBytes64(const uint8_t* p)
    {
        int v;
        std::memcpy(&v, p, 4);
        return _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(v));
    }

    INKTHISTLE_VEC_INLINE static F ToFloat(R a) { return _mm256_cvtepi32_ps(a); }
    // Rounds toward zero; NaN and values outside the int range give 0x80000000.
    INKTHISTLE_VEC_INLINE static R TruncToInt(F a) { return _mm256_cvttps_epi32(a); }
    INKTHISTLE_VEC_INLINE static F SetF(float v) { return _mm256_set1_ps(v); }
    INKTHISTLE_VEC_INLINE static F AddF(F a, F b) { return _mm256_add_ps(a, b); }
    INKTHISTLE_VEC_INLINE static F SubF(F a, F b) { return _mm256_sub_ps(a, b); }
    INKTHISTLE_VEC_INLINE static F MulF(F a, F b) { return _mm256_mul_ps(a, b); }
    INKTHISTLE_VEC_INLINE static F DivF(F a, F b) { return _mm256_div_ps(a, b); }
    // Yields all ones or all zeros per lane, fit as a Select mask; a comparison with NaN is false.
    INKTHISTLE_VEC_INLINE static R CmpGeF(F a, F b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_GE_OQ)); }
};

}  // namespace
