#include "tools/gradient_render.h"

#include "core/util/parallel_for.h"

#include <algorithm>
#include <vector>

namespace {

// What one tile task of a table fill reads and the tile it writes.
template <class TImage>
struct TGradientLutJob {
    int x = 0, y = 0;  // the tile's origin in the target
    int width = 0, height = 0;  // the target's size
    TImage* tile = nullptr;
    const koru::CImageTile8* selection = nullptr;
    int ox = 0, oy = 0;
    const TGradientShape* shape = nullptr;
    const TGradientAxis* geometry = nullptr;
    const typename TImage::Pixel* table = nullptr;
};

const uint32_t* LutJobTable(const CGradientLut& lut, const koru::CImage32*) { return lut.Entries32(); }
const uint64_t* LutJobTable(const CGradientLut& lut, const koru::CImage64*) { return lut.Entries64(); }

uint32_t LutJobSample(const TGradientShape& s, const TGradientAxis& g, const uint32_t* t, int x, int y)
{
    return s.SampleAA32(g, t, x, y);
}
uint64_t LutJobSample(const TGradientShape& s, const TGradientAxis& g, const uint64_t* t, int x, int y)
{
    return s.SampleAA64(g, t, x, y);
}

constexpr int LutJobFullOpacity(const koru::CImage32*) { return 255; }
constexpr int LutJobFullOpacity(const koru::CImage64*) { return 65535; }

bool LutJobSelected(const koru::CImageTile8* selection, int x, int y)
{
    if (!selection)
        return true;
    if (unsigned(x) >= unsigned(selection->Width()) || unsigned(y) >= unsigned(selection->Height()))
        return false;
    uint8_t s = 0;
    selection->GetPixel(&s, x, y);
    return s != 0;
}

template <class TImage>
void GradientLutTask(void* param)
{
    const auto* job = static_cast<const TGradientLutJob<TImage>*>(static_cast<koru::TParallelFuncParam*>(param)->task);
    const TGradientShape& shape = *job->shape;
    const TGradientAxis& g = *job->geometry;
    const int opacity = LutJobFullOpacity(static_cast<const TImage*>(nullptr));
    const int rows = std::min(128, job->height - job->y), cols = std::min(128, job->width - job->x);
    for (int py = 0; py < rows; ++py) {
        const int y = job->y + py;
        for (int px = 0; px < cols; ++px) {
            const int x = job->x + px;
            if (!LutJobSelected(job->selection, x + job->ox, y + job->oy))
                continue;
            const auto colour = shape.aa ? LutJobSample(shape, g, job->table, x, y) : job->table[shape.Evaluate(g, x, y)];
            if (shape.protectAlpha)
                job->tile->BlendPixelAlphaLocked(px, py, colour, opacity);
            else
                job->tile->BlendPixel(px, py, colour, opacity);
        }
    }
}

template <class TImage>
bool GradientFillLutOf(koru::CImageTile<TImage, 128>& target, const koru::CImageTile8* selection, const TRect& area,
                       int ox, int oy, const TGradientShape& shape, const CGradientLut& lut, TProgressFunc progress)
{
    TGradientAxis geometry;
    if (!shape.PrepareGeometry(geometry))
        return false;
    // Tasks only read the table: without a complete one of this width they draw nothing.
    const auto* table = LutJobTable(lut, static_cast<const TImage*>(nullptr));
    if (!table)
        return false;
    TRect cells = area;
    cells.ToCells(128);
    std::vector<TGradientLutJob<TImage>> jobs;
    for (int row = cells.y; row < cells.Bottom(); ++row) {
        for (int col = cells.x; col < cells.Right(); ++col) {
            TImage* tile = target.TileAllocChecked(col, row);
            if (!tile)
                continue;
            TGradientLutJob<TImage> job;
            job.x = col * 128;
            job.y = row * 128;
            job.width = target.Width();
            job.height = target.Height();
            job.tile = tile;
            job.selection = selection;
            job.ox = ox;
            job.oy = oy;
            job.shape = &shape;
            job.geometry = &geometry;
            job.table = table;
            jobs.push_back(job);
        }
    }
    std::vector<void*> list;
    list.reserve(jobs.size());
    for (TGradientLutJob<TImage>& job : jobs)
        list.push_back(&job);
    CParallelRunner runner(GradientLutTask<TImage>, progress);
    runner.Run(list);
    return list.empty() || runner.state == 2;
}

}  // namespace

bool GradientFillLut32(koru::CImageTile32& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                       int oy, const TGradientShape& shape, const CGradientLut& table, TProgressFunc progress)
{
    return GradientFillLutOf(target, selection, area, ox, oy, shape, table, progress);
}

bool GradientFillLut64(koru::CImageTile64& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                       int oy, const TGradientShape& shape, const CGradientLut& table, TProgressFunc progress)
{
    return GradientFillLutOf(target, selection, area, ox, oy, shape, table, progress);
}
