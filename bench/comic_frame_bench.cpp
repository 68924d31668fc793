// The comic frame image: a full redraw of 60 panel frames on a 4,961 x 7,016 page against clearing the frame
// image, copying its drawn tiles back and rebuilding its pyramid; the drag preview of a large bitmap against a
// plain blit of its pyramid level onto the same frame level.

#include <benchmark/benchmark.h>

#include "bench/bench_targets.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "objects/base/comic_frame_list.h"
#include "render/compositor.h"

namespace {

// Times two operations of a comic frame list, each beside a reference that does the bare pixel
// work on an identical scene. A scene struct builds the page in its constructor, before the timing
// loop starts, so set-up stays out of the figures. The entry point then hands both pairs to the
// target runner, which finds the results by benchmark name.
constexpr int kPageW = 4961;
constexpr int kPageH = 7016;

struct TFrameScene {
    CComicFrameList frames;
    koru::CImageTile32 drawn;

    TFrameScene()
    {
        InstallCompositor();
        frames.Resize(kPageW, kPageH);
        // The grid leaves a 100-pixel page margin, and each panel is inset 20 pixels within its
        // cell. A cell is 793.5 x 681.6, so the first panel spans x 120 to 873.5 and y 120 to
        // 761.6, with 40 pixels between neighbours.
        const double cw = (kPageW - 200) / 6.0, ch = (kPageH - 200) / 10.0;
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 6; ++c) {
                TComicFrameDesc d;
                d.SetRect(100 + c * cw + 20, 100 + r * ch + 20, 100 + (c + 1) * cw - 20, 100 + (r + 1) * ch - 20, 8);
                frames.AddFrame(d, true, false);
            }
        frames.Redraw();
        // Taken after the redraw, so the copy benchmark restores exactly the tiles a redraw
        // produces.
        drawn.CopyFrom(frames.GetImage());
    }
};

void BM_FrameRedraw(benchmark::State& state)
{
    TFrameScene scene;
    for (auto _ : state)
        scene.frames.Redraw();
}

void BM_ClearCopyAndRebuild(benchmark::State& state)
{
    TFrameScene scene;
    for (auto _ : state) {
        scene.frames.GetImage().Clear();
        scene.frames.GetImage().CopyFrom(scene.drawn);
        // The pyramid derives from the image, so it is rebuilt only after the copy.
        scene.frames.GetPyramid().Rebuild();
    }
}

struct TPreviewScene {
    CComicFrameList frames;

    TPreviewScene()
    {
        InstallCompositor();
        frames.Resize(kPageW, kPageH);
        koru::CImageTile32 picture;
        picture.Resize(3000, 3000);
        // The colour term peaks at 2999 * 16 = 47984, so it never reaches the alpha byte and every
        // pixel stays opaque.
        for (int y = 0; y < 3000; ++y)
            for (int x = 0; x < 3000; ++x)
                picture.SetPixel(x, y, 0xFF000000u | uint32_t(x * 5 + y * 11));
        TComicFrameDesc d;
        d.SetPlacement(2400, 3500, 1, 1, 0);
        frames.AddBitmap(picture, d, true);
    }
};

// Zoom 0.4: level 1 at half scale.
void BM_DragPreview(benchmark::State& state)
{
    TPreviewScene scene;
    for (auto _ : state)
        scene.frames.RedrawPreview(0.4);
}

void BM_LevelBlit(benchmark::State& state)
{
    TPreviewScene scene;
    koru::CImageTile32& level = *scene.frames.GetPyramid().GetLevel(1);
    const koru::CImageTile32& src = *scene.frames.GetAt(0)->pyramid.GetLevel(1);
    for (auto _ : state) {
        // Clearing is part of the timed work; without it each pass would blend over the previous
        // one.
        level.Clear();
        TBlendContext32 ctx;
        // The bitmap's centre (2400, 3500) halves to (1200, 1750) on level 1. A 1500-pixel source
        // therefore starts at (450, 1000).
        ctx.Init(kOpNormal);
        koru::BltRectTile32ToTile32(&ctx, level, 1200 - src.Width() / 2, 1750 - src.Height() / 2, src, 0, 0,
                                    src.Width(), src.Height(), nullptr);
    }
}

}  // namespace

BENCHMARK(BM_FrameRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClearCopyAndRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DragPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelBlit)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // The names must match the registered ones, including the /real_time suffix that UseRealTime
    // adds.
    return bench::RunWithTargets(
        argc, argv,
        {{"frame_redraw_vs_clear_copy_rebuild", "<=", 2, "BM_FrameRedraw/real_time", "BM_ClearCopyAndRebuild/real_time"},
         {"drag_preview_vs_level_blit", "<=", 3, "BM_DragPreview/real_time", "BM_LevelBlit/real_time"}});
}
