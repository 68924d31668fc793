#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/base/stroke_style.h"
#include "brush/brush_engine.h"
#include "core/image/dirty_grid.h"

using namespace koru;

namespace {

constexpr int kW = 400, kH = 300;

template <class TTiled>
typename TTiled::Value DabLoopPx(const TTiled& img, int x, int y)
{
    typename TTiled::Value v = 0;
    img.GetPixel(&v, x, y);
    return v;
}

// A pen engine bound to a target of every format over the work buffers of the canvas.
struct DabLoopTest : ::testing::Test {
    CBrush engine;
    TStrokeBuffers buffers;
    CImageTile1 t1, b1;
    CImageTile8 t8, b8;
    CImageTile16 t16, b16;
    CImageTile32 t32, b32;
    CImageTile64 t64, b64;
    CBrushInfo brush;
    TStrokeStyle style;
    CStrokeList list;

    void SetUp() override
    {
        buffers.Resize(kW, kH);
        t1.Resize(kW, kH), b1.Resize(kW, kH);
        t8.Resize(kW, kH), b8.Resize(kW, kH);
        t16.Resize(kW, kH), b16.Resize(kW, kH);
        t32.Resize(kW, kH), b32.Resize(kW, kH);
        t64.Resize(kW, kH), b64.Resize(kW, kH);
        brush.SetKindPen();
        brush.SetSimple(8.0, false, false, 0.0);
        list.brush = &brush;
        list.curveInterp = false;
        engine.SetDabKind(kBrushPen);
        engine.SetCanvasInfo(kW, kH, 350, 0.0, 1.0);
        style.radius = 8.0;
        style.opacity = 1.0;
    }

    void Bind(int format)
    {
        buffers.ClearStrokeBuffers(true, true);
        switch (format) {
        case kTargetBits1: engine.SetStrokeTarget1(nullptr, &t1, &b1, nullptr, &buffers); break;
        case kTargetBits8: engine.SetStrokeTarget8(nullptr, &t8, &b8, nullptr, &buffers); break;
        case kTargetBits16: engine.SetStrokeTarget16(nullptr, &t16, &b16, nullptr, &buffers); break;
        case kTargetBits32: engine.SetStrokeTarget32(nullptr, &t32, &b32, nullptr, &buffers); break;
        default: engine.SetStrokeTarget64(nullptr, &t64, &b64, nullptr, &buffers); break;
        }
        engine.walkEnd = CBrush::kNoWalkEnd;
    }

    void Line(std::initializer_list<TPointD> points)
    {
        list.Clear();
        for (const TPointD& p : points)
            list.Add(TStrokePoint(p.x, p.y, 1.0));
    }

    uint64_t Read(int format, int x, int y) const
    {
        switch (format) {
        case kTargetBits1: return DabLoopPx(t1, x, y);
        case kTargetBits8: return DabLoopPx(t8, x, y);
        case kTargetBits16: return DabLoopPx(t16, x, y);
        case kTargetBits32: return DabLoopPx(t32, x, y);
        default: return DabLoopPx(t64, x, y);
        }
    }

    std::vector<uint64_t> Snapshot(int format) const
    {
        std::vector<uint64_t> out;
        for (int y = 0; y < kH; y += 3)
            for (int x = 0; x < kW; x += 3)
                out.push_back(Read(format, x, y));
        return out;
    }
};

}  // namespace

// A stroke paints its path on every format; drawing it again from the pre-stroke copy gives the same
// pixels, and no tile outside the flushed cells is written.
TEST_F(DabLoopTest, StrokeOnEveryFormatIsRepeatable)
{
    for (int format : {kTargetBits1, kTargetBits8, kTargetBits16, kTargetBits32, kTargetBits64}) {
        Bind(format);
        Line({{20, 40}, {200, 40}, {380, 40}});
        TRect rect;
        CDirtyGrid grid(kW, kH, 128);
        ASSERT_TRUE(engine.DrawStroke(list, style, 0, list.Count() - 1, rect, grid)) << format;
        EXPECT_NE(Read(format, 100, 40), 0u) << format;
        EXPECT_NE(Read(format, 300, 40), 0u) << format;
        EXPECT_EQ(Read(format, 100, 200), 0u) << format;
        EXPECT_TRUE(rect.x <= 20 && rect.Right() >= 380 && rect.y < 40 && rect.Bottom() > 40) << format;
        // Only the top row of cells was touched.
        EXPECT_FALSE(grid.CellAt(0, 1)->dirty) << format;
        const std::vector<uint64_t> once = Snapshot(format);

        TRect again;
        CDirtyGrid grid2(kW, kH, 128);
        ASSERT_TRUE(engine.RedrawStroke(list, style, list.Count() - 1, again, grid2)) << format;
        EXPECT_EQ(Snapshot(format), once) << format;
    }
    // The untouched lower cells of the 32-bit layer were never allocated.
    EXPECT_EQ(t32.GetTile(0, 2), nullptr);
}

