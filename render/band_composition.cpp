/*
 * Composes a document in strips of 128 canvas rows and lays each strip into a flat, tiled or mask
 * destination, so the scratch image stays small. The serial composers reuse one scratch image and
 * pass slot -1. The parallel ones build a vector of records and hand their addresses to
 * CParallelRunner; each task makes its own scratch image and passes on its job slot. Records point
 * at the caller's options and destinations, which must outlive the run. CompositeSingleLayer
 * returns to the band composer for folders and blits other layers directly, and
 * CompositeLayerFrame builds on it.
 */
#include "render/band_composition.h"

#include <algorithm>

#include "core/blend/blend_mode.h"
#include "core/image/image.h"
#include "core/tile/tiled_blit.h"
#include "core/util/parallel_for.h"
#include "document/animation.h"
#include "document/document.h"
#include "render/base/composite_hooks.h"
#include "render/compositor.h"

namespace {

constexpr int kBand = kCompositeBandRows;

// Bands 0 .. H / 128 of the destination, each composed (slot -1) into a band image of its width and copied in
// by op 0; keep(b) selects the bands, before(b) runs first.
template <class TTiled, class TImage, class TKeep, class TBefore>
bool ComposeSerialBands(CDocument& doc, TTiled& dst, const TCompositeOptions& options, TKeep keep, TBefore before)
{
    if (dst.Width() <= 0 || dst.Height() <= 0)
        return false;
    TImage band(dst.Width(), kBand);
    // A scratch image that could not be made is recognised by its size, which then differs from
    // the one asked for.
    if (band.Width() != dst.Width() || band.Height() != kBand)
        return false;
    // Height 300 gives last = 2, with bands starting at rows 0, 128 and 256. Height 256 gives last
    // = 2 as well, and the band at row 256 then lies wholly outside dst.
    const int last = dst.Height() / kBand;
    for (int b = 0; b <= last; ++b) {
        // Called for skipped bands as well, so a progress count still runs through to last when
        // keep drops bands.
        before(b, last);
        if (!keep(b))
            continue;
        TBlendContext<typename TImage::Pixel> ctx;
        ctx.InitCopy();
        // 8-byte pixels go to the 64-bit target argument, others to the 32-bit one. The choice is
        // made at compile time because each blit accepts only its own image and tile types.
        if constexpr (sizeof(typename TImage::Pixel) == 8) {
            CompositeLayers(doc, nullptr, &band, options, b, 0, -1);
            koru::BltRectImage64ToTile64(&ctx, dst, 0, kBand * b, band, 0, 0, band.Width(), kBand);
        } else {
            CompositeLayers(doc, &band, nullptr, options, b, 0, -1);
            koru::BltRectImage32ToTile32(&ctx, dst, 0, kBand * b, band, 0, 0, band.Width(), kBand);
        }
        dst.CompactTiles(0, kBand * b, band.Width(), kBand);
    }
    return true;
}

const auto kEveryBand = [](int) { return true; };
const auto kNoProgress = [](int, int) {};

// The number of parallel bands of the canvas.
int CanvasBandCount(const CDocument& doc)
{
    // Rounds up without the extra band of the serial loop: 256 rows give 2 bands, 300 rows give 3.
    return doc.GetHeight() > 0 ? (doc.GetHeight() + kBand - 1) / kBand : 0;
}

// Unpacks the runner's parameter: the record's address goes out through task, and the job slot is
// the return value.
int TaskSlot(void* param, void*& task)
{
    int32_t slot = 0, threads = 0, id = 0;
    task = static_cast<koru::TParallelFuncParam*>(param)->Get(slot, threads, id);
    return slot;
}

// The hooks of the document model.
bool RowsHook(const TCompositorFront& front, koru::CImageTile32& dst, const TCompositeOptions& options, int firstRow,
              int rowCount)
{
    return front.document && CompositeDocumentRowsToTiles(*front.document, dst, options, firstRow, rowCount, nullptr);
}

bool Tiles64Hook(const TCompositorFront& front, koru::CImageTile64& dst, const TCompositeOptions& options)
{
    return front.document && CompositeDocumentToTiles64(*front.document, dst, options);
}

bool SingleLayerHook(const TCompositorFront& front, koru::CImageTile32& dst, CLayer& layer)
{
    return front.document && CompositeSingleLayer(*front.document, dst, layer);
}

}  // namespace

