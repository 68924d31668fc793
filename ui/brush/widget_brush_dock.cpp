// The brush dock's button row and its file drops.

#include <QAction>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "brush/base/brush_info.h"
#include "brush/script_globals.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "fileio/brush_file.h"
#include "i18n/brush_texts.h"
#include "i18n/panel_texts.h"
#include "i18n/save_close_texts.h"
#include "i18n/tool_texts.h"
#include "ui/brush/brush_dock_files.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/icon_manager.h"
#include "ui/panel_manager.h"

namespace {

// Without a current canvas this is false, so files can still be dropped while no canvas is open;
// with one, the canvas record decides.
bool DockInputBusy()
{
    const TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    return canvas && canvas->IsInputBusy();
}

// A missing core counts as "not the eraser", so onAdd then falls through to the ordinary menu.
bool EraserToolCurrent()
{
    CAppCore* core = CAppCore::Get();
    return core && core->GetToolState().IsEraserTool();
}

}  // namespace

// ---- The button row ----

WidgetBrushBottom::WidgetBrushBottom(WidgetBrushList* list, QWidget* parent) : QWidget(parent), m_list(list)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(ScaleByDpiCeil(20), ScaleByDpiCeil(20)));
    layout->addWidget(m_toolBar);

    // Builds one toolbar action and hands it back so that updatePanel can enable or disable it
    // later. The member pointer is captured by value because the connection outlives this local
    // helper.
    const auto button = [this](const char* icon, int tip, void (WidgetBrushBottom::*slot)()) {
        QAction* action = newIconAction(QStringLiteral(":/images/") + QLatin1String(icon), tr(""), this, true);
        action->setStatusTip(trBrushList(tip));
        connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        m_toolBar->addAction(action);
        return action;
    };
    m_store = button("icon_shop", 21, &WidgetBrushBottom::onAddStore);
    m_toolBar->addSeparator();
    m_add = button("icon_file", 0, &WidgetBrushBottom::onAdd);
    m_group = button("icon_folder", 7, &WidgetBrushBottom::onFolder);
    m_duplicate = button("icon_copy", 1, &WidgetBrushBottom::onDuplicate);
    m_toolBar->addSeparator();
    m_delete = button("icon_trash", 2, &WidgetBrushBottom::onRemove);

    // The position in this table is also the index into m_menu: updateAddMenu switches entries 2
    // and 3 (the two canvas entries), and onAdd puts entry 5 below a separator. Moving a row means
    // changing those indices too.
    static const struct {
        int text;
        void (WidgetBrushBottom::*slot)();
    } kMenu[6] = {
        {0, &WidgetBrushBottom::onAddNormal},       {4, &WidgetBrushBottom::onAddBitmap},
        {10, &WidgetBrushBottom::onAddCanvasMerged}, {11, &WidgetBrushBottom::onAddCanvasLayer},
        {5, &WidgetBrushBottom::onAddScript},       {20, &WidgetBrushBottom::onAddPreset},
    };
    // The six actions are made once and belong to this widget. onAdd only lends them to a
    // temporary QMenu, which does not take ownership, so they survive each popup.
    for (int i = 0; i < 6; ++i) {
        m_menu[i] = new QAction(trBrushList(kMenu[i].text) + QStringLiteral("..."), this);
        const auto slot = kMenu[i].slot;
        connect(m_menu[i], &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    }
}

// Runs after each list operation started here, whether or not a brush was really added. The
// control bar and the preview may not have been built yet, hence the null checks.
void WidgetBrushBottom::refresh()
{
    updatePanel();
    PanelManager& panels = PanelManager::instance();
    if (panels.brushControl)
        panels.brushControl->updateControl();
    if (panels.brushPreview) {
        panels.brushPreview->setBrush();
        panels.brushPreview->renderPreview();
    }
}

// The delete button needs two entries, so it cannot empty the list: 0 brushes disable both
// duplicate and delete, 1 enables only duplicate, 2 or more enable both. A null list counts as 0.
void WidgetBrushBottom::updatePanel()
{
    const int n = m_list ? m_list->count() : 0;
    m_add->setEnabled(true);
    m_duplicate->setEnabled(n > 0);
    m_delete->setEnabled(n > 1);
}

// Both canvas entries need a canvas. The layer entry is also disabled for a document with exactly
// one layer: one layer leaves only the merged entry usable, two leave both. A canvas without a
// document keeps both enabled.
void WidgetBrushBottom::updateAddMenu()
{
    const TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    const CDocument* document =
        canvas && canvas->controller ? canvas->controller->GetDocument() : nullptr;
    m_menu[2]->setEnabled(canvas != nullptr);
    m_menu[3]->setEnabled(canvas != nullptr && (!document || document->GetLayerCount() != 1));
}

