#pragma once
// Per-pixel blend kernels of the normal mode and the separable modes, for 32-bit pixels (8-bit
// channels) and 64-bit pixels (16-bit channels). Each mode is one per-channel function; the named
// kernels are instantiations of the two forms in blend_forms.h. Every kernel takes
// (destination pixel, source pixel, opacity) and changes the destination in place; the source alpha
// is always used.

#include <cmath>
#include <cstdint>

#include "core/blend/blend_forms.h"
#include "core/blend/blend_mode.h"
#include "core/blend/channel_math.h"
#include "core/blend/gamma.h"

// ---- Per-channel functions with the source channel first ----

inline uint32_t SoftLight8(uint32_t s, uint32_t d) {
  if (s < 128) return R8(R8((255 - 2 * s) * d * d)) + R8(2 * d * s);
  return R8(2 * (255 - s) * d) + R8(uint32_t(GetGammaTables().sqrtTable[d]) * (2 * s - 255));
}

inline uint64_t SoftLight16(uint64_t s, uint64_t d) {
  const float sf = float(s) / 65535.0f, df = float(d) / 65535.0f;
  const float r = df == 0.0f ? 0.0f : std::sqrt(df);
  float v;
  if (sf < 0.5f) {
    v = (1.0f - 2.0f * sf) * df * df + 2.0f * df * sf;
  } else {
    v = float(double((1.0f - sf) * (2.0f * df)) + double((2.0f * sf - 1.0f) * r));
  }
  return uint64_t(v * 65535.0f);
}

inline uint64_t HardLight16(uint64_t s, uint64_t d) {
  const float sf = float(s) / 65535.0f, df = float(d) / 65535.0f;
  const float v = sf < 0.5f ? 2.0f * df * sf
                            : float(1.0 - double(1.0f - df) * 2.0 * double(1.0f - sf));
  return uint64_t(v * 65535.0f);
}

inline uint64_t Overlay16(uint64_t s, uint64_t d) {
  if (d >= 32768) return 65535 - R16((131071 - 2 * d) * (65535 - s));
  return R16(2 * d * s);
}

// ---- Separable modes: M(d, s) per channel ----

// Also linear dodge, and add with the add-mode switch off.
struct TModeAddClamped : TSeparableMode<TModeAddClamped> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    return d + s > C::kMax ? C::kMax : d + s;
  }
};
using TModeLinearDodge = TModeAddClamped;

// Add with the switch on, and the second add form: the source weighted by the effective alpha is
// added; the result is not mixed toward the destination again.
struct TModeAddWeighted {
  static constexpr bool kMixByWeight = false;
  template <class C>
  static bool Rgb(const typename C::Wide d[3], const typename C::Wide s[3], typename C::Wide w,
                  typename C::Wide m[3]) {
    for (int i = 0; i < 3; ++i) {
      const typename C::Wide v = d[i] + C::Div(s[i] * w);
      m[i] = v > C::kMax ? C::kMax : v;
    }
    return true;
  }
};

struct TModeSub : TSeparableMode<TModeSub> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    return d > s ? d - s : 0;
  }
};

struct TModeMul : TSeparableMode<TModeMul> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    return C::Div(s * d);
  }
};

struct TModeDiv : TSeparableMode<TModeDiv> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    const typename C::Wide v = (d * (C::kMax + 1)) / (s + 1);
    return v > C::kMax ? C::kMax : v;
  }
};

// The 8-bit form uses (511 - 2d), as the 16-bit one (131071 - 2d).
struct TModeOverlay : TSeparableMode<TModeOverlay> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    if (d >= (C::kMax + 1) / 2) return C::kMax - C::Div((2 * C::kMax + 1 - 2 * d) * (C::kMax - s));
    return C::Div(2 * s * d);
  }
};

struct TModeScreen : TSeparableMode<TModeScreen> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    return C::kMax - C::Div((C::kMax - d) * (C::kMax - s));
  }
};

struct TModeLight : TSeparableMode<TModeLight> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    return d > s ? d : s;
  }
};

