// The enabled, checked and visible states of every menu's actions, recomputed when the menu opens and
// before every key event. Each routine applies its reset first, then the rules that need a canvas.

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QStatusBar>

#include "brush/base/brush_info.h"
#include "brush/editor/dialog_bs.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/parallel_for.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "fileio/base/color_manager.h"
#include "i18n/tool_texts.h"
#include "objects/base/comic_frame_list.h"
#include "tools/base/snap.h"
#include "tools/transform_tool.h"
#include "ui/gradient_editor.h"
#include "ui/main_window.h"
#include "ui/ui_main_window.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_palette.h"

namespace {

// The parts of the current canvas the rules read; every pointer may be null.
struct TMenuCanvas {
    // Null when no canvas is current; the pointers below then stay null as well. None of them is
    // owned.
    WidgetCanvas* canvas = nullptr;
    CCanvasController* controller = nullptr;
    CToolController* tools = nullptr;
    CDocument* doc = nullptr;
    // Comes from the document's holder and not from the document, so it can be null even when
    // Ready is true.
    CUndoManager* undo = nullptr;
    CCanvasView* view = nullptr;
    CLayer* layer = nullptr;

    // Follows the chain from the canvas and stops at the first missing link, leaving the rest
    // null. The menu routines build a new one on each call, so no pointer is kept from one menu
    // opening to the next.
    explicit TMenuCanvas(WidgetCanvas* c) : canvas(c)
    {
        controller = canvas ? canvas->GetController() : nullptr;
        if (!controller)
            return;
        tools = controller->GetToolController();
        doc = controller->GetDocument();
        view = controller->GetView();
        if (TDocumentHolder* holder = controller->GetHolder())
            undo = holder->undo;
        layer = doc ? doc->GetCurrentLayer() : nullptr;
    }
    // Every rule with a canvas needs its document.
    bool Ready() const { return doc && tools; }
    // This and the two helpers below answer false or 0 without a document or controller, so they
    // can be called before Ready has been tested.
    bool SelectionNotEmpty() const { return doc && doc->HasSelectionContent(); }
    int SelectedCount() const { return doc ? doc->GetLayers().CountSelected() : 0; }
    bool TransformActive() const { return tools && tools->IsTransformActive(); }
};

// The actions are used without a null test, so every one listed by a caller must exist.
void EnableAll(std::initializer_list<QAction*> actions, bool on)
{
    for (QAction* action : actions)
        action->setEnabled(on);
}

void ShowAll(std::initializer_list<QAction*> actions, bool on)
{
    for (QAction* action : actions)
        action->setVisible(on);
}

// In Qt, setChecked emits toggled on a change but not triggered, so refreshing a mark here does
// not run a handler connected to triggered.
void SetEnabledChecked(QAction* action, bool enabled, bool checked)
{
    action->setEnabled(enabled);
    action->setChecked(checked);
}

// The recent-file or recent-folder actions: the first n visible with the list's entries.
void ShowRecent(QAction* const (&actions)[8], QMenu* menu, const std::vector<QString>& list)
{
    // With three entries, actions 0 to 2 get text and show, while 3 to 7 are hidden and keep their
    // old text. Entries after the eighth have no action. The array parameter accepts exactly eight
    // actions, which keeps this loop within bounds.
    for (int i = 0; i < 8; ++i) {
        const bool shown = int(list.size()) > i;
        actions[i]->setVisible(shown);
        if (shown)
            actions[i]->setText(list[size_t(i)]);
    }
    // An empty list would open as a menu with no visible entry, so the submenu itself is disabled.
    menu->setEnabled(!list.empty());
}

}  // namespace

// The Brush menu's previous and next rules for list index i of n entries.
void BrushListStepStates(int index, int count, bool& previous, bool& next)
{
    // Fewer than two entries switch both off. For 5 entries, index 0 gives next only, 4 gives
    // previous only and 2 gives both.
    previous = index != 0 && count >= 2;
    // The unsigned comparison turns index -1 into a huge number, so no selection gives no next.
    // With a count of 0 the right side wraps to a huge number too, and the count test is what
    // keeps next false.
    next = unsigned(index) < unsigned(count - 1) && count >= 2;
}

void MainWindow::updateMenuStates()
{
    // A disabled action ignores its shortcut in Qt, so the states must be current when a key
    // arrives and not just when a menu opens. No routine passes a value to the next one.
    onFileMenu();
    onEditMenu();
    onLayerMenu();
    onFilterMenu();
    onSelectMenu();
    onSnapMenu();
    onColorMenu();
    onBrushMenu();
    onToolMenu();
    onViewMenu();
    onAnimeMenu();
    onWindowMenu();
    onHelpMenu();
}

// Closing a menu resets nothing; the states stand until the next recomputation.
void MainWindow::onMenuHide() {}

