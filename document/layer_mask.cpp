/*
 * Keeps a layer's mask with its pyramid and thumbnail, burns the mask into the layer's pixels on
 * request, and renders a copy of a layer with a darker, more saturated rim. A mask change goes
 * into the tiled image first, then into the pyramid, then into the thumbnail, which is drawn from
 * a pyramid level, so that order matters. The rim render turns source alpha into an edge map,
 * widens the map through a work image, copies the source into the result and recolours that copy
 * in place. Full and rectangle renders share the edge map and the result, but a rectangle render
 * computes in a second map and copies over the finished part. A tile is either stored pixels or
 * one uniform value, and the helpers handle both.
 */
#include "document/layer_mask.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "canvas/base/perf_counters.h"
#include "canvas/base/view_options.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/span/span8.h"
#include "core/tile/tiled_blit.h"
#include "core/util/color_convert.h"
#include "document/document.h"
#include "document/layer.h"
#include "core/tile/tiled_blit.h"

namespace {

using koru::CImage1;
using koru::CImage16;
using koru::CImage32;
using koru::CImage8;
using koru::CImageTile1;
using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile8;

// The next three constants must agree: x >> kShift is the tile column and x & kLocal the column
// inside the tile. Pixel x = 300 lies in tile column 2 at local column 44.
constexpr int kLayerMaskSide = 128;
constexpr int kShift = 7;
constexpr int kLocal = kLayerMaskSide - 1;
constexpr int kPyramidLevels = 10;
constexpr int kDefaultThumbnailSize = 36;
// Strengths up to and including this value are dropped. Through the strength table that means an
// alpha gradient of 86 (entry 16) leaves no edge, while 87 (entry 17) does.
constexpr int kEdgeThreshold = 16;
constexpr uint32_t kOpaque = 0xFF000000u;

// Profiling slots of the edge renders.
constexpr int kSlotEdgeMap = 31;
constexpr int kSlotDilation = 32;
constexpr int kSlotCopies = 33;
constexpr int kSlotRecolour = 34;
constexpr int kSlotPyramid = 35;

// Falls back to the default size when there is no owner or the owner has no view options, so a
// mask without a document can still draw a thumbnail.
int ThumbnailSize(const CDocument* owner)
{
    const CViewOptions* view = owner ? owner->GetViewOptions() : nullptr;
    return view ? view->layerThumbnailSize : kDefaultThumbnailSize;
}

template <class TTiles>
void ReleaseImage(TTiles& image)
{
    image.FreeTiles();
    image.FreeRowBuffers();
}

// The tile range a pixel rectangle (inside the image) touches.
struct TTileRange {
    int col0, col1, row0, row1;  // inclusive
    // The rectangle must not be empty. The last pixel is Right() - 1, so x = 100 with width 28
    // ends at pixel 127 and stays in tile column 0.
    explicit TTileRange(const TRect& r)
        : col0(r.x >> kShift), col1((r.Right() - 1) >> kShift), row0(r.y >> kShift), row1((r.Bottom() - 1) >> kShift)
    {
    }
};

// Frees every tile the rectangle, grown by margin, touches.
template <class TTiles>
void FreeTilesOver(TTiles& image, TRect r, int margin)
{
    // r is a copy, so growing and clipping it leaves the caller's rectangle alone.
    r.Inflate(margin, margin);
    if (!ClipRectToSize(image.Size(), r))
        return;
    const TTileRange t(r);
    for (int row = t.row0; row <= t.row1; ++row)
        for (int col = t.col0; col <= t.col1; ++col)
            image.FreeTile(col, row);
}

// ---- Edge map ----

// Entry i: trunc(255 x (i / 255)^2.5).
struct TStrengthTable {
    uint8_t v[256];
    TStrengthTable()
    {
        // The power curve holds weak gradients down: i = 128 gives 45, not 128.
        for (int i = 0; i < 256; ++i)
            v[i] = uint8_t(std::min(255.0, std::floor(255.0 * std::pow(i / 255.0, 2.5))));
        // Set outright so that a full gradient gives 255 whatever rounding pow and floor produce.
        v[255] = 255;
    }
};

// Built on the first call and shared afterwards; the language makes the initialisation of a local
// static safe when several threads arrive at once.
const TStrengthTable& StrengthTable()
{
    static const TStrengthTable table;
    return table;
}

// The rim strength of a pixel of alpha a from the alphas of its four neighbours.
inline uint8_t EdgeStrength(const uint8_t* table, int a, int l, int r, int u, int d)
{
    // A fully transparent pixel gets no strength, so before widening the rim lies on the painted
    // side of a border.
    if (a == 0)
        return 0;
    // The gradient compares opposite neighbours, not the pixel with its neighbours. Since the zero
    // test comes first, a pixel with equal left and right and equal upper and lower alphas gets 0
    // even when those alphas are 0, as on a line one pixel wide.
    const int g = std::abs(l - r) + std::abs(u - d);
    if (g == 0)
        return 0;
    // Touching full transparency gives full strength however small the gradient is, so faint paint
    // gets a complete outline too.
    if (l == 0 || r == 0 || u == 0 || d == 0)
        return 255;
    // Two differences of up to 255 can add up to 510, beyond the end of the table.
    return table[std::min(g, 255)];
}

inline int AlphaAt(const CImageTile32& image, int x, int y)
{
    // Starting from 0 makes a position for which GetPixel writes nothing count as transparent.
    uint32_t v = 0;
    image.GetPixel(&v, x, y);
    return int(v >> 24);
}

// The slower route for pixels whose neighbours may lie in another tile or outside the image: the
// four neighbour alphas are fetched by image coordinates, and only the pixel's own alpha is passed
// in.
inline uint8_t CheckedStrength(const uint8_t* table, const CImageTile32& src, int a, int x, int y)
{
    return EdgeStrength(table, a, AlphaAt(src, x - 1, y), AlphaAt(src, x + 1, y), AlphaAt(src, x, y - 1),
                        AlphaAt(src, x, y + 1));
}

// Writes strengths above the threshold into one tile of the map, creating it only for a value that
// differs from its uniform value.
class CEdgeTileWriter {
public:
    // One writer serves one tile, so the tile lookup and the uniform value are fetched once
    // instead of for each pixel.
    CEdgeTileWriter(CImageTile8& map, int col, int row)
        : m_map(map), m_col(col), m_row(row), m_tile(map.GetTile(col, row)), m_uniform(map.UniformValue(col, row))
    {
    }
    void Put(int x, int y, uint8_t s)
    {
        // A weak strength is skipped, not written as 0, so an older value at that place would
        // survive. The renders therefore empty the map before building it.
        if (s <= kEdgeThreshold)
            return;
        if (!m_tile) {
            // A value equal to the uniform one is already represented without a tile. After a
            // failed allocation the writer gives up on this tile instead of trying again at the
            // next pixel.
            if (s == m_uniform || m_failed)
                return;
            m_tile = m_map.TileAlloc(m_col, m_row);
            if (!m_tile) {
                m_failed = true;
                return;
            }
        }
        m_tile->Data()[(y & kLocal) * kLayerMaskSide + (x & kLocal)] = s;
    }

private:
    CImageTile8& m_map;
    int m_col, m_row;
    CImage8* m_tile;
    uint8_t m_uniform;
    bool m_failed = false;
};

// Rim strengths of the alpha of src over area (inside both images, which have one size) into map.
void BuildEdgeMap(const CImageTile32& src, CImageTile8& map, const TRect& area)
{
    const uint8_t* table = StrengthTable().v;
    const int w = src.Width(), h = src.Height();
    const int lastCol = src.TilesX() - 1, lastRow = src.TilesY() - 1;
    const TTileRange t(area);
    for (int row = t.row0; row <= t.row1; ++row) {
        const int y0 = std::max(area.y, row * kLayerMaskSide), y1 = std::min(area.Bottom(), row * kLayerMaskSide + kLayerMaskSide);
        for (int col = t.col0; col <= t.col1; ++col) {
            const CImage32* tile = src.GetTile(col, row);
            const uint32_t uniform = src.UniformValue(col, row);
            // EdgeStrength returns 0 for transparent pixels, so a tile made up of them can be
            // skipped as a whole.
            if (!tile && (uniform >> 24) == 0)
                continue;
            const int x0 = std::max(area.x, col * kLayerMaskSide), x1 = std::min(area.Right(), col * kLayerMaskSide + kLayerMaskSide);
            CEdgeTileWriter out(map, col, row);
            if (!tile) {
                // One alpha inside: only pixels at the tile's or the image's edge can see another.
                const int a = int(uniform >> 24);
                // The columns to test in the inner rows: first and last of the tile, and last of
                // the image. With an image 300 wide, tile column 2 gives 256, 383 and 299, and 383
                // is then rejected because x1 is 300.
                const int rim[3] = {col * kLayerMaskSide, col * kLayerMaskSide + kLocal, w - 1};
                for (int y = y0; y < y1; ++y) {
                    const int ly = y & kLocal;
                    // In the top and bottom row of the tile and the last row of the image, the
                    // upper or lower neighbour lies outside, so the whole row is tested.
                    if (ly == 0 || ly == kLocal || y == h - 1) {
                        for (int x = x0; x < x1; ++x)
                            out.Put(x, y, CheckedStrength(table, src, a, x, y));
                        continue;
                    }
                    for (int k = 0; k < 3; ++k) {
                        const int x = rim[k];
                        // Drops columns outside the area and the image's last column where it
                        // coincides with a tile rim, as 383 does for a width of 384, so no pixel
                        // is computed twice.
                        if (x < x0 || x >= x1 || (k == 2 && (x == rim[0] || x == rim[1])))
                            continue;
                        out.Put(x, y, CheckedStrength(table, src, a, x, y));
                    }
                }
                continue;
            }
            // Tiles in the last column or row can reach past the image. Reading neighbours
            // straight from their memory could pick up cells that are not image pixels, so they
            // take the checked route throughout.
            const bool checkedTile = col == lastCol || row == lastRow;
            const uint32_t* px = tile->Data();
            for (int y = y0; y < y1; ++y) {
                const int ly = y & kLocal;
                const bool innerRow = !checkedTile && ly > 0 && ly < kLocal;
                const uint32_t* line = px + ly * kLayerMaskSide;
                for (int x = x0; x < x1; ++x) {
                    const int lx = x & kLocal;
                    const int a = int(line[lx] >> 24);
                    if (a == 0)
                        continue;
                    uint8_t s;
                    // Direct reads need all four neighbours inside this tile, which holds for
                    // local columns and rows 1 to 126. At 0 or 127 the pointer would run into the
                    // wrong row or out of the tile.
                    if (innerRow && lx > 0 && lx < kLocal) {
                        const uint32_t* p = line + lx;
                        s = EdgeStrength(table, a, int(p[-1] >> 24), int(p[1] >> 24), int(p[-kLayerMaskSide] >> 24),
                                         int(p[kLayerMaskSide] >> 24));
                    } else {
                        s = CheckedStrength(table, src, a, x, y);
                    }
                    out.Put(x, y, s);
                }
            }
        }
    }
}

// ---- Dilation ----

// Row r: the falloff weights for the distances 0..r.
constexpr uint8_t kDilationWeights[CLayerEdgeEffect::kMaxWidth][CLayerEdgeEffect::kMaxWidth + 1] = {
    {255, 128},
    {255, 255, 127},
    {255, 255, 170, 85},
    {255, 255, 255, 170, 85},
    {255, 255, 255, 189, 126, 63},
    {255, 255, 255, 255, 189, 126, 63},
    {255, 255, 255, 255, 204, 153, 102, 51},
    {255, 255, 255, 255, 255, 204, 153, 102, 51},
    {255, 255, 255, 255, 255, 210, 168, 126, 84, 42},
    {255, 255, 255, 255, 255, 255, 210, 168, 126, 84, 42},
};

// lut[d][v]: v at full weight, else trunc(v x w(d) / 255).
struct TWeightedValues {
    // Tabulating the products keeps the multiplication and division out of both filter passes.
    // With radius 2, a value of 200 at distance 2 has weight 127 and becomes 99.
    uint8_t lut[CLayerEdgeEffect::kMaxWidth + 1][256];
    explicit TWeightedValues(int radius)
    {
        for (int d = 0; d <= radius; ++d) {
            // Radius 1 uses row 0, so a radius of 0 would index before the table; DilateEdgeMap
            // returns before building this for 0.
            const int wgt = kDilationWeights[radius - 1][d];
            for (int v = 0; v < 256; ++v)
                lut[d][v] = uint8_t(wgt == 255 ? v : v * wgt / 255);
        }
    }
};

// The largest radius, 10, is less than a tile's side, so values cannot spread farther than into
// the directly adjacent tiles, and a 3 x 3 look is enough.
bool HasTileAround(const CImageTile8& map, int col, int row)
{
    for (int r = row - 1; r <= row + 1; ++r)
        for (int c = col - 1; c <= col + 1; ++c)
            if (map.GetTile(c, r))
                return true;
    return false;
}

// Raises the pixels of one row of a tile to line[lx] where that is larger, creating the tile only when a
// pixel rises above the uniform value. False when the tile could not be created.
bool RaiseTileRow(CImageTile8& image, int col, int row, int ly, const uint8_t* line, int lx0, int lx1)
{
    CImage8* tile = image.GetTile(col, row);
    if (!tile) {
        const uint8_t u = image.UniformValue(col, row);
        int k = lx0;
        // Looks for the first pixel that would rise above the uniform value. If there is none, the
        // row changes nothing and the tile stays uniform, which counts as success.
        while (k < lx1 && line[k] <= u)
            ++k;
        if (k == lx1)
            return true;
        tile = image.TileAlloc(col, row);
        if (!tile)
            return false;
    }
    uint8_t* dst = tile->Data() + ly * kLayerMaskSide;
    // Merging by maximum makes the order of calls irrelevant and lets later rows add to a tile
    // without lowering what is there.
    for (int k = lx0; k < lx1; ++k)
        if (line[k] > dst[k])
            dst[k] = line[k];
    return true;
}

// The falloff maximum filter of radius 1..10 over area: rows of area spread sideways into a work image,
// then columns of area spread up and down back into the map, which keeps its own values where larger.
// Tiles whose 3 x 3 tile neighbourhood holds no tile are skipped. False for a radius outside 0..10 or
// when the work image cannot be made.
bool DilateEdgeMap(CImageTile8& map, int radius, const TRect& area)
{
    if (radius < 0 || radius > CLayerEdgeEffect::kMaxWidth)
        return false;
    TRect a = area;
    if (radius == 0 || !ClipRectToSize(map.Size(), a))
        return true;
    const int w = map.Width(), h = map.Height();
    const TWeightedValues weights(radius);
    const TTileRange t(a);
    // The work image spans one tile column more on each side, on the map's tile grid.
    const int ox = std::max(0, (t.col0 - 1) * kLayerMaskSide), ex = std::min(w, (t.col1 + 2) * kLayerMaskSide);
    // Both origins are multiples of the tile side, so local coordinates are the same in the map
    // and the work image and only tile indices shift. If the first map column is 3, ox is 256,
    // workCol0 is 2, and map column 3 is work column 1.
    const int oy = t.row0 * kLayerMaskSide, ey = std::min(h, (t.row1 + 1) * kLayerMaskSide);
    CImageTile8 work;
    if (!work.Resize(ex - ox, ey - oy))
        return false;
    const int workCol0 = ox >> kShift;

    // Horizontal pass.
    std::vector<uint8_t> line(size_t(ex - ox) + kLayerMaskSide, 0);
    // One flag per tile column of the current tile row, so the neighbourhood test runs once per
    // tile and not once per pixel row.
    std::vector<uint8_t> active(size_t(t.col1 - t.col0 + 1));
    for (int row = t.row0; row <= t.row1; ++row) {
        bool anyActive = false;
        for (int col = t.col0; col <= t.col1; ++col) {
            const bool on = HasTileAround(map, col, row);
            active[size_t(col - t.col0)] = on ? 1 : 0;
            anyActive = anyActive || on;
        }
        if (!anyActive)
            continue;
        const int y0 = std::max(a.y, row * kLayerMaskSide), y1 = std::min(a.Bottom(), row * kLayerMaskSide + kLayerMaskSide);
        for (int y = y0; y < y1; ++y) {
            // lo and hi start inverted; hi still being -1 after the columns means that this row
            // had nothing to spread.
            int lo = INT_MAX, hi = -1;  // written span of line, in work columns
            for (int col = t.col0; col <= t.col1; ++col) {
                if (!active[size_t(col - t.col0)])
                    continue;
                const CImage8* tile = map.GetTile(col, row);
                const uint8_t uniform = map.UniformValue(col, row);
                if (!tile && !uniform)
                    continue;
                const uint8_t* src = tile ? tile->Data() + (y & kLocal) * kLayerMaskSide : nullptr;
                const int xs = col * kLayerMaskSide, xe = std::min(w, xs + kLayerMaskSide);
                for (int x = xs; x < xe; ++x) {
                    // A tile without storage still contributes its uniform value, so both forms of
                    // a tile spread alike.
                    const int v = src ? src[x - xs] : uniform;
                    if (!v)
                        continue;
                    // The span is cut at the image sides. It also stays inside line, because the
                    // work image starts one tile before the first column, or at 0, and the radius
                    // is at most 10.
                    const int l = std::max(0, x - radius), r = std::min(w - 1, x + radius);
                    for (int tx = l; tx <= r; ++tx) {
                        const uint8_t c = weights.lut[std::abs(tx - x)][v];
                        uint8_t& dst = line[size_t(tx - ox)];
                        // Overlapping spreads take the larger value and are not added, so a dense
                        // edge does not grow stronger than its strongest pixel.
                        if (c > dst)
                            dst = c;
                    }
                    lo = std::min(lo, l - ox);
                    hi = std::max(hi, r - ox);
                }
            }
            if (hi < 0)
                continue;
            const int wy = y - oy;
            for (int c = lo >> kShift; c <= hi >> kShift; ++c) {
                // The written span in local columns of this work tile. A span from 120 to 140
                // becomes 120..127 in tile 0 (k1 = 128) and 0..12 in tile 1 (k1 = 13).
                const int k0 = std::max(lo, c * kLayerMaskSide) - c * kLayerMaskSide, k1 = std::min(hi + 1, c * kLayerMaskSide + kLayerMaskSide) - c * kLayerMaskSide;
                RaiseTileRow(work, c, wy >> kShift, wy & kLocal, line.data() + c * kLayerMaskSide, k0, k1);
            }
            // The buffer is reused for the next row. Without zeroing the written span, old values
            // would be smeared downwards; clearing just that span keeps sparse rows cheap.
            std::memset(line.data() + lo, 0, size_t(hi - lo + 1));
        }
    }

    // Vertical pass: each map row takes the weighted maximum of the work rows within the radius.
    uint8_t out[kLayerMaskSide];
    // Target rows reach a radius above and below the area, whereas source rows stay inside it.
    const int ty0 = std::max(0, a.y - radius), ty1 = std::min(h, a.Bottom() + radius);
    for (int ty = ty0; ty < ty1; ++ty) {
        // The source rows within reach of ty. For an area starting at row 100 and radius 2, target
        // row 98 reads just row 100, at distance 2.
        const int sLo = std::max(a.y, ty - radius), sHi = std::min(a.Bottom() - 1, ty + radius);
        if (sLo > sHi)
            continue;
        for (int col = t.col0; col <= t.col1; ++col) {
            // Columns are cut to the area here, so the sideways spread beyond it in the work image
            // does not get back into the map.
            const int xs = std::max(a.x, col * kLayerMaskSide) - col * kLayerMaskSide;
            const int xe = std::min(a.Right(), col * kLayerMaskSide + kLayerMaskSide) - col * kLayerMaskSide;
            bool any = false;
            for (int sy = sLo; sy <= sHi; ++sy) {
                const CImage8* tile = work.GetTile(col - workCol0, (sy - oy) >> kShift);
                if (!tile)
                    continue;
                const uint8_t* src = tile->Data() + ((sy - oy) & kLocal) * kLayerMaskSide;
                const uint8_t* lut = weights.lut[std::abs(ty - sy)];
                // out is zeroed when the first work tile turns up, so columns without work tiles
                // cost neither the clearing nor the merge.
                if (!any) {
                    std::memset(out + xs, 0, size_t(xe - xs));
                    any = true;
                }
                for (int k = xs; k < xe; ++k) {
                    const uint8_t c = lut[src[k]];
                    if (c > out[k])
                        out[k] = c;
                }
            }
            // The pass reads from the work image and writes to the map, so rows already raised do
            // not feed into later ones and spread again.
            if (any)
                RaiseTileRow(map, col, ty >> kShift, ty & kLocal, out, xs, xe);
        }
    }
    return true;
}

// ---- Recolouring ----

// The edge value e of a pixel at strength 0..255, the pixel's saturation raised by it and black blended
// over it with the alpha kept in mode 0 (kind 1) or 1 (kind 2).
inline void RecolourPixel(uint32_t& p, int e, int strength, int mode)
{
    static const uint32_t kBlack = kOpaque;
    int m = e;
    if (strength != 255) {
        // Divides strength x e by 255 with shifts. Strength 128 and e = 200 give t = 25601, then
        // (100 + 25601) >> 8 = 100. At strength 255 the edge value is used unchanged.
        const int t = strength * e + 1;
        m = ((t >> 8) + t) >> 8;
    }
    float hue = 0, sat = 0, val = 0;
    RgbToHsv(p, hue, sat, val);
    // A grey has no meaningful hue, so raising its saturation would tint it; it goes straight to
    // the darkening.
    if (sat != 0) {
        // The rise is at most 0.25: with m = 255 a saturation of 0.5 becomes 0.75, and 0.9 stops
        // at 1.
        sat = std::min(sat + (float(m) / 255.0f) * 0.25f, 1.0f);
        uint8_t bgr[3];
        HsvToRgb(hue, sat, val, bgr);
        // Takes the alpha from the old pixel and the colour from the conversion, so the coverage
        // is unchanged.
        p = (p & kOpaque) | (uint32_t(bgr[2]) << 16) | (uint32_t(bgr[1]) << 8) | bgr[0];
    }
    // Black is applied with at most 25 (255 / 10) in mode 0 and 85 (255 / 3) in mode 1.
    if (mode == 0 || mode == 1)
        BlendPixelAlphaLocked32(&p, &kBlack, uint8_t(mode == 0 ? m / 10 : m / 3));
}

// One tile of the result over the part of clip inside it. A uniform result tile with a visible alpha is
// created at its first edge pixel, so the look does not depend on how the pixels are stored.
void RecolourTile(CImageTile32& result, const CImage8& edge, int col, int row, int mode, int strength,
                  const TRect& clip)
{
    CImage32* tile = result.GetTile(col, row);
    // Recolouring keeps the alpha, so on a fully transparent uniform tile it would show nothing;
    // no storage is created for it.
    if (!tile && (result.UniformValue(col, row) >> 24) == 0)
        return;
    const int x0 = std::max(clip.x, col * kLayerMaskSide), x1 = std::min(clip.Right(), col * kLayerMaskSide + kLayerMaskSide);
    const int y0 = std::max(clip.y, row * kLayerMaskSide), y1 = std::min(clip.Bottom(), row * kLayerMaskSide + kLayerMaskSide);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* e = edge.Data() + (y & kLocal) * kLayerMaskSide;
        for (int x = x0; x < x1; ++x) {
            const int ev = e[x & kLocal];
            // Tested before the allocation below, so an edge tile that is zero inside the clip
            // leaves a uniform result tile uniform.
            if (!ev)
                continue;
            if (!tile) {
                tile = result.TileAlloc(col, row);
                if (!tile)
                    return;
            }
            RecolourPixel(tile->Data()[(y & kLocal) * kLayerMaskSide + (x & kLocal)], ev, strength, mode);
        }
    }
}

