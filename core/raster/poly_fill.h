#pragma once
// Scanline polygon filler. A caller builds one on its stack, writes the settings it needs and calls a
// fill entry with a target image, a polygon (or a list of them), a colour or value and an opacity.
//
// Rules: even-odd or non-zero winding; a polygon list is filled as one shape, so the rule applies
// across its polygons. Sample lines lie at the row tops on the plain path and at the sub-scanline
// centres on the coverage path; at most 255 crossings per sample line (the 256th fails the fill, rows
// finished before keep their pixels).
//
// Paths: IsPlain() fills whole spans through the target's run operations. Otherwise each row's
// coverage is gathered from 4 x quality sub-scanlines (vertical antialias) or one, then falloff,
// threshold, opacity, texture and mask are applied per pixel and the pixel is written with the
// target's normal, maximum or alternate write. Opacity is 0..255, 0..65535 for 16- and 64-bit
// targets (clamped to that range), whose writes then receive 16-bit coverage; the texture's subtract
// mode brings its amount to that scale too.
//
// Bad input: fewer than 3 points, points that are not finite, points all on one line, a zero-size
// target or a polygon wholly outside the target's rows draw nothing (false from the single-polygon
// entries; the list entries skip such polygons). Far-off coordinates are clipped, never looped over.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/image/point.h"
#include "core/tile/tiled_image.h"

struct TFalloff;

// One edge of a fill: two points of the caller's polygon (which must not change during the fill),
// the inverse slope dx/dy and whether it runs downward (second point lower). The slope, the flag and
// the cached ends are filled in when the edge becomes active.
struct TPolyEdge {
    const TPointD* p0 = nullptr;
    const TPointD* p1 = nullptr;
    double slope = 0.0;
    bool down = false;
    double xTop = 0.0;     // x of the upper end
    double yTop = 0.0;     // smaller y
    double yBottom = 0.0;  // larger y
};

using TPolyEdgeList = std::vector<TPolyEdge>;

// Sample lines are moved down by this much, so that a vertex on an integer row meets one edge only: the
// one that continues below it.
constexpr double kPolySampleBias = 0.00123456789;

// Appends an edge with the two points; the other fields zero.
inline void PolyEdgeListAdd(TPolyEdgeList& list, const TPointD* p0, const TPointD* p1)
{
    TPolyEdge e;
    e.p0 = p0;
    e.p1 = p1;
    list.push_back(e);
}
// Empties the list and keeps its storage.
inline void PolyEdgeListClear(TPolyEdgeList& list) { list.clear(); }
inline size_t PolyEdgeListSize(const TPolyEdgeList& list) { return list.size(); }
// Appends to active, in list order, every edge whose y range meets [y, y + band] (ends included).
void PolyEdgeListCollect(const TPolyEdgeList& edges, TPolyEdgeList& active, double y, double band);
// Slope (0 for a horizontal edge), downward flag and cached ends of every active edge.
void PolyEdgeListPrepare(TPolyEdgeList& active);

// The x where prepared edge k crosses sample line y (moved down by the bias); false when it does not.
// Horizontal edges never cross.
inline bool PolyEdgeListCrossing(const TPolyEdgeList& active, size_t k, double y, double* x)
{
    const TPolyEdge& e = active[k];
    if (e.yTop == e.yBottom)
        return false;
    const double ys = y + kPolySampleBias;
    if (!(ys >= e.yTop && ys <= e.yBottom))
        return false;
    const double v = e.xTop + e.slope * (ys - e.yTop);
    *x = v == v ? v : e.xTop;  // an infinite slope at its own top
    return true;
}
inline bool PolyEdgeListIsDown(const TPolyEdgeList& active, size_t k) { return active[k].down; }

// Empties a vector and releases its storage.
template <class T>
inline void VectorInit(std::vector<T>& v)
{
    std::vector<T>().swap(v);
}

// What a target is filled with and on which opacity scale.
template <class TTarget>
struct TPolyTargetColour;
template <>
struct TPolyTargetColour<koru::CImage32> {
    using Type = uint32_t;
};
template <>
struct TPolyTargetColour<koru::CImage8> {
    using Type = uint8_t;
};
template <class TImage>
struct TPolyTargetColour<koru::CImageTile<TImage, 128>> {
    using Type = typename koru::CImageTile<TImage, 128>::Value;  // a bit value (0 or 1) for 1-bit images
};

class CPolyFill {
public:
    int quality = 1;                   // 1..4: 4 x quality sub-scanlines per row with vertical antialias
    bool fill = true;                  // false: the scan runs but draws nothing
    int windingRule = 0;               // 0 even-odd, 1 non-zero
    bool horizontalAntialias = false;  // spans end in pixels of fractional coverage
    bool verticalAntialias = false;    // rows are sampled by sub-scanlines and averaged
    bool threshold = false;            // coverage path: coverage below 128 becomes 0, any other 255
    bool maximumWrite = false;         // coverage path: the target's maximum write
    bool alternateWrite = false;       // coverage path: the target's alternate write (before maximum)
    const TFalloff* falloff = nullptr;                      // not owned
    const koru::CImageTile<koru::CImage8, 128>* mask = nullptr;  // not owned
    int maskOffsetX = 0;               // target (x, y) reads the mask at (x + maskOffsetX, y + maskOffsetY)
    int maskOffsetY = 0;
    const koru::CImage8* texture = nullptr;  // not owned; read with wrap-around
    int textureOffsetX = 0;
    int textureOffsetY = 0;
    int textureMode = 0;               // 0 blend, 1 subtract, 2 multiply; others leave the coverage
    int textureStrength = 255;         // 0..255