void MainWindow::onFileMenu()
{
    Ui_MainWindow& ui = *m_ui;
    CAppCore* core = CAppCore::Get();
    const TMenuCanvas c(currentCanvas());
    const bool canvas = c.Ready();
    // Commands that need a free document slot test this value; Rasterize asks for a canvas as
    // well.
    const bool freeSlot = core->HasFreeDocumentSlot();
    ui.action_FileNew->setEnabled(freeSlot);
    ui.action_FileNewClip->setEnabled(freeSlot && core->CanPaste());
    EnableAll({ui.action_FileOpenAsLayer, ui.action_FileSave, ui.action_FileSaveAs, ui.action_FileSaveAsDate,
                ui.action_FileExport, ui.action_FileExportCMYK, ui.action_FileExportICO, ui.action_FileExportBase64,
                ui.action_FilePrint, ui.action_FileClose, ui.menu_FileLapse->menuAction()},
               canvas);
    ui.menu_FileLapse->setEnabled(canvas);
    ui.action_FileAutoBackup->setEnabled(true);
    ui.action_FileRasterize->setEnabled(canvas && freeSlot);
    // The serial and animation exports need at least two layers: a document with one layer leaves
    // them off.
    const bool layers = canvas && c.doc->GetLayerCount() > 1;
    EnableAll({ui.action_FileSerial, ui.action_FileExportAGIF, ui.action_FileExportAPNG, ui.action_FileExportMP4},
               layers);
    // With a canvas exactly one of begin and end is enabled. Without one neither is touched, and
    // the submenu holding them has already been disabled above.
    if (canvas) {
        const bool recording = c.canvas->timeLapse().IsRecording();
        ui.action_FileLapseBegin->setEnabled(!recording);
        ui.action_FileLapseEnd->setEnabled(recording);
    }
    // The action takes part in the layer rule above but is hidden on each pass, whatever that rule
    // gave.
    ui.action_FileExportMP4->setVisible(false);
    ui.action_FileStylusAPI->setVisible(true);
    const CAppContext& context = AppContext();
    // Array position is list position: action_File0 shows the first recent file. The folder array
    // follows the same order.
    QAction* const files[8] = {ui.action_File0, ui.action_File1, ui.action_File2, ui.action_File3,
                               ui.action_File4, ui.action_File5, ui.action_File6, ui.action_File7};
    QAction* const folders[8] = {ui.action_FileFolder0, ui.action_FileFolder1, ui.action_FileFolder2,
                                 ui.action_FileFolder3, ui.action_FileFolder4, ui.action_FileFolder5,
                                 ui.action_FileFolder6, ui.action_FileFolder7};
    ShowRecent(files, ui.menu_FileRecent, context.recentFiles());
    ShowRecent(folders, ui.menu_FileRecentFolder, context.recentFolders());
}

void MainWindow::onEditMenu()
{
    Ui_MainWindow& ui = *m_ui;
    // Everything goes off first, so the early return without a canvas leaves the whole group
    // disabled.
    EnableAll({ui.action_EditUndo, ui.action_EditRedo, ui.action_EditCut, ui.action_EditCopy,
                ui.action_EditCopyMerged, ui.action_EditPaste, ui.action_EditTrimming, ui.action_EditResolution,
                ui.action_EditResize, ui.action_EditRotateLeft, ui.action_EditRotateRight, ui.action_EditMirror},
               false);
    const TMenuCanvas c(currentCanvas());
    if (!c.Ready())
        return;
    // The undo manager is tested separately because Ready does not cover it.
    ui.action_EditUndo->setEnabled(c.undo && c.undo->CanUndo());
    ui.action_EditRedo->setEnabled(c.undo && c.undo->CanRedo());
    // Cut and trimming need selected content; both copy commands are available with any canvas.
    const bool selection = c.SelectionNotEmpty();
    EnableAll({ui.action_EditCut, ui.action_EditTrimming}, selection);
    EnableAll({ui.action_EditCopy, ui.action_EditCopyMerged}, true);
    // Depends on the same CanPaste test as the new-from-clipboard command in onFileMenu, but here
    // a canvas is needed and a free slot is not.
    ui.action_EditPaste->setEnabled(CAppCore::Get()->CanPaste());
    EnableAll({ui.action_EditResolution, ui.action_EditResize, ui.action_EditRotateLeft,
                ui.action_EditRotateRight, ui.action_EditMirror},
               true);
}

