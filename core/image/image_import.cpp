/*
 * Loads a picture file into a 32-bit image, choosing the reader by the extension. PSD and TIFF go
 * through function pointers held in one shared hooks object, which must be filled before such
 * files can load; everything else is read into a QImage and copied over. Both LoadFromFile
 * overloads end in LoadImageFile32, and failures come back as false with a reason.
 */
#include "core/image/image_import.h"

#include <QImage>

#include "core/image/picture_file.h"

TImageReaderHooks& GetImageReaderHooks()
{
    static TImageReaderHooks hooks;
    return hooks;
}

bool koru::CImage32::LoadFromFile(const QString& path, const QString& extension, int& resolution, int& bits,
                                  TReason* error)
{
    return LoadImageFile32(*this, path, extension, resolution, bits, error, nullptr);
}

bool LoadImageFile32(koru::CImage32& image, const QString& path, const QString& extension, int& resolution,
                     int& bits, TReason* error, TReason* notice)
{
    if (notice)
        *notice = TReason();
    // Preset because only the TIFF reader is handed resolution; PSD and Qt pictures keep 600 and
    // leave bits untouched.
    resolution = 600;
    const TImageReaderHooks& hooks = GetImageReaderHooks();
    // The match is exact: lower case with the leading dot, so ".PSD" would fall through to the Qt
    // path.
    if (extension == QLatin1String(".psd")) {
        const TReadPsdMergedFunc readPsd = hooks.readPsdMerged.load(std::memory_order_relaxed);
        if (!readPsd)
            return FailWith(error, MakeReason(kReasonPicturePsdHere, kPicturePsdHereText));
        return readPsd(path, image) || FailWith(error, MakeReason(kReasonPicturePsd, kPicturePsdText));
    }
    if (extension == QLatin1String(".tif") || extension == QLatin1String(".tiff")) {
        const TReadTiffFunc readTiff = hooks.readTiff.load(std::memory_order_relaxed);
        if (!readTiff)
            return FailWith(error, MakeReason(kReasonPictureTiffHere, kPictureTiffHereText));
        // Only RGB files are kept: grey and bilevel ones have no target and are refused unread.
        const bool ok = readTiff(&image, nullptr, nullptr, resolution, bits, path, nullptr);
        if (ok && bits == 24)
            return true;
        // bits tells a wrong pixel kind from a failed read: 8 gives the RGB reason even when ok is
        // false, while 0 does so only when ok is true.
        const bool otherKind = bits == 1 || bits == 8 || (ok && bits == 0);
        return FailWith(error, otherKind ? MakeReason(kReasonPictureTiffRgb, kPictureTiffRgbText)
                                           : MakeReason(kReasonPictureTiff, kPictureTiffText));
    }
    QImage picture;
    if (!ReadPictureFile(path, picture, error, notice))
        return false;
    return copyQImageToImage32(picture, image) ||
           FailWith(error, MakeReason(kReasonPictureNoMemory, kPictureNoMemoryText));
}

bool koru::CImage32::LoadFromFile(const QString& path, const QString& extension, int& resolution, int& bits,
                                  QString* error)
{
    TReason why;
    return EnglishOnFailure(LoadFromFile(path, extension, resolution, bits, &why), why, error);
}
