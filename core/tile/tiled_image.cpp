// The tiled image: its grid, tiles, row buffers and whole-image operations.

#include "core/tile/tiled_image.h"
#include "core/tile/tile_alloc_test.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include <sys/mman.h>

#include "core/util/memory.h"
#include "core/util/parallel_for.h"

namespace koru {
namespace {

// Holds an image as a grid of 128-pixel tiles, where a cell has either an allocated tile or a null
// pointer and one uniform value standing for its pixels. Two tables with the same index carry the
// pointers and the values. An empty grid may point both at one read-only block of zeros, so code
// that writes a table calls OwnTables first, which swaps in heap tables. Resize builds the grid,
// CreateTile and DeleteTile fill and empty cells, and the copy, clear and query operations work on
// the two tables.
std::atomic<int> g_failTileAllocs{0};
// Creations to let through before the failures start; it counts down only while g_failTileAllocs
// is above 0.
std::atomic<int> g_skipTileAllocs{0};
// One lock for the images of every pixel type. It is taken only while an image leaves the shared
// tables.
std::mutex g_tableMutex;

// Takes one of the failures asked for by FailTileAllocationsForTest.
bool TakeInjectedFailure()
{
    // With skip 2 and count 1, two calls return false, the third returns true and later ones
    // return false again.
    int n = g_failTileAllocs.load(std::memory_order_relaxed);
    if (n <= 0)
        return false;
    int k = g_skipTileAllocs.load(std::memory_order_relaxed);
    // A failed exchange reloads k, so the loop ends either with one skip taken (k > 0) or with
    // none left.
    while (k > 0 && !g_skipTileAllocs.compare_exchange_weak(k, k - 1, std::memory_order_relaxed))
        ;
    if (k > 0)
        return false;
    while (n > 0 && !g_failTileAllocs.compare_exchange_weak(n, n - 1, std::memory_order_relaxed))
        ;
    return n > 0;
}

// Every byte 0x00 or 0xFF by bit 0 for 1-bit tiles; the value in every pixel otherwise.
template <class TImage, class Value>
void FillTilePixels(uint8_t* pixels, Value v, size_t bytes)
{
    if constexpr (std::is_same_v<TImage, CImage1>) {
        // Eight pixels share a byte, so value 1 needs 0xFF. Only bit 0 counts: a value of 2 fills
        // with 0x00.
        std::memset(pixels, (v & 1) ? 0xFF : 0x00, bytes);
    } else {
        if (v == 0)
            std::memset(pixels, 0, bytes);
        else
            std::fill_n(reinterpret_cast<Value*>(pixels), bytes / sizeof(Value), v);
    }
}

// Rounds down where plain division rounds towards zero: -1 gives -1, -128 gives -1 and -129 gives
// -2. A rectangle lying wholly left of the image, say x = -10 and w = 5, thus ends in column -1
// and selects no tile, instead of reaching column 0.
int64_t TiledImageFloorDiv128(int64_t v)
{
    return v >= 0 ? v / 128 : -((-v + 127) / 128);
}

}  // namespace

void FailTileAllocationsForTest(int count)
{
    FailTileAllocationsAfterForTest(0, count);
}

// Replaces whatever counts were pending. Negative arguments are stored as 0, and a count of 0
// turns the failures off.
void FailTileAllocationsAfterForTest(int skip, int count)
{
    g_skipTileAllocs.store(skip > 0 ? skip : 0, std::memory_order_relaxed);
    g_failTileAllocs.store(count > 0 ? count : 0, std::memory_order_relaxed);
}

// Zero bytes serve as null tile pointers and as uniform values alike, so one block can back both
// tables. 65536 pointers of 8 bytes fill it exactly; a larger request gets null. The block is
// never unmapped, so it must not be passed to free.
const void* SharedZeroTable(size_t bytes)
{
    // 256 x 256 tiles of 8-byte entries. Mapped read-only: untouched pages cost nothing, and a write
    // through a shared table faults instead of corrupting every empty image.
    static constexpr size_t kBytes = size_t(256) * 256 * 8;
    // Runs once, even with several threads arriving together. A failed mapping is kept as null and
    // not tried again.
    static const void* const block = [] {
        void* p = mmap(nullptr, kBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? static_cast<const void*>(nullptr) : static_cast<const void*>(p);
    }();
    return bytes <= kBytes ? block : nullptr;
}

template <class TImage, int kTileSide>
CImageTile<TImage, kTileSide>::CImageTile()
{
    for (auto& slot : m_rowBuffers)
        slot.store(nullptr, std::memory_order_relaxed);
}

template <class TImage, int kTileSide>
CImageTile<TImage, kTileSide>::~CImageTile()
{
    FreeTiles();
    FreeRowBuffers();
}

// The content is cleared even when the call then fails, while the old size stays. A newly built
// grid reads 0 whatever the default value is; a Clear afterwards puts the default in, as
// MakeTemporary does.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::Resize(int w, int h)
{
    Clear();
    if (w <= 0 || h <= 0)
        return false;
    // Clear has already emptied the grid, so tables and row buffers of the same size can be kept.
    if (w == m_width && h == m_height)
        return true;
    // Rounds up to whole tiles: a width of 300 gives (300 + 127) / 128 = 3 columns.
    const int64_t tilesX = (int64_t(w) + kSide - 1) / kSide;
    const int64_t tilesY = (int64_t(h) + kSide - 1) / kSide;
    const int64_t count = tilesX * tilesY;
    // The tile count is stored in 32 bits, so the product is checked in 64 before it is narrowed.
    if (count > INT32_MAX)
        return false;
    // The new grid is built aside and replaces the old one only when all of it exists. A new grid is
    // empty with uniform values 0, which the shared zero tables stand for until it is written.
    TImage** tiles = nullptr;
    Value* uniform = nullptr;
    const void* zeros = ZeroTablesFor(count);
    if (zeros) {
        // The cast only satisfies the table types. The memory stays read-only, and m_sharedTables
        // is what keeps writers away from it.
        tiles = static_cast<TImage**>(const_cast<void*>(zeros));
        uniform = static_cast<Value*>(const_cast<void*>(zeros));
    } else {
        tiles = static_cast<TImage**>(std::calloc(size_t(count), sizeof(TImage*)));
        uniform = static_cast<Value*>(std::calloc(size_t(count), sizeof(Value)));
        if (!tiles || !uniform) {
            std::free(tiles);
            std::free(uniform);
            return false;
        }
    }
    // Only the tables are freed here, because Clear has deleted the tiles they pointed to.
    if (!m_sharedTables) {
        std::free(TileTable());
        std::free(UniformTable());
    }
    // Row buffers are sized by the number of tile columns, so the old ones do not fit the new
    // grid. This also zeroes the buffer count, which is set again below.
    FreeRowBuffers();
    m_tileTable.store(tiles, std::memory_order_release);
    m_uniformTable.store(uniform, std::memory_order_release);
    m_sharedTables = zeros != nullptr;
    m_width = w;
    m_height = h;
    m_tilesX = int32_t(tilesX);
    m_tilesY = int32_t(tilesY);
    m_tileCount = int32_t(count);
    m_rowBufferCount = kRowBufferSlots;
    return true;
}

// Allocates nothing itself: it drops the present buffers and sets the number of slots, while
// TakeRowBuffer makes the memory. False means n was out of range and was clamped.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::AllocRowBuffers(int n)
{
    FreeRowBuffers();
    m_rowBufferCount = std::clamp(n, 0, int(kRowBufferSlots));
    return n == m_rowBufferCount;
}

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::FreeRowBuffers()
{
    // The exchange empties the slot as it takes the pointer, so no buffer is freed twice.
    for (auto& slot : m_rowBuffers)
        FreePixels(slot.exchange(nullptr, std::memory_order_acq_rel));
    m_rowBufferCount = 0;
}

// Puts a buffer one tile row wide into the slot and returns it. The image keeps ownership, and
// FreeRowBuffers releases it. The slot number is not checked; null means an empty grid or no
// memory.
template <class TImage, int kTileSide>
typename CImageTile<TImage, kTileSide>::Value* CImageTile<TImage, kTileSide>::TakeRowBuffer(int slot) const
{
    const size_t bytes = size_t(m_tilesX) * kChunkBytes;
    if (bytes == 0)
        return nullptr;
    auto* p = static_cast<Value*>(AllocPixels(bytes));
    if (!p)
        return nullptr;
    // Two threads asking for one slot at once: the first buffer stored wins.
    Value* expected = nullptr;
    if (!m_rowBuffers[slot].compare_exchange_strong(expected, p, std::memory_order_acq_rel,
                                                    std::memory_order_acquire)) {
        FreePixels(p);
        // The failed exchange has loaded the buffer already in the slot into expected.
        return expected;
    }
    return p;
}

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::FreeTiles()
{
    if (TileTable()) {
        // Tiles go before the tables, which hold the only pointers to them. On shared tables every
        // entry is null and nothing is written.
        for (ptrdiff_t i = 0; i < m_tileCount; ++i)
            DeleteTile(i);
    }
    if (!m_sharedTables) {
        std::free(TileTable());
        std::free(UniformTable());
    }
    m_tileTable.store(nullptr, std::memory_order_release);
    m_uniformTable.store(nullptr, std::memory_order_release);
    m_sharedTables = false;
    m_width = m_height = 0;
    m_tilesX = m_tilesY = m_tileCount = 0;
}

// Must succeed before any table entry is written. The new tables are zeroed like the shared ones,
// so every cell reads the same before and after. On failure the image stays on the shared tables
// and the out-of-memory flag is set.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::OwnTables()
{
    if (!m_sharedTables.load(std::memory_order_acquire))
        return true;
    // Tasks creating their own tiles may get here at once: one of them makes the tables.
    std::lock_guard<std::mutex> lock(g_tableMutex);
    // Another thread may have made the tables while this one waited for the lock.
    if (!m_sharedTables.load(std::memory_order_relaxed))
        return true;
    auto* tiles = static_cast<TImage**>(std::calloc(size_t(m_tileCount), sizeof(TImage*)));
    auto* uniform = static_cast<Value*>(std::calloc(size_t(m_tileCount), sizeof(Value)));
    if (!tiles || !uniform) {
        std::free(tiles);
        std::free(uniform);
        SetOutOfMemory(true);
        return false;
    }
    m_tileTable.store(tiles, std::memory_order_release);
    m_uniformTable.store(uniform, std::memory_order_release);
    // Stored last: a thread that sees false in the unlocked check above also sees both new tables.
    m_sharedTables.store(false, std::memory_order_release);
    return true;
}

// The cell must be in the grid and have no tile, since its pointer is overwritten. Without fill
// the caller has to write the pixels. On failure the result is null, the out-of-memory flag is set
// and the cell keeps its value.
template <class TImage, int kTileSide>
TImage* CImageTile<TImage, kTileSide>::CreateTile(ptrdiff_t i, bool fill)
{
    if (!OwnTables())
        return nullptr;
    if (TakeInjectedFailure()) {
        SetOutOfMemory(true);
        return nullptr;
    }
    auto* tile = new (std::nothrow) TImage(kSide, kSide);
    // A tile object can exist without the full size, or with its pixels on the inline buffer; both
    // count as a failed allocation.
    if (!tile || tile->Width() != kSide || tile->Height() != kSide || tile->IsOnInlineBuffer()) {
        delete tile;
        SetOutOfMemory(true);
        return nullptr;
    }
    // The new tile starts with the value the cell stood for, so allocating it does not change the
    // image.
    if (fill)
        FillTilePixels<TImage>(tile->Pixels(), UniformTable()[i], kTileBytes);
    TileTable()[i] = tile;
    return tile;
}

// The null test also prevents a write to the read-only shared table. The cell's uniform value is
// left as it was.
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::DeleteTile(ptrdiff_t i)
{
    if (TileTable()[i]) {
        delete TileTable()[i];
        TileTable()[i] = nullptr;
    }
}

// A tile already present is returned with its pixels untouched. Null means either a cell outside
// the grid or a failed allocation.
template <class TImage, int kTileSide>
TImage* CImageTile<TImage, kTileSide>::TileAllocChecked(int col, int row)
{
    if (!InGrid(col, row))
        return nullptr;
    const ptrdiff_t i = Index(col, row);
    return TileTable()[i] ? TileTable()[i] : CreateTile(i, true);
}

// Only a new tile has unset pixels; an existing one keeps its own. It suits callers that overwrite
// the whole tile.
template <class TImage, int kTileSide>
TImage* CImageTile<TImage, kTileSide>::TileAllocUnfilled(int col, int row)
{
    if (!InGrid(col, row))
        return nullptr;
    const ptrdiff_t i = Index(col, row);
    return TileTable()[i] ? TileTable()[i] : CreateTile(i, false);
}

// Touches each cell the rectangle meets: x = 100 and w = 60 covers pixels 100 to 159, so columns 0
// and 1. A failed creation does not stop the loop and shows only in the out-of-memory flag.
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::AllocTilesInRect(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0 || m_tileCount == 0)
        return;
    const int64_t c0 = std::max<int64_t>(TiledImageFloorDiv128(x), 0);
    const int64_t c1 = std::min<int64_t>(TiledImageFloorDiv128(int64_t(x) + w - 1), m_tilesX - 1);
    const int64_t r0 = std::max<int64_t>(TiledImageFloorDiv128(y), 0);
    const int64_t r1 = std::min<int64_t>(TiledImageFloorDiv128(int64_t(y) + h - 1), m_tilesY - 1);
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c) {
            const ptrdiff_t i = Index(int(c), int(r));
            if (!TileTable()[i])
                CreateTile(i, true);
        }
}

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::FreeTile(int col, int row)
{
    SetTileValue(col, row, m_defaultValue);
}

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::SetTileValue(int col, int row, Value value)
{
    if (!InGrid(col, row))
        return;
    const ptrdiff_t i = Index(col, row);
    DeleteTile(i);
    // The comparison comes first so that storing a value already there does not make an image
    // leave the shared tables. If own tables cannot be had, the cell keeps its old value.
    if (UniformTable()[i] != value && OwnTables())
        UniformTable()[i] = value;
}

