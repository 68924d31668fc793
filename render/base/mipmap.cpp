// The display pyramid: level geometry, full and region rebuilds.

#include "render/base/mipmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "core/blend/channel_math.h"
#include "core/util/parallel_for.h"

#include "core/span/span_path.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define INKTHISTLE_REDUCE_AVX2 1
#endif

using namespace koru;

namespace {

constexpr int kSide = 128;
constexpr int kHalf = 64;
constexpr int64_t kParallelCompactPixels = int64_t(32) * 128 * 128;  // 32 tiles

// ---- Block reductions per source format ----
// Block: the 2 x 2 block at even (x, y) of a tile. Quadrant: the 64 x 64 blocks of a whole tile into dst
// (stride in pixels). Uniform: the block of four pixels of one value, which a uniform tile fills its
// quadrant with.

template <class TImage>
struct TReduce;

// Block and Quadrant of the formats whose tiles are pixel arrays, from the format's At: the reduction of the
// 2 x 2 block whose top-left pixel is p.
template <class TImage, class TFormat>
struct TReduceRows {
    using Dst = typename TImage::Pixel;
    static Dst Block(const TImage& tile, int x, int y) { return TFormat::At(tile.Data() + y * kSide + x); }
    static void Quadrant(const TImage& tile, Dst* dst, ptrdiff_t stride)
    {
        const Dst* src = tile.Data();
        for (int oy = 0; oy < kHalf; ++oy, dst += stride) {
            const Dst* row = src + ptrdiff_t(2 * oy) * kSide;
            for (int ox = 0; ox < kHalf; ++ox)
                dst[ox] = TFormat::At(row + 2 * ox);
        }
    }
};

template <>
struct TReduce<CImage8> : TReduceRows<CImage8, TReduce<CImage8>> {
    static Dst Uniform(uint8_t u) { return u; }
    static Dst At(const uint8_t* p) { return Average2x2_8(p, kSide); }
#if defined(__SSE2__)
    // The same means 16 at a time: byte pairs summed in 16-bit lanes, both rows added, shifted by 2.
    static void Quadrant(const CImage8& tile, Dst* dst, ptrdiff_t stride)
    {
        const __m128i lo = _mm_set1_epi16(0x00FF);
        auto pairs = [lo](const uint8_t* p) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            return _mm_add_epi16(_mm_and_si128(v, lo), _mm_srli_epi16(v, 8));
        };
        const uint8_t* src = tile.Data();
        for (int oy = 0; oy < kHalf; ++oy, dst += stride) {
            const uint8_t* r0 = src + ptrdiff_t(2 * oy) * kSide;
            const uint8_t* r1 = r0 + kSide;
            for (int i = 0; i < kSide; i += 32) {
                const __m128i a = _mm_srli_epi16(_mm_add_epi16(pairs(r0 + i), pairs(r1 + i)), 2);
                const __m128i b = _mm_srli_epi16(_mm_add_epi16(pairs(r0 + i + 16), pairs(r1 + i + 16)), 2);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i / 2), _mm_packus_epi16(a, b));
            }
        }
    }
#endif
};

template <>
struct TReduce<CImage16> : TReduceRows<CImage16, TReduce<CImage16>> {
    static Dst Uniform(uint16_t u) { return u; }
    static Dst At(const uint16_t* p) { return Average2x2_16(p, kSide); }
#if defined(__SSE2__)
    // The same means 8 at a time in 32-bit lanes; packed to 16 bits through the signed pack, offset by
    // 32768 and back.
    static void Quadrant(const CImage16& tile, Dst* dst, ptrdiff_t stride)
    {
        const __m128i lo = _mm_set1_epi32(0xFFFF);
        const __m128i half = _mm_set1_epi32(32768);
        const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
        auto pairs = [lo](const uint16_t* p) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            return _mm_add_epi32(_mm_and_si128(v, lo), _mm_srli_epi32(v, 16));
        };
        const uint16_t* src = tile.Data();
        for (int oy = 0; oy < kHalf; ++oy, dst += stride) {
            const uint16_t* r0 = src + ptrdiff_t(2 * oy) * kSide;
            const uint16_t* r1 = r0 + kSide;
            for (int i = 0; i < kSide; i += 16) {
                const __m128i a = _mm_srli_epi32(_mm_add_epi32(pairs(r0 + i), pairs(r1 + i)), 2);
                const __m128i b = _mm_srli_epi32(_mm_add_epi32(pairs(r0 + i + 8), pairs(r1 + i + 8)), 2);
                const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(a, half), _mm_sub_epi32(b, half));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i / 2), _mm_xor_si128(packed, flip));
            }
        }
    }
#endif
};

// floor(n / s) for n below 2^18 and s in 1..1020 as (n x kInverse[s]) >> 32 with kInverse[s] =
// ceil(2^32 / s): the error n (kInverse[s] s - 2^32) / 2^32 stays below 2^-14 < 1 / s, so it is exact.
struct TInverse1020 {
    uint64_t v[1021];
    TInverse1020()
    {
        v[0] = 0;
        for (uint64_t s = 1; s <= 1020; ++s)
            v[s] = ((uint64_t(1) << 32) + s - 1) / s;
    }
};
const TInverse1020 g_inverse1020;

#if defined(INKTHISTLE_REDUCE_AVX2)
// TReduce<CImage32>::Quadrant's vector form four output pixels at a time: each 128-bit lane does what the
// SSE2 form does for two, so the results are the same bit for bit.
struct TReduceSums256 {
    __m256i n0, s0, n1, s1;
};

