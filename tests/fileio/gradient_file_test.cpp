/*
 * Checks that gradients keep their current and saved states through set files and single-gradient
 * files, that odd or broken input is read in a fixed way, and that the built-in presets have the
 * expected names, stops and bands. The file tests work in a temporary folder and read the result
 * back as gradients, as raw text or both. Small helpers build the XML and compare stop lists field
 * by field. Where one loop runs many inputs, the label or index of the case goes into the failure
 * message.
 */
#include <gtest/gtest.h>

#include "core/util/file_system.h"
#include "fileio/gradient_file.h"
#include "fileio/gradient_presets.h"
#include "tools/base/gradient_lut.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

// A failed open ends this helper alone, and the calling test goes on. The file is closed on
// return, so the caller can read it at once.
void GradWriteText(const QString& path, const std::string& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
}

// A file that cannot be opened reads as empty, so a check that some text is absent means something
// only after the write itself was asserted.
std::string GradReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// A size mismatch leaves the helper before the loop, which could otherwise read past the shorter
// list. Positions and opacities are compared exactly, so a file has to hold enough digits to give
// back the same double, for example for 0.255814.
void ExpectSameStops(const std::vector<TGradientStop>& a, const std::vector<TGradientStop>& b, const char* what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << what << i;
        EXPECT_EQ(a[i].kind, b[i].kind) << what << i;
        EXPECT_EQ(a[i].colour, b[i].colour) << what << i;
        EXPECT_EQ(a[i].opacity, b[i].opacity) << what << i;
        EXPECT_EQ(a[i].curve, b[i].curve) << what << i;
    }
}

// Covers both halves of a gradient, the current state and the saved copy, so a round trip that
// loses either one fails.
void ExpectSameGradient(const CGradient& a, const CGradient& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.sourceName, b.sourceName);
    EXPECT_TRUE(a.prop == b.prop);
    EXPECT_TRUE(a.sourceProp == b.sourceProp);
    EXPECT_EQ(a.GetImportFileName(), b.GetImportFileName());
    ExpectSameStops(a.stops, b.stops, "stops ");
    ExpectSameStops(a.sourceStops, b.sourceStops, "source ");
}

// A gradient whose saved copy differs from its current state, using every word of the vocabulary.
CGradient GradEdited()
{
    CGradient g;
    g.SetName(QStringLiteral("Saved"), kGradientRadial, kGradientRepeat);
    g.AddColorStop(0xFF102030u, 0.75, kStopCurveSmooth50, 0.0);
    g.AddColorStop(0xFFFFFFFFu, 1.0, kStopCurveLinear, 1.0);
    // The state up to here becomes the saved copy. The calls below change the current state alone,
    // which leaves the gradient modified.
    g.Commit();
    // The name is a hard one for XML: & and < have to be escaped, and the accented letter is
    // outside ASCII.
    g.SetName(QStringLiteral("Now \u00e9 & <x>"), kGradientConic, kGradientReflect);
    g.SetAA(false);
    g.SetHue(200);
    g.SetRepeat(7);
    g.AddKindStop(kStopFore, 0.5, kStopCurveFlat, 0.0);
    g.AddKindStop(kStopBack, 0.25, kStopCurveSmooth, 0.255814);
    g.AddColorStop(0xFFA0B0C0u, 1.0, kStopCurveCubic, 0.5);
    g.AddColorStop(0xFF000001u, 0.125, kStopCurveQuint, 0.75);
    g.AddColorStop(0xFFFEFDFCu, 1.0, kStopCurveLinear, 1.0);
    g.SetImportFileName(QStringLiteral("mine.kvg"));
    return g;
}

// Both arguments go into the XML unescaped, so the caller must pass text that is valid there. Bad
// values inside well-formed attributes are fine and are what the tables below feed in.
std::string GradKvg(const std::string& controls, const std::string& prop = "")
{
    return "<?xml version=\"1.0\" ?><Root><Gradient><Prop " + prop + " /><Controls>" + controls +
           "</Controls></Gradient></Root>";
}

}  // namespace

