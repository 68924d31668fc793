#include "tools/gradient_render.h"

#include "core/util/parallel_for.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kRenderSide = 257;

CGradient RenderGradient()
{
    CGradient g;
    g.AddColorStop(0xFFFF0000u, 1.0, kStopCurveFlat, 0.0);
    g.AddColorStop(0x800000FFu, 1.0, kStopCurveSmooth, 0.3);
    g.AddKindStop(kStopFore, 0.5, kStopCurveLinear, 0.7);
    g.AddColorStop(0xFF00FF00u, 1.0, kStopCurveLinear, 1.0);
    return g;
}

// A pattern of alphas and colours, with transparent and opaque runs, over tiles of both kinds.
template <class TTile>
void RenderFillPattern(TTile& image, const std::function<typename TTile::Value(int, int)>& at)
{
    ASSERT_TRUE(image.Resize(kRenderSide, kRenderSide));
    for (int y = 0; y < kRenderSide; ++y)
        for (int x = 0; x < 200; ++x)
            image.SetPixel(x, y, at(x, y));
}

uint32_t RenderPixel32(int x, int y)
{
    const uint32_t a = (x / 16 % 3 == 0) ? 0 : (x / 16 % 3 == 1 ? 0xFF : uint32_t(x + y) & 0xFF);
    return a << 24 | uint32_t(x * 7 & 0xFF) << 16 | uint32_t(y * 5 & 0xFF) << 8 | 0x40;
}

uint64_t RenderPixel64(int x, int y) { uint32_t c = RenderPixel32(x, y); return koru::Pixel32To64(&c) ^ uint64_t(x & 0xF); }

// Soft edges: a ramp of values 0..255 across the canvas, in canvas coordinates (the layer is offset).
void RenderSelection(koru::CImageTile8& mask)
{
    ASSERT_TRUE(mask.Resize(kRenderSide + 20, kRenderSide + 20));
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            mask.SetPixel(x, y, uint8_t(y < 60 ? 0 : (x * 2 + y) & 0xFF));
}

template <class TTile>
bool RenderSame(const TTile& a, const TTile& b)
{
    for (int y = 0; y < kRenderSide; ++y)
        for (int x = 0; x < kRenderSide; ++x) {
            typename TTile::Value p = 0, q = 0;
            a.GetPixel(&p, x, y);
            b.GetPixel(&q, x, y);
            if (p != q) {
                ADD_FAILURE() << x << "," << y;
                return false;
            }
        }
    return true;
}

template <class TTile>
void RenderCompare(bool wide, const std::function<typename TTile::Value(int, int)>& pattern,
                   bool (*fill)(TTile&, const koru::CImageTile8*, const TRect&, int, int, const TGradientShape&,
                                const CGradientLut&, TProgressFunc))
{
    CGradientLut lut(wide ? 65535 : 255);
    const CGradient g = RenderGradient();
    ASSERT_TRUE(wide ? g.BuildLut64(lut, 0xFF203040u, 0xFFFFFFFFu) : g.BuildLut(lut, 0xFF203040u, 0xFFFFFFFFu));
    koru::CImageTile8 mask;
    RenderSelection(mask);
    struct Case {
        int32_t type, spread;
        bool aa, protectAlpha, masked;
    };
    const Case cases[] = {
        {kGradientLinear, kGradientRepeat, true, false, true}, {kGradientLinear, kGradientPad, false, true, false},
        {kGradientRadial, kGradientReflect, true, true, true}, {kGradientRadial, kGradientPad, false, false, false},
        {kGradientConic, kGradientPad, true, false, false},   {kGradientConic, kGradientRepeat, false, true, true},
    };
    for (const Case& c : cases) {
        TGradientShape shape;
        shape.Set(40.5, 30.5, 90.5, 70.5, c.type, c.spread);
        shape.aa = c.aa;
        shape.protectAlpha = c.protectAlpha;
        TTile serial, parallel;
        RenderFillPattern(serial, pattern);
        RenderFillPattern(parallel, pattern);
        const koru::CImageTile8* selection = c.masked ? &mask : nullptr;
        SetMultiThreadEnabled(false);
        ASSERT_TRUE(fill(serial, selection, TRect(0, 0, kRenderSide, kRenderSide), 7, 11, shape, lut, nullptr));
        SetMultiThreadEnabled(true);
        ASSERT_TRUE(fill(parallel, selection, TRect(0, 0, kRenderSide, kRenderSide), 7, 11, shape, lut, nullptr));
        EXPECT_TRUE(RenderSame(serial, parallel)) << c.type << " " << c.spread;

        // Hard edges whatever the selection value; protect alpha keeps every alpha.
        TTile before;
        RenderFillPattern(before, pattern);
        const TGradientAxis axis = [&] {
            TGradientAxis a;
            shape.PrepareGeometry(a);
            return a;
        }();
        for (int y = 0; y < kRenderSide; y += 3) {
            for (int x = 0; x < kRenderSide; x += 5) {
                typename TTile::Value was = 0, now = 0;
                before.GetPixel(&was, x, y);
                serial.GetPixel(&now, x, y);
                uint8_t s = 255;
                if (c.masked)
                    mask.GetPixel(&s, x + 7, y + 11);
                const int shift = wide ? 48 : 24;
                if (c.protectAlpha || s == 0) {
                    ASSERT_EQ(now >> shift, was >> shift) << x << "," << y;
                }
                if (s == 0) {
                    ASSERT_EQ(now, was) << x << "," << y;
                } else if (!c.protectAlpha && (was >> shift) == 0) {
                    const auto* table = wide ? static_cast<const void*>(lut.Entries64()) : lut.Entries32();
                    const typename TTile::Value expected =
                        c.aa ? (wide ? shape.SampleAA64(axis, lut.Entries64(), x, y) : shape.SampleAA32(axis, lut.Entries32(), x, y))
                             : static_cast<const typename TTile::Value*>(table)[shape.Evaluate(axis, x, y)];
                    if ((expected >> shift) != 0)
                        ASSERT_EQ(now, expected) << x << "," << y << " s " << int(s);
                }
            }
        }
    }
}

TEST(GradientRender, TablePixelsEqualSerialAndParallelWithHardSelectionEdges)
{
    RenderCompare<koru::CImageTile32>(false, RenderPixel32, GradientFillLut32);
    RenderCompare<koru::CImageTile64>(true, RenderPixel64, GradientFillLut64);
}

TEST(GradientRender, EmptyTablesAndShortDragsDrawNothing)
{
    koru::CImageTile32 target;
    ASSERT_TRUE(target.Resize(kRenderSide, kRenderSide));
    const TRect area(0, 0, kRenderSide, kRenderSide);
    TGradientShape shape;
    CGradientLut empty(255), wide(65535);
    EXPECT_FALSE(GradientFillLut32(target, nullptr, area, 0, 0, shape, empty, nullptr));
    ASSERT_TRUE(RenderGradient().BuildLut64(wide, 0, 0));
    EXPECT_FALSE(GradientFillLut32(target, nullptr, area, 0, 0, shape, wide, nullptr));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(target.GetUsedRect(), TRect());
    CGradientLut lut(255);
    ASSERT_TRUE(RenderGradient().BuildLut(lut, 0, 0));
    TGradientShape still;
    still.Set(5.5, 5.5, 5.5, 5.5, kGradientLinear, kGradientPad);
    EXPECT_FALSE(GradientFillLut32(target, nullptr, area, 0, 0, still, lut, nullptr));
    EXPECT_EQ(target.GetUsedRect(), TRect());
}

}  // namespace
