#pragma once
// Gaussian blur of a tiled image in place, inside the bounds of a filter area.
//
// The radius truncated to an integer picks the method: up to 8 a separable Gaussian of sigma = radius
// (weights MakeGaussKernel), above three running-sum box passes of half-width trunc(radius) in each
// direction. Colour images weight colour by alpha; both methods renormalise at the edges of the bounds,
// so pixels outside the bounds never contribute and never change. A line whose pixels are all 0 is
// skipped, and a write that leaves an unallocated tile's value unchanged allocates nothing. With a mask
// in the area its coverage t mixes the blurred pixels into the image at the end: 8-bit values as
// R8(o (255 - t) + b t), 16-bit ones as MixCoverage16; colour channels equal to the blurred ones stay and
// a transparent pixel takes the blurred colour.
//
// Work is spread over the parallel-for: the kernel runs both its passes band by band (a tile row, split
// into chunks of tile columns when there are few), the box passes run over tile rows and then tile
// columns; the result does not depend on the thread count. The area's progress callback hears of the
// passes and is never obeyed.

#include <cstdint>
#include <vector>

#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"

// The weights w[0..n] of a Gaussian of standard deviation sigma scaled by 64, n = trunc(3 sigma); the tap
// at offset k has weight w[|k|]. Empty for a sigma that is not above 0 or too large for a kernel (> 100).
std::vector<int> MakeGaussKernel(double sigma);

// 32- and 64-bit colour, a 16-bit layer mask, an 8-bit image. A radius that is not above 0 or not finite
// changes nothing. False when a temporary could not be had: the image is then unchanged, or, when only a
// task's line buffer failed, those lines are left unblurred.
bool GaussBlur32(const TFilterArea& area, koru::CImageTile32& image, double radius);
bool GaussBlur64(const TFilterArea& area, koru::CImageTile64& image, double radius);
bool GaussBlur16(const TFilterArea& area, koru::CImageTile16& image, double radius);
bool GaussBlur8(const TFilterArea& area, koru::CImageTile8& image, double radius);

// combine(context, o, b, n) turns the n image pixels o into what becomes of them given their blurred
// values b (the pixels GaussBlur would leave there).
template <class V>
struct TBlurCombine {
    void (*combine)(const void* context, V* o, const V* b, int n);
    const void* context;
};

// The image inside the bounds combined with its blur instead of replaced by it, with no blurred copy: the
// last pass hands each line it blurs, with the image's own pixels of that line, to combine. Pixels outside
// the bounds are left alone. For an area without a mask (false, nothing changed, with one). The area's
// progress callback hears of the passes as GaussBlur's, and a false answer between the batches of the last
// pass stops it there: the lines done stay combined, the others unchanged, and the answer is false.
bool GaussBlurCombine32(const TFilterArea& area, koru::CImageTile32& image, double radius,
                        const TBlurCombine<uint32_t>& combine);
bool GaussBlurCombine64(const TFilterArea& area, koru::CImageTile64& image, double radius,
                        const TBlurCombine<uint64_t>& combine);

// The former line-by-line form with scalar arithmetic: the same pixels, kept as the tests' oracle.
namespace gaussian_blur_reference {
void GaussianBlurTile32(const TFilterArea& area, koru::CImageTile32& image, double radius);
void GaussianBlurTile8(const TFilterArea& area, koru::CImageTile8& image, double radius);
}  // namespace gaussian_blur_reference
