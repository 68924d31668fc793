// The former Gaussian blur, line by line with scalar running sums and exact divisions from reciprocals:
// the reference the tests compare the fast form with.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include <emmintrin.h>

#include "core/util/parallel_for.h"
#include "core/util/progress.h"
#include "filters/base/gaussian_blur.h"
#include "filters/base/tiled_rows.h"

using koru::CImageTile32;
using koru::CImageTile8;

namespace gaussian_blur_reference {

namespace {

// ---- Pixel formats ----

struct TColour32 {
    using Value = uint32_t;
    using Tiled = CImageTile32;
    static constexpr bool kColour = true;
};

struct TPlain8 {
    using Value = uint8_t;
    using Tiled = CImageTile8;
    static constexpr bool kColour = false;
};

template <class T>
std::unique_ptr<T[]> TryAlloc(size_t n)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

// num / den truncated, from a reciprocal of den: the product lies within a few units in the last place
// of the true quotient and never above it for a quotient that is not whole, so one step up corrects it.
inline int DivByReciprocal(int64_t num, int64_t den, double reciprocal)
{
    int q = int(double(num) * reciprocal);
    if (int64_t(q + 1) * den <= num)
        ++q;
    else if (int64_t(q) * den > num)
        --q;
    return q;
}

template <class V>
bool AllZero(const V* p, int n)
{
    V any = 0;
    for (int i = 0; i < n; ++i)
        any |= p[i];
    return any == 0;
}

// ---- Line steps ----
// A line is a buffer of values at positions lo .. hi of one row or column; [a, b) is the range the blur
// reads and writes, inside [lo, hi].

struct TKernel {
    std::vector<int> w;       // w[0..n]
    std::vector<int> cumul;   // cumul[j + n] = sum of the weights of taps -n .. j
    std::vector<int> taps;    // offsets of the taps whose weight is not 0
    int n = 0;
    int total = 0;

    explicit TKernel(double sigma) : w(MakeGaussKernel(sigma))
    {
        n = w.empty() ? 0 : int(w.size()) - 1;
        cumul.resize(size_t(2 * n + 1));
        int sum = 0;
        for (int k = -n; k <= n; ++k) {
            const int wk = w.empty() ? 0 : w[size_t(std::abs(k))];
            sum += wk;
            cumul[size_t(k + n)] = sum;
            if (wk != 0)
                taps.push_back(k);
        }
        total = sum;
    }
    // The weight of the taps of output s that fall inside a line of len positions.
    int WeightAt(int s, int len) const
    {
        const int kmin = std::max(-n, -s);
        const int kmax = std::min(n, len - 1 - s);
        return cumul[size_t(kmax + n)] - (kmin > -n ? cumul[size_t(kmin - 1 + n)] : 0);
    }
};

// Scratch of one task for the kernel line step: planes of alpha and alpha x channel (16-bit; 255 x 255
// fits), zero-padded by n before and n + 8 after the line.
struct TKernelScratch {
    std::unique_ptr<uint16_t[]> planes;
    int capacity = 0;
    int stride = 0;

