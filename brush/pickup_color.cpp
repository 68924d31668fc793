/*
 * Computes the colour a wet brush carries through a stroke. A start call stores the stroke colour
 * and blends it with a canvas average; each mix call then pulls the carried colour towards new
 * samples, back towards the stored stroke colour, and lowers the amount. The pixel conversions
 * read that state without changing it. The start call has to come first and match the mix in bit
 * depth, because 8-bit and 32-bit targets share stroke8 while 64-bit ones use stroke16.
 */
#include "brush/pickup_color.h"

#include <algorithm>

#include "core/image/pixel_helpers.h"

namespace {

// Channel k (0 blue .. 3 alpha) of a pixel of kBits-bit channels.
template <int kBits, class T>
inline double Ch(T p, int k)
{
    return double((uint64_t(p) >> (k * kBits)) & ((uint64_t(1) << kBits) - 1));
}

template <int kBits, class TStroke, class T>
void SetFromAverage(TPickupColor& pc, TStroke* stroke, T average, T colour, double factor, double amountIn)
{
    constexpr double kMax = double((uint64_t(1) << kBits) - 1);
    // Kept for the refill step of Mix, which has no other source for the stroke colour.
    for (int k = 0; k < 4; ++k)
        stroke[k] = TStroke(Ch<kBits>(colour, k));
    // Weighting by the average's alpha makes an empty canvas yield the plain stroke colour. With
    // alpha 128 of 255 and factor 1, red 200 over a stroke red of 100 starts at about 150.2.
    const double x = Ch<kBits>(average, 3) / kMax * factor;
    pc.c0 = (Ch<kBits>(average, 2) - Ch<kBits>(colour, 2)) * x + Ch<kBits>(colour, 2);
    pc.c1 = (Ch<kBits>(average, 1) - Ch<kBits>(colour, 1)) * x + Ch<kBits>(colour, 1);
    pc.c2 = (Ch<kBits>(average, 0) - Ch<kBits>(colour, 0)) * x + Ch<kBits>(colour, 0);
    pc.amount = amountIn;
}

template <int kBits, class TStroke, class T>
void Mix(TPickupColor& pc, const TStroke* stroke, const T samples[4], double mix, double refill, double use)
{
    constexpr double kMax = double((uint64_t(1) << kBits) - 1);
    double total = 0.0, s[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i) {
        // Alpha weighting keeps the colour of transparent samples out of the mean.
        const double a = Ch<kBits>(samples[i], 3);
        total += a;
        for (int k = 0; k < 3; ++k)
            s[k] += Ch<kBits>(samples[i], 2 - k) * a;  // red, green, blue
    }
    // Four fully transparent samples would divide by zero; skipping leaves w at 0, so the mix step
    // changes nothing and just the refill acts.
    if (total > 0.0)
        for (double& v : s)
            v /= total;
    const double w = total / 4.0 / kMax * mix;
    double* c[3] = {&pc.c0, &pc.c1, &pc.c2};
    for (int k = 0; k < 3; ++k) {
        // Mix first, then refill: carried 100, sample 200, w 0.5 gives 150, and refill 0.1 towards
        // a stroke value of 0 gives 135.
        const double v = (s[k] - *c[k]) * w + *c[k];
        *c[k] = (double(stroke[2 - k]) - v) * refill + v;
    }
    pc.amount = std::max(pc.amount - std::clamp(use, 0.0, 1.0), 0.0);
}

template <int kBits>
uint64_t ToPixel(const TPickupColor& pc)
{
    constexpr double kMax = double((uint64_t(1) << kBits) - 1);
    // Clamped before the cast, which truncates: amount 0.5 at 8 bits is 127.5 and becomes 127.
    const auto ch = [&](double v) { return uint64_t(std::clamp(v, 0.0, kMax)); };
    return (ch(pc.amount * kMax) << (3 * kBits)) | (ch(pc.c0) << (2 * kBits)) | (ch(pc.c1) << kBits) | ch(pc.c2);
}

}  // namespace

void TPickupColor::SetFromAverage32(uint32_t average, uint32_t colour, double factor, double amountIn)
{
    SetFromAverage<8>(*this, stroke8, average, colour, factor, amountIn);
}

void TPickupColor::SetFromAverage64(uint64_t average, uint64_t colour, double factor, double amountIn)
{
    SetFromAverage<16>(*this, stroke16, average, colour, factor, amountIn);
}

void TPickupColor::SetFromAverage8(uint8_t average, uint32_t colour, double factor, double amountIn)
{
    for (int k = 0; k < 4; ++k)
        stroke8[k] = uint8_t(colour >> (8 * k));
    const uint32_t g = 255u - koru::GetGrayAverage32(&colour);
    // Overwrites the red byte copied above, since Mix8 refills from this slot.
    stroke8[2] = uint8_t(g);
    c0 = (double(average) - double(g)) * factor + double(g);
    amount = amountIn;
}

void TPickupColor::Mix32(const uint32_t samples[4], double mix, double refill, double use)
{
    Mix<8>(*this, stroke8, samples, mix, refill, use);
}

void TPickupColor::Mix64(const uint64_t samples[4], double mix, double refill, double use)
{
    Mix<16>(*this, stroke16, samples, mix, refill, use);
}

void TPickupColor::Mix8(const uint8_t samples[4], double mix, double refill, double use)
{
    // Grey samples carry no alpha, so this is a plain mean and mix applies at full weight.
    const double mean = (double(samples[0]) + samples[1] + samples[2] + samples[3]) / 4.0;
    const double v = (mean - c0) * mix + c0;
    c0 = (double(stroke8[2]) - v) * refill + v;
    amount = std::max(amount - std::clamp(use, 0.0, 1.0), 0.0);
}

uint32_t TPickupColor::ToPixel32() const { return uint32_t(ToPixel<8>(*this)); }

uint64_t TPickupColor::ToPixel64() const { return ToPixel<16>(*this); }

// With no alpha channel to hold the amount, it scales the value: c0 = 200 at amount 0.5 gives 100.
uint8_t TPickupColor::ToPixel8() const { return uint8_t(std::clamp(c0 * amount, 0.0, 255.0)); }
