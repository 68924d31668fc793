#pragma once
// The cursor id of a canvas: what a press would do, from the tool, the held keys, the current layer and
// what lies under the pointer. The canvas window maps the id to an image or a standard cursor shape.
// The caller gathers what the rules read into TCursorInputs.

#include "canvas/base/tool_state.h"

enum : int {
    kCursorArrow = 0, kCursorForbidden = 1, kCursorBusy = 2, kCursorEraser = 3, kCursorMove = 4, kCursorRotate = 5,
    kCursorIBeam = 6, kCursorDivide = 7, kCursorBucket = 8, kCursorSpoit = 9, kCursorMeasure = 10,
    kCursorGradation = 11, kCursorCross = 12, kCursorBrush = 13, kCursorBrushStraight = 14,
    kCursorBrushSnap = 15, kCursorBrushDisabled = 16, kCursorHandOpen = 17, kCursorHandClosed = 18,
    kCursorZoomIn = 19, kCursorZoomOut = 20, kCursorSelect = 21, kCursorSelectMove = 22, kCursorWand = 26,
    kCursorLasso = 30, kCursorPolygon = 34, kCursorEllipse = 38, kCursorBrush16 = 42, kCursorBrush16Alt = 43,
    kCursorBrush17 = 44, kCursorMoveGroup = 45, kCursorMoveSelection = 46, kCursorMoveSelectionCtrl = 47,
    kCursorPath = 48, kCursorSizeAll = 49, kCursorSizeHor = 53, kCursorSizeVer = 54, kCursorSizeByHandle = 55,
    kCursorLayerPick = 58,
};

struct TCursorInputs {
    TToolState tool;
    bool hasLayer = true;  // false: the document has no current layer
    int layerKind = 4;
    bool layerHasMask = false, maskIsEditTarget = false;
    bool hasComicFrames = false;     // a layer holding comic frames
    bool vectorFrameObject = false;  // a vector layer whose current object is a frame

    // Held keys, exactly as named.
    bool onlyZ = false, onlyA = false, onlyAlt = false, altShift = false, ctrlAlt = false, ctrl = false;
    bool space = false, spaceCtrl = false, spaceCtrlAlt = false, rotateKeys = false;
    int keyMode = 0;

    // Brush and stroke.
    int brushKind = 0;
    bool eraseThrough = false;
    bool tabletEraser = false;  // a pen has been seen and its stored altitude is negative
    bool quickMask = false, selectionEraser = false;
    bool snapEditing = false, snapOn = false;
    int pointerButton = 0;  // the object tool's pointer button while down, else 0
    bool penRerendering = false;
    int shapeMode = 0;
    bool pointerInSelectionMask = true;  // GetMaskAtPointer is not 0
    bool protectAlphaOverClear = false;  // 32-bit layer with protect-alpha over a pixel of alpha 0
    bool strokeRefused = false;

    // View tools.
    bool tempPan = false, tempRotate = false;
    bool canPick = true;  // CanPickColorAtPointer

    // Move tools.
    bool layerCanMove = true, folderOrSeveral = false, overSelection = false, moveRotateAllowed = true;

    // Fill and gradation.
    bool bucketReference = false, referencePixelBlack = false, layerFillable = true;
    bool gradationNeedsPixelLayer = false;

    // Text and path tools: the hit the object tools report (-1 none).
    bool textHit = false;
    int pathHit = -1;

    // Selection tools.
    int combineMode = 0;
    bool pointerInCanvas = true, anyCombineKey = false;

    bool canDrawNow = true, canEditTextNow = true;

    // Transform tool: hit index (-1 none, 0 corner, 1 inside, 2 outside), side handle 1 horizontal 2 vertical.
    bool transformActive = false, transformLocked = false;
    int transformHit = -1, transformSide = 0;

    // Curve snap ruler shown and not being edited: panel part (-1 none, 0..2), near one of its points.
    bool curveSnapShown = false, curveNearPoint = false, strokeHasSnapPoint = true;
    int curvePanelPart = -1;

    bool onCanvasButton = false;
    bool rightSpoit = false, noClickedPoints = true;
    bool filterMode = false, busy = false;
};

int GetCursorId(const TCursorInputs& in);
// The cursor image name of an id ("cursor_brush" ...), or empty for the standard and Qt cursors.
const char* CursorImageName(int id);
