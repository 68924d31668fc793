// Undo and redo of one pixel step through the history of a document with a 2,048 x 2,048 32-bit layer.
//   Stroke: a brush-stroke-sized rectangle (300 x 200 pixels at (700, 900)) changed.
//   Layer:  the whole layer changed.
// Each iteration is one undo and one redo (both restore and recapture the rectangle). Argument: the
// history's compress mode, 0 raw or 1 FastLZ. Counter: history_bytes, the memory the history holds with
// both sides of the step filled (its peak for this step).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"

using namespace koru;

namespace {

constexpr int kSide = 2048;

// Gradients with runs and some noise, opaque and translucent.
void Paint(CImageTile32& image, const TRect& r, uint32_t seed)
{
    uint32_t state = seed;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            state = state * 214013u + 2531011u;
            const uint32_t alpha = ((x + y) & 255) < 200 ? 255u : 128u;
            const uint32_t noise = (x & 3) == 0 ? (state >> 24) & 7 : 0;
            const uint32_t rgb = uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | noise;
            image.SetPixel(x, y, alpha << 24 | rgb);
        }
}

struct TFixture {
    TDocumentContext context;
    CDocument doc{context};
    CUndoManager history{&doc};

    TFixture(int mode, const TRect& changed)
    {
        doc.InitSingleLayer(kSide, kSide, kLayer32bpp);
        CImageTile32& image = doc.GetLayer(0)->GetTiles32();
        Paint(image, TRect(0, 0, kSide, kSide), 12345);
        history.SetCompressMode(mode);
        history.PushRect32bpp(image, changed, 0, "Pen");
        Paint(image, changed, 777);
    }
};

void Run(benchmark::State& state, const TRect& changed)
{
    TFixture f(int(state.range(0)), changed);
    int64_t peak = 0;
    for (auto _ : state) {
        f.history.Undo(&f.doc, nullptr);
        peak = std::max(peak, f.history.GetMemorySize());
        f.history.Redo(&f.doc, nullptr);
    }
    state.counters["history_bytes"] = double(peak);
}

void BM_UndoRedoStroke(benchmark::State& state)
{
    Run(state, TRect(700, 900, 300, 200));
}

void BM_UndoRedoLayer(benchmark::State& state)
{
    Run(state, TRect(0, 0, kSide, kSide));
}

}  // namespace

BENCHMARK(BM_UndoRedoStroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedoLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
