// Flip, rotate, align and move of layers, and the comic-frame items of pixel layers.

#include <cmath>

#include "brush/base/paint_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/layer_kind_image.h"
#include "canvas/tool_controller.h"
#include "core/image/pixel_helpers.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "tools/base/selection.h"
#include "tools/transform_tool.h"

namespace {

// Panel-refresh masks.
constexpr int kRefreshFlipLayer = 289;
constexpr int kRefreshMirrorFolder = 2592;
constexpr int kRefreshFlipFolder = 2849;
constexpr int kRefreshRotate = 2336;
constexpr int kRefreshNoMove = 256;
constexpr int kRefreshMoved = 291;

// The whole image or a rectangle of it flipped in place.
template <class TTiles>
void FlipRect(TTiles& image, const TRect& r, bool horizontal)
{
    // A mirror swaps left and right, the other flip swaps top and bottom; both stay inside r, so
    // pixels outside the rectangle are untouched.
    if (horizontal)
        image.MirrorRect(r.x, r.y, r.w, r.h);
    else
        image.FlipRectVertical(r.x, r.y, r.w, r.h);
}

template <class TTiles>
void FlipWhole(TTiles& image, bool horizontal)
{
    // The rectangle is in the image's own pixels and starts at (0, 0), so the layer offset plays
    // no part here, unlike in the selection cases of FlipOneLayer.
    FlipRect(image, TRect(0, 0, image.Width(), image.Height()), horizontal);
}

// The vector objects of a layer moved with a canvas flip.
void FlipObjects(CLayer& layer, const CDocument& doc, bool horizontal)
{
    CSelectableList<CMaterial>& objects = layer.GetObjectList();
    // Every object turns, selected or not, and each gets the canvas size because it turns with the
    // canvas rather than within its own bounds.
    for (int i = 0; i < objects.GetCount(); ++i) {
        CMaterial* object = objects.GetAt(i);
        if (horizontal)
            object->MirrorCanvas(doc.GetWidth(), doc.GetHeight());
        else
            object->FlipCanvasVertical(doc.GetWidth(), doc.GetHeight());
    }
}

// Truncating grid targets of one axis: start, centre and end of a span of size inside a canvas side.
int AlignTarget(int cell, int side, int size)
{
    // The two halves are truncated separately, which can differ by one from halving the
    // difference: side 100 and size 51 give 50 - 25 = 25, not 24. A span larger than the side
    // gives negative targets: side 100 and size 140 give -20 for the centre and -40 for the end.
    return cell == 0 ? 0 : cell == 1 ? side / 2 - size / 2 : side - size;
}

int RoundDelta(double v)
{
    // Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2. A plain int cast
    // would cut towards zero and turn 0.9 into 0.
    return int(std::floor(v + 0.5));
}

}  // namespace

// ---- Flips ----

int CToolController::FlipLayerBy(bool horizontal)
{
    // Stays 0 when the command does not reach its body, so the caller then gets an empty refresh
    // mask.
    int result = 0;
    RunLayerCommand(
        kLayerCmdNeedLayer, nullptr, nullptr,
        [&](TLayerCommand& cmd) {
            // No undo callback is passed above because the two helpers push different kinds of
            // steps and do so themselves, before they change anything.
            result = cmd.layer->IsFolder() ? FlipFolder(cmd, horizontal) : FlipOneLayer(cmd, horizontal);
            return true;
        });
    return result;
}

