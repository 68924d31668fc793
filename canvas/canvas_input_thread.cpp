/*
 * Routes pointer input for one canvas either straight to its controller or through a queue drained
 * by a worker thread. The post methods choose the route, and the worker loop fetches one event,
 * dispatches it and then tests whether the queue can be emptied. Dispatched events are not popped:
 * a read index moves past them, and the whole queue is cleared once the worker has caught up and
 * the tool pointer is up. The queue length therefore stays above zero for a whole queued stroke,
 * which keeps later input in order behind it.
 */
#include "canvas/canvas_input_thread.h"

#include <chrono>

#include "canvas/app_core.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"

bool IsThreadedInput(CAppCore& core) { return core.GetViewOptions().threadedInput; }

// Callable only once CAppCore::Get() gives a core, since the pointer is dereferenced untested.
bool IsThreadedInput() { return IsThreadedInput(*CAppCore::Get()); }

namespace koru {

TamrelCanvasThread::TamrelCanvasThread() : QThread(nullptr) {}

// Close may still call the controller, so unless Close has already run, the controller must be
// alive here.
TamrelCanvasThread::~TamrelCanvasThread()
{
    Close();
    CQueueLock lock(*this);
    ClearQueue();
}

void TamrelCanvasThread::SetController(CCanvasController* controller) { m_controller = controller; }

bool TamrelCanvasThread::ThreadedInputOn() const
{
    return m_controller && m_controller->GetCore() && IsThreadedInput(*m_controller->GetCore());
}

bool TamrelCanvasThread::IsBusy() const { return ThreadedInputOn() && GetQueueLength() > 0; }

void TamrelCanvasThread::RefreshQueueingAllowed()
{
    // While events are queued the old permission stands, so a new press cannot switch to direct
    // calls and overlap the worker.
    if (!m_controller || IsBusy())
        return;
    m_queueingAllowed.store(m_controller->AllowsThreadedInput(), std::memory_order_relaxed);
}

int TamrelCanvasThread::PostPress(double x, double y, double pressure, int32_t id, int32_t source)
{
    if (!m_controller || IsClosed())
        return 0;
    // Refreshed on press and not on move or release, so the rest of a stroke follows the route its
    // press took.
    RefreshQueueingAllowed();
    if (ThreadedInputOn() && IsQueueingAllowed()) {
        Enqueue(TCanvasInputEvent::kPress, x, y, pressure, id, source);
        return 0;
    }
    return m_controller->OnPointerPress(x, y, pressure, id, source);
}

int TamrelCanvasThread::PostMove(double x, double y, double pressure, int32_t id, int32_t source)
{
    if (!m_controller || IsClosed())
        return 0;
    if (ThreadedInputOn() && IsQueueingAllowed()) {
        Enqueue(TCanvasInputEvent::kMove, x, y, pressure, id, 3);
        return 0;
    }
    return m_controller->OnPointerMove(x, y, pressure, id, source);
}

int TamrelCanvasThread::PostRelease(double x, double y, double pressure, int32_t id, int32_t source)
{
    if (!m_controller || IsClosed())
        return 0;
    if (ThreadedInputOn() && IsQueueingAllowed()) {
        Enqueue(TCanvasInputEvent::kRelease, x, y, pressure, id, source);
        return 0;
    }
    return m_controller->OnPointerRelease(x, y, pressure, id, 3);
}

int TamrelCanvasThread::PostTouch(int32_t kind, double x, double y, double pressure, int32_t id)
{
    // Kinds outside 0 to 2 are dropped here, which lets the default branch below stand for release
    // alone.
    if (!m_controller || IsClosed() || kind < TCanvasInputEvent::kPress || kind > TCanvasInputEvent::kRelease)
        return 0;
    // Appending without Enqueue is enough, because a queue that holds events means the worker was
    // already started.
    if (IsBusy()) {
        Append(kind, x, y, pressure, id, 0);
        return 0;
    }
    switch (kind) {
    case TCanvasInputEvent::kPress:
        return m_controller->OnPointerPress(x, y, pressure, id, 0);
    case TCanvasInputEvent::kMove:
        return m_controller->OnPointerMove(x, y, pressure, id, 0);
    default:
        return m_controller->OnPointerRelease(x, y, pressure, id, 0);
    }
}

void TamrelCanvasThread::Enqueue(int32_t kind, double x, double y, double pressure, int32_t id, int32_t source)
{
    // The thread starts with the first event that takes the queued route; Close reads the same
    // flag to know whether there is a worker to join.
    if (m_startPending) {
        m_startPending = false;
        start(QThread::InheritPriority);
    }
    // A hover: nothing queued and the pointer up, so the worker is idle and the move runs here.
    if (kind == TCanvasInputEvent::kMove && GetQueueLength() == 0 && !m_controller->IsToolPointerDown()) {
        m_controller->OnPointerMove(x, y, pressure, id, source);
        return;
    }
    Append(kind, x, y, pressure, id, source);
}

void TamrelCanvasThread::Append(int32_t kind, double x, double y, double pressure, int32_t id, int32_t source)
{
    std::unique_ptr<TCanvasInputEvent> event(new TCanvasInputEvent);
    event->kind = kind;
    event->x = x;
    event->y = y;
    event->pressure = pressure;
    event->pointerId = id;
    event->source = source;
    {
        CQueueLock lock(*this);
        m_queue.push_back(std::move(event));
        // Published after the push and under the queue mutex, so a reader that sees the new length
        // can find the event once it takes the mutex.
        m_queueLength.store(m_queue.size(), std::memory_order_release);
    }
    Wake();
}

void TamrelCanvasThread::Wake()
{
    // Taking the mutex keeps the notification from falling between the worker's predicate test and
    // its sleep.
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    m_wake.notify_all();
}

void TamrelCanvasThread::run()
{
    for (;;) {
        if (ProcessNext())
            continue;
        // Tested only after ProcessNext found nothing, so a stop request still lets the queued
        // events be dispatched.
        if (m_stop.load(std::memory_order_acquire))
            break;
        std::unique_lock<std::mutex> lock(m_wakeMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(kIdlePollMs), [this] {
            // Compares positions instead of testing for a non-empty queue: during a held stroke
            // with 5 events all dispatched, 5 < 5 is false and the worker sleeps instead of
            // spinning.
            return m_stop.load(std::memory_order_acquire) ||
                   GetReadIndex() < m_queueLength.load(std::memory_order_acquire);
        });
    }
    m_finished.store(true, std::memory_order_release);
}

bool TamrelCanvasThread::ProcessNext()
{
    const TCanvasInputEvent* event = nullptr;
    {
        CQueueLock lock(*this);
        const uint64_t index = GetReadIndex();
        // The raw pointer outlives the lock: a growing vector moves the owning pointers, not the
        // events, and while the worker runs only the worker clears the queue.
        if (index < m_queue.size())
            event = m_queue[size_t(index)].get();
    }
    if (!event)
        return false;
    if (m_dispatchHook)
        m_dispatchHook(*event);
    Dispatch(*event);
    if (m_controller->IsToolPointerDown() || GetReadIndex() < GetQueueLength())
        return true;
    if (m_clearHook)
        m_clearHook();
    bool cleared = false;
    {
        // An event appended since the test above keeps the queue.
        CQueueLock lock(*this);
        // With one event dispatched, index and size are both 1 and the queue is cleared; if
        // another was appended meanwhile, 1 >= 2 fails and the next round fetches it.
        if (GetReadIndex() >= m_queue.size() && !m_controller->IsToolPointerDown()) {
            ClearQueue();
            cleared = true;
        }
    }
    if (cleared) {
        m_drained.store(true, std::memory_order_release);
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_idle.notify_all();
    }
    return true;
}

void TamrelCanvasThread::Dispatch(const TCanvasInputEvent& event)
{
    switch (event.kind) {
    case TCanvasInputEvent::kPress:
        // Starts a new accumulation, so flags from earlier queued strokes do not leak into this
        // one.
        m_resultFlags.store(0, std::memory_order_relaxed);
        m_resultFlags.fetch_or(m_controller->OnPointerPress(event.x, event.y, event.pressure, event.pointerId,
                                                           event.source),
                               std::memory_order_release);
        break;
    case TCanvasInputEvent::kMove:
        if (!m_controller->IsStroking()) {
            // Outside a stroke a run of moves is thinned to its first and last event.
            CQueueLock lock(*this);
            const uint64_t index = GetReadIndex();
            uint64_t last = index;
            while (last + 1 < m_queue.size() && m_queue[size_t(last + 1)]->kind == TCanvasInputEvent::kMove)
                ++last;
            // One short of the last move, because the increment below adds the final step. For
            // moves at 4 to 7, event 4 is dispatched, 6 is stored and the index becomes 7, so 5
            // and 6 are skipped.
            if (last > index)
                m_readIndex.store(last - 1, std::memory_order_relaxed);
        }
        m_resultFlags.fetch_or(m_controller->OnPointerMove(event.x, event.y, event.pressure, event.pointerId,
                                                          event.source),
                               std::memory_order_release);
        break;
    default:
        m_resultFlags.fetch_or(m_controller->OnPointerRelease(event.x, event.y, event.pressure, event.pointerId,
                                                             event.source),
                               std::memory_order_release);
        break;
    }
    m_readIndex.store(GetReadIndex() + 1, std::memory_order_relaxed);
    m_strokeActive.store(m_controller->IsStroking(), std::memory_order_relaxed);
}

// Index and length are reset together with the queue; a stale index would make the worker pass
// over the next events.
void TamrelCanvasThread::ClearQueue()
{
    m_queue.clear();
    m_readIndex.store(0, std::memory_order_relaxed);
    m_queueLength.store(0, std::memory_order_release);
}

bool TamrelCanvasThread::WaitUntilIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    // Waits for the clearing, not just the last dispatch, so a tool pointer held down on a queued
    // stroke lets the timeout run out.
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return GetQueueLength() == 0; });
}

void TamrelCanvasThread::Close()
{
    if (m_closed.exchange(true))
        return;
    if (!m_startPending) {
        m_stop.store(true, std::memory_order_release);
        Wake();
        wait();
        // The join through Qt is not seen by the thread sanitizer; this is.
        (void)m_finished.load(std::memory_order_acquire);
    }
    if (m_controller) {
        // Held pointers end where they were last seen, so that a stroke in progress is recorded.
        while (m_controller->GetTouchCount() > 0) {
            // Copied before the release, which may change the controller's list of touch points.
            const TTouchPoint p = m_controller->GetTouchPoints().back();
            const int before = m_controller->GetTouchCount();
            m_controller->OnPointerRelease(p.x, p.y, p.pressure, p.pointerId, p.source);
            // A release that does not lower the count would otherwise repeat forever.
            if (m_controller->GetTouchCount() >= before)
                break;
        }
    }
    CQueueLock lock(*this);
    // Events of a stroke still held when the worker stopped remain queued although dispatched, so
    // they are dropped here.
    ClearQueue();
}

}  // namespace koru
