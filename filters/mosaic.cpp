/*
 * Averages the pixels of each grid cell and spreads the average over the cell, subject to an
 * optional mask. The public functions only choose a pixel format for MosaicRun, which handles one
 * row of cells at a time. It reads source rows to fill one TMosaicSums per cell through MosaicAdd,
 * turns the sums into means with MosaicMean, and then composes and writes the target rows. The
 * means of a cell row must be complete before its first output row, because the input line buffer
 * is reused for output.
 */
#include "filters/mosaic.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/util/progress.h"
#include "filters/base/channel_format.h"
#include "filters/base/tiled_rows.h"

using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

namespace {

using TMosaic32 = filters::TFormat32;
using TMosaic64 = filters::TFormat64;
using TMosaic8 = filters::TFormat8;
using TMosaic16 = filters::TFormat16;

// Sums of one cell: n inside pixels; colour: alpha and alpha x channel over pixels with alpha; plain: the
// values.
struct TMosaicSums {
    // 64 bits are needed: one pixel with 16-bit channels can add up to 65535 x 65535 = 4294836225
    // to a colour sum.
    int64_t n = 0;
    int64_t s[4] = {0, 0, 0, 0};  // B, G, R (alpha-weighted) and alpha; plain: s[0]
};

template <class TFmt>
void MosaicAdd(TMosaicSums& sums, typename TFmt::Value p)
{
    // Counted before the alpha test, so transparent pixels lower the mean alpha but have no say in
    // the colour.
    ++sums.n;
    if constexpr (TFmt::kChannels == 4) {
        const int64_t a = TFmt::Channel(p, 3);
        if (a == 0)
            return;
        sums.s[3] += a;
        for (int c = 0; c < 3; ++c)
            sums.s[c] += a * TFmt::Channel(p, c);
    } else {
        sums.s[0] += int64_t(p);
    }
}

// Divides colour by the alpha sum and alpha by the pixel count, truncating both. An opaque 8-bit
// pixel with red 255 beside a transparent one gives alpha 255 / 2 = 127 and red 65025 / 255 = 255,
// so the edge fades without darkening.
template <class TFmt>
typename TFmt::Value MosaicMean(const TMosaicSums& sums)
{
    using Value = typename TFmt::Value;
    if (sums.n == 0)
        return 0;
    if constexpr (TFmt::kChannels == 4) {
        const int64_t sa = sums.s[3];
        // Keeps the colour division below from dividing by zero.
        if (sa == 0)
            return 0;
        uint64_t out = uint64_t(sa / sums.n) << (3 * TFmt::kBits);
        for (int c = 0; c < 3; ++c)
            out |= uint64_t(sums.s[c] / sa) << (c * TFmt::kBits);
        return Value(out);
    } else {
        return Value(sums.s[0] / sums.n);
    }
}

template <class TFmt>
bool MosaicRun(const TFilterArea& area, const typename TFmt::Tiled& source, typename TFmt::Tiled& target,
               int cellWidth, int cellHeight, int mode)
{
    using Value = typename TFmt::Value;
    // The minimum of 1 protects the divisions by the cell size, and 64 bits leave room for bounds
    // near the int limits.
    const int64_t cw = std::max(1, cellWidth), ch = std::max(1, cellHeight);
    const TRect& b = area.bounds;
    // Rounds toward zero: 37 with cells of 10 gives 30, and -25 gives -20. The cell lost in the
    // negative case lies wholly outside the image.
    const int64_t gx0 = (int64_t(b.x) / cw) * cw, gy0 = (int64_t(b.y) / ch) * ch;
    // The bounds choose whole cells and do not clip pixels: x 0, width 25 and cells of 10 give
    // xEnd 35, so the cells 0 to 39 are changed where the image has them.
    const int64_t xEnd = int64_t(b.x) + b.w + cw, yEnd = int64_t(b.y) + b.h + ch;
    const int w = std::min(source.Width(), target.Width()), h = std::min(source.Height(), target.Height());
    const koru::CImageTile8* mask = area.mask;
    const bool perCell = mask && mode != 0;
    // The cells whose pixels may lie in the image: columns [cx0, cx1) of the walk.
    const int64_t cx0 = gx0 >= 0 ? 0 : (-gx0) / cw;
    // The second limit counts the cells that start before the image's right edge: gx0 30, w 95 and
    // cells of 10 give (95 - 30 + 9) / 10 = 7, the last one cut off at 95.
    const int64_t cx1 = std::min((xEnd - gx0 + cw - 1) / cw, gx0 >= w ? 0 : (int64_t(w) - gx0 + cw - 1) / cw);
    const int64_t cells = std::max<int64_t>(0, cx1 - cx0);
    std::vector<TMosaicSums> sums;
    std::vector<Value> mean, line, old;
    std::vector<int64_t> cover;
    std::vector<uint8_t> maskLine;
    if (cells > 0) {
        sums.resize(size_t(cells));
        mean.resize(size_t(cells));
        cover.resize(size_t(cells));
        line.resize(size_t(w));
        old.resize(size_t(w));
        // Sized for both uses: a stretch of mask columns in per-cell mode, a row of image pixels
        // otherwise.
        maskLine.resize(size_t(std::max(w, mask ? mask->Width() : 0)));
    }
    // Pixel range of the cells in the image.
    const int xa = int(std::max<int64_t>(0, gx0 + cx0 * cw));
    const int xb = int(std::min<int64_t>(w, gx0 + cx1 * cw));
    // Cell rows wholly above the image are passed over; gy0 is a multiple of ch.
    for (int64_t y = gy0 < 0 ? 0 : gy0; y < yEnd; y += ch) {
        const int ya = int(std::max<int64_t>(0, y)), yb = int(std::min<int64_t>(h, y + ch));
        if (cells > 0 && ya < yb && xa < xb) {
            std::fill(sums.begin(), sums.end(), TMosaicSums());
            for (int yy = ya; yy < yb; ++yy) {
                filters::ReadTiledRow(source, yy, xa, xb - 1, line.data());
                for (int x = xa; x < xb; ++x)
                    MosaicAdd<TFmt>(sums[size_t((x - gx0) / cw - cx0)], line[size_t(x - xa)]);
            }
            for (int64_t i = 0; i < cells; ++i)
                mean[size_t(i)] = MosaicMean<TFmt>(sums[size_t(i)]);
            // Per cell: the mask summed over the whole cell, positions outside the mask image 0.
            if (perCell) {
                std::fill(cover.begin(), cover.end(), int64_t(0));
                const int64_t left = gx0 + cx0 * cw;  // image x of the first cell
                const int64_t mx0 = std::max<int64_t>(0, left + area.offsetX);
                const int64_t mx1 = std::min<int64_t>(mask->Width(), left + cells * cw + area.offsetX);
                const int64_t my0 = std::max<int64_t>(0, y + area.offsetY);
                const int64_t my1 = std::min<int64_t>(mask->Height(), y + ch + area.offsetY);
                for (int64_t my = my0; my < my1 && mx0 < mx1; ++my) {
                    filters::ReadTiledRow(*mask, int(my), int(mx0), int(mx1 - 1), maskLine.data());
                    // Mask x is image x plus offsetX, so the offset is taken off again to find the
                    // cell: left 30, offset 5 and cells of 10 put mask column 47 in cell 12 / 10 =
                    // 1.
                    for (int64_t mx = mx0; mx < mx1; ++mx)
                        cover[size_t((mx - left - area.offsetX) / cw)] += maskLine[size_t(mx - mx0)];
                }
            }
            for (int yy = ya; yy < yb; ++yy) {
                if (mask)
                    filters::ReadTiledRow(source, yy, xa, xb - 1, old.data());
                const int64_t my = int64_t(yy) + area.offsetY;
                const bool maskRow = mask && my >= 0 && my < mask->Height();
                if (mask && !perCell) {
                    // Cleared first so that pixels beyond the mask count as unselected. With xa 0
                    // and offsetX -3 the mask's column 0 lands at index 3.
                    std::fill(maskLine.begin(), maskLine.end(), uint8_t(0));
                    const int64_t mx0 = std::max<int64_t>(0, int64_t(xa) + area.offsetX);
                    const int64_t mx1 = std::min<int64_t>(mask->Width(), int64_t(xb) + area.offsetX);
                    if (maskRow && mx0 < mx1)
                        filters::ReadTiledRow(*mask, int(my), int(mx0), int(mx1 - 1),
                                              maskLine.data() + (mx0 - xa - area.offsetX));
                }
                for (int x = xa; x < xb; ++x) {
                    const size_t cell = size_t((x - gx0) / cw - cx0);
                    const Value m = mean[cell];
                    Value out = m;
                    if (perCell) {
                        // The quotient is 0 while the average coverage is below 1. In an 8 x 8
                        // cell a single mask value of 255 is enough, as 255 / 64 = 3.
                        if (cover[cell] / (cw * ch) == 0)
                            out = TFmt::MixPixel(old[size_t(x - xa)], m, 0);
                    } else if (mask) {
                        const uint32_t t = maskLine[size_t(x - xa)];
                        if (t != 255)
                            out = TFmt::MixPixel(old[size_t(x - xa)], m, t);
                    }
                    line[size_t(x - xa)] = out;
                }
                filters::WriteTiledRow(target, yy, xa, xa, xb, line.data());
            }
        }
        // Reported for cell rows without pixels too. Positions are 64-bit and are clamped to what
        // the callback's int32 values can hold.
        ReportProgressRange(area.callback, int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)),
                            int32_t(std::clamp<int64_t>(gy0, INT32_MIN, INT32_MAX)),
                            int32_t(std::clamp<int64_t>(yEnd, INT32_MIN, INT32_MAX)));
        if (y + ch >= h)
            break;  // every later cell row lies below the image
    }
    return true;
}

}  // namespace

bool Mosaic32(const TFilterArea& area, const CImageTile32& source, CImageTile32& target, int cellWidth,
              int cellHeight, int mode)
{
    return MosaicRun<TMosaic32>(area, source, target, cellWidth, cellHeight, mode);
}

bool Mosaic64(const TFilterArea& area, const CImageTile64& source, CImageTile64& target, int cellWidth,
              int cellHeight, int mode)
{
    return MosaicRun<TMosaic64>(area, source, target, cellWidth, cellHeight, mode);
}

// With one channel there is no alpha weighting, so zeros count in the mean like other values.
bool Mosaic8(const TFilterArea& area, const CImageTile8& source, CImageTile8& target, int cellWidth, int cellHeight,
             int mode)
{
    return MosaicRun<TMosaic8>(area, source, target, cellWidth, cellHeight, mode);
}

bool Mosaic16(const TFilterArea& area, const CImageTile16& source, CImageTile16& target, int cellWidth,
              int cellHeight, int mode)
{
    return MosaicRun<TMosaic16>(area, source, target, cellWidth, cellHeight, mode);
}
