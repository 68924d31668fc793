/*
 * Fills one history record per command with what is needed to take that command back, then commits
 * it. Small changes keep only numbers and index lists, while others keep tile snapshots, object
 * copies or whole layer and document snapshots. The record being filled is the manager's own slot,
 * so one push has to reach CommitStep before the next begins. Captures copy what is there at the
 * time of the call, which puts them before the change they protect. A failed capture marks the
 * record invalid, but the step is still committed, so cursor and counters keep pace with the
 * commands.
 */
#include <memory>

#include "core/image/dirty_grid.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/doc_snapshot.h"
#include "document/undo/layer_snapshot.h"
#include "document/undo/undo_capture.h"
#include "document/undo/undo_manager.h"
#include "objects/base/material.h"
#include "tools/base/selection.h"

// Every push: BeginStep, kind and caption, the fields of the kind, CommitStep.

namespace {

// BeginStep has already thrown away the undone steps when this returns, so a push that may turn
// out to record nothing has to decide that before calling it.
TUndoRecord* Begin(CUndoManager& history, TUndoKind kind, const std::string& caption)
{
    TUndoRecord* r = history.BeginStep();
    r->kind = kind;
    r->caption = caption;
    return r;
}

// The member pointer field selects which snapshot of the record takes the pixels, so one body
// serves images of every depth used below, layer masks and pen strokes.
template <class TImage>
void PushRectPixels(CUndoManager& history, TUndoKind kind, TSnapField field, const TImage& image, const TRect& rect,
                    int index, const std::string& caption)
{
    // Returning here leaves the history untouched: redo stays possible and no slot is emptied
    // without a commit to follow.
    if (rect.IsEmpty())
        return;
    TUndoRecord* r = Begin(history, kind, caption);
    r->rect = rect;
    r->index = index;
    CaptureInto(r, field, history.GetCompressMode(), image, &r->rect);
    history.CommitStep();
}

template <class TImage>
void PushGridPixels(CUndoManager& history, TUndoKind kind, TSnapField field, const TImage& image,
                    const CDirtyGrid& grid, int index, const std::string& caption)
{
    if (grid.IsClean())
        return;
    TUndoRecord* r = Begin(history, kind, caption);
    // The record keeps only the bounds of the dirty area, while the capture below is given the
    // grid itself and so is not tied to a rectangle.
    r->rect = grid.GetBounds();
    r->index = index;
    auto snap = std::make_unique<TTileSnapshot>(history.GetCompressMode());
    // CaptureInto accepts only a rectangle, so its protocol is repeated here: a failure marks the
    // record, and the snapshot is handed over all the same.
    if (!snap->CaptureTiles(image, grid))
        r->MarkInvalid();
    r->*field = std::move(snap);
    history.CommitStep();
}

// Gives -1 for a document without layers, so that a recorded index does not seem to name one.
int CurrentIndexOrNone(const CDocument* doc)
{
    return doc->GetLayerCount() > 0 ? doc->GetCurrentLayerIndex() : -1;
}

// The fields of the frame list's current item that a comic-frame step keeps; value1 = its index.
void RecordFrameItem(TUndoRecord* r, const CComicFrameList& list)
{
    // Stored before the null check, so the index is recorded even when no item stands there.
    // PushDeleteMaterial reads it back from the record.
    r->value1 = list.GetCurrentIndex();
    const TComicFrame* item = list.GetAt(r->value1);
    if (!item)
        return;
    // The kind has to be kept with the numbers, because their meaning depends on it: num0 is x for
    // kind 0, x0 for kind 1 and fw for the others.
    r->value2 = item->kind;
    RecordFrameFields(r, *item, item->kind);
}

}  // namespace

// ---- Document values ----

void CUndoManager::PushDpi(int dpiBefore, int dpiAfter, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoDpi, caption);
    // index carries a dpi value here, not a layer. With the old and the new value both stored, the
    // record alone describes each end of the change.
    r->index = dpiBefore;
    r->value1 = dpiAfter;
    CommitStep();
}

