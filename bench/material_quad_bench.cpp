// A 32-bit image material drawn at a residual scale through the textured quad (a 2048 x 2048 bitmap at scale
// 0.3: level 1 at residual 0.6, 614 x 614 pixels drawn), against the plain level blit of the same drawn size
// (a 614 x 614 bitmap at scale 1: level 0 at residual 1).

#include <benchmark/benchmark.h>

#include "bench/bench_targets.h"
#include "objects/base/material.h"
#include "render/compositor.h"

namespace {

constexpr int kDrawnSide = 614;

struct TMaterialQuadScene {
    CMaterial material;
    koru::CImageTile32 target;
    TMaterialRenderParams params;
    TMaterialOutline outline;

    TMaterialQuadScene(int side, double zoom)
    {
        InstallCompositor();
        koru::CImage32 image(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.SetPixel(x, y, 0xFF000000u | uint32_t(x * 7 + y * 13));
        material.SetImage32(image, CMaterial::kKindImage);
        material.Params().zoomx = material.Params().zoomy = zoom;
        material.BuildOutline(outline, params.transform);
        target.Resize(1024, 1024);
    }

    void Run(benchmark::State& state)
    {
        for (auto _ : state) {
            target.Clear();
            material.Render(target, params, outline, 0, -1);
        }
        state.SetItemsProcessed(state.iterations() * kDrawnSide * kDrawnSide);
    }
};

void BM_QuadResidual(benchmark::State& state) { TMaterialQuadScene(2048, 0.3).Run(state); }
void BM_LevelBlit(benchmark::State& state) { TMaterialQuadScene(kDrawnSide, 1.0).Run(state); }

}  // namespace

BENCHMARK(BM_QuadResidual)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelBlit)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::RunWithTargets(
        argc, argv, {{"material_quad_vs_level_blit", "<=", 4, "BM_QuadResidual/real_time", "BM_LevelBlit/real_time"}});
}
