#pragma once
// The difference masks of the fills: the document composited and compared with a key colour, 255 where the
// composite differs from it by IsColorDifferent under the options' tolerance (colorTolerance) and 0 where it
// matches: the colour-mask composers of the band composition under the names the fills use.

#include <cstdint>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"
#include "render/base/composite_options.h"

class CDocument;

// The whole canvas (cut to the limit when given) into out, which has the document's size; pixels outside
// the limit keep their value. False, with out unchanged, for a size that differs or an empty limit; false
// too when a band or a tile could not be had or progress stopped the run (the bands done stay written).
bool CompositeDifferenceMask(koru::CImageTile8& out, CDocument& document, const TCompositeOptions& options,
                             uint32_t keyColour, const TRect* limit, TProgressFunc progress);

// Only the tiles of out's grid for which near.CountUsedTilesAround (col, row, 1) is not 0, each composited
// as one 128 x 128 tile; other tiles are left. near has out's grid. False as above.
bool CompositeDifferenceMaskTiles(CDocument& document, koru::CImageTile8& out, const koru::CImageTile8& near,
                                  const TCompositeOptions& options, uint32_t keyColour);