// Size and row buffers stay. A default of 0 goes back to the shared tables when they can hold the
// grid; otherwise each cell is reset to the default in the image's own tables.
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::Clear()
{
    if (!TileTable() || (m_sharedTables && m_defaultValue == 0))
        return;
    const void* zeros = m_defaultValue == 0
        ? ZeroTablesFor(m_tileCount)
        : nullptr;
    if (zeros) {
        // Cleared to 0: back onto the shared tables, which gives the table memory back.
        if (!m_sharedTables) {
            // The tiles must be deleted before the tables are freed, or their pointers are lost.
            for (ptrdiff_t i = 0; i < m_tileCount; ++i)
                DeleteTile(i);
            std::free(TileTable());
            std::free(UniformTable());
        }
        m_tileTable.store(static_cast<TImage**>(const_cast<void*>(zeros)), std::memory_order_release);
        m_uniformTable.store(static_cast<Value*>(const_cast<void*>(zeros)), std::memory_order_release);
        m_sharedTables = true;
        return;
    }
    if (!OwnTables())
        return;  // the shared tables read 0 everywhere, an empty image still
    for (ptrdiff_t i = 0; i < m_tileCount; ++i) {
        DeleteTile(i);
        UniformTable()[i] = m_defaultValue;
    }
}

// A source cell outside its grid counts as unallocated at the source's default value; a
// destination cell outside is ignored and gives true. If the tile cannot be created, the uniform
// value is still copied and the result is false.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyTileAt(int col, int row, const CImageTile& src, int srcCol, int srcRow)
{
    Value value = src.m_defaultValue;
    const TImage* from = nullptr;
    if (src.InGrid(srcCol, srcRow)) {
        const ptrdiff_t s = src.Index(srcCol, srcRow);
        value = src.UniformTable()[s];
        from = src.TileTable()[s];
    }
    if (!InGrid(col, row))
        return true;
    const ptrdiff_t i = Index(col, row);
    bool ok = true;
    if (from) {
        // No fill is needed, as the copy below overwrites all the tile's bytes.
        TImage* to = TileTable()[i] ? TileTable()[i] : CreateTile(i, false);
        if (!to)
            ok = false;
        else if (to != from)
            std::memcpy(to->Pixels(), from->Pixels(), kTileBytes);
    } else {
        DeleteTile(i);
    }
    // Copied even under an allocated tile, so both tables match the source.
    if (UniformTable()[i] != value) {
        if (!OwnTables())
            return false;
        UniformTable()[i] = value;
    }
    return ok;
}

