#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/colour_dabs.h"
#include "brush/dab_routines.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

// A 256 x 256 32-bit layer: red on the left half, blue on the right; the engine paints it.
struct TColourFixture {
    TStrokeBuffers buffers;
    koru::CImageTile32 layer32;
    koru::CImageTile64 layer64;
    koru::CImageTile8 layer8;
    koru::CImageTile16 layer16;
    TStrokeStyle style;
    CBrushInfo brush;
    CStrokeList list;
    CBrush engine;

    TColourFixture()
    {
        buffers.Resize(256, 256);
        layer32.Resize(256, 256);
        layer32.FillRect(0, 0, 128, 256, kRed);
        layer32.FillRect(128, 0, 128, 256, kBlue);
        style.color = 0xFF00FF00u;
        list.brush = &brush;
        engine.SetStrokeTarget32(nullptr, &layer32, nullptr, nullptr, &buffers);
    }
    TDabSample Sample(double x, double y, double radius, int copy = 0)
    {
        TDabSample s;
        s.strokeList = &list;
        s.style = &style;
        s.x = s.lastX = x;
        s.y = s.lastY = y;
        s.radius = radius;
        s.copy = copy;
        s.firstDab = 1;
        return s;
    }
    uint64_t Work(int x, int y)
    {
        uint64_t v = 0;
        buffers.blockColor64[0].GetPixel(&v, x, y);
        return v;
    }
};

uint32_t Channel(uint64_t p, int shift) { return uint32_t((p >> shift) & 0xFFFF); }

}  // namespace

TEST(WaterColorDab, EachSymmetryCopyCarriesItsOwnColour)
{
    TColourFixture f;
    f.brush.SetKind(kBrushWatercolour);
    f.brush.options.value[0] = 100;  // mix factor 0.2
    f.brush.options.value[1] = 0;    // no refill
    f.engine.pickup.assign(2, TPickupColor());
    for (TPickupColor& c : f.engine.pickup)
        c.SetFromAverage32(0, f.style.color, 1.0, 1.0);  // pure green, full amount

    // Copy 0 works over red, copy 1 over blue; each dab pulls its own colour a fifth of the way. The
    // second dabs lie apart from the first, whose discs would otherwise be picked up again.
    const double xs[2][2] = {{40, 90}, {200, 160}};
    for (int dab = 0; dab < 2; ++dab) {
        TDabSample a = f.Sample(xs[0][dab], 100, 10, 0), b = f.Sample(xs[1][dab], 100, 10, 1);
        bool drewA = false, drewB = false;
        WaterColorDab(f.engine, a, drewA);
        WaterColorDab(f.engine, b, drewB);
        EXPECT_TRUE(drewA);
        EXPECT_TRUE(drewB);
    }
    const TPickupColor& c0 = f.engine.PickupAt(0);
    const TPickupColor& c1 = f.engine.PickupAt(1);
    // Two dabs at mix 0.2 leave 0.8^2 of the start colour.
    EXPECT_NEAR(c0.c0, 255.0 * (1 - 0.64), 1e-6);
    EXPECT_NEAR(c0.c2, 0.0, 1e-9);
    EXPECT_NEAR(c1.c2, 255.0 * (1 - 0.64), 1e-6);
    EXPECT_NEAR(c1.c0, 0.0, 1e-9);
    EXPECT_NEAR(c0.c1, 255.0 * 0.64, 1e-6);

    // The discs carry the colours at full amount into the work image, widened to 16 bits.
    const uint64_t left = f.Work(90, 100), right = f.Work(160, 100);
    EXPECT_EQ(left >> 48, 65535u);
    EXPECT_EQ(Channel(left, 32), uint32_t(int(c0.c0)) * 257u);
    EXPECT_EQ(Channel(left, 0), 0u);
    EXPECT_EQ(Channel(right, 0), uint32_t(int(c1.c2)) * 257u);
    EXPECT_EQ(Channel(right, 32), 0u);
    EXPECT_FALSE(f.layer32.GetTile(0, 0) == nullptr);  // the layer itself was only read
}

TEST(WaterColorDab, EightBitLayerAndUnhandledTargets)
{
    TColourFixture f;
    f.brush.SetKind(kBrushWatercolour);
    f.layer8.Resize(256, 256);
    f.engine.SetStrokeTarget8(nullptr, &f.layer8, nullptr, nullptr, &f.buffers);
    f.engine.SetLayerOffset(10, 0);
    f.engine.pickup.assign(1, TPickupColor());
    f.engine.pickup[0].SetFromAverage8(0, 0xFF000000u, 0.0, 1.0);  // black: grey 255 in the 8-bit scale
    TDabSample s = f.Sample(60, 60, 8);
    bool drew = false;
    WaterColorDab(f.engine, s, drew);
    EXPECT_TRUE(drew);
    uint8_t v = 0;
    f.layer8.GetPixel(&v, 60, 60);  // straight into the layer at the canvas centre
    EXPECT_GT(v, 200);

    // 16-bit (mask) targets draw nothing; NaN sizes and a missing copy neither.
    f.layer16.Resize(256, 256);
    f.engine.SetStrokeTarget16(nullptr, &f.layer16, nullptr, nullptr, &f.buffers);
    drew = false;
    TDabSample m = f.Sample(60, 60, 8);
    WaterColorDab(f.engine, m, drew);
    EXPECT_FALSE(drew);
    f.engine.SetStrokeTarget32(nullptr, &f.layer32, nullptr, nullptr, &f.buffers);
    TDabSample nan = f.Sample(60, 60, std::numeric_limits<double>::quiet_NaN());
    WaterColorDab(f.engine, nan, drew);
    EXPECT_FALSE(drew);
    TDabSample lost = f.Sample(60, 60, 8, 5);
    WaterColorDab(f.engine, lost, drew);
    EXPECT_FALSE(drew);
}

