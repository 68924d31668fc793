// Gradient map, channel operation and chromatic aberration, one task per tile.

#include "filters/colour_tasks.h"

#include "tools/base/gradient.h"
#include "tools/base/gradient_lut.h"

namespace {

using filters::TColourFormat;
using colour_filter::TTileClip;

// The body of one gradient task. ForEachCoveredPixel supplies the clip and the coverage, and this
// adds the per-pixel rule: look the old pixel up, then mix old and mapped value by m.
template <class P>
void TasksGradientTile(void* param)
{
    using C = TColourFormat<P>;
    const TGradientMapTask<P>& t = colour_filter::RecordOf<TGradientMapTask<P>>(param);
    colour_filter::ForEachCoveredPixel(
        t.tile->Data(), t.originX, t.originY, t.clip, t.mask, t.offsetX, t.offsetY, [&](P& pixel, uint32_t m) {
            const P old = pixel;
            // Fully transparent pixels stay as they are, whatever the coverage.
            if (C::Get(old, 3) == 0)
                return;
            const P v = GradientMapPixel<P>(old, t.table);
            if (m == 255) {
                pixel = v;
                return;
            }
            // Alpha is mixed by the same m as the colours, so an alpha that differs in the mapped
            // value also takes partial effect under partial coverage.
            pixel = C::Join(C::Mix(C::Get(old, 0), C::Get(v, 0), m), C::Mix(C::Get(old, 1), C::Get(v, 1), m),
                            C::Mix(C::Get(old, 2), C::Get(v, 2), m), C::Mix(C::Get(old, 3), C::Get(v, 3), m));
        });
}

// Builds the lookup table once and shares it between all tile tasks, which only read it.
template <class P>
void TasksGradientRun(const TFilterArea& area, typename TColourFormat<P>::Tiled& image, const CGradient* gradient,
                      uint32_t colourA, uint32_t colourB)
{
    if (!gradient)
        return;
    // The records carry just a pointer obtained from lut, so lut has to stay alive until the run
    // at the end of this function has returned.
    CGradientLut lut(sizeof(P) == 4 ? 255 : 0xFFFF);
    const P* table = nullptr;
    // The branch must be resolved at compile time: table is a pointer to P, and the entries of the
    // other depth would not convert to it.
    if constexpr (sizeof(P) == 4) {
        if (gradient->BuildLut(lut, colourA, colourB))
            table = lut.Entries32();
    } else {
        if (gradient->BuildLut64(lut, colourA, colourB))
            table = lut.Entries64();
    }
    // Checked before the records are collected, since collecting allocates tiles in the image; a
    // failed table build therefore leaves the image untouched.
    if (!table)
        return;
    auto records = colour_filter::CollectTileRecords(
        area, image, [&](typename TColourFormat<P>::Image* tile, int x, int y, TTileClip clip) {
            return TGradientMapTask<P>{tile, x, y, table, area.mask, area.offsetX, area.offsetY, clip};
        });
    if constexpr (sizeof(P) == 4)
        RunGradientMapTasks32(records, area.callback);
    else
        RunGradientMapTasks64(records, area.callback);
}

// Each pixel of the clip goes through ChannelOpPixel, whatever its alpha. The record holds no
// coverage, so the result replaces the pixel outright.
template <class P>
void TasksChannelTile(void* param)
{
    const TChannelOpTask<P>& t = colour_filter::RecordOf<TChannelOpTask<P>>(param);
    // Locals, so that the pixel writes cannot be taken to change them.
    const int a = t.alphaSource, r = t.redSource, g = t.greenSource, b = t.blueSource;
    const TTileClip clip = t.clip;
    P* pixels = t.tile->Data();
    for (int y = clip.y0; y < clip.y1; ++y) {
        P* row = pixels + y * colour_filter::kSide;
        // The new pixel is computed in full from the old one before it is stored, so exchanging
        // two channels needs no temporary.
        for (int x = clip.x0; x < clip.x1; ++x)
            row[x] = ChannelOpPixel<P>(row[x], a, r, g, b);
    }
}

// The tile origin handed over by the collecting step is dropped, because the operation depends on
// the pixel's value alone and not on its position.
template <class P>
void TasksChannelRun(const TFilterArea& area, typename TColourFormat<P>::Tiled& image, int alphaSource, int redSource,
                     int greenSource, int blueSource)
{
    auto records = colour_filter::CollectTileRecords(
        area, image, [&](typename TColourFormat<P>::Image* tile, int, int, TTileClip clip) {
            return TChannelOpTask<P>{tile, alphaSource, redSource, greenSource, blueSource, clip};
        });
    if constexpr (sizeof(P) == 4)
        RunChannelOpTasks32(records, area.callback);
    else
        RunChannelOpTasks64(records, area.callback);
}

// Rebuilds each pixel from three rows of the source image: its own row for green and alpha, and
// two displaced rows for red and blue. The tile is only written, never read, so tasks do not
// depend on each other's results as long as the source is a different image.
template <class P>
void TasksChromaticTile(void* param)
{
    using C = TColourFormat<P>;
    constexpr int kSide = colour_filter::kSide;
    const TChromaticTask<P>& t = colour_filter::RecordOf<TChromaticTask<P>>(param);
    uint8_t scratch[colour_filter::kTilePixels];
    // A null plane with value 255 makes At return full coverage everywhere, so the loop below
    // needs no separate path for a missing mask.
    colour_filter::TTileCoverage cov{nullptr, 255};
    if (t.mask) {
        cov = colour_filter::TileCoverage(*t.mask, int64_t(t.originX) + t.offsetX, int64_t(t.originY) + t.offsetY,
                                          false, scratch);
        if (cov.IsZero())
            return;
    }
    // Whole tile rows are read even when the clip is narrower, so the three buffers are indexed by
    // the tile's own x.
    P here[kSide], reds[kSide], blues[kSide];
    P* pixels = t.tile->Data();
    const TTileClip clip = t.clip;
    for (int y = clip.y0; y < clip.y1; ++y) {
        const int64_t py = int64_t(t.originY) + y;
        colour_filter::ReadRowClipped(*t.source, t.originX, py, here, kSide);
        // With shiftX = 3 and shiftY = 0, the pixel at x = 10 takes red from x = 13 and blue from
        // x = 7. The reads may cross into other tiles, and positions outside the image give 0, so
        // red or blue fades out along the image's edges.
        colour_filter::ReadRowClipped(*t.source, int64_t(t.originX) + t.shiftX, py + t.shiftY, reds, kSide);
        colour_filter::ReadRowClipped(*t.source, int64_t(t.originX) - t.shiftX, py + t.shiftY, blues, kSide);
        P* row = pixels + y * kSide;
        for (int x = clip.x0; x < clip.x1; ++x) {
            const P p = here[x];
            const uint32_t m = cov.At(x, y);
            // A skipped pixel keeps what the tile holds. The alpha tested is that of the source,
            // not of the tile.
            if (C::Get(p, 3) == 0 || m == 0)
                continue;
            uint32_t red = C::Get(reds[x], 2), blue = C::Get(blues[x], 0);
            // The mix starts from the source's own red and blue. Taking red 100 with a displaced
            // red of 200, a coverage near half gives about 150.
            if (t.mask) {
                red = C::Mix(C::Get(p, 2), red, m);
                blue = C::Mix(C::Get(p, 0), blue, m);
            }
            // Channel 0 is blue and channel 2 is red, the order in which Join takes them.
            row[x] = C::Join(blue, C::Get(p, 1), red, C::Get(p, 3));
        }
    }
}

// Prepares the source and then queues the tiles. A tile is chosen by the content of image, not of
// source, so one that is empty in image is skipped even where the source has colour.
template <class P>
void TasksChromaticRun(const TFilterArea& area, typename TColourFormat<P>::Tiled& image,
                       const typename TColourFormat<P>::Tiled* source, int shiftX, int shiftY)
{
    if (!source)
        return;
    typename TColourFormat<P>::Tiled copy;
    // Filtering in place would let a task read neighbours that another task has already shifted,
    // so the tasks read from a copy. It is declared outside this block because source points to it
    // until the run is over.
    if (source == &image) {
        // Without the copy nothing is filtered and the image stays unchanged.
        if (!copy.CopyFrom(image))
            return;
        source = &copy;
    }
    auto records = colour_filter::CollectTileRecords(
        area, image, [&](typename TColourFormat<P>::Image* tile, int x, int y, TTileClip clip) {
            return TChromaticTask<P>{tile, source, x, y, shiftX, shiftY, area.mask, area.offsetX, area.offsetY, clip};
        });
    if constexpr (sizeof(P) == 4)
        RunChromaticTasks32(records, area.callback);
    else
        RunChromaticTasks64(records, area.callback);
}

}  // namespace

