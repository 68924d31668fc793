#pragma once
// Pictures from files someone else made (PNG, BMP, JPEG, GIF... whatever Qt reads): the size the header
// gives is checked before anything is decoded.

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

#include "core/image/image.h"
#include "core/util/reason.h"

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
// The same with the reason and the notice as records (their English text is the text above).
bool ReadPicture(QIODevice* device, QImage& out, TReason* error, TReason* notice);
// The same for the file at path; a reason names the kind its suffix tells ("not a PNG").
bool ReadPictureFile(const QString& path, QImage& out, TReason* error, TReason* notice = nullptr);

// The English texts of the reasons and the notice (ids kReasonPicture...).
constexpr const char* kPictureCannotText = "The picture cannot be read";
constexpr const char* kPictureNotOpenedText = "The picture cannot be read: the file cannot be opened";
constexpr const char* kPictureEmptyText = "The picture cannot be read: the file is empty";
constexpr const char* kPictureEndsEarlyText = "The picture cannot be read: the file ends early";
constexpr const char* kPictureUnknownFormatText = "The picture cannot be read: unknown format or damaged header";
constexpr const char* kPictureNoSizeText = "The picture cannot be read: its header gives no size";
constexpr const char* kPictureDecoderText = "The picture cannot be read: %1";  // the decoder's own text
constexpr const char* kPictureOtherKindText = "This is a %1 file, not a %2";
constexpr const char* kPictureOtherKindAnyText = "This is a %1 file, not a PNG, JPEG, BMP or GIF picture";
constexpr const char* kPictureTooWideText = "The picture is too large: %1 x %2 pixels, wider or taller than %3 pixels";
constexpr const char* kPictureTooManyText = "The picture is too large: %1 x %2 pixels, more than %3 pixels in all";
constexpr const char* kPictureDecodesLargerText = "The picture decodes larger than its header tells: %1 x %2 pixels";
constexpr const char* kPictureEndsEarlyNoticeText =
    "The file ends early: the rows it does not hold are left transparent.";
constexpr const char* kPictureBmpDepthText =
    "The picture cannot be read: the header gives an unknown bit depth, %1 bits per pixel";
constexpr const char* kPictureBmpPlanesText = "The picture cannot be read: the header gives %1 colour planes, not 1";
constexpr const char* kPictureBmpPaletteText =
    "The picture cannot be read: its palette of %1 colours is larger than %2 bits per pixel allow";
constexpr const char* kPictureBmpHeaderText = "The picture cannot be read: its header form (%1 bytes) is unknown or damaged";
// Those of CImage32::LoadFromFile (core/image/image_import.cpp).
constexpr const char* kPicturePsdHereText = "PSD files cannot be read here";
constexpr const char* kPicturePsdText = "The PSD file cannot be read";
constexpr const char* kPictureTiffHereText = "TIFF files cannot be read here";
constexpr const char* kPictureTiffRgbText = "Only 8-bit RGB TIFF files can be read";
constexpr const char* kPictureTiffText = "The TIFF file cannot be read";
constexpr const char* kPictureNoMemoryText = "Not enough memory for the picture";

// out resized to the picture's size and the pixels copied: 32-bit ARGB and RGB pictures as 0xAARRGGBB (RGB
// opaque), 8-bit grey g as 0xFFgggggg, any other format converted to straight-alpha ARGB first. False for a
// null picture or when out cannot be resized (out is then 1 x 1).
bool copyQImageToImage32(const QImage& picture, koru::CImage32& out);
// The same, but out is left unchanged on failure.
bool PictureToImage32(const QImage& picture, koru::CImage32& out);
// A picture of the resources (or any path Qt reads) into out; false, out unchanged, when it cannot be had.
bool LoadImage32(const QString& path, koru::CImage32& out);
