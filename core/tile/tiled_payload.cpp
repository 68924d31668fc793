// The tile and row payloads that carry a tiled image in a document chunk.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/tile/tiled_payload_scope.h"
#include "core/util/bit_stream.h"
#include "core/util/fastlz.h"
#include "core/util/file_stream.h"
#include "core/util/parallel_for.h"
#include "core/util/zlib_helpers.h"

namespace koru {
namespace {

constexpr uint32_t kMethodZlib = 0;
constexpr uint32_t kMethodFastLz = 2;
constexpr uint32_t kMaxTileSize = 1024;
constexpr int kHeadBytes = 8;
constexpr int kRecordHeadBytes = 16;
constexpr size_t kJobRawBytes = size_t(4) << 20;  // uncompressed tile bytes per parallel job

uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A whole tile of one uniform value, kept while consecutive tiles share it.
template <class TTiled>
class CUniformTile {
public:
    using Value = typename TTiled::Value;
    bool Init()
    {
        m_pixels.reset(new (std::nothrow) Value[TTiled::kTileBytes / sizeof(Value)]);
        return m_pixels != nullptr;
    }
    const Value* Get(Value v)
    {
        if (!m_filled || v != m_value) {
            // 1-bit images: every bit takes bit 0 of the value.
            const Value fill = std::is_same_v<typename TTiled::Image, CImage1> ? Value((v & 1) ? 0xFF : 0) : v;
            std::fill(m_pixels.get(), m_pixels.get() + TTiled::kTileBytes / sizeof(Value), fill);
            m_value = v;
            m_filled = true;
        }
        return m_pixels.get();
    }

private:
    std::unique_ptr<Value[]> m_pixels;
    Value m_value = 0;
    bool m_filled = false;
};

// Compresses one tile's bytes straight into the scratch buffer (twice a tile: the worst case of
// either codec).
bool EncodeTile(CZlibDeflater& zlib, const void* pixels, int bytes, uint8_t* scratch, int capacity, bool useZlib,
                int& length)
{
    if (useZlib)
        return zlib.Compress(pixels, bytes, scratch, length, capacity);
    length = fastlz_compress(pixels, bytes, scratch);
    return length > 0 && length <= capacity;
}

// Decodes into exactly bytes bytes; anything else is a damaged tile.
bool DecodeTile(CZlibInflater& zlib, uint32_t method, const uint8_t* data, uint32_t size, void* out, int bytes)
{
    if (size > uint32_t(INT32_MAX))
        return false;
    if (method == kMethodZlib)
        return zlib.InflateExact(data, int(size), out, bytes);
    return fastlz_decompress(data, int(size), out, bytes) == bytes;
}

// Writes one record per listed tile: column, row, method, length, the compressed bytes, then
// endRecord() pads to 4 bytes and tells whether writing may go on.
template <class TTiled, class TStream, class TEndRecord>
bool WriteTileRecords(const TTiled& image, const TTilePos* tiles, size_t count, uint8_t* scratch, int capacity,
                      bool useZlib, TStream& out, TEndRecord endRecord)
{
    CUniformTile<TTiled> uniform;
    CZlibDeflater zlib;
    if (!uniform.Init())
        return false;
    for (size_t i = 0; i < count; ++i) {
        const TTilePos& p = tiles[i];
        const auto* tile = image.GetTile(p.col, p.row);
        const void* pixels = tile ? static_cast<const void*>(tile->Pixels())
                                  : static_cast<const void*>(uniform.Get(image.UniformValue(p.col, p.row)));
        int length = 0;
        if (!EncodeTile(zlib, pixels, int(TTiled::kTileBytes), scratch, capacity, useZlib, length))
            return false;
        out.WriteInt32(p.col);
        out.WriteInt32(p.row);
        out.WriteInt32(int32_t(useZlib ? kMethodZlib : kMethodFastLz));
        out.WriteInt32(length);
        out.WriteBytes(scratch, length);
        if (!endRecord())
            return false;
    }
    return true;
}

// ---- The parallel save ----
// The listed tiles are cut into blocks of consecutive tiles; tasks of the parallel-for take blocks in order,
// encode a block's records into a buffer of a ring of them and write every finished block that is next in
// tile order while the others go on encoding. So the payload is the serial one byte for byte, the file is
// written while it is encoded, and memory holds at most the ring's blocks, each buffer as large as the
// largest block it held.

constexpr size_t kPayloadBlockRawBytes = size_t(512) << 10;  // uncompressed tile bytes per block
constexpr size_t kPayloadRingPerTask = 4;                     // blocks in the ring per task

void PutPayloadU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The records of one block; the block grows to what it is given and keeps its room for the next.
class CPayloadBlockBytes {
public:
    CPayloadBlockBytes() = default;
    ~CPayloadBlockBytes() { std::free(m_data); }
    CPayloadBlockBytes(const CPayloadBlockBytes&) = delete;
    CPayloadBlockBytes& operator=(const CPayloadBlockBytes&) = delete;

