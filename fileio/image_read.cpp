#include "fileio/image_read.h"

#include <QImage>
#include <cstring>

#include "core/image/picture_file.h"

bool ReadImageFile32(const QString& path, koru::CImage32& out, QString* error)
{
    QImage image;
    if (!ReadPictureFile(path, image, error))
        return false;
    image = image.convertToFormat(QImage::Format_ARGB32);
    koru::CImage32 read;
    if (image.isNull() || !read.Resize(image.width(), image.height()) || read.Width() != image.width() ||
        read.Height() != image.height()) {
        if (error)
            *error = QStringLiteral("Not enough memory for the picture");
        return false;
    }
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(read.RowAddress(y), image.constScanLine(y), size_t(image.width()) * 4);
    out = read;
    return true;
}