__attribute__((target("avx2"))) inline void ReduceRowSums256(const uint32_t* p, TReduceSums256& t)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i even = _mm256_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i pairs = _mm256_unpacklo_epi8(even, _mm256_srli_si256(even, 8));
    const __m256i b0 = _mm256_unpacklo_epi8(pairs, zero), b1 = _mm256_unpackhi_epi8(pairs, zero);
    const __m256i a0 = _mm256_shuffle_epi32(b0, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i a1 = _mm256_shuffle_epi32(b1, _MM_SHUFFLE(3, 3, 3, 3));
    t.n0 = _mm256_add_epi32(t.n0, _mm256_madd_epi16(b0, a0));
    t.n1 = _mm256_add_epi32(t.n1, _mm256_madd_epi16(b1, a1));
    t.s0 = _mm256_add_epi32(t.s0, _mm256_madd_epi16(a0, ones));
    t.s1 = _mm256_add_epi32(t.s1, _mm256_madd_epi16(a1, ones));
}

__attribute__((target("avx2"))) inline __m256i ReduceBlock256(__m256i n, __m256i s)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = _mm256_set_epi32(0, -1, -1, -1, 0, -1, -1, -1);
    const __m256i divisor = _mm256_sub_epi32(s, _mm256_cmpeq_epi32(s, zero));
    const __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(divisor)));
    return _mm256_or_si256(_mm256_and_si256(q, colour), _mm256_andnot_si256(colour, _mm256_srli_epi32(s, 2)));
}

__attribute__((target("avx2"))) void Reduce32QuadrantAvx2(const uint32_t* src, uint32_t* dst, ptrdiff_t stride)
{
    const __m256i zero = _mm256_setzero_si256();
    for (int oy = 0; oy < kHalf; ++oy, dst += stride) {
        const uint32_t* r0 = src + ptrdiff_t(2 * oy) * kSide;
        const uint32_t* r1 = r0 + kSide;
        for (int ox = 0; ox < kHalf; ox += 4) {
            TReduceSums256 t{zero, zero, zero, zero};
            ReduceRowSums256(r0 + 2 * ox, t);
            ReduceRowSums256(r1 + 2 * ox, t);
            const __m256i words = _mm256_packs_epi32(ReduceBlock256(t.n0, t.s0), ReduceBlock256(t.n1, t.s1));
            const __m256i bytes = _mm256_packus_epi16(words, words);
            // Lane 0's low half holds output pixels 0 and 1, lane 1's pixels 2 and 3.
            const __m128i out = _mm_unpacklo_epi64(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + ox), out);
        }
    }
}
#endif

// The 32- and 64-bit blocks take the general weighted formula of Average2x2Alpha32 and Average2x2Alpha64
// without branches (random alphas defeat branch prediction): it also gives four identical pixels back, the
// plain means for equal alphas and 0 for alpha sums the formulas send to 0.
template <>
struct TReduce<CImage32> : TReduceRows<CImage32, TReduce<CImage32>> {
    static Dst Uniform(uint32_t u) { return (u >> 24) ? u : 0u; }
    static Dst At(const uint32_t* p)
    {
        const uint32_t p0 = p[0], p1 = p[1], p2 = p[kSide], p3 = p[kSide + 1];
        const uint32_t a0 = p0 >> 24, a1 = p1 >> 24, a2 = p2 >> 24, a3 = p3 >> 24;
        const uint32_t s = a0 + a1 + a2 + a3;
        const uint64_t inv = g_inverse1020.v[s];  // 0 for s = 0: every channel 0
        auto channel = [&](int shift) {
            const uint32_t n = ((p0 >> shift) & 255) * a0 + ((p1 >> shift) & 255) * a1 +
                               ((p2 >> shift) & 255) * a2 + ((p3 >> shift) & 255) * a3;
            return uint32_t((n * inv) >> 32) << shift;
        };
        return ((s >> 2) << 24) | channel(16) | channel(8) | channel(0);
    }
#if defined(__SSE2__)
    // The same formula two output pixels at a time. Each block's pixel pairs are interleaved channel by
    // channel in 16-bit lanes, so that one multiply-add per row gives the four channel sums x alpha; the
    // quotients by the alpha sum are taken in single precision, exact after truncation (sums below 2^18
    // over divisors up to 1020: a quotient that is not whole lies at least 1 / 1020 below the next integer,
    // the rounding error at most 2^-17).
    static void Quadrant(const CImage32& tile, Dst* dst, ptrdiff_t stride)
    {
#if defined(INKTHISTLE_REDUCE_AVX2)
        static const bool avx2 = GetSpanPath() == ESpanPath::kAvx2;
        if (avx2) {
            Reduce32QuadrantAvx2(tile.Data(), dst, stride);
            return;
        }
#endif
        const __m128i zero = _mm_setzero_si128();
        const __m128i ones = _mm_set1_epi16(1);
        const __m128i colour = _mm_set_epi32(0, -1, -1, -1);
        // A pair of source rows into the two blocks' channel sums (lanes B, G, R, -) and alpha sums.
        struct TSums {
            __m128i n0, s0, n1, s1;
        };
        auto rowSums = [&](const uint32_t* p, TSums& t) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i even = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));  // p0 p2 | p1 p3
            const __m128i pairs = _mm_unpacklo_epi8(even, _mm_srli_si128(even, 8));
            const __m128i b0 = _mm_unpacklo_epi8(pairs, zero), b1 = _mm_unpackhi_epi8(pairs, zero);
            const __m128i a0 = _mm_shuffle_epi32(b0, _MM_SHUFFLE(3, 3, 3, 3));
            const __m128i a1 = _mm_shuffle_epi32(b1, _MM_SHUFFLE(3, 3, 3, 3));
            t.n0 = _mm_add_epi32(t.n0, _mm_madd_epi16(b0, a0));
            t.n1 = _mm_add_epi32(t.n1, _mm_madd_epi16(b1, a1));
            t.s0 = _mm_add_epi32(t.s0, _mm_madd_epi16(a0, ones));
            t.s1 = _mm_add_epi32(t.s1, _mm_madd_epi16(a1, ones));
        };
        auto block = [&](__m128i n, __m128i s) {
            const __m128i divisor = _mm_sub_epi32(s, _mm_cmpeq_epi32(s, zero));  // 0 becomes 1
            const __m128i q = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), _mm_cvtepi32_ps(divisor)));
            return _mm_or_si128(_mm_and_si128(q, colour), _mm_andnot_si128(colour, _mm_srli_epi32(s, 2)));
        };
        const uint32_t* src = tile.Data();
        for (int oy = 0; oy < kHalf; ++oy, dst += stride) {
            const uint32_t* r0 = src + ptrdiff_t(2 * oy) * kSide;
            const uint32_t* r1 = r0 + kSide;
            for (int ox = 0; ox < kHalf; ox += 2) {
                TSums t{zero, zero, zero, zero};
                rowSums(r0 + 2 * ox, t);
                rowSums(r1 + 2 * ox, t);
                const __m128i words = _mm_packs_epi32(block(t.n0, t.s0), block(t.n1, t.s1));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + ox), _mm_packus_epi16(words, words));
            }
        }
    }
