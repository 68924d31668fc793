// The AVX2 body of the bicubic row passes. This file alone is built with -mavx2 (and without FMA) and
// shares no inline code with the others: its register type and body are local to it.

#include <immintrin.h>

#include <cstdint>

#include "core/raster/bicubic_row.h"

#define INKTHISTLE_ROW_INLINE inline __attribute__((always_inline))

namespace {

struct TRowAvx2 {
    using F = __m256;
    using I = __m256i;
    static constexpr int kLanes = 8;
    INKTHISTLE_ROW_INLINE static F Set1F(float v) { return _mm256_set1_ps(v); }
    INKTHISTLE_ROW_INLINE static I Set1I(int v) { return _mm256_set1_epi32(v); }
    INKTHISTLE_ROW_INLINE static F LoadF(const float* p) { return _mm256_loadu_ps(p); }
    INKTHISTLE_ROW_INLINE static I LoadI(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    INKTHISTLE_ROW_INLINE static void StoreI(uint32_t* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    INKTHISTLE_ROW_INLINE static F Add(F a, F b) { return _mm256_add_ps(a, b); }
    INKTHISTLE_ROW_INLINE static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
    INKTHISTLE_ROW_INLINE static F Div(F a, F b) { return _mm256_div_ps(a, b); }
    INKTHISTLE_ROW_INLINE static F Min(F a, F b) { return _mm256_min_ps(a, b); }
    INKTHISTLE_ROW_INLINE static F Max(F a, F b) { return _mm256_max_ps(a, b); }
    INKTHISTLE_ROW_INLINE static F CmpEq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    INKTHISTLE_ROW_INLINE static F CmpNeq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
    INKTHISTLE_ROW_INLINE static F AndNot(F mask, F b) { return _mm256_andnot_ps(mask, b); }
    // mask ? a : b per lane.
    INKTHISTLE_ROW_INLINE static F Select(F mask, F a, F b) { return _mm256_blendv_ps(b, a, mask); }
    INKTHISTLE_ROW_INLINE static I ToInt(F a) { return _mm256_cvttps_epi32(a); }
    INKTHISTLE_ROW_INLINE static F ToFloat(I a) { return _mm256_cvtepi32_ps(a); }
    INKTHISTLE_ROW_INLINE static I AndI(I a, I b) { return _mm256_and_si256(a, b); }
    INKTHISTLE_ROW_INLINE static I OrI(I a, I b) { return _mm256_or_si256(a, b); }
    template <int kShift>
    INKTHISTLE_ROW_INLINE static I SrliI(I a)
    {
        return _mm256_srli_epi32(a, kShift);
    }
    template <int kShift>
    INKTHISTLE_ROW_INLINE static I SlliI(I a)
    {
        return _mm256_slli_epi32(a, kShift);
    }
    // t[k] holds tap k of the eight lanes: each lane's four pixels are one 128-bit load, lanes i and i + 4
    // share a register, and the four registers are transposed within their halves.
    INKTHISTLE_ROW_INLINE static void GatherTaps(const uint32_t* base, const int32_t* start, I t[4])
    {
        const auto pair = [&](int i) {
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + start[i]));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + start[i + 4]));
            return _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1));
        };
        const __m256 r0 = pair(0), r1 = pair(1), r2 = pair(2), r3 = pair(3);
        const __m256 a = _mm256_unpacklo_ps(r0, r1), b = _mm256_unpackhi_ps(r0, r1);
        const __m256 c = _mm256_unpacklo_ps(r2, r3), d = _mm256_unpackhi_ps(r2, r3);
        t[0] = _mm256_castps_si256(_mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(a), _mm256_castps_pd(c))));
        t[1] = _mm256_castps_si256(_mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(a), _mm256_castps_pd(c))));
        t[2] = _mm256_castps_si256(_mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(b), _mm256_castps_pd(d))));
        t[3] = _mm256_castps_si256(_mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(b), _mm256_castps_pd(d))));
    }
};

}  // namespace

#include "core/raster/bicubic_row_vec.h"

namespace koru::bicubic_row {

int TapsAvx2(const uint32_t* base, const TBicubicTaps& taps, int from, int to, uint32_t* out)
{
    return TapsVec<TRowAvx2>(base, taps, from, to, out);
}

int RowsAvx2(const uint32_t* const rows[4], const TCubicWeights& w, int n, uint32_t* out)
{
    return RowsVec<TRowAvx2>(rows, w, n, out);
}

}  // namespace koru::bicubic_row
