#pragma once
// Integer rectangles, blit areas and the clipping rules every image-to-image operation follows.

#include <cstdint>
#include <vector>

#include "core/image/point.h"

// Integer rectangle; right and bottom are exclusive. All four fields 0 is the empty rectangle.
struct TRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;

    TRect() = default;
    TRect(int width, int height) : w(width), h(height) {}
    TRect(int px, int py, int width, int height) : x(px), y(py), w(width), h(height) {}
    TRect(const TRect&) = default;
    TRect& operator=(const TRect&) = default;

    void SetSize(int width, int height) { x = 0; y = 0; w = width; h = height; }
    void Set(int px, int py, int width, int height) { x = px; y = py; w = width; h = height; }
    void Assign(const TRect& o) { *this = o; }
    void SetEmpty() { x = y = w = h = 0; }

    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    int64_t Area() const { return int64_t(w) * h; }
    double CenterY() const { return y + h / 2.0; }
    bool IsEmpty() const { return x == 0 && y == 0 && w == 0 && h == 0; }
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool EqualsSize(int width, int height) const { return x == 0 && y == 0 && w == width && h == height; }
    bool operator==(const TRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    bool operator!=(const TRect& o) const { return !(*this == o); }

    void Offset(int dx, int dy) { x += dx; y += dy; }
    TRect Translated(int dx, int dy) const { return TRect(x + dx, y + dy, w, h); }
    void Unite(const TRect& other);
    void UnionPoint(int px, int py) { Unite(TRect(px, py, 1, 1)); }
    // Unites the bounding box of the points at (dx + int(px), dy + int(py)), grown by 2 pixels on every
    // side; points that are not finite or lie beyond 2^30 are left out. No points, no change.
    void UnionPoints(const std::vector<TPointD>& points, int dx, int dy);
    // The same over every point of every polyline.
    void UnionPolylines(const std::vector<std::vector<TPointD>>& polylines, int dx, int dy);
    void Inflate(int dx, int dy);
    void AlignOutward(int nx, int ny);
    void AlignOutward(int n) { AlignOutward(n, n); }
    // The rectangle in units of n x n cells, aligned outward first.
    void ToCells(int n);
    void Divide(int n);
    void SetIntersection(const TRect& a, const TRect& b);
    static TRect Intersected(const TRect& a, const TRect& b);
    // The 128-pixel tiles from the one holding (x, y), truncating, with two tiles of margin in each
    // direction: cols = (w + 127) / 128 + 2, rows likewise. Callers test each position against their grid.
    void ToTileSpan(int& col, int& row, int& cols, int& rows) const
    {
        col = x / 128;
        row = y / 128;
        cols = int((int64_t(w) + 127) / 128 + 2);
        rows = int((int64_t(h) + 127) / 128 + 2);
    }
    // Full width and height of the bounding box of this w x h rotated by angle radians about its centre.
    void GetRotatedBoundsSize(double angle, double& width, double& height) const;
    // The same: the full extents, not half of them.
    void GetRotatedHalfExtents(double angle, double& width, double& height) const
    {
        GetRotatedBoundsSize(angle, width, height);
    }
};

// A width and height pair, taken from the images a clip involves.
struct TSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The area of one rectangle copy.
struct TBlitRect {
    int32_t srcX = 0;
    int32_t srcY = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t dstX = 0;
    int32_t dstY = 0;

    void Set(int sx, int sy, int width, int height, int dx, int dy)
    {
        srcX = sx; srcY = sy; w = width; h = height; dstX = dx; dstY = dy;
    }
};

// The area of one scaled copy; stepX and stepY are written by ClipStretchArea.
struct TStretchRect {
    double srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    double dstX = 0, dstY = 0, dstW = 0, dstH = 0;
    double stepX = 0, stepY = 0;
};

// Rectangle of doubles; empty when w or h is negative.
struct TRectD {
    double x = 0.0;
    double y = 0.0;
    double w = -1.0;
    double h = -1.0;

    TRectD() = default;
    TRectD(double px, double py, double width, double height) : x(px), y(py), w(width), h(height) {}
    bool IsEmpty() const { return w < 0 || h < 0; }
    void UnionPoint(double px, double py);
};

bool ClipBltArea(const TSize& src, const TSize& dst, TBlitRect& r);
bool ClipRectToSize(const TSize& size, TRect& r);
bool ClipStretchArea(const TSize& src, const TSize& dst, TStretchRect& r);

// Clips along the major axis only; the minor coordinate may stay outside the rectangle.
bool ClipLineToRect(double& x0, double& y0, double& x1, double& y1, const TRect& rect, bool& swapped,
                    bool& xMajor);
bool ClipSegmentToRect(double& x0, double& y0, double& x1, double& y1, const TRect& rect);

void FitSizeKeepAspect(int boxW, int boxH, int srcW, int srcH, TRect& out);
TRect GetFitRect(int boxW, int boxH, int srcW, int srcH);
// A negative w moves x by w and makes w positive; the same for y and h. A turned side keeps its end at the
// old start and loses what would lie below INT_MIN or beyond INT_MAX pixels (never inside an image).
void NormalizeRectSize(int& x, int& y, int& w, int& h);
inline void NormalizeRect(int& x, int& y, int& w, int& h) { NormalizeRectSize(x, y, w, h); }

double GetPointAngle(const TPointD& a, const TPointD& b);
// Maps (u, v) of the unit square bilinearly onto the four corners P0..P3; other sizes leave p unchanged.
void MapUnitSquareToQuad(TPointD& p, const std::vector<TPointD>& quad);
