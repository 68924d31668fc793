#include "render/difference_mask.h"

#include <algorithm>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/image.h"
#include "core/span/span32.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "render/compositor.h"

namespace {

// One 128-row band of the canvas: either the run x0 .. x1 of its rows y0 .. y1, or the listed tiles.
struct TBandTask {
    CDocument* document = nullptr;
    const TCompositeOptions* options = nullptr;
    koru::CImageTile8* out = nullptr;
    uint32_t key = 0;
    int band = 0;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    std::vector<int> cols;  // tile mode: the columns to composite
    bool ok = true;
};

TBlendContext8 KeyContext(const TBandTask& t)
{
    TBlendContext8 ctx = InitBlendParams8(kOpDifferenceMask);
    ctx.refColour = t.key;
    ctx.tolerance = t.options->colorTolerance;
    return ctx;
}

void RunBand(void* param)
{
    int32_t slot = 0, threads = 0, id = 0;
    auto& t = *static_cast<TBandTask*>(static_cast<koru::TParallelFuncParam*>(param)->Get(slot, threads, id));
    const TCompositorFront& front = *t.document->GetCompositor();
    koru::CImage32 image(t.document->GetWidth(), 128);
    uint8_t* row = t.out->RowBuffer(slot);
    if (image.Width() != t.document->GetWidth() || !row ||
        !CompositeLayers(front, &image, nullptr, *t.options, t.band, 0, slot)) {
        t.ok = false;
        return;
    }
    const TBlendContext8 ctx = KeyContext(t);
    const TSpanFunc32To8 span = GetSpanFunc32To8(&ctx);
    const int w = t.x1 - t.x0;
    for (int y = std::max(t.y0, t.band * 128); y < std::min(t.y1, t.band * 128 + 128); ++y) {
        if (!t.out->GetRow(row, t.x0, y, w))
            continue;
        span(&ctx, row + t.x0, image.RowAddress(y - t.band * 128) + t.x0, w);
        t.out->SetRow(row, t.x0, y, w);
    }
}

void RunTiles(void* param)
{
    int32_t slot = 0, threads = 0, id = 0;
    auto& t = *static_cast<TBandTask*>(static_cast<koru::TParallelFuncParam*>(param)->Get(slot, threads, id));
    const TCompositorFront& front = *t.document->GetCompositor();
    koru::CImage32 image(128, 128);
    if (image.Width() != 128) {
        t.ok = false;
        return;
    }
    const TBlendContext8 ctx = KeyContext(t);
    const TSpanFunc32To8 span = GetSpanFunc32To8(&ctx);
    for (const int col : t.cols) {
        koru::CImage8* tile = t.out->TileAllocChecked(col, t.band);
        if (!tile || !CompositeLayers(front, &image, nullptr, *t.options, t.band, -128 * col, slot)) {
            t.ok = false;
            continue;
        }
        for (int j = 0; j < 128; ++j)
            span(&ctx, tile->Data() + j * 128, image.RowAddress(j), 128);
        t.out->CompactTile(col, t.band);
    }
}

bool RunTasks(TParallelTaskFunc func, std::vector<TBandTask>& tasks, TProgressFunc progress)
{
    std::vector<void*> list;
    for (TBandTask& t : tasks)
        list.push_back(&t);
    if (list.empty())
        return true;
    CParallelRunner runner(func, progress);
    runner.Run(list);
    bool ok = runner.state == 2;
    for (const TBandTask& t : tasks)
        ok = ok && t.ok;
    return ok;
}

}  // namespace

bool CompositeDifferenceMask(koru::CImageTile8& out, CDocument& document, const TCompositeOptions& options,
                             uint32_t keyColour, const TRect* limit, TProgressFunc progress)
{
    const int width = document.GetWidth(), height = document.GetHeight();
    if (out.Width() != width || out.Height() != height || !document.GetCompositor())
        return false;
    int64_t x0 = 0, y0 = 0, x1 = width, y1 = height;
    if (limit) {
        x0 = std::max<int64_t>(x0, limit->x);
        y0 = std::max<int64_t>(y0, limit->y);
        x1 = std::min<int64_t>(x1, int64_t(limit->x) + limit->w);
        y1 = std::min<int64_t>(y1, int64_t(limit->y) + limit->h);
    }
    if (x0 >= x1 || y0 >= y1)
        return false;
    const TRect area(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    std::vector<TBandTask> tasks;
    for (int band = area.y / 128; band * 128 < area.Bottom(); ++band) {
        TBandTask t;
        t.document = &document;
        t.options = &options;
        t.out = &out;
        t.key = keyColour;
        t.band = band;
        t.x0 = area.x;
        t.x1 = area.Right();
        t.y0 = area.y;
        t.y1 = area.Bottom();
        tasks.push_back(std::move(t));
    }
    return RunTasks(&RunBand, tasks, progress);
}

bool CompositeDifferenceMaskTiles(CDocument& document, koru::CImageTile8& out, const koru::CImageTile8& near,
                                  const TCompositeOptions& options, uint32_t keyColour)
{
    if (out.Width() != document.GetWidth() || out.Height() != document.GetHeight() || !document.GetCompositor() ||
        near.TilesX() != out.TilesX() || near.TilesY() != out.TilesY())
        return false;
    std::vector<TBandTask> tasks;
    for (int row = 0; row < out.TilesY(); ++row) {
        TBandTask t;
        for (int col = 0; col < out.TilesX(); ++col)
            if (near.CountUsedTilesAround(col, row, 1) != 0)
                t.cols.push_back(col);
        if (t.cols.empty())
            continue;
        t.document = &document;
        t.options = &options;
        t.out = &out;
        t.key = keyColour;
        t.band = row;
        tasks.push_back(std::move(t));
    }
    return RunTasks(&RunTiles, tasks, nullptr);
}
