#pragma once
// Picture files (PNG, BMP, JPEG, GIF, TIFF... whatever CImage32::LoadFromFile reads) into 32-bit images.

#include <QString>

#include "core/image/image.h"
#include "core/util/reason.h"

// The picture as straight-alpha 0xAARRGGBB, its reader chosen by the lower-cased extension of the path
// (CImage32::LoadFromFile); false, with out left alone and the reason in error (when given), when the file
// cannot be read, is empty, or its header gives a size past the limits of core/image/picture_file.h (then
// nothing is decoded). A picture whose file ends early reads with the rows it does not hold transparent, and
// notice (when given) says so; it is emptied otherwise.
bool ReadImageFile32(const QString& path, koru::CImage32& out, QString* error = nullptr);
// The same with the reason and the notice as records, for the interface to word.
bool ReadImageFile32(const QString& path, koru::CImage32& out, TReason* error, TReason* notice = nullptr);
