// The menu texts of the interface language and the connections of the menu actions.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>

#include "i18n/common_texts.h"
#include "i18n/menu_texts.h"
#include "i18n/panel_texts.h"
#include "ui/main_window.h"
#include "ui/ui_main_window.h"

namespace {

// One entry of the translation plan: a table text by id for an action's text or a menu's title, with
// "..." appended where the table's text lacks it.
struct TTextPlanEntry {
    // The plan stores the lookup function and not its text, so nothing is translated when the
    // table is built. Each run of translateMenus() calls it afresh and gets the text the function
    // returns at that moment.
    QString (*table)(int id);
    // The id has meaning only together with its table: id 1 is the New action in trMenuFile, the
    // Undo action in trMenuEdit and the zoom-in action in trMenuView.
    int id;
    // A pointer to a member of the generated UI class, not to an action. This lets the plan be a
    // constant that exists before any window does; translateMenus() joins it to the real object
    // with ui.*action. It is null in menu entries, and that null is what tells the two kinds of
    // entry apart.
    QAction* Ui_MainWindow::*action;
    // Used only when action is null, and then without a test of its own, so each entry must set
    // exactly one of the two targets. The macros below see to that.
    QMenu* Ui_MainWindow::*menu;
    // When set, the dots are added without looking at what the text ends with, so it must stay
    // false for a text that already carries them. A table text of Add would become Add... with it
    // and stay Add without it.
    bool dots;
};

// Fills the fields in the order the struct declares them, with null for the menu, so reordering
// the struct means changing both macros. The target is a real member name: a misspelt action, or a
// menu passed here by mistake, fails to compile instead of going missing at run time.
#define PLAN_ACTION(table, id, target, dots) {&table, id, &Ui_MainWindow::target, nullptr, dots}
// The counterpart for menus, with null in the action place. Since action is tested first, this
// null is needed for the entry to reach the menu branch.
#define PLAN_MENU(table, id, target, dots) {&table, id, nullptr, &Ui_MainWindow::target, dots}
// The ids are keys into the text tables and not positions in this list, so gaps are normal:
// trMenuFile goes from 13 to 15 and trMenuLayer from 34 to 44. Do not renumber them to close a
// gap. One menu may also draw on several tables, as the layer flags do with trLayer 302 to 306.
// Actions without an entry, such as action_Snap0, keep the text they already have. To add an
// action, add a row here for its text and another in kWiring for its slot.
const TTextPlanEntry kTextPlan[] = {
    PLAN_MENU(trMenuFile, 0, menu_File, false),
    PLAN_ACTION(trMenuFile, 1, action_FileNew, false),
    PLAN_ACTION(trMenuFile, 2, action_FileNewClip, false),
    PLAN_ACTION(trMenuFile, 3, action_FileOpen, false),
    PLAN_MENU(trMenuFile, 4, menu_FileRecent, false),
    PLAN_ACTION(trMenuFile, 5, action_FileSave, false),
    PLAN_ACTION(trMenuFile, 6, action_FileSaveAs, false),
    PLAN_ACTION(trMenuFile, 7, action_FileRasterize, false),
    PLAN_ACTION(trMenuFile, 8, action_FileEnv, false),
    PLAN_ACTION(trMenuFile, 9, action_FileClose, false),
    PLAN_ACTION(trMenuFile, 10, action_FileShortcut, false),
    PLAN_ACTION(trMenuFile, 11, action_FilePrint, false),
    PLAN_ACTION(trMenuFile, 12, action_FileSerial, false),
    PLAN_ACTION(trMenuFile, 13, action_FileExport, false),
    PLAN_ACTION(trMenuFile, 15, action_FileExportCMYK, false),
    PLAN_ACTION(trMenuFile, 16, action_FileEnvBrush, false),
    PLAN_ACTION(trMenuFile, 17, action_FileOpenAsLayer, false),
    PLAN_ACTION(trMenuFile, 18, action_FileSaveAsDate, false),
    PLAN_ACTION(trMenuFile, 19, action_FileExportAPNG, false),
    PLAN_ACTION(trMenuFile, 20, action_FileExportAGIF, false),
    PLAN_MENU(trMenuFile, 21, menu_FileRecentFolder, false),
    PLAN_ACTION(trMenuFile, 22, action_FileAutoBackup, false),
    PLAN_ACTION(trMenuFile, 23, action_FileExportICO, false),
    PLAN_ACTION(trMenuFile, 24, action_FileExportMP4, false),
    PLAN_ACTION(trMenuFile, 25, action_FileExportBase64, false),
    PLAN_ACTION(trMenuFile, 26, action_FileStylusAPI, false),
    PLAN_MENU(trMenuFile, 27, menu_FileLapse, false),
    PLAN_ACTION(trMenuFile, 28, action_FileLapseBegin, false),
    PLAN_ACTION(trMenuFile, 29, action_FileLapseEnd, false),
    PLAN_MENU(trMenuEdit, 0, menu_Edit, false),
    PLAN_ACTION(trMenuEdit, 1, action_EditUndo, false),
    PLAN_ACTION(trMenuEdit, 2, action_EditRedo, false),
    PLAN_ACTION(trMenuEdit, 3, action_EditCut, false),
    PLAN_ACTION(trMenuEdit, 4, action_EditCopy, false),
    PLAN_ACTION(trMenuEdit, 5, action_EditPaste, false),
    PLAN_ACTION(trMenuEdit, 6, action_EditTrimming, false),
    PLAN_ACTION(trMenuEdit, 7, action_EditRotateLeft, false),
    PLAN_ACTION(trMenuEdit, 8, action_EditRotateRight, false),
    PLAN_ACTION(trMenuEdit, 9, action_EditMirror, false),
    PLAN_ACTION(trMenuEdit, 10, action_EditResolution, false),
    PLAN_ACTION(trMenuEdit, 11, action_EditResize, false),
    PLAN_ACTION(trMenuEdit, 12, action_EditCopyMerged, false),
    PLAN_MENU(trMenuLayer, 0, menu_Layer, false),
    PLAN_ACTION(trMenuLayer, 1, action_LayerAdd32, false),
    PLAN_ACTION(trMenuLayer, 2, action_LayerDuplicate, false),
    PLAN_ACTION(trMenuLayer, 3, action_LayerMerge, false),
    PLAN_ACTION(trMenuLayer, 4, action_LayerRemove, false),
    PLAN_ACTION(trMenuLayer, 5, action_LayerFill, false),
    PLAN_ACTION(trMenuLayer, 6, action_LayerClear, false),
    PLAN_MENU(trMenuLayer, 7, menu_LayerRotate, false),
    PLAN_ACTION(trMenuLayer, 8, action_LayerVertically, false),
    PLAN_ACTION(trMenuLayer, 9, action_LayerHorizontally, false),
    PLAN_ACTION(trMenuLayer, 10, action_FilterLevel, false),
    PLAN_ACTION(trMenuLayer, 11, action_FilterHue, false),
    PLAN_ACTION(trMenuLayer, 12, action_FilterGauss, false),
    PLAN_ACTION(trMenuLayer, 13, action_FilterMosaic, false),
    PLAN_ACTION(trMenuLayer, 14, action_LayerRotateDeg, false),
    PLAN_ACTION(trMenuLayer, 15, action_LayerAdd8, false),
    PLAN_ACTION(trMenuLayer, 16, action_LayerAdd1, false),
    PLAN_MENU(trMenuLayer, 17, menu_LayerConvert, false),
    PLAN_ACTION(trMenuLayer, 18, action_LayerConvert32, false),
    PLAN_ACTION(trMenuLayer, 19, action_LayerConvert8, false),
    PLAN_ACTION(trMenuLayer, 20, action_LayerAddFolder, false),
    PLAN_ACTION(trMenuLayer, 21, action_LayerMergeFolder, false),
    PLAN_ACTION(trMenuLayer, 22, action_FilterExtract, false),
    PLAN_ACTION(trMenuLayer, 23, action_LayerConvert1, false),
    PLAN_MENU(trMenuLayer, 24, menu_LayerMaterial, false),
    PLAN_ACTION(trMenuLayer, 25, action_LayerAddKoma, false),
    PLAN_ACTION(trMenuLayer, 26, action_LayerRasterizeMaterial, false),
    PLAN_ACTION(trMenuLayer, 27, action_LayerMaterialProperty, false),
    PLAN_ACTION(trMenuLayer, 28, action_LayerMaterialDivide, false),
    PLAN_ACTION(trMenuLayer, 30, action_LayerMergeAll, false),
    PLAN_MENU(trMenuLayer, 31, menu_LayerProperty, false),
    PLAN_MENU(trMenuLayer, 32, menu_Filter, false),
    PLAN_ACTION(trMenuLayer, 33, action_FilterCloud, false),
    PLAN_ACTION(trMenuLayer, 34, action_FilterSand, false),
    PLAN_ACTION(trMenuLayer, 44, action_FilterToneCurve, false),
    PLAN_ACTION(trMenuLayer, 45, action_FilterColorBalance, false),
    PLAN_ACTION(trMenuLayer, 46, action_FilterChannelOp, false),
    PLAN_ACTION(trMenuLayer, 47, action_LayerAddMask, false),
    PLAN_ACTION(trMenuLayer, 48, action_LayerAddStencil, false),
    PLAN_ACTION(trMenuLayer, 49, action_FilterChromaticAberration, false),
    PLAN_ACTION(trMenuLayer, 50, action_LayerConvertMask, false),
    PLAN_ACTION(trMenuLayer, 51, action_LayerConvertStencil, false),
    PLAN_ACTION(trMenuLayer, 52, action_FilterMotionBlur, false),
    PLAN_ACTION(trMenuLayer, 53, action_LayerCombineInFolder, false),
    PLAN_ACTION(trMenuLayer, 55, action_FilterLineConcent, false),
    PLAN_ACTION(trMenuLayer, 56, action_FilterLineRyusen, false),
    PLAN_ACTION(trMenuLayer, 57, action_FilterLineUrchin, false),
    PLAN_ACTION(trMenuLayer, 58, action_FilterUnsharpMask, false),
    PLAN_ACTION(trMenuLayer, 59, action_FilterLensBlur, false),
    PLAN_ACTION(trMenuLayer, 60, action_FilterWagara, false),
    PLAN_ACTION(trMenuLayer, 61, action_FilterGradMap, false),
    PLAN_MENU(trMenuLayer, 62, menu_LayerMove, false),
    PLAN_ACTION(trMenuLayer, 63, action_LayerAlign0, false),
    PLAN_ACTION(trMenuLayer, 64, action_LayerAlign1, false),
    PLAN_ACTION(trMenuLayer, 65, action_LayerAlign2, false),
    PLAN_ACTION(trMenuLayer, 66, action_LayerAlign3, false),
    PLAN_ACTION(trMenuLayer, 67, action_LayerAlign4, false),
    PLAN_ACTION(trMenuLayer, 68, action_LayerAlign5, false),
    PLAN_ACTION(trMenuLayer, 69, action_LayerAlign6, false),
    PLAN_ACTION(trMenuLayer, 70, action_LayerAlign7, false),
    PLAN_ACTION(trMenuLayer, 71, action_LayerAlign8, false),
    PLAN_ACTION(trMenuLayer, 72, action_LayerClearThrough, false),
    PLAN_ACTION(trMenuLayer, 73, action_FilterNegaPosi, false),
    PLAN_ACTION(trMenuLayer, 74, action_FilterMonoY, false),
    PLAN_ACTION(trMenuLayer, 75, action_FilterMonoRGB, false),
    PLAN_ACTION(trMenuLayer, 76, action_FilterNoise, false),
    PLAN_ACTION(trMenuLayer, 77, action_FilterBright, false),
    PLAN_ACTION(trMenuLayer, 78, action_FilterPoster, false),
    PLAN_ACTION(trMenuLayer, 100, action_LayerAddLM, false),
    PLAN_ACTION(trMenuLayer, 101, action_LayerRemoveLM, false),
    PLAN_ACTION(trMenuLayer, 102, action_LayerApplyLM, false),
    PLAN_ACTION(trMenuLayer, 103, action_LayerEnableLM, false),
    PLAN_ACTION(trLayer, 302, action_LayerProtectAlpha, false),
    PLAN_ACTION(trLayer, 303, action_LayerClipping, false),
    PLAN_ACTION(trLayer, 304, action_LayerLock, false),
    PLAN_ACTION(trLayer, 305, action_LayerVisible, false),
    PLAN_ACTION(trLayer, 306, action_LayerDraft, false),
    PLAN_MENU(trMenuSelect, 0, menu_Select, false),
    PLAN_ACTION(trMenuSelect, 1, action_SelectAll, false),
    PLAN_ACTION(trMenuSelect, 2, action_SelectDeselect, false),
    PLAN_ACTION(trMenuSelect, 3, action_SelectInverse, false),
    PLAN_ACTION(trMenuSelect, 4, action_SelectExpand, false),
    PLAN_ACTION(trMenuSelect, 5, action_SelectContract, false),
    PLAN_ACTION(trMenuSelect, 6, action_SelectFromOpacity, false),
    PLAN_ACTION(trMenuSelect, 7, action_SelectFromBrightness, false),
    PLAN_ACTION(trMenuSelect, 8, action_SelectTransform, false),
    PLAN_ACTION(trMenuSelect, 9, action_SelectBorder, false),
    PLAN_ACTION(trMenuSelect, 10, action_SelectMesh, false),
    PLAN_ACTION(trMenuSelect, 11, action_SelectHighlight, false),
    PLAN_ACTION(trMenuSelect, 12, action_SelectFore, false),
    PLAN_MENU(trMenuSnap, 0, menu_Snap, false),
    PLAN_ACTION(trMenuSnap, 1, action_SnapOff, false),
    PLAN_ACTION(trMenuSnap, 2, action_SnapParallel, false),
    PLAN_ACTION(trMenuSnap, 3, action_SnapCrisscross, false),
    PLAN_ACTION(trMenuSnap, 4, action_SnapFour, false),
    PLAN_ACTION(trMenuSnap, 5, action_SnapRadial, false),
    PLAN_ACTION(trMenuSnap, 6, action_SnapCircle, false),
    PLAN_ACTION(trMenuSnap, 7, action_SnapCurve, false),
    PLAN_ACTION(trMenuSnap, 8, action_SnapSave, false),
    PLAN_ACTION(trMenuSnap, 9, action_SnapDraw, false),
    PLAN_ACTION(trMenuSnap, 10, action_SnapDrawFade, false),
    PLAN_ACTION(trMenuSnap, 12, action_Snap3D, false),
    PLAN_ACTION(trMenuSnap, 13, action_SnapAdd3D, false),
    PLAN_ACTION(trMenuSnap, 14, action_SnapSettings, false),
    PLAN_ACTION(trMenuSnap, 15, action_SnapGrid, false),
    PLAN_MENU(trMenuColor, 0, menu_Color, false),
    PLAN_ACTION(trMenuColor, 1, action_ColorSwap, false),
    PLAN_ACTION(trMenuColor, 2, action_ColorInitialize, false),
    PLAN_ACTION(trMenuColor, 3, action_ColorBar, false),
    PLAN_ACTION(trMenuColor, 4, action_ColorWheel, false),
    PLAN_ACTION(trMenuColor, 5, action_ColorTrans, false),
    PLAN_ACTION(trMenuColor, 6, action_ColorLockPalette, false),
    PLAN_ACTION(trMenuColor, 7, action_ColorClearPalette, false),
    PLAN_ACTION(trMenuColor, 8, action_ColorLargePalette, false),
    PLAN_ACTION(trMenuColor, 9, action_ColorImportPalette, false),
    PLAN_ACTION(trMenuColor, 10, action_ColorExportPalette, false),
    PLAN_ACTION(trMenuColor, 11, action_ColorGradEdit, false),
    PLAN_ACTION(trMenuColor, 12, action_ColorImportACO, false),
    PLAN_ACTION(trMenuColor, 13, action_ColorExportACO, false),
    PLAN_ACTION(trMenuColor, 14, action_ColorRestore, false),
    PLAN_ACTION(trMenuColor, 15, action_ColorSelectedPalette, false),
    PLAN_ACTION(trCommon, 900, action_BrushSizeEdit, true),
    PLAN_MENU(trCommon, 2100, menu_Brush, false),
    PLAN_ACTION(trCommon, 2101, action_BrushPrev, false),
    PLAN_ACTION(trCommon, 2102, action_BrushNext, false),
    PLAN_ACTION(trCommon, 2103, action_BrushPrevSize, false),
    PLAN_ACTION(trCommon, 2104, action_BrushNextSize, false),
    PLAN_ACTION(trCommon, 2105, action_BrushBS, false),
    PLAN_ACTION(trCommon, 2106, action_BrushInitBase, false),
    PLAN_ACTION(trCommon, 2107, action_BrushStore, false),
    PLAN_ACTION(trCommon, 2108, action_BrushExport, false),
    PLAN_ACTION(trCommon, 2109, action_BrushImport, false),
    PLAN_ACTION(trCommon, 2110, action_BrushEdit, false),
    PLAN_ACTION(trBrushList, 0, action_BrushAdd, true),
    PLAN_ACTION(trBrushList, 1, action_BrushDuplicate, false),
    PLAN_ACTION(trBrushList, 2, action_BrushRemove, true),
    PLAN_ACTION(trBrushList, 4, action_BrushAddMaterial, true),
    PLAN_ACTION(trBrushList, 5, action_BrushAddScript, true),
    PLAN_ACTION(trBrushList, 7, action_BrushAddGroup, true),
    PLAN_MENU(trMenuView, 0, menu_View, false),
    PLAN_ACTION(trMenuView, 1, action_ViewZoomIn, false),
    PLAN_ACTION(trMenuView, 2, action_ViewZoomOut, false),
    PLAN_ACTION(trMenuView, 3, action_ViewZoomAdjust, false),
    PLAN_ACTION(trMenuView, 4, action_ViewLeft, false),
    PLAN_ACTION(trMenuView, 5, action_ViewFlipInit, false),
    PLAN_ACTION(trMenuView, 6, action_ViewRight, false),
    PLAN_ACTION(trMenuView, 7, action_ViewFlip, false),
    PLAN_ACTION(trMenuView, 8, action_ViewGrid, false),
    PLAN_ACTION(trMenuView, 9, action_ViewTrans, false),
    PLAN_ACTION(trMenuView, 10, action_ViewBrushSize, false),
    PLAN_ACTION(trMenuView, 11, action_ViewPixelGrid, false),
    PLAN_ACTION(trMenuView, 12, action_ViewBG, false),
    PLAN_ACTION(trMenuView, 13, action_ViewComicShow, false),
    PLAN_ACTION(trMenuView, 14, action_ViewComicSettings, false),
    PLAN_ACTION(trMenuView, 21, action_ViewCMS, false),
    PLAN_ACTION(trMenuView, 22, action_ViewCMSProof, false),
    PLAN_ACTION(trMenuView, 23, action_ViewCMSSettings, false),
    PLAN_ACTION(trMenuView, 24, action_ViewGuides, false),
    PLAN_ACTION(trMenuView, 27, action_ViewGridSettings, false),
    PLAN_ACTION(trMenuView, 28, action_ViewZoom100, false),
    PLAN_ACTION(trMenuView, 29, action_ViewZoom200, false),
    PLAN_ACTION(trMenuView, 30, action_ViewActiveLayer, false),
    PLAN_ACTION(trMenuView, 31, action_ViewCheckerDark, false),
    PLAN_MENU(trMenuAnimation, 0, menu_Anime, false),
    PLAN_ACTION(trMenuAnimation, 15, action_AnimeOnion, false),
    PLAN_ACTION(trMenuAnimation, 16, action_AnimeOnionUpper, false),
    PLAN_ACTION(trMenuAnimation, 17, action_AnimeOnionLower, false),
    PLAN_ACTION(trMenuAnimation, 18, action_AnimeOnionPlay, false),
    PLAN_ACTION(trMenuAnimation, 19, action_AnimeOnionBase, false),
    PLAN_ACTION(trMenuAnimation, 20, action_AnimeOnionNextPrev, false),
    PLAN_ACTION(trMenuAnimation, 30, action_AnimeOnionSettings, false),
    PLAN_ACTION(trMenuAnimation, 31, action_AnimeOnionBright, false),
    PLAN_ACTION(trMenuAnimation, 32, action_AnimeOnionOpacity, false),
    PLAN_MENU(trMenuTool, 0, menu_Tool, false),
    PLAN_ACTION(trMenuTool, 1, action_ToolBrush, false),
    PLAN_ACTION(trMenuTool, 2, action_ToolEraser, false),
    PLAN_ACTION(trMenuTool, 3, action_ToolDotBrush, false),
    PLAN_ACTION(trMenuTool, 4, action_ToolMove, false),
    PLAN_ACTION(trMenuTool, 5, action_ToolFill, false),
    PLAN_ACTION(trMenuTool, 6, action_ToolBucket, false),
    PLAN_ACTION(trMenuTool, 7, action_ToolGradient, false),
    PLAN_ACTION(trMenuTool, 8, action_ToolSelect, false),
    PLAN_ACTION(trMenuTool, 9, action_ToolWand, false),
    PLAN_ACTION(trMenuTool, 10, action_ToolSelectPen, false),
    PLAN_ACTION(trMenuTool, 11, action_ToolSelectErase, false),
    PLAN_ACTION(trMenuTool, 12, action_ToolSpoit, false),
    PLAN_ACTION(trMenuTool, 13, action_ToolHand, false),
    PLAN_ACTION(trMenuTool, 14, action_ToolText, false),
    PLAN_ACTION(trMenuTool, 15, action_ToolObject, false),
    PLAN_ACTION(trMenuTool, 16, action_ToolLasso, false),
    PLAN_ACTION(trMenuTool, 17, action_toolDivide, false),
    PLAN_ACTION(trMenuTool, 18, action_ToolFillLasso, false),
    PLAN_ACTION(trMenuTool, 19, action_ToolLiquify, false),
    PLAN_MENU(trMenuWindow, 0, menu_Window, false),
    PLAN_ACTION(trMenuWindow, 1, action_WindowInitialize, false),
    PLAN_ACTION(trMenuWindow, 2, action_WindowShowHide, false),
    PLAN_ACTION(trMenuWindow, 3, action_WindowColor, false),
    PLAN_ACTION(trMenuWindow, 4, action_WindowBrushPreview, false),
    PLAN_ACTION(trMenuWindow, 5, action_WindowBrushControl, false),
    PLAN_ACTION(trMenuWindow, 6, action_WindowBrush, false),
    PLAN_ACTION(trMenuWindow, 7, action_WindowNavigator, false),
    PLAN_ACTION(trMenuWindow, 8, action_WindowLayer, false),
    PLAN_ACTION(trMenuWindow, 9, action_WindowPalette, false),
    PLAN_ACTION(trMenuWindow, 10, action_WindowStatus, false),
    PLAN_ACTION(trMenuWindow, 11, action_WindowReference, false),
    PLAN_ACTION(trMenuWindow, 13, action_WindowBrushSize, false),
    PLAN_ACTION(trMenuWindow, 14, action_WindowNewView, false),
    PLAN_ACTION(trMenuWindow, 18, action_WindowColorHistory, false),
    PLAN_ACTION(trMenuHelp, 0, action_HelpConfig, false),
    PLAN_ACTION(trMenuHelp, 1, action_HelpRestoreBrushIK, false),
    PLAN_ACTION(trMenuHelp, 2, action_HelpMT, false),
    PLAN_ACTION(trMenuHelp, 3, action_HelpEventThread, false),
    PLAN_ACTION(trMenuHelp, 4, action_HelpBrushDirty, false),
    PLAN_ACTION(trMenuHelp, 5, action_HelpFastKVP, false),
    PLAN_MENU(trMenuHelp, 6, menu_HelpInitData, false),
    PLAN_ACTION(trMenuHelp, 7, action_HelpRestoreGrads, false),
    PLAN_ACTION(trMenuHelp, 200, action_HelpOfficial, false),
};
#undef PLAN_ACTION
#undef PLAN_MENU

// One connected menu action and the slot its triggered() runs.
struct TWireEntry {
    // Member pointer again, so that one constant table can serve whichever window runs
    // connectActions(). Unlike in the text plan there is no null case: every row names an action.
    QAction* Ui_MainWindow::*action;
    // Name handed to the trace hook in runSlot(). It comes from a string literal, which lives as
    // long as the program, so the connected lambdas may keep the bare pointer without copying the
    // text.
    const char* slotName;
    // The slot takes no arguments, while triggered() carries a checked flag. The lambda in
    // connectActions() drops that flag, so a slot for a checkable action has to work out its new
    // state from its own data, as onViewGrid() does by flipping the stored option.
    void (MainWindow::*slot)();
};

// Writes the slot once and uses it twice, as text for the trace and as the member pointer, so the
// two cannot drift apart when a slot is renamed. The comma is part of the macro, which is why the
// rows below have none between them.
#define WIRE(action, slot) {&Ui_MainWindow::action, #slot, &MainWindow::slot},
// Each row becomes one connection, so listing an action twice would run its slots twice for a
// single click. Row order does not affect which slot runs. The action and slot names need not
// match: action_LayerVertically runs onLayerRotateV, and the trace then sees the slot's name and
// not the action's. Since a row holds a plain member pointer, the slot must exist in MainWindow
// with exactly this signature or the table does not compile.
const TWireEntry kWiring[] = {
WIRE(action_FileNew, onFileNew)
WIRE(action_FileNewClip, onFileNewClip)
WIRE(action_FileOpen, onFileOpen)
WIRE(action_FileOpenAsLayer, onFileOpenAsLayer)
WIRE(action_FileAutoBackup, onFileAutoBackup)
WIRE(action_FileSave, onFileSave)
WIRE(action_FileSaveAs, onFileSaveAs)
WIRE(action_FileSaveAsDate, onFileSaveAsDate)
WIRE(action_FileExport, onFileExport)
WIRE(action_FileExportCMYK, onFileExportCMYK)
WIRE(action_FileExportICO, onFileExportICO)
WIRE(action_FileExportBase64, onFileExportBase64)
WIRE(action_FileExportAGIF, onFileExportAGIF)
WIRE(action_FileExportAPNG, onFileExportAPNG)
WIRE(action_FileExportMP4, onFileExportMP4)
WIRE(action_FileLapseBegin, onFileLapseBegin)
WIRE(action_FileLapseEnd, onFileLapseEnd)
WIRE(action_FileRasterize, onFileRasterize)
WIRE(action_FileSerial, onFileSerial)
WIRE(action_FilePrint, onFilePrint)
WIRE(action_FileEnv, onFileEnv)
WIRE(action_FileEnvBrush, onFileEnvBrush)
WIRE(action_FileStylusAPI, onFileStylusAPI)
WIRE(action_FileShortcut, onFileShortcut)
WIRE(action_FileClose, onFileClose)
WIRE(action_EditUndo, onEditUndo)
WIRE(action_EditRedo, onEditRedo)
WIRE(action_EditCut, onEditCut)
WIRE(action_EditCopy, onEditCopy)
WIRE(action_EditCopyMerged, onEditCopyMerged)
WIRE(action_EditPaste, onEditPaste)
WIRE(action_EditTrimming, onEditTrimming)
WIRE(action_EditRotateLeft, onEditRotateLeft)
WIRE(action_EditRotateRight, onEditRotateRight)
WIRE(action_EditMirror, onEditMirror)
WIRE(action_EditResolution, onEditResolution)
WIRE(action_EditResize, onEditResize)
WIRE(action_LayerAdd32, onLayerAdd32)
WIRE(action_LayerAdd8, onLayerAdd8)
WIRE(action_LayerAdd1, onLayerAdd1)
WIRE(action_LayerAddFolder, onLayerAddFolder)
WIRE(action_LayerAddMask, onLayerAddMask)
WIRE(action_LayerAddStencil, onLayerAddStencil)
WIRE(action_LayerDuplicate, onLayerDuplicate)
WIRE(action_LayerMerge, onLayerMerge)
WIRE(action_LayerMergeFolder, onLayerMergeFolder)
WIRE(action_LayerCombineInFolder, onLayerCombineInFolder)
WIRE(action_LayerRemove, onLayerRemove)
WIRE(action_LayerMergeAll, onLayerMergeAll)
WIRE(action_LayerVisible, onLayerVisible)
WIRE(action_LayerProtectAlpha, onLayerProtectAlpha)
WIRE(action_LayerClipping, onLayerClipping)
WIRE(action_LayerLock, onLayerLock)
WIRE(action_LayerDraft, onLayerDraft)
WIRE(action_LayerConvert64, onLayerConvert64)
WIRE(action_LayerConvert32, onLayerConvert32)
WIRE(action_LayerConvert8, onLayerConvert8)
WIRE(action_LayerConvert1, onLayerConvert1)
WIRE(action_LayerConvertMask, onLayerConvertMask)
WIRE(action_LayerConvertStencil, onLayerConvertStencil)
WIRE(action_LayerMaterialProperty, onLayerMaterialProperty)
WIRE(action_LayerMaterialDivide, onLayerMaterialDivide)
WIRE(action_LayerAddKoma, onLayerMaterialAddKoma)
WIRE(action_LayerRasterizeMaterial, onLayerMaterialRasterize)
WIRE(action_LayerFill, onLayerFill)
WIRE(action_LayerClear, onLayerClear)
WIRE(action_LayerClearThrough, onLayerClearThrough)
WIRE(action_LayerVertically, onLayerRotateV)
WIRE(action_LayerHorizontally, onLayerRotateH)
WIRE(action_LayerRotateDeg, onLayerRotateDegree)
WIRE(action_LayerAlign0, onLayerAlign0)
WIRE(action_LayerAlign1, onLayerAlign1)
WIRE(action_LayerAlign2, onLayerAlign2)
WIRE(action_LayerAlign3, onLayerAlign3)
WIRE(action_LayerAlign4, onLayerAlign4)
WIRE(action_LayerAlign5, onLayerAlign5)
WIRE(action_LayerAlign6, onLayerAlign6)
WIRE(action_LayerAlign7, onLayerAlign7)
WIRE(action_LayerAlign8, onLayerAlign8)
WIRE(action_FilterLevel, onFilterLevel)
WIRE(action_FilterBright, onFilterBright)
WIRE(action_FilterHue, onFilterHue)
WIRE(action_FilterToneCurve, onFilterToneCurve)
WIRE(action_FilterPoster, onFilterPoster)
WIRE(action_FilterColorBalance, onFilterColorBalance)
WIRE(action_FilterGradMap, onFilterGradMap)
WIRE(action_FilterNegaPosi, onFilterNegaPosi)
WIRE(action_FilterMonoY, onFilterMonoY)
WIRE(action_FilterMonoRGB, onFilterMonoRGB)
WIRE(action_FilterChannelOp, onFilterChannelOp)
WIRE(action_FilterChromaticAberration, onFilterChromaticAberration)
WIRE(action_FilterUnsharpMask, onFilterUnsharpMask)
WIRE(action_FilterGauss, onFilterGauss)
WIRE(action_FilterMotionBlur, onFilterMotionBlur)
WIRE(action_FilterRadialBlur, onFilterRadialBlur)
WIRE(action_FilterLensBlur, onFilterLensBlur)
WIRE(action_FilterMedian, onFilterMedian)
WIRE(action_FilterMosaic, onFilterMosaic)
WIRE(action_FilterExtract, onFilterExtract)
WIRE(action_FilterSwirl, onFilterSwirl)
WIRE(action_FilterWave, onFilterWave)
WIRE(action_FilterCloud, onFilterCloud)
WIRE(action_FilterSand, onFilterSand)
WIRE(action_FilterWagara, onFilterWagara)
WIRE(action_FilterNoise, onFilterNoise)
WIRE(action_FilterLineConcent, onFilterLineConcent)
WIRE(action_FilterLineRyusen, onFilterLineRyusen)
WIRE(action_FilterLineUrchin, onFilterLineUrchin)
WIRE(action_SelectAll, onSelectAll)
WIRE(action_SelectDeselect, onSelectDeselect)
WIRE(action_SelectInverse, onSelectInverse)
WIRE(action_SelectExpand, onSelectExpand)
WIRE(action_SelectContract, onSelectContract)
WIRE(action_SelectFromOpacity, onSelectFromLayerOpacity)
WIRE(action_SelectFromBrightness, onSelectFromLayerBrightness)
WIRE(action_SelectFore, onSelectFore)
WIRE(action_SelectHighlight, onSelectHighlight)
WIRE(action_SelectBorder, onSelectBorder)
WIRE(action_SelectTransform, onSelectTransform)
WIRE(action_SelectMesh, onSelectMesh)
WIRE(action_SnapOff, onSnapOff)
WIRE(action_SnapParallel, onSnapParaShortcut)
WIRE(action_SnapCrisscross, onSnapXY)
WIRE(action_SnapFour, onSnapFour)
WIRE(action_SnapRadial, onSnapRadial)
WIRE(action_SnapCircle, onSnapCircle)
WIRE(action_SnapCurve, onSnapCurve)
WIRE(action_Snap3D, onSnap3D)
WIRE(action_SnapGrid, onSnapGrid)
WIRE(action_SnapSettings, onSnapSettingButton)
WIRE(action_SnapAdd3D, onSnapAdd3D)
WIRE(action_SnapDraw, onSnapDraw)
WIRE(action_SnapDrawFade, onSnapDrawFade)
WIRE(action_SnapSave, onSnapSave)
WIRE(action_Snap0, onSnap0)
WIRE(action_Snap1, onSnap1)
WIRE(action_Snap2, onSnap2)
WIRE(action_Snap3, onSnap3)
WIRE(action_Snap4, onSnap4)
WIRE(action_Snap5, onSnap5)
WIRE(action_Snap6, onSnap6)
WIRE(action_Snap7, onSnap7)
WIRE(action_Snap8, onSnap8)
WIRE(action_Snap9, onSnap9)
WIRE(action_ColorTrans, onColorTrans)
WIRE(action_ColorSwap, onColorSwap)
WIRE(action_ColorInitialize, onColorInitialize)
WIRE(action_ColorSelectedPalette, onColorSelectedPalette)
WIRE(action_ColorRestore, onColorRestore)
WIRE(action_ColorBar, onColorBar)
WIRE(action_ColorWheel, onColorWheel)
WIRE(action_ColorClearPalette, onColorClearPalette)
WIRE(action_ColorImportPalette, onColorImportPalette)
WIRE(action_ColorExportPalette, onColorExportPalette)
WIRE(action_ColorImportACO, onColorImportACO)
WIRE(action_ColorExportACO, onColorExportACO)
WIRE(action_ColorLargePalette, onColorLargePalette)
WIRE(action_ColorLockPalette, onColorLockPalette)
WIRE(action_ColorGradEdit, onColorGradEdit)
WIRE(action_BrushStore, onBrushStore)
WIRE(action_BrushPrev, onBrushPrev)
WIRE(action_BrushNext, onBrushNext)
WIRE(action_BrushPrevSize, onBrushPrevSize)
WIRE(action_BrushNextSize, onBrushNextSize)
WIRE(action_BrushSizeEdit, onBrushSizeEdit)
WIRE(action_BrushAdd, onBrushAdd)
WIRE(action_BrushAddMaterial, onBrushAddMaterial)
WIRE(action_BrushAddScript, onBrushAddScript)
WIRE(action_BrushAddGroup, onBrushAddGroup)
WIRE(action_BrushDuplicate, onBrushDuplicate)
WIRE(action_BrushRemove, onBrushRemove)
WIRE(action_BrushExport, onBrushExport)
WIRE(action_BrushImport, onBrushImport)
WIRE(action_BrushInitBase, onBrushInitBase)
WIRE(action_BrushType0, onBrushType0)
WIRE(action_BrushType1, onBrushType1)
WIRE(action_BrushBS, onBrushBS)
WIRE(action_BrushEdit, onBrushEdit)
WIRE(action_ViewZoomIn, onViewZoomIn)
WIRE(action_ViewZoomOut, onViewZoomOut)
WIRE(action_ViewZoomAdjust, onViewZoomAdjust)
WIRE(action_ViewZoom100, onViewZoom100)
WIRE(action_ViewZoom200, onViewZoom200)
WIRE(action_ViewLeft, onViewLeft)
WIRE(action_ViewFlipInit, onViewFlipInit)
WIRE(action_ViewRight, onViewRight)
WIRE(action_ViewFlip, onViewFlip)
WIRE(action_ViewActiveLayer, onViewActiveLayer)
WIRE(action_ViewCMS, onViewCMS)
WIRE(action_ViewCMSProof, onViewCMSProof)
WIRE(action_ViewCMSSettings, onViewCMSSettings)
WIRE(action_ViewGrid, onViewGrid)
WIRE(action_ViewPixelGrid, onViewPixelGrid)
WIRE(action_ViewGridSettings, onViewGridSettings)
WIRE(action_ViewGuides, onViewGuides)
WIRE(action_ViewBrushSize, onViewBrushSize)
WIRE(action_ViewComicShow, onViewComicShow)
WIRE(action_ViewComicSettings, onViewComicSettings)
WIRE(action_ViewTrans, onViewTrans)
WIRE(action_ViewCheckerDark, onViewCheckerDark)
WIRE(action_ViewBG, onViewBG)
WIRE(action_AnimeOnion, onViewAnime)
WIRE(action_AnimeOnionNextPrev, onViewAnimeNextPrev)
WIRE(action_AnimeOnionBase, onViewAnimeBase)
WIRE(action_AnimeOnionSettings, onViewAnimeSettings)
WIRE(action_AnimeOnionBright, onViewAnimeBright)
WIRE(action_AnimeOnionOpacity, onViewAnimeOpacity)
WIRE(action_AnimeOnionUpper, onViewAnimeUpper)
WIRE(action_AnimeOnionLower, onViewAnimeLower)
WIRE(action_AnimeOnionPlay, onViewAnimePlay)
WIRE(action_AnimeTimeline, onViewTimeline)
WIRE(action_AnimeTimelineSettings, onViewTimelineSettings)
WIRE(action_ToolBrush, setBrushTool)
WIRE(action_ToolEraser, setEraserTool)
WIRE(action_ToolDotBrush, setDotTool)
WIRE(action_ToolLiquify, setLiquifyTool)
WIRE(action_ToolMove, setMoveTool)
WIRE(action_ToolFill, setFillTool)
WIRE(action_ToolFillLasso, setFillLassoTool)
WIRE(action_ToolBucket, setBucketTool)
WIRE(action_ToolGradient, setGradTool)
WIRE(action_ToolSelect, setSelectTool)
WIRE(action_ToolLasso, setLassoTool)
WIRE(action_ToolWand, setWandTool)
WIRE(action_ToolSelectPen, setSelectPenTool)
WIRE(action_ToolSelectErase, setSelectEraseTool)
WIRE(action_ToolText, setTextTool)
WIRE(action_ToolObject, setPathTool)
WIRE(action_toolDivide, setDivTool)
WIRE(action_ToolSpoit, setSpoitTool)
WIRE(action_ToolHand, setHandTool)
WIRE(action_WindowNewView, onWindowNewView)
WIRE(action_WindowColor, onWindowColor)
WIRE(action_WindowColorHistory, onWindowColorHistory)
WIRE(action_WindowPalette, onWindowPalette)
WIRE(action_WindowBrushPreview, onWindowBrushPreview)
WIRE(action_WindowBrushControl, onWindowBrushControl)
WIRE(action_WindowBrush, onWindowBrush)
WIRE(action_WindowNavigator, onWindowNavigator)
WIRE(action_WindowLayer, onWindowLayer)
WIRE(action_WindowReference, onWindowReference)
WIRE(action_WindowBrushSize, onWindowBrushSize)
WIRE(action_WindowStatus, onWindowStatus)
WIRE(action_WindowInitialize, onWindowInitialize)
WIRE(action_WindowShowHide, onWindowShowHide)
WIRE(action_HelpOfficial, onHelpOfficial)
WIRE(action_HelpAbout, onHelpAbout)
WIRE(action_HelpStaff, onHelpStaff)
WIRE(action_HelpDebugDialog, onHelpDebugDialog)
WIRE(action_HelpDebugUpdateRegion, onHelpDebugUpdateRegion)
WIRE(action_HelpDebugShowStroke, onHelpDebugShowStroke)
WIRE(action_HelpDebugShowFragment, onHelpDebugShowFragment)
WIRE(action_HelpDebugLayer, onHelpDebugLayer)
WIRE(action_HelpDebug0, onHelpDebug0)
WIRE(action_HelpDebug1, onHelpDebug1)
WIRE(action_HelpDebug2, onHelpDebug2)
WIRE(action_HelpDebug3, onHelpDebug3)
WIRE(action_HelpDebug4, onHelpDebug4)
WIRE(action_HelpAuto, onHelpLangAuto)
WIRE(action_HelpEnglish, onHelpLangEnglish)
WIRE(action_HelpJapanese, onHelpLangJapanese)
WIRE(action_HelpChineseSimp, onHelpLangChineseSimp)
WIRE(action_HelpChineseTrad, onHelpLangChineseTrad)
WIRE(action_HelpKorean, onHelpLangKorean)
WIRE(action_HelpPortugues, onHelpLangPortugues)
WIRE(action_HelpSpanish, onHelpLangSpanish)
WIRE(action_HelpGerman, onHelpLangGerman)
WIRE(action_HelpFrench, onHelpLangFrench)
WIRE(action_HelpRussian, onHelpLangRussian)
WIRE(action_HelpHindi, onHelpLangHindi)
WIRE(action_HelpBengali, onHelpLangBengali)
WIRE(action_HelpPolish, onHelpLangPolish)
WIRE(action_HelpMT, onHelpMT)
WIRE(action_HelpBrushDirty, onHelpBrushDirty)
WIRE(action_HelpFastKVP, onHelpFastKVP)
WIRE(action_HelpEventThread, onHelpEventThread)
WIRE(action_HelpRestoreBrushIK, onHelpRestoreBrushIK)
WIRE(action_HelpRestoreGrads, onHelpRestoreGrads)
WIRE(action_HelpConfig, onHelpConfig)
};
#undef WIRE

// The top menus and their open slots.
struct TMenuSlot {
    // A menu and not an action, since what matters here is the moment the menu opens or closes and
    // not a click on an entry.
    QMenu* Ui_MainWindow::*menu;
    // Trace name of the open slot only. The closing side uses one fixed name for all the menus, so
    // it needs no field.
    const char* slotName;
    // Runs from aboutToShow(), before the menu appears on screen, so changes it makes to the
    // entries are already in place when the user sees them.
    void (MainWindow::*slot)();
};
// Builds name and pointer from the same token, as WIRE does, but without a trailing comma, so the
// rows of this table must write their own.
#define MENU_SLOT(menu, slot) {&Ui_MainWindow::menu, #slot, &MainWindow::slot}
// Thirteen menus, each of which gets an open and a close connection in connectActions(). A menu
// missing from this list, such as menu_LayerConvert, has no open slot of its own; its entries must
// be brought up to date elsewhere, for instance when the menu above it opens.
const TMenuSlot kMenuSlots[] = {
    MENU_SLOT(menu_File, onFileMenu),     MENU_SLOT(menu_Edit, onEditMenu),     MENU_SLOT(menu_Layer, onLayerMenu),
    MENU_SLOT(menu_Filter, onFilterMenu), MENU_SLOT(menu_Select, onSelectMenu), MENU_SLOT(menu_Snap, onSnapMenu),
    MENU_SLOT(menu_Color, onColorMenu),   MENU_SLOT(menu_Brush, onBrushMenu),   MENU_SLOT(menu_View, onViewMenu),
    MENU_SLOT(menu_Anime, onAnimeMenu),   MENU_SLOT(menu_Tool, onToolMenu),     MENU_SLOT(menu_Window, onWindowMenu),
    MENU_SLOT(menu_Help, onHelpMenu),
};
#undef MENU_SLOT

using TSlot = void (MainWindow::*)();
// The position is the link to the action: entry 3 is run by action_File3, because
// connectRecentActions() walks this table and its array of actions with the same index. Keep the
// order and the length of eight in step with the arrays there.
const TSlot kRecentFileSlots[8] = {
    &MainWindow::onFileMRU0, &MainWindow::onFileMRU1, &MainWindow::onFileMRU2, &MainWindow::onFileMRU3,
    &MainWindow::onFileMRU4, &MainWindow::onFileMRU5, &MainWindow::onFileMRU6, &MainWindow::onFileMRU7,
};
// Same layout as the file slots and walked by the same loop, so the two tables have to keep equal
// lengths even though files and folders are separate lists.
const TSlot kRecentFolderSlots[8] = {
    &MainWindow::onFileMRUFolder0, &MainWindow::onFileMRUFolder1, &MainWindow::onFileMRUFolder2,
    &MainWindow::onFileMRUFolder3, &MainWindow::onFileMRUFolder4, &MainWindow::onFileMRUFolder5,
    &MainWindow::onFileMRUFolder6, &MainWindow::onFileMRUFolder7,
};

}  // namespace

