#pragma once
// Local stand-ins for the shared panel drawing functions until they are merged: the scaled frame, the drop
// line and the nested frame, with the contracts of their real forms. Used by the layer list only.

#include <cstdint>

namespace koru {
class CImage32;
}

namespace layer_stand_in {

void DrawRectFrame(koru::CImage32& image, int x, int y, int w, int h, uint32_t colour, uint8_t opacity, int n);
void DrawFrameScaled(koru::CImage32& image, int x, int y, int w, int h, int inset, uint32_t colour,
                     uint8_t opacity);
void DrawDropLine(koru::CImage32& image, int x, int y, int w, uint32_t colour);

}  // namespace layer_stand_in
