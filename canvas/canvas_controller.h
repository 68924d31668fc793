#pragma once
// The per-canvas object between a canvas window and the drawing machinery: it owns the canvas's view and
// tool controller and holds one use of a document slot of the application core. Pointer presses, moves and
// releases arrive in viewport pixels, directly or from the canvas input thread; it keeps one record per
// held pointer, decides which pointers draw, turns two held pointers into a pan, pinch-zoom and rotate of
// the view, and hands the rest to the tools. It also drains the view's dirty regions into repaints, paints
// the window from the view's screen image and the tool overlays, and keeps a whole-canvas overview image.
//
// Press, move and release of one controller never run on two threads at once (the input thread sees to
// it); everything else runs on the user-interface thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "canvas/tool_pointer_input.h"
#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"
#include "fileio/base/timelapse_source.h"

class CAppCore;
class CCanvasView;
class CGradient;
class CLayer;
struct TFilterArea;
struct TLevelParams;
struct THistogramSet;
class CDocument;
class CRepaintTarget;
class CToolController;
class QPainter;
class QRect;
struct TDocumentHolder;

// One held pointer.
struct TTouchPoint {
    double x = 0.0, y = 0.0;
    double pressure = 0.0;
    double startX = 0.0, startY = 0.0;
    double startPressure = 0.0;
    int32_t pointerId = -1;  // -1 for mouse and Qt tablet input
    int32_t source = 3;
};

// Input source codes as the controller takes them.
enum : int32_t {
    kSourceTouch = 0,     // a touch contact
    kSourcePen = 1,       // the native pen path
    kSourcePen2 = 2,      // treated like kSourcePen
    kSourceMouse = 3,     // mouse left button, Qt tablet pen, queued moves
    kSourceThird = 4,
    kSourceRightButton = 5,
};

class CCanvasController : public CTimelapseSource {
public:
    // Builds the canvas's view on a document; null gives the default view (a CScreenView).
    using TViewFactory = std::function<std::unique_ptr<CCanvasView>(CDocument*)>;

    // A new slot of the core; null when the core has no free slot or the slot cannot be made.
    static std::unique_ptr<CCanvasController> Create(CAppCore* core, TViewFactory viewFactory = nullptr);
    // A second window on a holder in a slot; null for a holder in no slot.
    static std::unique_ptr<CCanvasController> Create(CAppCore* core, TDocumentHolder* holder,
                                                     TViewFactory viewFactory = nullptr);
    // The tool controller, then the view, then the holder's use released (the document goes with the last).
    ~CCanvasController() override;
    CCanvasController(const CCanvasController&) = delete;
    CCanvasController& operator=(const CCanvasController&) = delete;

    CAppCore* GetCore() const { return m_core; }
    TDocumentHolder* GetHolder() const { return m_holder; }
    CDocument* GetDocument() const;
    CCanvasView* GetView() const { return m_view.get(); }
    CToolController* GetToolController() const { return m_tools.get(); }
    CToolPointerInput& GetToolInput() { return m_toolInput; }

    static constexpr uint64_t kDebounceMs = 500;

    // ---- Pointer input (viewport pixels); the tools' panel-refresh bits, or 0 ----
    int OnPointerPress(double x, double y, double pressure, int32_t id, int32_t source);
    int OnPointerMove(double x, double y, double pressure, int32_t id, int32_t source);
    int OnPointerRelease(double x, double y, double pressure, int32_t id, int32_t source);
    // The stroke tool is in a stroke, as the last press, move or release left it (any thread may ask).
    bool IsStroking() const { return m_stroking.load(std::memory_order_acquire); }
    // Wheel zoom: a step in at -120 accumulated, a step out at +120.
    int OnWheel(int delta);
    // The pen came into proximity: held pointers are dropped without tool calls.
    void OnWindowActivated();
    void OnWindowDeactivated();
    // The main window's activation entries: OnActivated drops the held pointers while the pen is in
    // proximity; OnDeactivated drops them and the held keys.
    void OnActivated() { OnWindowActivated(); }
    void OnDeactivated();
    // One step of background rendering while the canvas is idle; true when something was rendered. The view
    // renders its display tiles on demand, so there is nothing to do ahead: false.
    bool BackgroundStep();