// The result recoloured from the edge map over clip (inside both images); only tiles of the map that
// exist are visited.
void RecolourFromEdgeMap(CImageTile32& result, const CImageTile8& map, int mode, int strength, const TRect& clip)
{
    // The setter accepts any integer, while RecolourPixel's scaling expects 0..255.
    strength = std::clamp(strength, 0, 255);
    const TTileRange t(clip);
    for (int row = t.row0; row <= t.row1; ++row)
        for (int col = t.col0; col <= t.col1; ++col)
            if (const CImage8* edge = map.GetTile(col, row))
                RecolourTile(result, *edge, col, row, mode, strength, clip);
}

}  // namespace

// ---- Mask ----

CLayerMask::CLayerMask()
{
    // The pyramid is given the address of this object's own image, so an object copied member by
    // member would have a pyramid tied to the wrong mask.
    m_pyramid.SetSource(&m_image);
}

bool CLayerMask::Resize(int w, int h)
{
    // The image goes first because the pyramid takes its size from it. The thumbnail is not
    // touched; GetOrCreateMask refreshes it after calling this.
    const bool ok = m_image.Resize(w, h);
    m_pyramid.Resize();
    return ok;
}

// Leaves the thumbnail as it was, so UpdateThumbnail is needed for it to show the cleared mask.
void CLayerMask::Clear()
{
    m_image.Clear();
    m_pyramid.ClearLevels();
}

