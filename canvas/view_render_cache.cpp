/*
 * Keeps rendered 128 x 128 pictures of canvas squares in a table of slots and recomposes them only
 * when they are new or stale. A repaint first lists the squares in view, then looks each one up:
 * the lookup finds its slot or claims an empty one, dropping the least recently used tile when the
 * table is full. The list has to be built before rendering and with the same scale. Changes to the
 * canvas drop tiles or grow their dirty rectangles, which the next render consumes. In a parallel
 * render the slots are claimed before the tasks start, so the tasks only fill images.
 */
#include "canvas/view_render_cache.h"

#include <cmath>
#include <new>

#include "canvas/base/canvas_view.h"
#include "canvas/base/perf_counters.h"
#include "core/image/image.h"
#include "document/document.h"

namespace {

// SquareSide divides by the scale, so zero, negative and non-finite values must be stopped first.
// The upper limit of 1 means a square is at least 128 canvas pixels wide.
bool IsUsableScale(double scale) { return std::isfinite(scale) && scale > 0.0 && scale <= 1.0; }

// The right and bottom edges are exclusive, so squares that merely share an edge do not overlap
// and neighbouring tiles survive each other's changes.
bool Overlaps(const TRect& a, const TRect& b)
{
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

// A batch of tasks for one thread of the parallel-for.
struct TRenderBatch {
    // Not owned: all batches of one dispatch point at the same task vector, which must outlive the
    // run.
    std::vector<TRenderTask>* tasks = nullptr;
    std::vector<int> indices;
};

void RunTask(const TRenderTask& task, int jobSlot)
{
    task.cache->RenderSlot(task.composer, task.slot, task.x, task.y, task.level, task.scale, jobSlot);
}

}  // namespace

CViewRenderCache::CViewRenderCache(CCanvasView* owner) : m_owner(owner) { Resize(kTileSide, kTileSide); }

CViewRenderCache::~CViewRenderCache() { Clear(); }

void CViewRenderCache::Resize(int viewWidth, int viewHeight)
{
    // The slots hold raw owning pointers, so the images must be deleted before assign overwrites
    // them.
    Clear();
    // The extra column covers a partly visible tile. A 300 x 200 view gives 3 columns and 2 rows,
    // so 96 slots; negative sizes count as 0 and still give 16.
    const int cols = (viewWidth > 0 ? viewWidth : 0) / kTileSide + 1;
    const int rows = (viewHeight > 0 ? viewHeight : 0) / kTileSide + 1;
    m_slots.assign(size_t(cols) * size_t(rows) * kSlotsPerViewTile, TRenderTile());
}

// Only the image is reset, since a null image is what marks a slot empty. The other fields keep
// old values until MakeTile rewrites them, so they mean nothing without an image.
void CViewRenderCache::DropSlot(TRenderTile& slot)
{
    delete slot.image;
    slot.image = nullptr;
}

void CViewRenderCache::Clear()
{
    for (TRenderTile& slot : m_slots)
        DropSlot(slot);
}

void CViewRenderCache::EvictOldest()
{
    TRenderTile* oldest = nullptr;
    for (TRenderTile& slot : m_slots) {
        // One empty slot is enough for the coming lookup, so nothing is dropped unless the table
        // is full.
        if (!slot.image)
            return;
        if (!oldest || slot.tick < oldest->tick)
            oldest = &slot;
    }
    if (oldest)
        DropSlot(*oldest);
}

int CViewRenderCache::Walk(const TRect& square, double scale, int& empty) const
{
    empty = -1;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const TRenderTile& slot = m_slots[i];
        if (!slot.image) {
            // The first empty slot ends the walk: a tile behind it is not found again (it is still
            // invalidated and evicted like any other).
            empty = int(i);
            return -1;
        }
        // Scales are compared exactly, so callers must pass the identical double for a level each
        // time or the tile is not found.
        if (slot.square == square && slot.scale == scale)
            return int(i);
    }
    return -1;
}