// A half-opacity stroke that crosses itself, drawn move by move, never goes beyond half the colour.
TEST_F(DabLoopTest, SelfCrossingStrokeDoesNotBuildUp)
{
    Bind(kTargetBits32);
    style.opacity = 0.5;
    brush.alpha = 0.5;
    const TPointD path[] = {{40, 40}, {200, 200}, {360, 40}, {200, 40}, {40, 200}, {200, 260}, {100, 20}};
    list.Clear();
    int previous = 0;
    uint32_t maxAlpha = 0;
    for (const TPointD& p : path) {
        list.Add(TStrokePoint(p.x, p.y, 1.0));
        TRect rect;
        CDirtyGrid grid(kW, kH, 128);
        engine.DrawNewSegments(list, style, previous, rect, grid);
        previous = list.Count();
    }
    TRect rect;
    CDirtyGrid grid(kW, kH, 128);
    engine.DrawStroke(list, style, list.Count() - 2, list.Count() - 1, rect, grid);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            maxAlpha = std::max(maxAlpha, DabLoopPx(t32, x, y) >> 24);
    EXPECT_GT(maxAlpha, 100u);
    EXPECT_LE(maxAlpha, 128u);
}

// Each call continues where the last one ended: straight sampling draws the segments up to the one
// before the newest point, curve sampling one segment less.
TEST_F(DabLoopTest, NewSegmentsStopShortOfTheNewestPoints)
{
    for (bool curve : {false, true}) {
        Bind(kTargetBits32);
        list.curveInterp = curve;
        list.Clear();
        int previous = 0;
        for (int i = 0; i < 6; ++i) {
            list.Add(TStrokePoint(20.0 + 60 * i, 100.0, 1.0));
            TRect rect;
            CDirtyGrid grid(kW, kH, 128);
            engine.DrawNewSegments(list, style, previous, rect, grid);
            previous = list.Count();
        }
        int last = -1;
        for (const TDabSample& s : engine.BlockSamples(0))
            last = std::max(last, s.pointIndex);
        EXPECT_EQ(last, curve ? 2 : 3) << curve;
        EXPECT_NE(DabLoopPx(t32, 20 + 60 * 2, 100), 0u) << curve;
        EXPECT_EQ(DabLoopPx(t32, 20 + 60 * 5, 100), 0u) << curve;
    }
}

// The time-sliced replay: a dab that draws nothing in the middle leaves no hole, every slice flushes
// what it drew, and the index returns to 0 at the end.
TEST_F(DabLoopTest, ReplayOverMissingDabsLeavesNoHole)
{
    Bind(kTargetBits32);
    Line({{20, 60}, {380, 60}});
    std::vector<TDabSample> samples;
    CDirtyGrid walkGrid(kW, kH, 128);
    ASSERT_TRUE(engine.SampleStroke(samples, list, style, walkGrid, 0));
    ASSERT_GT(samples.size(), 20u);
    // The dabs over the middle cell draw nothing.
    for (TDabSample& s : samples)
        if (s.x > 130 && s.x < 250)
            s.radius = 0.0;

    for (int64_t budget : {int64_t(100000), int64_t(-1)}) {
        Bind(kTargetBits32);
        t32.Clear();
        b32.Clear();
        int next = 0;
        TRect rect;
        CDirtyGrid grid(kW, kH, 128);
        int calls = 0;
        do {
            engine.DrawPendingDabs(samples, list, style, rect, grid, next, budget);
            ++calls;
        } while (next != 0 && calls < 10000);
        EXPECT_EQ(next, 0);
        EXPECT_EQ(calls, budget < 0 ? int(samples.size()) : 1);
        EXPECT_NE(DabLoopPx(t32, 40, 60), 0u) << budget;
        EXPECT_NE(DabLoopPx(t32, 360, 60), 0u) << budget;
        EXPECT_EQ(DabLoopPx(t32, 190, 60), 0u) << budget;
        EXPECT_TRUE(grid.CellAt(0, 0)->dirty);
        EXPECT_TRUE(grid.CellAt(2, 0)->dirty);
    }

    // Beyond the last sample, or a negative index: nothing, and the index stays.
    int next = int(samples.size());
    TRect rect;
    CDirtyGrid grid(kW, kH, 128);
    EXPECT_FALSE(engine.DrawPendingDabs(samples, list, style, rect, grid, next, 50));
    EXPECT_EQ(next, int(samples.size()));
    next = -1;
    EXPECT_FALSE(engine.DrawPendingDabs(samples, list, style, rect, grid, next, 50));
    EXPECT_TRUE(grid.IsClean());
    // Without points nothing is drawn.
    CStrokeList empty;
    empty.brush = &brush;
    next = 0;
    EXPECT_FALSE(engine.DrawPendingDabs(samples, empty, style, rect, grid, next, 50));
}

