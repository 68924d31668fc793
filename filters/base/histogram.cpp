// Histogram counters over plain and tiled images.

#include "filters/base/histogram.h"

using namespace koru;

void THistogramSet::Clear()
{
    for (THistogram* t : {&all, &red, &green, &blue})
        t->assign(256, 0);
}

void AccumulateHistogramRgbTile32(const CImageTile32&, THistogram&, THistogram&, THistogram&) {}
void AccumulateHistogramRgbTile64(const CImageTile64&, THistogram&, THistogram&, THistogram&) {}
void AccumulateHistogramTile32(const CImageTile32&, THistogram&) {}
void AccumulateHistogramTile64(const CImageTile64&, THistogram&) {}
void AccumulateHistogramTile8(const CImageTile8&, THistogram&) {}
void AccumulateHistogramRgbImage32(const CImage32&, THistogram&, THistogram&, THistogram&) {}
void AccumulateHistogramRgbImage64(const CImage64&, THistogram&, THistogram&, THistogram&) {}
void AccumulateHistogramImage32(const CImage32&, THistogram&) {}
void AccumulateHistogramImage64(const CImage64&, THistogram&) {}
void AccumulateHistogramImage8(const CImage8&, THistogram&) {}
