/*
 * Checks blits of whole images placed at the origin, and the lookup tables that must be built
 * before they are read. The blit cases set a few source pixels, convert to another depth and read
 * single pixels back; the table cases call the build functions first and then sample entries.
 */
#include <gtest/gtest.h>

#include "core/blend/gamma.h"
#include "core/image/bit_runs.h"
#include "core/tile/tiled_blit.h"

TEST(ShellServices, WholeImagesAtTheOrigin)
{
    // 8-bit ink as the alpha of black.
    koru::CImage8 ink(3, 2);
    ink.Fill(0);
    ink.RowAddress(0)[0] = 255;
    ink.RowAddress(1)[2] = 0x40;
    koru::CImage32 out(3, 2);
    // White beforehand, so the 0 expected at an ink-free pixel shows that the blit overwrites the
    // target instead of blending onto it.
    out.Fill(0xFFFFFFFFu);
    koru::BlitImage8To32(out, ink);
    EXPECT_EQ(out.RowAddress(0)[0], 0xFF000000u);
    EXPECT_EQ(out.RowAddress(1)[2], 0x40000000u);
    EXPECT_EQ(out.RowAddress(0)[1], 0u);

    // Set bits opaque black.
    koru::CImage1 bits(10, 2);
    bits.Fill(0);
    bits.SetPixel(9, 1, 1);
    koru::CImage32 out1(10, 2);
    out1.Fill(0u);
    koru::BlitImage1To32(out1, bits);
    EXPECT_EQ(out1.RowAddress(1)[9], 0xFF000000u);
    EXPECT_EQ(out1.RowAddress(1)[8], 0u);

    // A 16-bit mask as its high bytes, across a tile edge.
    koru::CImageTile16 mask;
    ASSERT_TRUE(mask.Resize(129, 2));
    // The low bytes of 0xFF tell dropping from rounding: rounding would give 0xAC here and 1 for
    // the 0x00FF below.
    mask.SetPixel(128, 1, 0xABFF);
    mask.SetPixel(0, 0, 0x00FF);
    koru::CImageTile8 grey;
    ASSERT_TRUE(grey.Resize(129, 2));
    koru::BlitTile16To8(grey, mask);
    uint8_t v = 0;
    grey.GetPixel(&v, 128, 1);
    EXPECT_EQ(v, 0xAB);
    grey.GetPixel(&v, 0, 0);
    EXPECT_EQ(v, 0);
}

TEST(ShellServices, StartUpTablesAreReady)
{
    koru::buildBitTables();
    const int32_t* table = koru::GetBitTable();
    EXPECT_EQ(table[koru::kBitTableSingle + 7], 128);
    EXPECT_EQ(table[koru::kBitTableLow + 7], 127);
    EXPECT_EQ(table[koru::kBitTableCount8 + 0xFF], 8);
    BuildGammaTables();
    EXPECT_NE(GetGammaTables().decode8, nullptr);
    EXPECT_EQ(GetGammaTables().decode8[255], 255);
}
