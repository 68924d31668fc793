/*
 * Builds the main window in a fixed order of steps, connects it to the rest of the program and
 * takes it down again. The constructor settles folders, settings and language before it makes
 * widgets, then loads the stored lists. Code elsewhere reaches the window through the callbacks
 * that fillHost puts in the global host record. Canvases live as MDI sub-windows, and
 * currentCanvas and canvasList find them there. closeEvent closes the canvases and saves, while
 * the destructor unhooks the global pointers and callbacks.
 */
#include "ui/main_window.h"

#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSharedMemory>
#include <QStatusBar>
#include <QUrl>

#include "app/interface_helpers.h"
#include "app/qt_settings_store.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/color_profile_setup.h"
#include "canvas/base/ini_guard.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "canvas/main_window_startup.h"
#include "core/blend/blend_mode.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "fileio/gradient_file.h"
#include "fileio/gradient_presets.h"
#include "i18n/common_texts.h"
#include "ui/brush/dialog_brush_edit.h"
#include "ui/dialogs/export/dialog_onion_play.h"
#include "ui/main_window_global.h"
#include "ui/main_window_pen_input.h"
#include "ui/panel_manager.h"
#include "ui/settings_lists.h"
#include "ui/tool_bars.h"
#include "ui/ui_main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/panels/widget_layer.h"
#include "ui/widget_central.h"
#include "ui/widget_transform.h"
#include "ui/widget_transform_mesh.h"

// Q_INIT_RESOURCE can't be used inside a namespace, so this function stands outside the unnamed
// one below.
static void InitInterfaceResources()
{
    Q_INIT_RESOURCE(interface_images);
    Q_INIT_RESOURCE(stylesheets);
}

namespace {

// The one-byte block that marks the first running instance; made by the first window, never read.
QSharedMemory& InstanceMarker()
{
    // A function-local static keeps the block attached until the process ends, even after the
    // window is gone.
    static QSharedMemory marker{QLatin1String(CAppContext::kProductName)};
    return marker;
}

}  // namespace

// ---- Language ----

int ReadLanguageIndex(const QSettings& settings)
{
    // A missing key and a text that is no number both give 0. A number is returned without a range
    // check, so "-3" gives -3.
    const QVariant value = settings.value(QStringLiteral("language/index"));
    if (!value.isValid())
        return 0;
    bool ok = false;
    const int index = value.toInt(&ok);
    return ok ? index : 0;
}

// ---- Construction ----

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setupUi();
    // Set this early so that the later steps can already reach the window through the global
    // pointer.
    mainWindow = this;
    connectClipboardListener();
    SetAddMode(1);
    m_panelsHidden = false;
    m_saveKvpFast = true;
    pointerPenActive = false;
    pointerPenTouching = false;
    m_languageIndex = 0;
    // A window built after another in the same process closes afresh.
    AppContext().closing = false;
    setContextMenuPolicy(Qt::NoContextMenu);
    // The data folder is set up before setupPaths, which reads it and derives the file paths.
    // chooseLanguage in turn needs the path of Language.ini from there.
    AppContext().applyStartValues(*CAppCore::Get());
    AppContext().setupDataFolder();
    setupPaths();
    chooseLanguage();
    registerShortcutNames();
    // Must follow chooseLanguage, because the locale name passed here is that of the language just
    // set.
    ApplyMainWindowStartup(LanguageManager::localeName());
    installQtTranslator();

    // The central widget comes before the host record, whose callbacks use m_central without a
    // check.
    m_central = new WidgetCentral;
    m_central->setFileOpener([this](const QString& path) { openDocumentFile(path, true); });
    setCentralWidget(m_central);
    fillHost();
    fillNetHost();
    fillPanelRefresh();

    loadBrushSizes();
    // The record of the tool bars must exist before the build steps; until then the
    // textAntiAliasing callback treats it as absent.
    m_bars = std::make_unique<TToolBars>();
    buildToolBox();
    buildToolBars();
    buildDocks();
    connectRecentActions();
    connectActions();
    fillPanelManager();
    applyStartViewOptions();
    applyCurrentBrush();
    setExtendedLayerKinds(true);
    loadConfig();
    loadBrushLists();
    loadPalettes();
    loadColorHistory();
    loadShortcuts();
    clearShortcuts();
    setupActionRoles();
    loadGradients();
    enableLeakControls();
    updateSnapButton();
    initSymmetryPresets();
    loadCurveHandles();
    detachInputMethod();
    scanIccProfiles();
}