#endif
};

template <>
struct TReduce<CImage64> : TReduceRows<CImage64, TReduce<CImage64>> {
    static Dst Uniform(uint64_t u) { return (u >> 48) ? u : 0u; }
    // n / s in double precision is exact after truncation: n < 2^35 and s < 2^19, so a quotient that is
    // not whole lies at least 1 / s below the next integer, far beyond the rounding error.
    static Dst At(const uint64_t* p)
    {
        const uint64_t p0 = p[0], p1 = p[1], p2 = p[kSide], p3 = p[kSide + 1];
        const uint64_t a0 = p0 >> 48, a1 = p1 >> 48, a2 = p2 >> 48, a3 = p3 >> 48;
        const uint64_t s = a0 + a1 + a2 + a3;
        const double ds = double(s + (s == 0));
        auto channel = [&](int shift) {
            const uint64_t n = ((p0 >> shift) & 0xFFFF) * a0 + ((p1 >> shift) & 0xFFFF) * a1 +
                               ((p2 >> shift) & 0xFFFF) * a2 + ((p3 >> shift) & 0xFFFF) * a3;
            return uint64_t(double(n) / ds) << shift;
        };
        const uint64_t out = ((s >> 2) << 48) | channel(32) | channel(16) | channel(0);
        return (s >> 2) ? out : 0;
    }
};

// 1-bit sources reduce into 8 bits: 64 per set pixel, 255 for four. A quadrant goes a byte pair at a time:
// the set-bit counts of the four bit pairs of a byte, packed one per byte, from a table.
struct TBitPairCounts {
    uint32_t counts[256];
    TBitPairCounts()
    {
        static const uint32_t two[4] = {0, 1, 1, 2};
        for (int b = 0; b < 256; ++b)
            counts[b] = two[b & 3] | two[(b >> 2) & 3] << 8 | two[(b >> 4) & 3] << 16 | two[(b >> 6) & 3] << 24;
    }
};
const TBitPairCounts g_bitPairCounts;

template <>
struct TReduce<CImage1> {
    using Dst = uint8_t;
    static Dst Uniform(uint8_t u) { return (u & 1) ? 255 : 0; }
    static Dst Block(const CImage1& tile, int x, int y)
    {
        uint8_t v;
        tile.SampleCoverage2x2Unchecked(&v, x, y);
        return v;
    }
    static void Quadrant(const CImage1& tile, Dst* dst, ptrdiff_t stride)
    {
        static const uint8_t value[5] = {0, 64, 128, 192, 255};
        constexpr int kRowBytes = kSide / 8;
        const uint8_t* src = tile.Pixels();
        for (int oy = 0; oy < kHalf; ++oy, dst += stride) {
            const uint8_t* r0 = src + 2 * oy * kRowBytes;
            const uint8_t* r1 = r0 + kRowBytes;
            for (int i = 0; i < kRowBytes; ++i) {
                const uint32_t n = g_bitPairCounts.counts[r0[i]] + g_bitPairCounts.counts[r1[i]];
                dst[4 * i + 0] = value[n & 0xFF];
                dst[4 * i + 1] = value[(n >> 8) & 0xFF];
                dst[4 * i + 2] = value[(n >> 16) & 0xFF];
                dst[4 * i + 3] = value[n >> 24];
            }
        }
    }
};

// ---- Destination writes ----

// The offset of quadrant q (0 top left, 1 top right, 2 bottom left, 3 bottom right) in its tile.
constexpr ptrdiff_t QuadrantOffset(int q)
{
    return ptrdiff_t((q >> 1) * kHalf) * kSide + (q & 1) * kHalf;
}

// The quadrant of level d that source tile (col, row) maps onto: its tile and the offset of its first pixel
// in that tile. False outside d's grid.
template <class TLevel>
bool QuadrantOf(const TLevel& d, int col, int row, int& dCol, int& dRow, ptrdiff_t& offset)
{
    if (col < 0 || row < 0)
        return false;
    dCol = col >> 1;
    dRow = row >> 1;
    if (dCol >= d.TilesX() || dRow >= d.TilesY())
        return false;
    offset = QuadrantOffset((row & 1) << 1 | (col & 1));
    return true;
}

template <class V>
void FillQuadrantPixels(V* dst, V v)
{
    for (int y = 0; y < kHalf; ++y, dst += kSide)
        std::fill_n(dst, kHalf, v);
}