    // A press on a visible on-canvas button of the view goes to that button: true, and the window does
    // not pass the press on.
    bool HitTestPress(double x, double y, double pressure);
    // A press on a visible overlay button runs its callback instead of a stroke: true when one was hit.
    bool PressOverlayButton(double x, double y, double pressure);
    // The object tool's double click; 0 in tool mode 3.
    int OnDoubleClick();
    int DoubleClick() { return OnDoubleClick(); }
    int OnTimer(bool& longHold, bool& rendered);
    // Tool mode 1 with the filter's apply function; the filter preview captures the current layer (margin
    // kFilterMargin).
    void StartFilterTool(void (*apply)(CToolController*));

    // ---- Filter commands (canvas/canvas_filters.cpp) ----
    // Apply: one undo step for every target layer (CDocument::GetTargetLayerIndices) before any pixel
    // changes, the engine per layer by edit target and kind, then the layers refreshed. Preview: fresh
    // copies of the target layers at the zoom's level (CFilterPreview::Capture), the same engines on the
    // copies, then a repaint; neither the document nor its history changes. A layer whose copy the capture
    // did not make keeps its display.
    static constexpr int kFilterMargin = 32;
    // The preview ends: copies freed, the view repainted, the tool mode back to normal.
    void ClearFilterPreview();
    // The unfiltered copies shown again (a dialog's preview switched off).
    void RestoreFilterPreview();
    void PreviewUnfiltered() { RestoreFilterPreview(); }
    // The area of one target layer of an apply: the layer's edit offsets, the selection's mask when it
    // holds anything, the callback; bounds the whole edit target, or the mask's used rectangle moved by
    // minus the offsets.
    void SetupFilterArea(TFilterArea& area, const CLayer* layer, TProgressFunc progress) const;

    void FilterBrightContrast(int brightness, int contrast, TProgressFunc progress);
    void FilterBrightnessContrast(int brightness, int contrast, TProgressFunc progress)
    {
        FilterBrightContrast(brightness, contrast, progress);
    }
    void FilterChannelOp(int alphaSource, int redSource, int greenSource, int blueSource);
    // Nothing, not even an undo step, when both shifts are 0.
    void FilterChromaticAberration(int shiftX, int shiftY);
    // The current layer only, with the foreground and background colours.
    void FilterGradMap(const CGradient* gradient, TProgressFunc progress);
    void FilterGradientMap(const CGradient* gradient, TProgressFunc progress) { FilterGradMap(gradient, progress); }
    // hue 0..359, saturation and value 0..200 (100 keeps them).
    void FilterHue(int hue, int saturation, int value, TProgressFunc progress);
    void FilterHLS(int hue, int saturation, int value, TProgressFunc progress) { FilterHue(hue, saturation, value, progress); }
    void FilterLevel(const TLevelParams* params, TProgressFunc progress);
    void FilterLineExtract(const TLevelParams* params, TProgressFunc progress);
    // mode 0 luma, 1 the mean of the colour channels.
    void FilterMono(int mode, TProgressFunc progress);
    void FilterNegaPosi(TProgressFunc progress);
    void FilterPoster(int levels, TProgressFunc progress);
    // Four tables of 65,536 values 0..65535: the whole image's curve, then red, green and blue.
    void FilterToneCurve(const double* curve0, const double* curve1, const double* curve2, const double* curve3,
                         TProgressFunc progress);

    // Blur, distortion, noise and generators (multi-layer form unless said). Gauss, mosaic and noise also
    // filter an edited mask; swirl changes 32-bit images whatever the edit target (8-bit ones stay).
    void FilterGauss(double radius, TProgressFunc progress);
    // Reads a full copy of each image; cell sizes below 1 count as 1.
    void FilterMosaic(int cellWidth, int cellHeight, int mode);
    // amount 0..1; noiseKind 0 colour, 1 monochrome (32 bits).
    void FilterNoise(double amount, int noiseKind);
    void FilterSwirl(double angle);
    void FilterUnsharpMask(double radius, int amount, TProgressFunc progress);
    // The current 32- or 8-bit layer, over the selection's used tiles or the whole image, under the wait
    // cursor: kind 0 cloud, 1 sand (the Perlin form), 2 and 3 the same of the value form; seeded with the
    // elapsed milliseconds; the foreground colour at the highest noise.
    void FilterCloudSand(int kind, TProgressFunc progress);
    // A traditional pattern's repeat tile stamped into the current layer (CToolController::FillTexture,
    // "Fill (Texture)"), turned by angle (radians) and sampled bilinearly when turned.
    void FilterWagara(const koru::CImageTile32* pattern, double angle);
    // Previews: lengths times the preview scale below 1; mosaic cells truncated and at least 1.
    void PreviewGauss(double radius);
    void PreviewMosaic(int cellWidth, int cellHeight, int mode);
    void PreviewNoise(double amount, int noiseKind);
    void PreviewUnsharpMask(double radius, int amount);
    // The current layer's copy stamped with the pattern reduced to the preview's level.
    void PreviewWagara(const koru::CImageTile32* pattern, double angle);

