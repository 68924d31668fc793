/*
 * Keeps and writes back what undo needs of a document: a settings-only CDocument next to an array
 * of layer snapshots. A capture starts with Begin, which empties the snapshot and copies the
 * settings, then fills the array in the order of the layers it covers. An entry does not record
 * which layer it came from, so a partial restore must be given its targets in the same order.
 * Restore rebuilds the whole target, while RestoreOnto writes entries onto layers that already
 * exist. A null document means nothing was captured.
 */
#include "document/undo/doc_snapshot.h"

#include <memory>
#include <vector>

#include "document/document.h"
#include "document/undo/undo_record.h"
#include "tools/base/selection.h"

TDocSnapshot::TDocSnapshot() = default;

// Defined here, where CDocument is a complete type: the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
TDocSnapshot::~TDocSnapshot() = default;

void TDocSnapshot::Free()
{
    layers.clear();
    layers.shrink_to_fit();
    layerCount = 0;
    currentIndex = -1;
    selection.reset();
    selectionWidth = selectionHeight = selectionState = 0;
    selectionIndex = 0;
    document.reset();
}

void TDocSnapshot::Begin(const CDocument& source)
{
    Free();
    document.reset(new CDocument(source.GetToolState(), source.GetPaintContext(), source.GetSnapRuler(),
                                 source.GetViewOptions()));
    document->CopySettingsFrom(source);
}

bool TDocSnapshot::Capture(CDocument& source, TProgressFunc progress)
{
    Begin(source);
    const int count = source.GetLayerCount();
    layers.reserve(size_t(count));
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        layers.emplace_back(new TLayerSnapshot(mode));
        // Capture stands left of && so that it runs even after an earlier layer has failed; with
        // ok on the left, one failure would leave the later entries uncaptured.
        ok = layers.back()->Capture(*source.GetLayer(i), document.get()) && ok;
        layerCount = i + 1;
        ReportProgressCount(progress, i, count);
    }
    currentIndex = count > 0 ? source.GetCurrentLayerIndex() : -1;
    return CaptureSelection(source) && ok;
}

bool TDocSnapshot::CaptureLayers(CDocument& source, const std::vector<int>& indices, bool keepSelection)
{
    Begin(source);
    layers.reserve(indices.size());
    bool ok = true;
    for (int index : indices) {
        // The entry is added before the layer is looked up, so entry i stays matched to indices[i]
        // even when GetLayer gives null. Such an entry stays uncaptured, and its restore returns
        // false.
        layers.emplace_back(new TLayerSnapshot(mode));
        if (CLayer* layer = source.GetLayer(index))
            ok = layers.back()->Capture(*layer, document.get()) && ok;
        ++layerCount;
    }
    return (!keepSelection || CaptureSelection(source)) && ok;
}

bool TDocSnapshot::CaptureLayerTiles(CDocument& source, const std::vector<int>& indices, const TRect& rect,
                                     bool keepWork)
{
    Begin(source);
    layers.reserve(indices.size());
    bool ok = true;
    for (int index : indices) {
        layers.emplace_back(new TLayerSnapshot(mode));
        if (CLayer* layer = source.GetLayer(index))
            ok = layers.back()->CaptureRect(*layer, document.get(), rect, keepWork) && ok;
        ++layerCount;
    }
    return ok;
}

bool TDocSnapshot::CaptureRange(CDocument& source, int first, int last)
{
    std::vector<int> indices;
    // Both ends are included: first 2 and last 4 give entries 0, 1, 2 for layers 2, 3, 4. With
    // last < first the list is empty, but the settings are still captured and the result is true.
    for (int i = first; i <= last; ++i)
        indices.push_back(i);
    return CaptureLayers(source, indices, false);
}

bool TDocSnapshot::CaptureSelection(const CDocument& source)
{
    // Created even when there is no current selection, because Restore takes a null selection as
    // the sign of a partial capture and refuses it.
    selection.reset(new TTileSnapshot(mode));
    const CSelection* current = source.GetCurrentSelection();
    selectionIndex = source.GetCurrentSelectionIndex();
    if (!current) {
        // No selection to keep: an empty capture, restored onto nothing.
        const koru::CImageTile8 none;
        // The recorded size stays 0 x 0 from Free, which is how RestoreSelection later knows that
        // there is no mask to write.
        return selection->CaptureRect(none, nullptr);
    }
    const koru::CImageTile8& mask = current->GetMask();
    const TRect used = mask.GetUsedRect();
    selectionWidth = mask.Width();
    selectionHeight = mask.Height();
    selectionState = current->GetState();
    return selection->CaptureRect(mask, &used);
}

bool TDocSnapshot::RestoreSelection(CDocument& target)
{
    if (!selection)
        return true;
    CSelection* current = target.GetSelection(selectionIndex);
    if (!current || selectionWidth <= 0 || selectionHeight <= 0)
        return true;
    target.SetCurrentSelectionIndex(selectionIndex);
    // The mask must have its recorded size before the tiles are written into it, and the pyramid
    // is rebuilt only after that, from the restored pixels.
    if (!current->Resize(selectionWidth, selectionHeight))
        return false;
    const bool ok = selection->Restore(current->GetMask());
    current->RebuildPyramid();
    current->SetState(selectionState);
    return ok;
}