bool CompositeDocumentToImage(CDocument& doc, koru::CImage32& dst, const TCompositeOptions& options,
                              TProgressFunc progress)
{
    koru::CImage32 band(dst.Width(), kBand);
    if (dst.Width() <= 0 || band.Width() != dst.Width() || band.Height() != kBand)
        return false;
    const int last = dst.Height() / kBand;
    for (int b = 0; b <= last; ++b) {
        CompositeLayers(doc, &band, nullptr, options, b, 0, -1);
        dst.CopyImage(0, kBand * b, band);
        ReportProgressCount(progress, b, last);
    }
    return true;
}

bool CompositeDocumentToTiles(CDocument& doc, koru::CImageTile32& dst, const TCompositeOptions& options)
{
    return ComposeSerialBands<koru::CImageTile32, koru::CImage32>(doc, dst, options, kEveryBand, kNoProgress);
}

bool CompositeDocumentToTiles64(CDocument& doc, koru::CImageTile64& dst, const TCompositeOptions& options)
{
    return ComposeSerialBands<koru::CImageTile64, koru::CImage64>(doc, dst, options, kEveryBand, kNoProgress);
}

bool CompositeDocumentRowsToTiles(CDocument& doc, koru::CImageTile32& dst, const TCompositeOptions& options,
                                  int firstRow, int rowCount, TProgressFunc progress)
{
    // Summed in 64 bits so that a large firstRow plus rowCount cannot overflow.
    const int64_t end = int64_t(firstRow) + rowCount;
    // With firstRow 128 and rowCount 128, bands 0 and 1 are composed: the lower test is inclusive,
    // so a band ending right at firstRow counts, while band 2 fails 256 < 256.
    return ComposeSerialBands<koru::CImageTile32, koru::CImage32>(
        doc, dst, options, [&](int b) { return kBand * b + kBand >= firstRow && kBand * b < end; },
        [&](int b, int last) { ReportProgressCount(progress, b, last); });
}

bool CompositeSingleLayer(CDocument& doc, koru::CImageTile32& dst, CLayer& layer)
{
    // The size must be set before the folder case, since the band composer takes its width and its
    // number of bands from dst.
    if (!dst.Resize(doc.GetWidth(), doc.GetHeight()))
        return false;
    // The blits below combine with what dst holds, so it has to start clear for the layer to stand
    // alone. A layer without tiles leaves it clear, which still counts as success.
    dst.Clear();
    if (layer.IsFolder())
        return CompositeDocumentToTiles(doc, dst, FolderCompositeOptions(layer.GetId()));
    TBlendContext32 ctx;
    const int x = layer.GetOffsetX(), y = layer.GetOffsetY();
    switch (layer.GetKind()) {
    case kLayer1bpp: {
        const koru::CImageTile1& src = layer.GetTiles1();
        if (!src.IsNotEmpty())
            break;
        ctx.Init(kOpOr);
        koru::BltRectTile1ToTile32(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height(), nullptr);
        break;
    }
    case kLayer8bpp: {
        const koru::CImageTile8& src = layer.GetTiles8();
        if (!src.IsNotEmpty())
            break;
        ctx.Init(kOpNormal);
        koru::PaintMasked32(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height(), nullptr);
        break;
    }
    case kLayer32bpp: {
        const koru::CImageTile32& src = layer.GetTiles32();
        if (!src.IsNotEmpty())
            break;
        ctx.Init(kOpOr);
        koru::BltRectTile32ToTile32(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height(), nullptr);
        break;
    }
    case kLayer64bpp: {
        const koru::CImageTile64& src = layer.GetTiles64();
        if (!src.IsNotEmpty())
            break;
        ctx.Init(kOpNormal);
        koru::BltRectTile64ToTile32(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height(), nullptr);
        break;
    }
    default:
        break;
    }
    return true;
}

bool CompositeLayerFrame(koru::CImageTile32& dst, CDocument& doc, const std::vector<int>& frames, int n,
                         int baseIndex)
{
    if (n < 0 || n >= int(frames.size()))
        return false;
    const int index = frames[size_t(n)];
    CLayer* layer = doc.GetLayer(index);
    if (!layer)
        return false;
    // A hidden frame is a valid empty frame: it succeeds, and the base layer is not laid under it.
    if (!layer->IsVisible()) {
        if (!dst.Resize(doc.GetWidth(), doc.GetHeight()))
            return false;
        dst.FillUniform32(0);
        return true;
    }
    if (!CompositeSingleLayer(doc, dst, *layer))
        return false;
    const CAnimation* animation = doc.GetAnimation();
    CLayer* base = doc.GetLayer(baseIndex);
    // Without a usable base the frame alone is the result. The same index is excluded because
    // painting a layer over itself would make its partly transparent pixels denser.
    if (baseIndex == index || !animation || !animation->IsBaseLayer() || !base || !base->IsVisible())
        return true;
    // CompositeSingleLayer clears dst, so the frame is copied aside first; dst is then rebuilt
    // with the base, and the frame is painted on top.
    koru::CImageTile32 frame;
    if (!frame.CopyFrom(dst) || !CompositeSingleLayer(doc, dst, *base))
        return false;
    TBlendContext32 ctx;
    ctx.Init(kOpNormal);
    dst.BltRect(&ctx, 0, 0, frame, 0, 0, frame.Width(), frame.Height());
    return true;
}

