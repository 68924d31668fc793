// The animation frames rendered on the pool at once, as the video export does: the same pixels as rendered
// one after another.

#include <gtest/gtest.h>

#include <vector>

#include "canvas_fixture.h"
#include "core/util/parallel_for.h"
#include "document/animation.h"
#include "render/band_composition.h"

namespace {

// TearDown runs even when an ASSERT leaves the test body early, so the override of 4 threads does
// not reach later tests.
struct AnimationFramesThreaded : CanvasFixture {
    void TearDown() override { SetThreadCountOverride(0); }
};

// Input and result of one frame. The document and the frame list are shared by pointer and must
// outlive the run; out and ok belong to a single task, so the workers write to separate objects.
struct TFrameRenderTask {
    CDocument* doc;
    const std::vector<int>* frames;
    int base;
    int index;
    koru::CImageTile32 out;
    bool ok = false;
};

void RenderFrameTask(void* param)
{
    // The runner wraps the queued pointer in a TParallelFuncParam. Success is stored in ok and
    // asserted after the run.
    auto* task = static_cast<TFrameRenderTask*>(static_cast<koru::TParallelFuncParam*>(param)->task);
    task->ok = CompositeLayerFrame(task->out, *task->doc, *task->frames, task->index, task->base);
}

TEST_F(AnimationFramesThreaded, FramesOnThePoolMatchTheSerialRun)
{
    // Bottom-up: a base layer, three plain frames and a folder frame of two layers.
    Build({{kLayer32bpp, 1}, {kLayer32bpp, 2}, {kLayer8bpp, 3}, {kLayer32bpp, 4}, {kLayerFolder, 5},
           {kLayer32bpp, 6, 5}, {kLayer32bpp, 7, 5}},
          0, 260, 190);
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        if (!doc.GetLayer(i)->IsFolder())
            FillPattern(*doc.GetLayer(i), i + 1);
    doc.GetAnimation()->SetBaseLayer(true);
    std::vector<int> frames;
    int base = 0;
    doc.GetAnimation()->GetFramesExceptBase(frames, base);
    ASSERT_GE(frames.size(), 4u);

    // The reference images are made before the thread override is set.
    std::vector<koru::CImageTile32> serial(frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_TRUE(CompositeLayerFrame(serial[i], doc, frames, int(i), base));

    SetThreadCountOverride(4);
    // Sized before the addresses are taken: growing the vector later would leave the pointers in
    // the list dangling.
    std::vector<TFrameRenderTask> tasks(frames.size());
    std::vector<void*> list;
    for (size_t i = 0; i < frames.size(); ++i) {
        tasks[i].doc = &doc;
        tasks[i].frames = &frames;
        tasks[i].base = base;
        tasks[i].index = int(i);
        list.push_back(&tasks[i]);
    }
    CParallelRunner runner(RenderFrameTask);
    runner.Run(list);
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(tasks[i].ok) << i;
        int differences = 0;
        for (int y = 0; y < 190; y += 3)
            for (int x = 0; x < 260; x += 3) {
                // Each third pixel both ways is compared, 87 x 64 samples per frame, and the
                // mismatches are summed so that a bad frame reports one number.
                uint32_t a = 0, b = 0;
                serial[i].GetPixel(&a, x, y);
                tasks[i].out.GetPixel(&b, x, y);
                differences += a != b;
            }
        EXPECT_EQ(differences, 0) << "frame " << i;
    }
}

}  // namespace
