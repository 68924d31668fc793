#pragma once
// Antialiased one-pixel lines blended into 32-bit images: each step along the major axis covers the two
// pixels across it by their distance from the line, clipped to the image.

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/image/point.h"

// Cuts the segment to the part inside [xMin, xMax] x [yMin, yMax]; false when none of it is.
bool ClipSegmentToBox(double& x0, double& y0, double& x1, double& y1, double xMin, double yMin, double xMax,
                      double yMax);
// The segment from (x0, y0) to (x1, y1) (pixel centres at whole coordinates), blended with
// CImage32::BlendPixel at opacity x coverage. False when a coordinate is not finite or nothing of the
// segment lies on the image.
bool DrawLineAA32(koru::CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour,
                  uint8_t opacity);
// Every segment between consecutive points; nothing for fewer than two.
void DrawPolylineAA32(koru::CImage32& image, const std::vector<TPointD>& points, uint32_t colour, uint8_t opacity);