bool CViewRenderCache::MakeTile(int index, const TRect& square, double scale)
{
    TRenderTile& slot = m_slots[size_t(index)];
    // A failed allocation can show up as null or as an image of the wrong size. Both leave the
    // slot empty, so a later lookup can try again.
    koru::CImage32* image = new (std::nothrow) koru::CImage32(kTileSide, kTileSide);
    if (image && (image->Width() != kTileSide || image->Height() != kTileSide)) {
        delete image;  // the image fell back to its one-pixel buffer
        image = nullptr;
    }
    if (!image)
        return false;
    slot.image = image;
    slot.scale = scale;
    // An empty dirty part makes RenderSlot compose the whole tile, but it also makes the next
    // lookup report the tile as up to date. A new tile must therefore be rendered before it is
    // looked up again.
    slot.dirty.SetEmpty();
    slot.square = square;
    slot.tick = ++m_useCounter;
    return true;
}

int CViewRenderCache::LookUpSlot(int x, int y, double scale, bool& upToDate)
{
    upToDate = false;
    if (!IsUsableScale(scale))
        return -1;
    const int n = SquareSide(scale);
    const TRect square(x, y, n, n);
    // Evicting before the walk guarantees an empty slot for a square that is not cached.
    EvictOldest();
    int empty = -1;
    const int found = Walk(square, scale, empty);
    if (found >= 0) {
        TRenderTile& slot = m_slots[size_t(found)];
        // The fresh tick makes this the last tile to be evicted, which protects tiles already
        // claimed in the same pass.
        slot.tick = ++m_useCounter;
        upToDate = slot.dirty.IsEmpty();
        return found;
    }
    // upToDate stays false here, which is how callers learn that the new tile has no picture yet.
    if (empty < 0 || !MakeTile(empty, square, scale))
        return -1;
    return empty;
}

int CViewRenderCache::FindOrAssignSlot(int x, int y, double scale)
{
    bool upToDate = false;
    const int index = LookUpSlot(x, y, scale, upToDate);
    return upToDate ? -1 : index;
}

// The returned image stays owned by the cache and is valid only until its slot is dropped, which a
// later lookup may do.
koru::CImage32* CViewRenderCache::GetTile(CTileComposer* composer, int x, int y, int level, double scale,
                                          bool& hit)
{
    hit = false;
    if (!composer)
        return nullptr;
    const int index = LookUpSlot(x, y, scale, hit);
    if (index < 0)
        return nullptr;
    TRenderTile& slot = m_slots[size_t(index)];
    if (!hit) {
        composer->ComposeTile(*slot.image, slot.square, level, scale, -1);
        slot.dirty.SetEmpty();
    }
    return slot.image;
}

void CViewRenderCache::RenderSlot(CTileComposer* composer, int index, int x, int y, int level, double scale,
                                  int jobSlot)
{
    if (!composer || index < 0 || index >= GetSlotCount() || !IsUsableScale(scale))
        return;
    TRenderTile& slot = m_slots[size_t(index)];
    if (!slot.image)
        return;
    const int n = SquareSide(scale);
    const TRect square(x, y, n, n);
    // An empty dirty part means a new tile here, because up-to-date tiles are filtered out by the
    // lookup.
    bool whole = slot.dirty.IsEmpty() || (slot.dirty.w == n && slot.dirty.h == n);
    if (!whole) {
        // Whole level pixels: steps of 1 / scale canvas pixels.
        const int step = int(1.0 / scale);
        // At scale 0.25 the step is 4, so a dirty part (5, 9, 10, 3) widens to (4, 8, 12, 4). That
        // becomes a 3 x 1 patch copied to tile pixel (1, 2).
        TRect d = slot.dirty;
        d.AlignOutward(step < 1 ? 1 : step);
        const int px = int(d.x * scale), py = int(d.y * scale);
        const int pw = int(d.w * scale), ph = int(d.h * scale);
        const TRect part(x + d.x, y + d.y, d.w, d.h);
        // ComposeTile draws from the top-left pixel of its target, so a part inside the tile needs
        // an image of its own.
        koru::CImage32 patch(pw, ph);
        if (pw > 0 && ph > 0 && patch.Width() == pw && patch.Height() == ph) {
            composer->ComposeTile(patch, part, level, scale, jobSlot);
            slot.image->CopyImage(px, py, patch);
            composer->PaintOutsideCanvas(*slot.image, part, scale);
        } else {
            whole = true;  // no memory for the patch
        }
    }
    if (whole)
        composer->ComposeTile(*slot.image, square, level, scale, jobSlot);
    slot.dirty.SetEmpty();
}