    bool Ensure(int len, int n)
    {
        if (len <= capacity)
            return true;
        stride = len + 2 * n + 8;
        planes = TryAlloc<uint16_t>(size_t(4) * size_t(stride));
        capacity = planes ? len : 0;
        return capacity != 0;
    }
};

// Sums of weight x plane value of 8 outputs from s on, for kPlanes planes (SSE2: 16-bit products widened
// into 32-bit lanes). The accumulators stay in registers.
inline void MulAdd8(const uint16_t* p, __m128i wt, __m128i& lo, __m128i& hi)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i pl = _mm_mullo_epi16(v, wt);
    const __m128i ph = _mm_mulhi_epu16(v, wt);
    lo = _mm_add_epi32(lo, _mm_unpacklo_epi16(pl, ph));
    hi = _mm_add_epi32(hi, _mm_unpackhi_epi16(pl, ph));
}

template <int kPlanes>
inline void KernelSums8(const uint16_t* const* plane, const TKernel& k, const __m128i* weights, int s,
                        int32_t (*out)[8])
{
    __m128i lo0 = _mm_setzero_si128(), hi0 = lo0, lo1 = lo0, hi1 = lo0, lo2 = lo0, hi2 = lo0, lo3 = lo0, hi3 = lo0;
    const int* taps = k.taps.data();
    const size_t tapCount = k.taps.size();
    const uint16_t* p0 = plane[0] + s;
    const uint16_t* p1 = kPlanes > 1 ? plane[1] + s : nullptr;
    const uint16_t* p2 = kPlanes > 1 ? plane[2] + s : nullptr;
    const uint16_t* p3 = kPlanes > 1 ? plane[3] + s : nullptr;
    for (size_t i = 0; i < tapCount; ++i) {
        const int t = taps[i];
        const __m128i wt = weights[i];
        MulAdd8(p0 + t, wt, lo0, hi0);
        if constexpr (kPlanes > 1) {
            MulAdd8(p1 + t, wt, lo1, hi1);
            MulAdd8(p2 + t, wt, lo2, hi2);
            MulAdd8(p3 + t, wt, lo3, hi3);
        }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[0]), lo0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[0] + 4), hi0);
    if constexpr (kPlanes > 1) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[1]), lo1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[1] + 4), hi1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2]), lo2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2] + 4), hi2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[3]), lo3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[3] + 4), hi3);
    }
}

// The kernel step over in[0 .. len) into out[0 .. len); false, out untouched, when every value is 0.
template <class TPx>
bool KernelLine(const typename TPx::Value* in, typename TPx::Value* out, int len, const TKernel& k,
                TKernelScratch& scratch)
{
    constexpr size_t kMaxTaps = 64;  // radius 8.99 takes 53; the 32-bit sums hold 64 taps of 64 x 65025
    if (k.taps.size() > kMaxTaps || AllZero(in, len) || !scratch.Ensure(len, k.n))
        return false;
    const int n = k.n;
    constexpr int kPlanes = TPx::kColour ? 4 : 1;
    uint16_t* base[4];
    const uint16_t* plane[4];  // plane[c][s] is position s; n zeros before, n + 8 after
    for (int c = 0; c < kPlanes; ++c) {
        base[c] = scratch.planes.get() + size_t(c) * size_t(scratch.stride);
        std::memset(base[c], 0, sizeof(uint16_t) * size_t(n));
        std::memset(base[c] + n + len, 0, sizeof(uint16_t) * size_t(n + 8));
        plane[c] = base[c] + n;
    }
    if constexpr (TPx::kColour) {
        uint16_t* pa = base[0] + n;
        uint16_t* pb = base[1] + n;
        uint16_t* pg = base[2] + n;
        uint16_t* pr = base[3] + n;
        for (int i = 0; i < len; ++i) {
            const uint32_t p = in[i];
            const uint32_t al = p >> 24;
            pa[i] = uint16_t(al);
            pb[i] = uint16_t(al * (p & 0xFF));
            pg[i] = uint16_t(al * ((p >> 8) & 0xFF));
            pr[i] = uint16_t(al * ((p >> 16) & 0xFF));
        }
    } else {
        uint16_t* pv = base[0] + n;
        for (int i = 0; i < len; ++i)
            pv[i] = in[i];
    }
    __m128i weights[kMaxTaps];
    for (size_t i = 0; i < k.taps.size(); ++i)
        weights[i] = _mm_set1_epi16(short(k.w[size_t(std::abs(k.taps[i]))]));
    const double interiorReciprocal = 1.0 / k.total;
    alignas(16) int32_t sums[kPlanes][8];
    for (int s0 = 0; s0 < len; s0 += 8) {
        KernelSums8<kPlanes>(plane, k, weights, s0, sums);
        const int count = std::min(8, len - s0);
        for (int j = 0; j < count; ++j) {
            const int s = s0 + j;
            const bool interior = s >= n && s < len - n;
            const int sw = interior ? k.total : k.WeightAt(s, len);
            const double swReciprocal = interior ? interiorReciprocal : 1.0 / sw;
            if constexpr (TPx::kColour) {
                const int32_t sa = sums[0][j];
                if (sa == 0) {
                    out[s] = 0;
                    continue;
                }
                const double ra = 1.0 / sa;
                const uint32_t alpha = uint32_t(DivByReciprocal(sa, sw, swReciprocal));
                const uint32_t bl = uint32_t(DivByReciprocal(sums[1][j], sa, ra));
                const uint32_t gr = uint32_t(DivByReciprocal(sums[2][j], sa, ra));
                const uint32_t rd = uint32_t(DivByReciprocal(sums[3][j], sa, ra));
                out[s] = alpha << 24 | rd << 16 | gr << 8 | bl;
            } else {
                const int32_t sv = sums[0][j];
                out[s] = sv == 0 ? 0 : uint8_t(DivByReciprocal(sv, sw, swReciprocal));
            }
        }
    }
    return true;
}