    void PreviewBrightContrast(int brightness, int contrast);
    void PreviewBrightnessContrast(int brightness, int contrast) { PreviewBrightContrast(brightness, contrast); }
    void PreviewChannelOp(int alphaSource, int redSource, int greenSource, int blueSource);
    // The shifts scaled by the preview scale below 1 (truncated).
    void PreviewChromaticAberration(int shiftX, int shiftY);
    void PreviewGradMap(const CGradient* gradient);
    void PreviewGradientMap(const CGradient* gradient) { PreviewGradMap(gradient); }
    void PreviewHue(int hue, int saturation, int value);
    void PreviewHLS(int hue, int saturation, int value) { PreviewHue(hue, saturation, value); }
    void PreviewLevel(const TLevelParams* params);
    void PreviewLineExtract(const TLevelParams* params);
    void PreviewPoster(int levels);
    void PreviewToneCurve(const double* curve0, const double* curve1, const double* curve2, const double* curve3);

    // The levels dialog's tables of the current layer, cleared first and counting exactly the image's
    // pixels: a folder composed alone (CompositeSingleLayer), a 64- or 32-bit layer's own image (all, red,
    // green, blue), an 8-bit layer's values (all only); other kinds leave every table 0.
    void ComputeLevelHistograms(THistogramSet& set) const;
    void ComputeHistogram(THistogramSet& set) const { ComputeLevelHistograms(set); }

    // Enable tests of the Filter menu. depth is CDocument::GetTargetMaxDepth; "mask edited" means the
    // current layer's mask is the edit target.
    bool CanFilterDepth8() const;           // depth at least 8
    bool CanFilterAnyDepth() const;         // depth at least 1
    bool CanFilterPixels8() const;          // mask not edited, depth at least 8
    bool CanFilterPixels32() const;         // mask not edited, depth 32
    bool CanFilterPixelsAnyDepth() const;   // mask not edited, depth at least 1
    bool CanFilterChannelOp() const;        // mask not edited, nothing selected, depth 32
    bool CanFilterGradMap() const;          // at most one target layer, mask not edited, depth 32
    // At most one target layer, mask not edited, depth at least 8, kind below 4.
    bool CanFilterCloudSand(int kind) const;
    // The marching ants' next step at the selection's drag offset, unless a stroke, a gesture, a held
    // pointer or key, a busy document, a ruler edit or a hover mode holds it; true when the canvas window
    // must be repainted.
    bool AnimateSelectionOutline();

    // 1 primary, 2 secondary, 4 third, 0 the pointer does not reach the tool.
    int GetPointerButton(int32_t id) const;
    // Wrapped into [0, 2 pi]; with the rotate snap option, within 3 degrees of 0 or 2 pi becomes 0.
    double NormalizeGestureAngle(double angle) const;