void CUndoManager::PushBackground(CDocument* doc, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoBackground, caption);
    const uint32_t c = doc->GetBgColor();
    r->index = doc->IsCheckerBg() ? 1 : 0;
    // The colour is split from bit 23 downwards: 0xFF8040 gives 255, 128 and 64 in value1 to
    // value3. Bits 24 and up are not recorded.
    r->value1 = int((c >> 16) & 0xFF);
    r->value2 = int((c >> 8) & 0xFF);
    r->value3 = int(c & 0xFF);
    CommitStep();
}

void CUndoManager::PushCanvasRotate(int code, const std::string& caption)
{
    // No pixels are needed, since these turns and mirrors lose nothing: right (0) is reversed by
    // left (1), and codes 2, 3 and 4 each reverse themselves.
    TUndoRecord* r = Begin(*this, kUndoCanvasRotate, caption);
    r->rotateCode = code;
    CommitStep();
}

// ---- Pixels ----

void CUndoManager::PushRect32bpp(const koru::CImageTile32& image, const TRect& rect, int index,
                                 const std::string& caption)
{
    PushRectPixels(*this, kUndoPixels32, &TUndoRecord::snap32, image, rect, index, caption);
}

void CUndoManager::PushTiles32bpp(const koru::CImageTile32& image, const CDirtyGrid& grid, int index,
                                  const std::string& caption)
{
    // The kind and field are those of PushRect32bpp, so the record does not tell whether a
    // rectangle or a grid was captured. The other depths pair up in the same way.
    PushGridPixels(*this, kUndoPixels32, &TUndoRecord::snap32, image, grid, index, caption);
}

void CUndoManager::PushRect8bpp(const koru::CImageTile8& image, const TRect& rect, int index,
                                const std::string& caption)
{
    PushRectPixels(*this, kUndoPixels8, &TUndoRecord::snap8, image, rect, index, caption);
}

void CUndoManager::PushTiles8bpp(const koru::CImageTile8& image, const CDirtyGrid& grid, int index,
                                 const std::string& caption)
{
    PushGridPixels(*this, kUndoPixels8, &TUndoRecord::snap8, image, grid, index, caption);
}

void CUndoManager::PushRect1bpp(const koru::CImageTile1& image, const TRect& rect, int index,
                                const std::string& caption)
{
    PushRectPixels(*this, kUndoPixels1, &TUndoRecord::snap1, image, rect, index, caption);
}

void CUndoManager::PushTiles1bpp(const koru::CImageTile1& image, const CDirtyGrid& grid, int index,
                                 const std::string& caption)
{
    PushGridPixels(*this, kUndoPixels1, &TUndoRecord::snap1, image, grid, index, caption);
}

void CUndoManager::PushRect64bpp(const koru::CImageTile64& image, const TRect& rect, int index,
                                 const std::string& caption)
{
    PushRectPixels(*this, kUndoPixels64, &TUndoRecord::snap64, image, rect, index, caption);
}

void CUndoManager::PushTiles64bpp(const koru::CImageTile64& image, const CDirtyGrid& grid, int index,
                                  const std::string& caption)
{
    PushGridPixels(*this, kUndoPixels64, &TUndoRecord::snap64, image, grid, index, caption);
}

void CUndoManager::PushSelection(const koru::CImageTile8& mask, const TRect& rect, int selectionIndex,
                                 int selState, const std::string& caption)
{
    // PushRectPixels would return on an empty rectangle and lose selState, so the steps are
    // written out here. index names a selection in this kind, not a layer.
    TUndoRecord* r = Begin(*this, kUndoSelection, caption);
    r->rect = rect;
    r->index = selectionIndex;
    r->selState = selState;
    CaptureInto(r, &TUndoRecord::snap8, compressMode, mask, &r->rect);
    CommitStep();
}

