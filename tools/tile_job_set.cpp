/*
 * Sorts quads into one list per destination tile, then draws each touched tile as a task of its
 * own. A constructor ties the set to one destination format and sizes the lists; BinItem finds the
 * tile rectangle of a quad and AddToTiles puts a pointer to the item's data into each list there.
 * Run turns the non-empty lists into jobs, allocating their tiles, and RunTileJob recovers the
 * format from the tile pointer that is set. Items are shared by pointer throughout, so binning
 * must be complete before Run.
 */
#include "tools/tile_job_set.h"

#include <algorithm>
#include <cmath>

#include "core/util/memory.h"
#include "core/util/parallel_for.h"
#include "render/warp_scan.h"

using koru::CImageTile1;
using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;
using koru::TWarpParams;

namespace {

// Vertex positions are limited to this before they are truncated (far beyond any image).
constexpr double kTileJobCoordLimit = 1073741824.0;

// The job's entries of the kind drawn into its tile.
template <class TTiled>
void RunTileJobEntries(const TTileJob& job, typename TTiled::Image& tile, int kind)
{
    using Write = typename warp::TSameFormatWrite<TTiled>::Type;
    // The cast of the void source pointer below is valid because the kind records which setter
    // stored it, so entries of another kind must not get past this test. The list is in binning
    // order, which makes a later quad compose over an earlier one.
    for (const TTileEntry& e : *job.entries) {
        if (e.kind != kind || !e.data)
            continue;
        const auto& src = *static_cast<const TTiled*>(e.data->source);
        warp::WarpQuadIntoTile<TTiled, TTiled, Write>(e.data->params, tile, job.x, job.y, job.width, job.height, src,
                                                      e.data->quad);
    }
    // No other task writes this tile or its table entries.
    if (job.compactIn)
        static_cast<TTiled*>(job.compactIn)->CompactTile(job.col, job.row);
    // Comes after the compaction, so the callback finds the tile already compacted. It runs inside
    // the task: with several workers, calls for different tiles can overlap and the context has to
    // allow for that.
    if (job.finish)
        job.finish->afterDraw(job.finish->context, job.col, job.row);
}

// The task of one tile.
void RunTileJob(void* param)
{
    const auto* p = static_cast<const koru::TParallelFuncParam*>(param);
    const TTileJob& job = *static_cast<const TTileJob*>(p->task);
    // BuildJobs fills one tile pointer per job, the one of the destination's format, so the order
    // of these tests does not matter. The kind passed must belong to the same format as the
    // template argument.
    if (job.tile64)
        RunTileJobEntries<CImageTile64>(job, *job.tile64, TWarpItem::kWarp64);
    else if (job.tile32)
        RunTileJobEntries<CImageTile32>(job, *job.tile32, TWarpItem::kWarp32);
    else if (job.tile16)
        RunTileJobEntries<CImageTile16>(job, *job.tile16, TWarpItem::kWarp16);
    else if (job.tile8)
        RunTileJobEntries<CImageTile8>(job, *job.tile8, TWarpItem::kWarp8);
    else if (job.tile1)
        RunTileJobEntries<CImageTile1>(job, *job.tile1, TWarpItem::kWarp1);
}

// Floor of v / 128 for any int.
int TileJobFloorDiv(int64_t v) { return int(v >= 0 ? v / 128 : -((-v + 127) / 128)); }

}  // namespace

void TWarpItem::Set(int k, const TWarpParams& params, const TQuad& quad, const void* source)
{
    kind = k;
    // Replaces the data in the same storage inside the item. An entry already binned from this
    // item would see the new quad while still listed in the old quad's tiles, so set an item
    // before BinItem and leave it alone until Run returns.
    data.emplace();
    data->params = params;
    data->quad = quad;
    data->source = source;
}

// The setters pair the kind with the pointer type before the type is lost in the void pointer. The
// image itself is not copied; the tasks read it through this pointer.
void TWarpItem::SetWarp64(const TWarpParams& p, const TQuad& q, const CImageTile64* s) { Set(kWarp64, p, q, s); }
void TWarpItem::SetWarp32(const TWarpParams& p, const TQuad& q, const CImageTile32* s) { Set(kWarp32, p, q, s); }
void TWarpItem::SetWarp16(const TWarpParams& p, const TQuad& q, const CImageTile16* s) { Set(kWarp16, p, q, s); }
void TWarpItem::SetWarp8(const TWarpParams& p, const TQuad& q, const CImageTile8* s) { Set(kWarp8, p, q, s); }
void TWarpItem::SetWarp1(const TWarpParams& p, const TQuad& q, const CImageTile1* s) { Set(kWarp1, p, q, s); }

