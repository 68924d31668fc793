/*
 * Converts pixels row by row between QImage and the core's plain and tiled images, and holds small
 * helpers for folders, widgets, JPEG encoding and the hold indicator. The row functions at the top
 * carry the pixel conventions; the copy functions check format and size, then run them over every
 * row. Plain images are read and written in place, while tiled images go through a buffer one row
 * wide. Copies towards the core resize the image before touching a row; copies towards Qt need a
 * picture already created at the right size.
 */
#include "app/interface_helpers.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QDoubleValidator>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "brush/disc_plain.h"
#include "core/blend/blend_kernels.h"
#include "core/image/pixel_helpers.h"

namespace {

// Bit order of a byte reversed (Format_Mono is most significant bit first, the core least).
struct TBridgeBitReverse {
    // Entry v is v mirrored: 0x06 has bits 1 and 2 set, which become 0x40 and 0x20, so the entry
    // is 0x60. The same table serves both directions, since mirroring twice gives the byte back.
    uint8_t table[256];
    TBridgeBitReverse()
    {
        for (int v = 0; v < 256; ++v) {
            uint8_t r = 0;
            for (int b = 0; b < 8; ++b)
                if (v & (1 << b))
                    r |= uint8_t(0x80 >> b);
            table[v] = r;
        }
    }
};
const TBridgeBitReverse kBridgeBitReverse;

// Ink by palette index: 255 - luma of the opaque table colour; 0 beyond the table.
void BridgeInkTable(const QImage& picture, uint8_t ink[256])
{
    std::memset(ink, 0, 256);
    // Format_Grayscale8 carries no colour table, so the loop below would leave every ink at 0. Its
    // pixel value is the grey itself: 0 gives ink 255, 255 gives ink 0.
    if (picture.format() == QImage::Format_Grayscale8) {
        for (int i = 0; i < 256; ++i)
            ink[i] = uint8_t(255 - i);
        return;
    }
    const QVector<QRgb> table = picture.colorTable();
    const int n = std::min(256, table.size());
    for (int i = 0; i < n; ++i) {
        // The entry's own alpha is overridden, so a transparent table colour counts by its colour
        // alone. A luma of 200 gives ink 55.
        const uint32_t opaque = uint32_t(table[i]) | 0xFF000000u;
        ink[i] = uint8_t(255 - koru::GetLuma32(&opaque));
    }
}

// Picture row y of an 8-bit picture as ink.
void BridgeInkRow(const QImage& picture, const uint8_t ink[256], int y, uint8_t* out)
{
    const uchar* src = picture.constScanLine(y);
    for (int x = 0, w = picture.width(); x < w; ++x)
        out[x] = ink[src[x]];
}

// Picture row y of a 1-bit picture (Format_Mono) as core bits.
void BridgeBitsRow(const QImage& picture, int y, uint8_t* out)
{
    // Works in whole bytes: a width of 10 takes 2 bytes, so out must hold the width rounded up to
    // 8 pixels. The unused bits of the last byte are copied along.
    const uchar* src = picture.constScanLine(y);
    for (int i = 0, n = (picture.width() + 7) / 8; i < n; ++i)
        out[i] = kBridgeBitReverse.table[src[i]];
}

// A 32-bit picture in one of the formats the rows are copied from.
QImage BridgePicture32(const QImage& picture)
{
    // Both formats hold one 0xAARRGGBB word per pixel, which BridgeRow32 reads directly. Anything
    // else, premultiplied alpha included, is converted to straight alpha. A null picture stays
    // null, so callers test the result.
    if (picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32)
        return picture;
    return picture.convertToFormat(QImage::Format_ARGB32);
}

void BridgeRow32(const QImage& picture, int y, uint32_t* out)
{
    const uint32_t* src = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
    // The top byte of Format_RGB32 is not alpha and is forced to 255; for Format_ARGB32 the mask
    // is 0 and the alpha passes unchanged.
    const uint32_t opaque = picture.format() == QImage::Format_RGB32 ? 0xFF000000u : 0u;
    for (int x = 0, w = picture.width(); x < w; ++x)
        out[x] = src[x] | opaque;
}

// Core row -> picture row, as QImage::setPixel would store it.
void BridgeStoreRow32(QImage& picture, int y, const uint32_t* row)
{
    const int w = picture.width();
    switch (picture.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        std::memcpy(picture.scanLine(y), row, size_t(w) * 4);
        return;
    case QImage::Format_RGB32: {
        uint32_t* dst = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x)
            dst[x] = row[x] | 0xFF000000u;
        return;
    }
    // Three bytes per pixel in the order red, green, blue: 0xFF102030 is stored as 10 20 30 and
    // the alpha is dropped. Each row starts from scanLine because QImage pads rows to 4 bytes.
    case QImage::Format_RGB888: {
        uchar* dst = picture.scanLine(y);
        for (int x = 0; x < w; ++x, dst += 3) {
            const uint32_t v = row[x];
            dst[0] = uchar(v >> 16);
            dst[1] = uchar(v >> 8);
            dst[2] = uchar(v);
        }
        return;
    }
    // The remaining formats go through setPixel, which converts each pixel but is much slower than
    // the copies above.
    default:
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, row[x]);
    }
}

