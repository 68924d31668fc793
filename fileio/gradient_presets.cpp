/*
 * Builds the built-in gradients, some from stops in code and the others from embedded ".kvg"
 * resources. Three helpers hold the shapes shared by the ramps, poles and stripes, and the thin
 * MakePreset functions supply their numbers; the two spectra list their own colours. For the
 * resources, a table pairs resource names with translated display names, and each one is imported
 * through ImportGradient and then renamed. builtinGradients appends everything in a fixed order
 * without clearing the set, so a second call adds everything again.
 */
#include "fileio/gradient_presets.h"

#include "fileio/gradient_file.h"
#include "i18n/common_texts.h"

#include <QFile>

namespace {

constexpr uint32_t kPresetWhite = 0xFFFFFFFFu;
constexpr uint32_t kPresetPoleRed = 0xFFE00000u;
constexpr uint32_t kPresetPoleBlue = 0xFF0000E0u;

// The preset's name: its trCommon text and the suffix.
QString PresetName(int id, const char* suffix = "")
{
    // The suffix is appended untranslated and read as Latin-1, so it must stay within that
    // character set.
    return trCommon(id) + QString::fromLatin1(suffix);
}

// A two-stop ramp from the given kind to the opposite one; anything other than kStopFore counts as
// starting with the background. The curve goes on the first stop only, and the last stop is linear
// in both variants.
CGradient PresetRamp(int32_t first, int32_t curve, const char* suffix)
{
    CGradient g;
    const bool foreFirst = first == kStopFore;
    g.SetName(PresetName(foreFirst ? 3060 : 3061, suffix), kGradientLinear,
              kGradientPad);
    g.AddKindStop(first, 1.0, curve, 0.0);
    g.AddKindStop(foreFirst ? kStopBack : kStopFore, 1.0, kStopCurveLinear, 1.0);
    g.NormalizeStops(g.stops, true);
    return g;
}

// Flat stops at 0, 0.25, 0.5 and 0.75 make four equal bands: red, white, blue, white. The closing
// red stop at 1.0 matches the first, so the repeats join. With whiteOpacity 0.0 the white bands
// turn transparent and the red and blue ones stay.
CGradient PresetBarberPole(double whiteOpacity, const char* suffix)
{
    CGradient g;
    g.SetName(PresetName(3063, suffix), kGradientLinear, kGradientRepeat);
    g.AddColorStop(kPresetPoleRed, 1.0, kStopCurveFlat, 0.0);
    g.AddColorStop(kPresetWhite, whiteOpacity, kStopCurveFlat, 0.25);
    g.AddColorStop(kPresetPoleBlue, 1.0, kStopCurveFlat, 0.5);
    g.AddColorStop(kPresetWhite, whiteOpacity, kStopCurveFlat, 0.75);
    g.AddColorStop(kPresetPoleRed, 1.0, kStopCurveLinear, 1.0);
    g.NormalizeStops(g.stops, true);
    return g;
}

// Fore bands with bg bands (clear: with transparent fore bands) from middle on.
CGradient PresetStripe(double middle, bool clear, const char* suffix)
{
    CGradient g;
    g.SetName(PresetName(3064, suffix), kGradientLinear, kGradientRepeat);
    g.AddKindStop(kStopFore, 1.0, kStopCurveFlat, 0.0);
    // The second band starts at middle: 0.34 gives fore up to 0.34 and the other band over the
    // remaining 0.66, hence the suffix " (34:66)". The clear form keeps the fore kind and drops
    // the opacity to 0, so it does not use the background colour.
    g.AddKindStop(clear ? kStopFore : kStopBack, clear ? 0.0 : 1.0, kStopCurveFlat, middle);
    g.AddKindStop(kStopFore, 1.0, kStopCurveLinear, 1.0);
    g.NormalizeStops(g.stops, true);
    return g;
}

}  // namespace