void MainWindow::onLayerMenu()
{
    Ui_MainWindow& ui = *m_ui;
    // The reset goes through the table of menu items instead of a written list. An action that no
    // rule below enables stays off, for example the material commands when the current layer is
    // not a pixel layer.
    for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows()) {
        // Rows without an action are skipped, since there is nothing to disable.
        if (!row.action)
            continue;
        // The row stores a pointer to a member, which is resolved here against this window's
        // menus. The test below accepts the Layer menu and menus whose direct parent it is; a menu
        // nested deeper would not be reset.
        QMenu* menu = ui.*row.menu;
        if (menu == ui.menu_Layer || menu->parent() == ui.menu_Layer)
            (ui.*row.action)->setEnabled(false);
    }
    // Hidden before the canvas test and not shown again below. The rules still work out an enabled
    // state for these actions, but they do not appear in the menu.
    ShowAll({ui.action_LayerAdd64, ui.action_LayerAddPen, ui.action_LayerAddAdjust, ui.action_LayerConvert64,
                ui.action_LayerAddLM, ui.action_LayerRemoveLM, ui.action_LayerApplyLM, ui.action_LayerEnableLM},
               false);
    const TMenuCanvas c(currentCanvas());
    if (!c.Ready())
        return;
    CDocument& doc = *c.doc;
    CToolController& tools = *c.tools;
    const CLayer* layer = c.layer;

    // The limit is strict: at kMaxLayers the whole group is off. The add commands check for room
    // again with CanAddLayer when they run, so this state is not their only guard.
    const bool room = doc.GetLayerCount() < CDocument::kMaxLayers;
    EnableAll({ui.action_LayerAdd1, ui.action_LayerAdd8, ui.action_LayerAdd32, ui.action_LayerAdd64,
                ui.action_LayerAddPen, ui.action_LayerAddAdjust, ui.action_LayerAddFolder, ui.action_LayerAddMask,
                ui.action_LayerAddStencil, ui.action_LayerCombineInFolder},
               room);
    ui.action_LayerDuplicate->setEnabled(doc.CanDuplicateLayers());
    ui.action_LayerMerge->setEnabled(doc.CanMergeDown());
    ui.action_LayerMergeAll->setEnabled(doc.GetLayerCount() > 1);
    ui.action_LayerMergeFolder->setEnabled(doc.CanMergeFolder());
    ui.action_LayerRemove->setEnabled(doc.CanDeleteLayers());
    ui.action_LayerAddLM->setEnabled(tools.CanAddLayerMask());
    ui.action_LayerRemoveLM->setEnabled(tools.CanRemoveLayerMask());
    ui.action_LayerApplyLM->setEnabled(tools.CanApplyLayerMask());
    // Enabled by the same test as removing the mask; the check mark shows whether the current
    // layer's mask is in effect.
    SetEnabledChecked(ui.action_LayerEnableLM, tools.CanRemoveLayerMask(), layer && layer->IsMaskEnabled());

    // An 8-bit layer acting as mask or stencil cannot be converted to another depth until it stops
    // being one. A running transform also blocks all four conversions.
    const bool maskOrStencil = layer && layer->IsLayer8Bit() && layer->IsMasking();
    const bool convertible = layer && !maskOrStencil && !c.TransformActive();
    // The codes for 1, 8, 32 and 64 bits are 1, 2, 4 and 5, so they are not consecutive. Each
    // command needs at least one layer returned for its code.
    ui.action_LayerConvert1->setEnabled(convertible && !doc.GetConvertTargets(1).empty());
    ui.action_LayerConvert8->setEnabled(convertible && !doc.GetConvertTargets(2).empty());
    ui.action_LayerConvert32->setEnabled(convertible && !doc.GetConvertTargets(4).empty());
    ui.action_LayerConvert64->setEnabled(convertible && !doc.GetConvertTargets(5).empty());
    if (layer && layer->IsLayer8Bit()) {
        // A plain 8-bit layer gets -1, which enables both entries and checks neither. A stencil
        // gives 1, so just the stencil entry is checked.
        const int type = maskOrStencil ? layer->GetMaskingType() : -1;
        SetEnabledChecked(ui.action_LayerConvertMask, true, type == 0);
        SetEnabledChecked(ui.action_LayerConvertStencil, true, type == 1);
    } else {
        // Other layers must clear the marks explicitly, because the reset at the top changes the
        // enabled state alone.
        SetEnabledChecked(ui.action_LayerConvertMask, false, false);
        SetEnabledChecked(ui.action_LayerConvertStencil, false, false);
    }

    // These three are enabled with any canvas; a missing current layer shows as unchecked.
    SetEnabledChecked(ui.action_LayerVisible, true, layer && layer->IsVisible());
    SetEnabledChecked(ui.action_LayerLock, true, layer && layer->IsLocked());
    SetEnabledChecked(ui.action_LayerDraft, true, layer && layer->IsDraft());
    SetEnabledChecked(ui.action_LayerProtectAlpha, layer && layer->IsColorLayer(), layer && layer->IsProtectAlpha());
    // The document decides by the current layer's index whether clipping may be toggled, while the
    // mark comes from the layer itself.
    SetEnabledChecked(ui.action_LayerClipping, doc.CanToggleClipping(doc.GetCurrentLayerIndex()),
             layer && layer->IsClipping());
    const bool flip = tools.CanFlipLayer();
    EnableAll({ui.action_LayerVertically, ui.action_LayerHorizontally}, flip);
    ui.action_LayerClear->setEnabled(doc.CanClearLayer());
    ui.action_LayerFill->setEnabled(doc.CanFillLayer());
    const bool selection = c.SelectionNotEmpty();
    ui.action_LayerClearThrough->setEnabled(selection);
    // A pixel layer qualifies with no selection and at most one selected layer; a text layer
    // qualifies regardless of both. Two selected pixel layers therefore switch the command off,
    // while a text layer with a selection keeps it on.
    ui.action_LayerRotateDeg->setEnabled(
        layer && ((layer->IsPixelLayer() && !selection && c.SelectedCount() <= 1) || layer->IsText()));

    if (layer && layer->IsPixelLayer()) {
        const CComicFrameList& frames = layer->GetFrameList();
        // The frame at the current index may be missing. Its kind then becomes -1, which matches
        // neither test below.
        const TComicFrame* item = frames.GetAt(frames.GetCurrentIndex());
        const int kind = item ? item->kind : -1;
        ui.action_LayerMaterialProperty->setEnabled(kind == TComicFrame::kKindRect ||
                                                    kind == TComicFrame::kKindPolygon);
        // A rectangular frame allows both properties and division, a polygon allows properties
        // alone.
        ui.action_LayerMaterialDivide->setEnabled(kind == TComicFrame::kKindRect);
        ui.action_LayerAddKoma->setEnabled(!layer->IsLocked());
        // Asks for frames in general, so it can be enabled when none is current.
        ui.action_LayerRasterizeMaterial->setEnabled(frames.HasFrames());
    }
    const bool align = tools.CanAlignLayer();
    EnableAll({ui.action_LayerAlign0, ui.action_LayerAlign1, ui.action_LayerAlign2, ui.action_LayerAlign3,
                ui.action_LayerAlign4, ui.action_LayerAlign5, ui.action_LayerAlign6, ui.action_LayerAlign7,
                ui.action_LayerAlign8},
               align);
}