MainWindow::~MainWindow()
{
    // The debug and benchmark windows are children; the form's objects go with the window.
    delete m_ui;
    m_ui = nullptr;
    // The playback window goes before the canvases it shows.
    m_panelRefresh.onionDropFrames = nullptr;
    delete m_onionPlay;
    m_onionPlay = nullptr;
    // Canvas windows go before the host record and the settings they reach.
    if (m_central)
        qDeleteAll(m_central->mdiArea()->subWindowList());
    delete m_startPage.data();
    releaseNetwork();
    // If a newer window has taken over the global pointer, its host record is left alone.
    // Otherwise the record is emptied, because its callbacks hold this window's address.
    if (mainWindow == this) {
        mainWindow = nullptr;
        MainWindowHost() = TMainWindowHost();
    }
    PanelManager::instance().unregister(this);
    m_autoSave.SetHost(nullptr);
    if (m_configSettings) {
        // The pending settings are written first. The global settings pointer is cleared when it
        // still points to this store, which is freed with the window's members and would leave it
        // dangling.
        m_configSettings->Sync();
        if (&AppSettings() == m_configSettings.get())
            SetAppSettings(nullptr);
    }
}

void MainWindow::setupUi()
{
    // The resources must be registered before the icon files and the form below load from them.
    InitInterfaceResources();
    QIcon icon;
    for (int size : {24, 32, 48, 128})
        icon.addFile(QStringLiteral(":/images/app_icon_%1.png").arg(size), QSize(size, size));
    m_ui = new Ui_MainWindow;
    m_ui->setupUi(this);
    setWindowIcon(icon);
    resize(1024, 768);
}

void MainWindow::connectClipboardListener()
{
    // The window is the connection's context object, so the connection ends with it and the lambda
    // can't run on a destroyed window.
    if (QClipboard* clipboard = QApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { onClipboardChanged(); });
}

void MainWindow::onClipboardChanged() {}

void MainWindow::setupPaths()
{
    const CAppContext& context = AppContext();
    m_dataFolder = context.dataFolder();
    const QString iccFolder = context.iccProfileFolder();
    // The names are appended without a separator, so the data folder has to end with one. An empty
    // data folder leaves bare relative names, and the return below then keeps anything from being
    // created or opened.
    const QString& d = m_dataFolder;
    m_brushBitmapFolder = d + QStringLiteral("brush_bitmap");
    m_brushScriptFolder = d + QStringLiteral("brush_script");
    m_brushTextureFolder = d + QStringLiteral("brush_texture");
    m_debugFolder = d + QStringLiteral("debug");
    m_initializeIniPath = d + QStringLiteral("Initialize.ini");
    m_configIniPath = d + QStringLiteral("Config.ini");
    m_languageIniPath = d + QStringLiteral("Language.ini");
    m_colorHistoryPath = d + QStringLiteral("ColorHistory.ini");
    m_newHistoryPath = d + QStringLiteral("NewHistory.ini");
    m_shortcutIniPath = d + QStringLiteral("Shortcut.ini");
    m_gradXmlPath = d + QStringLiteral("grad.xml");
    m_abortPath = d + QStringLiteral("_Abort.dat");
    m_brushIniPath = d + QStringLiteral("Brush.ini");
    m_brushGroupIniPath = d + QStringLiteral("BrushGroup.ini");
    m_eraserIniPath = d + QStringLiteral("Eraser.ini");
    m_eraserGroupIniPath = d + QStringLiteral("EraserGroup.ini");
    m_brushSizeIniPath = d + QStringLiteral("BrushSize.ini");
    m_brushNewXmlPath = d + QStringLiteral("BrushNew.xml");
    m_eraserNewXmlPath = d + QStringLiteral("EraserNew.xml");
    if (m_dataFolder.isEmpty())
        return;

    QDir().mkpath(m_brushBitmapFolder);
    QDir().mkpath(m_brushScriptFolder);
    QDir().mkpath(m_brushTextureFolder);
    QDir().mkpath(iccFolder);
    // The slash is added after the folders are made, and before the setters below receive the
    // paths. The debug folder gets its slash too but is not created here.
    for (QString* folder : {&m_brushBitmapFolder, &m_brushScriptFolder, &m_brushTextureFolder, &m_debugFolder})
        *folder += QLatin1Char('/');
    SetBrushBitmapFolder(m_brushBitmapFolder);
    SetBrushScriptFolder(m_brushScriptFolder);
    SetBrushTextureFolder(m_brushTextureFolder);
    m_autoSave.SetFolders(m_dataFolder);

    // The one settings store over Config.ini.
    m_configSettings = std::make_unique<CQtSettingsStore>(m_configIniPath);
    // The global gets a plain pointer, while the window keeps ownership; the destructor takes it
    // back.
    SetAppSettings(m_configSettings.get());

    QSharedMemory& marker = InstanceMarker();
    // A later window of the same process finds the block attached and skips this. When another
    // instance already holds it, create fails and the start goes on regardless.
    if (!marker.isAttached())
        marker.create(1, QSharedMemory::ReadWrite);

    // The test must come before the file is written below, or it would succeed on each start. A
    // file left from before opens the data folder in the desktop's file manager.
    if (QFile::exists(m_abortPath))
        onHelpConfig();
    QFile abort(m_abortPath);
    if (abort.open(QIODevice::WriteOnly))
        abort.close();
}