// Copies whole tiles, not just the rectangle's pixels: x = 130 and w = 1 takes all of column 1 in
// the rows it meets. Nothing happens when the two images differ in size.
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::CopyTilesInRect(const CImageTile& src, const TRect& rect)
{
    if (rect.w <= 0 || rect.h <= 0 || src.m_width != m_width || src.m_height != m_height || &src == this)
        return;
    // The rectangle's tile cells, in 64 bits and cut to the grid.
    const int64_t col0 = std::max<int64_t>(TiledImageFloorDiv128(rect.x), 0);
    const int64_t row0 = std::max<int64_t>(TiledImageFloorDiv128(rect.y), 0);
    const int64_t col1 = std::min<int64_t>(TiledImageFloorDiv128(int64_t(rect.x) + rect.w - 1), m_tilesX - 1);
    const int64_t row1 = std::min<int64_t>(TiledImageFloorDiv128(int64_t(rect.y) + rect.h - 1), m_tilesY - 1);
    for (int row = int(row0); row <= row1; ++row)
        for (int col = int(col0); col <= col1; ++col) {
            // The tile is had first, so that a cell whose tile cannot be created stays as it was.
            const ptrdiff_t i = Index(col, row);
            if (src.TileTable()[i] && !TileTable()[i] && !CreateTile(i, false))
                continue;
            CopyTile(col, row, src);
        }
}

