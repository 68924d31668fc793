#pragma once
// The "Canvas" barriers of the bucket and the wand: 255 where the document's merged image over its
// background differs from the merged colour at the seed (IsColorDifferent with the tolerance), 0 where it
// matches. The document sits below the compositor, so these are free functions that take it first.

#include "core/tile/tiled_image.h"

class CDocument;

// The bucket's barrier into barrier (the document's size): composited only within one tile of the area a
// plain flood from the seed reaches, or over the whole canvas when that flood reaches its cap of 4,194,304
// pixels of bounding area; farther tiles stay open (0). False, with nothing built, for a seed outside the
// document, a barrier of another size, or when a composite fails.
bool BuildCanvasBarrier(CDocument& document, koru::CImageTile8& barrier, int seedX, int seedY, int tolerance);

// The wand's barrier over the whole canvas; with addSelection the current selection's mask is added
// (saturating) so that selected pixels become walls. False as above.
bool BuildCanvasBarrierForWand(CDocument& document, koru::CImageTile8& barrier, int seedX, int seedY,
                               int tolerance, bool addSelection);
