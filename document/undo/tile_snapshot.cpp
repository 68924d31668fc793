#include "document/undo/tile_snapshot.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "core/image/dirty_grid.h"
#include "core/util/bit_stream.h"
#include "core/util/fastlz.h"
#include "core/util/mem_ops.h"
#include "core/util/memory.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

std::atomic<int> g_failSnapshotAllocs{0};
std::atomic<int> g_passSnapshotAllocs{0};

// Takes one count of the counter when it is above 0; true when it did.
bool TakeOne(std::atomic<int>& counter)
{
    int n = counter.load(std::memory_order_relaxed);
    while (n > 0 && !counter.compare_exchange_weak(n, n - 1, std::memory_order_relaxed))
        ;
    return n > 0;
}

// Whether this request is one of the failures asked for by FailSnapshotAllocationsForTest.
bool TakeInjectedFailure()
{
    if (g_failSnapshotAllocs.load(std::memory_order_relaxed) == 0 || TakeOne(g_passSnapshotAllocs))
        return false;
    return TakeOne(g_failSnapshotAllocs);
}

// Room for n more bytes; a growth that is needed may be failed by the test switch. With grow set a growth
// takes at least half the capacity more (in whole growth steps), so that a long capture copies its stream a
// few times rather than once per step.
bool Ensure(CBitStream& s, int32_t n, bool grow = false)
{
    if (int64_t(s.GetLength()) + n <= s.GetCapacity())
        return true;
    const int32_t half = s.GetCapacity() / 2;
    return !TakeInjectedFailure() && s.Reserve(grow && half > n ? half : n);
}

constexpr int32_t Pad4(int32_t n) { return (n + 3) & ~3; }

template <class TImage>
struct TSnapFormat {
    using Tiles = CImageTile<TImage, 128>;
    using Value = typename Tiles::Value;
    static constexpr int32_t kPayload = int32_t(Tiles::kTileBytes);
    static constexpr int32_t kScratch = 2 * kPayload;
    static constexpr int32_t kValueBytes = int32_t(sizeof(Value));
};

bool InGrid(int col, int row, int tilesX, int tilesY)
{
    return unsigned(col) < unsigned(tilesX) && unsigned(row) < unsigned(tilesY);
}

// ---- Work split over the parallel-for ----

// body(i) for every i in [0, n): up to GetMaxThreadCount() tasks take the items in turn, so that uneven
// items keep every task busy; serially on the calling thread for one item or with threads switched off.
template <class TBody>
void ForEachItem(int n, TBody& body)
{
    if (n <= 0)
        return;
    const int tasks = std::min(n, int(GetMaxThreadCount()));
    if (tasks < 2 || !IsMultiThreadEnabled()) {
        for (int i = 0; i < n; ++i)
            body(i);
        return;
    }
    // The counters also order the caller's writes before the items and the items before the caller's
    // reads, in terms that race checkers see without looking into the thread pool.
    struct TShared {
        TBody* body;
        int n;
        std::atomic<int> next{0};
        std::atomic<int> done{0};
    } shared{&body, n};
    shared.next.store(0, std::memory_order_release);
    const std::vector<void*> list(size_t(tasks), &shared);
    CParallelRunner runner([](void* param) {
        auto* s = static_cast<TShared*>(static_cast<TParallelFuncParam*>(param)->task);
        for (int i = s->next.fetch_add(1, std::memory_order_acq_rel); i < s->n;
             i = s->next.fetch_add(1, std::memory_order_acq_rel))
            (*s->body)(i);
        s->done.fetch_add(1, std::memory_order_acq_rel);
    });
    runner.maxThreads = tasks;
    runner.Run(list);
    (void)shared.done.load(std::memory_order_acquire);
}

// ---- Slot buffers, kept between captures and restores ----

// Process-wide parked blocks (from malloc) for the next takers: at most maxBlocks (up to kMost) of them, of
// maxBytes in all. Nothing here is destroyed at exit, so snapshots destroyed then may still park.
class CParkedBlocks {
public:
    static constexpr size_t kMost = 8;

