#pragma once
// View, input and environment options shared by every canvas; every document keeps a pointer to them. The
// application core owns one; private cores (previews, the benchmark) own copies of their own. The settings
// keys of the stored fields are in view_settings.h.

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/base/grid_settings.h"
#include "core/blend/blend_context.h"

class CDocument;
class CTonePattern;
struct TRect;
namespace koru {
class CImage32;
}
using CScreentoneSet = CTonePattern;

// The 25 zoom steps BuildZoomSteps fills in.
const std::vector<double>& GetDefaultZoomSteps();

class CViewOptions {
public:
    // The defaults below, the screentone set, then the zoom steps.
    CViewOptions();
    ~CViewOptions();
    CViewOptions(const CViewOptions&) = delete;
    CViewOptions& operator=(const CViewOptions&) = delete;

    // ---- The last internal copy ----
    int32_t copyOriginX = 0;  // canvas position of the copied image's top-left corner
    int32_t copyOriginY = 0;
    int32_t copyResolution = 600;           // dpi; a new document made from the clipboard takes it
    const CDocument* copyDocument = nullptr;  // the document copied from: only compared, never used

    // ---- Selection and debug display ----
    bool selectionOutlineShown = true;  // the marching ants are drawn only when set
    bool neverSmooth = false;           // the final view resampling never filters
    bool debugUpdateTint = false;       // every composed screen rectangle is tinted
    bool debugShowStroke = false;
    bool debugShowFragment = false;
    bool hideOverlays = false;          // no window overlays while set
    // Selection edit mode: the selection pen or selection eraser is the current tool; the selection shows
    // as a tint and its outline is hidden.
    bool selectionPen = false;
    bool forceStrokeTool = false;       // every press draws with the brush
    int32_t selectionPenMode = 0;       // 0 select pen, 1 select eraser
    uint32_t selectedTint = 0xffff0000u;  // the selection's tint in edit mode
    int32_t selectedTintOpacity = 96;
    // 1 marching ants, 2 tint, 3 both.
    int32_t selectionDisplayMode = 1;
    uint32_t unselectedTint = 0xff77abd3u;  // the highlight tint
    int32_t unselectedTintOpacity = 128;

    // ---- Display (ARGB colours) ----
    uint32_t checkerColorA = 0xfff8f8f8u;  // the transparent background's checkerboard
    uint32_t checkerColorB = 0xffe8e8e8u;
    int32_t checkerPeriod = 16;            // pixels per square, both schemes
    uint32_t darkCheckerColorA = 0xff404040u;
    uint32_t darkCheckerColorB = 0xff202020u;
    int32_t frameGapX = 2;                 // comic frame division gaps in millimetres (x 0.1 cm), or pixels
    int32_t frameGapY = 6;
    int32_t frameGapUnit = 0;              // 1 = pixels
    bool rulersShown = true;
    TGridSettings grid;
    bool guidesShown = true;
    bool brushSizeCursor = false;          // the cursor shows the brush outline
    bool keepScreenCopy = true;            // the view keeps a clean copy of its screen image
    int32_t rotationStep = 30;             // degrees per rotate command, 1..90
    bool rotationSnap = true;              // gesture angles near 0 snap to 0
    int32_t layerThumbnailSize = 36;       // pixels
    bool cropThumbnails = false;           // layer thumbnails show only the used part of the layer
    int32_t layerFolderType = 0;
    bool zoomAtViewCenter = false;         // keyboard and wheel zoom keep the view centre, not the pointer
    bool wheelSwitch = false;
    int32_t zoomType = 0;
    int32_t zoomDirection = 0;             // 1: dragging up zooms in
    int32_t zoomDragAxis = 0;              // 1: zoom drags go by the horizontal distance
    bool fullUpdateWhilePanning = false;   // a pan drag repaints the whole view
    bool transformPreviewWhileDragging = true;  // transform drags refresh the preview at every move
    bool rightButtonEyedropper = false;
    bool undoShowsLayer = true;
    bool forceSmoothPreview = false;       // quick and no-smoothing renders still filter
    bool liveDragPreview = true;           // pinch gestures and the hand drag preview live
    bool transformHandlesShown = true;
    bool curveRulerOverlay = true;         // the curve snap ruler's points and curve are drawn
    bool pointerToolSwitch = true;
    uint32_t surroundColor = 0xff707070u;  // outside the canvas