// The first argument of a stripe preset and its suffix state the same ratio and must be changed
// together. A clear stripe and its opaque counterpart get identical names, since both use text
// 3064 and the same suffix, so a name does not identify a preset.
CGradient MakePresetForeToBack() { return PresetRamp(kStopFore, kStopCurveLinear, ""); }
CGradient MakePresetForeToBack2() { return PresetRamp(kStopFore, kStopCurveSmooth50, " 2"); }
CGradient MakePresetBackToFore() { return PresetRamp(kStopBack, kStopCurveLinear, ""); }
CGradient MakePresetBackToFore2() { return PresetRamp(kStopBack, kStopCurveSmooth50, " 2"); }
CGradient MakePresetBarberPole() { return PresetBarberPole(1.0, ""); }
CGradient MakePresetBarberPole2() { return PresetBarberPole(0.0, " 2"); }
CGradient MakePresetStripe50() { return PresetStripe(0.5, false, " (50:50)"); }
CGradient MakePresetStripe34() { return PresetStripe(0.34, false, " (34:66)"); }
CGradient MakePresetStripe25() { return PresetStripe(0.25, false, " (25:75)"); }
CGradient MakePresetStripe10() { return PresetStripe(0.1, false, " (10:90)"); }
CGradient MakePresetStripeClear50() { return PresetStripe(0.5, true, " (50:50)"); }
CGradient MakePresetStripeClear34() { return PresetStripe(0.34, true, " (34:66)"); }
CGradient MakePresetStripeClear25() { return PresetStripe(0.25, true, " (25:75)"); }
CGradient MakePresetStripeClear10() { return PresetStripe(0.1, true, " (10:90)"); }

CGradient MakePresetSpectrum()
{
    CGradient g;
    g.SetName(PresetName(3065), kGradientLinear, kGradientPad);
    // Six colours need five steps of 0.2 to run from 0 to 1: magenta, blue, cyan, green, yellow,
    // red.
    const uint32_t colours[6] = {0xFFFF00FFu, 0xFF0000FFu, 0xFF00FFFFu, 0xFF00FF00u, 0xFFFFFF00u, 0xFFFF0000u};
    for (int i = 0; i < 6; ++i)
        g.AddColorStop(colours[i], 1.0, kStopCurveSmooth, i * 0.2);  // 3 x 0.2 is 0.6000000000000001
    g.NormalizeStops(g.stops, true);
    return g;
}

CGradient MakePresetSpectrum2()
{
    CGradient g;
    g.SetName(PresetName(3065, " 2"), kGradientLinear, kGradientRepeat);
    // The first colour is repeated as the seventh, at 6 / 6.0 = 1.0. It closes the cycle for the
    // repeating spread, leaving six flat bands, each a sixth wide.
    const uint32_t colours[7] = {0xFFFF00FFu, 0xFF0000FFu, 0xFF00FFFFu, 0xFF00FF00u,
                                 0xFFFFFF00u, 0xFFFF0000u, 0xFFFF00FFu};
    for (int i = 0; i < 7; ++i)
        g.AddColorStop(colours[i], 1.0, kStopCurveFlat, i / 6.0);
    g.NormalizeStops(g.stops, true);
    return g;
}

