// The Color menu's commands: the paint context's colours, the colour panel's picker and the palette
// panel's pages, with the palette files (.qpl) and colour swatches (.aco).

#include <QAction>
#include <QMessageBox>

#include "app/interface_helpers.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "fileio/aco_palette.h"
#include "i18n/tool_texts.h"
#include "ui/file_dialogs.h"
#include "ui/gradient_editor.h"
#include "ui/main_window.h"
#include "ui/settings_lists.h"
#include "ui/ui_main_window.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_palette.h"

namespace {

// Carries out the Color menu: colour commands change the paint context and then refresh the panels
// that show it, while palette commands work on pages of the palette panel. Imports read a file
// into a temporary list and swap it into the page only when it holds colours, after which the menu
// slot syncs the panel. The panels may be null, and the commands check for that before touching
// them.
CPaintContext& ColorMenuPaint() { return CAppCore::Get()->GetPaintContext(); }

void ColorMenuWarning(QWidget* parent, const char* text)
{
    // The text is decoded as Latin-1, so callers must pass plain literals and not UTF-8 with wider
    // characters.
    QMessageBox::warning(parent, QString(), QString::fromLatin1(text), QMessageBox::Ok);
}

// The page replaced by colours read into a list of their own, only when the file gave at least one.
bool ReplacePaletteRead(WidgetPalette::Page* page, WidgetPalette::Page&& read)
{
    // The null test covers a missing panel as well as a page number the panel has no page for. An
    // empty read returns before the move, so the old colours survive a failed import.
    if (!page || read.empty())
        return false;
    *page = std::move(read);
    return true;
}

}  // namespace

// Brings the views of the paint colours up to date after a change; onColorSwap and
// onColorInitialize call it once the context holds the new values.
void MainWindow::refreshColors()
{
    if (m_color)
        m_color->updateColors();
    if (m_palette)
        m_palette->syncPalette();
    refreshGradientEditor();
    updateGradPreview(0);
}

void MainWindow::onColorTrans()
{
    if (isMenuForbidden())
        return;
    // The context copies the check state of the menu action, so the action must already have
    // toggled when this runs.
    ColorMenuPaint().transparentColor = form().action_ColorTrans->isChecked();
    if (m_color)
        m_color->updateColors();
}

void MainWindow::onColorSwap()
{
    // Swapping is refused while the transparent colour is checked, leaving both colours as they
    // are.
    if (isMenuForbidden() || form().action_ColorTrans->isChecked())
        return;
    ColorMenuPaint().SwapColors();
    refreshColors();
}

void MainWindow::onColorInitialize()
{
    if (isMenuForbidden())
        return;
    ColorMenuPaint().ResetColors();
    refreshColors();
}

void MainWindow::onColorSelectedPalette() { isMenuForbidden(); }
void MainWindow::onColorRestore() { isMenuForbidden(); }

void MainWindow::onColorBar()
{
    if (!isMenuForbidden() && m_color)
        m_color->picker()->setPickerMode(WidgetColorPicker::kModeHueBar);
}

void MainWindow::onColorWheel()
{
    if (!isMenuForbidden() && m_color)
        m_color->picker()->setPickerMode(WidgetColorPicker::kModeHueWheel);
}

void MainWindow::onColorClearPalette()
{
    if (m_palette)
        m_palette->clearCurrentPalette();
}

void MainWindow::onColorLargePalette()
{
    if (!m_palette)
        return;
    // The new size is derived from the palette alone and applied to the history too, so the two
    // end up equal even if they differed before: palette small and history large gives large for
    // both.
    const bool large = !m_palette->list()->largeCells();
    m_palette->list()->setLargeCells(large);
    // The cell size is set before relayout so that the new layout is worked out from it.
    m_palette->list()->relayout();
    if (m_colorHistory) {
        m_colorHistory->list()->setLargeCells(large);
        m_colorHistory->list()->relayout();
    }
}

void MainWindow::onColorLockPalette()
{
    if (m_palette)
        m_palette->list()->setLocked(!m_palette->list()->locked());
}

void MainWindow::onColorGradEdit() { showGradientEditor(); }

// ---- Palette files ----

bool MainWindow::importPaletteFile(const QString& path, int page)
{
    WidgetPalette::Page read;
    ReadPaletteFile(path, read);
    // The read's own result is not consulted; whether any colours arrived decides success. The
    // caller syncs the panel.
    return ReplacePaletteRead(m_palette ? m_palette->page(page) : nullptr, std::move(read));
}

bool MainWindow::exportAcoPalette(const QString& path, int page)
{
    const WidgetPalette::Page* colors = m_palette ? m_palette->page(page) : nullptr;
    // A missing panel or page gives false without a file being written.
    return colors && WriteAcoFile(path, *colors);
}

bool MainWindow::importAcoPalette(const QString& path, int page)
{
    WidgetPalette::Page read;
    // A failed read returns here, so colours read before the failure never reach the page.
    if (!ReadAcoFile(path, read))
        return false;
    return ReplacePaletteRead(m_palette ? m_palette->page(page) : nullptr, std::move(read));
}

void MainWindow::onColorExportPalette()
{
    const QString path = saveFileDialog(this, trTool(181), saveFolder(), trTool(182));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty() || !m_palette)
        return;
    savePaletteFile(path, m_palette->currentPage());
}

void MainWindow::onColorImportPalette()
{
    const QString path = openFileDialog(this, trTool(180), desktopFolderPath(), trTool(182));
    if (path.isEmpty() || !m_palette)
        return;
    if (importPaletteFile(path, m_palette->currentPage()))
        m_palette->syncPalette();
}

void MainWindow::onColorExportACO()
{
    const QString path = saveFileDialog(this, trTool(184), desktopFolderPath(), trTool(185));
    if (path.isEmpty() || !m_palette)
        return;
    if (!exportAcoPalette(path, m_palette->currentPage()))
        ColorMenuWarning(this, "Save ACO Failed");
}

void MainWindow::onColorImportACO()
{
    const QString path = openFileDialog(this, trTool(183), desktopFolderPath(), trTool(185));
    if (path.isEmpty() || !m_palette)
        return;
    // The page's contents were replaced behind the panel's back, so it has to be synced; on
    // failure the page is unchanged and only the warning is shown.
    if (importAcoPalette(path, m_palette->currentPage()))
        m_palette->syncPalette();
    else
        ColorMenuWarning(this, "Not supported ACO format");
}
