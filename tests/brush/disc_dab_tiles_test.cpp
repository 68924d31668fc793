/*
 * Checks that sorting a disc dab's tiles into filled, queued and skipped ones gives the same
 * pixels as drawing every tile with the per-tile kernel. Each comparison draws one disc into two
 * equally sized tiled images by two routes and reads both back pixel by pixel, so stored and
 * uniform tiles are compared by value alone. Other tests look at the tiles themselves: which stay
 * unallocated, what a mask closes and which discs are refused. The parallel test flips a global
 * thread switch between its two runs and has to leave it on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brush/disc_dab_tiles.h"
#include "brush/tip_profile.h"

#include <type_traits>
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

// The side of 128 is the number DrawReference uses for its cells and clip, so the two have to
// change together.
template <class TImage>
using TTiled = CImageTile<TImage, 128>;

// Sets only these four fields; the rest keep the painter's defaults, and callers switch on the
// profile, max mode or other flags afterwards.
template <class TPainter>
TPainter HardPainter(typename TPainter::Colour value, typename TPainter::Opacity opacity)
{
    TPainter p;
    p.colour = value;
    p.opacity = opacity;
    p.composeOver = 1;
    p.maxMode = 0;
    return p;
}

// The reference: every tile of the disc's rectangle allocated and drawn by the per-tile kernel as a
// partly covered tile, with no classification.
template <class TImage, class TPainter, class TKernel>
void DrawReference(const TPainter& p, TTiled<TImage>& target, const TDisc& disc, TKernel kernel)
{
    TRect rect;
    // ASSERT returns from this helper only, so after a failed clip the caller still runs its
    // comparison, against an untouched target.
    ASSERT_TRUE(ClipDiscBounds(disc, target.Width(), target.Height(), &rect));
    TTipProfile profile;
    // The table peaks at 255 for 8-bit images and at 65535 for the deeper ones. Up to radius 3 no
    // table is built and the kernel gets the pointer of a fresh profile.
    if (p.useProfile && disc.radius > 3.0)
        profile.Build(disc.radius, std::is_same_v<TImage, CImage8> ? 255 : 65535, p.profileKind, p.profilePower);
    TRect cells = rect;
    cells.ToCells(128);
    for (int row = cells.y; row < cells.y + cells.h; ++row)
        for (int col = cells.x; col < cells.x + cells.w; ++col) {
            TDabTile d;
            d.tileX = col * 128;
            d.tileY = row * 128;
            d.x = disc.x;
            d.y = disc.y;
            d.radius = disc.radius;
            // The clip is relative to the tile, while the disc centre stays in image coordinates.
            // A rectangle starting at x = 160 starts at 160 - 128 = 32 in tile column 1, and the
            // intersection cuts it to the tile's own 0 to 127.
            d.clip = TRect::Intersected(rect.Translated(-d.tileX, -d.tileY), TRect(0, 0, 128, 128));
            d.profileTable = profile.table;
            kernel(p, *target.TileAllocChecked(col, row), d);
        }
}

// Loops over the size of a, so b has to be at least as large. Both loop conditions test the count,
// which ends the scan after five differences instead of flooding the log.
template <class TImage>
void ExpectSamePixels(const TTiled<TImage>& a, const TTiled<TImage>& b, const char* what)
{
    int bad = 0;
    for (int y = 0; y < a.Height() && bad < 5; ++y)
        for (int x = 0; x < a.Width() && bad < 5; ++x) {
            typename TTiled<TImage>::Value u = 0, v = 0;
            a.GetPixel(&u, x, y);
            b.GetPixel(&v, x, y);
            if (u != v) {
                ++bad;
                // The casts make 8-bit values print as numbers; a stream would show them as
                // characters.
                ADD_FAILURE() << what << " at " << x << "," << y << ": " << uint64_t(u) << " vs " << uint64_t(v);
            }
        }
}

struct TDiscCase {
    double x, y, r;
    bool antialias;
    bool soft;
    bool half;  // half opacity
};

// The disc of radius 400 passes all four sides of the 512 x 480 image but not all of its corners:
// the origin is about 424 from (300, 300), so tiles there still meet the rim.
const TDiscCase kDiscCases[] = {
    {20.5, 20.5, 0.7, true, false, false},   // below one pixel
    {63.3, 64.8, 2.6, true, false, true},    // fractional, sub-sampled everywhere
    {127.2, 130.9, 7.25, false, false, false},  // aliased across a tile corner
    {200.0, 190.0, 40.0, true, true, false},    // soft
    {256.4, 250.1, 170.0, true, false, false},  // several whole tiles, the large path
    {300.0, 300.0, 400.0, true, false, true},   // beyond the image on every side
    {-30.0, 100.0, 60.0, true, false, false},   // centre left of the image
};

}  // namespace

TEST(DiscDabTiles, ClassifyingTilesChangesNoPixelOnAnyFormat)
{
    for (const TDiscCase& c : kDiscCases) {
        const TDisc disc{c.x, c.y, c.r};
        // The radius is different in each case, so it is enough to identify the failing one.
        SCOPED_TRACE(c.r);
        {
            TDiscPainter16 p = HardPainter<TDiscPainter16>(60000, c.half ? 30000 : 65535);
            p.antialias = c.antialias;
            p.useProfile = c.soft;
            TTiled<CImage16> a, b;
            // A height of 480 is 3.75 tiles, so the last tile row has only 96 rows inside the
            // image and its clip is cut by the image edge.
            a.Resize(512, 480);
            b.Resize(512, 480);
            EXPECT_TRUE(DrawDiscDabTiles16(p, a, disc, TDabMaskTexture(), nullptr));
            DrawReference<CImage16>(p, b, disc, DrawDabTile16);
            ExpectSamePixels(a, b, "16");
        }
        {
            TDiscPainter8 p = HardPainter<TDiscPainter8>(255, c.half ? 128 : 255);
            p.antialias = c.antialias;
            p.useProfile = c.soft;
            // Max mode is switched on only for this format, so the 8-bit pass compares the max
            // writer while the other two compare ordinary composing.
            p.maxMode = 1;
            TTiled<CImage8> a, b;
            a.Resize(512, 480);
            b.Resize(512, 480);
            EXPECT_TRUE(DrawDiscDabTiles8(p, a, disc, TDabMaskTexture(), nullptr));
            DrawReference<CImage8>(p, b, disc, DrawDabTile8);
            ExpectSamePixels(a, b, "8");
        }
        {
            // The top 16 bits are full and the three lower words all differ, so mixed-up channels
            // would change the result.
            TDiscPainter64 p = HardPainter<TDiscPainter64>(0xFFFF123456789ABCull, c.half ? 30000 : 65535);
            p.antialias = c.antialias;
            p.useProfile = c.soft;
            TTiled<CImage64> a, b;
            a.Resize(512, 480);
            b.Resize(512, 480);
            EXPECT_TRUE(DrawDiscDabTiles64(p, a, disc, TDabMaskTexture(), nullptr));
            DrawReference<CImage64>(p, b, disc, DrawDabTile64);
            ExpectSamePixels(a, b, "64");
        }
    }
}

TEST(DiscDabTiles, WhollyCoveredTilesStayUniformWithoutAllocating)
{
    TTiled<CImage16> target;
    target.Resize(2400, 2400);
    const TDisc disc{1200.0, 1200.0, 1000.0};
    TDiscDabStats stats;
    EXPECT_TRUE(DrawDiscDabTiles16(HardPainter<TDiscPainter16>(50000, 65535), target, disc, TDabMaskTexture(),
                                   &stats));
    // The disc's area is pi * 1000 * 1000 / 16384, about 192 tiles. Rim tiles do not count as
    // filled, which makes 100 a loose lower bound.
    EXPECT_GT(stats.filled, 100);
    // Every tile of the rectangle has to end in exactly one of the three groups.
    EXPECT_EQ(stats.filled + stats.queued + stats.skipped, stats.tileCount);
    // The centre tile and a tile just inside the rim hold the value without a tile.
    EXPECT_EQ(target.GetTile(9, 9), nullptr);
    // Pixel 1200 lies in tile 1200 / 128 = 9. At full opacity the fill stores the colour itself.
    EXPECT_EQ(target.UniformValue(9, 9), 50000);
    uint16_t v = 0;
    target.GetPixel(&v, 1200, 1200);
    EXPECT_EQ(v, 50000);
    // Corners of the rectangle that the disc misses are never allocated.
    EXPECT_EQ(target.GetTile(1, 1), nullptr);
    // The disc's rectangle starts at 200 and so touches tile (1, 1), but that tile's nearest
    // corner, (256, 256), is about 1335 from the centre, beyond the radius of 1000.
    EXPECT_EQ(target.UniformValue(1, 1), 0);
    // Rim tiles are drawn.
    EXPECT_NE(target.GetTile(9, 1), nullptr);

    // A soft dab, the max writer, a texture or a partly open mask never leave a uniform tile.
    struct Case {
        const char* what;
        bool soft, maxMode, fillBlock, partial;
    };
    const Case cases[] = {
        {"soft", true, false, false, false},
        {"max", false, true, false, false},
        {"fillBlock", false, false, true, false},
        {"partial", false, false, false, true},
    };
    // Each case sets one flag on an otherwise hard, opaque dab and passes no mask or texture, so
    // that flag alone has to stop the uniform fill.
    for (const Case& c : cases) {
        TTiled<CImage16> t;
        t.Resize(2400, 2400);
        TDiscPainter16 p = HardPainter<TDiscPainter16>(50000, 65535);
        p.useProfile = c.soft;
        p.maxMode = c.maxMode;
        p.fillBlock = c.fillBlock;
        p.partial = c.partial;
        TDiscDabStats s;
        EXPECT_TRUE(DrawDiscDabTiles16(p, t, disc, TDabMaskTexture(), &s));
        EXPECT_EQ(s.filled, 0) << c.what;
        EXPECT_NE(t.GetTile(9, 9), nullptr) << c.what;
    }
}

TEST(DiscDabTiles, MaskTilesDropOrLimitCells)
{
    TTiled<CImage8> mask;
    mask.Resize(512, 512);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            mask.SetTileValue(c, r, 255);
    // Tile (1, 1) spans 128 to 255, and its farthest corner is 181 from (256, 256), inside the
    // radius of 200. Only the mask can keep it empty.
    mask.SetTileValue(1, 1, 0);    // closed: no job, no tile
    mask.SetTileValue(2, 1, 100);  // uniform 100: drawn at about 100 / 255
    TDabMaskTexture m;
    m.mask = &mask;
    TTiled<CImage16> target;
    target.Resize(512, 512);
    EXPECT_TRUE(
        DrawDiscDabTiles16(HardPainter<TDiscPainter16>(65535, 65535), target, TDisc{256, 256, 200}, m, nullptr));
    EXPECT_EQ(target.GetTile(1, 1), nullptr);
    EXPECT_EQ(target.UniformValue(1, 1), 0);
    uint16_t v = 0;
    target.GetPixel(&v, 300, 200);
    // Pixel (300, 200) is in tile (2, 1), where 65535 * 100 / 255 = 25700. The margin of 256
    // leaves room for how the mask value is scaled.
    EXPECT_NEAR(v, 65535.0 * 100 / 255, 256.0);
    // An open mask over a whole tile lets it become uniform.
    EXPECT_EQ(target.GetTile(1, 2), nullptr);
    EXPECT_EQ(target.UniformValue(1, 2), 65535);
}

TEST(DiscDabTiles, DiscPokingIntoATileBetweenItsCornersDrawsThere)
{
    TTiled<CImage8> target;
    target.Resize(512, 512);
    // The disc reaches 4 pixels into tile (1, 1) through its top edge; no corner of that tile is inside.
    EXPECT_TRUE(DrawDiscDabTiles8(HardPainter<TDiscPainter8>(255, 255), target, TDisc{192.0, 104.0, 28.0},
                                  TDabMaskTexture(), nullptr));
    uint8_t v = 0;
    // The disc ends at y = 104 + 28 = 132, and tile (1, 1) starts at y = 128. Its nearest corner
    // is about 68 from the centre, so a test of corners alone would drop this tile, although the
    // pixel centre at y = 129.5 is well inside.
    target.GetPixel(&v, 192, 129);
    EXPECT_EQ(v, 255);
}

TEST(DiscDabTiles, BadDiscsDrawNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero, negative and NaN values are joined by a finite but huge radius, a disc wholly left of
    // the image and a centre too large for a 32-bit integer.
    const TDisc cases[] = {{10, 10, 0}, {10, 10, -3}, {10, 10, nan}, {nan, 10, 5}, {10, 10, 1e300},
                           {-5000, 10, 20}, {10, 1e12, 20}};
    for (const TDisc& d : cases) {
        TTiled<CImage16> t16;
        t16.Resize(256, 256);
        TTiled<CImage64> t64;
        t64.Resize(256, 256);
        TTiled<CImage8> t8;
        t8.Resize(256, 256);
        EXPECT_FALSE(DrawDiscDabTiles16(HardPainter<TDiscPainter16>(1, 65535), t16, d, TDabMaskTexture(), nullptr));
        EXPECT_FALSE(DrawDiscDabTiles64(HardPainter<TDiscPainter64>(1, 65535), t64, d, TDabMaskTexture(), nullptr));
        EXPECT_FALSE(DrawDiscDabTiles8(HardPainter<TDiscPainter8>(1, 255), t8, d, TDabMaskTexture(), nullptr));
        // A refusal must come before any allocation, so none of the three images may hold a tile.
        EXPECT_FALSE(t16.HasTiles() || t64.HasTiles() || t8.HasTiles());
    }
}

// The tiles of one dab as parallel jobs (each creating its own tile) against the serial run, per format:
// a fresh buffer, a buffer already holding some tiles, and a mask with closed and partial cells.
template <class TImage, class TPainter, class TDraw>
void ExpectParallelMatchesSerial(TPainter p, TDraw draw, const char* format)
{
    const TDisc disc{640.3, 600.7, 580.0};
    TTiled<CImage8> mask;
    mask.Resize(1300, 1300);
    mask.FillUniform(255);
    mask.SetTileValue(2, 2, 0);
    // The partial pixels lie at x = 700 to 785, in mask columns 5 and 6, and so never touch the
    // closed tile (2, 2).
    for (int y = 0; y < 1300; y += 5)
        mask.SetPixel(700 + y % 90, y, 60);
    // Variant 0 starts from empty images, variant 1 from images with scattered pixels, variant 2
    // from empty images with the mask.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(testing::Message() << format << " variant " << variant);
        TDabMaskTexture m;
        if (variant == 2)
            m.mask = &mask;
        TTiled<TImage> a, b;
        for (TTiled<TImage>* t : {&a, &b}) {
            t->Resize(1300, 1300);
            // Both images get the same pixels, for example (97, 679). In the 8-bit format the
            // value wraps, so 1000 becomes 232.
            if (variant == 1)
                for (int i = 0; i < 1300; i += 97)
                    t->SetPixel(i, (i * 7) % 1300, typename TTiled<TImage>::Value(1000 + i));
        }
        TDiscDabStats s;
        SetMultiThreadEnabled(true);
        EXPECT_TRUE(draw(p, a, disc, m, &s));
        // Without the checks on queued jobs and threads, both runs could be serial and the
        // comparison would prove nothing.
        EXPECT_GE(s.queued, kParallelDiscTiles);
        EXPECT_NE(s.threadCount, 0u);
        SetMultiThreadEnabled(false);
        EXPECT_TRUE(draw(p, b, disc, m, nullptr));
        SetMultiThreadEnabled(true);
        ExpectSamePixels(a, b, "parallel");
        // Equal pixels can hide an extra allocation, since a uniform tile reads like a stored one.
        // Only the totals are compared, not the positions.
        int tilesA = 0, tilesB = 0;
        for (int i = 0; i < a.TileCount(); ++i) {
            tilesA += a.Tiles()[i] != nullptr;
            tilesB += b.Tiles()[i] != nullptr;
        }
        EXPECT_EQ(tilesA, tilesB);
    }
}

TEST(DiscDabTiles, ParallelTilesMatchTheSerialRun)
{
    // The destructor turns threads back on however the test ends, because the switch outlives it.
    struct TRestore {
        ~TRestore() { SetMultiThreadEnabled(true); }
    } restore;
    TDiscPainter16 p16 = HardPainter<TDiscPainter16>(40000, 50000);
    // A soft 16-bit dab fills no tile uniformly, so the disc's interior is queued as well and
    // gives the threads more work.
    p16.useProfile = 1;
    ExpectParallelMatchesSerial<CImage16>(p16, DrawDiscDabTiles16, "16-bit");
    TDiscPainter64 p64 = HardPainter<TDiscPainter64>(0xC000123456789ABCull, 50000);
    p64.useProfile = 1;
    ExpectParallelMatchesSerial<CImage64>(p64, DrawDiscDabTiles64, "64-bit");
    TDiscPainter8 p8 = HardPainter<TDiscPainter8>(200, 180);
    p8.useProfile = 1;
    ExpectParallelMatchesSerial<CImage8>(p8, DrawDiscDabTiles8, "8-bit");
}