    constexpr CParkedBlocks(size_t maxBlocks, size_t maxBytes)
        : m_maxBlocks(maxBlocks < kMost ? maxBlocks : kMost), m_maxBytes(maxBytes)
    {
    }
    // Keeps the block; past the limits the smallest blocks go (the new one first among equals).
    void Park(uint8_t* block, size_t bytes)
    {
        if (!block)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        // The new block at the front, so that it is the first smallest.
        if (m_count == kMost)
            Drop(Smallest());
        for (size_t i = m_count; i > 0; --i)
            m_blocks[i] = m_blocks[i - 1];
        m_blocks[0] = TBlock{block, bytes};
        ++m_count;
        m_total += bytes;
        while (m_count > 0 && (m_count > m_maxBlocks || m_total > m_maxBytes))
            Drop(Smallest());
    }
    void DropAll()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (m_count > 0)
            Drop(m_count - 1);
    }
    // The smallest parked block of at least minBytes (its size in got); when there is none, the largest
    // one with orLargest set, else null.
    uint8_t* Take(size_t minBytes, size_t& got, bool orLargest = false)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t best = m_count, largest = m_count;
        for (size_t i = 0; i < m_count; ++i) {
            if (m_blocks[i].bytes >= minBytes && (best == m_count || m_blocks[i].bytes < m_blocks[best].bytes))
                best = i;
            if (largest == m_count || m_blocks[i].bytes > m_blocks[largest].bytes)
                largest = i;
        }
        if (best == m_count && orLargest)
            best = largest;
        if (best == m_count)
            return nullptr;
        uint8_t* p = m_blocks[best].data;
        got = m_blocks[best].bytes;
        Remove(best);
        return p;
    }

private:
    struct TBlock {
        uint8_t* data;
        size_t bytes;
    };
    size_t Smallest() const
    {
        size_t smallest = 0;
        for (size_t i = 1; i < m_count; ++i)
            if (m_blocks[i].bytes < m_blocks[smallest].bytes)
                smallest = i;
        return smallest;
    }
    void Remove(size_t i)
    {
        m_total -= m_blocks[i].bytes;
        for (; i + 1 < m_count; ++i)
            m_blocks[i] = m_blocks[i + 1];
        --m_count;
    }
    void Drop(size_t i)
    {
        std::free(m_blocks[i].data);
        Remove(i);
    }

    const size_t m_maxBlocks, m_maxBytes;
    std::mutex m_mutex;
    TBlock m_blocks[kMost] = {};
    size_t m_count = 0;
    size_t m_total = 0;
};

// One block of per-tile slots; the largest block given back is kept for the next capture or restore.
class CSlotCache {
public:
    static uint8_t* Take(size_t bytes, size_t& got)
    {
        if (uint8_t* p = s_parked.Take(bytes, got))
            return p;
        got = bytes;
        // From malloc, as every parked block (AllocPixels may hand out regions that free does not take).
        auto* p = static_cast<uint8_t*>(std::malloc(bytes));
        if (!p)
            SetOutOfMemory(true);
        return p;
    }
    static void Give(uint8_t* block, size_t bytes) { s_parked.Park(block, bytes); }

private:
    static CParkedBlocks s_parked;
};
// The largest block given back.
CParkedBlocks CSlotCache::s_parked(1, SIZE_MAX);

// The stream blocks of the last large snapshots that went away, for the next captures to write into: pages a
// capture writes are then mostly pages the process already has. Blocks of 1 to 64 MiB, up to eight of them
// and 128 MiB in all; a capture takes the smallest that holds what it reserves.
class CSpareBlock {
public:
    static constexpr int32_t kMin = 1 << 20;
    static constexpr int32_t kMax = 64 << 20;

    static void Park(CBitStream& stream)
    {
        if (stream.IsFailed() || stream.GetCapacity() < kMin || stream.GetCapacity() > kMax)
            return;
        int32_t capacity = 0;
        uint8_t* block = stream.Release(capacity);
        s_parked.Park(block, size_t(capacity));
    }
    // A parked block goes into the (empty) stream: the smallest of at least minBytes, else the largest (its
    // pages are already the process's: written again they cost no fresh memory). False when none is parked.
    static bool Take(CBitStream& stream, size_t minBytes)
    {
        size_t bytes = 0;
        uint8_t* block = s_parked.Take(minBytes, bytes, true);
        if (block)
            stream.Adopt(block, int32_t(bytes));
        return block != nullptr;
    }

