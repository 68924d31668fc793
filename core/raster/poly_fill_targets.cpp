// The targets of the polygon filler: how each draws a span and writes one pixel of coverage, and the
// fill entries.
//
// Pixel writes (coverage c on the target's opacity scale):
//   target      normal                      maximum                       alternate
//   CImage32    CImage32::BlendPixel        CImage32::MaxAlphaPixel       nothing
//   CImage8     CImage8::LerpPixel          CImage8::MaxPixelScaled       nothing
//   tiled 1     CImage1::SetPixelIfCovered  nothing                       nothing
//   tiled 8     CImage8::LerpPixel          CImage8::MaxPixelScaled       nothing
//   tiled 16    CImageTile16::LerpPixel     CImageTile16::MaxPixelScaled  nothing
//   tiled 32    CImage32::BlendPixel        CImage32::MaxAlphaPixel       nothing
//   tiled 64    CImageTile64::BlendPixel    CImageTile64::MaxAlphaBlendPixel  CImage64::BlendPixelCoverage
// The plain-image operations run on the rows themselves with the same kernels; on tiled targets a tile
// is created only for a pixel whose value the write changes (see WriteTileRun).

#include <algorithm>
#include <type_traits>

#include "core/blend/blend_kernels.h"
#include "core/raster/poly_fill_scan.h"

using namespace koru;

