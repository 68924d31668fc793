#pragma once
// The warp renderers: a tiled source mapped through one quad into a destination, each a member of one
// scanline template (render/warp_scan.h) over the source and destination formats with the write step of
// the pair, and the drivers that render every quad of a subdivision.
//
// Renderers take the paint record (colour for alpha, bit and mask sources; mode; wrap; opacity), the
// destination, the source, an optional 8-bit clip mask in destination coordinates and the quad; false for
// a quad of fewer than three vertices. Write steps:
//   32 -> 32  the sample blended at coverage x opacity
//   64 -> 32  each channel narrowed to its high byte, blended
//    8 -> 32  the colour's RGB with alpha = sample, blended
//    1 -> 32  only at coverage >= 128: the colour's RGB with alpha 255 for a set bit, 0 for a clear one
//   16 -> 32  the colour's RGB with alpha = high byte of the sample, blended
//   16 -> 16  (plain image) a 16-bit lerp at coverage x opacity, 255 x 255 taken as 0xffff
// They are pure functions of their arguments and the images they read and run on the calling thread
// through the destination's first row buffer (but see WarpQuad32To32InSlot); callers on parallel tasks give
// each task its own destination.

#include <cstdint>

#include "core/image/image.h"
#include "core/raster/quad.h"
#include "core/tile/pixel_writer.h"
#include "core/tile/tiled_image.h"
#include "render/warp_geometry.h"

using koru::TWarpParams;

bool WarpQuad32To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile32& src,
                    const koru::CImageTile8* clip, const TQuad& quad);
// WarpQuad32To32 for a caller in job slot jobSlot, through that slot's row buffer; at -1 (a caller on no
// parallel task) the rows of a large quad are drawn in bands of whole tile rows over the parallel runner.
bool WarpQuad32To32InSlot(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile32& src,
                          const koru::CImageTile8* clip, const TQuad& quad, int jobSlot);
bool WarpQuad64To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile64& src,
                    const koru::CImageTile8* clip, const TQuad& quad);
bool WarpQuad8To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile8& src,
                   const koru::CImageTile8* clip, const TQuad& quad);
bool WarpQuad1To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile1& src,
                   const koru::CImageTile8* clip, const TQuad& quad);
bool WarpQuad16To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile16& src,
                    const koru::CImageTile8* clip, const TQuad& quad);
bool WarpQuad16To16(const TWarpParams& params, koru::CImage16& dst, const koru::CImageTile16& src,
                    const koru::CImageTile8* clip, const TQuad& quad);
inline bool WarpQuad16(const TWarpParams& params, koru::CImage16& dst, const koru::CImageTile16& src,
                       const koru::CImageTile8* clip, const TQuad& quad)
{
    return WarpQuad16To16(params, dst, src, clip, quad);
}

// Grid drivers: the n x n bilinear grid of the quad, every cell rendered.
void WarpGrid32To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile32& src,
                    const TQuad& quad, int n);
void WarpGrid8To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile8& src,
                   const TQuad& quad, int n);
void WarpGrid1To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile1& src,
                   const TQuad& quad, int n);
void WarpGrid16To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile16& src,
                    const TQuad& quad, int n);

// Perspective drivers: the 2^depth x 2^depth perspective subdivision rendered; false, drawing nothing,
// when the subdivision refuses (the caller then falls back to the grid).
bool WarpPerspective32To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile32& src,
                           const TQuad& quad, int depth);
bool WarpPerspective8To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile8& src,
                          const TQuad& quad, int depth);
bool WarpPerspective1To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile1& src,
                          const TQuad& quad, int depth);
bool WarpPerspective16To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile16& src,
                           const TQuad& quad, int depth);

// Mesh drivers: every stored quad with its vertices moved to ((x + dx) x scale, (y + dy) x scale).
void WarpMesh32To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile32& src,
                    const TQuadList& quads, double scale, double dx, double dy);
void WarpMesh64To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile64& src,
                    const TQuadList& quads, double scale, double dx, double dy);
void WarpMesh8To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile8& src,
                   const TQuadList& quads, double scale, double dx, double dy);
void WarpMesh1To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile1& src,
                   const TQuadList& quads, double scale, double dx, double dy);
void WarpMesh16To32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile16& src,
                    const TQuadList& quads, double scale, double dx, double dy);
void WarpMesh16To16(const TWarpParams& params, koru::CImage16& dst, const koru::CImageTile16& src,
                    const TQuadList& quads, double scale, double dx, double dy);
