/*
 * Checks the outline drawn around a selection and the operations that change the selection mask.
 * Outlines are compared with a slow pixel-by-pixel search, then drawn into small images whose
 * pixels are read back. The CSelection tests write straight into the mask and then look at what
 * hangs on it: state, pyramid, cached outlines, content rectangle and memory size. Tiles are 128
 * pixels square, so the sizes and coordinates are picked to cross tile borders or to line up with
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <tuple>

#include "tools/base/selection.h"

namespace {

using TEdgeSet = std::set<std::tuple<int, int, int>>;

// Every unit edge between a selected and an unselected pixel, outside counting as unselected.
TEdgeSet BruteEdges(const koru::CImageTile8& m)
{
    // A pixel counts as selected at any value but 0. Coordinates outside the image give false,
    // which is what makes the canvas border an edge of a selection that touches it.
    auto sel = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= m.Width() || y >= m.Height())
            return false;
        uint8_t v = 0;
        m.GetPixel(&v, x, y);
        return v != 0;
    };
    TEdgeSet out;
    // Both loops run one past the image because border edges lie there. With a width of 20 and
    // pixel (19, 0) selected, the right edge is found at x = 20, where the pixel itself is outside
    // and its left neighbour is selected.
    for (int y = 0; y <= m.Height(); ++y)
        for (int x = 0; x <= m.Width(); ++x) {
            if (y < m.Height() && sel(x, y) != sel(x - 1, y))
                out.insert({x, y, 1});
            if (x < m.Width() && sel(x, y) != sel(x, y - 1))
                out.insert({x, y, 0});
        }
    return out;
}

// Turns the traced list into a set, so the order of tracing does not matter. A set would also
// swallow a repeated edge, hence the check that each insert is new.
TEdgeSet Traced(const TSelectionOutline& o)
{
    TEdgeSet out;
    for (const TOutlineEdge& e : o.edges)
        EXPECT_TRUE(out.insert({e.x, e.y, e.vertical}).second) << "edge twice " << e.x << "," << e.y;
    return out;
}

}  // namespace

TEST(SelectionOutline, TraceMatchesTheBruteForceEdgeSet)
{
    struct Case {
        const char* name;
        int w, h;
        void (*draw)(koru::CImageTile8&);
    };
    const Case cases[] = {
        {"one pixel", 20, 20, [](koru::CImageTile8& m) { m.SetPixel(5, 7, 255); }},
        {"last column of an odd width", 300, 140, [](koru::CImageTile8& m) {
             // Column 299 is the last of a width of 300, so its right-hand edges have x = 300. The
             // value 9 shows that weak coverage is outlined like 255.
             for (int y = 3; y < 140; ++y)
                 m.SetPixel(299, y, 9);
         }},
        {"uniform tile and blobs over tile edges", 300, 270, [](koru::CImageTile8& m) {
             // Tile (1, 1) covers pixels 128 to 255 both ways and is uniform, while the scattered
             // pixels fall over the whole image. The values run from 1 to 255, so no write
             // unselects a pixel. Compilers may evaluate the two coordinate draws in either order;
             // the test still holds, because both edge sets come from the same mask.
             m.SetTileValue(1, 1, 255);
             std::mt19937 rng(7);
             for (int i = 0; i < 2000; ++i)
                 m.SetPixel(int(rng() % 300), int(rng() % 270), uint8_t(1 + rng() % 255));
         }},
        {"select all", 260, 130, [](koru::CImageTile8& m) { m.FillUniform8(255); }},
        {"empty", 130, 130, [](koru::CImageTile8&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        koru::CImageTile8 m;
        ASSERT_TRUE(m.Resize(c.w, c.h));
        c.draw(m);
        TSelectionOutline o;
        o.Trace(m);
        EXPECT_EQ(Traced(o), BruteEdges(m));
    }
    // A result written out by hand, so that an error shared by Trace and BruteEdges would still
    // show. Pixel (5, 7) has vertical edges at x 5 and 6 and horizontal edges at y 7 and 8.
    koru::CImageTile8 one;
    one.Resize(20, 20);
    one.SetPixel(5, 7, 255);
    TSelectionOutline o;
    o.Trace(one);
    EXPECT_EQ(Traced(o), (TEdgeSet{{5, 7, 1}, {6, 7, 1}, {5, 7, 0}, {5, 8, 0}}));
}

TEST(SelectionOutline, LevelChoice)
{
    struct Case {
        double zoom;
        int level;
        double scale;
    };
    // The scale is zoom times 2 to the power of the level, and the level rises until the scale is
    // above 0.5: zoom 0.5 itself already moves to level 1, and 0.25 passes 0.5 to reach 1.0 at
    // level 2. Level 9 is the last. Zoom 0.0009 would give only 0.4608 there, so the answer is -1
    // with scale 0.
    const Case cases[] = {{4.0, 0, 4.0}, {0.51, 0, 0.51}, {0.5, 1, 1.0}, {0.3, 1, 0.6},
                          {0.25, 2, 1.0}, {0.0011, 9, 0.0011 * 512}, {0.0009, -1, 0.0}};
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a scale that was not written is noticed, also in
        // the case that wants 0.
        double s = -1;
        EXPECT_EQ(ChooseOutlineLevel(c.zoom, &s), c.level) << c.zoom;
        EXPECT_DOUBLE_EQ(s, c.scale) << c.zoom;
    }
}

TEST(SelectionOutline, DashesMarchAndBorderEdgesFallOnTheCanvas)
{
    // A horizontal edge at zoom 4 is a run of 4 pixels; with phase 0 pixels x 0..3 take colour1, 4..7
    // colour2, and phase 4 swaps them.
    TSelectionOutline o;
    o.width = o.height = 10;
    o.scale = 4.0;
    // At scale 4 both edges lie on image row 4, the first over pixels 0 to 3 and the second over 4
    // to 7. Pixel 8 is past the end and must keep the fill value.
    o.edges = {{0, 1, 0}, {1, 1, 0}};
    koru::CImage32 img(16, 16);
    img.Fill(0u);
    const uint32_t c1 = 0xFFFFFFFF, c2 = 0xFF000000;
    o.Draw(img, 0, c1, c2, 0, 0);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(*img.PixelAt(x, 4), x < 4 ? c1 : c2) << x;
    o.Draw(img, 4, c1, c2, 0, 0);
    EXPECT_EQ(*img.PixelAt(0, 4), c2);
    EXPECT_EQ(*img.PixelAt(8, 4), 0u);

    // The right border edge (x = width) is drawn one pixel to the left; an edge starting outside the clip
    // is skipped.
    TSelectionOutline b;
    b.width = b.height = 10;
    // Worked with offset (1, 1) and one pixel per edge: x 10 is the width, so it moves to 9 and
    // lands on column 10, row 3. The bottom edge moves from y 10 to 9 and lands on (4, 10). Dashes
    // are counted after the offset: that edge starts at x 3 but takes the second colour, as image
    // x is 4.
    b.edges = {{10, 2, 1}, {3, 10, 0}, {1, 1, 1}};
    b.clip = TRect(0, 0, 12, 12);
    koru::CImage32 small(12, 12);
    small.Fill(0u);
    b.Draw(small, 0, c1, c2, 1, 1);
    EXPECT_EQ(*small.PixelAt(10, 3), c1);
    EXPECT_EQ(*small.PixelAt(11, 3), 0u);
    EXPECT_EQ(*small.PixelAt(4, 10), c2);  // x 4: the second colour
    EXPECT_EQ(*small.PixelAt(2, 2), c1);
    b.clip = TRect(0, 0, 2, 2);
    // Filled again, or the pixels of the previous Draw would still be there.
    small.Fill(0u);
    b.Draw(small, 0, c1, c2, 1, 1);
    EXPECT_EQ(*small.PixelAt(10, 3), 0u);
    EXPECT_EQ(*small.PixelAt(2, 2), 0u);  // start (2, 2) lies outside a 2 x 2 clip
}

TEST(Selection, CacheTracesOncePerLevelAndResets)
{
    CSelection s;
    ASSERT_TRUE(s.Resize(1000, 800));
    EXPECT_EQ(s.GetState(), CSelection::None);
    EXPECT_EQ(s.GetLimitMask(), nullptr);
    EXPECT_FALSE(IsTiledMaskNonEmpty(s.GetOutlines()));
    EXPECT_FALSE(IsTiledMaskNonEmpty(TOutlineCache{}));

    // Select all: no tile allocated, yet the selection limits painting and its outline is the border.
    s.GetMask().FillUniform8(255);
    // The mask was written directly, which does not update the data derived from it, so the test
    // refreshes that data and sets the state itself before tracing.
    s.FillDerived();
    s.SetState(CSelection::All);
    EXPECT_FALSE(s.GetMask().HasTiles());
    EXPECT_EQ(s.GetLimitMask(), &s.GetMask());
    EXPECT_TRUE(IsTiledMaskNonEmpty(s.GetOutlines()));
    EXPECT_TRUE(s.NeedsTrace(1.0));
    s.Prepare(0, 0, 0.0, 1.0, false);
    // The border counts one edge per pixel side: 2 * (1000 + 800) = 3600. At zoom 0.3 the level 1
    // mask is 500 by 400, so 1800 edges are drawn at scale 0.3 * 2 = 0.6.
    EXPECT_EQ(s.GetOutlines().outline[0].edges.size(), size_t(2 * (1000 + 800)));
    EXPECT_FALSE(s.NeedsTrace(1.0));
    EXPECT_TRUE(s.NeedsTrace(0.3));  // level 1 not traced yet
    s.Prepare(0, 0, 0.0, 0.3, false);
    EXPECT_EQ(s.GetOutlines().outline[1].edges.size(), size_t(2 * (500 + 400)));
    EXPECT_DOUBLE_EQ(s.GetOutlines().outline[1].scale, 0.6);

    // A copy traces for itself: flags and level reset, edges kept.
    CSelection copy;
    ASSERT_TRUE(copy.CopyFrom(s));
    EXPECT_EQ(copy.GetOutlines().level, -1);
    EXPECT_TRUE(copy.NeedsTrace(1.0));
    EXPECT_EQ(copy.GetOutlines().outline[0].edges.size(), s.GetOutlines().outline[0].edges.size());
    EXPECT_EQ(copy.GetState(), CSelection::All);
    // The cache holds a pointer to a pyramid. In a copy it must point to the copy's own, or later
    // traces would read the source selection.
    EXPECT_EQ(copy.GetOutlines().pyramid, &copy.GetPyramid());

    s.ResetOutlineCache();
    EXPECT_EQ(s.GetOutlines().level, -1);
    EXPECT_TRUE(s.NeedsTrace(1.0));
    // Resetting only marks the edges as stale, whereas Clear empties them. A filled edge list is
    // therefore no proof that it is current; NeedsTrace tells that.
    EXPECT_FALSE(s.GetOutlines().outline[0].edges.empty());
    s.Clear();
    EXPECT_EQ(s.GetState(), CSelection::None);
    EXPECT_TRUE(s.GetOutlines().outline[0].edges.empty());
    EXPECT_FALSE(s.IsNotEmpty());
}

TEST(Selection, ResampleAndCropKeepUniformTiles)
{
    auto pixel = [](const koru::CImageTile8& m, int x, int y) {
        uint8_t v = 0;
        m.GetPixel(&v, x, y);
        return int(v);
    };
    {
        // After select all both keep the whole canvas selected, without allocating a tile.
        CSelection s;
        s.Resize(400, 300);
        s.GetMask().FillUniform8(255);
        ASSERT_TRUE(s.Resample(200, 150, nullptr));
        EXPECT_EQ(s.GetMask().Width(), 200);
        EXPECT_FALSE(s.GetMask().HasTiles());
        EXPECT_EQ(s.GetMask().GetContentRect(), TRect(0, 0, 200, 150));
        // The crop starts 10 pixels left of the canvas, so the content moves to x 10 and keeps its
        // width of 200, while its height is cut from 150 to 100. The columns added on both sides
        // are unselected.
        ASSERT_TRUE(s.Crop(TRect(-10, 0, 300, 100)));
        EXPECT_EQ(s.GetMask().GetContentRect(), TRect(10, 0, 200, 100));
    }
    {
        // A tile-aligned rectangle of uniform tiles.
        CSelection s;
        s.Resize(512, 512);
        // The tile covers 128 to 255, which doubling turns into 256 to 511. The crop then shifts
        // it to 256 - 100 = 156 and 256 - 50 = 206, leaving 300 - 156 = 144 columns and 250 - 206
        // = 44 rows.
        s.GetMask().SetTileValue(1, 1, 255);
        ASSERT_TRUE(s.Resample(1024, 1024, nullptr));
        EXPECT_EQ(s.GetMask().GetContentRect(), TRect(256, 256, 256, 256));
        ASSERT_TRUE(s.Crop(TRect(100, 50, 300, 250)));
        EXPECT_EQ(s.GetMask().GetContentRect(), TRect(156, 206, 144, 44));
    }
    {
        CSelection s;
        s.Resize(500, 400);
        // The first pixel is the crop's top left corner and must arrive at (0, 0) with its value
        // 200. The second is one column to the left of the crop and the third is past its right
        // and bottom ends, so both must vanish.
        s.GetMask().SetPixel(100, 50, 200);
        s.GetMask().SetPixel(99, 50, 255);
        s.GetMask().SetPixel(400, 300, 255);
        ASSERT_TRUE(s.Crop(TRect(100, 50, 300, 200)));
        EXPECT_EQ(s.GetMask().Width(), 300);
        EXPECT_EQ(pixel(s.GetMask(), 0, 0), 200);
        EXPECT_EQ(s.GetMask().GetContentRect(), TRect(0, 0, 1, 1));
        EXPECT_EQ(s.GetOutlines().level, -1);
    }
    {
        CSelection s;
        s.Resize(100, 100);
        ASSERT_TRUE(s.Resample(30, 40, nullptr));
        EXPECT_FALSE(s.IsNotEmpty());
        EXPECT_EQ(s.GetMask().Height(), 40);
    }
}

TEST(Selection, MemorySizeCountsAllocatedTiles)
{
    CSelection s;
    s.Resize(300, 300);
    // Measured after Resize, so that everything but the tiles cancels out. The two pixels fall in
    // tiles (0, 0) and (1, 1), each 128 * 128 = 16384 bytes; the uniform tile (1, 0) needs no
    // pixels of its own and adds nothing.
    const int64_t base = s.GetMemorySize();
    s.GetMask().SetPixel(1, 1, 9);
    s.GetMask().SetPixel(200, 200, 9);
    s.GetMask().SetTileValue(1, 0, 255);
    EXPECT_EQ(s.GetMemorySize(), base + 2 * 16384);
}

TEST(Selection, GrowCoverage8GrowsAPlainImageBySquares)
{
    koru::CImage8 image(20, 20);
    image.Fill(0);
    image.SetPixel(10, 10, 200);
    image.SetPixel(0, 19, 90);
    EXPECT_TRUE(GrowCoverage8(image, 0));
    uint8_t v = 0;
    image.GetPixel(&v, 11, 10);
    EXPECT_EQ(v, 0) << "distance 0 changes nothing";
    ASSERT_TRUE(GrowCoverage8(image, 2));
    ASSERT_EQ(image.Width(), 20);
    const struct {
        int x, y;
        uint8_t value;
    } cases[] = {{8, 8, 200}, {12, 12, 200}, {12, 8, 200}, {13, 10, 0}, {10, 7, 0}, {2, 17, 90}, {3, 17, 0}};
    for (const auto& c : cases) {
        image.GetPixel(&v, c.x, c.y);
        EXPECT_EQ(v, c.value) << c.x << "," << c.y;
    }
}
