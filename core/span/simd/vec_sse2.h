#pragma once
// The SSE2 vector of the span kernels: 128 bits, four 32-bit or two 64-bit pixels. Every operation works
// within 128-bit lanes, as its AVX2 twin does, so one kernel template serves both. Local to the file
// that includes it.

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#ifndef INKTHISTLE_VEC_INLINE
#define INKTHISTLE_VEC_INLINE inline __attribute__((always_inline))
#endif

namespace {

struct TVecSse2 {
    using R = __m128i;
    using F = __m128;
    static constexpr int kBytes = 16;
    static constexpr int kAllBits = 0xffff;  // Movemask8 of an all-ones vector

    INKTHISTLE_VEC_INLINE static R Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    INKTHISTLE_VEC_INLINE static void Store(void* p, R v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    INKTHISTLE_VEC_INLINE static R Zero() { return _mm_setzero_si128(); }
    INKTHISTLE_VEC_INLINE static R Set16(int v) { return _mm_set1_epi16(short(v)); }
    INKTHISTLE_VEC_INLINE static R Set32(uint32_t v) { return _mm_set1_epi32(int(v)); }
    INKTHISTLE_VEC_INLINE static R Set64(uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }

    INKTHISTLE_VEC_INLINE static R Add16(R a, R b) { return _mm_add_epi16(a, b); }
    INKTHISTLE_VEC_INLINE static R Sub16(R a, R b) { return _mm_sub_epi16(a, b); }
    INKTHISTLE_VEC_INLINE static R SubsU16(R a, R b) { return _mm_subs_epu16(a, b); }
    INKTHISTLE_VEC_INLINE static R Add32(R a, R b) { return _mm_add_epi32(a, b); }
    INKTHISTLE_VEC_INLINE static R Sub32(R a, R b) { return _mm_sub_epi32(a, b); }
    INKTHISTLE_VEC_INLINE static R Add64(R a, R b) { return _mm_add_epi64(a, b); }
    INKTHISTLE_VEC_INLINE static R Sub64(R a, R b) { return _mm_sub_epi64(a, b); }
    INKTHISTLE_VEC_INLINE static R Mullo16(R a, R b) { return _mm_mullo_epi16(a, b); }
    INKTHISTLE_VEC_INLINE static R Mulhi16(R a, R b) { return _mm_mulhi_epu16(a, b); }
    INKTHISTLE_VEC_INLINE static R MulU32(R a, R b) { return _mm_mul_epu32(a, b); }

    INKTHISTLE_VEC_INLINE static R Srli16(R a, int n) { return _mm_srli_epi16(a, n); }
    INKTHISTLE_VEC_INLINE static R Slli16(R a, int n) { return _mm_slli_epi16(a, n); }
    INKTHISTLE_VEC_INLINE static R Srli32(R a, int n) { return _mm_srli_epi32(a, n); }
    INKTHISTLE_VEC_INLINE static R Slli32(R a, int n) { return _mm_slli_epi32(a, n); }
    INKTHISTLE_VEC_INLINE static R Srli64(R a, int n) { return _mm_srli_epi64(a, n); }
    INKTHISTLE_VEC_INLINE static R Slli64(R a, int n) { return _mm_slli_epi64(a, n); }

    INKTHISTLE_VEC_INLINE static R And(R a, R b) { return _mm_and_si128(a, b); }
    INKTHISTLE_VEC_INLINE static R Or(R a, R b) { return _mm_or_si128(a, b); }
    INKTHISTLE_VEC_INLINE static R Xor(R a, R b) { return _mm_xor_si128(a, b); }
    INKTHISTLE_VEC_INLINE static R AndNot(R a, R b) { return _mm_andnot_si128(a, b); }  // ~a & b
    INKTHISTLE_VEC_INLINE static R Select(R mask, R a, R b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
    INKTHISTLE_VEC_INLINE static R Cmpeq16(R a, R b) { return _mm_cmpeq_epi16(a, b); }
    INKTHISTLE_VEC_INLINE static R Cmpeq32(R a, R b) { return _mm_cmpeq_epi32(a, b); }
    INKTHISTLE_VEC_INLINE static int Movemask8(R a) { return _mm_movemask_epi8(a); }
    // Whether every bit of mask is clear (set) in a.
    INKTHISTLE_VEC_INLINE static bool AllClear(R a, R mask)
    {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(a, mask), _mm_setzero_si128())) == 0xffff;
    }
    INKTHISTLE_VEC_INLINE static bool AllSet(R a, R mask)
    {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(a, mask), mask)) == 0xffff;
    }
    // No byte multiply-add on SSE2.
    static constexpr bool kHasMaddUbs = false;
    INKTHISTLE_VEC_INLINE static R MaddUbs(R a, R) { return a; }
    INKTHISTLE_VEC_INLINE static R Unpacklo8(R a, R b) { return _mm_unpacklo_epi8(a, b); }
    INKTHISTLE_VEC_INLINE static R Unpackhi8(R a, R b) { return _mm_unpackhi_epi8(a, b); }
    INKTHISTLE_VEC_INLINE static R Unpacklo32(R a, R b) { return _mm_unpacklo_epi32(a, b); }
    INKTHISTLE_VEC_INLINE static R Unpackhi32(R a, R b) { return _mm_unpackhi_epi32(a, b); }
    INKTHISTLE_VEC_INLINE static R PackU16To8(R a, R b) { return _mm_packus_epi16(a, b); }

    // Per colour channel c of two 64-bit pixels: d == s ? d : trunc((s f + d dstW) / g), in double
    // precision (exact: the numerators stay below 2^53).
    INKTHISTLE_VEC_INLINE static void Quotients64(uint64_t dp, uint64_t sp, uint64_t f, uint64_t dstW, uint64_t g,
                                                  uint64_t q[3])
    {
        const double div = double(g);
        for (int c = 0; c < 3; ++c) {
            const uint64_t d = (dp >> (16 * c)) & 0xffff, s = (sp >> (16 * c)) & 0xffff;
            q[c] = d == s ? d : uint64_t(double(s * f + d * dstW) / div);
        }
    }

    INKTHISTLE_VEC_INLINE static R Unpacklo16(R a, R b) { return _mm_unpacklo_epi16(a, b); }
    INKTHISTLE_VEC_INLINE static R Unpackhi16(R a, R b) { return _mm_unpackhi_epi16(a, b); }
    // 32-bit lanes below 65536 into 16-bit lanes, a's first.
    INKTHISTLE_VEC_INLINE static R PackU32To16(R a, R b)
    {
        a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
        b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
        return _mm_packs_epi32(a, b);
    }
    // Lane 3 (the alpha of a 64-bit pixel) and lane 0 of each group of four 16-bit lanes, into all four.
    INKTHISTLE_VEC_INLINE static R BcastAlpha16(R a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xff), 0xff); }
    INKTHISTLE_VEC_INLINE static R BcastLow16(R a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0x00), 0x00); }

    // Four bytes into four 32-bit lanes; two bytes into two 64-bit lanes.
    INKTHISTLE_VEC_INLINE static R LoadBytes32(const uint8_t* p)
    {
        int v;
        std::memcpy(&v, p, 4);
        const R z = _mm_setzero_si128();
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), z), z);
    }
    // Four 16-bit values into four 32-bit lanes.
    INKTHISTLE_VEC_INLINE static R LoadWords32(const uint16_t* p)
    {
        return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
    }
    // Two 16-bit values into the low 16 bits of two 64-bit lanes.
    INKTHISTLE_VEC_INLINE static R LoadWords64(const uint16_t* p)
    {
        const R z = _mm_setzero_si128();
        return _mm_unpacklo_epi32(_mm_unpacklo_epi16(_mm_cvtsi32_si128(p[0] | p[1] << 16), z), z);
    }
    // All ones in the 64-bit lanes of a that are 0.
    INKTHISTLE_VEC_INLINE static R IsZero64(R a)
    {
        const R z = _mm_cmpeq_epi32(a, _mm_setzero_si128());
        return _mm_and_si128(z, _mm_shuffle_epi32(z, 0xb1));
    }
    // Four 64-bit pixels as 32-bit pixels of their channels' high bytes (hi) and low bytes (lo).
    INKTHISTLE_VEC_INLINE static void Narrow64To32(const uint64_t* p, R* hi, R* lo)
    {
        const R a = Load(p), b = Load(p + 2), m = _mm_set1_epi16(0xff);
        *hi = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        *lo = _mm_packus_epi16(_mm_and_si128(a, m), _mm_and_si128(b, m));
    }
    INKTHISTLE_VEC_INLINE static R LoadBytes64(const uint8_t* p)
    {
        const int v = p[0] | p[1] << 8;
        const R z = _mm_setzero_si128();
        return _mm_unpacklo_epi32(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), z), z), z);
    }

    INKTHISTLE_VEC_INLINE static F ToFloat(R a) { return _mm_cvtepi32_ps(a); }
    INKTHISTLE_VEC_INLINE static R TruncToInt(F a) { return _mm_cvttps_epi32(a); }
    INKTHISTLE_VEC_INLINE static F SetF(float v) { return _mm_set1_ps(v); }
    INKTHISTLE_VEC_INLINE static F AddF(F a, F b) { return _mm_add_ps(a, b); }
    INKTHISTLE_VEC_INLINE static F SubF(F a, F b) { return _mm_sub_ps(a, b); }
    INKTHISTLE_VEC_INLINE static F MulF(F a, F b) { return _mm_mul_ps(a, b); }
    INKTHISTLE_VEC_INLINE static F DivF(F a, F b) { return _mm_div_ps(a, b); }
    INKTHISTLE_VEC_INLINE static R CmpGeF(F a, F b) { return _mm_castps_si128(_mm_cmpge_ps(a, b)); }
};

}  // namespace
