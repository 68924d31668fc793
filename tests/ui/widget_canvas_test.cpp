#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/tool_controller.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/document_holder.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/tablet_state.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "fileio/auto_save_manager.h"
#include "tools/base/snap.h"
#include "ui/canvas/widget_canvas.h"
#include "ui_application.h"

namespace {

constexpr int kCanvasW = 160;
constexpr int kCanvasH = 120;

// A canvas window on a private core with a round pen of radius 4, its host recording the panel refreshes
// and the benchmark log and giving the auto-save ids (when newAutoSaveId is given).
struct CanvasWindow {
    CAppCore core;
    CBrushInfo brush;
    TMainWindowHost host;
    int refreshed = 0;
    QStringList bench;
    std::unique_ptr<WidgetCanvas> widget;

    explicit CanvasWindow(bool threaded, std::function<int64_t()> newAutoSaveId = {})
    {
        UiTestApplication();
        core.GetViewOptions().threadedInput = threaded;
        brush.SetKindPen();
        brush.SetSimple(4.0, false, false, 0.0);
        brush.curR = 4.0;
        core.GetPaintContext().SetCurrentBrush(&brush);
        core.GetToolState().SetBrush();
        core.GetSnapRuler().kind = CSnapRuler::kOff;
        host.mangaUpdate = [this](int flags) { refreshed |= flags; };
        host.addBenchLog = [this](const QString& line) { bench << line; };
        host.addBenchLogLines = [this](const QStringList& lines) { bench += lines; };
        host.newAutoSaveId = std::move(newAutoSaveId);
        widget = std::make_unique<WidgetCanvas>(&core, &host);
        widget->GetController()->ResetCanvas(kCanvasW, kCanvasH, kLayer32bpp, 350);
        widget->resize(kCanvasW + 40, kCanvasH + 40);
        widget->show();
    }
    ~CanvasWindow() { widget.reset(); }

    CCanvasController& Canvas() { return *widget->GetController(); }
    CDocument& Doc() { return *Canvas().GetDocument(); }
    QPointF At(double cx, double cy) const
    {
        const TPointD p = widget->GetController()->GetView()->CanvasToWindow(TPointD(cx, cy));
        return QPointF(p.x, p.y);
    }
    uint32_t Alpha(int x, int y)
    {
        uint32_t value = 0;
        Doc().GetLayer(0)->GetTiles32().GetPixel(&value, x, y);
        return value >> 24;
    }
    // The queued stroke drained and the brush timer's tick run, as the event loop would.
    void Settle()
    {
        ASSERT_TRUE(widget->GetInputThread().WaitUntilIdle(5000));
        widget->timerBrush();
        QCoreApplication::processEvents();
    }
};

void Send(QWidget& widget, QEvent& event) { QCoreApplication::sendEvent(&widget, &event); }

// A horizontal stroke across the canvas by one input kind.
using TStrokeDriver = std::function<void(CanvasWindow&, const std::vector<QPointF>&)>;

void MouseStroke(CanvasWindow& w, const std::vector<QPointF>& points)
{
    for (size_t i = 0; i < points.size(); ++i) {
        const QEvent::Type type = i == 0                   ? QEvent::MouseButtonPress
                                  : i + 1 == points.size() ? QEvent::MouseButtonRelease
                                                           : QEvent::MouseMove;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, points[i], points[i], type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, Qt::NoModifier);
        Send(*w.widget, event);
    }
}

void TabletStroke(CanvasWindow& w, const std::vector<QPointF>& points)
{
    for (size_t i = 0; i < points.size(); ++i) {
        const QEvent::Type type = i == 0                   ? QEvent::TabletPress
                                  : i + 1 == points.size() ? QEvent::TabletRelease
                                                           : QEvent::TabletMove;
        QTabletEvent event(type, points[i], points[i], QTabletEvent::Stylus, QTabletEvent::Pen, 0.75, 0, 0, 0, 0,
                           0, Qt::NoModifier, 1, Qt::LeftButton,
                           type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        Send(*w.widget, event);
        EXPECT_TRUE(event.isAccepted());
    }
}

void TouchStroke(CanvasWindow& w, const std::vector<QPointF>& points)
{
    static QTouchDevice device;
    device.setType(QTouchDevice::TouchScreen);
    w.core.SetSingleTouchPaint(true);
    for (size_t i = 0; i < points.size(); ++i) {
        const bool first = i == 0, last = i + 1 == points.size();
        QTouchEvent::TouchPoint point(5);
        point.setPos(points[i]);
        point.setScreenPos(points[i]);
        point.setPressure(0.5);
        point.setState(first ? Qt::TouchPointPressed : last ? Qt::TouchPointReleased : Qt::TouchPointMoved);
        QTouchEvent event(first ? QEvent::TouchBegin : last ? QEvent::TouchEnd : QEvent::TouchUpdate, &device,
                          Qt::NoModifier, point.state(), {point});
        Send(*w.widget, event);
    }
}

}  // namespace

