// Disc-shaped grow and shrink of 8-bit masks.
//
// The disc of radius r is a stack of 2 r + 1 row spans, the span at row offset d of half-width
// w(d) = trunc(sqrt(r r - d d)). The extreme over the disc is the extreme over the rows of the extreme
// over each row's span, and the extreme of a span of length L = 2 w + 1 is that of two windows of length
// 2^k <= L, one at each end of it. So every source row is reduced once into its windows of 1, 2, 4, ...
// 2^K values (K levels, one vector operation per pixel each), and each output pixel takes two window
// values per row offset: a cost of about 3 r per pixel, none of it a rescan of a span. A band keeps the
// levels of every source row it reaches, so that each output strip takes all its row terms in registers
// and is stored once; two neighbouring rows of one half-width are one term, through a plane of the
// extreme of each row and the next. An output row whose window of source rows is all live takes the terms
// of the row above one row down instead of building them, and a block of outputs stops taking terms once
// it is all 255 (grow) or all 0 (shrink). Columns outside the image read as 0, which is what both forms take
// there. Where a band's rows would not fit, the rows are taken one at a time into accumulators instead,
// the rows at offsets d and -d sharing each span extreme.
//
// Tasks are bands of output rows within a tile row; a band reads the source and writes only its own rows
// of tiles allocated before the run. A tile whose source neighbourhood is unallocated tiles of one value
// takes that value without a pixel computed. The mask changes only when every band has completed.
//
// The former form (square and cross passes, then a window of running extremes sliding along each row
// where they differ) stays below as the reference the tests compare with.

#include "core/tile/tiled_disc.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/span/span_path.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"

