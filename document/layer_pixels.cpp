/*
 * Works on a layer's pixels through tiled images, one per pixel format, whose 128 x 128 tiles are
 * either allocated or stand for one uniform value; the layer's kind selects the image. Liquify
 * reads displaced pixels from the work image and writes the layer's image, so the source tiles
 * must be in the work image before the jobs run. Colour picking averages a square around a canvas
 * point. Depth reduction first scans the tiles, then converts into the smaller format, and only
 * after that switches the kind, clears the old image and refreshes.
 */
#include "document/layer.h"
#include "document/tile_convert.h"

#include <algorithm>
#include <deque>
#include <type_traits>

#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_layer.h"

namespace {

// The shifts by 7 and the masks with this value minus 1 below depend on it being 128, so they have
// to change together.
constexpr int kLayerPixelsSide = 128;

// ---- Liquify ----

void RunWarpJobs(const std::vector<koru::WarpTileJob<koru::CImage32>>& jobs) { koru::RunWarpTileJobs32(jobs); }
// Overloading on the job type lets the LiquifyTiles template reach the runner of its own format.
void RunWarpJobs(const std::vector<koru::WarpTileJob<koru::CImage8>>& jobs) { koru::RunWarpTileJobs8(jobs); }
void RunWarpJobs(const std::vector<koru::WarpTileJob<koru::CImage1>>& jobs) { koru::RunWarpTileJobs1(jobs); }

bool TileHoldsData(const koru::CImageTile64& map, int64_t col, int64_t row)
{
    // The range test comes before the casts to int, so a far or negative 64-bit position simply
    // counts as a tile without data.
    if (col < 0 || row < 0 || col >= map.TilesX() || row >= map.TilesY())
        return false;
    return map.GetTile(int(col), int(row)) || map.UniformValue(int(col), int(row)) != 0;
}

// The 128 x 128 displacements of the map from canvas pixel (x, y) on, 0 outside the map: the map's own tile
// where (x, y) is a tile corner, else a copy assembled in scratch; null where the map holds nothing there.
const koru::CImage64* DisplacementAt(const koru::CImageTile64& map, int64_t x, int64_t y,
                                     std::deque<koru::CImage64>& scratch)
{
    // The shift rounds down for negative positions too: x = -28 spans columns -1 to 0, where a
    // division would give 0 for both ends.
    const int64_t col0 = x >> 7, row0 = y >> 7, col1 = (x + kLayerPixelsSide - 1) >> 7, row1 = (y + kLayerPixelsSide - 1) >> 7;
    if ((x & (kLayerPixelsSide - 1)) == 0 && (y & (kLayerPixelsSide - 1)) == 0 && TileHoldsData(map, col0, row0)) {
        // A tile with a non-zero uniform value has no pixels to point to, so it falls through and
        // is written out in scratch.
        if (const koru::CImage64* tile = map.GetTile(int(col0), int(row0)))
            return tile;
    }
    bool any = false;
    for (int64_t row = row0; row <= row1 && !any; ++row)
        for (int64_t col = col0; col <= col1 && !any; ++col)
            any = TileHoldsData(map, col, row);
    if (!any)
        return nullptr;
    // The jobs keep pointers to these images until they run. A deque leaves its earlier elements
    // in place when it grows at the end; a vector could move them.
    scratch.emplace_back(kLayerPixelsSide, kLayerPixelsSide);
    koru::CImage64& out = scratch.back();
    if (out.Width() != kLayerPixelsSide || out.Height() != kLayerPixelsSide) {
        scratch.pop_back();
        return nullptr;
    }
    for (int i = 0; i < kLayerPixelsSide; ++i) {
        uint64_t* dst = out.RowAddress(i);
        const int64_t yy = y + i;
        if (yy < 0 || yy >= map.Height()) {
            std::fill_n(dst, kLayerPixelsSide, uint64_t(0));
            continue;
        }
        const int row = int(yy >> 7), ty = int(yy & (kLayerPixelsSide - 1));
        // Each pass fills one run of the row. With x = -28, the first run is 28 zeros and the next
        // takes 100 values from column 0, if the map is that wide.
        for (int j = 0; j < kLayerPixelsSide;) {
            const int64_t xx = x + j;
            if (xx < 0 || xx >= map.Width()) {
                const int n = xx < 0 ? int(std::min<int64_t>(kLayerPixelsSide - j, -xx)) : kLayerPixelsSide - j;
                std::fill_n(dst + j, n, uint64_t(0));
                j += n;
                continue;
            }
            const int col = int(xx >> 7), tx = int(xx & (kLayerPixelsSide - 1));
            // A run ends at the end of the output row, of the map tile or of the map, whichever
            // comes first. With x = 100 in a wide map, 28 values come from column 0 and then 100
            // from column 1.
            const int n = int(std::min<int64_t>({kLayerPixelsSide - j, kLayerPixelsSide - tx, map.Width() - xx}));
            if (const koru::CImage64* tile = map.GetTile(col, row))
                std::copy_n(tile->RowAddress(ty) + tx, n, dst + j);
            else
                std::fill_n(dst + j, n, map.UniformValue(col, row));
            j += n;
        }
    }
    return &out;
}

// The liquify step on one pixel image: the new cells' tiles kept in the work image, then every layer tile
// under the canvas rectangle whose work tile holds something rebuilt from the displaced work pixels.
template <class TImage>
void LiquifyTiles(koru::CImageTile<TImage, 128>& image, koru::CImageTile<TImage, 128>& work,
                  const std::vector<TRect>& cells, const koru::CImageTile64& map, int kind, const TRect& rect,
                  int ofsx, int ofsy)
{
    // This has to finish before the jobs run: they read work and overwrite image, so a tile saved
    // later would already be displaced.
    for (const TRect& cell : cells) {
        const int col = cell.x / kLayerPixelsSide, row = cell.y / kLayerPixelsSide;
        if (work.CopyTile(col, row, image))
            work.TileAllocChecked(col, row);
    }
    TRect r = rect;
    if (r.w <= 0 || r.h <= 0)
        return;
    // Layer tiles are found in layer pixels and sampled at the exact offset, so layers whose offset is not
    // a multiple of 128 take their displacements from the canvas pixels they cover.
    r.Offset(-ofsx, -ofsy);
    // Growing the rectangle to the tile grid makes the divisions below exact. Canvas x 300 to 400
    // with ofsx = -40 is layer x 340 to 440, which grows to 256 to 512 and gives columns 2 and 3.
    r.AlignOutward(kLayerPixelsSide);
    const int c0 = std::max(0, r.x / kLayerPixelsSide), r0 = std::max(0, r.y / kLayerPixelsSide);
    // The sum is made in 64 bits so that a rectangle near the int limit does not overflow before
    // it is clamped to the grid.
    const int c1 = std::min(image.TilesX(), int((int64_t(r.x) + r.w) / kLayerPixelsSide));
    const int r1 = std::min(image.TilesY(), int((int64_t(r.y) + r.h) / kLayerPixelsSide));
    std::deque<koru::CImage64> scratch;
    std::vector<koru::WarpTileJob<TImage>> jobs;
    for (int row = r0; row < r1; ++row) {
        for (int col = c0; col < c1; ++col) {
            // A work tile that is unallocated with uniform value 0 gives no job, and the image's
            // tile there stays as it is.
            if (!work.GetTile(col, row) && work.UniformValue(col, row) == 0)
                continue;
            TImage* tile = image.TileAllocChecked(col, row);
            if (!tile)
                continue;
            koru::WarpTileJob<TImage> job;
            // The map is in canvas pixels, so the offset is added back. Column 1 of a layer with
            // ofsx = -28 starts at canvas x = 100, across two map tiles, and gets an assembled
            // copy.
            job.displacement = DisplacementAt(map, int64_t(col) * kLayerPixelsSide + ofsx, int64_t(row) * kLayerPixelsSide + ofsy, scratch);
            job.col = col;
            job.row = row;
            job.kind = kind;
            job.source = &work;
            job.tile = tile;
            jobs.push_back(job);
        }
    }
    // The jobs run while scratch is still alive, and each one writes a different tile of the
    // image.
    RunWarpJobs(jobs);
}

// ---- Colour pick ----

// Calls add for every pixel of the square of side 2 radius + 1 around (x, y); pixels outside read 0.
template <class TTiles, class TAdd>
void ForSquare(const TTiles& image, int x, int y, int radius, TAdd&& add)
{
    // A negative radius is taken as 0, which reads the single pixel at (x, y); radius 2 reads 25
    // pixels.
    radius = std::max(radius, 0);
    typename TTiles::Value v{};
    for (int64_t j = int64_t(y) - radius; j <= int64_t(y) + radius; ++j)
        for (int64_t i = int64_t(x) - radius; i <= int64_t(x) + radius; ++i) {
            // Cleared for each pixel, so that a position beyond the int range, where GetPixel is
            // not called, adds 0 and not the previous pixel's value.
            v = 0;
            if (j >= INT32_MIN && j <= INT32_MAX && i >= INT32_MIN && i <= INT32_MAX)
                image.GetPixel(&v, int(i), int(j));
            add(v);
        }
}

template <class TTiles>
uint8_t AverageValue(const TTiles& image, int x, int y, int radius, uint8_t scale)
{
    // The scale spreads 1-bit values over the 8-bit range before averaging. With 255, one set
    // pixel among 9 gives a mean of about 28, where unscaled values would give a ninth.
    koru::TValueSum sum;
    ForSquare(image, x, y, radius, [&](uint8_t v) { sum.Add8(uint8_t(v * scale)); });
    uint8_t out = 0;
    sum.Average8(&out);
    return out;
}

// The alpha-weighted mean colour of the square in its 32-bit form into out; false, out unchanged, when the
// mean is 0.
template <class TTiles>
bool AverageColour(const TTiles& image, int x, int y, int radius, uint32_t& out)
{
    using Value = typename TTiles::Value;
    koru::TColorSum sum;
    Value colour = 0;
    // A 64-bit image is averaged at its full depth and only the mean is converted to 32 bits.
    if constexpr (sizeof(Value) == 8) {
        ForSquare(image, x, y, radius, [&](uint64_t v) { sum.Add64(&v); });
        sum.Average64(&colour);
    } else {
        ForSquare(image, x, y, radius, [&](uint32_t v) { sum.Add32(&v); });
        sum.Average32(&colour);
    }
    if (colour == 0)
        return false;
    if constexpr (sizeof(Value) == 8)
        out = koru::Pixel64To32(&colour);
    else
        out = colour;
    return true;
}

// ---- Content ----

// Whether the tile at position i holds something: allocated or a non-zero uniform value.
template <class TTiles>
bool HoldsAt(const TTiles& image, int i)
{
    return image.Tiles()[i] || image.UniformValues()[i] != 0;
}

}  // namespace