bool TDocSnapshot::Restore(CDocument& target, TProgressFunc progress)
{
    if (!document || !selection)
        return false;
    // The settings copy gives the target new empty selections: the present ones are kept aside and put
    // back where they fit the restored canvas.
    std::vector<std::unique_ptr<CSelection>> kept;
    for (int i = 0; i < target.GetSelectionCount(); ++i) {
        // The slot at selectionIndex is left null, since RestoreSelection fills that selection
        // from the snapshot; the null still takes a place, so kept[i] keeps matching selection i.
        // A copy that fails also becomes null, and that selection is then left as the settings
        // copy made it.
        kept.emplace_back(i != selectionIndex ? new CSelection : nullptr);
        if (kept.back() && !kept.back()->CopyFrom(*target.GetSelection(i)))
            kept.back().reset();
    }
    target.CopySettingsFrom(*document);
    for (int i = 0; i < target.GetSelectionCount() && size_t(i) < kept.size(); ++i) {
        CSelection* selection = target.GetSelection(i);
        const CSelection* old = kept[size_t(i)].get();
        if (i != selectionIndex && old && old->GetMask().Width() == selection->GetMask().Width() &&
            old->GetMask().Height() == selection->GetMask().Height())
            selection->CopyFrom(*old);
    }
    kept.clear();
    // A target that did not get the recorded number of layers makes the result false, but the
    // layers both sides have are still restored: with 3 recorded and 2 present, entries 0 and 1
    // are written.
    bool ok = target.GetLayerCount() == layerCount;
    for (int i = 0; i < layerCount && i < target.GetLayerCount(); ++i) {
        ok = layers[size_t(i)]->Restore(*target.GetLayer(i), &target) && ok;
        ReportProgressCount(progress, i, layerCount);
    }
    ok = RestoreSelection(target) && ok;
    // Set last, once the layers it can point to are in place; it is -1 when the captured document
    // had no layers.
    target.SetCurrentLayer(currentIndex);
    return ok;
}

bool TDocSnapshot::RestoreOnto(CDocument& target, const std::vector<int>& indices, bool tiles)
{
    if (!document)
        return false;
    bool ok = true;
    for (size_t i = 0; i < indices.size() && i < layers.size(); ++i) {
        CLayer* layer = target.GetLayer(indices[i]);
        if (!layer) {
            ok = false;
            continue;
        }
        TLayerSnapshot& snap = *layers[i];
        // tiles must match the form of the capture. A full restore of a rectangle capture would
        // resize the layer's mask to 0 x 0, because CaptureRect does not record the mask's size.
        ok = (tiles ? snap.RestoreTiles(*layer, &target) : snap.Restore(*layer, &target)) && ok;
    }
    return ok;
}

bool TDocSnapshot::RestoreLayers(CDocument& target, const std::vector<int>& indices)
{
    // Kept in a variable so that the selection is restored even when a layer failed.
    const bool ok = RestoreOnto(target, indices, false);
    return RestoreSelection(target) && ok;
}

bool TDocSnapshot::RestoreLayerTiles(CDocument& target, const std::vector<int>& indices)
{
    return RestoreOnto(target, indices, true);
}

bool TDocSnapshot::RestoreRange(CDocument& target, int first)
{
    std::vector<int> indices;
    // The run may land elsewhere than it was taken: three entries with first 5 go onto layers 5, 6
    // and 7.
    for (int i = 0; i < layerCount; ++i)
        indices.push_back(first + i);
    return RestoreOnto(target, indices, false);
}

int64_t TDocSnapshot::GetSize() const
{
    int64_t bytes = document ? document->GetMemorySize() : 0;
    if (selection)
        bytes += selection->GetSize();
    // The pointer array is counted by capacity, as that is what it occupies; the snapshots it
    // points to are added one by one below.
    bytes += int64_t(layers.capacity()) * int64_t(sizeof(layers[0]));
    for (const std::unique_ptr<TLayerSnapshot>& layer : layers)
        bytes += int64_t(sizeof(TLayerSnapshot)) + layer->GetSize();
    return bytes;
}

bool TDocSnapshot::IsComplete() const
{
    // A null selection does not count against completeness, since partial captures may leave it
    // out.
    if (!document || (selection && !selection->IsComplete()))
        return false;
    for (const std::unique_ptr<TLayerSnapshot>& layer : layers)
        if (!layer->IsComplete())
            return false;
    return true;
}

CLayer* CDocument::ReinsertLayer(TUndoRecord& record, int index)
{
    // Checked before the insertion, so a record without a usable snapshot leaves the layer list
    // unchanged.
    if (!record.layerSnap || !record.layerSnap->IsCaptured())
        return nullptr;
    CLayer* layer = m_layers.InsertNewLayer(index);
    if (!layer)
        return nullptr;
    layer->SetOwner(this);
    record.layerSnap->Restore(*layer, this);
    layer->Touch();
    return layer;
}
