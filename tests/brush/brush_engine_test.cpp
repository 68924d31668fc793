/*
 * Exercises a CBrush engine without drawing a stroke: the state it has after construction, the
 * images and buffer pointers it holds after each bind, and how it releases its script slots. The
 * later tests call the free functions that a dab depends on, which map a kind to a routine, swap
 * in the eraser kind and choose a tip. There is no shared fixture, so each test builds its own
 * engine or parameter block. The clock source is the one thing set outside those objects, and the
 * test that replaces it withdraws it again.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "brush/base/brush_kind.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/unified_params.h"
#include "brush/brush_engine.h"
#include "brush/script_dab.h"
#include "brush/dab_routines.h"
#include "core/util/progress.h"

TEST(BrushEngine, NewEngineDefaults)
{
    CBrush engine;
    // GetDabRoutine answers PenDab for 21, so a new engine has a usable routine before a kind is
    // set.
    EXPECT_EQ(engine.dabKind, 21);
    EXPECT_EQ(engine.walkEnd, 999999);
    EXPECT_EQ(engine.ScriptSlotCount(), 1);
    EXPECT_EQ(engine.CanvasWidth(), 100);
    EXPECT_EQ(engine.CanvasDpi(), 600);
    EXPECT_EQ(engine.softRadiusScale, 1.5);
    EXPECT_TRUE(engine.IsSymmetryOff());
    EXPECT_TRUE(engine.IsFirstCopy());
    for (int c = 0; c < CBrush::kBlocks; ++c) {
        EXPECT_EQ(engine.firstDab[c], 1);
        EXPECT_EQ(engine.directionSkip[c], 0);
    }
    EXPECT_EQ(engine.script.reference[0], -1.0);
    // Without a bound target the target is 1 x 1.
    EXPECT_EQ(engine.TargetWidth(), 1);
    EXPECT_EQ(engine.TargetHeight(), 1);
}

TEST(BrushEngine, StrokeStartTimeAndFirstDabFlags)
{
    // The clock is set through a free function and not on the engine, so it is withdrawn with
    // nullptr as soon as the start is marked.
    SetClockSourceForTest([]() -> int64_t { return 123456; });
    CBrush engine;
    engine.MarkStrokeStart();
    SetClockSourceForTest(nullptr);
    // Read after the fixed clock is gone, so the time must have been stored by MarkStrokeStart and
    // not fetched here.
    EXPECT_EQ(engine.StrokeStartTime(), 123456u);
    engine.SetFirstDab(false);
    EXPECT_EQ(engine.firstDab[2], 0);
    engine.SetFirstDab(true);
    // With flags of 0 or 1, a sum of 3 means that all three blocks were set.
    EXPECT_EQ(engine.firstDab[0] + engine.firstDab[1] + engine.firstDab[2], 3);
}

TEST(BrushEngine, BindingATargetOfAnotherFormatClearsThePrevious)
{
    // The engine keeps raw pointers to the buffer set and the images. They are declared before it
    // so that they are destroyed after it.
    TStrokeBuffers set;
    koru::CImageTile32 layer32, backup32;
    koru::CImageTile8 layer8, selection;
    // The two layers differ in size, so TargetWidth and TargetHeight reveal which image the engine
    // measures.
    layer32.Resize(300, 200);
    layer8.Resize(50, 40);
    CBrush engine;
    engine.SetStrokeTarget32(nullptr, &layer32, &backup32, &selection, &set);
    EXPECT_EQ(engine.targetFormat, kTargetBits32);
    EXPECT_EQ(engine.layer32, &layer32);
    EXPECT_EQ(engine.backup32, &backup32);
    EXPECT_EQ(engine.selection, &selection);
    EXPECT_EQ(engine.TargetWidth(), 300);
    EXPECT_EQ(engine.TargetHeight(), 200);
    // The buffer pointers in the record's order.
    EXPECT_EQ(engine.buffers.coverage8, &set.coverage8);
    EXPECT_EQ(engine.buffers.work64a, &set.work64a);
    EXPECT_EQ(engine.buffers.blockCoverage16[2], &set.blockCoverage16[2]);
    EXPECT_EQ(engine.buffers.blockColor64[1], &set.blockColor64[1]);
    EXPECT_EQ(engine.buffers.compose16, &set.compose16);
    EXPECT_EQ(engine.buffers.blur8, &set.blur8);

    // The selection was bound by the 32-bit call; passing null here must replace it, not leave the
    // old pointer in place.
    engine.SetStrokeTarget8(nullptr, &layer8, nullptr, nullptr, &set);
    EXPECT_EQ(engine.targetFormat, kTargetBits8);
    EXPECT_EQ(engine.layer32, nullptr);
    EXPECT_EQ(engine.backup32, nullptr);
    EXPECT_EQ(engine.selection, nullptr);
    EXPECT_EQ(engine.TargetWidth(), 50);

    // A null buffer set has to clear the buffer pointers instead of taking addresses inside it,
    // and the 8-bit layer goes as well.
    engine.BindBuffers(kTargetBits64, nullptr);
    EXPECT_EQ(engine.layer8, nullptr);
    EXPECT_EQ(engine.buffers.coverage8, nullptr);
    EXPECT_EQ(engine.TargetWidth(), 1);  // format 64 without its image
    // Valid buffers do not supply a size: with format value 9 and no image the height is still the
    // fallback of 1.
    engine.BindBuffers(9, &set);
    EXPECT_EQ(engine.TargetHeight(), 1);
}

TEST(BrushEngine, CloseScriptsClosesEverySlot)
{
    CBrush engine;
    CSymmetry rotation;
    rotation.mode = CSymmetry::kRotation;
    rotation.count = 3;
    engine.SetSymmetry(rotation);
    EXPECT_FALSE(engine.IsSymmetryOff());
    // Each slot gets a real Lua state that the test never closes itself, so ownership passes to
    // the engine.
    engine.scriptSlots.resize(3);
    for (TScriptSlot& slot : engine.scriptSlots) {
        slot.state = luaL_newstate();
        slot.loaded = true;
        slot.large = true;
    }
    engine.script.work32 = std::make_unique<koru::CImageTile32>();
    engine.script.work1 = std::make_unique<koru::CImageTile1>();
    engine.CloseScripts();
    // Closing resets the slots but keeps them in the vector; index 1 is used again below.
    for (const TScriptSlot& slot : engine.scriptSlots) {
        EXPECT_EQ(slot.state, nullptr);
        EXPECT_FALSE(slot.loaded);
        EXPECT_FALSE(slot.large);
    }
    EXPECT_EQ(engine.script.work32, nullptr);
    EXPECT_EQ(engine.script.work1, nullptr);
    // The destructor closes what is left open.
    engine.scriptSlots[1].state = luaL_newstate();
}

TEST(DabRoutines, EveryKindAndEveryOtherValueHasARoutine)
{
    struct Case {
        int kind;
        TDabRoutine routine;
    };
    const Case cases[] = {
        {-2, &PenDab},      {-1, &PenDab},      {0, &PenDab},       {1, &AirDab},    {3, &EraseDab},
        {4, &DotDab},       {5, &EdgeDab},      {6, &Edge2Dab},     {7, &BlurDab},   {16, &CloneDab},
        {17, &PatternDab},  {10, &ScriptDab}, {21, &PenDab},      {24, &PenDab},
    };
    // Values outside the known kinds, such as -2 and 24, fall back to PenDab.
    for (const Case& c : cases)
        EXPECT_EQ(GetDabRoutine(c.kind), c.routine) << c.kind;
    // A caller may invoke the result without a null check, which holds only if every value in this
    // range yields a routine.
    for (int kind = -2; kind < 25; ++kind)
        EXPECT_NE(GetDabRoutine(kind), nullptr) << kind;
}

TEST(DabRoutines, ErasingDrawsTheMergeKindsAsTheEraser)
{
    // The five kinds listed here turn into the eraser while erasing; every other kind keeps its
    // own routine. With erasing off the kind passes through unchanged.
    for (int kind = 0; kind < kBrushKindCount; ++kind) {
        const bool replaced = kind == kBrushBlur || kind == kBrushFinger || kind == kBrushMix ||
                              kind == kBrushClone || kind == kBrushPattern;
        EXPECT_EQ(EffectiveDabKind(kind, true), replaced ? kBrushEraser : kind) << kind;
        EXPECT_EQ(EffectiveDabKind(kind, false), kind) << kind;
    }
    CBrush engine;
    engine.SetDabKind(kBrushBlur);
    // The engine must keep the chosen kind apart from the erase flag. If SetErase overwrote the
    // kind, blur could not come back once erasing is switched off.
    engine.SetErase(true);
    EXPECT_EQ(engine.DabKind(), kBrushEraser);
    engine.SetErase(false);
    EXPECT_EQ(engine.DabKind(), kBrushBlur);
}

TEST(DabRoutines, PickTipIndexPerMode)
{
    TUnifiedBrushParams block;
    // Four tips give indices 0 to 3. Repeat takes 6 mod 4 = 2, and pad cuts 9 to 3. Reflect has a
    // period of 2 * (4 - 1) = 6, so 7 becomes 1. Descending order mirrors the result: 1 becomes 3
    // - 1 = 2, and 9 is first cut to 3 and then becomes 0.
    block.tips.resize(4);
    struct Case {
        int mode, order, n;
        int expected;
    };
    const Case cases[] = {
        {kTipIndexRepeat, kTipOrderAscend, 6, 2},
        {kTipIndexPad, kTipOrderAscend, 2, 2},
        {kTipIndexPad, kTipOrderAscend, 9, 3},
        {kTipIndexReflect, kTipOrderAscend, 3, 3},
        {kTipIndexReflect, kTipOrderAscend, 4, 2},   // k = 4 mod 6 folds back to 6 - 4
        {kTipIndexReflect, kTipOrderAscend, 7, 1},
        {kTipIndexRepeat, kTipOrderDescend, 1, 2},
        {kTipIndexPad, kTipOrderDescend, 9, 0},
    };
    for (const Case& c : cases) {
        block.uTipIndex = c.mode;
        block.uTipOrder = c.order;
        EXPECT_EQ(SelectTipIndex(c.n, 1.0, 0.5, 0, block), c.expected) << c.mode << " " << c.n;
    }
    // Weighted random: only the tip with weight picks.
    block.uTipIndex = kTipIndexRandom;
    // The last table row left the order descending, so it is set back before the other modes are
    // tried.
    block.uTipOrder = kTipOrderAscend;
    for (TBrushTip& t : block.tips)
        t.uWeight = 0;
    block.tips[2].uWeight = 5;
    for (uint32_t seed : {0u, 7u, 12345u})
        EXPECT_EQ(SelectTipIndex(0, 1.0, 0.5, seed, block), 2);
    // By input: the pressure picks among the tips, clamped to the last.
    block.uTipIndex = kTipIndexInput;
    // The results fit pressure times tip count, cut to a whole number: 0.3 * 4 = 1.2 gives 1,
    // while 1.0 * 4 = 4 is past the end and becomes 3.
    block.tipIndexControl.enabled[kInputPressure] = true;
    EXPECT_EQ(SelectTipIndex(0, 0.3, 0.5, 0, block), 1);
    EXPECT_EQ(SelectTipIndex(0, 1.0, 0.5, 0, block), 3);
    EXPECT_EQ(SelectTipIndex(0, 0.0, 0.5, 0, block), 0);
    // One tip or none.
    block.tips.resize(1);
    // With one tip the reflect period would be 2 * (1 - 1) = 0, so this case has to be answered
    // before any modulo is taken.
    block.uTipIndex = kTipIndexReflect;
    EXPECT_EQ(SelectTipIndex(5, 1.0, 0.5, 0, block), 0);
    // An empty list also yields 0, which is then no valid index; a caller must check for tips
    // before using it.
    block.tips.clear();
    EXPECT_EQ(SelectTipIndex(5, 1.0, 0.5, 0, block), 0);
}