int CToolController::FlipFolder(TLayerCommand& cmd, bool horizontal)
{
    CDocument* doc = cmd.document;
    // The list holds layer indexes. A current selection is not consulted for a folder: member
    // images are flipped whole.
    const std::vector<int> members = doc->GetFolderContents(cmd.index);
    // front() and back() need a non-empty list. An empty folder pushes no step but still returns
    // its refresh mask.
    if (!members.empty()) {
        // One step spans the first to the last member, so a single undo restores the whole folder.
        // It must be pushed before the loop changes the first member.
        m_undo->PushFolder(doc, members.front(), members.back(), horizontal ? "Folder Mirror" : "Folder Upside Down");
        for (int i : members) {
            CLayer* member = doc->GetLayer(i);
            if (member->IsVector())
                FlipObjects(*member, *doc, horizontal);
            else
                layer_kind::Visit(*member, [&](auto& image) { FlipWhole(image, horizontal); });
            m_view->UpdateLayer(member);
        }
    }
    return horizontal ? kRefreshMirrorFolder : kRefreshFlipFolder;
}

// Chooses between three extents for an image: all of it without a selection, the selection's
// bounding rectangle when the selection is not in the Shape state, or just the masked pixels when
// it is. Each case pushes the undo step that fits its extent before it writes.
int CToolController::FlipOneLayer(TLayerCommand& cmd, bool horizontal)
{
    CDocument* doc = cmd.document;
    CLayer* layer = cmd.layer;
    const int index = cmd.index;
    const std::string caption = horizontal ? "Layer Mirror" : "Layer Upside Down";
    CSelection* sel = doc->GetCurrentSelection();
    const bool hasSel = sel && doc->HasSelectionContent();
    const bool wholeArea = !sel || sel->GetState() != CSelection::Shape;
    // Canvas coordinates, taken before anything turns. The empty rectangle used without content is
    // never read, since both cases that use selContent require hasSel.
    const TRect selContent = hasSel ? sel->GetMask().GetContentRect() : TRect();
    bool selectionMoved = false;
    if (layer->IsVector()) {
        m_undo->PushLayer(layer, index, caption);
        FlipObjects(*layer, *doc, horizontal);
    }
    layer_kind::Visit(*layer, [&](auto& image) {
        if (!hasSel) {
            m_undo->PushLayer(layer, index, caption);
            FlipWhole(image, horizontal);
        } else if (wholeArea) {
            TRect r = selContent;
            // From canvas to image coordinates: with a layer offset of 30, a selection starting at
            // canvas x 100 starts at image x 70.
            r.Offset(-layer->GetOffsetX(), -layer->GetOffsetY());
            // Records just the rectangle about to be overwritten, so r must already be in image
            // coordinates and be the same one that is flipped next.
            layer_kind::PushRect(*m_undo, image, r, index, caption);
            FlipRect(image, r, horizontal);
        } else {
            // Only the selected pixels turn, and the selection with them.
            m_undo->PushLayerFlip(layer, index, sel, caption);
            // The mask and selContent stay in canvas coordinates here; the negated offsets let the
            // image find the matching pixels.
            image.FlipMaskedRect(sel->GetMask(), selContent, -layer->GetOffsetX(), -layer->GetOffsetY(),
                                 horizontal);
            // The mask itself is turned only after the visit, because the pixel flip above still
            // needs it in its old place to know which pixels are selected.
            selectionMoved = true;
        }
    });
    if (selectionMoved) {
        // Flipping inside its own content rectangle keeps the mask within the same bounds, so
        // selContent also serves for the view update below. The pyramid is rebuilt after the mask
        // has changed, not before.
        FlipRect(sel->GetMask(), selContent, horizontal);
        sel->RebuildPyramid();
        m_view->UpdateSelectionRect(selContent);
    }
    m_view->UpdateLayer(layer);
    return kRefreshFlipLayer;
}

int CToolController::MirrorLayer()
{
    return FlipLayerBy(true);
}

int CToolController::FlipLayerVertical()
{
    return FlipLayerBy(false);
}