namespace koru {

namespace {

inline int32_t DiscReadMask(const CImageTile8& mask, int x, int y)
{
    uint8_t uniform = 0;
    const uint8_t* p = mask.GetPixelRef(x, y, &uniform);
    return p ? *p : uniform;
}

// A copy of the mask: allocated tiles cloned, uniform values kept.
bool DiscCopyMask(const CImageTile8& mask, CImageTile8& out)
{
    out.SetDefaultValue(mask.DefaultValue());
    return out.CopyFrom(mask);
}

// One row of img into buf (full width, indexed by x); false for a row of only uniform tiles of value skip.
bool DiscReadRow(const CImageTile8& img, std::vector<uint8_t>& buf, int y, uint8_t skip)
{
    const int col0 = 0, cols = img.TilesX(), row = y >> 7;
    bool any = false;
    for (int c = col0; c < cols && !any; ++c)
        any = img.GetTile(c, row) || img.UniformValue(c, row) != skip;
    if (!any)
        return false;
    img.GetRow(buf.data(), 0, y, img.Width());
    return true;
}

// Value v written at (x, y) of a tiled image; an unallocated tile is allocated only when v differs from
// its uniform value. False when a tile could not be had.
inline bool DiscStore(CImageTile8& img, int x, int y, uint8_t v)
{
    uint8_t uniform = 0;
    if (uint8_t* p = const_cast<uint8_t*>(img.GetPixelRef(x, y, &uniform))) {
        *p = v;
        return true;
    }
    if (v == uniform)
        return true;
    if (!img.TileAllocChecked(x >> 7, y >> 7))
        return false;
    img.SetPixel(x, y, v);
    return true;
}

bool DiscStopAt(TProgressFunc progress, int y, int height)
{
    return y % 10 == 0 && !ReportProgressPercent(progress, double(y) / height * 100.0);
}

}  // namespace

void TRunningExtreme::Fill(const CImageTile8& mask, int x, int y, int n)
{
    length = std::max(0, n);
    items.resize(size_t(length));
    int32_t best = sentinel;
    extremePos = 0;
    for (int i = 0; i < length; ++i) {
        const int32_t v = DiscReadMask(mask, x + i, y);
        items[size_t(i)] = v;
        if (isMaximum ? v >= best : v <= best) {
            best = v;
            extremePos = i;
        }
    }
    writePos = 0;
}

void TRunningExtreme::Push(int32_t v)
{
    if (length <= 0)
        return;
    const bool wasExtreme = writePos == extremePos;
    const int32_t written = writePos;
    items[size_t(written)] = v;
    writePos = written + 1 == length ? 0 : written + 1;
    if (!wasExtreme) {
        const int32_t e = items[size_t(extremePos)];
        if (isMaximum ? v >= e : v <= e)
            extremePos = written;
        return;
    }
    int32_t best = sentinel;
    for (int32_t k = 0, i = written; k < length; ++k, i = i + 1 == length ? 0 : i + 1) {
        const int32_t x = items[size_t(i)];
        if (isMaximum ? x >= best : x <= best) {
            best = x;
            extremePos = i;
        }
    }
}

TDiscWindow::TDiscWindow(int r, bool maximum) : isMaximum(maximum ? 1 : 0)
{
    DiscSpanTable(spans, r);
    rows.resize(spans.size());
    for (TRunningExtreme& row : rows)
        row.SetMaximum(maximum);
}

void TDiscWindow::Reset(const CImageTile8& mask, int x, int y)
{
    for (size_t i = 0; i < spans.size(); ++i) {
        const TDiscSpan& s = spans[i];
        rows[i].Fill(mask, x + s.x0, y + s.y0, s.x1 - s.x0 + 1);
    }
}

void TDiscWindow::Slide(const CImageTile8& mask, int x, int y)
{
    for (size_t i = 0; i < spans.size(); ++i) {
        const TDiscSpan& s = spans[i];
        rows[i].Push(DiscReadMask(mask, x + s.x1, y + s.y0));
    }
}

int TDiscWindow::Extreme() const
{
    if (isMaximum) {
        int best = 0;
        for (const TRunningExtreme& row : rows) {
            best = std::max(best, int(row.Extreme()));
            if (best >= 255)
                break;
        }
        return best;
    }
    int best = 255;
    for (const TRunningExtreme& row : rows) {
        best = std::min(best, int(row.Extreme()));
        if (best <= 0)
            break;
    }
    return best;
}

// ---- The fast form ----

namespace {

constexpr int kDiscBandRows = 128;  // output rows per task
constexpr int kDiscChunkTiles = 4;  // output tile columns per step at least: the accumulators stay in cache
constexpr size_t kDiscRowLevelsBytes = size_t(6) << 20;  // a band's source row levels at most

template <bool kMax>
inline __m128i DiscPick16(__m128i a, __m128i b)
{
    if constexpr (kMax)
        return _mm_max_epu8(a, b);
    else
        return _mm_min_epu8(a, b);
}

template <bool kMax>
inline uint8_t DiscPick1(uint8_t a, uint8_t b)
{
    return kMax ? (a > b ? a : b) : (a < b ? a : b);
}

inline __m128i DiscLoad(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void DiscStore16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The row loops below in 32-byte steps on the AVX2 path of the spans, else 16-byte SSE2 steps; both are
// exact, being maxima and minima of bytes.
bool DiscHasAvx2() { return GetSpanPath() == ESpanPath::kAvx2; }

template <bool kMax>
__attribute__((target("avx2"))) inline __m256i DiscPick32(__m256i a, __m256i b)
{
    if constexpr (kMax)
        return _mm256_max_epu8(a, b);
    else
        return _mm256_min_epu8(a, b);
}

__attribute__((target("avx2"))) inline __m256i DiscLoad32(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void DiscStore32(uint8_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The 32-byte parts of the loops; each returns how many positions it did.
template <bool kMax>
__attribute__((target("avx2"))) int DiscPickRowAvx2(const uint8_t* a, const uint8_t* b, uint8_t* out, int n)
{
    int i = 0;
    for (; i + 32 <= n; i += 32)
        DiscStore32(out + i, DiscPick32<kMax>(DiscLoad32(a + i), DiscLoad32(b + i)));
    return i;
}

template <bool kMax>
__attribute__((target("avx2"))) int DiscTake1Avx2(const uint8_t* a, uint8_t* acc, int n)
{
    int i = 0;
    for (; i + 32 <= n; i += 32)
        DiscStore32(acc + i, DiscPick32<kMax>(DiscLoad32(acc + i), DiscLoad32(a + i)));
    return i;
}

template <bool kMax>
__attribute__((target("avx2"))) int DiscApply1Avx2(const uint8_t* a, const uint8_t* b, uint8_t* acc, int n)
{
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i h = DiscPick32<kMax>(DiscLoad32(a + i), DiscLoad32(b + i));
        DiscStore32(acc + i, DiscPick32<kMax>(DiscLoad32(acc + i), h));
    }
    return i;
}

template <bool kMax>
__attribute__((target("avx2"))) int DiscApply2Avx2(const uint8_t* a, const uint8_t* b, uint8_t* acc, uint8_t* acc2,
                                                   int n)
{
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i h = DiscPick32<kMax>(DiscLoad32(a + i), DiscLoad32(b + i));
        DiscStore32(acc + i, DiscPick32<kMax>(DiscLoad32(acc + i), h));
        DiscStore32(acc2 + i, DiscPick32<kMax>(DiscLoad32(acc2 + i), h));
    }
    return i;
}

// out[i] = extreme of a[i], b[i].
template <bool kMax>
void DiscPickRow(const uint8_t* __restrict a, const uint8_t* __restrict b, uint8_t* __restrict out, int n)
{
    int i = DiscHasAvx2() ? DiscPickRowAvx2<kMax>(a, b, out, n) : 0;
    for (; i + 16 <= n; i += 16)
        DiscStore16(out + i, DiscPick16<kMax>(DiscLoad(a + i), DiscLoad(b + i)));
    for (; i < n; ++i)
        out[i] = DiscPick1<kMax>(a[i], b[i]);
}

// acc[i] takes the extreme of a[i], b[i].
template <bool kMax>
void DiscApply1(const uint8_t* a, const uint8_t* b, uint8_t* __restrict acc, int n)
{
    int i = DiscHasAvx2() ? DiscApply1Avx2<kMax>(a, b, acc, n) : 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i h = DiscPick16<kMax>(DiscLoad(a + i), DiscLoad(b + i));
        DiscStore16(acc + i, DiscPick16<kMax>(DiscLoad(acc + i), h));
    }
    for (; i < n; ++i)
        acc[i] = DiscPick1<kMax>(acc[i], DiscPick1<kMax>(a[i], b[i]));
}

// The same into two rows of accumulators.
template <bool kMax>
void DiscApply2(const uint8_t* a, const uint8_t* b, uint8_t* __restrict acc, uint8_t* __restrict acc2, int n)
{
    int i = DiscHasAvx2() ? DiscApply2Avx2<kMax>(a, b, acc, acc2, n) : 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i h = DiscPick16<kMax>(DiscLoad(a + i), DiscLoad(b + i));
        DiscStore16(acc + i, DiscPick16<kMax>(DiscLoad(acc + i), h));
        DiscStore16(acc2 + i, DiscPick16<kMax>(DiscLoad(acc2 + i), h));
    }
    for (; i < n; ++i) {
        const uint8_t h = DiscPick1<kMax>(a[i], b[i]);
        acc[i] = DiscPick1<kMax>(acc[i], h);
        acc2[i] = DiscPick1<kMax>(acc2[i], h);
    }
}

// acc[i] takes the extreme of acc[i] and a[i].
template <bool kMax>
void DiscTake1(const uint8_t* a, uint8_t* __restrict acc, int n)
{
    int i = DiscHasAvx2() ? DiscTake1Avx2<kMax>(a, acc, n) : 0;
    for (; i + 16 <= n; i += 16)
        DiscStore16(acc + i, DiscPick16<kMax>(DiscLoad(acc + i), DiscLoad(a + i)));
    for (; i < n; ++i)
        acc[i] = DiscPick1<kMax>(acc[i], a[i]);
}

// One row term of an output row: the span extreme at output j is the extreme of a[j] and b[j].
struct TDiscTerm {
    const uint8_t* a;
    const uint8_t* b;
};

// Terms taken between two looks at whether a block of outputs is all 255 (grow) or all 0 (shrink), which
// no further term changes.
constexpr int kDiscTermsPerLook = 8;

template <bool kMax>
__attribute__((target("avx2"))) inline bool DiscSettled32(__m256i v0, __m256i v1, __m256i v2, __m256i v3)
{
    if constexpr (kMax) {
        const __m256i all = _mm256_and_si256(_mm256_and_si256(v0, v1), _mm256_and_si256(v2, v3));
        return _mm256_testc_si256(all, _mm256_set1_epi8(-1)) != 0;
    } else {
        const __m256i any = _mm256_or_si256(_mm256_or_si256(v0, v1), _mm256_or_si256(v2, v3));
        return _mm256_testz_si256(any, any) != 0;
    }
}

template <bool kMax>
inline bool DiscSettled16(__m128i v0, __m128i v1, __m128i v2, __m128i v3)
{
    const __m128i v = kMax ? _mm_and_si128(_mm_and_si128(v0, v1), _mm_and_si128(v2, v3))
                           : _mm_or_si128(_mm_or_si128(v0, v1), _mm_or_si128(v2, v3));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, kMax ? _mm_set1_epi8(-1) : _mm_setzero_si128())) == 0xFFFF;
}