    void Clear() { m_length = 0; }
    // Room for n more bytes at End().
    bool Ensure(size_t n)
    {
        if (n <= m_capacity - m_length)
            return true;
        const size_t want = std::max(m_length + n, m_capacity + m_capacity / 2);
        auto* grown = static_cast<uint8_t*>(std::realloc(m_data, want));
        if (!grown)
            return false;
        m_data = grown;
        m_capacity = want;
        return true;
    }
    uint8_t* End() { return m_data + m_length; }
    void Grow(size_t n) { m_length += n; }
    const uint8_t* Data() const { return m_data; }
    size_t Length() const { return m_length; }

private:
    uint8_t* m_data = nullptr;
    size_t m_length = 0;
    size_t m_capacity = 0;
};

// One record compressed straight behind its head in the block: the bytes WriteTileRecords writes.
template <class TTiled>
bool AppendTileRecord(const TTiled& image, const TTilePos& p, bool useZlib, CUniformTile<TTiled>& uniform,
                      CZlibDeflater& zlib, CPayloadBlockBytes& out)
{
    const int capacity = int(2 * TTiled::kTileBytes);
    if (!out.Ensure(size_t(kRecordHeadBytes) + size_t(capacity) + 3))
        return false;
    const auto* tile = image.GetTile(p.col, p.row);
    const void* pixels = tile ? static_cast<const void*>(tile->Pixels())
                              : static_cast<const void*>(uniform.Get(image.UniformValue(p.col, p.row)));
    uint8_t* record = out.End();
    int length = 0;
    if (!EncodeTile(zlib, pixels, int(TTiled::kTileBytes), record + kRecordHeadBytes, capacity, useZlib, length))
        return false;
    PutPayloadU32(record, uint32_t(p.col));
    PutPayloadU32(record + 4, uint32_t(p.row));
    PutPayloadU32(record + 8, useZlib ? kMethodZlib : kMethodFastLz);
    PutPayloadU32(record + 12, uint32_t(length));
    const size_t padded = (size_t(length) + 3) & ~size_t(3);
    std::memset(record + kRecordHeadBytes + length, 0, padded - size_t(length));
    out.Grow(size_t(kRecordHeadBytes) + padded);
    return true;
}

// The block buffers kept while a CTilePayloadWriteScope lives.
struct TPayloadBlockPool {
    std::mutex mutex;
    int scopes = 0;
    std::vector<std::unique_ptr<CPayloadBlockBytes>> kept;
};

TPayloadBlockPool& PayloadBlockPool()
{
    static TPayloadBlockPool pool;
    return pool;
}

// A kept buffer, else a new one (null when even that fails).
std::unique_ptr<CPayloadBlockBytes> TakePayloadBlock()
{
    TPayloadBlockPool& pool = PayloadBlockPool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.kept.empty()) {
            std::unique_ptr<CPayloadBlockBytes> block = std::move(pool.kept.back());
            pool.kept.pop_back();
            block->Clear();
            return block;
        }
    }
    return std::unique_ptr<CPayloadBlockBytes>(new (std::nothrow) CPayloadBlockBytes);
}

// Kept while a scope lives, else freed.
void GivePayloadBlock(std::unique_ptr<CPayloadBlockBytes> block)
{
    if (!block)
        return;
    TPayloadBlockPool& pool = PayloadBlockPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.scopes > 0)
        pool.kept.push_back(std::move(block));
}

