/*
 * Turns a parsed vector outline into a plain 32-bit or 8-bit tip image. Both public functions run
 * one template, which scales and flattens the outline, fills it into a temporary tiled image and
 * copies that row by row into the caller's image. The outline and its size are checked before the
 * caller's image is resized.
 */
#include "brush/path_tip.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "brush/base/tip_path.h"
#include "core/raster/poly_fill.h"
#include "core/tile/tiled_image.h"

namespace {

// Tip images past this side are not made.
constexpr int kMaxPathTipSide = 1 << 14;

// The outline fitted to the w x h box and flattened; false for a path without area.
bool FittedPolylines(const TTipPath& path, double radius, int& w, int& h, TPolygonList& polylines)
{
    // The negated comparisons also refuse a NaN radius, and the upper limit keeps the conversion
    // to int below in range.
    if (!path.parsed || !(radius > 0.0) || !(radius < kMaxPathTipSide / 2))
        return false;
    const TRectD bounds = path.outline.GetBounds();
    if (!(bounds.w > 0.0) || !(bounds.h > 0.0))
        return false;
    // The conversion cuts toward zero: radius 3.7 gives 2 - (-7) = 9 rows, and bounds of 30 x 10
    // then give a width of 27.
    h = 2 - int(-2.0 * radius);
    const double width = h * bounds.w / bounds.h;
    if (!(width >= 1.0) || width > kMaxPathTipSide)
        return false;
    w = int(width);
    CBezierPath fitted = path.outline;
    fitted.FitCentred(w / 2.0, h / 2.0, w, h);
    fitted.ToPolylines(polylines);
    return true;
}

CPolyFill Filler(const TTipPath& path, bool antialias)
{
    CPolyFill fill;
    fill.Init(antialias);
    if (path.rule == kPathRuleNonZero)
        fill.SetNonZeroWinding();
    return fill;
}

// Copies the tiled image row by row into the plain one of the same size.
template <class TTiled, class TPlain>
void CopyRows(const TTiled& tiled, TPlain& image, int w, int h)
{
    using Value = typename TTiled::Value;
    // The buffer has room for whole tiles, though only the first w values of a row are copied.
    std::vector<Value> row(size_t(tiled.TilesX()) * 128);
    for (int y = 0; y < h; ++y) {
        if (tiled.GetRow(row.data(), 0, y, w))
            std::memcpy(image.RowAddress(y), row.data(), size_t(w) * sizeof(Value));
    }
}

template <class TTiled, class TPlain, class TValue>
bool MakePathTip(TPlain& image, const TTipPath& path, double radius, TValue value, bool antialias)
{
    int w = 0, h = 0;
    TPolygonList polylines;
    if (!FittedPolylines(path, radius, w, h, polylines))
        return false;
    TTiled tiled;
    if (!tiled.Resize(w, h) || !image.Resize(w, h))
        return false;
    // CopyRows skips rows for which GetRow returns false, so they must already be zero.
    image.Fill(0);
    const CPolyFill fill = Filler(path, antialias);
    // Chosen at compile time, so each tiled type is only compiled with the fill call that fits it.
    if constexpr (sizeof(TValue) == 4)
        fill.FillPolylinesTile32(tiled, polylines, value, 255);
    else
        fill.FillPolylinesTile8(tiled, polylines, value, 255);
    CopyRows(tiled, image, w, h);
    return true;
}

}  // namespace

bool MakePathTip32(koru::CImage32& image, const TTipPath& path, double radius, uint32_t colour, bool antialias)
{
    return MakePathTip<koru::CImageTile32>(image, path, radius, colour, antialias);
}

bool MakePathTip8(koru::CImage8& image, const TTipPath& path, double radius, uint8_t value, bool antialias)
{
    return MakePathTip<koru::CImageTile8>(image, path, radius, value, antialias);
}
