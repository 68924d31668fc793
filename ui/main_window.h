#pragma once
// The program's one top-level window. The constructor builds the interface in a fixed order (form, data
// paths and the start-up marker, language, the central document area, tool box, bars, docks, panel
// registry, settings, lists, shortcuts, gradients); the close handler saves what the program keeps between
// runs. The window fills the host record through which the code below the user interface reaches it, and
// the newest window holds the process-wide registries (the global pointer, the host record, the core's
// busy hook), so a window can be built and destroyed more than once in one process.

#include <QByteArray>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "i18n/language_manager.h"
#include "fileio/auto_save_manager.h"
#include "tools/base/gradient.h"
#include "tools/base/symmetry.h"
#include "ui/settings_table.h"
#include "ui/tool_bars.h"

class CDocument;
class CQtSettingsStore;
class DialogRaster;
class QDialog;
struct TEnvBrushValues;
struct TEnvValues;
struct TToolState;
class DialogBench;
class DialogBS;
class DialogOnionPlay;
class DialogDebug;
class DialogDebug2;
class QAbstractButton;
class QAction;
class QIcon;
class QSlider;
class QToolBar;
class QDockWidget;
class QKeySequence;
class ShortcutKeyMap;
class QMenu;
class QNetworkReply;
class QSettings;
class Ui_MainWindow;
class QTranslator;
class WidgetBrush;
class WidgetBrushControl;
class WidgetBrushList;
class WidgetBrushPreview;
class WidgetBrushSize;
class WidgetCanvas;
class CToolController;
class WidgetCentral;
struct TComicGuide;
class WidgetColor;
class WidgetColorHistory;
class WidgetLayer;
class WidgetNavi;
class WidgetPalette;
class WidgetReference;
class WindowStateManager;
class PanelWidget;

// "language/index" of Language.ini as an int: 0 when missing or not a number. ChooseLanguage
// (i18n/language_manager.h) turns it into the language.
int ReadLanguageIndex(const QSettings& settings);

// The comic panel frames of a width x height canvas at dpi: the canvas less a margin of width / 30 when the
// guide is unusable or position is 0, else the guide's inner (1) or outer (2) frame centred on the canvas or,
// on a spread, in each page. Frames below one pixel are left out.
std::vector<TRect> KomaFrameRects(int width, int height, int dpi, const TComicGuide& guide, int position);

// The Brush menu's Previous and Next rules for the brush list's index (-1: none) of count entries.
void BrushListStepStates(int index, int count, bool& previous, bool& next);

class MainWindow : public QMainWindow {
public:
    static constexpr int kLanguageIndexCount = 15;
    static constexpr int kSmallIconHeight = 800;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    WidgetCentral* widgetCentral() const { return m_central; }
    // The canvas of the document area's current sub-window, or null.
    WidgetCanvas* currentCanvas() const;
    // The canvases of all sub-windows in the area's order.
    std::vector<WidgetCanvas*> canvasList() const;
    std::vector<WidgetCanvas*> canvasWindows() const { return canvasList(); }
    // A new "Untitled" canvas holding a copy of the own clipboard's document (the system image when the own
    // clipboard is empty), or made from the system clipboard's image; nothing without one.
    void newFromOwnClipboard();
    void newFromSystemClipboard();
    // Puts a newly built canvas into the document area, maximised, with its document's name.
    void addCanvasWindow(WidgetCanvas* canvas, const QString& name);
    void updateCanvasTitles();
    void refreshColorManagement();
    void refreshAfterLayerChange();
    void setExtendedLayerKinds(bool on);
    bool extendedLayerKinds() const { return m_extendedLayerKinds; }

    // Paths under the data folder (folders end with "/").
    QString brushBitmapFolder() const { return m_brushBitmapFolder; }
    QString dataFolder() const { return m_dataFolder; }
    QString abortMarkerPath() const { return m_abortPath; }
    QString initializeIniPath() const { return m_initializeIniPath; }
    QString configIniPath() const { return m_configIniPath; }
    QString languageIniPath() const { return m_languageIniPath; }
    int languageIndex() const { return m_languageIndex; }
    // The constructor's menu-text pass: the menus, actions and dock titles from the tables where they give a
    // text (run when the language is not English; public for the benchmark).
    void translateMenus();
    AutoSaveManager& autoSave() { return m_autoSave; }
    // The gradient set: grad.xml, or the built-in presets when it is missing, unreadable or empty.
    std::vector<CGradient>& gradientList() { return m_gradientList; }

    // Tablet proximity, from the application object: the debug line, pointerPenActive cleared, the current
    // canvas's proximity handler. The tablet state's flags are the input filter's.
    void tabletProximity(QEvent* event);
    bool pointerPenActive = false;
    bool pointerPenTouching = false;
    // The pen-input interface chosen in its dialog (0..2); -1 while never chosen ("env/tabletAPI3").
    int tabletApiChoice = -1;
    // Stores the choice, writes it to Config.ini at once and sets the tablet mode: 1, then the choice when one
    // was made.
    void setTabletApiChoice(int choice);

    // ---- Keyboard shortcuts (main_window_shortcuts.cpp) ----
    ShortcutKeyMap& shortcutKeyMap();
    QString shortcutIniPath() const { return m_shortcutIniPath; }
    // Every served action without a shortcut; then each with its command's chord.
    void clearShortcuts();
    void applyShortcuts();
    // The sequence onto the action unless it is empty.
    void setShortcutIfAny(QAction* action, const QKeySequence& sequence);

