// The lens blur job: the power mean of a disc, edges, the selection mix, and the same pixels however the
// rows are sliced or spread over threads.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"
#include "filters/lens_blur.h"

using koru::CImageTile32;
using koru::CImageTile8;

namespace {

uint32_t Px(const CImageTile32& img, int x, int y)
{
    uint32_t p = 0;
    img.GetPixel(&p, x, y);
    return p;
}

TFilterArea WholeArea(const CImageTile32& img)
{
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, img.Width(), img.Height());
    return area;
}

enum class EDrive { kOneStep, kSlices, kParallel, kParallelSlices, kMixed };

// The dialog's calling order: Init, steps until done or cancelled, the destination copied in, Release.
bool ApplyLensBlur(CImageTile32& image, const TFilterArea& area, int radius, double power, EDrive drive)
{
    CLensBlur job;
    if (!job.Init(area, image, radius, power))
        return false;
    for (int step = 0; !job.IsDone() && !job.IsCancelled(); ++step) {
        switch (drive) {
        case EDrive::kOneStep: job.Step(1 << 30); break;
        case EDrive::kSlices: job.Step(0); break;
        case EDrive::kParallel: job.StepParallel(1 << 30); break;
        case EDrive::kParallelSlices: job.StepParallel(0); break;
        case EDrive::kMixed: step % 3 == 2 ? job.StepParallel(0) : job.Step(0); break;
        }
    }
    const bool ok = image.CopyFrom(job.GetDestination());
    job.Release();
    return ok;
}

// Pixels with varied alpha and colour, some transparent, crossing a tile edge.
void FillVaried(CImageTile32& img, int w, int h)
{
    ASSERT_TRUE(img.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
            const uint32_t a = (x + y) % 7 == 0 ? 0 : (v >> 24) | 0x10;
            img.SetPixel(x, y, (a << 24) | (v & 0xFFFFFF));
        }
}

// The disc sum taken pixel by pixel: the oracle for power 2, where every sum is an exact integer.
uint32_t NaiveDisc(const CImageTile32& img, int x, int y, int radius)
{
    double n = 0, sa = 0, s[3] = {0, 0, 0};
    for (int dy = -radius; dy <= radius; ++dy) {
        const int half = int(std::sqrt(double(radius * radius - dy * dy)));
        for (int dx = -half; dx <= half; ++dx) {
            const int sx = std::min(std::max(x + dx, 0), img.Width() - 1);
            const int sy = std::min(std::max(y + dy, 0), img.Height() - 1);
            const uint32_t p = Px(img, sx, sy);
            const double a = p >> 24;
            n += 1;
            sa += a;
            for (int c = 0; c < 3; ++c) {
                const double v = (p >> (16 - 8 * c)) & 255;
                s[c] += a * v * v;
            }
        }
    }
    const double m = sa / n;
    if (m == 0)
        return 0;
    uint32_t out = uint32_t(int(m)) << 24;
    for (int c = 0; c < 3; ++c)
        out |= uint32_t(int(std::sqrt((s[c] / n) / m))) << (16 - 8 * c);
    return out;
}

TEST(LensBlur, DiscTableAndOnePixelByHand)
{
    EXPECT_EQ(LensBlurDiscCount(0), 1);
    EXPECT_EQ(LensBlurDiscCount(1), 5);
    EXPECT_EQ(LensBlurDiscCount(2), 13);
    // One opaque pixel (200, 100, 50) in a transparent 5 x 5 image, radius 1: the five pixels whose disc
    // holds it get alpha trunc(255 / 5) = 51 and the pixel's colour (power 2 exactly; power 3 through the
    // truncated cube root).
    for (double power : {2.0, 3.0}) {
        SCOPED_TRACE(power);
        CImageTile32 img;
        ASSERT_TRUE(img.Resize(5, 5));
        img.SetPixel(2, 2, 0xFFC86432u);
        ASSERT_TRUE(ApplyLensBlur(img, WholeArea(img), 1, power, EDrive::kOneStep));
        const auto root = [&](double c) { return uint32_t(int(std::pow((255.0 * std::pow(c, power) / 5) / 51.0, 1 / power))); };
        const uint32_t want = power == 2.0 ? 0x33C86432u : (0x33u << 24) | (root(200) << 16) | (root(100) << 8) | root(50);
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {1, 2}, {3, 2}, {2, 1}, {2, 3}})
            EXPECT_EQ(Px(img, x, y), want) << x << "," << y;
        EXPECT_EQ(Px(img, 1, 1), 0u);
        EXPECT_EQ(Px(img, 0, 2), 0u);
    }
}

