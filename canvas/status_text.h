#pragma once
// The two status-bar texts of a canvas: the pointer position and the information text (colour and layer
// values under the pointer, a hint for the tool, the size of a dragged shape, the offset of a move). The
// builders only read; the caller gathers what they read into TStatusInputs.

#include <cstdint>

#include <QString>

#include "canvas/base/tool_state.h"
#include "core/image/point.h"
#include "core/tile/tiled_image.h"

class CLayer;

struct TStatusInputs {
    TToolState tool;
    // The object tool's pointer, in canvas pixels: raw and after the snap ruler, now and at the press.
    TPointD pointerCanvas, pointerSnapped, pressCanvas, pressSnapped;
    bool movingLayers = false;     // a move of the target layers is pending
    bool movingSelection = false;  // the selection is being dragged
    int pendingMoveX = 0, pendingMoveY = 0;  // the current layer's pending move

    // Tool options.
    int spoitSource = 0;  // 0 merged canvas, 1 current layer
    int spoitRadius = 0;  // 0: single pixel
    bool fillFromCentre = false, fillConstrain = false, selectFromCentre = false, selectConstrain = false;

    // The document: the current layer (null when there is none), its resolution and liquify map.
    const CLayer* layer = nullptr;
    int dpi = 0;
    const koru::CImageTile64* liquifyMap = nullptr;  // x low, y high, 16.16 fixed point; may be null
    // The colour the eyedropper would take under the pointer (0xAARRGGBB).
    uint32_t pickedColour = 0;

    // The view's transform tool.
    bool transformActive = false;
    double transformOffsetX = 0, transformOffsetY = 0;

    // The hint's inputs.
    int strokeReadiness = 0;     // the stroke tool's BlockReason: 0 ready, 1 hidden, 2 locked, 3 being
                                 // processed, 4 brush does not fit, 5 a folder the brush cannot paint
    int brushKind = 0;           // the stroke list's brush
    double brushAlpha = 1;
    bool brushPressTrans = false;
    bool scriptBasePoint = false;  // a script brush whose script uses a base point
    bool spaceCtrl = false, spaceCtrlAlt = false;  // the temporary zoom keys held, exactly
    int zoomDir = 0;             // env/zoomDir
    int snapKind = 0;            // the snap ruler
    bool snapSetup = false, snapVerticesFixed = false;
    int snapPointCount = 0;
};

// "( X, Y )" of the pointer, floored or rounded by the tool.
QString PositionText(const TStatusInputs& in);
// Colour, layer value, mask, eyedropper hint and liquify displacement at the pointer; empty without a
// current layer.
QString PixelInfoText(const TStatusInputs& in);
// The translated hint of the tool and state, or empty.
QString HintText(const TStatusInputs& in);
// "-> ( DX, DY )" of a selection drag, transform or layer move, or empty when none is under way.
QString MoveOffsetText(const TStatusInputs& in);
// The dragged shape's size: short with constrain or from-centre, else corners, pixels and centimetres.
QString DragSizeText(const TStatusInputs& in);
inline QString EmptyText() { return QString(); }
