#include "ui/brush/widget_brush_list.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>

#include "app/interface_helpers.h"
#include "brush/base/brush_presets.h"
#include "brush/base/paint_context.h"
#include "brush/brush_images.h"
#include "brush/builtin_scripts.h"
#include "brush/script_globals.h"
#include "brush/current_brush.h"
#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/ini_guard.h"
#include "core/blend/blend_mode.h"
#include "fileio/brush_file.h"
#include "i18n/brush_texts.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"
#include "ui/settings_lists.h"
#include "ui/brush/widget_brush_panels.h"
#include "ui/canvas/widget_canvas.h"

// ---- List files ----

bool loadBrushListXml(const QString& path, std::vector<CBrushInfo>& brushes, std::vector<TBrushGroup>& groups,
                      int& current)
{
    int scroll = 0;
    return ReadBrushList(path, brushes, groups, current, scroll);
}

bool saveBrushListXml(const QString& path, const std::vector<CBrushInfo>& brushes,
                      const std::vector<TBrushGroup>& groups, int current)
{
    return WriteBrushList(path, brushes, groups, current, 0);
}

namespace {

int LegacyBrushKind(const QString& type)
{
    static const struct {
        const char* name;
        int kind;
    } kKinds[] = {{"air", 1},     {"water", 2},      {"eraser", 3},     {"edge", 5},         {"edge2", 6},
                  {"blur", 7},    {"finger", 8},     {"mix", 9},        {"program", 10},     {"bitmap", 11},
                  {"bitmapWc", 12}, {"scatter", 13}, {"scatterwc", 14}, {"scattermix", 15}, {"pattern", 17},
                  {"roller", 18}, {"unified", 19}};
    for (const auto& k : kKinds)
        if (type == QLatin1String(k.name))
            return k.kind;
    return kBrushPen;
}

bool LegacyReadDouble(const QSettings& s, const QString& key, double& out)
{
    if (!s.contains(key))
        return false;
    bool ok = false;
    const double v = s.value(key).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool LegacyReadInt(const QSettings& s, const QString& key, int& out)
{
    if (!s.contains(key))
        return false;
    bool ok = false;
    const int v = s.value(key).toInt(&ok);
    if (ok)
        out = v;
    return ok;
}

void ReadLegacyEntry(const QSettings& s, const QString& p, int version, CBrushInfo& b)
{
    b.name = s.value(p + QStringLiteral("name")).toString();
    const QString type = s.value(p + QStringLiteral("type")).toString();
    if (s.contains(p + QStringLiteral("type")))
        b.SetKind(LegacyBrushKind(type));
    if (s.contains(p + QStringLiteral("blend")))
        b.blend = int(BlendModeFromName(s.value(p + QStringLiteral("blend")).toString().toStdString()));
    int group = b.group;
    if (LegacyReadInt(s, p + QStringLiteral("group"), group))
        b.group = group;
    double width = b.R;
    const bool hasWidth = LegacyReadDouble(s, p + QStringLiteral("width"), width);
    b.SetRadius(hasWidth ? width : b.R, true);
    double minR = b.minR;
    if (LegacyReadDouble(s, p + QStringLiteral("min"), minR))
        b.SetMinRadius(minR);
    double alpha = b.alpha;
    if (LegacyReadDouble(s, p + QStringLiteral("opacity"), alpha))
        b.alpha = std::clamp(alpha, 0.0, 1.0);
    TUnifiedBrushParams& block = b.blocks[0];
    if (s.contains(p + QStringLiteral("pSize")))
        block.uSizeControl.enabled[kInputPressure] = s.value(p + QStringLiteral("pSize")).toBool();
    if (s.contains(p + QStringLiteral("pAlpha")))
        block.uOpacityControl.enabled[kInputPressure] = s.value(p + QStringLiteral("pAlpha")).toBool();
    double gamma = b.control;
    if (LegacyReadDouble(s, p + QStringLiteral("pGamma"), gamma))
        b.control = std::clamp(gamma, 0.2, 4.0);
    int stabiliser = b.correction;
    if (LegacyReadInt(s, p + QStringLiteral("stabilizer"), stabiliser))
        b.correction = stabiliser;
    int aa = block.uAA;
    if (LegacyReadInt(s, p + QStringLiteral("aa"), aa))
        block.uAA = aa;
    if (b.kind == kBrushWatercolour)
        b.FirstTip().uSoftEdge = true;
    if ((b.kind == kBrushWatercolour || b.kind == kBrushEraser || b.kind == kBrushPattern) &&
        s.contains(p + QStringLiteral("pEdge")))
        b.FirstTip().uSoftEdge = s.value(p + QStringLiteral("pEdge")).toBool();
    if (CBrushInfo::KindUsesBitmapFile(b.kind) && s.contains(p + QStringLiteral("bitmapFile")))
        b.FirstTip().SetFile(s.value(p + QStringLiteral("bitmapFile")).toString());
    if (CBrushInfo::KindUsesTexture(b.kind) && s.contains(p + QStringLiteral("textureFile")))
        b.SetBlockTextureFile(0, s.value(p + QStringLiteral("textureFile")).toString());
    // Pressure presets: "iriNuki" for the kinds that had it, then "pp", which wins.
    static const int kIriNukiKinds[] = {0, 1, 2, 3, 5, 6, 11, 12, 19};
    if (s.contains(p + QStringLiteral("iriNuki")) &&
        std::find(std::begin(kIriNukiKinds), std::end(kIriNukiKinds), b.kind) != std::end(kIriNukiKinds)) {
        b.pressurePreset.Reset();
        b.pressurePreset.enabled = s.value(p + QStringLiteral("iriNuki")).toBool();
    }
    if (s.contains(p + QStringLiteral("pp")))
        b.pressurePreset.enabled = s.value(p + QStringLiteral("pp")).toBool();
    if (b.pressurePreset.enabled) {
        TPressurePreset& pp = b.pressurePreset;
        LegacyReadDouble(s, p + QStringLiteral("ppStylus"), pp.ppStylusMul);
        LegacyReadDouble(s, p + QStringLiteral("ppFinger"), pp.ppFingerMul);
        double in = pp.ppFadeInLen, out = pp.ppFadeOutLen;
        LegacyReadDouble(s, p + QStringLiteral("ppFadeInLen"), in);
        LegacyReadDouble(s, p + QStringLiteral("ppFadeOutLen"), out);
        int32_t fade = pp.ppFadeFunc;
        if (s.contains(p + QStringLiteral("ppFadeCurve")))
            fade = TPressurePreset::ParseFadeFunc(s.value(p + QStringLiteral("ppFadeCurve")).toString().toStdString());
        pp.SetFade(in, out, fade);
        LegacyReadDouble(s, p + QStringLiteral("ppPoolInLen"), pp.ppInkPoolInLen);
        LegacyReadDouble(s, p + QStringLiteral("ppPoolOutLen"), pp.ppInkPoolOutLen);
        LegacyReadDouble(s, p + QStringLiteral("ppPoolInAdd"), pp.ppInkPoolInAdd);
        LegacyReadDouble(s, p + QStringLiteral("ppPoolOutAdd"), pp.ppInkPoolOutAdd);
        if (s.contains(p + QStringLiteral("ppPoolCurve")))
            pp.ppInkFunc = TPressurePreset::ParseInkFunc(s.value(p + QStringLiteral("ppPoolCurve")).toString().toStdString());
    }
    if (!block.uTextureFile.isEmpty()) {
        int op = block.uTextureOp;
        if (LegacyReadInt(s, p + QStringLiteral("textureOp"), op))
            block.uTextureOp = op;
        double effect = block.uTextureEffect;
        if (LegacyReadDouble(s, p + QStringLiteral("textureEffect"), effect))
            block.uTextureEffect = std::clamp(effect, 0.0, 1.0);
    }
    if (b.kind == kBrushScript && s.contains(p + QStringLiteral("script")))
        b.options.scriptFile = s.value(p + QStringLiteral("script")).toString();

    const int count = b.kind == kBrushScript ? 10 : std::min<int>(b.options.count, TBrushOptions::kMaxOptions);
    int found = 0;
    int values[TBrushOptions::kMaxOptions] = {};
    bool present[TBrushOptions::kMaxOptions] = {};
    for (int i = 0; i < count && i < TBrushOptions::kMaxOptions; ++i) {
        const QString key = p + (i == 0 ? QStringLiteral("option") : QStringLiteral("option%1").arg(i + 1));
        present[i] = LegacyReadInt(s, key, values[i]);
        if (present[i])
            ++found;
    }
    // Version 0 kept fewer values for the tip kinds; they are spread into the current layout.
    if (version == 0) {
        std::vector<int> layout;
        const int* o = values;
        if (type == QLatin1String("bitmap"))
            layout = {o[0], o[1], 50, o[2] * 100, o[3], o[4], o[5]};
        else if (type == QLatin1String("bitmapWc"))
            layout = {o[0], o[1], 50, o[2] * 100, o[3], o[4]};
        else if (type == QLatin1String("scatter"))
            layout = {o[0], o[1], o[2], 0, 50, o[3] * 100, o[4], o[5], o[6]};
        else if (type == QLatin1String("scatterwc"))
            layout = {o[0], o[1], o[2], 0, 50, o[3] * 100, o[4], o[5]};
        if (!layout.empty()) {
            for (size_t i = 0; i < layout.size() && int(i) < TBrushOptions::kMaxOptions; ++i) {
                values[i] = layout[i];
                present[i] = true;
            }
        }
    }
    for (int i = 0; i < TBrushOptions::kMaxOptions; ++i)
        if (present[i] && (i < b.options.count || b.kind == kBrushScript))
            b.options.value[i] = values[i];
    if (b.kind == kBrushScript)
        b.options.count = found;
    else
        b.ClampOptions();
}

}  // namespace

bool loadBrushListIni(const QString& path, std::vector<CBrushInfo>& brushes, int& current)
{
    if (!QFileInfo(path).isFile())
        return false;
    std::unique_ptr<QSettings> s = OpenListFile(path);
    if (!s || s->status() != QSettings::NoError)
        return false;
    int version = 0;
    LegacyReadInt(*s, QStringLiteral("version"), version);
    int read = 0;
    for (int n = 0;; ++n) {
        const QString p = ListEntryPrefix(n);
        if (!s->contains(p + QStringLiteral("name")))
            break;
        CBrushInfo b;
        b.SetDefaults();
        ReadLegacyEntry(*s, p, version, b);
        brushes.push_back(std::move(b));
        ++read;
    }
    int active = 0;
    LegacyReadInt(*s, QStringLiteral("activeIndex"), active);
    if (read > 0)
        current = active;
    return read > 0;
}

void loadLegacyBrushGroups(const QString& path, std::vector<TBrushGroup>& groups)
{
    groups.clear();
    if (!QFileInfo(path).isFile())
        return;
    std::unique_ptr<QSettings> s = OpenListFile(path);
    if (!s)
        return;
    for (int n = 0;; ++n) {
        const QString p = ListEntryPrefix(n);
        if (!s->contains(p + QStringLiteral("name")))
            break;
        TBrushGroup group;
        group.name = s->value(p + QStringLiteral("name")).toString();
        group.expand = s->contains(p + QStringLiteral("expand")) ? s->value(p + QStringLiteral("expand")).toBool()
                                                                  : true;
        groups.push_back(group);
    }
}

// ---- The list ----

WidgetBrushList::WidgetBrushList(QWidget* parent) : QWidget(parent) {}

WidgetBrushList::~WidgetBrushList() { releaseApplied(); }

void WidgetBrushList::releaseApplied()
{
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    if (m_applied && &paint.CurrentBrush() == m_applied.get())
        paint.SetCurrentBrush(nullptr);
    m_applied.reset();
}

void WidgetBrushList::setListKind(int kind)
{
    m_listKind = kind == kEraserList ? kEraserList : kBrushList;
    updateLayout();
}

CBrushInfo* WidgetBrushList::currentEntry()
{
    TList& l = shownList();
    return l.current >= 0 && l.current < int(l.brushes.size()) ? &l.brushes[size_t(l.current)] : nullptr;
}

void WidgetBrushList::selectCurrent(int index)
{
    TList& l = shownList();
    const int n = int(l.brushes.size());
    l.current = n == 0 ? -1 : std::clamp(index, 0, n - 1);
    applyCurrentBrush();
    update();
}

void WidgetBrushList::applyCurrentBrush()
{
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    TList& l = shownList();
    if (l.brushes.empty() || l.current < 0 || l.current >= int(l.brushes.size())) {
        releaseApplied();
        return;
    }
    BeginWaitCursor();
    auto next = std::make_unique<CBrushInfo>(l.brushes[size_t(l.current)]);
    CBrushInfo* previous = m_applied ? m_applied.get() : nullptr;
    ApplyCurrentBrush(previous, *next,
                      [&paint](CBrushInfo& brush) { LoadBrushTextures(paint.brushImages, brush); });
    // The dot, liquify and pattern tools draw with their own brush slots.
    CAppCore::Get()->UseBrushForCurrentTool(next.get());
    m_applied = std::move(next);
    PanelManager& panels = PanelManager::instance();
    if (panels.brushControl)
        panels.brushControl->updateControl();
    if (panels.brushPreview) {
        panels.brushPreview->setBrush();
        panels.brushPreview->renderPreview();
    }
    if (panels.window) {
        if (WidgetCanvas* canvas = panels.window->currentCanvas())
            canvas->update();
        panels.window->refreshScriptEditor();
    }
    EndWaitCursor();
}

QString WidgetBrushList::presetFileName(int n)
{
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

namespace {

// The compiled-in file copied into the folder unless a file of that name is there already.
void InstallPresetResource(const QString& resource, const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QString target = folder + QFileInfo(resource).fileName();
    if (!QFile::exists(target))
        QFile::copy(resource, target);
}

}  // namespace

bool WidgetBrushList::applyBuiltinPreset(CBrushInfo& brush, int preset)
{
    brush.SetDefaults();
    if (preset >= 29 && preset <= 37) {
        // The script presets: the compiled-in script copied into the script folder and named by the brush
        // texts (33 is the second rotating symmetry).
        static const int kText[9] = {100, 101, 102, 103, 103, 104, 105, 106, 107};
        const int k = preset - 29;
        InitBrushScriptResources();
        const QString script = BuiltinScriptPath(k);
        InstallPresetResource(script, GetBrushScriptFolder());
        brush.MakeScript();
        brush.options.scriptFile = QFileInfo(script).fileName();
        brush.name = trBrushMessage(kText[k]) + (preset == 33 ? QStringLiteral(" 2") : QString());
        // The script runs once for its parameters.
        ReadScriptParams(brush, true, false);
        return true;
    }
    const int table = preset < 29 ? preset : preset >= 38 && preset <= 40 ? preset - 9 : -1;
    const TBuiltinPreset* p = BuiltinBrushPreset(table);
    if (!p)
        return false;
    if (p->tipPicture) {
        InitBrushTipResources();
        InstallPresetResource(QStringLiteral(":/images_brush/") + QLatin1String(p->tipPicture), GetBrushBitmapFolder());
    }
    return MakeBuiltinBrush(brush, table);
}

bool WidgetBrushList::applyDefaultEraser(CBrushInfo& brush, int n)
{
    if (n < 0 || n > 6)
        return false;
    brush.SetDefaults();
    if (n >= 5)
        return MakeBuiltinEraser(brush, n - 5);
    static const double kRadius[5] = {8.5, 30, 15, 50, 150};
    const bool soft = n >= 2;
    brush.SetKindEraser();
    brush.SetSimple(kRadius[n], true, soft, soft ? 0.6 : 0.0);
    brush.FirstTip().uSoftEdge = soft;
    brush.name = trBrushMessage(kBrushMsgEraser) + (soft ? trBrushMessage(kBrushMsgSoft) : QString());
    return true;
}

void WidgetBrushList::setDefaultBrushes()
{
    std::vector<CBrushInfo>& brushes = m_brushes.brushes;
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/brush_preset/");
    for (int n = 1; n <= kPresetFileCount; ++n) {
        const QString path = folder + presetFileName(n);
        if (!QFile::exists(path))
            continue;
        CBrushInfo brush;
        brush.SetDefaults();
        if (ReadBrushFile(path, brush, GetBrushBitmapFolder(), GetBrushTextureFolder()))
            brush.name = trBrushMessage(1000 + n);
        brushes.push_back(std::move(brush));
    }
    if (brushes.empty())
        for (int i = 0; i <= 40; ++i) {
            CBrushInfo brush;
            if (applyBuiltinPreset(brush, i))
                brushes.push_back(std::move(brush));
        }
    updateLayout();
}

void WidgetBrushList::setDefaultErasers()
{
    for (int n = 0; n < 7; ++n) {
        CBrushInfo brush;
        applyDefaultEraser(brush, n);
        m_erasers.brushes.push_back(std::move(brush));
    }
}

void WidgetBrushList::restorePresetBrushes()
{
    BeginWaitCursor();
    releaseApplied();
    m_brushes.brushes.clear();
    setDefaultBrushes();
    m_erasers.brushes.clear();
    setDefaultErasers();
    for (TList* l : {&m_brushes, &m_erasers})
        l->current = l->brushes.empty() ? -1 : 0;
    applyCurrentBrush();
    updateLayout();
    saveLists();
    EndWaitCursor();
}

CBrushInfo* WidgetBrushList::addBrushAfterCurrent(const CBrushInfo& brush)
{
    if (brush.kind == kBrushUnified)
        return nullptr;
    TList& l = shownList();
    const int n = int(l.brushes.size());
    const int at = l.current >= 0 && l.current < n ? l.current + 1 : n;
    CBrushInfo copy = brush;
    copy.group = at > 0 && at - 1 < n ? l.brushes[size_t(at - 1)].group : -1;
    l.brushes.insert(l.brushes.begin() + at, std::move(copy));
    l.current = at;
    saveLists();
    updateLayout();
    applyCurrentBrush();
    return &l.brushes[size_t(at)];
}

void WidgetBrushList::duplicateCurrent()
{
    TList& l = shownList();
    if (l.current < 0 || l.current >= int(l.brushes.size()))
        return;
    CBrushInfo copy = l.brushes[size_t(l.current)];
    l.brushes.insert(l.brushes.begin() + l.current, std::move(copy));
    updateLayout();
    applyCurrentBrush();
    saveLists();
}

void WidgetBrushList::removeBrush(int index)
{
    TList& l = shownList();
    if (index < 0 || index >= int(l.brushes.size()))
        return;
    const CBrushInfo& removed = l.brushes[size_t(index)];
    // A file only this entry uses goes with it.
    const auto users = [&l](auto same) { return std::count_if(l.brushes.begin(), l.brushes.end(), same); };
    if (removed.UsesBitmapFile() && !removed.FirstTip().uFile.isEmpty()) {
        const QString file = removed.FirstTip().uFile;
        if (users([&file](const CBrushInfo& b) { return b.UsesBitmapFile() && b.FirstTip().uFile == file; }) == 1)
            QFile::remove(GetBrushBitmapFolder() + file);
    }
    if (removed.kind == kBrushScript && !removed.options.scriptFile.isEmpty()) {
        const QString file = removed.options.scriptFile;
        if (users([&file](const CBrushInfo& b) { return b.kind == kBrushScript && b.options.scriptFile == file; }) == 1) {
            const QString path = GetBrushScriptFolder() + file;
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther | QFileDevice::WriteOther);
            QFile::remove(path);
        }
    }
    l.brushes.erase(l.brushes.begin() + index);
    const int n = int(l.brushes.size());
    l.current = n == 0 ? -1 : std::clamp(index, 0, n - 1);
    applyCurrentBrush();
    updateLayout();
    saveLists();
}