bool CLayerMask::CopyFrom(const CLayerMask& src)
{
    if (&src == this)
        return true;
    // A failure is kept for the return value while the settings are still copied and the pyramid
    // rebuilt. The owner is not copied, so the thumbnail size comes from this mask's own document.
    const bool ok = m_image.CopyFrom(src.m_image);
    m_enabled = src.m_enabled;
    m_ofsx = src.m_ofsx;
    m_ofsy = src.m_ofsy;
    // The source may have another size, so the levels are resized before they are rebuilt.
    m_pyramid.Resize();
    RebuildMipmaps();
    return ok;
}

void CLayerMask::ResizePyramid()
{
    m_pyramid.Resize();
}

void CLayerMask::RebuildMipmaps()
{
    m_pyramid.Rebuild();
    m_pyramid.CompactRect(0, 0, m_image.Width(), m_image.Height());
    // Comes last because the thumbnail may be drawn from a level that was just rebuilt.
    UpdateThumbnail();
}

void CLayerMask::RebuildMipmapsRect(int x, int y, int w, int h)
{
    // Compaction is skipped when the rebuild returns false; the thumbnail is redrawn in full
    // either way.
    if (m_pyramid.RebuildRect(x, y, w, h, kPyramidLevels))
        m_pyramid.CompactRect(x, y, w, h);
    UpdateThumbnail();
}

