// FastLZ against zlib on 128 x 128 tiles of painting-like content.
//   fastlz_bench [--benchmark_filter=...]
// Arguments: bytes per pixel (1 = 8-bit tile, 16 KiB; 4 = 32-bit tile, 64 KiB), then the FastLZ level.
// BM_FastLzSkipping: the undo snapshots' compressor against the plain one on a 32-bit painting tile (0) and
// a tile of noise (1), beside BM_Memcpy of the same 64 KiB.

#include "core/util/fastlz.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Smooth colour gradients, noisy (textured) patches on a third of the tile, and transparent (all zero)
// regions outside a wavy edge and in a hole.
Bytes PaintingTile(int bytesPerPixel)
{
    // Starting from zeros lets the loop skip transparent pixels and still leave all their channels
    // at 0.
    Bytes b(size_t(128 * 128 * bytesPerPixel), 0);
    uint32_t s = 1;
    auto noise = [&s]() {
        // A linear congruential step from a fixed seed, so every call builds the same tile. Bits
        // 16 to 18 are used because the low bits of such a generator repeat quickly; they give 0
        // to 7, shifted to -3 to 4.
        s = s * 1103515245u + 12345u;
        return int((s >> 16) & 7) - 3;
    };
    for (int y = 0; y < 128; ++y) {
        // The right edge swings between x = 77 and x = 115, so row lengths differ from one row to
        // another.
        const int edge = 96 + int(20.0 * std::sin(y * 0.07));
        for (int x = 0; x < 128; ++x) {
            uint8_t* px = &b[size_t((128 * y + x) * bytesPerPixel)];
            const bool inside = x < edge && !(x > 20 && x < 44 && y > 70 && y < 100);
            if (!inside)
                continue;  // transparent pixels are stored as 0
            // Works on 32-pixel cells: 6 of the tile's 16 have a column and row sum of 0, 3 or 6
            // and get noise.
            const bool textured = (x / 32 + y / 32) % 3 == 0;
            auto channel = [&](double v) {
                const int c = int(v) + (textured ? noise() : 0);
                return uint8_t(c < 0 ? 0 : c > 255 ? 255 : c);
            };
            if (bytesPerPixel == 1) {
                px[0] = channel(60 + 1.2 * x + 0.4 * y);
            } else {
                px[0] = channel(40 + 1.3 * y);             // B
                px[1] = channel(90 + 0.8 * x + 0.3 * y);   // G
                px[2] = channel(200 - 0.9 * x);            // R
                // Alpha falls by 40 a pixel over the last five before the edge: 215, 175, 135, 95,
                // 55.
                px[3] = x > edge - 6 ? uint8_t(255 - 40 * (x - edge + 6)) : 255;  // A, soft edge
            }
        }
    }
    return b;
}

// Room for data that grows when compressed: FastLZ asks for an output buffer 5% larger than the
// input and of at least 66 bytes. For 16,384 bytes this gives 16,384 + 819 + 66 = 17,269.
size_t Bound(size_t n) { return n + n / 20 + 66; }

