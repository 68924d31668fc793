// Monochrome and line extraction.

#include "filters/monochrome.h"

#include "filters/colour_filter_tiles.h"

namespace {

using filters::TColourFormat;

// Selects the formula at compile time, so the row loop carries no test for it. The mean truncates:
// channels 10, 20 and 31 give 61 / 3 = 20.
template <class P, bool kLuma>
inline uint32_t MonoGrey(P p)
{
    using C = TColourFormat<P>;
    if constexpr (kLuma)
        return C::Luma(p);
    else
        return (C::Get(p, 0) + C::Get(p, 1) + C::Get(p, 2)) / 3u;
}

// Pixels x0 .. x1 - 1 of n rows of stride pixels; m = null for no selection.
template <class P, bool kLuma>
void MonoRows(P* pixels, int stride, int x0, int x1, int y0, int y1, const colour_filter::TTileCoverage* cov)
{
    using C = TColourFormat<P>;
    // x and y serve both as offsets from pixels and as positions for cov->At, so with a coverage
    // they must be relative to the tile.
    for (int y = y0; y < y1; ++y) {
        P* row = pixels + ptrdiff_t(y) * stride;
        for (int x = x0; x < x1; ++x) {
            const P p = row[x];
            const uint32_t m = cov ? cov->At(x, y) : 255u;
            // Unselected pixels stay as they are, and a pixel with alpha 0 keeps its stored
            // colour.
            if (m == 0 || C::Get(p, 3) == 0)
                continue;
            const uint32_t grey = MonoGrey<P, kLuma>(p);
            if (m == 255)
                row[x] = C::Join(grey, grey, grey, C::Get(p, 3));
            else
                row[x] = C::Join(C::Mix(C::Get(p, 0), grey, m), C::Mix(C::Get(p, 1), grey, m),
                                 C::Mix(C::Get(p, 2), grey, m), C::Get(p, 3));
        }
    }
}

// Every tile of the bounds with content and a selected pixel: created, reported, then f(tile, clip, cov)
// with cov null without a selection.
template <class TTiled, class F>
void MonoWalk(const TFilterArea& area, TTiled& image, bool report, F&& f)
{
    // One buffer on the stack is lent to the coverage of one tile after another, so f must be done
    // with cov when it returns.
    uint8_t scratch[colour_filter::kTilePixels];
    colour_filter::ForEachBoundsTile(
        area.bounds, image.Width(), image.Height(),
        [&](int col, int row, const colour_filter::TTileClip& clip, int64_t count, int64_t total) {
            // Both tests come before the allocation, so a tile without content or selected pixels
            // is not created.
            if (!colour_filter::TileHasContent(image, col, row))
                return;
            colour_filter::TTileCoverage cov;
            // cov is filled only when there is a mask; otherwise f gets null, which the callers
            // read as full coverage.
            if (area.mask && (cov = colour_filter::AreaTileCoverage(area, col, row, false, scratch)).IsZero())
                return;
            // A tile that cannot be allocated is passed over and the walk goes on.
            auto* tile = image.TileAllocChecked(col, row);
            if (!tile)
                return;
            // Skipped tiles send no report, so the percentage can jump: count 3 of total 12 gives
            // 25.
            if (report && area.callback)
                ReportProgressPercent(area.callback, double(count) / double(total) * 100.0);
            f(tile->Data(), clip, area.mask ? &cov : nullptr);
        });
}

template <class P, bool kLuma>
void MonoRun(const TFilterArea& area, typename TColourFormat<P>::Tiled& image)
{
    MonoWalk(area, image, true, [](P* pixels, colour_filter::TTileClip clip,
                                   const colour_filter::TTileCoverage* cov) {
        MonoRows<P, kLuma>(pixels, colour_filter::kSide, clip.x0, clip.x1, clip.y0, clip.y1, cov);
    });
}

// The width doubles as the stride, so the rows must lie back to back. An image without data is
// left alone.
template <class TImage, bool kLuma>
void MonoPlain(TImage& image)
{
    using P = typename TImage::Pixel;
    if (image.Data())
        MonoRows<P, kLuma>(image.Data(), image.Width(), 0, image.Width(), 0, image.Height(), nullptr);
}

}  // namespace

// The bool argument picks the grey for these eight functions: false the mean, true the luma.
void MonoRgb32(const TFilterArea& area, koru::CImageTile32& image) { MonoRun<uint32_t, false>(area, image); }
void MonoRgb64(const TFilterArea& area, koru::CImageTile64& image) { MonoRun<uint64_t, false>(area, image); }
void MonoY32(const TFilterArea& area, koru::CImageTile32& image) { MonoRun<uint32_t, true>(area, image); }
void MonoY64(const TFilterArea& area, koru::CImageTile64& image) { MonoRun<uint64_t, true>(area, image); }
void MonoRgb(koru::CImage32& image) { MonoPlain<koru::CImage32, false>(image); }
void MonoRgb(koru::CImage64& image) { MonoPlain<koru::CImage64, false>(image); }
void MonoY(koru::CImage32& image) { MonoPlain<koru::CImage32, true>(image); }
void MonoY(koru::CImage64& image) { MonoPlain<koru::CImage64, true>(image); }

void LineExtract32(const TFilterArea& area, const TLevelParams& params, koru::CImageTile32& image)
{
    uint8_t t[256];
    MakeLevelsLut8(t, params);
    // The false turns off progress reports for this walk.
    MonoWalk(area, image, false, [&](uint32_t* pixels, colour_filter::TTileClip clip,
                                     const colour_filter::TTileCoverage* cov) {
        for (int y = clip.y0; y < clip.y1; ++y) {
            uint32_t* row = pixels + y * colour_filter::kSide;
            for (int x = clip.x0; x < clip.x1; ++x) {
                const uint32_t p = row[x];
                // Results with alpha below 255 fail this test on a second run and are not
                // converted again.
                if ((p >> 24) != 255 || (cov && cov->At(x, y) < 128))
                    continue;
                const uint32_t corrected = uint32_t(t[p & 0xFF]) | uint32_t(t[(p >> 8) & 0xFF]) << 8 |
                                           uint32_t(t[(p >> 16) & 0xFF]) << 16 | 0xFF000000u;
                // The shift leaves the three colour bytes at 0: a corrected luma of 200 gives
                // alpha 55, stored as 0x37000000.
                row[x] = (255u - koru::GetLuma32(&corrected)) << 24;
            }
        }
    });
}