// A stroke without a brush or points draws nothing.
TEST_F(DabLoopTest, NothingWithoutPointsOrBrush)
{
    Bind(kTargetBits32);
    TRect rect;
    CDirtyGrid grid(kW, kH, 128);
    EXPECT_FALSE(engine.DrawStroke(list, style, 0, 1, rect, grid));
    Line({{20, 60}, {380, 60}});
    list.brush = nullptr;
    EXPECT_FALSE(engine.DrawStroke(list, style, 0, 1, rect, grid));
    EXPECT_TRUE(grid.IsClean());
    EXPECT_FALSE(t32.HasTiles());
}

namespace {

// Whether any pixel of the target of the format differs from 0.
template <class TTiled>
bool AnyPixel(const TTiled& img)
{
    for (int y = 0; y < img.Height(); y += 2)
        for (int x = 0; x < img.Width(); x += 2)
            if (DabLoopPx(img, x, y) != 0)
                return true;
    return false;
}

}  // namespace

// The coverage kinds end to end on every format: the dab loop draws a line with the kind's routine and
// merges it. A kind that skips a format reports nothing drawn, merges nothing and leaves the layer alone.
TEST_F(DabLoopTest, CoverageKindsDrawAndMergeOnTheFormatsTheyHandle)
{
    const int formats[5] = {kTargetBits1, kTargetBits8, kTargetBits16, kTargetBits32, kTargetBits64};
    struct Case {
        int kind;
        bool draws[5];  // 1, 8, 16, 32, 64 bits
    };
    const Case cases[] = {
        {kBrushPen, {true, true, true, true, true}},      {kBrushAir, {true, true, true, true, true}},
        {kBrushDot, {true, true, false, true, false}},    {kBrushBlur, {false, true, false, true, false}},
        {kBrushPattern, {true, true, false, true, false}}, {kBrushEdge, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        brush.SetKind(c.kind);
        engine.SetDabKind(c.kind);
        for (int i = 0; i < 5; ++i) {
            Bind(formats[i]);
            t1.Clear(), t8.Clear(), t16.Clear(), t32.Clear(), t64.Clear();
            b1.Clear(), b8.Clear(), b16.Clear(), b32.Clear(), b64.Clear();
            // Blur and pattern draw from what lies under them: a filled layer.
            for (int y = 40; y < 80; ++y)
                for (int x = 0; x < kW; x += 3) {
                    t8.SetPixel(x, y, 255), b8.SetPixel(x, y, 255);
                    t32.SetPixel(x, y, 0xFFFF0000u), b32.SetPixel(x, y, 0xFFFF0000u);
                }
            Line({{20, 60}, {380, 60}});
            std::vector<TDabSample> samples;
            CDirtyGrid walkGrid(kW, kH, 128);
            ASSERT_TRUE(engine.SampleStroke(samples, list, style, walkGrid, 0));
            int next = 0;
            TRect rect;
            CDirtyGrid grid(kW, kH, 128);
            const bool merged = engine.DrawPendingDabs(samples, list, style, rect, grid, next, 100000);
            EXPECT_EQ(next, 0);
            EXPECT_EQ(merged, c.draws[i]) << "kind " << c.kind << " format " << formats[i];
            if (!c.draws[i]) {
                EXPECT_TRUE(grid.IsClean()) << "kind " << c.kind << " format " << formats[i];
                continue;
            }
            if (c.kind == kBrushBlur || c.kind == kBrushPattern)
                continue;  // what they change depends on the layer and the pattern
            const bool changed = formats[i] == kTargetBits1    ? AnyPixel(t1)
                                 : formats[i] == kTargetBits8  ? AnyPixel(t8)
                                 : formats[i] == kTargetBits16 ? AnyPixel(t16)
                                 : formats[i] == kTargetBits32 ? DabLoopPx(t32, 200, 20) != 0 || DabLoopPx(t32, 200, 60) != 0xFFFF0000u
                                                               : AnyPixel(t64);
            EXPECT_TRUE(changed) << "kind " << c.kind << " format " << formats[i];
        }
    }
}