struct TModeDark : TSeparableMode<TModeDark> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    return d < s ? d : s;
  }
};

struct TModeDiff : TSeparableMode<TModeDiff> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    return d > s ? d - s : s - d;
  }
};

// The division runs past its exact range here: 255 with 255 gives 1 (65535 with 65535 too).
struct TModeExclusion : TSeparableMode<TModeExclusion> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    return d + s - C::Div(2 * d * s);
  }
};

struct TModeDodge : TSeparableMode<TModeDodge> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    const typename C::Wide v = (d * (C::kMax + 1)) / (C::kMax + 1 - s);
    return v > C::kMax ? C::kMax : v;
  }
};

struct TModeBurn : TSeparableMode<TModeBurn> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    const typename C::Wide v = ((C::kMax - d) * (C::kMax + 1)) / (s + 1);
    return C::kMax - (v > C::kMax ? C::kMax : v);
  }
};

struct TModeLinearBurn : TSeparableMode<TModeLinearBurn> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    return d + s >= C::kMax ? d + s - C::kMax : 0;
  }
};

struct TModeSoftLight : TSeparableMode<TModeSoftLight> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    if constexpr (C::kBits == 8) {
      return SoftLight8(s, d);
    } else {
      return SoftLight16(s, d);
    }
  }
};

// The 8-bit form uses 2 x (255 - s); it is not the mirror image of the 8-bit overlay.
struct TModeHardLight : TSeparableMode<TModeHardLight> {
  template <class C>
  static typename C::Wide Channel(typename C::Wide d, typename C::Wide s) {
    if constexpr (C::kBits == 8) {
      if (s >= 128) return 255 - R8(2 * (255 - s) * (255 - d));
      return R8(2 * s * d);
    } else {
      return HardLight16(s, d);
    }
  }
};

// ---- Normal mode ----

inline void BlendPixelAlphaLocked32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendAlphaLockedForm<TChannels8>(dst, src, o);
}
inline void BlendPixelAlphaLocked64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendAlphaLockedForm<TChannels16>(dst, src, o);
}
inline void BlendPixelOver32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOverForm<TChannels8>(dst, src, o);
}
inline void BlendPixelOver64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOverForm<TChannels16>(dst, src, o);
}

// ---- Add: the plain codes read the add-mode switch on every call; the second form does not ----

inline void BlendAddLumiOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeAddWeighted>(dst, src, o);
}
inline void BlendAddLumiOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeAddWeighted>(dst, src, o);
}
inline void BlendAddLumiTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeAddWeighted>(dst, src, o);
}
inline void BlendAddLumiTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeAddWeighted>(dst, src, o);
}

inline void BlendAddOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  if (IsAddModeOn()) {
    BlendOpaqueForm<TChannels8, TModeAddWeighted>(dst, src, o);
  } else {
    BlendOpaqueForm<TChannels8, TModeAddClamped>(dst, src, o);
  }
}
inline void BlendAddOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  if (IsAddModeOn()) {
    BlendOpaqueForm<TChannels16, TModeAddWeighted>(dst, src, o);
  } else {
    BlendOpaqueForm<TChannels16, TModeAddClamped>(dst, src, o);
  }
}
inline void BlendAddTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  if (IsAddModeOn()) {
    BlendTranslucentForm<TChannels8, TModeAddWeighted>(dst, src, o);
  } else {
    BlendTranslucentForm<TChannels8, TModeAddClamped>(dst, src, o);
  }
}
inline void BlendAddTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  if (IsAddModeOn()) {
    BlendTranslucentForm<TChannels16, TModeAddWeighted>(dst, src, o);
  } else {
    BlendTranslucentForm<TChannels16, TModeAddClamped>(dst, src, o);
  }
}

// ---- The other separable modes: the four forms of each ----

inline void BlendSubOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeSub>(dst, src, o);
}
inline void BlendSubOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeSub>(dst, src, o);
}
inline void BlendSubTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeSub>(dst, src, o);
}
inline void BlendSubTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeSub>(dst, src, o);
}

