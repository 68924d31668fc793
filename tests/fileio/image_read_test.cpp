#include "fileio/image_read.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "tests/core/sideways_photo.h"

TEST(ImageRead, ReadsPicturesAndRefusesOnesPastTheSizeLimits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage small(3, 2, QImage::Format_ARGB32);
    small.fill(qRgba(10, 20, 30, 128));
    ASSERT_TRUE(small.save(dir.filePath("small.png")));
    QImage wide(40000, 2, QImage::Format_Grayscale8);
    wide.fill(0);
    ASSERT_TRUE(wide.save(dir.filePath("wide.png")));

    koru::CImage32 image(1, 1);
    QString error;
    ASSERT_TRUE(ReadImageFile32(dir.filePath("small.png"), image, &error)) << error.toStdString();
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(*image.PixelAt(2, 1), 0x800A141Eu);

    EXPECT_FALSE(ReadImageFile32(dir.filePath("wide.png"), image, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The picture is too large: 40000 x 2"))) << error.toStdString();
    EXPECT_EQ(image.Width(), 3);  // left alone
    EXPECT_FALSE(ReadImageFile32(dir.filePath("missing.png"), image, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The road of reference images, layers opened from files, dropped pictures, brush tips and textures: a
// photo with an Exif orientation comes in upright.
TEST(ImageRead, PhotosComeInUpright)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("photo.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write(SidewaysPhotoJpeg()), 0);
    file.close();
    koru::CImage32 image(1, 1);
    ASSERT_TRUE(ReadImageFile32(path, image));
    EXPECT_EQ(image.Width(), kSidewaysPhotoW);
    EXPECT_EQ(image.Height(), kSidewaysPhotoH);
    EXPECT_TRUE(SidewaysPhotoUpright(image.Width(), image.Height(),
                                     [&](int x, int y) { return *image.PixelAt(x, y); }));
}
