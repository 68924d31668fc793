#pragma once
// The program's one top-level window. The constructor builds the interface in a fixed order (form, data
// paths and the start-up marker, language, the central document area, tool box, bars, docks, panel
// registry, settings, lists, shortcuts, gradients); the close handler saves what the program keeps between
// runs. The window fills the host record through which the code below the user interface reaches it, and
// the newest window holds the process-wide registries (the global pointer, the host record, the core's
// busy hook), so a window can be built and destroyed more than once in one process.

#include <QLocale>
#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "fileio/auto_save_manager.h"
#include "tools/base/gradient.h"
#include "tools/base/symmetry.h"

class CQtSettingsStore;
class QSettings;
class QTranslator;
class WidgetCanvas;
class WidgetCentral;

// The language the constructor applies: the language manager's id (when setLanguage) and the translation
// switch. index is Language.ini's "language/index" (0 automatic, 1 English, n from 2 to 14: id n - 1).
struct TLanguageChoice {
    bool translate = true;
    bool setLanguage = false;
    int id = 0;
};
TLanguageChoice ChooseLanguage(int index, const QLocale& system);
// "language/index" of Language.ini: 0 when missing, not a number or outside 0..14.
int ReadLanguageIndex(const QSettings& settings);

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
    AutoSaveManager& autoSave() { return m_autoSave; }
    // The gradient set: grad.xml, or the built-in presets when it is missing, unreadable or empty.
    std::vector<CGradient>& gradientList() { return m_gradientList; }

    // Tablet proximity, from the application object: the debug line, pointerPenActive cleared, the current
    // canvas's proximity handler. The tablet state's flags are the input filter's.
    void tabletProximity(QEvent* event);
    bool pointerPenActive = false;
    bool pointerPenTouching = false;

    // ---- Filled by the Parts that own them ----
    // Refreshes the panels named by the refresh bits.
    void mangaUpdate(int flags);
    // The debug and benchmark logs, written only while their windows exist.
    void addDebugLog(const QString& text);
    void addBenchLog(const QString& text);
    void setDebugInfo(int line, const QString& text);
    // Opens a file as a new canvas by its suffix; null when it is not opened.
    WidgetCanvas* openDocumentFile(const QString& path, bool remember);
    // File > Open.
    void onFileOpen();
    // Help > Config: opens the data folder in the system's file browser under the wait cursor.
    void onHelpConfig();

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
    void translateMenus();
    void registerShortcutNames();
    void installQtTranslator();
    void loadBrushSizes();
    void buildToolBox();
    void buildOptionBars();
    void buildDocks();
    void connectRecentActions();
    void connectActions();
    void fillPanelManager();
    void applyStartViewOptions();
    void applyCurrentBrush();
    void loadConfig();
    void loadBrushLists();
    void loadLegacyGroupLists();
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
    // Close steps filled by the settings Parts.
    void setAllDocksVisible(bool on);
    void setPanelTrackingSuspended(bool on);
    void saveConfig();
    void saveBrushLists();
    void saveBrushSizes();
    void savePalettes();
    void saveColorHistory();
    // Recomputes the enabled and checked states of every menu's actions.
    void updateMenuStates();
    void setSmallIcon(bool small);
    // The one-shot start tick: command-line files, auto-save recovery, the start-up marker removed.
    void startTick();
    void onClipboardChanged();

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
    std::array<CSymmetry, 11> m_shapeSymmetryPresets;
    std::unique_ptr<QSettings> m_languageSettings;
    // Config.ini: the one settings store the layer commands, the view settings and the dialogs read.
    std::unique_ptr<CQtSettingsStore> m_configSettings;
    QTranslator* m_translator = nullptr;
    WidgetCentral* m_central = nullptr;
    QString m_bsEditorFolder;

    int m_languageIndex = 0;
    bool m_extendedLayerKinds = false;
    bool m_panelsHidden = false;
    bool m_saveKvpFast = true;
    bool m_firstShow = true;
    int m_gradIndex = 0;
    // The 50, 200, 100, 80 and 500 ms timers; 0 while not running.
    int m_timerPointer = 0;
    int m_timerCanvas = 0;
    int m_timerBackground = 0;
    int m_timerScroll = 0;
    int m_timerStart = 0;
    // The canvas the last 200 ms tick saw: a value that matches no canvas until the first tick.
    WidgetCanvas* m_lastCanvas = reinterpret_cast<WidgetCanvas*>(~uintptr_t(0));
};
