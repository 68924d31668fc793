/*
 * Carries out the commands of the brush list: editing groups, importing and exporting brush files,
 * and adding brushes from presets, scripts, pictures or the canvas. Dialogs are reached through
 * BrushListPrompts() or CanvasPrompts(), so they can be replaced. showContextMenu stores the
 * clicked group in m_contextGroup, and the rename, delete and move commands work on that index.
 * Apart from scripts, which go to the brush dock, new brushes are handed to insertBrush, which may
 * refuse them. Pictures are first copied into the tip folder, and addBitmapBrush then builds a
 * brush on the copy.
 */
#include "ui/brush/brush_list_commands.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <QDateTime>
#include <QFile>

#include "app/interface_helpers.h"
#include "app/web_dialogs.h"
#include "brush/base/paint_context.h"
#include "brush/brush_images.h"
#include "brush/editor/dialog_helpers.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/tool_state.h"
#include "canvas/canvas_controller.h"
#include "core/util/file_system.h"
#include "document/document.h"
#include "document/layer.h"
#include "render/band_composition.h"
#include "render/base/composite_options.h"
#include "core/util/progress.h"
#include "fileio/brush_file.h"
#include "fileio/document_resources.h"
#include "fileio/document_xml.h"
#include "fileio/load_options.h"
#include "fileio/packed_document.h"
#include "i18n/brush_texts.h"
#include "i18n/panel_texts.h"
#include "i18n/save_close_texts.h"
#include "i18n/tool_texts.h"
#include "ui/brush/brush_dock_files.h"
#include "ui/brush/brush_list_view.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/file_dialogs.h"
#include "ui/panel_manager.h"

// ---- The group dialog and the prompts ----

TBrushListPrompts DefaultBrushListPrompts()
{
    TBrushListPrompts p;
    p.groupName = [](QString& name) {
        DialogBrushFolder dialog;
        dialog.setName(name);
        // On cancel the name is left as it was; callers look only at the result.
        if (CanvasPrompts().exec(&dialog) != QDialog::Accepted)
            return false;
        name = dialog.name();
        return true;
    };
    p.preset = [](CBrushInfo& brush) {
        DialogBrushPreset dialog;
        if (CanvasPrompts().exec(&dialog) != QDialog::Accepted)
            return false;
        // The dialog and its brush end with this function, so the settings are copied out to the
        // caller's brush.
        brush.CopyFrom(dialog.brush());
        return true;
    };
    p.unifiedPreset = [](CBrushInfo& brush) {
        DialogBrushPreset2 dialog;
        if (CanvasPrompts().exec(&dialog) != QDialog::Accepted)
            return false;
        brush.CopyFrom(dialog.brush());
        return true;
    };
    p.openFile = [](const QString& caption, const QString& folder, const QString& filter) {
        return openFileDialog(nullptr, caption, folder, filter);
    };
    // exec returns only once the menu is closed. showContextMenu depends on that, because its menu
    // is a local variable.
    p.popup = [](QMenu& menu, const QPoint& pos) { menu.exec(pos); };
    return p;
}

TBrushListPrompts& BrushListPrompts()
{
    // Built on the first call and then kept for the rest of the run. The reference is writable, so
    // a replaced prompt stays in place until it is set back.
    static TBrushListPrompts prompts = DefaultBrushListPrompts();
    return prompts;
}

// ---- Group commands ----

void WidgetBrushList::addGroup()
{
    if (isInputBusy())
        return;
    QString name = trTool(72);
    if (!BrushListPrompts().groupName(name))
        return;
    // Appended at the end, so the group numbers stored in the existing brushes stay valid.
    shownList().groups.push_back({true, name});
    updateLayout();
    applyCurrentBrush();
}

void WidgetBrushList::onMenuGroupName()
{
    TList& l = shownList();
    // m_contextGroup is -1 when the last context menu was not opened on a group, and it can be out
    // of range if the groups have changed since.
    if (isInputBusy() || m_contextGroup < 0 || m_contextGroup >= int(l.groups.size()))
        return;
    // The dialog edits a copy, so a cancelled one leaves the group's name alone.
    QString name = l.groups[size_t(m_contextGroup)].name;
    if (!BrushListPrompts().groupName(name))
        return;
    l.groups[size_t(m_contextGroup)].name = name;
    updateLayout();
    applyCurrentBrush();
}

void WidgetBrushList::onMenuGroupDelete()
{
    TList& l = shownList();
    // The busy test comes first because DeleteGroup changes the list as soon as it is called.
    // DeleteGroup itself rejects an index out of range and a group that still holds brushes, so
    // neither is checked here.
    if (isInputBusy() || !brushlist::DeleteGroup(l.brushes, l.groups, m_contextGroup))
        return;
    updateLayout();
}