void CViewRenderCache::InvalidateRect(const TRect& rect, double scale)
{
    if (rect.w <= 0 || rect.h <= 0 || !IsUsableScale(scale))
        return;
    // The squares of the scale that rect touches: per square, a covered square drops every tile on it and
    // a touched one marks its part stale (tiles of other scales on it are dropped either way). Walked per
    // slot, which gives the same for the grid-aligned squares of the slots.
    const int n = SquareSide(scale);
    // At scale 0.5 a square is 256 wide, so rect (300, 10, 20, 20) widens to (256, 0, 256, 256).
    // Tiles of scale 1 anywhere in that square are dropped, even those rect itself misses, while
    // the 0.5 tile there gets the dirty part (44, 10, 20, 20).
    TRect aligned = rect;
    aligned.AlignOutward(n);
    for (TRenderTile& slot : m_slots) {
        if (!slot.image || !Overlaps(slot.square, aligned))
            continue;
        if (slot.scale != scale) {
            DropSlot(slot);
            continue;
        }
        const TRect part = TRect::Intersected(rect, slot.square);
        // A fully covered tile has nothing worth keeping, so its slot is freed instead of being
        // marked.
        if (part == slot.square) {
            DropSlot(slot);
        } else if (!part.IsEmpty()) {
            slot.dirty.Unite(part.Translated(-slot.square.x, -slot.square.y));
        }
    }
}

void CViewRenderCache::DropTilesIn(int x, int y, double scale)
{
    if (!IsUsableScale(scale))
        return;
    const int n = SquareSide(scale);
    const TRect square(x, y, n, n);
    for (TRenderTile& slot : m_slots)
        if (slot.image && Overlaps(slot.square, square))
            DropSlot(slot);
}

// The part is made relative to (x, y), not to the slot's own square. That is right only when x and
// y are multiples of n, where an overlapping tile of the same scale is the same square. The part
// is not clipped, so it must lie inside that square.
void CViewRenderCache::MarkPartDirty(int x, int y, double scale, const TRect& part)
{
    if (!IsUsableScale(scale))
        return;
    const int n = SquareSide(scale);
    const TRect square(x, y, n, n);
    for (TRenderTile& slot : m_slots) {
        if (!slot.image || !Overlaps(slot.square, square))
            continue;
        if (slot.scale != scale)
            DropSlot(slot);
        else
            slot.dirty.Unite(part.Translated(-x, -y));
    }
}

void CViewRenderCache::BuildTileList(int workWidth, int workHeight, const TRect& canvasRect, double scale,
                                     double magnification, double residual, int& workX, int& workY)
{
    m_tileSquares.clear();
    m_tilePlaces.clear();
    workX = workY = 0;
    if (!IsUsableScale(scale) || !std::isfinite(magnification) || magnification <= 0.0)
        return;
    const int n = SquareSide(scale);
    TRect cells = canvasRect;
    cells.ToCells(n);

    // Work-image pixels per canvas pixel. The canvas centre lands on the work image's centre,
    // shifted by the pan: with work width 800, canvas width 1000, k 0.5 and no pan, workX is 400 -
    // 250 = 150.
    const double k = scale * magnification;
    const double r = std::isfinite(residual) && residual != 0.0 ? residual : 1.0;
    const int canvasW = m_owner ? m_owner->GetCanvasWidth() : 0;
    const int canvasH = m_owner ? m_owner->GetCanvasHeight() : 0;
    const double panX = m_owner ? m_owner->GetTransform().GetPanX() : 0.0;
    const double panY = m_owner ? m_owner->GetTransform().GetPanY() : 0.0;
    workX = int(workWidth * 0.5 - canvasW * 0.5 * k + panX / r);
    workY = int(workHeight * 0.5 - canvasH * 0.5 * k + panY / r);

    // Rounded up so that neighbours leave no gap: at magnification 1.3 tiles start at 0, 166, 332
    // and 499, and a side of 167 spans each step.
    const int side = int(std::ceil(magnification * kTileSide));
    for (int j = cells.y; j < cells.Bottom(); ++j) {
        const int py = workY + int(j * double(kTileSide) * magnification);
        if (py + side < 0 || py >= workHeight)
            continue;
        for (int i = cells.x; i < cells.Right(); ++i) {
            const int px = workX + int(i * double(kTileSide) * magnification);
            if (px + side < 0 || px >= workWidth)
                continue;
            // Both lists grow together, so the same index gives a tile's place and its canvas
            // square.
            m_tilePlaces.emplace_back(px, py, side, side);
            m_tileSquares.emplace_back(i * n, j * n, n, n);
        }
    }
}