// One box pass of half-width r: src and dst hold positions lo .. hi (index 0 = lo); output s averages the
// window [s - r, s + r] within [a, b). False, dst untouched, when every value of src is 0.
// reciprocal[i] is 1 / i for every window count i up to the line length.
template <class TPx>
bool BoxLine(const typename TPx::Value* src, typename TPx::Value* dst, int lo, int hi, int a, int b, int r,
             const double* reciprocal)
{
    if (AllZero(src, hi - lo + 1))
        return false;
    const typename TPx::Value* s = src + (a - lo);
    typename TPx::Value* d = dst + (a - lo);
    const int len = b - a;
    const int64_t rr = std::min<int64_t>(r, len);
    int64_t count = 0;
    if constexpr (TPx::kColour) {
        int64_t sa = 0, sb = 0, sg = 0, sr = 0;
        auto join = [&](uint32_t p, int64_t sign) {
            count += sign;
            const int64_t al = int64_t(p >> 24);
            if (al != 0) {
                sa += sign * al;
                sb += sign * al * int64_t(p & 0xFF);
                sg += sign * al * int64_t((p >> 8) & 0xFF);
                sr += sign * al * int64_t((p >> 16) & 0xFF);
            }
        };
        for (int64_t p = 0; p < rr; ++p)
            join(s[p], 1);
        for (int64_t i = 0; i < len; ++i) {
            if (i + r < len)
                join(s[i + r], 1);
            if (count == 0 || sa == 0) {
                d[i] = 0;
            } else {
                const double ra = 1.0 / double(sa);
                const uint32_t alpha = uint32_t(DivByReciprocal(sa, count, reciprocal[count]));
                d[i] = alpha << 24 | uint32_t(DivByReciprocal(sr, sa, ra)) << 16 |
                       uint32_t(DivByReciprocal(sg, sa, ra)) << 8 | uint32_t(DivByReciprocal(sb, sa, ra));
            }
            if (i - r >= 0)
                join(s[i - r], -1);
        }
    } else {
        int64_t sum = 0;
        for (int64_t p = 0; p < rr; ++p) {
            ++count;
            sum += s[p];
        }
        for (int64_t i = 0; i < len; ++i) {
            if (i + r < len) {
                ++count;
                sum += s[i + r];
            }
            d[i] = count == 0 ? 0 : uint8_t(DivByReciprocal(sum, count, reciprocal[count]));
            if (i - r >= 0) {
                --count;
                sum -= s[i - r];
            }
        }
    }
    return true;
}

// ---- Reading and writing lines of tiled images ----

template <class TTiled, class V>
void ReadRow(const TTiled& img, int y, int lo, int hi, V* out)
{
    filters::ReadTiledRow(img, y, lo, hi, out);
}

template <class TTiled, class V>
void WriteRow(TTiled& img, int y, int lo, int a, int b, const V* line)
{
    filters::WriteTiledRow(img, y, lo, a, b, line);
}

