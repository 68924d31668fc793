#include "canvas/document_view.h"

#include <algorithm>

#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "render/base/composite_cache.h"
#include "tools/base/selection.h"

// ---- Notifications ----

struct CDocumentView::TRefreshTarget {
    CLayer* layer = nullptr;
    CSelection* selection = nullptr;
    TRect rect;        // in the changed image's pixels
    TRect canvas;      // rect at the image's offset
    bool whole = true; // the repaint covers the whole canvas

    static TRefreshTarget Whole(CLayer* layer, CSelection* selection, const TRect& r = TRect())
    {
        TRefreshTarget t;
        t.layer = layer;
        t.selection = selection;
        t.rect = r;
        return t;
    }
    // r repainted at (dx, dy).
    static TRefreshTarget At(CLayer* layer, CSelection* selection, const TRect& r, int dx, int dy)
    {
        TRefreshTarget t = Whole(layer, selection, r);
        t.canvas = r.Translated(dx, dy);
        t.whole = false;
        return t;
    }
};

namespace {

using TDocViewStep = CDocumentView::TRefreshStep;

// The orders of the notifications.
constexpr TDocViewStep kDocViewLayerSteps[]
    = {TDocViewStep::kClearThumbnails,  TDocViewStep::kRefreshAll,  TDocViewStep::kBackupLayer,
       TDocViewStep::kInvalidateCaches, TDocViewStep::kSetModified, TDocViewStep::kTouchLayer,
       TDocViewStep::kRepaint};
constexpr TDocViewStep kDocViewLayerNoBackupSteps[]
    = {TDocViewStep::kClearThumbnails, TDocViewStep::kRefreshAll, TDocViewStep::kInvalidateCaches,
       TDocViewStep::kSetModified,     TDocViewStep::kTouchLayer, TDocViewStep::kRepaint};
constexpr TDocViewStep kDocViewLayerRectSteps[]
    = {TDocViewStep::kRefreshRect, TDocViewStep::kSyncBackupRect, TDocViewStep::kInvalidateRect,
       TDocViewStep::kSetModified, TDocViewStep::kTouchLayer,     TDocViewStep::kRepaint};
constexpr TDocViewStep kDocViewClearedSteps[]
    = {TDocViewStep::kClearDerived, TDocViewStep::kBackupLayer, TDocViewStep::kInvalidateCaches,
       TDocViewStep::kSetModified,  TDocViewStep::kTouchLayer,  TDocViewStep::kRepaint};
constexpr TDocViewStep kDocViewMaskClearedSteps[]
    = {TDocViewStep::kRefreshAll,  TDocViewStep::kReloadMaskBackup, TDocViewStep::kClearDerived,
       TDocViewStep::kBackupLayer, TDocViewStep::kInvalidateCaches, TDocViewStep::kSetModified,
       TDocViewStep::kTouchLayer,  TDocViewStep::kRepaint};
constexpr TDocViewStep kDocViewMaskRectSteps[]
    = {TDocViewStep::kMaskRefreshRect, TDocViewStep::kInvalidateRect,     TDocViewStep::kSetModified,
       TDocViewStep::kTouchLayer,      TDocViewStep::kSyncMaskBackupRect, TDocViewStep::kRepaint};
constexpr TDocViewStep kDocViewSelectionRectSteps[]
    = {TDocViewStep::kOptimizeSelection, TDocViewStep::kSelectionRefreshRect, TDocViewStep::kSyncSelectionRect,
       TDocViewStep::kInvalidateCaches, TDocViewStep::kRepaint};
constexpr TDocViewStep kDocViewSelectionClearedSteps[] = {TDocViewStep::kSelectionEmpty, TDocViewStep::kReloadSelection,
                                                          TDocViewStep::kInvalidateCaches, TDocViewStep::kRepaint};
constexpr TDocViewStep kDocViewSelectionAllSteps[] = {TDocViewStep::kSelectionFull, TDocViewStep::kReloadSelection,
                                                      TDocViewStep::kInvalidateCaches, TDocViewStep::kRepaint};
constexpr TDocViewStep kDocViewSelectionMovedSteps[]
    = {TDocViewStep::kOptimizeSelection, TDocViewStep::kSelectionRebuildRect, TDocViewStep::kReloadSelection,
       TDocViewStep::kInvalidateCaches, TDocViewStep::kRepaint};

bool DocViewHasArea(const TRect& r) { return r.w > 0 && r.h > 0; }

} // namespace

