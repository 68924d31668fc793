// The colour manager: which transforms exist for which profiles, the intents and flags they are made with,
// the display destination, the soft proof, rebuilds, copies, bad profiles, classification, and the JPEG and
// PNG profile readers on good, damaged and hostile files.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <lcms2.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/image/image.h"
#include "core/util/parallel_for.h"
#include "fileio/base/color_manager.h"
#include "tests/fileio/icc_test_profiles.h"
#include "tests/fuzz/icc_containers.h"

namespace {

// Colours with every alpha kind, so that alpha is seen to stay.
const uint32_t kCmTestColours[] = {0xFF000000u, 0xFFFFFFFFu, 0x80FF0000u, 0x0000FF00u, 0xC00000FFu,
                                   0xFF336699u, 0x7FC08040u, 0xFF808080u, 0x01102030u, 0xFFE0D0C0u};
// Taken from the table itself, so a colour added above widens the test image without another edit.
constexpr int kCmTestCount = int(sizeof kCmTestColours / sizeof kCmTestColours[0]);

// Ten columns by two rows. The second row is shifted by one, so it starts with the second colour
// and ends with the first: a conversion that mixed up rows or columns would not match by accident.
koru::CImage32 CmTestImage()
{
    koru::CImage32 image(kCmTestCount, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < kCmTestCount; ++x)
            image.SetPixel(x, y, kCmTestColours[(x + y) % kCmTestCount]);
    return image;
}

// Flattens the pixels row by row into R, G, B bytes without alpha, the layout that TYPE_RGB_8
// reads. The test image of 20 pixels gives 60 bytes, and 0x80FF0000 becomes FF 00 00.
std::vector<uint8_t> CmTestTriples(const koru::CImage32& image)
{
    std::vector<uint8_t> rgb;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const uint32_t p = image.RowAddress(y)[x];
            // The cast drops the alpha still left after the shift: 0x80FF is cut to 0xFF.
            rgb.push_back(uint8_t(p >> 16));
            rgb.push_back(uint8_t(p >> 8));
            rgb.push_back(uint8_t(p));
        }
    return rgb;
}

// The image after its colours went through the triples (alpha kept).
koru::CImage32 CmTestWithTriples(const koru::CImage32& image, const std::vector<uint8_t>& rgb)
{
    koru::CImage32 out(image.Width(), image.Height());
    size_t i = 0;
    // Must walk the pixels in the same order as CmTestTriples, because i counts triples only by
    // position. It moves on by three for each pixel and is never set back at a row's end.
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x, i += 3)
            out.SetPixel(x, y, (image.RowAddress(y)[x] & 0xFF000000u) | (uint32_t(rgb[i]) << 16) |
                                   (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2]);
    return out;
}

// The display conversion by hand: rgb profile to the destination (empty: the built-in sRGB).
koru::CImage32 CmTestDisplayByHand(const koru::CImage32& image, const QByteArray& rgb, const QByteArray& to,
                                   int intent = INTENT_PERCEPTUAL, cmsUInt32Number flags = cmsFLAGS_BLACKPOINTCOMPENSATION)
{
    const std::vector<uint8_t> in = CmTestTriples(image);
    std::vector<uint8_t> out(in.size());
    // The last argument is a count of pixels, not bytes, hence the division by three.
    icc_test::Convert(rgb, TYPE_RGB_8, to, TYPE_RGB_8, intent, flags, in.data(), out.data(), int(in.size() / 3));
    return CmTestWithTriples(image, out);
}

bool CmTestLoad(CColorManager& cm, int slot, const QByteArray& bytes)
{
    return cm.SetProfileFromMemory(slot, bytes.constData(), bytes.size());
}

// The profiles are built once for the suite and shared through static pointers, so tests must
// treat them as read-only. A test that wants a damaged profile copies the bytes first, as
// BadProfileKeepsTheOldOne does.
struct ColorProfiles : ::testing::Test {
    // Runs once for each suite that uses this fixture or one derived from it, so EmbeddedProfiles
    // gets its own run over the same static pointers. That works because the teardown of the
    // earlier suite has already freed them.
    static void SetUpTestSuite()
    {
        srgb = new QByteArray(icc_test::SrgbProfile());
        gamma18 = new QByteArray(icc_test::GammaRgbProfile(1.8, "Gamma 1.8"));
        gamma10 = new QByteArray(icc_test::GammaRgbProfile(1.0, "Linear"));
        cmyk = new QByteArray(icc_test::CmykProfile());
        grey = new QByteArray(icc_test::GreyProfile());
    }
    static void TearDownTestSuite()
    {
        // The loop goes over the addresses of the pointers, so that the null is written to the
        // static members and not to copies of them.
        for (QByteArray** p : {&srgb, &gamma18, &gamma10, &cmyk, &grey}) {
            delete *p;
            *p = nullptr;
        }
    }
    static QByteArray* srgb;
    static QByteArray* gamma18;
    static QByteArray* gamma10;
    static QByteArray* cmyk;
    static QByteArray* grey;
};
QByteArray* ColorProfiles::srgb = nullptr;
QByteArray* ColorProfiles::gamma18 = nullptr;
QByteArray* ColorProfiles::gamma10 = nullptr;
QByteArray* ColorProfiles::cmyk = nullptr;
QByteArray* ColorProfiles::grey = nullptr;

