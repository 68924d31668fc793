#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/undo/undo_manager.h"
#include "i18n/transform_texts.h"
#include "render/base/composite_cache.h"
#include "ui/dialogs/settings/dialog_env.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/panels/widget_navi.h"
#include "in_use_window.h"
#include "ui_application.h"

namespace {

constexpr double kNaviDegree = M_PI / 180.0;

// A main window with one canvas of the given size, its view 400 x 300 pixels.
struct NaviWindow : TestDataHome {
    std::unique_ptr<MainWindow> window;
    WidgetCanvas* canvas = nullptr;
    CViewOptions& options = CAppCore::Get()->GetViewOptions();
    int savedZoomDirection = options.zoomDirection;

    explicit NaviWindow(int w = 400, int h = 300, bool withCanvas = true)
    {
        window = std::make_unique<MainWindow>();
        if (!withCanvas)
            return;
        canvas = new WidgetCanvas(CAppCore::Get());
        window->addCanvasWindow(canvas, QStringLiteral("Untitled"));
        Controller()->ResetCanvas(w, h, kLayer32bpp, 350);
        Controller()->ResizeViewport(400, 300);
        canvas->updateScrollRanges();
    }
    ~NaviWindow()
    {
        window.reset();
        options.zoomDirection = savedZoomDirection;
    }
    CCanvasController* Controller() const { return canvas->GetController(); }
    CDocument* Doc() const { return Controller()->GetDocument(); }
    CCanvasView* View() const { return Controller()->GetView(); }
    WidgetNavi* Navi() const { return window->naviPanel(); }
    void Centre(double& x, double& y) const { View()->GetViewCenterOnCanvas(x, y); }
};

}  // namespace

// The thumbnail fits the view keeping the canvas's aspect; the flatten source is the smallest power-of-two
// reduction of the canvas that is at least the thumbnail's size.
TEST(NavigatorThumbnail, SizesAndFlattenScale)
{
    struct Case {
        int canvasW, canvasH, viewW, viewH;
        int thumbW, thumbH;
        double scale;
        int sourceW, sourceH;
    } cases[] = {
        {4000, 3000, 260, 120, 160, 120, 1.0 / 16, 250, 187},
        {100, 100, 260, 120, 120, 120, 1.0, 100, 100},
        {400, 300, 200, 150, 200, 150, 1.0, 400, 300},
        // A sliver: no height fits, the deepest reduction.
        {30000, 20, 100, 100, 100, 1, 1.0 / 1024, 29, 1},
    };
    for (const Case& c : cases) {
        NaviWindow w(c.canvasW, c.canvasH);
        CNaviView view;
        view.Update(w.Controller(), c.viewW, c.viewH, true);
        SCOPED_TRACE(testing::Message() << c.canvasW << " x " << c.canvasH << " in " << c.viewW << " x " << c.viewH);
        EXPECT_EQ(view.Image().Width(), c.viewW);
        EXPECT_EQ(w.Doc()->GetPreviewImage().Width(), c.thumbW);
        EXPECT_EQ(w.Doc()->GetPreviewImage().Height(), c.thumbH);
        EXPECT_DOUBLE_EQ(w.Doc()->GetPreviewScale(), c.scale);
        EXPECT_EQ(w.Doc()->GetPreviewSource().Width(), c.sourceW);
        EXPECT_EQ(w.Doc()->GetPreviewSource().Height(), c.sourceH);
    }
}

