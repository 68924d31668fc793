/*
 * Keeps an ordered list of bitmaps, rectangles and polygons and composes them into one tiled image
 * with a pyramid of reduced levels. Each item draws itself from its kind and description, and a
 * bitmap item also owns its pixels and their pyramid. Redraw paints the items in list order, so
 * later ones lie on top, and the hit tests walk the list backwards to match. The composite does
 * not follow the items by itself: after a change that does not redraw, such as MoveBy or Move,
 * Redraw must run. RedrawPreview refreshes a single reduced level for quick feedback.
 */
#include "objects/base/comic_frame_list.h"

#include <algorithm>
#include <cmath>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/raster/poly_fill.h"
#include "core/raster/quad.h"
#include "core/tile/tiled_blit.h"
#include "objects/base/material_render.h"
#include "tools/base/polygon_geometry.h"

namespace {

void FrameListRelease(koru::CImageTile32& image)
{
    image.FreeTiles();
    image.FreeRowBuffers();
}

// Cuts towards zero and clamps, because converting NaN or an out-of-range double to int is
// undefined in C++: NaN gives 0, 3e9 gives 2147483647 and -2.7 gives -2.
int FrameListTrunc(double v)
{
    if (!(v == v))
        return 0;
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? int(-2147483647 - 1) : int(v);
}

// Rounds down on both sides of zero, so -2.7 gives -3 where FrameListTrunc gives -2.
int FrameListFloor(double v)
{
    return FrameListTrunc(std::floor(v));
}

// Counts the tiles that are allocated; null entries add nothing, and an image without a tile list
// counts as 0.
uint64_t FrameListTileBytes(const koru::CImageTile32& image)
{
    uint64_t tiles = 0;
    if (const auto* list = image.Tiles())
        for (int i = 0; i < image.TileCount(); ++i)
            tiles += list[i] != nullptr;
    return tiles * uint64_t(koru::CImageTile32::kTileBytes);
}

// The pyramid level for a mean scale s: 0 above one half, else the first i with s > 0.5^(i+1), at most 10.
int FrameListLevel(double s, double& f)
{
    f = 1.0;
    if (s > 0.5)
        return 0;
    int level = 1;
    // For s = 0.3 the test 0.3 > 0.25 holds at once: level 1, f = 0.5. For s = 0.25 it fails and
    // 0.25 > 0.125 holds: level 2, f = 0.25. The negated comparison also lets zero or NaN run on
    // to level 10 and stop there.
    while (level < 10 && !(s > std::ldexp(1.0, -(level + 1))))
        ++level;
    f = std::ldexp(1.0, -level);
    return level;
}

// The w x h source placed with its centre at (cx, cy), scaled and turned.
void FrameListQuad(TQuad& quad, double cx, double cy, double sx, double sy, double angle, int w, int h)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double hw = w / 2.0, hh = h / 2.0;
    const double xs[4] = {-hw, hw, hw, -hw}, ys[4] = {-hh, -hh, hh, hh};
    const double us[4] = {0, double(w), double(w), 0}, vs[4] = {0, 0, double(h), double(h)};
    quad.Clear();
    // Scales about the centre first and turns afterwards. A 100 x 50 source at (200, 100) with sx
    // = 2, sy = 1 and no angle covers x 100 to 300 and y 75 to 125, while its source coordinates
    // stay 0 to 100 and 0 to 50.
    for (int i = 0; i < 4; ++i)
        quad.AddVertex(cx + sx * xs[i] * c - sy * ys[i] * s, cy + sy * ys[i] * c + sx * xs[i] * s, us[i], vs[i]);
}

