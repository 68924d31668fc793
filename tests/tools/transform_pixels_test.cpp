// The tile-wise copies and selection erases of the transform against the plain row blits they stand in
// for: every placement (tile-aligned, off by one either way, past the images' edges), images with
// allocated, uniform (zero and not) and edge tiles, selections with tiles wholly in, wholly out and mixed.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "tools/transform_pixels.h"

namespace {

using namespace koru;

// 300 x 270 pixels (or scale times that): noise, tile (1, 0) left at a non-zero uniform value, tile (0, 1)
// at 0.
void FillPixelsForCopy(CImageTile32& image, unsigned seed, int scale = 1)
{
    ASSERT_TRUE(image.Resize(300 * scale, 270 * scale));
    std::mt19937 rng(seed);
    for (int y = 0; y < 270 * scale; ++y)
        for (int x = 0; x < 300 * scale; ++x) {
            const bool uniformTile = (x >= 128 && x < 256 && y < 128) || (x < 128 && y >= 128 && y < 256);
            if (!uniformTile)
                image.SetPixel(x, y, rng() % 5 == 0 ? 0u : rng());
        }
    image.SetTileValue(1, 0, 0x80402010u);
}

// A selection of 260 x 300: tile (0, 0) all 255, (1, 0) left 0, (0, 1) mixed, (1, 1) all 255 but for
// one pixel, the rest edge tiles with soft values.
void FillSelectionForErase(CImageTile8& sel)
{
    ASSERT_TRUE(sel.Resize(260, 300));
    sel.FillRect(0, 0, 128, 128, 255);
    std::mt19937 rng(11);
    for (int y = 128; y < 256; ++y)
        for (int x = 0; x < 128; ++x)
            sel.SetPixel(x, y, uint8_t(rng() % 3 == 0 ? 0 : rng() % 3 == 1 ? 255 : rng()));
    sel.FillRect(128, 128, 128, 128, 255);
    sel.SetPixel(200, 200, 7);
    for (int y = 0; y < 300; ++y)
        for (int x = 256; x < 260; ++x)
            sel.SetPixel(x, y, uint8_t(rng()));
    for (int y = 256; y < 300; ++y)
        for (int x = 0; x < 256; ++x)
            sel.SetPixel(x, y, uint8_t(rng() % 2 ? 255 : 0));
}

std::vector<uint32_t> PixelsOf(const CImageTile32& image)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            uint32_t v = 0;
            out.push_back(image.GetPixel(v, x, y));
        }
    return out;
}

struct TPlace {
    int dstX, dstY, srcX, srcY, w, h;
};

TEST(TransformPixels, TileCopyEqualsTheRowCopy)
{
    CImageTile32 src, base;
    FillPixelsForCopy(src, 1);
    FillPixelsForCopy(base, 2);
    const TPlace places[] = {
        {0, 0, 0, 0, 300, 270},      {128, 0, 0, 128, 200, 142}, {0, 0, -1, -1, 302, 272},
        {-1, -1, 0, 0, 302, 272},    {1, 1, 0, 0, 299, 269},     {130, 5, 3, 0, 500, 500},
        {-128, -128, 0, 0, 300, 270}, {0, 0, 256, 128, 44, 142},  {7, 9, 250, 260, 60, 60},
    };
    // Threaded (the tiles' rows on the parallel-for) and serial.
    for (bool threaded : {true, false}) {
        SetMultiThreadEnabled(threaded);
        for (const TPlace& p : places) {
            CImageTile32 want, got;
            ASSERT_TRUE(want.CopyFrom(base));
            ASSERT_TRUE(got.CopyFrom(base));
            transform_pixels::CopyRect(want, p.dstX, p.dstY, src, p.srcX, p.srcY, p.w, p.h);
            EXPECT_TRUE(transform_pixels::CopyRectByTiles(got, p.dstX, p.dstY, src, p.srcX, p.srcY, p.w, p.h));
            EXPECT_EQ(PixelsOf(got), PixelsOf(want))
                << threaded << ": " << p.dstX << " " << p.dstY << " " << p.srcX << " " << p.srcY;
        }
    }
    SetMultiThreadEnabled(true);
}

