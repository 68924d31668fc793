/*
 * Checks four blend kernels (hue, saturation, colour, luminosity) on 32-bit and 64-bit ARGB
 * pixels, and the conversions between RGB, hue-chroma-luma and integer HSV. The two tables hold
 * destination, source, opacity and expected pixel and go whole to ExpectKernelCases; the
 * single-pixel tests call a kernel directly, which rewrites the destination in place. The
 * conversion tests compare with values worked out by hand, then send colours there and back.
 * Fractions are dropped on the way to integers, so several comparisons go through MaxDiff with a
 * small tolerance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "core/blend/colour_space.h"
#include "core/blend/kernel_table.h"
#include "tests/core/span_test_util.h"
#include "core/blend/nonseparable.h"

using namespace span_test;

namespace {

// Worked out from the hue-chroma-luma model in single precision: sources 0xFFFF8000 (opaque orange)
// and 0x8040C0FF (alpha 128); destinations 0xFF0080FF and 0xFFC86432 (opaque) and 0x60C86432.
const TKernelCase32 kNonseparableCases32[] = {
    {kOpHue, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFFAD5700},
    {kOpHue, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFB96E23},
    {kOpHue, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFF7B7C7C},
    {kOpHue, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFC2672C},
    {kOpHue, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x607B7C7C},
    {kOpHue, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFE4790D},
    {kOpHue, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E7794A2},
    {kOpHue, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFF8C776C},
    {kOpSaturation, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFF007FFF},
    {kOpSaturation, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFFA5300},
    {kOpSaturation, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFD26027},
    {kOpSaturation, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFDB5D1E},
    {kOpSaturation, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60D26027},
    {kOpSaturation, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFFD6F00},
    {kOpSaturation, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E878F92},
    {kOpSaturation, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFCF6129},
    {kOpColor, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFFAD5700},
    {kOpColor, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFD06800},
    {kOpColor, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFF717F86},
    {kOpColor, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFCB651E},
    {kOpColor, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60717F86},
    {kOpColor, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFED7600},
    {kOpColor, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E7595A3},
    {kOpColor, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFF847973},
    {kOpLuminosity, kOpaque, 0xFF0080FF, 0xFFFF8000, 255, 0xFF51A8FF},
    {kOpLuminosity, kOpaque, 0xFFC86432, 0xFFFF8000, 255, 0xFFE37F4D},
    {kOpLuminosity, kOpaque, 0xFFC86432, 0x8040C0FF, 255, 0xFFDA7644},
    {kOpLuminosity, kOpaque, 0xFFC86432, 0xFFFF8000, 100, 0xFFD26E3C},
    {kOpLuminosity, kOpaque, 0x60C86432, 0x8040C0FF, 255, 0x60DA7644},
    {kOpLuminosity, kTranslucent, 0x60C86432, 0xFFFF8000, 255, 0xFFF47F1C},
    {kOpLuminosity, kTranslucent, 0x60C86432, 0x8040C0FF, 200, 0x9E889397},
    {kOpLuminosity, kTranslucent, 0xFFC86432, 0x8040C0FF, 200, 0xFFD67240},
};

// 16-bit channels: sources (A, R, G, B) = (65535, 65535, 32768, 0) and (40000, 16448, 49344, 65535);
// destinations (65535, 0, 32768, 65535), (65535, 51234, 25000, 12345) and (24000, 51234, 25000, 12345).
const TKernelCase64 kNonseparableCases64[] = {
    {kOpHue, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFAE4057200000ULL},
    {kOpHue, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFB87C6C872093ULL},
    {kOpHue, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFF6A2B80608BB2ULL},
    {kOpHue, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFC1EC65F82A03ULL},
    {kOpHue, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC06A2B80608BB2ULL},
    {kOpHue, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFE5CE78DE0BEDULL},
    {kOpHue, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B6CBC9AE0B1EDULL},
    {kOpHue, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFF7E6F79C077F7ULL},
    {kOpSaturation, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF00008000FFFFULL},
    {kOpSaturation, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFF9EC51540000ULL},
    {kOpSaturation, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFD47B5D9A2442ULL},
    {kOpSaturation, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFDBE25B2D1D17ULL},
    {kOpSaturation, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0D47B5D9A2442ULL},
    {kOpSaturation, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFFDC56EE80000ULL},
    {kOpSaturation, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B812F942F9E08ULL},
    {kOpSaturation, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFD1D15E7A26D6ULL},
    {kOpColor, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFAE4057200000ULL},
    {kOpColor, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFCEA867540000ULL},
    {kOpColor, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFF5DE1846197B9ULL},
    {kOpColor, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFCAB863E81D17ULL},
    {kOpColor, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC05DE1846197B9ULL},
    {kOpColor, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFEDED76F60000ULL},
    {kOpColor, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B6A5F9BA5B43DULL},
    {kOpColor, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFF74CC7CE48166ULL},
    {kOpLuminosity, kOpaque, 0xFFFF00008000FFFFULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFF51BFA8DFFFFFULL},
    {kOpLuminosity, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFE57D7F034D94ULL},
    {kOpLuminosity, kOpaque, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0xFFFFDF7278F84789ULL},
    {kOpLuminosity, kOpaque, 0xFFFFC82261A83039ULL, 0xFFFFFFFF80000000ULL, 26000, 0xFFFFD3C76D4D3BDEULL},
    {kOpLuminosity, kOpaque, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 65535, 0x5DC0DF7278F84789ULL},
    {kOpLuminosity, kTranslucent, 0x5DC0C82261A83039ULL, 0xFFFFFFFF80000000ULL, 65535, 0xFFFFF6497FA31C69ULL},
    {kOpLuminosity, kTranslucent, 0x5DC0C82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xAB6B834A9973A4D1ULL},
    {kOpLuminosity, kTranslucent, 0xFFFFC82261A83039ULL, 0x9C404040C0C0FFFFULL, 51400, 0xFFFFDA6A73F04281ULL},
};

// Largest difference over the three channels. The cast to int comes before the subtraction because
// unsigned 0 - 1 would wrap to a huge value instead of giving -1.
int MaxDiff(uint64_t r, uint64_t g, uint64_t b, int er, int eg, int eb) {
  return std::max({std::abs(int(r) - er), std::abs(int(g) - eg), std::abs(int(b) - eb)});
}

}  // namespace

// An opacity below full moves the pixel part of the way. In the fourth hue row the full result has
// red 185 and the destination red 200, so opacity 100 gives 200 - 15 x 100 / 255 = 194.1, stored
// as 194 (0xC2).
TEST(NonSeparableKernels, EveryModeOn32BitPixels) {
  ExpectKernelCases(kNonseparableCases32);
}

// The opaque kernels keep the destination alpha, the translucent ones join both. Source alpha
// 40000 at opacity 51400 counts as 31372, and over 24000 that makes 24000 + 31372 - 24000 x 31372
// / 65535 = 43883 (0xAB6B).
TEST(NonSeparableKernels, EveryModeOn64BitPixels) {
  ExpectKernelCases(kNonseparableCases64);
}

TEST(NonSeparableKernels, ColorKeepsTheDestinationLumaInsideTheRange) {
  // Pure red at the luma of mid grey would need red above 255: the chroma is lowered instead.
  uint32_t p = 0xff808080;
  const uint32_t red = 0xffff0000;
  // Luma 128 at full chroma would put red at 128 + 0.7 x 255 = 306.5. With red held at 255 the
  // chroma is (255 - 128) / 0.7 = 181.4, so green and blue are 128 - 0.3 x 181.4 = 73.6, stored as
  // 73 (0x49).
  BlendColorOpaque32(&p, &red, 255);
  EXPECT_EQ(p, 0xffff4949u);
  const double luma = 0.3 * 255 + 0.59 * 0x49 + 0.11 * 0x49;
  EXPECT_NEAR(luma, 128.0, 1.0);

  uint64_t q = Px64(65535, 32768, 32768, 32768);
  const uint64_t red64 = Px64(65535, 65535, 0, 0);
  BlendColorOpaque64(&q, &red64, 65535);
  EXPECT_EQ(q, Px64(65535, 65535, 18725, 18725));

  // Saturation of a grey source gives a grey of the destination's luma.
  p = 0xffc86432;
  const uint32_t grey = 0xff808080;
  // The chroma comes from the source, and a grey has none, so the destination's hue no longer
  // matters. The fraction of 124.5 is dropped, giving 0x7c.
  BlendSaturationOpaque32(&p, &grey, 255);
  EXPECT_EQ(p, 0xff7c7c7cu);  // 0.3 x 200 + 0.59 x 100 + 0.11 x 50 = 124.5
}

TEST(NonSeparableKernels, HueOnGreyDestinations) {
  const uint32_t red = 0xffff0000;
  uint32_t p = 0xff808080;
  // Hue mode keeps the destination's chroma and luma. A grey has chroma 0, so the red hue has
  // nothing to colour.
  BlendHueOpaque32(&p, &red, 255);
  EXPECT_EQ(p, 0xff808080u);

  // Only the 32-bit translucent form goes on: a grey of the destination's luma, composed.
  p = 0x80808080;
  BlendHueTranslucent32(&p, &red, 255);
  // The blended grey counts for the 128 / 255 that the destination covers, the plain source for
  // the rest. Red is 127 + 128 x 128 / 255 = 191.3 (0xbf), green and blue are 64.3 (0x40), and the
  // opaque source makes the alpha 255.
  EXPECT_EQ(p, 0xffbf4040u);

  const uint64_t red64 = Px64(65535, 65535, 0, 0);
  uint64_t q = Px64(65535, 32768, 32768, 32768);
  BlendHueOpaque64(&q, &red64, 65535);
  EXPECT_EQ(q, Px64(65535, 32768, 32768, 32768));
  q = Px64(32768, 32768, 32768, 32768);
  // The expected pixel is the destination itself, alpha 32768 included, even though the source is
  // opaque.
  BlendHueTranslucent64(&q, &red64, 65535);
  EXPECT_EQ(q, Px64(32768, 32768, 32768, 32768));
}

TEST(ColourSpace, RgbToHslOfPrimariesAndGreys) {
  // A hue of -1 means no hue and goes with chroma 0, so test for it before using the hue as an
  // angle. In the last row the chroma is 0.8 - 0.2 = 0.6 and the hue 60 x (0.4 - 0.2) / 0.6 = 20.
  const struct {
    float r, g, b, hue, chroma, luma;
  } cases[] = {
      {1, 1, 1, -1, 0, 1},
      {0, 0, 0, -1, 0, 0},
      {0.5f, 0.5f, 0.5f, -1, 0, (0.5f * 0.3f + 0.5f * 0.59f) + 0.5f * 0.11f},
      {1, 0, 0, 0, 1, 0.3f},
      {0, 1, 0, 120, 1, 0.59f},
      {0, 0, 1, 240, 1, 0.11f},
      {1, 1, 0, 60, 1, 0.3f + 0.59f},
      {0, 1, 1, 180, 1, 0.59f + 0.11f},
      {1, 0, 1, 300, 1, 0.3f + 0.11f},  // negative hue turned positive
      {0.8f, 0.4f, 0.2f, 20, 0.6f, 0.3f * 0.8f + 0.59f * 0.4f + 0.11f * 0.2f},
  };
  for (const auto& c : cases) {
    float h, ch, y;
    RgbToHsl(c.r, c.g, c.b, &h, &ch, &y);
    EXPECT_NEAR(h, c.hue, 1e-4) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(ch, c.chroma, 1e-6);
    EXPECT_NEAR(y, c.luma, 1e-6);
  }
}

TEST(ColourSpace, HslToRgb) {
  uint64_t r, g, b;
  HslToRgb(0, 1, 0.3f, &r, &g, &b, 255);
  // One unit is allowed because a float result just below 255 loses its fraction and becomes 254.
  EXPECT_LE(MaxDiff(r, g, b, 255, 0, 0), 1);
  HslToRgb(240, 1, 0.11f, &r, &g, &b, 65535);
  EXPECT_LE(MaxDiff(r, g, b, 0, 0, 65535), 1);
  HslToRgb(-1, 0.7f, 0.5f, &r, &g, &b, 255);  // no hue: a grey of the luma
  // 0.5 x 255 = 127.5 is cut to 127; the chroma of 0.7 has no effect without a hue.
  EXPECT_EQ(MaxDiff(r, g, b, 127, 127, 127), 0);
  HslToRgb(120, 0, 0.25f, &r, &g, &b, 65535);
  EXPECT_EQ(MaxDiff(r, g, b, 16383, 16383, 16383), 0);

  // A hue of 360 is red, not black.
  HslToRgb(360, 1, 0.3f, &r, &g, &b, 255);
  EXPECT_LE(MaxDiff(r, g, b, 255, 0, 0), 1);
  // Hues that no conversion produces give black.
  HslToRgb(720, 1, 0.3f, &r, &g, &b, 255);
  // The outputs held red from the call before, so the zeros show that they were written.
  EXPECT_EQ(MaxDiff(r, g, b, 0, 0, 0), 0);
  HslToRgb(-5, 1, 0.3f, &r, &g, &b, 255);
  EXPECT_EQ(MaxDiff(r, g, b, 0, 0, 0), 0);
}

TEST(ColourSpace, HslRoundTripsWithinOneUnit) {
  for (int r = 0; r < 256; r += 5) {
    for (int g = 0; g < 256; g += 5) {
      for (int b = 0; b < 256; b += 5) {
        float h, c, y;
        PixelToHsl32(0xff000000u | (r << 16) | (g << 8) | b, &h, &c, &y);
        ASSERT_TRUE(h == -1 || (h >= 0 && h < 360)) << r << " " << g << " " << b;
        uint64_t R, G, B;
        HslToRgb(h, c, y, &R, &G, &B, 255);
        ASSERT_LE(MaxDiff(R, G, B, r, g, b), 1) << r << " " << g << " " << b;
      }
    }
  }
  // 48 colour bits are too many to walk through, so random pixels are tried. The fixed seed makes
  // a failure repeatable.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t p = rng() | 0xffff000000000000ull;
    float h, c, y;
    PixelToHsl64(p, &h, &c, &y);
    uint64_t R, G, B;
    HslToRgb(h, c, y, &R, &G, &B, 65535);
    ASSERT_LE(MaxDiff(R, G, B, int((p >> 32) & 0xffff), int((p >> 16) & 0xffff), int(p & 0xffff)), 1)
        << std::hex << p;
  }
}

TEST(ColourSpace, HueToChannel) {
  // The channel climbs from the first argument to the second over hues 0 to 60, stays there, falls
  // back between 180 and 240 and then stays low. So 30 gives 0.2 + 0.6 x 30 / 60 = 0.5 and 200
  // gives 0.2 + 0.6 x 40 / 60 = 0.6. Hues one turn out are wrapped: -30 acts as 330 and 390 as 30.
  const struct {
    float h;
    double expected;
  } cases[] = {{30, 0.5}, {0, 0.2}, {120, 0.8}, {200, 0.6}, {300, 0.2},
               {-30, 0.2}, {390, 0.5}, {360, 0.2}, {59.99f, 0.7999}};
  for (const auto& c : cases) EXPECT_NEAR(HueToChannel(0.2f, 0.8f, c.h), c.expected, 1e-4) << c.h;
}

TEST(ColourSpace, IntegerHsv) {
  // Hue is in tenths of a degree, saturation in thousandths, value 0 to 255. For 0xc86432 the
  // saturation is 150 x 1000 / 200 = 750, and the integer division makes the hue 19.8 degrees
  // where the exact one is 20.
  const struct {
    uint32_t colour;
    int hue, saturation, value;
  } cases[] = {
      {0xff0000, 0, 1000, 255},  {0x00ff00, 1200, 1000, 255}, {0x0000ff, 2400, 1000, 255},
      {0x808080, 0, 0, 128},     {0x000000, 0, 0, 0},         {0xff00ff, 3000, 1000, 255},
      {0xc86432, 198, 750, 200},  // (100 - 50) x 100 / 150 = 33, x 6
  };
  for (const auto& c : cases) {
    // No case expects -7, so an output left unwritten for black or grey would show.
    int h = -7, s = -7, v = -7;
    EXPECT_TRUE(RgbToHsvInt(c.colour | 0xff000000u, &h, &s, &v));  // alpha is ignored
    EXPECT_EQ(h, c.hue) << std::hex << c.colour;
    EXPECT_EQ(s, c.saturation) << std::hex << c.colour;
    EXPECT_EQ(v, c.value) << std::hex << c.colour;
  }

  // Hue 3600 is the same red as 0. At 1800, 500, 200 red drops to 200 x (1 - 0.5) = 100 while
  // green and blue keep 200. Hues past either end give black, and the call still answers true.
  const struct {
    int h, s, v;
    uint8_t red, green, blue;
  } back[] = {
      {3600, 1000, 255, 255, 0, 0}, {0, 1000, 255, 255, 0, 0},   {600, 1000, 255, 255, 255, 0},
      {1200, 1000, 255, 0, 255, 0}, {2400, 1000, 200, 0, 0, 200}, {1800, 500, 200, 100, 200, 200},
      {900, 0, 77, 77, 77, 77},     {3601, 1000, 255, 0, 0, 0},   {-600, 1000, 255, 0, 0, 0},
  };
  for (const auto& c : back) {
    uint8_t out[3] = {1, 2, 3};
    EXPECT_TRUE(HsvToRgbInt(c.h, c.s, c.v, out));
    EXPECT_EQ(out[2], c.red) << c.h;  // written blue, green, red
    EXPECT_EQ(out[1], c.green) << c.h;
    EXPECT_EQ(out[0], c.blue) << c.h;
  }

  // Hues come in steps of 6 tenths, so a round trip is close, not exact.
  for (uint32_t c = 0; c < (1u << 24); c += 4099) {
    int h, s, v;
    RgbToHsvInt(c, &h, &s, &v);
    uint8_t out[3];
    HsvToRgbInt(h, s, v, out);
    // One hue step is a hundredth of a 60 degree sector, over which a channel moves by up to 255,
    // so a step is worth up to 2.55 units; hence the limit of 3. The indices run backwards because
    // out holds blue first.
    ASSERT_LE(MaxDiff(out[2], out[1], out[0], (c >> 16) & 255, (c >> 8) & 255, c & 255), 3) << std::hex << c;
  }
}
