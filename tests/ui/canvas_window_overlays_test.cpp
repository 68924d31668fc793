// The canvas window's overlays as a person meets them in the shown main window: the selection's marching
// ants moved by the main window's timer, the transform frame and its handles, and the navigator over a
// transparent canvas.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QImage>
#include <QMouseEvent>

#include <cmath>
#include <functional>
#include <vector>

#include "canvas/overlay_renderer.h"
#include "ui/panels/widget_navi.h"
#include "shown_canvas_window.h"

namespace {

constexpr uint32_t kAntLight = 0xFFFFFFFFu;
constexpr uint32_t kAntDark = 0xFF000000u;

koru::CImage32 WhiteImage(int w, int h)
{
    koru::CImage32 image(w, h);
    image.Fill(0xFFFFFFFFu);
    return image;
}

bool IsAnt(uint32_t pixel) { return pixel == kAntLight || pixel == kAntDark; }

// The ants along the selection's top edge, canvas x from x0 to x1 at row y, as seen in the overlay image.
std::vector<uint32_t> TopEdge(const ShownCanvasWindow& w, int x0, int x1, int y)
{
    std::vector<uint32_t> row;
    const QPoint origin = w.Window(TPointD(0, 0));
    for (int x = x0; x < x1; ++x)
        row.push_back(w.Overlay(origin.x() + x, origin.y() + y));
    return row;
}

}  // namespace

// A rectangular selection shows marching ants in highlight modes 1 and 3 and none in mode 2 (tint only); the
// dashes are 4 pixels of white and black that move on with the main window's timer, and reach the widget.
TEST(CanvasWindowOverlays, SelectionOutlineMarchesWithTheTimer)
{
    ShownCanvasWindow w(WhiteImage(200, 150));
    w.Tools()->SelectRect(40, 30, 100, 80, 100, 80, 0);
    struct Case {
        int mode;
        bool ants;
    } cases[] = {{1, true}, {2, false}, {3, true}};
    for (const Case& c : cases) {
        w.options.selectionDisplayMode = c.mode;
        w.canvas->layoutCanvas();
        SettleEvents(350);
        const std::vector<uint32_t> first = TopEdge(w, 44, 136, 30);
        int ants = 0;
        std::vector<int> runs(1, 1);
        for (size_t i = 0; i < first.size(); ++i) {
            ants += IsAnt(first[i]);
            if (i > 0 && first[i] == first[i - 1])
                ++runs.back();
            else if (i > 0)
                runs.push_back(1);
        }
        if (!c.ants) {
            EXPECT_EQ(ants, 0) << "mode " << c.mode;
            continue;
        }
        EXPECT_EQ(ants, int(first.size())) << "mode " << c.mode;
        ASSERT_GT(runs.size(), 20u) << "mode " << c.mode;
        for (size_t i = 1; i + 1 < runs.size(); ++i)
            EXPECT_EQ(runs[i], 4) << "mode " << c.mode << " dash " << i;
        EXPECT_TRUE(WaitForEvents([&] { return TopEdge(w, 44, 136, 30) != first; }, 2000)) << "mode " << c.mode;
        // The widget shows them: inside the selection the canvas is white, its edge has black dashes.
        const QImage shown = w.canvas->grab().toImage();
        const QPoint at = w.Window(TPointD(0, 30));
        int black = 0;
        for (int x = 44; x < 136; ++x)
            black += (shown.pixel(at.x() + x, at.y()) & 0xFFFFFFu) == 0;
        EXPECT_GT(black, 30) << "mode " << c.mode;
        // ... and the widget's picture of that edge moves on too (the timer asks for the repaint).
        const auto shownEdge = [&] {
            const QImage now = w.canvas->grab().toImage();
            std::vector<QRgb> row;
            for (int x = 44; x < 136; ++x)
                row.push_back(now.pixel(at.x() + x, at.y()));
            return row;
        };
        const std::vector<QRgb> shownFirst = shownEdge();
        EXPECT_TRUE(WaitForEvents([&] { return shownEdge() != shownFirst; }, 2000)) << "mode " << c.mode;
    }
    // Off the selection's edge nothing is drawn; the ants follow a turned view.
    EXPECT_FALSE(IsAnt(w.Overlay(w.Window(TPointD(90, 60)).x(), w.Window(TPointD(90, 60)).y())));
    w.Controller()->GetView()->GetTransform().SetAngle(M_PI / 2);
    w.canvas->layoutCanvas();
    SettleEvents(350);
    const QPoint edge = w.Window(TPointD(90, 30));
    int found = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            found += IsAnt(w.Overlay(edge.x() + dx, edge.y() + dy));
    EXPECT_GT(found, 0);
}

