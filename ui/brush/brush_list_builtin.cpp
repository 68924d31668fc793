// The first-start contents of the brush and eraser lists: the numbered files of the preset folder, the
// built-in presets, the default erasers, the texture documents, and the restore command.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "brush/base/brush_presets.h"
#include "brush/base/paint_context.h"
#include "brush/builtin_scripts.h"
#include "brush/script_globals.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/main_window_host.h"
#include "fileio/brush_file.h"
#include "i18n/brush_texts.h"
#include "ui/brush/widget_brush_list.h"

namespace {

// Each name serves twice: as the resource name under ":/images_brush/" and as the file name that
// the copy gets in the texture folder.
const char* const kTextureDocuments[] = {"preset_canvas.kvp", "preset_cloth.kvp", "preset_noise.kvp",
                                         "preset_noise2.kvp", "preset_sketch.kvp"};

// The compiled-in file copied into the folder (made by the main window) unless a file of that name is there.
void InstallPresetResource(const QString& resource, const QString& folder)
{
    // Without this test the target would be a bare file name, and the copy would land in the
    // current working directory.
    if (folder.isEmpty())
        return;
    const QString target = folder + QFileInfo(resource).fileName();
    // Files copied out of Qt resources arrive read-only, so the owner's write permission is added
    // to let the copy be edited, replaced or deleted later. A file that is already there keeps its
    // contents and its permissions.
    if (!QFile::exists(target) && QFile::copy(resource, target))
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
}

void DebugLog(const QString& line) { MainWindowHost().AddDebugLogLines(QStringList{line}); }

// The script presets 29..37 use the compiled-in scripts in order; 33 is the second rotating symmetry.
constexpr int kScriptPresetFirst = 29;
constexpr int kScriptPresetLast = 37;
// Offsets from kBrushMsgScriptFirst, one for each preset from 29 to 37. Presets 32 and 33 share
// offset 3, so the later ones lag by one: preset 34 is at index 5 and uses offset 4, preset 37 is
// at index 8 and uses offset 7.
const int kScriptPresetText[9] = {0, 1, 2, 3, 3, 4, 5, 6, 7};

// The table row of presets 0..28 and 38..40 in main's preset table; -1 for the script presets.
int BuiltinTableIndex(int preset)
{
    if (preset >= 0 && preset < kScriptPresetFirst)
        return preset;
    // The table has no rows for the nine script presets, so the numbers after them close the gap:
    // preset 38 is row 38 - 9 = 29, and preset 40 is row 31.
    if (preset > kScriptPresetLast && preset < WidgetBrushList::kBuiltinPresetCount)
        return preset - (kScriptPresetLast - kScriptPresetFirst + 1);
    // Numbers below 0 or from kBuiltinPresetCount on end here too, so callers can use -1 as their
    // range check.
    return -1;
}

}  // namespace

namespace {

// Holds the one folder setting shared by all brush lists. It is returned by reference so that
// setPresetFolder can write it and presetFolder can read it; it is empty until someone sets it.
QString& PresetFolderSetting()
{
    static QString folder;
    return folder;
}

}  // namespace

QString WidgetBrushList::presetFolder()
{
    const QString& set = PresetFolderSetting();
    // The result has to end in a slash because importPresetFolder appends the file name directly:
    // a setting of "/data/presets" becomes "/data/presets/".
    if (!set.isEmpty())
        return set.endsWith(QLatin1Char('/')) ? set : set + QLatin1Char('/');
    return QCoreApplication::applicationDirPath() + QStringLiteral("/brush_preset/");
}

// An empty string brings back the default folder next to the program.
void WidgetBrushList::setPresetFolder(const QString& folder) { PresetFolderSetting() = folder; }

