#include <gtest/gtest.h>

#include "brush/pixel_disc_dabs.h"
#include "brush/tip_profile.h"

using namespace koru;

namespace {

TDiscPainter8 CopyPainter(uint8_t opacity, bool antialias = true)
{
    TDiscPainter8 p;
    p.colour = 255;
    p.opacity = opacity;
    p.antialias = antialias;
    p.gridSize = 4;
    p.stepX = p.stepY = 1;
    p.lerp = 1;
    return p;
}

// A 64 x 32 8-bit image whose pixel (x, y) holds x.
void FillColumns(CImageTile<CImage8, 128>& image)
{
    image.Resize(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            image.SetPixel(x, y, uint8_t(x));
}

}  // namespace

TEST(OffsetCopyDab, ReadsWrappedAndNegativeMultiplesOfTheWidthAreNoOffset)
{
    struct Case {
        int dx, dy;
        int sourceColumn;  // what pixel (1, 10) takes
    };
    const Case cases[] = {{0, 0, 1}, {-64, 0, 1}, {-128, 5, 1}, {10, 0, 11}, {-3, 0, 62}, {64 * 9 + 2, -32, 3}};
    for (const Case& c : cases) {
        CImageTile<CImage8, 128> image;
        FillColumns(image);
        EXPECT_TRUE(DrawOffsetCopyDab8(CopyPainter(255), image, TDisc{1.5, 10.5, 0.75}, nullptr, c.dx, c.dy));
        uint8_t v = 0;
        image.GetPixel(&v, 1, 10);
        EXPECT_EQ(v, c.sourceColumn) << c.dx;
    }
}

TEST(OffsetCopyDab, StrengthEntersOnce)
{
    // 70 % opacity onto a 1-bit layer sets the bits inside the disc (alpha 178 of 255).
    CImageTile<CImage1, 128> bits;
    bits.Resize(64, 64);
    for (int x = 40; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            bits.SetPixel(x, y, 1);
    EXPECT_TRUE(DrawOffsetCopyDab1(CopyPainter(178), bits, TDisc{16, 16, 8}, nullptr, 30, 0));
    uint8_t b = 0;
    bits.GetPixel(&b, 16, 16);
    EXPECT_EQ(b, 1);
    bits.GetPixel(&b, 30, 16);
    EXPECT_EQ(b, 0);

    // 8 bits: a whole pixel lerps by f x m; a half-open mask halves it.
    CImageTile<CImage8, 128> image;
    image.Resize(64, 64);
    image.SetPixel(50, 20, 200);
    CImageTile<CImage8, 128> mask;
    mask.Resize(64, 64);
    mask.FillUniform(255);
    mask.SetPixel(20, 20, 128);
    TDabMaskTexture m;
    m.mask = &mask;
    EXPECT_TRUE(DrawOffsetCopyDab8(CopyPainter(128), image, TDisc{20, 20, 6}, &m, 30, 0));
    uint8_t v = 0;
    image.GetPixel(&v, 20, 20);
    EXPECT_NEAR(v, 200 * 64 / 255, 1);
    // Without antialias an edge pixel is all or nothing; a mask pixel outside the mask reads 0.
    m.dx = 100;
    EXPECT_TRUE(DrawOffsetCopyDab8(CopyPainter(255, false), image, TDisc{50, 40, 6}, &m, 0, -20));
    image.GetPixel(&v, 50, 40);
    EXPECT_EQ(v, 0);
}

TEST(OffsetCopyDab, SoftAndBadDiscs)
{
    CImageTile<CImage8, 128> image;
    FillColumns(image);
    TDiscPainter8 soft = CopyPainter(255);
    soft.useProfile = 1;
    // Below half a pixel a soft dab draws nothing but is not an error.
    EXPECT_TRUE(DrawOffsetCopyDab8(soft, image, TDisc{20, 20, 0.45}, nullptr, 5, 0));
    EXPECT_FALSE(DrawOffsetCopyDab8(soft, image, TDisc{20, 20, 0}, nullptr, 5, 0));
    EXPECT_FALSE(DrawOffsetCopyDab8(soft, image, TDisc{500, 20, 4}, nullptr, 5, 0));
    uint8_t v = 0;
    image.GetPixel(&v, 20, 20);
    EXPECT_EQ(v, 20);
    // A soft dab keeps its strongest copy at the centre and none at the rim.
    EXPECT_TRUE(DrawOffsetCopyDab8(soft, image, TDisc{20, 20, 8}, nullptr, 20, 0));
    image.GetPixel(&v, 20, 20);
    EXPECT_GT(v, 36);
    image.GetPixel(&v, 28, 20);
    EXPECT_EQ(v, 28);
    // A sub-sample count below 1 counts as 1.
    TDiscPainter8 none = CopyPainter(255);
    none.gridSize = 0;
    EXPECT_TRUE(DrawOffsetCopyDab8(none, image, TDisc{40.5, 5.5, 1.2}, nullptr, 1, 0));
    image.GetPixel(&v, 40, 5);
    EXPECT_EQ(v, 41);
}

TEST(SmudgeDab, PixelsMoveTowardTheSnapshotAtTheAnchor)
{
    CImageTile<CImage16, 128> target, source;
    target.Resize(256, 64);
    source.Resize(256, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            source.SetPixel(x, y, uint16_t(x < 128 ? 60000 : 0));
    TDiscPainter16 p;
    p.colour = 65535;
    p.opacity = 65535;
    p.gridSize = 5;
    // The previous dab was at (100, 30): pixel (200, 30) of a dab at (200, 30) takes source (100, 30).
    EXPECT_TRUE(DrawSmudgeDab16(p, target, TDisc{200, 30, 10}, nullptr, source, 100, 30));
    uint16_t v = 0;
    target.GetPixel(&v, 200, 30);
    EXPECT_EQ(v, 60000);
    target.GetPixel(&v, 215, 30);
    EXPECT_EQ(v, 0);
    // Half strength halves the step; the anchor is clamped into the source.
    p.opacity = 32768;
    EXPECT_TRUE(DrawSmudgeDab16(p, target, TDisc{60, 30, 4}, nullptr, source, -500, 30));
    target.GetPixel(&v, 60, 30);
    EXPECT_NEAR(v, 30000, 2);
    // Mask: a zero mask pixel is left alone; a row outside the mask is skipped.
    CImageTile<CImage8, 128> mask;
    mask.Resize(256, 40);
    mask.FillUniform(255);
    mask.SetPixel(150, 30, 0);
    TDabMaskTexture m;
    m.mask = &mask;
    p.opacity = 65535;
    EXPECT_TRUE(DrawSmudgeDab16(p, target, TDisc{150, 36, 8}, &m, source, 50, 36));
    target.GetPixel(&v, 150, 30);
    EXPECT_EQ(v, 0);
    target.GetPixel(&v, 151, 30);
    EXPECT_EQ(v, 59766);  // an open mask gives (255 x 65536) >> 8 = 65280 of strength
    target.GetPixel(&v, 150, 42);
    EXPECT_EQ(v, 0);
    // A soft smudge below a radius of 2 draws nothing; a zero radius is refused.
    p.useProfile = 1;
    EXPECT_TRUE(DrawSmudgeDab16(p, target, TDisc{20, 10, 1.9}, nullptr, source, 20, 10));
    target.GetPixel(&v, 20, 10);
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(DrawSmudgeDab16(p, target, TDisc{20, 10, 0}, nullptr, source, 20, 10));
}

TEST(SmudgeDab, AliasedEdgeTakesFullStrengthFromHalfCoverage)
{
    CImageTile<CImage16, 128> target, source;
    target.Resize(32, 32);
    source.Resize(32, 32);
    source.FillUniform(65535);
    TDiscPainter16 p;
    p.colour = 65535;
    p.opacity = 65535;
    p.antialias = 0;
    p.gridSize = 8;
    EXPECT_TRUE(DrawSmudgeDab16(p, target, TDisc{16.0, 16.0, 2.5}, nullptr, source, 16, 16));
    int full = 0, partial = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint16_t v = 0;
            target.GetPixel(&v, x, y);
            full += v == 65535;
            partial += v != 0 && v != 65535;
        }
    EXPECT_EQ(partial, 0);
    EXPECT_GT(full, 12);
    EXPECT_LT(full, 32);
}

TEST(DisplacementDab, StrengthReachesTheMapOnlyWithASnapshot)
{
    CImageTile<CImage64, 128> map, snapshot;
    map.Resize(128, 128);
    snapshot.Resize(128, 128);
    TDiscPainter64 p;
    p.opacity = 65535;
    p.useProfile = 1;
    p.gridSize = 5;
    p.displacementKind = 0;  // toward the centre
    p.displacementStrength = 50;
    EXPECT_TRUE(DrawDisplacementDab64(p, map, TDisc{64, 64, 20}, nullptr));
    EXPECT_FALSE(map.HasTiles());
    p.displacementSource = &snapshot;
    EXPECT_TRUE(DrawDisplacementDab64(p, map, TDisc{64, 64, 20}, nullptr));
    uint64_t left = 0, right = 0;
    map.GetPixel(&left, 56, 64);
    map.GetPixel(&right, 72, 64);
    // Pixels left of the centre are pulled right (positive x), right of it left.
    EXPECT_GT(int32_t(uint32_t(left)), 0);
    EXPECT_LT(int32_t(uint32_t(right)), 0);
    EXPECT_FALSE(DrawDisplacementDab64(p, map, TDisc{64, 64, -1}, nullptr));
}
