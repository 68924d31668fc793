#include "objects/base/material_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/util/task_buckets.h"

namespace {

// Bands are one tile row of the band image.
constexpr int kMatRasterBand = 128;

int MatRasterSlot(int slot)
{
    return slot < 0 || slot >= kMaxParallelThreads ? 0 : slot;
}

// Shapes, frames and lines draw only from their outline's polygons: their rows are known.
bool MatRasterOutlineOnly(int kind)
{
    switch (kind) {
    case CMaterial::kKindRect:
    case CMaterial::kKindPolygon:
    case CMaterial::kKindEllipse:
    case CMaterial::kKindFrame:
    case CMaterial::kKindFrameRect:
    case CMaterial::kKindTriples:
    case CMaterial::kKindLine:
        return true;
    default:
        return false;
    }
}

TMaterialRowSpan MatRasterSpan(const CMaterial& m, const TMaterialOutline& o)
{
    TMaterialRowSpan span;
    span.visible = true;
    if (!MatRasterOutlineOnly(m.GetKind()))
        return span;
    double top = 1e300, bottom = -1e300, left = 1e300, right = -1e300;
    auto take = [&](const TPolygon& p) {
        for (const TPointD& q : p) {
            top = std::min(top, q.y);
            bottom = std::max(bottom, q.y);
            left = std::min(left, q.x);
            right = std::max(right, q.x);
        }
    };
    take(o.fill);
    for (const TPolygon& p : o.polygons)
        take(p);
    // Antialiased edges reach a pixel beyond; NaN corners leave the span open.
    if (top <= bottom) {
        span.top = top - 2;
        span.bottom = bottom + 2;
    }
    if (left <= right) {
        span.left = left - 2;
        span.right = right + 2;
    }
    return span;
}

// Tiles are contiguous blocks of their rows.
size_t MatRasterTileBytes(const koru::CImage32& tile)
{
    return size_t(tile.Stride()) * size_t(tile.Height());
}

// Marks the band image's columns that the span reaches.
void MatRasterTouch(std::vector<uint8_t>& touched, const TMaterialRowSpan* span)
{
    const int n = int(touched.size());
    int c0 = 0, c1 = n - 1;
    if (span && span->left <= span->right) {
        c0 = span->left <= 0 ? 0 : int(std::min(span->left / kMatRasterBand, double(n)));
        c1 = span->right >= double(n) * kMatRasterBand ? n - 1 : int(std::floor(span->right / kMatRasterBand));
    }
    for (int c = std::max(c0, 0); c <= std::min(c1, n - 1); ++c)
        touched[size_t(c)] = 1;
}

// The band image's columns that may hold pixels after a render: those with a tile made during it, those
// whose kept tile an object reached, and those given a uniform value. The others are still empty.
void MatRasterDrawnColumns(const koru::CImageTile32& band, const std::vector<uint8_t>& kept,
                           std::vector<uint8_t>& drawn)
{
    for (int c = 0; c < band.TilesX(); ++c) {
        if (!band.GetTile(c, 0))
            drawn[size_t(c)] = band.UniformValue(c, 0) != 0;
        else if (!kept[size_t(c)])
            drawn[size_t(c)] = 1;
    }
}

// OR onto an empty tile is a copy: the band tile at column c goes straight into target tile (c, row) when
// that one is unallocated and reads 0 and lies wholly inside the target. An all-zero band tile leaves it
// unallocated, as the blit would. False when the blit has to do it.
bool MatRasterCopyTile(koru::CImageTile32& target, const koru::CImageTile32& band, int c, int row)
{
    const koru::CImage32* from = band.GetTile(c, 0);
    if (!from || band.UniformValue(c, 0) != 0 || target.GetTile(c, row) || target.UniformValue(c, row) != 0 ||
        (c + 1) * kMatRasterBand > target.Width() || (row + 1) * kMatRasterBand > target.Height())
        return false;
    const uint32_t* p = from->Data();
    const size_t n = MatRasterTileBytes(*from) / sizeof(uint32_t);
    uint32_t any = 0;
    for (size_t i = 0; i < n && !any; i += 512)
        for (size_t j = i; j < std::min(n, i + 512); ++j)
            any |= p[j];
    if (!any)
        return true;
    koru::CImage32* to = target.TileAllocChecked(c, row);
    if (!to || MatRasterTileBytes(*to) != MatRasterTileBytes(*from))
        return false;
    std::memcpy(to->Pixels(), from->Pixels(), MatRasterTileBytes(*from));
    return true;
}

// Leaves the band image empty for the next band: written tiles zeroed and kept, uniform values dropped.
void MatRasterClearDrawn(koru::CImageTile32& band, const std::vector<uint8_t>& drawn)
{
    for (int c = 0; c < band.TilesX(); ++c) {
        if (!drawn[size_t(c)])
            continue;
        koru::CImage32* tile = band.GetTile(c, 0);
        if (tile && band.UniformValue(c, 0) == 0)
            std::memset(tile->Pixels(), 0, MatRasterTileBytes(*tile));
        else
            band.SetTileValue(c, 0, 0);
    }
}

}  // namespace

