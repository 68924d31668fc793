// How much a stroke of the stroke tool puts down or takes away: a full-strength pen dab keeps the full
// value on every format the pen paints, and the eraser that erases through the layers removes what the
// plain eraser removes at the same opacity.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "brush/base/paint_context.h"
#include "brush/paint_engine.h"
#include "canvas/base/brush_display.h"
#include "canvas/stroke_tool.h"
#include "stroke_fixture.h"
#include "doc_compare.h"
#include "document/layer_mask.h"
#include "tools/base/snap.h"

namespace {

struct StrokeStrength : StrokeFixture {
    void SetUp() override
    {
        StrokeFixture::SetUp();
        brush.correction = 0;
    }
};

// The strength of a stored pixel of the format: the alpha of 32- and 64-bit pixels, else the value.
uint64_t Strength(int format, uint64_t v)
{
    return format == kLayer32bpp ? v >> 24 : format == kLayer64bpp ? v >> 48 : v;
}

constexpr int kMaskFormat = -1;  // the 16-bit layer mask, edited on a 32-bit layer

}  // namespace

// One full-strength tap of radius 1 to 10, centred on a pixel centre and (from radius 2, where a whole
// pixel is inside) on a pixel corner, antialiased or not: the strongest pixel holds the format's full value.
TEST_F(StrokeStrength, FullStrengthPenDabsKeepTheFullValueOnEveryFormat)
{
    struct Format {
        int kind;
        uint64_t full;
    };
    const Format formats[] = {{kLayer1bpp, 1},        {kLayer8bpp, 255},    {kLayer32bpp, 255},
                              {kLayer64bpp, 0xFFFF}, {kMaskFormat, 0xFFFF}};
    for (const Format& f : formats) {
        for (int radius = 1; radius <= 10; ++radius) {
            for (double offset : {0.5, 0.0}) {
                if (offset == 0.0 && radius < 2)
                    continue;
                for (bool aa : {true, false}) {
                    SCOPED_TRACE(testing::Message() << "format " << f.kind << " radius " << radius << " centre +"
                                                    << offset << (aa ? " aa" : " aliased"));
                    undo.Clear();
                    const bool mask = f.kind == kMaskFormat;
                    Build({{mask ? kLayer32bpp : f.kind, 0, -1, mask ? "M" : ""}}, 0);
                    if (mask) {
                        Layer(0)->SetMaskEditTarget(1);
                        ASSERT_TRUE(Layer(0)->IsEditingMask());
                        Layer(0)->GetMask()->GetImage().FillRect(0, 0, kWidth, kHeight, 0);
                        doc.BackupCurrentMask();
                    }
                    doc.BackupCurrentLayer();
                    brush.SetSimple(2.0 * radius, false, false, 0.0);
                    brush.curR = 2.0 * radius;
                    brush.alpha = 1.0;
                    paint.brushAA = aa;
                    Stroke({{100.0 + offset, 60.0 + offset}});
                    ASSERT_EQ(undo.GetStepCount(), 1);
                    const TDocState state = Capture(doc);
                    const TImageState& image = mask ? state.layers[0].mask : state.layers[0].image;
                    uint64_t strongest = 0;
                    for (uint64_t v : image.pixels)
                        strongest = std::max(strongest, Strength(f.kind, v));
                    EXPECT_EQ(strongest, f.full);
                }
            }
        }
    }
}

// The eraser with and without erase-through, at 25, 50 and 100 % opacity on every pixel format: the same
// pixels come out, and the plain eraser takes away the opacity's share of a pixel once.
TEST_F(StrokeStrength, EraseThroughRemovesWhatThePlainEraserRemoves)
{
    // Partly opaque pixels, so that lowering and subtracting differ.
    struct Format {
        int kind;
        uint64_t value;
    };
    const Format formats[] = {{kLayer32bpp, 0xC8336699u},
                              {kLayer64bpp, 0xC800123456789ABCull},
                              {kLayer8bpp, 200},
                              {kLayer1bpp, 1}};
    const std::vector<TPointD> path = {{40, 100}, {70, 100}, {100, 100}, {130, 100}, {160, 100}};
    for (const Format& f : formats) {
        for (double opacity : {0.25, 0.5, 1.0}) {
            SCOPED_TRACE(testing::Message() << "format " << f.kind << " opacity " << opacity);
            std::vector<TDocState> results;
            for (int through : {0, 1}) {
                undo.Clear();
                Build({{f.kind}}, 0);
                FillValue(*Layer(0), f.value);
                Layer(0)->UpdateBoundsCache();
                doc.BackupCurrentLayer();
                brush.SetKindEraser();
                brush.SetSimple(20.0, false, false, 0.0);
                brush.curR = 20.0;
                brush.alpha = opacity;
                brush.options.value[0] = through;
                ASSERT_EQ(brush.IsEraseThrough(), through == 1);
                const TDocState before = Capture(doc);
                Stroke(path);
                ASSERT_EQ(undo.GetStepCount(), 1);
                results.push_back(Capture(doc));
                controller.Undo();
                EXPECT_TRUE(SameDocument(before, Capture(doc))) << (through ? "through" : "plain") << " undone";
            }
            EXPECT_TRUE(SameDocument(results[0], results[1]));
            if (f.kind == kLayer1bpp)
                continue;
            // The middle of the stroke, well inside every dab.
            const TImageState& plain = results[0].layers[0].image;
            const uint64_t full = Strength(f.kind, f.value);
            const uint64_t left = Strength(f.kind, plain.pixels[size_t(100 * plain.width + 100)]);
            EXPECT_NEAR(double(left), double(full) * (1.0 - opacity), double(full) / 100.0 + 1.0);
        }
    }
}