bool FrameListWarp(koru::CImageTile32& target, const koru::CImageTile32& src, double cx, double cy, double sx,
                   double sy, double angle, int filter)
{
    // The renderers come from a lookup that may give none; then, as for an empty source, nothing
    // is drawn and the result is false.
    const TMaterialQuadRenderers* quads = GetMaterialQuadRenderers();
    if (!quads || !quads->from32 || src.Width() <= 0 || src.Height() <= 0)
        return false;
    TQuad quad;
    FrameListQuad(quad, cx, cy, sx, sy, angle, src.Width(), src.Height());
    koru::TWarpParams warp;
    warp.colour = 0xFF000000u;
    warp.opacity = 255;
    warp.filter = filter;
    warp.wrap = false;
    return quads->from32(warp, target, src, nullptr, quad);
}

// Copies the reduced levels along with the pixels, which spares a rebuild. The pyramid is resized
// after the image has its new size and before the levels are filled. For the other kinds the
// description is all there is to copy.
void FrameListCopyItem(TComicFrame& to, const TComicFrame& from)
{
    to.kind = from.kind;
    to.desc = from.desc;
    if (from.kind == TComicFrame::kKindBitmap && from.image.Width() > 0) {
        to.image.CopyFrom(from.image);
        to.pyramid.Resize();
        to.pyramid.CopyLevels(from.pyramid);
    }
}

}  // namespace

// ---- Description and item ----

TRect TComicFrameDesc::GetRect() const
{
    // The size is cut from the difference of the edges, not from edges already cut: x0 = 1.6 and
    // x1 = 4.4 give 1 and 2. Reversed edges give a negative size until Normalize has ordered them.
    return TRect(FrameListTrunc(x0), FrameListTrunc(y0), FrameListTrunc(x1 - x0), FrameListTrunc(y1 - y0));
}

TComicFrame::TComicFrame()
{
    // Ties the pyramid to this item's own image, so later calls to Resize and Rebuild need no
    // source.
    pyramid.SetSource(&image);
}

