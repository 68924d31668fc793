#include "core/util/parallel_for.h"
#include "core/util/sanitizers.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

std::atomic<bool> g_multiThread{true};
std::atomic<int32_t> g_threadCountOverride{0};

constexpr int32_t kThreadedTaskIdBase = 1000000;
constexpr int32_t kSerialTaskIdBase = 2000000;

// The pool hands tasks over and back through Qt's own locks, which a race checker does not see: under
// ThreadSanitizer each task record tells it that the task starts after what the caller did before starting
// it, and that the caller goes on after the task.
#if INKTHISTLE_UNDER_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
inline void HandOver(void* record) { __tsan_release(record); }
inline void TakeOver(void* record) { __tsan_acquire(record); }
#else
inline void HandOver(void*) {}
inline void TakeOver(void*) {}
#endif

void RunPoolTask(TParallelTaskFunc taskFunc, void* param)
{
    TakeOver(param);
    taskFunc(param);
    HandOver(param);
}

inline void SpinPause()
{
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Whether a steady clock read every 64 calls has passed the deadline.
class CSpinClock {
public:
    explicit CSpinClock(std::chrono::microseconds span) : m_end(std::chrono::steady_clock::now() + span) {}
    bool Expired()
    {
        return (++m_calls & 63) == 0 && std::chrono::steady_clock::now() >= m_end;
    }

private:
    std::chrono::steady_clock::time_point m_end;
    uint32_t m_calls = 0;
};

// Waits while keepWaiting() holds, at most span: pausing for the first 100 us, then yielding the core to
// whatever else can run on it. False when the span ran out first.
template <class F>
bool SpinWhile(std::chrono::microseconds span, const F& keepWaiting)
{
    CSpinClock clock(span), pausing(std::chrono::microseconds(100));
    bool yielding = false;
    while (keepWaiting()) {
        if (clock.Expired())
            return false;
        if (yielding) {
            std::this_thread::yield();
        } else {
            SpinPause();
            yielding = pausing.Expired();
        }
    }
    return true;
}

// The batches' worker threads. A batch is published in one of the pool's slots, the calling thread takes
// part in it and returns when every task has ended. A worker that ran out of tasks waits a while before
// it sleeps, long enough to outlast the slowest tasks of a batch, and so does a caller waiting for the
// last tasks: batches in quick succession, the common case, then start and end without a sleeping
// thread to wake, which through a thread pool's queue costs tens of microseconds each. Workers find and
// join batches without a lock.
class CBatchPool {
public:
    static CBatchPool& Get()
    {
        // Never destroyed: its workers may still be waiting at exit.
        static CBatchPool* pool = new CBatchPool();
        return *pool;
    }

    // taskFunc over params[0 .. count), each record once, on the workers and the calling thread.
    void Run(TParallelTaskFunc taskFunc, koru::TParallelFuncParam* params, int32_t count)
    {
        TSlot* slot = TakeSlot();
        if (!slot) {
            // Every slot busy (batches nested that deep): this thread runs them all.
            for (int32_t i = 0; i < count; ++i)
                taskFunc(&params[i]);
            return;
        }
        EnsureWorkers(count - 1);
        for (int32_t i = 0; i < count; ++i)
            HandOver(&params[i]);
        slot->taskFunc = taskFunc;
        slot->params = params;
        slot->count.store(count, std::memory_order_relaxed);
        slot->next.store(0, std::memory_order_relaxed);
        slot->done.store(0, std::memory_order_relaxed);
        const uint64_t open = ((slot->tag.load(std::memory_order_relaxed) >> 1) + 1) << 1 | 1;
        slot->tag.store(open, std::memory_order_seq_cst);
        m_published.fetch_add(1, std::memory_order_seq_cst);
        if (m_sleepers.load(std::memory_order_seq_cst) > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_wake.notify_all();
        }
        RunItems(*slot);
        WaitUntil([&] { return slot->done.load(std::memory_order_seq_cst) == count; });
        // Closed: a worker that joins from now on sees the tag changed and leaves the batch alone.
        slot->tag.store(open & ~uint64_t(1), std::memory_order_seq_cst);
        WaitUntil([&] { return slot->users.load(std::memory_order_seq_cst) == 0; });
        for (int32_t i = 0; i < count; ++i)
            TakeOver(&params[i]);
        slot->taken.store(false, std::memory_order_release);
    }

private:
    static constexpr int kSlots = 64;
    static constexpr std::chrono::microseconds kWorkerSpin{1000};
    static constexpr std::chrono::microseconds kCallerSpin{1000};

    struct alignas(64) TSlot {
        std::atomic<bool> taken{false};    // a caller owns the slot
        std::atomic<uint64_t> tag{0};      // generation << 1, | 1 while the batch is open
        std::atomic<int32_t> next{0};      // the next task to claim
        std::atomic<int32_t> done{0};      // tasks ended
        std::atomic<int32_t> users{0};     // workers looking at the slot
        std::atomic<int32_t> count{0};     // tasks in the batch
        TParallelTaskFunc taskFunc = nullptr;  // written before the batch opens, read after it did
        koru::TParallelFuncParam* params = nullptr;
    };

    TSlot* TakeSlot()
    {
        for (TSlot& slot : m_slots)
            if (!slot.taken.load(std::memory_order_relaxed) && !slot.taken.exchange(true, std::memory_order_acquire))
                return &slot;
        return nullptr;
    }

    void EnsureWorkers(int32_t wanted)
    {
        wanted = std::min(wanted, kMaxParallelThreads - 1);
        if (m_workers.load(std::memory_order_acquire) >= wanted)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int32_t n = m_workers.load(std::memory_order_relaxed); n < wanted; ++n) {
            std::thread([this] { WorkerLoop(); }).detach();
            m_workers.store(n + 1, std::memory_order_release);
        }
    }

    // A short spin, then asleep until the condition holds; workers wake sleeping callers after each change.
    template <class TCondition>
    void WaitUntil(const TCondition& holds)
    {
        if (SpinWhile(kCallerSpin, [&] { return !holds(); }))
            return;
        m_sleepingCallers.fetch_add(1, std::memory_order_seq_cst);
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_finished.wait(lock, holds);
        }
        m_sleepingCallers.fetch_sub(1, std::memory_order_seq_cst);
    }

    void WakeCallers()
    {
        if (m_sleepingCallers.load(std::memory_order_seq_cst) > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished.notify_all();
        }
    }

    // Tasks claimed one at a time until none is left.
    static void RunItems(TSlot& slot)
    {
        for (;;) {
            const int32_t i = slot.next.fetch_add(1, std::memory_order_acq_rel);
            if (i >= slot.count.load(std::memory_order_relaxed))
                return;
            RunPoolTask(slot.taskFunc, &slot.params[i]);
            slot.done.fetch_add(1, std::memory_order_seq_cst);
        }
    }

    // Whether a batch is open with tasks left to claim.
    bool AnyClaimable() const
    {
        for (const TSlot& slot : m_slots)
            if ((slot.tag.load(std::memory_order_seq_cst) & 1) &&
                slot.next.load(std::memory_order_acquire) < slot.count.load(std::memory_order_acquire))
                return true;
        return false;
    }

    // Joins every open batch in turn and runs what is left of it; whether any task ran.
    bool JoinOpenBatches()
    {
        bool ran = false;
        for (TSlot& slot : m_slots) {
            const uint64_t tag = slot.tag.load(std::memory_order_acquire);
            if (!(tag & 1))
                continue;
            slot.users.fetch_add(1, std::memory_order_seq_cst);
            // Still the batch seen: its caller waits for this worker before it reuses the slot.
            if (slot.tag.load(std::memory_order_seq_cst) == tag &&
                slot.next.load(std::memory_order_acquire) < slot.count.load(std::memory_order_relaxed)) {
                RunItems(slot);
                ran = true;
            }
            slot.users.fetch_sub(1, std::memory_order_seq_cst);
            WakeCallers();
        }
        return ran;
    }

    void WorkerLoop()
    {
        for (;;) {
            const uint64_t seen = m_published.load(std::memory_order_seq_cst);
            if (JoinOpenBatches())
                continue;
            // Nothing open: watch for the next batch a while before sleeping.
            if (SpinWhile(kWorkerSpin, [&] { return m_published.load(std::memory_order_acquire) == seen; }))
                continue;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_sleepers.fetch_add(1, std::memory_order_seq_cst);
            m_wake.wait(lock, [this] { return AnyClaimable(); });
            m_sleepers.fetch_sub(1, std::memory_order_seq_cst);
        }
    }

    TSlot m_slots[kSlots];
    alignas(64) std::atomic<uint64_t> m_published{0};
    alignas(64) std::atomic<int32_t> m_sleepers{0};
    std::atomic<int32_t> m_sleepingCallers{0};
    std::atomic<int32_t> m_workers{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;      // sleeping workers
    std::condition_variable m_finished;  // callers waiting for their batch's last task or last worker
};

}  // namespace

