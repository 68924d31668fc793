#pragma once
// View and edit options shared by every canvas; every document keeps a pointer to them.

#include <cstdint>

class CDocument;

class CViewOptions {
public:
    CViewOptions() = default;
    CViewOptions(const CViewOptions&) = delete;
    CViewOptions& operator=(const CViewOptions&) = delete;

    int32_t layerThumbnailSize = 36;  // pixels
    bool cropThumbnails = false;      // layer thumbnails show only the used part of the layer

    // ---- Clipboard origin (written by copy and cut, read by paste) ----
    // Where the copied image's top-left corner lay, in canvas pixels.
    void SetClipboardOrigin(int x, int y)
    {
        clipboardX = x;
        clipboardY = y;
    }
    // The origin when the clipboard came from document, else (0, 0).
    void GetClipboardOrigin(const CDocument* document, int& x, int& y) const
    {
        const bool same = document && document == clipboardSource;
        x = same ? clipboardX : 0;
        y = same ? clipboardY : 0;
    }
    // 0 or less is stored as 600.
    void SetClipboardDpi(int dpi) { clipboardDpi = dpi <= 0 ? 600 : dpi; }
    int GetClipboardDpi() const { return clipboardDpi; }
    // The document copied from (not owned; only compared).
    void SetClipboardSource(const CDocument* document) { clipboardSource = document; }
    const CDocument* GetClipboardSource() const { return clipboardSource; }

private:
    int clipboardX = 0;
    int clipboardY = 0;
    int clipboardDpi = 600;
    const CDocument* clipboardSource = nullptr;
};