// With the eraser tool current there is nothing to choose, so an eraser is added at once.
// Otherwise the canvas entries are brought up to date just before each popup, since the canvas and
// its layer count can change between two clicks. exec blocks until the menu closes; the chosen
// action calls its own slot through the connection made in the constructor, so the return value is
// not needed.
void WidgetBrushBottom::onAdd()
{
    if (EraserToolCurrent()) {
        onAddEraser();
        return;
    }
    updateAddMenu();
    QMenu menu;
    for (int i = 0; i < 5; ++i)
        menu.addAction(m_menu[i]);
    menu.addSeparator();
    menu.addAction(m_menu[5]);
    menu.exec(QCursor::pos());
}

// The order is the same in each add slot: change the list first, then refresh, because updatePanel
// reads the list's new count.
void WidgetBrushBottom::onAddNormal()
{
    m_list->addBrush();
    refresh();
}

void WidgetBrushBottom::onAddBitmap()
{
    m_list->addMaterialBrush();
    refresh();
}

void WidgetBrushBottom::onAddScript()
{
    m_list->addScriptBrush();
    refresh();
}

// The argument selects the source: 0 here for the merged canvas, 1 in onAddCanvasLayer for the
// layer.
void WidgetBrushBottom::onAddCanvasMerged()
{
    m_list->addBitmapBrushFromCanvas(0);
    refresh();
}

void WidgetBrushBottom::onAddCanvasLayer()
{
    m_list->addBitmapBrushFromCanvas(1);
    refresh();
}

void WidgetBrushBottom::onAddPreset()
{
    m_list->addPresetBrush();
    refresh();
}

void WidgetBrushBottom::onAddStore()
{
    m_list->showBrushStore();
    refresh();
}

void WidgetBrushBottom::onAddEraser()
{
    m_list->addEraser();
    refresh();
}

void WidgetBrushBottom::onFolder()
{
    m_list->addGroup();
    refresh();
}

// ---- Drops ----

QSize WidgetBrush::sizeHint() const { return QSize(ScaleByDpiCeil(240), ScaleByDpiCeil(80)); }

// Accepts the drag without looking at its contents; sorting by file kind happens per path in
// dropFiles, where kNone is skipped silently.
void WidgetBrush::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void WidgetBrush::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths << url.toLocalFile();
    dropFiles(paths);
}

// Handles the paths one by one, so one bad file does not stop the others. Failed tips and brush
// files are gathered into a single warning at the end, while scripts report their own failures
// inside addScriptBrush. The busy check is made once, before the first file is touched.
void WidgetBrush::dropFiles(const QStringList& paths)
{
    if (DockInputBusy())
        return;
    QStringList failed;
    for (const QString& path : paths) {
        switch (brushDropKindOf(path)) {
        case EBrushDropKind::kTip: {
            QString base;
            // An unusable image is not copied at all, and the empty string then stands for both
            // kinds of failure. base is filled by the copy call and passed on to makeBitmapBrush.
            // The break below leaves only the switch, so the loop goes on with the next path.
            const QString copy = isUsableTipFile(path) ? copyImageToTipFolder(path, base) : QString();
            if (copy.isEmpty()) {
                failed << path;
                break;
            }
            CBrushInfo brush;
            brush.SetDefaults();
            makeBitmapBrush(brush, copy, base);
            if (!m_list->insertBrush(brush))
                failed << path;
            break;
        }
        case EBrushDropKind::kBrush: {
            CBrushInfo brush;
            brush.SetDefaults();
            // The short circuit matters: the brush is inserted only after the file was read
            // successfully, and either failure puts the path on the list once.
            if (!ReadBrushFile(path, brush, AppContext().BrushTipFolder(), AppContext().BrushTextureFolder()) ||
                !m_list->insertBrush(brush))
                failed << path;
            break;
        }
        case EBrushDropKind::kScript:
            addScriptBrush(path);
            break;
        case EBrushDropKind::kNone:
            break;
        }
    }
    // Done once after the loop instead of per inserted brush.
    m_list->updateLayout();
    if (!failed.isEmpty())
        MainWindowHost().Warn(trTool(67) + QStringLiteral("\n\n") + failed.join(QLatin1Char('\n')));
}

// The script is tried from its original place first and copied to the script folder only when the
// trial neither fails nor runs too slowly, so a rejected script goes no further. Each of these
// early exits shows its own warning and returns false.
bool WidgetBrush::addScriptBrush(const QString& path)
{
    const TScriptTrial trial = tryBrushScript(path);
    if (trial.result == TScriptTrial::kTooSlow) {
        MainWindowHost().Warn(trBrushList(6));
        return false;
    }
    if (trial.result == TScriptTrial::kFailed) {
        MainWindowHost().Warn(trBrushMessage(7) + QStringLiteral("\n\n") + trial.error);
        return false;
    }
    QString base;
    const QString copy = copyScriptToScriptFolder(path, base);
    if (copy.isEmpty()) {
        MainWindowHost().Warn(trSaveClose(3) + QStringLiteral("\n\n") + AppContext().BrushScriptFolder());
        return false;
    }
    CBrushInfo brush;
    brush.SetDefaults();
    makeScriptBrush(brush, copy, base);
    // Needs the brush that makeScriptBrush has just set up from the copied script, so it must
    // follow that call and come before the insertion.
    ReadScriptParams(brush, true, true);
    return m_list->insertBrush(brush) != nullptr;
}