TEST_F(ColorProfiles, TestProfilesOpen)
{
    for (const QByteArray* p : {srgb, gamma18, gamma10, cmyk, grey}) {
        ASSERT_FALSE(p->isEmpty());
        // The handle belongs to the caller. The assertion after it leaves the test only when there
        // is no handle, so none is left open.
        cmsHPROFILE h = icc_test::Open(*p);
        ASSERT_NE(h, nullptr);
        cmsCloseProfile(h);
    }
}

// Which transforms come into being for which slots.
TEST_F(ColorProfiles, TransformsExistForTheirProfiles)
{
    // The first five fields are what goes in, the last three which transforms must come out.
    struct Case {
        bool rgb, cmyk, monitor, builtIn, useMonitor;
        bool display, proof, cmykToDisplay;
    };
    // The display transform needs the RGB profile and a destination, CMYK-to-display needs the
    // CMYK profile and a destination, and the proof needs all three. The third row shows the
    // difference: with CMYK alone, only CMYK-to-display exists.
    const Case cases[] = {
        {false, false, false, true, true, false, false, false},
        {true, false, false, true, true, true, false, false},
        {false, true, false, true, true, false, false, true},
        {true, true, false, true, true, true, true, true},
        {true, true, false, false, true, false, false, false},  // no display destination at all
        {true, true, true, false, true, true, true, true},      // the monitor stands in
        {true, true, true, false, false, false, false, false},  // not used: slot 0, which is empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rgb << c.cmyk << c.monitor << c.builtIn << c.useMonitor);
        CColorManager cm;
        if (c.rgb) {
            ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotRgb, *gamma18));
        }
        if (c.cmyk) {
            ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotCmyk, *cmyk));
        }
        if (c.monitor) {
            ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotMonitor, *gamma10));
        }
        // A new manager already holds the built-in profile, so only its absence has to be
        // arranged.
        if (!c.builtIn)
            cm.ClearProfileSlot(CColorManager::kSlotBuiltIn);
        cm.SetUseMonitorProfile(c.useMonitor);
        // This asks whether a display profile is loaded, not whether it is used. In the last row
        // the monitor profile is loaded but switched off, so the answer is true although no
        // display transform can be made.
        EXPECT_EQ(cm.HasDisplayProfile(), c.builtIn || c.monitor);
        // Asked before CreateTransforms is called, so it has to give the right answer without that
        // call.
        EXPECT_EQ(cm.HasDisplayTransform(), c.display);
        // The return value tells whether the proof is possible, not whether some transform was
        // made: with the RGB profile alone it is false although the display transform exists.
        EXPECT_EQ(cm.CreateTransforms(), c.proof);
        EXPECT_EQ(cm.HasTransform(CColorManager::kTransformCmykToDisplay), c.cmykToDisplay);

        // Without the display transform nothing is converted, however it is set.
        cm.SetEnabled(true);
        // The CMYK view is on in every row, so the row with only a CMYK profile also shows that a
        // lone CMYK-to-display transform leaves the image as it was.
        cm.SetCmykView(true);
        koru::CImage32 image = CmTestImage();
        cm.ApplyToImage(image);
        EXPECT_EQ(image.Equals(CmTestImage()), !c.display);
    }
}

