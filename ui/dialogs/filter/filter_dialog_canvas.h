#pragma once
// What the filter dialogs of this folder share beyond the dialog support: the canvas they preview on and
// apply to (the main window's current one), and the signed value text of their sliders.

#include <QString>

class CCanvasController;
class CDocument;
class CLayer;
class WidgetCanvas;

// The main window's current canvas, or null (no main window, no canvas).
WidgetCanvas* filterDialogCanvas();
// That canvas's controller, document and current layer, or null.
CCanvasController* filterDialogController();
CDocument* filterDialogDocument();
CLayer* filterDialogCurrentLayer();
// A decimal integer with "+" in front above zero: "+25", "0", "-40".
QString signedValueText(int value);
