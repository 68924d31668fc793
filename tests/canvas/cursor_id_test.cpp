/*
 * Runs a table of input states through GetCursorId and a table of ids through CursorImageName.
 * Each row of the first table starts from a default TCursorInputs, a brush on a 32-bit layer that
 * may be drawn on, and its set-up function changes only what the case is about. Rows share no
 * state, so their order is free. Many rows set two conditions at once to fix which of them wins,
 * so a change to the order of tests inside GetCursorId shows up here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "canvas/cursor_id.h"
#include "document/layer_props.h"

namespace {

using TSetup = void (*)(TCursorInputs&);

// One row of the table. The set-up is a plain function pointer, so its lambda cannot capture
// anything. The expected id is an int, which lets a row give a bare number.
struct CursorCase {
    const char* name;
    TSetup setup;
    int expected;
};

}  // namespace

TEST(CursorId, PerToolKeysAndLayer)
{
    const CursorCase cases[] = {
        {"brush on a 32-bit layer", [](TCursorInputs&) {}, kCursorBrush},
        {"erase brush", [](TCursorInputs& c) { c.brushKind = 3; }, kCursorEraser},
        {"pen eraser end", [](TCursorInputs& c) { c.tabletEraser = true; }, kCursorEraser},
        {"brush kind 16 with Alt only", [](TCursorInputs& c) { c.brushKind = 16; c.onlyAlt = true; }, kCursorSpoit},
        {"pattern pen kind 16 with Alt only",
         [](TCursorInputs& c) {
             // Only this sub-kind differs from the row before, and it turns the eyedropper into
             // the cursor of brush 16 with Alt.
             c.tool.drawSubKind = 3;
             c.brushKind = 16;
             c.onlyAlt = true;
         },
         kCursorBrush16Alt},
        {"brush kind 17", [](TCursorInputs& c) { c.brushKind = 17; }, kCursorBrush17},
        {"brush on a locked layer", [](TCursorInputs& c) { c.canDrawNow = false; }, kCursorForbidden},
        {"brush with Space on a locked layer",
         [](TCursorInputs& c) {
             // Space outranks the refusal to draw: without it the locked layer gives the forbidden
             // cursor, as in the row before.
             c.canDrawNow = false;
             c.space = true;
         },
         kCursorHandOpen},
        {"brush on a folder", [](TCursorInputs& c) { c.layerKind = kLayerFolder; }, kCursorForbidden},
        {"erase-through brush on a folder",
         [](TCursorInputs& c) {
             // The flag lifts the refusal that a folder gives an ordinary brush.
             c.layerKind = kLayerFolder;
             c.eraseThrough = true;
         },
         kCursorBrush},
        {"Z held", [](TCursorInputs& c) { c.onlyZ = true; }, kCursorBrushStraight},
        {"line shape mode on a vector layer",
         [](TCursorInputs& c) {
             // The flag that helped on the folder does not help here: with shape mode 1 a vector
             // layer still refuses.
             c.layerKind = kLayerVector;
             c.eraseThrough = true;
             c.shapeMode = 1;
         },
         kCursorForbidden},
        {"snap ruler on", [](TCursorInputs& c) { c.snapOn = true; }, kCursorBrushSnap},
        {"outside the selection", [](TCursorInputs& c) { c.pointerInSelectionMask = false; }, kCursorBrushDisabled},
        {"quick mask eraser on a folder",
         [](TCursorInputs& c) {
             // With the quick mask on, the folder no longer matters, and the selection eraser flag
             // alone picks the eraser although the brush kind is left at its default.
             c.quickMask = true;
             c.selectionEraser = true;
             c.layerKind = kLayerFolder;
         },
         kCursorEraser},
        {"hand", [](TCursorInputs& c) { c.tool.SetHand(); }, kCursorHandOpen},
        {"eyedropper that cannot pick",
         [](TCursorInputs& c) {
             c.tool.SetSpoit();
             c.canPick = false;
         },
         kCursorForbidden},
        {"move tool on a folder",
         [](TCursorInputs& c) {
             c.tool.SetMove();
             c.layerKind = kLayerFolder;
             c.folderOrSeveral = true;
         },
         kCursorMoveGroup},
        {"move tool over the selection with Ctrl",
         [](TCursorInputs& c) {
             c.tool.SetMove();
             c.overSelection = true;
             c.ctrl = true;
         },
         kCursorMoveSelectionCtrl},
        {"bucket over a black reference pixel",
         [](TCursorInputs& c) {
             c.tool.SetBucket();
             c.bucketReference = true;
             c.referencePixelBlack = true;
         },
         kCursorForbidden},
        {"bucket with Ctrl up over a black reference, Ctrl down",
         [](TCursorInputs& c) {
             // The same state as the row before plus Ctrl, which sets the black reference pixel
             // aside.
             c.tool.SetBucket();
             c.bucketReference = true;
             c.referencePixelBlack = true;
             c.ctrl = true;
         },
         kCursorBucket},
        {"fill rectangle", [](TCursorInputs& c) { c.tool.SetFillRect(); }, kCursorCross},
        {"text tool over text", [](TCursorInputs& c) { c.tool.kind = TToolState::kText; c.textHit = true; }, kCursorMove},
        {"text tool elsewhere", [](TCursorInputs& c) { c.tool.kind = TToolState::kText; }, kCursorIBeam},
        {"path tool on a vector layer",
         [](TCursorInputs& c) {
             // The vector layer is what allows the path cursor; the next row leaves the default
             // layer and is refused.
             c.tool.SetPath();
             c.layerKind = kLayerVector;
         },
         kCursorPath},
        {"path tool on a pixel layer", [](TCursorInputs& c) { c.tool.SetPath(); }, kCursorForbidden},
        {"divide without frames", [](TCursorInputs& c) { c.tool.SetDiv(); }, kCursorForbidden},
        {"divide on a comic-frame layer",
         [](TCursorInputs& c) {
             c.tool.SetDiv();
             c.hasComicFrames = true;
         },
         kCursorDivide},
        {"rectangle selection", [](TCursorInputs& c) { c.tool.SetSelectRect(); }, kCursorSelect},
        {"rectangle selection, Shift",
         [](TCursorInputs& c) {
             // The combine mode is added to a base that depends on the shape. For the rectangle
             // the base is 22, so mode 1 gives 23 and mode 3 gives 25. The ellipse starts at 38,
             // so mode 2 gives 40, and the lasso at 30, so mode 3 gives 33.
             c.tool.SetSelectRect();
             c.combineMode = 1;
             c.anyCombineKey = true;
         },
         23},
        {"rectangle selection, Shift and Ctrl",
         [](TCursorInputs& c) {
             c.tool.SetSelectRect();
             c.combineMode = 3;
             c.anyCombineKey = true;
         },
         25},
        {"rectangle selection over the selection",
         [](TCursorInputs& c) {
             // No combine key is held here, so being over the selection offers to move it.
             c.tool.SetSelectRect();
             c.overSelection = true;
         },
         kCursorSelectMove},
        {"ellipse subtract", [](TCursorInputs& c) { c.tool.SetSelectEllipse(); c.combineMode = 2; c.anyCombineKey = true; }, 40},
        {"wand outside the canvas",
         [](TCursorInputs& c) {
             c.tool.SetWand();
             c.pointerInCanvas = false;
         },
         kCursorForbidden},
        {"lasso intersect", [](TCursorInputs& c) { c.tool.SetLasso(); c.combineMode = 3; c.anyCombineKey = true; }, 33},
        {"transform side handle",
         [](TCursorInputs& c) {
             // A hit of 0 is a handle, and the side then picks the direction of the sizing cursor;
             // a hit of 1, used in the next row, is the inside.
             c.transformActive = true;
             c.transformHit = 0;
             c.transformSide = 2;
         },
         kCursorSizeVer},
        {"locked transform inside",
         [](TCursorInputs& c) {
             c.transformActive = true;
             c.transformHit = 1;
             c.transformLocked = true;
         },
         kCursorForbidden},
        {"Ctrl and Alt", [](TCursorInputs& c) { c.ctrlAlt = true; }, kCursorCross},
        {"A held", [](TCursorInputs& c) { c.onlyA = true; }, kCursorLayerPick},
        {"Space and Ctrl", [](TCursorInputs& c) { c.spaceCtrl = true; }, kCursorZoomIn},
        {"on-canvas button over Space and Ctrl and Alt",
         [](TCursorInputs& c) {
             // The button under the pointer wins over the held keys.
             c.spaceCtrlAlt = true;
             c.onCanvasButton = true;
         },
         kCursorArrow},
        {"right-button eyedropper",
         [](TCursorInputs& c) {
             // Both are needed: the right button pressed and the setting that gives it the
             // eyedropper.
             c.pointerButton = 2;
             c.rightSpoit = true;
         },
         kCursorSpoit},
        {"filter mode keeps only the open hand", [](TCursorInputs& c) { c.filterMode = true; }, kCursorForbidden},
        {"filter mode with Space",
         [](TCursorInputs& c) {
             // Space is the one exception tested in filter mode; the row before shows the same
             // mode without it.
             c.filterMode = true;
             c.space = true;
         },
         kCursorHandOpen},
        {"busy", [](TCursorInputs& c) { c.busy = true; c.space = true; }, kCursorBusy},
        {"no current layer", [](TCursorInputs& c) { c.hasLayer = false; c.space = true; }, kCursorArrow},
    };
    for (const CursorCase& c : cases) {
        // Made anew for each row, so nothing a set-up changes can leak into the next. EXPECT keeps
        // the loop going after a mismatch, and the name tells which row failed.
        TCursorInputs in;
        c.setup(in);
        EXPECT_EQ(GetCursorId(in), c.expected) << c.name;
    }
}

TEST(CursorId, ImageNames)
{
    // Ids without an image must give an empty string and not null, since EXPECT_STREQ tells the
    // two apart. It compares the characters, not the addresses.
    const struct {
        int id;
        const char* name;
    } cases[] = {{3, "cursor_eraser"}, {15, "cursor_brush_str"}, {22, "cursor_select_move"}, {25, "cursor_select_and"},
                 {29, "cursor_wand_and"}, {31, "cursor_srope_plus"}, {36, "cursor_spolygon_minus"},
                 {38, "cursor_sellipse"}, {45, "cursor_move"}, {58, "cursor_layer"}, {1, ""}, {17, ""}, {55, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(CursorImageName(c.id), c.name) << c.id;
}