template <size_t N>
void CDocumentView::RunRefresh(const TRefreshStep (&steps)[N], const TRefreshTarget& target)
{
    for (TRefreshStep step : steps) {
        OnRefreshStep(step);
        RunRefreshStep(step, target);
    }
}

void CDocumentView::RunRefreshStep(TRefreshStep step, const TRefreshTarget& t)
{
    CDocument& doc = *m_document;
    CLayer* layer = t.layer;
    CSelection* selection = t.selection;
    const TRect& r = t.rect;
    const bool area = DocViewHasArea(r);
    switch (step) {
    case TDocViewStep::kClearThumbnails: layer->ClearThumbnails(); break;
    case TDocViewStep::kRefreshAll: layer->RefreshAll(); break;
    case TDocViewStep::kRefreshRect:
        if (area)
            layer->RefreshRect(r);
        break;
    case TDocViewStep::kClearDerived: layer->ClearDerivedImages(); break;
    case TDocViewStep::kBackupLayer: doc.BackupCurrentLayer(); break;
    case TDocViewStep::kSyncBackupRect:
        // Only the current layer is backed up; a backup of another layer is replaced whole, never patched.
        if (area && layer == doc.GetCurrentLayer()) {
            if (doc.GetBackupLayerId() == layer->GetId())
                doc.BackupCurrentLayerRect(r.x, r.y, r.w, r.h);
            else
                doc.BackupCurrentLayer();
        }
        break;
    case TDocViewStep::kReloadMaskBackup: doc.BackupCurrentMask(); break;
    case TDocViewStep::kMaskRefreshRect:
        if (area)
            layer->GetMask()->RebuildMipmapsRect(r);
        break;
    case TDocViewStep::kSyncMaskBackupRect:
        if (area)
            doc.BackupCurrentMaskRect(r.x, r.y, r.w, r.h);
        break;
    case TDocViewStep::kOptimizeSelection:
        if (selection)
            selection->GetMask().Optimize();
        break;
    // Each rebuild of the selection's derived images makes its marching-ants outline stale too.
    case TDocViewStep::kSelectionRefreshRect:
        if (selection && area) {
            selection->UpdatePyramidRect(r);
            selection->ResetOutlineCache();
        }
        break;
    case TDocViewStep::kSelectionEmpty:
        if (selection) {
            selection->ClearDerived();
            selection->ResetOutlineCache();
        }
        break;
    case TDocViewStep::kSelectionFull:
        if (selection) {
            selection->FillDerived();
            selection->ResetOutlineCache();
        }
        break;
    case TDocViewStep::kSelectionRebuildRect:
        if (selection) {
            selection->ResetDerivedRect(r.x, r.y, r.w, r.h);
            selection->ResetOutlineCache();
        }
        break;
    case TDocViewStep::kSyncSelectionRect:
        // The document's copy is of its current selection.
        if (selection && selection == doc.GetCurrentSelection() && area)
            doc.BackupSelectionRect(r.x, r.y, r.w, r.h);
        break;
    case TDocViewStep::kReloadSelection: doc.ReloadCurrentSelection(); break;
    case TDocViewStep::kInvalidateCaches: InvalidateCaches(); break;
    case TDocViewStep::kInvalidateRect:
        if (area)
            InvalidateCanvasRect(t.canvas);
        break;
    case TDocViewStep::kSetModified: doc.SetModified(); break;
    case TDocViewStep::kTouchLayer: doc.TouchLayerAndParents(layer); break;
    case TDocViewStep::kRepaint:
        if (t.whole)
            RepaintCanvasRect(TRect());
        else if (DocViewHasArea(t.canvas))
            RepaintCanvasRect(t.canvas);
        break;
    case TDocViewStep::kRebuildOutlines:
        // Only reported by RebuildMaterialOutlines; no step list runs it.
        break;
    }
}

