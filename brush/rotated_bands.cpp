/*
 * Resamples a rotated image into a destination, sharing the rows among threads when there are
 * enough of them. Both public functions forward to one template, which either samples at once or
 * builds one job per band and runs them together. The jobs only read the source, and each is given
 * its own range of destination rows.
 */
#include "brush/rotated_bands.h"

#include <algorithm>
#include <vector>

#include "brush/dab_steps.h"
#include "brush/parallel_jobs.h"
#include "canvas/base/perf_counters.h"

using namespace koru;

namespace {

template <class TImage>
void RotatedBandsSampleBands(TImage& dst, const TImage& src, double angle, double scale, int kind, const double* perAxisScale,
                 int x, int y, int w, int h, double srcCx, double srcCy, double shiftX, double shiftY)
{
    CPerfScope perf(kPerfTipResample);
    // A negative height means the rows above y: y 10 with h -4 becomes y 6 with h 4.
    if (h < 0) {
        y += h;
        h = -h;
    }
    const int bands = RotatedSampleBandCount(h);
    if (bands <= 1) {
        dst.SampleRotated(src, angle, scale, kind, perAxisScale, x, y, w, h, srcCx, srcCy, shiftX, shiftY);
        return;
    }
    // Rounded up so the bands cover all rows: 500 rows in 3 bands gives 167, 167 and 166.
    const int rows = (h + bands - 1) / bands;
    std::vector<TRotatedSampleBand<TImage>> jobs;
    jobs.reserve(size_t(bands));
    for (int i = 0; i < bands; ++i) {
        TRotatedSampleBand<TImage> b;
        // Jobs hold bare pointers, so both images and perAxisScale must stay alive until the run
        // ends.
        b.dst = &dst;
        b.src = &src;
        b.rowsPerBand = rows;
        b.bandIndex = i;
        b.angle = angle;
        b.scale = scale;
        b.kind = kind;
        b.perAxisScale = perAxisScale;
        b.x = x;
        b.y = y + i * rows;
        b.width = w;
        b.height = i + 1 < bands ? rows : h - i * rows;
        b.srcCx = srcCx;
        b.srcCy = srcCy;
        b.shiftX = shiftX;
        b.shiftY = shiftY;
        // Rounding up can use up the rows before the last band, which is then left out.
        if (b.height > 0)
            jobs.push_back(b);
    }
    RunParallelJobsEach(jobs);
}

}  // namespace

// Below 256 rows there is a single band; 1000 rows give 7 if that many threads are allowed.
int RotatedSampleBandCount(int h) { return std::min(std::max(1, h / 128), int(GetMaxThreadCount())); }

void SampleRotatedBands8(CImage8& dst, const CImage8& src, double angle, double scale, int kind,
                         const double* perAxisScale, int x, int y, int w, int h, double srcCx, double srcCy,
                         double shiftX, double shiftY)
{
    RotatedBandsSampleBands(dst, src, angle, scale, kind, perAxisScale, x, y, w, h, srcCx, srcCy, shiftX, shiftY);
}

void SampleRotatedBands32(CImage32& dst, const CImage32& src, double angle, double scale, int kind,
                          const double* perAxisScale, int x, int y, int w, int h, double srcCx, double srcCy,
                          double shiftX, double shiftY)
{
    RotatedBandsSampleBands(dst, src, angle, scale, kind, perAxisScale, x, y, w, h, srcCx, srcCy, shiftX, shiftY);
}
