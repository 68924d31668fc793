#include <gtest/gtest.h>

#include "brush/base/stroke_buffers.h"

#include <cstring>

#include "brush/brush_engine.h"
#include "brush/masked_move.h"

TEST(StrokeBuffers, ClearsByFlagsAndKeepsTheLiquifyImagesAtTheSameSize)
{
    TStrokeBuffers set;
    set.Resize(300, 200);
    set.ResizeBlur(100, 50);
    EXPECT_EQ(set.blur32.Width(), 100);
    EXPECT_EQ(set.compose16.Width(), 300);  // like the other composition images
    set.coverage8.SetPixel(1, 1, 1);
    set.compose16.SetPixel(1, 1, 1);
    set.blockColor64[2].SetPixel(1, 1, 1);
    set.edgeBack8.SetPixel(1, 1, 1);
    set.work64a.SetPixel(1, 1, 1);
    EXPECT_EQ(set.AllocatedBytes(), 16384 + 131072 + 16384 + 131072 + 32768);

    ClearStrokeBuffers(set, false, false);
    EXPECT_FALSE(set.coverage8.HasTiles());
    EXPECT_FALSE(set.compose16.HasTiles());
    EXPECT_FALSE(set.blockColor64[2].HasTiles());
    EXPECT_TRUE(set.edgeBack8.HasTiles());
    EXPECT_TRUE(set.work64a.HasTiles());
    // A resize to the same size keeps the liquify images and their content.
    set.Resize(300, 200);
    EXPECT_TRUE(set.work64a.HasTiles());
    set.ClearStrokeBuffers(true, true);
    EXPECT_FALSE(set.edgeBack8.HasTiles());
    EXPECT_FALSE(set.work64a.HasTiles());
    set.Resize(30, 20);
    EXPECT_EQ(set.work64b.Width(), 30);
}

namespace {

// A 300 x 200 image (tiles 3 x 2) with one painted tile, one uniform tile of value 7 and the rest 0.
template <class TTiles>
void MakeSource(TTiles& image, typename TTiles::Value paint, typename TTiles::Value uniform)
{
    image.Resize(300, 200);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            image.SetPixel(x, y, (x + y) % 3 ? paint : typename TTiles::Value(0));
    image.SetTileValue(1, 0, uniform);
}

template <class TTiles>
typename TTiles::Value StrokeBuffersAt(const TTiles& image, int x, int y)
{
    typename TTiles::Value v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

template <class TTiles>
void CheckCopyTilesRect(void (*copy)(TTiles&, const TTiles&, const TRect&), typename TTiles::Value paint,
                        typename TTiles::Value uniform)
{
    TTiles src, dst;
    MakeSource(src, paint, uniform);
    dst.Resize(300, 200);
    // A part of the painted tile, the whole of the uniform tile and of the empty ones.
    copy(dst, src, TRect(100, 0, 200, 200));
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 5)
            EXPECT_EQ(StrokeBuffersAt(dst, x, y), x >= 100 ? StrokeBuffersAt(src, x, y) : 0) << x << " " << y;
    EXPECT_NE(dst.GetTile(0, 0), nullptr);
    // A uniform source tile of another value sets the value and fills a tile of it.
    EXPECT_EQ(dst.UniformValue(1, 0), uniform);
    EXPECT_NE(dst.GetTile(1, 0), nullptr);
    EXPECT_EQ(dst.GetTile(2, 1), nullptr);  // equal uniform values allocate nothing
    EXPECT_EQ(dst.GetTile(1, 1), nullptr);

    // Onto an allocated tile, a uniform source fills it.
    TTiles other;
    other.Resize(300, 200);
    other.SetPixel(130, 5, paint);
    copy(other, src, TRect(128, 0, 128, 128));
    EXPECT_EQ(StrokeBuffersAt(other, 130, 5), uniform);
    EXPECT_EQ(StrokeBuffersAt(other, 250, 100), uniform);

    // Images of different sizes: nothing.
    TTiles small;
    small.Resize(100, 100);
    copy(small, src, TRect(0, 0, 100, 100));
    EXPECT_FALSE(small.HasTiles());
}

}  // namespace

TEST(StrokeBuffers, CopyTilesRectPerFormatKeepsUniformTilesUnallocated)
{
    CheckCopyTilesRect<koru::CImageTile1>(CopyTilesRect1, 1, 1);
    CheckCopyTilesRect<koru::CImageTile8>(CopyTilesRect8, 200, 7);
    CheckCopyTilesRect<koru::CImageTile16>(CopyTilesRect16, 60000, 7);
    CheckCopyTilesRect<koru::CImageTile32>(CopyTilesRect32, 0xFF123456u, 0x80808080u);
    CheckCopyTilesRect<koru::CImageTile64>(CopyTilesRect64, 0xFFFF123456789ABCull, 7);
}

