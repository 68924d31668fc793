#include "objects/base/pen_strokes.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/util/parallel_for.h"
#include "core/util/progress.h"

namespace {

std::atomic<const TPenReplayStep*> g_penReplayStep{nullptr};
// Centres and radii past this draw nothing (the disc rasterisers' limit).
constexpr double kPenMaxCoord = 16777216.0;

}  // namespace

void SetPenReplayStep(const TPenReplayStep* step) { g_penReplayStep.store(step); }
const TPenReplayStep* GetPenReplayStep() { return g_penReplayStep.load(); }

// ---- TPenStroke ----

TPenStroke::TPenStroke(const TPenStroke& other)
    : dirty(other.dirty), selected(other.selected), colour(other.colour), brushInfo(other.brushInfo),
      dabKind(other.dabKind), symmetry(other.symmetry), points(other.points), samples(other.samples),
      bounds(other.bounds), tiles(other.tiles), drawTime(other.drawTime), seed(other.seed)
{
    RepointParts();
}

TPenStroke& TPenStroke::operator=(const TPenStroke& other)
{
    if (this == &other)
        return *this;
    dirty = other.dirty;
    selected = other.selected;
    colour = other.colour;
    brushInfo = other.brushInfo;
    dabKind = other.dabKind;
    symmetry = other.symmetry;
    points = other.points;
    samples = other.samples;
    bounds = other.bounds;
    tiles = other.tiles;
    drawTime = other.drawTime;
    seed = other.seed;
    RepointParts();
    return *this;
}

void TPenStroke::RepointParts()
{
    points.brush = &brushInfo;
    for (TDabSample& s : samples) {
        s.strokeList = &points;
        s.style = &colour;
    }
}

TPenStroke TPenStroke::FromPoints(const std::vector<TPointD>& pts, double radius)
{
    TPenStroke s;
    s.brushInfo.curR = radius;
    s.colour.radius = radius;
    for (const TPointD& p : pts)
        s.points.Add(TStrokePoint(p.x, p.y, 1.0));
    s.dirty = true;
    return s;
}

std::vector<TPointD> TPenStroke::Positions() const
{
    std::vector<TPointD> out;
    out.reserve(points.Points().size());
    for (const TStrokePoint& p : points.Points())
        out.push_back(TPointD(p.x, p.y));
    return out;
}

// ---- The list ----

CPenStrokes::CPenStrokes() : m_buffers(std::make_unique<TStrokeBuffers>()) {}

CPenStrokes::~CPenStrokes() = default;

void CPenStrokes::AssignStrokes(const CPenStrokes& other)
{
    if (&other != this)
        m_strokes = other.m_strokes;
}

void CPenStrokes::AddStroke(const CStrokeList& stroke, int dabKind, const CSymmetry& symmetry,
                            const TStrokeColor& colour, const TRect& rect, const CDirtyGrid& grid, int64_t seed)
{
    TPenStroke record;
    record.dirty = true;
    record.colour = colour;
    if (stroke.brush)
        record.brushInfo = *stroke.brush;
    record.dabKind = dabKind;
    record.symmetry = symmetry;
    record.points = stroke;
    record.bounds = rect;
    record.tiles = grid;
    record.seed = seed;
    m_strokes.push_back(record);  // the copy re-points its own parts
}

void CPenStrokes::AddStrokeUnrendered(const CStrokeList& stroke, int dabKind, const TStrokeColor& colour)
{
    AddStroke(stroke, dabKind, CSymmetry(), colour, TRect(), CDirtyGrid());
}

int CPenStrokes::GetSelectedCount() const
{
    int n = 0;
    for (const TPenStroke& s : m_strokes)
        n += s.selected ? 1 : 0;
    return n;
}

TRect CPenStrokes::GetSelectedBounds() const
{
    TRect bounds;
    for (const TPenStroke& s : m_strokes)
        if (s.selected)
            bounds.Unite(s.bounds);
    return bounds;
}

// ---- Whole-list edits ----

namespace {

template <class F>
void MapPenPoints(std::vector<TPenStroke>& strokes, F map)
{
    for (TPenStroke& stroke : strokes) {
        for (TStrokePoint& p : stroke.points.Points())
            map(p.x, p.y);
        stroke.dirty = true;
    }
}

}  // namespace

void CPenStrokes::MoveAll(double dx, double dy)
{
    MapPenPoints(m_strokes, [&](double& x, double& y) {
        x += dx;
        y += dy;
    });
}