// out[j] takes the extreme over every term, 128 bytes of outputs in registers at a time, stopping early
// where the block is settled; each returns how many positions it did.
template <bool kMax>
__attribute__((target("avx2"))) int DiscTermsAvx2(const TDiscTerm* terms, int count, uint8_t* out, int n)
{
    int j = 0;
    for (; j + 128 <= n; j += 128) {
        __m256i v0 = DiscLoad32(out + j), v1 = DiscLoad32(out + j + 32);
        __m256i v2 = DiscLoad32(out + j + 64), v3 = DiscLoad32(out + j + 96);
        for (int t = 0; t < count;) {
            for (const int end = std::min(count, t + kDiscTermsPerLook); t < end; ++t) {
                const uint8_t* a = terms[t].a + j;
                const uint8_t* b = terms[t].b + j;
                v0 = DiscPick32<kMax>(v0, DiscPick32<kMax>(DiscLoad32(a), DiscLoad32(b)));
                v1 = DiscPick32<kMax>(v1, DiscPick32<kMax>(DiscLoad32(a + 32), DiscLoad32(b + 32)));
                v2 = DiscPick32<kMax>(v2, DiscPick32<kMax>(DiscLoad32(a + 64), DiscLoad32(b + 64)));
                v3 = DiscPick32<kMax>(v3, DiscPick32<kMax>(DiscLoad32(a + 96), DiscLoad32(b + 96)));
            }
            if (DiscSettled32<kMax>(v0, v1, v2, v3))
                break;
        }
        DiscStore32(out + j, v0);
        DiscStore32(out + j + 32, v1);
        DiscStore32(out + j + 64, v2);
        DiscStore32(out + j + 96, v3);
    }
    for (; j + 32 <= n; j += 32) {
        __m256i v = DiscLoad32(out + j);
        for (int t = 0; t < count; ++t)
            v = DiscPick32<kMax>(v, DiscPick32<kMax>(DiscLoad32(terms[t].a + j), DiscLoad32(terms[t].b + j)));
        DiscStore32(out + j, v);
    }
    return j;
}

template <bool kMax>
void DiscTerms(const TDiscTerm* terms, int count, uint8_t* out, int n)
{
    int j = DiscHasAvx2() ? DiscTermsAvx2<kMax>(terms, count, out, n) : 0;
    for (; j + 64 <= n; j += 64) {
        __m128i v0 = DiscLoad(out + j), v1 = DiscLoad(out + j + 16);
        __m128i v2 = DiscLoad(out + j + 32), v3 = DiscLoad(out + j + 48);
        for (int t = 0; t < count;) {
            for (const int end = std::min(count, t + kDiscTermsPerLook); t < end; ++t) {
                const uint8_t* a = terms[t].a + j;
                const uint8_t* b = terms[t].b + j;
                v0 = DiscPick16<kMax>(v0, DiscPick16<kMax>(DiscLoad(a), DiscLoad(b)));
                v1 = DiscPick16<kMax>(v1, DiscPick16<kMax>(DiscLoad(a + 16), DiscLoad(b + 16)));
                v2 = DiscPick16<kMax>(v2, DiscPick16<kMax>(DiscLoad(a + 32), DiscLoad(b + 32)));
                v3 = DiscPick16<kMax>(v3, DiscPick16<kMax>(DiscLoad(a + 48), DiscLoad(b + 48)));
            }
            if (DiscSettled16<kMax>(v0, v1, v2, v3))
                break;
        }
        DiscStore16(out + j, v0);
        DiscStore16(out + j + 16, v1);
        DiscStore16(out + j + 32, v2);
        DiscStore16(out + j + 48, v3);
    }
    for (; j + 16 <= n; j += 16) {
        __m128i v = DiscLoad(out + j);
        for (int t = 0; t < count; ++t)
            v = DiscPick16<kMax>(v, DiscPick16<kMax>(DiscLoad(terms[t].a + j), DiscLoad(terms[t].b + j)));
        DiscStore16(out + j, v);
    }
    for (; j < n; ++j) {
        uint8_t v = out[j];
        for (int t = 0; t < count; ++t)
            v = DiscPick1<kMax>(v, DiscPick1<kMax>(terms[t].a[j], terms[t].b[j]));
        out[j] = v;
    }
}

