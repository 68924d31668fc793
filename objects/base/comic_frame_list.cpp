#include "objects/base/comic_frame_list.h"

#include <algorithm>
#include <cmath>

TComicFrame::TComicFrame()
{
    pyramid.SetSource(&image);
}

namespace {

void ReleaseImage(koru::CImageTile32& image)
{
    image.FreeTiles();
    image.FreeRowBuffers();
}

}  // namespace

CComicFrameList::CComicFrameList()
{
    m_pyramid.SetSource(&m_image);
}

bool CComicFrameList::AddFrame(const TComicFrameDesc& desc, bool isRect, bool redraw)
{
    if (GetCount() >= kCapacity)
        return false;
    auto item = std::make_unique<TComicFrame>();
    item->kind = isRect ? 1 : 2;
    item->desc = desc;
    m_items.push_back(std::move(item));
    m_current = GetCount() - 1;
    return redraw ? Redraw() : true;
}

bool CComicFrameList::SetCurrentIndex(int index)
{
    if (!GetAt(index))
        return false;
    m_current = index;
    return true;
}

void CComicFrameList::Clear()
{
    m_items.clear();
    m_current = 0;
    Redraw();
}

void CComicFrameList::CopyFrom(const CComicFrameList& other)
{
    if (&other == this)
        return;
    m_items.clear();
    for (const auto& src : other.m_items) {
        auto item = std::make_unique<TComicFrame>();
        item->kind = src->kind;
        item->desc = src->desc;
        if (src->kind == 0) {
            item->image.CopyFrom(src->image);
            item->pyramid.Resize();
            item->pyramid.CopyLevels(src->pyramid);
        }
        m_items.push_back(std::move(item));
    }
    m_current = other.m_current;
    Resize(other.m_width, other.m_height);
    Redraw();
}

void CComicFrameList::Scale(double sx, double sy)
{
    for (const auto& item : m_items) {
        TComicFrameDesc& d = item->desc;
        d.x *= sx;
        d.y *= sy;
        d.mulx *= sx;
        d.muly *= sy;
        d.x0 *= sx;
        d.y0 *= sy;
        d.x1 *= sx;
        d.y1 *= sy;
        for (TPointD& p : d.points) {
            p.x *= sx;
            p.y *= sy;
        }
    }
}

void CComicFrameList::MoveBy(double dx, double dy)
{
    for (const auto& item : m_items) {
        TComicFrameDesc& d = item->desc;
        d.x += dx;
        d.y += dy;
        d.x0 += dx;
        d.y0 += dy;
        d.x1 += dx;
        d.y1 += dy;
        for (TPointD& p : d.points) {
            p.x += dx;
            p.y += dy;
        }
    }
}

void CComicFrameList::Resize(int w, int h)
{
    m_width = w;
    m_height = h;
    ReleaseImage(m_image);
    m_pyramid.Resize();
}

bool CComicFrameList::Redraw()
{
    if (!HasFrames()) {
        if (m_image.Width() != 0) {
            ReleaseImage(m_image);
            m_pyramid.Resize();
        }
        return true;
    }
    if (m_image.Width() != m_width || m_image.Height() != m_height) {
        m_image.Resize(m_width, m_height);
        m_pyramid.Resize();
    } else {
        m_image.Clear();
    }
    return m_pyramid.Rebuild();
}

bool CComicFrameList::InsertItem(int index, std::unique_ptr<TComicFrame> item, bool redraw)
{
    if (GetCount() >= kCapacity)
        return false;
    if (index < 0 || index > GetCount())
        index = GetCount();
    m_items.insert(m_items.begin() + index, std::move(item));
    m_current = index;
    return redraw ? Redraw() : true;
}

bool CComicFrameList::InsertFrame(int index, const TComicFrameDesc& desc, bool isRect, bool redraw)
{
    auto item = std::make_unique<TComicFrame>();
    item->kind = isRect ? 1 : 2;
    item->desc = desc;
    return InsertItem(index, std::move(item), redraw);
}