namespace {

// ---- Single-pixel operations on a value, as the plain images' pixel operations compute them ----

struct TLerp8 {
    uint8_t v;
    // The scan hands over c on the target's opacity scale, which ends at 255 for the targets using
    // this operation, so the narrowing keeps the value.
    void operator()(uint8_t& p, uint32_t c) const { LerpPixel8(&p, &v, uint8_t(c)); }
};

struct TMaxScaled8 {
    uint8_t v;
    void operator()(uint8_t& p, uint32_t c) const
    {
        const uint8_t s = uint8_t(R8(uint32_t(v) * c));
        // An equal result stores the value already there, so WriteTileRun's trial on a copy sees
        // no change and creates no tile for it.
        if (s >= p)
            p = s;
    }
};

struct TBlend32 {
    uint32_t colour;
    void operator()(uint32_t& p, uint32_t c) const { p = BlendPixelPaint32(p, colour, uint8_t(c)); }
};

struct TMaxAlpha32 {
    uint32_t colour;
    void operator()(uint32_t& p, uint32_t c) const
    {
        // The colour's alpha, its top byte, is scaled by the coverage and competes with the
        // pixel's alpha. The larger one wins outright: the pixel takes the new colour channels
        // unmixed. On a tie, say 200 against 200, the strict comparison keeps the old pixel and
        // its colour.
        const uint32_t a = R8((colour >> 24) * c);
        if ((p >> 24) < a)
            p = (colour & 0x00FFFFFFu) | (a << 24);
    }
};

struct TBlendCoverage64 {
    uint64_t colour;
    // The coverage keeps 16 bits here because the one target that uses this operation has kWide
    // set and so works on 0..65535.
    void operator()(uint64_t& p, uint32_t c) const { BlendPixelOverLerpAlpha64(&p, &colour, uint16_t(c)); }
};

// 1-bit: the bit is set to the value where the coverage is at least 128.
struct TSetIfCovered1 {
    uint8_t bit;
    // Returns the new bit instead of changing it in place, since a packed bit cannot be bound to a
    // reference; WriteTileRun has a separate branch for this form. The coverage arrives with
    // opacity, texture and mask applied, so a wholly covered pixel can still fall below 128 and
    // keep its old bit.
    uint8_t operator()(uint8_t p, uint32_t c) const { return c >= 128 ? bit : p; }
};

// Columns xa .. xb of row y of a plain row.
template <class TValue, class TOp>
inline void WriteRowRun(TValue* row, int xa, int xb, const uint32_t* c, const TOp& op)
{
    // A null row is left before any pointer is formed from it, and its pixels are dropped.
    if (!row)
        return;
    // The coverage array is indexed by target column, not from the start of the run, so both
    // pointers move by xa. Both ends are inclusive: columns 3 .. 10 are 8 pixels, read from c + 3.
    // WriteCoverage takes restrict pointers, so the row and the coverage must not overlap.
    poly_detail::WriteCoverage(row + xa, c + xa, xb - xa + 1, op);
}

// Columns xa .. xb of row y of a tiled image, tile by tile. Over an unallocated tile the pixels that the
// write would leave at the tile's value are passed over; the tile is created at the first pixel that
// changes. A tile that cannot be created drops its pixels.
template <class TTiled, class TOp>
void WriteTileRun(TTiled& t, int y, int xa, int xb, const uint32_t* c, const TOp& op)
{
    using Value = typename TTiled::Value;
    // One-bit tiles pack eight pixels into a byte, so they need their own loops, with an operation
    // that returns the bit; the other tiles hand out a reference to each pixel.
    constexpr bool kBits = std::is_same_v<typename TTiled::Image, CImage1>;
    constexpr int kSide = TTiled::kSide;
    // The shift and the mask split y into a tile row and a row inside that tile, which needs a
    // side that is a power of two. With tiles of 128, y = 300 gives tile row 2 and inner row 44.
    const int row = y >> TTiled::kShift, iy = y & (kSide - 1);
    int x = xa;
    while (x <= xb) {
        const int col = x >> TTiled::kShift;
        // Last column handled in this pass: the end of the tile or of the run, whichever comes
        // first. With tiles of 128, a run 100 .. 300 is done as 100 .. 127, 128 .. 255 and 256 ..
        // 300.
        const int end = std::min(xb, col * kSide + kSide - 1);
        typename TTiled::Image* tile = t.GetTile(col, row);
        if (!tile) {
            Value u = t.UniformValue(col, row);
            if constexpr (kBits) {
                // The operation returns a bare 0 or 1 for a covered pixel. Without the mask, a
                // uniform value such as 255 would differ from a set bit of 1 and the tile would be
                // created for no change.
                u &= 1;
                while (x <= end && op(u, c[x]) == u)
                    ++x;
            } else {
                for (; x <= end; ++x) {
                    // The operation changes its argument, so it is tried on a copy and u stays the
                    // reference value for the next column.
                    Value p = u;
                    op(p, c[x]);
                    if (p != u)
                        break;
                }
            }
            // No pixel of this stretch would change, so the tile stays unallocated; x already
            // stands on the first column of the next tile.
            if (x > end)
                continue;
            // The columns passed over above are not visited again, so this relies on a new tile
            // starting out filled with its uniform value. Writing resumes at x, the first pixel
            // that changes.
            tile = t.TileAlloc(col, row);
            if (!tile) {
                // Without this step the loop would come back to the same column and ask for the
                // same tile again without end.
                x = end + 1;
                continue;
            }
        }
        if constexpr (kBits) {
            uint8_t* bits = tile->RowAddress(iy);
            for (; x <= end; ++x) {
                const int i = x & (kSide - 1);
                uint8_t& b = bits[i >> 3];
                // The lowest bit of a byte is its leftmost pixel: inner column 44 is byte 5, mask
                // 16.
                const uint8_t mask = uint8_t(1u << (i & 7));
                const uint8_t bit = op(uint8_t((b & mask) ? 1 : 0), c[x]);
                // The bit is written both ways, so a fill with value 0 clears covered pixels, and
                // uncovered ones get back the bit they had.
                b = bit ? uint8_t(b | mask) : uint8_t(b & ~mask);
            }
        } else {
            poly_detail::WriteCoverage(tile->PixelAtUnchecked(x & (kSide - 1), iy), c + x, end - x + 1, op);
            x = end + 1;
        }
    }
}

template <class TImage>
struct TPolyTargetSize {
    static int Width(const TImage& t) { return t.Width(); }
    static int Height(const TImage& t) { return t.Height(); }
};

}  // namespace

// WriteAlternate is empty here, and the coverage scan tests alternateWrite before maximumWrite.
// With alternateWrite set, that path therefore leaves the image unchanged, yet the fill can still
// return true.
template <>
struct TPolyTarget<CImage32> : TPolyTargetSize<CImage32> {
    using Colour = uint32_t;
    // ClampOpacity reads this flag and limits the opacity to 0..255, which is why the casts to a
    // byte in Span and SpanAA lose nothing.
    static constexpr bool kWide = false;
    static void Span(CImage32& t, int x0, int x1, int y, Colour colour, int o)
    {
        t.DrawHLine(x0, x1, y, colour, uint8_t(o));
    }
    static void SpanAA(CImage32& t, double x0, double x1, int y, Colour colour, int o)
    {
        t.DrawHLineAA(x0, x1, y, colour, uint8_t(o));
    }
    static void WriteNormal(CImage32& t, int y, int xa, int xb, const uint32_t* c, Colour colour)
    {
        // The coverage scan skips rows outside the image before it writes and keeps xa and xb
        // inside the width, so the run is not clipped again here.
        WriteRowRun(t.RowAddress(y), xa, xb, c, TBlend32{colour});
    }
    static void WriteMaximum(CImage32& t, int y, int xa, int xb, const uint32_t* c, Colour colour)
    {
        WriteRowRun(t.RowAddress(y), xa, xb, c, TMaxAlpha32{colour});
    }
    static void WriteAlternate(CImage32&, int, int, int, const uint32_t*, Colour) {}
};