// Each transform command shows its frame with square handles at the frame's points (a black square with a
// light centre), in the overlay image and on the widget; the selection's tint stays meanwhile.
TEST(CanvasWindowOverlays, TransformFrameHandlesAndTint)
{
    ShownCanvasWindow w(WhiteImage(200, 150));
    w.options.selectionDisplayMode = 3;
    w.Tools()->SelectRect(40, 30, 100, 80, 100, 80, 0);
    w.canvas->layoutCanvas();
    SettleEvents(250);
    const QRgb tinted = w.Shown(w.Window(TPointD(10, 10)).x(), w.Window(TPointD(10, 10)).y());
    ASSERT_NE(tinted & 0xFFFFFFu, 0xFFFFFFu);

    const CTransformTool& tool = w.View().GetTransformTool();
    struct Case {
        void (MainWindow::*command)();
        std::function<std::vector<TPointD>()> handles;
    } cases[] = {
        {&MainWindow::onSelectTransform,
         [&] {
             std::vector<TPointD> points;
             tool.GetFreeOutline(points);
             return points;
         }},
        {&MainWindow::onSelectTransformFree,
         [&] {
             std::vector<TPointD> points;
             for (int i = 0; i < 4; ++i)
                 points.push_back(*tool.GetCorner(i));
             for (int i = 0; i < 4; ++i)
                 points.emplace_back((points[size_t(i)].x + points[size_t((i + 1) % 4)].x) / 2,
                                     (points[size_t(i)].y + points[size_t((i + 1) % 4)].y) / 2);
             return points;
         }},
        {&MainWindow::onSelectTransformMesh,
         [&] {
             std::vector<TPointD> points;
             for (int r = 0; r < tool.GetMeshRows(); ++r)
                 for (int c = 0; c < tool.GetMeshColumns(); ++c)
                     points.push_back(*tool.GetMeshPoint(c, r));
             return points;
         }},
    };
    // The handle's dark square has an even side, the radius rounded up; its corner is half of it away.
    const int side = int(std::ceil(w.options.handleRadius));
    const int half = (side + (side & 1)) / 2;
    for (const Case& c : cases) {
        (w.window.get()->*c.command)();
        ASSERT_TRUE(tool.IsActive());
        w.canvas->layoutCanvas();  // every tile drawn anew
        // The bars shown for the transform may move the canvas in the widget.
        const auto outside = [&] { return w.Window(TPointD(10, 10)); };
        EXPECT_TRUE(WaitForEvents([&] { return w.Shown(outside().x(), outside().y()) == tinted; }, 1500)) << int(&c - cases);
        const std::vector<TPointD> handles = c.handles();
        ASSERT_GE(handles.size(), 8u);
        const QImage shown = w.canvas->grab().toImage();
        for (const TPointD& p : handles) {
            const QPoint at = w.Window(p);
            EXPECT_EQ(w.Overlay(at.x(), at.y()), kHandleLight) << p.x << ", " << p.y;
            EXPECT_EQ(w.Overlay(at.x() - half, at.y() - half), kHandleDark) << p.x << ", " << p.y;
            EXPECT_EQ(shown.pixel(at.x(), at.y()) & 0xFFFFFFu, kHandleLight & 0xFFFFFFu) << p.x << ", " << p.y;
        }
        w.canvas->endTransform();
        SettleEvents(50);
    }
}

// Over a transparent canvas the navigator shows the canvas's checkerboard, follows a stroke and an undo
// without waiting for a quiet second, and keeps its view frame inside the panel when the window shows
// more than the whole canvas.
TEST(CanvasWindowOverlays, NavigatorOverTransparentCanvas)
{
    koru::CImage32 clear(320, 240);
    clear.Fill(0u);
    ShownCanvasWindow w(clear);
    ASSERT_TRUE(w.Doc()->IsCheckerBg());
    w.window->dock(MainWindow::kPanelNavi)->show();
    WidgetNaviMain* navi = w.window->naviPanel()->naviMain();
    navi->updateThumbnail(true);
    SettleEvents(100);
    const koru::CImage32& thumbnail = w.Doc()->GetPreviewImage();
    ASSERT_GT(thumbnail.Width(), 0);
    const QPoint corner(navi->width() / 2 - thumbnail.Width() / 2, navi->height() / 2 - thumbnail.Height() / 2);
    const QRgb checker = navi->grab().toImage().pixel(corner + QPoint(2, 2)) & 0xFFFFFFu;
    EXPECT_TRUE(checker == (w.options.checkerColorA & 0xFFFFFFu) || checker == (w.options.checkerColorB & 0xFFFFFFu))
        << std::hex << checker;

    // A stroke of the brush across the middle of the canvas, the whole canvas fitted into the widget first
    // (the panels beside it leave it narrower than the canvas at full size).
    w.canvas->zoomFit();
    SettleEvents(100);
    w.window->toolAction(0)->trigger();
    const QPoint from = w.Window(TPointD(60, 120)), to = w.Window(TPointD(260, 120));
    ASSERT_TRUE(w.canvas->rect().contains(from) && w.canvas->rect().contains(to))
        << from.x() << ", " << from.y() << " to " << to.x() << ", " << to.y() << " in " << w.canvas->width() << " x "
        << w.canvas->height();
    for (int i = 0; i <= 10; ++i) {
        const QPointF at(from.x() + (to.x() - from.x()) * i / 10.0, from.y());
        const QEvent::Type type = i == 0 ? QEvent::MouseButtonPress : i == 10 ? QEvent::MouseButtonRelease : QEvent::MouseMove;
        QMouseEvent event(type, at, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.canvas, &event);
    }
    const int row = int(120.0 * thumbnail.Height() / 240.0);
    const int column = thumbnail.Width() / 2;
    EXPECT_TRUE(WaitForEvents([&] { return (*thumbnail.PixelAddress(column, row) >> 24) != 0; }, 900));
    // An undo reaches it through the canvas-change tick (every 200 ms), not a second after the change.
    w.window->onEditUndo();
    EXPECT_TRUE(WaitForEvents([&] { return (*thumbnail.PixelAddress(column, row) >> 24) == 0; }, 600));

    // Zoomed far out the frame is larger than the panel: its sides run along the panel's edges.
    w.Controller()->GetView()->GetTransform().SetZoom(0.25);
    w.canvas->layoutCanvas();
    navi->update();
    SettleEvents(100);
    const QImage panel = navi->grab().toImage();
    int red = 0;
    for (int y = 0; y < panel.height(); ++y)
        for (int x = 0; x < panel.width(); ++x)
            red += (panel.pixel(x, y) & 0xFFFFFFu) == 0xFF0000u;
    EXPECT_GT(red, panel.width());
}
