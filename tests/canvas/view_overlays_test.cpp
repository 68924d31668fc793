// The canvas window's view draws the grid through the overlay renderer: lines where the grid steps fall,
// nothing where it is hidden.

#include <gtest/gtest.h>

#include "canvas_controller_fixture.h"
#include "canvas/screen_view.h"
#include "canvas/view_overlays.h"

namespace {

struct ViewOverlaysTest : CanvasControllerFixture {
    uint32_t ScreenPixel(int x, int y)
    {
        const koru::CImage32* screen = canvas->GetView()->GetScreenImage();
        const uint32_t* p = screen ? screen->PixelAddress(x, y) : nullptr;
        return p ? *p : 0u;
    }
};

TEST_F(ViewOverlaysTest, ControllerViewDrawsTheGridOnlyWhenShown)
{
    auto* view = dynamic_cast<CScreenView*>(canvas->GetView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(dynamic_cast<CViewOverlays*>(view->GetOverlayHook()), nullptr);
    TGridSettings& grid = core->GetViewOptions().grid;
    grid.unit = TGridSettings::kUnitPixels;
    grid.pixelX = grid.pixelY = 20;
    grid.pixelGrid = false;

    grid.visible = false;
    view->InvalidateAndUpdateAll();
    const uint32_t plainOnLine = ScreenPixel(40, 75), plainOff = ScreenPixel(50, 75);
    grid.visible = true;
    view->InvalidateAndUpdateAll();
    const TPointD w = view->CanvasToWindow(TPointD(40, 75));
    const TPointD off = view->CanvasToWindow(TPointD(50, 75));
    EXPECT_NE(ScreenPixel(int(w.x), int(w.y)), plainOnLine);
    EXPECT_EQ(ScreenPixel(int(off.x), int(off.y)), plainOff);
}

TEST_F(ViewOverlaysTest, TheFrameBarIsKeptWhereItWasDrawnOnlyWithThePathTool)
{
    auto* view = dynamic_cast<CScreenView*>(canvas->GetView());
    ASSERT_NE(view, nullptr);
    CLayer* layer = Doc().GetCurrentLayer();
    ASSERT_TRUE(layer && layer->IsPixelLayer());
    CComicFrameList& frames = layer->GetFrameList();
    frames.Resize(Doc().GetWidth(), Doc().GetHeight());
    TComicFrameDesc d;
    d.SetRect(20, 20, 80, 60, 1);
    ASSERT_TRUE(frames.AddFrame(d, true, true));
    core->GetToolState().SetPath();
    view->InvalidateAndUpdateAll();
    // Under the frame: the mean x of its corners and its lowest edge.
    const TPointD anchor = view->CanvasToWindow(TPointD(50, 60));
    const TRect bar = view->GetMaterialBarRect();
    EXPECT_EQ(bar, TRect(int(anchor.x - 60), int(anchor.y + 5), 150, 30));
    // The icons are drawn on the white bar.
    int marked = 0;
    for (int x = bar.x; x < bar.Right(); ++x)
        marked += ScreenPixel(x, bar.y + 15) != 0xFFFFFFFFu;
    EXPECT_GT(marked, 10);
    core->GetToolState().SetBrush();
    view->InvalidateAndUpdateAll();
    EXPECT_TRUE(view->GetMaterialBarRect().IsEmpty());
}

TEST_F(ViewOverlaysTest, AHoveredPenStrokeIsHighlightedWithThePathTool)
{
    auto* view = dynamic_cast<CScreenView*>(canvas->GetView());
    ASSERT_NE(view, nullptr);
    CToolController* tools = canvas->GetToolController();
    tools->AddLayer(CToolController::kAddPen);
    CLayer* layer = Doc().GetCurrentLayer();
    ASSERT_TRUE(layer && layer->IsPen());
    layer->GetPenStrokes().Strokes().push_back(TPenStroke::FromPoints({{20, 40}, {120, 40}}, 2.0));
    core->GetToolState().SetPath();
    view->InvalidateAndUpdateAll();
    const TPointD on = view->CanvasToWindow(TPointD(70, 40));
    const uint32_t plain = ScreenPixel(int(on.x), int(on.y));
    tools->GetPointerTool().OnHover(on.x, on.y, false);
    EXPECT_EQ(view->GetHighlightedPenStroke(), 0);
    view->InvalidateAndUpdateAll();
    EXPECT_NE(ScreenPixel(int(on.x), int(on.y)), plain);
}

}  // namespace
