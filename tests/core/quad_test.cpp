/*
 * Quads are built from up to four vertices with a position and a texture coordinate, and their
 * edges are then cut by horizontal rows. TQuad supplies the vertices, TQuadEdges takes them in
 * pairs, and IntersectRow interpolates x, u and v where a row crosses an edge. The last test joins
 * the two steps to find the span of each row of a square.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/raster/quad.h"

TEST(Quad, VertexListHoldsFourAndOffsetScaleMovesOnlyPositions)
{
    TQuad q;
    EXPECT_EQ(q.count, 0);
    EXPECT_TRUE(q.AddVertex(0, 0, 0.25, 0.5));
    EXPECT_TRUE(q.AddVertex(3, 1, 1, 0));
    EXPECT_TRUE(q.AddVertex(4, 5, 1, 1));
    EXPECT_TRUE(q.AddVertex(-1, 2, 0, 1));
    EXPECT_FALSE(q.AddVertex(9, 9, 9, 9));
    EXPECT_EQ(q.count, 4);
    EXPECT_EQ(q.VertexAt(3)->x, -1);

    // The offset is added before scaling: vertex 2 goes from (4, 5) to ((4 + 1) * 2, (5 + 1) * 2)
    // = (10, 12).
    q.OffsetScale(2, 1, 1);
    TQuadVertex v;
    q.GetVertex(v, 0);
    EXPECT_EQ(v.x, 2);
    EXPECT_EQ(v.y, 2);
    EXPECT_EQ(v.u, 0.25);
    EXPECT_EQ(v.v, 0.5);
    double x, y;
    q.GetXY(x, y, 2);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 12);

    EXPECT_EQ(q.Clear().count, 0);
    EXPECT_TRUE(q.AddVertex(1, 1, 1, 1));
    q.Reset();
    EXPECT_EQ(q.count, 0);
}

TEST(Quad, EdgesCoverTheHalfOpenRangeFromTheLowerVertex)
{
    TQuad q;
    q.AddVertex(1, 10, 0.1, 0.2);  // upper end (larger y)
    q.AddVertex(5, 2, 0.7, 0.9);   // lower end
    q.AddVertex(9, 2, 0, 0);       // with vertex 1: horizontal
    TQuadEdges e;
    EXPECT_TRUE(e.Add(q.VertexAt(0), q.VertexAt(1)));
    EXPECT_TRUE(e.Add(q.VertexAt(1), q.VertexAt(2)));
    EXPECT_TRUE(e.Add(q.VertexAt(2), q.VertexAt(0)));
    // An edge of length 0 is accepted and takes up the fourth slot, so the next Add is refused.
    EXPECT_TRUE(e.Add(q.VertexAt(0), q.VertexAt(0)));
    EXPECT_FALSE(e.Add(q.VertexAt(1), q.VertexAt(2)));
    EXPECT_EQ(e.count, 4);

    double x = -1, u = -1, v = -1;
    // At the lower vertex's y: its own values, exactly.
    ASSERT_TRUE(e.IntersectRow(0, 2.0, x, u, v));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(u, 0.7);
    EXPECT_EQ(v, 0.9);
    // Row 6 is halfway between y 2 and y 10, so x is (5 + 1) / 2 = 3 and u is (0.7 + 0.1) / 2 =
    // 0.4.
    ASSERT_TRUE(e.IntersectRow(0, 6.0, x, u, v));
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(u, 0.4);
    EXPECT_DOUBLE_EQ(v, 0.55);

    struct Case {
        int edge;
        double y;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The upper end at y 10 is excluded, horizontal and zero-length edges cover no row, and a NaN
    // row or an edge index outside the list is a miss. x must keep its old value each time.
    const Case misses[] = {{0, 10.0}, {0, 1.999}, {0, 11}, {1, 2.0}, {3, 10.0}, {0, nan}, {4, 5.0}, {-1, 5.0}};
    for (const Case& c : misses) {
        x = u = v = -1;
        EXPECT_FALSE(e.IntersectRow(c.edge, c.y, x, u, v)) << c.edge << " " << c.y;
        EXPECT_EQ(x, -1);
    }
    EXPECT_EQ(e.Clear().count, 0);
}

// The scan-conversion the quad lists exist for: crossings at row centres give the span and its texture ends.
TEST(Quad, RowCrossingsOfASquareGiveItsSpanAndTextureEnds)
{
    TQuad q;
    q.AddVertex(2, 1, 0, 0);
    q.AddVertex(6, 1, 1, 0);
    q.AddVertex(6, 5, 1, 1);
    q.AddVertex(2, 5, 0, 1);
    TQuadEdges e;
    for (int k = 0; k < q.count; ++k)
        e.Add(q.VertexAt(k), q.VertexAt((k + 1) % q.count));
    for (int row = 0; row < 7; ++row) {
        int hits = 0;
        double xs[2], us[2], vs[2];
        for (int i = 0; i < e.count && hits < 2; ++i) {
            double x, u, v;
            if (e.IntersectRow(i, row + 0.5, x, u, v)) {
                xs[hits] = x;
                us[hits] = u;
                vs[hits] = v;
                ++hits;
            }
        }
        if (row < 1 || row > 4) {
            EXPECT_EQ(hits, 0) << row;
            continue;
        }
        ASSERT_EQ(hits, 2) << row;
        EXPECT_DOUBLE_EQ(std::min(xs[0], xs[1]), 2);
        EXPECT_DOUBLE_EQ(std::max(xs[0], xs[1]), 6);
        // The order of the two crossings is left open, so the texture ends 0 and 1 are checked
        // through their sum.
        EXPECT_DOUBLE_EQ(us[0] + us[1], 1);
        EXPECT_DOUBLE_EQ(vs[0], (row + 0.5 - 1) / 4);
        EXPECT_DOUBLE_EQ(vs[1], vs[0]);
    }
}
