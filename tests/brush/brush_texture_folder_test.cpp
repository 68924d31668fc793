// Brush textures come from the texture folder: the classic kinds' first layer and the unified kind's three
// stroke layers, with the unified loader's darkness conversion of pictures.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "brush/base/brush_info.h"
#include "brush/base/brush_presets.h"
#include "brush/base/paint_context.h"
#include "brush/brush_images.h"
#include "canvas/base/app_context.h"

namespace {

// Separate tip and texture folders for the test's life.
struct Folders {
    QTemporaryDir tips, textures;
    Folders()
    {
        AppContext().SetBrushTipFolder(tips.path());
        AppContext().SetBrushTextureFolder(textures.path());
    }
    ~Folders()
    {
        AppContext().SetBrushTipFolder(QString());
        AppContext().SetBrushTextureFolder(QString());
    }
};

void SavePaper(const QString& path)
{
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 255));        // opaque black
    picture.setPixel(1, 0, qRgba(255, 255, 255, 255));  // white
    picture.setPixel(2, 0, qRgba(0, 0, 0, 0));          // clear
    ASSERT_TRUE(picture.save(path));
}

}  // namespace

TEST(BrushTextureFolder, ClassicTexturesComeFromTheTextureFolderNotTheTipFolder)
{
    Folders f;
    SavePaper(f.tips.filePath("paper.png"));
    CBrushInfo brush;
    brush.SetKindPen();
    brush.SetBlockTextureFile(0, QStringLiteral("paper.png"));
    TBrushImages images;
    LoadBrushTexturesSimple(images, brush);
    EXPECT_EQ(brush.blocks[0].textureSource, nullptr);  // only in the tip folder
    SavePaper(f.textures.filePath("paper.png"));
    LoadBrushTexturesSimple(images, brush);
    EXPECT_EQ(brush.blocks[0].textureSource, &images.textures[0]);
}

TEST(BrushTextureFolder, UnifiedLayersTakePicturesDocumentsOrNothing)
{
    Folders f;
    SavePaper(f.textures.filePath("paper.png"));
    InitBrushTipResources();
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/images_brush/preset_canvas.kvp"), f.textures.filePath("canvas.kvp")));
    SavePaper(f.tips.filePath("tip_only.png"));

    CBrushInfo brush;
    brush.SetKindUnified();
    brush.blocks[0].uTextureFile = QStringLiteral("paper.png");
    brush.blocks[1].uTextureFile = QStringLiteral("canvas.kvp");
    brush.blocks[2].uTextureFile = QStringLiteral("tip_only.png");
    TBrushImages images;
    EXPECT_EQ(LoadBrushTexture(brush, images), 2);

    ASSERT_EQ(brush.blocks[0].textureSource, &images.textures[0]);
    ASSERT_EQ(images.textures[0].Width(), 3);
    const uint8_t* row = images.textures[0].RowAddress(0);
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(row[1], 0);
    EXPECT_EQ(row[2], 0);
    EXPECT_EQ(brush.blocks[1].textureSource, &images.textures[1]);
    EXPECT_EQ(images.textures[1].Width(), 128);
    EXPECT_EQ(brush.blocks[2].textureSource, nullptr);

    // A layer whose file went is left without a texture.
    QFile::remove(f.textures.filePath("paper.png"));
    EXPECT_EQ(LoadBrushTexture(brush, images), 1);
    EXPECT_EQ(brush.blocks[0].textureSource, nullptr);
}
