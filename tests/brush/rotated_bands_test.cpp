/*
 * Checks the rotated resampling of 8-bit and 32-bit images, first directly and then split into
 * horizontal bands for several threads. The direct SampleRotated result serves as the reference,
 * and the banded functions must match it byte for byte. The number of bands depends on the height
 * and on a process-wide thread count, which the band test overrides and then restores.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "brush/rotated_bands.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

// The steps 7 and 13 make neighbouring pixels differ in both directions, so a shift by one pixel
// is noticed.
void FillPattern(CImage8& image)
{
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            *image.PixelAt(x, y) = uint8_t((x * 7 + y * 13) & 0xFF);
}

// Clears the override when the scope ends, also when a failed ASSERT returns early. Otherwise the
// forced count would leak into later tests.
struct TThreads {
    ~TThreads() { SetThreadCountOverride(0); }
};

}  // namespace

TEST(SampleRotated, IdentityCopiesAndScaleZeroChangesNothing)
{
    CImage8 src(37, 21), dst(37, 21);
    FillPattern(src);
    dst.Fill(9);
    dst.SampleRotated(src, 0.0, 0.0, 0, nullptr, 0, 0, 37, 21, 18, 10, 0, 0);
    EXPECT_TRUE(dst.IsAll(9));
    // The tip preparation's centres: int(size x 0.5); the 0.5 offset is lost in the truncation.
    dst.SampleRotated(src, 0.0, 1.0, 0, nullptr, 0, 0, 37, 21, int(37 * 0.5), int(21 * 0.5), 0, 0);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(*dst.PixelAt(x, y), *src.PixelAt(x, y)) << x << "," << y;
    // A negative width is folded; a rectangle off the image changes nothing.
    CImage8 part(37, 21);
    part.Fill(1);
    // Starting at 10 with width -5 means columns 5 to 9, so pixel 5 is written and pixel 10 keeps
    // its fill.
    part.SampleRotated(src, 0.0, 1.0, 0, nullptr, 10, 0, -5, 3, 18, 10, 0, 0);
    EXPECT_EQ(*part.PixelAt(5, 0), *src.PixelAt(5, 0));
    EXPECT_EQ(*part.PixelAt(10, 0), 1);
    part.SampleRotated(src, 0.0, 1.0, 0, nullptr, 100, 100, 5, 5, 18, 10, 0, 0);
    // A quarter turn moves the source's row into a column; nearest leaves pixels outside the source alone.
    CImage8 square(9, 9), turned(9, 9);
    square.Fill(0);
    *square.PixelAt(6, 4) = 200;
    turned.Fill(3);
    turned.SampleRotated(square, M_PI / 2, 1.0, 0, nullptr, 0, 0, 9, 9, 4, 4, 0, 0);
    int hits = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            hits += *turned.PixelAt(x, y) == 200;
    EXPECT_EQ(hits, 1);
    // The bright pixel sits two to the right of the centre, so it lands two above or below it. The
    // sum allows either direction and a one-pixel rounding shift. It also requires the other five
    // positions to read 0 from the source rather than keep the fill of 3.
    EXPECT_EQ(*turned.PixelAt(4, 2) + *turned.PixelAt(4, 6) + *turned.PixelAt(3, 2) + *turned.PixelAt(3, 6) +
                  *turned.PixelAt(4, 1) + *turned.PixelAt(4, 7),
              200 + 5 * 0);
    // Huge positions (a tiny scale) read as outside, never overflow: only the centre pixel reaches the source.
    for (int kind : {0, 1, 2}) {
        CImage8 far(8, 8);
        far.Fill(5);
        // At this scale one destination pixel spans 1e12 source pixels. Only (4, 4) maps into the
        // source, where it reads the 0 at its centre.
        far.SampleRotated(square, 0.3, 1e-12, kind, nullptr, 0, 0, 8, 8, 4, 4, 0, 0);
        int changed = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                changed += *far.PixelAt(x, y) != 5;
        EXPECT_EQ(changed, 1) << kind;
        EXPECT_EQ(*far.PixelAt(4, 4), 0) << kind;
    }
}

TEST(SampleRotated, BandsMatchTheDirectResample)
{
    TThreads restore;
    SetThreadCountOverride(16);
    struct Case {
        int h, bands;
    };
    // A band is given at least 128 rows, with a minimum of one band and a maximum of the thread
    // count. So 1000 / 128 gives 7, 127 still gives 1, and 4000 would give 31 but stops at 16.
    for (const Case& c : {Case{300, 2}, Case{200, 1}, Case{127, 1}, Case{1000, 7}, Case{4000, 16}})
        EXPECT_EQ(RotatedSampleBandCount(c.h), c.bands) << c.h;
    SetThreadCountOverride(2);
    EXPECT_EQ(RotatedSampleBandCount(1000), 2);
    // Back to 16 threads, so that the 530-row and 300-row images below really are split, into 4
    // and 2 bands.
    SetThreadCountOverride(16);

    CImage8 src(300, 400);
    FillPattern(src);
    for (int kind : {0, 1, 2}) {
        CImage8 direct(330, 530), banded(330, 530);
        direct.Fill(0);
        banded.Fill(0);
        direct.SampleRotated(src, 0.5, 1.3, kind, nullptr, 0, 0, 330, 530, 150, 200, -0.25, -0.75);
        SampleRotatedBands8(banded, src, 0.5, 1.3, kind, nullptr, 0, 0, 330, 530, 150, 200, -0.25, -0.75);
        int diff = 0;
        // Rows are compared one at a time over the visible width, so padding between rows plays no
        // part.
        for (int y = 0; y < 530; ++y)
            diff += std::memcmp(direct.PixelAt(0, y), banded.PixelAt(0, y), 330) != 0;
        EXPECT_EQ(diff, 0) << kind;
    }
    CImage32 src32(200, 300), a(260, 300), b(260, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x)
            *src32.PixelAt(x, y) = 0xFF000000u | uint32_t(x * 977 + y * 31);
    a.Fill(0);
    b.Fill(0);
    // With an axis scale too, which every band must take.
    const double axis[2] = {1.5, -0.5};
    a.SampleRotated(src32, -1.1, 0.8, 1, axis, 0, 0, 260, 300, 100, 150, 0.5, 0.0);
    SampleRotatedBands32(b, src32, -1.1, 0.8, 1, axis, 0, 0, 260, 300, 100, 150, 0.5, 0.0);
    for (int y = 0; y < 300; ++y)
        ASSERT_EQ(std::memcmp(a.PixelAt(0, y), b.PixelAt(0, y), 260 * 4), 0) << y;
}
