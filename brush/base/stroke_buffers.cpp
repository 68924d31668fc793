#include "brush/base/stroke_buffers.h"

namespace {

template <class TTiles>
int64_t CountTileBytes(const TTiles& image)
{
    const auto* tiles = image.Tiles();
    if (!tiles)
        return 0;
    int64_t n = 0;
    for (int i = 0; i < image.TileCount(); ++i)
        n += tiles[i] != nullptr;
    return n * int64_t(TTiles::kTileBytes);
}

}  // namespace

int64_t AllocatedBytes8(const koru::CImageTile8& image) { return CountTileBytes(image); }
int64_t AllocatedBytes16(const koru::CImageTile16& image) { return CountTileBytes(image); }
int64_t AllocatedBytes32(const koru::CImageTile32& image) { return CountTileBytes(image); }
int64_t AllocatedBytes64(const koru::CImageTile64& image) { return CountTileBytes(image); }

void TStrokeBuffers::ClearStrokeBuffers(bool clearEdge, bool clearWork)
{
    coverage8.Clear();
    color32.Clear();
    for (int i = 0; i < kBlocks; ++i) {
        blockCoverage16[i].Clear();
        blockColor64[i].Clear();
    }
    compose32.Clear();
    compose64.Clear();
    if (clearWork) {
        work64a.Clear();
        work64b.Clear();
    }
    if (clearEdge)
        ClearEdge();
}

void TStrokeBuffers::ClearEdge()
{
    edgeFore8.Clear();
    edgeBack8.Clear();
}

void TStrokeBuffers::ClearBlur()
{
    blur32.Clear();
    blur8.Clear();
}

void TStrokeBuffers::Resize(int width, int height)
{
    coverage8.Resize(width, height);
    color32.Resize(width, height);
    for (int i = 0; i < kBlocks; ++i) {
        blockCoverage16[i].Resize(width, height);
        blockColor64[i].Resize(width, height);
    }
    compose32.Resize(width, height);
    compose64.Resize(width, height);
    edgeFore8.Resize(width, height);
    edgeBack8.Resize(width, height);
    if (work64a.Width() != width || work64a.Height() != height) {
        work64a.Resize(width, height);
        work64b.Resize(width, height);
    }
}

void TStrokeBuffers::ResizeBlur(int width, int height)
{
    blur32.Resize(width, height);
    blur8.Resize(width, height);
}

int64_t TStrokeBuffers::AllocatedBytes() const
{
    int64_t n = AllocatedBytes8(coverage8) + AllocatedBytes32(color32) + AllocatedBytes8(edgeFore8) +
                AllocatedBytes8(edgeBack8) + AllocatedBytes64(work64a) + AllocatedBytes64(work64b);
    for (int i = 0; i < kBlocks; ++i)
        n += AllocatedBytes16(blockCoverage16[i]) + AllocatedBytes64(blockColor64[i]);
    return n + AllocatedBytes32(compose32) + AllocatedBytes64(compose64) + AllocatedBytes32(blur32) +
           AllocatedBytes8(blur8);
}

void ClearStrokeBuffers(TStrokeBuffers& set, bool clearEdge, bool clearWork)
{
    set.ClearStrokeBuffers(clearEdge, clearWork);
}
