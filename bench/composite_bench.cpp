// The layer compositor at full resolution.
//
// BM_CompositeBandsParallel: a 4,000 x 4,000 document of 10, 50 or 200 layers (about 30 % clipped, folders
// with their own buffer and pass-through folders, masks on every fifth layer; each layer holds a 640 x 640
// patch of noise) composed by CompositeBandsParallel into a tiled image, on one thread and on eight in the same
// run: ms of each, Mpixels/s per layer (canvas pixels x layers / time), the speed-up, and the peak bytes of the
// layers' per-slot buffers after the eight-thread run.
//
// BM_TileStack against BM_TileSpanReference: CompositeLayers of a stack of normal-mode 32-bit layers onto one
// 128 x 128 tile, beside one normal-mode span pass per layer over the same pixels from flat rows; pixels per
// second count tile pixels x layers in both.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench_document.h"
#include "core/blend/blend_mode.h"
#include "core/span/span32.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "render/band_composition.h"
#include "render/compositor.h"

using namespace koru;

namespace {

constexpr int kCanvas = 4000;
constexpr int kPatch = 640;

using bench::Hash;

// The layered document of bench_document.h without pyramids.
struct TBenchDoc {
    TDocumentContext context;
    CDocument doc{context};

    explicit TBenchDoc(int layers) { bench::BuildLayeredDocument(doc, kCanvas, kPatch, layers, false); }

    int64_t SlotBufferBytes()
    {
        int64_t bytes = 0;
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            CLayer* l = doc.GetLayer(i);
            for (int s = 0; s < kMaxParallelThreads; ++s) {
                bytes += int64_t(l->GetFolderBuffer(s)->Width()) * l->GetFolderBuffer(s)->Height() * 4;
                bytes += int64_t(l->GetGroupBuffer(s)->Width()) * l->GetGroupBuffer(s)->Height() * 4;
                bytes += int64_t(l->GetFolderBuffer64(s)->Width()) * l->GetFolderBuffer64(s)->Height() * 8;
                bytes += int64_t(l->GetGroupBuffer64(s)->Width()) * l->GetGroupBuffer64(s)->Height() * 8;
            }
        }
        return bytes;
    }
};

double RunBands(TBenchDoc& d, CImageTile32& out, int threads)
{
    SetThreadCountOverride(threads);
    TCompositeOptions options;
    out.Clear();
    const auto t0 = std::chrono::steady_clock::now();
    CompositeBandsParallel(&out, nullptr, d.doc, options, nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    SetThreadCountOverride(0);
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void BM_CompositeBandsParallel(benchmark::State& state)
{
    const int layers = int(state.range(0));
    TBenchDoc d(layers);
    CImageTile32 out;
    out.Resize(kCanvas, kCanvas);
    RunBands(d, out, 8);  // warm: buffers sized, tiles created
    double ms1 = 0, ms8 = 0;
    int n = 0;
    for (auto _ : state) {
        ms1 += RunBands(d, out, 1);
        const double t8 = RunBands(d, out, 8);
        ms8 += t8;
        state.SetIterationTime(t8 / 1000.0);
        ++n;
    }
    const double pixels = double(kCanvas) * kCanvas * layers;
    state.counters["layers"] = layers;
    state.counters["ms_1thread"] = ms1 / n;
    state.counters["ms_8threads"] = ms8 / n;
    state.counters["Mpx_per_s_per_layer_8t"] = pixels / (ms8 / n) / 1000.0;
    state.counters["Mpx_per_s_per_layer_1t"] = pixels / (ms1 / n) / 1000.0;
    state.counters["speedup"] = ms1 / ms8;
    state.counters["slot_buffer_MiB"] = double(d.SlotBufferBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_CompositeBandsParallel)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr int kStack = 16;

struct TTileStack {
    TDocumentContext context;
    CDocument doc{context};
    std::vector<std::vector<uint32_t>> flat;

    TTileStack()
    {
        doc.Reset(1024, 1024);
        while (doc.GetLayerCount() > 0)
            doc.GetLayers().RemoveAndReselect(0);
        for (int k = 0; k < kStack; ++k) {
            int index = -1;
            CLayer* l = doc.GetLayers().AppendNewLayer(index);
            l->Create(kLayer32bpp, 1024, 1024, &doc);
            l->SetId(k + 1);
            l->SetOpacity(200);
            CImageTile32& img = l->GetTiles32();
            std::vector<uint32_t> pixels(128 * 128);
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x) {
                    const uint32_t h = Hash(uint32_t(k * 100003 + x * 131 + y));
                    pixels[size_t(y * 128 + x)] = ((h >> 24) | 1u) << 24 | (h & 0xFFFFFF);
                    img.SetPixel(384 + x, 256 + y, pixels[size_t(y * 128 + x)]);
                }
            flat.push_back(std::move(pixels));
        }
    }
};

void BM_TileStack(benchmark::State& state)
{
    TTileStack s;
    CImage32 tile(128, 128);
    TCompositeOptions options;
    for (auto _ : state) {
        CompositeLayers(s.doc, &tile, nullptr, options, 2, -384, 0);
        benchmark::DoNotOptimize(tile.RowAddress(0));
    }
    state.SetItemsProcessed(state.iterations() * 128 * 128 * kStack);
}
BENCHMARK(BM_TileStack);

// The reference: the background fill, then one normal span pass per layer and row at the layer's opacity.
void BM_TileSpanReference(benchmark::State& state)
{
    TTileStack s;
    CImage32 tile(128, 128);
    TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    ctx.opacity = 200;
    const TSpanFunc32To32 span = GetSpanFunc32To32(&ctx);
    for (auto _ : state) {
        tile.Fill(0xFFFFFFFFu);
        for (int k = 0; k < kStack; ++k)
            for (int y = 0; y < 128; ++y)
                span(&ctx, tile.RowAddress(y), s.flat[size_t(k)].data() + y * 128, 128);
        benchmark::DoNotOptimize(tile.RowAddress(0));
    }
    state.SetItemsProcessed(state.iterations() * 128 * 128 * kStack);
}
BENCHMARK(BM_TileSpanReference);

}  // namespace
