// The unsharp mask sharpens inside the blur's last pass, tile columns claimed by the pool's workers: any
// width of the pool gives one thread's pixels, for both blur methods.

#include <gtest/gtest.h>

#include <cstdint>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "filters/unsharp_mask.h"

namespace {

void UnsharpThreadedFill(koru::CImageTile32& img)
{
    ASSERT_TRUE(img.Resize(700, 530));
    for (int y = 0; y < 530; ++y)
        for (int x = 0; x < 700; ++x) {
            uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
            h ^= h >> 15;
            img.SetPixel(x, y, h * 0x2C1B3C6Du);
        }
}

}  // namespace

TEST(UnsharpThreaded, PoolWidthsGiveOneThreadsPixels)
{
    TFilterArea area;
    area.Init();
    area.bounds = TRect(5, 9, 690, 515);
    for (double radius : {3.0, 12.0}) {
        SCOPED_TRACE(radius);
        koru::CImageTile32 serial;
        UnsharpThreadedFill(serial);
        SetMultiThreadEnabled(false);
        UnsharpMask32(area, serial, radius, 120);
        SetMultiThreadEnabled(true);
        for (int threads : {2, 8}) {
            SetThreadCountOverride(threads);
            koru::CImageTile32 img;
            UnsharpThreadedFill(img);
            UnsharpMask32(area, img, radius, 120);
            for (int y = 0; y < 530; ++y)
                for (int x = 0; x < 700; ++x) {
                    uint32_t a = 0, b = 0;
                    img.GetPixel(&a, x, y);
                    serial.GetPixel(&b, x, y);
                    ASSERT_EQ(a, b) << threads << " threads at " << x << "," << y;
                }
        }
        SetThreadCountOverride(0);
    }
}
