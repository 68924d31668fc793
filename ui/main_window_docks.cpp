// The docks of the ten panels, their visibility bookkeeping and the Window menu's commands.

#include <QApplication>
#include <QDockWidget>
#include <QMessageBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProxyStyle>
#include <QSettings>
#include <QStatusBar>
#include <QStyleFactory>

#include <memory>

#include "app/interface_helpers.h"
#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/view_options.h"
#include "i18n/tool_texts.h"
#include "canvas/base/style_colors.h"
#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "ui/layout_file.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"
#include "ui/ui_main_window.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/widget_central.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/widget_reference.h"

namespace {

// Builds one dock for each panel and keeps the docks, the panels and the saved window layout in
// step. A panel index is the common key: it selects the row of the dock table, the panel widget
// and the entry in the dock array. buildDocks has to run before fillPanelManager, which hands the
// finished panel pointers to the PanelManager. Show/Hide and layout initialization then work on
// the docks through Qt's saved state, with the panels' tracking flag raised during Show/Hide.
struct TDockRow {
    // Qt's saveState and restoreState identify docks by object name, so changing one makes stored
    // layouts lose track of that dock.
    const char* objectName;
    // Text id passed to trTool for the dock's title.
    int titleId;
    Qt::DockWidgetArea area;
};

// In the order buildDocks builds them (the panel index order).
const TDockRow kDockRows[MainWindow::kPanelCount] = {
    {"DockColor", 40, Qt::LeftDockWidgetArea},        {"DockColorHistory", 49, Qt::LeftDockWidgetArea},
    {"DockPalette", 46, Qt::LeftDockWidgetArea},      {"DockBrushPreview", 45, Qt::LeftDockWidgetArea},
    {"DockBrushControl", 41, Qt::LeftDockWidgetArea}, {"DockBrush", 42, Qt::LeftDockWidgetArea},
    {"DockNavi", 43, Qt::RightDockWidgetArea},        {"DockLayer", 44, Qt::RightDockWidgetArea},
    {"DockReference", 47, Qt::RightDockWidgetArea},   {"DockBrushSize", 48, Qt::RightDockWidgetArea},
};

// The order of setAllDocksVisible and of Show/Hide's hiding: Brush Size before the right-hand docks.
const int kDockShowOrder[MainWindow::kPanelCount] = {
    MainWindow::kPanelColor,        MainWindow::kPanelColorHistory, MainWindow::kPanelPalette,
    MainWindow::kPanelBrushPreview, MainWindow::kPanelBrushControl, MainWindow::kPanelBrush,
    MainWindow::kPanelBrushSize,    MainWindow::kPanelNavi,         MainWindow::kPanelLayer,
    MainWindow::kPanelReference};

}  // namespace

// Maps an index to its panel member. The result is null for an index outside the list and for a
// panel not built yet, so loops test it before use.
PanelWidget* MainWindow::panel(int index) const
{
    switch (index) {
    case kPanelColor: return m_color;
    case kPanelColorHistory: return m_colorHistory;
    case kPanelPalette: return m_palette;
    case kPanelBrushPreview: return m_brushPreview;
    case kPanelBrushControl: return m_brushControl;
    case kPanelBrush: return m_brush;
    case kPanelNavi: return m_navi;
    case kPanelLayer: return m_layer;
    case kPanelReference: return m_reference;
    case kPanelBrushSize: return m_brushSizePanel;
    default: return nullptr;
    }
}

QDockWidget* MainWindow::dock(int index) const
{
    // Out-of-range indexes give null, and the lower bound is tested before the cast, since -1 as
    // size_t would be a huge index.
    return index >= 0 && index < kPanelCount ? m_docks[size_t(index)] : nullptr;
}

WidgetBrushList* MainWindow::brushList() const { return m_brush ? m_brush->brushList() : nullptr; }

