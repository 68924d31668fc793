#pragma once
// The system clipboard, as the canvas edit commands see it. The application installs its implementation
// (the Qt one in app/); without one every call fails. CMemoryClipboard keeps the last image in memory for
// tests and headless runs.

#include <memory>

#include "core/tile/tiled_image.h"

class ISystemClipboard {
public:
    virtual ~ISystemClipboard() = default;

    // Each puts a copy of the whole image on the clipboard; false when no clipboard is available.
    virtual bool SetImage32(const koru::CImageTile32& image) = 0;       // ARGB, straight alpha
    virtual bool SetImage8(const koru::CImageTile8& image) = 0;         // ink: full ink black
    virtual bool SetImage1(const koru::CImageTile1& image) = 0;         // 1-bit
    // false when the clipboard holds no image. depth 32: image32 holds it; depth 1: image1 holds it
    // inverted (black is ink); any other image becomes 8-bit ink, 255 - its luma, in image8 (depth 8).
    virtual bool GetImage(koru::CImageTile32& image32, koru::CImageTile8& image8, koru::CImageTile1& image1,
                          int& depth) = 0;
    // The clipboard offers an image. By default it is read to tell; the implementations ask without reading.
    virtual bool HasImage();
};

// The clipboard of tests and headless runs: keeps a copy of the last image in memory and gives it back as it
// was put (the images travel in the platform's order, so no bit is inverted here).
class CMemoryClipboard : public ISystemClipboard {
public:
    bool SetImage32(const koru::CImageTile32& image) override;
    bool SetImage8(const koru::CImageTile8& image) override;
    bool SetImage1(const koru::CImageTile1& image) override;
    bool GetImage(koru::CImageTile32& image32, koru::CImageTile8& image8, koru::CImageTile1& image1,
                  int& depth) override;
    bool HasImage() override { return m_depth != 0; }

    // 0 while empty, else 32, 8 or 1.
    int GetDepth() const { return m_depth; }
    void Clear();

private:
    // slot becomes a copy of image, the only one held.
    template <class TTiles>
    bool Keep(TTiles& slot, const TTiles& image, int depth);

    int m_depth = 0;
    koru::CImageTile32 m_image32;
    koru::CImageTile8 m_image8;
    koru::CImageTile1 m_image1;
};

// The installed clipboard (not owned); null removes it.
void SetSystemClipboard(ISystemClipboard* clipboard);
ISystemClipboard* GetSystemClipboard();

bool SetClipboardImage32(const koru::CImageTile32& image);
bool SetClipboardImage8(const koru::CImageTile8& image);
bool SetClipboardImage1(const koru::CImageTile1& image);
// Converted to an 8-bit image of the same size (BlitTile16To8: the high bytes), then as SetClipboardImage8.
bool SetClipboardImage16(const koru::CImageTile16& image);
bool GetClipboardImage(koru::CImageTile32& image32, koru::CImageTile8& image8, koru::CImageTile1& image1,
                       int& depth);
// The installed clipboard offers an image; false without one.
bool isClipboardImage();