// Gives the corners in ring order, starting at the upper left of the unturned shape. A 100 x 40
// bitmap at (300, 200) with mulx = 2, muly = 1 and no rotation runs from (200, 180) to (400, 220).
// A polygon has no four corners and gives zeros, so callers handle that kind first.
void TComicFrame::GetCorners(TPointD out[4]) const
{
    if (kind == kKindBitmap) {
        const double hw = image.Width() * 0.5 * desc.mulx, hh = image.Height() * 0.5 * desc.muly;
        const double c = std::cos(desc.rot), s = std::sin(desc.rot);
        const double dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
        for (int i = 0; i < 4; ++i)
            out[i] = TPointD(desc.x + dx[i] * c - dy[i] * s, desc.y + dx[i] * s + dy[i] * c);
        return;
    }
    if (kind == kKindRect) {
        out[0] = TPointD(desc.x0, desc.y0);
        out[1] = TPointD(desc.x1, desc.y0);
        out[2] = TPointD(desc.x1, desc.y1);
        out[3] = TPointD(desc.x0, desc.y1);
        return;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = TPointD(0, 0);
}

// Even indices are corners and odd ones the middle of the edge that follows; the modulo closes the
// ring, so point 7 lies between corners 3 and 0. For a polygon the result is 0 and out is not
// written.
int TComicFrame::GetHandlePoints(TPointD out[8]) const
{
    if (kind != kKindBitmap && kind != kKindRect)
        return 0;
    TPointD c[4];
    GetCorners(c);
    for (int i = 0; i < 4; ++i) {
        const TPointD& a = c[i];
        const TPointD& b = c[(i + 1) % 4];
        out[2 * i] = a;
        out[2 * i + 1] = TPointD((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
    }
    return 8;
}

TPointD TComicFrame::GetCenter() const
{
    if (kind == kKindPolygon) {
        double x = 0, y = 0;
        PolygonCentroid(desc.points, x, y);
        return TPointD(x, y);
    }
    TPointD c[4];
    GetCorners(c);
    // For a bitmap the offsets of opposite corners cancel, so the mean is the point (desc.x,
    // desc.y) whatever the scale and rotation.
    return TPointD((c[0].x + c[1].x + c[2].x + c[3].x) / 4, (c[0].y + c[1].y + c[2].y + c[3].y) / 4);
}

TPointD TComicFrame::GetLowestCorner() const
{
    TPointD c[4];
    const TPointD* p = c;
    size_t n = 4;
    if (kind == kKindPolygon) {
        if (desc.points.empty())
            return TPointD(0, 0);
        p = desc.points.data();
        n = desc.points.size();
    } else {
        GetCorners(c);
    }
    TPointD best = p[0];
    // Lowest means the largest y. The strict comparison keeps the first of equal corners, so an
    // ordered rectangle gives its lower right one, index 2.
    for (size_t i = 1; i < n; ++i)
        if (p[i].y > best.y)
            best = p[i];
    return best;
}

// Gives, per axis, the scale at which the half size would reach the point: for an image 100 wide
// centred at x = 200, px = 300 gives 100 / 50 = 2. The distance is absolute, so the ratio is not
// negative, and an empty image gives 0.
TPointD TComicFrame::GetStretchRatio(double px, double py) const
{
    const double hw = image.Width() * 0.5, hh = image.Height() * 0.5;
    return TPointD(hw > 0 ? std::fabs(px - desc.x) / hw : 0.0, hh > 0 ? std::fabs(py - desc.y) / hh : 0.0);
}

uint32_t TComicFrame::GetPixelAt(double px, double py) const
{
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0)
        return 0;
    const double u = (px - desc.x) / desc.mulx, v = (py - desc.y) / desc.muly;
    const double c = std::cos(-desc.rot), s = std::sin(-desc.rot);
    const double cu = u * c - v * s, rv = v * c + u * s;
    // A zero scale makes the division infinite or NaN, and converting such a value to int is
    // undefined. The bound of 1e9 also leaves room for adding the half size without overflow.
    if (!std::isfinite(cu) || !std::isfinite(rv) || std::fabs(cu) > 1e9 || std::fabs(rv) > 1e9)
        return 0;
    const int column = w / 2 + int(cu), row = h / 2 + int(rv);
    if (column < 0 || column >= w || row < 0 || row >= h)
        return 0;
    uint32_t pixel = 0;
    image.GetPixel(&pixel, column, row);
    return pixel;
}

// Tests the outline and not the pixels, so a transparent spot of a bitmap counts as inside. The
// test used is one for convex shapes.
bool TComicFrame::Contains(double px, double py) const
{
    if (kind == kKindPolygon)
        return PointInConvexPolygon(desc.points, px, py) == 1;
    if (kind != kKindBitmap && kind != kKindRect)
        return false;
    TPointD c[4];
    GetCorners(c);
    return PointInConvexPolygon(TPolygon(c, c + 4), px, py) == 1;
}

// Orders the edges of a rectangle, which may be reversed, and then rounds to whole pixels: x0 =
// 10.6 and x1 = 3.2 become 3 and 11. Rounding after the swap cannot reverse them again. Bitmaps
// are left as they are.
void TComicFrame::Normalize()
{
    if (kind == kKindRect) {
        if (desc.x0 > desc.x1)
            std::swap(desc.x0, desc.x1);
        if (desc.y0 > desc.y1)
            std::swap(desc.y0, desc.y1);
        desc.x0 = std::round(desc.x0);
        desc.y0 = std::round(desc.y0);
        desc.x1 = std::round(desc.x1);
        desc.y1 = std::round(desc.y1);
    } else if (kind == kKindPolygon) {
        for (TPointD& p : desc.points)
            p = TPointD(std::round(p.x), std::round(p.y));
    }
}

void TComicFrame::DrawBorder(koru::CImageTile32& target, const std::vector<TPointD>& outline) const
{
    TPolygonList rings;
    BuildOutlineBand(rings, outline, double(desc.fw), true);
    // A ring of fewer than three points encloses no area, so it is dropped before filling; if none
    // remains, nothing is drawn.
    rings.erase(std::remove_if(rings.begin(), rings.end(), [](const TPolygon& r) { return r.size() < 3; }),
                rings.end());
    if (rings.empty())
        return;
    CPolyFill filler;
    filler.Init(false);
    filler.FillRings32(target, rings, desc.colour, 255);
}

void TComicFrame::DrawRect(koru::CImageTile32& target) const
{
    DrawBorder(target, {TPointD(desc.x0, desc.y0), TPointD(desc.x1, desc.y0), TPointD(desc.x1, desc.y1),
                        TPointD(desc.x0, desc.y1)});
}

void TComicFrame::DrawPolygon(koru::CImageTile32& target) const
{
    DrawBorder(target, desc.points);
}

void TComicFrame::DrawBitmap(koru::CImageTile32& target) const
{
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0)
        return;
    // The centre is put on a whole pixel for both paths below, so the plain copy and the warp
    // place the item by the same point.
    const int cx = FrameListFloor(desc.x), cy = FrameListFloor(desc.y);
    // The exact comparison is meant for items whose scale and angle were not changed: they are
    // copied without resampling. With w = 101 and x = 200.7 the copy starts at 200 - 50 = 150.
    if (desc.mulx == 1.0 && desc.muly == 1.0 && desc.rot == 0.0) {
        TBlendContext32 ctx;
        ctx.Init(kOpNormal);
        koru::BltRectTile32ToTile32(&ctx, target, cx - w / 2, cy - h / 2, image, 0, 0, w, h, nullptr);
        return;
    }
    double f = 1.0;
    // Starts from the level nearest above the mean scale, so the warp shrinks by less than half on
    // average. For a scale of 0.3 that is level 1 with f = 0.5, and the warp applies the remaining
    // 0.3 / 0.5 = 0.6.
    const int level = FrameListLevel((desc.mulx + desc.muly) / 2, f);
    const koru::CImageTile32* src = level == 0 ? &image : pyramid.GetLevel(level);
    if (!src || src->Width() <= 0)
        return;
    FrameListWarp(target, *src, cx, cy, desc.mulx / f, desc.muly / f, desc.rot, 1);
}

// Draws into a target reduced by the factor b, so position and scale are both multiplied by it.
void TComicFrame::DrawPreview(koru::CImageTile32& target, double b) const
{
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0)
        return;
    // The item's own level for the preview scale; its full-size image when that level is missing.
    double f = 1.0;
    const int itemLevel = FrameListLevel((desc.mulx + desc.muly) / 2 * b, f);
    const koru::CImageTile32* src = itemLevel == 0 ? &image : pyramid.GetLevel(itemLevel);
    if (!src || src->Width() <= 0) {
        src = &image;
        // The factor has to go back to 1 with the full-size image, or the division below would
        // enlarge the item.
        f = 1.0;
    }
    const int cx = FrameListTrunc(b * desc.x), cy = FrameListTrunc(b * desc.y);
    const double sx = desc.mulx * b / f, sy = desc.muly * b / f;
    // Holds often in a preview, because b and f are exact powers of two: an unscaled item at b =
    // 0.25 picks level 2 with f = 0.25, sx becomes 1, and the level is copied instead of warped.
    if (sx == 1.0 && sy == 1.0 && desc.rot == 0.0) {
        TBlendContext32 ctx;
        ctx.Init(kOpNormal);
        koru::BltRectTile32ToTile32(&ctx, target, cx - src->Width() / 2, cy - src->Height() / 2, *src, 0, 0,
                                    src->Width(), src->Height(), nullptr);
        return;
    }
    FrameListWarp(target, *src, cx, cy, sx, sy, desc.rot, 0);
}

