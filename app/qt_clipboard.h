#pragma once
// The system clipboard through QClipboard of the running QGuiApplication: 32-bit images as ARGB with
// straight alpha, 8-bit images indexed with the grey table, 1-bit images as monochrome bitmaps whose index
// 0 is black ink (so the bits travel inverted). Every call fails while no application or clipboard exists.

#include "core/util/system_clipboard.h"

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