inline void BlendDivOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeDiv>(dst, src, o);
}
inline void BlendDivOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeDiv>(dst, src, o);
}
inline void BlendDivTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeDiv>(dst, src, o);
}
inline void BlendDivTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeDiv>(dst, src, o);
}

inline void BlendOverlayOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeOverlay>(dst, src, o);
}
inline void BlendOverlayOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeOverlay>(dst, src, o);
}
inline void BlendOverlayTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeOverlay>(dst, src, o);
}
inline void BlendOverlayTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeOverlay>(dst, src, o);
}

inline void BlendScreenOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeScreen>(dst, src, o);
}
inline void BlendScreenOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeScreen>(dst, src, o);
}
inline void BlendScreenTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeScreen>(dst, src, o);
}
inline void BlendScreenTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeScreen>(dst, src, o);
}

inline void BlendLightOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeLight>(dst, src, o);
}
inline void BlendLightOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeLight>(dst, src, o);
}
inline void BlendLightTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeLight>(dst, src, o);
}
inline void BlendLightTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeLight>(dst, src, o);
}

inline void BlendDarkOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeDark>(dst, src, o);
}
inline void BlendDarkOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeDark>(dst, src, o);
}
inline void BlendDarkTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeDark>(dst, src, o);
}
inline void BlendDarkTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeDark>(dst, src, o);
}

inline void BlendDiffOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeDiff>(dst, src, o);
}
inline void BlendDiffOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeDiff>(dst, src, o);
}
inline void BlendDiffTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeDiff>(dst, src, o);
}
inline void BlendDiffTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeDiff>(dst, src, o);
}

inline void BlendExclusionOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeExclusion>(dst, src, o);
}
inline void BlendExclusionOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeExclusion>(dst, src, o);
}
inline void BlendExclusionTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeExclusion>(dst, src, o);
}
inline void BlendExclusionTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeExclusion>(dst, src, o);
}

inline void BlendDodgeOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeDodge>(dst, src, o);
}
inline void BlendDodgeOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeDodge>(dst, src, o);
}
inline void BlendDodgeTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeDodge>(dst, src, o);
}
inline void BlendDodgeTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeDodge>(dst, src, o);
}

inline void BlendBurnOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeBurn>(dst, src, o);
}
inline void BlendBurnOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeBurn>(dst, src, o);
}
inline void BlendBurnTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeBurn>(dst, src, o);
}
inline void BlendBurnTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeBurn>(dst, src, o);
}

inline void BlendLinearDodgeOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeLinearDodge>(dst, src, o);
}
inline void BlendLinearDodgeOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeLinearDodge>(dst, src, o);
}
inline void BlendLinearDodgeTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeLinearDodge>(dst, src, o);
}
inline void BlendLinearDodgeTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeLinearDodge>(dst, src, o);
}

inline void BlendLinearBurnOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeLinearBurn>(dst, src, o);
}
inline void BlendLinearBurnOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeLinearBurn>(dst, src, o);
}
inline void BlendLinearBurnTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeLinearBurn>(dst, src, o);
}
inline void BlendLinearBurnTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeLinearBurn>(dst, src, o);
}

inline void BlendSoftLightOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeSoftLight>(dst, src, o);
}
inline void BlendSoftLightOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeSoftLight>(dst, src, o);
}
inline void BlendSoftLightTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeSoftLight>(dst, src, o);
}
inline void BlendSoftLightTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeSoftLight>(dst, src, o);
}

inline void BlendHardLightOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendOpaqueForm<TChannels8, TModeHardLight>(dst, src, o);
}
inline void BlendHardLightOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeHardLight>(dst, src, o);
}
inline void BlendHardLightTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeHardLight>(dst, src, o);
}
inline void BlendHardLightTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeHardLight>(dst, src, o);
}

// Mul keeps a shortcut for a white source (which multiplies to the same pixel).
inline void BlendMulOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  if ((*src & 0x00ffffffu) == 0x00ffffffu) return;
  BlendOpaqueForm<TChannels8, TModeMul>(dst, src, o);
}
inline void BlendMulOpaque64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendOpaqueForm<TChannels16, TModeMul>(dst, src, o);
}
inline void BlendMulTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  BlendTranslucentForm<TChannels8, TModeMul>(dst, src, o);
}
inline void BlendMulTranslucent64(uint64_t* dst, const uint64_t* src, uint16_t o) {
  BlendTranslucentForm<TChannels16, TModeMul>(dst, src, o);
}

