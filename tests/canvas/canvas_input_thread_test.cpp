// The canvas input thread: the direct and queued paths of the front end, thinning, the clear of the
// queue, touch while busy, closing during a stroke, and a stroke drawn the same on either path. The worker
// is paused through its test seams where an order must be forced; every test joins the thread it starts.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QTabletEvent>
#include <QTouchEvent>

#include "canvas/base/key_history.h"
#include "canvas/canvas_input_thread.h"
#include "canvas/pointer_sources.h"
#include "canvas/repaint_target.h"
#include "canvas_controller_fixture.h"

namespace {

using koru::TCanvasInputEvent;
using koru::TamrelCanvasThread;

constexpr int kWaitMs = 60000;  // a hang guard, never reached by a passing test

// Holds the worker at a seam until the test opens it; opened at the latest when the test ends.
class TGate {
public:
    void Arrive()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_passed)
            return;
        m_reached = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_open; });
        m_passed = true;
    }
    void WaitReached()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_reached; });
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reached = m_open = m_passed = false;
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_reached = false;
    bool m_open = false;
    bool m_passed = false;
};

struct CanvasInputThreaded : CanvasControllerFixture {
    std::unique_ptr<TamrelCanvasThread> input;
    TGate gate;
    std::vector<TCanvasInputEvent> dispatched;  // written by the worker, read after it is idle

    void SetUp() override
    {
        CanvasControllerFixture::SetUp();
        input = std::make_unique<TamrelCanvasThread>();
        input->SetController(canvas.get());
        core->GetViewOptions().threadedInput = true;
    }
    void TearDown() override
    {
        gate.Open();
        input.reset();  // closes and joins before the controller goes
        CanvasControllerFixture::TearDown();
    }
    // Records every dispatch; the first waits at the gate.
    void HoldFirstDispatch()
    {
        input->SetDispatchHookForTest([this](const TCanvasInputEvent& e) {
            gate.Arrive();
            dispatched.push_back(e);
        });
    }
    void Idle() { ASSERT_TRUE(input->WaitUntilIdle(kWaitMs)); }
};

struct TDiscardTarget : CRepaintTarget {
    void Repaint(const QRect&) override {}
};

// One stroke through the front end: press, moves along a wave with changing pressure, release.
void PostStroke(TamrelCanvasThread& input, double y0)
{
    input.PostPress(20, y0, 0.5, -1, 3);
    for (int i = 1; i <= 40; ++i)
        input.PostMove(20 + i * 4, y0 + (i % 7) * 3, 0.3 + (i % 5) * 0.15, -1, 3);
    input.PostRelease(180, y0 + 10, 0.5, -1, 3);
}

}  // namespace

TEST_F(CanvasInputThreaded, DirectPathWhenOffOrRefusedAndTheWorkerNeverStarts)
{
    struct Case {
        bool threaded;
        bool toolAllows;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        core->GetViewOptions().threadedInput = c.threaded;
        canvas->GetToolInput().threadedInputAllowed = c.toolAllows;
        EXPECT_EQ(input->PostPress(30, 30, 1, -1, 3), 0);
        EXPECT_TRUE(canvas->IsStroking());  // ran at once on this thread
        input->PostMove(60, 40, 1, -1, 3);
        input->PostRelease(60, 40, 1, -1, 3);
        EXPECT_FALSE(canvas->IsStroking());
        EXPECT_FALSE(input->IsBusy());
        EXPECT_EQ(input->GetQueueLength(), 0u);
        EXPECT_TRUE(input->IsStartPending());
    }
    EXPECT_EQ(Undo().GetPosition(), 2);
    EXPECT_FALSE(input->IsQueueingAllowed());
}

