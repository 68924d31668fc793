#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

uint32_t Colour(int x, int y)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y + 3) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 13);
}

// 700 x 650 pixels, tile (2, 1) uniform, the rest hashed; the same in a plain image.
struct TSource {
    CImageTile32 tiled;
    CImage32 plain{700, 650};
    TSource()
    {
        EXPECT_TRUE(tiled.Resize(700, 650));
        for (int y = 0; y < 650; ++y)
            for (int x = 0; x < 700; ++x) {
                const bool uniform = x >> 7 == 2 && y >> 7 == 1;
                const uint32_t v = uniform ? 0x80336699u : Colour(x, y);
                plain.SetPixel(x, y, v);
                if (!uniform)
                    tiled.SetPixel(x, y, v);
            }
        tiled.SetTileValue(2, 1, 0x80336699u);
    }
};

void ExpectSameTiles(const CImageTile32& a, const CImageTile32& b)
{
    ASSERT_EQ(a.TilesX(), b.TilesX());
    ASSERT_EQ(a.TilesY(), b.TilesY());
    for (int row = 0; row < a.TilesY(); ++row)
        for (int col = 0; col < a.TilesX(); ++col) {
            ASSERT_EQ(a.GetTile(col, row) != nullptr, b.GetTile(col, row) != nullptr) << col << "," << row;
            ASSERT_EQ(a.UniformValue(col, row), b.UniformValue(col, row)) << col << "," << row;
        }
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            uint32_t va = 0, vb = 0;
            a.GetPixel(&va, x, y);
            b.GetPixel(&vb, x, y);
            ASSERT_EQ(va, vb) << x << "," << y;
        }
}

}  // namespace

// The bicubic stretch in bands on the pool gives one thread's pixels and tiles, for several widths of the
// pool and while another thread stretches the same source at the same time.
TEST(ResampleThreaded, BicubicBandsMatchOneThread)
{
    const TSource s;
    // The tiled destination's last tile row lies below the rectangle and keeps its uniform value.
    const auto stretch = [&s](CImageTile32& tiled, CImage32& plain) {
        ASSERT_TRUE(tiled.Resize(1001, 903));
        for (int col = 0; col < tiled.TilesX(); ++col)
            tiled.SetTileValue(col, tiled.TilesY() - 1, 0x11223344u);
        tiled.StretchFrom(s.tiled, 0, 0, 1001, 700, 2, nullptr);
        plain.Fill(0x55555555u);
        plain.StretchFromTiled(s.tiled, 17, 33, 300, 480, 2, nullptr);
    };
    CImageTile32 serialTiled;
    CImage32 serialPlain(333, 517);
    SetMultiThreadEnabled(false);
    stretch(serialTiled, serialPlain);
    SetMultiThreadEnabled(true);
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        SetThreadCountOverride(threads);
        CImageTile32 tiled, otherTiled;
        CImage32 plain(333, 517), otherPlain(333, 517);
        std::thread other([&] { stretch(otherTiled, otherPlain); });
        stretch(tiled, plain);
        other.join();
        ExpectSameTiles(tiled, serialTiled);
        ExpectSameTiles(otherTiled, serialTiled);
        for (const CImage32* img : {&plain, &otherPlain})
            for (int y = 0; y < 517; ++y)
                for (int x = 0; x < 333; ++x)
                    ASSERT_EQ(img->Data()[y * 333 + x], serialPlain.Data()[y * 333 + x]) << x << "," << y;
    }
    SetThreadCountOverride(0);
}

// The area stretch with its destination tiles claimed by the pool's workers gives one thread's pixels and
// tiles, for several widths of the pool and while another thread stretches the same source at the same time.
TEST(ResampleThreaded, AreaTilesMatchOneThread)
{
    const TSource s;
    const auto stretch = [&s](CImageTile32& tiled) {
        ASSERT_TRUE(tiled.Resize(350, 301));
        tiled.StretchFromParallel(s.tiled, 0, 0, 350, 301, 3, nullptr);
    };
    CImageTile32 serial;
    SetMultiThreadEnabled(false);
    stretch(serial);
    SetMultiThreadEnabled(true);
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        SetThreadCountOverride(threads);
        CImageTile32 tiled, otherTiled;
        std::thread other([&] { stretch(otherTiled); });
        stretch(tiled);
        other.join();
        ExpectSameTiles(tiled, serial);
        ExpectSameTiles(otherTiled, serial);
    }
    SetThreadCountOverride(0);
}
