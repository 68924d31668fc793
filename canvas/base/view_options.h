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

    // ---- Display (ARGB colours) ----
    uint32_t checkerColorA = 0xfff8f8f8u;  // the transparent background's checkerboard
    uint32_t checkerColorB = 0xffe8e8e8u;
    int32_t checkerPeriod = 16;            // pixels per square
    uint32_t darkCheckerColorA = 0xff404040u;
    uint32_t darkCheckerColorB = 0xff202020u;
    // 1 by default; the main window's "select highlight" sets 3 while checked.
    int32_t selectionDisplayMode = 1;
    bool selectionPen = false;     // the selection pen or selection eraser is the current tool
    bool selectionEraser = false;  // ... and it is the eraser
    uint32_t selectedTint = 0xffff0000u;
    int32_t selectedTintOpacity = 96;
    uint32_t unselectedTint = 0xff77abd3u;
    int32_t unselectedTintOpacity = 128;
    uint32_t surroundColor = 0xff707070u;  // outside the canvas
    uint32_t onionPreviousColor = 0xffff0000u;
    uint32_t onionNextColor = 0xff00ff00u;
    int32_t onionOpacity = 64;

    // ---- Input and edits ----
    bool threadedInput = false;         // pointer samples arrive on the canvas's input thread
    bool skipClippingInEdits = false;   // multi-layer edits leave clipping layers out
    bool allowDrawAnywhere = false;     // drawing is allowed whatever the current layer's state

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
