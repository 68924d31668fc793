// The Snap menu and the snap buttons: the ruler's kind, placing its points, saving it into the document's
// list and loading it back, drawing along the curve and the 3D perspective layer.

#include <QAction>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "i18n/menu_texts.h"
#include "i18n/tool_texts.h"
#include "tools/base/snap.h"
#include "ui/dialogs/export/dialog_snap.h"
#include "ui/main_window.h"
#include "ui/tool_bars.h"
#include "ui/canvas/widget_canvas.h"

namespace {

// Matches the ten load slots onSnap0 to onSnap9, so each entry that onSnapSave keeps can be
// reached through a slot.
constexpr int kMaxSavedSnaps = 10;

// Returns a reference to the one ruler held by the application core, so a change made here is not
// tied to a single canvas or document.
CSnapRuler& Ruler() { return CAppCore::Get()->GetSnapRuler(); }

}  // namespace

// Needs m_bars to exist already, whereas snapButton also copes with a null m_bars.
void MainWindow::setSnapButtons(const std::array<QAction*, TToolBars::kSnapButtonCount>& buttons)
{
    m_bars->snapButtons = buttons;
}

// Gives null before the bars exist and for an index out of range. An entry may itself be null, so
// callers test the result.
QAction* MainWindow::snapButton(int index) const
{
    return m_bars && index >= 0 && index < TToolBars::kSnapButtonCount ? m_bars->snapButtons[size_t(index)]
                                                                        : nullptr;
}

// The buttons below kSnapSetting are indexed by ruler kind. A kind that matches none of them, such
// as -1, unchecks them all; the ruler itself is not touched.
void MainWindow::checkSnapButtons(int kind)
{
    for (int i = 0; i < TToolBars::kSnapSetting; ++i)
        if (QAction* button = snapButton(i))
            button->setChecked(i == kind);
}

// Returns false, with nothing changed, while the menu is forbidden. The kind must be stored before
// HasSettings and onSnapSettingButton run, because the latter switches on ruler.kind.
bool MainWindow::chooseSnapKind(int kind)
{
    if (isMenuForbidden())
        return false;
    CSnapRuler& ruler = Ruler();
    checkSnapButtons(kind);
    ruler.kind = kind;
    if (QAction* settings = snapButton(TToolBars::kSnapSetting))
        settings->setEnabled(ruler.HasSettings());
    if (kind == CSnapRuler::kVanish) {
        // With fewer than four vanishing entries the ruler is incomplete, so placement starts
        // over: a count of 3 goes back to 0 with editing on.
        if (ruler.vanishCount < 4)
            onSnapSettingButton();
    } else if (kind == CSnapRuler::kCurve) {
        // Choosing the curve again while its points are being placed ends the editing. If fewer
        // than three saved points exist, the next test clears both point lists and turns editing
        // back on.
        if (ruler.editing && !ruler.points.empty())
            ruler.editing = false;
        if (ruler.savedPoints.size() < 3)
            onSnapSettingButton();
    }
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->onUpdateDirty();
    return true;
}

void MainWindow::onSnap(int type)
{
    // Type 0 only unchecks the buttons and leaves the ruler's kind as it was. Types 1 to 9 map to
    // kinds 0 to 8, so type 4 selects kind 3; other values are ignored.
    if (type == 0) {
        checkSnapButtons(-1);
        return;
    }
    if (type >= 1 && type <= 9)
        chooseSnapKind(type - 1);
}

// In these slots updateSnapButton has the last word on the settings button: chooseSnapKind enables
// it from HasSettings alone, while updateSnapButton also requires a canvas and no editing in
// progress.
void MainWindow::onSnapOff() { chooseSnapKind(CSnapRuler::kOff), updateSnapButton(); }
void MainWindow::onSnapParaButton() { chooseSnapKind(CSnapRuler::kParallel), updateSnapButton(); }
void MainWindow::onSnapXY() { chooseSnapKind(CSnapRuler::kXY), updateSnapButton(); }
void MainWindow::onSnapFour() { chooseSnapKind(CSnapRuler::kVanish), updateSnapButton(); }
void MainWindow::onSnapRadial() { chooseSnapKind(CSnapRuler::kRadial), updateSnapButton(); }
void MainWindow::onSnapCircle() { chooseSnapKind(CSnapRuler::kCircle), updateSnapButton(); }
void MainWindow::onSnapCurve() { chooseSnapKind(CSnapRuler::kCurve), updateSnapButton(); }
void MainWindow::onSnap3D() { chooseSnapKind(CSnapRuler::k3D), updateSnapButton(); }
void MainWindow::onSnapGrid() { chooseSnapKind(CSnapRuler::kGrid), updateSnapButton(); }

// Unlike onSnapParaButton, this flips the editing flag, so repeated presses enter and leave
// editing. Without a canvas the flag stays as it is.
void MainWindow::onSnapParaShortcut()
{
    chooseSnapKind(CSnapRuler::kParallel);
    if (WidgetCanvas* canvas = currentCanvas()) {
        CSnapRuler& ruler = Ruler();
        ruler.editing = !ruler.editing;
        canvas->onUpdate();
    }
    updateSnapButton();
}

