// Rotated drawing from one tiled image into another of the same format.

#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/raster/rotate.h"
#include "core/tile/tiled_image.h"

namespace koru {
namespace {

// How a non-zero sample goes into the destination.
template <class TImage>
struct TRotateWriter;

// One specialisation per image type lets DrawSampledRows serve all five formats with a single
// loop. Each fixes the tile method and its last argument, so the loop passes only position and
// sample. A new format needs its own writer here, or the loop won't compile for it.
template <>
struct TRotateWriter<CImage1> {
    static void Write(CImageTile1& d, int x, int y, uint8_t v) { d.BlendPixel(x, y, v, 255); }
};
template <>
struct TRotateWriter<CImage8> {
    static void Write(CImageTile8& d, int x, int y, uint8_t v) { d.LerpPixel(x, y, v, 255); }
};
template <>
struct TRotateWriter<CImage16> {
    static void Write(CImageTile16& d, int x, int y, uint16_t v) { d.LerpPixel(x, y, v, 0xffff); }
};
template <>
struct TRotateWriter<CImage32> {
    static void Write(CImageTile32& d, int x, int y, uint32_t v) { d.BlendPixel(x, y, v, 255); }
};
template <>
struct TRotateWriter<CImage64> {
    static void Write(CImageTile64& d, int x, int y, uint64_t v) { d.BlendPixel(x, y, v, 0xffff); }
};

// The pixel under (X, Y), the uniform value in an unallocated tile; 0 off the source.
template <class TTiled>
struct TNearestSampler {
    // A reference only: the source must outlive the sampler, which DrawRotatedTiled builds for a
    // single DrawSampledRows call.
    const TTiled& src;
    typename TTiled::Value operator()(int64_t X, int64_t Y) const
    {
        // Starting from 0 makes an off-source position look like an empty sample, which the row
        // loop skips.
        typename TTiled::Value v = 0;
        const int64_t xi = X >> 16, yi = Y >> 16;
        // The unsigned casts reject negative indexes together with those past the end.
        if (uint64_t(xi) < uint64_t(src.Width()) && uint64_t(yi) < uint64_t(src.Height()))
            src.GetPixel(&v, int(xi), int(yi));
        return v;
    }
};

// Returns 0 without calling the image when either coordinate is refused; otherwise the image's own
// sampler fills v.
template <class TTiled>
struct TBilinearSampler {
    const TTiled& src;
    typename TTiled::Value operator()(int64_t X, int64_t Y) const
    {
        typename TTiled::Value v = 0;
        int fx, fy;
        // The far cut is on: for a width of 100, source columns -4 to 104 go to the sampler and
        // column 105 is refused. The margin leaves the samplers to decide near the edges, where
        // their kernels may still reach the image.
        if (ToSamplerPos(X, src.Width(), true, fx) && ToSamplerPos(Y, src.Height(), true, fy))
            src.SampleBilinear(fx, fy, &v);
        return v;
    }
};

template <class TTiled>
struct TBicubicSampler {
    const TTiled& src;
    typename TTiled::Value operator()(int64_t X, int64_t Y) const
    {
        typename TTiled::Value v = 0;
        int fx, fy;
        // Both coordinates must pass before the sampler runs, as fx and fy are set only on
        // success.
        if (ToSamplerPos(X, src.Width(), true, fx) && ToSamplerPos(Y, src.Height(), true, fy))
            src.SampleBicubic(fx, fy, &v, false);
        return v;
    }
};

// The sampler is a template parameter, so the filter is chosen once and not per pixel.
template <class TTiled, class TSampler>
void DrawSampledRows(TTiled& dst, const TSampler& sample, const TSampledRotation& rot, const TRect& r,
                     TProgressFunc progress)
{
    using Image = typename TTiled::Image;
    for (int i = r.y; i < r.y + r.h; ++i) {
        int64_t X, Y;
        // Starting each row from the formula keeps the rounding of the steps from building up down
        // the image.
        rot.RowStart(r.x, i, X, Y);
        for (int j = r.x; j < r.x + r.w; ++j, X += rot.dX, Y += rot.dY) {
            // With a cut step the sums made by the loop header are useless, so each column
            // overwrites them with a fresh position.
            if (!rot.stepped)
                rot.RowStart(j, i, X, Y);
            const typename TTiled::Value v = sample(X, Y);
            // Zero counts as nothing to draw, whether it comes from outside the source or from a
            // source pixel of value 0; the destination pixel stays.
            if (v != 0)
                TRotateWriter<Image>::Write(dst, j, i, v);
        }
        // Rows are reported relative to the clipped top, from 0 to r.h - 1.
        if (progress)
            ReportProgressStep(progress, i - r.y, r.h);
    }
}

template <class TTiled>
void DrawRotatedTiled(TTiled& dst, const TTiled& src, double angle, double scale, int kind, const double* factors,
                      int x, int y, int w, int h, double cx, double cy, double ox, double oy, TProgressFunc progress)
{
    // Kind 0 is nearest, 1 bilinear and 2 bicubic; other values draw nothing.
    if (kind < 0 || kind > 2 || !IsRotationDrawable(angle, scale, factors))
        return;
    // These four go straight into the base position, which IsRotationDrawable does not cover.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(ox) || !std::isfinite(oy))
        return;
    TRect r;
    if (!NormalizeRotateRect(dst.Size(), x, y, w, h, r))
        return;
    if (src.Width() <= 0 || src.Height() <= 0)
        return;
    // Built from the full destination size, so a smaller rectangle shows a part of the same
    // picture.
    const TSampledRotation rot(angle, scale, factors, dst.Width(), dst.Height(), cx, cy, ox, oy);
    // One-bit images use the nearest sampler for every accepted kind. The compile-time branch also
    // keeps the other two samplers from being instantiated for them.
    if constexpr (std::is_same_v<typename TTiled::Image, CImage1>) {
        DrawSampledRows(dst, TNearestSampler<TTiled>{src}, rot, r, progress);
    } else {
        if (kind == 0)
            DrawSampledRows(dst, TNearestSampler<TTiled>{src}, rot, r, progress);
        else if (kind == 1)
            DrawSampledRows(dst, TBilinearSampler<TTiled>{src}, rot, r, progress);
        else
            DrawSampledRows(dst, TBicubicSampler<TTiled>{src}, rot, r, progress);
    }
}

}  // namespace

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::DrawRotatedFrom(const CImageTile& src, double angle, double scale, int kind,
                                                    const double* factors, int x, int y, int w, int h, double cx,
                                                    double cy, double ox, double oy, TProgressFunc progress)
{
    if (&src == this) {
        // Every pixel reads the untouched image.
        CImageTile copy;
        // If the copy fails, the image is left unchanged.
        if (copy.CopyFrom(src))
            DrawRotatedTiled(*this, copy, angle, scale, kind, factors, x, y, w, h, cx, cy, ox, oy, progress);
        return;
    }
    DrawRotatedTiled(*this, src, angle, scale, kind, factors, x, y, w, h, cx, cy, ox, oy, progress);
}

// The template body is visible only in this source file, so other files can link just the formats
// instantiated here.
template void CImageTile1::DrawRotatedFrom(const CImageTile1&, double, double, int, const double*, int, int, int,
                                           int, double, double, double, double, TProgressFunc);
template void CImageTile8::DrawRotatedFrom(const CImageTile8&, double, double, int, const double*, int, int, int,
                                           int, double, double, double, double, TProgressFunc);
template void CImageTile16::DrawRotatedFrom(const CImageTile16&, double, double, int, const double*, int, int,
                                            int, int, double, double, double, double, TProgressFunc);
template void CImageTile32::DrawRotatedFrom(const CImageTile32&, double, double, int, const double*, int, int,
                                            int, int, double, double, double, double, TProgressFunc);
template void CImageTile64::DrawRotatedFrom(const CImageTile64&, double, double, int, const double*, int, int,
                                            int, int, double, double, double, double, TProgressFunc);

}  // namespace koru
