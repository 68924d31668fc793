// Properties every colour engine shares: sparse layers cost nothing, full coverage on 64-bit layers
// equals no selection on opaque pixels, and the task frame's result does not depend on the threads.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "colour_fixture.h"
#include "core/util/parallel_for.h"
#include "filters/colour_tasks.h"
#include "filters/hue_saturation.h"
#include "filters/monochrome.h"
#include "filters/tone.h"
#include "tools/base/gradient.h"

using colour_fixture::AllocatedTiles;
using colour_fixture::FillRandom;
using colour_fixture::MaskArea;
using colour_fixture::Pixels;
using colour_fixture::WholeArea;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

namespace {

// Only the second stop's opacity can be chosen; the first keeps the TGradientStop default.
CGradient TwoStopGradient(uint32_t from, uint32_t to, double toOpacity = 1.0)
{
    CGradient g;
    TGradientStop a, b;
    a.position = 0.0;
    a.colour = from;
    b.position = 1.0;
    b.colour = to;
    b.opacity = toOpacity;
    g.stops = {a, b};
    return g;
}

// The engines take the gradient by address, so it is a function-local static: built once, and
// valid for as long as any stored lambda may use it.
const CGradient& SampleGradient()
{
    static const CGradient g = TwoStopGradient(0xFF2040C0u, 0xFFF0E010u);
    return g;
}

// One entry for each 16-bit value, falling from 65535 at index 0 to 32767.5 at index 65535. The
// slope of one half inverts the tones and leaves odd indexes with a fraction, so the engine also
// has to deal with entries that are not whole numbers.
const std::vector<double>& Curve16()
{
    static const std::vector<double> c = [] {
        std::vector<double> v(65536);
        for (int i = 0; i < 65536; ++i)
            v[size_t(i)] = 65535.0 - i * 0.5;
        return v;
    }();
    return c;
}

// Binds an engine's own parameters into one call shape, so a test can loop over all of them with
// just an area and an image. The name labels failures and also serves to pick out an engine that a
// test must skip.
template <class TTiled>
struct TEngine {
    std::string name;
    std::function<void(const TFilterArea&, TTiled&)> run;
};

// The lambdas run after this function has returned. They may therefore use balance and curve
// without capturing them, because both are static, but the local lv has to be captured by value.
std::vector<TEngine<CImageTile32>> Engines32()
{
    static const TColorBalanceParams balance{200, 0, 0, 40, 0, 90};
    // One entry per 8-bit value, from 255 at index 0 down to 76.5 at index 255.
    static const std::vector<double> curve = [] {
        std::vector<double> v(256);
        for (int i = 0; i < 256; ++i)
            v[size_t(i)] = 255.0 - i * 0.7;
        return v;
    }();
    TLevelParams lv;
    lv.gamma = 1.7;
    return {
        {"BrightnessContrast32", [](const TFilterArea& a, CImageTile32& i) { BrightnessContrast32(a, i, 20, 30); }},
        {"Levels32", [lv](const TFilterArea& a, CImageTile32& i) { Levels32(a, i, lv, lv, lv); }},
        {"ToneCurve32",
         [](const TFilterArea& a, CImageTile32& i) { ToneCurve32(a, i, curve.data(), curve.data(), curve.data()); }},
        {"Posterize32", [](const TFilterArea& a, CImageTile32& i) { Posterize32(a, i, 5); }},
        {"Negative32", [](const TFilterArea& a, CImageTile32& i) { Negative32(a, i); }},
        {"Hls32", [](const TFilterArea& a, CImageTile32& i) { Hls32(a, i, 77.0, 1.3, 0.6); }},
        {"ColorBalance32", [](const TFilterArea& a, CImageTile32& i) { ColorBalance32(a, i, &balance); }},
        {"GradientMap32",
         [](const TFilterArea& a, CImageTile32& i) { GradientMap32(a, i, &SampleGradient(), 0, 0); }},
        {"ChannelOp32", [](const TFilterArea& a, CImageTile32& i) { ChannelOp32(a, i, 0, 3, 10, 5); }},
        {"ChromaticAberration32",
         [](const TFilterArea& a, CImageTile32& i) {
             // This engine takes a second image besides the one it changes. The copy is made
             // inside the lambda, so every run starts from the current pixels of its own image and
             // never from those of an earlier run.
             CImageTile32 copy;
             copy.CopyFrom(i);
             ChromaticAberration32(a, i, &copy, 7, -3);
         }},
        {"MonoRgb32", [](const TFilterArea& a, CImageTile32& i) { MonoRgb32(a, i); }},
        {"MonoY32", [](const TFilterArea& a, CImageTile32& i) { MonoY32(a, i); }},
        {"LineExtract32", [lv](const TFilterArea& a, CImageTile32& i) { LineExtract32(a, lv, i); }},
    };
}

// Same scheme as Engines32 with other parameter values. A new entry here is picked up by all three
// tests, so it must leave empty tiles unallocated, match full coverage with no selection, and not
// depend on threading.
std::vector<TEngine<CImageTile64>> Engines64()
{
    TLevelParams lv;
    lv.inputLow = 0.1;
    lv.gamma = 0.8;
    return {
        {"BrightnessContrast64", [](const TFilterArea& a, CImageTile64& i) { BrightnessContrast64(a, i, -20, 60); }},
        {"Levels64", [lv](const TFilterArea& a, CImageTile64& i) { Levels64(a, i, lv, lv, lv); }},
        {"ToneCurve64",
         [](const TFilterArea& a, CImageTile64& i) {
             ToneCurve64(a, i, Curve16().data(), Curve16().data(), Curve16().data());
         }},
        {"Posterize64", [](const TFilterArea& a, CImageTile64& i) { Posterize64(a, i, 3); }},
        {"Negative64", [](const TFilterArea& a, CImageTile64& i) { Negative64(a, i); }},
        {"Hls64", [](const TFilterArea& a, CImageTile64& i) { Hls64(a, i, 200.0, 0.4, 1.8); }},
        {"GradientMap64",
         [](const TFilterArea& a, CImageTile64& i) { GradientMap64(a, i, &SampleGradient(), 0, 0); }},
        {"ChromaticAberration64",
         [](const TFilterArea& a, CImageTile64& i) {
             CImageTile64 copy;
             copy.CopyFrom(i);
             ChromaticAberration64(a, i, &copy, -4, 9);
         }},
        {"MonoRgb64", [](const TFilterArea& a, CImageTile64& i) { MonoRgb64(a, i); }},
        {"MonoY64", [](const TFilterArea& a, CImageTile64& i) { MonoY64(a, i); }},
        {"ChannelOp64", [](const TFilterArea& a, CImageTile64& i) { ChannelOp64(a, i, 9, 11, 1, 4); }},
    };
}

}  // namespace

