#pragma once
// The colour a wet brush carries, one per symmetry copy: its start value from the picked-up average and
// its per-dab mix with what the brush passes over.

#include <cstdint>

struct TPickupColor {
    double amount = 0.0;             // colour still carried, 0..1
    double c0 = 0.0, c1 = 0.0, c2 = 0.0;  // red, green, blue at the target's channel scale; 8 bits: c0 only
    uint8_t stroke8[4] = {0, 0, 0, 0};    // blue, green, red, alpha; 8-bit targets: red = inverted grey
    uint16_t stroke16[4] = {0, 0, 0, 0};  // blue, green, red, alpha of 64-bit targets

    // From an average of the layer (ARGB), the stroke colour, the refill factor and the amount:
    // c = (avg - colour) x avg alpha / 255 x factor + colour per channel.
    void SetFromAverage32(uint32_t average, uint32_t colour, double factor, double amountIn);
    // The same with 16-bit channels.
    void SetFromAverage64(uint64_t average, uint64_t colour, double factor, double amountIn);
    // g = 255 - the grey (B + G + R) / 3 of the colour, kept in the red byte; c0 = (avg - g) x factor + g.
    void SetFromAverage8(uint8_t average, uint32_t colour, double factor, double amountIn);

    // One dab: the four canvas samples mixed in by `mix` (weighted by their mean alpha), the stroke colour
    // refilled by `refill`, the amount lowered by `use` (clamped to 0..1).
    void Mix32(const uint32_t samples[4], double mix, double refill, double use);
    void Mix64(const uint64_t samples[4], double mix, double refill, double use);
    void Mix8(const uint8_t samples[4], double mix, double refill, double use);

    // The carried colour as a pixel: alpha = amount x 255 (65535), channels truncated; 8 bits: c0 x amount.
    uint32_t ToPixel32() const;
    uint64_t ToPixel64() const;
    uint8_t ToPixel8() const;
};
