#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/tile/tiled_image.h"
#include "filters/swirl.h"

using koru::CImageTile32;
using koru::CImageTile8;

namespace {

uint32_t SwirlPx(const CImageTile32& img, int x, int y)
{
    uint32_t p = 0;
    img.GetPixel(&p, x, y);
    return p;
}

// Hashed opaque and translucent colours; transparent pixels are stored as 0.
void FillSwirlNoise(CImageTile32& img, int w, int h)
{
    img.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
            v ^= v >> 15;
            v *= 0x2C1B3C6Du;
            img.SetPixel(x, y, (v >> 24) == 0 ? 0u : v);
        }
}

TFilterArea SwirlArea()
{
    TFilterArea area;
    area.Init();
    return area;
}

}  // namespace

// Angle 0 gives every pixel back; at any angle the pixels on or outside the ellipse (the corners among
// them) keep their value and the centre of an even image samples itself.
TEST(Swirl, IdentityAtZeroAndFixedOutsideTheEllipse)
{
    CImageTile32 source;
    FillSwirlNoise(source, 150, 90);
    CImageTile32 img;
    img.CopyFrom(source);
    Swirl32(SwirlArea(), img, 0.0);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 150; ++x)
            ASSERT_EQ(SwirlPx(img, x, y), SwirlPx(source, x, y)) << x << " " << y;

    img.CopyFrom(source);
    Swirl32(SwirlArea(), img, 3.0);
    int changed = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 150; ++x) {
            const double dx = (x - 75.0) / 75.0, dy = (y - 45.0) / 45.0;
            if (dx * dx + dy * dy > 1.0 + 1e-9)
                ASSERT_EQ(SwirlPx(img, x, y), SwirlPx(source, x, y)) << x << " " << y;
            else
                changed += SwirlPx(img, x, y) != SwirlPx(source, x, y);
        }
    EXPECT_GT(changed, 5000);
    EXPECT_EQ(SwirlPx(img, 75, 45), SwirlPx(source, 75, 45));
}

// A positive angle turns the picture counter-clockwise on screen: a dot right of the centre moves up.
TEST(Swirl, PositiveAngleTurnsCounterClockwise)
{
    CImageTile32 img;
    img.Resize(64, 64);
    for (int y = 30; y <= 34; ++y)
        for (int x = 38; x <= 42; ++x)
            img.SetPixel(x, y, 0xFFFF0000u);
    Swirl32(SwirlArea(), img, M_PI / 2);
    // t = 8 / 32 turns it by 67.5 degrees: to about (35, 25).
    EXPECT_EQ(SwirlPx(img, 40, 32), 0u);
    EXPECT_EQ(SwirlPx(img, 35, 25), 0xFFFF0000u);
    EXPECT_EQ(SwirlPx(img, 35, 39), 0u);
}

// Empty regions stay unallocated after the clear; 8-bit layers are left as they are.
TEST(Swirl, EmptyTilesStayEmptyAndEightBitIsUnchanged)
{
    CImageTile32 img;
    img.Resize(400, 300);
    for (int y = 140; y < 160; ++y)
        for (int x = 190; x < 210; ++x)
            img.SetPixel(x, y, 0xFF00FF00u);
    Swirl32(SwirlArea(), img, 2.0);
    EXPECT_EQ(img.GetTile(0, 0), nullptr);
    EXPECT_EQ(img.GetTile(3, 2), nullptr);
    EXPECT_NE(img.GetTile(1, 1), nullptr);

    CImageTile8 eight;
    eight.Resize(50, 50);
    eight.SetPixel(30, 25, 200);
    Swirl8(SwirlArea(), eight, 2.0);
    uint8_t v = 0;
    eight.GetPixel(&v, 30, 25);
    EXPECT_EQ(v, 200);
}