void MainWindow::onFilterMenu()
{
    Ui_MainWindow& ui = *m_ui;
    // Resets the items placed directly in the Filter menu; unlike the Layer menu's loop, it does
    // not look into submenus.
    for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows())
        if (row.action && ui.*row.menu == ui.menu_Filter)
            (ui.*row.action)->setEnabled(false);
    // Stays in force for the rest of the routine: colour balance and radial blur get an enabled
    // state below but remain hidden.
    ShowAll({ui.action_FilterColorBalance, ui.action_FilterRadialBlur, ui.action_FilterMedian,
                ui.action_FilterSwirl, ui.action_FilterWave},
               false);
    const TMenuCanvas c(currentCanvas());
    if (!c.Ready())
        return;
    const CDocument& doc = *c.doc;
    const CCanvasController& f = *c.controller;
    // The filters whose rule is written out here share three conditions: the greatest depth among
    // the target layers, pixel editing on the current layer, and exactly one target pixel layer. A
    // depth of 8 with the other two met enables motion blur and the line filters but not lens
    // blur, which needs 32.
    const int d = doc.GetTargetMaxDepth();
    const bool p = c.layer && c.layer->IsEditingPixels();
    const bool one = doc.GetTargetPixelLayers().size() == 1;
    // This group and the ones after it leave the whole decision to the controller's own tests.
    EnableAll({ui.action_FilterLevel, ui.action_FilterPoster, ui.action_FilterGauss, ui.action_FilterMosaic},
              f.CanFilterDepth8());
    EnableAll({ui.action_FilterBright, ui.action_FilterToneCurve, ui.action_FilterUnsharpMask}, f.CanFilterPixels8());
    EnableAll({ui.action_FilterHue, ui.action_FilterMonoY, ui.action_FilterMonoRGB,
                ui.action_FilterChromaticAberration, ui.action_FilterExtract},
               f.CanFilterPixels32());
    EnableAll({ui.action_FilterNegaPosi, ui.action_FilterNoise}, f.CanFilterAnyDepth());
    ui.action_FilterWagara->setEnabled(f.CanFilterPixelsAnyDepth());
    ui.action_FilterChannelOp->setEnabled(f.CanFilterChannelOp());
    ui.action_FilterGradMap->setEnabled(f.CanFilterGradMap());
    // The argument tells the two filters apart: 0 for cloud, 1 for sand.
    ui.action_FilterCloud->setEnabled(f.CanFilterCloudSand(0));
    ui.action_FilterSand->setEnabled(f.CanFilterCloudSand(1));
    EnableAll({ui.action_FilterColorBalance, ui.action_FilterLensBlur}, one && p && d >= 32);
    EnableAll({ui.action_FilterMotionBlur, ui.action_FilterRadialBlur}, one && p && d >= 8);
    EnableAll({ui.action_FilterLineConcent, ui.action_FilterLineRyusen, ui.action_FilterLineUrchin},
               one && p && d >= 1);
    EnableAll({ui.action_FilterMedian, ui.action_FilterSwirl, ui.action_FilterWave}, false);
}

void MainWindow::onSelectMenu()
{
    Ui_MainWindow& ui = *m_ui;
    EnableAll({ui.action_SelectAll, ui.action_SelectDeselect, ui.action_SelectInverse, ui.action_SelectExpand,
                ui.action_SelectContract, ui.action_SelectFromOpacity, ui.action_SelectFromBrightness,
                ui.action_SelectFore, ui.action_SelectTransform, ui.action_SelectMesh, ui.action_SelectBorder},
               false);
    // Set before the canvas test because it shows a program-wide view option: it is checked when
    // the selection display mode is 3 and is enabled even with no canvas.
    SetEnabledChecked(ui.action_SelectHighlight, true, CAppCore::Get()->GetViewOptions().selectionDisplayMode == 3);
    const TMenuCanvas c(currentCanvas());
    if (!c.Ready())
        return;
    const bool s = c.SelectionNotEmpty();
    const CLayer* layer = c.layer;
    EnableAll({ui.action_SelectAll, ui.action_SelectFore}, true);
    EnableAll({ui.action_SelectDeselect, ui.action_SelectInverse, ui.action_SelectExpand, ui.action_SelectContract},
               s);
    // A pixel layer needs actual pixels and a folder qualifies as it is. Any other kind of layer,
    // or none, disables both commands.
    const bool fromLayer = layer && (layer->IsPixelLayer() ? layer->HasPixels() : layer->IsFolder());
    EnableAll({ui.action_SelectFromOpacity, ui.action_SelectFromBrightness}, fromLayer);
    ui.action_SelectBorder->setEnabled(layer && layer->IsPixelLayer() && s);
    const bool transformable = c.doc->HasTransformableContent();
    // An active transform keeps the command enabled even if the document reports nothing
    // transformable. The mesh command has no such exception.
    ui.action_SelectTransform->setEnabled(c.TransformActive() || transformable);
    ui.action_SelectMesh->setEnabled(transformable);
}