// The old content is gone once Resize runs. A tile that fails does not stop the others; the result
// is false with the rest copied.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyFrom(const CImageTile& src)
{
    if (&src == this)
        return true;
    if (!Resize(src.m_width, src.m_height))
        return false;
    bool ok = true;
    for (int row = 0; row < m_tilesY; ++row)
        for (int col = 0; col < m_tilesX; ++col)
            ok &= CopyTile(col, row, src);
    return ok;
}

namespace {

// Borrows both pointers, so the tiles must outlive the job. The two ranges must not overlap.
struct TTileCopyJob {
    uint8_t* to;
    const uint8_t* from;
    size_t bytes;

    void Run() const { std::memcpy(to, from, bytes); }
};

}  // namespace

// Tables and tiles are changed only in this serial loop; the jobs write nothing but pixels, each
// into its own tile.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyFromParallel(const CImageTile& src)
{
    if (&src == this)
        return true;
    if (!Resize(src.m_width, src.m_height))
        return false;
    // The tiles are made here, their pixels copied on the parallel-for.
    bool ok = true;
    std::vector<TTileCopyJob> jobs;
    for (ptrdiff_t i = 0; i < m_tileCount; ++i) {
        const Value value = src.UniformTable()[i];
        if (const TImage* from = src.TileTable()[i]) {
            // Creating without looking for an existing tile is correct only because Resize has
            // just emptied the grid.
            if (TImage* to = CreateTile(i, false))
                jobs.push_back({to->Pixels(), from->Pixels(), kTileBytes});
            else
                ok = false;
        }
        if (UniformTable()[i] != value) {
            // No queued job is lost here: any tile created earlier has already given the image its
            // own tables, so this can fail only while the list is empty.
            if (!OwnTables())
                return false;
            UniformTable()[i] = value;
        }
    }
    RunJobsClaimed(jobs, 1);
    return ok;
}

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::Optimize()
{
    CompactAllTiles();
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::HasTiles() const
{
    for (ptrdiff_t i = 0; i < m_tileCount; ++i)
        if (TileTable()[i])
            return true;
    return false;
}

// Judges by the tables, not the pixels: an allocated tile counts even if all its pixels are 0, and
// so does a cell with a nonzero uniform value.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::IsNotEmpty() const
{
    for (ptrdiff_t i = 0; i < m_tileCount; ++i)
        if (TileTable()[i] || UniformTable()[i] != 0)
            return true;
    return false;
}

template <class TImage, int kTileSide>
int CImageTile<TImage, kTileSide>::CountUsedTilesAround(int col, int row, int reach) const
{
    if (reach < 0 || m_tileCount == 0)
        return 0;
    // The square of 2 reach + 1 cells is cut to the grid: reach 1 around cell (0, 0) of a large
    // grid looks at 4 cells, not 9.
    const int64_t c0 = std::max<int64_t>(int64_t(col) - reach, 0);
    const int64_t c1 = std::min<int64_t>(int64_t(col) + reach, m_tilesX - 1);
    const int64_t r0 = std::max<int64_t>(int64_t(row) - reach, 0);
    const int64_t r1 = std::min<int64_t>(int64_t(row) + reach, m_tilesY - 1);
    int count = 0;
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c)
            count += !IsEmptyAt(Index(int(c), int(r)));
    return count;
}

// Lists cells row by row, replacing what out held, and returns that same vector.
template <class TImage, int kTileSide>
std::vector<TTilePos>& CImageTile<TImage, kTileSide>::ListContentTiles(std::vector<TTilePos>& out) const
{
    out.clear();
    for (int row = 0; row < m_tilesY; ++row)
        for (int col = 0; col < m_tilesX; ++col) {
            const ptrdiff_t i = Index(col, row);
            if (TileTable()[i] || UniformTable()[i] != 0)
                out.push_back(TTilePos{col, row});
        }
    return out;
}

// The member bodies are in this source file, so a pixel type is usable elsewhere only if it is
// instantiated here. The side is 128 throughout, matching the fixed division by 128 in the
// rectangle functions.
template class CImageTile<CImage1, 128>;
template class CImageTile<CImage8, 128>;
template class CImageTile<CImage16, 128>;
template class CImageTile<CImage32, 128>;
template class CImageTile<CImage64, 128>;

}  // namespace koru