TEST(GradientFile, SetRoundTripKeepsCurrentAndSavedState)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/grad.xml";
    std::vector<CGradient> set = {GradEdited(), MakePresetBarberPole2()};
    ASSERT_TRUE(SaveGradientSet(path, set));
    // The list starts with one gradient in it: a result of two instead of three shows that loading
    // replaces the contents.
    std::vector<CGradient> read = {MakePresetSpectrum()};
    ASSERT_TRUE(LoadGradientSet(path, read));
    ASSERT_EQ(read.size(), 2u);
    ExpectSameGradient(read[0], set[0]);
    ExpectSameGradient(read[1], set[1]);
    // The difference between current state and saved copy has to survive the file; loading does
    // not commit.
    EXPECT_TRUE(read[0].IsModified());
    EXPECT_TRUE(read[0].HasSource());
    // The file holds one element per line, four spaces per level.
    EXPECT_EQ(GradReadText(path).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Root>\n    <Gradients>\n"
                                       "        <Gradient importFileName=\"mine.kvg\">\n",
                                       0),
              0u);
}

TEST(GradientFile, SavingCommitsNewGradientsAndFailsWithoutLosingTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/grad.xml";
    CGradient added;
    added.SetName(QStringLiteral("Gradient"), kGradientLinear, kGradientPad);
    // Makes it a new gradient that has no saved copy yet.
    added.SetHasSource(false);
    added.AddColorStop(0xFF000000u, 1.0, kStopCurveLinear, 0.0);
    added.AddColorStop(0xFFFFFFFFu, 1.0, kStopCurveLinear, 1.0);
    std::vector<CGradient> set = {added};
    ASSERT_TRUE(SaveGradientSet(path, set));
    // Saving also changes the caller's list: the written state becomes the saved copy, so nothing
    // counts as modified afterwards.
    EXPECT_TRUE(set[0].HasSource());
    EXPECT_FALSE(set[0].IsModified());
    std::vector<CGradient> read;
    ASSERT_TRUE(LoadGradientSet(path, read));
    ASSERT_EQ(read.size(), 1u);
    // The third stop is a change against the saved copy that came from the file, and the revert
    // goes back to two stops.
    read[0].AddColorStop(0xFFFF0000u, 1.0, kStopCurveLinear, 0.5);
    EXPECT_TRUE(read[0].CanRevert());
    read[0].Revert();
    EXPECT_EQ(read[0].GetStopCount(), 2);

    const std::string before = GradReadText(path);
    // A folder in the way of the new file: the save fails and the set file stays as it was.
    std::vector<CGradient> other = {MakePresetSpectrum()};
    // The parent folder does not exist, so neither the save nor the export can create its file.
    EXPECT_FALSE(SaveGradientSet(dir.path() + "/missing/grad.xml", other));
    EXPECT_FALSE(ExportGradient(dir.path() + "/missing/a.kvg", other[0]));
    QDir(dir.path()).mkdir("grad2.xml");
    EXPECT_FALSE(SaveGradientSet(dir.path() + "/grad2.xml", other));
    EXPECT_EQ(GradReadText(path), before);
}

TEST(GradientFile, ExportCommitsTheCopyAndImportCommitsTheFilesState)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/out.kvg";
    CGradient g = GradEdited();
    g.SetHasSource(false);
    ASSERT_TRUE(ExportGradient(path, g));
    // Unlike saving a set, an export leaves the caller's gradient as it was; the commit happens on
    // the copy that is written.
    EXPECT_FALSE(g.HasSource());
    EXPECT_EQ(g.GetImportFileName(), QStringLiteral("mine.kvg"));
    // The gradient still holds its import file name, but an export does not write it.
    EXPECT_EQ(GradReadText(path).find("importFileName"), std::string::npos);

    std::vector<CGradient> set = {MakePresetForeToBack(), MakePresetBackToFore()};
    // Index 1 inserts between the two presets, and 99 lies past the end and appends. The imported
    // gradients land at 1 and 3, and the second preset moves to 2.
    ASSERT_TRUE(ImportGradient(path, set, 1));
    ASSERT_TRUE(ImportGradient(path, set, 99));
    ASSERT_EQ(set.size(), 4u);
    for (size_t i : {size_t(1), size_t(3)}) {
        const CGradient& in = set[i];
        EXPECT_EQ(in.name, g.name);
        ExpectSameStops(in.stops, g.stops, "stops ");
        ExpectSameStops(in.sourceStops, g.stops, "source ");
        EXPECT_FALSE(in.IsModified());
        // The name is that of the file just read, without its folder, and not the mine.kvg of the
        // exported gradient.
        EXPECT_EQ(in.GetImportFileName(), QStringLiteral("out.kvg"));
    }
    EXPECT_EQ(set[2].name, MakePresetBackToFore().name);

    // A gradient committed earlier keeps its older saved copy in an export; an import ignores it.
    CGradient kept = GradEdited();
    ASSERT_TRUE(ExportGradient(path, kept));
    std::vector<CGradient> again;
    ASSERT_TRUE(ImportGradient(path, again, 0));
    EXPECT_EQ(again[0].sourceName, kept.name);
    EXPECT_NE(GradReadText(path).find("name=\"Saved\""), std::string::npos);
}

