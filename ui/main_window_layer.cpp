// The Layer menu's commands: each passes its gate, runs the tool controller's operation on the current
// canvas and refreshes the panels.

#include <QDialog>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/layer/dialog_layer.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/widget_central.h"
#include "ui/panels/widget_layer.h"

#include <QCheckBox>

namespace {

// The merge-all dialog's last accepted choices, for the program's run.
CToolController::TMergeAllOptions& MergeAllMemory()
{
    // The function-local static is built on the first call with the struct's own defaults. It is
    // returned by reference, so onLayerMergeAll can write the accepted choices back through it.
    static CToolController::TMergeAllOptions memory;
    return memory;
}

// Holds plain pointers and owns nothing. A default-built value tests false, and the gates below
// return it for "do nothing". One missing pointer is enough to make the whole set false, so a
// caller that passed the test may use all three without further checks.
struct TCanvasParts {
    WidgetCanvas* canvas = nullptr;
    CToolController* tools = nullptr;
    CDocument* doc = nullptr;
    explicit operator bool() const { return canvas && tools && doc; }
};

// Looks everything up again on each call and caches nothing, which is why the gates and the dialog
// commands call it a second time after a step that can change the current canvas.
TCanvasParts LayerParts(const MainWindow& window)
{
    TCanvasParts parts;
    parts.canvas = window.currentCanvas();
    CCanvasController* controller = parts.canvas ? parts.canvas->GetController() : nullptr;
    parts.tools = window.currentTools();
    parts.doc = controller ? controller->GetDocument() : nullptr;
    return parts;
}

// A current canvas, its input thread idle, the transform ended, not forbidden, floating content committed.
TCanvasParts LayerFullGate(MainWindow& window)
{
    TCanvasParts parts = LayerParts(window);
    // A busy input thread turns the command away before anything is ended or committed, so a
    // refused command leaves the transform and the floating content as they were.
    if (!parts || parts.canvas->GetInputThread().IsBusy())
        return {};
    // The transform has to end before the forbidden test, and the commit waits until that test has
    // passed. A forbidden menu therefore ends the transform but keeps the floating content.
    endCanvasTransform();
    if (window.isMenuForbidden())
        return {};
    window.endFloating(true);
    // Reads the parts afresh instead of returning those taken at entry, because ending the
    // transform and committing have run since. The caller's own test then covers a canvas that is
    // gone by now.
    return LayerParts(window);
}

// The transform ended, not forbidden, floating content committed, then a current canvas.
TCanvasParts LayerShortGate(MainWindow& window)
{
    // commandGate does the ending, testing and committing; its false answer becomes an empty set,
    // so callers need one test for both a refusal and a missing canvas.
    return window.commandGate() ? LayerParts(window) : TCanvasParts{};
}

// A current canvas and floating content committed; no forbidden test.
TCanvasParts LayerFloatOnly(MainWindow& window)
{
    // Tested before the commit so that nothing is committed when a part is missing, then read
    // again afterwards for the caller.
    if (!LayerParts(window))
        return {};
    window.endFloating(true);
    return LayerParts(window);
}

// The add and mask families' room test and gate.
TCanvasParts LayerAddGate(MainWindow& window)
{
    // The room test comes ahead of the full gate, so a document that can take no more layers keeps
    // its running transform and floating content.
    TCanvasParts parts = LayerParts(window);
    if (!parts || !parts.doc->CanAddLayer())
        return {};
    return LayerFullGate(window);
}

}  // namespace

// ---- Add ----

void MainWindow::addLayerOfKind(int code)
{
    // The code goes to AddLayer unchanged and must be one of the controller's kAdd values. The
    // canvas update and the panel refresh follow whatever AddLayer did, since no result is read
    // here.
    TCanvasParts p = LayerAddGate(*this);
    if (!p)
        return;
    p.tools->AddLayer(code);
    p.canvas->onUpdate();
    refreshAfterLayerChange();
}