    // The form: every menu action and menu by its object name.
    Ui_MainWindow& form() const { return *m_ui; }

    // ---- Command gate and refresh (main_window_gate.cpp) ----
    // True while a command must not run on the current canvas; the reason goes to the debug log.
    bool isMenuForbidden();
    // The same for wheel zoom and scroll, except for the selection, fill and move tools and a shape stroke.
    bool isWheelForbidden();
    // Commits the current canvas's floating content (and, with endLiquify, a pending liquify), then refreshes.
    void endFloating(bool endLiquify);
    void endFloating() { endFloating(true); }
    // The menu commands' gate: ends the transform, stops (null) when forbidden, commits floating content;
    // then the current canvas.
    WidgetCanvas* commandGate();
    // The current canvas's tool controller, or null.
    CToolController* currentTools() const;
    // Refreshes the panels named by the refresh bits, then the always-run steps.
    void mangaUpdate(int flags);
    void updateUndoActions();
    void updateToolBarStates();
    // The enabled states updateToolBarStates gives the option-bar controls.
    struct TToolBarStates {
        bool deselect = false;    // the Deselect buttons of the select, wand and select-pen bars
        bool transform = false;   // the select bar's three transform buttons
        bool gridSnap = false;    // the grid-snap boxes of the fill, gradient and select bars
        bool moveCommit = false;  // the move bar's commit button
        bool moveNudge = false;   // the move bar's four nudge buttons
        bool divide = true;       // the divide bar's button
        bool liquifyDone = false; // the liquify bar's done button
    };
    TToolBarStates toolBarStates() const;
    // The panel steps of mangaUpdate, in the order it runs them. The panels fill their entries when they
    // exist; an empty entry does nothing. The canvas steps come filled with the canvas window's own.
    struct TPanelRefresh {
        std::function<void(WidgetCanvas*)> repaintDirty, updateCanvas, layoutCanvas, scrollRanges;
        std::function<void()> layerRepaint, layerLayout, naviRepaint, naviRebuild, applySnapButton;
        std::function<void()> colorRepaint, colorReread, layerActive;
        std::function<void()> brushPreviewTakeCurrent, brushPreviewRender, brushControlRefresh, brushListRepaint;
        std::function<void()> onionDropFrames;
        std::function<void()> layerPanelUpdateControls, layerBottomUpdatePanel, undoActions, toolBarStates;
    };
    TPanelRefresh& panelRefresh() { return m_panelRefresh; }
    // The names mangaUpdate's debug line gives the set bits.
    static QString refreshBitNames(int flags);

    // ---- Menu states (main_window_menu_states.cpp), each run when its menu opens ----
    void onFileMenu();
    void onEditMenu();
    void onLayerMenu();
    void onFilterMenu();
    void onSelectMenu();
    void onSnapMenu();
    void onColorMenu();
    void onBrushMenu();
    void onToolMenu();
    void onViewMenu();
    void onAnimeMenu();
    void onWindowMenu();
    void onHelpMenu();
    void onMenuHide();
    // All thirteen, as before every key event.
    void updateMenuStates();

    // ---- Tool-bar icon sizes (main_window_icons.cpp) ----
    // With the adjustment on and a change of state: every tool bar's icons at 0.75 (small) or 1.0 of the
    // size they had before the first adjustment, at least 18 x 18.
    void setSmallIcon(bool small);
    bool smallIcons() const { return m_smallIcons; }
    // The switch is "main/adjustIconSize" of the settings (read, never written).
    bool adjustIconSize() const { return m_adjustIconSize; }
    void setAdjustIconSize(bool on) { m_adjustIconSize = on; }

    // ---- Logs (main_window_logs.cpp); written only while their windows exist ----
    void showDebugLog();
    void showBenchLog();
    void showDebugLogWindow() { showDebugLog(); }
    void showBenchLogWindow() { showBenchLog(); }
    DialogDebug* debugLog() const { return m_debugLog; }
    DialogBench* benchLog() const { return m_benchLog; }
    DialogDebug2* debugDialog() const { return m_debugDialog; }
    void addDebugLog(const QString& text);
    void addWmLog(const QString& text);
    void addDebugLogLines(const QStringList& lines);
    void addBenchLog(const QString& text);
    void addBenchLogLines(const QStringList& lines);
    void startBenchTimer();
    void addBenchTime(const QString& text);
    void setDebugInfo(int line, const QString& text);
    void setDebugTime(int line, const QString& name, int64_t milliseconds);
    // The process-wide number of the next debug-log line.
    static int logCounter();

    // ---- Small services (main_window_services.cpp) ----
    // Every canvas's display tile cache freed and its document's undo history emptied.
    void heapSecure();
    void discardAutoSave(WidgetCanvas* canvas);
    void setStatusText(const QString& text);
    void setGradIndex(int index) { m_gradIndex = index; }
    void setCurrentGradientIndex(int index) { setGradIndex(index); }
    int GetCurrentGradientIndex() const { return m_gradIndex; }
    QString toolText(int id) const;
    DialogBS* scriptEditor() const { return m_scriptEditor; }
    void refreshScriptEditor();
    // The onion-skin playback window, made on first use.
    DialogOnionPlay* onionPlayDialog() const { return m_onionPlay; }
    bool isOnionPlayVisible() const;
    // The View and Animation menus' shared steps (main_window_view.cpp): kind 0 onion skin, 1 base frame,
    // 2 next and previous frame, 3 timeline strip, 4 timeline image size.
    void toggleAnimationOption(int kind);
    void selectAnimationFrame(bool up);
    void afterColorManagementChange(WidgetCanvas* canvas);
    void recordColorHistory();
    // The current comic frame's line width and colour through the frame-property dialog, with undo.
    void editFrameProperties();
    void framePropertyCallback();