// MoveGroup swaps the group with its neighbour and renumbers the brushes of both: moving group 2
// up turns its brushes' number into 1 and those of group 1 into 2. m_contextGroup is not adjusted,
// so afterwards it names the neighbour that took the old place.
void WidgetBrushList::moveGroup(bool up)
{
    TList& l = shownList();
    if (isInputBusy() || !brushlist::MoveGroup(l.brushes, l.groups, m_contextGroup, up))
        return;
    updateLayout();
}

// ---- The context menus ----

void WidgetBrushList::showContextMenu(const QPoint& globalPos)
{
    // Cleared on each call, so that a menu opened away from a group doesn't leave the group
    // commands an index from an earlier one.
    m_contextGroup = -1;
    QMenu menu;
    if (m_view->hitIsGroup() && m_view->hitIndex() >= 0) {
        m_contextGroup = m_view->hitIndex();
        const TList& l = shownList();
        // For the first of three groups, holding two brushes, this allows only moving down: delete
        // needs an empty group, and there is nothing above it.
        const TGroupMenuState state =
            GroupMenuState(int(l.groups.size()), m_contextGroup, brushlist::BrushesInGroup(l.brushes, m_contextGroup));
        menu.addAction(trBrushMessage(8), this, [this] { onMenuGroupName(); });
        menu.addAction(trBrushMessage(9), this, [this] { onMenuGroupDelete(); })->setEnabled(state.canDelete);
        menu.addSeparator();
        menu.addAction(trBrushMessage(11), this, [this] { onMenuGroupUpper(); })->setEnabled(state.canMoveUp);
        menu.addAction(trBrushMessage(12), this, [this] { onMenuGroupLower(); })->setEnabled(state.canMoveDown);
    } else {
        // Without a core this counts as no eraser and both entries stay enabled; onMenuExport
        // makes its own test for the core.
        const bool eraser = CAppCore::Get() && CAppCore::Get()->GetToolState().IsEraserTool();
        menu.addAction(trBrushMessage(31) + QStringLiteral("..."), this, [this] { onMenuExport(); })
            ->setEnabled(!eraser);
        menu.addAction(trBrushMessage(32) + QStringLiteral("..."), this, [this] { onMenuImport(); })
            ->setEnabled(!eraser);
    }
    BrushListPrompts().popup(menu, globalPos);
}

// ---- Export and import ----

void WidgetBrushList::onMenuExport()
{
    CAppCore* core = CAppCore::Get();
    if (!core)
        return;
    // Exports whichever brush is current in the paint context, without asking the list view what
    // was clicked.
    const CBrushInfo& brush = core->GetPaintContext().CurrentBrush();
    const QString path = CanvasPrompts().saveFile(
        this, trBrushMessage(31), desktopFolderPath() + QLatin1Char('/') + brush.name, trBrushMessage(30));
    if (path.isEmpty())
        return;
    if (!WriteBrushFile(path, brush, AppContext().BrushTipFolder(), AppContext().BrushTextureFolder()))
        MainWindowHost().Warn(trSaveClose(3) + QStringLiteral("\n\n") + path);
}

void WidgetBrushList::onMenuImport()
{
    if (isInputBusy())
        return;
    const QStringList paths = CanvasPrompts().openFiles(this, trBrushMessage(32), desktopFolderPath(), trBrushMessage(30));
    QStringList failed;
    // A file that fails doesn't stop the others. The failures are collected and shown in one
    // message after the loop.
    for (const QString& path : paths) {
        CBrushInfo brush;
        brush.SetDefaults();
        // The insertion is tried only after a successful read, and a brush that insertBrush
        // refuses is reported just like an unreadable file.
        if (!ReadBrushFile(path, brush, AppContext().BrushTipFolder(), AppContext().BrushTextureFolder()) ||
            !insertBrush(brush))
            failed << path;
    }
    updateLayout();
    if (!failed.isEmpty())
        MainWindowHost().Warn(trTool(67) + QStringLiteral("\n\n") + failed.join(QLatin1Char('\n')));
}

// ---- Add commands ----

void WidgetBrushList::addBrush()
{
    CBrushInfo brush;
    brush.SetDefaults();
    // The editor must work on the stored entry that insertBrush returns, not on the local brush,
    // which ends with this function. A null result means the brush was refused, and no editor
    // opens.
    if (CBrushInfo* added = insertBrush(brush))
        openEditorFor(*added);
}

void WidgetBrushList::addEraser()
{
    CBrushInfo brush;
    brush.SetDefaults();
    brush.SetKindEraser();
    brush.name = trBrushMessage(kBrushMsgEraser);
    if (CBrushInfo* added = insertBrush(brush))
        openEditorFor(*added);
}

void WidgetBrushList::addPresetBrush()
{
    CBrushInfo brush;
    brush.SetDefaults();
    if (BrushListPrompts().preset(brush))
        addPresetDialogBrush(brush);
}

void WidgetBrushList::addUnifiedPresetBrush()
{
    CBrushInfo brush;
    brush.SetDefaults();
    if (BrushListPrompts().unifiedPreset(brush))
        addPresetDialogBrush(brush);
}