TEST_F(CanvasInputThreaded, MovesAreThinnedOnlyOutsideAStroke)
{
    struct Case {
        bool stroking;
        std::vector<double> movesSeen;  // x of the moves dispatched
    };
    const Case cases[] = {
        {false, {20, 50}},
        {true, {20, 30, 40, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stroking);
        input.reset();
        gate.Reset();
        dispatched.clear();
        input = std::make_unique<TamrelCanvasThread>();
        input->SetController(canvas.get());
        HoldFirstDispatch();
        core->GetToolState().kind = TToolState::kDraw;
        EXPECT_EQ(input->PostPress(10, 10, 1, -1, 3), 0);
        gate.WaitReached();
        // The hand tool, chosen before the queued press is dispatched, takes the pointer without drawing.
        if (!c.stroking)
            core->GetToolState().kind = TToolState::kView;
        EXPECT_TRUE(input->IsBusy());
        for (double x : {20.0, 30.0, 40.0, 50.0})
            EXPECT_EQ(input->PostMove(x, 10, 1, -1, 3), 0);
        input->PostRelease(60, 10, 1, -1, 3);
        EXPECT_EQ(input->GetQueueLength(), 6u);
        gate.Open();
        Idle();
        std::vector<double> moves;
        for (const TCanvasInputEvent& e : dispatched)
            if (e.kind == TCanvasInputEvent::kMove)
                moves.push_back(e.x);
        EXPECT_EQ(moves, c.movesSeen);
        ASSERT_FALSE(dispatched.empty());
        EXPECT_EQ(dispatched.front().kind, TCanvasInputEvent::kPress);
        EXPECT_EQ(dispatched.back().kind, TCanvasInputEvent::kRelease);
        EXPECT_TRUE(input->TakeDrained());
        EXPECT_FALSE(input->IsDrained());
        EXPECT_FALSE(input->IsBusy());
        EXPECT_EQ(input->GetReadIndex(), 0u);
        EXPECT_EQ(Undo().GetPosition(), c.stroking ? 1 : 0);
    }
}

TEST_F(CanvasInputThreaded, AStrokeKeepsItsPathWhileQueued)
{
    HoldFirstDispatch();
    input->PostPress(10, 10, 1, -1, 3);
    gate.WaitReached();
    // The tool now refuses the worker, but the queued stroke goes on through the queue.
    canvas->GetToolInput().threadedInputAllowed = false;
    EXPECT_EQ(input->PostMove(40, 10, 1, -1, 3), 0);
    EXPECT_EQ(input->PostRelease(40, 10, 1, -1, 3), 0);
    EXPECT_EQ(input->PostPress(50, 50, 1, -1, 3), 0);  // a press behind them is queued too
    EXPECT_TRUE(input->IsQueueingAllowed());
    EXPECT_EQ(input->PostRelease(60, 50, 1, -1, 3), 0);
    EXPECT_EQ(input->GetQueueLength(), 5u);
    gate.Open();
    Idle();
    EXPECT_EQ(dispatched.size(), 5u);
    EXPECT_EQ(Undo().GetPosition(), 2);
    // Once idle the next press takes the direct path.
    EXPECT_EQ(input->PostPress(30, 30, 1, -1, 3), 0);
    EXPECT_TRUE(canvas->IsStroking());
    input->PostRelease(30, 30, 1, -1, 3);
    EXPECT_EQ(Undo().GetPosition(), 3);
}

TEST_F(CanvasInputThreaded, PressAppendedDuringTheClearIsDispatched)
{
    input->SetClearHookForTest([this] { gate.Arrive(); });
    input->PostPress(20, 20, 1, -1, 3);
    input->PostMove(60, 20, 1, -1, 3);
    input->PostRelease(60, 20, 1, -1, 3);
    // The worker found everything dispatched and the pointer up; before it clears, a press arrives.
    gate.WaitReached();
    EXPECT_TRUE(input->IsBusy());
    input->PostPress(20, 80, 1, -1, 3);
    gate.Open();
    input->PostMove(60, 80, 1, -1, 3);
    input->PostRelease(60, 80, 1, -1, 3);
    Idle();
    EXPECT_EQ(Undo().GetPosition(), 2);
    EXPECT_EQ(canvas->GetTouchCount(), 0);
}

TEST_F(CanvasInputThreaded, TouchWaitsInTheQueueWhileBusyAndCancelsTheStroke)
{
    const TDocState blank = Capture(Doc());
    HoldFirstDispatch();
    input->PostPress(20, 20, 1, -1, 3);
    gate.WaitReached();
    EXPECT_EQ(input->PostTouch(TCanvasInputEvent::kPress, 100, 100, 1, 5), 0);
    input->PostMove(60, 40, 1, -1, 3);
    EXPECT_EQ(input->GetQueueLength(), 3u);
    EXPECT_EQ(canvas->GetTouchCount(), 0);  // nothing reached the controller yet
    gate.Open();
    // The mouse press and move ran, then the finger cancelled the stroke on the worker.
    input->PostTouch(TCanvasInputEvent::kRelease, 100, 100, 0, 5);
    input->PostRelease(60, 40, 1, -1, 3);
    Idle();
    EXPECT_EQ(canvas->GetBrushCancelCount(), 1);
    EXPECT_EQ(canvas->GetTouchCount(), 0);
    EXPECT_EQ(Undo().GetPosition(), 0);
    EXPECT_TRUE(SameDocument(blank, Capture(Doc())));
    // Not busy: touch goes straight to the controller.
    core->SetSingleTouchPaint(false);
    input->PostTouch(TCanvasInputEvent::kPress, 10, 10, 1, 6);
    EXPECT_EQ(canvas->GetTouchCount(), 1);
    input->PostTouch(TCanvasInputEvent::kRelease, 10, 10, 0, 6);
    EXPECT_EQ(canvas->GetTouchCount(), 0);
    // A bad kind is ignored.
    EXPECT_EQ(input->PostTouch(7, 10, 10, 1, 6), 0);
}

TEST_F(CanvasInputThreaded, CloseDuringAStrokeRecordsItAndJoins)
{
    for (bool threaded : {true, false}) {
        SCOPED_TRACE(threaded);
        input.reset();
        Init();
        input = std::make_unique<TamrelCanvasThread>();
        input->SetController(canvas.get());
        core->GetViewOptions().threadedInput = threaded;
        const TDocState blank = Capture(Doc());
        input->PostPress(20, 20, 1, -1, 3);
        for (int i = 1; i <= 20; ++i)
            input->PostMove(20 + i * 5, 30, 1, -1, 3);
        input->Close();
        EXPECT_TRUE(input->isFinished() || input->IsStartPending());
        EXPECT_FALSE(input->isRunning());
        EXPECT_FALSE(canvas->IsStroking());
        EXPECT_EQ(canvas->GetTouchCount(), 0);
        EXPECT_EQ(Undo().GetPosition(), 1);
        EXPECT_FALSE(SameDocument(blank, Capture(Doc())));
        // Input after the close is ignored.
        const TDocState closed = Capture(Doc());
        EXPECT_EQ(input->PostPress(50, 50, 1, -1, 3), 0);
        EXPECT_EQ(input->PostMove(90, 50, 1, -1, 3), 0);
        EXPECT_EQ(input->PostRelease(90, 50, 1, -1, 3), 0);
        EXPECT_EQ(input->GetQueueLength(), 0u);
        EXPECT_TRUE(SameDocument(closed, Capture(Doc())));
        input->Close();  // twice is harmless
        input.reset();
        canvas.reset();
    }
}

// Held keys recorded on the user-interface thread while the canvas input thread starts and ends strokes
// that ask for them. The strokes run on a plain thread calling the controller as the worker's dispatch
// does: the race checker's Qt suppressions match every stack that starts in Qt's thread code.
struct KeyHistoryThreaded : CanvasControllerFixture {};

TEST_F(KeyHistoryThreaded, KeysPressedAndReleasedWhileStrokesStartAndEnd)
{
    CKeyStateHistory& keys = canvas->GetToolController()->GetKeyHistory();
    constexpr int kStrokesPerPass = 6;
    std::atomic<bool> done{false};
    std::thread strokes([&] {
        // The plain pen asks at the start of each stroke, the selection pen also at its end.
        for (bool selectionPen : {false, true}) {
            core->GetViewOptions().selectionPen = selectionPen;
            for (int i = 0; i < kStrokesPerPass; ++i) {
                const double y = 20 + i * 20;
                canvas->OnPointerPress(20, y, 0.5, -1, 3);
                for (int k = 1; k <= 40; ++k)
                    canvas->OnPointerMove(20 + k * 4, y + (k % 7) * 3, 0.3 + (k % 5) * 0.15, -1, 3);
                canvas->OnPointerRelease(180, y + 10, 0.5, -1, 3);
            }
        }
        done.store(true);
    });
    // Z alone (the eraser), Z with Shift, Shift alone, nothing: more events than the ring has slots, so
    // every slot is rewritten while the strokes run.
    int cycles = 0;
    while (!done.load()) {
        keys.keyDown(kKeyZ);
        keys.keyDown(kKeyShift);
        keys.keyUp(kKeyZ);
        keys.keyUp(kKeyShift);
        ++cycles;
        std::this_thread::yield();
    }
    strokes.join();
    core->GetViewOptions().selectionPen = false;
    EXPECT_GT(cycles, 0);
    EXPECT_FALSE(canvas->IsStroking());
    // A press while Shift alone is held also draws the Shift line from the last line end: one
    // "Brush (Shape)" step before that stroke's own.
    int strokeSteps = 0;
    for (int slot = 0; slot < Undo().GetPosition(); ++slot)
        if (Undo().UndoSide(slot).caption != "Brush (Shape)")
            ++strokeSteps;
    EXPECT_EQ(strokeSteps, 2 * kStrokesPerPass);
    EXPECT_TRUE(keys.isNoKeyHeld());
}

TEST(CanvasInputPathsThreaded, OneStrokeGivesTheSamePixelsAndOneStepOnEitherPath)
{
    SetKeyStateProvider(nullptr);
    // A still clock: the stroke's seed and its slow-drawing pause depend on the time.
    SetClockSourceForTest([] { return int64_t(5000); });
    TCanvasRig direct, threaded;
    direct.Init();
    threaded.Init();
    const TDocState blank = Capture(direct.Doc());
    TamrelCanvasThread directInput, threadedInput;
    directInput.SetController(direct.canvas.get());
    threadedInput.SetController(threaded.canvas.get());
    threaded.core->GetViewOptions().threadedInput = true;
    SetBrushDirtyMode(true);
    PostStroke(directInput, 40);
    PostStroke(threadedInput, 40);
    // The window's timer meanwhile: repaints and paints while the worker draws.
    TDiscardTarget target;
    QImage window(TCanvasRig::kWidth, TCanvasRig::kHeight, QImage::Format_RGB32);
    while (threadedInput.IsBusy()) {
        threaded.canvas->RepaintDirty(target);
        QPainter painter(&window);
        threaded.canvas->PaintViewRect(painter, QRect(0, 0, 64, 64));
        (void)threaded.canvas->IsStroking();
    }
    SetBrushDirtyMode(false);
    ASSERT_TRUE(threadedInput.WaitUntilIdle(kWaitMs));
    EXPECT_TRUE(directInput.IsStartPending());
    EXPECT_FALSE(threadedInput.IsStartPending());
    EXPECT_FALSE(SameDocument(blank, Capture(direct.Doc())));
    EXPECT_TRUE(SameDocument(Capture(direct.Doc()), Capture(threaded.Doc())));
    EXPECT_EQ(direct.Undo().GetPosition(), 1);
    EXPECT_EQ(threaded.Undo().GetPosition(), 1);
    threaded.canvas->GetToolController()->Undo();
    EXPECT_TRUE(SameDocument(blank, Capture(threaded.Doc())));
    threadedInput.Close();
    directInput.Close();
    SetClockSourceForTest(nullptr);
}

TEST(PointerSources, PenContactEdgesAndQtEventsReachTheController)
{
    struct Case {
        double pressure;
        int state;
    };
    const Case cases[] = {{0.0, 1}, {0.5, 0}, {0.7, 1}, {0.0, 2}, {-1.0, 1}, {0.3, 0}};
    TPenContactState contact;
    for (const Case& c : cases)
        EXPECT_EQ(contact.Feed(c.pressure), c.state) << c.pressure;

    SetKeyStateProvider(nullptr);
    TCanvasRig rig;
    rig.Init();
    TamrelCanvasThread input;
    input.SetController(rig.canvas.get());
    // The native pen path: tablet samples through the detector, source 1.
    TPenContactState native;
    const auto tablet = [](QEvent::Type type, double x, double pressure) {
        return QTabletEvent(type, QPointF(x, 30), QPointF(x, 30), QTabletEvent::Stylus, QTabletEvent::Pen, pressure,
                            0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton, Qt::LeftButton);
    };
    PostTabletEvent(input, tablet(QEvent::TabletPress, 20, 0.6), &native);
    ASSERT_EQ(rig.canvas->GetTouchCount(), 1);
    EXPECT_EQ(rig.canvas->GetTouchPoints()[0].source, kSourcePen);
    EXPECT_EQ(rig.canvas->GetTouchPoints()[0].pointerId, kNativePenPointerId);
    PostTabletEvent(input, tablet(QEvent::TabletMove, 60, 0.6), &native);
    PostTabletEvent(input, tablet(QEvent::TabletRelease, 60, 0.0), &native);
    EXPECT_EQ(rig.canvas->GetTouchCount(), 0);
    EXPECT_EQ(rig.Undo().GetPosition(), 1);
    // The Qt pen: pointer -1, source 3 (after the pen's debounce).
    static int64_t now = 0;
    now = GetElapsedMs() + 1000;
    SetClockSourceForTest([] { return now; });
    PostTabletEvent(input, tablet(QEvent::TabletPress, 20, 0.6), nullptr);
    ASSERT_EQ(rig.canvas->GetTouchCount(), 1);
    EXPECT_EQ(rig.canvas->GetTouchPoints()[0].pointerId, -1);
    EXPECT_EQ(rig.canvas->GetTouchPoints()[0].source, kSourceMouse);
    PostTabletEvent(input, tablet(QEvent::TabletRelease, 40, 0.6), nullptr);
    EXPECT_EQ(rig.Undo().GetPosition(), 2);
    SetClockSourceForTest(nullptr);

    // Touch: each point's id is its pointer id; two points begin a gesture and draw nothing.
    QList<QTouchEvent::TouchPoint> points;
    for (int id : {11, 12}) {
        QTouchEvent::TouchPoint p(id);
        p.setState(Qt::TouchPointPressed);
        p.setPos(QPointF(50 + id, 50));
        points.append(p);
    }
    QTouchEvent begin(QEvent::TouchBegin, nullptr, Qt::NoModifier, Qt::TouchPointPressed, points);
    PostTouchEvent(input, begin);
    ASSERT_EQ(rig.canvas->GetTouchCount(), 2);
    EXPECT_EQ(rig.canvas->GetTouchPoints()[1].pointerId, 12);
    EXPECT_TRUE(rig.canvas->IsGestureActive());
    for (QTouchEvent::TouchPoint& p : points)
        p.setState(Qt::TouchPointReleased);
    QTouchEvent end(QEvent::TouchEnd, nullptr, Qt::NoModifier, Qt::TouchPointReleased, points);
    PostTouchEvent(input, end);
    EXPECT_EQ(rig.canvas->GetTouchCount(), 0);
    EXPECT_EQ(rig.Undo().GetPosition(), 2);
    input.Close();
}
