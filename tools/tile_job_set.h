#pragma once
// The transform apply engine: quad warps collected for one tiled destination, binned into its 128 x 128
// tiles and drawn one tile per task of the parallel-for.
//
// Use: construct the set on the destination, for every quad NewItem, the setter of the destination's
// format and BinItem; Run once; destroy the set. Items are owned by the set; the destination and the
// sources are not and must outlive it.
//
// Drawing: each item is scanned by the warp renderers' loop (render/warp_scan.h) with the destination's
// own write step; a tile gets exactly the pixels a scan of the whole destination gives it, so the tiles
// together draw what the whole-image renderers draw, every pixel by one tile only. Items draw in the order
// they were binned.
//
// Threads: binning and the jobs are built on the calling thread; the tiles a job writes are allocated
// there, before any task starts. Each task writes only its tile and reads the shared sources and items,
// which nothing changes while Run lasts; no lock is taken. With multithreading off the same jobs run one
// after the other on the calling thread.
//
// Failures: a destination tile that cannot be allocated gets no job (its items are not drawn) and the
// out-of-memory flag is raised.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/image/rect.h"
#include "core/raster/quad.h"
#include "core/tile/pixel_writer.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"

// What a warp item draws: its paint record, its quad in destination pixels with source coordinates, and
// its source, a tiled image of the destination's format (not owned).
struct TWarpItemData {
    koru::TWarpParams params;
    TQuad quad;
    const void* source = nullptr;
};

// One item of a set: its kind says the destination format, its data is its own (held in the item, so that
// a set of many small quads allocates in chunks, not per item).
struct TWarpItem {
    static constexpr int kEmpty = 0;
    static constexpr int kWarp64 = 9;
    static constexpr int kWarp32 = 10;
    static constexpr int kWarp16 = 11;
    static constexpr int kWarp8 = 12;
    static constexpr int kWarp1 = 13;

    int kind = kEmpty;
    std::optional<TWarpItemData> data;

    // Each frees what the item held, then sets its kind and copies of params and quad with the source.
    void SetWarp64(const koru::TWarpParams& params, const TQuad& quad, const koru::CImageTile64* source);
    void SetWarp32(const koru::TWarpParams& params, const TQuad& quad, const koru::CImageTile32* source);
    void SetWarp16(const koru::TWarpParams& params, const TQuad& quad, const koru::CImageTile16* source);
    void SetWarp8(const koru::TWarpParams& params, const TQuad& quad, const koru::CImageTile8* source);
    void SetWarp1(const koru::TWarpParams& params, const TQuad& quad, const koru::CImageTile1* source);
    // The setter of the source's format.
    void SetWarp(const koru::TWarpParams& p, const TQuad& q, const koru::CImageTile64* s) { SetWarp64(p, q, s); }
    void SetWarp(const koru::TWarpParams& p, const TQuad& q, const koru::CImageTile32* s) { SetWarp32(p, q, s); }
    void SetWarp(const koru::TWarpParams& p, const TQuad& q, const koru::CImageTile16* s) { SetWarp16(p, q, s); }
    void SetWarp(const koru::TWarpParams& p, const TQuad& q, const koru::CImageTile8* s) { SetWarp8(p, q, s); }
    void SetWarp(const koru::TWarpParams& p, const TQuad& q, const koru::CImageTile1* s) { SetWarp1(p, q, s); }

private:
    void Set(int k, const koru::TWarpParams& params, const TQuad& quad, const void* source);
};

// One entry of a tile's list; the data belongs to an item of the set.
struct TTileEntry {
    int sequence = 0;
    int kind = TWarpItem::kEmpty;
    const TWarpItemData* data = nullptr;
};

// What each task does with its tile once drawn, while the pixels are still in its core's cache, and what the
// set reports of it afterwards.
struct TTileFinish {
    // CompactTile of the destination: it ends as a Run then CompactTiles over the drawn tiles would leave it.
    bool compact = false;
    // Called on the calling thread once the jobs are built, with one byte per destination tile in grid
    // order (1: a task draws the tile); false, or none given, and afterDraw is not called.
    bool (*prepare)(void* context, const std::vector<uint8_t>& tiles) = nullptr;
    // Called by the task of tile (col, row) after its drawing and compaction.
    void (*afterDraw)(void* context, int col, int row) = nullptr;
    void* context = nullptr;
    // After the run: the tiles the tasks drew, as given to prepare (empty when no task set drew them), and
    // whether afterDraw ran for each of them.
    std::vector<uint8_t> drawn;
    bool finished = false;
};

