#pragma once
// The canvas window's overlays: the view's overlay hook drawn by the overlay renderer. The work stage gets the
// grid and the snap-ruler lines, the window stage the material outlines, the transform frame, the comic
// frames and guide, pen strokes, guides, symmetry guides and curve ruler, from the view's document, its view
// options and the shown symmetry; the two rulers lie along the screen's top and left edges.

#include "canvas/overlay_renderer.h"
#include "canvas/ruler_overlay.h"
#include "canvas/view_overlay_hook.h"

class CViewOverlays final : public CViewOverlayHook {
public:
    // The renderer with the frame bar's icons from the resources.
    CViewOverlays();
    void DrawWorkOverlays(CScreenView& view, koru::CImage32& work, const TRect& clip) override;
    void DrawWindowOverlays(CScreenView& view, koru::CImage32& overlay, const TRect& rect,
                            const TRenderRequest& request) override;
    void ResizeRulers(CScreenView& view, int width, int height) override;
    void DrawRulers(CScreenView& view) override;
    void CopyRulers(CScreenView& view, koru::CImage32& screen, const TRect& rect) override;

private:
    void SyncView(const CScreenView& view);

    COverlayRenderer m_renderer;
    CRulers m_rulers;
    std::vector<TPenOverlayStroke> m_penStrokes;  // the current pen layer's strokes as last drawn
};