template <class TTiles>
bool HasTileContent(const TTiles& image)
{
    // Without its tile arrays an image counts as empty.
    if (!image.Tiles() || !image.UniformValues())
        return false;
    for (int i = 0; i < image.TileCount(); ++i) {
        // Pixels are not read: an allocated tile counts as content even when all its pixels are 0.
        if (HoldsAt(image, i))
            return true;
    }
    return false;
}

// The template's body is in this source file, so code elsewhere links to these instantiations;
// another tile format needs its own line here.
template bool HasTileContent(const koru::CImageTile1&);
template bool HasTileContent(const koru::CImageTile8&);
template bool HasTileContent(const koru::CImageTile16&);
template bool HasTileContent(const koru::CImageTile32&);
template bool HasTileContent(const koru::CImageTile64&);

// ---- Liquify and work images ----

void CLayer::ApplyLiquifyTiles(const std::vector<TRect>& cells, const koru::CImageTile64& map, int interpolation,
                               const TRect& rect)
{
    // Any value other than bilinear or bicubic falls back to nearest.
    const int kind = interpolation == koru::kWarpBilinear || interpolation == koru::kWarpBicubic
                         ? interpolation
                         : koru::kWarpNearest;
    switch (GetKind()) {
    case kLayer32bpp:
        LiquifyTiles(m_image32, GetWork32(), cells, map, kind, rect, m_props.ofsx, m_props.ofsy);
        break;
    case kLayer8bpp:
        LiquifyTiles(m_image8, GetWork8(), cells, map, kind, rect, m_props.ofsx, m_props.ofsy);
        break;
    case kLayer1bpp:
        // A 1-bit pixel cannot hold an interpolated value, so the requested interpolation is
        // ignored here.
        LiquifyTiles(m_image1, GetWork1(), cells, map, koru::kWarpNearest, rect, m_props.ofsx, m_props.ofsy);
        break;
    default:
        break;
    }
}

