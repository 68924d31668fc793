// Reads arbitrary bytes as a picture file, as brush tips and textures from outside are read: the size in
// the header is checked before decoding.
// fuzz-link: fileio

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstddef>
#include <cstdint>

#include "core/image/image.h"
#include "core/image/picture_file.h"
#include "fileio/image_read.h"
#include "tests/fuzz/packed_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Pictures within the limits but large need their memory in earnest (up to 1 GiB): not of interest here.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize header = PictureHeaderSize(reader);
    const int64_t pixels = int64_t(header.width()) * header.height();
    if (header.isValid() && pixels > (int64_t(1) << 22) && header.width() <= kMaxPictureSide &&
        header.height() <= kMaxPictureSide && pixels <= kMaxPicturePixels)
        return 0;
    const QString path = WriteFuzzInput("picture", data, size);
    if (path.isEmpty())
        return 0;
    koru::CImage32 image(1, 1);
    QString error;
    (void)ReadImageFile32(path, image, &error);
    return 0;
}