// Puts the ruler into editing and resets what the current kind needs for a fresh placement. Kinds
// without a case keep their values.
void MainWindow::onSnapSettingButton()
{
    WidgetCanvas* canvas = currentCanvas();
    if (!canvas || !canvas->GetController())
        return;
    CSnapRuler& ruler = Ruler();
    ruler.editing = true;
    switch (ruler.kind) {
    case CSnapRuler::kParallel:
        if (const CCanvasView* view = canvas->GetController()->GetView()) {
            double cx = 0.0, cy = 0.0;
            // The handle starts at the middle of the visible widget, converted to canvas
            // coordinates, so it appears in view whatever part of the canvas is shown. The casts
            // drop the fraction.
            view->WindowToCanvas(canvas->width() / 2.0, canvas->height() / 2.0, cx, cy);
            ruler.handleX = int(cx);
            ruler.handleY = int(cy);
        }
        break;
    case CSnapRuler::kVanish:
        ruler.vanishCount = 0;
        break;
    case CSnapRuler::kCurve:
        ruler.points.clear();
        ruler.savedPoints.clear();
        break;
    default:
        break;
    }
    canvas->onUpdate();
    updateSnapButton();
}

void MainWindow::updateSnapButton()
{
    QAction* settings = snapButton(TToolBars::kSnapSetting);
    if (!settings)
        return;
    const CSnapRuler& ruler = Ruler();
    settings->setEnabled(currentCanvas() && !ruler.editing && ruler.HasSettings());
}

// Brings the buttons in line with a ruler whose kind was changed without chooseSnapKind, as
// loadSnap does.
void MainWindow::applySnapButton() { checkSnapButtons(Ruler().kind); }

void MainWindow::onSnapSave()
{
    // The dialog runs its own event loop, in which the canvas can be destroyed. QPointer then
    // turns null, where a plain pointer would dangle.
    const QPointer<WidgetCanvas> canvas = currentCanvas();
    if (!DocumentOf(canvas))
        return;
    DialogSnap dialog(this);
    dialog.nameEdit()->setText(trTool(72));
    dialog.nameEdit()->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The canvas may have gone while the dialog was open.
    CDocument* doc = DocumentOf(canvas);
    if (!doc)
        return;
    TSnap snap;
    snap.FromRuler(Ruler());
    snap.name = dialog.nameEdit()->text();
    std::vector<TSnap>& snaps = doc->GetSnaps();
    // New entries go to the front, and loadSnap also moves the one it loads there. With ten
    // entries stored, an eleventh pushes out the last, which is the one saved or loaded longest
    // ago.
    snaps.insert(snaps.begin(), std::move(snap));
    if (snaps.size() > size_t(kMaxSavedSnaps))
        snaps.erase(snaps.begin() + kMaxSavedSnaps, snaps.end());
}

void MainWindow::loadSnap(int index)
{
    WidgetCanvas* canvas = currentCanvas();
    CDocument* doc = DocumentOf(canvas);
    if (!doc)
        return;
    std::vector<TSnap>& snaps = doc->GetSnaps();
    if (index < 0 || index >= int(snaps.size()))
        return;
    // Moves the chosen entry to the front and keeps the order of the others: index 2 in A B C D
    // gives C A B D. The slot numbers therefore refer to current positions, not to fixed entries.
    if (index > 0)
        std::rotate(snaps.begin(), snaps.begin() + index, snaps.begin() + index + 1);
    Ruler().LoadFromSnap(snaps.front());
    applySnapButton();
    canvas->onUpdateDirty();
}

void MainWindow::onSnap0() { loadSnap(0); }
void MainWindow::onSnap1() { loadSnap(1); }
void MainWindow::onSnap2() { loadSnap(2); }
void MainWindow::onSnap3() { loadSnap(3); }
void MainWindow::onSnap4() { loadSnap(4); }
void MainWindow::onSnap5() { loadSnap(5); }
void MainWindow::onSnap6() { loadSnap(6); }
void MainWindow::onSnap7() { loadSnap(7); }
void MainWindow::onSnap8() { loadSnap(8); }
void MainWindow::onSnap9() { loadSnap(9); }

namespace {

// Strokes the ruler's points with the current canvas's tool controller; does nothing if the
// canvas, its controller or the tools are absent. That test comes before BeginWaitCursor, so no
// return path skips EndWaitCursor.
void DrawAlongCurve(MainWindow& window, bool fade)
{
    WidgetCanvas* canvas = window.currentCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    CToolController* tools = controller ? controller->GetToolController() : nullptr;
    if (!tools)
        return;
    BeginWaitCursor();
    // A copy: the stroke may not read the ruler it changes.
    const std::vector<TPointD> points = Ruler().points;
    tools->StrokeShapeWithBrush(points, fade, true);
    EndWaitCursor();
    window.mangaUpdate(0x920);
}

}  // namespace

void MainWindow::onSnapDraw() { DrawAlongCurve(*this, false); }
void MainWindow::onSnapDrawFade() { DrawAlongCurve(*this, true); }

// The path tool is selected after the add step in every case, since addSnap3DLayer reports no
// result to test.
void MainWindow::onSnapAdd3D()
{
    addSnap3DLayer();
    setPathTool();
}

// The layer command's add step for the 3D perspective layer, named by the Snap menu's text 12.
void MainWindow::addSnap3DLayer() { addLayerOfKind(CToolController::kAdd3D); }
