#include "document/layer.h"

void CLayer::Resize(int w, int h)
{
    m_width = w;
    m_height = h;
    ResizeAllImages(w, h);
    ResizeWorkImages();
    m_frameList.Resize(w, h);
    m_frameList.Redraw();
    m_edgeEffect.Resize(w, h);
}

void CLayer::ResizeAllImages(int w, int h)
{
    m_image1.Resize(w, h);
    m_pyramid1.Resize();
    m_image8.Resize(w, h);
    m_pyramid8.Resize();
    m_image16.Resize(w, h);
    m_pyramid16.Resize();
    m_image32.Resize(w, h);
    m_pyramid32.Resize();
    m_image64.Resize(w, h);
    m_pyramid64.Resize();
}

void CLayer::ResizePyramid()
{
    switch (GetKind()) {
    case kLayer1bpp:
        m_pyramid1.Resize();
        break;
    case kLayer8bpp:
        m_pyramid8.Resize();
        UpdateHalftone();
        break;
    case kLayer16bpp:
        m_pyramid16.Resize();
        break;
    case kLayer32bpp:
    case kLayerVector:
    case kLayerPen:
        m_pyramid32.Resize();
        break;
    case kLayer64bpp:
        m_pyramid64.Resize();
        break;
    default:
        break;
    }
}
