// The group and folder queries over a stack of 1,024 layers: the compositor's per-call plan beside asking
// the document's queries layer by layer, and a plain loop over the layers' flags as the floor.

#include <benchmark/benchmark.h>

#include <vector>

#include "document/document.h"
#include "render/compositor.h"

namespace {

// Compares three ways of reading the group structure of one layer stack: a single planning call
// for the whole document, four separate queries for each layer, and a bare read of two layer
// properties. Every benchmark builds its own identical TStack before timing starts and counts
// kLayers items per iteration, so the results read as cost per layer.
constexpr int kLayers = 1024;

// Folders of 15 layers each (every fourth pass-through), every third layer clipping.
struct TStack {
    TDocumentContext context;
    // Must stay below context: members are initialised in declaration order, and the document is
    // constructed from the context.
    CDocument doc{context};

    TStack()
    {
        doc.Reset(256, 256);
        int id = 1;
        while (doc.GetLayerCount() < kLayers) {
            // The folder is appended after its children, yet they need its id as their parent, so
            // the id is fixed first. The first round gives children 1 to 15 and folder 16, the
            // next 17 to 31 and 32. The inner limit of kLayers - 1 keeps one place free for the
            // folder.
            const int folderId = id + 15;
            for (int k = 0; k < 15 && doc.GetLayerCount() < kLayers - 1; ++k) {
                int index = -1;
                CLayer* l = doc.GetLayers().AppendNewLayer(index);
                l->Create(kLayer32bpp, 1, 1, &doc);
                l->SetId(id++);
                l->SetParentId(folderId);
                l->SetClipping(k % 3 == 2);
            }
            int index = -1;
            CLayer* f = doc.GetLayers().AppendNewLayer(index);
            f->Create(kLayerFolder, 1, 1, &doc);
            f->SetId(folderId);
            f->SetBlendMode(folderId % 4 == 0 ? 0 : 1);
            id = folderId + 1;
        }
    }
};

void BM_PerCallPlan(benchmark::State& state)
{
    TStack stack;
    // Kept outside the loop so that later calls can reuse the vector's storage.
    std::vector<TCompositeLayerPlan> plans;
    for (auto _ : state) {
        PlanCompositeLayers(stack.doc, -1, plans);
        benchmark::DoNotOptimize(plans.data());
    }
    state.SetItemsProcessed(state.iterations() * kLayers);
}

void BM_PerLayerQueries(benchmark::State& state)
{
    TStack stack;
    CDocument& doc = stack.doc;
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            TRect rect;
            int base = -1;
            doc.FindGroupBase(i, rect, base, 0);
            bool visible = true;
            int opacity = 255;
            // Adding up the results keeps every query's answer in use until DoNotOptimize takes
            // the sum.
            sum += base + doc.FindGroupEnd(i) + doc.IsGroupBase(i) + doc.FindComposeFolder(i, visible, opacity, -1);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLayers);
}

void BM_PlainFlagLoop(benchmark::State& state)
{
    TStack stack;
    CDocument& doc = stack.doc;
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            sum += doc.GetLayer(i)->IsGroupMember() + doc.GetLayer(i)->GetParentId();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLayers);
}

}  // namespace

BENCHMARK(BM_PerCallPlan);
BENCHMARK(BM_PerLayerQueries);
BENCHMARK(BM_PlainFlagLoop);