// Columns cx .. cx + count - 1 (inside one tile column) over rows lo .. hi; column c's line starts at
// out + c x stride.
template <class TTiled, class V>
void ReadColumns(const TTiled& img, int cx, int count, int lo, int hi, V* out, size_t stride)
{
    const int col = cx >> 7;
    const int lx = cx & 127;
    for (int y = lo; y <= hi; ++y) {
        const auto* tile = img.GetTile(col, y >> 7);
        V* o = out + (y - lo);
        if (tile) {
            const V* p = reinterpret_cast<const V*>(tile->Pixels()) + (y & 127) * 128 + lx;
            for (int c = 0; c < count; ++c)
                o[size_t(c) * stride] = p[c];
        } else {
            const V u = V(img.UniformValue(col, y >> 7));
            for (int c = 0; c < count; ++c)
                o[size_t(c) * stride] = u;
        }
    }
}

template <class TTiled, class V>
void WriteColumns(TTiled& img, int cx, int count, int lo, int a, int b, const V* lines, size_t stride)
{
    const int col = cx >> 7;
    const int lx = cx & 127;
    for (int y = a; y < b; ++y) {
        const V* src = lines + (y - lo);
        auto* tile = img.GetTile(col, y >> 7);
        if (!tile) {
            const V u = V(img.UniformValue(col, y >> 7));
            bool same = true;
            for (int c = 0; c < count && same; ++c)
                same = src[size_t(c) * stride] == u;
            if (same)
                continue;
            tile = img.TileAllocChecked(col, y >> 7);
            if (!tile)
                continue;
        }
        V* p = reinterpret_cast<V*>(tile->Pixels()) + (y & 127) * 128 + lx;
        for (int c = 0; c < count; ++c)
            p[c] = src[size_t(c) * stride];
    }
}

// ---- Running a line step over every row or column of the working rectangle ----

struct TWorkRect {
    int x0, x1, y0, y1;
    bool IsEmpty() const { return x0 >= x1 || y0 >= y1; }
};

enum class EDirection { kRows, kColumns };

// Columns per strip read at once: a strip's lines stay in cache while the step runs on them.
constexpr int kStripColumns = 16;

// The step F runs on line buffers s (from src) and d (from dst) holding positions lo .. hi and sets which
// of the two it changed; both are written back over [a, b). Tasks own whole tile rows (rows) or tile
// columns (columns), so no two write one tile.
template <class TPx, class F>
struct TLineRun {
    using Tiled = typename TPx::Tiled;
    using Value = typename TPx::Value;

    EDirection direction;
    TWorkRect rect;
    int marginLow;   // positions read before a, for the skip test
    int marginHigh;  // positions read after b - 1
    Tiled* src;
    Tiled* dst;
    const F* step;
    int taskCount;

    struct TTask {
        const TLineRun* run;
        int index;
    };

    static void Task(void* param)
    {
        const auto* task = static_cast<const TTask*>(static_cast<koru::TParallelFuncParam*>(param)->task);
        task->run->RunTask(task->index);
    }

    void RunTask(int index) const
    {
        const bool rows = direction == EDirection::kRows;
        const int a = rows ? rect.x0 : rect.y0;
        const int b = rows ? rect.x1 : rect.y1;
        const int length = rows ? src->Width() : src->Height();
        const int lo = std::max(0, a - marginLow);
        const int hi = int(std::min<int64_t>(length - 1, int64_t(b) - 1 + marginHigh));
        const size_t span = size_t(hi - lo + 1);
        const int lines = rows ? 1 : kStripColumns;
        auto sBuf = TryAlloc<Value>(span * size_t(lines));
        auto dBuf = TryAlloc<Value>(span * size_t(lines));
        if (!sBuf || !dBuf)
            return;  // this task's lines stay as they were
        typename F::TScratch scratch;
        const int first = rows ? rect.y0 : rect.x0;
        const int last = rows ? rect.y1 : rect.x1;
        for (int tile = (first >> 7) + index; (tile << 7) < last; tile += taskCount) {
            const int from = std::max(first, tile << 7);
            const int to = std::min(last, (tile + 1) << 7);
            if (rows) {
                for (int y = from; y < to; ++y) {
                    ReadRow(*src, y, lo, hi, sBuf.get());
                    ReadRow(*dst, y, lo, hi, dBuf.get());
                    bool sChanged = false, dChanged = false;
                    (*step)(scratch, sBuf.get(), dBuf.get(), lo, hi, a, b, sChanged, dChanged);
                    if (sChanged)
                        WriteRow(*src, y, lo, a, b, sBuf.get());
                    if (dChanged)
                        WriteRow(*dst, y, lo, a, b, dBuf.get());
                }
            } else {
                for (int cx = from; cx < to; cx += kStripColumns) {
                    const int count = std::min(kStripColumns, to - cx);
                    ReadColumns(*src, cx, count, lo, hi, sBuf.get(), span);
                    ReadColumns(*dst, cx, count, lo, hi, dBuf.get(), span);
                    bool sAny = false, dAny = false;
                    for (int c = 0; c < count; ++c) {
                        bool sChanged = false, dChanged = false;
                        (*step)(scratch, sBuf.get() + size_t(c) * span, dBuf.get() + size_t(c) * span, lo, hi, a, b,
                                sChanged, dChanged);
                        sAny |= sChanged;
                        dAny |= dChanged;
                    }
                    if (sAny)
                        WriteColumns(*src, cx, count, lo, a, b, sBuf.get(), span);
                    if (dAny)
                        WriteColumns(*dst, cx, count, lo, a, b, dBuf.get(), span);
                }
            }
        }
    }
};

