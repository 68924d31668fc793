#pragma once
// The two kernel forms every blend mode is built from, written once over the channel type:
//   opaque form      - keeps the destination alpha; serves the alpha-locked codes and opaque destinations;
//   translucent form - mixes the mode result against source-over and composes alpha.
// TChannels8 (32-bit 0xAARRGGBB pixels) and TChannels16 (64-bit pixels, 16 bits a channel) describe
// the two pixel formats. A mode is a record with
//   static constexpr bool kMixByWeight;  // false: the mode applies the weight itself
//   template <class C> static bool Rgb(const W d[3], const W s[3], W weight, W m[3]);
// which computes the mode colour m (channels 0 blue, 1 green, 2 red) or returns false to leave
// the destination untouched.

#include <cstdint>

#include "core/blend/channel_math.h"

// Weights of one source-over composition (translucent destination).
template <class W>
struct TOverTerms {
  W f;      // effective source alpha
  W mix;    // weight of the mode result against source-over
  W srcW;   // source-over: channel = (s x srcW + d x dstW) / div
  W dstW;
  W div;
  W alpha;  // composed alpha
};

struct TChannels8 {
  using Pixel = uint32_t;
  using Wide = uint32_t;
  using Opacity = uint8_t;
  static constexpr Wide kMax = 255;
  static constexpr int kBits = 8;

  static constexpr Pixel kRgb = 0x00ffffffu;  // the three colour channels

  static constexpr Wide Div(Wide x) { return R8(x); }
  // Channel i: 0 blue, 1 green, 2 red, 3 alpha.
  static constexpr Wide Get(Pixel p, int i) { return (p >> (i * kBits)) & kMax; }
  static constexpr Wide Alpha(Pixel p) { return p >> 24; }
  // The colour of p with alpha a.
  static constexpr Pixel WithAlpha(Pixel p, Wide a) { return (p & kRgb) | (Pixel(a) << 24); }
  static constexpr Pixel Join(const Wide c[3], Wide a) {
    return Pixel(c[0]) | (Pixel(c[1]) << 8) | (Pixel(c[2]) << 16) | (Pixel(a) << 24);
  }

  // Returns false when the composed alpha would be 0 (nothing is written then).
  static bool Compose(Wide da, Wide sa, Wide o, TOverTerms<Wide>* t) {
    const Wide q = o * sa;
    const Wide c = 255 * da;
    const Wide e = R8(c);
    const Wide f = R8(q);
    if (c + q == e * f) return false;
    const Wide sum = c + q - e * f;  // 255 x the composed alpha
    Wide mix = (sum + 510) >> 8;
    if (da != 255) mix = R8(da * mix);
    t->f = f;
    t->mix = mix;
    t->srcW = q;
    t->dstW = (255 - f) * e;
    t->div = sum;
    t->alpha = R8(sum);
    return true;
  }
};

struct TChannels16 {
  using Pixel = uint64_t;
  using Wide = uint64_t;
  using Opacity = uint16_t;
  static constexpr Wide kMax = 65535;
  static constexpr int kBits = 16;

  static constexpr Pixel kRgb = 0x0000ffffffffffffull;

  static constexpr Wide Div(Wide x) { return R16(x); }
  static constexpr Wide Get(Pixel p, int i) { return (p >> (i * kBits)) & kMax; }
  static constexpr Wide Alpha(Pixel p) { return p >> 48; }
  static constexpr Pixel WithAlpha(Pixel p, Wide a) { return (p & kRgb) | (a << 48); }
  static constexpr Pixel Join(const Wide c[3], Wide a) {
    return c[0] | (c[1] << 16) | (c[2] << 32) | (a << 48);
  }

  static bool Compose(Wide da, Wide sa, Wide o, TOverTerms<Wide>* t) {
    const Wide e = R16(da * 65535);
    const Wide f = R16(sa * o);
    const Wide g = R16(da * 65535 + sa * o - e * f);  // composed alpha
    if (g == 0) return false;
    t->f = f;
    t->mix = da == 65535 ? g : R16(da * g);
    t->srcW = f;
    t->dstW = R16((65535 - f) * e);
    t->div = g;
    t->alpha = g;
    return true;
  }
};