// The quadrant at dst reduced from tile, or filled with v when there is no tile.
template <class TImage, class V>
void WriteQuadrant(const TImage* tile, V v, V* dst)
{
    if (tile)
        TReduce<TImage>::Quadrant(*tile, dst, kSide);
    else
        FillQuadrantPixels(dst, v);
}

// The quadrant of source tile (col, row) set to v; an unallocated destination tile that already reads v
// stays unallocated.
template <class TLevel>
void FillQuadrant(TLevel& d, int col, int row, typename TLevel::Value v)
{
    int dCol, dRow;
    ptrdiff_t offset;
    if (!QuadrantOf(d, col, row, dCol, dRow, offset))
        return;
    auto* tile = d.GetTile(dCol, dRow);
    if (!tile) {
        if (d.UniformValue(dCol, dRow) == v)
            return;
        tile = d.TileAllocChecked(dCol, dRow);
        if (!tile)
            return;
    }
    FillQuadrantPixels(tile->Data() + offset, v);
}

// Pixel (x, y) of level d within its tile grid set to v; an unallocated tile that already reads v stays so.
template <class TLevel>
void PutLevelPixel(TLevel& d, int x, int y, typename TLevel::Value v)
{
    if (x < 0 || y < 0)
        return;
    const int col = x >> 7, row = y >> 7;
    if (col >= d.TilesX() || row >= d.TilesY())
        return;
    auto* tile = d.GetTile(col, row);
    if (!tile) {
        if (d.UniformValue(col, row) == v)
            return;
        tile = d.TileAllocChecked(col, row);
        if (!tile)
            return;
    }
    tile->Data()[ptrdiff_t(y & (kSide - 1)) * kSide + (x & (kSide - 1))] = v;
}

// ---- One source tile into its quadrant, on the calling thread ----

template <class TSource, class TLevel>
void ReduceTileSerial(const TSource& s, TLevel& d, int col, int row)
{
    using R = TReduce<typename TSource::Image>;
    using V = typename TLevel::Value;
    const auto* tile = s.GetTile(col, row);
    if (!tile) {
        FillQuadrant(d, col, row, R::Uniform(s.UniformValue(col, row)));
        return;
    }
    typename TSource::Value u;
    if (tile->IsUniform(&u)) {
        FillQuadrant(d, col, row, R::Uniform(u));
        return;
    }
    int dCol, dRow;
    ptrdiff_t offset;
    if (!QuadrantOf(d, col, row, dCol, dRow, offset))
        return;
    if (auto* dst = d.GetTile(dCol, dRow)) {
        R::Quadrant(*tile, dst->Data() + offset, kSide);
        return;
    }
    // Reduced aside first, so that a quadrant that reads as the destination's uniform value creates no tile.
    V buffer[kHalf * kHalf];
    R::Quadrant(*tile, buffer, kHalf);
    const V uniform = d.UniformValue(dCol, dRow);
    if (std::all_of(buffer, buffer + kHalf * kHalf, [uniform](V v) { return v == uniform; }))
        return;
    auto* dst = d.TileAllocChecked(dCol, dRow);
    if (!dst)
        return;
    V* out = dst->Data() + offset;
    for (int y = 0; y < kHalf; ++y)
        std::memcpy(out + ptrdiff_t(y) * kSide, buffer + y * kHalf, kHalf * sizeof(V));
}

// Source tiles col0..col1 x row0..row1 (inclusive), cut to those whose quadrant lies in d's grid.
struct TTileSpan {
    int col0 = 0, row0 = 0, col1 = -1, row1 = -1;

    bool IsEmpty() const { return col1 < col0 || row1 < row0; }
    int64_t Count() const { return IsEmpty() ? 0 : int64_t(col1 - col0 + 1) * (row1 - row0 + 1); }
};

template <class TLevel>
TTileSpan TileSpanOf(const TRect& r, const TLevel& d)
{
    TTileSpan t;
    if (r.w <= 0 || r.h <= 0)
        return t;
    t.col0 = std::max(0, r.x >> 7);
    t.row0 = std::max(0, r.y >> 7);
    t.col1 = int(std::min<int64_t>((int64_t(r.x) + r.w - 1) >> 7, int64_t(d.TilesX()) * 2 - 1));
    t.row1 = int(std::min<int64_t>((int64_t(r.y) + r.h - 1) >> 7, int64_t(d.TilesY()) * 2 - 1));
    return t;
}

template <class TSource, class TLevel>
void ReduceTilesInRect(const TSource& s, TLevel& d, const TTileSpan& t)
{
    for (int row = t.row0; row <= t.row1; ++row)
        for (int col = t.col0; col <= t.col1; ++col)
            ReduceTileSerial(s, d, col, row);
}

// The whole of s into d destination tile by destination tile: a tile whose four source tiles are all
// unallocated with uniform 0 is freed; any other is allocated and every quadrant written.
template <class TSource, class TLevel>
void ReduceByDestinationTiles(const TSource& s, TLevel& d)
{
    using R = TReduce<typename TSource::Image>;
    for (int row = 0; row < d.TilesY(); ++row)
        for (int col = 0; col < d.TilesX(); ++col) {
            const typename TSource::Image* tiles[4];
            typename TSource::Value values[4];
            bool empty = true;
            for (int q = 0; q < 4; ++q) {
                const int sc = 2 * col + (q & 1), sr = 2 * row + (q >> 1);
                tiles[q] = s.GetTile(sc, sr);
                values[q] = s.UniformValue(sc, sr);
                empty &= !tiles[q] && values[q] == 0;
            }
            if (empty) {
                d.FreeTile(col, row);
                continue;
            }
            auto* dst = d.TileAllocChecked(col, row);
            if (!dst)
                continue;
            for (int q = 0; q < 4; ++q)
                WriteQuadrant(tiles[q], R::Uniform(values[q]), dst->Data() + QuadrantOffset(q));
        }
}