// Program intents 0..3 map to Little CMS's 0, 2, 1, 3 (anything else perceptual), with black point
// compensation as the only flag; the synthetic CMYK profile separates differently per intent.
TEST_F(ColorProfiles, IntentAndFlagsReachTheTransforms)
{
    struct Case {
        int intent;
        bool blackPoint;
        int lcmsIntent;
        cmsUInt32Number flags;
    };
    // The order of the first three rows matters, since the comparisons after the loop pick their
    // outputs by index. The last two rows try a number above the range and one below it.
    const Case cases[] = {
        {0, true, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION},
        {1, true, INTENT_SATURATION, cmsFLAGS_BLACKPOINTCOMPENSATION},
        {2, true, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION},
        {2, false, INTENT_RELATIVE_COLORIMETRIC, 0},
        {3, false, INTENT_ABSOLUTE_COLORIMETRIC, 0},
        {7, true, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION},
        {-1, false, INTENT_PERCEPTUAL, 0},
    };
    const std::vector<uint8_t> rgb = CmTestTriples(CmTestImage());
    const int n = int(rgb.size() / 3);
    std::vector<std::vector<uint16_t>> outputs;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "intent " << c.intent << " bpc " << c.blackPoint);
        EXPECT_EQ(CColorManager::LcmsIntent(c.intent), c.lcmsIntent);
        CColorManager cm;
        ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotRgb, *srgb));
        ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotCmyk, *cmyk));
        // The intent and the flag are set before the first conversion, because a transform that
        // has been made keeps its old settings until a rebuild.
        cm.SetIntent(c.intent);
        cm.SetBlackPointCompensation(c.blackPoint);
        EXPECT_EQ(cm.TransformFlags(), c.flags);
        cm.SetCmykView(true);
        // The two buffers start with different values, so they cannot come out equal when neither
        // call writes anything. Four inks for each of the 20 pixels make 80 words.
        std::vector<uint16_t> got(size_t(n) * 4, 0xABCD), want(size_t(n) * 4, 0);
        cm.TransformRgbToCmyk(rgb.data(), got.data(), unsigned(n));
        icc_test::Convert(*srgb, TYPE_RGB_8, *cmyk, TYPE_CMYK_16, c.lcmsIntent, c.flags, rgb.data(), want.data(), n);
        EXPECT_EQ(got, want);
        outputs.push_back(got);
    }
    // The intents are told apart by the output: perceptual, saturation and relative separate differently.
    EXPECT_NE(outputs[0], outputs[1]);
    // Equality with the by-hand result alone would also hold if the profile separated alike under
    // every intent, and a wrong mapping would then go unseen. These inequalities rule that out.
    EXPECT_NE(outputs[0], outputs[2]);
    EXPECT_NE(outputs[1], outputs[2]);

    // The black point flag shows in a relative display conversion into a destination whose black is lifted
    // (Little CMS compensates v4 perceptual conversions whatever the flag says).
    const QByteArray lifted = icc_test::LiftedBlackRgbProfile();
    const koru::CImage32 source = CmTestImage();
    std::vector<koru::CImage32> shown;
    for (const bool blackPoint : {true, false}) {
        CColorManager cm;
        ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotRgb, *srgb));
        // SetUseMonitorProfile is not called here, so the lifted profile becomes the destination
        // only because a new manager uses its monitor profile by default.
        ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotMonitor, lifted));
        cm.SetBlackPointCompensation(blackPoint);
        cm.SetIntent(CColorManager::kIntentRelative);
        cm.SetEnabled(true);
        koru::CImage32 image = CmTestImage();
        cm.ApplyToImage(image);
        EXPECT_TRUE(image.Equals(CmTestDisplayByHand(source, *srgb, lifted, INTENT_RELATIVE_COLORIMETRIC,
                                                     blackPoint ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0)))
            << blackPoint;
        shown.push_back(image);
    }
    // Proves that the flag has a visible effect on these colours. Without it both by-hand
    // comparisons could pass with the flag ignored on either side.
    EXPECT_FALSE(shown[0].Equals(shown[1]));
}

// The first case converts although SetEnabled is never called and a new manager starts switched
// off. The export path thus depends on the profiles and the CMYK view, not on the display switch.
TEST_F(ColorProfiles, ExportConversionNeedsTheDisplayTransformAndTheCmykView)
{
    const uint8_t rgb[6] = {10, 200, 30, 255, 0, 0};
    struct Case {
        bool rgbProfile, cmykView;
        bool converts;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        CColorManager cm;
        if (c.rgbProfile) {
            ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotRgb, *srgb));
        }
        ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotCmyk, *cmyk));
        cm.SetCmykView(c.cmykView);
        // Known values in all eight words, four inks for each of the two pixels, so that a call
        // that does nothing can be told from one that writes.
        uint16_t out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        cm.TransformRgbToCmyk(rgb, out, 2);
        // Looks at both ends of the first pixel and at the last word of the second, so a
        // conversion that stopped after one pixel would still leave 8 in the last place.
        const bool untouched = out[0] == 1 && out[3] == 4 && out[7] == 8;
        EXPECT_EQ(!untouched, c.converts) << c.rgbProfile << c.cmykView;
    }
}

// The display destination is the monitor profile when it is used and loaded, else the built-in sRGB.
TEST_F(ColorProfiles, DisplayDestination)
{
    const koru::CImage32 source = CmTestImage();
    // No profile is loaded into this one, so its display name is that of the built-in destination,
    // which the cases below compare with.
    CColorManager builtIn;
    const std::string builtInName = builtIn.GetDisplayProfileName();
    EXPECT_FALSE(builtInName.empty());
    struct Case {
        bool monitor, useMonitor, expectMonitor;
    };
    // The third case is the one that separates loaded from used: the monitor profile is present
    // but switched off, and the built-in one must be chosen.
    for (const Case c : {Case{false, true, false}, Case{true, true, true}, Case{true, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.monitor << c.useMonitor);
        CColorManager cm;
        ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotRgb, *gamma18));
        if (c.monitor) {
            ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotMonitor, *gamma10));
        }
        cm.SetUseMonitorProfile(c.useMonitor);
        cm.SetEnabled(true);
        // "Linear" is the description that gamma10 was created with in SetUpTestSuite.
        EXPECT_EQ(cm.GetDisplayProfileName(), c.expectMonitor ? std::string("Linear") : builtInName);
        koru::CImage32 image = CmTestImage();
        cm.ApplyToImage(image);
        const koru::CImage32 want = CmTestDisplayByHand(source, *gamma18, c.expectMonitor ? *gamma10 : QByteArray());
        EXPECT_TRUE(image.Equals(want));
        // Guards the check before it: the profiles must really change these colours, or an image
        // left alone could pass.
        EXPECT_FALSE(image.Equals(source));
    }
}