template <class TTiled>
class CPayloadPipeline {
public:
    CPayloadPipeline(const TTiled& image, const TTilePos* tiles, size_t count, bool useZlib, CFileStream& stream,
                     size_t blockTiles, size_t ringSize)
        : m_image(image), m_tiles(tiles), m_count(count), m_useZlib(useZlib), m_stream(stream),
          m_blockTiles(blockTiles), m_blocks((count + blockTiles - 1) / blockTiles), m_ring(ringSize)
    {
    }

    ~CPayloadPipeline()
    {
        for (TSlot& slot : m_ring)
            GivePayloadBlock(std::move(slot.bytes));
    }

    // The task body: returns when no block is left or one failed.
    void Work()
    {
        CUniformTile<TTiled> uniform;
        CZlibDeflater zlib;
        const bool ready = uniform.Init();
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // A block may take its ring place only once the block that held it is written.
            m_wake.wait(lock, [this] {
                return m_failed || m_nextClaim >= m_blocks || m_nextClaim < m_nextWrite + m_ring.size();
            });
            if (m_failed || m_nextClaim >= m_blocks)
                return;
            const size_t block = m_nextClaim++;
            TSlot& slot = m_ring[block % m_ring.size()];
            lock.unlock();
            if (!slot.bytes)
                slot.bytes = TakePayloadBlock();
            bool ok = ready && slot.bytes;
            if (ok)
                slot.bytes->Clear();
            const size_t first = block * m_blockTiles;
            const size_t end = std::min(m_count, first + m_blockTiles);
            for (size_t i = first; ok && i < end; ++i)
                ok = AppendTileRecord(m_image, m_tiles[i], m_useZlib, uniform, zlib, *slot.bytes);
            lock.lock();
            slot.done = true;
            if (!ok) {
                m_failed = true;
                m_wake.notify_all();
                return;
            }
            WriteReady(lock);
        }
    }

    bool Succeeded() const { return !m_failed && m_nextWrite == m_blocks; }

private:
    struct TSlot {
        std::unique_ptr<CPayloadBlockBytes> bytes;  // taken when the slot's first block is claimed
        bool done = false;
    };

    // Writes the finished blocks that are next in order, one writer at a time, without the lock held.
    void WriteReady(std::unique_lock<std::mutex>& lock)
    {
        if (m_writing)
            return;
        m_writing = true;
        while (!m_failed && m_nextWrite < m_blocks && m_ring[m_nextWrite % m_ring.size()].done) {
            TSlot& slot = m_ring[m_nextWrite % m_ring.size()];
            lock.unlock();
            if (slot.bytes->Length() > 0)
                m_stream.Write(slot.bytes->Data(), int32_t(slot.bytes->Length()));
            lock.lock();
            slot.done = false;
            ++m_nextWrite;
            m_wake.notify_all();
        }
        m_writing = false;
    }

    const TTiled& m_image;
    const TTilePos* m_tiles;
    size_t m_count;
    bool m_useZlib;
    CFileStream& m_stream;
    size_t m_blockTiles;
    size_t m_blocks;
    std::vector<TSlot> m_ring;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    size_t m_nextClaim = 0;
    size_t m_nextWrite = 0;
    bool m_writing = false;
    bool m_failed = false;
};

template <class TTiled>
void RunPayloadPipelineTask(void* param)
{
    int32_t slot = 0, count = 1, id = 0;
    auto* pipeline =
        static_cast<CPayloadPipeline<TTiled>*>(static_cast<TParallelFuncParam*>(param)->Get(slot, count, id));
    (void)slot;
    (void)count;
    (void)id;
    pipeline->Work();
}

// The records of tiles[0, count) written at the stream's position by the pipeline. False, with nothing
// written, when fewer than four blocks make it not worth it (result is then untouched); else true, with
// result false when a buffer or a tile failed (the stream then holds the records before it).
template <class TTiled>
bool WriteRecordsParallel(const TTiled& image, const TTilePos* tiles, size_t count, bool useZlib,
                          CFileStream& stream, bool& result)
{
    constexpr size_t kBlockTiles = std::max<size_t>(1, kPayloadBlockRawBytes / TTiled::kTileBytes);
    const size_t blocks = (count + kBlockTiles - 1) / kBlockTiles;
    if (!IsMultiThreadEnabled() || GetMaxThreadCount() < 2 || blocks < 4)
        return false;
    const int tasks = ClampThreadCount(int32_t(std::min<size_t>(blocks, kMaxParallelThreads)));
    CPayloadPipeline<TTiled> pipeline(image, tiles, count, useZlib, stream, kBlockTiles,
                                      kPayloadRingPerTask * size_t(tasks));
    std::vector<void*> taskList(size_t(tasks), &pipeline);
    CParallelRunner runner(&RunPayloadPipelineTask<TTiled>);
    runner.maxThreads = tasks;
    runner.Run(taskList);
    result = runner.state == 2 && pipeline.Succeeded();
    return true;
}

