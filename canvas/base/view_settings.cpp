/*
 * Moves the view options to and from the application settings through one table, whose rows tie a
 * settings key to a load and a save function. Loading or saving everything walks the table; the
 * single-key calls look up one row and run the same function, so both ways apply the same checks.
 * Most checks sit on the load side, where a value from the settings file may be out of range,
 * while saving mostly writes the field as it is. A new stored field needs only a new row.
 */
#include "canvas/base/view_settings.h"

#include <cstring>

namespace {

// The current value is also the fallback handed to GetBool, so the field needs no separate default
// here.
void ReadBool(const CAppSettings& s, const char* key, bool& field)
{
    if (s.Contains(key))
        field = s.GetBool(key, field);
}

// The onion colours keep their alpha opaque whatever the file holds.
void ReadOpaqueColor(const CAppSettings& s, const char* key, uint32_t& field)
{
    // The OR sets only the alpha byte: a stored 0x0000ff00 is loaded as 0xff00ff00.
    if (s.Contains(key))
        field = s.GetUInt(key, field) | 0xff000000u;
}

// A list value outside its list leaves the field as it is.
void ReadViewChoice(const CAppSettings& s, const char* key, int32_t& field, int last)
{
    if (!s.Contains(key))
        return;
    // The fallback -1 lies outside 0..last, so a value that cannot be read fails the same test as
    // one that is out of range. With last = 2, the values 0, 1 and 2 are taken and 3 is ignored,
    // not clamped to 2.
    const int v = s.GetInt(key, -1);
    if (v >= 0 && v <= last)
        field = v;
}

using TViewLoad = void (*)(CViewOptions&, const CAppSettings&, const char*);
using TViewSave = void (*)(const CViewOptions&, CAppSettings&, const char*);

// One stored field. The functions are plain pointers, so the lambdas in the table cannot capture
// anything; they get the options, the settings and the row's own key as arguments. Both pointers
// must be set, because the callers run them without a null check: a row with nothing to save has
// an empty function instead.
struct TViewKey {
    const char* key;
    TViewLoad load;
    TViewSave save;
};

// In the order LoadViewOptions reads them.
const TViewKey kViewKeys[] = {
    {kSettingGuides, [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadBool(s, k, o.guidesShown); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetBool(k, o.guidesShown); }},
    {kSettingBrushSize,
     [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadBool(s, k, o.brushSizeCursor); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetBool(k, o.brushSizeCursor); }},
    {kSettingRotate,
     [](CViewOptions& o, const CAppSettings& s, const char* k) {
         // Unlike the list choices, an out-of-range step is pulled to the nearest limit: 0 becomes
         // 1, 120 becomes 90, and 45 stays.
         if (s.Contains(k)) {
             const int step = s.GetInt(k, o.rotationStep);
             o.rotationStep = step <= 0 ? 1 : step > 90 ? 90 : step;
         }
     },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetInt(k, o.rotationStep); }},
    {kSettingRotateSnap,
     [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadBool(s, k, o.rotationSnap); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetBool(k, o.rotationSnap); }},
    {kSettingLayerFolderType,
     [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadViewChoice(s, k, o.layerFolderType, 1); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetInt(k, o.layerFolderType); }},
    {kSettingWheel, [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadBool(s, k, o.wheelSwitch); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetBool(k, o.wheelSwitch); }},
    {kSettingZoomType,
     [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadViewChoice(s, k, o.zoomType, 2); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetInt(k, o.zoomType); }},
    {kSettingZoomDir,
     [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadViewChoice(s, k, o.zoomDirection, 1); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetInt(k, o.zoomDirection); }},
    {kSettingRightSpoit,
     [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadBool(s, k, o.rightButtonEyedropper); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetBool(k, o.rightButtonEyedropper); }},
    {kSettingUndoLayerVisible,
     [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadBool(s, k, o.undoShowsLayer); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetBool(k, o.undoShowsLayer); }},
    {kSettingTabletApi,
     [](CViewOptions& o, const CAppSettings& s, const char* k) {
         if (s.Contains(k)) {
             // A key that is present but holds no choice has to end as mode 1, not as the default
             // 0, so 1 is set before the value is looked at.
             o.SetTabletMode(1);
             const int mode = s.GetInt(k, -1);
             // Without this test a stored -1 would reach SetTabletMode, which clamps negatives to
             // 0, and would replace the 1 set above. A value that is too large is clamped there as
             // well: 5 becomes 2.
             if (mode >= 0)
                 o.SetTabletMode(mode);
         }
     },
     // The key stores the user's pen-input choice (-1 while none was made), which the main window writes:
     // writing the mode here would lose a never-made choice.
     [](const CViewOptions&, CAppSettings&, const char*) {}},
    {kSettingWintabSens,
     [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadBool(s, k, o.wintabSensitivity); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetBool(k, o.wintabSensitivity); }},
    {kSettingOnionNext,
     [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadOpaqueColor(s, k, o.onionNextColor); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetUInt(k, o.onionNextColor); }},
    {kSettingOnionPrev,
     [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadOpaqueColor(s, k, o.onionPreviousColor); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetUInt(k, o.onionPreviousColor); }},
    {kSettingRightHanded,
     [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadBool(s, k, o.rightHanded); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetBool(k, o.rightHanded); }},
    // The grid.
    {kSettingGridUnit,
     [](CViewOptions& o, const CAppSettings& s, const char* k) {
         if (s.Contains(k)) {
             // The file numbers the units differently from the grid, so the value is translated
             // before it is stored in the field. A value outside 0..3, or the fallback -1, comes
             // back as -1 and leaves the unit alone.
             const int unit = GridUnitFromStored(s.GetInt(k, -1));
             if (unit >= 0)
                 o.grid.unit = unit;
         }
     },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetInt(k, GridUnitToStored(o.grid.unit)); }},
    {kSettingGrid, [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadBool(s, k, o.grid.visible); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetBool(k, o.grid.visible); }},
    {kSettingGridPixelX,
     [](CViewOptions& o, const CAppSettings& s, const char* k) {
         // The grid's sizes are loaded through its setters and not written into the fields, so a
         // stored number meets whatever limits the setters apply. The presence test keeps a
         // missing key from calling the setter at all.
         if (s.Contains(k))
             o.grid.SetPixelX(s.GetInt(k, o.grid.pixelX));
     },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetInt(k, o.grid.pixelX); }},
    {kSettingGridPixelY,
     [](CViewOptions& o, const CAppSettings& s, const char* k) {
         if (s.Contains(k))
             o.grid.SetPixelY(s.GetInt(k, o.grid.pixelY));
     },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetInt(k, o.grid.pixelY); }},
    {kSettingGridCmX,
     [](CViewOptions& o, const CAppSettings& s, const char* k) {
         // Centimetre and millimetre spacings are read as doubles, since fractions such as 0.5 are
         // meaningful; the pixel, division and subdivision rows read integers.
         if (s.Contains(k))
             o.grid.SetCmX(s.GetDouble(k, o.grid.cmX));
     },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetDouble(k, o.grid.cmX); }},
    {kSettingGridCmY,
     [](CViewOptions& o, const CAppSettings& s, const char* k) {
         if (s.Contains(k))
             o.grid.SetCmY(s.GetDouble(k, o.grid.cmY));
     },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetDouble(k, o.grid.cmY); }},
    {kSettingGridMmX,
     [](CViewOptions& o, const CAppSettings& s, const char* k) {
         if (s.Contains(k))
             o.grid.SetMmX(s.GetDouble(k, o.grid.mmX));
     },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetDouble(k, o.grid.mmX); }},
    {kSettingGridMmY,
     [](CViewOptions& o, const CAppSettings& s, const char* k) {
         if (s.Contains(k))
             o.grid.SetMmY(s.GetDouble(k, o.grid.mmY));
     },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetDouble(k, o.grid.mmY); }},
    {kSettingGridDivX,
     [](CViewOptions& o, const CAppSettings& s, const char* k) {
         if (s.Contains(k))
             o.grid.SetDivX(s.GetInt(k, o.grid.divX));
     },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetInt(k, o.grid.divX); }},
    {kSettingGridDivY,
     [](CViewOptions& o, const CAppSettings& s, const char* k) {
         if (s.Contains(k))
             o.grid.SetDivY(s.GetInt(k, o.grid.divY));
     },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetInt(k, o.grid.divY); }},
    {kSettingGridSub,
     [](CViewOptions& o, const CAppSettings& s, const char* k) {
         if (s.Contains(k))
             o.grid.SetSub(s.GetInt(k, o.grid.sub));
     },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetInt(k, o.grid.sub); }},
    {kSettingGridPixel,
     [](CViewOptions& o, const CAppSettings& s, const char* k) { ReadBool(s, k, o.grid.pixelGrid); },
     [](const CViewOptions& o, CAppSettings& s, const char* k) { s.SetBool(k, o.grid.pixelGrid); }},
};