    // ---- Input and edits ----
    bool threadedInput = false;         // pointer samples arrive on the canvas's input thread
    bool wintabSensitivity = false;
    double handleRadius = 7.0;          // transform and object handles, window pixels
    bool skipClippingInEdits = false;   // multi-layer edits leave clipping layers out
    bool allowDrawAnywhere = false;     // drawing is allowed whatever the current layer's state

    // ---- Zoom steps, screentones, onion skin, new layers ----
    std::vector<double> zoomSteps;
    uint32_t onionNextColor = 0xff00ff00u;
    uint32_t onionPreviousColor = 0xffff0000u;
    int32_t onionOpacity = 64;
    bool rightHanded = true;
    int32_t highDepthLayers = 0;  // 1: new documents use 64-bit colour and 16-bit grey layers

    // The 25 zoom steps from 1/64 to 64.
    void BuildZoomSteps();
    // The screentone pattern set (never null).
    CScreentoneSet& GetScreentones() { return *m_screentones; }
    const CScreentoneSet& GetScreentones() const { return *m_screentones; }

    // ---- Copy record ----
    void SetCopyOrigin(int x, int y)
    {
        copyOriginX = x;
        copyOriginY = y;
    }
    // The copy origin when document is the copy document, else (0, 0).
    void GetPasteOrigin(int& x, int& y, const CDocument* document) const
    {
        const bool same = document && document == copyDocument;
        x = same ? copyOriginX : 0;
        y = same ? copyOriginY : 0;
    }
    // 0 or less is stored as 600.
    void SetCopyResolution(int dpi) { copyResolution = dpi <= 0 ? 600 : dpi; }
    int GetCopyResolution() const { return copyResolution; }
    void SetCopyDocument(const CDocument* document) { copyDocument = document; }
    const CDocument* GetCopyDocument() const { return copyDocument; }
    // A document being deleted: the copy record stops naming it, so that a new document at the same
    // address does not paste at the old origin.
    void ForgetDocument(const CDocument* document)
    {
        if (document && document == copyDocument)
            copyDocument = nullptr;
    }
    // Older names of the copy record.
    void SetClipboardOrigin(int x, int y) { SetCopyOrigin(x, y); }
    void GetClipboardOrigin(const CDocument* document, int& x, int& y) const { GetPasteOrigin(x, y, document); }
    void SetClipboardDpi(int dpi) { SetCopyResolution(dpi); }
    int GetClipboardDpi() const { return GetCopyResolution(); }
    void SetClipboardSource(const CDocument* document) { SetCopyDocument(document); }
    const CDocument* GetClipboardSource() const { return GetCopyDocument(); }

    // ---- Tablet input mode: 0 both pen paths, 1 Qt tablet and mouse events only, 2 native pointer only ----
    void SetTabletMode(int mode) { m_tabletMode = mode < 0 ? 0 : mode > 2 ? 2 : mode; }
    int GetTabletMode() const { return m_tabletMode; }
    // The native pointer handler may deliver pen and touch events.
    bool AllowsNativeTablet() const { return m_tabletMode == 0 || m_tabletMode == 2; }
    // Qt tablet events are handled, and mouse events take the pen's pressure while it is in proximity.
    bool AllowsPointerPressure() const { return m_tabletMode == 0 || m_tabletMode == 1; }

    // ---- Layer kinds of new documents ----
    int GetColorLayerKind() const { return highDepthLayers == 1 ? 5 : 4; }
    int GetGrayLayerKind() const { return highDepthLayers == 1 ? 3 : 2; }

    // The context the selection is blended through over a display tile: highlight (mode 2 or 3 outside
    // edit mode) tints with the highlight colour (op 59), edit mode with the edit colour (op 4).
    void SetupSelectionTint(TBlendContext32& context, bool highlight, bool editMode) const;
    // The transparent background's checkerboard (the dark scheme when dark; cells of the display-scaled
    // period, the first colour in the cell at offsetX, offsetY) under the pixels of rect that are not
    // opaque.
    void FlattenOnChecker(koru::CImage32& image, const TRect& rect, bool dark, int offsetX, int offsetY) const;

private:
    int32_t m_tabletMode = 0;
    std::unique_ptr<CScreentoneSet> m_screentones;
};