// The records of tiles[0, count) written one after another at the stream's position.
template <class TTiled>
bool WriteRecordsSerial(const TTiled& image, CFileStream& stream, bool useZlib, const TTilePos* tiles, size_t count)
{
    const int capacity = int(2 * TTiled::kTileBytes);
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[size_t(capacity)]);
    if (!scratch)
        return false;
    // Every record is a multiple of 4 bytes long, so padding from here pads from the payload's start.
    const int64_t start = stream.GetPosition();
    if (!WriteTileRecords(image, tiles, count, scratch.get(), capacity, useZlib, stream, [&stream, start] {
            stream.PadTo4(int32_t((stream.GetPosition() - start) & 3), false);
            return true;
        }))
        return false;
    return !stream.HasWriteError();
}

// One record of a tile payload found by the scan before a parallel decode.
struct TTileRecord {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t method = 0;
    int col = 0;
    int row = 0;
};

// The records decoded on the parallel-for: every task takes the next run of consecutive records until none
// is left, and decodes it into tiles that only it writes.
template <class TTiled>
struct TTileDecodeRuns {
    TTiled* image = nullptr;
    const TTileRecord* records = nullptr;
    size_t count = 0;
    size_t runRecords = 1;
    std::atomic<size_t> nextRun{0};
    std::vector<size_t> failedAt;  // per run: the first record (list index) that did not decode
};

template <class TTiled>
void RunDecodeRuns(void* param)
{
    int32_t slot = 0, count = 1, id = 0;
    auto* runs = static_cast<TTileDecodeRuns<TTiled>*>(static_cast<TParallelFuncParam*>(param)->Get(slot, count, id));
    (void)slot;
    (void)count;
    (void)id;
    using TImage = typename TTiled::Image;
    TTiled& image = *runs->image;
    CZlibInflater zlib;
    for (size_t run = runs->nextRun.fetch_add(1, std::memory_order_relaxed); run * runs->runRecords < runs->count;
         run = runs->nextRun.fetch_add(1, std::memory_order_relaxed)) {
        const size_t end = std::min(runs->count, (run + 1) * runs->runRecords);
        for (size_t i = run * runs->runRecords; i < end; ++i) {
            const TTileRecord& r = runs->records[i];
            TImage* tile = image.GetTile(r.col, r.row);
            if (!tile || !DecodeTile(zlib, r.method, r.data, r.size, tile->Pixels(), int(TTiled::kTileBytes))) {
                runs->failedAt[run] = i;
                break;
            }
            // As the serial loop: colour tiles get their transparent pixels cleared first, which may leave
            // them uniform.
            if (!image.CompactTile(r.col, r.row) &&
                (std::is_same_v<TImage, CImage32> || std::is_same_v<TImage, CImage64>))
                image.CompactTile(r.col, r.row);
        }
    }
}

