#pragma once
// Small operations of the roller and unified dab routines and of the brush preview: the quadrilateral a roller
// paints between two dabs, the roller's frame, a tip's reduced level, the roller frame's tint and hue shift,
// the preview backdrop and whether a brush erases.

#include <cstdint>
#include <vector>

#include "core/image/point.h"
#include "core/tile/tiled_image.h"

class CBrushInfo;
struct TQuad;
struct TStrokeStyle;
struct TTipImage;
struct TUnifiedBrushParams;


// Appends (x, y) to the recent positions, keeping the last three p0, p1, p2. With three, quad receives the
// band of width 2w along p0-p1 whose far edge is turned to p1-p2 (p0 + s, p1 + u, p1 - u, p0 - s, s and u
// the unit directions turned by -90 degrees times w) and stepRatio |p1 - p0| / 2w; true. False, quad left
// alone, with fewer than three positions, for a segment of length 0 or for w not above 0.
bool RollerQuad(std::vector<TPointD>& recent, double x, double y, double w, TQuad& quad, double& stepRatio);

// The roller's frame n from block 0's tip images: repeatable random order with option 5 (hashed with the low
// 32 bits of the stroke start time), held at frame lastIndex once n reaches it unless option 4 repeats; the
// index taken modulo the loaded images. Null without loaded images.
const TTipImage* PickRollerFrame(int n, int lastIndex, const CBrushInfo& brush, int64_t startTime);

// The image to stamp for a dab of the size (pixels) from tip tipIndex of the block: the tip itself, or with
// levels the reduced level k where k is the first with size / height > 0.5^(k + 1) (0 above 0.5, at most
// 10). Null without a tip image.
const koru::CImage32* PickTipLevel32(int tipIndex, const TUnifiedBrushParams& block, double size, bool useLevels);
const koru::CImage8* PickTipLevel8(int tipIndex, const TUnifiedBrushParams& block, double size, bool useLevels);

// Recolours a roller frame in place: with option 0 dark pixels take the style's colour and light ones its
// background colour (alpha kept); for the roller kind, options 1 (hue) and 2 (hue jitter, hashed from frame
// n and the start time) turn the hue of every pixel that is not grey.
void TintAndHueShift32(koru::CImage32& image, int n, const CBrushInfo& brush, const TStrokeStyle& style,
                       int64_t startTime);

// The brush preview's background: a checkerboard of 8-pixel cells (doubled per display-scale step) in the
// light or dark theme's colours, the texture image (the rendered stroke; may be null) blended over it at
// (0, 0), and the colour swatch.
void PreviewBackdrop(const CBrushInfo& brush, koru::CImage32& image, const koru::CImageTile32* texture);

// Kind 3; for the unified kind its eraser flag; for the others block 0's colour source "trans".
bool BrushErases(const CBrushInfo& brush);