CParallelRunner::CParallelRunner(TParallelTaskFunc taskFunc)
    : CParallelRunner(taskFunc, nullptr)
{
}

CParallelRunner::CParallelRunner(TParallelTaskFunc taskFunc, TProgressFunc progress)
    : taskFunc(taskFunc), progress(progress), maxThreads(0), batchIndex(0), timeLimitMs(0), state(0)
{
}

void CParallelRunner::Run(const std::vector<void*>& list)
{
    if (list.empty())
        return;
    if (list.size() >= 2 && IsMultiThreadEnabled())
        RunThreaded(list);
    else
        RunSerial(list);
}

void CParallelRunner::RunThreaded(const std::vector<void*>& list)
{
    const int32_t n = static_cast<int32_t>(list.size());
    const int32_t t = GetThreadCount(maxThreads);
    const int32_t batches = (n + t - 1) / t;
    const int64_t start = GetElapsedMs();

    // Each record stays in place until its batch has ended.
    koru::TParallelFuncParam params[kMaxParallelThreads];
    for (;;) {
        int32_t started = 0;
        for (int32_t s = 0; s < t; ++s) {
            const int32_t i = batchIndex * t + s;
            if (i >= n)
                break;
            params[s] = {s, t, kThreadedTaskIdBase + i, list[i]};
            ++started;
        }
        CBatchPool::Get().Run(taskFunc, params, started);

        if (!ReportProgressStep(progress, batchIndex, batches)) {
            state = 1;
            return;
        }
        ++batchIndex;
        if (int64_t(batchIndex) * t >= n) {
            state = 2;
            return;
        }
        if (timeLimitMs != 0 && GetElapsedMs() - start >= timeLimitMs)
            return;
    }
}

