#pragma once
// A document view with a screen image of the viewport's size, guarded by a mutex of its own: a drawing
// thread marks what it changed there while the user-interface thread paints from it. Stands in for the
// canvas window's view where none is built: it composes nothing into the screen image and marks the window
// bounds of each repainted canvas rectangle dirty on it.

#include <mutex>

#include "canvas/document_view.h"
#include "core/image/image.h"

class CScreenView : public CDocumentView {
public:
    using CDocumentView::CDocumentView;

    const koru::CImage32* GetScreenImage() const override { return m_screen.Width() > 0 ? &m_screen : nullptr; }
    koru::CImage32& Screen() { return m_screen; }
    // Held by whatever reads or writes the screen image's pixels.
    std::mutex& ScreenMutex() const { return m_screenMutex; }
    // The screen image takes the viewport's size (cleared to the surround colour); false when it cannot.
    bool ResizeScreen(int width, int height);

protected:
    void RepaintCanvasRect(const TRect& r) override;

private:
    koru::CImage32 m_screen;
    mutable std::mutex m_screenMutex;
};