// The soft proof is the RGB-to-CMYK and the CMYK-to-display transforms run one after the other; alpha stays.
TEST_F(ColorProfiles, SoftProofIsTwoTransformsByHand)
{
    const koru::CImage32 source = CmTestImage();
    CColorManager cm;
    ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotRgb, *gamma18));
    ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotCmyk, *cmyk));
    cm.SetEnabled(true);
    cm.SetCmykView(true);
    koru::CImage32 image = CmTestImage();
    cm.ApplyToImage(image);

    const std::vector<uint8_t> in = CmTestTriples(source);
    const int n = int(in.size() / 3);
    // The inks stay at 16 bits between the two steps. An 8-bit buffer here would round them and
    // the final bytes could differ from the manager's.
    std::vector<uint16_t> inks(size_t(n) * 4);
    std::vector<uint8_t> out(in.size());
    icc_test::Convert(*gamma18, TYPE_RGB_8, *cmyk, TYPE_CMYK_16, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION,
                      in.data(), inks.data(), n);
    icc_test::Convert(*cmyk, TYPE_CMYK_16, QByteArray(), TYPE_RGB_8, INTENT_PERCEPTUAL,
                      cmsFLAGS_BLACKPOINTCOMPENSATION, inks.data(), out.data(), n);
    EXPECT_TRUE(image.Equals(CmTestWithTriples(source, out)));
    // The proof must also differ from the plain display conversion, which shows that the way
    // through CMYK was taken.
    EXPECT_FALSE(image.Equals(CmTestDisplayByHand(source, *gamma18, QByteArray())));
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            EXPECT_EQ(image.RowAddress(y)[x] >> 24, source.RowAddress(y)[x] >> 24);

    // Off, nothing changes.
    cm.SetEnabled(false);
    // The switch acts at once, with no rebuild: the transforms still exist but are not applied.
    koru::CImage32 off = CmTestImage();
    cm.ApplyToImage(off);
    EXPECT_TRUE(off.Equals(source));
}

// Whole images of noise, narrow and wide, small and large enough for bands of rows on the parallel-for,
// serially and on every thread: each pixel as the by-hand conversion of its triplet, alpha kept.
TEST_F(ColorProfiles, WholeImagesOfEveryWidthEqualTheConversionByHand)
{
    struct Case {
        int w, h;
        bool proof, threads;
    };
    // None of the widths is a multiple of four, so leftover pixels at a row's end are covered. The
    // 1031 by 300 image, 309300 pixels, runs both threaded and serially against the same expected
    // result, so the two ways must agree.
    const Case cases[] = {{1, 3, false, true},     {7, 5, true, false},     {130, 9, false, false},
                          {1031, 300, false, true}, {1031, 300, false, false}, {517, 600, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << (c.proof ? " proof" : "")
                                          << (c.threads ? " threads" : " serial"));
        koru::CImage32 source(c.w, c.h);
        // The noise depends only on the width, so every run repeats it and both 1031-wide cases
        // get the same pixels. The arithmetic wraps at 32 bits, which is well defined for unsigned
        // values.
        uint32_t s = 0x2545F491u + uint32_t(c.w);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                s = s * 1664525u + 1013904223u;
                // The whole word is used as the pixel, so alpha is noise as well and any change to
                // it would show.
                source.SetPixel(x, y, s);
            }
        const std::vector<uint8_t> in = CmTestTriples(source);
        const int n = int(in.size() / 3);
        std::vector<uint8_t> out(in.size());
        if (c.proof) {
            std::vector<uint16_t> inks(size_t(n) * 4);
            icc_test::Convert(*gamma18, TYPE_RGB_8, *cmyk, TYPE_CMYK_16, INTENT_PERCEPTUAL,
                              cmsFLAGS_BLACKPOINTCOMPENSATION, in.data(), inks.data(), n);
            icc_test::Convert(*cmyk, TYPE_CMYK_16, QByteArray(), TYPE_RGB_8, INTENT_PERCEPTUAL,
                              cmsFLAGS_BLACKPOINTCOMPENSATION, inks.data(), out.data(), n);
        } else {
            icc_test::Convert(*gamma18, TYPE_RGB_8, QByteArray(), TYPE_RGB_8, INTENT_PERCEPTUAL,
                              cmsFLAGS_BLACKPOINTCOMPENSATION, in.data(), out.data(), n);
        }
        CColorManager cm;
        ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotRgb, *gamma18));
        ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotCmyk, *cmyk));
        cm.SetEnabled(true);
        cm.SetCmykView(c.proof);
        cm.CreateAllTransforms();
        // ApplyToImage works in place, so it gets a copy, and the source stays as it was for the
        // comparison.
        koru::CImage32 image(source);
        // This is a global setting, not one of the manager. It comes after the last ASSERT, which
        // could leave the test early, and is switched back right after the call, so later tests do
        // not run serially by accident.
        SetMultiThreadEnabled(c.threads);
        cm.ApplyToImage(image);
        SetMultiThreadEnabled(true);
        EXPECT_TRUE(image.Equals(CmTestWithTriples(source, out)));
    }
}

