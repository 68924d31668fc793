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
    const TTiled& src;
    typename TTiled::Value operator()(int64_t X, int64_t Y) const
    {
        typename TTiled::Value v = 0;
        const int64_t xi = X >> 16, yi = Y >> 16;
        if (uint64_t(xi) < uint64_t(src.Width()) && uint64_t(yi) < uint64_t(src.Height()))
            src.GetPixel(&v, int(xi), int(yi));
        return v;
    }
};

// The samplers take 32-bit 16.16 positions. A pixel more than 4 outside the image samples 0 with every kernel,
// so such positions, and those that do not fit, are not passed on.
inline bool ToSamplerPos(int64_t p, int size, int& out)
{
    const int64_t pixel = p >> 16;
    if (pixel < -4 || pixel > int64_t(size) + 4 || p < INT32_MIN || p > INT32_MAX)
        return false;
    out = int(p);
    return true;
}

template <class TTiled>
struct TBilinearSampler {
    const TTiled& src;
    typename TTiled::Value operator()(int64_t X, int64_t Y) const
    {
        typename TTiled::Value v = 0;
        int fx, fy;
        if (ToSamplerPos(X, src.Width(), fx) && ToSamplerPos(Y, src.Height(), fy))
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
        if (ToSamplerPos(X, src.Width(), fx) && ToSamplerPos(Y, src.Height(), fy))
            src.SampleBicubic(fx, fy, &v, false);
        return v;
    }
};

// Column steps and the per-row start of a tiled rotated draw.
struct TTiledRotation {
    double c, s, inv;
    double fx, fy;
    int halfW, halfH;
    double baseX, baseY;  // cx + 0.5 + (c ox - s oy), cy + 0.5 + (s ox + c oy)
    int64_t dX, dY;

    TTiledRotation(double angle, double scale, const double* factors, int W, int H, double cx, double cy, double ox,
                   double oy)
    {
        c = std::cos(angle);
        s = std::sin(angle);
        inv = 1.0 / scale;
        fx = factors ? factors[0] : 1.0;
        fy = factors ? factors[1] : 1.0;
        halfW = W / 2;
        halfH = H / 2;
        baseX = cx + 0.5 + (c * ox - s * oy);
        baseY = cy + 0.5 + (s * ox + c * oy);
        const double ux = inv * fx;
        dX = RotateToFixed(c * ux, kRotateStepLimit);
        dY = RotateToFixed(s * ux, kRotateStepLimit);
    }

    // Source position of destination pixel (x, row), computed afresh for every row.
    void RowStart(int x, int row, int64_t& X, int64_t& Y) const
    {
        const double E = double(row - halfH) * fy;
        const double F = double(x - halfW) * fx;
        X = RotateToFixed(F * inv * c - E * inv * s + baseX, kRotateStartLimit);
        Y = RotateToFixed(E * inv * c + F * inv * s + baseY, kRotateStartLimit);
    }
};

template <class TTiled, class TSampler>
void DrawSampledRows(TTiled& dst, const TSampler& sample, const TTiledRotation& rot, const TRect& r,
                     TProgressFunc progress)
{
    using Image = typename TTiled::Image;
    for (int i = r.y; i < r.y + r.h; ++i) {
        int64_t X, Y;
        rot.RowStart(r.x, i, X, Y);
        for (int j = r.x; j < r.x + r.w; ++j, X += rot.dX, Y += rot.dY) {
            const typename TTiled::Value v = sample(X, Y);
            if (v != 0)
                TRotateWriter<Image>::Write(dst, j, i, v);
        }
        if (progress)
            ReportProgressStep(progress, i - r.y, r.h);
    }
}

template <class TTiled>
void DrawRotatedTiled(TTiled& dst, const TTiled& src, double angle, double scale, int kind, const double* factors,
                      int x, int y, int w, int h, double cx, double cy, double ox, double oy, TProgressFunc progress)
{
    if (kind < 0 || kind > 2 || !IsRotationDrawable(angle, scale, factors))
        return;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(ox) || !std::isfinite(oy))
        return;
    TRect r;
    if (!NormalizeRotateRect(dst.Size(), x, y, w, h, r))
        return;
    if (src.Width() <= 0 || src.Height() <= 0)
        return;
    const TTiledRotation rot(angle, scale, factors, dst.Width(), dst.Height(), cx, cy, ox, oy);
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
        if (copy.CopyFrom(src))
            DrawRotatedTiled(*this, copy, angle, scale, kind, factors, x, y, w, h, cx, cy, ox, oy, progress);
        return;
    }
    DrawRotatedTiled(*this, src, angle, scale, kind, factors, x, y, w, h, cx, cy, ox, oy, progress);
}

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
