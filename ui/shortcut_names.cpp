/*
 * Gives the commands of a ShortcutKeyMap their display texts. A fixed table ties each command id
 * to two lookups, one for the category and one for the name, and RegisterShortcutNames runs them
 * and passes the results to the map's setDisplayNames. The map must already hold its command list,
 * as it does once constructed, because an id it does not know is passed over. The texts are
 * fetched during the call and not when the table is set up.
 */
#include "ui/shortcut_names.h"

#include "canvas/base/app_context_text.h"
#include "i18n/common_texts.h"
#include "i18n/menu_texts.h"
#include "i18n/panel_texts.h"
#include "ui/shortcut_key_map.h"

namespace {

using TTextSource = QString (*)(int id);

// One command: its category text and its name text, each a table and an id.
struct TShortcutNameRow {
    // Has to equal an id of kShortcutCommands exactly. A misspelt one matches nothing, and the
    // command meant keeps its id as name and an empty category, with no error raised.
    const char* id;
    // A function and not a finished text, so that a repeated registration asks for the text again.
    TTextSource categoryTable;
    // 0 for most groups, where the category is entry 0 of the group's own table. The Filter rows
    // use entry 32 of trMenuLayer, the Brush rows entry 2100 of trCommon.
    int categoryId;
    // Separate from categoryTable because the two can differ: LayerVisible takes its category from
    // trMenuLayer and its name from trLayer.
    TTextSource nameTable;
    // Has a meaning only together with nameTable: 5 is the name of FileSave in trMenuFile and of
    // EditPaste in trMenuEdit. The numbers do not follow the row order; FileOpenAsLayer has 17,
    // between 3 and 5.
    int nameId;
};

// The rows stand in the order of kShortcutCommands, which makes the two easy to compare, but the
// result does not depend on it, since each row is matched by id. Of two rows with the same id the
// later would win. For example, FilterHue gets the category trMenuLayer(32) and the name
// trMenuLayer(11), both passed through plainCommandText.
const TShortcutNameRow kShortcutNames[] = {
    // File
    {"FileNew", trMenuFile, 0, trMenuFile, 1},
    {"FileNewClip", trMenuFile, 0, trMenuFile, 2},
    {"FileOpen", trMenuFile, 0, trMenuFile, 3},
    {"FileOpenAsLayer", trMenuFile, 0, trMenuFile, 17},
    {"FileSave", trMenuFile, 0, trMenuFile, 5},
    {"FileSaveAs", trMenuFile, 0, trMenuFile, 6},
    {"FileSaveAsDate", trMenuFile, 0, trMenuFile, 18},
    {"FileLapseBegin", trMenuFile, 0, trMenuFile, 28},
    {"FileLapseEnd", trMenuFile, 0, trMenuFile, 29},
    {"FileExport", trMenuFile, 0, trMenuFile, 13},
    {"FileExportCMYK", trMenuFile, 0, trMenuFile, 15},
    {"FileExportICO", trMenuFile, 0, trMenuFile, 23},
    {"FilePrint", trMenuFile, 0, trMenuFile, 11},
    {"FileEnv", trMenuFile, 0, trMenuFile, 8},
    {"FileShortcut", trMenuFile, 0, trMenuFile, 10},
    // Edit
    {"EditUndo", trMenuEdit, 0, trMenuEdit, 1},
    {"EditRedo", trMenuEdit, 0, trMenuEdit, 2},
    {"EditCut", trMenuEdit, 0, trMenuEdit, 3},
    {"EditCopy", trMenuEdit, 0, trMenuEdit, 4},
    {"EditCopyMerged", trMenuEdit, 0, trMenuEdit, 12},
    {"EditPaste", trMenuEdit, 0, trMenuEdit, 5},
    {"EditTrim", trMenuEdit, 0, trMenuEdit, 6},
    {"EditRotLeft", trMenuEdit, 0, trMenuEdit, 7},
    {"EditRotRight", trMenuEdit, 0, trMenuEdit, 8},
    {"EditRotMirror", trMenuEdit, 0, trMenuEdit, 9},
    {"EditResolution", trMenuEdit, 0, trMenuEdit, 10},
    {"EditResize", trMenuEdit, 0, trMenuEdit, 11},
    // Layer
    {"LayerAdd32", trMenuLayer, 0, trMenuLayer, 1},
    {"LayerAdd8", trMenuLayer, 0, trMenuLayer, 15},
    {"LayerAdd1", trMenuLayer, 0, trMenuLayer, 16},
    {"LayerAddMask", trMenuLayer, 0, trMenuLayer, 47},
    {"LayerAddStencil", trMenuLayer, 0, trMenuLayer, 48},
    {"LayerAddFolder", trMenuLayer, 0, trMenuLayer, 20},
    {"LayerDuplicate", trMenuLayer, 0, trMenuLayer, 2},
    {"LayerMerge", trMenuLayer, 0, trMenuLayer, 3},
    {"LayerMergeFolder", trMenuLayer, 0, trMenuLayer, 21},
    {"LayerCombineInFolder", trMenuLayer, 0, trMenuLayer, 53},
    {"LayerMergeAll", trMenuLayer, 0, trMenuLayer, 30},
    {"LayerAddKoma", trMenuLayer, 0, trMenuLayer, 25},
    {"LayerRasterMaterial", trMenuLayer, 0, trMenuLayer, 26},
    {"LayerRemove", trMenuLayer, 0, trMenuLayer, 4},
    {"LayerHorizontally", trMenuLayer, 0, trMenuLayer, 9},
    {"LayerVertically", trMenuLayer, 0, trMenuLayer, 8},
    {"LayerVisible", trMenuLayer, 0, trLayer, 305},
    {"LayerPropProtect", trMenuLayer, 0, trLayer, 302},
    {"LayerPropClipping", trMenuLayer, 0, trLayer, 303},
    {"LayerPropLock", trMenuLayer, 0, trLayer, 304},
    {"LayerPropDraft", trMenuLayer, 0, trLayer, 306},
    {"LayerFill", trMenuLayer, 0, trMenuLayer, 5},
    {"LayerClear", trMenuLayer, 0, trMenuLayer, 6},
    {"LayerClearThrough", trMenuLayer, 0, trMenuLayer, 72},
    // Filter
    {"FilterLevel", trMenuLayer, 32, trMenuLayer, 10},
    {"FilterBrightness", trMenuLayer, 32, trMenuLayer, 77},
    {"FilterHue", trMenuLayer, 32, trMenuLayer, 11},
    {"FilterToneCurve", trMenuLayer, 32, trMenuLayer, 44},
    {"FilterPoster", trMenuLayer, 32, trMenuLayer, 78},
    {"FilterGradMap", trMenuLayer, 32, trMenuLayer, 61},
    {"FilterNegaPosi", trMenuLayer, 32, trMenuLayer, 73},
    {"FilterMonoY", trMenuLayer, 32, trMenuLayer, 74},
    {"FilterMonoRGB", trMenuLayer, 32, trMenuLayer, 75},
    {"FilterChannelOp", trMenuLayer, 32, trMenuLayer, 46},
    {"FilterChromaticAberration", trMenuLayer, 32, trMenuLayer, 49},
    {"FilterGauss", trMenuLayer, 32, trMenuLayer, 12},
    {"FilterMosaic", trMenuLayer, 32, trMenuLayer, 13},
    {"FilterExtract", trMenuLayer, 32, trMenuLayer, 22},
    {"FilterCloud", trMenuLayer, 32, trMenuLayer, 33},
    {"FilterSand", trMenuLayer, 32, trMenuLayer, 34},
    // Select
    {"SelectAll", trMenuSelect, 0, trMenuSelect, 1},
    {"SelectDeselect", trMenuSelect, 0, trMenuSelect, 2},
    {"SelectInverse", trMenuSelect, 0, trMenuSelect, 3},
    {"SelectExpand", trMenuSelect, 0, trMenuSelect, 4},
    {"SelectContract", trMenuSelect, 0, trMenuSelect, 5},
    {"SelectTransform", trMenuSelect, 0, trMenuSelect, 8},
    {"SelectMesh", trMenuSelect, 0, trMenuSelect, 10},
    {"SelectBorder", trMenuSelect, 0, trMenuSelect, 9},
    {"SelectHighlight", trMenuSelect, 0, trMenuSelect, 11},
    {"SelectFromOpacity", trMenuSelect, 0, trMenuSelect, 6},
    {"SelectFromBrightness", trMenuSelect, 0, trMenuSelect, 7},
    // Snap
    {"SnapOff", trMenuSnap, 0, trMenuSnap, 1},
    {"SnapParallel", trMenuSnap, 0, trMenuSnap, 2},
    {"SnapCrisscross", trMenuSnap, 0, trMenuSnap, 3},
    {"SnapFour", trMenuSnap, 0, trMenuSnap, 4},
    {"SnapRadial", trMenuSnap, 0, trMenuSnap, 5},
    {"SnapCircle", trMenuSnap, 0, trMenuSnap, 6},
    {"SnapCurve", trMenuSnap, 0, trMenuSnap, 7},
    {"Snap3D", trMenuSnap, 0, trMenuSnap, 12},
    {"SnapGrid", trMenuSnap, 0, trMenuSnap, 15},
    {"SnapSettings", trMenuSnap, 0, trMenuSnap, 14},
    {"SnapDrawCurve", trMenuSnap, 0, trMenuSnap, 9},
    {"SnapDrawCurveFade", trMenuSnap, 0, trMenuSnap, 10},
    // Color
    {"ColorTransparent", trMenuColor, 0, trMenuColor, 5},
    {"ColorSwap", trMenuColor, 0, trMenuColor, 1},
    {"ColorInit", trMenuColor, 0, trMenuColor, 2},
    {"ColorGradEdit", trMenuColor, 0, trMenuColor, 11},
    // Brush
    {"BrushPrev", trCommon, 2100, trCommon, 2101},
    {"BrushNext", trCommon, 2100, trCommon, 2102},
    {"BrushPrevSize", trCommon, 2100, trCommon, 2103},
    {"BrushNextSize", trCommon, 2100, trCommon, 2104},
    {"BrushBS", trCommon, 2100, trCommon, 2105},
    {"BrushEdit", trCommon, 2100, trCommon, 2110},
    // View
    {"ViewZoomIn", trMenuView, 0, trMenuView, 1},
    {"ViewZoomOut", trMenuView, 0, trMenuView, 2},
    {"ViewZoomAdjust", trMenuView, 0, trMenuView, 3},
    {"ViewZoom100", trMenuView, 0, trMenuView, 28},
    {"ViewZoom200", trMenuView, 0, trMenuView, 29},
    {"ViewRight", trMenuView, 0, trMenuView, 6},
    {"ViewLeft", trMenuView, 0, trMenuView, 4},
    {"ViewFlipInit", trMenuView, 0, trMenuView, 5},
    {"ViewFlip", trMenuView, 0, trMenuView, 7},
    {"ViewActiveLayer", trMenuView, 0, trMenuView, 30},
    {"ViewGrid", trMenuView, 0, trMenuView, 8},
    {"ViewGridSettings", trMenuView, 0, trMenuView, 27},
    {"ViewTrans", trMenuView, 0, trMenuView, 9},
    {"ViewCheckerDark", trMenuView, 0, trMenuView, 31},
    // Anime
    {"AnimeOnion", trMenuAnimation, 0, trMenuAnimation, 15},
    {"AnimeOnionNextPrev", trMenuAnimation, 0, trMenuAnimation, 20},
    {"AnimeOnionBase", trMenuAnimation, 0, trMenuAnimation, 19},
    {"AnimeOnionBright", trMenuAnimation, 0, trMenuAnimation, 31},
    {"AnimeOnionOpacity", trMenuAnimation, 0, trMenuAnimation, 32},
    {"AnimeOnionPlay", trMenuAnimation, 0, trMenuAnimation, 18},
    {"AnimeOnionUpper", trMenuAnimation, 0, trMenuAnimation, 16},
    {"AnimeOnionLower", trMenuAnimation, 0, trMenuAnimation, 17},
    // Tool
    {"ToolBrush", trMenuTool, 0, trMenuTool, 1},
    {"ToolEraser", trMenuTool, 0, trMenuTool, 2},
    {"ToolDotBrush", trMenuTool, 0, trMenuTool, 3},
    {"ToolMove", trMenuTool, 0, trMenuTool, 4},
    {"ToolFill", trMenuTool, 0, trMenuTool, 5},
    {"ToolFillLasso", trMenuTool, 0, trMenuTool, 18},
    {"ToolBucket", trMenuTool, 0, trMenuTool, 6},
    {"ToolGradient", trMenuTool, 0, trMenuTool, 7},
    {"ToolSelect", trMenuTool, 0, trMenuTool, 8},
    {"ToolLasso", trMenuTool, 0, trMenuTool, 16},
    {"ToolWand", trMenuTool, 0, trMenuTool, 9},
    {"ToolSelectPen", trMenuTool, 0, trMenuTool, 10},
    {"ToolSelectErase", trMenuTool, 0, trMenuTool, 11},
    {"ToolText", trMenuTool, 0, trMenuTool, 14},
    {"ToolObject", trMenuTool, 0, trMenuTool, 15},
    {"ToolDivide", trMenuTool, 0, trMenuTool, 17},
    {"ToolSpoit", trMenuTool, 0, trMenuTool, 12},
    {"ToolHand", trMenuTool, 0, trMenuTool, 13},
};
// The command list is held to the same constant, so a command added to one table alone stops the
// build. Ids are not compared: a wrong or doubled id still compiles as long as the count is right.
static_assert(sizeof(kShortcutNames) / sizeof(kShortcutNames[0]) == ShortcutKeyMap::kCommandCount, "one row per command");

}  // namespace

// Can be called again on the same map: names and categories are overwritten, ids and chords stay.
// Entries copied out before, such as those from commandsOfCategory, keep their earlier texts.
void RegisterShortcutNames(ShortcutKeyMap& map)
{
    // setDisplayNames takes the name before the category, the reverse of the row's order; both are
    // QString, so the compiler would not notice a swap. Each call searches the list from the
    // front, which with equal order makes 1 + 2 + ... + 140 = 9870 id comparisons in all.
    for (const TShortcutNameRow& row : kShortcutNames)
        map.setDisplayNames(QLatin1String(row.id), plainCommandText(row.nameTable(row.nameId)),
                            plainCommandText(row.categoryTable(row.categoryId)));
}
