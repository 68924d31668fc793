// The rotated, scaled resample of CImage8 and CImage32 through the sampled rotation of rotate.h: one
// template, replacing the destination pixels.

#include <cmath>
#include <cstdint>

#include "core/blend/blend_kernels.h"
#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/raster/rotate.h"
#include "core/util/progress.h"

namespace koru {
namespace {

// Every pixel of r whose sample exists (nearest inside the source, a bilinear sample not refused, every
// bicubic one) goes through put(out[px], sample); the rest stay.
template <class TImage, class TPixel, class Put>
void SampleRotatedRows(TImage& dst, const TImage& src, int kind, const TSampledRotation& rot, const TRect& r, Put put,
                       TProgressFunc progress = nullptr)
{
    // Widened to 64 bits so the nearest branch can compare them directly with the shifted
    // positions.
    const int64_t sw = src.Width(), sh = src.Height();
    for (int py = r.y; py < r.y + r.h; ++py) {
        TPixel* out = dst.RowAddress(py);  // display images address their own rows
        if (!out)
            continue;
        int64_t X, Y;
        // Each row starts from the formula at the clipped left edge, so step rounding does not
        // carry over from row to row.
        rot.RowStart(r.x, py, X, Y);
        for (int px = r.x; px < r.x + r.w; ++px, X += rot.dX, Y += rot.dY) {
            // When a step was cut to its limit, adding it would give wrong positions, so the
            // column's position is computed directly.
            if (!rot.stepped)
                rot.RowStart(px, py, X, Y);
            if (kind == 0) {
                const int64_t ix = X >> 16, iy = Y >> 16;
                // Tested before the cast to int and the unchecked pixel access, which both rely on
                // indexes inside the source.
                if (ix >= 0 && iy >= 0 && ix < sw && iy < sh)
                    put(out[px], *src.PixelAtUnchecked(int(ix), int(iy)));
                continue;
            }
            // Positions beyond int lie far outside the source: the pixel stays.
            int fx, fy;
            if (!ToSamplerPos(X, src.Width(), false, fx) || !ToSamplerPos(Y, src.Height(), false, fy))
                continue;
            // Reset for each pixel, so no value is carried over from the previous column.
            TPixel v = 0;
            if (kind == 1) {
                // A false result leaves the destination pixel as it was, without calling put.
                if (src.SampleBilinear(fx, fy, &v))
                    put(out[px], v);
            } else {
                // The result goes to put whatever the position, so with ReplacePixel a bicubic
                // draw also overwrites pixels whose sample is 0. The nearest and bilinear branches
                // can leave pixels alone.
                src.SampleBicubic(fx, fy, &v, false);
                put(out[px], v);
            }
        }
        if (progress)
            ReportProgressStep(progress, py - r.y, r.h);
    }
}

// Stores the sample as it is, zero included; this is what sets SampleRotated apart from the
// painting in DrawRotatedScaled.
template <class TPixel>
void ReplacePixel(TPixel& out, TPixel v)
{
    out = v;
}

// Shared by the 8-bit and 32-bit members. TPixel can't be deduced from the arguments, so callers
// name it. All checks are made before the first write, so refused input leaves dst unchanged.
template <class TImage, class TPixel>
void SampleRotatedImpl(TImage& dst, const TImage& src, double angle, double scale, int kind, const double* axisScale,
                       int x, int y, int w, int h, double srcCx, double srcCy, double offX, double offY)
{
    if (kind < 0 || kind > 2 || !IsRotationDrawable(angle, scale, axisScale))
        return;
    // A NaN here would be turned into the position limit by RotateToFixed instead of being
    // noticed.
    if (!std::isfinite(srcCx) || !std::isfinite(srcCy) || !std::isfinite(offX) || !std::isfinite(offY))
        return;
    TRect r;
    if (!NormalizeRotateRect(dst.Size(), x, y, w, h, r) || src.Width() <= 0 || src.Height() <= 0)
        return;
    // Must follow the checks, as it divides by scale. It is shared by both branches below, since
    // the copy changes the source but not the mapping.
    const TSampledRotation rot(angle, scale, axisScale, dst.Width(), dst.Height(), srcCx, srcCy, offX, offY);
    if (&src == &dst) {
        // Every pixel reads the untouched image.
        const TImage copy(src);
        // A copy whose size differs from the source is taken as failed, and nothing is drawn.
        if (copy.Width() == src.Width() && copy.Height() == src.Height())
            SampleRotatedRows<TImage, TPixel>(dst, copy, kind, rot, r, ReplacePixel<TPixel>);
        return;
    }
    SampleRotatedRows<TImage, TPixel>(dst, src, kind, rot, r, ReplacePixel<TPixel>);
}

}  // namespace

// This image is the destination. A null perAxisScale means no extra scaling per axis; otherwise it
// points to two values.
void CImage8::SampleRotated(const CImage8& src, double angle, double scale, int kind, const double* perAxisScale,
                            int x, int y, int w, int h, double srcCx, double srcCy, double shiftX, double shiftY)
{
    SampleRotatedImpl<CImage8, uint8_t>(*this, src, angle, scale, kind, perAxisScale, x, y, w, h, srcCx, srcCy,
                                        shiftX, shiftY);
}

void CImage32::SampleRotated(const CImage32& src, double angle, double scale, int kind, const double* perAxisScale,
                             int x, int y, int w, int h, double srcCx, double srcCy, double shiftX, double shiftY)
{
    SampleRotatedImpl<CImage32, uint32_t>(*this, src, angle, scale, kind, perAxisScale, x, y, w, h, srcCx, srcCy,
                                          shiftX, shiftY);
}

}  // namespace koru

namespace koru {

// Runs the same row loop as SampleRotated but paints over the target instead of replacing it, and
// can report progress.
void CImage32::DrawRotatedScaled(const CImage32& src, double angle, double scale, int kind, const double* axisScale,
                                 int x, int y, int w, int h, double srcCx, double srcCy, double offX, double offY,
                                 TProgressFunc progress)
{
    if (kind < 0 || kind > 2 || !IsRotationDrawable(angle, scale, axisScale))
        return;
    if (!std::isfinite(srcCx) || !std::isfinite(srcCy) || !std::isfinite(offX) || !std::isfinite(offY))
        return;
    TRect r;
    if (!NormalizeRotateRect(Size(), x, y, w, h, r) || src.Width() <= 0 || src.Height() <= 0)
        return;
    if (&src == this) {
        const CImage32 copy(src);
        // Calls itself with the copy, whose address differs from this image, so the second call
        // goes past this branch. The unclipped rectangle is passed on and normalised to the same
        // result again.
        if (copy.Width() == src.Width() && copy.Height() == src.Height())
            DrawRotatedScaled(copy, angle, scale, kind, axisScale, x, y, w, h, srcCx, srcCy, offX, offY, progress);
        return;
    }
    const TSampledRotation rot(angle, scale, axisScale, Width(), Height(), srcCx, srcCy, offX, offY);
    // Every non-zero sample is painted over the target.
    const auto paint = [](uint32_t& out, uint32_t v) {
        // Skipping 0 keeps the target where a bicubic sample came out empty, which the row loop
        // passes on like any other value.
        if (v != 0)
            out = BlendPixelPaint32(out, v, 255);
    };
    // Progress goes out once per row drawn; rows without an address are skipped before the report.
    SampleRotatedRows<CImage32, uint32_t>(*this, src, kind, rot, r, paint, progress);
}

}  // namespace koru