// The records of a native-side payload decoded on the parallel-for, with the result of the serial loop:
// the records before the first failing one applied, nothing from it on. Taken only when every record
// names its own tile and none of them exists yet (a freshly sized image); false leaves the image
// untouched for the serial loop. result: 1 when every record was taken, 0 for a malformed payload.
template <class TTiled>
bool ReadTilePayloadParallel(TTiled& image, const uint8_t* p, size_t size, uint32_t count, uint64_t gridX,
                             uint64_t gridY, int& result)
{
    using Value = typename TTiled::Value;
    constexpr size_t kTilesPerJob = kJobRawBytes / TTiled::kTileBytes;
    if (!IsMultiThreadEnabled() || count < 2 * kTilesPerJob || count > uint32_t(image.TileCount()))
        return false;
    std::vector<TTileRecord> records;
    records.reserve(count);
    std::vector<uint8_t> seen(size_t(image.TileCount()), 0);
    // The scan of the serial loop: the first malformed record ends the payload as a failure.
    bool complete = true;
    size_t offset = kHeadBytes;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - offset < size_t(kRecordHeadBytes)) {
            complete = false;
            break;
        }
        const uint8_t* head = p + offset;
        const uint32_t col = GetU32(head), row = GetU32(head + 4), method = GetU32(head + 8);
        const uint32_t dataSize = GetU32(head + 12);
        offset += kRecordHeadBytes;
        if (dataSize > size - offset || col >= gridX || row >= gridY) {
            complete = false;
            break;
        }
        const uint8_t* data = p + offset;
        offset = std::min<size_t>(size, (offset + dataSize + 3) & ~size_t(3));
        if (method != kMethodZlib && method != kMethodFastLz)
            continue;  // an unknown method leaves the tile as it is
        const size_t index = size_t(row) * size_t(image.TilesX()) + col;
        if (seen[index] || image.GetTile(int(col), int(row)))
            return false;  // repeated or existing tiles: the serial loop keeps their order
        seen[index] = 1;
        records.push_back(TTileRecord{data, dataSize, method, int(col), int(row)});
    }

    // Tiles are made on the calling thread; a failed allocation ends the payload where it happens. They are
    // left unfilled: the decode writes every byte of them, and the first touch of their fresh memory falls
    // in the tasks rather than here. A tile that does not decode is given back below.
    std::vector<Value> uniform(records.size());
    size_t failedAt = records.size();
    for (size_t i = 0; i < records.size(); ++i) {
        uniform[i] = image.UniformValue(records[i].col, records[i].row);
        if (!image.TileAllocUnfilled(records[i].col, records[i].row)) {
            failedAt = i;
            complete = false;
            break;
        }
    }

    constexpr size_t kRunRecords = std::max<size_t>(1, kPayloadBlockRawBytes / TTiled::kTileBytes);
    TTileDecodeRuns<TTiled> runs;
    runs.image = &image;
    runs.records = records.data();
    runs.count = failedAt;
    runs.runRecords = kRunRecords;
    runs.failedAt.assign((failedAt + kRunRecords - 1) / kRunRecords, SIZE_MAX);
    const int tasks = ClampThreadCount(int32_t(std::min<size_t>(runs.failedAt.size(), kMaxParallelThreads)));
    std::vector<void*> taskList(size_t(tasks), &runs);
    CParallelRunner runner(&RunDecodeRuns<TTiled>);
    runner.maxThreads = tasks;
    runner.Run(taskList);
    // Runs no task took hold unwritten tiles: they fail as a record that did not decode.
    const size_t claimed = std::min(runs.failedAt.size(), runs.nextRun.load(std::memory_order_relaxed));
    if (claimed < runs.failedAt.size())
        runs.failedAt[claimed] = std::min(runs.failedAt[claimed], claimed * kRunRecords);
    for (size_t at : runs.failedAt) {
        if (at != SIZE_MAX) {
            failedAt = std::min(failedAt, at);
            complete = false;
            break;
        }
    }
    // From the first failure on, tiles go back to what they were before.
    for (size_t i = failedAt; i < records.size(); ++i)
        image.SetTileValue(records[i].col, records[i].row, uniform[i]);
    result = complete ? 1 : 0;
    return true;
}

}  // namespace