template <>
struct TPolyTarget<CImage8> : TPolyTargetSize<CImage8> {
    using Colour = uint8_t;
    static constexpr bool kWide = false;
    static void Span(CImage8& t, int x0, int x1, int y, Colour v, int o) { t.DrawHLine(x0, x1, y, v, uint8_t(o)); }
    static void SpanAA(CImage8& t, double x0, double x1, int y, Colour v, int o)
    {
        t.DrawHLineAA(x0, x1, y, v, uint8_t(o));
    }
    static void WriteNormal(CImage8& t, int y, int xa, int xb, const uint32_t* c, Colour v)
    {
        WriteRowRun(t.RowAddress(y), xa, xb, c, TLerp8{v});
    }
    static void WriteMaximum(CImage8& t, int y, int xa, int xb, const uint32_t* c, Colour v)
    {
        WriteRowRun(t.RowAddress(y), xa, xb, c, TMaxScaled8{v});
    }
    static void WriteAlternate(CImage8&, int, int, int, const uint32_t*, Colour) {}
};

// The runs of every tiled target are its own DrawHLine and DrawHLineAA.
template <class TImage>
struct TPolyTiledBase : TPolyTargetSize<CImageTile<TImage, 128>> {
    using Tiled = CImageTile<TImage, 128>;
    using Colour = typename Tiled::Value;
    // The opacity is passed on as an int, not narrowed to a byte, because the 16-bit and 64-bit
    // targets share this base and take values up to 65535.
    static void Span(Tiled& t, int x0, int x1, int y, Colour v, int o) { t.DrawHLine(x0, x1, y, v, o); }
    static void SpanAA(Tiled& t, double x0, double x1, int y, Colour v, int o) { t.DrawHLineAA(x0, x1, y, v, o); }
    // A default that does nothing. The calls are static and resolved through TPolyTarget, so a
    // specialisation replaces it by declaring a function of the same name, as the 64-bit one does.
    static void WriteAlternate(Tiled&, int, int, int, const uint32_t*, Colour) {}
};

template <>
struct TPolyTarget<CImageTile1> : TPolyTiledBase<CImage1> {
    static constexpr bool kWide = false;
    static void WriteNormal(CImageTile1& t, int y, int xa, int xb, const uint32_t* c, Colour bit)
    {
        // Just the lowest bit of the value counts: 255 sets pixels, while 2 clears them.
        WriteTileRun(t, y, xa, xb, c, TSetIfCovered1{uint8_t(bit & 1)});
    }
    static void WriteMaximum(CImageTile1&, int, int, int, const uint32_t*, Colour) {}
};

template <>
struct TPolyTarget<CImageTile8> : TPolyTiledBase<CImage8> {
    static constexpr bool kWide = false;
    static void WriteNormal(CImageTile8& t, int y, int xa, int xb, const uint32_t* c, Colour v)
    {
        WriteTileRun(t, y, xa, xb, c, TLerp8{v});
    }
    static void WriteMaximum(CImageTile8& t, int y, int xa, int xb, const uint32_t* c, Colour v)
    {
        WriteTileRun(t, y, xa, xb, c, TMaxScaled8{v});
    }
};

template <>
struct TPolyTarget<CImageTile16> : TPolyTiledBase<CImage16> {
    // Opacity is clamped to 0..65535 but not rescaled, so a caller that passes 255 gets 255 out of
    // 65535, a very faint fill. The flag also sends texture mode 1 through SubtractTextureWide,
    // which brings the texture amount to the same scale.
    static constexpr bool kWide = true;
    static void WriteNormal(CImageTile16& t, int y, int xa, int xb, const uint32_t* c, Colour v)
    {
        // Goes through the image's own pixel operation, one call per column, instead of
        // WriteTileRun; x and y are therefore image coordinates, not positions in a tile.
        for (int x = xa; x <= xb; ++x)
            t.LerpPixel(x, y, v, int(c[x]));
    }
    static void WriteMaximum(CImageTile16& t, int y, int xa, int xb, const uint32_t* c, Colour v)
    {
        for (int x = xa; x <= xb; ++x)
            t.MaxPixelScaled(x, y, v, uint16_t(c[x]));
    }
};

