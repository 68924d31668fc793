/*
 * Writes small pictures to a temporary folder and loads them through a brush block, checking the
 * grey values, the scaled copy and that a failed load leaves the block without texture pointers.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "brush/base/brush_info.h"
#include "core/image/image.h"

using koru::CImage8;

TEST(BrushTextureLoad, ReadsTheBlockTextureAsGreyAndAttachesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(60, 60, 60, 255));
    picture.setPixel(2, 1, qRgba(0, 0, 0, 0));  // transparent reads as white
    ASSERT_TRUE(picture.save(dir.filePath("paper.png")));
    QImage wide(40000, 2, QImage::Format_Grayscale8);  // wider than any picture read from outside
    wide.fill(0);
    ASSERT_TRUE(wide.save(dir.filePath("wide.png")));
    const QString folder = dir.path() + QDir::separator();

    CBrushInfo b;
    b.blocks[0].uTextureFile = QStringLiteral("paper.png");
    b.blocks[0].uTextureSizeMul = 2.0;
    CImage8 texture, prepared;
    ASSERT_TRUE(b.LoadBlockTexture(0, &texture, &prepared, folder));
    // The block points at the caller's images, so those must outlive its use of them.
    EXPECT_EQ(b.blocks[0].textureSource, &texture);
    ASSERT_EQ(b.blocks[0].texturePrepared, &prepared);
    EXPECT_EQ(texture.Width(), 3);
    EXPECT_EQ(*texture.PixelAt(0, 0), 60);
    EXPECT_EQ(*texture.PixelAt(2, 1), 255);
    // The prepared copy is scaled by uTextureSizeMul: 3 x 2.0 = 6 pixels wide.
    EXPECT_EQ(prepared.Width(), 6);

    // A missing file, a picture past the size limits, a native document, a kind without texture: the block
    // is left without one.
    const struct {
        const char* file;
        int kind;
    } failures[] = {{"missing.png", kBrushPen}, {"wide.png", kBrushPen}, {"paper.KVP", kBrushPen},
                    {"paper.png", kBrushBlur}, {"", kBrushPen}};
    // The pointers are still set from the successful load when the first case runs, so a failure
    // has to clear them, not merely leave them as they were.
    for (const auto& f : failures) {
        b.kind = f.kind;
        b.blocks[0].uTextureFile = QString::fromUtf8(f.file);
        EXPECT_FALSE(b.LoadBlockTexture(0, &texture, &prepared, folder)) << f.file;
        EXPECT_EQ(b.blocks[0].textureSource, nullptr) << f.file;
        EXPECT_EQ(b.blocks[0].texturePrepared, nullptr) << f.file;
    }
    // Blocks run from 0 to 2, so index 3 must be refused before it is used.
    EXPECT_FALSE(b.LoadBlockTexture(3, &texture, &prepared, folder));
}