// Row offsets d0 .. d1 of one half-width w (window level k).
struct TDiscRowRun {
    int32_t d0, d1, w, k;
};

// What the bands of one call share.
struct TDiscRun {
    const CImageTile8* src = nullptr;
    CImageTile8* dst = nullptr;
    const uint8_t* compute = nullptr;  // per tile, row by row: 1 where the pixels are computed
    std::vector<int32_t> halfWidth;    // w(d), d = 0 .. r
    std::vector<int32_t> level;        // the largest k with 2^k <= 2 w(d) + 1
    std::vector<TDiscRowRun> runs;     // offsets d >= 1 of one half-width, in order
    int r = 0;
    int levels = 0;                    // K + 1
    int pairLevel = 0;                 // the lowest level of a run of two rows or more (levels: none)
    int chunkTiles = 0;                // output tile columns per step
};

struct TDiscTask {
    const TDiscRun* run;
    int32_t tileRow;
    int32_t y0, y1;  // output rows, inside the image
    uint8_t failed;
};

// One band: for each run of computed tiles, a chunk of columns at a time, every source row within r is
// read once (clipped to the image), reduced into its levels and taken into the output rows it reaches.
// A window cut by an image edge reads a prefix or suffix extreme of the row instead: in a grow the
// pixels outside take no part; in a shrink every pixel whose disc leaves the image is 0 anyway.
template <bool kMax>
class CDiscBand {
public:
    explicit CDiscBand(TDiscTask& task) : m_task(task), m_run(*task.run), m_src(*m_run.src), m_dst(*m_run.dst) {}

    void Run()
    {
        const int cols = m_src.TilesX();
        const size_t maxOut = size_t(m_run.chunkTiles) * 128;
        m_stride = maxOut + 2 * size_t(m_run.r) + 16;
        // The levels, then the prefix and the suffix extremes.
        m_levels.reset(new (std::nothrow) uint8_t[m_stride * size_t(m_run.levels + 2)]);
        m_acc.reset(new (std::nothrow) uint8_t[maxOut * size_t(m_task.y1 - m_task.y0 + 1)]);
        if (!m_levels || !m_acc) {
            m_task.failed = 1;
            return;
        }
        // The levels of every source row the band reaches, where they fit; without them the chunks take
        // their rows one at a time.
        const size_t rowsMax = size_t(m_task.y1 - m_task.y0 + 1) + 2 * size_t(m_run.r);
        m_rowStride = m_stride * size_t(2 * m_run.levels - m_run.pairLevel);
        if (rowsMax * m_rowStride <= kDiscRowLevelsBytes) {
            m_rows.reset(new (std::nothrow) uint8_t[rowsMax * m_rowStride]);
            m_rowLive.reset(new (std::nothrow) uint8_t[rowsMax + 1]);
            m_liveBefore.reset(new (std::nothrow) int32_t[rowsMax + 1]);
            m_terms.reset(new (std::nothrow) TDiscTerm[2 * size_t(m_run.r) + 1]);
            if (!m_rowLive || !m_liveBefore || !m_terms)
                m_rows.reset();
        }
        const uint8_t* compute = m_run.compute + size_t(m_task.tileRow) * size_t(cols);
        for (int c0 = 0; c0 < cols;) {
            if (!compute[c0]) {
                ++c0;
                continue;
            }
            const int c1 = std::min(c0 + m_run.chunkTiles, cols);
            int ce = c0 + 1;
            while (ce < c1 && compute[ce])
                ++ce;
            Chunk(c0, ce);
            c0 = ce;
        }
    }

private:
    uint8_t* Level(int k) const { return m_levels.get() + size_t(k) * m_stride; }
    uint8_t* Prefix() const { return Level(m_run.levels); }
    uint8_t* Suffix() const { return Level(m_run.levels + 1); }

    // Source row y, columns s0 .. s0 + n - 1 (inside the image), into out. False when every value is the
    // neutral one of the extreme, which changes nothing.
    bool ReadSource(int y, int s0, int n, uint8_t* out) const
    {
        const int row = y >> 7, ly = y & 127;
        for (int i = 0; i < n;) {
            const int x = s0 + i;
            const int col = x >> 7;
            const int count = std::min(n - i, (col + 1) * 128 - x);
            if (const CImage8* tile = m_src.GetTile(col, row))
                std::memcpy(out + i, tile->Data() + ptrdiff_t(ly) * 128 + (x & 127), size_t(count));
            else
                std::memset(out + i, m_src.UniformValue(col, row), size_t(count));
            i += count;
        }
        // Any value other than the neutral one: OR (grow) or AND (shrink) of the row, 16 bytes at a time.
        __m128i acc = kMax ? _mm_setzero_si128() : _mm_set1_epi8(-1);
        int k = 0;
        for (; k + 16 <= n; k += 16)
            acc = kMax ? _mm_or_si128(acc, DiscLoad(out + k)) : _mm_and_si128(acc, DiscLoad(out + k));
        const int lanes = _mm_movemask_epi8(_mm_cmpeq_epi8(acc, kMax ? _mm_setzero_si128() : _mm_set1_epi8(-1)));
        if (lanes != 0xFFFF)
            return true;
        for (; k < n; ++k)
            if (out[k] != (kMax ? 0 : 255))
                return true;
        return false;
    }