// A made transform stays until a rebuild: a new monitor profile or a new intent shows only after it.
TEST_F(ColorProfiles, SettingChangesNeedARebuild)
{
    const koru::CImage32 source = CmTestImage();
    CColorManager cm;
    ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotRgb, *gamma18));
    cm.SetEnabled(true);
    // Makes the display transform while the built-in profile is still the destination. Loading the
    // monitor profile before this line would leave nothing stale to observe.
    cm.CreateAllTransforms();
    ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotMonitor, *gamma10));
    koru::CImage32 before = CmTestImage();
    cm.ApplyToImage(before);
    EXPECT_TRUE(before.Equals(CmTestDisplayByHand(source, *gamma18, QByteArray())));
    cm.RebuildTransforms();
    koru::CImage32 after = CmTestImage();
    cm.ApplyToImage(after);
    EXPECT_TRUE(after.Equals(CmTestDisplayByHand(source, *gamma18, *gamma10)));

    ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotCmyk, *cmyk));
    cm.SetCmykView(true);
    const std::vector<uint8_t> rgb = CmTestTriples(source);
    const int n = int(rgb.size() / 3);
    // One buffer for each stage: before the intent changes, after the change without a rebuild,
    // and after the rebuild. The second must equal the first, and only the third may differ.
    std::vector<uint16_t> perceptual(size_t(n) * 4), stale(size_t(n) * 4), saturated(size_t(n) * 4);
    cm.TransformRgbToCmyk(rgb.data(), perceptual.data(), unsigned(n));
    cm.SetIntent(CColorManager::kIntentSaturation);
    cm.TransformRgbToCmyk(rgb.data(), stale.data(), unsigned(n));
    EXPECT_EQ(stale, perceptual);
    cm.RebuildTransforms();
    cm.TransformRgbToCmyk(rgb.data(), saturated.data(), unsigned(n));
    EXPECT_NE(saturated, perceptual);
}

// The receiver fills all three slots and the other only the RGB one, so the copy must replace one
// profile and leave two alone. Settings have no such exception and are all taken over.
TEST_F(ColorProfiles, CopyFromKeepsWhatTheOtherLacks)
{
    CColorManager mine;
    ASSERT_TRUE(CmTestLoad(mine, CColorManager::kSlotRgb, *srgb));
    ASSERT_TRUE(CmTestLoad(mine, CColorManager::kSlotCmyk, *cmyk));
    ASSERT_TRUE(CmTestLoad(mine, CColorManager::kSlotMonitor, *gamma10));
    CColorManager other;
    ASSERT_TRUE(CmTestLoad(other, CColorManager::kSlotRgb, *gamma18));
    // Each of these five settings is moved away from what a new manager starts with, so one that
    // was not copied would show in the checks below.
    other.SetEnabled(true);
    other.SetCmykView(true);
    other.SetIntent(CColorManager::kIntentAbsolute);
    other.SetBlackPointCompensation(false);
    other.SetUseMonitorProfile(false);

    mine.CopyFrom(other);
    EXPECT_EQ(mine.GetRgbProfileBytes(), *gamma18);
    EXPECT_EQ(mine.GetRgbProfileName(), "Gamma 1.8");
    EXPECT_EQ(mine.GetCmykProfileBytes(), *cmyk);
    // Kept although the copied setting says not to use it: the profile and the choice to use it
    // are separate.
    EXPECT_EQ(mine.GetMonitorProfileBytes(), *gamma10);
    EXPECT_TRUE(mine.IsEnabled());
    EXPECT_TRUE(mine.IsCmykView());
    EXPECT_EQ(mine.GetIntent(), CColorManager::kIntentAbsolute);
    EXPECT_FALSE(mine.GetBlackPointCompensation());
    EXPECT_FALSE(mine.UseMonitorProfile());
    // Rebuilt with the copied settings: the proof transforms exist.
    EXPECT_TRUE(mine.HasTransform(CColorManager::kTransformRgbToCmyk));
    EXPECT_TRUE(mine.HasTransform(CColorManager::kTransformCmykToDisplay));
}

