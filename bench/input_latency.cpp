// Pointer input latency of a canvas: a synthetic pen stream at 200 Hz and 1,000 Hz posted through the
// input thread's front end, post to dispatch and post to dab drawn (p50, p99 in microseconds), beside the
// same stream on the direct path; the queue's backlog over a 10 s stroke posted without pacing, with the
// longest front-end call (the UI thread never waits for the worker); and the job runner's cost per job
// beside the same jobs in a plain loop. Target: pointer event to dab under one frame (16.7 ms) at p99.
//
//     build/test/bench/input_latency

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/parallel_jobs.h"
#include "canvas/app_core.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/canvas_input_thread.h"
#include "canvas/screen_view.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "tools/base/snap.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// The time of the last repaint the stroke asked for: a dab has reached the layer then.
struct TDrawClock {
    std::atomic<int64_t> lastDraw{0};
    void Mark() { lastDraw.store(Clock::now().time_since_epoch().count(), std::memory_order_release); }
};

class CTimedView : public CScreenView {
public:
    CTimedView(CDocument* doc, TDrawClock* clock) : CScreenView(doc), m_clock(clock) {}

protected:
    void RepaintCanvasRect(const TRect& r) override
    {
        m_clock->Mark();
        CScreenView::RepaintCanvasRect(r);
    }

private:
    TDrawClock* m_clock;
};

struct TRig {
    std::unique_ptr<CAppCore> core = std::make_unique<CAppCore>();
    CBrushInfo brush;
    TDrawClock drawClock;
    std::unique_ptr<CCanvasController> canvas;
    koru::TamrelCanvasThread input;
    // Post times by event index, and per event the dispatch and drawn times (worker side).
    std::vector<Clock::time_point> posted, dispatched, drawn;
    std::atomic<size_t> next{0};

    explicit TRig(bool threaded)
    {
        canvas = CCanvasController::Create(core.get(), [this](CDocument* doc) {
            return std::unique_ptr<CCanvasView>(new CTimedView(doc, &drawClock));
        });
        canvas->ResetCanvas(2000, 1500, 4, 350);
        canvas->ResizeViewport(1280, 800);
        brush.SetKindPen();
        brush.SetSimple(12.0, false, false, 0.0);
        brush.curR = 12.0;
        core->GetPaintContext().SetCurrentBrush(&brush);
        core->GetToolState().kind = TToolState::kDraw;
        core->GetSnapRuler().kind = CSnapRuler::kOff;
        canvas->GetToolController()->GetMoveTool().SetMode(1);
        core->GetViewOptions().threadedInput = threaded;
        input.SetController(canvas.get());
        input.SetDispatchHookForTest([this](const koru::TCanvasInputEvent&) {
            const size_t i = next.load(std::memory_order_relaxed);
            if (i > 0 && i - 1 < drawn.size())
                drawn[i - 1] = FromTicks(drawClock.lastDraw.load(std::memory_order_acquire));
            if (i < dispatched.size())
                dispatched[i] = Clock::now();
            next.store(i + 1, std::memory_order_relaxed);
        });
    }
    ~TRig() { input.Close(); }

    static Clock::time_point FromTicks(int64_t t) { return Clock::time_point(Clock::duration(t)); }

    void Reserve(size_t n)
    {
        posted.assign(n, Clock::time_point());
        dispatched.assign(n, Clock::time_point());
        drawn.assign(n, Clock::time_point());
        next.store(0);
    }
};

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// A circle-ish stroke of n samples at the rate; events are paced in real time.
void PostPaced(TRig& rig, int rateHz, int n, bool threaded)
{
    const auto period = std::chrono::nanoseconds(1000000000 / rateHz);
    rig.Reserve(size_t(n) + 1);
    Clock::time_point due = Clock::now();
    for (int i = 0; i <= n; ++i) {
        std::this_thread::sleep_until(due);
        const double a = i * 0.01;
        const double x = 640 + 300 * std::cos(a), y = 400 + 250 * std::sin(a * 1.3);
        rig.posted[size_t(i)] = Clock::now();
        if (i == 0) {
            rig.input.PostPress(x, y, 0.7, -1, 3);
        } else {
            rig.input.PostMove(x, y, 0.7, -1, 3);
        }
        if (!threaded) {
            // The direct path: the dab is drawn when the call returns.
            rig.dispatched[size_t(i)] = rig.posted[size_t(i)];
            rig.drawn[size_t(i)] = Clock::now();
        }
        due += period;
    }
    rig.input.PostRelease(640, 400, 0.7, -1, 3);
    rig.input.WaitUntilIdle(60000);
}