void MainWindow::onLayerAdd1() { addLayerOfKind(CToolController::kAdd1bpp); }
void MainWindow::onLayerAdd8() { addLayerOfKind(CToolController::kAdd8bpp); }
void MainWindow::onLayerAdd32() { addLayerOfKind(CToolController::kAdd32bpp); }
void MainWindow::onLayerAdd64() { addLayerOfKind(CToolController::kAdd64bpp); }
void MainWindow::onLayerAddARGB() { addLayerOfKind(CToolController::kAddColor); }
void MainWindow::onLayerAddDensity() { addLayerOfKind(CToolController::kAddDensity); }
void MainWindow::onLayerAddPen() { addLayerOfKind(CToolController::kAddPen); }
void MainWindow::onLayerAddAdjust() { addLayerOfKind(CToolController::kAddAdjust); }
void MainWindow::onLayerAdd3D() { addLayerOfKind(CToolController::kAdd3D); }

void MainWindow::onLayerAddFolder()
{
    // A stored folder type of 0 picks kAddFolder; any other value picks kAddFolderNormal.
    const bool normal = CAppCore::Get()->GetViewOptions().layerFolderType != 0;
    addLayerOfKind(normal ? CToolController::kAddFolderNormal : CToolController::kAddFolder);
}

void MainWindow::onLayerAddMask()
{
    addLayerOfKind(CToolController::kAddMask);
    // Runs even when the gate turned the add away, because addLayerOfKind reports nothing back.
    mangaUpdate(0xA20);
}

void MainWindow::onLayerAddStencil()
{
    addLayerOfKind(CToolController::kAddStencil);
    mangaUpdate(0xA20);
}

// ---- Layer masks ----

void MainWindow::layerMaskCommand(int command)
{
    TCanvasParts p = LayerAddGate(*this);
    if (!p)
        return;
    // The four wrappers below pass 0 to 3 in the order add, remove, apply, enable. Another number
    // changes no mask but still reaches the update and refresh.
    switch (command) {
    case 0: p.tools->AddLayerMask(); break;
    case 1: p.tools->RemoveMask(); break;
    case 2: p.tools->ApplyMask(); break;
    case 3: p.tools->EnableLayerMask(); break;
    default: break;
    }
    p.canvas->onUpdate();
    refreshAfterLayerChange();
}

void MainWindow::onLayerAddLM() { layerMaskCommand(0); }
void MainWindow::onLayerRemoveLM() { layerMaskCommand(1); }
void MainWindow::onLayerApplyLM() { layerMaskCommand(2); }
void MainWindow::onLayerEnableLM() { layerMaskCommand(3); }

// ---- Structure ----

void MainWindow::onLayerDuplicate()
{
    if (TCanvasParts p = LayerFullGate(*this)) {
        p.tools->DuplicateLayer();
        refreshAfterLayerChange();
    }
}

void MainWindow::onLayerRemove()
{
    if (TCanvasParts p = LayerFullGate(*this)) {
        // Asked after the gate, so the answer reflects the document with its floating content
        // already committed. The refresh runs even when the deletion is refused.
        if (p.doc->CanDeleteLayers())
            p.tools->RemoveLayer();
        refreshAfterLayerChange();
    }
}

void MainWindow::onLayerMerge()
{
    if (TCanvasParts p = LayerFullGate(*this)) {
        p.tools->MergeDown();
        refreshAfterLayerChange();
    }
}

void MainWindow::onLayerMergeFolder()
{
    if (TCanvasParts p = LayerFullGate(*this)) {
        p.tools->MergeFolder();
        refreshAfterLayerChange();
    }
}

void MainWindow::onLayerCombineInFolder()
{
    if (TCanvasParts p = LayerFullGate(*this)) {
        p.tools->CombineInFolder();
        refreshAfterLayerChange();
    }
}

void MainWindow::onLayerMergeAll()
{
    // The gate's parts are not kept: exec runs an event loop, so the current canvas is looked up
    // again once the dialog has closed.
    if (!LayerFullGate(*this))
        return;
    CToolController::TMergeAllOptions& memory = MergeAllMemory();
    auto* dialog = new DialogLayerMerge(memory.preserveInvisible, memory.preserveText, memory.mergeBackground);
    const int result = dialog->exec();
    TCanvasParts p = LayerParts(*this);
    if (result == QDialog::Accepted && p) {
        BeginWaitCursor();
        CToolController::TMergeAllOptions options;
        // The boxes belong to the dialog and must be read before the delete at the end. The
        // remembered choices change only on this accepted path, so a cancelled dialog opens next
        // time with the earlier ones.
        options.preserveInvisible = dialog->invisibleBox()->isChecked();
        options.preserveText = dialog->textBox()->isChecked();
        options.mergeBackground = dialog->backgroundBox()->isChecked();
        p.tools->MergeAll(options);
        memory = options;
        mangaUpdate(0xA20);
        EndWaitCursor();
    }
    delete dialog;
}

