#pragma once
// The canvas-size and image-size dialogs of the Edit menu, in their least form until the dialogs are built:
// each acts as cancelled and changes nothing.

class WidgetCanvas;

// Would run the canvas-size dialog for the canvas and apply the result with undo.
inline void runCanvasResizeDialog(WidgetCanvas*) {}
// Would run the image-size dialog for the canvas and apply the result with undo.
inline void runImageSizeDialog(WidgetCanvas*) {}
