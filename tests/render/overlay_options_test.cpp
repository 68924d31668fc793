/*
 * Tests the list of overlay items, each an image paired with a pyramid that reads from it, and the
 * defaults and background choice of the composite options. The list tests fill a list to its
 * limit, then copy one list into another and read the copy's pyramid levels. The options tests
 * compare plain values and render nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "render/base/composite_options.h"
#include "render/base/overlay_list.h"

using namespace koru;

TEST(OverlayList, EightItemsAtMostAndBoundedAccess)
{
    TOverlayList list(nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    for (int i = 0; i < 8; ++i) {
        TOverlayItem* item = list.Add();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->pyramid.GetSource(), &item->image);
        EXPECT_EQ(item->x, 0);
    }
    EXPECT_EQ(list.Add(), nullptr);
    EXPECT_EQ(list.GetCount(), 8);
    EXPECT_EQ(list.GetItem(8), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_NE(list.GetItem(7), nullptr);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_NE(list.Add(), nullptr);
}

TEST(OverlayList, CopyGivesEqualImagesAndRebuiltPyramids)
{
    TOverlayList src(nullptr);
    for (int i = 0; i < 3; ++i) {
        TOverlayItem* item = src.Add();
        ASSERT_TRUE(item->image.Resize(300 + i, 200));
        item->pyramid.Resize();
        item->image.SetTileValue(1, 1, 0xFF00FF00);
        // The index goes into the blue byte, so each item's pixel differs and a copy in the wrong
        // order would show.
        item->image.SetPixel(5, 5, 0xFFFF0000 + uint32_t(i));
        item->x = 100 + i;
        item->y = 50;
    }
    TOverlayList dst(nullptr);
    // An item already in the target shows that the copy replaces the contents: the count must be
    // 3, not 4.
    dst.Add();
    ASSERT_TRUE(dst.CopyFrom(src));
    ASSERT_EQ(dst.GetCount(), 3);
    EXPECT_EQ(src.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const TOverlayItem* a = src.GetItem(i);
        const TOverlayItem* b = dst.GetItem(i);
        EXPECT_EQ(b->x, 100 + i);
        EXPECT_EQ(b->y, 50);
        EXPECT_EQ(b->image.Width(), 300 + i);
        EXPECT_EQ(b->pyramid.GetSource(), &b->image);
        uint32_t pa, pb;
        a->image.GetPixel(&pa, 5, 5);
        b->image.GetPixel(&pb, 5, 5);
        EXPECT_EQ(pa, pb);
        // Tile (1, 1) starts at pixel 128, which is 64 at half size.
        b->pyramid.GetLevel(1)->GetPixel(&pb, 64, 64);
        EXPECT_EQ(pb, 0xFF00FF00u) << "the copy's pyramid is rebuilt";
        // Pixel (2, 2) covers source pixels 4 and 5 both ways, where only (5, 5) is set: alpha 255
        // / 4 gives 63, or 0x3F.
        b->pyramid.GetLevel(1)->GetPixel(&pb, 2, 2);
        EXPECT_EQ(pb, 0x3FFF0000u + uint32_t(i)) << "alpha 255 / 4, the colour kept";
    }
    // Copying a list onto itself must not empty it first.
    EXPECT_TRUE(dst.CopyFrom(dst));
    EXPECT_EQ(dst.GetCount(), 3);
}

TEST(CompositeOptions, DefaultsAndBackgrounds)
{
    const TCompositeOptions o;
    EXPECT_EQ(o.background, 0xFFFFFFFFu);
    EXPECT_FALSE(o.forceBlackOrWhite || o.ignoreHalftone || o.excludeText || o.includeDraft || o.screenRendering ||
                 o.applyColorManagement || o.forceBlack || o.forTransform || o.showActiveOnly || o.selectedOnly);
    EXPECT_EQ(o.colorTolerance, 1);
    EXPECT_EQ(o.soloFolderId, -1);

    EXPECT_EQ(DocumentBackground(true, 0xFF123456), 0u);
    EXPECT_EQ(DocumentBackground(false, 0xFF123456), 0xFF123456u);
    TCompositeOptions c;
    SetCompositeBackground(c, true, 0xFF123456, 0xFF00FF00);
    EXPECT_EQ(c.background, 0xFF00FF00u);
    // The same object is reused, so the earlier colour must be overwritten.
    SetCompositeBackground(c, false, 0xFF123456, 0xFF00FF00);
    EXPECT_EQ(c.background, 0xFF123456u);
}