TEST(WidgetCanvas, OnePenStrokePaintsThroughTheWindowThreadedAndDirect)
{
    struct Case {
        const char* name;
        bool threaded;
        TStrokeDriver drive;
    };
    const Case cases[] = {
        {"mouse direct", false, MouseStroke},   {"mouse threaded", true, MouseStroke},
        {"tablet direct", false, TabletStroke}, {"tablet threaded", true, TabletStroke},
        {"touch direct", false, TouchStroke},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasWindow w(c.threaded);
        EXPECT_EQ(w.widget->IsBrushTimerActive(), c.threaded);
        std::atomic<int> queued{0};
        w.widget->GetInputThread().SetDispatchHookForTest([&](const koru::TCanvasInputEvent&) { ++queued; });
        std::vector<QPointF> points;
        for (int x = 20; x <= 140; x += 6)
            points.push_back(w.At(x, 60));
        c.drive(w, points);
        w.Settle();
        // Threaded, the stroke went through the worker's queue; direct, none of it did.
        if (c.threaded)
            EXPECT_GT(queued.load(), 2);
        else
            EXPECT_EQ(queued.load(), 0);

        EXPECT_FALSE(w.widget->GetRecord().IsInputBusy());
        EXPECT_EQ(w.Doc().GetLayer(0) != nullptr, true);
        for (int x : {24, 80, 136})
            EXPECT_GT(w.Alpha(x, 60), 0u) << x;
        EXPECT_EQ(w.Alpha(80, 20), 0u);
        EXPECT_EQ(w.Alpha(80, 100), 0u);
        EXPECT_EQ(w.Canvas().GetHolder()->undo->GetStepCount(), 1);
        EXPECT_NE(w.refreshed, 0);
        EXPECT_FALSE(w.Canvas().IsStroking());
        // The window paints the stroke from the view's screen image.
        const QImage shot = w.widget->grab().toImage();
        ASSERT_EQ(shot.width(), w.widget->width());
        const QPoint on = w.At(80, 60).toPoint(), off = w.At(80, 20).toPoint();
        EXPECT_LT(qGray(shot.pixel(on)), 64) << on.x() << "," << on.y();
        EXPECT_GT(qGray(shot.pixel(off)), 192) << off.x() << "," << off.y();
    }
}

TEST(WidgetCanvas, TabletSamplesWriteTheTabletStateAndAReleaseWritesTheBenchmarkLog)
{
    CanvasWindow w(false);
    std::vector<QPointF> points = {w.At(30, 30), w.At(60, 40), w.At(90, 50)};
    TabletStroke(w, points);
    const CTabletState& tablet = w.core.GetTabletState();
    EXPECT_DOUBLE_EQ(tablet.GetX(), points.back().x());
    EXPECT_DOUBLE_EQ(tablet.GetY(), points.back().y());
    EXPECT_GT(tablet.GetAltitude(), 0.0);
    ASSERT_GE(w.bench.size(), 2);
    EXPECT_EQ(w.bench.mid(0, 2), QStringList({"", "Brush Bench:"}));
    EXPECT_TRUE(w.bench.contains(QStringLiteral("View Bench:")));
    // A tablet press sets the pointer tool's pen-contact flag, its release clears it.
    const CPointerTool& pointer = w.Canvas().GetToolController()->GetPointerTool();
    EXPECT_FALSE(pointer.IsPenContact());
    TabletStroke(w, {points[0]});
    EXPECT_TRUE(pointer.IsPenContact());
    TabletStroke(w, {points[0], points[1]});
    EXPECT_FALSE(pointer.IsPenContact());

    // Without pointer pressure the tablet event is left for Qt to deliver as a mouse.
    w.core.GetViewOptions().SetTabletMode(2);
    QTabletEvent event(QEvent::TabletPress, points[0], points[0], QTabletEvent::Stylus, QTabletEvent::Pen, 0.5, 0, 0,
                       0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton, Qt::LeftButton);
    Send(*w.widget, event);
    EXPECT_FALSE(event.isAccepted());
}