void CPenStrokes::Resample(double sx, double sy)
{
    MapPenPoints(m_strokes, [&](double& x, double& y) {
        x *= sx;
        y *= sy;
    });
}

void CPenStrokes::RotateWithCanvas(int code, int width, int height)
{
    if (code < 0 || code > 4)
        return;
    const double w = width, h = height;
    MapPenPoints(m_strokes, [&](double& x, double& y) {
        const double ox = x, oy = y;
        switch (code) {
        case 0: x = h - oy; y = ox; break;
        case 1: x = oy; y = w - ox; break;
        case 2: x = w - ox; break;
        case 3: y = h - oy; break;
        default: x = w - ox; y = h - oy; break;
        }
    });
}

void CPenStrokes::MarkAllDirty()
{
    for (TPenStroke& s : m_strokes)
        s.dirty = true;
}

// ---- Re-render ----

void CPenStrokes::StartRender(koru::CImageTile32& layerImage, koru::CImageTile32& workImage, int dpi)
{
    m_renderTime = GetElapsedMs();
    m_dpi = dpi;
    m_rendering = true;
    Prepare(layerImage, workImage);
}

void CPenStrokes::Prepare(koru::CImageTile32& layerImage, koru::CImageTile32& workImage)
{
    (void)workImage;
    const int w = layerImage.Width(), h = layerImage.Height();
    m_image.Resize(w, h);
    m_image.Clear();
    m_renderedTiles.Reset(w, h, 128, false);
    m_renderedTiles.Clear();
    m_lastStrokeTiles.Reset(w, h, 128, false);
    if (m_pendingTiles.Width() != w || m_pendingTiles.Height() != h || m_pendingTiles.CellSize() != 128)
        m_pendingTiles.Reset(w, h, 128, false);
    m_buffers->Resize(w, h);
    if (m_fullRebuild) {
        m_fullRebuild = false;
        ResampleDirtyStrokes();
        m_pendingTiles.Merge(UnionStrokeTiles(w, h));
    }
}

void CPenStrokes::ResampleDirtyStrokes()
{
    const TPenReplayStep* step = GetPenReplayStep();
    const int w = m_image.Width(), h = m_image.Height();
    for (TPenStroke& stroke : m_strokes) {
        if (!stroke.dirty)
            continue;
        stroke.tiles.Reset(w, h, 128, false);
        stroke.tiles.Clear();
        stroke.bounds = TRect();
        stroke.samples.clear();
        if (step && step->resample)
            step->resample(*this, stroke);
        // Points read from files may be anything: samples outside the drawable range are dropped.
        stroke.samples.erase(std::remove_if(stroke.samples.begin(), stroke.samples.end(),
                                            [](const TDabSample& d) {
                                                return !(std::fabs(d.x) < kPenMaxCoord && std::fabs(d.y) < kPenMaxCoord &&
                                                         d.radius >= 0.0 && d.radius < kPenMaxCoord);
                                            }),
                             stroke.samples.end());
        stroke.tiles.Clear();
        stroke.bounds = TRect();
        for (TDabSample& s : stroke.samples) {
            s.strokeList = &stroke.points;
            s.style = &stroke.colour;
            const int grow = int(s.radius) + 2;
            const TRect r(int(s.x) - grow, int(s.y) - grow, 1 + 2 * grow, 1 + 2 * grow);
            stroke.tiles.MarkRect(r);
            stroke.bounds.Unite(r);
        }
        stroke.dirty = false;
    }
}

void CPenStrokes::UpdateStroke(int index)
{
    if (index < 0 || index >= Count())
        return;
    // The stroke's own tiles before the resample are redrawn too, so nothing of its old place stays.
    const CDirtyGrid former = m_strokes[size_t(index)].tiles;
    m_previousStrokeTiles = m_lastStrokeTiles;
    ResampleDirtyStrokes();
    m_lastStrokeTiles = m_strokes[size_t(index)].tiles;
    const int w = m_image.Width(), h = m_image.Height();
    if (m_pendingTiles.Width() != w || m_pendingTiles.Height() != h || m_pendingTiles.CellSize() != 128)
        m_pendingTiles.Reset(w, h, 128, false);
    for (const CDirtyGrid* g : {static_cast<const CDirtyGrid*>(&m_lastStrokeTiles), static_cast<const CDirtyGrid*>(&m_previousStrokeTiles), &former})
        if (g->Width() == w && g->Height() == h && g->CellSize() == 128)
            m_pendingTiles.Merge(*g);
}

