/*
 * Checks the state kept for painting and the loading of brush tip images. CPaintContext holds
 * preset brushes, a current brush, two colours and gradient tables, which are built from a
 * gradient and those colours. CAppContext derives the tip and script folders from the data folder
 * unless they are set. The image tests write small PNG files to a temporary folder, make it the
 * tip folder and look at which slots of TBrushImages get filled.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "brush/base/paint_context.h"
#include "brush/brush_engine.h"
#include "brush/brush_images.h"
#include "brush/paint_engine.h"
#include "canvas/base/app_context.h"

TEST(PaintContext, DefaultsAndBrushSlots)
{
    CPaintContext c;
    EXPECT_EQ(&c.CurrentBrush(), &c.defaultBrush);
    EXPECT_EQ(c.defaultBrush.kind, kBrushPen);
    EXPECT_EQ(c.patternBrush.kind, kBrushPattern);
    EXPECT_DOUBLE_EQ(c.patternBrush.curR, 30.0);
    EXPECT_DOUBLE_EQ(c.patternBrush.minR, 0.8);
    EXPECT_TRUE(c.patternBrush.blocks[0].uSizeControl.enabled[kInputPressure]);
    EXPECT_FALSE(c.patternBrush.blocks[0].uOpacityControl.enabled[kInputPressure]);
    EXPECT_EQ(c.liquifyBrush.kind, kBrushLiquify);
    EXPECT_DOUBLE_EQ(c.liquifyBrush.R, 80.0);
    EXPECT_TRUE(c.liquifyBrush.blocks[0].uOpacityControl.enabled[kInputPressure]);
    EXPECT_EQ(c.dotBrush.kind, kBrushDot);
    EXPECT_FALSE(c.pointerPenInput);
    EXPECT_FALSE(c.penButtonErase);
    EXPECT_EQ(c.speedDivisor, 30);
    EXPECT_EQ(c.brushCorrection, 2);
    EXPECT_EQ(c.divideY, 8);
    EXPECT_EQ(c.gradientPreview.image8.DefaultValue(), 255);
    EXPECT_EQ(c.gradientPreview.image16.DefaultValue(), 0xFFFF);

    c.SetCurrentBrush(&c.dotBrush);
    EXPECT_EQ(&c.CurrentBrush(), &c.dotBrush);
    // Null goes back to the built-in default brush, so CurrentBrush still has an object to refer
    // to.
    c.SetCurrentBrush(nullptr);
    EXPECT_EQ(&c.CurrentBrush(), &c.defaultBrush);

    EXPECT_EQ(c.Engine(), nullptr);
    CBrush& engine = AttachPaintEngine(c);
    EXPECT_EQ(c.Engine(), &engine);
    // The first call attaches an engine; a repeated call hands back the same one instead of
    // replacing it.
    EXPECT_EQ(&AttachPaintEngine(c), &engine);
}

TEST(PaintContext, Colours)
{
    CPaintContext c;
    // The partial alpha 0x80 is raised to 0xFF, so the stored colour is opaque.
    c.SetForeColor(0x80336699u);
    EXPECT_EQ(c.ForeColor(), 0xFF336699u);
    EXPECT_EQ(c.foreColor, 0xFF336699u);
    // Alpha 0 only chooses the transparent colour.
    c.SetForeColor(0x00FF0000u);
    EXPECT_TRUE(c.IsTransparentColor());
    EXPECT_EQ(c.ForeColor(), 0xFF336699u);
    EXPECT_EQ(c.DrawColor(), 0u);
    // Choosing a visible colour ends the transparent choice; until then ForeColor still gave the
    // old colour while DrawColor gave 0.
    c.SetForeColor(0xFF102030u);
    EXPECT_FALSE(c.IsTransparentColor());
    EXPECT_EQ(c.DrawColor(), 0xFF102030u);

    // Unlike the fore colour, a back colour with alpha 0 is taken as a colour and made opaque.
    c.SetBackColor(0x00FFFFFEu);
    EXPECT_EQ(c.BackColor(), 0xFFFFFFFEu);
    c.SwapColors();
    EXPECT_EQ(c.ForeColor(), 0xFFFFFFFEu);
    EXPECT_EQ(c.BackColor(), 0xFF102030u);
    EXPECT_FALSE(c.IsForeDark());
    EXPECT_EQ(c.ForeInvertedGrey(), 1);  // grey (255 + 255 + 254) / 3 = 254
    // Makes the transparent choice first, so that ResetColors is seen to undo it as well.
    c.SetForeColor(0x00000000u);
    c.ResetColors();
    EXPECT_EQ(c.ForeColor(), 0xFF000000u);
    EXPECT_FALSE(c.IsTransparentColor());
    EXPECT_TRUE(c.IsForeDark());
    // Grey 127 is dark, 128 is not.
    c.SetForeColor(0xFF7F7F7Fu);
    EXPECT_TRUE(c.IsForeDark());
    c.SetForeColor(0xFF80807Fu);  // (128 + 128 + 127) / 3 = 127
    EXPECT_TRUE(c.IsForeDark());
    c.SetForeColor(0xFF808080u);
    EXPECT_FALSE(c.IsForeDark());
    // The back colour is still 0xFF102030 from the swap, as ResetColors left it alone: (16 + 32 +
    // 48) / 3 = 32, and 255 - 32 = 223.
    EXPECT_EQ(c.BackInvertedGrey(), 255 - (0x10 + 0x20 + 0x30) / 3);
}

TEST(PaintContext, LeakSizeFromIndex)
{
    const int expected[] = {2, 4, 8, 12, 15, 2};
    // Index 5 is past the last size and -1 before the first; both give 2, the same as index 0.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(CPaintContext::LeakSizeFromIndex(i), expected[i]) << i;
    EXPECT_EQ(CPaintContext::LeakSizeFromIndex(-1), 2);
}

TEST(PaintContext, GradientTablesFollowTheGradientAndTheColours)
{
    CPaintContext context;
    EXPECT_TRUE(context.GradientLut().IsEmpty());
    EXPECT_TRUE(context.GradientLut64().IsEmpty());
    CGradient g;
    g.SetName(QStringLiteral("g"), kGradientConic, kGradientReflect);
    g.SetAA(false);
    g.AddKindStop(kStopFore, 1.0, kStopCurveLinear, 0.0);
    g.AddKindStop(kStopBack, 1.0, kStopCurveLinear, 1.0);
    // The stops only name fore and back, so the rebuild reads the context's colours; they have to
    // be set before it.
    context.SetForeColor(0xFF204060u);
    context.SetBackColor(0x00A0B0C0u);  // stored opaque
    ASSERT_TRUE(context.RebuildGradientTables(g));
    EXPECT_EQ(context.gradientCustomType, kGradientConic);
    EXPECT_EQ(context.gradientCustomSpread, kGradientReflect);
    EXPECT_FALSE(context.gradientCustomAA);
    EXPECT_EQ(context.GradientLut().Entries32()[0], 0xFF204060u);
    // The back stop sits at the end; its alpha is full because the colour was stored opaque
    // although given with alpha 0.
    EXPECT_EQ(context.GradientLut64().Entries64()[65535] >> 48, 0xFFFFu);
    EXPECT_EQ(context.GradientLut64().Entries64()[0], 0xFFFF202040406060ull);
}

TEST(AppContext, FoldersFollowTheDataFolderUnlessSet)
{
    CAppContext a;
    EXPECT_TRUE(a.BrushTipFolder().isEmpty());
    EXPECT_TRUE(a.BrushScriptFolder().isEmpty());
    a.SetDataFolder(QStringLiteral("/d"));
    EXPECT_EQ(a.BrushTipFolder(), QStringLiteral("/d/brush_bitmap/"));
    EXPECT_EQ(a.BrushScriptFolder(), QStringLiteral("/d/brush_script/"));
    // Given without a closing slash, which is added; the tip folder below already has one and gets
    // no second.
    a.SetBrushScriptFolder(QStringLiteral("/s"));
    a.SetBrushTipFolder(QStringLiteral("/t/"));
    EXPECT_EQ(a.BrushScriptFolder(), QStringLiteral("/s/"));
    EXPECT_EQ(a.BrushTipFolder(), QStringLiteral("/t/"));
}

class BrushImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QImage picture(4, 3, QImage::Format_ARGB32);
        picture.fill(qRgba(0, 0, 0, 255));
        ASSERT_TRUE(picture.save(dir.filePath("tip.png")));
        ASSERT_TRUE(picture.save(dir.filePath("wide.png")));
        AppContext().SetBrushTipFolder(dir.path());
    }
    // AppContext() is shared between tests and the temporary folder is deleted with the fixture,
    // so its path must not stay behind.
    void TearDown() override { AppContext().SetBrushTipFolder(QString()); }

    // Adds tips until index i exists, so a test can name a slot directly.
    static void SetTip(TUnifiedBrushParams& block, int i, const char* file)
    {
        while (block.TipCount() <= i)
            block.AddTip();
        block.TipAt(i).uType = kTipBmp;
        block.TipAt(i).SetFile(QString::fromUtf8(file));
    }

    QTemporaryDir dir;
    TBrushImages images;
};

TEST_F(BrushImagesTest, UnifiedTipsLoadOnlyForEnabledBlocks)
{
    CBrushInfo b;
    b.SetKindUnified();
    b.blocks[0].uEnabled = true;
    b.blocks[2].uEnabled = false;
    SetTip(b.blocks[0], 0, "tip.png");
    SetTip(b.blocks[0], 1, "");         // an empty image in slot 1
    SetTip(b.blocks[0], 2, "doc.KVP");  // skipped
    SetTip(b.blocks[0], 3, "missing.png");
    SetTip(b.blocks[2], 0, "tip.png");
    // Block 2 keeps what it had.
    images.tips[2].LoadSlot(koru::CImage32(), QStringLiteral("old"), 5, 0);

    LoadBrushTextures(images, b);
    EXPECT_EQ(b.blocks[0].tipImages, &images.tips[0]);
    double scale = 0;
    const TTipImage* t = images.tips[0].Get(0, &scale);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Width(), 4);
    EXPECT_EQ(t->name, dir.path() + QStringLiteral("/tip.png"));
    EXPECT_EQ(images.tips[0].LoadedCount(), 2);
    EXPECT_EQ(b.blocks[2].tipImages, nullptr);
    EXPECT_EQ(images.tips[2].LoadedCount(), 2);  // slot 0 and the old slot 5

    // Unlike LoadBrushTextures, this ignores uEnabled, so the disabled block 2 is bound and its
    // slot 0 now holds the picture 4 pixels wide.
    LoadAllTipImages(images, b);
    EXPECT_EQ(b.blocks[2].tipImages, &images.tips[2]);
    ASSERT_NE(images.tips[2].Get(0, &scale), nullptr);
    EXPECT_EQ(images.tips[2].Get(0, &scale)->Width(), 4);
}

TEST_F(BrushImagesTest, SimpleBitmapBrushAndTextureImage)
{
    CBrushInfo b;
    b.SetKindBitmap();
    SetTip(b.blocks[0], 0, "wide.png");
    LoadBrushTextures(images, b);
    EXPECT_EQ(b.blocks[0].tipImages, &images.tips[0]);
    double scale = 0;
    ASSERT_NE(images.tips[0].Get(0, &scale), nullptr);
    EXPECT_EQ(images.tips[0].Get(0, &scale)->Height(), 3);

    // A pen binds no set.
    CBrushInfo pen;
    // Starts with a bound set, so the null afterwards shows that loading clears the pointer.
    pen.blocks[0].tipImages = &images.tips[1];
    LoadBrushTextures(images, pen);
    EXPECT_EQ(pen.blocks[0].tipImages, nullptr);

    // This call takes a full path and the index of the set to fill, here tips[1].
    EXPECT_TRUE(LoadTextureImage(images, dir.filePath("tip.png"), kBrushBitmap, 1));
    EXPECT_EQ(images.tips[1].LoadedCount(), 1);
    // A native document (any case) waits for the document reader; the set is emptied.
    EXPECT_FALSE(LoadTextureImage(images, dir.filePath("x.KVP"), kBrushBitmap, 1));
    EXPECT_EQ(images.tips[1].LoadedCount(), 0);
    EXPECT_FALSE(LoadTextureImage(images, dir.filePath("missing.png"), kBrushBitmap, 1));
    // Refused although the file exists: 3 is not accepted as a set index.
    EXPECT_FALSE(LoadTextureImage(images, dir.filePath("tip.png"), kBrushBitmap, 3));
}
