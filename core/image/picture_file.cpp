#include "core/image/picture_file.h"

#include <QByteArray>
#include <QIODevice>
#include <QImageReader>
#include <QSize>

#include <algorithm>
#include <climits>
#include <memory>

#include "core/image/picture_repair.h"
#include "core/image/spliced_device.h"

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

// Qt's GIF decoder makes its image as large as the logical screen, or as the first frame's extent where it
// distrusts the screen, while its size option may tell the frame's: the larger of both, from the screen and
// the first image descriptor. Invalid when the descriptor is not among the first bytes.
QSize PictureGifDecodeBound(QIODevice* device)
{
    const QByteArray b = device ? device->peek(1 << 20) : QByteArray();
    const int n = b.size();
    const auto byte = [&](int i) { return int(uchar(b[i])); };
    const auto le16 = [&](int i) { return byte(i) | (byte(i + 1) << 8); };
    if (n < 13 || !b.startsWith("GIF8"))
        return QSize();
    const int screenW = le16(6), screenH = le16(8);
    int i = 13;
    if (byte(10) & 0x80)
        i += 3 * (2 << (byte(10) & 7));
    while (i < n) {
        if (byte(i) == 0x2C) {
            if (i + 9 >= n)
                return QSize();
            return QSize(std::max(screenW, le16(i + 1) + le16(i + 5)), std::max(screenH, le16(i + 3) + le16(i + 7)));
        }
        if (byte(i) != 0x21)
            return QSize();
        // An extension: introducer, label, then sub-blocks up to an empty one.
        i += 2;
        while (i < n && byte(i) != 0)
            i += byte(i) + 1;
        ++i;
    }
    return QSize();
}

}  // namespace

QSize PictureHeaderSize(QImageReader& reader)
{
    if (!reader.canRead())
        return QSize();
    // Before the handler reads anything: the device is still at the start.
    const QByteArray format = reader.format();
    const QSize gifBound = format == "gif" ? PictureGifDecodeBound(reader.device()) : QSize(0, 0);
    QSize size = reader.size();
    // A BMP whose rows are stored top-down tells a negative height.
    if (format == "bmp" && size.width() > 0 && size.height() < 0)
        size.setHeight(size.height() == INT_MIN ? INT_MAX : -size.height());
    return size.isValid() && gifBound.isValid() ? size.expandedTo(gifBound) : QSize();
}

namespace {

bool PictureFileRead(QImageReader& reader, QImage& out, QString* error)
{
    // Photos from cameras and phones are shown upright, as their Exif orientation tells.
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return PictureFileFail(error, QStringLiteral("The picture cannot be read: unknown format or damaged header"));
    // Where the picture starts: the reader has only peeked so far.
    const qint64 start = reader.device() && !reader.device()->isSequential() ? reader.device()->pos() : -1;
    const QSize size = PictureHeaderSize(reader);
    if (!size.isValid() || size.isEmpty())
        return PictureFileFail(error, QStringLiteral("The picture cannot be read: its header gives no size"));
    if (!PictureSizeWithin(size.width(), size.height()))
        return PictureFileFail(error, QStringLiteral("The picture is too large: %1 x %2 pixels (at most %3 pixels "
                                                     "a side and %4 in all)")
                                          .arg(size.width())
                                          .arg(size.height())
                                          .arg(kMaxPictureSide)
                                          .arg(kMaxPicturePixels));
    // Where Qt misreads the picture, it reads the file as repaired, and the pixels are mended after.
    QIODevice* device = reader.device();
    const TPictureRepair repair = device ? PlanPictureRepair(*device, start, reader.format()) : TPictureRepair();
    std::unique_ptr<CSplicedDevice> spliced;
    std::unique_ptr<QImageReader> repaired;
    QImageReader* from = &reader;
    if (!repair.pieces.empty()) {
        spliced = std::make_unique<CSplicedDevice>(device, repair.pieces);
        spliced->open(QIODevice::ReadOnly);
        repaired = std::make_unique<QImageReader>(spliced.get(), reader.format());
        from = repaired.get();
    }
    QImage image;
    if (!from->read(&image) || image.isNull())
        return PictureFileFail(error, QStringLiteral("The picture cannot be read: %1").arg(from->errorString()));
    ApplyPictureRepair(repair, image);
    // A decoder may give another size than its header told.
    if (!PictureSizeWithin(image.width(), image.height()))
        return PictureFileFail(error, QStringLiteral("The picture decodes larger than its header tells: %1 x %2 pixels")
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

bool copyQImageToImage32(const QImage& picture, koru::CImage32& out)
{
    if (picture.isNull())
        return false;
    const QImage::Format format = picture.format();
    if (format != QImage::Format_ARGB32 && format != QImage::Format_RGB32 && format != QImage::Format_Grayscale8)
        return copyQImageToImage32(picture.convertToFormat(QImage::Format_ARGB32), out);
    const int w = picture.width(), h = picture.height();
    if (!out.Resize(w, h) || out.Width() != w || out.Height() != h)
        return false;
    for (int y = 0; y < h; ++y) {
        uint32_t* dst = out.RowAddress(y);
        if (format == QImage::Format_Grayscale8) {
            const uint8_t* row = picture.constScanLine(y);
            for (int x = 0; x < w; ++x)
                dst[x] = 0xFF000000u | uint32_t(row[x]) * 0x010101u;
            continue;
        }
        const uint32_t* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        const uint32_t opaque = format == QImage::Format_RGB32 ? 0xFF000000u : 0u;
        for (int x = 0; x < w; ++x)
            dst[x] = row[x] | opaque;
    }
    return true;
}

bool PictureToImage32(const QImage& picture, koru::CImage32& out)
{
    koru::CImage32 image(0, 0);
    if (!copyQImageToImage32(picture, image))
        return false;
    out = image;
    return true;
}

bool LoadImage32(const QString& path, koru::CImage32& out)
{
    QImage picture;
    return picture.load(path) && PictureToImage32(picture, out);
}