// A restore empties the slots the snapshot lacks, which CopyFrom keeps.
TEST_F(ColorProfiles, RestoreFromGivesTheSnapshotExactly)
{
    // Its CMYK and monitor slots stay empty on purpose. They are what the restore has to carry
    // over as empty.
    CColorManager snapshot;
    ASSERT_TRUE(CmTestLoad(snapshot, CColorManager::kSlotRgb, *gamma18));
    snapshot.SetIntent(CColorManager::kIntentSaturation);
    snapshot.SetEnabled(true);
    CColorManager live;
    ASSERT_TRUE(CmTestLoad(live, CColorManager::kSlotRgb, *srgb));
    ASSERT_TRUE(CmTestLoad(live, CColorManager::kSlotCmyk, *cmyk));
    ASSERT_TRUE(CmTestLoad(live, CColorManager::kSlotMonitor, *gamma10));
    // The live manager differs from the snapshot in every setting checked below, so each
    // expectation can only be met by the restore.
    live.SetIntent(CColorManager::kIntentAbsolute);
    live.SetCmykView(true);
    live.SetBlackPointCompensation(false);

    live.RestoreFrom(snapshot);
    EXPECT_EQ(live.GetRgbProfileBytes(), *gamma18);
    EXPECT_FALSE(live.HasCmykProfile());
    // The bytes and the name must go together with the profile, or a caller that saves or shows
    // them would still see the old one.
    EXPECT_TRUE(live.GetCmykProfileBytes().isEmpty());
    EXPECT_FALSE(live.HasMonitorProfile());
    EXPECT_EQ(live.GetCmykProfileName(), "");
    EXPECT_EQ(live.GetIntent(), CColorManager::kIntentSaturation);
    EXPECT_TRUE(live.IsEnabled());
    EXPECT_FALSE(live.IsCmykView());
    EXPECT_TRUE(live.GetBlackPointCompensation());
    EXPECT_TRUE(live.HasTransform(CColorManager::kTransformDisplay));
    EXPECT_FALSE(live.HasTransform(CColorManager::kTransformRgbToCmyk));
}

// Bytes that do not open, a bad slot or too many bytes change nothing.
TEST_F(ColorProfiles, BadProfileKeepsTheOldOne)
{
    CColorManager cm;
    ASSERT_TRUE(CmTestLoad(cm, CColorManager::kSlotRgb, *gamma18));
    cm.SetEnabled(true);
    // Besides checking, this makes sure that the display transform exists before the failed loads,
    // so the check further down can tell that they did not drop it.
    ASSERT_TRUE(cm.HasDisplayTransform());
    QByteArray garbage = *gamma18;
    // Only the signature at offset 36 of the header is changed. The length and all other bytes
    // stay valid, so the refusal comes from this field alone.
    garbage.replace(36, 4, "XXXX");  // the "acsp" signature
    const char junk[] = "not a profile";
    EXPECT_FALSE(CmTestLoad(cm, CColorManager::kSlotRgb, garbage));
    EXPECT_FALSE(cm.LoadRgbProfile(junk, sizeof junk));
    EXPECT_FALSE(cm.LoadRgbProfile(nullptr, 100));
    EXPECT_FALSE(cm.LoadRgbProfile(gamma18->constData(), 0));
    // The size given is far more than the buffer holds, so it has to be refused on the number
    // alone, before a single byte is read.
    EXPECT_FALSE(cm.LoadRgbProfile(gamma18->constData(), CColorManager::kMaxProfileBytes + 1));
    for (int slot : {-1, 4})
        EXPECT_FALSE(CmTestLoad(cm, slot, *srgb)) << slot;
    EXPECT_TRUE(cm.HasRgbProfile());
    EXPECT_EQ(cm.GetRgbProfileBytes(), *gamma18);
    EXPECT_EQ(cm.GetRgbProfileName(), "Gamma 1.8");
    EXPECT_TRUE(cm.HasTransform(CColorManager::kTransformDisplay));

    cm.ClearRgbProfile();
    EXPECT_FALSE(cm.HasRgbProfile());
    EXPECT_TRUE(cm.GetRgbProfileBytes().isEmpty());
    EXPECT_TRUE(cm.GetRgbProfileName().empty());
    // There is nothing to compare here: the call passes by returning without harm.
    cm.ClearProfileSlot(9);  // ignored
}