int CToolController::RotateLayer(double degrees, bool interpolate, TProgressFunc progress)
{
    // A pending liquify holds work tiles of the unturned layer: it is committed first.
    RunLayerCommand(
        kLayerCmdNeedLayer, nullptr,
        [](CUndoManager& undo, TLayerCommand& cmd) { undo.PushLayer(cmd.layer, cmd.index, "Rotate Layer"); },
        [&](TLayerCommand& cmd) {
            // Callers give degrees and the layer takes radians: 90 becomes about 1.5708. The whole
            // layer was pushed beforehand, as a turned image cannot in general be turned back
            // without loss.
            cmd.layer->Rotate(degrees * (3.14159265358979323846 / 180.0), interpolate ? 1 : 0, progress);
            m_view->UpdateLayer(cmd.layer);
            m_view->RefreshVectorLayers(-1);
            cmd.modified = true;
            return true;
        });
    // Returned whether or not the command ran, unlike the flips, which report 0 in that case.
    return kRefreshRotate;
}

// Positions run row by row over a 3 x 3 grid: 0 is top left, 4 the centre and 8 bottom right. The
// first callback works out dx and dy, and the undo and move callbacks then use those same values.
void CToolController::AlignLayer(int position)
{
    // Anything outside the grid falls back to top left.
    if (position < 0 || position > 8)
        position = 0;
    // Position 5 gives column 2 and row 1: the right edge, vertically centred.
    const int col = position % 3, row = position / 3;
    int dx = 0, dy = 0;
    bool folder = false;
    RunLayerCommand(
        kLayerCmdNoLiquify | kLayerCmdNeedLayer,
        [&](TLayerCommand& cmd) {
            CLayer* layer = cmd.layer;
            const int W = cmd.document->GetWidth(), H = cmd.document->GetHeight();
            TRect r;
            const bool isFolder = layer->IsFolder();
            if (isFolder) {
                cmd.document->GetFolderContentBounds(r, true);
            } else if (layer->IsPixelLayer() || layer->IsText()) {
                r = layer->GetContentRect();
            } else {
                // Other kinds of layer are declined, so neither an undo step nor a move follows.
                return false;
            }
            // Without content there is no edge to align. folder is set only after this test, so an
            // empty folder does not reach the move at the end.
            if (r.w <= 0 || r.h <= 0)
                return false;
            folder = isFolder;
            if (layer->IsText()) {
                // Text is placed by its own text offset, so just the size of r counts here and not
                // its position.
                dx = AlignTarget(col, W, r.w) - layer->GetText().GetTextOffsetX();
                dy = AlignTarget(row, H, r.h) - layer->GetText().GetTextOffsetY();
            } else {
                // The content's canvas position is r.x plus the layer offset, and dx is the gap to
                // the target. With r.x 10, offset 5, width 50 and canvas width 200, the centre
                // target is 75 and dx is 60: 10 + 5 + 60 = 75. No offset is subtracted for a
                // folder's bounds.
                dx = -r.x + AlignTarget(col, W, r.w) - (folder ? 0 : layer->GetOffsetX());
                dy = -r.y + AlignTarget(row, H, r.h) - (folder ? 0 : layer->GetOffsetY());
            }
            // A folder moves through the move commit, which records its own step.
            return !folder && (dx != 0 || dy != 0);
        },
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            undo.PushLayerMove(cmd.layer, cmd.index, dx, dy, cmd.layer->IsText() ? "Align Text" : "Align Layer");
        },
        [&](TLayerCommand& cmd) {
            cmd.layer->MoveBy(dx, dy);
            cmd.updateLayers.push_back(cmd.layer);
            return true;
        });
    // The callback returned false for a folder, so nothing has moved yet. With dx and dy both 0,
    // MoveLayers returns early and leaves no step.
    if (folder)
        MoveTargetsBy(dx, dy);
}

// ---- Move ----

namespace {

// The layers a move preview changes: the folder alone while its mask is edited, else the move targets.
bool FolderMaskMove(const CLayer* current)
{
    return current && current->IsFolder() && current->IsEditingMask();
}

}  // namespace