void BM_FastLzCompress(benchmark::State& state)
{
    const Bytes tile = PaintingTile(int(state.range(0)));
    const int level = int(state.range(1));
    Bytes out(Bound(tile.size()));
    int size = 0;
    for (auto _ : state) {
        size = fastlz_compress_level(level, tile.data(), int(tile.size()), out.data());
        benchmark::DoNotOptimize(size);
        // Makes the compiler treat the output buffer as read, so the writes to it can't be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tile.size()));
    // Compressed size over original size, so lower is better and a value above 1 means the data
    // grew.
    state.counters["ratio"] = double(size) / double(tile.size());
}

void BM_FastLzDecompress(benchmark::State& state)
{
    const Bytes tile = PaintingTile(int(state.range(0)));
    Bytes block(Bound(tile.size()));
    // Compresses once, untimed, then cuts the block to the length returned, because the
    // decompressor is given block.size() as its input length.
    block.resize(size_t(fastlz_compress_level(int(state.range(1)), tile.data(), int(tile.size()), block.data())));
    Bytes out(tile.size());
    for (auto _ : state) {
        const int n = fastlz_decompress(block.data(), int(block.size()), out.data(), int(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    // Compared after the loop to keep it out of the timing, so it sees what the last pass left in
    // the buffer.
    if (out != tile)
        state.SkipWithError("round trip failed");
    // Counts the uncompressed bytes, not the block's, so the rate can be set beside that of
    // compression.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tile.size()));
}

void BM_ZlibCompress(benchmark::State& state)
{
    const Bytes tile = PaintingTile(int(state.range(0)));
    Bytes out(compressBound(uLong(tile.size())));
    uLongf size = 0;
    for (auto _ : state) {
        // zlib reads the buffer's capacity from size and overwrites it with the compressed length,
        // so it must be set again on each pass; otherwise the second pass would be offered only
        // the room the first one used.
        size = uLongf(out.size());
        const int rc = compress2(out.data(), &size, tile.data(), uLong(tile.size()), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tile.size()));
    state.counters["ratio"] = double(size) / double(tile.size());
}

void BM_ZlibUncompress(benchmark::State& state)
{
    const Bytes tile = PaintingTile(int(state.range(0)));
    Bytes block(compressBound(uLong(tile.size())));
    // Holds the capacity going into compress2 and the compressed length after it. The block keeps
    // its full size, so the loop must pass blockSize and not block.size().
    uLongf blockSize = uLongf(block.size());
    compress2(block.data(), &blockSize, tile.data(), uLong(tile.size()), Z_DEFAULT_COMPRESSION);
    Bytes out(tile.size());
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        const int rc = uncompress(out.data(), &size, block.data(), blockSize);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    if (out != tile)
        state.SkipWithError("round trip failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tile.size()));
}

Bytes NoiseTile()
{
    // The same 65,536 bytes as a 128 x 128 tile at 4 bytes per pixel, so its rates compare
    // directly with the painting tile's.
    Bytes b(65536);
    uint32_t s = 7;
    for (auto& v : b) {
        s = s * 1103515245u + 12345u;
        // Takes bits 16 to 23 of the generator's state, a whole byte, which leaves a compressor
        // hardly any repeats to find.
        v = uint8_t(s >> 16);
    }
    return b;
}

// range(0): 0 painting, 1 noise; range(1): 1 skipping, 0 plain.
void BM_FastLzSkipping(benchmark::State& state)
{
    const Bytes tile = state.range(0) ? NoiseTile() : PaintingTile(4);
    Bytes out(Bound(tile.size()));
    int size = 0;
    for (auto _ : state) {
        // Both compressors write to a buffer of the same bound, and the choice is constant within
        // a run, so it adds next to nothing to the time.
        size = state.range(1) ? fastlz_compress_skipping(tile.data(), int(tile.size()), out.data())
                              : fastlz_compress(tile.data(), int(tile.size()), out.data());
        benchmark::DoNotOptimize(size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tile.size()));
    state.counters["ratio"] = double(size) / double(tile.size());
}

void BM_Memcpy(benchmark::State& state)
{
    const Bytes tile = NoiseTile();
    Bytes out(tile.size());
    for (auto _ : state) {
        std::memcpy(out.data(), tile.data(), tile.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tile.size()));
}

}  // namespace

// The product gives four runs: each of the two tiles with the plain and the skipping compressor.
BENCHMARK(BM_FastLzSkipping)->ArgNames({"noise", "skipping"})->ArgsProduct({{0, 1}, {0, 1}});
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_FastLzCompress)->ArgNames({"bytesPerPixel", "level"})->ArgsProduct({{1, 4}, {1, 2}});
BENCHMARK(BM_FastLzDecompress)->ArgNames({"bytesPerPixel", "level"})->ArgsProduct({{1, 4}, {1, 2}});
BENCHMARK(BM_ZlibCompress)->ArgName("bytesPerPixel")->Arg(1)->Arg(4);
BENCHMARK(BM_ZlibUncompress)->ArgName("bytesPerPixel")->Arg(1)->Arg(4);