// Compares the text of the keys, not their addresses, so a caller may pass a key it built itself;
// it must not be null. The result points into the constant table and stays valid while the program
// runs.
const TViewKey* FindViewKey(const char* key)
{
    for (const TViewKey& k : kViewKeys)
        if (std::strcmp(k.key, key) == 0)
            return &k;
    return nullptr;
}

}  // namespace

// Pixels and centimetres have the same number on both sides and pass through the default case, as
// does a unit that is not known; only millimetres and divisions change places.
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
    // The range test has to come first, because the mapping below would hand an unknown number
    // back unchanged, and the loader would take it for a unit.
    if (stored < 0 || stored > 3)
        return -1;
    return GridUnitToStored(stored);  // the mapping is its own inverse
}

// Fields whose keys are missing keep their present values, so the start values must be set before
// this call; loading does not reset anything.
void LoadViewOptions(CViewOptions& o, const CAppSettings& s)
{
    for (const TViewKey& k : kViewKeys)
        k.load(o, s, k.key);
}

void SaveViewOptions(const CViewOptions& o, CAppSettings& s)
{
    // The tablet row takes part as well, but its save function is empty, so that key keeps what
    // the settings already hold.
    for (const TViewKey& k : kViewKeys)
        k.save(o, s, k.key);
}

bool LoadViewOption(CViewOptions& o, const CAppSettings& s, const char* key)
{
    const TViewKey* k = FindViewKey(key);
    if (k)
        k->load(o, s, k->key);
    // True means that the key belongs to a view option, not that a value was applied: a known key
    // that is missing from the settings also gives true and leaves the field unchanged.
    return k != nullptr;
}

bool SaveViewOption(const CViewOptions& o, CAppSettings& s, const char* key)
{
    const TViewKey* k = FindViewKey(key);
    if (k)
        k->save(o, s, k->key);
    // Likewise true for the tablet key, although nothing is written for it.
    return k != nullptr;
}