template <class TImage, int kTileSide>
size_t CImageTile<TImage, kTileSide>::RowPayloadBytes() const
{
    const size_t blocks = (size_t(m_width) + 63) / 64;
    return std::is_same_v<TImage, CImage1> ? blocks * 8 : blocks * 64 * sizeof(Value);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::WriteTilePayloadSerial(CFileStream& stream, bool useZlib) const
{
    std::vector<TTilePos> tiles;
    ListContentTiles(tiles);
    stream.WriteInt32(int32_t(tiles.size()));
    if (tiles.empty())
        return true;
    stream.WriteInt32(kSide);
    return WriteRecordsSerial(*this, stream, useZlib, tiles.data(), tiles.size());
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::WriteTilePayload(CFileStream& stream, bool useZlib) const
{
    std::vector<TTilePos> tiles;
    ListContentTiles(tiles);
    if (!WriteTilePayloadHead(stream, tiles))
        return false;
    bool ok = false;
    if (!WriteRecordsParallel(*this, tiles.data(), tiles.size(), useZlib, stream, ok))
        return WriteRecordsSerial(*this, stream, useZlib, tiles.data(), tiles.size());
    return ok && !stream.HasWriteError();
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::WriteTilePayloadHead(CFileStream& stream, const std::vector<TTilePos>& tiles) const
{
    stream.WriteInt32(int32_t(tiles.size()));
    if (!tiles.empty())
        stream.WriteInt32(kSide);
    return !stream.HasWriteError();
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::WriteTileRecordsPart(CFileStream& stream, bool useZlib,
                                                         const std::vector<TTilePos>& tiles, size_t first,
                                                         size_t count) const
{
    if (first > tiles.size())
        return false;
    count = std::min(count, tiles.size() - first);
    bool ok = false;
    if (!WriteRecordsParallel(*this, tiles.data() + first, count, useZlib, stream, ok))
        return WriteRecordsSerial(*this, stream, useZlib, tiles.data() + first, count);
    return ok && !stream.HasWriteError();
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::ReadTilePayload(const void* payload, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(payload);
    if (size == 0)
        return true;
    if (!p || size < 4)
        return false;
    const uint32_t count = GetU32(p);
    if (count == 0)
        return true;
    if (size < size_t(kHeadBytes))
        return false;
    const uint32_t tileSize = GetU32(p + 4);
    if (tileSize == 0 || tileSize > kMaxTileSize || m_tileCount == 0)
        return false;
    // Tiles of another side decode into a plain image of that side and are copied in clipped.
    const bool native = tileSize == uint32_t(kSide);
    const uint64_t gridX = (uint64_t(m_width) + tileSize - 1) / tileSize;
    const uint64_t gridY = (uint64_t(m_height) + tileSize - 1) / tileSize;
    TImage scratchImage;
    std::unique_ptr<Value[]> scratch;
    size_t tileBytes = kTileBytes;
    if (native) {
        scratch.reset(new (std::nothrow) Value[kTileBytes / sizeof(Value)]);
        if (!scratch)
            return false;
    } else {
        if (!scratchImage.Resize(int(tileSize), int(tileSize)) || scratchImage.Width() != int(tileSize) ||
            !scratchImage.IsContiguous())
            return false;
        tileBytes = size_t(scratchImage.Stride()) * tileSize;
    }

    if (native) {
        int result = 0;
        if (ReadTilePayloadParallel(*this, p, size, count, gridX, gridY, result))
            return result != 0;
    }

    CZlibInflater zlib;
    bool ok = true;
    size_t offset = kHeadBytes;
    for (uint32_t i = 0; i < count && ok; ++i) {
        if (size - offset < size_t(kRecordHeadBytes)) {
            ok = false;
            break;
        }
        const uint8_t* head = p + offset;
        const uint32_t col = GetU32(head), row = GetU32(head + 4), method = GetU32(head + 8);
        const uint32_t dataSize = GetU32(head + 12);
        offset += kRecordHeadBytes;
        if (dataSize > size - offset || col >= gridX || row >= gridY) {
            ok = false;
            break;
        }
        const uint8_t* data = p + offset;
        offset += dataSize;
        // Padding to 4; the last record may end the payload without it.
        offset = std::min<size_t>(size, (offset + 3) & ~size_t(3));
        if (method != kMethodZlib && method != kMethodFastLz)
            continue;  // an unknown method leaves the tile as it is
        if (native) {
            // A new tile takes the data straight; a tile that exists only after the data decoded whole.
            const ptrdiff_t index = Index(int(col), int(row));
            TImage* tile = TileTable()[index];
            const bool fresh = !tile;
            if (fresh && !(tile = CreateTile(index, false))) {
                ok = false;
                break;
            }
            void* target = fresh ? static_cast<void*>(tile->Pixels()) : static_cast<void*>(scratch.get());
            if (!DecodeTile(zlib, method, data, dataSize, target, int(kTileBytes))) {
                if (fresh)
                    DeleteTile(index);  // back to its uniform value
                ok = false;
                break;
            }
            if (!fresh)
                std::memcpy(tile->Pixels(), scratch.get(), kTileBytes);
            // Colour tiles get their transparent pixels cleared first, which may leave them uniform.
            if (!CompactTile(int(col), int(row)) && (std::is_same_v<TImage, CImage32> || std::is_same_v<TImage, CImage64>))
                CompactTile(int(col), int(row));
        } else {
            if (!DecodeTile(zlib, method, data, dataSize, scratchImage.Pixels(), int(tileBytes))) {
                ok = false;
                break;
            }
            CopyImage(int(col * tileSize), int(row * tileSize), scratchImage);
        }
    }
    if (!native)
        CompactAllTiles();
    return ok;
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::WriteRowPayload(CBitStream& stream) const
{
    static_assert(!std::is_same_v<TImage, CImage16>, "16-bit images are written as tile payloads");
    const size_t rowBytes = RowPayloadBytes();
    Value* buffer = RowBuffer();
    if (!buffer)
        return m_height == 0;
    for (int y = 0; y < m_height; ++y) {
        if (!RowHasContentFull(y)) {
            y |= kSide - 1;  // the whole band is empty
            continue;
        }
        GetRow(buffer, 0, y, m_width);
        stream.WriteInt32(y);
        stream.WriteBytes(buffer, int32_t(rowBytes));
    }
    return true;
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::ReadRowPayload(const void* payload, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(payload);
    if (size == 0)
        return true;
    const size_t rowBytes = RowPayloadBytes();
    Value* buffer = RowBuffer();
    if (!p || !buffer || rowBytes == 0)
        return false;
    const size_t bufferBytes = size_t(m_tilesX) * kChunkBytes;
    bool ok = true;
    for (size_t offset = 0; offset < size;) {
        if (size - offset < 4 + rowBytes) {
            ok = false;
            break;
        }
        const uint32_t y = GetU32(p + offset);
        if (y < uint32_t(m_height)) {
            std::memcpy(buffer, p + offset + 4, rowBytes);
            std::memset(reinterpret_cast<uint8_t*>(buffer) + rowBytes, 0, bufferBytes - rowBytes);
            SetRow(buffer, 0, int(y), m_width);
        }
        offset += 4 + rowBytes;
    }
    if (ok)
        CompactAllTiles();
    return ok;
}

#define INKTHISTLE_PAYLOAD_MEMBERS(T)                                                    \
    template bool CImageTile<T, 128>::WriteTilePayload(CFileStream&, bool) const;        \
    template bool CImageTile<T, 128>::WriteTilePayloadSerial(CFileStream&, bool) const;  \
    template bool CImageTile<T, 128>::WriteTilePayloadHead(CFileStream&, const std::vector<TTilePos>&) const; \
    template bool CImageTile<T, 128>::WriteTileRecordsPart(CFileStream&, bool, const std::vector<TTilePos>&, \
                                                           size_t, size_t) const;                             \
    template bool CImageTile<T, 128>::ReadTilePayload(const void*, size_t);              \
    template bool CImageTile<T, 128>::ReadRowPayload(const void*, size_t);

INKTHISTLE_PAYLOAD_MEMBERS(CImage1)
INKTHISTLE_PAYLOAD_MEMBERS(CImage8)
INKTHISTLE_PAYLOAD_MEMBERS(CImage16)
INKTHISTLE_PAYLOAD_MEMBERS(CImage32)
INKTHISTLE_PAYLOAD_MEMBERS(CImage64)
template bool CImageTile<CImage1, 128>::WriteRowPayload(CBitStream&) const;
template bool CImageTile<CImage8, 128>::WriteRowPayload(CBitStream&) const;
template bool CImageTile<CImage32, 128>::WriteRowPayload(CBitStream&) const;
template bool CImageTile<CImage64, 128>::WriteRowPayload(CBitStream&) const;

#undef INKTHISTLE_PAYLOAD_MEMBERS

CTilePayloadWriteScope::CTilePayloadWriteScope()
{
    TPayloadBlockPool& pool = PayloadBlockPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    ++pool.scopes;
}

CTilePayloadWriteScope::~CTilePayloadWriteScope()
{
    std::vector<std::unique_ptr<CPayloadBlockBytes>> freed;
    TPayloadBlockPool& pool = PayloadBlockPool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (--pool.scopes == 0)
            freed.swap(pool.kept);
    }
}

}  // namespace koru
