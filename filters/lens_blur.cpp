#include "filters/lens_blur.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <thread>

#include "core/util/parallel_for.h"
#include "core/util/progress.h"

using namespace koru;

namespace {

// The window columns of row y of the source (rows and columns clamped) converted into out: per pixel
// alpha and alpha x powers[c] for R, G and B.
void ConvertRow(const CImageTile32& source, int y, int firstColumn, int columns, const double* powers, double* out)
{
    const int w = source.Width(), h = source.Height();
    const int sy = std::min(std::max(y, 0), h - 1);
    const int row = sy >> 7, ty = sy & 127;
    int lastCol = -1;
    const uint32_t* tileRow = nullptr;
    uint32_t uniform = 0;
    for (int c = 0; c < columns; ++c) {
        const int sx = std::min(std::max(firstColumn + c, 0), w - 1);
        const int col = sx >> 7;
        if (col != lastCol) {
            lastCol = col;
            const CImage32* tile = source.GetTile(col, row);
            tileRow = tile ? tile->Data() + ptrdiff_t(ty) * 128 : nullptr;
            uniform = source.UniformValue(col, row);
        }
        const uint32_t p = tileRow ? tileRow[sx & 127] : uniform;
        const double a = double(p >> 24);
        double* o = out + size_t(c) * 4;
        o[0] = a;
        o[1] = a * powers[(p >> 16) & 255];
        o[2] = a * powers[(p >> 8) & 255];
        o[3] = a * powers[p & 255];
    }
}

inline uint8_t RootChannel(double sum, double n, double m, double power)
{
    const double v = (sum / n) / m;
    int c = 0;
    if (power == 2.0)
        c = v < 0 ? 0 : int(std::sqrt(v));
    else
        c = (v < 0 || 1.0 / power < 0) ? 0 : int(std::pow(v, 1.0 / power));
    return uint8_t(std::min(std::max(c, 0), 255));
}

inline uint32_t MixMasked(uint32_t now, uint32_t old, unsigned m)
{
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        const unsigned t = ((now >> s) & 255) * m + ((old >> s) & 255) * (255 - m) + 1;
        out |= uint32_t((((t >> 8) + t) >> 8) & 255) << s;
    }
    return out;
}

// Row y of the task's area from its disc sums (four per pixel) over n pixels.
void WriteRow(const TLensBlurRowTask& t, const double* sums, int n)
{
    const double dn = double(n);
    const int tileRow = t.y >> 7, ty = t.y & 127;
    for (int i = 0; i < t.width; ++i) {
        const double* s = sums + size_t(i) * 4;
        const double m = s[0] / dn;
        uint32_t out = 0;
        if (m != 0.0) {
            const uint32_t alpha = uint32_t(std::min(std::max(int(m), 0), 255));
            out = (alpha << 24) | (uint32_t(RootChannel(s[1], dn, m, t.power)) << 16) |
                  (uint32_t(RootChannel(s[2], dn, m, t.power)) << 8) | RootChannel(s[3], dn, m, t.power);
        }
        const int x = t.x0 + i;
        if (t.mask) {
            uint8_t cover = 0;
            t.mask->GetPixel(&cover, x + t.maskOffsetX, t.y + t.maskOffsetY);
            if (cover == 0)
                continue;
            if (cover != 255) {
                uint32_t old = 0;
                t.source->GetPixel(&old, x, t.y);
                out = MixMasked(out, old, cover);
            }
        }
        // Every tile was allocated by Init.
        if (CImage32* tile = t.destination->GetTile(x >> 7, tileRow))
            tile->Data()[ptrdiff_t(ty) * 128 + (x & 127)] = out;
    }
}

// The rows of count consecutive tasks, at most kSumGroupRows at a time through window.
void ProcessRows(CDiscWindow& window, const TLensBlurRowTask* tasks, int count)
{
    for (int g = 0; g < count; g += CDiscWindow::kSumGroupRows) {
        const TLensBlurRowTask& t = tasks[g];
        if (t.width <= 0)
            return;
        const int rows = std::min(count - g, int(CDiscWindow::kSumGroupRows));
        const int n = window.SumRows(*t.rows, t.y, rows, t.x0 - t.rows->firstColumn, t.width);
        for (int i = 0; i < rows; ++i)
            WriteRow(tasks[g + i], window.RowSums(i), n);
    }
}

}  // namespace

// ---- CDiscWindow ----