void MainWindow::chooseLanguage()
{
    const QLocale system;
    if (!m_dataFolder.isEmpty()) {
        // The settings object stays open in a member until closeEvent syncs and releases it.
        // Without a data folder the index stays at the constructor's 0.
        m_languageSettings = OpenListFile(m_languageIniPath);
        if (m_languageSettings)
            m_languageIndex = ReadLanguageIndex(*m_languageSettings);
    }
    const TLanguageChoice choice = ChooseLanguage(m_languageIndex, system);
    LanguageManager::setTranslationEnabled(choice.translate);
    LanguageManager::setLanguage(choice.id);
    // English keeps the texts the form was set up with; other languages have the menus translated
    // here.
    if (LanguageManager::language() != LanguageManager::kEnglish)
        translateMenus();
}

void MainWindow::installQtTranslator()
{
    m_translator = InstallQtCatalogue(LanguageManager::locale(), this);
}

void MainWindow::applyStartViewOptions()
{
    CAppCore* core = CAppCore::Get();
    core->ApplyStartupViewDefaults();
    CViewOptions& options = core->GetViewOptions();
    const double scale = GetDpiScale();
    // The scaling must follow the defaults, which would otherwise overwrite it. The thumbnail size
    // is cut to a whole number: 33 at a scale of 1.25 is 41.25 and becomes 41.
    options.layerThumbnailSize = int(options.layerThumbnailSize * scale);
    options.handleRadius *= scale;
}

void MainWindow::applyCurrentBrush() {}

void MainWindow::setExtendedLayerKinds(bool on) { m_extendedLayerKinds = on; }

void MainWindow::loadGradients()
{
    if (!m_dataFolder.isEmpty())
        LoadGradientSet(m_gradXmlPath, m_gradientList);
    // The built-in gradients step in both when there is no data folder and when the file gave an
    // empty list.
    if (m_gradientList.empty())
        builtinGradients(m_gradientList);
}
// The handle images are read with the language at step 12 (ApplyMainWindowStartup).
void MainWindow::loadCurveHandles() {}

void MainWindow::detachInputMethod() { setAttribute(Qt::WA_InputMethodEnabled, false); }

void MainWindow::scanIccProfiles()
{
    AppContext().scanIccProfiles(CAppCore::Get()->GetPaintContext().ColorManagement());
}

