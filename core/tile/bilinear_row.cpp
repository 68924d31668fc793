#include "core/tile/bilinear_row.h"

#include <emmintrin.h>

#include <algorithm>

#include "core/blend/channel_math.h"
#include "core/image/image_sample.h"
#include "core/span/span_path.h"
#include "core/tile/bilinear_row_body.h"

#define INKTHISTLE_ROW_INLINE inline __attribute__((always_inline))

namespace {

struct TRowSse2 {
    using Reg = __m128i;
    static constexpr int kLanes = 4;
    INKTHISTLE_ROW_INLINE static Reg Set1(int v) { return _mm_set1_epi32(v); }
    INKTHISTLE_ROW_INLINE static Reg Load(const int* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
    INKTHISTLE_ROW_INLINE static void Store(uint32_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    INKTHISTLE_ROW_INLINE static Reg Add(Reg a, Reg b) { return _mm_add_epi32(a, b); }
    INKTHISTLE_ROW_INLINE static Reg Sub(Reg a, Reg b) { return _mm_sub_epi32(a, b); }
    INKTHISTLE_ROW_INLINE static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
    INKTHISTLE_ROW_INLINE static Reg AndNot(Reg a, Reg b) { return _mm_andnot_si128(a, b); }
    INKTHISTLE_ROW_INLINE static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
    INKTHISTLE_ROW_INLINE static Reg Xor(Reg a, Reg b) { return _mm_xor_si128(a, b); }
    INKTHISTLE_ROW_INLINE static Reg Not(Reg a) { return _mm_xor_si128(a, _mm_set1_epi32(-1)); }
    INKTHISTLE_ROW_INLINE static Reg CmpEq(Reg a, Reg b) { return _mm_cmpeq_epi32(a, b); }
    INKTHISTLE_ROW_INLINE static Reg Srai(Reg a, int n) { return _mm_srai_epi32(a, n); }
    INKTHISTLE_ROW_INLINE static Reg Srli(Reg a, int n) { return _mm_srli_epi32(a, n); }
    INKTHISTLE_ROW_INLINE static Reg Slli(Reg a, int n) { return _mm_slli_epi32(a, n); }
    INKTHISTLE_ROW_INLINE static Reg Mullo16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
    INKTHISTLE_ROW_INLINE static Reg Srli16(Reg a, int n) { return _mm_srli_epi16(a, n); }
    INKTHISTLE_ROW_INLINE static Reg Slli16(Reg a, int n) { return _mm_slli_epi16(a, n); }
    INKTHISTLE_ROW_INLINE static int MoveMask(Reg a) { return _mm_movemask_ps(_mm_castsi128_ps(a)); }
    // The block of each lane: the pairs (x, x + 1) of both rows as 64-bit loads, sorted into q0 .. q3.
    INKTHISTLE_ROW_INLINE static void Gather(const uint32_t* r0, const uint32_t* r1, Reg x, Reg& q0, Reg& q1, Reg& q2,
                                             Reg& q3)
    {
        alignas(16) int e[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(e), x);
        Pairs(r0, e, q0, q1);
        Pairs(r1, e, q2, q3);
    }
    INKTHISTLE_ROW_INLINE static void Pairs(const uint32_t* r, const int* e, Reg& left, Reg& right)
    {
        const auto pair = [r](int k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + k)); };
        const __m128 a = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(e[0]), pair(e[1])));
        const __m128 b = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(e[2]), pair(e[3])));
        left = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        right = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
};

}  // namespace

#include "core/tile/bilinear_row_vec.h"

