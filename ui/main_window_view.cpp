// The View and Animation menus: zoom, rotation and mirror of the view, the display flags, grid settings,
// colour management, the comic guide and the onion skin.

#include <QPointer>

#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/undo/undo_manager.h"
#include "fileio/base/color_manager.h"
#include "ui/dialogs/export/dialog_onion_color.h"
#include "ui/dialogs/export/dialog_onion_play.h"
#include "ui/dialogs/export/dialog_comic_guide.h"
#include "ui/dialogs/canvas/dialog_bg_color.h"
#include "ui/main_window.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/canvas/dialog_cms.h"
#include "ui/dialogs/canvas/dialog_grid.h"
#include "ui/dialogs/canvas/dialog_image_size.h"
#include "ui/widget_central.h"
#include "ui/widget_timeline.h"

namespace {

// Follows the chain from canvas to controller to tool controller and passes null along at any
// missing link, so a slot can call it with no canvas open. Callers test the result and skip
// recording when it is null; the change itself still goes ahead.
CUndoManager* ViewUndo(WidgetCanvas* canvas)
{
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    CToolController* tools = controller ? controller->GetToolController() : nullptr;
    return tools ? tools->GetUndoManager() : nullptr;
}

// Returns a reference into the application core, so the toggles below write to the one shared set
// of options and not to a setting of the current document.
CViewOptions& ViewOpts() { return CAppCore::Get()->GetViewOptions(); }

// The current layer made current again, which recomputes the onion skin.
void ReselectViewLayer(CDocument* doc)
{
    // A document with no layers is given -1 instead of its stored index, which would point at
    // nothing.
    if (doc)
        doc->SetCurrentLayer(doc->GetLayerCount() > 0 ? doc->GetCurrentLayerIndex() : -1);
}

void RepaintViewDirty(WidgetCanvas* canvas)
{
    if (canvas)
        canvas->onUpdateDirty();
}

}  // namespace

// ---- Zoom, rotation and mirror ----

#define VIEW_COMMAND(slot, call)                         \
    void MainWindow::slot()                              \
    {                                                    \
        if (isMenuForbidden())                           \
            return;                                      \
        if (WidgetCanvas* canvas = currentCanvas())      \
            canvas->call();                              \
    }

// The macro gives these nine slots one shape: leave if menus are forbidden, then call the canvas
// method if a canvas is open. A slot that needs more than this must be written out by hand, as the
// ones below are.
VIEW_COMMAND(onViewZoomIn, zoomIn)
VIEW_COMMAND(onViewZoomOut, zoomOut)
VIEW_COMMAND(onViewZoomAdjust, zoomFit)
VIEW_COMMAND(onViewZoom100, zoom100)
VIEW_COMMAND(onViewZoom200, zoom200)
VIEW_COMMAND(onViewLeft, rotateViewLeft)
VIEW_COMMAND(onViewRight, rotateViewRight)
VIEW_COMMAND(onViewFlip, flipView)
VIEW_COMMAND(onViewFlipInit, resetViewRotation)

#undef VIEW_COMMAND

// ---- Display flags ----

void MainWindow::onViewActiveLayer()
{
    if (isMenuForbidden())
        return;
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->toggleShowActiveOnly();
}

void MainWindow::onViewGrid()
{
    if (isMenuForbidden())
        return;
    TGridSettings& grid = ViewOpts().grid;
    grid.visible = !grid.visible;
    updateToolBarStates();
    // The flag has already flipped even when no canvas is open; the repaint helper takes null, so
    // the new state simply shows on the next canvas that is drawn.
    RepaintViewDirty(currentCanvas());
}

void MainWindow::onViewPixelGrid()
{
    if (isMenuForbidden())
        return;
    TGridSettings& grid = ViewOpts().grid;
    grid.pixelGrid = !grid.pixelGrid;
    RepaintViewDirty(currentCanvas());
}

void MainWindow::onViewGuides()
{
    CViewOptions& options = ViewOpts();
    options.guidesShown = !options.guidesShown;
    RepaintViewDirty(currentCanvas());
}

void MainWindow::onViewBrushSize()
{
    if (isMenuForbidden())
        return;
    CViewOptions& options = ViewOpts();
    options.brushSizeCursor = !options.brushSizeCursor;
    RepaintViewDirty(currentCanvas());
}

void MainWindow::onViewComicShow()
{
    WidgetCanvas* canvas = currentCanvas();
    CDocument* doc = DocumentOf(canvas);
    if (!doc)
        return;
    // The guide belongs to the document, unlike the grid flags, so without a document there is
    // nothing to toggle. The canvas is then laid out again, not just repainted.
    TComicGuide& guide = doc->GetComicGuide();
    guide.visible = !guide.visible;
    canvas->layoutCanvas();
}

