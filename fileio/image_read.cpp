#include "fileio/image_read.h"

#include <QImage>
#include <cstring>

bool ReadImageFile32(const QString& path, koru::CImage32& out)
{
    QImage image;
    if (!image.load(path) || image.width() < 1 || image.height() < 1)
        return false;
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    koru::CImage32 read;
    if (!read.Resize(image.width(), image.height()) || read.Width() != image.width() ||
        read.Height() != image.height())
        return false;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(read.RowAddress(y), image.constScanLine(y), size_t(image.width()) * 4);
    out = read;
    return true;
}