TEST(ColourEngines, SparseLayersCreateNoTile)
{
    // One tile of content in a 700 x 500 layer: only that tile is ever allocated.
    for (const auto& e : Engines32()) {
        CImageTile32 image;
        ASSERT_TRUE(image.Resize(700, 500));
        image.SetPixel(300, 300, 0xFF4080C0u);
        // The area spans the whole layer, so the engine is asked to process empty regions too and
        // must not allocate tiles for them.
        e.run(WholeArea(700, 500), image);
        EXPECT_EQ(AllocatedTiles(image), 1) << e.name;
        // A layer without a single tile is the extreme case: the engine must return with it still
        // empty.
        CImageTile32 empty;
        ASSERT_TRUE(empty.Resize(700, 500));
        e.run(WholeArea(700, 500), empty);
        EXPECT_FALSE(empty.HasTiles()) << e.name;
    }
    for (const auto& e : Engines64()) {
        CImageTile64 image;
        ASSERT_TRUE(image.Resize(700, 500));
        image.SetPixel(300, 300, 0xFFFF123456789ABCull);
        e.run(WholeArea(700, 500), image);
        EXPECT_EQ(AllocatedTiles(image), 1) << e.name;
    }
}

TEST(ColourEngines, FullCoverageEqualsNoSelectionOnOpaque64BitPixels)
{
    CImageTile8 full;
    ASSERT_TRUE(full.Resize(300, 200));
    full.FillUniform(255);
    for (const auto& e : Engines64()) {
        if (e.name == "ChannelOp64")
            continue;  // no selection step
        CImageTile64 plain, selected;
        // Both images are filled with the same arguments, 21 included, because the comparison
        // means something only if they start out equal.
        FillRandom(plain, 300, 200, 21, true);
        FillRandom(selected, 300, 200, 21, true);
        const auto before = Pixels(plain);
        e.run(WholeArea(300, 200), plain);
        e.run(MaskArea(300, 200, full), selected);
        // Without this check an engine that did nothing would pass, since two untouched images are
        // equal as well.
        EXPECT_NE(Pixels(plain), before) << e.name;
        EXPECT_EQ(Pixels(plain), Pixels(selected)) << e.name;
    }
}

TEST(ColourEngines, TaskFrameGivesTheSamePixelsSeriallyAndOnThePool)
{
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(520, 400));
    uint32_t seed = 5;
    // Only even rows are written, so random coverage alternates with rows left as Resize made
    // them, and the selection changes from one row to the next.
    for (int y = 0; y < 400; y += 2)
        for (int x = 0; x < 520; ++x)
            mask.SetPixel(x, y, uint8_t(colour_fixture::NextRandom(seed)));
    // The switch is shared beyond this test, so its value is kept and put back at the end. The
    // loops use EXPECT, which carries on after a failure; an ASSERT there would return early and
    // skip the restore.
    const bool was = IsMultiThreadEnabled();
    for (const auto& e : Engines32())
        for (bool masked : {false, true}) {
            // Each mode gets its own image with identical starting content, as the engines work in
            // place and a second run on the same image would start from changed pixels.
            CImageTile32 serial, pooled;
            FillRandom(serial, 520, 400, 31, false);
            FillRandom(pooled, 520, 400, 31, false);
            const TFilterArea area = masked ? MaskArea(520, 400, mask, 3, -2) : WholeArea(520, 400);
            // Needed on every pass, since the previous one ends with threading switched on.
            SetMultiThreadEnabled(false);
            e.run(area, serial);
            SetMultiThreadEnabled(true);
            e.run(area, pooled);
            EXPECT_EQ(Pixels(serial), Pixels(pooled)) << e.name << " masked " << masked;
        }
    // The 64-bit engines are compared without a selection only.
    for (const auto& e : Engines64()) {
        CImageTile64 serial, pooled;
        FillRandom(serial, 520, 400, 32, false);
        FillRandom(pooled, 520, 400, 32, false);
        SetMultiThreadEnabled(false);
        e.run(WholeArea(520, 400), serial);
        SetMultiThreadEnabled(true);
        e.run(WholeArea(520, 400), pooled);
        EXPECT_EQ(Pixels(serial), Pixels(pooled)) << e.name;
    }
    SetMultiThreadEnabled(was);
}
