#include <vector>

#include "brush/brush_engine.h"
#include "core/tile/tiled_blit.h"

namespace {

// Copies every cell of rect that the grid had not taken yet from the layer (at the cell minus the offset)
// into the buffer through copy (a widening copy of the pair's formats).
template <class TDst, class TSrc, class TCopy>
void SnapshotCells(CDirtyGrid& grid, TDst* dst, const TSrc* layer, const TRect& rect, int offsetX, int offsetY,
                   TCopy copy)
{
    if (!dst || !layer)
        return;
    std::vector<TRect> cells;
    grid.MarkRect(rect);
    grid.TakeNewDirtyCells(cells);
    for (const TRect& cell : cells)
        copy(*dst, cell.x, cell.y, *layer, cell.x - offsetX, cell.y - offsetY, cell.w, cell.h);
}

}  // namespace

void CBrush::SnapshotLayer32(const TRect& rect)
{
    SnapshotCells(snapshotGrid, buffers.blockColor64[0], layer32, rect, layerOffsetX, layerOffsetY,
                  koru::ConvertCopy32To64);
}

void CBrush::SnapshotLayer32Block(const TRect& rect, int block)
{
    SnapshotCells(blockSnapshotGrids[block], buffers.blockColor64[block], layer32, rect, layerOffsetX, layerOffsetY,
                  koru::ConvertCopy32To64);
}

void CBrush::SnapshotLayer64(const TRect& rect)
{
    SnapshotCells(snapshotGrid, buffers.blockColor64[0], layer64, rect, layerOffsetX, layerOffsetY,
                  koru::ConvertCopy64To64);
}

void CBrush::SnapshotLayer64Block(const TRect& rect, int block)
{
    SnapshotCells(blockSnapshotGrids[block], buffers.blockColor64[block], layer64, rect, layerOffsetX, layerOffsetY,
                  koru::ConvertCopy64To64);
}

void CBrush::SnapshotLayer8(const TRect& rect)
{
    SnapshotCells(snapshotGrid, buffers.blockCoverage16[0], layer8, rect, layerOffsetX, layerOffsetY,
                  koru::ConvertCopy8To16);
}
