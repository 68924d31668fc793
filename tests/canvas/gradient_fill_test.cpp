/*
 * Runs the two gradient fill commands through the tool controller and checks what they leave in
 * the layer, the backup, the undo history and the view. A test builds a one-layer document, fills
 * it with a known pattern, backs it up and then drags a gradient across it. Pixels that must not
 * change are compared with that pattern, or the whole document with a capture taken before the
 * command. The gradient tables in the paint context survive from one run to the next, so tests
 * that depend on them free them first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas_fixture.h"
#include "command_round_trip.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"
#include "document/layer_mask.h"
#include "tools/base/gradient_set.h"

namespace {

CGradient GradFillTestGradient()
{
    CGradient g;
    g.AddColorStop(0xFFFF0000u, 1.0, kStopCurveLinear, 0.0);
    g.AddColorStop(0xFF0000FFu, 1.0, kStopCurveLinear, 1.0);
    return g;
}

// Every progress report reaches the callback: the clock jumps past the throttle on each read.
int64_t GradFillLeapingClock()
{
    static int64_t now = 0;
    return now += 1000;
}
// Returning false asks the renderer to give up at its first report. The other tests pass a null
// callback and let the fill run to its end.
bool GradFillStop(TProgressInfo*)
{
    return false;
}

struct GradientFillTest : CanvasFixture {
    CGradientSet gradients;

    CPaintContext& Paint() { return context.paintContext; }
    int Steps() const { return undo.GetStepCount(); }
    // The undo position lies just after the newest applied step, hence the minus one. At least one
    // step must be applied, or the index would be -1.
    std::string LastCaption() const { return undo.UndoSide(undo.GetPosition() - 1).caption; }

    void SetUp() override
    {
        CanvasFixture::SetUp();
        gradients.Gradients().push_back(GradFillTestGradient());
        controller.SetGradientSet(&gradients);
        Paint().SetForeColor(0xFF204060u);
        Paint().SetBackColor(0xFFE0C0A0u);
        Paint().gradientColors = 0;
    }
    void TearDown() override
    {
        // Threading and the clock source are global, so they are reset here even when a test fails
        // halfway; otherwise the leaping clock would reach the next test.
        SetMultiThreadEnabled(true);
        SetClockSourceForTest(nullptr);
    }
    // A layer of the kind with a pattern; kind 0 is a 32-bit layer whose mask is the edit target.
    CLayer* Prepare(int kind)
    {
        Build({{kind == 0 ? kLayer32bpp : kind, 0, -1, kind == 0 ? "M" : ""}}, 0);
        CLayer* layer = Layer(0);
        if (kind == 0) {
            layer->Props().maskTarget = 1;
            FillMaskPattern(*layer, 2);
        } else {
            FillPattern(*layer, 2);
        }
        // The backups are taken after the pattern is drawn, so that they match the pixels the
        // command starts from. Both are made for each kind, since kind 0 edits the mask and the
        // others the layer.
        doc.BackupCurrentLayer();
        doc.BackupCurrentMask();
        return layer;
    }
};

// Pairs a command with the undo caption it must record. The member pointer lets one loop run both
// commands with the same arguments: drag start, drag end and progress callback.
struct TGradFillCommand {
    const char* caption;
    void (CToolController::*run)(double, double, double, double, TProgressFunc);
};
const TGradFillCommand kGradFillCommands[] = {
    {"Gradation", &CToolController::GradientFill},
    {"Gradation2", &CToolController::GradientFillCustom},
};
const int kGradFillTargets[] = {kLayer32bpp, kLayer64bpp, kLayer8bpp, kLayer1bpp, 0};

// Each command on each target, in both threading modes, is one step that undo takes back byte for byte.
TEST_F(GradientFillTest, EachCommandOnEachTargetIsOneStepUndoneExactly)
{
    for (const bool threads : {true, false})
        for (const TGradFillCommand& command : kGradFillCommands)
            for (const int kind : kGradFillTargets) {
                SCOPED_TRACE(std::string(command.caption) + " kind " + std::to_string(kind) +
                             (threads ? " threads" : " serial"));
                SetMultiThreadEnabled(threads);
                // Without freeing them, tables left by an earlier pass would satisfy the checks
                // below even if this fill built none.
                Paint().GradientLut().Free();
                Paint().GradientLut64().Free();
                Prepare(kind);
                Paint().gradientShape = kind == kLayer8bpp ? 1 : 0;
                ExpectUndoRedoRoundTrip(controller, doc, [&] {
                    (controller.*command.run)(20.5, 30.5, 250.5, 170.5, nullptr);
                });
                // This reads the step below the undo position, so it relies on the round trip
                // ending with the command redone.
                EXPECT_EQ(LastCaption(), command.caption);
                // One kind of view update is enough; the test fails only when steps, repaints and
                // invalidations are all empty.
                EXPECT_FALSE(view.steps.empty() && view.repaints.empty() && view.invalidations.empty());
                // The custom fill built the tables it needed.
                if (command.run == &CToolController::GradientFillCustom) {
                    EXPECT_FALSE(Paint().GradientLut().IsEmpty());
                    EXPECT_FALSE(Paint().GradientLut64().IsEmpty());
                }
            }
}

// The fill hands its result to the layer and leaves the backup equal to it.
TEST_F(GradientFillTest, LayerTakesTheGradientAndTheBackupStaysItsCopy)
{
    Prepare(kLayer32bpp);
    Paint().gradientColors = 1;  // the foreground fading out: nothing at and past the end
    // The drag is horizontal, from x 0.5 to 200.5. Pixel 0 lies at the start and takes the pure
    // foreground; pixel 250 lies past the end, where the colour is fully transparent, and keeps
    // its pattern.
    controller.GradientFill(0.5, 0.5, 200.5, 0.5, nullptr);
    const auto& tiles = Layer(0)->GetTiles32();
    EXPECT_EQ(TilePixel(tiles, 0, 10), 0xFF204060u);
    EXPECT_EQ(TilePixel(tiles, 250, 10), uint32_t(PatternValue(kLayer32bpp, 250, 10, 2)));
    for (int y : {0, 77, 199})
        for (int x : {0, 128, 150, 299})
            EXPECT_EQ(TilePixel(doc.GetBackup32(), x, y), TilePixel(tiles, x, y)) << x << "," << y;
}

// Protect alpha: both commands keep every alpha, so the empty tiles stay empty and undo is exact.
TEST_F(GradientFillTest, ProtectAlphaKeepsAlphaOnColourLayers)
{
    for (const TGradFillCommand& command : kGradFillCommands)
        for (const int kind : {kLayer32bpp, kLayer64bpp}) {
            SCOPED_TRACE(std::string(command.caption) + " kind " + std::to_string(kind));
            Build({{kind}}, 0);
            CLayer* layer = Layer(0);
            // The pattern covers x 10 to 109 and y 10 to 69, all inside the first 128-pixel tile.
            // The points (150, 30) and (50, 150) checked below are in neighbouring tiles, which
            // the fill must not create.
            FillPattern(*layer, 2, TRect(10, 10, 100, 60));
            layer->Props().protectAlpha = 1;
            doc.BackupCurrentLayer();
            ExpectUndoRedoRoundTrip(controller, doc,
                                    [&] { (controller.*command.run)(0.5, 0.5, 290.5, 190.5, nullptr); });
            const auto alphaAt = [&](int x, int y) {
                // Alpha is the top 8 bits of a 32-bit pixel and the top 16 bits of a 64-bit one;
                // the casts give both branches one type.
                return kind == kLayer32bpp ? uint64_t(TilePixel(layer->GetTiles32(), x, y) >> 24)
                                           : uint64_t(TilePixel(layer->GetTiles64(), x, y) >> 48);
            };
            EXPECT_NE(alphaAt(50, 30), 0u);
            EXPECT_EQ(alphaAt(150, 30), 0u);
            EXPECT_EQ(alphaAt(50, 150), 0u);
            EXPECT_EQ(kind == kLayer32bpp ? layer->GetTiles32().GetUsedRect() : koru::GetUsedTileBounds(layer->GetTiles64()),
                      TRect(0, 0, 128, 128));
        }
}

// With a selection only its used tiles (whole tiles, in layer coordinates) are rendered.
TEST_F(GradientFillTest, SelectionLimitsTheAreaToItsUsedTiles)
{
    for (const TGradFillCommand& command : kGradFillCommands) {
        SCOPED_TRACE(command.caption);
        CLayer* layer = Prepare(kLayer32bpp);
        layer->SetOffset(10, 0);  // layer pixel x = canvas x - 10
        // Canvas x 140 to 169 and y 20 to 49 fall in the tile at x 128 to 255, y 0 to 127, which
        // is layer x 118 to 245 after the offset of 10. Layer pixel (150, 30) is inside the
        // selection, while x 20, x 250 and y 150 lie outside that tile.
        FillSelection(TRect(140, 20, 30, 30), 255);
        ExpectUndoRedoRoundTrip(controller, doc,
                                [&] { (controller.*command.run)(0.5, 0.5, 290.5, 190.5, nullptr); });
        const auto& tiles = layer->GetTiles32();
        EXPECT_NE(TilePixel(tiles, 150, 30), uint32_t(PatternValue(kLayer32bpp, 150, 30, 2)));
        for (const auto& p : {std::make_pair(20, 30), std::make_pair(180, 150), std::make_pair(250, 30)})
            EXPECT_EQ(TilePixel(tiles, p.first, p.second), uint32_t(PatternValue(kLayer32bpp, p.first, p.second, 2)))
                << p.first << "," << p.second;
        doc.GetCurrentSelection()->GetMask().Clear();
    }
}

// A renderer stopped by the progress callback records nothing, refreshes nothing and leaves the layer and
// its backup as they were.
TEST_F(GradientFillTest, StoppedRendererRecordsNothing)
{
    // With a normal clock a quick fill could finish before a report is due, and the callback would
    // never get the chance to stop it.
    SetClockSourceForTest(GradFillLeapingClock);
    for (const bool threads : {false, true})
        for (const TGradFillCommand& command : kGradFillCommands)
            for (const int kind : kGradFillTargets) {
                SCOPED_TRACE(std::string(command.caption) + " kind " + std::to_string(kind) +
                             (threads ? " threads" : " serial"));
                SetMultiThreadEnabled(threads);
                CLayer* layer = Prepare(kind);
                const TDocState before = Capture(doc);
                // Clears what building the document recorded, so the empty lists checked below
                // speak for the command alone.
                view.Reset();
                (controller.*command.run)(20.5, 30.5, 250.5, 170.5, GradFillStop);
                EXPECT_EQ(Steps(), 0);
                EXPECT_TRUE(SameDocument(before, Capture(doc)));
                EXPECT_TRUE(view.repaints.empty());
                EXPECT_TRUE(view.invalidations.empty());
                if (kind == kLayer32bpp)
                    for (int x : {0, 100, 299})
                        EXPECT_EQ(TilePixel(doc.GetBackup32(), x, 50), TilePixel(layer->GetTiles32(), x, 50));
                if (kind == 0)
                    for (int x : {0, 100, 299})
                        EXPECT_EQ(TilePixel(doc.GetMaskBackup(), x, 50),
                                  TilePixel(layer->GetMask()->GetImage(), x, 50));
            }
}

// Silent refusals record nothing.
TEST_F(GradientFillTest, RefusalsRecordNothing)
{
    struct Case {
        const char* what;
        const char* flags;
        double x1, y1;
        bool withGradients;
    };
    const Case cases[] = {
        {"click without drag", "", 20.5, 30.5, true},
        {"hidden layer", "h", 250.5, 170.5, true},
        {"locked layer", "l", 250.5, 170.5, true},
        {"custom without a gradient", "", 250.5, 170.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build({{kLayer32bpp, 0, -1, c.flags}}, 0);
        FillPattern(*Layer(0), 2);
        controller.SetGradientSet(c.withGradients ? &gradients : nullptr);
        // The tables are freed so that the custom fill cannot draw from ones built in an earlier
        // case when no gradient set is present.
        Paint().GradientLut().Free();
        Paint().GradientLut64().Free();
        const TDocState before = Capture(doc);
        for (const TGradFillCommand& command : kGradFillCommands) {
            // Only the custom fill needs the gradient set; the plain one would draw here and
            // record a step, so it is left out of this case.
            if (!c.withGradients && command.run != &CToolController::GradientFillCustom)
                continue;
            (controller.*command.run)(20.5, 30.5, c.x1, c.y1, nullptr);
        }
        EXPECT_EQ(Steps(), 0);
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
    }
}

}  // namespace
