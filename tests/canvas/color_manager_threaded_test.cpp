// The compositor's tile tasks pass their tiles through one document's manager at once, on transforms made
// beforehand on this thread: sixteen tasks give what one thread gives, for the display conversion and for
// the soft proof, and a task that finds a transform missing converts nothing.

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <thread>
#include <vector>

#include "core/image/image.h"
#include "core/util/parallel_for.h"
#include "fileio/base/color_manager.h"
#include "tests/fileio/icc_test_profiles.h"

namespace {

constexpr int kCmThreadedTasks = 16;
constexpr int kCmThreadedSide = 128;

koru::CImage32 CmThreadedTile(int task)
{
    koru::CImage32 tile(kCmThreadedSide, kCmThreadedSide);
    for (int y = 0; y < kCmThreadedSide; ++y)
        for (int x = 0; x < kCmThreadedSide; ++x)
            tile.SetPixel(x, y, (uint32_t((x + task) & 0xFF) << 24) | (uint32_t(x * 2) << 16) |
                                    (uint32_t((y * 2 + task * 13) & 0xFF) << 8) | uint32_t((x ^ y) & 0xFF));
    return tile;
}

void CmThreadedRunTasks(CColorManager& cm, std::vector<koru::CImage32>& tiles)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kCmThreadedTasks; ++t)
        threads.emplace_back([&cm, &tiles, t] { cm.ApplyToImage(tiles[size_t(t)]); });
    for (std::thread& th : threads)
        th.join();
}

// Both profiles loaded, enabled, every transform made on this thread.
void CmThreadedPrepare(CColorManager& cm, const QByteArray& rgb, const QByteArray& cmyk, bool proof)
{
    ASSERT_TRUE(cm.LoadRgbProfile(rgb.constData(), rgb.size()));
    ASSERT_TRUE(cm.LoadCmykProfile(cmyk.constData(), cmyk.size()));
    cm.SetEnabled(true);
    cm.SetCmykView(proof);
    cm.CreateAllTransforms();
}

TEST(ColorManagerThreaded, SixteenTasksEqualTheSerialResult)
{
    const QByteArray rgb = icc_test::GammaRgbProfile(1.8, "Gamma 1.8"), cmyk = icc_test::CmykProfile();
    for (const bool proof : {false, true}) {
        SCOPED_TRACE(proof ? "soft proof" : "display");
        CColorManager cm;
        CmThreadedPrepare(cm, rgb, cmyk, proof);

        std::vector<koru::CImage32> serial, parallel;
        for (int t = 0; t < kCmThreadedTasks; ++t) {
            serial.push_back(CmThreadedTile(t));
            parallel.push_back(CmThreadedTile(t));
            cm.ApplyToImage(serial.back());
            ASSERT_FALSE(serial.back().Equals(CmThreadedTile(t)));
        }
        CmThreadedRunTasks(cm, parallel);
        for (int t = 0; t < kCmThreadedTasks; ++t)
            EXPECT_TRUE(parallel[size_t(t)].Equals(serial[size_t(t)])) << t;
    }
}

// A whole large image converts in bands on the pool: the pixels of one thread, for both conversions and
// several widths of the pool, the alpha untouched.
TEST(ColorManagerThreaded, LargeImageInBandsEqualsOneThread)
{
    const QByteArray rgb = icc_test::GammaRgbProfile(1.8, "Gamma 1.8"), cmyk = icc_test::CmykProfile();
    koru::CImage32 source(1031, 517);
    uint32_t s = 0x2545F491u;
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            s = s * 1664525u + 1013904223u;
            source.SetPixel(x, y, s);
        }
    for (const bool proof : {false, true}) {
        SCOPED_TRACE(proof ? "soft proof" : "display");
        CColorManager cm;
        CmThreadedPrepare(cm, rgb, cmyk, proof);
        koru::CImage32 serial(source.Width(), source.Height());
        serial.Copy(source);
        SetMultiThreadEnabled(false);
        cm.ApplyToImage(serial);
        SetMultiThreadEnabled(true);
        ASSERT_FALSE(serial.Equals(source));
        for (int threads : {2, 8}) {
            SetThreadCountOverride(threads);
            koru::CImage32 banded(source.Width(), source.Height());
            banded.Copy(source);
            cm.ApplyToImage(banded);
            EXPECT_TRUE(banded.Equals(serial)) << threads;
        }
        SetThreadCountOverride(0);
        for (int x = 0; x < source.Width(); ++x)
            EXPECT_EQ(serial.RowAddress(300)[x] >> 24, source.RowAddress(300)[x] >> 24);
    }
}

// A manager whose transforms were never made: tasks make none and convert nothing.
TEST(ColorManagerThreaded, TasksNeverCreateTransforms)
{
    const QByteArray rgb = icc_test::GammaRgbProfile(1.8, "Gamma 1.8");
    CColorManager cm;
    ASSERT_TRUE(cm.LoadRgbProfile(rgb.constData(), rgb.size()));
    cm.SetEnabled(true);
    std::vector<koru::CImage32> tiles;
    for (int t = 0; t < kCmThreadedTasks; ++t)
        tiles.push_back(CmThreadedTile(t));
    CmThreadedRunTasks(cm, tiles);
    EXPECT_FALSE(cm.HasTransform(CColorManager::kTransformDisplay));
    for (int t = 0; t < kCmThreadedTasks; ++t)
        EXPECT_TRUE(tiles[size_t(t)].Equals(CmThreadedTile(t))) << t;
    // On this thread the transform is made as needed.
    cm.ApplyToImage(tiles[0]);
    EXPECT_TRUE(cm.HasTransform(CColorManager::kTransformDisplay));
    EXPECT_FALSE(tiles[0].Equals(CmThreadedTile(0)));
}

}  // namespace