// Walks the plan once and sets every text in it. It only replaces texts and touches neither
// connections nor shortcuts, so it can be run again after a change of language without wiring
// anything twice.
void MainWindow::translateMenus()
{
    Ui_MainWindow& ui = *m_ui;
    for (const TTextPlanEntry& entry : kTextPlan) {
        // An empty string is a possible answer here, and without dots it makes the setters below
        // leave the old text alone, so a gap in a table does not blank a menu entry.
        QString text = entry.table(entry.id);
        // text is a local copy, so the dots are added to this entry's text alone and do not pile
        // up when the translation runs again.
        if (entry.dots)
            text += QStringLiteral("...");
        // Tests the member pointer of the entry, not the action it leads to. A null member pointer
        // is distinct from a pointer to any real member, even the first one in the class. The
        // action itself may still be null, and the setter checks for that.
        if (entry.action)
            setActionTextIfAny(ui.*entry.action, text);
        else
            setMenuTitleIfAny(ui.*entry.menu, text);
    }
}

// Both conditions must hold before anything is written. A null action is skipped, and an empty
// text keeps the current label, so the worst outcome of a missing translation is a text left in
// the previous language.
void MainWindow::setActionTextIfAny(QAction* action, const QString& text)
{
    if (action && !text.isEmpty())
        action->setText(text);
}