    // The span extremes of half-width w (level k) for outputs j = 0 .. ow - 1 at column x0 + j, the
    // source row starting at column s0 with n values, into one or two accumulator rows.
    void Take(int w, int k, int x0, int ow, int s0, int n, uint8_t* accA, uint8_t* accB) const
    {
        // Outputs jA .. ow - 1 have their window's left end inside the row, 0 .. jB - 1 the right end.
        const int jA = std::clamp(s0 + w - x0, 0, ow);
        const int jB = std::clamp(s0 + n - w - x0, 0, ow);
        const int shift = x0 - s0;  // source index of output 0
        // Outputs j0 .. j1 - 1 from row values at index j + offset.
        const auto single = [&](const uint8_t* row, int offset, int j0, int j1) {
            if (j0 >= j1)
                return;
            DiscTake1<kMax>(row + (j0 + offset), accA + j0, j1 - j0);
            if (accB)
                DiscTake1<kMax>(row + (j0 + offset), accB + j0, j1 - j0);
        };
        if (jA < jB) {
            single(Prefix(), shift + w, 0, jA);
            const uint8_t* a = Level(k) + (jA + shift - w);
            const uint8_t* b = a + (2 * w + 1 - (1 << k));
            if (accB)
                DiscApply2<kMax>(a, b, accA + jA, accB + jA, jB - jA);
            else
                DiscApply1<kMax>(a, b, accA + jA, jB - jA);
            single(Suffix(), shift - w, jB, ow);
            return;
        }
        single(Prefix(), shift + w, 0, jB);
        const uint8_t whole = Prefix()[n - 1];
        for (int j = jB; j < jA; ++j) {
            accA[j] = DiscPick1<kMax>(accA[j], whole);
            if (accB)
                accB[j] = DiscPick1<kMax>(accB[j], whole);
        }
        single(Suffix(), shift - w, jA, ow);
    }

    // Source row y, columns s0 .. s0 + n - 1, those outside the image read as 0: in a grow they take no
    // part, in a shrink every pixel whose disc reaches them is 0. False when the row changes nothing.
    bool ReadSourcePadded(int y, int s0, int n, uint8_t* out) const
    {
        const int i0 = std::max(0, -s0), i1 = std::min(n, m_src.Width() - s0);
        std::memset(out, 0, size_t(i0));
        std::memset(out + i1, 0, size_t(n - i1));
        const bool inside = ReadSource(y, s0 + i0, i1 - i0, out + i0);
        return inside || (!kMax && (i0 > 0 || i1 < n));
    }

    // A chunk, its source read from s0 = x0 - r: the levels of each source row of
    // oy0 - r .. oy1 + r built once, and from level pairLevel up also the extreme of the row and the next
    // (a pair plane). Each output row then takes its terms in registers: one per live row, or one per two
    // rows of a run of equal half-width where both are live.
    void TakeAllRows(int ow, int s0, int n, int oy0, int oy1, uint8_t* acc, size_t accStride)
    {
        const int levels = m_run.levels;
        const int r = m_run.r, height = m_src.Height();
        const int sFirst = std::max(0, oy0 - r), sLast = std::min(height - 1, oy1 + r);
        const int pairLevel = m_run.pairLevel;
        uint8_t* live = m_rowLive.get();
        const auto plane = [&](int s, int k) { return m_rows.get() + size_t(s - sFirst) * m_rowStride + size_t(k) * m_stride; };
        // Level k >= pairLevel of rows s and s + 1, where pairs exist.
        const auto pair = [&](int s, int k) { return plane(s, levels + k - pairLevel); };
        for (int s = sFirst; s <= sLast; ++s) {
            live[s - sFirst] = ReadSourcePadded(s, s0, n, plane(s, 0)) ? 1 : 0;
            if (!live[s - sFirst])
                continue;
            for (int k = 1; k < levels; ++k) {
                const uint8_t* prev = plane(s, k - 1);
                DiscPickRow<kMax>(prev, prev + (size_t(1) << (k - 1)), plane(s, k), n - (1 << k) + 1);
            }
        }
        live[sLast + 1 - sFirst] = 0;
        // Live rows before each row, so that a window of rows tells in one step that all of it is live.
        int32_t* before = m_liveBefore.get();
        before[0] = 0;
        for (int s = sFirst; s <= sLast; ++s)
            before[s + 1 - sFirst] = before[s - sFirst] + live[s - sFirst];
        for (int s = sFirst; s < sLast; ++s)
            if (live[s - sFirst] && live[s + 1 - sFirst])
                for (int k = pairLevel; k < levels; ++k)
                    DiscPickRow<kMax>(plane(s, k), plane(s + 1, k), pair(s, k), n - (1 << k) + 1);
        TDiscTerm* terms = m_terms.get();
        int count = 0;
        // The row whose terms were built over a whole window of live rows, else none: the next row's terms
        // are then the same one row further down.
        constexpr int kNone = INT_MIN;
        int shiftable = kNone;
        for (int y = oy0; y <= oy1; ++y) {
            const bool whole = y - r >= sFirst && y + r <= sLast &&
                               before[y + r + 1 - sFirst] - before[y - r - sFirst] == 2 * r + 1;
            if (whole && shiftable == y - 1) {
                for (int t = 0; t < count; ++t) {
                    terms[t].a += m_rowStride;
                    terms[t].b += m_rowStride;
                }
                shiftable = y;
                DiscTerms<kMax>(terms, count, acc + size_t(y - m_task.y0) * accStride, ow);
                continue;
            }
            shiftable = whole ? y : kNone;
            count = 0;
            const auto term = [&](const uint8_t* row, int w, int k) {
                const uint8_t* a = row + (r - w);
                terms[count++] = TDiscTerm{a, a + (2 * w + 1 - (1 << k))};
            };
            // Rows sa .. sb of one half-width.
            const auto rows = [&](int sa, int sb, int w, int k) {
                sa = std::max(sa, sFirst);
                sb = std::min(sb, sLast);
                for (int s = sa; s <= sb;) {
                    if (!live[s - sFirst]) {
                        ++s;
                    } else if (s < sb && k >= pairLevel && live[s + 1 - sFirst]) {
                        term(pair(s, k), w, k);
                        s += 2;
                    } else {
                        term(plane(s, k), w, k);
                        ++s;
                    }
                }
            };
            rows(y, y, m_run.halfWidth[0], m_run.level[0]);
            for (const TDiscRowRun& rr : m_run.runs) {
                rows(y - rr.d1, y - rr.d0, rr.w, rr.k);
                rows(y + rr.d0, y + rr.d1, rr.w, rr.k);
            }
            if (count)
                DiscTerms<kMax>(terms, count, acc + size_t(y - m_task.y0) * accStride, ow);
        }
    }

