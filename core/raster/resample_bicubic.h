#pragma once
// The bicubic stretch in two passes. The sample at (c sx, r sy) mixes each of four source rows at the
// column's fraction and then the four results at the row's fraction (image_sample.h); the first mix
// depends only on the source row and the destination column, so each needed source row is mixed once
// for the whole destination row (the taps pass, bicubic_row.h) and kept while the next destination rows
// use it, and each destination row is the rows pass over four of them. Positions, weights and the
// zeros outside the source are those of SampleBicubicWith without wrap, so the pixels are the same.
//
// Large rectangles are cut into bands of rows run on the parallel-for, each band with its own buffers;
// a tiled destination's bands are whole tile rows, so bands write disjoint tiles.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/image/cubic.h"
#include "core/image/plain_pixels.h"
#include "core/image/rect.h"
#include "core/raster/bicubic_row.h"
#include "core/raster/resample_progress.h"
#include "core/tile/tiled_pixels.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"

namespace koru::resample_detail {

// ---- Source rows ----

// Row y of the source (inside it) as Width() pixels: straight from the image where its rows lie in one
// block, else copied into scratch.
template <class TReader>
const typename TReader::Value* SourceRow(const TReader& src, int y, typename TReader::Value* scratch)
{
    for (int x = 0; x < src.Width(); ++x)
        scratch[x] = src.At(x, y);
    return scratch;
}

template <class TImage>
const typename TImage::Pixel* SourceRow(const TPlainPixels<TImage>& src, int y, typename TImage::Pixel* scratch)
{
    if (const auto* row = src.Row(y))
        return row;
    for (int x = 0; x < src.Width(); ++x)
        scratch[x] = src.At(x, y);
    return scratch;
}

template <class TTiled>
const typename TTiled::Value* SourceRow(const TTiledPixels<TTiled>& src, int y, typename TTiled::Value* scratch)
{
    src.CopyRow(y, scratch);
    return scratch;
}

// ---- Columns ----

// The taps of destination columns x .. x + n - 1 over a source of width sw: the first tap's column
// (held within -4 .. sw, where every tap outside reads 0 all the same) and the weights of the column's
// phase. Columns inner0 .. inner1 - 1 have all four taps inside the source.
struct TBicubicColumns {
    std::vector<int32_t> start;
    std::vector<float> k[4];
    int inner0 = 0, inner1 = 0;

    TBicubicColumns(int x, int n, int64_t stepX, int sw)
        : start(size_t(n)), k{std::vector<float>(size_t(n)), std::vector<float>(size_t(n)),
                              std::vector<float>(size_t(n)), std::vector<float>(size_t(n))}
    {
        const TCubicWeights* phases = BicubicPhaseWeights();
        inner0 = n;
        inner1 = n;
        for (int i = 0; i < n; ++i) {
            const int64_t X = (int64_t(x) + i) * stepX;
            start[size_t(i)] = int32_t(std::clamp<int64_t>((X >> 16) - 1, -4, sw));
            const TCubicWeights& w = phases[(X >> 8) & 255];
            for (int t = 0; t < 4; ++t)
                k[t][size_t(i)] = w.k[t];
        }
        // start rises with i: the inner columns are one run.
        for (int i = 0; i < n; ++i)
            if (start[size_t(i)] >= 0) {
                inner0 = i;
                break;
            }
        inner1 = inner0;
        while (inner1 < n && start[size_t(inner1)] + 3 < sw)
            ++inner1;
    }

    TBicubicTaps Taps() const { return TBicubicTaps{start.data(), {k[0].data(), k[1].data(), k[2].data(), k[3].data()}}; }
};

// ---- Bands ----

template <class TValue>
struct TRowCopy {
    const TValue* row;
    int x0;

    void operator()(int, int x, int n, TValue* out) const { std::copy_n(row + (x - x0), n, out); }
};

// Destination rows y0 .. y1 - 1 of the rectangle r; progress (when given) after each row.
template <class TTarget, class TReader>
struct TBicubicRows {
    using Value = typename TReader::Value;
    TTarget& dst;
    const TReader& src;
    const TBicubicColumns& cols;
    TRect r;
    int64_t stepY;
    int y0, y1;
    TProgressFunc progress;