// Separate from the action version because a QMenu carries a title where a QAction carries a text;
// the rule for null and empty input is the same.
void MainWindow::setMenuTitleIfAny(QMenu* menu, const QString& text)
{
    if (menu && !text.isEmpty())
        menu->setTitle(text);
}

// The single gate between a menu signal and its slot. The lambdas of the recent entries, the wired
// actions and the top menus all come through here, so a hook installed in m_slotTrace sees each of
// them by name.
void MainWindow::runSlot(const char* name, void (MainWindow::*slot)())
{
    // The hook is optional, and testing it first matters if it is a std::function, where calling
    // an empty one throws. A true result means the hook has dealt with the call and the slot must
    // not run; with false, or with no hook, the slot runs as usual. A hook that only wants to log
    // must therefore return false.
    if (m_slotTrace && m_slotTrace(name))
        return;
    (this->*slot)();
}

// Connects the eight recent files and eight recent folders. They are kept out of kWiring because
// their actions are numbered members that can be paired with their slots by index. Calling this
// twice on one window would add a second set of connections, and each click would then open its
// entry twice.
void MainWindow::connectRecentActions()
{
    Ui_MainWindow& ui = *m_ui;
    // The UI class has eight separate members and no array, so they are gathered here to be
    // reached by index. Index i must hold action_File followed by i, to match kRecentFileSlots.
    // The array is needed only while connecting, so it can be a local.
    QAction* const files[8] = {ui.action_File0, ui.action_File1, ui.action_File2, ui.action_File3,
                               ui.action_File4, ui.action_File5, ui.action_File6, ui.action_File7};
    // Same pairing for the folders: action_FileFolder5 stands at index 5, where kRecentFolderSlots
    // holds onFileMRUFolder5.
    QAction* const folders[8] = {ui.action_FileFolder0, ui.action_FileFolder1, ui.action_FileFolder2,
                                 ui.action_FileFolder3, ui.action_FileFolder4, ui.action_FileFolder5,
                                 ui.action_FileFolder6, ui.action_FileFolder7};
    // Written out by hand and not derived by a macro, so a renamed slot has to be renamed here
    // too; the compiler does not compare these texts with the slots. They affect only what the
    // trace hook is told.
    static const char* const kFileSlotNames[8] = {"onFileMRU0", "onFileMRU1", "onFileMRU2", "onFileMRU3",
                                                  "onFileMRU4", "onFileMRU5", "onFileMRU6", "onFileMRU7"};
    // Follows the index order of the folder slots. A swapped pair would still open the right
    // folder but report the wrong name to the hook.
    static const char* const kFolderSlotNames[8] = {"onFileMRUFolder0", "onFileMRUFolder1", "onFileMRUFolder2",
                                                    "onFileMRUFolder3", "onFileMRUFolder4", "onFileMRUFolder5",
                                                    "onFileMRUFolder6", "onFileMRUFolder7"};
    // One index drives all six arrays. For i = 2 the loop joins action_File2 with onFileMRU2 and
    // its name, then action_FileFolder2 with onFileMRUFolder2. Changing the number of recent
    // entries means changing the arrays, the slots and this bound together.
    for (int i = 0; i < 8; ++i) {
        // Copied into locals so that the lambdas can capture the values themselves. A lambda that
        // captured i by reference would read a variable that is gone by the time of the click.
        const TSlot fileSlot = kRecentFileSlots[i];
        const TSlot folderSlot = kRecentFolderSlots[i];
        const char* fileName = kFileSlotNames[i];
        const char* folderName = kFolderSlotNames[i];
        // Giving this as the context object lets Qt drop the connection when the window is
        // destroyed, so the captured pointer is not used after that. The name is captured as a
        // bare pointer, which is fine for a string literal.
        connect(files[i], &QAction::triggered, this, [this, fileName, fileSlot] { runSlot(fileName, fileSlot); });
        connect(folders[i], &QAction::triggered, this,
                [this, folderName, folderSlot] { runSlot(folderName, folderSlot); });
    }
}