void CParallelRunner::RunSerial(const std::vector<void*>& list)
{
    const int32_t n = static_cast<int32_t>(list.size());
    const int32_t threadCount = GetMaxThreadCount();
    for (int32_t i = 0; i < n; ++i) {
        koru::TParallelFuncParam param = {0, threadCount, kSerialTaskIdBase + i, list[i]};
        taskFunc(&param);
        if (!ReportProgressStep(progress, i, n)) {
            state = 1;
            return;
        }
    }
    state = 2;
}

namespace {

struct TClaimedBatch {
    const std::vector<void*>* list = nullptr;
    std::atomic<int32_t>* cursor = nullptr;
    int32_t end = 0;
    int32_t runItems = 1;
    TParallelTaskFunc taskFunc = nullptr;
};

void RunClaimedBatch(void* param)
{
    const auto* p = static_cast<const koru::TParallelFuncParam*>(param);
    const TClaimedBatch& batch = *static_cast<const TClaimedBatch*>(p->task);
    for (;;) {
        const int32_t first = batch.cursor->fetch_add(batch.runItems, std::memory_order_relaxed);
        if (first >= batch.end)
            return;
        for (int32_t i = first; i < std::min(batch.end, first + batch.runItems); ++i) {
            koru::TParallelFuncParam one = {p->slot, p->threadCount, kThreadedTaskIdBase + i, (*batch.list)[size_t(i)]};
            batch.taskFunc(&one);
        }
    }
}

}  // namespace

bool RunTasksClaimed(const std::vector<void*>& list, TParallelTaskFunc taskFunc, TProgressFunc progress,
                     int32_t runItems, int32_t maxBatches, int32_t minPerWorker)
{
    const int32_t n = static_cast<int32_t>(list.size());
    const int32_t workers = GetThreadCount(0);
    if (n < 2 || !IsMultiThreadEnabled() || workers <= 1) {
        CParallelRunner runner(taskFunc, progress);
        runner.Run(list);
        return runner.state != 1;
    }
    runItems = std::max(runItems, 1);
    const int32_t batches =
        std::clamp(n / std::max(1, workers * std::max(minPerWorker, 1)), 1, std::max(maxBatches, 1));
    std::unique_ptr<std::atomic<int32_t>[]> cursors(new std::atomic<int32_t>[size_t(batches)]);
    std::vector<TClaimedBatch> runs(size_t(batches) * size_t(workers));
    std::vector<void*> tasks;
    tasks.reserve(runs.size());
    for (int32_t b = 0; b < batches; ++b) {
        const int32_t begin = int32_t(int64_t(n) * b / batches), end = int32_t(int64_t(n) * (b + 1) / batches);
        cursors[size_t(b)].store(begin, std::memory_order_relaxed);
        for (int32_t w = 0; w < workers; ++w) {
            TClaimedBatch& run = runs[size_t(b) * size_t(workers) + size_t(w)];
            run = TClaimedBatch{&list, &cursors[size_t(b)], end, runItems, taskFunc};
            tasks.push_back(&run);
        }
    }
    CParallelRunner runner(&RunClaimedBatch, progress);
    runner.maxThreads = workers;
    runner.Run(tasks);
    return runner.state != 1;
}

int32_t GetMaxThreadCount()
{
    const int32_t forced = g_threadCountOverride.load(std::memory_order_relaxed);
    if (forced != 0)
        return forced;
    return std::min(GetIdealThreadCount(), kMaxParallelThreads);
}

int32_t GetThreadCount(int32_t requested)
{
    const int32_t most = GetMaxThreadCount();
    return requested > 0 && requested < most ? requested : most;
}

