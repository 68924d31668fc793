// The undo and refresh steps that filters wrap around their pixel work, for a list of layers or for the
// current layer.

#include "canvas/tool_controller.h"

#include "canvas/base/canvas_view.h"
#include "canvas/layer_kind_image.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "document/undo/undo_manager.h"
#include "tools/base/selection.h"

namespace {

// The current layer's rectangle a one-layer filter works on: the selection's used tiles in layer pixels
// when the selection holds anything, else the whole image.
TRect FilterUndoRect(const CDocument& doc, const CLayer& layer, const TRect& whole)
{
    const CSelection* selection = doc.GetCurrentSelection();
    const koru::CImageTile8* mask = selection ? selection->GetLimitMask() : nullptr;
    if (!mask)
        return whole;
    return TRect::Intersected(mask->GetUsedRect().Translated(-layer.GetOffsetX(), -layer.GetOffsetY()), whole);
}

}  // namespace

void CToolController::RecordFilterUndo(const std::vector<int>& layers, const std::string& caption)
{
    FinishLiquify();
    if (CDocument* doc = GetDocument(); doc && m_undo)
        m_undo->PushLayers(doc, layers, false, caption);
}

void CToolController::RefreshFilteredLayers(const std::vector<int>& layers)
{
    CDocument* doc = GetDocument();
    if (!doc)
        return;
    for (int index : layers) {
        CLayer* layer = doc->GetLayer(index);
        if (!layer)
            continue;
        layer->Optimize();
        if (CLayerMask* mask = layer->IsEditingMask() ? layer->GetMask() : nullptr) {
            m_view->UpdateLayerMaskRect(layer, TRect(0, 0, mask->GetWidth(), mask->GetHeight()));
        } else {
            m_view->UpdateLayer(layer);
        }
    }
}

void CToolController::RecordCurrentLayerFilterUndo(const std::string& caption)
{
    // A pending liquify is its own step, recorded before the filter's.
    FinishLiquify();
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !m_undo)
        return;
    const int index = doc->GetCurrentLayerIndex();
    layer_kind::Visit(*layer, [&](auto& image) {
        const TRect r = FilterUndoRect(*doc, *layer, TRect(0, 0, image.Width(), image.Height()));
        layer_kind::PushRect(*m_undo, image, r, index, caption);
    });
}

void CToolController::RefreshCurrentLayerAfterFilter()
{
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    layer_kind::Visit(*layer, [&](auto& image) {
        const TRect r = FilterUndoRect(*doc, *layer, TRect(0, 0, image.Width(), image.Height()));
        image.CompactAllTiles();
        m_view->UpdateLayerRect(layer, r);
    });
}
