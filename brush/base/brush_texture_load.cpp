// Loading a parameter block's texture file.

#include <QFileInfo>
#include <QRgb>

#include "brush/base/brush_info.h"
#include "core/image/image.h"
#include "core/util/file_system.h"

namespace {

// The picture as grey over white.
bool ReadGreyImage(const QString& path, koru::CImage8& out)
{
    koru::CImage32 picture(0, 0);
    int resolution = 0, bits = 0;
    if (!picture.LoadFromFile(path, ToLowerW(GetExtension(path)), resolution, bits))
        return false;
    const int w = picture.Width(), h = picture.Height();
    // The size is checked as well as the result, since the loop below writes w bytes into each of
    // h rows.
    if (!out.Resize(w, h) || out.Width() != w || out.Height() != h)
        return false;
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = picture.RowAddress(y);
        uint8_t* dst = out.RowAddress(y);
        for (int x = 0; x < w; ++x) {
            // White fills in where alpha is low, and the + 127 rounds the division: grey 100 at
            // alpha 128 gives (12800 + 32385 + 127) / 255 = 177.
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
    // Detached before the checks below, so a failure there leaves the block without a texture
    // instead of with the previous one.
    block.SetTextureImages(nullptr, nullptr);
    const QString& file = block.GetTextureFileName();
    if (!UsesTexture() || file.isEmpty() || !texture || !prepared)
        return false;
    // Native documents are read by LoadTextureFromFolder, with the document reader.
    if (QFileInfo(file).suffix().toLower() == QLatin1String("kvp"))
        return false;
    // The two strings are joined as they are, so folder must end with a separator.
    if (!ReadGreyImage(folder + file, *texture))
        return false;
    block.SetTextureImages(texture, prepared);
    return true;
}