    static void DropAll() { s_parked.DropAll(); }

private:
    static CParkedBlocks s_parked;
};
CParkedBlocks CSpareBlock::s_parked(8, size_t(128) << 20);

// Two sets of up to kRound slots: one round of tiles is worked in one set while the other round's results
// are copied out of the other.
class CSlots {
public:
    static constexpr int kRound = 32;

    CSlots() = default;
    ~CSlots() { CSlotCache::Give(m_block, m_bytes); }
    CSlots(const CSlots&) = delete;
    CSlots& operator=(const CSlots&) = delete;

    // Room for perRound slots of slotBytes in each set; false when the block cannot be had (or, with
    // injectable set, a test fails the request).
    bool Take(int perRound, size_t slotBytes, bool injectable)
    {
        m_slotBytes = slotBytes;
        m_perSet = size_t(perRound) * slotBytes;
        if (injectable && TakeInjectedFailure())
            return false;
        m_block = CSlotCache::Take(2 * m_perSet, m_bytes);
        return m_block != nullptr;
    }
    uint8_t* At(int round, int k) const { return m_block + size_t(round & 1) * m_perSet + size_t(k) * m_slotBytes; }

private:
    uint8_t* m_block = nullptr;
    size_t m_bytes = 0;
    size_t m_slotBytes = 0;
    size_t m_perSet = 0;
};

// Tiles per round: kRound with threads; one at a time without, so that each tile's slot is still in the
// cache when it is copied out.
int RoundSize()
{
    return IsMultiThreadEnabled() && GetMaxThreadCount() > 1 ? CSlots::kRound : 1;
}

