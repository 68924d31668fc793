/*
 * Checks how a brush control turns pen input into one factor. EvaluateControl multiplies the table
 * values of the enabled pressure and speed sources, skipping speed without a table and pressure
 * outside 0 to 1; with pressure on but no tables built it hands back the raw pressure. Tables come
 * from the curves, so BuildTables has to follow a change of sources or curves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brush/base/input_control.h"

namespace {

// With buildTables false the sources are on but have no tables, the state the skipping case starts
// from.
TInputControl PressureAndSpeed(bool buildTables)
{
    TInputControl c;
    c.enabled[kInputPressure] = c.enabled[kInputSpeed] = true;
    if (buildTables)
        c.BuildTables();
    return c;
}

}  // namespace

TEST(EvaluateControl, Cases)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TInputControl pressureOnly;
    pressureOnly.ResetPressure();
    TInputControl off;
    // Same settings as pressureOnly, but the table changes what 1.5 gives: without tables it comes
    // back as 1.5, with one it is skipped and leaves 1.0.
    TInputControl builtPressure = pressureOnly;
    builtPressure.BuildTables();
    TInputControl speedNoTable = PressureAndSpeed(false);  // only the pressure table built
    CEditCurve().BuildTable65536(speedNoTable.tables[kInputPressure]);
    const TInputControl identityBoth = PressureAndSpeed(true);
    TInputControl altitude;  // stored but never enters the result
    altitude.enabled[kInputAltitude] = altitude.enabled[kInputAzimuth] = true;
    altitude.BuildTables();
    TInputControl curved = PressureAndSpeed(false);
    // On this falling curve pressure 0.25 gives 0.75, and times speed 0.5 that is 0.375.
    curved.curves[kInputPressure].SetPoints({{0.0, 1.0}, {1.0, 0.0}});
    curved.BuildTables();

    const struct {
        const char* what;
        const TInputControl& control;
        double pressure, speed, expected;
    } cases[] = {
        {"no tables: the pressure itself, speed ignored", pressureOnly, 0.3, 0.9, 0.3},
        {"no tables: even outside 0..1", pressureOnly, 1.5, 0.9, 1.5},
        {"no source", off, 0.3, 0.9, 1.0},
        {"speed without table is skipped", speedNoTable, 0.5, 0.5, 0.5},
        {"identity tables multiply", identityBoth, 0.5, 0.5, 0.25},
        {"pressure above 1 contributes nothing", builtPressure, 1.5, 0.0, 1.0},
        {"negative pressure contributes nothing", builtPressure, -0.1, 0.0, 1.0},
        {"NaN pressure contributes nothing", builtPressure, nan, 0.0, 1.0},
        {"altitude and azimuth do not count", altitude, 0.2, 0.2, 1.0},
        {"falling pressure curve times identity speed", curved, 0.25, 0.5, 0.75 * 0.5},
    };
    // The tolerance of 1e-4 covers the table's step, about 1 / 65536 = 0.000015.
    for (const auto& c : cases)
        EXPECT_NEAR(EvaluateControl(c.control, c.pressure, c.speed), c.expected, 1e-4) << c.what;
}

TEST(EvaluateControl, DescendingCurveSwitchedOnFallsFromFullToNothing)
{
    TInputControl mix;
    mix.ResetDescending();
    // ResetDescending switches every source off, so pressure is enabled after it and before the
    // tables are built.
    mix.enabled[kInputPressure] = true;
    mix.BuildTables();
    EXPECT_NEAR(EvaluateControl(mix, 0.0, 0.5), 1.0, 1e-9);
    EXPECT_NEAR(EvaluateControl(mix, 0.5, 0.5), 0.5, 1e-4);
    EXPECT_NEAR(EvaluateControl(mix, 1.0, 0.5), 0.0, 1e-9);
}

TEST(InputControl, ResetDescendingLeavesEverySourceOffOnTheInvertedIdentity)
{
    CEditCurve falling;
    falling.Invert();
    TInputControl c;
    c.enabled[kInputSpeed] = true;
    c.curves[kInputSpeed].SetPoints({{0.0, 0.2}, {0.4, 0.9}, {1.0, 0.1}});
    c.BuildTables();
    // The second round starts with a pressure curve edited at the end of the first; if that edit
    // reached the points the reset copies from, the comparison with falling would fail.
    for (int round = 0; round < 2; ++round) {
        c.ResetDescending();
        for (int i = 0; i < kInputSourceCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(c.enabled[i]);
            EXPECT_TRUE(c.tables[i].empty());
            EXPECT_FALSE(c.curves[i].IsIdentity());
            EXPECT_EQ(c.curves[i].Points(), falling.Points());
            EXPECT_TRUE(c.curves[i].Polyline() == falling.Polyline());
        }
        // A curve edited after the reset leaves the next reset's curves alone.
        c.curves[kInputPressure].MovePoint(0.5, 0.5, 1);
    }
}

TEST(InputControl, TablesOnlyForEnabledSourcesAndReleased)
{
    TInputControl c;
    c.enabled[kInputSpeed] = true;
    c.BuildTables();
    EXPECT_TRUE(c.tables[kInputPressure].empty());
    EXPECT_EQ(c.tables[kInputSpeed].size(), 65536u);
    c.ReleaseTables();
    EXPECT_TRUE(c.tables[kInputSpeed].empty());
}

TEST(InputControl, SourceKeywordsAndUnknownAsPressure)
{
    for (int i = 0; i < kInputSourceCount; ++i)
        EXPECT_EQ(InputTypeFromName(InputTypeName(i)), i);
    // The loop above shows that the name of kInputSpeed maps back to it, so this spelling is not
    // that name; an unknown word falls to pressure instead of failing.
    EXPECT_EQ(InputTypeFromName("Speed"), kInputPressure);
    EXPECT_EQ(InputTypeFromName(""), kInputPressure);
}