    // ---- Tool box and tool switching (main_window_tools.cpp) ----
    static constexpr int kToolCount = 19;
    QAction* toolAction(int id) const { return id >= 0 && id < kToolCount ? m_toolActions[size_t(id)] : nullptr; }
    // The id of the current tool read from the tool state (the liquify tool reads as 0).
    int currentToolIndex();
    // The setter of the id; 3 and ids outside 0..18 do nothing.
    void setTool(int id);
    // Unchecks the nineteen tool actions and hides the fifteen option bars.
    void resetToolBox();
    // The pen's eraser end in use (true) or not: the eraser while it lasts, then the tool before it.
    void onPenTail(bool tail);
    bool penTailActive() const { return m_penTailActive; }
    // "env/huion" (huion()): while set the pen tail changes nothing.
    void setHuion(bool on) { m_huion = on; }
    QToolBar* optionBar(int index) const;
    // The brush panel's list kind (0 brushes, 1 erasers); -1 without the panel.
    int brushListKind() const;

    // ---- Tool option bars (main_window_bars.cpp) ----
    TToolBars& toolBars() const { return *m_bars; }
    // Copies every option-bar control into the paint context and the snap ruler.
    void applyToolOptions();
    // Moves the current layer content by (dx, dy): committed with undo when "Determine by Each Drag" was
    // applied, else pending.
    void nudgeLayer(int dx, int dy);
    void onBrushShape(bool on);
    void onDotShape(bool on);
    void onBrushTypeIndex(int i);
    void onDotTypeIndex(int i);
    void onBarDotPxChange(int);
    void onBarDotAAChange(bool);
    void onBarDotAlphaChange(int v);
    void onBarFillAlphaChange(int v);
    void onBarFillLassoAlphaChange(int v);
    void onBarBucketToleranceChange(int v);
    void onBarWandToleranceChange(int v);
    void onBarFillLassoToleranceChange(int v);
    void onBarLiquifyValueChange(int v);
    void onBarLiquifyValueReleased();
    void onBucketLeakChanged(bool on);
    void onWandLeakChanged(bool on);
    void onFillLassoLeakChanged(bool on);
    void onSelectNew();
    void onSelectAdd();
    void onSelectSub();
    void onSelectAnd();
    void onSelectOp(int k);
    void onLiquify0();
    void onLiquify1();
    void onLiquify2();
    void onLiquify3();
    void onLiquify4();
    void onLiquifyType(int k);
    void onLiquifyDone(bool);
    void onBarMoveEach(bool);
    void onBarMoveDetermin();
    void onBarMoveLeft(bool);
    void onBarMoveUp(bool);
    void onBarMoveDown(bool);
    void onBarMoveRight(bool);
    void updateBrushPreview();
    // The icon of a resource name (":/images/x"): its "_x2" form on displays of scale 2 or more.
    static QIcon barIcon(const char* icon);

    // ---- Symmetry, gradient bar and comic frames (main_window_symmetry.cpp) ----
    // The texts of the brush (15) or shape (10) symmetry boxes.
    static QStringList symmetryPresetTexts(bool brush);
    const std::array<CSymmetry, 16>& brushSymmetryPresets() const { return m_brushSymmetryPresets; }
    void onBrushSymmetry(bool on);
    void onBrushSymmetryIndex(int i);
    void onShapeSymmetry(bool on);
    void onShapeSymmetryIndex(int i);
    // The brush symmetry (draw tools) or shape symmetry (shape fills) into the shown symmetry; others keep it.
    void applySymmetry(bool repaint);
    void onGradFill(int);
    void updateGradPreview(int);
    void selectCustomGradientColor();
    void selectCustomGradientSource() { selectCustomGradientColor(); }
    std::vector<CGradient>& gradients() { return m_gradientList; }
    // A copy of the gradient at the current index; a default gradient outside the set.
    CGradient currentGradient() const;
    CGradient currentGradientCopy() const { return currentGradient(); }
    void onDivideButton();
    void addKomaFrames();
    // frameWidth() ("tool/frameWidth") is the line width last chosen for comic panel frames.

