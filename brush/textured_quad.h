#pragma once
// The textured-quad rasteriser: a convex polygon of three or four vertices, each with a canvas position
// (x, y) and a texture position (u, v), scan-converted row by row; every covered pixel samples the texture
// at its interpolated (u, v) and hands the sample to the form's pixel writer, weighted by an optional
// 8-bit mask in canvas coordinates (a mask value of 0 writes nothing).
//
// Rows are the pixel rows whose centre line y + 0.5 crosses the polygon in two distinct points; along a
// span the texture position advances in 64-bit 16.16 steps, so no quad, however large or thin, overflows.
// A vertex that is not finite draws nothing. Each form returns false for fewer than three vertices and
// true otherwise, also when nothing was drawn. One thread: the stroke's own.

#include <cstdint>

#include "core/image/image.h"
#include "core/raster/quad.h"
#include "core/raster/quad_writer.h"
#include "core/tile/tiled_image.h"

// 8-bit texture onto a 16-bit buffer (WritePixelLerp16).
bool DrawTexturedQuad8To16(const TQuadPixelWriter& writer, koru::CImageTile16& dst, const koru::CImage8& src,
                           const koru::CImageTile8* mask, const TQuad& quad);
// 8-bit texture onto an 8-bit buffer (WritePixelCoverage8).
bool DrawTexturedQuad8To8(const TQuadPixelWriter& writer, koru::CImageTile8& dst, const koru::CImage8& src,
                          const koru::CImageTile8* mask, const TQuad& quad);
// 32-bit texture onto a 32-bit buffer (WritePixelBlend32).
bool DrawTexturedQuad32To32(const TQuadPixelWriter& writer, koru::CImageTile32& dst, const koru::CImage32& src,
                            const koru::CImageTile8* mask, const TQuad& quad);
// 32-bit texture onto a 64-bit buffer (WritePixelBlend64).
bool DrawTexturedQuad32To64(const TQuadPixelWriter& writer, koru::CImageTile64& dst, const koru::CImage32& src,
                            const koru::CImageTile8* mask, const TQuad& quad);

// Bilinear sample of an 8-bit image at 16.16 (fx, fy) with every neighbour wrapped around the image:
// weights as CImage8::SampleBilinear, sum rounded as ((t >> 8) + t) >> 8 with t = sum + 1. 0 for an image
// without pixels.
void SampleBilinearWrap8(const koru::CImage8& image, int fx, int fy, uint8_t* out);
