#pragma once
// HSV and RGB conversion on floats.

#include <cstdint>

// h in degrees (360 counts as 0; outside 0..360 gives black), s and v in 0..1. Writes out[0] = blue,
// out[1] = green, out[2] = red, the byte order of a 0xAARRGGBB pixel; out[3] is not touched.
bool HsvToRgb(float h, float s, float v, uint8_t* out);
// colour 0x..RRGGBB; h in degrees 0..360, s and v in 0..1.
bool RgbToHsv(uint32_t colour, float& h, float& s, float& v);