std::vector<TBuiltinGradientResource> BuiltinGradientResources()
{
    // The twelve "Z0_" presets take their family text alone (trCommon 3140..3151).
    static const char* const kNamed[] = {"Z0_BlueNeon", "Z0_Chamomile", "Z0_Citron",  "Z0_Fireplace",
                                         "Z0_Hibiscus", "Z0_Lollipop",  "Z0_RedHot",  "Z0_Relax",
                                         "Z0_Retro",    "Z0_Twilight",  "Z0_Vivid",   "Z0_Warm"};
    // Resource base names with their family text's id and the number of members (0: one preset without a
    // number).
    struct TNumbered {
        const char* base;
        int id;
        int count;
    };
    // The base texts are parts of resource names and not display texts, so their spelling has to
    // match the ":/grads/" files exactly. A changed letter makes that preset fail to load.
    static const TNumbered kNumbered[] = {
        {"Hydrangea", 3100, 0},
        {"Antique", 3101, 0},
        {"Aurora", 3102, 3},
        {"Cassis", 3103, 0},
        {"Colorful", 3104, 0},
        {"Chic", 3105, 2},
        {"Sepia", 3106, 5},
        {"Denim", 3107, 0},
        {"Noir", 3108, 0},
        {"Pastel", 3109, 2},
        {"Peach", 3110, 0},
        {"Macaroon", 3111, 0},
        {"Agate", 3112, 0},
        {"Rose", 3113, 0},
        {"Dark Forest", 3114, 0},
        {"Summer", 3115, 3},
        {"Summer Forest", 3116, 0},
        {"Dawn", 3117, 0},
        {"Gold - Gloss", 3118, 3},
        {"Gold", 3119, 5},
        {"Silver - Gloss", 3120, 2},
        {"Silver", 3121, 4},
        {"Autumn Foliage", 3122, 0},
        {"Autumn", 3123, 3},
        {"Spring", 3124, 3},
        {"Blue Sky", 3125, 2},
        {"Light Color Gradient", 3126, 6},
        {"Morning Glow", 3127, 2},
        {"Winter", 3128, 3},
        {"Copper - Gloss", 3129, 4},
        {"Copper", 3130, 4},
        {"Dark Color Gradient", 3131, 2},
        {"Gemstone - Amethyst", 3132, 0},
        {"Gemstone - Fluorite", 3133, 0},
        {"Gemstone - Malachite", 3134, 0},
        {"Night Sky", 3135, 0},
        {"Cherry Blossoms at Night", 3136, 0},
        {"Dawing Sky", 3137, 0},
        {"Dusk", 3138, 3},
    };
    std::vector<TBuiltinGradientResource> list;
    // The text id follows from the position: "Z0_Citron" at index 2 takes 3142. Reordering kNamed
    // without the texts would mix up the names, and the bound 12 has to follow the table's length.
    for (int i = 0; i < 12; ++i)
        list.push_back({QString::fromLatin1(kNamed[i]), trCommon(3140 + i)});
    for (const TNumbered& n : kNumbered) {
        const QString base = QString::fromLatin1(n.base);
        if (n.count == 0)
            list.push_back({base, trCommon(n.id)});
        // Does not run for a count of 0, which was handled just above. The number is joined
        // directly in the resource name but after a space in the display name: "Aurora2" is shown
        // as the text of 3102 followed by " 2".
        for (int i = 1; i <= n.count; ++i)
            list.push_back({base + QString::number(i), trCommon(n.id) + QLatin1Char(' ') + QString::number(i)});
    }
    return list;
}

// Outside any namespace, as the resource initialiser must be.
static void InitGradientResource() { Q_INIT_RESOURCE(gradients); }

bool LoadBuiltinGradientResource(const QString& resource, const QString& displayName, std::vector<CGradient>& set)
{
    // The static's initializer runs the registration once, on the first call and before any
    // ":/grads/" path is opened. Qt needs this explicit step when resources are linked in from a
    // static library.
    static const bool once = (InitGradientResource(), true);
    (void)once;
    QFile file(QStringLiteral(":/grads/") + resource + QStringLiteral(".kvg"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Passing the current size as the index makes the import append, which is why set.back() below
    // is the new gradient.
    if (!ImportGradient(bytes, resource + QStringLiteral(".kvg"), set, int(set.size())))
        return false;
    CGradient& g = set.back();
    // Both names are replaced, as the import left the file's own name in the current and the saved
    // state.
    g.name = displayName;
    g.sourceName = displayName;
    return true;
}

void builtinGradients(std::vector<CGradient>& set)
{
    set.push_back(MakePresetForeToBack());
    set.push_back(MakePresetForeToBack2());
    set.push_back(MakePresetBackToFore());
    set.push_back(MakePresetBackToFore2());
    // The result is ignored on purpose of order alone: a resource that fails to load adds nothing,
    // and the following presets move up.
    for (const TBuiltinGradientResource& r : BuiltinGradientResources())
        LoadBuiltinGradientResource(r.resource, r.displayName, set);
    // The list holds function pointers, so the order written here is the order in the set.
    for (CGradient (*make)() :
         {MakePresetBarberPole, MakePresetBarberPole2, MakePresetStripe50, MakePresetStripe34, MakePresetStripe25,
          MakePresetStripe10, MakePresetStripeClear50, MakePresetStripeClear34, MakePresetStripeClear25,
          MakePresetStripeClear10, MakePresetSpectrum, MakePresetSpectrum2})
        set.push_back(make());
}
