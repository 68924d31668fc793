#pragma once
// The flood over a document's merged image of its visible layers, read through the document's
// merged-row cache (CDocument::GetMergedRow), with the 32-bit colour test.

#include <cstdint>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

class CDocument;

// Writes value over the 4-connected area of merged pixels that match the seed's colour within the
// tolerance (IsColorDifferent), cut to the clip when given, into out (at least the document's size).
// withSelection reads the rows with the current selection blended over them. With an area cap the flood
// stops once the bounding rectangle of the written runs covers that many pixels and returns false,
// keeping what it wrote. False with nothing written for a seed outside the document or when its row cannot
// be had, and false with out unchanged when memory or a row runs short. The caller frees the row cache
// (CDocument::FreeCompositeCache).
bool FloodDocumentComposite(CDocument& document, koru::CImageTile8& out, int seedX, int seedY, uint8_t value,
                            int tolerance, bool withSelection, const TRect* clip, const int32_t* areaCap);