    // ---- Action wiring (main_window_wiring.cpp) ----
    // Tests: called with the slot's name before each wired slot runs; true skips the slot.
    void setSlotTrace(std::function<bool(const char* slot)> trace) { m_slotTrace = std::move(trace); }
    // ---- File commands (main_window_file.cpp) ----
    // Opens a file as a new canvas by its suffix; null when it is not opened (also when an open one is
    // only brought to front). With remember its folder becomes "main/openFolder" and, on success, it goes
    // first in the recent files.
    WidgetCanvas* openDocumentFile(const QString& path, bool remember);
    // The open dialog of images in the folder; the chosen path or empty.
    QString showOpenImageDialog(const QString& folder);
    // The folders the file dialogs open in ("main/openFolder", "main/openLayerFolder", "main/saveFolder");
    // empty stands for the desktop.
    QString openFolder() const;
    void setOpenFolder(const QString& folder);
    QString openLayerFolder() const;
    void setOpenLayerFolder(const QString& folder);
    QString saveFolder() const;
    void setSaveFolder(const QString& folder);
    void setSaveFolderFromFile(const QString& path);
    void onFileMRU(int index);
    void onFileMRUFolder(int index);
    // Frame i of the numbered export: folder + "/" + i padded to three digits + ".png".
    static QString serialFrameName(const QString& folder, int index);
    // Every animation frame as a numbered PNG; nothing when a target exists. The frames written.
    int exportSerialFrames(CDocument& document, const QString& folder);
    // The rasterize command's work on an accepted dialog: the new canvas (null without a free slot).
    WidgetCanvas* rasterizeInto(WidgetCanvas& source, const DialogRaster& dialog);

    // ---- Environment dialogs (main_window_env.cpp) ----
    // What the dialogs show, from the live settings, and their values stored back.
    TEnvValues envValues() const;
    void applyEnvValues(TEnvValues values);
    TEnvBrushValues envBrushValues() const;
    void applyEnvBrushValues(TEnvBrushValues values);

    // ---- Timers (main_window_timers.cpp) ----
    static constexpr int kEdgeScrollStep = 30;
    // The background step's interval after a step that took ms: 150, 500, 1,000 or 1,500.
    static int backgroundInterval(int64_t ms);
    // The edge scroll's steps for the pointer at (x, y) of a view of width x height; false when both are 0.
    static bool edgeScrollStep(int x, int y, int width, int height, int& dx, int& dy);
    // The tool state lets a drag scroll at the edges.
    static bool edgeScrollTool(const TToolState& tool, bool plainOrSelect, bool noKey, int placedPoints,
                               int brushShapeMode);
    // A current canvas in its window, its document and tools not busy, its input thread idle.
    bool isCanvasReady(WidgetCanvas* canvas) const;
    int backgroundIntervalMs() const { return m_backgroundIntervalMs; }
    // The files the start tick opens: the application's arguments after the first unless set here.
    void setCommandLineFiles(const QStringList& files);

    // ---- Docks and panels (main_window_docks.cpp) ----
    // The ten panels in the docks' order (Color, Color History, Palette, Brush Preview, Brush Control,
    // Brush, Navigator, Layer, Reference, Brush Size), and their docks.
    static constexpr int kPanelCount = 10;
    enum EPanel : int {
        kPanelColor, kPanelColorHistory, kPanelPalette, kPanelBrushPreview, kPanelBrushControl, kPanelBrush,
        kPanelNavi, kPanelLayer, kPanelReference, kPanelBrushSize
    };
    PanelWidget* panel(int index) const;
    QDockWidget* dock(int index) const;
    WidgetColor* colorPanel() const { return m_color; }
    WidgetColorHistory* colorHistoryPanel() const { return m_colorHistory; }
    WidgetPalette* palettePanel() const { return m_palette; }
    WidgetBrushPreview* brushPreviewPanel() const { return m_brushPreview; }
    WidgetBrushControl* brushControlPanel() const { return m_brushControl; }
    WidgetBrush* brushPanel() const { return m_brush; }
    WidgetBrushList* brushList() const;
    WidgetNavi* naviPanel() const { return m_navi; }
    WidgetLayer* layerPanel() const { return m_layer; }
    WidgetReference* referencePanel() const { return m_reference; }
    WidgetBrushSize* brushSizePanel() const { return m_brushSizePanel; }
    bool panelsAllHidden() const { return m_panelsHidden; }
    // Ends the panels' visibility-tracking suspension and hides the docks of panels marked hidden.
    void applyPanelVisibility();
    void setAllDocksVisible(bool on);
    void setPanelTrackingSuspended(bool on);
    // Every dock shown, the built-in layout of this run (Initialize.ini) restored, maximised.
    void initializeWindowLayout();
    // The window style named by the action's data ("Default" or a Qt style name); no menu offers it.
    void onWindowStyle(QAction* action);

    // ---- Settings files (main_window_settings.cpp) ----
    using TConfigRow = TSettingsRow<MainWindow>;
    // The keys of Config.ini in reading (and writing) order.
    static const std::vector<TConfigRow>& configRows();
    CQtSettingsStore* configSettings() const { return m_configSettings.get(); }
    // Reads the eleven visibility keys, then applyPanelVisibility and setBrushTool.
    void restorePanelVisibility();
    // A canvas whose document is larger than its view is fitted (a shown canvas of a window not yet laid
    // out again once it is).
    void fitLargerThanView(WidgetCanvas* canvas);
    void fitCanvasesShownEarly();
    // Writes both XML lists; a failure shows "Failed to save brush list" and gives false.
    bool saveBrushLists();
    // BrushSize.ini, ColorHistory.ini and the sixteen palette files (an empty slot's file removed); the
    // panels' edit commands save through them too.
    void saveBrushSizes();
    void saveColorHistory();
    void savePalettes();
    std::vector<double>& brushSizes() { return m_brushSizes; }
    // Palette.ini, Palette2.ini .. Palette16.ini in the data folder.
    QString paletteFilePath(int slot) const;
    // One palette slot (0..15) from or to a palette file; a slot outside does nothing (false).
    bool loadPaletteFile(const QString& path, int slot);
    bool savePaletteFile(const QString& path, int slot);
    // The flags kept in Config.ini.
    bool initAA() const { return m_initAA; }
    bool showNaviRot() const { return m_showNaviRot; }
    bool huion() const { return m_huion; }
    int brushCoord() const { return m_brushCoord; }
    int frameWidth() const { return m_frameWidth; }
    bool showTamrelButton() const { return m_showTamrelButton; }
    bool showPixivButton() const { return m_showPixivButton; }
    int tabletApi() const { return tabletApiChoice; }
    void setTabletApi(int api) { tabletApiChoice = api; }
    bool saveKvpFast() const { return m_saveKvpFast; }
    QString installationId() const { return m_installationId; }

