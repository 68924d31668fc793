#include "fileio/gradient_presets.h"

#include "fileio/gradient_file.h"
#include "i18n/gradient_texts.h"

#include <QFile>

namespace {

constexpr uint32_t kPresetWhite = 0xFFFFFFFFu;
constexpr uint32_t kPresetPoleRed = 0xFFE00000u;
constexpr uint32_t kPresetPoleBlue = 0xFF0000E0u;

QString PresetName(const char* english, const char* suffix = "")
{
    return trGradientName(english) + QString::fromLatin1(suffix);
}

CGradient PresetRamp(int32_t first, int32_t curve, const char* suffix)
{
    CGradient g;
    const bool foreFirst = first == kStopFore;
    g.SetName(PresetName(foreFirst ? "Fore Color -> BG Color" : "BG Color -> Fore Color", suffix), kGradientLinear,
              kGradientPad);
    g.AddKindStop(first, 1.0, curve, 0.0);
    g.AddKindStop(foreFirst ? kStopBack : kStopFore, 1.0, kStopCurveLinear, 1.0);
    g.NormalizeStops(g.stops, true);
    return g;
}

CGradient PresetBarberPole(double whiteOpacity, const char* suffix)
{
    CGradient g;
    g.SetName(PresetName("Barber Pole", suffix), kGradientLinear, kGradientRepeat);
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
    g.SetName(PresetName("Stripe", suffix), kGradientLinear, kGradientRepeat);
    g.AddKindStop(kStopFore, 1.0, kStopCurveFlat, 0.0);
    g.AddKindStop(clear ? kStopFore : kStopBack, clear ? 0.0 : 1.0, kStopCurveFlat, middle);
    g.AddKindStop(kStopFore, 1.0, kStopCurveLinear, 1.0);
    g.NormalizeStops(g.stops, true);
    return g;
}

}  // namespace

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
    g.SetName(PresetName("Spectrum"), kGradientLinear, kGradientPad);
    const uint32_t colours[6] = {0xFFFF00FFu, 0xFF0000FFu, 0xFF00FFFFu, 0xFF00FF00u, 0xFFFFFF00u, 0xFFFF0000u};
    for (int i = 0; i < 6; ++i)
        g.AddColorStop(colours[i], 1.0, kStopCurveSmooth, i / 5.0);
    g.NormalizeStops(g.stops, true);
    return g;
}

CGradient MakePresetSpectrum2()
{
    CGradient g;
    g.SetName(PresetName("Spectrum", " 2"), kGradientLinear, kGradientRepeat);
    const uint32_t colours[7] = {0xFFFF00FFu, 0xFF0000FFu, 0xFF00FFFFu, 0xFF00FF00u,
                                 0xFFFFFF00u, 0xFFFF0000u, 0xFFFF00FFu};
    for (int i = 0; i < 7; ++i)
        g.AddColorStop(colours[i], 1.0, kStopCurveFlat, i / 6.0);
    g.NormalizeStops(g.stops, true);
    return g;
}

std::vector<TBuiltinGradientResource> BuiltinGradientResources()
{
    static const char* const kNamed[][2] = {
        {"Z0_BlueNeon", "Blue Neon"}, {"Z0_Chamomile", "Chamomile"}, {"Z0_Citron", "Citron"},
        {"Z0_Fireplace", "Fireplace"}, {"Z0_Hibiscus", "Hibiscus"},   {"Z0_Lollipop", "Lollipop"},
        {"Z0_RedHot", "Red Hot"},     {"Z0_Relax", "Relax"},         {"Z0_Retro", "Retro"},
        {"Z0_Twilight", "Twilight"},  {"Z0_Vivid", "Vivid"},         {"Z0_Warm", "Warm"},
    };
    // Base names with the numbers of their variants (0: a single preset without a number).
    struct TNumbered {
        const char* base;
        int count;
    };
    static const TNumbered kNumbered[] = {
        {"Hydrangea", 0},
        {"Antique", 0},
        {"Aurora", 3},
        {"Cassis", 0},
        {"Colorful", 0},
        {"Chic", 2},
        {"Sepia", 5},
        {"Denim", 0},
        {"Noir", 0},
        {"Pastel", 2},
        {"Peach", 0},
        {"Macaroon", 0},
        {"Agate", 0},
        {"Rose", 0},
        {"Dark Forest", 0},
        {"Summer", 3},
        {"Summer Forest", 0},
        {"Dawn", 0},
        {"Gold - Gloss", 3},
        {"Gold", 5},
        {"Silver - Gloss", 2},
        {"Silver", 4},
        {"Autumn Foliage", 0},
        {"Autumn", 3},
        {"Spring", 3},
        {"Blue Sky", 2},
        {"Light Color Gradient", 6},
        {"Morning Glow", 2},
        {"Winter", 3},
        {"Copper - Gloss", 4},
        {"Copper", 4},
        {"Dark Color Gradient", 2},
        {"Gemstone - Amethyst", 0},
        {"Gemstone - Fluorite", 0},
        {"Gemstone - Malachite", 0},
        {"Night Sky", 0},
        {"Cherry Blossoms at Night", 0},
        {"Dawing Sky", 0},
        {"Dusk", 3},
    };
    std::vector<TBuiltinGradientResource> list;
    for (const auto& named : kNamed)
        list.push_back({QString::fromLatin1(named[0]), trGradientName(named[1])});
    for (const TNumbered& n : kNumbered) {
        const QString base = QString::fromLatin1(n.base);
        if (n.count == 0)
            list.push_back({base, trGradientName(n.base)});
        for (int i = 1; i <= n.count; ++i)
            list.push_back({base + QString::number(i), trGradientName(n.base) + QLatin1Char(' ') + QString::number(i)});
    }
    return list;
}

// Outside any namespace, as the resource initialiser must be.
static void InitGradientResource() { Q_INIT_RESOURCE(gradients); }

bool LoadBuiltinGradientResource(const QString& resource, const QString& displayName, std::vector<CGradient>& set)
{
    static const bool once = (InitGradientResource(), true);
    (void)once;
    QFile file(QStringLiteral(":/grads/") + resource + QStringLiteral(".kvg"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (!ImportGradient(bytes, resource + QStringLiteral(".kvg"), set, int(set.size())))
        return false;
    CGradient& g = set.back();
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
    for (const TBuiltinGradientResource& r : BuiltinGradientResources())
        LoadBuiltinGradientResource(r.resource, r.displayName, set);
    for (CGradient (*make)() :
         {MakePresetBarberPole, MakePresetBarberPole2, MakePresetStripe50, MakePresetStripe34, MakePresetStripe25,
          MakePresetStripe10, MakePresetStripeClear50, MakePresetStripeClear34, MakePresetStripeClear25,
          MakePresetStripeClear10, MakePresetSpectrum, MakePresetSpectrum2})
        set.push_back(make());
}
