#pragma once
// Integer channel arithmetic shared by every kernel and span: the divisions by 255 and 65535,
// lerps, weighted adds and subtracts, and the 2 x 2 averages used when halving images.
//
// Pixel layouts: 32-bit 0xAARRGGBB with 8-bit channels; 64-bit A << 48 | R << 32 | G << 16 | B with
// 16-bit channels. Colour is straight (not premultiplied).

#include <cstdint>

// x / 255 as shifts. Exact (truncated) for 0 <= x < 65790, which covers every product of two bytes;
// used as written outside that range too.
constexpr uint32_t R8(uint32_t x) { return ((x + 1) + ((x + 1) >> 8)) >> 8; }
// x / 65535 as shifts. Exact for 0 <= x < 4295032830 (every product of two 16-bit values).
constexpr uint64_t R16(uint64_t x) { return ((x + 1) + ((x + 1) >> 16)) >> 16; }
// R8 on signed values with flooring shifts.
constexpr int32_t SR8(int32_t x) { return ((x + 1) + ((x + 1) >> 8)) >> 8; }

// destination = R8(source x a + destination x (255 - a)).
inline void LerpPixel8(uint8_t* dst, const uint8_t* src, uint8_t a) {
  *dst = uint8_t(R8(uint32_t(*src) * a + uint32_t(*dst) * (255u - a)));
}

// a = 0 keeps the destination, a = 0xffff copies the source; otherwise the mix is shifted by 16
// (not divided by 65535), so it can be one below the rounded form.
inline void LerpPixel16(uint16_t* dst, const uint16_t* src, uint16_t a) {
  if (a == 0) return;
  if (a == 0xffff) {
    *dst = *src;
    return;
  }
  const uint64_t sum = uint64_t(0xffffu - a) * *dst + uint64_t(a) * *src;
  *dst = uint16_t(sum >> 16);
}

// A 16-bit value under an 8-bit coverage m: (old x (255 - m) + new x m + 127) / 255, exact and
// rounded; m = 0 keeps old, m = 255 gives new. Every filter mixes its 16-bit results so.
constexpr uint16_t MixCoverage16(uint32_t oldValue, uint32_t newValue, uint32_t m) {
  return uint16_t((oldValue * (255u - m) + newValue * m + 127u) / 255u);
}

// destination = min(255, destination + R8(source x a)).
inline void AddChannelWeighted8(uint8_t* dst, const uint8_t* src, uint8_t a) {
  const uint32_t v = uint32_t(*dst) + R8(uint32_t(*src) * a);
  *dst = uint8_t(v > 255u ? 255u : v);
}

// destination = max(0, destination - R8(source x a)).
inline void SubChannelWeighted8(uint8_t* dst, const uint8_t* src, uint8_t a) {
  const uint32_t w = R8(uint32_t(*src) * a);
  *dst = uint8_t(*dst > w ? *dst - w : 0u);
}

// Alpha-weighted average of the 2 x 2 block at p (stride in pixels): S = the sum of the four alphas;
// 0 gives 0, otherwise each colour channel is (sum of channel x alpha) / S and the alpha S >> 2. Four
// equal alphas give the plain channel means (the same values, without the divisions).
inline uint32_t Average2x2Alpha32(const uint32_t* p, int stride) {
  const uint32_t px[4] = {p[0], p[1], p[stride], p[stride + 1]};
  uint32_t a[4];
  uint32_t s = 0;
  for (int i = 0; i < 4; ++i) {
    a[i] = px[i] >> 24;
    s += a[i];
  }
  if (s == 0) return 0;
  uint32_t out = 0;
  if (a[0] == a[1] && a[0] == a[2] && a[0] == a[3]) {
    for (int shift = 0; shift < 24; shift += 8) {
      uint32_t sum = 0;
      for (int i = 0; i < 4; ++i) sum += (px[i] >> shift) & 0xffu;
      out |= (sum >> 2) << shift;
    }
    return out | (a[0] << 24);
  }
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) sum += ((px[i] >> shift) & 0xffu) * a[i];
    out |= (sum / s) << shift;
  }
  return out | ((s >> 2) << 24);
}

// 16-bit-channel form of Average2x2Alpha32 in 64-bit arithmetic: the alpha is q = S >> 2 and q = 0 gives
// 0 (a block of alphas summing below 4 vanishes); channels are weighted by the full alphas.
inline uint64_t Average2x2Alpha64(const uint64_t* p, int stride) {
  const uint64_t px[4] = {p[0], p[1], p[stride], p[stride + 1]};
  uint64_t a[4];
  uint64_t s = 0;
  for (int i = 0; i < 4; ++i) {
    a[i] = px[i] >> 48;
    s += a[i];
  }
  const uint64_t q = s >> 2;
  if (q == 0) return 0;
  uint64_t out = 0;
  if (a[0] == a[1] && a[0] == a[2] && a[0] == a[3]) {
    for (int shift = 0; shift < 48; shift += 16) {
      uint64_t sum = 0;
      for (int i = 0; i < 4; ++i) sum += (px[i] >> shift) & 0xffffu;
      out |= (sum >> 2) << shift;
    }
    return out | (a[0] << 48);
  }
  for (int shift = 0; shift < 48; shift += 16) {
    uint64_t sum = 0;
    for (int i = 0; i < 4; ++i) sum += ((px[i] >> shift) & 0xffffu) * a[i];
    out |= (sum / s) << shift;
  }
  return out | (q << 48);
}

// (sum of the 2 x 2 block) >> 2; stride in bytes.
inline uint8_t Average2x2_8(const uint8_t* p, int stride) {
  return uint8_t((uint32_t(p[0]) + p[1] + p[stride] + p[stride + 1]) >> 2);
}

// (sum of the 2 x 2 block) >> 2; stride in values.
inline uint16_t Average2x2_16(const uint16_t* p, int stride) {
  return uint16_t((uint32_t(p[0]) + p[1] + p[stride] + p[stride + 1]) >> 2);
}

// Alpha-weighted average of two 64-bit pixels.
inline uint64_t Average2Alpha64(uint64_t a, uint64_t b) {
  const uint64_t aa = a >> 48, ab = b >> 48;
  const uint64_t s = aa + ab;
  if (s == 0) return 0;
  uint64_t out = 0;
  for (int shift = 0; shift < 48; shift += 16) {
    const uint64_t ca = (a >> shift) & 0xffffu, cb = (b >> shift) & 0xffffu;
    out |= ((cb * ab + ca * aa) / s) << shift;
  }
  return out | ((s >> 1) << 48);
}

// True when red, green and blue are 0, whatever the alpha.
constexpr bool IsBlackRgb32(uint32_t colour) { return (colour & 0x00ffffffu) == 0; }
