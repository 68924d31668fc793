// The bicubic row passes: the phase weights, the SSE2 form and the choice of form.

#include "core/raster/bicubic_row.h"

#include <emmintrin.h>

#include "core/span/span_path.h"

// Has to be defined before bicubic_row_vec.h is included below, since that header marks its
// templates with it.
#define INKTHISTLE_ROW_INLINE inline __attribute__((always_inline))

namespace {

// The operations TapsVec and RowsVec are written over, four lanes at a time. It sits in the
// unnamed namespace, so the templates instantiated with it stay local to this file and cannot be
// merged with those built for AVX2.
struct TRowSse2 {
    using F = __m128;
    using I = __m128i;
    static constexpr int kLanes = 4;
    INKTHISTLE_ROW_INLINE static F Set1F(float v) { return _mm_set1_ps(v); }
    INKTHISTLE_ROW_INLINE static I Set1I(int v) { return _mm_set1_epi32(v); }
    INKTHISTLE_ROW_INLINE static F LoadF(const float* p) { return _mm_loadu_ps(p); }
    INKTHISTLE_ROW_INLINE static I LoadI(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    INKTHISTLE_ROW_INLINE static void StoreI(uint32_t* p, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    INKTHISTLE_ROW_INLINE static F Add(F a, F b) { return _mm_add_ps(a, b); }
    INKTHISTLE_ROW_INLINE static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
    // Divides in every lane, even where the mixed alpha is 0; MixChannel's Select then drops those
    // quotients.
    INKTHISTLE_ROW_INLINE static F Div(F a, F b) { return _mm_div_ps(a, b); }
    INKTHISTLE_ROW_INLINE static F Min(F a, F b) { return _mm_min_ps(a, b); }
    INKTHISTLE_ROW_INLINE static F Max(F a, F b) { return _mm_max_ps(a, b); }
    // Comparisons give all ones or all zeros per lane. Select needs such full masks, because it
    // combines its operands bit by bit.
    INKTHISTLE_ROW_INLINE static F CmpEq(F a, F b) { return _mm_cmpeq_ps(a, b); }
    INKTHISTLE_ROW_INLINE static F CmpNeq(F a, F b) { return _mm_cmpneq_ps(a, b); }
    // The first operand is the one inverted: (NOT mask) AND b. Mix32 relies on this to exclude
    // opaque lanes from the division.
    INKTHISTLE_ROW_INLINE static F AndNot(F mask, F b) { return _mm_andnot_ps(mask, b); }
    // mask ? a : b per lane.
    INKTHISTLE_ROW_INLINE static F Select(F mask, F a, F b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
    // Truncates toward zero, which the + 0.45 rounding depends on: 99.6 becomes 100.05 and gives
    // 100, while 99.5 becomes 99.95 and gives 99.
    INKTHISTLE_ROW_INLINE static I ToInt(F a) { return _mm_cvttps_epi32(a); }
    INKTHISTLE_ROW_INLINE static F ToFloat(I a) { return _mm_cvtepi32_ps(a); }
    INKTHISTLE_ROW_INLINE static I AndI(I a, I b) { return _mm_and_si128(a, b); }
    INKTHISTLE_ROW_INLINE static I OrI(I a, I b) { return _mm_or_si128(a, b); }
    // A logical shift, filling with zeros: an alpha byte of 0xFF comes down as 255, not as -1.
    template <int kShift>
    INKTHISTLE_ROW_INLINE static I SrliI(I a)
    {
        return _mm_srli_epi32(a, kShift);
    }
    template <int kShift>
    INKTHISTLE_ROW_INLINE static I SlliI(I a)
    {
        return _mm_slli_epi32(a, kShift);
    }
    // t[k] holds tap k of the four lanes: each lane's four pixels are one load, the loads transposed.
    INKTHISTLE_ROW_INLINE static void GatherTaps(const uint32_t* base, const int32_t* start, I t[4])
    {
        // Each load reads just the four taps of its lane. The casts only relabel the bits for the
        // float transpose, no value is converted. With start = 0, 1, 1, 2, t[0] holds pixels 0, 1,
        // 1, 2 and t[3] holds pixels 3, 4, 4, 5.
        __m128 r0 = _mm_castsi128_ps(LoadI(base + start[0])), r1 = _mm_castsi128_ps(LoadI(base + start[1]));
        __m128 r2 = _mm_castsi128_ps(LoadI(base + start[2])), r3 = _mm_castsi128_ps(LoadI(base + start[3]));
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        t[0] = _mm_castps_si128(r0);
        t[1] = _mm_castps_si128(r1);
        t[2] = _mm_castps_si128(r2);
        t[3] = _mm_castps_si128(r3);
    }
};

}  // namespace

#include "core/raster/bicubic_row_vec.h"

namespace koru {
namespace bicubic_row {

// bicubic_row_avx2.cpp; whole groups only, the index reached.
int TapsAvx2(const uint32_t* base, const TBicubicTaps& taps, int from, int to, uint32_t* out);
int RowsAvx2(const uint32_t* const rows[4], const TCubicWeights& w, int n, uint32_t* out);

namespace {

// The vector form returns the first index it did not write and the scalar form goes on from there.
// From 3 to 17, AVX2 writes 3 .. 10 and leaves six outputs, SSE2 writes 3 .. 14 and leaves two.
// kScalar does all of them in the scalar loop. The CPU is not checked here, so kAvx2 must be
// passed only where it is present.
void Taps32(EBicubicRowPath path, const uint32_t* base, const TBicubicTaps& taps, int from, int to, uint32_t* out)
{
    int i = from;
    if (path == EBicubicRowPath::kAvx2)
        i = TapsAvx2(base, taps, from, to, out);
    else if (path == EBicubicRowPath::kSse2)
        i = TapsVec<TRowSse2>(base, taps, from, to, out);
    TapsScalar(base, taps, i, to, out);
}

void Rows32(EBicubicRowPath path, const uint32_t* const rows[4], const TCubicWeights& w, int n, uint32_t* out)
{
    int i = 0;
    if (path == EBicubicRowPath::kAvx2)
        i = RowsAvx2(rows, w, n, out);
    else if (path == EBicubicRowPath::kSse2)
        i = RowsVec<TRowSse2>(rows, w, n, out);
    RowsScalar(rows, w, i, n, out);
}

// Decided once, on the first call, and kept for the process. Any span path other than kAvx2
// selects SSE2 here, so kScalar is reached only through the With functions.
EBicubicRowPath ProcessPath()
{
    static const EBicubicRowPath path =
        GetSpanPath() == ESpanPath::kAvx2 ? EBicubicRowPath::kAvx2 : EBicubicRowPath::kSse2;
    return path;
}

}  // namespace
}  // namespace bicubic_row

// The table is built on the first call and lives until the process ends, so the pointer may be
// kept. Dividing by 255 makes the last entry phase 1 exactly; entry 51 is phase 0.2.
const TCubicWeights* BicubicPhaseWeights()
{
    static const struct TTable {
        TCubicWeights w[256];
        TTable()
        {
            for (int p = 0; p < 256; ++p)
                w[p] = CubicWeights(float(p) / 255.0f);
        }
    } table;
    return table.w;
}

template <>
void BicubicTapsRow<uint32_t>(const uint32_t* base, const TBicubicTaps& taps, int from, int to, uint32_t* out)
{
    bicubic_row::Taps32(bicubic_row::ProcessPath(), base, taps, from, to, out);
}

template <>
void BicubicRowsRow<uint32_t>(const uint32_t* const rows[4], const TCubicWeights& w, int n, uint32_t* out)
{
    bicubic_row::Rows32(bicubic_row::ProcessPath(), rows, w, n, out);
}

// Lets the caller force one path, for instance to compare its output with another's. This is the
// check Taps32 leaves to its callers.
bool BicubicTapsRow32With(EBicubicRowPath path, const uint32_t* base, const TBicubicTaps& taps, int from, int to,
                          uint32_t* out)
{
    if (path == EBicubicRowPath::kAvx2 && !CpuHasAvx2())
        return false;
    bicubic_row::Taps32(path, base, taps, from, to, out);
    return true;
}

bool BicubicRowsRow32With(EBicubicRowPath path, const uint32_t* const rows[4], const TCubicWeights& w, int n,
                          uint32_t* out)
{
    if (path == EBicubicRowPath::kAvx2 && !CpuHasAvx2())
        return false;
    bicubic_row::Rows32(path, rows, w, n, out);
    return true;
}

}  // namespace koru
