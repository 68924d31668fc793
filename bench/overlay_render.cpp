// Overlays every whole render pays, on a 4000 x 4000 canvas, beside a row-wise memcpy of the 1920 x 1080
// work image in the same run: the circle snap ruler (zoom 1 and the whole canvas at zoom 0.25), the
// automatic pixel grid at zoom 16, and the curve ruler with a long curve (2,000 points smoothed and drawn
// in window pixels, its box and buttons), with the smoothing alone beside it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "canvas/grid_overlay.h"
#include "canvas/overlay_renderer.h"
#include "tools/base/polygon_geometry.h"
#include "tools/base/snap.h"

using koru::CImage32;

namespace {

constexpr int kW = 1920, kH = 1080, kCanvas = 4000;

void BM_MemcpyWorkImage(benchmark::State& state)
{
    CImage32 src(kW, kH), dst(kW, kH);
    src.Fill(0xFF808080u);
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y)
            std::memcpy(dst.PixelAt(0, y), src.PixelAt(0, y), size_t(kW) * 4);
        benchmark::DoNotOptimize(dst.Pixels());
    }
}

void RunCircle(benchmark::State& state, double zoom)
{
    CImage32 image(kW, kH);
    image.Fill(0xFF808080u);
    TOverlayView ov;
    ov.canvasWidth = ov.canvasHeight = kCanvas;
    COverlayRenderer renderer(ov);
    CSnapRuler ruler;
    ruler.kind = CSnapRuler::kCircle;
    ruler.centreX = ruler.centreY = kCanvas / 2;
    TSnapOverlayView v;
    v.scale = v.zoom = zoom;
    v.originX = kW / 2 - kCanvas / 2 * zoom;
    v.originY = kH / 2 - kCanvas / 2 * zoom;
    v.screenWidth = kW;
    v.screenHeight = kH;
    v.viewCentre = TPointD(kCanvas / 2, kCanvas / 2);
    for (auto _ : state) {
        renderer.DrawSnapRulerOverlay(image, TRect(kW, kH), ruler, v);
        benchmark::DoNotOptimize(image.Pixels());
    }
}

void BM_CircleRulerZoom1(benchmark::State& state) { RunCircle(state, 1.0); }
void BM_CircleRulerZoomQuarter(benchmark::State& state) { RunCircle(state, 0.25); }

void BM_AutoPixelGridZoom16(benchmark::State& state)
{
    CImage32 image(kW, kH);
    image.Fill(0xFF808080u);
    TGridSettings g;
    g.SetPixelGrid(5, 5);
    TGridView v;
    v.width = v.height = kCanvas;
    v.dpi = 350;
    v.zoom = v.scale = 16.0;
    v.originX = v.originY = -16000.0;
    for (auto _ : state) {
        DrawGrid(image, TRect(kW, kH), g, v, false);
        benchmark::DoNotOptimize(image.Pixels());
    }
}

// A wavy curve of 2,000 points across the window.
TPolygon LongCurve()
{
    TPolygon points;
    for (int i = 0; i < 2000; ++i) {
        const double t = i / 1999.0;
        points.emplace_back(100 + 1700 * t, 540 + 300 * std::sin(t * 40));
    }
    return points;
}

void BM_CurveRulerLongCurve(benchmark::State& state)
{
    CImage32 image(kW, kH);
    TOverlayView ov;
    ov.canvasWidth = ov.canvasHeight = kCanvas;
    COverlayRenderer renderer(ov);
    CSnapRuler ruler;
    ruler.kind = CSnapRuler::kCurve;
    ruler.points = LongCurve();
    for (auto _ : state) {
        image.Fill(0);
        renderer.DrawCurveRulerOverlay(image, TRect(kW, kH), false, ruler, true, false);
        benchmark::DoNotOptimize(image.Pixels());
    }
    state.counters["points"] = double(ruler.curveWindowPoints.size());
}

void BM_CurveSmoothingOnly(benchmark::State& state)
{
    const TPolygon points = LongCurve();
    TPolygon out;
    for (auto _ : state) {
        out.clear();
        SmoothCatmullRom(points, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["points"] = double(out.size());
}

}  // namespace

BENCHMARK(BM_MemcpyWorkImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircleRulerZoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircleRulerZoomQuarter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoPixelGridZoom16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveRulerLongCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveSmoothingOnly)->Unit(benchmark::kMillisecond);