// Adds the reduced levels to the full image; a level that does not exist adds nothing.
uint64_t TComicFrame::GetMemorySize() const
{
    uint64_t bytes = FrameListTileBytes(image);
    for (int i = 1; i <= CMipmap32::kLevelCount; ++i)
        if (const koru::CImageTile32* level = pyramid.GetLevel(i))
            bytes += FrameListTileBytes(*level);
    return bytes;
}

// ---- The list ----

CComicFrameList::CComicFrameList()
{
    m_pyramid.SetSource(&m_image);
}

bool CComicFrameList::HasOutlines() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (const TComicFrame* item = GetAt(i); item && item->kind != TComicFrame::kKindBitmap)
            return true;
    return false;
}

// Any index outside 0 to the count means append, which is why callers pass -1 for the end of the
// list.
TComicFrame* CComicFrameList::NewItem(int index)
{
    if (index < 0 || index > GetCount())
        index = GetCount();
    return m_items.InsertNew(index);
}

bool CComicFrameList::InsertFrame(int index, const TComicFrameDesc& desc, bool isRect, bool redraw)
{
    TComicFrame* item = NewItem(index);
    if (!item)
        return false;
    item->kind = isRect ? TComicFrame::kKindRect : TComicFrame::kKindPolygon;
    item->desc = desc;
    return Finish(redraw);
}

