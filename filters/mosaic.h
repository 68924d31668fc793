#pragma once
// Mosaic: every cell of a grid anchored at the image origin becomes the mean of its pixels.
//
// Cells of cellWidth x cellHeight (sizes below 1 count as 1) are walked from the cell that holds the
// bounds' top-left corner while the cell starts before the bounds' far edge plus one cell. A cell's mean
// is taken over its pixels inside the source; colour formats weight colour by alpha and take the plain
// mean of alpha (a cell without alpha becomes 0). Means and old values are read from source, an unchanged
// copy of target; results are written into target, creating a tile only where the value changes what an
// unallocated tile reads.
//
// With a selection mask in the area: mode 0 mixes each pixel toward the mean by its coverage m (255 takes
// the mean); any other mode decides per cell: a cell whose mask values summed over the whole cell reach
// cellWidth x cellHeight takes the mean in full, any other cell keeps its values. The mix is
// R8(new m + old (255 - m)) per 8-bit channel and MixCoverage16 per 16-bit one, so coverage 0 keeps a
// value in every format.

#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"

// Always true.
bool Mosaic32(const TFilterArea& area, const koru::CImageTile32& source, koru::CImageTile32& target, int cellWidth,
              int cellHeight, int mode);
bool Mosaic64(const TFilterArea& area, const koru::CImageTile64& source, koru::CImageTile64& target, int cellWidth,
              int cellHeight, int mode);
bool Mosaic8(const TFilterArea& area, const koru::CImageTile8& source, koru::CImageTile8& target, int cellWidth,
             int cellHeight, int mode);
bool Mosaic16(const TFilterArea& area, const koru::CImageTile16& source, koru::CImageTile16& target, int cellWidth,
              int cellHeight, int mode);
