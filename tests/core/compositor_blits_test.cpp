// The blits the compositor moves layers with: tiled layer images onto plain 32- and 64-bit bands through a
// mask list, bands back into tiles, and the slot contexts.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/blend/blend_mode.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_blit.h"

using namespace koru;

namespace {

// Source value v at column 0 of a one-row tiled image, the mask value at column 0 of a one-row mask.
template <class TTiled>
void OnePixel(TTiled& image, typename TTiled::Value v)
{
    // An ASSERT in a helper returns from the helper alone, so a failed Resize is recorded but the
    // caller carries on. Columns 1 and 2 are left unset; the comparison reads column 0.
    ASSERT_TRUE(image.Resize(3, 1));
    image.SetPixel(0, 0, v);
}

// A masked blit of a full pixel gives what the unmasked blit of the reduced pixel gives.
template <class TCtx, class TDst, class TTiled, class TBlit>
void ExpectMaskReduces(TBlit blit, typename TTiled::Value full, uint16_t m, typename TTiled::Value reduced,
                       const std::string& name)
{
    // The mask has the same 3 x 1 size as the source and sits at offset 0, 0, so its column 0 lies
    // over the pixel under test.
    CImageTile16 mask;
    ASSERT_TRUE(mask.Resize(3, 1));
    mask.SetPixel(0, 0, m);
    const TMaskList masks = {{&mask, 0, 0}};
    TTiled a, b;
    OnePixel(a, full);
    OnePixel(b, reduced);
    TDst da(3, 1), db(3, 1);
    da.Fill(0);
    db.Fill(0);
    TCtx ca, cb;
    ca.Init(kOpNormal);
    cb.Init(kOpNormal);
    EXPECT_TRUE(blit(&ca, da, 0, 0, a, 0, 0, 3, 1, &masks)) << name;
    EXPECT_TRUE(blit(&cb, db, 0, 0, b, 0, 0, 3, 1, nullptr)) << name;
    // The two results start out different, so if neither GetPixel call wrote anything the
    // comparison would fail instead of passing by accident.
    typename TDst::Pixel pa = 1, pb = 2;
    da.GetPixel(&pa, 0, 0);
    db.GetPixel(&pb, 0, 0);
    EXPECT_EQ(pa, pb) << name << " mask " << std::hex << m;
}

}  // namespace

// The mask value is the amount taken away, so 0 keeps the pixel and 0xFFFF removes it. For 0x8000
// the 16-bit alpha becomes 65535 - 32768 = 32767, and the 8-bit alpha uses the mask's high byte:
// 255 - 128 = 127. With 0x7FFF they become 32768 and 128. A one-bit source can't be scaled, so its
// bit survives at 0x7FFF and is dropped at 0x8000.
TEST(CompositorBlits, MaskListsReduceEachSourceFormat)
{
    struct Case {
        uint16_t m;
        uint32_t alpha8;    // 255 reduced
        uint32_t alpha16;   // 65535 reduced
        bool bit;           // a set bit kept
    };
    const Case cases[] = {
        {0x0000, 255, 65535, true}, {0xFFFF, 0, 0, false}, {0x8000, 127, 32767, false}, {0x7FFF, 128, 32768, true},
    };
    for (const Case& c : cases) {
        const uint32_t c32 = 0x00336699u;
        const uint64_t c64 = 0x0000123456789ABCull;
        // The colour channels are the same in the full and the reduced pixel and just the alpha
        // differs. A mask that also scaled the colour would therefore fail here.
        ExpectMaskReduces<TBlendContext64, CImage64, CImageTile32>(BltRectTile32ToImage64, 0xFF000000u | c32, c.m,
                                                                 (c.alpha8 << 24) | c32, "32 to 64");
        ExpectMaskReduces<TBlendContext64, CImage64, CImageTile64>(BltRectTile64ToImage64, 0xFFFF000000000000ull | c64,
                                                                 c.m, (uint64_t(c.alpha16) << 48) | c64, "64 to 64");
        ExpectMaskReduces<TBlendContext32, CImage32, CImageTile64>(BltRectTile64ToImage32, 0xFFFF000000000000ull | c64,
                                                                 c.m, (uint64_t(c.alpha16) << 48) | c64, "64 to 32");
        ExpectMaskReduces<TBlendContext64, CImage64, CImageTile8>(BltRectTile8ToImage64, uint8_t(255), c.m,
                                                                uint8_t(c.alpha8), "8 to 64");
        // A one-bit source has no alpha to reduce, so the reduced pixel is simply the bit set or
        // cleared.
        ExpectMaskReduces<TBlendContext32, CImage32, CImageTile1>(BltRectTile1ToImage32, uint8_t(1), c.m,
                                                                uint8_t(c.bit), "1 to 32");
        ExpectMaskReduces<TBlendContext64, CImage64, CImageTile1>(BltRectTile1ToImage64, uint8_t(1), c.m,
                                                                uint8_t(c.bit), "1 to 64");
    }
}

