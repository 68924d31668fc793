// The comic page guide: defaults from the canvas, the unit words of files and the crop marks.

#include <gtest/gtest.h>

#include <vector>

#include "objects/base/comic_guide.h"

namespace {

uint32_t GuidePixel(const koru::CImageTile32& image, int x, int y)
{
    uint32_t p = 0;
    image.GetPixel(&p, x, y);
    return p;
}

TEST(ComicGuide, DefaultsAndUnitWords)
{
    TComicGuide g;
    g.SetDefaultsFromCanvas(4299, 6071, 600);
    EXPECT_NEAR(g.outerWidth, 18.20, 0.005);
    EXPECT_NEAR(g.outerHeight, 25.70, 0.005);
    EXPECT_NEAR(g.innerWidth, 15.20, 0.005);
    EXPECT_NEAR(g.innerHeight, 22.70, 0.005);
    EXPECT_EQ(g.outerWidthUnit, TComicGuide::kUnitCm);
    g.SetDefaultsFromCanvas(50, 50, 600);
    EXPECT_EQ(g.innerWidth, 0.1);
    EXPECT_EQ(g.innerHeight, 0.1);

    struct TUnitCase {
        const char* name;
        int code;
    };
    const TUnitCase parsed[] = {{"px", 0}, {"inch", 2}, {"cm", 1}, {"", 1}, {"Inch", 1}, {"px ", 1}};
    for (const TUnitCase& c : parsed)
        EXPECT_EQ(ParseComicGuideUnit(c.name), c.code) << c.name;
    const TUnitCase named[] = {{"px", 0}, {"cm", 1}, {"inch", 2}, {"cm", 7}, {"cm", -1}};
    for (const TUnitCase& c : named)
        EXPECT_EQ(ComicGuideUnitName(c.code), c.name) << c.code;
    EXPECT_DOUBLE_EQ(ComicGuideLengthToPixels(2.54, TComicGuide::kUnitCm, 600), 600.0);
    EXPECT_DOUBLE_EQ(ComicGuideLengthToPixels(2.0, TComicGuide::kUnitInch, 300), 600.0);
    EXPECT_DOUBLE_EQ(ComicGuideLengthToPixels(7.5, 9, 300), 7.5);
}

TEST(ComicGuide, CropMarksOfAPageAndASpread)
{
    TComicGuide g;
    g.outerWidth = 600;
    g.outerHeight = 600;
    g.outerWidthUnit = g.outerHeightUnit = TComicGuide::kUnitPixels;
    g.nuritashi = 0.3;
    const double b = 600 * 0.3 / 2.54, len = 600 * 2.0 / 2.54;
    std::vector<TCropMarkLine> marks;
    BuildCropMarks(g, 600, 1000, 1000, 1.0, len, marks);
    ASSERT_EQ(marks.size(), 20u);
    const double left = 1000 - (600 + 2 * b) / 2, top = left;
    // Top-left corner: up from the bleed and trim edges, leftwards from both.
    EXPECT_NEAR(marks[0].x0, left, 1e-9);
    EXPECT_NEAR(marks[0].y1, top - len, 1e-9);
    EXPECT_NEAR(marks[1].x0, left + b, 1e-9);
    EXPECT_NEAR(marks[2].x1, left - len, 1e-9);
    EXPECT_NEAR(marks[3].y0, top + b, 1e-9);
    EXPECT_NEAR(b, 70.866, 1e-3);
    EXPECT_NEAR(len, 472.44, 1e-2);

    // Drawn two pixels wide: a vertical mark covers columns x and x + 1, a horizontal one rows y and y + 1.
    koru::CImageTile32 page;
    ASSERT_TRUE(page.Resize(2000, 2000));
    g.DrawCropMarks(page, 600);
    EXPECT_EQ(GuidePixel(page, 1000, 400), 0xFF000000u);
    EXPECT_EQ(GuidePixel(page, 1001, 400), 0xFF000000u);
    EXPECT_EQ(GuidePixel(page, 999, 400), 0u);
    EXPECT_EQ(GuidePixel(page, 1002, 400), 0u);
    EXPECT_EQ(GuidePixel(page, 400, 1000), 0xFF000000u);
    EXPECT_EQ(GuidePixel(page, 400, 1001), 0xFF000000u);
    EXPECT_EQ(GuidePixel(page, 400, 1002), 0u);
    EXPECT_EQ(GuidePixel(page, 1000, 1000), 0u);  // nothing inside the page

    // A spread without a spine: two marks at the spine, eight corners and three centre marks per page.
    g.spread = true;
    BuildCropMarks(g, 600, 1000, 1000, 1.0, len, marks);
    EXPECT_EQ(marks.size(), 24u);
    EXPECT_NEAR(marks[2].x0, 1000 - 600 - b, 1e-9);  // the left page's outer bleed edge
    g.spineWidth = 1.0;
    BuildCropMarks(g, 600, 1000, 1000, 1.0, len, marks);
    EXPECT_EQ(marks.size(), 28u);
    const double s = 600 * 1.0 / 2.54 / 2;
    EXPECT_NEAR(marks[2].x0, 1000 + s, 1e-9);
    EXPECT_NEAR(marks[6].x0, 1000 - s - 600 - b, 1e-9);
}

}  // namespace
