// Pen-stroke hit test: HitTestStroke over 2,000 strokes of 200 points against a plain distance loop over the
// same points, at query points that mostly miss (every stroke is scanned).

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_targets.h"
#include "objects/base/pen_strokes.h"

namespace {

// A query that misses reads 2,000 * 200 = 400,000 points, so 64 missing queries make 25.6 million
// distance tests per iteration.
constexpr int kHitStrokeCount = 2000;
constexpr int kHitStrokePoints = 200;
constexpr int kHitQueries = 64;

struct THitBenchScene {
    CPenStrokes strokes;
    std::vector<TPointD> queries;

    THitBenchScene()
    {
        std::mt19937 rng(12345);
        // Each stroke is a random walk of up to 6 units per axis and point, so neighbouring points
        // lie at most about 8.5 units apart. Nothing clamps the walk, so a stroke may leave the 0
        // to 4,000 square.
        std::uniform_real_distribution<double> pos(0.0, 4000.0), step(-6.0, 6.0);
        for (int i = 0; i < kHitStrokeCount; ++i) {
            std::vector<TPointD> pts;
            double x = pos(rng), y = pos(rng);
            for (int j = 0; j < kHitStrokePoints; ++j) {
                pts.push_back(TPointD(x, y));
                x += step(rng);
                y += step(rng);
            }
            strokes.Strokes().push_back(TPenStroke::FromPoints(pts, 5.0));
        }
        for (int q = 0; q < kHitQueries; ++q)
            queries.push_back(TPointD(pos(rng), pos(rng)));
    }
};

THitBenchScene& HitScene()
{
    static THitBenchScene scene;
    return scene;
}

// The reference: the topmost stroke with a point within 7 window pixels, nothing else.
int PlainDistanceHit(const CPenStrokes& strokes, double x, double y, double zoom)
{
    // Going from the last stroke down lets the first match return at once; it need not be the
    // nearest stroke.
    for (int i = strokes.Count() - 1; i >= 0; --i)
        for (const TStrokePoint& p : strokes.At(i).points.Points()) {
            const double dx = p.x - x, dy = p.y - y;
            // Squared distances avoid a square root: 49 is 7 squared, and zoom * zoom turns canvas
            // units into window pixels. At zoom 2 a point 3 units away gives 9 * 4 = 36 and hits,
            // while one 4 units away gives 64 and misses.
            if ((dx * dx + dy * dy) * zoom * zoom < 49.0)
                return i;
        }
    return -1;
}

void BM_HitTestStroke(benchmark::State& state)
{
    THitBenchScene& scene = HitScene();
    for (auto _ : state)
        for (const TPointD& q : scene.queries)
            benchmark::DoNotOptimize(scene.strokes.HitTestStroke(q.x, q.y, 1.0));
    // The product counts every point for every query, including those skipped after an early hit.
    state.SetItemsProcessed(state.iterations() * kHitQueries * kHitStrokeCount * kHitStrokePoints);
}
BENCHMARK(BM_HitTestStroke)->Unit(benchmark::kMillisecond);

void BM_PlainDistanceLoop(benchmark::State& state)
{
    THitBenchScene& scene = HitScene();
    for (auto _ : state)
        for (const TPointD& q : scene.queries)
            benchmark::DoNotOptimize(PlainDistanceHit(scene.strokes, q.x, q.y, 1.0));
    state.SetItemsProcessed(state.iterations() * kHitQueries * kHitStrokeCount * kHitStrokePoints);
}
BENCHMARK(BM_PlainDistanceLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The target finds its two benchmarks by name, so renaming either function means changing the
    // string here too.
    return bench::RunWithTargets(argc, argv,
                                 {{"hit_test_vs_plain_distance", "<=", 2, "BM_HitTestStroke", "BM_PlainDistanceLoop"}});
}
