#pragma once
// Pictures within the limits but large need their memory in earnest (up to 1 GiB): the picture harnesses
// leave inputs whose header announces more than 2^22 pixels to the tests.

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstddef>
#include <cstdint>

#include "core/image/picture_file.h"

inline bool IsLargePictureInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize header = PictureHeaderSize(reader);
    const int64_t pixels = int64_t(header.width()) * header.height();
    return header.isValid() && pixels > (int64_t(1) << 22) && header.width() <= kMaxPictureSide &&
           header.height() <= kMaxPictureSide && pixels <= kMaxPicturePixels;
}
