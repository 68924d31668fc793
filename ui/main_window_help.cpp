// The Help menu: the information pages, the restores of the presets, the language choice and the switches.

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "app/web_dialogs.h"
#include "app/web_request.h"
#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/view_options.h"
#include "core/util/parallel_for.h"
#include "fileio/gradient_presets.h"
#include "i18n/common_texts.h"
#include "ui/dialogs/developer/dialog_about.h"
#include "ui/dialogs/developer/dialog_debug.h"
#include "ui/gradient_editor.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/canvas/widget_canvas.h"

namespace {

// True only for OK. Closing the box with Escape counts as Cancel, so the caller then changes
// nothing.
bool AskOkCancel(QWidget* parent, const QString& text)
{
    return QMessageBox::question(parent, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

// Returns a reference, so the switches below write straight into the options held by the
// application core.
CViewOptions& HelpViewOptions() { return CAppCore::Get()->GetViewOptions(); }

}  // namespace

void MainWindow::onHelpOfficial()
{
    BeginWaitCursor();
    QDesktopServices::openUrl(QUrl(TamrelNet::officialWebsite(), QUrl::TolerantMode));
    EndWaitCursor();
}

void MainWindow::onHelpAbout()
{
    // exec() blocks until the dialog closes. Without the delete, a dialog parented to this window
    // could stay in memory as long as the window does.
    auto* dialog = new DialogAbout(this);
    dialog->exec();
    delete dialog;
}

void MainWindow::onHelpStaff() { runStaffDialog(this); }

void MainWindow::onHelpDebugDialog()
{
    // Created on first use and then kept, so later calls show the same dialog again. show() does
    // not block, which is why it is not deleted here.
    if (!m_debugDialog)
        m_debugDialog = new DialogDebug2(this);
    m_debugDialog->show();
}

void MainWindow::onHelpRestoreBrushIK()
{
    if (!AskOkCancel(this, trCommon(0)))
        return;
    BeginWaitCursor();
    // The brush list panel can be null, in which case nothing is restored even after OK.
    if (WidgetBrushList* list = PanelManager::instance().brushList())
        list->restoreBuiltinBrushes();
    EndWaitCursor();
}

// Replaces the whole list: it is emptied before the built-in gradients are loaded, so gradients
// added by the user are lost, hence the question first. The current index must be reset too, as
// the old one could lie past the end of the new list.
void MainWindow::onHelpRestoreGrads()
{
    if (!AskOkCancel(this, trCommon(1)))
        return;
    BeginWaitCursor();
    m_gradientList.clear();
    builtinGradients(m_gradientList);
    // The first gradient becomes current, whether or not the editor was ever opened.
    m_gradIndex = 0;
    // The editor can be null. If there is one, it has to select the first entry again, because its
    // earlier selection referred to the replaced list.
    if (DialogGradEdit* editor = gradientEditor()) {
        editor->selectIndex(0);
        editor->prop()->refresh();
    }
    refreshGradientEditor();
    EndWaitCursor();
}

// Choosing the language already set does nothing. Otherwise the message is shown, the index stored
// and the window closed; nothing here retranslates the open window. The index is stored before
// close(), so code that runs on closing already sees the new value.
void MainWindow::onHelpLangIndex(int index)
{
    if (index == m_languageIndex)
        return;
    QMessageBox::information(this, QString(), toolText(66));
    m_languageIndex = index;
    close();
}

// The entries pass fixed indexes from 0 to 13. Renumbering them would change what a value held in
// m_languageIndex means.
void MainWindow::onHelpLangAuto() { onHelpLangIndex(0); }
void MainWindow::onHelpLangEnglish() { onHelpLangIndex(1); }
void MainWindow::onHelpLangJapanese() { onHelpLangIndex(2); }
void MainWindow::onHelpLangChineseSimp() { onHelpLangIndex(3); }
void MainWindow::onHelpLangChineseTrad() { onHelpLangIndex(4); }
void MainWindow::onHelpLangKorean() { onHelpLangIndex(5); }
void MainWindow::onHelpLangPortugues() { onHelpLangIndex(6); }
void MainWindow::onHelpLangSpanish() { onHelpLangIndex(7); }
void MainWindow::onHelpLangGerman() { onHelpLangIndex(8); }
void MainWindow::onHelpLangFrench() { onHelpLangIndex(9); }
void MainWindow::onHelpLangRussian() { onHelpLangIndex(10); }
void MainWindow::onHelpLangHindi() { onHelpLangIndex(11); }
void MainWindow::onHelpLangBengali() { onHelpLangIndex(12); }
void MainWindow::onHelpLangPolish() { onHelpLangIndex(13); }

// ---- Switches ----

void MainWindow::onHelpMT() { SetMultiThreadEnabled(!IsMultiThreadEnabled()); }
void MainWindow::onHelpBrushDirty() { SetBrushDirtyMode(!IsBrushDirtyMode()); }
void MainWindow::onHelpFastKVP() { m_saveKvpFast = !m_saveKvpFast; }

void MainWindow::onHelpEventThread()
{
    CViewOptions& options = HelpViewOptions();
    options.threadedInput = !options.threadedInput;
}

// Only flips the option; unlike the stroke and fragment switches below, it does not lay out the
// canvas.
void MainWindow::onHelpDebugUpdateRegion()
{
    CViewOptions& options = HelpViewOptions();
    options.debugUpdateTint = !options.debugUpdateTint;
}

void MainWindow::onHelpDebugShowStroke()
{
    CViewOptions& options = HelpViewOptions();
    options.debugShowStroke = !options.debugShowStroke;
    // Laid out after the flip so that the new value is in force. Only the current canvas is
    // handled, and with none open just the option changes.
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->layoutCanvas();
}

void MainWindow::onHelpDebugShowFragment()
{
    CViewOptions& options = HelpViewOptions();
    options.debugShowFragment = !options.debugShowFragment;
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->layoutCanvas();
}

void MainWindow::onHelpDebugLayer()
{
    SetDebugLayer(!IsDebugLayer());
    // Bit 0x1 runs the layerRepaint step, after the switch has changed.
    mangaUpdate(0x1);
}

void MainWindow::onHelpDebug0() {}
void MainWindow::onHelpDebug1() {}
void MainWindow::onHelpDebug2() {}
void MainWindow::onHelpDebug3() {}
void MainWindow::onHelpDebug4() {}

// Opens a new canvas window filled from the given tiles. Either image may be null and is then
// skipped; if both are given, the 64 version is set last. The images are only read through their
// pointers and are not deleted here.
void MainWindow::newCanvasFromTiles(QWidget* parent, const koru::CImageTile32* image32,
                                    const koru::CImageTile64* image64)
{
    auto* canvas = new WidgetCanvas(CAppCore::Get(), nullptr, parent);
    // A canvas that is not ready has not been handed to addCanvasWindow yet, so it is deleted here
    // and no window opens.
    if (!canvas->IsReady()) {
        delete canvas;
        return;
    }
    if (image32)
        canvas->setDocumentTiles32(*image32);
    if (image64)
        canvas->setDocumentTiles64(*image64);
    addCanvasWindow(canvas, QStringLiteral("Untitled"));
}
