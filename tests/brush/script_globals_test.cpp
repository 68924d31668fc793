/*
 * Checks state held per engine, which the setters and getters take as an argument, and
 * process-wide values, the stroke counter and language code, which take none. The last test covers
 * brushes for which ReadScriptParams has no script to run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/script_globals.h"

TEST(ScriptGlobals, EachEngineKeepsItsOwnModeGuideIntervalAndPreviewFlag)
{
    TScriptEngineState stroke, preview;
    preview.preview = true;
    SetScriptMergeMode(stroke, kScriptMergeCoverage);
    SetScriptGuide(stroke, 3);
    SetScriptInterval(stroke, 5.0);
    EXPECT_EQ(GetScriptMergeMode(stroke), kScriptMergeCoverage);
    EXPECT_EQ(GetScriptGuide(stroke), 3);
    // The interval is capped on setting: 5.0 reads back as 1.0.
    EXPECT_EQ(ScriptInterval(stroke), 1.0);
    EXPECT_FALSE(ScriptPreviewFlag(stroke));
    // The other engine is untouched.
    EXPECT_EQ(GetScriptMergeMode(preview), kScriptMergeColor);
    EXPECT_EQ(ScriptInterval(preview), 0.0);
    EXPECT_TRUE(ScriptPreviewFlag(preview));

    // Zero, negatives and NaN all end at the 0.01 floor, so 0.0 is seen only before a set or after
    // a reset.
    for (double v : {0.0, -3.0, std::nan("")}) {
        SetScriptInterval(stroke, v);
        EXPECT_EQ(ScriptInterval(stroke), 0.01) << v;
    }
    ResetScriptGlobals(&stroke);
    EXPECT_EQ(GetScriptMergeMode(stroke), kScriptMergeColor);
    EXPECT_EQ(GetScriptGuide(stroke), 0);
    EXPECT_EQ(ScriptInterval(stroke), 0.0);
    RegisterBrushScriptApi(nullptr);
}

TEST(ScriptGlobals, StrokeCounterCountsUpAndTheLanguageCodeIsKept)
{
    // Compared relatively, since other tests in the same process may already have counted strokes.
    const int32_t before = ScriptStrokeCount();
    EXPECT_EQ(CountScriptStroke(), before + 1);
    EXPECT_EQ(ScriptStrokeCount(), before + 1);
    SetLanguageCode("ja");
    EXPECT_EQ(GetLanguageCode(), "ja");
    SetLanguageCode("");
}

TEST(ScriptGlobals, ReadScriptParamsLeavesOtherKindsAlone)
{
    CBrushInfo pen;
    pen.SetKindWatercolour();
    const CBrushInfo before = pen;
    EXPECT_TRUE(ReadScriptParams(pen, true, true).isEmpty());
    EXPECT_EQ(pen.kind, before.kind);
    EXPECT_EQ(pen.options.count, before.options.count);
    EXPECT_EQ(pen.R, before.R);

    // A script brush without a script name is silent: no options, no error, the default size.
    CBrushInfo script;
    script.MakeScript();
    // A radius other than 10 shows that the reader itself writes the default.
    script.SetRadius(33, true);
    EXPECT_TRUE(ReadScriptParams(script, true, true).isEmpty());
    EXPECT_EQ(script.options.count, 0);
    EXPECT_DOUBLE_EQ(script.curR, 10.0);
}