bool CompositeToColorMaskTiles(CDocument& doc, koru::CImageTile8& dst, const koru::CImageTile8* limit,
                               const TCompositeOptions& options, uint32_t refColour)
{
    koru::CImage32 tile(kBand, kBand);
    if (tile.Width() != kBand || tile.Height() != kBand)
        return false;
    TBlendContext8 ctx;
    ctx.Init(kOpDifferenceMask);
    ctx.refColour = refColour;
    ctx.tolerance = options.colorTolerance;
    bool ok = true;
    for (int r = 0; r < dst.TilesY(); ++r) {
        for (int c = 0; c < dst.TilesX(); ++c) {
            // A skipped tile is not written at all, so dst keeps what it held there.
            if (limit && limit->CountUsedTilesAround(c, r, 1) == 0)
                continue;
            // The negative offset brings canvas column 128 c to scratch column 0: for c = 2 it is
            // -256, and columns 256 to 383 land in 0 to 127.
            CompositeLayers(doc, &tile, nullptr, options, r, -kBand * c, -1);
            // The blit stands before "&& ok" so that it still runs after an earlier tile has
            // failed.
            ok = koru::BltRectImage32ToTile8(&ctx, dst, kBand * c, kBand * r, tile, 0, 0, kBand, kBand) && ok;
        }
    }
    return ok;
}

bool CompositeToColorMaskParallel(koru::CImageTile8& dst, CDocument& doc, const TCompositeOptions& options,
                                  uint32_t refColour, const TRect* rowRange, TProgressFunc progress)
{
    std::vector<TColorMaskBand> records;
    const int bands = CanvasBandCount(doc);
    for (int b = 0; b < bands; ++b) {
        // With y = 130 and h = 100, band 0 is dropped (128 < 130), band 1 stays and band 2 is
        // dropped (230 < 256). A band that only touches an edge of the range is kept.
        if (rowRange && (int64_t(rowRange->y) + rowRange->h < kBand * b || kBand * b + kBand < rowRange->y))
            continue;
        // clip keeps its null default, so a selected band is written whole, including its rows
        // outside rowRange.
        records.push_back({&dst, &doc, &options, refColour, b});
    }
    return RunColorMaskBandTasks(records, progress);
}

bool RunColorMaskBandTasks(std::vector<TColorMaskBand>& records, TProgressFunc progress)
{
    // The list holds addresses inside records, so that vector must not grow or move until the run
    // is over.
    std::vector<void*> list;
    list.reserve(records.size());
    for (TColorMaskBand& r : records)
        list.push_back(&r);
    // No bands to do counts as success, and the runner's state is not consulted.
    if (list.empty())
        return true;
    CParallelRunner runner(&ColorMaskBandTask, progress);
    runner.Run(list);
    // A task has no return value and reports failure through its record's ok flag, so both the
    // runner's end state and the flags are checked.
    bool ok = runner.state == 2;
    for (const TColorMaskBand& r : records)
        ok = ok && r.ok;
    return ok;
}

void ColorMaskBandTask(void* param)
{
    void* task = nullptr;
    const int slot = TaskSlot(param, task);
    TColorMaskBand& r = *static_cast<TColorMaskBand*>(task);
    koru::CImage32 band(r.document->GetWidth(), kBand);
    if (band.Width() != r.document->GetWidth() || band.Height() != kBand) {
        r.ok = false;
        return;
    }
    CompositeLayers(*r.document, &band, nullptr, *r.options, r.band, 0, slot);
    if (!r.dst)
        return;
    TBlendContext8 ctx;
    ctx.InitOpForSlot(kOpDifferenceMask, slot);
    ctx.refColour = r.refColour;
    ctx.tolerance = r.options->colorTolerance;
    TRect area(0, kBand * r.band, band.Width(), kBand);
    if (r.clip)
        area = TRect::Intersected(area, *r.clip);
    // A clip that misses the band is not a failure, so ok is left as it is.
    if (area.w <= 0 || area.h <= 0)
        return;
    // area is in canvas coordinates while the scratch image starts at row 128 x band: for band 2
    // and area.y = 300, the source row is 300 - 256 = 44.
    if (!koru::BltRectImage32ToTile8(&ctx, *r.dst, area.x, area.y, band, area.x, area.y - kBand * r.band, area.w,
                                     area.h))
        r.ok = false;
}