    // ---- Menu command slots, by menu (each runs its command; the command Parts fill them) ----
    // File menu
    void onFileNew(); void onFileNewClip(); void onFileOpen(); void onFileMRU0(); void onFileMRU1();
    void onFileMRU2(); void onFileMRU3(); void onFileMRU4(); void onFileMRU5(); void onFileMRU6();
    void onFileMRU7(); void onFileMRUFolder0(); void onFileMRUFolder1(); void onFileMRUFolder2();
    void onFileMRUFolder3(); void onFileMRUFolder4(); void onFileMRUFolder5(); void onFileMRUFolder6();
    void onFileMRUFolder7(); void onFileOpenAsLayer(); void onFileAutoBackup(); void onFileSave();
    void onFileSaveAs(); void onFileSaveAsDate(); void onFileExport(); void onFileExportCMYK();
    void onFileExportICO(); void onFileExportBase64(); void onFileExportAGIF(); void onFileExportAPNG();
    void onFileExportMP4(); void onFileLapseBegin(); void onFileLapseEnd(); void onFileRasterize();
    void onFileSerial(); void onFilePrint(); void onFileEnv(); void onFileEnvBrush(); void onFileStylusAPI();
    void onFileShortcut(); void onFileClose();
    // Edit menu
    void onEditUndo(); void onEditRedo(); void onEditCut(); void onEditCopy(); void onEditCopyMerged();
    void onEditPaste(); void onEditTrimming(); void onEditRotateLeft(); void onEditRotateRight();
    void onEditMirror(); void onEditResolution(); void onEditResize();
    // Layer menu
    void onLayerAdd32(); void onLayerAdd8(); void onLayerAdd1(); void onLayerAddFolder(); void onLayerAddMask();
    void onLayerAddStencil(); void onLayerDuplicate(); void onLayerMerge(); void onLayerMergeFolder();
    void onLayerCombineInFolder(); void onLayerRemove(); void onLayerMergeAll(); void onLayerVisible();
    void onLayerProtectAlpha(); void onLayerClipping(); void onLayerLock(); void onLayerDraft();
    void onLayerConvert64(); void onLayerConvert32(); void onLayerConvert8(); void onLayerConvert1();
    void onLayerConvertMask(); void onLayerConvertStencil(); void onLayerMaterialProperty();
    void onLayerMaterialDivide(); void onLayerMaterialAddKoma(); void onLayerMaterialRasterize();
    void onLayerFill(); void onLayerClear(); void onLayerClearThrough(); void onLayerRotateV();
    void onLayerRotateH(); void onLayerRotateDegree(); void onLayerAlign0(); void onLayerAlign1();
    void onLayerAlign2(); void onLayerAlign3(); void onLayerAlign4(); void onLayerAlign5(); void onLayerAlign6();
    void onLayerAlign7(); void onLayerAlign8();
    void onLayerAdd64(); void onLayerAddARGB(); void onLayerAddDensity(); void onLayerAddPen();
    void onLayerAddAdjust(); void onLayerAddLM(); void onLayerRemoveLM(); void onLayerApplyLM();
    void onLayerEnableLM(); void onLayerAdd3D();
    // Position 0..8 of a 3 x 3 grid, row by row.
    void onLayerAlign(int position);
    // The add family: the room test, the input-thread test and the gate, then the tool controller's add of
    // the code, the current canvas repainted and the layer refresh.
    void addLayerOfKind(int code);
    // 0 add a layer mask, 1 remove it, 2 apply it, 3 enable or disable it; the add family's tests first.
    void layerMaskCommand(int command);
    // Filter menu
    void onFilterLevel(); void onFilterBright(); void onFilterHue(); void onFilterToneCurve();
    void onFilterPoster(); void onFilterColorBalance(); void onFilterGradMap(); void onFilterNegaPosi();
    void onFilterMonoY(); void onFilterMonoRGB(); void onFilterChannelOp(); void onFilterChromaticAberration();
    void onFilterUnsharpMask(); void onFilterGauss(); void onFilterMotionBlur(); void onFilterRadialBlur();
    void onFilterLensBlur(); void onFilterMedian(); void onFilterMosaic(); void onFilterExtract();
    void onFilterSwirl(); void onFilterWave(); void onFilterCloud(); void onFilterSand(); void onFilterWagara();
    void onFilterNoise(); void onFilterLineConcent(); void onFilterLineRyusen(); void onFilterLineUrchin();
    // The filter preview of the canvas cleared; nothing connects it.
    void afterFilter(WidgetCanvas* canvas);
    // Select menu
    void onSelectAll(); void onSelectDeselect(); void onSelectInverse(); void onSelectExpand();
    void onSelectContract(); void onSelectFromLayerOpacity(); void onSelectFromLayerBrightness();
    void onSelectFore(); void onSelectHighlight(); void onSelectBorder(); void onSelectTransform();
    void onSelectMesh();
    // 0 all, 1 clear, 2 inverse.
    void onSelect(int kind);
    // 0 expand, 1 contract, through the expand dialog.
    void onSelectExpand(int kind);
    // 0 opacity, 1 brightness of the current layer.
    void onSelectFromLayer(int kind);
    void onSelectTransformTransform(); void onSelectTransformFree(); void onSelectTransformMesh();
    // Snap menu
    void onSnapOff(); void onSnapParaShortcut(); void onSnapParaButton(); void onSnapXY(); void onSnapFour(); void onSnapRadial();
    void onSnapCircle(); void onSnapCurve(); void onSnap3D(); void onSnapGrid(); void onSnapSettingButton();
    void onSnapAdd3D(); void onSnapDraw(); void onSnapDrawFade(); void onSnapSave(); void onSnap0(); void onSnap1();
    void onSnap2(); void onSnap3(); void onSnap4(); void onSnap5(); void onSnap6(); void onSnap7(); void onSnap8();
    void onSnap9();
    // The kind slots' work for a type 1 to 9 (kind = type - 1) without updateSnapButton; 0 unchecks the
    // nine kind buttons and changes no kind.
    void onSnap(int type);
    // The saved ruler at index moved to the front and made the active one; nothing beyond the list.
    void loadSnap(int index);
    // The bar's kind buttons checked by the ruler's kind.
    void applySnapButton();
    // The bar's ten snap buttons (Off, Parallel, Crisscross, Vanishing Point, Radial, Circle, Curve, 3D
    // Perspective, Grid, Settings), made by the bar builder; any may be null.
    void setSnapButtons(const std::array<QAction*, TToolBars::kSnapButtonCount>& buttons);
    QAction* snapButton(int index) const;
    // Color menu
    void onColorTrans(); void onColorSwap(); void onColorInitialize(); void onColorSelectedPalette();
    void onColorRestore(); void onColorBar(); void onColorWheel(); void onColorClearPalette();
    void onColorImportPalette(); void onColorExportPalette(); void onColorImportACO(); void onColorExportACO();
    void onColorLargePalette(); void onColorLockPalette(); void onColorGradEdit();
    // The shared colour refresh: the colour panel, the palette cell of the foreground, the gradient editor.
    void refreshColors();
    // A palette file (.qpl) or colour swatches (.aco) read into page 0..15: the page is replaced only when
    // the file gave at least one colour. False, the page unchanged, otherwise or for a page outside.
    bool importPaletteFile(const QString& path, int page);
    bool importAcoPalette(const QString& path, int page);
    // Page 0..15 written as colour swatches; false, nothing written, for a page outside or a failed write.
    bool exportAcoPalette(const QString& path, int page);
    // Brush menu
    void onBrushStore(); void onBrushPrev(); void onBrushNext(); void onBrushPrevSize(); void onBrushNextSize();
    void onBrushSizeEdit(); void onBrushAdd(); void onBrushAddMaterial(); void onBrushAddScript();
    void onBrushAddGroup(); void onBrushDuplicate(); void onBrushRemove(); void onBrushExport();
    void onBrushImport(); void onBrushInitBase(); void onBrushType0(); void onBrushType1(); void onBrushBS();
    void onBrushEdit();
    // View menu
    void onViewZoomIn(); void onViewZoomOut(); void onViewZoomAdjust(); void onViewZoom100(); void onViewZoom200();
    void onViewLeft(); void onViewFlipInit(); void onViewRight(); void onViewFlip(); void onViewActiveLayer();
    void onViewCMS(); void onViewCMSProof(); void onViewCMSSettings(); void onViewGrid(); void onViewPixelGrid();
    void onViewGridSettings(); void onViewGuides(); void onViewBrushSize(); void onViewComicShow();
    void onViewComicSettings(); void onViewTrans(); void onViewCheckerDark(); void onViewBG();
    // Anime menu
    void onViewAnime(); void onViewAnimeNextPrev(); void onViewAnimeBase(); void onViewAnimeSettings();
    void onViewAnimeBright(); void onViewAnimeOpacity(); void onViewAnimeUpper(); void onViewAnimeLower();
    void onViewAnimePlay(); void onViewTimeline(); void onViewTimelineSettings();
    // Tool menu
    void setBrushTool(); void setEraserTool(); void setDotTool(); void setLiquifyTool(); void setMoveTool();
    void setFillTool(); void setFillLassoTool(); void setBucketTool(); void setGradTool(); void setSelectTool();
    void setLassoTool(); void setWandTool(); void setSelectPenTool(); void setSelectEraseTool(); void setTextTool();
    void setPathTool(); void setDivTool(); void setSpoitTool(); void setHandTool();
    // Window menu
    void onWindowNewView(); void onWindowColor(); void onWindowColorHistory(); void onWindowPalette();
    void onWindowBrushPreview(); void onWindowBrushControl(); void onWindowBrush(); void onWindowNavigator();
    void onWindowLayer(); void onWindowReference(); void onWindowBrushSize(); void onWindowStatus();
    void onWindowInitialize(); void onWindowShowHide();
    // Help menu
    void onHelpOfficial(); void onHelpAbout(); void onHelpStaff(); void onHelpDebugDialog();
    void onHelpDebugUpdateRegion(); void onHelpDebugShowStroke(); void onHelpDebugShowFragment();
    void onHelpDebugLayer(); void onHelpDebug0(); void onHelpDebug1(); void onHelpDebug2(); void onHelpDebug3();
    void onHelpDebug4(); void onHelpLangAuto(); void onHelpLangEnglish(); void onHelpLangJapanese();
    void onHelpLangChineseSimp(); void onHelpLangChineseTrad(); void onHelpLangKorean(); void onHelpLangPortugues();
    void onHelpLangSpanish(); void onHelpLangGerman(); void onHelpLangFrench(); void onHelpLangRussian();
    void onHelpLangHindi(); void onHelpLangBengali(); void onHelpLangPolish(); void onHelpMT();
    void onHelpBrushDirty(); void onHelpFastKVP(); void onHelpEventThread(); void onHelpRestoreBrushIK();
    void onHelpRestoreGrads(); void onHelpConfig();
    // Another language index: the message, the index kept and the window closed; the current one: nothing.
    void onHelpLangIndex(int index);
    // The benchmark dialog's result images as a new "Untitled" canvas.
    void newCanvasFromTiles(QWidget* parent, const koru::CImageTile32* image32, const koru::CImageTile64* image64);
    // A new "Untitled" canvas window holding the image (the stroke benchmarks' drawings).
    void openImageAsCanvas(QWidget* parent, const koru::CImageTile32& image)
    {
        newCanvasFromTiles(parent, &image, nullptr);
    }