// The whole of s into a cleared d.
template <class TSource, class TLevel>
void ReduceFull(const TSource& s, TLevel& d)
{
    d.Clear();
    TTileSpan t;
    t.col1 = d.TilesX() * 2 - 1;
    t.row1 = d.TilesY() * 2 - 1;
    ReduceTilesInRect(s, d, t);
}

// ---- Level rectangles ----

// The changed rectangle cut to level 0; one that reaches the right or bottom edge goes on to the end of the
// tile grid there, since the pixels past the edge travel with the edge tiles and levels read them.
template <class TTiled>
TRect ClipToLevelZero(const TRect& r, const TTiled& img)
{
    if (r.w <= 0 || r.h <= 0)
        return TRect();
    // In 64 bits: a rectangle near the ends of the int range must not wrap.
    const int64_t x0 = std::max<int64_t>(r.x, 0), y0 = std::max<int64_t>(r.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(r.x) + r.w, img.Width());
    const int64_t y1 = std::min<int64_t>(int64_t(r.y) + r.h, img.Height());
    if (x1 <= x0 || y1 <= y0)
        return TRect();
    TRect c(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    if (c.Right() == img.Width())
        c.w = img.TilesX() * kSide - c.x;
    if (c.Bottom() == img.Height())
        c.h = img.TilesY() * kSide - c.y;
    return c;
}

// The level-0 rectangle r widened outward to multiples of 2^(i+1) and given in level-i pixels.
TRect LevelRect(const TRect& r, int i)
{
    if (r.w <= 0 || r.h <= 0)
        return TRect();
    const int64_t m = int64_t(1) << (i + 1);
    auto floorTo = [m](int64_t v) { return v >= 0 ? v / m * m : -((-v + m - 1) / m) * m; };
    const int64_t x0 = floorTo(r.x), y0 = floorTo(r.y);
    const int64_t x1 = -floorTo(-(int64_t(r.x) + r.w)), y1 = -floorTo(-(int64_t(r.y) + r.h));
    return TRect(int(x0 >> i), int(y0 >> i), int((x1 - x0) >> i), int((y1 - y0) >> i));
}

// One level of the serial rectangle rebuild: the part r (in s's pixels) of s reduced into d.
template <class TSource, class TLevel>
void ReduceHalfRect(TLevel* d, const TSource* s, TRect r)
{
    using R = TReduce<typename TSource::Image>;
    if (!d || !s)
        return;
    r.SetIntersection(r, TRect(0, 0, s->TilesX() * kSide, s->TilesY() * kSide));
    if (r.w <= 0 || r.h <= 0)
        return;
    const int w = std::max(r.w, 2), h = std::max(r.h, 2);
    if (w + h < 256) {
        const int x0 = r.x & ~1, y0 = r.y & ~1;
        for (int y = y0; y < r.y + h; y += 2)
            for (int x = x0; x < r.x + w; x += 2) {
                const int col = x >> 7, row = y >> 7;
                const auto* tile = s->GetTile(col, row);
                const auto v = tile ? R::Block(*tile, x & (kSide - 1), y & (kSide - 1))
                                    : R::Uniform(s->UniformValue(col, row));
                PutLevelPixel(*d, x >> 1, y >> 1, v);
            }
        return;
    }
    ReduceTilesInRect(*s, *d, TileSpanOf(TRect(r.x, r.y, w, h), *d));
}

// ---- Tile jobs ----

// A destination tile of one level of the parallel rebuild with its quadrants inside the span: the task
// allocates the tile if it has none (its pixels left unfilled when all four quadrants are written) and
// reduces each quadrant from its source tile or fills it with the source's uniform value.
template <class TSource, class TLevel>
struct TReduceTileJob {
    struct TQuadrant {
        const typename TSource::Image* source;  // null: fill with value
        typename TLevel::Value value;
        ptrdiff_t offset;  // of the quadrant's first pixel in the tile; stride 128
    };
    TLevel* level;
    int col, row;
    int count;
    bool compact;  // the tile compacted once written, while it is still in this core's cache
    TQuadrant quadrants[4];

    void Run() const
    {
        auto* dst = level->GetTile(col, row);
        if (!dst)
            dst = count == 4 ? level->TileAllocUnfilled(col, row) : level->TileAllocChecked(col, row);
        if (!dst)
            return;
        for (int q = 0; q < count; ++q)
            WriteQuadrant(quadrants[q].source, quadrants[q].value, dst->Data() + quadrants[q].offset);
        if (compact)
            level->CompactTile(col, row);
    }
};

// Fewer destination tiles than this are reduced on the calling thread: waking the workers costs more than
// they do.
constexpr size_t kReduceTilesInline = 4;

// One level of the parallel rebuild over source tiles t, one task per destination tile, claimed one at a
// time (a level of 16 tiles then keeps 8 threads busy). A destination tile without pixels whose quadrants
// would all read as its uniform value stays so.
// With reduced (one byte per tile of s), the quadrants of the marked tiles are taken as written already; a
// destination tile holding such quadrants is still compacted.
template <class TSource, class TLevel>
void ReduceLevelParallel(const TSource& s, TLevel& d, const TTileSpan& t, bool compact,
                         const std::vector<uint8_t>* reduced = nullptr)
{
    using R = TReduce<typename TSource::Image>;
    using Job = TReduceTileJob<TSource, TLevel>;
    std::vector<Job> jobs;
    if (t.IsEmpty())
        return;
    jobs.reserve(size_t(t.Count() / 4 + 4));
    for (int dRow = std::max(t.row0, 0) >> 1; dRow <= t.row1 >> 1 && dRow < d.TilesY(); ++dRow)
        for (int dCol = std::max(t.col0, 0) >> 1; dCol <= t.col1 >> 1 && dCol < d.TilesX(); ++dCol) {
            Job job{&d, dCol, dRow, 0, compact, {}};
            bool needed = d.GetTile(dCol, dRow) != nullptr;
            for (int q = 0; q < 4; ++q) {
                const int col = 2 * dCol + (q & 1), row = 2 * dRow + (q >> 1);
                int qCol, qRow;
                ptrdiff_t offset;
                if (col < t.col0 || col > t.col1 || row < t.row0 || row > t.row1 ||
                    !QuadrantOf(d, col, row, qCol, qRow, offset))
                    continue;
                if (reduced && (*reduced)[size_t(row) * size_t(s.TilesX()) + size_t(col)])
                    continue;
                const auto* tile = s.GetTile(col, row);
                const auto value = R::Uniform(s.UniformValue(col, row));
                needed = needed || tile || d.UniformValue(dCol, dRow) != value;
                job.quadrants[job.count++] = {tile, value, offset};
            }
            if (needed && (job.count > 0 || (compact && d.GetTile(dCol, dRow))))
                jobs.push_back(job);
        }
    RunJobsClaimed(jobs, kReduceTilesInline, 1);
}

// A span reduced on the calling thread when small, else over the parallel-for. With compact, the
// destination tiles over the span are compacted after their reduction.
template <class TSource, class TLevel>
void ReduceSpan(const TSource& s, TLevel& d, const TTileSpan& t, bool serial, bool compact = false)
{
    if (!serial) {
        ReduceLevelParallel(s, d, t, compact);
        return;
    }
    ReduceTilesInRect(s, d, t);
    if (compact && !t.IsEmpty())
        d.CompactTiles(TRect(std::max(t.col0, 0) / 2 * kSide, std::max(t.row0, 0) / 2 * kSide,
                             (t.col1 / 2 - std::max(t.col0, 0) / 2 + 1) * kSide,
                             (t.row1 / 2 - std::max(t.row0, 0) / 2 + 1) * kSide));
}

}  // namespace

