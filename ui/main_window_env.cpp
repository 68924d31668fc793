// The environment and brush environment commands: their dialogs loaded from the live settings, and every
// control stored back on OK.

#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/view_options.h"
#include "brush/base/paint_context.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/settings/dialog_env.h"
#include "ui/dialogs/settings/dialog_env_brush.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/widget_reference.h"

// Moves settings between the two environment dialogs and the places where they live: view options,
// app context, core, paint context and the window's own members. Opening a dialog gathers a value
// struct from these places, and accepting it writes the edited struct back and refreshes what
// depends on it. Cancelling writes nothing. A setting added to a struct needs a line in both the
// reading and the storing method.
TEnvValues MainWindow::envValues() const
{
    const CAppCore* core = CAppCore::Get();
    const CViewOptions& o = CAppCore::Get()->GetViewOptions();
    const CAppContext& context = AppContext();
    TEnvValues v;
    v.wheelInvert = o.wheelSwitch;
    v.rotateDegree = o.rotationStep;
    v.zoomType = o.zoomType;
    v.zoomDir = o.zoomDirection;
    v.fullPath = context.showFullPath;
    v.autoSave = m_autoSave.IsEnabled();
    v.multiTouchRotate = core->IsMultiTouchRotate();
    v.singleTouchPaint = core->IsSingleTouchPaint();
    v.rotateSnap = o.rotationSnap;
    v.undoLayerVisible = o.undoShowsLayer;
    v.layerFolderType = o.layerFolderType;
    v.referenceSync = context.referenceSync;
    v.rightHanded = o.rightHanded;
    // Adds the settings kept in window members, so the struct is complete only after this call.
    readEnvMainValues(v);
    return v;
}

void MainWindow::applyEnvValues(TEnvValues v)
{
    CAppCore* core = CAppCore::Get();
    CViewOptions& o = core->GetViewOptions();
    CAppContext& context = AppContext();
    // Compared before rightHanded is overwritten below; taken afterwards, the two would be equal
    // and the cursors would never be reloaded.
    const bool handChanged = o.rightHanded != v.rightHanded;
    o.wheelSwitch = v.wheelInvert;
    o.rotationStep = v.rotateDegree;
    o.zoomType = v.zoomType;
    o.zoomDirection = v.zoomDir;
    context.showFullPath = v.fullPath;
    m_autoSave.SetEnabled(v.autoSave);
    core->SetMultiTouchRotate(v.multiTouchRotate);
    core->SetSingleTouchPaint(v.singleTouchPaint);
    o.rotationSnap = v.rotateSnap;
    o.undoShowsLayer = v.undoLayerVisible;
    o.layerFolderType = v.layerFolderType;
    context.referenceSync = v.referenceSync;
    o.rightHanded = v.rightHanded;
    storeEnvMainValues(v);

    // Only the current canvas is laid out again, and only after the options hold their new values.
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->layoutCanvas();
    // Cursors are reloaded on the open canvases, not just the current one, and only when the hand
    // setting really changed: true to true skips the loop.
    if (handChanged)
        for (WidgetCanvas* canvas : canvasWindows())
            canvas->loadCursors();
    envPanelsRefresh();
}

void MainWindow::onFileEnv()
{
    // A floating edit is ended before the dialog opens, and so before any setting can change.
    endFloating(true);
    auto* dialog = new DialogEnv;
    dialog->setValues(envValues());
    // The values are read from the dialog before it is deleted; anything but Accepted leaves the
    // settings as they were.
    if (CanvasPrompts().exec(dialog) == QDialog::Accepted)
        applyEnvValues(dialog->values());
    delete dialog;
}

TEnvBrushValues MainWindow::envBrushValues() const
{
    CAppCore* core = CAppCore::Get();
    const CViewOptions& o = core->GetViewOptions();
    TEnvBrushValues v;
    v.wintabSens = o.wintabSensitivity;
    v.rightSpoit = o.rightButtonEyedropper;
    v.pressureGamma = core->GetPaintContext().brushPressureGamma;
    readEnvBrushMainValues(v);
    return v;
}

void MainWindow::applyEnvBrushValues(TEnvBrushValues v)
{
    CAppCore* core = CAppCore::Get();
    CViewOptions& o = core->GetViewOptions();
    // Goes through the setter instead of a plain assignment, so the tablet mode is switched and
    // the choice written out too.
    setTabletApiChoice(v.tabletApi);
    o.wintabSensitivity = v.wintabSens;
    o.rightButtonEyedropper = v.rightSpoit;
    core->GetPaintContext().brushPressureGamma = v.pressureGamma;
    storeEnvBrushMainValues(v);
}

void MainWindow::onFileEnvBrush()
{
    endFloating(true);
    auto* dialog = new DialogEnvBrush;
    // The tablet mode in force is passed separately, since it can differ from the stored choice: a
    // negative choice runs as mode 1.
    dialog->setValues(envBrushValues(), CAppCore::Get()->GetViewOptions().GetTabletMode());
    if (CanvasPrompts().exec(dialog) == QDialog::Accepted)
        applyEnvBrushValues(dialog->values());
    delete dialog;
}

// The values the main window holds itself, and the panels the dialog's choices show on.
void MainWindow::readEnvMainValues(TEnvValues& v) const
{
    v.initAA = m_initAA;
    v.showNaviRot = m_showNaviRot;
    v.showTamrelButton = m_showTamrelButton;
    v.showPixivButton = m_showPixivButton;
}

void MainWindow::storeEnvMainValues(const TEnvValues& v)
{
    m_initAA = v.initAA;
    m_showNaviRot = v.showNaviRot;
    m_showTamrelButton = v.showTamrelButton;
    m_showPixivButton = v.showPixivButton;
}

void MainWindow::readEnvBrushMainValues(TEnvBrushValues& v) const
{
    v.tabletApi = tabletApiChoice;
    v.brushCoord = m_brushCoord;
    v.huion = m_huion;
}

void MainWindow::setTabletApiChoice(int choice)
{
    tabletApiChoice = choice;
    CViewOptions& options = CAppCore::Get()->GetViewOptions();
    // Mode 1 is set first and stays when the choice is negative. A choice of -1 ends in mode 1,
    // while 2 sets 1 and then 2. The stored choice keeps the negative number.
    options.SetTabletMode(1);
    if (choice >= 0)
        options.SetTabletMode(choice);
    writeTabletApiChoice();
}

void MainWindow::storeEnvBrushMainValues(const TEnvBrushValues& v)
{
    tabletApiChoice = v.tabletApi;
    m_brushCoord = v.brushCoord;
    m_huion = v.huion;
    // The paint context holds the opposite of the Huion switch, so both must change together:
    // switch on gives penCoordinates false.
    CAppCore::Get()->GetPaintContext().penCoordinates = !v.huion;
}

void MainWindow::envPanelsRefresh()
{
    // The rotation bar depends on settings the dialog has just stored, so this runs last in
    // applyEnvValues.
    if (m_navi)
        m_navi->updateRotationBar();
    if (m_reference)
        m_reference->update();
}
