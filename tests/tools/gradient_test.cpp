/*
 * Checks how editing changes a gradient's colour stops and which colours end up in the lookup
 * tables built from them. A gradient fills a table of 65536 entries through BuildLut for 8 bits a
 * channel or BuildLut64 for 16, and the table must have been constructed with the matching
 * maximum. A segment between two stops takes its curve from the stop at its start. A gradient also
 * keeps a committed state, which IsModified compares against and Revert brings back.
 */
#include "tools/base/gradient.h"
#include "tools/base/gradient_lut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr uint32_t kGradRed = 0xFFFF0000u, kGradBlue = 0xFF0000FFu, kGradWhite = 0xFFFFFFFFu, kGradBlack = 0xFF000000u;

// The curve argument shapes the whole range, since it belongs to the stop at 0; the second stop
// starts no segment.
CGradient GradTwoStops(uint32_t a, uint32_t b, int32_t curve = kStopCurveLinear)
{
    CGradient g;
    g.AddColorStop(a, 1.0, curve, 0.0);
    g.AddColorStop(b, 1.0, kStopCurveLinear, 1.0);
    return g;
}

TEST(GradientModel, InsertStopAfterAveragesShownColoursAndIgnoresBadIndexes)
{
    CGradient g;
    g.AddKindStop(kStopFore, 0.2, kStopCurveSmooth, 0.0);
    g.AddColorStop(0x40FF8001u, 0.6, kStopCurveLinear, 0.5);
    g.AddColorStop(kGradWhite, 1.0, kStopCurveLinear, 1.0);
    const CGradient before = g;
    // Stop 2 is the last one and has no successor to average with; -1 and 3 lie outside the list.
    for (int bad : {-1, 2, 3}) {
        g.InsertStopAfter(bad, 0xFF00FF00u, kGradBlue);
        EXPECT_EQ(g.GetStopCount(), 3) << bad;
    }
    // Stop 0 shows the foreground argument (alpha included), not its stored black.
    g.InsertStopAfter(0, 0x80204060u, kGradBlue);
    ASSERT_EQ(g.GetStopCount(), 4);
    // The reference points into the gradient's own list, so it is read before RemoveStop changes
    // that list.
    const TGradientStop& s = *g.GetStop(1);
    EXPECT_EQ(s.kind, kStopSpec);
    EXPECT_EQ(s.colour, 0x608F6030u);  // (0x80+0x40)/2, (0x20+0xFF)/2, (0x40+0x80)/2, (0x60+0x01)/2
    // Position and opacity are midpoints, (0 + 0.5) / 2 and (0.2 + 0.6) / 2; the curve comes from
    // the stop on the left.
    EXPECT_DOUBLE_EQ(s.position, 0.25);
    EXPECT_DOUBLE_EQ(s.opacity, 0.4);
    EXPECT_EQ(s.curve, kStopCurveSmooth);
    EXPECT_EQ(g.GetStop(2)->colour, before.GetStop(1)->colour);
    EXPECT_EQ(g.GetStop(4), nullptr);
    EXPECT_EQ(g.GetStop(-1), nullptr);
    g.RemoveStop(7);
    g.RemoveStop(-1);
    EXPECT_EQ(g.GetStopCount(), 4);
    g.RemoveStop(1);
    EXPECT_EQ(g.GetStop(1)->colour, before.GetStop(1)->colour);
}