void CUndoManager::PushRectMask(const koru::CImageTile16& mask, const TRect& rect, int index,
                                const std::string& caption)
{
    PushRectPixels(*this, kUndoMaskPixels, &TUndoRecord::snapMask, mask, rect, index, caption);
}

void CUndoManager::PushPenStroke(const koru::CImageTile32& image, const TRect& rect, int index,
                                 const std::string& caption)
{
    // Captures exactly as PushRect32bpp does, into the same field; only the kind sets the two
    // steps apart.
    PushRectPixels(*this, kUndoPenStroke, &TUndoRecord::snap32, image, rect, index, caption);
}

void CUndoManager::PushLiquify(CDocument* doc, const std::vector<int>& indices, const koru::CImageTile64& image,
                               const TRect& rect, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLiquify, caption);
    // A single 64 bpp image is captured for the whole list of layers, and index holds the current
    // layer rather than a target. An empty rectangle still makes a step.
    r->intList = indices;
    r->index = CurrentIndexOrNone(doc);
    r->rect = rect;
    CaptureInto(r, &TUndoRecord::snap64, compressMode, image, &r->rect);
    CommitStep();
}

// ---- Layer list ----

void CUndoManager::PushLayerAdd(int index, int previousIndex, const std::string& caption)
{
    // This side needs no layer content, because taking back an added layer removes it; the two
    // indices are enough.
    TUndoRecord* r = Begin(*this, kUndoLayerAdd, caption);
    r->index = index;
    r->value1 = previousIndex;
    CommitStep();
}

void CUndoManager::PushLayerInsert(CDocument* doc, int to, int from, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLayerInsert, caption);
    r->index = to;
    r->value1 = from;
    // Parent ids are kept for the whole list, not just the moved layer, as a move can change which
    // folder layers belong to. Entry i belongs to the layer standing at i during this call.
    r->intList.reserve(size_t(doc->GetLayerCount()));
    for (int i = 0; i < doc->GetLayerCount(); ++i)
        r->intList.push_back(doc->GetLayer(i)->GetParentId());
    CommitStep();
}

void CUndoManager::PushLayerInserts(CDocument* doc, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLayerInserts, caption);
    const int n = doc->GetLayerCount();
    r->intList.reserve(size_t(n));
    // One pair of positions cannot describe several moves, so the ids preserve the old order. If
    // idList is 7, 3, 9, the layer with id 3 stood at 1, and intList[1] is its parent id.
    r->idList.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        r->intList.push_back(doc->GetLayer(i)->GetParentId());
        r->idList.push_back(doc->GetLayer(i)->GetId());
    }
    r->index = CurrentIndexOrNone(doc);
    CommitStep();
}

void CUndoManager::PushLayerVisible(CDocument* doc, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLayerVisible, caption);
    // The flags go by position alone: visible, hidden, visible becomes 1, 0, 1. They fit the
    // document only while the layers stand in the same order.
    r->intList.reserve(size_t(doc->GetLayerCount()));
    for (int i = 0; i < doc->GetLayerCount(); ++i)
        r->intList.push_back(doc->GetLayer(i)->IsVisible() ? 1 : 0);
    CommitStep();
}

void CUndoManager::PushCombineInFolder(CDocument* doc, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoCombineInFolder, caption);
    // Properties of every layer are taken by position, so no index list is needed, unlike in
    // PushLayersProps.
    r->propsList.reserve(size_t(doc->GetLayerCount()));
    for (int i = 0; i < doc->GetLayerCount(); ++i)
        r->propsList.push_back(doc->GetLayer(i)->GetProps());
    r->index = CurrentIndexOrNone(doc);
    CommitStep();
}

// ---- Masks ----

void CUndoManager::PushLayerMask(int index, const std::string& caption)
{
    // Keeps just the layer index; mask pixels are recorded by PushRemoveMask, where they would
    // otherwise be lost.
    TUndoRecord* r = Begin(*this, kUndoLayerMask, caption);
    r->index = index;
    CommitStep();
}

