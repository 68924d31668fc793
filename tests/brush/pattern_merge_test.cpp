#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/tip_image.h"
#include "brush/brush_engine.h"
#include "core/blend/blend_kernels.h"

namespace {

// A pattern brush over a 256 x 256 stroke with full coverage on rows 0..3, x 0..199, and 100 on row 4.
struct PatternFixture {
    CBrushInfo brush;
    TStrokeBuffers set;
    CBrush engine;
    TStrokeStyle style;
    TTipImageSet tips;

    PatternFixture()
    {
        brush.SetKind(kBrushPattern);
        set.Resize(256, 256);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 200; ++x)
                set.coverage8.SetPixel(x, y, y < 4 ? 255 : 100);
    }
    // A 2 x 1 pattern: opaque black, then opaque white.
    void BlackWhitePattern()
    {
        koru::CImage32 p(2, 1);
        p.SetPixel(0, 0, 0xFF000000u);
        p.SetPixel(1, 0, 0xFFFFFFFFu);
        tips.LoadSlot(p, 0, 0);
        brush.blocks[0].tipImages = &tips;
    }
};

template <class TTiles>
typename TTiles::Value PatternMergeAt(const TTiles& image, int x, int y)
{
    typename TTiles::Value v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

}  // namespace

TEST(PatternMerge, PatternRepeatsFromTheLayerOrigin)
{
    PatternFixture f;
    f.BlackWhitePattern();
    koru::CImageTile32 layer;
    layer.Resize(256, 256);
    f.engine.SetStrokeTarget32(nullptr, &layer, nullptr, nullptr, &f.set);
    f.engine.SetLayerOffset(-10, 0);  // layer x reads coverage at x - 10
    f.engine.PatternMerge32(f.brush, f.style, TRect(0, 0, 256, 256));
    EXPECT_EQ(PatternMergeAt(layer, 5, 0), 0u);  // coverage at -5: none
    for (int x = 10; x < 210; ++x)
        EXPECT_EQ(PatternMergeAt(layer, x, 1), x % 2 ? 0xFFFFFFFFu : 0xFF000000u) << x;
    EXPECT_EQ(PatternMergeAt(layer, 210, 1), 0u);
    EXPECT_EQ(PatternMergeAt(layer, 11, 6), 0u);

    // Erasing lowers the alpha by the pattern alpha times the coverage.
    koru::CImageTile32 full;
    full.Resize(256, 256);
    full.FillUniform(0xFF336699u);
    f.engine.SetStrokeTarget32(nullptr, &full, nullptr, nullptr, &f.set);
    f.engine.SetLayerOffset(0, 0);
    f.engine.SetErase(true);
    f.engine.PatternMerge32(f.brush, f.style, TRect(0, 0, 256, 8));
    EXPECT_EQ(PatternMergeAt(full, 0, 0), 0x00336699u);
    EXPECT_EQ(PatternMergeAt(full, 0, 4), uint32_t(255 - 100) << 24 | 0x336699u);
    EXPECT_EQ(PatternMergeAt(full, 0, 5), 0xFF336699u);
}

