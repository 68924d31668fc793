#pragma once
// The small drawing helpers the panels' painters share: the style and layer-debug switches, a frame whose
// thickness follows the UI scale, and the layer list's soft drop line. Everything draws into a 32-bit image,
// clipped to it.

#include <cstdint>

#include "canvas/base/brush_display.h"
#include "canvas/base/style_colors.h"

namespace koru {
class CImage32;
}

// Whether the chosen window style is a dark one; panel painters pick their colours by it.
inline bool isDarkStyle() { return IsDarkStyle(); }
// Whether the layer list shows its debug details.
inline bool isDebugLayer() { return IsDebugLayer(); }

// k = GetIntScale() nested one-pixel outlines (DrawRectFrame), the outermost that of the rectangle grown by
// inset x k on every side (a negative inset moves it inside), each source-over at the opacity.
void DrawFrameScaled(koru::CImage32& image, int x, int y, int w, int h, int inset, uint32_t colour,
                     uint8_t opacity);
// The drop mark of width w from x about row y, not scaled: rows y - 2 .. y + 1 at opacity 192, then
// y - 3 and y + 2 at 128, y - 4 and y + 3 at 64, y - 5 and y + 4 at 48.
void DrawDropLine(koru::CImage32& image, int x, int y, int w, uint32_t colour);
