/*
 * Checks how CBrushInfo changes its kind and what happens to the option values on the way. SetKind
 * loads the values, defaults, ranges and captions of a new kind, but leaves everything alone when
 * the kind is already set or is one it does not accept. options.count decides which option slots
 * are in use, so slots behind it may still hold data. The remaining tests cover clamping, the
 * in-place conversion of older option layouts and the script base point.
 */
#include <gtest/gtest.h>

#include <vector>

#include "brush/base/brush_info.h"

namespace {

// Copies only the slots in use, so comparing the result with a list checks the option count along
// with the values.
std::vector<int> Values(const CBrushInfo& b)
{
    return std::vector<int>(b.options.value, b.options.value + b.options.count);
}

}  // namespace

TEST(BrushKinds, SetKindFillsEachKindsOptionList)
{
    const struct {
        int kind;
        std::vector<int> values;  // the defaults, one per option
    } cases[] = {
        {kBrushPen, {}},
        {kBrushAir, {}},
        {kBrushWatercolour, {70, 30}},
        {kBrushEraser, {0}},
        {kBrushDot, {}},
        {kBrushEdge, {25, 0}},
        {kBrushEdge2, {2, 0}},
        {kBrushBlur, {40}},
        {kBrushFinger, {50}},
        {kBrushMix, {}},
        {kBrushScript, {}},
        {kBrushBitmap, {50, 1, 50, 0, 1, 0, 0, 0, 0}},
        {kBrushBitmapWc, {25, 1, 50, 0, 70, 30, 0, 0}},
        {kBrushScatter, {20, 30, 20, 1, 50, 100, 1, 40, 0}},
        {kBrushScatterWc, {80, 50, 20, 1, 50, 100, 70, 30}},
        {kBrushScatterMix, {80, 50, 20, 1, 50, 100}},
        {kBrushClone, {}},
        {kBrushPattern, {0, 0}},
        {kBrushRoller, {1, 0, 0, 0, 1, 0}},
        {kBrushUnified, {}},
    };
    for (const auto& c : cases) {
        CBrushInfo b;
        b.kind = -1;  // so that every kind, the pen included, is a change
        b.SetKind(c.kind);
        EXPECT_EQ(b.kind, c.kind);
        EXPECT_EQ(Values(b), c.values) << "kind " << c.kind;
        // Right after a change of kind each value must equal its stored default.
        for (int i = 0; i < b.options.count; ++i)
            EXPECT_EQ(b.options.defaultValue[i], b.options.value[i]) << "kind " << c.kind << " option " << i;
    }
}

TEST(BrushKinds, OptionRangesCaptionsOffsetsAndTipFlags)
{
    CBrushInfo b;
    b.SetKind(kBrushScatter);
    EXPECT_EQ(b.options.caption[4], QString::fromUtf8("回転角"));
    // The default value is 50, so the display offset has to be -50.
    EXPECT_EQ(b.options.value[4] + b.options.displayOffset[4], 0);  // shown as 0 at its default
    EXPECT_EQ(b.options.min[1], 5);
    EXPECT_TRUE(b.options.IsOptionSwitch(3));
    EXPECT_FALSE(b.options.IsOptionSwitch(0));
    // Scatter has nine options; index 10 is past them and must answer false.
    EXPECT_FALSE(b.options.IsOptionSwitch(10));

    b.SetKind(kBrushEdge);
    EXPECT_EQ(b.options.caption[0], QString::fromUtf8("ふち幅 (%)"));
    EXPECT_EQ(b.options.min[0], 5);
    EXPECT_EQ(b.options.max[0], 80);

    b.SetKind(kBrushBitmap);
    EXPECT_TRUE(b.options.needsSeveralTips[8]);
    EXPECT_FALSE(b.options.needsSeveralTips[7]);
    // The flags belong to the kind and not to the slot, so the roller brings its own set for the
    // same indices.
    b.SetKind(kBrushRoller);
    EXPECT_FALSE(b.options.needsSeveralTips[3]);
    EXPECT_TRUE(b.options.needsSeveralTips[4]);
    EXPECT_TRUE(b.options.needsSeveralTips[5]);
    EXPECT_EQ(b.options.displayOffset[2], 0);
}

TEST(BrushKinds, ReselectingTheKindKeepsTheValues)
{
    CBrushInfo b;
    b.SetKind(kBrushBitmap);
    b.options.value[0] = 80;
    // The kind is unchanged, so the call must not reload the defaults over the edited 80.
    b.SetKind(kBrushBitmap);
    EXPECT_EQ(b.options.value[0], 80);
    // Going through the pen makes the next SetKind a real change, which brings back the default of
    // 50.
    b.SetKindPen();
    b.SetKind(kBrushBitmap);
    EXPECT_EQ(b.options.value[0], 50);

    b.SetKind(kBrushEraser);
    b.SetKind(kBrushPen);
    EXPECT_EQ(b.options.count, 0);
    EXPECT_EQ(b.options.caption[0], QString::fromUtf8("貫通消し"));  // stored but unused
}