// Numbers start at 1, so 1 gives "001_4pen.kvb". The same number picks the translated name in
// importPresetFolder, which is why the order of this table and the message numbers have to stay in
// step.
QString WidgetBrushList::presetFileName(int n)
{
    // The array size is fixed by kPresetFileCount, not by the list. With fewer names the code
    // would still compile and the remaining entries would be null pointers.
    static const char* const kNames[kPresetFileCount] = {
        "001_4pen", "002_7pen", "003_10pen", "004_15pen", "005_20pen", "006_50pen", "007_pen_np", "008_pen_fade",
        "009_eraser", "010_analog", "011_let_mag", "012_let_mag2", "013_drawing", "014_ballpoint", "015_marker",
        "016_marker_tex", "017_fountain", "018_ruling", "019_usuzumi", "020_neon", "021_pencil",
        "022_pencil_canvas", "023_pencil_sketch", "024_pencil_keito", "025_airbrush", "026_airbrush2", "027_wc",
        "028_wc_blur", "029_wc_flat", "030_wc_honwari", "031_wc_jinwari", "032_wc_sketch", "033_wc_flat",
        "034_oil", "035_crayon", "036_oil", "037_flame", "038_flame_mix", "039_wet_acrylic", "040_artpen",
        "041_acrylic_kasure", "042_acrylic_gata", "043_smoke", "044_hake", "045_jinwari", "046_kasure",
        "047_grunge1", "048_grunge2", "049_gusha_tex", "050_moco_spo", "051_sabi_roller", "052_particle",
        "053_splash", "054_neon_sanpu", "055_hinoko", "056_prism", "057_prism_heart", "058_kirakira",
        "059_kirakira_tegaki", "060_blur", "061_smudge", "062_mix", "063_edge", "064_edge2", "065_edge_np",
        "066_symm_lr", "067_symm_rot", "068_symm_rot2", "069_kakeami", "070_tenbyou", "071_kusamura",
        "072_mangafur", "073_fas", "074_fas2", "075_frill", "076_circle", "077_moji", "078_brick_line",
        "079_lace5", "080_lace7", "081_onpu", "082_bbs", "083_cyber_line", "084_cyber_stamp", "085_cat_foot",
        "086_dog_foot", "087_goodjob_en", "088_spark", "089_flag", "090_stitch", "091_dot", "092_stripe",
        "093_keepout", "094_leather", "095_rose", "096_sunflower", "097_ivy", "098_brick_color",
        "099_big_katsu", "100_inkthistle"};
    if (n < 1 || n > kPresetFileCount)
        return QString();
    return QLatin1String(kNames[n - 1]) + QStringLiteral(".kvb");
}

void WidgetBrushList::installPresetTextures()
{
    InitBrushTipResources();
    for (const char* name : kTextureDocuments)
        InstallPresetResource(QStringLiteral(":/images_brush/") + QLatin1String(name), AppContext().BrushTextureFolder());
}

// Presets 32 and 33 fetch the same text, and only the added " 2" tells them apart. A number that
// is no preset gives an empty name.
QString WidgetBrushList::presetBrushName(int preset)
{
    if (preset >= kScriptPresetFirst && preset <= kScriptPresetLast)
        return trBrushMessage(kBrushMsgScriptFirst + kScriptPresetText[preset - kScriptPresetFirst]) +
               (preset == 33 ? QStringLiteral(" 2") : QString());
    return BuiltinTableIndex(preset) >= 0 ? BuiltinBrushName(preset) : QString();
}

void WidgetBrushList::installPresetTip(const QString& resource)
{
    InitBrushTipResources();
    InstallPresetResource(resource, AppContext().BrushTipFolder());
}

// Expects the script resources to be initialised by the caller, as applyBuiltinPreset does. The
// brush stores only the script's file name, without its folder, and that name is also its first
// display name until a caller sets a better one.
void WidgetBrushList::installPresetScript(CBrushInfo& brush, const QString& resource)
{
    InstallPresetResource(resource, AppContext().BrushScriptFolder());
    brush.MakeScript();
    brush.options.scriptFile = QFileInfo(resource).fileName();
    brush.name = brush.options.scriptFile;
    ReadScriptParams(brush, true, false);
}

// The brush is reset before the number is looked at, so a false result leaves it with default
// settings, not with its former ones.
bool WidgetBrushList::applyBuiltinPreset(CBrushInfo& brush, int preset)
{
    brush.SetDefaults();
    if (preset >= kScriptPresetFirst && preset <= kScriptPresetLast) {
        InitBrushScriptResources();
        // The compiled-in scripts count from 0: preset 29 takes script 0 and preset 33 takes
        // script 4. The translated name has to be set afterwards, since installPresetScript puts
        // the file name there.
        installPresetScript(brush, BuiltinScriptPath(preset - kScriptPresetFirst));
        brush.name = presetBrushName(preset);
        return true;
    }
    const int table = BuiltinTableIndex(preset);
    // The row can be -1 at this point; the null test that follows is what turns an unknown preset
    // number into a false result.
    const TBuiltinPreset* p = BuiltinBrushPreset(table);
    if (!p)
        return false;
    // The preset's factory makes the bitmap brush naming the tip; its images load when it is applied.
    if (p->tipPicture)
        installPresetTip(QStringLiteral(":/images_brush/") + QLatin1String(p->tipPicture));
    return MakeBuiltinBrush(brush, table);
}

// Erasers 0 to 4 are plain round ones built here, and from 5 on they come from MakeBuiltinEraser,
// which counts from 0 again, so n = 6 asks for its number 1. A number out of range returns before
// the reset and leaves the brush untouched.
bool WidgetBrushList::applyDefaultEraser(CBrushInfo& brush, int n)
{
    if (n < 0 || n >= kDefaultEraserCount)
        return false;
    brush.SetDefaults();
    if (n >= 5)
        return MakeBuiltinEraser(brush, n - 5);
    static const double kRadius[5] = {8.5, 30, 15, 50, 150};
    // The first two erasers are hard and the next three soft: n = 1 has radius 30 and passes 0.0
    // as the last value, n = 2 has radius 15 and passes 0.6. Erasers of one sort share the same
    // name and differ only in radius.
    const bool soft = n >= 2;
    brush.SetKindEraser();
    brush.SetSimple(kRadius[n], true, soft, soft ? 0.6 : 0.0);
    brush.FirstTip().uSoftEdge = soft;
    brush.name = trBrushMessage(kBrushMsgEraser) + (soft ? trBrushMessage(kBrushMsgSoft) : QString());
    return true;
}

