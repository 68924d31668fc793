#include "document/undo/tile_snapshot.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "core/image/dirty_grid.h"
#include "core/util/bit_stream.h"
#include "core/util/fastlz.h"
#include "core/util/memory.h"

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

void* AllocScratch(size_t bytes)
{
    return TakeInjectedFailure() ? nullptr : AllocPixels(bytes);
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

// Writes the entries of one capture into a local stream and hands the bytes to the snapshot.
template <class TImage>
class CTileEncoder {
    using F = TSnapFormat<TImage>;

public:
    CTileEncoder(const typename F::Tiles& image, int mode) : m_image(image), m_mode(mode) {}
    ~CTileEncoder() { FreePixels(m_scratch); }

    bool Begin(int64_t count)
    {
        if (count < 0 || count > INT32_MAX)
            return false;
        if (m_mode == TTileSnapshot::kModeFastLZ && count > 0) {
            m_scratch = static_cast<uint8_t*>(AllocScratch(size_t(F::kScratch)));
            if (!m_scratch)
                return false;
        }
        return Ensure(m_local, 4) && m_local.WriteInt32(int32_t(count));
    }

    bool Entry(int col, int row)
    {
        // The largest entry: position, code, length and a full scratch buffer.
        if (!Ensure(m_local, 16 + F::kScratch, true))
            return false;
        const TImage* tile = m_image.GetTile(col, row);
        typename F::Value value = m_image.UniformValue(col, row);
        m_local.WriteInt32(col);
        m_local.WriteInt32(row);
        if (tile && !tile->IsUniform(&value))
            return WritePayload(tile->Pixels());
        if (!tile && value == 0)
            return m_local.WriteInt32(TTileSnapshot::kCodeUnallocated);
        m_local.WriteInt32(TTileSnapshot::kCodeUniform);
        m_local.WriteBytes(&value, F::kValueBytes);
        return m_local.PadTo4(false);
    }

    // The kept stream takes the bytes in one piece; on failure it keeps the empty capture.
    bool Finish(TTileSnapshot& snap, bool ok)
    {
        FreePixels(m_scratch);
        m_scratch = nullptr;
        ok = ok && !m_local.IsFailed();
        const int32_t n = m_local.GetLength();
        if (ok && snap.stream) {
            snap.stream->Free();
            ok = Ensure(*snap.stream, n) && snap.stream->WriteBytes(m_local.GetData(), n);
        }
        m_local.Free();
        snap.captured = true;
        if (ok && snap.stream) {
            snap.length = n;
            snap.failed = false;
            return true;
        }
        // A stream whose growth failed stays failed: start over with a new one.
        delete snap.stream;
        snap.stream = new (std::nothrow) CBitStream(TTileSnapshot::kStreamGrowStep);
        snap.length = 0;
        if (snap.stream && snap.stream->Reserve(4) && snap.stream->WriteInt32(0))
            snap.length = 4;
        snap.failed = true;
        return false;
    }

private:
    bool WritePayload(const uint8_t* pixels)
    {
        if (m_mode == TTileSnapshot::kModeRaw) {
            m_local.WriteInt32(TTileSnapshot::kModeRaw);
            m_local.WriteInt32(F::kPayload);
            return m_local.WriteBytes(pixels, F::kPayload);
        }
        const int packed = fastlz_compress(pixels, F::kPayload, m_scratch);
        if (packed <= 0 || packed > F::kScratch)
            return false;
        m_local.WriteInt32(TTileSnapshot::kModeFastLZ);
        m_local.WriteInt32(packed);
        m_local.WriteBytes(m_scratch, packed);
        return m_local.PadTo4(false);
    }

    const typename F::Tiles& m_image;
    const int m_mode;
    CBitStream m_local{TTileSnapshot::kCaptureGrowStep};
    uint8_t* m_scratch = nullptr;
};

template <class TImage>
bool CaptureRectOf(TTileSnapshot& snap, const CImageTile<TImage, 128>& image, const TRect* rect)
{
    // A rectangle without pixels touches no tile.
    TRect cells = rect ? *rect : TRect(0, 0, image.Width(), image.Height());
    const bool hasPixels = cells.w > 0 && cells.h > 0;
    cells.ToCells(128);
    const int64_t count = hasPixels && cells.w > 0 && cells.h > 0 ? int64_t(cells.w) * cells.h : 0;
    CTileEncoder<TImage> encoder(image, snap.mode);
    bool ok = encoder.Begin(count);
    for (int r = 0; ok && count > 0 && r < cells.h; ++r)
        for (int c = 0; ok && c < cells.w; ++c)
            ok = encoder.Entry(cells.x + c, cells.y + r);
    return encoder.Finish(snap, ok);
}

template <class TImage>
bool CaptureTilesOf(TTileSnapshot& snap, const CImageTile<TImage, 128>& image, const CDirtyGrid& grid)
{
    std::vector<TRect> cells;
    grid.GetDirtyCells(cells);
    if (cells.empty())
        return true;
    CTileEncoder<TImage> encoder(image, snap.mode);
    bool ok = encoder.Begin(int64_t(cells.size()));
    for (size_t i = 0; ok && i < cells.size(); ++i)
        ok = encoder.Entry(cells[i].x / 128, cells[i].y / 128);
    return encoder.Finish(snap, ok);
}

// Reads of one restore pass, each checked against the encoded length.
struct TStreamReader {
    CBitStream& s;
    int32_t length;

    int32_t Left() const { return length - s.GetBytePos(); }
    const uint8_t* Here() const { return s.GetData() + s.GetBytePos(); }
    bool Int(int32_t& v)
    {
        if (Left() < 4)
            return false;
        v = s.ReadInt32();
        return true;
    }
    bool Skip(int32_t n) { return n >= 0 && Left() >= n && (n == 0 || s.SkipBytes(n)); }
    bool Bytes(void* out, int32_t n) { return Left() >= n && s.ReadBytes(out, n); }
};

// One pass over the stream. Without an image it only checks the framing; with one it applies the entries
// and stops at the first that cannot be applied. True when every entry passed.
template <class TImage>
bool WalkStream(TTileSnapshot& snap, CImageTile<TImage, 128>* image, uint8_t*& scratch)
{
    using F = TSnapFormat<TImage>;
    snap.stream->Rewind();
    TStreamReader in{*snap.stream, snap.length};
    int32_t count = 0;
    if (!in.Int(count) || count < 0)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t col = 0, row = 0, code = 0;
        if (!in.Int(col) || !in.Int(row) || !in.Int(code))
            return false;
        const bool inGrid = image && InGrid(col, row, image->TilesX(), image->TilesY());
        if (code == TTileSnapshot::kCodeUnallocated) {
            if (inGrid)
                image->SetTileValue(col, row, 0);
        } else if (code == TTileSnapshot::kCodeUniform) {
            typename F::Value value = 0;
            if (!in.Bytes(&value, F::kValueBytes) || !in.Skip(Pad4(F::kValueBytes) - F::kValueBytes))
                return false;
            if (inGrid)
                image->SetTileValue(col, row, value);
        } else if (code == TTileSnapshot::kModeRaw && snap.mode == TTileSnapshot::kModeRaw) {
            int32_t n = 0;
            if (!in.Int(n) || n != F::kPayload || in.Left() < n)
                return false;
            if (!inGrid)
                in.Skip(n);
            else if (TImage* tile = image->TileAllocChecked(col, row))
                in.Bytes(tile->Pixels(), n);
            else
                return false;
        } else if (code == TTileSnapshot::kModeFastLZ && snap.mode == TTileSnapshot::kModeFastLZ) {
            int32_t n = 0;
            if (!in.Int(n) || n <= 0 || n > F::kScratch || in.Left() < Pad4(n))
                return false;
            if (inGrid) {
                if (!scratch)
                    scratch = static_cast<uint8_t*>(AllocPixels(size_t(F::kScratch)));
                if (!scratch || fastlz_decompress(in.Here(), n, scratch, F::kPayload) != F::kPayload)
                    return false;
                TImage* tile = image->TileAllocChecked(col, row);
                if (!tile)
                    return false;
                std::memcpy(tile->Pixels(), scratch, size_t(F::kPayload));
            }
            in.Skip(Pad4(n));
        } else {
            return false;
        }
    }
    return in.Left() == 0;
}

template <class TImage>
bool RestoreOf(TTileSnapshot& snap, CImageTile<TImage, 128>& image)
{
    if (!snap.IsComplete() || !snap.stream || snap.length > snap.stream->GetCapacity())
        return false;
    uint8_t* scratch = nullptr;
    const bool ok = WalkStream<TImage>(snap, nullptr, scratch) && WalkStream<TImage>(snap, &image, scratch);
    FreePixels(scratch);
    snap.stream->Rewind();
    return ok;
}

}  // namespace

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
