// The canvas window's view draws the grid through the overlay renderer: lines where the grid steps fall,
// nothing where it is hidden.

#include <gtest/gtest.h>

#include "canvas_controller_fixture.h"
#include "canvas/screen_view.h"
#include "canvas/ruler_overlay.h"
#include "canvas/view_overlays.h"
#include "core/util/display_scale.h"

namespace {

struct ViewOverlaysTest : CanvasControllerFixture {
    // Reads the finished screen image in window coordinates. Without an image or an address for
    // the pixel it returns 0 and does not dereference null.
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
    // With steps of 20, x = 40 is on a vertical line and x = 50 is between two. The row y = 75
    // lies between the horizontal lines at 60 and 80, so those touch neither point.
    grid.pixelX = grid.pixelY = 20;
    grid.pixelGrid = false;

    grid.visible = false;
    // Options are plain fields and changing one draws nothing, so a full redraw must come before
    // the pixels are read.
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
    // The frame list is given the document's size before a frame is added to it.
    frames.Resize(Doc().GetWidth(), Doc().GetHeight());
    TComicFrameDesc d;
    // The corners span x 20 to 80 and y 20 to 60, which gives the anchor (50, 60) used below.
    d.SetRect(20, 20, 80, 60, 1);
    ASSERT_TRUE(frames.AddFrame(d, true, true));
    core->GetToolState().SetPath();
    view->InvalidateAndUpdateAll();
    // Under the frame: the mean x of its corners and its lowest edge.
    const TPointD anchor = view->CanvasToWindow(TPointD(50, 60));
    // The rectangle is recorded while the bar is drawn, so it is valid only after the update
    // above. It starts 60 left of the anchor and 5 below it.
    const TRect bar = view->GetMaterialBarRect();
    EXPECT_EQ(bar, TRect(int(anchor.x - 60), int(anchor.y + 5), 150, 30));
    // The icons are drawn on the white bar.
    int marked = 0;
    // Scans the middle row of the 30-pixel-high bar and counts the pixels that are not white; an
    // empty bar would give 0.
    for (int x = bar.x; x < bar.Right(); ++x)
        marked += ScreenPixel(x, bar.y + 15) != 0xFFFFFFFFu;
    EXPECT_GT(marked, 10);
    core->GetToolState().SetBrush();
    // Changing the tool alone is not enough: it takes this redraw to empty the recorded rectangle.
    view->InvalidateAndUpdateAll();
    EXPECT_TRUE(view->GetMaterialBarRect().IsEmpty());
}

TEST_F(ViewOverlaysTest, AHoveredPenStrokeIsHighlightedWithThePathTool)
{
    auto* view = dynamic_cast<CScreenView*>(canvas->GetView());
    ASSERT_NE(view, nullptr);
    CToolController* tools = canvas->GetToolController();
    // The new pen layer becomes the current one, and the stroke is put straight into its list.
    tools->AddLayer(CToolController::kAddPen);
    CLayer* layer = Doc().GetCurrentLayer();
    ASSERT_TRUE(layer && layer->IsPen());
    layer->GetPenStrokes().Strokes().push_back(TPenStroke::FromPoints({{20, 40}, {120, 40}}, 2.0));
    core->GetToolState().SetPath();
    view->InvalidateAndUpdateAll();
    const TPointD on = view->CanvasToWindow(TPointD(70, 40));
    // Taken with the stroke already drawn but not hovered, so a later difference comes from the
    // highlight and not from the stroke itself.
    const uint32_t plain = ScreenPixel(int(on.x), int(on.y));
    // Hovering takes window coordinates, hence the converted midpoint (70, 40) of the stroke. It
    // sets the highlighted index, 0 for the only stroke; the redraw below makes it visible.
    tools->GetPointerTool().OnHover(on.x, on.y, false);
    EXPECT_EQ(view->GetHighlightedPenStroke(), 0);
    view->InvalidateAndUpdateAll();
    EXPECT_NE(ScreenPixel(int(on.x), int(on.y)), plain);
}

// Shown rulers lie over the screen's top and left bands, the same as the rulers drawn alone; hidden, the
// canvas shows there.
TEST_F(ViewOverlaysTest, RulersLieAlongTheTopAndLeftEdgesWhenShown)
{
    auto* view = dynamic_cast<CScreenView*>(canvas->GetView());
    ASSERT_NE(view, nullptr);
    CViewOptions& options = core->GetViewOptions();
    const int band = ScaleByDpiCeil(20);
    const int w = view->GetViewWidth(), h = view->GetViewHeight();
    // More than three bands each way puts the samples at w / 2 and h / 2 clear of the corner where
    // the rulers meet.
    ASSERT_GT(w, 3 * band);
    ASSERT_GT(h, 3 * band);
    options.rulersShown = false;
    view->InvalidateAndUpdateAll();
    const uint32_t hiddenTop = ScreenPixel(w / 2, band / 2), hiddenLeft = ScreenPixel(band / 2, h / 2);

    options.rulersShown = true;
    view->InvalidateAndUpdateAll();
    // A second pair of rulers, drawn alone from the same origin, zoom, size and dpi, serves as the
    // reference image.
    CRulers rulers;
    rulers.ResizeRulers(w, h);
    TRulerView v;
    v.origin = view->CanvasToWindow(TPointD(0.0, 0.0));
    v.zoom = view->GetTransform().GetZoom();
    v.width = Doc().GetWidth();
    v.height = Doc().GetHeight();
    v.dpi = Doc().GetDpi();
    rulers.DrawRulers(v);
    int differ = 0, same = 0;
    // Rows start at band, and so do the columns of the second loop: the corner square belongs to
    // both rulers and is left out. Every seventh row or column is compared across the full band.
    for (int y = band; y < h; y += 7)
        for (int x = 0; x < band; ++x) {
            same += ScreenPixel(x, y) == *rulers.Vertical().PixelAddress(x, y);
            differ += ScreenPixel(x, y) != hiddenLeft;
        }
    for (int x = band; x < w; x += 7)
        for (int y = 0; y < band; ++y)
            same += ScreenPixel(x, y) == *rulers.Horizontal().PixelAddress(x, y);
    // Adding 6 before dividing by 7 rounds up to the number of loop passes: a length of 280 gives
    // 40 and 281 gives 41. Each pass compares band pixels, and each side is rounded by itself.
    const int checked = band * ((h - band + 6) / 7 + (w - band + 6) / 7);
    EXPECT_EQ(same, checked);
    // A match alone could also come from rulers that look like the bare canvas; some pixels must
    // differ from the hidden state.
    EXPECT_GT(differ, 0);
    EXPECT_NE(ScreenPixel(w / 2, band / 2), hiddenTop);
    options.rulersShown = false;
}

}  // namespace
