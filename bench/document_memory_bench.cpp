// Resident memory of a document with many empty layers: what an empty layer costs.
//   build/t/bench/document_memory_bench

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "document/document.h"

namespace {

// Builds a document of 8,000 x 8,000 layers that nothing paints on and reports how far the
// process's resident memory grew. One reading is taken before the build and one while the document
// is still alive; their difference is also divided by the layer count, so the document's own fixed
// cost is spread over the layers and weighs most in the one-layer run.
constexpr int kSide = 8000;

int64_t ResidentBytes()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long size = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    // The fields of statm count pages: 1,000 resident pages of 4,096 bytes give 4,096,000.
    return n == 2 ? int64_t(resident) * sysconf(_SC_PAGESIZE) : 0;
}

void BM_EmptyLayers(benchmark::State& state)
{
    const int layers = int(state.range(0));
    int64_t before = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Hands free heap pages back to the system, so that leftovers of an earlier run don't
        // raise the starting figure.
        malloc_trim(0);
        before = ResidentBytes();
        state.ResumeTiming();
        auto context = std::make_unique<TDocumentContext>();
        auto doc = std::make_unique<CDocument>(*context);
        doc->InitSingleLayer(kSide, kSide, kLayer32bpp);
        for (int i = 1; i < layers; ++i) {
            int index = -1;
            CLayer* layer = doc->GetLayers().AppendNewLayer(index);
            if (!layer)
                break;
            layer->Create(kLayer32bpp, kSide, kSide, doc.get());
            layer->SetId(doc->GetMaxLayerId() + 1);
        }
        doc->SetCurrentLayer(doc->GetLayerCount() - 1);
        state.PauseTiming();
        after = ResidentBytes();
        benchmark::DoNotOptimize(doc.get());
        // The document was built on a reference to the context, so it goes first.
        doc.reset();
        context.reset();
        state.ResumeTiming();
    }
    state.counters["layers"] = layers;
    state.counters["resident_bytes"] = double(after - before);
    state.counters["bytes_per_layer"] = double(after - before) / layers;
}

}  // namespace

BENCHMARK(BM_EmptyLayers)->Arg(1)->Arg(100)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);
