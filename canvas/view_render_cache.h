#pragma once
// The display tiles of a canvas view: 128 x 128 images of canvas squares at the scale of one pyramid level,
// kept between repaints and brought up to date through the view's tile composer, on the parallel-for when
// there are many.
//
// At level scale s a tile shows the canvas square (x, y, n, n) with n = trunc(128 / s) and x, y multiples
// of n. A slot whose dirty part is not empty is stale there (canvas pixels relative to the square).
//
// Threads: lookups, invalidations and the slot assignment run on one thread at a time (the UI thread, or
// the input thread while it draws). RenderTiles assigns every slot on the calling thread before any task
// starts, so each task writes only its own slot's image and only reads the document.

#include <cstdint>
#include <vector>

#include "core/image/rect.h"
#include "core/util/parallel_for.h"

class CCanvasView;
namespace koru {
class CImage32;
}

// What draws display tiles: the view's compositor, installed by the view.
class CTileComposer {
public:
    virtual ~CTileComposer() = default;
    // Composes the canvas rectangle at the level's scale into target from its top-left pixel (rect.w x s by
    // rect.h x s pixels are meant), with the surround beyond the canvas edges, on job slot jobSlot: -1 for a
    // serial call, 0..15 for tasks that run at once.
    virtual void ComposeTile(koru::CImage32& target, const TRect& rect, int level, double scale, int jobSlot) = 0;
    // Fills the part of a whole tile beyond the canvas's right and bottom edges with the surround colour;
    // rect is the part of the tile's square just composed.
    virtual void PaintOutsideCanvas(koru::CImage32& target, const TRect& rect, double scale) = 0;
};

// One slot of the cache.
struct TRenderTile {
    koru::CImage32* image = nullptr;  // owned; null for an empty slot
    TRect square;                     // the canvas square it shows
    double scale = 1.0;               // the level scale it was rendered at
    uint64_t tick = 0;                // the use counter at its last use
    TRect dirty;                      // the stale part, relative to the square; all 0 when up to date
};

class CViewRenderCache;

// One parallel tile render.
struct TRenderTask {
    int32_t x = 0;
    int32_t y = 0;
    int32_t level = 0;
    double scale = 1.0;
    int32_t slot = -1;
    CViewRenderCache* cache = nullptr;
    CTileComposer* composer = nullptr;
};

class CViewRenderCache {
public:
    static constexpr int kTileSide = 128;
    // Slots per viewport tile, so that panning and zooming back find their tiles.
    static constexpr int kSlotsPerViewTile = 16;
    // Fewer tiles to render than this render on the calling thread.
    static constexpr int kParallelTiles = 16;

    // A 128 x 128 viewport's table (64 slots), no composer.
    explicit CViewRenderCache(CCanvasView* owner);
    ~CViewRenderCache();
    CViewRenderCache(const CViewRenderCache&) = delete;
    CViewRenderCache& operator=(const CViewRenderCache&) = delete;

    // The composer RenderTiles draws through (not owned); null renders nothing.
    void SetComposer(CTileComposer* composer) { m_composer = composer; }
    CTileComposer* GetComposer() const { return m_composer; }

    // Drops every tile and sizes the table to (width / 128 + 1) x (height / 128 + 1) x 16 empty slots.
    void Resize(int viewWidth, int viewHeight);
    // Drops every tile.
    void Clear();
    // When no slot is empty: drops the tile of the slot with the smallest tick (the first on ties).
    void EvictOldest();

    // After EvictOldest, walks the slots up to the first empty one (the walk ends there). A slot of the
    // square at exactly that scale is used: -1 when it is up to date, else its index. No empty slot: -1.
    // At the empty slot a new tile is made and its index returned (it must render whole). -1 also when no
    // tile image can be allocated.
    int FindOrAssignSlot(int x, int y, double scale);
    // As FindOrAssignSlot, rendering a new or stale tile whole through the composer on the calling thread
    // (job slot -1). hit: the tile was cached and up to date. Null when there is no slot for it (the tile is
    // not painted this time).
    koru::CImage32* GetTile(CTileComposer* composer, int x, int y, int level, double scale, bool& hit);
    // Renders slot index (nothing for -1 or an empty slot): whole when its dirty part is empty or covers the
    // square, else only the dirty part widened to whole level pixels, composed apart and copied in. Clears
    // the dirty part.
    void RenderSlot(CTileComposer* composer, int index, int x, int y, int level, double scale, int jobSlot);

    // A canvas rectangle changed: tiles whose square it covers are dropped at every scale; the others of
    // this scale are marked stale in the changed part, those of other scales overlapping it dropped.
    void InvalidateRect(const TRect& rect, double scale);
    // Drops every tile, at any scale, whose square overlaps the square (x, y, n, n) of the scale.
    void DropTilesIn(int x, int y, double scale);
    // Marks part (canvas pixels) stale in the tiles of the scale overlapping the square (x, y, n, n); tiles of
    // other scales overlapping it are dropped.
    void MarkPartDirty(int x, int y, double scale, const TRect& part);

    // Lists the tiles of one render, row by row: the canvas squares of the level scale that canvasRect
    // touches and that reach into the work image, with the place each covers in the work image.
    // magnification: work-image pixels per level pixel; residual: the pan's divisor. The canvas size and
    // pan come from the owner view. workX, workY: the work-image position of the canvas origin.
    void BuildTileList(int workWidth, int workHeight, const TRect& canvasRect, double scale, double magnification,
                       double residual, int& workX, int& workY);
    // Brings every listed tile up to date (each one rendered counts in profiling slot 3): on the parallel-for
    // for 16 or more while multithreading is on (the stale part only), else one by one through GetTile.
    void RenderTiles(double scale, int level);
    // Runs the tasks on the parallel-for: one task each when there are at most as many as threads
    // (GetThreadCount of maxThreads, 0 = all), else one batch per thread, task j in batch j mod threads.
    static void DispatchRenderTasks(std::vector<TRenderTask>& tasks, int maxThreads);

    int GetSlotCount() const { return int(m_slots.size()); }
    // No range test.
    const TRenderTile& GetSlot(int index) const { return m_slots[size_t(index)]; }
    uint64_t GetUseCounter() const { return m_useCounter; }
    const std::vector<TRect>& GetTileSquares() const { return m_tileSquares; }
    const std::vector<TRect>& GetTilePlaces() const { return m_tilePlaces; }

private:
    static int SquareSide(double scale) { return int(kTileSide / scale); }
    // FindOrAssignSlot's lookup: the slot's index (-1: none), upToDate when it was cached and up to date.
    int LookUpSlot(int x, int y, double scale, bool& upToDate);
    // The slot matching square and scale (-1: none), or the first empty slot (empty: its index, else -1).
    int Walk(const TRect& square, double scale, int& empty) const;
    bool MakeTile(int index, const TRect& square, double scale);
    void DropSlot(TRenderTile& slot);

    CCanvasView* m_owner = nullptr;  // not owned
    CTileComposer* m_composer = nullptr;
    std::vector<TRenderTile> m_slots;
    uint64_t m_useCounter = 0;
    std::vector<TRect> m_tileSquares;
    std::vector<TRect> m_tilePlaces;
};

// The task functions of the parallel-for: one TRenderTask, or a batch of them.
void RenderTileTask(void* param);
void RenderTileBatchTask(void* param);
