#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "brush/script_globals.h"

TEST(ScriptGlobals, ResetMergeModeIntervalAndThePreviewFlagOfEachEngine)
{
    TScriptEngineState stroke, preview;
    preview.preview = true;

    ResetScriptGlobals(&stroke);
    SetScriptMergeMode(kScriptMergeCoverage);
    SetScriptMergeMode(7);  // ignored
    SetScriptGuide(3);
    SetScriptInterval(2.5);
    EXPECT_EQ(GetScriptMergeMode(), kScriptMergeCoverage);
    EXPECT_EQ(ScriptInterval(), 2.5);
    EXPECT_FALSE(ScriptPreviewFlag());  // the stroke's engine

    ResetScriptGlobals(&preview);
    EXPECT_EQ(GetRunningEngine(), &preview);
    EXPECT_EQ(GetScriptMergeMode(), kScriptMergeColor);
    EXPECT_EQ(GetScriptGuide(), 0);
    EXPECT_EQ(ScriptInterval(), 0.0);
    EXPECT_TRUE(ScriptPreviewFlag());

    // Closing another engine leaves the running one; closing it clears it.
    ClearRunningEngine(&stroke);
    EXPECT_EQ(GetRunningEngine(), &preview);
    ClearRunningEngine(&preview);
    EXPECT_EQ(GetRunningEngine(), nullptr);
    EXPECT_FALSE(ScriptPreviewFlag());
    RegisterBrushScriptApi(nullptr);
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

    CBrushInfo script;
    script.MakeScript();
    script.R = 33;
    EXPECT_FALSE(ReadScriptParams(script, true, true).isEmpty());  // an error, never a silent success
    EXPECT_EQ(script.R, 33);
}
