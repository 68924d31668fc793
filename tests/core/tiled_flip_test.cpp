/*
 * Checks mirroring, vertical flips, masked flips and fills of tiled images with 1, 8, 16, 32 and
 * 64 bits per pixel. The flip tests are typed: a small struct per format supplies the calls and
 * test values, BuildFixture lays out allocated and uniform tiles, and the expected pixels are
 * computed one by one from a flat copy taken beforehand. ExpectImage then compares the pixels and
 * also which tiles were created, since an operation should not allocate a tile that still reads
 * its uniform value. Some tests make tile allocation fail through a process-wide switch, which
 * they reset before they read the result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_image.h"
#include "core/util/memory.h"

using namespace koru;

namespace {

// A fixed function of position and seed, so pixels can be rebuilt at will and a pixel moved to the
// wrong place tends to show. The unsigned products wrap, which is well defined.
uint32_t TiledFlipHash(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    // The shifts bring high bits down, which matters because Flip1 keeps only the lowest bit and
    // the opaque colours test the lowest two.
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// One format: its tiled image, the suffixed members under test and a pixel value from a hash. Colour
// values are opaque or 0 when opaque is set (the masked flip's merge then replaces exactly).
struct Flip1 {
    using Tiled = CImageTile1;
    static uint8_t Make(uint32_t h, bool) { return uint8_t(h & 1); }
    static uint8_t Uniform(int i) { return uint8_t(1 + (i & 1) * 254); }  // 1 and 255 both read 1
    static bool Mirror(Tiled& t, int x, int y, int w, int h) { return t.MirrorRect1(x, y, w, h); }
    static bool Flip(Tiled& t, int x, int y, int w, int h) { return t.FlipRectVertical1(x, y, w, h); }
    static bool Masked(Tiled& t, const CImageTile8& m, const TRect& r, int mx, int my, bool hz)
    {
        return t.FlipMaskedRect1(m, r, mx, my, hz);
    }
    // Tells the masked test how a moved pixel meets one that stays: true combines them by OR,
    // false lets a nonzero moved pixel replace the other.
    static constexpr bool kOr = true;
    static typename Tiled::Value Norm(typename Tiled::Value v) { return v; }
};

struct Flip8 {
    using Tiled = CImageTile8;
    static uint8_t Make(uint32_t h, bool) { return uint8_t(h >> 8); }
    // Fits 8 bits up to i = 7, which gives 250; i = 8 would wrap to 24. The fixture on 300 x 200
    // has 3 x 2 tiles and stays within that.
    static uint8_t Uniform(int i) { return uint8_t(40 + 30 * i); }
    static bool Mirror(Tiled& t, int x, int y, int w, int h) { return t.MirrorRect8(x, y, w, h); }
    static bool Flip(Tiled& t, int x, int y, int w, int h) { return t.FlipRectVertical8(x, y, w, h); }
    static bool Masked(Tiled& t, const CImageTile8& m, const TRect& r, int mx, int my, bool hz)
    {
        return t.FlipMaskedRect8(m, r, mx, my, hz);
    }
    static constexpr bool kOr = true;
    static typename Tiled::Value Norm(typename Tiled::Value v) { return v; }
};

struct Flip32 {
    using Tiled = CImageTile32;
    static uint32_t Make(uint32_t h, bool opaque)
    {
        if (!opaque)
            return h;
        // About a quarter of the pixels become 0 and the rest get full alpha, so a merge never has
        // to mix two colours and the expected result needs no rounding.
        return (h & 3) == 0 ? 0u : (h | 0xFF000000u);
    }
    // The colour bytes grow with i while alpha stays 0xFF; up to i = 14 the sum does not carry
    // into it.
    static uint32_t Uniform(int i) { return 0xFF102030u + uint32_t(i) * 0x00111111u; }
    static bool Mirror(Tiled& t, int x, int y, int w, int h) { return t.MirrorRect32(x, y, w, h); }
    static bool Flip(Tiled& t, int x, int y, int w, int h) { return t.FlipRectVertical32(x, y, w, h); }
    static bool Masked(Tiled& t, const CImageTile8& m, const TRect& r, int mx, int my, bool hz)
    {
        return t.FlipMaskedRect32(m, r, mx, my, hz);
    }
    static constexpr bool kOr = false;
    static uint32_t Norm(uint32_t v) { return v; }
};

struct Flip64 {
    using Tiled = CImageTile64;
    static uint64_t Make(uint32_t h, bool opaque)
    {
        // Spreads 32 hash bits over 64. The top 16 bits, the alpha, come from bits 8 to 23 of the
        // hash through the shift by 40, so alpha varies as well when opaque is not set.
        const uint64_t v = (uint64_t(h) << 16) ^ uint64_t(h) ^ (uint64_t(h) << 40);
        if (!opaque)
            return v;
        // As in Flip32, but alpha is the top 16 bits here.
        return (h & 3) == 0 ? 0u : (v | 0xFFFF000000000000ull);
    }
    static uint64_t Uniform(int i) { return 0xFFFF123456789ABCull + uint64_t(i) * 0x0000010101010101ull; }
    static bool Mirror(Tiled& t, int x, int y, int w, int h) { return t.MirrorRect64(x, y, w, h); }
    static bool Flip(Tiled& t, int x, int y, int w, int h) { return t.FlipRectVertical64(x, y, w, h); }
    static bool Masked(Tiled& t, const CImageTile8& m, const TRect& r, int mx, int my, bool hz)
    {
        return t.FlipMaskedRect64(m, r, mx, my, hz);
    }
    static constexpr bool kOr = false;
    // The 64-bit erase leaves the colour of a pixel whose alpha it clears.
    static uint64_t Norm(uint64_t v) { return v >> 48 ? v : 0; }
};

// Tiles by (col + 2 row) mod 3: unallocated with a value of their own, allocated with hashed pixels, or
// unallocated with one value that all tiles of that kind share. No uniform value is 0.
template <class F>
void BuildFixture(typename F::Tiled& img, int w, int h, uint32_t seed, bool opaque = false)
{
    ASSERT_TRUE(img.Resize(w, h));
    for (int row = 0; row < img.TilesY(); ++row)
        for (int col = 0; col < img.TilesX(); ++col) {
            // On 3 x 2 tiles the kinds are 0, 1, 2 in the first row and 2, 0, 1 in the second, so
            // (1, 0) and (2, 1) are the allocated ones. A mirrored row thus exchanges pixels
            // between tiles of different kinds.
            const int kind = (col + 2 * row) % 3;
            if (kind == 0) {
                // The index starts at 1 because Uniform(0) is the value shared by the tiles of
                // kind 2.
                img.SetTileValue(col, row, F::Uniform(1 + col + row * img.TilesX()));
            } else if (kind == 2) {
                img.SetTileValue(col, row, F::Uniform(0));
            } else {
                img.SetTileValue(col, row, F::Uniform(0));
                // Allocated explicitly, so the tile exists whatever the hash yields. The loops
                // below then overwrite each pixel and stop at the image edge, since the last tiles
                // are partial.
                ASSERT_NE(img.TileAllocChecked(col, row), nullptr);
                for (int y = row * 128; y < std::min(h, row * 128 + 128); ++y)
                    for (int x = col * 128; x < std::min(w, col * 128 + 128); ++x)
                        img.SetPixel(x, y, F::Make(TiledFlipHash(x, y, seed), opaque));
            }
        }
}

// Returns the pixels as they read, uniform tiles included, in row order and independent of how
// they are stored.
template <class TTiled>
std::vector<typename TTiled::Value> TiledFlipPixels(const TTiled& img)
{
    std::vector<typename TTiled::Value> out(size_t(img.Width()) * img.Height());
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.GetPixel(&out[size_t(y) * img.Width() + x], x, y);
    return out;
}

// Must be taken before the operation under test; ExpectImage uses it to tell new tiles from old
// ones. The index is col + row * TilesX().
template <class TTiled>
std::vector<bool> Allocated(const TTiled& img)
{
    std::vector<bool> out(size_t(img.TileCount()));
    for (int i = 0; i < img.TileCount(); ++i)
        out[size_t(i)] = img.Tiles()[i] != nullptr;
    return out;
}

// The default for norm in ExpectImage: compares values as they are.
template <class V>
V TiledFlipSame(V v)
{
    return v;
}

// Every pixel equals expected (both through norm); a tile that was unallocated is allocated exactly when
// some pixel of it no longer reads its uniform value.
template <class TTiled>
void ExpectImage(const TTiled& img, const std::vector<typename TTiled::Value>& expected,
                 const std::vector<bool>& allocatedBefore, const char* what,
                 typename TTiled::Value (*norm)(typename TTiled::Value) = TiledFlipSame)
{
    const int w = img.Width();
    // Stops after five wrong pixels, so one misplaced tile does not print thousands of failures.
    // The tile check below still runs.
    int bad = 0;
    for (int y = 0; y < img.Height() && bad < 5; ++y)
        for (int x = 0; x < w && bad < 5; ++x) {
            typename TTiled::Value v;
            img.GetPixel(&v, x, y);
            if (norm(v) != norm(expected[size_t(y) * w + x])) {
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << uint64_t(v) << ", expected "
                              << uint64_t(expected[size_t(y) * w + x]);
                ++bad;
            }
        }
    for (int row = 0; row < img.TilesY(); ++row)
        for (int col = 0; col < img.TilesX(); ++col) {
            const int i = col + row * img.TilesX();
            // Tiles that already existed are not judged, so a caller that passes true for each
            // tile turns this check off.
            if (allocatedBefore[size_t(i)])
                continue;
            // The stored uniform value is turned into what a pixel reads before it is compared,
            // because a 1-bit tile may store 255 while its pixels read 1.
            const auto u = TTiled::Format::Reads(img.UniformValue(col, row));
            bool differs = false;
            for (int y = row * 128; y < std::min(img.Height(), row * 128 + 128); ++y)
                for (int x = col * 128; x < std::min(w, col * 128 + 128); ++x)
                    differs = differs || expected[size_t(y) * w + x] != u;
            // Fails both ways: for a tile created without need and for one that is missing
            // although its pixels changed.
            EXPECT_EQ(img.GetTile(col, row) != nullptr, differs) << what << ": tile " << col << "," << row;
        }
}

// The rectangle cut to w x h, or false.
bool Clip(int w, int h, int& x, int& y, int& rw, int& rh)
{
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sums are taken in 64 bits, so a large offset plus a large size cannot overflow; after
    // the minimum they fit an int again. For {-40, -30, 150, 120} the ends are 110 and 90, and the
    // result is 0, 0, 110, 90.
    const int x1 = std::min(int64_t(x) + rw, int64_t(w)), y1 = std::min(int64_t(y) + rh, int64_t(h));
    if (x0 >= x1 || y0 >= y1)
        return false;
    // The arguments are changed only on success; after false they still hold the rectangle as it
    // was passed in.
    x = x0, y = y0, rw = x1 - x0, rh = y1 - y0;
    return true;
}

struct TTiledFlipRectCase {
    int x, y, w, h;
};

// Used for the flips and for the plain fills, on images of 300 x 200 and, for the flips, also 129
// x 129, where the last tile column and row are one pixel thick.
const TTiledFlipRectCase kTiledFlipRects[] = {
    {0, 0, 100000, 100000},  // whole image and more
    {10, 7, 200, 150},       // crosses tile edges
    {127, 127, 2, 2},
    {5, 3, 1, 90},           // width 1
    {3, 60, 77, 1},          // height 1
    {-40, -30, 150, 120},    // past the left and top edges
    {100, 90, 500, 500},     // past the right and bottom edges
    {-1000, 0, 10, 10},      // outside
    {20, 20, 0, 40},         // empty
};

template <class F>
class TiledFlip : public ::testing::Test {};

using Formats = ::testing::Types<Flip1, Flip8, Flip32, Flip64>;
// Each TYPED_TEST below runs once per struct in Formats. A new format needs the same set of
// members, including kOr and Norm for the masked flips.
TYPED_TEST_SUITE(TiledFlip, Formats);

TYPED_TEST(TiledFlip, RectangleFlipsMatchThePerPixelReference)
{
    using F = TypeParam;
    for (const TSize size : {TSize{129, 129}, TSize{300, 200}})
        for (const TTiledFlipRectCase& c : kTiledFlipRects)
            for (const bool vertical : {false, true}) {
                typename F::Tiled img;
                BuildFixture<F>(img, size.width, size.height, 7);
                const auto before = TiledFlipPixels(img);
                const auto allocated = Allocated(img);
                auto expected = before;
                // Only the reference uses the clipped copy. The member gets the raw rectangle from
                // c and has to clip it the same way.
                int x = c.x, y = c.y, w = c.w, h = c.h;
                const bool inside = Clip(size.width, size.height, x, y, w, h);
                if (inside)
                    for (int v = y; v < y + h; ++v)
                        for (int u = x; u < x + w; ++u) {
                            // The axis is the middle of the clipped rectangle, not of the
                            // requested one. With x = 10 and w = 200, u = 10 reads column 209 and
                            // u = 209 reads column 10.
                            const int su = vertical ? u : x + w - 1 - u + x;
                            const int sv = vertical ? y + h - 1 - v + y : v;
                            expected[size_t(v) * size.width + u] = before[size_t(sv) * size.width + su];
                        }
                const bool ok = vertical ? F::Flip(img, c.x, c.y, c.w, c.h) : F::Mirror(img, c.x, c.y, c.w, c.h);
                const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height) + " rect " +
                                         std::to_string(c.x) + "," + std::to_string(c.y) + " " +
                                         std::to_string(c.w) + "x" + std::to_string(c.h) +
                                         (vertical ? " vertical" : " mirror");
                // The return value says whether anything of the rectangle lies inside the image,
                // so the outside and the empty case must give false and leave the pixels alone.
                EXPECT_EQ(ok, inside) << what;
                ExpectImage(img, expected, allocated, what.c_str());

                // The same flip again restores the image.
                if (vertical)
                    F::Flip(img, c.x, c.y, c.w, c.h);
                else
                    F::Mirror(img, c.x, c.y, c.w, c.h);
                EXPECT_EQ(TiledFlipPixels(img), before) << what << " twice";
            }
}

TYPED_TEST(TiledFlip, FlipsOfOneUniformValueCreateNoTile)
{
    using F = TypeParam;
    typename F::Tiled img;
    ASSERT_TRUE(img.Resize(300, 200));
    for (int row = 0; row < img.TilesY(); ++row)
        for (int col = 0; col < img.TilesX(); ++col)
            img.SetTileValue(col, row, F::Uniform(3));
    // With one value everywhere a flip changes no pixel, so neither the full mirror nor the partly
    // outside vertical flip has a reason to allocate.
    EXPECT_TRUE(F::Mirror(img, 0, 0, 300, 200));
    EXPECT_TRUE(F::Flip(img, 50, 20, 200, 170));
    EXPECT_FALSE(img.HasTiles());
    // With an allocated tile of the same value in every row the rows are read and written.
    ASSERT_NE(img.TileAllocChecked(1, 0), nullptr);
    ASSERT_NE(img.TileAllocChecked(1, 1), nullptr);
    EXPECT_TRUE(F::Mirror(img, 0, 0, 300, 200));
    EXPECT_TRUE(F::Flip(img, 0, 0, 300, 200));
    // Only column 1, allocated by hand, may hold tiles: writing a pixel equal to the uniform value
    // of an unallocated tile must not create it.
    for (int row = 0; row < img.TilesY(); ++row)
        for (int col = 0; col < img.TilesX(); ++col)
            EXPECT_EQ(img.GetTile(col, row) != nullptr, col == 1) << col << "," << row;
}

TYPED_TEST(TiledFlip, FailedTileKeepsItsPixelsAndTheFlipGoesOn)
{
    using F = TypeParam;
    typename F::Tiled img;
    BuildFixture<F>(img, 300, 200, 11);
    const auto before = TiledFlipPixels(img);
    // Tile (0, 0) is unallocated and receives hashed pixels of tile (1, 0): row 0 creates it first, fails,
    // and keeps its values; row 1 creates it.
    FailTileAllocationsForTest(1);
    // Just one allocation fails, and the flip still reports true: the return value speaks of the
    // rectangle, not of lost tiles.
    EXPECT_TRUE(F::Mirror(img, 0, 0, 300, 128));
    FailTileAllocationsForTest(0);
    // In row 0 the columns 0 to 127 belong to the tile that failed and keep their old pixels,
    // while columns from 128 on still receive theirs, for instance x = 299 that of x = 0. The
    // other rows are mirrored completely.
    auto expected = before;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 300; ++x)
            if (y > 0 || x >= 128)
                expected[size_t(y) * 300 + x] = before[size_t(y) * 300 + (299 - x)];
    EXPECT_EQ(TiledFlipPixels(img), expected);
    EXPECT_NE(img.GetTile(0, 0), nullptr);
}

// A selection of 250 x 170 placed at (30, 20): a blob with holes inside the content rectangle, and one
// uniform tile of 255 that reaches past it.
void BuildMask(CImageTile8& mask, TRect& content)
{
    ASSERT_TRUE(mask.Resize(250, 170));
    content = TRect(40, 25, 150, 120);
    for (int y = content.y; y < content.y + content.h; ++y)
        for (int x = content.x; x < content.x + content.w; ++x) {
            // An ellipse around (115, 85) with half axes of 75 and about 61, slightly cut by the
            // content rectangle at the top and bottom. The hash leaves out roughly one pixel in
            // eight, so selected pixels often face unselected ones.
            const int dx = x - 115, dy = y - 85;
            if (dx * dx * 4 + dy * dy * 6 < 75 * 75 * 4 && (TiledFlipHash(x, y, 3) & 7) != 0)
                mask.SetPixel(x, y, 255);
        }
    // The content ends at x 189 and y 144, so this tile holds selected pixels outside it. A flip
    // of the content rectangle must not touch those.
    mask.SetTileValue(1, 1, 255);  // x 128..249, y 128..169
}

TYPED_TEST(TiledFlip, MaskedFlipMovesOnlyTheSelectedPixels)
{
    using F = TypeParam;
    CImageTile8 mask;
    TRect content;
    BuildMask(mask, content);
    const int mx = 30, my = 20;
    struct Case {
        TRect rect;  // in mask coordinates
        bool horizontal;
    };
    const Case cases[] = {
        {content, true},
        {content, false},
        {TRect(-10, -10, 400, 400), true},  // cut to the mask and the image
        {TRect(100, 100, 200, 150), false},
    };
    for (const Case& c : cases) {
        typename F::Tiled img;
        BuildFixture<F>(img, 300, 200, 5, true);
        const auto before = TiledFlipPixels(img);
        // The erase and the merge may leave tiles allocated that end up uniform again.
        const std::vector<bool> allocated(size_t(img.TileCount()), true);
        // The area in image coordinates.
        int x = c.rect.x + mx, y = c.rect.y + my, w = c.rect.w, h = c.rect.h;
        // First cut to the image, then below to the place of the mask, which covers x 30 to 279
        // and y 20 to 189. The 400 x 400 case ends up as exactly that area, 250 x 170, and the
        // flip axis is the middle of what remains.
        ASSERT_TRUE(Clip(300, 200, x, y, w, h));
        int x1 = std::min(x + w, mx + 250), y1 = std::min(y + h, my + 170);
        x = std::max(x, mx), y = std::max(y, my), w = x1 - x, h = y1 - y;
        // Takes image coordinates and shifts them into the mask. Callers stay inside the clipped
        // area, so the read never leaves the mask.
        auto selected = [&](int u, int v) {
            uint8_t m;
            mask.GetPixel(&m, u - mx, v - my);
            return m >= 128;
        };
        auto expected = before;
        for (int v = y; v < y + h; ++v)
            for (int u = x; u < x + w; ++u) {
                const int su = c.horizontal ? x + w - 1 - u + x : u;
                const int sv = c.horizontal ? v : y + h - 1 - v + y;
                // Each pixel has two sources: its own value, gone if it is selected, and that of
                // its mirror partner, which arrives only if the partner is selected. A selected
                // pixel with an unselected partner becomes 0; with both unselected nothing
                // changes.
                const auto own = selected(u, v) ? 0 : before[size_t(v) * 300 + u];
                const auto moved = selected(su, sv) ? before[size_t(sv) * 300 + su] : 0;
                // Where both remain, the formats differ: masks join the bits, colours let the
                // moved pixel win unless it is 0.
                if (F::kOr)
                    expected[size_t(v) * 300 + u] = decltype(own)(own | moved);
                else
                    expected[size_t(v) * 300 + u] = moved ? moved : own;
            }
        EXPECT_TRUE(F::Masked(img, mask, c.rect, mx, my, c.horizontal));
        const std::string what = "masked " + std::to_string(c.rect.x) + "," + std::to_string(c.rect.y) +
                                 (c.horizontal ? " horizontal" : " vertical");
        // Norm matters for the 64-bit format only, where pixels with alpha 0 count as equal
        // whatever colour they carry.
        ExpectImage(img, expected, allocated, what.c_str(), F::Norm);
    }
}

TYPED_TEST(TiledFlip, MaskedFlipRefusesAnEmptyAreaAndAFailedCopy)
{
    using F = TypeParam;
    CImageTile8 mask;
    TRect content;
    BuildMask(mask, content);
    typename F::Tiled img;
    BuildFixture<F>(img, 300, 200, 5, true);
    const auto before = TiledFlipPixels(img);
    // The mask is 250 wide, so a rectangle starting at 260 has nothing in common with it. In the
    // next call the offset of 400 puts the mask beyond the 300 columns of the image.
    EXPECT_FALSE(F::Masked(img, mask, TRect(260, 0, 50, 50), 30, 20, true));  // right of the mask
    EXPECT_FALSE(F::Masked(img, mask, content, 400, 0, true));               // mask off the image
    // The area holds allocated tile (1, 0); its copy fails, and nothing may be erased.
    FailTileAllocationsForTest(1);
    // The selected pixels have to be copied before they are erased; with the copy lost, erasing
    // would destroy them, so the call must give up first.
    EXPECT_FALSE(F::Masked(img, mask, content, 30, 20, true));
    FailTileAllocationsForTest(0);
    EXPECT_EQ(TiledFlipPixels(img), before);
}

TEST(TiledFlipMasked, PixelsOutsideTheMaskKeepTheirAlpha)
{
    // A layer wider than the selection: translucent pixels left of where the mask lies stay as they are.
    CImageTile32 img;
    ASSERT_TRUE(img.Resize(300, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            img.SetPixel(x, y, 0x80336699u);
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(172, 100));
    mask.SetTileValue(0, 0, 255);
    mask.SetTileValue(1, 0, 255);
    // The mask starts at column 128 and its 172 columns end exactly at 300. All pixels are equal,
    // so the flipped part must read the same as the part left of it, and any change of alpha shows
    // directly.
    EXPECT_TRUE(img.FlipMaskedRect32(mask, TRect(0, 0, 172, 100), 128, 0, true));
    uint32_t v;
    for (int x : {0, 64, 127, 128, 200, 299}) {
        img.GetPixel(&v, x, 50);
        EXPECT_EQ(v, 0x80336699u) << x;
    }
}

// ---- Fills ----

TEST(TiledFill, FillUniformDropsEveryTileAndKeepsTheDefault)
{
    CImageTile32 c32;
    ASSERT_TRUE(c32.Resize(300, 200));
    c32.SetDefaultValue(0x11111111u);
    c32.SetPixel(5, 5, 0xFF00FF00u);
    c32.SetPixel(299, 199, 0xFF0000FFu);
    c32.FillUniform32(0x80FEDCBAu);
    EXPECT_FALSE(c32.HasTiles());
    EXPECT_EQ(c32.DefaultValue(), 0x11111111u);
    uint32_t v;
    // Two of the points were set to other colours before the fill and two lie elsewhere, one of
    // them in a tile that was never written.
    const int points[][2] = {{0, 0}, {5, 5}, {150, 199}, {299, 199}};
    for (const auto& p : points) {
        c32.GetPixel(&v, p[0], p[1]);
        EXPECT_EQ(v, 0x80FEDCBAu);
    }

    CImageTile8 c8;
    ASSERT_TRUE(c8.Resize(300, 200));
    c8.SetPixel(3, 3, 9);
    c8.FillUniform8(255);
    EXPECT_FALSE(c8.HasTiles());
    // A uniform value other than 0 counts as used over the whole image although no tile exists;
    // with 0 the used area is empty.
    EXPECT_EQ(c8.GetUsedRect(), TRect(0, 0, 300, 200));
    c8.FillUniform8(0);
    EXPECT_TRUE(c8.GetUsedRect().IsEmpty());

    CImageTile1 c1;
    ASSERT_TRUE(c1.Resize(129, 129));
    // 129 = 128 + 1, so this pixel lies in a corner tile of a single pixel, and the read below
    // falls into another tile one column wide.
    c1.SetPixel(128, 128, 1);
    c1.FillUniform8(1);
    EXPECT_FALSE(c1.HasTiles());
    uint8_t b;
    c1.GetPixel(&b, 128, 0);
    EXPECT_EQ(b, 1);

    CImageTile16 c16;
    ASSERT_TRUE(c16.Resize(129, 129));
    c16.SetPixel(1, 1, 7);
    c16.FillUniform16(0xFFFF);
    EXPECT_FALSE(c16.HasTiles());
    uint16_t s;
    c16.GetPixel(&s, 128, 128);
    EXPECT_EQ(s, 0xFFFF);

    CImageTile64 c64;
    ASSERT_TRUE(c64.Resize(129, 129));
    c64.SetPixel(1, 1, 7);
    c64.FillUniform64(0xFFFF000100020003ull);
    EXPECT_FALSE(c64.HasTiles());
    uint64_t q;
    c64.GetPixel(&q, 0, 128);
    EXPECT_EQ(q, 0xFFFF000100020003ull);
}

// value must be the number that fill itself writes; it only serves to build the expected pixels.
// uniform is the background of every second tile.
template <class TTiled, class TFill>
void CheckRectFill(const char* name, typename TTiled::Value uniform, typename TTiled::Value value, TFill fill)
{
    for (const TTiledFlipRectCase& c : kTiledFlipRects) {
        TTiled img;
        ASSERT_TRUE(img.Resize(300, 200));
        // Six tiles in a 3 x 2 grid alternate between 0 and uniform like a chessboard, so a fill
        // meets backgrounds that equal its value and others that differ.
        for (int i = 0; i < img.TileCount(); ++i)
            img.SetTileValue(i % img.TilesX(), i / img.TilesX(), i % 2 ? uniform : typename TTiled::Value(0));
        auto expected = TiledFlipPixels(img);
        int x = c.x, y = c.y, w = c.w, h = c.h;
        const bool inside = Clip(300, 200, x, y, w, h);
        if (inside)
            for (int v = y; v < y + h; ++v)
                for (int u = x; u < x + w; ++u)
                    expected[size_t(v) * 300 + u] = value;
        EXPECT_EQ(fill(img, c.x, c.y, c.w, c.h), inside) << name << " " << c.x << "," << c.y;
        EXPECT_EQ(TiledFlipPixels(img), expected) << name << " " << c.x << "," << c.y;
        // A fill that misses the image must not leave tiles behind either.
        if (!inside) {
            EXPECT_FALSE(img.HasTiles()) << name;
        }
    }
}

TEST(TiledFill, RectangleFillsSetTheClippedRectangle)
{
    CheckRectFill<CImageTile1>("FillRect1", 1, 1,
                               [](CImageTile1& t, int x, int y, int w, int h) { return t.FillRect1(x, y, w, h, 1); });
    // Clearing has its own run because tiles that are 0 already need no change while those that
    // read 1 do.
    CheckRectFill<CImageTile1>("FillRect1 clear", 1, 0,
                               [](CImageTile1& t, int x, int y, int w, int h) { return t.FillRect1(x, y, w, h, 0); });
    CheckRectFill<CImageTile8>("FillRect8", 200, 77,
                               [](CImageTile8& t, int x, int y, int w, int h) { return t.FillRect8(x, y, w, h, 77); });
    CheckRectFill<CImageTile16>("FillRect16", 0x1234, 0xFFFF, [](CImageTile16& t, int x, int y, int w, int h) {
        return t.FillRect16(x, y, w, h, 0xFFFF);
    });
    CheckRectFill<CImageTile64>("FillRect64", 0x8000111122223333ull, 0xFFFF00007777FFFFull,
                                [](CImageTile64& t, int x, int y, int w, int h) {
                                    return t.FillRect64(x, y, w, h, 0xFFFF00007777FFFFull);
                                });
}

TEST(TiledFill, AlphaLockedFillsKeepEveryAlpha)
{
    CImageTile32 c32;
    BuildFixture<Flip32>(c32, 300, 200, 9);
    c32.SetTileValue(2, 1, 0);  // transparent black stays so
    const auto before32 = TiledFlipPixels(c32);
    // Clipped, this covers x 0 to 239 and y 20 to 199, which are the limits tested in the loop.
    EXPECT_TRUE(c32.FillRectAlphaLocked32(-10, 20, 250, 500, 0xFF204060u, 255));
    EXPECT_FALSE(c32.FillRectAlphaLocked32(300, 0, 5, 5, 0xFF204060u, 255));
    const auto after32 = TiledFlipPixels(c32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const uint32_t b = before32[size_t(y) * 300 + x], a = after32[size_t(y) * 300 + x];
            ASSERT_EQ(a >> 24, b >> 24) << x << "," << y;
            if (x >= 240 || y < 20) {
                ASSERT_EQ(a, b) << x << "," << y;
            } else if (b >> 24 == 255) {
                // At opacity 255 an opaque pixel takes the colour exactly. For translucent pixels
                // inside the area only the alpha is checked.
                ASSERT_EQ(a, 0xFF204060u) << x << "," << y;
            }
        }

    CImageTile64 c64;
    BuildFixture<Flip64>(c64, 129, 129, 9);
    const auto before64 = TiledFlipPixels(c64);
    EXPECT_TRUE(c64.FillRectAlphaLocked64(0, 0, 129, 129, 0xFFFF123412341234ull, 0x8000));
    EXPECT_FALSE(c64.FillRectAlphaLocked64(0, 0, 0, 0, 0xFFFF123412341234ull, 0xFFFF));
    const auto after64 = TiledFlipPixels(c64);
    for (size_t i = 0; i < after64.size(); ++i)
        ASSERT_EQ(after64[i] >> 48, before64[i] >> 48) << i;
    // Equal alphas alone would also pass if the fill did nothing, so some colour must have
    // changed.
    EXPECT_NE(after64, before64);
}

TEST(TiledFill, RowDriversRunTheSpanOverTheClippedRectangle)
{
    // 1 bit: OR of a set bit over a rectangle past the left edge.
    CImageTile1 c1;
    ASSERT_TRUE(c1.Resize(129, 129));
    TBlendContextBits b;
    b.Init(kOpOr);
    b.colour = 1;
    // Of the 10 x 10 rectangle only x 0 to 4 and y 126 to 128 lie inside the image, the 5 * 3
    // pixels counted below.
    EXPECT_TRUE(c1.ApplyRect1(&b, -5, 126, 10, 10));
    EXPECT_FALSE(c1.ApplyRect1(&b, 129, 0, 10, 10));
    int set = 0;
    for (int y = 0; y < 129; ++y)
        for (int x = 0; x < 129; ++x) {
            uint8_t v;
            c1.GetPixel(&v, x, y);
            set += v;
            if (v) {
                EXPECT_TRUE(x < 5 && y >= 126) << x << "," << y;
            }
        }
    EXPECT_EQ(set, 5 * 3);

    // 64 bits: normal at half opacity over an opaque uniform area gives one value for every pixel.
    CImageTile64 c64;
    ASSERT_TRUE(c64.Resize(300, 200));
    c64.FillUniform64(0xFFFF000000000000ull);
    TBlendContext64 n;
    n.Init(kOpNormal);
    n.colour = 0xFFFFFFFFFFFFFFFFull;
    n.opacity = 0x8000;
    // The width of 1000 is cut at column 300, so (299, 149) is the last pixel of the area and (99,
    // 50) lies just left of it.
    EXPECT_TRUE(c64.ApplyRect64(&n, 100, 50, 1000, 100));
    uint64_t inside, corner, outside;
    c64.GetPixel(&inside, 100, 50);
    c64.GetPixel(&corner, 299, 149);
    c64.GetPixel(&outside, 99, 50);
    EXPECT_EQ(inside, corner);
    EXPECT_EQ(inside >> 48, 0xFFFFu);
    // White at about half opacity over black should land near 0x8000; the wide bounds leave room
    // for the rounding of the blend.
    EXPECT_GT(inside & 0xFFFF, 0x7000u);
    EXPECT_LT(inside & 0xFFFF, 0x9000u);
    EXPECT_EQ(outside, 0xFFFF000000000000ull);
}

TEST(TiledFill, CopyFromImage32)
{
    CImage32 src(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            src.SetPixel(x, y, x < 128 ? 0u : TiledFlipHash(x, y, 1));
    CImageTile32 img;
    ASSERT_TRUE(img.Resize(200, 100));
    img.SetDefaultValue(0xFF00FF00u);  // same size: the resize only clears, to this value
    img.Clear();
    ASSERT_TRUE(img.CopyFromImage32(src));
    EXPECT_EQ(img.TilesX(), 2);
    EXPECT_EQ(img.TilesY(), 1);
    EXPECT_EQ(img.GetTile(0, 0), nullptr) << "the transparent black half creates no tile";
    EXPECT_NE(img.GetTile(1, 0), nullptr);
    // The left tile is unallocated and the default is green, so these reads also prove that the
    // copy gave the tile the value 0 instead of leaving the default visible.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            uint32_t v, s;
            img.GetPixel(&v, x, y);
            src.GetPixel(&s, x, y);
            ASSERT_EQ(v, s) << x << "," << y;
        }

    CImage32 empty(300, 300);
    empty.Fill(0);
    // A source of another size resizes the image, and an entirely empty source leaves no tile from
    // the previous copy.
    ASSERT_TRUE(img.CopyFromImage32(empty));
    EXPECT_EQ(img.Size().width, 300);
    EXPECT_FALSE(img.HasTiles());
    EXPECT_TRUE(img.GetUsedRect().IsEmpty());
}

}  // namespace
