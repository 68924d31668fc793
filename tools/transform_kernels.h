#pragma once
// The per-format free-transform kernels: the source image placed as one quad by centre, angle, scales and
// flip, and drawn into the destination by a scanline inverse mapping.
//
// The rows are scan-converted by the warp renderers' loop (render/warp_scan.h), so a committed transform
// and its preview map every pixel alike. Writes compose over the destination: colour images blend the
// sample at the opacity, 16-bit images lerp toward it, 8-bit images raise toward 255 by the sample and
// 1-bit images set the bits that are set in the sample.
//
// Threads: the rows are drawn in tile-row bands on the parallel-for (serially when multithreading is
// off); each band writes only its own tiles through its worker's row buffer, so the destination's row
// buffers must not be in use by anyone else during the call. Every call returns after all its bands ran.

#include <cstdint>

#include "core/raster/quad.h"
#include "core/tile/pixel_writer.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"

// The paint record of a warp: filter and opacity are read; colour and wrap are carried.
using koru::TWarpParams;

// The four corners of the source rectangle (0, 0, w, h) placed by the free transform: corner (X, Y) of the
// centred rectangle goes to (cx + sx X cos a - sy Y sin a, cy + sy Y cos a + sx X sin a); the source corners
// ride along as (u, v), the two u swapped when flipped.
TQuad MakeFreeQuad(double cx, double cy, double angle, double scaleX, double scaleY, bool flip, int w, int h);

// The quad drawn from src into dst; false when it has fewer than 3 vertices.
bool WarpQuadTiled1(const TWarpParams& params, koru::CImageTile1& dst, const koru::CImageTile1& src,
                    const TQuad& quad, TProgressFunc progress = nullptr);
bool WarpQuadTiled8(const TWarpParams& params, koru::CImageTile8& dst, const koru::CImageTile8& src,
                    const TQuad& quad, TProgressFunc progress = nullptr);
bool WarpQuadTiled16(const TWarpParams& params, koru::CImageTile16& dst, const koru::CImageTile16& src,
                     const TQuad& quad, TProgressFunc progress = nullptr);
bool WarpQuadTiled32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile32& src,
                     const TQuad& quad, TProgressFunc progress = nullptr);
bool WarpQuadTiled64(const TWarpParams& params, koru::CImageTile64& dst, const koru::CImageTile64& src,
                     const TQuad& quad, TProgressFunc progress = nullptr);

// The whole of src drawn into dst by the free transform of MakeFreeQuad.
void TransformFree1(const TWarpParams& params, koru::CImageTile1& dst, const koru::CImageTile1& src, double cx,
                    double cy, double angle, double scaleX, double scaleY, bool flip, TProgressFunc progress);
void TransformFree8(const TWarpParams& params, koru::CImageTile8& dst, const koru::CImageTile8& src, double cx,
                    double cy, double angle, double scaleX, double scaleY, bool flip, TProgressFunc progress);
void TransformFree16(const TWarpParams& params, koru::CImageTile16& dst, const koru::CImageTile16& src, double cx,
                     double cy, double angle, double scaleX, double scaleY, bool flip, TProgressFunc progress);
void TransformFree32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile32& src, double cx,
                     double cy, double angle, double scaleX, double scaleY, bool flip, TProgressFunc progress);
void TransformFree64(const TWarpParams& params, koru::CImageTile64& dst, const koru::CImageTile64& src, double cx,
                     double cy, double angle, double scaleX, double scaleY, bool flip, TProgressFunc progress);

// The member of the family for the image's format, for code written once over the formats (instantiated
// for the five tiled formats).
template <class TTiled>
void TransformFree(const TWarpParams& params, TTiled& dst, const TTiled& src, double cx, double cy, double angle,
                   double scaleX, double scaleY, bool flip, TProgressFunc progress);
