/*
 * Runs the stroke benchmark once on a 400 by 300 canvas and checks the image, the two text reports
 * and the state around the run. The perf counter switch and the shared core are read before the
 * run and compared after it, so a benchmark that leaves either of them changed fails here.
 */
#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "canvas/app_core.h"
#include "canvas/base/perf_counters.h"
#include "canvas/stroke_benchmark.h"

namespace {

uint32_t Alpha(const koru::CImageTile32& image, int x, int y)
{
    uint32_t value = 0;
    image.GetPixel(&value, x, y);
    return value >> 24;
}

}  // namespace

TEST(StrokeBenchmark, SmallCanvasDrawsTheCircleOnAPrivateCore)
{
    CAppCore* shared = CAppCore::Get();
    const bool wasEnabled = GetPerfCounters().IsEnabled();
    CBrushInfo brush;
    brush.SetKindPen();
    brush.SetRadius(6.0, true);

    koru::CImageTile32 image;
    QStringList strokeReport, viewReport;
    const int64_t ms = RunStrokeBenchmark(400, 300, 200, 150, brush, image, strokeReport, viewReport);
    EXPECT_GE(ms, 0);
    ASSERT_EQ(image.Width(), 400);
    ASSERT_EQ(image.Height(), 300);
    // The circle of 0.9 of the half sizes about the centre: its start on the right, its top and its left
    // are painted; the centre and the corners are not.
    EXPECT_GT(Alpha(image, 380, 150), 0u);
    // The half sizes 200 and 150 times 0.9 give radii of 180 and 135, so the right end lies at 200
    // + 180 = 380 and the top at 150 - 135 = 15.
    EXPECT_GT(Alpha(image, 200, 15), 0u);
    EXPECT_GT(Alpha(image, 20, 150), 0u);
    EXPECT_EQ(Alpha(image, 200, 150), 0u);
    EXPECT_EQ(Alpha(image, 2, 2), 0u);

    ASSERT_GE(strokeReport.size(), 3);
    EXPECT_TRUE(strokeReport.filter(QStringLiteral("input vertex ")).size() == 1);
    EXPECT_TRUE(strokeReport.last().startsWith(QStringLiteral("frag len: ")));
    ASSERT_EQ(viewReport.size(), 1);
    EXPECT_TRUE(viewReport[0].startsWith(QStringLiteral("rsz tmp ")));

    EXPECT_EQ(GetPerfCounters().IsEnabled(), wasEnabled);
    EXPECT_EQ(CAppCore::Get(), shared);
    for (int slot = 0; slot < CAppCore::kSlotCount; ++slot)
        EXPECT_EQ(shared->GetHolder(slot), nullptr) << slot;
}
