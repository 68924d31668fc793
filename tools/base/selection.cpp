#include "tools/base/selection.h"

#include "core/image/rect.h"

CSelection::CSelection()
{
    m_pyramid.SetSource(&m_mask);
}

bool CSelection::Resize(int width, int height)
{
    const bool ok = m_mask.Resize(width, height);
    m_pyramid.Resize();
    const TRect fit = GetFitRect(kThumbnailBox, kThumbnailBox, m_mask.Width(), m_mask.Height());
    m_thumbnail.Resize(fit.w, fit.h);
    m_thumbnail.Fill(0);
    return ok;
}

void CSelection::Clear()
{
    m_mask.Clear();
    m_pyramid.ClearLevels();
    m_state = kStateNone;
}

bool CSelection::CopyFrom(const CSelection& src)
{
    if (&src == this)
        return true;
    const bool ok = m_mask.CopyFrom(src.m_mask);
    m_pyramid.Resize();
    m_pyramid.Rebuild();
    m_state = src.m_state;
    m_thumbnail.Copy(src.m_thumbnail);
    return ok;
}