// Words, defaults and malformed numbers of the attribute tables.
TEST(GradientFile, ReadsTheWordTableDefaultsAndMalformedNumbers)
{
    struct Case {
        const char* what;
        std::string control;  // one Control's attributes
        TGradientStop expected;
    };
    // Opaque black, the colour expected where no channel is written or readable.
    const uint32_t k0 = 0xFF000000u;
    // The words cosine and power are read as smooth and cubic. Case matters, so Flat falls back to
    // linear and SPEC to the fore kind. A number has to parse as a whole: 0.5x gives 0, not 0.5. A
    // channel keeps its low byte, so 259 becomes 3.
    const Case cases[] = {
        {"nothing", "", {0.0, kStopFore, k0, 0.0, kStopCurveLinear}},
        {"flat bg", "interp=\"flat\" colorType=\"bg\" alpha=\"0.5\"", {0.0, kStopBack, k0, 0.5, kStopCurveFlat}},
        {"smooth50", "interp=\"smooth50\"", {0.0, kStopFore, k0, 0.0, kStopCurveSmooth50}},
        {"smooth", "interp=\"smooth\"", {0.0, kStopFore, k0, 0.0, kStopCurveSmooth}},
        {"cosine", "interp=\"cosine\"", {0.0, kStopFore, k0, 0.0, kStopCurveSmooth}},
        {"cubic", "interp=\"cubic\"", {0.0, kStopFore, k0, 0.0, kStopCurveCubic}},
        {"power", "interp=\"power\"", {0.0, kStopFore, k0, 0.0, kStopCurveCubic}},
        {"quint", "interp=\"quint\"", {0.0, kStopFore, k0, 0.0, kStopCurveQuint}},
        {"unknown word", "interp=\"Flat\" colorType=\"SPEC\"", {0.0, kStopFore, k0, 0.0, kStopCurveLinear}},
        {"spec colour is opaque", "colorType=\"spec\" colorR=\"1\" colorG=\"2\" colorB=\"259\" alpha=\"1\"",
         {0.0, kStopSpec, 0xFF010203u, 1.0, kStopCurveLinear}},
        {"fore keeps written channels", "colorType=\"fore\" colorR=\"16\" alpha=\"1\"",
         {0.0, kStopFore, 0xFF100000u, 1.0, kStopCurveLinear}},
        {"malformed numbers", "pos=\"0.5x\" alpha=\"1,5\" colorType=\"spec\" colorR=\"9999999999\" colorG=\"0x10\"",
         {0.0, kStopSpec, k0, 0.0, kStopCurveLinear}},
        {"not finite", "pos=\"nan\" alpha=\"inf\"", {0.0, kStopFore, k0, 0.0, kStopCurveLinear}},
        {"exponent", "pos=\"2.5e-001\" alpha=\"1e+000\"", {0.25, kStopFore, k0, 1.0, kStopCurveLinear}},
    };
    for (const Case& c : cases) {
        // The case's stop sits between two plain ones so that the end rule leaves it alone.
        const std::string text = GradKvg("<Control /><Control " + c.control + " /><Control interp=\"flat\" />");
        std::vector<CGradient> set;
        ASSERT_TRUE(ImportGradient(QByteArray::fromStdString(text), QStringLiteral("x.kvg"), set, 0)) << c.what;
        // Must hold before GetStop(1) is read below.
        ASSERT_EQ(set[0].GetStopCount(), 3) << c.what;
        // Wrapping both stops in one-element lists lets the common helper compare them.
        ExpectSameStops({*set[0].GetStop(1)}, {c.expected}, c.what);
    }

    struct PropCase {
        const char* what;
        std::string prop;
        TGradientProp expected;
    };
    // The expected values are type, spread, aa, hue and repeat. A bad number falls back to the
    // default of its field and not to zero, which shows in repeat: the text two gives 1. The
    // leading digits of 12abc are not used either.
    const PropCase props[] = {
        {"nothing", "", {kGradientLinear, kGradientPad, true, 0, 1}},
        {"every word", "type=\"conic\" spread=\"reflect\" aa=\"false\" hue=\"-30\" repeat=\"4\"",
         {kGradientConic, kGradientReflect, false, -30, 4}},
        {"radial repeat", "type=\"radial\" spread=\"repeat\" aa=\"true\"", {kGradientRadial, kGradientRepeat, true, 0, 1}},
        {"unknown words", "type=\"Radial\" spread=\"mirror\" aa=\"no\"", {kGradientLinear, kGradientPad, true, 0, 1}},
        {"malformed numbers", "hue=\"12abc\" repeat=\"two\"", {kGradientLinear, kGradientPad, true, 0, 1}},
        {"empty numbers", "hue=\"\" repeat=\"\"", {kGradientLinear, kGradientPad, true, 0, 1}},
    };
    for (const PropCase& c : props) {
        std::vector<CGradient> set;
        // The Controls element is empty in these cases, and the import still has to succeed.
        ASSERT_TRUE(ImportGradient(QByteArray::fromStdString(GradKvg("", c.prop)), QString(), set, 0)) << c.what;
        EXPECT_TRUE(set[0].prop == c.expected) << c.what;
    }
}

