#pragma once
// Lens blur: every pixel of a 32-bit layer image becomes the power mean of the disc around it. With N the
// disc's pixel count, SA the sum of alpha and Sc the sums of alpha x c^p over the disc (p the power, c a
// channel 0..255; c x c exactly when p is 2): alpha = trunc(SA / N), c = trunc(root_p((Sc / N) / (SA / N)));
// a disc without alpha gives 0. Reads outside the image repeat its edge pixels.
//
// The job runs in slices: Init copies the image twice (source and destination, every destination tile
// allocated), each Step processes whole rows until its budget of milliseconds is spent (at least one row, or
// 16 rows for StepParallel), and the caller copies the destination back when done. The sums of a row are
// running sums along it, started afresh at the row's first pixel, so a row's pixels do not depend on how
// the rows are sliced or spread over threads.
//
// StepParallel is one pass of the parallel-for with one task per worker: the workers take groups of four
// rows in order from a shared counter until the budget is spent, each converting the source rows its group
// needs that no other worker has converted yet. A ring slot is refilled only after every group reading its
// row is done, so no worker waits at a barrier between batches.
//
// With a selection mask m at (x + offsetX, y + offsetY) (0 outside the mask): 0 keeps the pixel, 255 writes
// the result, others mix each channel as t = new m + old (255 - m) + 1, ((t >> 8) + t) >> 8.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/raster/disc_geometry.h"
#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"

// The converted source rows a batch of rows reads: per pixel alpha, alpha x R^p, alpha x G^p and
// alpha x B^p, interleaved, for the window columns firstX - radius .. firstX + width - 1 + radius (read
// with clamped columns) of each source row (clamped rows). Rows are kept in a ring: a row index's slot is
// reused by the index one capacity later.
struct TLensBlurRows {
    int capacity = 0;     // rows held
    int columns = 0;      // window columns
    int firstColumn = 0;  // image column of window column 0
    int validFrom = 0;    // rows validFrom .. validTo - 1 are converted
    int validTo = 0;
    std::unique_ptr<double[]> data;

    const double* Row(int y) const { return data.get() + size_t(Slot(y)) * size_t(columns) * 4; }
    double* Row(int y) { return data.get() + size_t(Slot(y)) * size_t(columns) * 4; }
    int Slot(int y) const { return ((y % capacity) + capacity) % capacity; }
};

// The running sums of one span of the disc along a row.
struct TSpanRing {
    const double* values = nullptr;  // the span's converted row, window column 0
    int half = 0;                    // the span covers offsets -half .. half
    int length = 1;                  // 2 half + 1
    double sums[4] = {};
};

// The disc's span table with one ring per span, in table order.
class CDiscWindow {
public:
    // The rings of the disc of the radius; false when they cannot be had.
    bool Build(int radius);
    // The rings pointed at the rows around output row y.
    void Bind(const TLensBlurRows& rows, int y);
    // Every ring filled for the window centred on window column c; the disc's pixel count.
    int Reset(int c);
    // The window moved from column c - 1 to c: each ring drops its leftmost value and takes a new one.
    void Advance(int c);
    // The four sums of all rings, added in span order.
    void Sum(double out[4]) const;
    void FreeRings() { m_rings.reset(); m_count = 0; }

    // The row form: up to kSumGroupRows consecutive output rows at once. AllocRows makes room for their
    // sums over width pixels; SumRows fills the sums of rows y0 .. y0 + count - 1 at window columns
    // c .. c + width - 1 exactly as Reset at c, Advance and Sum give them, span by span along each row
    // (two sequential reads per span and pixel), each source row swept for every row of the group while
    // it is in cache. Returns the disc's pixel count.
    static constexpr int kSumGroupRows = 4;
    bool AllocRows(int width);
    int SumRows(const TLensBlurRows& rows, int y0, int count, int c, int width);
    // Four sums per pixel of row g of the last SumRows.
    const double* RowSums(int g) const { return m_sums.get() + size_t(m_sumsWidth) * 4 * size_t(g); }

private:
    std::unique_ptr<TSpanRing[]> m_rings;
    int m_count = 0;
    std::unique_ptr<double[]> m_sums;
    int m_sumsWidth = 0;
};

class CLensBlur;