// Writes move deltas only; layer positions change when MoveLayers commits them. Absolute replaces
// a pending delta, otherwise the new one is added: two relative calls of (1, 0) leave (2, 0).
void CToolController::SetMovePreview(const TPointD& delta, bool absolute)
{
    CDocument* doc = GetDocument();
    if (!doc)
        return;
    CLayer* current = doc->GetCurrentLayer();
    auto apply = [&](CLayer* layer) {
        if (absolute)
            layer->SetMoveDelta(delta.x, delta.y);
        else
            layer->AddMoveDelta(delta.x, delta.y);
    };
    // The members get no delta in this case. MoveLayers skips layers without one, so the commit
    // shifts the folder's mask and leaves its contents in place.
    if (FolderMaskMove(current)) {
        apply(current);
        return;
    }
    for (int i : doc->GetMoveTargets(false)) {
        CLayer* layer = doc->GetLayer(i);
        apply(layer);
        layer->Rasterize();
    }
}

void CToolController::NudgeTargets(int dx, int dy)
{
    CDocument* doc = GetDocument();
    if (!doc)
        return;
    if (doc->HasSelectionContent()) {
        // The selection's contents float as a transform; a move still pending is committed first.
        MoveLayers(false);
        // MoveLayers can return before it clears anything, for instance when a delta of 0.4 rounds
        // to 0. That rest must not linger under the floating contents.
        ClearMoveDeltas();
        NudgeFloating(dx, dy);
        return;
    }
    // Repeated nudges add up in the deltas and become one move, with one undo step, when
    // MoveLayers commits them.
    m_objectTool.SetMovePending(true);
    SetMovePreview(TPointD(dx, dy), false);
}

void CToolController::MoveTargetsBy(int dx, int dy)
{
    // Absolute, so a delta already pending on the targets is replaced and not added to this
    // distance.
    SetMovePreview(TPointD(dx, dy), true);
    MoveLayers(false);
    ClearMoveDeltas();
}

int CToolController::FinishMove(bool rerender)
{
    // The mask is kept in a variable because the deltas may be cleared only after the commit has
    // read them.
    const int result = MoveLayers(rerender);
    ClearMoveDeltas();
    return result;
}

void CToolController::ClearMoveDeltas()
{
    CDocument* doc = GetDocument();
    if (!doc)
        return;
    // Goes over all layers rather than the current move targets, so a layer that stopped being a
    // target after its preview is reset too.
    for (int i = 0; i < doc->GetLayerCount(); ++i)
        doc->GetLayer(i)->SetMoveDelta(0.0, 0.0);
}

