#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

// 900 x 700, hashed colours with every alpha, tile (3, 2) uniform.
void FillSource(CImageTile32& img)
{
    ASSERT_TRUE(img.Resize(900, 700));
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 900; ++x) {
            uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y + 5) * 0x85EBCA77u;
            h ^= h >> 15;
            h *= 0x2C1B3C6Du;
            if (!(x >> 7 == 3 && y >> 7 == 2))
                img.SetPixel(x, y, h ^ (h >> 13));
        }
    img.SetTileValue(3, 2, 0x80336699u);
}

void ExpectSamePixels(const CImageTile32& a, const CImageTile32& b)
{
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            uint32_t va = 0, vb = 0;
            a.GetPixel(&va, x, y);
            b.GetPixel(&vb, x, y);
            ASSERT_EQ(va, vb) << x << "," << y;
        }
}

}  // namespace

// The area stretch with its destination tiles claimed by the pool's workers gives one thread's pixels,
// for several widths of the pool and while another thread stretches the same source at the same time.
TEST(ResampleAreaThreaded, ClaimedTilesMatchOneThread)
{
    CImageTile32 src;
    FillSource(src);
    const int sizes[][2] = {{450, 350}, {301, 233}};
    for (const auto& size : sizes) {
        SetMultiThreadEnabled(false);
        CImageTile32 serial;
        ASSERT_TRUE(serial.Resize(size[0], size[1]));
        serial.StretchFromParallel(src, 0, 0, size[0], size[1], 3, nullptr);
        SetMultiThreadEnabled(true);
        for (int threads : {2, 3, 8}) {
            SetThreadCountOverride(threads);
            CImageTile32 a, b;
            ASSERT_TRUE(a.Resize(size[0], size[1]));
            ASSERT_TRUE(b.Resize(size[0], size[1]));
            std::thread other([&] { b.StretchFromParallel(src, 0, 0, size[0], size[1], 3, nullptr); });
            a.StretchFromParallel(src, 0, 0, size[0], size[1], 3, nullptr);
            other.join();
            ExpectSamePixels(a, serial);
            ExpectSamePixels(b, serial);
        }
        SetThreadCountOverride(0);
    }
}