CSelection* CDocumentView::ResolveSelection(CSelection* selection) const
{
    return selection ? selection : m_document ? m_document->GetCurrentSelection() : nullptr;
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

void CDocumentView::UpdateLayer(CLayer* layer, bool takeBackup)
{
    if (!layer || !m_document)
        return;
    if (takeBackup)
        RunRefresh(kDocViewLayerSteps, TRefreshTarget::Whole(layer, nullptr));
    else
        RunRefresh(kDocViewLayerNoBackupSteps, TRefreshTarget::Whole(layer, nullptr));
}

void CDocumentView::UpdateLayerRect(CLayer* layer, const TRect& r)
{
    if (layer && m_document)
        RunRefresh(kDocViewLayerRectSteps,
                   TRefreshTarget::At(layer, nullptr, r, layer->GetOffsetX(), layer->GetOffsetY()));
}

void CDocumentView::UpdateLayerCleared(CLayer* layer)
{
    if (layer && m_document)
        RunRefresh(kDocViewClearedSteps, TRefreshTarget::Whole(layer, nullptr));
}

void CDocumentView::UpdateLayerAndMaskCleared(CLayer* layer)
{
    if (layer && m_document)
        RunRefresh(kDocViewMaskClearedSteps, TRefreshTarget::Whole(layer, nullptr));
}

void CDocumentView::UpdateLayerMaskRect(CLayer* layer, const TRect& r)
{
    if (CLayerMask* mask = layer ? layer->GetMask() : nullptr; mask && m_document)
        RunRefresh(kDocViewMaskRectSteps,
                   TRefreshTarget::At(layer, nullptr, r, mask->GetOffsetX(), mask->GetOffsetY()));
}

void CDocumentView::UpdateLayerMask(CLayer* layer)
{
    if (CLayerMask* mask = layer ? layer->GetMask() : nullptr)
        UpdateLayerMaskRect(layer, TRect(0, 0, mask->GetWidth(), mask->GetHeight()));
}

void CDocumentView::UpdateSelectionRect(CSelection* selection, const TRect& r)
{
    if (m_document)
        RunRefresh(kDocViewSelectionRectSteps, TRefreshTarget::At(nullptr, ResolveSelection(selection), r, 0, 0));
}

void CDocumentView::UpdateSelection(CSelection* selection)
{
    selection = ResolveSelection(selection);
    if (selection)
        UpdateSelectionRect(selection, TRect(0, 0, selection->GetMask().Width(), selection->GetMask().Height()));
    else
        RepaintCanvasRect(TRect());
}

void CDocumentView::UpdateSelectionCleared(CSelection* selection)
{
    if (m_document)
        RunRefresh(kDocViewSelectionClearedSteps, TRefreshTarget::Whole(nullptr, ResolveSelection(selection)));
}

void CDocumentView::UpdateSelectionAll(CSelection* selection)
{
    if (m_document)
        RunRefresh(kDocViewSelectionAllSteps, TRefreshTarget::Whole(nullptr, ResolveSelection(selection)));
}

void CDocumentView::UpdateSelectionMoved(CSelection* selection, const TRect& r)
{
    if (m_document)
        RunRefresh(kDocViewSelectionMovedSteps, TRefreshTarget::Whole(nullptr, ResolveSelection(selection), r));
}

void CDocumentView::RefreshVectorLayers(int layerIndex)
{
    (void)layerIndex;
    RepaintCanvasRect(TRect());
}

void CDocumentView::RebuildMaterialOutlines(int layerIndex)
{
    CDocument* doc = m_document;
    if (!doc)
        return;
    OnRefreshStep(TRefreshStep::kRebuildOutlines);
    const int count = doc->GetLayerCount();
    const int first = layerIndex < 0 ? 0 : layerIndex, last = layerIndex < 0 ? count - 1 : std::min(layerIndex, count - 1);
    const bool severalLayers = doc->GetLayers().CountSelected() > 1;
    const CLayer* current = doc->GetCurrentLayer();
    for (int i = first; i <= last; ++i) {
        CLayer* layer = doc->GetLayer(i);
        if (!layer || !layer->IsVector() || layer->GetObjectList().GetCount() == 0)
            continue;
        CSelectableList<CMaterial>& objects = layer->GetObjectList();
        const bool inCurrentFolder = current && current->IsFolder() && doc->IsInFolder(i, current->GetId());
        const TMaterialTransform none;
        TMaterialTransform moved;
        moved.dx = layer->GetMoveDeltaX();
        moved.dy = layer->GetMoveDeltaY();
        for (int k = 0; k < objects.GetCount(); ++k) {
            CMaterial* m = objects.GetAt(k);
            if (!m)
                continue;
            const bool follows = severalLayers || inCurrentFolder || objects.IsSelected(k);
            const bool shown = layer->IsVisible() && m->Params().visible;
            m->BuildOutline(m->GetOutline(), shown && follows ? moved : none);
        }
    }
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
