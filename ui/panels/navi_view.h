#pragma once
// The navigator's thumbnail view, apart from its widget: the thumbnail of the current canvas's document
// fitted into the widget image, the outline of what the canvas window shows, and the click, pan and zoom
// drags that move that window's view.

#include <cstdint>

#include "core/image/display_image.h"

class CCanvasController;
class CCanvasView;
class QPainter;

// The canvas window's state the navigator reads: its controller (null without a current canvas) and whether
// its input thread holds queued pointer events.
struct TNaviCanvas {
    CCanvasController* controller = nullptr;
    bool inputBusy = false;
};

class CNaviView {
public:
    // Drag modes.
    enum : int { kModeNone = 0, kModeLeft = 1, kModeRight = 2, kModeMiddle = 4 };

    CNaviView();

    // The widget image takes width x height. With a controller: the document's thumbnail is fitted into it,
    // the flatten source flattened again when forced or when the history's state, the flatten scale or the
    // view changed since the last full render, then reduced into the thumbnail; the navigator's dirty
    // rectangle is emptied.
    void Update(CCanvasController* controller, int width, int height, bool force);
    // The catch-up after edits: with a non-empty dirty rectangle and a document that is not busy, the flatten
    // source flattened again and reduced into the thumbnail. False when nothing was done.
    bool RefreshDirty(CCanvasController* controller);
    // Renders the widget image (background, thumbnail, the view's outline, display conversion) and draws it
    // with painter when given. False while the document is busy: nothing drawn at all.
    bool Paint(QPainter* painter, CCanvasController* controller);

    // The drags. OnPress records the view centre and runs one move step; a left drag pans (the canvas point
    // under the mouse to the view centre), the other modes (and a left drag with Ctrl and Space held) zoom by
    // 1 % of the zoom per pixel about the press centre. OnRelease ends the drag with a full view update.
    void OnPress(CCanvasController* controller, int x, int y, int mode);
    void OnMove(QPainter* painter, CCanvasController* controller, int x, int y, int mode);
    void OnRelease(CCanvasController* controller);
    // The canvas point of the widget point; false without a document or while the thumbnail is empty.
    bool WidgetToCanvas(const CCanvasController* controller, int x, int y, int& cx, int& cy) const;

    koru::CImageView& Image() { return m_image; }
    bool IsPressed() const { return m_pressed; }
    double CachedScale() const { return m_cachedScale; }
    int64_t FullRenders() const { return m_fullRenders; }

    // Panel colours of the background.
    static constexpr uint32_t kBackgroundDark = 0xFF4A4747u;
    static constexpr uint32_t kBackgroundLight = 0xFF808080u;

private:
    void Render(CCanvasController* controller);
    void DrawOutline(CCanvasController* controller);

    koru::CImageView m_image;
    bool m_pressed = false;
    int m_pressCx = 0, m_pressCy = 0;
    int m_lastX = 0, m_lastY = 0;
    int m_currentX = 0, m_currentY = 0;
    const CCanvasView* m_cachedView = nullptr;
    double m_cachedScale = 0.9;
    int64_t m_cachedState = 0;
    int64_t m_fullRenders = 0;  // for tests: how often the flatten source was flattened in full
};
