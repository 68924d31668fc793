// The scanline floods of the tiled images, the row-cache flood and the closed-area floods.

#include "core/tile/tiled_flood.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/image/colour_difference.h"
#include "core/tile/flood_engine.h"
#include "core/util/memory.h"

namespace koru {
namespace {

// Floods a connected region of a tiled image into an 8-bit tiled mask, starting from a seed pixel.
// The tiled and row-cache floods wrap their image in a source that hands out rows and pass it to
// flood::ScanFlood, while the closed-area floods run their own loop over a 1-bit image. Pending
// points wait in chains of blocks, and the output keeps an undo record for a tile before its first
// write, so a flood that runs out of memory can be rolled back. The list limit is shared by all
// threads, the recorded peak belongs to one.
std::atomic<size_t> g_listLimit{0};
thread_local size_t t_lastPeak = 0;

}  // namespace

void SetFloodListLimitForTest(size_t bytes)
{
    // Relaxed order is enough because no other data depends on the value. A list reads it when it
    // needs a fresh block, so a change also affects a list already in use.
    g_listLimit.store(bytes, std::memory_order_relaxed);
}

size_t GetLastFloodListPeakBytes()
{
    return t_lastPeak;
}

namespace flood {

void NoteListPeak(size_t bytes)
{
    // Replaces the earlier figure instead of keeping the maximum, and must run on the thread that
    // will ask for it.
    t_lastPeak = bytes;
}

// ---- Work list ----

CWorkList::~CWorkList()
{
    // The chain holds the blocks from the read end to the write end. The spare was unlinked from
    // it, so it is freed separately.
    for (TBlock* b = m_read; b;) {
        TBlock* next = b->next;
        FreePixels(b);
        b = next;
    }
    FreePixels(m_spare);
}

// Appends an empty block at the write end, taking the spare before allocating. On failure the
// chain is left as it was, so the points already queued stay readable.
bool CWorkList::NextWriteBlock()
{
    TBlock* block = m_spare;
    if (block) {
        m_spare = nullptr;
    } else {
        const size_t limit = g_listLimit.load(std::memory_order_relaxed);
        // The limit is checked against whole blocks: with room for two, a third request compares 3
        // * sizeof(TBlock) with the limit and fails. A limit below one block refuses even the
        // first.
        if (limit != 0 && (m_blocks + 1) * sizeof(TBlock) > limit)
            return false;
        block = static_cast<TBlock*>(AllocPixels(sizeof(TBlock)));
        if (!block)
            return false;
        // m_blocks includes the parked spare, so the peak measures memory held and not points
        // queued.
        ++m_blocks;
        m_peakBlocks = std::max(m_peakBlocks, m_blocks);
    }
    // A reused spare still holds its old link, which may lead to a block now in the chain; left in
    // place, it could close the chain into a loop.
    block->next = nullptr;
    if (m_write)
        m_write->next = block;
    else
        m_read = block;
    m_write = block;
    m_writeIndex = 0;
    return true;
}

void CWorkList::ReleaseReadBlock()
{
    // Called only when a later block holds the next point.
    TBlock* done = m_read;
    // m_write is not updated here, so releasing the last block would leave it pointing at a block
    // that is no longer in the chain.
    m_read = done->next;
    m_readIndex = 0;
    // Parking one block lets a list that keeps crossing a block border run without new
    // allocations. A second finished block is freed and leaves the count.
    if (!m_spare) {
        m_spare = done;
    } else {
        FreePixels(done);
        --m_blocks;
    }
}

// ---- Output ----

COutput::COutput(CImageTile8& mask) : m_mask(mask)
{
    // One state byte per tile: 0 not yet written, 1 created by this flood, 2 present before and
    // saved. A mask without tiles gets no table and so is not ok.
    if (mask.TileCount() > 0)
        m_state = static_cast<uint8_t*>(std::calloc(size_t(mask.TileCount()), 1));
    m_ok = m_state != nullptr;
}

// Frees the undo data but does not roll back, so a failing flood has to call Restore before the
// object goes away.
COutput::~COutput()
{
    if (m_saved) {
        for (int i = 0; i < m_mask.TileCount(); ++i)
            FreePixels(m_saved[i]);
        std::free(m_saved);
    }
    std::free(m_state);
}

// Prepares a tile for its first write; later calls return at once. The state is set after the copy
// or the allocation succeeds, so Restore does not meet a half-recorded tile.
bool COutput::Touch(int col, int row)
{
    const ptrdiff_t i = col + ptrdiff_t(row) * m_mask.TilesX();
    if (m_state[i] != 0)
        return true;
    if (CImage8* tile = m_mask.GetTile(col, row)) {
        // The table of copies is created on the first tile that already existed, so a flood that
        // only creates tiles does without it.
        if (!m_saved) {
            m_saved = static_cast<uint8_t**>(std::calloc(size_t(m_mask.TileCount()), sizeof(uint8_t*)));
            if (!m_saved)
                return false;
        }
        auto* copy = static_cast<uint8_t*>(AllocPixels(CImageTile8::kTileBytes));
        if (!copy)
            return false;
        std::memcpy(copy, tile->Pixels(), CImageTile8::kTileBytes);
        m_saved[i] = copy;
        m_state[i] = 2;
        return true;
    }
    if (!m_mask.TileAllocChecked(col, row))
        return false;
    m_state[i] = 1;
    return true;
}

// Writes x0 to x1, both included, one tile at a time. When it returns false the tiles to the left
// may already be written, which is why the caller must then restore the whole output.
bool COutput::Fill(int x0, int x1, int y, uint8_t value)
{
    const int row = y >> CImageTile8::kShift;
    // A tile row is 128 bytes: y = 130 is row 2 of its tile, at offset 256.
    const size_t offset = size_t(y & 127) << 7;
    for (int col = x0 >> CImageTile8::kShift, last = x1 >> CImageTile8::kShift; col <= last; ++col) {
        if (!Touch(col, row))
            return false;
        // The run is cut at the tile borders: 120 to 300 becomes 120 to 127, 128 to 255 and 256 to
        // 300, that is 8, 128 and 45 bytes.
        const int a = std::max(x0, col << 7), b = std::min(x1, (col << 7) + 127);
        std::memset(m_mask.GetTile(col, row)->Pixels() + offset + (a & 127), value, size_t(b - a + 1));
    }
    return true;
}

void COutput::Restore()
{
    if (!m_state)
        return;
    const int tilesX = m_mask.TilesX();
    for (int i = 0; i < m_mask.TileCount(); ++i) {
        const int col = i % tilesX, row = i / tilesX;
        // A created tile goes back to being uniform. This relies on UniformValue still giving the
        // value the tile had before it was allocated.
        if (m_state[i] == 1)
            m_mask.SetTileValue(col, row, m_mask.UniformValue(col, row));
        else if (m_state[i] == 2)
            std::memcpy(m_mask.GetTile(col, row)->Pixels(), m_saved[i], CImageTile8::kTileBytes);
    }
    std::memset(m_state, 0, size_t(m_mask.TileCount()));
}

}  // namespace flood

namespace {

// ---- Row sources ----

// The colour test of each format, against the seed.
template <class TImage>
struct TFormatTest;

// A bit either equals the seed or does not, so the tolerance is ignored. Both arguments must
// already be reduced to 0 or 1.
template <>
struct TFormatTest<CImage1> {
    static bool Differs(uint8_t a, uint8_t s, int) { return a != s; }
};
template <>
struct TFormatTest<CImage8> {
    static bool Differs(uint8_t a, uint8_t s, int t) { return IsValueDifferent8(a, s, t); }
};
template <>
struct TFormatTest<CImage16> {
    static bool Differs(uint16_t a, uint16_t s, int t) { return IsValueDifferent16(a, s, t); }
};
template <>
struct TFormatTest<CImage32> {
    static bool Differs(uint32_t a, uint32_t s, int t) { return IsColorDifferent(a, s, t); }
};
template <>
struct TFormatTest<CImage64> {
    static bool Differs(uint64_t a, uint64_t s, int t) { return IsColorDifferent64(a, s, t); }
};

// One row of a tiled image read straight from its tiles.
template <class TImage>
struct TTiledRow {
    using Tiled = CImageTile<TImage, 128>;
    using Value = typename Tiled::Value;
    using Format = typename Tiled::Format;

