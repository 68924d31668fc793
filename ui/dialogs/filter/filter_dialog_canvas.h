#pragma once
// What the filter dialogs of this folder share beyond the dialog support: the canvas they preview on and
// apply to (the main window's current one), and the signed value text of their sliders.

#include <QString>

class CCanvasController;
class QBoxLayout;
class QSlider;
class QWidget;
class CDocument;
class CLayer;
class QLabel;
class WidgetCanvas;

// The main window's current canvas, or null (no main window, no canvas).
WidgetCanvas* filterDialogCanvas();
// That canvas's controller, document and current layer, or null.
CCanvasController* filterDialogController();
CDocument* filterDialogDocument();
CLayer* filterDialogCurrentLayer();
// A decimal integer with "+" in front above zero: "+25", "0", "-40".
QString signedValueText(int value);

// A row of the layout: a name label (none when text is null), a horizontal slider of minimum..maximum at
// value, a value label; the three stretches as given. The value label's text is left to the caller.
QSlider* filterSliderRow(QWidget* parent, QBoxLayout* layout, const QString* text, int minimum, int maximum,
                         int value, QLabel*& valueLabel, int nameStretch, int sliderStretch, int valueStretch);