TEST_F(ColorProfiles, ClassifyProfile)
{
    struct Case {
        const QByteArray* bytes;
        bool result;
        int kind;
        const char* description;
    };
    const QByteArray junk("0123456789", 10);
    // The outputs follow separate rules. The grey profile opens, so its description is written,
    // but its kind is not supported and the kind stays at -7. Bytes that do not open leave both as
    // they were.
    const Case cases[] = {
        {gamma18, true, CColorManager::kProfileKindRgb, "Gamma 1.8"},
        {cmyk, true, CColorManager::kProfileKindCmyk, "Test CMYK"},
        {grey, false, -7, "Test grey"},
        {&junk, false, -7, "unchanged"},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, so that an untouched output can be told from one written by
        // the case before.
        int kind = -7;
        std::string description = "unchanged";
        EXPECT_EQ(CColorManager::ClassifyProfile(c.bytes->constData(), c.bytes->size(), kind, description), c.result);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(description, c.description);
    }
}

// ---- Embedded profiles ----

struct EmbeddedProfiles : ColorProfiles {
    // Each test gets its own folder, which is removed with the fixture, so tests cannot read each
    // other's files.
    QTemporaryDir dir;
    // Writes the bytes to a file in the temporary folder and returns its path. Truncation lets a
    // loop reuse one name without a longer earlier file showing through. A failed or short write
    // is recorded as a failure, but the path is still returned and the test goes on.
    QString Write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << name;
        return path;
    }
};

// A profile split over three ICC segments, with a foreign APP2 segment among them, reads back whole; the
// transforms are made and colour management switches on.
TEST_F(EmbeddedProfiles, JpegProfileOverSeveralSegments)
{
    const QByteArray jpeg = icc_test::QtJpeg();
    ASSERT_FALSE(jpeg.isEmpty());
    CColorManager split;
    split.ReadJpegIccProfile(Write("three.jpg", icc_test::JpegWithProfile(jpeg, *gamma18, 3, true)));
    EXPECT_EQ(split.GetRgbProfileBytes(), *gamma18);
    EXPECT_TRUE(split.IsEnabled());
    EXPECT_TRUE(split.HasTransform(CColorManager::kTransformDisplay));

    // No ICC segment: nothing changes.
    CColorManager plain;
    plain.ReadJpegIccProfile(Write("plain.jpg", jpeg));
    EXPECT_FALSE(plain.HasRgbProfile());
    EXPECT_FALSE(plain.IsEnabled());
}

TEST_F(EmbeddedProfiles, JpegScanStopsAtBadSegments)
{
    const QByteArray jpeg = icc_test::QtJpeg();
    // One complete segment, number 1 of 1. The cases below place it after a bad segment to see
    // whether the scan ever reaches it.
    const QByteArray whole = icc_test::JpegApp2(icc_test::IccIdentifier(), 1, 1, *gamma18);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool loads;
    };
    // The length 0x000A counts its own two bytes, which leaves 8 bytes of data. An ICC segment
    // needs 14 before any profile: the 12-byte identifier, the number and the count. The explicit
    // size keeps the zero byte, at which a plain C string would end.
    QByteArray shortApp2("\xFF\xE2\x00\x0A", 4);
    shortApp2.append(QByteArray(8, 'x'));
    // A JPEG length includes its own two bytes, so anything below 2 is impossible. A scan that
    // trusted it could not move forward correctly.
    QByteArray zeroLength("\xFF\xE1\x00\x00", 4);
    // In both "ends the scan" rows a good segment follows the bad one, so skipping the bad one
    // instead of stopping would load the profile and fail the row. The foreign identifier differs
    // in one letter only, and the non-JPEG starts with the end marker FF D9 in place of FF D8.
    const Case cases[] = {
        {"whole", icc_test::JpegWithSegments(jpeg, {whole}), true},
        {"foreign identifier only",
         icc_test::JpegWithSegments(jpeg, {icc_test::JpegApp2(QByteArray("ICC_PROFILX\0", 12), 1, 1, *gamma18)}),
         false},
        {"APP2 shorter than its header ends the scan", icc_test::JpegWithSegments(jpeg, {shortApp2, whole}), false},
        {"length below 2 ends the scan", icc_test::JpegWithSegments(jpeg, {zeroLength, whole}), false},
        {"not a JPEG", QByteArray("\xFF\xD9", 2) + whole, false},
        {"cut inside the profile", icc_test::JpegWithSegments(jpeg, {whole}).left(whole.size() / 2), false},
    };
    for (const Case& c : cases) {
        CColorManager cm;
        cm.ReadJpegIccProfile(Write("case.jpg", c.bytes));
        EXPECT_EQ(cm.HasRgbProfile(), c.loads) << c.what;
    }
}