// One tile task: the tile's origin in destination pixels, the destination's size, the tile of the set's
// format (the other four null) and the tile's entries.
struct TTileJob {
    int x = 0, y = 0;
    int width = 0, height = 0;
    koru::CImage64* tile64 = nullptr;
    koru::CImage32* tile32 = nullptr;
    koru::CImage16* tile16 = nullptr;
    koru::CImage8* tile8 = nullptr;
    koru::CImage1* tile1 = nullptr;
    const std::vector<TTileEntry>* entries = nullptr;
    // The tile's grid position, the destination when the task compacts its tile once drawn, and the finish
    // whose afterDraw it calls.
    int col = 0, row = 0;
    void* compactIn = nullptr;
    const TTileFinish* finish = nullptr;
};

class CTileJobSet {
public:
    // Takes the destination's tile grid; no tile is touched.
    explicit CTileJobSet(koru::CImageTile16& dst);
    explicit CTileJobSet(koru::CImageTile1& dst);
    explicit CTileJobSet(koru::CImageTile32& dst);
    explicit CTileJobSet(koru::CImageTile64& dst);
    explicit CTileJobSet(koru::CImageTile8& dst);
    ~CTileJobSet();
    CTileJobSet(const CTileJobSet&) = delete;
    CTileJobSet& operator=(const CTileJobSet&) = delete;

    // A new empty item, owned by the set.
    TWarpItem* NewItem();
    // Appends the item to the list of every tile its quad may touch: the truncated vertex positions
    // united, grown by one pixel, in whole tiles; tiles outside the grid are skipped. Nothing for an empty
    // item, an item of another format than the destination's or a quad with a position that is not finite.
    void BinItem(const TWarpItem* item);
    // Builds the jobs (once), draws every job's tile on the parallel-for with progress, then empties the
    // tile lists. The items stay until the set is destroyed.
    void Run(TProgressFunc progress);
    // What the tasks do with their tiles once drawn (not owned; null: nothing), filled in by Run. Set
    // before Run.
    void SetFinish(TTileFinish* finish) { m_finish = finish; }

    int GetTilesX() const { return m_tilesX; }
    int GetTilesY() const { return m_tilesY; }
    // The list of tile (col, row), which must lie in the grid.
    const std::vector<TTileEntry>& GetTileList(int col, int row) const
    {
        return m_lists[size_t(row) * size_t(m_tilesX) + size_t(col)];
    }
    size_t GetItemCount() const { return m_itemCount; }
    size_t GetJobCount() const { return m_jobs.size(); }

    // The tiles (columns and rows, as a rectangle of tile positions) a quad may touch; empty for a quad
    // without vertices or with a position that is not finite.
    static TRect GetQuadCells(const TQuad& quad);

private:
    void Init(int width, int height, int tilesX, int tilesY, int kind);
    void AddToTiles(const TRect& cells, int kind, const TWarpItemData* data);
    void BuildJobs();

    koru::CImageTile64* m_dst64 = nullptr;
    koru::CImageTile32* m_dst32 = nullptr;
    koru::CImageTile16* m_dst16 = nullptr;
    koru::CImageTile8* m_dst8 = nullptr;
    koru::CImageTile1* m_dst1 = nullptr;
    int m_kind = TWarpItem::kEmpty;  // the item kind of the destination's format
    int m_width = 0, m_height = 0;
    int m_tilesX = 0, m_tilesY = 0;
    std::vector<std::vector<TTileEntry>> m_lists;
    // Items in chunks of kItemChunk; m_itemCount of them made.
    static constexpr size_t kItemChunk = 256;
    std::vector<std::unique_ptr<TWarpItem[]>> m_items;
    size_t m_itemCount = 0;
    std::vector<TTileJob> m_jobs;
    int m_counter = 0;
    TTileFinish* m_finish = nullptr;
};