void CompositeBandJob::Run(int jobSlot) const
{
    koru::CImage32 image(document->GetWidth(), kBand);
    if (image.Width() != document->GetWidth() || image.Height() != kBand)
        return;
    CompositeLayers(*document, &image, nullptr, *options, band, 0, jobSlot);
    // Both destinations are filled from the same scratch image, so the band is composed once even
    // when both are given.
    if (dst32) {
        TBlendContext32 ctx;
        ctx.InitForSlot(jobSlot);
        koru::BltRectImage32ToTile32(&ctx, *dst32, 0, kBand * band, image, 0, 0, image.Width(), kBand);
    }
    if (dst8) {
        TBlendContext8 ctx;
        ctx.InitForSlot(jobSlot);
        koru::BltRectImage32ToTile8(&ctx, *dst8, 0, kBand * band, image, 0, 0, image.Width(), kBand);
    }
}

void CompositeBandsParallel(koru::CImageTile32* dst32, koru::CImageTile8* dst8, CDocument& doc,
                            const TCompositeOptions& options, TProgressFunc progress)
{
    std::vector<CompositeBandJob> jobs;
    const int bands = CanvasBandCount(doc);
    jobs.reserve(size_t(bands));
    for (int b = 0; b < bands; ++b)
        jobs.push_back({dst32, dst8, &doc, &options, b});
    // The grouped run takes no progress callback, so it is chosen only when there is none to call.
    if (progress)
        RunCompositeBandTasks(jobs, progress);
    else
        RunCompositeBandTasksGrouped(jobs);
}

void RunCompositeBandTasks(std::vector<CompositeBandJob>& jobs, TProgressFunc progress)
{
    std::vector<void*> list;
    list.reserve(jobs.size());
    for (CompositeBandJob& j : jobs)
        list.push_back(&j);
    CParallelRunner runner(&CompositeBandTask, progress);
    runner.Run(list);
}

void RunCompositeBandTasksGrouped(std::vector<CompositeBandJob>& jobs)
{
    const int n = GetThreadCount(0);
    if (n >= int(jobs.size())) {
        RunCompositeBandTasks(jobs, nullptr);
        return;
    }
    std::vector<std::vector<CompositeBandJob*>> groups;
    groups.resize(static_cast<size_t>(n));
    // Ten jobs in 4 groups give {0, 4, 8}, {1, 5, 9}, {2, 6} and {3, 7}. Group sizes differ by at
    // most one, and neighbouring bands go to different groups, which spreads a costly canvas
    // region over the threads.
    for (size_t j = 0; j < jobs.size(); ++j)
        groups[j % size_t(n)].push_back(&jobs[j]);
    // Addresses are taken only once groups has its final size, so they stay valid during the run.
    std::vector<void*> list;
    for (auto& g : groups)
        list.push_back(&g);
    CParallelRunner runner(&CompositeBandGroupTask);
    runner.Run(list);
}

void CompositeBandTask(void* param)
{
    void* task = nullptr;
    const int slot = TaskSlot(param, task);
    static_cast<const CompositeBandJob*>(task)->Run(slot);
}

void CompositeBandGroupTask(void* param)
{
    void* task = nullptr;
    const int slot = TaskSlot(param, task);
    // The bands of a group run one after another on the same slot.
    for (const CompositeBandJob* job : *static_cast<const std::vector<CompositeBandJob*>*>(task))
        job->Run(slot);
}

bool CompositeFolderToTiles(int index, koru::CImageTile32& dst32, koru::CImageTile8* dst8, CDocument& doc,
                            TProgressFunc progress)
{
    const CLayer* folder = doc.GetLayer(index);
    if (!folder || !folder->IsFolder())
        return false;
    // The jobs point at this local, which works because the parallel run has ended before the
    // function returns.
    const TCompositeOptions options = FolderTransformCompositeOptions(folder->GetId());
    // Only dst32 is resized here; dst8 has to arrive with the canvas size.
    if (!dst32.Resize(doc.GetWidth(), doc.GetHeight()))
        return false;
    CompositeBandsParallel(&dst32, dst8, doc, options, progress);
    return true;
}

void InstallBandComposers()
{
    TCompositeHooks& hooks = GetCompositeHooks();
    // Relaxed order is enough because each slot is a lone function pointer and publishes no other
    // data.
    hooks.compositeDocumentRows.store(&RowsHook, std::memory_order_relaxed);
    hooks.compositeDocumentToTiles64.store(&Tiles64Hook, std::memory_order_relaxed);
    hooks.compositeSingleLayer.store(&SingleLayerHook, std::memory_order_relaxed);
}
