#pragma once
// Tips of the unified dab routine: the turn of a path tip and the stamping of a prepared bitmap tip onto a
// stroke layer's coverage plane or colour work image.

#include <cstdint>

#include "core/tile/tiled_image.h"

class CBrush;
class CBrushInfo;
struct TBrushTip;
struct TDabSample;

// The stroke direction (when the tip turns along it; else 0) plus the tip's degrees, less a random share
// of up to uRotRandomPer percent of pi whose sign follows the parity of a second draw. Draws only with a
// random share.
double UnifiedTipAngle(const TBrushTip& tip, const TDabSample& sample);

// The sample's tip prepared as an 8-bit image, limited by the selection and laid onto the plane at its
// place plus the layer offset: over at the 16-bit opacity, or with prioritizeAA the larger of the plane
// and the opacity times the tip. False when the tip cannot be prepared.
bool StampUnifiedBitmapTip16(const CBrushInfo& brush, const CBrush& engine, TDabSample& sample, bool antialias,
                             int opacity16, bool prioritizeAA, koru::CImageTile<koru::CImage16, 128>& plane);
// The same onto the colour work image: the 8-bit tip in the colour (32-bit tip unchanged when the tip keeps
// the material colour without water colour), over at the opacity, by maximum alpha with prioritizeAA, and
// with water colour over keeping the pixel alpha when the layer protects it.
bool StampUnifiedBitmapTip64(const CBrushInfo& brush, const CBrush& engine, TDabSample& sample, bool antialias,
                             int opacity16, uint64_t colour, bool waterColour, bool prioritizeAA,
                             koru::CImageTile<koru::CImage64, 128>& work);
