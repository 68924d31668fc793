/*
 * Checks how a tip is turned into a chain of shrinking colour and mask images, and how a set of
 * slots serves such tips. The first test loads a small odd-sized image and compares each level
 * with the one above it, so an error in one level shows up where it starts. The second maps single
 * colours to mask values and inspects a tip that was never loaded. The last walks one set through
 * loading, lookup, clearing and freeing, so its steps depend on the slots left by the steps
 * before.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "brush/base/tip_image.h"
#include "core/blend/channel_math.h"

using namespace koru;

namespace {

// Rows are packed without padding, so the width is the stride. Nothing checks the range: x and y
// must lie inside the image.
uint32_t TipImagePx(const CImage32& img, int x, int y)
{
    return img.Data()[y * img.Width() + x];
}

uint8_t TipImagePx(const CImage8& img, int x, int y)
{
    return img.Data()[y * img.Width() + x];
}

// The colour source is a plain function pointer, so a lambda passed here cannot capture anything.
CImage32 Image(int w, int h, uint32_t (*colour)(int x, int y))
{
    CImage32 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Data()[y * w + x] = colour(x, y);
    return img;
}

}  // namespace

TEST(TipImage, LevelsOfASmallOddImage)
{
    // 5 x 3, opaque and translucent pixels of varied colours.
    const CImage32 src = Image(5, 3, [](int x, int y) {
        // x * 40 reaches 160 at most and y * 60 reaches 120, so no channel spills into its
        // neighbour. Pixel (1, 2) is 0x80287807.
        return (uint32_t(x == 1 ? 0x80 : 0xFF) << 24) | uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | 7u;
    });
    TTipImage tip;
    tip.Load(src, QStringLiteral("tip.png"), 0);
    EXPECT_EQ(tip.name, QStringLiteral("tip.png"));
    EXPECT_TRUE(tip.hasTransparency);

    // Each side is halved and rounded up until it is 1: 5, 3, 2, 1 and 3, 2, 1. The table needs
    // kLevelCount + 1 rows, because the loop also visits level 0.
    const int sizes[][2] = {{5, 3}, {3, 2}, {2, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    for (int k = 0; k <= TTipImage::kLevelCount; ++k) {
        EXPECT_EQ(tip.imageLevels[k]->Width(), sizes[k][0]) << k;
        EXPECT_EQ(tip.imageLevels[k]->Height(), sizes[k][1]) << k;
        EXPECT_EQ(tip.maskLevels[k]->Width(), sizes[k][0]) << k;
        EXPECT_EQ(tip.maskLevels[k]->Height(), sizes[k][1]) << k;
    }
    // Level 0 is the tip's own full-size image, compared by address, not a copy of it.
    EXPECT_EQ(tip.imageLevels[0], &tip.image);
    EXPECT_EQ(tip.maskLevels[0], &tip.mask);

    // Level 1: inner blocks are averaged, blocks reaching past the right or bottom edge take one pixel.
    const CImage32& l1 = *tip.imageLevels[1];
    EXPECT_EQ(TipImagePx(l1, 0, 0), Average2x2Alpha32(src.Data(), 5));
    // Block 1 starts at source column 2, hence the offset; the 5 is the source row width.
    EXPECT_EQ(TipImagePx(l1, 1, 0), Average2x2Alpha32(src.Data() + 2, 5));
    // Column 2 would average source columns 4 and 5, but column 5 does not exist, so the pixel at
    // (2x, 2y) is taken as it is.
    EXPECT_EQ(TipImagePx(l1, 2, 0), TipImagePx(src, 4, 0));
    EXPECT_EQ(TipImagePx(l1, 0, 1), TipImagePx(src, 0, 2));
    EXPECT_EQ(TipImagePx(l1, 2, 1), TipImagePx(src, 4, 2));
    // Level 2 (2 x 1) from 3 x 2 is one block and one edge pixel; level 3 is its left pixel unchanged.
    EXPECT_EQ(TipImagePx(*tip.imageLevels[2], 0, 0), Average2x2Alpha32(l1.Data(), 3));
    EXPECT_EQ(TipImagePx(*tip.imageLevels[2], 1, 0), TipImagePx(l1, 2, 0));
    EXPECT_EQ(TipImagePx(*tip.imageLevels[3], 0, 0), TipImagePx(*tip.imageLevels[2], 0, 0));
    // From then on a single pixel keeps its colour and loses three quarters of its alpha each level.
    for (int k = 4; k <= TTipImage::kLevelCount; ++k) {
        const uint32_t above = TipImagePx(*tip.imageLevels[k - 1], 0, 0), here = TipImagePx(*tip.imageLevels[k], 0, 0);
        EXPECT_EQ(here & 0xFFFFFF, above & 0xFFFFFF) << k;
        // The division drops the remainder: an alpha of 255 goes 63, 15, 3, 0. The colour bits
        // must survive even once the alpha is 0.
        EXPECT_EQ(here >> 24, (above >> 24) / 4) << k;
    }

    // The mask levels take the plain means and the same edge and single-pixel rules.
    const CImage8& m0 = tip.mask;
    const CImage8& m1 = *tip.maskLevels[1];
    // The bytes are promoted to int before adding, so a sum of up to 1020 does not wrap.
    EXPECT_EQ(TipImagePx(m1, 0, 0), (TipImagePx(m0, 0, 0) + TipImagePx(m0, 1, 0) + TipImagePx(m0, 0, 1) + TipImagePx(m0, 1, 1)) >> 2);
    EXPECT_EQ(TipImagePx(m1, 2, 1), TipImagePx(m0, 4, 2));
    EXPECT_EQ(TipImagePx(*tip.maskLevels[4], 0, 0), TipImagePx(*tip.maskLevels[3], 0, 0) / 4);
}

TEST(TipImage, MaskIsTheDarknessOverWhite)
{
    struct Case {
        uint32_t pixel;
        int mask;  // -1: about 128
        bool transparency;
    };
    const Case cases[] = {
        {0xFF000000, 255, false},  // opaque black covers fully
        {0xFFFFFFFF, 0, false},    // white covers nothing
        {0x00000000, 0, true},     // transparent covers nothing, whatever its colour
        {0x00123456, 0, true},
        {0x80000000, -1, true},    // half-transparent black
        {0xFF808080, 127, false},
    };
    for (const Case& c : cases) {
        CImage32 img(3, 2);
        img.Fill(c.pixel);
        TTipImage tip;
        tip.Load(img, QString(), 0);
        EXPECT_EQ(tip.hasTransparency, c.transparency) << std::hex << c.pixel;
        // The last pixel is read, which also shows that the conversion reached the end of the
        // image.
        const int m = TipImagePx(tip.mask, 2, 1);
        if (c.mask < 0)
            EXPECT_NEAR(m, 128, 1) << std::hex << c.pixel;
        else
            EXPECT_EQ(m, c.mask) << std::hex << c.pixel;
    }

    // A new tip image holds nothing: ten 1 x 1 levels of 0.
    TTipImage empty;
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_FALSE(empty.hasTransparency);
    // Starts at 1 because the full-size image has width 0 and no pixel to read.
    for (int k = 1; k <= TTipImage::kLevelCount; ++k) {
        EXPECT_EQ(empty.imageLevels[k]->Width(), 1);
        EXPECT_EQ(TipImagePx(*empty.imageLevels[k], 0, 0), 0u);
        EXPECT_EQ(TipImagePx(*empty.maskLevels[k], 0, 0), 0);
    }
}

TEST(TipImageSet, SlotsLookUpAndScales)
{
    TTipImageSet set;
    EXPECT_EQ(set.LoadedCount(), 1) << "slot 0 always holds an image";
    double scale = 0;
    const TTipImage* zero = set.Get(0, &scale);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->Width(), 0);

    set.LoadSlot(CImage32(40, 10), QStringLiteral("a"), 0, 0);
    set.LoadSlot(CImage32(30, 100), 1, 0);
    // These loads must be ignored. Had a 500 pixel image counted, the scale of slot 0 would be 40
    // / 500 instead of 0.4.
    for (int bad : {-1, 64, 1000})
        set.LoadSlot(CImage32(500, 500), bad, 0);
    EXPECT_EQ(set.LoadedCount(), 2);
    // The scale is the longer side over the longest side in the set: 40 / 100 here, and 100 / 100
    // for slot 1.
    EXPECT_DOUBLE_EQ(set.RelativeScale(0), 0.4);
    EXPECT_DOUBLE_EQ(set.RelativeScale(1), 1.0);
    EXPECT_DOUBLE_EQ(set.RelativeScale(5), 1.0) << "empty slot";
    EXPECT_DOUBLE_EQ(set.RelativeScale(-3), 1.0);

    const TTipImage* a = set.Get(0, &scale);
    EXPECT_EQ(a->name, QStringLiteral("a"));
    EXPECT_EQ(set.Get(70, &scale), a) << "out of range reads slot 0";
    EXPECT_DOUBLE_EQ(scale, 0.4);
    // Reset so that the next check proves Get writes the scale. It reports that of the slot
    // actually served, 0.4, while RelativeScale(5) gives 1.0.
    scale = 0;
    EXPECT_EQ(set.Get(5, &scale), a) << "an empty slot falls back to slot 0";
    EXPECT_DOUBLE_EQ(scale, 0.4);
    EXPECT_EQ(set.Get(1, &scale)->Height(), 100);
    EXPECT_DOUBLE_EQ(scale, 1.0);

    // Picking goes round the loaded count; a record without a set has nothing.
    EXPECT_EQ(PickLoaded(&set, 3, &scale), set.Slot(1));
    EXPECT_EQ(PickLoaded(&set, 4, &scale), a);
    // The helpers accept any type with a tipImages member, so a local struct will do.
    struct THolder {
        const TTipImageSet* tipImages;
    };
    EXPECT_EQ(LoadedCountOf(THolder{&set}), 2);
    EXPECT_EQ(LoadedCountOf(THolder{nullptr}), 0);
    EXPECT_EQ(PickLoadedOf(THolder{nullptr}, 1, &scale), nullptr);
    EXPECT_DOUBLE_EQ(scale, 1.0);

    // ClearSlots keeps slot 0 and its address, so lookups still fall back to it. FreeAllSlots
    // drops that one too, and lookups then return null with a scale of 1.0.
    set.ClearSlots();
    EXPECT_EQ(set.LoadedCount(), 1);
    EXPECT_EQ(set.Get(1, &scale), a);
    set.FreeAllSlots();
    EXPECT_EQ(set.LoadedCount(), 0);
    EXPECT_EQ(set.Get(3, &scale), nullptr);
    EXPECT_DOUBLE_EQ(scale, 1.0);
    EXPECT_EQ(PickLoaded(&set, 3, &scale), nullptr);
}