TEST(GradientModel, InvertKeepsFlatBandsOnTheirColours)
{
    CGradient g;
    g.AddColorStop(kGradRed, 1.0, kStopCurveFlat, 0.0);
    g.AddColorStop(kGradBlue, 0.5, kStopCurveFlat, 0.5);
    g.AddColorStop(kGradWhite, 1.0, kStopCurveLinear, 1.0);
    // Merely reversing the stops would start the first flat band with white, which no band showed
    // before. Each band's colour and opacity move to the start of the mirrored band instead, and
    // the last stop repeats red.
    g.InvertStops();
    ASSERT_EQ(g.GetStopCount(), 3);
    const double positions[3] = {0.0, 0.5, 1.0};
    const uint32_t colours[3] = {kGradBlue, kGradRed, kGradRed};
    const double opacities[3] = {0.5, 1.0, 1.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(g.GetStop(i)->position, positions[i]) << i;
        EXPECT_EQ(g.GetStop(i)->colour, colours[i]) << i;
        EXPECT_DOUBLE_EQ(g.GetStop(i)->opacity, opacities[i]) << i;
        EXPECT_EQ(g.GetStop(i)->curve, kStopCurveFlat) << i;
    }
    // The band 0..0.5 shows blue, 0.5..1 red.
    CGradientLut lut;
    ASSERT_TRUE(g.BuildLut(lut, kGradBlack, kGradWhite));
    // Blue has opacity 0.5 here, so only the colour bits are compared.
    EXPECT_EQ(lut.Entries32()[100] & 0xFFFFFF, kGradBlue & 0xFFFFFF);
    EXPECT_EQ(lut.Entries32()[40000], kGradRed);
}

TEST(GradientModel, NormalizeFixesEndsAndCopiesAFlatLastSegmentsColour)
{
    CGradient g;
    g.AddColorStop(kGradRed, 1.0, kStopCurveLinear, 0.2);
    g.AddColorStop(kGradBlue, 1.0, kStopCurveFlat, 0.5);
    g.AddKindStop(kStopBack, 1.0, kStopCurveLinear, 0.9);
    // The outer stops move from 0.2 to 0 and from 0.9 to 1. The last segment is flat and shows
    // blue to its end, so the last stop stores blue but keeps its kind.
    g.NormalizeStops(g.stops, false);
    EXPECT_EQ(g.GetStop(0)->position, 0.0);
    EXPECT_EQ(g.GetStop(2)->position, 1.0);
    EXPECT_EQ(g.GetStop(2)->colour, kGradBlue);
    EXPECT_EQ(g.GetStop(2)->kind, kStopBack);
    EXPECT_TRUE(g.IsModified());
    // With true, the normalized stops also become the state that IsModified compares against.
    g.NormalizeStops(g.stops, true);
    EXPECT_FALSE(g.IsModified());
}

TEST(GradientModel, ModifiedAndRevert)
{
    CGradient g;
    g.SetName(QStringLiteral("A"), kGradientRadial, kGradientReflect);
    g.AddColorStop(kGradRed, 1.0, kStopCurveLinear, 0.0);
    g.AddColorStop(kGradBlue, 1.0, kStopCurveLinear, 1.0);
    g.Commit();
    EXPECT_FALSE(g.IsModified());
    // Each edit alone has to count as a change, even the smallest step of a position or a SetName
    // call with the values already in place. In the curve edit only the second call has an effect,
    // because curve 9 is refused.
    const std::function<void(CGradient&)> edits[] = {
        [](CGradient& x) { x.name = QStringLiteral("B"); },
        [](CGradient& x) { x.SetRepeat(2); },
        [](CGradient& x) { x.SetHue(1); },
        [](CGradient& x) { x.SetAA(false); },
        [](CGradient& x) { x.GetStop(1)->position = std::nextafter(1.0, 0.0); },
        [](CGradient& x) { x.GetStop(0)->position = std::numeric_limits<double>::quiet_NaN(); },
        [](CGradient& x) { x.GetStop(0)->opacity = 0.999; },
        [](CGradient& x) { x.SetStopCurve(0, 9); x.SetStopCurve(1, kStopCurveQuint); },
        [](CGradient& x) { x.SetName(x.name, x.GetType(), x.GetSpread()); },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        // The copy takes the committed state with it, so every edit starts from the same baseline.
        CGradient copy = g;
        edits[i](copy);
        EXPECT_TRUE(copy.IsModified()) << i;
        EXPECT_TRUE(copy.CanRevert()) << i;
        // Without a source CanRevert answers false, yet Revert itself still restores the committed
        // state.
        copy.SetHasSource(false);
        EXPECT_FALSE(copy.CanRevert()) << i;
        copy.Revert();
        EXPECT_FALSE(copy.IsModified()) << i;
        EXPECT_EQ(copy.GetStopCount(), 2) << i;
        EXPECT_EQ(copy.GetType(), kGradientRadial) << i;
    }
    CGradient curve = g;
    curve.SetStopCurve(0, 9);
    EXPECT_EQ(curve.GetStop(0)->curve, kStopCurveLinear);
    EXPECT_FALSE(curve.IsModified());
}