void CViewRenderCache::RenderTiles(double scale, int level)
{
    const int count = int(m_tileSquares.size());
    if (count == 0)
        return;
    // Done before any tile is composed, because the tasks may only read the document while they
    // run.
    if (m_owner)
        if (CDocument* document = m_owner->GetDocument())
            document->RefreshPassThroughChains(false);
    if (!m_composer)
        return;
    CPerfCounters& perf = GetPerfCounters();
    // More tiles than slots would let a later assignment evict an earlier one: those go one by one.
    if (count >= kParallelTiles && IsMultiThreadEnabled() && count < GetSlotCount()) {
        std::vector<TRenderTask> tasks;
        tasks.reserve(size_t(count));
        for (const TRect& square : m_tileSquares) {
            const int slot = FindOrAssignSlot(square.x, square.y, scale);
            // Either the tile is up to date or no image could be allocated; there is nothing to
            // render in both cases.
            if (slot == -1)
                continue;
            perf.Count(kPerfViewTiles);
            TRenderTask task;
            task.x = square.x;
            task.y = square.y;
            task.level = level;
            task.scale = scale;
            task.slot = slot;
            task.cache = this;
            task.composer = m_composer;
            tasks.push_back(task);
        }
        DispatchRenderTasks(tasks, 0);
        return;
    }
    for (const TRect& square : m_tileSquares) {
        bool hit = false;
        if (GetTile(m_composer, square.x, square.y, level, scale, hit) && !hit)
            perf.Count(kPerfViewTiles);
    }
}

void CViewRenderCache::DispatchRenderTasks(std::vector<TRenderTask>& tasks, int maxThreads)
{
    if (tasks.empty())
        return;
    const int threads = GetThreadCount(maxThreads);
    // The list holds addresses of elements in tasks or batches, so neither vector may grow or
    // shrink until the run is over.
    std::vector<void*> list;
    if (int(tasks.size()) <= threads) {
        for (TRenderTask& task : tasks)
            list.push_back(&task);
        CParallelRunner runner(&RenderTileTask);
        runner.maxThreads = threads;
        runner.Run(list);
        return;
    }
    // Dealing the tasks out in turn keeps batch sizes within one of each other: 20 tasks on 8
    // threads give four batches of 3 and four of 2, batch 0 taking tasks 0, 8 and 16.
    std::vector<TRenderBatch> batches(static_cast<size_t>(threads));
    for (size_t j = 0; j < tasks.size(); ++j)
        batches[j % size_t(threads)].indices.push_back(int(j));
    for (TRenderBatch& batch : batches) {
        batch.tasks = &tasks;
        list.push_back(&batch);
    }
    CParallelRunner runner(&RenderTileBatchTask);
    runner.maxThreads = threads;
    runner.Run(list);
}

void RenderTileTask(void* param)
{
    const auto* p = static_cast<const koru::TParallelFuncParam*>(param);
    RunTask(*static_cast<const TRenderTask*>(p->task), p->slot);
}

void RenderTileBatchTask(void* param)
{
    const auto* p = static_cast<const koru::TParallelFuncParam*>(param);
    const auto* batch = static_cast<const TRenderBatch*>(p->task);
    // The tasks of a batch run one after another, so they can share a single job slot.
    for (int index : batch->indices)
        RunTask((*batch->tasks)[size_t(index)], p->slot);
}
