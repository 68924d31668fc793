// The tile payload of one dense 4,000 x 4,000 32-bit layer (every tile allocated, painting-like content:
// smooth gradients with a little noise) written with zlib, serially and on the parallel-for, and read back.
// Bytes per second count the raw tile bytes (1,024 tiles of 64 KiB); the counter "ratio" is the
// payload's share of them. References measured in the same run: zlib's level-1 compress2 of the same
// raw tiles one by one (single-threaded), and zlib's uncompress of those level-1 streams.
// The writers stream into /dev/null.

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/file_stream.h"
#include "core/util/parallel_for.h"

using koru::CImageTile32;

namespace {

// 4000 is no multiple of 128, so the layer takes 32 tiles a side (4,096 pixels), and the last row
// and column of tiles hold only 32 pixels of image.
constexpr int kSide = 4000;

const CImageTile32& Layer()
{
    // Built on the first call and kept until exit, so the benchmarks share the same pixels; the
    // fixed seed makes them the same in every run too.
    static CImageTile32* image = [] {
        auto* img = new CImageTile32;
        img->Resize(kSide, kSide);
        uint32_t seed = 1;
        std::vector<uint32_t> row(size_t(img->TilesX()) * 128);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Two bits of the generator give noise of 0 to 3, added to red and blue alike
                // while green stays a smooth ramp.
                const uint32_t noise = (seed >> 28) & 3;
                const uint32_t r = uint32_t(x * 255 / kSide) + noise, g = uint32_t(y * 255 / kSide);
                const uint32_t b = uint32_t(((x / 37 + y / 53) & 1) ? 200 : 40) + noise;
                // Red needs the clamp: at x = 3999 the ramp gives 254, and noise of 3 makes 257,
                // whose ninth bit would run into alpha and leave red at 1. Blue reaches at most
                // 203.
                row[size_t(x)] = 0xFF000000u | (std::min(r, 255u) << 16) | (g << 8) | b;
            }
            img->SetRow(row.data(), 0, y, kSide);
        }
        return img;
    }();
    return *image;
}

int64_t RawBytes()
{
    // Whole tiles count, including the part beyond the image edge: 1,024 * 65,536 = 67,108,864
    // bytes, against 64,000,000 for the pixels alone.
    return int64_t(Layer().TileCount()) * int64_t(CImageTile32::kTileBytes);
}

void Write(benchmark::State& state, bool parallel)
{
    const CImageTile32& image = Layer();
    SetMultiThreadEnabled(true);
    int64_t payload = 0;
    for (auto _ : state) {
        CFileStream s;
        s.OpenWrite("/dev/null");
        const bool ok = parallel ? image.WriteTilePayload(s, true) : image.WriteTilePayloadSerial(s, true);
        // The position is taken before Close and replaced on each pass, so the ratio describes one
        // payload and not the sum of all passes.
        payload = s.GetPosition();
        s.Close();
        if (!ok)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * RawBytes());
    state.counters["ratio"] = double(payload) / double(RawBytes());
}

void BM_TilePayloadWriteSerial(benchmark::State& state)
{
    Write(state, false);
}
// Real time keeps this comparable with the parallel writer, where the main thread's CPU time would
// leave out the work of other threads.
BENCHMARK(BM_TilePayloadWriteSerial)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TilePayloadWriteParallel(benchmark::State& state)
{
    Write(state, true);
    state.counters["threads"] = GetMaxThreadCount();
}
BENCHMARK(BM_TilePayloadWriteParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

// Level-1 streams of every tile, for the compress and uncompress references.
std::vector<std::vector<Bytef>>& Level1Streams()
{
    // Filled by BM_ZlibLevel1Reference and read by BM_ZlibUncompressReference, which therefore has
    // to run later in the same process.
    static std::vector<std::vector<Bytef>> streams;
    return streams;
}

void BM_ZlibLevel1Reference(benchmark::State& state)
{
    const CImageTile32& image = Layer();
    // compressBound gives the worst-case size for one tile, so a tile that does not shrink still
    // fits.
    std::vector<Bytef> out(compressBound(CImageTile32::kTileBytes));
    auto& streams = Level1Streams();
    streams.assign(size_t(image.TileCount()), {});
    int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        int i = 0;
        for (int row = 0; row < image.TilesY(); ++row)
            for (int col = 0; col < image.TilesX(); ++col, ++i) {
                // In: the room in the buffer; out: the compressed size. It is set again for each
                // tile, or the previous tile's size would become the limit.
                uLongf length = uLongf(out.size());
                // The tile pointer is used without a null check, which relies on Layer having
                // every tile allocated.
                compress2(out.data(), &length, image.GetTile(col, row)->Pixels(), CImageTile32::kTileBytes, 1);
                total += int64_t(length);
                // This copy is inside the timed loop, so the reference includes it.
                streams[size_t(i)].assign(out.begin(), out.begin() + long(length));
            }
    }
    state.SetBytesProcessed(state.iterations() * RawBytes());
    state.counters["ratio"] = double(total) / double(RawBytes());
}
BENCHMARK(BM_ZlibLevel1Reference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TilePayloadRead(benchmark::State& state)
{
    const CImageTile32& image = Layer();
    const char* path = "/tmp/inkthistle_tile_payload_bench.bin";
    CFileStream s;
    s.OpenWrite(path);
    image.WriteTilePayloadSerial(s, true);
    const int64_t size = s.GetPosition();
    s.Close();
    std::vector<uint8_t> payload(static_cast<size_t>(size));
    if (FILE* f = std::fopen(path, "rb")) {
        if (std::fread(payload.data(), 1, payload.size(), f) != payload.size())
            state.SkipWithError("read failed");
        std::fclose(f);
    }
    // The payload is in memory by now, so the timed loop touches no file.
    std::remove(path);
    for (auto _ : state) {
        // A new image on each pass, so the time includes setting up and releasing the tiles as
        // well as decoding.
        CImageTile32 back;
        back.Resize(kSide, kSide);
        if (!back.ReadTilePayload(payload.data(), payload.size()))
            state.SkipWithError("decode failed");
    }
    state.SetBytesProcessed(state.iterations() * RawBytes());
}
BENCHMARK(BM_TilePayloadRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZlibUncompressReference(benchmark::State& state)
{
    const auto& streams = Level1Streams();
    // The list is empty if the level-1 benchmark was filtered out; the first test also has to
    // precede the access to streams[0].
    if (streams.empty() || streams[0].empty()) {
        state.SkipWithError("run BM_ZlibLevel1Reference first");
        return;
    }
    std::vector<Bytef> out(CImageTile32::kTileBytes);
    for (auto _ : state) {
        for (const auto& stream : streams) {
            uLongf length = uLongf(out.size());
            uncompress(out.data(), &length, stream.data(), uLong(stream.size()));
        }
    }
    state.SetBytesProcessed(state.iterations() * RawBytes());
}
BENCHMARK(BM_ZlibUncompressReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