TEST(GradientFile, StopListsAreNormalizedAndWrittenInTodaysWords)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/in.kvg";
    // Stops at 0.2, 0.4 and 0.9, so neither end is at its limit. The middle one is flat and red,
    // which gives the last one a colour to take over.
    GradWriteText(path, GradKvg("<Control pos=\"0.2\" interp=\"cosine\" /><Control pos=\"0.4\" interp=\"flat\" "
                                "colorType=\"spec\" colorR=\"255\" /><Control pos=\"0.9\" colorType=\"bg\" />"));
    std::vector<CGradient> set;
    ASSERT_TRUE(ImportGradient(path, set, 0));
    const CGradient& g = set[0];
    // The outer stops are moved to the ends of the range: 0.2 becomes 0 and 0.9 becomes 1.
    EXPECT_EQ(g.GetStop(0)->position, 0.0);
    EXPECT_EQ(g.GetStop(2)->position, 1.0);
    EXPECT_EQ(g.GetStop(2)->colour, 0xFFFF0000u);  // the flat segment's colour
    // The last stop takes over the colour but keeps its own kind.
    EXPECT_EQ(g.GetStop(2)->kind, kStopBack);
    EXPECT_EQ(g.GetImportFileName(), QStringLiteral("in.kvg"));
    const QString out = dir.path() + "/out.kvg";
    ASSERT_TRUE(ExportGradient(out, g));
    const std::string text = GradReadText(out);
    // The word cosine is accepted on reading, but the same curve is written as smooth.
    EXPECT_NE(text.find("interp=\"smooth\""), std::string::npos);
    EXPECT_EQ(text.find("cosine"), std::string::npos);
    // Channels are written for spec stops only.
    EXPECT_EQ(text.find("colorType=\"bg\" colorR"), std::string::npos);
}

