#include "app/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QVector>

#include <cstring>

namespace {

QClipboard* Clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// Row by row from the tiled image into a QImage of its size and format; rows without content stay zero.
template <class TTiles>
QImage ToQImage(const TTiles& image, QImage::Format format, int rowBytes)
{
    const int w = image.Width();
    const int h = image.Height();
    if (w < 1 || h < 1)
        return QImage();
    QImage out(w, h, format);
    if (out.isNull())
        return out;
    out.fill(0);
    for (int y = 0; y < h; ++y) {
        if (!image.RowHasContent(0, y, w))
            continue;
        const auto* row = image.GetRowToBuffer(0, y, w);
        if (!row)
            return QImage();
        std::memcpy(out.scanLine(y), row, size_t(rowBytes));
    }
    return out;
}

// The QImage's rows into the tiled image, which takes its size.
template <class TTiles>
bool FromQImage(TTiles& image, const QImage& src, int rowBytes)
{
    if (!image.Resize(src.width(), src.height()))
        return false;
    using Value = typename TTiles::Value;
    QVector<Value> row(image.TilesX() * TTiles::kChunkElems);
    for (int y = 0; y < src.height(); ++y) {
        std::memcpy(row.data(), src.constScanLine(y), size_t(rowBytes));
        image.SetRow(row.data(), 0, y, src.width());
    }
    return true;
}

QVector<QRgb> GreyTable()
{
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = 0xFF000000u + uint32_t(i) * 0x010101u;
    return table;
}

bool Put(const QImage& image)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard || image.isNull())
        return false;
    clipboard->setImage(image);
    return true;
}

}  // namespace

bool CQtClipboard::SetImage32(const koru::CImageTile32& image)
{
    return Clipboard() && Put(ToQImage(image, QImage::Format_ARGB32, image.Width() * 4));
}

bool CQtClipboard::SetImage8(const koru::CImageTile8& image)
{
    if (!Clipboard())
        return false;
    QImage out = ToQImage(image, QImage::Format_Indexed8, image.Width());
    out.setColorTable(GreyTable());
    return Put(out);
}

bool CQtClipboard::SetImage1(const koru::CImageTile1& image)
{
    if (!Clipboard())
        return false;
    QImage out = ToQImage(image, QImage::Format_MonoLSB, (image.Width() + 7) / 8);
    if (out.isNull())
        return false;
    out.invertPixels();
    out.setColorTable({0xFF000000u, 0xFFFFFFFFu});
    return Put(out);
}

bool CQtClipboard::GetImage(koru::CImageTile32& image32, koru::CImageTile8& image8, koru::CImageTile1& image1,
                            int& depth)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    const QImage image = clipboard->image();
    if (image.isNull())
        return false;
    if (image.depth() == 32) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        if (argb.isNull() || !FromQImage(image32, argb, argb.width() * 4))
            return false;
        depth = 32;
        return true;
    }
    if (image.depth() == 1) {
        QImage mono = image.convertToFormat(QImage::Format_MonoLSB);
        if (mono.isNull())
            return false;
        mono.invertPixels();
        if (!FromQImage(image1, mono, (mono.width() + 7) / 8))
            return false;
        depth = 1;
        return true;
    }
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull() || !FromQImage(image8, grey, grey.width()))
        return false;
    depth = 8;
    return true;
}

bool CQtClipboard::HasImage()
{
    const QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasImage();
}