TEST(WidgetCanvas, WheelZoomsAndScrollBarsPanTheView)
{
    CanvasWindow w(false);
    CViewTransform& transform = w.Canvas().GetView()->GetTransform();
    const double zoom = transform.GetZoom();
    const QPointF centre(w.widget->width() / 2.0, w.widget->height() / 2.0);
    QWheelEvent in(centre, centre, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                   false);
    Send(*w.widget, in);
    EXPECT_GT(transform.GetZoom(), zoom);

    // Zoomed in, the canvas outgrows the window: moving a bar pans the view.
    auto bars = w.widget->findChildren<QScrollBar*>();
    ASSERT_EQ(bars.size(), 2);
    QScrollBar* horizontal = bars[0]->orientation() == Qt::Horizontal ? bars[0] : bars[1];
    ASSERT_GT(horizontal->maximum(), horizontal->minimum());
    const TPointD before = w.Canvas().GetView()->CanvasToWindow(TPointD(0, 0));
    horizontal->setValue(horizontal->minimum());
    const TPointD after = w.Canvas().GetView()->CanvasToWindow(TPointD(0, 0));
    EXPECT_NE(before.x, after.x);
}

TEST(WidgetCanvas, AResizeWhileTheInputThreadIsBusyIsAppliedOnceItIsFree)
{
    CanvasWindow w(true);
    CCanvasView& view = *w.Canvas().GetView();
    const int width = view.GetViewWidth(), height = view.GetViewHeight();
    ASSERT_GT(width, 0);
    // The worker holds the first queued event until the test lets it go.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> held{false};
    w.widget->GetInputThread().SetDispatchHookForTest([&](const koru::TCanvasInputEvent&) {
        held = true;
        released.wait();
    });
    w.widget->pointerDown(w.At(20, 60).x(), w.At(20, 60).y(), 1.0, -1, kSourceMouse);
    QElapsedTimer waited;
    waited.start();
    while (!held && waited.elapsed() < 5000)
        std::this_thread::yield();
    ASSERT_TRUE(held.load());
    ASSERT_TRUE(w.widget->GetInputThread().IsBusy());
    w.widget->resize(w.widget->width() + 60, w.widget->height() + 30);
    QCoreApplication::processEvents();
    w.widget->timerBrush();
    // Not under the queued stroke.
    EXPECT_EQ(view.GetViewWidth(), width);
    EXPECT_EQ(view.GetViewHeight(), height);
    EXPECT_TRUE(w.widget->IsBrushTimerActive());
    w.widget->pointerUp(w.At(100, 60).x(), w.At(100, 60).y(), 1.0, -1, kSourceMouse);
    release.set_value();
    w.Settle();
    EXPECT_EQ(view.GetViewWidth(), width + 60);
    EXPECT_EQ(view.GetViewHeight(), height + 30);
    EXPECT_EQ(w.Canvas().GetHolder()->undo->GetStepCount(), 1);
}

TEST(WidgetCanvas, EachCanvasGivesItsHolderAnAutoSaveIdOfItsOwn)
{
    // The host's ids: the auto-save manager's, on a clock past the 32-bit seconds (2040-01-01).
    const int64_t t2040 = 2208988800;
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    AutoSaveManager manager;
    manager.SetDataFolder(data.path() + "/");
    const auto fromManager = [&] { return manager.NewAutoSaveId(t2040); };
    {
        CanvasWindow a(false, fromManager), b(false, fromManager);
        EXPECT_EQ(a.Canvas().GetHolder()->autoSaveId, t2040);
        EXPECT_EQ(b.Canvas().GetHolder()->autoSaveId, t2040 + 1);
    }
    // Without the host's: the time in seconds, still one id per canvas.
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    CanvasWindow a(false), b(false);
    const int64_t idA = a.Canvas().GetHolder()->autoSaveId, idB = b.Canvas().GetHolder()->autoSaveId;
    EXPECT_GE(idA, now);
    EXPECT_GT(idB, idA);
}
