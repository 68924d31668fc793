#pragma once
// The application's drawing state, shared by every canvas: the stroke in progress, the built-in brush
// slots, the stroke engine, the current brush's tip and texture images, the colours and the options of the
// drawing, fill, selection, eyedropper, gradient, move and frame-division tools as the tool-option panels
// last set them. The application core owns one; the document reader and the brush preview build private
// ones. The user-interface thread writes the options, the stroke thread reads them; there is no lock.
//
// The engine lives above the document and is reached through a pointer: null until the brush library
// attaches one (AttachPaintEngine in brush/paint_engine.h).

#include <cstdint>
#include <memory>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/base/tip_image.h"
#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "fileio/base/color_manager.h"
#include "fileio/base/color_profile_list.h"
#include "tools/base/gradient.h"
#include "tools/base/gradient_lut.h"
#include "tools/base/symmetry.h"

class CBrush;

// The tip and texture images of a brush, one set per parameter block.
struct TBrushImages {
    static constexpr int kBlocks = CBrushInfo::kBlockCount;

    TTipImageSet tips[kBlocks];
    koru::CImage8 textures[kBlocks];
    koru::CImage8 preparedTextures[kBlocks];
};

// The gradient preview widget's cached images and state.
struct TGradientPreviewCache {
    TGradientPreviewCache();

    koru::CImageTile8 image8;    // uniform 255
    double value = 0.0;
    bool flagA = true;
    koru::CImageTile16 image16;  // uniform 0xFFFF
    uint64_t serial = 0;
    bool flagB = true;
};

// Releases an engine through the function its owner gave.
struct TPaintEngineRelease {
    void (*release)(CBrush*) = nullptr;
    void operator()(CBrush* engine) const
    {
        if (release)
            release(engine);
    }
};

class CPaintContext {
public:
    using TEngineDelete = void (*)(CBrush*);

    CPaintContext();
    ~CPaintContext();
    CPaintContext(const CPaintContext&) = delete;
    CPaintContext& operator=(const CPaintContext&) = delete;

    // ---- Brushes ----
    // The stroke list's brush, or defaultBrush when none is set.
    CBrushInfo& CurrentBrush() { return strokeList.brush ? *strokeList.brush : defaultBrush; }
    const CBrushInfo& CurrentBrush() const { return strokeList.brush ? *strokeList.brush : defaultBrush; }
    void SetCurrentBrush(CBrushInfo* brush) { strokeList.brush = brush; }

    // ---- Engine ----
    // Null until one is attached.
    CBrush* Engine() const { return m_engine.get(); }
    // Takes ownership; release is called with it when it is replaced or the context ends.
    void SetEngine(CBrush* engine, TEngineDelete release);

    // ---- Colours ----
    uint32_t ForeColor() const { return foreColor | 0xFF000000u; }
    uint32_t BackColor() const { return backColor | 0xFF000000u; }
    // The foreground with alpha 255, or 0 while the transparent colour is chosen.
    uint32_t DrawColor() const { return transparentColor ? 0u : ForeColor(); }
    bool IsForeDark() const { return Grey(foreColor) < 128; }
    int ForeInvertedGrey() const { return 255 - Grey(foreColor); }
    int BackInvertedGrey() const { return 255 - Grey(backColor); }
    // Alpha 0 chooses the transparent colour and keeps the foreground; any other alpha stores the colour
    // with alpha 255 and clears the choice.
    void SetForeColor(uint32_t colour);
    void SetBackColor(uint32_t colour) { backColor = colour | 0xFF000000u; }
    void SwapColors();
    void ResetColors();
    bool IsTransparentColor() const { return transparentColor; }

    // The application's list of profile files.
    const CColorProfileList& ColorManagement() const { return colorProfiles; }
    CColorProfileList& ColorManagement() { return colorProfiles; }
    // The manager's display conversion of the image while the manager is enabled (the colour pickers'
    // images); the paint context itself is not used.
    static void ApplyColorManagement(CColorManager& manager, koru::CImage32& image)
    {
        if (manager.IsEnabled())
            manager.ApplyToImage(image);
    }

    // The gap-closing size of a leak combo index: 1 -> 4, 2 -> 8, 3 -> 12, 4 -> 15, else 2.
    static int LeakSizeFromIndex(int index);