    // ---- Web requests (main_window_network.cpp) ----
    // Commits floating content; the first call makes the network manager and connects its replies.
    void initNetwork();
    void replyFinished(QNetworkReply* reply);
    void requestPixivSketchToken();
    void postToPixivSketch();
    // The canvas's sketch-service menu: the upload prepared (network started, token asked), and the post.
    void preparePixivPost() { requestPixivSketchToken(); }
    void postToPixiv() { postToPixivSketch(); }
    // The brush store page's download of brush id.
    void brushDownload(int id);
    bool isDarkStyle() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Constructor steps, in order.
    void setupUi();
    void connectClipboardListener();
    void setupPaths();
    void chooseLanguage();
    void setActionTextIfAny(QAction* action, const QString& text);
    void setMenuTitleIfAny(QMenu* menu, const QString& text);
    void registerShortcutNames();
    void installQtTranslator();
    void loadBrushSizes();
    void buildToolBox();
    void fillToolBox();
    void buildToolBars();
    // The bar connections of the wiring table made by buildToolBars (true) or connectActions (false).
    void connectBars(bool byBuild);
    QAction* barIconAction(const char* icon, QObject* parent);
    QSlider* newBarSlider(QWidget* parent);
    QWidget* newGradientPreview(QWidget* parent);
    // The common part of every tool setter.
    void selectTool(int id);
    void switchTool(bool selectPen, int previous, bool forceRepaint);
    void repaintCanvasDirty();
    void setLiquifyMode(int k);
    void moveByButton(int dx, int dy);
    // The brush panel's list: its kind and its selected entry made the tool's brush.
    void brushListSetKind(int kind);
    void brushListApplyCurrent();
    // The brush list's row style (0 simple, 1 preview), laid out again.
    void setBrushListType(int type);
    void buildDocks();
    void connectRecentActions();
    void connectActions();
    void setupActionRoles();
    // The wired call of one slot, through the test trace.
    void runSlot(const char* name, void (MainWindow::*slot)());
    void fillPanelManager();
    void applyStartViewOptions();
    void applyCurrentBrush();
    void loadConfig();
    void loadBrushLists();
    void loadPalettes();
    void loadColorHistory();
    void loadShortcuts();
    void loadGradients();
    void enableLeakControls();
    void updateSnapButton();
    void initSymmetryPresets();
    void loadCurveHandles();
    void detachInputMethod();
    void scanIccProfiles();
    void fillHost();
    void fillPanelRefresh();
    void fillNetHost();
    void releaseNetwork();
    // Close steps.
    void saveConfig();
    // The recent lists and the pen-input choice, written to Config.ini (and synced) when they change.
    void writeRecentLists();
    void writeTabletApiChoice();
    // The window geometry and dock state of Config.ini: applied at start (then the visibility keys
    // follow), and written at close.
    void restoreWindowState();
    void saveWindowState();
    // The colour restore and the anti-alias boxes at start, after the keys.
    void restoreColors();
    void applyStartAntiAlias();
    // The one-shot start tick: command-line files, auto-save recovery, the start-up marker removed, the
    // start-up page.
    void startTick();
    void pointerTick();
    void canvasTick();
    void backgroundTick();
    void animateSelectionOutline();
    void edgeScrollTick();
    void brushControlApply();
    void showStartPage();
    void warnOpen(const QString& text);
    // The one box of a refused file: "Failed to open", the path and, when known, the reader's reason.
    void warnOpenRefused(const QString& path, const QString& reason);
    // The environment values the window holds itself.
    void readEnvMainValues(TEnvValues& values) const;
    void storeEnvMainValues(const TEnvValues& values);
    void readEnvBrushMainValues(TEnvBrushValues& values) const;
    void storeEnvBrushMainValues(const TEnvBrushValues& values);
    void envPanelsRefresh();
    // The openers of each kind: null with the reader's reason in reason (empty when it has none) when the file
    // is refused.
    WidgetCanvas* openPlainImage(const QString& path, const QString& suffix, QString& reason);
    WidgetCanvas* openApngCanvas(const QString& path, QString& reason);
    void onClipboardChanged();
    // Steps 1a to 1e of the kind slots and their kind-specific step; false when the gate refused.
    bool chooseSnapKind(int kind);
    void checkSnapButtons(int kind);
    void addSnap3DLayer();

