#include "core/image/picture_file.h"

#include <QByteArray>
#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>
#include <QLocale>
#include <QSize>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "core/image/picture_repair.h"
#include "core/image/picture_short.h"
#include "core/image/spliced_device.h"

namespace {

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

TReason PictureEndsEarlyReason() { return MakeReason(kReasonPictureEndsEarly, kPictureEndsEarlyText); }

// A kind of file other than the pictures Qt reads that its first bytes tell, or empty.
QString PictureOtherKind(const QByteArray& head)
{
    if (head.startsWith(QByteArray("8BPS\0\1", 6)))
        return QStringLiteral("PSD");
    if (head.startsWith(QByteArray("8BPS\0\2", 6)))
        return QStringLiteral("PSB");
    if (head.startsWith(QByteArray("kvipack\0", 8)))
        return QStringLiteral("KVP");
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return QStringLiteral("TIFF");
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return QStringLiteral("WebP");
    return QString();
}

// Why a file no reader takes cannot be read: it cannot be opened, is empty, is of another kind we know,
// ends before its header does, or is of no format known. expected names the kind the file was to be.
// expected names the kind the file was to be; empty when no suffix tells (any picture Qt reads).
TReason PictureUnreadableReason(QIODevice* device, const QString& expected)
{
    if (!device || !device->isOpen())
        return MakeReason(kReasonPictureNotOpened, kPictureNotOpenedText);
    const qint64 start = device->isSequential() ? -1 : device->pos();
    const QByteArray head = device->peek(16);
    if (head.isEmpty() && (start < 0 || device->size() <= start))
        return MakeReason(kReasonPictureEmpty, kPictureEmptyText);
    const QString other = PictureOtherKind(head);
    if (!other.isEmpty())
        return expected.isEmpty() ? MakeReason(kReasonPictureOtherKindAny, kPictureOtherKindAnyText, {other})
                                  : MakeReason(kReasonPictureOtherKind, kPictureOtherKindText, {other, expected});
    const QByteArray format = PictureFormatOfBytes(head);
    if (!format.isEmpty() && PictureFileEndsEarly(*device, start, format))
        return PictureEndsEarlyReason();
    return MakeReason(kReasonPictureUnknownFormat, kPictureUnknownFormatText);
}

TReason PictureTooLargeReason(int64_t w, int64_t h)
{
    const QLocale english(QLocale::English);
    const QStringList size{QString::number(w), QString::number(h)};
    if (w > kMaxPictureSide || h > kMaxPictureSide)
        return MakeReason(kReasonPictureTooWide, kPictureTooWideText, size + QStringList{english.toString(kMaxPictureSide)});
    return MakeReason(kReasonPictureTooMany, kPictureTooManyText,
                      size + QStringList{english.toString(qlonglong(kMaxPicturePixels))});
}

TReason PictureBitDepthReason(int bits)
{
    return MakeReason(kReasonPictureBmpDepth, kPictureBmpDepthText, {QString::number(bits)});
}

TReason PicturePlanesReason(int planes)
{
    return MakeReason(kReasonPictureBmpPlanes, kPictureBmpPlanesText, {QString::number(planes)});
}

TReason PicturePaletteReason(qint64 colours, int bits)
{
    return MakeReason(kReasonPictureBmpPalette, kPictureBmpPaletteText,
                      {QString::number(colours), QString::number(bits)});
}

TReason PictureHeaderFormReason(qint64 bytes)
{
    return MakeReason(kReasonPictureBmpHeader, kPictureBmpHeaderText, {QString::number(bytes)});
}

// What in a BMP's header Qt's reader refuses: a header form of another size, planes other than 1, a bit
// depth of none of 1, 4, 8, 16, 24, 32, a size past the limits, a palette of more than 256 colours. Empty
// when none is at fault or the file ends inside the header.
TReason BmpHeaderReason(QIODevice* device, qint64 start)
{
    if (!device || start < 0)
        return TReason();
    const QByteArray head = ReadAtKept(*device, start, 14 + 40);
    const auto le = [&](int at, int bytes) {
        return bytes == 2 ? uint32_t(qFromLittleEndian<quint16>(head.constData() + at))
                          : qFromLittleEndian<quint32>(head.constData() + at);
    };
    if (head.size() < 18 || !head.startsWith("BM"))
        return TReason();
    const uint32_t headerSize = le(14, 4);
    const bool os2 = headerSize == 12;
    if (!BmpHeaderFormKnown(headerSize))
        return PictureHeaderFormReason(qint64(headerSize));
    if (head.size() < (os2 ? 26 : 54))
        return TReason();
    const int planes = int(le(os2 ? 22 : 26, 2)), bits = int(le(os2 ? 24 : 28, 2));
    if (planes != 1)
        return PicturePlanesReason(planes);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return PictureBitDepthReason(bits);
    const int64_t w = os2 ? int16_t(le(18, 2)) : int32_t(le(18, 4));
    const int64_t h = os2 ? int16_t(le(20, 2)) : int32_t(le(22, 4));
    if (w > 0 && h != 0 && h != INT32_MIN && !PictureSizeWithin(w, h < 0 ? -h : h))
        return PictureTooLargeReason(w, h < 0 ? -h : h);
    const uint32_t colours = os2 ? 0u : le(46, 4);
    if (bits <= 8 && colours > 256)
        return PicturePaletteReason(qint64(colours), bits);
    return TReason();
}

// Decodes into image (which Qt fills when it already has the size and format of the picture).
bool PictureDecode(QImageReader& reader, QImage& image)
{
    return reader.read(&image) && !image.isNull();
}

bool PictureFileRead(QImageReader& reader, QImage& out, TReason* error, TReason* notice, const QString& expected)
{
    if (notice)
        notice->Clear();
    // Photos from cameras and phones are shown upright, as their Exif orientation tells.
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return FailWith(error, PictureUnreadableReason(reader.device(), expected));
    // Where the picture starts: the reader has only peeked so far.
    QIODevice* device = reader.device();
    const qint64 start = device && !device->isSequential() ? device->pos() : -1;
    const QByteArray format = reader.format();
    // What Qt's BMP reader refuses in the header, where it refuses the file.
    const auto headerReason = [&] { return format == "bmp" ? BmpHeaderReason(device, start) : TReason(); };
    // Where Qt misreads the picture, it reads the file as repaired, and the pixels are mended after.
    const TPictureRepair repair = device ? PlanPictureRepair(*device, start, format) : TPictureRepair();
    std::unique_ptr<CSplicedDevice> spliced;
    std::unique_ptr<QImageReader> repaired;
    QImageReader* from = &reader;
    if (!repair.pieces.empty()) {
        spliced = std::make_unique<CSplicedDevice>(device, repair.pieces);
        spliced->open(QIODevice::ReadOnly);
        repaired = std::make_unique<QImageReader>(spliced.get(), format);
        from = repaired.get();
    }
    const QSize size = PictureHeaderSize(*from);
    if (!size.isValid() || size.isEmpty()) {
        const TReason reason = headerReason();
        return FailWith(error, !reason.IsEmpty() ? reason
                                      : device && PictureFileEndsEarly(*device, start, format)
                                          ? PictureEndsEarlyReason()
                                          : MakeReason(kReasonPictureNoSize, kPictureNoSizeText));
    }
    if (!PictureSizeWithin(size.width(), size.height()))
        return FailWith(error, PictureTooLargeReason(size.width(), size.height()));
    // What the file, as Qt reads it, does not hold.
    QIODevice* read = spliced ? spliced.get() : device;
    qint64 readStart = spliced ? 0 : start;
    TPictureShortfall shortfall = read ? PlanPictureShortfall(*read, readStart, format) : TPictureShortfall();
    // A last row without all its padding is read with zeros after it.
    std::unique_ptr<CSplicedDevice> padded;
    std::unique_ptr<QImageReader> paddedReader;
    if (shortfall.padBytes > 0 && shortfall.padBytes < (qint64(1) << 20)) {
        padded = std::make_unique<CSplicedDevice>(
            read, std::vector<CSplicedDevice::TPiece>{
                      CSplicedDevice::TPiece::Source(readStart, read->size() - readStart),
                      CSplicedDevice::TPiece::Own(QByteArray(int(shortfall.padBytes), '\0'))});
        padded->open(QIODevice::ReadOnly);
        paddedReader = std::make_unique<QImageReader>(padded.get(), format);
        from = paddedReader.get();
        read = padded.get();
        readStart = 0;
        shortfall = PlanPictureShortfall(*read, readStart, format);
    }
    using EKind = TPictureShortfall::EKind;
    if (shortfall.kind == EKind::BmpRows && shortfall.heldRows == 0)
        return FailWith(error, PictureEndsEarlyReason());
    QImage image, other;
    if (shortfall.kind == EKind::BmpRuns)
        image = PictureRunsCanvas(shortfall, 0x00);
    if (!PictureDecode(*from, image)) {
        const TReason reason = headerReason();
        return FailWith(error, !reason.IsEmpty() ? reason
                                      : read && PictureFileEndsEarly(*read, readStart, format)
                                          ? PictureEndsEarlyReason()
                                          : MakeReason(kReasonPictureDecoder, kPictureDecoderText,
                                                       {from->errorString()}));
    }
    if (shortfall.kind == EKind::BmpRuns && read->seek(readStart)) {
        // Decoded again over another fill: the pixels no code reached differ.
        QImageReader again(read, format);
        other = PictureRunsCanvas(shortfall, 0xFF);
        if (!PictureDecode(again, other))
            other = QImage();
    } else if (shortfall.kind == EKind::Gif && shortfall.gifFlagsAt >= 0) {
        // The interlaced frame in stream order.
        const qint64 at = shortfall.gifFlagsAt;
        QByteArray flags = ReadAtKept(*device, at, 1);
        if (flags.size() == 1) {
            flags[0] = char(flags[0] & ~0x40);
            CSplicedDevice inOrder(device, {CSplicedDevice::TPiece::Source(start, at - start),
                                            CSplicedDevice::TPiece::Own(flags),
                                            CSplicedDevice::TPiece::Source(at + 1, device->size() - at - 1)});
            inOrder.open(QIODevice::ReadOnly);
            QImageReader sequential(&inOrder, format);
            if (!PictureDecode(sequential, other))
                other = QImage();
        }
    }
    ApplyPictureRepair(repair, image);
    ClearPixelsNotHeld(shortfall, other, image);
    // A decoder may give another size than its header told.
    if (!PictureSizeWithin(image.width(), image.height()))
        return FailWith(error, MakeReason(kReasonPictureDecodesLarger, kPictureDecodesLargerText,
                                                 {QString::number(image.width()), QString::number(image.height())}));
    out = image;
    if (notice && shortfall.endsEarly)
        *notice = MakeReason(kReasonPictureEndsEarlyNotice, kPictureEndsEarlyNoticeText);
    return true;
}

// The kind a file's suffix tells, as a reason names it.
QString PictureKindOfSuffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe"))
        return QStringLiteral("JPEG");
    if (suffix == QLatin1String("apng"))
        return QStringLiteral("PNG");
    return suffix.toUpper();
}

}  // namespace

bool ReadPicture(QIODevice* device, QImage& out, TReason* error, TReason* notice)
{
    if (notice)
        notice->Clear();
    if (!device)
        return FailWith(error, MakeReason(kReasonPictureCannot, kPictureCannotText));
    QImageReader reader(device);
    return PictureFileRead(reader, out, error, notice, QString());
}

bool ReadPictureFile(const QString& path, QImage& out, TReason* error, TReason* notice)
{
    // The name's suffix helps to tell the format, as for QImage::load.
    QImageReader reader(path);
    return PictureFileRead(reader, out, error, notice, PictureKindOfSuffix(path));
}

bool ReadPicture(QIODevice* device, QImage& out, QString* error, QString* notice)
{
    TReason why, told;
    const bool ok = ReadPicture(device, out, &why, &told);
    if (notice)
        *notice = told.english;
    return EnglishOnFailure(ok, why, error);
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
