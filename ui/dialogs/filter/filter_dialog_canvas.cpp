/*
 * The lookups form a chain from the main window down to the current layer, each built on the one
 * before and passing null along, so a caller need only check the result it wants. Nothing is
 * cached: each call starts from the main window and so follows a change of canvas.
 */
#include "ui/dialogs/filter/filter_dialog_canvas.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"

WidgetCanvas* filterDialogCanvas() { return mainWindow ? mainWindow->currentCanvas() : nullptr; }

CCanvasController* filterDialogController()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    return canvas ? canvas->GetController() : nullptr;
}

CDocument* filterDialogDocument()
{
    CCanvasController* controller = filterDialogController();
    return controller ? controller->GetDocument() : nullptr;
}

CLayer* filterDialogCurrentLayer()
{
    CDocument* doc = filterDialogDocument();
    return doc ? doc->GetCurrentLayer() : nullptr;
}

QString signedValueText(int value)
{
    return value > 0 ? QStringLiteral("+") + QString::number(value) : QString::number(value);
}

QSlider* filterSliderRow(QWidget* parent, QBoxLayout* layout, const QString* text, int minimum, int maximum,
                         int value, QLabel*& valueLabel, int nameStretch, int sliderStretch, int valueStretch)
{
    auto* row = new QHBoxLayout;
    if (text)
        row->addWidget(new QLabel(*text, parent), nameStretch);
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    // Set after the range, because a new slider spans 0 to 99 and would turn a value of -40 into
    // 0.
    slider->setValue(value);
    row->addWidget(slider, sliderStretch);
    valueLabel = new QLabel(parent);
    row->addWidget(valueLabel, valueStretch);
    layout->addLayout(row);
    return slider;
}
