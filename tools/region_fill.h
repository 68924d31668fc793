#pragma once
// Region fills: paint a colour into the current layer (or its mask) through an 8-bit coverage of the
// canvas size, limited by the current selection, with one undo step pushed before anything changes.
//
// The changed rectangle is the coverage's used tiles, cut to the selection's used tiles when the selection
// holds anything, moved to the layer's pixels (layer = canvas - edit offset) and cut to the layer image.
// The coverage is multiplied by the selection in place. Colour 0 erases; otherwise the colour is blended
// normally, or alpha-locked when the layer protects its alpha (colour layers). 8-bit layers and masks take
// the colour's ink density (255 - luma), 1-bit layers set their bit. False, with no step and nothing
// changed, when no current layer of that depth exists or nothing is left to fill.

#include <cstdint>
#include <string>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

class CDocument;
class CUndoManager;

bool FillRegion64(TRect& changed, uint32_t colour, koru::CImageTile8& region, CDocument& document,
                  CUndoManager& undo, const std::string& caption);
bool FillRegion32(TRect& changed, uint32_t colour, koru::CImageTile8& region, CDocument& document,
                  CUndoManager& undo, const std::string& caption);
bool FillRegion8(TRect& changed, uint32_t colour, koru::CImageTile8& region, CDocument& document,
                 CUndoManager& undo, const std::string& caption);
bool FillRegion1(TRect& changed, uint32_t colour, koru::CImageTile8& region, CDocument& document,
                 CUndoManager& undo, const std::string& caption);
// The current layer's 16-bit mask, with a mask step; colour 0 removes coverage.
bool FillRegionMask(TRect& changed, uint32_t colour, koru::CImageTile8& region, CDocument& document,
                    CUndoManager& undo, const std::string& caption);
