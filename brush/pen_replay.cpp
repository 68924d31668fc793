// Each recorded stroke of a pen layer becomes a pen stroke of its width in the layer's colour-less ink
// (black), sampled once and drawn by the time-sliced dab loop into the layer's 32-bit image; the work image
// holds the layer as it was before the stroke, so each slice's merge is repeatable.

#include "brush/pen_replay.h"

#include <memory>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/base/stroke_style.h"
#include "brush/brush_engine.h"
#include "core/util/progress.h"
#include "objects/base/pen_strokes.h"

namespace {

struct TPenReplay {
    CBrush engine;
    CBrushInfo brush;
    CStrokeList list;
    TStrokeStyle style;
    std::vector<TDabSample> samples;
    int next = 0;
};

// Prepares stroke i for drawing; false when it has nothing to draw.
bool BeginReplayStroke(TPenReplay& r, const TPenStroke& stroke, koru::CImageTile32& image,
                       koru::CImageTile32& work, TStrokeBuffers& buffers, int dpi)
{
    r.brush.SetKindPen();
    r.brush.SetSimple(stroke.width, false, false, 0.0);
    r.list.brush = &r.brush;
    r.list.curveInterp = true;
    r.list.Clear();
    for (const TPointD& p : stroke.points)
        r.list.Add(TStrokePoint(p.x, p.y, 1.0));
    r.style = TStrokeStyle();
    r.style.radius = stroke.width;
    r.samples.clear();
    r.next = 0;
    if (r.list.IsEmpty())
        return false;
    buffers.ClearStrokeBuffers(true, true);
    if (!work.CopyFrom(image))
        return false;
    r.engine.SetDabKind(kBrushPen);
    r.engine.SetStrokeTarget32(nullptr, &image, &work, nullptr, &buffers);
    r.engine.SetCanvasInfo(image.Width(), image.Height(), dpi, 0.0, 1.0);
    r.engine.walkEnd = CBrush::kNoWalkEnd;
    CDirtyGrid grid(image.Width(), image.Height(), 128);
    const int end = r.list.Count() == 1 ? 1 : r.list.Count() - 1;
    r.engine.BeginStroke(r.list, r.style, 0, end, grid);
    return r.engine.WalkStroke(r.list, r.style, 0, end, r.samples, 0) && !r.samples.empty();
}

void StepPenReplay(CPenStrokes& strokes, koru::CImageTile32& image, koru::CImageTile32& work, bool& finished,
                   int budgetMs)
{
    finished = false;
    std::shared_ptr<void>& holder = strokes.ReplayState();
    if (!holder)
        holder = std::make_shared<TPenReplay>();
    TPenReplay& r = *static_cast<TPenReplay*>(holder.get());
    TStrokeBuffers* buffers = strokes.GetReplayBuffers();
    std::vector<TPenStroke>& list = strokes.Strokes();
    int& current = strokes.ReplayStroke();
    CDirtyGrid& dirty = strokes.GetDirtyGrid();
    if (dirty.Width() != image.Width() || dirty.Height() != image.Height())
        dirty.Reset(image.Width(), image.Height(), 128, false);
    const int64_t t0 = GetElapsedMs();
    while (true) {
        if (current < 0 || current >= int(list.size())) {
            current = -1;
            for (int i = 0; i < int(list.size()); ++i)
                if (list[size_t(i)].redraw) {
                    current = i;
                    break;
                }
            if (current < 0) {
                finished = true;
                return;
            }
            if (!buffers || !BeginReplayStroke(r, list[size_t(current)], image, work, *buffers, strokes.GetReplayDpi())) {
                list[size_t(current)].redraw = false;
                current = -1;
                continue;
            }
        }
        TRect rect;
        const int64_t left = budgetMs - (GetElapsedMs() - t0);
        r.engine.DrawPendingDabs(r.samples, r.list, r.style, rect, dirty, r.next, left);
        if (r.next != 0)
            return;  // the budget is spent
        list[size_t(current)].redraw = false;
        current = -1;
        buffers->ClearStrokeBuffers(true, true);
        if (GetElapsedMs() - t0 > budgetMs) {
            // Finished only when no marked stroke is left.
            for (const TPenStroke& s : list)
                if (s.redraw)
                    return;
            finished = true;
            return;
        }
    }
}

}  // namespace

void InstallPenStrokeReplay() { SetPenReplayStep(&StepPenReplay); }
