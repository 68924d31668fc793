// The comic frame list drawn into its frame image: borders inside the outline for either winding, placed
// bitmaps by blit or through the quad renderer from a pyramid level, the drag preview, and the list edits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "objects/base/comic_frame_list.h"
#include "render/compositor.h"

namespace {

uint32_t FramePixel(const koru::CImageTile32& image, int x, int y)
{
    uint32_t p = 0;
    image.GetPixel(&p, x, y);
    return p;
}

// The box of the pixels with alpha.
TRect FrameOpaqueBox(const koru::CImageTile32& image)
{
    int x0 = image.Width(), y0 = image.Height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (FramePixel(image, x, y) >> 24) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    return x1 < 0 ? TRect() : TRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

struct ComicFrameDrawTest : ::testing::Test {
    CComicFrameList list;

    void SetUp() override
    {
        InstallCompositor();
        list.Resize(300, 300);
    }
    // A w x h bitmap with a distinct colour per pixel.
    static const koru::CImageTile32& Picture(koru::CImageTile32& image, int w, int h)
    {
        image.Resize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.SetPixel(x, y, 0xFF000000u | uint32_t(x << 8) | uint32_t(y));
        return image;
    }
    koru::CImageTile32 picture;
};

TEST_F(ComicFrameDrawTest, BorderBandLiesInsideForEitherWinding)
{
    TComicFrameDesc rect;
    rect.SetRect(0, 0, 100, 100, 1);
    rect.colour = 0xFF102030u;
    ASSERT_TRUE(list.AddFrame(rect, true, true));
    const koru::CImageTile32& img = list.GetImage();
    EXPECT_EQ(FramePixel(img, 0, 50), 0xFF102030u);
    EXPECT_EQ(FramePixel(img, 99, 50), 0xFF102030u);
    EXPECT_EQ(FramePixel(img, 50, 99), 0xFF102030u);
    EXPECT_EQ(FramePixel(img, 1, 50), 0u);
    EXPECT_EQ(FramePixel(img, 100, 50), 0u);

    const std::vector<TPointD> clockwise = {TPointD(150, 150), TPointD(250, 150), TPointD(250, 250),
                                            TPointD(150, 250)};
    const std::vector<TPointD> anticlockwise(clockwise.rbegin(), clockwise.rend());
    for (const auto& points : {clockwise, anticlockwise}) {
        list.Clear();
        list.Resize(300, 300);
        TComicFrameDesc poly;
        poly.SetPoints(points, 4);
        ASSERT_TRUE(list.AddFrame(poly, false, true));
        const koru::CImageTile32& image = list.GetImage();
        for (int x : {150, 153, 246, 249})
            EXPECT_EQ(FramePixel(image, x, 200), 0xFF000000u) << x;
        for (int x : {149, 154, 245, 250})
            EXPECT_EQ(FramePixel(image, x, 200), 0u) << x;
        // The pyramid follows the frame image.
        ASSERT_NE(list.GetPyramid().GetLevel(1), nullptr);
        EXPECT_EQ(FramePixel(*list.GetPyramid().GetLevel(1), 75, 100) >> 24, 0xFFu);
    }
    // A polygon of two points draws nothing.
    list.Clear();
    list.Resize(300, 300);
    TComicFrameDesc thin;
    thin.SetPoints({TPointD(0, 0), TPointD(50, 50)}, 3);
    ASSERT_TRUE(list.AddFrame(thin, false, true));
    EXPECT_FALSE(list.GetImage().HasTiles());
}

TEST_F(ComicFrameDrawTest, BitmapsByBlitOrByQuadFromTheirLevel)
{
    Picture(picture, 40, 20);
    TComicFrameDesc placed;
    placed.SetPlacement(100.7, 50.2, 1.0, 1.0, 0.0);
    ASSERT_TRUE(list.AddBitmap(picture, placed, true));
    // Unfiltered, top-left at (floor(x) - w / 2, floor(y) - h / 2).
    EXPECT_EQ(FramePixel(list.GetImage(), 80, 40), FramePixel(picture, 0, 0));
    EXPECT_EQ(FramePixel(list.GetImage(), 119, 59), FramePixel(picture, 39, 19));
    EXPECT_EQ(FramePixel(list.GetImage(), 79, 40), 0u);

    // A scale just above 1 goes through the quad from level 0; its pixels stay close to the picture's.
    list.GetAt(0)->desc.mulx = list.GetAt(0)->desc.muly = 1.0001;
    ASSERT_TRUE(list.Redraw());
    EXPECT_EQ(FramePixel(list.GetImage(), 100, 50) >> 24, 0xFFu);
    EXPECT_NEAR(double((FramePixel(list.GetImage(), 100, 50) >> 8) & 0xFF), 20.0, 1.5);

    // A mean scale of 0.3 comes from level 1 drawn at 0.6: 24 x 12 pixels.
    list.GetAt(0)->desc.mulx = list.GetAt(0)->desc.muly = 0.3;
    ASSERT_TRUE(list.Redraw());
    const TRect used = FrameOpaqueBox(list.GetImage());
    EXPECT_NEAR(used.w, 12, 1);
    EXPECT_NEAR(used.h, 6, 1);

    // Hit test from the top: a transparent pixel of the upper bitmap passes to the one below.
    list.GetAt(0)->desc.mulx = list.GetAt(0)->desc.muly = 1.0;
    koru::CImageTile32 upper;
    upper.Resize(40, 20);
    upper.SetPixel(5, 5, 0xFFFFFFFFu);
    ASSERT_TRUE(list.AddBitmap(upper, placed, true));
    int index = -2;
    EXPECT_EQ(list.HitTestBitmap(85, 45, index), 0xFFFFFFFFu);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.HitTestBitmap(86, 45, index), FramePixel(picture, 6, 5));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.HitTestBitmap(10, 10, index) >> 24, 0u);
    EXPECT_EQ(index, -1);
}