// The full flatten runs only when forced or when the history, the scale or the view changed; the thumbnail
// shows the document's pixels and the catch-up follows an edit that left the navigator's area dirty.
TEST(NavigatorThumbnail, FullRenderOnlyWhenNeeded)
{
    NaviWindow w(64, 48);
    CNaviView view;
    view.Update(w.Controller(), 64, 48, false);
    EXPECT_EQ(view.FullRenders(), 1);
    view.Update(w.Controller(), 64, 48, false);
    EXPECT_EQ(view.FullRenders(), 1);
    view.Update(w.Controller(), 64, 48, true);
    EXPECT_EQ(view.FullRenders(), 2);
    // Another scale.
    view.Update(w.Controller(), 30, 20, false);
    EXPECT_EQ(view.FullRenders(), 3);
    // A pushed step changes the history's state.
    CUndoManager& undo = *w.Controller()->GetToolController()->GetUndoManager();
    const int64_t state = undo.GetState();
    undo.PushDpi(350, 72, "Dpi");
    EXPECT_NE(undo.GetState(), state);
    view.Update(w.Controller(), 30, 20, false);
    EXPECT_EQ(view.FullRenders(), 4);
    undo.StepBack(w.Doc());
    view.Update(w.Controller(), 30, 20, false);
    EXPECT_EQ(view.FullRenders(), 5);
    // Without dirt there is nothing to catch up; with it the thumbnail is flattened again and the area
    // emptied.
    view.Update(w.Controller(), 64, 48, true);
    EXPECT_FALSE(view.RefreshDirty(w.Controller()));
    w.Doc()->GetCompositeCache()->MarkDirty(0, 0, 8, 8);
    w.Doc()->SetBusy(true);
    EXPECT_FALSE(view.RefreshDirty(w.Controller()));
    w.Doc()->SetBusy(false);
    EXPECT_TRUE(view.RefreshDirty(w.Controller()));
    EXPECT_FALSE(view.RefreshDirty(w.Controller()));
    // No canvas: only the widget image.
    CNaviView none;
    none.Update(nullptr, 50, 40, true);
    EXPECT_EQ(none.Image().Width(), 50);
    EXPECT_EQ(none.FullRenders(), 0);
}

