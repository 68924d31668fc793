// Frames of the 3D stage renderer at 1920 x 1080: picture, shadows and the colour-key shadow blend, for
// the stage of a new 3D layer, 100 gridded boxes and 1,000 boxes, each against filling the two images
// (what every frame costs before drawing); and the time of one pick among 1,000 boxes.

#include <benchmark/benchmark.h>

#include "bench/bench_targets.h"
#include "objects/base/stage3d.h"

namespace {

constexpr int kW = 1920, kH = 1080;

// 0 the new-layer stage, 1 a floor and 10 x 10 boxes with 10 x 10 grids, 2 a floor and 40 x 25 boxes.
void BuildStage(C3DStage& stage, int which)
{
    int index = -1;
    C3DObject* floor = stage.objects.AppendNew3DObject(index);
    floor->SetPlane(which == 0 ? 364 : 8000, which == 0 ? 273 : 6000, 1, 1);
    floor->plane.stage = true;
    floor->divLong = 4;
    floor->divShort = 3;
    floor->SetColour(kStageFloorColour);
    const int cols = which == 0 ? 1 : which == 1 ? 10 : 40, rows = which == 0 ? 1 : which == 1 ? 10 : 25;
    for (int i = 0; i < cols * rows; ++i) {
        C3DObject* box = stage.objects.InsertBox(kNewObjectColour);
        box->position.x = (i % cols - cols / 2) * 150.0;
        box->position.z = (i / cols) * 150.0;
        if (which == 1)
            box->divLong = box->divShort = 10;
    }
    stage.renderer.distance = which == 0 ? 600 : which == 1 ? 2200 : 5200;
    stage.renderer.UpdateEye();
}

void BM_FillBoth(benchmark::State& state)
{
    koru::CImage32 picture(kW, kH), shadow(kW, kH);
    for (auto _ : state) {
        picture.Fill(0xFFFFFFFFu);
        shadow.Fill(C3DRenderer::kShadowKey);
        benchmark::DoNotOptimize(picture.RowAddress(0));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RenderFrame(benchmark::State& state)
{
    C3DStage stage;
    BuildStage(stage, int(state.range(0)));
    koru::CImage32 picture(kW, kH), shadow(kW, kH);
    for (auto _ : state) {
        picture.Fill(0xFFFFFFFFu);
        shadow.Fill(C3DRenderer::kShadowKey);
        stage.renderer.Render(picture, &shadow, TRect(0, 0, kW, kH));
        C3DRenderer::BlendShadow(picture, 0, 0, shadow);
        benchmark::DoNotOptimize(picture.RowAddress(0));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames");
}

void BM_Pick(benchmark::State& state)
{
    C3DStage stage;
    BuildStage(stage, 2);
    int hit = 0;
    for (auto _ : state)
        hit += stage.renderer.PickObject(TRect(0, 0, kW, kH), kW / 2, kH / 2 + 100);
    benchmark::DoNotOptimize(hit);
}

}  // namespace

BENCHMARK(BM_FillBoth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pick)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::RunWithTargets(
        argc, argv,
        {{"render3d_new_layer_vs_fill", "<=", 3, "BM_RenderFrame/0/real_time", "BM_FillBoth/real_time"},
         {"render3d_100_gridded_boxes_vs_fill", "<=", 20, "BM_RenderFrame/1/real_time", "BM_FillBoth/real_time"},
         {"render3d_1000_boxes_vs_fill", "<=", 50, "BM_RenderFrame/2/real_time", "BM_FillBoth/real_time"}});
}
