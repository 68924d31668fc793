/*
 * Checks how CSymmetry counts its copies and where copy k of a point lands, on a 1,000 x 1,000
 * area where each result can be worked out by hand. The first test runs a table of single points
 * through Apply for the off, mirror, rotation and grid modes. The second moves whole lists through
 * ApplyToPolylines and ApplyToList, then checks the limits kept by the setters and by
 * GetCopyCount.
 */
#include <gtest/gtest.h>

#include "tools/base/symmetry.h"

TEST(Symmetry, CopiesOfAPoint)
{
    CSymmetry off;
    EXPECT_EQ(off.GetCopyCount(), 1);

    CSymmetry mirror;
    mirror.mode = CSymmetry::kMirror;
    CSymmetry mirrorY = mirror;
    mirrorY.axis = 1;
    CSymmetry rot;
    rot.mode = CSymmetry::kRotation;
    rot.count = 4;
    CSymmetry alt = rot;
    alt.alternate = true;
    CSymmetry grid;
    grid.mode = CSymmetry::kGrid;
    CSymmetry stagger = grid;
    stagger.stagger = true;
    // Writing the fields directly bypasses SetGrid's clamping, so GetCopyCount has to treat sizes
    // below 1 as 1 itself. The grid has one extra cell on each side: (1 + 2) x (1 + 2) = 9 here,
    // (2 + 2) x (2 + 2) = 16 for the default.
    CSymmetry badGrid = grid;
    badGrid.cols = 0;
    badGrid.rows = -3;

    EXPECT_EQ(mirror.GetCopyCount(), 2);
    EXPECT_EQ(rot.GetCopyCount(), 4);
    EXPECT_EQ(alt.GetCopyCount(), 8);
    EXPECT_EQ(grid.GetCopyCount(), 16);
    EXPECT_EQ(badGrid.GetCopyCount(), 9);

    struct Case {
        const CSymmetry* s;
        TPointD p;
        int k;
        TPointD ref;
        TPointD want;
    };
    // On the 2 x 2 grid, copy k goes to column k % 4 - 1 and row k / 4 - 1, so copy 5 is cell (0,
    // 0).
    const Case cases[] = {
        {&off, {123, 45}, 3, {}, {123, 45}},
        {&mirror, {100, 30}, 0, {}, {100, 30}},
        {&mirror, {100, 30}, 1, {}, {900, 30}},
        {&mirrorY, {100, 30}, 1, {}, {100, 970}},
        {&rot, {600, 500}, 1, {}, {500, 600}},
        {&rot, {600, 500}, 2, {}, {400, 500}},
        {&rot, {600, 500}, 3, {}, {500, 400}},
        {&alt, {600, 500}, 4, {}, {500, 400}},
        {&alt, {600, 500}, 7, {}, {400, 500}},
        {&alt, {600, 400}, 4, {}, {600, 400}},  // on a mirror line
        {&alt, {500, 500}, 5, {}, {500, 500}},  // the centre
        {&grid, {120, 130}, 0, {100, 100}, {-380, -370}},
        {&grid, {120, 130}, 5, {100, 100}, {120, 130}},
        {&grid, {120, 130}, 15, {100, 100}, {1120, 1130}},
        {&grid, {620, 130}, 5, {600, 100}, {120, 130}},
        {&stagger, {120, 130}, 4, {100, 100}, {-380, -120}},  // column -1: half a cell up
        {&stagger, {120, 130}, 6, {100, 100}, {620, 130 - 250}},
        {&stagger, {120, 130}, 5, {100, 100}, {120, 130}},
    };
    for (const Case& c : cases) {
        double x = c.p.x, y = c.p.y;
        // Apply overwrites x and y, hence the local copies of the table's point.
        c.s->Apply(x, y, c.k, 1000, 1000, c.ref);
        EXPECT_NEAR(x, c.want.x, 1e-9) << "mode " << c.s->mode << " copy " << c.k;
        EXPECT_NEAR(y, c.want.y, 1e-9) << "mode " << c.s->mode << " copy " << c.k;
    }
}

TEST(Symmetry, ListsMoveAsAWholeAndSettersClamp)
{
    // Grid 2 x 2 on 1,000 x 1,000: the reference is taken before any point moves, so a shape crossing a cell
    // border moves by one offset.
    CSymmetry grid;
    grid.mode = CSymmetry::kGrid;
    std::vector<std::vector<TPointD>> rings = {{{480, 100}, {520, 100}}, {{490, 110}}};
    // The reference is an element of the list being moved. Judged alone, 520 already lies in
    // column 1 and would stay there.
    grid.ApplyToPolylines(rings, 6, 1000, 1000, rings[0][0]);  // column 1, row 0
    EXPECT_EQ(rings[0][0], TPointD(980, 100));
    EXPECT_EQ(rings[0][1], TPointD(1020, 100));
    EXPECT_EQ(rings[1][0], TPointD(990, 110));
    std::vector<TPointD> list = {{480, 100}, {520, 100}};
    grid.ApplyToList(list, 6, 1000, 1000, list[0]);
    EXPECT_EQ(list[1], TPointD(1020, 100));

    struct Case {
        int cols, rows, wantCols, wantRows;
    };
    const Case cases[] = {{0, -2, 1, 1}, {3, 5, 3, 5}, {17, 40, 16, 16}};
    for (const Case& c : cases) {
        grid.SetGrid(c.cols, c.rows);
        EXPECT_EQ(grid.cols, c.wantCols);
        EXPECT_EQ(grid.rows, c.wantRows);
    }
    grid.SetGridFlag(true);
    EXPECT_TRUE(grid.stagger);
    // Counts below 1 act as 1.
    CSymmetry rotation;
    rotation.mode = CSymmetry::kRotation;
    rotation.count = 0;
    EXPECT_EQ(rotation.GetCopyCount(), 1);
    rotation.alternate = true;
    EXPECT_EQ(rotation.GetCopyCount(), 2);
}
