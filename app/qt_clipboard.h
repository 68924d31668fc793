#pragma once
// The system clipboard through QClipboard of the running QGuiApplication: 32-bit images as ARGB with
// straight alpha, 8-bit ink as indexed pictures of the grey table (index 255 - ink, so full ink is black),
// 1-bit images as monochrome bitmaps whose index 0 (black) is ink. Pictures of other formats are read as
// 8-bit ink of 255 - their luma. Every call fails while no application or clipboard exists.

#include <QImage>

#include "core/util/system_clipboard.h"

class QMimeData;

class CQtClipboard : public ISystemClipboard {
public:
    bool SetImage32(const koru::CImageTile32& image) override;
    bool SetImage8(const koru::CImageTile8& image) override;
    bool SetImage1(const koru::CImageTile1& image) override;
    bool GetImage(koru::CImageTile32& image32, koru::CImageTile8& image8, koru::CImageTile1& image1,
                  int& depth) override;
    // The clipboard's mime data holds an image.
    bool HasImage() override;
};

// Whether the clipboard's data holds a picture: one Qt reads, or the bytes of a JPEG photo.
bool ClipboardHasPicture(const QMimeData* data);
// The clipboard's picture: the bytes of a JPEG photo decoded upright as its Exif orientation tells (and
// within the picture limits), else the picture Qt reads from the data. Null when there is none.
QImage ClipboardPictureOf(const QMimeData* data);

// The clipboard's picture in the form the bridges read: depth 32 as it is, depth 1 as Format_Mono with its
// pixels inverted (so that ink reads as set bits), Format_Indexed8 as it is, any other picture as an
// indexed grey picture of its luma. The depth (32, 8 or 1), or 0 for a null picture.
int PrepareClipboardPicture(const QImage& picture, QImage& out);

// The pictures the clipboard writers put: the image's size and format (ARGB32, Indexed8 with the grey
// table, Mono), filled by the bridges. Null when the image is empty or the picture cannot be made.
QImage ClipboardPicture32(const koru::CImageTile32& image);
QImage ClipboardPicture8(const koru::CImageTile8& image);
QImage ClipboardPicture1(const koru::CImageTile1& image);
