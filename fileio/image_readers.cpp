#include "fileio/image_readers.h"

#include "core/image/image_import.h"
#include "fileio/psd_reader.h"
#include "fileio/tiff_reader.h"

void InstallImageReaders()
{
    TImageReaderHooks& hooks = GetImageReaderHooks();
    hooks.readTiff.store(&ReadTiff, std::memory_order_relaxed);
    hooks.readPsdMerged.store(&ReadPsdMergedImage, std::memory_order_relaxed);
}
