// Layer structure commands of the tool controller: add, mask, duplicate, delete, drop and combine, and the
// menu states of the layer menu.
//
// Every layer command runs through CToolController::RunLayerCommand (private, declared in
// canvas/tool_controller.h): liquify commit, busy refusal, one undo step before the change, refresh through
// the view.

#include "canvas/tool_controller.h"

#include <algorithm>

#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "i18n/menu_texts.h"
#include "objects/base/material.h"
#include "tools/base/selection.h"
#include "tools/transform_tool.h"

// ---- The common order of a layer command ----

void CToolController::FinishLiquify()
{
    CDocument* doc = GetDocument();
    if (!doc)
        return;
    // Cleared ahead of the early return, so the pending state ends even when there turns out to be
    // nothing to commit.
    doc->SetLiquifyPending(false);
    const koru::CImageTile64& map = doc->GetStrokeBuffers().work64a;
    const TRect used = map.GetUsedRect();
    CLayer* current = doc->GetCurrentLayer();
    const bool mapUsed = used.w > 0 && used.h > 0;
    // The test is a look at the tile tables: the many commands that call this see no wait cursor when
    // there is nothing to commit.
    if (!mapUsed && !(current && current->HasDirtyCells()))
        return;
    BeginBusyCursor(true);
    if (mapUsed) {
        // The layers were drawn through the map while the strokes ran: the step records them as they are,
        // over the used tiles grown by the largest displacement and aligned to whole tiles.
        int reachX = 1, reachY = 1;
        CDocument::GetLiquifyMargins(map, used, reachX, reachY);
        TRect undoRect = used;
        undoRect.Inflate(reachX, reachY);
        // Growing has to come before aligning, or the result would no longer lie on tile borders.
        // Used tiles from x 128 to 256 with a reach of 10 become 118 to 266, then 0 to 384.
        undoRect.AlignOutward(128);
        if (m_undo)
            m_undo->PushLiquifyDone(doc, doc->LayersInRect(undoRect, true, false), map, undoRect, "Liquify Done");
        // The map is in canvas coordinates and the backup in those of the layer, so the offset is
        // taken off: x 256 on a layer with offset 100 becomes 156.
        if (current)
            m_strokeTool.SyncBackupRect(current, used.Translated(-current->GetOffsetX(), -current->GetOffsetY()));
    }
    // Must stay after PushLiquifyDone, which still needs the displacement map that this call
    // clears.
    doc->ClearLiquifyWork();
    EndBusyCursor();
}

void CToolController::FinishLiquifyOnPress()
{
    CDocument* doc = GetDocument();
    // A cheap way out for ordinary presses: without the pending flag the tile tables are not
    // looked at.
    if (!doc || !doc->IsLiquifyPending())
        return;
    // Liquify strokes add to the pending edit; only a press with another tool ends it.
    if (const TToolState* tool = doc->GetToolState(); tool && tool->IsLiquifyTool())
        return;
    FinishLiquify();
    doc->SetLiquifyPending(false);
}

