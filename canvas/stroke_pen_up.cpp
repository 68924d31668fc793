// The stroke tool at pen up and cancel: the tail samples, a script brush's last call, the pressure
// correction redraw, the one undo step of the stroke and the restore of a cancelled stroke.

#include <memory>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/paint_context.h"
#include "brush/base/stroke_buffers.h"
#include "brush/brush_engine.h"
#include "brush/pen_replay.h"
#include "brush/noise_table.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/perf_counters.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/stroke_tool.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "document/undo/undo_manager.h"
#include "objects/base/pen_strokes.h"
#include "render/base/composite_cache.h"
#include "tools/base/selection.h"
#include "tools/base/snap.h"

namespace {

constexpr int kPerfPenUp = 12;
constexpr int kPerfUndoPush = 17;
constexpr int kPerfScriptLast = 18;

// A rect with zero or negative width or height counts as nothing painted.
bool HasArea(const TRect& r) { return r.w > 0 && r.h > 0; }

}  // namespace

// Resets the stroke state only; pixels, backups and undo are not touched. It empties the point
// list and the engine's dirty area, so a caller that still needs either must copy it first, as
// PenUp and Cancel do. The flags are reset even without a paint context.
void CStrokeTool::EndStroke()
{
    inProgress = false;
    drawnCount = 0;
    CPaintContext* paint = Paint();
    if (!paint)
        return;
    paint->strokeList.Clear();
    if (CBrush* engine = paint->Engine()) {
        engine->DirtyRect().SetEmpty();
        engine->DirtyGrid().Clear();
        engine->SetFirstDab(true);
    }
}

// Makes the backup equal to the painted layer inside rect, which turns the present pixels into the
// starting state of the next stroke. It must run after the undo push, because the push reads the
// pre-stroke pixels from the same backup. Pen layers and other kinds not listed here are left
// alone.
void CStrokeTool::UpdateLayerImages(CLayer* layer, const TRect& rect)
{
    CDocument* doc = Document();
    if (!layer || !doc)
        return;
    const auto keep = [&](auto& image, auto& backup) {
        image.CompactTiles(rect);
        backup.CopyTilesInRect(image, rect);
    };
    switch (layer->GetKind()) {
    case kLayer64bpp: keep(layer->GetTiles64(), doc->GetBackup64()); break;
    case kLayer32bpp: keep(layer->GetTiles32(), doc->GetBackup32()); break;
    case kLayer16bpp: keep(layer->GetTiles16(), doc->GetBackup16()); break;
    case kLayer8bpp: keep(layer->GetTiles8(), doc->GetBackup8()); break;
    case kLayer1bpp: keep(layer->GetTiles1(), doc->GetBackup1()); break;
    default: break;
    }
}

// Records a stroke that may have changed several layers as one undo step. rect is in the pixels of
// the given layer and is moved to canvas pixels, since the listed layers can have different
// offsets.
void CStrokeTool::PushMultiLayerUndo(CLayer* layer, const TRect& rect)
{
    CPerfScope perf(kPerfUndoPush);
    CDocument* doc = Document();
    CUndoManager* undo = m_owner->GetUndoManager();
    if (!doc || !undo || !layer)
        return;
    const TRect canvasRect = rect.Translated(layer->GetOffsetX(), layer->GetOffsetY());
    const std::vector<int> listed = doc->LayersInRect(canvasRect, false, true);
    // The scratch copies hold the pre-stroke tiles: swapped in for the capture, then back.
    for (int i : listed)
        doc->GetLayer(i)->SwapScratchTiles();
    undo->PushLayersTiles(doc, listed, canvasRect, false, "Brushes");
    // The second swap brings the painted tiles back, so it has to cover the same layers as the
    // first. Only after it may the work images be cleared and the thumbnail be made from the
    // finished pixels.
    for (int i : listed) {
        CLayer* l = doc->GetLayer(i);
        l->SwapScratchTiles();
        l->ClearWorkImages();
        l->UpdateThumbnail();
        l->Touch();
    }
}