void CLayer::SaveWorkImage()
{
    if (!IsPixelLayer())
        return;
    // The recorded size is compared before the copy, so that work images left from another layer
    // size are resized first.
    if (m_workWidth != GetWidth() || m_workHeight != GetHeight())
        ResizeWorkImages();
    switch (GetKind()) {
    case kLayer1bpp:
        GetWork1().CopyFrom(m_image1);
        break;
    case kLayer8bpp:
        GetWork8().CopyFrom(m_image8);
        break;
    case kLayer16bpp:
        GetWork16().CopyFrom(m_image16);
        break;
    case kLayer32bpp:
        GetWork32().CopyFrom(m_image32);
        break;
    default:
        GetWork64().CopyFrom(m_image64);
        break;
    }
}

// ---- Colour pick ----

bool CLayer::PickColor(int x, int y, uint32_t& out, int radius, bool transparentBase) const
{
    // A transparent base makes the pick succeed in any case; a white base makes it depend on what
    // the layer holds.
    out = transparentBase ? 0u : 0xFFFFFFFFu;
    bool found = transparentBase;
    // From canvas to layer pixels: canvas x = 50 with ofsx = -128 reads layer x = 178.
    x -= m_props.ofsx;
    y -= m_props.ofsy;
    switch (GetKind()) {
    case kLayer1bpp:
        // Coverage is not kept: a single set pixel in the square is enough for full black.
        if (AverageValue(m_image1, x, y, radius, 255) != 0) {
            out = 0xFF000000u;
            found = true;
        }
        break;
    case kLayer8bpp: {
        // The stored value is inverted into a grey. On the white base a mean of 55 gives 200, so
        // out is 0xFFC8C8C8, and a mean of 0 gives white, which still counts as found.
        const uint32_t v = 255u - AverageValue(m_image8, x, y, radius, 1);
        out = (out & 0xFF000000u) | v << 16 | v << 8 | v;
        found = true;
        break;
    }
    case kLayer32bpp:
        // The call stands before found because || stops at the first true operand; the other way
        // round, a transparent base would skip the averaging.
        found = AverageColour(m_image32, x, y, radius, out) || found;
        break;
    case kLayer64bpp:
        found = AverageColour(m_image64, x, y, radius, out) || found;
        break;
    default:
        break;
    }
    if (!transparentBase)
        out |= 0xFF000000u;
    return found;
}