int32_t ClampThreadCount(int32_t n)
{
    return std::max(1, std::min(n, GetMaxThreadCount()));
}

int32_t GetIdealThreadCount()
{
    // Asked once: the query costs system calls, and every Run needs it.
    static const int32_t ideal = std::max(1, QThread::idealThreadCount());
    return ideal;
}

void SetThreadCountOverride(int32_t n)
{
    g_threadCountOverride.store(n < 1 ? 0 : std::min(n, kMaxParallelThreads),
                                std::memory_order_relaxed);
}

bool IsMultiThreadEnabled()
{
    return g_multiThread.load(std::memory_order_relaxed);
}

void SetMultiThreadEnabled(bool on)
{
    g_multiThread.store(on, std::memory_order_relaxed);
}

// The CPU benchmark.
namespace {

struct TBenchmarkTask {
    int32_t mode;
    int32_t* buffer;
    int32_t sum;
};

constexpr int32_t kBenchmarkBuffers = 16;
constexpr int32_t kBenchmarkSide = 1500;
constexpr size_t kBenchmarkBufferBytes = size_t(kBenchmarkSide) * kBenchmarkSide * sizeof(int32_t);

std::atomic<TBenchmarkAllocFunc> g_benchmarkAlloc{nullptr};
std::atomic<TBenchmarkFreeFunc> g_benchmarkFree{nullptr};

void* AllocZeroed(size_t bytes)
{
    return std::calloc(bytes, 1);
}

void FreeBlock(void* block)
{
    std::free(block);
}

// 32-bit arithmetic that wraps instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t WrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

void BenchmarkKernel(void* param)
{
    int32_t slot, threadCount, taskId;
    auto* task = static_cast<TBenchmarkTask*>(
        static_cast<koru::TParallelFuncParam*>(param)->Get(slot, threadCount, taskId));

    int32_t firstPass, lastPass, count;
    if (task->mode == 0) {
        firstPass = 20;
        lastPass = 49;
        count = kBenchmarkSide * kBenchmarkSide;
    } else if (task->mode == 1) {
        firstPass = 20;
        lastPass = 3019;
        count = 128 * 128;
    } else {
        return;
    }

    // The buffers start zero-filled, so every value stays 0 and each divisor is r - 19 or r - 10.
    int32_t* values = task->buffer;
    int32_t sum = 0;
    for (int32_t r = firstPass; r <= lastPass; ++r) {
        for (int32_t k = 0; k < count; ++k) {
            const int32_t v = values[k];
            const int32_t a = WrapMul(WrapAdd(v, r - 18), v);
            const int32_t b = a / WrapAdd(a, r - 19);
            const int32_t c = WrapMul(WrapAdd(b, r), b);
            const int32_t d = c / WrapAdd(c, r - 10);
            values[k] = d;
            sum = WrapAdd(sum, d);
        }
    }
    task->sum = sum;
}

}  // namespace

void SetBenchmarkAllocatorForTest(TBenchmarkAllocFunc alloc, TBenchmarkFreeFunc release)
{
    g_benchmarkAlloc.store(alloc, std::memory_order_relaxed);
    g_benchmarkFree.store(release, std::memory_order_relaxed);
}

int64_t RunThreadBenchmark(int32_t mode)
{
    TBenchmarkAllocFunc alloc = g_benchmarkAlloc.load(std::memory_order_relaxed);
    TBenchmarkFreeFunc release = g_benchmarkFree.load(std::memory_order_relaxed);
    if (!alloc || !release) {
        alloc = AllocZeroed;
        release = FreeBlock;
    }

    void* buffers[kBenchmarkBuffers] = {};
    bool complete = true;
    for (int32_t i = 0; i < kBenchmarkBuffers && complete; ++i) {
        buffers[i] = alloc(kBenchmarkBufferBytes);
        complete = buffers[i] != nullptr;
    }

    int64_t elapsed = -1;
    if (complete) {
        const int32_t m = GetMaxThreadCount();
        TBenchmarkTask tasks[kBenchmarkBuffers];
        std::vector<void*> list;
        list.reserve(m);
        for (int32_t i = 0; i < m; ++i) {
            tasks[i] = {mode, static_cast<int32_t*>(buffers[i]), 0};
            list.push_back(&tasks[i]);
        }
        const int64_t t0 = GetElapsedMs();
        CParallelRunner runner(BenchmarkKernel);
        runner.Run(list);
        elapsed = GetElapsedMs() - t0;
    }

    for (void* block : buffers) {
        if (block)
            release(block);
    }
    return elapsed;
}

#if INKTHISTLE_UNDER_TSAN
// Qt's own hand-overs (inside QtCore, and in the task objects of the QtConcurrent headers that other
// parts of the program use, whose top frames are Qt's): read by the race checker at start-up.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt5Core.so\nrace_top:QtConcurrent::\n";
}
#endif