void BridgeStoreInkRow(QImage& picture, int y, const uint8_t* row)
{
    // The inverse of the grey reading: ink 255 becomes index 0 and ink 0 index 255. The picture's
    // colour table is not set here; it has to run from black to white for the ink to look dark.
    uchar* dst = picture.scanLine(y);
    for (int x = 0, w = picture.width(); x < w; ++x)
        dst[x] = uchar(255 - row[x]);
}

void BridgeStoreBitsRow(QImage& picture, int y, const uint8_t* row)
{
    uchar* dst = picture.scanLine(y);
    const int n = (picture.width() + 7) / 8;
    // Format_MonoLSB shares the core's bit order, so complementing is enough; Format_Mono needs
    // the mirror too. A row byte 0x01, ink in the leftmost pixel, mirrors to 0x80 and is stored as
    // 0x7F: index 0 on the left, 1 elsewhere.
    if (picture.format() == QImage::Format_MonoLSB) {
        for (int i = 0; i < n; ++i)
            dst[i] = uchar(~row[i]);
    } else {
        for (int i = 0; i < n; ++i)
            dst[i] = uchar(~kBridgeBitReverse.table[row[i]]);
    }
}

bool BridgeSameSize(const QImage& picture, int w, int h)
{
    return !picture.isNull() && picture.width() == w && picture.height() == h;
}

bool BridgeIsMono(const QImage& picture)
{
    return picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB;
}

// Row y of the picture into the tiled image through a full-width row buffer.
template <class TTiles>
struct TBridgeTileRows {
    // The buffer spans whole tiles, so it can be wider than the image. It is sized from TilesX()
    // here, so the image must have its final size before this object is made, and must outlive it
    // because only a reference is kept.
    explicit TBridgeTileRows(TTiles& tiles) : image(tiles), row(size_t(tiles.TilesX()) * TTiles::kChunkElems) {}
    typename TTiles::Value* Row() { return row.data(); }
    void Store(int y) { image.SetRow(row.data(), 0, y, image.Width()); }
    TTiles& image;
    std::vector<typename TTiles::Value> row;
};

// Rows of the tiled image into the picture; false when a row cannot be read.
template <class TTiles, class TStore>
bool BridgeTilesToPicture(const TTiles& image, QImage& picture, TStore store)
{
    const int w = image.Width();
    std::vector<typename TTiles::Value> buffer(size_t(image.TilesX()) * TTiles::kChunkElems);
    for (int y = 0; y < image.Height(); ++y) {
        // The pixels are at the returned pointer, which need not be the buffer, so only that
        // pointer is used. A null row stops the copy with the earlier rows already in the picture.
        const typename TTiles::Value* row = image.GetRow(buffer.data(), 0, y, w);
        if (!row)
            return false;
        store(picture, y, row);
    }
    return true;
}

}  // namespace

QSettings* newIniSettings(const QString& path)
{
    auto* settings = new QSettings(path, QSettings::IniFormat);
    // The codec must be set before the first value is read or written, hence directly after
    // construction.
    settings->setIniCodec("UTF-8");
    return settings;
}

QString desktopFolderPath()
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    if (!folders.isEmpty() && QFileInfo(folders.front()).isDir())
        return folders.front();
    return QDir::homePath();
}

QString dialogFolder(const QString& remembered)
{
    return !remembered.isEmpty() && QFileInfo(remembered).isDir() ? remembered : desktopFolderPath();
}