TEST(BrushKinds, SetKindIgnoresLiquifyAndUnknownValues)
{
    CBrushInfo b;
    b.SetKind(kBrushBlur);
    // A refused kind must leave the whole brush as it was, including blur's single option.
    for (int k : {20, 21, -1, 1000}) {
        b.SetKind(k);
        EXPECT_EQ(b.kind, kBrushBlur) << k;
        EXPECT_EQ(b.options.count, 1) << k;
    }
    // A value other than the default goes in first, so that the reset to 0 can be seen.
    b.options.kind20Values[0] = 7;
    // Liquify is reached through its own method. Its four values live in kind20Values, which is
    // why the ordinary option count is 0.
    b.SetKind20();
    EXPECT_EQ(b.kind, kBrushLiquify);
    EXPECT_EQ(b.options.count, 0);
    EXPECT_EQ(b.options.kind20Values[0], 0);
    EXPECT_EQ(b.options.kind20Values[1], 10);
    EXPECT_EQ(b.options.kind20Values[2], 100);
    EXPECT_EQ(b.options.kind20Values[3], 1);
    EXPECT_FALSE(b.options.kind20Flag);
}

TEST(BrushKinds, SomeKindsSwitchOnPressureOpacity)
{
    for (int k = 0; k <= kBrushUnified; ++k) {
        CBrushInfo b;
        b.kind = -1;
        // Switched off first, so a true value afterwards can only come from SetKind.
        b.blocks[0].uOpacityControl.enabled[kInputPressure] = false;
        b.SetKind(k);
        // The expectation is a numeric range and depends on the order of the kind constants; a
        // kind inserted between these two would be expected to switch it on too.
        const bool expected = k >= kBrushBitmapWc && k <= kBrushScatterMix;
        EXPECT_EQ(b.blocks[0].uOpacityControl.enabled[kInputPressure], expected) << k;
    }
}

TEST(BrushKinds, ClampOptionsWithMinAboveMaxGivesMax)
{
    CBrushInfo b;
    // Raising 5 to the minimum gives 10, and cutting that to the maximum gives 3. The upper limit
    // must be applied last; the other order would end at 10.
    b.options.value[2] = 5;
    b.options.min[2] = 10;
    b.options.max[2] = 3;
    // Slot 3 keeps the range of a new object, whose lower end is 0.
    b.options.value[3] = -4;
    b.ClampOptions();
    EXPECT_EQ(b.options.value[2], 3);
    EXPECT_EQ(b.options.value[3], 0);
}

TEST(BrushKinds, LegacyConversions)
{
    using Convert = void (CBrushInfo::*)();
    // Each conversion overwrites a switch with new values and moves the following slots up. For
    // "bitmap", slot 2 becomes 50 and 100 in slots 2 and 3, the old 0, 20, 30 move from slots 3 to
    // 5 into 4 to 6, and the old 7 is lost. The scatter kinds set slot 3 to 0, insert 50 and 100
    // behind it and move later values by two. As source and target overlap, no slot may be
    // overwritten before its value has been read.
    const struct {
        const char* name;
        Convert convert;
        std::vector<int> before, after;
    } cases[] = {
        {"bitmap", &CBrushInfo::ConvertLegacyBitmap, {40, 1, 1, 0, 20, 30, 7, 8, 9, 1},
         {40, 1, 50, 100, 0, 20, 30, 8, 9, 1}},
        {"bitmapwc", &CBrushInfo::ConvertLegacyBitmapWc, {40, 1, 1, 60, 20, 30, 7, 8, 9, 1},
         {40, 1, 50, 100, 60, 20, 7, 8, 9, 1}},
        {"scatter", &CBrushInfo::ConvertLegacyScatter, {20, 30, 20, 1, 1, 40, 0, 8, 9, 1},
         {20, 30, 20, 0, 50, 100, 1, 40, 0, 1}},
        {"scatterwc", &CBrushInfo::ConvertLegacyScatterWc, {20, 30, 20, 1, 70, 30, 6, 8, 9, 1},
         {20, 30, 20, 0, 50, 100, 70, 30, 9, 1}},
    };
    for (const auto& c : cases) {
        CBrushInfo b;
        std::copy(c.before.begin(), c.before.end(), b.options.value);
        (b.*c.convert)();
        // All ten slots are compared, not just those in use, so the untouched tail is checked too.
        EXPECT_EQ(std::vector<int>(b.options.value, b.options.value + 10), c.after) << c.name;
    }
}

TEST(BrushKinds, ScriptBasePoint)
{
    CBrushInfo b;
    b.MakeScript();
    EXPECT_FALSE(b.UsesScriptBase(kBrushScript));
    // Two conditions must hold: the flag is set and the kind passed in is the script kind.
    b.options.useBase = true;
    EXPECT_TRUE(b.UsesScriptBase(kBrushScript));
    EXPECT_FALSE(b.UsesScriptBase(kBrushPen));
    EXPECT_FALSE(b.HasScriptBasePoint(kBrushScript));
    // One coordinate other than zero is enough to count as a base point; with both at zero the
    // answer above was false, even with the flag set.
    b.options.basePoint[1] = 3;
    EXPECT_TRUE(b.HasScriptBasePoint(kBrushScript));
}