// Runs check, push and change in a fixed order, each at most once and before returning, so callers
// may capture locals by reference. The result is false when the command was refused or change
// reported failure; only a successful change refreshes the view.
bool CToolController::RunLayerCommand(unsigned flags, const TLayerCheck& check, const TLayerPush& push,
                                      const TLayerChange& change)
{
    CDocument* doc = GetDocument();
    // kLayerCmdIgnoreBusy lifts only the controller's own busy flag; a busy document still refuses
    // the command.
    if (!doc || !m_undo || (m_busy && !(flags & kLayerCmdIgnoreBusy)) || doc->IsBusy())
        return false;
    // The liquify commit pushes its own step, so it has to come before the command's step to keep
    // undo in order. It also comes before the checks below, so it stands even if they refuse the
    // command.
    if (!(flags & kLayerCmdNoLiquify))
        FinishLiquify();

    TLayerCommand cmd;
    cmd.document = doc;
    cmd.layer = doc->GetCurrentLayer();
    // Layer and index are taken once, before the change. In a push-after command cmd.index
    // therefore still names the layer that was current before the add, and is -1 if there was
    // none.
    cmd.index = cmd.layer ? doc->GetCurrentLayerIndex() : -1;
    cmd.selectedCount = doc->GetLayers().CountSelected();
    if ((flags & kLayerCmdNeedLayer) && !cmd.layer)
        return false;
    // All refusals up to here leave before the wait cursor starts and before the command's step is
    // pushed, so nothing has to be undone on the way out.
    if (check && !check(cmd))
        return false;

    const bool wait = (flags & kLayerCmdWaitCursor) != 0;
    if (wait)
        BeginBusyCursor(true);
    bool changed = true;
    // This order suits adds: the step needs the index of the new layer, which is known only after
    // the change, and a failed add leaves no step behind.
    if (flags & kLayerCmdPushAfter) {
        changed = change(cmd);
        if (changed && push)
            push(*m_undo, cmd);
    } else {
        // The step has to capture the old state, so it is pushed while the layers are still
        // untouched.
        if (push)
            push(*m_undo, cmd);
        changed = change(cmd);
    }
    if (changed) {
        // The backup is of the current layer, whichever was updated: the last update takes it.
        for (size_t i = 0; i < cmd.updateLayers.size(); ++i)
            m_view->UpdateLayer(cmd.updateLayers[i], i + 1 == cmd.updateLayers.size());
        for (const auto& entry : cmd.updateRects)
            m_view->UpdateLayerRect(entry.first, entry.second);
        if (cmd.invalidateCaches)
            m_view->InvalidateCaches();
        if (cmd.modified)
            doc->SetModified();
    }
    // Reached on failure as well as success, since no return lies between here and
    // BeginBusyCursor; keep it that way, or the busy cursor would stay on.
    if (wait)
        EndBusyCursor();
    return changed;
}

bool CToolController::MoveLayerBlock(CDocument& doc, int dest, const std::vector<int>& indices)
{
    CSelectableList<CLayer>& layers = doc.GetLayers();
    // The layers and their selection flags are two parallel lists, so the same move must be made
    // on both or a flag would belong to another layer. If the items refuse the move, the flags are
    // left alone.
    if (!layers.GetItems().MoveIndicesTo(dest, indices))
        return false;
    layers.GetFlags().MoveIndicesTo(dest, indices);
    return true;
}

// ---- Menu states ----

bool CToolController::CanAddLayerMask() const
{
    const CDocument* doc = GetDocument();
    return doc && doc->CanAddLayerMask();
}

bool CToolController::HasLayerMask() const
{
    const CDocument* doc = GetDocument();
    return doc && doc->CurrentHasMask();
}

bool CToolController::CanApplyLayerMask() const
{
    const CDocument* doc = GetDocument();
    return doc && doc->IsCurrentMaskEnabled();
}

bool CToolController::CanFlipLayer() const
{
    const CDocument* doc = GetDocument();
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || doc->GetLayers().CountSelected() > 1)
        return false;
    if (layer->IsPixelLayer() || layer->IsVector())
        return true;
    // A folder can be flipped only as a whole, so a selection with content rules it out; pixel and
    // vector layers have no such limit.
    return layer->IsFolder() && !doc->HasSelectionContent();
}

bool CToolController::CanAlignLayer() const
{
    const CDocument* doc = GetDocument();
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || doc->GetLayers().CountSelected() >= 2 || layer->IsHiddenOrLocked())
        return false;
    return layer->IsText() || layer->IsFolder() || (layer->IsPixelLayer() && layer->HasPixels());
}

bool CToolController::CanMoveByBar() const
{
    // An idle or absent transform tool leaves the bar free. An active one allows it only once its
    // move has started.
    return !m_transformTool || !m_transformTool->IsActive() || m_transformTool->IsMoveStarted();
}

bool CToolController::CanCommitMove() const
{
    if (!CanMoveByBar())
        return false;
    if (m_objectTool.IsMovePending())
        return true;
    const CTransformTool* t = m_transformTool;
    // A free transform moved back to its starting point has both offsets at 0 and nothing to
    // commit; an offset on one axis is enough.
    return t && t->IsActive() && t->IsFree() && t->IsMoveStarted() && (t->GetOffsetX() != 0.0 || t->GetOffsetY() != 0.0);
}

// ---- Add ----

