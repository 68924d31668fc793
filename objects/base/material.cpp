#include "objects/base/material.h"

void CMaterial::CopyFrom(const CMaterial& src, CDocument* document)
{
    if (&src == this) {
        m_owner = document;
        return;
    }
    m_params = src.m_params;
    m_owner = document;
    if (src.m_imageDepth == 0 ||
        !SetImage(src.m_imageDepth == 32 ? &src.m_image32 : nullptr, src.m_imageDepth == 8 ? &src.m_image8 : nullptr,
                  src.m_imageDepth == 1 ? &src.m_image1 : nullptr, src.m_imageRect.x, src.m_imageRect.y,
                  src.m_imageDpi))
        m_imageDepth = 0;
}

namespace {
template <class TImage>
bool CopyPlain(TImage& dst, const TImage& src)
{
    return dst.Resize(src.Width(), src.Height()) && dst.CopyImage(0, 0, src);
}
}  // namespace

bool CMaterial::SetImage(const koru::CImage32* image32, const koru::CImage8* image8, const koru::CImage1* image1,
                         int x, int y, int dpi)
{
    const koru::CImageBase* image = image32 ? static_cast<const koru::CImageBase*>(image32)
                                    : image8 ? static_cast<const koru::CImageBase*>(image8)
                                             : static_cast<const koru::CImageBase*>(image1);
    if (!image || image->Width() < 1 || image->Height() < 1)
        return false;
    const bool ok = image32 ? CopyPlain(m_image32, *image32)
                    : image8 ? CopyPlain(m_image8, *image8)
                             : CopyPlain(m_image1, *image1);
    if (!ok)
        return false;
    m_imageDepth = image32 ? 32 : image8 ? 8 : 1;
    m_imageRect = TRect(x, y, image->Width(), image->Height());
    m_imageDpi = dpi;
    return true;
}
