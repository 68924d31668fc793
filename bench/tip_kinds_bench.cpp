// The image-tip, roller and liquify dab kinds on the 2,000-dab line across a 4,000 x 4,000 32-bit layer,
// each as dabs/s beside the pen of the same size run in the same iteration; and the textured quad laying a
// 64 x 2,000-pixel ribbon (nearest and bilinear, with and without a mask) beside a memcpy of the bytes it
// writes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/base/tip_image.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/dab_steps.h"
#include "brush/textured_quad.h"
#include "core/util/random.h"

namespace {

constexpr int kSide = 4000;
constexpr int kDabs = 2000;

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A 256-pixel tip: a soft dark disc on transparency.
const koru::CImage32& Tip256()
{
    static koru::CImage32 tip;
    if (tip.Width() != 256) {
        tip.Resize(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const double d = std::hypot(x - 127.5, y - 127.5) / 128.0;
                const uint32_t a = d >= 1.0 ? 0u : uint32_t(255.0 * (1.0 - d * d));
                tip.SetPixel(x, y, (a << 24) | 0x202020u);
            }
    }
    return tip;
}

// An engine on a 4,000 x 4,000 32-bit layer with a brush of the kind whose tips (or frames) are the tip,
// and the 2,000 dabs of a diagonal line, prepared once.
struct TSetup {
    CBrush engine;
    TStrokeBuffers buffers;
    koru::CImageTile32 layer32, backup32;
    TTipImageSet tips;
    CBrushInfo brush;
    CStrokeList list;
    TStrokeStyle style;
    std::vector<TDabSample> samples;

    TSetup(int kind, double radius)
    {
        buffers.Resize(kSide, kSide);
        brush.SetKind(kind);
        brush.SetSimple(radius, false, false, 0.0);
        tips.LoadSlot(Tip256(), 0, 0);
        tips.LoadSlot(Tip256(), 1, 0);
        brush.blocks[0].tipImages = &tips;
        list.brush = &brush;
        style.radius = radius;
        engine.SetCanvasInfo(kSide, kSide, 350, 0.0, 1.0);
        layer32.Resize(kSide, kSide);
        backup32.Resize(kSide, kSide);
        engine.SetStrokeTarget32(nullptr, &layer32, &backup32, nullptr, &buffers);
        engine.SetDabKind(kind);
        engine.pickup.resize(1);
        engine.perCopyState[0].resize(1);
        SeedRandom(7);
        samples.resize(kDabs);
        for (int i = 0; i < kDabs; ++i) {
            TDabSample& s = samples[size_t(i)];
            InitDabSample(s, &list, &style);
            const double t = double(i) / (kDabs - 1);
            s.x = 200.0 + t * 3600.0;
            s.y = 200.0 + t * 3600.0 * 0.7;
            s.lastX = i ? samples[size_t(i - 1)].x : s.x - 1.0;
            s.lastY = i ? samples[size_t(i - 1)].y : s.y;
            s.radius = radius;
            s.pressureOpacity = 0.8;
            s.opacity = 0.8;
            PrepareSample(brush, engine, s);
        }
    }

    double Run()
    {
        buffers.ClearStrokeBuffers(true, true);
        engine.perCopyState[0][0] = TPerCopyState();
        const TDabRoutine routine = GetDabRoutine(engine.DabKind());
        const auto t0 = std::chrono::steady_clock::now();
        for (TDabSample& s : samples) {
            bool drew = false;
            routine(engine, s, drew);
            benchmark::DoNotOptimize(drew);
        }
        return Seconds(t0);
    }
};

// One kind at a 256-pixel dab and the pen at the same size, both timed in every iteration.
void BM_KindBesidePen(benchmark::State& state)
{
    const int kind = int(state.range(0));
    TSetup s(kind, 128.0);
    TSetup pen(kBrushPen, 128.0);
    double kindSeconds = 0.0, penSeconds = 0.0;
    for (auto _ : state) {
        kindSeconds += s.Run();
        state.PauseTiming();
        penSeconds += pen.Run();
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * kDabs);
    state.counters["dabs/s"] = kindSeconds > 0 ? runs * kDabs / kindSeconds : 0.0;
    state.counters["pen_dabs/s"] = penSeconds > 0 ? runs * kDabs / penSeconds : 0.0;
    state.counters["ratio_to_pen"] = kindSeconds > 0 ? penSeconds / kindSeconds : 0.0;
}
BENCHMARK(BM_KindBesidePen)
    ->ArgName("kind")
    ->Arg(kBrushBitmap)
    ->Arg(kBrushScatter)
    ->Arg(kBrushRoller)
    ->Arg(kBrushLiquify)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A horizontal 64 x 2,000 ribbon (forms 8 to 8 and 32 to 32) by sampling mode and mask; the memcpy of the
// ribbon's bytes is timed in the same iteration.
void BM_QuadRibbon(benchmark::State& state)
{
    const bool colour = state.range(0) != 0;
    const int mode = int(state.range(1));
    const bool withMask = state.range(2) != 0;
    constexpr int kLength = 2000, kWidth = 64;
    koru::CImage8 strip8(128, kWidth + 2);
    koru::CImage32 strip32(128, kWidth + 2);
    for (int y = 0; y < kWidth + 2; ++y)
        for (int x = 0; x < 128; ++x) {
            strip8.SetPixel(x, y, uint8_t((x * 7 + y * 3) & 255));
            strip32.SetPixel(x, y, 0xFF000000u | uint32_t(x * 0x010203 + y * 0x030201));
        }
    koru::CImageTile8 dst8, mask;
    koru::CImageTile32 dst32;
    dst8.Resize(kSide, 512);
    dst32.Resize(kSide, 512);
    if (withMask) {
        mask.Resize(kSide, 512);
        mask.FillUniform(255);
        for (int y = 0; y < 512; y += 3)
            for (int x = (y * 7) % 5; x < kSide; x += 97)
                mask.SetPixel(x, y, 128);
    }
    TQuad quad;
    quad.AddVertex(100.0, 200.0, 0.0, 0.0);
    quad.AddVertex(100.0 + kLength, 200.0, 128.0 * 16, 0.0);
    quad.AddVertex(100.0 + kLength, 200.0 + kWidth, 128.0 * 16, kWidth + 2);
    quad.AddVertex(100.0, 200.0 + kWidth, 0.0, kWidth + 2);
    TQuadPixelWriter writer;
    writer.sampleMode = mode;
    writer.wrap = 1;
    writer.opacity = 200;
    const size_t bytes = size_t(kLength) * kWidth * (colour ? 4 : 1);
    std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
    double quadSeconds = 0.0, copySeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (colour)
            DrawTexturedQuad32To32(writer, dst32, strip32, withMask ? &mask : nullptr, quad);
        else
            DrawTexturedQuad8To8(writer, dst8, strip8, withMask ? &mask : nullptr, quad);
        quadSeconds += Seconds(t0);
        state.PauseTiming();
        const auto t1 = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        copySeconds += Seconds(t1);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["px/s"] = quadSeconds > 0 ? double(state.iterations()) * kLength * kWidth / quadSeconds : 0.0;
    state.counters["memcpy_over_quad"] = quadSeconds > 0 ? copySeconds / quadSeconds : 0.0;
}
BENCHMARK(BM_QuadRibbon)
    ->ArgNames({"rgba", "mode", "mask"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
