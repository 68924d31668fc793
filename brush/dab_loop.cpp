// The dab loop: each sample through the routine of the engine's dab kind into the work buffers, the cells
// it touched marked, then one flush of those cells into the layer.

#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "canvas/base/perf_counters.h"
#include "core/util/progress.h"

namespace {

constexpr int kPerfDrawSamples = 14;
constexpr int kPerfDab = 20;

}  // namespace

// The blocks draw one after another into the same work buffers and share a single flush, so a
// block that yields no samples does not stop the others. False means nothing reached the layer.
bool CBrush::DrawStroke(const CStrokeList& list, const TStrokeStyle& style, int a, int b, TRect& rect,
                        CDirtyGrid& grid)
{
    std::vector<TDabSample> samples[kBlocks];
    if (!BeginStroke(list, style, a, b, grid))
        return false;
    CBrushInfo* brush = list.brush;
    if (!brush)
        return false;
    bool drew = false;
    for (int c = 0; c < kBlocks; ++c) {
        if (!brush->blocks[c].uEnabled)
            continue;
        // DrawSamples stands left of the || so that it still runs once an earlier block has drawn;
        // the other way round, later blocks would be skipped.
        if (WalkStroke(list, style, a, b, samples[c], c))
            drew = DrawSamples(samples[c], grid) || drew;
    }
    if (!drew)
        return false;
    // The flush reports into its own rectangle, so the caller's rect stays as it was when the
    // flush fails.
    TRect merged;
    if (!FlushStroke(*brush, style, merged, grid))
        return false;
    rect.Unite(merged);
    return true;
}

bool CBrush::DrawNewSegments(const CStrokeList& list, const TStrokeStyle& style, int previousCount, TRect& rect,
                             CDirtyGrid& grid)
{
    const int n = list.Count();
    if (previousCount >= n)
        return DrawStroke(list, style, 0, 1, rect, grid);
    const bool curve = list.curveInterp;
    // With 5 points before and 7 now, a curve passes the range 2 to 4 and straight segments pass 3
    // to 5.
    const int first = curve ? previousCount - 3 : previousCount - 2;
    const int end = curve ? n - 3 : n - 2;
    return DrawStroke(list, style, first, end, rect, grid);
}

bool CBrush::RedrawStroke(const CStrokeList& list, const TStrokeStyle& style, int end, TRect& rect,
                          CDirtyGrid& grid)
{
    // Drops the limit that DrawPendingDabs may have left in walkEnd.
    walkEnd = kNoWalkEnd;
    return DrawStroke(list, style, 0, end, rect, grid);
}

bool CBrush::DrawShapeStroke(const CStrokeList& list, const TStrokeStyle& style, int a, int b, TRect& rect,
                             CDirtyGrid& grid)
{
    const uint8_t saved = segmentSnap;
    // The snap is forced for this one call and put back whether or not anything was drawn.
    segmentSnap = 1;
    const bool result = DrawStroke(list, style, a, b, rect, grid);
    segmentSnap = saved;
    return result;
}

bool CBrush::DrawSamples(std::vector<TDabSample>& samples, CDirtyGrid& grid)
{
    CPerfScope perf(kPerfDrawSamples);
    const TDabRoutine routine = GetDabRoutine(dabKind);
    bool drew = false;
    for (TDabSample& sample : samples)
        if (sample.enabled)
            drew = DrawSample(routine, sample, grid) || drew;
    return drew;
}

bool CBrush::DrawSample(TDabRoutine routine, TDabSample& sample, CDirtyGrid& grid)
{
    // Must be set before the routine runs, since routines read state kept per copy, such as the
    // pickup colour.
    currentCopy = sample.copy;
    bool drew = false;
    {
        CPerfScope perf(kPerfDab);
        routine(*this, sample, drew);
    }
    if (drew && dabKind != kBrushScript)
        grid.MarkRect(sample.bounds);
    return drew;
}

// Draws a prepared list in time slices. The caller keeps next between calls: 0 starts the stroke
// and sets up its state, other values resume it. It returns to 0 after the last dab, so a further
// call with the same samples would start the stroke again.
bool CBrush::DrawPendingDabs(std::vector<TDabSample>& samples, const CStrokeList& list, const TStrokeStyle& style,
                             TRect& rect, CDirtyGrid& grid, int& next, int64_t budgetMs)
{
    const int count = int(samples.size());
    if (list.IsEmpty() || next < 0 || next >= count)
        return false;
    if (next == 0) {
        const TStrokePoint& first = list.PointAt(0);
        const TPointD p0(first.x, first.y);
        for (int c = 0; c < kBlocks; ++c) {
            firstDab[c] = 1;
            startPos[c] = p0;
        }
        walkEnd = count - 1;
        InitStrokeState(list, style, grid, p0);
    }
    if (!list.brush)
        return false;
    // Holds this slice's cells only, so the flush does not repeat those of earlier slices; they
    // join the caller's grid once the flush succeeds.
    CDirtyGrid pass(TargetWidth(), TargetHeight(), 128);
    const TDabRoutine routine = GetDabRoutine(dabKind);
    const int64_t t0 = GetElapsedMs();
    // A dab that does not draw is skipped, so every slice ends with the flush of what it drew.
    while (true) {
        TDabSample& s = samples[size_t(next)];
        currentCopy = s.copy;
        bool drew = false;
        {
            CPerfScope perf(kPerfDab);
            routine(*this, s, drew);
        }
        if (drew && dabKind != kBrushScript)
            pass.MarkRect(s.bounds);
        ++next;
        if (next >= count) {
            next = 0;
            break;
        }
        // Tested after a dab, so even a budget of 0 ms advances by at least one.
        if (GetElapsedMs() - t0 > budgetMs)
            break;
    }
    TRect merged;
    const bool result = FlushStroke(*list.brush, style, merged, pass);
    if (result) {
        grid.Merge(pass);
        rect.Unite(merged);
    }
    return result;
}
