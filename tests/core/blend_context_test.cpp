/*
 * Pins the values a fresh blend context starts from in the different pixel layouts, and how a
 * 32-bit context tracks the area it has touched. A fresh context draws at full opacity.
 */
#include <gtest/gtest.h>

#include "core/blend/blend_context.h"

TEST(BlendContext, DefaultsPerLayout)
{
    TBlendContextBits bits;
    bits.colour = 0;
    bits.Init(7);
    EXPECT_EQ(bits.op, 7);
    EXPECT_EQ(bits.colour, 1);
    EXPECT_EQ(bits.opacity, 255);

    const TBlendContext8 g = InitBlendParams8(5);
    EXPECT_EQ(g.op, 5);
    EXPECT_EQ(g.colour, 255);

    const TBlendContext32 c = InitBlendParams32(27);
    EXPECT_EQ(c.op, 27);
    EXPECT_EQ(c.colour, 0xFF000000u);
    EXPECT_EQ(c.opacity, 255);
    EXPECT_EQ(c.slot, -1);
    EXPECT_EQ(c.gamma, 0);
    EXPECT_EQ(c.texture, nullptr);
    EXPECT_EQ(c.falloff, nullptr);
    EXPECT_EQ(c.textureMode, 1);
    EXPECT_EQ(c.textureStrength, 255);
    EXPECT_EQ(c.tolerance, 1);
    EXPECT_TRUE(c.dirty.IsEmpty());

    TBlendContext16 m;
    EXPECT_EQ(m.colour, 0xFFFF);
    EXPECT_EQ(m.opacity, 0xFFFF);
    TBlendContext64 w;
    EXPECT_EQ(w.colour, 0xFFFF000000000000ull);
    EXPECT_EQ(w.opacity, 0xFFFF);
    // Spoils the opacity first, so the check after InitCopy proves a reset and not a leftover
    // default.
    w.opacity = 3;
    w.InitCopy();
    EXPECT_EQ(w.op, 0);
    EXPECT_EQ(w.opacity, 0xFFFF);
}

TEST(BlendContext, DirtyGrowsTwoPastTheRow)
{
    TBlendContext32 c = InitBlendParams32(0);
    c.GrowDirty(10, 4, 5);
    EXPECT_EQ(c.dirty, TRect(10, 4, 7, 1));
    // The next row joins the same rectangle: the width stays 5 + 2 = 7 and the height goes from 1
    // to 2.
    c.GrowDirty(10, 5, 5);
    EXPECT_EQ(c.dirty, TRect(10, 4, 7, 2));
    EXPECT_EQ(c.RowSlot(), 0);
    c.slot = 3;
    EXPECT_EQ(c.RowSlot(), 3);
}
