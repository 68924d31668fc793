/*
 * Carries one recorded step into the document, backwards for undo or forwards for redo.
 * CaptureRedoSide reads the document's present state into the redo record, so it has to run before
 * the step is reversed. Apply takes a record from StepBack or StepForward, wraps it in a TRestore
 * and lets Run choose the restore by the record's kind. The number, list and snapshot fields of a
 * record change meaning with that kind, so a kind's capture and its restore must be changed
 * together. Restores return refresh bits, which Apply hands to its caller after refreshing the
 * view itself.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/doc_snapshot.h"
#include "document/undo/layer_snapshot.h"
#include "document/undo/undo_capture.h"
#include "document/undo/undo_manager.h"
#include "objects/base/comic_frame_list.h"
#include "objects/base/material.h"
#include "render/base/composite_cache.h"
#include "tools/base/selection.h"

// A recorded index that no longer names a layer, selection, object or frame item (or a mask step whose
// layer lost its mask) is skipped, in the captures and in the restores alike.

namespace {

using TLayerSnapPtr = std::unique_ptr<TLayerSnapshot, TLayerSnapshotDelete>;
using TDocSnapPtr = std::unique_ptr<TDocSnapshot, TDocSnapshotDelete>;

// The snapshot is returned even when its capture failed. The failure is noted only on the record,
// and Apply restores nothing from an invalid record.
TLayerSnapPtr CaptureLayerSnap(TUndoRecord& r, CLayer& layer, CDocument* doc)
{
    TLayerSnapPtr snap(new TLayerSnapshot(TTileSnapshot::kModeFastLZ));
    if (!snap->Capture(layer, doc))
        r.MarkInvalid();
    return snap;
}

// Captures nothing yet: the caller picks the whole document, a range or a list of layers, and must
// mark the record invalid itself when that capture fails.
TDocSnapPtr NewDocSnap()
{
    TDocSnapPtr snap(new TDocSnapshot);
    snap->mode = TTileSnapshot::kModeFastLZ;
    return snap;
}

// An empty document gives -1. On redo, Reorder and CombineInFolder pass the recorded value to
// SetCurrentLayer.
int CurrentOrNone(const CDocument& doc)
{
    return doc.GetLayerCount() > 0 ? doc.GetCurrentLayerIndex() : -1;
}

// The object at index of a vector layer's list, or null.
CMaterial* ObjectAt(CLayer* layer, int index)
{
    return layer ? layer->GetObjectList().GetAt(index) : nullptr;
}

// A null layer gives a null item, so one test of the result covers both. FrameEdit depends on
// this: a non-null item proves that the layer exists.
TComicFrame* FrameAt(CLayer* layer, int index)
{
    return layer ? layer->GetFrameList().GetAt(index) : nullptr;
}

// Rounds toward zero, so a shift and its negation cancel: 3.7 gives 3 and -3.7 gives -3. Rounding
// down would give 3 and -4, and the objects would creep by one pixel with each undo and redo.
int Trunc(double v)
{
    return int(std::trunc(v));
}

// The fields RecordFrameFields keeps, back into an item description of the kind given.
void ApplyFrameFields(const TUndoRecord& r, TComicFrameDesc& d, int kind)
{
    // The same number fields serve different members: num4 is the rotation for kind 0 and fw for
    // kind 1, while the other kinds take fw from num0. The kind must therefore be the one the
    // fields were recorded with. Kind 0 leaves the colour untouched.
    switch (kind) {
    case 0:
        d.x = r.num0;
        d.y = r.num1;
        d.mulx = r.num2;
        d.muly = r.num3;
        d.rot = r.num4;
        break;
    case 1:
        d.x0 = r.num0;
        d.y0 = r.num1;
        d.x1 = r.num2;
        d.y1 = r.num3;
        d.fw = Trunc(r.num4);
        d.colour = uint32_t(r.frameAttr);
        break;
    default:
        d.points = r.points;
        d.fw = Trunc(r.num0);
        d.colour = uint32_t(r.frameAttr);
        break;
    }
}

// f(the record's snapshot field, the layer's image) for the format of a pixel step (kinds 4, 5, 6, 8, 43).
template <class F>
void WithPixelStep(int kind, CLayer& layer, const F& f)
{
    // The field is passed as a pointer to member, so one generic lambda can serve all formats.
    // That lambda must compile for each of the four image types, whichever one is chosen at run
    // time.
    switch (kind) {
    case kUndoPixels8:
        f(&TUndoRecord::snap8, layer.GetTiles8());
        break;
    case kUndoPixels1:
        f(&TUndoRecord::snap1, layer.GetTiles1());
        break;
    case kUndoPixels64:
        f(&TUndoRecord::snap64, layer.GetTiles64());
        break;
    // Pen stroke steps arrive here too, which matches the snap32 that CaptureRedoSide fills for
    // them from the 32-bit tiles.
    default:
        f(&TUndoRecord::snap32, layer.GetTiles32());
        break;
    }
}

}  // namespace

// ---- Redo-side captures ----

void CUndoManager::CaptureRedoSide(CDocument* doc, const TUndoRecord& undo, TUndoRecord& redo)
{
    // Only meaningful in the cases that use it: for other kinds the index can be a selection, a
    // resolution or a flag, and the lookup result is then ignored.
    CLayer* layer = doc->GetLayer(undo.index);
    const int mode = compressMode;
    switch (undo.kind) {
    case kUndoDocument:
        redo.docSnap = NewDocSnap();
        if (!redo.docSnap->Capture(*doc, nullptr))
            redo.MarkInvalid();
        break;
    case kUndoDpi:
        // The value to redo comes from the undo record, not from the document. Run hands
        // redo.index to SetDpi.
        redo.index = undo.value1;
        break;
    case kUndoBackground: {
        // Three colour bytes are split out: 0x336699 in the low 24 bits becomes 51, 102 and 153.
        // The top byte is not recorded, and the restore keeps the one the document has at that
        // time.
        const uint32_t c = doc->GetBgColor();
        redo.index = doc->IsCheckerBg() ? 1 : 0;
        redo.value1 = int((c >> 16) & 0xFF);
        redo.value2 = int((c >> 8) & 0xFF);
        redo.value3 = int(c & 0xFF);
        break;
    }
    case kUndoCanvasRotate:
        // The turn code is enough, because CanvasRotate turns the whole document again instead of
        // putting pixels back.
        redo.rotateCode = undo.rotateCode;
        break;
    case kUndoPixels32:
    case kUndoPixels8:
    case kUndoPixels1:
    case kUndoPixels64:
        if (layer)
            WithPixelStep(undo.kind, *layer, [&](TSnapField field, const auto& image) {
                // redo.rect is read here but set nowhere in this function, so it must be filled in
                // before the call. The same holds for the other cases that pass it.
                CaptureInto(&redo, field, mode, image, &redo.rect);
            });
        break;
    case kUndoSelection:
        if (const CSelection* selection = doc->GetSelection(undo.index)) {
            CaptureInto(&redo, &TUndoRecord::snap8, mode, selection->GetMask(), &redo.rect);
            // 3: restore the pixels; the state word to give the selection then is kept in value4.
            const bool content = HasTileContent(selection->GetMask());
            // A mask without content is recorded as state 0. The redo then takes the clearing
            // branch of Selection() and does not read the snapshot.
            redo.selState = content ? kSelStateFromSnapshot : 0;
            redo.value4 = selection->GetState();
        }
        break;
    case kUndoMaskPixels:
        if (layer && layer->GetMask())
            CaptureInto(&redo, &TUndoRecord::snapMask, mode, layer->GetMask()->GetImage(), &redo.rect);
        break;
    case kUndoLayer:
    case kUndoLayerAdd:
        // Undoing an added layer removes it from the list, so the whole layer has to be captured
        // now for ReinsertLayer to bring it back.
        if (layer)
            redo.layerSnap = CaptureLayerSnap(redo, *layer, doc);
        break;
    case kUndoLayerFlip:
        if (layer)
            redo.layerSnap = CaptureLayerSnap(redo, *layer, doc);
        // The step covers the current selection as well as the layer. The null rectangle takes the
        // whole mask, since a flip can move any part of it.
        if (const CSelection* selection = doc->GetCurrentSelection())
            CaptureInto(&redo, &TUndoRecord::snap8, mode, selection->GetMask(), nullptr);
        break;
    case kUndoFolder:
        redo.docSnap = NewDocSnap();
        // Both ends of the range must exist. Run later finds the last layer from the snapshot's
        // layer count: three layers from index 4 end at 4 + 3 - 1 = 6.
        if (!layer || !doc->GetLayer(undo.value1) || !redo.docSnap->CaptureRange(*doc, undo.index, undo.value1))
            redo.MarkInvalid();
        break;
    case kUndoLayers:
    case kUndoLayersTiles:
    case kUndoLiquifyDone: {
        redo.intList = undo.intList;
        // One absent layer spoils the whole record, because the restore pairs the list with the
        // snapshot's layers and needs both to have the same length.
        bool ok = std::all_of(undo.intList.begin(), undo.intList.end(),
                              [&](int i) { return doc->GetLayer(i) != nullptr; });
        redo.docSnap = NewDocSnap();
        // For kUndoLayers undo.index is a flag, not a layer index.
        if (undo.kind == kUndoLayers)
            ok = ok && redo.docSnap->CaptureLayers(*doc, undo.intList, undo.index == 1);
        else
            ok = ok && redo.docSnap->CaptureLayerTiles(*doc, undo.intList, undo.rect, undo.kind == kUndoLiquifyDone);
        if (!ok)
            redo.MarkInvalid();
        if (undo.kind == kUndoLiquifyDone)
            CaptureInto(&redo, &TUndoRecord::snap64, mode, doc->GetStrokeBuffers().work64a, &redo.rect);
        break;
    }
    case kUndoLiquify:
        redo.intList = undo.intList;
        // Before the liquify is finished, its state is the work image within the rectangle.
        // Liquify() puts that image back and applies it again, so no layer is captured.
        CaptureInto(&redo, &TUndoRecord::snap64, mode, doc->GetStrokeBuffers().work64a, &redo.rect);
        break;
    case kUndoLayerInsert:
        // Parents are listed by position. The order needs no list, since LayerMoved gets it by
        // moving the one layer again.
        for (int i = 0; i < doc->GetLayerCount(); ++i)
            redo.intList.push_back(doc->GetLayer(i)->GetParentId());
        break;
    case kUndoLayerInserts:
        // The ids record the order and the parents the nesting, both by position. Reorder uses a
        // list only if its length equals the layer count at that time.
        for (int i = 0; i < doc->GetLayerCount(); ++i) {
            redo.idList.push_back(doc->GetLayer(i)->GetId());
            redo.intList.push_back(doc->GetLayer(i)->GetParentId());
        }
        redo.index = CurrentOrNone(*doc);
        break;
    case kUndoLayerProps:
        if (layer) {
            redo.layerProps = std::make_unique<TLayerProps>(layer->GetProps());
            const CLayerEdgeEffect& edge = layer->GetEdgeEffect();
            // The order kind, width, strength is fixed: Run reads the three slots back by number.
            redo.edgeEffect =
                std::make_unique<std::array<int, 3>>(std::array<int, 3>{edge.GetKind(), edge.GetWidth(), edge.GetStrength()});
        }
        break;
    case kUndoLayersProps:
        redo.intList = undo.intList;
        for (int i : undo.intList) {
            const CLayer* l = doc->GetLayer(i);
            // An absent layer still adds a default entry. Without it every later entry would slip
            // by one and land on the wrong layer, because Run pairs the two lists by position.
            redo.propsList.push_back(l ? l->GetProps() : TLayerProps());
        }
        break;
    case kUndoLayerMaskEnable:
        redo.value1 = layer && layer->IsMaskEnabled() ? 1 : 0;
        break;
    case kUndoLayerVisible:
        for (int i = 0; i < doc->GetLayerCount(); ++i)
            redo.intList.push_back(doc->GetLayer(i)->IsVisible() ? 1 : 0);
        break;
    case kUndoCombineInFolder:
        // The list doubles as the layer order: entry l holds the properties, id included, of the
        // layer at position l. CombineInFolder rebuilds the layer list from it.
        for (int i = 0; i < doc->GetLayerCount(); ++i)
            redo.propsList.push_back(doc->GetLayer(i)->GetProps());
        redo.index = CurrentOrNone(*doc);
        break;
    case kUndoLayersMove:
    case kUndoMoveVector:
    case kUndoMaterialState:
        // These steps are shifts. The restore adds the recorded offset with the sign of its
        // direction, so it needs the indexes but no picture of the present state.
        redo.intList = undo.intList;
        break;
    case kUndoVector:
    case kUndoShape:
        // For kUndoShape the undo removes this object from the list, so the copy made here is what
        // the redo inserts again.
        if (const CMaterial* object = ObjectAt(layer, undo.value1)) {
            redo.material = std::make_unique<CMaterial>();
            redo.material->CopyFrom(*object, object->GetOwner());
        }
        break;
    case kUndoAddMaterial:
        // The item's data comes from the undo record, not from the layer. FrameReAdd also reads
        // the number and value fields, which are not set here and must already be in the redo
        // record.
        redo.frameAttr = undo.frameAttr;
        redo.points = undo.points;
        if (undo.frameImage)
            CopyFrameImage(&redo, *undo.frameImage);
        break;
    case kUndoDeleteMaterial:
        redo.frameAttr = undo.frameAttr;
        break;
    case kUndoMaterialEdit:
        // Records the item as it stands now, under the kind in value2. FrameEdit must apply the
        // fields under that same kind.
        if (const TComicFrame* item = FrameAt(layer, undo.value1))
            RecordFrameFields(&redo, *item, undo.value2);
        break;
    case kUndoPenStroke:
        if (layer) {
            // Pixels and stroke list are kept together. The undo pops the last stroke, so it is
            // copied here while it is still in the list.
            CaptureInto(&redo, &TUndoRecord::snap32, mode, layer->GetTiles32(), &redo.rect);
            const std::vector<TPenStroke>& strokes = layer->GetPenStrokes().Strokes();
            if (!strokes.empty())
                redo.penStroke = std::make_unique<TPenStroke>(strokes.back());
        }
        break;
    default:
        // The remaining kinds need nothing from the document: a redone merge, for instance, runs
        // MergeDown again, and a redone mask removal just removes the mask.
        break;
    }
}

// ---- Restores ----

namespace {

// The masks are only returned, through Apply, to the caller. No restore acts on them.
constexpr TUndoRefresh kMaskAll = kRefreshLayerR | kRefreshChildR | kRefreshObjectR | kRefreshNaviR;  // 0x0AA0
constexpr TUndoRefresh kMaskLayers = kRefreshLayerR | kRefreshObjectR | kRefreshNaviR;               // 0x08A0
constexpr TUndoRefresh kMaskOrder = kRefreshLayerR | kRefreshNaviR;                                  // 0x0820
constexpr TUndoRefresh kMaskBackground = kRefreshChildR | kRefreshNaviR;                             // 0x0220
constexpr TUndoRefresh kMaskObjects = kRefreshObjectR | kRefreshNaviR | kRefreshLayer;               // 0x00A1
constexpr TUndoRefresh kMaskShape = kRefreshObjectR | kRefreshLayer;                                 // 0x0081
constexpr TUndoRefresh kMaskFrames = kRefreshNaviR | kRefreshLayer;                                  // 0x0021
constexpr TUndoRefresh kMaskPixels = kRefreshNavi | kRefreshLayer;                                   // 0x0011

// One restore at work: the document, the view (may be null), the record and its direction.
struct TRestore {
    CDocument& doc;
    CCanvasView* view;
    TUndoRecord& r;
    bool redo;
    // Pixels() and Mask() set this before they look for their layer, so Apply leaves out the full
    // refresh even when there was nothing to restore.
    bool rectOnly = false;  // the view refresh was limited to the step's rectangle

    CLayer* Layer() const { return doc.GetLayer(r.index); }
    TRect RefreshRect() const
    {
        // Restores write whole tiles, so the area to refresh can be larger than the recorded one:
        // x 100, y 10, width 50, height 20 becomes x 0, y 0, width 256, height 128.
        TRect a = r.rect;
        a.AlignOutward(128);
        return a;
    }

    // The view's refreshes; without a view the layer's own images are rebuilt.
    void UpdateLayerRect(CLayer* layer, const TRect& a)
    {
        if (view) {
            view->UpdateLayerRect(layer, a);
            // The rectangle is in the layer's own coordinates. Rendering needs canvas coordinates,
            // so the offset is added: x 128 on a layer with offset 10 is drawn at 138.
            view->RenderRect(a.x + layer->GetOffsetX(), a.y + layer->GetOffsetY(), a.w, a.h, TRenderOptions());
        } else {
            layer->RefreshRect(a);
            doc.SetModified();
        }
    }
    void UpdateMaskRect(CLayer* layer, const TRect& a)
    {
        // The mask is used without a check, so the caller must have made sure that the layer has
        // one, as Mask() does.
        CLayerMask* mask = layer->GetMask();
        if (view) {
            view->UpdateLayerMaskRect(layer, a);
            view->RenderRect(a.x + mask->GetOffsetX(), a.y + mask->GetOffsetY(), a.w, a.h, TRenderOptions());
        } else {
            mask->RebuildMipmapsRect(a);
            doc.SetModified();
        }
    }
    void UpdateLayer(CLayer* layer)
    {
        if (view)
            view->UpdateLayer(layer);
        else
            RefreshMovedLayer(layer, true);
    }
    void UpdateMovedLayer(CLayer* layer, bool isCurrent)
    {
        if (view)
            view->UpdateMovedLayer(layer, isCurrent);
        else
            RefreshMovedLayer(layer, isCurrent);
    }
    void RefreshMovedLayer(CLayer* layer, bool isCurrent)
    {
        // Stands in for the view's layer updates when there is no view. The backup is renewed only
        // for the current layer, while the modified mark and the touch of the parents apply to any
        // layer.
        layer->ClearThumbnails();
        layer->RefreshAll();
        if (isCurrent)
            doc.BackupCurrentLayer();
        doc.SetModified();
        doc.TouchLayerAndParents(layer);
    }

    TUndoRefresh Run();
    TUndoRefresh Pixels();
    TUndoRefresh Mask();
    TUndoRefresh Selection();
    TUndoRefresh CanvasRotate();
    TUndoRefresh Liquify(bool writeBack);
    void MarkSelected();
    TUndoRefresh LayerAdded(bool remove, int currentAfterRemove);
    TUndoRefresh LayerMoved();
    TUndoRefresh Reorder();
    TUndoRefresh CombineInFolder();
    TUndoRefresh LayersMove(int dx, int dy);
    TUndoRefresh ObjectAdded();
    TUndoRefresh ObjectsMoved(double sign);
    void FrameRemove();
    void FrameReAdd(bool append);
    TUndoRefresh FrameEdit();
    TUndoRefresh FrameOrder();
};

// Puts the tiles back, then brings the stroke list into line, and refreshes last so that the
// refresh sees the final pixels. A record without a snapshot still gets its refresh.
TUndoRefresh TRestore::Pixels()
{
    rectOnly = true;
    CLayer* layer = Layer();
    if (!layer)
        return kMaskPixels;
    const TRect a = RefreshRect();
    WithPixelStep(r.kind, *layer, [&](TSnapField field, auto& image) {
        if (const std::unique_ptr<TTileSnapshot>& snap = r.*field) {
            snap->Restore(image);
            image.CompactTiles(a);
        }
    });
    // The stroke list must match the pixels: undo drops the last stroke and redo appends the
    // recorded one. This works only while steps are applied strictly in order, since the stroke is
    // found by its place at the end.
    if (r.kind == kUndoPenStroke) {
        std::vector<TPenStroke>& strokes = layer->GetPenStrokes().Strokes();
        if (!redo && !strokes.empty())
            strokes.pop_back();
        else if (redo && r.penStroke)
            strokes.push_back(*r.penStroke);
    }
    UpdateLayerRect(layer, a);
    return kMaskPixels;
}

TUndoRefresh TRestore::Mask()
{
    rectOnly = true;
    CLayer* layer = Layer();
    if (layer && layer->GetMask() && r.snapMask) {
        const TRect a = RefreshRect();
        koru::CImageTile16& image = layer->GetMask()->GetImage();
        r.snapMask->Restore(image);
        image.CompactTiles(a);
        UpdateMaskRect(layer, a);
    }
    // Runs even when no mask was restored.
    doc.BackupCurrentMask();
    return kMaskPixels;
}

// State 0 clears the selection and All fills it with 255, both without a snapshot. Any other state
// needs the recorded tiles. Each way the outline cache is reset, because it belongs to the old
// mask.
TUndoRefresh TRestore::Selection()
{
    CSelection* selection = doc.GetSelection(r.index);
    if (!selection)
        return kRefreshChild;
    koru::CImageTile8& mask = selection->GetMask();
    if (r.selState == 0) {
        selection->Clear();
        selection->ResetOutlineCache();
        selection->ClearDerived();
        doc.ReloadCurrentSelection();
    } else if (r.selState == CSelection::All) {
        selection->SetState(r.selState);
        mask.FillUniform8(255);
        selection->FillDerived();
        selection->ResetOutlineCache();
        doc.ReloadCurrentSelection();
    } else {
        // The marker stands for the state word in value4 only in a redo record. An undo record's
        // selState is used as it is.
        selection->SetState(redo && r.selState == CUndoManager::kSelStateFromSnapshot ? r.value4 : r.selState);
        if (r.snap8)
            r.snap8->Restore(mask);
        if (r.rect.x == 0 && r.rect.y == 0 && r.rect.w == mask.Width() && r.rect.h == mask.Height()) {
            // When the whole mask was replaced, the old levels are dropped first. Rebuilding only
            // the used rectangle would otherwise leave old content in the levels outside it.
            selection->GetPyramid().ClearLevels();
            selection->GetPyramid().RebuildRect(mask.GetUsedRect(), CMipmap8::kLevelCount);
            selection->GetThumbnail().Fill(uint8_t(0));
        } else {
            // A partial restore rebuilds the area widened to whole tiles, because that is what the
            // snapshot wrote.
            selection->GetPyramid().RebuildRect(RefreshRect(), CMipmap8::kLevelCount);
        }
        selection->ResetOutlineCache();
        doc.BackupSelectionRect(r.rect.x, r.rect.y, r.rect.w, r.rect.h);
    }
    return kRefreshChild;
}

TUndoRefresh TRestore::CanvasRotate()
{
    // Undo turns back; the half turn, the mirror and the upside-down flip are their own inverses.
    static const int kTurns[5] = {CDocument::kTurnRight, CDocument::kTurnLeft, CDocument::kTurn180,
                                  CDocument::kTurnMirror, CDocument::kTurnFlipVertical};
    // Keeps a bad code from reading past the table. The canvas then stays as it is, though the
    // refresh bits are still returned.
    if (r.rotateCode < 0 || r.rotateCode > 4)
        return kMaskObjects;
    // Only the two quarter turns are swapped for undo: code 0 turns right on redo and left on
    // undo, while code 3 mirrors in both directions.
    int turn = kTurns[r.rotateCode];
    if (!redo && turn == CDocument::kTurnRight)
        turn = CDocument::kTurnLeft;
    else if (!redo && turn == CDocument::kTurnLeft)
        turn = CDocument::kTurnRight;
    BeginBusyCursor(true);
    doc.RotateCanvas(turn, GetAppProgress());
    EndBusyCursor();
    return kMaskObjects;
}

// The current layer is passed over, so SetCurrentLayer must have run first, as both liquify cases
// in Run do. Indexes that name no layer are skipped, and the selection is synced once after all
// the flags are set.
void TRestore::MarkSelected()
{
    CSelectableList<CLayer>& layers = doc.GetLayers();
    for (int i : r.intList)
        if (doc.GetLayer(i) && i != doc.GetCurrentLayerIndex())
            layers.SetSelected(i, true);
    layers.SyncSelection();
}

TUndoRefresh TRestore::Liquify(bool writeBack)
{
    TStrokeBuffers& buffers = doc.GetStrokeBuffers();
    if (r.snap64)
        r.snap64->Restore(buffers.work64a);
    // Both work images must hold the same content before the buffer is applied, so the second is
    // copied after the restore, not before it.
    buffers.work64b.CopyFrom(buffers.work64a);
    doc.ApplyStrokeBuffer(doc.GetPaintContext(), r.rect, writeBack);
    return kMaskAll;
}

// Serves added and deleted layers alike, with opposite directions: undoing an add and redoing a
// delete both remove. That is why the caller passes remove instead of this method testing redo.
TUndoRefresh TRestore::LayerAdded(bool remove, int currentAfterRemove)
{
    if (remove) {
        // A new current layer is chosen only after a removal that succeeded and left at least one
        // layer.
        if (doc.GetLayer(r.index) && doc.GetLayers().RemoveAndReselect(r.index) && doc.GetLayerCount() > 0)
            doc.SetCurrentLayer(currentAfterRemove);
    } else if (doc.ReinsertLayer(r, r.index)) {
        doc.RefreshCurrentLayer();
    }
    return kMaskLayers;
}

TUndoRefresh TRestore::LayerMoved()
{
    // The step moved the layer from value1 to index.
    const int to = redo ? r.index : r.value1;
    // For a layer moved from 2 to 5, undo has to = 2 and from = 5, and redo the reverse.
    const int from = redo ? r.value1 : r.index;
    CSelectableList<CLayer>& layers = doc.GetLayers();
    // The selection flags lie in a list parallel to the layers. They move only if the layers did,
    // otherwise each flag would end up beside another layer.
    if (doc.GetLayer(to) && doc.GetLayer(from) && layers.GetItems().Move(to, from))
        layers.GetFlags().Move(to, from);
    // The parents are listed for the order after the move, so they are set after it, and only when
    // there is one entry for each layer.
    if (int(r.intList.size()) == doc.GetLayerCount())
        for (int l = 0; l < doc.GetLayerCount(); ++l)
            doc.GetLayer(l)->SetParentId(r.intList[size_t(l)]);
    doc.RefreshCurrentLayer();
    return kMaskOrder;
}

TUndoRefresh TRestore::Reorder()
{
    const int n = doc.GetLayerCount();
    if (int(r.idList.size()) == n) {
        // Only a permutation of the present layers is applied: every layer taken out goes back once.
        std::vector<CLayer*> taken(size_t(n), nullptr);
        // order[l] is the present position of the layer that belongs at l. With present ids 7, 8,
        // 9 and recorded ids 9, 7, 8 it becomes 2, 0, 1.
        std::vector<int> order(size_t(n), -1);
        // Lets each layer be taken once. If an id occurs twice in the record, the second one must
        // find another layer or the reordering is dropped.
        std::vector<bool> used(size_t(n), false);
        bool complete = true;
        for (int l = 0; l < n && complete; ++l) {
            complete = false;
            for (int i = 0; i < n; ++i)
                if (!used[size_t(i)] && doc.GetLayer(i)->GetId() == r.idList[size_t(l)]) {
                    used[size_t(i)] = true;
                    order[size_t(l)] = i;
                    complete = true;
                    break;
                }
        }
        if (complete) {
            // All layers are lifted out before the first goes back. Placing them one by one would
            // push out layers that still have to be placed.
            for (int i = 0; i < n; ++i)
                taken[size_t(i)] = doc.ReplaceLayerAt(i, nullptr);
            for (int l = 0; l < n; ++l)
                doc.ReplaceLayerAt(l, taken[size_t(order[size_t(l)])]);
        }
    }
    if (int(r.intList.size()) == n)
        for (int l = 0; l < n; ++l)
            doc.GetLayer(l)->SetParentId(r.intList[size_t(l)]);
    doc.SetCurrentLayer(r.index);
    return kMaskOrder;
}

TUndoRefresh TRestore::CombineInFolder()
{
    // The redo needs the folder again, which is no longer in the list. The first recorded id
    // without a layer is taken as that folder, and the break sees to it that only one is made.
    if (redo) {
        for (const TLayerProps& entry : r.propsList) {
            if (doc.FindLayerById(entry.id))
                continue;
            // Position 0 is temporary: the rebuild below puts the folder where its entry stands.
            CLayer* folder = doc.GetLayers().InsertNewLayer(0);
            if (folder) {
                folder->Create(kLayerFolder, doc.GetWidth(), doc.GetHeight(), &doc);
                folder->SetProps(entry);
            }
            break;
        }
    }
    // Counted after the folder was inserted, so that it takes part in the rebuild.
    const int n = doc.GetLayerCount();
    std::vector<CLayer*> taken(size_t(n), nullptr);
    for (int i = 0; i < n; ++i)
        taken[size_t(i)] = doc.ReplaceLayerAt(i, nullptr);
    // Each entry draws its layer out of taken by id. The found pointer is set to null, so taken
    // ends up holding just the layers that no entry claimed.
    for (size_t l = 0; l < r.propsList.size() && int(l) < n; ++l) {
        const TLayerProps& entry = r.propsList[l];
        for (CLayer*& layer : taken)
            if (layer && layer->GetId() == entry.id) {
                doc.ReplaceLayerAt(int(l), layer);
                layer->SetProps(entry);
                layer = nullptr;
                break;
            }
    }
    // Slots that stayed empty leave the list; layers that were not put back are destroyed.
    CSelectableList<CLayer>& layers = doc.GetLayers();
    // Goes from the end so that a removal does not shift slots still to be visited. With four
    // layers and three matched entries, slot 3 is empty and goes. Layers and flags are removed
    // together to keep the lists parallel.
    for (int i = n - 1; i >= 0; --i)
        if (!doc.GetLayer(i)) {
            layers.GetItems().RemoveAt(i);
            layers.GetFlags().RemoveAt(i);
        }
    layers.SyncSelection();
    // Layers put back are null in taken, and deleting null does nothing, so this frees only those
    // left over, such as the folder when the step is undone.
    for (CLayer* layer : taken)
        delete layer;
    doc.SetCurrentLayer(r.index);
    return kMaskAll;
}

TUndoRefresh TRestore::LayersMove(int dx, int dy)
{
    for (int i : r.intList) {
        CLayer* layer = doc.GetLayer(i);
        if (!layer)
            continue;
        // The offsets arrive with their sign already applied. Vector layers have no single image
        // to shift, so each object moves. A folder moves only through its mask, and one without a
        // mask is just refreshed.
        if (layer->IsPixelOrPen() || layer->IsText()) {
            layer->MoveBy(dx, dy);
        } else if (layer->IsVector()) {
            CSelectableList<CMaterial>& objects = layer->GetObjectList();
            for (int j = 0; j < objects.GetCount(); ++j)
                if (CMaterial* object = objects.GetAt(j))
                    object->MoveBy(dx, dy);
        } else if (layer->IsFolder() && layer->HasMask()) {
            layer->MoveBy(dx, dy);
            if (view)
                view->UpdateLayerMask(layer);
        }
        UpdateMovedLayer(layer, i == doc.GetCurrentLayerIndex());
    }
    return kMaskObjects;
}

TUndoRefresh TRestore::ObjectAdded()
{
    CLayer* layer = Layer();
    if (!layer)
        return kMaskShape;
    CSelectableList<CMaterial>& objects = layer->GetObjectList();
    if (!redo) {
        if (!objects.GetAt(r.value1) || !objects.RemoveMaterialAndReselect(r.value1))
            return kMaskShape;
        // After removing the first object value1 - 1 is -1, which names no object, so the
        // selection stays as the removal left it.
        if (objects.GetCount() > 0 && objects.GetAt(r.value1 - 1))
            objects.SelectOnly(r.value1 - 1);
    } else {
        // A position equal to the count is valid and appends the object. The early returns skip
        // the layer refresh, because nothing has changed.
        if (!r.material || r.value1 < 0 || r.value1 > objects.GetCount())
            return kMaskShape;
        CMaterial* object = objects.InsertNewMaterial(r.value1);
        if (!object)
            return kMaskShape;
        object->CopyFrom(*r.material, &doc);
    }
    layer->RefreshAll();
    doc.TouchLayerAndParents(layer);
    return kMaskShape;
}

TUndoRefresh TRestore::ObjectsMoved(double sign)
{
    CLayer* layer = Layer();
    if (!layer)
        return kMaskObjects;
    CSelectableList<CMaterial>& objects = layer->GetObjectList();
    // The sign goes in before truncating. As Trunc rounds toward zero, both directions move by the
    // same whole number of pixels.
    const int dx = Trunc(sign * r.num0);
    const int dy = Trunc(sign * r.num1);
    // Afterwards exactly the moved objects are selected, whatever was selected before.
    objects.ClearSelection();
    for (int i : r.intList)
        if (CMaterial* object = objects.GetAt(i)) {
            object->MoveBy(dx, dy);
            object->DrawPreview();
            objects.SetSelected(i, true);
        }
    objects.SyncSelection();
    layer->RefreshAll();
    return kMaskObjects;
}

// Serves both the undo of an added item and the redo of a deleted one. The list is redrawn only if
// an item was really removed.
void TRestore::FrameRemove()
{
    CLayer* layer = Layer();
    if (!layer)
        return;
    CComicFrameList& list = layer->GetFrameList();
    if (list.RemoveAt(r.value1))
        list.Redraw();
}

void TRestore::FrameReAdd(bool append)
{
    CLayer* layer = Layer();
    if (!layer)
        return;
    CComicFrameList& list = layer->GetFrameList();
    if (append && list.HasFrames() && list.GetAt(r.value1))
        list.SelectOnly(r.value1);
    const int at = append ? -1 : r.value1;
    // A deleted item returns to its old place, where a position equal to the count means the end.
    // An added item passes -1 and skips this test.
    if (!append && (at < 0 || at > list.GetCount()))
        return;
    TComicFrameDesc desc;
    // Set before the other fields because ApplyFrameFields does not write the colour for kind 0.
    desc.colour = uint32_t(r.frameAttr);
    ApplyFrameFields(r, desc, r.value2);
    if (r.value2 == 0) {
        // InsertBitmap takes an image in any case, so an empty one is passed when the record has
        // none.
        const koru::CImageTile32 none;
        list.InsertBitmap(at, r.frameImage ? *r.frameImage : none, desc, true);
    } else {
        list.InsertFrame(at, desc, r.value2 == 1, true);
    }
}

TUndoRefresh TRestore::FrameEdit()
{
    CLayer* layer = Layer();
    TComicFrame* item = FrameAt(layer, r.value1);
    if (!item)
        return kRefreshNaviR;
    CComicFrameList& list = layer->GetFrameList();
    list.SelectOnly(r.value1);
    // Overwrites only the members recorded for this kind; the rest of the item's description
    // stays.
    ApplyFrameFields(r, item->desc, r.value2);
    list.Redraw();
    return kRefreshNaviR;
}

TUndoRefresh TRestore::FrameOrder()
{
    CLayer* layer = Layer();
    if (!layer)
        return kMaskFrames;
    // The step moved the item from value1 to value2.
    CComicFrameList& list = layer->GetFrameList();
    // For an item moved from 1 to 4, undo has to = 1 and from = 4. The selection follows the item
    // to its new place.
    const int to = redo ? r.value2 : r.value1;
    const int from = redo ? r.value1 : r.value2;
    if (list.Move(to, from))
        list.SelectOnly(to);
    list.Redraw();
    return kMaskFrames;
}

TUndoRefresh TRestore::Run()
{
    CLayer* layer = Layer();
    // Shift steps store one offset for both directions. The factor is exactly 1 or -1, so casting
    // it to int below loses nothing.
    const double sign = redo ? 1.0 : -1.0;
    switch (r.kind) {
    case kUndoDocument: {
        // The old size is read before the restore, as only a comparison with it shows whether the
        // canvas has to be centred again.
        const int w = doc.GetWidth(), h = doc.GetHeight();
        if (r.docSnap)
            r.docSnap->Restore(doc, nullptr);
        doc.SetModified();
        if (view && (doc.GetWidth() != w || doc.GetHeight() != h))
            view->CenterCanvas();
        return kMaskAll;
    }
    case kUndoDpi:
        doc.SetDpi(r.index);
        doc.RefreshResolutionDependents();
        return kRefreshChildR;
    case kUndoBackground: {
        doc.SetCheckerBg(r.index == 1);
        const uint32_t rgb = (uint32_t(r.value1 & 0xFF) << 16) | (uint32_t(r.value2 & 0xFF) << 8) |
                             uint32_t(r.value3 & 0xFF);
        // The top byte of the present colour is kept and only the low three bytes are replaced.
        doc.SetBgColor((doc.GetBgColor() & 0xFF000000u) | rgb);
        return kMaskBackground;
    }
    case kUndoCanvasRotate:
        return CanvasRotate();
    case kUndoPixels32:
    case kUndoPixels8:
    case kUndoPixels1:
    case kUndoPixels64:
    case kUndoPenStroke:
        return Pixels();
    case kUndoSelection:
        return Selection();
    case kUndoMaskPixels:
        return Mask();
    case kUndoLayer:
    case kUndoLayerFlip:
        if (layer && r.layerSnap) {
            r.layerSnap->Restore(*layer, &doc);
            layer->UpdateHistograms();
        }
        if (r.kind == kUndoLayerFlip && r.snap8)
            if (CSelection* selection = doc.GetCurrentSelection()) {
                r.snap8->Restore(selection->GetMask());
                selection->ResetOutlineCache();
                selection->RebuildPyramid();
            }
        doc.RefreshCurrentLayer();
        return kMaskLayers;
    case kUndoFolder:
        // Checks the first and last layer of the range before writing, so that a range reaching
        // past the end of the list is skipped as a whole.
        if (r.docSnap && doc.GetLayer(r.index) && doc.GetLayer(r.index + r.docSnap->layerCount - 1))
            r.docSnap->RestoreRange(doc, r.index);
        return kMaskAll;
    case kUndoLayers:
    case kUndoLayersTiles:
        // List and snapshot must have equal length and every layer must exist. Otherwise no layer
        // is written, rather than some of them.
        if (r.docSnap && int(r.intList.size()) == r.docSnap->layerCount &&
            std::all_of(r.intList.begin(), r.intList.end(), [&](int i) { return doc.GetLayer(i) != nullptr; })) {
            if (r.kind == kUndoLayers)
                r.docSnap->RestoreLayers(doc, r.intList);
            else
                r.docSnap->RestoreLayerTiles(doc, r.intList);
        }
        doc.RefreshCurrentLayer();
        return kMaskAll;
    case kUndoLiquify:
        doc.SetCurrentLayer(r.index);
        MarkSelected();
        // Writing back to the layers is asked for only on redo.
        Liquify(redo);
        doc.BackupCurrentLayer();
        return kMaskAll;
    case kUndoLiquifyDone:
        doc.SetCurrentLayer(r.index);
        MarkSelected();
        if (r.docSnap && int(r.intList.size()) == r.docSnap->layerCount &&
            std::all_of(r.intList.begin(), r.intList.end(), [&](int i) { return doc.GetLayer(i) != nullptr; }))
            r.docSnap->RestoreLayerTiles(doc, r.intList);
        // Undo returns to the unfinished liquify: the layers' tiles come back first, then the work
        // image is applied again without writing back. Redo finishes it, so the work is cleared.
        if (redo)
            doc.ClearLiquifyWork();
        else
            Liquify(false);
        doc.BackupCurrentLayer();
        return kMaskAll;
    case kUndoLayerAdd:
        // Here value1 is the layer to make current once the added one is gone.
        return LayerAdded(!redo, r.value1);
    case kUndoLayerDelete:
        LayerAdded(redo, r.index - 1);
        doc.RefreshCurrentLayer();
        return kMaskLayers;
    case kUndoLayerInsert:
        return LayerMoved();
    case kUndoLayerInserts:
        return Reorder();
    case kUndoLayerMask:
        if (layer) {
            // The redo makes a new mask with the same call that kUndoRemoveMask uses. This kind
            // restores no mask pixels.
            if (redo)
                layer->GetOrCreateMask(1);
            else
                layer->RemoveMask();
        }
        return kMaskLayers;
    case kUndoRemoveMask:
        if (layer) {
            if (redo) {
                layer->RemoveMask();
            } else if (CLayerMask* mask = layer->GetOrCreateMask(1)) {
                if (r.snapMask)
                    r.snapMask->Restore(mask->GetImage());
                // The mipmaps are built from the restored tiles, so this must follow the restore.
                // The enabled state and offset are not part of the tile snapshot and come from
                // value1 to value3.
                mask->RebuildMipmaps();
                mask->SetEnabled(r.value1 != 0);
                mask->SetOffset(r.value2, r.value3);
            }
        }
        doc.RefreshCurrentLayer();
        return kMaskLayers;
    case kUndoMergeDown:
        // Redo merges again instead of using snapshots. Undo asks for both snapshots before it
        // changes anything: restoring the lower layer without bringing back the upper one would
        // lose the upper layer's content.
        if (redo) {
            doc.MergeDown(r.index);
        } else if (CLayer* lower = doc.GetLayer(r.value1); lower && r.layerSnap2 && r.layerSnap) {
            r.layerSnap2->Restore(*lower, &doc);
            lower->Touch();
            if (doc.ReinsertLayer(r, r.index))
                doc.SetCurrentLayer(r.index);
        }
        return kMaskOrder;
    case kUndoLayerProps:
        if (layer && r.layerProps) {
            layer->SetProps(*r.layerProps);
            if (r.edgeEffect) {
                CLayerEdgeEffect& edge = layer->GetEdgeEffect();
                edge.SetKind((*r.edgeEffect)[0]);
                edge.SetWidth((*r.edgeEffect)[1]);
                edge.SetStrength((*r.edgeEffect)[2]);
            }
            layer->UpdateHalftone();
            layer->RefreshAll();
        }
        return kMaskAll;
    case kUndoLayersProps:
        // Stops at the end of the shorter list. An index that no longer names a layer is skipped
        // without disturbing the pairs after it.
        for (size_t i = 0; i < r.intList.size() && i < r.propsList.size(); ++i)
            if (CLayer* l = doc.GetLayer(r.intList[i]))
                l->SetProps(r.propsList[i]);
        return kMaskAll;
    case kUndoLayerMaskEnable:
        if (layer && layer->GetMask()) {
            layer->GetMask()->SetEnabled(r.value1 == 1);
            layer->RefreshAll();
        }
        return kMaskAll;
    case kUndoLayerVisible:
        for (size_t i = 0; i < r.intList.size() && int(i) < doc.GetLayerCount(); ++i)
            doc.GetLayer(int(i))->SetVisible(r.intList[i] == 1);
        return kMaskAll;
    case kUndoCombineInFolder:
        return CombineInFolder();
    case kUndoLayerMove:
        if (layer) {
            layer->MoveBy(int(sign) * r.value1, int(sign) * r.value2);
            UpdateLayer(layer);
        }
        return kMaskFrames;
    case kUndoLayersMove:
        return LayersMove(int(sign) * r.value1, int(sign) * r.value2);
    case kUndoVector:
        if (CMaterial* object = ObjectAt(layer, r.value1); object && r.material) {
            // The object is overwritten in place and keeps its position in the list. The layer is
            // refreshed last, after the object's preview has been redrawn.
            object->CopyFrom(*r.material, &doc);
            object->Render3D();
            object->UpdatePreview();
            object->DrawPreview();
            layer->RefreshAll();
        }
        return kMaskObjects;
    case kUndoShape:
        return ObjectAdded();
    case kUndoMoveVector:
        return ObjectsMoved(sign);
    case kUndoAddMaterial:
        if (redo)
            FrameReAdd(true);
        else
            FrameRemove();
        return kMaskFrames;
    case kUndoDeleteMaterial:
        if (redo)
            FrameRemove();
        else
            FrameReAdd(false);
        return kMaskFrames;
    case kUndoMaterialEdit:
        return FrameEdit();
    case kUndoMaterialOrder:
        return FrameOrder();
    case kUndoMaterialState:
        if (layer) {
            std::vector<TPenStroke>& strokes = layer->GetPenStrokes().Strokes();
            // A stroke listed twice would be shifted twice, so the list must hold each index once.
            // The shift is added without Trunc, unlike in ObjectsMoved.
            for (int i : r.intList)
                if (i >= 0 && size_t(i) < strokes.size())
                {
                    for (TStrokePoint& p : strokes[size_t(i)].points.Points()) {
                        p.x += sign * r.num0;
                        p.y += sign * r.num1;
                    }
                    strokes[size_t(i)].dirty = true;
                }
            layer->RedrawAllPenStrokes();
        }
        // Although the pixel mask is returned, rectOnly stays false, so Apply still refreshes the
        // whole view.
        return kMaskPixels;
    default:
        return 0;
    }
}

}  // namespace

TUndoRefresh CUndoManager::Apply(bool redo, CDocument* doc, CCanvasView* view)
{
    if (!doc || (!CanUndo() && !CanRedo()))
        return 0;
    // The step is taken before the record is checked. An invalid record is therefore passed over:
    // the document stays unrestored and the refresh result is 0.
    TUndoRecord* record = redo ? StepForward() : StepBack(doc);
    doc->GetStrokeBuffers().ClearStrokeBuffers(true, false);
    if (!record)
        return 0;
    // The old cursor is put back at the end of the function, so a return added in between would
    // leave the wait cursor showing.
    const TCursorHandle previous = SetCursorHandle(GetWaitCursor());

    // The initialiser follows the order of the fields in TRestore, and rectOnly keeps its default
    // of false.
    TRestore restore{*doc, view, *record, redo};
    // A record short of memory would restore a partial state: it restores nothing.
    const TUndoRefresh refresh = record->IsValid() && IsRecordedUndoKind(record->kind) ? restore.Run() : 0;

    // After the liquify kinds the layers' work images are kept, since an unfinished liquify still
    // needs them.
    if (record->kind != kUndoLiquify && record->kind != kUndoLiquifyDone)
        doc->ClearLayerWorkImages();
    doc->ClearMaterialMarks();
    // A restore limited to a rectangle has already refreshed what it changed. Without a view only
    // the composite cache, if there is one, is marked dirty.
    if (!restore.rectOnly) {
        if (view) {
            view->InvalidateCaches();
            view->UpdateAll();
        } else if (CCompositeCache* cache = doc->GetCompositeCache()) {
            cache->MarkAllDirty();
        }
    }
    SetCursorHandle(previous);
    return refresh;
}

// ---- Document services of the restores ----

void CDocument::ClearMaterialMarks()
{
    // Layers are used without a null check, so the list must have no empty slots. Reorder and
    // CombineInFolder empty slots for a while but fill or remove them before they return.
    for (int i = 0; i < GetLayerCount(); ++i) {
        CLayer* layer = GetLayer(i);
        if (!layer->IsVector())
            continue;
        CSelectableList<CMaterial>& objects = layer->GetObjectList();
        for (int j = 0; j < objects.GetCount(); ++j)
            if (CMaterial* object = objects.GetAt(j))
                object->SetMark(0);
    }
}

bool CDocument::SetCurrentSelectionIndex(int index)
{
    // A negative index, one past the last selection or an empty slot is refused, and the current
    // selection stays as it was.
    if (index < 0 || index >= m_selectionCount || !m_selections[index])
        return false;
    m_currentSelection = index;
    return true;
}