// ---- Inverse (32-bit pixels only) ----

// d moved toward 255 - d by the inverted source: a black source inverts, a white one keeps.
inline uint32_t InverseChannel8(uint32_t d, uint32_t s, uint32_t h) {
  return uint32_t(int32_t(d) + SR8((255 - 2 * int32_t(d)) * int32_t(R8((255 - s) * h)))) & 0xffu;
}

inline void BlendInverseOpaque32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  const uint32_t dp = *dst, sp = *src;
  const uint32_t h = R8((sp >> 24) * o);
  if (h == 0) return;
  uint32_t m[3];
  for (int i = 0; i < 3; ++i) m[i] = InverseChannel8(TChannels8::Get(dp, i), TChannels8::Get(sp, i), h);
  *dst = TChannels8::Join(m, dp >> 24);
}

inline void BlendInverseTranslucent32(uint32_t* dst, const uint32_t* src, uint8_t o) {
  const uint32_t dp = *dst, sp = *src;
  const uint32_t da = dp >> 24;
  const uint32_t b = (sp >> 24) * o;
  const uint32_t e = b + da * (255 - b / 255);
  if (e == 0) return;
  const uint32_t t = da * ((65025 - b) / 255);
  const uint32_t alpha = e / 255;
  const uint32_t w = (da * alpha) / 255;
  const uint32_t h = R8(b);
  uint32_t c[3];
  for (int i = 0; i < 3; ++i) {
    const uint32_t d = TChannels8::Get(dp, i), s = TChannels8::Get(sp, i);
    const uint32_t over = (d * t + s * b) / e;
    const uint32_t m = InverseChannel8(d, s, h);
    c[i] = ((w * m + (255 - w) * over) / 255) & 0xffu;
  }
  *dst = TChannels8::Join(c, alpha);
}

// Stands in for inverse on 64-bit pixels, which has no kernel: changes nothing.
inline void BlendNone64(uint64_t*, const uint64_t*, uint16_t) {}

// ---- Further 64-bit kernels ----

// Source-over whose result alpha moves from the destination alpha toward the source alpha by o.
inline void BlendPixelOverLerpAlpha64(uint64_t* dst, const uint64_t* src, uint16_t opacity) {
  using C = TChannels16;
  const uint64_t dp = *dst, sp = *src;
  const uint64_t da = dp >> 48, sa = sp >> 48, o = opacity;
  if (da == 0) {
    *dst = o == 65535 ? sp : (sp & 0x0000ffffffffffffull) | (R16(o * sa) << 48);
    return;
  }
  const uint64_t w = R16(o * sa);
  const uint64_t a = R16(65535 * da + sa * o - w * da);
  const uint64_t wd = R16((65535 - w) * da);
  uint64_t m[3];
  for (int i = 0; i < 3; ++i) {
    const uint64_t d = C::Get(dp, i), s = C::Get(sp, i);
    m[i] = d == s ? d : (s * w + d * wd) / a;
  }
  *dst = C::Join(m, R16(o * sa + (65535 - o) * da));
}

// ---- Partial-coverage kernels of the brush merges (colour painted with coverage v) ----

// Straight-alpha source-over of the colour at coverage v (0..kMax): s = colour alpha x v, c = s rounded to
// a channel value, out = kMax x da + s - c x da; out = 0 leaves the pixel. Each colour channel that differs
// from the colour's becomes (old x da x (kMax - c) + colour x s) / out, the alpha out rounded down a scale.
// lerpAlpha: the alpha is instead interpolated between the pixel's and the colour's by v.
template <class C>
inline void BlendOverPartialForm(typename C::Wide* pixel, typename C::Wide colour, typename C::Wide v,
                                 bool lerpAlpha) {
  using W = typename C::Wide;
  constexpr W kMax = C::kMax;
  const W p = *pixel;
  const W da = C::Alpha(p), ca = C::Alpha(colour);
  const W s = ca * v;
  const W c = C::Div(s);
  const W out = kMax * da + s - c * da;
  if (out == 0) return;
  W m[3];
  for (int i = 0; i < 3; ++i) {
    const W d = C::Get(p, i), k = C::Get(colour, i);
    m[i] = d == k ? d : (d * da * (kMax - c) + k * s) / out;
  }
  const W alpha = lerpAlpha ? C::Div(ca * v + da * (kMax - v)) : C::Div(out);
  *pixel = C::Join(m, alpha);
}