void PutInt32(uint8_t* p, int32_t v)
{
    const uint32_t u = uint32_t(v);
    const uint8_t bytes[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    std::memcpy(p, bytes, 4);
}

int32_t GetInt32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// ---- Capture ----

// Writes the entries of one capture straight into the snapshot's stream, RoundSize() tiles at a time: the
// tiles of a round are sorted and compressed into slots on the parallel-for while the previous round's
// entries are copied to their places in the stream, which were fixed when that round's sizes were known.
// So the stream is the one a single pass in tile order writes. The stream's capacity is fitted at the end
// to what a stream given exactly those bytes takes.
template <class TImage>
class CTileEncoder {
    using F = TSnapFormat<TImage>;
    // FastLZ's worst case (length + length / 32, at least 66 bytes), in whole cache lines.
    static constexpr size_t kSlotBytes = (size_t(F::kPayload) + F::kPayload / 32 + 66 + 63) & ~size_t(63);
    // A stream this large is mostly fresh memory: first touched a huge page at a time.
    static constexpr int32_t kHugePageBlock = 8 << 20;
    // The largest worst case reserved whole at the start of a capture.
    static constexpr int64_t kWholeReserveMax = int64_t(1) << 30;

    struct TEntry {
        int col = 0;
        int row = 0;
        int32_t code = 0;
        int32_t packed = 0;  // FastLZ bytes in the entry's slot
        int32_t offset = 0;  // of the entry in the stream
        typename F::Value value = 0;
        const TImage* tile = nullptr;
        bool failed = false;
    };

public:
    CTileEncoder(TTileSnapshot& snap, const typename F::Tiles& image) : m_snap(snap), m_image(image) {}

    // Encodes the listed tile positions; false when memory ran out or a tile did not compress.
    bool Run(const std::vector<TTilePos>& positions)
    {
        if (!Begin(positions.size()))
            return false;
        const int count = int(positions.size());
        if (count == 0)
            return true;
        m_fastLZ = m_snap.mode == TTileSnapshot::kModeFastLZ;
        m_roundSize = RoundSize();
        if (m_fastLZ && !m_slots.Take(std::min(count, m_roundSize), kSlotBytes, true))
            return false;
        m_entries.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            m_entries[size_t(i)].col = positions[size_t(i)].col;
            m_entries[size_t(i)].row = positions[size_t(i)].row;
        }
        // Round r sorts its tiles while round r - 1 is written.
        const int rounds = (count + m_roundSize - 1) / m_roundSize;
        for (int r = 0; r <= rounds; ++r) {
            m_sortFirst = std::min(r * m_roundSize, count);
            m_sortEnd = std::min(m_sortFirst + m_roundSize, count);
            m_round = r;
            const int writes = m_writeEnd - m_writeFirst;
            auto body = [this, writes](int i) {
                if (i < writes)
                    WriteEntry(m_writeFirst + i, m_round - 1);
                else
                    SortEntry(m_sortFirst + i - writes, m_round);
            };
            ForEachItem(writes + m_sortEnd - m_sortFirst, body);
            if (r == rounds)
                break;
            // Places in the stream for this round.
            int64_t bytes = 0;
            for (int i = m_sortFirst; i < m_sortEnd; ++i) {
                if (m_entries[size_t(i)].failed)
                    return false;
                bytes += EntryBytes(m_entries[size_t(i)]);
            }
            CBitStream& out = *m_snap.stream;
            if (bytes > INT32_MAX || !Ensure(out, int32_t(bytes), true))
                return false;
            if (out.GetCapacity() != m_advised && out.GetCapacity() >= kHugePageBlock) {
                AdviseHugePages(out.GetData(), size_t(out.GetCapacity()));
                m_advised = out.GetCapacity();
            }
            int32_t at = out.GetBytePos();
            if (!out.SkipBytes(int32_t(bytes)))
                return false;
            for (int i = m_sortFirst; i < m_sortEnd; ++i) {
                m_entries[size_t(i)].offset = at;
                at += EntryBytes(m_entries[size_t(i)]);
            }
            m_writeFirst = m_sortFirst;
            m_writeEnd = m_sortEnd;
        }
        return true;
    }

    // The kept stream gets a fitted capacity; a capture that failed leaves the empty capture.
    bool Finish(bool ok)
    {
        TTileSnapshot& snap = m_snap;
        snap.captured = true;
        ok = ok && snap.stream && !snap.stream->IsFailed();
        if (ok) {
            snap.stream->Fit();
            snap.length = snap.stream->GetLength();
            snap.failed = false;
            return true;
        }
        delete snap.stream;
        snap.stream = new (std::nothrow) CBitStream(TTileSnapshot::kStreamGrowStep);
        snap.length = 0;
        if (snap.stream && snap.stream->Reserve(4) && snap.stream->WriteInt32(0))
            snap.length = 4;
        snap.failed = true;
        return false;
    }

private:
    // The old stream goes; the new one starts with the entry count.
    bool Begin(size_t count)
    {
        if (count > size_t(INT32_MAX))
            return false;
        if (m_snap.stream && m_snap.stream->IsFailed()) {
            delete m_snap.stream;
            m_snap.stream = nullptr;
        }
        if (!m_snap.stream)
            m_snap.stream = new (std::nothrow) CBitStream(TTileSnapshot::kStreamGrowStep);
        if (!m_snap.stream)
            return false;
        m_snap.stream->Free();
        // A large capture takes room for the worst case of every entry at once (a stream grown on the way is
        // copied at each growth), unless a spare block is there: that one is written first, however small,
        // since its pages cost no fresh memory, and grown only when the stream passes it. Small captures
        // grow as they go. The capacity is fitted at the end as ever.
        // A FastLZ entry is kept only when smaller than the payload, so the worst case is a raw entry in
        // either mode: the fitted stream of a capture of tiles that do not compress holds it again.
        const int64_t entryMost = 16 + int64_t(F::kPayload);
        const int64_t most = 4 + int64_t(count) * entryMost;
        const bool whole = count > 0 && most >= kHugePageBlock && most <= kWholeReserveMax;
        const bool spare = count > 0 && CSpareBlock::Take(*m_snap.stream, whole ? size_t(most) : 0);
        m_snap.length = 0;
        if (!Ensure(*m_snap.stream, 4) || !m_snap.stream->WriteInt32(int32_t(count)))
            return false;
        // A request of its own for the test switch, as every growth.
        return !whole || spare || Ensure(*m_snap.stream, int32_t(most - 4));
    }

    static int32_t EntryBytes(const TEntry& e)
    {
        switch (e.code) {
        case TTileSnapshot::kCodeUnallocated: return 12;
        case TTileSnapshot::kCodeUniform: return 12 + Pad4(F::kValueBytes);
        case TTileSnapshot::kModeRaw: return 16 + F::kPayload;
        default: return 16 + Pad4(e.packed);
        }
    }

    // Bytes of each sampled window of a payload.
    static constexpr int kProbeBytes = 1024;

    // Whether FastLZ makes none of four windows spread over the payload smaller: such a tile (noise, grain)
    // is stored raw without the whole attempt, which would write and read its payload once more. Payloads
    // under 16 KiB are always tried whole.
    static bool LooksIncompressible(const uint8_t* payload)
    {
        if constexpr (F::kPayload < 16384) {
            (void)payload;
            return false;
        } else {
            uint8_t out[kProbeBytes + kProbeBytes / 32 + 66];
            for (int k = 0; k < 4; ++k)
                if (fastlz_compress_skipping(payload + size_t(k) * (F::kPayload / 4), kProbeBytes, out) < kProbeBytes)
                    return false;
            return true;
        }
    }

    // Which code the entry takes; a FastLZ payload is compressed into the entry's slot. A FastLZ stream
    // stores raw the tiles that FastLZ does not make smaller.
    void SortEntry(int i, int round)
    {
        TEntry& e = m_entries[size_t(i)];
        e.tile = m_image.GetTile(e.col, e.row);
        e.value = m_image.UniformValue(e.col, e.row);
        if (e.tile && !e.tile->IsUniform(&e.value)) {
            if (!m_fastLZ || LooksIncompressible(e.tile->Pixels())) {
                e.code = TTileSnapshot::kModeRaw;
                return;
            }
            e.code = TTileSnapshot::kModeFastLZ;
            e.packed = fastlz_compress_skipping(e.tile->Pixels(), F::kPayload, m_slots.At(round, i % m_roundSize));
            e.failed = e.packed <= 0 || size_t(e.packed) > kSlotBytes;
            if (!e.failed && e.packed >= F::kPayload)
                e.code = TTileSnapshot::kModeRaw;
            return;
        }
        e.code = !e.tile && e.value == 0 ? TTileSnapshot::kCodeUnallocated : TTileSnapshot::kCodeUniform;
    }

    void WriteEntry(int i, int round)
    {
        const TEntry& e = m_entries[size_t(i)];
        uint8_t* p = m_snap.stream->GetData() + e.offset;
        PutInt32(p, e.col);
        PutInt32(p + 4, e.row);
        PutInt32(p + 8, e.code);
        switch (e.code) {
        case TTileSnapshot::kCodeUnallocated:
            break;
        case TTileSnapshot::kCodeUniform:
            std::memset(p + 12, 0, size_t(Pad4(F::kValueBytes)));
            std::memcpy(p + 12, &e.value, size_t(F::kValueBytes));
            break;
        case TTileSnapshot::kModeRaw:
            PutInt32(p + 12, F::kPayload);
            MemCopyStreaming(p + 16, e.tile->Pixels(), size_t(F::kPayload));
            break;
        default:
            PutInt32(p + 12, e.packed);
            std::memcpy(p + 16, m_slots.At(round, i % m_roundSize), size_t(e.packed));
            std::memset(p + 16 + e.packed, 0, size_t(Pad4(e.packed) - e.packed));
            break;
        }
    }

    TTileSnapshot& m_snap;
    const typename F::Tiles& m_image;
    bool m_fastLZ = false;
    int m_roundSize = 1;
    CSlots m_slots;
    std::vector<TEntry> m_entries;
    int m_round = 0;
    int m_sortFirst = 0, m_sortEnd = 0;
    int m_writeFirst = 0, m_writeEnd = 0;
    int32_t m_advised = 0;  // the capacity last given the huge-page hint
};

