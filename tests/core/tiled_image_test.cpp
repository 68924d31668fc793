/*
 * Checks a tiled image, a grid of 128 x 128 tiles in which each position holds either an allocated
 * tile or one uniform value that stands for the whole tile. Most tests are typed and run once for
 * each of the five pixel formats. They follow one path: Resize builds the grid, a write that
 * differs from the uniform value creates a tile, and Clear, FreeTile and Optimize turn tiles back
 * into uniform values. Row buffers, the zero tables shared by empty grids and copying between
 * images have tests of their own. The out-of-memory flag and the forced allocation failures are
 * global, so the test that uses them resets both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/memory.h"

using namespace koru;

namespace {

// True for the 1-bit format. Its pixels can only be 0 or 1, so the values and cases of the typed
// tests have to be chosen separately for it.
template <class TT>
constexpr bool kTiledImageBits = std::is_same_v<typename TT::Image, CImage1>;

// A value that reads as non-zero in every format, and a second one different from it.
template <class TT>
typename TT::Value ValueA()
{
    // The cast keeps the low bits: 0x5E, 0xBA5E and 0xF00DBA5E for 8, 16 and 32 bits. The top bits
    // of the 32-bit and 64-bit values are not 0, so Optimize treats them as visible colours and
    // keeps them as uniform values.
    return kTiledImageBits<TT> ? 1 : typename TT::Value(0x3C5A96E1F00DBA5Eull);
}
template <class TT>
typename TT::Value ValueB()
{
    // For bits the only value that differs from ValueA is 0. A test that must write something
    // other than ValueB and also other than 0 uses ValueB() ^ 1, which is 1 for bits and 6 for the
    // wider formats.
    return kTiledImageBits<TT> ? 0 : typename TT::Value(0x7);
}

template <class TT>
typename TT::Value TiledImageAt(const TT& img, int x, int y)
{
    // v has no initial value, so this helper relies on GetPixel storing a result even where the
    // position has no tile.
    typename TT::Value v;
    img.GetPixel(&v, x, y);
    return v;
}

template <class TT>
int TiledImageCountTiles(const TT& img)
{
    int n = 0;
    for (int i = 0; i < img.TileCount(); ++i)
        n += img.Tiles()[i] != nullptr;
    return n;
}

template <class TT>
class TiledImage : public testing::Test {};
using TTiledImageTiledFormats = testing::Types<CImageTile1, CImageTile8, CImageTile16, CImageTile32, CImageTile64>;
TYPED_TEST_SUITE(TiledImage, TTiledImageTiledFormats);

}  // namespace

// ---- Size and grid ----

TYPED_TEST(TiledImage, ResizeBuildsAnEmptyGridWithSixteenRowBufferSlots)
{
    TypeParam img;
    EXPECT_EQ(img.TileCount(), 0);
    EXPECT_EQ(img.RowBuffer(), nullptr);

    // Partial tiles count as whole ones: 300 / 128 rounds up to 3 columns and 130 / 128 to 2 rows.
    ASSERT_TRUE(img.Resize(300, 130));
    EXPECT_EQ(img.TilesX(), 3);
    EXPECT_EQ(img.TilesY(), 2);
    EXPECT_EQ(img.TileCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(img.Tiles()[i], nullptr);
        EXPECT_EQ(img.UniformValues()[i], 0);
    }
    EXPECT_EQ(img.RowBufferCount(), 16);
    for (int slot = 0; slot < 16; ++slot) {
        auto* buf = img.RowBuffer(slot);
        ASSERT_NE(buf, nullptr) << slot;
        // The whole width of three tiles is there (the sanitizer build checks the last element).
        buf[3 * TypeParam::kChunkElems - 1] = 0;
        EXPECT_EQ(img.RowBuffer(slot), buf) << "a slot keeps its buffer";
    }
    EXPECT_NE(img.RowBuffer(0), img.RowBuffer(1));
    // The indices just outside 0 to 15 give null and not a neighbouring slot's buffer.
    EXPECT_EQ(img.RowBuffer(-1), nullptr);
    EXPECT_EQ(img.RowBuffer(16), nullptr);
}

TYPED_TEST(TiledImage, ResizeClearsAndGivesZeroUniformValuesForANewSize)
{
    const auto def = ValueA<TypeParam>();
    TypeParam img;
    img.SetDefaultValue(def);
    ASSERT_TRUE(img.Resize(300, 200));
    // The grid starts with uniform values of 0, so the written value must not be 0, or no tile
    // would be created. Plain ValueB would fail here for bits.
    img.SetPixel(5, 5, ValueB<TypeParam>() ^ 1);
    img.SetTileValue(2, 1, ValueB<TypeParam>());
    ASSERT_TRUE(img.HasTiles());

    // Same size: cleared, every tile back to the default value.
    EXPECT_TRUE(img.Resize(300, 200));
    EXPECT_FALSE(img.HasTiles());
    for (int i = 0; i < img.TileCount(); ++i)
        EXPECT_EQ(img.UniformValues()[i], def);

    // New size: uniform values are 0, not the default value.
    ASSERT_TRUE(img.Resize(129, 129));
    EXPECT_EQ(img.TileCount(), 4);
    for (int i = 0; i < img.TileCount(); ++i)
        EXPECT_EQ(img.UniformValues()[i], 0);
    // The default value belongs to the image and not to the grid, so it outlives both kinds of
    // Resize.
    EXPECT_EQ(img.DefaultValue(), def);
}

TYPED_TEST(TiledImage, RefusedSizesKeepTheOldGridUsable)
{
    struct Case {
        int w, h;
    };
    // Zero and negative sizes come first. INT_MAX overflows when it is rounded up to whole tiles
    // in int, and INT_MAX x 200000 needs 16,777,216 x 1,563 tiles, more than an int can count.
    const Case cases[] = {{0, 5}, {5, 0}, {0, 0}, {-1, 5}, {5, -128}, {INT_MIN, INT_MIN},
                          {INT_MAX, INT_MAX}, {INT_MAX, 200000}};
    for (const Case& c : cases) {
        TypeParam img;
        ASSERT_TRUE(img.Resize(129, 129));
        // With 129 x 129 pixels, (128, 128) is the only image pixel in tile (1, 1), so this write
        // depends on the last grid position.
        img.SetPixel(128, 128, ValueA<TypeParam>());
        EXPECT_FALSE(img.Resize(c.w, c.h)) << c.w << " x " << c.h;
        EXPECT_EQ(img.Width(), 129);
        EXPECT_EQ(img.Height(), 129);
        EXPECT_EQ(img.TileCount(), 4);
        EXPECT_FALSE(img.HasTiles()) << "Resize clears first";
        img.SetPixel(128, 128, ValueA<TypeParam>());
        EXPECT_EQ(TiledImageAt(img, 128, 128), ValueA<TypeParam>());
        EXPECT_TRUE(img.Resize(10, 10));
    }
}

TYPED_TEST(TiledImage, ImageWithoutGridIsSafeToUse)
{
    TypeParam img;
    // Starting at 1 shows that GetPixel stores a 0 and does not just leave the variable alone.
    typename TypeParam::Value v = 1;
    img.GetPixel(&v, 0, 0);
    EXPECT_EQ(v, 0);
    img.SetPixel(0, 0, ValueA<TypeParam>());
    img.Clear();
    img.Optimize();
    img.AllocTilesInRect(0, 0, 100, 100);
    EXPECT_EQ(img.TileAllocChecked(0, 0), nullptr);
    EXPECT_FALSE(img.HasTiles());
    EXPECT_TRUE(img.GetUsedRect().IsEmpty());
    EXPECT_TRUE(img.GetContentRect().IsEmpty());
    // The list starts with a stale entry, which the call has to remove even though there is no
    // grid to walk.
    std::vector<TTilePos> list{{1, 1}};
    EXPECT_TRUE(img.ListContentTiles(list).empty());

    // FreeTiles leaves the same state behind, from which the image can be sized again.
    ASSERT_TRUE(img.Resize(200, 200));
    img.SetPixel(150, 150, ValueA<TypeParam>());
    img.FreeTiles();
    EXPECT_EQ(img.Width(), 0);
    EXPECT_EQ(img.TileCount(), 0);
    // This write goes to an image of size 0 and is dropped. After the next Resize the pixel reads
    // 0, so neither this write nor the one before FreeTiles has survived.
    img.SetPixel(150, 150, ValueA<TypeParam>());
    ASSERT_TRUE(img.Resize(200, 200));
    EXPECT_EQ(TiledImageAt(img, 150, 150), 0);
}

// ---- Tiles ----

TYPED_TEST(TiledImage, NewTileReadsItsUniformValueEverywhere)
{
    using V = typename TypeParam::Value;
    struct Case {
        V uniform;
        V reads;
    };
    std::vector<Case> cases = {{V(0), V(0)}, {ValueA<TypeParam>(), ValueA<TypeParam>()}};
    if constexpr (kTiledImageBits<TypeParam>) {
        // Only bit 0 of a 1-bit uniform byte counts.
        cases = {{1, 1}, {3, 1}, {2, 0}, {0xFE, 0}};
    }
    for (const Case& c : cases) {
        TypeParam img;
        // The image covers one pixel of tile (1, 1), yet the loops below check all 128 x 128,
        // since a new tile is filled past the image edge as well.
        ASSERT_TRUE(img.Resize(129, 129));
        img.SetTileValue(1, 1, c.uniform);
        EXPECT_EQ(TiledImageAt(img, 128, 128), c.reads) << "before the tile exists";
        ASSERT_NE(img.TileAllocChecked(1, 1), nullptr);
        EXPECT_EQ(img.TileAllocChecked(1, 1), img.GetTile(1, 1)) << "the same tile again";
        typename TypeParam::Image* tile = img.GetTile(1, 1);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                V v;
                tile->GetPixel(&v, x, y);
                ASSERT_EQ(v, c.reads) << x << "," << y;
            }
    }
}

TYPED_TEST(TiledImage, TilePositionsOutsideTheGridAreRefused)
{
    TypeParam img;
    ASSERT_TRUE(img.Resize(300, 200));
    // The grid is 3 x 2, so columns 0 to 2 and rows 0 to 1 are valid. The list holds the first
    // position beyond each side and the extreme ints.
    const TTilePos outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {INT_MIN, 0}, {0, INT_MAX}};
    for (const TTilePos& p : outside) {
        EXPECT_EQ(img.TileAllocChecked(p.col, p.row), nullptr);
        EXPECT_EQ(img.TileAlloc(p.col, p.row), nullptr);
        EXPECT_EQ(img.GetTile(p.col, p.row), nullptr);
        img.FreeTile(p.col, p.row);
        img.SetTileValue(p.col, p.row, ValueA<TypeParam>());
        // An outside position reads the image's default value. The SetTileValue above must not
        // have changed what is read here.
        EXPECT_EQ(img.UniformValue(p.col, p.row), img.DefaultValue());
    }
    EXPECT_FALSE(img.HasTiles());
    EXPECT_TRUE(img.GetUsedRect().IsEmpty());
}

TYPED_TEST(TiledImage, AllocTilesInRectCreatesTheTouchedTiles)
{
    struct Case {
        int x, y, w, h;
        std::vector<int> tiles;  // indices on a 3 x 2 grid
    };
    // Tile indices are column + 3 x row. The first rectangle spans x from -10 to 139 and y from
    // 120 to 129, which is columns 0 to 1 and rows 0 to 1, so tiles 0, 1, 3 and 4. x = 384 is 3 x
    // 128, the first column outside the grid. In the last case x + w does not fit in an int.
    const Case cases[] = {
        {-10, 120, 150, 10, {0, 1, 3, 4}},
        {128, 0, 1, 1, {1}},
        {127, 127, 2, 2, {0, 1, 3, 4}},
        {-1000, -1000, 5000, 5000, {0, 1, 2, 3, 4, 5}},
        {0, 0, 0, 10, {}},
        {0, 0, 10, -1, {}},
        {300, 0, 10, 10, {2}},  // past the image, inside the grid
        {384, 0, 10, 10, {}},
        {INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX, {}},
    };
    for (const Case& c : cases) {
        TypeParam img;
        ASSERT_TRUE(img.Resize(300, 200));
        const auto v = ValueA<TypeParam>();
        img.SetTileValue(0, 1, v);
        img.AllocTilesInRect(c.x, c.y, c.w, c.h);
        std::vector<int> got;
        for (int i = 0; i < img.TileCount(); ++i)
            if (img.Tiles()[i])
                got.push_back(i);
        EXPECT_EQ(got, c.tiles) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(TiledImageAt(img, 0, 128), v) << "a created tile shows its uniform value";
    }
}

TYPED_TEST(TiledImage, FreeTileAndSetTileValue)
{
    const auto a = ValueA<TypeParam>(), b = ValueB<TypeParam>();
    TypeParam img;
    img.SetDefaultValue(b);
    ASSERT_TRUE(img.Resize(300, 200));
    img.SetPixel(130, 5, a);
    ASSERT_NE(img.GetTile(1, 0), nullptr);
    // Setting a tile's value frees the tile that was there. The pixels written before are lost and
    // the whole tile reads a.
    img.SetTileValue(1, 0, a);
    EXPECT_EQ(img.GetTile(1, 0), nullptr);
    EXPECT_EQ(img.UniformValue(1, 0), a);
    img.TileAllocChecked(1, 0);
    // FreeTile gives the position the image's default value. The uniform value a that was set
    // before does not come back.
    img.FreeTile(1, 0);
    EXPECT_EQ(img.GetTile(1, 0), nullptr);
    EXPECT_EQ(img.UniformValue(1, 0), b);
    img.SetPixel(5, 130, a);
    img.Clear();
    EXPECT_FALSE(img.HasTiles());
    EXPECT_EQ(img.UniformValue(0, 1), b);
    EXPECT_EQ(img.Width(), 300);
}

TYPED_TEST(TiledImage, CopyFromCopiesTilesAndUniformValuesButNotTheDefault)
{
    const auto a = ValueA<TypeParam>(), b = ValueB<TypeParam>();
    TypeParam src;
    src.SetDefaultValue(a);
    ASSERT_TRUE(src.Resize(300, 200));
    src.SetPixel(129, 3, a);    // tile (1, 0)
    src.SetTileValue(2, 1, b);  // uniform only
    src.SetTileValue(0, 1, a);  // uniform only

    TypeParam dst;
    ASSERT_TRUE(dst.Resize(129, 129));
    dst.SetPixel(0, 0, a);
    ASSERT_TRUE(dst.CopyFrom(src));
    // The source's default value is a, while the target keeps its own, which was never set.
    EXPECT_EQ(dst.DefaultValue(), 0);
    EXPECT_EQ(dst.Width(), 300);
    EXPECT_EQ(dst.Height(), 200);
    for (int i = 0; i < src.TileCount(); ++i) {
        EXPECT_EQ(dst.Tiles()[i] != nullptr, src.Tiles()[i] != nullptr) << i;
        EXPECT_EQ(dst.UniformValues()[i], src.UniformValues()[i]) << i;
        if (src.Tiles()[i]) {
            EXPECT_NE(dst.Tiles()[i], src.Tiles()[i]) << "tiles are copies";
        }
    }
    // The steps of 7 and 3 only sample the image to keep the test short, and they miss row 3. The
    // pixel written at (129, 3) is checked after the copy onto itself.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 3)
            ASSERT_EQ(TiledImageAt(dst, x, y), TiledImageAt(src, x, y)) << x << "," << y;
    EXPECT_TRUE(dst.CopyFrom(dst));
    EXPECT_EQ(TiledImageAt(dst, 129, 3), a);

    // A position where the source has no tile frees ours and takes its uniform value.
    dst.SetPixel(260, 150, b ^ 1);
    ASSERT_NE(dst.GetTile(2, 1), nullptr);
    EXPECT_TRUE(dst.CopyTile(2, 1, src));
    EXPECT_EQ(dst.GetTile(2, 1), nullptr);
    EXPECT_EQ(dst.UniformValue(2, 1), b);
    // Outside the source's grid the source's default value is copied.
    TypeParam small;
    small.SetDefaultValue(b);
    ASSERT_TRUE(small.Resize(10, 10));
    EXPECT_TRUE(dst.CopyTile(1, 1, small));
    EXPECT_EQ(dst.UniformValue(1, 1), b);

    // An empty source is refused.
    TypeParam none;
    EXPECT_FALSE(dst.CopyFrom(none));
}

TYPED_TEST(TiledImage, FailedTileCreationRaisesTheFlagAndDropsTheWrite)
{
    const auto a = ValueA<TypeParam>();
    TypeParam img;
    ASSERT_TRUE(img.Resize(300, 200));
    // The flag is global and stays raised until it is lowered, so it is lowered before each part
    // for IsOutOfMemory to report only that part.
    SetOutOfMemory(false);
    // Makes the next tile allocation fail, and only that one, as the second write to the same
    // pixel shows.
    FailTileAllocationsForTest(1);
    img.SetPixel(10, 10, a);
    EXPECT_TRUE(IsOutOfMemory());
    EXPECT_FALSE(img.HasTiles());
    EXPECT_EQ(TiledImageAt(img, 10, 10), 0);
    img.SetPixel(10, 10, a);
    EXPECT_EQ(TiledImageAt(img, 10, 10), a) << "the next write succeeds";

    // CopyFrom reports the tile it could not copy; that tile shows the source's uniform value.
    TypeParam dst;
    SetOutOfMemory(false);
    FailTileAllocationsForTest(1);
    EXPECT_FALSE(dst.CopyFrom(img));
    EXPECT_TRUE(IsOutOfMemory());
    EXPECT_EQ(dst.GetTile(0, 0), nullptr);
    EXPECT_EQ(TiledImageAt(dst, 10, 10), 0);
    // Both settings are global. Left as they are, they could make a later test in the same process
    // fail.
    FailTileAllocationsForTest(0);
    SetOutOfMemory(false);
}

TEST(TiledImageOptimize, ColourTilesDropTransparentColour)
{
    struct Case {
        uint32_t fill;       // every pixel
        uint32_t odd;        // pixel (3, 4); = fill for a uniform tile
        bool freed;
        uint32_t uniform;    // when freed
    };
    const Case cases[] = {
        {0x00123456u, 0x00123456u, true, 0},            // one transparent colour: uniform 0
        {0x80FF0000u, 0x80FF0000u, true, 0x80FF0000u},  // one translucent colour is kept
        {0x00123456u, 0xFF00FF00u, false, 0},           // mixed: transparent pixels become 0
    };
    for (const Case& c : cases) {
        CImageTile32 img;
        ASSERT_TRUE(img.Resize(200, 200));
        // Fill on the tile itself also reaches the pixels past the 200 x 200 image, so Optimize
        // sees one colour in all 128 x 128 pixels.
        CImage32* tile = img.TileAllocChecked(1, 1);
        ASSERT_NE(tile, nullptr);
        tile->Fill(c.fill);
        tile->SetPixel(3, 4, c.odd);
        img.Optimize();
        EXPECT_EQ(img.GetTile(1, 1) == nullptr, c.freed) << std::hex << c.fill;
        if (c.freed) {
            EXPECT_EQ(img.UniformValue(1, 1), c.uniform);
        } else {
            uint32_t v;
            // Image pixel (128, 128) is pixel (0, 0) of tile (1, 1), and (131, 132) is its pixel
            // (3, 4), the odd one.
            img.GetPixel(&v, 128, 128);
            EXPECT_EQ(v, 0u);
            img.GetPixel(&v, 131, 132);
            EXPECT_EQ(v, c.odd);
        }
    }

    CImageTile64 img64;
    ASSERT_TRUE(img64.Resize(128, 128));
    // The top 16 bits, the alpha of a 64-bit colour, are 0, so this colour also becomes a uniform
    // 0.
    img64.TileAllocChecked(0, 0)->Fill(0x0000123456789ABCull);
    img64.Optimize();
    EXPECT_EQ(img64.GetTile(0, 0), nullptr);
    EXPECT_EQ(img64.UniformValue(0, 0), 0u);
}

TYPED_TEST(TiledImage, OptimizeFreesUniformTilesOnly)
{
    const auto a = ValueA<TypeParam>();
    TypeParam img;
    ASSERT_TRUE(img.Resize(300, 200));
    // The first write creates the tile and the others fill it. Optimize has to compare pixels
    // here, as nothing has told it that the tile is uniform.
    for (int y = 0; y < 128; ++y)
        for (int x = 128; x < 256; ++x)
            img.SetPixel(x, y, a);  // tile (1, 0): all a
    img.SetPixel(5, 150, a);        // tile (0, 1): one pixel
    img.Optimize();
    EXPECT_EQ(img.GetTile(1, 0), nullptr);
    EXPECT_EQ(img.UniformValue(1, 0), a);
    EXPECT_NE(img.GetTile(0, 1), nullptr);
    EXPECT_EQ(TiledImageAt(img, 200, 100), a);
    EXPECT_EQ(TiledImageAt(img, 5, 150), a);
}

TYPED_TEST(TiledImage, ListContentTilesInRowOrder)
{
    TypeParam img;
    ASSERT_TRUE(img.Resize(300, 300));
    img.SetDefaultValue(ValueA<TypeParam>());  // the default value plays no part
    img.SetPixel(290, 10, ValueA<TypeParam>());   // (2, 0)
    img.SetTileValue(1, 2, ValueA<TypeParam>());  // (1, 2) uniform only
    img.SetPixel(5, 140, ValueA<TypeParam>());    // (0, 1)
    // An allocated tile is listed even if all its pixels are 0, since listing looks at whether a
    // tile exists and not at its pixels.
    img.TileAllocChecked(0, 2);                   // allocated, zeros
    std::vector<TTilePos> list{{9, 9}};
    const std::vector<TTilePos> want{{2, 0}, {0, 1}, {0, 2}, {1, 2}};
    EXPECT_EQ(img.ListContentTiles(list), want);
    std::vector<TTilePos> other;
    // The function returns a reference to the list it was given, so the result can be used in
    // place without a copy.
    EXPECT_EQ(&img.GetUsedTiles(other), &other);
    EXPECT_EQ(other, want);
}

// ---- Row buffers ----

TYPED_TEST(TiledImage, RowBufferSlotsFollowAllocRowBuffers)
{
    TypeParam img;
    ASSERT_TRUE(img.Resize(300, 10));
    EXPECT_TRUE(img.AllocRowBuffers(4));
    EXPECT_NE(img.RowBuffer(3), nullptr);
    EXPECT_EQ(img.RowBuffer(4), nullptr);
    // A count above 16 is refused but still leaves 16 slots. A negative count is refused and
    // leaves none.
    EXPECT_FALSE(img.AllocRowBuffers(20));
    EXPECT_EQ(img.RowBufferCount(), 16);
    EXPECT_NE(img.RowBuffer(15), nullptr);
    EXPECT_EQ(img.RowBuffer(16), nullptr);
    EXPECT_FALSE(img.AllocRowBuffers(-1));
    EXPECT_EQ(img.RowBufferCount(), 0);
    EXPECT_EQ(img.RowBuffer(), nullptr);
    EXPECT_TRUE(img.AllocRowBuffers(16));
    img.FreeRowBuffers();
    EXPECT_EQ(img.RowBuffer(), nullptr);
    // A new size brings the slots back, with buffers of the new width.
    ASSERT_TRUE(img.Resize(1000, 10));
    auto* buf = img.RowBuffer(7);
    ASSERT_NE(buf, nullptr);
    // A width of 1000 needs 8 tiles, so this is the buffer's last element. A buffer kept from the
    // 300-pixel width would be too short.
    buf[8 * TypeParam::kChunkElems - 1] = 0;
}

TEST(TiledImageRowBuffers, ThreadsTakingSlotsAtOnceShareNothingButTheirSlot)
{
    for (int round = 0; round < 5; ++round) {
        CImageTile32 img;
        ASSERT_TRUE(img.Resize(1000, 10));
        uint32_t* got[32] = {};
        std::vector<std::thread> threads;
        // Two threads per slot: each pair must agree on one buffer, and slots must differ.
        for (int t = 0; t < 32; ++t)
            threads.emplace_back([&img, &got, t] { got[t] = img.RowBuffer(t % 16); });
        for (auto& th : threads)
            th.join();
        for (int t = 0; t < 16; ++t) {
            ASSERT_NE(got[t], nullptr);
            EXPECT_EQ(got[t], got[t + 16]);
            EXPECT_EQ(got[t], img.RowBuffer(t));
            for (int u = 0; u < t; ++u)
                EXPECT_NE(got[t], got[u]);
        }
    }
}

// Empty grids read their tables from one shared block of zeros; the first change gives an image its own,
// clearing to 0 gives them back, and grids too large for the shared block still work.
TEST(TiledTables, EmptyGridsShareTablesUntilWritten)
{
    koru::CImageTile32 a, b;
    ASSERT_TRUE(a.Resize(1000, 700));
    ASSERT_TRUE(b.Resize(1000, 700));
    EXPECT_EQ(a.Tiles(), b.Tiles());
    a.SetPixel(5, 5, 0xFF112233);
    EXPECT_NE(a.Tiles(), b.Tiles());
    uint32_t v = 0;
    a.GetPixel(&v, 5, 5);
    EXPECT_EQ(v, 0xFF112233u);
    b.GetPixel(&v, 5, 5);
    EXPECT_EQ(v, 0u);
    // A uniform value of its own also needs own tables; a value of 0 does not.
    b.SetTileValue(2, 1, 0);
    // The argument is the number of entries needed. The result is the same block whatever the
    // count, so 8 serves for a grid of 8 x 6 tiles too.
    EXPECT_EQ(b.Tiles(), koru::SharedZeroTable(8));
    b.SetTileValue(2, 1, 0x80FFFFFF);
    EXPECT_NE(b.Tiles(), koru::SharedZeroTable(8));
    // Pixel (300, 200) lies in tile (2, 1), the one that was just given a value.
    b.GetPixel(&v, 300, 200);
    EXPECT_EQ(v, 0x80FFFFFFu);
    a.Clear();
    EXPECT_EQ(a.Tiles(), koru::SharedZeroTable(8));
    a.GetPixel(&v, 5, 5);
    EXPECT_EQ(v, 0u);
    // A non-zero default value is written into own tables by Clear.
    a.SetDefaultValue(0xFF000000);
    a.Clear();
    a.GetPixel(&v, 999, 699);
    EXPECT_EQ(v, 0xFF000000u);

    koru::CImageTile8 big;
    ASSERT_TRUE(big.Resize(40000, 300));  // 313 x 3 tiles fit the shared block
    EXPECT_EQ(big.Tiles(), koru::SharedZeroTable(8));
    // A request larger than the shared block gives null, which is how a large grid learns that it
    // needs tables of its own.
    EXPECT_EQ(koru::SharedZeroTable(size_t(1) << 30), nullptr);
    koru::CImageTile64 huge;
    ASSERT_TRUE(huge.Resize(128 * 300, 128 * 300));  // 90,000 tiles: tables of its own
    EXPECT_NE(huge.Tiles(), koru::SharedZeroTable(8));
    huge.SetPixel(128 * 300 - 1, 128 * 300 - 1, 0xFFFF000000000001ull);
    uint64_t w = 0;
    huge.GetPixel(&w, 128 * 300 - 1, 128 * 300 - 1);
    EXPECT_EQ(w, 0xFFFF000000000001ull);
}

TEST(TiledImage, CountUsedTilesAround)
{
    koru::CImageTile8 img;
    ASSERT_TRUE(img.Resize(5 * 128, 4 * 128));
    img.SetPixel(0, 0, 9);               // tile (0, 0) allocated
    img.SetTileValue(2, 1, 255);         // a uniform value other than the default
    img.SetTileValue(4, 3, 0);           // the default value: not used
    img.SetPixel(4 * 128, 3 * 128, 0);   // a write of the tile's value allocates nothing
    struct Case {
        int col, row, r, want;
    };
    // Only (0, 0) and (2, 1) are used. {1, 1, 1} covers columns and rows 0 to 2 and finds both,
    // while {3, 2, 1} covers columns 2 to 4 and rows 1 to 3 and finds one. A negative radius finds
    // none, and with INT32_MAX the sum 2 + r does not fit in an int.
    const Case cases[] = {
        {0, 0, 0, 1}, {1, 1, 1, 2}, {2, 1, 0, 1}, {3, 2, 1, 1}, {4, 3, 5, 2}, {-3, -3, 2, 0}, {0, 0, -1, 0},
        {2, 2, INT32_MAX, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(img.CountUsedTilesAround(c.col, c.row, c.r), c.want) << c.col << "," << c.row << " r " << c.r;
}
