#pragma once
// The display engine of one canvas: the view the canvas window shows. It renders the document through four
// images: display tiles of one pyramid level (the render cache), the work image (tiles side by side, enlarged
// by a power of two above 100 %), the rotated image (the work image turned, mirrored and scaled by the
// residual into the viewport) and the screen image (the rotated image with the window overlays, rulers and
// buttons over it). Every composed screen rectangle goes into the dirty-region list for the widget.
//
// Threads: used by one thread at a time (the UI thread, or the input thread while it draws). The screen
// image is guarded by the screen mutex (canvas_view.h); the dirty list by its own. The mutex is released
// before a dirty region is added.

#include <functional>
#include <memory>
#include <vector>

#include "canvas/document_view.h"
#include "canvas/view_overlay_hook.h"
#include "canvas/view_render_cache.h"
#include "core/image/display_image.h"
#include "core/image/image.h"
#include "render/view_transform_source.h"
#include "tools/transform_tool.h"

class CBrushInfo;
class CLayer;

// An on-canvas button of the canvas window.
struct TCanvasButton {
    std::function<int(TCanvasButton*, int, int, int)> callback;  // null for none
    std::function<int(void*, int, int, int)> plainCallback;      // used when callback is null
    void* userData = nullptr;
    koru::CImage32 image;
    TRect rect;  // window pixels
    bool visible = false;

    // The callback with the button, else the plain callback with the user data; 0 when neither is set.
    int Invoke(int x, int y, int value)
    {
        if (callback)
            return callback(this, x, y, value);
        if (plainCallback)
            return plainCallback(userData, x, y, value);
        return 0;
    }
    bool HasCallback() const { return bool(callback) || bool(plainCallback); }
};

// The display tiles drawn by the view compositor.
class CCompositorTileComposer final : public CTileComposer {
public:
    explicit CCompositorTileComposer(CViewCompositor& compositor) : m_compositor(compositor) {}
    // A whole tile gets the surround beyond the canvas; a partial patch only the canvas part (the cache
    // paints the surround over its tile afterwards).
    void ComposeTile(koru::CImage32& target, const TRect& rect, int level, double scale, int jobSlot) override;
    void PaintOutsideCanvas(koru::CImage32& target, const TRect& rect, double scale) override;

private:
    CViewCompositor& m_compositor;
};

class CScreenView : public CDocumentView {
public:
    explicit CScreenView(CDocument* document);
    ~CScreenView() override;
    CScreenView(const CScreenView&) = delete;
    CScreenView& operator=(const CScreenView&) = delete;

    // ---- State ----
    void Resize(int width, int height) override;
    const koru::CImage32* GetScreenImage() const override { return &m_screen; }
    const koru::CImageView& GetScreen() const { return m_screen; }
    // The last composed screen without floating images.
    const koru::CImageView& GetSavedScreen() const { return m_savedScreen; }
    koru::CImage32* GetOverlayImage() { return &m_overlay; }
    koru::CImage32& GetWorkImage() { return m_work; }
    const koru::CImage32& GetRotatedImage() const { return m_rotated; }
    void SetCurrentBrush(CBrushInfo* brush) { m_currentBrush = brush; }
    CBrushInfo* GetCurrentBrush() const { return m_currentBrush; }
    CTransformTool& GetTransformTool() { return m_transformTool; }
    bool IsTransformActive() const override { return m_transformTool.IsActive(); }
    CViewRenderCache& GetRenderCache() { return m_renderCache; }
    std::vector<TCanvasButton>& GetButtons() { return m_buttons; }
    // The overlay renderer (owned); null draws no overlays.
    void SetOverlayHook(std::unique_ptr<CViewOverlayHook> hook) { m_overlays = std::move(hook); }
    CViewOverlayHook* GetOverlayHook() const { return m_overlays.get(); }

    double GetWorkScale() const { return m_workScale; }
    double GetResidualScale() const { return m_residualScale; }
    int GetWorkOriginX() const { return m_workX; }
    int GetWorkOriginY() const { return m_workY; }