void CUndoManager::PushRemoveMask(CLayer* layer, int index, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoRemoveMask, caption);
    r->index = index;
    // The enabled flag and offsets are stored beside the pixels because they belong to the mask
    // and go with it. The null rectangle captures the whole mask. A layer without a mask still
    // gets a step, with no snapMask in it.
    if (const CLayerMask* mask = layer->GetMask()) {
        CaptureInto(r, &TUndoRecord::snapMask, compressMode, mask->GetImage(), nullptr);
        r->value1 = mask->IsEnabled() ? 1 : 0;
        r->value2 = mask->GetOffsetX();
        r->value3 = mask->GetOffsetY();
    }
    CommitStep();
}

void CUndoManager::PushLayerMaskEnable(CLayer* layer, int index, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLayerMaskEnable, caption);
    r->index = index;
    // A layer without a mask is recorded as 0, the same as one whose mask is disabled.
    r->value1 = layer->GetMask() && layer->GetMask()->IsEnabled() ? 1 : 0;
    CommitStep();
}

// ---- Properties and moves ----

void CUndoManager::PushLayerProps(int index, const TLayerProps& props, const std::array<int, 3>& edgeEffect,
                                  const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLayerProps, caption);
    r->index = index;
    // The values come from the caller and are not read from the layer, so the caller must pass the
    // ones to return to, even if the layer already shows new ones.
    r->layerProps = std::make_unique<TLayerProps>(props);
    r->edgeEffect = std::make_unique<std::array<int, 3>>(edgeEffect);
    CommitStep();
}

void CUndoManager::PushLayersProps(CDocument* doc, const std::vector<int>& indices, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLayersProps, caption);
    r->intList = indices;
    // Entry k belongs to layer indices[k], not to layer k: for indices 4, 1 the first entry holds
    // the properties of layer 4. Both lists must keep the same order.
    r->propsList.reserve(indices.size());
    for (int i : indices)
        r->propsList.push_back(doc->GetLayer(i)->GetProps());
    CommitStep();
}

void CUndoManager::PushLayerMove(CLayer* layer, int index, int dx, int dy, const std::string& caption)
{
    (void)layer;
    TUndoRecord* r = Begin(*this, kUndoLayerMove, caption);
    r->index = index;
    // Only the offset is stored, so the step costs no pixel memory: a move by 12, -5 is reversed
    // by -12, 5. PushLayersMove keeps one such offset for all its layers.
    r->value1 = dx;
    r->value2 = dy;
    CommitStep();
}

void CUndoManager::PushLayersMove(const std::vector<int>& indices, int dx, int dy, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLayersMove, caption);
    r->intList = indices;
    r->value1 = dx;
    r->value2 = dy;
    CommitStep();
}

// ---- Objects, comic frames and pen strokes ----

void CUndoManager::PushVector(const CMaterial& object, int index, int objectIndex, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoVector, caption);
    r->index = index;
    // The object is recorded by its place in the layer and not by address, as the object itself
    // may have been replaced by the time of an undo.
    r->value1 = objectIndex;
    r->material = std::make_unique<CMaterial>();
    r->material->CopyFrom(object, object.GetOwner());
    CommitStep();
}

void CUndoManager::PushShape(int index, int objectIndex, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoShape, caption);
    // Names the object by layer and position only; unlike PushVector, no copy of it is kept on
    // this side.
    r->index = index;
    r->value1 = objectIndex;
    CommitStep();
}