    // Output tile columns c0 .. c1 - 1 of the band.
    void Chunk(int c0, int c1)
    {
        const int r = m_run.r;
        const int width = m_src.Width(), height = m_src.Height();
        const int x0 = c0 * 128;
        const int ow = std::min(c1 * 128, width) - x0;
        const int s0 = std::max(0, x0 - r), s1 = std::min(width, x0 + ow + r);
        const int n = s1 - s0;
        const bool clipped = s0 > x0 - r || s1 < x0 + ow + r;
        int levels = 1;
        while (levels < m_run.levels && (2 << (levels - 1)) <= n)
            ++levels;
        const int y0 = m_task.y0, y1 = m_task.y1;
        // Rows whose disc reaches past the top or bottom are 0 in a shrink (the rows outside count as 0);
        // a shrink reads no row outside.
        const int oy0 = kMax ? y0 : std::max(y0, r);
        const int oy1 = kMax ? y1 : std::min(y1, height - 1 - r);
        uint8_t* acc = m_acc.get();
        const size_t accStride = size_t(ow);
        for (int y = y0; y <= y1; ++y)
            std::memset(acc + size_t(y - y0) * accStride, kMax || y < oy0 || y > oy1 ? 0 : 255, accStride);
        if (oy0 <= oy1 && m_rows) {
            TakeAllRows(ow, x0 - r, ow + 2 * r, oy0, oy1, acc, accStride);
        } else if (oy0 <= oy1) {
            for (int s = std::max(0, oy0 - r), sEnd = std::min(height - 1, oy1 + r); s <= sEnd; ++s) {
                if (!ReadSource(s, s0, n, Level(0)))
                    continue;
                for (int k = 1; k < levels; ++k) {
                    const uint8_t* prev = Level(k - 1);
                    DiscPickRow<kMax>(prev, prev + (size_t(1) << (k - 1)), Level(k), n - (1 << k) + 1);
                }
                if (clipped) {
                    const uint8_t* in = Level(0);
                    uint8_t* pre = Prefix();
                    uint8_t* suf = Suffix();
                    pre[0] = in[0];
                    for (int i = 1; i < n; ++i)
                        pre[i] = DiscPick1<kMax>(pre[i - 1], in[i]);
                    suf[n - 1] = in[n - 1];
                    for (int i = n - 2; i >= 0; --i)
                        suf[i] = DiscPick1<kMax>(suf[i + 1], in[i]);
                }
                // Offsets d with s - d or s + d in oy0 .. oy1.
                const int dLow = std::max(0, std::min(s - oy1, oy0 - s));
                const int dHigh = std::min(r, std::max(s - oy0, oy1 - s));
                for (int d = dLow; d <= dHigh; ++d) {
                    const bool up = s - d >= oy0 && s - d <= oy1;
                    const bool down = d > 0 && s + d >= oy0 && s + d <= oy1;
                    if (!up && !down)
                        continue;
                    // Only the rows inside the accumulator get a pointer.
                    uint8_t* accUp = up ? acc + size_t(s - d - y0) * accStride : nullptr;
                    uint8_t* accDown = down ? acc + size_t(s + d - y0) * accStride : nullptr;
                    Take(m_run.halfWidth[size_t(d)], m_run.level[size_t(d)], x0, ow, s0, n, up ? accUp : accDown,
                         up && down ? accDown : nullptr);
                }
            }
            if (!kMax) {
                // Columns whose disc leaves the image at the side.
                for (int y = oy0; y <= oy1; ++y) {
                    uint8_t* row = acc + size_t(y - y0) * accStride;
                    for (int j = 0; j < ow; ++j)
                        if (x0 + j < r || x0 + j >= width - r)
                            row[j] = 0;
                }
            }
        }
        // The band's rows into its tiles; columns and rows past the image repeat the last ones inside.
        const int lastRow = y1 == height - 1 ? 127 : (y1 & 127);
        for (int c = c0; c < c1; ++c) {
            CImage8* tile = m_dst.GetTile(c, m_task.tileRow);
            const int inside = std::min(128, width - c * 128);
            for (int ly = y0 & 127; ly <= lastRow; ++ly) {
                const int y = std::min(y1, (y0 & ~127) + ly);
                const uint8_t* from = acc + size_t(y - y0) * accStride + size_t(c * 128 - x0);
                uint8_t* to = tile->Data() + ptrdiff_t(ly) * 128;
                std::memcpy(to, from, size_t(inside));
                std::memset(to + inside, from[inside - 1], size_t(128 - inside));
            }
        }
    }

    TDiscTask& m_task;
    const TDiscRun& m_run;
    const CImageTile8& m_src;
    CImageTile8& m_dst;
    std::unique_ptr<uint8_t[]> m_levels;  // levels 0 .. K of the source row, prefix and suffix, m_stride apart
    std::unique_ptr<uint8_t[]> m_acc;     // the band's output rows of the chunk
    std::unique_ptr<uint8_t[]> m_rows;    // the levels of each source row of the chunk, m_rowStride apart
    std::unique_ptr<uint8_t[]> m_rowLive; // per source row: 0 when all of it is the neutral value
    std::unique_ptr<int32_t[]> m_liveBefore; // per source row: the live rows above it in the chunk
    std::unique_ptr<TDiscTerm[]> m_terms; // one output row's terms
    size_t m_stride = 0;
    size_t m_rowStride = 0;
};