void GradientMap32(const TFilterArea& area, koru::CImageTile32& image, const CGradient* gradient, uint32_t colourA,
                   uint32_t colourB)
{
    TasksGradientRun<uint32_t>(area, image, gradient, colourA, colourB);
}

// The two colours are 32-bit values here too; only the table built from them has 64-bit entries.
void GradientMap64(const TFilterArea& area, koru::CImageTile64& image, const CGradient* gradient, uint32_t colourA,
                   uint32_t colourB)
{
    TasksGradientRun<uint64_t>(area, image, gradient, colourA, colourB);
}

// Runs records that are already prepared. The tasks receive pointers to the vector's elements, so
// it must not be resized or destroyed during the run, and each record's tile and table must live
// as long.
void RunGradientMapTasks32(std::vector<TGradientMapTask32>& tasks, TProgressFunc progress)
{
    colour_filter::RunTileRecords(tasks, GradientMapTile32, progress);
}

void RunGradientMapTasks64(std::vector<TGradientMapTask64>& tasks, TProgressFunc progress)
{
    colour_filter::RunTileRecords(tasks, GradientMapTile64, progress);
}

// Plain functions around the template bodies, with the void* signature the parallel runner calls.
// The record behind param must be of the matching depth, as the cast is not checked.
void GradientMapTile32(void* param) { TasksGradientTile<uint32_t>(param); }
void GradientMapTile64(void* param) { TasksGradientTile<uint64_t>(param); }

