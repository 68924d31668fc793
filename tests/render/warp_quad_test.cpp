/*
 * Draws quads that carry source coordinates at their corners from tiled images and checks the
 * pixels that arrive. Single quads come first, then perspective splits and meshes, where one shape
 * becomes a list of smaller quads that must land where the exact map puts them. The last test
 * compares rows split over threads with the serial scan. Sources are mostly random images from
 * fixed seeds, so a pixel taken from the wrong place shows up and a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "core/image/image.h"
#include "core/image/point.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "render/warp_geometry.h"
#include "render/warp_quad.h"

namespace {

using namespace koru;

// Returns the pixel by value, so that it can be used directly inside an assertion or a comparison.
uint32_t WarpQuadAt(const CImageTile32& img, int x, int y)
{
    uint32_t v = 0;
    img.GetPixel(&v, x, y);
    return v;
}

// A failed ASSERT here returns from this helper only, and it is also why the function returns
// void. The alpha is forced to 255, so a drawn pixel can be compared with the source directly,
// without a blend with the destination.
void FillRandom(CImageTile32& img, int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    ASSERT_TRUE(img.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixel(x, y, rng() | 0xff000000u);
}

// Corners run top-left, top-right, bottom-right, bottom-left. The other quads here that are given
// corner by corner use the same order for their source coordinates, so vertices[2] is the corner
// at (u1, v1).
TQuad RectQuad(double x, double y, double w, double h, double u0, double v0, double u1, double v1)
{
    TQuad q;
    q.AddVertex(x, y, u0, v0);
    q.AddVertex(x + w, y, u1, v0);
    q.AddVertex(x + w, y + h, u1, v1);
    q.AddVertex(x, y + h, u0, v1);
    return q;
}

int CountDifferent(const CImageTile32& a, const CImageTile32& b)
{
    // Compares over the size of a, so b has to be at least as large.
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            n += WarpQuadAt(a, x, y) != WarpQuadAt(b, x, y);
    return n;
}

// A tool stand-in with the corner and mesh getters the quad builders read.
struct TFakeTool {
    TPointD corners[4];
    bool flipped = false;
    // These must agree with the 25 points of the mesh, since GetMeshPoint does no range check.
    int columns = 5, rows = 5;
    std::vector<TPointD> mesh = std::vector<TPointD>(25);
    const TPointD* GetCorner(int i) const { return &corners[i]; }
    bool IsFlipped() const { return flipped; }
    int GetMeshColumns() const { return columns; }
    int GetMeshRows() const { return rows; }
    // Points are stored row by row: column 2 of row 1 is element 1 * 5 + 2 = 7.
    const TPointD* GetMeshPoint(int c, int r) const { return &mesh[size_t(r * columns + c)]; }
};

TEST(WarpQuad, FreeTransformWithFlipMirrorsAboutTheCentre)
{
    CImageTile32 src, plain, flipped;
    FillRandom(src, 40, 30, 3);
    ASSERT_TRUE(plain.Resize(100, 80));
    ASSERT_TRUE(flipped.Resize(100, 80));
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        // Both images are reused by the three filter modes, so leftovers of the mode before must
        // go first.
        plain.Clear();
        flipped.Clear();
        TWarpParams params;
        params.filter = mode;
        // Centre (50, 40), no turn, scale 1. The 40 x 30 source then covers x 30 to 69 and y 25 to
        // 54, which are the bounds of the pixel loop below.
        TTransformPlacement pl{50, 40, 0, 1, 1, 0};
        TQuad q0, q1;
        TransformQuadVertices(pl, 0, 0, 40, 30, q0);
        pl.flip = 1;
        TransformQuadVertices(pl, 0, 0, 40, 30, q1);
        EXPECT_TRUE(WarpQuad32To32(params, plain, src, nullptr, q0));
        EXPECT_TRUE(WarpQuad32To32(params, flipped, src, nullptr, q1));
        // The mirror image of column x is 99 - x, because the first and last columns add up to 30
        // + 69 = 99. The loop covers the quad exactly, so its edge columns are compared too.
        for (int y = 25; y < 55; ++y)
            for (int x = 30; x < 70; ++x)
                ASSERT_EQ(WarpQuadAt(flipped, x, y), WarpQuadAt(plain, 99 - x, y)) << x << "," << y;
        // Only mode 0 is held to an exact source pixel, at the quad's top-left corner. Without
        // this the mirror test would also pass on two images that are wrong in the same way.
        if (mode == 0) {
            EXPECT_EQ(WarpQuadAt(plain, 30, 25), WarpQuadAt(src, 0, 0));
        }
    }
}

TEST(WarpQuad, QuadsBesideTheDestinationDrawNothingAndACrossingOneIsClipped)
{
    CImageTile32 src, dst;
    FillRandom(src, 64, 16, 5);
    ASSERT_TRUE(dst.Resize(32, 16));
    TWarpParams params;
    // The first quad ends exactly at x = 0 and the second starts exactly at x = 32, the
    // destination's width. Both count as success although nothing is drawn, and the used rectangle
    // stays empty.
    EXPECT_TRUE(WarpQuad32To32(params, dst, src, nullptr, RectQuad(-64, 0, 64, 16, 0, 0, 64, 16)));
    EXPECT_TRUE(WarpQuad32To32(params, dst, src, nullptr, RectQuad(32, 0, 64, 16, 0, 0, 64, 16)));
    EXPECT_EQ(dst.GetUsedRect().w, 0);
    // Crossing x = 0: the source coordinates advance with the clip.
    EXPECT_TRUE(WarpQuad32To32(params, dst, src, nullptr, RectQuad(-20, 0, 64, 16, 0, 0, 64, 16)));
    // The quad starts at x = -20 at scale 1, so column 0 shows source column 20 and column 31
    // shows column 51. A clip that moved only the edge would show source column 0 at the left.
    for (int x = 0; x < 32; ++x)
        ASSERT_EQ(WarpQuadAt(dst, x, 5), WarpQuadAt(src, x + 20, 5)) << x;
    // Two vertices do not make a quad. Unlike a quad that lies outside, this is reported as
    // failure.
    TQuad two;
    two.AddVertex(0, 0, 0, 0);
    two.AddVertex(5, 5, 5, 5);
    EXPECT_FALSE(WarpQuad32To32(params, dst, src, nullptr, two));
}

TEST(WarpQuad, OneBitSourcesKeepHardEdgesInEveryMode)
{
    CImageTile1 src;
    ASSERT_TRUE(src.Resize(16, 16));
    // Cells 3 wide and 5 high give edges at uneven distances across and down.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            src.SetPixel(x, y, uint8_t((x / 3 + y / 5) & 1));
    for (int mode = 0; mode < 3; ++mode) {
        CImageTile32 dst;
        ASSERT_TRUE(dst.Resize(40, 40));
        TWarpParams params;
        params.filter = mode;
        params.colour = 0xff102030u;
        // Scaled by 2.3 so that bilinear weights would show up.
        EXPECT_TRUE(WarpQuad1To32(params, dst, src, nullptr, RectQuad(1, 1, 36.8, 36.8, 0, 0, 16, 16)));
        // The quad covers about 36.8 * 36.8 = 1354 pixels and about half of the cells are set, so
        // 300 is a loose floor. It keeps the loop from passing on an image with no set pixels at
        // all.
        int set = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint32_t p = WarpQuadAt(dst, x, y);
                // A clear bit writes the colour at alpha 0.
                ASSERT_TRUE((p >> 24) == 0 || p == 0xff102030u) << mode << " " << x << "," << y << " " << std::hex << p;
                set += (p >> 24) != 0;
            }
        EXPECT_GT(set, 300);
    }
}

TEST(WarpQuad, WriteStepsOfThePairs)
{
    // 8, 16 and 64-bit sources, a clip mask, and the plain 16-bit lerp.
    CImageTile8 s8;
    CImageTile16 s16;
    CImageTile64 s64;
    ASSERT_TRUE(s8.Resize(8, 8) && s16.Resize(8, 8) && s64.Resize(8, 8));
    s8.FillUniform8(0x80);
    s16.FillUniform16(0xff00);
    s64.FillUniform64(0xffff123456789abcull);
    const TQuad q = RectQuad(0, 0, 8, 8, 0, 0, 8, 8);
    TWarpParams params;
    params.colour = 0xff204060u;
    CImageTile32 d;
    ASSERT_TRUE(d.Resize(8, 8));
    WarpQuad8To32(params, d, s8, nullptr, q);
    // The 8-bit source value becomes the alpha and the colour comes from the parameters: 0x80 with
    // 0x204060.
    EXPECT_EQ(WarpQuadAt(d, 3, 3), 0x80204060u);
    d.Clear();
    WarpQuad16To32(params, d, s16, nullptr, q);
    // A 16-bit source is coverage as well; 0xff00 already comes out as the full alpha 0xff.
    EXPECT_EQ(WarpQuadAt(d, 3, 3), 0xff204060u);
    d.Clear();
    WarpQuad64To32(params, d, s64, nullptr, q);
    // A 64-bit source brings its own colour, and each 16-bit channel keeps its high byte: ffff
    // 1234 5678 9abc gives ff 12 56 9a.
    EXPECT_EQ(WarpQuadAt(d, 3, 3), 0xff12569au);

    CImageTile8 clip;
    ASSERT_TRUE(clip.Resize(8, 8));
    // A single mask pixel is open. Its right neighbour must remain 0 although the source covers it
    // as well.
    clip.SetPixel(2, 2, 255);
    d.Clear();
    WarpQuad16To32(params, d, s16, &clip, q);
    EXPECT_EQ(WarpQuadAt(d, 2, 2), 0xff204060u);
    EXPECT_EQ(WarpQuadAt(d, 3, 2), 0u);

    CImage16 plain(8, 8);
    plain.Fill(0);
    CImageTile16 full;
    ASSERT_TRUE(full.Resize(8, 8));
    full.FillUniform16(0xffff);
    WarpQuad16To16(params, plain, full, nullptr, q);
    // Full coverage has to reach the end value exactly, not stop one short of 0xffff.
    EXPECT_EQ(*plain.PixelPtr(4, 4), 0xffff);
}

TEST(WarpDistort, BowTieRefusesPerspectiveAndTheGridStillDraws)
{
    TQuad bow;
    // The side from (0, 0) to (60, 60) and the side from (60, 0) to (0, 60) cross at (30, 30), so
    // no projective map takes the source rectangle onto this outline.
    bow.AddVertex(0, 0, 0, 0);
    bow.AddVertex(60, 60, 32, 0);
    bow.AddVertex(60, 0, 32, 32);
    bow.AddVertex(0, 60, 0, 32);
    TQuadList list;
    EXPECT_FALSE(SubdividePerspective(3, bow, list));
    EXPECT_TRUE(list.empty());

    CImageTile32 src, dst;
    FillRandom(src, 32, 32, 9);
    ASSERT_TRUE(dst.Resize(64, 64));
    TWarpParams params;
    // A refused split must leave the destination untouched. WarpGrid32To32 then accepts the same
    // corners, which makes it usable for shapes the perspective path turns down.
    EXPECT_FALSE(WarpPerspective32To32(params, dst, src, bow, 3));
    EXPECT_EQ(dst.GetUsedRect().w, 0);
    WarpGrid32To32(params, dst, src, bow, 10);
    EXPECT_GT(dst.GetUsedRect().w, 0);
}

TEST(WarpDistort, ParallelogramMatchesTheAffineMap)
{
    TQuad par;
    par.AddVertex(10, 5, 0, 0);
    par.AddVertex(90, 15, 64, 0);
    par.AddVertex(100, 75, 64, 48);
    par.AddVertex(20, 65, 0, 48);
    TQuadList list;
    ASSERT_TRUE(SubdividePerspective(3, par, list));
    // Every level of depth splits a cell into four, so depth 3 gives 4 * 4 * 4 = 64 quads.
    ASSERT_EQ(list.size(), 64u);
    // Every sub-vertex is the affine image of its source coordinates.
    for (const TQuad& q : list)
        for (int i = 0; i < 4; ++i) {
            const TQuadVertex& v = q.vertices[i];
            // s and t run from 0 to 1 across the source. The corner (10, 5) plus s times the side
            // (80, 10) plus t times the side (10, 60) gives the position; s = t = 1 gives (100,
            // 75), the third vertex.
            const double s = v.u / 64, t = v.v / 48;
            EXPECT_NEAR(v.x, 10 + 80 * s + 10 * t, 1e-6);
            EXPECT_NEAR(v.y, 5 + 10 * s + 60 * t, 1e-6);
        }
    CImageTile32 src, affine, persp;
    FillRandom(src, 64, 48, 11);
    ASSERT_TRUE(affine.Resize(110, 80) && persp.Resize(110, 80));
    TWarpParams params;
    WarpQuad32To32(params, affine, src, nullptr, par);
    EXPECT_TRUE(WarpPerspective32To32(params, persp, src, par, 3));
    // Sub-quad seams may round a pixel the other way.
    EXPECT_LE(CountDifferent(affine, persp), 110 * 80 / 100);
}

TEST(WarpDistort, TrapezoidSplitsAtTheDiagonalsCrossing)
{
    // A road seen in perspective: the source's centre lies where the diagonals cross, far up the quad.
    TQuad trap;
    trap.AddVertex(40, 0, 0, 0);
    trap.AddVertex(60, 0, 64, 0);
    trap.AddVertex(100, 100, 64, 64);
    trap.AddVertex(0, 100, 0, 64);
    TQuadList list;
    ASSERT_TRUE(SubdividePerspective(1, trap, list));
    ASSERT_EQ(list.size(), 4u);
    const TQuadVertex& c = list[0].vertices[2];  // bottom-right of the top-left cell
    // The diagonals (40, 0) to (100, 100) and (60, 0) to (0, 100) meet one sixth of the way down,
    // at (50, 16.67). Halving the sides instead would put the source's centre at y = 50.
    EXPECT_NEAR(c.x, 50, 1e-9);
    EXPECT_NEAR(c.y, 100.0 / 6, 1e-9);
    EXPECT_DOUBLE_EQ(c.u, 32);
    EXPECT_DOUBLE_EQ(c.v, 32);
    // The vertical sides of a rectangle-like cell are taken exactly vertical.
    TQuad rect = RectQuad(0, 0, 40, 40, 0, 0, 8, 8);
    list.clear();
    ASSERT_TRUE(SubdividePerspective(3, rect, list));
    EXPECT_EQ(list.size(), 64u);
    // Depth 3 cuts the square into 8 x 8 cells of 5 pixels, listed row by row. Cell 9 is column 1
    // of row 1, so its first corner is (5, 5).
    EXPECT_NEAR(list[9].vertices[0].x, 5, 1e-9);
    EXPECT_NEAR(list[9].vertices[0].y, 5, 1e-9);
}

// Shapes whose left and right sides stay vertical: a rectangle in the coordinates of a tile that is not the
// first, and a rectangle with one corner dragged straight up or down. Their cells have nearly vertical
// sides, whose crossings were lost to rounding (sub-quads tens to thousands of pixels off, or a split
// refused). Every sub-vertex must be the projective image of its source coordinates.
TEST(WarpDistort, NearlyVerticalSidesFollowTheProjectiveMap)
{
    struct Case {
        // Corner positions in the quad's order, then the source size and the split depth. The
        // first case is a plain 450 x 325 rectangle starting at (-256, -256); the others drag one
        // right-hand corner by 50 or 60 pixels, and the third is the second moved by -128 both
        // ways.
        double x[4], y[4];
        double w, h;
        int depth;
    } cases[] = {
        {{-256, 194, 194, -256}, {-256, -256, 69, 69}, 450, 325, 3},
        {{0, 400, 400, 0}, {0, 0, 240, 300}, 400, 300, 6},
        {{-128, 272, 272, -128}, {-128, -128, 112, 172}, 400, 300, 3},
        {{0, 300, 300, 0}, {0, 50, 200, 200}, 300, 200, 6},
    };
    for (const Case& c : cases) {
        // The unit square onto the quad (corners in the quad's order).
        const double dx1 = c.x[1] - c.x[2], dx2 = c.x[3] - c.x[2], dx3 = c.x[0] - c.x[1] + c.x[2] - c.x[3];
        const double dy1 = c.y[1] - c.y[2], dy2 = c.y[3] - c.y[2], dy3 = c.y[0] - c.y[1] + c.y[2] - c.y[3];
        // The cross product of the two sides that meet at corner 2; it is zero only if corners 1,
        // 2 and 3 lie on one line, which none of the cases has.
        const double den = dx1 * dy2 - dx2 * dy1;
        // These two terms carry the perspective and are both 0 for a rectangle or parallelogram.
        // In the second case den = -96000, g = -24000 / -96000 = 0.25 and k = 0.
        const double g = (dx3 * dy2 - dx2 * dy3) / den, k = (dx1 * dy3 - dx3 * dy1) / den;
        // In the second case a = 400 + 0.25 * 400 = 500, so s = 1 maps to 500 / 1.25 = 400, the
        // right side. With e = 300, the corner s = t = 1 gets y = 300 / 1.25 = 240.
        const double a = c.x[1] - c.x[0] + g * c.x[1], b = c.x[3] - c.x[0] + k * c.x[3];
        const double d = c.y[1] - c.y[0] + g * c.y[1], e = c.y[3] - c.y[0] + k * c.y[3];
        TQuad quad;
        const double us[4] = {0, c.w, c.w, 0}, vs[4] = {0, 0, c.h, c.h};
        for (int i = 0; i < 4; ++i)
            quad.AddVertex(c.x[i], c.y[i], us[i], vs[i]);
        TQuadList list;
        ASSERT_TRUE(SubdividePerspective(c.depth, quad, list)) << int(&c - cases);
        // Four to the power of the depth: 64 cells at depth 3 and 4096 at depth 6.
        ASSERT_EQ(list.size(), size_t(1) << (2 * c.depth));
        double worst = 0;
        for (const TQuad& q : list)
            for (int i = 0; i < 4; ++i) {
                const TQuadVertex& v = q.vertices[i];
                const double s = v.u / c.w, t = v.v / c.h, z = g * s + k * t + 1;
                // Measures the distance in destination pixels between the exact image of the
                // vertex's source coordinates and its stored position. Only the largest is kept,
                // so one bad vertex among thousands is enough to fail.
                worst = std::max(worst, std::hypot((a * s + b * t + c.x[0]) / z - v.x, (d * s + e * t + c.y[0]) / z - v.y));
            }
        EXPECT_LT(worst, 1e-6) << int(&c - cases);
    }
}

TEST(WarpMesh, RegularMeshIsACopyAndGridsFollowTheTool)
{
    TFakeTool tool;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            tool.mesh[size_t(r * 5 + c)] = TPointD(c * 16.0, r * 12.0);
    TMeshGrid grid;
    BuildMeshGrid(grid, tool, 64, 48);
    ASSERT_EQ(grid.points.size(), 25u);
    EXPECT_DOUBLE_EQ(grid.At(4, 4).u, 64);
    EXPECT_DOUBLE_EQ(grid.At(2, 1).v, 12);
    // Reflection beyond the border.
    EXPECT_DOUBLE_EQ(grid.Extrapolated(-1, 0).x, -16);
    EXPECT_DOUBLE_EQ(grid.Extrapolated(5, 5).y, 60);
    TQuadList quads;
    BuildMeshQuads(8, grid, quads);
    // The 16 mesh cells are each divided into 8 x 8 quads.
    ASSERT_EQ(quads.size(), 16u * 64u);

    CImageTile32 src, dst;
    FillRandom(src, 64, 48, 13);
    ASSERT_TRUE(dst.Resize(64, 48));
    TWarpParams params;
    WarpMesh32To32(params, dst, src, quads, 1.0, 0, 0);
    EXPECT_EQ(CountDifferent(src, dst), 0);

    // Distort corners to tile pixels, flipped.
    tool.corners[0] = TPointD(100, 100);
    tool.corners[1] = TPointD(200, 100);
    tool.corners[2] = TPointD(200, 150);
    tool.corners[3] = TPointD(100, 150);
    tool.flipped = true;
    TQuad q;
    // The tile origin is subtracted before scaling: (100 - 64) * 0.5 = 18 and (150 - 64) * 0.5 =
    // 43. The flip leaves the positions alone and swaps the source's left and right, so the first
    // vertex gets u = 64.
    DistortQuadVertices(q, tool, 64, 48, 0.5, TRect{64, 64, 128, 128});
    ASSERT_EQ(q.count, 4);
    EXPECT_DOUBLE_EQ(q.vertices[0].x, 18);
    EXPECT_DOUBLE_EQ(q.vertices[2].y, 43);
    EXPECT_DOUBLE_EQ(q.vertices[0].u, 64);
    EXPECT_DOUBLE_EQ(q.vertices[1].u, 0);
}

// Large quads split into bands of tile rows for a caller on no parallel task give the serial scan's pixels:
// upright and turned, over a destination partly drawn on, through a clip mask; a caller in a job slot
// draws serially through that slot.
TEST(WarpQuadThreaded, SplitRowsMatchTheSerialScan)
{
    CImageTile32 src, before;
    ASSERT_TRUE(src.Resize(600, 500));
    std::mt19937 rng(21);
    // About one pixel in five gets an alpha below 128 and the rest are opaque. Blending therefore
    // depends on what the destination already holds, and a row drawn twice or left out would show.
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 600; ++x)
            src.SetPixel(x, y, (rng() % 5 == 0) ? (rng() & 0x7FFFFFFFu) : (rng() | 0xFF000000u));
    ASSERT_TRUE(before.Resize(700, 650));
    // Only rows 200 to 419 are filled, so the quads pass over both empty and drawn parts.
    for (int y = 200; y < 420; ++y)
        for (int x = 0; x < 700; ++x)
            before.SetPixel(x, y, rng());
    CImageTile8 clip;
    ASSERT_TRUE(clip.Resize(700, 650));
    // The mask runs through all values from 0 to 255, so partial coverage is compared as well as
    // open and closed pixels.
    for (int y = 0; y < 650; ++y)
        for (int x = 0; x < 700; ++x)
            clip.SetPixel(x, y, uint8_t((x * 3 + y) & 255));
    TQuad turned;
    turned.AddVertex(40.5, 10.2, 0, 0);
    turned.AddVertex(650.0, 90.7, 600, 0);
    turned.AddVertex(560.3, 640.1, 600, 500);
    turned.AddVertex(-30.0, 520.9, 0, 500);
    struct Case {
        const char* name;
        TQuad quad;
        int filter;
        const CImageTile8* clip;
    };
    const Case cases[] = {
        {"upright, shrunk", RectQuad(3.3, 37.4, 420.6, 590.2, 0, 0, 600, 500), 1, nullptr},
        {"upright, enlarged past the edges", RectQuad(-50, -20, 900, 800, 10, 10, 590, 490), 1, nullptr},
        {"turned", turned, 2, nullptr},
        {"clipped", RectQuad(0, 0, 700, 650, 0, 0, 600, 500), 0, &clip},
    };
    // A fixed count keeps the split from depending on the machine's number of cores.
    SetThreadCountOverride(4);
    for (const Case& c : cases) {
        TWarpParams params;
        params.filter = c.filter;
        CImageTile32 want, split, inSlot;
        // Drawing blends onto what is there, so each of the three runs needs its own copy of the
        // same starting image.
        ASSERT_TRUE(want.CopyFrom(before) && split.CopyFrom(before) && inSlot.CopyFrom(before));
        ASSERT_TRUE(WarpQuad32To32(params, want, src, c.clip, c.quad));
        // Slot -1 stands for a caller outside any parallel task, which may split the rows. Slot 2
        // below stands for a caller already inside a job, which may not.
        ASSERT_TRUE(WarpQuad32To32InSlot(params, split, src, c.clip, c.quad, -1));
        ASSERT_TRUE(WarpQuad32To32InSlot(params, inSlot, src, c.clip, c.quad, 2));
        EXPECT_EQ(CountDifferent(want, split), 0) << c.name;
        EXPECT_EQ(CountDifferent(want, inSlot), 0) << c.name;
    }
    SetThreadCountOverride(0);
}

}  // namespace
