// The AVX2 body of the row samplers. This file alone is built with -mavx2 and shares no inline code with
// the others (its register type and body are local to it; the scalar body is called).

#include <immintrin.h>

#include <cstdint>

#include "core/tile/bilinear_row_body.h"

#define INKTHISTLE_ROW_INLINE inline __attribute__((always_inline))

namespace {

struct TRowAvx2 {
    using Reg = __m256i;
    static constexpr int kLanes = 8;
    static constexpr bool kHasNearGather = true;
    INKTHISTLE_ROW_INLINE static Reg Set1(int v) { return _mm256_set1_epi32(v); }
    INKTHISTLE_ROW_INLINE static Reg Load(const int* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
    INKTHISTLE_ROW_INLINE static void Store(uint32_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    INKTHISTLE_ROW_INLINE static Reg Add(Reg a, Reg b) { return _mm256_add_epi32(a, b); }
    INKTHISTLE_ROW_INLINE static Reg Sub(Reg a, Reg b) { return _mm256_sub_epi32(a, b); }
    INKTHISTLE_ROW_INLINE static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    INKTHISTLE_ROW_INLINE static Reg AndNot(Reg a, Reg b) { return _mm256_andnot_si256(a, b); }
    INKTHISTLE_ROW_INLINE static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    INKTHISTLE_ROW_INLINE static Reg Xor(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
    INKTHISTLE_ROW_INLINE static Reg Not(Reg a) { return _mm256_xor_si256(a, _mm256_set1_epi32(-1)); }
    INKTHISTLE_ROW_INLINE static Reg CmpEq(Reg a, Reg b) { return _mm256_cmpeq_epi32(a, b); }
    INKTHISTLE_ROW_INLINE static Reg Srai(Reg a, int n) { return _mm256_srai_epi32(a, n); }
    INKTHISTLE_ROW_INLINE static Reg Srli(Reg a, int n) { return _mm256_srli_epi32(a, n); }
    INKTHISTLE_ROW_INLINE static Reg Slli(Reg a, int n) { return _mm256_slli_epi32(a, n); }
    INKTHISTLE_ROW_INLINE static Reg Mullo16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
    INKTHISTLE_ROW_INLINE static Reg Srli16(Reg a, int n) { return _mm256_srli_epi16(a, n); }
    INKTHISTLE_ROW_INLINE static Reg Slli16(Reg a, int n) { return _mm256_slli_epi16(a, n); }
    INKTHISTLE_ROW_INLINE static int MoveMask(Reg a) { return _mm256_movemask_ps(_mm256_castsi256_ps(a)); }
    // Whether every lane's alpha is 255.
    INKTHISTLE_ROW_INLINE static bool AllOpaque(Reg a)
    {
        return _mm256_testc_si256(a, _mm256_set1_epi32(int(0xFF000000u)));
    }
    // The block of each lane: the pairs (x, x + 1) of both rows as 64-bit loads (gathers are slow on many
    // CPUs), sorted into q0 .. q3.
    INKTHISTLE_ROW_INLINE static void Gather(const uint32_t* r0, const uint32_t* r1, Reg x, Reg& q0, Reg& q1, Reg& q2,
                                             Reg& q3)
    {
        alignas(32) int e[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(e), x);
        Pairs(r0, e, q0, q1);
        Pairs(r1, e, q2, q3);
    }
    // The same from elements base .. base + 15 of each row, which hold every lane's pair: two loads per row
    // and the lanes picked by index (bit 3 of the index chooses the upper load).
    INKTHISTLE_ROW_INLINE static void GatherNear(const uint32_t* r0, const uint32_t* r1, Reg x, int base, Reg& q0,
                                                 Reg& q1, Reg& q2, Reg& q3)
    {
        const Reg left = _mm256_sub_epi32(x, _mm256_set1_epi32(base)), right = _mm256_add_epi32(left, _mm256_set1_epi32(1));
        const auto load = [](const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
        const auto pick = [](Reg lo, Reg hi, Reg i) {
            const __m256 a = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(lo, i));
            const __m256 b = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(hi, i));
            return _mm256_castps_si256(_mm256_blendv_ps(a, b, _mm256_castsi256_ps(_mm256_slli_epi32(i, 28))));
        };
        const Reg t0 = load(r0 + base), t1 = load(r0 + base + 8), b0 = load(r1 + base), b1 = load(r1 + base + 8);
        q0 = pick(t0, t1, left);
        q1 = pick(t0, t1, right);
        q2 = pick(b0, b1, left);
        q3 = pick(b0, b1, right);
    }
    // Blocks across two tile columns: x from the left column's start, elements in it picked from its rows'
    // last 16 (a0, a1), the others from the right column's first 16 (b0, b1).
    INKTHISTLE_ROW_INLINE static void GatherAcross(const uint32_t* a0, const uint32_t* a1, const uint32_t* b0,
                                                   const uint32_t* b1, Reg x, Reg& q0, Reg& q1, Reg& q2, Reg& q3)
    {
        constexpr int kSide = koru::bilinear_row::kRowElems, kTail = kSide - 16;
        const Reg one = _mm256_set1_epi32(1);
        const Reg inA = _mm256_sub_epi32(x, _mm256_set1_epi32(kTail)), inB = _mm256_sub_epi32(x, _mm256_set1_epi32(kSide));
        const Reg inA1 = _mm256_add_epi32(inA, one), inB1 = _mm256_add_epi32(inB, one);
        // Lanes whose element (left, right) lies in the left column.
        const __m256 left = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(kSide), x));
        const __m256 right = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(kSide - 1), x));
        const auto load = [](const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
        const auto pick = [](Reg lo, Reg hi, Reg i) {
            const __m256 a = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(lo, i));
            const __m256 b = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(hi, i));
            return _mm256_blendv_ps(a, b, _mm256_castsi256_ps(_mm256_slli_epi32(i, 28)));
        };
        const auto both = [&](const uint32_t* a, const uint32_t* b, Reg& l, Reg& r) {
            const Reg alo = load(a + kTail), ahi = load(a + kTail + 8), blo = load(b), bhi = load(b + 8);
            l = _mm256_castps_si256(_mm256_blendv_ps(pick(blo, bhi, inB), pick(alo, ahi, inA), left));
            r = _mm256_castps_si256(_mm256_blendv_ps(pick(blo, bhi, inB1), pick(alo, ahi, inA1), right));
        };
        both(a0, b0, q0, q1);
        both(a1, b1, q2, q3);
    }
    INKTHISTLE_ROW_INLINE static __m256 Quad(const uint32_t* r, const int* e)
    {
        const auto pair = [r](int k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + k)); };
        const __m128i lo = _mm_unpacklo_epi64(pair(e[0]), pair(e[1]));
        const __m128i hi = _mm_unpacklo_epi64(pair(e[4]), pair(e[5]));
        return _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1));
    }
    INKTHISTLE_ROW_INLINE static void Pairs(const uint32_t* r, const int* e, Reg& left, Reg& right)
    {
        const __m256 a = Quad(r, e), b = Quad(r, e + 2);
        left = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        right = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
};

}  // namespace

#include "core/tile/bilinear_row_vec.h"

namespace koru::bilinear_row {

void Avx2Body(const uint32_t* r0, const uint32_t* r1, int u, int v, int du, int n, uint32_t* out)
{
    VecBody<TRowAvx2>(r0, r1, u, v, du, n, out);
}

void Avx2TileBody(const uint32_t* const* tops, const uint32_t* const* bottoms, int u, int v, int du, int n,
                  uint32_t* out)
{
    VecBodyWith<TRowAvx2>(TTileRowPairs<TRowAvx2>{tops, bottoms}, u, v, du, n, out);
}

}  // namespace koru::bilinear_row
