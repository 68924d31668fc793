// Drags on the shown main window's canvas, sent as the mouse events a person's drag makes: the transform
// handles of every kind, whose live picture must be what Ok then applies, and the move tool.

#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "canvas/base/view_transform.h"
#include "document/layer.h"
#include "tools/transform_tool.h"
#include "shown_canvas_window.h"

namespace {

constexpr uint32_t kRedInk = 0xFFFF0000u;
constexpr uint32_t kBlueInk = 0xFF0000FFu;

// White, with a red and a blue square.
koru::CImage32 TwoSquares()
{
    koru::CImage32 image(200, 150);
    image.Fill(0xFFFFFFFFu);
    image.FillRect(30, 40, 50, 50, kRedInk);
    image.FillRect(120, 40, 50, 50, kBlueInk);
    return image;
}

// What the canvas widget shows of the canvas, in canvas pixels (zoom 1), and which of them the overlays
// (the transform's handles and lines, the selection's edge) cover.
struct TCanvasPicture {
    QImage pixels;
    std::vector<bool> covered;
};

// Where one ink shows: pixel count and centre, in canvas pixels.
struct TInk {
    int count = 0;
    double x = 0, y = 0;
};

// The ink in the picture, leaving out the pixels that the overlays cover in it or in the other picture.
TInk FindInk(const TCanvasPicture& picture, uint32_t ink, const TCanvasPicture* other = nullptr)
{
    TInk found;
    const int r = qRed(ink), g = qGreen(ink), b = qBlue(ink);
    for (int y = 0; y < picture.pixels.height(); ++y)
        for (int x = 0; x < picture.pixels.width(); ++x) {
            const size_t i = size_t(y) * size_t(picture.pixels.width()) + size_t(x);
            if (picture.covered[i] || (other && other->covered[i]))
                continue;
            const QRgb p = picture.pixels.pixel(x, y);
            if (std::abs(qRed(p) - r) > 40 || std::abs(qGreen(p) - g) > 40 || std::abs(qBlue(p) - b) > 40)
                continue;
            ++found.count;
            found.x += x;
            found.y += y;
        }
    if (found.count > 0) {
        found.x /= found.count;
        found.y /= found.count;
    }
    return found;
}

// Press at the first point, move through the others with the button held, and release at the last one
// when asked.
void MouseDrag(QWidget* widget, const std::vector<QPointF>& path, bool release)
{
    for (size_t i = 0; i < path.size(); ++i) {
        const QEvent::Type type = i == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove;
        QMouseEvent event(type, path[i], path[i], type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
        QCoreApplication::processEvents();
    }
    if (release) {
        QMouseEvent up(QEvent::MouseButtonRelease, path.back(), path.back(), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &up);
    }
}

// Steps from a to b.
std::vector<QPointF> Line(const QPointF& a, const QPointF& b, int steps = 10)
{
    std::vector<QPointF> path;
    for (int i = 0; i <= steps; ++i)
        path.push_back(a + (b - a) * (double(i) / steps));
    return path;
}

QPointF At(const ShownCanvasWindow& w, const TPointD& canvasPoint)
{
    const TPointD p = w.View().CanvasToWindow(canvasPoint);
    return QPointF(p.x, p.y);
}

// The canvas as the widget shows it now (the bars of a transform move the canvas in the widget).
TCanvasPicture Picture(const ShownCanvasWindow& w)
{
    const QImage shot = w.canvas->grab().toImage();
    const QPoint origin = At(w, TPointD(0, 0)).toPoint();
    const int width = w.Doc()->GetWidth(), height = w.Doc()->GetHeight();
    TCanvasPicture picture{shot.copy(origin.x(), origin.y(), width, height),
                           std::vector<bool>(size_t(width) * size_t(height))};
    for (int y = -1; y <= height; ++y)
        for (int x = -1; x <= width; ++x) {
            if ((w.Overlay(origin.x() + x, origin.y() + y) >> 24) == 0)
                continue;
            // With the pixels next to it, which the line's smoothing may tint.
            for (int v = std::max(y - 1, 0); v <= std::min(y + 1, height - 1); ++v)
                for (int u = std::max(x - 1, 0); u <= std::min(x + 1, width - 1); ++u)
                    picture.covered[size_t(v) * size_t(width) + size_t(u)] = true;
        }
    return picture;
}

// Zoom 1 with the whole canvas inside the widget.
void ShowWholeCanvasAtFullSize(ShownCanvasWindow& w)
{
    // The docks are closed: on the small screen of the tests they leave the canvas too narrow.
    for (QDockWidget* dock : w.window->findChildren<QDockWidget*>())
        dock->hide();
    WaitForEvents([&] { return w.canvas->width() > 400; }, 1000);
    w.View().GetTransform().SetZoom(1.0);
    w.canvas->layoutCanvas();
    SettleEvents(100);
    ASSERT_TRUE(w.canvas->rect().contains(QRect(At(w, TPointD(0, 0)).toPoint(), At(w, TPointD(200, 150)).toPoint())));
}

std::string Describe(const TInk& ink)
{
    return std::to_string(ink.count) + " at (" + std::to_string(ink.x) + ", " + std::to_string(ink.y) + ")";
}

}  // namespace

// Scaling, rotating, a corner pulled straight up with perspective on, an edge slid along itself (a skew) and
// a mesh point: while the button is still down the canvas shows the lifted pixels in the dragged shape, the
// same picture that Ok then leaves (up to the edges' rounding), and nothing lands far outside the shape.
TEST(CanvasWindowDrags, TransformPreviewFollowsEveryHandleKind)
{
    ShownCanvasWindow w(TwoSquares());
    ShowWholeCanvasAtFullSize(w);
    SettleEvents(100);
    const CTransformTool& tool = w.View().GetTransformTool();
    struct Case {
        const char* name;
        void (MainWindow::*command)();
        std::function<std::vector<QPointF>()> path;
    } cases[] = {
        {"scale", &MainWindow::onSelectTransform,
         [&] {
             std::vector<TPointD> outline;
             tool.GetFreeOutline(outline);
             const QPointF corner = At(w, outline[4]);
             return Line(corner, corner + QPointF(-40, -30));
         }},
        {"rotate", &MainWindow::onSelectTransform,
         [&] {
             // From outside the box, a quarter of a turn's fifth around its centre.
             const QPointF c = At(w, TPointD(100, 75));
             std::vector<QPointF> path;
             for (int i = 0; i <= 10; ++i) {
                 const double a = M_PI / 10 * i / 10;
                 path.push_back(c + QPointF(130 * std::cos(a), 130 * std::sin(a)));
             }
             return path;
         }},
        {"perspective", &MainWindow::onSelectTransformFree,
         [&] {
             const QPointF corner = At(w, *tool.GetCorner(2));
             return Line(corner, corner + QPointF(0, -40));
         }},
        {"skew", &MainWindow::onSelectTransformFree,
         [&] {
             // The right edge's midpoint, moved down along the edge.
             const TPointD a = *tool.GetCorner(1), b = *tool.GetCorner(2);
             const QPointF mid = At(w, TPointD((a.x + b.x) / 2, (a.y + b.y) / 2));
             return Line(mid, mid + QPointF(0, 30));
         }},
        {"mesh", &MainWindow::onSelectTransformMesh,
         [&] {
             const QPointF point = At(w, *tool.GetMeshPoint(1, 2));
             return Line(point, point + QPointF(20, 12));
         }},
    };
    const TCanvasPicture before = Picture(w);
    const TInk red0 = FindInk(before, kRedInk), blue0 = FindInk(before, kBlueInk);
    ASSERT_GT(red0.count, 2000);
    ASSERT_GT(blue0.count, 2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.Tools()->SelectAll();
        (w.window.get()->*c.command)();
        ASSERT_TRUE(tool.IsActive());
        // The transform's bars may move the canvas in the widget.
        SettleEvents(150);
        const std::vector<QPointF> path = c.path();
        MouseDrag(w.canvas, path, false);
        SettleEvents(150);
        const TCanvasPicture preview = Picture(w);
        MouseDrag(w.canvas, {path.back()}, true);
        w.canvas->applyTransform();
        ASSERT_FALSE(tool.IsActive());
        SettleEvents(150);
        const TCanvasPicture result = Picture(w);
        // The preview is the applied result, and the drag changed the picture.
        double change = 0;
        for (uint32_t ink : {kRedInk, kBlueInk}) {
            const TInk shown = FindInk(preview, ink, &result), applied = FindInk(result, ink, &preview);
            SCOPED_TRACE("preview " + Describe(shown) + ", applied " + Describe(applied));
            EXPECT_NEAR(shown.count, applied.count, applied.count * 0.03 + 20);
            EXPECT_NEAR(shown.x, applied.x, 1.0);
            EXPECT_NEAR(shown.y, applied.y, 1.0);
            const TInk moved = FindInk(result, ink), original = ink == kRedInk ? red0 : blue0;
            change = std::max(change, std::hypot(moved.x - original.x, moved.y - original.y) +
                                          std::abs(moved.count - original.count) / 100.0);
        }
        EXPECT_GT(change, 2.0);
        w.window->onEditUndo();
        SettleEvents(100);
    }
}

// A move-tool drag moves what it grabs by the distance dragged: the whole layer without a selection (a
// floating move), the selected pixels with one (a move through the transform).
TEST(CanvasWindowDrags, MoveToolDragMovesByTheDraggedDistance)
{
    ShownCanvasWindow w(TwoSquares());
    ShowWholeCanvasAtFullSize(w);
    w.window->toolAction(4)->trigger();
    SettleEvents(100);
    ASSERT_TRUE(CAppCore::Get()->GetToolState().IsMoveTool());
    const TInk red0 = FindInk(Picture(w), kRedInk);
    ASSERT_GT(red0.count, 2000);
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selection" : "layer");
        if (selected)
            w.Tools()->SelectRect(20, 30, 70, 70, 70, 70, 0);
        const QPointF from = At(w, TPointD(55, 65));
        const std::vector<QPointF> path = Line(from, from + QPointF(30, 20));
        MouseDrag(w.canvas, path, false);
        SettleEvents(100);
        const TInk dragging = FindInk(Picture(w), kRedInk);
        MouseDrag(w.canvas, {path.back()}, true);
        SettleEvents(100);
        const TInk released = FindInk(Picture(w), kRedInk);
        for (const TInk& red : {dragging, released}) {
            EXPECT_NEAR(red.x - red0.x, 30, 1.0) << Describe(red);
            EXPECT_NEAR(red.y - red0.y, 20, 1.0) << Describe(red);
        }
        if (selected)
            w.canvas->applyTransform();
        else
            w.Tools()->FinishMove(true);
        w.window->onEditUndo();
        SettleEvents(100);
    }
}
