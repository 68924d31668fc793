#pragma once
// Kernels of the non-separable modes hue, saturation, color and luminosity: both pixels are split into
// hue, chroma and luma, the mode takes some from the source and the rest from the destination, and
// the mix, turned back into RGB with the destination's (or for luminosity the source's) luma, takes
// the place of the per-channel mode result in the two kernel forms.

#include <cstdint>

#include "core/blend/blend_forms.h"
#include "core/blend/colour_space.h"

enum class EHslMix { kHue, kSaturation, kColor, kLuminosity };

// SkipGreyDestination: leave a destination without hue untouched (all hue kernels but the 32-bit
// translucent one, which paints a grey of the destination's luma there).
template <EHslMix Mix, bool SkipGreyDestination = false>
struct TModeHsl {
  static constexpr bool kMixByWeight = true;
  template <class C>
  static bool Rgb(const typename C::Wide d[3], const typename C::Wide s[3], typename C::Wide,
                  typename C::Wide m[3]) {
    const float scale = float(C::kMax);
    float hd, cd, yd, hs, cs, ys;
    RgbToHsl(float(d[2]) / scale, float(d[1]) / scale, float(d[0]) / scale, &hd, &cd, &yd);
    if (SkipGreyDestination && hd == -1.0f) return false;
    RgbToHsl(float(s[2]) / scale, float(s[1]) / scale, float(s[0]) / scale, &hs, &cs, &ys);
    uint64_t r, g, b;
    switch (Mix) {
      case EHslMix::kHue: HslToRgb(hs, cd, yd, &r, &g, &b, C::kMax); break;
      case EHslMix::kSaturation: HslToRgb(hd, cs, yd, &r, &g, &b, C::kMax); break;
      case EHslMix::kColor: HslToRgb(hs, cs, yd, &r, &g, &b, C::kMax); break;
      default: HslToRgb(hd, cd, ys, &r, &g, &b, C::kMax); break;
    }
    m[0] = typename C::Wide(b) & C::kMax;
    m[1] = typename C::Wide(g) & C::kMax;
    m[2] = typename C::Wide(r) & C::kMax;
    return true;
  }
};

using TModeHue = TModeHsl<EHslMix::kHue, true>;
using TModeHueOnGrey = TModeHsl<EHslMix::kHue, false>;
using TModeSaturation = TModeHsl<EHslMix::kSaturation>;
using TModeColor = TModeHsl<EHslMix::kColor>;
using TModeLuminosity = TModeHsl<EHslMix::kLuminosity>;

inline void BlendHueOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeHue>(dst, src, o);
}
inline void BlendHueOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeHue>(dst, src, o);
}
inline void BlendHueTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeHueOnGrey>(dst, src, o);
}
inline void BlendHueTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeHue>(dst, src, o);
}
inline void BlendSaturationOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeSaturation>(dst, src, o);
}
inline void BlendSaturationOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeSaturation>(dst, src, o);
}
inline void BlendSaturationTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeSaturation>(dst, src, o);
}
inline void BlendSaturationTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeSaturation>(dst, src, o);
}
inline void BlendColorOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeColor>(dst, src, o);
}
inline void BlendColorOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeColor>(dst, src, o);
}
inline void BlendColorTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeColor>(dst, src, o);
}
inline void BlendColorTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeColor>(dst, src, o);
}
inline void BlendLuminosityOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeLuminosity>(dst, src, o);
}
inline void BlendLuminosityOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeLuminosity>(dst, src, o);
}
inline void BlendLuminosityTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeLuminosity>(dst, src, o);
}
inline void BlendLuminosityTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeLuminosity>(dst, src, o);
}
