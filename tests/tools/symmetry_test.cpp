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
        c.s->Apply(x, y, c.k, 1000, 1000, c.ref);
        EXPECT_NEAR(x, c.want.x, 1e-9) << "mode " << c.s->mode << " copy " << c.k;
        EXPECT_NEAR(y, c.want.y, 1e-9) << "mode " << c.s->mode << " copy " << c.k;
    }
}