    // ---- Document and view ----
    // The view's dirty regions taken and the list cleared under its mutex, then repainted with no lock
    // held: per region (one rectangle from 262,144 pixels of bounds up, else cell by cell) while a stroke
    // is drawn with the per-region switch on, else one rectangle of the overall bounds. False when the list
    // was empty.
    bool RepaintDirty(CRepaintTarget& target);
    // The rectangle of the screen image drawn at the same place, read under the screen image's mutex.
    void PaintViewRect(QPainter& painter, const QRect& rect);
    void Paint(QPainter& painter, const QRect& rect) { PaintViewRect(painter, rect); }
    // The overlay items drawn and the list emptied (the kept copy set to them); the number of items.
    int PaintOverlayLists(QPainter& painter);
    int PaintOverlays(QPainter& painter) { return PaintOverlayLists(painter); }
    void UpdateView();
    void RefreshView();
    // The document rendered whole through a view cache of its own, fitted into width x height: the screen
    // image of that view (the canvas's own view is left alone). False, image empty, for a size below 1 or
    // when memory runs out.
    bool GetViewCache(int width, int height, koru::CImage32& image) const;
    void ResizeViewport(int width, int height);
    void Resize(int width, int height) { ResizeViewport(width, height); }
    // The document becomes one layer of the kind at the size and dpi; 16- and 64-bit kinds set its
    // high-depth flag.
    void ResetCanvas(int width, int height, int kind, int dpi);
    // The canvas window's blank start: a resolution that is not above 0 is 600.
    void InitBlank(int width, int height, int kind, int dpi) { ResetCanvas(width, height, kind, dpi > 0 ? dpi : 600); }
    // The whole canvas at the largest power-of-two fraction that fits; cached by the document's edit
    // counter and the transform state when useCache is set.
    const koru::CImage32& RenderOverview(int width, int height, bool mirror, bool useCache);
    double GetOverviewScale() const { return m_overviewScale; }
    // ---- What the time-lapse recorder asks ----
    // RenderOverview: its scales, background (0xFFF0F0F0 under a transparent document) and no rendering
    // below 2 x 2 pixels are those of the fitted composite.
    const koru::CImage32& GetFittedComposite(int maxWidth, int maxHeight, bool mirror, bool useCache) override
    {
        return RenderOverview(maxWidth, maxHeight, mirror, useCache);
    }
    // The tool controller's transform state.
    bool IsTransformActive() const override;
    // A liquify edit waits to be made final, or a free transform is active whose offset is not 0.
    bool HasPendingEdit() const override;
    // The tool controller's EndFloating (tool_floating.cpp): the refresh bits of what it committed.
    int EndFloating(bool endLiquify);
    // Memory relief: the view's caches dropped and the undo history emptied.
    void ReleaseCaches();

    // ---- Counters and state for the main window's debug line and timers ----
    int GetTouchCount() const { return int(m_touchPoints.size()); }
    bool IsMultiTouch() const { return m_touchPoints.size() > 1; }
    const std::vector<TTouchPoint>& GetTouchPoints() const { return m_touchPoints; }
    int32_t GetActiveStrokeCount() const { return m_activeStrokes; }
    int32_t GetBrushCancelCount() const { return m_cancelledStrokes; }
    int32_t GetIgnoredPressCount() const { return m_ignoredPresses; }
    bool IsToolPointerDown() const { return m_toolInput.IsPointerDown(); }
    bool IsGestureActive() const { return m_gestureActive; }
    double GetGestureScale() const { return m_gestureScale; }
    double GetGestureRotation() const { return m_gestureRotation; }
    int32_t GetWheelAccumulator() const { return m_wheelAccumulator; }
    // Whether the current stroke may run on the input thread.
    bool AllowsThreadedInput() const { return m_toolInput.AllowsThreadedInput(); }

private:
    CCanvasController(CAppCore* core, TDocumentHolder* holder);
    struct TStrokeSync;
    void CreateViewAndTools(const TViewFactory& viewFactory);

    TTouchPoint* FindPoint(int32_t id);
    int FindPointIndex(int32_t id) const;
    bool AnyPointWithSource(int32_t source) const;
    void RecomputeGesture();
    void PreviewGesture();
    void ApplyGesture();
    void ResetGesture();
    // Centroids of the first one or two records.
    void Centroids(double& cx, double& cy, double& sx, double& sy) const;

    CAppCore* m_core = nullptr;            // not owned
    TDocumentHolder* m_holder = nullptr;   // one use held
    std::unique_ptr<CCanvasView> m_view;
    std::unique_ptr<CToolController> m_tools;
    CToolPointerInput m_toolInput{nullptr};
    std::vector<TTouchPoint> m_touchPoints;
    bool m_gestureActive = false;
    uint64_t m_lastTouchRelease = 0;
    uint64_t m_lastPenRelease = 0;
    uint64_t m_debounce = kDebounceMs;
    int32_t m_activeStrokes = 0;
    int32_t m_cancelledStrokes = 0;
    int32_t m_ignoredPresses = 0;
    int32_t m_wheelAccumulator = 0;
    koru::CImage32 m_overview;
    int64_t m_overviewEdit = -1;
    bool m_overviewTransformInactive = true;
    double m_overviewScale = 1.0;
    double m_gesturePanX = 0.0, m_gesturePanY = 0.0;
    double m_gestureScale = 1.0;
    double m_gestureRotation = 0.0;
    double m_gestureAnchorX = 0.0, m_gestureAnchorY = 0.0;
    // Mirrors the stroke tool's state after each press, move and release.
    std::atomic<bool> m_stroking{false};
    void SyncStroking() { m_stroking.store(m_toolInput.IsStroking(), std::memory_order_release); }
    // The first taken region's image while RepaintDirty repaints (its list is already cleared then).
    const koru::CImage32* m_repaintSource = nullptr;
};