template <class TImage>
bool CaptureList(TTileSnapshot& snap, const CImageTile<TImage, 128>& image, const std::vector<TTilePos>& positions)
{
    CTileEncoder<TImage> encoder(snap, image);
    return encoder.Finish(encoder.Run(positions));
}

template <class TImage>
bool CaptureRectOf(TTileSnapshot& snap, const CImageTile<TImage, 128>& image, const TRect* rect)
{
    // A rectangle without pixels touches no tile.
    TRect cells = rect ? *rect : TRect(0, 0, image.Width(), image.Height());
    const bool hasPixels = cells.w > 0 && cells.h > 0;
    cells.ToCells(128);
    const int64_t count = hasPixels && cells.w > 0 && cells.h > 0 ? int64_t(cells.w) * cells.h : 0;
    std::vector<TTilePos> positions;
    if (count > INT32_MAX)
        return CTileEncoder<TImage>(snap, image).Finish(false);
    positions.reserve(size_t(count));
    for (int r = 0; count > 0 && r < cells.h; ++r)
        for (int c = 0; c < cells.w; ++c)
            positions.push_back(TTilePos{cells.x + c, cells.y + r});
    return CaptureList(snap, image, positions);
}

template <class TImage>
bool CaptureTilesOf(TTileSnapshot& snap, const CImageTile<TImage, 128>& image, const CDirtyGrid& grid)
{
    std::vector<TRect> cells;
    grid.GetDirtyCells(cells);
    if (cells.empty())
        return true;
    std::vector<TTilePos> positions(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        positions[i] = TTilePos{cells[i].x / 128, cells[i].y / 128};
    return CaptureList(snap, image, positions);
}

// ---- Restore ----

// One entry of a checked stream.
template <class TValue>
struct TStreamEntry {
    int32_t col = 0;
    int32_t row = 0;
    int32_t code = 0;
    int32_t at = 0;  // payload offset in the stream
    int32_t n = 0;   // payload bytes
    TValue value = 0;
};

// Checks the framing of the whole stream and lists its entries; false, with nothing listed for use, when
// anything is amiss.
template <class TImage>
bool ListEntries(const TTileSnapshot& snap, std::vector<TStreamEntry<typename TSnapFormat<TImage>::Value>>& out)
{
    using F = TSnapFormat<TImage>;
    const uint8_t* data = snap.stream->GetData();
    const int32_t length = snap.length;
    int32_t pos = 0;
    auto readInt = [&](int32_t& v) {
        if (length - pos < 4)
            return false;
        v = GetInt32(data + pos);
        pos += 4;
        return true;
    };
    int32_t count = 0;
    if (!readInt(count) || count < 0)
        return false;
    out.clear();
    out.reserve(size_t(std::min(count, length / 12)));
    for (int32_t i = 0; i < count; ++i) {
        TStreamEntry<typename F::Value> e;
        if (!readInt(e.col) || !readInt(e.row) || !readInt(e.code))
            return false;
        if (e.code == TTileSnapshot::kCodeUnallocated) {
        } else if (e.code == TTileSnapshot::kCodeUniform) {
            if (length - pos < Pad4(F::kValueBytes))
                return false;
            std::memcpy(&e.value, data + pos, size_t(F::kValueBytes));
            pos += Pad4(F::kValueBytes);
        } else if (e.code == TTileSnapshot::kModeRaw) {
            if (!readInt(e.n) || e.n != F::kPayload || length - pos < e.n)
                return false;
            e.at = pos;
            pos += e.n;
        } else if (e.code == TTileSnapshot::kModeFastLZ && snap.mode == TTileSnapshot::kModeFastLZ) {
            if (!readInt(e.n) || e.n <= 0 || e.n > F::kScratch || length - pos < Pad4(e.n))
                return false;
            e.at = pos;
            pos += Pad4(e.n);
        } else {
            return false;
        }
        out.push_back(e);
    }
    return pos == length;
}

// Applies the listed entries in rounds (RoundSize() entries of FastLZ streams, kRawRound of raw ones). Per round, on this thread
// and in stream order, the tiles that take a payload are created (the first that cannot be ends the restore
// there); then on the parallel-for the raw payloads are copied in, or the FastLZ ones decompressed into slots while the
// previous round's slots are copied into their tiles. A decompression that does not give one payload ends
// the restore at its entry: the entries before it are applied, the tiles created for it and the rest of
// its round are freed again. A round ends before a position that it or the previous round already holds,
// so that the entries of one position apply in order.
template <class TImage>
class CTileDecoder {
    using F = TSnapFormat<TImage>;
    using TEntry = TStreamEntry<typename F::Value>;

    // Raw rounds need no slots: longer rounds, fewer waits for the threads.
    static constexpr int kRawRound = 512;

    struct TTask {
        TImage* tile = nullptr;
        bool created = false;
        typename F::Value before = 0;  // the uniform value of a created tile
        bool failed = false;
    };

public:
    CTileDecoder(const TTileSnapshot& snap, CImageTile<TImage, 128>& image, const std::vector<TEntry>& entries)
        : m_data(snap.stream->GetData()), m_image(image), m_entries(entries), m_tasks(entries.size()),
          m_fastLZ(snap.mode == TTileSnapshot::kModeFastLZ)
    {
    }

    bool Run()
    {
        const int count = int(m_entries.size());
        int first = 0;
        bool ok = true;
        while (ok && first < count) {
            // The round: up to a round size of entries, none at a position of this or the previous round.
            int end = first;
            int stop = -1;  // the entry whose tile could not be created
            const int most = m_fastLZ ? m_roundSize : kRawRound;
            while (end < count && end - first < most && !Repeats(end, first)) {
                if (!Prepare(end)) {
                    stop = end;
                    break;
                }
                ++end;
            }
            RunRound(first, end);
            int applied = end;
            for (int i = first; i < end; ++i)
                if (m_tasks[size_t(i)].failed) {
                    applied = i;
                    break;
                }
            for (int i = first; i < end; ++i) {
                const TEntry& e = m_entries[size_t(i)];
                if (i >= applied) {
                    if (m_tasks[size_t(i)].created)
                        m_image.SetTileValue(e.col, e.row, m_tasks[size_t(i)].before);
                } else if (e.code == TTileSnapshot::kCodeUnallocated || e.code == TTileSnapshot::kCodeUniform) {
                    if (InGrid(e.col, e.row, m_image.TilesX(), m_image.TilesY()))
                        m_image.SetTileValue(e.col, e.row, e.code == TTileSnapshot::kCodeUniform ? e.value : 0);
                }
            }
            m_prevFirst = first;
            m_prevEnd = m_fastLZ ? applied : first;  // FastLZ slots still to copy
            ok = applied == end && stop < 0;
            first = end;
            ++m_round;
        }
        RunRound(first, first);  // the last copies
        return ok;
    }

private:
    bool InGridEntry(const TEntry& e) const { return InGrid(e.col, e.row, m_image.TilesX(), m_image.TilesY()); }
    bool HasPayload(const TEntry& e) const
    {
        return e.code != TTileSnapshot::kCodeUnallocated && e.code != TTileSnapshot::kCodeUniform && InGridEntry(e);
    }

    bool Repeats(int i, int first) const
    {
        const TEntry& e = m_entries[size_t(i)];
        auto same = [&](int j) { return m_entries[size_t(j)].col == e.col && m_entries[size_t(j)].row == e.row; };
        for (int j = first; j < i; ++j)
            if (same(j))
                return true;
        for (int j = m_prevFirst; j < m_prevEnd; ++j)
            if (same(j))
                return true;
        return false;
    }

    // The tile of a payload entry, created when absent; false when it (or the slots) cannot be had.
    bool Prepare(int i)
    {
        const TEntry& e = m_entries[size_t(i)];
        if (!HasPayload(e))
            return true;
        if (m_fastLZ && !m_haveSlots) {
            m_haveSlots = m_slots.Take(std::min(int(m_entries.size()), m_roundSize), size_t(F::kPayload), false);
            if (!m_haveSlots)
                return false;
        }
        TTask& t = m_tasks[size_t(i)];
        t.created = !m_image.GetTile(e.col, e.row);
        t.before = m_image.UniformValue(e.col, e.row);
        t.tile = m_image.TileAllocChecked(e.col, e.row);
        if (!t.tile)
            t.created = false;
        return t.tile != nullptr;
    }

    void RunRound(int first, int end)
    {
        const int copies = m_prevEnd - m_prevFirst;
        const int round = m_round;
        auto body = [&](int k) {
            if (k < copies) {
                const int i = m_prevFirst + k;
                const TEntry& e = m_entries[size_t(i)];
                if (HasPayload(e) && e.code == TTileSnapshot::kModeFastLZ)
                    std::memcpy(m_tasks[size_t(i)].tile->Pixels(), m_slots.At(round - 1, i - m_prevFirst),
                                size_t(F::kPayload));
                return;
            }
            const int i = first + k - copies;
            const TEntry& e = m_entries[size_t(i)];
            if (!HasPayload(e))
                return;
            TTask& t = m_tasks[size_t(i)];
            if (e.code == TTileSnapshot::kModeRaw) {
                std::memcpy(t.tile->Pixels(), m_data + e.at, size_t(F::kPayload));
                return;
            }
            t.failed =
                fastlz_decompress(m_data + e.at, e.n, m_slots.At(round, i - first), F::kPayload) != F::kPayload;
        };
        ForEachItem(copies + end - first, body);
        m_prevFirst = m_prevEnd = 0;
    }

    const uint8_t* m_data;
    CImageTile<TImage, 128>& m_image;
    const std::vector<TEntry>& m_entries;
    std::vector<TTask> m_tasks;
    const bool m_fastLZ;
    const int m_roundSize = RoundSize();
    CSlots m_slots;
    bool m_haveSlots = false;
    int m_round = 0;
    int m_prevFirst = 0, m_prevEnd = 0;
};

template <class TImage>
bool RestoreOf(TTileSnapshot& snap, CImageTile<TImage, 128>& image)
{
    if (!snap.IsComplete() || !snap.stream || snap.length > snap.stream->GetCapacity())
        return false;
    std::vector<TStreamEntry<typename TSnapFormat<TImage>::Value>> entries;
    if (!ListEntries<TImage>(snap, entries))
        return false;
    return CTileDecoder<TImage>(snap, image, entries).Run();
}

}  // namespace

