// The own clipboard of the application core: a private document of copied layers and the rectangle they
// came from, pasted into any open document with undo.

#include "canvas/app_core.h"

#include <vector>

#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/system_clipboard.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "tools/base/selection.h"

namespace {

// The tight bounds of the selection's non-zero pixels; empty when it selects nothing.
TRect SelectionBounds(const CSelection* selection)
{
    if (!selection)
        return TRect();
    const koru::CImageTile8& mask = selection->GetMask();
    // An empty mask returns an empty rectangle, which CopyToOwnClipboard treats like no selection
    // at all.
    if (!HasTileContent(mask))
        return TRect();
    return mask.GetContentRect();
}

}  // namespace

// Fills a new holder completely before replacing the old one, so a missing document or a failed
// MakeHolder leaves the own clipboard as it was. The tools' own copy runs first and is not undone
// if the holder then fails.
bool CAppCore::CopyToOwnClipboard(CToolController& tools)
{
    CDocument* source = tools.GetDocument();
    if (!source)
        return false;
    tools.Copy();
    TDocumentHolder* holder = MakeHolder();
    if (!holder)
        return false;
    holder->document->CopySelectionFrom(*source);
    // The rectangle follows the same selection the copy was masked and cut by.
    TRect rect(0, 0, source->GetWidth(), source->GetHeight());
    // The offset matters at paste time, when layers are moved by x and y. A selection at (30, 40)
    // sized 100 x 50 is stored as such; without one, the whole document is stored with offset 0.
    const TRect bounds = SelectionBounds(source->GetCurrentSelection());
    if (bounds.w > 0 && bounds.h > 0)
        rect = bounds;
    // The clipboard owns its holder, so the old one is released here before its pointer is
    // overwritten.
    DeleteHolder(m_ownClipboard.holder);
    m_ownClipboard.holder = holder;
    m_ownClipboard.rect = rect;
    return true;
}

bool CAppCore::HasSystemClipboardImage() const { return isClipboardImage(); }

bool CAppCore::IsOwnClipboardSingleLayer() const
{
    const CDocument* clip = m_ownClipboard.holder ? m_ownClipboard.holder->document : nullptr;
    // An empty clipboard counts as a single layer, so true does not prove that there is something
    // to paste.
    if (!clip)
        return true;
    if (clip->GetLayerCount() != 1)
        return false;
    const CLayer* layer = clip->GetLayer(0);
    return layer && layer->IsPixelLayer() && !layer->HasMask() && layer->GetFrameList().GetCount() == 0;
}

// Returns the same refresh code on each path, whether or not something was pasted, so callers
// cannot use it as a success flag.
int CAppCore::PasteOwnClipboard(CToolController& tools, bool useOwn)
{
    if (!useOwn) {
        if (HasSystemClipboardImage())
            tools.PasteFromSystemClipboard();
        return kRefreshOwnPaste;
    }
    CDocument* target = tools.GetDocument();
    CUndoManager* undo = tools.GetUndoManager();
    const CDocument* clip = m_ownClipboard.holder ? m_ownClipboard.holder->document : nullptr;
    if (!target || !undo || !clip || tools.IsBusy() || target->IsBusy())
        return kRefreshOwnPaste;
    const int count = clip->GetLayerCount();
    // The whole count is tested up front, so a paste of several layers does not stop halfway at
    // the limit.
    if (count < 1 || target->GetLayerCount() + count > CDocument::kMaxLayers)
        return kRefreshOwnPaste;
    // Placed before the layer ids are read and undo is recorded, so that changes made by finishing
    // do not mix with this paste.
    tools.FinishLiquify();

    const TRect& rect = m_ownClipboard.rect;
    // Read once, before inserting: later it would include the pasted layers. If the highest id is
    // 12, a single layer becomes 13.
    const int baseId = target->GetMaxLayerId();
    std::vector<CLayer*> pasted;
    BeginBusyCursor(true);
    if (count == 1) {
        // Kept because the insertion can change the current index, and the undo entry needs both
        // the old and the new one. The copy also joins the current layer's parent.
        const int previous = target->GetCurrentLayerIndex();
        const CLayer* current = target->GetLayer(previous);
        const int parent = current ? current->GetParentId() : -1;
        if (CLayer* layer = target->InsertLayerCopyAbove(previous, *clip->GetLayer(0))) {
            layer->MoveBy(rect.x, rect.y);
            layer->SetId(baseId + 1);
            layer->SetParentId(parent);
            undo->PushLayerAdd(target->GetCurrentLayerIndex(), previous, kCaptionOwnPaste);
            pasted.push_back(layer);
        }
    } else {
        // Recorded before the loop, while the target is unchanged, so one entry stands for the
        // entire group; the single-layer branch records its addition afterwards.
        undo->PushDocument(target, kCaptionOwnPaste, nullptr);
        for (int i = 0; i < count; ++i) {
            const CLayer* from = clip->GetLayer(i);
            // Each layer goes to the end, which keeps the clipboard's order. If an insertion
            // fails, the layers already added stay and are still refreshed below.
            CLayer* layer = target->GetLayers().InsertNewLayer(target->GetLayerCount());
            if (!layer)
                break;
            layer->CopyFrom(*from, target);
            layer->MoveBy(rect.x, rect.y);
            layer->RenumberForPaste(*clip, *from, baseId);
            pasted.push_back(layer);
        }
    }
    if (!pasted.empty()) {
        if (CCanvasView* view = tools.GetView())
            for (CLayer* layer : pasted)
                view->UpdateLayer(layer);
        target->SetModified();
    }
    EndBusyCursor();
    return kRefreshOwnPaste;
}

bool CAppCore::CopyToOwnClipboard(CCanvasController& canvas)
{
    CToolController* tools = canvas.GetToolController();
    return tools && CopyToOwnClipboard(*tools);
}

int CAppCore::PasteOwnClipboard(CCanvasController& canvas, bool useOwn)
{
    // Without a tool controller this gives the same code as a paste that did nothing.
    CToolController* tools = canvas.GetToolController();
    return tools ? PasteOwnClipboard(*tools, useOwn) : kRefreshOwnPaste;
}
