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

// ---- Graphs ----
// Column x of a graph of width w shows bin trunc(x / w x 256). Bars are scaled to the largest bin m (of
// the three tables for the colour graph): a bar of count c is trunc(c / m x height x scale) pixels high.
// Columns of bins below low or above high are veiled by a line of 0xFFA0A0A0 at opacity 64 over their
// whole height. An all-zero table draws no bars.
//
// The red, green and blue bars over each other on 0xFF404040, each pixel of a bar adding its colour
// (0xFFFF0000, 0xFF00FF00, 0xFF0000FF) at opacity 162, so that overlapping bars add up.
void DrawHistogramRgb(const THistogram& red, const THistogram& green, const THistogram& blue, koru::CImage32& graph,
                      double scale, int low, int high);
// One table's bars in the bar colour on the background; a bar reaches from the bottom row up, an empty
// bin marking the bottom row and the tallest the top row.
void DrawHistogram(const THistogram& table, koru::CImage32& graph, double scale, uint32_t barColour,
                   uint32_t background, int low, int high);
inline void DrawHistogramRGB(const THistogram& red, const THistogram& green, const THistogram& blue,
                             koru::CImage32& graph, double scale, int low, int high)
{
    DrawHistogramRgb(red, green, blue, graph, scale, low, high);
}
inline void DrawHistogramGray(const THistogram& table, koru::CImage32& graph, double scale, uint32_t barColour,
                              uint32_t background, int low, int high)
{
    DrawHistogram(table, graph, scale, barColour, background, low, high);
}