// Unlike addBrush, this opens no editor, since the settings were already chosen in the dialog, and
// it saves the lists at once.
void WidgetBrushList::addPresetDialogBrush(const CBrushInfo& brush)
{
    // The inserter refuses unified brushes.
    if (!insertBrush(brush))
        return;
    updateLayout();
    saveBrushLists();
}

void WidgetBrushList::addScriptBrush()
{
    const QString path = BrushListPrompts().openFile(QString(), desktopFolderPath(), QStringLiteral("Brush Script (*.bs)"));
    if (path.isEmpty())
        return;
    // Without a brush dock the chosen script is ignored.
    if (WidgetBrush* dock = PanelManager::instance().brush)
        dock->addScriptBrush(path);
}

void WidgetBrushList::addBitmapBrushFromFile()
{
    const QString path =
        BrushListPrompts().openFile(QString(), desktopFolderPath(), QStringLiteral("PNG/KVP (*.png *.kvp)"));
    if (path.isEmpty())
        return;
    // The suffix is compared in lower case, so "A.KVP" is checked too. A document may be up to
    // 2048 pixels on each side: 2048 x 2048 goes on, 2049 x 10 ends the command without a message.
    // One whose header can't be read goes on to isUsableTipFile.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("kvp")) {
        TDocumentHeader header;
        if (ReadPackedDocumentHeader(path, header) && (header.width > 2048 || header.height > 2048))
            return;
    }
    QString base;
    // An unusable file and a failed copy both give an empty path and so the same warning. The copy
    // call also supplies the base name that the new brush gets.
    const QString copy = isUsableTipFile(path) ? copyImageToTipFolder(path, base) : QString();
    if (copy.isEmpty()) {
        MainWindowHost().Warn(trTool(67) + QStringLiteral("\n\n") + path);
        return;
    }
    addBitmapBrush(copy, base);
}

// Needs an existing core, and tipFile has to be in the tip folder already. The images are loaded
// into the paint context before the brush is inserted and the editor opens on it.
void WidgetBrushList::addBitmapBrush(const QString& tipFile, const QString& name)
{
    CBrushInfo brush;
    brush.SetDefaults();
    makeBitmapBrush(brush, tipFile, name);
    LoadBrushTextures(CAppCore::Get()->GetPaintContext().brushImages, brush);
    if (CBrushInfo* added = insertBrush(brush))
        openEditorFor(*added);
}

// Mode 0 makes the tip from the merged picture; any other mode saves the document as it is, with
// its layers.
void WidgetBrushList::addBitmapBrushFromCanvas(int mode)
{
    const TCanvasRecord* canvas = MainWindowHost().CanvasForCommand();
    CDocument* document = canvas && canvas->controller ? canvas->controller->GetDocument() : nullptr;
    if (!document)
        return;
    // The limit is 1024 pixels on each side, tighter than the 2048 for a file: a canvas of 1024 x
    // 1024 is accepted, one of 1025 x 100 gets the warning.
    if (document->GetWidth() > 1024 || document->GetHeight() > 1024) {
        MainWindowHost().Warn(trBrushMessage(33));
        return;
    }
    const QString base = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hhmmss"));
    const QString temp = MakeFreeFilePath(GetPrivateTempFolder() + base + QStringLiteral(".kvp"));
    bool saved = false;
    BeginWaitCursor();
    if (mode == 0) {
        // The merged picture as the one layer of a private document.
        koru::CImageTile32 merged;
        TCompositeOptions options;
        options.background = document->GetBgColor();
        TDocumentContext context;
        CDocument single(context);
        single.InitSingleLayer(document->GetWidth(), document->GetHeight(), kLayer32bpp);
        CLayer* layer = single.GetCurrentLayer();
        // The order matters: the tiles get their size before the picture is composed into them,
        // and the layer is tested before it is filled. The first step that fails skips the rest,
        // including the save, and leaves saved false.
        saved = merged.Resize(document->GetWidth(), document->GetHeight()) &&
                CompositeDocumentToTiles(*document, merged, options) && layer &&
                layer->GetTiles32().CopyFrom(merged) && SaveDocumentToTarget(single, temp, false);
    } else {
        saved = SaveDocumentToTarget(*document, temp, false);
    }
    EndWaitCursor();
    QString name;
    const QString copy = saved ? copyImageToTipFolder(temp, name) : QString();
    // The temporary file is removed whether or not the copy worked, so this has to come after the
    // copy has been made from it.
    QFile::remove(temp);
    if (copy.isEmpty()) {
        // The message names the place that failed: the tip folder if the document was saved but
        // not copied, the temporary file if saving itself failed.
        MainWindowHost().Warn(trSaveClose(3) + QStringLiteral("\n\n") + (saved ? AppContext().BrushTipFolder() : temp));
        return;
    }
    // The brush is named after the time stamp in base, not after the name that
    // copyImageToTipFolder returned.
    addBitmapBrush(copy, base);
}

void WidgetBrushList::showBrushStore() { openBrushStore(); }
