#include "document/document.h"

#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"

bool CDocument::FlattenToImage(koru::CImage32& image, int w, int h)
{
    if (w <= 0 || h <= 0 || !image.Resize(w, h))
        return false;
    koru::CImageTile32 merged;
    TCompositeOptions options;
    options.background = DocumentBackground(m_checkerBG, m_bgColor);
    if (!m_compositor || !merged.Resize(m_width, m_height) ||
        !CompositeDocumentToTiles(*m_compositor, merged, options)) {
        RenderPreview(TRect(0, 0, m_width, m_height), w, h, image);
        return image.Width() == w && image.Height() == h;
    }
    for (int y = 0; y < h; ++y) {
        uint32_t* row = image.RowAddress(y);
        const int sy = int(int64_t(y) * m_height / h);
        for (int x = 0; x < w; ++x)
            merged.GetPixel(&row[x], int(int64_t(x) * m_width / w), sy);
    }
    return true;
}