CDirtyGrid CPenStrokes::UnionStrokeTiles(int w, int h) const
{
    CDirtyGrid grid(w, h, 128);
    for (const TPenStroke& s : m_strokes)
        if (s.tiles.Width() == w && s.tiles.Height() == h && s.tiles.CellSize() == 128)
            grid.Merge(s.tiles);
    return grid;
}

void CPenStrokes::RenderPass(koru::CImageTile32& layerImage, koru::CImageTile32& workImage, bool& done,
                             unsigned budgetMs)
{
    done = false;
    const int w = layerImage.Width(), h = layerImage.Height();
    std::vector<TRect> cells;
    m_pendingTiles.GetDirtyCells(cells);
    const int n = int(cells.size());
    CDirtyGrid rendered(w, h, 128);
    const int64_t t0 = GetElapsedMs();
    int i = 0, remaining = n;
    std::vector<TPenTileTask> tasks;
    while (true) {
        int end = i;
        if (IsMultiThreadEnabled()) {
            const int k = std::min(remaining, kChunkTiles);
            tasks.clear();
            for (int j = i; j < i + k; ++j) {
                const TRect& c = cells[size_t(j)];
                rendered.MarkRect(c);
                m_pendingTiles.ClearCell(c.x / 128, c.y / 128);
                tasks.push_back(TPenTileTask{this, c});
            }
            RunTasksBucketed(tasks, 0);
            remaining -= k;
            end = i + k;
        } else if (i < n) {
            const TRect& c = cells[size_t(i)];
            RenderTile(c);
            rendered.MarkRect(c);
            m_pendingTiles.ClearCell(c.x / 128, c.y / 128);
            remaining -= 1;
            end = i + 1;
        }
        if (GetElapsedMs() - t0 >= int64_t(budgetMs))
            break;
        if (end >= n) {
            done = true;
            break;
        }
        i = end;
    }
    m_renderedTiles = rendered;
    layerImage.CopyTilesFrom(m_image, rendered);
    workImage.CopyTilesFrom(m_image, rendered);
    if (done) {
        m_pendingTiles.Clear();
        m_rendering = false;
        m_renderTime = GetElapsedMs() - m_renderTime;
    }
}

void CPenStrokes::RenderTile(const TRect& tile)
{
    const TPenReplayStep* step = GetPenReplayStep();
    if (step && step->renderTile) {
        step->renderTile(*this, tile);
        return;
    }
    m_image.SetTileUniform(tile.x / 128, tile.y / 128, m_image.DefaultValue());
}

std::string PenRenderTimeSuffix(const CPenStrokes& strokes)
{
    if (strokes.IsRendering())
        return std::string();
    return " [" + std::to_string(strokes.GetRenderTime()) + " ms]";
}

// ---- Dispatch ----

void CPenStrokes::RenderTileTask(void* param)
{
    int32_t slot = 0, threads = 0, id = 0;
    auto* task = static_cast<TPenTileTask*>(static_cast<koru::TParallelFuncParam*>(param)->Get(slot, threads, id));
    task->strokes->RenderTile(task->tile);
}

void CPenStrokes::RenderTileBucket(void* param)
{
    int32_t slot = 0, threads = 0, id = 0;
    auto* bucket = static_cast<TTaskBucket*>(static_cast<koru::TParallelFuncParam*>(param)->Get(slot, threads, id));
    for (int j : bucket->indices) {
        TPenTileTask& task = (*bucket->tasks)[size_t(j)];
        task.strokes->RenderTile(task.tile);
    }
}

void RunTasksEach(std::vector<TPenTileTask>& tasks)
{
    std::vector<void*> list;
    list.reserve(tasks.size());
    for (TPenTileTask& t : tasks)
        list.push_back(&t);
    CParallelRunner runner(&CPenStrokes::RenderTileTask);
    runner.maxThreads = 0;
    runner.Run(list);
}

void RunTasksBucketed(std::vector<TPenTileTask>& tasks, int maxThreads)
{
    const int n = GetThreadCount(maxThreads);
    if (int(tasks.size()) <= n) {
        RunTasksEach(tasks);
        return;
    }
    std::vector<TTaskBucket> buckets(static_cast<size_t>(n));
    for (TTaskBucket& b : buckets)
        b.tasks = &tasks;
    for (int j = 0; j < int(tasks.size()); ++j)
        buckets[size_t(j % n)].indices.push_back(j);
    std::vector<void*> list;
    for (TTaskBucket& b : buckets)
        list.push_back(&b);
    CParallelRunner runner(&CPenStrokes::RenderTileBucket);
    runner.maxThreads = maxThreads;
    runner.Run(list);
}
