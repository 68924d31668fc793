#include "core/image/image_import.h"

#include <QImage>

#include "core/image/picture_file.h"

TImageReaderHooks& GetImageReaderHooks()
{
    static TImageReaderHooks hooks;
    return hooks;
}

namespace {

bool ImportFail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

}  // namespace

bool koru::CImage32::LoadFromFile(const QString& path, const QString& extension, int& resolution, int& bits,
                                  QString* error)
{
    return LoadImageFile32(*this, path, extension, resolution, bits, error, nullptr);
}

bool LoadImageFile32(koru::CImage32& image, const QString& path, const QString& extension, int& resolution,
                     int& bits, QString* error, QString* notice)
{
    if (notice)
        notice->clear();
    resolution = 600;
    const TImageReaderHooks& hooks = GetImageReaderHooks();
    if (extension == QLatin1String(".psd")) {
        const TReadPsdMergedFunc readPsd = hooks.readPsdMerged.load(std::memory_order_relaxed);
        if (!readPsd)
            return ImportFail(error, QStringLiteral("PSD files cannot be read here"));
        return readPsd(path, image) || ImportFail(error, QStringLiteral("The PSD file cannot be read"));
    }
    if (extension == QLatin1String(".tif") || extension == QLatin1String(".tiff")) {
        const TReadTiffFunc readTiff = hooks.readTiff.load(std::memory_order_relaxed);
        if (!readTiff)
            return ImportFail(error, QStringLiteral("TIFF files cannot be read here"));
        // Only RGB files are kept: grey and bilevel ones have no target and are refused unread.
        const bool ok = readTiff(&image, nullptr, nullptr, resolution, bits, path, nullptr);
        if (ok && bits == 24)
            return true;
        const bool otherKind = bits == 1 || bits == 8 || (ok && bits == 0);
        return ImportFail(error, otherKind ? QStringLiteral("Only 8-bit RGB TIFF files can be read")
                                           : QStringLiteral("The TIFF file cannot be read"));
    }
    QImage picture;
    if (!ReadPictureFile(path, picture, error, notice))
        return false;
    return copyQImageToImage32(picture, image) || ImportFail(error, QStringLiteral("Not enough memory for the picture"));
}