bool CDiscWindow::Build(int radius)
{
    std::vector<TDiscSpan> spans;
    DiscSpanTable(spans, std::max(radius, 0));
    m_rings.reset(new (std::nothrow) TSpanRing[spans.size()]);
    if (!m_rings) {
        m_count = 0;
        return false;
    }
    m_count = int(spans.size());
    for (int k = 0; k < m_count; ++k) {
        m_rings[k].half = spans[size_t(k)].x1;
        m_rings[k].length = 2 * spans[size_t(k)].x1 + 1;
    }
    return true;
}

bool CDiscWindow::AllocRows(int width)
{
    m_sums.reset(new (std::nothrow) double[size_t(std::max(width, 1)) * 4 * kSumGroupRows]);
    m_sumsWidth = m_sums ? width : 0;
    return m_sums != nullptr;
}

namespace {

// One span's running sums along a row, started at window column c, added into acc.
inline void SweepSpan(const double* v, int h, int c, int width, double* acc)
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int j = c - h; j <= c + h; ++j) {
        const double* p = v + size_t(j) * 4;
        s0 += p[0];
        s1 += p[1];
        s2 += p[2];
        s3 += p[3];
    }
    acc[0] += s0;
    acc[1] += s1;
    acc[2] += s2;
    acc[3] += s3;
    const double* out = v + size_t(c - h) * 4;
    const double* in = v + size_t(c + h + 1) * 4;
    for (int i = 1; i < width; ++i) {
        s0 -= out[0];
        s1 -= out[1];
        s2 -= out[2];
        s3 -= out[3];
        s0 += in[0];
        s1 += in[1];
        s2 += in[2];
        s3 += in[3];
        double* a = acc + size_t(i) * 4;
        a[0] += s0;
        a[1] += s1;
        a[2] += s2;
        a[3] += s3;
        out += 4;
        in += 4;
    }
}

}  // namespace

int CDiscWindow::SumRows(const TLensBlurRows& rows, int y0, int count, int c, int width)
{
    width = std::min(width, m_sumsWidth);
    count = std::min(count, int(kSumGroupRows));
    const size_t stride = size_t(m_sumsWidth) * 4;
    std::fill(m_sums.get(), m_sums.get() + stride * size_t(count), 0.0);
    const int radius = (m_count - 1) / 2;
    // Source rows in ascending order: each output row meets its spans in span order, while a source row
    // is read for every output row of the group in turn.
    for (int j = y0 - radius; j < y0 + count + radius; ++j) {
        const double* v = rows.Row(j);
        for (int g = 0; g < count; ++g) {
            const int k = j - (y0 + g) + radius;
            if (k >= 0 && k < m_count)
                SweepSpan(v, m_rings[k].half, c, width, m_sums.get() + stride * size_t(g));
        }
    }
    int n = 0;
    for (int k = 0; k < m_count; ++k)
        n += m_rings[k].length;
    return n;
}

void CDiscWindow::Bind(const TLensBlurRows& rows, int y)
{
    const int radius = (m_count - 1) / 2;
    for (int k = 0; k < m_count; ++k)
        m_rings[k].values = rows.Row(y - radius + k);
}

int CDiscWindow::Reset(int c)
{
    int n = 0;
    for (int k = 0; k < m_count; ++k) {
        TSpanRing& ring = m_rings[k];
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int j = c - ring.half; j <= c + ring.half; ++j) {
            const double* v = ring.values + size_t(j) * 4;
            s0 += v[0];
            s1 += v[1];
            s2 += v[2];
            s3 += v[3];
        }
        ring.sums[0] = s0;
        ring.sums[1] = s1;
        ring.sums[2] = s2;
        ring.sums[3] = s3;
        n += ring.length;
    }
    return n;
}

void CDiscWindow::Advance(int c)
{
    for (int k = 0; k < m_count; ++k) {
        TSpanRing& ring = m_rings[k];
        const double* out = ring.values + size_t(c - 1 - ring.half) * 4;
        const double* in = ring.values + size_t(c + ring.half) * 4;
        for (int ch = 0; ch < 4; ++ch) {
            ring.sums[ch] -= out[ch];
            ring.sums[ch] += in[ch];
        }
    }
}

void CDiscWindow::Sum(double out[4]) const
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int k = 0; k < m_count; ++k) {
        s0 += m_rings[k].sums[0];
        s1 += m_rings[k].sums[1];
        s2 += m_rings[k].sums[2];
        s3 += m_rings[k].sums[3];
    }
    out[0] = s0;
    out[1] = s1;
    out[2] = s2;
    out[3] = s3;
}

// ---- Tasks ----