    // ---- Updating ----
    void Update(const TRenderRequest& request) override;
    void UpdateAll() override { Update(TRenderRequest::Default()); }
    void UpdateFlat() { Update(TRenderRequest::Flat()); }
    void UpdateRect(const TRect& r, const TRenderRequest& request) override
    {
        Render(r.x, r.y, r.w, r.h, request);
    }
    using CCanvasView::UpdateRect;
    void InvalidateAndUpdateAll();
    void RefreshAll(bool flag);
    void UpdateFastTransformPreview();
    // x, y, w, h in canvas pixels; all 0 renders the whole canvas.
    void Render(int x, int y, int w, int h, const TRenderRequest& request);
    void ComposeScreen(const TRect& rect, const TRenderRequest& request);
    void ComposeScreenAll() { ComposeScreen(TRect(0, 0, GetViewWidth(), GetViewHeight()), TRenderRequest()); }
    void DrawOverlays(const TRect& rect, const TRenderRequest& request);
    void DrawOverlaysAll() { DrawOverlays(TRect(0, 0, GetViewWidth(), GetViewHeight()), TRenderRequest()); }
    void DrawFloatingImage(int x, int y, const koru::CImage32& image);
    void RestoreScreenOverlays();
    void ShowToolOverlay();
    void KeepScreenCopy();
    // The material outlines of the layer (-1 every layer) built again (RebuildMaterialOutlines).
    void RefreshObjectOutlines(int layerIndex) { RebuildMaterialOutlines(layerIndex); }
    // The marching ants of the current selection, the canvas point (x, y) as the outline's origin, over a
    // fresh overlay image, then the screen composed again; whether it drew. Force draws them whatever the
    // highlight mode.
    bool DrawSelectionOutline(int phase, double x, double y, bool force);

    // ---- Geometry ----
    void SetRenderScales(double levelScale, double residual, double zoom);
    void ComputeWorkImageSize(int screenW, int screenH, double residual, int& outW, int& outH) const;
    void ResizeWorkImage(const koru::CImage32& screen, double residual);
    void CanvasRectToWindowBounds(int x, int y, int w, int h, TRect& out) const;
    bool UseSmoothScaling(double residual, double angle, const TRenderRequest& request) const;
    static bool IsOffRightAngle(double angle);
    static void CanvasToTilePixel(double x, double y, double scale, const TRect& tile, double& outX,
                                  double& outY);
    void SnapLineToAngles(double sx, double sy, double& ex, double& ey) const;
    static void SnapAngleTo45(double ax, double ay, double& px, double& py);
    void SnapLineIfShift(bool flag, double sx, double sy, double& ex, double& ey) const
    {
        if (flag)
            SnapLineToAngles(sx, sy, ex, ey);
    }
    void SnapLineUnlessFlag(bool flag, int sx, int sy, int& ex, int& ey) const;
    TCanvasButton* HitTestButton(int x, int y);
    void DrawButtons(koru::CImage32& image);

protected:
    void RepaintCanvasRect(const TRect& r) override;
    void InvalidateRenderCache() override { m_renderCache.Clear(); }
    void InvalidateRenderRect(const TRect& r) override;

private:
    // Brings the listed tiles up to date by their stale parts (new tiles whole).
    void RenderStaleParts(double scale, int level);
    void PaintTiles(const TRect& R, bool whole, double magnification, const TRenderRequest& request);
    const CViewOptions& Options() const;
    // Ruler images onto the screen image when the rulers and the live-drag preview are both on. Under the
    // screen mutex.
    void CopyRulersLocked(const TRect& rect);

    double m_workScale = 1.0;
    double m_residualScale = 1.0;
    int32_t m_workX = 0;
    int32_t m_workY = 0;
    std::unique_ptr<CViewOverlayHook> m_overlays;
    CTransformTool m_transformTool{this};
    TViewTransformSource<CTransformTool> m_transformSource{&m_transformTool};
    CCompositorTileComposer m_tileComposer;
    CViewRenderCache m_renderCache{this};
    CBrushInfo* m_currentBrush = nullptr;  // not owned
    koru::CImageView m_screen;
    koru::CImageView m_savedScreen;
    koru::CImage32 m_work;
    koru::CImage32 m_rotated;
    koru::CImage32 m_overlay;
    std::vector<TCanvasButton> m_buttons;
};
