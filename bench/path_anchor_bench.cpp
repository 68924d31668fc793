// Path-tool hover: HitTestPathAnchor over 1,000 selected rectangle objects of a vector layer, against a plain
// loop computing the same window distances (the eight handles through the view's zoom and pan), at query
// points that mostly miss (every handle is measured, then the body pass runs).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "canvas/document_view.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "objects/base/material_list.h"

namespace {

constexpr int kObjects = 1000;
constexpr int kQueries = 64;
constexpr int kSide = 4000;

struct TAnchorBenchScene {
    // Declaration order matters: the document takes the context, the undo manager and the view
    // take the document, and the controller takes pointers to the view, the undo manager and the
    // context's paint context. Members are built in this order and destroyed in reverse, so
    // nothing outlives what it points to.
    TDocumentContext context;
    CDocument doc{context};
    CUndoManager undo{&doc};
    CDocumentView view{&doc};
    CToolController controller{&view, &undo, &context.paintContext};
    std::vector<TPointD> queries;

    TAnchorBenchScene()
    {
        doc.Reset(kSide, kSide);
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kLayerVector, kSide, kSide, &doc);
        doc.SetCurrentLayer(index);
        view.SetViewportSize(kSide, kSide);
        // The fixed seed gives the same rectangles and queries on each run of a build, so timings
        // can be compared.
        std::mt19937 rng(12345);
        std::uniform_real_distribution<double> pos(0.0, kSide - 100.0), size(10.0, 90.0);
        CMaterialList& list = layer->GetObjectList();
        std::vector<int> all;
        for (int i = 0; i < kObjects; ++i) {
            int k = -1;
            list.AppendNew(k)->SetRect(pos(rng), pos(rng), size(rng), size(rng));
            all.push_back(k);
        }
        list.SelectIndices(all);
        // Queries are drawn as canvas positions but stored in window coordinates, which both
        // benchmarks expect. They are converted with the view as it stands now, so the viewport
        // size has to be set before this.
        for (int q = 0; q < kQueries; ++q)
            queries.push_back(view.CanvasToWindow(TPointD(pos(rng), pos(rng))));
    }
};

TAnchorBenchScene& Scene()
{
    // Built on the first call, which both benchmarks make before their timed loop, and then
    // shared, so both measure the same objects.
    static TAnchorBenchScene scene;
    return scene;
}

// The reference: the nearest handle within 7 window pixels, the conversion written out.
int PlainHandleDistances(const CMaterialList& list, const CCanvasView& view, double x, double y)
{
    // The window position of the canvas origin carries the pan, so a handle at p lands at o + p *
    // zoom. With o = (10, 20) and zoom 2, a handle at (5, 5) lands at (20, 30). This holds only
    // while the view is neither rotated nor mirrored.
    const TPointD o = view.CanvasToWindow(TPointD(0, 0));
    const double zoom = view.GetTransform().GetZoom();
    // The strict comparison below means that a handle exactly 7 pixels away misses, and that on
    // equal distances the object met first, the one with the higher index, is kept. With no handle
    // in range the result stays -1.
    double best = 7.0;
    int found = -1;
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        const CMaterial* m = list.GetAt(i);
        for (int h = 0; h < CMaterial::kHandleCount; ++h) {
            const TPointD p = m->GetHandlePoint(h);
            const double d = std::hypot(o.x + p.x * zoom - x, o.y + p.y * zoom - y);
            if (d < best) {
                best = d;
                found = i;
            }
        }
    }
    return found;
}

void BM_HitTestPathAnchor(benchmark::State& state)
{
    TAnchorBenchScene& s = Scene();
    TPathHit hit;
    for (auto _ : state)
        for (const TPointD& q : s.queries)
            benchmark::DoNotOptimize(s.controller.HitTestPathAnchor(int(q.x), int(q.y), hit));
    // An item is one object tested for one query: 64 * 1,000 = 64,000 per iteration.
    state.SetItemsProcessed(state.iterations() * kQueries * kObjects);
}
BENCHMARK(BM_HitTestPathAnchor)->Unit(benchmark::kMicrosecond);

void BM_PlainHandleDistances(benchmark::State& state)
{
    TAnchorBenchScene& s = Scene();
    const CMaterialList& list = s.doc.GetCurrentLayer()->GetObjectList();
    for (auto _ : state)
        for (const TPointD& q : s.queries)
            benchmark::DoNotOptimize(PlainHandleDistances(list, s.view, int(q.x), int(q.y)));
    state.SetItemsProcessed(state.iterations() * kQueries * kObjects);
}
BENCHMARK(BM_PlainHandleDistances)->Unit(benchmark::kMicrosecond);

}  // namespace