namespace koru {
namespace bilinear_row {
namespace {

// The interior sample of the 2 x 2 block q at fractions (u, v) in 16.16.
inline uint32_t Mix(const uint32_t q[4], int u, int v)
{
    if (q[0] == q[1] && q[0] == q[2] && q[0] == q[3])
        return q[0];
    const TBilinearWeights w = BilinearWeights(u, v);
    const uint32_t a = q[0] >> 24;
    if (a == 0 || (q[1] >> 24) != a || (q[2] >> 24) != a || (q[3] >> 24) != a)
        return MixBilinear(q, w);
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = ((q[0] >> shift) & 255u) * w.tl + ((q[1] >> shift) & 255u) * w.tr +
                           ((q[2] >> shift) & 255u) * w.bl + ((q[3] >> shift) & 255u) * w.br;
        out |= R8(s) << shift;
    }
    return out;
}

// Elements x0 .. x0 + len - 1 of source row y (all inside the image) into out.
void CopySourceRow(const CImageTile32& src, int x0, int y, int len, uint32_t* out)
{
    constexpr int kSide = CImageTile32::kSide, kShift = CImageTile32::kShift, kMask = kSide - 1;
    const ptrdiff_t rowBase = ptrdiff_t(y >> kShift) * src.TilesX();
    const ptrdiff_t inTile = ptrdiff_t(y & kMask) << kShift;
    for (int x = x0, end = x0 + len; x < end;) {
        const int n = std::min(end - x, kSide - (x & kMask));
        const ptrdiff_t t = rowBase + (x >> kShift);
        if (const CImage32* tile = src.Tiles()[t]) {
            // Short pieces: a plain vector loop beats the library copy's start-up.
            const uint32_t* from = tile->Data() + inTile + (x & kMask);
            int k = 0;
            for (; k + 4 <= n; k += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
            for (; k < n; ++k)
                out[k] = from[k];
        } else {
            std::fill_n(out, n, src.UniformValues()[t]);
        }
        out += n;
        x += n;
    }
}

// The samples in pieces whose source rows (at most kRowSpan elements) are first copied out of the tiles;
// the body then reads them as plain rows.
void Walk(const CImageTile32& src, int u, int v, int du, int count, uint32_t* out, TBody body)
{
    constexpr int kRowSpan = 1024;
    alignas(32) uint32_t top[kRowSpan], bottom[kRowSpan];
    const int y = v >> 16;
    const int64_t reach = du == 0 ? int64_t(count) : std::max<int64_t>(1, int64_t(kRowSpan - 2) * 65536 / std::abs(int64_t(du)));
    for (int i = 0; i < count;) {
        const int n = int(std::min<int64_t>(count - i, reach));
        const int xa = u >> 16, xb = int((int64_t(u) + int64_t(n - 1) * du) >> 16);
        const int x0 = std::min(xa, xb), len = std::max(xa, xb) - x0 + 2;
        CopySourceRow(src, x0, y, len, top);
        CopySourceRow(src, x0, y + 1, len, bottom);
        body(top, bottom, int(uint32_t(u) - (uint32_t(x0) << 16)), v, du, n, out + i);
        i += n;
        u = int(uint32_t(u) + uint32_t(n) * uint32_t(du));
    }
}

}  // namespace

void ScalarBody(const uint32_t* r0, const uint32_t* r1, int u, int v, int du, int n, uint32_t* out)
{
    for (int i = 0; i < n; ++i, u = int(uint32_t(u) + uint32_t(du))) {
        const int x = u >> 16;
        const uint32_t q[4] = {r0[x], r0[x + 1], r1[x], r1[x + 1]};
        out[i] = Mix(q, u, v);
    }
}

void Sse2Body(const uint32_t* r0, const uint32_t* r1, int u, int v, int du, int n, uint32_t* out)
{
    VecBody<TRowSse2>(r0, r1, u, v, du, n, out);
}

}  // namespace bilinear_row

bool SampleBilinearRow32With(EBilinearRowPath path, const CImageTile32& src, int u, int v, int du, int count,
                             uint32_t* out)
{
    bilinear_row::TBody body = bilinear_row::ScalarBody;
    if (path == EBilinearRowPath::kSse2)
        body = bilinear_row::Sse2Body;
    else if (path == EBilinearRowPath::kAvx2) {
        if (!CpuHasAvx2())
            return false;
        body = bilinear_row::Avx2Body;
    }
    bilinear_row::Walk(src, u, v, du, count, out, body);
    return true;
}

void SampleBilinearRow32(const CImageTile32& src, int u, int v, int du, int count, uint32_t* out)
{
    static const bilinear_row::TBody body =
        GetSpanPath() == ESpanPath::kAvx2 ? bilinear_row::Avx2Body : bilinear_row::Sse2Body;
    bilinear_row::Walk(src, u, v, du, count, out, body);
}

}  // namespace koru
