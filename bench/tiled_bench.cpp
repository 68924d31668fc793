// Tiled-image row access over a 4096 x 4096 32-bit image, and the memory an empty layer costs.
//
// Rows: GetRow and SetRow of whole rows through row buffer 0, on a dense image (every tile allocated)
// and a sparse one (one tile in 16 allocated, the rest unallocated with uniform value 0; the sparse
// SetRow writes rows whose chunks are zero except over the allocated tiles, so the other chunks are
// tested and dropped). Bytes per second count the row bytes moved (width x 4 per row); a plain memcpy of
// the same rows between two flat buffers is the bandwidth reference.
//
// Memory: 1,024 empty 8,000 x 8,000 32-bit images, sized and never drawn into, then the same after one
// row read from each (which takes row buffer 0). Counters: heap bytes and resident bytes added per image.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/tile/tiled_image.h"

using koru::CImageTile32;

namespace {

constexpr int kSide = 4096;

int64_t ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return int64_t(resident) * sysconf(_SC_PAGESIZE);
}

int64_t HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return int64_t(m.uordblks) + int64_t(m.hblkhd);
}

// range(0): 0 = sized only, 1 = one row read from each image as well.
void BM_EmptyLayersMemory(benchmark::State& state)
{
    constexpr int kLayers = 1024, kLayerSide = 8000;
    const bool readRow = state.range(0) != 0;
    double heapPerImage = 0, residentPerImage = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<CImageTile32>> layers;
        layers.reserve(kLayers);
        const int64_t heap0 = HeapBytes(), rss0 = ResidentBytes();
        state.ResumeTiming();
        for (int i = 0; i < kLayers; ++i) {
            layers.push_back(std::make_unique<CImageTile32>());
            layers.back()->Resize(kLayerSide, kLayerSide);
            if (readRow)
                benchmark::DoNotOptimize(layers.back()->GetRowToBuffer(0, 100, kLayerSide));
        }
        state.PauseTiming();
        heapPerImage = double(HeapBytes() - heap0) / kLayers;
        residentPerImage = double(ResidentBytes() - rss0) / kLayers;
        layers.clear();
        state.ResumeTiming();
    }
    state.counters["heap_bytes_per_image"] = heapPerImage;
    state.counters["resident_bytes_per_image"] = residentPerImage;
    state.counters["resident_MiB_1024"] = residentPerImage * kLayers / (1024.0 * 1024.0);
    state.SetLabel(readRow ? "after one row read" : "sized only");
}
// Registered first, so that it runs before the row benchmarks leave freed pages in the heap; run each
// argument in its own process (--benchmark_filter) for resident figures not lowered by reused pages.
BENCHMARK(BM_EmptyLayersMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

bool IsSparseTile(int col, int row)
{
    return (col + 3 * row) % 16 == 0;
}

void Fill(CImageTile32& img, bool sparse)
{
    img.Resize(kSide, kSide);
    uint32_t* buf = img.RowBuffer();
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x)
            buf[x] = (sparse && !IsSparseTile(x / 128, y / 128)) ? 0u : 0xFF000000u | uint32_t(x * 7 + y);
        img.SetRow(buf, 0, y, kSide);
    }
}

void BM_GetRow(benchmark::State& state)
{
    const bool sparse = state.range(0) != 0;
    CImageTile32 img;
    Fill(img, sparse);
    uint32_t* buf = img.RowBuffer();
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y)
            benchmark::DoNotOptimize(img.GetRow(buf, 0, y, kSide));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetLabel(sparse ? "sparse" : "dense");
}
BENCHMARK(BM_GetRow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SetRow(benchmark::State& state)
{
    const bool sparse = state.range(0) != 0;
    CImageTile32 img;
    Fill(img, sparse);
    // One row of content per tile row, written to every row of it.
    std::vector<std::vector<uint32_t>> rows(kSide / 128, std::vector<uint32_t>(kSide));
    for (int r = 0; r < kSide / 128; ++r)
        for (int x = 0; x < kSide; ++x)
            rows[r][x] = (sparse && !IsSparseTile(x / 128, r)) ? 0u : 0xFF000000u | uint32_t(x + r);
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y)
            benchmark::DoNotOptimize(img.SetRow(rows[y / 128].data(), 0, y, kSide));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    state.SetLabel(sparse ? "sparse" : "dense");
}
BENCHMARK(BM_SetRow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MemcpyRows(benchmark::State& state)
{
    std::vector<uint32_t> src(size_t(kSide) * kSide, 0xFF112233u), dst(size_t(kSide) * kSide);
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y)
            std::memcpy(dst.data() + size_t(y) * kSide, src.data() + size_t(y) * kSide, size_t(kSide) * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_MemcpyRows)->Unit(benchmark::kMillisecond);

}  // namespace
