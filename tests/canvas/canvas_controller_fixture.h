#pragma once
// A canvas as its window builds it: a private application core, a controller on a new document slot of
// one 32-bit layer, a viewport of the canvas's size and a round pen of radius 5, ready to draw with the
// primary button.

#include <gtest/gtest.h>

#include <memory>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "doc_compare.h"
#include "document/document.h"
#include "document/undo/undo_manager.h"
#include "tools/base/snap.h"

// The core, brush and controller of one canvas.
struct TCanvasRig {
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;

    std::unique_ptr<CAppCore> core = std::make_unique<CAppCore>();
    CBrushInfo brush;
    std::unique_ptr<CCanvasController> canvas;

    void Init()
    {
        canvas = CCanvasController::Create(core.get());
        ASSERT_NE(canvas, nullptr);
        canvas->ResetCanvas(kWidth, kHeight, kLayer32bpp, 350);
        canvas->ResizeViewport(kWidth, kHeight);
        brush.SetKindPen();
        brush.SetSimple(5.0, false, false, 0.0);
        brush.curR = 5.0;
        core->GetPaintContext().SetCurrentBrush(&brush);
        core->GetToolState().kind = TToolState::kDraw;
        core->GetToolState().drawSubKind = 0;
        core->GetSnapRuler().kind = CSnapRuler::kOff;
        canvas->GetToolController()->GetMoveTool().SetMode(1);
    }
    CDocument& Doc() { return *canvas->GetDocument(); }
    CUndoManager& Undo() { return *canvas->GetHolder()->undo; }
};

struct CanvasControllerFixture : ::testing::Test, TCanvasRig {
    void SetUp() override
    {
        SetKeyStateProvider(nullptr);
        SetBrushDirtyMode(false);
        Init();
    }
    void TearDown() override
    {
        SetClockSourceForTest(nullptr);
        SetBrushDirtyMode(false);
    }

    CViewTransform& Transform() { return canvas->GetView()->GetTransform(); }
};