// The straight outline is red around what the window shows; a rotated view draws its sides with the wide
// line; a busy document paints nothing.
TEST(NavigatorPaint, ViewOutline)
{
    NaviWindow w(400, 300);
    CNaviView view;
    // 200 x 150 thumbnail at (0, 0) in a 200 x 150 image: half scale.
    view.Update(w.Controller(), 200, 150, true);
    w.View()->GetTransform().SetZoom(2.0);
    w.View()->CenterOn(200, 150);
    ASSERT_TRUE(view.Paint(nullptr, w.Controller()));
    // The window shows 200 x 150 canvas pixels about (200, 150): (100, 75) to (300, 225), halved.
    const koru::CImage32& image = view.Image();
    EXPECT_EQ(*image.PixelAddress(50, 37) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(*image.PixelAddress(51, 38) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(*image.PixelAddress(100, 37) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_NE(*image.PixelAddress(100, 50) & 0xFFFFFFu, 0xFF0000u);
    // Rotated: the red sides pass through the rotated corners.
    w.View()->GetTransform().SetAngle(30 * kNaviDegree);
    ASSERT_TRUE(view.Paint(nullptr, w.Controller()));
    // The thumbnail lies on the checkerboard: the smoothed sides' pixels are red over grey or white.
    int red = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const uint32_t p = *image.PixelAddress(x, y);
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            red += r - std::max(g, b) > 96;
        }
    EXPECT_GT(red, 200);
    EXPECT_NE(*image.PixelAddress(50, 37) & 0xFFFFFFu, 0xFF0000u);
    w.Doc()->SetBusy(true);
    EXPECT_FALSE(view.Paint(nullptr, w.Controller()));
    w.Doc()->SetBusy(false);
}

// A left click jumps the view; a click beside the thumbnail maps outside the canvas; an empty thumbnail
// takes no pan; a drag keeps the point under the mouse at the window's centre.
TEST(NavigatorDrag, ClickAndDragPan)
{
    NaviWindow w(400, 300);
    CNaviView view;
    view.Update(w.Controller(), 260, 150, true);  // thumbnail 200 x 150 at (30, 0)
    double x = 0, y = 0;
    view.OnPress(w.Controller(), 130, 75, CNaviView::kModeLeft);
    w.Centre(x, y);
    EXPECT_NEAR(x, 200, 1e-6);
    EXPECT_NEAR(y, 150, 1e-6);
    view.OnMove(nullptr, w.Controller(), 80, 25, CNaviView::kModeLeft);
    w.Centre(x, y);
    EXPECT_NEAR(x, 100, 1e-6);
    EXPECT_NEAR(y, 50, 1e-6);
    view.OnRelease(w.Controller());
    EXPECT_FALSE(view.IsPressed());
    // A plain move after release changes nothing.
    view.OnMove(nullptr, w.Controller(), 200, 100, CNaviView::kModeLeft);
    w.Centre(x, y);
    EXPECT_NEAR(x, 100, 1e-6);
    int cx = 0, cy = 0;
    ASSERT_TRUE(view.WidgetToCanvas(w.Controller(), 10, 0, cx, cy));
    EXPECT_LT(cx, 0);
    ASSERT_TRUE(view.WidgetToCanvas(w.Controller(), 250, 0, cx, cy));
    EXPECT_GT(cx, 400);
    // A view without size: the thumbnail is empty and a click does not move the view.
    CNaviView empty;
    empty.Update(w.Controller(), 0, 0, true);
    EXPECT_FALSE(empty.WidgetToCanvas(w.Controller(), 5, 5, cx, cy));
    empty.OnPress(w.Controller(), 5, 5, CNaviView::kModeLeft);
    w.Centre(x, y);
    EXPECT_NEAR(x, 100, 1e-6);
    EXPECT_NEAR(y, 50, 1e-6);
}

// The zoom drag: 1 % of the zoom per pixel, down (or right with the horizontal setting) zooms in, about the
// centre the press found.
TEST(NavigatorDrag, ZoomDragBothDirections)
{
    struct Case {
        int direction, mode, dx, dy;
        double factor;
    } cases[] = {
        {0, CNaviView::kModeRight, 0, 10, 1.1},  {0, CNaviView::kModeRight, 0, -10, 0.9},
        {0, CNaviView::kModeMiddle, 30, 0, 1.0}, {1, CNaviView::kModeRight, 10, 0, 1.1},
        {1, CNaviView::kModeMiddle, -20, 0, 0.8},
    };
    for (const Case& c : cases) {
        NaviWindow w(400, 300);
        w.options.zoomDirection = c.direction;
        w.View()->GetTransform().SetZoom(1.0);
        w.View()->CenterOn(120, 90);
        CNaviView view;
        view.Update(w.Controller(), 200, 150, true);
        view.OnPress(w.Controller(), 100, 50, c.mode);
        view.OnMove(nullptr, w.Controller(), 100 + c.dx, 50 + c.dy, c.mode);
        view.OnRelease(w.Controller());
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.dx << "," << c.dy);
        EXPECT_NEAR(w.View()->GetTransform().GetZoom(), c.factor, 1e-9);
        double x = 0, y = 0;
        w.Centre(x, y);
        EXPECT_NEAR(x, 120, 1e-6);
        EXPECT_NEAR(y, 90, 1e-6);
    }
}

// The zoom bar's map, slider to zoom and zoom to slider, with its label.
TEST(NavigatorBars, ZoomSliderMapsBothWays)
{
    NaviWindow w(400, 300);
    WidgetNaviZoom* bar = w.Navi()->naviZoom();
    struct ToZoom {
        int position;
        double zoom;
        const char* label;
    } toZoom[] = {{50, 1.0, "100 %"}, {60, 5.0 / 3.0, "166 %"}, {75, 3.0, "300 %"}, {100, 8.0, "800 %"},
                  {0, 0.1, "10 %"}};
    for (const ToZoom& c : toZoom) {
        bar->slider()->setValue(c.position);
        bar->applyZoom();
        EXPECT_NEAR(w.View()->GetTransform().GetZoom(), c.zoom, 1e-9) << c.position;
        EXPECT_EQ(bar->label()->text(), QString::fromLatin1(c.label)) << c.position;
    }
    struct ToPosition {
        double zoom;
        int position;
    } toPosition[] = {{3.0, 75}, {0.25, 9}, {1.0, 50}, {8.0, 100}};
    for (const ToPosition& c : toPosition) {
        w.View()->GetTransform().SetZoom(c.zoom);
        bar->refresh();
        EXPECT_EQ(bar->slider()->value(), c.position) << c.zoom;
        EXPECT_TRUE(bar->slider()->isEnabled());
    }
    // Without a canvas: the middle, disabled.
    NaviWindow none(0, 0, false);
    none.Navi()->naviZoom()->refresh();
    EXPECT_EQ(none.Navi()->naviZoom()->slider()->value(), 50);
    EXPECT_FALSE(none.Navi()->naviZoom()->slider()->isEnabled());
    EXPECT_EQ(none.Navi()->naviZoom()->label()->text(), QStringLiteral("100 %"));
}

// The rotation bar: the label's padding, the slider against the view's angle with and without mirror, and
// the slider's value set back on the view.
TEST(NavigatorBars, RotationBar)
{
    const QString degree = QLatin1Char(' ') + trRotate(2);
    struct Label {
        int v;
        const char* text;
    } labels[] = {{5, "   5"}, {45, "  45"}, {123, " 123"}, {-5, "  -5"}, {-45, " -45"}, {-123, "-123"}, {0, "   0"}};
    for (const Label& c : labels)
        EXPECT_EQ(WidgetNaviRot::angleText(c.v), QString::fromLatin1(c.text) + degree);

    NaviWindow w(400, 300);
    WidgetNaviRot* bar = w.Navi()->naviRot();
    w.View()->GetTransform().SetAngle(30 * kNaviDegree);
    bar->refresh();
    EXPECT_EQ(bar->slider()->value(), -30);
    EXPECT_EQ(bar->label()->text(), QStringLiteral(" -30") + degree);
    w.View()->GetTransform().SetMirror(true);
    bar->refresh();
    EXPECT_EQ(bar->slider()->value(), 30);
    // 330 degrees reads as -30.
    w.View()->GetTransform().SetMirror(false);
    w.View()->GetTransform().SetAngle(330 * kNaviDegree);
    bar->refresh();
    EXPECT_EQ(bar->slider()->value(), 30);

    bar->slider()->setValue(-45);
    bar->applyAngle();
    EXPECT_NEAR(w.View()->GetTransform().GetAngle(), 45 * kNaviDegree, 1e-9);
    EXPECT_EQ(bar->label()->text(), QStringLiteral(" -45") + degree);
    w.View()->GetTransform().SetMirror(true);
    bar->applyAngle();
    EXPECT_NEAR(w.View()->GetTransform().GetAngle(), 315 * kNaviDegree, 1e-9);

    NaviWindow none(0, 0, false);
    none.Navi()->naviRot()->refresh();
    EXPECT_FALSE(none.Navi()->naviRot()->slider()->isEnabled());
    EXPECT_EQ(none.Navi()->naviRot()->label()->text(), QStringLiteral("0") + degree);
}

// The tool bar's states, its commands on the view, and the bars shown while the mouse is over the panel.
TEST(NavigatorBars, ToolBarAndShowingBars)
{
    {
        NaviWindow none(0, 0, false);
        none.Navi()->naviPanel()->updatePanel();
        for (int i = 0; i < WidgetNaviPanel::kActions; ++i)
            EXPECT_FALSE(none.Navi()->naviPanel()->action(i)->isEnabled()) << i;
    }
    NaviWindow w(400, 300);
    WidgetNaviPanel* panel = w.Navi()->naviPanel();
    panel->updatePanel();
    for (int i = 0; i < WidgetNaviPanel::kActions; ++i)
        EXPECT_EQ(panel->action(i)->isEnabled(), i != 4) << i;
    EXPECT_EQ(panel->action(0)->statusTip(), QStringLiteral("Zoom In"));
    EXPECT_EQ(panel->action(4)->statusTip(), QStringLiteral("Clear Rotation"));
    panel->onRight();
    EXPECT_NE(w.View()->GetTransform().GetAngle(), 0.0);
    EXPECT_TRUE(panel->action(4)->isEnabled());
    EXPECT_EQ(w.Navi()->naviRot()->slider()->value() != 0, true);
    panel->onNorot();
    EXPECT_EQ(w.View()->GetTransform().GetAngle(), 0.0);
    EXPECT_FALSE(panel->action(4)->isEnabled());
    panel->onFlip();
    EXPECT_TRUE(w.View()->GetTransform().IsMirroredX());
    EXPECT_TRUE(panel->action(6)->isChecked());
    EXPECT_TRUE(panel->action(4)->isEnabled());
    const double zoom = w.View()->GetTransform().GetZoom();
    panel->onZoomIn();
    EXPECT_GT(w.View()->GetTransform().GetZoom(), zoom);

    WidgetNavi* navi = w.Navi();
    EXPECT_TRUE(navi->naviZoom()->isHidden());
    EXPECT_TRUE(navi->naviRot()->isHidden());
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(navi, &enter);
    EXPECT_FALSE(navi->naviZoom()->isHidden());
    EXPECT_FALSE(navi->naviRot()->isHidden());
    QApplication::sendEvent(navi, &leave);
    EXPECT_TRUE(navi->naviZoom()->isHidden());
    EXPECT_TRUE(navi->naviRot()->isHidden());
    TEnvValues env = w.window->envValues();
    env.showNaviRot = true;
    w.window->applyEnvValues(env);
    EXPECT_FALSE(navi->naviRot()->isHidden());
    QApplication::sendEvent(navi, &enter);
    QApplication::sendEvent(navi, &leave);
    EXPECT_FALSE(navi->naviZoom()->isHidden());
    EXPECT_FALSE(navi->naviRot()->isHidden());
    env.showNaviRot = false;
    w.window->applyEnvValues(env);
}

// The wheel toward the user zooms in, away zooms out, the reverse-wheel setting swaps them, and an event
// without deltas does nothing.
TEST(NavigatorBars, WheelZooms)
{
    NaviWindow w(400, 300);
    const bool saved = w.options.wheelSwitch;
    struct Case {
        QPoint delta;
        bool reverse;
        int direction;  // +1 in, -1 out, 0 unchanged
    } cases[] = {{{0, -120}, false, 1}, {{0, 120}, false, -1}, {{0, -120}, true, -1},
                 {{120, 0}, false, -1}, {{0, 0}, false, 0}};
    for (const Case& c : cases) {
        w.options.wheelSwitch = c.reverse;
        w.View()->GetTransform().SetZoom(1.0);
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), c.delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.Navi()->naviMain(), &event);
        const double zoom = w.View()->GetTransform().GetZoom();
        SCOPED_TRACE(testing::Message() << c.delta.x() << "," << c.delta.y() << " " << c.reverse);
        EXPECT_EQ(zoom > 1.0 ? 1 : zoom < 1.0 ? -1 : 0, c.direction);
    }
    w.options.wheelSwitch = saved;
}

