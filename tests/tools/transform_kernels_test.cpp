/*
 * Checks the transform functions on tiled images of five pixel depths against pixels found another
 * way: a plain move, a mapping written out by hand, mirrored indices, or a second run with other
 * settings. Random sources come from fixed seeds, and the results are compared pixel by pixel
 * through TransformKernelsAt. DrawByMode picks the free, corner or mesh transform from the tool's
 * state, so one check can cover all three. The multithreading switch outlives a single draw, so a
 * test that changes it has to set it again before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "core/blend/blend_kernels.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "tools/tile_job_set.h"
#include "tools/transform_kernels.h"
#include "tools/transform_tool.h"

namespace {

using namespace koru;

template <class TTiled>
typename TTiled::Value RandomValue(std::mt19937& rng)
{
    using V = typename TTiled::Value;
    // The 32-bit and 64-bit formats get either a zero pixel or one whose top byte or top 16 bits
    // are all ones, so colours never come with partial alpha. The other formats take the
    // generator's low bits as they are.
    if constexpr (std::is_same_v<TTiled, CImageTile1>)
        return V(rng() & 1u);
    else if constexpr (std::is_same_v<TTiled, CImageTile32>)
        return (rng() % 3 == 0) ? V(0) : V(rng() | 0xff000000u);  // opaque colours among transparent pixels
    else if constexpr (std::is_same_v<TTiled, CImageTile64>)
        return (rng() % 3 == 0) ? V(0) : V((uint64_t(rng()) << 16 | rng()) | 0xffff000000000000ull);
    else
        return V(rng());
}

template <class TTiled>
void FillRandom(TTiled& image, int w, int h, unsigned seed)
{
    // ASSERT_TRUE needs a function returning void. When it fails it leaves only this helper, and
    // the calling test carries on.
    std::mt19937 rng(seed);
    ASSERT_TRUE(image.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, RandomValue<TTiled>(rng));
}

template <class TTiled>
typename TTiled::Value TransformKernelsAt(const TTiled& image, int x, int y)
{
    // The zero start gives a defined result if GetPixel writes nothing, so such a pixel compares
    // as empty.
    typename TTiled::Value v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

// A whole-pixel translate with scale 1 equals a move of the pixels, under every filter, across tiles.
template <class TTiled>
void CheckTranslateIsAMove(int filter, int dx, int dy)
{
    SCOPED_TRACE(testing::Message() << "bits " << int(TTiled::Format::kBits) << " filter " << filter << " by ("
                                    << dx << ", " << dy << ")");
    const int w = 150, h = 140;
    TTiled src, dst;
    FillRandom(src, w, h, 7);
    ASSERT_TRUE(dst.Resize(300, 300));
    TWarpParams params;
    params.filter = filter;
    // TransformFree takes the centre of the result, not its corner. For dx = 100 the centre is 100
    // + 75 = 175, and the 150 columns land on 100 to 249.
    TransformFree(params, dst, src, dx + w / 2.0, dy + h / 2.0, 0.0, 1.0, 1.0, false, nullptr);
    int mismatches = 0;
    for (int y = 0; y < dst.Height(); ++y) {
        for (int x = 0; x < dst.Width(); ++x) {
            const bool inside = x >= dx && x < dx + w && y >= dy && y < dy + h;
            const auto expected = inside ? TransformKernelsAt(src, x - dx, y - dy) : typename TTiled::Value(0);
            // The count rises only when the values differ, because && stops before ++mismatches
            // otherwise. The first four mismatches are printed and the rest only counted.
            if (TransformKernelsAt(dst, x, y) != expected && ++mismatches < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace

TEST(TransformFree, WholePixelTranslateEqualsAMove)
{
    struct Case {
        int filter, dx, dy;
    };
    // The shifts by (100, 37) and (3, 130) lay the image across tile borders, 128 pixels apart,
    // while (-20, -9) pushes part of it off the left and top edges. Filters 1 and 2 must still
    // give exact source values, since each destination centre falls on a source pixel centre.
    const Case cases[] = {{0, 0, 0}, {0, 100, 37}, {1, 100, 37}, {2, 3, 130}, {1, -20, -9}};
    for (const Case& c : cases) {
        CheckTranslateIsAMove<CImageTile1>(c.filter, c.dx, c.dy);
        CheckTranslateIsAMove<CImageTile8>(c.filter, c.dx, c.dy);
        CheckTranslateIsAMove<CImageTile16>(c.filter, c.dx, c.dy);
        CheckTranslateIsAMove<CImageTile32>(c.filter, c.dx, c.dy);
        // The 64-bit bicubic sums in single precision, which does not give translucent neighbourhoods back
        // exactly.
        if (c.filter != 2)
            CheckTranslateIsAMove<CImageTile64>(c.filter, c.dx, c.dy);
    }
}

// A 2x enlargement: destination pixel centre (x + 0.5, y + 0.5) reads the source at
// ((x + 0.5 - left) / 2, (y + 0.5 - top) / 2), half a pixel back for bilinear.
TEST(TransformFree, DoubleScaleMatchesTheDirectMapping)
{
    const int w = 70, h = 90, left = 11, top = 5;
    for (int filter : {0, 1}) {
        SCOPED_TRACE(filter);
        CImageTile32 src, dst;
        FillRandom(src, w, h, 3);
        ASSERT_TRUE(dst.Resize(200, 200));
        TWarpParams params;
        params.filter = filter;
        // The result is 2w x 2h, so its centre lies a full w and h from the top-left corner: 11 +
        // 70 = 81 across.
        TransformFree32(params, dst, src, left + w, top + h, 0.0, 2.0, 2.0, false, nullptr);
        int mismatches = 0;
        for (int y = 0; y < dst.Height(); ++y) {
            for (int x = 0; x < dst.Width(); ++x) {
                uint32_t expected = 0;
                if (x >= left && x < left + 2 * w && y >= top && y < top + 2 * h) {
                    const double u = (x + 0.5 - left) / 2.0, v = (y + 0.5 - top) / 2.0;
                    // The expected value goes through the same truncated 16.16 position, because
                    // the comparison is exact. At x = 11, u is 0.25 and U is 16384: nearest reads
                    // column 0, while bilinear gets 16384 - 32768 = -16384, a quarter pixel left
                    // of column 0's centre.
                    const int U = int(std::trunc(u * 65536.0)), V = int(std::trunc(v * 65536.0));
                    if (filter == 0)
                        src.GetPixel(&expected, U >> 16, V >> 16);
                    else
                        src.SampleBilinear(U - 0x8000, V - 0x8000, &expected);
                }
                if (TransformKernelsAt(dst, x, y) != expected && ++mismatches < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(TransformFree, FlipMirrorsAndHalfScaleTakesEveryOtherPixel)
{
    CImageTile8 src, flipped, half;
    FillRandom(src, 40, 20, 11);
    ASSERT_TRUE(flipped.Resize(40, 20));
    ASSERT_TRUE(half.Resize(20, 10));
    TWarpParams params;  // nearest
    TransformFree8(params, flipped, src, 20.0, 10.0, 0.0, 1.0, 1.0, true, nullptr);
    TransformFree8(params, half, src, 10.0, 5.0, 0.0, 0.5, 0.5, false, nullptr);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(TransformKernelsAt(flipped, x, y), TransformKernelsAt(src, 39 - x, y)) << x << ", " << y;
    // At half scale the destination centre x + 0.5 reads the source at 2x + 1, exactly on a pixel
    // border, and the pixel starting there wins. Column 0 therefore reads source column 1, and
    // column 19 reads 39, the last one.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(TransformKernelsAt(half, x, y), TransformKernelsAt(src, 2 * x + 1, 2 * y + 1)) << x << ", " << y;
}

TEST(TransformFree, ComposesOverTheDestinationAndKeepsOutsidePixels)
{
    // 1-bit warps only set bits, 8-bit warps only raise values; pixels outside the quad stay.
    CImageTile1 src1, dst1;
    ASSERT_TRUE(src1.Resize(4, 4));
    ASSERT_TRUE(dst1.Resize(8, 8));
    dst1.SetPixel(2, 2, 1);
    dst1.SetPixel(7, 7, 1);
    TWarpParams params;
    // The source is empty and its quad covers (0, 0) to (4, 4), so the bit at (2, 2) would be lost
    // if zero source bits were written. The bit at (7, 7) lies outside the quad.
    TransformFree1(params, dst1, src1, 2.0, 2.0, 0.0, 1.0, 1.0, false, nullptr);
    EXPECT_EQ(TransformKernelsAt(dst1, 2, 2), 1);
    EXPECT_EQ(TransformKernelsAt(dst1, 7, 7), 1);

    CImageTile8 src8, dst8;
    ASSERT_TRUE(src8.Resize(4, 4));
    ASSERT_TRUE(dst8.Resize(8, 8));
    src8.SetPixel(1, 1, 100);
    dst8.SetPixel(1, 1, 50);
    dst8.SetPixel(6, 6, 9);
    TransformFree8(params, dst8, src8, 2.0, 2.0, 0.0, 1.0, 1.0, false, nullptr);
    // A source value of 100 leaves 255 - 100 = 155 parts of the old value: (7750 + 25500) / 255 =
    // 130 in integer division.
    EXPECT_EQ(TransformKernelsAt(dst8, 1, 1), (155 * 50 + 255 * 100) / 255);
    EXPECT_EQ(TransformKernelsAt(dst8, 6, 6), 9);
}

TEST(TransformFree, SerialAndParallelRunsAgree)
{
    CImageTile32 src, a, b;
    FillRandom(src, 300, 300, 5);
    ASSERT_TRUE(a.Resize(512, 512));
    ASSERT_TRUE(b.Resize(512, 512));
    TWarpParams params;
    params.filter = 1;
    TransformFree32(params, a, src, 250.3, 240.7, 0.4, 1.3, 0.8, false, nullptr);
    SetMultiThreadEnabled(false);
    TransformFree32(params, b, src, 250.3, 240.7, 0.4, 1.3, 0.8, false, nullptr);
    // The switch goes back on before the pixel loop, because a failing ASSERT_EQ leaves the test
    // at once and the tests after it would then run serially.
    SetMultiThreadEnabled(true);
    int drawn = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            ASSERT_EQ(TransformKernelsAt(a, x, y), TransformKernelsAt(b, x, y)) << x << ", " << y;
            drawn += TransformKernelsAt(a, x, y) != 0;
        }
    // Two blank images would also agree. The quad covers about 300 * 1.3 by 300 * 0.8 pixels,
    // 93,600 in all, so 45,000 non-zero ones is a loose lower bound.
    EXPECT_GT(drawn, 300 * 300 / 2);
}

// The bands of the engine run on the parallel-for: switching multithreading off changes no pixel.
TEST(TransformFree, SerialAndParallelBandsGiveTheSamePixels)
{
    CImageTile32 src, serial, parallel;
    FillRandom(src, 300, 260, 21);
    ASSERT_TRUE(serial.Resize(520, 520));
    ASSERT_TRUE(parallel.Resize(520, 520));
    ASSERT_TRUE(serial.AllocRowBuffers(16));
    ASSERT_TRUE(parallel.AllocRowBuffers(16));
    TWarpParams params;
    params.filter = 1;
    // The setting found on entry is saved and put back after both draws, so the test passes on
    // whatever state it was given.
    const bool was = IsMultiThreadEnabled();
    SetMultiThreadEnabled(false);
    TransformFree32(params, serial, src, 260, 260, 0.7, 1.3, 1.1, true, nullptr);
    SetMultiThreadEnabled(true);
    TransformFree32(params, parallel, src, 260, 260, 0.7, 1.3, 1.1, true, nullptr);
    SetMultiThreadEnabled(was);
    int wrong = 0;
    for (int y = 0; y < 520; ++y)
        for (int x = 0; x < 520; ++x)
            wrong += TransformKernelsAt(serial, x, y) != TransformKernelsAt(parallel, x, y);
    EXPECT_EQ(wrong, 0);
    // The quad is centred here, so a non-zero pixel shows that the equal images are not simply
    // both empty.
    EXPECT_NE(TransformKernelsAt(parallel, 260, 260), 0u);
}

// ---- Four-corner, mesh, the tile-parallel path and the whole-image renderer ----

namespace {

// Two full tiles of 128 plus one pixel: the image has 3 x 3 tiles, and those in the last column
// and row hold a single column or row of it.
constexpr int kFixtureSide = 257;

// The four corners of the tool set to the given quadrangle (top-left, top-right, bottom-right, bottom-left).
void SetCorners(CTransformTool& tool, const double (&xy)[8])
{
    tool.SetMode(1);
    for (int i = 0; i < 4; ++i)
        *tool.GetCorner(i) = TPointD(xy[2 * i], xy[2 * i + 1]);
}

// A 4 x 3 mesh over (x, y, w, h), its inner points pushed by (dx, dy).
void SetMesh(CTransformTool& tool, double x, double y, double w, double h, double dx, double dy)
{
    // No mode is set here, so DrawByMode reaches the mesh branch only through what SetMeshSize
    // does to the tool.
    tool.SetMeshSize(4, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            // Only points (1, 1) and (2, 1) are inner. The border points stay on the rectangle, so
            // the outline is the same for every push, and a push of (0, 0) gives a regular mesh.
            const bool inner = c > 0 && c < 3 && r == 1;
            *tool.GetMeshPoint(c, r) = TPointD(x + w * c / 3.0 + (inner ? dx : 0), y + h * r / 2.0 + (inner ? dy : 0));
        }
}

// The transform of the tool's mode into dst: free by (angle, scale) about the fixture's centre, else the
// tool's corners or mesh.
template <class TTiled>
void DrawByMode(const TWarpParams& params, TTiled& dst, const TTiled& src, const CTransformTool& tool, double angle,
                double scale, TTileFinish* finish = nullptr)
{
    // Angle and scale reach only the free transform, which is why the corner and mesh cases can
    // pass zeros. The free centre is fractional and the two scales differ, so samples do not fall
    // neatly on pixel centres.
    if (tool.IsDistort())
        TransformDistort(params, dst, src, tool, nullptr, finish);
    else if (tool.IsMesh())
        TransformMesh(params, dst, src, tool, kMeshCommitSubdivisions, nullptr, finish);
    else
        TransformFree(params, dst, src, 131.3, 124.6, angle, scale, scale * 0.9, false, nullptr, finish);
}

// The loops follow a's size, so both images must have the same dimensions.
template <class TTiled>
int CountDifferences(const TTiled& a, const TTiled& b)
{
    int wrong = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            wrong += TransformKernelsAt(a, x, y) != TransformKernelsAt(b, x, y);
    return wrong;
}

// Used beside CountDifferences, which also returns 0 for two blank images.
template <class TTiled>
int CountNonZero(const TTiled& a)
{
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            n += TransformKernelsAt(a, x, y) != 0;
    return n;
}

// The tile jobs (multithreading on) against the whole-image renderer (off): the same pixels.
template <class TTiled>
void CheckTilesEqualWholeImage(const CTransformTool& tool, int filter, double angle, double scale, int minDrawn)
{
    SCOPED_TRACE(testing::Message() << "bits " << int(TTiled::Format::kBits) << " mode " << tool.GetMode()
                                    << " perspective " << tool.IsPerspective() << " filter " << filter);
    TTiled src, tiles, whole, compacting;
    FillRandom(src, kFixtureSide, kFixtureSide, 41);
    ASSERT_TRUE(tiles.Resize(kFixtureSide, kFixtureSide));
    ASSERT_TRUE(whole.Resize(kFixtureSide, kFixtureSide));
    ASSERT_TRUE(compacting.Resize(kFixtureSide, kFixtureSide));
    TWarpParams params;
    params.filter = filter;
    const bool was = IsMultiThreadEnabled();
    SetMultiThreadEnabled(true);
    DrawByMode(params, tiles, src, tool, angle, scale);
    // Each drawn tile's task compacts it, then calls afterDraw once, after prepare saw the tiles.
    struct THook {
        std::vector<uint8_t> prepared, calls;
        static bool Prepare(void* h, const std::vector<uint8_t>& tiles)
        {
            static_cast<THook*>(h)->prepared = tiles;
            // The calls vector gets its full size here, before the first AfterDraw, so the tile
            // tasks never resize it. Each task then changes only its own byte, which needs no
            // lock; a vector<bool> would pack several tiles into shared memory.
            static_cast<THook*>(h)->calls.assign(tiles.size(), 0);
            return true;
        }
        static void AfterDraw(void* h, int col, int row)
        {
            auto& hook = *static_cast<THook*>(h);
            // Tiles are indexed row by row with 257 / 128 + 1 = 3 columns, the order used for the
            // marks below: tile (2, 1) is entry 5.
            ++hook.calls[size_t(row) * size_t(kFixtureSide / 128 + 1) + size_t(col)];
        }
    } hook;
    TTileFinish finish;
    finish.compact = true;
    finish.prepare = &THook::Prepare;
    finish.afterDraw = &THook::AfterDraw;
    finish.context = &hook;
    DrawByMode(params, compacting, src, tool, angle, scale, &finish);
    const std::vector<uint8_t>& marks = finish.drawn;
    EXPECT_TRUE(finish.finished);
    EXPECT_EQ(hook.prepared, marks);
    // The marks must be exactly 0 or 1 for this to hold. A tile finished twice would count 2, and
    // a drawn tile without its call would count 0.
    EXPECT_EQ(hook.calls, marks);
    SetMultiThreadEnabled(false);
    DrawByMode(params, whole, src, tool, angle, scale);
    SetMultiThreadEnabled(was);
    EXPECT_EQ(CountDifferences(tiles, whole), 0);
    EXPECT_GT(CountNonZero(whole), minDrawn);

    // Compacting as the tiles are drawn ends as drawing, then compacting the drawn tiles.
    ASSERT_EQ(marks.size(), size_t(tiles.TilesX()) * size_t(tiles.TilesY()));
    int marked = 0;
    for (int row = 0; row < tiles.TilesY(); ++row)
        for (int col = 0; col < tiles.TilesX(); ++col) {
            // This has to be read before CompactTile, after which GetTile may return null for a
            // tile that was drawn. Its content is then compared through UniformValue.
            const bool drawn = tiles.GetTile(col, row) != nullptr;
            EXPECT_EQ(marks[size_t(row * tiles.TilesX() + col)] != 0, drawn) << col << "," << row;
            marked += drawn;
            if (drawn)
                tiles.CompactTile(col, row);
            const auto *a = tiles.GetTile(col, row), *b = compacting.GetTile(col, row);
            // A fatal check, because the memcmp below reads b whenever a is present.
            ASSERT_EQ(!a, !b) << col << "," << row;
            if (a)
                EXPECT_EQ(std::memcmp(a->Pixels(), b->Pixels(), TTiled::kTileBytes), 0) << col << "," << row;
            else
                EXPECT_EQ(tiles.UniformValue(col, row), compacting.UniformValue(col, row)) << col << "," << row;
        }
    EXPECT_GT(marked, 0);
}

}  // namespace

TEST(TransformKernels, TileJobsEqualTheWholeImageRendererPerFormat)
{
    struct Case {
        int mode;
        bool perspective;
        int filter;
        double angle, scale;
    };
    // Modes 0, 1 and 2 are free, corners and mesh. Angle and scale are zero where DrawByMode does
    // not use them.
    const Case cases[] = {
        {0, false, 0, 0.45, 0.83}, {0, false, 1, 2.2, 1.17}, {0, false, 2, 5.1, 0.61},
        {1, true, 0, 0, 0},        {1, true, 1, 0, 0},       {1, false, 2, 0, 0},
        {2, false, 0, 0, 0},       {2, false, 1, 0, 0},
    };
    const double corners[8] = {20.5, 12.25, 240.0, 40.0, 210.75, 250.5, 3.0, 200.0};
    for (const Case& c : cases) {
        // A new tool for each case keeps the corners or mesh of one case out of the next.
        CTransformTool tool;
        if (c.mode == 1)
            SetCorners(tool, corners);
        else if (c.mode == 2)
            SetMesh(tool, 10.5, 6.25, 235.0, 240.0, 37.0, -21.0);
        tool.SetPerspective(c.perspective);
        // A quarter of the 66,049 pixels is 16,512. The smallest free case, 0.61 by 0.549, still
        // covers about 22,100. Random 1-bit sources are about half zeros, so they get a third of
        // the bound, 5,504.
        const int minDrawn = 257 * 257 / 4;
        CheckTilesEqualWholeImage<CImageTile1>(tool, c.filter, c.angle, c.scale, minDrawn / 3);
        CheckTilesEqualWholeImage<CImageTile8>(tool, c.filter, c.angle, c.scale, minDrawn);
        CheckTilesEqualWholeImage<CImageTile16>(tool, c.filter, c.angle, c.scale, minDrawn);
        CheckTilesEqualWholeImage<CImageTile32>(tool, c.filter, c.angle, c.scale, minDrawn);
        CheckTilesEqualWholeImage<CImageTile64>(tool, c.filter, c.angle, c.scale, minDrawn);
    }
}

// An unchanged shape maps every pixel onto itself: corners on the source rectangle (perspective and
// bilinear grid), a regular mesh over it.
TEST(TransformKernels, UnchangedDistortAndMeshCopyTheSource)
{
    const double w = 150, h = 90;
    const double rect[8] = {0, 0, w, 0, w, h, 0, h};
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        CTransformTool tool;
        if (variant < 2) {
            SetCorners(tool, rect);
            tool.SetPerspective(variant == 0);
        } else {
            SetMesh(tool, 0, 0, w, h, 0, 0);
        }
        CImageTile32 src, dst;
        FillRandom(src, int(w), int(h), 8);
        ASSERT_TRUE(dst.Resize(200, 200));
        // The default filter is nearest. Destination centres fall half a pixel inside their source
        // pixels, so small rounding errors from splitting the shape cannot select a neighbour.
        DrawByMode(TWarpParams(), dst, src, tool, 0, 1);
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const uint32_t expected = x < w && y < h ? TransformKernelsAt(src, x, y) : 0u;
                wrong += TransformKernelsAt(dst, x, y) != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(TransformKernels, DistortGeometry)
{
    // The three results fit the larger side divided by 64, rounded down, with a minimum of 10:
    // 2000 / 64 gives 31, 3000 / 64 gives 46, and 100 / 64 gives 1, raised to 10.
    EXPECT_EQ(DistortCellCount(100, 50), 10);
    EXPECT_EQ(DistortCellCount(2000, 700), 31);
    EXPECT_EQ(DistortCellCount(640, 3000), 46);

    // A flipped distort maps the source's left edge to corners 1 and 2.
    CTransformTool tool;
    const double rect[8] = {0, 0, 40, 0, 40, 20, 0, 20};
    SetCorners(tool, rect);
    tool.SetFlipped(true);
    const TQuad q = MakeDistortQuad(tool, 40, 20);
    EXPECT_EQ(q.vertices[1].u, 0.0);
    EXPECT_EQ(q.vertices[2].u, 0.0);
    EXPECT_EQ(q.vertices[0].u, 40.0);
    CImageTile8 src, dst;
    FillRandom(src, 40, 20, 3);
    ASSERT_TRUE(dst.Resize(40, 20));
    TransformDistort8(TWarpParams(), dst, src, tool, nullptr);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(TransformKernelsAt(dst, x, y), TransformKernelsAt(src, 39 - x, y)) << x << ", " << y;

    // A corner dragged across the opposite edge: the perspective split refuses, the grid draws it.
    const double crossed[8] = {10, 10, 200, 20, 60, 60, 190, 180};
    // Both tools get the same corners, but only grid turns perspective off. Equal pixels further
    // down show that bent ends up on the grid path as well.
    CTransformTool bent, grid;
    SetCorners(bent, crossed);
    SetCorners(grid, crossed);
    grid.SetPerspective(false);
    EXPECT_FALSE(IsQuadConvex(MakeDistortQuad(bent, 100, 100)));
    TQuadList none;
    EXPECT_FALSE(SplitQuadPerspective(kDistortPerspectiveLevels, MakeDistortQuad(bent, 100, 100), none));
    // A refused split must leave the list untouched, so that a caller can go on to the grid
    // without first removing half a result.
    EXPECT_TRUE(none.empty());
    CImageTile32 src32, a, b;
    FillRandom(src32, 100, 100, 4);
    ASSERT_TRUE(a.Resize(256, 256));
    ASSERT_TRUE(b.Resize(256, 256));
    TransformDistort32(TWarpParams(), a, src32, bent, nullptr);
    TransformDistort32(TWarpParams(), b, src32, grid, nullptr);
    EXPECT_EQ(CountDifferences(a, b), 0);
    EXPECT_GT(CountNonZero(a), 1000);
}

TEST(TransformKernels, MeshSplitCountsAndExtrapolation)
{
    TMeshGrid grid;
    grid.columns = 3;
    grid.rows = 2;
    // Points are stored row by row as x, y, u, v. Three columns and two rows of points make two
    // cells, and y also grows with the column, so that an extrapolation along one axis shows in
    // both coordinates.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            grid.points.push_back(TQuadVertex{10.0 * c, 7.0 * r + c, 5.0 * c, 4.0 * r});
    TQuadList list(1);  // appended to
    // The return value is a success flag, not a count. Each cell yields 4 x 4 quads, added after
    // the one already in the list, so the second cell starts at index 1 + 16.
    EXPECT_EQ(SplitMesh(4, grid, list), 1);
    ASSERT_EQ(list.size(), 1u + 2u * 16u);
    // Second cell's first sub-quad starts at the cell's top-left mesh point with its source position.
    EXPECT_EQ(list[1 + 16].vertices[0].u, 5.0);
    EXPECT_NEAR(list[1 + 16].vertices[0].x, 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(list[1 + 16].vertices[1].u, 5.0 + 5.0 / 4);

    // One step beyond an edge the inner neighbour is mirrored through the edge point; corners both ways.
    const TPointD left = MeshPointExtrapolated(grid, -1, 0), below = MeshPointExtrapolated(grid, 2, 2);
    // Point (-1, 0) is twice point (0, 0) minus point (1, 0): 0 - 10 = -10 and 0 - 1 = -1. Below
    // the last row, y is 2 * 9 - 2 = 16.
    EXPECT_EQ(left.x, -10.0);
    EXPECT_EQ(left.y, -1.0);
    EXPECT_EQ(below.x, 20.0);
    EXPECT_EQ(below.y, 16.0);
    const TPointD corner = MeshPointExtrapolated(grid, 3, -1);
    EXPECT_EQ(corner.x, 30.0);
    // Beyond column 2 the y values are 3 in row 0 and 10 in row 1. Mirroring upwards then gives 2
    // * 3 - 10 = -4.
    EXPECT_EQ(corner.y, 3.0 - 7.0);
    // An empty grid has no points to read and gives 0.
    EXPECT_EQ(MeshPointExtrapolated(TMeshGrid(), 0, 0).x, 0.0);

    TMeshGrid oneRow = grid;
    oneRow.rows = 1;
    oneRow.points.resize(3);
    // One row of points encloses no cell, so the split returns 0 and adds nothing.
    TQuadList empty;
    EXPECT_EQ(SplitMesh(4, oneRow, empty), 0);
    EXPECT_TRUE(empty.empty());
}

// Coverage: 0 leaves the pixel, other values scale the write; 1-bit draws only at 128 and more.
TEST(TransformKernels, CoverageLimitsTheWholeImageRenderer)
{
    CImageTile8 cover;
    ASSERT_TRUE(cover.Resize(8, 1));
    // 127 and 128 sit on either side of the 1-bit threshold, and 0 and 255 are the two ends that
    // the expected value below treats separately.
    const uint8_t values[8] = {0, 255, 128, 127, 0, 64, 255, 1};
    for (int x = 0; x < 8; ++x)
        cover.SetPixel(x, 0, values[x]);
    // The 8 x 1 quad lies exactly over the image, so column x of the source, coverage and
    // destination line up and each coverage value decides one pixel.
    TQuad quad = MakeFreeQuad(4, 0.5, 0, 1, 1, false, 8, 1);

    CImageTile8 src8, dst8;
    ASSERT_TRUE(src8.Resize(8, 1));
    ASSERT_TRUE(dst8.Resize(8, 1));
    for (int x = 0; x < 8; ++x)
        src8.SetPixel(x, 0, 200);
    EXPECT_TRUE(WarpQuadTiled8(TWarpParams(), dst8, src8, &cover, quad));
    CImageTile1 src1, dst1;
    ASSERT_TRUE(src1.Resize(8, 1));
    ASSERT_TRUE(dst1.Resize(8, 1));
    for (int x = 0; x < 8; ++x)
        src1.SetPixel(x, 0, 1);
    EXPECT_TRUE(WarpQuadTiled1(TWarpParams(), dst1, src1, &cover, quad));
    for (int x = 0; x < 8; ++x) {
        // Full coverage keeps the 200 unchanged, and other values scale it through Mul8. The
        // result is then blended over an empty destination, so the expected value starts from 0.
        const uint32_t a = values[x] == 255 ? 200u : TWarpParams::Mul8(values[x], 200);
        EXPECT_EQ(TransformKernelsAt(dst8, x, 0), values[x] ? BlendPixelValue8(0, 255, uint8_t(a)) : 0) << x;
        EXPECT_EQ(TransformKernelsAt(dst1, x, 0), values[x] >= 128 ? 1 : 0) << x;
    }
    // Two vertices enclose no area, so the renderer has to report failure. The null argument
    // stands for drawing without a coverage image.
    TQuad two;
    two.AddVertex(0, 0, 0, 0);
    two.AddVertex(5, 5, 5, 5);
    CImageTile32 src32, dst32;
    ASSERT_TRUE(src32.Resize(8, 8));
    ASSERT_TRUE(dst32.Resize(8, 8));
    EXPECT_FALSE(WarpQuadTiled32(TWarpParams(), dst32, src32, nullptr, two));
}