bool CComicFrameList::InsertBitmap(int index, const koru::CImageTile32& image, const TComicFrameDesc& desc,
                                   bool redraw)
{
    TComicFrame* item = NewItem(index);
    if (!item)
        return false;
    item->kind = TComicFrame::kKindBitmap;
    item->desc = desc;
    // An empty image is accepted: the item stays in the list without pixels, and its drawing
    // functions return early.
    if (image.Width() > 0 && image.Height() > 0) {
        if (!item->image.CopyFrom(image)) {
            // Takes the half-made item out again, so a failed copy leaves no empty entry. This
            // relies on the insertion having made the new item the current one.
            m_items.RemoveAndReselect(m_items.GetCurrentIndex());
            return false;
        }
        item->pyramid.Resize();
        item->pyramid.Rebuild();
    }
    return Finish(redraw);
}

bool CComicFrameList::AddBitmap(const koru::CImage32& image, const TComicFrameDesc& desc, bool redraw)
{
    koru::CImageTile32 tiles;
    // The conversion to tiles comes before the list is touched, so a failure here leaves the list
    // as it was.
    if (image.Width() > 0 && image.Height() > 0 &&
        (!tiles.Resize(image.Width(), image.Height()) || !tiles.CopyImage(0, 0, image)))
        return false;
    return InsertBitmap(-1, tiles, desc, redraw);
}

// Flags and items are kept in parallel, so both are cleared together. The composite still shows
// the old items until Redraw.
void CComicFrameList::DeleteComicFrames()
{
    m_items.GetFlags().Clear();
    m_items.GetItems().Clear();
}

void CComicFrameList::Clear()
{
    DeleteComicFrames();
    Redraw();
}

void CComicFrameList::CopyFrom(const CComicFrameList& other)
{
    // Without this test a copy onto itself would delete the items it is about to read.
    if (&other == this)
        return;
    DeleteComicFrames();
    for (int i = 0; i < other.GetCount(); ++i) {
        const TComicFrame* from = other.GetAt(i);
        TComicFrame* to = from ? NewItem(-1) : nullptr;
        if (to)
            FrameListCopyItem(*to, *from);
    }
    // The selection and the current index refer to positions, so they are set after the items
    // exist.
    m_items.SelectIndices(other.m_items.GetSelectedIndices());
    m_items.SetCurrentIndex(other.GetCurrentIndex());
    Resize(other.m_width, other.m_height);
    Redraw();
}

// Records the canvas size and drops the composite; the items stay where they are. Redraw has to
// follow to get a picture again.
void CComicFrameList::Resize(int w, int h)
{
    m_width = w;
    m_height = h;
    FrameListRelease(m_image);
    m_pyramid.Resize();
}

