#pragma once
// Colour models: the hue-chroma-luma model of the non-separable blend modes (single precision) and
// integer hue-saturation-value conversions.
//
// Hue is in degrees [0, 360), or -1 for a grey; chroma = max - min of the channels scaled to 0..1;
// luma = 0.3 R + 0.59 G + 0.11 B.

#include <cmath>
#include <cstdint>

inline void RgbToHsl(float r, float g, float b, float* hue, float* chroma, float* luma) {
  if (r == 1.0f && g == 1.0f && b == 1.0f) {
    *hue = -1.0f;
    *chroma = 0.0f;
    *luma = 1.0f;
    return;
  }
  if (r == 0.0f && g == 0.0f && b == 0.0f) {
    *hue = -1.0f;
    *chroma = 0.0f;
    *luma = 0.0f;
    return;
  }
  *luma = (r * 0.3f + g * 0.59f) + b * 0.11f;
  const float hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const float lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
  if (hi == lo) {
    *hue = -1.0f;
    *chroma = 0.0f;
    return;
  }
  const float c = hi - lo;
  float h;
  if (r == hi) {
    h = (g - b) * 60.0f / c;
  } else if (g == hi) {
    h = (b - r) * 60.0f / c + 120.0f;
  } else {
    h = (r - g) * 60.0f / c + 240.0f;
  }
  if (h < 0.0f) h += 360.0f;
  *hue = h;
  *chroma = c;
}

inline void PixelToHsl32(uint32_t pixel, float* hue, float* chroma, float* luma) {
  RgbToHsl(float((pixel >> 16) & 0xffu) / 255.0f, float((pixel >> 8) & 0xffu) / 255.0f,
           float(pixel & 0xffu) / 255.0f, hue, chroma, luma);
}

inline void PixelToHsl64(uint64_t pixel, float* hue, float* chroma, float* luma) {
  RgbToHsl(float((pixel >> 32) & 0xffffu) / 65535.0f, float((pixel >> 16) & 0xffffu) / 65535.0f,
           float(pixel & 0xffffu) / 65535.0f, hue, chroma, luma);
}

namespace colour_detail {

// trunc(v) as an unsigned 64-bit value (via a signed conversion, so a tiny negative gives 0).
inline uint64_t TruncToU64(float v) { return uint64_t(int64_t(v)); }

// 1 - w(largest) - l x w(middle), written per sector.
inline double HslClipDivisor(int sector, float l) {
  switch (sector) {
    case 0: return 0.7f - l * 0.59f;
    case 1: return 1.0f - l * 0.3f - 0.59f;
    case 2: return 0.41000003f - l * 0.11f;
    case 3: return 1.0 - double(l) * 0.59 - 0.11;
    case 4: return 1.0f - l * 0.3f - 0.11f;
    default: return 0.7f - l * 0.11f;
  }
}

}  // namespace colour_detail

// Inverse of RgbToHsl, scaled to 0..max (255 or 65535), keeping the luma: a channel that would leave
// 0..1 is brought back by lowering the chroma. A hue of 360 or more (up to 720) is taken modulo 360;
// other hues outside [0, 360) give 0 for all three.
inline void HslToRgb(float hue, float chroma, float luma, uint64_t* red, uint64_t* green,
                     uint64_t* blue, uint32_t max) {
  using colour_detail::TruncToU64;
  const float scale = float(max);
  if (chroma == 0.0f || hue == -1.0f) {
    *red = *green = *blue = TruncToU64(scale * luma);
    return;
  }
  if (hue >= 360.0f) hue -= 360.0f;
  if (!(hue >= 0.0f && hue < 360.0f)) {
    *red = *green = *blue = 0;
    return;
  }
  const int sector = int(hue / 60.0f);
  if (sector > 5) {
    *red = *green = *blue = 0;
    return;
  }
  // Channel indices 0 red, 1 green, 2 blue, by sector: largest, middle, smallest.
  static constexpr int kHi[6] = {0, 1, 1, 2, 2, 0};
  static constexpr int kMid[6] = {1, 0, 2, 1, 0, 2};
  static constexpr int kLo[6] = {2, 2, 0, 0, 1, 1};
  static constexpr float kWeight[3] = {0.3f, 0.59f, 0.11f};
  const float x = hue / 60.0f - float(2 * (sector / 2));
  const float l = 1.0f - std::fabs(x - 1.0f);
  const float mid = l * chroma;
  const float whi = kWeight[kHi[sector]], wmd = kWeight[kMid[sector]];
  float vhi, vmd, vlo = luma - (chroma * whi + mid * wmd);
  if (vlo < 0.0f) {
    const float c = chroma + vlo / (l * wmd + whi);
    vhi = c;
    vmd = l * c;
    vlo = 0.0f;
  } else {
    vhi = vlo + chroma;
    if (vhi > 1.0f) {
      const float c = float(double(1.0f - luma) / colour_detail::HslClipDivisor(sector, l));
      vlo = luma - (c * whi + l * c * wmd);
      vhi = vlo + c;
      vmd = l * c + vlo;
    } else {
      vmd = mid + vlo;
    }
  }
  float rgb[3];
  rgb[kHi[sector]] = vhi;
  rgb[kMid[sector]] = vmd;
  rgb[kLo[sector]] = vlo;
  *red = TruncToU64(scale * rgb[0]);
  *green = TruncToU64(scale * rgb[1]);
  *blue = TruncToU64(scale * rgb[2]);
}

// The hue-to-channel step of HSL-to-RGB conversion; h is brought into range by one turn at most.
inline double HueToChannel(float m1, float m2, float h) {
  if (h > 360.0f) {
    h -= 360.0f;
  } else if (h < 0.0f) {
    h += 360.0f;
  }
  if (h < 60.0f) return m1 + (m2 - m1) * h / 60.0f;
  if (h < 180.0f) return m2;
  if (h < 240.0f) return m1 + (m2 - m1) * (240.0f - h) / 60.0f;
  return m1;
}

// colour 0x..RRGGBB to hue 0..3599 (tenths of a degree, a multiple of 6), saturation 0..1000,
// value 0..255. Returns true.
bool RgbToHsvInt(uint32_t colour, int* hue, int* saturation, int* value);
// hue 0..3600, saturation 0..1000, value 0..255 to the bytes blue, green, red at out[0..2];
// a hue outside 0..3600 gives black. Returns true.
bool HsvToRgbInt(int hue, int saturation, int value, uint8_t* out);

// ---- Hue, lightness and saturation (HLS) ----
// Channels enter as floats 0..1 (8-bit / 255, 16-bit / 65535). Lightness = (max + min) / 2; saturation
// (max - min) / (max + min) up to lightness 0.5, else (max - min) / (2 - max - min); hue in degrees
// [0, 360) by the sector of the largest channel, red before green; 0 with saturation 0 for a grey.
// Always true.
bool RgbToHls32(uint32_t pixel, float* hue, float* lightness, float* saturation);
bool RgbToHls64(uint64_t pixel, float* hue, float* lightness, float* saturation);
// The inverse into the colour channels of *out (alpha kept), each trunc(channel x 255) or x 65535; a
// hue of exactly -1 or saturation 0 gives the grey of the lightness. Always true.
bool HlsToRgb32(float hue, float lightness, float saturation, uint32_t* out);
bool HlsToRgb64(float hue, float lightness, float saturation, uint64_t* out);
// One channel of the HLS to RGB conversion; the hue is brought into 0..360 by one turn at most.
double HlsHueToValue(double low, double high, double hue);
