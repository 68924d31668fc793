/*
 * Connects the core's clipboard interface to Qt's clipboard. Writing builds a QImage of the
 * matching depth from a tiled image and hands it over; reading picks a picture from the mime data,
 * brings it to depth 32, 8 or 1 and copies it into the tiled image of that depth. The helpers pass
 * failure along as a null picture or a depth of 0, so the last step of each path does the
 * refusing.
 */
#include "app/qt_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QVector>

#include "app/interface_helpers.h"
#include "core/image/picture_file.h"
#include "core/image/pixel_helpers.h"

namespace {

QClipboard* QtClipboardInstance()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

QVector<QRgb> QtClipboardGreyTable()
{
    QVector<QRgb> table(256);
    // Multiplying by 0x010101 repeats the value in red, green and blue: index 0x80 becomes
    // 0xFF808080.
    for (int i = 0; i < 256; ++i)
        table[i] = 0xFF000000u + uint32_t(i) * 0x010101u;
    return table;
}

bool QtClipboardPut(const QImage& picture)
{
    QClipboard* clipboard = QtClipboardInstance();
    if (!clipboard || picture.isNull())
        return false;
    clipboard->setImage(picture);
    return true;
}

// The encoded forms whose bytes are decoded here rather than by Qt: a photo's orientation is in them.
const char* const kClipboardPhotoFormats[] = {"image/jpeg", "image/jpg"};

}  // namespace

bool ClipboardHasPicture(const QMimeData* data)
{
    if (!data)
        return false;
    // The JPEG formats are tested as well because data may offer them without Qt counting it as an
    // image.
    if (data->hasImage())
        return true;
    for (const char* format : kClipboardPhotoFormats)
        if (data->hasFormat(QLatin1String(format)))
            return true;
    return false;
}

QImage ClipboardPictureOf(const QMimeData* data)
{
    if (!data)
        return QImage();
    // The encoded forms come before Qt's own image, which could lack the orientation. When the
    // bytes cannot be decoded, the loop tries the next form and finally falls back to Qt's image.
    for (const char* format : kClipboardPhotoFormats) {
        if (!data->hasFormat(QLatin1String(format)))
            continue;
        QByteArray bytes = data->data(QLatin1String(format));
        QBuffer buffer(&bytes);
        QImage picture;
        if (buffer.open(QIODevice::ReadOnly) && ReadPicture(&buffer, picture, nullptr))
            return picture;
    }
    return data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
}

int PrepareClipboardPicture(const QImage& picture, QImage& out)
{
    if (picture.isNull())
        return 0;
    // Every 32-bit format passes as it is; the copy into the core image converts those it cannot
    // read directly.
    if (picture.depth() == 32) {
        out = picture;
        return 32;
    }
    if (picture.depth() == 1) {
        out = picture.convertToFormat(QImage::Format_Mono);
        // In a picture ink is index 0, in the core a set bit. Inverting the indices lets the copy
        // functions take index 1 as ink, so a bit written by ClipboardPicture1 comes back
        // unchanged.
        out.invertPixels();
        return out.isNull() ? 0 : 1;
    }
    // Keeps its own colour table, from which the copy functions work out the ink of each index.
    if (picture.format() == QImage::Format_Indexed8) {
        out = picture;
        return 8;
    }
    // Each pixel's own luma, without a palette in between.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    // Other depths, and 8-bit pictures without a palette, become a grey picture.
    out = QImage(picture.width(), picture.height(), QImage::Format_Indexed8);
    if (argb.isNull() || out.isNull())
        return 0;
    out.setColorTable(QtClipboardGreyTable());
    for (int y = 0; y < argb.height(); ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const uint32_t opaque = src[x] | 0xFF000000u;
            // The luma serves directly as the index: 200 points to the table's grey 0xFFC8C8C8.
            // Alpha is ignored, so a transparent pixel counts by its colour.
            dst[x] = uchar(koru::GetLuma32(&opaque));
        }
    }
    return 8;
}

QImage ClipboardPicture32(const koru::CImageTile32& image)
{
    // An empty image gives a null picture, which QtClipboardPut refuses, so the clipboard keeps
    // what it held.
    if (image.Width() < 1 || image.Height() < 1)
        return QImage();
    QImage picture(image.Width(), image.Height(), QImage::Format_ARGB32);
    return !picture.isNull() && copyTile32ToQImage(image, picture, 0) ? picture : QImage();
}

QImage ClipboardPicture8(const koru::CImageTile8& image)
{
    if (image.Width() < 1 || image.Height() < 1)
        return QImage();
    QImage picture(image.Width(), image.Height(), QImage::Format_Indexed8);
    if (picture.isNull())
        return picture;
    // The writer stores 255 - ink as the index, so with this table full ink shows black and no ink
    // white.
    picture.setColorTable(QtClipboardGreyTable());
    return copyTile8ToQImage(image, picture, 0) ? picture : QImage();
}

QImage ClipboardPicture1(const koru::CImageTile1& image)
{
    if (image.Width() < 1 || image.Height() < 1)
        return QImage();
    QImage picture(image.Width(), image.Height(), QImage::Format_Mono);
    if (picture.isNull())
        return picture;
    // Index 0 is black and 1 white, matching the 1-bit writer, which stores ink as index 0.
    picture.setColorTable({0xFF000000u, 0xFFFFFFFFu});
    return copyTile1ToQImage(image, picture, 0) ? picture : QImage();
}

bool CQtClipboard::SetImage32(const koru::CImageTile32& image)
{
    // Testing for the clipboard first avoids building a full picture that could not be delivered.
    return QtClipboardInstance() && QtClipboardPut(ClipboardPicture32(image));
}

bool CQtClipboard::SetImage8(const koru::CImageTile8& image)
{
    return QtClipboardInstance() && QtClipboardPut(ClipboardPicture8(image));
}

bool CQtClipboard::SetImage1(const koru::CImageTile1& image)
{
    return QtClipboardInstance() && QtClipboardPut(ClipboardPicture1(image));
}

bool CQtClipboard::GetImage(koru::CImageTile32& image32, koru::CImageTile8& image8, koru::CImageTile1& image1,
                            int& depth)
{
    QClipboard* clipboard = QtClipboardInstance();
    if (!clipboard)
        return false;
    QImage picture;
    // Missing mime data needs no test here: it yields a null picture, then depth 0, and no copy
    // runs. depth is written only after a copy has succeeded.
    const int d = PrepareClipboardPicture(ClipboardPictureOf(clipboard->mimeData()), picture);
    const bool ok = (d == 32 && copyQImageToTile32(picture, image32)) || (d == 8 && copyQImageToTile8(picture, image8)) ||
                    (d == 1 && copyQImageToTile1(picture, image1));
    if (ok)
        depth = d;
    return ok;
}

bool CQtClipboard::HasImage()
{
    const QClipboard* clipboard = QtClipboardInstance();
    return ClipboardHasPicture(clipboard ? clipboard->mimeData() : nullptr);
}
