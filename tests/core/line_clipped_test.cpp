#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/image/line_clipped.h"

namespace {

// The image as rows of '#' (changed) and '.' (still 0).
std::string Picture(const koru::CImage32& img)
{
    std::string s;
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            uint32_t p = 0;
            img.GetPixel(&p, x, y);
            s += p ? '#' : '.';
        }
        s += '\n';
    }
    return s;
}

}  // namespace

TEST(LineClipped, OutlinesAndLines)
{
    struct Case {
        int x, y, w, h;
        const char* picture;
    };
    const Case outlines[] = {
        {1, 1, 5, 3, ".......\n.#####.\n.#...#.\n.#####.\n.......\n"},
        {1, 1, 1, 1, ".......\n.##....\n.##....\n.......\n.......\n"},  // drawn as 2 x 2
        {-2, -1, 4, 3, ".#.....\n##.....\n.......\n.......\n.......\n"},  // clipped at the top left
    };
    for (const Case& c : outlines) {
        koru::CImage32 img(7, 5);
        img.Fill(0);
        DrawRectOutline(img, c.x, c.y, c.w, c.h, 0xFF000000u, 255);
        EXPECT_EQ(Picture(img), c.picture) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }

    // Each pixel is blended once at the opacity: a half-opaque outline is half-opaque at its corners too.
    koru::CImage32 img(7, 5);
    img.Fill(0);
    DrawRectOutline(img, 1, 1, 5, 3, 0xFFFFFFFFu, 128);
    uint32_t corner = 0, side = 0;
    img.GetPixel(&corner, 1, 1);
    img.GetPixel(&side, 1, 2);
    EXPECT_EQ(corner, side);
    EXPECT_EQ(corner >> 24, 128u);

    // A steep line far outside on both ends is clipped along its major axis; one pixel per row.
    koru::CImage32 line(5, 5);
    line.Fill(0);
    EXPECT_TRUE(DrawLineClipped(line, 2.0, -100.0, 2.0, 100.0, 0xFF000000u, 255));
    EXPECT_EQ(Picture(line), "..#..\n..#..\n..#..\n..#..\n..#..\n");
    line.Fill(0);
    EXPECT_TRUE(DrawLineClipped(line, 4.0, 0.0, 0.0, 2.0, 0xFF000000u, 255));  // drawn from the left end
    EXPECT_EQ(Picture(line), "....#\n..##.\n##...\n.....\n.....\n");
    EXPECT_FALSE(DrawLineClipped(line, -5.0, 1.0, -1.0, 3.0, 0xFF000000u, 255));
    EXPECT_FALSE(DrawLineClipped(line, 0.0, std::nan(""), 3.0, 3.0, 0xFF000000u, 255));
    EXPECT_FALSE(DrawLineClipped(line, 0.0, 0.0, INFINITY, 3.0, 0xFF000000u, 255));
}