QString WidgetBrushList::unifiedPresetName(int preset) { return UnifiedPresetName(preset - 1); }

bool WidgetBrushList::applyUnifiedPreset(CBrushInfo& brush, int preset)
{
    // Indexed by preset - 1, the same index unifiedPresetName passes on, so the order here must
    // match the order of those names. Raising kUnifiedPresetCount without adding a function would
    // leave a null member pointer that passes the range check.
    void (CBrushInfo::*const kMake[kUnifiedPresetCount])() = {
        &CBrushInfo::MakeUnifiedColourMix, &CBrushInfo::MakeUnifiedSMarker, &CBrushInfo::MakeUnifiedSMarkerMixed,
        &CBrushInfo::MakeUnifiedSmudge};
    if (preset < 1 || preset > kUnifiedPresetCount)
        return false;
    brush.SetDefaults();
    (brush.*kMake[preset - 1])();
    // Set last, so that it replaces any name given while the brush was being made.
    brush.name = unifiedPresetName(preset);
    return true;
}

void WidgetBrushList::addBuiltinPresets()
{
    for (int i = 0; i < kBuiltinPresetCount; ++i) {
        CBrushInfo brush;
        // The result is not tested: the entry is appended even if the preset can't be made, and
        // then holds what applyBuiltinPreset left in the brush.
        applyBuiltinPreset(brush, i);
        m_brushes.append(std::move(brush));
    }
}

// Appends to the brush list without clearing it; a caller that wants a fresh list, such as
// restoreBuiltinBrushes, has to empty it first.
void WidgetBrushList::importPresetFolder()
{
    const QString folder = presetFolder();
    DebugLog(QStringLiteral("dirPath: ") + QCoreApplication::applicationDirPath());
    DebugLog(QStringLiteral("presetPath: ") + folder);
    for (int n = 1; n <= kPresetFileCount; ++n) {
        const QString path = folder + presetFileName(n);
        // A missing file leaves no gap in the list, and the names stay tied to the file number:
        // without file 2, file 3 becomes the second entry but still gets message 1003.
        if (!QFile::exists(path)) {
            DebugLog(QStringLiteral("path not found: ") + path);
            continue;
        }
        DebugLog(QStringLiteral("path: ") + path);
        CBrushInfo& entry = m_brushes.append(CBrushInfo());
        entry.SetDefaults();
        // Read into a fresh brush: a file that fails leaves the entry with the default settings.
        CBrushInfo read;
        BeginWaitCursor();
        const bool ok = ReadBrushFile(path, read, AppContext().BrushTipFolder(), AppContext().BrushTextureFolder());
        EndWaitCursor();
        if (ok) {
            entry = std::move(read);
            // Has to follow the move, which would overwrite it. The translated name replaces the
            // one read from the file.
            entry.name = trBrushMessage(1000 + n);
            DebugLog(QStringLiteral("KVB Imported: ") + entry.name);
        }
    }
    // Files that exist but fail to read have already added a default entry, so this fallback runs
    // only if the list was empty before and not one preset file was found.
    if (m_brushes.brushes.empty())
        addBuiltinPresets();
    updateLayout();
}

void WidgetBrushList::addDefaultErasers()
{
    for (int n = 0; n < kDefaultEraserCount; ++n) {
        CBrushInfo brush;
        applyDefaultEraser(brush, n);
        m_erasers.append(std::move(brush));
    }
}

// Throws away both lists, including brushes the user made, and rebuilds them from the presets.
// Nothing is asked here, so any confirmation is up to the caller.
void WidgetBrushList::restoreBuiltinBrushes()
{
    if (isInputBusy())
        return;
    BeginWaitCursor();
    for (TList* l : {&m_brushes, &m_erasers}) {
        // Each entry is released while it still exists, because clear() destroys the brushes the
        // list owns.
        for (const auto& brush : l->brushes)
            releaseEntry(brush.get());
        l->brushes.clear();
    }
    // Must come after the clearing: the import appends, and its fallback to the built-in presets
    // tests for an empty list.
    importPresetFolder();
    addDefaultErasers();
    // The group records stay; both lists start on their first entry.
    CAppCore::Get()->GetPaintContext().SetCurrentBrush(nullptr);
    for (TList* l : {&m_brushes, &m_erasers}) {
        // The old index may point past the end of the rebuilt list, so it is reset and then passed
        // through clampActive before applyCurrentBrush picks a brush again.
        l->active = 0;
        clampActive(*l);
    }
    applyCurrentBrush();
    updateLayout();
    // Saved only after both lists are filled and their active entries set, so the stored state is
    // the finished one.
    saveBrushLists();
    EndWaitCursor();
}