void RasterizeMaterialsMoved(const CSelectableList<CMaterial>& objects, int docWidth, int docHeight,
                             koru::CImageTile32& target, int aaMode, int dx, int dy)
{
    const int w = target.Width(), h = target.Height();
    if (w <= 0 || h <= 0)
        return;
    TMaterialTransform t;
    t.sx = docWidth > 0 ? double(w) / docWidth : 1.0;
    t.sy = docHeight > 0 ? double(h) / docHeight : 1.0;
    bool any = false;
    std::vector<TMaterialRowSpan> spans(static_cast<size_t>(objects.GetCount()));
    for (int i = 0; i < objects.GetCount(); ++i) {
        CMaterial* m = objects.GetAt(i);
        if (!m || !m->Params().visible)
            continue;
        const bool moved = objects.IsSelected(i);
        t.dx = moved ? dx : 0;
        t.dy = moved ? dy : 0;
        m->BuildOutline(m->GetOutline(), t);
        spans[size_t(i)] = MatRasterSpan(*m, m->GetOutline());
        any = true;
    }
    if (!any)
        return;
    const int bands = (h + kMatRasterBand - 1) / kMatRasterBand;
    std::unique_ptr<koru::CImageTile32[]> scratch(new (std::nothrow) koru::CImageTile32[kMaxParallelThreads]);
    std::vector<TMaterialBandTask> tasks(static_cast<size_t>(bands));
    std::atomic<int> next{0};
    for (int b = 0; b < bands; ++b)
        tasks[size_t(b)] =
            TMaterialBandTask{&target, &objects, -kMatRasterBand * b, aaMode, &spans, scratch.get(), &next};
    RunTasksBucketed(tasks, 0, &RenderMaterialBandTask, &RenderMaterialBandBucket);
}

void RenderMaterialBand(const TMaterialBandTask& task, int slot)
{
    koru::CImageTile32& target = *task.target;
    slot = MatRasterSlot(slot);
    koru::CImageTile32 own;
    koru::CImageTile32& scratch = task.scratch ? task.scratch[slot] : own;
    if ((scratch.Width() != target.Width() || scratch.Height() != kMatRasterBand) &&
        !scratch.Resize(target.Width(), kMatRasterBand))
        return;
    std::vector<uint8_t> kept(size_t(scratch.TilesX())), drawn(size_t(scratch.TilesX()));
    for (int c = 0; c < scratch.TilesX(); ++c)
        kept[size_t(c)] = scratch.GetTile(c, 0) != nullptr;
    TMaterialRenderParams p;
    p.aaMode = task.aaMode;
    const CSelectableList<CMaterial>& objects = *task.objects;
    const double bandTop = -task.rowOffset, bandBottom = bandTop + kMatRasterBand;
    for (int i = 0; i < objects.GetCount(); ++i) {
        const CMaterial* m = objects.GetAt(i);
        if (!m || !m->Params().visible)
            continue;
        const TMaterialRowSpan* span =
            task.spans && size_t(i) < task.spans->size() ? &(*task.spans)[size_t(i)] : nullptr;
        if (span && (!span->visible || span->bottom < bandTop || span->top > bandBottom))
            continue;
        m->Render(scratch, p, m->GetOutline(), task.rowOffset, slot);
        MatRasterTouch(drawn, span);
    }
    MatRasterDrawnColumns(scratch, kept, drawn);
    TBlendContext32 ctx;
    ctx.Init(kOpOr);
    ctx.slot = slot;
    // Whole tiles over empty target tiles are copied; the runs of the other written columns are blitted.
    std::vector<uint8_t> blit(drawn);
    const int row = -task.rowOffset / kMatRasterBand;
    for (int c = 0; c < scratch.TilesX(); ++c)
        if (blit[size_t(c)] && MatRasterCopyTile(target, scratch, c, row))
            blit[size_t(c)] = 0;
    for (int c = 0; c < scratch.TilesX();) {
        if (!blit[size_t(c)]) {
            ++c;
            continue;
        }
        int end = c + 1;
        while (end < scratch.TilesX() && blit[size_t(end)])
            ++end;
        const int x = c * kMatRasterBand, w = std::min(end * kMatRasterBand, scratch.Width()) - x;
        koru::BltRectTile32ToTile32(&ctx, target, x, -task.rowOffset, scratch, x, 0, w, scratch.Height(),
                                    nullptr);
        c = end;
    }
    MatRasterClearDrawn(scratch, drawn);
}

void RenderMaterialBandTask(void* param)
{
    const auto* p = static_cast<const koru::TParallelFuncParam*>(param);
    RenderMaterialBand(*static_cast<const TMaterialBandTask*>(p->task), p->slot);
}

void RenderMaterialBandBucket(void* param)
{
    const auto* p = static_cast<const koru::TParallelFuncParam*>(param);
    const auto* bucket = static_cast<const TTaskBucketOf<TMaterialBandTask>*>(p->task);
    const std::vector<TMaterialBandTask>& tasks = *bucket->tasks;
    if (std::atomic<int>* next = tasks.empty() ? nullptr : tasks.front().next) {
        for (int j = next->fetch_add(1, std::memory_order_relaxed); j < int(tasks.size());
             j = next->fetch_add(1, std::memory_order_relaxed))
            RenderMaterialBand(tasks[size_t(j)], p->slot);
        return;
    }
    for (int j : bucket->indices)
        RenderMaterialBand(tasks[size_t(j)], p->slot);
}
