#pragma once
// Windows icon files of one image stored as PNG.

#include <QString>

#include "core/image/image.h"

constexpr int kIcoMaxSide = 256;

// Writes the image (at most 256 x 256) as an icon of one 32-bit PNG entry, by the save rule: on failure an
// existing file keeps every byte. False, writing nothing, for a larger image, and false when the PNG or the
// file cannot be written.
bool ExportIco(const QString& path, const koru::CImage32& image);