void MainWindow::onSnapMenu()
{
    Ui_MainWindow& ui = *m_ui;
    CSnapRuler& ruler = CAppCore::Get()->GetSnapRuler();
    const int k = ruler.kind;
    // The position in this array is the ruler kind it stands for, so the order must match the
    // values of kind. A kind outside 0 to 7 checks none of them.
    QAction* const kinds[8] = {ui.action_SnapOff,    ui.action_SnapParallel, ui.action_SnapCrisscross,
                               ui.action_SnapFour,   ui.action_SnapRadial,   ui.action_SnapCircle,
                               ui.action_SnapCurve,  ui.action_Snap3D};
    for (int i = 0; i < 8; ++i)
        kinds[i]->setChecked(k == i);
    const TMenuCanvas c(currentCanvas());
    const bool canvas = c.Ready();
    // Drawing along the ruler needs the curve kind with at least one point, and a current pixel
    // layer to draw on.
    const bool draw = k == CSnapRuler::kCurve && !ruler.points.empty() && canvas && c.layer &&
                      c.layer->IsPixelLayer();
    EnableAll({ui.action_SnapDraw, ui.action_SnapDrawFade}, draw);
    ui.action_SnapAdd3D->setEnabled(canvas);
    // Kinds 0, 2 and 7, which are off, crisscross and 3D in the array above, have nothing to set
    // or save here. A locked ruler blocks settings and saving as well.
    const bool settingsKind = k == 1 || k == 3 || k == 4 || k == 5 || k == 6;
    ui.action_SnapSettings->setEnabled(!ruler.locked && settingsKind && canvas);
    ui.action_SnapSave->setEnabled(canvas && !ruler.locked && settingsKind);
    QAction* const saved[10] = {ui.action_Snap0, ui.action_Snap1, ui.action_Snap2, ui.action_Snap3,
                                ui.action_Snap4, ui.action_Snap5, ui.action_Snap6, ui.action_Snap7,
                                ui.action_Snap8, ui.action_Snap9};
    // The saved rulers belong to the document, so without a canvas their entries are hidden.
    // Returning here also leaves the ruler's view centre at its last values.
    if (!canvas) {
        for (QAction* action : saved)
            action->setVisible(false);
        return;
    }
    const std::vector<TSnap>& snaps = c.doc->GetSnaps();
    // The first ten saved rulers get an entry; later ones have none in this menu.
    for (int i = 0; i < 10; ++i) {
        const bool shown = int(snaps.size()) > i;
        saved[i]->setVisible(shown);
        if (!shown)
            continue;
        const TSnap& snap = snaps[size_t(i)];
        // Types 0 to 4 use the tool texts 75 to 79, so type 2 takes text 77. Any other type leaves
        // the label empty, and the entry reads as a colon and the name.
        const QString label = snap.type >= 0 && snap.type <= 4 ? trTool(75 + snap.type) : QString();
        saved[i]->setText(label + QStringLiteral(": ") + snap.name);
    }
    // Besides setting menu states, the routine stores the middle of the visible canvas in the
    // shared ruler. A widget 800 by 601 maps the point 400, 300.5 to canvas coordinates, and the
    // int casts then drop the fractions toward zero.
    if (c.view) {
        const QSize size = c.canvas->size();
        double cx = 0.0, cy = 0.0;
        c.view->WindowToCanvas(size.width() / 2.0, size.height() / 2.0, cx, cy);
        ruler.viewCentreX = int(cx);
        ruler.viewCentreY = int(cy);
    }
}

void MainWindow::onColorMenu()
{
    Ui_MainWindow& ui = *m_ui;
    const CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    const TMenuCanvas c(currentCanvas());
    // Without a colour panel the mode counts as 0, so the bar entry is the one checked.
    const int pickerMode = m_color ? m_color->picker()->pickerMode() : 0;
    // Either the palette panel or its current page may be missing. Both cases give a colour count
    // of 0, which disables clearing and exporting but not importing.
    const WidgetPalette::Page* page = m_palette ? m_palette->page(m_palette->currentPage()) : nullptr;
    const int paletteColors = page ? int(page->size()) : 0;
    ui.action_ColorBar->setChecked(pickerMode == 0);
    ui.action_ColorWheel->setChecked(pickerMode == 1);
    ui.action_ColorTrans->setChecked(paint.IsTransparentColor());
    // Swapping is off while the transparent colour is in use.
    ui.action_ColorSwap->setEnabled(!paint.IsTransparentColor());
    ui.action_ColorSelectedPalette->setEnabled(c.Ready());
    ui.action_ColorSelectedPalette->setVisible(false);
    EnableAll({ui.action_ColorImportPalette, ui.action_ColorImportACO}, true);
    EnableAll({ui.action_ColorClearPalette, ui.action_ColorExportPalette, ui.action_ColorExportACO},
               paletteColors >= 1);
    ui.action_ColorLargePalette->setChecked(m_palette && m_palette->list()->largeCells());
    ui.action_ColorLockPalette->setChecked(m_palette && m_palette->list()->locked());
    // Disabled while the gradient editor is already on show.
    ui.action_ColorGradEdit->setEnabled(!isGradientEditorVisible());
}