namespace {

// The new layer of a menu case through the document's adds (into the current folder), or null.
CLayer* AddLayerOfCase(CDocument& doc, int menuCase, int& index)
{
    // kAddColor and kAddDensity have no case here: AddLayer turns them into a concrete depth
    // first, and an unresolved one would give null. index is filled by the document's add.
    switch (menuCase) {
    case CToolController::kAddFolder:
        return doc.AddFolder(index, true);
    case CToolController::kAddFolderNormal: {
        CLayer* folder = doc.AddFolder(index, true);
        if (folder)
            folder->SetBlendMode(1);
        return folder;
    }
    case CToolController::kAdd1bpp:
        return doc.AddLayer1bpp(index, true);
    case CToolController::kAdd8bpp:
        return doc.AddLayer8bpp(index, true, 0);
    case CToolController::kAdd16bpp:
        return doc.AddLayer16bpp(index, true, 0);
    case CToolController::kAdd32bpp:
        return doc.AddLayer32bpp(index, true, false);
    case CToolController::kAdd64bpp:
        return doc.AddLayer64bpp(index, true, false);
    case CToolController::kAddVector:
    // A 3D layer starts as a plain vector layer; AddLayer then puts the stage into it.
    case CToolController::kAdd3D:
        return doc.AddVectorLayer(index, true);
    case CToolController::kAddText:
        return doc.AddTextLayer(index, true);
    case CToolController::kAddPen:
        return doc.AddPenLayer(index, true);
    case CToolController::kAddAdjust:
        return doc.AddAdjustLayer(index, true);
    case CToolController::kAddMask:
        // Mask and stencil layers are 8bpp layers too, told apart from the plain one by the last
        // argument: 0 plain, 1 mask, 2 stencil.
        return doc.AddLayer8bpp(index, true, 1);
    case CToolController::kAddStencil:
        return doc.AddLayer8bpp(index, true, 2);
    default:
        return nullptr;
    }
}

const char* AddCaption(int menuCase)
{
    // The cases mirror those of AddLayerOfCase, so a new kind of layer needs an entry in both. The
    // caption is asked for only after a layer was made, which keeps the default out of use.
    switch (menuCase) {
    case CToolController::kAddFolder:
    case CToolController::kAddFolderNormal:
        return "Layer Add (Folder)";
    case CToolController::kAdd1bpp:
        return "Layer Add (1bpp)";
    case CToolController::kAdd8bpp:
        return "Layer Add (8bpp)";
    case CToolController::kAdd16bpp:
        return "Layer Add (16bpp)";
    case CToolController::kAdd32bpp:
        return "Layer Add (32bpp)";
    case CToolController::kAdd64bpp:
        return "Layer Add (64bpp)";
    case CToolController::kAddVector:
        return "Layer Add (Vector)";
    case CToolController::kAdd3D:
        return "Layer Add (3D)";
    case CToolController::kAddText:
        return "Layer Add (Text)";
    case CToolController::kAddPen:
        return "Layer Add (Pen)";
    case CToolController::kAddAdjust:
        return "Layer Add (Adjust)";
    case CToolController::kAddMask:
        return "Layer Add (Mask)";
    case CToolController::kAddStencil:
        return "Layer Add (Stencil)";
    default:
        return "";
    }
}

// The 3D stage of a new 3D layer: a stage object at the front of the layer's list with a floor plane and
// a box, rendered around the view centre held to the canvas.
void SetUp3DStage(CDocument& doc, CCanvasView& view, CLayer& layer)
{
    CMaterial* stage = doc.AddMaterialToLayer(&layer, 0);
    // Without a stage the layer simply stays an empty vector layer, and the add still counts as
    // done.
    if (!stage)
        return;
    stage->MakeStage3D();
    if (C3DObject* floor = stage->AppendPlane(364, 273, 4, 3)) {
        floor->SetColour(kStageFloorColour);
        floor->name = QStringLiteral("Stage");
        floor->PlaceOnGround(0.0);
        floor->plane.stage = true;
    }
    if (C3DObject* box = stage->AppendBox(100, 100, 100)) {
        box->SetColour(kNewObjectColour);
        box->name = QStringLiteral("Box1");
        box->PlaceOnGround(0.0);
    }

    const TPointD centre = view.WindowToCanvas(TPointD(view.GetViewWidth() / 2.0, view.GetViewHeight() / 2.0));
    // Only the centre is held to the canvas, not the whole rectangle. On a canvas 1000 wide a view
    // centre at x 1300 becomes 1000, and the stage then runs from 680 to 1320.
    const int cx = std::min(doc.GetWidth(), std::max(0, int(centre.x)));
    const int cy = std::min(doc.GetHeight(), std::max(0, int(centre.y)));
    stage->GetRect() = TRect(cx - 320, cy - 240, 640, 480);
    // Rendering comes last because it needs both the objects and the rectangle in place.
    stage->Render3D();
    layer.SetName(trMenuSnap(12));
    layer.RefreshAll();
}

}  // namespace

