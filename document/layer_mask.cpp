#include "document/layer_mask.h"

#include <algorithm>

#include "canvas/base/view_options.h"
#include "document/document.h"

namespace {

template <class TTiles>
void ReleaseImage(TTiles& image)
{
    image.FreeTiles();
    image.FreeRowBuffers();
}

}  // namespace

// ---- Mask ----

CLayerMask::CLayerMask()
{
    m_pyramid.SetSource(&m_image);
}

bool CLayerMask::Resize(int w, int h)
{
    const bool ok = m_image.Resize(w, h);
    m_pyramid.Resize();
    return ok;
}

void CLayerMask::Clear()
{
    m_image.Clear();
    m_pyramid.ClearLevels();
}

bool CLayerMask::CopyFrom(const CLayerMask& src)
{
    if (&src == this)
        return true;
    const bool ok = m_image.CopyFrom(src.m_image);
    m_enabled = src.m_enabled;
    m_ofsx = src.m_ofsx;
    m_ofsy = src.m_ofsy;
    m_pyramid.Resize();
    m_pyramid.Rebuild();
    m_pyramid.CompactRect(0, 0, m_image.Width(), m_image.Height());
    m_thumbnail.Copy(src.m_thumbnail);
    return ok;
}

void CLayerMask::ResizePyramid()
{
    m_pyramid.Resize();
}

void CLayerMask::RebuildMipmaps()
{
    m_pyramid.Rebuild();
    m_pyramid.CompactRect(0, 0, m_image.Width(), m_image.Height());
    const CViewOptions* view = m_owner ? m_owner->GetViewOptions() : nullptr;
    UpdateThumbnail(view ? view->layerThumbnailSize : 36);
}

void CLayerMask::UpdateThumbnail(int size)
{
    TRect fit;
    FitSizeKeepAspect(size, size, m_image.Width(), m_image.Height(), fit);
    m_thumbnail.Resize(fit.w, fit.h);
    const int tw = m_thumbnail.Width(), th = m_thumbnail.Height();
    const int level = CMipmap16::LevelForSize(m_image.Width(), m_image.Height(), tw, th);
    const koru::CImageTile16* source = level == 0 ? &m_image : m_pyramid.GetLevel(level);
    if (!source || source->GetUsedRect().IsEmpty()) {
        m_thumbnail.Fill(0);
        return;
    }
    const int sw = source->Width(), sh = source->Height();
    for (int j = 0; j < th; ++j) {
        uint16_t* row = m_thumbnail.RowAddress(j);
        const int sy = int(int64_t(j) * sh / th);
        for (int i = 0; i < tw; ++i) {
            uint16_t v = 0;
            source->GetPixel(&v, int(int64_t(i) * sw / tw), sy);
            row[i] = v;
        }
    }
}

// ---- Edge effect ----

CLayerEdgeEffect::CLayerEdgeEffect()
{
    m_resultPyramid.SetSource(&m_result);
}

void CLayerEdgeEffect::SetKind(int kind)
{
    m_kind = kind;
    if (m_kind != 0)
        SizeImages();
}

void CLayerEdgeEffect::CopySettingsFrom(const CLayerEdgeEffect& src)
{
    m_width = src.m_width;
    m_strength = src.m_strength;
    SetKind(src.m_kind);
}

void CLayerEdgeEffect::SizeImages()
{
    if (m_result.Width() == m_layerWidth && m_result.Height() == m_layerHeight)
        return;
    m_edgeMap.Resize(m_layerWidth, m_layerHeight);
    m_rectEdgeMap.Resize(m_layerWidth, m_layerHeight);
    m_result.Resize(m_layerWidth, m_layerHeight);
    m_resultPyramid.Resize();
}

void CLayerEdgeEffect::FreeImages()
{
    ReleaseImage(m_edgeMap);
    ReleaseImage(m_rectEdgeMap);
    ReleaseImage(m_result);
    m_resultPyramid.Resize();
}

void CLayerEdgeEffect::Resize(int w, int h)
{
    m_layerWidth = w;
    m_layerHeight = h;
    if (m_kind != 0) {
        m_edgeMap.Resize(w, h);
        m_rectEdgeMap.Resize(w, h);
        m_result.Resize(w, h);
        m_resultPyramid.Resize();
    } else if (m_result.Width() != 0) {
        FreeImages();
    }
}

void CLayerEdgeEffect::Clear()
{
    m_edgeMap.Clear();
    m_rectEdgeMap.Clear();
    m_result.Clear();
    m_resultPyramid.ClearLevels();
}

void CLayerEdgeEffect::RenderFrom32(const koru::CImageTile32& image32, const TRect* rect)
{
    if (m_kind == 0) {
        Clear();
        return;
    }
    SizeImages();
    if (!rect) {
        m_result.CopyFrom(image32);
        m_resultPyramid.Resize();
        m_resultPyramid.Rebuild();
        return;
    }
    TRect r = *rect;
    if (!ClipRectToSize(m_result.Size(), r))
        return;
    const int c0 = r.x / 128, c1 = (r.x + r.w + 127) / 128, r0 = r.y / 128, r1 = (r.y + r.h + 127) / 128;
    for (int row = r0; row < r1; ++row) {
        for (int col = c0; col < c1; ++col)
            m_result.CopyTile(col, row, image32);
    }
    m_resultPyramid.RebuildRect(r, 10);
}

void CLayerEdgeEffect::RenderFrom8(const koru::CImageTile8& image8, const TRect* rect, uint32_t colour)
{
    (void)image8;
    (void)rect;
    (void)colour;
    if (m_kind == 0)
        Clear();
}

void CLayerEdgeEffect::RenderFrom1(const koru::CImageTile1& image1, const TRect* rect, uint32_t colour)
{
    (void)image1;
    (void)rect;
    (void)colour;
    if (m_kind == 0)
        Clear();
}
