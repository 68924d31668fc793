/*
 * Both functions check sizes first, then hand the work to the band composition's colour-mask
 * runners; no pixel is blended or compared here.
 */
#include "render/difference_mask.h"

#include <algorithm>
#include <vector>

#include "document/document.h"
#include "render/band_composition.h"

bool CompositeDifferenceMask(koru::CImageTile8& out, CDocument& document, const TCompositeOptions& options,
                             uint32_t keyColour, const TRect* limit, TProgressFunc progress)
{
    const int width = document.GetWidth(), height = document.GetHeight();
    if (out.Width() != width || out.Height() != height)
        return false;
    // 64-bit edges keep a limit's x + w from overflowing int before the cut to the canvas.
    int64_t x0 = 0, y0 = 0, x1 = width, y1 = height;
    if (limit) {
        x0 = std::max<int64_t>(x0, limit->x);
        y0 = std::max<int64_t>(y0, limit->y);
        x1 = std::min<int64_t>(x1, int64_t(limit->x) + limit->w);
        y1 = std::min<int64_t>(y1, int64_t(limit->y) + limit->h);
    }
    if (x0 >= x1 || y0 >= y1)
        return false;
    const TRect area(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    std::vector<TColorMaskBand> bands;
    // Bands count from canvas row 0, not from the area's top: rows 100 to 299 need bands 0, 1 and
    // 2. Each record points at area, so area must outlive the run.
    for (int band = area.y / 128; band * 128 < area.Bottom(); ++band)
        bands.push_back({&out, &document, &options, keyColour, band, &area});
    return RunColorMaskBandTasks(bands, progress);
}

bool CompositeDifferenceMaskTiles(CDocument& document, koru::CImageTile8& out, const koru::CImageTile8& near,
                                  const TCompositeOptions& options, uint32_t keyColour)
{
    // near is held to out's tile counts, not its pixel size.
    if (out.Width() != document.GetWidth() || out.Height() != document.GetHeight() ||
        near.TilesX() != out.TilesX() || near.TilesY() != out.TilesY())
        return false;
    return CompositeToColorMaskTiles(document, out, &near, options, keyColour);
}
