#pragma once
// Where a canvas view's overlays are drawn: the grid and snap-ruler overlays on the work image, the window
// overlays on the overlay image, the rulers beside the screen and the tool overlay of hover feedback. The
// view calls these at fixed points of every render; the overlay renderer implements them. Without one
// installed the view draws no overlays.

#include "canvas/base/render_request.h"
#include "core/image/rect.h"

class CScreenView;
namespace koru {
class CImage32;
}

class CViewOverlayHook {
public:
    virtual ~CViewOverlayHook() = default;

    // The viewport was resized: the ruler images follow.
    virtual void ResizeRulers(CScreenView& view, int width, int height)
    {
        (void)view, (void)width, (void)height;
    }
    // A whole render, before the tiles: the rulers for the new transform.
    virtual void DrawRulers(CScreenView& view) { (void)view; }
    // Grid, then snap-ruler overlay, into the work image within clip (work-image pixels). Not while quick.
    virtual void DrawWorkOverlays(CScreenView& view, koru::CImage32& work, const TRect& clip)
    {
        (void)view, (void)work, (void)clip;
    }
    // Everything DrawOverlays draws after clearing rect of the overlay image: object outlines, transform
    // handles, frame borders, comic guide, pen strokes, debug points, symmetry guides, curve ruler, guides.
    virtual void DrawWindowOverlays(CScreenView& view, koru::CImage32& overlay, const TRect& rect,
                                    const TRenderRequest& request)
    {
        (void)view, (void)overlay, (void)rect, (void)request;
    }
    // The part of rect covered by the ruler images onto the screen image.
    virtual void CopyRulers(CScreenView& view, koru::CImage32& screen, const TRect& rect)
    {
        (void)view, (void)screen, (void)rect;
    }
    // The curve-ruler overlay straight onto the whole screen image (hover feedback, not quick).
    virtual void DrawToolOverlayOnScreen(CScreenView& view, koru::CImage32& screen)
    {
        (void)view, (void)screen;
    }
};
