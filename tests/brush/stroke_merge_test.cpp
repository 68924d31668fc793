#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_style.h"
#include "brush/brush_engine.h"
#include "brush/script_globals.h"
#include "canvas/base/brush_display.h"
#include "core/image/dirty_grid.h"

using namespace koru;

namespace {

constexpr int kStrokeMergeW = 400, kStrokeMergeH = 300;

template <class TTiled>
typename TTiled::Value StrokeMergePx(const TTiled& img, int x, int y)
{
    typename TTiled::Value v = 0;
    img.GetPixel(&v, x, y);
    return v;
}

// One engine bound to a target of every format, with the work buffers of the canvas.
struct StrokeMergeTest : ::testing::Test {
    CBrush engine;
    TStrokeBuffers buffers;
    CImageTile1 t1, b1;
    CImageTile8 t8, b8;
    CImageTile16 t16, b16;
    CImageTile32 t32, b32;
    CImageTile64 t64, b64;
    CBrushInfo brush;
    TStrokeStyle style;

    void SetUp() override
    {
        buffers.Resize(kStrokeMergeW, kStrokeMergeH);
        for (auto* img : {&t1, &b1})
            img->Resize(kStrokeMergeW, kStrokeMergeH);
        for (auto* img : {&t8, &b8})
            img->Resize(kStrokeMergeW, kStrokeMergeH);
        for (auto* img : {&t16, &b16})
            img->Resize(kStrokeMergeW, kStrokeMergeH);
        for (auto* img : {&t32, &b32})
            img->Resize(kStrokeMergeW, kStrokeMergeH);
        for (auto* img : {&t64, &b64})
            img->Resize(kStrokeMergeW, kStrokeMergeH);
        engine.dirtyGrid.Reset(kStrokeMergeW, kStrokeMergeH, 128, true);
        style.opacity = 1.0;
        style.color = 0xFF000000u;
    }

    void Bind(int format)
    {
        switch (format) {
        case kTargetBits1: engine.SetStrokeTarget1(nullptr, &t1, &b1, nullptr, &buffers); break;
        case kTargetBits8: engine.SetStrokeTarget8(nullptr, &t8, &b8, nullptr, &buffers); break;
        case kTargetBits16: engine.SetStrokeTarget16(nullptr, &t16, &b16, nullptr, &buffers); break;
        case kTargetBits32: engine.SetStrokeTarget32(nullptr, &t32, &b32, nullptr, &buffers); break;
        default: engine.SetStrokeTarget64(nullptr, &t64, &b64, nullptr, &buffers); break;
        }
    }

    // The pen's coverage over a rectangle of the canvas, in the buffer of the format.
    void Cover(int format, const TRect& r, uint8_t c8)
    {
        for (int y = r.y; y < r.Bottom(); ++y)
            for (int x = r.x; x < r.Right(); ++x) {
                if (format == kTargetBits16 || format == kTargetBits64) {
                    uint16_t old = 0;
                    buffers.blockCoverage16[0].GetPixel(&old, x, y);
                    buffers.blockCoverage16[0].SetPixel(x, y, std::max<uint16_t>(old, uint16_t(c8 * 257)));
                } else {
                    uint8_t old = 0;
                    buffers.coverage8.GetPixel(&old, x, y);
                    buffers.coverage8.SetPixel(x, y, std::max(old, c8));
                }
            }
    }

    bool Flush(const TRect& layerRect, TRect* out = nullptr)
    {
        CDirtyGrid pass(kStrokeMergeW, kStrokeMergeH, 128);
        pass.MarkRect(layerRect);
        TRect merged;
        const bool ok = engine.FlushStroke(brush, style, merged, pass);
        if (out)
            *out = merged;
        return ok;
    }