TEST(StrokeBuffers, CopyRectThroughTheCopyBlit)
{
    koru::CImageTile8 src, dst;
    MakeSource(src, uint8_t(90), uint8_t(7));
    dst.Resize(300, 200);
    dst.SetPixel(5, 5, 1);
    EXPECT_TRUE(CopyRect8(dst, src, TRect(3, 3, 140, 10)));
    EXPECT_EQ(StrokeBuffersAt(dst, 5, 5), StrokeBuffersAt(src, 5, 5));
    EXPECT_EQ(StrokeBuffersAt(dst, 142, 12), 7);
    EXPECT_EQ(StrokeBuffersAt(dst, 143, 12), 0);
    EXPECT_FALSE(CopyRect8(dst, src, TRect(400, 0, 10, 10)));

    koru::CImageTile1 bits, out;
    MakeSource(bits, uint8_t(1), uint8_t(1));
    out.Resize(300, 200);
    EXPECT_TRUE(CopyRect1(out, bits, TRect(0, 0, 200, 20)));
    for (int x = 0; x < 210; ++x)
        EXPECT_EQ(StrokeBuffersAt(out, x, 4), x < 200 ? StrokeBuffersAt(bits, x, 4) : 0) << x;
}

TEST(StrokeBuffers, SnapshotsCopyEachCellOnce)
{
    TStrokeBuffers set;
    set.Resize(400, 300);
    koru::CImageTile32 layer;
    layer.Resize(400, 300);
    layer.SetPixel(10, 20, 0xFF804020u);
    layer.SetPixel(200, 20, 0x80FF0000u);
    CBrush engine;
    engine.SetStrokeTarget32(nullptr, &layer, nullptr, nullptr, &set);
    engine.SetLayerOffset(128, 0);
    engine.snapshotGrid.Reset(400, 300, 128, true);
    engine.blockSnapshotGrids[2].Reset(400, 300, 128, true);

    // Canvas cell (128..255, 0..127) holds layer pixels (0..127, 0..127).
    engine.SnapshotLayer32(TRect(140, 30, 4, 4));
    uint64_t v = 0;
    set.blockColor64[0].GetPixel(&v, 138, 20);
    EXPECT_EQ(v, 0xFFFF808040402020ull);
    set.blockColor64[0].GetPixel(&v, 328, 20);
    EXPECT_EQ(v, 0u);  // another cell: not taken yet
    // The cell is taken: a changed layer pixel is not copied again.
    layer.SetPixel(11, 20, 0xFF000000u);
    engine.SnapshotLayer32(TRect(130, 0, 100, 100));
    set.blockColor64[0].GetPixel(&v, 139, 20);
    EXPECT_EQ(v, 0u);
    // The block form keeps its own grid and buffer.
    engine.SnapshotLayer32Block(TRect(140, 30, 4, 4), 2);
    set.blockColor64[2].GetPixel(&v, 139, 20);
    EXPECT_EQ(v, 0xFFFF000000000000ull);

    koru::CImageTile8 grey;
    grey.Resize(400, 300);
    grey.SetPixel(3, 4, 255);
    engine.SetStrokeTarget8(nullptr, &grey, nullptr, nullptr, &set);
    engine.SetLayerOffset(0, 0);
    engine.snapshotGrid.Reset(400, 300, 128, true);
    engine.SnapshotLayer8(TRect(0, 0, 1, 1));
    uint16_t w = 0;
    set.blockCoverage16[0].GetPixel(&w, 3, 4);
    EXPECT_EQ(w, 65535);
}

TEST(StrokeBuffers, MoveMaskedPixelsBlendsTheShiftedSourceByTheMask)
{
    koru::CImageTile32 dst, src;
    koru::CImageTile8 mask;
    dst.Resize(200, 200);
    src.Resize(200, 200);
    mask.Resize(200, 200);
    src.SetPixel(15, 12, 0xFF00FF00u);
    mask.SetPixel(12, 10, 255);  // (5, 10) with the mask offset (7, 0)
    mask.SetPixel(13, 10, 255);  // source (16, 12): transparent
    mask.SetPixel(7, 10, 255);   // source (0 + 10, ...) inside, transparent
    dst.SetPixel(6, 10, 0xFF0000FFu);
    CBrush engine;
    MoveMaskedPixels32(engine, dst, src, TRect(0, 0, 50, 50), mask, 10, 2, 7, 0);
    uint32_t v = 0;
    dst.GetPixel(&v, 5, 10);
    EXPECT_EQ(v, 0xFF00FF00u);
    dst.GetPixel(&v, 6, 10);
    EXPECT_EQ(v, 0xFF0000FFu);  // a transparent source leaves the pixel
    dst.GetPixel(&v, 4, 10);
    EXPECT_EQ(v, 0u);
}