// After Ctrl+0 the wheel over the shown canvas zooms in: the navigator's outline closes in on what the
// window shows and its zoom bar reads the new zoom, without a stroke or a zoom command in between.
TEST(NavigatorFollows, WheelStepsOverTheCanvas)
{
    InUseWindow w;
    w.canvas = new WidgetCanvas(CAppCore::Get());
    w.window->addCanvasWindow(w.canvas, QStringLiteral("Canvas"));
    w.canvas->setDocumentImage32(InUseWhite(1600, 1200));
    w.Settle();
    WidgetNavi* navi = w.window->naviPanel();
    ASSERT_TRUE(navi->naviMain()->isVisible());
    // The bounding box of the outline's pure red in the navigator's last painted image.
    const auto outline = [navi] {
        const koru::CImage32& image = navi->naviMain()->view().Image();
        QRect box;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                if ((*image.PixelAddress(x, y) & 0xFFFFFFu) == 0xFF0000u)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    QTest::keyClick(w.canvas, Qt::Key_0, Qt::ControlModifier);
    SettleEvents(200);
    const QRect whole = outline();
    ASSERT_FALSE(whole.isEmpty());
    const double fitted = w.View().GetTransform().GetZoom();

    const QPointF centre(w.canvas->width() / 2.0, w.canvas->height() / 2.0);
    for (int step = 0; step < 3; ++step) {
        QWheelEvent wheel(centre, w.canvas->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.canvas, &wheel);
        SettleEvents(50);
    }
    SettleEvents(200);
    const double zoomed = w.View().GetTransform().GetZoom();
    ASSERT_GT(zoomed, fitted * 1.5);
    const QRect after = outline();
    ASSERT_FALSE(after.isEmpty());
    // The view's part of the picture: narrower or lower as the canvas window's shape has it.
    EXPECT_LT(after.width() * after.height(), whole.width() * whole.height() * 3 / 4)
        << "outline " << after.width() << " x " << after.height() << " of " << whole.width() << " x " << whole.height();
    EXPECT_EQ(navi->naviZoom()->label()->text().toStdString(), WidgetNaviZoom::zoomText(zoomed).toStdString());
}