void CToolController::AddLayer(int menuCase)
{
    CDocument* doc = GetDocument();
    // The two generic cases follow the document's depth: colour becomes 64bpp in a deep document
    // and 32bpp otherwise, density 16bpp or 8bpp. With no document the case stays as it is, and
    // RunLayerCommand refuses.
    if (doc && menuCase == kAddColor)
        menuCase = doc->IsDeepColor() ? kAdd64bpp : kAdd32bpp;
    else if (doc && menuCase == kAddDensity)
        menuCase = doc->IsDeepColor() ? kAdd16bpp : kAdd8bpp;
    // Carries the new index from the change to the push, which runs second because of
    // kLayerCmdPushAfter.
    int added = -1;
    RunLayerCommand(
        kLayerCmdWaitCursor | kLayerCmdPushAfter, nullptr,
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            undo.PushLayerAdd(added, cmd.index, AddCaption(menuCase));
            cmd.document->SetCurrentLayer(added);
        },
        [&](TLayerCommand& cmd) {
            bool join = false;
            // Asked before the add, while the current layer is still the one the new layer would
            // join.
            cmd.document->ShouldJoinClipping(join);
            int index = -1;
            CLayer* layer = AddLayerOfCase(*cmd.document, menuCase, index);
            if (!layer)
                return false;
            if (menuCase == kAdd3D)
                SetUp3DStage(*cmd.document, *m_view, *layer);
            CDocument::SetClippingIf(layer, join);
            // Relies on the document's add making the new layer current; the index filled by
            // AddLayerOfCase is not used.
            added = cmd.document->GetCurrentLayerIndex();
            cmd.modified = true;
            return true;
        });
}

bool CToolController::AddImageLayer(const koru::CImage32& image, int x, int y, const std::string& caption)
{
    // An empty image is refused before RunLayerCommand, so a pending liquify edit is not committed
    // for nothing.
    if (image.Width() <= 0 || image.Height() <= 0)
        return false;
    int added = -1;
    return RunLayerCommand(
        kLayerCmdWaitCursor | kLayerCmdPushAfter, [](TLayerCommand& cmd) { return cmd.document->CanAddLayer(); },
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            undo.PushLayerAdd(added, cmd.index, caption);
            cmd.document->SetCurrentLayer(added);
        },
        [&](TLayerCommand& cmd) {
            int index = -1;
            CLayer* layer = cmd.document->AddLayer32bpp(index, true, false);
            if (!layer)
                return false;
            TBlendContext32 ctx = InitBlendParams32(kOpCopy);
            // x and y are canvas positions while the tiles use the layer's own, so the offset is
            // taken off: x 50 with a layer offset of 20 is written at 30.
            BltRectImage32ToTile32(&ctx, layer->GetTiles32(), x - layer->GetOffsetX(), y - layer->GetOffsetY(),
                                   image, 0, 0, image.Width(), image.Height());
            // The pixels were written straight into the tiles, so the layer's derived data has to
            // be brought up to date here before the view redraws it.
            layer->RefreshAll();
            layer->UpdateHistograms();
            added = cmd.document->GetCurrentLayerIndex();
            cmd.updateLayers.push_back(layer);
            cmd.modified = true;
            return true;
        });
}

void CToolController::AddLayerMask()
{
    RunLayerCommand(
        kLayerCmdNeedLayer,
        // A layer that has a mask keeps it: the step would take the mask away on undo.
        [](TLayerCommand& cmd) { return !cmd.layer->HasMask(); },
        [](CUndoManager& undo, TLayerCommand& cmd) { undo.PushLayerMask(cmd.index, "Layer Mask"); },
        [](TLayerCommand& cmd) {
            cmd.document->AddCurrentMask();
            cmd.updateLayers.push_back(cmd.layer);
            return true;
        });
}

