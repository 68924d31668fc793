#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <type_traits>

#include "core/tile/tiled_image.h"

using namespace koru;

namespace {

template <class TT>
constexpr bool kTiledCopyTilesBits = std::is_same_v<typename TT::Image, CImage1>;

template <class TT>
typename TT::Value TiledCopyTilesAt(const TT& img, int x, int y)
{
    typename TT::Value v;
    img.GetPixel(&v, x, y);
    return v;
}

template <class TT>
class CopyTilesInRect : public testing::Test {};
using TFormats = testing::Types<CImageTile1, CImageTile8, CImageTile16, CImageTile32, CImageTile64>;
TYPED_TEST_SUITE(CopyTilesInRect, TFormats);

// Source 300 x 300 (3 x 3 tiles): tile (0, 0) holds pixels, tile (1, 0) is unallocated with a non-zero
// uniform value, the rest are empty. The destination has pixels in every tile.
template <class TT>
struct TTiledCopyTilesFixture {
    using V = typename TT::Value;
    const V a = kTiledCopyTilesBits<TT> ? 1 : V(0x1122334455667788ull);
    const V b = kTiledCopyTilesBits<TT> ? 1 : V(0x0102030405060708ull);
    const V mark = kTiledCopyTilesBits<TT> ? 1 : V(0x7F);
    TT src, dst;

    TTiledCopyTilesFixture()
    {
        src.Resize(300, 300);
        dst.Resize(300, 300);
        src.SetPixel(5, 6, a);
        src.SetTileValue(1, 0, b);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                dst.SetPixel(col * 128 + 1, row * 128 + 1, mark);
    }
    bool Untouched(int col, int row) const { return TiledCopyTilesAt(dst, col * 128 + 1, row * 128 + 1) == mark; }
};

}  // namespace

TYPED_TEST(CopyTilesInRect, WholeTilesOfTheRectangleBecomeTheSources)
{
    TTiledCopyTilesFixture<TypeParam> f;
    // One pixel of tile (0, 0) and one of tile (1, 0): both whole tiles are copied, nothing else.
    f.dst.CopyTilesInRect(f.src, TRect(127, 100, 2, 1));
    EXPECT_EQ(TiledCopyTilesAt(f.dst, 5, 6), f.a);
    EXPECT_EQ(TiledCopyTilesAt(f.dst, 1, 1), 0) << "the whole tile, not only the rectangle";
    ASSERT_NE(f.dst.GetTile(0, 0), nullptr);
    EXPECT_NE(f.dst.GetTile(0, 0), f.src.GetTile(0, 0)) << "a copy";
    // An unallocated source tile with a value frees the tile that held pixels and leaves the value.
    EXPECT_EQ(f.dst.GetTile(1, 0), nullptr);
    EXPECT_EQ(f.dst.UniformValue(1, 0), f.b);
    EXPECT_EQ(TiledCopyTilesAt(f.dst, 129, 1), TypeParam::Format::Reads(f.b));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row > 0 || col > 1) {
                EXPECT_TRUE(f.Untouched(col, row)) << col << "," << row;
            }
        }

    // A rectangle reaching past the edge copies the grid's tiles only; an empty source tile empties ours.
    f.dst.CopyTilesInRect(f.src, TRect(260, 260, 1000, 1000));
    EXPECT_EQ(f.dst.GetTile(2, 2), nullptr);
    EXPECT_EQ(f.dst.UniformValue(2, 2), 0);
    EXPECT_TRUE(f.Untouched(1, 1));
    EXPECT_TRUE(f.Untouched(2, 1));
    EXPECT_TRUE(f.Untouched(1, 2));
}

TYPED_TEST(CopyTilesInRect, EmptyRectanglesAndOtherSizesChangeNothing)
{
    TTiledCopyTilesFixture<TypeParam> f;
    TypeParam other;
    other.Resize(300, 299);
    const TRect nothing[] = {TRect(), TRect(5, 5, 0, 10), TRect(5, 5, 10, -1), TRect(-500, 0, 100, 100),
                             TRect(INT_MAX - 10, INT_MAX - 10, 100, 100)};
    for (const TRect& r : nothing)
        f.dst.CopyTilesInRect(f.src, r);
    f.dst.CopyTilesInRect(other, TRect(0, 0, 300, 300));
    f.dst.CopyTilesInRect(f.dst, TRect(0, 0, 300, 300));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_TRUE(f.Untouched(col, row)) << col << "," << row;
}

TEST(CopyTilesInRectAlloc, ATileThatCannotBeCreatedStaysAsItWas)
{
    CImageTile8 src, dst;
    src.Resize(256, 128);
    dst.Resize(256, 128);
    src.SetPixel(3, 3, 9);
    src.SetPixel(130, 3, 8);
    dst.SetTileValue(0, 0, 4);
    FailTileAllocationsForTest(1);
    dst.CopyTilesInRect(src, TRect(0, 0, 256, 128));
    FailTileAllocationsForTest(0);
    EXPECT_EQ(dst.GetTile(0, 0), nullptr);
    EXPECT_EQ(TiledCopyTilesAt(dst, 3, 3), 4);
    EXPECT_EQ(TiledCopyTilesAt(dst, 130, 3), 8);
}