// Meant to run once for each window after the UI has been built, since each connect() adds a
// connection and does not replace an earlier one. A second run would make every click call its
// slot twice, and a toggle such as the grid would then flip and flip back.
void MainWindow::connectActions()
{
    Ui_MainWindow& ui = *m_ui;
    // A range loop by reference is enough, because the rows are constants that outlive the window;
    // the lambda still gets its own copies of the two fields it needs.
    for (const TWireEntry& entry : kWiring) {
        const TSlot slot = entry.slot;
        const char* name = entry.slotName;
        // The lambda has no parameter for the checked flag, and Qt allows a functor to take fewer
        // arguments than the signal sends. Going through runSlot() rather than connecting the slot
        // directly is what gives the hook its chance to step in.
        connect(ui.*entry.action, &QAction::triggered, this, [this, name, slot] { runSlot(name, slot); });
    }
    // The tip is looked up once, while connecting. It is not in kTextPlan, so a later
    // translateMenus() leaves it in the language that was active here.
    ui.action_HelpQt->setStatusTip(QCoreApplication::translate("MainWindow", "Show the Qt library's About box"));
    // This action has no row in kWiring because its target is a static function of QApplication
    // and not a slot of MainWindow, so it does not fit the table's pointer type.
    connect(ui.action_HelpQt, &QAction::triggered, qApp, [this] {
        // Repeats the test from runSlot() by hand, since that function accepts only MainWindow
        // slots. The rule is the same: a true result from the hook stops the call, which also
        // keeps the modal About box from opening.
        if (m_slotTrace && m_slotTrace("aboutQt"))
            return;
        QApplication::aboutQt();
    });

    // Each row yields two connections, one for opening and one for closing, and both go through
    // runSlot() so that the hook sees them as well.
    for (const TMenuSlot& entry : kMenuSlots) {
        QMenu* menu = ui.*entry.menu;
        const TSlot slot = entry.slot;
        const char* name = entry.slotName;
        // aboutToShow() is sent just before the menu is displayed, which gives the slot time to
        // update check marks and enabled states. Opening menu_File, for example, runs onFileMenu
        // and reports that name to the hook.
        connect(menu, &QMenu::aboutToShow, this, [this, name, slot] { runSlot(name, slot); });
        // All the menus share one closing slot and it is not told which menu closed, so
        // onMenuHide() must not depend on that. The name is written out here because it is the
        // same for each row.
        connect(menu, &QMenu::aboutToHide, this, [this] { runSlot("onMenuHide", &MainWindow::onMenuHide); });
    }
    connectBars(false);
}

// Sets what belongs to the actions themselves and not to their texts: the platform menu roles, a
// first shortcut, and then the shortcuts in use. Nothing here depends on the language, so it need
// not be repeated after translateMenus().
void MainWindow::setupActionRoles()
{
    Ui_MainWindow& ui = *m_ui;
    // On macOS Qt moves actions with an about role into the application menu. By default it
    // guesses the role from the action's text, which stops working once the text is translated, so
    // the role is stated outright. Other platforms ignore it.
    ui.action_HelpQt->setMenuRole(QAction::AboutQtRole);
    // Must differ from the role above: the program's own About entry and the Qt one have separate
    // places in the macOS application menu.
    ui.action_HelpAbout->setMenuRole(QAction::AboutRole);
    const QKeySequence tab(Qt::Key_Tab);
    if (!tab.isEmpty())
        ui.action_WindowShowHide->setShortcut(tab);
    // Comes after the Tab assignment on purpose: if it sets a shortcut for the same action, that
    // one replaces Tab. With the order reversed, Tab would overwrite whatever had been applied.
    applyShortcuts();
}