// ---- Duplicate ----

void CToolController::DuplicateLayer()
{
    // An outer shell that adds the check and the wait cursor. It pushes no step and skips the
    // liquify commit because the inner command does both, so one duplicate gives one step of its
    // own.
    RunLayerCommand(
        kLayerCmdNoLiquify | kLayerCmdWaitCursor | kLayerCmdNeedLayer,
        [](TLayerCommand& cmd) { return cmd.document->CanDuplicateLayers(); }, nullptr,
        [this](TLayerCommand& cmd) {
            if (cmd.IsSingle())
                DuplicateCurrentLayer();
            else
                DuplicateLayers();
            cmd.modified = true;
            return true;
        });
}

void CToolController::DuplicateCurrentLayer()
{
    CDocument* doc = GetDocument();
    if (!doc)
        return;
    const auto change = [](TLayerCommand& cmd) {
        int index = -1;
        cmd.document->DuplicateLayer(index);
        cmd.invalidateCaches = true;
        cmd.modified = true;
        return true;
    };
    // A layer that is not plain cannot be described by a single layer-add step, so the whole
    // document is recorded before the change.
    if (!doc->IsCurrentPlainForDuplicate()) {
        RunLayerCommand(
            kLayerCmdNeedLayer, nullptr,
            [](CUndoManager& undo, TLayerCommand& cmd) {
                undo.PushDocument(cmd.document, "Folder (Duplicate)", GetAppProgress());
            },
            change);
        return;
    }
    int added = -1;
    RunLayerCommand(
        kLayerCmdNeedLayer | kLayerCmdPushAfter, nullptr,
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            undo.PushLayerAdd(added, cmd.index, "Layer (Duplicate)");
            cmd.document->SetCurrentLayer(added);
        },
        [&](TLayerCommand& cmd) {
            // The document writes the new index into added, which the step then uses. A failed
            // duplicate returns false, so no step is pushed.
            if (!cmd.document->DuplicateLayer(added))
                return false;
            cmd.invalidateCaches = true;
            cmd.modified = true;
            return true;
        });
}

void CToolController::DuplicateLayers()
{
    RunLayerCommand(
        kLayerCmdNeedLayer, nullptr,
        [](CUndoManager& undo, TLayerCommand& cmd) {
            // Several layers may be added at different places, so the whole document is recorded
            // instead of one step for each.
            undo.PushDocument(cmd.document, "Layers (Duplicate)", GetAppProgress());
        },
        [](TLayerCommand& cmd) {
            cmd.document->DuplicateSelectedLayers();
            cmd.invalidateCaches = true;
            cmd.modified = true;
            return true;
        });
}

// ---- Delete ----

void CToolController::RemoveLayer()
{
    // Built like DuplicateLayer: the check and wait cursor sit here, while the undo step and the
    // liquify commit belong to the inner command.
    RunLayerCommand(
        kLayerCmdNoLiquify | kLayerCmdWaitCursor | kLayerCmdNeedLayer,
        [](TLayerCommand& cmd) { return cmd.document->CanDeleteLayers(); }, nullptr,
        [this](TLayerCommand& cmd) {
            if (cmd.IsSingle())
                DeleteLayer();
            else
                DeleteLayers();
            return true;
        });
}

void CToolController::DeleteLayer()
{
    CDocument* doc = GetDocument();
    const CLayer* current = doc ? doc->GetCurrentLayer() : nullptr;
    // While the mask is the edit target, a delete takes only the mask and leaves the layer in
    // place.
    if (current && current->IsEditingMask()) {
        RemoveMask();
        return;
    }
    RunLayerCommand(
        kLayerCmdNeedLayer, nullptr,
        [](CUndoManager& undo, TLayerCommand& cmd) {
            // A folder takes a step of the whole document, as more than one layer can be involved.
            // Any other layer is handed to its own step, which has to happen before the change
            // deletes it.
            if (cmd.layer->IsFolder())
                undo.PushDocument(cmd.document, "Layer (Deletes)", GetAppProgress());
            else
                undo.PushLayerDelete(cmd.layer, cmd.index, "Layer (Delete)");
        },
        [](TLayerCommand& cmd) {
            cmd.document->DeleteLayer(cmd.index);
            cmd.invalidateCaches = true;
            cmd.modified = true;
            return true;
        });
}