// Scales the fields of all kinds without asking for the kind, since those an item does not use
// have no effect on it.
void CComicFrameList::Scale(double sx, double sy)
{
    for (int i = 0; i < GetCount(); ++i) {
        TComicFrameDesc& d = GetAt(i)->desc;
        d.x *= sx;
        d.y *= sy;
        d.mulx *= sx;
        d.muly *= sy;
        d.x0 *= sx;
        d.y0 *= sy;
        d.x1 *= sx;
        d.y1 *= sy;
        for (TPointD& p : d.points)
            p = TPointD(p.x * sx, p.y * sy);
    }
    const auto side = [](double v) {
        const double r = std::round(v);
        // The negated test sends NaN and anything that rounds below 1 to 1, and large values stop
        // at kMaxImageSide: 101 * 0.5 = 50.5 becomes 51, and 0.2 becomes 1.
        return !(r >= 1.0) ? 1 : r > double(kMaxImageSide) ? kMaxImageSide : int(r);
    };
    Resize(side(m_width * sx), side(m_height * sy));
    Redraw();
}

// Moves the coordinates of every kind and does not redraw, so several moves can share one Redraw,
// as Offset does after its resize.
void CComicFrameList::MoveBy(double dx, double dy)
{
    for (int i = 0; i < GetCount(); ++i) {
        TComicFrameDesc& d = GetAt(i)->desc;
        d.x += dx;
        d.y += dy;
        d.x0 += dx;
        d.y0 += dy;
        d.x1 += dx;
        d.y1 += dy;
        for (TPointD& p : d.points)
            p = TPointD(p.x + dx, p.y + dy);
    }
}

void CComicFrameList::Offset(double dx, double dy, int w, int h)
{
    MoveBy(dx, dy);
    Resize(w, h);
    Redraw();
}

void CComicFrameList::ConvertBitmapsToGrey()
{
    for (int i = 0; i < GetCount(); ++i) {
        TComicFrame* frame = GetAt(i);
        if (!frame || frame->kind != TComicFrame::kKindBitmap)
            continue;
        koru::CImageTile32& image = frame->image;
        // A tile held as one value has no pixels to work on, so that value goes through this 1 x 1
        // image and gets the same operation as a full tile. The value 0 is skipped and stays 0.
        koru::CImage32 uniform(1, 1);
        for (int row = 0; row < image.TilesY(); ++row) {
            for (int col = 0; col < image.TilesX(); ++col) {
                if (koru::CImage32* tile = image.GetTile(col, row)) {
                    tile->BitOpAll(7, 0);
                } else if (const uint32_t v = image.UniformValue(col, row)) {
                    uniform.SetPixel(0, 0, v);
                    uniform.BitOpAll(7, 0);
                    uint32_t grey = 0;
                    uniform.GetPixel(&grey, 0, 0);
                    image.SetTileValue(col, row, grey);
                }
            }
        }
        // The reduced levels still hold the old colours and are made again from the converted
        // image. The composite is not redrawn here.
        frame->pyramid.Rebuild();
    }
}

bool CComicFrameList::Redraw()
{
    // Without frames the composite is released instead of being kept blank, and the call counts as
    // a success.
    if (!HasFrames()) {
        if (m_image.Width() != 0) {
            FrameListRelease(m_image);
            m_pyramid.Resize();
        }
        return true;
    }
    if (m_image.Width() != m_width || m_image.Height() != m_height) {
        m_image.Resize(m_width, m_height);
        m_pyramid.Resize();
    } else {
        // The size still fits, so clearing is enough; without it the old positions would show
        // through under the new ones.
        m_image.Clear();
    }
    for (int i = 0; i < GetCount(); ++i) {
        const TComicFrame* item = GetAt(i);
        if (!item)
            continue;
        switch (item->kind) {
        case TComicFrame::kKindBitmap: item->DrawBitmap(m_image); break;
        case TComicFrame::kKindRect: item->DrawRect(m_image); break;
        case TComicFrame::kKindPolygon: item->DrawPolygon(m_image); break;
        default: break;
        }
    }
    return m_pyramid.Rebuild();
}

