#include <gtest/gtest.h>

#include <cstdint>

#include "core/blend/blend_kernels.h"

// Expected values worked out from the formulas by hand (integer division, the 8- and 16-bit roundings).

TEST(PartialKernels, OverPartial32)
{
    struct Case {
        uint32_t pixel, colour, v, want;
    };
    const Case cases[] = {
        // s = 32640, c = 128, out = 48896: red (9363584 / 48896), green 10, blue 5, alpha 191.
        {0x80402010u, 0xFFFF0000u, 128, 0xBFBF0A05u},
        {0x80FF2010u, 0xFFFF0000u, 128, 0xBFFF0A05u},   // a channel equal to the colour's stays
        {0x00000000u, 0x80123456u, 255, 0x80123456u},   // into nothing: the colour
        {0xFF102030u, 0xFF405060u, 255, 0xFF405060u},   // full coverage of an opaque colour replaces
        {0x00000000u, 0xFF123456u, 0, 0x00000000u},     // out = 0 leaves the pixel
        {0x80102030u, 0x00123456u, 255, 0x80102030u},   // a transparent colour: s = 0, c = 0, out = 255 da
    };
    for (const Case& c : cases) {
        uint32_t p = c.pixel;
        BlendPixelOverPartial32(&p, c.colour, c.v);
        EXPECT_EQ(p, c.want) << std::hex << c.pixel << " " << c.colour << " " << c.v;
    }
}

TEST(PartialKernels, Kernels64)
{
    enum { kPartial, kLerp, kOverOrCopy };
    struct Case {
        int kernel;
        uint64_t pixel, colour, v, want;
    };
    const Case cases[] = {
        {kPartial, 0x8000400020001000ull, 0xFFFFFFFF00000000ull, 0x8000, 0xBFFFBFFF0AAA0555ull},
        // Full coverage of an opaque colour ends at full strength.
        {kPartial, 0xFFFF000000000000ull, 0xFFFFFFFFFFFFFFFFull, 0xFFFF, 0xFFFFFFFFFFFFFFFFull},
        {kPartial, 0x8000400020001000ull, 0xFFFFFFFF00000000ull, 0, 0x8000400020001000ull},
        // L = 32768: 0 -> 0x8000, 0xFFFF -> 0x7FFF, 0x1234 -> 0x0919; the alpha stays.
        {kLerp, 0xFFFF0000FFFF1234ull, 0xFFFFFFFF00000000ull, 0x8000, 0xFFFF80007FFF0919ull},
        {kLerp, 0x4000000000000000ull, 0x8000FFFF00000000ull, 0xFFFF, 0x4000800000000000ull},
        // The alpha moves from 0x8000 toward 0xC000 by a quarter: 0x9000.
        {kOverOrCopy, 0x8000400020001000ull, 0xC000FFFF00000000ull, 0x4000, 0x90007CA115E50AF2ull},
        // Into alpha 0: the colour with alpha mul16(v, colour alpha), whole at v = 65535.
        {kOverOrCopy, 0x0000123412341234ull, 0x8000FFFF00010002ull, 0x8000, 0x4000FFFF00010002ull},
        {kOverOrCopy, 0x0000123412341234ull, 0x8000FFFF00010002ull, 0xFFFF, 0x8000FFFF00010002ull},
    };
    for (const Case& c : cases) {
        uint64_t p = c.pixel;
        if (c.kernel == kPartial)
            BlendPixelOverPartial64(&p, c.colour, c.v);
        else if (c.kernel == kLerp)
            BlendPixelOpaqueLerp64(&p, c.colour, c.v);
        else
            BlendPixelOverOrCopy64(&p, c.colour, c.v);
        EXPECT_EQ(p, c.want) << c.kernel << " " << std::hex << c.pixel << " " << c.colour << " " << c.v;
    }
}