void MainWindow::buildDocks()
{
    // The panels have to exist before the loop below, which fetches them through panel(i). They
    // are created without a parent; setWidget and addDockWidget then place them in the window's
    // ownership tree.
    m_color = new WidgetColor;
    m_colorHistory = new WidgetColorHistory;
    m_palette = new WidgetPalette;
    m_brushPreview = new WidgetBrushPreview;
    m_brushControl = new WidgetBrushControl;
    m_brush = new WidgetBrush;
    m_navi = new WidgetNavi;
    m_layer = new WidgetLayer;
    m_reference = new WidgetReference;
    m_brushSizePanel = new WidgetBrushSize;
    // The panel receives the address of the window's own list, so m_brushSizes must outlive the
    // panel's use of it.
    m_brushSizePanel->setSizeList(&m_brushSizes);
    for (int i = 0; i < kPanelCount; ++i) {
        // Row i describes the dock of panel i, so the table and the panel index constants must be
        // reordered together.
        const TDockRow& row = kDockRows[i];
        auto* dock = new QDockWidget;
        dock->setObjectName(QLatin1String(row.objectName));
        dock->setWindowTitle(trTool(row.titleId));
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        dock->setWidget(panel(i));
        addDockWidget(row.area, dock);
        m_docks[size_t(i)] = dock;
    }
    setDockNestingEnabled(true);
}

void MainWindow::fillPanelManager()
{
    // The panel steps of mangaUpdate.
    TPanelRefresh& p = m_panelRefresh;
    // These callbacks look the panels up through this when they run and do not test for null, so
    // they may be called only after buildDocks and while the window is alive.
    p.layerRepaint = [this] { m_layer->layerList()->update(); };
    p.layerLayout = [this] { m_layer->layerList()->updateLayout(); };
    p.layerActive = [this] { m_layer->layerList()->scrollToCurrent(); };
    p.layerPanelUpdateControls = [this] { m_layer->layerPanel()->updateControls(); };
    p.layerBottomUpdatePanel = [this] { m_layer->layerBottom()->updatePanel(); };
    p.naviRepaint = [this] { m_navi->naviMain()->update(); };
    p.naviRebuild = [this] { m_navi->naviMain()->updateThumbnail(true); };
    p.colorRepaint = [this] { m_color->repaintAll(); };
    p.colorReread = [this] { m_color->updateColors(); };
    p.brushPreviewTakeCurrent = [this] { m_brushPreview->setBrush(); };
    p.brushPreviewRender = [this] { m_brushPreview->renderPreview(); };
    p.brushControlRefresh = [this] { m_brushControl->updateControl(); };
    p.brushListRepaint = [this] { brushList()->update(); };

    // The pointers are passed by their present value: a panel or central widget created later
    // would not be known to the manager.
    PanelManager::instance().registerPanels(this, m_navi, m_layer, m_brush, m_brushControl, m_brushPreview,
                                            m_brushSizePanel, m_color, m_colorHistory, m_palette, m_central,
                                            m_reference);
}

// Sets the same flag on the panels that exist. Callers that raise it must lower it again, as
// onWindowShowHide does around its bulk change.
void MainWindow::setPanelTrackingSuspended(bool on)
{
    for (int i = 0; i < kPanelCount; ++i)
        if (PanelWidget* p = panel(i))
            p->trackingSuspended = on;
}

void MainWindow::applyPanelVisibility()
{
    // Tracking is resumed before the loop, so these hides, unlike those of onWindowShowHide,
    // happen with the flag down.
    setPanelTrackingSuspended(false);
    for (int i = 0; i < kPanelCount; ++i)
        if (panel(i) && panel(i)->hiddenFlag && m_docks[size_t(i)])
            m_docks[size_t(i)]->hide();
}

void MainWindow::setAllDocksVisible(bool on)
{
    for (int i : kDockShowOrder)
        if (QDockWidget* d = dock(i))
            d->setVisible(on);
}

void MainWindow::initializeWindowLayout()
{
    // Shown first, so that docks are visible even when there is no layout to restore; a restored
    // state may then hide some of them.
    setAllDocksVisible(true);
    // Without a data folder there is no initial layout file to read, and the docks keep their
    // current places.
    if (!m_dataFolder.isEmpty()) {
        QByteArray geometry, state;
        ReadLayoutFile(m_initializeIniPath, geometry, state);
        restoreGeometry(geometry);
        // The second argument is Qt's state version. It must equal the one given to saveState, or
        // restoreState refuses the data.
        restoreState(state, 0);
    }
    // Comes after restoreGeometry, which could otherwise put the window back to a normal size.
    showMaximized();
    statusBar()->setVisible(true);
    setBrushTool();
}