bool CComicFrameList::InsertBitmap(int index, const koru::CImageTile32& image, const TComicFrameDesc& desc,
                                   bool redraw)
{
    auto item = std::make_unique<TComicFrame>();
    item->kind = 0;
    item->desc = desc;
    if (image.Width() > 0 && image.Height() > 0) {
        if (!item->image.CopyFrom(image))
            return false;
        item->pyramid.Resize();
        item->pyramid.Rebuild();
    }
    return InsertItem(index, std::move(item), redraw);
}

bool CComicFrameList::RemoveAt(int index)
{
    if (!GetAt(index))
        return false;
    m_items.erase(m_items.begin() + index);
    if (m_current >= GetCount())
        m_current = GetCount() > 0 ? GetCount() - 1 : 0;
    return true;
}

bool CComicFrameList::Move(int to, int from)
{
    if (!GetAt(to) || !GetAt(from) || to == from)
        return false;
    std::unique_ptr<TComicFrame> item = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
    m_current = to;
    return true;
}

// ---- Geometry of one item ----

void TComicFrame::GetCorners(TPointD out[4]) const
{
    if (kind == 0) {
        const double hw = image.Width() * desc.mulx * 0.5, hh = image.Height() * desc.muly * 0.5;
        const double c = std::cos(desc.rot), s = std::sin(desc.rot);
        const double dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
        for (int i = 0; i < 4; ++i)
            out[i] = TPointD(desc.x + dx[i] * c - dy[i] * s, desc.y + dx[i] * s + dy[i] * c);
        return;
    }
    double x0 = desc.x0, y0 = desc.y0, x1 = desc.x1, y1 = desc.y1;
    if (kind == 2 && !desc.points.empty()) {
        x0 = x1 = desc.points[0].x;
        y0 = y1 = desc.points[0].y;
        for (const TPointD& p : desc.points) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    }
    out[0] = TPointD(x0, y0);
    out[1] = TPointD(x1, y0);
    out[2] = TPointD(x1, y1);
    out[3] = TPointD(x0, y1);
}

void TComicFrame::GetHandlePoints(TPointD out[8]) const
{
    TPointD c[4];
    GetCorners(c);
    for (int i = 0; i < 4; ++i) {
        const TPointD& a = c[i];
        const TPointD& b = c[(i + 1) % 4];
        out[2 * i] = a;
        out[2 * i + 1] = TPointD((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
    }
}

TPointD TComicFrame::GetCentroid() const
{
    if (kind == 2 && !desc.points.empty()) {
        double sx = 0, sy = 0;
        for (const TPointD& p : desc.points)
            sx += p.x, sy += p.y;
        const double n = double(desc.points.size());
        return TPointD(sx / n, sy / n);
    }
    TPointD c[4];
    GetCorners(c);
    return TPointD((c[0].x + c[1].x + c[2].x + c[3].x) / 4, (c[0].y + c[1].y + c[2].y + c[3].y) / 4);
}

TPointD TComicFrame::GetLowestCorner() const
{
    if (kind == 2 && !desc.points.empty()) {
        const size_t n = std::min<size_t>(4, desc.points.size());
        TPointD best = desc.points[0];
        for (size_t i = 1; i < n; ++i)
            if (desc.points[i].y > best.y)
                best = desc.points[i];
        return best;
    }
    TPointD c[4];
    GetCorners(c);
    TPointD best = c[0];
    for (int i = 1; i < 4; ++i)
        if (c[i].y > best.y)
            best = c[i];
    return best;
}

namespace {
// Even-odd point-in-polygon test.
bool InsidePolygon(const TPointD* p, size_t n, double x, double y)
{
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            inside = !inside;
    }
    return inside;
}
}  // namespace

bool TComicFrame::Contains(double x, double y) const
{
    if (kind == 2)
        return desc.points.size() >= 3 && InsidePolygon(desc.points.data(), desc.points.size(), x, y);
    TPointD c[4];
    GetCorners(c);
    return InsidePolygon(c, 4, x, y);
}

int CComicFrameList::HitTest(double x, double y) const
{
    for (int i = GetCount() - 1; i >= 0; --i)
        if (m_items[size_t(i)]->Contains(x, y))
            return i;
    return -1;
}
