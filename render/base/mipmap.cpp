// The display pyramid: level geometry, full and region rebuilds.

#include "render/base/mipmap.h"

#include <new>

using namespace koru;

template <class TImage, class TLevelImage>
CMipmap<TImage, TLevelImage>::CMipmap()
{
    for (auto& level : m_levels)
        level = new (std::nothrow) Level();
}

template <class TImage, class TLevelImage>
CMipmap<TImage, TLevelImage>::~CMipmap()
{
    FreeLevels();
}

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::SetSourceAndResize(Source* image)
{
    m_source = image;
    return Resize();
}

template <class TImage, class TLevelImage>
TSize CMipmap<TImage, TLevelImage>::LevelSize(int w, int h, int level)
{
    return TSize{w, h};
}

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::Resize()
{
    return m_source != nullptr;
}

template <class TImage, class TLevelImage>
typename CMipmap<TImage, TLevelImage>::Level* CMipmap<TImage, TLevelImage>::GetLevel(int i) const
{
    if (i >= 1 && i <= kLevelCount)
        return m_levels[i - 1];
    return nullptr;
}

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::Rebuild()
{
    return m_source != nullptr;
}

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::RebuildLevel(int i)
{
    return m_source != nullptr;
}

template <class TImage, class TLevelImage>
bool CMipmap<TImage, TLevelImage>::RebuildRect(int x, int y, int w, int h, int levelCount)
{
    return m_source != nullptr;
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::RebuildRectParallel(int x, int y, int w, int h)
{
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::RebuildAllParallel()
{
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::RebuildRectTiles(int x, int y, int w, int h)
{
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::CopyLevels(const CMipmap& source)
{
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::ClearLevels()
{
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::FreeLevels()
{
    for (auto& level : m_levels) {
        delete level;
        level = nullptr;
    }
}

template <class TImage, class TLevelImage>
int64_t CMipmap<TImage, TLevelImage>::GetBytes() const
{
    return 0;
}

template <class TImage, class TLevelImage>
void CMipmap<TImage, TLevelImage>::CompactRect(int x, int y, int w, int h)
{
}

template <class TImage, class TLevelImage>
int CMipmap<TImage, TLevelImage>::LevelForSize(int targetW, int targetH) const
{
    return 0;
}

template <class TImage, class TLevelImage>
int CMipmap<TImage, TLevelImage>::LevelForSize(int w, int h, int targetW, int targetH)
{
    return 0;
}

template <>
void CMipmap<CImage1, CImage8>::ResizeAndRebuild()
{
    Resize();
}

template <>
bool CMipmap<CImage1, CImage8>::RebuildRectFromBits(const TRect& rect, int levelCount)
{
    return m_source != nullptr;
}

template <>
void CMipmap<CImage1, CImage8>::BuildLevel1(Level* level1, const Source* image1, int x, int y, int w, int h)
{
}

template class CMipmap<CImage8>;
template class CMipmap<CImage16>;
template class CMipmap<CImage32>;
template class CMipmap<CImage64>;
template class CMipmap<CImage1, CImage8>;