TEST(LensBlur, MatchesTheDiscSumAndKeepsUniformImages)
{
    CImageTile32 img;
    FillVaried(img, 140, 40);
    CImageTile32 src;
    ASSERT_TRUE(src.CopyFrom(img));
    ASSERT_TRUE(ApplyLensBlur(img, WholeArea(img), 4, 2.0, EDrive::kOneStep));
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 140; x += 5)
            ASSERT_EQ(Px(img, x, y), NaiveDisc(src, x, y, 4)) << x << "," << y;

    // A uniform opaque image keeps alpha and colour with power 2, also at its edges (reads are clamped);
    // radius 0 keeps every pixel.
    struct Case {
        int radius;
        uint32_t colour;
    };
    for (const Case& c : {Case{6, 0xFF8040C0u}, Case{0, 0xFF123456u}}) {
        CImageTile32 u;
        ASSERT_TRUE(u.Resize(200, 30));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x)
                u.SetPixel(x, y, c.colour);
        ASSERT_TRUE(ApplyLensBlur(u, WholeArea(u), c.radius, 2.0, EDrive::kParallel));
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {199, 29}, {128, 15}, {0, 29}})
            EXPECT_EQ(Px(u, x, y), c.colour);
    }
}

TEST(LensBlur, SlicingAndThreadsGiveTheSamePixels)
{
    // A partial selection with an offset: every way of driving the job gives the one-step result.
    CImageTile32 base;
    FillVaried(base, 300, 150);
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(300, 150));
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 300; ++x)
            mask.SetPixel(x, y, uint8_t((x * 3 + y) & 255));
    TFilterArea area = WholeArea(base);
    area.mask = &mask;
    area.offsetX = 5;
    area.offsetY = -3;
    area.bounds = TRect(10, 20, 250, 110);
    for (double power : {2.0, 2.7}) {
        SCOPED_TRACE(power);
        CImageTile32 want;
        ASSERT_TRUE(want.CopyFrom(base));
        ASSERT_TRUE(ApplyLensBlur(want, area, 7, power, EDrive::kOneStep));
        for (EDrive d : {EDrive::kSlices, EDrive::kParallel, EDrive::kParallelSlices, EDrive::kMixed}) {
            for (int threads : {0, 3, 1}) {
                // Every thread, three workers (rows shared unevenly), the serial road.
                SetMultiThreadEnabled(threads != 1);
                SetThreadCountOverride(threads);
                CImageTile32 got;
                ASSERT_TRUE(got.CopyFrom(base));
                ASSERT_TRUE(ApplyLensBlur(got, area, 7, power, d));
                for (int y = 0; y < 150; ++y)
                    for (int x = 0; x < 300; ++x)
                        ASSERT_EQ(Px(got, x, y), Px(want, x, y)) << int(d) << " " << x << "," << y;
            }
        }
        SetMultiThreadEnabled(true);
        SetThreadCountOverride(0);
        // Outside the bounds, where the mask is 0 or outside the mask, the pixels stay; at 128 they mix.
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 300; ++x) {
                const int mx = x + 5, my = y - 3;
                const bool outsideMask = mx < 0 || my < 0 || mx >= 300 || my >= 150;
                const int m = outsideMask ? 0 : (mx * 3 + my) & 255;
                const bool inBounds = x >= 10 && x < 260 && y >= 20 && y < 130;
                if (!inBounds || m == 0) {
                    ASSERT_EQ(Px(want, x, y), Px(base, x, y)) << x << "," << y;
                }
            }
    }
    // The mix at coverage 128 of the blurred value (power 2, the disc sum) and the old one.
    CImageTile32 blurred;
    ASSERT_TRUE(blurred.CopyFrom(base));
    ASSERT_TRUE(ApplyLensBlur(blurred, WholeArea(base), 7, 2.0, EDrive::kOneStep));
    CImageTile32 mixed;
    ASSERT_TRUE(mixed.CopyFrom(base));
    ASSERT_TRUE(ApplyLensBlur(mixed, area, 7, 2.0, EDrive::kOneStep));
    // (x + 5) * 3 + (y - 3) = 128 at x = 32, y = 20.
    const uint32_t now = Px(blurred, 32, 20), old = Px(base, 32, 20);
    uint32_t expect = 0;
    for (int s = 0; s < 32; s += 8) {
        const unsigned t = ((now >> s) & 255) * 128 + ((old >> s) & 255) * 127 + 1;
        expect |= ((((t >> 8) + t) >> 8) & 255) << s;
    }
    EXPECT_EQ(Px(mixed, 32, 20), expect);
}