void LensBlurRowTask(void* param)
{
    auto* p = static_cast<TParallelFuncParam*>(param);
    const auto* t = static_cast<const TLensBlurRowTask*>(p->task);
    ProcessRows(t->windows[std::min(std::max(p->slot, 0), kMaxParallelThreads - 1)], t, 1);
}

void RunLensBlurTasks(std::vector<TLensBlurRowTask>& tasks)
{
    std::vector<void*> list;
    list.reserve(tasks.size());
    for (TLensBlurRowTask& t : tasks)
        list.push_back(&t);
    CParallelRunner runner(&LensBlurRowTask, nullptr);
    runner.Run(list);
}

struct TLensBlurRun {
    CLensBlur* job = nullptr;
    int start = 0;      // first row of group 0
    int last = 0;       // end of the area's rows
    int groups = 0;     // groups from start to last
    int minGroups = 0;  // groups taken whatever the clock says
    int64_t startMs = 0;
    int budgetMs = 0;
    uint32_t runId = 0;
    // The next group to take; kStopped is added when the budget is spent, so the groups taken are always
    // 0 .. (next & ~kStopped) - 1 and every one of them is finished when the run returns.
    static constexpr int kStopped = 1 << 30;
    std::atomic<int> next{0};
    // Groups 0 .. donePrefix - 1 are known to be finished.
    std::atomic<int> donePrefix{0};
};

namespace {

inline void Pause(int& spins)
{
    if (++spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    } else {
        std::this_thread::yield();
    }
}

// The next group of the run, or -1 when no more are taken.
int TakeGroup(TLensBlurRun& run)
{
    int k = run.next.load(std::memory_order_relaxed);
    for (;;) {
        if ((k & TLensBlurRun::kStopped) != 0 || k >= run.groups)
            return -1;
        if (k >= run.minGroups && GetElapsedMs() - run.startMs >= run.budgetMs) {
            if (run.next.compare_exchange_weak(k, k | TLensBlurRun::kStopped, std::memory_order_relaxed))
                return -1;
            continue;
        }
        if (run.next.compare_exchange_weak(k, k + 1, std::memory_order_relaxed))
            return k;
    }
}

// Whether the run's groups 0 .. need - 1 are finished; waits for them when wait is set.
bool GroupsDone(TLensBlurRun& run, const std::atomic<uint32_t>* done, int need, bool wait)
{
    int p = run.donePrefix.load(std::memory_order_acquire);
    int spins = 0;
    while (p < need) {
        if (done[p].load(std::memory_order_acquire) == run.runId) {
            if (run.donePrefix.compare_exchange_weak(p, p + 1, std::memory_order_acq_rel))
                ++p;
            continue;
        }
        if (!wait)
            return false;
        Pause(spins);
        p = run.donePrefix.load(std::memory_order_acquire);
    }
    return true;
}

}  // namespace

// Source row j converted into its ring slot, unless another worker has it or (without wait) the slot still
// holds a row that unfinished groups read. True when the row is ready.
bool CLensBlur::ReadyRow(TLensBlurRun& run, int j, bool wait)
{
    const int base = m_firstY - m_radius;
    const int32_t ready = 2 * (j - base) + 2, busy = ready - 1;
    std::atomic<int32_t>& state = m_slotRows[m_rows.Slot(j)];
    // The slot is free for row j once the groups reading the row one capacity before (those up to its row
    // + radius) are finished, whether or not that row was ever converted.
    const int need = (j - m_rows.capacity + m_radius + 1 - run.start + kGroupRows - 1) / kGroupRows;
    bool slotFree = need <= 0;
    int spins = 0;
    for (;;) {
        int32_t v = state.load(std::memory_order_acquire);
        if (v >= ready)
            return true;  // a later row only after every reader of this one finished
        if (v != busy && !slotFree) {
            if (!GroupsDone(run, m_groupsDone.get(), need, wait))
                return false;
            slotFree = true;
            continue;
        }
        if ((v & 1) != 0) {
            // This row (or, never once the slot is free, an older one) is being converted.
            if (!wait)
                return false;
            Pause(spins);
            continue;
        }
        if (state.compare_exchange_strong(v, busy, std::memory_order_acq_rel)) {
            ConvertRow(m_source, j, m_rows.firstColumn, m_rows.columns, m_powers, m_rows.Row(j));
            state.store(ready, std::memory_order_release);
            return true;
        }
    }
}

