#pragma once
// The input thread of one canvas: the canvas window hands every pointer event to the front end (PostPress,
// PostMove, PostRelease, PostTouch), which either calls the canvas controller at once on the calling
// thread or queues the event for the worker, which drains the queue by calling the same controller
// operations. The queue is guarded by a non-recursive mutex held only to append, to fetch, to thin and to
// clear, never while the controller runs. What the user-interface thread reads without the mutex (the
// flags, the read index and the queue length) is atomic.
//
// Close stops the input: the worker dispatches what is queued and is joined, a still-held stroke ends at
// its last point (so it is recorded), and only then may the controller be destroyed.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QMutex>
#include <QThread>

class CAppCore;
class CCanvasController;

namespace koru {

// One queued pointer event.
struct TCanvasInputEvent {
    enum : int32_t { kPress = 0, kMove = 1, kRelease = 2 };
    int32_t kind = kPress;
    double x = 0.0;
    double y = 0.0;
    double pressure = 0.0;
    int32_t pointerId = -1;
    int32_t source = 3;
};

class TamrelCanvasThread : public QThread {
public:
    static constexpr int kIdlePollMs = 5;

    TamrelCanvasThread();
    // Closes (see Close), then deletes what is still queued.
    ~TamrelCanvasThread() override;
    TamrelCanvasThread(const TamrelCanvasThread&) = delete;
    TamrelCanvasThread& operator=(const TamrelCanvasThread&) = delete;

    // Binds the canvas's controller (not owned), once, before the first input.
    void SetController(CCanvasController* controller);
    CCanvasController* GetController() const { return m_controller; }

    // ---- Front end (user-interface thread); each gives the controller's result flags, or 0 ----
    int PostPress(double x, double y, double pressure, int32_t id, int32_t source);
    int PostMove(double x, double y, double pressure, int32_t id, int32_t source);
    int PostRelease(double x, double y, double pressure, int32_t id, int32_t source);
    // A touch contact (source 0) of kind press, move or release: queued with its source while the
    // thread is busy, so it never overlaps a dispatch, direct otherwise.
    int PostTouch(int32_t kind, double x, double y, double pressure, int32_t id);

    // Threaded input is on and the queue holds events.
    bool IsBusy() const;
    // Unless busy, the queueing-allowed flag becomes the current stroke's permission.
    void RefreshQueueingAllowed();
    bool IsQueueingAllowed() const { return m_queueingAllowed.load(std::memory_order_relaxed); }
    bool IsStrokeActive() const { return m_strokeActive.load(std::memory_order_relaxed); }
    // Set by the worker when it emptied the queue; the timer reads and clears it.
    bool IsDrained() const { return m_drained.load(std::memory_order_acquire); }
    bool TakeDrained() { return m_drained.exchange(false, std::memory_order_acq_rel); }
    // OR of the queued operations' results since the last queued press.
    int GetResultFlags() const { return m_resultFlags.load(std::memory_order_acquire); }
    uint64_t GetReadIndex() const { return m_readIndex.load(std::memory_order_relaxed); }
    uint64_t GetQueueLength() const { return m_queueLength.load(std::memory_order_acquire); }
    bool IsStartPending() const { return m_startPending; }

    // Blocks until the queue has been emptied (or at once when it is); false after timeoutMs without.
    bool WaitUntilIdle(int timeoutMs);
    // Stops taking input, lets the worker dispatch the queue and joins it, then ends every held pointer at
    // its last position on the calling thread. Idempotent; input afterwards is ignored.
    void Close();
    bool IsClosed() const { return m_closed.load(std::memory_order_relaxed); }

    // Test seam: runs on the worker after it found the queue done and before it takes the mutex to clear.
    void SetClearHookForTest(std::function<void()> hook) { m_clearHook = std::move(hook); }
    // Test seam: runs on the worker with each event just before it is dispatched.
    void SetDispatchHookForTest(std::function<void(const TCanvasInputEvent&)> hook)
    {
        m_dispatchHook = std::move(hook);
    }

protected:
    void run() override;

private:
    bool ThreadedInputOn() const;
    // Appends (or runs a hover move at once); starts the worker on first use.
    void Enqueue(int32_t kind, double x, double y, double pressure, int32_t id, int32_t source);
    void Append(int32_t kind, double x, double y, double pressure, int32_t id, int32_t source);
    // Dispatches the event at the read index; false when there was none.
    bool ProcessNext();
    void Dispatch(const TCanvasInputEvent& event);
    // Under the mutex.
    void ClearQueue();
    void Wake();

    // The queue lock; its atomic counter makes the hand-over visible to the thread sanitizer, which does
    // not see into Qt's mutex.
    class CQueueLock {
    public:
        explicit CQueueLock(TamrelCanvasThread& owner) : m_owner(owner)
        {
            m_owner.m_mutex.lock();
            (void)m_owner.m_lockEpoch.load(std::memory_order_acquire);
        }
        ~CQueueLock()
        {
            m_owner.m_lockEpoch.fetch_add(1, std::memory_order_release);
            m_owner.m_mutex.unlock();
        }

    private:
        TamrelCanvasThread& m_owner;
    };

    CCanvasController* m_controller = nullptr;  // not owned
    bool m_startPending = true;                 // user-interface thread only
    std::atomic<bool> m_drained{false};
    std::atomic<int> m_resultFlags{0};
    std::atomic<bool> m_strokeActive{false};
    std::atomic<bool> m_queueingAllowed{true};
    QMutex m_mutex;
    std::atomic<uint64_t> m_lockEpoch{0};
    std::vector<std::unique_ptr<TCanvasInputEvent>> m_queue;
    std::atomic<uint64_t> m_readIndex{0};    // written by the worker only
    std::atomic<uint64_t> m_queueLength{0};  // written under the mutex
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_finished{false};
    std::function<void()> m_clearHook;
    std::function<void(const TCanvasInputEvent&)> m_dispatchHook;
    // Wakes the idle worker and the waiters for an empty queue.
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
};

}  // namespace koru

// The threaded-input option of the application's core.
bool IsThreadedInput();
// The same of a given core.
bool IsThreadedInput(CAppCore& core);