// ---- Content ----

void MainWindow::onLayerFill()
{
    TCanvasParts p = LayerShortGate(*this);
    if (!p)
        return;
    BeginWaitCursor();
    // The colour is read from the shared paint context at the moment of the call, and the colour
    // history is recorded after the fill.
    p.tools->FillSelected(CAppCore::Get()->GetPaintContext().ForeColor());
    mangaUpdate(0x111);
    recordColorHistory();
    EndWaitCursor();
}

void MainWindow::onLayerClear()
{
    if (TCanvasParts p = LayerShortGate(*this)) {
        BeginWaitCursor();
        p.tools->ClearLayer();
        mangaUpdate(0x111);
        EndWaitCursor();
    }
}

void MainWindow::onLayerClearThrough()
{
    if (TCanvasParts p = LayerShortGate(*this)) {
        BeginWaitCursor();
        p.tools->ClearLayerThrough();
        mangaUpdate(0x111);
        EndWaitCursor();
    }
}

void MainWindow::onLayerRotateV()
{
    if (TCanvasParts p = LayerShortGate(*this)) {
        BeginWaitCursor();
        // The flip returns the update code itself, unlike the clear commands, which pass a fixed
        // one. The mirror command below works the same way.
        mangaUpdate(p.tools->FlipLayerVertical());
        EndWaitCursor();
    }
}

void MainWindow::onLayerRotateH()
{
    if (TCanvasParts p = LayerShortGate(*this)) {
        BeginWaitCursor();
        mangaUpdate(p.tools->MirrorLayer());
        EndWaitCursor();
    }
}

void MainWindow::onLayerRotateDegree()
{
    // Commits and ends the transform before the forbidden test, so both happen even if the command
    // then stops. The gates above test first and commit later.
    endFloating(true);
    endCanvasTransform();
    if (isMenuForbidden() || !LayerParts(*this))
        return;
    auto* dialog = new DialogLayerRotate;
    const int result = dialog->exec();
    // The angle is copied out before the dialog is deleted, because the tests and the rotation
    // below still need it.
    const double angle = dialog->angle();
    delete dialog;
    TCanvasParts p = LayerParts(*this);
    // An angle of exactly 0.0 counts as nothing to do, and the canvas is checked again because it
    // may have changed while the dialog was open.
    if (result != QDialog::Accepted || angle == 0.0 || !p)
        return;
    // Must be paired with endProcessing; there is no return between the two. A dial angle of 30
    // reaches RotateLayer as -30.
    beginProcessing();
    // The dial turns clockwise on the screen; the operation's angle goes the other way.
    mangaUpdate(p.tools->RotateLayer(-angle, true, progressCallback));
    endProcessing();
}

// ---- Conversions and alignment (float only) ----

void MainWindow::onLayerConvert64()
{
    if (TCanvasParts p = LayerFloatOnly(*this)) {
        p.tools->ConvertLayer64();
        refreshAfterLayerChange();
    }
}

void MainWindow::onLayerConvert32()
{
    if (TCanvasParts p = LayerFloatOnly(*this)) {
        p.tools->ConvertLayer32();
        refreshAfterLayerChange();
    }
}

void MainWindow::onLayerConvert8()
{
    if (TCanvasParts p = LayerFloatOnly(*this)) {
        p.tools->ConvertLayer8(false);
        refreshAfterLayerChange();
    }
}

void MainWindow::onLayerConvert1()
{
    if (TCanvasParts p = LayerFloatOnly(*this)) {
        p.tools->ConvertLayer1();
        refreshAfterLayerChange();
    }
}

namespace {

// Commits floating content before the toggle when the current layer is 8-bit.
void ToggleLayerMasking(MainWindow& window, int type)
{
    TCanvasParts p = LayerParts(window);
    CLayer* layer = p ? p.doc->GetCurrentLayer() : nullptr;
    // A missing layer or one that is not 8-bit leaves before the commit, so floating content stays
    // floating.
    if (!layer || !layer->IsLayer8Bit())
        return;
    window.endFloating(true);
    // The tool controller is fetched again after the commit, and the layer pointer from before it
    // is not used any more.
    if (CToolController* tools = window.currentTools()) {
        tools->ToggleMasking(type);
        window.refreshAfterLayerChange();
    }
}

}  // namespace

