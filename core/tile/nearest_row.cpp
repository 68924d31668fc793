#include "core/tile/nearest_row.h"

#include <immintrin.h>

#include <algorithm>

#include "core/span/span_path.h"

namespace koru {
namespace nearest_run {

constexpr int kSide = CImageTile32::kSide, kShift = CImageTile32::kShift, kMask = kSide - 1;
constexpr int kTileShift = 16 + kShift;  // from a 16.16 position to its tile
constexpr int kGroup = 8;                // positions sharing one tile lookup
constexpr int kAhead = 128;               // how far ahead on the walk memory is asked for

inline int Step(int p, int d, int k) { return int(uint32_t(p) + uint32_t(k) * uint32_t(d)); }

inline int InTile(int u, int v) { return (((v >> 16) & kMask) << kShift) | ((u >> 16) & kMask); }

// The tile's pixels when the positions from (u, v) to k steps on lie in one allocated tile (they lie on a
// line, so both ends decide), else null; the uniform tile's value in *uniform when that is what they read.
inline const uint32_t* GroupTile(const CImageTile32& src, int u, int v, int du, int dv, int k, bool& one,
                                 uint32_t& uniform)
{
    const int eu = Step(u, du, k), ev = Step(v, dv, k);
    one = (u >> kTileShift) == (eu >> kTileShift) && (v >> kTileShift) == (ev >> kTileShift);
    if (!one)
        return nullptr;
    const ptrdiff_t t = ptrdiff_t(v >> kTileShift) * src.TilesX() + (u >> kTileShift);
    if (const CImage32* tile = src.Tiles()[t])
        return tile->Data();
    uniform = src.UniformValues()[t];
    return nullptr;
}

inline uint32_t At(const CImageTile32& src, int u, int v)
{
    const ptrdiff_t t = ptrdiff_t(v >> kTileShift) * src.TilesX() + (u >> kTileShift);
    const CImage32* tile = src.Tiles()[t];
    return tile ? tile->Data()[InTile(u, v)] : src.UniformValues()[t];
}

// The group of m positions kAhead steps on, from (au, av): the pixels of its tile when it lies inside the
// image and in one allocated tile, else null, with spread set when it crosses a tile edge.
inline const uint32_t* AheadTile(const CImageTile32& src, int u, int v, int du, int dv, int m, int& au, int& av,
                                 bool& spread)
{
    au = Step(u, du, kAhead);
    av = Step(v, dv, kAhead);
    spread = false;
    if (uint32_t(au >> 16) >= uint32_t(src.Width()) || uint32_t(av >> 16) >= uint32_t(src.Height()))
        return nullptr;
    bool one = false;
    uint32_t uniform = 0;
    const uint32_t* data = GroupTile(src, au, av, du, dv, m - 1, one, uniform);
    spread = !one;
    return data;
}

// A group across a tile edge asked for early: each position's own tile (the walk may leave the image on the
// way).
inline void PrefetchSpread(const CImageTile32& src, int au, int av, int du, int dv, int m)
{
    for (int j = 0; j < m; ++j) {
        const int pu = Step(au, du, j), pv = Step(av, dv, j);
        if (uint32_t(pu >> 16) >= uint32_t(src.Width()) || uint32_t(pv >> 16) >= uint32_t(src.Height()))
            return;
        if (const CImage32* tile = src.Tiles()[ptrdiff_t(pv >> kTileShift) * src.TilesX() + (pu >> kTileShift)])
            __builtin_prefetch(tile->Data() + InTile(pu, pv));
    }
}

// The group of m positions kAhead steps on asked for early, when it lies inside the image and in allocated
// tiles (a hint only: nothing is read).
inline void PrefetchAhead(const CImageTile32& src, int u, int v, int du, int dv, int m)
{
    int au, av;
    bool spread;
    if (const uint32_t* data = AheadTile(src, u, v, du, dv, m, au, av, spread)) {
        for (int j = 0; j < m; ++j)
            __builtin_prefetch(data + InTile(Step(au, du, j), Step(av, dv, j)));
    } else if (spread) {
        PrefetchSpread(src, au, av, du, dv, m);
    }
}

// The positions of a group that does not lie in one allocated tile.
inline void SlowGroup(const CImageTile32& src, int u, int v, int du, int dv, int m, bool one, uint32_t uniform,
                      uint32_t* out)
{
    if (one) {
        std::fill_n(out, m, uniform);
        return;
    }
    for (int j = 0; j < m; ++j)
        out[j] = At(src, Step(u, du, j), Step(v, dv, j));
}

void RunScalar(const CImageTile32& src, int u, int v, int du, int dv, int count, uint32_t* out)
{
    for (int k = 0; k < count; k += kGroup) {
        const int m = std::min(kGroup, count - k);
        PrefetchAhead(src, u, v, du, dv, m);
        bool one = false;
        uint32_t uniform = 0;
        if (const uint32_t* data = GroupTile(src, u, v, du, dv, m - 1, one, uniform)) {
            for (int j = 0; j < m; ++j)
                out[k + j] = data[InTile(Step(u, du, j), Step(v, dv, j))];
        } else {
            SlowGroup(src, u, v, du, dv, m, one, uniform, out + k);
        }
        u = Step(u, du, m);
        v = Step(v, dv, m);
    }
}

// The in-tile indices of the group of positions from (u, v) by the lane steps.
__attribute__((target("avx2"))) inline __m256i GroupIndices(int u, int v, __m256i stepU, __m256i stepV)
{
    const __m256i mask = _mm256_set1_epi32(kMask);
    const __m256i pu = _mm256_add_epi32(_mm256_set1_epi32(u), stepU);
    const __m256i pv = _mm256_add_epi32(_mm256_set1_epi32(v), stepV);
    return _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(pv, 16), mask), kShift),
                           _mm256_and_si256(_mm256_srli_epi32(pu, 16), mask));
}