template <class TPx, class F>
void RunLines(EDirection direction, const TWorkRect& rect, int marginLow, int marginHigh, typename TPx::Tiled& src,
              typename TPx::Tiled& dst, const F& step)
{
    using Run = TLineRun<TPx, F>;
    const bool rows = direction == EDirection::kRows;
    const int first = (rows ? rect.y0 : rect.x0) >> 7;
    const int last = ((rows ? rect.y1 : rect.x1) - 1) >> 7;
    const int tiles = last - first + 1;
    Run run{direction, rect, marginLow, marginHigh, &src, &dst, &step, std::min(tiles, GetMaxThreadCount())};
    if (!IsMultiThreadEnabled() || run.taskCount <= 1) {
        run.taskCount = 1;
        run.RunTask(0);
        return;
    }
    std::vector<typename Run::TTask> tasks(size_t(run.taskCount));
    std::vector<void*> list;
    for (int i = 0; i < run.taskCount; ++i) {
        tasks[size_t(i)] = {&run, i};
        list.push_back(&tasks[size_t(i)]);
    }
    CParallelRunner runner(&Run::Task);
    runner.maxThreads = run.taskCount;
    runner.Run(list);
}

// ---- Steps ----

// Kernel step from s into d.
template <class TPx>
struct TKernelStep {
    using TScratch = TKernelScratch;
    const TKernel* kernel;
    void operator()(TScratch& scratch, const typename TPx::Value* s, typename TPx::Value* d, int lo, int hi, int a,
                    int b, bool& sChanged, bool& dChanged) const
    {
        (void)hi, (void)sChanged;
        dChanged = KernelLine<TPx>(s + (a - lo), d + (a - lo), b - a, *kernel, scratch);
    }
};

// The reciprocals of the window counts of one task, built on its first line.
struct TBoxScratch {
    std::unique_ptr<double[]> reciprocal;
    int size = 0;

    const double* Get(int len)
    {
        if (len + 1 > size) {
            reciprocal = TryAlloc<double>(size_t(len) + 1);
            size = reciprocal ? len + 1 : 0;
            for (int i = 1; i < size; ++i)
                reciprocal[size_t(i)] = 1.0 / i;
        }
        return reciprocal.get();
    }
};

// One box pass from s into d.
template <class TPx>
struct TBoxStep {
    using TScratch = TBoxScratch;
    int r;
    void operator()(TScratch& scratch, const typename TPx::Value* s, typename TPx::Value* d, int lo, int hi, int a,
                    int b, bool& sChanged, bool& dChanged) const
    {
        (void)sChanged;
        const double* reciprocal = scratch.Get(b - a);
        dChanged = reciprocal && BoxLine<TPx>(s, d, lo, hi, a, b, r, reciprocal);
    }
};