    // Both tables start at the first tile of this tile row and share an index: where the tile
    // pointer is null, uniform holds the value of all its pixels.
    TImage* const* tiles = nullptr;
    const Value* uniform = nullptr;
    size_t offset = 0;  // bytes into a tile
    Value seed = 0;
    int tolerance = 0;

    // A default-made row stands for one above or below the image; it tests false and must not be
    // read.
    explicit operator bool() const { return tiles != nullptr; }
    const void* Memory() const { return nullptr; }
    Value At(int x) const
    {
        const TImage* tile = tiles[x >> 7];
        if constexpr (std::is_same_v<TImage, CImage1>) {
            if (!tile)
                return Value(uniform[x >> 7] & 1);
            const int c = x & 127;
            // Pixels are packed from the lowest bit up: x = 131 is c = 3 in tile 1, so bit 3 of
            // the first byte of the row.
            return Value((tile->Pixels()[offset + (c >> 3)] >> (c & 7)) & 1);
        } else {
            if (!tile)
                return uniform[x >> 7];
            return reinterpret_cast<const Value*>(tile->Pixels() + offset)[x & 127];
        }
    }
    bool Test(Value v) const { return !TFormatTest<TImage>::Differs(v, seed, tolerance); }
    bool Match(int x) const { return Test(At(x)); }
    // Tile by tile: an unallocated tile answers for all its pixels at once.
    int ScanWhile(int from, int end, int step, bool match) const
    {
        // Returns the first position whose match state differs from the one asked for, or end,
        // which is excluded in both directions. The loop tests for equality, so from must not lie
        // beyond end.
        int p = from;
        while (p != end) {
            const int j = p >> 7;
            // The last position of this tile plus one step. From p = 300 the tile spans 256 to
            // 383, so stop is 384 going right and 255 going left, unless end comes first.
            const int stop = step > 0 ? std::min(end, (j << 7) + 128) : std::max(end, (j << 7) - 1);
            const TImage* tile = tiles[j];
            if (!tile) {
                if (Test(Format::Reads(uniform[j])) != match)
                    return p;
                p = stop;
                continue;
            }
            if constexpr (std::is_same_v<TImage, CImage1>) {
                for (; p != stop; p += step)
                    if (Test(At(p)) != match)
                        return p;
            } else {
                // The pointer is shifted back by the tile's first x so that image coordinates
                // index it directly: p = 300 in tile 2 reads element 44.
                const Value* data = reinterpret_cast<const Value*>(tile->Pixels() + offset) - (j << 7);
                for (; p != stop; p += step)
                    if (Test(data[p]) != match)
                        return p;
            }
        }
        return p;
    }
};

template <class TImage>
struct TTiledSource {
    using Tiled = CImageTile<TImage, 128>;
    using Value = typename Tiled::Value;

