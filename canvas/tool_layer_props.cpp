// Layer property commands of the tool controller: opacity, the flag toggles, the layer colour, the mask's
// enabled flag, link and edit target, and the record of a visibility change.

#include "canvas/tool_controller.h"

#include "brush/base/paint_context.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "document/undo/undo_manager.h"

namespace {

// The one-layer step: the layer's whole property block and edge-effect settings.
void PushProps(CUndoManager& undo, const CLayer& layer, int index, const std::string& caption)
{
    const CLayerEdgeEffect& edge = layer.GetEdgeEffect();
    undo.PushLayerProps(index, layer.GetProps(), {edge.GetKind(), edge.GetWidth(), edge.GetStrength()}, caption);
}

}  // namespace

// Records one undo step, then calls set on the current layer or on the selected ones.
// RunLayerCommand runs its callbacks before it returns, so the lambdas can share indices and set
// by reference.
bool CToolController::SetLayerProperty(const char* single, const char* several, bool clipping,
                                       const std::function<void(CLayer&)>& set)
{
    std::vector<int> indices;
    return RunLayerCommand(
        (clipping ? unsigned(kLayerCmdWaitCursor) : 0u) | kLayerCmdNeedLayer, nullptr,
        [&](CUndoManager& undo, TLayerCommand& cmd) {
            // With a single layer indices stays empty, so the loop in the change below does
            // nothing and set runs just once.
            if (cmd.IsSingle()) {
                PushProps(undo, *cmd.layer, cmd.index, single);
                return;
            }
            indices = cmd.document->GetLayers().GetSelectedIndices();
            undo.PushLayersProps(cmd.document, indices, several);
        },
        [&](TLayerCommand& cmd) {
            if (cmd.IsSingle())
                set(*cmd.layer);
            // Clipping changes only in the open part of the list; the step lists every selected layer.
            for (int i : indices) {
                // With layers 2 and 5 selected and 5 inside a closed folder, a clipping change
                // reaches only 2, although the step holds both. Other properties skip this test.
                if (!clipping || cmd.document->AreEnclosingFoldersOpen(i))
                    set(*cmd.document->GetLayer(i));
            }
            cmd.invalidateCaches = clipping;
            cmd.modified = clipping;
            return true;
        });
}

void CToolController::SetOpacity(int opacity)
{
    SetLayerProperty("Opacity", "Opacity2", false, [opacity](CLayer& layer) { layer.SetOpacity(opacity); });
}

void CToolController::SetClipping()
{
    // The new value is worked out from the current layer before RunLayerCommand makes its own
    // checks, so a missing document or layer has to be caught here.
    const CLayer* current = GetDocument() ? GetDocument()->GetCurrentLayer() : nullptr;
    if (!current)
        return;
    // One value is taken from the current layer and given to all targets, not flipped layer by
    // layer: if the current layer is off and another selected one is on, both end up on.
    const bool on = !current->IsClipping();
    SetLayerProperty("Clipping", "Clipping2", true, [on](CLayer& layer) { layer.SetClipping(on); });
}

void CToolController::SetDraft()
{
    const CLayer* current = GetDocument() ? GetDocument()->GetCurrentLayer() : nullptr;
    if (!current)
        return;
    // A mixed selection becomes uniform here too, following the opposite of the current layer's
    // flag.
    const bool on = !current->IsDraft();
    SetLayerProperty("Draft", "Draft2", false, [on](CLayer& layer) { layer.SetDraft(on); });
}

void CToolController::SetLocked()
{
    const CLayer* current = GetDocument() ? GetDocument()->GetCurrentLayer() : nullptr;
    if (!current)
        return;
    const bool on = !current->IsLocked();
    SetLayerProperty("Locked", "Locked2", false, [on](CLayer& layer) { layer.SetLocked(on); });
}

void CToolController::SetProtectAlpha()
{
    const CLayer* current = GetDocument() ? GetDocument()->GetCurrentLayer() : nullptr;
    if (!current)
        return;
    const bool on = !current->IsProtectAlpha();
    SetLayerProperty("ProtectAlpha", "ProtectAlpha2", false, [on](CLayer& layer) { layer.SetProtectAlpha(on); });
}

