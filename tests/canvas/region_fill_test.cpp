#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "canvas_fixture.h"
#include "command_round_trip.h"
#include "core/image/pixel_helpers.h"
#include "document/layer_mask.h"
#include "tools/region_fill.h"

namespace {

constexpr int kMaskTarget = 0;  // the table's kind for "the layer's mask"
struct RegionFillTest : CanvasFixture {
    koru::CImageTile8 coverage;
    int offsetX = 0, offsetY = 0;  // the target's offset

    // Canvas tile (0, 0) uniformly full, and a ramp over (130..249, 10..139).
    static uint8_t CoverageAt(int x, int y)
    {
        if (x < 128 && y < 128)
            return 255;
        if (x < 130 || x >= 250 || y < 10 || y >= 140)
            return 0;
        return uint8_t((x - 130) * 2);
    }
    void BuildCoverage()
    {
        ASSERT_TRUE(coverage.Resize(kWidth, kHeight));
        coverage.SetTileValue(0, 0, 255);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 128; x < kWidth; ++x)
                if (const uint8_t v = CoverageAt(x, y))
                    coverage.SetPixel(x, y, v);
    }
    // Target tile (1, 1) made uniform again (1-bit: to the bit the fill changes).
    void UniformTile11(int kind, uint64_t full)
    {
        CLayer& layer = *Layer(0);
        switch (kind) {
        case kLayer64bpp: layer.GetTiles64().SetTileValue(1, 1, 0); break;
        case kLayer32bpp: layer.GetTiles32().SetTileValue(1, 1, 0xFF808080u); break;
        case kLayer8bpp: layer.GetTiles8().SetTileValue(1, 1, 77); break;
        case kLayer1bpp: layer.GetTiles1().SetTileValue(1, 1, uint8_t(1 - full)); break;
        default: layer.GetMask()->GetImage().SetTileValue(1, 1, 40000); break;
        }
    }
    uint8_t CoverageNow(int x, int y) const
    {
        uint8_t v = 0;
        coverage.GetPixel(&v, x, y);
        return v;
    }
    TRect Fill(int kind, uint32_t colour)
    {
        const std::string caption = "Fill (Test)";
        switch (kind) {
        case kLayer64bpp: return FillRegion64(colour, coverage, doc, undo, caption);
        case kLayer32bpp: return FillRegion32(colour, coverage, doc, undo, caption);
        case kLayer8bpp: return FillRegion8(colour, coverage, doc, undo, caption);
        case kLayer1bpp: return FillRegion1(colour, coverage, doc, undo, caption);
        default: return FillRegionMask(colour, coverage, doc, undo, caption);
        }
    }
    bool TileAllocated(int kind, int col, int row) const
    {
        const CLayer& layer = *Layer(0);
        switch (kind) {
        case kLayer64bpp: return layer.GetTiles64().GetTile(col, row) != nullptr;
        case kLayer32bpp: return layer.GetTiles32().GetTile(col, row) != nullptr;
        case kLayer8bpp: return layer.GetTiles8().GetTile(col, row) != nullptr;
        case kLayer1bpp: return layer.GetTiles1().GetTile(col, row) != nullptr;
        default: return layer.GetMask()->GetImage().GetTile(col, row) != nullptr;
        }
    }
    // The value at a canvas point of the target, in its own coordinates at its own offset.
    uint64_t TargetAt(int kind, int canvasX, int canvasY) const
    {
        const int x = canvasX - offsetX, y = canvasY - offsetY;
        const CLayer& layer = *Layer(0);
        switch (kind) {
        case kLayer64bpp: { uint64_t v = 0; layer.GetTiles64().GetPixel(&v, x, y); return v; }
        case kLayer32bpp: { uint32_t v = 0; layer.GetTiles32().GetPixel(&v, x, y); return v; }
        case kLayer8bpp: { uint8_t v = 0; layer.GetTiles8().GetPixel(&v, x, y); return v; }
        case kLayer1bpp: { uint8_t v = 0; layer.GetTiles1().GetPixel(&v, x, y); return v & 1; }
        default: { uint16_t v = 0; layer.GetMask()->GetImage().GetPixel(&v, x, y); return v; }
        }
    }
};

}  // namespace