    const Tiled& img;
    Value seed;
    int tolerance;

    int Width() const { return img.Width(); }
    int Height() const { return img.Height(); }
    TTiledRow<TImage> Row(int y) const
    {
        TTiledRow<TImage> r;
        const ptrdiff_t base = ptrdiff_t(y >> 7) * img.TilesX();
        r.tiles = img.Tiles() + base;
        r.uniform = img.UniformValues() + base;
        r.offset = size_t(y & 127) * Tiled::kChunkBytes;
        r.seed = seed;
        r.tolerance = tolerance;
        return r;
    }
};

// A cached 8-bit row.
struct TValueTest8 {
    uint8_t seed;
    int tolerance;
    bool operator()(uint8_t v) const { return !IsValueDifferent8(v, seed, tolerance); }
};
using TCachedRow = flood::TArrayRow<uint8_t, TValueTest8>;

struct TCacheSource {
    TRowCache8& cache;
    uint8_t seed;
    int tolerance;

    int Width() const { return cache.image->Width(); }
    int Height() const { return cache.rowCount; }
    // When the cache cannot supply the row, the result carries a null pointer.
    TCachedRow Row(int y) const { return TCachedRow{cache.GetRow(y), TValueTest8{seed, tolerance}}; }
};

// The output may be larger than the reference but not smaller, because COutput::Fill uses
// reference coordinates without checking them against the mask.
bool CoversReference(const CImageTile8& out, int width, int height)
{
    return out.Width() >= width && out.Height() >= height;
}

}  // namespace

// ---- ScanlineFlood ----

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::ScanlineFlood(CImageTile8& out, int seedX, int seedY, uint8_t value,
                                                  int tolerance, const TRect* clip, TFloodResult* result) const
{
    // The cast turns a negative coordinate into a huge one, -1 into 4294967295, so one comparison
    // covers both ends.
    if (unsigned(seedX) >= unsigned(m_width) || unsigned(seedY) >= unsigned(m_height))
        return false;
    if (!CoversReference(out, m_width, m_height))
        return false;
    Value seed = 0;
    GetPixel(&seed, seedX, seedY);
    // Pixels are compared with the seed and not with their neighbours, so a slow gradient ends the
    // region once it leaves the tolerance.
    TTiledSource<TImage> src{*this, seed, tolerance};
    flood::TScanSettings set;
    set.clip = clip;
    set.value = value;
    flood::TScanTotals totals;
    if (flood::ScanFlood(src, out, seedX, seedY, set, totals) == flood::EFloodEnd::kFailed)
        return false;
    if (result) {
        // The flag is raised but not cleared and the count is added, so a record that was not
        // zeroed mixes in earlier floods.
        if (totals.leaked)
            result->leaked = 1;
        result->count = int32_t(result->count + totals.count);
    }
    return true;
}

// The template body lives in this source file, so each pixel format needs its instantiation here
// to link.
#define KORU_TILED_FLOOD(TTiled) \
    template bool TTiled::ScanlineFlood(CImageTile8&, int, int, uint8_t, int, const TRect*, TFloodResult*) const;
KORU_TILED_FLOOD(CImageTile1)
KORU_TILED_FLOOD(CImageTile8)
KORU_TILED_FLOOD(CImageTile16)
KORU_TILED_FLOOD(CImageTile32)
KORU_TILED_FLOOD(CImageTile64)
#undef KORU_TILED_FLOOD

// ---- Row cache ----

TRowCache8::TRowCache8(const CImageTile8* img)
    : image(img), rowCount(img ? img->Height() : 0), rows(nullptr)
{
    // Zeroed entries mark rows not read yet. If the table cannot be allocated, GetRow returns null
    // for every row.
    if (rowCount > 0)
        rows = static_cast<uint8_t**>(std::calloc(size_t(rowCount), sizeof(uint8_t*)));
}

TRowCache8::~TRowCache8()
{
    FreeRows();
    std::free(rows);
}

const uint8_t* TRowCache8::GetRow(int y)
{
    if (unsigned(y) >= unsigned(rowCount) || !rows)
        return nullptr;
    if (rows[y])
        return rows[y];
    const size_t bytes = size_t(image->TilesX()) * CImageTile8::kChunkBytes;
    // Rows load in groups aligned to 64: y = 130 loads 128 to 191, or 128 to 149 when the image
    // has 150 rows.
    const int first = y & ~63, last = std::min(first + 63, rowCount - 1);
    for (int r = first; r <= last; ++r) {
        // A group can be partly loaded if an earlier call ran out of memory; rows already present
        // keep their address, since callers may hold it.
        if (rows[r])
            continue;
        auto* row = static_cast<uint8_t*>(AllocPixels(bytes));
        if (!row)
            break;
        image->GetRow(row, 0, r, image->Width());
        rows[r] = row;
    }
    // Still null if allocation stopped before reaching y; a later call tries again.
    return rows[y];
}

void TRowCache8::FreeRows()
{
    if (!rows)
        return;
    for (int i = 0; i < rowCount; ++i) {
        FreePixels(rows[i]);
        // Clearing the entry lets GetRow read the row again and keeps the destructor from freeing
        // it twice. Pointers handed out before are dead from here on.
        rows[i] = nullptr;
    }
}

bool FloodRowCache8(TRowCache8& cache, CImageTile8& out, int seedX, int seedY, uint8_t value, int tolerance,
                    const TRect* clip, const int32_t* areaCap)
{
    if (!cache.image || unsigned(seedX) >= unsigned(cache.image->Width()) ||
        unsigned(seedY) >= unsigned(cache.rowCount))
        return false;
    if (!CoversReference(out, cache.image->Width(), cache.rowCount))
        return false;
    // The seed value comes from the cached row, so a failed read ends the call before any output
    // is touched.
    const uint8_t* seedRow = cache.GetRow(seedY);
    if (!seedRow)
        return false;
    TCacheSource src{cache, seedRow[seedX], tolerance};
    flood::TScanSettings set;
    set.clip = clip;
    set.areaCap = areaCap;
    set.value = value;
    flood::TScanTotals totals;
    return flood::ScanFlood(src, out, seedX, seedY, set, totals) == flood::EFloodEnd::kDone;
}

// ---- Closed areas ----

namespace {

// The lasso floods: lines decide the runs, area bounds them, stop lines (when given) end runs and are
// gathered for the second phase.
bool RunClosedFlood(int seedX, int seedY, const CImageTile1& lines, CImageTile8& mask, const CImageTile8& area,
                    const CImageTile1* stop, uint8_t value, TClosedFloodResult* result)
{
    const int width = lines.Width(), height = lines.Height();
    if (unsigned(seedX) >= unsigned(width) || unsigned(seedY) >= unsigned(height))
        return false;
    if (!CoversReference(mask, width, height))
        return false;
    uint8_t seed = 0;
    lines.GetPixel(&seed, seedX, seedY);
    // The seed's own bit is the one to match, so the flood can run over clear or set pixels alike.
    const TTiledSource<CImage1> lineSrc{lines, seed, 0};
    const auto inArea = [&](int x, int y) {
        uint8_t a = 0;
        area.GetPixel(&a, x, y);  // 0 outside
        return a != 0;
    };
    const auto isStop = [&](int x, int y) {
        uint8_t s = 0;
        if (stop)
            stop->GetPixel(&s, x, y);
        return s != 0;
    };

    flood::COutput out(mask);
    flood::CWorkList list, contacts;
    bool ok = out.Ok();
    bool leaked = false, touched = false;
    int64_t count = 0, lineCount = 0;
    // Points that need no visit count as success, so false means only that the list could not
    // grow.
    const auto push = [&](int x, int y) { return out.IsSet(x, y) || (stop && isStop(x, y)) || list.Push(x, y); };
    const auto contact = [&](int x, int y) { return contacts.Push(x, y); };

    // One scanned pixel of a run: its neighbour rows. False when a list cannot grow.
    const auto neighbours = [&](const TTiledRow<CImage1>& row, int cx, int ny, bool& flag) {
        // This must come before the match test, since the row passed in is empty when ny is
        // outside the image.
        if (ny < 0 || ny >= height) {
            leaked = true;
            return true;
        }
        if (!inArea(cx, ny)) {
            touched = true;
            flag = true;
        } else if (row.Match(cx)) {
            // A set flag means the next matching pixel opens a new run and is queued. With matches
            // at 5, 4, 3 and 1 but not at 2, a scan to the left queues 5 and 1.
            if (flag) {
                flag = false;
                if (!push(cx, ny))
                    return false;
            }
        } else {
            flag = true;
        }
        if (stop && isStop(cx, ny))
            return contact(cx, ny);
        return true;
    };
    ok = ok && list.Push(seedX, seedY);
    flood::TPoint p;
    while (ok && list.Pop(p)) {
        const int x = p.x, y = p.y;
        // A point can be queued more than once before its run is written, so it is tested again
        // here.
        if (out.IsSet(x, y) || (stop && isStop(x, y)))
            continue;
        const auto cur = lineSrc.Row(y);
        const auto up = y > 0 ? lineSrc.Row(y - 1) : TTiledRow<CImage1>();
        const auto down = y + 1 < height ? lineSrc.Row(y + 1) : TTiledRow<CImage1>();
        int ends[2];
        bool upFlag = true, downFlag = true;
        for (int side = 0; side < 2 && ok; ++side) {
            const int dir = side == 0 ? -1 : 1;
            int cx = side == 0 ? x : x + 1;
            if (side == 1) {
                // x was examined by the left scan; carry on with the flags its examination leaves.
                if (ends[0] == x) {
                    ends[1] = x;
                    break;
                }
                // The left scan has moved the flags on to its far end. They are rebuilt as x alone
                // would leave them, so a run above that was already queued at x is not queued
                // again at x + 1.
                upFlag = !(y > 0 && inArea(x, y - 1) && up.Match(x));
                downFlag = !(y + 1 < height && inArea(x, y + 1) && down.Match(x));
            }
            for (;; cx += dir) {
                if (cx < 0 || cx >= width) {
                    leaked = true;
                    break;
                }
                if (!inArea(cx, y)) {
                    touched = true;
                    break;
                }
                if (stop && isStop(cx, y)) {
                    ok = contact(cx, y);
                    break;
                }
                if (!cur.Match(cx))
                    break;
                if (!neighbours(up, cx, y - 1, upFlag) || !neighbours(down, cx, y + 1, downFlag)) {
                    ok = false;
                    break;
                }
            }
            // Each end is the pixel that stopped the scan and is not part of the run: ends 6 and
            // 15 give the 8 pixels 7 to 14.
            ends[side] = cx;
        }
        if (!ok)
            break;
        const int lx = ends[0], rx = ends[1];
        if (rx - lx > 1) {
            if (!out.Fill(lx + 1, rx - 1, y, value)) {
                ok = false;
                break;
            }
            count += rx - lx - 1;
        }
    }

    // Second phase: the stop-line pixels connected to the contacts.
    if (ok && stop && !touched) {
        while (ok && contacts.Pop(p)) {
            const int x = p.x, y = p.y;
            // Here the stop image alone decides; neither the line bits nor the area are looked at.
            const auto open = [&](int cx, int cy) { return !out.IsSet(cx, cy) && isStop(cx, cy); };
            if (!open(x, y))
                continue;
            // Queues every open pixel above and below without run flags. The repeats are thrown
            // out by the open test when they are popped.
            const auto spread = [&](int cx) {
                if (y > 0 && open(cx, y - 1) && !contacts.Push(cx, y - 1))
                    return false;
                if (y + 1 < height && open(cx, y + 1) && !contacts.Push(cx, y + 1))
                    return false;
                return true;
            };
            int lx = x;
            while (ok && lx >= 0 && open(lx, y))
                ok = spread(lx--);
            int rx = x + 1;
            while (ok && rx < width && open(rx, y))
                ok = spread(rx++);
            if (!ok)
                break;
            if (rx - lx > 1) {
                if (!out.Fill(lx + 1, rx - 1, y, value)) {
                    ok = false;
                    break;
                }
                lineCount += rx - lx - 1;
            }
        }
    }
    // The larger of the two peaks, not their sum. It is recorded before the failure exit, so an
    // aborted flood reports its peak too.
    flood::NoteListPeak(std::max(list.PeakBytes(), contacts.PeakBytes()));
    if (!ok) {
        // Leaving here keeps the caller's record unchanged as well as the mask.
        out.Restore();
        return false;
    }
    if (result) {
        if (leaked)
            result->leaked = 1;
        if (touched)
            result->touchedArea = 1;
        result->count = int32_t(result->count + count);
        result->lineCount = int32_t(result->lineCount + lineCount);
    }
    return true;
}

}  // namespace

bool FloodClosedArea(int seedX, int seedY, const CImageTile1& lines, CImageTile8& out, const CImageTile8& area,
                     uint8_t value, int, TClosedFloodResult* result)
{
    // Without a stop image no contacts are gathered, so the second phase does not run and
    // lineCount gains nothing.
    return RunClosedFlood(seedX, seedY, lines, out, area, nullptr, value, result);
}

bool FloodClosedAreaUnderLines(int seedX, int seedY, const CImageTile1& lines, CImageTile8& out,
                               const CImageTile8& area, const CImageTile1& stopLines, uint8_t value, int,
                               TClosedFloodResult* result)
{
    return RunClosedFlood(seedX, seedY, lines, out, area, &stopLines, value, result);
}

}  // namespace koru
