/*
 * Converts packed pixels to and from hue, saturation and value in integers, and to and from hue,
 * lightness and saturation in floats. The integer pair truncates at each division, so a round trip
 * may not return the exact bytes. The float entry points for 32-bit and 64-bit pixels differ only
 * in unpacking and packing; each direction shares one core working on channels of 0..1.
 */
#include "core/blend/colour_space.h"

bool RgbToHsvInt(uint32_t colour, int* hue, int* saturation, int* value) {
  const int r = int((colour >> 16) & 0xffu), g = int((colour >> 8) & 0xffu), b = int(colour & 0xffu);
  const int hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
  *value = hi;
  *saturation = hi == 0 ? 0 : (hi - lo) * 1000 / hi;
  // With hi at most 255, a difference of 1 still gives at least 3, so 0 here means hi == lo.
  // Returning now keeps chroma below from being a zero divisor.
  if (*saturation == 0) {
    *hue = 0;
    return true;
  }
  const int chroma = hi - lo;
  int h;
  // Sectors are counted in hundredths: 0xFF8000 gives 128 * 100 / 255 = 50, then 300 after the
  // scaling by 6, which is 30 degrees.
  if (r == hi) {
    h = (g - b) * 100 / chroma;
  } else if (g == hi) {
    h = (b - r) * 100 / chroma + 200;
  } else {
    h = (r - g) * 100 / chroma + 400;
  }
  h *= 6;
  // Only the red case can go negative, when blue exceeds green: magenta gives -600, which becomes
  // 3000.
  if (h < 0) h += 3600;
  *hue = h;
  return true;
}

bool HsvToRgbInt(int hue, int saturation, int value, uint8_t* out) {
  const int v = value, s = saturation;
  // Tested before the hue, so a grey comes out whatever the hue is.
  if (s == 0) {
    out[0] = out[1] = out[2] = uint8_t(v);
    return true;
  }
  int r = 0, g = 0, b = 0;
  const int h = hue == 3600 ? 0 : hue;
  if (h >= 0 && h < 3600) {
    const int sector = h / 600;
    // Position inside the sector, 0..990 in steps of 10. Hue 300 gives 500; with full saturation
    // and value 255, t is 127 and p is 0.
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

namespace {

void RgbToHlsFloat(float r, float g, float b, float* hue, float* lightness, float* saturation)
{
    const float mx = std::fmax(r, std::fmax(g, b));
    const float mn = std::fmin(r, std::fmin(g, b));
    const float l = (mx + mn) * 0.5f;
    *lightness = l;
    // Also covers black and white, where one of the saturation divisors would be 0.
    if (mx == mn) {
        *saturation = 0.0f;
        *hue = 0.0f;
        return;
    }
    const float d = mx - mn;
    *saturation = l <= 0.5f ? d / (mx + mn) : d / (2.0f - (mx + mn));
    float h;
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2.0f;
    else
        h = (r - g) / d + 4.0f;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    *hue = h;
}

// Red, green and blue 0..1 of (hue, lightness, saturation).
void HlsToRgbFloat(float h, float l, float s, float* r, float* g, float* b)
{
    if (s == 0.0f || h == -1.0f) {
        *r = *g = *b = l;
        return;
    }
    // m2 is the largest channel and m1 the smallest, and their mean is l. Lightness 0.5 with
    // saturation 1 gives 1 and 0.
    const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float m1 = 2.0f * l - m2;
    *r = float(HlsHueToValue(m1, m2, double(h) + 120.0));
    *g = float(HlsHueToValue(m1, m2, h));
    *b = float(HlsHueToValue(m1, m2, double(h) - 120.0));
}

}  // namespace

// Ramps up over 60 degrees, holds high to 180, ramps down to 240, then stays low. Red and blue
// read the same curve 120 degrees to either side of green.
double HlsHueToValue(double low, double high, double hue)
{
    if (hue > 360.0)
        hue -= 360.0;
    else if (hue < 0.0)
        hue += 360.0;
    if (hue < 60.0)
        return low + (high - low) * hue / 60.0;
    if (hue < 180.0)
        return high;
    if (hue < 240.0)
        return low + (high - low) * (240.0 - hue) / 60.0;
    return low;
}

bool RgbToHls32(uint32_t p, float* hue, float* lightness, float* saturation)
{
    RgbToHlsFloat(float((p >> 16) & 0xFFu) / 255.0f, float((p >> 8) & 0xFFu) / 255.0f, float(p & 0xFFu) / 255.0f, hue,
                  lightness, saturation);
    return true;
}

bool RgbToHls64(uint64_t p, float* hue, float* lightness, float* saturation)
{
    RgbToHlsFloat(float((p >> 32) & 0xFFFFu) / 65535.0f, float((p >> 16) & 0xFFFFu) / 65535.0f,
                  float(p & 0xFFFFu) / 65535.0f, hue, lightness, saturation);
    return true;
}

namespace {

template <class T>
T ChannelOf(float v, float scale)
{
    const float c = v * scale;
    // Clamps before the cast, because converting a float outside T's range is undefined. Values
    // between are truncated: 0.5 * 255 gives 127.
    return c <= 0.0f ? T(0) : (c >= scale ? T(scale) : T(c));
}

}  // namespace

// *out is read for its top byte, so it must hold a pixel before the call.
bool HlsToRgb32(float hue, float lightness, float saturation, uint32_t* out)
{
    float r, g, b;
    HlsToRgbFloat(hue, lightness, saturation, &r, &g, &b);
    *out = (*out & 0xFF000000u) | uint32_t(ChannelOf<uint8_t>(r, 255.0f)) << 16 |
           uint32_t(ChannelOf<uint8_t>(g, 255.0f)) << 8 | uint32_t(ChannelOf<uint8_t>(b, 255.0f));
    return true;
}

bool HlsToRgb64(float hue, float lightness, float saturation, uint64_t* out)
{
    float r, g, b;
    HlsToRgbFloat(hue, lightness, saturation, &r, &g, &b);
    *out = (*out & 0xFFFF000000000000ull) | uint64_t(ChannelOf<uint16_t>(r, 65535.0f)) << 32 |
           uint64_t(ChannelOf<uint16_t>(g, 65535.0f)) << 16 | uint64_t(ChannelOf<uint16_t>(b, 65535.0f));
    return true;
}
