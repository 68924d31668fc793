/*
 * Drives the roller and liquify dab routines, then two engine helpers that work on single tiles
 * and the tiled image copies. TRollerFixture owns the buffers, the layers, the brush and an engine
 * bound to one target format. Sample builds a dab, Draw hands it to the routine for the engine's
 * dab kind, and Stroke repeats this along a line. The roller keeps state in the engine between
 * dabs, so the order of calls on one fixture matters and a fresh fixture starts a fresh stroke.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/base/tip_image.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/dab_steps.h"
#include "core/tile/tiled_copy_at.h"

using namespace koru;

namespace {

// The engine and the list hold pointers to other members, so a fixture must stay where it was
// built and not be copied. The engine is declared last and is therefore destroyed first, while the
// images it points to still exist.
struct TRollerFixture {
    TStrokeBuffers set;
    CImageTile1 layer1;
    CImageTile8 layer8;
    CImageTile16 layer16;
    CImageTile32 layer32;
    CImageTile64 layer64;
    TTipImageSet frames;
    CBrushInfo brush;
    CStrokeList list;
    TPaintParams params;
    CBrush engine;

    // A frameCount of 0 leaves the tip set empty, which serves both the kinds that need no frames
    // and the test of a roller without any. The frames are opaque black squares.
    TRollerFixture(int format, int kind, int frameCount, int frameSide = 20)
    {
        set.Resize(512, 256);
        layer1.Resize(512, 256);
        layer8.Resize(512, 256);
        layer16.Resize(512, 256);
        layer32.Resize(512, 256);
        layer64.Resize(512, 256);
        for (int i = 0; i < frameCount; ++i) {
            CImage32 frame(frameSide, frameSide);
            frame.Fill(0xFF000000u);
            frames.LoadSlot(frame, i, 0);
        }
        brush.SetKind(kind);
        brush.blocks[0].tipImages = &frames;
        list.brush = &brush;
        switch (format) {
        case kTargetBits1: engine.SetStrokeTarget1(nullptr, &layer1, nullptr, nullptr, &set); break;
        case kTargetBits8: engine.SetStrokeTarget8(nullptr, &layer8, nullptr, nullptr, &set); break;
        case kTargetBits16: engine.SetStrokeTarget16(nullptr, &layer16, nullptr, nullptr, &set); break;
        case kTargetBits32: engine.SetStrokeTarget32(nullptr, &layer32, nullptr, nullptr, &set); break;
        default: engine.SetStrokeTarget64(nullptr, &layer64, nullptr, nullptr, &set); break;
        }
        engine.SetDabKind(kind);
        // Draw calls the dab routine directly, so the state for the single copy is given its one
        // entry here.
        engine.perCopyState[0].resize(1);
    }

    // The previous position lies 10 pixels to the left, the same step that Stroke uses. The radius
    // is passed on unchecked so that tests can send zero, negative or NaN values.
    TDabSample Sample(double x, double y, double r)
    {
        TDabSample s;
        InitDabSample(s, &list, &params);
        s.x = x;
        s.y = y;
        s.lastX = x - 10;
        s.lastY = y;
        s.radius = r;
        s.size = 2 * r;
        return s;
    }

    bool Draw(TDabSample& s)
    {
        bool drew = false;
        GetDabRoutine(engine.DabKind())(engine, s, drew);
        return drew;
    }

    // Dabs along y = 100 every 10 pixels from x = 20; how many drew.
    int Stroke(int dabs, double r)
    {
        int drawn = 0;
        for (int i = 0; i < dabs; ++i) {
            TDabSample s = Sample(20.0 + 10.0 * i, 100.0, r);
            drawn += Draw(s) ? 1 : 0;
        }
        return drawn;
    }
};

// The columns of row y of an 8-bit buffer that are not 0, as [first, end).
std::pair<int, int> Columns(const CImageTile8& img, int y)
{
    // A blank row gives {-1, -1}. Gaps between the first and last covered columns are not
    // reported.
    int first = -1, end = -1;
    for (int x = 0; x < img.Width(); ++x) {
        uint8_t v = 0;
        img.GetPixel(&v, x, y);
        if (v) {
            if (first < 0)
                first = x;
            end = x + 1;
        }
    }
    return {first, end};
}

}  // namespace

TEST(RollerDab, DrawsFromTheThirdPosition)
{
    for (int format : {kTargetBits8, kTargetBits32}) {
        TRollerFixture f(format, kBrushRoller, 2);
        // The three samples must be drawn in this order on one fixture. The first two only give
        // the roller its positions, and the third is the first that has enough of them to draw.
        TDabSample a = f.Sample(20, 100, 10), b = f.Sample(30, 100, 10), c = f.Sample(40, 100, 10);
        EXPECT_FALSE(f.Draw(a));
        EXPECT_FALSE(f.Draw(b));
        ASSERT_TRUE(f.Draw(c)) << format;
        // An 8-bit target collects the roller in the coverage buffer, a 32-bit target in the
        // colour buffer.
        EXPECT_TRUE(format == kTargetBits8 ? f.set.coverage8.HasTiles() : f.set.color32.HasTiles());
        EXPECT_LE(c.bounds.x, 18);
        EXPECT_GE(c.bounds.x + c.bounds.w, 32);
    }
    // 16- and 64-bit targets have no roller.
    TRollerFixture g(kTargetBits64, kBrushRoller, 2);
    EXPECT_EQ(g.Stroke(5, 10), 0);
}

TEST(RollerDab, OnceStopsAfterEveryFrameWasLaid)
{
    // A 10-pixel radius on 20-pixel frames advances half a frame per 10-pixel step.
    struct Case {
        // With once set, five frames at two steps each give 10 drawn dabs, and one frame gives 2.
        // Without it the frames repeat, and 30 dabs less the two that only set positions leave 28.
        int frames;
        bool once;
        int drawn;  // of 30 dabs
    } cases[] = {{5, true, 10}, {5, false, 28}, {1, true, 2}, {1, false, 28}};
    for (const Case& c : cases) {
        TRollerFixture f(kTargetBits8, kBrushRoller, c.frames);
        // Option 3 is the switch that ends the roller after one pass over its frames.
        f.brush.options.value[3] = c.once ? 1 : 0;
        EXPECT_EQ(f.Stroke(30, 10.0), c.drawn) << c.frames << " " << c.once;
    }
    // One frame, once: one frame's length (20 pixels from the first position) without wrapping.
    TRollerFixture f(kTargetBits8, kBrushRoller, 1);
    f.brush.options.value[3] = 1;
    f.Stroke(30, 10.0);
    const auto cols = Columns(f.set.coverage8, 100);
    EXPECT_EQ(cols.first, 20);
    EXPECT_EQ(cols.second, 40);
}

TEST(RollerDab, FrameLevelByScale)
{
    // The level rises by one each time the scale falls to the next power of one half: 0.51 stays
    // at 0, 0.5 gives 1, and 0.2 gives 2 because it lies between 0.25 and 0.125. Without aa the
    // level is 0. A scale of 0.0001 would need 13 halvings but stops at 10.
    const struct {
        double s;
        bool aa;
        int level;
    } cases[] = {{1.0, true, 0}, {0.51, true, 0}, {0.5, true, 1}, {0.3, true, 1}, {0.2, true, 2},
                 {0.2, false, 0}, {0.0001, true, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(RollerFrameLevel(c.s, c.aa), c.level) << c.s;
}

TEST(RollerDab, BadSizesAndNoFramesDrawNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each radius gets its own fixture, so positions remembered from one bad stroke cannot
    // influence the next.
    for (double r : {0.0, -3.0, nan, 1e12}) {
        TRollerFixture f(kTargetBits8, kBrushRoller, 3);
        EXPECT_EQ(f.Stroke(6, r), 0) << r;
        EXPECT_FALSE(f.set.coverage8.HasTiles());
    }
    TRollerFixture none(kTargetBits32, kBrushRoller, 0);
    EXPECT_EQ(none.Stroke(6, 10.0), 0);
}

TEST(LiquifyDab, WritesOnlyTheDisplacementMap)
{
    for (int format : {kTargetBits1, kTargetBits8, kTargetBits16, kTargetBits32, kTargetBits64}) {
        TRollerFixture f(format, kBrushLiquify, 0);
        f.brush.options.kind20Values[0] = 2;
        f.brush.options.kind20Values[1] = 50;
        // A map that is not uniform, so that displacing it changes pixels.
        CImageTile64& map = f.set.work64a;
        // The x part fills the high 32 bits and the y part the low 32 bits. Both change from pixel
        // to pixel, so a shift in either direction shows up as a different value.
        for (int y = 60; y < 140; ++y)
            for (int x = 60; x < 140; ++x)
                map.SetPixel(x, y, (uint64_t(uint32_t(x * 65536)) << 32) | uint32_t(y * 40000));
        // The copy is taken after the pattern is written and before the dab, so a difference can
        // only come from the dab.
        CImageTile64 before;
        ASSERT_TRUE(before.CopyFrom(map));
        TDabSample s = f.Sample(100, 100, 15);
        ASSERT_TRUE(f.Draw(s)) << format;
        int changed = 0, outside = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                uint64_t a = 0, b = 0;
                map.GetPixel(&a, x, y);
                before.GetPixel(&b, x, y);
                if (a != b) {
                    ++changed;
                    // Distances are measured from pixel centres, hence the 0.5. The limit of 17 is
                    // the radius of 15 plus two pixels for the soft or rounded edge.
                    if (std::hypot(x + 0.5 - 100, y + 0.5 - 100) > 17)
                        ++outside;
                }
            }
        EXPECT_GT(changed, 100) << format;
        EXPECT_EQ(outside, 0);
        // The displacement map is the sole output: neither these stroke buffers nor the layers may
        // gain a tile, whatever the target format.
        EXPECT_FALSE(f.set.coverage8.HasTiles() || f.set.blockCoverage16[0].HasTiles() ||
                     f.set.blockColor64[0].HasTiles() || f.set.color32.HasTiles());
        EXPECT_FALSE(f.layer1.HasTiles() || f.layer8.HasTiles() || f.layer16.HasTiles() || f.layer32.HasTiles() ||
                     f.layer64.HasTiles());
    }
    // No size: nothing.
    TRollerFixture f(kTargetBits32, kBrushLiquify, 0);
    TDabSample z = f.Sample(100, 100, 0);
    EXPECT_FALSE(f.Draw(z));
}

TEST(EngineTileUtils, RedrawDabInOneTile)
{
    TRollerFixture f(kTargetBits32, kBrushPen, 0);
    f.engine.SetLayerOffset(10, 0);
    // A dab at layer (120, 60) straddles tiles 0 and 1 in buffer space (centre 130): only tile 1 is drawn.
    TDabSample s = f.Sample(120, 60, 8);
    f.engine.RedrawDabInTile16(s, TRect(128, 0, 128, 128));
    CImageTile16& cov = *f.engine.coverage16[0];
    // The dab spans x 122 to 138 in buffer space and so covers part of tile 0 as well. That tile
    // must not even be created when the rectangle names tile 1.
    EXPECT_EQ(cov.GetTile(0, 0), nullptr);
    ASSERT_NE(cov.GetTile(1, 0), nullptr);
    uint16_t v = 0;
    cov.GetPixel(&v, 130, 60);
    EXPECT_EQ(v, 65535);
    // This pixel is in the drawn tile but 15 below the centre, outside the radius of 8.
    cov.GetPixel(&v, 130, 75);
    EXPECT_EQ(v, 0);
    // Rectangles to the left of the grid and beyond its 512 pixels must be ignored, as must a dab
    // without size. The check below that tile 0 is still absent covers these calls.
    f.engine.RedrawDabInTile16(s, TRect(-128, 0, 128, 128));
    f.engine.RedrawDabInTile16(s, TRect(4096, 0, 128, 128));
    TDabSample none = f.Sample(120, 60, 0);
    f.engine.RedrawDabInTile16(none, TRect(0, 0, 128, 128));
    EXPECT_EQ(cov.GetTile(0, 0), nullptr);

    // The layer tile is emptied to the default value; nothing outside the grid.
    f.layer32.SetDefaultValue(0x00FFFFFFu);
    f.layer32.SetPixel(5, 5, 0xFF000000u);
    // The rectangle covers a small part of tile 0, yet the whole tile is dropped and the default
    // value stands in for it.
    f.engine.ResetLayerTile32(TRect(3, 3, 10, 10));
    EXPECT_EQ(f.layer32.GetTile(0, 0), nullptr);
    EXPECT_EQ(f.layer32.UniformValue(0, 0), 0x00FFFFFFu);
    f.engine.ResetLayerTile32(TRect(-1, 0, 10, 10));

    // Clearing the target drops the engine's pointers. The images belong to the fixture and stay
    // alive.
    f.engine.ClearStrokeTarget();
    EXPECT_EQ(f.engine.targetFormat, kTargetNone);
    EXPECT_EQ(f.engine.layerImage32, nullptr);
    EXPECT_EQ(f.engine.coverage16[0], nullptr);
    EXPECT_EQ(f.engine.displacement64, nullptr);
}

TEST(EngineTileUtils, TiledCopies)
{
    CImageTile64 src, dst;
    // Placed at (120, 100), the 50 x 40 source ends at (169, 139) inclusive and crosses the tile
    // edge at 128 both ways. Column 170 is the first that must keep the old value.
    ASSERT_TRUE(src.Resize(50, 40));
    ASSERT_TRUE(dst.Resize(300, 300));
    src.FillUniform(0x1111222233334444ull);
    dst.FillUniform(0xFFFF000000000000ull);
    ASSERT_TRUE(CopyTiledImageAt(dst, 120, 100, src));
    uint64_t v = 0;
    dst.GetPixel(&v, 120, 100);
    EXPECT_EQ(v, 0x1111222233334444ull);
    dst.GetPixel(&v, 169, 139);
    EXPECT_EQ(v, 0x1111222233334444ull);
    dst.GetPixel(&v, 170, 139);
    EXPECT_EQ(v, 0xFFFF000000000000ull);
    // A position wholly to the right of the 300-pixel destination copies nothing and returns
    // false.
    EXPECT_FALSE(CopyTiledImageAt(dst, 400, 0, src));

    CImageTile16 a, b;
    ASSERT_TRUE(a.Resize(200, 200));
    ASSERT_TRUE(b.Resize(200, 200));
    // Because y stays below 300 and the largest value is 59899, each pixel has its own value
    // without wrapping. A copy that lands one pixel off cannot pass.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            a.SetPixel(x, y, uint16_t(x * 300 + y));
    b.FillUniform(7);
    // The rectangle runs to row 210 in an image 200 high, so it is clipped. Pixel (159, 199) is
    // the last one that is copied.
    ASSERT_TRUE(b.CopyRectFrom(a, TRect(100, 120, 60, 90)));
    uint16_t p = 0;
    b.GetPixel(&p, 130, 150);
    EXPECT_EQ(p, uint16_t(130 * 300 + 150));
    b.GetPixel(&p, 99, 150);
    EXPECT_EQ(p, 7);
    b.GetPixel(&p, 159, 199);
    EXPECT_EQ(p, uint16_t(159 * 300 + 199));
}