void CLayerMask::UpdateThumbnail()
{
    UpdateThumbnail(ThumbnailSize(m_owner));
}

void CLayerMask::UpdateThumbnail(int size)
{
    TRect fit;
    FitSizeKeepAspect(size, size, m_image.Width(), m_image.Height(), fit);
    m_thumbnail.Resize(fit.w, fit.h);
    // Filling comes before the early return below, so an empty mask gives a thumbnail of zeros and
    // not leftovers of the previous one.
    m_thumbnail.Fill(0);
    const int tw = m_thumbnail.Width(), th = m_thumbnail.Height();
    const int level = CMipmap16::LevelForSize(m_image.Width(), m_image.Height(), tw, th);
    // Level 0 is the mask image itself and is taken directly; other levels come from the pyramid
    // and may be null, which the next test catches.
    const CImageTile16* source = level == 0 ? &m_image : m_pyramid.GetLevel(level);
    if (!source || source->GetUsedRect().IsEmpty())
        return;
    m_thumbnail.StretchFromTiled(*source, 0, 0, tw, th, 3, nullptr);
}

// ---- Mask on the layer ----

CLayerMask* CLayer::GetOrCreateMask(int target)
{
    // An existing mask is returned as it is, and target is then ignored.
    if (m_mask)
        return m_mask.get();
    // The mask is prepared in a local pointer and handed to the layer when complete, so a failed
    // allocation or resize leaves the layer without a mask and its properties unchanged.
    std::unique_ptr<CLayerMask> mask(new (std::nothrow) CLayerMask());
    if (!mask || !mask->Resize(GetWidth(), GetHeight()))
        return nullptr;
    // The owner must be set before the thumbnail is drawn, since the size is read from the owner's
    // view options.
    mask->SetOwner(m_owner);
    mask->UpdateThumbnail();
    m_mask = std::move(mask);
    m_props.maskTarget = m_mask->IsEnabled() ? target : 0;
    return m_mask.get();
}