bool loadImage32(const QString& path, koru::CImage32& image) { return LoadImage32(path, image); }

bool copyQImageToImage8(const QImage& picture, koru::CImage8& image)
{
    if (picture.isNull() || picture.depth() != 8)
        return false;
    const int w = picture.width(), h = picture.height();
    // The size is checked again after Resize because the rows are written straight into the
    // image's memory, and a smaller image would be overrun.
    if (!image.Resize(w, h) || image.Width() != w || image.Height() != h)
        return false;
    uint8_t ink[256];
    BridgeInkTable(picture, ink);
    for (int y = 0; y < h; ++y)
        BridgeInkRow(picture, ink, y, image.RowAddress(y));
    return true;
}

bool copyQImageToImage1(const QImage& picture, koru::CImage1& image)
{
    if (picture.isNull() || picture.depth() != 1)
        return false;
    // BridgeBitsRow expects the most significant bit first, so Format_MonoLSB is converted. The
    // bits are the palette indices; the colours of the table play no part.
    const QImage mono = picture.format() == QImage::Format_Mono ? picture : picture.convertToFormat(QImage::Format_Mono);
    const int w = mono.width(), h = mono.height();
    if (mono.isNull() || !image.Resize(w, h) || image.Width() != w || image.Height() != h)
        return false;
    for (int y = 0; y < h; ++y)
        BridgeBitsRow(mono, y, image.RowAddress(y));
    return true;
}

bool copyQImageToTile32(const QImage& picture, koru::CImageTile32& image)
{
    const QImage argb = BridgePicture32(picture);
    if (argb.isNull() || !image.Resize(argb.width(), argb.height()))
        return false;
    // Made after Resize, since the row buffer takes its length from the new size.
    TBridgeTileRows<koru::CImageTile32> rows(image);
    for (int y = 0; y < argb.height(); ++y) {
        BridgeRow32(argb, y, rows.Row());
        rows.Store(y);
    }
    return true;
}

bool copyQImageToTile8(const QImage& picture, koru::CImageTile8& image)
{
    // The format tests stand before Resize, so a picture of the wrong kind leaves the image as it
    // was.
    if (picture.isNull() || picture.depth() != 8 || !image.Resize(picture.width(), picture.height()))
        return false;
    uint8_t ink[256];
    BridgeInkTable(picture, ink);
    TBridgeTileRows<koru::CImageTile8> rows(image);
    for (int y = 0; y < picture.height(); ++y) {
        BridgeInkRow(picture, ink, y, rows.Row());
        rows.Store(y);
    }
    return true;
}

bool copyQImageToTile1(const QImage& picture, koru::CImageTile1& image)
{
    if (picture.isNull() || picture.depth() != 1)
        return false;
    const QImage mono = picture.format() == QImage::Format_Mono ? picture : picture.convertToFormat(QImage::Format_Mono);
    if (mono.isNull() || !image.Resize(mono.width(), mono.height()))
        return false;
    TBridgeTileRows<koru::CImageTile1> rows(image);
    for (int y = 0; y < mono.height(); ++y) {
        BridgeBitsRow(mono, y, rows.Row());
        rows.Store(y);
    }
    return true;
}

void setPictureResolution(QImage& picture, int dpi)
{
    if (dpi <= 0)
        return;
    // An inch is 0.0254 m, so a metre has 39.37 inches: 350 dpi gives 13779.53, rounded to 13780.
    const int dotsPerMetre = int(std::lround(dpi * 39.37007874015748));
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
}

bool copyImage32ToQImage(const koru::CImage32& image, QImage& picture, int dpi)
{
    // Format_RGB888 is named separately because its depth is 24. Pictures with a palette or 16
    // bits are refused.
    const bool rgb = picture.depth() == 32 || picture.format() == QImage::Format_RGB888;
    if (!BridgeSameSize(picture, image.Width(), image.Height()) || !rgb)
        return false;
    for (int y = 0; y < image.Height(); ++y)
        BridgeStoreRow32(picture, y, image.RowAddress(y));
    setPictureResolution(picture, dpi);
    return true;
}

bool copyTile32ToQImage(const koru::CImageTile32& image, QImage& picture, int dpi)
{
    const bool rgb = picture.depth() == 32 || picture.format() == QImage::Format_RGB888;
    // The row copy comes last in the condition, so a wrong size or format leaves the picture
    // untouched. The resolution is set only after all rows have been stored.
    if (!BridgeSameSize(picture, image.Width(), image.Height()) || !rgb ||
        !BridgeTilesToPicture(image, picture, BridgeStoreRow32))
        return false;
    setPictureResolution(picture, dpi);
    return true;
}

