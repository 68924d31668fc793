#pragma once
// Small helpers the user-interface code of every area shares: settings files, the desktop folder, the
// bridges between QImage and the core images, dialog helpers, the image-extension test, the thumbnail JPEG
// encoder and the touch hold indicator. None keeps state; all run on the user-interface thread.
//
// Pixel conventions of the bridges:
// - 32 bits: 0xAARRGGBB straight alpha, copied unchanged (Format_ARGB32; Format_RGB32 made opaque).
// - 8 bits (ink 0..255): Format_Indexed8 with the grey table; towards Qt index 255 - ink, from Qt 255 - the
//   luma of the index's table colour (taken as opaque).
// - 1 bit (set = ink, least significant bit first): Format_Mono (most significant bit first); towards Qt ink
//   is index 0 (black); from Qt index 1 is a set bit (the clipboard reader inverts first).
// A dpi above 0 sets the QImage's resolution (dpi x 39.37007874015748 dots per metre, rounded).

#include <QString>

#include <cstddef>
#include <cstdint>

#include "brush/editor/dialog_helpers.h"  // removeHelpButton, moveToCenterOf
#include "core/image/image.h"
#include "core/image/picture_file.h"      // copyQImageToImage32
#include "core/tile/tiled_image.h"

class QComboBox;
class QImage;
class QLineEdit;
class QObject;
class QSettings;
class QWidget;

// A new QSettings on the ini file with the UTF-8 codec; the caller deletes it. A file in a folder that does
// not exist reads as empty and fails silently on sync.
QSettings* newIniSettings(const QString& path);
// The first desktop location of the system; the home folder when that folder does not exist (a file dialog
// would take a missing folder's name for a proposed file name).
QString desktopFolderPath();
// Where a file dialog starts: the remembered folder when it exists, else the desktop folder.
QString dialogFolder(const QString& remembered);

// A file or resource picture into image (see LoadImage32: the image is left alone on failure).
bool loadImage32(const QString& path, koru::CImage32& image);

// image takes the picture's size. False unless the picture has 8 bits per pixel, or when the image cannot
// take the size. Format_Grayscale8 reads as its implicit grey table; an index beyond the table gives 0.
bool copyQImageToImage8(const QImage& picture, koru::CImage8& image);
// image takes the picture's size. False unless the picture has 1 bit per pixel, or when the image cannot
// take the size.
bool copyQImageToImage1(const QImage& picture, koru::CImage1& image);
// The same into tiled images (the clipboard reader); copyQImageToTile32 reads every format as
// copyQImageToImage32 does. Rows of nothing but zero leave their tiles unallocated.
bool copyQImageToTile32(const QImage& picture, koru::CImageTile32& image);
bool copyQImageToTile8(const QImage& picture, koru::CImageTile8& image);
bool copyQImageToTile1(const QImage& picture, koru::CImageTile1& image);

// The image into a picture of the same size; nothing (false) when the sizes differ. 32-bit pictures of
// any format and Format_RGB888 (alpha dropped); the 8-bit writer needs Format_Indexed8 and the 1-bit
// writer Format_Mono or Format_MonoLSB.
// Unallocated tiles give their uniform values.
bool copyImage32ToQImage(const koru::CImage32& image, QImage& picture, int dpi);
bool copyTile32ToQImage(const koru::CImageTile32& image, QImage& picture, int dpi);
inline bool copyTileImageToQImage(const koru::CImageTile32& image, QImage& picture, int dpi)
{
    return copyTile32ToQImage(image, picture, dpi);
}
bool copyTile8ToQImage(const koru::CImageTile8& image, QImage& picture, int dpi);
bool copyTile1ToQImage(const koru::CImageTile1& image, QImage& picture, int dpi);
// The resolution rule above; nothing for a dpi of 0 or less.
void setPictureResolution(QImage& picture, int dpi);

// A QDoubleValidator of 0.01..30000 with 2 decimals on the line edit, owned by parent.
void setDecimalValidator(QLineEdit* edit, QObject* parent);
// Makes a combo of numbers editable and keeps exactly what is typed: no inline completion from its list,
// which stays for picking.
void setNumberComboEditable(QComboBox* combo);
// "jpg", "jpeg", "jpe", "png", "bmp" and "gif" in any case.
bool isImageExtension(const QString& suffix);
// The system's dark title bar: not offered here (IsDarkTitleBarAvailable), so nothing happens.
void setDarkTitleBar(QWidget* window, bool on);

// The image as a JPEG of the writer's default quality in a buffer from malloc, which the caller frees
// with free. False, no buffer, when the picture, the encoding or the allocation fails.
bool encodeJpegCallback(const koru::CImage32& image, uint8_t** buffer, size_t* size);

// One frame of the touch press-and-hold indicator at ms into the hold: the image cleared, then a disc
// growing to 0.48 of the width while it fades from white to grey, once every 800 ms.
void drawHoldIndicator(koru::CImage32& image, int64_t ms);