bool CLayer::RemoveMask()
{
    if (!m_mask)
        return false;
    m_mask.reset();
    // The target is reset together with the mask, so the properties do not refer to a mask that is
    // gone.
    m_props.maskTarget = 0;
    return true;
}

bool CLayer::ApplyMask()
{
    if (!m_mask)
        return false;
    const CImageTile16& mask = m_mask->GetImage();
    // Both offsets are on the canvas; their difference is the mask's position in layer pixels. A
    // mask at 30 on a layer at 10 starts at layer column 20.
    const int dx = m_mask->GetOffsetX() - m_props.ofsx, dy = m_mask->GetOffsetY() - m_props.ofsy;
    const int w = mask.Width(), h = mask.Height();
    // The larger the mask value, the more is taken away. The 64- and 32-bit layers use the
    // proportional erase, the 8- and 1-bit layers the locked subtraction.
    switch (GetKind()) {
    case kLayer64bpp: {
        TBlendContext64 ctx;
        ctx.Init(kOpEraseProportional);
        ctx.opacity = 0xFFFF;
        koru::BltRectTile16ToTile64(&ctx, m_image64, dx, dy, mask, 0, 0, w, h, nullptr);
        break;
    }
    case kLayer32bpp: {
        TBlendContext32 ctx;
        ctx.Init(kOpEraseProportional);
        koru::BltRectTile16ToTile32(&ctx, m_image32, dx, dy, mask, 0, 0, w, h, nullptr);
        break;
    }
    case kLayer8bpp: {
        TBlendContext8 ctx;
        ctx.Init(kOpSubLocked);
        ctx.opacity = 255;
        koru::BltRectTile16ToTile8(&ctx, m_image8, dx, dy, mask, 0, 0, w, h, nullptr);
        break;
    }
    case kLayer1bpp: {
        TBlendContextBits ctx;
        ctx.Init(kOpSubLocked);
        koru::BltRectTile16ToTile1(&ctx, m_image1, dx, dy, mask, 0, 0, w, h, nullptr);
        break;
    }
    default:
        // No pixels the mask could be applied to: the mask stays, so nothing it hides comes back.
        return false;
    }
    // Done after the blit, because mask refers to the image inside m_mask. Keeping the mask would
    // hide the same pixels a second time.
    return RemoveMask();
}

