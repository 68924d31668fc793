#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/tile/tiled_image.h"
#include "filters/mosaic.h"

using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

namespace {

TFilterArea MosaicArea(int x, int y, int w, int h)
{
    TFilterArea area;
    area.Init();
    area.bounds = TRect(x, y, w, h);
    return area;
}

template <class TTiled>
typename TTiled::Value MosaicPx(const TTiled& img, int x, int y)
{
    typename TTiled::Value p = 0;
    img.GetPixel(&p, x, y);
    return p;
}

// Mosaic of a copy of img into img.
template <class TTiled, class F>
void MosaicInPlace(TTiled& img, const TFilterArea& area, int cw, int ch, int mode, const F& mosaic)
{
    TTiled source;
    ASSERT_TRUE(source.CopyFrom(img));
    EXPECT_TRUE(mosaic(area, source, img, cw, ch, mode));
}

}  // namespace

// Cells of size 1 (and sizes below 1) keep every pixel but a fully transparent one, which becomes 0.
TEST(Mosaic, CellOfOnePixelKeepsThePixel)
{
    CImageTile32 img;
    img.Resize(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            img.SetPixel(x, y, x == 3 ? 0x00FFFFFFu : (0x80000000u | (uint32_t(x * 7919 + y * 104729) & 0xFFFFFFu)));
    for (int size : {1, 0, -3}) {
        CImageTile32 out;
        out.CopyFrom(img);
        MosaicInPlace(out, MosaicArea(0, 0, 20, 10), size, size, 1, Mosaic32);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(MosaicPx(out, x, y), x == 3 ? 0u : MosaicPx(img, x, y)) << size << " " << x << " " << y;
    }
}

// Means: alpha-weighted colour with the plain mean of alpha, partial cells at the right and bottom edges,
// the grid anchored at the origin whatever the bounds, and 64-bit sums of full 16-bit cells.
TEST(Mosaic, CellMeans)
{
    // Half transparent, half opaque red: red with alpha 127.
    CImageTile32 img;
    img.Resize(4, 2);
    img.SetPixel(0, 0, 0xFFFF0000u);
    img.SetPixel(1, 0, 0x0000FF00u);
    img.SetPixel(0, 1, 0xFFFF0000u);
    img.SetPixel(1, 1, 0x00000000u);
    img.SetPixel(2, 0, 0x00123456u);  // a cell with no alpha at all
    MosaicInPlace(img, MosaicArea(0, 0, 4, 2), 2, 2, 1, Mosaic32);
    EXPECT_EQ(MosaicPx(img, 1, 1), 0x7FFF0000u);
    EXPECT_EQ(MosaicPx(img, 2, 0), 0u);

    // 5 x 3 of values x + 10 y, cells of 2 x 2; bounds from (3, 1) still take whole cells from (2, 0).
    CImageTile8 plain;
    plain.Resize(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            plain.SetPixel(x, y, uint8_t(x + 10 * y));
    MosaicInPlace(plain, MosaicArea(3, 1, 2, 2), 2, 2, 0, Mosaic8);
    // Walked cells: columns from 2 (x < 3 + 2 + 2), rows from 0; the cells at x = 0 are not walked.
    const uint8_t want[3][5] = {
        {0, 1, 7, 7, 9},  // [2, 4) x [0, 2): (2 + 3 + 12 + 13) / 4; [4, 5) x [0, 2): (4 + 14) / 2
        {10, 11, 7, 7, 9},
        {20, 21, 22, 22, 24},  // the bottom row alone
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(MosaicPx(plain, x, y), want[y][x]) << x << " " << y;

    // 256 x 256 opaque near-white cell: its sums need 64 bits.
    CImageTile64 wide;
    wide.Resize(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            wide.SetPixel(x, y, 0xFFFFFFFEFFFDFFFCull);
    MosaicInPlace(wide, MosaicArea(0, 0, 256, 256), 256, 256, 1, Mosaic64);
    EXPECT_EQ(MosaicPx(wide, 100, 200), 0xFFFFFFFEFFFDFFFCull);
}

// Mode 1 decides per cell by the truncated mean coverage; mode 0 mixes per pixel, 16-bit values by the
// exact rounded mix, so coverage 0 keeps a full value.
TEST(Mosaic, SelectionModes)
{
    CImageTile8 mask;
    mask.Resize(40, 20);
    mask.SetPixel(1, 1, 255);    // one pixel of the 2 x 2 cell at (0, 0): mean 63
    mask.SetPixel(20, 3, 255);   // one pixel of the 16 x 16 cell at (16, 0): mean 0
    CImageTile8 small;
    small.Resize(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            small.SetPixel(x, y, uint8_t(x * 5 + y));
    TFilterArea area = MosaicArea(0, 0, 40, 20);
    area.mask = &mask;
    CImageTile8 two;
    two.CopyFrom(small);
    MosaicInPlace(two, area, 2, 2, 1, Mosaic8);
    EXPECT_EQ(MosaicPx(two, 0, 0), uint8_t((0 + 5 + 1 + 6) / 4));
    EXPECT_EQ(MosaicPx(two, 1, 1), uint8_t((0 + 5 + 1 + 6) / 4));
    EXPECT_EQ(MosaicPx(two, 3, 0), MosaicPx(small, 3, 0));  // unselected cell
    CImageTile8 sixteen;
    sixteen.CopyFrom(small);
    MosaicInPlace(sixteen, area, 16, 16, 1, Mosaic8);
    for (int x = 16; x < 32; ++x)
        EXPECT_EQ(MosaicPx(sixteen, x, 3), MosaicPx(small, x, 3)) << x;

    // A layer mask, mode 0, one cell of 256 x 256 whose mean is (65535 + 40000) / 65536 = 1: coverage 128
    // mixes 65535 to 32640, coverage 0 keeps 40000, full coverage writes the mean.
    CImageTile16 layerMask;
    layerMask.Resize(256, 256);
    layerMask.SetPixel(0, 0, 65535);
    layerMask.SetPixel(1, 0, 40000);
    CImageTile8 cover;
    cover.Resize(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            cover.SetPixel(x, y, 255);
    cover.SetPixel(0, 0, 128);
    cover.SetPixel(1, 0, 0);
    TFilterArea layerArea = MosaicArea(0, 0, 256, 256);
    layerArea.mask = &cover;
    MosaicInPlace(layerMask, layerArea, 256, 256, 0, Mosaic16);
    EXPECT_EQ(MosaicPx(layerMask, 0, 0), 32640);
    EXPECT_EQ(MosaicPx(layerMask, 1, 0), 40000);
    EXPECT_EQ(MosaicPx(layerMask, 9, 9), 1);
}
