#pragma once
// Canvas windows for the benchmarks that need the main window: a side x side 32-bit document at 350 dpi,
// and a view over it.

#include <QString>

#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_transform.h"
#include "canvas/canvas_controller.h"
#include "document/layer.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"

namespace bench {

inline WidgetCanvas* AddBenchCanvas(MainWindow& window, int side, const QString& title = QStringLiteral("bench"))
{
    auto* canvas = new WidgetCanvas(CAppCore::Get());
    window.addCanvasWindow(canvas, title);
    canvas->GetController()->ResetCanvas(side, side, kLayer32bpp, 350);
    return canvas;
}

// A viewport of w x h at zoom 1 on the canvas's centre.
inline void CentreViewAtZoom1(WidgetCanvas* canvas, int w, int h)
{
    CCanvasView* view = canvas->GetController()->GetView();
    view->SetViewportSize(w, h);
    view->GetTransform().SetZoom(1.0);
    view->CenterCanvas();
}

}  // namespace bench
