#pragma once
// A main window with a fresh data folder and one small canvas made from a generated image: a 32-bit
// picture with a red square, an 8-bit layer above it, a folder on top and a rectangular selection, with
// an empty history. Modal dialogs are answered by AnswerDialog before the command that opens them.

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/image/image.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui_application.h"
#include "when_modal.h"

constexpr uint32_t kSquareInk = 0xFFFF0000u;

struct CommandWindow : TestDataHome {
    std::unique_ptr<MainWindow> window;
    WidgetCanvas* canvas = nullptr;

    explicit CommandWindow(bool withCanvas = true)
    {
        window = std::make_unique<MainWindow>();
        if (!withCanvas)
            return;
        canvas = new WidgetCanvas(CAppCore::Get());
        window->addCanvasWindow(canvas, QStringLiteral("Untitled"));
        koru::CImage32 image(64, 48);
        image.Fill(0xFFFFFFFFu);
        image.FillRect(8, 8, 16, 16, kSquareInk);
        canvas->setDocumentImage32(image);
        Tools()->AddLayer(CToolController::kAdd8bpp);
        Tools()->AddLayer(CToolController::kAddFolder);
        Tools()->SelectRect(4, 4, 20, 20, 20, 20, 0);
        Undo().Clear();
    }
    ~CommandWindow()
    {
        // The clipboards are process-wide: the next test starts without them.
        QApplication::clipboard()->clear();
        TOwnClipboard& own = CAppCore::Get()->GetOwnClipboard();
        CAppCore::DeleteHolder(own.holder);
        own.holder = nullptr;
        window.reset();
    }
    CDocument* Doc() const { return canvas->GetController()->GetDocument(); }
    CToolController* Tools() const { return canvas->GetController()->GetToolController(); }
    CUndoManager& Undo() const { return *canvas->GetController()->GetToolController()->GetUndoManager(); }
    int Steps() const { return Undo().GetPosition(); }
    std::string LastCaption() const
    {
        return Steps() > 0 ? Undo().UndoSide(Steps() - 1).caption : std::string();
    }
    // The layer at the index made current (and the only selected one).
    void MakeCurrent(int index) const { Doc()->SetCurrentLayer(index); }
    // Layers added straight into the document until the list is full.
    void FillLayerList() const
    {
        while (Doc()->CanAddLayer()) {
            int index = 0;
            Doc()->AddLayer8bpp(index, false, 0);
        }
    }
};