// Turns pending deltas into real positions and records the undo step. Several selected layers or a
// folder take the first path, where each layer moves by its own delta; a single layer takes the
// second, where locks and object selection count. The result is 0 when the single layer is hidden,
// locked or has nothing movable.
int CToolController::MoveLayers(bool rerender)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    CLayer* current = doc ? doc->GetCurrentLayer() : nullptr;
    if (!current || !m_undo)
        return kRefreshNoMove;
    const int dx = RoundDelta(current->GetMoveX());
    const int dy = RoundDelta(current->GetMoveY());
    // The current layer's rounded delta decides for all layers. This return leaves the deltas
    // standing, which is why callers clear them afterwards.
    if (dx == 0 && dy == 0)
        return kRefreshNoMove;
    const int index = doc->GetCurrentLayerIndex();

    if (doc->GetLayers().CountSelected() > 1 || current->IsFolder()) {
        std::vector<int> moved;
        for (int i = 0; i < doc->GetLayerCount(); ++i) {
            CLayer* layer = doc->GetLayer(i);
            const int g = layer->GetMoveDeltaX(), h = layer->GetMoveDeltaY();
            // Layers outside the move carry no delta, and this is how they are told apart.
            if (g == 0 && h == 0)
                continue;
            moved.push_back(i);
            if (layer->IsVector()) {
                CSelectableList<CMaterial>& objects = layer->GetObjectList();
                // All objects move here, whereas the single-layer path moves just the selected,
                // movable ones.
                for (int k = 0; k < objects.GetCount(); ++k) {
                    objects.GetAt(k)->MoveBy(g, h);
                    objects.GetAt(k)->DrawPreview();
                }
            } else if (layer->IsText()) {
                layer->MoveBy(g, h);
            } else if (layer->IsPixelOrPen()) {
                layer->MoveBy(g, h);
                m_view->UpdateMovedLayer(layer, layer == current);
            } else if (layer->IsFolder() && layer->HasMask()) {
                layer->MoveBy(g, h);
                m_view->UpdateLayerMask(layer);
            }
        }
        // The distance is now in the layers themselves; a delta left standing would be applied
        // again by the next commit.
        ClearMoveDeltas();
        if (!moved.empty()) {
            if (current->IsEditingPixels())
                m_view->UpdateLayer(current);
            if (current->IsEditingMask())
                m_view->UpdateLayerMask(current);
            // Pushed after the move, unlike in the single-layer path. The step takes layer indexes
            // and one distance, that of the current layer.
            m_undo->PushLayersMove(moved, dx, dy, "Move Layers");
        }
        return kRefreshMoved;
    }

    // dx and dy were read above, so clearing is possible already. It comes before the lock test so
    // that a hidden or locked layer drops its preview.
    ClearMoveDeltas();
    if (current->IsHiddenOrLocked())
        return 0;
    if (current->IsVector()) {
        CSelectableList<CMaterial>& objects = current->GetObjectList();
        CMaterial* object = objects.GetCurrent();
        if (!object)
            return kRefreshMoved;
        if (!current->HasMovableContent())
            return 0;
        // Without selected objects no step is pushed, yet the layer is still refreshed below.
        if (objects.CountSelected() > 0) {
            m_undo->PushMoveVector(current, index, dx, dy, "Move Vector");
            for (int k = 0; k < objects.GetCount(); ++k) {
                CMaterial* o = objects.GetAt(k);
                // Must match what the undo step covers: only selected objects that can be moved.
                if (!objects.IsSelected(k) || !o->IsMovable())
                    continue;
                o->MoveBy(dx, dy);
                o->DrawPreview();
            }
        }
        (void)rerender;  // objects render for the view once the renderer is linked
        RefreshMaterialLayer(current, object);
    } else if (current->IsPixelOrPen()) {
        if (current->HasMovableContent()) {
            m_undo->PushLayerMove(current, index, dx, dy, "Move Layer");
            current->MoveBy(dx, dy);
            if (current->IsEditingPixels())
                m_view->UpdateLayer(current);
            if (current->IsEditingMask())
                m_view->UpdateLayerMask(current);
        }
    } else if (current->IsText()) {
        m_undo->PushLayerMove(current, index, dx, dy, "Move Text");
        current->MoveBy(dx, dy);
        m_view->UpdateLayer(current);
    }
    return kRefreshMoved;
}

// Brings a vector layer up to date after an object changed, from the object outwards: its preview,
// the layer's raster image, the thumbnail, the parents and then the view. The material may be
// null, in which case the layer alone is redone.
void CToolController::RefreshMaterialLayer(CLayer* layer, CMaterial* material)
{
    CDocument* doc = GetDocument();
    if (!layer || !doc)
        return;
    m_view->RebuildMaterialOutlines(doc->GetLayerCount() == 0 ? -1 : doc->GetCurrentLayerIndex());
    if (material) {
        if (material->GetKind() == CMaterial::kKind3D)
            material->Render3D();
        material->UpdatePreview();
        material->DrawPreview();
    }
    // The raster image comes first so that the thumbnail is not taken from the old one.
    layer->RasterizeVector();
    layer->UpdateThumbnail();
    doc->TouchLayerAndParents(layer);
    m_view->InvalidateCaches();
    doc->SetModified();
}