// ---- Edge effect ----

CLayerEdgeEffect::CLayerEdgeEffect()
{
    m_resultPyramid.SetSource(&m_result);
}

void CLayerEdgeEffect::SetKind(int kind)
{
    m_kind = kind;
    // The size test avoids calling SizeImages before the layer size is known, which would just
    // clear. Kind 0 leaves existing images alone: the next render empties them and the next Resize
    // releases them.
    if (m_kind != 0 && m_layerWidth > 0 && m_layerHeight > 0)
        SizeImages(m_layerWidth, m_layerHeight);
}

void CLayerEdgeEffect::CopySettingsFrom(const CLayerEdgeEffect& src)
{
    m_width = src.m_width;
    m_strength = src.m_strength;
    // Goes through the setter so that the images get this layer's size, not that of src.
    SetKind(src.m_kind);
}

bool CLayerEdgeEffect::SizeImages(int w, int h)
{
    if (w < 1 || h < 1) {
        Clear();
        return false;
    }
    auto sized = [w, h](const auto& image) { return image.Width() == w && image.Height() == h; };
    // With matching sizes the contents are kept, and rectangle renders rely on that for the pixels
    // outside their rectangle. All three are compared because an earlier attempt may have resized
    // just some of them.
    if (sized(m_result) && sized(m_edgeMap) && sized(m_rectEdgeMap))
        return true;
    const bool ok = m_edgeMap.Resize(w, h) && m_rectEdgeMap.Resize(w, h) && m_result.Resize(w, h);
    m_resultPyramid.Resize();
    if (!ok)
        Clear();
    return ok;
}