TEST_F(EmbeddedProfiles, PngIccpChunk)
{
    // The two results are separate: one says that a whole iCCP chunk was found, the other that it
    // gave a usable profile. Five rows find a chunk but only the first loads, so a caller must not
    // read true as loaded.
    struct Case {
        const char* what;
        QByteArray bytes;
        bool result, loads;
    };
    const QByteArray noNul("a name that runs to the end");
    // Four letters, the NUL that ends the name and the method byte 0, with no compressed data
    // after them.
    QByteArray nameOnly("name\0\0", 6);
    QByteArray cut = icc_test::PngWithIccp(*gamma18, 0);
    // Keeps the four letters of the type and 16 bytes of data, so the length that the chunk
    // declares runs past the end of the file.
    cut = cut.left(cut.indexOf("iCCP") + 20);
    // The compression is valid here and only the result is wrong, so this reaches the opening of
    // the profile, not just the inflation.
    QByteArray notAProfile = icc_test::IccpData(QByteArray("definitely not a profile"), 0);
    const Case cases[] = {
        {"method 0", icc_test::PngWithIccp(*gamma18, 0), true, true},
        {"method 1", icc_test::PngWithIccp(*gamma18, 1), true, false},
        {"no iCCP", icc_test::PngWith({}), false, false},
        {"name without NUL", icc_test::PngWith({icc_test::PngChunk("iCCP", noNul)}), true, false},
        {"name and method only", icc_test::PngWith({icc_test::PngChunk("iCCP", nameOnly)}), true, false},
        {"inflates to no profile", icc_test::PngWith({icc_test::PngChunk("iCCP", notAProfile)}), true, false},
        {"chunk cut by the end", cut, false, false},
        {"empty file", QByteArray(), false, false},
    };
    for (const Case& c : cases) {
        CColorManager cm;
        EXPECT_EQ(cm.ReadPngIccProfile(Write("case.png", c.bytes)), c.result) << c.what;
        EXPECT_EQ(cm.HasRgbProfile(), c.loads) << c.what;
        // Colour management follows the load, not the return value: a chunk that was found but not
        // usable must leave it off.
        EXPECT_EQ(cm.IsEnabled(), c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(cm.GetRgbProfileBytes(), *gamma18);
        }
    }
}

// No more than 64 MiB of profile reach Little CMS: the profile padded to one byte more is ignored (it would
// open: its header tells its own size). Inflation itself stops there (the bounded zlib append).
TEST_F(EmbeddedProfiles, PngProfileInflationIsCapped)
{
    QByteArray padded = *gamma18;
    // Fills up to exactly kMaxProfileBytes + 1, the smallest size that must be refused.
    padded.append(QByteArray(CColorManager::kMaxProfileBytes - gamma18->size() + 1, '\0'));
    // zlib's fastest level: a run of zeros this long is slow to compress at the default one.
    QByteArray stream(int(compressBound(uLong(padded.size()))), '\0');
    // Goes in as the room in the buffer and comes back as the bytes really written, which is why
    // the stream is cut to it afterwards.
    uLongf length = uLongf(stream.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(stream.data()), &length,
                        reinterpret_cast<const Bytef*>(padded.constData()), uLong(padded.size()), 1),
              Z_OK);
    stream.resize(int(length));
    // The name, its NUL and method 0, five bytes in all. The size must be given, since the literal
    // contains zero bytes.
    QByteArray data("big\0\0", 5);
    data.append(stream);
    CColorManager cm;
    // Still true, because the chunk itself is whole. Only the profile inside it is refused.
    EXPECT_TRUE(cm.ReadPngIccProfile(Write("big.png", icc_test::PngWith({icc_test::PngChunk("iCCP", data)}))));
    EXPECT_FALSE(cm.HasRgbProfile());
}

// Prefixes of the files and copies with one flipped byte are read without a crash.
TEST_F(EmbeddedProfiles, DamagedFilesNeverCrash)
{
    const QByteArray files[] = {icc_test::JpegWithProfile(icc_test::QtJpeg(), *gamma18, 3, true),
                                icc_test::PngWithIccp(*gamma18, 0)};
    for (int f = 0; f < 2; ++f) {
        const QByteArray& good = files[f];
        // Reads the bytes through a new manager each time, so no case inherits a profile from the
        // one before.
        const auto read = [&](const QByteArray& bytes) {
            CColorManager cm;
            const QString path = Write(f == 0 ? "damaged.jpg" : "damaged.png", bytes);
            if (f == 0)
                cm.ReadJpegIccProfile(path);
            else
                cm.ReadPngIccProfile(path);
            // Damage may or may not hit the profile, so either outcome is allowed. What must hold
            // is that the slot and its stored bytes agree: both there or both missing.
            EXPECT_EQ(cm.HasRgbProfile(), !cm.GetRgbProfileBytes().isEmpty());
        };
        // Starts at length 0, the empty file, and then takes every 37th length, a sample of the
        // cuts and not all of them.
        for (int n = 0; n < good.size(); n += 37)
            read(good.left(n));
        for (int i = 0; i < good.size(); i += 53) {
            QByteArray bad = good;
            // Inverts all eight bits of the byte, so 0xD8 becomes 0x27. Writing through the index
            // detaches the copy from the shared data, so the good file stays whole for the next
            // round.
            bad[i] = char(bad[i] ^ 0xFF);
            read(bad);
        }
    }
}

}  // namespace
