// The animated GIF encoder on 30 frames of 720 x 720 with small changes between them.
//   gif_encoder_bench [--benchmark_filter=...]
// References in the same run: the palette building and mapping with a scalar brute-force nearest search over
// all palette entries (the encoder's search should make the whole step at least 4x faster: with AVX2 the
// distances to every entry at once, the box tree for ties; the box tree alone without AVX2), and zlib's
// compress2 at level 1 on the same index bytes as the LZW coder (which should take at most 1.5x its time).
// Rates are frames per second (items) and index bytes per second.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "fileio/gif_encoder.h"

namespace {

constexpr int kGifBenchSide = 720;
constexpr int kGifBenchFrames = 30;

// A painting-like picture (gradients, a textured band) with a small disc that moves from frame to frame.
const std::vector<std::vector<uint8_t>>& GifBenchFrames()
{
    static const std::vector<std::vector<uint8_t>> frames = [] {
        std::vector<std::vector<uint8_t>> all;
        uint32_t s = 7;
        std::vector<uint8_t> base(size_t(kGifBenchSide) * kGifBenchSide * 4);
        for (int y = 0; y < kGifBenchSide; ++y)
            for (int x = 0; x < kGifBenchSide; ++x) {
                s = s * 1103515245u + 12345u;
                const int n = (y / 90) % 3 == 0 ? int((s >> 16) & 15) - 7 : 0;
                uint8_t* p = &base[(size_t(y) * kGifBenchSide + x) * 4];
                p[0] = uint8_t(std::min(255, std::max(0, 220 - x / 4 + n)));
                p[1] = uint8_t(std::min(255, std::max(0, 60 + int(80 * std::sin(x * 0.01 + y * 0.02)) + y / 8 + n)));
                p[2] = uint8_t(std::min(255, std::max(0, 40 + y / 4 + n)));
                p[3] = 255;
            }
        for (int f = 0; f < kGifBenchFrames; ++f) {
            std::vector<uint8_t> frame = base;
            const int cx = 100 + f * 16, cy = 360 + int(100 * std::sin(f * 0.3));
            for (int y = cy - 30; y <= cy + 30; ++y)
                for (int x = cx - 30; x <= cx + 30; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 900) {
                        uint8_t* p = &frame[(size_t(y) * kGifBenchSide + x) * 4];
                        p[0] = uint8_t(250 - f * 3);
                        p[1] = uint8_t(30 + f * 5);
                        p[2] = 200;
                    }
            all.push_back(std::move(frame));
        }
        return all;
    }();
    return frames;
}

// The mapping of ThresholdGifFrame with every palette entry compared.
void GifBenchBruteMap(const TGifQuantizer& q, const uint8_t* rgba, uint8_t* frame, int64_t count, bool hasPrevious)
{
    uint32_t lastColour = 0xFFFFFFFFu;
    int index = 0;
    for (int64_t i = 0; i < count; ++i, rgba += 4, frame += 4) {
        if (hasPrevious && frame[0] == rgba[0] && frame[1] == rgba[1] && frame[2] == rgba[2]) {
            frame[3] = 0;
            continue;
        }
        // The same one-colour memory as the encoder's mapping, so that only the search differs.
        const uint32_t colour = uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16;
        if (colour != lastColour) {
            lastColour = colour;
            int best = 1000000;
            for (int k = 1; k <= q.heapCount; ++k) {
                const uint8_t* p = q.palette.colors[k];
                const int dr = rgba[0] - p[0], dg = rgba[1] - p[1], db = rgba[2] - p[2];
                const int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
                if (d < best) {
                    best = d;
                    index = k;
                }
            }
        }
        const uint8_t* p = q.palette.colors[index];
        frame[0] = p[0];
        frame[1] = p[1];
        frame[2] = p[2];
        frame[3] = uint8_t(index);
    }
}

// Palette and mapping of every frame as the encoder does them, with delta coding.
template <bool kBrute>
void GifBenchPaletteAndMap(benchmark::State& state)
{
    const auto& frames = GifBenchFrames();
    const int64_t count = int64_t(kGifBenchSide) * kGifBenchSide;
    std::vector<uint8_t> buffer(size_t(count) * 4);
    std::vector<TGifPixel> work(static_cast<size_t>(count));
    auto q = std::make_unique<TGifQuantizer>();
    for (auto _ : state) {
        for (int f = 0; f < kGifBenchFrames; ++f) {
            const bool previous = f > 0;
            MakeGifPalette(*q, work.data(), previous ? buffer.data() : nullptr, frames[size_t(f)].data(),
                           kGifBenchSide, kGifBenchSide, 8);
            if (kBrute)
                GifBenchBruteMap(*q, frames[size_t(f)].data(), buffer.data(), count, previous);
            else
                ThresholdGifFrame(*q, frames[size_t(f)].data(), buffer.data(), kGifBenchSide, kGifBenchSide, previous);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kGifBenchFrames);
}

void BM_GifPaletteAndTreeMap(benchmark::State& state) { GifBenchPaletteAndMap<false>(state); }
void BM_GifPaletteAndBruteMap(benchmark::State& state) { GifBenchPaletteAndMap<true>(state); }

// The 30 frame buffers the encoder codes (colour and index per pixel).
const std::vector<std::vector<uint8_t>>& GifBenchMapped()
{
    static const std::vector<std::vector<uint8_t>> mapped = [] {
        const auto& frames = GifBenchFrames();
        const int64_t count = int64_t(kGifBenchSide) * kGifBenchSide;
        std::vector<std::vector<uint8_t>> all;
        std::vector<uint8_t> buffer(size_t(count) * 4);
        std::vector<TGifPixel> work(static_cast<size_t>(count));
        auto q = std::make_unique<TGifQuantizer>();
        for (int f = 0; f < kGifBenchFrames; ++f) {
            MakeGifPalette(*q, work.data(), f ? buffer.data() : nullptr, frames[size_t(f)].data(), kGifBenchSide,
                           kGifBenchSide, 8);
            ThresholdGifFrame(*q, frames[size_t(f)].data(), buffer.data(), kGifBenchSide, kGifBenchSide, f > 0);
            all.push_back(buffer);
        }
        return all;
    }();
    return mapped;
}

void BM_GifLzw(benchmark::State& state)
{
    const auto& mapped = GifBenchMapped();
    FILE* sink = std::fopen("/dev/null", "wb");
    CGifLzwTable table;
    TGifPalette palette;
    for (auto _ : state)
        for (const auto& frame : mapped)
            WriteGifLzwImage(sink, frame.data(), 0, 0, kGifBenchSide, kGifBenchSide, 4, palette, 0x05, &table);
    std::fclose(sink);
    state.SetItemsProcessed(state.iterations() * kGifBenchFrames);
    state.SetBytesProcessed(state.iterations() * kGifBenchFrames * int64_t(kGifBenchSide) * kGifBenchSide);
}

void BM_ZlibLevel1OnIndices(benchmark::State& state)
{
    const auto& mapped = GifBenchMapped();
    std::vector<std::vector<uint8_t>> indices;
    for (const auto& frame : mapped) {
        std::vector<uint8_t> bytes(frame.size() / 4);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = frame[i * 4 + 3];
        indices.push_back(std::move(bytes));
    }
    std::vector<uint8_t> out(compressBound(uLong(indices[0].size())));
    for (auto _ : state)
        for (const auto& bytes : indices) {
            uLongf length = uLongf(out.size());
            compress2(out.data(), &length, bytes.data(), uLong(bytes.size()), 1);
            benchmark::DoNotOptimize(length);
        }
    state.SetItemsProcessed(state.iterations() * kGifBenchFrames);
    state.SetBytesProcessed(state.iterations() * kGifBenchFrames * int64_t(kGifBenchSide) * kGifBenchSide);
}

// The whole encoder, file writes included.
void BM_GifEncoderFrames(benchmark::State& state)
{
    const auto& frames = GifBenchFrames();
    for (auto _ : state) {
        FILE* sink = std::fopen("/dev/null", "wb");
        CGifEncoder encoder;
        encoder.Begin(sink, kGifBenchSide, kGifBenchSide, 1, false);
        for (const auto& frame : frames)
            encoder.WriteFrame(frame.data(), kGifBenchSide, kGifBenchSide, 4, 8, false);
        encoder.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kGifBenchFrames);
}

}  // namespace

BENCHMARK(BM_GifPaletteAndTreeMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifPaletteAndBruteMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifLzw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibLevel1OnIndices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifEncoderFrames)->Unit(benchmark::kMillisecond);