// ---- Content and compaction ----

bool CLayer::HasPixels() const
{
    switch (GetKind()) {
    case kLayer1bpp:
        return HasTileContent(m_image1);
    case kLayer8bpp:
        return HasTileContent(m_image8);
    case kLayer16bpp:
        return HasTileContent(m_image16);
    case kLayer32bpp:
    // A pen layer is tested through the 32-bit image.
    case kLayerPen:
        return HasTileContent(m_image32);
    case kLayer64bpp:
        return HasTileContent(m_image64);
    default:
        return false;
    }
}

void CLayer::Optimize()
{
    switch (GetKind()) {
    case kLayer1bpp:
        m_image1.CompactAllTiles();
        break;
    case kLayer8bpp:
        m_image8.Optimize();
        break;
    case kLayer16bpp:
        m_image16.CompactAllTiles();
        break;
    case kLayer32bpp:
        m_image32.Optimize();
        break;
    case kLayer64bpp:
        m_image64.CompactAllTiles();
        break;
    default:
        break;
    }
}

// ---- Objects ----

bool CLayer::HasSelectedShapeObject() const
{
    if (!IsVector() || IsLocked())
        return false;
    for (int i = 0; i < m_objects.GetCount(); ++i) {
        if (!m_objects.IsSelected(i))
            continue;
        // One selected object of these kinds is enough; other selected objects are passed over.
        const int kind = m_objects.GetAt(i)->GetKind();
        if (kind == 2 || kind == 5 || kind == 9 || kind == 10)
            return true;
    }
    return false;
}

// ---- Depth reduction ----

namespace {

// Calls visit(tile, w, h) for every allocated tile with the size of its part inside the image, and
// uniform(value) for every unallocated one; either returns false to stop. False when stopped.
template <class TTiles, class TTile, class TUniform>
bool ForEachTile(const TTiles& image, TTile&& visit, TUniform&& uniform)
{
    for (int row = 0; row < image.TilesY(); ++row) {
        for (int col = 0; col < image.TilesX(); ++col) {
            // Tiles in the last column or row are cut to the image: at width 300, column 2 is 44
            // pixels wide. Whatever a tile holds past the edge has no say in the scan.
            const int w = std::min(kLayerPixelsSide, image.Width() - col * kLayerPixelsSide);
            const int h = std::min(kLayerPixelsSide, image.Height() - row * kLayerPixelsSide);
            const bool go = image.GetTile(col, row) ? visit(col, row, *image.GetTile(col, row), w, h)
                                                    : uniform(col, row, image.UniformValue(col, row));
            if (!go)
                return false;
        }
    }
    return true;
}

}  // namespace