    // ---- Stroke state, brushes and images ----
    CStrokeList strokeList;
    CBrushInfo defaultBrush;   // kind 0
    CBrushInfo patternBrush;   // kind 17, radius 30, size follows pressure
    CBrushInfo liquifyBrush;   // kind 20, radius 80, size and opacity follow pressure
    CBrushInfo dotBrush;       // kind 4
    TBrushImages brushImages;
    CColorProfileList colorProfiles;
    uint32_t foreColor = 0xFF000000u;
    uint32_t backColor = 0xFFFFFFFFu;
    bool transparentColor = false;

    // ---- Drawing tool ----
    int32_t brushShapeMode = 0;  // 0 freehand, 1 line, 2 polyline, 3 polygon, 4 rectangle, 5 ellipse, 6 curve
    bool brushShapeVariant = false;
    bool brushAA = true;
    bool usePressure = true;
    bool penButtonErase = false;
    bool brushBothZero = false;
    int32_t speedDivisor = 30;
    bool subpixelInput = false;
    double brushPressureGamma = 1.0;
    CSymmetry brushSymmetry;
    bool pointerPenInput = false;
    bool brushCoordFromMouse = false;  // a Qt pen's stroke positions come from the mouse events Qt makes of it
    bool barrelButtonDown = false;  // the pointer pen's barrel button is down; a stroke started with it erases
    int32_t interpolationMode = 1;  // 0 straight, 1 curve
    int32_t brushCorrection = 2;
    bool nativePenInput = false;
    // Copied from the main window's option at every tablet event: tablet events post no samples then.
    bool mouseDrawing = false;
    // Pen coordinates taken from the tablet (off when built; the main window sets it to the negation of its
    // HUION switch).
    bool penCoordinates = false;
    int32_t patternMode = 0;
    int32_t patternKind = 0;
    koru::CImage32* patternSource32 = nullptr;
    koru::CImage8* patternSource8 = nullptr;
    koru::CImage1* patternSource1 = nullptr;

    // ---- Eyedropper ----
    bool spoitIgnoreLayerColor = false;
    bool spoitIgnoreDraft = false;
    bool spoitObjectFlag = false;
    int32_t spoitReference = 0;
    int32_t spoitAveraging = 0;
    bool spoitTransparent = false;
    bool spoitOutside = false;  // the eyedropper also picks outside the canvas

    // ---- Fill, bucket, fill lasso and gradient ----
    CSymmetry shapeSymmetry;
    bool fillAA = false;
    bool fillFromCenter = false;
    double shapeValueA = 10.0;
    int32_t fillOpacity = 255;
    bool shapeFlagB = false;
    bool fillKeepRatio = false;
    bool fillRoundCorner = false;
    double fillCornerRatio = 1.0;
    int32_t bucketReference = 0;
    bool objectToolFlagA = true;
    bool bucketErase = false;
    bool bucketDocumentFirst = true;  // sample the whole document first unless Ctrl is held
    bool bucketAA = false;
    int32_t bucketExtend = 0;
    int32_t bucketLeak = 0;
    int32_t bucketThre = 1;
    bool bucketDragFill = true;
    bool fillLassoClosedArea = false;
    int32_t fillLassoClosedMode = 0;
    int32_t fillLassoReference = 0;
    int32_t fillLassoOpacity = 255;
    bool fillLassoNarrow = true;
    bool fillLassoAA = true;
    int32_t fillLassoExtend = 0;
    int32_t fillLassoLeak = 0;
    int32_t fillLassoThre = 1;
    int32_t gradientColors = 1;
    int32_t gradientShape = 0;
    int32_t gradientSpread = 0;
    TGradientPreviewCache gradientPreview;
    // The current gradient's colour tables, 8 and 16 bits per channel, as the tool bar's preview last
    // built them; empty until then.
    CGradientLut& GradientLut() { return gradientLut; }
    CGradientLut& GradientLut64() { return gradientLut64; }
    // What the preview does while the colour mode is "Custom", and the custom fill when the tables are
    // still empty: copies the gradient's type, spread and aa and builds both tables from the colours.
    bool RebuildGradientTables(const CGradient& gradient);
    CGradientLut gradientLut{255};
    CGradientLut gradientLut64{65535};
    int32_t gradientCustomType = 0;    // the custom fill's copies of the current gradient's properties
    int32_t gradientCustomSpread = 0;
    bool gradientCustomAA = true;
    // The gradient tool's settings above under one name: source (gradientColors), shape, spread, the custom
    // fill's copies and the two tables.
    struct TGradientSettings {
        int32_t& source;
        int32_t& shape;
        int32_t& spread;
        int32_t& customType;
        int32_t& customSpread;
        bool& customAA;
        CGradientLut& lut32;
        CGradientLut& lut64;
    };
    TGradientSettings gradientSettings()
    {
        return {gradientColors,     gradientShape,        gradientSpread, gradientCustomType,
                gradientCustomSpread, gradientCustomAA, gradientLut,    gradientLut64};
    }