TEST(PatternMerge, ForegroundAndToneOptionsOnColourTargets)
{
    PatternFixture f;
    f.BlackWhitePattern();
    f.brush.options.value[0] = 1;  // the pattern's grey as alpha of the foreground colour
    f.style.color = 0xFF0000FFu;
    koru::CImageTile32 layer;
    layer.Resize(256, 256);
    f.engine.SetStrokeTarget32(nullptr, &layer, nullptr, nullptr, &f.set);
    f.engine.PatternMerge32(f.brush, f.style, TRect(0, 0, 4, 1));
    EXPECT_EQ(PatternMergeAt(layer, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(PatternMergeAt(layer, 1, 0) >> 24, 0u);  // white is no ink

    f.brush.options.value[1] = 1;  // tone: black at the darkness of the colour
    f.engine.PatternMerge32(f.brush, f.style, TRect(0, 1, 4, 1));
    const uint32_t g = 255 / 3, m = (255 - g) * 255 + 1;
    EXPECT_EQ(PatternMergeAt(layer, 0, 1), ((m + (m >> 8)) >> 8) << 24);
    EXPECT_EQ(PatternMergeAt(layer, 2, 1), PatternMergeAt(layer, 0, 1));  // every pixel starts from the same colour
}

TEST(PatternMerge, BitTargetsWithEraseAndTone)
{
    PatternFixture f;
    f.BlackWhitePattern();
    koru::CImageTile1 layer;
    layer.Resize(256, 256);
    layer.FillUniform(1);
    f.engine.SetStrokeTarget1(nullptr, &layer, nullptr, nullptr, &f.set);
    f.engine.SetErase(true);
    f.engine.PatternMerge1(f.brush, TRect(0, 0, 256, 256));
    // Cleared only where the pattern is dark and the coverage reaches 128.
    EXPECT_EQ(PatternMergeAt(layer, 0, 0), 0);
    EXPECT_EQ(PatternMergeAt(layer, 1, 0), 1);
    EXPECT_EQ(PatternMergeAt(layer, 0, 4), 1);
    EXPECT_EQ(PatternMergeAt(layer, 0, 5), 1);

    koru::CImageTile1 blank;
    blank.Resize(256, 256);
    blank.SetPixel(1, 1, 1);
    f.engine.SetStrokeTarget1(nullptr, &blank, nullptr, nullptr, &f.set);
    f.engine.SetErase(false);
    f.brush.options.value[1] = 1;  // tone: light parts leave the layer
    f.engine.PatternMerge1(f.brush, TRect(0, 0, 256, 256));
    EXPECT_EQ(PatternMergeAt(blank, 0, 1), 1);
    EXPECT_EQ(PatternMergeAt(blank, 1, 1), 1);
    f.brush.options.value[1] = 0;
    f.engine.PatternMerge1(f.brush, TRect(0, 0, 256, 256));
    EXPECT_EQ(PatternMergeAt(blank, 1, 1), 0);  // without tone the light bit is written as 0
    EXPECT_EQ(PatternMergeAt(blank, 2, 4), 1);  // any coverage writes
}

TEST(PatternMerge, GreyTargetsFromTheSourceImages)
{
    PatternFixture f;
    koru::CImage32 source(2, 1);
    source.SetPixel(0, 0, 0x00000000u);  // transparent: skipped
    source.SetPixel(1, 0, 0x80000000u);  // half black: onto white, coverage halved
    f.engine.SetSourceImages(&source, nullptr, nullptr);
    koru::CImageTile8 layer;
    layer.Resize(256, 256);
    layer.FillUniform(40);
    f.engine.SetStrokeTarget8(nullptr, &layer, nullptr, nullptr, &f.set);
    f.engine.PatternMerge8(f.brush, TRect(0, 0, 4, 1));
    EXPECT_EQ(PatternMergeAt(layer, 0, 0), 40);
    uint32_t w = 0xFFFFFFFFu, s = 0x80000000u;
    BlendPixelAlphaLocked32(&w, &s, 255);
    const uint32_t v = 255 - ((w & 0xFF) + ((w >> 8) & 0xFF) + ((w >> 16) & 0xFF)) / 3;
    const uint32_t c = 128 * 255 / 255;
    EXPECT_EQ(PatternMergeAt(layer, 1, 0), uint8_t(((255 - c) * 40 + v * c) / 255));

    // An 8-bit source overrides the colour one; erasing lowers by value x coverage.
    koru::CImage8 grey(1, 1);
    grey.SetPixel(0, 0, 200);
    f.engine.SetSourceImages(nullptr, &grey, nullptr);
    f.engine.SetErase(true);
    f.engine.PatternMerge8(f.brush, TRect(0, 4, 1, 1));
    EXPECT_EQ(PatternMergeAt(layer, 0, 4), 0);  // 40 - 200 x 100 / 255, not below 0
    layer.SetPixel(1, 4, 100);
    f.engine.PatternMerge8(f.brush, TRect(1, 4, 1, 1));
    EXPECT_EQ(PatternMergeAt(layer, 1, 4), 100 - 200 * 100 / 255);
}