// ---- Construction and geometry ----

template <class TImage, class TLevelImage>
CMipmap<TImage, TLevelImage>::CMipmap()
{
    for (auto& level : m_levels)
        level = new (std::nothrow) Level();
}

template <class TImage, class TLevelImage>
CMipmap<TImage, TLevelImage>::~CMipmap()
{
    FreeLevels();
}

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::SetSourceAndResize(Source* image)
{
    m_source = image;
    return Resize();
}

template <class TImage, class TLevelImage>
TSize CMipmap<TImage, TLevelImage>::LevelSize(int w, int h, int level)
{
    if (level <= 0)
        return TSize{w, h};
    auto side = [level](int v) {
        int s = int(double(v) * (1.0 / double(int64_t(1) << level)));
        if (s & 1)
            ++s;
        return s < 1 ? 1 : s;
    };
    return TSize{side(w), side(h)};
}

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::Resize()
{
    return ResizeLevels(false);
}

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::ResizeLevels(bool pattern)
{
    if (!m_source)
        return false;
    ++m_levelsStamp;
    bool ok = true;
    const int w = m_source->Width(), h = m_source->Height();
    for (int i = 0; i < kLevelCount; ++i) {
        if (!m_levels[i])
            continue;
        TSize size = LevelSize(w, h, i + 1);
        if (pattern) {
            const double f = 1.0 / double(int64_t(1) << (i + 1));
            size = TSize{std::max(1, int(w * f)), std::max(1, int(h * f))};
        }
        // Resize also empties a level that keeps its size.
        if (!m_levels[i]->Resize(size.width, size.height)) {
            // No grid of the new size: the level becomes 0 x 0, which every reader and rebuild skips.
            m_levels[i]->FreeTiles();
            ok = false;
        }
    }
    return ok;
}

template <class TImage, class TLevelImage>
typename CMipmap<TImage, TLevelImage>::Level* CMipmap<TImage, TLevelImage>::GetLevel(int i) const
{
    if (i >= 1 && i <= kLevelCount)
        return m_levels[i - 1];
    if constexpr (std::is_same_v<TImage, TLevelImage>) {
        if (i == 0)
            return m_source;
    }
    return nullptr;
}

