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