    // ---- Selection, move and frame division ----
    int32_t selectMode = 0;
    bool selectAA = true;
    bool selectFromCenter = false;
    bool selectRoundCorner = false;
    double selectCornerRatio = 1.0;
    bool selectFlagC = false;
    bool selectKeepRatio = false;
    int32_t wandReference = 0;
    int32_t wandExtend = 0;
    int32_t wandLeak = 0;
    bool wandFlag = true;
    int32_t wandThre = 1;
    bool wandAA = false;
    bool selectPenAA = true;
    bool objectToolFlagB = false;
    bool moveSelectLayer = false;        // the move tool picks the layer under the press
    bool moveThroughTransform = false;   // a move of a selection runs through the transform tool
    bool moveAlwaysConstrain = false;    // moves keep to one axis as with Shift
    bool moveCtrlOption = false;         // moves act as with Ctrl
    bool moveCommitOnRelease = false;    // a move is committed at every release
    bool noSelectionMove = false;        // a press on the selection never moves it
    bool spoitContinuous = false;        // the eyedropper picks while dragging
    bool moveUndoEach = true;
    bool objectToolFlagD = false;
    bool objectToolFlagE = false;
    bool objectToolFlagF = false;
    bool divideFlag = true;
    int32_t divideX = 4;
    int32_t divideY = 8;
    int32_t divideUnitX = 0;
    int32_t divideUnitY = 0;

    // ---- Magic wand (the wand tool bar fills them in) ----
    // Tolerance 1..254 of the wand's colour test ("tool/wandThre").
    int GetWandTolerance() const { return wandThre; }
    void SetWandTolerance(int tolerance) { wandThre = tolerance; }
    // The wand's "Close the gap" width: 2, 4, 8, 12 or 15 pixels, 0 while the option is off.
    int GetWandGapWidth() const { return wandLeak; }
    void SetWandGapWidth(int width) { wandLeak = width; }

    // ---- Bucket fill (the "BucketBar" tool bar fills them in) ----
    // Reference 0 "Canvas", 1 "Active Layer".
    int GetBucketReference() const { return bucketReference; }
    void SetBucketReference(int reference) { bucketReference = reference; }
    // Tolerance 1..254 ("tool/bucketThre").
    int GetBucketTolerance() const { return bucketThre; }
    void SetBucketTolerance(int tolerance) { bucketThre = tolerance; }
    // "Bucket Erase": fill with transparency.
    bool GetBucketErase() const { return bucketErase; }
    void SetBucketErase(bool on) { bucketErase = on; }
    // "Anti-aliasing" ("tool/bucketAA").
    bool GetBucketAntialias() const { return bucketAA; }
    void SetBucketAntialias(bool on) { bucketAA = on; }
    // Expand -3..3 pixels ("tool/bucketExtend").
    int GetBucketExpand() const { return bucketExtend; }
    void SetBucketExpand(int pixels) { bucketExtend = pixels; }
    // "Close the gap" width: 2, 4, 8, 12 or 15 pixels, 0 while off ("tool/BucketLeakChk", "tool/BucketLeakCmbIdx").
    int GetBucketGapWidth() const { return bucketLeak; }
    void SetBucketGapWidth(int width) { bucketLeak = width; }
    // Filling while dragging.
    bool GetBucketDragFill() const { return bucketDragFill; }
    void SetBucketDragFill(bool on) { bucketDragFill = on; }

private:
    static int Grey(uint32_t c) { return int(((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3); }

    std::unique_ptr<CBrush, TPaintEngineRelease> m_engine;
};