void CToolController::RefreshMaterialLayerRect(CLayer* layer, CMaterial* material, int x, int y, int w, int h)
{
    CDocument* doc = GetDocument();
    if (!layer || !doc)
        return;
    m_view->RebuildMaterialOutlines(doc->GetLayerCount() == 0 ? -1 : doc->GetCurrentLayerIndex());
    if (material) {
        material->UpdatePreview();
        material->DrawPreview();
    }
    layer->RasterizeVector();
    layer->UpdateThumbnail();
    doc->TouchLayerAndParents(layer);
    // Only this rectangle is invalidated, so it has to cover both the old and the new place of
    // whatever changed. The object is not rendered in 3D on this path either.
    m_view->InvalidateRect(x, y, w, h);
    doc->SetModified();
}

// ---- Comic frames ----

bool CToolController::AddKomaMaterial(int x, int y, int width, int height, int lineWidth, bool useForeground)
{
    const uint32_t fore = m_paintContext ? m_paintContext->ForeColor() : 0xFF000000u;
    const bool foreDark = !m_paintContext || m_paintContext->IsForeDark();
    // The step follows the change.
    return RunLayerCommand(
        kLayerCmdNeedLayer | kLayerCmdPushAfter, [](TLayerCommand& cmd) { return cmd.layer->IsPixelLayer(); },
        [](CUndoManager& undo, TLayerCommand& cmd) {
            const koru::CImageTile32 empty;
            undo.PushAddMaterial(cmd.layer, cmd.index, empty, "Add Material (Koma)");
        },
        [&](TLayerCommand& cmd) {
            TComicFrameDesc desc;
            desc.x0 = x;
            desc.y0 = y;
            // The sum is made in double, so a large x plus width cannot overflow int.
            desc.x1 = double(x) + width;
            desc.y1 = double(y) + height;
            desc.fw = lineWidth;
            // The alpha byte is forced to full: 0x00123456 becomes 0xFF123456.
            desc.colour = (useForeground ? fore : 0xFF000000u) | 0xFF000000u;
            if (cmd.layer->GetKind() == kLayer8bpp) {
                const uint32_t luma = koru::GetLuma32(&fore);
                // The brightness is repeated in all three channels, so 0x80 gives the opaque grey
                // 0xFF808080.
                desc.colour = 0xFF000000u | (luma << 16) | (luma << 8) | luma;
            } else if (cmd.layer->Is1bpp()) {
                desc.colour = foreDark ? 0xFF000000u : 0xFFFFFFFFu;
            }
            // On failure the document is not marked modified.
            if (!cmd.layer->GetFrameList().AddFrame(desc, true, true))
                return false;
            cmd.modified = true;
            return true;
        });
}

void CToolController::DeleteMaterial()
{
    RunLayerCommand(
        kLayerCmdNeedLayer, [](TLayerCommand& cmd) { return cmd.layer->GetFrameList().HasFrames(); },
        [](CUndoManager& undo, TLayerCommand& cmd) { undo.PushDeleteMaterial(cmd.layer, cmd.index, "Delete Material"); },
        [](TLayerCommand& cmd) {
            CComicFrameList& frames = cmd.layer->GetFrameList();
            // The undo step was pushed while the frame was still in the list. Redraw follows the
            // removal so that the frame image no longer shows it.
            frames.RemoveAt(frames.GetCurrentIndex());
            frames.Redraw();
            cmd.modified = true;
            return true;
        });
}

void CToolController::ShiftFrame(int step, const std::string& caption)
{
    int from = -1;
    RunLayerCommand(
        kLayerCmdNeedLayer,
        [&](TLayerCommand& cmd) {
            const CComicFrameList& frames = cmd.layer->GetFrameList();
            from = frames.GetCurrentIndex();
            // The first test is needed on its own: with no current frame, from is -1 and a step of
            // 1 gives 0, which would pass the other two. With three frames, raising frame 2 gives
            // 3 and is declined.
            return from >= 0 && from + step >= 0 && from + step < frames.GetCount();
        },
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            undo.PushMaterialOrder(cmd.layer, cmd.index, from, from + step, caption);
        },
        [&](TLayerCommand& cmd) {
            CComicFrameList& frames = cmd.layer->GetFrameList();
            frames.Move(from + step, from);
            frames.Redraw();
            cmd.modified = true;
            return true;
        });
}