void MainWindow::onViewCheckerDark()
{
    if (isMenuForbidden())
        return;
    WidgetCanvas* canvas = currentCanvas();
    if (CDocument* doc = DocumentOf(canvas)) {
        doc->SetCheckerDark(!doc->IsCheckerDark());
        canvas->onUpdateDirty();
    }
    mangaUpdate(0x20);
}

void MainWindow::onViewTrans()
{
    if (isMenuForbidden())
        return;
    WidgetCanvas* canvas = currentCanvas();
    if (CDocument* doc = DocumentOf(canvas)) {
        // The undo step is pushed before the flag flips, so that it can capture the background as
        // it still stands. Swapping the two would record the new state.
        if (CUndoManager* undo = ViewUndo(canvas))
            undo->PushBackground(doc, "Change Background Color");
        doc->SetCheckerBg(!doc->IsCheckerBg());
        canvas->onUpdateDirty();
    }
    mangaUpdate(0x20);
}

void MainWindow::onViewBG()
{
    if (isMenuForbidden())
        return;
    WidgetCanvas* canvas = currentCanvas();
    if (!DocumentOf(canvas))
        return;
    runBackgroundColorDialog(canvas);
    mangaUpdate(0x20);
}

// ---- Grid settings ----

void MainWindow::onViewGridSettings()
{
    // This is the live settings object. The dialog is filled from it and writes back only after
    // Accepted, so a cancelled dialog leaves the grid as it was.
    TGridSettings& grid = ViewOpts().grid;
    DialogGrid dialog;
    dialog.fillValues(grid);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.readValues(grid);
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->layoutCanvas();
}

// ---- Colour management ----

void MainWindow::onViewCMS()
{
    if (CDocument* doc = DocumentOf(currentCanvas()))
        if (CColorManager* cm = doc->GetColorManager())
            cm->SetEnabled(!cm->IsEnabled());
    // Runs whether or not a colour manager was found, so the refresh has to cope with no open
    // document.
    refreshColorManagement();
}

void MainWindow::onViewCMSProof()
{
    if (CDocument* doc = DocumentOf(currentCanvas()))
        if (CColorManager* cm = doc->GetColorManager())
            cm->SetCmykView(!cm->IsCmykView());
    refreshColorManagement();
}

void MainWindow::onViewCMSSettings()
{
    WidgetCanvas* canvas = currentCanvas();
    CDocument* doc = DocumentOf(canvas);
    CColorManager* live = doc ? doc->GetColorManager() : nullptr;
    if (!live)
        return;
    // Every edit in the dialog is live; Cancel puts this snapshot back exactly.
    CColorManager saved;
    // Must be taken before the dialog is loaded, because from then on the live manager may already
    // hold edited values.
    saved.CopyFrom(*live);
    {
        DialogCMS dialog;
        dialog.loadFrom(live);
        // QDialog::Rejected is 0, so any other result counts as accepted. The inner block destroys
        // the dialog before the refresh below runs.
        if (CanvasPrompts().exec(&dialog) != 0) {
            canvas->settingsChanged = true;
            // The monitor profile choice is kept in the application context, outside the snapshot,
            // and is therefore written only when the dialog is accepted.
            AppContext().useMonitorProfile = dialog.useMonitorProfile();
        } else {
            live->RestoreFrom(saved);
        }
    }
    refreshColorManagement();
}

void MainWindow::afterColorManagementChange(WidgetCanvas* canvas)
{
    BeginWaitCursor();
    if (canvas)
        canvas->layoutCanvas();
    mangaUpdate(0x18);
    EndWaitCursor();
}

// ---- Comic guide ----

void MainWindow::onViewComicSettings()
{
    // The guide is rewritten as a whole-document step: never while a stroke or a job is under way.
    if (isMenuForbidden())
        return;
    WidgetCanvas* canvas = currentCanvas();
    CDocument* doc = DocumentOf(canvas);
    // The controller is reached only when a document was found, so a missing canvas is never
    // dereferenced here.
    CCanvasView* view = doc ? canvas->GetController()->GetView() : nullptr;
    if (!view)
        return;
    auto* dialog = new DialogComicGuide;
    dialog->fillValues(view);
    // The state is tested a second time because a modal dialog runs its own event loop, and a job
    // may have begun since the check at the top.
    if (CanvasPrompts().exec(dialog) == QDialog::Accepted && !isMenuForbidden()) {
        // The whole document is pushed before readValues changes the guide, so undo returns to the
        // guide from before the dialog.
        if (CUndoManager* undo = ViewUndo(canvas))
            undo->PushDocument(doc, "Change ComicGuide", nullptr);
        dialog->readValues(view);
        canvas->layoutCanvas();
    }
    delete dialog;
}

// ---- Animation ----

