#pragma once
// The stroke benchmark: a fixed circular stroke of 1,000 pointer events drawn off screen on a private
// application core and canvas controller, timed, with the stroke and view reports and a copy of the layer.

#include <QStringList>

#include <cstdint>

#include "core/tile/tiled_image.h"

class CBrushInfo;

// Set-ups 0 pen, 1 unified, 2 unified onto colour, 3 unified with a soft edge; any other keeps the default
// brush with an empty title. The brush radius is 50 on a 5,000 x 5,000 canvas seen in a 2,000 x 2,000
// viewport. lines receive the title with the time, the stroke report and the view report. Milliseconds.
int64_t BenchmarkStroke(int setup, koru::CImageTile32& image, QStringList& lines);
// The four built-in stroke benchmarks by kind 0..3, as BenchmarkStroke.
inline int64_t RunBuiltinStrokeBenchmark(int kind, koru::CImageTile32& image, QStringList& lines)
{
    return BenchmarkStroke(kind, image, lines);
}
// The stroke with the brush on a canvas of width x height in a viewport of viewWidth x viewHeight: only
// the 1,000 pointer calls are timed. image becomes a copy of the painted layer. The shared core and the
// profiling counters' switch are left as they were.
int64_t RunStrokeBenchmark(int width, int height, int viewWidth, int viewHeight, const CBrushInfo& brush,
                           koru::CImageTile32& image, QStringList& strokeReport, QStringList& viewReport);
