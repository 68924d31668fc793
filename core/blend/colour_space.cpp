#include "core/blend/colour_space.h"

bool RgbToHsvInt(uint32_t colour, int* hue, int* saturation, int* value) {
  const int r = int((colour >> 16) & 0xffu), g = int((colour >> 8) & 0xffu), b = int(colour & 0xffu);
  const int hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
  *value = hi;
  *saturation = hi == 0 ? 0 : (hi - lo) * 1000 / hi;
  if (*saturation == 0) {
    *hue = 0;
    return true;
  }
  const int chroma = hi - lo;
  int h;
  if (r == hi) {
    h = (g - b) * 100 / chroma;
  } else if (g == hi) {
    h = (b - r) * 100 / chroma + 200;
  } else {
    h = (r - g) * 100 / chroma + 400;
  }
  h *= 6;
  if (h < 0) h += 3600;
  *hue = h;
  return true;
}

bool HsvToRgbInt(int hue, int saturation, int value, uint8_t* out) {
  const int v = value, s = saturation;
  if (s == 0) {
    out[0] = out[1] = out[2] = uint8_t(v);
    return true;
  }
  int r = 0, g = 0, b = 0;
  const int h = hue == 3600 ? 0 : hue;
  if (h >= 0 && h < 3600) {
    const int sector = h / 600;
    const int f = (h / 6 - 100 * sector) * 10;
    const int p = (1000 - s) * v / 1000;
    const int q = (1000 - f * s / 1000) * v / 1000;
    const int t = (1000 - (1000 - f) * s / 1000) * v / 1000;
    switch (sector) {
      case 0: r = v; g = t; b = p; break;
      case 1: r = q; g = v; b = p; break;
      case 2: r = p; g = v; b = t; break;
      case 3: r = p; g = q; b = v; break;
      case 4: r = t; g = p; b = v; break;
      default: r = v; g = p; b = q; break;
    }
  }
  out[0] = uint8_t(b);
  out[1] = uint8_t(g);
  out[2] = uint8_t(r);
  return true;
}