    CPolyFill() = default;

    // Every setting to its default, then both antialias flags to antialias.
    void Init(bool antialias);
    void SetNonZeroWinding() { windingRule = 1; }
    // Clamped to 1..4.
    void SetQuality(int q) { quality = q < 1 ? 1 : (q > 4 ? 4 : q); }
    // No vertical antialias, no maximum or alternate write, no falloff, mask or texture. The fill,
    // threshold and horizontal antialias settings do not count: with only the threshold set the plain
    // path runs and does not threshold.
    bool IsPlain() const;

    // ---- Fill entries ----
    // Single polygons: false for fewer than 3 points, a polygon wholly outside the target's rows, bad
    // input (see above), the 256th crossing on a sample line or a coverage buffer that cannot be had.
    bool FillImage32(koru::CImage32& target, const TPolygon& polygon, uint32_t colour, int opacity) const;
    bool FillTile1(koru::CImageTile1& target, const TPolygon& polygon, uint8_t bit, int opacity) const;
    bool FillTile8(koru::CImageTile8& target, const TPolygon& polygon, uint8_t value, int opacity) const;
    bool FillTile32(koru::CImageTile32& target, const TPolygon& polygon, uint32_t colour, int opacity) const;
    // Polygon lists: polygons of fewer than 3 points or wholly outside the rows add nothing; false only
    // from the scan itself.
    bool FillPolygonsTile8(koru::CImageTile8& target, const TPolygonList& polygons, uint8_t value, int opacity) const;
    bool FillPolygonsTile32(koru::CImageTile32& target, const TPolygonList& polygons, uint32_t colour,
                            int opacity) const;
    bool FillPolygonsTile1(koru::CImageTile1& target, const TPolygonList& polygons, uint8_t bit, int opacity) const;
    // The script brush's several-contour fills (the 8-bit form also serves 1-bit images).
    bool FillPolylinesTile32(koru::CImageTile32& target, const TPolygonList& polylines, uint32_t colour,
                             int opacity) const
    {
        return FillPolygonsTile32(target, polylines, colour, opacity);
    }
    bool FillPolylinesTile8(koru::CImageTile8& target, const TPolygonList& polylines, uint8_t value, int opacity) const
    {
        return FillPolygonsTile8(target, polylines, value, opacity);
    }
    bool FillPolylinesTile1(koru::CImageTile1& target, const TPolygonList& polylines, uint8_t bit, int opacity) const
    {
        return FillPolygonsTile1(target, polylines, bit, opacity);
    }
    // Every ring of at least three points (each closed last to first) filled as one shape under the
    // winding rule, so that a ring inside another leaves a hole (even-odd: frames).
    bool FillRings32(koru::CImageTile32& target, const TPolygonList& rings, uint32_t colour, int opacity) const
    {
        return FillPolygonsTile32(target, rings, colour, opacity);
    }
    bool FillPolygonsTile16(koru::CImageTile16& target, const TPolygonList& polygons, uint16_t value,
                            int opacity) const;
    bool FillPolygonsTile64(koru::CImageTile64& target, const TPolygonList& polygons, uint64_t colour,
                            int opacity) const;
    bool FillPolylinesTile16(koru::CImageTile16& target, const TPolygonList& polylines, uint16_t value,
                             int opacity) const
    {
        return FillPolygonsTile16(target, polylines, value, opacity);
    }
    bool FillPolylinesTile64(koru::CImageTile64& target, const TPolygonList& polylines, uint64_t colour,
                             int opacity) const
    {
        return FillPolygonsTile64(target, polylines, colour, opacity);
    }
    bool FillPolygonsImage8(koru::CImage8& target, const TPolygonList& polygons, uint8_t value, int opacity) const;
    bool FillPolygonsImage32(koru::CImage32& target, const TPolygonList& polygons, uint32_t colour,
                             int opacity) const;
    // The several-polyline fill of the tip painters: the list fill onto a plain 32-bit image.
    bool FillPolylines32(koru::CImage32& target, const TPolygonList& polylines, uint32_t colour, int opacity) const
    {
        return FillPolygonsImage32(target, polylines, colour, opacity);
    }

    // ---- Scan routines: rows firstRow .. lastRow of an edge list (poly_fill_scan.h) ----
    // Defined for the seven targets above. False at the 256th crossing of a sample line or when the
    // coverage buffer cannot be had.
    template <class TTarget>
    bool ScanEvenOdd(TTarget& target, const TPolyEdgeList& edges, typename TPolyTargetColour<TTarget>::Type colour,
                     int opacity, int firstRow, int lastRow) const;
    template <class TTarget>
    bool ScanNonZero(TTarget& target, const TPolyEdgeList& edges, typename TPolyTargetColour<TTarget>::Type colour,
                     int opacity, int firstRow, int lastRow) const;
    template <class TTarget>
    bool ScanEvenOddCoverage(TTarget& target, const TPolyEdgeList& edges,
                             typename TPolyTargetColour<TTarget>::Type colour, int opacity, int firstRow,
                             int lastRow) const;
    template <class TTarget>
    bool ScanNonZeroCoverage(TTarget& target, const TPolyEdgeList& edges,
                             typename TPolyTargetColour<TTarget>::Type colour, int opacity, int firstRow,
                             int lastRow) const;
};
