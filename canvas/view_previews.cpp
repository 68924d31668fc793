/*
 * Renders reduced images of the document: the navigator picture, the preview of a single layer,
 * and a flatten function installed as a hook for other code to call.
 */
#include "canvas/view_previews.h"

#include "canvas/document_view.h"
#include "core/image/image.h"
#include "document/document.h"
#include "render/base/composite_hooks.h"
#include "render/flatten.h"

void CCanvasView::RenderNavigatorImage(koru::CImage32& image, int maxWidth, int maxHeight, bool mirror,
                                       double& scale)
{
    CDocument* doc = GetDocument();
    const double W = GetCanvasWidth(), H = GetCanvasHeight();
    double f = 1.0;
    // Halves until both sides fit: 4000 by 3000 into 500 by 500 takes three steps, giving 0.125
    // and 500 by 375. The cap of 30 ends the loop even for a maximum of zero.
    for (int k = 0; k < 30 && (W * f > maxWidth || H * f > maxHeight); ++k)
        f *= 0.5;
    // Set before the checks below, so the caller gets a scale even when no image is drawn.
    scale = f;
    const int w = int(W * f), h = int(H * f);
    if (!doc || w < 2 || h < 2 || !image.Resize(w, h))
        return;
    const uint32_t background = doc->IsCheckerBg() ? 0xFFF0F0F0u : doc->GetBgColor();
    CDocumentView view(doc);
    FlattenDocumentParallel(view, image, f, background, !IsTransformActive());
    if (mirror && GetTransform().IsMirroredX())
        image.MirrorHorizontal();
}

void CCanvasView::RenderLayerPreview(koru::CImage32& image, int layerIndex)
{
    if (!GetDocument() || image.Width() <= 0 || image.Height() <= 0)
        return;
    const double s = ChoosePreviewScale(*this, image.Width(), image.Height());
    koru::CImage32 scaled;
    // Each side is kept to at least one pixel, since a thin canvas could otherwise truncate to
    // zero.
    if (!scaled.Resize(std::max(1, int(GetCanvasWidth() * s)), std::max(1, int(GetCanvasHeight() * s))))
        return;
    RenderLayerPreviewAtScale(*this, scaled, layerIndex, s, 0xFFFFFFFFu);
    image.StretchFrom(scaled, 0, 0, image.Width(), image.Height(), 3, nullptr);
}

namespace {

bool FlattenThroughView(CDocument& document, koru::CImage32& dst, double scale, uint32_t background)
{
    CDocumentView view(&document);
    FlattenDocument(view, dst, scale, background, false, -1, 0);
    return true;
}

}  // namespace

void InstallViewPreviews()
{
    // Until this runs, the hook does not point to FlattenThroughView.
    GetCompositeHooks().flattenDocument.store(&FlattenThroughView, std::memory_order_relaxed);
}