void DropParkedStreamBlocksForTest()
{
    CSpareBlock::DropAll();
}

void FailSnapshotAllocationsForTest(int count, int after)
{
    g_passSnapshotAllocs.store(after > 0 ? after : 0, std::memory_order_relaxed);
    g_failSnapshotAllocs.store(count > 0 ? count : 0, std::memory_order_relaxed);
}

TTileSnapshot::TTileSnapshot(int mode)
    : mode(mode == kModeRaw ? kModeRaw : kModeFastLZ), stream(new (std::nothrow) CBitStream(kStreamGrowStep))
{
}

TTileSnapshot::~TTileSnapshot()
{
    if (stream)
        CSpareBlock::Park(*stream);
    delete stream;
}

int TTileSnapshot::GetSize() const
{
    return stream ? stream->GetCapacity() : 0;
}

const uint8_t* TTileSnapshot::GetData() const
{
    return stream && length > 0 ? stream->GetData() : nullptr;
}

bool TTileSnapshot::SetStreamForTest(const uint8_t* data, int32_t n)
{
    if (!stream || n < 0)
        return false;
    stream->Free();
    if (n > 0 && !(stream->Reserve(n) && stream->WriteBytes(data, n)))
        return false;
    length = n;
    captured = true;
    failed = false;
    return true;
}