void LensBlurRunTask(void* param)
{
    auto* p = static_cast<TParallelFuncParam*>(param);
    TLensBlurRun& run = *static_cast<TLensBlurRun*>(p->task);
    CLensBlur& job = *run.job;
    CDiscWindow& window = job.m_windows[std::min(std::max(p->slot, 0), kMaxParallelThreads - 1)];
    TLensBlurRowTask rows[CLensBlur::kGroupRows];
    for (int k; (k = TakeGroup(run)) >= 0;) {
        const int y0 = run.start + k * CLensBlur::kGroupRows;
        const int count = std::min(int(CLensBlur::kGroupRows), run.last - y0);
        const int from = y0 - job.m_radius, to = y0 + count + job.m_radius;
        // Rows nobody has yet first, then the ones others are converting.
        for (int j = from; j < to; ++j)
            job.ReadyRow(run, j, false);
        for (int j = from; j < to; ++j)
            job.ReadyRow(run, j, true);
        for (int i = 0; i < count; ++i)
            rows[i] = job.RowTask(y0 + i);
        ProcessRows(window, rows, count);
        job.m_groupsDone[size_t(k)].store(run.runId, std::memory_order_release);
    }
}

int LensBlurDiscCount(int radius)
{
    std::vector<TDiscSpan> spans;
    DiscSpanTable(spans, std::max(radius, 0));
    int n = 0;
    for (const TDiscSpan& s : spans)
        n += 2 * s.x1 + 1;
    return n;
}

// ---- CLensBlur ----

CLensBlur::~CLensBlur()
{
    Release();
    m_source.FreeTiles();
    m_destination.FreeTiles();
}

void CLensBlur::Release()
{
    m_source.Clear();
    m_destination.Clear();
    m_rows.data.reset();
    m_windows.reset();
    m_slotRows.reset();
    m_groupsDone.reset();
    m_ready = false;
}

bool CLensBlur::Init(const TFilterArea& area, const CImageTile32& image, int radius, double power)
{
    Release();
    m_done = true;
    m_cancelled = false;
    m_area = area;
    m_radius = std::max(radius, 0);
    m_power = std::isfinite(power) && power > 0 ? power : 2.0;
    for (int c = 0; c < 256; ++c)
        m_powers[c] = m_power == 2.0 ? double(c * c) : std::pow(double(c), m_power);
    m_spans.clear();
    DiscSpanTable(m_spans, m_radius);
    const TRect r = TRect::Intersected(area.bounds, TRect(0, 0, image.Width(), image.Height()));
    m_firstX = r.x;
    m_firstY = r.y;
    m_width = std::max(r.w, 0);
    m_height = m_width > 0 ? std::max(r.h, 0) : 0;
    m_row = m_firstY;
    if (!m_source.CopyFrom(image) || !m_destination.CopyFrom(image)) {
        Release();
        return false;
    }
    m_destination.AllocateAllTiles();
    for (int row = 0; row < m_destination.TilesY(); ++row)
        for (int col = 0; col < m_destination.TilesX(); ++col)
            if (!m_destination.GetTile(col, row)) {
                Release();
                return false;
            }
    if (m_height > 0) {
        // Room for a few groups per worker beyond the 2 radius rows every group reads, so that the workers
        // seldom wait for a slot; never more rows than the area reads.
        const int slack = kGroupRows * std::max(8, 3 * GetMaxThreadCount());
        m_rows.capacity = std::min(2 * m_radius + slack, m_height + 2 * m_radius);
        m_rows.columns = m_width + 2 * m_radius;
        m_rows.firstColumn = m_firstX - m_radius;
        m_rows.validFrom = m_rows.validTo = m_firstY - m_radius;
        m_rows.data.reset(new (std::nothrow) double[size_t(m_rows.capacity) * size_t(m_rows.columns) * 4]);
        m_windows.reset(new (std::nothrow) CDiscWindow[kMaxParallelThreads]);
        m_slotRows.reset(new (std::nothrow) std::atomic<int32_t>[size_t(m_rows.capacity)]);
        m_groupsDone.reset(new (std::nothrow) std::atomic<uint32_t>[size_t(m_height / kGroupRows + 1)]);
        bool ok = m_rows.data && m_windows && m_slotRows && m_groupsDone;
        for (int i = 0; ok && i <= m_height / kGroupRows; ++i)
            m_groupsDone[size_t(i)].store(0, std::memory_order_relaxed);
        for (int i = 0; ok && i < kMaxParallelThreads; ++i)
            ok = m_windows[i].Build(m_radius) && m_windows[i].AllocRows(m_width);
        if (!ok) {
            Release();
            return false;
        }
    }
    m_done = false;
    m_ready = true;
    return true;
}

