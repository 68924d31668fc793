/*
 * Checks the mipmap pyramids of five pixel formats against slow reductions written here from the
 * formulas. A format struct ties a source image to its pyramid type, its two reference reductions
 * and its random pixels; the typed tests fill a source with them, capture it over whole tiles and
 * reduce it level by level into a reference. Rebuild forms are then compared with that reference,
 * or with a fresh pyramid of the same source. Untyped tests pin worked values for sizes, blocks,
 * regions, allocation and compaction. Source pixels must be final before a reference or fresh
 * pyramid is taken from them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "render/base/mipmap.h"

using namespace koru;

namespace {

// ---- Reference reductions, written from the formulas ----

uint8_t Ref8(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return uint8_t((a + b + c + d) >> 2); }
// Four values of 65535 add up to 262140, which fits the int that the operands are promoted to; the
// shift then drops the remainder instead of rounding.
uint16_t Ref16(uint16_t a, uint16_t b, uint16_t c, uint16_t d) { return uint16_t((a + b + c + d) >> 2); }

// Reduces four bits to one byte of coverage, 64 for each set bit. Four bits would give 256, which
// a byte would wrap to 0, so a full block is 255.
uint8_t RefBits(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    // Only bit 0 of each argument counts, so a value of 2 adds nothing.
    const int n = (a & 1) + (b & 1) + (c & 1) + (d & 1);
    return n == 4 ? 255 : uint8_t(64 * n);
}

// Reduces four pixels with 8-bit channels and alpha in the top byte, weighting each colour channel
// by alpha so that the colour of transparent pixels does not bleed in. The alpha is a quarter of
// the sum, cut down: alphas 1, 1, 0, 0 give alpha 0 but still leave their colour in the result,
// and exact comparisons depend on that.
uint32_t Ref32(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3)
{
    const uint32_t p[4] = {p0, p1, p2, p3};
    uint32_t s = 0;
    for (uint32_t v : p)
        s += v >> 24;
    // Four transparent pixels give plain 0 whatever colour they carry; this also keeps the
    // division by s below from dividing by zero.
    if (s == 0)
        return 0;
    uint32_t out = 0;
    for (int sh = 0; sh < 24; sh += 8) {
        uint32_t sum = 0, wsum = 0;
        for (uint32_t v : p) {
            sum += (v >> sh) & 255;
            wsum += ((v >> sh) & 255) * (v >> 24);
        }
        // A sum of 1020 means four alphas of 255. The weighted form would then be 255 * sum /
        // 1020, the same as sum >> 2, so both branches agree there.
        out |= (s == 1020 ? sum >> 2 : wsum / s) << sh;
    }
    return out | ((s == 1020 ? 255u : s >> 2) << 24);
}

// Channels weighted by the full alphas over their sum; alpha a quarter of the sum, 0 below 4.
uint64_t Ref64(uint64_t p0, uint64_t p1, uint64_t p2, uint64_t p3)
{
    const uint64_t p[4] = {p0, p1, p2, p3};
    uint64_t s = 0;
    for (uint64_t v : p)
        s += v >> 48;
    // Unlike Ref32, a sum of 1 to 3 clears the colour as well, so a pixel whose alpha comes out 0
    // is wholly 0. The test also rules out a zero divisor.
    if ((s >> 2) == 0)
        return 0;
    uint64_t out = 0;
    for (int sh = 0; sh < 48; sh += 16) {
        // One product of two 16-bit values nearly fills 32 bits, so the sum of four needs the
        // 64-bit type.
        uint64_t sum = 0;
        for (uint64_t v : p)
            sum += ((v >> sh) & 0xFFFF) * (v >> 48);
        out |= (sum / s) << sh;
    }
    return out | ((s >> 2) << 48);
}

// ---- Formats ----

template <class TImage, class TLevelImage, class TSrcValue, class TDstValue>
struct TFormat {
    using Pyramid = CMipmap<TImage, TLevelImage>;
    using Source = typename Pyramid::Source;
    using Src = TSrcValue;
    using Dst = TDstValue;
};

// Reduce builds level 1 from source pixels and Next builds every later level from the one above;
// here both are the same mean. Random yields an extra share of zeros so that empty blocks turn up
// too.
struct F8 : TFormat<CImage8, CImage8, uint8_t, uint8_t> {
    static Dst Reduce(Src a, Src b, Src c, Src d) { return Ref8(a, b, c, d); }
    static Dst Next(Dst a, Dst b, Dst c, Dst d) { return Ref8(a, b, c, d); }
    static Src Random(std::mt19937& g) { return Src(g() % 5 == 0 ? 0 : g()); }
};
struct F16 : TFormat<CImage16, CImage16, uint16_t, uint16_t> {
    static Dst Reduce(Src a, Src b, Src c, Src d) { return Ref16(a, b, c, d); }
    static Dst Next(Dst a, Dst b, Dst c, Dst d) { return Ref16(a, b, c, d); }
    static Src Random(std::mt19937& g) { return Src(g() % 5 == 0 ? 0 : g()); }
};
struct F32 : TFormat<CImage32, CImage32, uint32_t, uint32_t> {
    static Dst Reduce(Src a, Src b, Src c, Src d) { return Ref32(a, b, c, d); }
    static Dst Next(Dst a, Dst b, Dst c, Dst d) { return Ref32(a, b, c, d); }
    static Src Random(std::mt19937& g)
    {
        // Mostly chosen alphas, opaque listed twice, with some fully random ones. Transparent
        // pixels still get random colour bits, which shows whether a reduction lets hidden colour
        // through.
        static const uint32_t alphas[] = {0, 255, 255, 128, 1};
        const uint32_t a = g() % 6 == 5 ? g() & 255 : alphas[g() % 5];
        return (a << 24) | (g() & 0xFFFFFF);
    }
};
struct F64 : TFormat<CImage64, CImage64, uint64_t, uint64_t> {
    static Dst Reduce(Src a, Src b, Src c, Src d) { return Ref64(a, b, c, d); }
    static Dst Next(Dst a, Dst b, Dst c, Dst d) { return Ref64(a, b, c, d); }
    static Src Random(std::mt19937& g)
    {
        // The alphas 3 and 1001 bring out the low end: a lone 3 among zeros sums to less than 4
        // and must clear the pixel, while four of them keep alpha 3.
        static const uint64_t alphas[] = {0, 65535, 65535, 1001, 3};
        const uint64_t a = g() % 6 == 5 ? g() & 0xFFFF : alphas[g() % 5];
        // The first draw supplies 32 colour bits above the 16 of the second, and the mask keeps
        // the 48 bits below the alpha.
        return (a << 48) | (((uint64_t(g()) << 16) | (g() & 0xFFFF)) & 0xFFFFFFFFFFFFull);
    }
};
// The one format whose levels differ in type from its source: bits are counted into bytes for
// level 1, and from there on the levels reduce as plain 8-bit images.
struct F1 : TFormat<CImage1, CImage8, uint8_t, uint8_t> {
    static Dst Reduce(Src a, Src b, Src c, Src d) { return RefBits(a, b, c, d); }
    static Dst Next(Dst a, Dst b, Dst c, Dst d) { return Ref8(a, b, c, d); }
    static Src Random(std::mt19937& g) { return Src(g() & 1); }
};

// One level held as a flat array over its whole tile grid. w and h are the level's own size, while
// gridW and gridH are that size rounded up to whole tiles, and px is indexed by gridW.
template <class V>
struct TRefLevel {
    int gridW = 0, gridH = 0, w = 0, h = 0;
    std::vector<V> px;
    // Reads past the right or bottom of the grid give 0, which lets a reduction ask for a block
    // that straddles the end. Coordinates must not be negative.
    V At(int x, int y) const { return x < gridW && y < gridH ? px[size_t(y) * gridW + x] : V(0); }
};

// Level 0 as its tiles hold it, over the whole tile grid.
template <class TTiled>
TRefLevel<typename TTiled::Value> Capture(const TTiled& img)
{
    using V = typename TTiled::Value;
    TRefLevel<V> r;
    // Keeps the pixels between the image's edge and the end of its last tiles, since reductions at
    // an odd edge take them in.
    r.gridW = img.TilesX() * 128;
    r.gridH = img.TilesY() * 128;
    r.w = img.Width();
    r.h = img.Height();
    r.px.resize(size_t(r.gridW) * r.gridH);
    for (int y = 0; y < r.gridH; ++y)
        for (int x = 0; x < r.gridW; ++x) {
            V v;
            const auto* tile = img.GetTile(x >> 7, y >> 7);
            if (!tile) {
                // A tile without storage stands for one value everywhere. It goes through the
                // format's Reads, because the stored value need not be what a pixel reads as: a
                // 1-bit tile value of 2 reads 0.
                v = TTiled::Format::Reads(img.UniformValue(x >> 7, y >> 7));
            } else if constexpr (std::is_same_v<typename TTiled::Image, CImage1>) {
                tile->GetPixel(&v, x & 127, y & 127);
            } else {
                v = *tile->PixelAt(x & 127, y & 127);
            }
            r.px[size_t(y) * r.gridW + x] = v;
        }
    return r;
}

// Every level from the one above by direct 2 x 2 reduction over the tile grid; past the grid reads 0.
template <class F>
std::vector<TRefLevel<typename F::Dst>> ReferencePyramid(const typename F::Source& img)
{
    const auto l0 = Capture(img);
    std::vector<TRefLevel<typename F::Dst>> levels;
    for (int i = 1; i <= 10; ++i) {
        TRefLevel<typename F::Dst> d;
        const TSize size = F::Pyramid::LevelSize(img.Width(), img.Height(), i);
        d.w = size.width;
        d.h = size.height;
        // Rounds up to whole tiles, so a level 500 wide is kept 512 wide. The pixels past 500 are
        // computed too, as the next level may need them.
        d.gridW = (d.w + 127) / 128 * 128;
        d.gridH = (d.h + 127) / 128 * 128;
        d.px.resize(size_t(d.gridW) * d.gridH);
        for (int y = 0; y < d.gridH; ++y)
            for (int x = 0; x < d.gridW; ++x) {
                // The block can lie past the source level's width. For a source 1000 wide, level 3
                // is 126 wide and its last column reads columns 250 and 251 of a level 2 that is
                // 250 wide but has a grid of 256.
                const int sx = 2 * x, sy = 2 * y;
                typename F::Dst v;
                if (i == 1) {
                    v = F::Reduce(l0.At(sx, sy), l0.At(sx + 1, sy), l0.At(sx, sy + 1), l0.At(sx + 1, sy + 1));
                } else {
                    const auto& s = levels.back();
                    v = F::Next(s.At(sx, sy), s.At(sx + 1, sy), s.At(sx, sy + 1), s.At(sx + 1, sy + 1));
                }
                d.px[size_t(y) * d.gridW + x] = v;
            }
        // Pushed only once complete, so that levels.back() is the level above during the next
        // round.
        levels.push_back(std::move(d));
    }
    return levels;
}

// Returns a pixel by value whatever the level's format, for use inside expectations.
template <class TLevel>
typename TLevel::Value Pixel(const TLevel& img, int x, int y)
{
    typename TLevel::Value v;
    img.GetPixel(&v, x, y);
    return v;
}

// Inside pixels of every level equal the reference.
template <class F>
::testing::AssertionResult LevelsMatch(const typename F::Pyramid& p,
                                       const std::vector<TRefLevel<typename F::Dst>>& ref)
{
    for (int i = 1; i <= 10; ++i) {
        const auto* level = p.GetLevel(i);
        // The reference starts at level 1, so level i sits at index i - 1.
        const auto& r = ref[size_t(i - 1)];
        if (!level || level->Width() != r.w || level->Height() != r.h)
            return ::testing::AssertionFailure() << "level " << i << " has the wrong size";
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                if (Pixel(*level, x, y) != r.At(x, y))
                    return ::testing::AssertionFailure()
                           << "level " << i << " pixel (" << x << ", " << y << ") is " << uint64_t(Pixel(*level, x, y))
                           << ", expected " << uint64_t(r.At(x, y));
    }
    return ::testing::AssertionSuccess();
}

// Compares what the pixels read as inside each level's size, not how tiles are stored, so an
// allocated tile of one value equals an unallocated one with that value. Both pyramids must have
// their levels, at equal sizes.
template <class F>
::testing::AssertionResult SameLevels(const typename F::Pyramid& a, const typename F::Pyramid& b)
{
    for (int i = 1; i <= 10; ++i) {
        const auto* la = a.GetLevel(i);
        const auto* lb = b.GetLevel(i);
        for (int y = 0; y < la->Height(); ++y)
            for (int x = 0; x < la->Width(); ++x)
                if (Pixel(*la, x, y) != Pixel(*lb, x, y))
                    return ::testing::AssertionFailure() << "level " << i << " differs at (" << x << ", " << y << ")";
    }
    return ::testing::AssertionSuccess();
}

// A mix of every kind of tile: noise, a uniform allocated tile, a tile of one value but zero, an
// unallocated tile with a uniform value, sparse pixels and an empty tile.
template <class F>
void FillFixture(typename F::Source& img, std::mt19937& g)
{
    const int w = img.Width(), h = img.Height();
    for (int y = 0; y < std::min(h, 128); ++y)
        for (int x = 0; x < std::min(w, 128); ++x)
            img.SetPixel(x, y, F::Random(g));
    // A narrow image may have no second tile column, in which case the allocation yields null and
    // this kind of tile is left out.
    if (auto* t = img.TileAllocChecked(1, 0)) {
        typename F::Src v = F::Random(g);
        if (v == 0)
            v = 1;
        if constexpr (std::is_same_v<F, F1>)
            t->Fill(1);
        else
            t->Fill(v);
    }
    img.TileAllocChecked(0, 1);
    // Setting bit 0 keeps the value from being zero and, for 1-bit images, makes the tile read as
    // 1.
    img.SetTileValue(2, 0, F::Random(g) | 1);
    // The pixels are scattered from row 128 down, leaving the first row of tiles as set up above.
    // The max keeps the divisor at least 1 when the image is no taller than a tile.
    for (int i = 0; i < 400; ++i)
        img.SetPixel(int(g() % unsigned(w)), 128 + int(g() % unsigned(std::max(1, h - 128))), F::Random(g));
}

// The thread switches are shared by the whole process, so a test that turns threads off would
// otherwise change the tests run after it.
void ResetThreads()
{
    SetMultiThreadEnabled(true);
    SetThreadCountOverride(0);
}

template <class F>
class Mipmap : public testing::Test {
protected:
    // Runs even when an ASSERT has left the test body early, which a reset at the end of the body
    // would not.
    void TearDown() override { ResetThreads(); }
};
using TFormats = testing::Types<F8, F16, F32, F64, F1>;
// Each TYPED_TEST below runs once for every format in the list, with TypeParam as its format
// struct.
TYPED_TEST_SUITE(Mipmap, TFormats);

}  // namespace

// ---- Geometry ----

TEST(MipmapGeometry, LevelSizesComeFromLevelZeroAndAreEvenOrOne)
{
    struct Case {
        int w;
        int widths[10];
    };
    // The widths follow from level 0 by w >> i, with an odd result raised to the next even number
    // and 0 raised to 1. For 1000, level 3 is 125 and becomes 126; for 999, it is 124 and stays,
    // although level 2 is 250 in both. Halving the previous level would not give these numbers.
    const Case cases[] = {
        {1000, {500, 250, 126, 62, 32, 16, 8, 4, 2, 1}},
        {999, {500, 250, 124, 62, 32, 16, 8, 4, 2, 1}},
        {128, {64, 32, 16, 8, 4, 2, 2, 1, 1, 1}},
        {3, {2, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        CImageTile32 img;
        ASSERT_TRUE(img.Resize(c.w, 1));
        CMipmap32 p;
        ASSERT_TRUE(p.SetSourceAndResize(&img));
        for (int i = 1; i <= 10; ++i) {
            EXPECT_EQ(p.GetLevel(i)->Width(), c.widths[i - 1]) << c.w << " level " << i;
            EXPECT_EQ(p.GetLevel(i)->Height(), 1);
        }
    }
}

TEST(MipmapGeometry, LevelsAndMissingLevelZero)
{
    // With no source set, the forms that return a result report false and the others return
    // without effect.
    CMipmap32 p;
    EXPECT_FALSE(p.Resize());
    EXPECT_FALSE(p.Rebuild());
    EXPECT_FALSE(p.RebuildLevel(0));
    EXPECT_FALSE(p.RebuildRect(0, 0, 10, 10, 10));
    p.RebuildRectParallel(0, 0, 10, 10);
    p.RebuildAllParallel();
    EXPECT_EQ(p.GetLevel(1)->Width(), 0) << "levels stay empty";

    CImageTile32 img;
    ASSERT_TRUE(img.Resize(40, 40));
    p.SetSourceAndResize(&img);
    // The pyramid refers to the caller's image rather than a copy, so the image must outlive its
    // use, and edits to it are picked up by the next rebuild.
    EXPECT_EQ(p.GetLevel(0), &img);
    EXPECT_EQ(p.GetLevel(11), nullptr);
    EXPECT_EQ(p.GetLevel(-1), nullptr);

    // A level 0 that never got a size: ten 1 x 1 levels that stay empty.
    CImageTile32 none;
    CMipmap32 pn;
    ASSERT_TRUE(pn.SetSourceAndResize(&none));
    // A whole rebuild of nothing succeeds, whereas a rectangle that meets no part of the image
    // below is reported as false.
    EXPECT_TRUE(pn.Rebuild());
    pn.RebuildAllParallel();
    pn.RebuildRectTiles(0, 0, 5, 5);
    EXPECT_FALSE(pn.RebuildRect(0, 0, 5, 5, 10));
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(pn.GetLevel(i)->Width(), 1);
        EXPECT_FALSE(pn.GetLevel(i)->HasTiles());
    }

    CImageTile1 bits;
    ASSERT_TRUE(bits.Resize(40, 40));
    CMipmap1 pb;
    pb.SetSourceAndResize(&bits);
    EXPECT_EQ(pb.GetLevel(0), nullptr) << "a 1-bit image is no 8-bit level";
    EXPECT_NE(pb.GetLevel(10), nullptr);
    EXPECT_EQ(pb.GetLevel(11), nullptr);
}

TEST(MipmapGeometry, LevelForSizeHalvesUntilBothSidesFit)
{
    // The level chosen is the last one whose longer side is not below the size asked for. 100 is
    // 12 at level 3 and 6 at level 4, so a target of 10 takes 3; 4000 is 62 at level 6 and 31 at
    // level 7, so a target of 60 takes 6. The last case stops at the deepest level, 10.
    EXPECT_EQ(CMipmap32::LevelForSize(100, 100, 60, 60), 0);
    EXPECT_EQ(CMipmap32::LevelForSize(100, 100, 10, 10), 3);
    EXPECT_EQ(CMipmap32::LevelForSize(100, 4000, 60, 60), 6) << "the taller side decides";
    EXPECT_EQ(CMipmap32::LevelForSize(1 << 20, 1 << 20, 1, 1), 10);
}

// ---- Block reductions ----

TEST(MipmapReduce, BlocksOfEachFormat)
{
    struct Case32 {
        uint32_t p[4];
        uint32_t expected;
    };
    // In the second case two opaque pixels meet two transparent white ones: alpha is 510 >> 2 =
    // 127, the low two channels are 255 * 255 / 510 = 127, and the white adds nothing. In the
    // last, four alphas of 128 sum to 512, and the top channel is 255 * 128 / 512 = 63, cut down
    // from 63.75.
    const Case32 cases32[] = {
        {{0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456}, 0},
        {{0xFF0000FF, 0xFF00FF00, 0x00FFFFFF, 0x00FFFFFF}, 0x7F007F7F},
        {{0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030}, 0xFF102030},
        {{0x80FF0000, 0x80000000, 0x80000000, 0x80000000}, 0x803F0000},
    };
    for (const Case32& c : cases32) {
        CImageTile32 img;
        ASSERT_TRUE(img.Resize(2, 2));
        img.SetPixel(0, 0, c.p[0]);
        img.SetPixel(1, 0, c.p[1]);
        img.SetPixel(0, 1, c.p[2]);
        img.SetPixel(1, 1, c.p[3]);
        CMipmap32 p;
        p.SetSourceAndResize(&img);
        ASSERT_TRUE(p.Rebuild());
        EXPECT_EQ(Pixel(*p.GetLevel(1), 0, 0), c.expected) << std::hex << c.p[0] << " " << c.p[1];
    }

    struct Case64 {
        uint64_t p[4];
        uint64_t expected;
    };
    // In the second case the alphas 3, 3, 3 and 5 sum to 14, so alpha is 3 while the colour is
    // 1000 * 14 / 14 = 1000; dividing by four times the reduced alpha, 12, would brighten it. In
    // the last, one opaque pixel gives alpha 65535 >> 2 = 0x3FFF and keeps its colour undiluted.
    const Case64 cases64[] = {
        {{0x0003FFFFFFFFFFFF, 0, 0, 0}, 0},  // alpha sum below 4
        {{0x000303E803E803E8, 0x000303E803E803E8, 0x000303E803E803E8, 0x000503E803E803E8},
         0x000303E803E803E8},  // low unequal alphas keep the colour
        {{0x0003000400080010, 0x0003000000000000, 0x0003000000000000, 0x0003000000000000},
         0x0003000100020004},  // equal alphas: the plain means
        {{0xFFFF00000000FFFF, 0x0000FFFFFFFFFFFF, 0x0000FFFFFFFFFFFF, 0x0000FFFFFFFFFFFF},
         0x3FFF00000000FFFF},
    };
    for (const Case64& c : cases64) {
        CImageTile64 img;
        ASSERT_TRUE(img.Resize(2, 2));
        img.SetPixel(0, 0, c.p[0]);
        img.SetPixel(1, 0, c.p[1]);
        img.SetPixel(0, 1, c.p[2]);
        img.SetPixel(1, 1, c.p[3]);
        CMipmap64 p;
        p.SetSourceAndResize(&img);
        ASSERT_TRUE(p.Rebuild());
        EXPECT_EQ(Pixel(*p.GetLevel(1), 0, 0), c.expected) << std::hex << c.p[0];
        // Runs over levels that already hold the result, so the tile jobs must replace pixels and
        // not add to them.
        p.RebuildAllParallel();
        EXPECT_EQ(Pixel(*p.GetLevel(1), 0, 0), c.expected) << "tile jobs agree";
    }

    const struct {
        int bits;
        uint8_t expected;
    } cases1[] = {{0, 0}, {1, 64}, {2, 128}, {3, 192}, {4, 255}};
    for (const auto& c : cases1) {
        CImageTile1 img;
        ASSERT_TRUE(img.Resize(2, 2));
        // Sets the bits in reading order: three bits fill (0, 0), (1, 0) and (0, 1).
        for (int i = 0; i < c.bits; ++i)
            img.SetPixel(i & 1, i >> 1, 1);
        CMipmap1 p;
        p.SetSourceAndResize(&img);
        p.ResizeAndRebuild();
        EXPECT_EQ(Pixel(*p.GetLevel(1), 0, 0), c.expected) << c.bits << " bits";
    }
}

TEST(MipmapReduce, OddWidthTakesInTheTileColumnPastTheEdge)
{
    CImageTile8 img;
    ASSERT_TRUE(img.Resize(999, 2));
    img.SetPixel(998, 0, 200);
    img.SetPixel(998, 1, 200);
    // Column 999 is outside the image, so the pixel is written through the tile, at 999 - 896 =
    // 103. The two writes before it must come first, as they are what allocates tile 7. The last
    // block then holds 200, 200, 40 and 0, giving 110.
    img.GetTile(7, 0)->SetPixel(999 - 7 * 128, 0, 40);  // past the edge, inside the tile
    CMipmap8 p;
    p.SetSourceAndResize(&img);
    ASSERT_TRUE(p.Rebuild());
    ASSERT_EQ(p.GetLevel(1)->Width(), 500);
    EXPECT_EQ(Pixel(*p.GetLevel(1), 499, 0), (200 + 200 + 40) >> 2);
}

TEST(MipmapReduce, UniformTilesFillQuadrantsAndZeroCreatesNoTile)
{
    CImageTile8 img;
    ASSERT_TRUE(img.Resize(512, 256));
    // Each 128 x 128 source tile becomes a 64 x 64 quadrant of a level 1 tile. Tile (0, 0) covers
    // 0 to 63 in both directions, tile (1, 0) the quadrant to its right, and tile (2, 1) covers x
    // 128 to 191 and y 64 to 127.
    img.TileAllocChecked(0, 0)->Fill(77);
    img.TileAllocChecked(1, 0)->Fill(0);
    img.SetTileValue(2, 1, 9);
    CMipmap8 p;
    p.SetSourceAndResize(&img);
    ASSERT_TRUE(p.Rebuild());
    const auto* l1 = p.GetLevel(1);
    EXPECT_EQ(Pixel(*l1, 0, 0), 77);
    EXPECT_EQ(Pixel(*l1, 63, 63), 77);
    EXPECT_EQ(Pixel(*l1, 64, 0), 0);
    EXPECT_EQ(Pixel(*l1, 128, 64), 9);
    EXPECT_EQ(Pixel(*l1, 191, 127), 9);
    EXPECT_NE(l1->GetTile(0, 0), nullptr);
    EXPECT_NE(l1->GetTile(1, 0), nullptr);

    CImageTile8 empty;
    ASSERT_TRUE(empty.Resize(600, 300));
    // Neither an allocated tile of zeros nor a pixel whose mean is cut down to 0 may bring a level
    // tile into being, in the serial rebuild or in the tile jobs.
    empty.TileAllocChecked(1, 1)->Fill(0);
    empty.SetPixel(10, 10, 1);  // reduces to 0
    CMipmap8 pe;
    pe.SetSourceAndResize(&empty);
    ASSERT_TRUE(pe.Rebuild());
    pe.RebuildAllParallel();
    for (int i = 1; i <= 10; ++i)
        EXPECT_FALSE(pe.GetLevel(i)->HasTiles()) << "level " << i;
    EXPECT_EQ(pe.GetBytes(), 0);
}

TEST(MipmapReduce, ResizeEmptiesEveryLevelEvenAtTheSameSize)
{
    CImageTile32 img;
    ASSERT_TRUE(img.Resize(300, 300));
    img.SetTileValue(0, 0, 0xFF00FF00);
    img.SetPixel(200, 200, 0xFFFFFFFF);
    CMipmap32 p;
    p.SetSourceAndResize(&img);
    p.Rebuild();
    ASSERT_TRUE(p.GetLevel(1)->HasTiles());
    // One tile of 128 x 128 x 4 bytes on each of the ten levels. The green tile shrinks to one
    // opaque pixel at level 7, and its alpha then falls to 63, 15 and 3, so even level 10 has
    // content.
    EXPECT_EQ(p.GetBytes(), (1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1) * 65536);
    ASSERT_TRUE(p.Resize());
    for (int i = 1; i <= 10; ++i) {
        const auto* level = p.GetLevel(i);
        EXPECT_FALSE(level->HasTiles());
        // HasTiles looks at storage alone; the content list must be empty too, so no uniform value
        // may survive the resize either.
        std::vector<TTilePos> used;
        EXPECT_TRUE(level->ListContentTiles(used).empty()) << "level " << i;
    }
}

// ---- Whole pyramids against the reference ----

TYPED_TEST(Mipmap, EveryRebuildFormMatchesTheDirectReduction)
{
    using F = TypeParam;
    // 257 x 257: odd sides, three tiles across, the last column of tiles one pixel wide.
    std::mt19937 g(7);
    typename F::Source img;
    ASSERT_TRUE(img.Resize(257, 257));
    FillFixture<F>(img, g);
    for (int y = 128; y < 257; ++y)
        for (int x = 0; x < 257; ++x)
            if (g() % 3)
                img.SetPixel(x, y, F::Random(g));
    // Taken after the last write to the image, since every form below is held against this one
    // reference.
    const auto ref = ReferencePyramid<F>(img);

    typename F::Pyramid full;
    full.SetSourceAndResize(&img);
    ASSERT_TRUE(full.Rebuild());
    EXPECT_TRUE(LevelsMatch<F>(full, ref)) << "Rebuild";

    // This form sizes the levels itself, so the source is set here without resizing.
    if constexpr (std::is_same_v<F, F1>) {
        typename F::Pyramid tileWise;
        tileWise.SetSource(&img);
        tileWise.ResizeAndRebuild();
        EXPECT_TRUE(LevelsMatch<F>(tileWise, ref)) << "ResizeAndRebuild";
    }

    // A new pyramid for each round, so that the second cannot pass on levels left by the first.
    for (bool threads : {true, false}) {
        SetMultiThreadEnabled(threads);
        typename F::Pyramid par;
        par.SetSourceAndResize(&img);
        par.RebuildAllParallel();
        EXPECT_TRUE(LevelsMatch<F>(par, ref)) << "RebuildAllParallel, threads " << threads;
    }

    typename F::Pyramid tiles;
    tiles.SetSourceAndResize(&img);
    tiles.RebuildRectTiles(0, 0, 257, 257);
    EXPECT_TRUE(LevelsMatch<F>(tiles, ref)) << "RebuildRectTiles";

    typename F::Pyramid rect;
    rect.SetSourceAndResize(&img);
    ASSERT_TRUE(rect.RebuildRect(0, 0, 257, 257, 10));
    EXPECT_TRUE(LevelsMatch<F>(rect, ref)) << "RebuildRect";
}

TYPED_TEST(Mipmap, RegionRebuildsEqualTheFullRebuildAfterAnEdit)
{
    using F = TypeParam;
    // The rebuilt rectangle is the only hint a rebuild gets of what changed, so every level pixel
    // that depends on the edit has to be reached from it.
    struct Case {
        TRect edit;     // level-0 pixels rewritten; the rectangle rebuilt
        int tileValue;  // 0: pixels rewritten; 1: the edit's tiles freed; 2: the edit's tiles made uniform
    };
    // One pixel (block path), a strip (tile path), 5 x 5 tiles (tile jobs), tiles emptied and tiles made
    // uniform (fill jobs), and an edit past the edges.
    const Case cases[] = {
        {TRect(5, 3, 1, 1), 0},        {TRect(130, 40, 300, 9), 0},     {TRect(0, 0, 640, 640), 0},
        {TRect(128, 128, 128, 128), 1}, {TRect(0, 0, 640, 512), 2},     {TRect(590, 500, 200, 200), 0},
    };
    for (const Case& c : cases)
        for (int form = 0; form < 4; ++form) {
            // Form 2 is form 1 with threads off; forms 0 and 3 run with them enabled.
            SetMultiThreadEnabled(form != 2);
            // The same seed each time gives each form the same image and the same edit, so a
            // failure points at the form.
            std::mt19937 g(11);
            typename F::Source img;
            ASSERT_TRUE(img.Resize(700, 610));
            FillFixture<F>(img, g);
            for (int y = 0; y < 610; y += 3)
                for (int x = 0; x < 700; x += 5)
                    img.SetPixel(x, y, F::Random(g));
            typename F::Pyramid p;
            p.SetSourceAndResize(&img);
            // The levels are built from the image before the edit. Whatever the region rebuild
            // misses therefore stays stale and differs from the fresh pyramid.
            ASSERT_TRUE(p.Rebuild());

            if (c.tileValue) {
                // Shifting the exclusive right and bottom edges works because the edits that
                // change whole tiles lie on tile boundaries: 0 to 640 gives columns 0 to 4.
                for (int row = c.edit.y >> 7; row < c.edit.Bottom() >> 7; ++row)
                    for (int col = c.edit.x >> 7; col < c.edit.Right() >> 7; ++col)
                        img.SetTileValue(col, row, c.tileValue == 1 ? 0 : F::Random(g) | 1);
            } else {
                for (int y = c.edit.y; y < c.edit.Bottom(); ++y)
                    for (int x = c.edit.x; x < c.edit.Right(); ++x)
                        img.SetPixel(x, y, F::Random(g));
            }
            switch (form) {
            case 0:
                ASSERT_TRUE(p.RebuildRect(c.edit, 10));
                break;
            case 1:
            case 2:
                p.RebuildRectParallel(c.edit);
                break;
            default:
                p.RebuildRectTiles(c.edit.x, c.edit.y, c.edit.w, c.edit.h);
                break;
            }
            typename F::Pyramid fresh;
            fresh.SetSourceAndResize(&img);
            ASSERT_TRUE(fresh.Rebuild());
            EXPECT_TRUE(SameLevels<F>(p, fresh)) << "edit " << c.edit.x << "," << c.edit.y << " " << c.edit.w << "x"
                                                 << c.edit.h << " form " << form;
        }
}

// Levels tile for tile alike: the same tiles allocated, the same uniform values, the same bytes.
template <class F>
void ExpectSameTiles(const typename F::Pyramid& fused, const typename F::Pyramid& plain, const char* what)
{
    // Stricter than SameLevels, because compaction changes how tiles are stored and not what they
    // read as. The byte comparison also covers pixels past the level's edge. A failed ASSERT ends
    // only this function, not the test that called it.
    for (int i = 1; i <= 10; ++i) {
        const auto& a = *fused.GetLevel(i);
        const auto& b = *plain.GetLevel(i);
        ASSERT_EQ(a.TilesX(), b.TilesX());
        ASSERT_EQ(a.TilesY(), b.TilesY());
        for (int row = 0; row < a.TilesY(); ++row)
            for (int col = 0; col < a.TilesX(); ++col) {
                const auto *ta = a.GetTile(col, row), *tb = b.GetTile(col, row);
                ASSERT_EQ(ta != nullptr, tb != nullptr) << what << " level " << i << " tile " << col << "," << row;
                if (ta)
                    EXPECT_EQ(0, std::memcmp(ta->Data(), tb->Data(), a.kTileBytes)) << what << " level " << i;
                else
                    EXPECT_EQ(a.UniformValue(col, row), b.UniformValue(col, row)) << what << " level " << i;
            }
    }
}

// The rebuilds that compact each level tile as they write it end as the plain rebuilds followed by
// CompactRect over the same part: the whole image, and a rectangle edited afterwards.
TYPED_TEST(Mipmap, CompactingRebuildEndsAsRebuildThenCompact)
{
    using F = TypeParam;
    // 9 x 6 source tiles: level 1 goes by tile jobs, the smaller levels on the calling thread.
    std::mt19937 g(5);
    typename F::Source img;
    ASSERT_TRUE(img.Resize(1100, 700));
    FillFixture<F>(img, g);
    // Four by four tiles of one value (uniform tiles on levels 1 and 2); with 32 bits, a row of tiles of
    // alpha 1 pixels, whose means are transparent with colour left in them.
    const typename F::Src one = F::Random(g) | 1;
    for (int row = 0; row < 4; ++row)
        for (int col = 4; col < 8; ++col)
            if (auto* t = img.TileAllocChecked(col, row))
                t->Fill(std::is_same_v<F, F1> ? typename F::Src(1) : one);
    // These rows are source tile row 4. With 32 bits, a block holding two such pixels and two
    // empty ones has an alpha sum of 2, so its alpha is 0 while its colour stays 0xC08040;
    // compaction must treat that alike in both pyramids.
    for (int y = 512; y < 640; ++y)
        for (int x = 0; x < 1100; x += 2)
            img.SetPixel(x, y, std::is_same_v<F, F32> ? typename F::Src(0x01C08040u) : F::Random(g));
    const TRect edit(100, 60, 700, 500);
    for (bool threads : {true, false}) {
        SetMultiThreadEnabled(threads);
        typename F::Pyramid fused, plain;
        fused.SetSourceAndResize(&img);
        fused.RebuildAllParallel(true);
        plain.SetSourceAndResize(&img);
        plain.RebuildAllParallel();
        // Compacts after every level is built, while the other pyramid compacted as it wrote; tile
        // storage has to come out the same.
        plain.CompactRect(0, 0, img.Width(), img.Height());
        ExpectSameTiles<F>(fused, plain, "whole");

        // The edit makes one block of tiles one value and scatters noise elsewhere in it.
        typename F::Source edited;
        ASSERT_TRUE(edited.CopyFrom(img));
        // The band is 256 rows high from row 60, so it covers source tiles 1 to 5 of tile row 1
        // completely and others only in part, giving compaction both kinds.
        for (int y = edit.y; y < edit.y + 256; ++y)
            for (int x = edit.x; x < edit.Right(); ++x)
                edited.SetPixel(x, y, std::is_same_v<F, F1> ? typename F::Src(0) : one);
        for (int k = 0; k < 300; ++k)
            edited.SetPixel(edit.x + int(g() % unsigned(edit.w)), edit.y + 256 + int(g() % unsigned(edit.h - 256)),
                            F::Random(g));
        // Swaps the source but keeps the levels, which still show the picture before the edit.
        // Only the rectangle is rebuilt, and that is enough because the two images differ nowhere
        // else.
        fused.SetSource(&edited);
        plain.SetSource(&edited);
        fused.RebuildRectParallel(edit, true);
        plain.RebuildRectParallel(edit);
        plain.CompactRect(edit.x, edit.y, edit.w, edit.h);
        ExpectSameTiles<F>(fused, plain, "edit");
    }
}

// A writer that reduces the level-0 tiles it draws into level 1 as it goes, then hands that level over,
// leaves the pyramid as a whole compacting rebuild: over stale levels, with tiles changed that it did not
// draw, tiles its compaction made uniform, and a last tile column whose quadrants of level 1 lie past the
// source's grid. Marks of another length rebuild every level.
TYPED_TEST(Mipmap, LevelOneReducedByTheWriterEndsAsAWholeRebuild)
{
    using F = TypeParam;
    std::mt19937 g(11);
    typename F::Source img;
    ASSERT_TRUE(img.Resize(1100, 700));
    FillFixture<F>(img, g);
    const typename F::Src one = F::Random(g) | 1;
    for (bool threads : {true, false}) {
        SCOPED_TRACE(threads ? "threads" : "serial");
        SetMultiThreadEnabled(threads);
        typename F::Source edited;
        ASSERT_TRUE(edited.CopyFrom(img));
        typename F::Pyramid fused, plain;
        fused.SetSourceAndResize(&edited);
        // Builds levels from the picture before the writer's changes, so they are stale by the
        // time level 1 is handed over.
        fused.RebuildAllParallel(true);

        // The writer's tiles: every other one, the last column among them; some end as one value.
        std::vector<uint8_t> marks(size_t(edited.TilesX()) * size_t(edited.TilesY()), 0);
        // One byte for each source tile, row by row, nonzero where the writer reduces the tile
        // itself. The grid is 9 x 6, so level 1 is 5 tiles wide and its last tile would also take
        // a source column 9, which does not exist.
        for (int row = 0; row < edited.TilesY(); ++row)
            for (int col = 0; col < edited.TilesX(); ++col)
                marks[size_t(row * edited.TilesX() + col)] = (col + row) % 2 == 0 || col == edited.TilesX() - 1;
        // Changes every tile, marked or not, so the rebuild must still reduce the unmarked ones
        // into the adopted level. Only marked tiles are compacted, as the writer would do; row 2
        // is what gives it uniform tiles.
        for (int row = 0; row < edited.TilesY(); ++row)
            for (int col = 0; col < edited.TilesX(); ++col) {
                auto* t = edited.TileAllocChecked(col, row);
                ASSERT_NE(t, nullptr);
                if (row == 2)
                    t->Fill(std::is_same_v<F, F1> ? typename F::Src(1) : one);
                else
                    for (int k = 0; k < 200; ++k)
                        edited.SetPixel(col * 128 + int(g() % 128u), row * 128 + int(g() % 128u), F::Random(g));
                if (marks[size_t(row * edited.TilesX() + col)])
                    edited.CompactTile(col, row);
            }
        typename F::Pyramid::Level level1;
        const TSize size = F::Pyramid::LevelSize(edited.Width(), edited.Height(), 1);
        ASSERT_TRUE(level1.Resize(size.width, size.height));
        // The order matters: the level gets its size, is prepared with the marks, and only then
        // takes the marked tiles. Preparing needs the level at exactly the size LevelSize gives.
        ASSERT_TRUE(F::Pyramid::PrepareLevel1(level1, edited, marks));
        for (int row = 0; row < edited.TilesY(); ++row)
            for (int col = 0; col < edited.TilesX(); ++col)
                if (marks[size_t(row * edited.TilesX() + col)])
                    F::Pyramid::ReduceIntoLevel1(level1, edited, col, row);
        // Taken just before the hand-over, because adopting a level has to change the stamp by
        // itself, without waiting for the rebuild.
        const uint64_t stamp = fused.LevelsStamp();
        ASSERT_TRUE(fused.AdoptLevel1(level1));
        EXPECT_NE(fused.LevelsStamp(), stamp);
        // The marks say which source tiles level 1 already reflects; the rest of level 1 and the
        // smaller levels are left to this call.
        fused.RebuildAllParallel(true, &marks);

        plain.SetSourceAndResize(&edited);
        plain.RebuildAllParallel(true);
        ExpectSameTiles<F>(fused, plain, "adopted");

        // Marks that do not fit the grid: every level rebuilt.
        const std::vector<uint8_t> wrong(3, 1);
        // Three marks cannot describe 54 tiles, so they are ignored as a whole and none of the
        // tiles is skipped.
        fused.RebuildAllParallel(true, &wrong);
        ExpectSameTiles<F>(fused, plain, "wrong marks");
        // A level of another size is refused.
        typename F::Pyramid::Level other;
        ASSERT_TRUE(other.Resize(size.width + 2, size.height));
        EXPECT_FALSE(fused.AdoptLevel1(other));
        EXPECT_FALSE(F::Pyramid::PrepareLevel1(other, edited, marks));
    }
}

TEST(MipmapRegion, OnePixelReachesEveryLevelAndOutsideDoesNothing)
{
    CImageTile8 img;
    ASSERT_TRUE(img.Resize(2048, 2048));
    CMipmap8 p;
    p.SetSourceAndResize(&img);
    p.Rebuild();
    img.SetPixel(5, 0, 255);
    img.SetPixel(5, 1, 255);
    // The rectangle names one pixel, but its 2 x 2 block spans rows 0 and 1, so both writes count:
    // 510 >> 2 = 127 at level 1, then 31, 7 and 1, and 0 from level 5 on.
    ASSERT_TRUE(p.RebuildRect(5, 0, 1, 1, 10));
    EXPECT_EQ(Pixel(*p.GetLevel(1), 2, 0), 127);
    EXPECT_EQ(Pixel(*p.GetLevel(2), 1, 0), 31);
    int v = 31;
    for (int i = 3; i <= 10; ++i) {
        v >>= 2;
        EXPECT_EQ(Pixel(*p.GetLevel(i), 0, 0), v) << "level " << i;
    }

    EXPECT_FALSE(p.RebuildRect(3000, 0, 10, 10, 10));
    EXPECT_FALSE(p.RebuildRect(-20, -20, 10, 10, 10));
    EXPECT_FALSE(p.RebuildRect(5, 0, 0, 0, 10));
    EXPECT_FALSE(p.RebuildRect(5, 0, -4, 10, 10));
    // x + w would overflow an int here, and in the next line the right edge comes to -1, left of
    // the image. Both must count as outside.
    EXPECT_FALSE(p.RebuildRect(INT_MAX - 5, INT_MAX - 5, 100, 100, 10));
    EXPECT_FALSE(p.RebuildRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 10));
    p.RebuildRectParallel(5000, 5000, 100, 100);
    p.RebuildRectParallel(INT_MAX - 5, 0, INT_MAX, 100);
    p.RebuildRectTiles(INT_MIN, INT_MIN, 10, 10);
    // The calls outside the image left the levels as they were.
    EXPECT_EQ(Pixel(*p.GetLevel(1), 2, 0), 127);

    // Only the levels asked for.
    img.SetPixel(5, 0, 0);
    img.SetPixel(5, 1, 0);
    ASSERT_TRUE(p.RebuildRect(5, 0, 1, 1, 1));
    EXPECT_EQ(Pixel(*p.GetLevel(1), 2, 0), 0);
    // Level 2 keeps its old 31, because the last argument stopped the rebuild at level 1.
    EXPECT_EQ(Pixel(*p.GetLevel(2), 1, 0), 31);
}

TEST(MipmapRegion, ClearedTileClearsTheQuadrantAbove)
{
    CImageTile32 img;
    ASSERT_TRUE(img.Resize(256, 256));
    img.TileAllocChecked(0, 0)->Fill(0xFF336699);
    img.TileAllocChecked(1, 0)->Fill(0x80336699);
    // One differing pixel makes tile (1, 0) non-uniform, so the test clears both a quadrant made
    // from a uniform tile and one made pixel by pixel. Level 1 pixel (65, 1), checked below, is
    // the one that took in this pixel.
    img.GetTile(1, 0)->SetPixel(3, 3, 0xFF000000);
    CMipmap32 p;
    p.SetSourceAndResize(&img);
    p.Rebuild();
    img.FreeTile(0, 0);
    img.FreeTile(1, 0);
    p.RebuildRectParallel(0, 0, 256, 128);
    EXPECT_EQ(Pixel(*p.GetLevel(1), 10, 10), 0u);
    EXPECT_EQ(Pixel(*p.GetLevel(1), 65, 1), 0u);
    EXPECT_EQ(Pixel(*p.GetLevel(2), 0, 0), 0u);
}

TEST(MipmapRegion, FailedTileAllocationSkipsTheQuadrant)
{
    CImageTile8 img;
    ASSERT_TRUE(img.Resize(256, 128));
    img.SetPixel(0, 0, 200);
    img.SetPixel(200, 0, 200);
    CMipmap8 p;
    p.SetSourceAndResize(&img);
    // The next tile allocation fails and later ones succeed. Both source tiles feed the same level
    // 1 tile, so the first quadrant is lost and the second allocates the tile after all. Rebuild
    // still returns true, so its result does not tell of a skipped quadrant.
    FailTileAllocationsForTest(1);
    ASSERT_TRUE(p.Rebuild());
    FailTileAllocationsForTest(0);
    EXPECT_EQ(Pixel(*p.GetLevel(1), 0, 0), 0) << "the quadrant whose tile failed is skipped";
    EXPECT_EQ(Pixel(*p.GetLevel(1), 100, 0), 50) << "the next quadrant gets its tile";
    // With allocation working again, a plain rebuild fills in the quadrant that was left out.
    EXPECT_TRUE(p.Rebuild());
    EXPECT_EQ(Pixel(*p.GetLevel(1), 0, 0), 50);
}

// ---- Housekeeping ----

TEST(MipmapLevels, CopyClearFreeCompactAndBytes)
{
    CImageTile16 img;
    ASSERT_TRUE(img.Resize(400, 300));
    img.TileAllocChecked(0, 0)->Fill(1000);
    img.SetPixel(300, 200, 5000);
    CMipmap16 p;
    p.SetSourceAndResize(&img);
    p.Rebuild();
    const int64_t bytes = p.GetBytes();
    // A 16-bit tile takes 128 x 128 x 2 = 32768 bytes, and the total is made of whole tiles.
    EXPECT_EQ(bytes % 32768, 0);
    EXPECT_GT(bytes, 0);

    CImageTile16 other;
    ASSERT_TRUE(other.Resize(10, 10));
    CMipmap16 copy;
    copy.SetSourceAndResize(&other);
    // The target was sized for a 10 x 10 image, so the copy has to bring the level sizes along
    // with the tiles.
    copy.CopyLevels(p);
    EXPECT_TRUE(SameLevels<F16>(copy, p));
    EXPECT_EQ(copy.GetBytes(), bytes);

    // Level 1 tile 0 holds a uniform quadrant of 1000 and zeros: compaction keeps it; after the pixels
    // above become uniform it goes.
    p.GetLevel(1)->GetTile(0, 0)->Fill(1000);
    // The rectangle is in level 0 pixels and reaches every level tile it touches, so one pixel is
    // enough to compact the whole tile. The storage goes, but the tile goes on reading 1000 as its
    // uniform value.
    p.CompactRect(0, 0, 1, 1);
    EXPECT_EQ(p.GetLevel(1)->GetTile(0, 0), nullptr);
    EXPECT_EQ(Pixel(*p.GetLevel(1), 100, 100), 1000);

    p.ClearLevels();
    EXPECT_EQ(p.GetBytes(), 0);
    EXPECT_EQ(p.GetLevel(1)->Width(), 200) << "clearing keeps the sizes";

    // Goes further than ClearLevels: the levels themselves are gone and GetLevel gives null. The
    // calls below must cope with that, reporting success and creating nothing.
    p.FreeLevels();
    EXPECT_EQ(p.GetLevel(1), nullptr);
    EXPECT_TRUE(p.Rebuild());
    EXPECT_TRUE(p.Resize());
    EXPECT_TRUE(p.RebuildRect(0, 0, 10, 10, 10));
    p.RebuildAllParallel();
    p.CompactRect(0, 0, 10, 10);
    EXPECT_EQ(p.GetBytes(), 0);
}

// ---- 1-bit pyramids ----

TEST(MipmapBits, RectFromBitsAndLevelOneMatchTheFullRebuild)
{
    std::mt19937 g(3);
    CImageTile1 img;
    ASSERT_TRUE(img.Resize(500, 300));
    img.TileAllocChecked(1, 1)->Fill(1);
    img.SetTileValue(3, 0, 1);
    for (int i = 0; i < 3000; ++i)
        img.SetPixel(int(g() % 500), int(g() % 300), uint8_t(g() & 1));
    CMipmap1 p;
    p.SetSourceAndResize(&img);
    p.ResizeAndRebuild();
    EXPECT_EQ(Pixel(*p.GetLevel(1), 64 + 10, 64 + 10), 255);
    EXPECT_EQ(Pixel(*p.GetLevel(1), 3 * 64 + 5, 5), 255);

    // A single pixel and a rectangle spanning several tiles. The second round starts from the
    // levels the first one updated, so an error left behind would show up again.
    for (const TRect& r : {TRect(7, 9, 1, 1), TRect(100, 0, 300, 200)}) {
        for (int y = r.y; y < r.Bottom(); ++y)
            for (int x = r.x; x < r.Right(); ++x)
                img.SetPixel(x, y, uint8_t((x ^ y) & 1));
        ASSERT_TRUE(p.RebuildRectFromBits(r, 10));
        CMipmap1 fresh;
        fresh.SetSourceAndResize(&img);
        fresh.ResizeAndRebuild();
        EXPECT_TRUE(SameLevels<F1>(p, fresh)) << r.x << "," << r.y;
    }
    EXPECT_FALSE(p.RebuildRectFromBits(TRect(600, 0, 5, 5), 10));

    // Level 1 alone over a rectangle.
    CImageTile8 level1;
    ASSERT_TRUE(level1.Resize(250, 150));
    // Fills a plain 8-bit image owned by the caller, half the source's size, without a pyramid. It
    // can be compared with p because p was last rebuilt after the final change to the bits.
    CMipmap1::BuildLevel1(&level1, &img, 0, 0, 500, 300);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 250; ++x)
            ASSERT_EQ(Pixel(level1, x, y), Pixel(*p.GetLevel(1), x, y)) << x << "," << y;
    // A null target must be accepted and ignored.
    CMipmap1::BuildLevel1(nullptr, &img, 0, 0, 5, 5);
}

TEST(MipmapBits, TileWiseRebuildAllocatesOnlyUnderContent)
{
    CImageTile1 img;
    ASSERT_TRUE(img.Resize(1024, 512));
    img.SetPixel(3, 3, 1);
    img.SetTileValue(3, 0, 1);
    img.SetTileValue(5, 3, 2);  // bit 0 clear: reads 0, though the value is not the default
    CMipmap1 p;
    p.SetSource(&img);
    p.ResizeAndRebuild();
    const auto* l1 = p.GetLevel(1);
    std::vector<TTilePos> used;
    l1->ListContentTiles(used);
    // The three tiles of level 1 are (0, 0) for the single pixel, (1, 0) for source tile (3, 0),
    // and (2, 1) for source tile (5, 3). The last is listed although it reads 0, because its
    // source value differs from the default.
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(Pixel(*l1, 1, 1), 64);
    EXPECT_EQ(Pixel(*l1, 3 * 64 + 10, 10), 255);
    // This quadrant belongs to the empty source tile (2, 0) but shares a level 1 tile with the
    // filled quadrant next to it, so it has to read 0 within an allocated tile.
    EXPECT_EQ(Pixel(*l1, 2 * 64 + 10, 10), 0);
    EXPECT_EQ(Pixel(*l1, 5 * 64 + 3, 3 * 64 + 3), 0);
    for (int i = 2; i <= 10; ++i)
        EXPECT_LE(p.GetLevel(i)->ListContentTiles(used).size(), 2u) << "level " << i;
    // Source tile (3, 0) covers columns 96 to 127 of level 2, so column 100 is full and column 95
    // lies just outside it.
    EXPECT_EQ(Pixel(*p.GetLevel(2), 100, 10), 255);
    EXPECT_EQ(Pixel(*p.GetLevel(2), 95, 10), 0);
}