bool copyTile8ToQImage(const koru::CImageTile8& image, QImage& picture, int dpi)
{
    // Format_Grayscale8 is refused although it has 8 bits too. The caller supplies the colour
    // table.
    if (!BridgeSameSize(picture, image.Width(), image.Height()) || picture.format() != QImage::Format_Indexed8 ||
        !BridgeTilesToPicture(image, picture, BridgeStoreInkRow))
        return false;
    setPictureResolution(picture, dpi);
    return true;
}

bool copyTile1ToQImage(const koru::CImageTile1& image, QImage& picture, int dpi)
{
    if (!BridgeSameSize(picture, image.Width(), image.Height()) || !BridgeIsMono(picture) ||
        !BridgeTilesToPicture(image, picture, BridgeStoreBitsRow))
        return false;
    setPictureResolution(picture, dpi);
    return true;
}

void setDecimalValidator(QLineEdit* edit, QObject* parent)
{
    if (!edit)
        return;
    // setValidator takes no ownership, so it is the parent that deletes the validator.
    auto* validator = new QDoubleValidator(0.01, 30000.0, 2, parent);
    edit->setValidator(validator);
}

void setNumberComboEditable(QComboBox* combo)
{
    if (!combo)
        return;
    // The order matters: setEditable creates the line edit together with its completer, and
    // setCompleter has no effect on a combo without a line edit.
    combo->setEditable(true);
    combo->setCompleter(nullptr);
}

bool isImageExtension(const QString& suffix)
{
    // The suffix comes without its dot: "PNG" matches, ".png" does not.
    const QString s = suffix.toLower();
    return s == QLatin1String("jpg") || s == QLatin1String("jpeg") || s == QLatin1String("jpe") ||
           s == QLatin1String("png") || s == QLatin1String("bmp") || s == QLatin1String("gif");
}

void setDarkTitleBar(QWidget* window, bool on) {}

bool encodeJpegCallback(const koru::CImage32& image, uint8_t** buffer, size_t* size)
{
    // Both outputs are cleared before anything can fail, so after a failure the caller sees null
    // and 0.
    if (!buffer || !size)
        return false;
    *buffer = nullptr;
    *size = 0;
    // JPEG stores no alpha. Copying into Format_RGB32 makes each pixel opaque with its colour as
    // stored, without blending onto a background. The dpi of 0 leaves the picture's resolution
    // alone.
    QImage picture(image.Width(), image.Height(), QImage::Format_RGB32);
    if (picture.isNull() || !copyImage32ToQImage(image, picture, 0))
        return false;
    QByteArray bytes;
    QBuffer device(&bytes);
    if (!device.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&device, "jpg");
    if (!writer.write(picture) || bytes.isEmpty())
        return false;
    // The byte array frees its memory on return, so the caller gets a copy of its own.
    auto* out = static_cast<uint8_t*>(std::malloc(size_t(bytes.size())));
    if (!out)
        return false;
    std::memcpy(out, bytes.constData(), size_t(bytes.size()));
    *buffer = out;
    *size = size_t(bytes.size());
    return true;
}

void drawHoldIndicator(koru::CImage32& image, int64_t ms)
{
    image.Fill(0u);
    // The phase within the 800 ms cycle, from 0 up to but not including 1. The second modulo keeps
    // a negative time in range: -100 gives 700 and so 0.875. At 1000 ms the phase is 0.25, the
    // opacity 191 and the radius 0.12 of the width.
    const double x = double(((ms % 800) + 800) % 800) / 800.0;
    const uint8_t opacity = uint8_t((1.0 - x) * 255.0);
    uint32_t colour = 0xFF606060u;
    const uint32_t white = 0xFFFFFFFFu;
    // The opacity is used twice: as the share of white mixed into the grey, and as the opacity of
    // the disc itself, which therefore turns transparent as it grows.
    BlendPixelAlphaLocked32(&colour, &white, opacity);
    const double w = image.Width();
    DrawDiscAA32(image, w / 2.0, image.Height() / 2.0, w * 0.48 * x, colour, opacity);
}
