/*
 * Renders gradients into tiled images and checks the pixels, first from colour tables, then
 * between two colours, then as one-bit tone dots. The larger tests fill two copies of one pattern,
 * one serially and one in parallel, and demand identical results over many shapes and options. The
 * smaller ones probe single pixels whose value can be worked out by hand. The layer is often
 * offset against the selection, so a layer pixel has to be looked up in the mask at its canvas
 * position.
 */
#include "tools/gradient_render.h"

#include "core/util/parallel_for.h"
#include "render/base/halftone_patterns.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// With tiles of 128 pixels this gives two full tiles and a third that holds a single row or
// column, so tile (2, 2) covers just the pixel (256, 256).
constexpr int kRenderSide = 257;

// The stops lie at 0, 0.3, 0.7 and 1. The second is half transparent, so the table also gets
// entries that are not opaque. The third names a kind instead of a colour; two colours are passed
// in when the table is built.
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
    // The loop below ends at column 199, so a fill also meets pixels that were never written, and
    // in the last tile column whole tiles of them.
    ASSERT_TRUE(image.Resize(kRenderSide, kRenderSide));
    for (int y = 0; y < kRenderSide; ++y)
        for (int x = 0; x < 200; ++x)
            image.SetPixel(x, y, at(x, y));
}

uint32_t RenderPixel32(int x, int y)
{
    // Bands 16 pixels wide repeat as transparent, opaque and mixed: x = 20 gives alpha 255, while
    // x = 40, y = 3 gives 43. The transparent band still has colour bits, so a change to the
    // colour under a zero alpha shows up in the comparisons.
    const uint32_t a = (x / 16 % 3 == 0) ? 0 : (x / 16 % 3 == 1 ? 0xFF : uint32_t(x + y) & 0xFF);
    return a << 24 | uint32_t(x * 7 & 0xFF) << 16 | uint32_t(y * 5 & 0xFF) << 8 | 0x40;
}

// The XOR changes only the lowest four bits, which gives values that widening an 8-bit channel
// does not produce. The alpha in the top 16 bits stays as it was.
uint64_t RenderPixel64(int x, int y) { uint32_t c = RenderPixel32(x, y); return koru::Pixel32To64(&c) ^ uint64_t(x & 0xF); }

// Soft edges: a ramp of values 0..255 across the canvas, in canvas coordinates (the layer is offset).
void RenderSelection(koru::CImageTile8& mask)
{
    // The extra 20 pixels keep the whole layer inside the mask at the offset (7, 11) used below.
    // Rows above 60 are unselected, and the ramp wraps: in row 60 it goes from 254 at x = 97 to 0
    // at x = 98.
    ASSERT_TRUE(mask.Resize(kRenderSide + 20, kRenderSide + 20));
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            mask.SetPixel(x, y, uint8_t(y < 60 ? 0 : (x * 2 + y) & 0xFF));
}

// Stops at the first difference, so one bad fill does not report thousands of pixels. ADD_FAILURE
// is used because the ASSERT macros need a function that returns void.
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

