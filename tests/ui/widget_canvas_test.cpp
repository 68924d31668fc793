/*
 * Drives a real canvas window with made-up Qt events, or with direct calls to its pointer, key and
 * layout methods, and checks what comes out: layer pixels, undo steps, view geometry and calls to
 * the host. Tests build a window on a core of its own, set the host callbacks they need and feed
 * it points mapped from canvas to window coordinates. With threaded input off, a stroke has run
 * when the send returns. With it on, events queue for a worker, so a test first waits for the
 * worker and then runs the brush timer's tick before it reads results.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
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
#include "canvas/screen_view.h"
#include "tools/transform_tool.h"
#include "canvas/base/key_history.h"
#include "canvas/base/brush_display.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "fileio/auto_save_manager.h"
#include "tools/base/snap.h"
#include "ui/canvas/widget_canvas.h"
#include "ui_application.h"

namespace {

// The window is made 40 larger each way. With bars of 20 at display scale 1 the view is 180x140,
// enough for the whole 160x120 canvas.
constexpr int kCanvasW = 160;
constexpr int kCanvasH = 120;

// A canvas window on a private core with a round pen of radius 4, its host recording the panel refreshes
// and the benchmark log and giving the auto-save ids (when newAutoSaveId is given).
struct CanvasWindow {
    CAppCore core;
    // The paint context is given this brush's address, so the brush has to live as long as the
    // core uses it; tests change its radius here directly.
    CBrushInfo brush;
    // The window is given a pointer to this host, so a callback assigned after construction still
    // takes effect.
    TMainWindowHost host;
    // Flags of all refreshes ORed together, so non-zero means that at least one refresh carried a
    // flag.
    int refreshed = 0;
    QStringList bench;
    std::unique_ptr<WidgetCanvas> widget;

    // Sets up the core, the brush and the host callbacks before the window exists, because its
    // construction already depends on them: the brush timer's state follows threadedInput, and the
    // auto-save id comes from the host.
    explicit CanvasWindow(bool threaded, std::function<int64_t()> newAutoSaveId = {})
    {
        // Qt needs its application object before the first widget is made.
        UiTestApplication();
        core.GetViewOptions().threadedInput = threaded;
        brush.SetKindPen();
        brush.SetSimple(4.0, false, false, 0.0);
        brush.curR = 4.0;
        core.GetPaintContext().SetCurrentBrush(&brush);
        core.GetToolState().SetBrush();
        // With snapping off, a stroke runs along the points it is given, so pixels can be checked
        // at known places.
        core.GetSnapRuler().kind = CSnapRuler::kOff;
        // The callbacks capture this, so the struct must stay where it was built. The unique_ptr
        // member rules out copying, and the declared destructor leaves no implicit move.
        host.mangaUpdate = [this](int flags) { refreshed |= flags; };
        host.addBenchLog = [this](const QString& line) { bench << line; };
        host.addBenchLogLines = [this](const QStringList& lines) { bench += lines; };
        host.newAutoSaveId = std::move(newAutoSaveId);
        widget = std::make_unique<WidgetCanvas>(&core, &host);
        // The 32-bit layer kind matters to Alpha(), which reads the layer through its 32-bit
        // tiles.
        widget->GetController()->ResetCanvas(kCanvasW, kCanvasH, kLayer32bpp, 350);
        widget->resize(kCanvasW + 40, kCanvasH + 40);
        // Without this flag the window reports nothing when it paints.
        widget->setShownInWindow(true);
        widget->show();
    }
    // The window goes first, while the core, the brush and the host it points to are still alive.
    ~CanvasWindow() { widget.reset(); }

    CCanvasController& Canvas() { return *widget->GetController(); }
    CDocument& Doc() { return *Canvas().GetDocument(); }
    // Maps through the view's transform as it is now, so points taken before a zoom, a pan or a
    // new image are stale afterwards.
    QPointF At(double cx, double cy) const
    {
        const TPointD p = widget->GetController()->GetView()->CanvasToWindow(TPointD(cx, cy));
        return QPointF(p.x, p.y);
    }
    // Takes canvas coordinates, not window ones, and returns the top byte of the pixel. On the
    // threaded road call it after Settle(), when the worker has finished drawing.
    uint32_t Alpha(int x, int y)
    {
        uint32_t value = 0;
        Doc().GetLayer(0)->GetTiles32().GetPixel(&value, x, y);
        return value >> 24;
    }
    // The queued stroke drained and the brush timer's tick run, as the event loop would.
    void Settle()
    {
        // Waits up to five seconds. A failed ASSERT here leaves this helper alone, not the calling
        // test, which goes on with its own checks.
        ASSERT_TRUE(widget->GetInputThread().WaitUntilIdle(5000));
        // The tick has to follow the wait: work put off during a stroke, such as a resize, is not
        // applied by a tick that finds the worker busy.
        widget->timerBrush();
        QCoreApplication::processEvents();
    }
};

// sendEvent delivers before it returns, so the event can live on the caller's stack and its
// accepted flag can be read right afterwards.
void Send(QWidget& widget, QEvent& event) { QCoreApplication::sendEvent(&widget, &event); }

// A horizontal stroke across the canvas by one input kind.
using TStrokeDriver = std::function<void(CanvasWindow&, const std::vector<QPointF>&)>;

// A list of two points gives a press and a release with no move. A single point gives a press
// alone, since the first index is tested before the last, and an empty list sends nothing.
void MouseStroke(CanvasWindow& w, const std::vector<QPointF>& points)
{
    for (size_t i = 0; i < points.size(); ++i) {
        const QEvent::Type type = i == 0                   ? QEvent::MouseButtonPress
                                  : i + 1 == points.size() ? QEvent::MouseButtonRelease
                                                           : QEvent::MouseMove;
        // Qt reports the buttons still down after the event, so a release of the left button
        // carries none.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, points[i], points[i], type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, Qt::NoModifier);
        Send(*w.widget, event);
    }
}

// Sends each sample at pressure 0.75 with no tilt. A list of one point leaves the pen pressed,
// which the pen-contact checks use.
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
        // Left to Qt, which makes its mouse event of it: on the direct road that event drives the stroke,
        // with the pressure the sample noted.
        EXPECT_FALSE(event.isAccepted());
        // On the threaded road the tablet event alone drives the stroke; a mouse event on top of
        // it would feed the same point twice.
        if (w.core.GetViewOptions().threadedInput)
            continue;
        const QEvent::Type mouseType = type == QEvent::TabletPress     ? QEvent::MouseButtonPress
                                       : type == QEvent::TabletRelease ? QEvent::MouseButtonRelease
                                                                       : QEvent::MouseMove;
        // An event sent straight to the widget skips the step where Qt makes a mouse event of an
        // unaccepted tablet event, so that one is built here, marked as synthesized by Qt.
        QMouseEvent mouse(mouseType, points[i], points[i], points[i],
                          mouseType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          mouseType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier,
                          Qt::MouseEventSynthesizedByQt);
        Send(*w.widget, mouse);
    }
}

void TouchStroke(CanvasWindow& w, const std::vector<QPointF>& points)
{
    // The touch events keep a pointer to their device, so it is static and outlives them.
    static QTouchDevice device;
    device.setType(QTouchDevice::TouchScreen);
    // Turned on so that one finger draws.
    w.core.SetSingleTouchPaint(true);
    for (size_t i = 0; i < points.size(); ++i) {
        const bool first = i == 0, last = i + 1 == points.size();
        // The id stays the same from begin to end, which makes all the events one finger's track.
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
        // Atomic because the hook counts on the input thread while the test reads on its own.
        std::atomic<int> queued{0};
        w.widget->GetInputThread().SetDispatchHookForTest([&](const koru::TCanvasInputEvent&) { ++queued; });
        std::vector<QPointF> points;
        // From 20 to 140 in steps of 6 gives 21 points: a press, 19 moves and a release, all on
        // the canvas's middle row.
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
        // Three places near the start, the middle and the end show that the line has no missing
        // part. The two empty places checked next lie 40 rows away, far beyond the pen's radius of
        // 4.
        for (int x : {24, 80, 136})
            EXPECT_GT(w.Alpha(x, 60), 0u) << x;
        EXPECT_EQ(w.Alpha(80, 20), 0u);
        EXPECT_EQ(w.Alpha(80, 100), 0u);
        // The whole stroke makes one undo step, however many events it took.
        EXPECT_EQ(w.Canvas().GetHolder()->undo->GetStepCount(), 1);
        EXPECT_NE(w.refreshed, 0);
        EXPECT_FALSE(w.Canvas().IsStroking());
        // The window paints the stroke from the view's screen image.
        const QImage shot = w.widget->grab().toImage();
        // Equal widths mean that a window point can be used directly as a pixel position in the
        // grab.
        ASSERT_EQ(shot.width(), w.widget->width());
        const QPoint on = w.At(80, 60).toPoint(), off = w.At(80, 20).toPoint();
        // Below 64 counts as ink and above 192 as paper. The wide gap leaves room for smoothing
        // and scaling.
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
    // The tablet state keeps the last sample in window coordinates, so it is compared with the
    // mapped point and not with canvas position 90, 50.
    EXPECT_DOUBLE_EQ(tablet.GetX(), points.back().x());
    EXPECT_DOUBLE_EQ(tablet.GetY(), points.back().y());
    EXPECT_GT(tablet.GetAltitude(), 0.0);
    // Asserted first, because the next check takes the two leading lines: an empty one and the
    // heading.
    ASSERT_GE(w.bench.size(), 2);
    EXPECT_EQ(w.bench.mid(0, 2), QStringList({"", "Brush Bench:"}));
    EXPECT_TRUE(w.bench.contains(QStringLiteral("View Bench:")));
    // A tablet press sets the pointer tool's pen-contact flag, its release clears it.
    const CPointerTool& pointer = w.Canvas().GetToolController()->GetPointerTool();
    EXPECT_FALSE(pointer.IsPenContact());
    // A single point is a press without a release, so the flag stays set until the next full pair
    // of press and release.
    TabletStroke(w, {points[0]});
    EXPECT_TRUE(pointer.IsPenContact());
    TabletStroke(w, {points[0], points[1]});
    EXPECT_FALSE(pointer.IsPenContact());

    // Without pointer pressure the tablet event is left for Qt to deliver as a mouse.
    w.core.GetViewOptions().SetTabletMode(2);
    // The core is in tablet mode 2 by now, in which the mouse pressure also ignores the pen.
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
    // An angle of 120 units is one notch of a common wheel. With the default direction a negative
    // turn zooms in.
    QWheelEvent in(centre, centre, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                   false);
    Send(*w.widget, in);
    EXPECT_GT(transform.GetZoom(), zoom);

    // Zoomed in, the canvas outgrows the window: moving a bar pans the view.
    auto bars = w.widget->findChildren<QScrollBar*>();
    ASSERT_EQ(bars.size(), 2);
    // The order of the children is not relied on; the bar is picked by its orientation.
    QScrollBar* horizontal = bars[0]->orientation() == Qt::Horizontal ? bars[0] : bars[1];
    ASSERT_GT(horizontal->maximum(), horizontal->minimum());
    const TPointD before = w.Canvas().GetView()->CanvasToWindow(TPointD(0, 0));
    // A bar signals only when its value changes, so this pans because the zoom left the bar away
    // from its minimum.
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
    // A shared future, because the hook runs for every queued event and each run waits on it. Once
    // released, the later waits return at once.
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> held{false};
    w.widget->GetInputThread().SetDispatchHookForTest([&](const koru::TCanvasInputEvent&) {
        held = true;
        released.wait();
    });
    // Calling the window's own method skips the mouse event handling and goes straight to the
    // queue.
    w.widget->pointerDown(w.At(20, 60).x(), w.At(20, 60).y(), 1.0, -1, kSourceMouse);
    QElapsedTimer waited;
    waited.start();
    // Spins until the worker is inside the hook, so the resize below surely meets a busy thread.
    // The limit turns a worker that does not start into a failed assertion instead of a hang.
    while (!held && waited.elapsed() < 5000)
        std::this_thread::yield();
    ASSERT_TRUE(held.load());
    ASSERT_TRUE(w.widget->GetInputThread().IsBusy());
    w.widget->resize(w.widget->width() + 60, w.widget->height() + 30);
    QCoreApplication::processEvents();
    // A tick while the worker is held must leave the view alone, since the queued stroke is still
    // to be run against the old size. The timer stays active for a later try.
    w.widget->timerBrush();
    // Not under the queued stroke.
    EXPECT_EQ(view.GetViewWidth(), width);
    EXPECT_EQ(view.GetViewHeight(), height);
    EXPECT_TRUE(w.widget->IsBrushTimerActive());
    // Queued behind the held press, so the stroke can end by itself once the worker goes on.
    w.widget->pointerUp(w.At(100, 60).x(), w.At(100, 60).y(), 1.0, -1, kSourceMouse);
    // Has to come before Settle(), which would otherwise wait out its five seconds on a worker
    // that cannot move.
    release.set_value();
    w.Settle();
    // The bars keep their thickness, so the view grows by exactly what the window grew: 60 across
    // and 30 down.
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
    // The clock is frozen, so both windows ask within the same second and the manager has to tell
    // them apart by counting on: the second gets the time plus one.
    const auto fromManager = [&] { return manager.NewAutoSaveId(t2040); };
    {
        // Variables in one declaration are built from left to right, so a takes the first id.
        CanvasWindow a(false, fromManager), b(false, fromManager);
        EXPECT_EQ(a.Canvas().GetHolder()->autoSaveId, t2040);
        EXPECT_EQ(b.Canvas().GetHolder()->autoSaveId, t2040 + 1);
    }
    // Without the host's: the time in seconds, still one id per canvas.
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    CanvasWindow a(false), b(false);
    const int64_t idA = a.Canvas().GetHolder()->autoSaveId, idB = b.Canvas().GetHolder()->autoSaveId;
    EXPECT_GE(idA, now);
    // Holds even when both windows are made within one second, so the time alone is not the id.
    EXPECT_GT(idB, idA);
}

namespace {

// The display scale pinned for a test, put back after it.
struct ScopedDisplayScale {
    // A member's initializer runs before the constructor's body, so this keeps the old scale
    // before the new one is set.
    double previous = GetDisplayScale();
    explicit ScopedDisplayScale(double scale) { SetDisplayScale(scale); }
    ~ScopedDisplayScale() { SetDisplayScale(previous); }
};

// The input thread's dispatched events, as kind and pressure.
struct DispatchLog {
    // The hook appends on the input thread, so a reader has to hold this too.
    std::mutex mutex;
    std::vector<std::pair<int, double>> events;
    // The hook captures this log's address, so the log must outlive every event the thread still
    // dispatches.
    void Attach(koru::TamrelCanvasThread& input)
    {
        input.SetDispatchHookForTest([this](const koru::TCanvasInputEvent& e) {
            std::lock_guard<std::mutex> lock(mutex);
            events.emplace_back(e.kind, e.pressure);
        });
    }
};

}  // namespace

TEST(WidgetCanvas, LayoutGivesTheViewTheWindowLessTheBarsAndPlacesTheShareButtons)
{
    struct Case {
        double scale;
        int w, h;
        bool shareHidden;
        int viewW, viewH, bar;
    };
    // The view is the window less one bar each way, at least 1. At scale 1.5 a bar is 30, so
    // 200x160 leaves 170x130. At scale 1 a 20x20 window would leave 0x0 and gets 1x1.
    const Case cases[] = {
        {1.0, 200, 160, false, 180, 140, 20}, {1.0, 30, 30, false, 10, 10, 20}, {1.0, 20, 20, true, 1, 1, 20},
        {1.0, 5, 12, false, 1, 1, 20},        {2.0, 200, 160, true, 160, 120, 40}, {1.5, 200, 160, false, 170, 130, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3").arg(c.w).arg(c.h).arg(c.scale).toStdString());
        // Pinned before the window is built and, being declared first, put back after the window
        // is gone.
        ScopedDisplayScale scale(c.scale);
        CanvasWindow w(false);
        // Only the first button can be hidden here; the second stays visible in every case.
        w.host.hideShareButton = [&](int which) { return which == 0 && c.shareHidden; };
        w.widget->resize(c.w, c.h);
        // Called by hand because some cases ask for 200x160, the size the window already has. Such
        // a resize brings no event, and the new share button rule would not be read.
        w.widget->layoutCanvas();
        const CCanvasView& view = *w.Canvas().GetView();
        EXPECT_EQ(view.GetViewWidth(), c.viewW);
        EXPECT_EQ(view.GetViewHeight(), c.viewH);
        const auto bars = w.widget->findChildren<QScrollBar*>();
        ASSERT_EQ(bars.size(), 2);
        for (const QScrollBar* bar : bars) {
            // The vertical bar stops above the horizontal one, which takes the full width. In the
            // 5x12 window that leaves the vertical bar at x -15 with height 0, and the horizontal
            // one at y -8.
            if (bar->orientation() == Qt::Vertical)
                EXPECT_EQ(bar->geometry(), QRect(c.w - c.bar, 0, c.bar, std::max(0, c.h - c.bar)));
            else
                EXPECT_EQ(bar->geometry(), QRect(0, c.h - c.bar, c.w, c.bar));
        }
        const std::vector<TOverlayButton>& buttons = view.GetOverlayButtons();
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0].visible, !c.shareHidden);
        EXPECT_TRUE(buttons[1].visible);
        // The 32-pixel pictures scaled for the display, right-aligned beside the bar, stacked 8 apart.
        const int side = buttons[0].rect.w;
        // One pixel of slack allows for rounding of the scaled picture.
        EXPECT_NEAR(side, 32 * c.scale, 1.0);
        EXPECT_EQ(buttons[0].rect.h, side);
        // At scale 1 and width 200 this is 200 - 32 - 20 - 8 = 140. The second button has the same
        // x and stands at y 8 + 32 + 8 = 48, or at 8 when the first is hidden.
        EXPECT_EQ(buttons[0].rect.x, c.w - side - c.bar - 8);
        EXPECT_EQ(buttons[0].rect.y, 8);
        EXPECT_EQ(buttons[1].rect.x, c.w - side - c.bar - 8);
        EXPECT_EQ(buttons[1].rect.y, c.shareHidden ? 8 : 8 + side + 8);
    }
}

TEST(WidgetCanvas, APressOnAVisibleShareButtonRunsItsMenuAndStartsNoStroke)
{
    CanvasWindow w(false);
    int menus = 0;
    // A reference into the view's own list, so the changes reach the window directly. A layout
    // would place the button anew, so none may run before the presses.
    TOverlayButton& share = w.Canvas().GetView()->GetOverlayButtons()[0];
    share.rect = TRect(40, 40, 24, 24);
    share.visible = true;
    share.callback = [&] { ++menus; };
    // Window coordinates, inside the square that runs from 40 to 64.
    w.widget->pointerDown(50, 50, 1.0, -1, kSourceMouse);
    w.widget->pointerUp(50, 50, 1.0, -1, kSourceMouse);
    // Press and release together run the menu once.
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(w.Canvas().GetHolder()->undo->GetStepCount(), 0);
    // Hidden, the same press paints.
    share.visible = false;
    w.widget->pointerDown(50, 50, 1.0, -1, kSourceMouse);
    w.widget->pointerUp(52, 50, 1.0, -1, kSourceMouse);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(w.Canvas().GetHolder()->undo->GetStepCount(), 1);
}

TEST(WidgetCanvas, TabletSamplesRunThePenStateMachineOnTheInputThread)
{
    // The samples are a hover, a press, two moves, a release and another hover. The first hover
    // finds the thread idle and is not in the queue. The press goes in with pressure 0 in both
    // cases. After it the samples' own pressures count when pressure is on, and 1.0 replaces them
    // when it is off.
    struct Case {
        bool usePressure;
        std::vector<std::pair<int, double>> queued;  // kind and pressure of what reached the thread
    };
    using E = koru::TCanvasInputEvent;
    const Case cases[] = {
        // The last sample, pen up at pressure 0, is a hover move: queued behind the stroke while the thread
        // still runs it, else taken on the window's thread at once (which of the two is a matter of timing).
        {true, {{E::kPress, 0.0}, {E::kMove, 0.6}, {E::kMove, 0.8}, {E::kRelease, 0.0}, {E::kMove, 0.0}}},
        {false, {{E::kPress, 0.0}, {E::kMove, 1.0}, {E::kMove, 1.0}, {E::kRelease, 1.0}, {E::kMove, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usePressure ? "pressure on" : "pressure off");
        CanvasWindow w(true);
        // Set before the first sample, since it decides the pressure the queued events carry.
        w.core.GetPaintContext().usePressure = c.usePressure;
        DispatchLog log;
        log.Attach(w.widget->GetInputThread());
        // Pressure 0 means that the pen is up: going from 0.0 to 0.5 starts the stroke, and going
        // from 0.8 to 0.0 ends it.
        const double pressures[] = {0.0, 0.5, 0.6, 0.8, 0.0, 0.0};
        const bool downAfter[] = {false, true, true, true, false, false};
        double x = 30;
        for (size_t i = 0; i < 6; ++i) {
            // Each sample moves 10 further, from 40 to 90, so no two fall on the same place.
            const QPointF at = w.At(x += 10, 60);
            TStrokePoint point;
            point.x = at.x();
            point.y = at.y();
            point.pressure = pressures[i];
            w.widget->tabletSample(point);
            // The pen state changes as the sample arrives, without waiting for the worker to run
            // it.
            EXPECT_EQ(w.widget->isPenDown(), downAfter[i]) << i;
        }
        w.Settle();
        std::lock_guard<std::mutex> lock(log.mutex);
        // The expected list without its last hover move, for the run in which the thread was
        // already idle when that move came.
        const std::vector<std::pair<int, double>> stroke(c.queued.begin(), c.queued.end() - 1);
        // The length decides which list to compare with; both outcomes are right.
        if (log.events.size() == stroke.size())
            EXPECT_EQ(log.events, stroke);
        else
            EXPECT_EQ(log.events, c.queued);
        // The hovers before and after the pen's contact add no step of their own.
        EXPECT_EQ(w.Canvas().GetHolder()->undo->GetStepCount(), 1);
    }
}

TEST(WidgetCanvas, MouseEventsAreTakenAndCarryPressureByTheTabletModeAndThePointerFlags)
{
    struct Case {
        bool threaded;
        int tabletMode;
        bool penInProximity, pointerPenPressure;
        bool accepted;
        double pressPressure, releasePressure;
    };
    // Among these cases a mouse event is refused when input is threaded, the host reports pen
    // pressure and the tablet mode is not 1. The pen's 0.4 is used while it is in proximity in
    // modes 0 and 1, with 0 on release. Mode 2, or no pen near, gives the mouse's full 1.0.
    const Case cases[] = {
        {false, 0, false, true, true, 1.0, 1.0},  {true, 0, false, false, true, 1.0, 1.0},
        {true, 0, false, true, false, 1.0, 1.0},  {true, 2, false, true, false, 1.0, 1.0},
        {true, 1, false, true, true, 1.0, 1.0},   {true, 0, true, false, true, 0.4, 0.0},
        {false, 1, true, false, true, 0.4, 0.0},  {false, 2, true, false, true, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threaded << c.tabletMode << c.penInProximity << c.pointerPenPressure);
        CanvasWindow w(c.threaded);
        w.core.GetViewOptions().SetTabletMode(c.tabletMode);
        if (c.penInProximity)
            w.core.GetTabletState().EnterProximity();
        // Leaves 0.4 as the last pen pressure, so a result of 1.0 shows that the sample was not
        // used.
        w.core.GetTabletState().SetSample(0, 0, 0.4, 1.0);
        w.host.pointerPenPressure = [&] { return c.pointerPenPressure; };
        EXPECT_EQ(w.widget->isMouseAccepted(), c.accepted);
        // The argument tells whether the pressure is for a release.
        EXPECT_DOUBLE_EQ(w.widget->mousePressure(false), c.pressPressure);
        EXPECT_DOUBLE_EQ(w.widget->mousePressure(true), c.releasePressure);
    }
    // While a pen drives pointer messages, Qt's mouse events are dropped with their log line.
    CanvasWindow w(false);
    QStringList log;
    w.host.addDebugLogLines = [&](const QStringList& lines) { log += lines; };
    // Set after construction, so it governs the stroke that follows.
    w.host.pointerInputActive = [] { return true; };
    MouseStroke(w, {w.At(20, 60), w.At(60, 60), w.At(100, 60)});
    // The log lines alone would not prove the drop; the unchanged history shows that nothing was
    // drawn.
    EXPECT_EQ(w.Canvas().GetHolder()->undo->GetStepCount(), 0);
    EXPECT_TRUE(log.contains("mousePress Canceled"));
    EXPECT_TRUE(log.contains("mouseRelease Canceled"));
}

TEST(WidgetCanvas, ARightButtonStrokeBlocksPressesAndLeftReleasesUntilItEnds)
{
    CanvasWindow w(false);
    const QPointF a = w.At(30, 60), b = w.At(90, 60);
    // A right press during a left stroke still starts.
    w.widget->pointerDown(a.x(), a.y(), 1.0, -1, kSourceMouse);
    // Comes while the left stroke is still open; from here on the right button owns the stroke.
    w.widget->pointerDown(a.x(), a.y(), 1.0, -1, kSourceRightButton);
    EXPECT_TRUE(w.widget->isRightButtonStroke());
    // Now a left release is dropped, and so is any press.
    w.widget->pointerUp(b.x(), b.y(), 1.0, -1, kSourceMouse);
    EXPECT_TRUE(w.widget->isRightButtonStroke());
    // Dropped, since the right stroke is still running, so the single release below is enough to
    // end it.
    w.widget->pointerDown(a.x(), a.y(), 1.0, -1, kSourceRightButton);
    w.widget->pointerUp(b.x(), b.y(), 1.0, -1, kSourceRightButton);
    EXPECT_FALSE(w.widget->isRightButtonStroke());
    // Its release puts the pen's fourth value back to upright.
    EXPECT_DOUBLE_EQ(w.core.GetTabletState().GetAltitude(), 1.0);
    // The pen leaving also ends the block.
    w.widget->pointerDown(a.x(), a.y(), 1.0, -1, kSourceRightButton);
    // Asserted so that the check after the proximity event cannot pass for want of a running
    // right-button stroke.
    ASSERT_TRUE(w.widget->isRightButtonStroke());
    QTabletEvent leave(QEvent::TabletLeaveProximity, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen, 0,
                       0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::NoButton, Qt::NoButton);
    // Qt sends proximity events to the application and not to a widget, so the handler is called
    // directly.
    w.widget->onTabletProximity(&leave);
    EXPECT_FALSE(w.widget->isRightButtonStroke());
    w.widget->pointerUp(b.x(), b.y(), 1.0, -1, kSourceRightButton);
}

TEST(WidgetCanvas, TheWheelStepsOncePer120UnitsAndOnlyWhenAllowed)
{
    CanvasWindow w(false);
    const CViewTransform& transform = w.Canvas().GetView()->GetTransform();
    const QPointF centre(60, 60);
    // Sends one turn and returns the zoom after it. The event is handled before the send returns,
    // so the value is current.
    const auto wheel = [&](QPoint angle, QPoint pixel = QPoint()) {
        QWheelEvent event(centre, centre, pixel, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        Send(*w.widget, event);
        return transform.GetZoom();
    };
    const double start = transform.GetZoom();
    // Half a notch is kept but does not zoom yet. The exact comparison holds because the zoom is
    // not touched.
    EXPECT_EQ(wheel(QPoint(0, -60)), start);
    // The second half brings the sum to -120, which makes one step.
    const double one = wheel(QPoint(0, -60));
    EXPECT_GT(one, start);
    EXPECT_EQ(wheel(QPoint(0, 0)), one);
    w.host.wheelForbidden = [] { return true; };
    // A full notch, which would have zoomed if the host had allowed it.
    EXPECT_EQ(wheel(QPoint(0, -120)), one);
    // An empty callback counts as no ban, so the last turn below acts again.
    w.host.wheelForbidden = nullptr;
    // Reversed: the same turn zooms out.
    w.core.GetViewOptions().wheelSwitch = true;
    EXPECT_LT(wheel(QPoint(0, -120)), one);
}

TEST(WidgetCanvas, KeysReachTheToolControllerExceptTheZoomChordAndAutoRepeats)
{
    CanvasWindow w(false);
    const CKeyStateHistory& keys = w.Canvas().GetToolController()->GetKeyHistory();
    std::vector<bool> layerListKeys;  // the layer list's Ctrl frame follows every handled key
    w.host.layerListKeyState = [&](bool pressed) { layerListKeys.push_back(pressed); };
    const double zoom = w.Canvas().GetView()->GetTransform().GetZoom();
    // Ctrl and semicolon zoom in. The window uses the chord up itself, so the key history does not
    // see it as held.
    QKeyEvent chord(QEvent::KeyPress, Qt::Key_Semicolon, Qt::ControlModifier);
    w.widget->keyPress(&chord);
    EXPECT_GT(w.Canvas().GetView()->GetTransform().GetZoom(), zoom);
    EXPECT_TRUE(keys.isNoKeyHeld());
    // The last argument marks the event as an auto-repeat, which is what gets it ignored.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(), true);
    w.widget->keyPress(&repeat);
    EXPECT_TRUE(keys.isNoKeyHeld());
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    w.widget->keyPress(&a);
    // Qt's code for a letter key is the letter's capital in ASCII, so it can be compared with 'A'.
    EXPECT_TRUE(keys.isOnlyKeyHeld('A'));
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    w.widget->keyRelease(&up);
    EXPECT_TRUE(keys.isNoKeyHeld());
    // Two entries, for the press and the release of A: neither the chord nor the auto-repeat
    // reached the layer list.
    EXPECT_EQ(layerListKeys, (std::vector<bool>{true, false}));

    // While the input thread holds a queued stroke, keys are dropped.
    CanvasWindow t(true);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // Holds the worker at the first event, so the thread is surely still busy when the key
    // arrives.
    t.widget->GetInputThread().SetDispatchHookForTest([&](const koru::TCanvasInputEvent&) { released.wait(); });
    t.widget->pointerDown(t.At(20, 60).x(), t.At(20, 60).y(), 1.0, -1, kSourceMouse);
    // Busy from the moment an event is queued, so there is no need to wait for the worker to pick
    // it up.
    ASSERT_TRUE(t.widget->GetInputThread().IsBusy());
    t.widget->keyPress(&a);
    EXPECT_TRUE(t.Canvas().GetToolController()->GetKeyHistory().isNoKeyHeld());
    // Ends the held stroke, so that the window is torn down with nothing left open.
    t.widget->pointerUp(t.At(60, 60).x(), t.At(60, 60).y(), 1.0, -1, kSourceMouse);
    release.set_value();
    t.Settle();
}

TEST(WidgetCanvas, TwoViewsOfADocumentAreNumberedAndTheLastCloseDropsTheAutoSave)
{
    CanvasWindow w(false);
    // Built on the first window's holder, so both show one document and share its undo history and
    // auto-save id.
    auto second = std::make_unique<WidgetCanvas>(&w.core, w.Canvas().GetHolder(), &w.host);
    ASSERT_TRUE(second->IsReady());
    std::vector<int64_t> discarded;
    w.host.discardAutoSave = [&](int64_t id) { discarded.push_back(id); };
    // This host is shared by the whole program, so it is kept here and put back once the titles
    // are checked. The list below refers to locals of this test and must not outlive them.
    const TMainWindowHost saved = MainWindowHost();
    MainWindowHost().canvasList = [&] {
        return std::vector<TCanvasRecord*>{&w.widget->GetRecord(), &second->GetRecord()};
    };
    // The number comes from the window's place in the list: the first gets #1 and the second #2.
    w.widget->updateTitle();
    second->updateTitle();
    EXPECT_EQ(w.widget->windowTitle(), QStringLiteral("Untitled #1"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Untitled #2"));
    MainWindowHost() = saved;
    EXPECT_EQ(second->autoSaveId(), w.widget->autoSaveId());
    // Copied now, because the holder may be gone by the time the discarded id is compared.
    const int64_t id = w.Canvas().GetHolder()->autoSaveId;

    int closedSignals = 0;
    QObject::connect(second.get(), &WidgetCanvas::closed, [&](WidgetCanvas*) { ++closedSignals; });
    EXPECT_TRUE(second->close());
    EXPECT_EQ(closedSignals, 1);
    second.reset();
    // The document still has a window, so its auto-save has to stay.
    EXPECT_TRUE(discarded.empty());
    EXPECT_TRUE(w.widget->close());
    w.widget.reset();
    // Exactly one entry: the id is discarded once, at the last close.
    EXPECT_EQ(discarded, std::vector<int64_t>{id});
}

TEST(WidgetCanvas, UnsavedChangesFollowTheHistoryEvenWhenItIsEmptied)
{
    CanvasWindow w(false);
    EXPECT_FALSE(w.widget->hasUnsavedChanges());
    int asked = 0;
    // Counts the questions and answers 2, on which close() keeps the window open.
    w.host.askYesNoCancel = [&](const QString&) { ++asked; return 2; };
    MouseStroke(w, {w.At(20, 60), w.At(60, 60), w.At(100, 60)});
    EXPECT_TRUE(w.widget->hasUnsavedChanges());
    // The memory release empties the history; the document is still unsaved.
    w.Canvas().GetHolder()->undo->Clear();
    // A step count of zero is therefore not proof that the document is saved.
    EXPECT_TRUE(w.widget->hasUnsavedChanges());
    EXPECT_FALSE(w.widget->close());
    EXPECT_EQ(asked, 1);
    // A written setting alone asks too.
    CanvasWindow fresh(false);
    fresh.widget->settingsChanged = true;
    EXPECT_TRUE(fresh.widget->hasUnsavedChanges());
    // Cleared again so that the close below succeeds without a question; this window's host has no
    // callback to answer one.
    fresh.widget->settingsChanged = false;
    EXPECT_TRUE(fresh.widget->close());
}

TEST(WidgetCanvas, TheBrushCircleIsOddSizedAndRepaintsItsOldAndNewPlace)
{
    // The diameter is the size times the zoom. 9.5 at zoom 1 rounds to 10 and becomes 11 to be
    // odd, while the centred circle cuts it to 9. 3.0 at zoom 0.5 is 1.5, which gives 2 and then
    // 3, against 1 for the centred one.
    struct Case {
        double zoom, size;
        int pointer, centred;
    };
    // The pointer's circle: halves away from zero, then odd; the centred one: cut.
    const Case cases[] = {{1.0, 10.0, 11, 10}, {1.0, 9.5, 11, 9}, {1.0, 1.0, 1, 1}, {2.0, 4.0, 9, 8},
                          {0.5, 3.0, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.size);
        CanvasWindow w(false);
        // The zoom is set before the circle is updated, as the diameter depends on both.
        w.Canvas().GetView()->GetNavigator().ZoomToKeepCentre(c.zoom);
        w.brush.curR = c.size;
        w.widget->updateBrushCircle(c.size, true);
        EXPECT_EQ(w.widget->brushCircleDiameter(false), c.pointer);
        EXPECT_EQ(w.widget->brushCircleDiameter(true), c.centred);
    }
    CanvasWindow w(false);
    w.brush.curR = 10.0;
    w.core.GetViewOptions().brushSizeCursor = true;
    QEvent enter(QEvent::Enter);
    Send(*w.widget, enter);
    EXPECT_FALSE(w.widget->wantsBrushCircle());  // no place of the pointer seen yet
    // The position is cut to whole pixels: 50.7, 40.2 becomes 50, 40.
    w.widget->pointerMove(50.7, 40.2, 1.0, -1, kSourceMouse);
    ASSERT_TRUE(w.widget->wantsBrushCircle());
    // Diameter 11 reaches 5 pixels to each side, and a margin of 8 is added all round: left 37,
    // top 27, and 27 in width and height.
    EXPECT_EQ(w.widget->lastCircleRect(), TRect(50 - 5 - 8, 40 - 5 - 8, 11 + 16, 11 + 16));
    // Two rings round the pointer: dark outside, white one pixel inside.
    const QImage shot = w.widget->grab().toImage();
    // The dark ring is met at x 44 and the white one at x 45, on the row just above the pointer.
    EXPECT_EQ(shot.pixel(50 - 6, 40 - 1) & 0xFFFFFF, 0x202020u);
    EXPECT_EQ(shot.pixel(50 - 5, 40 - 1) & 0xFFFFFF, 0xFFFFFFu);
    // Over a share button the circle goes, and the window is repainted once for the change.
    QStringList log;
    w.host.addDebugLogLines = [&](const QStringList& lines) { log += lines; };
    TOverlayButton& share = w.Canvas().GetView()->GetOverlayButtons()[0];
    share.rect = TRect(100, 10, 30, 30);
    share.visible = true;
    w.widget->pointerMove(110, 20, 1.0, -1, kSourceMouse);
    EXPECT_FALSE(w.widget->wantsBrushCircle());
    w.widget->pointerMove(111, 20, 1.0, -1, kSourceMouse);
    // Both moves lie on the button, and only the first crossed its edge, so the line is logged
    // once.
    EXPECT_EQ(log.count("Canvas Button transitioned"), 1);
    // Leaving the window hides it too.
    w.widget->pointerMove(50, 40, 1.0, -1, kSourceMouse);
    QEvent leave(QEvent::Leave);
    Send(*w.widget, leave);
    EXPECT_FALSE(w.widget->wantsBrushCircle());
}

TEST(WidgetCanvas, PaintingReportsItsRectanglesAndABusyDocumentOnlyClearsTheDirtyList)
{
    CanvasWindow w(false);
    std::map<int, QString> info;
    w.host.setDebugInfo = [&](int line, const QString& text) { info[line] = text; };
    // Grabbing a part makes Qt ask the window to paint just that rectangle, and the report has to
    // repeat it.
    w.widget->grab(QRect(3, 4, 20, 10));
    EXPECT_TRUE(info[4].endsWith(" : OS Paint ( 3, 4, 20, 10 )")) << info[4].toStdString();
    CDirtyRegionList& dirty = w.Canvas().GetView()->GetDirtyRegions();
    const koru::CImage32* screen = w.Canvas().GetView()->GetScreenImage();
    for (bool perRegion : {false, true}) {
        // A setting for the whole program, not for this window.
        SetBrushDirtyMode(perRegion);
        info.clear();
        dirty.AddLocked(screen, 10, 10, 20, 20);
        w.widget->grab(QRect(0, 0, 64, 64));
        // In the second mode the report also carries counts and a share. The grab covers the whole
        // region from 10 to 30, so one region is reported at 100%.
        const QString expected = perRegion ? " : App Paint ( 10, 10, 20, 20 ) <1>[1] 100%" : " : App Paint ( 10, 10, 20, 20 )";
        EXPECT_TRUE(info[5].endsWith(expected)) << info[5].toStdString();
        // The input thread may add regions too, so the list is cleared and counted under its
        // mutex.
        std::lock_guard<std::mutex> lock(dirty.Mutex());
        dirty.Clear();
    }
    SetBrushDirtyMode(true);
    w.Doc().SetBusy(true);
    dirty.AddLocked(screen, 0, 0, 50, 50);
    w.widget->grab();
    {
        // The block ends the lock right after the count, before the window paints again.
        std::lock_guard<std::mutex> lock(dirty.Mutex());
        EXPECT_EQ(dirty.Count(), 0);
    }
    // The document is freed before the next check, so that an empty report there comes from the
    // window's state and not from the busy flag.
    w.Doc().SetBusy(false);
    // Not yet in the document area: nothing is reported.
    w.widget->setShownInWindow(false);
    // Emptied, because the reports of the earlier paints would still be in the map.
    info.clear();
    w.widget->grab();
    EXPECT_TRUE(info.empty());
}

TEST(WidgetCanvas, ScreenshotShowsTheOpenedImageTheStrokeAndBothBars)
{
    // Three vertical bands, wider than the window, so both bars have a range.
    koru::CImage32 image;
    ASSERT_TRUE(image.Resize(240, 180));
    const uint32_t bands[3] = {0xFFD02020u, 0xFF20B040u, 0xFF2040D0u};
    // 240 columns in bands of 80: x / 80 gives 0, 1 or 2.
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 240; ++x)
            image.RowAddress(y)[x] = bands[x / 80];
    CanvasWindow w(false);
    w.widget->resize(200, 160);
    ASSERT_TRUE(w.widget->initFromImage32(image));
    std::vector<QPointF> points;
    // Mapped after the image is loaded, since the new canvas size changes where its pixels lie in
    // the window. The line crosses all three bands at half the image's height.
    for (int x = 60; x <= 180; x += 6)
        points.push_back(w.At(x, 90));
    MouseStroke(w, points);
    QCoreApplication::processEvents();
    // Converted to one known format, so the colours are compared without an alpha channel.
    const QImage shot = w.widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QDir::current().filePath("canvas_window_screenshot.png"), "PNG");

    // The same scaled thickness the layout gives the bars, so the areas fit at any display scale.
    const int bar = ScaleByDpiCeil(20);
    const QRect drawing(0, 0, shot.width() - bar, shot.height() - bar);
    // Each channel may be off by up to 7, which leaves room for the smoothing of a scaled picture.
    const auto near = [](QRgb a, uint32_t b) {
        return std::abs(qRed(a) - int((b >> 16) & 0xFF)) < 8 && std::abs(qGreen(a) - int((b >> 8) & 0xFF)) < 8 &&
               std::abs(qBlue(a) - int(b & 0xFF)) < 8;
    };
    // True as soon as one pixel of the area passes the test.
    const auto found = [&](const QRect& area, const std::function<bool(QRgb)>& test) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (test(shot.pixel(x, y)))
                    return true;
        return false;
    };
    for (uint32_t band : bands)
        EXPECT_TRUE(found(drawing, [&](QRgb p) { return near(p, band); })) << std::hex << band;
    // The bands have greys of about 92, 109 and 75, so a pixel below 40 cannot be one of them and
    // has to come from elsewhere, such as the pen.
    EXPECT_TRUE(found(drawing, [](QRgb p) { return qGray(p) < 40; }));
    // The bars at the right and bottom edges show no canvas colour.
    for (const QRect& edge : {QRect(shot.width() - bar, 0, bar, shot.height() - bar),
                              QRect(0, shot.height() - bar, shot.width() - bar, bar)}) {
        EXPECT_FALSE(found(edge, [&](QRgb p) { return near(p, bands[0]) || near(p, bands[1]) || near(p, bands[2]); }));
        // Something lighter than 40 shows that the strip was really painted and not left black.
        EXPECT_TRUE(found(edge, [](QRgb p) { return qGray(p) > 40; }));
    }
    for (const QScrollBar* scroll : w.widget->findChildren<QScrollBar*>())
        EXPECT_GT(scroll->maximum(), scroll->minimum());
}

TEST(WidgetCanvas, AResizeDuringATransformKeepsTheViewUnlessTheMainWindowWasResized)
{
    CanvasWindow w(false);
    MouseStroke(w, {w.At(20, 20), w.At(60, 40), w.At(90, 50)});
    // The transform tool is reached through the screen view's class, which the base view type does
    // not offer here.
    auto* screen = dynamic_cast<CScreenView*>(w.Canvas().GetView());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->GetTransformTool().BeginFree(&w.Doc()));
    ASSERT_TRUE(w.Canvas().IsTransformActive());
    const CCanvasView& view = *w.Canvas().GetView();
    const int width = view.GetViewWidth(), height = view.GetViewHeight();
    w.widget->resize(w.widget->width() + 50, w.widget->height() + 20);
    // A new view size in mid-transform is held back unless the host says that the main window
    // itself was resized.
    EXPECT_EQ(view.GetViewWidth(), width);
    EXPECT_EQ(view.GetViewHeight(), height);
    bool resized = true;
    // Answers true once and false afterwards, so the layout has to act on the first answer it
    // gets.
    w.host.takeResized = [&] { return std::exchange(resized, false); };
    // The widget already has its new size, so no resize event would come; the layout is asked for
    // directly.
    w.widget->layoutCanvas();
    EXPECT_EQ(view.GetViewWidth(), width + 50);
    EXPECT_EQ(view.GetViewHeight(), height + 20);
    screen->GetTransformTool().End();
}

// A pixel of the view's screen at a window point: dark where ink shows.
bool InkOnScreen(CanvasWindow& w, const QPointF& at)
{
    // A point outside the screen, or no screen at all, counts as no ink. A check for an empty
    // place is thus worth something only at a point known to lie inside.
    const koru::CImage32* screen = w.Canvas().GetView()->GetScreenImage();
    const int x = int(at.x()), y = int(at.y());
    if (!screen || x < 0 || y < 0 || x >= screen->Width() || y >= screen->Height())
        return false;
    // The screen keeps its own row addresses: read it through a plain copy.
    koru::CImage32 copy(screen->Width(), screen->Height());
    copy.CopyImage(0, 0, *screen);
    const uint32_t p = *copy.PixelAt(x, y);
    // All three channels must be dark, so a strong single colour does not pass for ink.
    return (p & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && ((p >> 16) & 0xFF) < 80;
}

TEST(WidgetCanvas, DraggingATransformShowsTheMovedPreviewAtEveryMoveAndAfterTheRelease)
{
    CanvasWindow w(false);
    MouseStroke(w, {w.At(20, 40), w.At(30, 40), w.At(100, 40)});
    auto* screen = dynamic_cast<CScreenView*>(w.Canvas().GetView());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->GetTransformTool().BeginFree(&w.Doc()));
    // Draws the whole screen again, so that the two checks below see the state at the start of the
    // transform.
    screen->InvalidateAndUpdateAll();
    // The starting state: ink at row 40 and none at row 80. Without it the checks after the drag
    // would prove nothing.
    ASSERT_TRUE(InkOnScreen(w, w.At(30, 40)));
    ASSERT_FALSE(InkOnScreen(w, w.At(30, 80)));
    const auto send = [&](QEvent::Type type, const QPointF& at) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, at, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        Send(*w.widget, event);
    };
    // Pressed inside the box, away from its handles: the body moves.
    send(QEvent::MouseButtonPress, w.At(30, 40));
    // Two moves of 20 rows each take the ink from row 40 to row 80.
    send(QEvent::MouseMove, w.At(30, 60));
    send(QEvent::MouseMove, w.At(30, 80));
    // Mid-drag the screen already shows the copy where the pointer took it, and the cut place empty.
    EXPECT_TRUE(InkOnScreen(w, w.At(30, 80)));
    EXPECT_FALSE(InkOnScreen(w, w.At(30, 40)));
    send(QEvent::MouseButtonRelease, w.At(30, 80));
    EXPECT_TRUE(InkOnScreen(w, w.At(30, 80)));
    EXPECT_FALSE(InkOnScreen(w, w.At(30, 40)));
    screen->GetTransformTool().End();
}

TEST(WidgetCanvas, StrayInputIsIgnoredWithoutACanvasOrAStroke)
{
    // Every document slot in use: the window is not ready and takes any input quietly.
    CanvasWindow w(false);
    std::vector<std::unique_ptr<WidgetCanvas>> more;
    // Opens windows until the core has no document slot left; the one that fails is tested and
    // ends the loop.
    while (true) {
        auto next = std::make_unique<WidgetCanvas>(&w.core, &w.host);
        if (!next->IsReady()) {
            next->resize(0, 0);
            next->layoutCanvas();
            next->pointerDown(5, 5, 1, -1, kSourceMouse);
            next->pointerUp(5, 5, 1, -1, kSourceMouse);
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
            next->keyPress(&key);
            EXPECT_FALSE(next->hasUnsavedChanges());
            EXPECT_TRUE(next->autoSaveId().isEmpty());
            // With no document there is nothing to ask about, so it closes at once.
            EXPECT_TRUE(next->close());
            break;
        }
        // Kept alive, because a destroyed window would give its slot back and the slots would not
        // run out.
        more.push_back(std::move(next));
        // Ends the loop if windows keep being ready.
        ASSERT_LT(more.size(), 40u);
    }
    // One more for the first window, which holds a slot of its own.
    EXPECT_EQ(more.size() + 1, size_t(CAppCore::kSlotCount));
    more.clear();
    // A release without a press, and a zero-sized window, change nothing.
    w.widget->pointerUp(30, 30, 1.0, -1, kSourceMouse);
    w.widget->pointerUp(30, 30, 1.0, -1, kSourceRightButton);
    EXPECT_EQ(w.Canvas().GetHolder()->undo->GetStepCount(), 0);
    w.widget->resize(0, 0);
    w.widget->layoutCanvas();
    // An empty window still gets a view of 1x1, so later steps do not meet a size of zero.
    EXPECT_EQ(w.Canvas().GetView()->GetViewWidth(), 1);
    EXPECT_EQ(w.Canvas().GetView()->GetViewHeight(), 1);
    // A stroke on the 1x1 view, whose result is not checked: it is enough that it runs through.
    MouseStroke(w, {QPointF(0, 0), QPointF(1, 1)});
}

TEST(WidgetCanvas, EscapeEndsATransformAndReturnAppliesIt)
{
    CanvasWindow w(false);
    MouseStroke(w, {w.At(20, 20), w.At(60, 40), w.At(90, 50)});
    // The count after the stroke, so the checks below look only at what the transform adds.
    const int steps = w.Canvas().GetHolder()->undo->GetStepCount();
    auto* screen = dynamic_cast<CScreenView*>(w.Canvas().GetView());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->GetTransformTool().BeginFree(&w.Doc()));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    w.widget->keyPress(&escape);
    EXPECT_FALSE(w.Canvas().IsTransformActive());
    // Escape drops the transform without leaving a step in the history.
    EXPECT_EQ(w.Canvas().GetHolder()->undo->GetStepCount(), steps);
    // Passed on as well, so that Escape is not still held in the key history when Return comes.
    QKeyEvent escapeUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    w.widget->keyRelease(&escapeUp);
    ASSERT_TRUE(screen->GetTransformTool().BeginFree(&w.Doc()));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    w.widget->keyPress(&enter);
    EXPECT_FALSE(w.Canvas().IsTransformActive());
    // An unmoved transform applies without a step; the stroke stays.
    EXPECT_EQ(w.Canvas().GetHolder()->undo->GetStepCount(), steps);
    // Alpha at a point on the stroke shows that neither ending took its ink away.
    EXPECT_GT(w.Alpha(60, 40), 0u);
}

TEST(WidgetCanvas, AStrokeThatPushedAStepAddsTheColourToTheHistory)
{
    CanvasWindow w(false);
    int added = 0;
    w.host.addColorHistory = [&] { ++added; };
    MouseStroke(w, {w.At(20, 60), w.At(60, 60), w.At(100, 60)});
    EXPECT_EQ(added, 1);
    // A release that pushed nothing adds nothing.
    MouseStroke(w, {w.At(300, 300), w.At(301, 300)});
    // The second stroke lies at 300, 300, outside the 160x120 canvas, so it draws nothing and
    // makes no step.
    EXPECT_EQ(added, 1);
}

namespace {

// A global, because Qt's message handler is a plain function and cannot capture anything.
QStringList g_inputLog;
void RecordInputLog(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    // Compares the text of the category names, not their addresses. Messages of other categories
    // are dropped while this handler is installed.
    if (QLatin1String(context.category) == QLatin1String("inkthistle.canvas.input"))
        g_inputLog << text;
}

}  // namespace

TEST(WidgetCanvas, TheBrushTimerLogsOnlyWhileThreadedInputIsOn)
{
    // Turns the category's debug output on; without it the handler might see nothing even with
    // threaded input.
    QLoggingCategory::setFilterRules(QStringLiteral("inkthistle.canvas.input.debug=true"));
    // The handler that was in place is kept, so that it can be put back at the end.
    const QtMessageHandler previous = qInstallMessageHandler(RecordInputLog);
    for (bool threaded : {false, true}) {
        // Each round starts empty, so lines of the direct round cannot count for the threaded one.
        g_inputLog.clear();
        CanvasWindow w(threaded);
        MouseStroke(w, {w.At(20, 60), w.At(60, 60), w.At(100, 60)});
        // With the worker idle, the tick finds the stroke done and can log its closing line.
        ASSERT_TRUE(w.widget->GetInputThread().WaitUntilIdle(5000));
        w.widget->timerBrush();
        if (threaded) {
            ASSERT_GE(g_inputLog.size(), 2) << g_inputLog.join("|").toStdString();
            EXPECT_TRUE(g_inputLog.contains(QStringLiteral("[1] ACT Timer Done")));
            // A null string equals an empty one in Qt, so this looks for an empty line in the log.
            EXPECT_TRUE(g_inputLog.contains(QString()));
        } else {
            EXPECT_TRUE(g_inputLog.isEmpty());
        }
    }
    // Handler and filter hold for the whole process, so both are set back for the tests that
    // follow.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QStringLiteral("inkthistle.canvas.input.debug=false"));
}