TEST_F(ComicFrameDrawTest, PreviewRedrawsOnlyTheZoomLevel)
{
    ASSERT_TRUE(list.AddBitmap(Picture(picture, 40, 20), TComicFrameDesc(), false));
    list.GetAt(0)->desc.SetPlacement(150, 150, 1, 1, 0);
    TComicFrameDesc rect;
    rect.SetRect(10, 10, 60, 60, 2);
    ASSERT_TRUE(list.AddFrame(rect, true, true));
    list.GetAt(0)->desc.x = 200;
    const koru::CImageTile32& level2 = *list.GetPyramid().GetLevel(2);
    EXPECT_NE(FramePixel(level2, 2, 10) >> 24, 0u) << "the border, before";
    list.RedrawPreview(0.4);  // level 1 at half scale
    const koru::CImageTile32& level1 = *list.GetPyramid().GetLevel(1);
    EXPECT_EQ(FramePixel(level1, 100, 75) >> 24, 0xFFu);  // the bitmap's new place
    EXPECT_EQ(FramePixel(level1, 75, 75) >> 24, 0u);      // its old place
    EXPECT_EQ(FramePixel(level1, 5, 15) >> 24, 0u);       // frames are left to the overlay
    EXPECT_EQ(FramePixel(level2, 50, 37) >> 24, 0xFFu);
    EXPECT_EQ(FramePixel(level2, 2, 10) >> 24, 0u) << "the next level follows where the border was";
    // At half scale the bitmap's own level 1 is blitted, centred at half the place.
    const koru::CImageTile32& own1 = *list.GetAt(0)->pyramid.GetLevel(1);
    ASSERT_EQ(own1.Width(), 20);
    for (int y = 0; y < own1.Height(); ++y)
        for (int x = 0; x < own1.Width(); ++x)
            ASSERT_EQ(FramePixel(level1, 90 + x, 70 + y), FramePixel(own1, x, y)) << x << "," << y;
    // A bitmap at half size at that zoom: its level 2 at a scale of exactly 1; turned: nearest from it.
    list.GetAt(0)->desc.SetPlacement(200, 150, 0.5, 0.5, 0);
    list.RedrawPreview(0.4);
    const koru::CImageTile32& own2 = *list.GetAt(0)->pyramid.GetLevel(2);
    EXPECT_EQ(FramePixel(level1, 100 - own2.Width() / 2 + 3, 75 - own2.Height() / 2 + 2), FramePixel(own2, 3, 2));
    EXPECT_EQ(FramePixel(level1, 100 - own2.Width() / 2 + 3, 75 - 5) >> 24, 0u) << "a quarter of its height";
    list.GetAt(0)->desc.SetPlacement(200, 150, 1, 1, 0.3);
    list.RedrawPreview(0.4);
    EXPECT_EQ(FramePixel(level1, 100, 75) >> 24, 0xFFu);
    EXPECT_EQ(FramePixel(level1, 100, 64) >> 24, 0u);
    // Level 0 keeps the last full redraw.
    EXPECT_EQ(FramePixel(list.GetImage(), 150, 150) >> 24, 0xFFu);
}