    uint64_t Read(int format, int x, int y) const
    {
        switch (format) {
        case kTargetBits1: return StrokeMergePx(t1, x, y);
        case kTargetBits8: return StrokeMergePx(t8, x, y);
        case kTargetBits16: return StrokeMergePx(t16, x, y);
        case kTargetBits32: return StrokeMergePx(t32, x, y);
        default: return StrokeMergePx(t64, x, y);
        }
    }
};

// Full coverage of the pen at full opacity: flushing twice gives the same pixels, and every format ends at
// full strength (alpha 65535 on 64 bits, 0xFFFF on a mask, density 255 for black).
TEST_F(StrokeMergeTest, PenFlushesRepeatablyAtFullStrength)
{
    struct Case {
        int format;
        uint64_t inside;
    };
    const Case cases[] = {{kTargetBits1, 1},
                          {kTargetBits8, 255},
                          {kTargetBits16, 0xFFFF},
                          {kTargetBits32, 0xFF000000u},
                          {kTargetBits64, 0xFFFF000000000000ull}};
    for (const Case& c : cases) {
        Bind(c.format);
        engine.SetDabKind(kBrushPen);
        Cover(c.format, TRect(50, 40, 200, 100), 255);
        TRect merged;
        ASSERT_TRUE(Flush(TRect(50, 40, 200, 100), &merged));
        EXPECT_EQ(merged, TRect(50, 40, 200, 100));
        const uint64_t first = Read(c.format, 120, 90);
        EXPECT_EQ(first, c.inside) << c.format;
        ASSERT_TRUE(Flush(TRect(50, 40, 200, 100)));
        EXPECT_EQ(Read(c.format, 120, 90), first) << c.format;
        EXPECT_EQ(Read(c.format, 20, 20), 0u) << c.format;
    }
    EXPECT_EQ(engine.dirtyRect, TRect(50, 40, 200, 100));
}

// A half-opacity stroke crossing itself over two slices puts at most half its colour anywhere.
TEST_F(StrokeMergeTest, HalfOpacityNeverBuildsUpAcrossSlices)
{
    Bind(kTargetBits32);
    engine.SetDabKind(kBrushPen);
    style.opacity = 0.5;
    Cover(kTargetBits32, TRect(20, 100, 300, 20), 255);
    ASSERT_TRUE(Flush(TRect(20, 100, 300, 20)));
    Cover(kTargetBits32, TRect(150, 20, 20, 250), 255);  // crosses the first slice
    ASSERT_TRUE(Flush(TRect(150, 20, 20, 250)));
    uint32_t most = 0;
    for (int y = 0; y < kStrokeMergeH; ++y)
        for (int x = 0; x < kStrokeMergeW; ++x)
            most = std::max(most, StrokeMergePx(t32, x, y) >> 24);
    EXPECT_EQ(most, 127u);
}

TEST_F(StrokeMergeTest, EmptyGridFlushesNothing)
{
    Bind(kTargetBits32);
    engine.SetDabKind(kBrushPen);
    Cover(kTargetBits32, TRect(0, 0, 50, 50), 255);
    CDirtyGrid pass(kStrokeMergeW, kStrokeMergeH, 128);
    TRect out(1, 2, 3, 4);
    EXPECT_FALSE(engine.FlushStroke(brush, style, out, pass));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_TRUE(engine.dirtyRect.IsEmpty());
    EXPECT_EQ(StrokeMergePx(t32, 10, 10), 0u);
}

// A layer at an offset that is not a multiple of 128 still paints, through the row path.
TEST_F(StrokeMergeTest, UnalignedLayerOffsetStillPaints)
{
    for (int kind : {kBrushPen, kBrushAir}) {
        Bind(kTargetBits32);
        t32.Clear();
        engine.SetDabKind(kind);
        engine.SetLayerOffset(64, 30);
        buffers.coverage8.Clear();
        buffers.blockCoverage16[0].Clear();
        for (int y = 130; y < 140; ++y)
            for (int x = 200; x < 210; ++x) {
                buffers.coverage8.SetPixel(x, y, 255);
                buffers.blockCoverage16[0].SetPixel(x, y, 0xFFFF);
            }
        ASSERT_TRUE(Flush(TRect(130, 95, 20, 20)));
        EXPECT_EQ(StrokeMergePx(t32, 200 - 64, 130 - 30), 0xFF000000u) << kind;
        EXPECT_EQ(StrokeMergePx(t32, 200, 130), 0u) << kind;
    }
}

// 1 bit: dark colours set bits, light ones (grey 128 and up) and erasing clear them.
TEST_F(StrokeMergeTest, OneBitSetsOrClearsByColour)
{
    struct Case {
        uint32_t colour;
        bool erase;
        uint8_t expect;
    };
    const Case cases[] = {{0xFF7F7F7Fu, false, 1}, {0xFF808080u, false, 0}, {0xFF000000u, true, 0}};
    for (const Case& c : cases) {
        Bind(kTargetBits1);
        b1.FillRect(0, 0, kStrokeMergeW, kStrokeMergeH, 1 - c.expect);
        engine.SetDabKind(kBrushPen);
        engine.SetErase(c.erase);
        style.color = c.colour;
        Cover(kTargetBits1, TRect(10, 10, 30, 30), 255);
        ASSERT_TRUE(Flush(TRect(10, 10, 30, 30)));
        EXPECT_EQ(StrokeMergePx(t1, 20, 20), c.expect) << std::hex << c.colour;
    }
}

// Grey 1 on a mask gives (255 - 1) x 256.
TEST_F(StrokeMergeTest, MaskValueOfGrey)
{
    Bind(kTargetBits16);
    engine.SetDabKind(kBrushPen);
    style.color = 0xFF010101u;
    Cover(kTargetBits16, TRect(10, 10, 30, 30), 255);
    ASSERT_TRUE(Flush(TRect(10, 10, 30, 30)));
    EXPECT_EQ(StrokeMergePx(t16, 20, 20), 0xFE00);
}

// The unified kind on an 8-bit layer merges its blocks as coverage.
TEST_F(StrokeMergeTest, UnifiedMergesAsCoverageOnEightBits)
{
    Bind(kTargetBits8);
    engine.SetDabKind(kBrushUnified);
    brush.kind = kBrushUnified;
    brush.blocks[0].uEnabled = true;
    brush.alpha = 1.0;
    buffers.blockCoverage16[0].FillRect(10, 10, 30, 30, 0xFFFF);
    ASSERT_TRUE(Flush(TRect(10, 10, 30, 30)));
    EXPECT_EQ(StrokeMergePx(t8, 20, 20), 255);
    ASSERT_TRUE(Flush(TRect(10, 10, 30, 30)));
    EXPECT_EQ(StrokeMergePx(t8, 20, 20), 255);
}

// The 64-bit merge has no row for these kinds: the target keeps its pixels.
TEST_F(StrokeMergeTest, KindsWithoutA64BitRowLeaveTheTarget)
{
    Bind(kTargetBits64);
    t64.FillRect(0, 0, kStrokeMergeW, kStrokeMergeH, 0xFFFF111122223333ull);
    buffers.coverage8.FillRect(0, 0, kStrokeMergeW, kStrokeMergeH, 255);
    buffers.blockCoverage16[0].FillRect(0, 0, kStrokeMergeW, kStrokeMergeH, 0xFFFF);
    for (int kind : {4, 7, 11, 13, 16, 17, 18}) {
        engine.SetDabKind(kind);
        ASSERT_TRUE(Flush(TRect(0, 0, 100, 100)));
        EXPECT_EQ(StrokeMergePx(t64, 50, 50), 0xFFFF111122223333ull) << kind;
    }
}

// In brush dirty mode a large, sparse pass merges by runs of dirty cells: the space between them is not
// restored. Outside the mode the bounds are merged once.
TEST_F(StrokeMergeTest, SparsePassesMergeByRunsInDirtyMode)
{
    Bind(kTargetBits32);
    engine.SetDabKind(kBrushPen);
    for (bool dirtyMode : {true, false}) {
        SetBrushDirtyMode(dirtyMode);
        t32.FillRect(0, 0, kStrokeMergeW, kStrokeMergeH, 0xFF00FF00u);  // differs from the pre-stroke copy
        CDirtyGrid pass(kStrokeMergeW, kStrokeMergeH, 128);
        pass.MarkRect(TRect(0, 0, 10, 10));
        pass.MarkRect(TRect(390, 290, 10, 10));
        TRect out;
        ASSERT_TRUE(engine.FlushStroke(brush, style, out, pass));
        EXPECT_EQ(out, TRect(0, 0, 400, 300));
        EXPECT_EQ(StrokeMergePx(t32, 5, 5), 0u);
        EXPECT_EQ(StrokeMergePx(t32, 200, 150), dirtyMode ? 0xFF00FF00u : 0u) << dirtyMode;
    }
    SetBrushDirtyMode(false);
}

// A script stroke takes its slots' cells, grows the merged rectangle by 2 pixels and clears the slots;
// merge mode 2 leaves the layer to the script.
TEST_F(StrokeMergeTest, ScriptFlushGrowsByTwoAndTakesTheSlots)
{
    Bind(kTargetBits32);
    engine.SetDabKind(kBrushScript);
    engine.scriptSlots.resize(1);
    engine.scriptSlots[0].dirtyGrid.Reset(kStrokeMergeW, kStrokeMergeH, 128, true);
    engine.scriptSlots[0].dirtyGrid.MarkRect(TRect(20, 30, 40, 50));
    t32.FillRect(0, 0, kStrokeMergeW, kStrokeMergeH, 0xFF00FF00u);
    SetScriptMergeMode(engine.ScriptEngineState(), 2);
    CDirtyGrid pass(kStrokeMergeW, kStrokeMergeH, 128);
    TRect out;
    ASSERT_TRUE(engine.FlushStroke(brush, style, out, pass));
    EXPECT_EQ(out, TRect(18, 28, 44, 54));
    EXPECT_TRUE(engine.scriptSlots[0].dirtyGrid.IsClean());
    EXPECT_EQ(StrokeMergePx(t32, 30, 40), 0xFF00FF00u);
}

// The edge kinds swap their colours on 32-bit targets when option 1 is 1.
TEST_F(StrokeMergeTest, EdgeColoursSwapOnThirtyTwoBits)
{
    Bind(kTargetBits32);
    engine.SetDabKind(kBrushEdge);
    brush.kind = kBrushEdge;
    style.color = 0xFFFF0000u;
    style.backColor = 0xFF0000FFu;
    for (int swap : {0, 1}) {
        brush.options.value[1] = swap;
        buffers.edgeFore8.FillRect(10, 10, 30, 30, 255);
        ASSERT_TRUE(Flush(TRect(10, 10, 30, 30)));
        EXPECT_EQ(StrokeMergePx(t32, 20, 20), swap ? 0xFF0000FFu : 0xFFFF0000u);
        EXPECT_FALSE(buffers.color32.HasTiles());
    }
}

// The blur mixes pre-stroke and blurred pixels by coverage; a strength of 0 still blurs at radius 0.5 or
// more.
TEST_F(StrokeMergeTest, BlurMixesByCoverage)
{
    Bind(kTargetBits8);
    buffers.ResizeBlur(kStrokeMergeW, kStrokeMergeH);
    engine.SetDabKind(kBrushBlur);
    brush.kind = kBrushBlur;
    brush.options.value[0] = 0;
    brush.curR = 20;
    for (int x = 0; x < kStrokeMergeW; ++x)
        for (int y = 0; y < kStrokeMergeH; ++y)
            b8.SetPixel(x, y, (x & 1) ? 255 : 0);
    buffers.coverage8.FillRect(100, 100, 20, 20, 255);
    ASSERT_TRUE(Flush(TRect(90, 90, 40, 40)));
    EXPECT_EQ(StrokeMergePx(t8, 95, 95), StrokeMergePx(b8, 95, 95));  // no coverage: the pre-stroke pixel
    const int blurred = StrokeMergePx(t8, 110, 110);
    EXPECT_GT(blurred, 0);
    EXPECT_LT(blurred, 255);
    EXPECT_EQ(StrokeMergePx(t8, 110, 110), StrokeMergePx(buffers.blur8, 110, 110));
}

}  // namespace
