/*
 * Checks two things about a dab: whether it follows the stroke direction, and which rectangle it
 * covers. The first is asked over a table of brush kinds, where an option value and the engine's
 * switch can both turn it off, and then for a unified brush, by block slot. The second is worked
 * out from the sample's position and radius.
 */
#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/brush_engine.h"
#include "brush/prepared_tip.h"

TEST(StrokeDirection, ByKindOptionAndSwitch)
{
    struct Case {
        int kind;
        int option, value;  // option index set before asking; -1 for none
        bool switchOn;
        bool expected;
    };
    const Case cases[] = {
        {kBrushScript, -1, 0, true, true},
        {kBrushPen, -1, 0, true, false},
        {kBrushBitmap, 1, 1, true, true},
        {kBrushBitmap, 1, 1, false, false},
        {kBrushBitmap, 1, 0, true, false},
        {kBrushBitmapWc, 1, 2, true, true},
        {kBrushScatter, 3, 1, true, true},
        {kBrushScatterMix, 3, 1, false, false},
        {kBrushScatterWc, 3, 0, true, false},
    };
    for (const Case& c : cases) {
        CBrushInfo brush;
        brush.SetKind(c.kind);
        brush.kind = c.kind;
        // The bitmap kinds are tested through option 1 and the scatter kinds through option 3.
        if (c.option >= 0)
            brush.options.value[c.option] = c.value;
        CBrush engine;
        engine.SetDabKind(c.kind);
        engine.SetDirectionEnabled(c.switchOn);
        EXPECT_EQ(engine.UsesStrokeDirection(brush, 0), c.expected) << c.kind << " " << c.value;
    }
    // Unified: the roller follows the stroke; a bad slot does not.
    CBrushInfo brush;
    brush.SetKindUnified();
    brush.blocks[1].uDraw = kDrawRoller;
    CBrush engine;
    engine.SetDabKind(kBrushUnified);
    EXPECT_TRUE(engine.UsesStrokeDirection(brush, 1));
    EXPECT_FALSE(engine.UsesStrokeDirection(brush, 7));
}

TEST(StrokeDirection, DabBoundsWithoutScatterIsTheGrownSquare)
{
    CBrushInfo brush;
    brush.SetKindUnified();
    CBrush engine;
    TDabSample s;
    s.x = 10.7;
    s.y = 20.2;
    s.radius = 3.0;
    // The side is the diameter 6 plus 2 on either side, so 10. The fraction of the centre is
    // dropped, not rounded: 10 - 3 - 2 = 5 and 20 - 3 - 2 = 15.
    const TRect r = GetDabBounds(brush, engine, s, 0);
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.y, 15);
    EXPECT_EQ(r.w, 10);
    EXPECT_EQ(r.h, 10);
    // Scatter on but no tip images: the square again.
    brush.blocks[0].uScatterEnabled = true;
    brush.blocks[0].uDraw = kDrawNormal;
    const TRect q = GetDabBounds(brush, engine, s, 0);
    EXPECT_EQ(q.w, 10);
}