void CLensBlur::ConvertRows(int first, int last)
{
    // Rows before first are no longer read; rows already converted stay.
    if (first < m_rows.validFrom || first > m_rows.validTo)
        m_rows.validFrom = m_rows.validTo = first;
    first = std::max(first, m_rows.validTo);
    if (first >= last)
        return;
    for (int y = first; y < last; ++y)
        ConvertRow(m_source, y, m_rows.firstColumn, m_rows.columns, m_powers, m_rows.Row(y));
    m_rows.validTo = last;
    m_rows.validFrom = std::max(m_rows.validFrom, last - m_rows.capacity);
}

TLensBlurRowTask CLensBlur::RowTask(int y)
{
    TLensBlurRowTask t;
    t.source = &m_source;
    t.destination = &m_destination;
    t.windows = m_windows.get();
    t.rows = &m_rows;
    t.power = m_power;
    t.y = y;
    t.x0 = m_firstX;
    t.width = m_width;
    t.mask = m_area.mask;
    t.maskOffsetX = m_area.offsetX;
    t.maskOffsetY = m_area.offsetY;
    return t;
}

void CLensBlur::ProcessRow(int y)
{
    const TLensBlurRowTask t = RowTask(y);
    ProcessRows(m_windows[0], &t, 1);
}

bool CLensBlur::ReportRow()
{
    if (!ReportProgressPercent(m_area.callback, double(m_row - m_firstY) / double(m_height) * 100.0)) {
        m_cancelled = true;
        return false;
    }
    return true;
}

void CLensBlur::Step(int budgetMs)
{
    if (m_done)
        return;
    if (m_height <= 0) {
        m_done = true;
        return;
    }
    const int64_t start = GetElapsedMs();
    for (;;) {
        ConvertRows(m_row - m_radius, m_row + m_radius + 1);
        ProcessRow(m_row);
        if (!ReportRow())
            return;
        if (++m_row >= m_firstY + m_height) {
            m_done = true;
            return;
        }
        if (GetElapsedMs() - start >= budgetMs)
            return;
    }
}

void CLensBlur::StepParallel(int budgetMs)
{
    if (m_done)
        return;
    if (m_height <= 0) {
        m_done = true;
        return;
    }
    const int last = m_firstY + m_height;
    const int base = m_firstY - m_radius;
    // The slots hold the rows Step left converted, or nothing.
    for (int s = 0; s < m_rows.capacity; ++s)
        m_slotRows[size_t(s)].store(0, std::memory_order_relaxed);
    for (int j = std::max(m_rows.validFrom, m_row - m_radius); j < m_rows.validTo; ++j)
        m_slotRows[size_t(m_rows.Slot(j))].store(2 * (j - base) + 2, std::memory_order_relaxed);

    TLensBlurRun run;
    run.job = this;
    run.start = m_row;
    run.last = last;
    run.groups = (last - m_row + kGroupRows - 1) / kGroupRows;
    run.minGroups = (kBatchRows + kGroupRows - 1) / kGroupRows;
    run.startMs = GetElapsedMs();
    run.budgetMs = budgetMs;
    run.runId = ++m_runId;
    const int workers = IsMultiThreadEnabled() ? std::max(1, std::min(GetMaxThreadCount(), run.groups)) : 1;
    std::vector<void*> list(size_t(workers), &run);
    CParallelRunner runner(&LensBlurRunTask, nullptr);
    runner.Run(list);

    const int taken = std::min(run.next.load() & ~TLensBlurRun::kStopped, run.groups);
    m_row = std::min(m_row + taken * kGroupRows, last);
    // The converted rows for Step: the run of ready rows ending at the highest one.
    int top = -1;
    for (int s = 0; s < m_rows.capacity; ++s) {
        const int32_t v = m_slotRows[size_t(s)].load(std::memory_order_relaxed);
        if (v > 0 && (v & 1) == 0)
            top = std::max(top, (v - 2) / 2);
    }
    if (top >= 0) {
        int low = top;
        while (low > 0 && top - low + 1 < m_rows.capacity &&
               m_slotRows[size_t(m_rows.Slot(base + low - 1))].load(std::memory_order_relaxed) == 2 * (low - 1) + 2)
            --low;
        m_rows.validFrom = base + low;
        m_rows.validTo = base + top + 1;
    }
    if (!ReportRow())
        return;
    if (m_row >= last)
        m_done = true;
}
