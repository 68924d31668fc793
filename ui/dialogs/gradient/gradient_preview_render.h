#pragma once
// The gradient previews: a gradient of the set through its colour table, the two-colour modes of the
// gradient tool, and the gradient tool bar's preview box (which also keeps the custom fill's tables
// current). Colours are 0xAARRGGBB, straight alpha.

#include <cstdint>

#include "core/image/rect.h"

class CGradient;
class CGradientLut;
class CPaintContext;
struct TGradientShape;

namespace koru {
class CImage32;
}

constexpr uint32_t kGradCheckerLight = 0xFFFFFFFFu;
constexpr uint32_t kGradCheckerDark = 0xFFD0D0D0u;

// The swatches' checkerboard: period ScaleByDpiStep(8), squares of half the period, white at the top left.
void FillGradientChecker(koru::CImage32& image);

// The table's colours over the rectangle, blended source-over at full opacity (antialiased when the
// shape says so). False, nothing drawn, when start and end coincide or the table is empty.
bool RenderGradientFromLut(koru::CImage32& image, const TRect& rect, const TGradientShape& shape,
                           const CGradientLut& table);

// Mode 0 foreground to background, 1 foreground to transparent, 2 transparent to foreground; linear and
// radial shapes (another type draws nothing). False, nothing drawn, when start and end coincide.
bool RenderTwoColorGradient(koru::CImage32& image, const TRect& rect, const TGradientShape& shape, uint32_t fore,
                            uint32_t back, int mode);

// The tool bar's preview of the paint context's gradient settings over the checkerboard. In the custom
// source (3) it draws the gradient and rebuilds the paint context's two tables and custom properties.
void DrawGradientToolPreview(koru::CImage32& image, CPaintContext& paint, const CGradient& gradient);