TEST_F(ComicFrameDrawTest, ListEdits)
{
    TComicFrameDesc rect;
    rect.SetRect(10.5, 20, 2.4, 70, 1);
    ASSERT_TRUE(list.AddFrame(rect, true, false));
    list.GetAt(0)->Normalize();
    EXPECT_EQ(list.GetAt(0)->desc.x0, 2);
    EXPECT_EQ(list.GetAt(0)->desc.x1, 11);

    // Lowest corner: the earlier of equal ones of a rectangle; a polygon's lowest point.
    EXPECT_EQ(list.GetAt(0)->GetLowestCorner(), TPointD(11, 70));
    TComicFrameDesc tri;
    tri.SetPoints({TPointD(0, 0), TPointD(50, 10), TPointD(20, 40), TPointD(5, 30), TPointD(2, 45)}, 1);
    ASSERT_TRUE(list.AddFrame(tri, false, false));
    EXPECT_EQ(list.GetAt(1)->GetLowestCorner(), TPointD(2, 45));
    TPointD corners[4];
    list.GetAt(1)->GetCorners(corners);
    EXPECT_EQ(corners[2], TPointD(0, 0));
    TPointD handles[8];
    EXPECT_EQ(list.GetAt(1)->GetHandlePoints(handles), 0);

    // Selection: the new item is current and alone selected.
    EXPECT_EQ(list.GetCurrentIndex(), 1);
    EXPECT_EQ(list.GetItems().GetSelectedIndices(), std::vector<int>{1});

    // Copy keeps order, kinds, descriptions and pixels.
    ASSERT_TRUE(list.AddBitmap(Picture(picture, 8, 8), TComicFrameDesc(), false));
    CComicFrameList copy;
    copy.CopyFrom(list);
    ASSERT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetAt(0)->kind, 1);
    EXPECT_EQ(copy.GetAt(1)->desc.points, list.GetAt(1)->desc.points);
    EXPECT_EQ(copy.GetAt(2)->kind, 0);
    EXPECT_EQ(FramePixel(copy.GetAt(2)->image, 7, 3), FramePixel(list.GetAt(2)->image, 7, 3));
    EXPECT_EQ(copy.Width(), 300);
    // Byte counts of the bitmaps' tiles and levels, in 64 bits.
    static_assert(sizeof(copy.GetMemorySize()) == 8, "64-bit memory size");
    EXPECT_GE(copy.GetMemorySize(), uint64_t(65536));
    EXPECT_EQ(copy.GetMemorySize(), list.GetMemorySize());

    // Scale resizes with halves away from zero and redraws.
    list.Resize(101, 40);
    list.Scale(0.5, 0.5);
    EXPECT_EQ(list.Width(), 51);
    EXPECT_EQ(list.Height(), 20);
    EXPECT_EQ(list.GetImage().Width(), 51);
    EXPECT_DOUBLE_EQ(list.GetAt(0)->desc.x1, 5.5);
    CComicFrameList extreme;
    extreme.Resize(51, 20);
    extreme.Scale(1e-9, 1e9);
    EXPECT_EQ(extreme.Width(), 1);
    EXPECT_EQ(extreme.Height(), CComicFrameList::kMaxImageSide);

    // A full list refuses new items and changes nothing.
    CComicFrameList full;
    full.Resize(10, 10);
    for (int i = 0; i < CComicFrameList::kCapacity; ++i)
        ASSERT_TRUE(full.AddFrame(rect, true, false));
    EXPECT_FALSE(full.AddFrame(rect, true, false));
    EXPECT_FALSE(full.InsertFrame(0, rect, true, false));
    EXPECT_FALSE(full.AddBitmap(Picture(picture, 4, 4), TComicFrameDesc(), false));
    EXPECT_EQ(full.GetCount(), CComicFrameList::kCapacity);
}

TEST_F(ComicFrameDrawTest, SelectableListNamesOfTheItemOperations)
{
    TComicFrameDesc rect;
    rect.SetRect(10, 10, 60, 60, 2);
    ASSERT_TRUE(list.AddFrame(rect, true, false));
    ASSERT_TRUE(list.AddFrame(rect, true, false));
    list.GetItems().SelectIndices({0, 1});

    int index = -1;
    ASSERT_NE(list.AddNewComicFrame(index), nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list.GetCurrentIndex(), 2);
    EXPECT_EQ(list.GetItems().GetSelectedIndices(), std::vector<int>{2});
    EXPECT_EQ(list.GetAt(2)->kind, TComicFrame::kKindRect);

    // Inserted in place; an index past the end appends; either way current and alone selected.
    TComicFrame* inserted = list.InsertNewComicFrame(1);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(list.GetAt(1), inserted);
    EXPECT_EQ(list.GetItems().GetSelectedIndices(), std::vector<int>{1});
    TComicFrame* last = list.InsertNewComicFrame(99);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(list.GetAt(4), last);
    EXPECT_EQ(list.GetCurrentIndex(), 4);

    ASSERT_TRUE(list.AddBitmap(Picture(picture, 8, 8), TComicFrameDesc(), false));
    list.DeleteComicFrames();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCurrentIndex(), -1);
    EXPECT_EQ(list.GetMemorySize(), 0u);
    int none = 0;
    list.AddNewComicFrame(none);
    EXPECT_EQ(none, 0);
}

}  // namespace