TEST(TransformPixels, TileEraseEqualsTheWholePaint)
{
    CImageTile8 small;
    FillSelectionForErase(small);
    small.SetTileValue(1, 0, 90);  // a uniform tile that is neither kept nor cleared whole
    // The fixture once, and repeated 3 x 3 under an image three times larger: enough whole tiles for the
    // parallel-for, threaded and serial.
    CImageTile8 large;
    ASSERT_TRUE(large.Resize(3 * small.Width(), 3 * small.Height()));
    for (int y = 0; y < large.Height(); ++y)
        for (int x = 0; x < large.Width(); ++x) {
            uint8_t v = 0;
            small.GetPixel(&v, x % small.Width(), y % small.Height());
            large.SetPixel(x, y, v);
        }
    const int offsets[][2] = {{0, 0}, {1, 1}, {-1, -1}, {128, 0}, {-128, 128}, {5, -3}, {200, 200}};
    for (int scale : {1, 3})
        for (bool threaded : {true, false}) {
            SetMultiThreadEnabled(threaded);
            const CImageTile8& sel = scale == 1 ? small : large;
            for (int op : {kOpErase, kOpEraseOutside})
                for (const auto& o : offsets) {
                    if (scale == 3 && o[0] != 1 && o[0] != 5 && o[0] != -128)
                        continue;  // the large case at the offsets that matter for whole tiles
                    CImageTile32 want, got;
                    FillPixelsForCopy(want, 3, scale);
                    FillPixelsForCopy(got, 3, scale);
                    auto ctx = transform_pixels::ContextFor<CImageTile32>(op);
                    PaintMasked32(&ctx, want, o[0], o[1], sel, 0, 0, sel.Width(), sel.Height(), nullptr);
                    EXPECT_TRUE(transform_pixels::PaintSelection(got, sel, o[0], o[1], op));
                    EXPECT_EQ(PixelsOf(got), PixelsOf(want))
                        << "scale " << scale << (threaded ? " threaded" : " serial") << ", op " << op << " at "
                        << o[0] << ", " << o[1];
                }
        }
    SetMultiThreadEnabled(true);
}

// The tiles a restore after a cut copies, known before the cut: the ones the erase touches without moving
// them into its aside (a uniform tile cleared whole has no tile to move).
TEST(TransformPixels, RestoreFlagsAreTheTouchedTilesNotMovedAside)
{
    CImageTile8 sel;
    FillSelectionForErase(sel);
    sel.SetTileValue(1, 0, 90);
    for (const auto& o : {std::pair{0, 0}, {1, 1}, {-1, -1}, {128, 0}, {-128, 128}, {5, -3}, {200, 200}}) {
        CImageTile32 image, aside;
        FillPixelsForCopy(image, 4);
        image.SetTileValue(2, 1, 0x11223344u);
        ASSERT_TRUE(aside.Resize(image.Width(), image.Height()));
        const std::vector<uint8_t> flags = transform_pixels::TilesRestoredFromCopy(image, &sel, o.first, o.second);
        std::vector<uint8_t> touched;
        ASSERT_TRUE(transform_pixels::EraseSelected(image, sel, o.first, o.second, &aside, &touched));
        ASSERT_EQ(flags.size(), touched.size());
        int moved = 0;
        for (int row = 0; row < image.TilesY(); ++row)
            for (int col = 0; col < image.TilesX(); ++col) {
                const size_t i = size_t(col + row * image.TilesX());
                moved += aside.GetTile(col, row) != nullptr;
                EXPECT_EQ(flags[i], touched[i] && !aside.GetTile(col, row)) << o.first << ", " << o.second << ": tile "
                                                                          << col << ", " << row;
            }
        if (o.first == 0 && o.second == 0)
            EXPECT_GT(moved, 0) << "the fixture moves tiles aside";
    }
}

}  // namespace