void MainWindow::onBrushMenu()
{
    Ui_MainWindow& ui = *m_ui;
    CAppCore* core = CAppCore::Get();
    const CBrushInfo& brush = core->GetPaintContext().CurrentBrush();
    const WidgetBrushList* list = brushList();
    // A missing brush list becomes index -1 and count 0, for which BrushListStepStates gives false
    // twice.
    const int index = list ? list->currentIndex() : -1;
    const int count = list ? list->count() : 0;
    bool previous = false, next = false;
    BrushListStepStates(index, count, previous, next);
    ui.action_BrushPrev->setEnabled(previous);
    ui.action_BrushNext->setEnabled(next);
    const bool brushTool = core->GetToolState().IsBrushTool();
    EnableAll({ui.action_BrushAddMaterial, ui.action_BrushAddScript}, brushTool);
    const double size = brush.GetRadius();
    // The empty test must come first, because front and back are undefined on an empty list. The
    // sizes have to be in ascending order for the first and last to act as limits: at the smallest
    // size previous is off, and at the largest next is off.
    ui.action_BrushPrevSize->setEnabled(!m_brushSizes.empty() && size > m_brushSizes.front());
    ui.action_BrushNextSize->setEnabled(!m_brushSizes.empty() && size < m_brushSizes.back());
    ui.action_BrushInitBase->setEnabled(brush.UsesScriptBase(brush.kind));
    const int listType = list ? list->listType() : 0;
    ui.action_BrushType0->setChecked(listType == 0);
    ui.action_BrushType1->setChecked(listType == 1);
    ShowAll({ui.action_BrushType0, ui.action_BrushType1}, false);
    // The script editor may not exist yet, so the pointer is tested before its visibility.
    ui.action_BrushBS->setChecked(m_scriptEditor && m_scriptEditor->isVisible());
    // Cleared on every pass, so a click that checked the entry does not leave a lasting mark.
    ui.action_BrushEdit->setChecked(false);
}

void MainWindow::onToolMenu()
{
    Ui_MainWindow& ui = *m_ui;
    // Sets check marks and enables nothing. A sub-kind counts only while its own tool kind is
    // current, since the state holds one for each family. Some values have no entry, so draw
    // sub-kind 3, for example, leaves all of these actions unchecked.
    const TToolState& t = CAppCore::Get()->GetToolState();
    const CViewOptions& view = CAppCore::Get()->GetViewOptions();
    const bool draw = t.kind == TToolState::kDraw, fill = t.kind == TToolState::kFill;
    const bool select = t.kind == TToolState::kSelect, tool7 = t.kind == TToolState::kView;
    ui.action_ToolBrush->setChecked(draw && t.drawSubKind == 0);
    ui.action_ToolEraser->setChecked(draw && t.drawSubKind == 1);
    ui.action_ToolDotBrush->setChecked(draw && t.drawSubKind == 2);
    ui.action_ToolLiquify->setChecked(draw && t.drawSubKind == 4);
    ui.action_ToolLiquify->setVisible(false);
    ui.action_ToolMove->setChecked(t.kind == TToolState::kMove);
    // Sub-kinds 0 to 2 share one entry, as they do for the select tool below; lasso and bucket
    // have their own.
    ui.action_ToolFill->setChecked(fill && t.fillSubKind >= 0 && t.fillSubKind <= 2);
    ui.action_ToolFillLasso->setChecked(fill && t.fillSubKind == 7);
    ui.action_ToolBucket->setChecked(fill && t.fillSubKind == 4);
    ui.action_ToolGradient->setChecked(t.kind == TToolState::kGradation);
    ui.action_ToolSelect->setChecked(select && t.selectSubKind >= 0 && t.selectSubKind <= 2);
    ui.action_ToolLasso->setChecked(select && t.selectSubKind == 3);
    ui.action_ToolWand->setChecked(select && t.selectSubKind == 4);
    // Pen and eraser are both select sub-kind 5. The view option's pen mode separates them: 0 is
    // the pen, anything else the eraser.
    ui.action_ToolSelectPen->setChecked(select && t.selectSubKind == 5 && view.selectionPenMode == 0);
    ui.action_ToolSelectErase->setChecked(select && t.selectSubKind == 5 && view.selectionPenMode != 0);
    ui.action_ToolText->setChecked(t.kind == TToolState::kText);
    ui.action_ToolObject->setChecked(t.kind == TToolState::kPath);
    ui.action_ToolSpoit->setChecked(tool7 && t.viewSubKind == 2);
    ui.action_ToolHand->setChecked(tool7 && t.viewSubKind == 0);
}