// Three box passes: s into d, d into s, s into d.
template <class TPx>
struct TBox3Step {
    using TScratch = TBoxScratch;
    int r;
    void operator()(TScratch& scratch, typename TPx::Value* s, typename TPx::Value* d, int lo, int hi, int a, int b,
                    bool& sChanged, bool& dChanged) const
    {
        const double* reciprocal = scratch.Get(b - a);
        if (!reciprocal)
            return;
        dChanged |= BoxLine<TPx>(s, d, lo, hi, a, b, r, reciprocal);
        sChanged |= BoxLine<TPx>(d, s, lo, hi, a, b, r, reciprocal);
        dChanged |= BoxLine<TPx>(s, d, lo, hi, a, b, r, reciprocal);
    }
};

// ---- Merge through the selection mask ----

inline uint32_t Mix(uint32_t o, uint32_t b, uint32_t t)
{
    const uint32_t d = o * (255 - t) + b * t + 1;
    return ((d >> 8) + d) >> 8;
}

template <class TPx>
void MergeMasked(const TFilterArea& area, typename TPx::Tiled& image, const typename TPx::Tiled& blurred,
                 const TWorkRect& rect)
{
    using V = typename TPx::Value;
    const int w = rect.x1 - rect.x0;
    auto orig = TryAlloc<V>(size_t(w));
    auto blur = TryAlloc<V>(size_t(w));
    auto cover = TryAlloc<uint8_t>(size_t(w));
    if (!orig || !blur || !cover)
        return;
    const CImageTile8& mask = *area.mask;
    for (int y = rect.y0; y < rect.y1; ++y) {
        const int my = y + area.offsetY;
        if (unsigned(my) >= unsigned(mask.Height()))
            continue;
        // Mask coverage of the row, 0 outside the mask image.
        std::fill(cover.get(), cover.get() + w, uint8_t(0));
        const int mlo = std::max(0, rect.x0 + area.offsetX);
        const int mhi = std::min(mask.Width() - 1, rect.x1 - 1 + area.offsetX);
        if (mlo > mhi)
            continue;
        ReadRow(mask, my, mlo, mhi, cover.get() + (mlo - (rect.x0 + area.offsetX)));
        ReadRow(image, y, rect.x0, rect.x1 - 1, orig.get());
        ReadRow(blurred, y, rect.x0, rect.x1 - 1, blur.get());
        bool changed = false;
        for (int i = 0; i < w; ++i) {
            const uint32_t t = cover[size_t(i)];
            if (t == 0)
                continue;
            const V o = orig[size_t(i)], bl = blur[size_t(i)];
            V out;
            if (t == 255) {
                out = bl;
            } else if constexpr (TPx::kColour) {
                uint32_t res = Mix(o >> 24, bl >> 24, t) << 24;
                for (int sh = 0; sh < 24; sh += 8) {
                    const uint32_t oc = (o >> sh) & 0xFF, bc = (bl >> sh) & 0xFF;
                    const uint32_t c = (o >> 24) == 0 ? bc : (oc == bc ? oc : Mix(oc, bc, t));
                    res |= c << sh;
                }
                out = res;
            } else {
                out = V(Mix(o, bl, t));
            }
            changed |= out != o;
            orig[size_t(i)] = out;
        }
        if (changed)
            WriteRow(image, y, rect.x0, rect.x0, rect.x1, orig.get());
    }
}

// ---- The two methods ----

template <class TPx>
void KernelBlur(const TFilterArea& area, typename TPx::Tiled& image, const TWorkRect& rect, double sigma)
{
    using Tiled = typename TPx::Tiled;
    const TKernel kernel(sigma);
    if (kernel.w.empty())
        return;
    Tiled rowPass;
    if (!rowPass.Resize(image.Width(), image.Height()))
        return;
    Tiled masked;
    if (area.mask && !masked.Resize(image.Width(), image.Height()))
        return;
    const TKernelStep<TPx> step{&kernel};
    RunLines<TPx>(EDirection::kRows, rect, 0, 0, image, rowPass, step);
    ReportProgressPercent(area.callback, 50.0);
    RunLines<TPx>(EDirection::kColumns, rect, 0, 0, rowPass, area.mask ? masked : image, step);
    ReportProgressPercent(area.callback, 100.0);
    if (area.mask)
        MergeMasked<TPx>(area, image, masked, rect);
}