void BM_PenStream(benchmark::State& state)
{
    const int rate = int(state.range(0));
    const bool threaded = state.range(1) != 0;
    const int n = rate * 2;  // two seconds of samples
    std::vector<double> toDispatch, toDab;
    for (auto _ : state) {
        TRig rig(threaded);
        PostPaced(rig, rate, n, threaded);
        for (int i = 1; i <= n; ++i) {
            const size_t k = size_t(i);
            if (rig.dispatched[k] != Clock::time_point())
                toDispatch.push_back(Micros(rig.posted[k], rig.dispatched[k]));
            if (rig.drawn[k] != Clock::time_point() && rig.drawn[k] >= rig.posted[k])
                toDab.push_back(Micros(rig.posted[k], rig.drawn[k]));
        }
    }
    state.counters["dispatch_p50_us"] = Percentile(toDispatch, 0.5);
    state.counters["dispatch_p99_us"] = Percentile(toDispatch, 0.99);
    state.counters["dab_p50_us"] = Percentile(toDab, 0.5);
    state.counters["dab_p99_us"] = Percentile(toDab, 0.99);
    state.counters["frame_us"] = 16667;
}
BENCHMARK(BM_PenStream)
    ->ArgNames({"hz", "threaded"})
    ->ArgsProduct({{200, 1000}, {1, 0}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// 10 s at 1,000 Hz posted as fast as the front end takes them: the worst backlog, the backlog when the
// last sample is in, and the longest single front-end call beside the mean.
void BM_TenSecondStrokeBacklog(benchmark::State& state)
{
    const int n = 10000;
    double maxBacklog = 0, endBacklog = 0, longestPostUs = 0, meanPostUs = 0;
    for (auto _ : state) {
        TRig rig(true);
        rig.Reserve(size_t(n) + 1);
        double total = 0;
        for (int i = 0; i <= n; ++i) {
            const double a = i * 0.002;
            const double x = 640 + 300 * std::cos(a), y = 400 + 250 * std::sin(a * 1.3);
            const Clock::time_point t0 = Clock::now();
            if (i == 0)
                rig.input.PostPress(x, y, 0.7, -1, 3);
            else
                rig.input.PostMove(x, y, 0.7, -1, 3);
            const double us = Micros(t0, Clock::now());
            total += us;
            longestPostUs = std::max(longestPostUs, us);
            const double backlog = double(rig.input.GetQueueLength()) - double(rig.input.GetReadIndex());
            maxBacklog = std::max(maxBacklog, backlog);
        }
        endBacklog = double(rig.input.GetQueueLength()) - double(rig.input.GetReadIndex());
        meanPostUs = total / (n + 1);
        rig.input.PostRelease(640, 400, 0.7, -1, 3);
        rig.input.WaitUntilIdle(600000);
    }
    state.counters["max_backlog"] = maxBacklog;
    state.counters["end_backlog"] = endBacklog;
    state.counters["post_max_us"] = longestPostUs;
    state.counters["post_mean_us"] = meanPostUs;
}
BENCHMARK(BM_TenSecondStrokeBacklog)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The job runner with near-empty jobs: its cost per job beside the plain loop.
struct TTinyJob {
    uint64_t* out = nullptr;
    void Run() const { *out += 1; }
};

void BM_ParallelJobOverhead(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool parallel = state.range(1) != 0;
    std::vector<uint64_t> out(static_cast<size_t>(n) * 8);  // a cache line per job
    std::vector<TTinyJob> jobs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        jobs[size_t(i)].out = &out[size_t(i) * 8];
    for (auto _ : state) {
        if (parallel) {
            RunParallelJobs(jobs, 0);
        } else {
            for (const TTinyJob& j : jobs)
                j.Run();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_ParallelJobOverhead)->ArgNames({"jobs", "parallel"})->ArgsProduct({{8, 64, 512}, {0, 1}});

}  // namespace
