#pragma once
// The AVX2 vector of the span kernels: 256 bits, eight 32-bit or four 64-bit pixels, with the operations
// of TVecSse2 working within each 128-bit half. Only for files compiled with -mavx2; local to the file
// that includes it.

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace {

struct TVecAvx2 {
    using R = __m256i;
    using F = __m256;
    static constexpr int kBytes = 32;
    static constexpr int kAllBits = -1;

    static R Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void Store(void* p, R v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    static R Zero() { return _mm256_setzero_si256(); }
    static R Set16(int v) { return _mm256_set1_epi16(short(v)); }
    static R Set32(uint32_t v) { return _mm256_set1_epi32(int(v)); }
    static R Set64(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }

    static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
    static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
    static R SubsU16(R a, R b) { return _mm256_subs_epu16(a, b); }
    static R Add32(R a, R b) { return _mm256_add_epi32(a, b); }
    static R Sub32(R a, R b) { return _mm256_sub_epi32(a, b); }
    static R Add64(R a, R b) { return _mm256_add_epi64(a, b); }
    static R Mullo16(R a, R b) { return _mm256_mullo_epi16(a, b); }
    static R Mulhi16(R a, R b) { return _mm256_mulhi_epu16(a, b); }
    static R MulU32(R a, R b) { return _mm256_mul_epu32(a, b); }

    static R Srli16(R a, int n) { return _mm256_srli_epi16(a, n); }
    static R Slli16(R a, int n) { return _mm256_slli_epi16(a, n); }
    static R Srli32(R a, int n) { return _mm256_srli_epi32(a, n); }
    static R Slli32(R a, int n) { return _mm256_slli_epi32(a, n); }
    static R Srli64(R a, int n) { return _mm256_srli_epi64(a, n); }

    static R And(R a, R b) { return _mm256_and_si256(a, b); }
    static R Or(R a, R b) { return _mm256_or_si256(a, b); }
    static R Xor(R a, R b) { return _mm256_xor_si256(a, b); }
    static R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }
    static R Select(R mask, R a, R b) { return _mm256_blendv_epi8(b, a, mask); }
    static R Cmpeq16(R a, R b) { return _mm256_cmpeq_epi16(a, b); }
    static R Cmpeq32(R a, R b) { return _mm256_cmpeq_epi32(a, b); }
    static int Movemask8(R a) { return _mm256_movemask_epi8(a); }

    static R Unpacklo16(R a, R b) { return _mm256_unpacklo_epi16(a, b); }
    static R Unpackhi16(R a, R b) { return _mm256_unpackhi_epi16(a, b); }
    static R PackU32To16(R a, R b) { return _mm256_packus_epi32(a, b); }
    static R BcastAlpha16(R a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xff), 0xff); }
    static R BcastLow16(R a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0x00), 0x00); }

    static R LoadBytes32(const uint8_t* p)
    {
        long long v;
        std::memcpy(&v, p, 8);
        return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(v));
    }
    static R LoadBytes64(const uint8_t* p)
    {
        int v;
        std::memcpy(&v, p, 4);
        return _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(v));
    }

    static F ToFloat(R a) { return _mm256_cvtepi32_ps(a); }
    static R TruncToInt(F a) { return _mm256_cvttps_epi32(a); }
    static F SetF(float v) { return _mm256_set1_ps(v); }
    static F AddF(F a, F b) { return _mm256_add_ps(a, b); }
    static F SubF(F a, F b) { return _mm256_sub_ps(a, b); }
    static F MulF(F a, F b) { return _mm256_mul_ps(a, b); }
    static F DivF(F a, F b) { return _mm256_div_ps(a, b); }
    static R CmpGeF(F a, F b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_GE_OQ)); }
    static R CmpLtF(F a, F b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_LT_OQ)); }
};

}  // namespace