void CUndoManager::PushMoveVector(CLayer* layer, int index, double dx, double dy, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoMoveVector, caption);
    r->index = index;
    r->num0 = dx;
    r->num1 = dy;
    const CSelectableList<CMaterial>& objects = layer->GetObjectList();
    // The indices are fixed now because the selection can change before an undo. With objects 1, 2
    // and 3 selected and 2 not movable, the list becomes 1, 3. Null entries are passed over.
    for (int i = 0; i < objects.GetCount(); ++i)
        if (objects.IsSelected(i) && objects.GetAt(i) && objects.GetAt(i)->IsMovable())
            r->intList.push_back(i);
    CommitStep();
}

void CUndoManager::PushAddMaterial(CLayer* layer, int index, const koru::CImageTile32& image,
                                   const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoAddMaterial, caption);
    r->index = index;
    // The image comes from the caller but the fields below come from the list's current item, so
    // that item must be the one the image belongs to.
    CopyFrameImage(r, image);
    RecordFrameItem(r, layer->GetFrameList());
    CommitStep();
}

void CUndoManager::PushDeleteMaterial(CLayer* layer, int index, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoDeleteMaterial, caption);
    r->index = index;
    const CComicFrameList& list = layer->GetFrameList();
    RecordFrameItem(r, list);
    // value1 was just set by RecordFrameItem, so fields and image come from the same item, which
    // must still be in the list. If there is none, frameImage stays unset and the step is
    // committed without it.
    if (const TComicFrame* item = list.GetAt(r->value1))
        CopyFrameImage(r, item->image);
    CommitStep();
}

void CUndoManager::PushMaterialEdit(CLayer* layer, int index, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoMaterialEdit, caption);
    r->index = index;
    // Placement or geometry and the attribute word are kept, but no image, so this side cannot
    // bring back altered pixels of a placed bitmap.
    RecordFrameItem(r, layer->GetFrameList());
    CommitStep();
}

void CUndoManager::PushMaterialOrder(CLayer* layer, int index, int before, int after, const std::string& caption)
{
    (void)layer;
    TUndoRecord* r = Begin(*this, kUndoMaterialOrder, caption);
    r->index = index;
    r->value1 = before;
    r->value2 = after;
    CommitStep();
}

void CUndoManager::PushMaterialState(int index, double dx, double dy, const std::vector<int>& strokes,
                                     const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoMaterialState, caption);
    r->index = index;
    r->num0 = dx;
    r->num1 = dy;
    // The caller supplies the affected strokes, whereas PushMoveVector works out its list from the
    // selection.
    r->intList = strokes;
    CommitStep();
}

// ---- Layer and document snapshots ----

namespace {

// Layer and document snapshots are taken in mode 1; a capture short of memory marks the step invalid.
std::unique_ptr<TLayerSnapshot, TLayerSnapshotDelete> CaptureLayer(TUndoRecord* r, CLayer* layer)
{
    // The mode is fixed, so SetCompressMode affects the plain tile captures but not these. The
    // snapshot is returned even after a failed capture, which means a non-null layerSnap does not
    // prove that the step is valid.
    std::unique_ptr<TLayerSnapshot, TLayerSnapshotDelete> snap(new TLayerSnapshot(TTileSnapshot::kModeFastLZ));
    if (!snap->Capture(*layer, layer->GetOwner()))
        r->MarkInvalid();
    return snap;
}

std::unique_ptr<TDocSnapshot, TDocSnapshotDelete> NewDocSnapshot()
{
    std::unique_ptr<TDocSnapshot, TDocSnapshotDelete> snap(new TDocSnapshot);
    // Has to be set before the caller starts one of the captures on the snapshot, as it is not
    // passed to them.
    snap->mode = TTileSnapshot::kModeFastLZ;
    return snap;
}

}  // namespace

void CUndoManager::PushDocument(CDocument* doc, const std::string& caption, TProgressFunc progress)
{
    TUndoRecord* r = Begin(*this, kUndoDocument, caption);
    r->docSnap = NewDocSnapshot();
    // The budget is enforced only in CommitStep, so during the capture the new snapshot takes
    // memory on top of all the steps still held.
    if (!r->docSnap->Capture(*doc, progress))
        r->MarkInvalid();
    CommitStep();
}

