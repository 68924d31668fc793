/*
 * Checks the small rules and process-wide switches the canvas shares: level conversions, squaring
 * a drag, size limits, composite classes, style colours, repaint decisions and brush folders. Most
 * checks run a table of cases through free functions and compare the results with literal values.
 * The style, repaint, debug and folder tests write settings that outlive them. They end by putting
 * those settings back, since some of them begin by checking the defaults.
 */
#include <gtest/gtest.h>

#include <climits>

#include "canvas/base/brush_display.h"
#include "canvas/base/shared_rules.h"
#include "canvas/base/stabiliser_scale.h"
#include "canvas/base/style_colors.h"
#include "core/image/dirty_grid.h"

// Up to 40 the index is the level itself; beyond that each index adds 10, so index 42 is 40 + 2 *
// 10 = 60 and index 46 reaches 100. The slider form is the index plus one.
TEST(StabiliserScale, IndexAndSliderForms)
{
    struct Case {
        int index, value, slider;  // the same level in its three forms
    };
    const Case cases[] = {{0, 0, 1}, {1, 1, 2}, {39, 39, 40}, {40, 40, 41}, {41, 50, 42}, {42, 60, 43}, {46, 100, 47}};
    for (const Case& c : cases) {
        EXPECT_EQ(StabiliserFromIndex(c.index), c.value) << c.index;
        EXPECT_EQ(StabiliserToIndex(c.value), c.index) << c.value;
        EXPECT_EQ(StabiliserFromSlider(c.slider), c.value) << c.slider;
        EXPECT_EQ(StabiliserToSlider(c.value), c.slider) << c.value;
    }
    // A stored level between two steps rounds down to the step below.
    EXPECT_EQ(StabiliserToIndex(55), 41);
    EXPECT_EQ(StabiliserToSlider(59), 42);
}

// The coordinate with the larger size sets both, and each keeps its own sign: (3, -5) becomes (5,
// -5). A zero counts as negative, so (0, 4) gives (-4, 4).
TEST(SharedRules, ConstrainToSquare)
{
    struct Case {
        double dx, dy, wantX, wantY;
    };
    const Case cases[] = {
        {3, -5, 5, -5}, {0, 4, -4, 4},  {5, 3, 5, 5},     {-5, 0, -5, -5},
        {-2, 2, -2, 2}, {2.5, -1, 2.5, -2.5}, {-7, -7, -7, -7},
    };
    for (const Case& c : cases) {
        double x = c.dx, y = c.dy;
        ConstrainToSquare(x, y);
        EXPECT_EQ(x, c.wantX) << c.dx << "," << c.dy;
        EXPECT_EQ(y, c.wantY) << c.dx << "," << c.dy;
        // Both overloads get the same truncated input, because the int form cannot hold a
        // fraction: (2.5, -1) goes in as (2, -1) and both must give (2, -2).
        int ix = int(c.dx), iy = int(c.dy);
        ConstrainToSquare(ix, iy);
        double tx = int(c.dx), ty = int(c.dy);
        ConstrainToSquare(tx, ty);
        EXPECT_EQ(ix, int(tx));
        EXPECT_EQ(iy, int(ty));
    }
    int x = INT_MIN, y = 3;  // the size of INT_MIN does not fit: saturates
    ConstrainToSquare(x, y);
    EXPECT_EQ(x, INT_MIN);
    EXPECT_EQ(y, INT_MAX);
}

TEST(SharedRules, CanvasSizeAndCompositeClass)
{
    struct SizeCase {
        int w, h, wantW, wantH;
    };
    for (const SizeCase& c : {SizeCase{0, -5, 1, 1}, SizeCase{1, 32760, 1, 32760}, SizeCase{32761, INT_MAX, 32760, 32760},
                              SizeCase{640, 480, 640, 480}}) {
        int w = c.w, h = c.h;
        ClampCanvasSize(w, h);
        EXPECT_EQ(w, c.wantW);
        EXPECT_EQ(h, c.wantH);
    }
    struct ClassCase {
        bool clipped, mask, base;
        int want;
    };
    // The flags are ranked, not added: base wins over clipped and mask together (3), mask wins
    // over clipped (2), and clipped counts only by itself (1).
    for (const ClassCase& c : {ClassCase{false, false, false, 0}, ClassCase{true, false, false, 1},
                               ClassCase{true, true, false, 2}, ClassCase{false, true, false, 2},
                               ClassCase{true, true, true, 3}, ClassCase{false, false, true, 3}})
        EXPECT_EQ(LayerCompositeClass(c.clipped, c.mask, c.base), c.want) << c.clipped << c.mask << c.base;
}