void CLayerEdgeEffect::FreeImages()
{
    ReleaseImage(m_edgeMap);
    ReleaseImage(m_rectEdgeMap);
    ReleaseImage(m_result);
    m_resultPyramid.Resize();
}

void CLayerEdgeEffect::Resize(int w, int h)
{
    // Stored for kind 0 too, so that SetKind can size the images when the effect is switched on
    // later.
    m_layerWidth = w;
    m_layerHeight = h;
    if (m_kind != 0) {
        m_edgeMap.Resize(w, h);
        m_rectEdgeMap.Resize(w, h);
        m_result.Resize(w, h);
        m_resultPyramid.Resize();
    } else if (m_result.Width() != 0) {
        FreeImages();
    }
}

void CLayerEdgeEffect::Clear()
{
    m_edgeMap.Clear();
    m_rectEdgeMap.Clear();
    m_result.Clear();
    m_resultPyramid.ClearLevels();
}

void CLayerEdgeEffect::RenderFrom32(const CImageTile32& image32, const TRect* rect)
{
    if (m_kind == 0) {
        Clear();
        return;
    }
    if (!SizeImages(image32.Width(), image32.Height()))
        return;
    const int mode = Mode();
    const TRect whole(0, 0, m_result.Width(), m_result.Height());
    if (!rect) {
        if (mode >= 0) {
            // BuildEdgeMap skips weak strengths without erasing, so edges of the previous render
            // would remain without this.
            m_edgeMap.Clear();
            BuildEdgeMap(image32, m_edgeMap, whole);
            // Width 1 is the detected rim itself; width 3 dilates by a radius of 2.
            if (m_width > 1)
                DilateEdgeMap(m_edgeMap, m_width - 1, whole);
        }
        // The result is copied afresh before recolouring, which works in place; without the copy,
        // repeated renders would darken the same pixels again and again.
        m_result.CopyFrom(image32);
        if (mode >= 0)
            RecolourFromEdgeMap(m_result, m_edgeMap, mode, m_strength, whole);
        m_resultPyramid.Rebuild();
        return;
    }
    TRect r = *rect;
    if (!ClipRectToSize(m_result.Size(), r))
        return;
    // A kind that is neither 0, 1 nor 2 shows the plain pixels, so no edge map is built.
    if (mode < 0) {
        m_result.CopyRect(image32, r);
        m_resultPyramid.RebuildRect(r, kPyramidLevels);
        return;
    }
    TRect work = r;
    // Pixels in r can receive strengths from width - 1 pixels away. For width 3 that is 2, and the
    // margin of 4 covers it, so the part inside r does not depend on where the rectangle was cut.
    work.Inflate(m_width + 1, m_width + 1);
    ClipRectToSize(m_result.Size(), work);
    // The work map holds no tile between renders; the dilation reaches at most kMaxWidth past the work area.
    FreeTilesOver(m_rectEdgeMap, work, kMaxWidth);
    {
        CPerfScope scope(kSlotEdgeMap);
        BuildEdgeMap(image32, m_rectEdgeMap, work);
    }
    {
        CPerfScope scope(kSlotDilation);
        if (m_width > 1)
            DilateEdgeMap(m_rectEdgeMap, m_width - 1, work);
    }
    {
        CPerfScope scope(kSlotCopies);
        TBlendContext8 copy;
        copy.Init(kOpCopy);
        // Just r is copied: towards the rim of the work area the widened strengths lack sources
        // from outside and must not reach the shared map. Copying also replaces old strengths in r
        // that have since vanished.
        m_edgeMap.BltRectNoMask(&copy, r.x, r.y, m_rectEdgeMap, r.x, r.y, r.w, r.h);
        m_result.CopyRect(image32, r);
    }
    {
        CPerfScope scope(kSlotRecolour);
        // Runs after both copies, since it needs the new strengths and the untouched source pixels
        // in r.
        RecolourFromEdgeMap(m_result, m_edgeMap, mode, m_strength, r);
    }
    FreeTilesOver(m_rectEdgeMap, work, kMaxWidth);
    // This scope lasts to the end of the function and so times the pyramid rebuild.
    CPerfScope scope(kSlotPyramid);
    m_resultPyramid.RebuildRect(r, kPyramidLevels);
}

