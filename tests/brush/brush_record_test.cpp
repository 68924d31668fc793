/*
 * Checks the brush record as data: what a new one holds, how its setters clamp, how its kind and
 * switches decide what it reports about itself, and what becoming the current brush or taking a
 * preset does to it. Tests that need a record build their own and often write its fields directly.
 * What they share is the serial counter that construction advances, so serials are compared with
 * one another and not with fixed numbers. The blend-list and grey colour helpers work on plain
 * values and are checked here without a record.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/current_brush.h"
#include "core/blend/blend_mode.h"

TEST(BrushRecord, Defaults)
{
    const CBrushInfo b;
    EXPECT_EQ(b.kind, kBrushPen);
    EXPECT_EQ(b.uDest, kDestColor);
    EXPECT_EQ(b.uOrder, kOrderAbove);
    EXPECT_FALSE(b.uEraser);
    EXPECT_FALSE(b.uEraseThrough);
    EXPECT_TRUE(b.blocks[0].uEnabled);
    EXPECT_FALSE(b.blocks[1].uEnabled);
    EXPECT_FALSE(b.blocks[2].uEnabled);
    EXPECT_FALSE(b.curveTablesBuilt);
    EXPECT_EQ(b.name, QStringLiteral("NONAME"));
    EXPECT_EQ(b.group, -1);
    EXPECT_EQ(b.blend, kBlendNormal);
    EXPECT_EQ(b.curR, 10.0);
    EXPECT_EQ(b.R, 10.0);
    EXPECT_EQ(b.minR, 0.0);
    EXPECT_EQ(b.alpha, 1.0);
    EXPECT_EQ(b.control, 1.0);
    EXPECT_EQ(b.correction, -1);
    EXPECT_EQ(b.options.count, 0);
    EXPECT_EQ(b.pressurePreset, TPressurePreset());
}

TEST(BrushRecord, OptionBlockDefaults)
{
    const TBrushOptions o;
    EXPECT_EQ(o.count, 0);
    for (int i = 0; i < TBrushOptions::kMaxOptions; ++i) {
        EXPECT_EQ(o.caption[i], QStringLiteral("name"));
        EXPECT_EQ(o.value[i], 50);
        EXPECT_EQ(o.min[i], 0);
        EXPECT_EQ(o.max[i], 100);
        EXPECT_EQ(o.defaultValue[i], 50);
        EXPECT_EQ(o.displayOffset[i], 0);
        EXPECT_FALSE(o.needsSeveralTips[i]);
    }
    EXPECT_EQ(o.dotSize, 1);
    // Copying the four elements into a vector compares contents; comparing the arrays themselves
    // would compare addresses.
    EXPECT_EQ(std::vector<int>(o.kind20Values, o.kind20Values + 4), (std::vector<int>{0, 10, 100, 1}));
    EXPECT_FALSE(o.kind20Flag);
    EXPECT_TRUE(o.scriptFile.isEmpty());
    EXPECT_FALSE(o.useBase);
    EXPECT_EQ(o.basePoint[0], -1);
    EXPECT_EQ(o.basePoint[1], -1);
}

TEST(BrushRecord, PressurePresetDefaultsAndResets)
{
    TPressurePreset p;
    EXPECT_FALSE(p.enabled);
    EXPECT_EQ(p.ppStylusMul, 1.0);
    EXPECT_EQ(p.ppFingerMul, 1.0);
    EXPECT_EQ(p.ppFadeInLen, 0.5);
    EXPECT_EQ(p.ppFadeOutLen, 0.5);
    EXPECT_EQ(p.ppFadeFunc, 1);
    EXPECT_EQ(p.ppInkPoolInLen, 0.0);
    EXPECT_EQ(p.ppInkPoolOutAdd, 0.0);
    EXPECT_EQ(p.ppInkFunc, 1);

    p.enabled = true;
    p.ppStylusMul = 3;
    p.Reset();
    EXPECT_TRUE(p.enabled);  // Reset keeps the switch
    EXPECT_EQ(p.ppStylusMul, 1.0);
    // Unlike Reset, which returns both fade lengths to 0.5, this variant leaves them at 0.
    p.ResetNoFade();
    EXPECT_EQ(p.ppFadeInLen, 0.0);
    EXPECT_EQ(p.ppFadeOutLen, 0.0);

    // The lengths are shares of the stroke, so a sum above 1 is scaled down: 0.8 + 0.6 = 1.4 gives
    // about 0.571 and 0.429, which add up to 1 again.
    p.SetFade(0.8, 0.6, 1);
    EXPECT_NEAR(p.ppFadeInLen, 0.8 / 1.4, 1e-12);
    EXPECT_NEAR(p.ppFadeOutLen, 0.6 / 1.4, 1e-12);
    // Out-of-range lengths end at the limits 0 and 1; their sum is exactly 1, so no scaling shows
    // in the result.
    p.SetFade(-1, 3, 0);
    EXPECT_EQ(p.ppFadeInLen, 0.0);
    EXPECT_EQ(p.ppFadeOutLen, 1.0);
}

TEST(BrushRecord, FadeProfile)
{
    TPressurePreset p;
    // With linear ramps over the first and last quarter, position 0.125 is halfway up and 0.875
    // halfway down, both giving 0.5. Position 0.5 lies outside both ramps, so the value passes
    // through.
    p.SetFade(0.25, 0.25, 0);
    EXPECT_NEAR(p.FadeProfile(0.125, 1.0), 0.5, 1e-12);
    EXPECT_NEAR(p.FadeProfile(0.5, 0.8), 0.8, 1e-12);
    EXPECT_NEAR(p.FadeProfile(0.875, 1.0), 0.5, 1e-12);
    EXPECT_EQ(p.FadeProfile(0.5, 2.0), 1.0);  // clamped
    p.ppFadeFunc = 1;
    // Function 1 bends the ramp into a quarter sine wave: halfway along it the angle is a quarter
    // of pi, giving about 0.707 where the linear ramp gave 0.5.
    EXPECT_NEAR(p.FadeProfile(0.125, 1.0), std::sin(0.25 * 3.14159265358979), 1e-12);
}

TEST(BrushRecord, SerialsAreConsecutiveAndCopiesKeepThem)
{
    const CBrushInfo a;
    const CBrushInfo b;
    // Holds only while no other record is constructed between these two, since construction takes
    // the next number.
    EXPECT_EQ(b.serial, a.serial + 1);
    CBrushInfo c(a);
    EXPECT_EQ(c.serial, a.serial);
    // This record first takes a serial of its own, which CopyFrom then replaces with the source's.
    CBrushInfo d;
    d.CopyFrom(b);
    EXPECT_EQ(d.serial, b.serial);
}

TEST(BrushRecord, SerialsStayDistinctAcrossThreads)
{
    constexpr int kThreads = 4, kEach = 500;
    // The outer vector gets its full size before any thread starts, and each thread appends only
    // to its own inner vector, so the test needs no lock around the results.
    std::vector<std::vector<int>> serials(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&serials, t] {
            for (int i = 0; i < kEach; ++i)
                serials[t].push_back(CBrushInfo().serial);
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<int> all;
    for (const auto& s : serials)
        all.insert(all.end(), s.begin(), s.end());
    // Sorting puts equal serials side by side, so one adjacent search finds a duplicate among all
    // 2000. Their order is not checked because it depends on how the threads interleave.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(BrushRecord, RadiusSettersClamp)
{
    CBrushInfo b;
    // The flag decides whether the base radius R follows the current radius; here both are raised
    // to the lower limit 0.1.
    b.SetRadius(0.05, true);
    EXPECT_EQ(b.curR, 0.1);
    EXPECT_EQ(b.R, 0.1);
    // Without the flag only curR changes, capped at 2000, while R keeps its 0.1.
    b.SetRadius(5000, false);
    EXPECT_EQ(b.curR, 2000.0);
    EXPECT_EQ(b.R, 0.1);
    // NaN fails ordinary range comparisons, so it needs a defined outcome: the lower limit.
    b.SetCurrentRadius(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(b.curR, 0.1);
    // The minimum radius is a share of the full radius, so it stops at 1.
    b.SetMinRadius(1.5);
    EXPECT_EQ(b.minR, 1.0);
    b.SetSimple(5000, false, true, 2.0);  // stored as given
    EXPECT_EQ(b.R, 5000.0);
    EXPECT_EQ(b.minR, 2.0);
    // The two flags given to SetSimple end up as the pressure switches of block 0: false for size,
    // true for opacity.
    EXPECT_FALSE(b.blocks[0].uSizeControl.enabled[kInputPressure]);
    EXPECT_TRUE(b.blocks[0].uOpacityControl.enabled[kInputPressure]);
}

TEST(BrushRecord, RadiusUnderPressure)
{
    CBrushInfo b;
    b.SetRadius(20, true);
    b.SetMinRadius(0.25);
    // At zero pressure the minimum share is left: 20 x 0.25 = 5.
    EXPECT_EQ(b.RadiusAtPressure(0.0), 5.0);
    EXPECT_EQ(b.RadiusAtPressure(1.0), 20.0);
    EXPECT_EQ(b.FullRadius(0), 20.0);
    // The result is 8 x (0.25 + 0.75 x 0.5) = 5, halfway between the brush's minimum share and the
    // full size.
    EXPECT_EQ(b.RadiusFor(1, 8.0, 0.5, 0.5), 5.0);  // block 1's default size control
    b.blocks[0].uSizeControl.enabled[kInputPressure] = false;
    EXPECT_EQ(b.RadiusAtPressure(0.0), 20.0);  // no source: the current radius
}

TEST(BrushRecord, ControlAndOpacityLevels)
{
    CBrushInfo b;
    EXPECT_EQ(b.ApplyControl(-0.5), 0.0);
    EXPECT_EQ(b.ApplyControl(0.3), 0.3);
    b.control = 2.0;
    EXPECT_NEAR(b.ApplyControl(0.5), 0.25, 1e-12);
    b.alpha = 0.5;
    // The scaled level is cut off, not rounded: 0.5 x 65535 = 32767.5 gives 32767, and 0.5 x 255 =
    // 127.5 gives 127.
    EXPECT_EQ(b.OpacityLevel16(), 32767);
    EXPECT_EQ(b.OpacityLevel8(), 127);
}

TEST(BrushRecord, KindTests)
{
    using Test = bool (CBrushInfo::*)() const;
    // Each row pairs a predicate with the complete list of kinds for which it must hold.
    const struct {
        const char* name;
        Test test;
        std::vector<int> kinds;
    } cases[] = {
        {"IsScript", &CBrushInfo::IsScript, {10}},
        {"IsUnified", &CBrushInfo::IsUnified, {19}},
        {"IsKind20", &CBrushInfo::IsKind20, {20}},
        {"IsBitmapKind", &CBrushInfo::IsBitmapKind, {11, 12}},
        {"IsEdgeKind", &CBrushInfo::IsEdgeKind, {5, 6}},
        {"IsScatterKind", &CBrushInfo::IsScatterKind, {13, 14, 15}},
        {"UsesBitmapFile", &CBrushInfo::UsesBitmapFile, {11, 12, 13, 14, 15, 17, 18, 19}},
        {"UsesTexture", &CBrushInfo::UsesTexture, {0, 1, 2, 3, 11, 12, 13, 14, 19}},
        {"UsesSoftEdge", &CBrushInfo::UsesSoftEdge, {2, 3, 9, 17, 19}},
        {"HasEntryExit", &CBrushInfo::HasEntryExit, {0, 1, 2, 3, 5, 6, 11, 12, 19}},
        {"MixesCanvasColour", &CBrushInfo::MixesCanvasColour, {2, 12, 14, 19}},
        {"BlendSelectable", &CBrushInfo::BlendSelectable,
         {0, 1, 2, 4, 5, 6, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20}},
    };
    for (const auto& c : cases) {
        // Only the number in kind changes inside the loop, without SetKind, so options and blocks
        // keep their defaults and the answer depends on the kind alone. Kinds absent from a row
        // must answer false, so a newly added kind is checked against each row too.
        CBrushInfo b;
        for (int k = 0; k < kBrushKindCount; ++k) {
            b.kind = k;
            const bool expected = std::find(c.kinds.begin(), c.kinds.end(), k) != c.kinds.end();
            EXPECT_EQ((b.*c.test)(), expected) << c.name << " kind " << k;
        }
    }
}

TEST(BrushRecord, OptionAndBlockDependentKindTests)
{
    CBrushInfo erase;
    erase.SetKind(kBrushEraser);
    EXPECT_FALSE(erase.IsEraseThrough());
    // For the eraser kind the switch is option 0; the unified kind below reads two fields of the
    // record instead.
    erase.options.value[0] = 1;
    EXPECT_TRUE(erase.IsEraseThrough());

    CBrushInfo unified;
    unified.SetKindUnified();
    unified.uEraseThrough = true;
    EXPECT_FALSE(unified.IsEraseThrough());  // needs the eraser switch too
    unified.uEraser = true;
    EXPECT_TRUE(unified.IsEraseThrough());

    CBrushInfo bitmap;
    bitmap.SetKind(kBrushBitmap);
    EXPECT_TRUE(bitmap.AppliesForeground());  // option 4 defaults to 1
    bitmap.options.value[4] = 0;
    EXPECT_FALSE(bitmap.AppliesForeground());

    CBrushInfo edge;
    edge.SetKind(kBrushEdge);
    // An opaque edge needs full alpha and an opacity that pressure cannot lower, so the default
    // pressure control has to be switched off first.
    edge.blocks[0].uOpacityControl.enabled[kInputPressure] = false;
    EXPECT_TRUE(edge.IsOpaqueEdge());
    edge.alpha = 0.99;
    EXPECT_FALSE(edge.IsOpaqueEdge());

    CBrushInfo soft;
    soft.SetKind(kBrushEraser);
    EXPECT_FALSE(soft.IsSoftDab());
    EXPECT_FALSE(soft.UsesSoftProfile(0));
    soft.FirstTip().uSoftEdge = true;
    EXPECT_TRUE(soft.IsSoftDab());
    EXPECT_TRUE(soft.UsesSoftProfile(0));
    soft.SetKindUnified();
    EXPECT_FALSE(soft.UsesSoftProfile(0));  // unified: the narrow profile only
    soft.FirstTip().softProfile = 0;
    EXPECT_TRUE(soft.UsesSoftProfile(0));

    EXPECT_FALSE(soft.UsesScatter(1));
    soft.blocks[1].uScatterEnabled = true;
    EXPECT_TRUE(soft.UsesScatter(1));
    // Roller drawing overrides the scatter switch, which is still on here.
    soft.blocks[1].uDraw = kDrawRoller;
    EXPECT_FALSE(soft.UsesScatter(1));
}

TEST(BrushRecord, BlendListMapping)
{
    EXPECT_EQ(BlendToListIndex(kBlendNormal, false), 0);
    EXPECT_EQ(BlendToListIndex(kBlendDiv, false), 4);
    EXPECT_EQ(BlendToListIndex(kBlendLuminosity, false), 19);
    EXPECT_EQ(BlendToListIndex(kBlendInverse, false), 0);
    EXPECT_EQ(BlendToListIndex(kBlendLinearDodge, false), 0);
    EXPECT_EQ(BlendToListIndex(99, false), 0);
    // With the flag set, the list gains a "through" entry in front and the others move down by
    // one, so normal goes from 0 to 1.
    EXPECT_EQ(BlendToListIndex(kBlendThrough, true), 0);
    EXPECT_EQ(BlendToListIndex(kBlendNormal, true), 1);
    EXPECT_EQ(BlendToListIndex(kBlendInverse, true), 1);  // no entry: normal's entry, never "through"
    EXPECT_EQ(ListIndexToBlend(13, false), kBlendLinearBurn);
    EXPECT_EQ(ListIndexToBlend(0, true), kBlendThrough);
    EXPECT_EQ(ListIndexToBlend(1, true), kBlendNormal);
    EXPECT_EQ(ListIndexToBlend(20, false), kBlendNormal);
    EXPECT_EQ(ListIndexToBlend(-1, false), kBlendNormal);
    // The round trip starts from list positions because the other direction loses information:
    // modes without an entry, such as kBlendInverse, come back as normal.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(BlendToListIndex(ListIndexToBlend(i, false), false), i);
        EXPECT_EQ(BlendToListIndex(ListIndexToBlend(i + 1, true), true), i + 1);
    }
}

TEST(BrushRecord, GreyColourFunctions)
{
    const struct {
        uint32_t colour;
        bool dark;
        // The 16-bit value is the 8-bit one moved up by eight bits, 254 giving 0xFE00, except that
        // 255 becomes the full 0xFFFF. The rows also place the dark limit between grey 127 and
        // 128.
        int inverted, inverted16;
    } cases[] = {
        {0xFF000000, true, 255, 0xFFFF},
        {0xFF010101, true, 254, 0xFE00},
        {0xFFFFFFFF, false, 0, 0},
        {0xFF7F7F80, true, 128, 0x8000},   // grey 127
        {0x00808080, false, 127, 0x7F00},  // alpha is ignored
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDarkColor(c.colour), c.dark) << std::hex << c.colour;
        EXPECT_EQ(InvertedGrey(c.colour), c.inverted) << std::hex << c.colour;
        EXPECT_EQ(InvertedGrey16(c.colour), c.inverted16) << std::hex << c.colour;
    }
}

TEST(BrushRecord, ResourceKeyJoinsTipTextureAndScript)
{
    CBrushInfo b;
    b.FirstTip().uFile = QStringLiteral("tip.png");
    b.blocks[0].uTextureFile = QStringLiteral("paper.kvp");
    b.options.scriptFile = QStringLiteral("a.bs");
    // The three names are joined in this fixed order with no separator.
    EXPECT_EQ(b.ResourceKey(), QStringLiteral("tip.pngpaper.kvpa.bs"));
}

TEST(BrushRecord, CurveTablesFollowTheCurrentBrush)
{
    CBrushInfo a, b;
    b.blocks[1].uWcMixControl.enabled[kInputSpeed] = true;
    b.blocks[0].tipIndexControl.enabled[kInputSpeed] = true;
    ApplyCurrentBrush(nullptr, a);
    EXPECT_TRUE(a.curveTablesBuilt);
    EXPECT_EQ(a.blocks[0].uSizeControl.tables[kInputPressure].size(), 65536u);
    // Handing over from a to b releases a's tables and builds b's, so the large tables stay with
    // the brush in use.
    ApplyCurrentBrush(&a, b);
    EXPECT_FALSE(a.curveTablesBuilt);
    EXPECT_TRUE(a.blocks[0].uSizeControl.tables[kInputPressure].empty());
    EXPECT_TRUE(b.curveTablesBuilt);
    EXPECT_EQ(b.blocks[1].uWcMixControl.tables[kInputSpeed].size(), 65536u);
    EXPECT_TRUE(b.blocks[0].tipIndexControl.tables[kInputSpeed].empty());  // never gets tables
    int loads = 0;
    // Old and new brush are the same object here, so releasing the old tables after building the
    // new ones would leave it with none. The address test in the callback shows that it receives
    // this very record and not a copy.
    ApplyCurrentBrush(&b, b, [&](CBrushInfo& brush) { loads += &brush == &b; });
    EXPECT_TRUE(b.curveTablesBuilt);  // re-applying the current brush keeps its tables
    EXPECT_EQ(loads, 1);
}

TEST(BrushRecord, UnifiedPresets)
{
    CBrushInfo b;
    // Starting from a kind with options of its own shows that the preset clears them. The presets
    // then run one after another on the same record, so a setting left behind by one would show in
    // a later one.
    b.SetKind(kBrushBitmap);
    b.MakeUnifiedSMarker();
    EXPECT_EQ(b.kind, kBrushUnified);
    EXPECT_EQ(b.options.count, 0);
    EXPECT_EQ(b.uDest, kDestLayer);
    EXPECT_EQ(b.blocks[0].uInterval, 0.03);
    EXPECT_TRUE(b.blocks[0].uPrioritizeAA);
    EXPECT_EQ(b.minR, 0.55);
    EXPECT_EQ(b.blocks[0].uOpacityControl.curves[kInputPressure].Points().size(), 3u);
    b.MakeUnifiedSMarkerMixed();
    EXPECT_EQ(b.blocks[0].uStrokeMix, kMixWatercolour);
    b.MakeUnifiedSmudge();
    EXPECT_EQ(b.blocks[0].uStrokeMix, kMixSmudge);
    EXPECT_TRUE(b.FirstTip().uSoftEdge);
    EXPECT_EQ(b.FirstTip().uSoftEdgeHardness, 2.0);
    EXPECT_EQ(b.R, 100.0);
    EXPECT_TRUE(b.blocks[0].uOpacityControl.curves[kInputPressure].IsIdentity());  // reset between presets
    b.MakeUnifiedColourMix();
    EXPECT_EQ(b.blocks[0].uWcWater, 100);
    EXPECT_EQ(b.blocks[0].uOpacity, 0.2);
    b.MakeBenchmarkBrush();
    EXPECT_EQ(b.uDest, kDestMono);
    EXPECT_EQ(b.blocks[0].uInterval, 0.025);
    EXPECT_EQ(b.control, 0.8);
    // The presets leave the record's name alone; the display name comes from UnifiedPresetName.
    EXPECT_EQ(b.name, QStringLiteral("NONAME"));
    EXPECT_TRUE(b.blocks[0].uOpacityControl.enabled[kInputPressure]);
    EXPECT_EQ(UnifiedPresetName(1), QString::fromUtf8("Sマーカー"));
}
