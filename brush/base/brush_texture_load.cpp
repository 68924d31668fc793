// Loading a parameter block's texture file.

#include <QFileInfo>
#include <QImage>

#include "brush/base/brush_info.h"
#include "core/image/image.h"
#include "core/image/picture_file.h"

namespace {

// The picture as grey over white.
bool ReadGreyImage(const QString& path, koru::CImage8& out)
{
    QImage image;
    if (!ReadPictureFile(path, image, nullptr))
        return false;
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || !out.Resize(image.width(), image.height()) || out.Width() != image.width() ||
        out.Height() != image.height())
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* dst = out.RowAddress(y);
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(src[x]);
            const int g = qGray(src[x]);
            dst[x] = uint8_t((g * a + 255 * (255 - a) + 127) / 255);
        }
    }
    return true;
}

}  // namespace

bool CBrushInfo::LoadBlockTexture(int blockIndex, koru::CImage8* texture, koru::CImage8* prepared,
                                  const QString& folder)
{
    if (blockIndex < 0 || blockIndex >= kBlockCount)
        return false;
    TUnifiedBrushParams& block = blocks[blockIndex];
    block.SetTextureImages(nullptr, nullptr);
    const QString& file = block.GetTextureFileName();
    if (!UsesTexture() || file.isEmpty() || !texture || !prepared)
        return false;
    // Native documents are read by LoadTextureFromFolder, with the document reader.
    if (QFileInfo(file).suffix().toLower() == QLatin1String("kvp"))
        return false;
    if (!ReadGreyImage(folder + file, *texture))
        return false;
    block.SetTextureImages(texture, prepared);
    return true;
}