// Each constructor sets one m_dst pointer, the other four staying null from their initialisers,
// and passes the matching kind. BuildJobs goes by the pointer and BinItem by the kind, so the two
// must agree.
CTileJobSet::CTileJobSet(CImageTile64& dst) : m_dst64(&dst)
{
    Init(dst.Width(), dst.Height(), dst.TilesX(), dst.TilesY(), TWarpItem::kWarp64);
}
CTileJobSet::CTileJobSet(CImageTile32& dst) : m_dst32(&dst)
{
    Init(dst.Width(), dst.Height(), dst.TilesX(), dst.TilesY(), TWarpItem::kWarp32);
}
CTileJobSet::CTileJobSet(CImageTile16& dst) : m_dst16(&dst)
{
    Init(dst.Width(), dst.Height(), dst.TilesX(), dst.TilesY(), TWarpItem::kWarp16);
}
CTileJobSet::CTileJobSet(CImageTile8& dst) : m_dst8(&dst)
{
    Init(dst.Width(), dst.Height(), dst.TilesX(), dst.TilesY(), TWarpItem::kWarp8);
}
CTileJobSet::CTileJobSet(CImageTile1& dst) : m_dst1(&dst)
{
    Init(dst.Width(), dst.Height(), dst.TilesX(), dst.TilesY(), TWarpItem::kWarp1);
}

CTileJobSet::~CTileJobSet() = default;

void CTileJobSet::Init(int width, int height, int tilesX, int tilesY, int kind)
{
    m_kind = kind;
    m_width = width;
    m_height = height;
    // A negative count would become a huge size in the size_t product below.
    m_tilesX = std::max(tilesX, 0);
    m_tilesY = std::max(tilesY, 0);
    // Row by row: tile (col, row) has index row * m_tilesX + col. The lists are not resized
    // afterwards, so jobs can keep pointers to them.
    m_lists.resize(size_t(m_tilesX) * size_t(m_tilesY));
}

TWarpItem* CTileJobSet::NewItem()
{
    // True at 0 items and whenever the last chunk is full. Item number 300, counted from 0, lands
    // in the second chunk at 300 % 256 = 44. Growing m_items moves the chunk pointers but not the
    // items, so pointers to items and their data stay valid.
    if (m_itemCount == m_items.size() * kItemChunk)
        m_items.push_back(std::make_unique<TWarpItem[]>(kItemChunk));
    return &m_items.back()[m_itemCount++ % kItemChunk];
}

TRect CTileJobSet::GetQuadCells(const TQuad& quad)
{
    if (quad.count <= 0)
        return TRect();
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the united pixels, [x0, x1) x [y0, y1)
    for (int i = 0; i < quad.count; ++i) {
        const double vx = quad.vertices[i].x, vy = quad.vertices[i].y;
        // One bad vertex rejects the whole quad; a NaN would pass through the clamp and have no
        // defined integer value.
        if (!std::isfinite(vx) || !std::isfinite(vy))
            return TRect();
        // The conversion truncates toward zero, so -0.5 becomes 0; the one-pixel growth below
        // takes pixel -1 back in. The clamp also keeps the tile numbers well within int.
        const int64_t px = int64_t(std::clamp(vx, -kTileJobCoordLimit, kTileJobCoordLimit));
        const int64_t py = int64_t(std::clamp(vy, -kTileJobCoordLimit, kTileJobCoordLimit));
        if (i == 0) {
            x0 = px, y0 = py, x1 = px + 1, y1 = py + 1;
        } else {
            x0 = std::min(x0, px), y0 = std::min(y0, py);
            x1 = std::max(x1, px + 1), y1 = std::max(y1, py + 1);
        }
    }
    // Grown by one pixel, then in whole tiles.
    const int c0 = TileJobFloorDiv(x0 - 1), r0 = TileJobFloorDiv(y0 - 1);
    // Adding 127 rounds the exclusive end up to whole tiles. A largest position of 126 gives x1 =
    // 127 and 255 / 128 = 1, ending at column 0; 127 gives x1 = 128 and 256 / 128 = 2, so column 1
    // is included for the margin pixel.
    const int c1 = TileJobFloorDiv(x1 + 1 + 127), r1 = TileJobFloorDiv(y1 + 1 + 127);
    return TRect(c0, r0, c1 - c0, r1 - r0);
}