// Records a liquify stroke for the layers in the area, with work64b handed to the undo step. The
// rect is aligned while still in layer pixels and only then moved by the layer's offset to canvas
// pixels.
void CStrokeTool::PushLiquifyUndo(CLayer* layer, const TRect& rect)
{
    CDocument* doc = Document();
    CUndoManager* undo = m_owner->GetUndoManager();
    if (!doc || !undo || !layer)
        return;
    TRect r = rect;
    r.AlignOutward(128);
    r.Offset(layer->GetOffsetX(), layer->GetOffsetY());
    const std::vector<int> listed = doc->LayersInRect(r, true, false);
    TStrokeBuffers& buffers = doc->GetStrokeBuffers();
    undo->PushLiquify(doc, listed, buffers.work64b, r, "Liquify");
    for (int i : listed) {
        doc->GetLayer(i)->UpdateThumbnail();
        doc->GetLayer(i)->Touch();
    }
    // Must follow the push: it overwrites the area of work64b that the undo step was given with
    // that of work64a, ready for the next liquify stroke.
    buffers.work64b.CopyTilesInRect(buffers.work64a, r);
    // The maps stay for the commit of the pending liquify.
    doc->SetLiquifyPending(true);
}

// Adds the recorded points to the pen layer's own stroke data together with the style, area and
// seed. It reads the live stroke list, so it has to run before EndStroke clears that list. Without
// an engine the stroke is stored with a default symmetry.
void CStrokeTool::AppendPenStroke(CLayer* layer, const TRect& rect, const CDirtyGrid& grid)
{
    CPaintContext* paint = Paint();
    const CBrush* engine = paint->Engine();
    if (engine)
        AddPenStroke(layer->GetPenStrokes(), paint->strokeList, *engine, style, rect, grid, int64_t(strokeSeed));
    else
        layer->GetPenStrokes().AddStroke(paint->strokeList, 0, CSymmetry(), style, rect, grid, int64_t(strokeSeed));
}

// Chooses the kind of undo step and then brings the backups up to date. The document, undo
// manager, paint context and stroke brush are used unchecked, so the caller must have them in
// place. rect and grid are in layer pixels.
void CStrokeTool::PushLayerUndo(CLayer* layer, int index, const TRect& rect, const CDirtyGrid& grid)
{
    CDocument* doc = Document();
    CUndoManager* undo = m_owner->GetUndoManager();
    const CBrushInfo& brush = *Paint()->strokeList.brush;
    const TToolState* tool = doc->GetToolState();
    const bool liquify = tool && tool->IsLiquifyTool();
    // Liquify counts as multi-layer work, and so does erase-through on a layer that passes
    // IsPixelOrFolder. An erase-through brush on another kind of layer is recorded as an ordinary
    // single-layer stroke.
    const bool single = !liquify && !(brush.IsEraseThrough() && layer->IsPixelOrFolder());
    if (!single) {
        if (liquify && !brush.options.kind20Flag)
            PushLiquifyUndo(layer, rect);
        else
            PushMultiLayerUndo(layer, rect);
        UpdateLayerImages(layer, rect);
        return;
    }
    // In dirty mode only the cells marked in grid are recorded, otherwise the whole bounding rect.
    // For a long diagonal stroke the rect also takes in the untouched corners.
    const bool tiles = IsBrushDirtyMode();
    {
        CPerfScope perf(kPerfUndoPush);
        switch (layer->GetKind()) {
        case kLayer64bpp:
            tiles ? undo->PushTiles64bpp(doc->GetBackup64(), grid, index, "Brush")
                  : undo->PushRect64bpp(doc->GetBackup64(), rect, index, "Brush");
            break;
        case kLayer8bpp:
            tiles ? undo->PushTiles8bpp(doc->GetBackup8(), grid, index, "Brush")
                  : undo->PushRect8bpp(doc->GetBackup8(), rect, index, "Brush");
            break;
        case kLayer1bpp:
            tiles ? undo->PushTiles1bpp(doc->GetBackup1(), grid, index, "Brush")
                  : undo->PushRect1bpp(doc->GetBackup1(), rect, index, "Brush");
            break;
        // Nothing is pushed here, because a pen layer's step is made below, after the stroke has
        // joined the layer's stroke data.
        case kLayerPen:
            break;
        default:
            tiles ? undo->PushTiles32bpp(doc->GetBackup32(), grid, index, "Brush")
                  : undo->PushRect32bpp(doc->GetBackup32(), rect, index, "Brush");
            break;
        }
    }
    if (layer->IsPen()) {
        AppendPenStroke(layer, rect, grid);
        undo->PushPenStroke(doc->GetBackup32(), rect, index, "Brush");
        // UpdateLayerImages skips pen layers, so their 32-bit tiles are compacted and copied to
        // the backup here, again only after the push has read it.
        layer->GetTiles32().CompactTiles(rect);
        doc->GetBackup32().CopyTilesInRect(layer->GetTiles32(), rect);
    } else {
        UpdateLayerImages(layer, rect);
    }
    layer->UpdateThumbnail();
}

