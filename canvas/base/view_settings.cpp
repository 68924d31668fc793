#include "canvas/base/view_settings.h"

namespace {

void ReadBool(const CAppSettings& s, const char* key, bool& field)
{
    if (s.Contains(key))
        field = s.GetBool(key, field);
}

void ReadInt(const CAppSettings& s, const char* key, int32_t& field)
{
    if (s.Contains(key))
        field = s.GetInt(key, field);
}

// The onion colours keep their alpha opaque whatever the file holds.
void ReadOpaqueColor(const CAppSettings& s, const char* key, uint32_t& field)
{
    if (s.Contains(key))
        field = s.GetUInt(key, field) | 0xff000000u;
}

void LoadGrid(TGridSettings& grid, const CAppSettings& s)
{
    if (s.Contains(kSettingGridUnit)) {
        const int unit = GridUnitFromStored(s.GetInt(kSettingGridUnit, -1));
        if (unit >= 0)
            grid.unit = unit;
    }
    ReadBool(s, kSettingGrid, grid.visible);
    if (s.Contains(kSettingGridPixelX))
        grid.SetPixelX(s.GetInt(kSettingGridPixelX, grid.pixelX));
    if (s.Contains(kSettingGridPixelY))
        grid.SetPixelY(s.GetInt(kSettingGridPixelY, grid.pixelY));
    if (s.Contains(kSettingGridCmX))
        grid.SetCmX(s.GetDouble(kSettingGridCmX, grid.cmX));
    if (s.Contains(kSettingGridCmY))
        grid.SetCmY(s.GetDouble(kSettingGridCmY, grid.cmY));
    if (s.Contains(kSettingGridMmX))
        grid.SetMmX(s.GetDouble(kSettingGridMmX, grid.mmX));
    if (s.Contains(kSettingGridMmY))
        grid.SetMmY(s.GetDouble(kSettingGridMmY, grid.mmY));
    if (s.Contains(kSettingGridDivX))
        grid.SetDivX(s.GetInt(kSettingGridDivX, grid.divX));
    if (s.Contains(kSettingGridDivY))
        grid.SetDivY(s.GetInt(kSettingGridDivY, grid.divY));
    if (s.Contains(kSettingGridSub))
        grid.SetSub(s.GetInt(kSettingGridSub, grid.sub));
    ReadBool(s, kSettingGridPixel, grid.pixelGrid);
}

void SaveGrid(const TGridSettings& grid, CAppSettings& s)
{
    s.SetInt(kSettingGridUnit, GridUnitToStored(grid.unit));
    s.SetBool(kSettingGrid, grid.visible);
    s.SetInt(kSettingGridPixelX, grid.pixelX);
    s.SetInt(kSettingGridPixelY, grid.pixelY);
    s.SetDouble(kSettingGridCmX, grid.cmX);
    s.SetDouble(kSettingGridCmY, grid.cmY);
    s.SetDouble(kSettingGridMmX, grid.mmX);
    s.SetDouble(kSettingGridMmY, grid.mmY);
    s.SetInt(kSettingGridDivX, grid.divX);
    s.SetInt(kSettingGridDivY, grid.divY);
    s.SetInt(kSettingGridSub, grid.sub);
    s.SetBool(kSettingGridPixel, grid.pixelGrid);
}

}  // namespace

int GridUnitToStored(int unit)
{
    switch (unit) {
    case TGridSettings::kUnitMm:
        return 3;
    case TGridSettings::kUnitDivisions:
        return 2;
    default:
        return unit;
    }
}

int GridUnitFromStored(int stored)
{
    if (stored < 0 || stored > 3)
        return -1;
    return GridUnitToStored(stored);  // the mapping is its own inverse
}

void LoadViewOptions(CViewOptions& o, const CAppSettings& s)
{
    ReadBool(s, kSettingGuides, o.guidesShown);
    ReadBool(s, kSettingBrushSize, o.brushSizeCursor);
    if (s.Contains(kSettingRotate)) {
        const int step = s.GetInt(kSettingRotate, o.rotationStep);
        o.rotationStep = step <= 0 ? 1 : step > 90 ? 90 : step;
    }
    ReadBool(s, kSettingRotateSnap, o.rotationSnap);
    ReadInt(s, kSettingLayerFolderType, o.layerFolderType);
    ReadBool(s, kSettingWheel, o.wheelSwitch);
    ReadInt(s, kSettingZoomType, o.zoomType);
    ReadInt(s, kSettingZoomDir, o.zoomDirection);
    ReadBool(s, kSettingRightSpoit, o.rightButtonEyedropper);
    ReadBool(s, kSettingUndoLayerVisible, o.undoShowsLayer);
    if (s.Contains(kSettingTabletApi)) {
        o.SetTabletMode(1);
        const int mode = s.GetInt(kSettingTabletApi, -1);
        if (mode >= 0)
            o.SetTabletMode(mode);
    }
    ReadBool(s, kSettingWintabSens, o.wintabSensitivity);
    ReadOpaqueColor(s, kSettingOnionNext, o.onionNextColor);
    ReadOpaqueColor(s, kSettingOnionPrev, o.onionPreviousColor);
    ReadBool(s, kSettingRightHanded, o.rightHanded);
    LoadGrid(o.grid, s);
}

void SaveViewOptions(const CViewOptions& o, CAppSettings& s)
{
    s.SetBool(kSettingGuides, o.guidesShown);
    s.SetBool(kSettingBrushSize, o.brushSizeCursor);
    s.SetInt(kSettingRotate, o.rotationStep);
    s.SetBool(kSettingRotateSnap, o.rotationSnap);
    s.SetInt(kSettingLayerFolderType, o.layerFolderType);
    s.SetBool(kSettingWheel, o.wheelSwitch);
    s.SetInt(kSettingZoomType, o.zoomType);
    s.SetInt(kSettingZoomDir, o.zoomDirection);
    s.SetBool(kSettingRightSpoit, o.rightButtonEyedropper);
    s.SetBool(kSettingUndoLayerVisible, o.undoShowsLayer);
    s.SetBool(kSettingWintabSens, o.wintabSensitivity);
    s.SetUInt(kSettingOnionNext, o.onionNextColor);
    s.SetUInt(kSettingOnionPrev, o.onionPreviousColor);
    s.SetBool(kSettingRightHanded, o.rightHanded);
    SaveGrid(o.grid, s);
}

int LoadTabletApiChoice(const CAppSettings& s)
{
    if (!s.Contains(kSettingTabletApi))
        return -1;
    const int choice = s.GetInt(kSettingTabletApi, -1);
    return choice < 0 ? -1 : choice > 2 ? 2 : choice;
}

void SaveTabletApiChoice(int choice, CAppSettings& s)
{
    s.SetInt(kSettingTabletApi, choice < 0 ? -1 : choice > 2 ? 2 : choice);
}