TEST(CompositorBlits, MaskSmallerThanTheSourceLeavesTheRestAlone)
{
    CImageTile16 mask;
    ASSERT_TRUE(mask.Resize(2, 1));
    // One tile value fills both mask columns with full masking, so the pixels below them must
    // vanish completely.
    mask.SetTileValue(0, 0, 0xFFFF);
    CImageTile32 src;
    ASSERT_TRUE(src.Resize(6, 1));
    src.SetTileValue(0, 0, 0xFF00FF00u);
    // Mask columns 0 and 1 lie over source columns 2 and 3.
    const TMaskList masks = {{&mask, -2, 0}};
    CImage64 dst(6, 1);
    dst.Fill(uint64_t(0));
    TBlendContext64 ctx;
    ctx.Init(kOpNormal);
    EXPECT_TRUE(BltRectTile32ToImage64(&ctx, dst, 0, 0, src, 0, 0, 6, 1, &masks));
    // The destination began at zero, so a zero pixel means nothing was drawn there. That has to
    // hold for columns 2 and 3 and for no others: columns outside the mask count as unmasked, not
    // as masked out.
    for (int x = 0; x < 6; ++x) {
        uint64_t p = 0;
        dst.GetPixel(&p, x, 0);
        EXPECT_EQ(p == 0, x == 2 || x == 3) << x;
    }
    EXPECT_EQ(ctx.dirty, TRect(0, 0, 8, 1));  // two wider on the right than the span
}

TEST(CompositorBlits, CopyOfAnEmptySixtyFourBitSourceStillWritesItsRows)
{
    CImageTile64 src;
    // Resize alone gives the source its size; no value is set, so its pixels read as empty.
    ASSERT_TRUE(src.Resize(4, 2));
    CImage64 dst(4, 2);
    dst.Fill(~0ull);
    TBlendContext64 ctx;
    // InitForSlot selects op 0, the plain copy. It must write the source's zeros over the all-ones
    // destination, or old pixels would survive where the layer is empty.
    ctx.InitForSlot(3);
    EXPECT_TRUE(BltRectTile64ToImage64(&ctx, dst, 0, 0, src, 0, 0, 4, 2, nullptr));
    uint64_t p = 1;
    dst.GetPixel(&p, 3, 1);
    EXPECT_EQ(p, 0u);
    // Normal skips the empty rows; a slot of 16 draws nothing.
    dst.Fill(~0ull);
    // The context is reused, so the empty dirty rectangle below also depends on this call leaving
    // nothing behind from the copy above.
    ctx.InitOpForSlot(kOpNormal, 3);
    EXPECT_TRUE(BltRectTile64ToImage64(&ctx, dst, 0, 0, src, 0, 0, 4, 2, nullptr));
    EXPECT_TRUE(ctx.dirty.IsEmpty());
    // With slot 3 this op wrote zeros, so an all-ones pixel afterwards shows that the slot number
    // alone stopped the drawing.
    ctx.InitForSlot(16);
    EXPECT_TRUE(BltRectTile64ToImage64(&ctx, dst, 0, 0, src, 0, 0, 4, 2, nullptr));
    dst.GetPixel(&p, 3, 1);
    EXPECT_EQ(p, ~0ull);
}

TEST(CompositorBlits, SlotContexts)
{
    TBlendContext32 ctx;
    // Opacity and tolerance get odd values first, so the checks below show that InitForSlot resets
    // them to 255 and 1 and doesn't rely on a fresh context.
    ctx.opacity = 3;
    ctx.tolerance = 9;
    ctx.InitForSlot(7);
    EXPECT_EQ(ctx.op, 0);
    EXPECT_EQ(ctx.opacity, 255);
    EXPECT_EQ(ctx.colour, 0xFF000000u);
    EXPECT_EQ(ctx.slot, 7);
    EXPECT_EQ(ctx.tolerance, 1);
    // The op is passed in here instead of being set to 0. Slot -1 is stored as it is, while
    // RowSlot turns it into 0.
    ctx.InitOpForSlot(kOpMul, -1);
    EXPECT_EQ(ctx.op, int(kOpMul));
    EXPECT_EQ(ctx.slot, -1);
    EXPECT_EQ(ctx.RowSlot(), 0);
}

