#pragma once
// A main window with one canvas of a white 32-bit picture of the given size, no selection and an empty
// history, for the filter dialogs that find their canvas through the main window. The display scale is 1.

#include <memory>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/image/image.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"
#include "ui_application.h"

struct FilterDialogCanvas : TestDataHome {
    std::unique_ptr<MainWindow> window;
    WidgetCanvas* canvas = nullptr;

    explicit FilterDialogCanvas(int width = 160, int height = 120, uint32_t ground = 0xFFFFFFFFu)
        : FilterDialogCanvas(Ground(width, height, ground))
    {
    }
    explicit FilterDialogCanvas(const koru::CImage32& image)
    {
        SetDisplayScale(1.0);
        window = std::make_unique<MainWindow>();
        canvas = new WidgetCanvas(CAppCore::Get());
        window->addCanvasWindow(canvas, QStringLiteral("Untitled"));
        canvas->setDocumentImage32(image);
        canvas->resize(image.Width() + 200, image.Height() + 200);
        View()->GetTransform().SetZoom(1.0);
        Undo().Clear();
        const CPaintContext* paint = Tools()->GetPaintContext();
        savedFore = paint->ForeColor();
        savedBack = paint->BackColor();
    }
    ~FilterDialogCanvas()
    {
        // The paint context is the core's, shared by every window of the run.
        CPaintContext* paint = Tools()->GetPaintContext();
        paint->SetForeColor(savedFore);
        paint->SetBackColor(savedBack);
        window.reset();
    }
    uint32_t savedFore = 0xFF000000u;
    uint32_t savedBack = 0xFFFFFFFFu;
    static koru::CImage32 Ground(int width, int height, uint32_t colour)
    {
        koru::CImage32 image(width, height);
        image.Fill(colour);
        return image;
    }
    // White with black vertical bars every 16 pixels, 4 wide.
    static koru::CImage32 Bars(int width, int height)
    {
        koru::CImage32 image = Ground(width, height, 0xFFFFFFFFu);
        for (int x = 0; x < width; x += 16)
            image.FillRect(x, 0, 4, height, 0xFF000000u);
        return image;
    }
    CCanvasController* Controller() const { return canvas->GetController(); }
    CCanvasView* View() const { return Controller()->GetView(); }
    CDocument* Doc() const { return Controller()->GetDocument(); }
    CToolController* Tools() const { return Controller()->GetToolController(); }
    CUndoManager& Undo() const { return *Tools()->GetUndoManager(); }
    int Steps() const { return Undo().GetPosition(); }
    CLayer* Current() const { return Doc()->GetCurrentLayer(); }
    // The pixel of a tiled image.
    template <class Tile>
    static typename Tile::Value Pixel(const Tile& image, int x, int y)
    {
        typename Tile::Value v{};
        return image.GetPixel(v, x, y);
    }
    // A new layer of the menu case (CToolController::kAdd...) above the current one, made current.
    CLayer* AddCurrent(int menuCase) const
    {
        Tools()->AddLayer(menuCase);
        Undo().Clear();
        return Current();
    }
};
