#pragma once
// Picture files (PNG, BMP, JPEG, TIFF... whatever Qt reads) into 32-bit images.

#include <QString>

#include "core/image/image.h"

// The picture as straight-alpha 0xAARRGGBB; false, with out left alone, when the file cannot be read or is
// empty.
bool ReadImageFile32(const QString& path, koru::CImage32& out);
