/*
 * Samples a horizontal run of bilinear pixels from a tiled 32-bit image: positions are 16.16 fixed
 * point, u advances by du per sample and v stays fixed. The entry points pick a walker and a body;
 * the walkers cut the run into pieces, find the tile rows for y and y + 1, and hand each piece on
 * with u rebased to the start of those rows. Tiles are looked up without a bounds check, so the
 * caller must keep every 2 x 2 block inside the tile grid.
 */
#include "core/tile/bilinear_row.h"

#include <emmintrin.h>

#include <algorithm>

#include "core/blend/channel_math.h"
#include "core/image/image_sample.h"
#include "core/span/span_path.h"
#include "core/tile/bilinear_row_body.h"
#include "core/tile/tiled_pixels.h"

#define INKTHISTLE_ROW_INLINE inline __attribute__((always_inline))

namespace {

// The operations VecBody is instantiated with, on four 32-bit lanes; the forms ending in 16 treat
// the same register as eight 16-bit lanes.
struct TRowSse2 {
    using Reg = __m128i;
    static constexpr int kLanes = 4;
    static constexpr bool kHasNearGather = false;
    INKTHISTLE_ROW_INLINE static Reg Set1(int v) { return _mm_set1_epi32(v); }
    // Needs a 16-byte aligned address, while Store accepts any.
    INKTHISTLE_ROW_INLINE static Reg Load(const int* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
    INKTHISTLE_ROW_INLINE static void Store(uint32_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    INKTHISTLE_ROW_INLINE static Reg Add(Reg a, Reg b) { return _mm_add_epi32(a, b); }
    INKTHISTLE_ROW_INLINE static Reg Sub(Reg a, Reg b) { return _mm_sub_epi32(a, b); }
    INKTHISTLE_ROW_INLINE static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
    // Complements the first operand, not the second: ~a & b.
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
    // Whether every lane's alpha is 255.
    INKTHISTLE_ROW_INLINE static bool AllOpaque(Reg a)
    {
        const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
        return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(a, alpha), alpha)) == 0xFFFF;
    }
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
        // a holds the pixels x, x + 1 of lanes 0 and 1, b those of lanes 2 and 3. Taking the even
        // elements of both gives the four left pixels in lane order, the odd ones the four right
        // pixels. The float casts only relabel the bits.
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
    // Colours are averaged directly only when all four alphas are equal and not 0; every other
    // block goes to MixBilinear.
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

// How many of the steps from u by du (at most limit, the first inside) keep u >> 16 within lo .. hi.
int StepsWithin(int u, int du, int lo, int hi, int limit)
{
    int64_t n = limit;
    // Divides the distance to the last position inside by the step, and adds 1 for the first
    // sample. With u 0, du 32768 and hi 0 that is 65535 / 32768 + 1 = 2: positions 0 and 32768
    // stay, 65536 does not. A du of 0 never leaves, so limit stands.
    if (du > 0)
        n = (int64_t(hi) * 65536 + 65535 - u) / du + 1;
    else if (du < 0)
        n = (int64_t(u) - int64_t(lo) * 65536) / -int64_t(du) + 1;
    return int(std::min<int64_t>(n, limit));
}

// Row y of tile column col: the tile's own row, or fill holding the tile's uniform value.
const uint32_t* TileRow(const CImageTile32& src, int col, int y, uint32_t* fill)
{
    constexpr int kShift = CImageTile32::kShift, kMask = CImageTile32::kSide - 1;
    const ptrdiff_t t = ptrdiff_t(y >> kShift) * src.TilesX() + col;
    // A null tile pointer marks a uniform tile, whose single value is spread over a whole row so
    // that bodies can read it like stored pixels.
    if (const CImage32* tile = src.Tiles()[t])
        return tile->Data() + (ptrdiff_t(y & kMask) << kShift);
    std::fill_n(fill, CImageTile32::kSide, src.UniformValues()[t]);
    return fill;
}

// The samples in pieces whose 2 x 2 blocks lie in one tile column, which the body reads in place from the
// two tiles' rows; blocks across two tile columns (x at a tile's last column) are put together from both.
static_assert(CImageTile32::kSide == kRowElems, "bodies read whole tile rows");

void Walk(const CImageTile32& src, int u, int v, int du, int count, uint32_t* out, TBody body)
{
    constexpr int kSide = CImageTile32::kSide, kShift = CImageTile32::kShift, kMask = kSide - 1;
    // Two buffers, because the upper and the lower row can both come from uniform tiles with
    // different values.
    alignas(32) uint32_t fill0[kSide], fill1[kSide];
    const int y = v >> 16;
    for (int i = 0; i < count;) {
        const int x = u >> 16, col = x >> kShift, left = col << kShift;
        int n;
        if ((x & kMask) == kMask) {
            // With lo and hi both x, the piece covers just the samples that share this one block.
            n = StepsWithin(u, du, x, x, count - i);
            const TTiledPixels<CImageTile32> reader(src);
            // In the order top left, top right, bottom left, bottom right, so block and block + 2
            // serve as two rows of two pixels, with x rebased to 0.
            const uint32_t block[4] = {reader.At(x, y), reader.At(x + 1, y), reader.At(x, y + 1), reader.At(x + 1, y + 1)};
            ScalarBody(block, block + 2, int(uint32_t(u) - (uint32_t(x) << 16)), v, du, n, out + i);
        } else {
            // Stops at the last column but one, since the body also reads x + 1. The first sample
            // is already inside, so n is at least 1 and the loop advances.
            n = StepsWithin(u, du, left, left + kSide - 2, count - i);
            body(TileRow(src, col, y, fill0), TileRow(src, col, y + 1, fill1), int(uint32_t(u) - (uint32_t(left) << 16)),
                 v, du, n, out + i);
        }
        i += n;
        // Unsigned, because the step past the last sample may leave the int range, where signed
        // addition would be undefined.
        u = int(uint32_t(u) + uint32_t(n) * uint32_t(du));
    }
}

// Through Avx2TileBody where the steps allow it: the run in pieces of at most kPiece samples, each over the
// rows of the tile columns it spans; a piece that meets a uniform tile goes through Walk.
void WalkTiles(const CImageTile32& src, int u, int v, int du, int count, uint32_t* out)
{
    constexpr int kShift = CImageTile32::kShift, kMask = CImageTile32::kSide - 1, kPiece = 1024;
    // With du below two pixels, 1023 steps plus the right neighbour reach at most 2047 pixels past
    // the first x, so the columns of a piece fit these arrays wherever in a tile it starts.
    constexpr int kColumns = 2 * kPiece / CImageTile32::kSide + 2;
    // The column range below relies on a rising u, and the array size on du below two pixels;
    // other steps take the tile-by-tile walk.
    if (du <= 0 || du >= 2 * 65536) {
        Walk(src, u, v, du, count, out, Avx2Body);
        return;
    }
    const int y = v >> 16;
    // The lower row gets its own tile index and offset: when y is the last row of a tile, y + 1 is
    // row 0 of the tile below.
    const ptrdiff_t top = ptrdiff_t(y >> kShift) * src.TilesX(), bottom = ptrdiff_t((y + 1) >> kShift) * src.TilesX();
    const ptrdiff_t inTop = ptrdiff_t(y & kMask) << kShift, inBottom = ptrdiff_t((y + 1) & kMask) << kShift;
    for (int i = 0; i < count;) {
        const int n = std::min(kPiece, count - i);
        // c1 is the column of the last sample's right neighbour, hence the + 1. The product is
        // formed in 64 bits so that it cannot overflow.
        const int c0 = (u >> 16) >> kShift, c1 = (int((int64_t(u) + int64_t(n - 1) * du) >> 16) + 1) >> kShift;
        const uint32_t* tops[kColumns];
        const uint32_t* bottoms[kColumns];
        bool whole = true;
        // Ends at the first uniform tile, leaving later entries unset; they are not read, as the
        // piece then goes through Walk.
        for (int c = c0; c <= c1 && whole; ++c) {
            const CImage32* a = src.Tiles()[top + c];
            const CImage32* b = src.Tiles()[bottom + c];
            whole = a && b;
            if (whole) {
                tops[c - c0] = a->Data() + inTop;
                bottoms[c - c0] = b->Data() + inBottom;
            }
        }
        if (whole)
            Avx2TileBody(tops, bottoms, int(uint32_t(u) - (uint32_t(c0) << (16 + kShift))), v, du, n, out + i);
        else
            Walk(src, u, v, du, n, out + i, Avx2Body);
        i += n;
        u = int(uint32_t(u) + uint32_t(n) * uint32_t(du));
    }
}

}  // namespace

// Rows r0 and r1 must be readable at x and x + 1 for every step. Walk also calls this with its
// two-pixel blocks, where x stays 0.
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
        // Asks the CPU and not GetSpanPath(), so a forced baseline does not block this path. On
        // false, nothing has been written to out.
        if (!CpuHasAvx2())
            return false;
        bilinear_row::WalkTiles(src, u, v, du, count, out);
        return true;
    }
    bilinear_row::Walk(src, u, v, du, count, out, body);
    return true;
}

void SampleBilinearRow32(const CImageTile32& src, int u, int v, int du, int count, uint32_t* out)
{
    // Follows GetSpanPath(), so the environment can force SSE2 here; the choice is fixed at the
    // first call.
    static const bool avx2 = GetSpanPath() == ESpanPath::kAvx2;
    if (avx2)
        bilinear_row::WalkTiles(src, u, v, du, count, out);
    else
        bilinear_row::Walk(src, u, v, du, count, out, bilinear_row::Sse2Body);
}

}  // namespace koru