// Takes the stroke off the layer and draws the whole list anew. On entry rect is the area to
// restore, on return the area the redraw touched. False means nothing was drawn; if binding the
// target failed, the old pixels have already been restored and rect is empty.
bool CStrokeTool::RedrawLayer(CLayer* layer, TRect& rect, CDirtyGrid& grid)
{
    CDocument* doc = Document();
    CStrokeList& list = Paint()->strokeList;
    CBrush* engine = Paint()->Engine();
    if (!HasArea(rect))
        return false;
    doc->RestoreCurrentLayerRect(rect);
    rect.SetEmpty();
    if (BindLayerTarget(layer) == kTargetNone)
        return false;
    return engine->RedrawStroke(list, style, list.Count(), rect, grid);
}

// Ends a stroke in a fixed order: tail samples, a late ruler lock, the script's last call, the
// undo step with its backups, then the refresh of view and document. Each of the first three can
// still paint, so the area to record is final only after them. A call without a running stroke
// does nothing.
void CStrokeTool::PenUp(const TStrokePoint& point)
{
    if (!inProgress || !m_owner)
        return;
    CDocument* doc = Document();
    CPaintContext* paint = Paint();
    CBrush* engine = paint ? paint->Engine() : nullptr;
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    CStrokeList& list = paint->strokeList;
    if (!layer || !list.brush || !engine) {
        EndStroke();
        return;
    }
    CPerfScope perf(kPerfPenUp);
    const CBrushInfo& brush = *list.brush;
    const TToolState* tool = doc->GetToolState();
    const CViewOptions* options = doc->GetViewOptions();
    CCanvasView* view = m_owner->GetView();
    CUndoManager* undo = m_owner->GetUndoManager();
    // The stroke has exactly one target. The selection pen goes before the mask and the mask
    // before the layer's pixels, and the target decides the undo type and the offset used further
    // down.
    const bool selectionPen = options && options->selectionPen;
    const bool maskMode = !selectionPen && layer->IsEditingMask();
    const bool pixelMode = !selectionPen && !maskMode;
    // A target that became hidden or locked, or a tool change, still records what was merged.
    const bool interrupted = BlockReason() != 0 || (pixelMode && !(tool && tool->IsDrawKind()));
    const int layerIndex = doc->GetCurrentLayerIndex();
    slow = false;
    std::string caption = "Brush";
    // Correction redraws the whole stroke with adjusted pressure, so it waits until all points are
    // known. It is left out for interrupted strokes, a held stroke buffer and mask editing, and
    // just below for the selection pen.
    bool correct = !interrupted && brush.pressurePreset.enabled && brush.HasEntryExit() &&
                   !(tool && tool->strokeBufferHold) && !layer->IsEditingMask();
    if (selectionPen) {
        correct = false;
        const bool eraser = options->selectionPenMode == 1;
        caption = eraser ? "SelectErase" : "SelectPen";
        style.color = eraser || m_owner->GetKeyHistory().isOnlyKeyHeld(kKeyZ) ? 0xFFFFFFFFu : 0xFF000000u;
    }
    // Accepted points are compared in layer pixels, while AddPoint is fed canvas pixels. With a
    // layer offset of 100, a release at 350 is compared as 250, and the tail gets its 100 back to
    // become 350 again.
    TStrokePoint release = point;
    release.Clamp();
    if (pixelMode) {
        release.x -= layer->GetOffsetX();
        release.y -= layer->GetOffsetY();
    }

    if (!interrupted) {
        // Tail: the release fed until the stabiliser window reaches it, unless the stroke was a tap.
        if (addTail && !accepted.empty()) {
            const TStrokePoint& first = accepted.front();
            if (!(release.x == first.x && release.y == first.y)) {
                TStrokePoint tail = release;
                if (pixelMode) {
                    tail.x += layer->GetOffsetX();
                    tail.y += layer->GetOffsetY();
                }
                tail.speed = 0.0;
                // A release at full pressure keeps 1.0 and any other tapers to 0. Turning pressure
                // off forces 1.0, but brushBothZero is tested last and wins. A release at 0.4 thus
                // gives 0.0, or 1.0 with pressure off.
                double p = release.pressure == 1.0 ? 1.0 : 0.0;
                if (!paint->usePressure)
                    p = 1.0;
                if (paint->brushBothZero)
                    p = 0.0;
                tail.pressure = p;
                // The count follows the stabiliser window with three samples to spare: a window of
                // 10 is fed 13 times.
                const int count = list.windowLength + 3;
                finishing = true;
                for (int i = 0; i < count; ++i)
                    AddPoint(tail, true, true);
                finishing = false;
            }
        }
        // A stroke that ended before its ruler was locked gets its direction now. This comes
        // before the dirty area is read, because locking draws the stroke again in another place.
        CSnapRuler* ruler = doc->GetSnapRuler();
        if (!rulerLocked && paint->brushShapeMode == 0 && ruler && ruler->IsStraight()) {
            SyncSnapContext();
            LockRuler();
        }
    }

    TRect rect = engine->DirtyRect();
    CDirtyGrid grid = engine->DirtyGrid();

    if (!interrupted && tool && tool->IsBrushOrSelectPen() && brush.IsScript() && !list.IsEmpty()) {
        bool ran;
        {
            CPerfScope scriptPerf(kPerfScriptLast);
            // With no accepted sample the script is given the last point of the list, which the
            // condition above has shown not to be empty.
            const TStrokePoint& last = accepted.empty() ? list.Points().back() : accepted.back();
            ran = engine->CallScriptLast(list, style, last.x, last.y, last.pressure);
        }
        if (ran) {
            // Each script slot tracks its own dirty area. Uniting them here makes the undo step
            // below cover what the last call painted; otherwise undo would leave those pixels
            // behind.
            for (int k = 0; k < engine->ScriptSlotCount(); ++k) {
                TScriptSlot& slot = engine->GetScriptSlot(k);
                rect.Unite(slot.dirtyRect);
                grid.Merge(slot.dirtyGrid);
            }
            if (HasArea(rect)) {
                CSelection* sel = doc->GetCurrentSelection();
                if (selectionPen && sel)
                    sel->RebuildOutline(rect);
                if (pixelMode)
                    layer->UpdatePyramidsRect(rect);
                const int ox = pixelMode ? layer->GetOffsetX() : 0, oy = pixelMode ? layer->GetOffsetY() : 0;
                view->InvalidateCanvasRect(rect.Translated(ox, oy));
                view->RepaintRect(rect.Translated(ox, oy), true);
            }
        }
    }

    if (HasArea(rect)) {
        if (!correct) {
            if (selectionPen) {
                if (CSelection* sel = doc->GetCurrentSelection()) {
                    CPerfScope pushPerf(kPerfUndoPush);
                    // The push comes first because it reads both the old mask from the backup and
                    // the selection's old state. The lines after it replace both.
                    undo->PushSelection(doc->GetSelectionBackup(), rect, doc->GetCurrentSelectionIndex(),
                                        sel->GetState(), caption);
                    sel->GetMask().CompactTiles(rect);
                    doc->GetSelectionBackup().CopyTilesInRect(sel->GetMask(), rect);
                    sel->RebuildOutline(rect);
                    sel->SetState(3);
                }
            } else if (maskMode) {
                CLayerMask* mask = layer->GetMask();
                {
                    CPerfScope pushPerf(kPerfUndoPush);
                    undo->PushRectMask(doc->GetMaskBackup(), rect, layerIndex, caption);
                }
                mask->GetImage().CompactTiles(rect);
                doc->GetMaskBackup().CopyTilesInRect(mask->GetImage(), rect);
            } else {
                PushLayerUndo(layer, layerIndex, rect, grid);
            }
        } else {
            CDirtyGrid redrawGrid(layer->GetWidth(), layer->GetHeight(), 128);
            list.Correct(brush.pressurePreset);
            list.curveInterp = true;
            doc->GetStrokeBuffers().ClearStrokeBuffers(true, false);
            // Stored after Correct, so the pen layer keeps the corrected points, and before the
            // redraw.
            if (layer->IsPen())
                AppendPenStroke(layer, rect, redrawGrid);
            // A copy, because RedrawLayer replaces its rect with the newly drawn area while the
            // old one is still needed for the refresh.
            TRect redrawn = rect;
            const bool drew = RedrawLayer(layer, redrawn, redrawGrid);
            if (drew) {
                CPerfScope pushPerf(kPerfUndoPush);
                // The redrawn area is enough for undo, since the old stroke outside it has just
                // been restored. These pushes read the backup, so UpdateLayerImages must wait
                // until after them.
                switch (layer->GetKind()) {
                case kLayer64bpp: undo->PushRect64bpp(doc->GetBackup64(), redrawn, layerIndex, "Brush"); break;
                case kLayer8bpp: undo->PushRect8bpp(doc->GetBackup8(), redrawn, layerIndex, "Brush"); break;
                case kLayer1bpp: undo->PushRect1bpp(doc->GetBackup1(), redrawn, layerIndex, "Brush"); break;
                case kLayerPen: undo->PushPenStroke(doc->GetBackup32(), redrawn, layerIndex, "Brush"); break;
                default: undo->PushRect32bpp(doc->GetBackup32(), redrawn, layerIndex, "Brush"); break;
                }
                UpdateLayerImages(layer, redrawn);
                if (layer->IsPen())
                    doc->GetBackup32().CopyTilesInRect(layer->GetTiles32(), redrawn);
                // The screen needs both areas. If the first drawing spanned x 0 to 100 and the
                // corrected one 10 to 90, the outer ten pixels on each side must still be
                // refreshed to remove the old marks.
                redrawn.Unite(rect);
                rect = redrawn;
                layer->UpdateRectAll(rect);
                const TRect onCanvas = rect.Translated(layer->GetOffsetX(), layer->GetOffsetY());
                view->InvalidateCanvasRect(onCanvas);
                view->RepaintRect(onCanvas, true);
            }
        }

        // From here rect is in canvas pixels, as the composite needs it. A mask has its own
        // offset, apart from its layer's, and a selection rect needs no shift.
        if (pixelMode)
            rect.Offset(layer->GetOffsetX(), layer->GetOffsetY());
        else if (maskMode)
            rect.Offset(layer->GetMask()->GetOffsetX(), layer->GetMask()->GetOffsetY());
        layer->UpdateContentRect();
        view->MarkCompositeDirty(rect.x, rect.y, rect.w, rect.h);
        doc->EndStroke(brush);
        doc->SetModified();
        // Erase-through is left out here; PushMultiLayerUndo touches the layers it lists itself.
        if (!brush.IsEraseThrough() && !layer->IsFolder())
            layer->Touch();

        const bool noise = (tool && tool->IsBrushTool() && layer->Is1bpp() &&
                            (brush.kind == kBrushAir || brush.kind == kBrushWatercolour)) ||
                           (tool && tool->IsDrawSubKind3() && paint->patternKind == 2);
        if (noise)
            InitNoiseTable();
    } else {
        // A stroke that painted nothing makes no undo step and does not mark the document
        // modified, but the document must still be told that it ended.
        doc->EndStroke(brush);
    }
    // Copied before EndStroke, which clears the list.
    view->GetLastStroke().AssignFrom(list);
    EndStroke();
}