void CToolController::DeleteLayers()
{
    RunLayerCommand(
        kLayerCmdNeedLayer, nullptr,
        [](CUndoManager& undo, TLayerCommand& cmd) {
            undo.PushDocument(cmd.document, "Layer (Deletes)", GetAppProgress());
        },
        [](TLayerCommand& cmd) {
            cmd.document->DeleteSelectedLayers();
            cmd.invalidateCaches = true;
            cmd.modified = true;
            return true;
        });
}

// ---- Drop in the layer list ----

int CToolController::InsertLayers(int target, int dragged, int parentId)
{
    const CDocument* doc = GetDocument();
    if (!doc)
        return 0;
    // Exactly one selected layer moves the dragged one; otherwise the selection decides and
    // dragged is ignored.
    return doc->GetLayers().CountSelected() == 1 ? InsertOneLayer(target, dragged, parentId)
                                                 : InsertSelectedLayers(target, parentId);
}

namespace {

// The parent a dropped block takes: the one given, or (-1) that of the layer below the target.
int DropParent(const CDocument& doc, int target, int parentId)
{
    if (parentId != -1)
        return parentId;
    // Reads the list in its order before the move, so callers must ask for the parent first. With
    // target 5 and no given parent, the block joins the folder that holds layer 4.
    const CLayer* below = doc.GetLayer(target - 1);
    return below ? below->GetParentId() : -1;
}

// The drop check, and a parent given by the list that is not one of the moved layers (a folder never
// becomes its own member).
bool CanDrop(const CDocument& doc, int target, int dragged, int parentId, const std::vector<int>& moved)
{
    // target is a gap between layers, not a layer, so it may equal the count: a list of 5 accepts
    // 0 to 5.
    if (target < 0 || target > doc.GetLayerCount() || !doc.CanMoveLayersTo(target, dragged))
        return false;
    return parentId == -1 ||
           std::none_of(moved.begin(), moved.end(), [&](int i) { return doc.GetLayer(i)->GetId() == parentId; });
}

}  // namespace

int CToolController::InsertOneLayer(int target, int dragged, int parentId)
{
    // Used without a null test: InsertLayers has already made sure of the document.
    CDocument* doc = GetDocument();
    CLayer* moving = doc->GetLayer(dragged);
    if (!moving)
        return 0;
    const bool folder = moving->IsFolder();
    std::vector<int> block;
    if (folder)
        block = doc->GetFolderContents(dragged);
    // The folder goes in after its contents, so the block keeps the list order in which a folder
    // stands above its members.
    block.push_back(dragged);
    // A single layer taken out from below the target lands one lower.
    const int to = !folder && dragged < target ? target - 1 : target;
    const bool ran = RunLayerCommand(
        0, [&](TLayerCommand& cmd) { return CanDrop(*cmd.document, target, dragged, parentId, block); },
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            if (folder)
                undo.PushLayerInserts(cmd.document, "Layer (Inserts)");
            else
                undo.PushLayerInsert(cmd.document, to, dragged, "Layer (Insert)");
        },
        [&](TLayerCommand& cmd) {
            CDocument& d = *cmd.document;
            const int parent = DropParent(d, target, parentId);
            if (folder) {
                MoveLayerBlock(d, target, block);
            } else if (d.GetLayers().GetItems().Move(to, dragged)) {
                d.GetLayers().GetFlags().Move(to, dragged);
            }
            // Set even when Move reports no change, since a drop can alter the folder without
            // altering the order. Members of a moved folder need no update, as they refer to it by
            // id.
            moving->SetParentId(parent);
            d.SelectLayerById(moving->GetId());
            cmd.invalidateCaches = true;
            cmd.modified = true;
            return true;
        });
    return ran ? kInsertRefreshMask : 0;
}