// 0 stands for mask and 1 for stencil, the same numbers onLayerMenu compares with GetMaskingType
// to set the check marks.
void MainWindow::onLayerConvertMask() { ToggleLayerMasking(*this, 0); }
void MainWindow::onLayerConvertStencil() { ToggleLayerMasking(*this, 1); }

// Shared body of the nine commands below, which pass 0 to 8. The number is handed to AlignLayer
// without a range check.
void MainWindow::onLayerAlign(int position)
{
    if (TCanvasParts p = LayerFloatOnly(*this)) {
        p.tools->AlignLayer(position);
        mangaUpdate(0xA20);
    }
}

void MainWindow::onLayerAlign0() { onLayerAlign(0); }
void MainWindow::onLayerAlign1() { onLayerAlign(1); }
void MainWindow::onLayerAlign2() { onLayerAlign(2); }
void MainWindow::onLayerAlign3() { onLayerAlign(3); }
void MainWindow::onLayerAlign4() { onLayerAlign(4); }
void MainWindow::onLayerAlign5() { onLayerAlign(5); }
void MainWindow::onLayerAlign6() { onLayerAlign(6); }
void MainWindow::onLayerAlign7() { onLayerAlign(7); }
void MainWindow::onLayerAlign8() { onLayerAlign(8); }

// ---- Materials ----

void MainWindow::onLayerMaterialRasterize()
{
    if (TCanvasParts p = LayerFloatOnly(*this)) {
        p.tools->RasterizeMaterial("Merge Material");
        mangaUpdate(0xA20);
    }
}

void MainWindow::onLayerMaterialProperty()
{
    endCanvasTransform();
    if (isMenuForbidden())
        return;
    endFloating(true);
    editFrameProperties();
}

void MainWindow::onLayerMaterialDivide()
{
    endFloating(true);
    endCanvasTransform();
    if (isMenuForbidden() || !LayerParts(*this))
        return;
    auto* dialog = new DialogMaterialDivide;
    const int result = CanvasPrompts().exec(dialog);
    int horizontal = 0;
    int vertical = 0;
    // Fills both counts through references, so it has to run before the dialog is deleted.
    dialog->divisions(horizontal, vertical);
    delete dialog;
    TCanvasParts p = LayerParts(*this);
    // One by one gives a sum of 2 and divides nothing, so it stops here. Two by one gives 3 and
    // goes on.
    if (result != QDialog::Accepted || horizontal + vertical <= 2 || !p)
        return;
    p.tools->DivideComicPanel(0, 0, horizontal, vertical, 1, 1, 0);
    mangaUpdate(0xA20);
}

// ---- Flags, through the layer panel's bodies ----

namespace {

// A current canvas and floating content committed, then the panel's body and its controls updated.
void LayerFlag(MainWindow& window, void (WidgetLayerPanel::*body)())
{
    WidgetLayer* layer = window.layerPanel();
    // The float gate is evaluated first, so floating content is committed even when there is no
    // layer panel to carry out the change.
    if (!LayerFloatOnly(window) || !layer)
        return;
    (layer->layerPanel()->*body)();
    layer->layerPanel()->updateControls();
}

}  // namespace

void MainWindow::onLayerClipping() { LayerFlag(*this, &WidgetLayerPanel::onClip); }
void MainWindow::onLayerLock() { LayerFlag(*this, &WidgetLayerPanel::onLock); }
void MainWindow::onLayerProtectAlpha() { LayerFlag(*this, &WidgetLayerPanel::onProtect); }
void MainWindow::onLayerDraft() { LayerFlag(*this, &WidgetLayerPanel::toggleDraft); }

void MainWindow::onLayerVisible()
{
    // Does not go through LayerFlag: switching visibility leaves floating content uncommitted. The
    // new state is the opposite of the current layer's, set through the panel so that its controls
    // can follow.
    TCanvasParts p = LayerParts(*this);
    const CLayer* current = p ? p.doc->GetCurrentLayer() : nullptr;
    WidgetLayer* layer = layerPanel();
    if (!current || !layer)
        return;
    layer->layerPanel()->setCurrentLayerVisible(!current->IsVisible());
    layer->layerPanel()->updateControls();
}