template <>
struct TPolyTarget<CImageTile32> : TPolyTiledBase<CImage32> {
    static constexpr bool kWide = false;
    static void WriteNormal(CImageTile32& t, int y, int xa, int xb, const uint32_t* c, Colour colour)
    {
        WriteTileRun(t, y, xa, xb, c, TBlend32{colour});
    }
    static void WriteMaximum(CImageTile32& t, int y, int xa, int xb, const uint32_t* c, Colour colour)
    {
        WriteTileRun(t, y, xa, xb, c, TMaxAlpha32{colour});
    }
};

template <>
struct TPolyTarget<CImageTile64> : TPolyTiledBase<CImage64> {
    static constexpr bool kWide = true;
    static void WriteNormal(CImageTile64& t, int y, int xa, int xb, const uint32_t* c, Colour colour)
    {
        for (int x = xa; x <= xb; ++x)
            t.BlendPixel(x, y, colour, int(c[x]));
    }
    static void WriteMaximum(CImageTile64& t, int y, int xa, int xb, const uint32_t* c, Colour colour)
    {
        for (int x = xa; x <= xb; ++x)
            t.MaxAlphaBlendPixel(x, y, colour, uint16_t(c[x]));
    }
    // Hides the empty version of the base, which makes this the one target where alternateWrite
    // paints. It goes through WriteTileRun, so tiles whose pixels would not change are not
    // created.
    static void WriteAlternate(CImageTile64& t, int y, int xa, int xb, const uint32_t* c, Colour colour)
    {
        WriteTileRun(t, y, xa, xb, c, TBlendCoverage64{colour});
    }
};

namespace {

// The scan routine of the winding rule and path.
template <class TTarget>
bool ScanWith(const CPolyFill& f, TTarget& target, const TPolyEdgeList& edges,
              typename TPolyTarget<TTarget>::Colour colour, int opacity, int firstRow, int lastRow)
{
    // The plain scan reads no settings but fill and horizontalAntialias. Falloff, texture, mask,
    // threshold, vertical antialiasing and the maximum and alternate writes take effect only on
    // the coverage path, so a new modifier must also make IsPlain false.
    const bool plain = f.IsPlain();
    // Values other than 1 mean even-odd. Take crossings at 0, 5, 10 and 15, two downward and then
    // two upward: non-zero sees windings 1, 2, 1 and fills 0 to 15, while even-odd pairs them and
    // leaves 5 to 10 empty.
    if (f.windingRule == 1)
        return plain ? f.ScanNonZero(target, edges, colour, opacity, firstRow, lastRow)
                     : f.ScanNonZeroCoverage(target, edges, colour, opacity, firstRow, lastRow);
    return plain ? f.ScanEvenOdd(target, edges, colour, opacity, firstRow, lastRow)
                 : f.ScanEvenOddCoverage(target, edges, colour, opacity, firstRow, lastRow);
}

template <class TTarget>
bool FillOne(const CPolyFill& f, TTarget& target, const TPolygon& polygon,
             typename TPolyTarget<TTarget>::Colour colour, int opacity)
{
    using Target = TPolyTarget<TTarget>;
    // A single polygon that has nothing to draw on counts as failure, unlike in FillList, where
    // the same case returns true.
    if (Target::Width(target) <= 0 || Target::Height(target) <= 0)
        return false;
    TPolyEdgeList edges;
    int firstRow, lastRow;
    if (!poly_detail::BuildPolygonEdges(polygon, Target::Height(target), edges, &firstRow, &lastRow))
        return false;
    // False from here means the scan gave up, for instance at a line with too many crossings. Rows
    // painted before that stay painted.
    return ScanWith(f, target, edges, colour, opacity, firstRow, lastRow);
}

template <class TTarget>
bool FillList(const CPolyFill& f, TTarget& target, const TPolygonList& polygons,
              typename TPolyTarget<TTarget>::Colour colour, int opacity)
{
    using Target = TPolyTarget<TTarget>;
    if (Target::Width(target) <= 0 || Target::Height(target) <= 0)
        return true;
    // The edges of the whole list go into one scan, so the polygons act as one shape: under
    // even-odd, the overlap of two of them is left empty, and an overlap is not blended twice.
    TPolyEdgeList edges;
    int firstRow, lastRow;
    poly_detail::BuildPolygonListEdges(polygons, Target::Height(target), edges, &firstRow, &lastRow);
    // A list in which no polygon can draw is a success, and the row range is not used.
    if (edges.empty())
        return true;
    return ScanWith(f, target, edges, colour, opacity, firstRow, lastRow);
}

}  // namespace

