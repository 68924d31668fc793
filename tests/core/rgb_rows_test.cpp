// Rows of pixels to and from RGB triplets: every length around the four-pixel steps, against the byte
// formulas, with guard bytes past the row left alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/image/rgb_rows.h"

using namespace koru;

TEST(RgbRows, EveryLengthMatchesTheByteFormulasAndStaysInsideTheRow)
{
    // The guard value 0xA5 is also in place before packing, so a byte that PackRgbRow skips fails
    // the formula check below unless its colour happens to be 0xA5.
    constexpr uint8_t kGuard = 0xA5;
    constexpr int kPad = 32;
    std::mt19937 rng(7);
    // Length 0 must write nothing. Lengths 4 to 13 leave remainders 0 to 3 after whole steps of
    // four, and 31, 129 and 1023 end longer rows off a step.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 31, 128, 129, 1023}) {
        SCOPED_TRACE(n);
        std::vector<uint32_t> pixels(static_cast<size_t>(n));
        for (uint32_t& p : pixels)
            p = uint32_t(rng());

        std::vector<uint8_t> rgb(size_t(3 * n + kPad), kGuard);
        PackRgbRow(pixels.data(), rgb.data(), n);
        for (int x = 0; x < n; ++x) {
            // Bytes run red, green, blue and alpha is dropped: 0x80402010 packs to 40 20 10.
            ASSERT_EQ(rgb[size_t(3 * x)], uint8_t(pixels[size_t(x)] >> 16)) << x;
            ASSERT_EQ(rgb[size_t(3 * x + 1)], uint8_t(pixels[size_t(x)] >> 8)) << x;
            ASSERT_EQ(rgb[size_t(3 * x + 2)], uint8_t(pixels[size_t(x)])) << x;
        }
        // For n = 5 the row ends at byte 15, so a four-byte store of the last triplet at byte 12
        // would hit this first guard.
        for (size_t i = size_t(3 * n); i < rgb.size(); ++i)
            ASSERT_EQ(rgb[i], kGuard) << "byte " << i << " past the row";

        // New colours over the old pixels: alpha kept, or made opaque.
        for (size_t i = 0; i < size_t(3 * n); ++i)
            rgb[i] = uint8_t(rng());
        for (bool keep : {true, false}) {
            // A fresh copy for each mode keeps the old alpha available, and the resize then
            // appends 32 guard pixels behind it.
            std::vector<uint32_t> out(pixels);
            out.resize(size_t(n + kPad), 0x5A5A5A5Au);
            keep ? UnpackRgbRowKeepAlpha(rgb.data(), out.data(), n) : UnpackRgbRowOpaque(rgb.data(), out.data(), n);
            for (int x = 0; x < n; ++x) {
                const uint32_t alpha = keep ? pixels[size_t(x)] & 0xFF000000u : 0xFF000000u;
                const uint8_t* t = &rgb[size_t(3 * x)];
                ASSERT_EQ(out[size_t(x)], alpha | uint32_t(t[0]) << 16 | uint32_t(t[1]) << 8 | t[2])
                    << x << (keep ? " keep" : " opaque");
            }
            for (size_t i = size_t(n); i < out.size(); ++i)
                ASSERT_EQ(out[i], 0x5A5A5A5Au) << "pixel " << i << " past the row";
        }
    }
}