TEST(StyleColors, FollowTheDarkStyle)
{
    struct Case {
        uint32_t (*colour)();
        uint32_t dark, light;
    };
    const Case cases[] = {
        {PreviewBackColor, 0xFF202020u, 0xFFFFFFFFu}, {PreviewForeColor, 0xFFC0C0C0u, 0xFF000000u},
        {ListBackColor, 0xFF505050u, 0xFFFFFFFFu},    {ListMidColor, 0xFFA0A0A0u, 0xFF808080u},
        {ListTextColor, 0xFF707070u, 0xFF000000u},    {SurroundColor, 0xFF4A4747u, 0xFF707070u},
        {SwatchBackColor, 0xFF585858u, 0xFFFFFFFFu},  {SwatchFrameColor, 0xFF404040u, 0xFFE8E8E8u},
        {PanelBackColor, 0xFF5C5C5Cu, 0xFFFFFFFFu},   {PanelLineColor, 0xFF4A4747u, 0xFF808080u},
        {PanelTextColor, 0xFFFFFFFFu, 0xFF000000u},
    };
    EXPECT_FALSE(IsDarkStyle());
    // Dark comes first so that the loop ends on the light style, the state the check above
    // expects. The table holds functions rather than colours, so each colour is read after the
    // switch.
    for (bool dark : {true, false}) {
        setDarkStyle(dark);
        for (const Case& c : cases)
            EXPECT_EQ(c.colour(), dark ? c.dark : c.light) << dark;
    }
}

TEST(GlobalSwitches, RepaintByRegionAndDebugLayer)
{
    // Bounds of 127 x 128 (16,256 pixels) stay below the size that splits; one full cell beside a cell with
    // one pixel fills just over half of its bounds (truncated to 50 percent) and splits, one with a 4-pixel
    // column fills 51 percent and does not; a full square does not.
    CDirtyGrid narrow(1024, 1024), half(1024, 1024), more(1024, 1024), full(1024, 1024);
    narrow.MarkRect(0, 0, 1, 1);
    narrow.MarkRect(126, 127, 1, 1);
    half.MarkRect(0, 0, 128, 128);
    half.MarkRect(255, 127, 1, 1);
    more.MarkRect(0, 0, 128, 128);
    more.MarkRect(252, 0, 4, 128);
    full.MarkRect(0, 0, 128, 128);
    // The grid half covers 16,384 + 1 of 256 * 128 = 32,768 pixels, about 50.003 percent; more
    // covers 16,384 + 512, about 51.56 percent. Both are cut to whole percents.
    EXPECT_EQ(half.GetCoveragePercent(), 50);
    EXPECT_EQ(more.GetCoveragePercent(), 51);
    struct Case {
        bool on;
        const CDirtyGrid* grid;
        bool check, want;
    };
    // With the switch off even half, which would otherwise split, is refused. With it on and check
    // false, coverage does not matter and full is accepted; with check true, only half passes both
    // the size and the coverage test.
    const Case cases[] = {
        {false, &half, false, false}, {false, &half, true, false}, {true, &full, false, true},
        {true, &narrow, true, false}, {true, &half, true, true},   {true, &more, true, false},
        {true, &full, true, false},
    };
    for (const Case& c : cases) {
        SetPerRegionRepaint(c.on);
        EXPECT_EQ(IsBrushDirtyMode(), c.on);
        EXPECT_EQ(ShouldRepaintByRegion(*c.grid, c.check), c.want) << c.on << c.check;
    }
    SetPerRegionRepaint(false);

    EXPECT_FALSE(IsDebugLayer());
    SetDebugLayer(true);
    EXPECT_TRUE(IsDebugLayer());
    SetDebugLayer(false);
}

TEST(GlobalSwitches, BrushFolders)
{
    EXPECT_TRUE(GetBrushBitmapFolder().isEmpty());
    EXPECT_TRUE(GetBrushTextureFolder().isEmpty());
    SetDataFolder(QStringLiteral("/home/u/ink"));
    EXPECT_EQ(GetBrushBitmapFolder(), QStringLiteral("/home/u/ink/brush_bitmap/"));
    EXPECT_EQ(GetBrushScriptFolder(), QStringLiteral("/home/u/ink/brush_script/"));
    EXPECT_EQ(GetBrushTextureFolder(), QStringLiteral("/home/u/ink/brush_texture/"));
    // A folder written with backslashes is kept with slashes; an own folder wins over the data folder's.
    SetBrushTextureFolder(QStringLiteral("C:\\ink\\tex"));
    EXPECT_EQ(GetBrushTextureFolder(), QStringLiteral("C:/ink/tex/"));
    SetBrushBitmapFolder(QStringLiteral("/tips\\"));
    EXPECT_EQ(GetBrushBitmapFolder(), QStringLiteral("/tips/"));
    SetDataFolder(QStringLiteral("D:\\data"));
    EXPECT_EQ(GetBrushScriptFolder(), QStringLiteral("D:/data/brush_script/"));
    // The two own folders are cleared as well, because they would otherwise keep winning over the
    // data folder.
    SetBrushBitmapFolder(QString());
    SetBrushTextureFolder(QString());
    SetDataFolder(QString());
}