TEST(FingerDab, DragsColourAtMostAt250Of255)
{
    TColourFixture f;
    f.brush.SetKind(kBrushFinger);
    f.brush.options.value[0] = 0;
    // From the red half into the blue half: the centre takes red from the anchor, nearly but not wholly.
    TDabSample s = f.Sample(150, 100, 12);
    s.lastX = 100;
    s.lastY = 100;
    s.opacity = 1.0;
    bool drew = false;
    FingerDab(f.engine, s, drew);
    EXPECT_TRUE(drew);
    const uint64_t c = f.Work(150, 100);
    EXPECT_EQ(c >> 48, 65535u);
    EXPECT_NEAR(double(Channel(c, 32)), 64000.0, 300.0);  // red moved in by 64000 / 65535
    EXPECT_GT(Channel(c, 0), 1000u);                      // some blue stays
    EXPECT_LT(Channel(c, 0), 2000u);
    // The loaded cells keep the layer beside the dab; far pixels are untouched.
    EXPECT_EQ(f.Work(100, 100), 0xFFFFFFFF00000000ull);
    EXPECT_EQ(f.Work(250, 250), 0u);

    // A symmetry copy's first dab keeps the loaded cells; the drawn dab's resets them.
    f.engine.currentCopy = 1;
    TDabSample copy = f.Sample(40, 40, 4);
    FingerDab(f.engine, copy, drew);
    EXPECT_TRUE(f.engine.loadedCells.CellAt(0, 0)->dirty);
    EXPECT_TRUE(f.engine.loadedCells.CellAt(1, 0)->dirty);
    f.engine.currentCopy = 0;
    TDabSample again = f.Sample(40, 40, 4);
    FingerDab(f.engine, again, drew);
    EXPECT_FALSE(f.engine.loadedCells.CellAt(1, 0)->dirty);

    // 8-bit targets smudge the 16-bit copy of the layer.
    f.layer8.Resize(256, 256);
    f.layer8.FillRect(0, 0, 128, 256, 200);
    f.engine.SetStrokeTarget8(nullptr, &f.layer8, nullptr, nullptr, &f.buffers);
    TDabSample grey = f.Sample(150, 100, 12);
    grey.lastX = 100;
    drew = false;
    FingerDab(f.engine, grey, drew);
    EXPECT_TRUE(drew);
    uint16_t g = 0;
    f.buffers.blockCoverage16[0].GetPixel(&g, 150, 100);
    EXPECT_GT(g, 180 * 257);

    TDabSample nan = f.Sample(150, 100, std::numeric_limits<double>::quiet_NaN());
    drew = false;
    FingerDab(f.engine, nan, drew);
    EXPECT_FALSE(drew);
}

TEST(MixDab, PaintsTheAverageUnderTheDab)
{
    TColourFixture f;
    f.brush.SetKind(kBrushMix);
    TDabSample s = f.Sample(128, 100, 9);  // half red, half blue under the pick-up disc
    bool drew = false;
    MixDab(f.engine, s, drew);
    EXPECT_TRUE(drew);
    const uint64_t c = f.Work(128, 100);
    EXPECT_EQ(c >> 48, 65535u);
    EXPECT_NEAR(double(Channel(c, 32)), double(Channel(c, 0)), 65535.0 * 0.25);
    EXPECT_GT(Channel(c, 32), 16000u);
    EXPECT_GT(Channel(c, 0), 16000u);

    // Over a transparent area nothing is picked or drawn, and the dab still counts as drawn.
    koru::CImageTile64 empty;
    empty.Resize(256, 256);
    f.buffers.blockColor64[0].Clear();
    f.engine.SetStrokeTarget64(nullptr, &empty, nullptr, nullptr, &f.buffers);
    TDabSample clear = f.Sample(60, 60, 9);
    drew = false;
    MixDab(f.engine, clear, drew);
    EXPECT_TRUE(drew);
    EXPECT_FALSE(f.buffers.blockColor64[0].HasTiles());

    // A 64-bit layer gives its colour straight.
    empty.FillRect(0, 0, 256, 256, 0xFFFF123400000000ull);
    TDabSample deep = f.Sample(60, 60, 9);
    MixDab(f.engine, deep, drew);
    EXPECT_EQ(f.Work(60, 60), 0xFFFF123400000000ull);

    TDabSample nan = f.Sample(std::numeric_limits<double>::quiet_NaN(), 60, 9);
    drew = false;
    MixDab(f.engine, nan, drew);
    EXPECT_FALSE(drew);
}

TEST(ColourDabs, RoutineTableNamesTheColourKinds)
{
    EXPECT_EQ(GetDabRoutine(kBrushWatercolour), &WaterColorDab);
    EXPECT_EQ(GetDabRoutine(kBrushFinger), &FingerDab);
    EXPECT_EQ(GetDabRoutine(kBrushMix), &MixDab);
}
