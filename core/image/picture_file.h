#pragma once
// Pictures from files someone else made (PNG, BMP, JPEG, GIF... whatever Qt reads): the size the header
// gives is checked before anything is decoded.

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

#include "core/image/image.h"

class QIODevice;
class QImageReader;

// A picture wider or taller than this, or with more pixels in all, is refused.
constexpr int kMaxPictureSide = 32760;
constexpr int64_t kMaxPicturePixels = int64_t(1) << 28;

// The size the reader's picture decodes to, from its header (for a GIF the larger of the logical screen
// and the first frame's extent, as Qt's decoder makes its image; for a top-down BMP the height's
// magnitude); invalid when the header cannot be read or gives no size. Reads nothing past the header.
QSize PictureHeaderSize(QImageReader& reader);
// Decodes the picture when its header gives a size within the limits, turned upright as its Exif
// orientation tells (photos from cameras and phones), and the PNG and BMP pictures Qt misreads read right
// (core/image/picture_repair.h). A picture whose file ends early reads with the pixels it does not hold
// transparent (core/image/picture_short.h), and notice (when given) tells so; it is emptied otherwise.
// False with a reason (out left alone) when the file is empty or cannot be opened, is of another kind,
// ends before its header or any pixel, its header gives no size, the size is past the limits (nothing is
// decoded then), or decoding fails.
bool ReadPicture(QIODevice* device, QImage& out, QString* error, QString* notice = nullptr);
// The same for the file at path; a reason names the kind its suffix tells ("not a PNG").
bool ReadPictureFile(const QString& path, QImage& out, QString* error, QString* notice = nullptr);

// out resized to the picture's size and the pixels copied: 32-bit ARGB and RGB pictures as 0xAARRGGBB (RGB
// opaque), 8-bit grey g as 0xFFgggggg, any other format converted to straight-alpha ARGB first. False for a
// null picture or when out cannot be resized (out is then 1 x 1).
bool copyQImageToImage32(const QImage& picture, koru::CImage32& out);
// The same, but out is left unchanged on failure.
bool PictureToImage32(const QImage& picture, koru::CImage32& out);
// A picture of the resources (or any path Qt reads) into out; false, out unchanged, when it cannot be had.
bool LoadImage32(const QString& path, koru::CImage32& out);