void MainWindow::onViewMenu()
{
    Ui_MainWindow& ui = *m_ui;
    // Resets the enabled states alone; check marks that depend on the document are renewed in the
    // block below when there is a canvas with a view.
    EnableAll({ui.action_ViewZoomIn, ui.action_ViewZoomOut, ui.action_ViewZoomAdjust, ui.action_ViewZoom100,
                ui.action_ViewZoom200, ui.action_ViewFlip, ui.action_ViewFlipInit, ui.action_ViewLeft,
                ui.action_ViewRight, ui.action_ViewActiveLayer, ui.action_ViewCMS, ui.action_ViewCMSProof,
                ui.action_ViewCMSSettings, ui.action_ViewTrans, ui.action_ViewCheckerDark, ui.action_ViewBG,
                ui.action_ViewGuides, ui.action_ViewComicShow, ui.action_ViewComicSettings},
               false);
    const TMenuCanvas c(currentCanvas());
    // The view is tested in addition to Ready, which does not cover it, because the zoom and
    // mirror rules read its transform.
    if (c.Ready() && c.view) {
        const CDocument& doc = *c.doc;
        const CViewTransform& transform = c.view->GetTransform();
        EnableAll({ui.action_ViewZoomIn, ui.action_ViewZoomOut, ui.action_ViewZoomAdjust}, true);
        // The comparison is exact, so a zoom of 0.999 still offers 100% and only 1.0 itself
        // disables it. The 200% entry works the same way.
        ui.action_ViewZoom100->setEnabled(transform.GetZoom() != 1.0);
        ui.action_ViewZoom200->setEnabled(transform.GetZoom() != 2.0);
        SetEnabledChecked(ui.action_ViewFlip, true, transform.IsMirroredX());
        ui.action_ViewFlipInit->setEnabled(transform.IsRotatedOrMirrored());
        EnableAll({ui.action_ViewLeft, ui.action_ViewRight}, true);
        SetEnabledChecked(ui.action_ViewActiveLayer, true, doc.IsShowActiveOnly());
        const TComicGuide& guide = doc.GetComicGuide();
        // Available if a guide exists or is marked visible, but checked for visibility alone, so a
        // hidden guide can be switched back on.
        SetEnabledChecked(ui.action_ViewComicShow, guide.present || guide.visible, guide.visible);
        EnableAll({ui.action_ViewComicSettings, ui.action_ViewCMSSettings}, true);
        const CColorManager* cm = doc.GetColorManager();
        // True implies that the manager exists, which lets the proof rule below call it without
        // another null test. Proofing needs colour management switched on as well as a CMYK
        // profile.
        const bool cmsOn = cm && cm->IsEnabled();
        SetEnabledChecked(ui.action_ViewCMS, cm && cm->HasDisplayProfile(), cmsOn);
        SetEnabledChecked(ui.action_ViewCMSProof, cmsOn && cm->HasCmykProfile(), cm && cm->IsCmykView());
        const bool transparent = doc.IsCheckerBg();
        SetEnabledChecked(ui.action_ViewTrans, true, transparent);
        // The dark checkerboard applies while the background is transparent, and the background
        // entry below applies when it is not, so the two are not enabled together.
        SetEnabledChecked(ui.action_ViewCheckerDark, transparent, doc.IsCheckerDark());
        ui.action_ViewBG->setEnabled(!transparent);
        ui.action_ViewGuides->setEnabled(!doc.GetGuides().empty());
    }
    // These options belong to the program and not to a document, so their marks are set with or
    // without a canvas. The guides entry uses both: the document's guides enable it and the option
    // checks it.
    const CViewOptions& options = CAppCore::Get()->GetViewOptions();
    ui.action_ViewGrid->setChecked(options.grid.IsVisible());
    ui.action_ViewPixelGrid->setChecked(options.grid.IsPixelGridOn());
    ui.action_ViewGuides->setChecked(options.guidesShown);
    ui.action_ViewBrushSize->setChecked(options.brushSizeCursor);
}