// Runs one table fill twice per case, without and with threads, then checks a sample of the serial
// result against the table itself. The flag wide has to match TTile: it picks the table size, the
// builder and the position of the alpha bits.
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
        // Both runs call the same function, so this global switch is the only difference between
        // them. The case ends with threads enabled again.
        SetMultiThreadEnabled(false);
        ASSERT_TRUE(fill(serial, selection, TRect(0, 0, kRenderSide, kRenderSide), 7, 11, shape, lut, nullptr));
        SetMultiThreadEnabled(true);
        ASSERT_TRUE(fill(parallel, selection, TRect(0, 0, kRenderSide, kRenderSide), 7, 11, shape, lut, nullptr));
        EXPECT_TRUE(RenderSame(serial, parallel)) << c.type << " " << c.spread;

        // Hard edges whatever the selection value; protect alpha keeps every alpha.
        TTile before;
        // The fill works in place, so the original pixels have to be made again for the
        // comparison.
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
                // The same offset as passed to the fill: layer pixel (0, 0) lies at canvas
                // position (7, 11).
                if (c.masked)
                    mask.GetPixel(&s, x + 7, y + 11);
                const int shift = wide ? 48 : 24;
                if (c.protectAlpha || s == 0) {
                    ASSERT_EQ(now >> shift, was >> shift) << x << "," << y;
                }
                if (s == 0) {
                    // An unselected pixel keeps its hidden colour bits as well, not just its
                    // alpha.
                    ASSERT_EQ(now, was) << x << "," << y;
                } else if (!c.protectAlpha && (was >> shift) == 0) {
                    // Both branches are compiled for either pixel type, and a static_cast between
                    // pointers to 32-bit and 64-bit values would not compile. Going through const
                    // void* allows it.
                    const auto* table = wide ? static_cast<const void*>(lut.Entries64()) : lut.Entries32();
                    const typename TTile::Value expected =
                        c.aa ? (wide ? shape.SampleAA64(axis, lut.Entries64(), x, y) : shape.SampleAA32(axis, lut.Entries32(), x, y))
                             : static_cast<const typename TTile::Value*>(table)[shape.Evaluate(axis, x, y)];
                    // Over a transparent pixel the result is the table colour itself, with no
                    // blending. A selection value of 1 must give the same pixel as 255. Entries
                    // without alpha are not compared.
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
    // This table has its size but was never built.
    EXPECT_FALSE(GradientFillLut32(target, nullptr, area, 0, 0, shape, empty, nullptr));
    ASSERT_TRUE(RenderGradient().BuildLut64(wide, 0, 0));
    // A table built with BuildLut64 is refused by the 32-bit fill, although it is not empty.
    EXPECT_FALSE(GradientFillLut32(target, nullptr, area, 0, 0, shape, wide, nullptr));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(target.GetUsedRect(), TRect());
    CGradientLut lut(255);
    ASSERT_TRUE(RenderGradient().BuildLut(lut, 0, 0));
    TGradientShape still;
    // The table is valid this time, so the refusal comes from start and end being the same point.
    still.Set(5.5, 5.5, 5.5, 5.5, kGradientLinear, kGradientPad);
    EXPECT_FALSE(GradientFillLut32(target, nullptr, area, 0, 0, still, lut, nullptr));
    EXPECT_EQ(target.GetUsedRect(), TRect());
}

// The serial and tile-parallel members of one format over shapes, spreads, modes, protect alpha and a
// soft selection; with protect alpha, transparent tiles stay unallocated.
template <class TTile, typename TColour>
void RenderCompareTwo(const std::function<typename TTile::Value(int, int)>& pattern,
                      bool (*serialFill)(TTile&, const koru::CImageTile8*, const TRect&, int, int,
                                         const TGradientShape&, TColour, TColour, int, TProgressFunc),
                      bool (*parallelFill)(TTile&, const koru::CImageTile8*, const TRect&, int, int,
                                           const TGradientShape&, TColour, TColour, int, TProgressFunc),
                      TColour c1, TColour c2)
{
    koru::CImageTile8 mask;
    RenderSelection(mask);
    const std::pair<int32_t, int32_t> shapes[] = {{kGradientLinear, kGradientPad},
                                                  {kGradientLinear, kGradientReflect},
                                                  {kGradientRadial, kGradientPad},
                                                  {kGradientRadial, kGradientRepeat}};
    // 4 shapes x 3 modes x 2 x 2 gives 48 pairs of fills per format. No conic shape is listed,
    // since the two-colour fill tested further down draws nothing for one.
    for (const auto& shapeCase : shapes)
        for (int mode = 0; mode < 3; ++mode)
            for (bool locked : {false, true})
                for (bool masked : {false, true}) {
                    TGradientShape shape;
                    shape.Set(40.5, 30.5, 90.5, 70.5, shapeCase.first, shapeCase.second);
                    shape.protectAlpha = locked;
                    TTile serial, parallel;
                    RenderFillPattern(serial, pattern);
                    RenderFillPattern(parallel, pattern);
                    const koru::CImageTile8* selection = masked ? &mask : nullptr;
                    const TRect area(0, 0, kRenderSide, kRenderSide);
                    ASSERT_TRUE(serialFill(serial, selection, area, 7, 11, shape, c1, c2, mode, nullptr));
                    ASSERT_TRUE(parallelFill(parallel, selection, area, 7, 11, shape, c1, c2, mode, nullptr));
                    EXPECT_TRUE(RenderSame(serial, parallel))
                        << shapeCase.first << " " << shapeCase.second << " mode " << mode << " " << locked << masked;
                    // Columns 200 and on were never written: with protect alpha their last tile stays empty.
                    if (locked)
                        EXPECT_EQ(serial.GetTile(2, 2), nullptr);
                }
}