void CToolController::ToggleMasking(int type)
{
    RunLayerCommand(
        kLayerCmdNeedLayer, [](TLayerCommand& cmd) { return cmd.layer->IsLayer8Bit(); },
        [](CUndoManager& undo, TLayerCommand& cmd) { PushProps(undo, *cmd.layer, cmd.index, std::string()); },
        [type](TLayerCommand& cmd) {
            CLayer& layer = *cmd.layer;
            const int other = type == 0 ? 1 : 0;
            // Choosing the type already in use switches masking off, and choosing the other type
            // keeps it on. For type 0: off becomes on with 0, on with 1 stays on and changes to 0,
            // on with 0 goes off.
            if (!layer.IsMasking() || layer.GetMaskingType() != other)
                layer.SetMasking(!layer.IsMasking());
            layer.SetMaskingType(type);
            return true;
        });
}

void CToolController::SetLayerColorToForeground()
{
    std::vector<int> targets;
    RunLayerCommand(
        kLayerCmdNeedLayer,
        [&](TLayerCommand& cmd) {
            // The targets are collected in the check, so the step and the change work on the same
            // list, and an empty list ends the command before a step is pushed.
            targets = cmd.document->GetTargetPixelLayers();
            return !targets.empty();
        },
        [&](CUndoManager& undo, TLayerCommand& cmd) { undo.PushLayersProps(cmd.document, targets, "LayerColor"); },
        [&](TLayerCommand& cmd) {
            // The controller's own paint context wins over the document's; the fixed colour serves
            // only when neither exists.
            const CPaintContext* paint = m_paintContext ? m_paintContext : cmd.document->GetPaintContext();
            const uint32_t colour = paint ? paint->ForeColor() : 0xFF000000u;
            for (int i : targets) {
                CLayer* layer = cmd.document->GetLayer(i);
                // The step covers all target layers, but only mono layers take the colour.
                if (layer->IsMonoLayer())
                    layer->SetColor(colour);
            }
            return true;
        });
}

void CToolController::EnableLayerMask()
{
    RunLayerCommand(
        kLayerCmdNoLiquify | kLayerCmdNeedLayer, [](TLayerCommand& cmd) { return cmd.layer->HasMask(); },
        [](CUndoManager& undo, TLayerCommand& cmd) { undo.PushLayerMaskEnable(cmd.layer, cmd.index, "Enable LM"); },
        [](TLayerCommand& cmd) {
            CLayerMask* mask = cmd.layer->GetMask();
            const bool wasEnabled = mask->IsEnabled();
            mask->SetEnabled(!wasEnabled);
            // Switching the mask off also returns editing to the pixels (target 0), so strokes do
            // not go to a disabled mask. Switching it on leaves the edit target as it was.
            if (wasEnabled)
                cmd.layer->SetMaskEditTarget(0);
            cmd.updateLayers.push_back(cmd.layer);
            return true;
        });
}

void CToolController::ToggleMaskLink(int layerIndex, const std::string& caption)
{
    // The layer comes from the given index and need not be the current one, so kLayerCmdNeedLayer
    // is not used and the check tests this pointer instead.
    CLayer* layer = GetDocument() ? GetDocument()->GetLayer(layerIndex) : nullptr;
    RunLayerCommand(
        kLayerCmdNoLiquify, [layer](TLayerCommand&) { return layer && layer->HasMask(); },
        [&](CUndoManager& undo, TLayerCommand&) { PushProps(undo, *layer, layerIndex, caption); },
        [layer](TLayerCommand&) {
            layer->Props().maskLink = layer->GetProps().maskLink ? 0 : 1;
            return true;
        });
}

void CToolController::SetMaskEditTarget(int layerIndex, int target, const std::string& caption)
{
    CLayer* layer = GetDocument() ? GetDocument()->GetLayer(layerIndex) : nullptr;
    RunLayerCommand(
        kLayerCmdNoLiquify,
        [layer, target](TLayerCommand&) {
            // Only a real switch passes: 1 while the pixels are edited, 0 while the mask is
            // edited. Asking for the present target, or for another value such as 2, leaves no
            // undo step.
            return layer && ((target == 1 && layer->IsEditingPixels()) || (target == 0 && layer->IsEditingMask()));
        },
        [&](CUndoManager& undo, TLayerCommand&) { PushProps(undo, *layer, layerIndex, caption); },
        [layer, target](TLayerCommand&) {
            layer->SetMaskEditTarget(target);
            return true;
        });
}

void RecordLayerVisibility(CDocument* document, CUndoManager* undo)
{
    // Only the record is made here, outside RunLayerCommand: no busy test, liquify commit or view
    // refresh goes with it, and the caller handles the visibility itself.
    if (document && undo)
        undo->PushLayerVisible(document, "Layer Visible");
}