void MainWindow::fillHost()
{
    TMainWindowHost& host = MainWindowHost();
    // Starting from an empty record drops whatever callbacks an earlier window left. The new ones
    // capture this window, which is why the destructor empties the record again.
    host = TMainWindowHost();
    // The record belongs to the canvas, so the pointer is good just as long as that canvas exists.
    // Without a current canvas the result is null.
    host.currentCanvas = [this]() -> TCanvasRecord* {
        WidgetCanvas* canvas = currentCanvas();
        return canvas ? &canvas->GetRecord() : nullptr;
    };
    host.canvasList = [this] {
        std::vector<TCanvasRecord*> list;
        for (WidgetCanvas* canvas : canvasList())
            list.push_back(&canvas->GetRecord());
        return list;
    };
    host.transformBar = [this]() -> CTransformFreeBarControls* { return m_central->transformBar(); };
    host.frameProperties = [this] { framePropertyCallback(); };
    host.transformMeshBar = [this]() -> CTransformMeshBarControls* { return m_central->transformMeshBar(); };
    host.openFile = [this](const QString& path, int flag) -> TCanvasRecord* {
        WidgetCanvas* canvas = openDocumentFile(path, flag != 0);
        return canvas ? &canvas->GetRecord() : nullptr;
    };
    host.ask = [this](const QString& text) {
        return QMessageBox::question(this, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    host.askYesNoCancel = [this](const QString& text) {
        const auto answer = QMessageBox::question(this, QString(), text,
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The codes are 0 for Yes, 1 for No and 2 for Cancel. Closing the box with Escape counts
        // as Cancel and gives 2 as well.
        return answer == QMessageBox::Yes ? 0 : answer == QMessageBox::No ? 1 : 2;
    };
    host.warn = [this](const QString& text) { QMessageBox::warning(this, QString(), text); };
    host.setStatusText = [this](const QString& text) {
        // A text sent while the status bar is hidden is dropped, not kept for later.
        if (statusBar()->isVisible())
            statusBar()->showMessage(text);
    };
    host.newAutoSaveId = [this] { return m_autoSave.NewAutoSaveId(QDateTime::currentSecsSinceEpoch()); };
    host.setDebugInfo = [this](int line, const QString& text) { setDebugInfo(line, text); };
    host.mangaUpdate = [this](int flags) { mangaUpdate(flags); };
    host.addDebugLogLines = [this](const QStringList& lines) { addDebugLogLines(lines); };
    host.addBenchLog = [this](const QString& line) { addBenchLog(line); };
    host.addBenchLogLines = [this](const QStringList& lines) { addBenchLogLines(lines); };
    // "main/bsEditorFolder" of the one settings store.
    host.getBsEditorFolder = [this] {
        return m_configSettings ? m_configSettings->Value(QStringLiteral("main/bsEditorFolder")).toString() : QString();
    };
    host.setBsEditorFolder = [this](const QString& folder) {
        if (m_configSettings)
            m_configSettings->SetValue(QStringLiteral("main/bsEditorFolder"), folder);
    };
    host.penTail = [this](bool tail) { onPenTail(tail); };
    host.refreshBsEditor = [this] { refreshScriptEditor(); };
    // The members say whether a button is shown and the callback answers whether it is hidden,
    // hence the negation. 0 asks about the first button, any other value about the second.
    host.hideShareButton = [this](int which) { return which == 0 ? !m_showTamrelButton : !m_showPixivButton; };
    host.brushCoord = [this] { return m_brushCoord; };
    host.discardAutoSave = [this](int64_t id) { m_autoSave.Discard(QString::number(id), true); };
    host.pointerInputActive = [this] { return pointerPenActive; };
    host.pointerPenPressure = [this] { return pointerPenTouching; };
    host.wheelForbidden = [this] { return isWheelForbidden(); };
    host.setInputTiming = [this](int line, const QString& name, int64_t ms) { setDebugTime(line, name, ms); };
    host.addColorHistory = [this] { recordColorHistory(); };
    host.updateSnapButton = [this] { updateSnapButton(); };
    host.refreshNavigator = [this] { mangaUpdate(0x10); };
    // Anti-aliasing counts as on while the tool bars or the check box don't exist yet.
    host.textAntiAliasing = [this] { return !m_bars || !m_bars->textAA || m_bars->textAA->isChecked(); };
    host.setMainWindowTitle = [this](const QString& title) { setWindowTitle(title); };
    // Reading clears the flag, so one or more resizes are reported once, to the first caller that
    // asks.
    host.takeResized = [this] { return std::exchange(m_resizedForCanvas, false); };
    host.recentListsChanged = [this] { writeRecentLists(); };
    host.importLayerFile = [this](const QString& path) { m_layer->layerList()->importFile(path); };
    host.openTextObject = [this](int layer, int object) { m_layer->layerList()->openTextObject(layer, object); };
    host.layerListKeyState = [this](bool pressed) { m_layer->layerList()->keyStateChanged(pressed); };
    host.openLayerProperties = [this](int layer) { m_layer->layerList()->openLayerProperties(layer); };
    // The auto-save keeps the address of the global record, so the destructor has to reset it to
    // null.
    m_autoSave.SetHost(&host);
    InstallMainWindowPenInput();
}

void MainWindow::fillPanelRefresh()
{
    TPanelRefresh& p = m_panelRefresh;
    p = TPanelRefresh();
    p.repaintDirty = [](WidgetCanvas* canvas) { canvas->repaintDirty(); };
    p.updateCanvas = [](WidgetCanvas* canvas) {
        // The view is brought up to date before the repaint; a canvas without a controller is just
        // repainted.
        if (CCanvasController* controller = canvas->GetController())
            controller->UpdateView();
        canvas->repaintDirty();
        canvas->update();
    };
    p.layoutCanvas = [](WidgetCanvas* canvas) { canvas->layoutCanvas(); };
    p.scrollRanges = [](WidgetCanvas* canvas) { canvas->updateScrollRanges(); };
    p.undoActions = [this] { updateUndoActions(); };
    p.toolBarStates = [this] { updateToolBarStates(); };
    p.applySnapButton = [this] { applySnapButton(); };
}

// ---- Canvas windows ----

WidgetCanvas* MainWindow::currentCanvas() const
{
    if (!m_central)
        return nullptr;
    QMdiSubWindow* sub = m_central->mdiArea()->currentSubWindow();
    // A sub-window that holds some other widget than a canvas gives null, so callers test the
    // result even when a window is open.
    return sub ? dynamic_cast<WidgetCanvas*>(sub->widget()) : nullptr;
}

std::vector<WidgetCanvas*> MainWindow::canvasList() const
{
    std::vector<WidgetCanvas*> list;
    if (!m_central)
        return list;
    // Qt lists the sub-windows in the order they were created by default, not by which was last
    // active.
    for (QMdiSubWindow* sub : m_central->mdiArea()->subWindowList())
        if (auto* canvas = dynamic_cast<WidgetCanvas*>(sub->widget()))
            list.push_back(canvas);
    return list;
}

void MainWindow::addCanvasWindow(WidgetCanvas* canvas, const QString& name)
{
    if (!canvas || !m_central)
        return;
    QMdiSubWindow* sub = m_central->mdiArea()->addSubWindow(canvas, Qt::Window);
    // Closing the sub-window deletes it together with the canvas inside. It also leaves the MDI
    // list, which closeEvent relies on to see whether a canvas refused to close.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    canvas->setShownInWindow(true);
    if (CCanvasController* controller = canvas->GetController())
        if (CDocument* doc = controller->GetDocument())
            doc->SetName(name);
    // Must follow SetName, since a title may be derived from the document's name.
    updateCanvasTitles();
    fitLargerThanView(canvas);
    // The window's size and panels may still change (a start's first canvas): fitted again then.
    if (!m_laidOut && canvas->isVisible() && canvas->GetController()) {
        // The zoom and pan are noted after the first fit, so that fitCanvasesShownEarly can tell
        // whether the view has been moved since.
        const CViewTransform& t = canvas->GetController()->GetView()->GetTransform();
        m_fitWhenLaidOut.push_back({canvas, t.GetZoom(), t.GetPanX(), t.GetPanY()});
    }
}

// One side too large is enough: a 3000 x 500 document in a 1200 x 800 view is fitted because 1200
// < 3000. A document of exactly the view's size keeps its zoom, and a hidden canvas is left as it
// is.
void MainWindow::fitLargerThanView(WidgetCanvas* canvas)
{
    // A document larger than the view it is shown in opens fitted.
    if (CCanvasController* controller = canvas && canvas->isVisible() ? canvas->GetController() : nullptr)
        if (const CDocument* doc = controller->GetDocument())
            if (controller->GetView()->GetViewWidth() < doc->GetWidth() ||
                controller->GetView()->GetViewHeight() < doc->GetHeight())
                canvas->zoomFit();
}

void MainWindow::fitCanvasesShownEarly()
{
    std::vector<TEarlyCanvas> canvases;
    // The swap empties the member before the work starts, so a canvas is handled once and entries
    // added meanwhile are not lost.
    canvases.swap(m_fitWhenLaidOut);
    for (const TEarlyCanvas& early : canvases) {
        if (!early.canvas || !early.canvas->GetController())
            continue;
        const CViewTransform& t = early.canvas->GetController()->GetView()->GetTransform();
        // The comparison is exact on purpose: the slightest zoom or pan since the canvas was added
        // means the view is in use, and it is not fitted over.
        if (t.GetZoom() == early.zoom && t.GetPanX() == early.panX && t.GetPanY() == early.panY)
            fitLargerThanView(early.canvas.data());
    }
}

void MainWindow::updateCanvasTitles()
{
    for (WidgetCanvas* canvas : canvasList()) {
        TCanvasRecord& record = canvas->GetRecord();
        // A title function in the record takes precedence. Otherwise the title is the last part of
        // the document's name: "art/cat.png" shows as "cat.png".
        if (record.updateTitle) {
            record.updateTitle();
        } else if (CCanvasController* controller = canvas->GetController()) {
            if (const CDocument* doc = controller->GetDocument())
                canvas->setWindowTitle(QFileInfo(doc->GetName()).fileName());
        }
    }
}

void MainWindow::refreshColorManagement()
{
    mangaUpdate(0x228);
    if (WidgetCanvas* canvas = currentCanvas())
        if (canvas->GetRecord().updateTitle)
            canvas->GetRecord().updateTitle();
}

void MainWindow::refreshAfterLayerChange()
{
    mangaUpdate(0x820);
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->onUpdateDirty();
}

void MainWindow::tabletProximity(QEvent* event)
{
    const bool enter = event->type() == QEvent::TabletEnterProximity;
    addDebugLog(enter ? QStringLiteral("QEvent::TabletEnterProximity") : QStringLiteral("QEvent::TabletLeaveProximity"));
    // Entering and leaving both reset the flag, before the canvas handles the event.
    pointerPenActive = false;
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->onTabletProximity(event);
}

// ---- Services of later Parts ----


void MainWindow::onHelpConfig()
{
    BeginWaitCursor();
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_dataFolder));
    EndWaitCursor();
}


// ---- Close, activation, keys and size ----

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The refusal comes before any canvas is closed, so a close during processing leaves the
    // session untouched.
    if (WidgetCentral::isProcessing()) {
        event->ignore();
        return;
    }
    event->accept();
    m_central->mdiArea()->closeAllSubWindows();
    // A canvas still in the list has refused to close, and the main window then stays open too.
    // Those that did close before it are gone.
    if (!canvasList().empty()) {
        event->ignore();
        return;
    }
    CAppContext& context = AppContext();
    // The flag makes the saving below run once, even if a further close event arrives.
    if (context.closing)
        return;
    context.closing = true;
    for (int* id : {&m_timerPointer, &m_timerCanvas, &m_timerBackground, &m_timerScroll}) {
        // An id of 0 means no timer. Setting it back to 0 keeps a stopped timer from being killed
        // twice.
        if (*id)
            killTimer(*id);
        *id = 0;
    }
    BeginWaitCursor();
    // Panel tracking stays suspended while the docks are made visible and saved, and is resumed
    // after the last list is written.
    setPanelTrackingSuspended(true);
    setAllDocksVisible(true);
    saveConfig();
    saveBrushLists();
    saveBrushSizes();
    savePalettes();
    saveColorHistory();
    setPanelTrackingSuspended(false);
    // The language file is written and released here, while the settings store is just synced and
    // stays usable until the destructor.
    if (m_languageSettings)
        m_languageSettings->sync();
    m_languageSettings.reset();
    if (m_configSettings)
        m_configSettings->Sync();
    // The file holds the layout of this run alone. Without a data folder the path would be a bare
    // file name in the working directory, hence the test.
    if (!m_dataFolder.isEmpty())
        QFile::remove(m_initializeIniPath);
    EndWaitCursor();
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            if (DialogBrushEdit* editor = DialogBrushEdit::instance())
                editor->onMainWindowActivated();
            // When a pen brought the activation, the canvas is not told of it. The early return
            // also skips the reset below, so the flag stays set for the pen input in progress.
            if (pointerPenActive) {
                addDebugLog(QStringLiteral("changeEvent Ignored"));
                QMainWindow::changeEvent(event);
                return;
            }
            if (WidgetCanvas* canvas = currentCanvas())
                canvas->windowActivationChanged(true);
        } else if (WidgetCanvas* canvas = currentCanvas()) {
            // Losing the activation is passed on whether or not a pen is active, and the flag is
            // then cleared.
            canvas->windowActivationChanged(false);
        }
        pointerPenActive = false;
    }
    QMainWindow::changeEvent(event);
}

bool MainWindow::event(QEvent* event)
{
    bool keyEvent = false;
    bool autoRepeat = false;
    AppContext().traceKeyEvent(event, keyEvent, autoRepeat);
    // Repeats of a held key are reported as handled here, so they reach neither the shortcuts nor
    // the canvas.
    if (autoRepeat)
        return true;
    // The menu states are refreshed before the key is dispatched, so that its handling meets
    // current states.
    if (keyEvent)
        updateMenuStates();
    return QMainWindow::event(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys go to the current canvas alone; the base class is not called, so without a canvas
    // nothing happens.
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->keyPress(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (WidgetCanvas* canvas = currentCanvas())
        canvas->keyRelease(event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Stays set until the host's takeResized reads it.
    m_resizedForCanvas = true;
    // Runs on each resize, so the icon size follows the height in both directions; a height of
    // exactly kSmallIconHeight still gets the large icons.
    setSmallIcon(height() < kSmallIconHeight);
}
