// Writes gradient files with our own writer:
//   gradient_seeds <corpus folder> [<resource folder>]
// fills <corpus folder>/gradient_file with ".kvg" files and gradient sets, and, given a resource folder
// (resources/grads), writes the resource presets there, one ".kvg" each (spaces in a name become '_' on
// disk; resources/gradients.qrc gives each file its resource name).
// fuzz-link: fileio

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "core/util/text_helpers.h"
#include "fileio/gradient_file.h"
#include "fileio/gradient_presets.h"
#include "tests/fuzz/seed_files.h"

namespace {

// The stops of a resource preset: "position:RRGGBB:curve ..." with curves f flat, l linear, h smooth step
// 50 %, s smooth step; the last stop's curve may be left out. Spread pad, hue 0 unless given.
struct TPresetStops {
    // Key that WriteResources matches against BuiltinGradientResources(). The match is exact,
    // spaces and case included, and a row that matches no resource is simply not used.
    const char* resource;
    const char* stops;
    // Members are initialised in order, so a row that sets a hue has to spell out the spread too,
    // as Autumn Foliage does with kGradientPad, 70.
    int32_t spread = kGradientPad;
    int32_t hue = 0;
};

// Rows are found by name, so their order is free, but a repeated name would let the later row win.
// A row ending in a flat band repeats that band's colour at 1, as Retro does with 0.75:3C5868:f
// 1:3C5868, so the band runs to the end. The kGradientRepeat rows start and end on the same
// colour, so that one period meets the next without a jump. Each row needs 2 to 15 stops, or
// SeedStops rejects it.
const TPresetStops kPresetStops[] = {
    {"Z0_BlueNeon", "0:02061F:s 0.45:1838C8:s 0.8:38E0FF:l 1:E8FFFF"},
    {"Z0_Chamomile", "0:F6F0C8:h 0.55:F8D848:s 1:B87A10"},
    {"Z0_Citron", "0:FFF9B0:l 0.5:E2E234:s 1:6FA01E"},
    {"Z0_Fireplace", "0:2A0800:s 0.35:9A1E04:s 0.7:F07A10:l 1:FFE27A"},
    {"Z0_Hibiscus", "0:FFE0EC:h 0.4:F04C8C:s 1:8C0C3C"},
    {"Z0_Lollipop", "0:FF5A9C:l 0.33:FFC83C:l 0.66:58D8C8:l 1:8A5CF0"},
    {"Z0_RedHot", "0:300000:s 0.5:E01010:s 0.85:FF9A30:l 1:FFF2C0"},
    {"Z0_Relax", "0:CFE8E0:h 0.5:8CC4C8:h 1:5A7CA8"},
    {"Z0_Retro", "0:E8C090:f 0.25:D87848:f 0.5:7C9C84:f 0.75:3C5868:f 1:3C5868"},
    {"Z0_Twilight", "0:10183C:s 0.4:4C3C8C:s 0.75:C06C8C:l 1:F8C08C"},
    {"Z0_Vivid", "0:FF0054:l 0.25:FF9900:l 0.5:F5E600:l 0.75:00C878:l 1:0078FF"},
    {"Z0_Warm", "0:FFF0D8:h 0.5:FFB878:s 1:E0603C"},
    {"Hydrangea", "0:E8E8FF:s 0.35:A8B0F0:s 0.7:8C78D8:l 1:5C4CA8"},
    {"Antique", "0:3C2C1C:h 0.5:8C6C44:h 1:D8C49C"},
    {"Aurora1", "0:041028:s 0.4:0C6C5C:s 0.7:38E09C:l 1:C0FFD8"},
    {"Aurora2", "0:081030:s 0.3:2C3C9C:s 0.65:28B8A0:s 1:E0FFC0"},
    {"Aurora3", "0:100828:s 0.35:6C2C8C:s 0.7:24C0A0:l 1:D8F8FF"},
    {"Cassis", "0:2C0420:s 0.5:8C1C5C:s 1:E07CA8"},
    {"Colorful", "0:FF3C3C:l 0.2:FFB43C:l 0.4:E8F03C:l 0.6:3CD878:l 0.8:3C8CF0:l 1:B45CF0"},
    {"Chic1", "0:2C2C30:h 0.5:8C8078:h 1:D8CCC0"},
    {"Chic2", "0:3C1C24:h 0.6:9C6C6C:h 1:E8D4CC"},
    {"Sepia1", "0:755325:h 1:E6D0B1"},
    {"Sepia2", "0:3C2814:h 0.5:9C7448:h 1:F0E0C4"},
    {"Sepia3", "0:241408:s 0.5:7C5430:s 1:E0C8A0"},
    {"Sepia4", "0:5C4028:l 1:F8ECD8"},
    {"Sepia5", "0:1C1008:h 0.3:5C3C1C:h 0.7:B08C5C:l 1:FFF4E0"},
    {"Denim", "0:0C1C3C:s 0.5:2C4C7C:s 1:8CA8C8"},
    {"Noir", "0:000000:s 0.7:3C3C3C:s 1:C8C8C8"},
    {"Pastel1", "0:FFD8E4:l 0.33:FFF4C8:l 0.66:D0F4E0:l 1:D4E0FF"},
    {"Pastel2", "0:E0D4FF:h 0.5:FFD8F0:h 1:FFF0D4"},
    {"Peach", "0:FFF0E0:h 0.5:FFC0A0:s 1:F08C78"},
    {"Macaroon", "0:F8C8D8:f 0.2:F8ECC0:f 0.4:C8ECD0:f 0.6:D0D8F8:f 0.8:E8D0F0:f 1:E8D0F0"},
    {"Agate", "0:3C1808:s 0.2:A0502C:s 0.4:F0D8B8:s 0.6:B86C3C:s 0.8:E8C8A0:s 1:5C2C14"},
    {"Rose", "0:5C0C1C:s 0.45:C83C5C:s 0.8:F8A0B0:l 1:FFE8EC"},
    {"Dark Forest", "0:040C08:s 0.5:143C24:s 1:4C7C48"},
    {"Summer1", "0:00A0E0:l 0.5:60E0F0:l 1:FFFFE0"},
    {"Summer2", "0:FFE040:h 0.5:FF8C3C:h 1:E83C5C"},
    {"Summer3", "0:1C8CD8:s 0.6:70D8C8:s 0.85:F8F0B0:l 1:FFFFFF"},
    {"Summer Forest", "0:0C3C14:s 0.4:2C8C2C:s 0.75:8CD048:l 1:E8F8A0"},
    {"Dawn", "0:1C2448:s 0.4:6C5C8C:s 0.75:E89C8C:l 1:FFE8C8"},
    {"Gold - Gloss1", "0:5C3C08:s 0.3:C89C2C:s 0.5:FFF4B8:s 0.7:C89C2C:s 1:5C3C08"},
    {"Gold - Gloss2", "0:7C5410:s 0.25:E8C050:s 0.45:FFFCE0:s 0.6:D8A838:s 0.85:8C6414:l 1:C8A040"},
    {"Gold - Gloss3", "0:4C3004:s 0.4:B08420:s 0.55:FFF8D0:s 0.7:B08420:s 1:4C3004"},
    {"Gold1", "0:8C6418:s 0.5:F0D070:s 1:8C6418", kGradientRepeat},
    {"Gold2", "0:6C4810:s 0.3:D8B048:s 0.5:FFF0B0:s 0.7:D8B048:s 1:6C4810", kGradientRepeat},
    {"Gold3", "0:A07C28:h 0.5:FFE898:h 1:A07C28", kGradientRepeat},
    {"Gold4", "0:5C3C0C:s 0.25:C89C38:s 0.5:F8E090:s 0.75:C89C38:s 1:5C3C0C", kGradientRepeat},
    {"Gold5", "0:B08C38:l 1:FFF0B8"},
    {"Silver - Gloss1", "0:484C54:s 0.3:A8ACB4:s 0.5:FFFFFF:s 0.7:A8ACB4:s 1:484C54"},
    {"Silver - Gloss2", "0:5C6068:s 0.35:C8CCD4:s 0.5:FCFCFF:s 0.65:9CA0A8:s 1:3C4048"},
    {"Silver1", "0:70747C:s 0.5:E8ECF0:s 1:70747C", kGradientRepeat},
    {"Silver2", "0:484C54:s 0.3:B8BCC4:s 0.5:FFFFFF:s 0.7:B8BCC4:s 1:484C54", kGradientRepeat},
    {"Silver3", "0:8C9098:l 1:F4F6FA"},
    {"Silver4", "0:5C6068:h 0.5:DCE0E8:h 1:5C6068", kGradientRepeat},
    {"Autumn Foliage", "0:3C1404:s 0.35:A0340C:s 0.7:E8901C:l 1:F8D868", kGradientPad, 70},
    {"Autumn1", "0:5C1C08:s 0.5:C8501C:s 1:F8B848"},
    {"Autumn2", "0:7C2C0C:h 0.4:D07820:h 0.8:E8C050:l 1:8C9C3C"},
    {"Autumn3", "0:3C2410:s 0.5:A05C28:s 1:E8B078"},
    {"Spring1", "0:FFE8F0:h 0.5:F8B8D0:h 1:C8E8A0"},
    {"Spring2", "0:F0FFD0:l 0.5:B0E890:l 1:58B85C"},
    {"Spring3", "0:FFF8D0:s 0.4:FFD0E0:s 0.8:D0E8FF:l 1:E8FFF0"},
    {"Blue Sky1", "0:2C78D8:s 0.7:8CC8F8:s 1:E8F8FF"},
    {"Blue Sky2", "0:0C4CA8:s 0.5:4CA0E8:s 0.85:C8E8FF:l 1:FFFFFF"},
    {"Light Color Gradient1", "0:FFE4E4:l 1:E4F0FF"},
    {"Light Color Gradient2", "0:FFF8DC:l 1:DCFFE8"},
    {"Light Color Gradient3", "0:E8E0FF:l 1:FFE0F4"},
    {"Light Color Gradient4", "0:E0FFFC:l 1:FFF4E0"},
    {"Light Color Gradient5", "0:F4FFE0:l 0.5:FFF0F0:l 1:E0ECFF"},
    {"Light Color Gradient6", "0:FFECD8:h 1:E8E0FF"},
    {"Morning Glow1", "0:2C3C7C:s 0.45:D8708C:s 0.8:FFC08C:l 1:FFF0C8"},
    {"Morning Glow2", "0:4C5CA0:s 0.5:F0A0A8:s 1:FFE8B8"},
    {"Winter1", "0:1C2C48:s 0.5:7C9CC0:s 1:F0F8FF"},
    {"Winter2", "0:C8D8E8:h 0.5:E8F0F8:h 1:FFFFFF"},
    {"Winter3", "0:38445C:s 0.6:A8B8CC:s 0.9:E8EEF4:l 1:FFFFFF"},
    {"Copper - Gloss1", "0:4C1C08:s 0.3:B8602C:s 0.5:FFD0A8:s 0.7:B8602C:s 1:4C1C08"},
    {"Copper - Gloss2", "0:5C240C:s 0.35:C87038:s 0.5:FFE0C0:s 0.65:A8542C:s 1:3C1404"},
    {"Copper - Gloss3", "0:6C2C10:s 0.25:D8804C:s 0.45:FFE8D0:s 0.6:C06C38:s 0.85:5C2008:l 1:A05028"},
    {"Copper - Gloss4", "0:3C1404:s 0.4:A04C20:s 0.55:F8C098:s 0.7:A04C20:s 1:3C1404"},
    {"Copper1", "0:7C3414:s 0.5:D88C58:s 1:7C3414"},
    {"Copper2", "0:5C2410:h 0.5:C87848:h 1:F0C0A0"},
    {"Copper3", "0:8C4420:l 1:F8D0B0"},
    {"Copper4", "0:4C1C08:s 0.3:B0602C:s 0.5:F0B088:s 0.7:B0602C:s 1:4C1C08"},
    {"Dark Color Gradient1", "0:0C0C1C:s 0.5:2C1C3C:s 1:4C2C3C"},
    {"Dark Color Gradient2", "0:040C10:s 0.5:0C2C2C:s 1:2C3C1C"},
    {"Gemstone - Amethyst", "0:1C0830:s 0.3:5C2C8C:s 0.55:B08CE0:s 0.7:6C3CA0:s 1:2C1048"},
    {"Gemstone - Fluorite", "0:0C3C48:s 0.3:38A0A8:s 0.5:C0F0E8:s 0.7:7C5CB8:s 1:2C1C5C"},
    {"Gemstone - Malachite", "0:04281C:f 0.15:0C6C4C:f 0.3:1C9C6C:f 0.45:0C5C3C:f 0.6:38B884:f 0.75:0C6C4C:f 0.9:04382C:f "
                             "1:04382C"},
    {"Night Sky", "0:000008:s 0.5:0C1438:s 0.85:28386C:l 1:4C5C8C"},
    {"Cherry Blossoms at Night", "0:0C0C24:s 0.45:3C2C5C:s 0.75:C87CA0:s 1:FFE0EC"},
    {"Dawing Sky", "0:182040:s 0.35:5C6CA8:s 0.7:F0B8A8:l 1:FFF4E0"},
    {"Dusk1", "0:1C1C3C:s 0.5:8C3C5C:s 1:F08C48"},
    {"Dusk2", "0:2C1438:s 0.4:A04860:s 0.8:F0A060:l 1:FFE0A0"},
    {"Dusk3", "0:081028:s 0.55:4C3060:s 0.85:C06048:l 1:F0A858"},
};

// Maps the curve letter of a stop to its constant. Not only 'l' but any letter without a case of
// its own gives linear, so a mistyped letter is not reported as malformed.
int32_t SeedCurve(char c)
{
    switch (c) {
    case 'f': return kStopCurveFlat;
    case 'h': return kStopCurveSmooth50;
    case 's': return kStopCurveSmooth;
    default: return kStopCurveLinear;
    }
}

// Parses the stops text; false for a malformed one.
bool SeedStops(const char* text, CGradient& g)
{
    // Each part is one stop, added to g as soon as it is parsed. After a false return g may
    // therefore hold the stops before the bad one, and the caller must not use it.
    for (const std::string& part : SplitString(text, " ")) {
        const std::vector<std::string> fields = SplitString(part, ":");
        // The colour must have exactly six characters. Whether they are hex digits is checked
        // below, before ParseHex gets them.
        if (fields.size() < 2 || fields[1].size() != 6)
            return false;
        bool ok = true;
        const double position = ParseDouble(fields[0], &ok);
        if (!ok || !IsHexString(fields[1]))
            return false;
        // A missing or empty third field means linear, and only the first character of the field
        // counts: "1:B87A10" has two fields and becomes a linear stop at position 1.
        const int32_t curve = fields.size() > 2 && !fields[2].empty() ? SeedCurve(fields[2][0]) : kStopCurveLinear;
        // The text holds RRGGBB without alpha, so an opaque alpha byte is put on top: "755325"
        // becomes 0xFF755325.
        g.AddColorStop(0xFF000000u | ParseHex(fields[1]), 1.0, curve, position);
    }
    // The count is taken from g, not from the text, so the limits hold for the row only if g had
    // no stops on entry. WriteResources passes a new gradient each time.
    return g.GetStopCount() >= 2 && g.GetStopCount() <= 15;
}

// On disk without spaces, so that the resource list needs no quoting.
QString SeedDiskName(const QString& resource)
{
    // "Gold - Gloss1" becomes "Gold_-_Gloss1.kvg". Two resource names that differ only in space
    // against underscore would end up in the same file.
    QString name = resource;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name + QStringLiteral(".kvg");
}

// Writes one file for each built-in resource. A failure is printed and remembered while the loop
// goes on, so one run lists all the resources that need attention, and the result is true only if
// every one was written.
bool WriteResources(const QString& folder)
{
    QDir().mkpath(folder);
    // The pointers refer to entries of the static table, which outlives the map.
    std::map<QString, const TPresetStops*> byName;
    for (const TPresetStops& p : kPresetStops)
        byName[QString::fromLatin1(p.resource)] = &p;
    bool ok = true;
    // The built-in list drives the loop, not the table, so a resource added there without a row in
    // kPresetStops is reported as an error.
    for (const TBuiltinGradientResource& r : BuiltinGradientResources()) {
        const auto it = byName.find(r.resource);
        CGradient g;
        if (it == byName.end()) {
            std::fprintf(stderr, "no stops for %s\n", qPrintable(r.resource));
            ok = false;
            continue;
        }
        // The gradient carries the display name, while the file on disk is named after the
        // resource.
        g.SetName(r.displayName, kGradientLinear, it->second->spread);
        g.SetHue(it->second->hue);
        if (!SeedStops(it->second->stops, g)) {
            std::fprintf(stderr, "bad stops for %s\n", qPrintable(r.resource));
            ok = false;
            continue;
        }
        // Runs once all stops are in and before the export, so that the file holds the normalized
        // stops.
        g.NormalizeStops(g.stops, true);
        if (!ExportGradient(folder + QLatin1Char('/') + SeedDiskName(r.resource), g)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(r.resource));
            ok = false;
        }
    }
    return ok;
}