    Ui_MainWindow* m_ui = nullptr;
    TPanelRefresh m_panelRefresh;
    std::function<bool(const char*)> m_slotTrace;
    DialogDebug* m_debugLog = nullptr;
    DialogBench* m_benchLog = nullptr;
    DialogDebug2* m_debugDialog = nullptr;
    DialogBS* m_scriptEditor = nullptr;
    DialogOnionPlay* m_onionPlay = nullptr;  // a child, deleted first by the destructor
    int64_t m_benchStart = 0;

    // Paths (folders with "/").
    QString m_dataFolder;
    QString m_brushBitmapFolder;
    QString m_brushScriptFolder;
    QString m_brushTextureFolder;
    QString m_debugFolder;
    QString m_initializeIniPath;
    QString m_configIniPath;
    QString m_languageIniPath;
    QString m_colorHistoryPath;
    QString m_newHistoryPath;
    QString m_shortcutIniPath;
    QString m_gradXmlPath;
    QString m_abortPath;
    QString m_brushIniPath;
    QString m_brushGroupIniPath;
    QString m_eraserIniPath;
    QString m_eraserGroupIniPath;
    QString m_brushSizeIniPath;
    QString m_brushNewXmlPath;
    QString m_eraserNewXmlPath;

    AutoSaveManager m_autoSave;
    std::vector<double> m_brushSizes;
    std::vector<CGradient> m_gradientList;
    std::array<CSymmetry, 16> m_brushSymmetryPresets;
    std::array<QAction*, kToolCount> m_toolActions{};
    std::unique_ptr<TToolBars> m_bars;
    int m_checkedTool = 0;  // the tool action the last completed switch checked
    bool m_penTailActive = false;
    int m_penTailTool = 0;
    std::unique_ptr<QSettings> m_languageSettings;
    // Config.ini: the one settings store the layer commands, the view settings and the dialogs read.
    std::unique_ptr<CQtSettingsStore> m_configSettings;
    QTranslator* m_translator = nullptr;
    WidgetCentral* m_central = nullptr;