void MainWindow::onWindowStyle(QAction* action)
{
    if (!action)
        return;
    const QString name = action->data().toString();
    // Darkness is judged from the style's name, ignoring case: a name such as "MyDark" counts as
    // dark, "Fusion" does not.
    const bool dark = name.contains(QLatin1String("dark"), Qt::CaseInsensitive);
    setDarkStyle(dark);
    CAppCore::Get()->GetViewOptions().surroundColor = dark ? 0xFF4A4747u : 0xFF707070u;
    if (name == QLatin1String("Default")) {
        // A QProxyStyle without a base style wraps the platform's default one. QApplication takes
        // ownership of the style it is given.
        QApplication::setStyle(new QProxyStyle);
        QIcon::setThemeName(QString());
    } else {
        // The factory returns null for an unknown name; the current style then stays, while the
        // surround colour and icon theme still follow the chosen name.
        if (QStyle* style = QStyleFactory::create(name))
            QApplication::setStyle(style);
        QIcon::setThemeName(name.toLower());
    }
    mangaUpdate(0);
    mangaUpdate(0x100000);
}

// ---- Window menu ----

namespace {

void ToggleDock(QDockWidget* dock)
{
    if (dock)
        dock->setVisible(!dock->isVisible());
}

}  // namespace

void MainWindow::onWindowColor() { ToggleDock(dock(kPanelColor)); }
void MainWindow::onWindowColorHistory() { ToggleDock(dock(kPanelColorHistory)); }
void MainWindow::onWindowPalette() { ToggleDock(dock(kPanelPalette)); }
void MainWindow::onWindowBrushPreview() { ToggleDock(dock(kPanelBrushPreview)); }
void MainWindow::onWindowBrushControl() { ToggleDock(dock(kPanelBrushControl)); }
void MainWindow::onWindowBrush() { ToggleDock(dock(kPanelBrush)); }
void MainWindow::onWindowNavigator() { ToggleDock(dock(kPanelNavi)); }
void MainWindow::onWindowLayer() { ToggleDock(dock(kPanelLayer)); }
void MainWindow::onWindowReference() { ToggleDock(dock(kPanelReference)); }
void MainWindow::onWindowBrushSize() { ToggleDock(dock(kPanelBrushSize)); }
void MainWindow::onWindowStatus() { statusBar()->setVisible(!statusBar()->isVisible()); }

// Switches between hiding the panels and bringing the previous arrangement back. With
// m_panelsHidden false, the first call saves the state and hides; the second restores that state
// and clears the flag.
void MainWindow::onWindowShowHide()
{
    if (isMenuForbidden())
        return;
    BeginWaitCursor();
    setPanelTrackingSuspended(true);
    if (m_panelsHidden) {
        restoreState(m_savedPanelState, 0);
    } else {
        // Saved before the first dock is hidden, because the state also records visibility; saved
        // later, it would restore hidden docks.
        m_savedPanelState = saveState(0);
        // Docks whose panel already carries hiddenFlag are left alone.
        for (int i : kDockShowOrder)
            if (panel(i) && !panel(i)->hiddenFlag && dock(i))
                dock(i)->hide();
    }
    setPanelTrackingSuspended(false);
    m_panelsHidden = !m_panelsHidden;
    EndWaitCursor();
}

void MainWindow::onWindowInitialize()
{
    QMessageBox box(QMessageBox::Question, QString(), trTool(62), QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::NoButton);
    // Cancel, and closing the box with Escape, leave the layout untouched.
    if (box.exec() == QMessageBox::Ok)
        initializeWindowLayout();
}

void MainWindow::onWindowNewView()
{
    WidgetCanvas* canvas = currentCanvas();
    if (!canvas)
        return;
    CCanvasController* controller = canvas->GetController();
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    if (!doc || !controller->GetHolder())
        return;
    // The new canvas gets the holder of the current one, so both windows show the same document
    // instead of a copy. That is why the holder is checked above.
    auto* view = new WidgetCanvas(CAppCore::Get(), controller->GetHolder(), nullptr, this);
    addCanvasWindow(view, doc->GetName());
}
