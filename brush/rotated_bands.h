#pragma once
// The rotated tip resample split into bands of destination rows on the parallel-for: h / 128 bands (at
// least 1, at most GetMaxThreadCount), each of ceil(h / bands) rows but the last; one band runs directly.

#include <cstdint>

#include "core/image/image.h"

// One band of a rotated resample.
template <class TImage>
struct TRotatedSampleBand {
    TImage* dst = nullptr;
    const TImage* src = nullptr;
    int32_t rowsPerBand = 0;
    int32_t bandIndex = 0;
    double angle = 0.0;
    double scale = 1.0;
    int32_t kind = 0;
    const double* perAxisScale = nullptr;  // (kx, ky) or null
    int32_t x = 0;
    int32_t y = 0;       // the band's first row
    int32_t width = 0;
    int32_t height = 0;  // the band's rows
    double srcCx = 0.0;
    double srcCy = 0.0;
    double shiftX = 0.0;
    double shiftY = 0.0;

    void Run() const
    {
        dst->SampleRotated(*src, angle, scale, kind, perAxisScale, x, y, width, height, srcCx, srcCy, shiftX, shiftY);
    }
};

// The band count of a resample of h rows.
int RotatedSampleBandCount(int h);

void SampleRotatedBands8(koru::CImage8& dst, const koru::CImage8& src, double angle, double scale, int kind,
                         const double* perAxisScale, int x, int y, int w, int h, double srcCx, double srcCy,
                         double shiftX, double shiftY);
void SampleRotatedBands32(koru::CImage32& dst, const koru::CImage32& src, double angle, double scale, int kind,
                          const double* perAxisScale, int x, int y, int w, int h, double srcCx, double srcCy,
                          double shiftX, double shiftY);