void ChannelOp32(const TFilterArea& area, koru::CImageTile32& image, int alphaSource, int redSource, int greenSource,
                 int blueSource)
{
    TasksChannelRun<uint32_t>(area, image, alphaSource, redSource, greenSource, blueSource);
}

void ChannelOp64(const TFilterArea& area, koru::CImageTile64& image, int alphaSource, int redSource, int greenSource,
                 int blueSource)
{
    TasksChannelRun<uint64_t>(area, image, alphaSource, redSource, greenSource, blueSource);
}

// Two records must not name the same tile with overlapping clips, since the bodies write pixels
// without locking.
void RunChannelOpTasks32(std::vector<TChannelOpTask32>& tasks, TProgressFunc progress)
{
    colour_filter::RunTileRecords(tasks, ChannelOpTile32, progress);
}

void RunChannelOpTasks64(std::vector<TChannelOpTask64>& tasks, TProgressFunc progress)
{
    colour_filter::RunTileRecords(tasks, ChannelOpTile64, progress);
}

void ChannelOpTile32(void* param) { TasksChannelTile<uint32_t>(param); }
void ChannelOpTile64(void* param) { TasksChannelTile<uint64_t>(param); }

// source may be the image itself, in which case a copy is taken first; a null source does nothing.
void ChromaticAberration32(const TFilterArea& area, koru::CImageTile32& image, const koru::CImageTile32* source,
                           int shiftX, int shiftY)
{
    TasksChromaticRun<uint32_t>(area, image, source, shiftX, shiftY);
}

void ChromaticAberration64(const TFilterArea& area, koru::CImageTile64& image, const koru::CImageTile64* source,
                           int shiftX, int shiftY)
{
    TasksChromaticRun<uint64_t>(area, image, source, shiftX, shiftY);
}

// Every record needs a non-null source that no task writes to. The copy for in-place use is made
// in TasksChromaticRun, so records passed here directly do not get one.
void RunChromaticTasks32(std::vector<TChromaticTask32>& tasks, TProgressFunc progress)
{
    colour_filter::RunTileRecords(tasks, ChromaticTile32, progress);
}

void RunChromaticTasks64(std::vector<TChromaticTask64>& tasks, TProgressFunc progress)
{
    colour_filter::RunTileRecords(tasks, ChromaticTile64, progress);
}

void ChromaticTile32(void* param) { TasksChromaticTile<uint32_t>(param); }
void ChromaticTile64(void* param) { TasksChromaticTile<uint64_t>(param); }
