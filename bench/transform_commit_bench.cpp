// The transform kernels of a commit. A free 32-bit transform of 2048 x 2048 (a 0.9 scale about the
// centre, nearest and bilinear) into an empty layer image of the same size; then on a 4096 x 4096 source:
// the free transform (a 30 degree turn at scale 0.7) per filter against our own stretch of the source to
// the same size and filter, and the four-corner (perspective) and mesh transforms of the same placement
// against that free transform; apart from them, the binning of the mesh quads into the tile job set.
// Each transform with multithreading off (second argument 0) and at the maximum thread count (1); each
// benchmark draws one round untimed first.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_targets.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "tools/tile_job_set.h"
#include "tools/transform_kernels.h"
#include "tools/transform_tool.h"

namespace {

constexpr int kSide = 2048;

void FillSource(koru::CImageTile32& image)
{
    image.Resize(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
            image.SetPixel(x, y, (h & 7u) ? (0xFF000000u | (h & 0xFFFFFFu)) : 0u);
        }
}

void BM_TransformFree32Scale(benchmark::State& state)
{
    koru::CImageTile32 source, target;
    FillSource(source);
    target.Resize(kSide, kSide);
    TWarpParams params;
    params.filter = int(state.range(0));
    const double scale = 0.9;
    for (auto _ : state) {
        state.PauseTiming();
        target.Clear();
        state.ResumeTiming();
        TransformFree32(params, target, source, kSide / 2.0, kSide / 2.0, 0.0, scale, scale, false, nullptr);
        benchmark::ClobberMemory();
    }
    const int64_t drawn = int64_t(kSide * scale) * int64_t(kSide * scale);
    state.SetItemsProcessed(state.iterations() * drawn);
    state.SetBytesProcessed(state.iterations() * drawn * 4);
}
BENCHMARK(BM_TransformFree32Scale)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- 4096 x 4096 ----

constexpr int kBig = 4096;
constexpr double kTurn = 0.5235987755982988;  // 30 degrees
constexpr double kScale = 0.7;
const int kDrawnSide = int(kBig * kScale);  // the side of the stretched reference

uint32_t BigColour(int x, int y)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return 0xFF000000u | (h & 0xFFFFFFu);
}

const koru::CImageTile32& BigSource()
{
    static const std::unique_ptr<koru::CImageTile32> img = [] {
        auto p = std::make_unique<koru::CImageTile32>();
        p->Resize(kBig, kBig);
        for (int y = 0; y < kBig; ++y)
            for (int x = 0; x < kBig; ++x)
                p->SetPixel(x, y, BigColour(x, y));
        return p;
    }();
    return *img;
}