TEST(CompositorBlits, BandsBackIntoTiles)
{
    CImage32 band(130, 2);
    band.Fill(0x80FFFFFFu);
    band.SetPixel(129, 1, 0xFF000000u);
    band.SetPixel(0, 1, 0xFF3060C0u);
    // GetLuma32 takes a pointer to a pixel, so the colour of band pixel (0, 1) needs a variable of
    // its own.
    uint32_t dark = 0xFF3060C0u;

    // Op 0 writes the ink, alpha x (255 - luma); op 63 marks what differs from the colour.
    CImageTile8 ink;
    ASSERT_TRUE(ink.Resize(130, 2));
    // The old value 99 must be overwritten: the white band pixel at (5, 0) has no ink, 128 x (255
    // - 255) = 0, and that zero has to be written too.
    ink.SetTileValue(0, 0, 99);
    TBlendContext8 c8;
    c8.InitForSlot(2);
    EXPECT_TRUE(BltRectImage32ToTile8(&c8, ink, 0, 0, band, 0, 0, 130, 2));
    uint8_t v = 0;
    ink.GetPixel(&v, 5, 0);
    EXPECT_EQ(v, 0);
    ink.GetPixel(&v, 129, 1);
    EXPECT_EQ(v, 255);
    ink.GetPixel(&v, 0, 1);
    // This divides by 255 with shifts. For opaque black, t = 255 x 255 + 1 = 65026, t >> 8 = 254,
    // and (254 + 65026) >> 8 = 255.
    const uint32_t t = 255u * (255u - GetLuma32(&dark)) + 1;
    EXPECT_EQ(v, uint8_t(((t >> 8) + t) >> 8));
    c8.InitOpForSlot(kOpDifferenceMask, 2);
    // The reference colour equals the band's fill, alpha included, so (5, 0) counts as equal and
    // gives 0, while the black pixel gives 255.
    c8.refColour = 0x80FFFFFFu;
    EXPECT_TRUE(BltRectImage32ToTile8(&c8, ink, 0, 0, band, 0, 0, 130, 2));
    ink.GetPixel(&v, 5, 0);
    EXPECT_EQ(v, 0);
    ink.GetPixel(&v, 129, 1);
    EXPECT_EQ(v, 255);

    // 64 bits: plain onto plain, and a plain image copied into tiles and back.
    CImage64 deep(130, 2), copy(130, 2);
    deep.Fill(0x8000123456789ABCull);
    deep.SetPixel(129, 1, 0xFFFF000000000001ull);
    copy.Fill(~0ull);
    TBlendContext64 c64;
    c64.InitForSlot(-1);
    EXPECT_TRUE(BltRectImage64ToImage64(&c64, copy, 0, 0, deep, 0, 0, 130, 2));
    uint64_t p = 0;
    copy.GetPixel(&p, 129, 1);
    EXPECT_EQ(p, 0xFFFF000000000001ull);
    // The dirty rectangle is again two columns wider than the 130 drawn.
    EXPECT_EQ(c64.dirty, TRect(0, 0, 132, 2));
    CImageTile64 tiles;
    ASSERT_TRUE(tiles.Resize(7, 7));
    // The copy must replace both the 7 x 7 size and this old value; pixel (3, 0), read back below,
    // lay inside the old area.
    tiles.SetTileValue(0, 0, ~0ull);
    ASSERT_TRUE(tiles.CopyFromImage64(deep));
    EXPECT_EQ(tiles.Width(), 130);
    tiles.GetPixel(&p, 129, 1);
    EXPECT_EQ(p, 0xFFFF000000000001ull);
    tiles.GetPixel(&p, 3, 0);
    EXPECT_EQ(p, 0x8000123456789ABCull);
    CImage64 zero(130, 128);
    zero.Fill(uint64_t(0));
    // The tiles still hold the previous image at this point, so the copy has to drop them as well
    // as avoid creating new ones.
    ASSERT_TRUE(tiles.CopyFromImage64(zero));
    EXPECT_FALSE(tiles.HasTiles()) << "all-zero chunks create no tile";
}