template <bool kMax>
void DiscBandBody(void* param)
{
    auto* p = static_cast<TParallelFuncParam*>(param);
    CDiscBand<kMax>(*static_cast<TDiscTask*>(p->task)).Run();
}

// Sums over rectangles of the tile grid: allocated tiles, uniform values and their squares, so that a
// neighbourhood of unallocated tiles of one value is told in constant time.
struct TDiscTileSums {
    int cols = 0, rows = 0;
    std::vector<int64_t> allocated, sum, squares;  // (cols + 1) x (rows + 1), exclusive prefix sums

    bool Build(const CImageTile8& img)
    {
        cols = img.TilesX();
        rows = img.TilesY();
        const size_t n = size_t(cols + 1) * size_t(rows + 1);
        try {
            allocated.assign(n, 0);
            sum.assign(n, 0);
            squares.assign(n, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col) {
                const size_t i = At(col + 1, row + 1);
                const bool has = img.GetTile(col, row) != nullptr;
                const int64_t v = has ? 0 : img.UniformValue(col, row);
                const auto accumulate = [&](std::vector<int64_t>& t, int64_t value) {
                    t[i] = value + t[At(col, row + 1)] + t[At(col + 1, row)] - t[At(col, row)];
                };
                accumulate(allocated, has ? 1 : 0);
                accumulate(sum, v);
                accumulate(squares, v * v);
            }
        return true;
    }
    size_t At(int col, int row) const { return size_t(row) * size_t(cols + 1) + size_t(col); }
    int64_t Rect(const std::vector<int64_t>& t, int c0, int r0, int c1, int r1) const
    {
        return t[At(c1 + 1, r1 + 1)] - t[At(c0, r1 + 1)] - t[At(c1 + 1, r0)] + t[At(c0, r0)];
    }
    // True, with the value, when tiles c0 .. c1 x r0 .. r1 are all unallocated and of one value.
    bool Uniform(int c0, int r0, int c1, int r1, uint8_t& v) const
    {
        if (Rect(allocated, c0, r0, c1, r1) != 0)
            return false;
        const int64_t count = int64_t(c1 - c0 + 1) * (r1 - r0 + 1);
        const int64_t s = Rect(sum, c0, r0, c1, r1), q = Rect(squares, c0, r0, c1, r1);
        if ((unsigned __int128)(count) * uint64_t(q) != (unsigned __int128)(s) * uint64_t(s))
            return false;
        v = uint8_t(s / count);
        return true;
    }
};

template <bool kMax>
bool MorphDisc(CImageTile8& mask, int r, TProgressFunc progress)
{
    const int width = mask.Width(), height = mask.Height();
    const int cols = mask.TilesX(), rows = mask.TilesY();
    TDiscRun run;
    TDiscTileSums sums;
    CImageTile8 out;
    std::vector<uint8_t> compute;
    std::vector<TDiscTask> tasks;
    std::vector<void*> list;
    try {
        std::vector<TDiscSpan> spans;
        DiscSpanTable(spans, r);
        run.halfWidth.resize(size_t(r) + 1);
        run.level.resize(size_t(r) + 1);
        for (int d = 0; d <= r; ++d) {
            const int w = spans[size_t(r + d)].x1;
            int k = 0;
            while ((2 << k) <= 2 * w + 1)
                ++k;
            run.halfWidth[size_t(d)] = w;
            run.level[size_t(d)] = k;
            run.levels = std::max(run.levels, k + 1);
            if (d >= 1 && (run.runs.empty() || run.runs.back().w != w))
                run.runs.push_back(TDiscRowRun{d, d, w, k});
            else if (d >= 1)
                run.runs.back().d1 = d;
        }
        run.pairLevel = run.levels;
        for (const TDiscRowRun& rr : run.runs)
            if (rr.d1 > rr.d0)
                run.pairLevel = std::min(run.pairLevel, int(rr.k));
        compute.assign(size_t(cols) * size_t(rows), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!sums.Build(mask))
        return false;
    out.SetDefaultValue(mask.DefaultValue());
    if (!out.Resize(width, height))
        return false;
    out.Clear();
    // Which tiles take a value and which are computed.
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const int px0 = col * 128, px1 = std::min(width - 1, px0 + 127);
            const int py0 = row * 128, py1 = std::min(height - 1, py0 + 127);
            const int sc0 = std::max(0, (px0 - r) / 128), sc1 = std::min(cols - 1, (px1 + r) / 128);
            const int sr0 = std::max(0, (py0 - r) / 128), sr1 = std::min(rows - 1, (py1 + r) / 128);
            const bool interior = px0 >= r && px1 < width - r && py0 >= r && py1 < height - r;
            const bool rim = px1 < r || px0 >= width - r || py1 < r || py0 >= height - r;
            uint8_t v = 0;
            bool known;
            if (!kMax && rim)
                known = true;  // every pixel's disc reaches past an edge
            else
                known = sums.Uniform(sc0, sr0, sc1, sr1, v) && (kMax || v == 0 || interior);
            if (known) {
                if (v != out.UniformValue(col, row))
                    out.SetTileValue(col, row, v);
                continue;
            }
            if (!out.TileAllocChecked(col, row))
                return false;
            compute[size_t(row) * size_t(cols) + size_t(col)] = 1;
        }
    run.src = &mask;
    run.dst = &out;
    run.compute = compute.data();
    run.r = r;
    // Chunks at least as wide as the disc, so that a row's levels are not rebuilt for every few tiles.
    run.chunkTiles = std::max(kDiscChunkTiles, int(std::min<int64_t>(cols, (2 * int64_t(r) + 127) / 128)));
    try {
        for (int row = 0; row < rows; ++row) {
            const uint8_t* c = compute.data() + size_t(row) * size_t(cols);
            if (std::find(c, c + cols, uint8_t(1)) == c + cols)
                continue;
            for (int y = row * 128; y < std::min(height, (row + 1) * 128); y += kDiscBandRows)
                tasks.push_back(TDiscTask{&run, row, y, std::min(height, y + kDiscBandRows) - 1, 0});
        }
        for (TDiscTask& t : tasks)
            list.push_back(&t);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!list.empty()) {
        CParallelRunner runner(DiscBandBody<kMax>, progress);
        runner.Run(list);
        if (runner.state != 2)
            return false;
        for (const TDiscTask& t : tasks)
            if (t.failed)
                return false;
    }
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            if (compute[size_t(row) * size_t(cols) + size_t(col)])
                out.CompactTile(col, row);
    return mask.SwapContentTiles(out);
}

}  // namespace