void CToolController::RaiseFrame(const std::string& caption)
{
    ShiftFrame(1, caption);
}

void CToolController::LowerFrame(const std::string& caption)
{
    ShiftFrame(-1, caption);
}

void CToolController::RasterizeMaterial(const std::string& caption)
{
    RunLayerCommand(
        kLayerCmdNeedLayer,
        // 16-bit layers have no blit from the frame image: they keep their frames.
        [](TLayerCommand& cmd) {
            const CLayer* layer = cmd.layer;
            return layer->IsPixelLayer() && !layer->Is16bpp() && layer->GetFrameList().HasFrames();
        },
        [&](CUndoManager& undo, TLayerCommand& cmd) { undo.PushLayer(cmd.layer, cmd.index, caption); },
        [](TLayerCommand& cmd) {
            CLayer* layer = cmd.layer;
            // The frame image lies on the canvas: its corner goes to minus the layer offset.
            const koru::CImageTile32& frames = layer->GetFrameList().GetImage();
            // With an offset of 30, the frame pixel at canvas x 100 lands at image x 70.
            const int x = -layer->GetOffsetX(), y = -layer->GetOffsetY();
            const int w = frames.Width(), h = frames.Height();
            // The frame image is 32-bit, so each layer depth needs its own blit and context. The
            // default case writes 1-bit tiles, so another pixel depth needs either a case here or
            // exclusion in the check above.
            switch (layer->GetKind()) {
            case kLayer64bpp: {
                TBlendContext64 ctx;
                ctx.Init(kOpNormal);
                koru::BltRectTile32ToTile64(&ctx, layer->GetTiles64(), x, y, frames, 0, 0, w, h, nullptr);
                break;
            }
            case kLayer32bpp: {
                TBlendContext32 ctx = InitBlendParams32(kOpNormal);
                koru::BltRectTile32ToTile32(&ctx, layer->GetTiles32(), x, y, frames, 0, 0, w, h, nullptr);
                break;
            }
            case kLayer8bpp: {
                TBlendContext8 ctx = InitBlendParams8(kOpNormal);
                koru::BltRectTile32ToTile8(&ctx, layer->GetTiles8(), x, y, frames, 0, 0, w, h, nullptr);
                break;
            }
            default: {
                TBlendContextBits ctx;
                ctx.Init(kOpNormalLocked);
                koru::BltRectTile32ToTile1(&ctx, layer->GetTiles1(), x, y, frames, 0, 0, w, h, nullptr);
                break;
            }
            }
            // frames refers to an image held by this list, so clearing has to wait until the blit
            // is done.
            layer->GetFrameList().Clear();
            cmd.updateLayers.push_back(layer);
            cmd.modified = true;
            return true;
        });
}

void CToolController::NudgeFloating(int dx, int dy)
{
    CTransformTool* tool = m_transformTool;
    if (!tool)
        return;
    // The first nudge lifts the selected contents into a transform and later ones reuse it. If the
    // lift fails, nothing moves.
    if (!tool->IsActive() && !tool->BeginMove(GetDocument(), true))
        return;
    // Added to the tool's present offset, so nudges accumulate.
    tool->SetOffsetX(tool->GetOffsetX() + dx);
    tool->SetOffsetY(tool->GetOffsetY() + dy);
    // The preview's tiles are cached: they are composed afresh at the new place.
    if (m_view) {
        m_view->InvalidateCaches();
        m_view->UpdateAll();
    }
}