    void Run() const
    {
        const size_t n = size_t(r.w);
        std::vector<Value> buffers(n * 5);
        std::vector<Value> scratch(size_t(src.Width()));
        Value* slots[4];
        int tags[4];
        bool filled[4] = {false, false, false, false};
        for (int s = 0; s < 4; ++s)
            slots[s] = buffers.data() + n * size_t(s);
        Value* const line = buffers.data() + n * 4;
        const TCubicWeights* phases = BicubicPhaseWeights();
        for (int y = y0; y < y1; ++y) {
            const int64_t Y = int64_t(y) * stepY;
            // Every row of a block that starts above -4 or at or past the height reads 0.
            const int yi = int(std::clamp<int64_t>(Y >> 16, -4, int64_t(src.Height()) + 1));
            const Value* rows[4];
            for (int t = 0; t < 4; ++t) {
                const int sy = yi - 1 + t, s = sy & 3;
                if (!filled[s] || tags[s] != sy) {
                    MixSourceRow(sy, scratch.data(), slots[s]);
                    tags[s] = sy;
                    filled[s] = true;
                }
                rows[t] = slots[s];
            }
            BicubicRowsRow(rows, phases[(Y >> 8) & 255], r.w, line);
            dst.Row(TRowCopy<Value>{line, r.x}, y, r.x, r.w);
            if (progress)
                ReportProgressStep(progress, y - r.y, r.h);
        }
    }

private:
    // The taps pass over source row sy; all 0 for a row outside the source.
    void MixSourceRow(int sy, Value* scratch, Value* out) const
    {
        const int sw = src.Width();
        if (sy < 0 || sy >= src.Height()) {
            std::fill_n(out, r.w, Value(0));
            return;
        }
        const Value* row = SourceRow(src, sy, scratch);
        const TBicubicTaps taps = cols.Taps();
        const auto edge = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                Value v[4];
                for (int t = 0; t < 4; ++t) {
                    const int c = taps.start[i] + t;
                    v[t] = c >= 0 && c < sw ? row[c] : Value(0);
                }
                out[i] = CubicMix(v, TCubicWeights{{taps.k[0][i], taps.k[1][i], taps.k[2][i], taps.k[3][i]}});
            }
        };
        edge(0, cols.inner0);
        BicubicTapsRow(row, taps, cols.inner0, cols.inner1, out);
        edge(cols.inner1, r.w);
    }
};

template <class TJob>
void RunBandTask(void* param)
{
    static_cast<const TJob*>(static_cast<TParallelFuncParam*>(param)->task)->Run();
}

// The bicubic pixels of r (inside dst) at the 16.16 steps; progress after each row when run on the
// calling thread, between batches when on the parallel-for.
template <class TTarget, class TReader>
void DrawBicubic(TTarget& dst, const TReader& src, const TRect& r, int64_t stepX, int64_t stepY,
                 TProgressFunc progress)
{
    using TJob = TBicubicRows<TTarget, TReader>;
    // Bands of at least 64 rows, whole tile rows of a tiled destination.
    constexpr int kAlign = TTarget::kRowAlign;
    constexpr int kBand = (64 + kAlign - 1) / kAlign * kAlign;
    constexpr int64_t kParallelPixels = 1 << 16;
    const TBicubicColumns cols(r.x, r.w, stepX, src.Width());
    const bool parallel = IsMultiThreadEnabled() && GetThreadCount(0) > 1 && int64_t(r.w) * r.h >= kParallelPixels &&
                          r.y / kBand != (r.y + r.h - 1) / kBand;
    if (!parallel) {
        TJob{dst, src, cols, r, stepY, r.y, r.y + r.h, progress}.Run();
        return;
    }
    std::vector<TJob> jobs;
    for (int y = r.y; y < r.y + r.h;) {
        const int end = std::min(r.y + r.h, (y / kBand + 1) * kBand);
        jobs.push_back(TJob{dst, src, cols, r, stepY, y, end, nullptr});
        y = end;
    }
    std::vector<void*> list;
    list.reserve(jobs.size());
    for (TJob& job : jobs)
        list.push_back(&job);
    const CForwardedProgress forward(progress);
    RunTasksClaimed(list, RunBandTask<TJob>, CForwardedProgress::RunnerCallback(progress), 1, 8, 2);
}

}  // namespace koru::resample_detail