template <>
bool CImageTile8::ExtendDisc(int radius, TProgressFunc progress)
{
    if (radius <= 0 || m_width <= 0 || m_height <= 0 || !IsNotEmpty())
        return true;
    return MorphDisc<true>(*this, radius, progress);
}

template <>
bool CImageTile8::ShrinkDisc(int radius, TProgressFunc progress)
{
    if (radius <= 0 || m_width <= 0 || m_height <= 0 || !IsNotEmpty())
        return true;
    return MorphDisc<false>(*this, radius, progress);
}

// The plus shape of tiled_grow.cpp, declared before its use so that the two files can share a unit.
template <>
bool CImageTile8::ExtendCross(int radius, TProgressFunc progress);

namespace tiled_disc_reference {

bool ExtendDisc(CImageTile8& mask, int radius, TProgressFunc progress)
{
    if (radius <= 0 || mask.Width() <= 0 || mask.Height() <= 0 || !mask.IsNotEmpty())
        return true;
    CImageTile8 square, cross, disc;
    if (!DiscCopyMask(mask, square) || !square.ExtendSquare(radius, progress))
        return false;
    if (!DiscCopyMask(mask, cross) || !cross.ExtendCross(radius, progress))
        return false;
    // Non-zero exactly where the square maximum exceeds the plus-shaped one; elsewhere the disc's equals
    // the cross's, the plus lying inside the disc and the disc inside the square.
    TBlendContext<uint8_t> ctx;
    ctx.op = kOpSubLocked;
    ctx.opacity = 255;
    square.BltRectNoMask(&ctx, 0, 0, cross, 0, 0, mask.Width(), mask.Height());
    square.Optimize();
    disc.SetDefaultValue(0);
    if (!disc.Resize(mask.Width(), mask.Height()))
        return false;
    disc.Clear();
    TDiscWindow window(radius, true);
    std::vector<uint8_t> row(size_t(mask.TilesX()) * 128);
    for (int y = 0; y < mask.Height(); ++y) {
        if (DiscReadRow(square, row, y, 0)) {
            int p = -999;
            for (int x = 0; x < mask.Width(); ++x) {
                if (!row[size_t(x)])
                    continue;
                if (p + 1 == x)
                    window.Slide(mask, x, y);
                else
                    window.Reset(mask, x, y);
                if (!DiscStore(disc, x, y, uint8_t(window.Extreme())))
                    return false;
                p = x;
            }
        }
        if (DiscStopAt(progress, y, mask.Height()))
            return false;
    }
    ctx.op = kOpMax;
    cross.BltRectNoMask(&ctx, 0, 0, disc, 0, 0, mask.Width(), mask.Height());
    cross.Optimize();
    return mask.SwapContentTiles(cross);
}

bool ShrinkDisc(CImageTile8& mask, int radius, TProgressFunc progress)
{
    if (radius <= 0 || mask.Width() <= 0 || mask.Height() <= 0 || !mask.IsNotEmpty())
        return true;
    CImageTile8 square, out;
    if (!DiscCopyMask(mask, square) || !square.ShrinkSquare(radius, progress))
        return false;
    if (!DiscCopyMask(mask, out))
        return false;
    TDiscWindow window(radius, false);
    std::vector<uint8_t> row(size_t(mask.TilesX()) * 128), sq(size_t(mask.TilesX()) * 128);
    for (int y = 0; y < mask.Height(); ++y) {
        if (DiscReadRow(mask, row, y, 0)) {
            if (!DiscReadRow(square, sq, y, 255))
                std::fill(sq.begin(), sq.end(), uint8_t(255));
            int p = -999;
            for (int x = 0; x < mask.Width(); ++x) {
                // The disc minimum lies between the pixel's value and the square minimum.
                if (!row[size_t(x)] || sq[size_t(x)] == 255)
                    continue;
                if (p + 1 == x)
                    window.Slide(mask, x, y);
                else
                    window.Reset(mask, x, y);
                const uint8_t l = uint8_t(window.Extreme());
                if (l < row[size_t(x)] && !DiscStore(out, x, y, l))
                    return false;
                p = x;
            }
        }
        if (DiscStopAt(progress, y, mask.Height()))
            return false;
    }
    out.Optimize();
    return mask.SwapContentTiles(out);
}

}  // namespace tiled_disc_reference

}  // namespace koru

bool ExtendDiscImage8(koru::CImage8& image, int r)
{
    koru::CImageTile8 tiled;
    if (!tiled.CopyFromImage8(image) || !tiled.ExtendDisc(r, nullptr))
        return false;
    return tiled.CopyToImage8(image);
}