// Drops the running stroke and puts the pre-stroke pixels back from the backups, without making an
// undo step. It does nothing when no stroke is running, and after the state reset it stops if no
// area was painted.
void CStrokeTool::Cancel()
{
    if (!inProgress || !m_owner)
        return;
    CDocument* doc = Document();
    CPaintContext* paint = Paint();
    CBrush* engine = paint ? paint->Engine() : nullptr;
    // Taken by value before EndStroke empties the engine's own rect; without it there would be no
    // record of what to restore.
    const TRect rect = engine ? engine->DirtyRect() : TRect();
    EndStroke();
    if (!doc || !HasArea(rect))
        return;
    CLayer* layer = doc->GetCurrentLayer();
    const TToolState* tool = doc->GetToolState();
    const CViewOptions* options = doc->GetViewOptions();
    if ((tool && tool->IsSelectPenTool()) || (options && options->selectionPen)) {
        doc->RestoreSelectionRect(rect);
        if (CSelection* sel = doc->GetCurrentSelection())
            sel->RebuildOutline(rect);
    } else {
        // An erase-through stroke: every touched layer takes its pre-stroke tiles back from its scratch copy.
        if (doc->AnyLayerHasDirtyCells()) {
            doc->RestoreAllDirtyTiles();
            for (int i = 0; i < doc->GetLayerCount(); ++i)
                if (doc->GetLayer(i)->HasDirtyCells())
                    doc->GetLayer(i)->RefreshRect(0, 0, doc->GetLayer(i)->GetWidth(), doc->GetLayer(i)->GetHeight());
            // Cleared last, because the loop above still asks each layer for its dirty cells to
            // decide what to refresh.
            doc->ClearLayerWorkImages();
        }
        if (layer && layer->IsEditingMask()) {
            CLayerMask* mask = layer->GetMask();
            // The mask's full-size pixels come back from the backup, and the reduced copies are
            // then rebuilt from them so that zoomed-out views show the same state.
            mask->GetImage().CopyTilesInRect(doc->GetMaskBackup(), rect);
            mask->RebuildMipmapsRect(rect);
        } else if (layer) {
            doc->RestoreCurrentLayerRect(rect);
        }
    }
    doc->GetStrokeBuffers().ClearStrokeBuffers(true, true);
    // The rect is in the pixels of the edited layer or mask and needs its offset for the screen.
    // With the selection pen option on, it is used as it stands.
    TRect onCanvas = rect;
    if (layer && !(options && options->selectionPen))
        onCanvas.Offset(layer->GetEditOffsetX(), layer->GetEditOffsetY());
    m_owner->GetView()->InvalidateCanvasRect(onCanvas);
    m_owner->GetView()->RepaintRect(onCanvas, true);
}
