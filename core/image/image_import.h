#pragma once
// The readers CImage32::LoadFromFile reaches for PSD and TIFF files. They read files of the file library,
// which lives above the core; it installs them here once at start-up (InstallImageReaders in
// fileio/image_readers.h). An entry that is not installed refuses its files.

#include <QString>

#include <atomic>

#include "core/image/image.h"
#include "core/util/progress.h"

// ReadTiff (fileio/tiff_reader.h): the targets of the three pixel kinds (any may be null), the resolution
// and the pixel kind read (out), the path and a progress callback.
using TReadTiffFunc = bool (*)(koru::CImage32* image32, koru::CImage8* image8, koru::CImage1* image1,
                               int& resolution, int& bits, const QString& path, TProgressFunc progress);
// ReadPsdMergedImage: the merged image of a PSD file into image.
using TReadPsdMergedFunc = bool (*)(const QString& path, koru::CImage32& image);

struct TImageReaderHooks {
    std::atomic<TReadTiffFunc> readTiff{nullptr};
    std::atomic<TReadPsdMergedFunc> readPsdMerged{nullptr};
};

TImageReaderHooks& GetImageReaderHooks();

// CImage32::LoadFromFile into image, and for the pictures Qt reads the notice of a file that ends early
// (ReadPictureFile); notice, when given, is emptied otherwise.
bool LoadImageFile32(koru::CImage32& image, const QString& path, const QString& extension, int& resolution,
                     int& bits, TReason* error, TReason* notice);