// ---- Entries ----

bool CPolyFill::FillImage32(CImage32& target, const TPolygon& polygon, uint32_t colour, int opacity) const
{
    return FillOne(*this, target, polygon, colour, opacity);
}

bool CPolyFill::FillTile1(CImageTile1& target, const TPolygon& polygon, uint8_t bit, int opacity) const
{
    return FillOne(*this, target, polygon, bit, opacity);
}

bool CPolyFill::FillTile8(CImageTile8& target, const TPolygon& polygon, uint8_t value, int opacity) const
{
    return FillOne(*this, target, polygon, value, opacity);
}

bool CPolyFill::FillTile32(CImageTile32& target, const TPolygon& polygon, uint32_t colour, int opacity) const
{
    return FillOne(*this, target, polygon, colour, opacity);
}

bool CPolyFill::FillPolygonsTile8(CImageTile8& target, const TPolygonList& polygons, uint8_t value, int opacity) const
{
    return FillList(*this, target, polygons, value, opacity);
}

bool CPolyFill::FillPolygonsTile32(CImageTile32& target, const TPolygonList& polygons, uint32_t colour,
                                   int opacity) const
{
    return FillList(*this, target, polygons, colour, opacity);
}

bool CPolyFill::FillPolygonsTile1(CImageTile1& target, const TPolygonList& polygons, uint8_t bit, int opacity) const
{
    return FillList(*this, target, polygons, bit, opacity);
}

bool CPolyFill::FillPolygonsTile16(CImageTile16& target, const TPolygonList& polygons, uint16_t value,
                                   int opacity) const
{
    // The opacity is on the 0..65535 scale for this target, so full strength is 65535.
    return FillList(*this, target, polygons, value, opacity);
}

bool CPolyFill::FillPolygonsTile64(CImageTile64& target, const TPolygonList& polygons, uint64_t colour,
                                   int opacity) const
{
    // As for the 16-bit tiles, full opacity is 65535 here, not 255.
    return FillList(*this, target, polygons, colour, opacity);
}

bool CPolyFill::FillPolygonsImage8(CImage8& target, const TPolygonList& polygons, uint8_t value, int opacity) const
{
    return FillList(*this, target, polygons, value, opacity);
}

bool CPolyFill::FillPolygonsImage32(CImage32& target, const TPolygonList& polygons, uint32_t colour,
                                    int opacity) const
{
    return FillList(*this, target, polygons, colour, opacity);
}

// ---- Scan routines of every target ----

#define INKTHISTLE_POLY_SCANS(TTarget)                                                                       \
    template bool CPolyFill::ScanEvenOdd<TTarget>(TTarget&, const TPolyEdgeList&,                            \
                                                  TPolyTargetColour<TTarget>::Type, int, int, int) const;    \
    template bool CPolyFill::ScanNonZero<TTarget>(TTarget&, const TPolyEdgeList&,                            \
                                                  TPolyTargetColour<TTarget>::Type, int, int, int) const;    \
    template bool CPolyFill::ScanEvenOddCoverage<TTarget>(TTarget&, const TPolyEdgeList&,                    \
                                                          TPolyTargetColour<TTarget>::Type, int, int, int)   \
        const;                                                                                               \
    template bool CPolyFill::ScanNonZeroCoverage<TTarget>(TTarget&, const TPolyEdgeList&,                    \
                                                          TPolyTargetColour<TTarget>::Type, int, int, int)   \
        const;

// The scan members are templates whose bodies come from the scan header, so these explicit
// instantiations let other source files link to them. A new target needs its TPolyTarget
// specialisation above this point and a line here.
INKTHISTLE_POLY_SCANS(CImage32)
INKTHISTLE_POLY_SCANS(CImage8)
INKTHISTLE_POLY_SCANS(CImageTile1)
INKTHISTLE_POLY_SCANS(CImageTile8)
INKTHISTLE_POLY_SCANS(CImageTile16)
INKTHISTLE_POLY_SCANS(CImageTile32)
INKTHISTLE_POLY_SCANS(CImageTile64)

#undef INKTHISTLE_POLY_SCANS
