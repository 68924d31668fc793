#include "objects/base/comic_frame_list.h"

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