// Exports five gradients one by one and then together as a set, so the harness gets seeds for both
// of its readers. A gradient that cannot be exported gets no seed of its own, and the rest still
// go on.
void WriteSeeds(const QString& root)
{
    // The process id keeps two runs at the same time out of each other's scratch folder, which the
    // last line of this function deletes.
    const QString tmp = QDir::tempPath() + QStringLiteral("/gradient_seeds_") + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(tmp);
    std::vector<CGradient> set;
    set.push_back(MakePresetForeToBack2());
    set.push_back(MakePresetBarberPole2());
    set.push_back(MakePresetStripeClear34());
    set.push_back(MakePresetSpectrum2());
    // Starts from a preset and adds to its stops, then sets the other properties, so that both
    // file forms carry fore, back and colour stops together with hue, repeat and import data.
    CGradient edited = MakePresetSpectrum();
    // The accented letter takes two bytes in UTF-8, so the seeds also hold a name that is not
    // plain ASCII.
    edited.SetName(QStringLiteral("Edited \u00e9"), kGradientConic, kGradientReflect);
    edited.AddKindStop(kStopBack, 0.25, kStopCurveCubic, 0.0);
    // The last argument is the position, as in SeedStops, so this stop lies at 0.4, between the
    // two kind stops added at 0 and 1.
    edited.AddColorStop(0xFF102030u, 0.5, kStopCurveQuint, 0.4);
    edited.AddKindStop(kStopFore, 1.0, kStopCurveSmooth50, 1.0);
    edited.SetHue(200);
    edited.SetRepeat(5);
    edited.SetAA(false);
    edited.SetImportFileName(QStringLiteral("edited.kvg"));
    edited.SetHasSource(false);
    set.push_back(edited);
    for (size_t i = 0; i < set.size(); ++i) {
        // The same scratch file serves every gradient, so it has to be copied before the next
        // round overwrites it. The index keeps the copies apart, as kvg_0 to kvg_4.
        const QString kvg = tmp + QStringLiteral("/g.kvg");
        if (ExportGradient(kvg, set[i]))
            CopySeed(root, kvg, QStringLiteral("gradient_file"), QStringLiteral("kvg_%1").arg(i));
    }
    const QString xml = tmp + QStringLiteral("/grad.xml");
    if (SaveGradientSet(xml, set))
        CopySeed(root, xml, QStringLiteral("gradient_file"), QStringLiteral("set"));
    // Comes last because CopySeed reads its sources from this folder.
    QDir(tmp).removeRecursively();
}

}  // namespace

int main(int argc, char** argv)
{
    // Built before argc is looked at, since Qt takes argc by reference and may remove arguments it
    // recognises.
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: gradient_seeds <corpus folder> [<resource folder>]\n");
        return 2;
    }
    WriteSeeds(QString::fromLocal8Bit(argv[1]));
    // The count is tested first, so argv[2] is read only when it was given. The seeds are already
    // written by then, and the exit code 1 reports a failure of the resource presets alone.
    if (argc > 2 && !WriteResources(QString::fromLocal8Bit(argv[2])))
        return 1;
    return 0;
}
