#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/blend/blend_kernels.h"
#include "core/image/image.h"
#include "core/tile/tiled_image.h"

using koru::CImage32;
using koru::CImageTile1;
using koru::CImageTile32;

TEST(TiledBitsResize, SameSizeEmptiesAndWidthsRoundUpToTiles)
{
    CImageTile1 bits;
    ASSERT_TRUE(bits.Resize(129, 5));
    EXPECT_EQ(bits.TilesX(), 2);
    EXPECT_EQ(bits.TilesY(), 1);
    // One bit per pixel: a row buffer holds 2 x 128 / 8 bytes.
    EXPECT_EQ(size_t(bits.TilesX()) * CImageTile1::kChunkBytes, 32u);
    ASSERT_NE(bits.RowBuffer(), nullptr);
    bits.SetPixel(128, 4, 1);
    bits.SetTileValue(0, 0, 1);
    EXPECT_TRUE(bits.Resize(129, 5));
    EXPECT_FALSE(bits.IsNotEmpty());
    EXPECT_EQ(bits.Width(), 129);
    EXPECT_FALSE(bits.Resize(0, 5));
}

TEST(TiledAlphaLockedBlend, KeepsAlphaAndCreatesTilesOnlyForChanges)
{
    CImageTile32 img;
    img.Resize(200, 10);
    img.SetTileValue(0, 0, 0xFF0000FFu);
    img.SetTileValue(1, 0, 0x80FFFFFFu);
    // Painting the uniform colour itself, or outside the image, creates nothing.
    img.BlendPixelAlphaLocked(5, 5, 0xFF0000FFu, 255);
    img.BlendPixelAlphaLocked(-1, 5, 0xFFFF0000u, 255);
    img.BlendPixelAlphaLocked(200, 5, 0xFFFF0000u, 255);
    EXPECT_EQ(img.GetTile(0, 0), nullptr);
    EXPECT_EQ(img.GetTile(1, 0), nullptr);
    // Any other colour is mixed into the pixel as the plain image's blend does, its alpha kept.
    img.BlendPixelAlphaLocked(130, 5, 0xFFFF0000u, 128);
    ASSERT_NE(img.GetTile(1, 0), nullptr);
    uint32_t got = 0, want = 0x80FFFFFFu;
    const uint32_t red = 0xFFFF0000u;
    BlendPixelAlphaLocked32(&want, &red, 128);
    img.GetPixel(&got, 130, 5);
    EXPECT_EQ(got, want);
    EXPECT_EQ(got >> 24, 0x80u);
    img.GetPixel(&got, 131, 5);
    EXPECT_EQ(got, 0x80FFFFFFu);
}

TEST(ImageBorder, OutlineOfTheWholeImage)
{
    // Each outline pixel is blended once, at the pixel mode's opacity.
    struct Case {
        int w, h;
        const char* picture;
    };
    const Case cases[] = {
        {4, 3, "####\n#..#\n####\n"},
        {3, 4, "###\n#.#\n#.#\n###\n"},
    };
    for (const Case& c : cases) {
        CImage32 img(c.w, c.h);
        img.Fill(0);
        img.DrawBorder(0xFF000000u, 192);
        std::string s;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                uint32_t p = 0;
                img.GetPixel(&p, x, y);
                s += p == 0 ? '.' : (p == 0xC0000000u ? '#' : '?');
            }
            s += '\n';
        }
        EXPECT_EQ(s, c.picture) << c.w << "x" << c.h;
    }
}