// Files that are missing, do not parse or lack their elements add nothing.
TEST(GradientFile, BadFilesAddNothing)
{
    struct Case {
        const char* what;
        const char* text;  // null: no file
    };
    // Declared before the table because one row keeps a pointer into this string, which has to
    // stay alive and unchanged while the loop runs.
    std::string deep = "<Root><Gradients>";
    for (int i = 0; i < 1000; ++i)
        deep += "<Gradient>";
    const Case cases[] = {
        {"no file", nullptr},
        {"empty", ""},
        {"not XML", "gradient"},
        {"cut short", "<?xml version=\"1.0\" ?><Root><Gradients><Gradient><Prop name=\"a"},
        {"no root", "<Other><Gradients><Gradient /></Gradients><Gradient /></Other>"},
        {"no gradient elements", "<Root><Gradientz /></Root>"},
        {"nested too deeply", deep.c_str()},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.path() + "/bad.xml";
        // The rows share one path, so the file of an earlier row has to go before a row that wants
        // no file.
        QFile::remove(path);
        if (c.text)
            GradWriteText(path, c.text);
        std::vector<CGradient> set = {MakePresetForeToBack()};
        EXPECT_FALSE(ImportGradient(path, set, 0)) << c.what;
        if (c.text) {
            // The overload that takes bytes has no file to miss, so the null row skips it.
            EXPECT_FALSE(ImportGradient(QByteArray(c.text), QString(), set, 0)) << c.what;
        }
        EXPECT_EQ(set.size(), 1u) << c.what;
        EXPECT_FALSE(LoadGradientSet(path, set)) << c.what;
        // A failed import leaves the list as it was. A failed set load empties it when the file
        // exists but is bad, and keeps it when there is no file. The empty text is not null, so
        // its row counts as an existing file.
        EXPECT_EQ(set.size(), c.text ? 0u : 1u) << c.what;
    }
}

TEST(GradientPresets, TheBuiltInSetInOrderNoneModified)
{
    const QString planted = GetTempFolder() + QStringLiteral("Z0_BlueNeon.kvg");
    // Removed first so that a file left by an earlier run cannot fail the check below, which
    // expects that building the set leaves no such file in the temporary folder.
    QFile::remove(planted);
    std::vector<CGradient> set;
    builtinGradients(set);
    // The total is 4 fore and back gradients, 93 from resources and 12 more without an import file
    // name.
    ASSERT_EQ(set.size(), 109u);
    EXPECT_FALSE(QFile::exists(planted));
    // The position is the key because names repeat: 99 and 103 are both Stripe (50:50).
    const std::pair<size_t, const char*> names[] = {
        {0, "Fore Color -> BG Color"},
        {1, "Fore Color -> BG Color 2"},
        {2, "BG Color -> Fore Color"},
        {3, "BG Color -> Fore Color 2"},
        {4, "Blue Neon"},
        {10, "Red Hot"},
        {15, "Warm"},
        {16, "Hydrangea"},
        {18, "Aurora 1"},
        {20, "Aurora 3"},
        {25, "Sepia 1"},
        {44, "Gold - Gloss 1"},
        {47, "Gold 1"},
        {93, "Dawing Sky"},
        {96, "Dusk 3"},
        {97, "Barber Pole"},
        {98, "Barber Pole 2"},
        {99, "Stripe (50:50)"},
        {102, "Stripe (10:90)"},
        {103, "Stripe (50:50)"},
        {107, "Spectrum"},
        {108, "Spectrum 2"},
    };
    for (const auto& n : names)
        EXPECT_EQ(set[n.first].name, QString::fromUtf8(n.second)) << n.first;
    // The spectrum's stops are steps of 0.2 added up: the fourth is the double above 0.6.
    ASSERT_EQ(set[107].GetStopCount(), 6);
    EXPECT_EQ(set[107].stops[3].position, 3 * 0.2);
    EXPECT_GT(set[107].stops[3].position, 0.6);
    const std::vector<TBuiltinGradientResource> resources = BuiltinGradientResources();
    // Asserted before the loop, which indexes this list: positions 4 to 96 of the set map to 0 to
    // 92 here.
    ASSERT_EQ(resources.size(), 93u);
    for (size_t i = 0; i < set.size(); ++i) {
        const CGradient& g = set[i];
        EXPECT_FALSE(g.IsModified()) << i;
        EXPECT_TRUE(g.HasSource()) << i;
        EXPECT_EQ(g.sourceName, g.name) << i;
        EXPECT_EQ(g.GetType(), kGradientLinear) << i;
        // The gradients at both ends of the set do not come from a resource, so they have no file
        // name and the resource checks do not apply.
        if (i < 4 || i >= 97) {
            EXPECT_TRUE(g.GetImportFileName().isEmpty()) << i;
            continue;
        }
        const TBuiltinGradientResource& r = resources[i - 4];
        EXPECT_EQ(g.name, r.displayName) << i;
        EXPECT_EQ(g.GetImportFileName(), r.resource + ".kvg") << i;
        const bool repeats = QStringList{"Gold1", "Gold2", "Gold3", "Gold4", "Silver1", "Silver2", "Silver4"}.contains(r.resource);
        EXPECT_EQ(g.GetSpread(), repeats ? kGradientRepeat : kGradientPad) << i;
        EXPECT_EQ(g.GetHue(), r.resource == "Autumn Foliage" ? 70 : 0) << i;
        EXPECT_TRUE(g.GetAA()) << i;
        EXPECT_EQ(g.GetRepeat(), 1) << i;
        EXPECT_GE(g.GetStopCount(), 2) << i;
        EXPECT_LE(g.GetStopCount(), 15) << i;
        for (const TGradientStop& s : g.stops) {
            EXPECT_EQ(s.kind, kStopSpec) << i;
            // Relies on the order of the curve constants, so reordering them changes what this
            // check accepts.
            EXPECT_LE(s.curve, kStopCurveSmooth) << i;
        }
    }
    // One resource is compared by value, since the loop above checks the stops just by kind and
    // range.
    const CGradient& sepia = set[25];
    ASSERT_EQ(sepia.GetStopCount(), 2);
    EXPECT_EQ(sepia.GetStop(0)->colour, 0xFF755325u);
    EXPECT_EQ(sepia.GetStop(0)->curve, kStopCurveSmooth50);
    EXPECT_EQ(sepia.GetStop(1)->colour, 0xFFE6D0B1u);
    EXPECT_EQ(set[97].GetStop(4)->colour, 0xFFFFFFFFu);  // the flat last segment's colour
    EXPECT_EQ(set[108].GetStop(6)->colour, 0xFFFF0000u);

    std::vector<CGradient> none;
    // An unknown resource name has to fail and add nothing to the list.
    EXPECT_FALSE(LoadBuiltinGradientResource(QStringLiteral("Nothing"), QStringLiteral("x"), none));
    EXPECT_TRUE(none.empty());
}