bool TTileSnapshot::CaptureRect(const CImageTile1& image, const TRect* rect) { return CaptureRectOf(*this, image, rect); }
bool TTileSnapshot::CaptureRect(const CImageTile8& image, const TRect* rect) { return CaptureRectOf(*this, image, rect); }
bool TTileSnapshot::CaptureRect(const CImageTile16& image, const TRect* rect) { return CaptureRectOf(*this, image, rect); }
bool TTileSnapshot::CaptureRect(const CImageTile32& image, const TRect* rect) { return CaptureRectOf(*this, image, rect); }
bool TTileSnapshot::CaptureRect(const CImageTile64& image, const TRect* rect) { return CaptureRectOf(*this, image, rect); }

bool TTileSnapshot::CaptureTiles(const CImageTile1& image, const CDirtyGrid& grid) { return CaptureTilesOf(*this, image, grid); }
bool TTileSnapshot::CaptureTiles(const CImageTile8& image, const CDirtyGrid& grid) { return CaptureTilesOf(*this, image, grid); }
bool TTileSnapshot::CaptureTiles(const CImageTile32& image, const CDirtyGrid& grid) { return CaptureTilesOf(*this, image, grid); }
bool TTileSnapshot::CaptureTiles(const CImageTile64& image, const CDirtyGrid& grid) { return CaptureTilesOf(*this, image, grid); }

bool TTileSnapshot::Restore(CImageTile1& image) { return RestoreOf(*this, image); }
bool TTileSnapshot::Restore(CImageTile8& image) { return RestoreOf(*this, image); }
bool TTileSnapshot::Restore(CImageTile16& image) { return RestoreOf(*this, image); }
bool TTileSnapshot::Restore(CImageTile32& image) { return RestoreOf(*this, image); }
bool TTileSnapshot::Restore(CImageTile64& image) { return RestoreOf(*this, image); }