void CComicFrameList::RedrawPreview(double zoom)
{
    double b = 1.0;
    // Picks the composite level for the zoom and its factor: zoom 0.3 gives level 1 and b = 0.5.
    // Levels finer than this one are not drawn into, so Redraw is needed once the change is final.
    const int a = FrameListLevel(zoom, b);
    koru::CImageTile32* level = a == 0 ? &m_image : m_pyramid.GetLevel(a);
    if (!level || level->Width() <= 0)
        return;
    // The tiles that held or now hold pixels: the next level is rebuilt under those only.
    const int tilesX = level->TilesX(), tilesY = level->TilesY();
    std::vector<uint8_t> touched(size_t(tilesX) * size_t(tilesY));
    const auto mark = [&] {
        for (int row = 0; row < tilesY; ++row)
            for (int col = 0; col < tilesX; ++col)
                if (level->GetTile(col, row) || level->UniformValue(col, row) != 0)
                    touched[size_t(row) * size_t(tilesX) + size_t(col)] = 1;
    };
    // Runs before the clearing as well as after the drawing, so tiles an item has just left are
    // refreshed too and show no remains of it.
    mark();
    level->Clear();
    for (int i = 0; i < GetCount(); ++i) {
        const TComicFrame* item = GetAt(i);
        // Outlines are left out of the preview level; HasOutlines tells whether the list contains
        // any.
        if (!item || item->kind != TComicFrame::kKindBitmap)
            continue;
        item->DrawPreview(*level, b);
    }
    mark();
    // The last level has no smaller one below it to refresh.
    if (a < CMipmap32::kLevelCount)
        for (int row = 0; row < tilesY; ++row)
            for (int col = 0; col < tilesX; ++col)
                if (touched[size_t(row) * size_t(tilesX) + size_t(col)])
                    m_pyramid.RebuildLevelTile(a, col, row);
}

// Sums the items alone; the composite and its pyramid are not included.
uint64_t CComicFrameList::GetMemorySize() const
{
    uint64_t bytes = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (const TComicFrame* item = GetAt(i))
            bytes += item->GetMemorySize();
    return bytes;
}

bool CComicFrameList::Move(int to, int from)
{
    if (!GetAt(to) || !GetAt(from) || to == from)
        return false;
    // Flags and items move by the same indices so that each selection flag stays with its item.
    // The stacking changes with the order, but the picture does so after the next Redraw.
    m_items.GetFlags().Move(to, from);
    m_items.GetItems().Move(to, from);
    m_items.SetCurrentIndex(to);
    return true;
}

uint32_t CComicFrameList::HitTestBitmap(double x, double y, int& index) const
{
    for (int i = GetCount() - 1; i >= 0; --i) {
        const TComicFrame* item = GetAt(i);
        if (!item || item->kind != TComicFrame::kKindBitmap)
            continue;
        const uint32_t pixel = item->GetPixelAt(x, y);
        // The top byte is alpha, so any pixel that is not fully transparent counts: 0x01000000 is
        // a hit, while 0x00FFFFFF lets the search go on to the item below.
        if (pixel >= 0x01000000u) {
            index = i;
            return pixel;
        }
    }
    index = -1;
    return 0;
}

// Takes the topmost item of any kind whose outline contains the point, unlike HitTestBitmap, which
// looks at the pixels. A miss sets index to -1.
bool CComicFrameList::HitTestFrame(double x, double y, int& index) const
{
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (const TComicFrame* item = GetAt(i); item && item->Contains(x, y)) {
            index = i;
            return true;
        }
    }
    index = -1;
    return false;
}
