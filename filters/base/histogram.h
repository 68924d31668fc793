#pragma once
// Histogram counters: tables of 256 unsigned 64-bit bins indexed by an 8-bit tone value (the high byte of
// a 16-bit channel). Every function adds to the tables it is given and clears nothing; a table shorter
// than 256 bins is first grown with zero bins.
//
// Colour pixels count only when their alpha is not 0; 8-bit pixels always count. The per-channel forms
// add one to the red, green and blue tables; the combined forms add the red, green and blue values of a
// pixel to one table (three counts). The tiled forms count exactly the width x height pixels of the
// image, an unallocated tile as its uniform value; the plain forms count the width x height pixels of the
// image from (0, 0).

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/tile/tiled_image.h"

using THistogram = std::vector<uint64_t>;

// The four tables of the levels dialog: all (red, green and blue together, or the grey values of an 8-bit
// layer), red, green, blue; 256 zero bins each.
struct THistogramSet {
    THistogramSet() : all(256), red(256), green(256), blue(256) {}
    void Clear();

    THistogram all;
    THistogram red;
    THistogram green;
    THistogram blue;
};

void AccumulateHistogramRgbTile32(const koru::CImageTile32& image, THistogram& red, THistogram& green,
                                  THistogram& blue);
void AccumulateHistogramRgbTile64(const koru::CImageTile64& image, THistogram& red, THistogram& green,
                                  THistogram& blue);
void AccumulateHistogramTile32(const koru::CImageTile32& image, THistogram& table);
void AccumulateHistogramTile64(const koru::CImageTile64& image, THistogram& table);
void AccumulateHistogramTile8(const koru::CImageTile8& image, THistogram& table);

void AccumulateHistogramRgbImage32(const koru::CImage32& image, THistogram& red, THistogram& green,
                                   THistogram& blue);
void AccumulateHistogramRgbImage64(const koru::CImage64& image, THistogram& red, THistogram& green,
                                   THistogram& blue);
void AccumulateHistogramImage32(const koru::CImage32& image, THistogram& table);
void AccumulateHistogramImage64(const koru::CImage64& image, THistogram& table);
void AccumulateHistogramImage8(const koru::CImage8& image, THistogram& table);
