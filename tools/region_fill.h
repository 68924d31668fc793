#pragma once
// Region fills: paint a colour into the current layer (or its mask) through an 8-bit coverage of the
// canvas size, limited by the current selection, with one undo step pushed before anything changes.
//
// In this order: the coverage's used rectangle; the undo rectangle, that rectangle in target pixels (target
// = canvas - the target's offset) cut to the selection's used rectangle when the selection holds anything
// and to the target image; the undo step; the selection cut into the coverage over its whole used
// rectangle (op 57: coverage - (255 - selection), so fully selected or unselected pixels are exact); the
// paint through the coverage at the target's offset; the target's tiles compacted; for the mask, the
// document's mask backup refreshed over the rectangle. The fill tells no view: the caller does, with the
// rectangle returned.
//
// Ops: colour 0 erases (op 50; on a protect-alpha layer too), other colours paint normally (27) or keep
// the pixel's alpha on a protect-alpha layer (4). 8-bit layers and masks move toward the ink value
// 255 - grey average (x 257 on the mask) by op 4, colour 0 lowers them by the coverage (op 7). On 1-bit
// layers a colour of luma below 128 sets every bit whose coverage is at least 128 (op 2); colour 0 and
// lighter colours clear those bits (op 7).
//
// The first form returns the undo rectangle, empty when no current layer of that format (or no mask)
// exists or nothing is left; the second says whether it is not empty.

#include <cstdint>
#include <string>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

class CDocument;
class CUndoManager;

TRect FillRegion64(uint32_t colour, koru::CImageTile8& coverage, CDocument& document, CUndoManager& undo,
                   std::string caption);
TRect FillRegion32(uint32_t colour, koru::CImageTile8& coverage, CDocument& document, CUndoManager& undo,
                   std::string caption);
TRect FillRegion8(uint32_t colour, koru::CImageTile8& coverage, CDocument& document, CUndoManager& undo,
                  std::string caption);
TRect FillRegion1(uint32_t colour, koru::CImageTile8& coverage, CDocument& document, CUndoManager& undo,
                  std::string caption);
// The current layer's 16-bit mask, with a mask step.
TRect FillRegionMask(uint32_t colour, koru::CImageTile8& coverage, CDocument& document, CUndoManager& undo,
                     std::string caption);

#define INKTHISTLE_REGION_FILL_FLAG(Name)                                                                   \
    inline bool Name(TRect& changed, uint32_t colour, koru::CImageTile8& coverage, CDocument& document,     \
                     CUndoManager& undo, const std::string& caption)                                       \
    {                                                                                                      \
        changed = Name(colour, coverage, document, undo, caption);                                          \
        return changed.w > 0 && changed.h > 0;                                                             \
    }
INKTHISTLE_REGION_FILL_FLAG(FillRegion64)
INKTHISTLE_REGION_FILL_FLAG(FillRegion32)
INKTHISTLE_REGION_FILL_FLAG(FillRegion8)
INKTHISTLE_REGION_FILL_FLAG(FillRegion1)
INKTHISTLE_REGION_FILL_FLAG(FillRegionMask)
#undef INKTHISTLE_REGION_FILL_FLAG