// The second colour of the 32-bit and 64-bit layers is about half transparent, so alpha changes
// along the drag. The 8-bit pattern wraps past 255; the 16-bit one peaks at 199 * 300 + 256 * 7 =
// 61492 and does not.
TEST(GradientRender, TwoColourSerialEqualsParallelInEveryFormat)
{
    RenderCompareTwo<koru::CImageTile32, uint32_t>(RenderPixel32, GradientFill32, GradientFillParallel32, 0xFF102030u,
                                                   0x80F0E0D0u);
    RenderCompareTwo<koru::CImageTile64, uint64_t>(RenderPixel64, GradientFill64, GradientFillParallel64,
                                                   0xFFFF101020203030ull, 0x8080F0F0E0E0D0D0ull);
    RenderCompareTwo<koru::CImageTile8, uint8_t>([](int x, int y) { return uint8_t(x * 3 + y); }, GradientFill8,
                                                 GradientFillParallel8, uint8_t(20), uint8_t(230));
    RenderCompareTwo<koru::CImageTile16, uint16_t>([](int x, int y) { return uint16_t(x * 300 + y * 7); }, GradientFill16,
                                                   GradientFillParallel16, uint16_t(1000), uint16_t(60000));
}

TEST(GradientRender, TwoColourOpacities)
{
    const TRect area(0, 0, kRenderSide, kRenderSide);
    TGradientShape shape;
    // The drag runs from x 10.5 to 110.5. With pad, column 5 lies before the start and takes
    // colour 1 in full, while columns 120 and 200 lie beyond the end.
    shape.Set(10.5, 0.5, 110.5, 0.5, kGradientLinear, kGradientPad);
    // A full fill at the start is exactly colour 1 on 64-bit layers and masks.
    koru::CImageTile64 wide;
    ASSERT_TRUE(wide.Resize(kRenderSide, kRenderSide));
    wide.SetPixel(5, 5, 0xFFFF000000000000ull);
    ASSERT_TRUE(GradientFill64(wide, nullptr, area, 0, 0, shape, 0xFFFF123456789ABCull, 0xFFFF000000000000ull, 0,
                               nullptr));
    uint64_t p64 = 0;
    wide.GetPixel(&p64, 5, 5);
    EXPECT_EQ(p64, 0xFFFF123456789ABCull);
    koru::CImageTile16 mask16;
    ASSERT_TRUE(mask16.Resize(kRenderSide, kRenderSide));
    // With both colours at the maximum the position does not matter, so anything below 65535 would
    // be a rounding loss.
    ASSERT_TRUE(GradientFillParallel16(mask16, nullptr, area, 0, 0, shape, 65535, 65535, 0, nullptr));
    uint16_t p16 = 0;
    mask16.GetPixel(&p16, 5, 5);
    EXPECT_EQ(p16, 65535);
    // Mode 1 leaves the pixels at and beyond the end of a pad drag alone; a soft selection blends partly.
    koru::CImageTile8 grey, soft;
    ASSERT_TRUE(grey.Resize(kRenderSide, kRenderSide));
    ASSERT_TRUE(soft.Resize(kRenderSide, kRenderSide));
    // Unlike the table fills, this one blends by the selection value: 200 * 128 / 255 is about
    // 100.
    soft.SetPixel(3, 3, 128);
    for (int x : {3, 120, 200})
        soft.SetPixel(x, 0, 255);
    ASSERT_TRUE(GradientFill8(grey, &soft, area, 0, 0, shape, 200, 0, 1, nullptr));
    uint8_t v = 0;
    grey.GetPixel(&v, 3, 0);
    EXPECT_EQ(v, 200);
    grey.GetPixel(&v, 3, 3);
    EXPECT_EQ(v, 100);  // half selected: half way
    for (int x : {120, 200}) {
        grey.GetPixel(&v, x, 0);
        EXPECT_EQ(v, 0) << x;
    }
    // A drag without length draws nothing; a conic drag draws nothing and succeeds.
    TGradientShape still;
    still.Set(3.5, 3.5, 3.5, 3.5, kGradientLinear, kGradientPad);
    EXPECT_FALSE(GradientFill8(grey, nullptr, area, 0, 0, still, 1, 2, 0, nullptr));
    // The copy keeps a drag that has length, so the conic type alone decides that nothing is
    // drawn. That counts as success, while a drag without length returns false.
    TGradientShape conic = shape;
    conic.type = kGradientConic;
    koru::CImageTile8 untouched;
    ASSERT_TRUE(untouched.Resize(kRenderSide, kRenderSide));
    EXPECT_TRUE(GradientFillParallel8(untouched, nullptr, area, 0, 0, conic, 1, 2, 0, nullptr));
    EXPECT_EQ(untouched.GetUsedRect(), TRect());
}

