// One auto-save pass of the reference canvas (4,000 x 4,000, 10 dense 32-bit layers) through the manager on a
// fake main window: the time each slice holds the user-interface thread (maximum and p95, and the maximum
// over the 100 ms budget), the slices a pass takes, the FastLZ rate of the layer steps (raw tile bytes over
// their time), and the worker's pack, verify and backup-copy times. Reference in the same run: memcpy of the
// same raw tiles.
//
// The clock behind the backup's 60 s and 5 s rules runs ahead of the real one by a settable offset, so the
// pass is due at once; slice times are measured on the real clock.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_document.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/document_holder.h"
#include "canvas/base/main_window_host.h"
#include "core/util/file_system.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "fileio/auto_save_manager.h"
#include "fileio/document_backup.h"
#include "fileio/pac_chunk.h"
#include "fileio/save_options.h"
#include "core/util/file_stream.h"
#include "render/compositor.h"

namespace {

constexpr int kSide = 4000;
constexpr int kLayers = 10;

int64_t g_offset = 0;
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
int64_t AheadMs() { return SteadyMs() + g_offset; }

struct TBenchDocument {
    TDocumentContext context;
    CDocument doc{context};
};

TBenchDocument& Reference()
{
    static TBenchDocument* d = [] {
        InstallCompositor();
        auto* b = new TBenchDocument;
        bench::AddGradientLayers(b->doc, kSide, kLayers);
        b->doc.SetModified();
        return b;
    }();
    return *d;
}

int64_t RawBytes()
{
    return int64_t(kLayers) * Reference().doc.GetLayer(0)->GetTiles32().TileCount() * koru::CImageTile32::kTileBytes;
}

double Mib(int64_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

void BM_MemcpyReference(benchmark::State& state)
{
    CDocument& doc = Reference().doc;
    std::vector<uint8_t> tile(koru::CImageTile32::kTileBytes);
    for (auto _ : state) {
        for (int l = 0; l < kLayers; ++l) {
            const koru::CImageTile32& image = doc.GetLayer(l)->GetTiles32();
            for (int row = 0; row < image.TilesY(); ++row)
                for (int col = 0; col < image.TilesX(); ++col) {
                    std::memcpy(tile.data(), image.GetTile(col, row)->Pixels(), tile.size());
                    benchmark::ClobberMemory();
                }
        }
    }
    state.SetBytesProcessed(state.iterations() * RawBytes());
}
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AutoSavePass(benchmark::State& state)
{
    TBenchDocument& ref = Reference();
    SetClockSourceForTest(&AheadMs);
    const QString data = GetPrivateTempFolder() + QStringLiteral("bench_autosave/");
    MakePath(data);
    CUndoManager undo(&ref.doc);
    CDocumentBackup backup;
    TDocumentHolder holder;
    holder.document = &ref.doc;
    holder.undo = &undo;
    holder.autoSaveId = 1700000000;
    TCanvasRecord canvas;
    canvas.holder = &holder;
    canvas.backup = &backup;
    TMainWindowHost host;
    host.currentCanvas = [&]() { return &canvas; };
    AutoSaveManager manager;
    manager.SetHost(&host);
    manager.SetDataFolder(data);

    std::vector<double> slices;
    double lastSliceMax = 0;   // the slice that writes the XML and starts the worker
    double layerSliceMax = 0;  // every other slice
    int passes = 0;
    int64_t layerMs = 0;
    AutoSaveManager::TWorkerTimes worker;
    for (auto _ : state) {
        undo.PushDpi(600, 600, "dpi");
        manager.Tick();  // notices the change
        g_offset += 70000;
        for (int guard = 0; guard < 1000; ++guard) {
            const auto a = std::chrono::steady_clock::now();
            manager.Tick();
            const auto b = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(b - a).count();
            slices.push_back(ms);
            if (manager.IsWorkerBusy() || (!backup.IsPassOpen() || backup.GetNextLayer() < 0)) {
                lastSliceMax = std::max(lastSliceMax, ms);
                break;
            }
            layerSliceMax = std::max(layerSliceMax, ms);
        }
        layerMs += backup.GetTotalWriteMs();
        manager.WaitForWorker();
        worker = manager.GetLastWorkerTimes();
        ++passes;
        if (!worker.ok)
            state.SkipWithError("the pass's packing failed");
    }
    SetClockSourceForTest(nullptr);
    manager.Discard(QString::number(holder.autoSaveId), true);
    RemoveFile(manager.GetBackupFolder() + QString::number(holder.autoSaveId) + ".kvp");

    std::vector<double> sorted = slices;
    std::sort(sorted.begin(), sorted.end());
    const double maxMs = sorted.empty() ? 0 : sorted.back();
    const double p95 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.95))];
    state.counters["slice_max_ms"] = maxMs;
    state.counters["slice_p95_ms"] = p95;
    state.counters["xml_slice_ms"] = lastSliceMax;
    state.counters["layer_slice_max_ms"] = layerSliceMax;
    state.counters["slice_max_over_budget"] = maxMs / double(AutoSaveManager::kSliceBudgetMs);
    state.counters["slices_per_pass"] = passes ? double(slices.size()) / passes : 0;
    state.counters["fastlz_MiBps"] = layerMs > 0 ? Mib(RawBytes() * passes) / (double(layerMs) / 1000.0) : 0;
    state.counters["worker_pack_ms"] = double(worker.packMs);
    state.counters["worker_verify_ms"] = double(worker.verifyMs);
    state.counters["worker_copy_ms"] = double(worker.copyMs);
}
// What the pass's last slice spends on the thumbnail (a composite of 256 canvas rows).
void BM_ThumbnailFlatten(benchmark::State& state)
{
    CDocument& doc = Reference().doc;
    koru::CImage32 thumb;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.FlattenToImage(thumb, 256, 256));
}
BENCHMARK(BM_ThumbnailFlatten)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pass's last step by itself: the document XML with the thumbnail and the other chunks into an open
// binary part, layer chunks left out.
void BM_XmlStep(benchmark::State& state)
{
    CDocument& doc = Reference().doc;
    const QString folder = GetPrivateTempFolder();
    for (auto _ : state) {
        CFileStream stream;
        if (!OpenChunkWriter(stream, folder + "xml_step.kvibin")) {
            state.SkipWithError("cannot open the binary part");
            return;
        }
        TSaveOptions options;
        options.writeImages = false;
        options.binaryStream = &stream;
        benchmark::DoNotOptimize(doc.WriteParts(folder + "xml_step.kvi", options));
        CloseChunkWriter(stream);
    }
}
BENCHMARK(BM_XmlStep)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_AutoSavePass)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
