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

void CSelection::SetEmpty()
{
    m_pyramid.ClearLevels();
    m_thumbnail.Fill(uint8_t(0));
}

void CSelection::SetWhole()
{
    for (int i = 1; i <= CMipmap8::kLevelCount; ++i)
        if (CMipmap8::Level* level = m_pyramid.GetLevel(i))
            level->FillUniform8(255);
    m_thumbnail.Fill(uint8_t(255));
}

bool CSelection::RebuildOutline(const TRect& rect)
{
    TRect aligned = rect;
    aligned.AlignOutward(128);
    const bool ok = aligned.IsEmpty() || m_pyramid.RebuildRect(aligned, CMipmap8::kLevelCount);
    ResetOutlineCache();
    return ok;
}