TEST(GradientModel, ExportNameFallsBackToTheName)
{
    CGradient g;
    g.name = QStringLiteral("Warm");
    EXPECT_EQ(g.GetExportFileName(), QStringLiteral("Warm"));
    // Once set, the import name takes precedence over the gradient's own name.
    g.SetImportFileName(QStringLiteral("warm.kvg"));
    EXPECT_EQ(g.GetExportFileName(), QStringLiteral("warm.kvg"));
}

// Entries of both tables at chosen indexes: curves, colour sources, hue, repeat and damaged stops.
TEST(GradientLut, EntriesAtChosenIndexes)
{
    // The expected value has 64 bits for both tables, and the 8-bit check uses its low half. The
    // default foreground has alpha 0, so an entry that wrongly took its alpha would stand out.
    struct Case {
        const char* what;
        std::function<CGradient()> make;
        bool wide;
        int index;
        uint64_t expected;
        uint32_t fore = 0x00123456u, back = 0xFF654321u;
    };
    // At index 16384, a quarter of the way, the grey level is 255 times the curve's value: 0.25
    // gives 63 for linear, 0.15625 gives 39 for smooth, 0.0625 gives 15 for cubic and 0.015625
    // gives 3 for quint. Smooth 50 lies half way between linear and smooth, at 51.
    const auto grey = [](int curve) { return [curve] { return GradTwoStops(kGradBlack, kGradWhite, curve); }; };
    const auto withHue = [](int hue) {
        return [hue] {
            CGradient g = GradTwoStops(kGradRed, kGradRed);
            g.SetHue(hue);
            return g;
        };
    };
    // A run is 65535 / n entries long, 21845 for 3, and reads every n-th entry of the single
    // gradient, so offset 10000 shows entry 30000. The entry left over at the end keeps its
    // colour. A count of 99 is held to 32, which makes runs of 2047 and starts the last one at
    // 2047 * 31.
    const auto repeated = [](int n) {
        return [n] {
            CGradient g = GradTwoStops(kGradRed, kGradBlue);
            g.SetRepeat(n);
            return g;
        };
    };
    // Positions are overwritten after building, to get equal, descending, NaN or out-of-range
    // ones. The first three leave no segment to fill, so the first colour shows.
    const auto positions = [](double a, double b) {
        return [a, b] {
            CGradient g = GradTwoStops(kGradRed, kGradBlue);
            g.GetStop(0)->position = a;
            g.GetStop(1)->position = b;
            return g;
        };
    };
    const auto flatBand = [] {
        CGradient g = GradTwoStops(kGradRed, kGradBlue, kStopCurveFlat);
        // Inserted between the two to keep the positions ascending. 0.5 * 65535 is cut to 32767,
        // the first blue entry.
        g.stops.insert(g.stops.begin() + 1, TGradientStop{0.5, kStopSpec, kGradBlue, 1.0, kStopCurveLinear});
        return g;
    };
    const auto specHalf = [] {
        CGradient g;
        // The colour's own alpha and the opacity multiply: 0x80 times 0.5 gives 0x40.
        g.AddColorStop(0x80FF0000u, 0.5, kStopCurveFlat, 0.0);
        g.AddColorStop(kGradBlue, 1.0, kStopCurveLinear, 1.0);
        return g;
    };
    // These stops take their colour from the arguments of the build call. A foreground stop has
    // its alpha from the opacity alone: 0.5 * 255 gives 0x7F.
    const auto kindStops = [](int32_t a, double oa, int32_t curve, int32_t b, double ob) {
        return [=] {
            CGradient g;
            g.AddKindStop(a, oa, curve, 0.0);
            g.AddKindStop(b, ob, kStopCurveLinear, 1.0);
            return g;
        };
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Channels move away from the start colour by an amount cut towards zero. At 65534 that is 254
    // of 255, so red is 1 and blue 254, and entry 65535 repeats this instead of reaching pure
    // blue. Fewer than two stops give a black to white ramp, which can be repeated as well.
    const Case cases[] = {
        {"linear start", repeated(1), false, 0, kGradRed},
        {"linear half", repeated(1), false, 32767, 0xFF80007Fu},
        {"linear end", repeated(1), false, 65534, 0xFF0100FEu},
        {"last copies its neighbour", repeated(1), false, 65535, 0xFF0100FEu},
        {"16-bit linear", [] { return GradTwoStops(0xFFC80000u, 0xFF000080u); }, true, 16384, 0xFFFF969600002020ull},
        {"8-bit of the same", [] { return GradTwoStops(0xFFC80000u, 0xFF000080u); }, false, 16384, 0xFF960020u},
        {"flat", grey(kStopCurveFlat), false, 49151, kGradBlack},
        {"linear quarter", grey(kStopCurveLinear), false, 16384, 0xFF3F3F3Fu},
        {"smooth 50", grey(kStopCurveSmooth50), false, 16384, 0xFF333333u},
        {"smooth 50 upper", grey(kStopCurveSmooth50), false, 49151, 0xFFCBCBCBu},
        {"smooth", grey(kStopCurveSmooth), false, 16384, 0xFF272727u},
        {"smooth upper", grey(kStopCurveSmooth), false, 49151, 0xFFD7D7D7u},
        {"cubic", grey(kStopCurveCubic), false, 16384, 0xFF0F0F0Fu},
        {"cubic upper", grey(kStopCurveCubic), false, 49151, 0xFFEFEFEFu},
        {"quint", grey(kStopCurveQuint), false, 16384, 0xFF030303u},
        {"quint upper", grey(kStopCurveQuint), false, 49151, 0xFFFBFBFBu},
        {"unknown curve is linear", grey(9), false, 16384, 0xFF3F3F3Fu},
        {"flat band holds to the next stop", flatBand, false, 32766, kGradRed},
        {"then jumps", flatBand, false, 32767, kGradBlue},
        {"fore at half opacity ignores the colour's alpha", kindStops(kStopFore, 0.5, kStopCurveLinear, kStopBack, 0.5), false, 0, 0x7F123456u},
        {"bg stop", kindStops(kStopBack, 1.0, kStopCurveFlat, kStopFore, 1.0), false, 1000, 0xFF654321u},
        {"16-bit fore", kindStops(kStopFore, 0.5, kStopCurveFlat, kStopBack, 1.0), true, 1000, 0x7FFF121234345656ull},
        {"spec alpha times opacity", specHalf, false, 5, 0x40FF0000u},
        {"16-bit spec alpha times opacity", specHalf, true, 5, 0x4040FFFF00000000ull},
        {"first stop after 0 fills with its stored colour",
         [] {
             CGradient g;
             // Entries before the first stop use its stored colour, black, and not the foreground
             // argument.
             g.AddKindStop(kStopFore, 1.0, kStopCurveLinear, 0.25);
             g.AddColorStop(kGradBlue, 1.0, kStopCurveLinear, 1.0);
             return g;
         },
         false, 100, kGradBlack},
        {"hue 180 turns red cyan", withHue(180), false, 3000, 0xFF00FFFFu},
        {"the 16-bit table has no hue", withHue(180), true, 3000, 0xFFFFFFFF00000000ull},
        {"hue above 360 folds", withHue(900), false, 3000, 0xFF00FFFFu},
        {"negative hue folds", withHue(-90), false, 3000, 0xFF7F00FFu},
        {"repeat 3: the run ends early", repeated(3), false, 21844, 0xFF0100FEu},
        {"repeat 3: second run", repeated(3), false, 21845, kGradRed},
        {"repeat 3: third run reads every third entry", repeated(3), false, 43690 + 10000, 0xFF8B0074u},
        {"repeat 3: the end keeps its colour", repeated(3), false, 65535, 0xFF0100FEu},
        {"repeat 99 counts as 32", repeated(99), false, 2047 * 31, kGradRed},
        {"no stops: ramp", [] { return CGradient(); }, false, 258, 0xFF010101u},
        {"no stops: ramp end", [] { return CGradient(); }, false, 65535, 0xFFFEFEFEu},
        {"no stops: 16-bit ramp end", [] { return CGradient(); }, true, 65535, 0xFFFFFFFEFFFEFFFEull},
        {"one stop: ramp repeated",
         [] {
             CGradient g;
             g.AddColorStop(kGradRed, 1.0, kStopCurveLinear, 0.0);
             g.SetRepeat(2);
             return g;
         },
         false, 32767, kGradBlack},
        {"stops on one index: first colour", positions(0.5, 0.5), false, 65535, kGradRed},
        {"descending stops: first colour", positions(0.8, 0.2), false, 0, kGradRed},
        {"NaN positions: first colour", positions(nan, nan), false, 40000, kGradRed},
        {"positions outside 0..1 clamp", positions(-3.0, 7.0), false, 32767, 0xFF80007Fu},
        {"huge opacity is held to 1",
         [] {
             CGradient g = GradTwoStops(kGradRed, kGradBlue, kStopCurveFlat);
             g.GetStop(0)->opacity = 1e300;
             return g;
         },
         false, 10, kGradRed},
    };
    for (const Case& c : cases) {
        const CGradient g = c.make();
        CGradientLut lut(c.wide ? 65535 : 255);
        if (c.wide) {
            // ASSERT ends the test on a failed build, before any entry is read.
            ASSERT_TRUE(g.BuildLut64(lut, c.fore, c.back)) << c.what;
            EXPECT_EQ(lut.Entries64()[c.index], c.expected) << c.what;
        } else {
            ASSERT_TRUE(g.BuildLut(lut, c.fore, c.back)) << c.what;
            EXPECT_EQ(lut.Entries32()[c.index], uint32_t(c.expected)) << std::hex << c.what << " "
                                                                      << lut.Entries32()[c.index];
        }
    }
}

TEST(GradientLut, RebuildsReuseTheBufferAndTheWidthMustMatch)
{
    CGradientLut lut8(255), lut16(65535);
    EXPECT_TRUE(lut8.IsEmpty());
    const CGradient g = GradTwoStops(kGradRed, kGradBlue);
    // The 8-bit build wants a maximum of 255 and the 16-bit one 65535; a mismatch is refused and
    // lut8 stays empty.
    EXPECT_FALSE(g.BuildLut(lut16, kGradBlack, kGradWhite));
    EXPECT_FALSE(g.BuildLut64(lut8, kGradBlack, kGradWhite));
    EXPECT_TRUE(lut8.IsEmpty());
    ASSERT_TRUE(g.BuildLut(lut8, kGradBlack, kGradWhite));
    const uint32_t* first = lut8.Entries32();
    ASSERT_TRUE(GradTwoStops(kGradWhite, kGradWhite).BuildLut(lut8, kGradBlack, kGradWhite));
    EXPECT_EQ(lut8.Entries32(), first);
    // Read through the old pointer, which has to remain valid and show the new colours.
    for (int k = 0; k < CGradientLut::kSize; ++k)
        ASSERT_EQ(first[k], kGradWhite) << k;
    EXPECT_EQ(lut8.Entries64(), nullptr);
}

}  // namespace