// Whole groups through one gather each; the last, shorter group as the scalar form does it.
__attribute__((target("avx2"))) void RunAvx2(const CImageTile32& src, int u, int v, int du, int dv, int count,
                                             uint32_t* out)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i stepU = _mm256_mullo_epi32(_mm256_set1_epi32(du), lanes);
    const __m256i stepV = _mm256_mullo_epi32(_mm256_set1_epi32(dv), lanes);
    alignas(32) int ahead[kGroup];
    int k = 0;
    for (; k + kGroup <= count; k += kGroup) {
        int au, av;
        bool spread;
        if (const uint32_t* data = AheadTile(src, u, v, du, dv, kGroup, au, av, spread)) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(ahead), GroupIndices(au, av, stepU, stepV));
            for (int j = 0; j < kGroup; ++j)
                __builtin_prefetch(data + ahead[j]);
        } else if (spread) {
            PrefetchSpread(src, au, av, du, dv, kGroup);
        }
        bool one = false;
        uint32_t uniform = 0;
        if (const uint32_t* data = GroupTile(src, u, v, du, dv, kGroup - 1, one, uniform)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                                _mm256_i32gather_epi32(reinterpret_cast<const int*>(data), GroupIndices(u, v, stepU, stepV), 4));
        } else {
            SlowGroup(src, u, v, du, dv, kGroup, one, uniform, out + k);
        }
        u = Step(u, du, kGroup);
        v = Step(v, dv, kGroup);
    }
    if (k < count)
        RunScalar(src, u, v, du, dv, count - k, out + k);
}

}  // namespace nearest_run

using nearest_run::RunAvx2;
using nearest_run::RunScalar;

bool SampleNearestRun32With(ENearestRunPath path, const CImageTile32& src, int u, int v, int du, int dv, int count,
                            uint32_t* out)
{
    if (path == ENearestRunPath::kAvx2) {
        if (!CpuHasAvx2())
            return false;
        RunAvx2(src, u, v, du, dv, count, out);
        return true;
    }
    RunScalar(src, u, v, du, dv, count, out);
    return true;
}

void SampleNearestRun32(const CImageTile32& src, int u, int v, int du, int dv, int count, uint32_t* out)
{
    static const bool avx2 = GetSpanPath() == ESpanPath::kAvx2;
    if (avx2)
        RunAvx2(src, u, v, du, dv, count, out);
    else
        RunScalar(src, u, v, du, dv, count, out);
}

}  // namespace koru