// One row of a batch, processed on a worker.
struct TLensBlurRowTask {
    const koru::CImageTile32* source = nullptr;
    koru::CImageTile32* destination = nullptr;
    CDiscWindow* windows = nullptr;  // one per worker slot
    const TLensBlurRows* rows = nullptr;
    double power = 2.0;
    int y = 0;
    int x0 = 0;
    int width = 0;
    const koru::CImageTile8* mask = nullptr;
    int maskOffsetX = 0;
    int maskOffsetY = 0;
};

// The task body: the row through its slot's window.
void LensBlurRowTask(void* param);
// One runner over the tasks, without progress.
void RunLensBlurTasks(std::vector<TLensBlurRowTask>& tasks);

struct TLensBlurRun;
// The body of one worker of a StepParallel run: groups of rows taken in order from the run's counter.
void LensBlurRunTask(void* param);

class CLensBlur {
public:
    static constexpr int kBatchRows = 16;          // the least rows of a StepParallel
    static constexpr int kGroupRows = CDiscWindow::kSumGroupRows;  // rows a worker takes at once

    // Empty images, radius 1, power 2, done.
    CLensBlur() = default;
    ~CLensBlur();
    CLensBlur(const CLensBlur&) = delete;
    CLensBlur& operator=(const CLensBlur&) = delete;

    // A new job over the area's bounds (cut to the image) of image. False when a copy, a destination tile
    // or a buffer cannot be had: the job is then done with nothing to copy back, and the caller leaves the
    // layer as it was. A negative radius counts as 0; a power that is not finite or not above 0 as 2.
    bool Init(const TFilterArea& area, const koru::CImageTile32& image, int radius, double power);
    // Rows until the budget (milliseconds) is spent, one by one or in groups of 4 on the parallel-for.
    void Step(int budgetMs);
    void StepParallel(int budgetMs);
    // Both images' tiles and the buffers freed.
    void Release();

    bool IsDone() const { return m_done; }
    bool IsCancelled() const { return m_cancelled; }
    // The dialogs' names of the job's steps and states.
    bool Start(const TFilterArea& area, const koru::CImageTile32& image, int radius, double exponent)
    {
        return Init(area, image, radius, exponent);
    }
    void Reset() { Release(); }
    bool finished() const { return IsDone(); }
    bool stopped() const { return IsCancelled(); }
    // False after a failed Init: the destination holds nothing to copy back.
    bool HasResult() const { return m_ready; }
    const koru::CImageTile32& GetDestination() const { return m_destination; }
    koru::CImageTile32& GetDestination() { return m_destination; }
    int GetRow() const { return m_row; }
    int GetRadius() const { return m_radius; }
    double GetPower() const { return m_power; }
    const std::vector<TDiscSpan>& GetSpans() const { return m_spans; }

private:
    friend void LensBlurRunTask(void* param);
    // The converted rows first .. last - 1 made valid.
    void ConvertRows(int first, int last);
    TLensBlurRowTask RowTask(int y);
    // Source row j ready in the ring for the run's groups; false when it is not yet and wait is not set.
    bool ReadyRow(TLensBlurRun& run, int j, bool wait);
    void ProcessRow(int y);
    bool ReportRow();

    TFilterArea m_area;
    koru::CImageTile32 m_source;
    koru::CImageTile32 m_destination;
    int m_radius = 1;
    double m_power = 2.0;
    double m_powers[256] = {};  // c^power for every channel value
    std::vector<TDiscSpan> m_spans;
    int m_row = 0;
    int m_firstX = 0, m_firstY = 0, m_width = 0, m_height = 0;
    bool m_done = true;
    bool m_cancelled = false;
    bool m_ready = false;
    TLensBlurRows m_rows;
    std::unique_ptr<CDiscWindow[]> m_windows;  // one per worker slot
    // StepParallel's ring bookkeeping: per slot the row it holds (2 i + 2 for row firstY - radius + i, 2 i + 1
    // while that row is converted, 0 for none), and per group of the area the run that finished it.
    std::unique_ptr<std::atomic<int32_t>[]> m_slotRows;
    std::unique_ptr<std::atomic<uint32_t>[]> m_groupsDone;
    uint32_t m_runId = 0;
};
using LensBlurJob = CLensBlur;

// The disc's pixel count for the radius (5 for 1, 13 for 2; 1 for 0).
int LensBlurDiscCount(int radius);