// ---- Rebuilds ----

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::Rebuild()
{
    if (!m_source)
        return false;
    for (int i = 0; i < kLevelCount; ++i)
        RebuildLevel(i);
    return true;
}

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::RebuildLevel(int i)
{
    if (!m_source)
        return false;
    if (i < 0 || i >= kLevelCount || !m_levels[i])
        return true;
    if (i == 0)
        ReduceFull(*m_source, *m_levels[0]);
    else if (m_levels[i - 1])
        ReduceFull(*m_levels[i - 1], *m_levels[i]);
    return true;
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::RebuildLevelTile(int i, int col, int row)
{
    if (!m_source || i < 0 || i >= kLevelCount || !m_levels[i] || col < 0 || row < 0)
        return;
    if (i == 0) {
        if (col < m_source->TilesX() && row < m_source->TilesY())
            ReduceTileSerial(*m_source, *m_levels[0], col, row);
    } else if (m_levels[i - 1] && col < m_levels[i - 1]->TilesX() && row < m_levels[i - 1]->TilesY()) {
        ReduceTileSerial(*m_levels[i - 1], *m_levels[i], col, row);
    }
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::ReduceFrom(Level& level, const Level& above)
{
    ReduceFull(above, level);
}

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::ResizeForPattern()
{
    return ResizeLevels(true);
}

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::RebuildRect(int x, int y, int w, int h, int levelCount)
{
    if (!m_source)
        return false;
    const TRect r = ClipToLevelZero(TRect(x, y, w, h), *m_source);
    if (r.w <= 0 || r.h <= 0)
        return false;
    const int n = std::min(levelCount, int(kLevelCount));
    for (int i = 0; i < n; ++i) {
        const TRect li = LevelRect(r, i);
        if (i == 0)
            ReduceHalfRect(m_levels[0], m_source, li);
        else
            ReduceHalfRect(m_levels[i], m_levels[i - 1], li);
    }
    return true;
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::RebuildRectParallel(int x, int y, int w, int h)
{
    RebuildRectParallel(TRect(x, y, w, h), false);
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::RebuildRectParallel(const TRect& rect, bool compact)
{
    if (m_source)
        RebuildLevelsParallel(rect, compact, nullptr);
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::RebuildAllParallel(bool compact, const std::vector<uint8_t>* level1Reduced)
{
    if (!m_source)
        return;
    if (level1Reduced &&
        (level1Reduced->size() != size_t(m_source->TilesX()) * size_t(m_source->TilesY()) || !m_levels[0])) {
        ClearLevels();
        level1Reduced = nullptr;
    } else if (level1Reduced) {
        ++m_levelsStamp;
        for (int i = 1; i < kLevelCount; ++i)
            if (m_levels[i])
                m_levels[i]->Clear();
    }
    RebuildLevelsParallel(TRect(0, 0, m_source->Width(), m_source->Height()), compact, level1Reduced);
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::RebuildLevelsParallel(const TRect& rect, bool compact,
                                                         const std::vector<uint8_t>* level1Reduced)
{
    const TRect r = ClipToLevelZero(rect, *m_source);
    if (r.w <= 0 || r.h <= 0)
        return;
    for (int i = 0; i < kLevelCount; ++i) {
        Level* d = m_levels[i];
        if (!d || (i > 0 && !m_levels[i - 1]))
            return;
        TRect li = LevelRect(r, i);
        li.AlignOutward(kSide);
        const TTileSpan t = TileSpanOf(li, *d);
        // Level 1 with marks on the tile jobs whatever its size, the marked quadrants left.
        if (i == 0 && level1Reduced)
            ReduceLevelParallel(*m_source, *d, t, compact, level1Reduced);
        else
            WithLevelAbove(i, [&](const auto& s) { ReduceSpan(s, *d, t, t.Count() < 16, compact); });
    }
}

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::PrepareLevel1(Level& level1, const Source& source,
                                                 const std::vector<uint8_t>& marks)
{
    const int sx = source.TilesX(), sy = source.TilesY();
    const TSize size = LevelSize(source.Width(), source.Height(), 1);
    if (marks.size() != size_t(sx) * size_t(sy) || level1.Width() != size.width || level1.Height() != size.height)
        return false;
    for (int dRow = 0; dRow < level1.TilesY(); ++dRow)
        for (int dCol = 0; dCol < level1.TilesX(); ++dCol) {
            bool any = false;
            for (int q = 0; q < 4; ++q) {
                const int col = 2 * dCol + (q & 1), row = 2 * dRow + (q >> 1);
                any = any || (col < sx && row < sy && marks[size_t(row) * size_t(sx) + size_t(col)]);
            }
            if (!any)
                continue;
            const Value empty = level1.UniformValue(dCol, dRow);
            auto* tile = level1.GetTile(dCol, dRow);
            if (!tile)
                tile = level1.TileAllocUnfilled(dCol, dRow);
            if (!tile)
                return false;
            // Quadrants above no source tile: what the rebuild's allocation leaves there.
            for (int q = 0; q < 4; ++q) {
                const int col = 2 * dCol + (q & 1), row = 2 * dRow + (q >> 1);
                if (col >= sx || row >= sy)
                    FillQuadrantPixels(tile->Data() + QuadrantOffset(q), empty);
            }
        }
    return true;
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::ReduceIntoLevel1(Level& level1, const Source& source, int col, int row)
{
    using R = TReduce<TImage>;
    int dCol, dRow;
    ptrdiff_t offset;
    if (col >= source.TilesX() || row >= source.TilesY() || !QuadrantOf(level1, col, row, dCol, dRow, offset))
        return;
    auto* dst = level1.GetTile(dCol, dRow);
    if (!dst)
        return;
    WriteQuadrant(source.GetTile(col, row), R::Uniform(source.UniformValue(col, row)), dst->Data() + offset);
}

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::AdoptLevel1(Level& level1)
{
    if (!m_source || !m_levels[0])
        return false;
    const TSize size = LevelSize(m_source->Width(), m_source->Height(), 1);
    if (m_levels[0]->Width() != size.width || m_levels[0]->Height() != size.height ||
        !m_levels[0]->SwapContentTiles(level1))
        return false;
    ++m_levelsStamp;
    return true;
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::RebuildRectTiles(int x, int y, int w, int h)
{
    if (!m_source)
        return;
    const TRect r = ClipToLevelZero(TRect(x, y, w, h), *m_source);
    if (r.w <= 0 || r.h <= 0)
        return;
    for (int i = 0; i < kLevelCount; ++i) {
        Level* d = m_levels[i];
        if (!d || (i > 0 && !m_levels[i - 1]))
            return;
        TRect li = LevelRect(r, i);
        li.AlignOutward(kSide);
        WithLevelAbove(i, [&](const auto& s) { ReduceTilesInRect(s, *d, TileSpanOf(li, *d)); });
    }
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::RebuildRectAsWhole(const TRect& rect)
{
    if (!m_source)
        return;
    const TRect all = ClipToLevelZero(TRect(0, 0, m_source->Width(), m_source->Height()), *m_source);
    const TRect r = ClipToLevelZero(rect, *m_source);
    if (r.w <= 0 || r.h <= 0)
        return;
    // The source tiles that changed, level by level: the destination tiles rebuilt one level up.
    TTileSpan changed{r.x >> 7, r.y >> 7, (r.Right() - 1) >> 7, (r.Bottom() - 1) >> 7};
    for (int i = 0; i < kLevelCount; ++i) {
        Level* d = m_levels[i];
        if (!d || (i > 0 && !m_levels[i - 1]))
            return;
        TRect la = LevelRect(all, i);
        la.AlignOutward(kSide);
        const TTileSpan whole = TileSpanOf(la, *d);
        TTileSpan dest{changed.col0 >> 1, changed.row0 >> 1, std::min(changed.col1 >> 1, d->TilesX() - 1),
                       std::min(changed.row1 >> 1, d->TilesY() - 1)};
        if (dest.IsEmpty())
            return;
        for (int row = dest.row0; row <= dest.row1; ++row)
            for (int col = dest.col0; col <= dest.col1; ++col)
                d->FreeTile(col, row);
        // All four quadrants of each emptied tile, within what the whole rebuild reduces.
        const TTileSpan t{std::max(2 * dest.col0, whole.col0), std::max(2 * dest.row0, whole.row0),
                          std::min(2 * dest.col1 + 1, whole.col1), std::min(2 * dest.row1 + 1, whole.row1)};
        WithLevelAbove(i, [&](const auto& s) { ReduceSpan(s, *d, t, whole.Count() < 16); });
        changed = dest;
    }
}

// ---- Level housekeeping ----

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::CopyLevels(const CMipmap& source)
{
    if (&source == this)
        return;
    ++m_levelsStamp;
    for (int i = 0; i < kLevelCount; ++i)
        if (m_levels[i] && source.m_levels[i])
            m_levels[i]->CopyFrom(*source.m_levels[i]);
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::SwapLevels(CMipmap& other)
{
    ++m_levelsStamp;
    ++other.m_levelsStamp;
    for (int i = 0; i < kLevelCount; ++i)
        std::swap(m_levels[i], other.m_levels[i]);
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::ClearLevels()
{
    if (!m_source)
        return;
    ++m_levelsStamp;
    for (Level* level : m_levels)
        if (level)
            level->Clear();
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::FreeLevels()
{
    ++m_levelsStamp;
    for (auto& level : m_levels) {
        delete level;
        level = nullptr;
    }
}

template <class TImage, class TLevelImage>
int64_t CMipmap<TImage, TLevelImage>::GetBytes() const
{
    int64_t tiles = 0;
    for (const Level* level : m_levels) {
        if (!level || !level->Tiles())
            continue;
        for (int i = 0; i < level->TileCount(); ++i)
            tiles += level->Tiles()[i] != nullptr;
    }
    return tiles * int64_t(Level::kTileBytes);
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::CompactRect(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    for (int k = 1; k <= kLevelCount; ++k) {
        Level* level = m_levels[k - 1];
        if (!level)
            return;
        TRect r(x, y, w, h);
        r.AlignOutward(1 << k);
        r.Divide(1 << k);
        // Large levels on the parallel-for, as they were built.
        if (int64_t(r.w) * r.h >= kParallelCompactPixels)
            level->CompactTilesParallel(r);
        else
            level->CompactTiles(r);
    }
}

template <class TImage, class TLevelImage>
int CMipmap<TImage, TLevelImage>::LevelForSize(int targetW, int targetH) const
{
    return m_source ? LevelForSize(m_source->Width(), m_source->Height(), targetW, targetH) : 0;
}

template <class TImage, class TLevelImage>
int CMipmap<TImage, TLevelImage>::LevelForSize(int w, int h, int targetW, int targetH)
{
    double hw = w, hh = h;
    for (int i = 0; i < kLevelCount; ++i) {
        hw *= 0.5;
        hh *= 0.5;
        if (hw <= targetW && hh <= targetH)
            return i;
    }
    return kLevelCount;
}

// ---- 1-bit pyramids ----

template <>
void CMipmap<CImage1, CImage8>::ResizeAndRebuild()
{
    if (!m_source)
        return;
    Resize();
    for (int i = 0; i < kLevelCount; ++i) {
        Level* d = m_levels[i];
        if (!d || (i > 0 && !m_levels[i - 1]))
            return;
        if (i == 0) {
            ReduceByDestinationTiles(*m_source, *d);
            continue;
        }
        const Level& s = *m_levels[i - 1];
        if (s.Width() < kSide || s.Height() < kSide)
            ReduceFull(s, *d);
        else
            ReduceByDestinationTiles(s, *d);
    }
}

template <>
bool CMipmap<CImage1, CImage8>::RebuildRectFromBits(const TRect& rect, int levelCount)
{
    return RebuildRect(rect, levelCount);
}

template <>
void CMipmap<CImage1, CImage8>::BuildLevel1(Level* level1, const Source* image1, int x, int y, int w, int h)
{
    if (!level1 || !image1)
        return;
    const TRect r = ClipToLevelZero(TRect(x, y, w, h), *image1);
    if (r.w <= 0 || r.h <= 0)
        return;
    ReduceHalfRect(level1, image1, LevelRect(r, 0));
}

template class CMipmap<CImage8>;
template class CMipmap<CImage16>;
template class CMipmap<CImage32>;
template class CMipmap<CImage64>;
template class CMipmap<CImage1, CImage8>;