// Opaque-destination form: the mode result is mixed into the destination by w = sa x o; alpha kept.
template <class C, class Mode>
inline void BlendOpaqueForm(typename C::Pixel* dst, const typename C::Pixel* src,
                            typename C::Opacity opacity) {
  using W = typename C::Wide;
  const typename C::Pixel dp = *dst, sp = *src;
  const W w = C::Div(W(opacity) * C::Get(sp, 3));
  if (w == 0) return;
  W d[3], s[3], m[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = C::Get(dp, i);
    s[i] = C::Get(sp, i);
  }
  if (!Mode::template Rgb<C>(d, s, w, m)) return;
  if (Mode::kMixByWeight && w != C::kMax) {
    for (int i = 0; i < 3; ++i) m[i] = C::Div(m[i] * w + d[i] * (C::kMax - w));
  }
  *dst = C::Join(m, C::Get(dp, 3));
}

// Translucent-destination form: the mode result (mixed toward the destination by the effective source
// alpha) is weighted against plain source-over by the destination's share, and alpha is composed.
template <class C, class Mode>
inline void BlendTranslucentForm(typename C::Pixel* dst, const typename C::Pixel* src,
                                 typename C::Opacity opacity) {
  using W = typename C::Wide;
  const typename C::Pixel dp = *dst, sp = *src;
  TOverTerms<W> t;
  if (!C::Compose(C::Get(dp, 3), C::Get(sp, 3), W(opacity), &t)) return;
  W d[3], s[3], m[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = C::Get(dp, i);
    s[i] = C::Get(sp, i);
  }
  if (!Mode::template Rgb<C>(d, s, t.f, m)) return;
  if (Mode::kMixByWeight && t.f < C::kMax) {
    for (int i = 0; i < 3; ++i) m[i] = C::Div(m[i] * t.f + d[i] * (C::kMax - t.f));
  }
  if (t.mix < C::kMax) {
    for (int i = 0; i < 3; ++i) {
      const W over = (s[i] * t.srcW + d[i] * t.dstW) / t.div;
      m[i] = C::Div(m[i] * t.mix + over * (C::kMax - t.mix));
    }
  }
  *dst = C::Join(m, t.alpha);
}

// Source-over without a mode; channels equal in source and destination are left as they are.
template <class C>
inline void BlendOverForm(typename C::Pixel* dst, const typename C::Pixel* src,
                          typename C::Opacity opacity) {
  using W = typename C::Wide;
  const typename C::Pixel dp = *dst, sp = *src;
  TOverTerms<W> t;
  if (!C::Compose(C::Get(dp, 3), C::Get(sp, 3), W(opacity), &t)) return;
  W m[3];
  for (int i = 0; i < 3; ++i) {
    const W d = C::Get(dp, i), s = C::Get(sp, i);
    m[i] = d == s ? d : (s * t.srcW + d * t.dstW) / t.div;
  }
  *dst = C::Join(m, t.alpha);
}

// Normal mode with the destination alpha kept.
template <class C>
inline void BlendAlphaLockedForm(typename C::Pixel* dst, const typename C::Pixel* src,
                                 typename C::Opacity opacity) {
  using W = typename C::Wide;
  const typename C::Pixel dp = *dst, sp = *src;
  const W o = opacity, sa = C::Get(sp, 3);
  if (o == 0 || sa == 0) return;
  const W w = o == C::kMax ? sa : C::Div(o * sa);
  W m[3];
  for (int i = 0; i < 3; ++i) {
    const W d = C::Get(dp, i), s = C::Get(sp, i);
    m[i] = (sa == C::kMax && o == C::kMax) ? s : C::Div(d * (C::kMax - w) + s * w);
  }
  *dst = C::Join(m, C::Get(dp, 3));
}

// A separable mode from its per-channel function: template <class C> static W Channel(W d, W s).
template <class Derived>
struct TSeparableMode {
  static constexpr bool kMixByWeight = true;
  template <class C>
  static bool Rgb(const typename C::Wide d[3], const typename C::Wide s[3], typename C::Wide,
                  typename C::Wide m[3]) {
    for (int i = 0; i < 3; ++i) m[i] = Derived::template Channel<C>(d[i], s[i]);
    return true;
  }
};