TEST(LensBlur, TallAreasReuseTheRingSlotsOnManyWorkers)
{
    // Far more rows than the ring holds, a small radius and more workers than rows per group: slots are
    // refilled while other workers still read their neighbours, and every row must come out as in one step.
    CImageTile32 base;
    FillVaried(base, 37, 700);
    for (int radius : {1, 5}) {
        SCOPED_TRACE(radius);
        CImageTile32 want;
        ASSERT_TRUE(want.CopyFrom(base));
        ASSERT_TRUE(ApplyLensBlur(want, WholeArea(base), radius, 2.5, EDrive::kOneStep));
        for (int threads : {16, 5}) {
            SetThreadCountOverride(threads);
            for (EDrive d : {EDrive::kParallel, EDrive::kMixed}) {
                CImageTile32 got;
                ASSERT_TRUE(got.CopyFrom(base));
                ASSERT_TRUE(ApplyLensBlur(got, WholeArea(base), radius, 2.5, d));
                for (int y = 0; y < 700; ++y)
                    for (int x = 0; x < 37; ++x)
                        ASSERT_EQ(Px(got, x, y), Px(want, x, y)) << threads << " " << int(d) << " " << x << "," << y;
            }
        }
        SetThreadCountOverride(0);
    }
}

TEST(LensBlur, RowSumsEqualThePerPixelWindowBitForBit)
{
    // Non-integer values, so that any change in the order of the additions would show.
    const int radius = 3, width = 50;
    TLensBlurRows rows;
    rows.capacity = 16;
    rows.columns = width + 2 * radius;
    rows.firstColumn = 0;
    rows.data.reset(new double[size_t(rows.capacity) * size_t(rows.columns) * 4]);
    for (int i = 0; i < rows.capacity * rows.columns * 4; ++i)
        rows.data[size_t(i)] = std::sin(i * 0.37) * 1000.0 + 1.0 / (i + 3);
    CDiscWindow group, single;
    ASSERT_TRUE(group.Build(radius) && group.AllocRows(width));
    ASSERT_TRUE(single.Build(radius));
    const int y0 = 5, count = 3;
    const int n = group.SumRows(rows, y0, count, radius, width);
    for (int g = 0; g < count; ++g) {
        single.Bind(rows, y0 + g);
        EXPECT_EQ(single.Reset(radius), n);
        for (int i = 0; i < width; ++i) {
            if (i > 0)
                single.Advance(radius + i);
            double want[4];
            single.Sum(want);
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(group.RowSums(g)[size_t(i) * 4 + size_t(c)], want[c]) << g << " " << i << " " << c;
        }
    }
}

int64_t g_fakeClock = 0;
int64_t FakeClock() { return g_fakeClock += 1000; }
int g_reports = 0;
bool StopAtThirdReport(TProgressInfo*) { return ++g_reports < 3; }

TEST(LensBlur, BudgetsEmptyAreasAndCancelling)
{
    CImageTile32 img;
    FillVaried(img, 64, 64);
    CLensBlur job;
    EXPECT_TRUE(job.IsDone());
    job.Step(100);  // a stray step does nothing
    EXPECT_EQ(job.GetRow(), 0);

    // An empty area: done at the first step.
    TFilterArea empty = WholeArea(img);
    empty.bounds = TRect(10, 10, 0, 5);
    ASSERT_TRUE(job.Init(empty, img, 3, 2.0));
    EXPECT_FALSE(job.IsDone());
    job.Step(100);
    EXPECT_TRUE(job.IsDone());

    // Every step does at least one row, or one batch of 16; the clock advances 1 s a reading.
    SetClockSourceForTest(&FakeClock);
    ASSERT_TRUE(job.Init(WholeArea(img), img, 3, 2.0));
    job.Step(100);
    EXPECT_EQ(job.GetRow(), 1);
    job.StepParallel(100);
    EXPECT_EQ(job.GetRow(), 17);

    // A progress callback that asks to stop cancels the job; the rows done so far are in the destination.
    TFilterArea stopping = WholeArea(img);
    stopping.callback = &StopAtThirdReport;
    g_reports = 0;
    ASSERT_TRUE(job.Init(stopping, img, 3, 2.0));
    while (!job.IsDone() && !job.IsCancelled())
        job.Step(1 << 30);
    SetClockSourceForTest(nullptr);
    EXPECT_TRUE(job.IsCancelled());
    EXPECT_EQ(job.GetRow(), 2);
    EXPECT_NE(Px(job.GetDestination(), 5, 1), Px(img, 5, 1));
    EXPECT_EQ(Px(job.GetDestination(), 5, 10), Px(img, 5, 10));
}

}  // namespace