void CTileJobSet::BinItem(const TWarpItem* item)
{
    if (!item || item->kind != m_kind || !item->data)
        return;
    // The entry points into the item itself, not at a copy.
    AddToTiles(GetQuadCells(item->data->quad), item->kind, &*item->data);
}

void CTileJobSet::AddToTiles(const TRect& cells, int kind, const TWarpItemData* data)
{
    // Cells may start at -1 or run past the grid. In a grid of 4 x 3 tiles, cells (-1, -1, 3, 2)
    // leave columns 0 and 1 of row 0; a rectangle wholly outside leaves empty loops.
    const int r0 = std::max(cells.y, 0), r1 = std::min(cells.y + cells.h, m_tilesY);
    const int c0 = std::max(cells.x, 0), c1 = std::min(cells.x + cells.w, m_tilesX);
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            m_lists[size_t(r) * size_t(m_tilesX) + size_t(c)].push_back(TTileEntry{m_counter++, kind, data});
}

void CTileJobSet::BuildJobs()
{
    // Once jobs exist they are kept, so a quad binned later into a tile without a job would not be
    // drawn.
    if (!m_jobs.empty())
        return;
    // Tiles compacted as they are drawn go back to the destination image.
    void* const compactIn = !(m_finish && m_finish->compact) ? nullptr
                            : m_dst64                         ? static_cast<void*>(m_dst64)
                            : m_dst32                         ? static_cast<void*>(m_dst32)
                            : m_dst16                         ? static_cast<void*>(m_dst16)
                            : m_dst8                          ? static_cast<void*>(m_dst8)
                                                              : static_cast<void*>(m_dst1);
    for (int r = 0; r < m_tilesY; ++r) {
        for (int c = 0; c < m_tilesX; ++c) {
            const auto& list = m_lists[size_t(r) * size_t(m_tilesX) + size_t(c)];
            if (list.empty())
                continue;
            TTileJob job;
            // The side of the 32-bit image is used for every format while GetQuadCells divides by
            // 128, so all five formats need tiles of 128. Tile (2, 1) starts at pixel (256, 128).
            job.x = c * CImageTile32::kSide;
            job.y = r * CImageTile32::kSide;
            job.width = m_width;
            job.height = m_height;
            job.entries = &list;
            job.col = c;
            job.row = r;
            bool have = false;
            if (m_dst64)
                have = (job.tile64 = m_dst64->TileAllocChecked(c, r)) != nullptr;
            else if (m_dst32)
                have = (job.tile32 = m_dst32->TileAllocChecked(c, r)) != nullptr;
            else if (m_dst16)
                have = (job.tile16 = m_dst16->TileAllocChecked(c, r)) != nullptr;
            else if (m_dst8)
                have = (job.tile8 = m_dst8->TileAllocChecked(c, r)) != nullptr;
            else if (m_dst1)
                have = (job.tile1 = m_dst1->TileAllocChecked(c, r)) != nullptr;
            // Untyped here; RunTileJobEntries casts it back to the type chosen by the job's tile
            // pointer, which comes from the same destination.
            job.compactIn = compactIn;
            if (have)
                m_jobs.push_back(job);
            else
                koru::SetOutOfMemory(true);
        }
    }
}

void CTileJobSet::Run(TProgressFunc progress)
{
    BuildJobs();
    if (m_finish) {
        // Marks the tiles that got a job, so a tile whose allocation failed stays 0 even though
        // quads were binned into it.
        m_finish->drawn.assign(m_lists.size(), 0);
        for (const TTileJob& job : m_jobs)
            m_finish->drawn[size_t(job.row) * size_t(m_tilesX) + size_t(job.col)] = 1;
        // Already set before the tasks start, so it holds for the tiles only after Run has
        // returned. When both callbacks are given, prepare is called even if there are no jobs,
        // with every byte 0.
        m_finish->finished = m_finish->afterDraw && m_finish->prepare &&
                             m_finish->prepare(m_finish->context, m_finish->drawn);
        for (TTileJob& job : m_jobs)
            job.finish = m_finish->finished ? m_finish : nullptr;
    }
    // Points into m_jobs, which must not grow until the tasks are done.
    std::vector<void*> list;
    list.reserve(m_jobs.size());
    for (TTileJob& job : m_jobs)
        list.push_back(&job);
    // Neighbouring tiles two at a time, claimed by whichever worker is free.
    RunTasksClaimed(list, &RunTileJob, progress, 2);
    // Swapping with a temporary releases the memory, which clear() would keep. The list objects
    // remain, so the jobs' pointers to them stay valid but lead to empty lists.
    for (auto& l : m_lists)
        std::vector<TTileEntry>().swap(l);
}