// Every format and the mask, at a negative offset: one step that undoes and redoes byte for byte, the
// rectangle of the coverage's used tiles moved into the target and cut to it, and the Part's op per format
// (grey average for values, luma for bits, subtraction for an erased mask).
TEST_F(RegionFillTest, FormatsAndMaskAtANegativeOffsetUndoAndRedoExactly)
{
    const uint32_t kBlue = 0xFF3060C0u;  // grey average 112 (ink 143), luma 93
    struct Case {
        int kind;
        uint32_t colour;
        uint64_t full;  // the value under full coverage (64-bit: the colour widened)
    };
    const Case cases[] = {
        {kLayer64bpp, kBlue, 0},
        {kLayer64bpp, 0, 0},
        {kLayer32bpp, kBlue, kBlue},
        {kLayer32bpp, 0, 0},
        {kLayer8bpp, kBlue, 143},
        {kLayer8bpp, 0, 0},
        {kLayer1bpp, kBlue, 1},
        {kLayer1bpp, 0xFFE0E0E0u, 0},  // light: clears
        {kMaskTarget, kBlue, 143 * 257},
        {kMaskTarget, 0, 0},
    };
    // Off the tile grid and on it (where whole uniform tiles take their value without being allocated).
    const struct {
        int x, y;
        TRect changed;  // used tiles (0, 0, 256, 200) moved by minus the offset, cut to the 300 x 200 target
    } offsets[] = {{-37, -150, TRect(37, 150, 256, 50)}, {-128, -128, TRect(128, 128, 172, 72)}};
    for (const auto& o : offsets)
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << o.x << " kind " << c.kind << " colour " << std::hex
                                        << c.colour);
        offsetX = o.x;
        offsetY = o.y;
        const bool mask = c.kind == kMaskTarget;
        Build({{mask ? kLayer32bpp : c.kind, 0, -1, mask ? "M" : ""}}, 0);
        CLayer& layer = *Layer(0);
        layer.SetOffset(offsetX, offsetY);
        if (mask) {
            layer.SetMaskEditTarget(1);
            ASSERT_TRUE(layer.IsEditingMask());
            layer.GetMask()->SetOffset(offsetX, offsetY);
            FillMaskPattern(layer, 3);
        } else {
            FillPattern(layer, 3);
        }
        // On the grid, the full canvas tile lands on target tile (1, 1): uniform, it stays unallocated.
        const bool onGrid = o.x % 128 == 0;
        if (onGrid)
            UniformTile11(c.kind, c.full);
        doc.BackupCurrentMask();
        BuildCoverage();
        const uint64_t under = TargetAt(c.kind, 150, 30), outside = TargetAt(c.kind, 129, 30);
        TRect changed;
        uint16_t backupAfterFill = 0;  // read before the undo and redo refresh the backup themselves
        ExpectUndoRedoRoundTrip(controller, doc, [&] {
            changed = Fill(c.kind, c.colour);
            if (mask)
                doc.GetMaskBackup().GetPixel(&backupAfterFill, 50 - offsetX, 30 - offsetY);
        });
        EXPECT_EQ(changed, o.changed);
        const uint64_t full = c.kind == kLayer64bpp && c.colour ? koru::Pixel32To64(&c.colour) : c.full;
        const bool colourFormat = c.kind == kLayer32bpp || c.kind == kLayer64bpp;
        if (colourFormat && c.colour == 0)
            EXPECT_EQ(TargetAt(c.kind, 50, 30) >> (c.kind == kLayer64bpp ? 48 : 24), 0u) << "erased";
        else
            EXPECT_EQ(TargetAt(c.kind, 50, 30), full);
        EXPECT_EQ(TargetAt(c.kind, 129, 30), outside);
        if (onGrid)
            EXPECT_FALSE(TileAllocated(c.kind, 1, 1));
        if (c.colour == 0 && (mask || c.kind == kLayer8bpp)) {
            // Op 7: the value less the coverage (x 257 on the mask), not a proportional erase.
            const uint64_t cov = CoverageAt(150, 30) * (mask ? 257u : 1u);
            EXPECT_EQ(TargetAt(c.kind, 150, 30), under > cov ? under - cov : 0);
        }
        if (mask)
            EXPECT_EQ(backupAfterFill, TargetAt(c.kind, 50, 30)) << "the mask backup follows the fill";
    }
}

// The selection is cut into the coverage over all of its used rectangle (coverage - (255 - selection)), so
// a half-selected pixel under full coverage keeps half and one under half coverage keeps 1; protect-alpha
// does not stop colour 0 from erasing.
TEST_F(RegionFillTest, SelectionLimitSubtractsAndTransparentErasesUnderAlphaLock)
{
    Build({{kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0xFF102030u);
    Layer(0)->SetProtectAlpha(true);
    BuildCoverage();
    coverage.SetPixel(61, 40, 128);
    FillSelection(TRect(40, 20, 40, 40), 128);
    FillSelection(TRect(50, 30, 5, 5), 255);
    TRect changed;
    ExpectUndoRedoRoundTrip(controller, doc, [&] { changed = Fill(kLayer32bpp, 0); });
    EXPECT_EQ(changed, TRect(0, 0, 128, 128)) << "the selection's used tile";
    EXPECT_EQ(CoverageNow(60, 40), 128);
    EXPECT_EQ(CoverageNow(61, 40), 1);
    EXPECT_EQ(CoverageNow(52, 32), 255);
    EXPECT_EQ(CoverageNow(30, 15), 0) << "outside the selection";
    EXPECT_EQ(CoverageNow(150, 30), 0) << "outside the selection's tiles";
    EXPECT_EQ(TargetAt(kLayer32bpp, 52, 32) >> 24, 0u);
    EXPECT_EQ(TargetAt(kLayer32bpp, 150, 30), 0xFF102030u);
}

TEST_F(RegionFillTest, NothingToFillRecordsNoStep)
{
    // A selection away from the coverage, the wrong format, no mask, an empty coverage.
    Build({{kLayer32bpp}}, 0);
    BuildCoverage();
    FillSelection(TRect(260, 150, 20, 20), 255);
    const int steps = undo.GetStepCount();
    EXPECT_EQ(Fill(kLayer32bpp, 0xFF000000u), TRect());
    EXPECT_EQ(CoverageNow(50, 30), 0) << "the cut still clears the coverage";
    BuildCoverage();
    EXPECT_EQ(Fill(kLayer8bpp, 0xFF000000u), TRect());
    EXPECT_EQ(Fill(kMaskTarget, 0xFF000000u), TRect());
    koru::CImageTile8 empty;
    ASSERT_TRUE(empty.Resize(kWidth, kHeight));
    EXPECT_EQ(FillRegion32(0xFF000000u, empty, doc, undo, "Fill (Test)"), TRect());
    EXPECT_EQ(undo.GetStepCount(), steps);
}
