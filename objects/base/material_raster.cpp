#include "objects/base/material_raster.h"

#include <algorithm>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/util/task_buckets.h"

namespace {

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
    double top = 1e300, bottom = -1e300;
    auto take = [&](const TPolygon& p) {
        for (const TPointD& q : p) {
            top = std::min(top, q.y);
            bottom = std::max(bottom, q.y);
        }
    };
    take(o.fill);
    for (const TPolygon& p : o.polygons)
        take(p);
    // Antialiased edges reach a row beyond; NaN corners leave the span open.
    if (top <= bottom) {
        span.top = top - 2;
        span.bottom = bottom + 2;
    }
    return span;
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
    std::vector<TMaterialBandTask> tasks(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b)
        tasks[size_t(b)] = TMaterialBandTask{&target, &objects, -kMatRasterBand * b, aaMode, &spans};
    RunTasksBucketed(tasks, 0, &RenderMaterialBandTask, &RenderMaterialBandBucket);
}

void RenderMaterialBand(const TMaterialBandTask& task, int slot)
{
    koru::CImageTile32& target = *task.target;
    koru::CImageTile32 scratch;
    if (!scratch.Resize(target.Width(), kMatRasterBand))
        return;
    slot = MatRasterSlot(slot);
    TMaterialRenderParams p;
    p.aaMode = task.aaMode;
    const CSelectableList<CMaterial>& objects = *task.objects;
    const double bandTop = -task.rowOffset, bandBottom = bandTop + kMatRasterBand;
    for (int i = 0; i < objects.GetCount(); ++i) {
        const CMaterial* m = objects.GetAt(i);
        if (!m || !m->Params().visible)
            continue;
        if (task.spans && size_t(i) < task.spans->size()) {
            const TMaterialRowSpan& span = (*task.spans)[size_t(i)];
            if (!span.visible || span.bottom < bandTop || span.top > bandBottom)
                continue;
        }
        m->Render(scratch, p, m->GetOutline(), task.rowOffset, slot);
    }
    if (scratch.IsNotEmpty()) {
        TBlendContext32 ctx;
        ctx.Init(kOpOr);
        ctx.slot = slot;
        koru::BltRectTile32ToTile32(&ctx, target, 0, -task.rowOffset, scratch, 0, 0, scratch.Width(),
                                    scratch.Height(), nullptr);
    }
    scratch.FreeTiles();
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
    for (int j : bucket->indices)
        RenderMaterialBand((*bucket->tasks)[size_t(j)], p->slot);
}