TEST(GradientPresets, BandsOfTheStripesAndBarberPoles)
{
    CGradientLut lut;
    ASSERT_TRUE(MakePresetStripe50().BuildLut(lut, 0xFF000000u, 0xFFFFFFFFu));
    // With black and white passed in, the switch lies between the neighbours 32766 and 32767, so
    // there is no blended entry between the bands.
    EXPECT_EQ(lut.Entries32()[0], 0xFF000000u);
    EXPECT_EQ(lut.Entries32()[32766], 0xFF000000u);
    EXPECT_EQ(lut.Entries32()[32767], 0xFFFFFFFFu);
    EXPECT_EQ(lut.Entries32()[65535], 0xFFFFFFFFu);
    ASSERT_TRUE(MakePresetBarberPole2().BuildLut(lut, 0xFF000000u, 0xFFFFFFFFu));
    // The four samples lie in the four quarters of the table, away from the edges: red, clear,
    // blue, clear. The shift leaves the alpha byte, so the colour under a clear band is not
    // checked.
    EXPECT_EQ(lut.Entries32()[100], 0xFFE00000u);
    EXPECT_EQ(lut.Entries32()[20000] >> 24, 0u);
    EXPECT_EQ(lut.Entries32()[40000], 0xFF0000E0u);
    EXPECT_EQ(lut.Entries32()[60000] >> 24, 0u);
    ASSERT_TRUE(MakePresetStripeClear25().BuildLut(lut, 0xFF123456u, 0xFFFFFFFFu));
    // The clear part keeps the channels of the passed colour and drops its alpha: 0xFF123456
    // becomes 0x00123456. The edge is near a quarter of the 65536 entries, and entry 16383 itself
    // is not checked.
    EXPECT_EQ(lut.Entries32()[16382], 0xFF123456u);
    EXPECT_EQ(lut.Entries32()[16384], 0x00123456u);
}