void CLayerEdgeEffect::RenderFrom8(const CImageTile8& image8, const TRect* rect, uint32_t colour)
{
    if (m_kind == 0) {
        Clear();
        return;
    }
    if (!SizeImages(image8.Width(), image8.Height()))
        return;
    TBlendContext32 ctx;
    ctx.Init(kOpCopy);
    // The paint colour is made opaque, so the coverage in the source alone decides the
    // transparency.
    ctx.colour = colour | kOpaque;
    if (rect) {
        TRect r = *rect;
        if (!ClipRectToSize(m_result.Size(), r))
            return;
        koru::PaintMasked32(&ctx, m_result, r.x, r.y, image8, r.x, r.y, r.w, r.h, nullptr);
        CPerfScope scope(kSlotPyramid);
        m_resultPyramid.RebuildRect(r, kPyramidLevels);
        return;
    }
    const TSpanFunc8To32 span = GetSpanFunc8To32(&ctx);
    const uint32_t rgb = colour & ~kOpaque;
    for (int row = 0; row < image8.TilesY(); ++row) {
        for (int col = 0; col < image8.TilesX(); ++col) {
            const CImage8* src = image8.GetTile(col, row);
            if (!src) {
                const uint8_t u = image8.UniformValue(col, row);
                // A uniform tile is converted without storage, with its coverage as the alpha:
                // colour 0x112233 and u = 128 give 0x80112233. Coverage 0 gives plain 0, with no
                // colour left in transparent pixels.
                m_result.SetTileValue(col, row, u ? rgb | (uint32_t(u) << 24) : 0u);
                continue;
            }
            CImage32* dst = m_result.TileAlloc(col, row);
            if (!dst)
                continue;
            // Tiles are converted at full size, including those that reach past the image edge, so
            // no clipping is needed.
            for (int j = 0; j < kLayerMaskSide; ++j)
                span(&ctx, dst->Data() + j * kLayerMaskSide, src->Data() + j * kLayerMaskSide, kLayerMaskSide);
        }
    }
    CPerfScope scope(kSlotPyramid);
    m_resultPyramid.Rebuild();
}

void CLayerEdgeEffect::RenderFrom1(const CImageTile1& image1, const TRect* rect, uint32_t colour)
{
    if (m_kind == 0) {
        Clear();
        return;
    }
    if (!SizeImages(image1.Width(), image1.Height()))
        return;
    const uint32_t paint = colour | kOpaque;
    if (rect) {
        TRect r = *rect;
        if (!ClipRectToSize(m_result.Size(), r))
            return;
        TBlendContext32 ctx;
        ctx.Init(kOpCopy);
        ctx.colour = paint;
        koru::BltRectTile1ToTile32(&ctx, m_result, r.x, r.y, image1, r.x, r.y, r.w, r.h, nullptr);
        CPerfScope scope(kSlotPyramid);
        m_resultPyramid.RebuildRect(r, kPyramidLevels);
        return;
    }
    for (int row = 0; row < image1.TilesY(); ++row) {
        for (int col = 0; col < image1.TilesX(); ++col) {
            const CImage1* src = image1.GetTile(col, row);
            if (!src) {
                // The lowest bit of the uniform value decides for the whole tile: opaque paint or
                // fully transparent.
                m_result.SetTileValue(col, row, (image1.UniformValue(col, row) & 1) ? paint : 0u);
                continue;
            }
            if (CImage32* dst = m_result.TileAlloc(col, row))
                koru::CopyImage1ToImage32(*dst, 0, 0, *src, paint);
        }
    }
    CPerfScope scope(kSlotPyramid);
    // The levels are derived from the result, so the rebuild waits until the tiles have been
    // written.
    m_resultPyramid.Rebuild();
}