inline void BlendPixelOverPartial32(uint32_t* pixel, uint32_t colour, uint32_t v) {
  BlendOverPartialForm<TChannels8>(pixel, colour, v, false);
}
inline void BlendPixelOverPartial64(uint64_t* pixel, uint64_t colour, uint64_t v) {
  BlendOverPartialForm<TChannels16>(pixel, colour, v, false);
}

// The colour mixed into the colour channels by L = mul16(v, colour alpha); the alpha is kept.
inline void BlendPixelOpaqueLerp64(uint64_t* pixel, uint64_t colour, uint64_t v) {
  using C = TChannels16;
  const uint64_t p = *pixel;
  const uint64_t l = R16(v * C::Alpha(colour));
  uint64_t m[3];
  for (int i = 0; i < 3; ++i)
    m[i] = R16(C::Get(p, i) * (65535 - l) + C::Get(colour, i) * l);
  *pixel = C::Join(m, C::Alpha(p));
}

// BlendPixelOverPartial64 with the alpha interpolated by v; a pixel of alpha 0 takes the colour with alpha
// mul16(v, colour alpha) (the colour as it is at v = 65535).
inline void BlendPixelOverOrCopy64(uint64_t* pixel, uint64_t colour, uint64_t v) {
  using C = TChannels16;
  if (C::Alpha(*pixel) == 0) {
    *pixel = v == 65535 ? colour : C::WithAlpha(colour, R16(v * C::Alpha(colour)));
    return;
  }
  BlendOverPartialForm<C>(pixel, colour, v, true);
}

// Maximum-alpha painting of a colour with weight a: the alpha never decreases.
inline void BlendPixelMaxAlpha64(uint64_t* pixel, uint64_t colour, uint16_t a) {
  const uint64_t rgb = 0x0000ffffffffffffull;
  const uint64_t da = *pixel >> 48;
  if (da < a) {
    *pixel = (colour & rgb) | (uint64_t(a) << 48);
  } else if (da == 0 || ((colour >> 48) == 0xffff && a == 0xffff)) {
    *pixel = (colour & rgb) | (da << 48);
  } else if (da == 0xffff) {
    BlendPixelAlphaLocked64(pixel, &colour, a);
  } else {
    BlendPixelOver64(pixel, &colour, a);
    *pixel = (*pixel & rgb) | (da << 48);
  }
}

// One pixel of a single-pixel paint: the value at full opacity, else the truncating mix.
inline uint8_t BlendPixelValue8(uint8_t p, uint8_t v, uint8_t opacity) {
  return opacity == 255 ? v : uint8_t(((255u - opacity) * p + uint32_t(v) * opacity) / 255u);
}

// One pixel of a single-pixel colour paint: an empty pixel takes the colour (alpha scaled by the
// opacity), an opaque colour at full opacity replaces, else source-over or, onto opaque pixels, the
// alpha-locked mix.
inline uint32_t BlendPixelPaint32(uint32_t p, uint32_t colour, uint8_t opacity) {
  const uint32_t da = p >> 24, sa = colour >> 24;
  if (da == 0)
    return opacity == 255 ? colour : (colour & 0x00FFFFFFu) | (R8(sa * opacity) << 24);
  if (sa == 255 && opacity == 255) return colour;
  if (da < 255)
    BlendPixelOver32(&p, &colour, opacity);
  else
    BlendPixelAlphaLocked32(&p, &colour, opacity);
  return p;
}
