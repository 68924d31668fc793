#pragma once
// The custom gradient renderers: the current gradient's colour table drawn into a 32-bit or 64-bit tiled
// image over an area, one 128 x 128 tile per parallel task. A pixel is drawn where the selection mask
// (canvas coordinates, the area's pixel plus the offset) is not 0, or everywhere without a mask; at full
// opacity, alpha-locked when the shape protects alpha, else source-over.

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"
#include "tools/base/gradient_lut.h"
#include "tools/gradient_shape.h"

// False, nothing drawn, for a drag without length or a table that is empty or of the other width; false
// too when the progress callback stopped the run (tiles already drawn stay drawn). Tiles are created on
// the calling thread before the tasks start; the tasks only read the table.
bool GradientFillLut32(koru::CImageTile32& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                       int oy, const TGradientShape& shape, const CGradientLut& table, TProgressFunc progress);
bool GradientFillLut64(koru::CImageTile64& target, const koru::CImageTile8* selection, const TRect& area, int ox,
                       int oy, const TGradientShape& shape, const CGradientLut& table, TProgressFunc progress);
