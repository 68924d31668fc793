// A path of 10,000 segments (cubics of about 20 pixels and straight lines, alternating): flattening it
// into one polygon, and parsing its SVG path data, beside a plain copy of the same flattened points.
// Items are points: the flattened points for the flattening and the copy, the coordinate pairs of the
// text for the parse.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/base/bezier_path.h"

namespace {

constexpr int kSegments = 10000;

const std::string& PathText()
{
    static const std::string text = [] {
        std::string t = "M 0 0";
        double x = 0.0, y = 0.0;
        for (int i = 0; i < kSegments; ++i) {
            const double nx = x + 12.5, ny = (i & 2) ? y + 3.25 : y - 3.25;
            if (i & 1)
                t += " L " + std::to_string(nx) + " " + std::to_string(ny);
            else
                t += " C " + std::to_string(x + 4) + "," + std::to_string(y + 9.5) + " " + std::to_string(nx - 4) +
                     "," + std::to_string(ny - 9.5) + " " + std::to_string(nx) + "," + std::to_string(ny);
            x = nx;
            y = ny;
        }
        return t;
    }();
    return text;
}

// Coordinate pairs in the text: the move, one per line, three per cubic.
int64_t TextPairs() { return 1 + kSegments / 2 + 3 * (kSegments / 2); }

const CBezierPath& Path()
{
    static const CBezierPath path = [] {
        CBezierPath p;
        p.ParseSvgPath(PathText());
        return p;
    }();
    return path;
}

void BM_FlattenPath(benchmark::State& state)
{
    const CBezierPath& path = Path();
    TPolygon points;
    int64_t count = 0;
    for (auto _ : state) {
        points.clear();
        path.ToPolygon(points);
        benchmark::DoNotOptimize(points.data());
        count += int64_t(points.size());
    }
    state.SetItemsProcessed(count);
    state.counters["points"] = double(points.size());
}
BENCHMARK(BM_FlattenPath);

void BM_ParseSvgPath(benchmark::State& state)
{
    const std::string& text = PathText();
    CBezierPath path;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.ParseSvgPath(text));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * TextPairs());
    state.counters["segments"] = path.SegmentCount();
}
BENCHMARK(BM_ParseSvgPath);

// The reference: the same flattened points copied into a vector of the same capacity.
void BM_CopyFlattenedPoints(benchmark::State& state)
{
    TPolygon source;
    Path().ToPolygon(source);
    TPolygon points;
    points.reserve(source.size());
    for (auto _ : state) {
        points.clear();
        points.insert(points.end(), source.begin(), source.end());
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(source.size()));
}
BENCHMARK(BM_CopyFlattenedPoints);

}  // namespace