// 32-bit: three passes per line, rows from the image (or its copy) into a temporary and back, then
// columns likewise.
void BoxBlur32(const TFilterArea& area, CImageTile32& image, const TWorkRect& rect, int r)
{
    CImageTile32 pass;
    if (!pass.Resize(image.Width(), image.Height()))
        return;
    CImageTile32 copy;
    if (area.mask && !copy.CopyFrom(image))
        return;
    CImageTile32& result = area.mask ? copy : image;
    const TBox3Step<TColour32> step{r};
    RunLines<TColour32>(EDirection::kRows, rect, r, r + 1, result, pass, step);
    ReportProgressCount(area.callback, 1, 2);
    RunLines<TColour32>(EDirection::kColumns, rect, r, r + 1, pass, result, step);
    ReportProgressCount(area.callback, 2, 2);
    if (area.mask)
        MergeMasked<TColour32>(area, image, copy, rect);
}

// 8-bit: six single passes with alternating directions: image -> P, P -> Q, Q -> P, P -> Q, Q -> P, P -> Q,
// Q being the image, or a temporary with a mask.
void BoxBlur8(const TFilterArea& area, CImageTile8& image, const TWorkRect& rect, int r)
{
    CImageTile8 p;
    if (!p.Resize(image.Width(), image.Height()))
        return;
    CImageTile8 temp;
    if (area.mask && !temp.Resize(image.Width(), image.Height()))
        return;
    CImageTile8& q = area.mask ? temp : image;
    const TBoxStep<TPlain8> step{r};
    for (int pass = 0; pass < 6; ++pass) {
        if (pass % 2 == 0)
            RunLines<TPlain8>(EDirection::kRows, rect, r, r + 1, pass == 0 ? image : q, p, step);
        else
            RunLines<TPlain8>(EDirection::kColumns, rect, r, r + 1, p, q, step);
        ReportProgressPercent(area.callback, (pass + 1) * 100.0 / 6.0);
    }
    if (area.mask)
        MergeMasked<TPlain8>(area, image, temp, rect);
}

template <class TTiled>
bool WorkRectOf(const TFilterArea& area, const TTiled& image, TWorkRect& rect)
{
    const int w = image.Width(), h = image.Height();
    auto clampTo = [](int64_t v, int hiV) { return int(std::min<int64_t>(hiV, std::max<int64_t>(0, v))); };
    rect.x0 = clampTo(area.bounds.x, w);
    rect.x1 = clampTo(int64_t(area.bounds.x) + area.bounds.w, w);
    rect.y0 = clampTo(area.bounds.y, h);
    rect.y1 = clampTo(int64_t(area.bounds.y) + area.bounds.h, h);
    return !rect.IsEmpty();
}

// The box half-width; a window wider than the image averages the same pixels as one just as wide.
int BoxRadius(double radius, int w, int h) { return int(std::min<double>(radius, double(std::max(w, h)) + 1.0)); }

}  // namespace

void GaussianBlurTile32(const TFilterArea& area, CImageTile32& image, double radius)
{
    TWorkRect rect;
    if (!(radius > 0.0) || !WorkRectOf(area, image, rect))
        return;
    if (radius >= 9.0)
        BoxBlur32(area, image, rect, BoxRadius(radius, image.Width(), image.Height()));
    else
        KernelBlur<TColour32>(area, image, rect, radius);
}

void GaussianBlurTile8(const TFilterArea& area, CImageTile8& image, double radius)
{
    TWorkRect rect;
    if (!(radius > 0.0) || !WorkRectOf(area, image, rect))
        return;
    if (radius >= 9.0)
        BoxBlur8(area, image, rect, BoxRadius(radius, image.Width(), image.Height()));
    else
        KernelBlur<TPlain8>(area, image, rect, radius);
}

}  // namespace gaussian_blur_reference
