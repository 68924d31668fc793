// The legacy brush lists ("Brush.ini", "Eraser.ini") and group files, read only.

#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>

#include "core/blend/blend_mode.h"
#include "ui/settings_lists.h"
#include "ui/brush/widget_brush_list.h"

namespace {

// The match is exact and case-sensitive: "edge2" gives 6, while an unknown or empty name falls
// through to kBrushPen. The table has no entry for 4 or 16.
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

// Writes out only when the key exists and holds a finite number. Callers preload out with the
// current value, so a missing key, unreadable text, an infinity or a NaN leaves that value
// standing.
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

// The integer counterpart of LegacyReadDouble, with the same contract: out stays as it was when
// the key is missing or does not convert.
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

// Overlays one entry on b, which must already hold its defaults, because a key that is absent
// leaves its field alone. The kind has to be settled first: the soft edge, file, preset, script
// and option steps below all test b.kind or use the option count.
void ReadLegacyEntry(const QSettings& s, const QString& p, int version, CBrushInfo& b)
{
    b.name = s.value(p + QStringLiteral("name")).toString();
    const QString type = s.value(p + QStringLiteral("type")).toString();
    // Without a type key the kind stays as the defaults set it; a key with an unknown name makes
    // the brush a pen.
    if (s.contains(p + QStringLiteral("type")))
        b.SetKind(LegacyBrushKind(type));
    if (s.contains(p + QStringLiteral("blend")))
        b.blend = int(BlendModeFromName(s.value(p + QStringLiteral("blend")).toString().toStdString()));
    int group = b.group;
    if (LegacyReadInt(s, p + QStringLiteral("group"), group))
        b.group = group;
    double width = b.R;
    const bool hasWidth = LegacyReadDouble(s, p + QStringLiteral("width"), width);
    // Runs even when the width is missing, then with the radius b already has. The minimum radius
    // is applied after it.
    b.SetRadius(hasWidth ? width : b.R, true);
    double minR = b.minR;
    if (LegacyReadDouble(s, p + QStringLiteral("min"), minR))
        b.SetMinRadius(minR);
    double alpha = b.alpha;
    // Out-of-range opacities are pulled in, not rejected: 1.7 becomes 1.0.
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
    // Watercolour starts with a soft edge, and this must come before the "pEdge" test so that the
    // key can still switch it off. Eraser and pattern have no such default here and change only
    // when the key is present.
    if (b.kind == kBrushWatercolour)
        b.FirstTip().uSoftEdge = true;
    if ((b.kind == kBrushWatercolour || b.kind == kBrushEraser || b.kind == kBrushPattern) &&
        s.contains(p + QStringLiteral("pEdge")))
        b.FirstTip().uSoftEdge = s.value(p + QStringLiteral("pEdge")).toBool();
    // The bitmap and texture names are taken only for kinds that use them, so a stray key on
    // another kind has no effect.
    if (CBrushInfo::KindUsesBitmapFile(b.kind) && s.contains(p + QStringLiteral("bitmapFile")))
        b.FirstTip().SetFile(s.value(p + QStringLiteral("bitmapFile")).toString());
    if (CBrushInfo::KindUsesTexture(b.kind) && s.contains(p + QStringLiteral("textureFile")))
        b.SetBlockTextureFile(0, s.value(p + QStringLiteral("textureFile")).toString());
    // Pressure presets: "iriNuki" for the kinds that had it, then "pp", which wins.
    static const int kIriNukiKinds[] = {0, 1, 2, 3, 5, 6, 11, 12, 19};
    if (s.contains(p + QStringLiteral("iriNuki")) &&
        std::find(std::begin(kIriNukiKinds), std::end(kIriNukiKinds), b.kind) != std::end(kIriNukiKinds)) {
        // The reset comes before the flag, as it would otherwise undo it. "pp" below changes the
        // flag alone, without a reset.
        b.pressurePreset.Reset();
        b.pressurePreset.enabled = s.value(p + QStringLiteral("iriNuki")).toBool();
    }
    if (s.contains(p + QStringLiteral("pp")))
        b.pressurePreset.enabled = s.value(p + QStringLiteral("pp")).toBool();
    // The detailed values are read only for an enabled preset; a disabled one keeps the values it
    // had.
    if (b.pressurePreset.enabled) {
        TPressurePreset& pp = b.pressurePreset;
        LegacyReadDouble(s, p + QStringLiteral("ppStylus"), pp.ppStylusMul);
        LegacyReadDouble(s, p + QStringLiteral("ppFinger"), pp.ppFingerMul);
        // SetFade takes both lengths and the curve together, so they are gathered in locals that
        // start from the current values. A missing key then passes the old value back in.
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
    // The operation and strength matter only when block 0 ended up with a texture file, so this
    // has to follow the texture step above.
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

    // Script brushes probe ten keys because their count is derived from the file afterwards; other
    // kinds probe as many as the kind has options.
    const int count = b.kind == kBrushScript ? 10 : std::min<int>(b.options.count, TBrushOptions::kMaxOptions);
    int found = 0;
    int values[TBrushOptions::kMaxOptions] = {};
    bool present[TBrushOptions::kMaxOptions] = {};
    for (int i = 0; i < count && i < TBrushOptions::kMaxOptions; ++i) {
        // The first key has no number and the second is "option2", so index 4 reads "option5".
        const QString key = p + (i == 0 ? QStringLiteral("option") : QStringLiteral("option%1").arg(i + 1));
        present[i] = LegacyReadInt(s, key, values[i]);
        if (present[i])
            ++found;
    }
    // Version 0 kept fewer values for the tip kinds; they are spread into the current layout.
    if (version == 0) {
        // The layout is a separate copy, so writing it back cannot disturb the values it was built
        // from. For "bitmap", stored values 10, 20, 1 become 10, 20, 50, 100: a 50 is inserted and
        // the third value is multiplied by 100. Every slot of the layout then counts as present.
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
    // Values past the kind's option count are dropped, except for script brushes, whose count is
    // not known until the next step.
    for (int i = 0; i < TBrushOptions::kMaxOptions; ++i)
        if (present[i] && (i < b.options.count || b.kind == kBrushScript))
            b.options.value[i] = values[i];
    if (b.kind == kBrushScript)
        b.options.count = found;
    else
        b.ClampOptions();
}

}  // namespace

// Appends the file's brushes to the list and returns how many were added. When the file is missing
// or cannot be opened, it returns 0 and leaves both brushes and active untouched.
int readLegacyBrushList(const QString& path, BrushListEntries& brushes, int& active)
{
    if (!QFileInfo(path).isFile())
        return 0;
    std::unique_ptr<QSettings> s = OpenListFile(path);
    if (!s || s->status() != QSettings::NoError)
        return 0;
    // A file without a version key counts as version 0, which switches on the option spreading in
    // ReadLegacyEntry.
    int version = 0;
    LegacyReadInt(*s, QStringLiteral("version"), version);
    int read = 0;
    for (int n = 0;; ++n) {
        const QString p = ListEntryPrefix(n);
        // The name key marks an entry's existence, even with an empty value. Reading stops at the
        // first number without one, so entries after a gap are not reached.
        if (!s->contains(p + QStringLiteral("name")))
            break;
        auto b = std::make_unique<CBrushInfo>();
        // The defaults must be in place first, since ReadLegacyEntry keeps whatever the file does
        // not mention.
        b->SetDefaults();
        ReadLegacyEntry(*s, p, version, *b);
        brushes.push_back(std::move(b));
        ++read;
    }
    active = 0;
    LegacyReadInt(*s, QStringLiteral("activeIndex"), active);
    return read;
}

// The groups are cleared before the file is checked, so a missing file gives an empty list, not
// the previous one. As with the brushes, the first entry without a name ends the reading.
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
        // A group without an "expand" key starts open.
        group.expanded = s->contains(p + QStringLiteral("expand")) ? s->value(p + QStringLiteral("expand")).toBool()
                                                                  : true;
        groups.push_back(group);
    }
}

