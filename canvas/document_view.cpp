#include "canvas/document_view.h"

#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "render/base/composite_cache.h"
#include "tools/base/selection.h"

void CDocumentView::WholeLayerChanged(CLayer* layer, bool clearThumbnails, bool backup)
{
    if (!layer || !m_document)
        return;
    if (clearThumbnails)
        layer->ClearThumbnails();
    layer->RefreshAll();
    if (backup)
        m_document->BackupCurrentLayer();
    InvalidateCaches();
    m_document->SetModified();
    m_document->TouchLayerAndParents(layer);
    RepaintCanvasRect(TRect());
}

void CDocumentView::MarkCompositeDirty(int x, int y, int w, int h)
{
    if (CCompositeCache* cache = m_document ? m_document->GetCompositeCache() : nullptr)
        cache->MarkDirty(x, y, w, h);
}

void CDocumentView::InvalidateCanvasRect(const TRect& r)
{
    MarkCompositeDirty(r.x, r.y, r.w, r.h);
    InvalidateRenderRect(r);
}

void CDocumentView::UpdateLayer(CLayer* layer)
{
    WholeLayerChanged(layer, true, true);
}

void CDocumentView::UpdateLayerRect(CLayer* layer, const TRect& r)
{
    if (!layer || !m_document || r.w <= 0 || r.h <= 0)
        return;
    layer->RefreshRect(r);
    m_document->SetModified();
    TRect canvas(r.x + layer->GetOffsetX(), r.y + layer->GetOffsetY(), r.w, r.h);
    InvalidateCanvasRect(canvas);
    RepaintCanvasRect(canvas);
}

void CDocumentView::RefreshLayerImage(CLayer* layer)
{
    WholeLayerChanged(layer, false, true);
}

void CDocumentView::UpdateMovedLayer(CLayer* layer, bool isCurrent)
{
    WholeLayerChanged(layer, true, isCurrent);
}

void CDocumentView::UpdateLayerMaskRect(CLayer* layer, const TRect& r)
{
    CLayerMask* mask = layer ? layer->GetMask() : nullptr;
    if (!mask || !m_document || r.w <= 0 || r.h <= 0)
        return;
    mask->RebuildMipmapsRect(r);
    m_document->SetModified();
    m_document->TouchLayerAndParents(layer);
    TRect canvas(r.x + mask->GetOffsetX(), r.y + mask->GetOffsetY(), r.w, r.h);
    InvalidateCanvasRect(canvas);
    RepaintCanvasRect(canvas);
}

void CDocumentView::UpdateLayerMask(CLayer* layer)
{
    CLayerMask* mask = layer ? layer->GetMask() : nullptr;
    if (mask)
        UpdateLayerMaskRect(layer, TRect(0, 0, mask->GetWidth(), mask->GetHeight()));
}

void CDocumentView::RefreshLayerMask(CLayer* layer)
{
    if (CLayerMask* mask = layer ? layer->GetMask() : nullptr)
        mask->RebuildMipmaps();
    WholeLayerChanged(layer, false, true);
}

void CDocumentView::UpdateSelectionRect(const TRect& r)
{
    if (CSelection* selection = m_document ? m_document->GetCurrentSelection() : nullptr) {
        selection->GetMask().Optimize();
        selection->UpdatePyramidRect(r);
        m_document->BackupSelectionRect(r.x, r.y, r.w, r.h);
    }
    InvalidateRenderCache();
    RepaintCanvasRect(r);
}

void CDocumentView::SelectionReplaced(const TRect& r)
{
    if (CSelection* selection = m_document ? m_document->GetCurrentSelection() : nullptr) {
        selection->GetMask().Optimize();
        selection->ResetDerivedRect(r.x, r.y, r.w, r.h);
        m_document->ReloadCurrentSelection();
    }
    InvalidateRenderCache();
    RepaintCanvasRect(TRect());
}

void CDocumentView::SelectionCleared()
{
    if (CSelection* selection = m_document ? m_document->GetCurrentSelection() : nullptr) {
        selection->ClearDerived();
        m_document->ReloadCurrentSelection();
    }
    InvalidateRenderCache();
    RepaintCanvasRect(TRect());
}

void CDocumentView::SelectionFilled()
{
    if (CSelection* selection = m_document ? m_document->GetCurrentSelection() : nullptr) {
        selection->FillDerived();
        m_document->ReloadCurrentSelection();
    }
    InvalidateRenderCache();
    RepaintCanvasRect(TRect());
}

void CDocumentView::UpdateSelection()
{
    RepaintCanvasRect(TRect());
}

void CDocumentView::RefreshVectorLayers(int layerIndex)
{
    (void)layerIndex;
    RepaintCanvasRect(TRect());
}

void CDocumentView::InvalidateCaches()
{
    if (m_document) {
        if (CCompositeCache* cache = m_document->GetCompositeCache())
            cache->MarkAllDirty();
    }
    InvalidateRenderCache();
}

void CDocumentView::RenderRect(int x, int y, int width, int height, const TRenderOptions& options)
{
    (void)options;
    if (!m_document)
        return;
    TRect r(x, y, width, height);
    if (x == 0 && y == 0 && width == 0 && height == 0)
        r = TRect(0, 0, m_document->GetWidth(), m_document->GetHeight());
    r = TRect::Intersected(r, TRect(0, 0, m_document->GetWidth(), m_document->GetHeight()));
    if (r.w > 0 && r.h > 0)
        RepaintCanvasRect(r);
}

int CDocumentView::GetCanvasWidth() const { return m_document ? m_document->GetWidth() : 0; }
int CDocumentView::GetCanvasHeight() const { return m_document ? m_document->GetHeight() : 0; }
const CViewOptions* CDocumentView::GetViewOptions() const
{
    return m_document ? m_document->GetViewOptions() : nullptr;
}
