#include <gtest/gtest.h>

#include <string>

#include "core/image/image.h"
#include "core/util/display_scale.h"
#include "ui/panels/panel_drawing.h"

namespace {

// The image as rows of '#' (changed) and '.' (still 0).
std::string FramePicture(const koru::CImage32& img)
{
    std::string s;
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x)
            s += *img.PixelAt(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

struct PanelScaleGuard {
    ~PanelScaleGuard() { SetDisplayScale(1.0); }
};

}  // namespace

// The frame is max(1, trunc(scale)) rings thick; the inset moves it outward by that many pixels per unit.
TEST(PanelDrawing, FrameScaled)
{
    PanelScaleGuard guard;
    struct Case {
        double scale;
        int x, y, w, h, inset;
        const char* picture;
    };
    const Case cases[] = {
        {1.0, 2, 2, 4, 3, 0,
         "........\n........\n..####..\n..#..#..\n..####..\n........\n........\n"},
        {1.5, 2, 2, 4, 3, 1,
         "........\n.######.\n.#....#.\n.#....#.\n.#....#.\n.######.\n........\n"},
        {2.0, 2, 2, 4, 3, 0,
         "........\n........\n..####..\n..####..\n..####..\n........\n........\n"},
        {2.5, 3, 3, 2, 1, 1,
         "........\n.######.\n.######.\n.##..##.\n.######.\n.######.\n........\n"},
        {1.0, 1, 1, 6, 5, -1,
         "........\n........\n..####..\n..#..#..\n..####..\n........\n........\n"},
        {1.0, 3, 2, 1, 3, 0,  // a width of 1 is drawn 2 wide
         "........\n........\n...##...\n...##...\n...##...\n........\n........\n"},
    };
    for (const Case& c : cases) {
        SetDisplayScale(c.scale);
        koru::CImage32 img(8, 7);
        img.Fill(0);
        DrawFrameScaled(img, c.x, c.y, c.w, c.h, c.inset, 0xFF000000u, 255);
        EXPECT_EQ(FramePicture(img), c.picture) << "scale " << c.scale << " inset " << c.inset;
    }
}

// Ten rows about y, full width from x, the same at every UI scale; rows beyond the image are cut.
TEST(PanelDrawing, DropLine)
{
    PanelScaleGuard guard;
    SetDisplayScale(2.0);
    koru::CImage32 img(5, 12);
    img.Fill(0);
    DrawDropLine(img, 1, 6, 3, 0xFFFFFFFFu);
    const uint32_t alphas[12] = {0, 48, 64, 128, 192, 192, 192, 192, 128, 64, 48, 0};
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(*img.PixelAt(0, y), 0u) << y;
        EXPECT_EQ(*img.PixelAt(4, y), 0u) << y;
        for (int x = 1; x <= 3; ++x)
            EXPECT_EQ(*img.PixelAt(x, y) >> 24, alphas[y]) << x << "," << y;
    }
    koru::CImage32 edge(3, 3);
    edge.Fill(0);
    DrawDropLine(edge, 0, 0, 3, 0xFFFFFFFFu);
    EXPECT_EQ(*edge.PixelAt(0, 0) >> 24, 192u);
    EXPECT_EQ(*edge.PixelAt(0, 2) >> 24, 128u);
}