TEST(GradientRender, OneBitToneFills)
{
    CTonePattern tone;
    tone.SetToneMode(1);  // a dot wherever the level is 128 or more
    koru::CImageTile1 bits;
    koru::CImageTile8 mask;
    ASSERT_TRUE(bits.Resize(kRenderSide, kRenderSide));
    ASSERT_TRUE(mask.Resize(kRenderSide, kRenderSide));
    // Rows 0 and 1 lie on either side of the selection threshold: 127 counts as unselected, 128 as
    // selected. Rows from 3 on stay at 0.
    for (int x = 0; x < kRenderSide; ++x) {
        mask.SetPixel(x, 0, 127);
        mask.SetPixel(x, 1, 128);
        mask.SetPixel(x, 2, 255);
    }
    bits.SetPixel(150, 2, 1);
    TGradientShape shape;
    shape.Set(0.5, 0.5, 200.5, 0.5, kGradientLinear, kGradientPad);
    const TRect area(0, 0, kRenderSide, kRenderSide);
    // Mode 0 from level 0 to 255: dots from half way on, and the dot at 150 stays; mode 0 may clear dots.
    ASSERT_TRUE(GradientFill1(bits, &mask, area, 0, 0, shape, 0, 255, 0, tone, nullptr));
    uint8_t b = 0;
    // The level is about 255 * x / 200: some 229 at x = 180 gives a dot, 64 at x = 50 does not. At
    // x = 180, rows 0 and 3 stay empty only because they are not selected.
    const struct {
        int x, y;
        uint8_t expected;
    } probes[] = {{180, 0, 0}, {180, 1, 1}, {50, 1, 0}, {150, 2, 1}, {180, 3, 0}};
    for (const auto& p : probes) {
        bits.GetPixel(&b, p.x, p.y);
        EXPECT_EQ(b, p.expected) << p.x << "," << p.y;
    }
    bits.SetPixel(10, 2, 1);
    // The reversed levels are about 242 at x = 10 and 25 at x = 180, so the dot that the first
    // fill set at (180, 2) is cleared.
    ASSERT_TRUE(GradientFill1(bits, &mask, area, 0, 0, shape, 255, 0, 0, tone, nullptr));
    bits.GetPixel(&b, 10, 2);
    EXPECT_EQ(b, 1);
    bits.GetPixel(&b, 180, 2);
    EXPECT_EQ(b, 0);
    // Mode 1 only adds: dots of colour 1 where its faded level is 128 or more.
    koru::CImageTile1 add;
    ASSERT_TRUE(add.Resize(kRenderSide, kRenderSide));
    add.SetPixel(190, 2, 1);
    // Colour 1 fades to about 13 at x = 190, too low for a dot, so the one found there afterwards
    // is the one set beforehand. At x = 150 the level is about 64 and the pixel stays empty.
    ASSERT_TRUE(GradientFill1(add, &mask, area, 0, 0, shape, 255, 0, 1, tone, nullptr));
    for (const auto& p : {std::pair<int, uint8_t>{10, 1}, {190, 1}, {150, 0}}) {
        add.GetPixel(&b, p.first, 2);
        EXPECT_EQ(b, p.second) << p.first;
    }
}

}  // namespace