// The tool placed as the free transform: its corners, or a 5 x 5 mesh over them.
void PlaceTool(CTransformTool& tool, bool mesh)
{
    const TQuad q = MakeFreeQuad(kBig / 2.0, kBig / 2.0, kTurn, kScale, kScale, false, kBig, kBig);
    tool.SetMode(1);
    for (int i = 0; i < 4; ++i)
        *tool.GetCorner(i) = TPointD(q.vertices[i].x, q.vertices[i].y);
    if (!mesh)
        return;
    tool.SetMeshSize(5, 5);
    const auto lerp = [](const TQuadVertex& a, const TQuadVertex& b, double t) {
        return TPointD(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const TPointD top = lerp(q.vertices[0], q.vertices[1], c / 4.0);
            const TPointD bottom = lerp(q.vertices[3], q.vertices[2], c / 4.0);
            *tool.GetMeshPoint(c, r) = TPointD(top.x + (bottom.x - top.x) * r / 4.0, top.y + (bottom.y - top.y) * r / 4.0);
        }
}

// range(0): filter; range(1): 0 multithreading off, 1 on at the maximum thread count. mode 0 free,
// 1 four-corner, 2 mesh.
void RunBigTransform(benchmark::State& state, int mode)
{
    const koru::CImageTile32& source = BigSource();
    koru::CImageTile32 target;
    target.Resize(kBig, kBig);
    TWarpParams params;
    params.filter = int(state.range(0));
    CTransformTool tool;
    if (mode > 0)
        PlaceTool(tool, mode == 2);
    const bool was = IsMultiThreadEnabled();
    SetMultiThreadEnabled(state.range(1) != 0);
    const auto draw = [&] {
        if (mode == 0)
            TransformFree32(params, target, source, kBig / 2.0, kBig / 2.0, kTurn, kScale, kScale, false, nullptr);
        else if (mode == 1)
            TransformDistort32(params, target, source, tool, nullptr);
        else
            TransformMesh32(params, target, source, tool, kMeshCommitSubdivisions, nullptr);
    };
    // One round untimed: the first would measure the system's first mapping of the target's memory.
    draw();
    for (auto _ : state) {
        state.PauseTiming();
        target.Clear();
        state.ResumeTiming();
        draw();
        benchmark::ClobberMemory();
    }
    SetMultiThreadEnabled(was);
    state.SetItemsProcessed(state.iterations() * int64_t(kDrawnSide) * kDrawnSide);
}

void BM_TransformFree32(benchmark::State& state) { RunBigTransform(state, 0); }
void BM_TransformDistort32(benchmark::State& state) { RunBigTransform(state, 1); }
void BM_TransformMesh32(benchmark::State& state) { RunBigTransform(state, 2); }
BENCHMARK(BM_TransformFree32)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TransformDistort32)->ArgsProduct({{1}, {0, 1}})->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TransformMesh32)->ArgsProduct({{1}, {0, 1}})->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the source stretched to the drawn size by the same filter (serial).
void BM_Stretch32(benchmark::State& state)
{
    const koru::CImageTile32& source = BigSource();
    koru::CImageTile32 target;
    target.Resize(kDrawnSide, kDrawnSide);
    const int kind = int(state.range(0));
    target.StretchFrom(source, 0, 0, kDrawnSide, kDrawnSide, kind, nullptr);  // untimed, as above
    for (auto _ : state) {
        state.PauseTiming();
        target.Clear();
        state.ResumeTiming();
        target.StretchFrom(source, 0, 0, kDrawnSide, kDrawnSide, kind, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kDrawnSide) * kDrawnSide);
}
BENCHMARK(BM_Stretch32)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Binning alone: the mesh's quads (and the four-corner transform's) made into items and binned; items per
// second count quads.
void BM_BinQuads32(benchmark::State& state)
{
    const koru::CImageTile32& source = BigSource();
    koru::CImageTile32 target;
    target.Resize(kBig, kBig);
    CTransformTool tool;
    PlaceTool(tool, state.range(0) == 2);
    TQuadList quads;
    if (state.range(0) == 2) {
        SplitMesh(kMeshCommitSubdivisions, MakeMeshGrid(tool, kBig, kBig), quads);
    } else if (!SplitQuadPerspective(kDistortPerspectiveLevels, MakeDistortQuad(tool, kBig, kBig), quads)) {
        state.SkipWithError("the perspective split failed");
        return;
    }
    for (auto _ : state) {
        CTileJobSet set(target);
        for (const TQuad& q : quads) {
            TWarpItem* item = set.NewItem();
            item->SetWarp32(TWarpParams(), q, &source);
            set.BinItem(item);
        }
        benchmark::DoNotOptimize(set.GetItemCount());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(quads.size()));
}
BENCHMARK(BM_BinQuads32)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

const char* const kBigSuffix = "/iterations:3/real_time";

std::string BigName(const char* bench, int filter, int mt)
{
    return std::string(bench) + "/" + std::to_string(filter) + "/" + std::to_string(mt) + kBigSuffix;
}

}  // namespace

int main(int argc, char** argv)
{
    // The names outlive the targets that point at them.
    static std::vector<std::string> names;
    std::vector<bench::TTarget> targets;
    const char* filters[3] = {"nearest", "bilinear", "bicubic"};
    const auto add = [&](std::string name, std::string over, std::string under) {
        names.push_back(std::move(name));
        targets.push_back({nullptr, "<=", 1.5, std::move(over), std::move(under)});
    };
    for (int mt = 0; mt <= 1; ++mt) {
        const std::string threads = mt ? "_mt_max" : "_mt_off";
        for (int f = 0; f < 3; ++f)
            add(std::string("free32_") + filters[f] + "_vs_stretch" + threads, BigName("BM_TransformFree32", f, mt),
                "BM_Stretch32/" + std::to_string(f) + kBigSuffix);
        add("distort32_vs_free32" + threads, BigName("BM_TransformDistort32", 1, mt), BigName("BM_TransformFree32", 1, mt));
        add("mesh32_vs_free32" + threads, BigName("BM_TransformMesh32", 1, mt), BigName("BM_TransformFree32", 1, mt));
    }
    for (size_t i = 0; i < targets.size(); ++i)
        targets[i].name = names[i].c_str();
    return bench::RunWithTargets(argc, argv, targets);
}