// Reduces a 32-bit layer whose visible pixels share one colour: to 1 bit when they are all fully
// opaque, else to 8 bits that keep the alpha. The shared colour moves to the layer's color
// property. Returns false with the kind unchanged when the layer does not qualify or the
// conversion fails.
bool CLayer::ReduceDepth32()
{
    if (GetKind() != kLayer32bpp)
        return false;
    koru::CImageTile32& src = m_image32;
    uint32_t first = 0;
    bool seen = false, sameColour = true, allOpaque = true;
    auto count = [&](uint32_t v) {
        // A pixel with alpha 0 is ignored whatever its colour bits, so it cannot count as a second
        // colour.
        if ((v >> 24) == 0)
            return;
        if ((v >> 24) != 255)
            allOpaque = false;
        const uint32_t rgb = v & 0xFFFFFF;
        if (!seen) {
            first = rgb;
            seen = true;
        } else if (rgb != first) {
            // A second colour rules out both targets, since they share one layer colour.
            // 0x80FF0000 with 0xFFFF0000 still reduces to 8 bits; 0xFFFF0000 with 0xFF00FF00 does
            // not reduce.
            sameColour = allOpaque = false;
        }
    };
    const bool qualifies = ForEachTile(
        src,
        [&](int, int, const koru::CImage32& tile, int w, int h) {
            // Once a second colour turns up, the scan ends after the current row.
            for (int j = 0; j < h && (sameColour || allOpaque); ++j) {
                const uint32_t* p = tile.Data() + size_t(j) * kLayerPixelsSide;
                for (int i = 0; i < w; ++i)
                    count(p[i]);
            }
            return sameColour || allOpaque;
        },
        [&](int, int, uint32_t v) {
            count(v);
            return sameColour || allOpaque;
        });
    if (!qualifies)
        return false;

    // The 32-bit pixels stay until the whole image is converted, so running out of memory loses nothing.
    if (!allOpaque) {
        if (!tile_convert::ConvertTiles(src, m_image8, [](uint32_t v) { return uint8_t(v >> 24); }))
            return false;
        m_props.kind = kLayer8bpp;
        m_pyramid8.Resize();
    } else {
        // The scan has left only alpha 0 and 255 here, so the single bit loses no coverage.
        if (!tile_convert::ConvertTiles(src, m_image1, [](uint32_t v) { return uint8_t((v >> 24) == 255); }))
            return false;
        m_props.kind = kLayer1bpp;
        m_pyramid1.Resize();
    }
    m_image32.Clear();
    // With no visible pixel allOpaque is still true, so an empty layer becomes 1-bit with opaque
    // black.
    m_props.color = seen ? (0xFF000000 | first) : 0xFF000000;
    // Optimize chooses the image by kind, so it has to follow the switch to compact the new one.
    Optimize();
    Refresh(true);
    UpdateHistograms();
    return true;
}

// Reduces an 8-bit layer to 1 bit when its pixels are all 0 or 255; a single 254 inside the image
// prevents it. The layer's colour is not touched.
bool CLayer::ReduceDepth8()
{
    if (GetKind() != kLayer8bpp)
        return false;
    koru::CImageTile8& src = m_image8;
    auto binary = [](uint8_t v) { return v == 0 || v == 255; };
    const bool qualifies = ForEachTile(
        src,
        [&](int, int, const koru::CImage8& tile, int w, int h) {
            for (int j = 0; j < h; ++j) {
                const uint8_t* p = tile.Data() + size_t(j) * kLayerPixelsSide;
                if (!std::all_of(p, p + w, binary))
                    return false;
            }
            return true;
        },
        [&](int, int, uint8_t v) { return binary(v); });
    if (!qualifies)
        return false;

    // src refers to m_image8, so that image is cleared only after this has succeeded; on failure
    // the layer is still 8-bit.
    if (!tile_convert::ConvertTiles(src, m_image1, [](uint8_t v) { return uint8_t(v == 255); }))
        return false;
    m_props.kind = kLayer1bpp;
    m_pyramid1.Resize();
    m_image8.Clear();
    Optimize();
    Refresh(true);
    UpdateHistograms();
    return true;
}