void CUndoManager::PushLayer(CLayer* layer, int index, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLayer, caption);
    r->index = index;
    r->layerSnap = CaptureLayer(r, layer);
    CommitStep();
}

void CUndoManager::PushLayerFlip(CLayer* layer, int index, const CSelection* selection, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLayerFlip, caption);
    r->index = index;
    r->layerSnap = CaptureLayer(r, layer);
    // Without a selection snap8 stays unset, so its presence tells whether the flip was made under
    // one. It follows compressMode, while the layer snapshot does not.
    if (selection)
        CaptureInto(r, &TUndoRecord::snap8, compressMode, selection->GetMask(), nullptr);
    CommitStep();
}

void CUndoManager::PushFolder(CDocument* doc, int first, int last, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoFolder, caption);
    // index and value1 hold the two ends of the captured range in this kind.
    r->index = first;
    r->value1 = last;
    r->docSnap = NewDocSnapshot();
    if (!r->docSnap->CaptureRange(*doc, first, last))
        r->MarkInvalid();
    CommitStep();
}

void CUndoManager::PushLayers(CDocument* doc, const std::vector<int>& indices, bool keepSelection,
                              const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLayers, caption);
    r->intList = indices;
    // index is a flag here, not a layer: 1 means the selection was asked for in the capture as
    // well. The layers are named by intList.
    r->index = keepSelection ? 1 : 0;
    r->docSnap = NewDocSnapshot();
    if (!r->docSnap->CaptureLayers(*doc, indices, keepSelection))
        r->MarkInvalid();
    CommitStep();
}

void CUndoManager::PushLayersTiles(CDocument* doc, const std::vector<int>& indices, const TRect& rect,
                                   bool keepWork, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLayersTiles, caption);
    r->intList = indices;
    r->rect = rect;
    r->docSnap = NewDocSnapshot();
    // keepWork only steers the capture and is not written to the record, in contrast to
    // keepSelection in PushLayers.
    if (!r->docSnap->CaptureLayerTiles(*doc, indices, rect, keepWork))
        r->MarkInvalid();
    CommitStep();
}

void CUndoManager::PushLiquifyDone(CDocument* doc, const std::vector<int>& indices,
                                   const koru::CImageTile64& image, const TRect& rect, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLiquifyDone, caption);
    r->intList = indices;
    r->index = CurrentIndexOrNone(doc);
    r->rect = rect;
    // Two captures share one validity mark, so a failure in either spoils the whole step. The
    // first keeps the 64 bpp image, the second the tiles of the listed layers, both given the same
    // rectangle.
    CaptureInto(r, &TUndoRecord::snap64, compressMode, image, &r->rect);
    r->docSnap = NewDocSnapshot();
    if (!r->docSnap->CaptureLayerTiles(*doc, indices, rect, true))
        r->MarkInvalid();
    CommitStep();
}

void CUndoManager::PushLayerDelete(CLayer* layer, int index, const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoLayerDelete, caption);
    r->index = index;
    // The snapshot reads the layer and its owner, so the push has to run while the layer still
    // exists.
    r->layerSnap = CaptureLayer(r, layer);
    CommitStep();
}

void CUndoManager::PushMergeDown(CLayer* upper, int upperIndex, CLayer* lower, int lowerIndex, bool flag,
                                 const std::string& caption)
{
    TUndoRecord* r = Begin(*this, kUndoMergeDown, caption);
    r->index = upperIndex;
    r->value1 = lowerIndex;
    r->value2 = flag ? 1 : 0;
    // Both layers are captured, since a merge removes the upper one and alters the lower.
    // layerSnap goes with index and layerSnap2 with value1; swapping them would put content back
    // at the wrong place.
    r->layerSnap = CaptureLayer(r, upper);
    r->layerSnap2 = CaptureLayer(r, lower);
    CommitStep();
}