int CToolController::InsertSelectedLayers(int target, int parentId)
{
    CDocument* doc = GetDocument();
    const std::vector<int> moved = doc->GetSelectedWithContents();
    const bool ran = RunLayerCommand(
        0,
        [&](TLayerCommand& cmd) {
            // The empty test must come first, because moved.back() is not valid on an empty list.
            return !moved.empty() && CanDrop(*cmd.document, target, moved.back(), parentId, moved);
        },
        [](CUndoManager& undo, TLayerCommand& cmd) { undo.PushLayerInserts(cmd.document, "Layer (Inserts)"); },
        [&](TLayerCommand& cmd) {
            CDocument& d = *cmd.document;
            const int currentId = cmd.layer ? cmd.layer->GetId() : -1;
            const int parent = DropParent(d, target, parentId);
            const int depth = d.GetLayerDepth(moved.back());
            std::vector<int> ids;
            // Indices go stale once the block moves, so ids are kept to find the layers again
            // afterwards.
            for (int i : moved)
                ids.push_back(d.GetLayer(i)->GetId());
            for (int i : moved) {
                CLayer* layer = d.GetLayer(i);
                // A layer whose folder moves along keeps its parent. With folder 7 at depth 0 and
                // its member at depth 1 both moved, the member stays in 7 and only the folder
                // takes the new parent.
                const bool nested = std::find(ids.begin(), ids.end(), layer->GetParentId()) != ids.end() &&
                                    layer->GetParentId() != layer->GetId() && d.GetLayerDepth(i) > depth;
                if (!nested)
                    layer->SetParentId(parent);
            }
            // Comes after the parents are set, because the loop above still reads layers by their
            // old indices.
            MoveLayerBlock(d, target, moved);
            d.GetLayers().ClearSelection();
            d.SelectLayerById(currentId);
            // The selection is rebuilt from ids after the move. As ids covers folder contents too,
            // those end up selected along with their folders.
            for (int id : ids)
                d.GetLayers().SetSelected(d.FindLayerIndexById(id), true);
            d.GetLayers().SyncSelection();
            cmd.invalidateCaches = true;
            cmd.modified = true;
            return true;
        });
    return ran ? kInsertRefreshMask : 0;
}

// ---- Combine in folder ----

void CToolController::CombineInFolder()
{
    RunLayerCommand(
        kLayerCmdWaitCursor | kLayerCmdNeedLayer,
        [](TLayerCommand& cmd) {
            return cmd.document->CanAddLayer() && !cmd.document->GetSelectedWithContents().empty();
        },
        [](CUndoManager& undo, TLayerCommand& cmd) { undo.PushCombineInFolder(cmd.document, "Combine In Folder"); },
        [](TLayerCommand& cmd) {
            CDocument& d = *cmd.document;
            // Worked out again here, since the check only tested that the list is not empty and
            // kept nothing.
            const std::vector<int> moved = d.GetSelectedWithContents();
            std::vector<int> ids;
            for (int i : moved)
                ids.push_back(d.GetLayer(i)->GetId());
            d.SetCurrentLayer(moved.back());
            // The new folder takes the place of the topmost moved layer in the folder tree, so its
            // parent is read before the add changes the current layer.
            const int topParent = d.GetLayer(moved.back())->GetParentId();
            int index = -1;
            CLayer* folder = d.AddFolder(index, false);
            if (!folder)
                return false;
            folder->SetParentId(topParent);
            // This view option gives the same blend mode as the kAddFolderNormal menu case.
            if (CAppCore::Get()->GetViewOptions().layerFolderType == 1)
                folder->SetBlendMode(1);
            // moved still holds indices from before the folder was added, so the folder must have
            // entered the list above the last of them for these to be right.
            MoveLayerBlock(d, d.FindLayerIndexById(folder->GetId()), moved);
            for (int id : ids) {
                CLayer* layer = d.FindLayerById(id);
                // Only the outermost layers go into the new folder. If 7 is a moved folder and 8
                // its member, 7 gets the new parent while 8 stays in 7.
                if (std::find(ids.begin(), ids.end(), layer->GetParentId()) == ids.end())
                    layer->SetParentId(folder->GetId());
            }
            d.SelectLayerById(folder->GetId());
            // Opens the folders around the new one so that it shows in the layer list even when it
            // was made deep inside closed folders.
            d.OpenEnclosingFolders(d.GetCurrentLayerIndex());
            cmd.invalidateCaches = true;
            cmd.modified = true;
            return true;
        });
}
