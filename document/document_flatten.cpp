/*
 * Renders the document into an image of a requested size. If a flattenDocument hook is installed,
 * it draws through the document's own preview buffers, which are saved first and put back
 * afterwards. Otherwise canvas rows are composited singly and sampled, with RenderPreview as the
 * last resort.
 */
#include "document/document.h"

#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"

void CDocument::SaveFlattenState(TFlattenState& state) const
{
    state.image.Copy(*m_previewImage);
    state.source.Copy(*m_previewSource);
    state.scale = m_previewScale;
}

bool CDocument::FlattenToImage(koru::CImage32& image, int w, int h)
{
    if (w <= 0 || h <= 0 || !image.Resize(w, h))
        return false;
    if (const TFlattenDocumentFunc flatten = GetCompositeHooks().flattenDocument.load()) {
        TFlattenState saved;
        SaveFlattenState(saved);
        const uint32_t background = m_checkerBG ? 0xFFFFFFFFu : m_bgColor;
        SetThumbnailSize(w, h);
        bool ok = flatten(*this, *m_previewSource, m_previewScale, background);
        ok = ok && image.StretchFrom(*m_previewSource, 0, 0, w, h, 3, nullptr);
        // Both restoring calls run whether or not the hook succeeded; ok is returned only after
        // them.
        SetThumbnailSize(saved.image.Width(), saved.image.Height());
        RestoreFlattenState(saved);
        return ok;
    }
    // Only the canvas rows the image samples are composited, one row high each.
    koru::CImage32 row;
    TCompositeOptions options;
    options.background = DocumentBackground(m_checkerBG, m_bgColor);
    const bool composited =
        m_compositor && GetCompositeHooks().compositeLayersSerial.load() != nullptr && row.Resize(m_width, 1);
    for (int y = 0; composited && y < h; ++y) {
        // Nearest-row sampling: for a canvas 1000 high and h of 100, y 7 reads row 70. Enlarging
        // repeats rows, and the 64-bit product can't overflow.
        const int sy = int(int64_t(y) * m_height / h);
        // A row where nothing is drawn keeps the background it was filled with.
        CompositeLayersSerial(*m_compositor, &row, nullptr, options, sy, 0);
        const uint32_t* src = row.RowAddress(0);
        uint32_t* dst = image.RowAddress(y);
        for (int x = 0; x < w; ++x)
            dst[x] = src[int64_t(x) * m_width / w];
    }
    if (!composited) {
        RenderPreview(TRect(0, 0, m_width, m_height), w, h, image);
        return image.Width() == w && image.Height() == h;
    }
    return true;
}
