#include "core/image/picture_file.h"

#include <QImageReader>
#include <QSize>

namespace {

bool PictureFileFail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool PictureSizeWithin(int64_t w, int64_t h)
{
    return w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}

bool PictureFileRead(QImageReader& reader, QImage& out, QString* error)
{
    if (!reader.canRead())
        return PictureFileFail(error, QStringLiteral("The picture cannot be read: unknown format or damaged header"));
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return PictureFileFail(error, QStringLiteral("The picture cannot be read: its header gives no size"));
    if (!PictureSizeWithin(size.width(), size.height()))
        return PictureFileFail(error, QStringLiteral("The picture is too large: %1 x %2 pixels (at most %3 pixels "
                                                     "a side and %4 in all)")
                                          .arg(size.width())
                                          .arg(size.height())
                                          .arg(kMaxPictureSide)
                                          .arg(kMaxPicturePixels));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return PictureFileFail(error, QStringLiteral("The picture cannot be read: %1").arg(reader.errorString()));
    // A decoder may give another size than its header told.
    if (!PictureSizeWithin(image.width(), image.height()))
        return PictureFileFail(error, QStringLiteral("The picture is too large: %1 x %2 pixels")
                                          .arg(image.width())
                                          .arg(image.height()));
    out = image;
    return true;
}

}  // namespace

bool ReadPicture(QIODevice* device, QImage& out, QString* error)
{
    if (!device)
        return PictureFileFail(error, QStringLiteral("The picture cannot be read"));
    QImageReader reader(device);
    return PictureFileRead(reader, out, error);
}

bool ReadPictureFile(const QString& path, QImage& out, QString* error)
{
    // The name's suffix helps to tell the format, as for QImage::load.
    QImageReader reader(path);
    return PictureFileRead(reader, out, error);
}