void MainWindow::toggleAnimationOption(int kind)
{
    WidgetCanvas* canvas = currentCanvas();
    CDocument* doc = DocumentOf(canvas);
    CAnimation* anime = doc ? doc->GetAnimation() : nullptr;
    // The kinds 0 to 4 are fixed by the one-line slots below. Each of them falls through to the
    // shared refresh, even when there is no animation to change; an unknown kind returns before
    // it.
    switch (kind) {
    case 0:
        if (anime)
            anime->SetEnabled(!anime->IsEnabled());
        break;
    case 1:
        if (anime)
            anime->SetBaseLayer(!anime->IsBaseLayer());
        break;
    case 2:
        if (anime)
            anime->SetShowNextPrev(!anime->IsShowNextPrev());
        break;
    case 3:
        // isHidden() reports the widget's own hidden state and not whether it is on screen, so
        // passing it to setVisible() flips the timeline even while a parent is hidden.
        if (WidgetTimeline* timeline = m_central ? m_central->timeline() : nullptr)
            timeline->setVisible(timeline->isHidden());
        break;
    case 4:
        runTimelineImageSizeDialog(canvas);
        break;
    default:
        return;
    }
    BeginWaitCursor();
    ReselectViewLayer(doc);
    mangaUpdate(0x220);
    EndWaitCursor();
}

void MainWindow::onViewAnime() { toggleAnimationOption(0); }
void MainWindow::onViewAnimeBase() { toggleAnimationOption(1); }
void MainWindow::onViewAnimeNextPrev() { toggleAnimationOption(2); }
void MainWindow::onViewTimeline() { toggleAnimationOption(3); }
void MainWindow::onViewTimelineSettings() { toggleAnimationOption(4); }

// Shared by the two mode slots, which pass 0 and 1. The mode is set first, then the layer is
// reselected to rebuild the onion skin, and the layout comes last so that it shows the rebuilt
// result.
static void SetViewOnionMode(MainWindow& window, int mode)
{
    WidgetCanvas* canvas = window.currentCanvas();
    CDocument* doc = DocumentOf(canvas);
    CAnimation* anime = doc ? doc->GetAnimation() : nullptr;
    if (!anime)
        return;
    anime->SetOnionMode(mode);
    ReselectViewLayer(doc);
    canvas->layoutCanvas();
}

void MainWindow::onViewAnimeBright() { SetViewOnionMode(*this, 0); }
void MainWindow::onViewAnimeOpacity() { SetViewOnionMode(*this, 1); }

void MainWindow::onViewAnimeSettings()
{
    CViewOptions& options = ViewOpts();
    // Both colours are copied before the dialog exists, so any result other than Accepted can put
    // them back and lay out the canvas with them again.
    const uint32_t previous = options.onionPreviousColor;
    const uint32_t next = options.onionNextColor;
    auto* dialog = new DialogOnionColor;
    if (CanvasPrompts().exec(dialog) != QDialog::Accepted) {
        options.onionPreviousColor = previous;
        options.onionNextColor = next;
        if (WidgetCanvas* canvas = currentCanvas())
            canvas->layoutCanvas();
    }
    delete dialog;
}

void MainWindow::selectAnimationFrame(bool up)
{
    WidgetCanvas* canvas = currentCanvas();
    CDocument* doc = DocumentOf(canvas);
    CAnimation* anime = doc ? doc->GetAnimation() : nullptr;
    if (!anime || !anime->IsEnabled())
        return;
    CCanvasView* view = canvas->GetController()->GetView();
    // Changing frame would switch layers under a running transform, so the step is refused until
    // that ends. A missing view does not block it.
    if (view && view->IsTransformActive())
        return;
    BeginWaitCursor();
    doc->SelectAnimationFrame(up);
    mangaUpdate(0x20221);
    EndWaitCursor();
}

void MainWindow::onViewAnimeUpper() { selectAnimationFrame(true); }
void MainWindow::onViewAnimeLower() { selectAnimationFrame(false); }

void MainWindow::onViewAnimePlay()
{
    // The player is built on first use and kept, so later calls only show or hide it. The callback
    // tests the pointer again because it can run long after this slot has returned.
    if (!m_onionPlay) {
        m_onionPlay = new DialogOnionPlay(this);
        m_panelRefresh.onionDropFrames = [this] {
            if (m_onionPlay)
                m_onionPlay->onCheckHQ();
        };
    }
    // The frame rate is copied from the current document on each toggle, so the kept dialog does
    // not go on with the rate of a document used earlier.
    if (CDocument* doc = DocumentOf(currentCanvas()))
        if (CAnimation* anime = doc->GetAnimation())
            m_onionPlay->setFps(anime->GetFps());
    m_onionPlay->setVisible(m_onionPlay->isHidden());
}

bool MainWindow::isOnionPlayVisible() const { return m_onionPlay && m_onionPlay->isVisible(); }
