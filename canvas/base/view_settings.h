#pragma once
// The stored fields of the view options and their settings keys. Loading applies a key only when it is
// present and reads as its type, and clamps what it applies; a missing key leaves the field as it is (the
// start values the application core set before).

#include "canvas/base/app_services.h"
#include "canvas/base/view_options.h"

inline constexpr const char* kSettingGuides = "view/guides";
inline constexpr const char* kSettingBrushSize = "view/brushSize";
inline constexpr const char* kSettingRotate = "env/rotate";
inline constexpr const char* kSettingRotateSnap = "env/rotateSnap";
inline constexpr const char* kSettingWheel = "env/wheel";
inline constexpr const char* kSettingZoomType = "env/zoomType";
inline constexpr const char* kSettingZoomDir = "env/zoomDir";
inline constexpr const char* kSettingRightSpoit = "env/rightSpoit";
inline constexpr const char* kSettingTabletApi = "env/tabletAPI3";
inline constexpr const char* kSettingWintabSens = "env/wintabSens";
inline constexpr const char* kSettingOnionNext = "anime/onionColorNext";
inline constexpr const char* kSettingOnionPrev = "anime/onionColorPrev";
inline constexpr const char* kSettingRightHanded = "env/rightHanded";
inline constexpr const char* kSettingGridUnit = "view/gridUnit";
inline constexpr const char* kSettingGrid = "view/grid";
inline constexpr const char* kSettingGridPixelX = "view/gridPixelX";
inline constexpr const char* kSettingGridPixelY = "view/gridPixelY";
inline constexpr const char* kSettingGridCmX = "view/gridCmX";
inline constexpr const char* kSettingGridCmY = "view/gridCmY";
inline constexpr const char* kSettingGridMmX = "view/gridMmX";
inline constexpr const char* kSettingGridMmY = "view/gridMmY";
inline constexpr const char* kSettingGridDivX = "view/gridDivX";
inline constexpr const char* kSettingGridDivY = "view/gridDivY";
inline constexpr const char* kSettingGridSub = "view/gridSub";
inline constexpr const char* kSettingGridPixel = "view/gridPixel";

// The grid unit as the settings file stores it (0 pixels, 1 centimetres, 2 divisions, 3 millimetres) and
// back; the two swap. -1 for a stored value outside 0..3.
int GridUnitToStored(int unit);
int GridUnitFromStored(int stored);

// The tablet mode follows "env/tabletAPI3" when it is present (1, then the stored choice when not
// negative); saving leaves that key alone: it holds the user's choice, which the main window writes.
void LoadViewOptions(CViewOptions& options, const CAppSettings& settings);
void SaveViewOptions(const CViewOptions& options, CAppSettings& settings);
// One stored field by its key, with the same rules (LoadViewOptions and SaveViewOptions run every key);
// false for a key that is not a view option.
bool LoadViewOption(CViewOptions& options, const CAppSettings& settings, const char* key);
bool SaveViewOption(const CViewOptions& options, CAppSettings& settings, const char* key);
