/*
 * Checks images stored as 128 x 128 tiles, where a tile is either allocated or empty with one
 * uniform value. The tests look at the pixels read back and also at which tiles exist, since
 * writes that change nothing should not allocate. Typed tests run one body over the five pixel
 * formats, with small helpers hiding the packed layout of 1-bit rows. Row transfers come first,
 * then used and content rectangles, single pixels, horizontal runs and parallel writes; expected
 * results come from fixed patterns, full scans, plain images or plain spans.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/span/fill_span.h"
#include "core/span/fill_span32.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

template <class TT>
using TiledAccessV = typename TT::Value;

// True for the 1-bit format, whose row buffers pack eight pixels into an element with the lowest
// bit first; pixel 10 is bit 2 of element 1.
template <class TT>
constexpr bool kTiledAccessBits = std::is_same_v<typename TT::Image, CImage1>;

template <class TT>
TiledAccessV<TT> TiledAccessAt(const TT& img, int x, int y)
{
    TiledAccessV<TT> v;
    img.GetPixel(&v, x, y);
    return v;
}

// Pixel x of a row buffer.
template <class TT>
TiledAccessV<TT> BufGet(const TiledAccessV<TT>* buf, int x)
{
    if constexpr (kTiledAccessBits<TT>)
        return TiledAccessV<TT>((buf[x >> 3] >> (x & 7)) & 1);
    else
        return buf[x];
}

// For packed bits only the one bit is changed and its seven neighbours are kept: pixel 10 has mask
// 4 in element 1.
template <class TT>
void BufSet(TiledAccessV<TT>* buf, int x, TiledAccessV<TT> v)
{
    if constexpr (kTiledAccessBits<TT>) {
        const uint8_t m = uint8_t(1u << (x & 7));
        buf[x >> 3] = (v & 1) ? uint8_t(buf[x >> 3] | m) : uint8_t(buf[x >> 3] & ~m);
    } else {
        buf[x] = v;
    }
}

// Chunk i of a row buffer, every element set to v (for 1 bit: every bit to bit 0 of v).
template <class TT>
void FillBufChunk(TiledAccessV<TT>* buf, int i, TiledAccessV<TT> v)
{
    for (int k = 0; k < TT::kChunkElems; ++k)
        buf[i * TT::kChunkElems + k] = kTiledAccessBits<TT> ? TiledAccessV<TT>((v & 1) ? 0xFF : 0) : v;
}

// The constant is cut to the width of the format and stays non-zero in all of them, for example
// 0x61 in 8 bits and 0x2D61 in 16. Its low bit is set, so flipping that bit gives a different
// value too.
template <class TT>
TiledAccessV<TT> NonZero()
{
    return kTiledAccessBits<TT> ? 1 : TiledAccessV<TT>(0x5A17C3E9B40F2D61ull);
}

// Mixed content with whole zero stretches, so that some chunks of some rows are all zero.
template <class TT>
TiledAccessV<TT> TiledAccessPattern(int x, int y)
{
    // Blocks of 100 x 50 pixels are zero where the sum divides by 3. In a 300-wide image, columns
    // 256 to 299 on rows 50 to 99 give 2 + 1 = 3, so the third chunk of those rows is all zero.
    if ((x / 100 + y / 50) % 3 == 0)
        return 0;
    const uint64_t h = (uint64_t(x) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(y + 1) * 0xC2B2AE3D27D4EB4Full);
    if constexpr (kTiledAccessBits<TT>)
        return TiledAccessV<TT>((h >> 29) & 1);
    else
        return TiledAccessV<TT>(h >> 7 | 1);
}

template <class TT>
bool HasTileAt(const TT& img, int x, int y)
{
    return img.GetTile(x / 128, y / 128) != nullptr;
}

template <class TT>
class TiledAccess : public testing::Test {};
using TTiledFormats = testing::Types<CImageTile1, CImageTile8, CImageTile16, CImageTile32, CImageTile64>;
TYPED_TEST_SUITE(TiledAccess, TTiledFormats);

}  // namespace

// ---- Rows ----

// Which chunks GetRow fills and SetRow writes, on a 300 x 200 image (chunks 0, 1, 2).
TEST(TiledRows, GetRowAndSetRowMoveTheSameChunks)
{
    struct Case {
        int x, w, y;
        std::vector<int> chunks;  // empty: GetRow null and SetRow false
    };
    // Transfers move whole 128-pixel chunks, and the end x + w counts as touched, so 0 + 128 also
    // brings in chunk 1. A run that ends at or left of column 0 moves nothing, while a start past
    // the width is pulled back to the last chunk. Row -127 matters because integer division by 128
    // would turn it into tile row 0. The INT_MAX case would overflow a plain 32-bit sum.
    const Case cases[] = {
        {-10, 20, 0, {0}},         // cut to [0, 10)
        {0, 128, 0, {0, 1}},       // the chunk starting at x + w is included
        {250, 100, 5, {1, 2}},     // cut at the width
        {0, 300, 130, {0, 1, 2}},
        {-1000, 5000, 199, {0, 1, 2}},
        {299, 1, 199, {2}},
        {INT_MAX, 10, 0, {2}},
        {0, 10, 200, {}},
        {0, 10, -1, {}},
        {0, 10, -127, {}},
        {0, 10, INT_MIN, {}},
        {-300, 100, 0, {}},        // ends left of 0
        {-10, 10, 0, {}},
        {INT_MIN, INT_MAX, 0, {}},
    };
    constexpr uint32_t kSentinel = 0xDEADBEEFu;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " w " << c.w << " y " << c.y);
        CImageTile32 img;
        ASSERT_TRUE(img.Resize(300, 200));
        // Two empty tiles with different uniform values and one allocated tile make a row read go
        // through both kinds.
        img.SetTileValue(0, 0, 0x10u);
        img.SetTileValue(2, 1, 0x12u);
        img.SetPixel(200, c.y < 0 || c.y >= 200 ? 0 : c.y, 0x77u);  // tile (1, y / 128) allocated
        uint32_t* buf = img.RowBuffer();
        // The buffer spans three full chunks, 3 x 128 = 384 elements, although the image is 300
        // wide. The sentinel then reveals a chunk that was filled without being asked for.
        std::fill_n(buf, 384, kSentinel);
        uint32_t* got = img.GetRow(buf, c.x, c.y, c.w);
        EXPECT_EQ(got == nullptr, c.chunks.empty());
        for (int i = 0; i < 3; ++i) {
            const bool want = std::find(c.chunks.begin(), c.chunks.end(), i) != c.chunks.end();
            for (int k = 0; k < 128; ++k) {
                const int x = i * 128 + k;
                if (!want) {
                    ASSERT_EQ(buf[x], kSentinel) << "chunk " << i << " touched";
                } else if (x < 300) {
                    // Columns 300 to 383 belong to the last chunk but lie outside the image, so
                    // their content is not compared.
                    ASSERT_EQ(buf[x], TiledAccessAt(img, x, c.y)) << x;
                }
            }
        }

        CImageTile32 dst;
        ASSERT_TRUE(dst.Resize(300, 200));
        uint32_t* row = dst.RowBuffer();
        // The value is not zero, so a chunk that is written has to create its tile; the set of
        // allocated tiles then tells which chunks SetRow moved.
        std::fill_n(row, 384, 0xFF123456u);
        EXPECT_EQ(dst.SetRow(row, c.x, c.y, c.w), !c.chunks.empty());
        std::vector<int> written;
        for (int i = 0; i < dst.TileCount(); ++i)
            if (dst.Tiles()[i])
                written.push_back(i % 3);
        // The image has three tile columns, so the index modulo 3 is the chunk. One row touches
        // one tile row, hence the chunks come out in ascending order.
        EXPECT_EQ(written, c.chunks);
    }
    CImageTile32 img;
    ASSERT_TRUE(img.Resize(300, 200));
    EXPECT_EQ(img.GetRow(nullptr, 0, 0, 300), nullptr);
    EXPECT_FALSE(img.SetRow(nullptr, 0, 0, 300));
}

TYPED_TEST(TiledAccess, RowsAndPixelsAgreeAcrossTileEdges)
{
    // With 129 pixels a side, the last tile column and row hold a single pixel line, the narrowest
    // edge tile possible.
    const TSize sizes[] = {{129, 129}, {300, 200}};
    for (const TSize& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        const int W = s.width, H = s.height;
        TypeParam img;
        ASSERT_TRUE(img.Resize(W, H));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                img.SetPixel(x, y, TiledAccessPattern<TypeParam>(x, y));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(TiledAccessAt(img, x, y), TiledAccessPattern<TypeParam>(x, y)) << x << "," << y;

        // Reads of runs that start left of the image, cross tile edges and end past it.
        struct Run {
            int x, w;
        };
        const Run runs[] = {{-5, 40}, {120, 20}, {0, W}, {W - 3, 50}, {-1000, 2000}, {127, 2}};
        const int rows[] = {0, 127, 128, H - 1};
        for (const Run& r : runs)
            for (int y : rows) {
                TiledAccessV<TypeParam>* buf = img.GetRow(img.RowBuffer(3), r.x, y, r.w);
                ASSERT_NE(buf, nullptr);
                // The returned buffer is indexed by image column, not by offset in the run: the
                // run -5 with width 40 is checked at columns 0 to 34.
                for (int x = std::max(0, r.x); x < std::min(W, r.x + r.w); ++x)
                    ASSERT_EQ(BufGet<TypeParam>(buf, x), TiledAccessPattern<TypeParam>(x, y)) << x << "," << y;
            }

        // Row writes build the same image; all-zero chunks over empty tiles create nothing.
        TypeParam copy;
        ASSERT_TRUE(copy.Resize(W, H));
        for (int y = 0; y < H; ++y) {
            // The row is read before it is overwritten because SetRow moves whole chunks. The
            // elements past W, which the loop does not set, then come from the image and not from
            // an earlier use of the buffer.
            TiledAccessV<TypeParam>* buf = copy.GetRow(copy.RowBuffer(1), -7, y, W + 20);
            ASSERT_NE(buf, nullptr);
            for (int x = 0; x < W; ++x)
                BufSet<TypeParam>(buf, x, TiledAccessPattern<TypeParam>(x, y));
            copy.SetRow(buf, -7, y, W + 20);
        }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(TiledAccessAt(copy, x, y), TiledAccessPattern<TypeParam>(x, y)) << x << "," << y;
        for (int row = 0; row < copy.TilesY(); ++row)
            for (int col = 0; col < copy.TilesX(); ++col) {
                bool any = false;
                for (int y = row * 128; y < std::min(H, row * 128 + 128); ++y)
                    for (int x = col * 128; x < std::min(W, col * 128 + 128); ++x)
                        any |= TiledAccessPattern<TypeParam>(x, y) != 0;
                // A tile must exist exactly when some pixel of it inside the image is non-zero. In
                // the 129 x 129 image, tile (1, 1) covers just pixel (128, 128), where 1 + 2 = 3
                // makes the pattern 0, so that tile must stay empty.
                EXPECT_EQ(copy.GetTile(col, row) != nullptr, any) << col << "," << row;
            }
    }
}

TYPED_TEST(TiledAccess, AllZeroChunksAreDroppedOnlyWhereTheyChangeNothing)
{
    using Val = TiledAccessV<TypeParam>;
    const Val a = NonZero<TypeParam>();
    // The default is set on the image, uniform on tile (1, 0), and chunk is written across one row
    // of that tile. The field tile is both the expected result of SetRow and whether the tile is
    // allocated afterwards; reads is the pixel value then seen in the written row.
    struct Case {
        Val def, uniform, chunk;
        bool tile;
        Val reads;
    };
    std::vector<Case> cases = {
        {0, 0, 0, false, 0},  // empty tile, zeros: dropped
        {0, a, 0, true, 0},   // the zeros reach the tile
        {0, a, a, true, a},   // a chunk that is not zero always reaches its tile
        {a, a, 0, true, 0},   // empty tile of a non-zero default: the zeros are kept
        {a, 0, 0, false, 0},  // zeros over a tile that reads 0: nothing changes
    };
    if constexpr (kTiledAccessBits<TypeParam>)
        cases.push_back({2, 2, 0, false, 0});  // uniform byte 2 reads 0
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "default " << uint64_t(c.def) << " uniform " << uint64_t(c.uniform)
                                        << " chunk " << uint64_t(c.chunk));
        TypeParam img;
        // The default goes in before Resize and the tile's own uniform value after it, so the two
        // can differ and the cases show which one decides.
        img.SetDefaultValue(c.def);
        ASSERT_TRUE(img.Resize(300, 200));
        img.SetTileValue(1, 0, c.uniform);
        Val* buf = img.RowBuffer();
        FillBufChunk<TypeParam>(buf, 1, c.chunk);
        // Starting at 128 with width 1 ends at 129, so chunk 1 alone is moved and the unset chunks
        // of the buffer play no part.
        EXPECT_EQ(img.SetRow(buf, 128, 5, 1), c.tile);
        EXPECT_EQ(img.GetTile(1, 0) != nullptr, c.tile);
        EXPECT_EQ(TiledAccessAt(img, 130, 5), c.reads);
        // Allocating the tile for one row must fill the others with what the uniform value reads
        // as; for bits the stored byte 2 reads 0, because bit 0 counts.
        EXPECT_EQ(TiledAccessAt(img, 130, 6), TypeParam::Format::Reads(c.uniform)) << "other rows keep the uniform value";
    }
}

// Row content is measured against the default value, whereas the used rectangle counts uniform
// values that are not zero. After Clear the tiles hold the default, so no row has content although
// the whole image counts as used.
TYPED_TEST(TiledAccess, RowContentFollowsEmptyTiles)
{
    using Val = TiledAccessV<TypeParam>;
    const Val a = NonZero<TypeParam>();
    TypeParam img;
    img.SetDefaultValue(a);
    ASSERT_TRUE(img.Resize(300, 200));
    img.Clear();  // every tile empty, with a non-zero uniform value
    for (int y : {0, 150, 199})
        EXPECT_FALSE(img.RowHasContentFull(y));
    EXPECT_EQ(img.GetUsedRect(), TRect(0, 0, 300, 200)) << "used counts non-zero uniform values";

    img.SetPixel(260, 150, Val(a ^ 1));  // tile (2, 1) allocated
    struct Case {
        int x, y, w;
        bool content;
    };
    // The end x + w is included: from 0 with width 256 the run touches tile column 2, with 255 it
    // stops in column 1. Row 100 lies in tile row 0, where nothing was allocated.
    const Case cases[] = {
        {0, 150, 300, true},   {0, 150, 256, true},  {0, 150, 255, false}, {-50, 150, 100, false},
        {256, 150, 10, true},  {290, 150, 500, true}, {0, 100, 300, false}, {0, -1, 300, false},
        {0, 200, 300, false},  {INT_MIN, 150, 10, false}, {200, 150, -500, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(img.RowHasContent(c.x, c.y, c.w), c.content) << c.x << "," << c.y << " w " << c.w;
        EXPECT_EQ(img.HasDataInRow(c.x, c.y, c.w), c.content) << c.x << "," << c.y << " w " << c.w;
    }
    // The tile stays empty, but its uniform value now differs from the default, which is enough to
    // count as content.
    img.SetTileValue(0, 0, Val(a ^ 1));
    EXPECT_TRUE(img.RowHasContent(10, 5, 1));
}

TEST(TiledExtent, UsedRectIsTheUnionOfUsedTilesCutToTheImage)
{
    CImageTile16 img;
    ASSERT_TRUE(img.Resize(300, 200));
    EXPECT_TRUE(img.GetUsedRect().IsEmpty());
    img.SetTileValue(2, 1, 9);
    // Tile (2, 1) starts at (256, 128) and is cut to the image: 300 - 256 = 44 wide and 200 - 128
    // = 72 high.
    EXPECT_EQ(img.GetUsedRect(), TRect(256, 128, 44, 72));
    img.TileAllocChecked(1, 0);  // allocated, zeros
    EXPECT_EQ(img.GetUsedRect(), TRect(128, 0, 172, 200));
    img.SetDefaultValue(5);  // the default value plays no part
    // The lower rows stay in the rectangle after this call because tile (2, 1) still has a uniform
    // value that is not zero.
    img.FreeTile(2, 1);
    EXPECT_EQ(img.GetUsedRect(), TRect(128, 0, 172, 200));
}

TYPED_TEST(TiledAccess, ContentRectIsTightAndEmptyWithoutContent)
{
    using Val = TiledAccessV<TypeParam>;
    const Val a = NonZero<TypeParam>();
    struct P {
        int x, y;
    };
    struct Case {
        std::vector<P> pixels;
        TRect want;
    };
    // The image is 129 x 129, so column and row 128 fall in one-pixel edge tiles. Pixels (0, 5)
    // and (128, 0) give columns 0 to 128 and rows 0 to 5, hence 129 x 6. In the last case the
    // extreme sides come from different pixels of one tile: 3 to 100 is 98 in both directions.
    const Case cases[] = {
        {{{128, 128}}, TRect(128, 128, 1, 1)},
        {{{0, 5}, {128, 0}}, TRect(0, 0, 129, 6)},
        {{{127, 127}, {128, 128}}, TRect(127, 127, 2, 2)},
        {{{64, 3}, {3, 64}, {100, 100}}, TRect(3, 3, 98, 98)},
    };
    for (const Case& c : cases) {
        TypeParam img;
        ASSERT_TRUE(img.Resize(129, 129));
        for (const P& p : c.pixels)
            img.SetPixel(p.x, p.y, a);
        EXPECT_EQ(img.GetContentRect(), c.want);
    }

    // Random scatters against a scan of every pixel: tiles whose extreme pixels lie on inner rows, tiles
    // inside what earlier tiles found, edge tiles; every fifth image large enough for the edge tiles and then
    // the inner tile rows to be scanned in parallel, every tenth with content on all four sides.
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        const bool large = round % 5 == 4;
        const int W = large ? 1100 : 300, H = large ? 1000 : 200;
        TypeParam img;
        ASSERT_TRUE(img.Resize(W, H));
        const int n = 1 + int(rng() % 12);
        for (int k = 0; k < n; ++k)
            img.SetPixel(int(rng() % unsigned(W)), int(rng() % unsigned(H)), a);
        if (round % 10 == 9) {
            // Content on all four sides: the edge tiles' box holds everything.
            img.SetPixel(0, int(rng() % unsigned(H)), a);
            img.SetPixel(W - 1, int(rng() % unsigned(H)), a);
            img.SetPixel(int(rng() % unsigned(W)), 0, a);
            img.SetPixel(int(rng() % unsigned(W)), H - 1, a);
        }
        // The bounds start inverted so that the first pixel found sets all four. At least one
        // pixel is set in each round, so the inverted start does not reach the comparison.
        int x0 = W, y0 = H, x1 = -1, y1 = -1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                Val v = 0;
                img.GetPixel(&v, x, y);
                if (v != 0) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
            }
        EXPECT_EQ(img.GetContentRect(), TRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1)) << "round " << round;
    }

    TypeParam img;
    ASSERT_TRUE(img.Resize(129, 129));
    EXPECT_TRUE(img.GetContentRect().IsEmpty());
    img.TileAllocChecked(0, 0);
    EXPECT_TRUE(img.GetContentRect().IsEmpty()) << "an allocated tile of zeros has no content";
    // Pixels of an edge tile past the image do not count.
    typename TypeParam::Image* tile = img.TileAllocChecked(1, 1);
    ASSERT_NE(tile, nullptr);
    // Coordinates are local to tile (1, 1), which begins at (128, 128). Its pixel (5, 0) would be
    // column 133 and (0, 9) row 137, both past the 129 x 129 image, while (0, 0) is the one pixel
    // inside.
    tile->SetPixel(5, 0, a);
    tile->SetPixel(0, 9, a);
    EXPECT_TRUE(img.GetContentRect().IsEmpty());
    tile->SetPixel(0, 0, a);
    EXPECT_EQ(img.GetContentRect(), TRect(128, 128, 1, 1));
    // A uniform tile counts as far as it lies in the image.
    img.Clear();
    img.SetTileValue(1, 0, a);
    EXPECT_EQ(img.GetContentRect(), TRect(128, 0, 1, 128));
}

// Content is judged on the full 32-bit value, so a pixel with alpha 0 but a non-zero colour byte
// counts. Columns 10 to 290 and rows 20 to 190 give 281 x 171.
TEST(TiledExtent, ContentOfColourImagesIsTheWholePixelValue)
{
    CImageTile32 img;
    ASSERT_TRUE(img.Resize(300, 200));
    img.SetPixel(290, 190, 0x00000001u);  // transparent, but not zero
    img.SetPixel(10, 20, 0xFF000000u);
    EXPECT_EQ(img.GetContentRect(), TRect(10, 20, 281, 171));
}

// ---- Pixels ----

TYPED_TEST(TiledAccess, PixelsOutsideTheImageAreIgnored)
{
    TypeParam img;
    ASSERT_TRUE(img.Resize(300, 200));
    struct P {
        int x, y;
    };
    const P outside[] = {{-1, 0}, {300, 0}, {0, 200}, {0, -1}, {INT_MIN, 5}, {5, INT_MAX}, {-1, -1}};
    for (const P& p : outside) {
        img.SetPixel(p.x, p.y, NonZero<TypeParam>());
        // Starting at 1 proves that reading outside the image writes 0 and does not merely leave
        // the variable alone.
        TiledAccessV<TypeParam> v = 1;
        img.GetPixel(&v, p.x, p.y);
        EXPECT_EQ(v, 0);
    }
    EXPECT_FALSE(img.HasTiles());
    // A write of the uniform value creates nothing.
    img.SetTileValue(2, 1, NonZero<TypeParam>());
    img.SetPixel(299, 199, NonZero<TypeParam>());
    img.SetPixel(0, 0, 0);
    EXPECT_FALSE(img.HasTiles());
}

namespace {

// Applies one single-pixel operation to an unallocated tile of uniform value u and to a plain 1 x 1 image
// holding u; the tiled pixel must equal the plain one, and the tile must exist exactly when the value
// changed (lerps toward u itself keep u and create nothing).
template <class TT, class TPlain, class TTiledOp, class TPlainOp>
void CheckAgainstPlain(TiledAccessV<TT> u, bool sameValueSkips, TiledAccessV<TT> v, TTiledOp tiledOp, TPlainOp plainOp)
{
    // Pixel (130, 140) is in tile (1, 1), so the operation meets the uniform value set there, and
    // tile (0, 0) can serve as the untouched neighbour.
    TT img;
    ASSERT_TRUE(img.Resize(200, 200));
    img.SetTileValue(1, 1, u);
    tiledOp(img, 130, 140);
    TPlain plain(1, 1);
    plain.SetPixel(0, 0, u);
    plainOp(plain);
    TiledAccessV<TT> want;
    plain.GetPixel(&want, 0, 0);
    // For lerps, a value equal to u has to leave u in place whatever the plain image computes.
    if (sameValueSkips && v == u)
        want = u;
    EXPECT_EQ(TiledAccessAt(img, 130, 140), want) << std::hex << "uniform " << uint64_t(u) << " value " << uint64_t(v);
    EXPECT_EQ(img.GetTile(1, 1) != nullptr, want != u)
        << std::hex << "uniform " << uint64_t(u) << " value " << uint64_t(v);
    EXPECT_EQ(img.GetTile(0, 0), nullptr);
}

template <class T>
T RandomNear(std::mt19937_64& rng, T u)
{
    // A third of the values equal u, some differ only slightly.
    switch (rng() % 3) {
    case 0: return u;
    // Flipping a single random bit gives a value that is certain to differ from u, sometimes by as
    // little as 1.
    case 1: return T(u ^ (T(1) << (rng() % (sizeof(T) * 8))));
    default: return T(rng());
    }
}

template <class T>
T RandomColour(std::mt19937_64& rng)
{
    // The position of the alpha channel at the top of the pixel: 32 - 8 = 24 for 32-bit pixels and
    // 64 - 16 = 48 for 64-bit ones.
    constexpr int kShift = sizeof(T) * 8 - sizeof(T) * 2;
    constexpr T kMaxAlpha = T(sizeof(T) == 4 ? 0xFF : 0xFFFF);
    T c = T(rng());
    switch (rng() % 4) {
    case 0: c = T(c & ~(kMaxAlpha << kShift)); break;     // transparent
    case 1: c = T(c | (kMaxAlpha << kShift)); break;      // opaque
    default: break;
    }
    return c;
}

// A quarter of the draws are 0 and a quarter full opacity, since these ends would be rare in a
// uniform draw; the rest cover the whole range, ends included.
template <class TOpacity>
int RandomOpacity(std::mt19937_64& rng)
{
    constexpr int kFull = sizeof(TOpacity) == 1 ? 255 : 65535;
    switch (rng() % 4) {
    case 0: return 0;
    case 1: return kFull;
    default: return int(rng() % (kFull + 1));
    }
}

}  // namespace

TEST(TiledPixels, WritesMatchThePlainImageAndCreateTilesOnlyForChanges)
{
    std::mt19937_64 rng(42);
    for (int i = 0; i < 3000; ++i) {
        const uint32_t u32 = RandomColour<uint32_t>(rng);
        // Half of the sources equal the uniform colour, because a blend of a colour over itself
        // may or may not change it and so decides whether a tile is needed.
        const uint32_t v32 = rng() % 2 ? u32 : RandomColour<uint32_t>(rng);
        const int o8 = RandomOpacity<uint8_t>(rng);
        CheckAgainstPlain<CImageTile32, CImage32>(
            u32, false, v32, [&](CImageTile32& t, int x, int y) { t.BlendPixel(x, y, v32, o8); },
            [&](CImage32& p) { p.BlendPixel(0, 0, v32, uint8_t(o8)); });

        const uint64_t u64 = RandomColour<uint64_t>(rng);
        const uint64_t v64 = rng() % 2 ? u64 : RandomColour<uint64_t>(rng);
        const int o16 = RandomOpacity<uint16_t>(rng);
        CheckAgainstPlain<CImageTile64, CImage64>(
            u64, false, v64, [&](CImageTile64& t, int x, int y) { t.BlendPixel(x, y, v64, o16); },
            [&](CImage64& p) { p.BlendPixel(0, 0, v64, uint16_t(o16)); });

        const uint8_t u8 = uint8_t(rng()), v8 = RandomNear(rng, u8);
        CheckAgainstPlain<CImageTile8, CImage8>(
            u8, false, v8, [&](CImageTile8& t, int x, int y) { t.BlendPixel(x, y, v8, o8); },
            [&](CImage8& p) { p.BlendPixel(0, 0, v8, uint8_t(o8)); });
        // The flag is true for the lerps alone; blends, maxima and plain writes follow the plain
        // image even when both values are equal.
        CheckAgainstPlain<CImageTile8, CImage8>(
            u8, true, v8, [&](CImageTile8& t, int x, int y) { t.LerpPixel(x, y, v8, o8); },
            [&](CImage8& p) { p.LerpPixel(0, 0, v8, uint8_t(o8)); });

        const uint16_t u16 = uint16_t(rng()), v16 = RandomNear(rng, u16);
        CheckAgainstPlain<CImageTile16, CImage16>(
            u16, true, v16, [&](CImageTile16& t, int x, int y) { t.LerpPixel(x, y, v16, o16); },
            [&](CImage16& p) { p.LerpPixel(0, 0, v16, uint16_t(o16)); });
        CheckAgainstPlain<CImageTile16, CImage16>(
            u16, false, v16, [&](CImageTile16& t, int x, int y) { t.MaxPixel(x, y, v16); },
            [&](CImage16& p) { p.MaxPixel(0, 0, v16); });
        CheckAgainstPlain<CImageTile16, CImage16>(
            u16, false, v16, [&](CImageTile16& t, int x, int y) { t.SetPixel(x, y, v16); },
            [&](CImage16& p) { p.SetPixel(0, 0, v16); });

        const uint8_t bit = uint8_t(rng() & 1), vbit = uint8_t(rng() & 1);
        // A bit cannot be mixed, so the tiled blend is held against the plain image's write that
        // depends on coverage.
        CheckAgainstPlain<CImageTile1, CImage1>(
            bit, false, vbit, [&](CImageTile1& t, int x, int y) { t.BlendPixel(x, y, vbit, o8); },
            [&](CImage1& p) { p.SetPixelIfCovered(0, 0, vbit, uint8_t(o8)); });
        CheckAgainstPlain<CImageTile1, CImage1>(
            bit, false, vbit, [&](CImageTile1& t, int x, int y) { t.SetPixel(x, y, vbit); },
            [&](CImage1& p) { p.SetPixel(0, 0, vbit); });
    }
}

TEST(TiledPixels, SameColourBlendsCreateATileOnlyWhenTheyChangeIt)
{
    struct Case {
        uint32_t colour;  // also the uniform value
        int opacity;
        bool tile;
    };
    const Case cases[] = {
        {0x80FF0000u, 255, true},   // translucent over itself: alpha rises
        {0x80FF0000u, 128, true},
        {0x80FF0000u, 0, false},
        {0xFF00FF00u, 255, false},  // opaque
        {0xFF00FF00u, 77, false},
        {0x00123456u, 255, false},  // transparent
    };
    for (const Case& c : cases) {
        CImageTile32 img;
        ASSERT_TRUE(img.Resize(129, 129));
        img.SetTileValue(1, 1, c.colour);
        img.BlendPixel(128, 128, c.colour, c.opacity);
        EXPECT_EQ(img.GetTile(1, 1) != nullptr, c.tile) << std::hex << c.colour << " at " << std::dec << c.opacity;
        if (c.tile) {
            // Asking for a higher alpha is enough here, as the exact blend result is compared with
            // the plain image in the test above.
            EXPECT_GT(TiledAccessAt(img, 128, 128) >> 24, c.colour >> 24);
        }
    }

    // A value below the uniform value leaves a 16-bit maximum unchanged, and so does the same value.
    CImageTile16 masks;
    ASSERT_TRUE(masks.Resize(129, 129));
    masks.SetTileValue(0, 0, 200);
    masks.MaxPixel(5, 5, 100);
    masks.MaxPixel(5, 5, 200);
    EXPECT_FALSE(masks.HasTiles());
    // The first value above 200 has to allocate the tile, and the neighbouring pixel shows that
    // the new tile was filled with the uniform value.
    masks.MaxPixel(5, 5, 201);
    EXPECT_EQ(TiledAccessAt(masks, 5, 5), 201);
    EXPECT_EQ(TiledAccessAt(masks, 6, 5), 200);
}

// ---- Runs ----

namespace {

// Colours carry full alpha, so drawing them at full opacity must give exactly this value. The
// 64-bit colour repeats each byte of the 32-bit one, as 0x33 becomes 0x3333.
template <class TT>
TiledAccessV<TT> Opaque()
{
    if constexpr (std::is_same_v<typename TT::Image, CImage32>)
        return 0xFF336699u;
    else if constexpr (std::is_same_v<typename TT::Image, CImage64>)
        return 0xFFFF333366669999ull;
    else if constexpr (kTiledAccessBits<TT>)
        return 1;
    else
        return TiledAccessV<TT>(0xA5A5);
}

// Opacity runs to 65535 for the 16-bit and 64-bit formats and to 255 for the 1-bit, 8-bit and
// 32-bit ones; value size alone does not decide it, since 32-bit pixels have 8-bit channels.
template <class TT>
int FullOpacity()
{
    return sizeof(TiledAccessV<TT>) >= 2 && !std::is_same_v<typename TT::Image, CImage32> ? 65535 : 255;
}

// Leaves stale, non-zero content in row buffer 0, as an earlier row operation would.
template <class TT>
void SoilRowBuffer(TT& img)
{
    TiledAccessV<TT>* buf = img.RowBuffer();
    for (int i = 0; i < img.TilesX() * TT::kChunkElems; ++i)
        buf[i] = TiledAccessV<TT>(0xC3C3C3C3C3C3C3C3ull);
}

}  // namespace

TYPED_TEST(TiledAccess, DrawHLinePaintsTheClippedRun)
{
    struct Case {
        int x0, x1, y;
        bool result;
        int from, to;  // painted pixels when result
    };
    // Both ends are painted and may come in either order: 5 and 2 paint columns 2 to 5. A run past
    // the right edge is cut at column 299, and one wholly outside returns false.
    const Case cases[] = {
        {5, 2, 10, true, 2, 5},        {120, 140, 127, true, 120, 140}, {-20, 3, 128, true, 0, 3},
        {290, 310, 199, true, 290, 299}, {0, 299, 0, true, 0, 299},     {300, 400, 5, false, 0, -1},
        {-5, -1, 5, false, 0, -1},     {0, 10, -1, false, 0, -1},       {0, 10, 200, false, 0, -1},
        {INT_MIN, INT_MAX, 7, true, 0, 299},
    };
    const TiledAccessV<TypeParam> v = Opaque<TypeParam>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << ".." << c.x1 << " y " << c.y);
        TypeParam img;
        ASSERT_TRUE(img.Resize(300, 200));
        // With old values in the buffer, a draw that writes back more than its run would show up
        // in the full scan below.
        SoilRowBuffer(img);
        EXPECT_EQ(img.DrawHLine(c.x0, c.x1, c.y, v, FullOpacity<TypeParam>()), c.result);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                const bool painted = c.result && y == c.y && x >= c.from && x <= c.to;
                ASSERT_EQ(TiledAccessAt(img, x, y), painted ? v : TiledAccessV<TypeParam>(0)) << x << "," << y;
            }
    }
}

namespace {

// Draws the antialiased run on a flat row with the span function of the format, giving the
// reference for the tiled draw. The last branch takes what is left as 64-bit pixels, so the 1-bit
// format must not be passed in.
template <class TT>
void PlainAA(TiledAccessV<TT>* row, int width, double x0, double x1, TiledAccessV<TT> value, int opacity)
{
    using I = typename TT::Image;
    if constexpr (std::is_same_v<I, CImage8>) {
        TBlendContext8 c = InitBlendParams8(0);
        c.colour = value;
        c.opacity = uint8_t(opacity);
        FillSpanAA8(&c, row, width, x0, x1);
    } else if constexpr (std::is_same_v<I, CImage16>) {
        TBlendContext16 c;
        c.Init(0);
        c.colour = value;
        c.opacity = uint16_t(opacity);
        FillSpanAA16(&c, row, width, x0, x1);
    } else if constexpr (std::is_same_v<I, CImage32>) {
        TBlendContext32 c;
        c.Init(0);
        c.colour = value;
        c.opacity = uint8_t(opacity);
        FillSpanAA32(&c, row, width, x0, x1);
    } else {
        TBlendContext64 c;
        c.Init(0);
        c.colour = value;
        c.opacity = uint16_t(opacity);
        FillSpanAA64(&c, row, width, x0, x1);
    }
}

}  // namespace

TYPED_TEST(TiledAccess, DrawHLineAAPaintsLikeTheSpanOnAPlainRow)
{
    // Bits have no partial coverage and are checked in a test of their own.
    if constexpr (!kTiledAccessBits<TypeParam>) {
        struct Case {
            double x0, x1;
        };
        // Besides ordinary runs, the cases cover reversed ends, a run inside one pixel, a run that
        // crosses the tile edge at 128, and ends far beyond the int range.
        const Case cases[] = {{10.25, 140.75}, {140.75, 10.25}, {-3.5, 20.5}, {290.5, 400.0}, {5.5, 5.75},
                              {127.3, 128.6}, {-1e300, 1e300}, {-50.0, -10.0}, {305.0, 900.0}};
        const TiledAccessV<TypeParam> v = Opaque<TypeParam>();
        // Reduced opacity keeps the tiled draw from passing by simply storing the colour.
        const int opacity = FullOpacity<TypeParam>() / 2;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x0 << ".." << c.x1);
            TypeParam img;
            ASSERT_TRUE(img.Resize(300, 200));
            SoilRowBuffer(img);
            // The call succeeds even for a run that lies entirely outside the width; it is the row
            // that must be valid.
            EXPECT_TRUE(img.DrawHLineAA(c.x0, c.x1, 130, v, opacity));
            std::vector<TiledAccessV<TypeParam>> want(300, 0);
            PlainAA<TypeParam>(want.data(), 300, c.x0, c.x1, v, opacity);
            bool any = false;
            for (int x = 0; x < 300; ++x) {
                ASSERT_EQ(TiledAccessAt(img, x, 130), want[x]) << x;
                any |= want[x] != 0;
            }
            EXPECT_EQ(img.HasTiles(), any) << "stale row-buffer content never reaches the image";
            EXPECT_EQ(TiledAccessAt(img, 20, 129), 0);
        }
    }
}

TEST(TiledRuns, DrawHLineAAOnBitsSetsAPlainRun)
{
    struct Case {
        double x0, x1;
        int from, to;  // set bits; to < from for none
    };
    // Bits are set whole, without coverage. The run from 5.9 to 7.1 sets bits 5 and 6 and leaves 7
    // clear, in either order of its ends, while -3.5 to 130.2 is cut at 0 and sets bits 0 to 130.
    const Case cases[] = {
        {-3.5, 130.2, 0, 130}, {5.9, 7.1, 5, 6},       {7.1, 5.9, 5, 6},   {250.0, 1e9, 250, 299},
        {-50.0, -10.0, 0, -1}, {300.0, 310.0, 0, -1}, {-1e300, 1e300, 0, 299},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << ".." << c.x1);
        CImageTile1 img;
        ASSERT_TRUE(img.Resize(300, 200));
        SoilRowBuffer(img);
        EXPECT_TRUE(img.DrawHLineAA(c.x0, c.x1, 3, 1, 255));
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(TiledAccessAt(img, x, 3), (x >= c.from && x <= c.to) ? 1 : 0) << x;
        EXPECT_EQ(img.HasTiles(), c.to >= c.from);
    }
    CImageTile1 img;
    ASSERT_TRUE(img.Resize(300, 200));
    EXPECT_FALSE(img.DrawHLineAA(0.0, 5.0, 200, 1, 255));
    // Comparisons with NaN are false, so clipping alone would not catch such an end; it has to be
    // refused, and no tile may appear.
    EXPECT_FALSE(img.DrawHLineAA(std::nan(""), 5.0, 3, 1, 255));
    EXPECT_FALSE(img.DrawHLineAA(0.0, std::nan(""), 3, 1, 255));
    EXPECT_FALSE(img.HasTiles());
}

// ---- Parallel row writes ----

namespace {

// One unit of work for the runner. The image is shared by the tasks, and the tile row is what
// keeps their writes apart.
template <class TT>
struct TBandTask {
    TT* img;
    int band;  // tile row
};

// Rewrites every row of one tile row through the task's own row buffer, and sets one pixel.
template <class TT>
void WriteBand(TT& img, int band, int slot)
{
    const int W = img.Width();
    for (int y = band * 128; y < std::min(img.Height(), band * 128 + 128); ++y) {
        // The slot selects the row buffer. Calls that run at the same time need different slots,
        // or they would overwrite each other's row between GetRow and SetRow.
        TiledAccessV<TT>* buf = img.GetRow(img.RowBuffer(slot), -5, y, W + 20);
        if (!buf)
            continue;
        for (int x = 0; x < W; ++x)
            BufSet<TT>(buf, x, TiledAccessPattern<TT>(x, y));
        img.SetRow(buf, -5, y, W + 20);
    }
    // The single-pixel write stays inside the band as well, on its fourth row; band 31 writes
    // column 217 of row 3971.
    img.SetPixel(band * 7 % W, band * 128 + 3, NonZero<TT>());
}

template <class TT>
void BandTask(void* param)
{
    int32_t slot, threadCount, taskId;
    // Get returns the task pointer and fills in the slot that this call may use.
    auto* task = static_cast<TBandTask<TT>*>(static_cast<TParallelFuncParam*>(param)->Get(slot, threadCount, taskId));
    WriteBand(*task->img, task->band, slot);
}

}  // namespace

TYPED_TEST(TiledAccess, ParallelRowWritesOnDisjointTilesEqualTheSerialResult)
{
    // The height is 32 x 128 = 4096 rows, so a band is exactly one tile row and no two tasks write
    // to the same tile.
    constexpr int kBands = 32, W = 300, H = kBands * 128;
    TypeParam parallel, serial;
    ASSERT_TRUE(parallel.Resize(W, H));
    ASSERT_TRUE(serial.Resize(W, H));
    std::vector<TBandTask<TypeParam>> tasks;
    for (int b = 0; b < kBands; ++b)
        tasks.push_back({&parallel, b});
    // Pointers are taken after the task vector is complete, because growing it could move its
    // elements and leave them dangling.
    std::vector<void*> list;
    for (auto& t : tasks)
        list.push_back(&t);

    SetMultiThreadEnabled(true);
    SetThreadCountOverride(16);
    CParallelRunner runner(BandTask<TypeParam>);
    runner.Run(list);
    // The thread count is a process-wide setting, so it is put to 0 here to keep the 16 from
    // reaching later tests.
    SetThreadCountOverride(0);
    EXPECT_EQ(runner.state, 2);

    // The serial image goes through the same function with one slot, so a difference can come only
    // from running the bands in parallel.
    for (int b = 0; b < kBands; ++b)
        WriteBand(serial, b, 0);
    // Allocation is compared as well as pixels, since a needless tile of zeros would read the same
    // as an empty one.
    for (int i = 0; i < serial.TileCount(); ++i)
        ASSERT_EQ(parallel.Tiles()[i] != nullptr, serial.Tiles()[i] != nullptr) << i;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(TiledAccessAt(parallel, x, y), TiledAccessAt(serial, x, y)) << x << "," << y;
}