void MainWindow::onAnimeMenu()
{
    Ui_MainWindow& ui = *m_ui;
    EnableAll({ui.action_AnimeOnion, ui.action_AnimeOnionNextPrev, ui.action_AnimeOnionBase}, false);
    // The onion settings can be opened without a canvas, so they are enabled ahead of the early
    // returns.
    ui.action_AnimeOnionSettings->setEnabled(true);
    EnableAll({ui.action_AnimeOnionBright, ui.action_AnimeOnionOpacity, ui.action_AnimeOnionUpper,
                ui.action_AnimeOnionLower, ui.action_AnimeOnionPlay, ui.action_AnimeTimeline,
                ui.action_AnimeTimelineSettings},
               false);
    ShowAll({ui.action_AnimeTimeline, ui.action_AnimeTimelineSettings}, false);
    const TMenuCanvas c(currentCanvas());
    // Null both without a canvas and for a document that has no animation; either way the reset
    // above stands.
    const CAnimation* anime = c.Ready() ? c.doc->GetAnimation() : nullptr;
    if (!anime)
        return;
    EnableAll({ui.action_AnimeOnion, ui.action_AnimeTimeline, ui.action_AnimeTimelineSettings}, true);
    // The mode marks are set before the test for onion display, so they stay correct while it is
    // off. The entries themselves become available after that test.
    ui.action_AnimeOnionBright->setChecked(anime->GetOnionMode() == 0);
    ui.action_AnimeOnionOpacity->setChecked(anime->GetOnionMode() == 1);
    ui.action_AnimeOnion->setChecked(anime->IsEnabled());
    // With the display off, the main onion entry has already been enabled, so it can be switched
    // on again.
    if (!anime->IsEnabled())
        return;
    SetEnabledChecked(ui.action_AnimeOnionBase, true, anime->IsBaseLayer());
    SetEnabledChecked(ui.action_AnimeOnionNextPrev, true, anime->IsShowNextPrev());
    SetEnabledChecked(ui.action_AnimeOnionPlay, true, isOnionPlayVisible());
    EnableAll({ui.action_AnimeOnionBright, ui.action_AnimeOnionOpacity}, true);
    std::vector<int> frames;
    anime->GetFrames(frames);
    // Moving between frames needs two of them; a single frame leaves both commands off.
    EnableAll({ui.action_AnimeOnionUpper, ui.action_AnimeOnionLower}, frames.size() >= 2);
}

void MainWindow::onWindowMenu()
{
    Ui_MainWindow& ui = *m_ui;
    const TMenuCanvas c(currentCanvas());
    // A new view needs a free document slot as well as a canvas.
    ui.action_WindowNewView->setEnabled(c.Ready() && CAppCore::Get()->HasFreeDocumentSlot());
    const bool panels = !m_panelsHidden;
    ui.action_WindowInitialize->setEnabled(panels);
    // The order must match the dock indices starting at 0, because the loop pairs actions[i] with
    // dock(i). Raising kPanelCount without adding an action here would leave a null pointer that
    // the loop then calls through.
    QAction* const actions[kPanelCount - 1] = {ui.action_WindowColor, ui.action_WindowColorHistory,
                                               ui.action_WindowPalette, ui.action_WindowBrushPreview,
                                               ui.action_WindowBrushControl, ui.action_WindowBrush,
                                               ui.action_WindowNavigator, ui.action_WindowLayer,
                                               ui.action_WindowReference};
    // While the panels are hidden as a group these entries are disabled. A dock that does not
    // exist counts as not visible.
    for (int i = 0; i < kPanelCount - 1; ++i)
        SetEnabledChecked(actions[i], panels, dock(i) && dock(i)->isVisible());
    // The brush size panel is handled apart from the loop: its mark follows the dock, and its
    // enabled state is not touched.
    ui.action_WindowBrushSize->setChecked(dock(kPanelBrushSize) && dock(kPanelBrushSize)->isVisible());
    ShowAll({ui.action_WindowP0, ui.action_WindowP1}, false);
    ui.action_WindowStatus->setChecked(statusBar()->isVisible());
}

void MainWindow::onHelpMenu()
{
    Ui_MainWindow& ui = *m_ui;
    const CViewOptions& options = CAppCore::Get()->GetViewOptions();
    // The submenu appears once showDebugLog has created its window, and stays after that window is
    // closed as long as the pointer is set.
    ui.menu_HelpDebug->menuAction()->setVisible(m_debugLog != nullptr);
    ui.action_HelpDebugUpdateRegion->setChecked(options.debugUpdateTint);
    ui.action_HelpEventThread->setChecked(options.threadedInput);
    ui.action_HelpMT->setChecked(IsMultiThreadEnabled());
    ui.action_HelpBrushDirty->setChecked(IsBrushDirtyMode());
    ui.action_HelpFastKVP->setChecked(m_saveKvpFast);
    // The language can be changed only while no canvas is open. The menu and its entry in the
    // parent menu are both set.
    ui.menu_HelpLanguage->setEnabled(canvasList().empty());
    ui.menu_HelpLanguage->menuAction()->setEnabled(canvasList().empty());
    // The position in this array is the value of m_languageIndex, from 0 for automatic to 13 for
    // Polish, so reordering it would move the check mark to the wrong language.
    QAction* const languages[14] = {ui.action_HelpAuto,         ui.action_HelpEnglish,     ui.action_HelpJapanese,
                                    ui.action_HelpChineseSimp,  ui.action_HelpChineseTrad, ui.action_HelpKorean,
                                    ui.action_HelpPortugues,    ui.action_HelpSpanish,     ui.action_HelpGerman,
                                    ui.action_HelpFrench,       ui.action_HelpRussian,     ui.action_HelpHindi,
                                    ui.action_HelpBengali,      ui.action_HelpPolish};
    for (int i = 0; i < 14; ++i)
        languages[i]->setChecked(m_languageIndex == i);
    // The three hidden languages keep their places in the array above, so indices 11 to 13 still
    // have an action to check.
    ShowAll({ui.action_HelpHindi, ui.action_HelpBengali, ui.action_HelpPolish, ui.action_HelpDebugDialog}, false);
}
