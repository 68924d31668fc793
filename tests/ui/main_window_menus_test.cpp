/*
 * Tests the main window's menus from the form upwards: the tree of actions, their wiring to slots,
 * their texts, and their enabled and checked states, then the gate that refuses commands, the
 * panel refresh, the logs and some services. The form's item and menu tables drive the broad
 * checks, so a new row is covered as soon as it is added. State tests change the document or the
 * shared tool state, call a menu update slot and then read the actions. Tool state, snap ruler and
 * paint context belong to the application core, so tests that alter them put the old values back.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QSpinBox>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_transform.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/tool_state.h"
#include "tools/base/snap.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "objects/base/comic_frame_list.h"
#include "i18n/common_texts.h"
#include "i18n/menu_texts.h"
#include "i18n/panel_texts.h"
#include "ui/dialogs/developer/dialog_bench.h"
#include "ui/dialogs/developer/dialog_debug.h"
#include "ui/dialogs/layer/dialog_material.h"
#include "ui/main_window.h"
#include "ui/ui_main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui_application.h"
#include "when_modal.h"

namespace {

// A fresh per-user data folder for each window.
struct MenuFreshHome : TestDataHome {
    MenuFreshHome()
    {
    }
    // Ends with a slash, so callers append a file name directly; the folder itself may not exist
    // yet and is made with mkpath before writing.
    QString DataFolder() const { return dir.path() + QStringLiteral("/Inkthistle/Inkthistle/"); }
};

// Looks the action up by object name. An unknown name records a failure but still returns null, so
// pass names that the form creates.
QAction* MenuAction(const MainWindow& window, const char* name)
{
    QAction* action = window.findChild<QAction*>(QLatin1String(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
}

// A window with one canvas of w x h holding one layer of the kind.
struct MenuCanvasWindow {
    // Declared before the window, so the data folder is in place when the window is built and
    // outlives it.
    MenuFreshHome home;
    MainWindow window;
    WidgetCanvas* canvas = nullptr;
    CToolController* tools = nullptr;
    CDocument* doc = nullptr;
    CUndoManager* undo = nullptr;

    explicit MenuCanvasWindow(int kind = kLayer32bpp)
    {
        canvas = new WidgetCanvas(CAppCore::Get());
        window.addCanvasWindow(canvas, QStringLiteral("Untitled"));
        canvas->GetController()->ResetCanvas(64, 64, kind, 350);
        // Fetched after the reset, so they describe the 64 x 64 document. They are borrowed from
        // the controller and are not freed here.
        tools = canvas->GetController()->GetToolController();
        doc = canvas->GetController()->GetDocument();
        undo = canvas->GetController()->GetHolder()->undo;
    }
    // Reads the flag as it stands; call the matching menu update first when the document has
    // changed.
    bool Enabled(const char* name) { return MenuAction(window, name)->isEnabled(); }
};

}  // namespace

// ---- The form ----

TEST(MainWindowForm, TheMenuTreeIsTheTable)
{
    // Qt needs an application object before the first widget is created.
    UiTestApplication();
    QMainWindow host;
    Ui_MainWindow ui;
    ui.setupUi(&host);

    EXPECT_EQ(host.objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(int(host.dockOptions()), 5);
    EXPECT_EQ(host.menuBar(), ui.menuBar);
    EXPECT_EQ(host.statusBar(), ui.statusBar);
    EXPECT_EQ(host.centralWidget(), ui.centralWidget);

    // The thirteen top menus in order.
    const QStringList top = {"menu_File", "menu_Edit", "menu_Layer", "menu_Filter", "menu_Select",
                             "menu_Snap", "menu_Color", "menu_Brush", "menu_View", "menu_Anime",
                             "menu_Tool", "menu_Window", "menu_Help"};
    QStringList shown;
    for (QAction* a : ui.menuBar->actions())
        shown << a->menu()->objectName();
    EXPECT_EQ(shown, top);

    // Every menu holds exactly its rows, in order, with the built-in texts and check flags.
    std::map<QMenu*, QList<QAction*>> expected;
    int actions = 0, checkable = 0;
    // A row holds member pointers, applied to this form with ui.*. It is an action, a sub-menu or,
    // with neither set, a separator, which is noted as a null entry to keep its place in the
    // order.
    for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows()) {
        QMenu* menu = ui.*row.menu;
        if (row.action) {
            QAction* action = ui.*row.action;
            ++actions;
            checkable += row.checkable;
            EXPECT_EQ(action->objectName(), QLatin1String(row.name));
            EXPECT_EQ(action->text(), QString::fromUtf8(row.text)) << row.name;
            EXPECT_EQ(action->isCheckable(), row.checkable) << row.name;
            EXPECT_EQ(action->parent(), &host);
            EXPECT_FALSE(action->isChecked());
            EXPECT_TRUE(action->isEnabled() && action->isVisible());
            EXPECT_TRUE(action->shortcut().isEmpty());
            expected[menu] << action;
        } else if (row.subMenu) {
            EXPECT_EQ((ui.*row.subMenu)->parent(), menu);
            // A sub-menu shows up in its parent's action list as its menuAction, so that is what
            // must be compared.
            expected[menu] << (ui.*row.subMenu)->menuAction();
        } else {
            expected[menu] << nullptr;
        }
    }
    // The expected lists come from the same table as the form, so a row lost from the table would
    // go unnoticed; these fixed totals catch it and must be changed along with the table.
    EXPECT_EQ(actions, 305);
    EXPECT_EQ(checkable, 101);
    EXPECT_EQ(Ui_MainWindow::menuRows().size(), 24u);
    for (const auto& entry : expected) {
        const QList<QAction*> real = entry.first->actions();
        // Equal sizes are asserted first, because the loop indexes both lists with one counter.
        ASSERT_EQ(real.size(), entry.second.size()) << entry.first->objectName().toStdString();
        for (int i = 0; i < real.size(); ++i) {
            if (entry.second[i])
                EXPECT_EQ(real[i], entry.second[i]);
            else
                EXPECT_TRUE(real[i]->isSeparator());
        }
    }
    for (const Ui_MainWindow::TMenuRow& row : Ui_MainWindow::menuRows()) {
        QMenu* menu = ui.*row.menu;
        EXPECT_EQ(menu->objectName(), QLatin1String(row.name));
        EXPECT_EQ(menu->title(), QString::fromUtf8(row.text));
        // A row without a parent is a top menu and belongs to the menu bar. The cast gives both
        // branches of the conditional a common pointer type.
        EXPECT_EQ(menu->parent(), row.parent ? static_cast<QObject*>(ui.*row.parent) : ui.menuBar);
    }

    // A few texts as the user sees them, and all 332 names distinct.
    EXPECT_EQ(ui.menu_File->title(), QStringLiteral("&File"));
    EXPECT_EQ(ui.action_FileNew->text(), QStringLiteral("&New..."));
    EXPECT_EQ(ui.action_toolDivide->text(), QStringLiteral("Panel Divide"));
    EXPECT_EQ(ui.action_Snap9->text(), QStringLiteral("9"));
    // Three fixed widgets, 305 actions and 24 menus make 332; a set drops repeats, so any
    // duplicate name would lower the count.
    QSet<QString> names = {QStringLiteral("centralWidget"), QStringLiteral("menuBar"), QStringLiteral("statusBar")};
    for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows())
        if (row.action)
            names.insert(QLatin1String(row.name));
    for (const Ui_MainWindow::TMenuRow& row : Ui_MainWindow::menuRows())
        names.insert(QLatin1String(row.name));
    EXPECT_EQ(names.size(), 332);

    // Unwired, every action is inert: a checkable one only toggles its own mark.
    for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows()) {
        if (!row.action)
            continue;
        (ui.*row.action)->trigger();
        // All marks were clear before, so one trigger leaves a checkable action checked and a
        // plain one unchecked, which equals the row's flag.
        EXPECT_EQ((ui.*row.action)->isChecked(), row.checkable) << row.name;
    }
}

// ---- Wiring ----

namespace {

// The slot of a menu action: "on" and the name after "action_", or the exception.
QString MenuExpectedSlot(const QString& action)
{
    // Holds the names that the general rule at the end would get wrong. An action renamed or wired
    // to an oddly named slot needs an entry here.
    static const std::map<QString, QString> exceptions = {
        {"action_SelectFromOpacity", "onSelectFromLayerOpacity"}, {"action_SelectFromBrightness", "onSelectFromLayerBrightness"},
        {"action_SnapParallel", "onSnapParaShortcut"}, {"action_SnapCrisscross", "onSnapXY"},
        {"action_SnapSettings", "onSnapSettingButton"}, {"action_LayerVertically", "onLayerRotateV"},
        {"action_LayerHorizontally", "onLayerRotateH"}, {"action_LayerRotateDeg", "onLayerRotateDegree"},
        {"action_LayerAddKoma", "onLayerMaterialAddKoma"}, {"action_LayerRasterizeMaterial", "onLayerMaterialRasterize"},
        {"action_AnimeOnion", "onViewAnime"}, {"action_AnimeOnionNextPrev", "onViewAnimeNextPrev"},
        {"action_AnimeOnionBase", "onViewAnimeBase"}, {"action_AnimeOnionSettings", "onViewAnimeSettings"},
        {"action_AnimeOnionBright", "onViewAnimeBright"}, {"action_AnimeOnionOpacity", "onViewAnimeOpacity"},
        {"action_AnimeOnionUpper", "onViewAnimeUpper"}, {"action_AnimeOnionLower", "onViewAnimeLower"},
        {"action_AnimeOnionPlay", "onViewAnimePlay"}, {"action_AnimeTimeline", "onViewTimeline"},
        {"action_AnimeTimelineSettings", "onViewTimelineSettings"}, {"action_ToolBrush", "setBrushTool"},
        {"action_ToolEraser", "setEraserTool"}, {"action_ToolDotBrush", "setDotTool"},
        {"action_ToolLiquify", "setLiquifyTool"}, {"action_ToolMove", "setMoveTool"}, {"action_ToolFill", "setFillTool"},
        {"action_ToolFillLasso", "setFillLassoTool"}, {"action_ToolBucket", "setBucketTool"},
        {"action_ToolGradient", "setGradTool"}, {"action_ToolSelect", "setSelectTool"}, {"action_ToolLasso", "setLassoTool"},
        {"action_ToolWand", "setWandTool"}, {"action_ToolSelectPen", "setSelectPenTool"},
        {"action_ToolSelectErase", "setSelectEraseTool"}, {"action_ToolText", "setTextTool"},
        {"action_ToolObject", "setPathTool"}, {"action_toolDivide", "setDivTool"}, {"action_ToolSpoit", "setSpoitTool"},
        {"action_ToolHand", "setHandTool"}, {"action_HelpAuto", "onHelpLangAuto"}, {"action_HelpEnglish", "onHelpLangEnglish"},
        {"action_HelpJapanese", "onHelpLangJapanese"}, {"action_HelpChineseSimp", "onHelpLangChineseSimp"},
        {"action_HelpChineseTrad", "onHelpLangChineseTrad"}, {"action_HelpKorean", "onHelpLangKorean"},
        {"action_HelpPortugues", "onHelpLangPortugues"}, {"action_HelpSpanish", "onHelpLangSpanish"},
        {"action_HelpGerman", "onHelpLangGerman"}, {"action_HelpFrench", "onHelpLangFrench"},
        {"action_HelpRussian", "onHelpLangRussian"}, {"action_HelpHindi", "onHelpLangHindi"},
        {"action_HelpBengali", "onHelpLangBengali"}, {"action_HelpPolish", "onHelpLangPolish"},
        {"action_HelpQt", "aboutQt"},
    };
    // Actions that are expected to call nothing; the empty string returned for them tells the
    // wiring test so.
    static const QSet<QString> unconnected = {
        "action_LayerAddPen", "action_LayerAddAdjust", "action_LayerAdd64", "action_LayerAddLM", "action_LayerRemoveLM",
        "action_LayerApplyLM", "action_LayerEnableLM", "action_WindowP0", "action_WindowP1"};
    if (unconnected.contains(action))
        return QString();
    const auto it = exceptions.find(action);
    if (it != exceptions.end())
        return it->second;
    // Recent entries share one slot family, numbered by their last digit: action_File3 gives
    // onFileMRU3 and action_FileFolder3 gives onFileMRUFolder3.
    static const QRegularExpression recent(QStringLiteral("^action_File(Folder)?(\\d)$"));
    const QRegularExpressionMatch m = recent.match(action);
    if (m.hasMatch())
        return QStringLiteral("onFileMRU") + m.captured(1) + m.captured(2);
    // Position 7 is just past "action_", so action_FileNew becomes onFileNew.
    return QStringLiteral("on") + action.mid(7);
}

}  // namespace

TEST(MainWindowWiring, EveryActionReachesItsSlotOnce)
{
    MenuFreshHome home;
    MainWindow window;
    QStringList calls;
    // Installed before the first trigger, so that going through the whole table records slot names
    // and does not carry out the commands.
    window.setSlotTrace([&](const char* slot) {
        calls << QLatin1String(slot);
        return true;  // recorded only
    });
    const Ui_MainWindow& ui = window.form();
    for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows()) {
        if (!row.action)
            continue;
        // Cleared for each action, so the comparison with a one-element list also catches an
        // action connected twice.
        calls.clear();
        (ui.*row.action)->trigger();
        const QString expected = MenuExpectedSlot(QLatin1String(row.name));
        if (expected.isEmpty())
            EXPECT_TRUE(calls.isEmpty()) << row.name;
        else
            EXPECT_EQ(calls, QStringList{expected}) << row.name;
    }

    // Each top menu's opening runs its state slot and its closing the empty one; sub-menus run nothing.
    calls.clear();
    // The signals are emitted by hand, which runs the connected slots without popping up a menu.
    // Thirteen menus give 26 calls, and the sub-menu shown afterwards must add none.
    for (QAction* entry : ui.menuBar->actions()) {
        emit entry->menu()->aboutToShow();
        emit entry->menu()->aboutToHide();
    }
    emit ui.menu_LayerConvert->aboutToShow();
    EXPECT_EQ(calls, (QStringList{"onFileMenu", "onMenuHide", "onEditMenu", "onMenuHide", "onLayerMenu", "onMenuHide",
                                  "onFilterMenu", "onMenuHide", "onSelectMenu", "onMenuHide", "onSnapMenu", "onMenuHide",
                                  "onColorMenu", "onMenuHide", "onBrushMenu", "onMenuHide", "onViewMenu", "onMenuHide",
                                  "onAnimeMenu", "onMenuHide", "onToolMenu", "onMenuHide", "onWindowMenu", "onMenuHide",
                                  "onHelpMenu", "onMenuHide"}));

    // Roles, the status tip and the one fixed shortcut.
    EXPECT_EQ(ui.action_HelpQt->menuRole(), QAction::AboutQtRole);
    EXPECT_EQ(ui.action_HelpAbout->menuRole(), QAction::AboutRole);
    EXPECT_EQ(ui.action_HelpQt->statusTip(), QStringLiteral("Show the Qt library's About box"));
    EXPECT_EQ(ui.action_WindowShowHide->shortcut(), QKeySequence(Qt::Key_Tab));
    // The trace refers to the local list, which is destroyed before the window, so it is removed
    // first.
    window.setSlotTrace(nullptr);
}

// ---- Texts ----

TEST(MainWindowTexts, ATranslatedInterfaceTakesTheTablesExceptTheEnglishItems)
{
    MenuFreshHome home;
    {
        // Hindi has no texts of its own: the tables' English forms replace the built-in ones.
        QDir().mkpath(home.DataFolder());
        // The inner block destroys the settings object, which writes the file before the window is
        // built and reads it.
        QSettings language(home.DataFolder() + QStringLiteral("Language.ini"), QSettings::IniFormat);
        // The stored value is the language constant plus one, since 0 stands for the automatic
        // choice.
        language.setValue(QStringLiteral("language/index"), LanguageManager::kHindi + 1);
    }
    auto window = std::make_unique<MainWindow>();
    const Ui_MainWindow& ui = window->form();
    EXPECT_EQ(ui.menu_File->title(), QStringLiteral("File(&F)"));
    EXPECT_EQ(ui.action_FileNew->text(), QStringLiteral("New(&N)..."));
    // The Filter menu from the Layer table, the Brush menu from the common one, the layer flags from the
    // layer table; the brush-list items with dots appended.
    const std::pair<QString, QString> tables[] = {
        {ui.menu_Filter->title(), "Filter(&R)"},
        {ui.action_FilterLevel->text(), trMenuLayer(10)},
        {ui.menu_Brush->title(), "Brush"},
        {ui.action_BrushPrev->text(), "Previous Brush"},
        {ui.action_LayerVisible->text(), "Visible"},
        {ui.action_BrushAdd->text(), "Add Brush..."},
        {ui.action_BrushDuplicate->text(), "Duplicate Brush"},
        {ui.action_BrushAddGroup->text(), "Add Brush Group..."},
        {ui.action_BrushSizeEdit->text(), "Edit Brush Size..."},
        {ui.action_FileExportAPNG->text(), QString::fromUtf8("Export\u3000Animation (APNG)...")},
        {ui.menu_Window->title(), "Window(&W)"},
        {ui.action_HelpConfig->text(), trMenuHelp(0)},
    };
    for (const auto& pair : tables)
        EXPECT_EQ(pair.first, pair.second);
    // Without this, an empty table text would match an empty action text and the last pair above
    // would pass for nothing.
    EXPECT_FALSE(trMenuHelp(0).isEmpty());
    // The items outside the plan stay English.
    const std::pair<QString, QString> english[] = {
        {ui.menu_Help->title(), "&Help"}, {ui.menu_HelpLanguage->title(), "&Language"},
        {ui.menu_HelpDebug->title(), "&Debug"}, {ui.action_HelpAbout->text(), "&About..."},
        {ui.action_HelpQt->text(), "About &Qt..."}, {ui.action_HelpStaff->text(), "&Staff..."},
        {ui.action_HelpJapanese->text(), "Japanese"}, {ui.action_HelpDebug0->text(), "Debug 0"},
        {ui.action_BrushType0->text(), "Simple List View"}, {ui.action_BrushType1->text(), "Preview List View"},
    };
    for (const auto& pair : english)
        EXPECT_EQ(pair.first, pair.second);
    // The window goes before the language is switched back; the manager's setting is process-wide
    // and would otherwise reach the next test.
    window.reset();
    LanguageManager::setLanguage(LanguageManager::kEnglish);
    LanguageManager::setTranslationEnabled(false);
}

TEST(MainWindowTexts, EnglishKeepsTheBuiltInTexts)
{
    MenuFreshHome home;
    {
        QDir().mkpath(home.DataFolder());
        QSettings language(home.DataFolder() + QStringLiteral("Language.ini"), QSettings::IniFormat);
        // Index 1 is English. The form's own texts then stay, recognisable by the ampersand before
        // the letter, as in "&File" against the table's "File(&F)".
        language.setValue(QStringLiteral("language/index"), 1);
    }
    MainWindow window;
    EXPECT_EQ(window.form().menu_File->title(), QStringLiteral("&File"));
    EXPECT_EQ(window.form().action_FileNew->text(), QStringLiteral("&New..."));
    EXPECT_EQ(window.form().action_BrushAdd->text(), QStringLiteral("Add Brush..."));
}

// ---- Menu states ----

TEST(MainWindowMenuStates, WithoutACanvasTheCanvasCommandsAreOff)
{
    MenuFreshHome home;
    MainWindow window;
    // Run with no canvas added, so the states come from the case where there is no document to
    // ask.
    window.updateMenuStates();
    const Ui_MainWindow& ui = window.form();
    // Every action of these menus and their sub-menus that needs a canvas.
    const QSet<QString> stayOn = {"action_FileNew", "action_FileOpen", "action_FileAutoBackup", "action_FileEnv",
                                  "action_FileEnvBrush", "action_FileStylusAPI", "action_FileShortcut",
                                  "action_AnimeOnionSettings", "action_SelectHighlight", "action_ViewGrid",
                                  "action_ViewPixelGrid", "action_ViewGridSettings", "action_ViewBrushSize"};
    for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows()) {
        if (!row.action)
            continue;
        QMenu* menu = ui.*row.menu;
        // Climbs to the top menu, so that an item in a sub-menu is judged with the menu it hangs
        // under. The loop ends there, as the parent of a top menu is the menu bar and not a QMenu.
        while (qobject_cast<QMenu*>(menu->parent()))
            menu = qobject_cast<QMenu*>(menu->parent());
        const bool canvasMenu = menu == ui.menu_File || menu == ui.menu_Edit || menu == ui.menu_Layer ||
                                menu == ui.menu_Filter || menu == ui.menu_Select || menu == ui.menu_View ||
                                menu == ui.menu_Anime;
        // "action_File" has 11 characters, so at(11) is the one after it: a digit for a recent
        // entry such as action_File3, a letter for a command such as action_FileNew.
        const QString name = QLatin1String(row.name);
        // The recent entries and the time-lapse items sit in sub-menus that are off or hidden.
        if (!canvasMenu || (name.startsWith(QStringLiteral("action_File")) && name.at(11).isDigit()) ||
            name.startsWith(QStringLiteral("action_FileFolder")) || name.startsWith(QStringLiteral("action_FileLapse")))
            continue;
        // Compared for equality with the list, so an item wrongly left on and one wrongly turned
        // off both fail.
        EXPECT_EQ((ui.*row.action)->isEnabled(), stayOn.contains(name)) << row.name << " " << (ui.*row.action)->isEnabled();
    }
    EXPECT_FALSE(ui.menu_FileLapse->menuAction()->isEnabled());
    EXPECT_TRUE(ui.menu_HelpLanguage->isEnabled());
    EXPECT_FALSE(ui.action_WindowNewView->isEnabled());
    // The hidden items.
    for (QAction* hidden : {ui.action_FileExportMP4, ui.action_LayerAdd64, ui.action_LayerAddLM, ui.action_FilterMedian,
                            ui.action_ColorSelectedPalette, ui.action_AnimeTimeline, ui.action_WindowP0,
                            ui.action_HelpPolish, ui.action_HelpDebugDialog, ui.action_Snap0})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_FALSE(ui.menu_HelpDebug->menuAction()->isVisible());
    // Compared with the actual language index, so it holds whichever language the automatic choice
    // stands for.
    EXPECT_TRUE(ui.action_HelpEnglish->isChecked() == (window.languageIndex() == 1));
}

// Fills the application's remaining document slots, then frees them again. The items that would
// need another slot must follow in both directions.
TEST(MainWindowMenuStates, TheDocumentLimitTurnsOffNewAndNewView)
{
    MenuCanvasWindow w;
    CAppCore* core = CAppCore::Get();
    std::vector<TDocumentHolder*> held;
    // Taking holders until none is free reaches the limit without the test depending on its
    // number.
    while (core->HasFreeDocumentSlot())
        held.push_back(core->NewDocumentHolder());
    w.window.updateMenuStates();
    for (const char* name : {"action_FileNew", "action_FileNewClip", "action_FileRasterize", "action_WindowNewView"})
        EXPECT_FALSE(w.Enabled(name)) << name;
    // The slots belong to the shared core, so they are given back here; the states are then
    // updated again before they are read.
    for (TDocumentHolder* holder : held)
        core->ReleaseDocumentHolder(holder);
    w.window.updateMenuStates();
    EXPECT_TRUE(w.Enabled("action_FileNew"));
    EXPECT_TRUE(w.Enabled("action_FileRasterize"));
    EXPECT_TRUE(w.Enabled("action_WindowNewView"));
}

// Takes one document through a single 8-bit layer, a second deeper layer, a selection and an
// edited mask. Each stage updates the menus before reading them, and the stages build on each
// other, so their order matters.
TEST(MainWindowMenuStates, LayerAndFilterRulesFollowTheDocument)
{
    MenuCanvasWindow w(kLayer8bpp);
    w.window.updateMenuStates();
    // One 8-bit layer: depth 8.
    struct Case {
        const char* action;
        bool enabled;
    };
    // One layer leaves nothing to merge or remove, and with no history and no selection undo, cut
    // and deselect are off as well. Copy stays on without a selection.
    const Case eightBit[] = {
        {"action_FilterLevel", true},     {"action_FilterBright", true},     {"action_FilterHue", false},
        {"action_FilterNegaPosi", true},  {"action_FilterChannelOp", false}, {"action_FilterCloud", true},
        {"action_FilterMotionBlur", true}, {"action_FilterLensBlur", false}, {"action_FilterMedian", false},
        {"action_LayerMergeAll", false},  {"action_LayerMerge", false},      {"action_LayerAdd32", true},
        {"action_LayerRemove", false},    {"action_LayerConvertMask", true}, {"action_LayerProtectAlpha", false},
        {"action_EditCut", false},        {"action_EditCopy", true},         {"action_EditUndo", false},
        {"action_SelectDeselect", false}, {"action_SelectAll", true},        {"action_FileSerial", false},
    };
    for (const Case& c : eightBit)
        EXPECT_EQ(w.Enabled(c.action), c.enabled) << c.action;

    // A 64-bit layer on top counts as depth 32; two layers allow Merge All; the add leaves an undo step.
    w.tools->AddLayer(CToolController::kAdd64bpp);
    // Asserted before the menus are read, since merging, removing and serial output below depend
    // on the second layer.
    ASSERT_EQ(w.doc->GetLayerCount(), 2);
    w.window.updateMenuStates();
    for (const Case& c : std::initializer_list<Case>{{"action_FilterHue", true}, {"action_FilterChannelOp", true},
                                                     {"action_FilterLensBlur", true}, {"action_LayerMergeAll", true},
                                                     {"action_LayerProtectAlpha", true}, {"action_EditUndo", true},
                                                     {"action_FileSerial", true}, {"action_LayerRemove", true}})
        EXPECT_EQ(w.Enabled(c.action), c.enabled) << c.action;

    // A selection: cut and deselect on, the channel operation off.
    w.tools->SelectAll();
    w.window.updateMenuStates();
    // Cut was off for the single layer without a selection, and deselect depends on one being
    // there.
    EXPECT_TRUE(w.Enabled("action_EditCut"));
    EXPECT_TRUE(w.Enabled("action_SelectDeselect"));
    EXPECT_TRUE(w.Enabled("action_LayerClearThrough"));
    EXPECT_FALSE(w.Enabled("action_FilterChannelOp"));
    // The selection is dropped again, so the results of the mask stage do not come from it.
    w.tools->SelectClear();

    // A mask being edited turns off every filter whose rule says "not M".
    w.tools->AddLayerMask();
    CLayer* layer = w.doc->GetCurrentLayer();
    ASSERT_TRUE(layer->HasMask());
    // The edit target is set explicitly, so the stage does not depend on which target adding a
    // mask leaves active.
    layer->SetMaskEditTarget(1);
    ASSERT_TRUE(layer->IsEditingMask());
    w.window.updateMenuStates();
    for (const Case& c : std::initializer_list<Case>{{"action_FilterLevel", true}, {"action_FilterNegaPosi", true},
                                                     {"action_FilterBright", false}, {"action_FilterHue", false},
                                                     {"action_FilterWagara", false}, {"action_FilterGradMap", false},
                                                     {"action_FilterCloud", false}, {"action_FilterLensBlur", false}})
        EXPECT_EQ(w.Enabled(c.action), c.enabled) << c.action;
    // The mask of the current layer is also reported as a check mark, not just through disabled
    // filters.
    EXPECT_TRUE(MenuAction(w.window, "action_LayerEnableLM")->isChecked());
}

// Checks the stepping rule on bare numbers first and then through the Brush menu of a newly
// started window.
TEST(MainWindowMenuStates, BrushListStepsAsTheTableSays)
{
    struct Case {
        int index, count;
        bool previous, next;
    };
    // At 0 of 5 only next is possible, at 4 of 5 only previous, and with a single brush neither.
    // No current brush, -1, allows previous when the list has entries and nothing when it is
    // empty.
    const Case cases[] = {{-1, 5, true, false}, {0, 5, false, true}, {4, 5, true, false}, {2, 5, true, true},
                          {0, 1, false, false}, {-1, 0, false, false}, {1, 2, true, false}};
    for (const Case& c : cases) {
        // The outputs start as the opposite of what is expected, so a result that is never written
        // fails the check.
        bool previous = !c.previous, next = !c.next;
        BrushListStepStates(c.index, c.count, previous, next);
        EXPECT_EQ(previous, c.previous) << c.index << "/" << c.count;
        EXPECT_EQ(next, c.next) << c.index << "/" << c.count;
    }
    // A first start: the built-in brushes with the first one current.
    MenuFreshHome home;
    MainWindow window;
    // The slot that runs when the menu opens is called directly, so the menu does not have to be
    // shown.
    window.onBrushMenu();
    EXPECT_FALSE(window.form().action_BrushPrev->isEnabled());
    EXPECT_TRUE(window.form().action_BrushNext->isEnabled());
}

// The check marks are worked out from the core's tool state and snap ruler when the menu slots
// run, so writing that state is enough to move them.
TEST(MainWindowMenuStates, ToolAndSnapChecksFollowTheSharedState)
{
    MenuCanvasWindow w;
    TToolState& tool = CAppCore::Get()->GetToolState();
    // A full copy of the shared state; it is put back below before the snap part starts.
    const TToolState saved = tool;
    tool.kind = TToolState::kSelect;
    // Within the select kind the sub-kind decides which tool is marked; 4 marks the wand.
    tool.selectSubKind = 4;
    w.window.onToolMenu();
    EXPECT_TRUE(w.window.form().action_ToolWand->isChecked());
    EXPECT_FALSE(w.window.form().action_ToolBrush->isChecked());
    tool = saved;

    CSnapRuler& ruler = CAppCore::Get()->GetSnapRuler();
    const int kind = ruler.kind;
    ruler.kind = CSnapRuler::kRadial;
    TSnap snap;
    snap.type = TSnap::kCircle;
    snap.name = QStringLiteral("ring");
    // One stored snap fills the first numbered item, which becomes visible with the snap's name at
    // its end, while the second item stays hidden.
    w.doc->GetSnaps().push_back(snap);
    w.window.onSnapMenu();
    EXPECT_TRUE(w.window.form().action_SnapRadial->isChecked());
    EXPECT_TRUE(w.window.form().action_SnapSettings->isEnabled());
    EXPECT_TRUE(w.window.form().action_Snap0->isVisible());
    EXPECT_TRUE(w.window.form().action_Snap0->text().endsWith(QStringLiteral(": ring")));
    EXPECT_FALSE(w.window.form().action_Snap1->isVisible());
    // The snap was added to this test's document, but the ruler is shared, so the ruler's kind is
    // what has to be restored.
    ruler.kind = kind;
}

// ---- Gate ----

TEST(MainWindowGate, FourReasonsRefuseAndAreLogged)
{
    MenuCanvasWindow w;
    // The log window has to be open before the first refusal, since lines are dropped while there
    // is none.
    w.window.showDebugLog();
    EXPECT_FALSE(w.window.isMenuForbidden());

    w.doc->SetBusy(true);
    EXPECT_TRUE(w.window.isMenuForbidden());
    // Cleared before the next reason is set, so the lock is tested alone and cannot be hidden
    // behind the busy state.
    w.doc->SetBusy(false);
    w.tools->SetEventLocked(true);
    EXPECT_TRUE(w.window.isMenuForbidden());
    // The lock is still on here, so two reasons hold at once and the log shows which is tested
    // first.
    w.tools->GetObjectTool().SetMouseDown(true);
    EXPECT_TRUE(w.window.isMenuForbidden());
    w.tools->GetObjectTool().SetMouseDown(false);
    w.tools->SetEventLocked(false);
    const QString log = w.window.debugLog()->logText();
    // The pattern ends in an empty line because another entry follows it; the last entry of the
    // log has a single line break.
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("\\[\\d+\\] isMenuForbidden Working\n\n"))));
    EXPECT_TRUE(log.contains(QStringLiteral("] isMenuForbidden EventLocked")));
    // The pointer-down test comes before the lock.
    EXPECT_TRUE(log.endsWith(QStringLiteral("] isMenuForbidden MouseDown\n")));
    // With every reason withdrawn the gate opens again, so a refusal leaves nothing behind.
    EXPECT_FALSE(w.window.isMenuForbidden());

    // The wheel: selection, fill and move tools and a shape stroke pass even while the document is busy.
    TToolState& tool = CAppCore::Get()->GetToolState();
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    const TToolState saved = tool;
    // The document stays busy for the whole wheel part, so each result that is not a refusal comes
    // from the tool or the shape mode.
    w.doc->SetBusy(true);
    for (int kind : {int(TToolState::kSelect), int(TToolState::kFill), int(TToolState::kMove)}) {
        tool.kind = kind;
        EXPECT_FALSE(w.window.isWheelForbidden()) << kind;
    }
    tool.kind = TToolState::kDraw;
    EXPECT_TRUE(w.window.isWheelForbidden());
    // Only this value changes between the two checks, so it alone turns the refusal of the drawing
    // tool into a pass.
    paint.brushShapeMode = 1;
    EXPECT_FALSE(w.window.isWheelForbidden());
    paint.brushShapeMode = 0;
    tool = saved;
    w.doc->SetBusy(false);
}

// Sets a running stroke and a held pointer together; the last log line names the one tested first.
TEST(MainWindowGate, StrokeInProgressIsBrushing)
{
    MenuCanvasWindow w;
    w.window.showDebugLog();
    // The stroke engine drawing comes first, before a held pointer.
    w.tools->GetStrokeTool().inProgress = true;
    w.tools->GetObjectTool().SetMouseDown(true);
    EXPECT_TRUE(w.window.isMenuForbidden());
    EXPECT_TRUE(w.window.debugLog()->logText().endsWith(QStringLiteral("] isMenuForbidden Brushing\n")));
    // Both conditions are cleared before the final check, as either one would still refuse the
    // menus.
    w.tools->GetStrokeTool().inProgress = false;
    w.tools->GetObjectTool().SetMouseDown(false);
    EXPECT_FALSE(w.window.isMenuForbidden());
}

// A layer move can be pending, meaning shown but not yet in the history. Ending the floating state
// turns it into an undo step.
TEST(MainWindowGate, EndFloatingCommitsAPendingLayerMove)
{
    MenuCanvasWindow w;
    w.window.showDebugLog();
    // Nothing floating: nothing logged.
    w.window.endFloating();
    EXPECT_FALSE(w.window.debugLog()->logText().contains(QStringLiteral("endFloating")));

    // Gives the layer content to move.
    w.tools->FillSelected(0xFF336699u);
    // Drops the step left by the fill, so an undo step found later can only stem from the move.
    w.undo->Clear();
    w.tools->MoveLayersPending(5, 3);
    EXPECT_TRUE(w.tools->GetObjectTool().IsMovePending());
    // Read while the move is still pending and expected to be false below: moving alone must not
    // enter the history.
    const int before = w.undo->CanUndo();
    w.window.endFloating();
    EXPECT_FALSE(w.tools->GetObjectTool().IsMovePending());
    EXPECT_TRUE(w.undo->CanUndo());
    EXPECT_FALSE(before);
    EXPECT_TRUE(w.window.debugLog()->logText().contains(QRegularExpression(QStringLiteral("\\] endFloating: \\d+"))));
    // A second call finds nothing floating and returns 0, so ending twice adds nothing.
    EXPECT_EQ(w.tools->EndFloating(true), 0);
}

// ---- Refresh ----

TEST(MainWindowRefresh, StepsRunInOrderAndTheDebugLineNamesTheBits)
{
    MenuCanvasWindow w;
    w.window.showDebugLog();
    QStringList steps;
    // A reference to the window's own hooks, so the assignments below replace them and a refresh
    // just records the step names.
    MainWindow::TPanelRefresh& p = w.window.panelRefresh();
    // The name is copied into the returned function, while steps is held by reference and must
    // outlive the last refresh.
    auto rec = [&](const char* name) { return [&steps, name] { steps << QLatin1String(name); }; };
    auto recCanvas = [&](const char* name) { return [&steps, name](WidgetCanvas*) { steps << QLatin1String(name); }; };
    p.repaintDirty = recCanvas("repaint");
    p.updateCanvas = recCanvas("child");
    p.layoutCanvas = recCanvas("childR");
    p.scrollRanges = recCanvas("scroll");
    p.layerRepaint = rec("layer");
    p.layerLayout = rec("layerR");
    p.naviRepaint = rec("navi");
    p.naviRebuild = rec("naviR");
    p.applySnapButton = rec("snap");
    p.colorRepaint = rec("color");
    p.colorReread = rec("colorChange");
    p.layerActive = rec("layerActive");
    p.brushPreviewTakeCurrent = rec("take");
    p.brushPreviewRender = rec("render");
    p.brushControlRefresh = rec("control");
    p.brushListRepaint = rec("brushList");
    p.onionDropFrames = rec("onion");
    p.layerPanelUpdateControls = rec("panel");
    p.layerBottomUpdatePanel = rec("bottom");
    p.undoActions = rec("undo");
    p.toolBarStates = rec("bars");

    w.window.mangaUpdate(0);
    // Even with no bits set, the dirty repaint runs first and the four control updates run last.
    EXPECT_EQ(steps, (QStringList{"repaint", "panel", "bottom", "undo", "bars"}));
    const QRegularExpression zero(QStringLiteral("^\\[(\\d+)\\] mangaUpdate: 0$"));
    const QRegularExpressionMatch first = zero.match(w.window.debugLog()->info(8));
    ASSERT_TRUE(first.hasMatch()) << w.window.debugLog()->info(8).toStdString();

    steps.clear();
    // 0x3FFFFF sets the lowest 22 bits, which is 4194303 in decimal.
    w.window.mangaUpdate(0x3FFFFF);
    // Some steps appear more than once, such as child and render, because several bits ask for
    // them. The list fixes the order and the repeats, so merging or moving a step shows up here.
    EXPECT_EQ(steps, (QStringList{"repaint", "child", "childR", "scroll", "layer", "layerR", "navi", "naviR", "child",
                                  "snap", "color", "colorChange", "layerActive", "render", "control", "take", "render",
                                  "control", "take", "render", "brushList", "onion", "panel", "bottom", "undo",
                                  "bars"}));
    // The text names 21 bits although 22 are set; the last one has no name.
    EXPECT_EQ(w.window.debugLog()->info(8),
              QStringLiteral("[%1] mangaUpdate: 4194303 (LAYER, OBJECT, BRUSHCONTROL, COLOR, NAVI, NAVI_R, ALIGN, "
                             "OBJECT_R, CHILD, CHILD_R, BRUSHLIST, LAYER_R, COLOR_CHANGE, TOOL, TOOL_R, DISPOSE_CACHE, "
                             "CONTROL, LAYERACTIVE, CHILD_SCROLL, CHILD_LAYERPREVIEW, BRUSHCONTROLFIXED, )")
                  .arg(first.captured(1).toInt() + 1));
    // 0x200000 is that unnamed bit, 2097152 in decimal, so the brackets stay empty.
    w.window.mangaUpdate(0x200000);
    EXPECT_TRUE(w.window.debugLog()->info(8).endsWith(QStringLiteral("mangaUpdate: 2097152 ()")));
}

// The states are computed at each call, so no update slot is needed between a change and the next
// reading.
TEST(MainWindowRefresh, ToolBarStatesFollowTheCanvas)
{
    MenuFreshHome home;
    MainWindow window;
    MainWindow::TToolBarStates none = window.toolBarStates();
    // Without a canvas all seven flags must be false, so one expression covers them.
    EXPECT_FALSE(none.deselect || none.transform || none.gridSnap || none.moveCommit || none.moveNudge ||
                 none.divide || none.liquifyDone);
    auto* canvas = new WidgetCanvas(CAppCore::Get());
    window.addCanvasWindow(canvas, QStringLiteral("Untitled"));
    canvas->GetController()->ResetCanvas(32, 32, kLayer32bpp, 350);
    MainWindow::TToolBarStates some = window.toolBarStates();
    EXPECT_TRUE(some.divide);
    EXPECT_TRUE(some.moveNudge);
    EXPECT_FALSE(some.deselect);
    // Nothing but the selection changes here, so it is what turns deselect on.
    canvas->GetController()->GetToolController()->SelectAll();
    EXPECT_TRUE(window.toolBarStates().deselect);
}

// ---- Logs ----

TEST(MainWindowLogs, NumberedLinesAndTheirSwitches)
{
    MenuFreshHome home;
    MainWindow window;
    // No window yet: nothing written, no number used.
    const int start = MainWindow::logCounter();
    window.addDebugLog(QStringLiteral("lost"));
    window.setDebugInfo(0, QStringLiteral("lost"));
    // A line that cannot be shown must not use up a number, or the visible log would have gaps.
    EXPECT_EQ(MainWindow::logCounter(), start);

    window.showDebugLog();
    DialogDebug* log = window.debugLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->windowTitle(), QStringLiteral("Debug Log"));
    EXPECT_EQ(log->parent(), &window);
    EXPECT_TRUE(log->isAddLog());
    EXPECT_FALSE(log->isAddWmLog());
    window.addDebugLog(QStringLiteral("one"));
    window.addWmLog(QStringLiteral("wm dropped"));
    // Each kind of line has its own switch: with this one off, ordinary lines are dropped while
    // window-message lines can still be let in.
    log->addLogBox()->setChecked(false);
    window.addDebugLog(QStringLiteral("dropped"));
    log->addWmLogBox()->setChecked(true);
    window.addWmLog(QStringLiteral("wm"));
    log->addLogBox()->setChecked(true);
    window.addDebugLogLines({QStringLiteral("a"), QStringLiteral("b")});
    // Four lines were accepted, so they carry start to start + 3; the two dropped ones took no
    // number. Each entry ends with a line break, and an empty line separates it from the next.
    const QString expected = QStringLiteral("[%1] one\n\n[%2] wm\n\n[%3] a\n\n[%4] b\n")
                                 .arg(start).arg(start + 1).arg(start + 2).arg(start + 3);
    EXPECT_EQ(log->logText(), expected);

    // Hidden: lines are dropped, the information lines still change.
    log->hide();
    window.addDebugLog(QStringLiteral("hidden"));
    // Information lines are overwritten in place and carry no number, so they are kept up to date
    // even in a hidden window.
    window.setDebugInfo(2, QStringLiteral("two"));
    window.setDebugInfo(9, QStringLiteral("nine"));
    EXPECT_EQ(log->logText(), expected);
    EXPECT_EQ(log->info(2), QStringLiteral("two"));
    // Still four numbers used: neither the hidden line nor the information lines advanced the
    // counter.
    EXPECT_EQ(MainWindow::logCounter(), start + 4);

    struct Case {
        int64_t ms;
        const char* text;
    };
    // The rate is 1000 / ms rounded down, so 16 ms gives 62 and 3 ms gives 333; 0 ms is given as 0
    // fps and not divided.
    for (const Case& c : {Case{0, "press: 0 ms -> 0 fps"}, Case{16, "press: 16 ms -> 62 fps"},
                          Case{3, "press: 3 ms -> 333 fps"}}) {
        window.setDebugTime(0, QStringLiteral("press"), c.ms);
        EXPECT_EQ(log->info(0), QLatin1String(c.text));
    }
}

// Benchmark lines are joined as they are, without the number and empty line of the debug log. A
// line written before the window exists is lost.
TEST(MainWindowLogs, BenchmarkLinesCarryNoNumber)
{
    MenuFreshHome home;
    MainWindow window;
    window.addBenchLog(QStringLiteral("lost"));
    window.showBenchLog();
    ASSERT_NE(window.benchLog(), nullptr);
    EXPECT_EQ(window.benchLog()->windowTitle(), QStringLiteral("Benchmark Log"));
    window.addBenchLogLines({QStringLiteral("x"), QStringLiteral("y")});
    // The timer has to be started before addBenchTime, which appends the elapsed milliseconds to
    // its label.
    window.startBenchTimer();
    window.addBenchTime(QStringLiteral("run: "));
    // The window opens with the processor's thread count and an empty line.
    const QStringList lines = window.benchLog()->logText().split(QLatin1Char('\n'));
    // Thread count, an empty line, x, y and the timing make five. There is no line break at the
    // end, or the split would give a sixth, empty entry.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Threads CPU")));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("x"));
    EXPECT_EQ(lines[3], QStringLiteral("y"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^run: \\d+ \\[ms\\]$")).match(lines[4]).hasMatch());
    // The host record's sinks reach the same windows.
    MainWindowHost().AddBenchLog(QStringLiteral("host"));
    // The line written through the host record arrives at the end of this window's text.
    EXPECT_TRUE(window.benchLog()->logText().endsWith(QStringLiteral("\nhost")));
}

// ---- Services ----

TEST(MainWindowServices, HeapSecureEmptiesEveryHistory)
{
    MenuCanvasWindow w;
    // Adding a layer leaves an undo step, so the history has something to lose.
    w.tools->AddLayer(CToolController::kAdd32bpp);
    ASSERT_TRUE(w.undo->CanUndo());
    w.window.heapSecure();
    EXPECT_FALSE(w.undo->CanUndo());
    // Redo is checked as well, so the emptied history cannot have been merely stepped back.
    EXPECT_FALSE(w.undo->CanRedo());
    w.window.setGradIndex(3);
    EXPECT_EQ(w.window.GetCurrentGradientIndex(), 3);
}

// A reset document has no current layer. The menu states, the gate, the floating move and the
// refresh must all cope with a null layer; adding a layer stays possible.
TEST(MainWindowMenuStates, ALayerlessDocumentIsReadSafely)
{
    MenuCanvasWindow w;
    w.doc->Reset(32, 32);
    ASSERT_EQ(w.doc->GetCurrentLayer(), nullptr);
    w.window.updateMenuStates();
    EXPECT_FALSE(w.Enabled("action_LayerRemove"));
    EXPECT_FALSE(w.Enabled("action_LayerVertically"));
    EXPECT_FALSE(w.Enabled("action_FilterLevel"));
    EXPECT_FALSE(w.Enabled("action_SelectFromOpacity"));
    EXPECT_TRUE(w.Enabled("action_LayerAdd32"));
    EXPECT_FALSE(w.window.isMenuForbidden());
    // These last two calls have no expectation of their own: returning normally is what is tested,
    // with all 22 refresh bits set.
    w.window.endFloating();
    w.window.mangaUpdate(0x3FFFFF);
}

// The same edit is run twice, once cancelled and once accepted, so that undo and the modified mark
// can be tied to the acceptance.
TEST(MainWindowServices, FramePropertiesGoThroughTheDialogWithUndo)
{
    MenuCanvasWindow w;
    ASSERT_TRUE(w.tools->AddKomaMaterial(4, 4, 40, 40, 3, false));
    // History and modified mark are cleared after the frame is made, so what is found later comes
    // from the property dialog.
    w.undo->Clear();
    w.doc->ClearModified();
    CComicFrameList& frames = w.doc->GetCurrentLayer()->GetFrameList();
    ASSERT_TRUE(frames.HasFrames());
    TComicFrame* frame = frames.GetAt(frames.GetCurrentIndex());
    // Asserted because the frame is read directly below. The pointer is kept, and after the edit
    // the same frame is expected to hold the new values.
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->desc.fw, 3);

    // Cancelled: nothing changes.
    AnswerDialog<DialogMaterialProp>(false);
    // The answer was queued first, as this call blocks until the dialog is closed.
    w.window.editFrameProperties();
    EXPECT_FALSE(w.undo->CanUndo());
    EXPECT_FALSE(w.doc->IsModified());

    // Copied before the edit, because the frame is changed in place and the old colour would be
    // gone.
    const uint32_t original = frame->desc.colour;
    int shown = 0;
    uint32_t offered = 0;
    AnswerDialog<DialogMaterialProp>(true, [&](DialogMaterialProp& dialog) {
        // The offered values are read before the controls are changed, so they show what the
        // dialog was filled with.
        shown = dialog.lineWidth();
        offered = dialog.color();
        dialog.lineWidthBox()->setValue(7);
        dialog.setColor(0xFFFFFFFFu);
    });
    w.window.editFrameProperties();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(offered, original);
    EXPECT_EQ(frame->desc.fw, 7);
    EXPECT_EQ(frame->desc.colour, 0xFFFFFFFFu);
    EXPECT_TRUE(w.undo->CanUndo());
    EXPECT_TRUE(w.doc->IsModified());
}

// The layer and panel entries the menu commands call, under the names they call them by.
TEST(MainWindowServices, LayerAndPanelEntriesOfTheMenus)
{
    MenuCanvasWindow w;
    w.tools->FillSelected(0xFF224466u);
    // Clears the step of the fill, so the undo step below belongs to the move.
    w.undo->Clear();
    w.tools->MoveLayersNow(3, 2);
    // Unlike a pending move, this one enters the history at once, so there is nothing left to end
    // and EndFloating gives 0.
    EXPECT_TRUE(w.undo->CanUndo());
    EXPECT_EQ(w.tools->EndFloating(true), 0);
    EXPECT_FALSE(w.tools->GetObjectTool().IsMovePending());
    EXPECT_TRUE(w.tools->CanNudge());
    EXPECT_FALSE(w.tools->CanRemoveLayerMask());
    w.tools->AddLayerMask();
    EXPECT_TRUE(w.tools->CanRemoveLayerMask());

    // A comic panel divided into two rows by one column, a few pixels apart (the tool bars of windows of
    // other tests may have left other gaps in the shared paint context).
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    // Taken before the gaps are overwritten and written back once the division is done, since
    // later tests share the context.
    const int savedGaps[] = {paint.divideX, paint.divideY, paint.divideUnitX, paint.divideUnitY};
    paint.divideX = paint.divideY = 2;
    paint.divideUnitX = paint.divideUnitY = 0;
    ASSERT_TRUE(w.tools->AddKomaMaterial(2, 2, 60, 60, 2, false));
    CComicFrameList& frames = w.doc->GetCurrentLayer()->GetFrameList();
    // The count is read after the panel is made, so the division is measured alone.
    const int before = frames.GetCount();
    w.tools->DivideComicPanel(0, 0, 2, 1, 1, 1, 0);
    // Cutting one frame into two rows replaces it by two, a net gain of one.
    EXPECT_EQ(frames.GetCount(), before + 1);
    paint.divideX = savedGaps[0];
    paint.divideY = savedGaps[1];
    paint.divideUnitX = savedGaps[2];
    paint.divideUnitY = savedGaps[3];

    // Merge all with its options: one layer remains.
    w.tools->AddLayer(CToolController::kAdd8bpp);
    // The first layer and the 8-bit one make two, so the panel above was placed in the existing
    // layer and added none.
    ASSERT_EQ(w.doc->GetLayerCount(), 2);
    CToolController::TMergeAllOptions options;
    w.tools->MergeAll(options);
    EXPECT_EQ(w.doc->GetLayerCount(), 1);

    // The pen-pressed record keeps the press time.
    w.tools->setPenPressed(true);
    EXPECT_TRUE(w.tools->IsPenPressed());
    const int64_t pressed = w.tools->GetPenPressTime();
    w.tools->setPenPressed(false);
    EXPECT_FALSE(w.tools->IsPenPressed());
    // Releasing the pen clears the flag but must not touch the time of the press.
    EXPECT_EQ(w.tools->GetPenPressTime(), pressed);
}

// The View items follow the document's background and the zoom, the Anime items follow the
// animation's switch. Each change is followed by the update of the menu concerned before its items
// are read.
TEST(MainWindowMenuStates, ViewAndAnimationFollowTheDocument)
{
    MenuCanvasWindow w;
    // The zoom is read and not assumed; the item for the factor already in use is expected to be
    // off, so at 1.0 the 100 % item is disabled.
    const double zoom = w.canvas->GetController()->GetView()->GetTransform().GetZoom();
    w.doc->SetCheckerBg(true);
    w.window.updateMenuStates();
    EXPECT_EQ(w.Enabled("action_ViewZoom100"), zoom != 1.0);
    EXPECT_EQ(w.Enabled("action_ViewZoom200"), zoom != 2.0);
    // The checker shade and the background colour exclude each other: with the checker on the
    // first is enabled and the second is not, and turning it off swaps them.
    EXPECT_TRUE(w.Enabled("action_ViewCheckerDark"));
    EXPECT_FALSE(w.Enabled("action_ViewBG"));
    EXPECT_TRUE(MenuAction(w.window, "action_ViewTrans")->isChecked());
    EXPECT_FALSE(w.Enabled("action_ViewFlipInit"));
    w.doc->SetCheckerBg(false);
    // The View menu's own slot is enough here, without a full update of all menus.
    w.window.onViewMenu();
    EXPECT_FALSE(w.Enabled("action_ViewCheckerDark"));
    EXPECT_TRUE(w.Enabled("action_ViewBG"));

    // The onion-skin items follow the animation mode.
    CAnimation* anime = w.doc->GetAnimation();
    ASSERT_NE(anime, nullptr);
    // Set explicitly, so the off state is tested whatever a new document starts with. The onion
    // item itself stays enabled, as it is the way to switch the mode on.
    anime->SetEnabled(false);
    w.window.onAnimeMenu();
    EXPECT_TRUE(w.Enabled("action_AnimeOnion"));
    EXPECT_FALSE(w.Enabled("action_AnimeOnionNextPrev"));
    EXPECT_FALSE(MenuAction(w.window, "action_AnimeTimeline")->isVisible());
    anime->SetEnabled(true);
    w.window.onAnimeMenu();
    EXPECT_TRUE(MenuAction(w.window, "action_AnimeOnion")->isChecked());
    EXPECT_TRUE(w.Enabled("action_AnimeOnionNextPrev"));
    EXPECT_FALSE(w.Enabled("action_AnimeOnionUpper"));  // one frame
    anime->SetEnabled(false);
}