    // The panels and their docks.
    WidgetColor* m_color = nullptr;
    WidgetColorHistory* m_colorHistory = nullptr;
    WidgetPalette* m_palette = nullptr;
    WidgetBrushPreview* m_brushPreview = nullptr;
    WidgetBrushControl* m_brushControl = nullptr;
    WidgetBrush* m_brush = nullptr;
    WidgetNavi* m_navi = nullptr;
    WidgetLayer* m_layer = nullptr;
    WidgetReference* m_reference = nullptr;
    WidgetBrushSize* m_brushSizePanel = nullptr;
    std::array<QDockWidget*, kPanelCount> m_docks{};
    QByteArray m_savedPanelState;  // the window state Show/Hide saved
    WindowStateManager* m_windowStateManager = nullptr;  // a child of the window, over Config.ini

    // Config.ini flags.
    bool m_adjustIconSize = false;
    bool m_initAA = true;
    bool m_showNaviRot = false;
    bool m_huion = false;
    int m_brushCoord = 0;
    bool m_resizedForCanvas = false;  // the window was resized; the next canvas layout takes the new size
    int m_frameWidth = 10;
    bool m_showTamrelButton = true;
    bool m_showPixivButton = true;
    QString m_installationId;
    // The colours the restore at start builds from the stored channels.
    uint32_t m_restoreFore = 0;
    uint32_t m_restoreBack = 0;

    int m_languageIndex = 0;
    bool m_extendedLayerKinds = false;
    bool m_panelsHidden = false;
    bool m_saveKvpFast = true;
    bool m_firstShow = true;
    bool m_smallIcons = false;
    // The stored layout and panels are applied: the document area has its final size.
    bool m_laidOut = false;
    // Canvases shown before then, with the zoom and pan they opened with: fitted again once it is, unless
    // their view changed in between.
    struct TEarlyCanvas {
        QPointer<WidgetCanvas> canvas;
        double zoom = 0.0, panX = 0.0, panY = 0.0;
    };
    std::vector<TEarlyCanvas> m_fitWhenLaidOut;

    int m_gradIndex = 0;
    // The 50, 200, 100, 80 and 500 ms timers; 0 while not running.
    int m_timerPointer = 0;
    int m_timerCanvas = 0;
    int m_timerBackground = 0;
    int m_timerScroll = 0;
    int m_timerStart = 0;
    QPointer<QDialog> m_startPage;  // the start-up page while it loads or shows
    int64_t m_lastBackgroundMs = 0;
    int m_backgroundIntervalMs = 150;
    QStringList m_commandLineFiles;
    bool m_commandLineSet = false;
    // The canvas the last 200 ms tick saw: a value that matches no canvas until the first tick.
    WidgetCanvas* m_lastCanvas = reinterpret_cast<WidgetCanvas*>(~uintptr_t(0));
};
